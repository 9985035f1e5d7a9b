// Reading device information files.
#include "ShellDialogs/deviceinf.h"

#include "Core/base/numfmt.h"

#include <algorithm>

namespace Quillomere
{

namespace
{

// Turns the text of a device information file into an SvxDeviceInformation. ParseDeviceInformation
// gets the first four lines from LinesOf, cuts one token from each with FirstToken, then walks the
// settings value by value. ParseDeviceNumber converts the numbers of both parts and reports
// failure as -1, so a bad class or number does not stop the parse, while a missing or overlong
// driver name does.
constexpr std::string_view kWhiteSpace = " \t\r\n";

bool EndsNumber(char c) noexcept
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ';';
}

// The file's lines without their line ends, each cut to the line limit.
std::vector<std::string_view> LinesOf(std::string_view strFile, size_t cMax)
{
    std::vector<std::string_view> aLines;
    while (!strFile.empty() && aLines.size() < cMax)
    {
        // Without a line end find gives npos, which min turns into the text's length, so an
        // unfinished last line is still taken.
        const size_t iEnd = std::min(strFile.find('\n'), strFile.size());
        std::string_view strLine = strFile.substr(0, iEnd);
        strFile.remove_prefix(std::min(iEnd + 1, strFile.size()));
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.remove_suffix(1);
        aLines.push_back(strLine.substr(0, kDeviceInfLineChars));
    }
    return aLines;
}

// The first token of the line, split at any of the characters given.
std::string_view FirstToken(std::string_view strLine, std::string_view strSeparators)
{
    const size_t iStart = strLine.find_first_not_of(strSeparators);
    if (iStart == std::string_view::npos)
        return {};
    strLine.remove_prefix(iStart);
    return strLine.substr(0, std::min(strLine.find_first_of(strSeparators), strLine.size()));
}

} // namespace

int32_t ParseDeviceNumber(std::string_view str) noexcept
{
    int32_t iBase = 10;
    if (str.starts_with('$'))
    {
        iBase = 16;
        str.remove_prefix(1);
    }
    else if (str.starts_with("0x") || str.starts_with("0X"))
    {
        iBase = 16;
        str.remove_prefix(2);
    }
    int64_t iValue = 0;
    size_t i = 0;
    for (; i < str.size() && !EndsNumber(str[i]); ++i)
    {
        // The cast through uint8_t keeps characters above 127 from turning into huge values by
        // sign extension.
        const int32_t iDigit = HexDigitValue(char32_t(uint8_t(str[i])));
        if (iDigit < 0 || iDigit >= iBase)
            return -1;
        iValue = iValue * iBase + iDigit;
        // Checked after each digit, so iValue is at most INT32_MAX before the next multiplication
        // and the 64-bit product cannot overflow.
        if (iValue > INT32_MAX)
            return -1;
    }
    // No digit at all, as in "", "$" or "0x", is an error and not 0. "$1F;" gives 31.
    return i == 0 ? -1 : int32_t(iValue);
}

std::optional<SvxDeviceInformation> ParseDeviceInformation(std::string_view strFile,
                                                           std::string_view strSeparators)
{
    // The separators always split at line ends, whatever the message file holds.
    std::string strSplit(strSeparators);
    strSplit += "\r\n";
    const std::vector<std::string_view> aLines = LinesOf(strFile, 4);
    SvxDeviceInformation info;
    if (aLines.empty())
        return std::nullopt;
    const std::string_view strDriver = FirstToken(aLines[0], strSplit);
    if (strDriver.empty() || strDriver.size() > kDriverFileChars)
        return std::nullopt;
    info.strDriver = std::string(strDriver);
    // The test for an empty line must come before the look at its first character.
    if (aLines.size() > 1 && !aLines[1].empty() && kWhiteSpace.find(aLines[1][0]) == std::string_view::npos)
        info.strResource = std::string(FirstToken(aLines[1], strSplit));
    if (aLines.size() > 2)
        info.iClass = ParseDeviceNumber(FirstToken(aLines[2], strSplit));
    if (aLines.size() > 3)
        info.iDevice = ParseDeviceNumber(FirstToken(aLines[3], strSplit));

    // The settings follow line 4 as numbers separated by white space.
    std::string_view strRest = strFile;
    for (int32_t iLine = 0; iLine < 4 && !strRest.empty(); ++iLine)
        strRest.remove_prefix(std::min(strRest.find('\n') + 1, strRest.size()));
    auto nextValue = [&strRest]() -> std::optional<int32_t>
    {
        const size_t iStart = strRest.find_first_not_of(kWhiteSpace);
        if (iStart == std::string_view::npos)
        {
            strRest = {};
            return std::nullopt;
        }
        strRest.remove_prefix(iStart);
        const size_t iEnd = std::min(strRest.find_first_of(kWhiteSpace), strRest.size());
        const int32_t iValue = ParseDeviceNumber(strRest.substr(0, iEnd));
        strRest.remove_prefix(iEnd);
        return iValue;
    };
    const auto count = nextValue();
    // A missing, zero or unreadable count means no settings. The upper limit keeps the loop below
    // inside abSettings.
    info.cSettings = count && *count > 0 ? std::min(size_t(*count), kDeviceDataBytes) : 0;
    for (size_t i = 0; i < info.cSettings; ++i)
    {
        const auto value = nextValue();
        // When the text ends early, cSettings keeps the announced count and the remaining bytes
        // stay 0.
        if (!value)
            break;
        // Only the low byte is kept: 300 is stored as 44.
        info.abSettings[i] = uint8_t(uint32_t(*value) & 0xFF);
    }
    return info;
}

} // namespace Quillomere
