// Tests that nivrel render draws a world alike through the software renderer, its Direct3D path and the
// OpenGL renderer: the example worlds, textured, nearly to the pixel, and small VRML97 worlds lit and
// coloured as VRML97 says (a Material's shininess as the specular exponent over 128, the scope of a
// DirectionalLight, lines and points unlit, the bound Background in its own colours beyond the far plane)
// to the same pixels in each.
#include "Host/tests/pictures.h"
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace NivrelTesting
{

using Quillomere::Test::Quote;
using Quillomere::Test::RunNivrelIn;
using SvxRun = Quillomere::Test::SvxNivrelRun;
namespace
{

constexpr int32_t kWidth = 64, kHeight = 48;

// The ways nivrel render draws a frame: the option it takes besides the picture's size.
struct SvxRenderer
{
    const char* pszName;
    std::vector<std::string> astrOptions;
};

const SvxRenderer kRenderers[] = {
    {"software", {"--renderer", "software"}},
    // Mode 2 of the flags: the Direct3D path over the TL device.
    {"direct3d", {"--flags", "0x02020F24"}},
    {"opengl", {"--renderer", "opengl"}},
};

// A box of the picture (inclusive), and the colour that every pixel of it, or at least one (a line or a
// point crossing it), has within the tolerance.
struct SvxProbe
{
    int32_t x0, y0, x1, y1;
    std::vector<int> colour;
    bool fEvery = true;
    int iTolerance = 3;
};

struct SvxWorldCase
{
    const char* pszName;
    std::string strWorld;
    std::vector<SvxProbe> aProbes;
};

std::string Describe(const std::vector<int>& p)
{
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

void ExpectProbe(const SvxPicture& picture, const SvxProbe& probe, const std::string& strWhere)
{
    bool fSome = false, fEvery = true;
    std::vector<int> worst;
    for (int32_t y = probe.y0; y <= probe.y1; ++y)
        for (int32_t x = probe.x0; x <= probe.x1; ++x)
        {
            const std::vector<int> p = PixelAt(picture, x, y);
            const bool fClose = Close(p, probe.colour, probe.iTolerance);
            fSome = fSome || fClose;
            fEvery = fEvery && fClose;
            if (!fClose && worst.empty())
                worst = p;
        }
    if (probe.fEvery)
        EXPECT_TRUE(fEvery) << strWhere << ": " << Describe(worst) << ", not " << Describe(probe.colour);
    else
        EXPECT_TRUE(fSome) << strWhere << ": no pixel of " << Describe(probe.colour);
}

class RenderVRML : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("nivrel_render_vrml_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Draws every world through every renderer and checks its probes.
    void ExpectPictures(const std::vector<SvxWorldCase>& aCases)
    {
        for (const SvxWorldCase& c : aCases)
        {
            std::ofstream((m_folder / "world.wrl").string()) << "#VRML V2.0 utf8\n" << c.strWorld;
            for (const SvxRenderer& renderer : kRenderers)
            {
                std::vector<std::string> astrArgs = {
                    "render",    "world.wrl", "-o",
                    "world.png", "--size",    std::to_string(kWidth) + "x" + std::to_string(kHeight)};
                astrArgs.insert(astrArgs.end(), renderer.astrOptions.begin(), renderer.astrOptions.end());
                const SvxRun run = RunNivrelIn(m_folder.string(), astrArgs, "MESA_SHADER_CACHE_DISABLE=true");
                const std::string strWhere = std::string(c.pszName) + ", " + renderer.pszName;
                ASSERT_EQ(run.iStatus, 0) << strWhere << ": " << run.strErr;
                const SvxPicture picture = ReadPicture((m_folder / "world.png").string());
                ASSERT_EQ(picture.abPixels.size(), size_t(kWidth * kHeight * 3)) << strWhere;
                for (const SvxProbe& probe : c.aProbes)
                    ExpectProbe(picture, probe, strWhere);
            }
        }
    }

    std::filesystem::path m_folder;
};

TEST_F(RenderVRML, TheExampleWorldsAndTexturedWorldsLookAlikeThroughEveryRenderer)
{
    // Textures that repeat and textures clamped at their edges (the texture coordinates run past both ends),
    // of a size that is no power of two and of one that is less than the level 0 of 8 texels.
    std::ofstream((m_folder / "clamped.wrl").string())
        << "#VRML V2.0 utf8\nViewpoint { position 0 1 4 orientation 1 0 0 -0.3 }\n"
           "Shape { appearance Appearance { material Material { diffuseColor 1 1 0 }\n"
           "    texture PixelTexture { image 3 2 3 0xFF0000 0x00FF00 0x0000FF 0xFFFFFF 0x000000 0xFF00FF\n"
           "      repeatS FALSE repeatT FALSE } }\n"
           "  geometry IndexedFaceSet { coord Coordinate { point [ -1.5 -1 0, 1.5 -1 0, 1.5 1 0, -1.5 1 0 ] "
           "}\n"
           "    coordIndex [ 0 1 2 3 -1 ] texCoord TextureCoordinate { point [ -0.5 -0.5, 1.5 -0.5, 1.5 1.5, "
           "-0.5 1.5 ] }\n    texCoordIndex [ 0 1 2 3 -1 ] } }\n"
           "Transform { translation 0 -1.3 0 children Shape { appearance Appearance { material Material { }\n"
           "    texture PixelTexture { image 2 2 1 0x20 0xE0 0xE0 0x20 }\n"
           "    textureTransform TextureTransform { scale 5 5 } } geometry Box { size 4 0.2 4 } } }\n";
    // A sky and a ground of several bands, whose sphere the clipper cuts around the eye.
    std::ofstream((m_folder / "bands.wrl").string())
        << "#VRML V2.0 utf8\nViewpoint { position 0 0 5 }\n"
           "Background { skyColor [ 0 0.2 0.7, 0 0.5 1, 1 1 1 ] skyAngle [ 1.309, 1.571 ]\n"
           "  groundColor [ 0.1 0.1 0, 0.4 0.25 0.2, 0.6 0.6 0.6 ] groundAngle [ 1.309, 1.5 ] }\n";
    // At most one covered pixel in 200 more than 16 levels apart: texels are sampled at the same places and
    // filtered alike, and only the odd pixel along an edge falls the other way.
    const std::string strExamples = NIVREL_EXAMPLES_DIR;
    for (const std::string& strWorld :
         {strExamples + "/shapes.qws", strExamples + "/lamp.wrl", strExamples + "/triangles.qws",
          strExamples + "/demo.qws", (m_folder / "clamped.wrl").string(), (m_folder / "bands.wrl").string()})
        for (const char* pszFilter : {"", "bilinear"})
        {
            // The caller's flags as render's default, with bilinear filtering (0x8000) or without.
            const uint32_t uFlags = 0x20F24u | (*pszFilter != 0 ? 0x8000u : 0u);
            char szSoftware[16], szDirect3D[16];
            std::snprintf(szSoftware, sizeof szSoftware, "0x%X", uFlags);
            std::snprintf(szDirect3D, sizeof szDirect3D, "0x%X", uFlags | 0x02000000u);
            const std::vector<std::vector<std::string>> aastrRuns = {
                {"--flags", szSoftware},
                {"--flags", szDirect3D},
                {"--renderer", "opengl", "--flags", szSoftware}};
            std::vector<SvxPicture> aPictures;
            for (const std::vector<std::string>& astrOptions : aastrRuns)
            {
                std::vector<std::string> astrArgs = {"render", strWorld, "-o", "example.png"};
                astrArgs.insert(astrArgs.end(), astrOptions.begin(), astrOptions.end());
                const SvxRun run = RunNivrelIn(m_folder.string(), astrArgs, "MESA_SHADER_CACHE_DISABLE=true");
                ASSERT_EQ(run.iStatus, 0) << strWorld << " " << astrOptions.back() << ": " << run.strErr;
                aPictures.push_back(ReadPicture((m_folder / "example.png").string()));
            }
            for (size_t i = 1; i < aPictures.size(); ++i)
            {
                int64_t cCovered = 0;
                const double fShare = ShareBeyond(aPictures[0], aPictures[i], 16, cCovered);
                EXPECT_GE(fShare, 0.0) << strWorld << ": pictures of one size";
                EXPECT_LE(fShare, 0.005) << strWorld << " " << pszFilter << ", " << kRenderers[i].pszName
                                         << ": of " << cCovered << " covered pixels";
            }
        }
}

// A 2 x 2 square at the origin facing a viewer 3 away, filling the middle of the picture, with the
// appearance's fields; its corners are seen at cos a = 3 / sqrt (11) from its normal.
std::string Square(const std::string& strAppearance)
{
    return "Viewpoint { position 0 0 3 }\n"
           "Shape { appearance Appearance { " +
           strAppearance +
           " }\n"
           "  geometry IndexedFaceSet { coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 ] }\n"
           "    coordIndex [ 0 1 2 3 -1 ] } }\n";
}

TEST_F(RenderVRML, AMaterialsShininessIsTheSpecularExponentOver128)
{
    // Under the headlight at the eye every corner has diffuse cos a = 0.9045 and highlight (cos a) ^ 128s.
    const std::string strMaterial = "material Material { diffuseColor 0 0 1 specularColor 1 1 1 ";
    ExpectPictures({
        // (cos a) ^ 128 is nothing: the square is the diffuse blue alone, not white.
        {"shininess 1", Square(strMaterial + "shininess 1 }"), {{26, 18, 38, 30, {0, 0, 231}}}},
        // (cos a) ^ 6.4 = 0.526.
        {"shininess 0.05", Square(strMaterial + "shininess 0.05 }"), {{26, 18, 38, 30, {134, 134, 255}}}},
        // The default shininess 0.2: (cos a) ^ 25.6 = 0.077.
        {"default shininess", Square(strMaterial + "}"), {{26, 18, 38, 30, {20, 20, 251}}}},
    });
}

TEST_F(RenderVRML, ADirectionalLightLightsItsSiblingsAndTheirDescendantsOnly)
{
    // Boxes 2 wide seen from 8 away: 14 pixels across, their fronts facing the light down -z.
    const std::string strView = "NavigationInfo { headlight FALSE }\nViewpoint { position 0 0 8 }\n";
    const std::string strBox =
        "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } } geometry Box { } }";
    const std::vector<int> lit = {204, 204, 204}, dark = {0, 0, 0};
    ExpectPictures({
        {"scoped",
         strView + "Transform { translation -2.5 0.8 0 children [\n  DEF S " + strBox +
             "\n  DirectionalLight { direction 0 0 -1 intensity 0.8 }\n"
             "  Transform { translation 0 -2.3 0 children USE S }\n] }\n"
             "Transform { translation 2.5 0.8 0 children USE S }\n",
         {
             // The sibling before the light, and the copy below a sibling, are lit.
             {11, 16, 15, 20, lit},
             {11, 33, 15, 36, lit},
             // The same shape used outside the light's group is not.
             {48, 16, 52, 20, dark},
         }},
        {"at the top",
         strView +
             "DirectionalLight { direction 0 0 -1 intensity 0.5 }\n"
             "Transform { translation 2.5 0 0 children Transform { children " +
             strBox + " } }\n",
         {{48, 22, 52, 26, {128, 128, 128}}}},
    });
}

TEST_F(RenderVRML, LinesAndPointsAreDrawnUnlitInTheirEmissiveOrTheirOwnColours)
{
    // A light whose ambient and diffuse terms, with the headlight's, would change whatever they lit.
    std::string strWorld = "Viewpoint { position 0 0 3 }\n"
                           "DirectionalLight { direction 0 0 -1 intensity 0.3 ambientIntensity 1 }\n";
    const std::string strBlue = "material Material { diffuseColor 0 0 1 ";
    // A line across the picture at height y, 19.3 pixels a unit from row 24.
    const auto line = [](float y, const std::string& strAppearance, const std::string& strColour)
    {
        return "Shape { appearance Appearance { " + strAppearance +
               " } geometry IndexedLineSet {\n  coord Coordinate { point [ -1 " + std::to_string(y) +
               " 0, 1 " + std::to_string(y) + " 0 ] } coordIndex [ 0 1 -1 ] " + strColour + " } }\n";
    };
    const auto point = [](float x, const std::string& strAppearance, const std::string& strColour)
    {
        return "Shape { appearance Appearance { " + strAppearance +
               " } geometry PointSet { coord Coordinate { point [ " + std::to_string(x) + " -0.9 0 ] } " +
               strColour + " } }\n";
    };
    strWorld += line(0.8f, strBlue + "emissiveColor 1 0 0 }", "");
    strWorld +=
        line(0.3f, strBlue + "emissiveColor 1 0 0 }", "color Color { color [ 0 1 0 ] } colorPerVertex FALSE");
    strWorld += line(-0.2f, strBlue + "}", "color Color { color [ 1 1 0 ] } colorIndex [ 0 0 -1 ]");
    strWorld += point(-1.0f, strBlue + "}", "color Color { color [ 0 1 1 ] }");
    strWorld += point(1.0f, strBlue + "emissiveColor 1 0 1 }", "");
    ExpectPictures({{"lines and points",
                     strWorld,
                     {
                         {24, 6, 40, 11, {255, 0, 0}, false},
                         {24, 16, 40, 21, {0, 255, 0}, false},
                         {24, 26, 40, 31, {255, 255, 0}, false},
                         {10, 39, 15, 44, {0, 255, 255}, false},
                         {49, 39, 54, 44, {255, 0, 255}, false},
                     }}});
}

TEST_F(RenderVRML, TheBoundBackgroundIsDrawnInItsOwnColoursBeyondTheFarPlane)
{
    const std::string strBox = "Shape { appearance Appearance { material Material { } } geometry Box { } }\n";
    ExpectPictures({
        {"sky",
         "Viewpoint { position 0 0 5 }\nBackground { skyColor 0.2 0.4 0.6 }\n" + strBox,
         {{0, 0, 63, 8, {51, 102, 153}}, {0, 40, 63, 47, {51, 102, 153}}}},
        // The far plane lies well inside the background's sphere.
        {"near visibility limit",
         "NavigationInfo { visibilityLimit 20 }\nViewpoint { position 0 0 5 }\n"
         "Background { skyColor 0 0 1 groundColor [ 0 1 0, 0 1 0 ] groundAngle [ 1.57 ] }\n" +
             strBox,
         {{0, 0, 63, 8, {0, 0, 255}}, {0, 40, 63, 47, {0, 255, 0}}}},
    });
}

// Worlds whose behaviour is an ECMAScript Script node: the example switch, driven by a TimeSensor through the
// script, shows the red box in the first half of its cycle and the blue sphere in the second; a script's
// initialize, run once the view has bound the world, sends what it sets along its route.
TEST_F(RenderVRML, ScriptNodesDriveTheWorldTheyRunIn)
{
    std::ofstream((m_folder / "initialize.wrl").string())
        << "#VRML V2.0 utf8\nViewpoint { position 0 0 6 }\n"
           "DEF S Switch { whichChoice -1 choice [ Shape { appearance Appearance { material Material {\n"
           "  diffuseColor 0 1 0 } } geometry Box { size 3 3 3 } } ] }\n"
           "DEF Starter Script { eventOut SFInt32 shown url \"javascript: function initialize() { shown = 0; "
           "}\" }\n"
           "ROUTE Starter.shown TO S.set_whichChoice\n";
    const struct
    {
        std::string strWorld;
        const char* pszTime;
        std::vector<int> colour;
    } aCases[] = {
        {std::string(NIVREL_EXAMPLES_DIR) + "/switcher.wrl", "0.5", {1, 0, 0}},
        {std::string(NIVREL_EXAMPLES_DIR) + "/switcher.wrl", "1.5", {0, 0, 1}},
        {std::string(NIVREL_EXAMPLES_DIR) + "/switcher.wrl", "2.7", {1, 0, 0}},
        {std::string(NIVREL_EXAMPLES_DIR) + "/switcher.wrl", "3.6", {0, 0, 1}},
        {(m_folder / "initialize.wrl").string(), "0", {0, 1, 0}},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run =
            RunNivrelIn(m_folder.string(),
                        {"render", c.strWorld, "-o", "scripted.png", "--size",
                         std::to_string(kWidth) + "x" + std::to_string(kHeight), "--time", c.pszTime},
                        "MESA_SHADER_CACHE_DISABLE=true");
        const std::string strWhere = c.strWorld + " at " + c.pszTime;
        ASSERT_EQ(run.iStatus, 0) << strWhere << ": " << run.strErr;
        const SvxPicture picture = ReadPicture((m_folder / "scripted.png").string());
        ASSERT_EQ(picture.abPixels.size(), size_t(kWidth * kHeight * 3)) << strWhere;
        // The middle of the picture is lit in the shown shape's colour alone.
        const std::vector<int> p = PixelAt(picture, kWidth / 2, kHeight / 2);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(p[i] > 100, c.colour[i] != 0) << strWhere << ": " << Describe(p);
    }
}

} // namespace
} // namespace NivrelTesting
