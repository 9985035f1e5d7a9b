// Fuzz target of the TIFF decoder (the glue around libtiff: reading from memory, the layouts read by strips).
#include "RasterCodecs/fuzz/fuzz_decoder.h"
#include "RasterCodecs/rasterdecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    SvxPicture picture;
    CheckPicture(TiffDecode(std::span<const uint8_t>(pData, cBytes), picture, FuzzLimits()), picture);
    return 0;
}
