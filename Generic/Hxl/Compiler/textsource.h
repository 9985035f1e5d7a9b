// CvxHXLTextSource: a source interface over a text held in memory, for the tools, the benchmarks and the
// tests that compile text they were given rather than an attribute's.
#pragma once

#include "Core/base/ustring.h"
#include "Core/interfaces/procinterfaces.h"

#include <cstdint>

namespace Quillomere
{

class CvxHXLTextSource : public CvxSourceInterface
{
public:
    explicit CvxHXLTextSource(const CvxConstantString& strText) : m_strText(strText) {}

    void Rewind(CvxContextInterface*) override { m_iRead = 0; }
    // The next character, 0 at the end of the text (or at a 0 in it).
    CvxSourceInterface& operator>>(char16_t& ch) override
    {
        ch = m_iRead < m_strText.Length() ? m_strText[m_iRead] : u'\0';
        if (ch != 0)
            ++m_iRead;
        return *this;
    }

private:
    CvxString m_strText;
    int32_t m_iRead = 0;
};

} // namespace Quillomere
