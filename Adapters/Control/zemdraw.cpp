// The control's texts, their layout and their drawing.
#include "Control/zemdraw.h"

#include "Controls/dc.h"

#include <algorithm>
#include <cstdio>

namespace Quillomere
{

namespace
{
int64_t TextWidth(const std::string& str)
{
    return static_cast<int64_t>(str.size()) * kZemCharWidth;
}

std::string Printf(const char* pszFormat, const std::string& strName, unsigned long long n)
{
    char sz[700];
    if (strName.empty())
        std::snprintf(sz, sizeof(sz), pszFormat, n);
    else
        std::snprintf(sz, sizeof(sz), pszFormat, strName.substr(0, 512).c_str(), n);
    return sz;
}

SvxRGBA ColourOf(uint32_t uColorRef)
{
    return {static_cast<uint8_t>(uColorRef & 0xFF), static_cast<uint8_t>(uColorRef >> 8 & 0xFF),
            static_cast<uint8_t>(uColorRef >> 16 & 0xFF), 255};
}
} // namespace

uint64_t ZemPercent(uint64_t cbProgress, uint64_t cbMax)
{
    if (cbProgress == 0 || cbMax == 0)
        return 0;
    if (cbProgress >= cbMax)
        return 100;
    // Below the maximum the quotient is under 100; the product is formed in 128 bits so that it never wraps.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(cbProgress) * 100 / cbMax);
}

std::string ZemStatusText(const SvxZemDrawState& state, int32_t cxBounds)
{
    if (!state.fUserMode)
        return {};
    const std::string& strWorld = state.strWorld;
    if (state.uStatus >= 100)
    {
        if (!strWorld.empty())
        {
            std::string str = Printf("Error Downloading '%s' - World Not Found.", strWorld, 0);
            if (TextWidth(str) <= cxBounds)
                return str;
        }
        return "Error Downloading World - World Not Found.";
    }
    if (state.fPlayerProcess)
        return state.fCannotLaunch ? "Cannot launch Tembrax." : "Launching Tembrax.";
    // A transfer that gives no total shows the bytes so far.
    const bool bBytes = state.cbMax == 0 && state.cbProgress != 0;
    const unsigned long long n = bBytes ? state.cbProgress : ZemPercent(state.cbProgress, state.cbMax);
    if (!strWorld.empty())
    {
        std::string str = Printf(
            bBytes ? "Downloading '%s' - %llu bytes." : "Downloading '%s' - %llu%% complete.", strWorld, n);
        if (TextWidth(str) <= cxBounds)
            return str;
    }
    std::string str =
        Printf(bBytes ? "Downloading World - %llu bytes." : "Downloading World - %llu%% complete.", {}, n);
    if (TextWidth(str) <= cxBounds)
        return str;
    return Printf(bBytes ? "%llu bytes." : "%llu%% complete.", {}, n);
}

SvxZemDrawing LayoutZemDrawing(const SvxZemDrawState& state, const SvxRect& rcBounds)
{
    SvxZemDrawing drawing;
    if (state.fFrameWindow || (state.fUserMode && state.iReadyState == 4 && !state.fCannotLaunch))
        return drawing;
    drawing.fDrawn = true;
    const int32_t cx = rcBounds.Width(), cy = rcBounds.Height();
    drawing.strText = ZemStatusText(state, cx);
    const int32_t cyText = state.fUserMode ? kZemTextHeight : 0;
    const int32_t cxText = static_cast<int32_t>(std::min<int64_t>(TextWidth(drawing.strText), 1 << 24));
    const int32_t xText = rcBounds.left + (cx - cxText) / 2;
    if (cx > kZemLogoWidth - 1 && cy >= cyText + kZemLogoHeight)
    {
        const int32_t cyBlock = std::min(2 * cyText + kZemLogoHeight, cy);
        const int32_t yLogo = rcBounds.top + (cy - cyBlock) / 2;
        const int32_t xLogo = rcBounds.left + (cx - kZemLogoWidth) / 2;
        drawing.fLogo = true;
        drawing.rcLogo = {xLogo, yLogo, xLogo + kZemLogoWidth, yLogo + kZemLogoHeight};
        const int32_t yText = yLogo + cyBlock - cyText;
        drawing.rcText = {xText, yText, xText + cxText, yText + cyText};
    }
    else
    {
        const int32_t yText = rcBounds.top + (cy - cyText) / 2;
        drawing.rcText = {xText, yText, xText + cxText, yText + cyText};
    }
    return drawing;
}

SvxZemDrawing DrawZem(CvxCanvas& canvas, const SvxZemDrawState& state, const SvxRect& rcBounds)
{
    SvxZemDrawing drawing = LayoutZemDrawing(state, rcBounds);
    if (!drawing.fDrawn)
        return drawing;
    CvxDC dc(canvas);
    dc.FillRect(rcBounds, ColourOf(state.uBackColour));
    if (drawing.fLogo)
    {
        // Our logo: a dark band with a lighter inner panel.
        const SvxRect& rc = drawing.rcLogo;
        dc.FillRect(rc, SvxRGBA{32, 48, 96, 255});
        dc.FillRect({rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4}, SvxRGBA{64, 96, 176, 255});
    }
    if (drawing.rcText.Height() > 0)
        DrawStatusText(dc, drawing.rcText.left, drawing.rcText.top, drawing.strText,
                       ColourOf(state.uForeColour));
    return drawing;
}

} // namespace Quillomere
