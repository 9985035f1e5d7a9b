// Vertex positions: the vertex components (absolute, geometric, relative), the standard vertices (a list of
// components evaluated in order) and the simple vertices (a plain array).
#include "Attributes/vertices.h"

#include "Core/model/propconverters.h"

namespace Quillomere
{

namespace
{

using namespace PropType;

constexpr int32_t kAll = evxUsageAll;
constexpr int32_t kScripts = evxUsageNotSaved;
constexpr int32_t kAllButScripts = evxUsageAllButNotSaved;

constexpr SvxPropertyEntry kVerticesProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumVertices", 1, kInt, kScripts, 1},
    {"Vertex", 2, kComponentArray, kAll, 0},
};

constexpr SvxPropertyEntry kVerticesSimpleProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumVertices", 1, kInt, kScripts, 1},
    {"Vertex", 2, kVectorArray, kAll, 0},
};

} // namespace

// ---- components -------------------------------------------------------------------------------------------

template <>
struct TvxPropertyRows<CvxVertexAbs>
{
    using C = CvxVertexAbs;
    static constexpr SvxPropertyEntry kRows[] = {
        {"x", 1, kFloat, kScripts, 1, Bind<C, CvxX, &C::m_vecPosition>()},
        {"y", 2, kFloat, kScripts, 1, Bind<C, CvxY, &C::m_vecPosition>()},
        {"z", 3, kFloat, kScripts, 1, Bind<C, CvxZ, &C::m_vecPosition>()},
        {"Position", 4, kVector, kAll, 1, Bind<C, &C::m_vecPosition>()},
    };
};

// The group "Position" holds the saved values, under the IDs of the properties scripts use.
template <>
struct TvxPropertyRows<CvxVertexGeom>
{
    using C = CvxVertexGeom;
    static constexpr SvxPropertyBinding kStart = Bind<C, &C::m_iStart>();
    static constexpr SvxPropertyBinding kEnd = Bind<C, &C::m_iEnd>();
    static constexpr SvxPropertyBinding kFraction = Bind<C, &C::m_fFraction>();
    static constexpr SvxPropertyEntry kPosition[] = {
        {"Start", 1, kInt, kAllButScripts, 1, kStart},
        {"End", 2, kInt, kAllButScripts, 1, kEnd},
        {"Fraction", 3, kFloat, kAllButScripts, 1, kFraction},
    };
    static constexpr SvxPropertyEntry kRows[] = {
        {"Start", 1, kInt, kScripts, 1, kStart},
        {"End", 2, kInt, kScripts, 1, kEnd},
        {"Fraction", 3, kFloat, kScripts, 1, kFraction},
        {"Position", 4, kCompactGroup, kAllButScripts, 1, {}, kPosition},
    };
};

template <>
struct TvxPropertyRows<CvxVertexRel>
{
    using C = CvxVertexRel;
    static constexpr SvxPropertyEntry kRows[] = {
        {"x", 1, kFloat, kScripts, 1, Bind<C, CvxX, &C::m_vecOffset>()},
        {"y", 2, kFloat, kScripts, 1, Bind<C, CvxY, &C::m_vecOffset>()},
        {"z", 3, kFloat, kScripts, 1, Bind<C, CvxZ, &C::m_vecOffset>()},
        {"Origin", 4, kInt, kAll, 1, Bind<C, &C::m_iOrigin>()},
        {"Offset", 5, kVector, kAll, 1, Bind<C, &C::m_vecOffset>()},
    };
};

const SvxComponentTable CvxVertexAbs::kTable =
    ComponentTable<TvxPropertyRows<CvxVertexAbs>::kRows>(RegistryPaths::Narrow::kCompVerticesAbsolute, "Abs");

CvxVector3D CvxVertexAbs::Vertex(const CvxEvaluated<CvxVector3D>&) const
{
    return m_vecPosition;
}

const SvxComponentTable CvxVertexGeom::kTable = ComponentTable<TvxPropertyRows<CvxVertexGeom>::kRows>(
    RegistryPaths::Narrow::kCompVerticesGeometric, "Geom");

CvxVector3D CvxVertexGeom::Vertex(const CvxEvaluated<CvxVector3D>& avecSoFar) const
{
    const CvxVector3D* pStart = avecSoFar.pAt(m_iStart);
    const CvxVector3D* pEnd = avecSoFar.pAt(m_iEnd);
    if (pStart == nullptr || pEnd == nullptr)
        return avecSoFar.Fault(CvxVector3D());
    return *pStart + (*pEnd - *pStart) * m_fFraction;
}

const SvxComponentTable CvxVertexRel::kTable =
    ComponentTable<TvxPropertyRows<CvxVertexRel>::kRows>(RegistryPaths::Narrow::kCompVerticesRelative, "Rel");

CvxVector3D CvxVertexRel::Vertex(const CvxEvaluated<CvxVector3D>& avecSoFar) const
{
    const CvxVector3D* pOrigin = avecSoFar.pAt(m_iOrigin);
    if (pOrigin == nullptr)
        return avecSoFar.Fault(CvxVector3D());
    return *pOrigin + m_vecOffset;
}

const CvxContiguousArray<CvxVector3D>& EvaluateVertexList(CvxEvaluatedCache<CvxVector3D>& cache,
                                                          const CvxAttribute& owner,
                                                          const CvxComponentList<CvxVertex>& list,
                                                          const char* pszWhat)
{
    return TvxEvaluateList(cache, owner, list, CvxVector3D(), pszWhat,
                           [](const CvxVertex& vertex, const CvxEvaluated<CvxVector3D>& avecSoFar)
                           { return vertex.Vertex(avecSoFar); });
}

// ---- standard vertices ------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrVertices::kTable{RegistryPaths::Narrow::kAttrGeometryVerticesStandard,
                                                "Vertices", "Vertices", kVerticesProperties};
const SvxImplementorEntry CvxAttrVertices::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplGeometryVerticesStandard}};

CvxAttrVertices::CvxAttrVertices(CvxEntity* pEntity) : TvxComponentListAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrVertices::CvxAttrVertices(CvxEntity* pEntity, const CvxVertex* const* papVertices, int32_t cVertices)
    : TvxComponentListAttribute(pEntity, papVertices, cVertices)
{
    LinkToEntity();
}

const CvxContiguousArray<CvxVector3D>& CvxAttrVertices::Vertices(CvxContextInterface*)
{
    return EvaluateVertexList(m_cache, *this, List(), "Vertices");
}

// ---- simple vertices --------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrVerticesSimple::kTable{RegistryPaths::Narrow::kAttrGeometryVerticesSimple,
                                                      "VerticesSimple", "VerticesSimple",
                                                      kVerticesSimpleProperties};
const SvxImplementorEntry CvxAttrVerticesSimple::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplGeometryVerticesSimple}};

CvxAttrVerticesSimple::CvxAttrVerticesSimple(CvxEntity* pEntity) : TvxVectorArrayAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrVerticesSimple::CvxAttrVerticesSimple(CvxEntity* pEntity, const CvxVector3D* pavecVertices,
                                             int32_t cVertices)
    : TvxVectorArrayAttribute(pEntity, pavecVertices, cVertices)
{
    LinkToEntity();
}

void CvxAttrVerticesSimple::BadIndex(int32_t idProperty, int32_t iIndex)
{
    // Messages name this error's source as "vertices", line 1125, wherever it is thrown from.
    throw XvxPropertyValueIndex(iIndex, idProperty, m_Type, 1125, "vertices");
}

const CvxContiguousArray<CvxVector3D>& CvxAttrVerticesSimple::Vertices(CvxContextInterface*)
{
    return avecValues();
}

} // namespace Quillomere
