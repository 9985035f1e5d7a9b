// The engine state: its arena cells, the object-index look-ups and the built-in default configuration.
#include "Engine/enginestate.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/palettes.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <new>

namespace Quillomere
{

namespace
{

// The settings record's defaults: i32 fields at 16..56 and the u8 ranges at 60..74 (low ends 0, high ends
// 255).
void DefaultSettings(uint8_t* pb)
{
    // Offsets 28 and 32 lie inside the range but are not in this table, so the loop below leaves
    // them as they are.
    const struct
    {
        uint32_t off;
        int32_t v;
    } fields[] = {{16, 10},    {20, 1000},  {24, 10000000}, {36, 20000}, {40, 20000},
                  {44, 40000}, {48, 40000}, {52, 500},      {56, 500}};
    for (auto f : fields)
        StoreI32(pb + f.off, f.v);
    // Each range bound is three bytes, so the low ends cover 60..62 and 68..70, and the high ends
    // 64..66 and 72..74. The bytes at 63, 67 and 71 are not written.
    for (uint32_t off : {60u, 68u})
        std::memset(pb + off, 0, 3);
    for (uint32_t off : {64u, 72u})
        std::memset(pb + off, 255, 3);
}
// Calls f(w, record head) for each window of the layout's chain from its first window through the
// next-window fields, until f returns false; the chain is world data, so a window met again, or one that is
// not there, ends it.
template <typename F>
void WalkWindowChain(const EngineState& s, const F& f)
{
    // One bit per window number limits the walk to kWindowCount steps. With links 0 to 3 and 3
    // back to 0, f sees 0 and 3, and the second 0 ends the loop.
    std::bitset<kWindowCount> seen;
    // The range tests must stay before the look-up in seen, which does not check its index. The
    // usual chain end, -1, fails the first test.
    for (int16_t w = s.views.iFirstWindow;
         w >= 0 && static_cast<size_t>(w) < kWindowCount && !seen[size_t(w)];)
    {
        seen[size_t(w)] = true;
        // The span covers the whole record head, so f may read any head field, and the next-window
        // field at 105 is inside it too.
        const uint8_t* pb = s.arena.Span(s.views.aWindows[size_t(w)], kWindowHeadLength);
        if (!pb || !f(w, pb))
            return;
        w = LoadI16(pb + WindowField::kNextWindow);
    }
}

} // namespace

EngineState::EngineState(uint64_t cbArenaReserve) : arena(cbArenaReserve)
{
    cells.counters = EngineAllocFixed(arena, kCounterCount * 4);
    cells.markers = EngineAllocFixed(arena, kMarkerCount);
    cells.share = EngineAllocFixed(arena, kShareCellCount * 4);
    cells.settings = EngineAllocFixed(arena, kSettingsRecordLength);
    cells.window = EngineAllocFixed(arena, kWindowRecordLength);
    cells.keyMap = EngineAllocFixed(arena, kKeyMapEntries * 4);
    cells.instruments = EngineAllocFixed(arena, kInstrumentCount * 8);
    cells.hiddenLayers = EngineAllocFixed(arena, kHiddenLayerBytes);
    cells.objectBytes = EngineAllocFixed(arena, kObjectLimit);
    cells.frameEvents = EngineAllocFixed(arena, 8);
    cells.pointer = EngineAllocFixed(arena, kPointerStateLength);
    cells.shellMouse = EngineAllocFixed(arena, 12);
    cells.clock = EngineAllocFixed(arena, 12);
    cells.constants = EngineAllocFixed(arena, 12);
    cells.palette = EngineAllocFixed(arena, 768);
    cells.loadedPalette = EngineAllocFixed(arena, 768);
    cells.messageList = EngineAllocFixed(arena, kMessageCount * 4);
    // Three arrays one after the other, 64 entries each: types at 0, values at 128 and return
    // entries at 384, 640 bytes in all.
    cells.valueStack = EngineAllocFixed(arena, kValueStackDepth * (2 + 4 + 4));
    cells.keywordsApp = EngineAllocFixed(arena, kExtensionSlots * kKeywordRecordLength);
    cells.errorPosition = EngineAllocFixed(arena, 4);
    cells.ids549 = EngineAllocFixed(arena, 50 * 2);
    cells.spanList = EngineAllocFixed(arena, kSpanListLength);
    cells.display = EngineAllocFixed(arena, DisplayCell::kLength);
    StoreU16(arena.Host(cells.display) + DisplayCell::kTimeWarp, 256);
    world.indexHighest = EngineAllocFixed(arena, kObjectLimit * 2);
    world.indexTables = EngineAllocFixed(arena, kObjectLimit * 4);
    // Buffer 0 holds the display list in its first half and what dialogs queue in its second; the two
    // layers have one capacity each.
    views.displayList = EngineAllocFixed(arena, 2 * views.cbDisplayList);
    views.commandBuffers[0] = EngineAllocFixed(arena, views.cbDisplayList);
    views.commandBuffers[1] = EngineAllocFixed(arena, views.cbDisplayList);
    views.backdrops = EngineAllocFixed(arena, kBackdropCount * kBackdropLength);

    StoreI32(arena.Host(cells.constants) + 4, 1);
    StoreI32(arena.Host(cells.constants) + 8, -1);
    for (uint32_t i = 0; i < 50; ++i)
        StoreU16(arena.Host(cells.ids549) + 2 * i, static_cast<uint16_t>(549 + i));
    for (uint32_t n = 0; n < kExtensionSlots; ++n)
    {
        // Record n starts at n * 27. Record 2, for example, starts at byte 54 and holds 1026 at
        // its offset 10.
        uint8_t* pb = arena.Host(cells.keywordsApp) + n * kKeywordRecordLength;
        std::memcpy(pb, "APP", 3);
        StoreU16(pb + 10, static_cast<uint16_t>(1024 + n));
        StoreU16(pb + 14, 0x0800);
    }
    // All bits set makes each i16 read as -1, so SubRecord answers null for every object until an
    // index is built. A zero here would mean that sub-record 0 exists.
    std::memset(arena.Host(world.indexHighest), 0xFF, kObjectLimit * 2);
    std::memset(arena.Host(cells.objectBytes), 0xFF, kObjectLimit);
    StoreU32(arena.Host(cells.frameEvents), 1);
    StoreU32(arena.Host(cells.frameEvents) + 4, 1);
    for (uint32_t i = 0; i < kInstrumentCount; ++i)
    {
        // Values fill the first half of the block and styles the second. Instrument 5 has its
        // value at byte 20 and its style at byte 420.
        StoreU32(arena.Host(cells.instruments) + 4 * i, 0x80000000u);
        StoreU32(arena.Host(cells.instruments) + 4 * (kInstrumentCount + i), 0xFF010000u);
    }
    DefaultSettings(arena.Host(cells.settings));
    // This must precede SetDefaultConfiguration, which takes any address that is not null as a
    // block to reuse or free.
    views.aWindows.fill(kNullAddr);
    // Needs the window and key map cells allocated above, because it writes to both.
    SetDefaultConfiguration(320, 200);
    // The service takes the set number first and PutPaletteSet takes it last. Both lambdas hold
    // this state's address, which stays valid because the state cannot be copied.
    services.putPaletteSet = [this](int32_t n, EAddr data) { return PutPaletteSet(*this, data, n); };
    services.deletePaletteSet = [this](int32_t n) { return DeletePaletteSet(*this, n); };
}

void StoreWindowCorners(uint8_t* pbWindow)
{
    // The clip rectangle's corners left-bottom, right-bottom, right-top, left-top, held twice.
    int16_t left = LoadI16(pbWindow + WindowField::kClipLeft),
            right = LoadI16(pbWindow + WindowField::kClipRight);
    int16_t top = LoadI16(pbWindow + WindowField::kClipTop),
            bottom = LoadI16(pbWindow + WindowField::kClipBottom);
    const int16_t corners[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    // The second round repeats the first 16 bytes further on, filling 32 bytes up to the view
    // scale at 48. For a 320 x 200 window each round is (0,199), (319,199), (319,0), (0,0). The
    // corners are not linked to the clip fields, so a change to the clip rectangle needs another
    // call.
    for (int i = 0; i < 8; ++i)
    {
        StoreI16(pbWindow + WindowField::kCorners + 4 * i, corners[i % 4][0]);
        StoreI16(pbWindow + WindowField::kCorners + 4 * i + 2, corners[i % 4][1]);
    }
}

EAddr EngineState::ServiceSlotAddress(int iSlot) const
{
    switch (iSlot)
    {
    case EngineServiceTable::kErrorPosition:
        return cells.errorPosition;
    case EngineServiceTable::kIds549:
        return cells.ids549;
    default:
        return kNullAddr;
    }
}

int16_t EngineState::HighestSubRecord(uint32_t uObject) const
{
    // An object number out of range gives the same -1 as an object without sub-records.
    if (uObject >= kObjectLimit)
        return -1;
    return LoadI16(arena.Host(world.indexHighest) + 2 * uObject);
}

EAddr EngineState::SubRecord(uint32_t uObject, int32_t k) const
{
    // This also guards the table read below: a bad object number yields -1, which is less than any
    // k that passes the first test. With a highest type of 2, k may be 0, 1 or 2.
    if (k < 0 || HighestSubRecord(uObject) < k)
        return kNullAddr;
    EAddr table = LoadU32(arena.Host(world.indexTables) + 4 * uObject);
    if (table == kNullAddr)
        return kNullAddr;
    uint32_t u = 0;
    // Tables live in the index's own block; the read is checked all the same, as programs may rebuild it.
    if (!arena.Read32(table + 4 * static_cast<uint32_t>(k), u))
        return kNullAddr;
    return u;
}

int32_t EngineState::Counter(uint32_t i) const
{
    // An index out of range reads as 0, which a caller cannot tell from a counter that holds 0.
    return i < kCounterCount ? LoadI32(arena.Host(cells.counters) + 4 * i) : 0;
}

int8_t EngineState::Marker(uint32_t i) const
{
    return i < kMarkerCount ? static_cast<int8_t>(arena.Host(cells.markers)[i]) : 0;
}

void EngineState::SetMarker(uint32_t i, int8_t v)
{
    // A write out of range is dropped silently.
    if (i < kMarkerCount)
        arena.Host(cells.markers)[i] = static_cast<uint8_t>(v);
}

void EngineState::SetDefaultConfiguration(int32_t cx, int32_t cy)
{
    // Window 0 keeps its block when it has one, so its address survives a reset.
    EAddr addr = views.aWindows[0];
    if (addr == kNullAddr)
    {
        addr = EngineAllocFixed(arena, kWindowRecordLength);
        views.aWindows[0] = addr;
    }
    uint8_t* pb = arena.Host(addr);
    // Only the head is cleared. That sets the record's instrument count to 0, so item bytes left
    // behind it no longer count.
    std::memset(pb, 0, kWindowHeadLength);
    StoreU16(pb + WindowField::kScaleX, static_cast<uint16_t>(cx));
    StoreU16(pb + WindowField::kScaleY, static_cast<uint16_t>(cy));
    StoreI16(pb + WindowField::kCentreX, static_cast<int16_t>(cx / 2));
    StoreI16(pb + WindowField::kCentreY, static_cast<int16_t>(cy / 2));
    StoreI16(pb + WindowField::kClipLeft, 0);
    // Clip edges are inclusive: a width of 320 gives 0..319.
    StoreI16(pb + WindowField::kClipRight, static_cast<int16_t>(cx - 1));
    StoreI16(pb + WindowField::kClipTop, 0);
    StoreI16(pb + WindowField::kClipBottom, static_cast<int16_t>(cy - 1));
    // Reads the clip fields back from the record, so it has to follow the four stores above.
    StoreWindowCorners(pb);
    StoreI16(pb + WindowField::kViewScaleX, 0x4000);
    StoreI16(pb + WindowField::kViewScaleY, 0x4000);
    StoreI16(pb + WindowField::kZoom, 0x2000);
    // The cleared head would otherwise name window 0 as its own successor.
    StoreI16(pb + WindowField::kNextWindow, -1);
    StoreU16(pb + WindowField::kInitialWidth, static_cast<uint16_t>(cx));
    StoreU16(pb + WindowField::kInitialHeight, static_cast<uint16_t>(cy));
    StoreU16(pb + WindowField::kInitialCentreX, static_cast<uint16_t>(cx / 2));
    StoreU16(pb + WindowField::kInitialCentreY, static_cast<uint16_t>(cy / 2));
    // The other windows give up their blocks, and their entries become null so that no freed
    // address can be selected later.
    for (size_t i = 1; i < views.aWindows.size(); ++i)
    {
        if (views.aWindows[i] != kNullAddr)
            EngineFree(arena, views.aWindows[i]);
        views.aWindows[i] = kNullAddr;
    }
    views.iHighestWindow = 0;
    views.iFirstWindow = 0;
    std::memset(arena.Host(cells.keyMap), 0, kKeyMapEntries * 4);
    // Comes last because the current-window cell is a copy: a field stored in the record after
    // this would not appear in it.
    SelectWindowRecord(0);
}

// On failure both the cell and the current window number stay unchanged. On success the cell is
// overwritten without being written back, so edits that are to last need StoreWindowRecord first.
bool EngineState::SelectWindowRecord(int16_t n)
{
    if (n < 0 || static_cast<size_t>(n) >= views.aWindows.size() || views.aWindows[n] == kNullAddr)
        return false;
    ArenaBlock block;
    if (!arena.Find(views.aWindows[n], block))
        return false;
    uint32_t cb = std::min<uint32_t>(block.cb, kWindowRecordLength);
    std::memcpy(arena.Host(cells.window), arena.Host(views.aWindows[n]), cb);
    views.iCurrentWindow = n;
    return true;
}

void EngineState::StoreWindowRecord()
{
    const int16_t n = views.iCurrentWindow;
    if (n < 0 || static_cast<size_t>(n) >= views.aWindows.size() || views.aWindows[n] == kNullAddr)
        return;
    const EAddr record = views.aWindows[n];
    ArenaBlock block;
    if (!arena.Find(record, block))
        return;
    // Room is counted from the record to the end of its block. If a 500-byte block starts at 1000
    // and the record at 1100, 400 bytes are copied.
    const uint32_t cb = std::min<uint32_t>(block.addr + block.cb - record, kWindowRecordLength);
    std::memcpy(arena.Host(record), arena.Host(cells.window), cb);
}

int16_t EngineState::WindowGroupOf(int16_t n) const
{
    const int16_t first = views.iFirstWindow;
    int16_t group = first;
    WalkWindowChain(*this,
                    [&](int16_t w, const uint8_t* pb)
                    {
                        // The test on n comes after this update, so a window that starts a group
                        // belongs to its own group. On the chain 0, 2, 5, 7 with the start flag on
                        // 5, window 2 gives 0, while 5 and 7 both give 5. A number not on the
                        // chain gives the last group's start.
                        if (w != first && (pb[WindowField::kWindowFlags] & kWindowGroupStart))
                            group = w;
                        return w != n;
                    });
    return group;
}

// Works in two passes: the walk, which hands out read-only records, notes each window and whether
// it is shown, then the loop writes the flags. On the chain 0, 2, 5, 7, 9 with starts at 5 and 9,
// asking for 7 shows 5 and 7, hides 0, 2 and 9, and returns 3.
int EngineState::ShowWindowGroup(int16_t n)
{
    const int16_t first = views.iFirstWindow;
    const int16_t shown = WindowGroupOf(n);
    std::array<int16_t, kWindowCount> aiChain{};
    std::array<bool, kWindowCount> abShown{};
    size_t cChain = 0;
    // Starts at 1 because the first window opens a group without needing the flag.
    int cGroups = 1;
    bool bInGroup = false;
    WalkWindowChain(*this,
                    [&](int16_t w, const uint8_t* pb)
                    {
                        const bool bStart = w != first && (pb[WindowField::kWindowFlags] & kWindowGroupStart);
                        cGroups += bStart ? 1 : 0;
                        // The first test switches showing on even though the shown window may
                        // itself be a group start; the next start switches it off.
                        bInGroup = w == shown || (bInGroup && !bStart);
                        abShown[cChain] = bInGroup;
                        // Cannot run past the arrays, as the walk visits a window number at most
                        // once.
                        aiChain[cChain++] = w;
                        return true;
                    });
    for (size_t i = 0; i < cChain; ++i)
    {
        uint8_t& flags = arena.Host(views.aWindows[size_t(aiChain[i])])[WindowField::kWindowFlags];
        flags = static_cast<uint8_t>(abShown[i] ? flags & ~kWindowHidden : flags | kWindowHidden);
        // The cell gets the new flags as well, or the next StoreWindowRecord would put the old
        // hidden bit back. Other edits waiting in the cell are kept.
        if (aiChain[i] == views.iCurrentWindow)
            arena.Host(cells.window)[WindowField::kWindowFlags] = flags;
    }
    return cGroups;
}

} // namespace Quillomere
