// Fuzz target of the PNG decoder (the glue around libpng: its jumps, limits and transformations).
#include "RasterCodecs/fuzz/fuzz_decoder.h"
#include "RasterCodecs/rasterdecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    SvxPicture picture;
    CheckPicture(PngDecode(std::span<const uint8_t>(pData, cBytes), picture, FuzzLimits()), picture);
    return 0;
}
