// CvxAttrIndexedFaceSet: index lists to facets, with triangulated non-convex faces, crease-angle normals,
// default texture coordinates and per-face materials.
#include "VRMLNodes/indexedfaceset.h"

#include "Core/base/angle.h"
#include "Core/model/propbinding.h"
#include "Core/model/propvalue.h"
#include "ShapeGen/evaluated.h"
#include "ShapeGen/polygon2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace Quillomere
{

namespace
{

// Entry i of a list, or -1 (the end of a face) outside it.
int32_t Entry(const CvxAttrIndexedFaceSet::CvxIndexList& ai, int32_t i) noexcept
{
    const int32_t* p = ai.pAt(i);
    return p != nullptr ? *p : -1;
}

// Whether a list holds -1 exactly where CoordIndex does, at every position of CoordIndex.
bool Agrees(const CvxAttrIndexedFaceSet::CvxIndexList& ai, const CvxAttrIndexedFaceSet::CvxIndexList& aiCoord)
{
    const int32_t n = aiCoord.Count();
    if (ai.Count() < n)
        return false;
    for (int32_t p = 0; p < n; ++p)
        if ((*ai.pAt(p) == -1) != (*aiCoord.pAt(p) == -1))
            return false;
    return true;
}

float Axis(const CvxVector3D& v, int32_t i) noexcept
{
    return i == 0 ? v.x() : i == 1 ? v.y() : v.z();
}

bool IsFinite(const CvxVector3D& v) noexcept
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

double Dot(const CvxVector3D& a, const CvxVector3D& b) noexcept
{
    return double(a.x()) * b.x() + double(a.y()) * b.y() + double(a.z()) * b.z();
}

// v made unit length, or the fallback when v has no finite non-zero length.
CvxVector3D UnitOr(const CvxVector3D& v, const CvxVector3D& vecFallback)
{
    const double dLength = std::sqrt(Dot(v, v));
    if (!(dLength > 0.0) || !std::isfinite(dLength))
        return vecFallback;
    return CvxVector3D(static_cast<float>(v.x() / dLength), static_cast<float>(v.y() / dLength),
                       static_cast<float>(v.z() / dLength));
}

// The bounding box of some positions: its minimum and its size per axis (all 0 for none).
struct SvxBox
{
    float afMin[3] = {0, 0, 0};
    float afSize[3] = {0, 0, 0};

    template <class F>
    SvxBox(int32_t c, F position)
    {
        float afMax[3] = {0, 0, 0};
        bool fFirst = true;
        for (int32_t i = 0; i < c; ++i)
        {
            const CvxVector3D* p = position(i);
            if (p == nullptr)
                continue;
            for (int32_t a = 0; a < 3; ++a)
            {
                const float f = Axis(*p, a);
                afMin[a] = fFirst ? f : std::min(afMin[a], f);
                afMax[a] = fFirst ? f : std::max(afMax[a], f);
            }
            fFirst = false;
        }
        for (int32_t a = 0; a < 3; ++a)
            afSize[a] = afMax[a] - afMin[a];
    }
};

} // namespace

// The flags and the crease angle as they are stored; the four index lists element by element, with their
// counts.
template <>
struct TvxPropertyRows<CvxAttrIndexedFaceSet>
{
    using C = CvxAttrIndexedFaceSet;
    static constexpr auto kRows =
        JoinRows(std::array<SvxPropertyEntry, 7>{{
                     kNodePropertyName,
                     kNodePropertyEntity,
                     {u"ccw", C::kPropCcw, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_fCcw>()},
                     {u"ColorPerVertex", C::kPropColorPerVertex, evxPropInt, evxUsageAll, 1,
                      Bind<C, &C::m_fColorPerVertex>()},
                     {u"NormalPerVertex", C::kPropNormalPerVertex, evxPropInt, evxUsageAll, 1,
                      Bind<C, &C::m_fNormalPerVertex>()},
                     {u"Convex", C::kPropConvex, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_fConvex>()},
                     {u"Solid", C::kPropSolid, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_fSolid>()},
                 }},
                 IndexListRows<C, &C::m_aiCoordIndex>(u"CoordIndex", C::kPropCoordIndex, u"NumCoordIndices",
                                                      C::kPropNumCoordIndices),
                 IndexListRows<C, &C::m_aiColorIndex>(u"ColorIndex", C::kPropColorIndex, u"NumColorIndices",
                                                      C::kPropNumColorIndices),
                 IndexListRows<C, &C::m_aiNormalIndex>(u"NormalIndex", C::kPropNormalIndex,
                                                       u"NumNormalIndices", C::kPropNumNormalIndices),
                 IndexListRows<C, &C::m_aiTexCoordIndex>(u"TexCoordIndex", C::kPropTexCoordIndex,
                                                         u"NumTexCoordIndices", C::kPropNumTexCoordIndices),
                 std::array<SvxPropertyEntry, 2>{{
                     {u"Evaluate", 0, evxPropMethod, evxUsageNotSaved, 1},
                     {u"CreaseAngle", C::kPropCreaseAngle, evxPropFloat, evxUsageAll, 1,
                      Bind<C, &C::m_fCreaseAngle>()},
                 }});
};

const SvxFacetNodeTable CvxAttrIndexedFaceSet::kTable =
    FacetNodeTable<TvxPropertyRows<CvxAttrIndexedFaceSet>::kRows>(u"IndexedFaceSet");

void RegisterIndexedFaceSetEvaluate()
{
    CvxAttrIndexedFaceSet::RegisterEvaluate();
}

void RemoveIndexedFaceSetEvaluate()
{
    CvxAttrIndexedFaceSet::RemoveEvaluate();
}

// ---- construction and properties --------------------------------------------------------------------------

CvxAttrIndexedFaceSet::CvxAttrIndexedFaceSet(CvxEntity* pEntity) : TvxFacetNode(pEntity)
{
    LinkToEntity();
}

CvxAttrIndexedFaceSet::CvxAttrIndexedFaceSet(const CvxAttrIndexedFaceSet& a)
    : TvxFacetNode(a), m_fCcw(a.m_fCcw), m_fColorPerVertex(a.m_fColorPerVertex),
      m_fNormalPerVertex(a.m_fNormalPerVertex), m_fConvex(a.m_fConvex), m_fSolid(a.m_fSolid),
      m_fCreaseAngle(a.m_fCreaseAngle), m_aiCoordIndex(a.m_aiCoordIndex), m_aiColorIndex(a.m_aiColorIndex),
      m_aiNormalIndex(a.m_aiNormalIndex), m_aiTexCoordIndex(a.m_aiTexCoordIndex),
      m_normalsMade(SvxGeneratedSibling::Inherit(a.m_normalsMade)),
      m_texCoordsMade(SvxGeneratedSibling::Inherit(a.m_texCoordsMade)),
      m_materialsMade(SvxGeneratedSibling::Inherit(a.m_materialsMade))
{
}

void CvxAttrIndexedFaceSet::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    m_normalsMade.Renumber(renumber);
    m_texCoordsMade.Renumber(renumber);
    m_materialsMade.Renumber(renumber);
}

bool CvxAttrIndexedFaceSet::Generated(const CvxAttribute& sibling) const
{
    CvxEnterCriticalSection hold(pBuildLock());
    return m_normalsMade.IsOf(&sibling) || m_texCoordsMade.IsOf(&sibling) || m_materialsMade.IsOf(&sibling);
}

// ---- the build --------------------------------------------------------------------------------------------

// One face of CoordIndex that makes facets: where it starts, its vertex count and face number, its triangles
// (a run of the build's triangle list; -1 for a face that is one facet), its material, and which of its
// supplied lists are whole and in range.
struct CvxAttrIndexedFaceSet::SvxFace
{
    int32_t iStart = 0;
    int32_t cVertices = 0;
    int32_t iFace = 0;
    int32_t iFirstTriangle = -1;
    int32_t cTriangles = 0;
    int32_t iMaterial = 0;
    bool fNormals = false;
    bool fTexCoords = false;
    bool fColors = false;
};

// What one build knows: the siblings and their counts, where each kind of index comes from, the faces, and
// the work arrays of normal generation.
struct CvxAttrIndexedFaceSet::SvxBuild
{
    SvxBuild(CvxEntity* pEntity, const CvxIndexList& aiCoordIndex, bool fNormalPerVertex)
        : vertices(pEntity), normals(pEntity, FacetSiblings::kNormals, "NumNormals", "Normal[0]"),
          texCoords(pEntity, FacetSiblings::kTexCoords, "NumCoordinates", "TexCoord[0]"),
          colors(pEntity, FacetSiblings::kColors, "NumColors", nullptr),
          materials(pEntity, FacetSiblings::kMaterials, "NumMaterials", "Material[0].Color"),
          aiCoord(aiCoordIndex), fNormalsPerVertex(fNormalPerVertex)
    {
    }

    // The index of each kind at position p of CoordIndex, in face u; -1 outside the list that gives it.
    int32_t VertexAt(int32_t p) const noexcept { return Entry(aiCoord, p); }
    int32_t NormalAt(int32_t p, int32_t u) const noexcept
    {
        if (fNormalsPerVertex)
            return Entry(paiNormalIndex != nullptr ? *paiNormalIndex : aiCoord, p);
        return paiNormalIndex != nullptr && u < paiNormalIndex->Count() ? Entry(*paiNormalIndex, u) : u;
    }
    int32_t TexCoordAt(int32_t p) const noexcept
    {
        return Entry(paiTexCoordIndex != nullptr ? *paiTexCoordIndex : aiCoord, p);
    }
    int32_t ColorAt(int32_t p) const noexcept
    {
        return Entry(paiColorIndex != nullptr ? *paiColorIndex : aiCoord, p);
    }

    SvxNodeVertices vertices;
    CvxSiblingAttribute normals;
    CvxSiblingAttribute texCoords;
    CvxSiblingAttribute colors;
    CvxSiblingAttribute materials;
    const CvxIndexList& aiCoord;
    bool fNormalsPerVertex;
    int32_t cNormals = 0;
    int32_t cTexCoords = 0;
    int32_t cColors = 0;
    int32_t cMaterials = 0;
    // Supplied lists and the index lists that choose from them (null: CoordIndex, or the face number).
    bool fSuppliedNormals = false;
    bool fSuppliedTexCoords = false;
    bool fVertexColors = false;
    bool fFaceMaterials = false;
    const CvxIndexList* paiNormalIndex = nullptr;
    const CvxIndexList* paiTexCoordIndex = nullptr;
    const CvxIndexList* paiColorIndex = nullptr;

    std::vector<SvxFace> faces;
    // Polygon positions of the triangulated faces, three per triangle, and the work spent on them.
    CvxPolygonGeneral2D::CvxIndexList aiTriangles;
    int64_t cTriangulationWork = 0;
    // One face's lists by face vertex, reused from face to face.
    std::vector<int32_t> aiVertices, aiNormals, aiTexCoords, aiColors;
    CvxBuildWarnings warnings{"IndexedFaceSet"};
};

void CvxAttrIndexedFaceSet::Build()
{
    if (m_aiCoordIndex.Count() == 0)
        return;
    BeginBuild();
    SvxBuild build(Entity(), m_aiCoordIndex, m_fNormalPerVertex != 0);
    SvxBuild& b = build;

    // Normals: supplied by the sibling when it has some that the last build did not generate and NormalIndex
    // agrees with CoordIndex (per vertex); generated otherwise. Texture coordinates alike.
    b.cNormals = b.normals.Count();
    const bool fNormalIndex = m_aiNormalIndex.Count() > 0;
    b.fSuppliedNormals =
        b.cNormals > 0 && !m_normalsMade.IsOf(b.normals.pAttribute()) &&
        (m_fNormalPerVertex == 0 || !fNormalIndex || Agrees(m_aiNormalIndex, m_aiCoordIndex));
    b.paiNormalIndex = fNormalIndex ? &m_aiNormalIndex : nullptr;
    b.cTexCoords = b.texCoords.Count();
    const bool fTexCoordIndex = m_aiTexCoordIndex.Count() > 0;
    b.fSuppliedTexCoords = b.cTexCoords > 0 && !m_texCoordsMade.IsOf(b.texCoords.pAttribute()) &&
                           (!fTexCoordIndex || Agrees(m_aiTexCoordIndex, m_aiCoordIndex));
    b.paiTexCoordIndex = fTexCoordIndex ? &m_aiTexCoordIndex : nullptr;

    // Colours per vertex when ColorIndex agrees; per face through a material table, which is made (or made
    // afresh, when the last build made it) with material i standing for colour i.
    b.cColors = b.colors.Count();
    const bool fColorIndex = m_aiColorIndex.Count() > 0;
    b.paiColorIndex = fColorIndex ? &m_aiColorIndex : nullptr;
    if (m_fColorPerVertex != 0)
        b.fVertexColors = b.cColors > 0 && (!fColorIndex || Agrees(m_aiColorIndex, m_aiCoordIndex));
    else if (b.colors.pAttribute() != nullptr)
    {
        MakeColorMaterials(b.materials, b.colors, m_materialsMade);
        b.fFaceMaterials = b.materials.pAttribute() != nullptr;
        b.cMaterials = b.materials.Count();
    }

    const int32_t cFacets = CollectFaces(b);
    m_afacFacets.SetCount(cFacets);
    if (b.fFaceMaterials)
        ResizeZeroed(m_aiFacetMaterials, cFacets);
    int32_t f = 0;
    for (const SvxFace& face : b.faces)
    {
        MakeFacets(b, face, f);
        f += face.iFirstTriangle < 0 ? 1 : face.cTriangles;
    }
    if (!b.fSuppliedNormals)
        GenerateNormals(b);
    if (b.fSuppliedTexCoords)
        return;
    // Drawing without a texture reads no texture coordinates: they wait until something asks for them.
    if (SkipsTexCoords())
        LeaveOutTexCoords();
    else
        GenerateTexCoords(b);
}

void CvxAttrIndexedFaceSet::BuildTexCoords()
{
    SvxBuild build(Entity(), m_aiCoordIndex, m_fNormalPerVertex != 0);
    GenerateTexCoords(build);
}

int32_t CvxAttrIndexedFaceSet::CollectFaces(SvxBuild& b)
{
    const CvxIndexList& aiCoord = m_aiCoordIndex;
    const int32_t nCoord = aiCoord.Count();
    const auto AllInRange = [](int32_t iStart, int32_t n, int32_t cTable, const auto& IndexAt)
    {
        for (int32_t p = iStart; p < iStart + n; ++p)
        {
            const int32_t i = IndexAt(p);
            if (i < 0 || i >= cTable)
                return false;
        }
        return true;
    };

    int32_t cFacets = 0;
    CvxPolygonGeneral2D::CvxIndexList aiPositions;
    for (int32_t p = 0, u = 0; p < nCoord; ++u)
    {
        SvxFace face;
        face.iStart = p;
        face.iFace = u;
        while (p < nCoord && b.VertexAt(p) != -1)
            ++p;
        face.cVertices = p - face.iStart;
        ++p;

        if (b.fFaceMaterials)
        {
            const int32_t m = u < m_aiColorIndex.Count() ? *m_aiColorIndex.pAt(u) : u;
            face.iMaterial = m >= 0 && m < b.cColors && m < b.cMaterials ? m : 0;
        }
        const int32_t n = face.cVertices;
        if (n > 0 && n < 3)
        {
            b.warnings.Report("face", u, "has fewer than three vertices; the face is dropped");
            continue;
        }
        const char* pszBad = nullptr;
        for (int32_t q = face.iStart; q < face.iStart + n && pszBad == nullptr; ++q)
        {
            const int32_t v = b.VertexAt(q);
            if (v < 0 || v >= b.vertices.c)
                pszBad = "names a vertex that is not there; the face is dropped";
            else if (!b.vertices.IsUsable(v))
                pszBad = "has a vertex without a finite position; the face is dropped";
        }
        if (pszBad != nullptr)
        {
            b.warnings.Report("face", u, pszBad);
            continue;
        }
        if (m_fConvex == 0 && n > 3)
        {
            if (n > kMaxTriangulatedVertices)
            {
                b.warnings.Report("face", u, "has too many vertices to triangulate; the face is dropped");
                continue;
            }
            b.cTriangulationWork += int64_t(n) * n;
            if (b.cTriangulationWork > kTriangulationBudget)
            {
                b.warnings.Report("face", u,
                                  "comes after too many large faces to triangulate; the face is dropped");
                continue;
            }
            // Ear clipping in the plane of the face's two largest extents.
            const SvxBox box(n, [&](int32_t k) { return &b.vertices.pavec[b.VertexAt(face.iStart + k)]; });
            const float dx = box.afSize[0], dy = box.afSize[1], dz = box.afSize[2];
            const int32_t iU = dx < dy && dx < dz ? 1 : 0;
            const int32_t iV = (dx < dy && dx < dz) || (dy < dx && dy < dz) ? 2 : 1;
            CvxPolygonGeneral2D polygon;
            for (int32_t k = n - 1; k >= 0; --k)
            {
                const CvxVector3D& v = b.vertices.pavec[b.VertexAt(face.iStart + k)];
                polygon[k] = CvxVector2D(Axis(v, iU), Axis(v, iV));
            }
            polygon.CalcOrientation();
            aiPositions.SetCount(0);
            polygon.Triangulate(aiPositions);
            face.iFirstTriangle = b.aiTriangles.Count() / 3;
            face.cTriangles = aiPositions.Count() / 3;
            for (int32_t i = 0; i < 3 * face.cTriangles; ++i)
                b.aiTriangles[b.aiTriangles.Count()] = *aiPositions.pAt(i);
            if (face.cTriangles == 0)
                continue;
        }
        face.fNormals = b.fSuppliedNormals &&
                        AllInRange(face.iStart, n, b.cNormals, [&](int32_t q) { return b.NormalAt(q, u); });
        face.fTexCoords = b.fSuppliedTexCoords && AllInRange(face.iStart, n, b.cTexCoords,
                                                             [&](int32_t q) { return b.TexCoordAt(q); });
        face.fColors =
            b.fVertexColors && AllInRange(face.iStart, n, b.cColors, [&](int32_t q) { return b.ColorAt(q); });
        for (auto [fSupplied, fWhole, pszWhy] :
             {std::tuple{b.fSuppliedNormals, face.fNormals,
                         "has a normal index out of range; it has no normals"},
              std::tuple{b.fSuppliedTexCoords, face.fTexCoords,
                         "has a texture-coordinate index out of range; it has no texture coordinates"},
              std::tuple{b.fVertexColors, face.fColors,
                         "has a colour index out of range; it has no colours"}})
            if (fSupplied && !fWhole && n > 0)
                b.warnings.Report("face", u, pszWhy);
        cFacets += face.iFirstTriangle < 0 ? 1 : face.cTriangles;
        b.faces.push_back(face);
    }
    return cFacets;
}

void CvxAttrIndexedFaceSet::MakeFacets(SvxBuild& b, const SvxFace& face, int32_t f)
{
    const int32_t n = face.cVertices;
    for (std::vector<int32_t>* pai : {&b.aiVertices, &b.aiNormals, &b.aiTexCoords, &b.aiColors})
        pai->resize(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t p = face.iStart + k;
        b.aiVertices[k] = b.VertexAt(p);
        b.aiNormals[k] = face.fNormals ? b.NormalAt(p, face.iFace) : 0;
        b.aiTexCoords[k] = face.fTexCoords ? b.TexCoordAt(p) : 0;
        b.aiColors[k] = face.fColors ? b.ColorAt(p) : 0;
    }
    // Each facet's lists: the face's own, or the three entries of one triangle.
    const auto Store = [&](CvxFacet& facet, const int32_t* paiV, const int32_t* paiN, const int32_t* paiT,
                           const int32_t* paiC, int32_t cVertices)
    {
        facet.SetaiVertexList(paiV, cVertices);
        facet.SetaiNormalList(face.fNormals ? paiN : nullptr);
        facet.SetaiTexCoordList(face.fTexCoords ? paiT : nullptr);
        facet.SetaiColorList(face.fColors ? paiC : nullptr);
        facet.SetpattfContainer(this);
        facet.SetfFlags(m_fSolid == 0 ? kFlagTwoSided : 0);
        if (m_fCcw == 0)
            facet.SwapDirection();
    };
    if (face.iFirstTriangle < 0)
    {
        Store(m_afacFacets.Data()[f], b.aiVertices.data(), b.aiNormals.data(), b.aiTexCoords.data(),
              b.aiColors.data(), n);
        if (b.fFaceMaterials)
            *m_aiFacetMaterials.pAt(f) = face.iMaterial;
        return;
    }
    for (int32_t t = 0; t < face.cTriangles; ++t)
    {
        int32_t aiCorner[3], aiV[3], aiN[3], aiT[3], aiC[3];
        for (int32_t k = 0; k < 3; ++k)
        {
            // A position outside the face would be the polygon class's fault; the face's first vertex stands
            // in, so that no list names an entry outside its attribute.
            const int32_t i = *b.aiTriangles.pAt(3 * (face.iFirstTriangle + t) + k);
            aiCorner[k] = i >= 0 && i < n ? i : 0;
            aiV[k] = b.aiVertices[aiCorner[k]];
            aiN[k] = b.aiNormals[aiCorner[k]];
            aiT[k] = b.aiTexCoords[aiCorner[k]];
            aiC[k] = b.aiColors[aiCorner[k]];
        }
        Store(m_afacFacets.Data()[f + t], aiV, aiN, aiT, aiC, 3);
        if (b.fFaceMaterials)
            *m_aiFacetMaterials.pAt(f + t) = face.iMaterial;
    }
}

int32_t CvxAttrIndexedFaceSet::CornersToGenerate(SvxBuild& b, const CvxSiblingAttribute& sibling,
                                                 const char* pszWhat)
{
    int64_t cCorners = 0;
    for (int32_t f = 0; f < m_afacFacets.Count(); ++f)
        cCorners += m_afacFacets.Data()[f].cVertices();
    if (!sibling.IsPossible())
        return 0;
    if (cCorners > kMaxElements)
    {
        const std::string strWhy =
            std::string("has too many facet vertices for generated ") + pszWhat + "; it has none";
        b.warnings.Report("set with", static_cast<int32_t>(std::min<int64_t>(cCorners, INT32_MAX)),
                          strWhy.c_str());
        return 0;
    }
    return static_cast<int32_t>(cCorners);
}

void CvxAttrIndexedFaceSet::GenerateNormals(SvxBuild& b)
{
    const int32_t cFacets = m_afacFacets.Count();
    const int32_t cCorners = CornersToGenerate(b, b.normals, "normals");
    if (cCorners == 0)
        return;
    // The area normal of every facet (zero where it is not finite), and for every vertex the facets that use
    // it, in facet order, as one run per vertex.
    const CvxVector3D* pavec = b.vertices.pavec;
    std::vector<CvxVector3D> avecArea(static_cast<size_t>(cFacets));
    std::vector<double> adLength(static_cast<size_t>(cFacets));
    const int32_t cVertices = b.vertices.c;
    std::vector<int32_t> aiFirst(static_cast<size_t>(cVertices) + 1, 0);
    for (int32_t f = 0; f < cFacets; ++f)
    {
        const CvxFacet& facet = m_afacFacets.Data()[f];
        if (facet.cVertices() >= 3)
        {
            const CvxVector3D vec = facet.NormalArea(pavec);
            avecArea[f] = IsFinite(vec) ? vec : CvxVector3D();
            adLength[f] = std::sqrt(Dot(avecArea[f], avecArea[f]));
        }
        for (int32_t k = 0; k < facet.cVertices(); ++k)
            ++aiFirst[facet.aiVertexList().Data()[k] + 1];
    }
    for (int32_t v = 0; v < cVertices; ++v)
        aiFirst[v + 1] += aiFirst[v];
    std::vector<int32_t> aiNext(aiFirst.begin(), aiFirst.end() - 1);
    std::vector<int32_t> aiFacetsAt(static_cast<size_t>(cCorners));
    for (int32_t f = 0; f < cFacets; ++f)
    {
        const CvxFacet& facet = m_afacFacets.Data()[f];
        for (int32_t k = 0; k < facet.cVertices(); ++k)
            aiFacetsAt[aiNext[facet.aiVertexList().Data()[k]]++] = f;
    }

    // Each facet vertex's normal: the facet's area normal plus those of the other facets at the vertex that
    // meet it at no more than the crease angle (the signed angle between the normals), made unit; the
    // facet's own normal where that sum has no length.
    const double dLimit = std::cos(static_cast<double>(m_fCreaseAngle * kfDegreesToRadians));
    if (b.normals.CreateWhenMissing() == nullptr)
        return;
    b.normals.SetCount(cCorners);
    const CvxVector3D vecNone(0.0f, 0.0f, 1.0f);
    int32_t iNormal = 0;
    int64_t cCompared = 0;
    int32_t iSpentAt = -1;
    for (int32_t f = 0; f < cFacets; ++f)
    {
        CvxFacet& facet = m_afacFacets.Data()[f];
        const CvxVector3D& vecOwn = avecArea[f];
        const CvxVector3D vecOwnUnit = UnitOr(vecOwn, vecNone);
        const int32_t n = facet.cVertices();
        facet.aiNormalList().SetCount(n);
        for (int32_t k = 0; k < n; ++k)
        {
            const int32_t v = facet.aiVertexList().Data()[k];
            CvxVector3D vecSum = vecOwn;
            cCompared += aiFirst[v + 1] - aiFirst[v];
            if (cCompared > kCreaseBudget && iSpentAt < 0)
                iSpentAt = v;
            for (int32_t j = aiFirst[v]; j < aiFirst[v + 1] && cCompared <= kCreaseBudget; ++j)
            {
                const int32_t g = aiFacetsAt[j];
                if (g != f && Dot(vecOwn, avecArea[g]) > adLength[f] * adLength[g] * dLimit)
                    vecSum += avecArea[g];
            }
            b.normals.SetElement(iNormal, CvxPropertyValueVector3D(UnitOr(vecSum, vecOwnUnit)));
            facet.aiNormalList().Data()[k] = iNormal++;
        }
    }
    m_normalsMade.Remember(*b.normals.pAttribute());
    if (iSpentAt >= 0)
        b.warnings.Report("vertex", iSpentAt,
                          "is shared by too many facets to compare; from there on facet vertices take their "
                          "facet's normal");
}

void CvxAttrIndexedFaceSet::GenerateTexCoords(SvxBuild& b)
{
    const int32_t cFacets = m_afacFacets.Count();
    const int32_t cCorners = CornersToGenerate(b, b.texCoords, "texture coordinates");
    if (cCorners == 0)
        return;
    // s runs along the largest extent of all the vertices, t along the second largest, scaled by the ratio
    // of the two, so that the texture is not stretched; an axis without extent maps to 0.
    const SvxBox box(b.vertices.c,
                     [&](int32_t i) { return b.vertices.IsUsable(i) ? &b.vertices.pavec[i] : nullptr; });
    const float* afSize = box.afSize;
    const int32_t iL = afSize[0] >= afSize[1] && afSize[0] >= afSize[2] ? 0 : afSize[1] >= afSize[2] ? 1 : 2;
    const int32_t iA = iL == 0 ? 1 : 0, iB = iL == 2 ? 1 : 2;
    const int32_t iS = afSize[iA] >= afSize[iB] ? iA : iB;
    const float fRatio = afSize[iL] > 0.0f ? afSize[iS] / afSize[iL] : 0.0f;
    const auto Scaled = [&](const CvxVector3D& p, int32_t a)
    { return afSize[a] > 0.0f ? (Axis(p, a) - box.afMin[a]) / afSize[a] : 0.0f; };

    if (b.texCoords.CreateWhenMissing() == nullptr)
        return;
    b.texCoords.SetCount(cCorners);
    int32_t iCoord = 0;
    for (int32_t f = 0; f < cFacets; ++f)
    {
        CvxFacet& facet = m_afacFacets.Data()[f];
        const int32_t n = facet.cVertices();
        facet.aiTexCoordList().SetCount(n);
        for (int32_t k = 0; k < n; ++k)
        {
            const CvxVector3D& p = b.vertices.pavec[facet.aiVertexList().Data()[k]];
            b.texCoords.SetElement(
                iCoord, CvxPropertyValueVector3D(CvxVector3D(Scaled(p, iL), fRatio * Scaled(p, iS), 0.0f)));
            facet.aiTexCoordList().Data()[k] = iCoord++;
        }
    }
    m_texCoordsMade.Remember(*b.texCoords.pAttribute());
}

} // namespace Quillomere
