// The bar's buttons: the push button, the action button that plays a click animation, the menu button that
// asks the host for its menu, the two-state toggle, the radio button of a radio group, and the options
// button that opens the options popup. Each takes the mouse from its window while pressed and fires
// ButtonPressed (all but the menu and options buttons) when the release lies on its shape.
#pragma once

#include "Wayfinder/navitem.h"

#include "Controls/host.h"

#include <cstdint>

namespace Quillomere
{

class CNavAnimation;

class CNavButton : public CNavInputItem
{
public:
    // The hover animation's frames are the normal and the highlighted look; its first frame is the
    // button's image.
    CNavButton(int32_t iId, uint16_t wMaskId, CvxWindow* pWindow, CNavAnimation* pHover);

    void Activate(bool fActive) override;
    void OnLButtonDown(uint32_t uFlags, int32_t x, int32_t y) override;
    void OnLButtonUp(uint32_t uFlags, int32_t x, int32_t y) override;
    void OnMouseMove(uint32_t uFlags, int32_t x, int32_t y) override;
    void Highlight() override;
    void Unhighlight() override;

    bool IsHighlighted() const noexcept { return m_fHighlighted; }
    bool IsPressed() const noexcept { return m_fPressed; }
    CNavAnimation* HoverAnimation() const noexcept { return m_pHover; }

protected:
    CNavAnimation* m_pHover;
    bool m_fHighlighted = false;
    bool m_fPressed = false;
};

class CNavAnimatedButton : public CNavButton
{
public:
    CNavAnimatedButton(int32_t iId, uint16_t wMaskId, CvxWindow* pWindow, CNavAnimation* pHover,
                       CNavAnimation* pClick);

    void Activate(bool fActive) override;
    // A release on the shape unhighlights without showing it, plays the click animation, then fires.
    void OnLButtonUp(uint32_t uFlags, int32_t x, int32_t y) override;

private:
    CNavAnimation* m_pClick;
};

class CNavMenuButton : public CNavButton
{
public:
    using CNavButton::CNavButton;

    // Fires nothing: the menu was asked for when the press highlighted the button.
    void OnLButtonUp(uint32_t uFlags, int32_t x, int32_t y) override;
    // Highlights as a push button, then runs the menu sequence: the host shows its menu while it handles
    // MenuSelected, and a filter on the menu's messages ends the menu when the pointer moves back onto the
    // bar.
    void Highlight() override;

private:
    class CvxMenuFilter;
};

class CNavToggleButton : public CNavButton
{
public:
    // The animation runs from the off look (its first frame) to the on look (its last frame).
    using CNavButton::CNavButton;

    // A release on the shape switches the state and the resting image and fires.
    void OnLButtonUp(uint32_t uFlags, int32_t x, int32_t y) override;
    // Both play towards the other look, and back towards the state's own.
    void Highlight() override;
    void Unhighlight() override;

    bool State() const noexcept { return m_fOn; }

private:
    bool m_fOn = false;
};

class CNavRadioButton : public CNavInputItem
{
public:
    CNavRadioButton(int32_t iId, uint16_t wMaskId, CvxWindow* pWindow, CNavAnimation* pHover,
                    CNavImage* pSelected);

    void Activate(bool fActive) override;
    // The press does not take the mouse: the radio group does.
    void OnLButtonDown(uint32_t uFlags, int32_t x, int32_t y) override;
    void OnLButtonUp(uint32_t uFlags, int32_t x, int32_t y) override;
    void OnMouseMove(uint32_t uFlags, int32_t x, int32_t y) override;
    void Highlight() override;
    void Unhighlight() override;
    // Switches the image between the selected and the unselected one; draws nothing.
    void SetSelected(bool fSelected);

    bool IsSelected() const noexcept { return m_fSelected; }
    bool IsHighlighted() const noexcept { return m_fHighlighted; }
    bool IsPressed() const noexcept { return m_fPressed; }

private:
    CNavAnimation* m_pHover;
    CNavImage* m_pSelected;
    CNavImage* m_pUnselected;
    bool m_fHighlighted = false;
    bool m_fPressed = false;
    bool m_fSelected = false;
};

class CNavOptionsButton;

// What the options button leaves to the options popup, a window of its own that plugs in here: opening it
// when the button is activated and closing it when deactivated, repainting it with the bar, showing it on a
// press, and taking over a drag from the button into it.
class CNavOptionsPopupLink
{
public:
    virtual ~CNavOptionsPopupLink() = default;
    virtual void Open(CvxWindow* pOwner) = 0;
    virtual void Close() = 0;
    virtual void InvalidateIfOpen() = 0;
    virtual void ShowOptionsBar(CNavOptionsButton& button, uint32_t uFlags, int32_t x, int32_t y) = 0;
    virtual void OnDragFromButton(CNavOptionsButton& button, uint32_t uFlags, int32_t x, int32_t y) = 0;
};

// A control that has an options popup of its own.
class CNavOptionsPopupOwner
{
public:
    virtual ~CNavOptionsPopupOwner() = default;
    virtual CNavOptionsPopupLink* OptionsPopup() noexcept = 0;
};

// The options popup of the control the window's items fire through; null when that control has none, which
// leaves its options buttons without a popup.
CNavOptionsPopupLink* NavOptionsPopupOf(CvxWindow* pWindow) noexcept;

class CNavOptionsButton : public CNavInputItem
{
public:
    // The image is the first frame of the press animation, which may be null.
    CNavOptionsButton(int32_t iId, CvxWindow* pWindow, uint16_t wMaskId, CNavImage* pImage,
                      CNavAnimation* pPress);

    void Activate(bool fActive) override;
    void Draw(CvxDC& dc) override;
    void OnLButtonDown(uint32_t uFlags, int32_t x, int32_t y) override;
    void OnLButtonUp(uint32_t uFlags, int32_t x, int32_t y) override;
    void OnMouseMove(uint32_t uFlags, int32_t x, int32_t y) override;
    // Plays the press animation forward (backward) and holds (releases) the window.
    void Highlight() override;
    void Unhighlight() override;

private:
    CvxWindow* m_pPopupParent;
    CNavAnimation* m_pPress;
};

} // namespace Quillomere
