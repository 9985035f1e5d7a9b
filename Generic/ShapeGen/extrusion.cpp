// CvxAttrExtrusion: the swept-surface primitive.
#include "ShapeGen/extrusion.h"

#include "ShapeGen/polygon2d.h"
#include "ShapeGen/smoothnormals.h"
#include "ShapeGen/spineframes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Quillomere
{

namespace
{

using CvxExtrusion = CvxAttrExtrusion;

constexpr int32_t kGroupArray = evxPropGroup | evxPropArray;
constexpr int32_t kVectorArray = evxPropVector3D | evxPropArray;

constexpr SvxPrimitiveProperty kRibProperties[] = {
    {"Vertex", CvxExtrusion::kPropRibVertex, kVectorArray, evxUsageAll, 0},
    {"NumVertices", CvxExtrusion::kPropRibNumVertices, evxPropInt, evxUsageNotSaved, 0},
};

constexpr SvxPrimitiveProperty kSpineProperties[] = {
    {"RibIndex", CvxExtrusion::kPropRibIndex, evxPropInt, evxUsageAll, 1},
    {"Translation", CvxExtrusion::kPropTranslation, evxPropVector3D, evxUsageAll, 1},
    {"Scale", CvxExtrusion::kPropScale, evxPropVector3D, evxUsageAll, 1},
    {"ScaleOrientationAxis", CvxExtrusion::kPropScaleOrientationAxis, evxPropVector3D, evxUsageAll, 1},
    {"ScaleOrientationAngle", CvxExtrusion::kPropScaleOrientationAngle, evxPropFloat, evxUsageAll, 1},
    {"OrientationAxis", CvxExtrusion::kPropOrientationAxis, evxPropVector3D, evxUsageAll, 1},
    {"OrientationAngle", CvxExtrusion::kPropOrientationAngle, evxPropFloat, evxUsageAll, 1},
};

constexpr SvxPrimitiveProperty kProperties[] = {
    {"NumRibs", CvxExtrusion::kPropNumRibs, evxPropInt, evxUsageNotSaved, 0},
    {"Rib", CvxExtrusion::kPropRib, kGroupArray, evxUsageAll, 0, kRibProperties},
    {"NumSpines", CvxExtrusion::kPropNumSpines, evxPropInt, evxUsageNotSaved, 0},
    {"Spine", CvxExtrusion::kPropSpine, kGroupArray, evxUsageAll, 0, kSpineProperties},
    {"CreaseAngle", CvxExtrusion::kPropCreaseAngle, evxPropFloat, evxUsageAll, 0},
    {"BeginCap", CvxExtrusion::kPropBeginCap, evxPropInt, evxUsageAll, 0},
    {"EndCap", CvxExtrusion::kPropEndCap, evxPropInt, evxUsageAll, 0},
    {"ccw", CvxExtrusion::kPropCcw, evxPropInt, evxUsageAll, 0},
    {"Convex", CvxExtrusion::kPropConvex, evxPropInt, evxUsageAll, 0},
    {"Solid", CvxExtrusion::kPropSolid, evxPropInt, evxUsageAll, 0},
    {"Evaluate", 0, evxPropMethod, evxUsageNotSaved, 1, {}, "Extrusion@Evaluate"},
};

// The field of a spine point that a sub-property ID names.
SvxField SpineField(CvxExtrusion::SvxSpinePoint& point, int32_t id) noexcept
{
    switch (id)
    {
    case CvxExtrusion::kPropRibIndex:
        return {.pi = &point.iRib};
    case CvxExtrusion::kPropTranslation:
        return {.pvec = &point.vecTranslation};
    case CvxExtrusion::kPropScale:
        return {.pvec = &point.vecScale};
    case CvxExtrusion::kPropScaleOrientationAxis:
        return {.pvec = &point.vecScaleOrientationAxis};
    case CvxExtrusion::kPropScaleOrientationAngle:
        return {.pf = &point.fScaleOrientationAngle};
    case CvxExtrusion::kPropOrientationAxis:
        return {.pvec = &point.vecOrientationAxis};
    case CvxExtrusion::kPropOrientationAngle:
        return {.pf = &point.fOrientationAngle};
    default:
        return {};
    }
}

// The matrix turned further by the angle about the axis; an axis without a finite length, or an angle that
// is not finite, turns nothing.
void Turn(CvxMatrix& m, float fAngle, const CvxVector3D& vecAxis)
{
    if (std::isfinite(fAngle) && UnitOrZero(vecAxis) != CvxVector3D())
        m.Rotate(fAngle, vecAxis);
}

// Where a spine point puts the points of its rib: scale about the scale orientation, then the orientation in
// the cross-section plane, then the frame, then the move to the point (points are row vectors).
CvxMatrix Placement(const CvxExtrusion::SvxSpinePoint& point, const SvxSpineFrame& frame)
{
    CvxMatrix m(evxMatrixIdent);
    Turn(m, point.fScaleOrientationAngle, point.vecScaleOrientationAxis);
    m.Scale(point.vecScale.x(), point.vecScale.y(), point.vecScale.z());
    Turn(m, -point.fScaleOrientationAngle, point.vecScaleOrientationAxis);
    Turn(m, point.fOrientationAngle, point.vecOrientationAxis);
    m.PreMultiply(frame.Matrix());
    m.Translate(point.vecTranslation);
    return m;
}

// The number of points a rib's cap is made of: a cross-section whose last point repeats its first (in x and
// z, which is all a cap sees) is closed, and its cap leaves the repeat out.
int32_t CapPoints(const CvxContiguousArray<CvxVector3D>& avec)
{
    const int32_t c = avec.Count();
    if (c >= 2 && avec.Data()[c - 1].x() == avec.Data()[0].x() &&
        avec.Data()[c - 1].z() == avec.Data()[0].z())
        return c - 1;
    return c;
}

CvxString strRefused(int64_t cVertices, int64_t cFacets)
{
    const std::string text = "Extrusion: " + std::to_string(cVertices) + " points and " +
                             std::to_string(cFacets) + " facets would pass the limit of " +
                             std::to_string(kMaxElements) + " elements; the extrusion is left empty";
    return CvxString(text.c_str());
}

CvxString strCapRefused(int32_t cPoints)
{
    const std::string text = "Extrusion: a cross-section of " + std::to_string(cPoints) +
                             " points is not capped (caps take at most " +
                             std::to_string(CvxExtrusion::kMaxCapPoints) + ")";
    return CvxString(text.c_str());
}

} // namespace

const SvxPrimitiveTable CvxAttrExtrusion::kTable{"Extrusion", kProperties};

// What one evaluation works from: each spine point's rib (null for none), where each ring of points begins
// (one more entry than spine points), each spine point's frame, the side triangles' corners and facet normals
// as they are made, and the caps.
// A cap: the spine point whose ring it closes, the way it faces and its triangles (indices into the ring).
struct CvxAttrExtrusion::SvxCap
{
    int32_t k = 0;
    CvxVector3D vecNormal;
    CvxPolygonGeneral2D::CvxIndexList aiTriangles;
};

struct CvxAttrExtrusion::SvxSweep
{
    int32_t n = 0;
    int32_t cSideTriangles = 0;
    std::vector<SvxCap> aCaps;
    std::vector<const SvxRib*> apRibs;
    std::vector<int32_t> aiStart;
    std::vector<SvxSpineFrame> aFrames;
    std::vector<int32_t> aiCorners;
    std::vector<CvxVector3D> avecFacetNormals;

    int32_t cPoints(int32_t k) const { return aiStart[k + 1] - aiStart[k]; }
};

// ---- construction -----------------------------------------------------------------------------------------

CvxAttrExtrusion::CvxAttrExtrusion(CvxEntity* pEntity)
    : TvxShape(pEntity), m_fCreaseAngle(0.0f), m_fBeginCap(1), m_fEndCap(1), m_fCcw(1), m_fConvex(1),
      m_fSolid(1)
{
    LinkToEntity();
}

CvxAttrExtrusion::CvxAttrExtrusion(const CvxAttrExtrusion& a)
    : TvxShape(a), m_aRibs(a.m_aRibs), m_aSpine(a.m_aSpine), m_fCreaseAngle(a.m_fCreaseAngle),
      m_fBeginCap(a.m_fBeginCap), m_fEndCap(a.m_fEndCap), m_fCcw(a.m_fCcw), m_fConvex(a.m_fConvex),
      m_fSolid(a.m_fSolid)
{
    // Behind its (empty) build.
    Change();
}

void CvxAttrExtrusion::ScriptEvaluate(CvxExecutorState* pState)
{
    if (CvxAttrExtrusion* pExtrusion = pScriptArgument<CvxAttrExtrusion>(pState))
        pExtrusion->BuildWhenBehind();
}

void CvxAttrExtrusion::Evaluate()
{
    Change();
    BuildWhenBehind();
}

// ---- properties -------------------------------------------------------------------------------------------

SvxField CvxAttrExtrusion::Field(int32_t id) noexcept
{
    switch (id)
    {
    case kPropCreaseAngle:
        return {.pf = &m_fCreaseAngle};
    case kPropBeginCap:
        return {.pi = &m_fBeginCap};
    case kPropEndCap:
        return {.pi = &m_fEndCap};
    case kPropCcw:
        return {.pi = &m_fCcw};
    case kPropConvex:
        return {.pi = &m_fConvex};
    case kPropSolid:
        return {.pi = &m_fSolid};
    default:
        return {};
    }
}

CvxAttrExtrusion::SvxRib& CvxAttrExtrusion::RibAt(int32_t i)
{
    return m_aRibs.Reach(CheckedIndex(i, kPropRib, m_Type));
}

CvxAttrExtrusion::SvxSpinePoint& CvxAttrExtrusion::SpinePointAt(int32_t i)
{
    return m_aSpine.Reach(CheckedIndex(i, kPropSpine, m_Type));
}

void CvxAttrExtrusion::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (Field(pPath[0]).Get(pValue))
        return;
    switch (pPath[0])
    {
    case kPropNumRibs:
        pValue->SetInt(m_aRibs.Count());
        return;
    case kPropNumSpines:
        pValue->SetInt(m_aSpine.Count());
        return;
    case kPropRib:
    {
        if (pPath[1] == -1)
        {
            pValue->SetInt(m_aRibs.Count());
            return;
        }
        CvxGrowingArray<CvxVector3D>& avec = RibAt(pPath[1]).avecPoints;
        if (pPath[2] == kPropRibNumVertices || (pPath[2] == kPropRibVertex && pPath[3] == -1))
            pValue->SetInt(avec.Count());
        else if (pPath[2] == kPropRibVertex)
            pValue->SetVector3D(avec.Reach(CheckedIndex(pPath[3], kPropRibVertex, m_Type)));
        else
            VX_THROW(XvxPropertyValueID, pPath[2], m_Type);
        return;
    }
    case kPropSpine:
        if (pPath[1] == -1)
            pValue->SetInt(m_aSpine.Count());
        else if (!SpineField(SpinePointAt(pPath[1]), pPath[2]).Get(pValue))
            VX_THROW(XvxPropertyValueID, pPath[2], m_Type);
        return;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
}

void CvxAttrExtrusion::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    if (Field(pPath[0]).Set(value))
        return;
    switch (pPath[0])
    {
    case kPropNumRibs:
        m_aRibs.Resize(CheckedCount(value.Int(), kPropNumRibs, m_Type));
        return;
    case kPropNumSpines:
        m_aSpine.Resize(CheckedCount(value.Int(), kPropNumSpines, m_Type));
        return;
    case kPropRib:
    {
        if (pPath[1] == -1)
        {
            m_aRibs.Resize(CheckedCount(value.Int(), kPropRib, m_Type));
            return;
        }
        CvxGrowingArray<CvxVector3D>& avec = RibAt(pPath[1]).avecPoints;
        if (pPath[2] == kPropRibNumVertices || (pPath[2] == kPropRibVertex && pPath[3] == -1))
            avec.Resize(CheckedCount(value.Int(), pPath[2], m_Type));
        else if (pPath[2] == kPropRibVertex)
            avec.Reach(CheckedIndex(pPath[3], kPropRibVertex, m_Type)) = value.Vector3D();
        else
            VX_THROW(XvxPropertyValueID, pPath[2], m_Type);
        return;
    }
    case kPropSpine:
        if (pPath[1] == -1)
            m_aSpine.Resize(CheckedCount(value.Int(), kPropSpine, m_Type));
        else if (!SpineField(SpinePointAt(pPath[1]), pPath[2]).Set(value))
            VX_THROW(XvxPropertyValueID, pPath[2], m_Type);
        return;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
    }
}

// ---- evaluation -------------------------------------------------------------------------------------------

const CvxAttrExtrusion::SvxRib* CvxAttrExtrusion::pRib(const SvxSpinePoint& point) const noexcept
{
    return m_aRibs.pAt(point.iRib);
}

void CvxAttrExtrusion::Build()
{
    Change();
    MarkBuilt(LastChange());
    m_avecVertices.SetCount(0);
    m_afacFacets.SetCount(0);
    m_avecNormals.SetCount(0);
    m_avecTexCoords.SetCount(0);
    const int32_t n = m_aSpine.Count();
    if (m_aRibs.Count() == 0 || n < 2)
        return;

    // What the spine asks for, counted in 64 bits: every ring's points, two side triangles per pair of
    // points joined (over the smaller of two rings), and at most a cap's points less two triangles per cap.
    SvxSweep sweep;
    sweep.n = n;
    sweep.apRibs.resize(n);
    sweep.aiStart.resize(static_cast<size_t>(n) + 1);
    int64_t cVertices = 0, cSideTriangles = 0;
    for (int32_t k = 0; k < n; ++k)
    {
        sweep.apRibs[k] = pRib(m_aSpine.Data()[k]);
        const int64_t c = sweep.apRibs[k] != nullptr ? sweep.apRibs[k]->avecPoints.Count() : 0;
        if (k > 0)
            cSideTriangles += 2 * std::max<int64_t>(0, std::min<int64_t>(c, sweep.cPoints(k - 1)) - 1);
        cVertices += c;
        sweep.aiStart[k + 1] = static_cast<int32_t>(std::min<int64_t>(cVertices, kMaxElements + int64_t(1)));
    }
    const int64_t cFacets = cSideTriangles + sweep.cPoints(0) + sweep.cPoints(n - 1);
    if (cVertices > kMaxElements || cFacets > kMaxElements || 3 * cSideTriangles + 2 > kMaxElements)
    {
        ReportShapeWarning(strRefused(cVertices, cFacets));
        return;
    }

    sweep.cSideTriangles = static_cast<int32_t>(cSideTriangles);
    std::vector<CvxVector3D> avecSpine(n);
    for (int32_t k = 0; k < n; ++k)
        avecSpine[k] = m_aSpine.Data()[k].vecTranslation;
    sweep.aFrames.resize(n);
    SpineFrames(avecSpine.data(), n, sweep.aFrames.data());
    Sweep(sweep);

    // Each cap faces away from the spine: backwards along its first segment, forwards along its last (taken
    // between distinct points, so that a repeated end point still gives a direction).
    if (m_fBeginCap != 0)
    {
        int32_t k = 1;
        while (k + 1 < n && avecSpine[k] == avecSpine[0])
            ++k;
        const CvxVector3D vecNormal = UnitOrZero(avecSpine[0] - avecSpine[k]);
        PlanCap(sweep, 0, vecNormal != CvxVector3D() ? vecNormal : CvxVector3D(0.0f, -1.0f, 0.0f));
    }
    if (m_fEndCap != 0)
    {
        int32_t k = n - 2;
        while (k > 0 && avecSpine[k] == avecSpine[n - 1])
            --k;
        const CvxVector3D vecNormal = UnitOrZero(avecSpine[n - 1] - avecSpine[k]);
        PlanCap(sweep, n - 1, vecNormal != CvxVector3D() ? vecNormal : CvxVector3D(0.0f, 1.0f, 0.0f));
    }

    // Every facet and normal is known now: the arrays are sized once, then filled.
    int32_t cCapTriangles = 0;
    for (const SvxCap& cap : sweep.aCaps)
        cCapTriangles += cap.aiTriangles.Count() / 3;
    m_afacFacets.SetCount(sweep.cSideTriangles + cCapTriangles);
    m_avecNormals.SetCount(3 * sweep.cSideTriangles + static_cast<int32_t>(sweep.aCaps.size()));
    JoinRings(sweep);
    SmoothSideNormals(sweep);
    int32_t iFacet = sweep.cSideTriangles;
    int32_t iNormal = 3 * sweep.cSideTriangles;
    for (const SvxCap& cap : sweep.aCaps)
        iFacet = StoreCap(sweep, cap, iFacet, iNormal++);
}

void CvxAttrExtrusion::Sweep(const SvxSweep& sweep)
{
    const int32_t n = sweep.n;
    m_avecVertices.SetCount(sweep.aiStart[n]);
    m_avecTexCoords.SetCount(sweep.aiStart[n]);
    const float fDt = 1.0f / static_cast<float>(n - 1);
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t cPoints = sweep.cPoints(k);
        if (cPoints == 0)
            continue;
        const CvxMatrix m = Placement(m_aSpine.Data()[k], sweep.aFrames[k]);
        const CvxVector3D* pavecRib = sweep.apRibs[k]->avecPoints.Data();
        const float fDs = cPoints > 1 ? 1.0f / static_cast<float>(cPoints - 1) : 0.0f;
        for (int32_t j = 0; j < cPoints; ++j)
        {
            const int32_t i = sweep.aiStart[k] + j;
            m_avecVertices.Data()[i] = CvxVector3D(m * CvxVector4D(pavecRib[j]));
            m_avecTexCoords.Data()[i] =
                CvxVector3D(static_cast<float>(j) * fDs, static_cast<float>(k) * fDt, 0.0f);
        }
    }
}

void CvxAttrExtrusion::JoinRings(SvxSweep& sweep)
{
    // Point j of the earlier ring (b) and of the later one (c) with the points before them (a, d) give the
    // triangles (a, b, c) and (a, c, d). Each corner gets its own normal, numbered with the triangle.
    const int32_t fFlags = m_fSolid != 0 ? 0 : kFlagTwoSided;
    const CvxVector3D* p = m_avecVertices.Data();
    sweep.avecFacetNormals.reserve(sweep.cSideTriangles);
    sweep.aiCorners.reserve(3 * static_cast<size_t>(sweep.cSideTriangles));
    for (int32_t k = 1; k < sweep.n; ++k)
    {
        const int32_t cJoined = std::min(sweep.cPoints(k - 1), sweep.cPoints(k));
        for (int32_t j = 1; j < cJoined; ++j)
        {
            const int32_t b = sweep.aiStart[k - 1] + j, a = b - 1, c = sweep.aiStart[k] + j, d = c - 1;
            const int32_t aiTriangles[2][3] = {{a, b, c}, {a, c, d}};
            for (const auto& v : aiTriangles)
            {
                const int32_t i = static_cast<int32_t>(sweep.avecFacetNormals.size());
                const CvxVector3D vecNormal = TriangleNormal(p[v[0]], p[v[1]], p[v[2]]);
                sweep.avecFacetNormals.push_back(m_fCcw != 0 ? vecNormal : -vecNormal);
                sweep.aiCorners.insert(sweep.aiCorners.end(), v, v + 3);
                const int32_t aiNormals[3] = {3 * i, 3 * i + 1, 3 * i + 2};
                StoreTriangle(m_afacFacets.Data()[i], SvxTriangle{{v[0], v[1], v[2]}, aiNormals, v},
                              m_fCcw == 0, fFlags);
            }
        }
    }
}

void CvxAttrExtrusion::SmoothSideNormals(const SvxSweep& sweep)
{
    const int32_t cTriangles = static_cast<int32_t>(sweep.avecFacetNormals.size());
    CvxVertexTriangles triangles;
    triangles.Build(m_avecVertices.Count(), sweep.aiCorners.data(), cTriangles);
    const float fLimit = CreaseLimit(m_fCreaseAngle);
    for (int32_t i = 0; i < cTriangles; ++i)
        for (int32_t k = 0; k < 3; ++k)
            m_avecNormals.Data()[3 * i + k] = SmoothNormal(i, sweep.aiCorners[3 * static_cast<size_t>(i) + k],
                                                           sweep.avecFacetNormals.data(), triangles, fLimit,
                                                           EvxNeighbourOrder::evxInTriangleOrder);
}

void CvxAttrExtrusion::PlanCap(SvxSweep& sweep, int32_t k, const CvxVector3D& vecNormal)
{
    const SvxRib* pCapRib = sweep.apRibs[k];
    if (pCapRib == nullptr)
        return;
    const int32_t cPoints = CapPoints(pCapRib->avecPoints);
    if (cPoints < 3)
        return;
    if (cPoints > kMaxCapPoints)
    {
        ReportShapeWarning(strCapRefused(cPoints));
        return;
    }
    CvxPolygonGeneral2D polygon;
    for (int32_t i = 0; i < cPoints; ++i)
    {
        const CvxVector3D& vec = pCapRib->avecPoints.Data()[i];
        polygon[i] = CvxVector2D(vec.x(), vec.z());
    }
    polygon.CalcOrientation();
    SvxCap& cap = sweep.aCaps.emplace_back();
    cap.k = k;
    cap.vecNormal = m_fCcw != 0 ? vecNormal : -vecNormal;
    polygon.Triangulate(cap.aiTriangles);
}

int32_t CvxAttrExtrusion::StoreCap(const SvxSweep& sweep, const SvxCap& cap, int32_t iFacet, int32_t iNormal)
{
    // Every corner takes the cap's normal and texture coordinate 0; a triangle that the polygon's turn left
    // facing into the extrusion is turned round.
    m_avecNormals.Data()[iNormal] = cap.vecNormal;
    const int32_t aiNormals[3] = {iNormal, iNormal, iNormal};
    const int32_t aiTexCoords[3] = {0, 0, 0};
    const int32_t iFirst = sweep.aiStart[cap.k];
    const int32_t fFlags = m_fSolid != 0 ? 0 : kFlagTwoSided;
    const CvxPolygonGeneral2D::CvxIndexList& ai = cap.aiTriangles;
    for (int32_t t = 0; t + 2 < ai.Count(); t += 3)
    {
        CvxFacet& facet = m_afacFacets.Data()[iFacet++];
        const SvxTriangle triangle{
            {iFirst + ai.At(t), iFirst + ai.At(t + 1), iFirst + ai.At(t + 2)}, aiNormals, aiTexCoords};
        StoreTriangle(facet, triangle, false, fFlags);
        if (facet.Normal(m_avecVertices) * cap.vecNormal < 0.0f)
            facet.SwapDirection();
    }
    return iFacet;
}

} // namespace Quillomere
