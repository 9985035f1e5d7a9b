// The module's drawn pictures: the control's icon (resource 1) and the help clip (resource 1618), a pointer
// that presses on a pad and drags across it, drawn frame by frame when asked for.
#pragma once

#include "Controls/canvas.h"

#include <cstdint>

namespace Quillomere
{

inline constexpr uint16_t kNavIcon = 1;
inline constexpr uint16_t kNavHelpClip = 1618;
inline constexpr int32_t kcNavHelpClipFrames = 16;
inline constexpr SvxSize kNavHelpClipSize{160, 96};

CvxCanvas NavIconPicture();
// Frame i (0 to kcNavHelpClipFrames - 1) of the help clip; an empty canvas for any other index.
CvxCanvas NavHelpClipFrame(int32_t i);

} // namespace Quillomere
