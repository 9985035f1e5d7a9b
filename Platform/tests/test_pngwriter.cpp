// Tests of the PNG writer: the pixels read back through libpng as written, and a path that cannot be written
// gives one line instead of a file.
#include "Platform/pngwriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

std::string TempPath(const char* pszName)
{
    const char* pszDir = std::getenv("TMPDIR");
    return std::string(pszDir != nullptr && *pszDir != 0 ? pszDir : "/tmp") + "/" + pszName;
}

TEST(PngWriter, WritesRowsAsAnEightBitRGBPicture)
{
    // Three pixels a row, rows padded to 12 bytes: the padding must not reach the file.
    const std::vector<uint8_t> abRows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9,
                                         1,   2, 3, 4, 5,   6, 7, 8, 250, 9, 9, 9};
    const std::string strPath = TempPath("nivrel_pngwriter_test.png");
    ASSERT_EQ(WritePngRGB(strPath.c_str(), 3, 2, abRows.data(), 12), "");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, strPath.c_str()), 0);
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> abRead(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, abRead.data(), 0, nullptr), 0);
    EXPECT_EQ(abRead, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 250}));
    std::remove(strPath.c_str());
}

TEST(PngWriter, FailuresAreOneLine)
{
    const uint8_t abPixel[3] = {1, 2, 3};
    const std::string strMessage = WritePngRGB("/nonexistent-folder/x.png", 1, 1, abPixel, 3);
    EXPECT_NE(strMessage.find("/nonexistent-folder/x.png"), std::string::npos);
    EXPECT_EQ(strMessage.find('\n'), std::string::npos);
    EXPECT_NE(WritePngRGB(TempPath("nivrel_png_empty.png").c_str(), 0, 1, abPixel, 3), "");
}

} // namespace
} // namespace Quillomere::Test
