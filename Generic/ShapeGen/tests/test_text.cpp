// Tests of the text primitive and its font style: glyphs placed at the pen with kerning, holes merged into
// the contours around them, line and block layout (spacing, justification, Length, MaxExtent), texture
// coordinates and the normal, when the text is rebuilt, and its properties, copies and renumbering.
#include "Core/model/description.h"
#include "Core/model/regentry.h"
#include "Core/model/renumber.h"
#include "ShapeGen/tests/shape_fixture.h"
#include "ShapeGen/text.h"
#include "ShapeGen/ttfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#ifndef NIVREL_FONT_DIR
#error "NIVREL_FONT_DIR names the folder of the DejaVu fonts"
#endif

namespace Quillomere::Test
{
namespace
{

const std::string kSans = std::string(NIVREL_FONT_DIR) + "/DejaVuSans.ttf";

class Texts : public ShapeTest
{
protected:
    void SetUp() override
    {
        ShapeTest::SetUp();
        m_pStyle = new CvxAttrFontStyle(new CvxEntity(m_pWorld->pentRoot()));
        SetString(*m_pStyle, CvxAttrFontStyle::kPropFontFileName, kSans);
        m_pFont = CvxTTFont::Open(CvxString::FromUTF8(kSans));
        ASSERT_NE(m_pFont, nullptr);
    }
    void TearDown() override
    {
        ShapeTest::TearDown();
        CvxTTFont::ReleaseFontCache();
    }
    static void SetString(CvxAttributeComponent& c, int32_t id, const std::string& str)
    {
        const int32_t path[] = {id, 0};
        c.SetPropertyValue(path, CvxPropertyValueString(CvxString::FromUTF8(str)));
    }
    // A text on the fixture's entity with the lines given, set in the fixture's font style.
    CvxAttrText* Make(const std::vector<std::string>& lines)
    {
        auto* p = new CvxAttrText(m_pEntity);
        for (size_t k = 0; k < lines.size(); ++k)
            p->SetImmediatePropertyValue(CvxPropertyValueString(CvxString::FromUTF8(lines[k])),
                                         {CvxAttrText::kPropString, static_cast<int32_t>(k)});
        SetInt(*p, CvxAttrText::kPropFontStyleID, m_pStyle->Entity()->ID());
        return p;
    }
    static std::vector<CvxVector3D> V(CvxAttrText& t) { return Vectors(t.Vertices(nullptr)); }
    static int32_t Facets(CvxAttrText& t) { return t.NumOFacets(nullptr); }
    // The summed area of the facets (each counter-clockwise facet counts positive).
    static double Area(CvxAttrText& t)
    {
        const std::vector<CvxVector3D> v = V(t);
        double d = 0.0;
        for (int32_t h = 0; h < Facets(t); ++h)
        {
            const std::vector<int32_t> ai = Vertices(t, h);
            const CvxVector3D &a = v[ai[0]], &b = v[ai[1]], &c = v[ai[2]];
            d += 0.5 * ((double(b.x()) - a.x()) * (double(c.y()) - a.y()) -
                        (double(b.y()) - a.y()) * (double(c.x()) - a.x()));
        }
        return d;
    }
    // The glyph's flattened contours as the text sees them.
    CvxDynArray<CvxPolygonGeneral2D> Outline(char16_t c, int32_t r) const
    {
        CvxDynArray<CvxPolygonGeneral2D> apoly;
        m_pFont->GlyphOutline(c, apoly, r);
        return apoly;
    }
    static double SignedArea(CvxPolygonGeneral2D& poly)
    {
        double d = 0.0;
        for (int32_t i = 0; i < poly.cVertices(); ++i)
        {
            const CvxVector2D &a = poly[i], &b = poly[(i + 1) % poly.cVertices()];
            d += 0.5 * (double(a.x()) * b.y() - double(b.x()) * a.y());
        }
        return d;
    }

    CvxAttrFontStyle* m_pStyle = nullptr;
    const CvxTTFont* m_pFont = nullptr;
};

// ---- glyphs -----------------------------------------------------------------------------------------------

TEST_F(Texts, AnIStandsOnTheBaselineWithTwoFacetsOneNormalAndTheWholeTexture)
{
    SetFloat(*m_pStyle, CvxAttrFontStyle::kPropSize, 2.0f);
    CvxAttrText* p = Make({"I"});
    const std::vector<CvxVector3D> v = V(*p);
    ASSERT_EQ(v.size(), 4u);
    for (const CvxVector3D& x : v)
    {
        EXPECT_TRUE(x.x() == 0.1962890625f || x.x() == 0.3935546875f) << Text(x);
        EXPECT_TRUE(x.y() == 0.0f || x.y() == 1.4580078125f) << Text(x);
        EXPECT_EQ(x.z(), 0.0f);
    }
    EXPECT_EQ(Facets(*p), 2);
    EXPECT_EQ(Vectors(p->Normals(p->Vertices(nullptr), nullptr)), (std::vector<CvxVector3D>{{0, 0, 1}}));
    for (int32_t h = 0; h < 2; ++h)
    {
        EXPECT_EQ(Normals(*p, h), (std::vector<int32_t>{0, 0, 0}));
        EXPECT_EQ(TexCoords(*p, h), Vertices(*p, h));
    }
    EXPECT_NEAR(Area(*p), (0.3935546875 - 0.1962890625) * 1.4580078125, 1e-6);
    const std::vector<CvxVector3D> t = Vectors(p->Coordinates(nullptr));
    ASSERT_EQ(t.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(t[i],
                  CvxVector3D(v[i].x() == 0.1962890625f ? 0.0f : 1.0f, v[i].y() == 0.0f ? 0.0f : 1.0f, 0.0f));
}

// The number of vertices a glyph gives once its holes are merged: every contour's points, two more per hole.
int32_t MergedPoints(CvxDynArray<CvxPolygonGeneral2D>& apoly, int32_t cHoles)
{
    int32_t c = 0;
    for (int32_t k = 0; k < apoly.Count(); ++k)
        c += apoly[k].cVertices();
    return c + 2 * cHoles;
}

TEST_F(Texts, TheSecondGlyphSitsAtTheKernedAdvance)
{
    CvxAttrText* p = Make({"AV"});
    const std::vector<CvxVector3D> v = V(*p);
    CvxDynArray<CvxPolygonGeneral2D> apolyA = Outline(u'A', 3);
    const size_t cA = static_cast<size_t>(MergedPoints(apolyA, apolyA.Count() - 1));
    ASSERT_GT(v.size(), cA);
    // V's leftmost point lies at the pen, 1270/2048 em, plus the glyph's own left edge.
    float xMinV = 1e9f;
    for (size_t i = cA; i < v.size(); ++i)
        xMinV = std::min(xMinV, v[i].x());
    EXPECT_FLOAT_EQ(xMinV, (1270.0f + m_pFont->Metrics(m_pFont->GlyphIndex(u'V')).xMin) / 2048.0f);

    // End justification moves the whole line back by its length, 2671/2048; centring by half of it.
    SetInt(*m_pStyle, CvxAttrFontStyle::kPropMajorJustify, CvxAttrFontStyle::kJustifyEnd);
    const std::vector<CvxVector3D> w = V(*p);
    ASSERT_EQ(w.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR(w[i].x() - v[i].x(), -2671.0f / 2048.0f, 1e-6f) << i;
    SetInt(*m_pStyle, CvxAttrFontStyle::kPropMajorJustify, CvxAttrFontStyle::kJustifyMiddle);
    EXPECT_NEAR(V(*p)[0].x() - v[0].x(), -2671.0f / 4096.0f, 1e-6f);
}

TEST_F(Texts, HolesAreMergedIntoTheContourRightAroundThem)
{
    // 'O' at resolution 3: the ring's two contours of 24 points joined by a bridge, triangulated over the
    // ring's area and no more.
    CvxAttrText* p = Make({"O"});
    EXPECT_EQ(V(*p).size(), 50u);
    EXPECT_EQ(Facets(*p), 48);
    CvxDynArray<CvxPolygonGeneral2D> apolyO = Outline(u'O', 3);
    ASSERT_EQ(apolyO.Count(), 2);
    const double dRing = std::fabs(std::fabs(SignedArea(apolyO[0])) - std::fabs(SignedArea(apolyO[1])));
    EXPECT_NEAR(Area(*p), dRing, 1e-5);

    // Each hole goes into the contour right around it only: 'é' (the e's counter), '®' (the ring's inner
    // circle into the ring, the R's counter into the R), '8' and 'B' (two counters in one outline).
    struct
    {
        const char* pszText;
        int32_t cHoles;
    } const kCases[] = {{"\u00E9", 1}, {"\u00AE", 2}, {"8", 2}, {"B", 2}};
    for (const auto& c : kCases)
    {
        NewEntity();
        CvxAttrText* pText = Make({c.pszText});
        CvxDynArray<CvxPolygonGeneral2D> apoly = Outline(CvxString::FromUTF8(c.pszText)[0], 3);
        const int32_t cPoints = MergedPoints(apoly, c.cHoles);
        EXPECT_EQ(static_cast<int32_t>(V(*pText).size()), cPoints) << c.pszText;
        // Each merged outline of N points gives N - 2 triangles.
        EXPECT_EQ(Facets(*pText), cPoints - 2 * (apoly.Count() - c.cHoles)) << c.pszText;
    }
}

TEST_F(Texts, AnAccentedLetterAndALoneTriangleAreKept)
{
    EXPECT_EQ(V(*Make({"\u00E9"})).size(), 58u);
    NewEntity();
    CvxAttrText* p = Make({"\u25B2"});
    EXPECT_EQ(V(*p).size(), 3u);
    EXPECT_EQ(Facets(*p), 1);
    EXPECT_GT(Area(*p), 0.0);
}

TEST_F(Texts, ResolutionIsCappedAndAGlyphStaysWithinItsPointLimit)
{
    CvxAttrText* p = Make({"O"});
    SetInt(*p, CvxAttrText::kPropResolution, 1000000);
    const size_t c = V(*p).size();
    EXPECT_GT(c, 50u);
    EXPECT_LE(c, size_t(CvxAttrText::kMaxGlyphPoints) + 2);
    for (const CvxVector3D& v : V(*p))
        ASSERT_TRUE(std::isfinite(v.x()) && std::isfinite(v.y()));
}

// ---- lines and the block ----------------------------------------------------------------------------------

TEST_F(Texts, LinesFollowEachOtherBySpacing)
{
    SetFloat(*m_pStyle, CvxAttrFontStyle::kPropSpacing, 1.5f);
    CvxAttrText* p = Make({"I", "I"});
    const std::vector<CvxVector3D> v = V(*p);
    ASSERT_EQ(v.size(), 8u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i + 4].x(), v[i].x());
        EXPECT_FLOAT_EQ(v[i + 4].y(), v[i].y() - 1.5f);
    }
}

TEST_F(Texts, LengthStretchesALineAndMaxExtentCompressesTheBlock)
{
    // "I" advances 604/2048 em: at this size its line is 2 long, and "IIII" is 8 long.
    const float fSize = 2.0f * 2048.0f / 604.0f;
    SetFloat(*m_pStyle, CvxAttrFontStyle::kPropSize, fSize);
    CvxAttrText* p = Make({"I"});
    const std::vector<CvxVector3D> v = V(*p);
    p->SetImmediatePropertyValue(CvxPropertyValueFloat(4.0f), {CvxAttrText::kPropLength, 0});
    const std::vector<CvxVector3D> w = V(*p);
    ASSERT_EQ(w.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i)
    {
        EXPECT_FLOAT_EQ(w[i].x(), 2.0f * v[i].x());
        EXPECT_EQ(w[i].y(), v[i].y());
    }
    // MaxExtent 1 over a longest line of 4: everything a quarter as wide.
    SetFloat(*p, CvxAttrText::kPropMaxExtent, 1.0f);
    const std::vector<CvxVector3D> x = V(*p);
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_FLOAT_EQ(x[i].x(), 0.25f * w[i].x());
    // A MaxExtent the lines stay within changes nothing; Length 0 leaves a line as it is.
    SetFloat(*p, CvxAttrText::kPropMaxExtent, 100.0f);
    p->SetImmediatePropertyValue(CvxPropertyValueFloat(0.0f), {CvxAttrText::kPropLength, 0});
    EXPECT_EQ(V(*p), v);
}

TEST_F(Texts, MinorJustificationPlacesTheBlock)
{
    // First baseline at 0 (the default), then the block's middle and end relative to the pen's start.
    CvxAttrText* p = Make({"I", "I"});
    const float h = 1493.0f / 2048.0f;
    struct
    {
        int32_t iMinor;
        float fShift; // against "begin", which leaves the first line's top at 0
    } const kCases[] = {{CvxAttrFontStyle::kJustifyFirst, h}, {1, 0.0f}, {2, 1.0f}, {3, 2.0f}};
    SetInt(*m_pStyle, CvxAttrFontStyle::kPropMinorJustify, 1);
    const std::vector<CvxVector3D> begin = V(*p);
    for (const auto& c : kCases)
    {
        SetInt(*m_pStyle, CvxAttrFontStyle::kPropMinorJustify, c.iMinor);
        const std::vector<CvxVector3D> v = V(*p);
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_NEAR(v[i].y() - begin[i].y(), c.fShift, 1e-6f) << c.iMinor << " " << i;
    }
}

TEST_F(Texts, ReversedAndVerticalTextRunTheOtherWays)
{
    CvxAttrText* p = Make({"II"});
    const std::vector<CvxVector3D> forward = V(*p);
    ASSERT_EQ(forward.size(), 8u);
    // Right to left: the second glyph lies left of the first.
    SetInt(*m_pStyle, CvxAttrFontStyle::kPropReverseHorizontal, 1);
    std::vector<CvxVector3D> v = V(*p);
    EXPECT_LT(v[4].x(), v[0].x());
    EXPECT_LE(v[0].x(), 0.0f + 1e-6f);
    // Top down: the second glyph lies below the first, one font height further.
    SetInt(*m_pStyle, CvxAttrFontStyle::kPropReverseHorizontal, 0);
    SetInt(*m_pStyle, CvxAttrFontStyle::kPropHorizontal, 0);
    v = V(*p);
    EXPECT_FLOAT_EQ(v[4].x(), v[0].x());
    EXPECT_FLOAT_EQ(v[0].y() - v[4].y(), 1.6953125f);
    // Bottom up: above it.
    SetInt(*m_pStyle, CvxAttrFontStyle::kPropReverseVertical, 1);
    v = V(*p);
    EXPECT_FLOAT_EQ(v[4].y() - v[0].y(), 1.6953125f);
}

// ---- what leaves the text empty, and when it is rebuilt
// -------------------------------------------------------

TEST_F(Texts, WithoutAUsableStyleFontOrLineTheTextIsEmpty)
{
    CvxAttrText* p = Make({"I"});
    ASSERT_EQ(V(*p).size(), 4u);
    SetInt(*p, CvxAttrText::kPropFontStyleID, 999999);
    EXPECT_TRUE(V(*p).empty());
    EXPECT_TRUE(Vectors(p->Normals(p->Vertices(nullptr), nullptr)).empty());
    // An entity without a font style, the text's own entity with one, no lines, no font, a resolution of 0.
    SetInt(*p, CvxAttrText::kPropFontStyleID, m_pEntity->ID());
    EXPECT_TRUE(V(*p).empty());
    auto* pOwn = new CvxAttrFontStyle(m_pEntity);
    SetString(*pOwn, CvxAttrFontStyle::kPropFontFileName, kSans);
    EXPECT_EQ(V(*p).size(), 4u);
    SetInt(*p, CvxAttrText::kPropResolution, 0);
    EXPECT_TRUE(V(*p).empty());
    SetInt(*p, CvxAttrText::kPropResolution, 3);
    SetString(*pOwn, CvxAttrFontStyle::kPropFontFileName, "NoSuchFont.ttf");
    EXPECT_TRUE(V(*p).empty());
    SetString(*pOwn, CvxAttrFontStyle::kPropFontFileName, kSans);
    p->SetImmediatePropertyValue(CvxPropertyValueInt(0), {CvxAttrText::kPropString, -1});
    EXPECT_TRUE(V(*p).empty());
}

// What a reader records of a world's file: only its URL.
class CvxWorldFile : public CvxFileInfo
{
public:
    explicit CvxWorldFile(const char* pszURL) : m_strURL(pszURL) {}
    const CvxString& strURL() const override { return m_strURL; }

private:
    CvxString m_strURL;
};

TEST_F(Texts, AWorldFromARemoteLocationNamesFontsOnlyInTheFontFolder)
{
    CvxAttrText* p = Make({"I"});
    m_pWorld->SetFileInfo(new CvxWorldFile("http://example.com/worlds/text.wrl"));
    p->Change();
    EXPECT_TRUE(V(*p).empty()); // a path is refused
    SetString(*m_pStyle, CvxAttrFontStyle::kPropFontFileName, "DejaVuSans.ttf");
    EXPECT_TRUE(V(*p).empty()); // no font folder
    new CvxRegistryString(CvxString(u"Macros/FontPath"), CvxString(NIVREL_FONT_DIR));
    p->Change();
    EXPECT_EQ(V(*p).size(), 4u);
    // A world read from a local file takes the path as it stands.
    m_pWorld->SetFileInfo(new CvxWorldFile("file:///tmp/text.wrl"));
    SetString(*m_pStyle, CvxAttrFontStyle::kPropFontFileName, kSans);
    EXPECT_EQ(V(*p).size(), 4u);
    delete CvxCore::Registry().Find(CvxString(u"Macros/FontPath"));
}

TEST_F(Texts, WithoutFrontFacesTheFontIsOpenedButNothingBuilt)
{
    CvxAttrText* p = Make({"I"});
    SetInt(*p, CvxAttrText::kPropFrontFace, 0);
    EXPECT_TRUE(V(*p).empty());
    EXPECT_EQ(Facets(*p), 0);
    EXPECT_EQ(Vectors(p->Normals(p->Vertices(nullptr), nullptr)), (std::vector<CvxVector3D>{{0, 0, 1}}));
    // With every face off nothing is opened at all.
    SetInt(*p, CvxAttrText::kPropBackFace, 0);
    SetInt(*p, CvxAttrText::kPropEdges, 0);
    EXPECT_TRUE(Vectors(p->Normals(p->Vertices(nullptr), nullptr)).empty());
}

TEST_F(Texts, AChangeOfTheTextOrItsStyleRebuildsOnTheNextRead)
{
    CvxAttrText* p = Make({"I"});
    const float y = V(*p)[0].y() + V(*p)[1].y() + V(*p)[2].y() + V(*p)[3].y();
    const uint32_t uBuilt = p->EvaluatedChange();
    EXPECT_EQ(V(*p).size(), 4u);
    EXPECT_EQ(p->EvaluatedChange(), uBuilt); // reading again builds nothing
    SetFloat(*m_pStyle, CvxAttrFontStyle::kPropSize, 2.0f);
    const std::vector<CvxVector3D> v = V(*p);
    EXPECT_GT(p->EvaluatedChange(), uBuilt);
    EXPECT_FLOAT_EQ(v[0].y() + v[1].y() + v[2].y() + v[3].y(), 2.0f * y);
    // The script function rebuilds a text that changed and leaves anything else alone.
    SetFloat(*m_pStyle, CvxAttrFontStyle::kPropSize, 1.0f);
    CvxExecutorState state(m_pWorld, nullptr);
    state.PushAttributeID(p->AttributeID());
    CvxAttrText::ScriptEvaluate(&state);
    EXPECT_EQ(p->NumOFacets(nullptr), 2);
    const uint32_t uScript = p->EvaluatedChange();
    state.PushAttributeID(m_pStyle->AttributeID());
    CvxAttrText::ScriptEvaluate(&state);
    EXPECT_EQ(p->EvaluatedChange(), uScript);
}

// ---- properties, copies, renumbering ----------------------------------------------------------------------

TEST_F(Texts, PropertiesReadAndWriteByID)
{
    CvxAttrText* p = Make({"A", "B"});
    CvxPropertyValueInt count;
    p->GetImmediatePropertyValue(&count, {CvxAttrText::kPropString, -1});
    EXPECT_EQ(count.Int(), 2);
    CvxPropertyValueString line;
    p->GetImmediatePropertyValue(&line, {CvxAttrText::kPropString, 1});
    EXPECT_EQ(line.String(), CvxString("B"));
    // Reading past the end grows the list; a count or index beyond the limit is refused.
    p->GetImmediatePropertyValue(&line, {CvxAttrText::kPropString, 4});
    p->GetImmediatePropertyValue(&count, {CvxAttrText::kPropString, -1});
    EXPECT_EQ(count.Int(), 5);
    EXPECT_THROW(p->GetImmediatePropertyValue(&line, {CvxAttrText::kPropString, kMaxElements}),
                 XvxPropertyValueIndex);
    EXPECT_THROW(
        p->SetImmediatePropertyValue(CvxPropertyValueInt(kMaxElements + 1), {CvxAttrText::kPropLength, -1}),
        XvxPropertyValueIndex);
    // The font style reads as the text's world and the ID, and writing it stores the ID.
    CvxPropertyValueEntityID style;
    p->GetImmediatePropertyValue(&style, {CvxAttrText::kPropFontStyle});
    EXPECT_EQ(style.EntityID(), CvxEntityID(m_pWorld->ID(), m_pStyle->Entity()->ID()));
    p->SetImmediatePropertyValue(CvxPropertyValueEntityID(CvxEntityID(m_pWorld->ID(), 77)),
                                 {CvxAttrText::kPropFontStyle});
    EXPECT_EQ(GetInt(*p, CvxAttrText::kPropFontStyleID), 77);
    EXPECT_THROW(GetInt(*p, 11), XvxPropertyValueID);
    EXPECT_THROW(GetInt(*m_pStyle, 9), XvxPropertyValueID);
    // The properties are reached by name through the descriptions too.
    CvxPropertyValueFloat size;
    m_pStyle->GetNamedPropertyValue(CvxString("Size"), &size);
    EXPECT_EQ(size.Float(), 1.0f);
    m_pStyle->SetNamedPropertyValue(CvxString("MinorJustify"), CvxPropertyValueInt(2));
    EXPECT_EQ(m_pStyle->iMinorJustify(), 2);
    p->SetNamedPropertyValue(CvxString("MaxExtent"), CvxPropertyValueFloat(3.0f));
    CvxPropertyValueFloat extent;
    p->GetNamedPropertyValue(CvxString("MaxExtent"), &extent);
    EXPECT_EQ(extent.Float(), 3.0f);
}

TEST_F(Texts, TheDescriptionsListThePropertiesInTheirOrder)
{
    struct SvxSeen
    {
        std::string strName;
        int32_t type, usage, id, count;
        bool operator==(const SvxSeen&) const = default;
    };
    const auto Seen = [](const char* pszPath)
    {
        std::vector<SvxSeen> seen;
        CvxDescription* pDescription = Description(pszPath);
        if (pDescription == nullptr)
            return seen;
        CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties();
        for (CvxAttributeProperty* p = it.This(); p != nullptr; p = it.Next())
            seen.push_back({p->Name().Latin1(), p->Type(), p->Usage(), p->ID(), p->Index()});
        return seen;
    };
    EXPECT_EQ(Seen("Attributes/Geometry/Text"), (std::vector<SvxSeen>{{"Name", 5, 1, -29, 1},
                                                                      {"Entity", 77, 1, -20, 1},
                                                                      {"String", 37, -1, 1, 0},
                                                                      {"FrontFace", 1, -1, 2, 0},
                                                                      {"BackFace", 1, -1, 3, 0},
                                                                      {"Edges", 1, -1, 4, 0},
                                                                      {"Resolution", 1, -1, 5, 0},
                                                                      {"Depth", 2, -1, 6, 0},
                                                                      {"Length", 34, -1, 7, 0},
                                                                      {"MaxExtent", 2, -1, 8, 0},
                                                                      {"FontStyleID", 1, -2, 10, 1},
                                                                      {"FontStyle", 13, 1, 9, 1},
                                                                      {"Evaluate", 10, 1, 0, 1}}));
    EXPECT_EQ(Seen("Attributes/Geometry/FontStyle"), (std::vector<SvxSeen>{{"Name", 5, 1, -29, 1},
                                                                           {"Entity", 77, 1, -20, 1},
                                                                           {"FontFileName", 5, -1, 1, 0},
                                                                           {"Horizontal", 1, -1, 8, 0},
                                                                           {"ReverseHorizontal", 1, -1, 2, 0},
                                                                           {"ReverseVertical", 1, -1, 3, 0},
                                                                           {"Size", 2, -1, 6, 0},
                                                                           {"Spacing", 2, -1, 7, 0},
                                                                           {"MajorJustify", 1, -1, 4, 0},
                                                                           {"MinorJustify", 1, -1, 5, 0}}));
}

TEST_F(Texts, ACopyIsEvaluatedAndRenumberingTranslatesTheStyle)
{
    CvxAttrText* p = Make({"I"});
    CvxRenumber renumber;
    std::unique_ptr<CvxAttribute> pCopy(p->Duplicate(renumber));
    auto* pText = dynamic_cast<CvxAttrText*>(pCopy.get());
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->FontStyleID(), p->FontStyleID());
    EXPECT_EQ(V(*pText), V(*p));
    int32_t idNew = 0;
    EXPECT_TRUE(renumber.RenumberAttributeID(p->ID(), idNew));
    EXPECT_EQ(idNew, pText->ID());

    // A renumbering that moves the style's entity moves the text's reference with it, and the text rebuilds.
    auto* pOther = new CvxAttrFontStyle(new CvxEntity(m_pWorld->pentRoot()));
    SetString(*pOther, CvxAttrFontStyle::kPropFontFileName, kSans);
    SetFloat(*pOther, CvxAttrFontStyle::kPropSize, 3.0f);
    const std::vector<CvxVector3D> before = V(*p);
    CvxRenumber moved;
    moved.AddAttributeID(m_pStyle->Entity()->ID(), pOther->Entity()->ID());
    p->Renumber(moved);
    EXPECT_EQ(p->FontStyleID(), pOther->Entity()->ID());
    EXPECT_FLOAT_EQ(V(*p)[0].x(), 3.0f * before[0].x());
    pCopy.reset();
}

} // namespace
} // namespace Quillomere::Test
