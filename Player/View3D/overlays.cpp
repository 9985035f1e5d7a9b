// The window's instruments after the scene: bar gauges and dials bound to the instrument values.
#include "View3D/view3d.h"

#include "Engine/Maths/angles.h"
#include "Engine/Maths/numbertext.h"
#include "Engine/bytes.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>

namespace Quillomere
{

namespace
{
// Draws instruments over the finished scene from a window record's item list, and separately a
// banner with an optional logo. DrawWindowOverlays walks the items, compares the value and style
// stored in an item with the current instrument tables, records the new pair and passes changed
// items to the drawer for their kind. Numbers and texts end in DrawString, bars and the dial in
// FillRect and DrawLine, pictures in the display driver. Text buffers and the line record are
// arena blocks allocated on first use and kept in members, so later calls reuse them.
constexpr uint8_t kRunModeEditing = 64;
constexpr uint16_t kNoInstrument = 0xFFFF;
namespace Item
{
// Byte offsets within one instrument item. Position, size, kind and number are 16-bit, value and
// style 32-bit. The last two remember what was last handled, which is how a change is noticed.
constexpr uint32_t kX = 0, kY = 2, kWidth = 4, kHeight = 6, kKind = 8, kNumber = 10, kValue = 12, kStyle = 16;
}
// The order matters: DrawWindowOverlays tests ranges, with kinds up to kBinary as numbers,
// kBarFromLeft to kDial as gauges, and kFirstAddInKind upwards left to the hook.
enum InstrumentKind : uint16_t
{
    kDecimal = 0,
    kHex = 1,
    kBinary = 2,
    kText = 3,
    kPicture = 4,
    kBarFromLeft = 5,
    kBarFromRight = 6,
    kBarFromBottom = 7,
    kBarFromTop = 8,
    kDial = 9,
    kFirstAddInKind = 10,
};
// Byte 0 is the lowest: for style 0x11223344, k = 3 gives 0x11 and k = 0 gives 0x44. k must stay
// within 0 to 3, as a shift by 32 or more is undefined.
uint8_t StyleByte(uint32_t style, int k)
{
    return static_cast<uint8_t>(style >> (8 * k));
}
constexpr uint32_t kNumberTextLength = 48;
constexpr uint32_t kDisplayOverlayText = 0x40;
constexpr uint8_t kPictureRestoreFirst = 0x4;
namespace Image
{
constexpr uint32_t kX = 0, kY = 2, kWidth = 4, kHeight = 6, kMode = 12, kSaved = 14, kPixels = 18;
}
} // namespace

uint32_t ViewPipeline::TextExtent(EAddr text) const
{
    // The bytes up to and including the NUL, when the text's block holds one; else 0.
    if (text == kNullAddr)
        return 0;
    ArenaBlock block;
    if (!m_state.arena.Find(text, block))
        return 0;
    const uint8_t* pb = m_state.arena.Span(text, 0);
    // Counts from the text, not from the block's start, so a text may begin inside a block: with a
    // block of 32 bytes at 1000 and a text at 1010, 22 bytes are searched.
    uint32_t cbLeft = static_cast<uint32_t>(block.addr + block.cb - text);
    const void* pNul = pb ? std::memchr(pb, 0, cbLeft) : nullptr;
    // Counting the NUL makes an empty text 1, which keeps it apart from 0 for no usable text.
    return pNul ? static_cast<uint32_t>(static_cast<const uint8_t*>(pNul) - pb) + 1 : 0;
}

void ViewPipeline::DrawNumberItem(uint16_t kind, int32_t x, int32_t y, int32_t w, int32_t v, uint32_t style,
                                  uint8_t flags)
{
    if (m_numberText == kNullAddr)
        m_numberText = EngineAllocFixed(m_state.arena, kNumberTextLength);
    uint8_t* pb = m_state.arena.Host(m_numberText);
    // The field is the item's width in digits; one too wide for the text buffer draws nothing.
    std::span<uint8_t> buffer(pb, kNumberTextLength - 1);
    // For number items the width field holds digits, not pixels; a negative width becomes 0.
    uint16_t code = static_cast<uint16_t>(std::clamp<int32_t>(w, 0, kFormatWidthMask));
    int32_t cb = kind == kDecimal ? FormatDecimal(v, buffer, code)
                 : kind == kHex   ? FormatHex(v, buffer, code)
                                  : FormatBinary(v, buffer, code);
    if (cb < 0)
        return;
    // The formatter was given one byte less than the block holds, which leaves room for this NUL.
    pb[cb] = 0;
    // The style's bytes go out from the top down: byte 3 stands where DrawBanner passes its text
    // colour and byte 1 where it passes the font.
    DrawString(x, y, StyleByte(style, 3), StyleByte(style, 2), StyleByte(style, 1), -1, StyleByte(style, 0),
               flags, m_numberText);
}

void ViewPipeline::DrawTextItem(int32_t x, int32_t y, EAddr text, uint32_t style, uint8_t flags)
{
    // A text the program gave: drawn only when its block holds it up to its NUL.
    if (TextExtent(text) == 0)
        return;
    DrawString(x, y, StyleByte(style, 3), StyleByte(style, 2), StyleByte(style, 1), -1, StyleByte(style, 0),
               flags, text);
}

// iOld is the image number the item held before this change and iNew the current one. Both are
// needed because the old image's entry holds the saved background to put back.
void ViewPipeline::DrawBitmapItem(uint8_t* pbItem, int32_t iOld, int32_t iNew, uint32_t style)
{
    EngineState& s = m_state;
    auto entry = [&](int32_t i) -> uint8_t*
    {
        // Image 0 is refused like an index out of range, and so is an entry without pixels.
        if (i < 1 || static_cast<uint32_t>(i) >= s.views.cImages || s.views.imageTable == kNullAddr)
            return nullptr;
        uint8_t* pb = s.arena.Span(s.views.imageTable + kImageEntryLength * static_cast<uint32_t>(i),
                                   kImageEntryLength);
        return pb && LoadU32(pb + Image::kPixels) != kNullAddr ? pb : nullptr;
    };
    uint8_t* pbNew = entry(iNew);
    if (!pbNew || !s.drivers.pDisplay)
        return;
    // The driver receives just the image entry's address, so the item's position must be copied
    // there first. In return the item takes over the image's size.
    StoreI16(pbNew + Image::kX, LoadI16(pbItem + Item::kX));
    StoreI16(pbNew + Image::kY, LoadI16(pbItem + Item::kY));
    StoreI16(pbItem + Item::kWidth, LoadI16(pbNew + Image::kWidth));
    StoreI16(pbItem + Item::kHeight, LoadI16(pbNew + Image::kHeight));
    uint8_t mode = StyleByte(style, 0);
    // Mode 0 and mode 4 restore without drawing, mode 5 restores and then draws, and mode 1 draws
    // without restoring. Restoring has to come before the new image is drawn, or it could wipe
    // part of it.
    if (mode == 0 || (mode & kPictureRestoreFirst))
        if (uint8_t* pbOld = entry(iOld); pbOld && LoadU32(pbOld + Image::kSaved) != kNullAddr)
            s.drivers.pDisplay->Restore(LoadU32(pbOld + Image::kSaved));
    if ((mode & 3) == 0)
        return;
    StoreI16(pbNew + Image::kMode, s.dialogs.uDirectDrawing ? 2 : mode);
    s.drivers.pDisplay->Image(s.arena.AddressOf(pbNew));
    // A save area is optional. Where there is one, its first byte receives the low two mode bits,
    // here 1 to 3, after the driver call.
    if (EAddr saved = LoadU32(pbNew + Image::kSaved); saved != kNullAddr)
        if (uint8_t* pbSaved = s.arena.Span(saved, 1))
            pbSaved[0] = mode & 3;
}

void ViewPipeline::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour, int32_t depth)
{
    if (!m_state.drivers.pDisplay)
        return;
    if (m_lineRecord == kNullAddr)
        m_lineRecord = EngineAllocFixed(m_state.arena, kLineRecordLength);
    uint8_t* pb = m_state.arena.Host(m_lineRecord);
    // The record is shared by successive lines, so it is cleared first and bytes not set below go
    // out as zero.
    std::fill_n(pb, kLineRecordLength, uint8_t{0});
    // Two end points of 8 bytes, x and y as 16-bit and depth as 32-bit, then the colour at 16.
    // Both ends get the same depth, and coordinates are cut to 16 bits.
    StoreI16(pb, static_cast<int16_t>(x0));
    StoreI16(pb + 2, static_cast<int16_t>(y0));
    StoreI32(pb + 4, depth);
    StoreI16(pb + 8, static_cast<int16_t>(x1));
    StoreI16(pb + 10, static_cast<int16_t>(y1));
    StoreI32(pb + 12, depth);
    pb[16] = colour;
    pb[17] = 0xFF;
    m_state.drivers.pDisplay->Line(m_lineRecord);
}

void ViewPipeline::DrawGaugeFrame(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour)
{
    // Colour 0 means no frame, not a frame in palette entry 0.
    if (colour == 0)
        return;
    FillRect(x, y, x, y + h - 1, colour);
    // Corners are inclusive, hence the - 1: x = 10 and w = 5 put the right edge at column 14.
    FillRect(x + w - 1, y, x + w - 1, y + h - 1, colour);
    FillRect(x, y, x + w - 1, y, colour);
    FillRect(x, y + h - 1, x + w - 1, y + h - 1, colour);
}

void ViewPipeline::DrawBar(uint16_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t v,
                           uint32_t style)
{
    // The fill end along the bar, from v in thousandths; beyond 0..1000 the bar is empty or full.
    auto end = [&](int32_t length)
    {
        if (v < 0)
            return 0;
        if (v > 1000)
            return length - 1;
        // Adding 500 rounds to the nearest pixel: length 64 at v = 500 gives (31500 + 500) / 1000
        // = 32.
        return static_cast<int32_t>((static_cast<int64_t>(length - 1) * v + 500) / 1000);
    };
    // The whole background is painted first, so a falling value leaves nothing of the longer fill
    // behind.
    FillRect(x, y, x + w - 1, y + h - 1, StyleByte(style, 2));
    uint8_t fill = StyleByte(style, 3);
    switch (kind)
    {
    case kBarFromLeft:
        FillRect(x, y, x + end(w), y + h - 1, fill);
        break;
    case kBarFromRight:
        // Measured back from the right edge: x = 10, w = 101, v = 250 gives an end of 25 and fills
        // columns 85 to 110.
        FillRect(x + w - 1 - end(w), y, x + w - 1, y + h - 1, fill);
        break;
    case kBarFromBottom:
        FillRect(x, y + h - 1 - end(h), x + w - 1, y + h - 1, fill);
        break;
    default:
        FillRect(x, y, x + w - 1, y + end(h), fill);
        break;
    }
    // The frame comes last because the fill reaches the outer pixels and would cover it.
    DrawGaugeFrame(x, y, w, h, StyleByte(style, 1));
}

// v is in degrees, and 65536 units make a full turn, so 90 becomes 16384. The 64-bit product is
// needed because v * 65536 leaves 32 bits from 32768 degrees on.
void ViewPipeline::DrawDial(int32_t x, int32_t y, int32_t w, int32_t h, int32_t v, uint32_t style)
{
    // Degrees to a binary angle: 0 points up and angles turn clockwise.
    BinaryAngle a = static_cast<BinaryAngle>((static_cast<int64_t>(v) * 65536) / 360);
    int32_t rx = (w - 1) >> 1, ry = (h - 1) >> 1;
    int32_t cx = x + rx, cy = y + ry;
    FillRect(x, y, x + w - 1, y + h - 1, StyleByte(style, 2));
    // The shift by 14 takes 16384 as 1. With w = 101, rx is 50, and at 90 degrees the hand ends at
    // cx + 50. The vertical part is subtracted because y grows downwards.
    DrawLine(cx, cy, cx + ((Sine(a) * rx) >> 14), cy - ((Cosine(a) * ry) >> 14), StyleByte(style, 3));
    DrawGaugeFrame(x, y, w, h, StyleByte(style, 1));
}

void ViewPipeline::DrawWindowOverlays()
{
    EngineState& s = m_state;
    if (s.views.uRunMode != kRunModeRunning && s.views.uRunMode != kRunModeEditing)
        return;
    LoadWindow();
    uint8_t* pbWindow = s.arena.Host(s.cells.window);
    // The stored count is capped so that the walk stays within kMaxInstrumentItems.
    uint32_t cItems =
        std::min<uint32_t>(LoadU16(pbWindow + WindowField::kInstrumentCount), kMaxInstrumentItems);
    // One block holds kInstrumentCount 32-bit values, followed by as many 32-bit styles under the
    // same numbers.
    const uint8_t* pbValues = s.arena.Host(s.cells.instruments);
    // Texts go out with flags 3 on a display that draws overlay texts itself, unless drawing is direct.
    uint8_t uFlags = (DisplayFlags() & kDisplayOverlayText) && s.dialogs.uDirectDrawing != 1 ? 3 : 2;
    for (uint32_t i = 0; i < cItems; ++i)
    {
        uint8_t* pbItem = pbWindow + kWindowHeadLength + kInstrumentItemLength * i;
        uint16_t kind = LoadU16(pbItem + Item::kKind);
        uint16_t number = LoadU16(pbItem + Item::kNumber);
        // The number indexes both tables, so it is checked before either is read.
        if (kind == kNoInstrument || number >= kInstrumentCount)
            continue;
        int32_t v = LoadI32(pbValues + 4 * number);
        uint32_t style = LoadU32(pbValues + 4 * kInstrumentCount + 4 * number);
        // For a text the value is its address, so this compares addresses, not characters.
        if (v == LoadI32(pbItem + Item::kValue) && style == LoadU32(pbItem + Item::kStyle))
            continue;
        // Read before the store below overwrites it; DrawBitmapItem needs it to find the picture
        // being replaced.
        int32_t iOld = LoadI32(pbItem + Item::kValue);
        StoreI32(pbItem + Item::kValue, v);
        StoreU32(pbItem + Item::kStyle, style);
        int32_t x = LoadI16(pbItem + Item::kX), y = LoadI16(pbItem + Item::kY);
        int32_t w = LoadI16(pbItem + Item::kWidth), h = LoadI16(pbItem + Item::kHeight);
        if (kind >= kFirstAddInKind)
        {
            // The hook gets the item's address, not the value, so the item must be updated before
            // this call. Without a hook the change is still recorded.
            if (s.services.instrumentHook)
                s.services.instrumentHook(s.arena.AddressOf(pbItem), s.cells.window);
            continue;
        }
        // After drawing, a gauge's stored value becomes ~v, for example -501 for 500. That differs
        // from v, so an unchanged instrument fails the comparison on the next pass.
        if (kind >= kBarFromLeft && kind <= kDial)
        {
            if (kind == kDial)
                DrawDial(x, y, w, h, v, style);
            else
                DrawBar(kind, x, y, w, h, v, style);
            // Gauges are drawn again every frame.
            StoreI32(pbItem + Item::kValue, ~v);
        }
        else if (kind <= kBinary)
            DrawNumberItem(kind, x, y, w, v, style, uFlags);
        else if (kind == kText)
            DrawTextItem(x, y, static_cast<EAddr>(v), style, uFlags);
        else if (kind == kPicture)
            DrawBitmapItem(pbItem, iOld, v, style);
    }
}

} // namespace Quillomere

namespace Quillomere
{

namespace
{
// The logo: 134 x 10 pixels as (colour code, run length) pairs row after row, each row ending with the run
// that reaches 134; code 11 is the palette's reddest entry, 1 its darkest, 0 no pixel.
constexpr int32_t kLogoWidth = 134;
constexpr int32_t kLogoHeight = 10;
// The runs of a row must add up to exactly 134, as in 1 + 132 + 1, because DrawLogo moves to the
// next row when x reaches the width and has no row marker to resynchronise on.
constexpr uint8_t kLogoRuns[] = {
    1, 134, // row 0: the top edge
    1, 1,   0,  3,   11, 20,  0,  4, 11, 20, 0,  4, 11, 20, 0,
    4, 11,  20, 0,   4,  11,  20, 0, 4,  11, 5,  0, 4,  1,  1, // 1
    1, 1,   0,  3,   11, 20,  0,  4, 11, 20, 0,  4, 11, 20, 0,
    4, 11,  20, 0,   4,  11,  20, 0, 4,  11, 5,  0, 4,  1,  1, // 2
    1, 1,   0,  132, 1,  1,                                    // 3
    1, 1,   0,  3,   11, 126, 0,  3, 1,  1,                    // 4
    1, 1,   0,  3,   11, 126, 0,  3, 1,  1,                    // 5
    1, 1,   0,  132, 1,  1,                                    // 6
    1, 1,   0,  3,   11, 5,   0,  4, 11, 20, 0,  4, 11, 20, 0,
    4, 11,  20, 0,   4,  11,  20, 0, 4,  11, 20, 0, 4,  1,  1, // 7
    1, 1,   0,  3,   11, 5,   0,  4, 11, 20, 0,  4, 11, 20, 0,
    4, 11,  20, 0,   4,  11,  20, 0, 4,  11, 20, 0, 4,  1,  1, // 8
    1, 134,                                                    // row 9: the bottom edge
};
constexpr int32_t kLogoMinScaleProduct = 15000;
} // namespace

namespace
{
// The banner: up to 17 characters.
constexpr char kBannerText[] = "tembrax player";
// 17 characters and the NUL.
static_assert(sizeof kBannerText <= 18);
constexpr int32_t kBannerWideDisplay = 640;
constexpr int16_t kBannerWideFont = 4;
} // namespace

void ViewPipeline::DrawBanner()
{
    EngineState& s = m_state;
    if (!s.drivers.pDisplay)
        return;
    LoadWindow();
    // The text is copied into the arena once, since DrawString takes an arena address.
    if (m_bannerText == kNullAddr)
    {
        m_bannerText = EngineAllocFixed(s.arena, sizeof kBannerText);
        std::memcpy(s.arena.Host(m_bannerText), kBannerText, sizeof kBannerText);
    }
    // The palette's darkest and brightest greys by the weight 3 r + 6 g + b; the first extreme wins.
    const uint8_t* pbPalette = s.arena.Host(s.cells.palette);
    // Starting bright at -1 lets even black, with weight 0, count as a first match. If the palette
    // has no grey, both indices stay 0.
    int32_t iDark = 0, iBright = 0, dark = INT32_MAX, bright = -1;
    for (int32_t i = 0; i < 256; ++i)
    {
        const uint8_t* c = pbPalette + 3 * i;
        if (c[0] != c[1] || c[1] != c[2])
            continue;
        int32_t w = 3 * c[0] + 6 * c[1] + c[2];
        if (w < dark)
            dark = w, iDark = i;
        if (w > bright)
            bright = w, iBright = i;
    }
    // Drawn before the text so that the text lies on top where they meet.
    if (s.views.iLogoOption != 0)
        DrawLogo();
    const uint8_t* pbInfo =
        s.drivers.displayInfo ? s.arena.Span(s.drivers.displayInfo, DisplayInfoField::kLength) : nullptr;
    int32_t width = pbInfo ? LoadI16(pbInfo + DisplayInfoField::kWidth) : m_clipRight + 1;
    // A width of exactly 640 still uses font 0.
    int16_t font = width > kBannerWideDisplay ? kBannerWideFont : 0;
    // The dark copy goes first, one pixel right of and below the bright one, and shows as its
    // shadow.
    DrawString(width - 1, 2, static_cast<uint8_t>(iDark), 0, font, -1, 2, 2, m_bannerText);
    DrawString(width - 2, 1, static_cast<uint8_t>(iBright), 0, font, -1, 2, 2, m_bannerText);
    s.drivers.pDisplay->Update(kNullAddr);
}

void ViewPipeline::DrawLogo()
{
    LoadWindow();
    // The product must exceed the limit: scales of 150 and 100 give 15000 and draw nothing.
    // Widening to 64 bits keeps the product from overflowing.
    if (static_cast<int64_t>(m_sx) * m_sy <= kLogoMinScaleProduct)
        return;
    // The reddest and the darkest palette entries (the first minimum wins; a value of 0 ends the search).
    const uint8_t* pbPalette = m_state.arena.Host(m_state.cells.palette);
    // Both searches start at entry 1, so entry 0 is not a candidate for either colour.
    int32_t iRed = 1, iDark = 1, bestRed = INT32_MAX, bestDark = INT32_MAX;
    for (int32_t i = 1; i < 256 && bestRed != 0; ++i)
    {
        const uint8_t* c = pbPalette + 3 * i;
        // The 255 keeps the result from going negative: pure red (255, 0, 0) gives 0, the best
        // possible, which is why 0 can end the search.
        int32_t v = c[1] + c[2] - c[0] + 255;
        if (v < bestRed)
            bestRed = v, iRed = i;
    }
    for (int32_t i = 1; i < 256 && bestDark != 0; ++i)
    {
        const uint8_t* c = pbPalette + 3 * i;
        int32_t v = c[0] + c[1] + c[2];
        if (v < bestDark)
            bestDark = v, iDark = i;
    }
    // One cursor runs through the table across the rows; it is not reset per row.
    size_t at = 0;
    for (int32_t row = 0; row < kLogoHeight; ++row)
    {
        // The last row lands one above m_clipBottom: with 199, the rows are 189 to 198.
        int32_t y = m_clipBottom - kLogoHeight + row;
        for (int32_t x = 0; x < kLogoWidth && at + 1 < sizeof kLogoRuns; at += 2)
        {
            uint8_t code = kLogoRuns[at], run = kLogoRuns[at + 1];
            if (code != 0)
                DrawLine(x, y, x + run, y, static_cast<uint8_t>(code == 11 ? iRed : iDark), 20000);
            // Gaps advance x too, though nothing is drawn for them.
            x += run;
        }
    }
}

} // namespace Quillomere
