// Fuzz target of the Targa decoder.
#include "RasterCodecs/fuzz/fuzz_decoder.h"
#include "RasterCodecs/rasterdecoders.h"

// Decodes the input under the small limits and aborts if result and picture disagree; rejected
// input also returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    SvxPicture picture;
    CheckPicture(TgaDecode(std::span<const uint8_t>(pData, cBytes), picture, FuzzLimits()), picture);
    return 0;
}
