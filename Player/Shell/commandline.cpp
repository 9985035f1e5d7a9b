// The command-line reader. Each switch is compared at the current position only, so a switch out of its
// place stays part of the world path.
#include "Shell/commandline.h"

#include <algorithm>
#include <charconv>

namespace Quillomere
{
namespace
{

// Turns one command line text into an SvxCommandLine, and joins an argument array into such a
// text. ParseCommandLine moves a CvxCursor over the text from front to back: the plug-in switches
// come first, and only after a leading "/plugin:", then "/idle", and what remains becomes the
// world path. The cursor only views the caller's text, while the strings in the result are copies
// of their own. A number that cannot be read becomes 0 and does not stop the parse.
bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

char Lower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view str, std::string_view strPrefix) noexcept
{
    // The size test must come first: std::equal reads as many characters from str as the prefix
    // has.
    return str.size() >= strPrefix.size() && std::equal(strPrefix.begin(), strPrefix.end(), str.begin(),
                                                        [](char a, char b) { return Lower(a) == Lower(b); });
}

class CvxCursor
{
public:
    explicit CvxCursor(std::string_view str) : m_str(str) {}

    std::string_view Rest() const noexcept { return m_str; }
    bool At(std::string_view strSwitch) const noexcept { return m_str.starts_with(strSwitch); }
    bool AtIgnoringCase(std::string_view strSwitch) const noexcept
    {
        return StartsWithIgnoringCase(m_str, strSwitch);
    }
    // The count is clamped because remove_prefix past the end of a view is undefined.
    void Skip(size_t cch) noexcept { m_str.remove_prefix(std::min(cch, m_str.size())); }
    void SkipBlanks() noexcept
    {
        while (!m_str.empty() && IsBlank(m_str.front()))
            m_str.remove_prefix(1);
    }
    // The text up to the next blank, taken.
    std::string_view TakeToken() noexcept
    {
        // The blank itself is not taken, so callers follow with SkipBlanks; at a blank or at the
        // end the token is empty and the cursor stays put.
        size_t cch = 0;
        while (cch < m_str.size() && !IsBlank(m_str[cch]))
            ++cch;
        const std::string_view strToken = m_str.substr(0, cch);
        m_str.remove_prefix(cch);
        return strToken;
    }

private:
    std::string_view m_str;
};

// The leading decimal digits as a number, as the C library's atoi-style readers take them; 0 for none.
template <typename T>
T LeadingNumber(std::string_view str)
{
    // from_chars refuses a leading "+", so it is stepped over by hand. Text after the digits is
    // ignored ("12abc" gives 12), and a number too large for T gives 0 instead of wrapping:
    // "40000" read as int16_t is 0.
    T value = 0;
    const char* p = str.data();
    const char* pEnd = p + str.size();
    if (p != pEnd && *p == '+')
        ++p;
    if (std::from_chars(p, pEnd, value).ec != std::errc())
        return 0;
    return value;
}

double LeadingReal(std::string_view str)
{
    double value = 0;
    const char* p = str.data();
    const char* pEnd = p + str.size();
    if (p != pEnd && *p == '+')
        ++p;
    if (std::from_chars(p, pEnd, value, std::chars_format::general).ec != std::errc())
        return 0;
    return value;
}

// Tests each switch once, in the order written here. With "/BSat:0.5 /BHue:0.3" the saturation is
// read, but the turn of "/BHue:" has passed, so that text blocks the later switches and ends up in
// the world path.
void ReadPluginSwitches(CvxCursor& cursor, SvxCommandLine& line)
{
    // The caller read the window number without moving the cursor, so this drops "/plugin:" and
    // its number together.
    cursor.TakeToken();
    cursor.SkipBlanks();
    if (cursor.At("/name:"))
    {
        // The limit applies to the kept copy only; the cursor passes the whole token. "/name:"
        // counts towards the 80 characters, which leaves 74 for the name.
        line.strEmbedName = std::string(cursor.TakeToken().substr(0, kEmbedNameChars));
        cursor.SkipBlanks();
    }
    if (cursor.At("/base:"))
    {
        cursor.Skip(6);
        line.strBaseUrl = std::string(cursor.TakeToken());
        cursor.SkipBlanks();
    }
    // Switches with a value, then the rest of their token skipped.
    struct SvxValueSwitch
    {
        std::string_view strName;
        int nColour; // -1 for the flag "/16bit", -2 for the bar size
    };
    constexpr SvxValueSwitch kValueSwitches[] = {
        {"/16bit", -1},
        {"/BarSize:", -2},
        {"/BHue:", BarBackHue},
        {"/BSat:", BarBackSaturation},
        {"/BVal:", BarBackValue},
        {"/FHue:", BarForeHue},
        {"/FSat:", BarForeSaturation},
        {"/FVal:", BarForeValue},
    };
    for (const SvxValueSwitch& s : kValueSwitches)
    {
        if (!cursor.At(s.strName))
            continue;
        cursor.Skip(s.strName.size());
        // For "/BarSize:12" the token is "12". A blank right after the colon gives an empty token,
        // so the value is set to 0 and not left absent.
        const std::string_view strValue = cursor.TakeToken();
        if (s.nColour == -1)
            line.f16BitBrowser = true;
        else if (s.nColour == -2)
            line.nBarSize = LeadingNumber<int16_t>(strValue);
        else
            line.aBarColours[s.nColour] = LeadingReal(strValue);
        cursor.SkipBlanks();
    }
    // Flags whose token is not skipped: what follows the name stays where it is.
    struct SvxFlagSwitch
    {
        std::string_view strName;
        bool fIgnoreCase;
        bool SvxCommandLine::*pfFlag;
    };
    constexpr SvxFlagSwitch kFlagSwitches[] = {
        {"/BackgroundPalette", false, &SvxCommandLine::fBackgroundPalette},
        {"/HideFrame", true, &SvxCommandLine::fHideFrame},
        {"/HideMovementBar", true, &SvxCommandLine::fHideMovementBar},
    };
    for (const SvxFlagSwitch& s : kFlagSwitches)
    {
        if (!(s.fIgnoreCase ? cursor.AtIgnoringCase(s.strName) : cursor.At(s.strName)))
            continue;
        line.*s.pfFlag = true;
        // Only the name is skipped, so "/HideFrame/HideMovementBar" sets both flags without a
        // blank between them.
        cursor.Skip(s.strName.size());
        cursor.SkipBlanks();
    }
}

} // namespace

SvxCommandLine ParseCommandLine(std::string_view strCommandLine)
{
    SvxCommandLine line;
    CvxCursor cursor(strCommandLine);
    if (cursor.At("/plugin:"))
    {
        line.fPlugin = true;
        // 8 is the length of "/plugin:"; the match above ensures that the text is at least that
        // long.
        line.uAdapterWindow = LeadingNumber<uint64_t>(cursor.Rest().substr(8));
        ReadPluginSwitches(cursor, line);
    }
    if (cursor.AtIgnoringCase("/idle"))
    {
        line.fIdle = true;
        cursor.Skip(5);
        cursor.SkipBlanks();
    }
    std::string_view strPath = cursor.Rest();
    if (strPath.starts_with('"'))
    {
        strPath.remove_prefix(1);
        // The search runs from the end, so quotes inside the path are kept and text after the last
        // one is dropped. Without a closing quote the whole rest is the path.
        if (const size_t iClose = strPath.rfind('"'); iClose != std::string_view::npos)
            strPath = strPath.substr(0, iClose);
    }
    line.strWorldPath = std::string(strPath);
    return line;
}

std::string JoinCommandLine(std::span<const char* const> apszArguments)
{
    std::string str;
    for (const char* psz : apszArguments)
    {
        // A null argument counts as an empty one and is written as two quotes, so it keeps its
        // place in the line.
        const std::string_view strArgument = psz ? psz : "";
        if (!str.empty())
            str += ' ';
        const bool fQuote =
            strArgument.empty() || std::any_of(strArgument.begin(), strArgument.end(), IsBlank);
        if (fQuote)
            str += '"';
        str += strArgument;
        if (fQuote)
            str += '"';
    }
    return str;
}

} // namespace Quillomere
