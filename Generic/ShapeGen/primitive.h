// The primitive attribute pattern of the shapegen module: the registration of a primitive's description and
// interface entries (TvxShape), the facet interface over an outer facet list (TvxOuterFacets), and for the
// solid primitives the unit geometry their instances share (one set per subdivision count) with the vertex,
// normal, texture-coordinate and facet interfaces answered from it (TvxPrimitive).
//
// A solid primitive is written as
//
//     class CvxAttrThing : public TvxPrimitive<CvxAttrThing, 2>
//     {
//     public:
//         static const SvxPrimitiveTable kTable;                // its word and its own properties
//         static SvxFacetClass FacetClass(int32_t h);           // material property and tag of facet h
//         static void Build(int32_t n, SvxPrimitiveGeometry& g); // the geometry of a count (Cache () keeps
//         it) explicit CvxAttrThing(CvxEntity* pEntity, int32_t a = 4, int32_t b = 0)
//             : TvxPrimitive(pEntity, {a, b}) { LinkToEntity(); }
//         CvxAttrThing(const CvxAttrThing&) = default;          // a new ID; the caller links the copy
//     };
//
// and adds no data members of its own: the pattern keeps the property values. A primitive with geometry of
// its own derives from TvxShape with the geometry interfaces it offers.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/locks.h"
#include "Core/base/vector.h"
#include "Core/interfaces/geominterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/polyfacet.h"
#include "Core/model/propvalue.h"
#include "ShapeGen/shapegen.h"
#include "ShapeGen/sincos.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <span>
#include <type_traits>

namespace Quillomere
{

// ---- shared unit geometry ---------------------------------------------------------------------------------

// The geometry a primitive class shares between its instances. Texture coordinates are (u, v, 0). The facets
// carry index lists only: materials and activation tags come from the attribute that is asked.
struct SvxPrimitiveGeometry
{
    CvxContiguousArray<CvxVector3D> avecVertices;
    CvxContiguousArray<CvxVector3D> avecNormals;
    CvxContiguousArray<CvxVector3D> avecTexCoords;
    CvxContiguousArray<CvxFacet> afacFacets;
};

// The subdivision counts a round primitive takes. A count below 1 is taken as 1; one above the limit as the
// limit, because a property value may come from a file and the sphere's geometry grows with the square of the
// count (8 n^2 triangles: at the limit about 131,000).
inline constexpr int32_t kMinSubdivisions = 1;
inline constexpr int32_t kMaxSubdivisions = 128;
int32_t ClampSubdivisions(int32_t n) noexcept;

// One primitive class's geometry per subdivision count, built on first need (the first draw or read of an
// instance of that count) and kept until the library unloads. An entry never moves or changes once built, so
// the arrays handed out stay valid. Threads that ask for the same count at once share one build.
class CvxPrimitiveGeometryCache
{
public:
    // Fills an empty geometry for a count.
    using PvxBuild = void (*)(int32_t n, SvxPrimitiveGeometry& geometry);

    explicit CvxPrimitiveGeometryCache(PvxBuild pfnBuild) noexcept : m_pfnBuild(pfnBuild) {}
    CvxPrimitiveGeometryCache(const CvxPrimitiveGeometryCache&) = delete;
    CvxPrimitiveGeometryCache& operator=(const CvxPrimitiveGeometryCache&) = delete;
    ~CvxPrimitiveGeometryCache();

    // The geometry of the (clamped) count, built first when its entry is empty.
    const SvxPrimitiveGeometry& Geometry(int32_t n);
    bool IsBuilt(int32_t n) const noexcept;

private:
    PvxBuild m_pfnBuild;
    // Held while an entry is built; a built entry is read without it.
    CvxCriticalSection m_csBuild;
    std::array<std::atomic<SvxPrimitiveGeometry*>, kMaxSubdivisions + 1> m_apGeometry{};
};

// ---- registration -----------------------------------------------------------------------------------------

// One property of a primitive's description after "Name" and "Entity": its name, ID, type code
// (EvxPropertyType), usage mask and array size, its sub-properties (registered as its children, in order),
// and for a method (type evxPropMethod) the script function it names.
struct SvxPrimitiveProperty
{
    const char* pszName;
    int32_t id;
    int32_t type;
    int32_t usage;
    int32_t count;
    std::span<const SvxPrimitiveProperty> children = {};
    const char* pszHXLName = nullptr;
};

// An integer property of every use, as the solid primitives have them.
constexpr SvxPrimitiveProperty IntProperty(const char* pszName, int32_t id)
{
    return {pszName, id, evxPropInt, evxUsageAll, 1};
}

// A primitive's description: the word is its name, its short name and the last part of its paths
// ("Attributes/Geometry/Box", "AttrInterfaces/Geometry/Facets/Box"); the properties follow "Name" and
// "Entity" in order. A subdivided primitive has its subdivision count at ID 1.
struct SvxPrimitiveTable
{
    const char* pszWord;
    std::span<const SvxPrimitiveProperty> properties;
    bool fSubdivided = false;
};

// What the facet interface answers for one facet: the property ID that holds its material index (0: material
// 0) and its activation tag.
struct SvxFacetClass
{
    int32_t idMaterial;
    int32_t iTag;
};

// The description with "Name", "Entity" and the table's properties, in the
// registry's global part, owned by pModule; its ID, or -1 (no description has it) when it could not be made.
int32_t RegisterPrimitiveDescription(const SvxPrimitiveTable& table, PvxAttributeFactory pfnFactory,
                                     CvxModule* pModule);
// "AttrInterfaces/Geometry/" + kind + "/" + word.
CvxString strPrimitiveInterfacePath(const char* pszKind, const char* pszWord);
// Adds a new interface entry to the description of its attribute type (order 0).
void AddPrimitiveInterface(CvxAttributeInterfaceBase* pEntry);
// The description and then the Vertices, Facets, Normals and TexCoords entries, each deleted when it is
// there.
void RemovePrimitiveDescription(const SvxPrimitiveTable& table);

// ---- the attribute classes --------------------------------------------------------------------------------

// The facet interface of a primitive over one outer facet list; the inner list is always empty. C gives
//   const CvxContiguousArray<CvxFacet>& OuterFacets () const;  // the outer list
//   int32_t FacetMaterial (int32_t h) const;                    // material and activation tag of facet h,
//   int32_t FacetTag (int32_t h) const;                         // asked only for a facet inside the list
// A facet index outside the outer list has no vertices and no lists, material 0 and tag 0.
template <class C>
class TvxOuterFacets : public CvxFacetInterface
{
public:
    int32_t NumIFacets(CvxContextInterface*) override { return 0; }
    int32_t NumIVertices(int32_t, CvxContextInterface*) override { return 0; }
    const int32_t* IVertices(int32_t, CvxContextInterface*) override { return nullptr; }
    const int32_t* INormals(int32_t, CvxContextInterface*) override { return nullptr; }
    const int32_t* ITexCoords(int32_t, CvxContextInterface*) override { return nullptr; }
    const int32_t* IColors(int32_t, CvxContextInterface*) override { return nullptr; }
    int32_t IMaterialRef(int32_t, CvxContextInterface*) override { return 0; }
    int32_t IActivationTag(int32_t, CvxContextInterface*) override { return 0; }
    const CvxContiguousArray<CvxFacet>& IFacets(CvxContextInterface*) override { return s_afacInner; }

    int32_t NumOFacets(CvxContextInterface*) override { return Outer().Count(); }
    int32_t NumOVertices(int32_t h, CvxContextInterface*) override
    {
        const CvxFacet* p = pFacet(h);
        return p != nullptr ? p->cVertices() : 0;
    }
    const int32_t* OVertices(int32_t h, CvxContextInterface*) override
    {
        return List(h, &CvxFacet::paiVertexList);
    }
    const int32_t* ONormals(int32_t h, CvxContextInterface*) override
    {
        return List(h, &CvxFacet::paiNormalList);
    }
    const int32_t* OTexCoords(int32_t h, CvxContextInterface*) override
    {
        return List(h, &CvxFacet::paiTexCoordList);
    }
    const int32_t* OColors(int32_t h, CvxContextInterface*) override
    {
        return List(h, &CvxFacet::paiColorList);
    }
    int32_t OMaterialRef(int32_t h, CvxContextInterface*) override
    {
        return pFacet(h) != nullptr ? Self().FacetMaterial(h) : 0;
    }
    int32_t OActivationTag(int32_t h, CvxContextInterface*) override
    {
        return pFacet(h) != nullptr ? Self().FacetTag(h) : 0;
    }
    const CvxContiguousArray<CvxFacet>& OFacets(CvxContextInterface*) override { return Outer(); }

    // The kind forms: kind 1 is the inner list; any other kind the outer one, except for Facets, which gives
    // the outer list for kind 2 only.
    int32_t NumFacets(int32_t iKind, CvxContextInterface* pc) override
    {
        return iKind == kIFacets ? 0 : NumOFacets(pc);
    }
    int32_t NumVertices(int32_t h, int32_t iKind, CvxContextInterface* pc) override
    {
        return iKind == kIFacets ? 0 : NumOVertices(h, pc);
    }
    const int32_t* GetVertices(int32_t h, int32_t iKind, CvxContextInterface* pc) override
    {
        return iKind == kIFacets ? nullptr : OVertices(h, pc);
    }
    const int32_t* GetNormals(int32_t h, int32_t iKind, CvxContextInterface* pc) override
    {
        return iKind == kIFacets ? nullptr : ONormals(h, pc);
    }
    const int32_t* GetTexCoords(int32_t h, int32_t iKind, CvxContextInterface* pc) override
    {
        return iKind == kIFacets ? nullptr : OTexCoords(h, pc);
    }
    const int32_t* GetColors(int32_t h, int32_t iKind, CvxContextInterface* pc) override
    {
        return iKind == kIFacets ? nullptr : OColors(h, pc);
    }
    int32_t MaterialRef(int32_t h, int32_t iKind, CvxContextInterface* pc) override
    {
        return iKind == kIFacets ? 0 : OMaterialRef(h, pc);
    }
    int32_t ActivationTag(int32_t h, int32_t iKind, CvxContextInterface* pc) override
    {
        return iKind == kIFacets ? 0 : OActivationTag(h, pc);
    }
    const CvxContiguousArray<CvxFacet>& Facets(int32_t iKind, CvxContextInterface* pc) override
    {
        return iKind == kOFacets ? OFacets(pc) : s_afacInner;
    }

protected:
    // The list kind that Facets answers with the outer list.
    static constexpr int32_t kOFacets = 2;

private:
    // Not const: a class whose facets are a cache brings them up to date when they are read.
    C& Self() noexcept { return static_cast<C&>(*this); }
    const CvxContiguousArray<CvxFacet>& Outer() { return Self().OuterFacets(); }
    const CvxFacet* pFacet(int32_t h) { return Outer().pAt(h); }
    // One index list of facet h, null when the list is empty or there is no such facet.
    const int32_t* List(int32_t h, const int32_t* (CvxFacet::*pfnList)() const noexcept)
    {
        const CvxFacet* p = pFacet(h);
        return p != nullptr ? (p->*pfnList)() : nullptr;
    }

    // The inner facet list every instance of the class answers.
    static inline const CvxContiguousArray<CvxFacet> s_afacInner;
};

// The facet interface of geometry that is built when something first reads it, not when the world is read or
// initialised. C gives what TvxOuterFacets asks and
//   bool IsBehind () const;   // whether what the geometry is made from changed after the last build
//   void Build ();            // the build itself
// The count and whole-list readers build first when C is behind (so do C's own whole-array readers, through
// BuildWhenBehind); a reader asks for the count (or the list) before it reads facet by facet, and the
// facet-by-facet readers read the last build, so that drawing takes no lock per facet.
//
// A class whose build generates texture coordinates may leave them out of a build for a drawing reader
// (NumOFacetsUntextured): its Build reads SkipsTexCoords, and when it skipped them it calls
// LeaveOutTexCoords and gives
//   void BuildTexCoords ();   // the texture coordinates the last build left out
// which runs under the build lock when a drawing reader asks for them (AddTexCoords) or any other reader
// counts or reads the facets, so that only drawing without a texture goes without them.
template <class C>
class TvxOnDemandFacets : public TvxOuterFacets<C>
{
public:
    // Builds when C is behind, and adds texture coordinates a build for drawing left out. Threads that draw
    // or read the same world meet here: one builds, the others wait for its geometry rather than read it
    // half made.
    void BuildWhenBehind() { BuildUnderLock(false); }

    int32_t NumOFacets(CvxContextInterface* pContext) override
    {
        BuildWhenBehind();
        return TvxOuterFacets<C>::NumOFacets(pContext);
    }
    int32_t NumOFacetsUntextured(CvxContextInterface* pContext) override
    {
        BuildUnderLock(true);
        return TvxOuterFacets<C>::NumOFacets(pContext);
    }
    int32_t NumFacetsUntextured(int32_t iKind, CvxContextInterface* pContext) override
    {
        return iKind == CvxFacetInterface::kIFacets ? 0 : NumOFacetsUntextured(pContext);
    }
    const CvxContiguousArray<CvxFacet>& FacetsUntextured(int32_t iKind,
                                                         CvxContextInterface* pContext) override
    {
        if (iKind != TvxOuterFacets<C>::kOFacets)
            return TvxOuterFacets<C>::Facets(iKind, pContext);
        BuildUnderLock(true);
        return TvxOuterFacets<C>::OFacets(pContext);
    }
    bool LacksTexCoords() override { return m_fTexCoordsLeftOut.load(std::memory_order_acquire); }
    void AddTexCoords(CvxContextInterface*) override { BuildWhenBehind(); }
    const CvxContiguousArray<CvxFacet>& OFacets(CvxContextInterface* pContext) override
    {
        BuildWhenBehind();
        return TvxOuterFacets<C>::OFacets(pContext);
    }

protected:
    TvxOnDemandFacets() = default;
    // A copy is unbuilt, with a lock of its own.
    TvxOnDemandFacets(const TvxOnDemandFacets&) noexcept : TvxOuterFacets<C>() {}

    // The change stamp of the attribute that the last build recorded (0: none yet).
    uint32_t BuiltChange() const noexcept { return m_uBuilt; }
    void MarkBuilt(uint32_t uChange) noexcept { m_uBuilt = uChange; }
    // For C's Build: whether this build is for a reader that draws without a texture, and the record that
    // the build left its generated texture coordinates out.
    bool SkipsTexCoords() const noexcept { return m_fSkipTexCoords; }
    void LeaveOutTexCoords() noexcept { m_fTexCoordsLeftOut.store(true, std::memory_order_release); }
    // C's default: a class that never leaves texture coordinates out has none to add.
    void BuildTexCoords() {}
    // The lock a build runs under. What a build records beside the facets (the siblings it filled, which a
    // saved world leaves out) is read under it too, so that a reader on another thread waits for a build in
    // progress rather than reading its records half written.
    CvxCriticalSection* pBuildLock() const noexcept { return &m_csBuild; }

private:
    void BuildUnderLock(bool fUntextured)
    {
        CvxEnterCriticalSection hold(&m_csBuild);
        if (static_cast<const C*>(this)->IsBehind())
        {
            m_fTexCoordsLeftOut.store(false, std::memory_order_release);
            m_fSkipTexCoords = fUntextured;
            try
            {
                static_cast<C*>(this)->Build();
            }
            catch (...)
            {
                m_fSkipTexCoords = false;
                throw;
            }
            m_fSkipTexCoords = false;
        }
        if (!fUntextured && m_fTexCoordsLeftOut.load(std::memory_order_acquire))
        {
            static_cast<C*>(this)->BuildTexCoords();
            m_fTexCoordsLeftOut.store(false, std::memory_order_release);
        }
    }

    uint32_t m_uBuilt = 0;
    bool m_fSkipTexCoords = false;
    // Set by a build that left texture coordinates out, cleared when they are added or the next build
    // starts; read without the lock by a drawing reader deciding whether to ask.
    std::atomic<bool> m_fTexCoordsLeftOut{false};
    // Held for a build on demand.
    mutable CvxCriticalSection m_csBuild;
};

// What every primitive class C shares, whatever its geometry: the core's attribute kind (the type ID, the
// factory, Type and Duplicate), and the description with one interface entry for each geometry interface C
// implements (Vertices, Facets, Normals and TexCoords; a plain property holder has none), with the casts and
// functor factories of those interfaces. I... are the interface parts, in order (the facet interface as
// TvxOuterFacets<C>); the statics declared here stand in front of the interfaces' own statics of the same
// names.
template <class C, class... I>
class TvxShape : public TvxAttributeKind<C, I...>
{
    using Kind = TvxAttributeKind<C, I...>;

public:
    using Kind::m_Type;

    // The description (owned by the module, which its step table passes), then the Vertices, Facets, Normals
    // and TexCoords entries of the interfaces C has. An entry that cannot be allocated is left out; the ones
    // after it are still made.
    static void RegisterDescription(CvxModule* pModule = CvxModuleShapeGen::pSingleton())
    {
        m_Type = RegisterPrimitiveDescription(C::kTable, &Kind::Create, pModule);
        if constexpr (std::is_base_of_v<CvxVertexInterface, C>)
            AddInterface<CvxVertexInterface>(pModule, "Vertices");
        if constexpr (std::is_base_of_v<CvxFacetInterface, C>)
            AddInterface<CvxFacetInterface>(pModule, "Facets");
        if constexpr (std::is_base_of_v<CvxNormalInterface, C>)
            AddInterface<CvxNormalInterface>(pModule, "Normals");
        if constexpr (std::is_base_of_v<CvxTexCoordInterface, C>)
            AddInterface<CvxTexCoordInterface>(pModule, "TexCoords");
    }
    static void RemoveDescription() { RemovePrimitiveDescription(C::kTable); }

    // The attribute's interface parts, null for a null attribute.
    static CvxVertexInterface* CastToVertexInterface(CvxAttribute* p) noexcept
    {
        return TvxCastToInterface<CvxVertexInterface, C>(p);
    }
    static CvxFacetInterface* CastToFacetInterface(CvxAttribute* p) noexcept
    {
        return TvxCastToInterface<CvxFacetInterface, C>(p);
    }
    static CvxNormalInterface* CastToNormalInterface(CvxAttribute* p) noexcept
    {
        return TvxCastToInterface<CvxNormalInterface, C>(p);
    }
    static CvxTexCoordInterface* CastToTexCoordInterface(CvxAttribute* p) noexcept
    {
        return TvxCastToInterface<CvxTexCoordInterface, C>(p);
    }
    // New functors that call the function with an attribute's interface part and the processor.
    static CvxFunctorTyped*
    CreateFunctorVertexInterface(CvxAttributeInterface<CvxVertexInterface>::PvxCallback pfn, CvxProcessor* p)
    {
        return CvxFunctorInterface<CvxVertexInterface, C>::Create(pfn, p);
    }
    static CvxFunctorTyped*
    CreateFunctorFacetInterface(CvxAttributeInterface<CvxFacetInterface>::PvxCallback pfn, CvxProcessor* p)
    {
        return CvxFunctorInterface<CvxFacetInterface, C>::Create(pfn, p);
    }
    static CvxFunctorTyped*
    CreateFunctorNormalInterface(CvxAttributeInterface<CvxNormalInterface>::PvxCallback pfn, CvxProcessor* p)
    {
        return CvxFunctorInterface<CvxNormalInterface, C>::Create(pfn, p);
    }
    static CvxFunctorTyped*
    CreateFunctorTexCoordInterface(CvxAttributeInterface<CvxTexCoordInterface>::PvxCallback pfn,
                                   CvxProcessor* p)
    {
        return CvxFunctorInterface<CvxTexCoordInterface, C>::Create(pfn, p);
    }

protected:
    explicit TvxShape(CvxEntity* pEntity) : Kind(pEntity) {}
    TvxShape(const TvxShape&) = default;

private:
    template <class J>
    static void AddInterface(CvxModule* pModule, const char* pszKind)
    {
        try
        {
            AddPrimitiveInterface(new CvxAttributeInterface<J>(
                strPrimitiveInterfacePath(pszKind, C::kTable.pszWord), pModule, nullptr, m_Type,
                &CvxFunctorInterface<J, C>::Create, &TvxCastToInterface<J, C>));
        }
        catch (const std::bad_alloc&)
        {
        }
    }
};

// What every solid primitive class C with K integer properties shares (see the top of this file).
template <class C, int32_t K>
class TvxPrimitive
    : public TvxShape<C, CvxVertexInterface, TvxOuterFacets<C>, CvxNormalInterface, CvxTexCoordInterface>
{
    using Shape =
        TvxShape<C, CvxVertexInterface, TvxOuterFacets<C>, CvxNormalInterface, CvxTexCoordInterface>;

public:
    // The class's geometry, one set per subdivision count, made by C::Build.
    static CvxPrimitiveGeometryCache& Cache()
    {
        static CvxPrimitiveGeometryCache s_cache(&C::Build);
        return s_cache;
    }
    // The class's own quarter-circle table, for the round primitives' Build.
    static CvxPrimitiveSinCosTable& SinCosTable()
    {
        static CvxPrimitiveSinCosTable s_table;
        return s_table;
    }

    // The value of an own property (ID 1 to K), or 0 for any other ID.
    int32_t Value(int32_t id) const noexcept { return IsOwn(id) ? m_aiValues[id - 1] : 0; }
    // The shared geometry of the instance's subdivision count.
    const SvxPrimitiveGeometry& Geometry() const { return Cache().Geometry(Subdivisions()); }

    // Own IDs give their value; any other ID ("Name", "Entity") goes to the attribute part.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (IsOwn(pPath[0]))
            pValue->SetInt(m_aiValues[pPath[0] - 1]);
        else
            this->CvxAttribute::GetPropertyValue(pPath, pValue);
    }
    // A new change stamp for every ID first. Own IDs take the value's Int; a subdivision count is clamped.
    // Any other ID goes to the attribute part.
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        this->Change();
        if (!IsOwn(pPath[0]))
        {
            this->CvxAttribute::SetPropertyValue(pPath, value);
            return;
        }
        m_aiValues[pPath[0] - 1] = value.Int();
        if (pPath[0] == 1 && C::kTable.fSubdivided)
            SetSubdivisions(m_aiValues[0]);
    }

    // ---- vertex, normal and texture-coordinate interfaces (the context and the vertices are not used) ----
    const CvxContiguousArray<CvxVector3D>& Vertices(CvxContextInterface*) override
    {
        return Geometry().avecVertices;
    }
    const CvxContiguousArray<CvxVector3D>& Normals(const CvxContiguousArray<CvxVector3D>&,
                                                   CvxContextInterface*) override
    {
        return Geometry().avecNormals;
    }
    const CvxContiguousArray<CvxVector3D>& Coordinates(CvxContextInterface*) override
    {
        return Geometry().avecTexCoords;
    }

    // ---- what the facet interface reads: the shared facets are the outer list ---------------------------
    const CvxContiguousArray<CvxFacet>& OuterFacets() const { return Geometry().afacFacets; }
    int32_t FacetMaterial(int32_t h) const { return Value(C::FacetClass(h).idMaterial); }
    int32_t FacetTag(int32_t h) const { return C::FacetClass(h).iTag; }

protected:
    // On the entity with the given values (a subdivision count clamped), not linked yet.
    TvxPrimitive(CvxEntity* pEntity, std::initializer_list<int32_t> values) : Shape(pEntity)
    {
        static_assert(K >= 1, "a primitive has at least one property");
        int32_t i = 0;
        for (int32_t v : values)
            if (i < K)
                m_aiValues[i++] = v;
        if (C::kTable.fSubdivided)
            m_aiValues[0] = ClampSubdivisions(m_aiValues[0]);
    }
    // Takes the values; builds nothing.
    TvxPrimitive(const TvxPrimitive&) = default;

    // The last step of C's entity constructor, once the attribute is whole (linking reads its interfaces):
    // the attribute goes below its entity (nothing without one). The geometry of its count waits for its
    // first reader.
    void LinkToEntity() { Shape::LinkToEntity(); }

private:
    static bool IsOwn(int32_t id) noexcept { return id >= 1 && id <= K; }
    int32_t Subdivisions() const noexcept { return C::kTable.fSubdivided ? m_aiValues[0] : kMinSubdivisions; }
    void SetSubdivisions(int32_t n) { m_aiValues[0] = ClampSubdivisions(n); }

    std::array<int32_t, K> m_aiValues{};
};

} // namespace Quillomere
