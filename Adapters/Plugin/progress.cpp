// The plug-in's status text, its layout, and the drawing of both with the logo.
#include "Plugin/progress.h"

#include "Controls/dc.h"

#include <algorithm>
#include <cstdio>

namespace Quillomere
{

namespace
{
// Each byte counts as one status cell, so a multi-byte character in a name widens the result by
// several cells. The length is capped at 1048576 before the cast, which keeps a huge string from
// turning into a small or negative count.
int32_t TextWidth(const std::string& str)
{
    return static_cast<int32_t>(std::min<size_t>(str.size(), 1u << 20)) * kProgressCharWidth;
}

std::string Format(const char* pszFormat, const std::string& strName, long long n)
{
    // The name is cut to 400 bytes, so the fixed words and a 64-bit number of at most 20
    // characters still fit in 600. An empty name must come with a format that takes the number
    // alone, since the arguments are chosen by the name.
    char sz[600];
    if (strName.empty())
        std::snprintf(sz, sizeof(sz), pszFormat, n);
    else
        std::snprintf(sz, sizeof(sz), pszFormat, strName.substr(0, 400).c_str(), n);
    return sz;
}
} // namespace

std::string ProgressText(int32_t iPercent, const std::string& strName, int32_t cxClient, int64_t cbSoFar)
{
    if (iPercent == kProgressLaunching)
        return "Launching Tembrax.";
    // Tested after -1, so this catches every other negative percent, whatever the byte count says.
    if (iPercent < 0)
        return "Cannot launch Tembrax.";
    const bool bBytes = cbSoFar >= 0;
    const long long n = bBytes ? cbSoFar : iPercent;
    std::string str;
    if (!strName.empty())
    {
        str = Format(bBytes ? "Downloading '%s' - %lld bytes." : "Downloading '%s' - %lld%% complete.",
                     strName, n);
        if (TextWidth(str) <= cxClient)
            return str;
    }
    str = Format(bBytes ? "Downloading World - %lld bytes." : "Downloading World - %lld%% complete.", {}, n);
    // At 50 percent this text takes 33 cells and the last fallback 13. That one is returned
    // unmeasured, so it can still be wider than the window.
    if (TextWidth(str) <= cxClient)
        return str;
    return Format(bBytes ? "%lld bytes." : "%lld%% complete.", {}, n);
}

SvxProgressLayout LayoutProgress(int32_t iPercent, const std::string& strName, int32_t cxClient,
                                 int32_t cyClient, int64_t cbSoFar)
{
    SvxProgressLayout layout;
    layout.strText = ProgressText(iPercent, strName, cxClient, cbSoFar);
    const int32_t cxText = TextWidth(layout.strText);
    // Negative when the text is wider than the window, which then loses about as much on the left
    // as on the right.
    const int32_t xText = (cxClient - cxText) / 2;
    if (cxClient >= kLogoWidth && cyClient >= kProgressTextHeight + kLogoHeight)
    {
        // The block is the logo, a gap of one text line and the text. In a lower window the gap
        // alone shrinks, down to zero at the least height admitted above, so the text never
        // overlaps the logo.
        const int32_t cyBlock = std::min(2 * kProgressTextHeight + kLogoHeight, cyClient);
        const int32_t yLogo = (cyClient - cyBlock) / 2;
        layout.fLogo = true;
        layout.rcLogo = {(cxClient - kLogoWidth) / 2, yLogo, (cxClient - kLogoWidth) / 2 + kLogoWidth,
                         yLogo + kLogoHeight};
        const int32_t yText = yLogo + cyBlock - kProgressTextHeight;
        layout.rcText = {xText, yText, xText + cxText, yText + kProgressTextHeight};
    }
    else
    {
        const int32_t yText = (cyClient - kProgressTextHeight) / 2;
        layout.rcText = {xText, yText, xText + cxText, yText + kProgressTextHeight};
    }
    return layout;
}

SvxProgressLayout DrawProgress(CvxCanvas& canvas, int32_t iPercent, const std::string& strName,
                               int64_t cbSoFar)
{
    SvxProgressLayout layout = LayoutProgress(iPercent, strName, canvas.Width(), canvas.Height(), cbSoFar);
    CvxDC dc(canvas);
    dc.FillRect(canvas.Bounds(), kProgressGrey);
    if (layout.fLogo)
    {
        // Our logo: a dark band with a lighter inner panel.
        dc.FillRect(layout.rcLogo, SvxRGBA{32, 48, 96, 255});
        const SvxRect& rc = layout.rcLogo;
        dc.FillRect({rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4}, SvxRGBA{64, 96, 176, 255});
    }
    DrawStatusText(dc, layout.rcText.left, layout.rcText.top, layout.strText, SvxRGBA{0, 0, 0, 255});
    return layout;
}

} // namespace Quillomere
