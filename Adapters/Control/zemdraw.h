// What the control shows while the player is not drawing: the download, error and launch texts with their
// shorter forms, the logo above them, and where both go in the bounds.
#pragma once

#include "Controls/canvas.h"
#include "Controls/geometry.h"
#include "Shared/statustext.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

// The status font's cell: every character this wide, every line this high.
inline constexpr int32_t kZemCharWidth = kStatusCharWidth;
inline constexpr int32_t kZemTextHeight = kStatusTextHeight;
inline constexpr int32_t kZemLogoWidth = 158;
inline constexpr int32_t kZemLogoHeight = 50;

struct SvxZemDrawState
{
    bool fUserMode = true;
    bool fFrameWindow = false;
    int32_t iReadyState = 1;
    bool fCannotLaunch = false;
    bool fPlayerProcess = false;
    uint32_t uStatus = 0;
    uint64_t cbProgress = 0;
    uint64_t cbMax = 0;
    std::string strWorld;
    uint32_t uBackColour = 0xFFFFFF; // colour references
    uint32_t uForeColour = 0;
};

struct SvxZemDrawing
{
    bool fDrawn = false; // false: the player draws, or there is nothing to show
    std::string strText;
    SvxRect rcText;
    bool fLogo = false;
    SvxRect rcLogo;
};

// The shown percentage: progress x 100 / maximum in 64-bit arithmetic, at most 100; 0 while nothing arrived.
uint64_t ZemPercent(uint64_t cbProgress, uint64_t cbMax);
// The text for the state in that width (empty in design mode).
std::string ZemStatusText(const SvxZemDrawState& state, int32_t cxBounds);
SvxZemDrawing LayoutZemDrawing(const SvxZemDrawState& state, const SvxRect& rcBounds);
// Fills the bounds with the back colour and draws the logo and the text where the layout puts them.
SvxZemDrawing DrawZem(CvxCanvas& canvas, const SvxZemDrawState& state, const SvxRect& rcBounds);

} // namespace Quillomere
