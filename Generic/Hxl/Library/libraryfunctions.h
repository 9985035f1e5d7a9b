// The library's registration table: one row per native function, in registration order.
#pragma once

#include "Core/script/executor.h"

#include <span>

namespace Quillomere
{

// One row: the HXL name, the signature and the handler (several rows may share one handler).
struct SvxLibraryFunction
{
    const char16_t* name;
    const char16_t* signature;
    PvxNativeFunction handler;
};

// The 549 rows.
std::span<const SvxLibraryFunction> LibraryFunctions();

} // namespace Quillomere
