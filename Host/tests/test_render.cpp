// Tests of nivrel render: the example world drawn at each family of colour depths, the same bytes on every
// run, an empty world black, and the failures' exit status and single line.
#include "Host/tests/pictures.h"
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace NivrelTesting
{

using Quillomere::Test::Quote;
using Quillomere::Test::RunNivrelIn;
using SvxRun = Quillomere::Test::SvxNivrelRun;
namespace
{

const std::string kExamples = NIVREL_EXAMPLES;

std::string FileBytes(const std::string& strPath)
{
    std::ifstream is(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
}

// A 128 x 96 picture of the example world: the floor, the cube and the pyramid cover a tenth of it at least.
void ExpectTheExampleWorld(const SvxPicture& picture)
{
    ASSERT_EQ(picture.cWidth, 128);
    ASSERT_EQ(picture.cHeight, 96);
    int32_t cLit = 0;
    for (size_t i = 0; i < picture.abPixels.size(); i += 3)
        cLit += picture.abPixels[i] + picture.abPixels[i + 1] + picture.abPixels[i + 2] != 0 ? 1 : 0;
    EXPECT_GT(cLit, 128 * 96 / 10) << "the floor, the cube and the pyramid show";
}

class Render : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("nivrel_render_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    SvxRun Run(const std::vector<std::string>& astrArgs) { return RunNivrelIn(m_folder.string(), astrArgs); }
    std::string Out(const char* pszName) { return (m_folder / pszName).string(); }
    // Renders the world text at 64 x 48 into the picture, with the renderer named ("software" or "opengl").
    void DrawWorld(const std::string& strWorld, SvxPicture& picture, const char* pszRenderer = "software")
    {
        std::ofstream(Out("world.wrl")) << strWorld;
        const SvxRun run = RunNivrelIn(
            m_folder.string(),
            {"render", "world.wrl", "--renderer", pszRenderer, "-o", "world.png", "--size", "64x48"},
            "MESA_SHADER_CACHE_DISABLE=true");
        ASSERT_EQ(run.iStatus, 0) << run.strErr;
        picture = ReadPicture(Out("world.png"));
        ASSERT_EQ(picture.abPixels.size(), size_t(64 * 48 * 3));
    }

    std::filesystem::path m_folder;
};

TEST_F(Render, TheExampleWorldRendersTheSameOnEveryRun)
{
    const std::string strWorld = kExamples + "/shapes.qws";
    const SvxRun first = Run({"render", strWorld, "-o", "s.png", "--size", "128x96"});
    ASSERT_EQ(first.iStatus, 0) << first.strErr;
    EXPECT_EQ(first.strErr, "");
    const SvxPicture picture = ReadPicture(Out("s.png"));
    ExpectTheExampleWorld(picture);
    ASSERT_EQ(Run({"render", strWorld, "-o", "again.png", "--size", "128x96"}).iStatus, 0);
    EXPECT_EQ(FileBytes(Out("s.png")), FileBytes(Out("again.png")));
}

TEST_F(Render, LowerDepthsDrawThroughTheirOwnFamilies)
{
    const std::string strWorld = kExamples + "/shapes.qws";
    // 16 bits keep 5 bits of red and blue and 6 of green; 8 bits take the colours of the 6-level cube.
    struct Case
    {
        const char* pszDepth;
        bool (*fnKept)(uint8_t r, uint8_t g, uint8_t b);
    };
    const Case aCases[] = {
        {"16", [](uint8_t r, uint8_t g, uint8_t b) { return r % 8 == 0 && g % 4 == 0 && b % 8 == 0; }},
        {"8", [](uint8_t r, uint8_t g, uint8_t b) { return r % 51 == 0 && g % 51 == 0 && b % 51 == 0; }},
    };
    for (const Case& c : aCases)
    {
        const SvxRun run = Run({"render", strWorld, "-o", "d.png", "--size", "96x72", "--depth", c.pszDepth});
        ASSERT_EQ(run.iStatus, 0) << c.pszDepth << ": " << run.strErr;
        const SvxPicture picture = ReadPicture(Out("d.png"));
        ASSERT_EQ(picture.cWidth, 96) << c.pszDepth;
        int32_t cLit = 0, cOther = 0;
        for (size_t i = 0; i < picture.abPixels.size(); i += 3)
        {
            const uint8_t r = picture.abPixels[i], g = picture.abPixels[i + 1], b = picture.abPixels[i + 2];
            cLit += r + g + b != 0 ? 1 : 0;
            cOther += c.fnKept(r, g, b) ? 0 : 1;
        }
        EXPECT_GT(cLit, 96 * 72 / 10) << c.pszDepth;
        EXPECT_EQ(cOther, 0) << c.pszDepth;
    }
}

TEST_F(Render, TheDirect3DPathAgreesWithTheSoftwarePicture)
{
    const std::string strWorld = kExamples + "/shapes.qws";
    ASSERT_EQ(Run({"render", strWorld, "-o", "sw.png", "--size", "128x96"}).iStatus, 0);
    // Mode 2 of the flags: the Direct3D path over the TL device that draws with Mesa.
    const SvxRun run =
        Run({"render", strWorld, "-o", "d3d.png", "--size", "128x96", "--flags", "0x02020F24"});
    ASSERT_EQ(run.iStatus, 0) << run.strErr;
    const SvxPicture software = ReadPicture(Out("sw.png"));
    const SvxPicture direct3d = ReadPicture(Out("d3d.png"));
    ASSERT_EQ(direct3d.cWidth, software.cWidth);
    ASSERT_EQ(direct3d.cHeight, software.cHeight);
    // Within what their texture sampling and shading interpolation give apart (OpenGL's against the software
    // spans'; the checkered floor's texels differ most).
    ExpectAgreementInsideCoverage(software, direct3d, 12.0);
}

TEST_F(Render, TheOpenGLRendererDrawsThroughMesa)
{
    const std::string strWorld = kExamples + "/shapes.qws";
    const SvxRun run = RunNivrelIn(
        m_folder.string(), {"render", strWorld, "--renderer", "opengl", "-o", "g.png", "--size", "128x96"},
        "MESA_SHADER_CACHE_DISABLE=true");
    ASSERT_EQ(run.iStatus, 0) << run.strErr;
    const SvxPicture picture = ReadPicture(Out("g.png"));
    ExpectTheExampleWorld(picture);
    ASSERT_EQ(Run({"render", strWorld, "-o", "sw.png", "--size", "128x96"}).iStatus, 0);
    // llvmpipe's texture sampling and shading against the software spans', as for the Direct3D path.
    ExpectAgreementInsideCoverage(ReadPicture(Out("sw.png")), picture, 12.0);
}

TEST_F(Render, WithoutAnEGLDisplayTheOpenGLRendererExitsWithOneLine)
{
    // Mesa finds no driver, so no display initialises; its own warnings are kept quiet.
    const SvxRun run = RunNivrelIn(
        m_folder.string(), {"render", kExamples + "/shapes.qws", "--renderer", "opengl", "-o", "n.png"},
        "MESA_SHADER_CACHE_DISABLE=true EGL_LOG_LEVEL=fatal LIBGL_DRIVERS_PATH=/nonexistent");
    EXPECT_EQ(run.iStatus, 2);
    EXPECT_EQ(run.astrErrLines.size(), 1u) << run.strErr;
    // The line names the cause rather than the exception's bare site.
    EXPECT_NE(run.strErr.find("The renderer cannot start: no EGL display starts"), std::string::npos)
        << run.strErr;
    EXPECT_FALSE(std::filesystem::exists(Out("n.png")));
}

TEST_F(Render, AnEmptyWorldIsBlack)
{
    const SvxRun run = Run({"render", kExamples + "/demo.qws", "-o", "e.png", "--size", "64x48"});
    ASSERT_EQ(run.iStatus, 0) << run.strErr;
    const SvxPicture picture = ReadPicture(Out("e.png"));
    ASSERT_EQ(picture.abPixels.size(), size_t(64 * 48 * 3));
    EXPECT_EQ(picture.abPixels, std::vector<uint8_t>(64 * 48 * 3, 0));
}

// A square facing the first Viewpoint, filling the middle of the picture, with the texture of a 2 x 1 PNG:
// red on the left, green on the right; TRANSFORM is the appearance's texture transform, if any.
std::string TexturedSquare(const std::string& strTransform)
{
    return "#VRML V2.0 utf8\n"
           "Viewpoint { position 0 0 3 }\n"
           "Shape {\n"
           "  appearance Appearance { material Material { }\n"
           "    texture ImageTexture { url \"rg.png\" } " +
           strTransform +
           " }\n"
           "  geometry IndexedFaceSet {\n"
           "    coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 ] } coordIndex [ 0 1 2 3 -1 ]\n"
           "    texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } texCoordIndex [ 0 1 2 3 -1 ] }\n"
           "}\n";
}

// Writes an RGB PNG of the pixels, row after row.
void WritePicture(const std::string& strPath, uint32_t cWidth, uint32_t cHeight, const uint8_t* pPixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = cWidth, image.height = cHeight, image.format = PNG_FORMAT_RGB;
    ASSERT_NE(png_image_write_to_file(&image, strPath.c_str(), 0, pPixels, 0, nullptr), 0);
}

// Writes rg.png: 2 x 1 pixels, red on the left, green on the right.
void WriteRedGreenPicture(const std::string& strPath)
{
    const uint8_t abTexture[] = {255, 0, 0, 0, 255, 0};
    WritePicture(strPath, 2, 1, abTexture);
}

// The colour of tint.png, a 2 x 2 picture of one colour that no light or modulation leaves as it is.
const std::vector<int> kTint = {100, 150, 200};

void WriteTintPicture(const std::string& strPath)
{
    std::vector<uint8_t> abPixels;
    for (int i = 0; i < 4; ++i)
        abPixels.insert(abPixels.end(), kTint.begin(), kTint.end());
    WritePicture(strPath, 2, 2, abPixels.data());
}

// Whether the pixel is mostly of the one channel.
bool Mostly(const std::vector<int>& p, size_t iChannel)
{
    for (size_t i = 0; i < 3; ++i)
        if (i == iChannel ? p[i] <= 128 : p[i] >= 32)
            return false;
    return true;
}

TEST_F(Render, AVRMLShapeShowsItsImageTexturesColoursMovedByItsTextureTransform)
{
    WriteRedGreenPicture(Out("rg.png"));
    struct Case
    {
        const char* pszTransform;
        bool fRedOnTheLeft;
    };
    const Case aCases[] = {
        {"", true},
        {"textureTransform TextureTransform { translation 0.5 0 }", false},
    };
    for (const Case& c : aCases)
    {
        std::ofstream(Out("square.wrl")) << TexturedSquare(c.pszTransform);
        const SvxRun run = Run({"render", "square.wrl", "-o", "square.png", "--size", "64x48"});
        ASSERT_EQ(run.iStatus, 0) << run.strErr;
        const SvxPicture picture = ReadPicture(Out("square.png"));
        ASSERT_EQ(picture.abPixels.size(), size_t(64 * 48 * 3));
        // A quarter of the way in from either side of the square, half way up.
        const std::vector<int> left = PixelAt(picture, 24, 24), right = PixelAt(picture, 40, 24);
        EXPECT_TRUE(Mostly(left, c.fRedOnTheLeft ? 0 : 1)) << c.pszTransform;
        EXPECT_TRUE(Mostly(right, c.fRedOnTheLeft ? 1 : 0)) << c.pszTransform;
    }
}

TEST_F(Render, AVRMLBackgroundShowsItsSkyAndThePicturesOfItsPanoramasFaces)
{
    WriteRedGreenPicture(Out("rg.png"));
    struct Case
    {
        const char* pszURLs;
        // The channel of the left and the right of the picture.
        size_t iLeft, iRight;
    };
    const Case aCases[] = {
        {"", 2, 2},
        {"backUrl \"rg.png\"", 2, 2},
        {"frontUrl \"rg.png\"", 0, 1},
    };
    for (const Case& c : aCases)
    {
        std::ofstream(Out("sky.wrl")) << "#VRML V2.0 utf8\nViewpoint { }\n"
                                      << "Background { skyColor 0 0 1 " << c.pszURLs << " }\n";
        const SvxRun run = Run({"render", "sky.wrl", "-o", "sky.png", "--size", "64x48"});
        ASSERT_EQ(run.iStatus, 0) << run.strErr;
        const SvxPicture picture = ReadPicture(Out("sky.png"));
        ASSERT_EQ(picture.abPixels.size(), size_t(64 * 48 * 3));
        EXPECT_TRUE(Mostly(PixelAt(picture, 16, 24), c.iLeft)) << c.pszURLs;
        EXPECT_TRUE(Mostly(PixelAt(picture, 48, 24), c.iRight)) << c.pszURLs;
    }
}

TEST_F(Render, AVRMLAppearanceWithoutAMaterialDrawsUnlitInItsTexturesOwnColoursOrWhite)
{
    WriteTintPicture(Out("tint.png"));
    struct Case
    {
        const char* pszAppearance;
        std::vector<int> expected;
    };
    const Case aCases[] = {
        {"texture ImageTexture { url \"tint.png\" }", kTint},
        {"", {255, 255, 255}},
    };
    for (const Case& c : aCases)
    {
        // The box's front faces the viewer, lit head-on by the headlight and from the side by the light.
        SvxPicture picture;
        ASSERT_NO_FATAL_FAILURE(DrawWorld(std::string("#VRML V2.0 utf8\nViewpoint { position 0 0 4 }\n") +
                                              "DirectionalLight { direction 1 0 0 intensity 0.3 }\n" +
                                              "Shape { appearance Appearance { " + c.pszAppearance +
                                              " } geometry Box { } }\n",
                                          picture));
        const std::vector<int> centre = PixelAt(picture, 32, 24);
        EXPECT_TRUE(Close(centre, c.expected))
            << c.pszAppearance << ": " << centre[0] << " " << centre[1] << " " << centre[2];
    }
}

TEST_F(Render, AVRMLBackgroundsPanoramaShowsItsPictureInThePicturesOwnColours)
{
    WriteTintPicture(Out("tint.png"));
    std::ofstream(Out("sky.wrl")) << "#VRML V2.0 utf8\nViewpoint { }\n"
                                  << "Background { skyColor 0 0 1 frontUrl \"tint.png\" }\n";
    const SvxRun run = Run({"render", "sky.wrl", "-o", "sky.png", "--size", "64x48"});
    ASSERT_EQ(run.iStatus, 0) << run.strErr;
    const SvxPicture picture = ReadPicture(Out("sky.png"));
    ASSERT_EQ(picture.abPixels.size(), size_t(64 * 48 * 3));
    for (const auto& [x, y] : {std::pair{32, 24}, std::pair{2, 2}, std::pair{61, 45}})
    {
        const std::vector<int> p = PixelAt(picture, x, y);
        EXPECT_TRUE(Close(p, kTint)) << x << "," << y << ": " << p[0] << " " << p[1] << " " << p[2];
    }
}

TEST_F(Render, AVRMLBackgroundDrawsOnlyAroundTheEyeWhateverCameraDrawsTheFrame)
{
    WriteTintPicture(Out("tint.png"));
    const char* apszBackgrounds[] = {
        "skyColor 0 0 1",
        "skyColor 0 0 1 frontUrl \"tint.png\" backUrl \"tint.png\" leftUrl \"tint.png\" "
        "rightUrl \"tint.png\" topUrl \"tint.png\" bottomUrl \"tint.png\"",
    };
    for (const char* pszBackground : apszBackgrounds)
    {
        // The renderer's own camera, then a default Viewpoint's: the background is the same around either.
        SvxPicture aPictures[2];
        for (int i = 0; i < 2; ++i)
            ASSERT_NO_FATAL_FAILURE(DrawWorld(std::string("#VRML V2.0 utf8\n") +
                                                  (i == 0 ? "" : "Viewpoint { }\n") + "Background { " +
                                                  pszBackground + " }\n",
                                              aPictures[i]));
        EXPECT_EQ(aPictures[0].abPixels, aPictures[1].abPixels) << pszBackground;
        const std::vector<int> centre = PixelAt(aPictures[0], 32, 24);
        EXPECT_EQ(centre,
                  (std::strstr(pszBackground, "Url") != nullptr ? kTint : std::vector<int>{0, 0, 255}))
            << pszBackground << ": " << centre[0] << " " << centre[1] << " " << centre[2];
    }
}

TEST_F(Render, AVRMLIntensityTextureWithoutAMaterialIsModulatedByTheGeometrysColours)
{
    struct Case
    {
        const char* pszTexture;
        const char* pszColor;
        std::vector<int> expected;
    };
    const Case aCases[] = {
        {"image 1 1 1 0x80", "color Color { color [ 1 0.5 0 ] } colorPerVertex FALSE", {128, 64, 0}},
        {"image 1 1 2 0x80FF", "color Color { color [ 1 0.5 0 ] } colorPerVertex FALSE", {128, 64, 0}},
        {"image 1 1 1 0x80", "", {128, 128, 128}},
        // An RGB texture shows at its own colours, the geometry's colours aside.
        {"image 1 1 3 0x6496C8", "color Color { color [ 1 0.5 0 ] } colorPerVertex FALSE", kTint},
    };
    for (const Case& c : aCases)
    {
        SvxPicture picture;
        ASSERT_NO_FATAL_FAILURE(DrawWorld(std::string("#VRML V2.0 utf8\nViewpoint { position 0 0 3 }\n") +
                                              "DirectionalLight { direction 0 0 -1 intensity 0.3 }\n" +
                                              "Shape {\n  appearance Appearance { texture PixelTexture { " +
                                              c.pszTexture + " } }\n" + "  geometry IndexedFaceSet {\n" +
                                              "    coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 "
                                              "] } coordIndex [ 0 1 2 3 -1 ]\n" +
                                              "    texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] "
                                              "} texCoordIndex [ 0 1 2 3 -1 ]\n" +
                                              "    " + c.pszColor + " }\n}\n",
                                          picture));
        const std::vector<int> centre = PixelAt(picture, 32, 24);
        EXPECT_TRUE(Close(centre, c.expected))
            << c.pszTexture << " " << c.pszColor << ": " << centre[0] << " " << centre[1] << " " << centre[2];
    }
}

// A lit 0.9 x 0.9 square centred at (x, y), facing the viewer, with the appearance and the geometry's extra
// fields.
std::string LitSquare(float x, float y, const std::string& strAppearance, const std::string& strGeometry)
{
    return "Transform { translation " + std::to_string(x) + " " + std::to_string(y) +
           " 0 children Shape {\n  appearance Appearance { " + strAppearance +
           " }\n"
           "  geometry IndexedFaceSet {\n"
           "    coord Coordinate { point [ -0.45 -0.45 0, 0.45 -0.45 0, 0.45 0.45 0, -0.45 0.45 0 ] }\n"
           "    coordIndex [ 0 1 2 3 -1 ]\n"
           "    texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } texCoordIndex [ 0 1 2 3 -1 ]\n"
           "    " +
           strGeometry + " }\n} }\n";
}

TEST_F(Render, AVRMLLitShapesDiffuseColourIsTheTexturesTheColourNodesOrTheMaterialsAsTheTextureTypeSays)
{
    const std::string strMaterial = "material Material { diffuseColor 0.2 0.4 1 specularColor 0 0 0 } ";
    const std::string strFaceColor = "color Color { color [ 1 0.5 0 ] } colorPerVertex FALSE";
    const std::string strVertexColor = "color Color { color [ 1 0.5 0 ] } colorIndex [ 0 0 0 0 -1 ]";
    struct Case
    {
        const char* pszTexture;
        const std::string& strColor;
        // The diffuse colour the case stands for.
        const char* pszDiffuse;
    };
    const std::string strNone;
    const Case aCases[] = {
        // An intensity texture modulates the Color node's colour, else the material's.
        {"image 1 1 1 0x80", strNone, "0.1 0.2 0.5"},
        {"image 1 1 1 0x80", strFaceColor, "0.5 0.25 0"},
        {"image 1 1 2 0x80FF", strFaceColor, "0.5 0.25 0"},
        {"image 1 1 1 0x80", strVertexColor, "0.5 0.25 0"},
        // An RGB or RGBA texture's colour takes the place of both.
        {"image 1 1 3 0x6496C8", strNone, "0.392 0.588 0.784"},
        {"image 1 1 3 0x6496C8", strFaceColor, "0.392 0.588 0.784"},
        {"image 1 1 3 0x6496C8", strVertexColor, "0.392 0.588 0.784"},
        {"image 1 1 4 0x6496C8FF", strVertexColor, "0.392 0.588 0.784"},
        // Without a texture the Color node's colour takes the place of the material's.
        {nullptr, strVertexColor, "1 0.5 0"},
    };
    // Each case in a row of squares, 7 pixels apart, above a square of the diffuse colour it stands for
    // without a texture, lit alike by the headlight.
    std::string strWorld = "#VRML V2.0 utf8\nViewpoint { position 0 0 8 }\n";
    const int32_t cCases = int32_t(std::size(aCases));
    for (int32_t i = 0; i < cCases; ++i)
    {
        const Case& c = aCases[i];
        const float x = float(i - cCases / 2);
        strWorld +=
            LitSquare(x, 0.75f,
                      strMaterial + (c.pszTexture != nullptr
                                         ? std::string("texture PixelTexture { ") + c.pszTexture + " }"
                                         : std::string()),
                      c.strColor);
        strWorld += LitSquare(x, -0.75f,
                              std::string("material Material { diffuseColor ") + c.pszDiffuse +
                                  " specularColor 0 0 0 }",
                              strNone);
    }
    for (const char* pszRenderer : {"software", "opengl"})
    {
        SvxPicture picture;
        ASSERT_NO_FATAL_FAILURE(DrawWorld(strWorld, picture, pszRenderer));
        for (int32_t i = 0; i < cCases; ++i)
        {
            const Case& c = aCases[i];
            const int32_t x = 32 + 7 * (i - cCases / 2);
            const std::vector<int> square = PixelAt(picture, x, 18), standIn = PixelAt(picture, x, 29);
            ASSERT_NE(standIn, (std::vector<int>{0, 0, 0}))
                << pszRenderer << " " << i << ": the square shows";
            EXPECT_TRUE(Close(square, standIn))
                << pszRenderer << " " << (c.pszTexture != nullptr ? c.pszTexture : "no texture") << " "
                << c.strColor << ": " << square[0] << " " << square[1] << " " << square[2] << ", not "
                << standIn[0] << " " << standIn[1] << " " << standIn[2];
        }
    }
}

TEST_F(Render, FailuresExitWithOneLine)
{
    struct Case
    {
        std::vector<std::string> astrArgs;
        int iStatus;
    };
    const std::vector<Case> aCases = {
        {{"render", "missing.qws", "-o", "m.png"}, 2},
        {{"render", kExamples + "/demo.qws"}, 2},
        {{"render", kExamples + "/demo.qws", "-o", "m.png", "--size", "64"}, 2},
        {{"render", kExamples + "/demo.qws", "-o", "m.png", "--depth", "12"}, 2},
        {{"render", kExamples + "/demo.qws", "-o", "m.png", "--renderer", "magic"}, 2},
        {{"render", kExamples + "/demo.qws", "-o", "no-folder/m.png", "--size", "8x8"}, 2},
    };
    for (const Case& c : aCases)
    {
        const SvxRun run = Run(c.astrArgs);
        EXPECT_EQ(run.iStatus, c.iStatus) << c.astrArgs[1] << " " << run.strErr;
        EXPECT_EQ(run.astrErrLines.size(), 1u) << c.astrArgs[1] << " " << run.strErr;
    }
    EXPECT_FALSE(std::filesystem::exists(Out("m.png")));
}

} // namespace
} // namespace NivrelTesting
