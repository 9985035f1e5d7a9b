// What the VRML geometry nodes that build a facet list from index lists share (IndexedFaceSet,
// IndexedLineSet, PointSet): their description and facet-interface entry, their script evaluation function,
// the lazy build keyed on change stamps, the built facets with one material number per facet, the bounded
// warnings of a build, and the sibling attributes of the node's entity that a build reads.
#pragma once

#include "VRMLNodes/nodedescription.h"

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/base/vector.h"
#include "Core/interfaces/geominterfaces.h"
#include "Core/model/arrayproperty.h"
#include "Core/model/attribute.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/polyfacet.h"
#include "Core/model/propbinding.h"
#include "Core/model/propconverters.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/script/executor.h"
#include "ShapeGen/evaluated.h"
#include "ShapeGen/primitive.h"

#include <array>
#include <cstdint>
#include <new>
#include <span>

namespace Quillomere
{

class CvxRenumber;

// A facet node's description: "Name", "Entity" and the node's own properties in its rows, whose bindings
// read and write them. The word is its
// name and short name and the last part of its paths: "Attributes/Geometry/" + word,
// "AttrInterfaces/Geometry/Facets/" + word, and its evaluation function word + "@Evaluate" with the signature
// "(T)v", to which its method rows are bound.
struct SvxFacetNodeTable
{
    const char16_t* pszWord;
    std::span<const SvxNodeProperty> properties;
    SvxPropertyIndex index = {};
};

// The table of the rows aRows (a constexpr array), with the index of their bindings.
template <const auto& aRows>
constexpr SvxFacetNodeTable FacetNodeTable(const char16_t* pszWord)
{
    return {pszWord, aRows, TvxPropertyIndex<aRows>::kIndex};
}

// The paths and the evaluation function's name that the table's word gives.
CvxString strFacetNodeDescriptionPath(const SvxFacetNodeTable& table);
CvxString strFacetNodeInterfacePath(const SvxFacetNodeTable& table);
CvxString strFacetNodeEvaluateName(const SvxFacetNodeTable& table);

// Deletes the description and then the interface entry, each when it is there.
void RemoveFacetNodeDescription(const SvxFacetNodeTable& table);
// Publishes / withdraws word + "@Evaluate" ("(T)v") for the library's module object, in no world.
void RegisterFacetNodeEvaluate(const SvxFacetNodeTable& table, PvxNativeFunction pfnEvaluate);
void RemoveFacetNodeEvaluate(const SvxFacetNodeTable& table);

// The warnings of one build, on the core's error list (position 0, the code below): one per dropped face,
// polyline segment or point, up to a bound, then one that counts the rest, so that a damaged file of a
// million faces does not fill the list.
class CvxBuildWarnings
{
public:
    static constexpr int32_t kCode = 10000;
    static constexpr int32_t kMaxListed = 64;

    explicit CvxBuildWarnings(const char* pszNode) noexcept : m_pszNode(pszNode) {}
    CvxBuildWarnings(const CvxBuildWarnings&) = delete;
    CvxBuildWarnings& operator=(const CvxBuildWarnings&) = delete;
    // Writes the count of those not listed.
    ~CvxBuildWarnings();

    // "<node>: <what> <number>: <why>".
    void Report(const char* pszWhat, int32_t iNumber, const char* pszWhy);
    int32_t Count() const noexcept { return m_cReported; }

private:
    const char* m_pszNode;
    int32_t m_cReported = 0;
};

// The positions of the node's vertex attribute ("Attributes/Geometry/Vertices/Simple"): as many as both its
// "NumVertices" and its vertex array hold; none without the attribute.
struct SvxNodeVertices
{
    const CvxVector3D* pavec = nullptr;
    int32_t c = 0;

    explicit SvxNodeVertices(CvxEntity* pEntity);
    // Whether vertex i is one of them and has finite coordinates.
    bool IsUsable(int32_t i) const noexcept;
};

// An index list (-1 ends a face or a polyline) element by element: index -1 is the count; any other negative
// index reads -1 and writes nothing; a write past the end grows the list, zero-filled. A count beyond
// kMaxElements, or an index at or past it, is refused with XvxPropertyValueIndex. Its count alone is the
// zero-filled length (CvxZeroedLength).
struct CvxIndexElements
{
    static constexpr bool kUsesPath = true;
    template <class O>
    static void Get(const O&, const CvxDynArray<int32_t, 5>& ai, const int32_t* pPath,
                    CvxPropertyValue* pValue)
    {
        GetArrayElement(ai, pPath[1], pValue);
    }
    template <class O>
    static void Set(O& owner, CvxDynArray<int32_t, 5>& ai, const int32_t* pPath,
                    const CvxPropertyValue& value)
    {
        SetArrayElement(ai, pPath[1], value, pPath[0], owner.Type());
    }
};

// The two rows of an index list of class C held in member paiList: the list element by element, and its
// count.
template <class C, auto paiList>
constexpr std::array<SvxPropertyEntry, 2> IndexListRows(const char16_t* pszList, int32_t idList,
                                                        const char16_t* pszCount, int32_t idCount)
{
    return {
        {{pszList, idList, evxPropInt | evxPropArray, evxUsageAll, 0, Bind<C, CvxIndexElements, paiList>()},
         {pszCount, idCount, evxPropInt, evxUsageNotSaved, 1, Bind<C, CvxZeroedLength, paiList>()}}};
}

// The paths and property names of the sibling attributes the builds read and write.
namespace FacetSiblings
{
inline constexpr const char* kNormals = RegistryPaths::Narrow::kAttrGeometryNormalsSimple;
inline constexpr const char* kTexCoords = RegistryPaths::Narrow::kAttrGeometryTexCoordsSimple;
inline constexpr const char* kColors = RegistryPaths::Narrow::kAttrGeometryColorsStandard;
inline constexpr const char* kMaterials = RegistryPaths::Narrow::kAttrMaterialMaterialRefStandard;
} // namespace FacetSiblings

class CvxSiblingAttribute;
struct SvxGeneratedSibling;

// The material table that stands for colours given per face, polyline or point: when the entity has colours
// and either no table or the one that `made` records, the table is (re)made with one material per colour,
// material i standing for colour i, and recorded. Whether it was made here.
bool MakeColorMaterials(CvxSiblingAttribute& materials, const CvxSiblingAttribute& colors,
                        SvxGeneratedSibling& made);

// What every facet node class C shares. C gives
//   static const SvxFacetNodeTable kTable;
//   void Build ();                                  // the build itself
//   bool ColorsPerVertex () const;                  // whether facets hand out colour lists
// and may hide ScriptEvaluate with an evaluation function of its own.
// The facet interface's count and whole-list readers build when the node is behind (TvxOnDemandFacets).
template <class C>
class TvxFacetNode : public CvxAttribute, public TvxOnDemandFacets<C>
{
public:
    // The attribute type ID: 0 until RegisterDescription stores the ID its description received.
    static inline int32_t m_Type = 0;
    static int32_t TypeID() noexcept { return m_Type; }

    // The description's factory: a new node attribute with the defaults, linked below the entity; null when
    // memory runs out.
    static CvxAttribute* Create(CvxEntity* pEntity) { return new (std::nothrow) C(pEntity); }
    // The description, owned by the library's module object, in the registry's global part, with the
    // facet-interface entry added to it. It is saved in its own right, so that a node whose attribute keeps
    // no saved property (PointSet) keeps its attribute in a scene file all the same.
    static void RegisterDescription()
    {
        const CvxString strWord(C::kTable.pszWord);
        CvxAttributeDescription* pDescription =
            RegisterNodeDescription(strFacetNodeDescriptionPath(C::kTable), strWord, strWord, &Create,
                                    C::kTable.properties, evxUsageAll, strFacetNodeEvaluateName(C::kTable));
        m_Type = pDescription->ID();
        AddNodeInterface<CvxFacetInterface, C>(pDescription, strFacetNodeInterfacePath(C::kTable));
    }
    static void RemoveDescription() { RemoveFacetNodeDescription(C::kTable); }
    // The evaluation function: builds the node its argument names when that is a C that is behind; anything
    // else is left alone.
    static void ScriptEvaluate(CvxExecutorState* pState)
    {
        if (C* pNode = pScriptArgument<C>(pState))
            pNode->BuildWhenBehind();
    }
    static void RegisterEvaluate() { RegisterFacetNodeEvaluate(C::kTable, &C::ScriptEvaluate); }
    static void RemoveEvaluate() { RemoveFacetNodeEvaluate(C::kTable); }

    int32_t Type() const override { return m_Type; }
    // A path whose first ID a row of C's table binds goes through that binding, any other to the core's
    // attribute part. A write takes a new change stamp first, whatever its ID, so that the next reader
    // builds again.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (!C::kTable.index.Get(*this, pPath, pValue))
            CvxAttribute::GetPropertyValue(pPath, pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        Change();
        if (!C::kTable.index.Set(*this, pPath, value))
            CvxAttribute::SetPropertyValue(pPath, value);
    }
    // An index list whole, at the path of its count: resized as the count's write resizes it, then copied,
    // under one new stamp. Only the lists C::IndexListOf names take it.
    bool SetIntArray(const int32_t* pPath, const int32_t* pai, int32_t c) override
    {
        CvxDynArray<int32_t, 5>* pList = static_cast<C*>(this)->IndexListOf(pPath[0]);
        if (pList == nullptr)
            return false;
        Change();
        pList->Assign(pai, CheckedCount(c, pPath[0], m_Type));
        return true;
    }
    // The index list of a property ID, or null: C hides this with its own when it has lists.
    CvxDynArray<int32_t, 5>* IndexListOf(int32_t) noexcept { return nullptr; }
    // A copy by C's copy constructor (new ID, same entity, not linked, unbuilt), recorded as old -> new ID.
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override
    {
        C* pCopy = new C(static_cast<const C&>(*this));
        RecordDuplicate(renumber, *pCopy);
        return pCopy;
    }
    // World initialisation builds nothing: the facets, and the normals, texture coordinates and material
    // table a build makes for them, wait for their first reader, so that reading, checking or converting a
    // world spends no time on geometry that nothing draws.
    void Initialize() override {}
    // Whether a property changed since the last build.
    bool IsBehind() const noexcept { return ChangedSince(this->BuiltChange()); }

    // A facet's colour list only while the node's colours go per vertex (C::ColorsPerVertex ()).
    const int32_t* OColors(int32_t h, CvxContextInterface* pContext) override
    {
        return static_cast<const C*>(this)->ColorsPerVertex() ? TvxOuterFacets<C>::OColors(h, pContext)
                                                              : nullptr;
    }

    // ---- what the facet interface reads ---------------------------------------------------------------
    const CvxContiguousArray<CvxFacet>& OuterFacets() const noexcept { return m_afacFacets; }
    // The facet's entry of the material list, 0 past its entries.
    int32_t FacetMaterial(int32_t h) const noexcept
    {
        const int32_t* p = m_aiFacetMaterials.pAt(h);
        return p != nullptr ? *p : 0;
    }
    int32_t FacetTag(int32_t h) const noexcept { return h; }
    const CvxDynArray<int32_t, 5>& aiFacetMaterials() const noexcept { return m_aiFacetMaterials; }

protected:
    // A fresh stamp, so that a new node is behind its (empty) build.
    explicit TvxFacetNode(CvxEntity* pEntity) : CvxAttribute(pEntity) { Change(); }
    // The attribute part only: no facets, no materials, unbuilt.
    TvxFacetNode(const TvxFacetNode& a) : CvxAttribute(a), TvxOnDemandFacets<C>() { Change(); }

    // Once the attribute is whole (linking reads its interfaces): the attribute goes below its entity.
    void LinkToEntity()
    {
        if (CvxEntity* pEntity = Entity())
            pEntity->LinkAttribute(this);
    }
    // The start of every build: a new stamp, which is also the build mark; no materials. The facets are left
    // for the build to size and overwrite whole, so that a rebuild of the same size reuses their lists.
    void BeginBuild()
    {
        Change();
        this->MarkBuilt(LastChange());
        m_aiFacetMaterials.SetCount(0);
    }

    CvxContiguousArray<CvxFacet> m_afacFacets;
    CvxDynArray<int32_t, 5> m_aiFacetMaterials;
};

} // namespace Quillomere
