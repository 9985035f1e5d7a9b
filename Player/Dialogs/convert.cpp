// Conversion of old resource files into current resource blocks, and the verification of resource blocks.
#include "Dialogs/convert.h"

#include "Dialogs/resourcetext.h"
#include "Engine/bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Quillomere
{

namespace
{
// Descriptor flags: value type in bits 0-4, unsigned 0x20, storage kind in bits 12-14.
constexpr uint16_t kInlineInteger = 0x1001;
constexpr uint16_t kInlineReal = 0x1002;
constexpr uint16_t kInlineString = 0x1003;
constexpr uint16_t kInlineNoValue = 0x1000;
// Storage kind 0 with the string type: a string field that carries no text. It stands in wherever
// a text cannot be read or does not fit, so the record keeps its full row of fields.
constexpr uint16_t kNoString = 0x0003;
constexpr uint16_t kBound = 0x2000;
constexpr uint16_t kPointer = 0x5000;
constexpr uint16_t kUnsigned = 0x20;
constexpr uint16_t kTypeInteger = 1;
constexpr uint16_t kTypeString = 3;
constexpr uint16_t kTypeFixed8 = 23;

constexpr uint32_t kRootFlag = 0x20000000u;
constexpr uint32_t kBevel = 0x800u;
constexpr uint32_t kBorderFlags = 0x800u | 0x40000u;
constexpr uint32_t kEndsDialog = 0x40u | 0x400u;
// This marks a position to be centred, not a coordinate. Arithmetic on positions has to skip it,
// or the shifted value would no longer be recognised.
constexpr int32_t kCentred = -32768;
constexpr int32_t kAnswerCancel = 0x58000002;
// The system image whose width the text area leaves for its scroll bar.
constexpr int32_t kScrollArrowImage = 50;

// Field counts of the converted item types: the usual ones, but list scroll bars keep one more.
int32_t ConvertedFieldCount(int32_t iType)
{
    return iType == 15 ? 18 : UsualFieldCount(iType);
}

// The location word of a value bound to the data area: bit offset in bits 29-31, width - 1 in bits 24-28,
// the byte offset in bits 0-23. A bit offset of 8 or more moves into the byte offset.
uint32_t Location(uint8_t uBit, uint8_t uWidth, int32_t iByte)
{
    // Bit 10, width 4 and byte 6 give byte 7, bit 2 and stored width 3, which is 0x43000007.
    // Widths 0 and 32 both store 31, because the mask keeps five bits.
    iByte += uBit / 8;
    uint32_t u = static_cast<uint32_t>(uBit % 8) << 29;
    u |= (static_cast<uint32_t>(uWidth - 1) & 0x1F) << 24;
    return u | (static_cast<uint32_t>(iByte) & 0xFFFFFF);
}

int32_t Clamp32(int64_t i)
{
    // Callers compute in 64 bits and saturate here, so extreme numbers from the old file neither
    // overflow nor wrap to the other sign.
    return static_cast<int32_t>(std::clamp<int64_t>(i, INT32_MIN, INT32_MAX));
}

// The widest line of a text, in characters; lines end at carriage returns.
int32_t WidestLine(const std::string& str)
{
    int32_t cMax = 0, c = 0;
    for (char ch : str)
    {
        if (ch == '\r')
            c = 0;
        else
            cMax = std::max(cMax, ++c);
    }
    return cMax;
}

struct Descriptor
{
    uint16_t uFlags;
    uint32_t uValue;
};

// Descriptors are six bytes each, two of flags and four of value, and count from 1. Number 1
// starts at byte 18, right after the record's fixed head; number 5 starts at 42 with its value at
// 44. The caller must know that the record has field n.
Descriptor ReadDescriptor(const uint8_t* pbItem, int32_t n)
{
    const uint8_t* pb = pbItem + 12 + 6 * n;
    return {LoadU16(pb), LoadU32(pb + 2)};
}

// Only the value changes; the flags word with its storage kind and type stays as written. The
// later passes over a finished dialog use this to patch records in place.
void WriteValue(uint8_t* pbItem, int32_t n, uint32_t u)
{
    StoreU32(pbItem + 12 + 6 * n + 2, u);
}
} // namespace

int32_t ResourceMetrics::CharacterWidth(int16_t) const
{
    return 6;
}

int32_t ResourceMetrics::SystemImageWidth(int32_t) const
{
    return 0;
}

ResourceConverter::ResourceConverter(std::span<uint8_t> old, const ResourceMetrics& metrics)
    : m_old(old), m_metrics(metrics)
{
}

// Slot 0 of the staging array exists but is never a field, so field numbers index the array
// directly.
bool ResourceConverter::SetDescriptor(int32_t n, uint16_t uFlags, uint32_t uValue)
{
    if (n < 1 || n > 20)
    {
        Fail(ConvertMessage::kBadFieldIndex);
        return false;
    }
    m_aStaged[n] = {uFlags, uValue};
    return true;
}

// On failure the message is set and str is left unchanged; the caller decides whether the item
// loses its text or is dropped altogether.
bool ResourceConverter::ReadOldString(int64_t off, std::string& str)
{
    if (off < 0 || off >= static_cast<int64_t>(m_old.size()))
    {
        Fail(ConvertMessage::kStringBeyond);
        return false;
    }
    // An offset into the header or the dialog index cannot be text. The first offset accepted is
    // the one where the item table starts.
    if (off < IndexEnd())
    {
        Fail(ConvertMessage::kStringInIndex);
        return false;
    }
    const uint8_t* pb = m_old.data() + off;
    // The search for the terminator stops at the end of the block, so a text without one is
    // refused instead of being read past the end.
    const void* pEnd = std::memchr(pb, 0, m_old.size() - static_cast<size_t>(off));
    if (!pEnd)
    {
        Fail(ConvertMessage::kStringBeyond);
        return false;
    }
    str.assign(reinterpret_cast<const char*>(pb), static_cast<const uint8_t*>(pEnd) - pb);
    return true;
}

// The stored offset counts from the start of the item's record, so m_cFields must be set before
// the first call. With 18 fields the strings start at 126; a first text of four characters takes
// five bytes with its terminator, and the next one lands at 131.
void ResourceConverter::SetString(int32_t n, const std::string& str)
{
    if (m_strings.size() + str.size() + 1 > kMaxItemStrings)
    {
        SetDescriptor(n, kNoString, 0);
        return;
    }
    uint32_t off = StringBase() + static_cast<uint32_t>(m_strings.size());
    m_strings.insert(m_strings.end(), str.begin(), str.end());
    m_strings.push_back(0);
    SetDescriptor(n, kInlineString, off);
}

// Stages one old item and appends its record to the new block. It returns 0 both when the record
// was written and when a bad offset made it drop the item, and -1 only when the block is full. A
// dropped item adds nothing to items, so positions in that vector need not match item numbers.
int32_t ResourceConverter::ConvertItem(uint32_t iFirst, int32_t j, int32_t iParent,
                                       const std::string& strName, std::vector<Converted>& items)
{
    const uint8_t* p = m_old.data() + IndexEnd() + kOldItemLength * (iFirst + static_cast<uint32_t>(j));
    int16_t iKind = LoadI16(p);
    int32_t x = LoadI16(p + 2), y = LoadI16(p + 4), cx = LoadI16(p + 6), cy = LoadI16(p + 8);
    uint8_t uNext = p[10], uChild = p[11];
    uint32_t uOldFlags = LoadU32(p + 12);
    uint8_t uInk = p[16], uPaper = p[17], uFont = p[18];
    int32_t iValue = LoadI32(p + 19), iAnswer = LoadI32(p + 23);
    bool bRoot = j == 0;

    // Each slot goes back to an inline integer 0, so fields that an item type does not set are
    // written as 0 and nothing leaks over from the previous item.
    for (Staged& s : m_aStaged)
        s = {};
    m_strings.clear();

    uint32_t uFlags = uOldFlags;
    if (uFlags & 0x10000)
        uFlags |= 0x8000;
    // These bits are cleared because they must not pass through with their old meaning. The
    // 0xf00000 group is filled again further down, and old bit 0x1000 is still consulted through
    // uOldFlags when the record head is written.
    uFlags &= ~(0x20u | 0x1000u | 0x20000u | 0xf00000u);

    // The old edit-item record, when the item is one.
    const uint8_t* pe = nullptr;
    int32_t iEditKind = -1;
    if (iKind == 5)
    {
        // For this kind the value is the offset of a 14-byte record head: kind, parameter, bit
        // offset, bit width, a 16-bit byte offset and two 32-bit numbers. The whole head must lie
        // behind the index and inside the block, since the reads through pe below are not checked
        // again.
        int64_t off = iValue;
        if (off < IndexEnd() || off + kOldEdinfoHead > static_cast<int64_t>(m_old.size()))
        {
            Fail(ConvertMessage::kEdinfoRange);
            return 0;
        }
        pe = m_old.data() + off;
        // The low seven bits hold the kind; the top bit marks the bound value as unsigned and is
        // tested separately in bound().
        iEditKind = pe[0] & 0x7F;
    }
    // The type an old kind becomes.
    int32_t iType = 5;
    bool bUnknown = false;
    switch (iKind)
    {
    case 1:
    case 3:
    case 7:
        iType = 6;
        break;
    case 2:
        // Kind 2 depends on its place: as item 0 it is the dialog's root, elsewhere old flag
        // 0x8000 chooses between the two box types.
        iType = bRoot ? 2 : (uOldFlags & 0x8000) ? 6 : 5;
        break;
    case 4:
        iType = 1;
        break;
    case 6:
        iType = 2;
        break;
    case 5:
        switch (iEditKind)
        {
        case 2:
            iType = 12;
            break;
        case 3:
            iType = 13;
            break;
        case 4:
            iType = 7;
            break;
        case 5:
        case 15:
            iType = 11;
            break;
        case 6:
            iType = 14;
            break;
        case 7:
            iType = 8;
            break;
        case 8:
            iType = 9;
            break;
        case 9:
            iType = 10;
            break;
        case 10:
            iType = 16;
            break;
        case 11:
            iType = 15;
            break;
        case 12:
        case 13:
        case 14:
        case 19:
            iType = 6;
            break;
        case 18:
            iType = 17;
            break;
        default:
            // Kinds 0, 1, 16 and 17 arrive here as number fields; 20 and above are unknown and
            // keep type 5.
            if (iEditKind >= 20)
                bUnknown = true;
            else
                iType = 18;
            break;
        }
        break;
    default:
        bUnknown = true;
        break;
    }
    // This has to come before any SetString, because the number of fields decides where the string
    // area of the record begins.
    m_cFields = ConvertedFieldCount(iType);

    // A negative position means centred, and for the root so does 0. An item other than the root
    // at 0 really sits at the edge.
    SetInteger(1, x < 0 || (bRoot && x == 0) ? kCentred : x);
    SetInteger(2, y < 0 || (bRoot && y == 0) ? kCentred : y);
    SetInteger(3, cx);
    SetInteger(4, cy);
    SetInteger(6, uInk == 16 || uInk == 17 ? 1 : uInk);
    SetInteger(7, uPaper == 16 ? 7 : uPaper == 17 ? 13 : uPaper);
    SetInteger(10, uFont);

    bool bRootKind = iKind == 4 || iKind == 6 || (iKind == 2 && bRoot);
    if (bRootKind)
    {
        // The dialog's name is the first string of the root's string area.
        SetString(9, strName);
        // A root keeps just a few of its old flags and gains the root flag, which
        // ConvertResourceDialog and VerifyResourceFile both look for.
        uFlags = (uOldFlags & 0x4c900u) | kRootFlag;
        SetInteger(8, kAnswerCancel);
        SetInteger(12, iKind == 6 ? 1 : 0);
        if (iKind == 6)
            m_bModal = true;
    }
    else
    {
        // The answer code, or with flag 0x2 the name of the dialog the item opens.
        std::string str;
        // Field 8 therefore holds an integer or a string, and its descriptor tells which. A name
        // that cannot be read becomes a string field without text, and the item itself stays.
        if (!(uOldFlags & 0x2))
            SetInteger(8, iAnswer);
        else if (ReadOldString(iAnswer, str))
            SetString(8, str);
        else
            SetDescriptor(8, kNoString, 0);
    }

    // The caption text of an edit item, read only by the kinds that have one.
    auto caption = [&](int32_t n, bool bLines, bool bBackslashes)
    {
        // The text follows the 14-byte head directly, so its offset is derived from pe and not
        // stored in the record.
        int64_t off = static_cast<int64_t>(pe - m_old.data()) + kOldEdinfoHead;
        std::string str;
        if (!ReadOldString(off, str))
        {
            SetDescriptor(n, kNoString, 0);
            return;
        }
        // Because the change is written back, a restart with a larger block finds carriage returns
        // instead of backslashes and produces the same text again. Another item that shares this
        // text sees them too.
        if (bBackslashes)
        {
            // The old block keeps the line breaks too.
            for (size_t i = 0; i < str.size(); ++i)
                if (str[i] == '\\')
                    str[i] = '\r', m_old[static_cast<size_t>(off) + i] = '\r';
        }
        if (bLines && str.find('\r') != std::string::npos)
            uFlags |= 0x100000;
        SetString(n, str);
    };
    // Ties field n to a bit range of the data area, described by bytes 2 to 5 of the edit record.
    // Like dataString below, it reads through pe and may run only for old kind 5.
    auto bound = [&](int32_t n, uint16_t uType, bool bUnsignedAllowed)
    {
        uint16_t uDescriptor = static_cast<uint16_t>(kBound | uType);
        if (bUnsignedAllowed && (pe[0] & 0x80))
            uDescriptor |= kUnsigned;
        SetDescriptor(n, uDescriptor, Location(pe[2], pe[3], LoadI16(pe + 4)));
    };
    auto dataString = [&](int32_t n, uint16_t uStorage)
    {
        // A string has no bit position, so the mask drops the width and bit parts of the location
        // and leaves the plain byte offset.
        SetDescriptor(n, static_cast<uint16_t>(uStorage | kTypeString),
                      Location(0, 1, LoadI16(pe + 4)) & 0xFFFFFF);
    };
    int32_t iFirstNumber = pe ? LoadI32(pe + 6) : 0;
    int32_t iSecondNumber = pe ? LoadI32(pe + 10) : 0;
    uint8_t uParameter = pe ? pe[1] : 0;

    // An item of unknown kind is still written, with a reduced set of flags, so that its links to
    // children and siblings survive.
    if (bUnknown)
    {
        uFlags = uOldFlags & 0x44900u;
        SetString(11, "");
    }
    else if (!bRootKind)
    {
        switch (iKind)
        {
        case 1:
        {
            std::string str;
            // A text offset outside the block drops the whole item. An offset into the index, or a
            // text without a terminator, only costs the item its text in the step below.
            if (iValue < 0 || iValue >= static_cast<int64_t>(m_old.size()))
            {
                Fail(ConvertMessage::kStringBeyond);
                return 0;
            }
            if (!ReadOldString(iValue, str))
                SetDescriptor(9, kNoString, 0);
            else
            {
                if (str.find('\r') != std::string::npos)
                    uFlags |= 0x100000;
                int64_t cxText = int64_t{WidestLine(str)} * std::max(1, m_metrics.CharacterWidth(uFont));
                // The multi-line flag is also set when the widest line does not fit the item.
                // Eleven characters of 6 pixels need 66, so an item 60 wide gets it even without a
                // line break.
                if (cx < cxText)
                    uFlags |= 0x100000;
                SetString(9, str);
            }
            break;
        }
        case 2:
            if (iType == 6)
            {
                // The rectangle shrinks by one pixel on each side: the position moves in by 1 and
                // the size loses 2. Centred positions stay as they are.
                if (uOldFlags & kBevel)
                {
                    if (x != kCentred && x >= 0)
                        SetInteger(1, x + 1);
                    if (y >= 0)
                        SetInteger(2, y + 1);
                    SetInteger(3, cx - 2);
                    SetInteger(4, cy - 2);
                }
            }
            else
            {
                // The old value turns into a border width and an amount g by which the box grows
                // on each side. Without the bevel flag, 5 gives width 5 and g 2, so the box moves
                // out by 2 and grows by 4. A value of 1 gives g -2, which shrinks it by 4; the
                // border pass in ConvertResourceDialog adds those 4 back, so the old rectangle is
                // kept.
                int32_t v = std::clamp(iValue, 0, 1000);
                int32_t iWidth, g;
                if (!(uOldFlags & kBevel))
                {
                    iWidth = v;
                    g = v == 0 ? 0 : v == 1 ? -2 : v - 3;
                }
                else
                {
                    iWidth = v == 0 ? 1 : v == 1 ? 3 : v + 2;
                    g = v == 0 ? -1 : v == 1 ? 0 : v - 1;
                }
                if (iWidth)
                    uFlags |= kBevel;
                SetInteger(9, 0);
                SetInteger(11, iWidth);
                // A position smaller than g is left alone, because subtracting would make it
                // negative.
                for (int32_t n : {1, 2})
                    if (Integer(n) != kCentred && Integer(n) >= g)
                        SetInteger(n, Integer(n) - g);
                SetInteger(3, cx + 2 * g);
                SetInteger(4, cy + 2 * g);
                if (uChild != kOldNoItem)
                    uFlags &= ~0x4000u;
            }
            break;
        case 3:
            // Kinds 3 and 7 share one new type and one field, and the sign tells them apart. The
            // negation runs in 64 bits because the smallest 32-bit number has no positive
            // counterpart.
            SetInteger(9, Clamp32(-int64_t{iValue}));
            break;
        case 7:
            SetInteger(9, iValue);
            break;
        case 5:
            switch (iEditKind)
            {
            case 2:
            case 3:
            {
                // The difference of two 32-bit numbers can exceed 32 bits, hence the wide type.
                // Fields 14 and 17 are a hundredth and a tenth of the range, at least 1: a range
                // of 0 to 255 gives 2 and 25.
                int64_t iRange = int64_t{iSecondNumber} - iFirstNumber;
                bound(11, kTypeInteger, true);
                SetInteger(12, iFirstNumber);
                SetInteger(13, iSecondNumber);
                SetInteger(14, Clamp32(std::max<int64_t>(1, iRange / 100)));
                SetInteger(15, 0);
                SetInteger(16, uParameter);
                SetInteger(17, Clamp32(std::max<int64_t>(1, iRange / 10)));
                break;
            }
            case 4:
                caption(9, true, false);
                bound(11, kTypeInteger, true);
                // The two numbers go in swapped here; the other kinds put the first one in field
                // 12.
                SetInteger(12, iSecondNumber);
                SetInteger(13, iFirstNumber);
                uFlags &= ~0x10u;
                break;
            case 5:
            case 15:
            {
                int32_t cBits = std::clamp<int32_t>(pe[3], 1, 32);
                // When the product of the two numbers reaches the sign bit, the value has to be
                // read as unsigned even if the record does not say so. For 8 by 16 in 8 bits, 128
                // reaches 128 and the flag is set. The clamp on cBits keeps the shift between 0
                // and 31.
                bool bWide = int64_t{iFirstNumber} * iSecondNumber >= (int64_t{1} << (cBits - 1));
                bound(11, kTypeInteger, true);
                if (bWide)
                    m_aStaged[11].uFlags |= kUnsigned;
                SetInteger(12, iFirstNumber);
                SetInteger(13, iSecondNumber);
                SetInteger(14, -1);
                SetInteger(6, 15);
                SetInteger(7, 1);
                if (iEditKind == 5)
                    uFlags &= ~0x3000000u;
                else
                    uFlags |= 0x3000000u;
                break;
            }
            case 6:
                caption(9, false, true);
                bound(11, kTypeInteger, true);
                SetInteger(12, iFirstNumber);
                SetInteger(13, iSecondNumber);
                SetInteger(14, uParameter);
                break;
            case 7:
                caption(9, false, false);
                dataString(11, kBound);
                SetDescriptor(12, kNoString, 0);
                SetInteger(13, uParameter);
                break;
            case 8:
            case 9:
                caption(9, false, false);
                bound(11, kTypeInteger, true);
                SetInteger(12, iFirstNumber);
                SetInteger(13, iSecondNumber);
                break;
            case 10:
            {
                dataString(11, kBound);
                SetDescriptor(12, kNoString, 0);
                SetInteger(13, iSecondNumber);
                // The width is at least 1 because it divides the room for text. With cx 200, a
                // 16-pixel arrow and 6-pixel characters, (200 - 16 - 4) / 6 - 1 gives 29 columns;
                // a result of 1 or less falls back to 255.
                int32_t cxChar = std::max(1, m_metrics.CharacterWidth(uFont));
                int64_t cColumns =
                    (int64_t{cx} - m_metrics.SystemImageWidth(kScrollArrowImage) - 4) / cxChar - 1;
                SetInteger(14, cColumns > 1 ? Clamp32(cColumns) : 255);
                SetInteger(15, 0);
                SetInteger(16, 0);
                SetInteger(17, -1);
                SetInteger(18, -1);
                SetInteger(19, -1);
                break;
            }
            case 11:
            {
                uFlags |= kBevel;
                bound(11, kTypeInteger, false);
                SetInteger(12, iFirstNumber);
                SetInteger(13, iSecondNumber);
                SetInteger(14, uParameter);
                SetInteger(15, 0);
                SetInteger(16, 8);
                SetInteger(17, uParameter);
                // The byte right after the record head is an extra parameter of this kind. The
                // earlier range check covers only the head, so the byte is tested here and counts
                // as 0 when the block ends before it.
                size_t offText = static_cast<size_t>(pe - m_old.data()) + kOldEdinfoHead;
                SetInteger(18, offText < m_old.size() ? m_old[offText] : 0);
                if (uFlags & kEndsDialog)
                    m_bModal = true;
                break;
            }
            case 12:
            case 14:
                // This replaces the constant staged in field 7 above by a value bound to the data
                // area, so it has to come after the common fields.
                bound(7, kTypeInteger, true);
                caption(9, false, false);
                if (iEditKind == 14)
                    uFlags |= 0x2000000u;
                break;
            case 13:
            {
                dataString(9, kPointer);
                // The parameter bits are applied in rising order and later ones win. No bits give
                // 0x500000, bit 1 gives 0x700000, bit 2 gives 0x600000 with or without bit 1, and
                // bit 8 gives 0x900000 with or without bit 4. The result is merged with OR, which
                // works because the 0xf00000 group was cleared at the start.
                uint32_t uAlign = 0x500000;
                if (uParameter & 1)
                    uAlign = 0x700000;
                if (uParameter & 2)
                    uAlign = (uAlign & ~0x100000u) | 0x200000u;
                if (uParameter & 4)
                    uAlign |= 0xc00000u;
                if (uParameter & 8)
                    uAlign = (uAlign & ~0x400000u) | 0x800000u;
                uFlags |= uAlign;
                break;
            }
            case 18:
            {
                bound(11, kTypeInteger, false);
                SetInteger(12, Clamp32(int64_t{uParameter} * 256));
                SetInteger(13, Clamp32(int64_t{iFirstNumber} * 256));
                float r = static_cast<float>(iSecondNumber);
                uint32_t uBits;
                std::memcpy(&uBits, &r, 4);
                SetDescriptor(14, kInlineReal, uBits);
                // The answer is kept under a descriptor whose type bits are 0. The modal pass in
                // ConvertResourceDialog therefore does not count it as an answer and does not make
                // this item end the dialog.
                SetDescriptor(8, kInlineNoValue, static_cast<uint32_t>(iAnswer));
                break;
            }
            case 19:
                uFlags |= 0xf00000u;
                bound(9, kTypeInteger, true);
                break;
            default:
            {
                // Number fields: decimal, hexadecimal, degrees or fixed notation.
                bool bFixed = iEditKind == 17;
                uint16_t uType = bFixed ? kTypeFixed8 : kTypeInteger;
                caption(9, false, false);
                bound(11, uType, true);
                // Both limits carry the same value type as the bound value, and their 32 bits are
                // taken over unchanged.
                SetDescriptor(12, static_cast<uint16_t>(0x1000 | uType), static_cast<uint32_t>(iFirstNumber));
                SetDescriptor(13, static_cast<uint16_t>(0x1000 | uType),
                              static_cast<uint32_t>(iSecondNumber));
                // The old parameter fills the low byte and the kind adds the bits above it. With
                // parameter 5, kind 1 gives 0x305, kind 16 gives 0x230405 and kind 17 gives
                // 0x230105; kind 0 leaves 5.
                uint32_t uFormat = uParameter;
                if (iEditKind == 1)
                    uFormat |= 3u << 8;
                else if (iEditKind == 16)
                    uFormat |= (4u << 8) | (2u << 20) | (3u << 16);
                else if (bFixed)
                    uFormat |= (1u << 8) | (2u << 20) | (3u << 16);
                SetInteger(14, static_cast<int32_t>(uFormat));
                break;
            }
            }
            break;
        default:
            break;
        }
    }
    // Only a root carries the root flag, whatever the old flags say: the dialog's size goes into a field
    // that only roots hold.
    if (!bRootKind)
        uFlags &= ~kRootFlag;
    // The flags are staged last, since nearly every branch above may still change them.
    SetInteger(5, static_cast<int32_t>(uFlags));

    uint32_t cbStrings = static_cast<uint32_t>(m_strings.size());
    // Records have even length: 18 fields with 5 bytes of strings take 126 + 6 = 132 bytes.
    uint32_t cbRecord = StringBase() + ((cbStrings + 1) & ~1u);
    // The 4 spare bytes are reserved for the two end marks, the dialog's own and the file's final
    // one, which are written later without a check of their own.
    if (uint64_t{m_cbUsed} + cbRecord + 4 > m_cbCapacity)
    {
        Fail(ConvertMessage::kNoMemory);
        return -1;
    }
    uint8_t* pb = m_new.data() + m_cbUsed;
    std::memset(pb, 0, cbRecord);
    StoreI16(pb, static_cast<int16_t>(iType));
    StoreU16(pb + 2, static_cast<uint16_t>(cbRecord));
    StoreI16(pb + 4, static_cast<int16_t>(j));
    StoreI16(pb + 6, uChild == kOldNoItem ? int16_t{-1} : int16_t{uChild});
    StoreI16(pb + 8, uNext == kOldNoItem ? int16_t{-1} : int16_t{uNext});
    // The two TAB links start out as none; ConvertResourceDialog fills them once it knows all
    // entry fields of the dialog.
    StoreI16(pb + 10, -1);
    StoreI16(pb + 12, -1);
    // With old flag 0x1000 the word holds the parent's number, otherwise the item's own. An item
    // without a parent falls back to its own number.
    StoreU16(pb + 14, static_cast<uint16_t>((uOldFlags & 0x1000) && iParent != kOldNoItem ? iParent : j));
    for (int32_t n = 1; n <= m_cFields; ++n)
    {
        StoreU16(pb + 12 + 6 * n, m_aStaged[n].uFlags);
        StoreU32(pb + 12 + 6 * n + 2, m_aStaged[n].uValue);
    }
    if (cbStrings)
        std::memcpy(pb + StringBase(), m_strings.data(), cbStrings);
    items.push_back({m_cbUsed, j, iParent, m_cFields});
    m_cbUsed += cbRecord;
    return 0;
}

// Works in passes: walk the links to find parents and the item count, write the records, then
// patch them where a value depends on the whole dialog. The index entry is read unchecked, so
// ConvertResourceFile must have verified the index first.
int16_t ResourceConverter::ConvertResourceDialog(int32_t iDialog)
{
    const uint8_t* pEntry = m_old.data() + kOldDialogIndex + kOldDialogEntry * static_cast<uint32_t>(iDialog);
    int32_t iFirst = LoadI16(pEntry);
    if (iFirst < 0)
        return -3;
    const char* pchName = reinterpret_cast<const char*>(pEntry + 4);
    // A name that fills all 16 bytes has no terminator, so the length is bounded here.
    std::string strName(pchName, strnlen(pchName, kOldDialogName));

    // Items of the dialog must lie whole inside the old block.
    uint64_t cbItems = m_old.size() - IndexEnd();
    // The sum is formed in 64 bits and compared with the bytes behind the index, so a large first
    // item cannot wrap around.
    auto fits = [&](int32_t i) { return (uint64_t(iFirst) + uint64_t(i) + 1) * kOldItemLength <= cbItems; };

    // Walk the tree, noting each item's parent (kOldNoItem for the root and for items no link reaches).
    std::vector<int32_t> aiParent(kOldNoItem, -1);
    std::vector<std::pair<int32_t, int32_t>> stack{{0, kOldNoItem}};
    int32_t cReached = 0, iHighest = 0;
    while (!stack.empty())
    {
        auto [i, iParent] = stack.back();
        stack.pop_back();
        // An item already visited is skipped, so links that form a loop end here and the first
        // parent found is kept.
        if (aiParent[i] != -1)
            continue;
        if (!fits(i))
            return -3;
        aiParent[i] = iParent;
        ++cReached;
        iHighest = std::max(iHighest, i);
        const uint8_t* p = m_old.data() + IndexEnd() + kOldItemLength * (uint32_t(iFirst) + uint32_t(i));
        // A sibling inherits the parent of the current item, while a child gets the current item
        // itself.
        if (p[10] != kOldNoItem)
            stack.push_back({p[10], iParent});
        if (p[11] != kOldNoItem)
            stack.push_back({p[11], i});
    }
    // Items that no link reaches are converted too when their number lies below the highest one
    // reached, and they count as having no parent. Reaching 0, 1 and 4 gives 5 items.
    int32_t cItems = std::max(cReached, iHighest + 1);
    if (!fits(cItems - 1))
        return -3;

    m_bModal = false;
    uint32_t offDialog = m_cbUsed;
    std::vector<Converted> items;
    for (int32_t j = 0; j < cItems; ++j)
    {
        int32_t r = ConvertItem(static_cast<uint32_t>(iFirst), j,
                                aiParent[j] == -1 ? kOldNoItem : aiParent[j], strName, items);
        if (r < 0)
            return static_cast<int16_t>(r);
    }
    uint8_t* pbNew = m_new.data();
    auto flagsOf = [&](const Converted& c) { return ReadDescriptor(pbNew + c.off, 5).uValue; };
    if (items.empty() || !(flagsOf(items[0]) & kRootFlag))
    {
        Fail(ConvertMessage::kNoRoot);
        return -2;
    }
    uint8_t* pbRoot = pbNew + items[0].off;

    // This waits until every item is converted, because a later item can still make the dialog
    // modal. Each item with a nonzero answer or dialog name then ends the dialog; a string field
    // without text has value 0 and is left out.
    if (m_bModal)
    {
        WriteValue(pbRoot, 12, ReadDescriptor(pbRoot, 12).uValue | 5u);
        for (const Converted& c : items)
        {
            uint8_t* pb = pbNew + c.off;
            Descriptor answer = ReadDescriptor(pb, 8);
            uint32_t uFlags = flagsOf(c);
            if ((answer.uFlags & 1) && answer.uValue != 0 && !(uFlags & kEndsDialog))
                WriteValue(pb, 5, uFlags | kEndsDialog);
        }
    }

    // The end mark is written before the size is taken, so the size in field 11 includes it and
    // leads exactly to the next dialog.
    StoreI16(pbNew + m_cbUsed, -1);
    m_cbUsed += 2;
    StoreU16(pbRoot + 12 + 6 * 11, kInlineInteger);
    WriteValue(pbRoot, 11, m_cbUsed - offDialog);

    // Borders: an item inside a bordered parent moves in by 2; a bordered item grows by 4 and, unless it is
    // the root, moves out by 2. Centred positions stay centred.
    std::vector<const Converted*> byNumber(kOldNoItem, nullptr);
    for (const Converted& c : items)
        byNumber[c.iNumber] = &c;
    // With bFloor, used for moving outwards, a negative position is left alone and the result
    // stops at 0: position 1 moved by -2 becomes 0, not -1.
    auto adjust = [&](uint8_t* pb, int32_t n, int32_t d, bool bFloor)
    {
        int32_t v = static_cast<int32_t>(ReadDescriptor(pb, n).uValue);
        if ((n == 1 || n == 2) && (v == kCentred || (bFloor && v < 0)))
            return;
        int64_t r = int64_t{v} + d;
        if (bFloor && r < 0)
            r = 0;
        WriteValue(pb, n, static_cast<uint32_t>(Clamp32(r)));
    };
    // The flags are read from the finished records, so borders added during conversion count as
    // well. A bordered item at 10 inside a bordered parent goes to 12 and back to 10, and only its
    // size grows by 4.
    for (const Converted& c : items)
    {
        uint8_t* pb = pbNew + c.off;
        const Converted* pParent = c.iParent != kOldNoItem ? byNumber[c.iParent] : nullptr;
        if (pParent && (flagsOf(*pParent) & kBorderFlags))
        {
            adjust(pb, 1, 2, false);
            adjust(pb, 2, 2, false);
        }
        if (flagsOf(c) & kBorderFlags)
        {
            adjust(pb, 3, 4, false);
            adjust(pb, 4, 4, false);
            if (c.iNumber != 0)
            {
                adjust(pb, 1, -2, true);
                adjust(pb, 2, -2, true);
            }
        }
    }

    // The TAB ring through the entry fields, in item-number order.
    std::vector<const Converted*> ring;
    for (const Converted& c : items)
    {
        int16_t iType = LoadI16(pbNew + c.off);
        if (iType == 8 || iType == 9 || iType == 10 || iType == 16 || iType == 18)
            ring.push_back(&c);
    }
    // The root's link leads to the first entry field. A single field keeps -1 in its own links,
    // since a ring needs at least two.
    if (!ring.empty())
        StoreI16(pbRoot + 10, static_cast<int16_t>(ring[0]->iNumber));
    if (ring.size() >= 2)
        for (size_t i = 0; i < ring.size(); ++i)
        {
            // Fields 3, 5 and 9 link forwards as 3, 5, 9, 3 and backwards as 3, 9, 5, 3. Adding
            // the ring size before subtracting 1 keeps the unsigned index from wrapping at the
            // first field.
            uint8_t* pb = pbNew + ring[i]->off;
            StoreI16(pb + 10, static_cast<int16_t>(ring[(i + 1) % ring.size()]->iNumber));
            StoreI16(pb + 12, static_cast<int16_t>(ring[(i + ring.size() - 1) % ring.size()]->iNumber));
        }
    // The count includes items that were dropped, so it can be larger than the number of records
    // written.
    return static_cast<int16_t>(cItems);
}

bool ResourceConverter::ConvertResourceFile(ConvertedResources& result)
{
    m_pszMessage = nullptr;
    if (m_old.size() < kOldDialogIndex || std::memcmp(m_old.data() + 244, "RSRC", 4) != 0)
    {
        Fail(ConvertMessage::kNotResourceFile);
        return false;
    }
    if (m_old[254] >= 4)
    {
        Fail(ConvertMessage::kBadVersion);
        return false;
    }
    m_cDialogs = LoadI16(m_old.data() + kOldDialogCount);
    // The sign is tested first because IndexEnd converts the count to unsigned. After this check
    // every index entry lies inside the block.
    if (m_cDialogs < 0 || IndexEnd() > m_old.size())
    {
        Fail(ConvertMessage::kNotResourceFile);
        return false;
    }
    // The first guess is about two and a half times the old size plus 4096 bytes: 10000 bytes give
    // 29056. A dialog that does not fit makes the loop start over with more.
    uint64_t cb = uint64_t{m_old.size()} * 639 / 256 + 4096;
    for (int32_t cAttempts = 0;; ++cAttempts)
    {
        // Messages from an abandoned attempt are cleared, so only the last attempt can leave one.
        m_pszMessage = nullptr;
        if (cb > cbLimit)
        {
            Fail(ConvertMessage::kNoMemory);
            return false;
        }
        m_cbCapacity = static_cast<uint32_t>(cb);
        try
        {
            m_new.assign(m_cbCapacity, 0);
        }
        catch (const std::bad_alloc&)
        {
            Fail(ConvertMessage::kNoMemory);
            return false;
        }
        // The old header is carried over, then the version, the tag and the word at 240 are set to
        // what PrepareResourceBlock expects of a current file.
        std::memcpy(m_new.data(), m_old.data(), 256);
        m_new[254] = 5;
        m_new[255] = 10;
        StoreU32(m_new.data() + 240, 0);
        std::memcpy(m_new.data() + 244, "RESC", 4);
        m_cbUsed = 256;
        bool bRestart = false;
        for (int32_t n = 0; n < m_cDialogs; ++n)
        {
            int16_t r = ConvertResourceDialog(n);
            if (r == -1)
            {
                if (cAttempts >= cMaxRetries)
                    return false;
                // The block grows by 1024 bytes for each dialog not yet finished, the failing one
                // included: failing at dialog 7 of 10 adds 3072. All dialogs are then converted
                // again from the first, into a cleared block.
                cb += uint64_t(m_cDialogs - n) * 1024;
                bRestart = true;
                break;
            }
            // A result of -3 sets no message, so Message() may be null after a failure.
            if (r < 0)
                return false;
        }
        if (!bRestart)
            break;
    }
    // The final mark stands where another dialog would begin, and VerifyResourceFile stops its
    // walk on it.
    StoreI16(m_new.data() + m_cbUsed, -1);
    m_cbUsed += 2;
    result.cbCapacity = m_cbCapacity;
    result.cbUsed = m_cbUsed;
    result.ab = std::move(m_new);
    return true;
}

// Steps from root to root by the size each dialog states, starting behind the 256-byte header,
// until it finds -1 in place of a record.
int16_t VerifyResourceFile(const uint8_t* pb, size_t cb)
{
    if (!pb)
        return -1;
    int32_t cDialogs = 0;
    for (uint64_t at = 256;; ++cDialogs)
    {
        // The position is 64 bits wide, so adding a size from the file cannot wrap it. The limit
        // on the count keeps the result within 16 bits.
        if (at + 2 > cb || cDialogs >= INT16_MAX)
            return -1;
        if (LoadI16(pb + at) == -1)
            return static_cast<int16_t>(cDialogs);
        // The root's flags (field 5) and the dialog's size (field 11), held inline.
        if (at + 4 > cb)
            return -1;
        uint16_t cbRecord = LoadU16(pb + at + 2);
        // The first record must reach to the end of field 11, which is 84 bytes, before fields 5
        // and 11 are read.
        if (cbRecord < 18 + 6 * 11 || at + cbRecord > cb)
            return -1;
        Descriptor flags = ReadDescriptor(pb + at, 5), size = ReadDescriptor(pb + at, 11);
        bool bInlineFlags = flags.uFlags >> 12 == 1 && (flags.uFlags & 0x1F) == kTypeInteger;
        bool bInlineSize = size.uFlags >> 12 == 1 && (size.uFlags & 0x1F) == kTypeInteger;
        if (!bInlineFlags || !(flags.uValue & kRootFlag))
            return -1;
        int32_t cbDialog = static_cast<int32_t>(size.uValue);
        // A dialog holds at least its root record and the 2-byte end mark. A positive size also
        // guarantees that the walk moves forward and ends.
        if (!bInlineSize || cbDialog <= 0 || cbDialog < cbRecord + 2 || at + uint64_t(cbDialog) > cb)
            return -1;
        at += static_cast<uint32_t>(cbDialog);
    }
}

bool PrepareResourceBlock(std::span<uint8_t> file, const ResourceMetrics& metrics, ConvertedResources& result,
                          std::string& strError)
{
    if (file.size() >= 256 && std::memcmp(file.data() + 244, "RSRC", 4) == 0)
    {
        // Conversion may write into the caller's bytes, since some texts are changed in place.
        ResourceConverter converter(file, metrics);
        if (!converter.ConvertResourceFile(result))
        {
            strError = ConvertMessage::kFailed;
            if (const char* psz = converter.Message())
            {
                std::string str = psz;
                // The per-field messages end with a line feed, which would break the combined
                // one-line error text.
                while (!str.empty() && str.back() == '\n')
                    str.pop_back();
                strError += ": " + str;
            }
            return false;
        }
    }
    else if (file.size() >= 256 && std::memcmp(file.data() + 244, "RESC", 4) == 0)
    {
        if (LoadU16BE(file.data() + 254) != 0x050A || LoadU32(file.data() + 240) != 0)
        {
            strError = ConvertMessage::kBadVersion;
            return false;
        }
        // A current file is copied unchanged and has no spare room, so capacity and used size are
        // equal.
        result.ab.assign(file.begin(), file.end());
        result.cbCapacity = result.cbUsed = static_cast<uint32_t>(file.size());
    }
    else
    {
        strError = ConvertMessage::kNotResourceFile;
        return false;
    }
    // The converter's own output goes through the same check as a file that was already current,
    // so both paths give the caller the same guarantee.
    if (VerifyResourceFile(result.ab.data(), result.cbUsed) < 0)
    {
        strError = "the dialogs of the resource file are damaged";
        return false;
    }
    return true;
}

} // namespace Quillomere
