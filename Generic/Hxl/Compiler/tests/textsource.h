// The front end over a text of the test's own, given as a std::u16string (which may hold a 0).
#pragma once

#include "Hxl/Compiler/textsource.h"

#include <string>

namespace Quillomere::Test
{

struct SvxParse : SvxHXLFrontEnd
{
    explicit SvxParse(const std::u16string& text)
        : SvxHXLFrontEnd(CvxConstantString(text.data(), static_cast<int32_t>(text.size())))
    {
    }
};

} // namespace Quillomere::Test
