// The dialog templates, placed in dialog units.
#include "Wayfinder/navdialogs.h"

#include "Wayfinder/navpictures.h"
#include "Wayfinder/navresources.h"

namespace Quillomere
{
namespace
{

using enum EvxDialogItemKind;

// The id of items nothing refers to.
constexpr uint16_t kStaticId = 0xFFFF;
constexpr uint16_t kOk = 1;
constexpr std::u16string_view kFont = u"MS Sans Serif";

constexpr SvxRect Units(int32_t x, int32_t y, int32_t cx, int32_t cy) noexcept
{
    return SvxRect::FromSize({x, y}, {cx, cy});
}

constexpr SvxDialogItem kAboutItems[] = {
    {Icon, kStaticId, u"", Units(10, 10, 20, 20), kNavIcon},
    {Static, kStaticId, u"Wayfinder Control, Version 1.0", Units(40, 10, 170, 8)},
    {Static, kStaticId, u"Walk, fly and examine worlds from one bar", Units(40, 25, 170, 8)},
    {DefaultPushButton, kOk, u"OK", Units(221, 7, 32, 14)},
};

constexpr SvxDialogItem kPropPageItems[] = {
    {Static, kStaticId, u"Controls for the properties of the Wayfinder control belong on this dialog.",
     Units(7, 25, 229, 16)},
};

constexpr SvxDialogItem kHelpItems[] = {
    {Static, kStaticId, u"Click-and-drag the icons on the navigation bar to move around the world",
     Units(7, 7, 172, 23)},
    {Animation, kNavHelpAnimationItem, u"", Units(7, 30, 172, 75), kNavHelpClip},
};

} // namespace

const SvxDialogTemplate* NavDialog(uint16_t wId) noexcept
{
    static const SvxDialogTemplate aDialogs[] = {
        {kNavAboutDialog, u"About Wayfinder Control", false, Units(34, 22, 260, 55), kFont, 8, kAboutItems,
         &NavModuleResources()},
        {kNavPropPageDialog, u"", true, Units(0, 0, 250, 62), kFont, 8, kPropPageItems,
         &NavModuleResources()},
        {kNavHelpDialog, u"Navigation Bar Help", false, Units(0, 0, 186, 112), kFont, 8, kHelpItems,
         &NavModuleResources()},
    };
    for (const SvxDialogTemplate& dialog : aDialogs)
        if (dialog.wId == wId)
            return &dialog;
    return nullptr;
}

} // namespace Quillomere
