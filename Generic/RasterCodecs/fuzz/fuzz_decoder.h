// What every decoder fuzz target does with one input: decode it under small limits and check that the
// picture it claims is the picture it holds.
#pragma once

#include "RasterCodecs/picture.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace Quillomere
{

inline SvxDecodeLimits FuzzLimits()
{
    SvxDecodeLimits limits;
    limits.iMaxDimension = 4096;
    limits.cMaxPixels = int64_t(1) << 22;
    return limits;
}

// Aborts (which the fuzzer reports) when a successful decode left an inconsistent picture, or a failed one
// left pixels behind.
inline void CheckPicture(EvxDecodeResult result, const SvxPicture& picture)
{
    if (result != evxDecodeOK)
    {
        if (!picture.pixels.empty())
            std::abort();
        return;
    }
    if (picture.iWidth <= 0 || picture.iHeight <= 0 ||
        picture.pixels.size() !=
            size_t(picture.iWidth) * size_t(picture.iHeight) * size_t(picture.BytesPerPixel()) ||
        picture.cPalette < 0 || picture.cPalette > 256 || picture.iTransparent < -1 ||
        picture.iTransparent > 255)
        std::abort();
}

} // namespace Quillomere
