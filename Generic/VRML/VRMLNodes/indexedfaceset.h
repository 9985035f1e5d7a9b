// CvxAttrIndexedFaceSet: the VRML IndexedFaceSet node's attribute, which turns the node's index lists and the
// vertices, normals, texture coordinates and colours of its entity into facets.
#pragma once

#include "VRMLNodes/facetnode.h"

#include "Core/model/sibling.h"
#include "ShapeGen/evaluated.h"

#include <cstdint>

namespace Quillomere
{

class CvxExecutorState;

// "Attributes/Geometry/IndexedFaceSet". A face is a run of CoordIndex up to a -1; a convex face (or one of
// fewer than four vertices) becomes one facet, any other face is triangulated by ear clipping in the plane
// of its two largest extents. When the entity has no usable normals, per-vertex normals are generated with
// the crease angle (signed, as VRML97's crease rule has it); without usable texture coordinates, the default
// mapping over the vertices' bounding box is generated; per-face colours become a material table. The
// generated normals, texture coordinates and material table are remembered by their change stamps, so that
// the next build makes them afresh, while those anything else wrote are taken as supplied and kept.
//
// Every index is outside input. A face that names a vertex that is not there or has no finite position, or
// that has one or two vertices, or that is too large to triangulate (alone, or after the other faces of the
// build), is dropped with a warning. A face whose normal, texture-coordinate or colour indices are not all in
// range gets no list of that kind, with a warning; a per-face material outside the table is material 0.
//
// A build for a reader that draws without a texture leaves generated texture coordinates out; they are made
// from that build's facets when a reader asks for them.
class CvxAttrIndexedFaceSet : public TvxFacetNode<CvxAttrIndexedFaceSet>
{
public:
    static constexpr int32_t kPropCcw = 1;
    static constexpr int32_t kPropColorPerVertex = 2;
    static constexpr int32_t kPropNormalPerVertex = 3;
    static constexpr int32_t kPropConvex = 4;
    static constexpr int32_t kPropSolid = 5;
    static constexpr int32_t kPropCoordIndex = 6;
    static constexpr int32_t kPropNumCoordIndices = 7;
    static constexpr int32_t kPropColorIndex = 8;
    static constexpr int32_t kPropNumColorIndices = 9;
    static constexpr int32_t kPropNormalIndex = 10;
    static constexpr int32_t kPropNumNormalIndices = 11;
    static constexpr int32_t kPropTexCoordIndex = 12;
    static constexpr int32_t kPropNumTexCoordIndices = 13;
    static constexpr int32_t kPropCreaseAngle = 14;

    // The facet flag of the faces of a set that is not solid (seen from both sides).
    static constexpr int32_t kFlagTwoSided = 1;
    // The largest non-convex face that is triangulated, and the most work (the sum of the squares of the
    // triangulated faces' sizes) one build spends on triangulation: ear clipping takes time quadratic in a
    // face's size, and a file could otherwise hold thousands of such faces.
    static constexpr int32_t kMaxTriangulatedVertices = 4096;
    static constexpr int64_t kTriangulationBudget = int64_t(1) << 27;
    // The most neighbour facets one build compares for crease normals: a vertex shared by many facets costs
    // the square of their number, so past this the remaining facet vertices take their facet's normal.
    static constexpr int64_t kCreaseBudget = int64_t(1) << 27;

    static const SvxFacetNodeTable kTable;

    using CvxIndexList = CvxDynArray<int32_t, 5>;

    // The list of CoordIndex, ColorIndex, NormalIndex or TexCoordIndex by its property ID; null for others.
    CvxIndexList* IndexListOf(int32_t id) noexcept
    {
        switch (id)
        {
        case kPropCoordIndex:
            return &m_aiCoordIndex;
        case kPropColorIndex:
            return &m_aiColorIndex;
        case kPropNormalIndex:
            return &m_aiNormalIndex;
        case kPropTexCoordIndex:
            return &m_aiTexCoordIndex;
        default:
            return nullptr;
        }
    }

    // ccw, colours and normals per vertex, convex and solid; crease angle 0; empty lists; linked to the
    // entity; nothing built.
    explicit CvxAttrIndexedFaceSet(CvxEntity* pEntity);
    // The flags, the crease angle and the four lists; no facets. What the original generated and still holds
    // stays generated for the copy once it is renumbered.
    CvxAttrIndexedFaceSet(const CvxAttrIndexedFaceSet& a);

    // Rebuilds the facets and what is generated for them. An empty CoordIndex builds nothing (the facets of
    // the last build stay, and the set stays behind).
    void Build();
    // The texture coordinates a build for drawing without a texture left out, generated from the facets of
    // that build.
    void BuildTexCoords();
    // Also follows the generated siblings to their new IDs (and, for a copy, to the copies of them).
    void Renumber(const CvxRenumber& renumber) override;
    bool Generated(const CvxAttribute& sibling) const override;

    bool ColorsPerVertex() const noexcept { return m_fColorPerVertex != 0; }

private:
    struct SvxBuild;
    struct SvxFace;
    // Its rows bind the flags, the crease angle and the lists.
    friend struct TvxPropertyRows<CvxAttrIndexedFaceSet>;

    // The faces of CoordIndex with their triangles, the bad ones reported and dropped; the facet count.
    int32_t CollectFaces(SvxBuild& build);
    // The facets of one face, from facet f on.
    void MakeFacets(SvxBuild& build, const SvxFace& face, int32_t f);
    // The number of facet vertices when the sibling can take one generated vector for each (0 when it cannot,
    // with a warning when there would be too many).
    int32_t CornersToGenerate(SvxBuild& build, const CvxSiblingAttribute& sibling, const char* pszWhat);
    void GenerateNormals(SvxBuild& build);
    void GenerateTexCoords(SvxBuild& build);

    int32_t m_fCcw = 1;
    int32_t m_fColorPerVertex = 1;
    int32_t m_fNormalPerVertex = 1;
    int32_t m_fConvex = 1;
    int32_t m_fSolid = 1;
    float m_fCreaseAngle = 0.0f;
    CvxIndexList m_aiCoordIndex;
    CvxIndexList m_aiColorIndex;
    CvxIndexList m_aiNormalIndex;
    CvxIndexList m_aiTexCoordIndex;
    SvxGeneratedSibling m_normalsMade;
    SvxGeneratedSibling m_texCoordsMade;
    SvxGeneratedSibling m_materialsMade;
};

// "IndexedFaceSet@Evaluate" ("(T)v") published / withdrawn for the library's module object.
void RegisterIndexedFaceSetEvaluate();
void RemoveIndexedFaceSetEvaluate();

} // namespace Quillomere
