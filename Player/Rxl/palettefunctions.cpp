// RXL's palette functions.
#include "Rxl/palettefunctions.h"

#include "Engine/block.h"
#include "Engine/bytes.h"
#include "Rxl/colourmodels.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
// Handlers that let scripts set, fill, rotate, restore, fade and read 256 palette entries of three
// bytes, and choose the current palette. Arguments come off the interpreter's stack last first. A
// bad argument marks the interpreter as failed while the handler goes on popping, so Running() and
// the palette pointer are tested before any byte is touched. Handlers that write then report the
// changed range through PaletteChanged.
constexpr uint32_t kPaletteBytes = 768;

uint8_t* WorkingPalette(RxlInterpreter& rxl)
{
    return rxl.DataBytes(rxl.Link().Cell(RxlCell::Palette), kPaletteBytes);
}

// Pops an entry index; status -12 for one outside the palette.
int32_t PopEntry(RxlInterpreter& rxl)
{
    const int32_t index = rxl.PopAs(kInteger);
    if (index < 0 || index > 255)
        rxl.Fail(RxlStatus::kBadReference);
    // The index is returned even after a failure, so callers must test Running() before they use
    // it as an offset.
    return index;
}

void SetEntry(RxlInterpreter& rxl)
{
    const RxlModelColour colour = PopModelColour(rxl);
    const int32_t index = PopEntry(rxl);
    uint8_t* palette = WorkingPalette(rxl);
    if (!rxl.Running() || !palette)
        return;
    colour.Into(palette + 3 * index);
    rxl.Link().PaletteChanged(index, index);
}

// setpals: entry first gets the colour, and first + 1 .. last (cut to the palette) get entry first's.
void SetEntries(RxlInterpreter& rxl)
{
    const RxlModelColour colour = PopModelColour(rxl);
    // Only the upper end is cut: 300 becomes 255, while a last below first stays and leaves the
    // fill loop nothing to do.
    const int32_t last = std::min(rxl.PopAs(kInteger), 255);
    const int32_t first = PopEntry(rxl);
    uint8_t* palette = WorkingPalette(rxl);
    if (!rxl.Running() || !palette)
        return;
    colour.Into(palette + 3 * first);
    for (int32_t i = first + 1; i <= last; ++i)
        std::memcpy(palette + 3 * i, palette + 3 * first, 3);
    rxl.Link().PaletteChanged(first, std::max(first, last));
}

// rotpals(n, from, to): n places towards from (entry from + 1 becomes from), negative n the other way; the
// range is cut to the palette.
void RotateEntries(RxlInterpreter& rxl)
{
    const int32_t to = std::clamp(rxl.PopAs(kInteger), 0, 255);
    const int32_t from = std::clamp(rxl.PopAs(kInteger), 0, 255);
    const int64_t n = rxl.PopAs(kInteger);
    uint8_t* palette = WorkingPalette(rxl);
    if (!rxl.Running() || !palette || n == 0 || from > to)
        return;
    const int64_t count = to - from + 1;
    // The double remainder brings a negative n into 0 .. count - 1: over entries 10 to 13, n = -1
    // gives -1 + 4 = 3, and three places left equal one place right.
    const int64_t shift = ((n % count) + count) % count;
    std::rotate(palette + 3 * from, palette + 3 * (from + shift), palette + 3 * (to + 1));
    rxl.Link().PaletteChanged(from, to);
}

void RestoreEntries(RxlInterpreter& rxl)
{
    // Indices wrap here instead of being clamped: 256 becomes 0 and -1 becomes 255.
    const int32_t b = rxl.PopAs(kInteger) & 255, a = rxl.PopAs(kInteger) & 255;
    uint8_t* palette = WorkingPalette(rxl);
    const uint8_t* loaded = rxl.DataBytes(rxl.Link().Cell(RxlCell::LoadedPalette), kPaletteBytes);
    if (!rxl.Running() || !palette || !loaded)
        return;
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    std::memcpy(palette + 3 * lo, loaded + 3 * lo, 3u * static_cast<uint32_t>(hi - lo + 1));
    rxl.Link().PaletteChanged(lo, hi);
}

// Palette n of the palette block (1-based, chunks of type 0 in list order, each whole); null when there is
// none.
EAddr BlockPalette(RxlInterpreter& rxl, int32_t n)
{
    uint32_t cb = 0;
    const EAddr block = rxl.Link().PaletteBlock(cb);
    const uint8_t* pb = block ? rxl.DataBytes(block, cb) : nullptr;
    if (!pb || n < 1)
        return kNullAddr;
    ChunkWalker walker(pb, cb, kBlockHeaderSize);
    ChunkInfo chunk;
    // The && keeps n from falling on chunks of other types. If the chunk reached is too short the
    // answer is null, and the walk does not go on to a later one.
    while (walker.Next(chunk))
        if (chunk.type == kPaletteChunkColours && --n == 0)
            return chunk.cb >= kChunkHead + kPaletteBytes ? block + chunk.off : kNullAddr;
    return kNullAddr;
}

void FadePalettes(RxlInterpreter& rxl)
{
    const int32_t percent = rxl.PopAs(kInteger), to = rxl.PopAs(kInteger), from = rxl.PopAs(kInteger);
    uint8_t* palette = WorkingPalette(rxl);
    if (!rxl.Running() || !palette)
        return;
    // An end of 0 or less stands for the working palette as it is now. A block palette that is
    // asked for but not found cancels the fade before anything is written.
    const EAddr a = from > 0 ? BlockPalette(rxl, from) : kNullAddr;
    const EAddr b = to > 0 ? BlockPalette(rxl, to) : kNullAddr;
    if ((from > 0 && !a) || (to > 0 && !b))
        return;
    std::array<uint8_t, kPaletteBytes> pa, pb;
    std::memcpy(pa.data(), a ? rxl.DataBytes(a + kChunkHead, kPaletteBytes) : palette, kPaletteBytes);
    std::memcpy(pb.data(), b ? rxl.DataBytes(b + kChunkHead, kPaletteBytes) : palette, kPaletteBytes);
    // Percent 0 gives from and 100 gives to: 200 fading to 100 at 25 is 200 + (-100 * 25 / 100) =
    // 175. The 64-bit product cannot overflow at a large percent.
    for (uint32_t i = 0; i < kPaletteBytes; ++i)
        palette[i] = static_cast<uint8_t>(pa[i] + (int64_t{pb[i]} - pa[i]) * percent / 100);
    // The nearer end becomes current, halfway counting as to. An end taken from the working
    // palette has no block number, so nothing is made current for it.
    if (percent < 50 && from >= 1)
        rxl.Link().SetCurrentPalette(a, static_cast<int16_t>(from - 1));
    else if (percent >= 50 && to >= 1)
        rxl.Link().SetCurrentPalette(b, static_cast<int16_t>(to - 1));
    rxl.Link().PaletteChanged(0, 255);
}

void GetEntry(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!RxlObjects::PopReferences(rxl, refs))
        return;
    const int32_t model = rxl.PopAs(kInteger);
    const int32_t index = PopEntry(rxl);
    const uint8_t* palette = WorkingPalette(rxl);
    if (!rxl.Running() || !palette)
        return;
    const RxlRgb out =
        ColourFromModel(model, {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]});
    for (size_t i = 0; i < 3; ++i)
        RxlObjects::StoreThrough(rxl, refs[i], kInteger, out[i]);
}

void SelectPalette(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    if (!rxl.Running() || n < 1)
        return;
    // The current palette is cleared before the link is asked for the new one by its zero-based
    // number.
    rxl.Link().SetCurrentPalette(kNullAddr, -1);
    rxl.Link().SelectPalette(n - 1);
}

void CurrentPalette(RxlInterpreter& rxl)
{
    // The index loses its sign before 1 is added: 0 reads as 1, and -1 would read as 65536.
    rxl.PushTyped(kInteger, static_cast<uint16_t>(rxl.Link().CurrentPalette()) + 1);
}

} // namespace

void RegisterRxlPaletteFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    static constexpr Entry kEntries[] = {
        {162, &SetEntry},     {163, &SetEntries}, {164, &RotateEntries}, {165, &RestoreEntries},
        {174, &FadePalettes}, {166, &GetEntry},   {175, &SelectPalette}, {158, &CurrentPalette},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
