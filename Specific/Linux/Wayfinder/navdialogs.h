// The module's dialogs as templates for the host's dialog hook: the about dialog, the property page and the
// help dialog with its clip.
#pragma once

#include "Controls/dialog.h"

#include <cstdint>

namespace Quillomere
{

inline constexpr uint16_t kNavAboutDialog = 1;
inline constexpr uint16_t kNavPropPageDialog = 200;
inline constexpr uint16_t kNavHelpDialog = 1617;
// The help dialog's animation control.
inline constexpr uint16_t kNavHelpAnimationItem = 201;

// The template of that id; null for any other.
const SvxDialogTemplate* NavDialog(uint16_t wId) noexcept;

} // namespace Quillomere
