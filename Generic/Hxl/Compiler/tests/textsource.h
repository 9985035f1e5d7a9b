// A source interface over a text of the test's own, and the tokens a scanner gives for it.
#pragma once

#include "Hxl/Compiler/parser.h"
#include "Hxl/Compiler/scanner.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/errorlist.h"

#include <string>
#include <vector>

namespace Quillomere::Test
{

class CvxTextSource : public CvxSourceInterface
{
public:
    explicit CvxTextSource(std::u16string text) : m_text(std::move(text)) {}
    void Rewind(CvxContextInterface*) override { m_i = 0; }
    CvxSourceInterface& operator>>(char16_t& ch) override
    {
        ch = m_i < m_text.size() ? m_text[m_i] : u'\0';
        if (ch != 0)
            ++m_i;
        return *this;
    }
    // How many characters were read.
    size_t cRead() const noexcept { return m_i; }

private:
    std::u16string m_text;
    size_t m_i = 0;
};

// A scanner and a parser over one text, as a compile makes them.
struct SvxParse
{
    explicit SvxParse(std::u16string text)
        : source(std::move(text)), scanner(source), parser(scanner, errors, nullptr)
    {
        scanner.SetParser(&parser);
    }
    CvxTextSource source;
    CvxErrorList errors;
    CvxHXLScanner scanner;
    CvxHXLParser parser;
};

} // namespace Quillomere::Test
