// CvxAttrText and CvxAttrFontStyle: lines of text as flat triangulated glyph outlines, and the font and
// layout they are set in.
#pragma once

#include "ShapeGen/evaluated.h"
#include "ShapeGen/primitive.h"

#include <cstdint>

namespace Quillomere
{

class CvxExecutorState;
class CvxTTFont;

// "Attributes/Geometry/FontStyle": a plain holder of the font file and the layout a text reads; no geometry.
class CvxAttrFontStyle : public TvxShape<CvxAttrFontStyle>
{
public:
    static constexpr int32_t kPropFontFileName = 1;
    static constexpr int32_t kPropReverseHorizontal = 2;
    static constexpr int32_t kPropReverseVertical = 3;
    static constexpr int32_t kPropMajorJustify = 4;
    static constexpr int32_t kPropMinorJustify = 5;
    static constexpr int32_t kPropSize = 6;
    static constexpr int32_t kPropSpacing = 7;
    static constexpr int32_t kPropHorizontal = 8;

    // The justification values (any other value is "begin").
    static constexpr int32_t kJustifyFirst = 0;
    static constexpr int32_t kJustifyMiddle = 2;
    static constexpr int32_t kJustifyEnd = 3;

    static const SvxPrimitiveTable kTable;

    // No file, horizontal left-to-right top-down lines, size and spacing 1, both justifications 0; linked.
    explicit CvxAttrFontStyle(CvxEntity* pEntity);
    CvxAttrFontStyle(const CvxAttrFontStyle&) = default;

    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    // A new change stamp first, whatever the ID.
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    const CvxString& strFontFileName() const noexcept { return m_strFontFileName; }
    bool fHorizontal() const noexcept { return m_fHorizontal != 0; }
    bool fReverseHorizontal() const noexcept { return m_fReverseHorizontal != 0; }
    bool fReverseVertical() const noexcept { return m_fReverseVertical != 0; }
    float fSize() const noexcept { return m_fSize; }
    float fSpacing() const noexcept { return m_fSpacing; }
    int32_t iMajorJustify() const noexcept { return m_iMajorJustify; }
    int32_t iMinorJustify() const noexcept { return m_iMinorJustify; }

private:
    SvxField Field(int32_t id) noexcept;

    CvxString m_strFontFileName;
    int32_t m_fHorizontal;
    int32_t m_fReverseHorizontal;
    int32_t m_fReverseVertical;
    float m_fSize;
    float m_fSpacing;
    int32_t m_iMajorJustify;
    int32_t m_iMinorJustify;
};

// "Attributes/Geometry/Text": each line's glyphs outlined in the font its font style names, holes merged into
// the contours around them, triangulated in the z = 0 plane facing +z, laid out by the style's size, spacing,
// direction and justification, with one normal (0, 0, 1) and texture coordinates over the bounding box.
// BackFace, Edges and Depth are kept but build nothing.
//
// The geometry is a cache built when it is read (the count or list of its facets, its vertices, normals or
// texture coordinates) after a property of the text, or of its font style, was written after the last build;
// world initialisation builds nothing. "FontStyleID" names the entity that carries the font style (the text's
// own entity too); a font file name of a world read from a remote location is taken only as a bare name in
// the "FontPath" folder.
class CvxAttrText : public TvxShape<CvxAttrText, CvxVertexInterface, TvxOnDemandFacets<CvxAttrText>,
                                    CvxNormalInterface, CvxTexCoordInterface>
{
public:
    static constexpr int32_t kPropString = 1;
    static constexpr int32_t kPropFrontFace = 2;
    static constexpr int32_t kPropBackFace = 3;
    static constexpr int32_t kPropEdges = 4;
    static constexpr int32_t kPropResolution = 5;
    static constexpr int32_t kPropDepth = 6;
    static constexpr int32_t kPropLength = 7;
    static constexpr int32_t kPropMaxExtent = 8;
    static constexpr int32_t kPropFontStyle = 9;
    static constexpr int32_t kPropFontStyleID = 10;

    // The most points per curve segment a glyph is flattened with, and the most points one glyph's outline
    // may have: the triangulation and the merging of holes take time quadratic in the points, so a glyph's
    // resolution is lowered until its outline fits, and a glyph that does not fit even at one point per curve
    // is left out. Hole merging also compares every pair of contours: a glyph with more than kMaxContours
    // contours is left out.
    static constexpr int32_t kMaxResolution = 256;
    static constexpr int32_t kMaxGlyphPoints = 4096;
    static constexpr int32_t kMaxContours = 256;

    static const SvxPrimitiveTable kTable;

    // No lines, front face, back face and edges on, resolution 3, depth 1, no lengths, no extent limit, no
    // font style; linked, with no geometry.
    explicit CvxAttrText(CvxEntity* pEntity);
    // Every property; the copy is built on its first read.
    CvxAttrText(const CvxAttrText& a);

    // "Text@Evaluate" (signature "(T)v"): rebuilds the text its argument names when it is out of date.
    static void ScriptEvaluate(CvxExecutorState* pState);

    // Whether a property of the text or of its font style was written after the last build.
    bool IsBehind() const;
    uint32_t EvaluatedChange() const noexcept { return BuiltChange(); }

    // [1, i] and [7, i] reach line i and length i (growing the list), [1, -1] and [7, -1] their counts; a
    // count beyond kMaxElements, or an index at or past it, is refused with XvxPropertyValueIndex.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    // A new change stamp first, whatever the ID.
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;
    // Renumbers as every attribute does, then the font style's entity ID.
    void Renumber(const CvxRenumber& renumber) override;

    // The evaluated arrays, brought up to date first.
    const CvxContiguousArray<CvxVector3D>& Vertices(CvxContextInterface*) override;
    const CvxContiguousArray<CvxVector3D>& Normals(const CvxContiguousArray<CvxVector3D>&,
                                                   CvxContextInterface*) override;
    const CvxContiguousArray<CvxVector3D>& Coordinates(CvxContextInterface*) override;

    // What the facet interface reads: material 0, the facet's number as its tag.
    const CvxContiguousArray<CvxFacet>& OuterFacets() const noexcept { return m_afacFacets; }
    int32_t FacetMaterial(int32_t) const noexcept { return 0; }
    int32_t FacetTag(int32_t h) const noexcept { return h; }

    int32_t FontStyleID() const noexcept { return m_idFontStyle; }

private:
    struct SvxLayout;
    friend class TvxOnDemandFacets<CvxAttrText>;

    SvxField Field(int32_t id) noexcept;
    // The font style the text names, or null.
    CvxAttrFontStyle* pFontStyle() const;
    // The build itself: everything, stamped.
    void Build();
    // The steps of Build: one glyph's triangles at the pen, and the texture coordinates and normal.
    void AddGlyph(SvxLayout& layout, int32_t iCode);
    void Finish();

    CvxContiguousArray<CvxVector3D> m_avecVertices;
    CvxContiguousArray<CvxFacet> m_afacFacets;
    CvxContiguousArray<CvxVector3D> m_avecNormals;
    CvxContiguousArray<CvxVector3D> m_avecTexCoords;
    CvxGrowingArray<CvxString> m_astrLines;
    int32_t m_fFrontFace;
    int32_t m_fBackFace;
    int32_t m_fEdges;
    int32_t m_iResolution;
    float m_fDepth;
    CvxGrowingArray<float> m_afLengths;
    float m_fMaxExtent;
    int32_t m_idFontStyle;
};

} // namespace Quillomere
