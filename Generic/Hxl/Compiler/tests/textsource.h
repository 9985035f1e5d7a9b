// A scanner and a parser over a text of the test's own.
#pragma once

#include "Hxl/Compiler/parser.h"
#include "Hxl/Compiler/scanner.h"
#include "Hxl/Compiler/textsource.h"

#include "Core/model/errorlist.h"

#include <string>
#include <vector>

namespace Quillomere::Test
{

// A scanner and a parser over one text, as a compile makes them.
struct SvxParse
{
    explicit SvxParse(const std::u16string& text)
        : source(CvxConstantString(text.data(), static_cast<int32_t>(text.size()))), scanner(source),
          parser(scanner, errors, nullptr)
    {
        scanner.SetParser(&parser);
    }
    CvxHXLTextSource source;
    CvxErrorList errors;
    CvxHXLScanner scanner;
    CvxHXLParser parser;
};

} // namespace Quillomere::Test
