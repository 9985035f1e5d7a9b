// Old resource files from their text.
#include "Dialogs/oldresourcetext.h"

#include "Dialogs/resourcetext.h"

#include <map>
#include <sstream>

namespace Quillomere
{

namespace
{
// A value of a data entry or an item: a number, or the offset of a labelled data entry.
struct Value
{
    // Counts only while strLabel is empty; otherwise the label is turned into an offset once all
    // data has been placed.
    int64_t i = 0;
    std::string strLabel;
};

// Remembers the item by its indices, not by a pointer, because the vectors of dialogs and items
// may move their contents as they grow.
struct PendingItem
{
    size_t iDialog, iItem;
    Value value, answer;
};

// Bytes held back until the whole text is read: their offsets depend on the number of dialogs and
// items, which may still rise after this line.
struct DataEntry
{
    std::string strLabel;
    std::vector<uint8_t> ab;
};

// A quoted word's text ("\"text" as SplitWords gives it), or the word itself.
std::string Unquoted(const std::string& str)
{
    return !str.empty() && str[0] == '"' ? str.substr(1) : str;
}

// "@hello" gives the label hello, a lone "@" is refused, and anything else must be a number.
bool ParseValue(const std::string& str, Value& v)
{
    if (!str.empty() && str[0] == '@')
    {
        v.strLabel = str.substr(1);
        return !v.strLabel.empty();
    }
    return ParseNumber(str, v.i);
}
} // namespace

// Works in two passes: the lines fill the writer with dialogs and items and collect labelled data,
// then the data is placed and the labels become offsets. A label may therefore be used before its
// data line. On failure the writer keeps what was read up to then.
bool ParseOldResourceText(const std::string& strText, OldResourceWriter& writer, std::string& strError)
{
    std::istringstream in(strText);
    std::string strLine;
    int32_t iLine = 0;
    bool bInDialog = false;
    std::vector<PendingItem> pending;
    std::vector<DataEntry> data;
    // Puts the current line number in front and returns false, so that a caller can report and
    // leave in one statement.
    auto fail = [&](const std::string& str)
    {
        strError = std::to_string(iLine) + ": " + str;
        return false;
    };
    while (std::getline(in, strLine))
    {
        ++iLine;
        // getline leaves the carriage return of a CR LF line ending, which would otherwise stick
        // to the last word.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        std::vector<std::string> words;
        if (!SplitWords(strLine, words))
            return fail("unclosed quote");
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string& strVerb = words[0];
        int64_t v = 0;
        if (strVerb == "version")
        {
            if (words.size() != 2 || !ParseNumber(words[1], v) || v < 0 || v > 255)
                return fail("version takes a number from 0 to 255");
            writer.uVersion = static_cast<uint8_t>(v);
        }
        else if (strVerb == "dialog")
        {
            if (bInDialog || words.size() != 2)
                return fail("dialog takes a name, outside another dialog");
            // The dialog starts empty; the item lines that follow add to the last dialog in the
            // writer.
            writer.AddDialog(Unquoted(words[1]), {});
            bInDialog = true;
        }
        else if (strVerb == "end")
        {
            if (!bInDialog)
                return fail("end outside a dialog");
            bInDialog = false;
        }
        else if (strVerb == "item")
        {
            if (!bInDialog)
                return fail("item outside a dialog");
            OldItem item;
            // Taken before the item is added, so the present item count is the index it is about
            // to get.
            PendingItem p{writer.dialogs.size() - 1, writer.dialogs.back().items.size(), {}, {}};
            for (size_t i = 1; i < words.size(); ++i)
            {
                size_t iEq = words[i].find('=');
                if (iEq == std::string::npos)
                    return fail("'" + words[i] + "' is not KEY=VALUE");
                std::string strKey = words[i].substr(0, iEq), strValue = words[i].substr(iEq + 1);
                if (strKey == "value" || strKey == "answer")
                {
                    // Value and answer may be labels, so they wait in the pending entry and skip
                    // the number and range checks below.
                    if (!ParseValue(strValue, strKey == "value" ? p.value : p.answer))
                        return fail("bad " + strKey + " '" + strValue + "'");
                    continue;
                }
                if (!ParseNumber(strValue, v))
                    return fail("bad number '" + strValue + "'");
                // The ranges are those of the OldItem members. They are checked on the 64-bit
                // number, before it is narrowed: x=70000 is refused instead of wrapping to 4464.
                static const std::map<std::string, std::pair<int64_t, int64_t>> kRanges = {
                    {"kind", {-32768, 32767}}, {"x", {-32768, 32767}},     {"y", {-32768, 32767}},
                    {"w", {-32768, 32767}},    {"h", {-32768, 32767}},     {"next", {0, 255}},
                    {"child", {0, 255}},       {"flags", {0, 0xFFFFFFFF}}, {"ink", {0, 255}},
                    {"paper", {0, 255}},       {"font", {0, 255}}};
                auto it = kRanges.find(strKey);
                if (it == kRanges.end())
                    return fail("unknown key '" + strKey + "'");
                if (v < it->second.first || v > it->second.second)
                    return fail(strKey + " out of range");
                int16_t i16 = static_cast<int16_t>(v);
                uint8_t u8 = static_cast<uint8_t>(v);
                // Unknown keys were refused above, so the last branch can only be the font. A key
                // added to kRanges needs its own branch here, or its value would end up in uFont.
                if (strKey == "kind")
                    item.iKind = i16;
                else if (strKey == "x")
                    item.x = i16;
                else if (strKey == "y")
                    item.y = i16;
                else if (strKey == "w")
                    item.cx = i16;
                else if (strKey == "h")
                    item.cy = i16;
                else if (strKey == "next")
                    item.uNext = u8;
                else if (strKey == "child")
                    item.uChild = u8;
                else if (strKey == "flags")
                    item.uFlags = static_cast<uint32_t>(v);
                else if (strKey == "ink")
                    item.uInk = u8;
                else if (strKey == "paper")
                    item.uPaper = u8;
                else
                    item.uFont = u8;
            }
            writer.dialogs.back().items.push_back(item);
            // Added for every item, labelled or not, since plain numbers are also copied into the
            // item only at the end.
            pending.push_back(p);
        }
        else if (strVerb == "string" || strVerb == "data" || strVerb == "edinfo")
        {
            if (bInDialog || words.size() < 2)
                return fail(strVerb + " takes a label, outside a dialog");
            DataEntry entry{words[1], {}};
            if (strVerb == "string")
            {
                if (words.size() != 3)
                    return fail("string takes a label and a text");
                std::string str = Unquoted(words[2]);
                entry.ab.assign(str.begin(), str.end());
                // The closing zero is part of the entry, so an empty text still takes one byte.
                entry.ab.push_back(0);
            }
            else if (strVerb == "data")
            {
                if (words.size() != 3 || !ParseNumber(words[2], v) || v < 0 || v > (1 << 24))
                    return fail("data takes a label and a byte count");
                // The count may be 0; the label then names the place where the next entry begins.
                entry.ab.assign(static_cast<size_t>(v), 0);
            }
            else
            {
                // Holds the defaults and is also the list of numeric keys allowed: a name not in
                // it is refused before the lookup could add it.
                std::map<std::string, int64_t> keys{{"kind", 0}, {"param", 0}, {"bit", 0},   {"width", 0},
                                                    {"byte", 0}, {"first", 0}, {"second", 0}};
                std::string strEditText;
                for (size_t i = 2; i < words.size(); ++i)
                {
                    size_t iEq = words[i].find('=');
                    std::string strKey = words[i].substr(0, iEq);
                    if (iEq == std::string::npos)
                        return fail("'" + words[i] + "' is not KEY=VALUE");
                    if (strKey == "text")
                    {
                        strEditText = Unquoted(words[i].substr(iEq + 1));
                        continue;
                    }
                    if (!keys.count(strKey) || !ParseNumber(words[i].substr(iEq + 1), keys[strKey]))
                        return fail("bad edinfo key '" + words[i] + "'");
                }
                // Checked here because the casts below would silently cut a larger number down to
                // one byte.
                for (const char* psz : {"kind", "param", "bit", "width"})
                    if (keys[psz] < 0 || keys[psz] > 255)
                        return fail(std::string(psz) + " out of range");
                if (keys["byte"] < -32768 || keys["byte"] > 32767)
                    return fail("byte out of range");
                // A scratch writer is used only to lay out the bytes; the offset it returns means
                // nothing in the real file. The record is 14 bytes, the text and a closing zero,
                // so "Name" gives 19 bytes.
                OldResourceWriter record;
                record.AddEdinfo(static_cast<uint8_t>(keys["kind"]), static_cast<uint8_t>(keys["param"]),
                                 static_cast<uint8_t>(keys["bit"]), static_cast<uint8_t>(keys["width"]),
                                 static_cast<int16_t>(keys["byte"]), static_cast<int32_t>(keys["first"]),
                                 static_cast<int32_t>(keys["second"]), strEditText);
                entry.ab = record.Data();
            }
            // Strings, data runs and edit records share one set of labels, since a reference does
            // not say which kind it means.
            for (const DataEntry& other : data)
                if (other.strLabel == entry.strLabel)
                    return fail("label '" + entry.strLabel + "' given twice");
            data.push_back(std::move(entry));
        }
        else
            return fail("unknown line '" + strVerb + "'");
    }
    if (bInDialog)
        return fail("dialog without end");
    std::map<std::string, uint32_t> offsets;
    // Safe to place only now that all dialogs and items are counted. One dialog with three items
    // puts the data at 258 + 20 + 81 = 359; "Hello" takes 6 bytes, so the next entry starts at
    // 365.
    for (const DataEntry& entry : data)
        offsets[entry.strLabel] = writer.AddData(entry.ab);
    for (const PendingItem& p : pending)
    {
        OldItem& item = writer.dialogs[p.iDialog].items[p.iItem];
        // Value and answer follow the same steps, each paired with the member it fills.
        for (auto [pValue, pOut] : {std::pair{&p.value, &item.iValue}, std::pair{&p.answer, &item.iAnswer}})
        {
            if (pValue->strLabel.empty())
            {
                *pOut = static_cast<int32_t>(pValue->i);
                continue;
            }
            auto it = offsets.find(pValue->strLabel);
            if (it == offsets.end())
            {
                // Set without fail, because the line counter stands at the end of the text by now
                // and would point to the wrong line.
                strError = "label '" + pValue->strLabel + "' names no data";
                return false;
            }
            *pOut = static_cast<int32_t>(it->second);
        }
    }
    return true;
}

} // namespace Quillomere
