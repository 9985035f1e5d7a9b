// Fuzz target of the decompiler: any bytes, taken as a program with its comment and name chunks, give text
// within the capacity or fail cleanly.
#include "Rxl/decompiler.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    static const RxlKeywordTable table;
    // The first two bytes split the input into code, comment chunk and name chunk.
    if (cBytes < 2)
        return 0;
    const size_t split = std::min<size_t>(cBytes - 2, pData[0] | (pData[1] << 8));
    const std::span<const uint8_t> code(pData + 2, split);
    const std::span<const uint8_t> rest(pData + 2 + split, cBytes - 2 - split);
    RxlDecompileOptions options;
    options.comments = rest.subspan(0, rest.size() / 2);
    options.names = rest.subspan(rest.size() / 2);
    options.capacity = 1u << 18;
    options.errorOffset = static_cast<int32_t>(split / 2);
    const RxlDecompileResult r = DecompileBehaviour(table, code, options);
    if (r.status == 0 && r.text.size() > options.capacity)
        std::abort();
    if (r.status != 0 && r.status != -1)
        std::abort();
    return 0;
}
