// CvxWordRecorder: an executable that keeps every value a compile writes, as the executor's words.
#pragma once

#include "Hxl/Compiler/executablesink.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Quillomere::Test
{

// Every value written, as the executor's words: an int, a float, a double (two words) in order.
class CvxWordRecorder : public CvxExecutableSink
{
public:
    CvxExecutableInterface& operator<<(double d) override
    {
        uint32_t au[2];
        std::memcpy(au, &d, sizeof(d));
        m_auWords.insert(m_auWords.end(), au, au + 2);
        return *this;
    }
    CvxExecutableInterface& operator<<(float f) override
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof(f));
        m_auWords.push_back(u);
        return *this;
    }
    CvxExecutableInterface& operator<<(int32_t i) override
    {
        m_auWords.push_back(static_cast<uint32_t>(i));
        return *this;
    }
    CvxExecutableInterface& operator<<(uint16_t) override { return *this; }
    CvxExecutableInterface& operator<<(uint8_t) override { return *this; }

    std::vector<uint32_t> m_auWords;
};

} // namespace Quillomere::Test
