// The in-process drivers: the memory and recording displays, the scripted keyboard, pointer and proportional
// input, and the recording sound driver.
#include "Engine/drivers.h"

#include "Engine/pictures.h"

#include "Engine/bytes.h"
#include "Engine/font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Quillomere
{

namespace
{

// Builds the block that State answers with and returns its engine address; the calling driver owns
// it and frees it in its destructor. Width and height are stored as 16-bit values.
EAddr MakeDisplayInfo(EngineArena& arena, int32_t cx, int32_t cy, uint32_t uFlags)
{
    EAddr addr = EngineAllocFixed(arena, DisplayInfoField::kLength);
    uint8_t* pb = arena.Host(addr);
    StoreI16(pb + DisplayInfoField::kWidth, static_cast<int16_t>(cx));
    StoreI16(pb + DisplayInfoField::kHeight, static_cast<int16_t>(cy));
    StoreU32(pb + DisplayInfoField::kFlags, uFlags);
    StoreI16(pb + DisplayInfoField::kConfigCount, 1);
    return addr;
}

// A saved-background buffer: u8 target flags (0x1 the presented picture, 0x2 the working one), u8 0, i16 x,
// y, width, height, then the pixels.
constexpr uint32_t kSavedHead = kSavedBackgroundHead;
} // namespace

// The member order in the class matters here: m_cx and m_cy are clamped first, the working picture
// is sized from the clamped values, and the presented one is copied from it. A request for 2000 x
// 0 gives 1280 x 1. Update and the clipping tests rely on both pictures having the same size.
MemoryDisplayDriver::MemoryDisplayDriver(EngineArena& arena, int32_t cx, int32_t cy)
    : m_arena(arena), m_cx(std::clamp(cx, 1, kMaxWidth)), m_cy(std::clamp(cy, 1, kMaxHeight)),
      m_abWorking(static_cast<size_t>(m_cx) * m_cy, 0), m_abPresented(m_abWorking), m_abPalette(768, 0)
{
    m_addrInfo = MakeDisplayInfo(arena, m_cx, m_cy, 0);
    m_addrTextAnswer = EngineAllocFixed(arena, 8);
}

MemoryDisplayDriver::~MemoryDisplayDriver()
{
    // Both blocks belong to the driver and addresses of them have been handed out by State and
    // Text, so those addresses must not be used once the driver is gone.
    EngineFree(m_arena, m_addrInfo);
    EngineFree(m_arena, m_addrTextAnswer);
}

EAddr MemoryDisplayDriver::State(EAddr addrRecord)
{
    const uint8_t* pb = m_arena.Span(addrRecord, 5);
    // Kind 0 is the open request and the only one that gets an address. Any other kind, or a
    // record that cannot be read, answers null.
    if (pb && LoadI16(pb + 2) == 0)
        return m_addrInfo;
    return kNullAddr;
}

void MemoryDisplayDriver::Plot(int32_t x, int32_t y, uint8_t colour)
{
    // Clipping is done per pixel, so lines and glyphs may run partly or wholly off the picture
    // without their callers checking coordinates. The sign tests must come before the cast to
    // size_t.
    if (x >= 0 && y >= 0 && x < m_cx && y < m_cy)
        m_abWorking[static_cast<size_t>(y) * m_cx + x] = colour;
}

void MemoryDisplayDriver::SpanFill(EAddr addrSpans)
{
    // The whole list is mapped at once, so every row index below kSpanRows stays inside it and the
    // loop needs no further address checks.
    uint8_t* pb = m_arena.Span(addrSpans, kSpanListLength);
    if (!pb)
        return;
    int32_t first = LoadI16(pb);
    int32_t count = LoadI16(pb + 2);
    uint8_t colour = pb[4];
    // The loop is bounded by the list's rows and not by the picture height, because rows below the
    // picture must still have their crossing counts reset.
    for (int32_t y = std::max(first, 0); y < first + count && y < static_cast<int32_t>(kSpanRows); ++y)
    {
        uint8_t* pbRow = pb + kSpanListHead + kSpanRow * static_cast<uint32_t>(y);
        // A row has room for four crossings, so a larger count is cut to 4. The loop takes them in
        // pairs and leaves an unpaired last one out: a count of 3 draws only the run from the
        // first to the second.
        int32_t c = std::min<int32_t>(LoadI16(pbRow), 4);
        uint8_t* pbPixels = y < m_cy ? m_abWorking.data() + static_cast<size_t>(y) * m_cx : nullptr;
        for (int32_t i = 0; i + 1 < c && pbPixels; i += 2)
        {
            // Each pair of crossings is one run of the row, both ends included.
            int32_t x0 = std::max<int32_t>(LoadI16(pbRow + 2 + 2 * i), 0);
            // With a width of 320, crossings at -5 and 400 become 0 and 319, which fills 320
            // pixels. A run wholly outside the picture ends up with x0 above x1 and is skipped.
            int32_t x1 = std::min<int32_t>(LoadI16(pbRow + 4 + 2 * i), m_cx - 1);
            if (x0 <= x1)
                std::memset(pbPixels + x0, colour, static_cast<size_t>(x1 - x0 + 1));
        }
        // Emptying the row after drawing lets the same list be filled again for the next shape.
        // Without it the old crossings would be counted again.
        StoreI16(pbRow, 0);
    }
}

void MemoryDisplayDriver::Line(EAddr addrLine)
{
    const uint8_t* pb = m_arena.Span(addrLine, kLineRecordLength);
    if (!pb)
        return;
    int32_t x0 = LoadI16(pb), y0 = LoadI16(pb + 2);
    int32_t x1 = LoadI16(pb + 8), y1 = LoadI16(pb + 10);
    uint8_t colour = pb[16];
    // Integer line stepping with dy held negative, so one error term serves every direction. From
    // (0,0) to (4,2) dx is 4, dy is -2 and err starts at 2; the pixels plotted are (0,0), (1,1),
    // (2,1), (3,2) and (4,2).
    int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;)
    {
        Plot(x0, y0, colour);
        // The test follows the plot, so both end points are drawn and a line of zero length still
        // gives one pixel.
        if (x0 == x1 && y0 == y1)
            break;
        // The doubled error is taken once, before either step changes err, so that both tests
        // judge the same position. When both pass, the step is diagonal.
        int32_t e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

void MemoryDisplayDriver::DrawGlyph(int32_t x, int32_t y, uint8_t ch, uint8_t colour)
{
    // Each glyph byte is one row, with bit 0x10 as its leftmost column. Only set bits are plotted,
    // so the picture shows through behind the text.
    const uint8_t* pbGlyph = FontGlyph(ch);
    for (int32_t row = 0; row < kFontGlyphHeight; ++row)
        for (int32_t col = 0; col < kFontGlyphWidth; ++col)
            if (pbGlyph[row] & (0x10 >> col))
                Plot(x + col, y + row, colour);
}

EAddr MemoryDisplayDriver::Text(EAddr addrText)
{
    const uint8_t* pb = m_arena.Span(addrText, kTextRecordLength);
    if (!pb)
        return kNullAddr;
    int32_t x = LoadI16(pb), y = LoadI16(pb + 2);
    // A negative maximum means that only a NUL, an unreadable byte or the 1024-character limit
    // ends the text.
    int32_t cMax = LoadI16(pb + 8);
    uint8_t colour = pb[11];
    EAddr text = LoadU32(pb + 12);
    // The text is read byte by byte through the oracle: it may end at its block's edge without a NUL.
    int32_t cChars = 0;
    // The length is counted before anything is drawn, because right-aligned text needs its full
    // width to find its starting x. Five characters ending at x 100 take 30 pixels and start at
    // 70.
    for (uint8_t ch = 0;
         (cMax < 0 || cChars < cMax) && cChars < 1024 && m_arena.Read8(text + cChars, ch) && ch; ++cChars)
    {
    }
    // Layout 2 (the banner's) ends the text at x; every other layout starts it there.
    if (LoadI16(pb + 4) == kTextLayoutRightAligned)
        x -= cChars * kCharWidth;
    for (int32_t i = 0; i < cChars; ++i)
    {
        uint8_t ch = 0;
        m_arena.Read8(text + i, ch);
        DrawGlyph(x + i * kCharWidth, y, ch, colour);
    }
    // The answer block is reused by every call, so a caller must read it before the next Text. It
    // holds the left edge after alignment, y, the width and the height, as four 16-bit values.
    uint8_t* pbAnswer = m_arena.Host(m_addrTextAnswer);
    StoreI16(pbAnswer, static_cast<int16_t>(x));
    StoreI16(pbAnswer + 2, static_cast<int16_t>(y));
    // An empty text with maximum -1 and a zero byte at 16 is answered with the width of one
    // character, 6, in place of 0. Other empty texts answer a width of 0.
    bool bMetrics = cChars == 0 && cMax == -1 && pb[16] == 0;
    StoreI16(pbAnswer + 4, static_cast<int16_t>(bMetrics ? kCharWidth : cChars * kCharWidth));
    StoreI16(pbAnswer + 6, static_cast<int16_t>(kCharHeight));
    return m_addrTextAnswer;
}

void MemoryDisplayDriver::Picture(EAddr addrPicture)
{
    const uint8_t* pbRecord = m_arena.Span(addrPicture, kPictureRecordLength);
    if (!pbRecord || LoadI16(pbRecord + kPictureRecordKind) != kPictureRecordWholeScreen)
        return;
    // The record gives only the address and length of the picture data, so the data is mapped
    // separately and must pass PictureDataSize before its own width and height are used.
    const uint32_t cb = LoadU32(pbRecord + 4);
    const uint8_t* pb = m_arena.Span(LoadU32(pbRecord), cb);
    if (!pb || PictureDataSize(pb, cb) == 0)
        return;
    const int32_t cx = LoadU16(pb), cy = LoadU16(pb + 2);
    const uint8_t* pbPixels = pb + PictureData::kHead;
    // The whole screen shows it at once, on the visible picture.
    for (int32_t y = 0; y < std::min(cy, m_cy); ++y)
        std::memcpy(&m_abPresented[static_cast<size_t>(y) * static_cast<size_t>(m_cx)],
                    pbPixels + static_cast<size_t>(y) * static_cast<size_t>(cx),
                    static_cast<size_t>(std::min(cx, m_cx)));
    // The first byte of the tail is the palette flag, and the palette itself is the last
    // kPaletteBytes bytes of the data. With the flag at zero the current palette stays.
    if (pb[cb - PictureData::kTail])
        std::memcpy(m_abPalette.data(), pb + cb - PictureData::kPaletteBytes, PictureData::kPaletteBytes);
}

void MemoryDisplayDriver::Image(EAddr addrEntry)
{
    const uint8_t* pb = m_arena.Span(addrEntry, kImageEntryLength);
    if (!pb)
        return;
    // The second pair of coordinates is an offset inside the image, subtracted to get its top left
    // corner: position 100 with offset 8 starts at 92.
    int32_t x = LoadI16(pb) - LoadI16(pb + 8);
    int32_t y = LoadI16(pb + 2) - LoadI16(pb + 10);
    int32_t cx = LoadI16(pb + 4), cy = LoadI16(pb + 6);
    int16_t mode = LoadI16(pb + 12);
    EAddr saved = LoadU32(pb + 14);
    EAddr pixels = LoadU32(pb + 18);
    // Sizes must be positive before the unsigned multiplication below. The largest, 32767 x 32767,
    // is 1073676289, which fits in 32 bits even with the saved head added.
    if (cx <= 0 || cy <= 0)
        return;
    const uint8_t* pbPixels = m_arena.Span(pixels, static_cast<uint32_t>(cx) * static_cast<uint32_t>(cy));
    if (!pbPixels)
        return;
    // Mode 1 draws straight onto the visible picture; any other mode draws on the working one and
    // shows at the next Update.
    std::vector<uint8_t>& target = mode == 1 ? m_abPresented : m_abWorking;
    // The background is copied before the image goes over it. A null or unmapped buffer only skips
    // the saving; the image is still drawn. Where images overlap, their backgrounds have to be
    // restored in reverse order of drawing.
    if (saved != kNullAddr)
    {
        uint8_t* pbSaved =
            m_arena.Span(saved, kSavedHead + static_cast<uint32_t>(cx) * static_cast<uint32_t>(cy));
        if (pbSaved)
        {
            // The head records which picture was covered and the corner after the offset was
            // applied, so Restore needs nothing but the buffer.
            pbSaved[0] = mode == 1 ? 0x1 : 0x2;
            StoreI16(pbSaved + 2, static_cast<int16_t>(x));
            StoreI16(pbSaved + 4, static_cast<int16_t>(y));
            StoreI16(pbSaved + 6, static_cast<int16_t>(cx));
            StoreI16(pbSaved + 8, static_cast<int16_t>(cy));
            for (int32_t j = 0; j < cy; ++j)
                for (int32_t i = 0; i < cx; ++i)
                {
                    int32_t px = x + i, py = y + j;
                    bool bIn = px >= 0 && py >= 0 && px < m_cx && py < m_cy;
                    // Pixels outside the picture are stored as 0 to keep the buffer a full
                    // rectangle. Restore applies the same clipping and never writes them back.
                    pbSaved[kSavedHead + j * cx + i] = bIn ? target[static_cast<size_t>(py) * m_cx + px] : 0;
                }
        }
    }
    // Colour 0 is transparent.
    for (int32_t j = 0; j < cy; ++j)
        for (int32_t i = 0; i < cx; ++i)
        {
            uint8_t c = pbPixels[j * cx + i];
            int32_t px = x + i, py = y + j;
            if (c && px >= 0 && py >= 0 && px < m_cx && py < m_cy)
                target[static_cast<size_t>(py) * m_cx + px] = c;
        }
}

void MemoryDisplayDriver::Restore(EAddr addrSaved)
{
    const uint8_t* pb = m_arena.Span(addrSaved, kSavedHead);
    if (!pb)
        return;
    // The head is mapped first to learn the size, then the buffer is mapped again at its full
    // length before any pixel is read.
    int32_t x = LoadI16(pb + 2), y = LoadI16(pb + 4), cx = LoadI16(pb + 6), cy = LoadI16(pb + 8);
    if (cx <= 0 || cy <= 0)
        return;
    pb = m_arena.Span(addrSaved, kSavedHead + static_cast<uint32_t>(cx) * static_cast<uint32_t>(cy));
    if (!pb)
        return;
    for (std::vector<uint8_t>* pTarget : {&m_abPresented, &m_abWorking})
    {
        // The two flag bits are tested separately, so a buffer with both set is written to both
        // pictures, and one with neither changes nothing.
        if (!(pb[0] & (pTarget == &m_abPresented ? 0x1 : 0x2)))
            continue;
        for (int32_t j = 0; j < cy; ++j)
            for (int32_t i = 0; i < cx; ++i)
            {
                int32_t px = x + i, py = y + j;
                if (px >= 0 && py >= 0 && px < m_cx && py < m_cy)
                    (*pTarget)[static_cast<size_t>(py) * m_cx + px] = pb[kSavedHead + j * cx + i];
            }
    }
}

void MemoryDisplayDriver::Update(EAddr)
{
    // The working picture is copied, not swapped, so it keeps its contents and the next drawing
    // continues on top of what was just shown.
    m_abPresented = m_abWorking;
    ++m_cPresents;
}

void MemoryDisplayDriver::SetPalette(EAddr addrPalette, uint32_t iFirst, uint32_t cEntries)
{
    const uint8_t* pb = m_arena.Span(addrPalette, 768);
    if (!pb || iFirst >= 256)
        return;
    // The check on iFirst above keeps this subtraction from wrapping. Starting at 250 with 20
    // entries, 6 are copied: 18 bytes from offset 750, the same offset in source and destination.
    cEntries = std::min(cEntries, 256 - iFirst);
    std::memcpy(&m_abPalette[3 * iFirst], pb + 3 * iFirst, 3 * cEntries);
}

EAddr MemoryDisplayDriver::ReadRect(EAddr addrRect)
{
    const uint8_t* pb = m_arena.Span(addrRect, 8);
    if (!pb)
        return kNullAddr;
    int32_t x = LoadI16(pb), y = LoadI16(pb + 2), cx = LoadI16(pb + 4), cy = LoadI16(pb + 6);
    if (cx <= 0 || cy <= 0)
        return kNullAddr;
    // The new buffer passes to the caller, which gives it back through WriteRect to have it
    // restored and freed.
    EAddr saved = EngineAlloc(m_arena, kSavedHead + static_cast<uint32_t>(cx) * static_cast<uint32_t>(cy));
    if (saved == kNullAddr)
        return kNullAddr;
    uint8_t* pbSaved = m_arena.Host(saved);
    pbSaved[0] = 0x2;
    // The rectangle has the same four 16-bit fields in the same order as the saved head, so it is
    // copied whole to offset 2. Flag 0x2 sends a later restore to the working picture.
    std::memcpy(pbSaved + 2, pb, 8);
    for (int32_t j = 0; j < cy; ++j)
        for (int32_t i = 0; i < cx; ++i)
        {
            int32_t px = x + i, py = y + j;
            if (px >= 0 && py >= 0 && px < m_cx && py < m_cy)
                pbSaved[kSavedHead + j * cx + i] = m_abWorking[static_cast<size_t>(py) * m_cx + px];
        }
    return saved;
}

void MemoryDisplayDriver::WriteRect(EAddr addrSaved)
{
    ArenaBlock block;
    // The address must be the start of a live block, because the block is freed below. An address
    // inside a block is ignored, without restoring or freeing.
    if (!m_arena.Find(addrSaved, block) || block.addr != addrSaved)
        return;
    Restore(addrSaved);
    EngineFree(m_arena, addrSaved);
}

void MemoryDisplayDriver::DragLine(EAddr addrLine)
{
    const uint8_t* pb = m_arena.Span(addrLine, 8);
    if (!pb)
        return;
    // Drawn as a line record in the highest colour.
    EAddr rec = EngineAlloc(m_arena, kLineRecordLength);
    if (rec == kNullAddr)
        return;
    // The eight packed bytes are spread out to the line record's layout, the start point at 0 and
    // the end point at 8. The record is temporary and is freed once Line has read it.
    uint8_t* pbRec = m_arena.Host(rec);
    std::memcpy(pbRec, pb, 4);
    std::memcpy(pbRec + 8, pb + 4, 4);
    pbRec[16] = 255;
    Line(rec);
    EngineFree(m_arena, rec);
}

std::vector<uint8_t> MemoryDisplayDriver::PresentedRGB() const
{
    std::vector<uint8_t> ab(m_abPresented.size() * 3);
    // Colours are looked up at the time of the call, so a palette change alters the result without
    // a new Update. An index of at most 255 ends at byte 767, the last of the palette.
    for (size_t i = 0; i < m_abPresented.size(); ++i)
        std::memcpy(&ab[3 * i], &m_abPalette[3 * m_abPresented[i]], 3);
    return ab;
}

RecordingDisplayDriver::RecordingDisplayDriver(EngineArena& arena, int32_t cx, int32_t cy, uint32_t uFlags)
    : m_arena(arena)
{
    m_addrInfo = MakeDisplayInfo(arena, cx, cy, uFlags);
}

RecordingDisplayDriver::~RecordingDisplayDriver()
{
    EngineFree(m_arena, m_addrInfo);
}

void RecordingDisplayDriver::Record(const char* pszSlot, EAddr addr, uint32_t cb, int32_t iArgument)
{
    Call call{pszSlot, {}, iArgument};
    // The bytes are copied, so later changes in the arena do not alter a recorded call. If the
    // record cannot be mapped the call is still logged, with an empty abRecord.
    if (const uint8_t* pb = m_arena.Span(addr, cb))
        call.abRecord.assign(pb, pb + cb);
    m_calls.push_back(std::move(call));
}

EAddr RecordingDisplayDriver::State(EAddr addr)
{
    Record("state", addr, 5);
    const uint8_t* pb = m_arena.Span(addr, 5);
    return pb && LoadI16(pb + 2) == 0 ? m_addrInfo : kNullAddr;
}
void RecordingDisplayDriver::SpanFill(EAddr addr)
{
    // The head and the crossings of the rows it names, then the rows are left at 0 as a driver must.
    uint8_t* pb = m_arena.Span(addr, kSpanListLength);
    Record("span", addr, kSpanListHead);
    if (!pb)
        return;
    int32_t first = LoadI16(pb), count = LoadI16(pb + 2);
    for (int32_t y = std::max(first, 0); y < first + count && y < static_cast<int32_t>(kSpanRows); ++y)
    {
        uint8_t* pbRow = pb + kSpanListHead + kSpanRow * static_cast<uint32_t>(y);
        // The row is appended to the call that Record has just pushed, and must be copied before
        // its count is cleared or the log would show 0 crossings. A list naming 3 rows is logged
        // as 10 + 3 x 10 = 40 bytes.
        m_calls.back().abRecord.insert(m_calls.back().abRecord.end(), pbRow, pbRow + kSpanRow);
        StoreI16(pbRow, 0);
    }
}
void RecordingDisplayDriver::Line(EAddr addr)
{
    Record("line", addr, kLineRecordLength);
}
EAddr RecordingDisplayDriver::Text(EAddr addr)
{
    Record("text", addr, kTextRecordLength);
    // Nothing is drawn or measured, so callers get null where the memory display would give a text
    // answer.
    return kNullAddr;
}
void RecordingDisplayDriver::Picture(EAddr addr)
{
    Record("picture", addr, 22);
}
void RecordingDisplayDriver::Image(EAddr addr)
{
    Record("image", addr, kImageEntryLength);
}
void RecordingDisplayDriver::Restore(EAddr addr)
{
    Record("restore", addr, kSavedHead);
}
void RecordingDisplayDriver::Update(EAddr addr)
{
    Record("update", addr, 0);
}
void RecordingDisplayDriver::PolygonFill(EAddr addr)
{
    Record("polygon", addr, 4);
}
void RecordingDisplayDriver::CommandBuffer(EAddr addr)
{
    // The CommandBufferRecord: two starts, the length, the suppression counter and the engine flags.
    Record("commands", addr, 18);
}
void RecordingDisplayDriver::WholeView(EAddr addr)
{
    Record("view", addr, 40);
}
void RecordingDisplayDriver::Background(int32_t iArgument)
{
    Record("background", kNullAddr, 0, iArgument);
}
void RecordingDisplayDriver::SetConfiguration(EAddr addr)
{
    Record("configuration", addr, 2);
}
void RecordingDisplayDriver::SetPalette(EAddr addr, uint32_t iFirst, uint32_t cEntries)
{
    // The first entry and the count share one argument, first in the high 16 bits: entry 16 with
    // count 32 is logged as 0x100020. The count has to stay below 65536 for the two to be told
    // apart.
    Record("palette", addr, 768, static_cast<int32_t>(iFirst << 16 | cEntries));
}
EAddr RecordingDisplayDriver::ReadRect(EAddr addr)
{
    Record("readrect", addr, 8);
    return kNullAddr;
}
void RecordingDisplayDriver::WriteRect(EAddr addr)
{
    Record("writerect", addr, kSavedHead);
}
void RecordingDisplayDriver::DragLine(EAddr addr)
{
    Record("dragline", addr, 8);
}

ScriptedKeyboard::ScriptedKeyboard(EngineArena& arena) : m_arena(arena)
{
    m_addrRecord = EngineAllocFixed(arena, kKeyboardRecordLength);
    m_addrKeys = EngineAllocFixed(arena, 256);
    m_addrChars = EngineAllocFixed(arena, 256);
    m_addrEvent = EngineAllocFixed(arena, 4);
    // The state record points to the key array by engine address, so changes made by Press and
    // Release are visible through the record without updating it.
    StoreU32(arena.Host(m_addrRecord) + kKeyboardStateArray, m_addrKeys);
    uint8_t* pbChars = arena.Host(m_addrChars);
    // Key codes are the characters' own codes for letters, digits and space; Enter types 13.
    for (int c = 0; c < 256; ++c)
        pbChars[c] =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' ? static_cast<uint8_t>(c) : 0;
    pbChars[13] = 13;
}

ScriptedKeyboard::~ScriptedKeyboard()
{
    for (EAddr a : {m_addrRecord, m_addrKeys, m_addrChars, m_addrEvent})
        EngineFree(m_arena, a);
}

void ScriptedKeyboard::Press(uint8_t uKey, uint8_t uModifiers)
{
    uint8_t* pbKeys = m_arena.Host(m_addrKeys);
    // The mask clears 0x04, 0x08, 0x10 and 0x20, so marks from the previous press do not carry
    // over. A key at 0x0E pressed again with shift becomes 0x12: down plus shift.
    pbKeys[uKey] = static_cast<uint8_t>((pbKeys[uKey] & ~0x3C) | kKeyStateDown | (uModifiers & 0x30));
    m_arena.Host(m_addrRecord)[kKeyboardModifiers] = uModifiers;
    m_abPending.push_back(uKey);
}

void ScriptedKeyboard::Release(uint8_t uKey)
{
    uint8_t* pbKeys = m_arena.Host(m_addrKeys);
    // The down bit stays set beside the released bit, so a press and release between two polls can
    // still be seen: 0x02 becomes 0x06. Releasing a key that is not down does nothing.
    if (pbKeys[uKey] & kKeyStateDown)
        pbKeys[uKey] |= kKeyStateReleased;
}

uint8_t ScriptedKeyboard::KeyState(uint8_t uKey) const
{
    return m_arena.Host(m_addrKeys)[uKey];
}

EAddr ScriptedKeyboard::KeyEventQuery(EAddr)
{
    // The flag uses the fourth byte of the event block, and the event itself the first three, so
    // asking does not disturb an event already taken. The query removes nothing from the queue.
    m_arena.Host(m_addrEvent)[3] = m_abPending.empty() ? 0 : 1;
    return m_addrEvent + 3;
}

EAddr ScriptedKeyboard::NextKeyEvent(int32_t)
{
    if (m_abPending.empty())
        return kNullAddr;
    // Events leave in the order of the presses. Each one overwrites the same block, so its bytes
    // must be used before the next is taken.
    uint8_t uKey = m_abPending.front();
    m_abPending.erase(m_abPending.begin());
    uint8_t* pb = m_arena.Host(m_addrEvent);
    pb[0] = m_arena.Host(m_addrChars)[uKey];
    pb[1] = uKey;
    pb[2] = m_arena.Host(m_addrRecord)[kKeyboardModifiers];
    return m_addrEvent;
}

ScriptedPointer::ScriptedPointer(EngineArena& arena) : m_arena(arena)
{
    m_addrState = EngineAllocFixed(arena, kPointerStateLength);
}

ScriptedPointer::~ScriptedPointer()
{
    EngineFree(m_arena, m_addrState);
}

void ScriptedPointer::Poll()
{
    // SetButtons changes only the member, so new buttons reach the state record here. SetPosition
    // calls this itself, which makes a move visible at once.
    uint8_t* pb = m_arena.Host(m_addrState);
    StoreI16(pb, m_x);
    StoreI16(pb + 2, m_y);
    StoreU16(pb + 4, m_uButtons);
}

void ScriptedPointer::SetPosition(int16_t x, int16_t y)
{
    m_x = x;
    m_y = y;
    Poll();
}

ScriptedProportional::ScriptedProportional(EngineArena& arena, int16_t cAxes, int16_t cButtons)
    : m_arena(arena), m_cAxes(std::clamp<int16_t>(cAxes, 0, 32)),
      m_cButtons(std::clamp<int16_t>(cButtons, 0, 32)), m_abSettings(kDeviceSettingsLength, 0)
{
    // Room for the 32-bit button word and 32 axes, 68 bytes, whatever the axis count; the clamp to
    // 32 in the initialisers keeps Set inside it.
    m_addrReading = EngineAllocFixed(arena, 4 + 2 * 32);
    m_addrStatus = EngineAllocFixed(arena, 2);
    // The status word starts at 1, offline, so the device does not count as usable before Open.
    StoreU16(arena.Host(m_addrStatus), 1);
}

ScriptedProportional::~ScriptedProportional()
{
    EngineFree(m_arena, m_addrReading);
    EngineFree(m_arena, m_addrStatus);
}

EAddr ScriptedProportional::Open(EAddr addrParameters)
{
    ++m_cOpens;
    m_bOpen = true;
    // The parameter block and the table it names are read through the oracle: a driver trusts no address.
    if (const uint8_t* pb = m_arena.Span(addrParameters, DeviceParameters::kLength))
    {
        // The device number is taken as soon as the parameter block can be read. If the table's
        // settings cannot be, those of an earlier open stay in place.
        m_iDevice = LoadI16(pb + DeviceParameters::kDevice);
        const EAddr table = LoadU32(pb + DeviceParameters::kInputTable);
        if (const uint8_t* pbSettings =
                m_arena.Span(table + kInputTableDeviceSettings, kDeviceSettingsLength))
            m_abSettings.assign(pbSettings, pbSettings + kDeviceSettingsLength);
    }
    // The open is counted and IsOpen turns true even for a device held offline; only the status
    // word tells the engine that it is not usable.
    StoreU16(m_arena.Host(m_addrStatus), m_bOffline ? 1 : 0);
    return m_addrStatus;
}

void ScriptedProportional::Close(int32_t)
{
    ++m_cCloses;
    m_bOpen = false;
    StoreU16(m_arena.Host(m_addrStatus), 1);
}

EAddr ScriptedProportional::Read(int32_t)
{
    // Read answers the same address each time, and Set rewrites that block in place, so the engine
    // sees the latest values.
    return m_addrReading;
}

void ScriptedProportional::Set(uint32_t uButtons, const std::vector<int16_t>& aiAxes)
{
    uint8_t* pb = m_arena.Host(m_addrReading);
    StoreU32(pb, uButtons);
    // Every axis of the device is written: those missing from the list become 0 and surplus values
    // are ignored. With three axes, a list holding only 5 gives 5, 0, 0.
    for (int16_t i = 0; i < m_cAxes; ++i)
        StoreI16(pb + 4 + 2 * i, static_cast<size_t>(i) < aiAxes.size() ? aiAxes[i] : 0);
}

RecordingSound::RecordingSound(EngineArena& arena) : m_arena(arena)
{
    m_addrAnswer = EngineAllocFixed(arena, 4);
}

RecordingSound::~RecordingSound()
{
    EngineFree(m_arena, m_addrAnswer);
}

EAddr RecordingSound::Midi(EAddr addrBlock)
{
    // A count byte and that many MIDI bytes.
    uint8_t cb = 0;
    Call call{true, {}};
    // The count byte is read first because it decides how much to map: a count of 3 records 4
    // bytes, the count included.
    m_arena.Read8(addrBlock, cb);
    if (const uint8_t* pb = m_arena.Span(addrBlock, 1u + cb))
        call.abRecord.assign(pb, pb + 1 + cb);
    m_calls.push_back(std::move(call));
    // Handles start at 1 and go up with every call, even when the block could not be read. Midi
    // and Control share the answer block, so the caller must read it before the next call to
    // either.
    StoreI32(m_arena.Host(m_addrAnswer), m_iNextHandle++);
    return m_addrAnswer;
}

EAddr RecordingSound::Control(EAddr addrRecord)
{
    Call call{false, {}};
    // The control record is 10 packed bytes: a 4-byte handle, a 2-byte command and a 4-byte value.
    // It is logged without being acted on, and the answer is 0 for every command.
    if (const uint8_t* pb = m_arena.Span(addrRecord, 10))
        call.abRecord.assign(pb, pb + 10);
    m_calls.push_back(std::move(call));
    StoreI32(m_arena.Host(m_addrAnswer), 0);
    return m_addrAnswer;
}

} // namespace Quillomere
