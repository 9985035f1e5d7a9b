// Tests of nivrel render with an Inline that brings its world over http from a server of the test's own on
// 127.0.0.1: the inlined shapes are drawn with their own material and with the texture that world names
// beside itself, as the same shapes read from a local file are.
#include "Host/tests/pictures.h"
#include "support/http_server.h"
#include "support/nivrel.h"

#include "support/png.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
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

using HttpTesting::CvxTestServer;
using HttpTesting::Reply;

// Counts the pixels that are not pure black. The sum of the three bytes is compared with 0 before
// the conditional picks 1 or 0, so a pixel of 0, 0, 5 counts as one. The loop steps over whole
// pixels and needs a size that is a multiple of three.
int32_t CountLit(const SvxPicture& picture)
{
    int32_t cLit = 0;
    for (size_t i = 0; i < picture.abPixels.size(); i += 3)
        cLit += picture.abPixels[i] + picture.abPixels[i + 1] + picture.abPixels[i + 2] != 0 ? 1 : 0;
    return cLit;
}

class InlineOverHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep runs that go on side by side out of each other's
        // files.
        m_folder = std::filesystem::temp_directory_path() /
                   ("nivrel_inline_http_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Out(const std::string& strName) const { return (m_folder / strName).string(); }
    SvxPicture Draw(const std::string& strName, const std::string& strWorld) const
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the program reads it.
        std::ofstream(Out(strName)) << "#VRML V2.0 utf8\nViewpoint { position 0 0 6 }\n" << strWorld;
        const SvxRun run =
            RunNivrelIn(m_folder.string(), {"render", strName, "-o", "drawn.png", "--size", "64x48"});
        EXPECT_EQ(run.iStatus, 0) << strName << ": " << run.strErr;
        // A texture that cannot be loaded may leave only a warning and status 0, so the error
        // output has to be empty as well.
        EXPECT_EQ(run.strErr, "") << strName;
        SvxPicture picture = ReadPicture(Out("drawn.png"));
        // Removed so that a later call cannot take this picture for its own when its render writes
        // none.
        std::filesystem::remove(Out("drawn.png"));
        return picture;
    }

    std::filesystem::path m_folder;
    CvxTestServer m_server{16};
};

TEST_F(InlineOverHttp, TheInlinedShapesKeepTheirMaterialAndTheirTexture)
{
    const std::string strTint = Quillomere::Test::PngOfColour(2, 2, {100, 150, 200});
    m_server.Add("/w/tint.png", Reply(200, strTint));
    std::ofstream(Out("tint.png"), std::ios::binary) << strTint;
    // A VRML Box is 2 wide by default, so the boxes span -2.5 to -0.5 and 0.5 to 2.5 and do not
    // overlap.
    const std::string strShapes =
        "Transform { translation -1.5 0 0 children Shape { appearance Appearance { material Material { "
        "diffuseColor 1 0 0 } } geometry Box { } } }\n"
        "Transform { translation 1.5 0 0 children Shape { appearance Appearance { texture ImageTexture { url "
        "\"tint.png\" } } geometry Box { } } }\n";
    m_server.Add("/w/shapes.wrl", Reply(200, "#VRML V2.0 utf8\n" + strShapes));
    const SvxPicture local = Draw("local.wrl", strShapes);
    // Two black pictures would be equal too, so the local one must first show more than 200 of its
    // 3072 pixels lit.
    ASSERT_GT(CountLit(local), 200);
    const SvxPicture remote =
        Draw("remote.wrl", "Inline { url \"" + m_server.URL("/w/shapes.wrl") + "\" }\n");
    EXPECT_EQ(remote.abPixels, local.abPixels);
    // tint.png also lies beside remote.wrl, so equal pixels alone would not tell which copy was
    // used; the request shows that the name was resolved against the inlined world's URL.
    EXPECT_EQ(m_server.cRequests("/w/tint.png"), 1) << "the texture beside the inlined world, fetched once";
}

} // namespace
} // namespace NivrelTesting
