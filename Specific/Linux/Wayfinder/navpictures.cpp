// Drawing the icon and the help clip: flat shapes into 32-bit pictures.
#include "Wayfinder/navpictures.h"

#include <algorithm>
#include <cstdlib>

namespace Quillomere
{
namespace
{

constexpr SvxRGBA kFace{192, 192, 192, 255};
constexpr SvxRGBA kPad{96, 112, 160, 255};
constexpr SvxRGBA kPadPressed{64, 80, 136, 255};
constexpr SvxRGBA kBlack{0, 0, 0, 255};
constexpr SvxRGBA kWhite{255, 255, 255, 255};

void FillRect(CvxCanvas& canvas, const SvxRect& rc, SvxRGBA colour)
{
    const SvxRect rcPart = Intersect(rc, canvas.Bounds());
    for (int32_t y = rcPart.top; y < rcPart.bottom; ++y)
        for (int32_t x = rcPart.left; x < rcPart.right; ++x)
            canvas.At(x, y) = colour;
}

// The arrow pointer with its tip at the point: a white arrow with a black outline, 12 pixels high.
void DrawPointer(CvxCanvas& canvas, SvxPoint ptTip)
{
    constexpr int32_t kHeight = 12;
    for (int32_t dy = 0; dy < kHeight; ++dy)
        for (int32_t dx = 0; dx <= dy * 2 / 3; ++dx)
        {
            const int32_t x = ptTip.x + dx;
            const int32_t y = ptTip.y + dy;
            if (!canvas.Bounds().Contains({x, y}))
                continue;
            const bool fEdge = dx == 0 || dx == dy * 2 / 3 || dy == kHeight - 1;
            canvas.At(x, y) = fEdge ? kBlack : kWhite;
        }
}

} // namespace

CvxCanvas NavIconPicture()
{
    CvxCanvas icon(32, 32, kFace);
    FillRect(icon, {4, 10, 28, 22}, kPad);
    DrawPointer(icon, {14, 12});
    return icon;
}

CvxCanvas NavHelpClipFrame(int32_t i)
{
    if (i < 0 || i >= kcNavHelpClipFrames)
        return {};
    CvxCanvas frame(kNavHelpClipSize.cx, kNavHelpClipSize.cy, kFace);
    const SvxRect rcPad{40, 28, 120, 68};
    // The pointer comes to the pad's centre, presses, then drags right and back while pressed.
    constexpr int32_t kcApproach = 4;
    const bool fPressed = i >= kcApproach;
    FillRect(frame, rcPad, fPressed ? kPadPressed : kPad);
    const SvxPoint ptCentre{80, 48};
    SvxPoint ptTip = ptCentre;
    if (!fPressed)
        ptTip = {ptCentre.x - (kcApproach - i) * 12, ptCentre.y + (kcApproach - i) * 6};
    else
    {
        const int32_t iDrag = i - kcApproach; // 0 to 11: out to the right and back
        const int32_t iOffset = 6 - std::abs(iDrag - 6);
        ptTip = {ptCentre.x + iOffset * 5, ptCentre.y};
        // The drag's direction shows as a bar from the centre to the pointer.
        FillRect(frame, {ptCentre.x, ptCentre.y - 1, ptTip.x, ptCentre.y + 2}, kWhite);
    }
    DrawPointer(frame, ptTip);
    return frame;
}

} // namespace Quillomere
