// The drag areas of the bar: a pad with a horizontal and a vertical movement axis (either may be missing),
// an image for each combination of enabled axes, and a direction set for each, shown while it is pressed.
// A drag on a pad becomes the movement values of the control that shows it, scaled near the screen's edges,
// with a dead zone that grows with the other axis's movement; a user who only clicks the pads is shown
// help.
#pragma once

#include "Wayfinder/navacquisition.h"
#include "Wayfinder/navitem.h"
#include "Wayfinder/navlayouttable.h"

#include <array>
#include <cstdint>

namespace Quillomere
{

class CNavAnimation;
class CNavImage;

inline constexpr int32_t kNavNoDirection = -1;

// A pressed pad's look: the centre image, and a one-frame animation per direction from north clockwise to
// north-west (each may be null).
class CNavDirectionSet
{
public:
    CNavDirectionSet(CNavImage* pCentre, const std::array<CNavAnimation*, 8>& apDirections);
    CNavDirectionSet(const CNavDirectionSet&) = delete;
    CNavDirectionSet& operator=(const CNavDirectionSet&) = delete;

    // Counted like the images: the first acquisition acquires the centre and every animation.
    void Acquire();
    void Release();
    bool IsLoaded() const noexcept { return m_acquisitions.IsLoaded(); }
    int32_t cReferences() const noexcept { return m_acquisitions.cReferences(); }

    CNavImage* Centre() const noexcept { return m_pCentre; }
    CNavAnimation* Direction(int32_t i) const noexcept
    {
        return i >= 0 && i < 8 ? m_apDirections[size_t(i)] : nullptr;
    }

    // The direction (EvxNavDirection) of the movement once the dead zone (unclamped) is taken off;
    // kNavNoDirection inside it.
    static int32_t DirectionOf(int32_t x, int32_t y) noexcept;
    // The animation of that direction (null inside the dead zone or where the set has none).
    CNavAnimation* PickAnimation(int32_t x, int32_t y) const noexcept;
    // The frame of an animation of c frames that shows the movement's strength: full at a length of 128.
    static int32_t FrameForDistance(int32_t x, int32_t y, int32_t c) noexcept;
    // The picked animation's frame over the rectangle (through the animation's window), or else the centre
    // image in the context.
    void Show(int32_t x, int32_t y, CvxDC& dc, const SvxRect& rc);

private:
    // Acquires (or releases) the centre and every animation.
    void Pass(bool fAcquire);

    CNavAcquisitions m_acquisitions;
    CNavImage* m_pCentre;
    std::array<CNavAnimation*, 8> m_apDirections;
};

// How many presses on a control's pads without a drag in between show the help: a press counts down, and
// below 0 the help is due; a drag, or the help shown, starts the count again.
class CNavHelpCountdown
{
public:
    static constexpr int16_t kPresses = 3;

    // Counts the press down; true when the help is due.
    bool Press() noexcept { return --m_iCount < 0; }
    void Restart() noexcept { m_iCount = kPresses; }
    int16_t Count() const noexcept { return m_iCount; }

private:
    int16_t m_iCount = kPresses;
};

// What a pad asks of the control whose window shows it: its movement values, its help countdown, and the
// help itself.
class CNavMovementTarget
{
public:
    virtual ~CNavMovementTarget() = default;
    // Sets the value of the axis code (1 to 6; any other code writes nothing), limited to -32767..32767.
    virtual void WriteMovementValue(int32_t iAxisCode, int32_t iValue) = 0;
    virtual CNavHelpCountdown& HelpCountdown() = 0;
    // Shows the help dialog modally.
    virtual void ShowDragHelp() = 0;
};

class CNavDragArea : public CNavInputItem
{
public:
    // Axis codes 1 to 6 name the control's movement values; 0 means the pad has no such axis. The direction
    // sets may be null.
    CNavDragArea(int32_t iId, int32_t iHorizontalAxis, int32_t iVerticalAxis, uint16_t wMaskId,
                 CvxWindow* pWindow, CNavImage* pNoAxis, CNavImage* pBothAxes, CNavImage* pHorizontal,
                 CNavImage* pVertical, CNavDirectionSet* pBothDirections,
                 CNavDirectionSet* pHorizontalDirections, CNavDirectionSet* pVerticalDirections);

    // Acquires (releases) the four images and the direction sets, shows the enabled axes' image, then as an
    // input item.
    void Activate(bool fActive) override;

    // A press takes the mouse and starts a drag from the point, unless the help is due; every move while
    // dragging writes the movement of the enabled axes and shows it; the release writes 0 and lets go.
    void OnLButtonDown(uint32_t uFlags, int32_t x, int32_t y) override;
    void OnLButtonUp(uint32_t uFlags, int32_t x, int32_t y) override;
    void OnMouseMove(uint32_t uFlags, int32_t x, int32_t y) override;
    // The pressed look, holding the window visible; and back to the idle look.
    void Highlight() override;
    void Unhighlight() override;

    // A drag of v from the start point (screen coordinates) on the screen's rectangle: within 128 pixels of
    // the edge it moves towards, an axis is scaled so that the edge gives full strength.
    static SvxPoint ScaleToScreenEdge(SvxPoint v, SvxPoint ptStart, const SvxRect& rcScreen) noexcept;
    // Takes off each axis's dead zone (2 plus an eighth of the other axis), then, unless unclamped, limits
    // both to -128..128.
    static SvxPoint ApplyDeadZone(SvxPoint v, bool fUnclamped) noexcept;
    // Writes x to the control's value of the horizontal axis code and y to that of the vertical one.
    void WriteMovement(int32_t x, int32_t y);

    // Enables an axis the pad has, or disables an enabled one; a change shows the new axes' image.
    void EnableHorizontal(bool fEnable);
    void EnableVertical(bool fEnable);
    // Makes the image of the enabled axes current.
    void ChooseImage();
    // Draw at once into the window, when the pad is shown: the enabled axes' image, or while pressed the
    // centre of their direction set (the no-axis image when no axis is enabled).
    void DrawIdle();
    void DrawPressed();
    // The values are not limited to -128..128 (absolute mode).
    void SetUnclamped(bool fUnclamped) noexcept { m_fUnclamped = fUnclamped; }

    int32_t HorizontalAxis() const noexcept { return m_iHorizontalAxis; }
    int32_t VerticalAxis() const noexcept { return m_iVerticalAxis; }
    bool IsHorizontalEnabled() const noexcept { return m_fHorizontalEnabled; }
    bool IsVerticalEnabled() const noexcept { return m_fVerticalEnabled; }
    bool IsUnclamped() const noexcept { return m_fUnclamped; }
    // The direction set of the enabled axes (null with none enabled, or when the pad has none).
    CNavDirectionSet* EnabledDirections() const noexcept;

    bool IsDragging() const noexcept { return m_fDragging; }
    SvxPoint DragStart() const noexcept { return m_ptStart; }

private:
    CNavMovementTarget* Target() const noexcept;

    CNavImage* ChosenImage() const noexcept;
    void DrawInWindow(CNavImage* pImage);
    // Enables the axis of that code (when the pad has it) or disables it, and shows a change.
    void EnableAxis(bool& fEnabled, int32_t iAxis, bool fEnable);

    int32_t m_iHorizontalAxis;
    int32_t m_iVerticalAxis;
    bool m_fHorizontalEnabled;
    bool m_fVerticalEnabled;
    bool m_fUnclamped = false;
    bool m_fDragging = false;
    // Where the drag started, in screen coordinates.
    SvxPoint m_ptStart{-1, -1};
    std::array<CNavImage*, 4> m_apImages;            // no axis, both, horizontal only, vertical only
    std::array<CNavDirectionSet*, 3> m_apDirections; // both, horizontal only, vertical only
};

} // namespace Quillomere
