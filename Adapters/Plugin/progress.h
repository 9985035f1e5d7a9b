// The plug-in's status drawing: the text for a download's progress or the launch, its fallbacks when it is
// too wide, and where the text and the logo go in the window.
#pragma once

#include "Controls/canvas.h"
#include "Controls/geometry.h"
#include "Shared/statustext.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

// Percent -1: launching; any other negative percent: the player could not be launched.
inline constexpr int32_t kProgressLaunching = -1;
inline constexpr int32_t kProgressCannotLaunch = -2;
// The status font's cell: every character is this wide, every line this high.
inline constexpr int32_t kProgressCharWidth = kStatusCharWidth;
inline constexpr int32_t kProgressTextHeight = kStatusTextHeight;
inline constexpr int32_t kLogoWidth = 158;
inline constexpr int32_t kLogoHeight = 50;
// The window's background and the text's.
inline constexpr SvxRGBA kProgressGrey{191, 191, 191, 255};

// What the window shows: for percent >= 0 the download text, else the launch texts. A negative byte count
// means the total is known; otherwise the text gives the bytes so far in place of a percentage.
std::string ProgressText(int32_t iPercent, const std::string& strName, int32_t cxClient,
                         int64_t cbSoFar = -1);

struct SvxProgressLayout
{
    std::string strText;
    SvxRect rcText;
    bool fLogo = false;
    SvxRect rcLogo;
};
SvxProgressLayout LayoutProgress(int32_t iPercent, const std::string& strName, int32_t cxClient,
                                 int32_t cyClient, int64_t cbSoFar = -1);
// Fills the canvas grey and draws the logo and the text where the layout puts them.
SvxProgressLayout DrawProgress(CvxCanvas& canvas, int32_t iPercent, const std::string& strName,
                               int64_t cbSoFar = -1);

} // namespace Quillomere
