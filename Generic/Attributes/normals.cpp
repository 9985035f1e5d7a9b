// Surface normals: the normal components (vector, vertex triangle, average), the standard normals (a list of
// components evaluated in order), the simple normals (a plain array), and their crease-angle generators.
#include "Attributes/normals.h"

#include "Attributes/facets.h"
#include "Attributes/vertices.h"
#include "Core/model/propconverters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Quillomere
{

namespace
{

using namespace PropType;

constexpr SvxPropertyEntry kNormalsProperties[] = {
    {"NumNormals", 1, kInt, evxUsageNotSaved, 1},
    {"Normal", 2, kComponentArray, evxUsageAll, 0},
    {"Generate", 0, kMethod, evxUsageNotSaved, 1, {}, {}, "Normals@Generate"},
};
constexpr SvxPropertyEntry kNormalsSimpleProperties[] = {
    {"NumNormals", 1, kInt, evxUsageNotSaved, 1},
    {"Normal", 2, kVectorArray, evxUsageAll, 0},
    {"Generate", 0, kMethod, evxUsageNotSaved, 1, {}, {}, "NormalsSimple@Generate"},
};

// v made unit length, or the fallback when v has no direction (zero, or not finite).
CvxVector3D UnitOr(CvxVector3D v, const CvxVector3D& vecFallback)
{
    const float fLength = v.Magnitude();
    if (!(fLength > 0.0f) || !std::isfinite(fLength))
        return vecFallback;
    return v.Unit();
}

static_assert(std::is_trivially_copyable_v<CvxVector3D> && sizeof(CvxVector3D) == 3 * sizeof(float));

// Whether two position arrays hold the same bits.
bool SameVectors(const CvxContiguousArray<CvxVector3D>& a, const CvxContiguousArray<CvxVector3D>& b)
{
    return a.Count() == b.Count() &&
           (a.Count() == 0 || std::memcmp(a.Data(), b.Data(), sizeof(CvxVector3D) * a.Count()) == 0);
}

// ---- crease-angle generation ------------------------------------------------------------------------------

// The degrees-to-radians factor of the generators, the single-precision number 0x3C8EFA36.
const float kGenerateDegreesToRadians = std::bit_cast<float>(0x3C8EFA36u);
// What a facet without a usable plane contributes.
constexpr CvxVector3D kNoPlane(0.0f, 1.0f, 0.0f);

// The corner normals of a facet list: one per corner, in facet and corner order. The facets sharing a vertex
// are found through buckets indexed by vertex (a counting sort of the corners), so the work is linear in the
// corners plus, per corner, the facets that share its vertex.
class CvxCreaseGenerator
{
public:
    // False when the facets have more corners than a list may hold (nothing is made then).
    bool Run(const CvxContiguousArray<CvxFacet>& afac, const CvxContiguousArray<CvxVector3D>& avecP,
             float fAngle)
    {
        const int32_t cFacets = afac.Count();
        const int32_t cPositions = avecP.Count();
        int64_t cCorners = 0;
        for (int32_t f = 0; f < cFacets; ++f)
            cCorners += afac.Data()[f].cVertices();
        if (cCorners > kMaxElements)
        {
            ReportWarning(CvxString("Normals: too many facet corners to generate normals for"));
            return false;
        }
        const float fLimit =
            static_cast<float>(std::cos(static_cast<double>(fAngle * kGenerateDegreesToRadians)));
        const CvxVector3D* pP = avecP.Data();

        // Facet normals from the first three vertices.
        m_avecFacet.SetCount(cFacets);
        for (int32_t f = 0; f < cFacets; ++f)
            m_avecFacet.Data()[f] = FacetNormal(afac.Data()[f], pP, cPositions);

        // The facets of each vertex, in facet order (a facet using a vertex twice is listed twice).
        m_aiStart.SetCount(cPositions + 1);
        std::fill(m_aiStart.Data(), m_aiStart.Data() + cPositions + 1, 0);
        for (int32_t f = 0; f < cFacets; ++f)
            for (int32_t v : Corners(afac.Data()[f]))
                if (v >= 0 && v < cPositions)
                    ++m_aiStart.Data()[v + 1];
                else
                    ++m_cFaults;
        for (int32_t v = 0; v < cPositions; ++v)
            m_aiStart.Data()[v + 1] += m_aiStart.Data()[v];
        m_aiFill = m_aiStart;
        m_aiFacets.SetCount(m_aiStart.Data()[cPositions]);
        for (int32_t f = 0; f < cFacets; ++f)
            for (int32_t v : Corners(afac.Data()[f]))
                if (v >= 0 && v < cPositions)
                    m_aiFacets.Data()[m_aiFill.Data()[v]++] = f;

        // Each corner: its facet's normal plus those of the facets at its vertex within the crease angle. The
        // absolute value lets a facet facing the other way within the angle take part (and cancel).
        m_avecCorners.SetCount(static_cast<int32_t>(cCorners));
        CvxVector3D* pCorner = m_avecCorners.Data();
        const CvxVector3D* pFacetNormals = m_avecFacet.Data();
        for (int32_t f = 0; f < cFacets; ++f)
        {
            const CvxVector3D& vecF = pFacetNormals[f];
            for (int32_t v : Corners(afac.Data()[f]))
            {
                CvxVector3D vecSum = vecF;
                if (v >= 0 && v < cPositions)
                    for (int32_t j = m_aiStart.Data()[v]; j < m_aiStart.Data()[v + 1]; ++j)
                    {
                        const int32_t g = m_aiFacets.Data()[j];
                        if (g != f && std::fabs(vecF * pFacetNormals[g]) > fLimit)
                            vecSum += pFacetNormals[g];
                    }
                *pCorner++ = UnitOr(vecSum, vecF);
            }
        }
        if (m_cFaults > 0)
            ReportWarning(CvxString("Normals: facet vertex indices name no vertex; default normals were used "
                                    "where they were needed"));
        return true;
    }

    const CvxContiguousArray<CvxVector3D>& CornerNormals() const noexcept { return m_avecCorners; }

    // Sets each facet's normal index list to its corners' positions, counted from iFirst.
    static void NameCorners(CvxContiguousArray<CvxFacet>& afac, int32_t iFirst)
    {
        int32_t k = iFirst;
        for (int32_t f = 0; f < afac.Count(); ++f)
        {
            CvxFacet& facet = afac.Data()[f];
            CvxFacet::CvxIndexList& aiNormals = facet.aiNormalList();
            aiNormals.SetCount(facet.cVertices());
            for (int32_t i = 0; i < aiNormals.Count(); ++i)
                aiNormals.Data()[i] = k++;
        }
    }

private:
    struct SvxCorners
    {
        const int32_t* pBegin;
        const int32_t* pEnd;
        const int32_t* begin() const noexcept { return pBegin; }
        const int32_t* end() const noexcept { return pEnd; }
    };
    static SvxCorners Corners(const CvxFacet& facet) noexcept
    {
        const int32_t* p = facet.aiVertexList().Data();
        return {p, p + facet.cVertices()};
    }

    // unit (unit (P[i2] - P[i1]) x unit (P[i0] - P[i1])); (0, 1, 0) below three vertices, for an index
    // outside the positions, or for collinear or coincident points.
    CvxVector3D FacetNormal(const CvxFacet& facet, const CvxVector3D* pP, int32_t cPositions)
    {
        if (facet.cVertices() < 3)
            return kNoPlane;
        const int32_t* pai = facet.aiVertexList().Data();
        for (int32_t k = 0; k < 3; ++k)
            if (pai[k] < 0 || pai[k] >= cPositions)
            {
                ++m_cFaults;
                return kNoPlane;
            }
        const CvxVector3D vecA = UnitOr(pP[pai[2]] - pP[pai[1]], CvxVector3D());
        const CvxVector3D vecB = UnitOr(pP[pai[0]] - pP[pai[1]], CvxVector3D());
        return UnitOr(vecA % vecB, kNoPlane);
    }

    CvxContiguousArray<CvxVector3D> m_avecFacet;
    CvxContiguousArray<int32_t> m_aiStart;
    CvxContiguousArray<int32_t> m_aiFill;
    CvxContiguousArray<int32_t> m_aiFacets;
    CvxContiguousArray<CvxVector3D> m_avecCorners;
    int32_t m_cFaults = 0;
};

} // namespace

// ---- components -------------------------------------------------------------------------------------------

template <>
struct TvxPropertyRows<CvxNormalVector>
{
    using C = CvxNormalVector;
    static constexpr SvxPropertyEntry kRows[] = {
        {"x", 1, kFloat, evxUsageNotSaved, 1, Bind<C, CvxX, &C::m_vecNormal>()},
        {"y", 2, kFloat, evxUsageNotSaved, 1, Bind<C, CvxY, &C::m_vecNormal>()},
        {"z", 3, kFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, &C::m_vecNormal>()},
        {"Direction", 4, kVector, evxUsageAll, 1, Bind<C, &C::m_vecNormal>()},
    };
};

template <>
struct TvxPropertyRows<CvxNormalVertexPPD>
{
    using C = CvxNormalVertexPPD;
    static constexpr SvxPropertyEntry kRows[] = {
        {"Vertex", 1, kIntArray, evxUsageAll, 3, Bind<C, CvxFixedElements, &C::m_aiVertices>()},
    };
};

template <>
struct TvxPropertyRows<CvxNormalNormalAverage>
{
    using C = CvxNormalNormalAverage;
    static constexpr SvxPropertyEntry kRows[] = {
        {"NumNormals", 1, kInt, evxUsageNotSaved, 1, Bind<C, CvxLength, &C::m_aiNormals>()},
        {"Normal", 2, kIntArray, evxUsageAll, 0, Bind<C, CvxElements, &C::m_aiNormals>()},
    };
};

const SvxComponentTable CvxNormalVector::kTable =
    ComponentTable<TvxPropertyRows<CvxNormalVector>::kRows>(RegistryPaths::Narrow::kCompNormalsVector, "Vec");

CvxNormalVector::CvxNormalVector(const CvxVector3D& vecNormal) : m_vecNormal(UnitOr(vecNormal, CvxVector3D()))
{
}

CvxVector3D CvxNormalVector::Normal(const CvxEvaluated<CvxVector3D>&, const CvxEvaluated<CvxVector3D>&) const
{
    return m_vecNormal;
}

const SvxComponentTable CvxNormalVertexPPD::kTable =
    ComponentTable<TvxPropertyRows<CvxNormalVertexPPD>::kRows>(RegistryPaths::Narrow::kCompNormalsVertexPPD,
                                                               "PPD");

CvxVector3D CvxNormalVertexPPD::Normal(const CvxEvaluated<CvxVector3D>& avecVertices,
                                       const CvxEvaluated<CvxVector3D>& avecNormalsSoFar) const
{
    const CvxVector3D* pA = avecVertices.pAt(m_aiVertices[0]);
    const CvxVector3D* pB = avecVertices.pAt(m_aiVertices[1]);
    const CvxVector3D* pC = avecVertices.pAt(m_aiVertices[2]);
    if (pA == nullptr || pB == nullptr || pC == nullptr)
        return avecVertices.Count() == 0 ? DefaultNormal() : avecNormalsSoFar.Fault(DefaultNormal());
    return UnitOr((*pB - *pA) % (*pC - *pB), DefaultNormal());
}

const SvxComponentTable CvxNormalNormalAverage::kTable =
    ComponentTable<TvxPropertyRows<CvxNormalNormalAverage>::kRows>(
        RegistryPaths::Narrow::kCompNormalsNormalAverage, "Avg");

CvxNormalNormalAverage::CvxNormalNormalAverage(const int32_t* paiNormalIndices, int32_t cNormals)
{
    SetpaiNormalIndices(paiNormalIndices, cNormals);
}

void CvxNormalNormalAverage::SetpaiNormalIndices(const int32_t* pai, int32_t n)
{
    if (pai == nullptr || n < 1)
    {
        m_aiNormals.SetCount(0);
        return;
    }
    m_aiNormals.SetCount(n);
    std::copy(pai, pai + n, m_aiNormals.Data());
}

CvxVector3D CvxNormalNormalAverage::Normal(const CvxEvaluated<CvxVector3D>&,
                                           const CvxEvaluated<CvxVector3D>& avecNormalsSoFar) const
{
    if (m_aiNormals.Count() == 0)
        return DefaultNormal();
    CvxVector3D vecSum;
    for (int32_t i = 0; i < m_aiNormals.Count(); ++i)
    {
        const CvxVector3D* p = avecNormalsSoFar.pAt(m_aiNormals.Data()[i]);
        if (p == nullptr)
            return avecNormalsSoFar.Fault(DefaultNormal());
        vecSum += *p;
    }
    return UnitOr(vecSum, DefaultNormal());
}

// ---- standard normals -------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrNormals::kTable{RegistryPaths::Narrow::kAttrGeometryNormalsStandard, "Normals",
                                               "Normals", kNormalsProperties};
const SvxImplementorEntry CvxAttrNormals::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplGeometryNormalsStandard}};

CvxAttrNormals::CvxAttrNormals() : TvxComponentListAttribute(nullptr) {}

CvxAttrNormals::CvxAttrNormals(const CvxNormal* const* papNormals, int32_t cNormals)
    : TvxComponentListAttribute(nullptr, papNormals, cNormals)
{
}

CvxAttrNormals::CvxAttrNormals(CvxEntity* pEntity) : TvxComponentListAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrNormals::CvxAttrNormals(CvxEntity* pEntity, const CvxNormal* const* papNormals, int32_t cNormals)
    : TvxComponentListAttribute(pEntity, papNormals, cNormals)
{
    LinkToEntity();
}

void CvxAttrNormals::RegisterComponents(CvxModule* pModule)
{
    CvxNormalVector::RegisterDescription(pModule);
    CvxNormalVertexPPD::RegisterDescription(pModule);
    CvxNormalNormalAverage::RegisterDescription(pModule);
}

void CvxAttrNormals::RemoveComponents()
{
    CvxNormalVector::RemoveDescription();
    CvxNormalVertexPPD::RemoveDescription();
    CvxNormalNormalAverage::RemoveDescription();
}

const CvxContiguousArray<CvxVector3D>&
CvxAttrNormals::Normals(const CvxContiguousArray<CvxVector3D>& avecVertices, CvxContextInterface*)
{
    const bool fVerticesMoved = m_fUsesVertices && !SameVectors(m_avecVerticesUsed, avecVertices);
    if (!fVerticesMoved && m_cache.IsCurrent(*this))
        return m_cache.Values();
    const CvxEvaluated<CvxVector3D> vertices(avecVertices);
    bool fUsesVertices = false;
    const CvxContiguousArray<CvxVector3D>& avecNormals = TvxEvaluateList(
        m_cache, *this, List(), CvxNormal::DefaultNormal(), "Normals",
        [&](const CvxNormal& normal, const CvxEvaluated<CvxVector3D>& avecSoFar)
        {
            fUsesVertices = fUsesVertices || normal.UsesVertices();
            return normal.Normal(vertices, avecSoFar);
        },
        true);
    m_fUsesVertices = fUsesVertices;
    if (fUsesVertices)
        m_avecVerticesUsed = avecVertices;
    else
        m_avecVerticesUsed.SetCount(0);
    return avecNormals;
}

void CvxAttrNormals::Generate(CvxAttribute* pAttribute, float fAngle)
{
    auto* pNormals = dynamic_cast<CvxAttrNormals*>(pAttribute);
    CvxEntity* pEntity = pNormals != nullptr ? pNormals->Entity() : nullptr;
    if (pEntity == nullptr)
        return;
    auto* pFacets = CvxAttrFacets::FindOn(pEntity);
    auto* pVertices = CvxAttrVertices::FindOn(pEntity);
    if (pFacets == nullptr || pVertices == nullptr)
        return;
    pNormals->Change();
    CvxContiguousArray<CvxFacet>& afac = pFacets->ChangeFacets(0);
    CvxCreaseGenerator generator;
    if (!generator.Run(afac, pVertices->Vertices(nullptr), fAngle))
        return;

    const CvxContiguousArray<CvxVector3D>& avecCorners = generator.CornerNormals();
    CvxContiguousGranularArray<CvxNormal*, 0> apNormals;
    apNormals.SetCount(avecCorners.Count());
    try
    {
        for (int32_t k = 0; k < avecCorners.Count(); ++k)
            apNormals.Data()[k] = new CvxNormalVector(avecCorners.Data()[k]);
    }
    catch (...)
    {
        for (int32_t k = 0; k < apNormals.Count(); ++k)
            delete apNormals.Data()[k];
        throw;
    }
    // The new components go in as they are, rather than as duplicates of temporaries.
    pNormals->AdoptComponents(std::move(apNormals));
    CvxCreaseGenerator::NameCorners(afac, 0);
}

// ---- simple normals ---------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrNormalsSimple::kTable{RegistryPaths::Narrow::kAttrGeometryNormalsSimple,
                                                     "NormalsSimple", "NormalsSimple",
                                                     kNormalsSimpleProperties};
const SvxImplementorEntry CvxAttrNormalsSimple::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplGeometryNormalsSimple}};

CvxAttrNormalsSimple::CvxAttrNormalsSimple() : TvxVectorArrayAttribute(nullptr) {}

CvxAttrNormalsSimple::CvxAttrNormalsSimple(const CvxVector3D* pavecNormals, int32_t cNormals)
    : TvxVectorArrayAttribute(nullptr, pavecNormals, cNormals)
{
}

CvxAttrNormalsSimple::CvxAttrNormalsSimple(CvxEntity* pEntity) : TvxVectorArrayAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrNormalsSimple::CvxAttrNormalsSimple(CvxEntity* pEntity, const CvxVector3D* pavecNormals,
                                           int32_t cNormals)
    : TvxVectorArrayAttribute(pEntity, pavecNormals, cNormals)
{
    LinkToEntity();
}

const CvxContiguousArray<CvxVector3D>& CvxAttrNormalsSimple::Normals(const CvxContiguousArray<CvxVector3D>&,
                                                                     CvxContextInterface*)
{
    return avecValues();
}

void CvxAttrNormalsSimple::Generate(CvxAttribute* pAttribute, float fAngle)
{
    auto* pNormals = dynamic_cast<CvxAttrNormalsSimple*>(pAttribute);
    CvxEntity* pEntity = pNormals != nullptr ? pNormals->Entity() : nullptr;
    if (pEntity == nullptr)
        return;
    auto* pFacets = CvxAttrFacets::FindOn(pEntity);
    auto* pVertices = CvxAttrVerticesSimple::FindOn(pEntity);
    if (pFacets == nullptr || pVertices == nullptr)
        return;
    pNormals->Change();
    CvxContiguousArray<CvxFacet>& afac = pFacets->ChangeFacets(0);
    CvxCreaseGenerator generator;
    if (!generator.Run(afac, pVertices->Vertices(nullptr), fAngle))
        return;

    const CvxContiguousArray<CvxVector3D>& avecCorners = generator.CornerNormals();
    CvxContiguousArray<CvxVector3D>& avecNormals = pNormals->Values();
    const int32_t iFirst = avecNormals.Count();
    if (avecCorners.Count() > kMaxElements - iFirst)
    {
        ReportWarning(
            CvxString("NormalsSimple: the normal array would grow too long; no normals were generated"));
        return;
    }
    // The array grows once, by all the corners, rather than once per appended normal.
    avecNormals.SetCount(iFirst + avecCorners.Count());
    std::copy(avecCorners.Data(), avecCorners.Data() + avecCorners.Count(), avecNormals.Data() + iFirst);
    CvxCreaseGenerator::NameCorners(afac, iFirst);
}

} // namespace Quillomere
