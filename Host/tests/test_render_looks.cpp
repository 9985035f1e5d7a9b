// Tests of how nivrel render draws VRML97 worlds made elsewhere: a world that binds no Viewpoint from the
// default viewpoint, an Inline's shapes with their own materials and textures, Text without a FontStyle in
// the default style (and one warning when its font file is missing), and a world converted to a scene file
// drawn again as it was.
#include "Host/tests/pictures.h"
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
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

// A red box, lit, in the middle of a world.
const std::string kRedBox =
    "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } geometry Box { } }\n";
// A box that shows tint.png at its own colours.
const std::string kTintedBox = "Shape { appearance Appearance { texture ImageTexture { url \"tint.png\" } } "
                               "geometry Box { } }\n";
// A yellow word without a FontStyle, and the same word with a FontStyle of VRML's defaults.
const std::string kWord = "Shape { appearance Appearance { material Material { diffuseColor 1 1 0 } } "
                          "geometry Text { string \"Hi\" } "
                          "}\n";
const std::string kWordInDefaultStyle =
    "Shape { appearance Appearance { material Material { diffuseColor 1 1 0 "
    "} } geometry Text { string \"Hi\" fontStyle FontStyle { } } }\n";

// A cyan elevation grid turned towards the eye, whose normals are generated with a crease angle, one per
// triangle corner: the grid read from a scene file must generate them as the one read from VRML does, not
// take normals from the file as supplied ones, one per point.
const std::string kCreasedGrid =
    "Viewpoint { position 0 0 3.5 }\n"
    "Transform { translation -1 0.5 0 rotation 1 0 0 1.2 children Shape {\n"
    " appearance Appearance { material Material { diffuseColor 0 1 1 } }\n"
    " geometry ElevationGrid { xDimension 5 zDimension 5 xSpacing 0.5 zSpacing 0.5 creaseAngle 0.8\n"
    "  height [ 0 0.2 0 0.3 0, 0.2 0.5 0.1 0 0.2, 0 0.1 0.6 0.2 0, 0.3 0 0.2 0.4 0.1, 0 0.2 0 0.1 0 ] } } "
    "}\n";

const std::vector<int> kTint = {100, 150, 200};

int32_t CountLit(const SvxPicture& picture)
{
    int32_t cLit = 0;
    for (size_t i = 0; i < picture.abPixels.size(); i += 3)
        cLit += picture.abPixels[i] + picture.abPixels[i + 1] + picture.abPixels[i + 2] != 0 ? 1 : 0;
    return cLit;
}

class RenderLooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("nivrel_looks_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        WriteTint();
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Out(const std::string& strName) const { return (m_folder / strName).string(); }
    void Write(const std::string& strName, const std::string& strBody) const
    {
        std::ofstream(Out(strName)) << "#VRML V2.0 utf8\n" << strBody;
    }
    SvxRun Run(const std::vector<std::string>& astrArgs) const
    {
        return RunNivrelIn(m_folder.string(), astrArgs, "MESA_SHADER_CACHE_DISABLE=true");
    }
    // What render draws of the file (in the test's folder), with the extra arguments.
    SvxPicture Draw(const std::string& strFile, const std::vector<std::string>& astrMore = {}) const
    {
        std::vector<std::string> astrArgs = {"render", strFile, "-o", "drawn.png", "--size", "64x48"};
        astrArgs.insert(astrArgs.end(), astrMore.begin(), astrMore.end());
        const SvxRun run = Run(astrArgs);
        EXPECT_EQ(run.iStatus, 0) << strFile << ": " << run.strErr;
        EXPECT_EQ(run.strErr, "") << strFile;
        SvxPicture picture = ReadPicture(Out("drawn.png"));
        EXPECT_EQ(picture.abPixels.size(), size_t(kWidth * kHeight * 3)) << strFile;
        std::filesystem::remove(Out("drawn.png"));
        return picture;
    }
    // tint.png: 2 x 2 pixels of kTint, which no light changes on an unlit texture.
    void WriteTint() const
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 2, image.height = 2, image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> abPixels;
        for (int i = 0; i < 4; ++i)
            abPixels.insert(abPixels.end(), kTint.begin(), kTint.end());
        ASSERT_NE(png_image_write_to_file(&image, Out("tint.png").c_str(), 0, abPixels.data(), 0, nullptr),
                  0);
    }

    std::filesystem::path m_folder;
};

TEST_F(RenderLooks, AWorldThatBindsNoViewpointIsDrawnFromTheDefaultViewpointUnderTheHeadlight)
{
    Write("box.wrl", kRedBox);
    const SvxPicture picture = Draw("box.wrl");
    // From (0, 0, 10) with a field of view of 0.785398 across the height, the box's front face (2 units, 9
    // away) spans 2 / (2 * 9 * tan 0.392699) of the height: 12.9 of the 48 rows about the middle.
    struct Case
    {
        int32_t x, y;
        bool fBox;
    };
    const Case aCases[] = {
        {32, 24, true},  {32, 18, true},  {32, 29, true},  {26, 24, true},  {37, 24, true},
        {32, 16, false}, {32, 31, false}, {24, 24, false}, {39, 24, false}, {1, 1, false},
    };
    for (const Case& c : aCases)
    {
        const std::vector<int> p = PixelAt(picture, c.x, c.y);
        if (c.fBox)
            // Lit head-on by the headlight: red near full strength.
            EXPECT_TRUE(p[0] > 200 && p[1] < 40 && p[2] < 40)
                << c.x << "," << c.y << ": " << p[0] << " " << p[1];
        else
            EXPECT_EQ(p, (std::vector<int>{0, 0, 0})) << c.x << "," << c.y;
    }
    // Exactly what a Viewpoint of the default values shows.
    Write("viewpoint.wrl", "Viewpoint { }\n" + kRedBox);
    EXPECT_EQ(Draw("viewpoint.wrl").abPixels, picture.abPixels);
}

TEST_F(RenderLooks, AnInlinesShapesKeepTheirMaterialsTexturesAndFontStyles)
{
    struct Case
    {
        const char* pszCase;
        const std::string& strShape;
    };
    const Case aCases[] = {
        {"material", kRedBox},
        {"texture", kTintedBox},
        {"font style", kWordInDefaultStyle},
    };
    for (const Case& c : aCases)
    {
        Write("inlined.wrl", c.strShape);
        Write("direct.wrl", "Viewpoint { position 0 0 3.5 }\n" + c.strShape);
        Write("inline.wrl", "Viewpoint { position 0 0 3.5 }\nInline { url \"inlined.wrl\" }\n");
        const SvxPicture direct = Draw("direct.wrl");
        ASSERT_GT(CountLit(direct), 20) << c.pszCase;
        EXPECT_EQ(Draw("inline.wrl").abPixels, direct.abPixels) << c.pszCase;
    }
}

TEST_F(RenderLooks, TextWithoutAFontStyleIsSetInTheDefaultStyle)
{
    Write("word.wrl", "Viewpoint { position 0 0 3.5 }\n" + kWord);
    Write("styled.wrl", "Viewpoint { position 0 0 3.5 }\n" + kWordInDefaultStyle);
    const SvxPicture word = Draw("word.wrl");
    EXPECT_GT(CountLit(word), 20) << "the word shows";
    EXPECT_EQ(word.abPixels, Draw("styled.wrl").abPixels);
}

TEST_F(RenderLooks, TextWhoseFontFileIsMissingSaysSoInOneWarning)
{
    std::filesystem::create_directories(Out("nofonts"));
    // Two texts in the file's style: the warning comes once.
    Write("words.wrl", "Viewpoint { position 0 0 3.5 }\n" + kWord + kWord);
    const SvxRun run =
        Run({"render", "words.wrl", "-o", "w.png", "--size", "64x48", "--fontpath", Out("nofonts")});
    EXPECT_EQ(run.iStatus, 0) << "a warning is no error: " << run.strErr;
    ASSERT_EQ(run.astrErrLines.size(), 1u) << run.strErr;
    EXPECT_NE(run.astrErrLines[0].find("DejaVuSerif.ttf"), std::string::npos) << run.astrErrLines[0];
    EXPECT_NE(run.astrErrLines[0].find("not found"), std::string::npos) << run.astrErrLines[0];
    EXPECT_EQ(CountLit(ReadPicture(Out("w.png"))), 0);
}

TEST_F(RenderLooks, AWorldConvertedToASceneFileDrawsAsItWasRead)
{
    struct Case
    {
        const char* pszCase;
        std::string strWorld;
    };
    const Case aCases[] = {
        {"material", kRedBox},
        {"texture", kTintedBox},
        {"text", "Viewpoint { position 0 0 3.5 }\n" + kWord},
        {"font style", "Viewpoint { position 0 0 3.5 }\n" + kWordInDefaultStyle},
        {"inline", "Viewpoint { position 0 0 3.5 }\nInline { url \"inlined.wrl\" }\n"},
        {"generated normals", kCreasedGrid},
    };
    Write("inlined.wrl", kRedBox);
    for (const Case& c : aCases)
    {
        Write("world.wrl", c.strWorld);
        const SvxPicture read = Draw("world.wrl");
        ASSERT_GT(CountLit(read), 20) << c.pszCase;
        for (const char* pszOut : {"world.qws", "world.qwb"})
        {
            const SvxRun run = Run({"convert", "world.wrl", pszOut});
            ASSERT_EQ(run.iStatus, 0) << c.pszCase << " " << pszOut << ": " << run.strErr;
            EXPECT_EQ(Draw(pszOut).abPixels, read.abPixels) << c.pszCase << " " << pszOut;
        }
    }
}

} // namespace
} // namespace NivrelTesting
