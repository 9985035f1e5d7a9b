// The working palette's changed range, and palette sets stored into and deleted from the palette block.
#include "Engine/palettes.h"

#include "Engine/block.h"
#include "Engine/bytes.h"
#include "Engine/world.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace Quillomere
{

void MarkPaletteChanged(EngineState& state, int32_t first, int32_t last)
{
    if (first > last)
        std::swap(first, last);
    if (last < 0 || first > 255)
        return;
    ViewState& v = state.views;
    v.uPaletteLow = std::min(v.uPaletteLow, static_cast<uint8_t>(std::max(first, 0)));
    v.uPaletteHigh = std::max(v.uPaletteHigh, static_cast<uint8_t>(std::min(last, 255)));
}

void HandPaletteChanges(EngineState& state)
{
    ViewState& v = state.views;
    if (v.uPaletteLow > v.uPaletteHigh)
        return;
    const uint32_t first = v.uPaletteLow, count = v.uPaletteHigh - v.uPaletteLow + 1u;
    v.uPaletteLow = 255;
    v.uPaletteHigh = 0;
    if (state.drivers.pDisplay)
        state.drivers.pDisplay->SetPalette(state.cells.palette, first, count);
}

int32_t ReplacePaletteBytes(EngineState& state, EAddr position, uint32_t cbNew, uint32_t cbOld, EAddr source)
{
    WorldState& w = state.world;
    const EAddr before = w.paletteBlock;
    // The range must lie in the bytes in use after the header; the source is taken before anything moves.
    if (before == kNullAddr || position < before + kBlockHeaderSize ||
        uint64_t{position} + cbOld > uint64_t{before} + w.cbPalette)
    {
        state.bBlockGrowFailed = true;
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (source != kNullAddr)
    {
        const uint8_t* pb = state.arena.Span(source, cbNew);
        if (!pb)
        {
            state.bBlockGrowFailed = true;
            return 0;
        }
        bytes.assign(pb, pb + cbNew);
    }
    const uint32_t offset = position - before;
    const uint32_t cbAfter = w.cbPalette - offset - cbOld;
    for (;;)
    {
        ArenaBlock room;
        state.arena.Find(w.paletteBlock, room);
        if (MoveBlockBytes(state, w.paletteBlock + offset, cbNew, cbOld, room.addr + room.cb, kNullAddr,
                           cbAfter) >= 0)
            break;
        const uint64_t cbGrown = uint64_t{room.cb} * 3 / 2;
        const EAddr grown = cbGrown > kEngineAllocMax
                                ? kNullAddr
                                : EngineRealloc(state.arena, w.paletteBlock, static_cast<uint32_t>(cbGrown));
        if (grown == kNullAddr)
        {
            state.bBlockGrowFailed = true;
            return static_cast<int32_t>(w.paletteBlock - before);
        }
        w.paletteBlock = grown;
    }
    uint8_t* pb = state.arena.Host(w.paletteBlock);
    if (!bytes.empty())
        std::memcpy(pb + offset, bytes.data(), bytes.size());
    // The selected set's pointers move with the block, and with the bytes when they point past the range;
    // one that pointed at bytes that are gone names nothing any more.
    for (EAddr* p :
         {&state.views.selectedPalette, &state.views.selectedRamps, &state.views.selectedDescriptions})
    {
        if (*p < before || *p >= before + w.cbPalette)
            continue;
        uint32_t at = *p - before;
        if (at >= offset + cbOld)
            at = at + cbNew - cbOld;
        else if (at >= offset + cbNew)
        {
            *p = kNullAddr;
            continue;
        }
        *p = w.paletteBlock + at;
    }
    w.cbPalette = w.cbPalette + cbNew - cbOld;
    if (const uint32_t second = LoadU32(pb + kHeaderSecondList))
        StoreU32(pb + kHeaderSecondList, second + cbNew - cbOld);
    return static_cast<int32_t>(w.paletteBlock - before);
}

namespace
{
constexpr int kSetTypes = 3;

// The palette block's first chain as it stands: per type the count and the offset of the n-th chunk (0:
// none), and the end marker's offset. False when the chain is damaged or has no end.
struct SetScan
{
    std::array<uint32_t, kSetTypes> count{};
    std::array<uint32_t, kSetTypes> nth{};
    uint32_t end = 0;
};

bool Scan(const EngineState& state, int32_t n, SetScan& scan)
{
    const WorldState& w = state.world;
    scan = {};
    if (w.paletteBlock == kNullAddr)
        return false;
    const uint8_t* pb = state.arena.Span(w.paletteBlock, w.cbPalette);
    if (!pb)
        return false;
    ChunkWalker walker(pb, w.cbPalette, kBlockHeaderSize);
    ChunkInfo chunk;
    while (walker.Next(chunk))
    {
        if (chunk.type >= kSetTypes)
            continue;
        const size_t t = static_cast<size_t>(chunk.type);
        if (static_cast<int64_t>(++scan.count[t]) == n)
            scan.nth[t] = chunk.off;
    }
    if (!walker.End())
        return false;
    scan.end = walker.Offset() - kChunkHead;
    return true;
}
} // namespace

int32_t PutPaletteSet(EngineState& state, EAddr source, int32_t n)
{
    state.bBlockGrowFailed = false;
    // The source chain's last chunk of each type, copied before the block changes.
    ArenaBlock sourceBlock;
    if (source == kNullAddr || !state.arena.Find(source, sourceBlock))
        return -1;
    const uint8_t* pbSource = state.arena.Host(source);
    ChunkWalker walker(pbSource, sourceBlock.addr + sourceBlock.cb - source, 0);
    std::array<std::vector<uint8_t>, kSetTypes> chunks;
    ChunkInfo chunk;
    while (walker.Next(chunk))
        if (chunk.type < kSetTypes)
            chunks[static_cast<size_t>(chunk.type)].assign(pbSource + chunk.off,
                                                           pbSource + chunk.off + chunk.cb);
    SetScan scan;
    if (!walker.End() || !Scan(state, n, scan))
        return -1;
    if (n < 0)
    {
        n = static_cast<int32_t>(*std::max_element(scan.count.begin(), scan.count.end())) + 1;
        if (n > 0x7FFF)
            return -1;
    }
    if (n == 0)
        return -1;
    // The copies are handed over from a block of their own, so that no move of the palette block reaches
    // them.
    for (size_t t = 0; t < kSetTypes; ++t)
    {
        if (chunks[t].empty())
            continue;
        const uint32_t cb = static_cast<uint32_t>(chunks[t].size());
        const EAddr copy = EngineAlloc(state.arena, cb);
        if (copy == kNullAddr)
            return -1;
        std::memcpy(state.arena.Host(copy), chunks[t].data(), cb);
        if (Scan(state, n, scan))
        {
            const EAddr block = state.world.paletteBlock;
            if (scan.nth[t] != 0)
                ReplacePaletteBytes(state, block + scan.nth[t], cb,
                                    LoadU16(state.arena.Host(block) + scan.nth[t] + 2), copy);
            // Missing lower numbers get the same chunk, each copy in front of the end marker.
            while (scan.count[t] < static_cast<uint32_t>(n) && !state.bBlockGrowFailed)
            {
                ReplacePaletteBytes(state, state.world.paletteBlock + scan.end, cb, 0, copy);
                if (!Scan(state, n, scan))
                    break;
            }
        }
        EngineFree(state.arena, copy);
        if (state.bBlockGrowFailed)
            return -1;
    }
    return n;
}

int32_t DeletePaletteSet(EngineState& state, int32_t n)
{
    state.bBlockGrowFailed = false;
    WorldState& w = state.world;
    if (w.paletteBlock == kNullAddr || n < 1)
        return 0;
    std::array<int32_t, kSetTypes> seen{};
    uint32_t off = kBlockHeaderSize;
    for (;;)
    {
        const uint8_t* pb = state.arena.Span(w.paletteBlock, w.cbPalette);
        ChunkWalker walker(pb, pb ? w.cbPalette : 0, off);
        ChunkInfo chunk;
        if (!walker.Next(chunk))
            return 0;
        if (chunk.type < kSetTypes && ++seen[static_cast<size_t>(chunk.type)] == n)
        {
            // The walk goes on where the removed chunk was.
            ReplacePaletteBytes(state, w.paletteBlock + chunk.off, 0, chunk.cb, kNullAddr);
            if (state.bBlockGrowFailed)
                return -1;
            continue;
        }
        off = chunk.off + chunk.cb;
    }
}

} // namespace Quillomere
