// The argument text of the browser's DDE interface: typed arguments joined by commas, as the items of
// requests and pokes and the texts of replies carry them, and the browser's 27 topics.
//
// Types, named in a comma-separated signature such as "QCS,DW,DW":
//   "DW"  a 32-bit number, decimal;
//   "BL"  a boolean, "TRUE" or "FALSE" ("TRUE" in any case reads 1, everything else 0);
//   "CS"  a string taken unchanged;
//   "QCS" a string in double quotes, a quote inside written as a backslash and a quote.
// An empty argument stands for no value. Page links use the same grammar with single quotes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere
{

inline constexpr size_t kBrowserTopicCount = 27;
inline constexpr std::array<const char*, kBrowserTopicCount> kBrowserTopics = {"WWW_Activate",
                                                                               "WWW_Alert",
                                                                               "WWW_BeginProgress",
                                                                               "WWW_CancelProgress",
                                                                               "WWW_EndProgress",
                                                                               "WWW_Exit",
                                                                               "WWW_GetWindowInfo",
                                                                               "WWW_ListWindows",
                                                                               "WWW_MakingProgress",
                                                                               "WWW_OpenURL",
                                                                               "WWW_ParseAnchor",
                                                                               "WWW_QueryURLFile",
                                                                               "WWW_QueryViewer",
                                                                               "WWW_RegisterProtocol",
                                                                               "WWW_RegisterURLEcho",
                                                                               "WWW_RegisterViewer",
                                                                               "WWW_RegisterWindowChange",
                                                                               "WWW_SetProgressRange",
                                                                               "WWW_ShowFile",
                                                                               "WWW_UnRegisterProtocol",
                                                                               "WWW_UnRegisterURLEcho",
                                                                               "WWW_UnRegisterViewer",
                                                                               "WWW_UnRegisterWindowChange",
                                                                               "WWW_URLEcho",
                                                                               "WWW_Version",
                                                                               "WWW_ViewDocFile",
                                                                               "WWW_WindowChange"};

// The topics the code names by index.
enum EvxBrowserTopic : size_t
{
    kTopicAlert = 1,
    kTopicBeginProgress = 2,
    kTopicEndProgress = 4,
    kTopicMakingProgress = 8,
    kTopicOpenURL = 9,
    kTopicQueryViewer = 12,
    kTopicRegisterProtocol = 13,
    kTopicSetProgressRange = 17,
    kTopicUnRegisterProtocol = 19,
    kTopicURLEcho = 23,
    kTopicViewDocFile = 25,
    kTopicWindowChange = 26
};

// A topic's index; none for a name outside the table. DDE names compare without regard to case.
std::optional<size_t> BrowserTopicIndex(std::string_view strName);

// One argument's value, for building texts. Empty: no value at its place.
struct SvxDdeArg
{
    enum class Kind : uint8_t
    {
        None,
        Number,
        Text,
        Bool
    };
    Kind kind = Kind::None;
    uint32_t u = 0;
    std::string str;
    bool f = false;

    static SvxDdeArg Number(uint32_t u) { return {Kind::Number, u, {}, false}; }
    static SvxDdeArg Text(std::string s) { return {Kind::Text, 0, std::move(s), false}; }
    static SvxDdeArg Bool(bool f) { return {Kind::Bool, 0, {}, f}; }
};

// One scanned argument: the number for "DW" and "BL", the text for "CS" and "QCS".
struct SvxDdeValue
{
    uint32_t u = 0;
    std::string str;
};

// The argument text of the values in the signature's order. An unrecognised type ends the list; a value
// of the wrong kind counts as missing. quote is '"' for the browser, '\'' for page links.
std::string BuildArgumentText(std::string_view strSignature, const std::vector<SvxDdeArg>& aValues,
                              char quote = '"');

// Argument n (1-based) of the text: a quoted argument whole and without its quotes (a backslash-quote
// inside it does not end it), any other up to the next comma; none when it is empty or missing.
std::optional<std::string_view> TakeArgument(std::string_view strText, size_t n, char quote = '"');

// The text scanned with the signature, one value per recognised type (an unrecognised one ends the list):
// "DW" read as a decimal number (none gives 0), "QCS" with each backslash-quote reduced to a quote, "CS"
// unchanged, "BL" 1 only for "TRUE" in any case.
std::vector<SvxDdeValue> ScanArgumentText(std::string_view strSignature, std::string_view strText,
                                          char quote = '"');

// Reply data: a single "DW" is 4 bytes (little-endian), a single "BL" 2 bytes, any other signature the
// argument text with its terminating zero.
std::string MakeReplyData(std::string_view strSignature, const std::vector<SvxDdeArg>& aValues);
// The values of reply data; a number reply shorter than its size reads as none.
std::vector<SvxDdeValue> ReadReplyData(std::string_view strSignature, std::string_view data);

} // namespace Quillomere
