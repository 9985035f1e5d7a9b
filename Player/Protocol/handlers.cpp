/*
 * Turns window messages and WM_COPYDATA records into reads and writes of the running world. Handle
 * picks the case by message number; object and property names arrive as atoms, which ObjectOfAtom
 * and FindObjectProperty resolve against the world's own tables. Property values are then read or
 * changed in place in those tables, while counters, markers, triggers, views and movement go
 * through the world interface. Requests that name nothing usable answer 0, and an empty optional
 * tells the caller that the message belongs to another handler. A few messages just set switches
 * kept in the object, such as the one SendMovementValues consults before it sends.
 */
#include "Protocol/handlers.h"

#include "Bus/mapping.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Quillomere
{

namespace
{
// Reads byte by byte, low byte first, so a record may start at an odd offset: bytes 34 12 give
// 0x1234.
uint16_t LoadU16(const uint8_t* pb)
{
    return static_cast<uint16_t>(pb[0] | pb[1] << 8);
}
uint32_t LoadU32(const uint8_t* pb)
{
    // The top byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or
    // more would be shifted into the sign bit.
    return pb[0] | pb[1] << 8 | pb[2] << 16 | static_cast<uint32_t>(pb[3]) << 24;
}
void StoreU16(uint8_t* pb, uint16_t v)
{
    pb[0] = static_cast<uint8_t>(v);
    pb[1] = static_cast<uint8_t>(v >> 8);
}
void StoreU32(uint8_t* pb, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        pb[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The C library's decimal conversion of a name, kept within 32 bits.
int32_t DecimalValue(const std::string& str)
{
    errno = 0;
    const long long v = std::strtoll(str.c_str(), nullptr, 10);
    // Text that does not start with a number gives 0, which Usable refuses; "7b" gives 7, and
    // "99999999999" is held at 2147483647.
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Compares without regard to case. Positions past either text read as zero, so a record whose name
// fills it to the last byte needs no terminator of its own.
bool SameName(const uint8_t* pbRecord, uint32_t cbText, const std::string& strName)
{
    // Both names must end within the compared length: a 32-character name matches, a longer one never.
    for (uint32_t i = 0; i <= kObjectNameCompareLength; ++i)
    {
        const char a = i < cbText ? static_cast<char>(pbRecord[i]) : '\0';
        const char b = i < strName.size() ? strName[i] : '\0';
        // The casts to unsigned char matter for bytes of 0x80 and above: tolower is undefined for
        // negative values other than EOF.
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
            return false;
        // The characters matched, so a zero here means both names ended together.
        if (a == '\0')
            return true;
    }
    return false;
}

// Marks the table changed.
void MarkChanged(std::span<uint8_t> table)
{
    StoreU16(table.data() + 6, 1);
}
} // namespace

// Walks a run of lists, each closed by the word 0xFFFF, with an empty list ending the run. A
// record holds its size at offset 2, the object number at 4 and the name from 6, so "Door" with
// its zero takes 11 bytes. When no record matches, or the table breaks off, the name itself is
// read as a decimal number, which lets a caller pass "12" for object 12.
int32_t FindObjectByName(std::span<const uint8_t> table, const std::string& strName)
{
    const uint8_t* pb = table.data();
    const size_t cb = table.size();
    size_t pos = 0;
    for (uint32_t iList = 0;; ++iList)
    {
        bool bEmpty = true;
        bool bBroken = false;
        for (;;)
        {
            // Checked before each read, so an empty table is never dereferenced and a missing end
            // mark stops the walk.
            if (pos + 2 > cb)
            {
                bBroken = true;
                break;
            }
            if (LoadU16(pb + pos) == 0xFFFF)
            {
                pos += 2;
                break;
            }
            bEmpty = false;
            if (pos + 6 > cb)
            {
                bBroken = true;
                break;
            }
            const uint16_t cbRecord = LoadU16(pb + pos + 2);
            // A size of 0 would never advance, and a record past the table is damage: stop there.
            if (cbRecord < 6 || pos + cbRecord > cb)
            {
                bBroken = true;
                break;
            }
            const uint16_t uObject = LoadU16(pb + pos + 4);
            // Records of the first list are stepped over but never matched, and neither are those
            // whose object number has its top bit set.
            if (iList > 0 && !(uObject & 0x8000) && SameName(pb + pos + 6, cbRecord - 6u, strName))
                return uObject;
            pos += cbRecord;
        }
        if (bBroken || bEmpty)
            break;
    }
    return DecimalValue(strName);
}

CvxWorldStateHandlers::CvxWorldStateHandlers(IvxPlayerWorld& world, IvxAtomTable& atoms, SvxFrameHooks hooks)
    : m_world(world), m_atoms(atoms), m_hooks(std::move(hooks))
{
}

// The range test comes before the cast, so a negative number from DecimalValue cannot turn into a
// large unsigned index. It also refuses 0, the answer ObjectOfAtom gives for an unknown atom.
bool CvxWorldStateHandlers::Usable(int32_t iObject) const
{
    return iObject >= 1 && iObject <= static_cast<int32_t>(kHighestObjectNumber) &&
           m_world.ObjectExists(static_cast<uint32_t>(iObject));
}

int32_t CvxWorldStateHandlers::ObjectOfAtom(uint16_t atom) const
{
    std::string strName;
    if (!m_atoms.GetAtomName(atom, strName))
        return 0;
    strName.resize(std::min<size_t>(strName.size(), kAtomNameMax));
    return FindObjectByName(m_world.ObjectNameTable(), strName);
}

// The low half of wParam is the object's atom, the high half the property's. On success the table
// refers to the world's own storage and the result gives the entry's offset in it, so the caller
// can write through both.
std::optional<SvxPropertyRef> CvxWorldStateHandlers::FindObjectProperty(uint32_t wParam,
                                                                        std::span<uint8_t>& table)
{
    const int32_t iObject = ObjectOfAtom(static_cast<uint16_t>(wParam & 0xFFFF));
    std::string strProperty;
    if (!Usable(iObject) || !m_atoms.GetAtomName(static_cast<uint16_t>(wParam >> 16), strProperty))
        return std::nullopt;
    table = m_world.PropertyTable(static_cast<uint32_t>(iObject));
    // Without this test the subtraction below would wrap for a short table and give a huge entry
    // count.
    if (table.size() < kPropertyTableHeader)
        return std::nullopt;
    const uint32_t cEntries = LoadU16(table.data() + 4);
    // Only the entries that lie wholly inside the table are looked at.
    const uint32_t cFit = static_cast<uint32_t>((table.size() - kPropertyTableHeader) / kPropertyEntryLength);
    for (uint32_t i = 0; i < std::min(cEntries, cFit); ++i)
    {
        const uint32_t off = kPropertyTableHeader + i * kPropertyEntryLength;
        const uint8_t* pbName = table.data() + off + 2;
        // The name field is 32 bytes and may be full with no zero, hence the bounded length.
        // Unlike object names, property names must match in case.
        const size_t cbName = strnlen(reinterpret_cast<const char*>(pbName), 32);
        if (std::string(reinterpret_cast<const char*>(pbName), cbName) == strProperty)
            return SvxPropertyRef{off, static_cast<int16_t>(LoadU16(table.data() + off))};
    }
    return std::nullopt;
}

uint32_t CvxWorldStateHandlers::OnProperty(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    std::span<uint8_t> table;
    const std::optional<SvxPropertyRef> ref = FindObjectProperty(wParam, table);
    if (!ref)
        return 0;
    // The value follows the 2-byte type and the 32-byte name, hence 34.
    uint8_t* pbValue = table.data() + ref->offEntry + 34;
    switch (message)
    {
    case ToPlayer::kGetLongProperty:
        return ref->type == kPropertyLong ? LoadU32(pbValue) : 0;
    case ToPlayer::kGetFloatProperty:
        // A float travels as its raw 32 bits, not converted to an integer. An answer of 0 can
        // therefore mean a missing property, a wrong type or a stored zero.
        return ref->type == kPropertyFloat ? LoadU32(pbValue) : 0;
    case ToPlayer::kGetBoolProperty:
        return ref->type == kPropertyBool ? LoadU16(pbValue) : 0;
    case ToPlayer::kSetLongProperty:
    case ToPlayer::kSetFloatProperty:
        if (ref->type != (message == ToPlayer::kSetLongProperty ? kPropertyLong : kPropertyFloat))
            return 0;
        StoreU32(pbValue, lParam);
        MarkChanged(table);
        return 0;
    case ToPlayer::kSetBoolProperty:
        if (ref->type != kPropertyBool)
            return 0;
        StoreU16(pbValue, static_cast<uint16_t>(lParam));
        MarkChanged(table);
        return 0;
    default:
        break;
    }
    if (ref->type != kPropertyString)
        return 0;
    // The string's buffer: offset from the table's start at 34, size at 38, both checked against the table.
    const uint32_t offText = LoadU32(pbValue);
    const uint32_t cbBuffer = LoadU32(pbValue + 4);
    // The offset is tested first so that the subtraction cannot wrap. In a 512-byte table, a
    // buffer at 500 may have 12 bytes but not 13.
    if (cbBuffer == 0 || offText > table.size() || cbBuffer > table.size() - offText)
        return 0;
    char* pszBuffer = reinterpret_cast<char*>(table.data() + offText);
    if (message == ToPlayer::kGetStringProperty)
    {
        const size_t cb = strnlen(pszBuffer, std::min<size_t>(cbBuffer, kAtomNameMax));
        // The new atom is handed to the caller, who must delete it after reading the name.
        return m_atoms.AddAtom(std::string(pszBuffer, cb));
    }
    std::string strText;
    if (!m_atoms.GetAtomName(static_cast<uint16_t>(lParam), strText))
        return 0;
    // One byte is kept for the zero, and the test above rules out a size of 0, so this cannot
    // wrap. "Lantern" put into a 4-byte buffer is stored as "Lan".
    const size_t cbCopy = std::min<size_t>(strText.size(), cbBuffer - 1);
    std::memcpy(pszBuffer, strText.data(), cbCopy);
    pszBuffer[cbCopy] = '\0';
    MarkChanged(table);
    return 0;
}

uint32_t CvxWorldStateHandlers::OnGetColourSet(uint32_t id)
{
    CvxNamedMapping mapping;
    const std::string strName = ColourSetMappingName(id);
    // A mapping that cannot be opened or is too small is not written and not reported as filled.
    if (!mapping.OpenOrCreate(strName, kColourSetBlockSize))
        return 0;
    // One that this call made has no other user: as with the system's own mappings, it goes with its last
    // handle, which is ours, rather than lingering under its name.
    if (mapping.Created())
        CvxNamedMapping::Remove(strName);
    uint8_t* pb = mapping.Data();
    StoreU16(pb, kColourSetVersion);
    StoreU16(pb + 2, kColourSetCount);
    const std::array<uint8_t, 768> palette = m_world.Palette();
    // Widens each 3-byte palette entry to 4 bytes behind the 4-byte header: entry 1 goes to
    // offsets 8 to 11. The last write is at offset 1027, so kColourSetBlockSize must be at least
    // 1028.
    for (uint32_t i = 0; i < 256; ++i)
    {
        pb[4 + 4 * i] = palette[3 * i];
        pb[5 + 4 * i] = palette[3 * i + 1];
        pb[6 + 4 * i] = palette[3 * i + 2];
        pb[7 + 4 * i] = 0;
    }
    return kColourSetBlockSize;
}

uint32_t CvxWorldStateHandlers::OnMovementInput(const SvxMovementRecord& r)
{
    for (uint32_t i = 0; i < 6; ++i)
    {
        const int32_t v = r.values[i];
        if (v == 0)
            continue;
        const SvxAxisSetting axis = m_world.Axis(i);
        const int32_t word = v > 0 ? axis.positiveWord : axis.negativeWord;
        // Widened before the sign change, because the lowest 32-bit value has no positive
        // counterpart in 32 bits.
        const int64_t magnitude = v > 0 ? v : -static_cast<int64_t>(v);
        // The exponent comes from the configuration: the shift is clamped before it is made.
        const int32_t e = axis.scaleExponent;
        // An exponent of 12 leaves the value as it is, and each step up or down doubles or halves
        // it. A value of -300 with exponent 10 becomes 300 >> 2 = 75, queued under the negative
        // word.
        int64_t scaled = e >= 12 ? magnitude << std::min(e - 12, 16) : magnitude >> std::min(12 - e, 31);
        scaled = std::min<int64_t>(scaled, 0x7FFF);
        // Small inputs can shift down to 0, and those queue no command.
        if (scaled > 0)
            m_world.QueueCommand(word, static_cast<int16_t>(scaled));
    }
    return 1;
}

uint32_t CvxWorldStateHandlers::OnCopyData(const SvxCopyData& copy)
{
    switch (copy.uKind)
    {
    case CopyKind::kSetViewpointPosition:
    {
        const auto r = DecodeViewpointRecord(copy.pb, copy.cb);
        if (!r)
            return 0;
        m_world.SetViewpointPlacement(r->x, r->y, r->z, AngleFromDegrees(r->yaw));
        return 1;
    }
    case CopyKind::kMovementInput:
    {
        const auto r = DecodeMovementRecord(copy.pb, copy.cb);
        return r ? OnMovementInput(*r) : 0;
    }
    default:
        return 0;
    }
}

std::optional<uint32_t> CvxWorldStateHandlers::Handle(uint32_t message, uint32_t wParam, uint32_t lParam,
                                                      const SvxCopyData* pCopy)
{
    const auto i32 = static_cast<int32_t>(lParam);
    switch (message)
    {
    case ToPlayer::kRepaintView:
        if (!m_hooks.bMovementBarHidden && m_hooks.repaintMovementBar)
            m_hooks.repaintMovementBar();
        return 0;
    case ToPlayer::kFollowAdapterWindow:
        if (m_hooks.followAdapterWindow)
            m_hooks.followAdapterWindow();
        return 0;
    case ToPlayer::kQuitPlayer:
        if (m_hooks.postQuit)
            m_hooks.postQuit();
        return 0;
    case ToPlayer::kSetTrigger:
    {
        const int32_t iObject = ObjectOfAtom(static_cast<uint16_t>(lParam));
        // Bit numbers repeat every 32, but the trigger word has 16 bits: 35 sets bit 3, while 20
        // changes nothing. This message can set bits, not clear them.
        const uint32_t bit = wParam % 32;
        if (bit < 16 && Usable(iObject))
            m_world.SetTriggerWord(
                static_cast<uint32_t>(iObject),
                static_cast<uint16_t>(m_world.TriggerWord(static_cast<uint32_t>(iObject)) | 1u << bit));
        return 0;
    }
    case ToPlayer::kGetTrigger:
    {
        const int32_t iObject = ObjectOfAtom(static_cast<uint16_t>(lParam));
        return Usable(iObject) ? m_world.TriggerWord(static_cast<uint32_t>(iObject)) : 0;
    }
    case ToPlayer::kSetCounter:
        if (wParam < 64)
            m_world.SetCounter(wParam, i32);
        return 0;
    case ToPlayer::kModCounter:
        if (wParam < 64)
            m_world.SetCounter(wParam,
                               static_cast<int32_t>(static_cast<uint32_t>(m_world.Counter(wParam)) + lParam));
        return 0;
    case ToPlayer::kGetCounter:
        return wParam < 64 ? static_cast<uint32_t>(m_world.Counter(wParam)) : 0;
    case ToPlayer::kSetMarker:
    case ToPlayer::kModMarker:
        if (wParam < 256 && i32 >= -128 && i32 <= 127)
        {
            const int32_t v = message == ToPlayer::kSetMarker ? i32 : m_world.Marker(wParam) + i32;
            // Only the low byte of the sum is kept, so a marker at 127 raised by 1 becomes -128.
            m_world.SetMarker(wParam, static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF)));
        }
        return 0;
    case ToPlayer::kGetMarker:
        // Sign-extended on the way out: a marker of -1 answers 0xFFFFFFFF.
        return wParam < 256 ? static_cast<uint32_t>(static_cast<int32_t>(m_world.Marker(wParam))) : 0;
    case ToPlayer::kSetViewpoint:
        // Views are numbered from 1 in the message and from 0 in the world.
        if (wParam >= 1 && wParam <= 100 && m_world.ViewAvailable(wParam - 1))
            m_world.SelectViewByIndex(wParam - 1);
        return 0;
    case ToPlayer::kGetColourSet:
        return OnGetColourSet(lParam);
    case ToPlayer::kSetLinkBase:
    {
        std::string str;
        if (m_atoms.GetAtomName(static_cast<uint16_t>(lParam), str))
        {
            // This message takes over the sender's atom: it is deleted once its name has been
            // read, so the sender must not delete it again.
            m_atoms.DeleteAtom(static_cast<uint16_t>(lParam));
            str.resize(std::min<size_t>(str.size(), kAtomNameMax));
            m_strLinkBase = str;
        }
        return 0;
    }
    case ToPlayer::kEnableOnActivateEntity:
        m_uReportMask = static_cast<uint16_t>(lParam);
        return 0;
    case ToPlayer::kEnableOnViewpointMove:
        m_bViewpointMove = wParam != 0;
        return 0;
    case ToPlayer::kEnableGetMovementValues:
        m_bMovementValues = wParam != 0;
        return 0;
    case ToPlayer::kEnableMouse:
        // The stored bit means "mouse off", so enabling clears it; the word's other bits are kept.
        m_world.SetInputWord(wParam ? static_cast<uint16_t>(m_world.InputWord() & ~kInputMouseOff)
                                    : static_cast<uint16_t>(m_world.InputWord() | kInputMouseOff));
        return 0;
    case ToPlayer::kGetLongProperty:
    case ToPlayer::kSetLongProperty:
    case ToPlayer::kGetFloatProperty:
    case ToPlayer::kSetFloatProperty:
    case ToPlayer::kGetStringProperty:
    case ToPlayer::kSetStringProperty:
    case ToPlayer::kGetBoolProperty:
    case ToPlayer::kSetBoolProperty:
        return OnProperty(message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (m_hooks.repostKeyToView)
            m_hooks.repostKeyToView(message, wParam, lParam);
        return 0;
    case WM_COPYDATA:
        if (!pCopy)
            return 0;
        // Entity positions are left to the entity messages' handler; answering 0 here would mark
        // the record as dealt with.
        if (pCopy->uKind == CopyKind::kSetEntityPosition)
            return std::nullopt;
        return OnCopyData(*pCopy);
    default:
        return std::nullopt;
    }
}

void CvxWorldStateHandlers::SendMovementValues(
    const std::function<uint32_t(uint32_t message, uint32_t wParam, uint32_t lParam)>& send)
{
    // The answer to the send is dropped; movement records enter this class through OnCopyData.
    if (m_bMovementValues && send)
        send(ToAdapter::kGetMovementValues, 0, 0);
}

void CvxWorldStateHandlers::StatusText(
    const std::string& strText,
    const std::function<uint32_t(uint32_t message, uint32_t wParam, uint32_t lParam)>& send)
{
    // The text "Ready" is sent as an empty status, and longer texts are cut to what an atom can
    // hold.
    const std::string str = strText == "Ready" ? std::string() : strText.substr(0, kAtomNameMax);
    // An empty text has no atom of its own: it travels as atom 0.
    const uint16_t atom = str.empty() ? 0 : m_atoms.AddAtom(str);
    if (send)
        send(ToAdapter::kStatusText, atom, 0);
    // The atom is deleted as soon as the send returns, so send must deliver synchronously and the
    // receiver must read the name during the call.
    if (atom)
        m_atoms.DeleteAtom(atom);
}

} // namespace Quillomere
