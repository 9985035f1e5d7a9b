// The argument text of the browser's DDE interface.
#include "Dde/ddeargs.h"

#include <strings.h>

namespace Quillomere
{

namespace
{
bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

enum class Type : uint8_t
{
    DW,
    BL,
    CS,
    QCS,
    Unknown
};

// The signature's types in order, up to the first one not recognised.
std::vector<Type> TypesOf(std::string_view strSignature)
{
    std::vector<Type> a;
    size_t i = 0;
    while (i <= strSignature.size())
    {
        size_t j = strSignature.find(',', i);
        if (j == std::string_view::npos)
            j = strSignature.size();
        const std::string_view t = strSignature.substr(i, j - i);
        const Type type = t == "DW"    ? Type::DW
                          : t == "BL"  ? Type::BL
                          : t == "CS"  ? Type::CS
                          : t == "QCS" ? Type::QCS
                                       : Type::Unknown;
        if (type == Type::Unknown)
            break;
        a.push_back(type);
        i = j + 1;
    }
    return a;
}

// Where the quoted text opening at i ends: the index of its closing quote, or the text's end.
size_t EndOfQuoted(std::string_view s, size_t i, char quote)
{
    for (size_t k = i + 1; k < s.size(); ++k)
    {
        if (s[k] == '\\' && k + 1 < s.size() && s[k + 1] == quote)
        {
            ++k;
            continue;
        }
        if (s[k] == quote)
            return k;
    }
    return s.size();
}

uint32_t DecimalOf(std::string_view s)
{
    // The standard unsigned reader of 32-bit longs, without its need for a terminated text: blanks, a sign,
    // then digits up to the first other character; a value beyond 32 bits saturates, a negative one is
    // negated as an unsigned number.
    size_t i = 0;
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v'))
        ++i;
    bool fNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        fNegative = s[i++] == '-';
    uint64_t u = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    {
        u = u * 10u + static_cast<uint64_t>(s[i] - '0');
        if (u > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return fNegative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(u)) : static_cast<uint32_t>(u);
}

std::string Unescaped(std::string_view s, char quote)
{
    std::string str;
    str.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == quote)
            ++i;
        str += s[i];
    }
    return str;
}
} // namespace

std::optional<size_t> BrowserTopicIndex(std::string_view strName)
{
    for (size_t i = 0; i < kBrowserTopicCount; ++i)
        if (SameNoCase(strName, kBrowserTopics[i]))
            return i;
    return std::nullopt;
}

std::string BuildArgumentText(std::string_view strSignature, const std::vector<SvxDdeArg>& aValues,
                              char quote)
{
    const std::vector<Type> aTypes = TypesOf(strSignature);
    std::string str;
    for (size_t i = 0; i < aTypes.size(); ++i)
    {
        if (i > 0)
            str += ',';
        if (i >= aValues.size())
            continue;
        const SvxDdeArg& v = aValues[i];
        switch (aTypes[i])
        {
        case Type::DW:
            if (v.kind == SvxDdeArg::Kind::Number)
                str += std::to_string(v.u);
            break;
        case Type::BL:
            if (v.kind == SvxDdeArg::Kind::Bool)
                str += v.f ? "TRUE" : "FALSE";
            break;
        case Type::CS:
            if (v.kind == SvxDdeArg::Kind::Text)
                str += v.str;
            break;
        case Type::QCS:
            if (v.kind == SvxDdeArg::Kind::Text)
            {
                str += quote;
                for (char c : v.str)
                {
                    if (c == quote)
                        str += '\\';
                    str += c;
                }
                str += quote;
            }
            break;
        case Type::Unknown:
            break;
        }
    }
    // Nothing but separators is no text at all.
    return str.find_first_not_of(',') == std::string::npos ? std::string() : str;
}

std::optional<std::string_view> TakeArgument(std::string_view s, size_t n, char quote)
{
    if (n == 0)
        return std::nullopt;
    size_t i = 0;
    for (size_t k = 1; k < n; ++k)
    {
        size_t j = i;
        if (j < s.size() && s[j] == quote)
            j = EndOfQuoted(s, j, quote);
        j = s.find(',', j);
        if (j == std::string_view::npos)
            return std::nullopt;
        i = j + 1;
    }
    std::string_view arg;
    if (i < s.size() && s[i] == quote)
    {
        const size_t end = EndOfQuoted(s, i, quote);
        arg = s.substr(i + 1, end - i - 1);
    }
    else
    {
        const size_t end = s.find(',', i);
        arg = s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    }
    if (arg.empty())
        return std::nullopt;
    return arg;
}

std::vector<SvxDdeValue> ScanArgumentText(std::string_view strSignature, std::string_view strText, char quote)
{
    const std::vector<Type> aTypes = TypesOf(strSignature);
    std::vector<SvxDdeValue> a(aTypes.size());
    for (size_t i = 0; i < aTypes.size(); ++i)
    {
        const std::optional<std::string_view> arg = TakeArgument(strText, i + 1, quote);
        if (!arg)
            continue;
        switch (aTypes[i])
        {
        case Type::DW:
            a[i].u = DecimalOf(*arg);
            break;
        case Type::BL:
            a[i].u = SameNoCase(*arg, "TRUE") ? 1 : 0;
            break;
        case Type::CS:
            a[i].str = std::string(*arg);
            break;
        case Type::QCS:
            a[i].str = Unescaped(*arg, quote);
            break;
        case Type::Unknown:
            break;
        }
    }
    return a;
}

std::string MakeReplyData(std::string_view strSignature, const std::vector<SvxDdeArg>& aValues)
{
    const std::string strText = BuildArgumentText(strSignature, aValues);
    if (strSignature == "BL")
    {
        const char b = SameNoCase(strText, "TRUE") ? 1 : 0;
        return std::string{b, 0};
    }
    if (strSignature == "DW")
    {
        const uint32_t u = DecimalOf(strText);
        return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                           static_cast<char>(u >> 24)};
    }
    return strText + '\0';
}

std::vector<SvxDdeValue> ReadReplyData(std::string_view strSignature, std::string_view data)
{
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(data[i])); };
    if (strSignature == "DW" || strSignature == "BL")
    {
        const size_t cb = strSignature == "DW" ? 4 : 2;
        if (data.size() < cb)
            return {SvxDdeValue{}};
        uint32_t u = 0;
        for (size_t i = 0; i < cb; ++i)
            u |= byte(i) << (8 * i);
        return {SvxDdeValue{u, {}}};
    }
    // Text ends at its zero.
    return ScanArgumentText(strSignature, data.substr(0, data.find('\0')));
}

} // namespace Quillomere
