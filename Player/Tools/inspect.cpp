// tembrax-inspect: prints the chunk chains of a block set and its object index.
#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/files.h"
#include "Engine/world.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace Quillomere;

namespace
{
// Ids are shown in second chains (names); the world's first chain shows each head's object number.
void PrintChain(const uint8_t* pb, uint32_t cb, uint32_t off, const char* pszWhich, bool bWorld)
{
    // The label doubles as a switch: only the exact text "second" turns on the ids.
    bool bSecond = std::strcmp(pszWhich, "second") == 0;
    std::printf("  %s chain at %u:\n", pszWhich, off);
    ChunkWalker walker(pb, cb, off);
    ChunkInfo chunk;
    while (walker.Next(chunk))
    {
        std::printf("    @%u type %d length %u", chunk.off, chunk.type, chunk.cb);
        // A negative result prints no id. An object number is read only from a sub-head chunk of
        // at least kMinLength bytes, which keeps the load inside the chunk.
        int32_t id = ChunkId(pb + chunk.off, chunk.cb, chunk.type);
        if (bSecond && id >= 0)
            std::printf(" id %d", id);
        else if (!bSecond && bWorld && chunk.type == kSubHead && chunk.cb >= ObjectHead::kMinLength)
            std::printf(" object %u", LoadU16(pb + chunk.off + ObjectHead::kNumber));
        std::printf("\n");
    }
}

// Prints one loaded block: a headline with tag, version and size, then the images of a sprite
// block or the one or two chunk chains of any other. Chunk offsets are counted from the start of
// the block.
void PrintBlock(const EngineState& state, const char* pszFile, EAddr addr, uint32_t cb)
{
    // A block with a null address drops out of the listing without a message.
    if (addr == kNullAddr)
        return;
    const uint8_t* pb = state.arena.Host(addr);
    BlockHeader header;
    BlockHeader::Read(pb, cb, header);
    std::printf("%s: tag %s, version 0x%04X, %u bytes\n", pszFile, header.Tag().c_str(), header.Version(),
                cb);
    if (header.Tag() == kTagSprites)
    {
        // An image that ReadSpriteImage refuses is left out, while the others keep their own
        // index.
        for (uint32_t n = 0, c = SpriteImageCount(pb, cb); n < c; ++n)
        {
            SpriteImage image;
            std::string strError;
            if (ReadSpriteImage(pb, cb, n, image, strError))
                std::printf("  image %u: %u x %u\n", n, image.cx, image.cy);
        }
        return;
    }
    bool bWorld = header.Tag() == kTagWorld;
    PrintChain(pb, cb, kBlockHeaderSize, "first", bWorld);
    // A second-list offset of zero means there is no second chain to walk.
    if (header.SecondList())
        PrintChain(pb, cb, header.SecondList(), "second", bWorld);
}
} // namespace

// Prints only once OpenWorld has accepted the set, so a refused world leaves stdout empty. The
// blocks come first, in the order of the table, then the objects by rising number.
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        std::printf(
            "usage: tembrax-inspect DIR\nPrints the chunk chains of the block set in DIR and its object "
            "index; a refused world exits 2 with one line.\n");
        return 0;
    }
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tembrax-inspect DIR\n");
        return 2;
    }
    EngineState state(256 * 1024 * 1024);
    if (OpenWorld(state, argv[1]) != kEngineOk)
    {
        std::fprintf(stderr, "%s\n", state.strError.c_str());
        return 2;
    }
    const WorldState& w = state.world;
    const std::pair<const char*, std::pair<EAddr, uint32_t>> blocks[] = {
        {kSetWorld, {w.block, w.cbData}},
        {kSetShapes, {w.shapes, w.cbShapes}},
        {kSetPalette, {w.paletteBlock, w.cbPalette}},
        {kSetSprites, {w.sprites, w.cbSprites}},
        {kSetConfig, {w.config, w.cbConfig}},
        {kSetResources, {w.resources, w.cbResources}},
        {kSetMessages, {w.messages, w.cbMessages}},
        {kSetSounds, {w.sounds, w.cbSounds}}};
    for (const auto& [pszFile, block] : blocks)
        PrintBlock(state, pszFile, block.first, block.second);
    std::printf("objects:\n");
    for (uint32_t n = 0; n < kObjectLimit; ++n)
    {
        // A negative value means there is nothing to list under this number; the head address is
        // followed only past this test.
        int16_t iHighest = state.HighestSubRecord(n);
        if (iHighest < 0)
            continue;
        const uint8_t* pbHead = state.arena.Host(state.ObjectHead(n));
        // The head holds its parent as an arena address, so the number printed further down is
        // loaded from the parent's own head.
        EAddr parent = LoadU32(pbHead + ObjectHead::kParent);
        std::string strName;
        // Without a name chunk the string stays empty and the object is still listed.
        if (EAddr name = FindWorldChunk(state, static_cast<uint16_t>(n), kNameHead))
        {
            const uint8_t* pbName = state.arena.Host(name);
            uint16_t cbName = LoadU16(pbName + 2);
            // The text starts at byte 6 and ends at the chunk's length, a zero byte or kNameMax
            // characters, whichever comes first. A length of 10 gives at most bytes 6 to 9.
            for (uint32_t i = 6; i < cbName && pbName[i] && strName.size() < kNameMax; ++i)
                strName += static_cast<char>(pbName[i]);
        }
        std::printf("  %u \"%s\" parent ", n, strName.c_str());
        if (parent == kNullAddr)
            std::printf("-");
        else
            std::printf("%u", LoadU16(state.arena.Host(parent) + ObjectHead::kNumber));
        std::printf(" sub-records");
        // The highest index is included and gaps are skipped: with sub-records 0 and 13 the loop
        // tests 0 to 13 and prints "0 13".
        for (int k = 0; k <= iHighest; ++k)
            if (state.SubRecord(n, k) != kNullAddr)
                std::printf(" %d", k);
        std::printf("\n");
    }
    return 0;
}
