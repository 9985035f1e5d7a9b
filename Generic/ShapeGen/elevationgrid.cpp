// CvxAttrElevationGrid: the height-field primitive.
#include "ShapeGen/elevationgrid.h"

#include "Core/model/arrayproperty.h"
#include "Core/model/core.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"
#include "Core/model/sibling.h"
#include "ShapeGen/smoothnormals.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Quillomere
{

namespace
{

constexpr int32_t kArrayOfInts = evxPropInt | evxPropArray;
constexpr int32_t kArrayOfFloats = evxPropFloat | evxPropArray;

constexpr SvxPrimitiveProperty kProperties[] = {
    {"XDimension", CvxAttrElevationGrid::kPropXDimension, evxPropInt, evxUsageAll, 1},
    {"ZDimension", CvxAttrElevationGrid::kPropZDimension, evxPropInt, evxUsageAll, 1},
    {"XSpacing", CvxAttrElevationGrid::kPropXSpacing, evxPropFloat, evxUsageAll, 1},
    {"ZSpacing", CvxAttrElevationGrid::kPropZSpacing, evxPropFloat, evxUsageAll, 1},
    {"ColorPerVertex", CvxAttrElevationGrid::kPropColorPerVertex, evxPropInt, evxUsageAll, 1},
    {"NormalPerVertex", CvxAttrElevationGrid::kPropNormalPerVertex, evxPropInt, evxUsageAll, 1},
    {"CreaseAngle", CvxAttrElevationGrid::kPropCreaseAngle, evxPropFloat, evxUsageAll, 1},
    {"ccw", CvxAttrElevationGrid::kPropCcw, evxPropInt, evxUsageAll, 1},
    {"Solid", CvxAttrElevationGrid::kPropSolid, evxPropInt, evxUsageAll, 1},
    {"Material", CvxAttrElevationGrid::kPropMaterial, kArrayOfInts, evxUsageAll, 0},
    {"Height", CvxAttrElevationGrid::kPropHeight, kArrayOfFloats, evxUsageAll, 0},
    {"NumHeights", CvxAttrElevationGrid::kPropNumHeights, evxPropInt, evxUsageNotSaved, 1},
    {"NumMaterials", CvxAttrElevationGrid::kPropNumMaterials, evxPropInt, evxUsageNotSaved, 1},
    {"Evaluate", 0, evxPropMethod, evxUsageNotSaved, 1, {}, "ElevationGrid@Evaluate"},
};

// The c steps from 0 to 1 as running sums of 1 / (c - 1); all 0 for a single step.
std::vector<float> RunningSums(int32_t c)
{
    std::vector<float> af(c);
    const float fStep = c > 1 ? 1.0f / static_cast<float>(c - 1) : 0.0f;
    float f = 0.0f;
    for (int32_t i = 0; i < c; ++i, f += fStep)
        af[i] = f;
    return af;
}

// The text of a refused grid's warning.
CvxString strRefused(int32_t cX, int32_t cZ)
{
    const std::string text = "ElevationGrid: " + std::to_string(cX) + " x " + std::to_string(cZ) +
                             " points would pass the limit of " + std::to_string(kMaxElements) +
                             " elements; the grid is left empty";
    return CvxString(text.c_str());
}

} // namespace

const SvxPrimitiveTable CvxAttrElevationGrid::kTable{"ElevationGrid", kProperties};

// ---- construction -----------------------------------------------------------------------------------------

CvxAttrElevationGrid::CvxAttrElevationGrid(CvxEntity* pEntity)
    : TvxShape(pEntity), m_cX(0), m_cZ(0), m_fXSpacing(1.0f), m_fZSpacing(1.0f), m_fCcw(1),
      m_fColorPerVertex(1), m_fNormalPerVertex(1), m_fCreaseAngle(0.0f), m_fSolid(1)
{
    LinkToEntity();
}

CvxAttrElevationGrid::CvxAttrElevationGrid(CvxEntity* pEntity, int32_t cX, int32_t cZ, float fXSpacing,
                                           float fZSpacing, const CvxHeights& afHeights, int32_t fCcw,
                                           int32_t fColorPerVertex, int32_t fNormalPerVertex, int32_t fSolid,
                                           float fCreaseAngle, const CvxMaterials& aiMaterials)
    : TvxShape(pEntity), m_cX(cX), m_cZ(cZ), m_fXSpacing(fXSpacing), m_fZSpacing(fZSpacing), m_fCcw(fCcw),
      m_fColorPerVertex(fColorPerVertex), m_fNormalPerVertex(fNormalPerVertex), m_fCreaseAngle(fCreaseAngle),
      m_fSolid(fSolid)
{
    for (int32_t i = afHeights.Count() - 1; i >= 0; --i)
        m_afHeights[i] = afHeights.At(i);
    for (int32_t i = aiMaterials.Count() - 1; i >= 0; --i)
        m_aiMaterials[i] = aiMaterials.At(i);
    LinkToEntity();
    // Behind its (empty) build.
    Change();
}

CvxAttrElevationGrid::CvxAttrElevationGrid(const CvxAttrElevationGrid& a)
    : TvxShape(a), m_cX(a.m_cX), m_cZ(a.m_cZ), m_fXSpacing(a.m_fXSpacing), m_fZSpacing(a.m_fZSpacing),
      m_fCcw(a.m_fCcw), m_fColorPerVertex(a.m_fColorPerVertex), m_fNormalPerVertex(a.m_fNormalPerVertex),
      m_fCreaseAngle(a.m_fCreaseAngle), m_fSolid(a.m_fSolid), m_aiMaterials(a.m_aiMaterials),
      m_afHeights(a.m_afHeights)
{
    // What the original generated and still holds is generated for the copy too: the copy takes the copied
    // siblings' stamps when renumbering leads it to them.
    m_normalsMade = SvxGeneratedSibling::Inherit(a.m_normalsMade);
    m_texCoordsMade = SvxGeneratedSibling::Inherit(a.m_texCoordsMade);
    Change();
}

void CvxAttrElevationGrid::ScriptEvaluate(CvxExecutorState* pState)
{
    if (CvxAttrElevationGrid* pGrid = pScriptArgument<CvxAttrElevationGrid>(pState))
        pGrid->Evaluate();
}

void CvxAttrElevationGrid::Evaluate()
{
    Change();
    BuildWhenBehind();
}

void CvxAttrElevationGrid::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    m_normalsMade.Renumber(renumber);
    m_texCoordsMade.Renumber(renumber);
}

bool CvxAttrElevationGrid::Generated(const CvxAttribute& sibling) const
{
    CvxEnterCriticalSection hold(pBuildLock());
    return m_normalsMade.IsOf(&sibling) || m_texCoordsMade.IsOf(&sibling);
}

// ---- properties -------------------------------------------------------------------------------------------

SvxField CvxAttrElevationGrid::Field(int32_t id) noexcept
{
    switch (id)
    {
    case kPropXDimension:
        return {.pi = &m_cX};
    case kPropZDimension:
        return {.pi = &m_cZ};
    case kPropXSpacing:
        return {.pf = &m_fXSpacing};
    case kPropZSpacing:
        return {.pf = &m_fZSpacing};
    case kPropColorPerVertex:
        return {.pi = &m_fColorPerVertex};
    case kPropNormalPerVertex:
        return {.pi = &m_fNormalPerVertex};
    case kPropCreaseAngle:
        return {.pf = &m_fCreaseAngle};
    case kPropCcw:
        return {.pi = &m_fCcw};
    case kPropSolid:
        return {.pi = &m_fSolid};
    default:
        return {};
    }
}

void CvxAttrElevationGrid::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (Field(pPath[0]).Get(pValue))
        return;
    if (pPath[0] == kPropMaterial)
        GetArrayElement(m_aiMaterials, pPath[1], pValue);
    else if (pPath[0] == kPropHeight)
        GetArrayElement(m_afHeights, pPath[1], pValue);
    else if (pPath[0] == kPropNumHeights)
        pValue->SetInt(m_afHeights.Count());
    else if (pPath[0] == kPropNumMaterials)
        pValue->SetInt(m_aiMaterials.Count());
    else
        CvxAttribute::GetPropertyValue(pPath, pValue);
}

void CvxAttrElevationGrid::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    if (Field(pPath[0]).Set(value))
        return;
    if (pPath[0] == kPropMaterial)
        SetArrayElement(m_aiMaterials, pPath[1], value, kPropMaterial, m_Type);
    else if (pPath[0] == kPropHeight)
        SetArrayElement(m_afHeights, pPath[1], value, kPropHeight, m_Type);
    else if (pPath[0] == kPropNumHeights)
        ResizeZeroed(m_afHeights, CheckedCount(value.Int(), kPropNumHeights, m_Type));
    else if (pPath[0] == kPropNumMaterials)
        ResizeZeroed(m_aiMaterials, CheckedCount(value.Int(), kPropNumMaterials, m_Type));
    else
        CvxAttribute::SetPropertyValue(pPath, value);
}

int32_t CvxAttrElevationGrid::FacetMaterial(int32_t h) const noexcept
{
    const int32_t* p = m_aiMaterials.pAt(h);
    return p != nullptr ? *p : 0;
}

// ---- evaluation -------------------------------------------------------------------------------------------

// What one evaluation knows once the siblings are found: the sizes (within kMaxElements), and where the
// normals, texture coordinates and colours come from.
struct CvxAttrElevationGrid::SvxBuild
{
    int32_t cVertices = 0;
    int32_t cSquares = 0;
    int32_t cTriangles = 0;
    // Normals: generated into the sibling (pNormals), or supplied by it (cNormals of them), or none at all.
    CvxSiblingAttribute* pNormals = nullptr;
    int32_t cNormals = 0;
    // Texture coordinates, indexed like the vertices: generated into the sibling (pTexCoords), or cTexCoords
    // supplied, or none.
    CvxSiblingAttribute* pTexCoords = nullptr;
    int32_t cTexCoords = 0;
    int32_t cColors = 0;
};

void CvxAttrElevationGrid::Build()
{
    if (m_cX < 1 || m_cZ < 1)
        return;
    MarkBuilt(LastChange());
    CvxEntity* pEntity = Entity();
    CvxSiblingAttribute normals(pEntity, RegistryPaths::Narrow::kAttrGeometryNormalsSimple, "NumNormals",
                                "Normal[0]");
    CvxSiblingAttribute texCoords(pEntity, RegistryPaths::Narrow::kAttrGeometryTexCoordsSimple,
                                  "NumCoordinates", "TexCoord[0]");
    const CvxSiblingAttribute colors(pEntity, RegistryPaths::Narrow::kAttrGeometryColorsStandard, "NumColors",
                                     nullptr);

    SvxBuild build;
    const int64_t cVertices = int64_t(m_cX) * m_cZ;
    const int64_t cSquares = int64_t(m_cX - 1) * (m_cZ - 1);
    const int32_t cOldNormals = normals.Count();
    const bool fGenerateNormals =
        normals.IsPossible() && (cOldNormals == 0 || m_normalsMade.IsOf(normals.pAttribute()));
    const int64_t cGenerated = !fGenerateNormals ? 0 : m_fCreaseAngle != 0.0f ? 6 * cSquares : 2 * cSquares;
    if (cVertices > kMaxElements || 2 * cSquares > kMaxElements || cGenerated > kMaxElements)
    {
        m_avecVertices.SetCount(0);
        m_afacFacets.SetCount(0);
        ReportShapeWarning(strRefused(m_cX, m_cZ));
        return;
    }
    build.cVertices = static_cast<int32_t>(cVertices);
    build.cSquares = static_cast<int32_t>(cSquares);
    build.cTriangles = 2 * build.cSquares;
    if (fGenerateNormals)
        build.pNormals = normals.CreateWhenMissing() != nullptr ? &normals : nullptr;
    else
        build.cNormals = cOldNormals;
    const int32_t cOldTexCoords = texCoords.Count();
    if (texCoords.IsPossible() && (cOldTexCoords == 0 || m_texCoordsMade.IsOf(texCoords.pAttribute())))
        build.pTexCoords = texCoords.CreateWhenMissing() != nullptr ? &texCoords : nullptr;
    build.cTexCoords = build.pTexCoords != nullptr ? build.cVertices : cOldTexCoords;
    build.cColors = colors.Count();

    BuildGeometry(build);

    if (build.pNormals != nullptr)
        m_normalsMade.Remember(*normals.pAttribute());
    if (build.pTexCoords != nullptr)
        m_texCoordsMade.Remember(*texCoords.pAttribute());
}

void CvxAttrElevationGrid::BuildGeometry(SvxBuild& build)
{
    const int32_t cX = m_cX, cZ = m_cZ;
    const int32_t cTriangles = build.cTriangles;

    // Points row by row; x and z are running sums of the spacings, heights missing from a short list are 0.
    m_avecVertices.SetCount(build.cVertices);
    float z = 0.0f;
    for (int32_t r = 0; r < cZ; ++r)
    {
        float x = 0.0f;
        for (int32_t c = 0; c < cX; ++c)
        {
            const int32_t i = r * cX + c;
            const float* pfHeight = m_afHeights.pAt(i);
            m_avecVertices.Data()[i] = CvxVector3D(x, pfHeight != nullptr ? *pfHeight : 0.0f, z);
            x += m_fXSpacing;
        }
        z += m_fZSpacing;
    }

    // Square k = r (X - 1) + c gives the triangles 2k = (a, b, a + 1) and 2k + 1 = (b, b + 1, a + 1), where a
    // is its corner in row r and b the one below it in row r + 1. A grid that is not counter-clockwise faces
    // the other way: its facet normals are negated here and its triangles reversed when they are stored.
    std::vector<int32_t> aiCorners(3 * static_cast<size_t>(cTriangles));
    std::vector<CvxVector3D> avecFacetNormals(cTriangles);
    for (int32_t r = 0; r + 1 < cZ; ++r)
        for (int32_t c = 0; c + 1 < cX; ++c)
        {
            const int32_t a = r * cX + c, b = a + cX, k = r * (cX - 1) + c;
            const int32_t aiTriangles[2][3] = {{a, b, a + 1}, {b, b + 1, a + 1}};
            for (int32_t e = 0; e < 2; ++e)
            {
                const int32_t* v = aiTriangles[e];
                std::copy(v, v + 3, aiCorners.begin() + 3 * (2 * k + e));
                const CvxVector3D* p = m_avecVertices.Data();
                const CvxVector3D vecNormal = TriangleNormal(p[v[0]], p[v[1]], p[v[2]]);
                avecFacetNormals[2 * k + e] = m_fCcw != 0 ? vecNormal : -vecNormal;
            }
        }

    const bool fCrease = m_fCreaseAngle != 0.0f;
    const bool fNormals = build.pNormals != nullptr || build.cNormals > 0;
    const bool fTexCoords = build.cTexCoords > 0;
    const bool fColorsPerVertex = m_fColorPerVertex > 0 && build.cColors >= build.cVertices;
    const bool fColorsPerSquare = m_fColorPerVertex <= 0 && build.cColors >= build.cSquares;
    const int32_t fFlags = m_fSolid != 0 ? 0 : kFlagTwoSided;
    m_afacFacets.SetCount(cTriangles);
    for (int32_t i = 0; i < cTriangles; ++i)
    {
        const int32_t* v = &aiCorners[3 * static_cast<size_t>(i)];
        SvxTriangle triangle{{v[0], v[1], v[2]}};
        int32_t aiNormals[3], aiTexCoords[3], aiColors[3];
        for (int32_t k = 0; k < 3; ++k)
        {
            // Generated normals: one per corner with a crease angle, one per triangle without. Supplied ones
            // per vertex or per square; a list too short for that lends its last normal.
            if (build.pNormals != nullptr)
                aiNormals[k] = fCrease ? 3 * i + k : i;
            else
                aiNormals[k] = std::min(m_fNormalPerVertex != 0 ? v[k] : i / 2, build.cNormals - 1);
            aiTexCoords[k] = std::min(v[k], build.cTexCoords - 1);
            aiColors[k] = fColorsPerVertex ? v[k] : i / 2;
        }
        triangle.paiNormals = fNormals ? aiNormals : nullptr;
        triangle.paiTexCoords = fTexCoords ? aiTexCoords : nullptr;
        triangle.paiColors = fColorsPerVertex || fColorsPerSquare ? aiColors : nullptr;
        StoreTriangle(m_afacFacets.Data()[i], triangle, m_fCcw == 0, fFlags);
    }

    // The generated normals go straight into the sibling, from the last to the first: corner n of the
    // generated list is corner n % 3 of triangle n / 3, smoothed over the crease angle.
    if (build.pNormals != nullptr)
    {
        const int32_t cNormals = fCrease ? 3 * cTriangles : cTriangles;
        CvxVertexTriangles triangles;
        if (fCrease)
            triangles.Build(build.cVertices, aiCorners.data(), cTriangles);
        const float fLimit = CreaseLimit(m_fCreaseAngle);
        build.pNormals->SetCount(cNormals);
        for (int32_t n = cNormals - 1; n >= 0; --n)
            build.pNormals->SetElement(
                n, CvxPropertyValueVector3D(fCrease ? SmoothNormal(n / 3, aiCorners[n],
                                                                   avecFacetNormals.data(), triangles, fLimit,
                                                                   EvxNeighbourOrder::evxLastFirst)
                                                    : avecFacetNormals[n]));
    }

    // Texture coordinates from (0, 0) at the first point to (1, 1) at the last, s along the rows and t down
    // the columns, each a running sum; a single row or column keeps its coordinate at 0.
    if (build.pTexCoords != nullptr)
    {
        const std::vector<float> afS = RunningSums(cX), afT = RunningSums(cZ);
        build.pTexCoords->SetCount(build.cVertices);
        for (int32_t n = build.cVertices - 1; n >= 0; --n)
            build.pTexCoords->SetElement(
                n, CvxPropertyValueVector3D(CvxVector3D(afS[n % cX], afT[n / cX], 0.0f)));
    }
}

} // namespace Quillomere
