// The pictures the host tests compare: 8-bit RGB PNG files read back, and the agreement of two pictures
// inside what both of them cover.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace NivrelTesting
{

struct SvxPicture
{
    int32_t cWidth = 0, cHeight = 0;
    // Red, green, blue per pixel.
    std::vector<uint8_t> abPixels;
};

inline SvxPicture ReadPicture(const std::string& strPath)
{
    SvxPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, strPath.c_str()) == 0)
        return picture;
    EXPECT_EQ(image.format, unsigned(PNG_FORMAT_RGB)) << "an 8-bit RGB picture";
    image.format = PNG_FORMAT_RGB;
    picture.abPixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.abPixels.data(), 0, nullptr) == 0)
        return SvxPicture{};
    picture.cWidth = int32_t(image.width), picture.cHeight = int32_t(image.height);
    return picture;
}

// The red, green and blue of the picture's pixel.
inline std::vector<int> PixelAt(const SvxPicture& picture, int32_t x, int32_t y)
{
    const uint8_t* p = &picture.abPixels[(size_t(y) * size_t(picture.cWidth) + size_t(x)) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
}

// Whether every channel of the pixel is within the tolerance of the colour's.
inline bool Close(const std::vector<int>& p, const std::vector<int>& colour, int iTolerance = 2)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(p[i] - colour[i]) > iTolerance)
            return false;
    return true;
}

// Inside the eroded coverage (a pixel whose neighbours are all drawn in both pictures): the mean difference
// per channel, and the number of pixels inside; -1 for pictures of different sizes.
inline double MeanDifferenceInsideCoverage(const SvxPicture& a, const SvxPicture& b, int64_t& cInside)
{
    cInside = 0;
    if (a.cWidth != b.cWidth || a.cHeight != b.cHeight || a.abPixels.size() != b.abPixels.size())
        return -1.0;
    const auto lit = [&](const SvxPicture& p, int32_t x, int32_t y)
    {
        const size_t i = (size_t(y) * size_t(p.cWidth) + size_t(x)) * 3;
        return p.abPixels[i] + p.abPixels[i + 1] + p.abPixels[i + 2] != 0;
    };
    int64_t iDifference = 0;
    for (int32_t y = 1; y + 1 < a.cHeight; ++y)
        for (int32_t x = 1; x + 1 < a.cWidth; ++x)
        {
            bool fInside = true;
            for (int32_t dy = -1; dy <= 1 && fInside; ++dy)
                for (int32_t dx = -1; dx <= 1 && fInside; ++dx)
                    fInside = lit(a, x + dx, y + dy) && lit(b, x + dx, y + dy);
            if (!fInside)
                continue;
            ++cInside;
            const size_t i = (size_t(y) * size_t(a.cWidth) + size_t(x)) * 3;
            for (size_t c = 0; c < 3; ++c)
                iDifference += std::abs(int32_t(a.abPixels[i + c]) - int32_t(b.abPixels[i + c]));
        }
    return cInside > 0 ? double(iDifference) / double(cInside * 3) : 0.0;
}

// The share of the pixels that either picture covers (not black) whose channels differ by more than the
// levels in one of them at least; -1 for pictures of different sizes.
inline double ShareBeyond(const SvxPicture& a, const SvxPicture& b, int iLevels, int64_t& cCovered)
{
    cCovered = 0;
    if (a.cWidth != b.cWidth || a.cHeight != b.cHeight || a.abPixels.size() != b.abPixels.size())
        return -1.0;
    int64_t cBeyond = 0;
    for (size_t i = 0; i < a.abPixels.size(); i += 3)
    {
        bool fCovered = false, fBeyond = false;
        for (size_t c = 0; c < 3; ++c)
        {
            fCovered = fCovered || a.abPixels[i + c] != 0 || b.abPixels[i + c] != 0;
            fBeyond = fBeyond || std::abs(int(a.abPixels[i + c]) - int(b.abPixels[i + c])) > iLevels;
        }
        cCovered += fCovered ? 1 : 0;
        cBeyond += fBeyond ? 1 : 0;
    }
    return cCovered > 0 ? double(cBeyond) / double(cCovered) : 0.0;
}

// Inside the eroded coverage, which holds a tenth of the picture at least, the two agree within the mean
// difference per channel.
inline void ExpectAgreementInsideCoverage(const SvxPicture& a, const SvxPicture& b, double dMeanDifference)
{
    ASSERT_EQ(b.cWidth, a.cWidth);
    ASSERT_EQ(b.cHeight, a.cHeight);
    int64_t cInside = 0;
    const double dMean = MeanDifferenceInsideCoverage(a, b, cInside);
    ASSERT_GT(cInside, int64_t(a.cWidth) * a.cHeight / 10);
    EXPECT_LE(dMean, dMeanDifference) << "mean difference per channel";
}

} // namespace NivrelTesting
