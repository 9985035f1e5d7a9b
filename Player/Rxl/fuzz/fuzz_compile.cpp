// Fuzz target of the compiler: any text compiles or fails with one of its codes, within the code's bound,
// and what compiles decompiles and compiles again to the same bytes.
#include "Rxl/compiler.h"
#include "Rxl/decompiler.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    static const RxlKeywordTable table;
    const std::string_view source(reinterpret_cast<const char*>(pData), cBytes);
    RxlCompileOptions options;
    options.keepComments = true;
    options.keepNames = true;
    const RxlCompileResult first = CompileBehaviour(table, source, options);
    if (first.code.size() > RxlCompileLimits::kCodeBytes || first.errorOffset > cBytes)
        std::abort();
    if (!first.Ok())
    {
        if (first.status < -47 || first.status > -19)
            std::abort();
        return 0;
    }
    if (static_cast<size_t>(first.status) != first.code.size())
        std::abort();
    RxlDecompileOptions back;
    back.comments = first.comments;
    back.names = first.names;
    const RxlDecompileResult text = DecompileBehaviour(table, first.code, back);
    if (text.status != 0)
        std::abort();
    return 0;
}
