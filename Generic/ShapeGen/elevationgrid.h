// CvxAttrElevationGrid: the height-field primitive, a rectangular grid of heights turned into triangles, with
// its normals and texture coordinates written into sibling attributes of its entity.
#pragma once

#include "Core/model/sibling.h"
#include "ShapeGen/evaluated.h"
#include "ShapeGen/primitive.h"

#include <cstdint>

namespace Quillomere
{

class CvxExecutorState;

// "Attributes/Geometry/ElevationGrid": X × Z points, row r and column c at (c × XSpacing, height, r ×
// ZSpacing), two triangles per grid square. It offers the vertex and facet interfaces itself; the normals,
// texture coordinates and colours live in the entity's "Attributes/Geometry/Normals/Simple",
// ".../TexCoords/Simple" and ".../Colors/Standard" attributes (the first two made by the evaluation when the
// entity has none). Property writes only stamp it; the geometry is built when it is first read after a write
// (the count or list of its facets, or its vertices), by Evaluate and by the script function
// "ElevationGrid@Evaluate", not when the world initialises the attribute, so that reading or checking a
// world makes no grid that nothing draws.
//
// Normals and texture coordinates that an evaluation generated are remembered by the attribute and the change
// stamp it left them with, and are generated afresh by the next evaluation; any other content (written by a
// file, a script or the field adapter) is taken as supplied and kept.
class CvxAttrElevationGrid
    : public TvxShape<CvxAttrElevationGrid, CvxVertexInterface, TvxOnDemandFacets<CvxAttrElevationGrid>>
{
public:
    static constexpr int32_t kPropXDimension = 1;
    static constexpr int32_t kPropZDimension = 2;
    static constexpr int32_t kPropXSpacing = 3;
    static constexpr int32_t kPropZSpacing = 4;
    static constexpr int32_t kPropColorPerVertex = 5;
    static constexpr int32_t kPropNormalPerVertex = 6;
    static constexpr int32_t kPropCreaseAngle = 7;
    static constexpr int32_t kPropCcw = 8;
    static constexpr int32_t kPropSolid = 9;
    static constexpr int32_t kPropMaterial = 10;
    static constexpr int32_t kPropHeight = 11;
    static constexpr int32_t kPropNumHeights = 12;
    static constexpr int32_t kPropNumMaterials = 13;

    // The facet flag of the triangles of a grid that is not solid (seen from both sides).
    static constexpr int32_t kFlagTwoSided = 1;

    static const SvxPrimitiveTable kTable;

    using CvxHeights = CvxDynArray<float, 5>;
    using CvxMaterials = CvxDynArray<int32_t, 5>;

    // The defaults: no rows or columns, spacings 1, ccw, colours and normals per vertex, crease angle 0,
    // solid, no heights or materials. Linked to the entity; nothing to evaluate yet.
    explicit CvxAttrElevationGrid(CvxEntity* pEntity);
    // The given values (the arrays copied from the last element to the first), linked to the entity; built on
    // first read.
    CvxAttrElevationGrid(CvxEntity* pEntity, int32_t cX, int32_t cZ, float fXSpacing, float fZSpacing,
                         const CvxHeights& afHeights, int32_t fCcw, int32_t fColorPerVertex,
                         int32_t fNormalPerVertex, int32_t fSolid, float fCreaseAngle,
                         const CvxMaterials& aiMaterials);
    // Every parameter and both arrays; no geometry until the copy is first read. Normals and texture
    // coordinates the original generated stay generated for the copy once it is renumbered.
    CvxAttrElevationGrid(const CvxAttrElevationGrid& a);

    // "ElevationGrid@Evaluate" (signature "(T)v"): evaluates the attribute its argument names when that is an
    // elevation grid; anything else is left alone.
    static void ScriptEvaluate(CvxExecutorState* pState);

    // Rebuilds the vertices, the triangles and the generated normals and texture coordinates now (Build).
    void Evaluate();
    // Whether a property changed after the last build.
    bool IsBehind() const noexcept { return ChangedSince(BuiltChange()); }
    // Also follows the generated siblings to their new IDs (and, for a copy, to the copies of them).
    void Renumber(const CvxRenumber& renumber) override;
    bool Generated(const CvxAttribute& sibling) const override;

    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    // A new change stamp first, whatever the ID. A count beyond kMaxElements, or an element index at or past
    // it, is refused with XvxPropertyValueIndex.
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // The evaluated vertices, brought up to date first (the context is not used).
    const CvxContiguousArray<CvxVector3D>& Vertices(CvxContextInterface*) override
    {
        BuildWhenBehind();
        return m_avecVertices;
    }

    // What the facet interface reads: the evaluated triangles, the "Material" entry of a facet's number (0
    // past the entries), and the facet's number as its tag.
    const CvxContiguousArray<CvxFacet>& OuterFacets() const noexcept { return m_afacFacets; }
    int32_t FacetMaterial(int32_t h) const noexcept;
    int32_t FacetTag(int32_t h) const noexcept { return h; }

    int32_t cX() const noexcept { return m_cX; }
    int32_t cZ() const noexcept { return m_cZ; }
    const CvxHeights& afHeights() const noexcept { return m_afHeights; }
    const CvxMaterials& aiMaterials() const noexcept { return m_aiMaterials; }

private:
    struct SvxBuild;
    friend class TvxOnDemandFacets<CvxAttrElevationGrid>;

    // The build itself. A grid with no row or no column leaves the previous geometry as it was (and stays
    // behind); one whose points, triangles or generated normals would pass kMaxElements is left empty, with a
    // warning.
    void Build();

    // The scalar property of an ID (none for the other IDs).
    SvxField Field(int32_t id) noexcept;
    // The triangles and what goes with them, once the siblings are known.
    void BuildGeometry(SvxBuild& build);

    CvxContiguousArray<CvxVector3D> m_avecVertices;
    CvxContiguousArray<CvxFacet> m_afacFacets;
    int32_t m_cX;
    int32_t m_cZ;
    float m_fXSpacing;
    float m_fZSpacing;
    int32_t m_fCcw;
    int32_t m_fColorPerVertex;
    int32_t m_fNormalPerVertex;
    float m_fCreaseAngle;
    int32_t m_fSolid;
    CvxMaterials m_aiMaterials;
    CvxHeights m_afHeights;
    SvxGeneratedSibling m_normalsMade;
    SvxGeneratedSibling m_texCoordsMade;
};

} // namespace Quillomere
