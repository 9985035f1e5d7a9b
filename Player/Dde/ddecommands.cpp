// The DDE server's command texts: scanner, parser, the command table and the reply text.
#include "Dde/ddecommands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace Quillomere
{

namespace
{

constexpr int32_t kFramelessCommand = 33004;
// Counter indices run from 0 to 63 and marker indices from 0 to 255; Run tests against these
// before it touches the world.
constexpr int32_t kCounters = 64;
constexpr int32_t kMarkers = 256;
// The marker bounds are those of int8_t, the type Run narrows a marker to when it stores it.
constexpr int32_t kMarkerLow = -128;
constexpr int32_t kMarkerHigh = 127;

// Folds ASCII letters only, so matching does not depend on the locale.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// The minus sign is a name character, which lets a negative number such as -5 scan as one token. A
// full stop is not, so 1.5 breaks at the dot and fails as a syntax error.
bool IsNameChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    for (const char* p = "!#$%^&-_~"; *p; ++p)
        if (c == *p)
            return true;
    return false;
}

struct Token
{
    EvxDdeToken kind = EvxDdeToken::kEOF;
    std::string text; // a name's characters, or the symbol as written
};

// The scanner: blanks between tokens, a name at most kDdeTokenMax characters long (a longer run goes on as
// the next token), the text's zero or its end as EOF.
class Scanner
{
public:
    // Only a view is kept, so the text must outlive the scanner.
    explicit Scanner(std::string_view text) : m_text(text) {}
    Token Next()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\r' || m_text[m_at] == '\n'))
            ++m_at;
        if (m_at >= m_text.size() || m_text[m_at] == '\0')
            return {EvxDdeToken::kEOF, "EOF"};
        const char c = m_text[m_at];
        if (IsNameChar(c))
        {
            const size_t start = m_at;
            while (m_at < m_text.size() && m_at - start < kDdeTokenMax && IsNameChar(m_text[m_at]))
                ++m_at;
            // Command names and parameters look alike to the scanner and both come back as
            // kCommand; Execute tells them apart by position. kParameter serves only as the
            // expected name in an error text.
            return {EvxDdeToken::kCommand, std::string(m_text.substr(start, m_at - start))};
        }
        // The character is consumed before the switch, so an unknown one also moves the scan
        // forward.
        ++m_at;
        switch (c)
        {
        case '[':
            return {EvxDdeToken::kOpen, "["};
        case ']':
            return {EvxDdeToken::kClose, "]"};
        case '(':
            return {EvxDdeToken::kOpenParen, "("};
        case ')':
            return {EvxDdeToken::kCloseParen, ")"};
        case ',':
            return {EvxDdeToken::kComma, ","};
        default:
            return {EvxDdeToken::kUnknown, std::string(1, c)};
        }
    }

private:
    std::string_view m_text;
    size_t m_at = 0;
};

// A parameter read as the 32-bit C library reads a long in base 0: decimal, 0x hexadecimal or 0 octal,
// saturated at the 32-bit range; the whole parameter must be the number.
std::optional<int32_t> Number(const std::string& str)
{
    if (str.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(str.c_str(), &end, 0);
    // Trailing characters refuse the whole parameter: 12x is no number, while 0x10 gives 16 and
    // 010 gives 8.
    if (end == str.c_str() || *end != '\0')
        return std::nullopt;
    // 5000000000 becomes 2147483647 rather than an error. A number too long even for 64 bits is
    // already saturated by strtoll and ends up at the same limit.
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The arguments go straight to a C format, so strings must be passed as c_str() and integer types
// must match their specifiers. Text beyond 511 characters is cut off.
template <typename... A>
std::string Format(const char* pszFormat, A... a)
{
    char sz[512];
    std::snprintf(sz, sizeof sz, pszFormat, a...);
    return sz;
}

enum class Op
{
    kShowWindow,
    kMoveWindow,
    kHideWindowFrame,
    kExit,
    kSetTrigger,
    kGetTrigger,
    kSetCounter,
    kModCounter,
    kGetCounter,
    kSetMarker,
    kModMarker,
    kGetMarker,
    kSetViewpoint,
    kGetViewpoint,
};

} // namespace

// A table row. Execute finds it by name and compares cArgs with the parameters it parsed; Run
// needs only op, and relies on that count having been checked.
struct CvxDdeCommands::Command
{
    const char* pszName;
    size_t cArgs;
    Op op;
};

namespace
{

// The command table: the name (any case), the fixed number of parameters, what it does.
constexpr CvxDdeCommands::Command kCommands[] = {
    {"ShowWindow", 1, Op::kShowWindow},           // show the frame with the named show code
    {"MoveWindow", 4, Op::kMoveWindow},           // x, y, width, height of the frame
    {"HideWindowFrame", 0, Op::kHideWindowFrame}, // post the frameless toggle
    {"ExitTembrax", 0, Op::kExit},                // post WM_CLOSE to the frame
    {"SetTrigger", 2, Op::kSetTrigger},           // object, bit: set bit (n modulo 32) of its trigger word
    {"GetTrigger", 2, Op::kGetTrigger},           // object, bit: "1" or "0"
    {"SetCounter", 2, Op::kSetCounter},           // index, value
    {"ModCounter", 2, Op::kModCounter},           // index, amount
    {"GetCounter", 1, Op::kGetCounter},           // index: the value
    {"SetMarker", 2, Op::kSetMarker},             // index, value
    {"ModMarker", 2, Op::kModMarker},             // index, amount
    {"Getmarker", 1, Op::kGetMarker},             // index: the value
    {"SetViewpoint", 1, Op::kSetViewpoint},       // n: select view n - 1
    {"GetViewpoint", 0, Op::kGetViewpoint},       // the current viewpoint's number
};

struct ShowName
{
    const char* pszName;
    int32_t iCode;
};
constexpr ShowName kShowNames[] = {
    {"hide", 0},           {"maximize", 3},      {"minimize", 6},      {"restore", 9},         {"show", 5},
    {"showdefault", 10},   {"showmaximized", 3}, {"showminimized", 2}, {"showminnoactive", 7}, {"showna", 8},
    {"shownoactivate", 4}, {"shownormal", 1},
};

} // namespace

// The spelling of a token kind as the expected part of a syntax reply; the found part uses the
// token's own text instead.
std::string_view DdeTokenName(EvxDdeToken t)
{
    switch (t)
    {
    case EvxDdeToken::kEOF:
        return "EOF";
    case EvxDdeToken::kOpen:
        return "[";
    case EvxDdeToken::kClose:
        return "]";
    case EvxDdeToken::kOpenParen:
        return "(";
    case EvxDdeToken::kCloseParen:
        return ")";
    case EvxDdeToken::kComma:
        return ",";
    case EvxDdeToken::kCommand:
        return "Command";
    case EvxDdeToken::kParameter:
        return "Parameter";
    case EvxDdeToken::kUnknown:
        break;
    }
    return "Unknown";
}

// The codes in the table are all zero or above, so -1 is free to mean an unknown name. Case is
// ignored: MINIMIZE gives 6.
int32_t DdeShowCode(std::string_view strName)
{
    for (const ShowName& s : kShowNames)
        if (SameNoCase(strName, s.pszName))
            return s.iCode;
    return -1;
}

// Results of successive commands are joined with semicolons, so two commands may answer OK;5. The
// reply is cut back to kDdeReplyMax after each addition, so later results are lost once it is
// full, without failing the command.
void CvxDdeCommands::Append(const std::string& str)
{
    if (!m_strReply.empty())
        m_strReply += ';';
    m_strReply += str;
    if (m_strReply.size() > kDdeReplyMax)
        m_strReply.resize(kDdeReplyMax);
}

void CvxDdeCommands::AppendValue(int32_t v)
{
    Append(Format("%ld", static_cast<long>(v)));
}

// Parses and runs one bracketed command after another, as in [SetCounter(3,7)][GetCounter(3)],
// which answers OK;7. The first failure stops the text and returns false, but commands before it
// have already taken effect and their results stay in the reply ahead of the error. An empty text
// succeeds with an empty reply.
bool CvxDdeCommands::Execute(std::string_view strText)
{
    m_strReply.clear();
    Scanner scan(strText);
    // Returns false so that each caller can report and leave in one statement. A text starting
    // with foo instead of a bracket answers Syntax:Unexpected Symbol:[:foo.
    const auto unexpected = [this](EvxDdeToken expected, const Token& found)
    {
        Append(Format("Syntax:%s:%s:%s", "Unexpected Symbol", std::string(DdeTokenName(expected)).c_str(),
                      found.text.c_str()));
        return false;
    };
    Token t = scan.Next();
    while (t.kind != EvxDdeToken::kEOF)
    {
        if (t.kind != EvxDdeToken::kOpen)
            return unexpected(EvxDdeToken::kOpen, t);
        t = scan.Next();
        if (t.kind != EvxDdeToken::kCommand)
            return unexpected(EvxDdeToken::kCommand, t);
        const Command* c = nullptr;
        // The loop runs on after a match, which is harmless while the names differ in more than
        // case; with duplicates the last row would win.
        for (const Command& k : kCommands)
            if (SameNoCase(t.text, k.pszName))
                c = &k;
        if (!c)
        {
            Append(Format("Syntax:%s:%s", "Unrecognised Command", t.text.c_str()));
            return false;
        }
        std::array<std::string, kDdeParametersMax> args;
        size_t cArgs = 0;
        t = scan.Next();
        // The parentheses belong only to commands that take parameters. After a parameterless
        // command even an empty pair is a syntax error, since the closing bracket must follow
        // directly.
        if (c->cArgs > 0)
        {
            if (t.kind != EvxDdeToken::kOpenParen)
                return unexpected(EvxDdeToken::kOpenParen, t);
            for (;;)
            {
                t = scan.Next();
                // Empty parentheses and a trailing comma both end here, with Parameter as the
                // expected symbol.
                if (t.kind != EvxDdeToken::kCommand)
                    return unexpected(EvxDdeToken::kParameter, t);
                // The test comes before the store, which keeps cArgs within the array.
                if (cArgs == kDdeParametersMax)
                    return false; // an eleventh parameter ends the text without a word
                args[cArgs++] = std::move(t.text);
                t = scan.Next();
                if (t.kind == EvxDdeToken::kComma)
                    continue;
                if (t.kind == EvxDdeToken::kCloseParen)
                    break;
                // A comma would have been accepted here too, but the reply names only the closing
                // parenthesis.
                return unexpected(EvxDdeToken::kCloseParen, t);
            }
            t = scan.Next();
        }
        if (t.kind != EvxDdeToken::kClose)
            return unexpected(EvxDdeToken::kClose, t);
        // One token ahead before the command runs, as the parser reads it.
        t = scan.Next();
        // The count is checked after the closing bracket, so a syntax error is reported in
        // preference to a wrong count. [SetCounter(1)] answers Args:Wrong Number:2:1.
        if (cArgs != c->cArgs)
        {
            Append(
                Format("Args:%s:%d:%d", "Wrong Number", static_cast<int>(c->cArgs), static_cast<int>(cArgs)));
            return false;
        }
        // The token read ahead has not been judged yet, so a stray symbol after the bracket is
        // reported only once this command has run.
        if (!Run(*c, args, cArgs))
            return false;
    }
    return true;
}

// Carries out one parsed command and appends its result or its error text; false makes Execute
// stop. Parameters are checked before the world is changed, so a refused command leaves it as it
// was.
bool CvxDdeCommands::Run(const Command& c, const std::array<std::string, kDdeParametersMax>& args,
                         size_t cArgs)
{
    // The numbers of the parameters, each read when first needed; MoveWindow numbers them from the last.
    std::array<int32_t, kDdeParametersMax> v{};
    const auto number = [&](size_t i) -> bool
    {
        const std::optional<int32_t> n = Number(args[i]);
        if (!n)
        {
            // For MoveWindow a bad x is reported as 4 and a bad height as 1; for the other
            // commands the first parameter is 1.
            const int iPosition =
                c.op == Op::kMoveWindow ? static_cast<int>(cArgs - i) : static_cast<int>(i + 1);
            Append(Format("Args:%s:%d", "Bad Argument", iPosition));
            return false;
        }
        v[i] = *n;
        return true;
    };
    // Like the next two helpers, it appends the error and yields false, so the caller can return
    // its result directly.
    const auto range = [this](const char* pszWhat, int32_t value, int32_t lo, int32_t hi)
    {
        Append(Format("Range:%s:%d,%d,%d", pszWhat, value, lo, hi));
        return false;
    };
    const auto modRange = [this](const char* pszWhat, int32_t old, int32_t amount, int32_t lo, int32_t hi)
    {
        Append(Format("ModRange:%s:%d,%d,%d,%d", pszWhat, old, amount, lo, hi));
        return false;
    };
    const auto object = [&](int32_t& iObject)
    {
        // Only numbers above zero count as found; zero or less answers BadObject with the name as
        // it was given.
        iObject = m_world.FindObject(args[0]);
        if (iObject > 0)
            return true;
        Append(Format("BadObject:%s", args[0].c_str()));
        return false;
    };

    switch (c.op)
    {
    case Op::kShowWindow:
    {
        const int32_t iCode = DdeShowCode(args[0]);
        if (iCode < 0)
        {
            Append(Format("BadShowCmd:%s", args[0].c_str()));
            return false;
        }
        m_world.ShowWindow(iCode);
        Append("OK");
        return true;
    }
    case Op::kMoveWindow:
        // All four numbers are read before the window moves, so a bad last one does not leave a
        // partial move.
        for (size_t i = 0; i < 4; ++i)
            if (!number(i))
                return false;
        m_world.MoveWindow(v[0], v[1], v[2], v[3]);
        Append("OK");
        return true;
    case Op::kHideWindowFrame:
        m_world.PostFrameCommand(kFramelessCommand);
        Append("OK");
        return true;
    case Op::kExit:
        m_world.PostClose();
        Append("OK");
        return true;
    case Op::kSetTrigger:
    case Op::kGetTrigger:
    {
        int32_t iObject = 0;
        if (!object(iObject) || !number(1))
            return false;
        // The mask brings any number into 0 to 31, negatives included: 35 becomes 3, and -1
        // becomes 31.
        const uint32_t uBit = static_cast<uint32_t>(v[1]) & 31;
        // The trigger word has 16 bits. For bits 16 to 31 the mask is 0, so SetTrigger changes
        // nothing and still answers OK, and GetTrigger answers 0.
        const uint16_t uMask = uBit < 16 ? static_cast<uint16_t>(1u << uBit) : 0;
        if (c.op == Op::kGetTrigger)
        {
            Append((m_world.TriggerWord(iObject) & uMask) ? "1" : "0");
            return true;
        }
        // The bit is merged into the current word, so the object's other triggers keep their
        // state.
        if (uMask)
            m_world.SetTriggerWord(iObject, static_cast<uint16_t>(m_world.TriggerWord(iObject) | uMask));
        Append("OK");
        return true;
    }
    case Op::kSetCounter:
    case Op::kModCounter:
    case Op::kGetCounter:
    {
        if (!number(0))
            return false;
        // The index is checked before the second parameter is read, so a bad index is reported
        // first, and before the cast, which would turn a negative into a huge unsigned value.
        if (v[0] < 0 || v[0] >= kCounters)
            return range("Counter", v[0], 0, kCounters);
        const uint32_t i = static_cast<uint32_t>(v[0]);
        if (c.op == Op::kGetCounter)
        {
            AppendValue(m_world.Counter(i));
            return true;
        }
        if (!number(1))
            return false;
        if (c.op == Op::kSetCounter)
            m_world.SetCounter(i, v[1]);
        else
        {
            const int32_t old = m_world.Counter(i);
            // The sum is taken in 64 bits because the 32-bit one could overflow. Adding 1 to
            // 2147483647 answers a ModRange error and leaves the counter unchanged.
            const int64_t sum = static_cast<int64_t>(old) + v[1];
            if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
                return modRange("Counter", old, v[1], std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max());
            m_world.SetCounter(i, static_cast<int32_t>(sum));
        }
        Append("OK");
        return true;
    }
    case Op::kSetMarker:
    case Op::kModMarker:
    case Op::kGetMarker:
    {
        if (!number(0))
            return false;
        if (v[0] < 0 || v[0] >= kMarkers)
            return range("Marker", v[0], 0, kMarkers);
        const uint32_t i = static_cast<uint32_t>(v[0]);
        if (c.op == Op::kGetMarker)
        {
            AppendValue(m_world.Marker(i));
            return true;
        }
        if (!number(1))
            return false;
        // The same limits apply to a new value and to an increment, so a marker cannot go from
        // -128 to 127 in one ModMarker: the step of 255 is refused here.
        if (v[1] < kMarkerLow || v[1] > kMarkerHigh)
            return range(c.op == Op::kSetMarker ? "NewValue" : "Increment", v[1], kMarkerLow, kMarkerHigh);
        int32_t value = v[1];
        if (c.op == Op::kModMarker)
        {
            const int32_t old = m_world.Marker(i);
            // With a marker at 100, adding 50 makes 150 and answers
            // ModRange:Marker:100,50,-128,127; the marker keeps its 100.
            value = old + v[1];
            if (value < kMarkerLow || value > kMarkerHigh)
                return modRange("Marker", old, v[1], kMarkerLow, kMarkerHigh);
        }
        // Both paths have brought the value into -128 to 127, so the narrowing loses nothing.
        m_world.SetMarker(i, static_cast<int8_t>(value));
        Append("OK");
        return true;
    }
    case Op::kSetViewpoint:
    {
        if (!number(0))
            return false;
        const int32_t n = v[0];
        const int32_t cViews = m_world.ViewpointCount();
        // Viewpoints are numbered from 1 in the texts. With no viewpoints the upper limit is 0 and
        // every number is refused.
        if (n < 1 || n > cViews)
            return range("Viewpoint", n, 1, cViews);
        // This query takes the number counted from 1, whereas the selection below takes an index
        // counted from 0: viewpoint 3 is tested as 3 and selected as 2.
        if (!m_world.ViewpointHasObject(n))
        {
            Append(Format("Viewpoint:%d", n));
            return false;
        }
        m_world.SelectViewByIndex(n - 1);
        Append("OK");
        return true;
    }
    case Op::kGetViewpoint:
        // One is added so that the answer can be given back to SetViewpoint unchanged.
        AppendValue(m_world.CurrentViewpoint() + 1);
        return true;
    }
    return false;
}

} // namespace Quillomere
