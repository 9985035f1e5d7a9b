// Data blocks: the 256-byte header, the chunk chains that follow it, and the checked walk over them.
#pragma once

#include "Engine/arena.h"

#include <array>
#include <cstdint>
#include <string>

namespace Quillomere
{

inline constexpr uint32_t kBlockHeaderSize = 256;
// Header fields; every other header byte is kept as read.
inline constexpr uint32_t kHeaderFileInfo = 236;   // u32: the file-information record (its presence flag)
inline constexpr uint32_t kHeaderSecondList = 240; // u32: offset of the second chunk list, 0 none
inline constexpr uint32_t kHeaderTag = 244;        // 4 characters
inline constexpr uint32_t kHeaderVersion = 254;    // u16, high byte first

// A chunk: i16 type (negative ends a chain), u16 length of the whole chunk, then its data.
inline constexpr uint32_t kChunkHead = 4;
inline constexpr int16_t kChunkEnd = -1;

struct BlockHeader
{
    std::array<uint8_t, kBlockHeaderSize> ab{};

    std::string Tag() const { return std::string(reinterpret_cast<const char*>(&ab[kHeaderTag]), 4); }
    uint16_t Version() const;
    uint32_t SecondList() const;
    uint32_t FileInfo() const;
    void SetTag(const char* pszTag);
    void SetVersion(uint16_t u);
    void SetSecondList(uint32_t off);
    void SetFileInfo(uint32_t u);

    // The header of a block's bytes; false when there are fewer than 256.
    static bool Read(const uint8_t* pb, size_t cb, BlockHeader& header);
};

// One chunk found by a walk: where it starts inside the block, its type and whole length.
struct ChunkInfo
{
    uint32_t off = 0;
    int16_t type = 0;
    uint16_t cb = 0;
};

// A walk over bytes that may be damaged: every step checks that the chunk head and the whole chunk lie inside
// the bytes and that the length covers at least the head. An end marker is a 4-byte chunk of a negative type.
class ChunkWalker
{
public:
    ChunkWalker(const uint8_t* pb, size_t cb, uint32_t offStart) : m_pb(pb), m_cb(cb), m_off(offStart) {}

    // The next chunk of the chain; false at an end marker (End() is then true) or at damage (Error() says
    // what). The end marker itself is returned as the last chunk only by NextAny.
    bool Next(ChunkInfo& chunk);
    // Like Next, but an end marker is returned too (its type negative) and the walk goes on after it.
    bool NextAny(ChunkInfo& chunk);
    bool End() const { return m_bEnd; }
    // Goes on with the chain that follows an end marker.
    void Continue() { m_bEnd = false; }
    const std::string& Error() const { return m_strError; }
    uint32_t Offset() const { return m_off; }

private:
    const uint8_t* m_pb;
    size_t m_cb;
    uint32_t m_off;
    bool m_bEnd = false;
    std::string m_strError;
};

// Checks that the chain from offStart is whole and ends with an end marker inside the bytes; false with the
// fault in strError (naming the chunk's offset).
bool CheckChain(const uint8_t* pb, size_t cb, uint32_t offStart, std::string& strError);
// Checks a block: header, first chain from 256, and the second chain when the header names one.
bool CheckBlock(const uint8_t* pb, size_t cb, std::string& strError);

// The id a chunk of types 0, 1, 6 and 7 carries in its third word; -1 for other types or chunks too short.
int32_t ChunkId(const uint8_t* pbChunk, uint16_t cbChunk, int16_t type);

// FindChunk over an arena block: skips the chunks up to the first end marker after addrList, then searches
// the following chunks for the type whose id (third word, for types 0, 1, 6 and 7) matches; other types match
// on type alone. The walk stays inside the block that holds addrList. Null when none matches.
EAddr FindChunk(const EngineArena& arena, uint16_t id, int16_t type, EAddr addrList);
// The n-th (0-based) chunk of a type in the chain from addrList, or null.
EAddr FindNthChunk(const EngineArena& arena, int16_t type, uint32_t n, EAddr addrList);

// Block tags the engine reads.
inline constexpr const char* kTagResource = "RESC";
inline constexpr const char* kTagResourceOld = "RSRC";
inline constexpr const char* kTagPalette = "PALT";
inline constexpr const char* kTagSprites = "SPRT";
inline constexpr const char* kTagMessages = "MESS";

// Palette block chunk types.
inline constexpr int16_t kPaletteChunkColours = 0;      // 768 bytes
inline constexpr int16_t kPaletteChunkRamps = 1;        // one signed byte per colour
inline constexpr int16_t kPaletteChunkDescriptions = 2; // 8 bytes per colour

// Sprite blocks: the i16 image count at 256 and an 8-byte directory entry per image from 258.
inline constexpr uint32_t kSpriteCount = 256;
inline constexpr uint32_t kSpriteDirectory = 258;
inline constexpr uint32_t kSpriteEntry = 8;

struct SpriteImage
{
    uint16_t cx = 0;
    uint16_t cy = 0;
    uint32_t offPixels = 0; // from the block's start
};

// The n-th image of a sprite block's bytes, with its pixels checked to lie inside them; false with the fault.
bool ReadSpriteImage(const uint8_t* pb, size_t cb, uint32_t n, SpriteImage& image, std::string& strError);
// The image count of a sprite block (0 when the block is too short or the count negative).
uint32_t SpriteImageCount(const uint8_t* pb, size_t cb);

} // namespace Quillomere
