// RXL's window and screen functions.
#include "Rxl/windowfunctions.h"

#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/enginestate.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <algorithm>
#include <utility>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using RxlObjects::kRo;
using RxlObjects::kRw;

// Lets a program choose, change and draw windows on the engine's display. Current gives the link's
// copy of the current window, which the size, scale and visibility functions work on, while Record
// looks a window up by number. Functions that change something pop all their arguments first and
// only then test Acting, so the stack stays level when nothing is done. Window clears and
// rectangles go through Fill, and drawing is reported with DrewDirectly afterwards.
constexpr uint32_t kFlagsByte = WindowField::kWindowFlags;
constexpr uint32_t kDisplayWidth = 0, kDisplayHeight = 2, kDisplayFlags = 8;
constexpr uint32_t kFillsPolygons = 0x01;
constexpr int16_t kNextDisplayMode = 109, kPreviousDisplayMode = 110;
// 1.0 in the view scales; 0x10000000 in AspectScale is its square.
constexpr int32_t kOne = 0x4000;

// Guards the functions that change or draw: the program must still be running and the engine must
// be in its running mode.
bool Acting(RxlInterpreter& rxl)
{
    return rxl.Running() && rxl.Link().RunMode() == kRunModeRunning;
}

// The current window's copy, which the functions read and write.
uint8_t* Current(RxlInterpreter& rxl)
{
    // cb starts at 0, so a record that is absent or shorter than the head gives null. With the
    // test passed, each head field may be read.
    uint32_t cb = 0;
    const EAddr record = rxl.Link().WindowRecord(-1, cb);
    return cb >= kWindowHeadLength ? rxl.DataBytes(record, kWindowHeadLength) : nullptr;
}

// Window n's record by number.
uint8_t* Record(RxlInterpreter& rxl, int32_t n)
{
    uint32_t cb = 0;
    // Negative numbers are stopped here because -1 asks the link for the current window's copy.
    const EAddr record = n >= 0 ? rxl.Link().WindowRecord(n, cb) : kNullAddr;
    return cb >= kWindowHeadLength ? rxl.DataBytes(record, kWindowHeadLength) : nullptr;
}

void GetWindow(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, rxl.Link().WindowNumbers()[0]);
}

void SetWindow(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    RxlEngineLink& link = rxl.Link();
    // The numbers are taken before the switch below, so current still names the old window.
    const auto [current, first, highest] = link.WindowNumbers();
    // Besides the range, the window's record must exist; otherwise the call does nothing.
    if (!Acting(rxl) || n < 0 || n > highest || !Record(rxl, n))
        return;
    const int16_t target = static_cast<int16_t>(n);
    // The old window's group is kept to tell after the switch whether the group changed.
    const int16_t before = link.WindowGroupOf(current);
    if (!link.MakeWindowCurrent(target))
        return;
    // With a single group every window is in the same one.
    if (link.WindowGroupOf(target) == before)
        return;
    link.ShowWindowGroup(target);
    const uint8_t* pbTarget = Record(rxl, target);
    // The layout is selected only for the first window or one that starts a group. The record is
    // fetched after the switch, and may be null.
    if (target == first || (pbTarget && (pbTarget[kFlagsByte] & kWindowGroupStart)))
        link.SelectWindowLayout(target);
}

// References into the current window's copy.
template <uint32_t Offset, int16_t Type>
void CurrentField(RxlInterpreter& rxl)
{
    uint32_t cb = 0;
    const EAddr record = rxl.Link().WindowRecord(-1, cb);
    // A missing or short record gives a null reference, not a bare offset.
    rxl.PushPointer(Type, cb >= kWindowHeadLength ? record + Offset : kNullAddr);
}

// The arguments are pushed as cx, cy, w, h and so come off in reverse.
void SetWindowSize(RxlInterpreter& rxl)
{
    const int32_t h = rxl.PopAs(kInteger);
    const int32_t w = rxl.PopAs(kInteger);
    const int32_t cy = rxl.PopAs(kInteger);
    const int32_t cx = rxl.PopAs(kInteger);
    uint8_t* pb = Current(rxl);
    if (!Acting(rxl) || !pb)
        return;
    StoreI16(pb + WindowField::kCentreX, static_cast<int16_t>(cx));
    StoreI16(pb + WindowField::kCentreY, static_cast<int16_t>(cy));
    StoreU16(pb + WindowField::kScaleX, static_cast<uint16_t>(w));
    StoreU16(pb + WindowField::kScaleY, static_cast<uint16_t>(h));
    // Called last, when all four fields hold their new values.
    rxl.Link().SetupWindow();
}

void AspectScale(RxlInterpreter& rxl)
{
    uint8_t* pb = Current(rxl);
    if (!Acting(rxl) || !pb)
        return;
    const int32_t width = LoadU16(pb + WindowField::kScaleX), height = LoadU16(pb + WindowField::kScaleY);
    // A height of 0 would divide by zero below; the scales then keep their values.
    if (height == 0)
        return;
    // The longer side keeps the scale 1.0; the other is shortened by the aspect.
    const int32_t r = width * kOne / height;
    // For 320 by 200, r is 26214, so x becomes 268435456 / 26214 = 10240 and y stays 16384. For
    // 200 by 320, r is 10240 and becomes y, with x at 16384. Even a width of 65535 times 16384
    // fits in 32 bits.
    const int32_t x = r <= kOne ? kOne : (r > 0 ? 0x10000000 / r : kOne);
    const int32_t y = r <= kOne ? r : kOne;
    StoreI16(pb + WindowField::kViewScaleX, static_cast<int16_t>(x));
    StoreI16(pb + WindowField::kViewScaleY, static_cast<int16_t>(y));
}

// Changes only the hidden bit of the current copy; the window's other flags are kept.
template <bool Hide>
void ShowWindow(RxlInterpreter& rxl)
{
    uint8_t* pb = Current(rxl);
    if (!Acting(rxl) || !pb)
        return;
    pb[kFlagsByte] =
        static_cast<uint8_t>(Hide ? pb[kFlagsByte] | kWindowHidden : pb[kFlagsByte] & ~kWindowHidden);
}

void WindowShown(RxlInterpreter& rxl)
{
    const uint8_t* pb = Current(rxl);
    // Shown is -1, with all bits set, and not 1; without a window record the answer is 0.
    rxl.PushTyped(kInteger, pb && (pb[kFlagsByte] & kWindowHidden) == 0 ? -1 : 0);
}

void SetActive(RxlInterpreter& rxl)
{
    // The argument is dropped, and only the stack changes.
    rxl.PopAs(kInteger);
}

const uint8_t* DisplayInfo(RxlInterpreter& rxl)
{
    // 12 bytes reach to the end of the 4-byte flags at byte 8.
    return rxl.DataBytes(rxl.Link().Cell(RxlCell::DisplayInfo), kDisplayFlags + 4);
}

// A rectangle straight onto the current display: as a polygon when the display fills polygons itself,
// else in spans.
void Fill(RxlInterpreter& rxl, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour)
{
    const uint8_t* pbInfo = DisplayInfo(rxl);
    // Without display information the spans are used. FillSpans takes both y values before the x
    // values, unlike FillPolygon.
    if (pbInfo && (LoadU32(pbInfo + kDisplayFlags) & kFillsPolygons))
        rxl.Link().FillPolygon(x0, y0, x1, y1, colour);
    else
        rxl.Link().FillSpans(y0, y1, x0, x1, colour);
}

void ClearScreen(RxlInterpreter& rxl)
{
    const int32_t colour = rxl.PopAs(kInteger);
    if (!Acting(rxl))
        return;
    rxl.Link().ClearScreens(static_cast<uint8_t>(colour));
    rxl.Link().DrewDirectly(true);
}

void ClearWindow(RxlInterpreter& rxl)
{
    const int32_t colour = rxl.PopAs(kInteger);
    const uint8_t* pb = Current(rxl);
    if (!Acting(rxl) || !pb)
        return;
    // The area is the window's clip rectangle, and only the colour's low 8 bits are used.
    Fill(rxl, LoadI16(pb + WindowField::kClipLeft), LoadI16(pb + WindowField::kClipTop),
         LoadI16(pb + WindowField::kClipRight), LoadI16(pb + WindowField::kClipBottom),
         static_cast<uint8_t>(colour));
    rxl.Link().DrewDirectly(true);
}

void DrawRectangle(RxlInterpreter& rxl)
{
    const int32_t flags = rxl.PopAs(kInteger);
    const int32_t colour = rxl.PopAs(kInteger);
    int32_t y1 = rxl.PopAs(kInteger);
    int32_t x1 = rxl.PopAs(kInteger);
    int32_t y0 = rxl.PopAs(kInteger);
    int32_t x0 = rxl.PopAs(kInteger);
    const uint8_t* pbInfo = DisplayInfo(rxl);
    if (!Acting(rxl) || !pbInfo)
        return;
    // The corners may come in any order. They must be sorted before the test below, which takes x0
    // and y0 as the smaller ones.
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    const int32_t width = LoadI16(pbInfo + kDisplayWidth), height = LoadI16(pbInfo + kDisplayHeight);
    // A rectangle wholly off the display must leave here, since clamping would turn it into a line
    // along the edge.
    if (x1 < 0 || y1 < 0 || x0 >= width || y0 >= height)
        return;
    // On a width of 640, x from -20 to 700 becomes 0 to 639. The inner max keeps the upper bound
    // from falling below 0, which std::clamp does not allow.
    const auto clampX = [&](int32_t x) { return std::clamp(x, 0, std::max(width - 1, 0)); };
    const auto clampY = [&](int32_t y) { return std::clamp(y, 0, std::max(height - 1, 0)); };
    Fill(rxl, clampX(x0), clampY(y0), clampX(x1), clampY(y1), static_cast<uint8_t>(colour));
    // Bit 0 of flags is passed on; the other bits are not read.
    rxl.Link().DrewDirectly((flags & 1) != 0);
}

template <int16_t Code>
void DisplayMode(RxlInterpreter& rxl)
{
    if (!Acting(rxl))
        return;
    // The code fills the low 16 bits of the command; the cast through uint16_t keeps sign bits out
    // of the family's part.
    rxl.Link().DispatchCommand(static_cast<uint32_t>(kEngineCommandFamily) | static_cast<uint16_t>(Code));
    rxl.Link().RestoreFrameAfterModeChange();
}

template <uint32_t Offset>
void ScreenSize(RxlInterpreter& rxl)
{
    const uint8_t* pbInfo = DisplayInfo(rxl);
    // Without display information the size is 0.
    rxl.PushTyped(kInteger, pbInfo ? LoadI16(pbInfo + Offset) : 0);
}

} // namespace

void RegisterRxlWindowFunctions(RxlInterpreter& interpreter)
{
    constexpr int16_t kRoI16 = kRo | kShort, kRoU16 = kRo | kShort | kUnsigned, kRwI16 = kRw | kShort;
    // The type in each CurrentField entry decides what a program may do: the view scales and zoom
    // are kRw, the other fields kRo.
    const std::pair<uint16_t, RxlHandler> handlers[] = {
        {640, &GetWindow},
        {641, &SetWindow},
        {642, &CurrentField<WindowField::kNextWindow, kRoI16>},
        {643, &SetWindowSize},
        {644, &CurrentField<WindowField::kScaleX, kRoU16>},
        {645, &CurrentField<WindowField::kScaleY, kRoU16>},
        {646, &CurrentField<WindowField::kCentreX, kRoU16>},
        {647, &CurrentField<WindowField::kCentreY, kRoU16>},
        {648, &CurrentField<WindowField::kInitialWidth, kRoU16>},
        {649, &CurrentField<WindowField::kInitialHeight, kRoU16>},
        {650, &CurrentField<WindowField::kInitialCentreX, kRoU16>},
        {651, &CurrentField<WindowField::kInitialCentreY, kRoU16>},
        {652, &CurrentField<WindowField::kViewScaleX, kRwI16>},
        {653, &CurrentField<WindowField::kViewScaleY, kRwI16>},
        {654, &CurrentField<WindowField::kZoom, kRwI16>},
        {655, &AspectScale},
        {656, &ShowWindow<true>},
        {657, &ShowWindow<false>},
        {658, &WindowShown},
        {659, &SetActive},
        {660, &ClearWindow},
        {661, &ClearScreen},
        {662, &DrawRectangle},
        {664, &DisplayMode<kPreviousDisplayMode>},
        {665, &DisplayMode<kNextDisplayMode>},
        {666, &ScreenSize<kDisplayHeight>},
        {667, &ScreenSize<kDisplayWidth>},
    };
    for (const auto& [opcode, handler] : handlers)
        interpreter.SetHandler(opcode, handler);
}

} // namespace Quillomere
