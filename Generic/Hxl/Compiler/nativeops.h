// The native functions behind the built-in operators of HXL that run through the executor, and the table
// that names each by its executor name ("operator_div@(i,i)i").
#pragma once

#include "Core/script/executor.h"

#include <cstdint>

namespace Quillomere
{

// Open arrays indexed past their end grow to take the index; beyond this many elements the index is refused.
inline constexpr int32_t kMaxArrayElements = 1 << 20;

// The executor names, in the order the native scope declares them.
struct SvxNativeOperator
{
    const char16_t* pszName;
    const char16_t* pszSignature;
    PvxNativeFunction pfnHandler;
};

// The 45 operators with a handler.
const SvxNativeOperator* NativeOperators(int32_t* pcOperators) noexcept;

void NativeDereference(CvxExecutorState* pState);
void NativeArrayElement(CvxExecutorState* pState);
void NativeIntDivide(CvxExecutorState* pState);

} // namespace Quillomere
