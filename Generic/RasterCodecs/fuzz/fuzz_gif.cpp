// Fuzz target of the GIF decoder and its conversion into a picture.
#include "RasterCodecs/fuzz/fuzz_decoder.h"
#include "RasterCodecs/gifdecode.h"

// Decodes the input under the small limits, checks the raw result's ranges, then converts it and
// checks the picture as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    const SvxDecodeLimits limits = FuzzLimits();
    SvxGifResult result;
    if (GifDecodeBytes(std::span<const uint8_t>(pData, cBytes), result, limits) != 0)
        return 0;
    if (result.pixels.size() != size_t(result.iWidth) * size_t(result.iHeight) || result.cTableSize < 2 ||
        result.cTableSize > 256 || result.iTransparent < -1 || result.iTransparent > 255)
        std::abort();
    SvxPicture picture;
    // GifToPicture answers only true or false; false is passed on as a failure, for which
    // CheckPicture demands empty pixels.
    CheckPicture(GifToPicture(result, picture, limits) ? evxDecodeOK : evxDecodeConversionFailed, picture);
    return 0;
}
