// The item trees of one control, built from the layout table: per size set the images, animations,
// direction sets, pads, buttons and rows, and either the bar's nine roots (three bar types times three
// navigation modes) that share them or the options bar's full and compact roots; the pads the control moves
// with; the colours last applied to the images; and the help countdown of the control's pads. Every item
// draws into and fires through the window the store was built for, and everything goes with the store.
#pragma once

#include "Wayfinder/navdragarea.h"
#include "Wayfinder/navlayouttable.h"

#include "Controls/window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace Quillomere
{

class CNavImage;
class CNavItem;
class CNavItemGroup;

inline constexpr int32_t kcNavBarTypes = 3;
inline constexpr int32_t kcNavModes = 3;
// The control's movement areas: strafe pad, walk pad, look pad of walk mode, look pad of fly mode, examine
// rotate pad, examine roll pad, examine zoom pad.
inline constexpr int32_t kcNavMovementAreas = 7;
using TvxNavMovementAreas = std::array<CNavDragArea*, kcNavMovementAreas>;

// How many objects of each kind one size set holds.
struct SvxNavLayoutCounts
{
    int32_t cPlainImages = 0;
    int32_t cMaskedImages = 0; // with the foreground colours and the fixed layers
    int32_t cAnimations = 0;
    int32_t cDirectionSets = 0;
    int32_t cPads = 0;
    int32_t cButtons = 0;
    int32_t cRows = 0;
    int32_t cRoots = 0;
    int32_t cRadioGroups = 0;

    friend bool operator==(const SvxNavLayoutCounts&, const SvxNavLayoutCounts&) = default;
};

// Which trees a store holds: the navigation bar's, or the options bar's.
enum class EvxNavTrees : int32_t
{
    Bar,
    OptionsBar,
};

class CNavLayoutStore
{
public:
    // Builds both size sets for the window (the control, or the options popup), plain images in the
    // background colours and masked ones in the foreground colours, which become the last applied colours.
    CNavLayoutStore(CvxWindow& window, const SvxNavColours& background, const SvxNavColours& foreground,
                    EvxNavTrees eTrees = EvxNavTrees::Bar);
    ~CNavLayoutStore();
    CNavLayoutStore(const CNavLayoutStore&) = delete;
    CNavLayoutStore& operator=(const CNavLayoutStore&) = delete;

    // The root of the bar type (0 to 2) and navigation mode (0 to 2), which the caller has checked.
    CNavItemGroup& Root(EvxNavSizeSet eSet, int32_t iBarType, int32_t iMode) noexcept;
    const TvxNavMovementAreas& MovementAreas(EvxNavSizeSet eSet) const noexcept;
    // The options bar's full tree (bar type 0) or compact tree, of an options-bar store.
    CNavItemGroup& OptionsRoot(EvxNavSizeSet eSet, bool fFull) noexcept;
    // A leaf item or a row of the store's trees.
    CNavItem& Item(EvxNavSizeSet eSet, EvxNavItem eItem) const noexcept;
    CNavItem& Row(EvxNavSizeSet eSet, EvxNavRow eRow) const noexcept;

    EvxNavTrees Trees() const noexcept { return m_eTrees; }

    // Gives the plain images of both sets the background colours when any of the three differs from the
    // last applied ones, and the masked images with the foreground colours likewise (the fixed layers keep
    // theirs); then remembers both.
    void ApplyColours(const SvxNavColours& background, const SvxNavColours& foreground);
    // How many times an image was given colours, all told.
    int64_t ColourApplications() const noexcept { return m_cColourApplications; }

    SvxNavLayoutCounts Counts(EvxNavSizeSet eSet) const noexcept;
    // The images by their colour source, of one set.
    std::span<CNavImage* const> PlainImages(EvxNavSizeSet eSet) const noexcept;
    std::span<CNavImage* const> ForegroundImages(EvxNavSizeSet eSet) const noexcept;
    std::span<CNavImage* const> FixedLayerImages(EvxNavSizeSet eSet) const noexcept;

    CNavHelpCountdown& HelpCountdown() noexcept { return m_helpCountdown; }

private:
    struct SvxSizeSet;
    class CvxSetBuilder;

    EvxNavTrees m_eTrees;
    std::array<std::unique_ptr<SvxSizeSet>, kcNavSizeSets> m_apSets;
    SvxNavColours m_lastBackground;
    SvxNavColours m_lastForeground;
    CNavHelpCountdown m_helpCountdown;
    int64_t m_cColourApplications = 0;
};

} // namespace Quillomere
