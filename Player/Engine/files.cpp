// The path resolver, block-file loading and the block set's worlds.
#include "Engine/files.h"

#include "Dialogs/convert.h"
#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/frame.h"
#include "Engine/shapes.h"
#include "Engine/tables.h"
#include "Engine/world.h"
#include "Engine/worldbuilder.h"
#include "Platform/tempfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Quillomere
{

namespace fs = std::filesystem;

namespace
{
// Folds ASCII letters only, whatever the locale; bytes of 0x80 and above must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca = static_cast<unsigned char>(ca - 32);
        if (cb >= 'a' && cb <= 'z')
            cb = static_cast<unsigned char>(cb - 32);
        if (ca != cb)
            return false;
    }
    return true;
}

std::string Slashes(std::string str)
{
    for (char& c : str)
        if (c == '\\')
            c = '/';
    return str;
}
} // namespace

// Rebuilds the path part by part and fits each part to the spelling on disk. A part with no match
// is kept as given, so the result may name a file that does not exist, and callers have to test
// for it. With a folder "world" on disk, "WORLD\new.dat" becomes "world/new.dat".
std::string ResolveDataPath(const EngineState& state, const std::string& strPath)
{
    std::string str = Slashes(strPath);
    // An empty path goes back before str[0] is looked at, and is not turned into the data folder.
    if (str.empty())
        return str;
    if (str[0] != '/' && !state.strDataFolder.empty())
        str = state.strDataFolder + "/" + str;
    std::string strOut = str[0] == '/' ? "/" : "";
    size_t i = strOut.size();
    // The bound includes str.size(), where substr gives an empty part; the last part sets i to
    // size + 1, which ends the loop.
    while (i <= str.size())
    {
        size_t j = str.find('/', i);
        if (j == std::string::npos)
            j = str.size();
        std::string part = str.substr(i, j - i);
        i = j + 1;
        // Doubled and trailing slashes give empty parts and vanish here: "a//b/" becomes "a/b".
        if (part.empty())
            continue;
        std::string strFolder = strOut.empty() ? "." : strOut;
        std::error_code ec;
        // An exact name wins over one that differs only in case. The folder is listed only when
        // the exact name is missing, and a folder that cannot be opened gives an empty listing,
        // which leaves the part unchanged.
        if (part != "." && part != ".." && !fs::exists(fs::path(strFolder) / part, ec))
        {
            for (const fs::directory_entry& entry : fs::directory_iterator(strFolder, ec))
            {
                std::string name = entry.path().filename().string();
                if (EqualNoCase(name, part))
                {
                    part = name;
                    break;
                }
            }
        }
        // A separator is added only where none stands yet, as an absolute path begins with strOut
        // already "/".
        if (!strOut.empty() && strOut.back() != '/')
            strOut += '/';
        strOut += part;
    }
    return strOut;
}

// The folder part of a path, with either kind of slash: "a\b.dat" gives "a", "b.dat" gives "." and
// "/b.dat" gives "/".
std::string SplitBlockPath(const std::string& strPath)
{
    std::string str = Slashes(strPath);
    size_t i = str.rfind('/');
    if (i == std::string::npos)
        return ".";
    if (i == 0)
        return "/";
    return str.substr(0, i);
}

// mkostemp overwrites the six X's in the string itself, so the template must be a writable buffer
// that ends with them. The path is stored only when the file was created; a negative m_fd marks
// failure.
TemporaryFile::TemporaryFile(const EngineState& state, const std::string& strPrefix)
{
    const std::string strFolder = state.strTempFolder.empty() ? SystemTempFolder() : state.strTempFolder;
    std::string strTemplate = strFolder + "/" + strPrefix + "XXXXXX";
    m_fd = mkostemp(strTemplate.data(), O_CLOEXEC);
    if (m_fd >= 0)
        m_strPath = strTemplate;
}

// The file lives as long as the object, unless Release has taken it over and set m_fd to -1.
TemporaryFile::~TemporaryFile()
{
    if (m_fd >= 0)
    {
        close(m_fd);
        unlink(m_strPath.c_str());
    }
}

// Closes the file but leaves it on disk: with m_fd at -1 the destructor no longer deletes it, so
// the caller who receives the path must do so.
std::string TemporaryFile::Release()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    return std::exchange(m_strPath, {});
}

// Returns the file's size, or an error code that callers recognise by its being negative. block
// and cb are set only on success, and the caller then owns the block and frees it with EngineFree.
int32_t LoadBlockFile(EngineState& state, const std::string& strPath, EAddr& block, uint32_t& cb)
{
    ServiceSoundDevices(state);
    BeginDeviceDiskAccess(state);
    // Every return below goes through finish, so that the disk access begun above is ended on
    // error paths too.
    auto finish = [&](int32_t r)
    {
        EndDeviceDiskAccess(state);
        return r;
    };
    int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        state.strError = strPath + ": " + (fd < 0 ? std::strerror(errno) : "not a regular file");
        if (fd >= 0)
            close(fd);
        return finish(kEngineNoFile);
    }
    // The size is held against the limit while it is still an off_t; narrowing it to 32 bits first
    // could make a huge file look small.
    if (st.st_size > kMaxBlockFile)
    {
        close(fd);
        state.strError = strPath + ": larger than a block file may be";
        return finish(kEngineBadBlock);
    }
    uint32_t cbFile = static_cast<uint32_t>(st.st_size);
    EAddr addr = EngineAlloc(state.arena, cbFile);
    if (addr == kNullAddr)
    {
        close(fd);
        state.strError = strPath + ": out of engine memory";
        return finish(kEngineNoMemory);
    }
    uint8_t* pb = state.arena.Host(addr);
    uint32_t cbRead = 0;
    // read may deliver less than asked for, so it is repeated until the buffer is full. An
    // interrupted call is tried again; an error or an early end of file leaves cbRead short, which
    // is caught after the close.
    while (cbRead < cbFile)
    {
        ssize_t n = read(fd, pb + cbRead, cbFile - cbRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        cbRead += static_cast<uint32_t>(n);
    }
    close(fd);
    if (cbRead != cbFile)
    {
        EngineFree(state.arena, addr);
        state.strError = strPath + ": could not be read whole";
        return finish(kEngineNoFile);
    }
    block = addr;
    cb = cbFile;
    return finish(static_cast<int32_t>(cbFile));
}

namespace
{
// One file of the set: what it must look like, and through the two member pointers, which
// WorldState fields it is installed into. addr and cb hold the block between loading and
// installing; while addr is not null, the block belongs to this entry and not to the world.
struct LoadedBlock
{
    const char* pszFile;
    const char* pszTag;
    const char* pszTagOld; // an older tag that is taken too, or null
    bool bRequired;
    bool bChunks; // the block is chunk chains (sprite blocks are a directory)
    EAddr WorldState::*pAddr;
    uint32_t WorldState::*pcb;
    EAddr addr = kNullAddr;
    uint32_t cb = 0;
};

// Each call gives a fresh table with null addresses. OpenWorld loads by it, SaveWorldAs writes by
// it and CloseWorld frees by it, so a new kind of block needs only its row here for all three.
// Only the world block is required.
std::vector<LoadedBlock> BlockSet()
{
    return {
        {kSetWorld, kTagWorld, nullptr, true, true, &WorldState::block, &WorldState::cbData},
        {kSetShapes, kTagShapes, nullptr, false, true, &WorldState::shapes, &WorldState::cbShapes},
        {kSetPalette, kTagPalette, nullptr, false, true, &WorldState::paletteBlock, &WorldState::cbPalette},
        {kSetSprites, kTagSprites, nullptr, false, false, &WorldState::sprites, &WorldState::cbSprites},
        {kSetConfig, kTagConfig, nullptr, false, true, &WorldState::config, &WorldState::cbConfig},
        {kSetResources, kTagResource, kTagResourceOld, false, true, &WorldState::resources,
         &WorldState::cbResources},
        {kSetMessages, kTagMessages, nullptr, false, true, &WorldState::messages, &WorldState::cbMessages},
        {kSetSounds, kTagSounds, nullptr, false, true, &WorldState::sounds, &WorldState::cbSounds},
    };
}

// The resource block as the engine keeps it: an old file converted into a new block of its capacity, which
// replaces the loaded one, and either form verified. False with the fault (the loaded block stays).
bool AdoptResources(EngineState& state, EAddr& addr, uint32_t& cb, std::string& strError)
{
    ConvertedResources converted;
    // The size test guards the tag comparison, which reads inside the header.
    bool bOld =
        cb >= kBlockHeaderSize && std::memcmp(state.arena.Host(addr) + kHeaderTag, kTagResourceOld, 4) == 0;
    if (!PrepareResourceBlock({state.arena.Host(addr), cb}, ResourceMetrics(), converted, strError))
        return false;
    // A block already in the current form has only been verified and stays where it is.
    if (!bOld)
        return true;
    // The new block is allocated before the old one is freed, so running out of memory leaves addr
    // and cb as they were.
    EAddr addrNew = EngineAlloc(state.arena, converted.cbCapacity);
    if (addrNew == kNullAddr)
    {
        strError = std::string(ConvertMessage::kFailed) + ": " + ConvertMessage::kNoMemory;
        return false;
    }
    std::memcpy(state.arena.Host(addrNew), converted.ab.data(), converted.cbCapacity);
    EngineFree(state.arena, addr);
    addr = addrNew;
    // cb counts only the bytes in use, while the allocation spans the whole capacity; the two
    // differ from here on.
    cb = converted.cbUsed;
    return true;
}

// Picks the check by the block's tag. Resources pass with their tag alone, shapes have a check of
// their own, other chunk blocks share CheckBlock, and what remains is the sprite directory, whose
// images are read one by one until one fails.
bool CheckLoaded(const LoadedBlock& b, const uint8_t* pb, std::string& strError)
{
    BlockHeader header;
    if (!BlockHeader::Read(pb, b.cb, header))
    {
        strError = "shorter than its 256-byte header";
        return false;
    }
    std::string tag = header.Tag();
    if (tag != b.pszTag && !(b.pszTagOld && tag == b.pszTagOld))
    {
        strError = "its tag is not \"" + std::string(b.pszTag) + "\"";
        return false;
    }
    if (tag == kTagResource || tag == kTagResourceOld)
        return true; // checked by AdoptResources
    if (tag == kTagShapes)
        return CheckShapeBlock(pb, b.cb, strError);
    if (b.bChunks)
        return CheckBlock(pb, b.cb, strError);
    for (uint32_t n = 0, c = SpriteImageCount(pb, b.cb); n < c; ++n)
    {
        SpriteImage image;
        if (!ReadSpriteImage(pb, b.cb, n, image, strError))
            return false;
    }
    return true;
}

// In memory a sprite directory holds the engine addresses of the pixels; in the file their offsets.
void SpriteAddresses(EngineState& state, EAddr block, uint32_t cb, bool bToAddresses, uint8_t* pbOut)
{
    const uint8_t* pb = state.arena.Host(block);
    for (uint32_t n = 0, c = SpriteImageCount(pb, cb); n < c; ++n)
    {
        uint32_t off = kSpriteDirectory + kSpriteEntry * n + 4;
        uint32_t u = LoadU32(pb + off);
        StoreU32(pbOut + off, bToAddresses ? u + block : u - block);
    }
}

// The world's own start: its messages, fog and ambient light, instruments and frame events.
void StartWorld(EngineState& state)
{
    // Cleared first, so that a number the new world does not define holds 0 and not an address
    // from the world before.
    std::memset(state.arena.Host(state.cells.messageList), 0, kMessageCount * 4);
    if (EAddr list = state.SubRecord(0, kSubMessages))
    {
        const uint8_t* pb = state.arena.Host(list);
        uint32_t off = 6;
        // Entries follow each other from byte 6: number, length, then the message. For an entry at
        // 6 with length 10, the address stored is list + 10 and the next entry starts at 20.
        // Message n goes into slot n - 1; if a number comes twice, the later entry wins.
        for (uint32_t i = 0, c = LoadU16(pb + 4); i < c; ++i)
        {
            uint16_t uNumber = LoadU16(pb + off);
            if (uNumber >= 1 && uNumber <= kMessageCount)
                StoreU32(state.arena.Host(state.cells.messageList) + 4 * (uNumber - 1), list + off + 4);
            // Runs for numbers out of range too, as the next entry can only be found through this
            // one's length.
            off += 4u + LoadU16(pb + off + 2);
        }
    }
    if (EAddr fog = state.world.fogAmbient)
    {
        uint8_t* pb = state.arena.Host(fog);
        // These values lie in pairs, and the second of each is copied over the first: 40 to 36, 48
        // to 44, 56 to 52, and below 64 to 60 and 72 to 68. Whatever the first held in the file is
        // replaced, so the world starts from the second.
        for (uint32_t off : {36u, 44u, 52u})
            std::memcpy(pb + off, pb + off + 4, 4);
        std::memcpy(pb + 60, pb + 64, 4);
        std::memcpy(pb + 68, pb + 72, 4);
        state.world.uAmbientInitial = pb[77];
        state.world.uAmbientLevel = pb[77];
        // The ambient light follows the same pattern: byte 77 is the starting value, byte 76 takes
        // it over.
        pb[76] = pb[77];
    }
    uint8_t* pbInstruments = state.arena.Host(state.cells.instruments);
    // The table is two runs of kInstrumentCount words, one after the other. Each instrument has a
    // word at the same index in both, and all of them get defaults before the world's list
    // replaces some.
    for (uint32_t i = 0; i < kInstrumentCount; ++i)
    {
        StoreU32(pbInstruments + 4 * i, 0x80000000u);
        StoreU32(pbInstruments + 4 * (kInstrumentCount + i), 0xFF010000u);
    }
    if (EAddr list = state.SubRecord(0, kSubInstruments))
    {
        const uint8_t* pb = state.arena.Host(list);
        uint16_t cbList = LoadU16(pb + 2);
        // A negative number ends the list, and so does the chunk's own length when no such mark
        // comes.
        for (uint32_t off = 4; off + 2 <= cbList && LoadI16(pb + off) >= 0; off += kInstrumentEntry)
        {
            int16_t i = LoadI16(pb + off);
            // The loop has already ruled out negative numbers, so this only bounds the index from
            // above; entries beyond the table are skipped.
            if (static_cast<uint32_t>(i) < kInstrumentCount)
            {
                std::memcpy(pbInstruments + 4 * i, pb + off + 2, 4);
                std::memcpy(pbInstruments + 4 * (kInstrumentCount + i), pb + off + 6, 4);
            }
        }
    }
    StoreU32(state.arena.Host(state.cells.frameEvents), 1);
    StoreU32(state.arena.Host(state.cells.frameEvents) + 4, 1);
}

// Windows and key tables of the configuration block, or the built-in default.
void ApplyConfiguration(EngineState& state)
{
    int32_t cx = 320, cy = 200;
    if (state.drivers.displayInfo != kNullAddr)
    {
        cx = LoadI16(state.arena.Host(state.drivers.displayInfo) + DisplayInfoField::kWidth);
        cy = LoadI16(state.arena.Host(state.drivers.displayInfo) + DisplayInfoField::kHeight);
    }
    // The defaults are set before the block is read, so that whatever the block leaves out keeps a
    // usable value; without a block they stand alone.
    state.SetDefaultConfiguration(cx, cy);
    state.views.uBackgroundMode = 0;
    state.views.uBackgroundColour = 1;
    if (state.world.config == kNullAddr)
        return;
    const uint8_t* pb = state.arena.Host(state.world.config);
    ChunkWalker walker(pb, state.world.cbConfig, kBlockHeaderSize);
    ChunkInfo chunk;
    size_t cWindows = 0;
    while (walker.Next(chunk))
    {
        const uint8_t* pbChunk = pb + chunk.off;
        if (chunk.type == kConfigWindow && cWindows < kWindowCount)
        {
            uint32_t cbRecord = chunk.cb - 4u;
            // A window chunk too short for its head is skipped without using up a slot, so the
            // next good one takes its place and the window numbers stay without gaps.
            if (cbRecord < kWindowHeadLength)
                continue;
            // A longer record is cut to the slot's size; a shorter one overwrites only the first
            // bytes of the slot.
            cbRecord = std::min<uint32_t>(cbRecord, kWindowRecordLength);
            EAddr& slot = state.views.aWindows[cWindows];
            // A slot that already has memory is used again, so opening one world after another
            // does not allocate new window records each time.
            if (slot == kNullAddr)
                slot = EngineAllocFixed(state.arena, kWindowRecordLength);
            std::memcpy(state.arena.Host(slot), pbChunk + 4, cbRecord);
            state.views.iHighestWindow = static_cast<int16_t>(cWindows);
            ++cWindows;
        }
        else if (chunk.type == kConfigDisplay && chunk.cb >= 6)
        {
            state.views.uBackgroundMode = pbChunk[4];
            state.views.uBackgroundColour = pbChunk[5];
        }
    }
    state.SelectWindowRecord(0);
    LoadKeyTable(state, 0);
    // A new world starts with its first input-settings table, or none.
    state.input.iInputLayout = -1;
    if (uint8_t* pbTable = state.arena.Span(state.input.inputLayout, kInputLayoutLength))
        std::memset(pbTable, 0, kInputLayoutLength);
    LoadInputLayout(state, 0);
}

// Hands the loaded blocks over to the world. Entries whose file was absent are installed as null
// and 0.
void Install(EngineState& state, std::vector<LoadedBlock>& set)
{
    // The old world must go first: CloseWorld finds the blocks to free through the very fields
    // that are overwritten below.
    CloseWorld(state);
    for (LoadedBlock& b : set)
    {
        state.world.*b.pAddr = b.addr;
        state.world.*b.pcb = b.cb;
        // The world owns the block from here; a null address keeps it from being freed a second
        // time through the set.
        b.addr = kNullAddr;
    }
    if (state.world.sprites != kNullAddr)
        SpriteAddresses(state, state.world.sprites, state.world.cbSprites, true,
                        state.arena.Host(state.world.sprites));
}
} // namespace

// Takes a world folder or a file inside one. Every block is loaded and checked before Install, so
// a bad or missing file leaves the running world untouched. Once Install has closed that world
// there is no way back, and a later failure leaves no world open.
int32_t OpenWorld(EngineState& state, const std::string& strPath)
{
    std::string strResolved = ResolveDataPath(state, strPath);
    std::error_code ec;
    if (!fs::exists(strResolved, ec))
    {
        state.strError = strPath + ": no such world";
        return kEngineNoFile;
    }
    std::string strFolder = fs::is_directory(strResolved, ec) ? strResolved : SplitBlockPath(strResolved);
    std::vector<LoadedBlock> set = BlockSet();
    // Frees what has been loaded so far and passes the code on; entries not loaded yet have a null
    // address and are skipped.
    auto drop = [&](int32_t r)
    {
        for (LoadedBlock& b : set)
            if (b.addr != kNullAddr)
                EngineFree(state.arena, b.addr);
        return r;
    };
    for (LoadedBlock& b : set)
    {
        std::string strFile = ResolveDataPath(state, strFolder + "/" + b.pszFile);
        if (!fs::exists(strFile, ec))
        {
            if (!b.bRequired)
                continue;
            state.strError = strFolder + ": no world block (" + b.pszFile + ")";
            return drop(kEngineNoFile);
        }
        int32_t r = LoadBlockFile(state, strFile, b.addr, b.cb);
        if (r < 0)
            return drop(r);
        std::string strError;
        // The order matters: CheckLoaded confirms the tag before AdoptResources converts the
        // block. AdoptResources may exchange b.addr for a new block, and drop then frees whichever
        // one the entry holds.
        if (!CheckLoaded(b, state.arena.Host(b.addr), strError) ||
            (b.pAddr == &WorldState::resources && !AdoptResources(state, b.addr, b.cb, strError)))
        {
            state.strError = strFile + ": " + strError;
            return drop(kEngineBadBlock);
        }
    }
    // From here the world owns the blocks, so errors are cleaned up by CloseWorld and no longer by
    // drop.
    Install(state, set);
    state.world.strPath = strFolder;
    int32_t r = InitWorld(state, state.world.block, state.world.cbData);
    if (r != kEngineOk)
    {
        state.strError = strFolder + ": " + state.strError;
        CloseWorld(state);
        return r;
    }
    ApplyConfiguration(state);
    SelectPaletteSet(state, 0);
    RegisterSpriteImages(state);
    if (BuildShapeTable(state) != kEngineOk)
    {
        state.strError = strFolder + ": out of engine memory for the shape table";
        CloseWorld(state);
        return kEngineNoMemory;
    }
    StartWorld(state);
    return kEngineOk;
}

namespace
{
// Writes beside the target and renames at the end, so until that succeeds the file at strPath
// keeps its old contents.
bool WriteWhole(const std::string& strPath, const uint8_t* pb, size_t cb, std::string& strError)
{
    // A temporary name of our own beside the target, so that the rename replaces it in one step.
    std::string strTemp = strPath + ".XXXXXX";
    int fd = mkstemp(strTemp.data());
    if (fd < 0)
    {
        strError = strPath + ": " + std::strerror(errno);
        return false;
    }
    size_t cbDone = 0;
    while (cbDone < cb)
    {
        ssize_t n = write(fd, pb + cbDone, cb - cbDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        cbDone += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner alone; this gives the saved file ordinary
    // read permission for others.
    bool bOk = cbDone == cb && fchmod(fd, 0644) == 0;
    // close stands first in the expression so that it runs even after a failed write. Its own
    // result counts too, as a write error may be reported only then.
    bOk = close(fd) == 0 && bOk;
    if (!bOk || rename(strTemp.c_str(), strPath.c_str()) != 0)
    {
        strError = strPath + ": cannot be written";
        unlink(strTemp.c_str());
        return false;
    }
    return true;
}
} // namespace

// Writes each block the world has from a copy, so that the changes made for the file do not touch
// the running world. The files are replaced one at a time: when one fails, those before it are
// already the new ones.
int32_t SaveWorldAs(EngineState& state, const std::string& strFolder)
{
    std::error_code ec;
    // An error here is not reported on its own; without the folder the first WriteWhole fails and
    // gives the reason.
    fs::create_directories(strFolder, ec);
    for (const LoadedBlock& b : BlockSet())
    {
        EAddr addr = state.world.*b.pAddr;
        uint32_t cb = state.world.*b.pcb;
        if (addr == kNullAddr)
            continue;
        std::vector<uint8_t> ab(state.arena.Host(addr), state.arena.Host(addr) + cb);
        if (addr == state.world.block)
        {
            // Run-time fields of the heads are the engine's, not the file's.
            ChunkWalker walker(ab.data(), ab.size(), kBlockHeaderSize);
            ChunkInfo chunk;
            while (walker.Next(chunk))
                if (chunk.type == kSubHead && chunk.cb >= ObjectHead::kMinLength)
                    std::memset(ab.data() + chunk.off + ObjectHead::kParent, 0, 10);
        }
        // Only the copy goes back to file offsets, while the live directory keeps its addresses
        // and can still be drawn from.
        if (addr == state.world.sprites)
            SpriteAddresses(state, addr, cb, false, ab.data());
        std::string strError;
        if (!WriteWhole(strFolder + "/" + b.pszFile, ab.data(), ab.size(), strError))
        {
            state.strError = strError;
            return kEngineNoFile;
        }
    }
    // Reached only when every block has been written; after a failure the world still counts as
    // modified if it did before.
    state.world.bModified = false;
    return kEngineOk;
}

// Frees the world's blocks and clears what leads into them. It may be called with no world open,
// since null fields are skipped, and OpenWorld also uses it to clean up after a failed start.
void CloseWorld(EngineState& state)
{
    // The index goes before the blocks, so that it does not outlive the world block it was built
    // from.
    ClearObjectIndex(state);
    for (const LoadedBlock& b : BlockSet())
    {
        if (state.world.*b.pAddr != kNullAddr)
            EngineFree(state.arena, state.world.*b.pAddr);
        state.world.*b.pAddr = kNullAddr;
        state.world.*b.pcb = 0;
    }
    state.world.strPath.clear();
    state.world.bModified = false;
    state.views.selectedPalette = state.views.selectedRamps = state.views.selectedDescriptions = kNullAddr;
    // The shape table names the freed shape block's chunks.
    if (state.views.shapeTable != kNullAddr)
        std::memset(state.arena.Host(state.views.shapeTable), 0, kShapeEntries * kShapeEntry);
    // Called after the loop, when the world's sprite block is already null.
    RegisterSpriteImages(state);
}

// Starts a world from a generated world block alone. The other blocks stay null, so
// ApplyConfiguration uses its defaults, and strPath stays empty. The old world is closed first and
// does not come back if this fails.
int32_t NewWorld(EngineState& state)
{
    CloseWorld(state);
    ByteVector ab = WorldBuilder().WorldBlock();
    EAddr addr = EngineAlloc(state.arena, static_cast<uint32_t>(ab.size()));
    if (addr == kNullAddr)
    {
        state.strError = "out of engine memory";
        return kEngineNoMemory;
    }
    std::memcpy(state.arena.Host(addr), ab.data(), ab.size());
    state.world.block = addr;
    state.world.cbData = static_cast<uint32_t>(ab.size());
    int32_t r = InitWorld(state, addr, state.world.cbData);
    if (r == kEngineOk)
    {
        ApplyConfiguration(state);
        StartWorld(state);
        r = BuildShapeTable(state);
    }
    return r;
}

} // namespace Quillomere

namespace Quillomere
{

// Replaces one block of the running world by a file of any name; kind decides which tag it must
// have and which fields it goes into.
int32_t LoadDataBlock(EngineState& state, DataBlockKind kind, const std::string& strPath)
{
    // The block file of the set that each kind replaces.
    static constexpr std::pair<DataBlockKind, const char*> kFiles[] = {
        {DataBlockKind::Sprites, kSetSprites}, {DataBlockKind::Messages, kSetMessages},
        {DataBlockKind::Palette, kSetPalette}, {DataBlockKind::Resources, kSetResources},
        {DataBlockKind::Sounds, kSetSounds},
    };
    const auto* file = std::find_if(std::begin(kFiles), std::end(kFiles),
                                    [&](const auto& entry) { return entry.first == kind; });
    // Kinds that are not in the table above are refused before any file is opened.
    if (file == std::end(kFiles))
    {
        state.strError = strPath + ": the player loads no font blocks";
        return kEngineNoFile;
    }
    const char* pszFile = file->second;
    std::vector<LoadedBlock> set = BlockSet();
    auto it = std::find_if(set.begin(), set.end(),
                           [&](const LoadedBlock& b) { return std::strcmp(b.pszFile, pszFile) == 0; });
    // Each name in kFiles also has a row in BlockSet, so the search finds one; a name added there
    // without a row would make this dereference the end.
    LoadedBlock& b = *it;
    int32_t r = LoadBlockFile(state, ResolveDataPath(state, strPath), b.addr, b.cb);
    if (r < 0)
        return r;
    std::string strError;
    // The new block passes all its checks before the old one is freed, so a refused file leaves
    // the world's block in use.
    if (!CheckLoaded(b, state.arena.Host(b.addr), strError) ||
        (kind == DataBlockKind::Resources && !AdoptResources(state, b.addr, b.cb, strError)))
    {
        state.strError = strPath + ": " + strError;
        EngineFree(state.arena, b.addr);
        return kEngineBadBlock;
    }
    EAddr& addr = state.world.*b.pAddr;
    if (addr != kNullAddr)
        EngineFree(state.arena, addr);
    addr = b.addr;
    state.world.*b.pcb = b.cb;
    if (kind == DataBlockKind::Sprites)
    {
        // Done after the old block has been replaced, as the addresses are reckoned from the new
        // block's own place; the images are registered once they are right.
        SpriteAddresses(state, addr, b.cb, true, state.arena.Host(addr));
        RegisterSpriteImages(state);
    }
    else if (kind == DataBlockKind::Palette)
        SelectPaletteSet(state, 0);
    return kEngineOk;
}

} // namespace Quillomere

namespace Quillomere
{

int32_t LoadResourceFile(EngineState& state, const std::string& strPath)
{
    return LoadDataBlock(state, DataBlockKind::Resources, strPath);
}

} // namespace Quillomere
