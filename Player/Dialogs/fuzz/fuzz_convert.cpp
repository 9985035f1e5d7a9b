// Converts a random old resource block, then checks that what the conversion gives is a resource block the
// engine accepts.
#include "Dialogs/convert.h"

#include <cstring>

using namespace Quillomere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb, size_t cb)
{
    // The input is the block after its header: the fuzzer need not find the tag.
    std::vector<uint8_t> ab(256, 0);
    std::memcpy(ab.data() + 244, "RSRC", 4);
    ab[254] = 3;
    ab.insert(ab.end(), pb, pb + std::min<size_t>(cb, 1 << 16));
    ResourceMetrics metrics;
    ResourceConverter converter(ab, metrics);
    converter.cbLimit = 4u << 20;
    ConvertedResources result;
    if (!converter.ConvertResourceFile(result))
        return 0;
    if (VerifyResourceFile(result.ab.data(), result.cbUsed) < 0)
        __builtin_trap();
    return 0;
}
