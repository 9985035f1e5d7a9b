// The script function of the text interface ("TextInterface@Text"): its table of name, signature and native
// body.
#pragma once

#include "Core/executor.h"
#include "Core/hxlfunction.h"

#include <span>

namespace Quillomere
{

std::span<const SvxHxlFunction> TextInterfaceHxlFunctions();

} // namespace Quillomere
