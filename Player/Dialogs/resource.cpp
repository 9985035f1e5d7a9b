/*
 * Reads and writes the numbered fields of dialog item records, finds dialogs by name and items by
 * number, and passes messages to item handlers. A field access first decodes the six-byte
 * descriptor, then takes the value from the descriptor itself, from the record's string bytes or
 * from a bound data area. Which data area applies depends on iContextDialog: SendItemMessage sets
 * it while a handler runs, and FindDialogInBlock clears it during a name search. Both put the old
 * context back, so nested calls see their own data.
 */
#include "Dialogs/dialogsystem.h"

#include "Engine/bytes.h"

#include <cmath>
#include <cstring>

namespace Quillomere
{

void RaiseFatalInternalError(const char* pszText)
{
    throw FatalInternalError(pszText);
}

// The length is tested before the fixed offsets are read. 258 bytes is a header followed by just
// the two 0xFF bytes that BuildResourceBlock writes at the end of a block.
bool ResourceBlock::HeaderIsValid(std::span<const uint8_t> ab)
{
    if (ab.size() < kResourceHeaderLength + 2)
        return false;
    return std::memcmp(ab.data() + 244, "RESC", 4) == 0 && LoadU16BE(ab.data() + 254) == 0x050A &&
           LoadU32(ab.data() + 240) == 0;
}

// The sum is formed in 64 bits so that an offset near the 32-bit limit cannot wrap back into the
// block. The -1 given outside the block equals the word 0xFFFF, so callers treat a missing record,
// an end mark and an absent link alike.
int16_t ResourceBlock::Word(uint32_t item, uint32_t off) const
{
    if (item == kNoRecord || uint64_t{item} + off + 2 > m_ab.size())
        return -1;
    return LoadI16(m_ab.data() + item + off);
}

int16_t ResourceBlock::ItemType(uint32_t item) const
{
    return Word(item, 0);
}

uint16_t ResourceBlock::RecordSize(uint32_t item) const
{
    if (item == kNoRecord || uint64_t{item} + 4 > m_ab.size())
        return 0;
    return LoadU16(m_ab.data() + item + 2);
}

int16_t ResourceBlock::ItemNumber(uint32_t item) const
{
    return Word(item, 4);
}

// Requiring at least the 18 header bytes also rules out size 0, which keeps walks that step by
// RecordSize moving forward.
bool ResourceBlock::RecordFits(uint32_t item) const
{
    uint16_t cb = RecordSize(item);
    return cb >= kItemHeaderLength && uint64_t{item} + cb <= m_ab.size();
}

// Divides what follows the header by the descriptor size: a 90-byte record gives (90 - 18) / 6 =
// 12. String bytes stored behind the descriptors count as room too, so this is an upper bound on
// the fields.
int32_t ResourceBlock::FieldCount(uint32_t item) const
{
    if (!RecordFits(item))
        return 0;
    int32_t c = static_cast<int32_t>((RecordSize(item) - kItemHeaderLength) / kItemFieldLength);
    return c < kMaxItemFields ? c : kMaxItemFields;
}

// Bit fields --------------------------------------------------------------------------------------------

namespace
{
// Moves whole bytes of the bit offset into the position: offset 11 at position 4 becomes offset 3
// at position 5. With the offset then at most 7 and the width at most 32, the field spans at most
// 39 bits, which is why five bytes suffice for reading and writing.
void NormaliseBitField(int32_t& iBitOffset, int32_t& cBits, int64_t& iPos)
{
    if (cBits > 32)
        cBits = 32;
    if (iBitOffset >= 8)
    {
        iPos += iBitOffset / 8;
        iBitOffset %= 8;
    }
    if (iBitOffset < 0)
        iBitOffset = 0;
}
} // namespace

// Gathers five bytes, lowest first, then shifts and masks. Bytes 0x34 0x12 with offset 4 and width
// 8 give 0x1234 >> 4 = 0x123, masked to 0x23. A null buffer or a width of 0 or less gives 0.
int32_t ReadBitField(const uint8_t* pb, uint32_t cb, int32_t iBitOffset, int32_t cBits, int64_t iPos,
                     bool bUnsigned)
{
    if (!pb || cBits <= 0)
        return 0;
    NormaliseBitField(iBitOffset, cBits, iPos);
    uint64_t u = 0;
    for (int32_t i = 0; i < 5; ++i)
    {
        int64_t at = iPos + i;
        if (at >= 0 && at < int64_t{cb})
            u |= uint64_t{pb[at]} << (8 * i);
    }
    u >>= iBitOffset;
    uint64_t mask = cBits == 32 ? 0xFFFFFFFFull : ((1ull << cBits) - 1);
    u &= mask;
    // Copies the field's top bit upward for signed fields: four bits of 0xF become -1, or stay 15
    // when unsigned. At width 32 the final cast supplies the sign.
    if (!bUnsigned && cBits < 32 && (u >> (cBits - 1)) & 1)
        u |= ~mask;
    return static_cast<int32_t>(static_cast<uint32_t>(u));
}

// Changes the field's own bits and keeps their neighbours. Writing 0xAB with offset 4 and width 8
// uses mask 0xFF0, so byte 0 gets 0xB in its high half and byte 1 gets 0xA in its low half. Bits
// of the value beyond the width are dropped.
void WriteBitField(uint8_t* pb, uint32_t cb, int32_t iBitOffset, int32_t cBits, int64_t iPos, int32_t iValue)
{
    if (!pb || cBits <= 0)
        return;
    NormaliseBitField(iBitOffset, cBits, iPos);
    uint64_t mask = (cBits == 32 ? 0xFFFFFFFFull : ((1ull << cBits) - 1)) << iBitOffset;
    uint64_t v = (uint64_t{static_cast<uint32_t>(iValue)} << iBitOffset) & mask;
    for (int32_t i = 0; i < 5; ++i)
    {
        int64_t at = iPos + i;
        uint8_t m = static_cast<uint8_t>(mask >> (8 * i));
        if (m && at >= 0 && at < int64_t{cb})
            pb[at] = static_cast<uint8_t>((pb[at] & ~m) | (static_cast<uint8_t>(v >> (8 * i)) & m));
    }
}

// Fields ---------------------------------------------------------------------------------------------------

namespace
{
// One decoded field descriptor. uFlags holds the type in bits 0 to 4, unsigned in bit 5, the
// storage kind in bits 12 to 14 and read-only in bit 15. For storage 1 uValue is the value itself,
// or a string's offset; for bound storage it packs byte offset, width and first bit.
struct FieldDescriptor
{
    uint16_t uFlags = 0;
    uint32_t uValue = 0;
    int16_t Type() const { return static_cast<int16_t>(uFlags & 0x1F); }
    int32_t Storage() const { return (uFlags >> 12) & 7; }
    bool Unsigned() const { return uFlags & 0x20; }
    bool ReadOnly() const { return uFlags & 0x8000; }
    // Shifting up and back down extends the sign of the low 24 bits, so 0xFFFFFE reads as -2.
    int32_t Offset() const { return static_cast<int32_t>(uValue << 8) >> 8; }
    // The width is stored less one, so the five bits cover 1 to 32.
    int32_t Width() const { return static_cast<int32_t>((uValue >> 24) & 0x1F) + 1; }
    int32_t BitOffset() const { return static_cast<int32_t>(uValue >> 29); }
};

// Fields are numbered from 1. Field n starts at 12 + 6n, which puts field 1 at byte 18, right
// behind the header. The FieldCount test must come before the read, since it is what proves that
// the descriptor lies in the block.
bool ReadDescriptor(const ResourceBlock& block, uint32_t item, int32_t n, FieldDescriptor& d)
{
    if (n < 1 || n > block.FieldCount(item))
        return false;
    const uint8_t* pb = block.At(item + 12 + kItemFieldLength * static_cast<uint32_t>(n));
    d.uFlags = LoadU16(pb);
    d.uValue = LoadU32(pb + 2);
    return true;
}

// A NUL-terminated string wholly inside [pb + at, pb + cb), or null.
const char* BoundedString(const uint8_t* pb, int64_t cb, int64_t at)
{
    if (!pb || at < 0 || at >= cb)
        return nullptr;
    const void* pEnd = std::memchr(pb + at, 0, static_cast<size_t>(cb - at));
    return pEnd ? reinterpret_cast<const char*>(pb + at) : nullptr;
}

float FloatOfBits(uint32_t u)
{
    float r;
    std::memcpy(&r, &u, 4);
    return r;
}
uint32_t BitsOfFloat(float r)
{
    uint32_t u;
    std::memcpy(&u, &r, 4);
    return u;
}

// Real to integer truncated toward zero, saturating instead of overflowing.
int32_t TruncateToI32(double r)
{
    // NaN is the one value unequal to itself. It would slip past both range tests below, and
    // casting it to an integer is undefined.
    if (!(r == r))
        return 0;
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(r);
}
} // namespace

// With no context dialog (-1) the current data applies. A context number that matches no open
// dialog gives an empty area, so its bound fields read as 0 instead of falling back to other data.
DataArea DialogSystem::DataFor() const
{
    if (iContextDialog != -1)
    {
        if (iContextDialog >= 1 && iContextDialog <= static_cast<int32_t>(open.size()))
            return open[iContextDialog - 1].data;
        return {};
    }
    return currentData;
}

int32_t DialogSystem::ItemDataOffset(const ResourceBlock& block, uint32_t item) const
{
    // Inside an item message the item's own state gives the offset; outside there is none.
    if (iContextDialog < 1 || iContextDialog > static_cast<int32_t>(open.size()))
        return 0;
    const OpenDialog& entry = open[iContextDialog - 1];
    int16_t iNumber = block.ItemNumber(item);
    if (iNumber < 0 || iNumber >= static_cast<int32_t>(entry.states.size()))
        return 0;
    return entry.states[iNumber].iDataOffset;
}

// Shared by the field getters: returns the value type and leaves the raw 32 bits in uRaw, or
// returns 0 when the field is absent or refused. A bound field without data still returns its type
// with raw bits 0, so the getters give zero. If the descriptor cannot be read uRaw is not touched,
// so callers start it at 0.
int16_t DialogSystem::ResolveItemField(const ResourceBlock& block, uint32_t item, int32_t n, uint32_t& uRaw,
                                       const char** ppsz) const
{
    FieldDescriptor d;
    if (!ReadDescriptor(block, item, n, d))
        return 0;
    if (ppsz)
        *ppsz = nullptr;
    int32_t iStorage = d.Storage();
    if (iStorage == 6 || iStorage == 7)
        return 0;
    int16_t iType = d.Type();
    uRaw = 0;
    if (iStorage == 1)
    {
        if (iType == ValueType::kString)
        {
            // An inline string's value is its offset from the start of the record, and its
            // terminator must lie inside that record.
            const char* psz = BoundedString(block.At(item), block.RecordSize(item), d.uValue);
            if (!psz)
                return 0;
            uRaw = d.uValue;
            if (ppsz)
                *ppsz = psz;
        }
        else
            uRaw = d.uValue;
        return iType;
    }
    if (iStorage != 2 && iStorage != 5)
        return iType;

    DataArea data = DataFor();
    if (!data)
        return iType;
    int64_t iPos = int64_t{d.Offset()} + ItemDataOffset(block, item);
    const uint8_t* pb = data.pb;
    int64_t cb = data.cb;
    if (iStorage == 5)
    {
        // The stored pointer is an offset into the same data area; whatever it names is bounded by it.
        int64_t iPointer = static_cast<uint32_t>(ReadBitField(pb, data.cb, 0, 32, iPos, true));
        iPos = iPointer;
        // Integer and fixed-point fields are read at the followed pointer here; strings and reals
        // go on to the shared code below with the new position.
        if (iType != ValueType::kString && iType != ValueType::kReal)
        {
            uRaw = static_cast<uint32_t>(
                ReadBitField(pb, data.cb, d.BitOffset(), d.Width(), iPos, d.Unsigned()));
            return iType;
        }
    }
    if (iType == ValueType::kReal)
    {
        // A real takes four whole bytes and ignores the descriptor's width and first bit. One that
        // does not fit leaves the raw bits at 0.
        if (iPos >= 0 && iPos + 4 <= cb)
            uRaw = LoadU32(pb + iPos);
    }
    else if (iType == ValueType::kString)
    {
        const char* psz = BoundedString(pb, cb, iPos);
        if (!psz)
            return 0;
        if (ppsz)
            *ppsz = psz;
    }
    else
        uRaw = static_cast<uint32_t>(ReadBitField(pb, data.cb, d.BitOffset(), d.Width(), iPos, d.Unsigned()));
    return iType;
}

// Types 16 to 31 are fixed point with (type - 15) fraction bits. For type 23 that is 8 bits, so
// raw 0x180 is 1.5 and gives 1. The shift rounds down, so -1.5 gives -2, while a real -1.5 is
// truncated to -1.
int32_t DialogSystem::GetItemField(const ResourceBlock& block, uint32_t item, int32_t n) const
{
    uint32_t u = 0;
    int16_t iType = ResolveItemField(block, item, n, u);
    if (iType == ValueType::kInteger)
        return static_cast<int32_t>(u);
    if (iType == ValueType::kReal)
        return TruncateToI32(FloatOfBits(u));
    if (iType >= 16 && iType <= 31)
        return static_cast<int32_t>(u) >> (iType - 15);
    return 0;
}

const char* DialogSystem::GetItemString(const ResourceBlock& block, uint32_t item, int32_t n) const
{
    uint32_t u = 0;
    const char* psz = nullptr;
    return ResolveItemField(block, item, n, u, &psz) == ValueType::kString ? psz : nullptr;
}

// Gives a writable pointer to a string field and the bytes available there, counting the
// terminator: "OK" kept in its record has room for 3. When there is no usable string, psz is null
// and the room is 0.
int32_t DialogSystem::ItemStringRoom(ResourceBlock& block, uint32_t item, int32_t n, char*& psz) const
{
    psz = const_cast<char*>(GetItemString(block, item, n));
    if (!psz)
        return 0;
    // A string kept in its record shares the record with the item's other strings: it may use only its own
    // bytes. One in the bound data area may use the bytes up to that area's end.
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(psz);
    const uint8_t* pRecord = block.At(item);
    if (pb >= pRecord && pb < pRecord + block.RecordSize(item))
        return static_cast<int32_t>(std::strlen(psz) + 1);
    DataArea data = DataFor();
    if (data && pb >= data.pb && pb < data.pb + data.cb)
        return static_cast<int32_t>(data.pb + data.cb - pb);
    psz = nullptr;
    return 0;
}

// Keeps the fraction that GetItemField drops: type 23 with raw 0x180 gives 1.5.
double DialogSystem::GetItemFieldFloat(const ResourceBlock& block, uint32_t item, int32_t n) const
{
    uint32_t u = 0;
    int16_t iType = ResolveItemField(block, item, n, u);
    if (iType == ValueType::kInteger)
        return static_cast<int32_t>(u);
    if (iType == ValueType::kReal)
        return FloatOfBits(u);
    if (iType >= 16 && iType <= 31)
        return std::ldexp(static_cast<double>(static_cast<int32_t>(u)), -(iType - 15));
    return 0.0;
}

namespace
{
// Stores a converted value by the field's storage; 1 stored or nothing to store, 0 refused.
int16_t StoreField(ResourceBlock& block, uint32_t item, int32_t n, const FieldDescriptor& d, uint32_t uValue,
                   DataArea data, int64_t iDataOffset)
{
    switch (d.Storage())
    {
    case 0:
        return 1;
    case 1:
        // The value follows the two flag bytes of the descriptor, hence the extra 2.
        StoreU32(block.At(item + 12 + kItemFieldLength * static_cast<uint32_t>(n) + 2), uValue);
        return 1;
    case 2:
    case 5:
    {
        if (!data)
            return 0;
        int64_t iPos = int64_t{d.Offset()} + iDataOffset;
        // The pointer is followed exactly as ResolveItemField does it, so a value written here is
        // read back from the same place.
        if (d.Storage() == 5)
            iPos = static_cast<uint32_t>(ReadBitField(data.pb, data.cb, 0, 32, iPos, true));
        if (d.Type() == ValueType::kReal)
        {
            if (iPos < 0 || iPos + 4 > int64_t{data.cb})
                return 0;
            StoreU32(data.pb + iPos, uValue);
            return 1;
        }
        int32_t iBit = d.BitOffset(), cBits = d.Width();
        WriteBitField(data.pb, data.cb, iBit, cBits, iPos, static_cast<int32_t>(uValue));
        return 1;
    }
    default:
        return 0;
    }
}
} // namespace

// Converts the other way from GetItemField: 3 stored in type 23 becomes 0x300. Read-only fields
// are refused, and so are strings, whose inline value is an offset that a number must not replace.
int16_t DialogSystem::SetItemField(ResourceBlock& block, uint32_t item, int32_t n, int32_t iValue)
{
    FieldDescriptor d;
    if (!ReadDescriptor(block, item, n, d) || d.ReadOnly())
        return 0;
    int16_t iType = d.Type();
    uint32_t u;
    if (iType == ValueType::kInteger)
        u = static_cast<uint32_t>(iValue);
    else if (iType == ValueType::kReal)
        u = BitsOfFloat(static_cast<float>(iValue));
    else if (iType >= 16 && iType <= 31)
        u = static_cast<uint32_t>(iValue) << (iType - 15);
    else
        return 0;
    return StoreField(block, item, n, d, u, DataFor(), ItemDataOffset(block, item));
}

// Scales before truncating, so 1.5 in type 23 becomes 384. Values too large for 32 bits are held
// at the limit.
int16_t DialogSystem::SetItemFieldFloat(ResourceBlock& block, uint32_t item, int32_t n, float rValue)
{
    FieldDescriptor d;
    if (!ReadDescriptor(block, item, n, d) || d.ReadOnly())
        return 0;
    int16_t iType = d.Type();
    uint32_t u;
    if (iType == ValueType::kInteger)
        u = static_cast<uint32_t>(TruncateToI32(rValue));
    else if (iType == ValueType::kReal)
        u = BitsOfFloat(rValue);
    else if (iType >= 16 && iType <= 31)
        u = static_cast<uint32_t>(TruncateToI32(std::ldexp(double{rValue}, iType - 15)));
    else
        return 0;
    return StoreField(block, item, n, d, u, DataFor(), ItemDataOffset(block, item));
}

// Look-ups -------------------------------------------------------------------------------------------------

namespace
{
bool IsRoot(const DialogSystem& system, const ResourceBlock& block, uint32_t item)
{
    if (!block.RecordFits(item) || block.ItemType(item) < 0)
        return false;
    return static_cast<uint32_t>(system.GetItemField(block, item, 5)) & ItemFlag::kRoot;
}
} // namespace

// Walks the records from the root for as many bytes as its field 11 gives as the dialog's size. It
// stops early at a negative type, such as the end mark, or at a record that does not fit.
uint32_t DialogSystem::GetDialogItem(const ResourceBlock& block, uint32_t dialog, int32_t iNumber) const
{
    if (dialog == kNoRecord || !IsRoot(*this, block, dialog))
        return kNoRecord;
    int64_t cbDialog = GetItemField(block, dialog, 11);
    for (uint32_t at = dialog; at - dialog < cbDialog;)
    {
        if (block.ItemType(at) < 0 || !block.RecordFits(at))
            return kNoRecord;
        if (block.ItemNumber(at) == iNumber)
            return at;
        at += block.RecordSize(at);
    }
    return kNoRecord;
}

// Steps from root to root by the size in field 11 and returns the first one whose field 9 equals
// the name exactly, case included.
uint32_t DialogSystem::FindDialogInBlock(ResourceBlock* pBlock, const std::string& strName)
{
    if (!pBlock)
        return kNoRecord;
    // Fields bound to data read as absent while the walk looks at names.
    DataArea saved = currentData;
    int16_t iSavedDialog = iContextDialog;
    currentData = {};
    iContextDialog = -1;
    uint32_t found = kNoRecord;
    for (uint32_t at = kResourceHeaderLength; at < pBlock->Size();)
    {
        if (pBlock->ItemType(at) < 0 || !IsRoot(*this, *pBlock, at))
            break;
        const char* psz = GetItemString(*pBlock, at, 9);
        if (psz && strName == psz)
        {
            found = at;
            break;
        }
        int32_t cbDialog = GetItemField(*pBlock, at, 11);
        // A size below one item header would stall the walk or run it backward.
        if (cbDialog < static_cast<int32_t>(kItemHeaderLength))
            break;
        at += static_cast<uint32_t>(cbDialog);
    }
    // The loop is left by break even on a match, so that the saved context is put back on that
    // path too.
    currentData = saved;
    iContextDialog = iSavedDialog;
    return found;
}

// The user block is searched first, so a dialog there hides one of the same name in the system
// block.
ItemRef DialogSystem::FindDialogByName(const std::string& strName)
{
    for (ResourceBlock* pBlock : {pUserBlock, pSystemBlock})
    {
        uint32_t dialog = FindDialogInBlock(pBlock, strName);
        if (dialog != kNoRecord)
            return {pBlock, dialog};
    }
    return {};
}

// The item protocol -----------------------------------------------------------------------------------------

int32_t DialogSystem::SendItemMessage(ItemMessage& msg)
{
    // The depth limit ends handlers that keep sending to one another. A refused message returns 0,
    // which a handler may also return.
    if (m_cSends >= kMaxNestedSends || !msg.pBlock)
        return 0;
    int16_t iType = msg.pBlock->ItemType(msg.item);
    // The type is checked against the table size before it is used as an index.
    if (iType < 0 || iType >= kItemTypeCount || !handlers[iType] || !msg.pBlock->RecordFits(msg.item))
        return 0;
    ResourceBlock* pSavedBlock = pContextBlock;
    uint32_t savedDialog = contextDialog, savedItem = contextItem;
    int16_t iSavedDialog = iContextDialog, iSavedItem = iContextItem;
    pContextBlock = const_cast<ResourceBlock*>(msg.pBlock);
    contextDialog = msg.dialog;
    contextItem = msg.item;
    // From here on DataFor and ItemDataOffset work for the message's dialog, so the handler's
    // field accesses reach the data bound to it.
    iContextDialog = msg.iDialog;
    iContextItem = msg.iItem;
    ++m_cSends;
    // A destructor does the restoring so that the depth and the context also come back when a
    // handler throws, as RaiseFatalInternalError does.
    struct Restore
    {
        DialogSystem& s;
        ResourceBlock* pBlock;
        uint32_t dialog, item;
        int16_t iDialog, iItem;
        ~Restore()
        {
            --s.m_cSends;
            s.pContextBlock = pBlock;
            s.contextDialog = dialog;
            s.contextItem = item;
            s.iContextDialog = iDialog;
            s.iContextItem = iItem;
        }
    } restore{*this, pSavedBlock, savedDialog, savedItem, iSavedDialog, iSavedItem};
    return handlers[iType](*this, msg);
}

} // namespace Quillomere
