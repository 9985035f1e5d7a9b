// Tests of the TrueType font reader: DejaVu's fonts against FreeType (glyph indices, advances, kerning, the
// points of every Latin-1 glyph, composites included), the facts of DejaVu Sans, the cache and the font
// folder, contour flattening, and damaged fonts made from DejaVu Sans.
#include "Core/model/core.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "ShapeGen/ttfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifndef NIVREL_FONT_DIR
#error "NIVREL_FONT_DIR names the folder of the DejaVu fonts"
#endif
#ifndef NIVREL_FONT_SEEDS
#error "NIVREL_FONT_SEEDS names the folder of the small fonts the build makes"
#endif

namespace Quillomere
{
namespace
{

const std::string kFontDir = NIVREL_FONT_DIR;

std::string FontFile(const char* pszName)
{
    return kFontDir + "/" + pszName;
}

std::vector<unsigned char> ReadBytes(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

// The core, for the macros Open expands; every font opened is released after each test.
class Fonts : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CvxCore::RegisterResources(); }
    static void TearDownTestSuite() { CvxCore::FreeResources(); }
    void TearDown() override
    {
        CvxTTFont::ReleaseFontCache();
        delete CvxCore::Registry().Find(CvxString(u"Macros/FontPath"));
    }
    static void SetFontPath(const std::string& strPath)
    {
        delete CvxCore::Registry().Find(CvxString(u"Macros/FontPath"));
        new CvxRegistryString(CvxString(u"Macros/FontPath"), CvxString::FromUTF8(strPath));
    }
    static CvxTTFont* Open(const std::string& strName)
    {
        return CvxTTFont::Open(CvxString::FromUTF8(strName));
    }
};

// ---- against FreeType -------------------------------------------------------------------------------------

// A font as FreeType reads it, with the (3, 1) character map selected.
class CvxFreeTypeFace
{
public:
    explicit CvxFreeTypeFace(const std::string& strPath)
    {
        if (FT_Init_FreeType(&m_library) != 0 || FT_New_Face(m_library, strPath.c_str(), 0, &m_face) != 0)
            return;
        for (int i = 0; i < m_face->num_charmaps; ++i)
            if (m_face->charmaps[i]->platform_id == 3 && m_face->charmaps[i]->encoding_id == 1)
                FT_Set_Charmap(m_face, m_face->charmaps[i]);
    }
    ~CvxFreeTypeFace()
    {
        if (m_face != nullptr)
            FT_Done_Face(m_face);
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }
    FT_Face Face() const { return m_face; }
    // The glyph's unscaled outline, or null when FreeType cannot load it.
    FT_GlyphSlot Load(int32_t g) const
    {
        return FT_Load_Glyph(m_face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE) == 0 ? m_face->glyph
                                                                                     : nullptr;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

class FreeTypeOracle : public Fonts, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        m_pFont = Open(FontFile(GetParam()));
        m_pFace = std::make_unique<CvxFreeTypeFace>(FontFile(GetParam()));
        ASSERT_NE(m_pFont, nullptr);
        ASSERT_NE(m_pFace->Face(), nullptr);
    }
    CvxTTFont* m_pFont = nullptr;
    std::unique_ptr<CvxFreeTypeFace> m_pFace;
};

TEST_P(FreeTypeOracle, MapsEveryBMPCodeToFreeTypesGlyph)
{
    ASSERT_EQ(m_pFont->NumGlyphs(), m_pFace->Face()->num_glyphs);
    int32_t cMismatches = 0;
    for (int32_t c = 0; c <= 0xFFFF; ++c)
        if (m_pFont->GlyphIndex(c) != static_cast<int32_t>(FT_Get_Char_Index(m_pFace->Face(), c)) &&
            ++cMismatches < 10)
            ADD_FAILURE() << "code " << c;
    EXPECT_EQ(cMismatches, 0);
}

TEST_P(FreeTypeOracle, GivesEveryGlyphFreeTypesAdvance)
{
    int32_t cMismatches = 0;
    for (int32_t g = 0; g < m_pFont->NumGlyphs(); ++g)
    {
        const FT_GlyphSlot slot = m_pFace->Load(g);
        ASSERT_NE(slot, nullptr) << g;
        if (m_pFont->Metrics(g).iAdvanceWidth != slot->metrics.horiAdvance && ++cMismatches < 10)
            ADD_FAILURE() << "glyph " << g << ": " << m_pFont->Metrics(g).iAdvanceWidth << " against "
                          << slot->metrics.horiAdvance;
    }
    EXPECT_EQ(cMismatches, 0);
}

TEST_P(FreeTypeOracle, KernsEveryASCIIPairAsFreeType)
{
    const float fUnits = static_cast<float>(m_pFont->UnitsPerEm());
    for (int32_t a = 0x20; a < 0x7F; ++a)
        for (int32_t b = 0x20; b < 0x7F; ++b)
        {
            const int32_t ga = m_pFont->GlyphIndex(a), gb = m_pFont->GlyphIndex(b);
            FT_Vector v;
            ASSERT_EQ(FT_Get_Kerning(m_pFace->Face(), ga, gb, FT_KERNING_UNSCALED, &v), 0);
            ASSERT_EQ(m_pFont->Kerning(ga, gb), static_cast<float>(v.x) / fUnits)
                << static_cast<char>(a) << static_cast<char>(b);
        }
}

TEST_P(FreeTypeOracle, ParsesTheLatin1GlyphsPointForPointAsFreeType)
{
    int32_t cComposites = 0;
    for (int32_t c = 0x20; c <= 0xFF; ++c)
    {
        const int32_t g = m_pFont->GlyphIndex(c);
        cComposites += FT_Load_Glyph(m_pFace->Face(), static_cast<FT_UInt>(g),
                                     FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
                       m_pFace->Face()->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
        const FT_GlyphSlot slot = m_pFace->Load(g);
        ASSERT_NE(slot, nullptr) << c;
        const FT_Outline& outline = slot->outline;
        ASSERT_EQ(m_pFont->cContours(g), outline.n_contours) << "code " << c;
        int32_t iPoint = 0;
        for (int32_t k = 0; k < outline.n_contours; ++k)
        {
            const SvxTTContourPoints contour = m_pFont->Contour(g, k);
            ASSERT_EQ(iPoint + contour.cPoints, outline.contours[k] + 1) << "code " << c << " contour " << k;
            for (int32_t i = 0; i < contour.cPoints; ++i, ++iPoint)
            {
                const SvxTTPoint& p = contour.pPoints[i];
                ASSERT_EQ(p.x, outline.points[iPoint].x) << "code " << c << " point " << iPoint;
                ASSERT_EQ(p.y, outline.points[iPoint].y) << "code " << c << " point " << iPoint;
                ASSERT_EQ(p.fOffCurve == 0, (outline.tags[iPoint] & FT_CURVE_TAG_ON) != 0)
                    << "code " << c << " point " << iPoint;
            }
        }
    }
    // The accented letters of Latin-1 are composites in every DejaVu font.
    EXPECT_GT(cComposites, 40);
}

INSTANTIATE_TEST_SUITE_P(DejaVu, FreeTypeOracle,
                         ::testing::Values("DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"),
                         [](const auto& info)
                         {
                             std::string str = info.param;
                             return str.substr(0, str.find('.'));
                         });

// The small fonts of ours the build makes: every glyph as FreeType loads it, composites nested, scaled and
// turned. FreeType moves each outline so that the left side bearing lies at x = xMin; the reader keeps the
// points as the font has them.
TEST(FreeTypeOnSmallFonts, EveryGlyphHasFreeTypesPoints)
{
    int32_t cFonts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NIVREL_FONT_SEEDS))
    {
        if (entry.path().extension() != ".ttf")
            continue;
        ++cFonts;
        const std::vector<unsigned char> ab = ReadBytes(entry.path().string());
        std::unique_ptr<CvxTTFont> pFont(CvxTTFont::Parse(ab.data(), static_cast<int64_t>(ab.size())));
        ASSERT_NE(pFont, nullptr) << entry.path();
        CvxFreeTypeFace face(entry.path().string());
        ASSERT_NE(face.Face(), nullptr);
        ASSERT_EQ(pFont->NumGlyphs(), face.Face()->num_glyphs);
        for (int32_t g = 0; g < pFont->NumGlyphs(); ++g)
        {
            const FT_GlyphSlot slot = face.Load(g);
            ASSERT_NE(slot, nullptr);
            const SvxTTGlyphMetrics m = pFont->Metrics(g);
            const int32_t dx = m.iLeftSideBearing - m.xMin;
            EXPECT_EQ(m.iAdvanceWidth, slot->metrics.horiAdvance) << entry.path() << " " << g;
            ASSERT_EQ(pFont->cContours(g), slot->outline.n_contours) << entry.path() << " " << g;
            int32_t iPoint = 0;
            for (int32_t k = 0; k < pFont->cContours(g); ++k)
            {
                const SvxTTContourPoints contour = pFont->Contour(g, k);
                ASSERT_EQ(iPoint + contour.cPoints, slot->outline.contours[k] + 1);
                for (int32_t i = 0; i < contour.cPoints; ++i, ++iPoint)
                {
                    EXPECT_EQ(contour.pPoints[i].x + dx, slot->outline.points[iPoint].x)
                        << entry.path() << " " << g;
                    EXPECT_EQ(contour.pPoints[i].y, slot->outline.points[iPoint].y)
                        << entry.path() << " " << g;
                }
            }
        }
        // The maps and vertical metrics of ours: 'A' to 'D' and U+00E9, advance heights 1000 - 10 g.
        const std::string strStem = entry.path().stem().string();
        if (strStem.rfind("format", 0) != 0)
            continue;
        EXPECT_EQ(pFont->GlyphIndex(u'D'), 5) << strStem;
        EXPECT_EQ(pFont->GlyphIndex(u'\u00E9'), 4) << strStem;
        EXPECT_EQ(pFont->pCMap()->Format(), strStem.find("format0") == 0 ? 0 : 4) << strStem;
        EXPECT_EQ(pFont->AdvanceHeight(2),
                  strStem.find("vmtx") != std::string::npos ? 0.98f : pFont->FontHeight())
            << strStem;
    }
    EXPECT_EQ(cFonts, 4);
}

// ---- DejaVu Sans and its siblings -------------------------------------------------------------------------

TEST_F(Fonts, DejaVuSansHasItsNamesMapsMetricsAndKerning)
{
    const CvxTTFont* pFont = Open(FontFile("DejaVuSans.ttf"));
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->strName(CvxTTFont::kNameUniqueID), CvxString("DejaVu Sans"));
    EXPECT_EQ(pFont->strName(1), CvxString("DejaVu Sans"));
    EXPECT_EQ(pFont->strName(2), CvxString("Book"));
    EXPECT_EQ(pFont->UnitsPerEm(), 2048);
    EXPECT_EQ(pFont->NumGlyphs(), 6253);

    const auto* pMap = dynamic_cast<const CvxCMapSegmentEncoding*>(pFont->pCMap());
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(pMap->cSegments(), 193);
    EXPECT_EQ(pFont->GlyphIndex(0xFFFF), 0);
    int32_t cMapped = 0;
    for (int32_t c = 0; c <= 0xFFFF; ++c)
        cMapped += pFont->GlyphIndex(c) != 0;
    EXPECT_EQ(cMapped, 5370);

    ASSERT_EQ(pFont->cKernSubtables(), 1);
    const auto* pKern = dynamic_cast<const CvxTTKernSubtableZero*>(pFont->pKernSubtable(0));
    ASSERT_NE(pKern, nullptr);
    EXPECT_EQ(pKern->cPairs(), 2727);
    const auto Kern = [pFont](char a, char b)
    { return pFont->Kerning(pFont->GlyphIndex(a), pFont->GlyphIndex(b)); };
    EXPECT_EQ(Kern('A', 'V'), -131.0f / 2048.0f);
    EXPECT_EQ(Kern('T', 'o'), -348.0f / 2048.0f);
    EXPECT_EQ(Kern('x', 'x'), 0.0f);

    const int32_t gI = pFont->GlyphIndex('I');
    EXPECT_EQ(gI, 44);
    EXPECT_EQ(pFont->AdvanceWidth(gI), 604.0f / 2048.0f);
    EXPECT_FALSE(pFont->HasVerticalMetrics());
    EXPECT_EQ(pFont->FontHeight(), 1.6953125f);
    EXPECT_EQ(pFont->AdvanceHeight(gI), 1.6953125f);
    // Outside the glyph table every metric is 0.
    EXPECT_EQ(pFont->AdvanceWidth(6253), 0.0f);
    EXPECT_EQ(pFont->AdvanceHeight(-1), 0.0f);
    EXPECT_EQ(pFont->GlyphWidth(70000), 0.0f);
}

TEST_F(Fonts, GlyphsHaveTheirContoursWithCompositesResolved)
{
    const CvxTTFont* pFont = Open(FontFile("DejaVuSans.ttf"));
    ASSERT_NE(pFont, nullptr);
    struct
    {
        char16_t c;
        int32_t cContours;
        int32_t cPoints;
    } const kCases[] = {{u'I', 1, 4}, {u'O', 2, -1}, {u'8', 3, -1}, {u'\u00E9', 3, 32}, {u' ', 0, 0}};
    for (const auto& c : kCases)
    {
        const int32_t g = pFont->GlyphIndex(c.c);
        EXPECT_EQ(pFont->cContours(g), c.cContours) << int(c.c);
        int32_t cPoints = 0;
        for (int32_t k = 0; k < pFont->cContours(g); ++k)
            cPoints += pFont->Contour(g, k).cPoints;
        if (c.cPoints >= 0)
        {
            EXPECT_EQ(cPoints, c.cPoints) << int(c.c);
        }
    }
    // 'é' is glyph 171: the 'e' as it is, then the acute moved by (139, 0).
    const int32_t gE = pFont->GlyphIndex(u'e');
    ASSERT_EQ(pFont->GlyphIndex(u'\u00E9'), 171);
    const SvxTTContourPoints e0 = pFont->Contour(gE, 0), eAcute0 = pFont->Contour(171, 0);
    ASSERT_EQ(e0.cPoints, eAcute0.cPoints);
    EXPECT_EQ(std::memcmp(e0.pPoints, eAcute0.pPoints, sizeof(SvxTTPoint) * e0.cPoints), 0);
    const SvxTTContourPoints accent = pFont->Contour(171, 2);
    ASSERT_GT(accent.cPoints, 0);
    EXPECT_GT(accent.pPoints[0].y, 1000);
}

TEST_F(Fonts, ExtraLightAndMathTeXGyreReadToo)
{
    const CvxTTFont* pLight = Open(FontFile("DejaVuSans-ExtraLight.ttf"));
    ASSERT_NE(pLight, nullptr);
    EXPECT_EQ(pLight->cContours(pLight->GlyphIndex('O')), 2);
    const CvxTTFont* pMath = Open(FontFile("DejaVuMathTeXGyre.ttf"));
    ASSERT_NE(pMath, nullptr);
    EXPECT_EQ(pMath->UnitsPerEm(), 1000);
    EXPECT_EQ(pMath->cKernSubtables(), 0);
    EXPECT_EQ(pMath->Kerning(pMath->GlyphIndex('A'), pMath->GlyphIndex('V')), 0.0f);
    EXPECT_GT(pMath->AdvanceWidth(pMath->GlyphIndex('A')), 0.0f);
}

TEST_F(Fonts, TheTwentyTwoFilesOpenToTwentyTwoFontsAndEachOpensOnce)
{
    std::set<const CvxTTFont*> fonts;
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kFontDir))
        if (entry.path().extension() == ".ttf")
        {
            files.insert(entry.path().string());
            const CvxTTFont* pFont = Open(entry.path().string());
            EXPECT_NE(pFont, nullptr) << entry.path();
            fonts.insert(pFont);
        }
    EXPECT_EQ(files.size(), 22u);
    EXPECT_EQ(fonts.size(), 22u);
    EXPECT_EQ(CvxTTFont::cCachedFonts(), 22);
    // Another name of one file, with the separators of a stored name, is the same font.
    EXPECT_EQ(Open(kFontDir + "\\..\\dejavu\\DejaVuSans.ttf"), Open(FontFile("DejaVuSans.ttf")));
    EXPECT_EQ(CvxTTFont::cCachedFonts(), 22);
    CvxTTFont::ReleaseFontCache();
    EXPECT_EQ(CvxTTFont::cCachedFonts(), 0);
}

TEST_F(Fonts, ABareNameIsFoundInTheFontFolder)
{
    // Without a font folder a relative name is looked for nowhere else (not below the root folder).
    EXPECT_EQ(Open("DejaVuSans.ttf"), nullptr);
    EXPECT_EQ(Open(kFontDir.substr(1) + "/DejaVuSans.ttf"), nullptr);
    SetFontPath(kFontDir);
    const CvxTTFont* pFont = Open("DejaVuSans.ttf");
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont, Open(FontFile("DejaVuSans.ttf")));
    // From a remote world only bare names are taken, and only in the font folder.
    EXPECT_EQ(CvxTTFont::Open(CvxString("DejaVuSans.ttf"), true), pFont);
    for (const char* pszName : {"", ".", "..", "dejavu/DejaVuSans.ttf", "..\\dejavu\\DejaVuSans.ttf"})
        EXPECT_EQ(CvxTTFont::Open(CvxString(pszName), true), nullptr) << pszName;
    EXPECT_EQ(CvxTTFont::Open(CvxString::FromUTF8(FontFile("DejaVuSans.ttf")), true), nullptr);
    EXPECT_EQ(Open(kFontDir), nullptr);
    EXPECT_EQ(Open(FontFile("NoSuchFont.ttf")), nullptr);
}

// ---- flattening -------------------------------------------------------------------------------------------

std::vector<std::pair<float, float>> Flatten(const CvxTTFont& font, std::vector<SvxTTPoint> points, int32_t r)
{
    CvxPolygonGeneral2D poly;
    font.FlattenContour({points.data(), static_cast<int32_t>(points.size())}, poly, r);
    std::vector<std::pair<float, float>> a;
    for (int32_t i = 0; i < poly.cVertices(); ++i)
        a.emplace_back(poly[i].x(), poly[i].y());
    return a;
}

TEST_F(Fonts, FlatteningFollowsTheSixCases)
{
    const CvxTTFont* pFont = Open(FontFile("DejaVuSans.ttf"));
    ASSERT_NE(pFont, nullptr);
    using Points = std::vector<std::pair<float, float>>;
    // On, off, on at resolution 4: the start, the curve at 1/4, 1/2, 3/4, the end.
    EXPECT_EQ(Flatten(*pFont, {{0, 0, 0}, {1024, 2048, 1}, {2048, 0, 0}}, 4),
              (Points{{0, 0}, {0.25f, 0.375f}, {0.5f, 0.5f}, {0.75f, 0.375f}, {1, 0}}));
    // A square of four on-curve points stays four points; two points on a line are two.
    EXPECT_EQ(Flatten(*pFont, {{0, 0, 0}, {2048, 0, 0}, {2048, 2048, 0}, {0, 2048, 0}}, 3),
              (Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(Flatten(*pFont, {{0, 0, 0}, {2048, 0, 0}}, 3), (Points{{0, 0}, {1, 0}}));
    // Fewer than two points give nothing; a closing point equal to the first is dropped.
    EXPECT_EQ(Flatten(*pFont, {{0, 0, 0}}, 3), Points{});
    EXPECT_EQ(Flatten(*pFont, {{0, 0, 0}, {2048, 0, 0}, {0, 0, 0}}, 3), (Points{{0, 0}, {1, 0}}));
    // Two off-curve points in a row meet at their midpoint: on, off, off, on at resolution 2.
    EXPECT_EQ(Flatten(*pFont, {{0, 0, 0}, {0, 2048, 1}, {2048, 2048, 1}, {2048, 0, 0}}, 2),
              (Points{{0, 0}, {0.125f, 0.75f}, {0.5f, 1.0f}, {0.875f, 0.75f}, {1.0f, 0.0f}}));
    // Resolution 0 emits no curve points.
    EXPECT_EQ(Flatten(*pFont, {{0, 0, 0}, {1024, 2048, 1}, {2048, 0, 0}}, 0), (Points{{1.0f, 0.0f}}));
}

TEST_F(Fonts, OutlinesRunCounterClockwiseAroundHolesThatRunClockwise)
{
    const CvxTTFont* pFont = Open(FontFile("DejaVuSans.ttf"));
    ASSERT_NE(pFont, nullptr);
    CvxDynArray<CvxPolygonGeneral2D> apoly;
    pFont->GlyphOutline(u'O', apoly, 3);
    ASSERT_EQ(apoly.Count(), 2);
    const int32_t iOuter = apoly[0].Orientation() == CvxPolygonGeneral2D::kCounterClockwise ? 0 : 1;
    EXPECT_EQ(apoly[iOuter].Orientation(), CvxPolygonGeneral2D::kCounterClockwise);
    EXPECT_EQ(apoly[1 - iOuter].Orientation(), CvxPolygonGeneral2D::kClockwise);
    EXPECT_EQ(apoly[iOuter].Contains(apoly[1 - iOuter]), 1);
    EXPECT_EQ(apoly[0].cVertices(), 24);
    EXPECT_EQ(apoly[1].cVertices(), 24);
    // 'I' is its four corners in reverse order.
    apoly.SetCount(0);
    pFont->GlyphOutline(u'I', apoly, 3);
    ASSERT_EQ(apoly.Count(), 1);
    const SvxTTContourPoints i = pFont->Contour(pFont->GlyphIndex(u'I'), 0);
    ASSERT_EQ(apoly[0].cVertices(), 4);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(apoly[0][k].x(), i.pPoints[3 - k].x / 2048.0f) << k;
    // A glyph index outside the table outlines to nothing.
    apoly.SetCount(0);
    pFont->GlyphIndexOutline(6253, apoly, 3);
    pFont->GlyphIndexOutline(-1, apoly, 3);
    EXPECT_EQ(apoly.Count(), 0);
}

// ---- damaged fonts ----------------------------------------------------------------------------------------

// DejaVu Sans as bytes, with where its tables are, for damaging it.
class DamagedFonts : public Fonts
{
protected:
    void SetUp() override
    {
        m_ab = ReadBytes(FontFile("DejaVuSans.ttf"));
        ASSERT_GT(m_ab.size(), 1000u);
    }
    uint32_t U16(size_t i) const { return (uint32_t(m_ab[i]) << 8) | m_ab[i + 1]; }
    uint32_t U32(size_t i) const { return (U16(i) << 16) | U16(i + 2); }
    void Put16(size_t i, uint32_t v)
    {
        m_ab[i] = uint8_t(v >> 8);
        m_ab[i + 1] = uint8_t(v);
    }
    void Put32(size_t i, uint32_t v)
    {
        Put16(i, v >> 16);
        Put16(i + 2, v & 0xFFFF);
    }
    // The directory record of a table (its offset at +8, its length at +12).
    size_t Record(const char* pszTag) const
    {
        for (size_t k = 0; k < U16(4); ++k)
            if (std::memcmp(&m_ab[12 + 16 * k], pszTag, 4) == 0)
                return 12 + 16 * k;
        ADD_FAILURE() << pszTag;
        return 0;
    }
    size_t Table(const char* pszTag) const { return U32(Record(pszTag) + 8); }
    // Where glyph g's bytes begin ('loca' of DejaVu Sans is the long form).
    size_t Glyph(int32_t g) const { return Table("glyf") + U32(Table("loca") + 4 * size_t(g)); }
    std::unique_ptr<CvxTTFont> Parse() const
    {
        return std::unique_ptr<CvxTTFont>(CvxTTFont::Parse(m_ab.data(), static_cast<int64_t>(m_ab.size())));
    }
    // What a damaged font must still allow: every glyph outlined, every code and ASCII pair looked up.
    static void Exercise(const CvxTTFont& font)
    {
        CvxDynArray<CvxPolygonGeneral2D> apoly;
        for (int32_t g = 0; g < font.NumGlyphs(); ++g)
        {
            apoly.SetCount(0);
            font.GlyphIndexOutline(g, apoly, 2);
            (void)font.AdvanceWidth(g);
            (void)font.AdvanceHeight(g);
        }
        for (int32_t c = 0; c <= 0xFFFF; c += 7)
            EXPECT_LT(font.GlyphIndex(c), std::max(font.NumGlyphs(), 65536));
        for (int32_t a = 0; a < 300; a += 3)
            (void)font.Kerning(a, 300 - a);
    }

    std::vector<unsigned char> m_ab;
};

TEST_F(DamagedFonts, TruncatedFilesGiveNullOrAUsableFont)
{
    const std::vector<unsigned char> ab = m_ab;
    for (size_t c : {size_t(0), size_t(3), size_t(12), size_t(100), size_t(400), ab.size() / 7, ab.size() / 3,
                     ab.size() / 2, ab.size() - 1})
    {
        m_ab.assign(ab.begin(), ab.begin() + static_cast<std::ptrdiff_t>(c));
        if (std::unique_ptr<CvxTTFont> pFont = Parse())
            Exercise(*pFont);
    }
}

TEST_F(DamagedFonts, TablesPastTheEndAreAbsent)
{
    // A 'glyf' that claims to run past the file: no outlines, the rest as it was.
    Put32(Record("glyf") + 12, static_cast<uint32_t>(m_ab.size()));
    std::unique_ptr<CvxTTFont> pFont = Parse();
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->cContours(pFont->GlyphIndex('O')), 0);
    EXPECT_EQ(pFont->AdvanceWidth(44), 604.0f / 2048.0f);
    Exercise(*pFont);
    // A 'head' beyond the end leaves no usable font.
    Put32(Record("head") + 8, 0xFFFFFFF0u);
    EXPECT_EQ(Parse(), nullptr);
}

TEST_F(DamagedFonts, UnitsPerEmOutsideItsRangeLeavesNoFont)
{
    for (uint32_t u : {0u, 15u, 16385u, 65535u})
    {
        Put16(Table("head") + 18, u);
        EXPECT_EQ(Parse(), nullptr) << u;
    }
    Put16(Table("head") + 18, 16);
    EXPECT_NE(Parse(), nullptr);
}

TEST_F(DamagedFonts, GlyphsBeyondLocaAreEmpty)
{
    Put16(Table("maxp") + 4, 65535);
    std::unique_ptr<CvxTTFont> pFont = Parse();
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->NumGlyphs(), 65535);
    EXPECT_EQ(pFont->cContours(6253), 0);
    EXPECT_EQ(pFont->cContours(pFont->GlyphIndex('O')), 2);
    Exercise(*pFont);
}

TEST_F(DamagedFonts, ACMapSegmentReachingOutsideItsSubtableMapsToGlyphZero)
{
    // The (3, 1) subtable's last segments get idRangeOffsets far past its end.
    const size_t iCMap = Table("cmap");
    size_t iSub = 0;
    for (size_t k = 0; k < U16(iCMap + 2); ++k)
        if (U16(iCMap + 4 + 8 * k) == 3 && U16(iCMap + 6 + 8 * k) == 1)
            iSub = iCMap + U32(iCMap + 8 + 8 * k);
    ASSERT_NE(iSub, 0u);
    const uint32_t cSegX2 = U16(iSub + 6);
    const size_t iRange = iSub + 16 + 3 * size_t(cSegX2);
    for (uint32_t s = 0; s < cSegX2 / 2; ++s)
        Put16(iRange + 2 * s, 0xFFFE);
    std::unique_ptr<CvxTTFont> pFont = Parse();
    ASSERT_NE(pFont, nullptr);
    Exercise(*pFont);
    // A segment count larger than the subtable holds is cut to what it holds.
    Put16(iSub + 6, 0xFFFE);
    pFont = Parse();
    ASSERT_NE(pFont, nullptr);
    Exercise(*pFont);
}

TEST_F(DamagedFonts, ACompositeContainingItselfSkipsThatComponent)
{
    // 'é' (glyph 171) names the 'e' first: make it name itself.
    const size_t iGlyph = Glyph(171);
    ASSERT_EQ(static_cast<int16_t>(U16(iGlyph)), -1);
    Put16(iGlyph + 12, 171);
    std::unique_ptr<CvxTTFont> pFont = Parse();
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->cContours(171), 1); // the acute alone
    Exercise(*pFont);
}

TEST_F(DamagedFonts, ThirtyTwoThousandContoursAreDamageNotWork)
{
    const size_t iGlyph = Glyph(Parse()->GlyphIndex('O'));
    Put16(iGlyph, 32767);
    std::unique_ptr<CvxTTFont> pFont = Parse();
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->cContours(pFont->GlyphIndex('O')), 0);
    EXPECT_EQ(pFont->cContours(pFont->GlyphIndex('I')), 1);
    Exercise(*pFont);
}

} // namespace
} // namespace Quillomere
