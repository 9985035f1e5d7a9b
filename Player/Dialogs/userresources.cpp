// The user resource block and the moves of dialogs between resource files and it.
#include "Dialogs/userresources.h"

#include "Dialogs/drawing.h"
#include "Dialogs/resourcetext.h"
#include "Engine/bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillomere
{

namespace
{
// Keeps the user's dialogs in one block, a header followed by dialogs laid end to end and a final
// 16-bit -1, and moves dialogs in and out of it. Walks over a block step by the size in each root
// record and stop at the first dialog that fails its checks. Room is made and closed by
// InsertResourceBytes, whose callers must look at bFailed afterwards. An import takes two calls:
// LoadResourcesForImport sets a second block aside, and ImportChosenDialogs copies from it and
// drops it. Attach follows each exchange of the block, so that the dialog system sees it.
constexpr uint32_t kRootFlag = 0x20000000u;
constexpr uint32_t kHeaderFileInfo = 236;
constexpr uint32_t kMaxResourceFile = 64u * 1024 * 1024;
// More renamings than this give up on finding a free name; the copy keeps the last one tried.
constexpr int32_t kMaxRenames = 10000;

struct Descriptor
{
    uint16_t uFlags = 0;
    uint32_t uValue = 0;
    // The top four bits must be 1 for an inline value and the low five give its type: 0x1003 is
    // inline of type 3, which InlineString takes as a string, while InlineInteger wants type 1.
    bool Inline(uint16_t uType) const { return uFlags >> 12 == 1 && (uFlags & 0x1F) == uType; }
};

// Descriptor n of the record at an offset, when the record holds it.
bool ReadDescriptor(const ResourceBlock& block, uint32_t item, int32_t n, Descriptor& d)
{
    // Descriptors are 6 bytes each and n = 1 begins at byte 18 of the record. Descriptor 9 is read
    // at 66, so the record must have at least 72 bytes.
    if (!block.RecordFits(item) || 18u + 6u * static_cast<uint32_t>(n) > block.RecordSize(item))
        return false;
    const uint8_t* pb = block.At(item + 12 + 6 * static_cast<uint32_t>(n));
    d = {LoadU16(pb), LoadU32(pb + 2)};
    return true;
}

int32_t InlineInteger(const ResourceBlock& block, uint32_t item, int32_t n)
{
    Descriptor d;
    // 0 also stands for a field that is absent or not an inline integer, so a caller cannot tell
    // these from a stored 0.
    return ReadDescriptor(block, item, n, d) && d.Inline(1) ? static_cast<int32_t>(d.uValue) : 0;
}

// The NUL-terminated inline string a descriptor names inside its record, or null.
const char* InlineString(const ResourceBlock& block, uint32_t item, const Descriptor& d)
{
    if (!d.Inline(3))
        return nullptr;
    uint16_t cb = block.RecordSize(item);
    // The value is an offset from the start of the record. Both it and the terminator must lie
    // inside the record, which keeps later string calls within it.
    if (d.uValue >= cb)
        return nullptr;
    const uint8_t* pb = block.At(item);
    return std::memchr(pb + d.uValue, 0, cb - d.uValue) ? reinterpret_cast<const char*>(pb + d.uValue)
                                                        : nullptr;
}

// The size of the dialog at an offset (field 11 of its root), 0 when it is not a whole dialog of the block.
uint32_t DialogSize(const ResourceBlock& block, uint32_t dialog)
{
    if (block.ItemType(dialog) < 0 || !block.RecordFits(dialog))
        return 0;
    if (!(static_cast<uint32_t>(InlineInteger(block, dialog, 5)) & kRootFlag))
        return 0;
    int32_t cb = InlineInteger(block, dialog, 11);
    // The signed comparison turns away zero and negative sizes before the cast, and the extra 2
    // bytes are for the final -1: a root of 90 bytes needs a size of at least 92. The sum is made
    // in 64 bits so that it cannot wrap. A size other than 0 therefore moves a walk forward and
    // keeps it inside the block.
    if (cb < static_cast<int32_t>(block.RecordSize(dialog)) + 2 ||
        uint64_t{dialog} + uint32_t(cb) > block.Size())
        return 0;
    return static_cast<uint32_t>(cb);
}

std::string DialogName(const ResourceBlock& block, uint32_t dialog)
{
    Descriptor d;
    const char* psz = ReadDescriptor(block, dialog, 9, d) ? InlineString(block, dialog, d) : nullptr;
    return psz ? psz : "";
}

std::vector<uint8_t> DefaultHeader()
{
    // What is not set below stays 0, including the offset at kHeaderFileInfo, which
    // InsertResourceBytes then leaves alone.
    std::vector<uint8_t> ab(kResourceHeaderLength, 0);
    std::memcpy(ab.data() + 244, "RESC", 4);
    StoreU16BE(ab.data() + 254, 0x050A);
    return ab;
}

// The next name of a clashing copy, kept at its length: "[e]" over its last characters, or, for a name too
// short for that, counted up from its last character.
void NextName(std::string& strName, int32_t& e, int32_t& d)
{
    // d is the length of the suffix that goes with e: as e passes from 9 to 10, d passes from 3 to
    // 4 to fit "[10]". The caller starts with 1 and 3, so the first suffix tried is "[2]".
    if (e == 9 || e == 99 || e == 999)
        ++d;
    ++e;
    if (static_cast<int32_t>(strName.size()) >= d)
    {
        std::string strSuffix = "[" + std::to_string(e) + "]";
        // Overwriting keeps the length, which the caller relies on to write the name back in
        // place: "Dialog" becomes "Dia[2]", then "Dia[3]".
        strName.replace(strName.size() - strSuffix.size(), strSuffix.size(), strSuffix);
        return;
    }
    // Counts like a number whose digits run from '!' to ']': "AB" gives "AC", and "A]" gives "B!".
    // Characters after ']', lower-case letters among them, wrap at once, so "ab" gives "!!".
    for (size_t i = strName.size(); i-- > 0;)
    {
        if (strName[i] < ']')
        {
            ++strName[i];
            return;
        }
        // The carry stops at the first character, which wraps round with the others.
        strName[i] = '!';
    }
}
} // namespace

int32_t DialogResourceMetrics::CharacterWidth(int16_t font) const
{
    int16_t cx, cy;
    GetFontMetrics(m_system, font, cx, cy);
    return cx;
}

int32_t DialogResourceMetrics::SystemImageWidth(int32_t iImage) const
{
    int16_t cx = 0, cy = 0;
    // GetSpriteSize takes a system image by its negated number; an image it does not find measures
    // 0.
    return GetSpriteSize(m_system, -iImage, cx, cy) ? cx : 0;
}

// Where the final -1 of a block's dialogs stands.
uint32_t EndOfDialogs(const ResourceBlock& block)
{
    uint32_t at = kResourceHeaderLength;
    while (block.ItemType(at) != -1)
    {
        uint32_t cb = DialogSize(block, at);
        // A size of 0 would hold the walk in place. The result is then the offset of the dialog
        // that failed, not that of a -1.
        if (!cb)
            break;
        at += cb;
    }
    return at;
}

// Lists the dialogs' offsets in block order. The index in this list is the iNumber of a
// DialogListEntry, for listing, importing and exporting alike, so a number holds only while the
// dialogs before it stay. The offsets go stale once bytes are inserted or removed in front of
// them.
std::vector<uint32_t> BlockDialogs(const ResourceBlock& block)
{
    std::vector<uint32_t> offsets;
    for (uint32_t at = kResourceHeaderLength; block.ItemType(at) != -1;)
    {
        uint32_t cb = DialogSize(block, at);
        if (!cb)
            break;
        offsets.push_back(at);
        at += cb;
    }
    return offsets;
}

// Walks both dialogs in step and calls them the same when their sizes, record types, record sizes
// and usual fields agree and both end at a -1 together. Offsets are kept apart because the dialogs
// may stand at different places in their blocks.
bool SameDialog(const ResourceBlock& blockA, uint32_t dialogA, const ResourceBlock& blockB, uint32_t dialogB)
{
    uint32_t cbA = DialogSize(blockA, dialogA);
    if (!cbA || cbA != DialogSize(blockB, dialogB))
        return false;
    uint32_t a = dialogA, b = dialogB;
    while (blockA.ItemType(a) != -1)
    {
        if (!blockA.RecordFits(a) || !blockB.RecordFits(b) || blockA.ItemType(a) != blockB.ItemType(b) ||
            blockA.RecordSize(a) != blockB.RecordSize(b) || a - dialogA >= cbA)
            return false;
        int32_t cFields = UsualFieldCount(blockA.ItemType(a));
        for (int32_t n = 1; n <= cFields; ++n)
        {
            Descriptor da, db;
            bool bA = ReadDescriptor(blockA, a, n, da), bB = ReadDescriptor(blockB, b, n, db);
            // The record sizes are equal by now, so a field that lies beyond one record lies
            // beyond the other, and so do the fields after it.
            if (!bA || !bB)
                break;
            if (da.uFlags != db.uFlags || da.uValue != db.uValue)
                return false;
            // Strings of the root are not compared, its name among them, so a copy that was
            // renamed on import still counts as the same dialog.
            if (a != dialogA && da.Inline(3))
            {
                const char* pszA = InlineString(blockA, a, da);
                const char* pszB = InlineString(blockB, b, db);
                // Two strings that cannot be read count as equal; one that can and one that cannot
                // do not.
                if (!pszA || !pszB ? pszA != pszB : std::strcmp(pszA, pszB) != 0)
                    return false;
            }
        }
        a += blockA.RecordSize(a);
        b += blockB.RecordSize(b);
    }
    return blockB.ItemType(b) == -1;
}

UserResources::UserResources(DialogSystem& system) : m_system(system)
{
    Attach();
}

void UserResources::Attach()
{
    // The pointer goes to the member and not to its bytes, so it stays good when
    // InsertResourceBytes swaps the buffer. Without a block the dialog system gets null.
    m_system.pUserBlock = m_bBlock ? &m_block : nullptr;
}

void UserResources::ShowNoMemory()
{
    m_system.ShowAlert(SystemString(kMessageNoMemory), 3, 1);
}

void UserResources::Clear()
{
    m_block = ResourceBlock();
    m_bBlock = false;
    cbUsed = 0;
    cDialogs = 0;
    Attach();
}

// Makes a block with no dialogs in it. It fails without an alert, leaving that to the caller:
// ImportChosenDialogs shows one, AddDialogToUserResources just answers -1. The bytes are built in
// a local vector, so a failure leaves the present state as it was.
bool UserResources::CreateDefaultBlock()
{
    if (kDefaultResourceCapacity > cbLimit)
        return false;
    std::vector<uint8_t> ab;
    try
    {
        ab = DefaultHeader();
        ab.resize(kDefaultResourceCapacity, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The -1 directly behind the header ends an empty list of dialogs; the capacity after it is
    // spare room.
    StoreI16(ab.data() + kResourceHeaderLength, -1);
    m_block = ResourceBlock(std::move(ab));
    m_bBlock = true;
    cbUsed = kDefaultResourceUsed;
    cDialogs = 0;
    Attach();
    return true;
}

// Replaces cbRemove bytes at position with cbInsert bytes from pbSource, or with zeros when that
// is null. The result is how far the block's memory moved, clamped to 32 bits; 0 comes from a
// success without growth as well as from a failure, so only bFailed tells them apart. pbSource
// must not point into the block, whose bytes move before the copy is made.
int32_t UserResources::InsertResourceBytes(uint32_t position, uint32_t cbInsert, uint32_t cbRemove,
                                           const uint8_t* pbSource)
{
    if (!m_bBlock || position > cbUsed || cbRemove > cbUsed - position)
    {
        bFailed = true;
        return 0;
    }
    int64_t iMoved = 0;
    uint64_t cbNeeded = uint64_t{cbUsed} - cbRemove + cbInsert;
    while (cbNeeded > m_block.Size())
    {
        // Grows by half at a time and by at least one byte, so 1000 goes to 1500 and then 2250.
        // Each step is held against cbLimit.
        uint64_t cbGrown = std::max<uint64_t>(uint64_t{m_block.Size()} * 3 / 2, m_block.Size() + 1);
        std::vector<uint8_t> ab;
        bool bGrown = cbGrown <= cbLimit;
        if (bGrown)
        {
            try
            {
                ab.resize(cbGrown, 0);
            }
            catch (const std::bad_alloc&)
            {
                bGrown = false;
            }
        }
        if (!bGrown)
        {
            ShowNoMemory();
            // An import record that was to land here is passed over.
            if (pImportList && uint64_t{offImportCursor} + 14 <= pImportList->size())
            {
                const uint8_t* pb = pImportList->data() + offImportCursor;
                // A record has 14 bytes of its own, with its payload length at 2 and its target
                // position at 10. From a cursor of 100, a payload of 30 is passed over to 144, or
                // to the end of the list if that comes first.
                if (pb[1] == 't' && LoadU32(pb + 10) == position)
                    offImportCursor = static_cast<uint32_t>(std::min<uint64_t>(
                        uint64_t{offImportCursor} + 14 + LoadU32(pb + 2), pImportList->size()));
            }
            bFailed = true;
            return static_cast<int32_t>(std::clamp<int64_t>(iMoved, INT32_MIN, INT32_MAX));
        }
        std::memcpy(ab.data(), m_block.At(0), cbUsed);
        // Adds up over several rounds, so the total is the distance from the first buffer to the
        // last.
        iMoved += reinterpret_cast<intptr_t>(ab.data()) - reinterpret_cast<intptr_t>(m_block.At(0));
        m_block.Bytes().swap(ab);
    }
    uint8_t* pb = m_block.At(0);
    // The tail has to move before the new bytes are written, or they would overwrite it, and the
    // ranges may overlap. With 300 bytes used, inserting 20 at 260 moves 40 bytes to 280.
    std::memmove(pb + position + cbInsert, pb + position + cbRemove, cbUsed - position - cbRemove);
    if (cbInsert)
    {
        if (pbSource)
            std::memcpy(pb + position, pbSource, cbInsert);
        else
            std::memset(pb + position, 0, cbInsert);
    }
    int64_t iDelta = int64_t{cbInsert} - cbRemove;
    cbUsed = static_cast<uint32_t>(cbUsed + iDelta);
    uint32_t offFileInfo = LoadU32(pb + kHeaderFileInfo);
    // A stored offset at or behind the position moves with the tail: 1000 becomes 1060 when 60
    // bytes go in at 500. 0 means there is none.
    if (offFileInfo != 0 && offFileInfo >= position)
        StoreU32(pb + kHeaderFileInfo, static_cast<uint32_t>(offFileInfo + iDelta));
    bFailed = false;
    return static_cast<int32_t>(std::clamp<int64_t>(iMoved, INT32_MIN, INT32_MAX));
}

// Reads and converts a whole file, then makes it the current block. The answer is 0, or -1 with
// the reason in strError. The -1 returns all come before the first member of the block is
// replaced, so the former block survives them.
int32_t UserResources::LoadResourceFile(const std::string& strPath)
{
    int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        strError = strPath + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st;
    // The type and size are checked before a buffer of that size is allocated.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxResourceFile)
    {
        close(fd);
        strError = strPath + ": not a resource file that can be loaded";
        return -1;
    }
    std::vector<uint8_t> ab(static_cast<size_t>(st.st_size));
    size_t cbRead = 0;
    while (cbRead < ab.size())
    {
        ssize_t n = read(fd, ab.data() + cbRead, ab.size() - cbRead);
        if (n < 0 && errno == EINTR)
            continue;
        // A file that ends early leaves the loop here, and the count below then reports it as not
        // read whole.
        if (n <= 0)
            break;
        cbRead += static_cast<size_t>(n);
    }
    close(fd);
    if (cbRead != ab.size())
    {
        strError = strPath + ": could not be read whole";
        return -1;
    }
    DialogResourceMetrics metrics(m_system);
    ConvertedResources converted;
    std::string strReason;
    if (!PrepareResourceBlock(ab, metrics, converted, strReason))
    {
        strError = strPath + ": " + strReason;
        return -1;
    }
    m_block = ResourceBlock(std::move(converted.ab));
    m_bBlock = true;
    cbUsed = converted.cbUsed;
    cDialogs = static_cast<int32_t>(BlockDialogs(m_block).size());
    size_t iSlash = strPath.find_last_of('/');
    strFileName = iSlash == std::string::npos ? strPath : strPath.substr(iSlash + 1);
    strFilePath = strPath;
    Attach();
    return 0;
}

// Lists the block's dialogs by name and number. A negative iMode gives the whole list without
// asking; otherwise the pickList hook decides what comes back. There is no list when the block has
// no dialogs or when a choice is wanted and no hook is set.
std::optional<DialogList> UserResources::ListBlockDialogs(const std::string& strTitle, int32_t iMode)
{
    if (!m_bBlock || cDialogs <= 0)
        return std::nullopt;
    DialogList list;
    int32_t n = 0;
    for (uint32_t dialog : BlockDialogs(m_block))
        list.push_back({DialogName(m_block, dialog), n++, 0});
    if (list.empty())
        return std::nullopt;
    if (iMode < 0)
        return list;
    if (!pickList)
        return std::nullopt;
    return pickList(strTitle, list, iMode);
}

std::optional<DialogList> UserResources::LoadResourcesForImport(const std::string& strPath, int32_t iShow)
{
    // LoadResourceFile works on the members of the current block, so these are set aside first and
    // put back below whether or not the load succeeds.
    ResourceBlock savedBlock = std::move(m_block);
    bool bSavedBlock = m_bBlock;
    uint32_t cbSavedUsed = cbUsed;
    int32_t cSavedDialogs = cDialogs;
    std::string strSavedName = strFileName, strSavedPath = strFilePath;
    m_block = ResourceBlock();
    m_bBlock = false;
    cbUsed = 0;
    cDialogs = 0;

    std::optional<DialogList> list;
    if (LoadResourceFile(strPath) == 0)
    {
        const char* pszTitle = SystemString(kMessageImportTitle);
        // iShow 0 asks for the full list without a choice. While pickList runs, the current block
        // is still the imported file.
        list = ListBlockDialogs(pszTitle ? pszTitle : "", iShow == 0 ? -1 : 0);
        // Kept even when no list came back. A caller that gives up passes null to
        // ImportChosenDialogs, which drops it.
        m_import = std::move(m_block);
        m_cbImportUsed = cbUsed;
        m_bImport = true;
    }
    m_block = std::move(savedBlock);
    m_bBlock = bSavedBlock;
    cbUsed = cbSavedUsed;
    cDialogs = cSavedDialogs;
    strFileName = strSavedName;
    strFilePath = strSavedPath;
    Attach();
    return list;
}

int16_t UserResources::ImportChosenDialogs(DialogList* pList)
{
    auto dropImport = [&]
    {
        m_import = ResourceBlock();
        m_bImport = false;
        m_cbImportUsed = 0;
    };
    if (!pList)
    {
        dropImport();
        return -1;
    }
    if (!m_bImport)
        return -1;
    if (!m_bBlock && !CreateDefaultBlock())
    {
        ShowNoMemory();
        pList->clear();
        dropImport();
        return -1;
    }
    std::vector<uint32_t> importDialogs = BlockDialogs(m_import);
    for (DialogListEntry& entry : *pList)
    {
        if (entry.iNumber < 0 || entry.iNumber >= static_cast<int32_t>(importDialogs.size()))
            continue;
        uint32_t source = importDialogs[static_cast<size_t>(entry.iNumber)];
        uint32_t cbDialog = DialogSize(m_import, source);
        // Taken anew for each entry, so copies made earlier in this loop count as existing and a
        // dialog chosen twice is copied once.
        std::vector<uint32_t> existing = BlockDialogs(m_block);
        auto same =
            std::find_if(existing.begin(), existing.end(),
                         [&](uint32_t dialog) { return SameDialog(m_import, source, m_block, dialog); });
        if (same != existing.end())
        {
            // The entry gets the name of the dialog already there, which may differ from its name
            // in the import.
            entry.strName = DialogName(m_block, *same);
            continue;
        }
        // The copy takes the place of the final -1, which moves behind it, so the new dialog
        // starts at this same offset.
        uint32_t position = EndOfDialogs(m_block);
        InsertResourceBytes(position, cbDialog, 0, m_import.At(source));
        if (bFailed)
        {
            dropImport();
            return -1;
        }
        ++cDialogs;
        // The copy's name, renamed in place while a dialog that was there before has it.
        Descriptor d;
        if (!ReadDescriptor(m_block, position, 9, d) || !InlineString(m_block, position, d))
        {
            entry.strName.clear();
            continue;
        }
        char* pszName = reinterpret_cast<char*>(m_block.At(position + d.uValue));
        std::string strName = pszName;
        auto clashes = [&]
        {
            // The offsets in existing still hold because the copy went in behind them. The copy
            // itself is not among them, so it cannot clash with its own name.
            return std::any_of(existing.begin(), existing.end(),
                               [&](uint32_t dialog) { return DialogName(m_block, dialog) == strName; });
        };
        int32_t e = 1, cSuffix = 3;
        for (int32_t cRenames = 0; !strName.empty() && clashes() && cRenames < kMaxRenames; ++cRenames)
            NextName(strName, e, cSuffix);
        // NextName keeps the length, so the terminator and the rest of the record stay where they
        // are.
        std::memcpy(pszName, strName.data(), strName.size());
        entry.strName = strName;
    }
    dropImport();
    return 0;
}

std::optional<std::vector<uint8_t>> UserResources::ExportChosenDialogs(const DialogList& list,
                                                                       uint32_t& cbOut)
{
    std::vector<uint32_t> dialogs = m_bBlock ? BlockDialogs(m_block) : std::vector<uint32_t>();
    std::vector<uint32_t> chosen;
    // Starts from the used size of a block without dialogs, to which each chosen dialog adds its
    // own.
    uint64_t cb = kDefaultResourceUsed;
    for (const DialogListEntry& entry : list)
        if (entry.iNumber >= 0 && entry.iNumber < static_cast<int32_t>(dialogs.size()))
        {
            chosen.push_back(dialogs[static_cast<size_t>(entry.iNumber)]);
            cb += DialogSize(m_block, chosen.back());
        }
    std::vector<uint8_t> ab;
    bool bAllocated = cb <= cbLimit;
    if (bAllocated)
    {
        try
        {
            ab = DefaultHeader();
            // Reserving here puts the large allocation inside the try, where running out of memory
            // becomes an alert and no result.
            ab.reserve(cb);
        }
        catch (const std::bad_alloc&)
        {
            bAllocated = false;
        }
    }
    if (!bAllocated)
    {
        ShowNoMemory();
        return std::nullopt;
    }
    for (uint32_t dialog : chosen)
        ab.insert(ab.end(), m_block.At(dialog), m_block.At(dialog) + DialogSize(m_block, dialog));
    // Two 0xFF bytes are the 16-bit -1 that ends the dialogs.
    ab.push_back(0xFF);
    ab.push_back(0xFF);
    cbOut = static_cast<uint32_t>(ab.size());
    return ab;
}

int16_t UserResources::AddDialogToUserResources(std::span<const uint8_t> dialog)
{
    // The dialog must be whole: a root whose size covers its records and the final -1.
    ResourceBlock copy(std::vector<uint8_t>(dialog.begin(), dialog.end()));
    // The size in the root decides how much is inserted, so bytes of the span beyond it are not
    // taken over.
    uint32_t cbDialog = DialogSize(copy, 0);
    if (!cbDialog)
        return -1;
    if (!m_bBlock && !CreateDefaultBlock())
        return -1;
    int32_t cExisting = static_cast<int32_t>(BlockDialogs(m_block).size());
    InsertResourceBytes(EndOfDialogs(m_block), cbDialog, 0, dialog.data());
    if (bFailed)
        return -1;
    cDialogs = cExisting + 1;
    uModifiedFlags |= kModifiedUserResources;
    return 0;
}

int16_t UserResources::RemoveDialogFromUserResources(const char* pszName)
{
    if (!pszName || !m_bBlock || cDialogs <= 0)
        return -1;
    ItemRef found = m_system.FindDialogByName(pszName);
    // The name may be found in a block other than the user's; only a dialog of this one may be cut
    // out, since the offset is used on m_block.
    if (!found || found.pBlock != &m_block)
        return -1;
    uint32_t cbDialog = DialogSize(m_block, found.item);
    if (!cbDialog)
        return -1;
    // Removing closes the gap, so dialogs behind it move down by cbDialog and offsets to them
    // taken earlier no longer hold.
    InsertResourceBytes(found.item, 0, cbDialog, nullptr);
    if (bFailed)
        return -1;
    --cDialogs;
    return 0;
}

} // namespace Quillomere
