// Identifiers to and from their text.
#include "Automation/classid.h"

namespace Quillomere
{
namespace
{

// Where the dashes of the braced text stand, counted inside the braces.
constexpr size_t kDashes[] = {8, 13, 18, 23};
constexpr size_t kTextLength = 38;

int32_t HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool IsDash(size_t i)
{
    for (size_t d : kDashes)
        if (i == d)
            return true;
    return false;
}

} // namespace

std::optional<SvxClassId> SvxClassId::Parse(std::string_view str)
{
    if (str.size() != kTextLength || str.front() != '{' || str.back() != '}')
        return std::nullopt;
    const std::string_view inner = str.substr(1, kTextLength - 2);
    SvxClassId id;
    size_t cNibbles = 0;
    for (size_t i = 0; i < inner.size(); ++i)
    {
        if (IsDash(i))
        {
            if (inner[i] != '-')
                return std::nullopt;
            continue;
        }
        const int32_t v = HexDigit(inner[i]);
        if (v < 0)
            return std::nullopt;
        id.abBytes[cNibbles / 2] = uint8_t(id.abBytes[cNibbles / 2] << 4 | v);
        ++cNibbles;
    }
    return id;
}

std::string SvxClassId::Text() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string str = "{";
    size_t cNibbles = 0;
    for (size_t i = 0; i < kTextLength - 2; ++i)
    {
        if (IsDash(i))
        {
            str += '-';
            continue;
        }
        const uint8_t b = abBytes[cNibbles / 2];
        str += kDigits[cNibbles % 2 == 0 ? b >> 4 : b & 15];
        ++cNibbles;
    }
    return str + "}";
}

} // namespace Quillomere
