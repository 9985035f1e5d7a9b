// CvxAttrIndexedLineSet and CvxAttrPointSet: line segments and points as facets, with their colours or a
// material table.
#include "VRMLNodes/indexedlineset.h"

#include "Core/model/propbinding.h"
#include "Core/model/propvalue.h"
#include "ShapeGen/evaluated.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Quillomere
{

namespace
{

// Builds facets for drawing polylines and points: an index list split at each -1 becomes
// two-vertex facets, and an entity's usable vertices become one-vertex facets. Both builds call
// BeginBuild, read the entity's vertices, colours and materials, and may have MakeColorMaterials
// make a table from the colours. They settle the number of facets before sizing m_afacFacets, then
// fill it, with m_aiFacetMaterials running parallel to it when materials are assigned. The record
// m_materialsMade ties a build to the table generated for it, and Generated and Renumber consult
// or update that record later.
constexpr SvxNodeProperty kPointSetProperties[] = {
    kNodePropertyName,
    kNodePropertyEntity,
    {u"Evaluate", 0, evxPropMethod, evxUsageNotSaved, 1},
};

// Entry i of a list, or -1 outside it.
int32_t Entry(const CvxAttrIndexedLineSet::CvxIndexList& ai, int32_t i) noexcept
{
    // A position outside the list yields -1, which fails the range test in Build, so a ColorIndex
    // that is too short costs a segment its colours and nothing more.
    const int32_t* p = ai.pAt(i);
    return p != nullptr ? *p : -1;
}

// One segment of a line set as it becomes a facet: its vertices, its colours (when it has both), and its
// material (when it takes one).
struct SvxSegment
{
    int32_t aiVertices[2];
    // Build fills these even when they are out of range, so they may be used as colour indices
    // only when fColors is set.
    int32_t aiColors[2];
    bool fColors = false;
    // -1 means that no material is assigned, and the fill loop then writes no entry for the
    // segment.
    int32_t iMaterial = -1;
};

} // namespace

// ColorPerVertex as it is stored; the two index lists element by element, with their counts.
template <>
struct TvxPropertyRows<CvxAttrIndexedLineSet>
{
    using C = CvxAttrIndexedLineSet;
    static constexpr auto kRows =
        JoinRows(std::array<SvxPropertyEntry, 3>{{
                     kNodePropertyName,
                     kNodePropertyEntity,
                     {u"ColorPerVertex", C::kPropColorPerVertex, evxPropInt, evxUsageAll, 1,
                      Bind<C, &C::m_fColorPerVertex>()},
                 }},
                 IndexListRows<C, &C::m_aiCoordIndex>(u"CoordIndex", C::kPropCoordIndex, u"NumCoordIndices",
                                                      C::kPropNumCoordIndices),
                 IndexListRows<C, &C::m_aiColorIndex>(u"ColorIndex", C::kPropColorIndex, u"NumColorIndices",
                                                      C::kPropNumColorIndices),
                 std::array<SvxPropertyEntry, 1>{{{u"Evaluate", 0, evxPropMethod, evxUsageNotSaved, 1}}});
};

const SvxFacetNodeTable CvxAttrIndexedLineSet::kTable =
    FacetNodeTable<TvxPropertyRows<CvxAttrIndexedLineSet>::kRows>(u"IndexedLineSet");
const SvxFacetNodeTable CvxAttrPointSet::kTable = FacetNodeTable<kPointSetProperties>(u"PointSet");

void RegisterIndexedLineSetEvaluate()
{
    CvxAttrIndexedLineSet::RegisterEvaluate();
}

void RemoveIndexedLineSetEvaluate()
{
    CvxAttrIndexedLineSet::RemoveEvaluate();
}

void RegisterPointSetEvaluate()
{
    CvxAttrPointSet::RegisterEvaluate();
}

void RemovePointSetEvaluate()
{
    CvxAttrPointSet::RemoveEvaluate();
}

// ---- the line set -----------------------------------------------------------------------------------------

CvxAttrIndexedLineSet::CvxAttrIndexedLineSet(CvxEntity* pEntity) : TvxFacetNode(pEntity)
{
    LinkToEntity();
}

// The record of the generated table goes through Inherit instead of being copied as it stands;
// Renumber then carries it over to the new IDs.
CvxAttrIndexedLineSet::CvxAttrIndexedLineSet(const CvxAttrIndexedLineSet& a)
    : TvxFacetNode(a), m_fColorPerVertex(a.m_fColorPerVertex), m_aiCoordIndex(a.m_aiCoordIndex),
      m_aiColorIndex(a.m_aiColorIndex), m_materialsMade(SvxGeneratedSibling::Inherit(a.m_materialsMade))
{
}

void CvxAttrIndexedLineSet::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    m_materialsMade.Renumber(renumber);
}

bool CvxAttrIndexedLineSet::Generated(const CvxAttribute& sibling) const
{
    // Build hands m_materialsMade to MakeColorMaterials, which may change it, so the record is
    // read under the build lock.
    CvxEnterCriticalSection hold(pBuildLock());
    return m_materialsMade.IsOf(&sibling);
}

void CvxAttrIndexedLineSet::Build()
{
    const int32_t nCoord = m_aiCoordIndex.Count();
    // Returning ahead of BeginBuild leaves the facets of the last build untouched.
    if (nCoord == 0)
        return;
    BeginBuild();
    CvxEntity* pEntity = Entity();
    const SvxNodeVertices vertices(pEntity);
    const CvxSiblingAttribute colors(pEntity, FacetSiblings::kColors, "NumColors", nullptr);
    CvxSiblingAttribute materials(pEntity, FacetSiblings::kMaterials, "NumMaterials", "Material[0].Color");
    // This has to come before materials.Count() is read below, since the call may make or resize
    // the table that the clamp relies on.
    if (m_fColorPerVertex == 0)
        MakeColorMaterials(materials, colors, m_materialsMade);
    const int32_t cColors = colors.Count();
    const int32_t cMaterials = materials.Count();
    // Without a colour attribute no segment is given a material, even if the entity has a material
    // table.
    const bool fMaterials = colors.pAttribute() != nullptr && materials.pAttribute() != nullptr;
    const bool fColorIndex = m_aiColorIndex.Count() > 0;
    CvxBuildWarnings warnings("IndexedLineSet");

    // The segments, polyline by polyline (j) from the last segment of each back to its first.
    std::vector<SvxSegment> segments;
    bool fAnyMaterial = false;
    // With CoordIndex 0 1 2 -1 3 4, polyline 0 starts at position 0 with n = 3 and polyline 1 at
    // position 4 with n = 2. The last run needs no closing -1, and an empty run between two -1
    // entries still advances j.
    for (int32_t k = 0, j = 0; k < nCoord; ++j)
    {
        const int32_t iStart = k;
        while (k < nCoord && *m_aiCoordIndex.pAt(k) != -1)
            ++k;
        const int32_t n = k - iStart;
        ++k;
        // The polyline's material: its entry of ColorIndex (or its number), clamped into the table.
        const int32_t m = j < m_aiColorIndex.Count() ? *m_aiColorIndex.pAt(j) : j;
        // With three materials and ColorIndex 2 7, polyline 1 is clamped from 7 to 2, and polyline
        // 2, having no entry, uses its own number 2. The test for an empty table keeps std::clamp
        // from getting an upper bound below its lower one.
        const int32_t iMaterial = cMaterials > 0 ? std::clamp(m, 0, cMaterials - 1) : 0;
        bool fDropped = false;
        // A run of no vertices or one starts s below zero, so it gives no segment and no warning.
        for (int32_t s = n - 2; s >= 0; --s)
        {
            SvxSegment segment;
            for (int32_t e = 0; e < 2; ++e)
            {
                // p counts from the start of the whole list, separators included, so a per-vertex
                // ColorIndex must have its entries at the same positions as CoordIndex.
                const int32_t p = iStart + s + e;
                segment.aiVertices[e] = *m_aiCoordIndex.pAt(p);
                segment.aiColors[e] = fColorIndex ? Entry(m_aiColorIndex, p) : segment.aiVertices[e];
            }
            // Only the segments touching the bad vertex go: in 0 99 2 3 with 99 missing, 2-3 stays
            // while 99-2 and 0-99 are dropped. The flag keeps it to one warning per polyline.
            if (!vertices.IsUsable(segment.aiVertices[0]) || !vertices.IsUsable(segment.aiVertices[1]))
            {
                fDropped = true;
                continue;
            }
            if (m_fColorPerVertex != 0 && colors.pAttribute() == nullptr)
            {
                segments.push_back(segment);
                continue;
            }
            // Both ends need a colour in range; if either fails, the segment falls back to the
            // polyline's material where there is one.
            segment.fColors = m_fColorPerVertex != 0 && segment.aiColors[0] >= 0 &&
                              segment.aiColors[0] < cColors && segment.aiColors[1] >= 0 &&
                              segment.aiColors[1] < cColors;
            if (!segment.fColors && fMaterials)
            {
                segment.iMaterial = iMaterial;
                fAnyMaterial = true;
            }
            segments.push_back(segment);
        }
        if (fDropped)
            warnings.Report("polyline", j,
                            "has a vertex that is not there or has no finite position; "
                            "its segments there are dropped");
    }

    // Each segment starts at its own position in CoordIndex, so the count stays below nCoord and
    // fits in int32_t.
    const int32_t cFacets = static_cast<int32_t>(segments.size());
    m_afacFacets.SetCount(cFacets);
    if (fAnyMaterial)
        ResizeZeroed(m_aiFacetMaterials, cFacets);
    for (int32_t f = 0; f < cFacets; ++f)
    {
        const SvxSegment& segment = segments[f];
        CvxFacet& facet = m_afacFacets.Data()[f];
        facet.SetaiVertexList(segment.aiVertices, 2);
        facet.SetaiColorList(segment.fColors ? segment.aiColors : nullptr);
        facet.SetpattfContainer(this);
        // A material of 0 or more implies fAnyMaterial, so the list has been sized by now;
        // segments without one keep the zero.
        if (segment.iMaterial >= 0)
            *m_aiFacetMaterials.pAt(f) = segment.iMaterial;
    }
}

// ---- the point set ----------------------------------------------------------------------------------------

CvxAttrPointSet::CvxAttrPointSet(CvxEntity* pEntity) : TvxFacetNode(pEntity)
{
    LinkToEntity();
}

CvxAttrPointSet::CvxAttrPointSet(const CvxAttrPointSet& a)
    : TvxFacetNode(a), m_materialsMade(SvxGeneratedSibling::Inherit(a.m_materialsMade))
{
}

void CvxAttrPointSet::ScriptEvaluate(CvxExecutorState* pState)
{
    if (CvxAttrPointSet* pSet = pScriptArgument<CvxAttrPointSet>(pState))
        pSet->Build();
}

void CvxAttrPointSet::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    m_materialsMade.Renumber(renumber);
}

bool CvxAttrPointSet::Generated(const CvxAttribute& sibling) const
{
    CvxEnterCriticalSection hold(pBuildLock());
    return m_materialsMade.IsOf(&sibling);
}

void CvxAttrPointSet::Build()
{
    CvxEntity* pEntity = Entity();
    if (pEntity == nullptr)
        return;
    BeginBuild();
    const SvxNodeVertices vertices(pEntity);
    const CvxSiblingAttribute colors(pEntity, FacetSiblings::kColors, "NumColors", nullptr);
    CvxSiblingAttribute materials(pEntity, FacetSiblings::kMaterials, "NumMaterials", "Material[0].Color");
    // Point i takes material i only with a table made for the colours; a table of the entity's own is
    // used as it is, every point taking material 0.
    const int32_t cColors = MakeColorMaterials(materials, colors, m_materialsMade) ? colors.Count() : 0;
    CvxBuildWarnings warnings("PointSet");

    int32_t cFacets = 0;
    // This test must match the one in the fill loop, or f would run past the facets allotted here.
    for (int32_t i = 0; i < vertices.c; ++i)
        cFacets += vertices.IsUsable(i) ? 1 : 0;
    m_afacFacets.SetCount(cFacets);
    if (cColors > 0)
        ResizeZeroed(m_aiFacetMaterials, cFacets);
    for (int32_t i = 0, f = 0; i < vertices.c; ++i)
    {
        if (!vertices.IsUsable(i))
        {
            warnings.Report("point", i, "has no finite position; it is dropped");
            continue;
        }
        CvxFacet& facet = m_afacFacets.Data()[f];
        facet.SetaiVertexList(&i, 1);
        facet.SetpattfContainer(this);
        // The material follows the vertex number i, not the facet number f. With four vertices,
        // vertex 1 unusable and three colours, the three facets take materials 0, 2 and 0, the
        // last because vertex 3 has no colour.
        if (cColors > 0)
            *m_aiFacetMaterials.pAt(f) = i < cColors ? i : 0;
        // Advances only for a usable point, so the facets stay contiguous when points are dropped.
        ++f;
    }
}

} // namespace Quillomere
