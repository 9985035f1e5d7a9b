// CvxAttrText and CvxAttrFontStyle: lines of text as flat triangulated glyph outlines.
#include "ShapeGen/text.h"

#include "Core/io/url.h"
#include "Core/model/world.h"
#include "ShapeGen/polygon2d.h"
#include "ShapeGen/ttfont.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quillomere
{

namespace
{

using CvxStyle = CvxAttrFontStyle;
using CvxText = CvxAttrText;

// The ids here must agree with the cases in Field() and with the string branch of the two property
// methods. FontFileName is the one entry without a case in Field(), because Field() hands out only
// int and float members.
constexpr SvxPrimitiveProperty kStyleProperties[] = {
    {"FontFileName", CvxStyle::kPropFontFileName, evxPropString, evxUsageAll, 0},
    {"Horizontal", CvxStyle::kPropHorizontal, evxPropInt, evxUsageAll, 0},
    {"ReverseHorizontal", CvxStyle::kPropReverseHorizontal, evxPropInt, evxUsageAll, 0},
    {"ReverseVertical", CvxStyle::kPropReverseVertical, evxPropInt, evxUsageAll, 0},
    {"Size", CvxStyle::kPropSize, evxPropFloat, evxUsageAll, 0},
    {"Spacing", CvxStyle::kPropSpacing, evxPropFloat, evxUsageAll, 0},
    {"MajorJustify", CvxStyle::kPropMajorJustify, evxPropInt, evxUsageAll, 0},
    {"MinorJustify", CvxStyle::kPropMinorJustify, evxPropInt, evxUsageAll, 0},
};

// FontStyleID and FontStyle are two views of the same member, m_idFontStyle: one as a plain
// integer, the other as an entity reference. String and Length are arrays, whose count is read and
// set at index -1.
constexpr SvxPrimitiveProperty kTextProperties[] = {
    {"String", CvxText::kPropString, evxPropString | evxPropArray, evxUsageAll, 0},
    {"FrontFace", CvxText::kPropFrontFace, evxPropInt, evxUsageAll, 0},
    {"BackFace", CvxText::kPropBackFace, evxPropInt, evxUsageAll, 0},
    {"Edges", CvxText::kPropEdges, evxPropInt, evxUsageAll, 0},
    {"Resolution", CvxText::kPropResolution, evxPropInt, evxUsageAll, 0},
    {"Depth", CvxText::kPropDepth, evxPropFloat, evxUsageAll, 0},
    {"Length", CvxText::kPropLength, evxPropFloat | evxPropArray, evxUsageAll, 0},
    {"MaxExtent", CvxText::kPropMaxExtent, evxPropFloat, evxUsageAll, 0},
    {"FontStyleID", CvxText::kPropFontStyleID, evxPropInt, evxUsageAllButNotSaved, 1},
    {"FontStyle", CvxText::kPropFontStyle, evxPropEntityRef, evxUsageNotSaved, 1},
    {"Evaluate", 0, evxPropMethod, evxUsageNotSaved, 1, {}, "Text@Evaluate"},
};

// Whether the world was read from a remote location, whose files may not name local paths.
bool FromRemoteWorld(const CvxWorld* pWorld)
{
    const CvxFileInfo* pInfo = pWorld != nullptr ? pWorld->pFileInfo() : nullptr;
    // Only the world file's own URL matters here; the relative name merely gives CvxURL something
    // to resolve against it. Without a world or its file information the answer is false, and
    // Build() passes that on to the font lookup.
    return pInfo != nullptr && CvxURL(CvxString(u"font"), pInfo->strURL()).fRemoteBase();
}

// The glyph's contours with every hole merged into the contour right around it: a table says which contour
// holds which (1), which not (2), and which hole was merged (3); a hole goes into a counter-clockwise
// contour that holds it with no contour between them.
void MergeHoles(CvxDynArray<CvxPolygonGeneral2D>& apoly)
{
    const int32_t n = apoly.Count();
    // A single contour has nothing to be merged with.
    if (n < 2)
        return;
    // Row a, column b says whether a holds b. Everything starts as 2 and the diagonal keeps that
    // value, so no contour counts as holding itself. The size is widened before multiplying,
    // because n * n could overflow 32 bits.
    std::vector<uint8_t> aT(static_cast<size_t>(n) * n, 2);
    const auto T = [&](int32_t a, int32_t b) -> uint8_t& { return aT[static_cast<size_t>(a) * n + b]; };
    // All pairs are tested before the first merge, because Combine() alters the outer contour and
    // would disturb later containment tests.
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = 0; b < n; ++b)
            if (a != b && apoly[a].Contains(apoly[b]) != 0)
                T(a, b) = 1;
    for (int32_t a = 0; a < n; ++a)
    {
        if (apoly[a].Orientation() != CvxPolygonGeneral2D::kCounterClockwise)
            continue;
        for (int32_t b = 0; b < n; ++b)
        {
            if (apoly[b].Orientation() != CvxPolygonGeneral2D::kClockwise || T(a, b) != 1)
                continue;
            bool fBetween = false;
            // Take nested contours 0 (outer), 1 (hole), 2 (island) and 3 (hole in the island). For
            // a = 0 and b = 3, m = 2 lies between, since T(0, 2) and T(2, 3) are both 1, so hole 3
            // is left for the pass with a = 2.
            for (int32_t m = 0; m < n && !fBetween; ++m)
                fBetween = m != a && m != b && T(a, m) == 1 && T(m, b) == 1;
            if (fBetween)
                continue;
            // The hole also stays in the array as an entry of its own. AddGlyph() passes over it
            // later, because it triangulates only counter-clockwise contours.
            apoly[a].Combine(apoly[b]);
            T(a, b) = 3;
        }
    }
}

int32_t TotalPoints(CvxDynArray<CvxPolygonGeneral2D>& apoly)
{
    // Summed in 64 bits and clamped on return, so that a huge outline still compares as too large
    // instead of wrapping to a negative count.
    int64_t c = 0;
    for (int32_t k = 0; k < apoly.Count(); ++k)
        c += apoly[k].cVertices();
    return static_cast<int32_t>(std::min<int64_t>(c, INT32_MAX));
}

} // namespace

// ---- the font style ---------------------------------------------------------------------------------------

const SvxPrimitiveTable CvxAttrFontStyle::kTable{"FontStyle", kStyleProperties};

// The defaults give horizontal text running left to right and top to bottom, with size and spacing
// 1. The font file name starts empty, and a text that uses such a style builds no geometry.
CvxAttrFontStyle::CvxAttrFontStyle(CvxEntity* pEntity)
    : TvxShape(pEntity), m_fHorizontal(1), m_fReverseHorizontal(0), m_fReverseVertical(0), m_fSize(1.0f),
      m_fSpacing(1.0f), m_iMajorJustify(kJustifyFirst), m_iMinorJustify(kJustifyFirst)
{
    LinkToEntity();
}

// Maps a property id to the address of its member, so that reading and writing share one list. For
// an id without a case the empty field makes Get() and Set() report failure, and the callers then
// turn to the base class.
SvxField CvxAttrFontStyle::Field(int32_t id) noexcept
{
    switch (id)
    {
    case kPropHorizontal:
        return {.pi = &m_fHorizontal};
    case kPropReverseHorizontal:
        return {.pi = &m_fReverseHorizontal};
    case kPropReverseVertical:
        return {.pi = &m_fReverseVertical};
    case kPropSize:
        return {.pf = &m_fSize};
    case kPropSpacing:
        return {.pf = &m_fSpacing};
    case kPropMajorJustify:
        return {.pi = &m_iMajorJustify};
    case kPropMinorJustify:
        return {.pi = &m_iMinorJustify};
    default:
        return {};
    }
}

void CvxAttrFontStyle::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] == kPropFontFileName)
        pValue->SetString(m_strFontFileName);
    else if (!Field(pPath[0]).Get(pValue))
        CvxAttribute::GetPropertyValue(pPath, pValue);
}

void CvxAttrFontStyle::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    // Marks the style as changed, which is how texts that use it find out: CvxAttrText::IsBehind()
    // compares this change with the text's last build.
    Change();
    if (pPath[0] == kPropFontFileName)
        m_strFontFileName = value.String();
    else if (!Field(pPath[0]).Set(value))
        CvxAttribute::SetPropertyValue(pPath, value);
}

// ---- the text: construction and properties
// -----------------------------------------------------------------

const SvxPrimitiveTable CvxAttrText::kTable{"Text", kTextProperties};

// All three face flags start on. A MaxExtent of 0 means no limit, and a font style id of 0 means
// no style, with which Build() leaves the text empty.
CvxAttrText::CvxAttrText(CvxEntity* pEntity)
    : TvxShape(pEntity), m_fFrontFace(1), m_fBackFace(1), m_fEdges(1), m_iResolution(3), m_fDepth(1.0f),
      m_fMaxExtent(0.0f), m_idFontStyle(0)
{
    LinkToEntity();
}

// The settings are copied one by one, so a new setting must be added to this list too, or copies
// would silently fall back to its default. The change at the end makes the copy build its own
// geometry when it is first asked for.
CvxAttrText::CvxAttrText(const CvxAttrText& a)
    : TvxShape(a), m_astrLines(a.m_astrLines), m_fFrontFace(a.m_fFrontFace), m_fBackFace(a.m_fBackFace),
      m_fEdges(a.m_fEdges), m_iResolution(a.m_iResolution), m_fDepth(a.m_fDepth), m_afLengths(a.m_afLengths),
      m_fMaxExtent(a.m_fMaxExtent), m_idFontStyle(a.m_idFontStyle)
{
    // Behind its (empty) build.
    Change();
}

void CvxAttrText::ScriptEvaluate(CvxExecutorState* pState)
{
    // A script argument that yields no text is ignored. An up-to-date text is not built again.
    if (CvxAttrText* pText = pScriptArgument<CvxAttrText>(pState))
        pText->BuildWhenBehind();
}

SvxField CvxAttrText::Field(int32_t id) noexcept
{
    switch (id)
    {
    case kPropFrontFace:
        return {.pi = &m_fFrontFace};
    case kPropBackFace:
        return {.pi = &m_fBackFace};
    case kPropEdges:
        return {.pi = &m_fEdges};
    case kPropResolution:
        return {.pi = &m_iResolution};
    case kPropDepth:
        return {.pf = &m_fDepth};
    case kPropMaxExtent:
        return {.pf = &m_fMaxExtent};
    case kPropFontStyleID:
        return {.pi = &m_idFontStyle};
    default:
        return {};
    }
}

void CvxAttrText::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    // Single-valued properties are answered by Field(); the switch below handles the arrays, the
    // entity reference and whatever is left to the base class.
    if (Field(pPath[0]).Get(pValue))
        return;
    switch (pPath[0])
    {
    case kPropString:
        // Index -1 asks for the number of lines; any other index goes through CheckedIndex()
        // before it reaches the array.
        if (pPath[1] == -1)
            pValue->SetInt(m_astrLines.Count());
        else
            pValue->SetString(m_astrLines.Reach(CheckedIndex(pPath[1], kPropString, m_Type)));
        return;
    case kPropLength:
        if (pPath[1] == -1)
            pValue->SetInt(m_afLengths.Count());
        else
            pValue->SetFloat(m_afLengths.Reach(CheckedIndex(pPath[1], kPropLength, m_Type)));
        return;
    case kPropFontStyle:
        // The member holds only the entity's id within the world, so the world's id is added here,
        // or 0 when the text is in no world.
        pValue->SetEntityID(CvxEntityID(World() != nullptr ? World()->ID() : 0, m_idFontStyle));
        return;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
}

void CvxAttrText::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    // Comes before the value is stored and whatever the property, so each set makes the next
    // access rebuild the geometry.
    Change();
    if (Field(pPath[0]).Set(value))
        return;
    switch (pPath[0])
    {
    case kPropString:
        // Writing at index -1 sets the number of lines, after CheckedCount() has looked at the
        // requested count.
        if (pPath[1] == -1)
            m_astrLines.Resize(CheckedCount(value.Int(), kPropString, m_Type));
        else
            m_astrLines.Reach(CheckedIndex(pPath[1], kPropString, m_Type)) = value.String();
        return;
    case kPropLength:
        if (pPath[1] == -1)
            m_afLengths.Resize(CheckedCount(value.Int(), kPropLength, m_Type));
        else
            m_afLengths.Reach(CheckedIndex(pPath[1], kPropLength, m_Type)) = value.Float();
        return;
    case kPropFontStyle:
        // Only the id within the world is kept. pFontStyle() looks it up in the text's own world,
        // so a reference into another world does not carry over.
        m_idFontStyle = value.EntityID().ID();
        return;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
    }
}

void CvxAttrText::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    if (m_idFontStyle == 0)
        return;
    // Starts as the old id, so if the renumbering leaves it alone the comparison below finds no
    // difference and no rebuild is caused.
    int32_t idNew = m_idFontStyle;
    renumber.RenumberAttributeID(m_idFontStyle, idNew);
    if (idNew != m_idFontStyle)
    {
        // The geometry was built for the entity the old ID named.
        m_idFontStyle = idNew;
        Change();
    }
}

// ---- the interfaces ---------------------------------------------------------------------------------------

const CvxContiguousArray<CvxVector3D>& CvxAttrText::Vertices(CvxContextInterface*)
{
    // Geometry is built on demand, so setting several properties in a row costs one build. The
    // returned reference is to the member array, which a later build empties and refills.
    BuildWhenBehind();
    return m_avecVertices;
}

const CvxContiguousArray<CvxVector3D>& CvxAttrText::Normals(const CvxContiguousArray<CvxVector3D>&,
                                                            CvxContextInterface*)
{
    // The vertex array passed in is not needed: the text is flat and has a single normal, set by
    // Finish().
    BuildWhenBehind();
    return m_avecNormals;
}

const CvxContiguousArray<CvxVector3D>& CvxAttrText::Coordinates(CvxContextInterface*)
{
    BuildWhenBehind();
    return m_avecTexCoords;
}

// ---- evaluation -------------------------------------------------------------------------------------------

CvxAttrFontStyle* CvxAttrText::pFontStyle() const
{
    CvxWorld* pWorld = World();
    if (m_idFontStyle == 0 || pWorld == nullptr)
        return nullptr;
    CvxEntity* pEntity = pWorld->FindEntity(m_idFontStyle);
    return CvxAttrFontStyle::FindOn(pEntity);
}

bool CvxAttrText::IsBehind() const
{
    // The style is a separate attribute that can change without the text being touched, so both
    // are compared with the change stamped by the last build.
    const CvxAttrFontStyle* pStyle = pFontStyle();
    return ChangedSince(BuiltChange()) || (pStyle != nullptr && pStyle->ChangedSince(BuiltChange()));
}

// What the layout works with: the font, the style's values, the pen (in em) and the geometry so far (the
// vertices in world units, three indices per triangle).
struct CvxAttrText::SvxLayout
{
    const CvxTTFont* pFont = nullptr;
    bool fHorizontal = true;
    bool fReverseHorizontal = false;
    bool fReverseVertical = false;
    float fSize = 1.0f;
    int32_t iResolution = 3;
    // The pen is where AddGlyph() puts the next glyph's origin. Build() moves it; AddGlyph() only
    // reads it.
    float x = 0.0f;
    float y = 0.0f;
    std::vector<CvxVector3D> avecVertices;
    std::vector<int32_t> aiTriangles;
};

void CvxAttrText::Build()
{
    // The build is stamped before any early return. A text that cannot be drawn, for instance for
    // lack of a font, therefore counts as built and is not tried again on each access until it or
    // its style changes.
    Change();
    MarkBuilt(LastChange());
    // Emptied first, so that every early return below leaves an empty text and not the geometry of
    // earlier settings.
    m_avecVertices.SetCount(0);
    m_afacFacets.SetCount(0);
    m_avecNormals.SetCount(0);
    m_avecTexCoords.SetCount(0);
    const CvxAttrFontStyle* pStyle = Entity() != nullptr ? pFontStyle() : nullptr;
    if (pStyle == nullptr || pStyle->strFontFileName().Length() == 0 || m_astrLines.Count() == 0 ||
        (m_fFrontFace == 0 && m_fBackFace == 0 && m_fEdges == 0) || m_iResolution < 1)
        return;
    SvxLayout layout;
    layout.pFont = CvxTTFont::Open(pStyle->strFontFileName(), FromRemoteWorld(World()));
    // Text without its font draws nothing; the VRML side says so once a world and font.
    if (layout.pFont == nullptr)
        return;
    const CvxTTFont& font = *layout.pFont;
    layout.fHorizontal = pStyle->fHorizontal();
    layout.fReverseHorizontal = pStyle->fReverseHorizontal();
    layout.fReverseVertical = pStyle->fReverseVertical();
    layout.fSize = pStyle->fSize();
    // Only the upper bound is applied here, as values below 1 have already returned.
    layout.iResolution = std::min(m_iResolution, kMaxResolution);
    const bool fHorizontal = layout.fHorizontal, fRevH = layout.fReverseHorizontal,
               fRevV = layout.fReverseVertical;
    const float fSize = layout.fSize, fSpacing = pStyle->fSpacing();

    // The tallest (or, for vertical text, widest) glyph of the first line places the block.
    float fFirstHeight = 0.0f, fFirstWidth = 0.0f;
    const CvxString& strFirst = m_astrLines.Data()[0];
    for (int32_t i = 0; i < strFirst.Length(); ++i)
    {
        const int32_t g = font.GlyphIndex(strFirst[i]);
        fFirstHeight = std::max(fFirstHeight, font.GlyphHeight(g));
        fFirstWidth = std::max(fFirstWidth, font.GlyphWidth(g));
    }
    // Lowers the first baseline so that the top of the tallest glyph in the first line lies at y =
    // 0. An empty first line has height 0 and moves nothing.
    if (fHorizontal && !fRevV)
        layout.y -= fFirstHeight;
    // The counterpart for columns that run from right to left: the first column starts its widest
    // glyph's width to the left.
    if (!fHorizontal && fRevH)
        layout.x -= fFirstWidth;

    // Along() and SetAlong() work on the coordinate in which a line runs, x for horizontal and y
    // for vertical text, so justification and scaling are written once for both.
    const auto Along = [fHorizontal](CvxVector3D& v) -> float { return fHorizontal ? v.x() : v.y(); };
    const auto SetAlong = [fHorizontal](CvxVector3D& v, float f)
    {
        if (fHorizontal)
            v.x(f);
        else
            v.y(f);
    };
    float fLongest = 0.0f;
    for (int32_t k = 0; k < m_astrLines.Count(); ++k)
    {
        const CvxString& strLine = m_astrLines.Data()[k];
        // Vertices from this index on belong to the current line, which is how it is shifted and
        // scaled without touching the lines before it.
        const size_t iLineStart = layout.avecVertices.size();
        int32_t gPrevious = 0;
        for (int32_t i = 0; i < strLine.Length(); ++i)
        {
            const int32_t g = font.GlyphIndex(strLine[i]);
            if (i == 0)
            {
                // A line running leftwards starts with the right edge of its first glyph at 0, so
                // the pen steps back by that glyph's width.
                if (fHorizontal && fRevH)
                    layout.x -= font.GlyphWidth(g);
                if (!fHorizontal && !fRevV)
                    layout.y -= font.GlyphHeight(g);
            }
            else if (fHorizontal)
                layout.x += fRevH ? -(font.Kerning(g, gPrevious) + font.AdvanceWidth(g))
                                  : font.Kerning(gPrevious, g) + font.AdvanceWidth(gPrevious);
            else
                layout.y += fRevV ? font.AdvanceHeight(g) : -font.AdvanceHeight(gPrevious);
            // The pen already stands at this glyph. With advances 0.6 and 0.5 and kerning -0.1,
            // the second glyph of a rightward line is 0.6 - 0.1 = 0.5 further right; in a leftward
            // line it is 0.5 - 0.1 = 0.4 further left, because there its own advance counts.
            AddGlyph(layout, strLine[i]);
            gPrevious = g;
        }
        float e = 0.0f;
        if (fHorizontal)
        {
            // Rightward steps use the advance of the glyph before, so the last glyph's advance is
            // still missing from the line's length. Leftward steps have already taken in the last
            // glyph's own advance.
            if (!fRevH && strLine.Length() > 0)
                layout.x += font.AdvanceWidth(gPrevious);
            e = layout.x;
        }
        else
        {
            if (fRevV && strLine.Length() > 0)
                layout.y += font.AdvanceHeight(gPrevious);
            e = layout.y;
        }
        const int32_t iMajor = pStyle->iMajorJustify();
        // e keeps its sign, so one formula serves both directions. With e = 4 and size 0.5 the
        // middle shift is -1 and the end shift -2; with e = -4 they are 1 and 2.
        const float fShift = iMajor == CvxStyle::kJustifyMiddle ? -e * fSize * 0.5f
                             : iMajor == CvxStyle::kJustifyEnd  ? -e * fSize
                                                                : 0.0f;
        const float fLength = std::fabs(e * fSize);
        float fScale = 1.0f;
        if (k < m_afLengths.Count() && m_afLengths.Data()[k] != 0.0f && fLength != 0.0f)
            fScale = m_afLengths.Data()[k] / fLength;
        fLongest = std::max(fLongest, std::fabs(fLength * fScale));
        // Shifting before scaling keeps the justified point at 0: a centred line from -1 to 1
        // scaled by 1.5 runs from -1.5 to 1.5.
        for (size_t v = iLineStart; v < layout.avecVertices.size(); ++v)
            SetAlong(layout.avecVertices[v], (Along(layout.avecVertices[v]) + fShift) * fScale);
        if (fHorizontal)
        {
            // Back to the start of a line and on to the next one. The spacing is added unscaled
            // because the pen is in em; AddGlyph() applies the size.
            layout.x = 0.0f;
            layout.y += fRevV ? fSpacing : -fSpacing;
        }
        else
        {
            layout.y = 0.0f;
            layout.x += fRevH ? -fSpacing : fSpacing;
        }
    }

    // The block: shifted across the lines by the minor justification, compressed along them to MaxExtent.
    const float P = fSpacing * fSize * static_cast<float>(m_astrLines.Count()), Q = P / 2.0f;
    const int32_t iMinor = pStyle->iMinorJustify();
    CvxVector3D vecShift(0.0f, 0.0f, 0.0f);
    if (fHorizontal)
    {
        // Undoes the lowering of the first baseline, which then lies at y = 0. With lines running
        // upwards the pen was not lowered, so nothing is shifted.
        if (iMinor == CvxStyle::kJustifyFirst && !fRevV)
            vecShift.y(fFirstHeight * fSize);
        else if (iMinor == CvxStyle::kJustifyMiddle)
            vecShift.y(fRevV ? -Q : Q);
        else if (iMinor == CvxStyle::kJustifyEnd)
            vecShift.y(fRevV ? -P : P);
    }
    else if (iMinor == CvxStyle::kJustifyMiddle)
        vecShift.x(fRevH ? Q : -Q);
    else if (iMinor == CvxStyle::kJustifyEnd)
        vecShift.x(fRevH ? P : -P);
    // One factor for all lines, taken from the longest after its own Length scaling: 10 long with
    // MaxExtent 5 gives 0.5. Text that already fits is not stretched.
    const float fBlockScale =
        m_fMaxExtent != 0.0f && fLongest > m_fMaxExtent ? m_fMaxExtent / fLongest : 1.0f;
    for (CvxVector3D& v : layout.avecVertices)
    {
        v = CvxVector3D(v.x() + vecShift.x(), v.y() + vecShift.y(), 0.0f);
        // Only the direction along the lines is compressed; glyph size across them and line
        // spacing stay as they are.
        SetAlong(v, Along(v) * fBlockScale);
    }

    const int32_t cVertices = static_cast<int32_t>(layout.avecVertices.size());
    const int32_t cTriangles = static_cast<int32_t>(layout.aiTriangles.size() / 3);
    // Tested while the geometry is still in the layout, so that a text over the limit leaves the
    // member arrays empty and not half filled.
    if (cVertices > kMaxElements || cTriangles > kMaxElements)
    {
        ReportShapeWarning(
            CvxString("Text: the lines would pass the limit of elements; the text is left empty"));
        return;
    }
    m_avecVertices.SetCount(cVertices);
    std::copy(layout.avecVertices.begin(), layout.avecVertices.end(), m_avecVertices.Data());
    m_afacFacets.SetCount(cTriangles);
    // Every corner uses normal 0, the only one Finish() stores.
    static const int32_t kNormals[3] = {0, 0, 0};
    for (int32_t t = 0; t < cTriangles; ++t)
    {
        const int32_t* pai = layout.aiTriangles.data() + 3 * static_cast<size_t>(t);
        // The vertex indices are passed a second time as the last index list, which fits the one
        // texture coordinate per vertex that Finish() writes in the same order.
        StoreTriangle(m_afacFacets.Data()[t], {{pai[0], pai[1], pai[2]}, kNormals, pai}, false, 0);
    }
    // Has to come after the vertices are stored, because it measures their bounding box.
    Finish();
}

void CvxAttrText::AddGlyph(SvxLayout& layout, int32_t iCode)
{
    if (m_fFrontFace == 0)
        return;
    const CvxTTFont& font = *layout.pFont;
    // The glyph is dropped before the costly outlining and pairwise containment tests, but Build()
    // still advances the pen, so it leaves a gap in the line.
    if (font.cContours(font.GlyphIndex(iCode)) > kMaxContours)
        return;
    // A glyph whose outline would pass the point limit is flattened more coarsely.
    CvxDynArray<CvxPolygonGeneral2D> apoly;
    for (int32_t r = layout.iResolution;;)
    {
        // Emptied for each try, so that the count covers only the contours of the current
        // resolution.
        apoly.SetCount(0);
        font.GlyphOutline(iCode, apoly, r);
        const int32_t cPoints = TotalPoints(apoly);
        if (cPoints <= kMaxGlyphPoints)
            break;
        if (r == 1)
            return;
        // Scales the resolution by the excess: at resolution 10, twice the allowed points gives 5.
        // As the count is above the limit, the result is below r whenever r exceeds 1, so the loop
        // ends; at resolution 1 the glyph is given up. The product is formed in 64 bits to avoid
        // overflow.
        r = std::max(1, static_cast<int32_t>(int64_t(r) * kMaxGlyphPoints / cPoints));
    }
    // Must precede triangulation, so that holes are part of the contours around them and stay
    // open.
    MergeHoles(apoly);
    CvxPolygonGeneral2D::CvxIndexList aiTriangles;
    for (int32_t k = 0; k < apoly.Count(); ++k)
    {
        const CvxPolygonGeneral2D& poly = apoly[k];
        if (poly.Orientation() != CvxPolygonGeneral2D::kCounterClockwise || poly.cVertices() < 3)
            continue;
        aiTriangles.SetCount(0);
        poly.Triangulate(aiTriangles);
        // A contour of one triangle is kept too: a glyph may be a bare triangle.
        if (aiTriangles.Count() < 3)
            continue;
        // Triangulate() numbers the points from 0 within the contour. With 12 vertices already in
        // the layout, its index 2 becomes 14.
        const int32_t iBase = static_cast<int32_t>(layout.avecVertices.size());
        for (int32_t i = 0; i < poly.cVertices(); ++i)
        {
            const CvxVector2D& v = apoly[k][i];
            // The pen is added before scaling, since both it and the outline are in em: 0.3 with
            // the pen at 1.2 and size 2 gives 3.0.
            layout.avecVertices.emplace_back((v.x() + layout.x) * layout.fSize,
                                             (v.y() + layout.y) * layout.fSize, 0.0f);
        }
        for (int32_t i = 0; i < aiTriangles.Count(); ++i)
            layout.aiTriangles.push_back(aiTriangles[i] + iBase);
    }
}

void CvxAttrText::Finish()
{
    m_avecNormals.SetCount(1);
    m_avecNormals.Data()[0] = CvxVector3D(0.0f, 0.0f, 1.0f);
    const int32_t c = m_avecVertices.Count();
    // Without vertices there is no box to measure, and the texture coordinates stay empty.
    if (c == 0)
        return;
    float xMin = m_avecVertices.Data()[0].x(), xMax = xMin, yMin = m_avecVertices.Data()[0].y(), yMax = yMin;
    for (int32_t i = 1; i < c; ++i)
    {
        const CvxVector3D& v = m_avecVertices.Data()[i];
        xMin = std::min(xMin, v.x());
        xMax = std::max(xMax, v.x());
        yMin = std::min(yMin, v.y());
        yMax = std::max(yMax, v.y());
    }
    // A box without extent in one direction gives coordinate 0 in it.
    const auto Fraction = [](float f, float fMin, float fMax)
    { return fMax > fMin ? (f - fMin) / (fMax - fMin) : 0.0f; };
    // The coordinates spread one texture over the bounding box of the whole text, each axis on its
    // own: with x from 2 to 6, a vertex at 3 gets 0.25.
    m_avecTexCoords.SetCount(c);
    for (int32_t i = 0; i < c; ++i)
    {
        const CvxVector3D& v = m_avecVertices.Data()[i];
        m_avecTexCoords.Data()[i] =
            CvxVector3D(Fraction(v.x(), xMin, xMax), Fraction(v.y(), yMin, yMax), 0.0f);
    }
}

} // namespace Quillomere
