// Surface normals: the normal components (vector, vertex triangle, average), the standard normals (a list of
// components evaluated in order), the simple normals (a plain array), and their crease-angle generators.
#pragma once

#include "Attributes/attrpattern.h"
#include "Core/interfaces/geominterfaces.h"

#include <cstdint>

namespace Quillomere
{

class CvxExecutorState;

// A normal given by a component. Normal is given the entity's evaluated vertex positions and the normals
// evaluated so far (all of lower index); an index it cannot use gives DefaultNormal () and counts a fault on
// the normals so far.
class CvxNormal : public CvxAttributeComponent
{
public:
    virtual CvxVector3D Normal(const CvxEvaluated<CvxVector3D>& avecVertices,
                               const CvxEvaluated<CvxVector3D>& avecNormalsSoFar) const = 0;
    virtual CvxNormal* Duplicate() const = 0;
    // Whether the result depends on the vertex positions (so that a change of the positions alone
    // re-evaluates the list).
    virtual bool UsesVertices() const { return false; }

    // What a normal that cannot be evaluated is: (0, 0, 1).
    static CvxVector3D DefaultNormal() noexcept { return CvxVector3D(0.0f, 0.0f, 1.0f); }
};

// "AttributeComponents/Normals/Vector" ("Vec"): an explicit direction; "x", "y", "z" (1 to 3) one coordinate
// as a float, "Direction" (4) the vector; writes do not normalise.
class CvxNormalVector : public TvxComponent<CvxNormalVector, CvxNormal>
{
public:
    static const SvxComponentTable kTable;

    // (0, 0, 0).
    CvxNormalVector() = default;
    // The direction made unit length (a zero vector stays zero).
    explicit CvxNormalVector(const CvxVector3D& vecNormal);

    CvxVector3D vecNormal() const noexcept { return m_vecNormal; }
    // As given, not normalised.
    void SetvecNormal(const CvxVector3D& vec) noexcept { m_vecNormal = vec; }

    CvxVector3D Normal(const CvxEvaluated<CvxVector3D>& avecVertices,
                       const CvxEvaluated<CvxVector3D>& avecNormalsSoFar) const override;

private:
    friend struct TvxPropertyRows<CvxNormalVector>;

    CvxVector3D m_vecNormal;
};

// "AttributeComponents/Normals/VertexPPD" ("PPD"): the normal of the triangle of vertices a, b, c,
// unit ((p[b] - p[a]) x (p[c] - p[b])). "Vertex" (1): element e (0 to 2) is index a, b or c; element -1
// reads 3. Other elements are ignored.
class CvxNormalVertexPPD : public TvxComponent<CvxNormalVertexPPD, CvxNormal>
{
public:
    static const SvxComponentTable kTable;

    CvxNormalVertexPPD() = default;
    CvxNormalVertexPPD(int32_t a, int32_t b, int32_t c) : m_aiVertices{a, b, c} {}

    // Vertex index e (0 to 2), or 0 outside.
    int32_t iVertex(int32_t e) const noexcept { return e >= 0 && e < 3 ? m_aiVertices[e] : 0; }
    void SetiVertex(int32_t e, int32_t i) noexcept
    {
        if (e >= 0 && e < 3)
            m_aiVertices[e] = i;
    }

    // An index outside the vertices faults (not when there are no vertices at all, as when only the count of
    // normals is asked for); a degenerate triangle gives DefaultNormal () too.
    CvxVector3D Normal(const CvxEvaluated<CvxVector3D>& avecVertices,
                       const CvxEvaluated<CvxVector3D>& avecNormalsSoFar) const override;
    bool UsesVertices() const override { return true; }

private:
    friend struct TvxPropertyRows<CvxNormalVertexPPD>;

    int32_t m_aiVertices[3] = {0, 1, 2};
};

// "AttributeComponents/Normals/NormalAverage" ("Avg"): the unit sum of earlier normals; (0, 0, 1) without
// indices. "NumNormals" (1) and "Normal" (2) with element -1: the count; "Normal" element e: index e.
// Writing the count resizes the indices (new ones 0), so that a reader can give the count before the
// indices.
class CvxNormalNormalAverage : public TvxComponent<CvxNormalNormalAverage, CvxNormal>
{
public:
    static const SvxComponentTable kTable;

    CvxNormalNormalAverage() = default;
    CvxNormalNormalAverage(const int32_t* paiNormalIndices, int32_t cNormals);

    int32_t cNormals() const noexcept { return m_aiNormals.Count(); }
    // The first index, or null without indices.
    const int32_t* paiNormalIndices() const noexcept
    {
        return m_aiNormals.Count() > 0 ? m_aiNormals.Data() : nullptr;
    }
    // Holds copies of the n indices (none for n < 1).
    void SetpaiNormalIndices(const int32_t* pai, int32_t n);

    // An index that names no earlier normal faults.
    CvxVector3D Normal(const CvxEvaluated<CvxVector3D>& avecVertices,
                       const CvxEvaluated<CvxVector3D>& avecNormalsSoFar) const override;

private:
    friend struct TvxPropertyRows<CvxNormalNormalAverage>;

    CvxContiguousGranularArray<int32_t, 0> m_aiNormals;
};

// "Attributes/Geometry/Normals/Standard" ("Normals"): a list of normal components. The evaluated normals are
// rebuilt when the attribute changes, and, for lists with vertex-triangle normals, when the vertex positions
// they are asked for differ from those they were made from.
class CvxAttrNormals : public TvxComponentListAttribute<CvxAttrNormals, CvxNormal, CvxNormalInterface>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    static constexpr bool kNullForBadIndex = false;

    // Without an entity (an ID of no world, not linked).
    CvxAttrNormals();
    CvxAttrNormals(const CvxNormal* const* papNormals, int32_t cNormals);
    explicit CvxAttrNormals(CvxEntity* pEntity);
    CvxAttrNormals(CvxEntity* pEntity, const CvxNormal* const* papNormals, int32_t cNormals);
    CvxAttrNormals(const CvxAttrNormals& a) = default;

    // The vector, vertex-triangle and average component descriptions, after the normals' own entries.
    static void RegisterComponents(CvxModule* pModule);
    static void RemoveComponents();
    // "Normals@Generate" with the signature "(T,f)v" / its withdrawal.
    static void AcquireResources();
    static void ReleaseResources();

    int32_t cNormals() const noexcept { return cComponents(); }
    CvxNormal* const* papNormals() const noexcept { return papComponents(); }
    void SetpapNormals(const CvxNormal* const* ap, int32_t n) { SetpapComponents(ap, n); }

    static CvxNormalInterface* CastToNormalInterface(CvxAttribute* p) noexcept
    {
        return CastToInterface<CvxNormalInterface>(p);
    }
    static CvxFunctorTyped*
    CreateFunctorNormalInterface(CvxAttributeInterface<CvxNormalInterface>::PvxCallback pfn,
                                 CvxProcessor* pProcessor)
    {
        return CreateFunctorInterface<CvxNormalInterface>(pfn, pProcessor);
    }

    // Crease-angle generation: one normal per corner of the entity's O facets, blended with the normals of
    // the facets that share the corner's vertex within fAngle degrees, and the facets' normal index lists set
    // to them. Nothing when pAttribute is no standard normals attribute or its entity lacks facets or
    // standard vertices.
    static void Generate(CvxAttribute* pAttribute, float fAngle);
    // The native function: takes the attribute and the angle off the executor's stack.
    static void Generate(CvxExecutorState* pState);

    const CvxContiguousArray<CvxVector3D>& Normals(const CvxContiguousArray<CvxVector3D>& avecVertices,
                                                   CvxContextInterface* pContext) override;

private:
    CvxEvaluatedCache<CvxVector3D> m_cache;
    // The positions the cached normals were made from, kept only while the list uses positions.
    bool m_fUsesVertices = false;
    CvxContiguousArray<CvxVector3D> m_avecVerticesUsed;
};

// "Attributes/Geometry/Normals/Simple" ("NormalsSimple"): a plain array of normals.
class CvxAttrNormalsSimple : public TvxVectorArrayAttribute<CvxAttrNormalsSimple, CvxNormalInterface>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];

    CvxAttrNormalsSimple();
    CvxAttrNormalsSimple(const CvxVector3D* pavecNormals, int32_t cNormals);
    explicit CvxAttrNormalsSimple(CvxEntity* pEntity);
    CvxAttrNormalsSimple(CvxEntity* pEntity, const CvxVector3D* pavecNormals, int32_t cNormals);
    CvxAttrNormalsSimple(const CvxAttrNormalsSimple& a) = default;

    // "NormalsSimple@Generate" with the signature "(T,f)v" / its withdrawal.
    static void AcquireResources();
    static void ReleaseResources();

    static CvxNormalInterface* CastToNormalInterface(CvxAttribute* p) noexcept
    {
        return CastToInterface<CvxNormalInterface>(p);
    }
    static CvxFunctorTyped*
    CreateFunctorNormalInterface(CvxAttributeInterface<CvxNormalInterface>::PvxCallback pfn,
                                 CvxProcessor* pProcessor)
    {
        return CreateFunctorInterface<CvxNormalInterface>(pfn, pProcessor);
    }

    // The same generation over the entity's simple vertices; the corner normals are appended to the array (it
    // is not cleared), and the facets name the appended ones.
    static void Generate(CvxAttribute* pAttribute, float fAngle);
    static void Generate(CvxExecutorState* pState);

    // The stored array (the positions are not used).
    const CvxContiguousArray<CvxVector3D>& Normals(const CvxContiguousArray<CvxVector3D>& avecVertices,
                                                   CvxContextInterface* pContext) override;
};

} // namespace Quillomere
