// Data blocks: header fields, checked chunk walks, chunk look-ups and sprite directories.
#include "Engine/block.h"

#include "Engine/bytes.h"

#include <cstring>

namespace Quillomere
{

// The version is the one header number stored high byte first, so it needs the BE load; the other
// getters use the plain one.
uint16_t BlockHeader::Version() const
{
    return LoadU16BE(&ab[kHeaderVersion]);
}
uint32_t BlockHeader::SecondList() const
{
    return LoadU32(&ab[kHeaderSecondList]);
}
uint32_t BlockHeader::FileInfo() const
{
    return LoadU32(&ab[kHeaderFileInfo]);
}
// Copies exactly four characters and no terminator, so pszTag must have at least four readable
// bytes.
void BlockHeader::SetTag(const char* pszTag)
{
    for (int i = 0; i < 4; ++i)
        ab[kHeaderTag + i] = static_cast<uint8_t>(pszTag[i]);
}
void BlockHeader::SetVersion(uint16_t u)
{
    StoreU16BE(&ab[kHeaderVersion], u);
}
void BlockHeader::SetSecondList(uint32_t off)
{
    StoreU32(&ab[kHeaderSecondList], off);
}
void BlockHeader::SetFileInfo(uint32_t u)
{
    StoreU32(&ab[kHeaderFileInfo], u);
}

// Copies the header out, so the result does not depend on pb staying alive. On false, header is
// left as it was.
bool BlockHeader::Read(const uint8_t* pb, size_t cb, BlockHeader& header)
{
    if (cb < kBlockHeaderSize)
        return false;
    std::memcpy(header.ab.data(), pb, kBlockHeaderSize);
    return true;
}

bool ChunkWalker::NextAny(ChunkInfo& chunk)
{
    // An error is final: once damage is found, the walk refuses to move on, even after Continue.
    if (!m_strError.empty())
        return false;
    // The sum is taken in 64 bits, because an offset near the top of 32 bits would otherwise wrap
    // and pass the check.
    if (uint64_t{m_off} + kChunkHead > m_cb)
    {
        m_strError = "chunk head at offset " + std::to_string(m_off) + " runs past the end of the block";
        return false;
    }
    int16_t type = LoadI16(m_pb + m_off);
    uint16_t cb = LoadU16(m_pb + m_off + 2);
    if (type < 0)
    {
        // End markers are heads only; their length word is not trusted.
        chunk = {m_off, type, static_cast<uint16_t>(kChunkHead)};
        // Stepping over the 4-byte marker puts the offset on the first chunk of the chain that
        // follows, which is where Continue resumes.
        m_off += kChunkHead;
        m_bEnd = true;
        return true;
    }
    // A length below 4, above all 0, would leave the walk on the same chunk for ever or put it
    // inside a head.
    if (cb < kChunkHead)
    {
        m_strError = "chunk at offset " + std::to_string(m_off) + " has length " + std::to_string(cb);
        return false;
    }
    if (uint64_t{m_off} + cb > m_cb)
    {
        m_strError = "chunk at offset " + std::to_string(m_off) + " (type " + std::to_string(type) +
                     ", length " + std::to_string(cb) + ") runs past the end of the block";
        return false;
    }
    chunk = {m_off, type, cb};
    m_off += cb;
    m_bEnd = false;
    return true;
}

// Stays at an end marker: further calls return false and do not stray into the next chain until
// Continue is called. At the marker, chunk still receives the marker's own data.
bool ChunkWalker::Next(ChunkInfo& chunk)
{
    if (m_bEnd)
        return false;
    if (!NextAny(chunk))
        return false;
    return chunk.type >= 0;
}

bool CheckChain(const uint8_t* pb, size_t cb, uint32_t offStart, std::string& strError)
{
    ChunkWalker walker(pb, cb, offStart);
    ChunkInfo chunk;
    // Next does the checking, so the loop has no body. It stops both at a marker and at damage,
    // and End tells the two apart.
    while (walker.Next(chunk))
    {
    }
    if (!walker.End())
    {
        strError = walker.Error();
        return false;
    }
    return true;
}

bool CheckBlock(const uint8_t* pb, size_t cb, std::string& strError)
{
    BlockHeader header;
    if (!BlockHeader::Read(pb, cb, header))
    {
        strError = "the block is shorter than its 256-byte header";
        return false;
    }
    if (!CheckChain(pb, cb, kBlockHeaderSize, strError))
        return false;
    uint32_t offSecond = header.SecondList();
    if (offSecond != 0)
    {
        // The second list may not start inside the header nor at or past the block's end; 0 means
        // there is none and is accepted.
        if (offSecond < kBlockHeaderSize || offSecond >= cb)
        {
            strError =
                "the second chunk list's offset " + std::to_string(offSecond) + " lies outside the block";
            return false;
        }
        if (!CheckChain(pb, cb, offSecond, strError))
        {
            strError = "second list: " + strError;
            return false;
        }
    }
    return true;
}

// Ids are unsigned 16-bit values, so -1 can never be mistaken for one. Six bytes are the head and
// the id word.
int32_t ChunkId(const uint8_t* pbChunk, uint16_t cbChunk, int16_t type)
{
    if (type != 0 && type != 1 && type != 6 && type != 7)
        return -1;
    if (cbChunk < 6)
        return -1;
    return LoadU16(pbChunk + 4);
}

namespace
{
// The bytes of the block that holds addr, from addr to the block's end.
const uint8_t* BlockRest(const EngineArena& arena, EAddr addr, size_t& cb)
{
    ArenaBlock block;
    if (addr == kNullAddr || !arena.Find(addr, block))
        return nullptr;
    // For a block at 1000 with 400 bytes and addr 1256, 144 bytes are left. cb is set only when a
    // block is found.
    cb = block.addr + block.cb - addr;
    return arena.Span(addr, 0);
}
} // namespace

EAddr FindChunk(const EngineArena& arena, uint16_t id, int16_t type, EAddr addrList)
{
    size_t cb = 0;
    const uint8_t* pb = BlockRest(arena, addrList, cb);
    if (!pb)
        return kNullAddr;
    // The walk begins at addrList, so chunk offsets are relative to it and a hit is simply
    // addrList + off.
    ChunkWalker walker(pb, cb, 0);
    ChunkInfo chunk;
    // Passes over the first chain. If it breaks off in damage instead of a marker, the search ends
    // with null.
    while (walker.Next(chunk))
    {
    }
    if (!walker.End())
        return kNullAddr;
    walker.Continue();
    while (walker.Next(chunk))
    {
        if (chunk.type != type)
            continue;
        int32_t idChunk = ChunkId(pb + chunk.off, chunk.cb, chunk.type);
        if (idChunk < 0 || idChunk == id)
            return addrList + chunk.off;
    }
    return kNullAddr;
}

// Unlike FindChunk, this searches the chain that starts at addrList itself and does not go past
// its end marker.
EAddr FindNthChunk(const EngineArena& arena, int16_t type, uint32_t n, EAddr addrList)
{
    size_t cb = 0;
    const uint8_t* pb = BlockRest(arena, addrList, cb);
    if (!pb)
        return kNullAddr;
    ChunkWalker walker(pb, cb, 0);
    ChunkInfo chunk;
    while (walker.Next(chunk))
    {
        // n goes down only on a chunk of the right type, since the type test comes first; with n =
        // 2, the third such chunk is returned.
        if (chunk.type == type && n-- == 0)
            return addrList + chunk.off;
    }
    return kNullAddr;
}

uint32_t SpriteImageCount(const uint8_t* pb, size_t cb)
{
    // The count occupies the two bytes before the directory, so 258 bytes are the least that hold
    // it.
    if (cb < kSpriteDirectory)
        return 0;
    int16_t c = LoadI16(pb + kSpriteCount);
    return c < 0 ? 0 : static_cast<uint32_t>(c);
}

bool ReadSpriteImage(const uint8_t* pb, size_t cb, uint32_t n, SpriteImage& image, std::string& strError)
{
    if (n >= SpriteImageCount(pb, cb))
    {
        strError = "sprite " + std::to_string(n) + " is beyond the block's image count";
        return false;
    }
    // Entry 3 starts at 258 + 3 * 8 = 282 and must end by 290. The 64-bit sum keeps a large n from
    // wrapping.
    uint64_t offEntry = kSpriteDirectory + uint64_t{kSpriteEntry} * n;
    if (offEntry + kSpriteEntry > cb)
    {
        strError = "the directory entry of sprite " + std::to_string(n) + " runs past the end of the block";
        return false;
    }
    // Only the low 14 bits are the size, so width and height are at most 16383; the top two bits
    // are dropped.
    image.cx = LoadU16(pb + offEntry) & 0x3FFF;
    image.cy = LoadU16(pb + offEntry + 2) & 0x3FFF;
    image.offPixels = LoadU32(pb + offEntry + 4);
    uint64_t cbPixels = uint64_t{image.cx} * image.cy;
    // Pixels may not overlap the header or the count. An image of zero width or height needs no
    // bytes, but its offset must still lie within the block. On failure, image has already been
    // filled in.
    if (image.offPixels < kSpriteDirectory || uint64_t{image.offPixels} + cbPixels > cb)
    {
        strError = "the pixels of sprite " + std::to_string(n) + " lie outside the block";
        return false;
    }
    return true;
}

} // namespace Quillomere
