// Palette sets, key tables and sprite image entries.
#include "Engine/tables.h"

#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/shellservices.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

// Each function here turns a record of a loaded block into live engine state. The three selectors
// find the n-th chunk of a type, test it before they write, and then copy its data into fixed
// cells or a reused table, so a failed look-up keeps what was active. The sprite function works
// the other way: it drops its old entries first and rebuilds them from the block's directory.
// State is shared through EngineState, where the blocks must already be loaded.
int32_t SelectPaletteSet(EngineState& state, int32_t n)
{
    if (n < 0 || state.world.paletteBlock == kNullAddr)
        return -1;
    EAddr list = state.world.paletteBlock + kBlockHeaderSize;
    EAddr colours = FindNthChunk(state.arena, kPaletteChunkColours, static_cast<uint32_t>(n), list);
    // The length at offset 2 counts the chunk's own head, so a whole palette of 256 three-byte
    // colours needs kChunkHead + 768.
    if (colours == kNullAddr || LoadU16(state.arena.Host(colours) + 2) < kChunkHead + 768)
        return -1;
    std::memcpy(state.arena.Host(state.cells.palette), state.arena.Host(colours) + kChunkHead, 768);
    std::memcpy(state.arena.Host(state.cells.loadedPalette), state.arena.Host(colours) + kChunkHead, 768);
    // This keeps the chunk's address in the arena rather than a copy, so it has meaning only while
    // the palette block stays where it is.
    state.views.selectedPalette = colours;
    // Ramps and descriptions are optional: a set without them stores kNullAddr and the selection
    // still succeeds.
    state.views.selectedRamps = FindNthChunk(state.arena, kPaletteChunkRamps, static_cast<uint32_t>(n), list);
    state.views.selectedDescriptions =
        FindNthChunk(state.arena, kPaletteChunkDescriptions, static_cast<uint32_t>(n), list);
    state.views.iPalette = static_cast<int16_t>(n);
    if (state.drivers.pDisplay)
        state.drivers.pDisplay->SetPalette(state.cells.palette, 0, 256);
    return 0;
}

int32_t LoadKeyTable(EngineState& state, int32_t n)
{
    if (n < 0 || state.world.config == kNullAddr)
        return -1;
    EAddr table = FindNthChunk(state.arena, kConfigKeyTable, static_cast<uint32_t>(n),
                               state.world.config + kBlockHeaderSize);
    if (table == kNullAddr)
        return -1;
    const uint8_t* pb = state.arena.Host(table);
    uint16_t cb = LoadU16(pb + 2);
    uint8_t* pbMap = state.arena.Host(state.cells.keyMap);
    // Clearing comes before the length test, so a record too short to hold a count leaves an empty
    // key map and still returns 0.
    std::memset(pbMap, 0, kKeyMapEntries * 4);
    if (cb < 6)
        return 0;
    // Entries that do not fit the record or name no key-map entry are passed over.
    uint32_t c = LoadU16(pb + 4);
    // Entry i ends at 6 + kKeyTableEntry * (i + 1); a count of 3 in a record with room for two
    // whole entries copies two.
    for (uint32_t i = 0; i < c && 6 + kKeyTableEntry * (i + 1) <= cb; ++i)
    {
        uint16_t uIndex = LoadU16(pb + 6 + kKeyTableEntry * i);
        if (uIndex < kKeyMapEntries)
            std::memcpy(pbMap + 4 * uIndex, pb + 8 + kKeyTableEntry * i, 4);
    }
    return 0;
}

int32_t LoadInputLayout(EngineState& state, int32_t n)
{
    // A negative n or the current one returns 0 even when no configuration is loaded; a missing
    // configuration is a failure just for a new n.
    if (n < 0 || n == state.input.iInputLayout || state.world.config == kNullAddr)
        return n < 0 || n == state.input.iInputLayout ? 0 : -1;
    const EAddr record = FindNthChunk(state.arena, kConfigInputLayout, static_cast<uint32_t>(n),
                                      state.world.config + kBlockHeaderSize);
    // The four-byte head is checked first because the length needed to check the whole record is
    // read from it.
    const uint8_t* pbHead = record != kNullAddr ? state.arena.Span(record, 4) : nullptr;
    if (pbHead == nullptr)
        return -1;
    const uint32_t cb = LoadU16(pbHead + 2);
    const uint8_t* pb = cb >= 4 ? state.arena.Span(record, cb) : nullptr;
    if (pb == nullptr)
        return -1;
    if (state.input.inputLayout == kNullAddr)
        state.input.inputLayout = EngineAllocFixed(state.arena, kInputLayoutLength);
    uint8_t* pbTable = state.arena.Span(state.input.inputLayout, kInputLayoutLength);
    if (pbTable == nullptr)
        return -1;
    std::memset(pbTable, 0, kInputLayoutLength);
    std::memcpy(pbTable, pb + 4, std::min<uint32_t>(cb - 4, kInputLayoutLength));
    // The index is stored after the copy, so a load that failed earlier is not mistaken for the
    // current one and can be tried again.
    state.input.iInputLayout = static_cast<int16_t>(n);
    if (state.pShell)
        state.pShell->UpdateMovementAxes();
    return 0;
}

uint32_t RegisterSpriteImages(EngineState& state)
{
    ViewState& v = state.views;
    if (v.imageTable != kNullAddr)
    {
        // The background buffers go first, since their addresses are held in the table that is
        // freed next.
        for (uint32_t i = 0; i < v.cImages; ++i)
            EngineFree(state.arena, LoadU32(state.arena.Host(v.imageTable) + kImageEntryLength * i + 14));
        EngineFree(state.arena, v.imageTable);
    }
    v.imageTable = kNullAddr;
    v.cImages = 0;
    if (state.world.sprites == kNullAddr)
        return 0;
    // The directory was checked when the block loaded, and holds engine addresses in memory.
    const uint8_t* pbBlock = state.arena.Host(state.world.sprites);
    uint32_t c = SpriteImageCount(pbBlock, state.world.cbSprites);
    if (c == 0)
        return 0;
    v.imageTable = EngineAlloc(state.arena, c * kImageEntryLength);
    if (v.imageTable == kNullAddr)
        return 0;
    for (uint32_t n = 0; n < c; ++n)
    {
        const uint8_t* pbEntry = pbBlock + kSpriteDirectory + kSpriteEntry * n;
        // The top two bits of each size are flags: 0xC003 gives a width of 3.
        uint16_t cx = LoadU16(pbEntry) & 0x3FFF, cy = LoadU16(pbEntry + 2) & 0x3FFF;
        uint8_t* pb = state.arena.Host(v.imageTable) + kImageEntryLength * n;
        StoreI16(pb + 4, static_cast<int16_t>(cx));
        StoreI16(pb + 6, static_cast<int16_t>(cy));
        StoreI16(pb + 12, 2);
        // With both sizes at most 0x3FFF the product is at most 268402689, so the sum fits 32
        // bits.
        StoreU32(pb + 14, EngineAlloc(state.arena, 10 + uint32_t{cx} * cy));
        StoreU32(pb + 18, LoadU32(pbEntry + 4));
    }
    v.cImages = c;
    return c;
}

} // namespace Quillomere
