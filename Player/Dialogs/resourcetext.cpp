/*
 * Builds a binary resource block from a text description made of dialog, item and end lines.
 * BuildResourceBlock splits a line into words and collects key=value pairs as numbered fields in
 * TextItem records. At the end line EmitDialog works out the links between the items, has
 * ItemRecord lay out the bytes and appends the finished dialog to the output. The layout follows
 * what the readers of resource blocks expect: records one after another, fields from byte 18,
 * strings behind them. The first error stops the build, which then returns an empty vector and a
 * message with the line number.
 */
#include "Dialogs/resourcetext.h"

#include "Dialogs/resource.h"
#include "Engine/bytes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

namespace Quillomere
{

// A minimum for the type: ItemRecord raises it when a higher field is given. Types not listed get
// 10.
int32_t UsualFieldCount(int32_t iType)
{
    switch (iType)
    {
    case 5:
        return 11;
    case 1:
    case 2:
    case 3:
    case 19:
    case 24:
    case 26:
    case 27:
        return 12;
    case 7:
    case 8:
    case 9:
    case 10:
    case 20:
    case 25:
    case 28:
        return 13;
    case 11:
    case 14:
    case 17:
    case 18:
        return 14;
    case 12:
    case 13:
    case 15:
        return 17;
    case 16:
        return 19;
    default:
        return 10;
    }
}

// Splits a line into words; a quoted value keeps its blanks and knows \" \\ \r \n.
bool SplitWords(const std::string& strLine, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < strLine.size())
    {
        while (i < strLine.size() && (strLine[i] == ' ' || strLine[i] == '\t'))
            ++i;
        if (i >= strLine.size())
            break;
        std::string word;
        while (i < strLine.size() && strLine[i] != ' ' && strLine[i] != '\t')
        {
            if (strLine[i] == '"')
            {
                ++i;
                // The opening quote stays in the word as a mark and the closing one is dropped, so
                // text="5" arrives as text="5 and can later be told from the number 5.
                word += '"';
                bool bClosed = false;
                while (i < strLine.size())
                {
                    char ch = strLine[i++];
                    if (ch == '"')
                    {
                        bClosed = true;
                        break;
                    }
                    if (ch == '\\' && i < strLine.size())
                    {
                        char e = strLine[i++];
                        ch = e == 'r' ? '\r' : e == 'n' ? '\n' : e;
                    }
                    word += ch;
                }
                if (!bClosed)
                    return false;
                // The word goes on after a closing quote until the next blank, so a quoted part
                // can stand in the middle of a word, as it does after key=.
                continue;
            }
            word += strLine[i++];
        }
        words.push_back(word);
    }
    return true;
}

// Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0, so 010 is 8. The range joins
// signed and unsigned 32-bit values, which admits both -1 and 0x80000000. An empty string is
// refused first because strtoll would turn it into 0 without an unread character.
bool ParseNumber(const std::string& str, int64_t& v)
{
    if (str.empty())
        return false;
    char* pEnd = nullptr;
    v = std::strtoll(str.c_str(), &pEnd, 0);
    return *pEnd == 0 && v >= -2147483648LL && v <= 4294967295LL;
}

namespace
{
// One parsed line. The maps are keyed by field number; if a field appears in more than one,
// ItemRecord takes the string first, then the bound location, then the number.
struct TextItem
{
    int32_t iNumber = 0;
    int32_t iType = 0;
    int32_t iParent = -1;
    std::map<int32_t, int64_t> numbers;
    std::map<int32_t, std::string> strings;
    // Fields bound to the data area: descriptor flags and location.
    std::map<int32_t, std::pair<uint16_t, uint32_t>> bound;
};

// "@OFFSET:WIDTH" or "@OFFSET:WIDTH:u": an integer bit field (storage kind 2) at a signed 24-bit byte offset.
bool ParseBoundField(const std::string& str, std::pair<uint16_t, uint32_t>& field)
{
    if (str.size() < 4 || str[0] != '@')
        return false;
    const size_t colon = str.find(':');
    if (colon == std::string::npos)
        return false;
    std::string strWidth = str.substr(colon + 1);
    bool bUnsigned = false;
    // The suffix is cut off before the width is parsed, since ParseNumber refuses trailing
    // characters.
    if (strWidth.size() > 2 && strWidth.compare(strWidth.size() - 2, 2, ":u") == 0)
    {
        bUnsigned = true;
        strWidth.resize(strWidth.size() - 2);
    }
    int64_t off = 0, width = 0;
    if (!ParseNumber(str.substr(1, colon - 1), off) || !ParseNumber(strWidth, width) || off < -0x800000 ||
        off > 0x7FFFFF || width < 1 || width > 32)
        return false;
    field.first = static_cast<uint16_t>(0x2000 | (bUnsigned ? 0x20 : 0) | ValueType::kInteger);
    // Packs the location as FieldDescriptor unpacks it, with first bit 0. For "@-2:8:u" the flags
    // are 0x2021 and the value is 0x07FFFFFE: offset -2 in 24 bits and width 8 stored as 7.
    field.second = (static_cast<uint32_t>(off) & 0xFFFFFF) | (static_cast<uint32_t>(width - 1) << 24);
    return true;
}

struct TextDialog
{
    std::vector<TextItem> items;
};

// Some keys share a field: value and border are both 11, on and options both 12. Fields start at
// 1, so 0 is free to mean an unknown key.
int32_t FieldOfKey(const std::string& strKey)
{
    static const std::map<std::string, int32_t> kKeys = {
        {"x", 1},      {"y", 2},    {"w", 3},     {"h", 4},      {"flags", 5},   {"ink", 6},  {"paper", 7},
        {"answer", 8}, {"text", 9}, {"font", 10}, {"value", 11}, {"border", 11}, {"on", 12},  {"options", 12},
        {"off", 13},   {"f14", 14}, {"f15", 15},  {"f16", 16},   {"f17", 17},    {"f18", 18}, {"f19", 19}};
    auto it = kKeys.find(strKey);
    return it == kKeys.end() ? 0 : it->second;
}

// The record must already be long enough for field n; ItemRecord sizes it before the first call.
void PutField(std::vector<uint8_t>& rec, int32_t n, uint16_t uFlags, uint32_t uValue)
{
    uint8_t* pb = rec.data() + 12 + kItemFieldLength * static_cast<uint32_t>(n);
    StoreU16(pb, uFlags);
    StoreU32(pb + 2, uValue);
}

// Lays out header, descriptors and then strings. The record size at byte 2 is left 0 for
// EmitDialog to fill in once the length is final.
std::vector<uint8_t> ItemRecord(const TextItem& item, const std::vector<int16_t>& links, uint32_t cbDialog)
{
    int32_t cFields = UsualFieldCount(item.iType);
    // A dialog line may set another type with fewer usual fields, yet the root needs field 11 for
    // the dialog's size.
    if (item.iNumber == 0 && cFields < 12)
        cFields = 12;
    // A field beyond the usual count lengthens the record, and those skipped in between are
    // written as integer 0. Type 0 with f14 gets 14 fields, with 11 to 13 zero unless they are
    // given.
    for (const auto& [n, v] : item.numbers)
        cFields = std::max(cFields, n);
    for (const auto& [n, s] : item.strings)
        cFields = std::max(cFields, n);
    for (const auto& [n, f] : item.bound)
        cFields = std::max(cFields, n);
    std::vector<uint8_t> rec(kItemHeaderLength + kItemFieldLength * static_cast<uint32_t>(cFields), 0);
    StoreI16(rec.data(), static_cast<int16_t>(item.iType));
    StoreI16(rec.data() + 4, static_cast<int16_t>(item.iNumber));
    // The five words from byte 6 are first child, next sibling, next and previous TAB item, and
    // redraw anchor.
    for (int32_t i = 0; i < 5; ++i)
        StoreI16(rec.data() + 6 + 2 * i, links[i]);
    for (int32_t n = 1; n <= cFields; ++n)
    {
        auto itS = item.strings.find(n);
        if (itS != item.strings.end())
        {
            // The offset must be taken before the text is appended. With 12 fields the first
            // string starts at 18 + 72 = 90.
            PutField(rec, n, 0x1000 | ValueType::kString, static_cast<uint32_t>(rec.size()));
            rec.insert(rec.end(), itS->second.begin(), itS->second.end());
            rec.push_back(0);
            continue;
        }
        if (auto itB = item.bound.find(n); itB != item.bound.end())
        {
            PutField(rec, n, itB->second.first, itB->second.second);
            continue;
        }
        auto itN = item.numbers.find(n);
        int64_t v = itN != item.numbers.end() ? itN->second : 0;
        // Dialog searches recognise a root by this flag and step over the dialog by the size in
        // field 11, so a number given for field 11 on the dialog line is replaced.
        if (item.iNumber == 0 && n == 5)
            v |= ItemFlag::kRoot;
        if (item.iNumber == 0 && n == 11)
            v = cbDialog;
        PutField(rec, n, 0x1000 | ValueType::kInteger, static_cast<uint32_t>(v));
    }
    // Padding keeps the next record at an even offset.
    if (rec.size() % 2)
        rec.push_back(0);
    return rec;
}

// Appends one dialog to out. Both failures are found before the append, so a refused dialog leaves
// out unchanged.
bool EmitDialog(const TextDialog& dialog, std::vector<uint8_t>& out, std::string& strError)
{
    const std::vector<TextItem>& items = dialog.items;
    std::map<int32_t, size_t> byNumber;
    // Links hold item numbers, which may have gaps and come in a different order from the lines.
    // The map is complete before linking starts, so an item may name a parent that is written
    // further down.
    for (size_t i = 0; i < items.size(); ++i)
        byNumber[items[i].iNumber] = i;
    // Links: first child and next sibling in writing order; the TAB ring over the items that take the focus.
    std::vector<std::vector<int16_t>> links(items.size(), std::vector<int16_t>{-1, -1, -1, -1, 0});
    std::map<int32_t, int32_t> lastChild;
    std::vector<int32_t> ring;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const TextItem& item = items[i];
        links[i][4] = static_cast<int16_t>(item.iNumber);
        if (item.iNumber == 0)
            continue;
        if (!byNumber.count(item.iParent))
        {
            strError = "item " + std::to_string(item.iNumber) + " names no parent";
            return false;
        }
        // Items 1, 2 and 3 under the root give root to 1 as first child, then 1 to 2 and 2 to 3 as
        // siblings.
        auto it = lastChild.find(item.iParent);
        if (it == lastChild.end())
            links[byNumber[item.iParent]][0] = static_cast<int16_t>(item.iNumber);
        else
            links[byNumber[it->second]][1] = static_cast<int16_t>(item.iNumber);
        lastChild[item.iParent] = item.iNumber;
        auto itFlags = item.numbers.find(5);
        if (itFlags != item.numbers.end() && (itFlags->second & ItemFlag::kTakesFocus))
            ring.push_back(item.iNumber);
    }
    // For a ring of 4, 7, 9, item 4 gets 7 as next and 9 as previous. Adding the ring size before
    // taking 1 away keeps the unsigned index from wrapping at k = 0.
    for (size_t k = 0; k < ring.size(); ++k)
    {
        links[byNumber[ring[k]]][2] = static_cast<int16_t>(ring[(k + 1) % ring.size()]);
        links[byNumber[ring[k]]][3] = static_cast<int16_t>(ring[(k + ring.size() - 1) % ring.size()]);
    }
    // The dialog line is stored first, so index 0 is the root; its next TAB item is where the ring
    // begins.
    if (!ring.empty())
        links[0][2] = static_cast<int16_t>(ring[0]);
    // Two passes: the root's size field needs the size of the whole dialog.
    uint32_t cbDialog = 0;
    // The first pass writes size 0 and measures. The size field has a fixed width, so the second
    // pass comes out equally long and the measured size holds.
    for (int32_t iPass = 0; iPass < 2; ++iPass)
    {
        std::vector<uint8_t> ab;
        for (size_t i = 0; i < items.size(); ++i)
        {
            std::vector<uint8_t> rec = ItemRecord(items[i], links[i], cbDialog);
            // The record size is a 16-bit word.
            if (rec.size() > 0xFFFF)
            {
                strError = "item " + std::to_string(items[i].iNumber) + " is too long";
                return false;
            }
            StoreU16(rec.data() + 2, static_cast<uint16_t>(rec.size()));
            ab.insert(ab.end(), rec.begin(), rec.end());
        }
        // These two bytes read as item type -1 and end a walk over the dialog's items. They count
        // in its size, so the next dialog starts right behind them.
        ab.push_back(0xFF);
        ab.push_back(0xFF);
        cbDialog = static_cast<uint32_t>(ab.size());
        if (iPass == 1)
            out.insert(out.end(), ab.begin(), ab.end());
    }
    return true;
}
} // namespace

std::vector<uint8_t> BuildResourceBlock(const std::string& strText, std::string& strError)
{
    // The zero fill also provides the zero word at 240 that HeaderIsValid asks for.
    std::vector<uint8_t> out(kResourceHeaderLength, 0);
    std::memcpy(out.data() + 244, "RESC", 4);
    // The version is stored high byte first, unlike the little-endian record words.
    out[254] = 0x05;
    out[255] = 0x0A;
    std::istringstream in(strText);
    std::string strLine;
    int32_t iLine = 0;
    TextDialog dialog;
    bool bOpen = false;
    auto fail = [&](const std::string& str)
    {
        strError = "line " + std::to_string(iLine) + ": " + str;
        return std::vector<uint8_t>{};
    };
    while (std::getline(in, strLine))
    {
        ++iLine;
        std::vector<std::string> words;
        if (!SplitWords(strLine, words))
            return fail("unclosed quote");
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words[0] == "end")
        {
            if (!bOpen)
                return fail("end without dialog");
            if (!EmitDialog(dialog, out, strError))
                return fail(strError);
            dialog = {};
            bOpen = false;
            continue;
        }
        if (words[0] != "dialog" && words[0] != "item")
            return fail("unknown word " + words[0]);
        if (words.size() < 2)
            return fail("missing name or number");
        bool bDialog = words[0] == "dialog";
        // One comparison catches both mistakes: a dialog line while one is open, and an item line
        // while none is.
        if (bDialog == bOpen)
            return fail(bDialog ? "dialog inside a dialog" : "item outside a dialog");
        TextItem item;
        if (bDialog)
        {
            bOpen = true;
            std::string strName = words[1];
            if (!strName.empty() && strName[0] == '"')
                strName.erase(0, 1);
            // The name goes into field 9, where FindDialogInBlock looks for it.
            item.strings[9] = strName;
            item.iType = 1;
        }
        else
        {
            int64_t v;
            // 0 is kept for the root, and the links are signed 16-bit words, which sets the upper
            // limit.
            if (!ParseNumber(words[1], v) || v < 1 || v > 32767)
                return fail("bad item number " + words[1]);
            item.iNumber = static_cast<int32_t>(v);
            // Links name items by number, so a repeated number would make them ambiguous.
            for (const TextItem& other : dialog.items)
                if (other.iNumber == item.iNumber)
                    return fail("item " + words[1] + " repeats");
            // An item without a parent key hangs directly under the root.
            item.iParent = 0;
        }
        for (size_t i = 2; i < words.size(); ++i)
        {
            // The split is at the first equals sign, so a value may contain more of them.
            size_t eq = words[i].find('=');
            if (eq == std::string::npos)
                return fail("expected key=value: " + words[i]);
            std::string strKey = words[i].substr(0, eq), strValue = words[i].substr(eq + 1);
            int64_t v = 0;
            if (strKey == "type" || strKey == "parent")
            {
                if (!ParseNumber(strValue, v) || v < 0 || v > 32767)
                    return fail("bad " + strKey);
                (strKey == "type" ? item.iType : item.iParent) = static_cast<int32_t>(v);
                continue;
            }
            int32_t n = FieldOfKey(strKey);
            if (n == 0)
                return fail("unknown key " + strKey);
            std::pair<uint16_t, uint32_t> field;
            // The quote mark is tested before '@', so quoted text that begins with '@' stays a
            // string.
            if (!strValue.empty() && strValue[0] == '"')
                item.strings[n] = strValue.substr(1);
            else if (!strValue.empty() && strValue[0] == '@')
            {
                if (!ParseBoundField(strValue, field))
                    return fail("bad bound field for " + strKey);
                item.bound[n] = field;
            }
            else if (ParseNumber(strValue, v))
                item.numbers[n] = v;
            else
                return fail("bad value for " + strKey);
        }
        dialog.items.push_back(item);
    }
    if (bOpen)
        return fail("dialog without end");
    // The closing mark ends the walk over the block's dialogs. Text without dialogs yields 258
    // bytes, the shortest block HeaderIsValid accepts.
    out.push_back(0xFF);
    out.push_back(0xFF);
    return out;
}

} // namespace Quillomere
