// Old resource files ("RSRC") written from their parts or from text: a dialog index, 27-byte items linked by
// relative indices, and the data (texts and edit-item records) that the items reach through offsets from the
// start of the block. The converter's fixtures are made with it (tembrax-oldres writes them from text):
//
//   version 3
//   dialog MAIN
//     item kind=2 w=200 h=100 child=1
//     item kind=1 x=10 y=10 w=60 h=12 next=2 value=@hello
//     item kind=5 x=10 y=30 w=80 h=12 flags=0x10000 value=@name
//   end
//   string hello "Hello"
//   edinfo name kind=7 param=20 width=8 byte=16 text="Name"
//   data pad 100
//
// Items are written in the order of the dialog's item array (relative index 0 first); next= and child= give
// the relative indices of the links (255, the default, none). value= and answer= take a number or @LABEL, the
// offset of a string, an edit-item record (kind, param, bit, width, byte, first, second, text) or a run of
// zero bytes (data LABEL COUNT) of the data area, which follows the item array in the order written. Blank
// lines and lines starting with # are skipped.
#pragma once

#include "Engine/bytes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Quillomere
{

struct OldItem
{
    int16_t iKind = 8;
    int16_t x = 0, y = 0, cx = 40, cy = 12;
    uint8_t uNext = 255, uChild = 255;
    uint32_t uFlags = 0;
    uint8_t uInk = 1, uPaper = 7, uFont = 0;
    int32_t iValue = 0;
    int32_t iAnswer = 0;
};

class OldResourceWriter
{
public:
    struct Dialog
    {
        std::string strName;
        std::vector<OldItem> items;
    };
    std::vector<Dialog> dialogs;
    uint8_t uVersion = 3;

    Dialog& AddDialog(const std::string& strName, std::vector<OldItem> items)
    {
        dialogs.push_back({strName, std::move(items)});
        return dialogs.back();
    }
    // Where the data area starts: after the index and every item written so far. Add every dialog first.
    uint32_t DataStart() const
    {
        uint32_t cItems = 0;
        for (const Dialog& d : dialogs)
            cItems += static_cast<uint32_t>(d.items.size());
        return 258 + 20 * static_cast<uint32_t>(dialogs.size()) + 27 * cItems;
    }
    // Bytes in the data area; their offset in the block.
    uint32_t AddData(const std::vector<uint8_t>& ab)
    {
        uint32_t off = DataStart() + static_cast<uint32_t>(m_data.size());
        m_data.insert(m_data.end(), ab.begin(), ab.end());
        return off;
    }
    uint32_t AddString(const std::string& str)
    {
        std::vector<uint8_t> ab(str.begin(), str.end());
        ab.push_back(0);
        return AddData(ab);
    }
    // An edit-item record: kind (bit 7 unsigned), parameter, bit offset, width, byte offset, numbers, text.
    uint32_t AddEdinfo(uint8_t uKind, uint8_t uParameter, uint8_t uBit, uint8_t uWidth, int16_t iByte,
                       int32_t iFirst, int32_t iSecond, const std::string& strText = "")
    {
        std::vector<uint8_t> ab(14, 0);
        ab[0] = uKind;
        ab[1] = uParameter;
        ab[2] = uBit;
        ab[3] = uWidth;
        StoreI16(ab.data() + 4, iByte);
        StoreI32(ab.data() + 6, iFirst);
        StoreI32(ab.data() + 10, iSecond);
        ab.insert(ab.end(), strText.begin(), strText.end());
        ab.push_back(0);
        return AddData(ab);
    }

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> ab(256, 0);
        std::memcpy(ab.data() + 244, "RSRC", 4);
        ab[254] = uVersion;
        Put16(ab, static_cast<int16_t>(dialogs.size()));
        int16_t iFirst = 0;
        for (const Dialog& d : dialogs)
        {
            Put16(ab, iFirst);
            Put16(ab, 0);
            std::string strName = d.strName.substr(0, 15);
            strName.resize(16, '\0');
            ab.insert(ab.end(), strName.begin(), strName.end());
            iFirst = static_cast<int16_t>(iFirst + d.items.size());
        }
        for (const Dialog& d : dialogs)
            for (const OldItem& item : d.items)
            {
                size_t at = ab.size();
                ab.resize(at + 27, 0);
                uint8_t* pb = ab.data() + at;
                StoreI16(pb, item.iKind);
                StoreI16(pb + 2, item.x);
                StoreI16(pb + 4, item.y);
                StoreI16(pb + 6, item.cx);
                StoreI16(pb + 8, item.cy);
                pb[10] = item.uNext;
                pb[11] = item.uChild;
                StoreU32(pb + 12, item.uFlags);
                pb[16] = item.uInk;
                pb[17] = item.uPaper;
                pb[18] = item.uFont;
                StoreI32(pb + 19, item.iValue);
                StoreI32(pb + 23, item.iAnswer);
            }
        ab.insert(ab.end(), m_data.begin(), m_data.end());
        return ab;
    }

    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    static void Put16(std::vector<uint8_t>& ab, int16_t i)
    {
        ab.push_back(static_cast<uint8_t>(i));
        ab.push_back(static_cast<uint8_t>(static_cast<uint16_t>(i) >> 8));
    }
    std::vector<uint8_t> m_data;
};

// A root (old kind 2) of a given size whose first child is item 1.
inline OldItem OldRoot(int16_t cx = 200, int16_t cy = 120, uint8_t uChild = 1)
{
    OldItem item;
    item.iKind = 2;
    item.cx = cx;
    item.cy = cy;
    item.uChild = uChild;
    return item;
}

// Reads the text into the writer; false with "LINE: fault" in strError.
bool ParseOldResourceText(const std::string& strText, OldResourceWriter& writer, std::string& strError);

} // namespace Quillomere
