// Dialog templates as the host's dialog hook takes them: the caption, the place and size in dialog units,
// the font, and the items in the order they are created, each with its id, text and rectangle in dialog
// units.
#pragma once

#include "Controls/geometry.h"
#include "Controls/resources.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Quillomere
{

enum class EvxDialogItemKind : int32_t
{
    Static,            // text
    Icon,              // the icon resource wResource
    DefaultPushButton, // ends the dialog with its id
    // Plays the clip resource wResource by itself, centred and transparent; a clip that cannot be opened
    // ends the dialog at once with 0.
    Animation,
};

struct SvxDialogItem
{
    EvxDialogItemKind eKind;
    uint16_t wId;
    std::u16string_view strText;
    SvxRect rcUnits;
    uint16_t wResource = 0;
};

struct SvxDialogTemplate
{
    uint16_t wId;
    std::u16string_view strCaption;
    // A child dialog (a property page) has no frame of its own; the others are modal frames with a caption
    // and a system menu.
    bool fChild;
    SvxRect rcUnits;
    std::u16string_view strFont;
    int32_t iPointSize;
    std::span<const SvxDialogItem> aItems;
    // Where the icons and clips come from.
    const CvxResourceTable* pResources = nullptr;
};

} // namespace Quillomere
