// The navigation bar control CWayfinderCtrl: a bar of bitmap buttons and drag areas laid out in one of 18
// item trees (two size sets, three bar types, three navigation modes), with the properties, methods and
// events of its type library. While the user drags on a pad, the control keeps six movement values that
// its host polls; buttons fire ButtonPressed, menu buttons MenuSelected, and the control reports when it
// takes and gives back the mouse. Each control has its own item trees, which fire through it alone.
#pragma once

#include "Wayfinder/navbuttons.h"
#include "Wayfinder/navcontrol.h"
#include "Wayfinder/navdialogs.h"
#include "Wayfinder/navdragarea.h"
#include "Wayfinder/navlayouts.h"
#include "Wayfinder/navserver.h"

#include "Automation/dispatch.h"
#include "Controls/control.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace Quillomere
{

class CIrregularWin;
class CNavItem;
class CNavItemGroup;

// The dispids of the control's dispatch interface.
enum EvxWayfinderDispId : int32_t
{
    evxWfBackgroundHue = 1,
    evxWfForegroundHue = 2,
    evxWfForegroundGammaSat = 3,
    evxWfBackgroundGammaSat = 4,
    evxWfForegroundGammaVal = 5,
    evxWfBackgroundGammaVal = 6,
    evxWfAbsoluteMode = 7,
    evxWfNavigationMode = 8,
    evxWfGeneralSize = 9,
    evxWfBarType = 10,
    evxWfGetMovement = 11,
    evxWfGetFixedHeight = 12,
    evxWfSetVariableLength = 13,
    evxWfSetMovementAxes = 14,
    evxWfAutoUpdateColours = 15,
    evxWfAboutBox = -552,
};

// The type library, its dispatch interface IQuillomereTembraxWayfinderControl (the event interface is
// NavEventInterface) and the creatable class.
const SvxTypeLibrary& WayfinderTypeLibrary() noexcept;
const SvxDispInterface& WayfinderDispatchInterface() noexcept;
const SvxCoClass& WayfinderCoClass() noexcept;

class CWayfinderCtrl : public CvxControl,
                       public CNavMovementTarget,
                       public CNavOptionsPopupOwner,
                       private CNavMouseHandler
{
public:
    static constexpr SvxSize kInitialSize{640, 60};
    // The version the saved state holds, 1.0.
    static constexpr uint32_t kStateVersion = 0x10000;
    // The dialog templates the control runs through its host.
    static constexpr uint16_t kAboutDialog = kNavAboutDialog;
    static constexpr uint16_t kHelpDialog = kNavHelpDialog;

    explicit CWayfinderCtrl(CvxControlHost& host);
    ~CWayfinderCtrl() override;

    // The size a host gives the control's window when it creates it.
    SvxSize InitialSize() const noexcept { return kInitialSize; }

    // ---- properties ----
    double BackgroundHue() const noexcept { return m_dBackgroundHue; }
    double ForegroundHue() const noexcept { return m_dForegroundHue; }
    double ForegroundGammaSat() const noexcept { return m_dForegroundGammaSat; }
    double BackgroundGammaSat() const noexcept { return m_dBackgroundGammaSat; }
    double ForegroundGammaVal() const noexcept { return m_dForegroundGammaVal; }
    double BackgroundGammaVal() const noexcept { return m_dBackgroundGammaVal; }
    bool AbsoluteMode() const noexcept { return m_fAbsoluteMode; }
    bool AutoUpdateColours() const noexcept { return m_fAutoUpdateColours; }
    int16_t GetNavigationMode() const noexcept { return m_iNavigationMode; }
    int16_t GetGeneralSize() const noexcept { return m_iGeneralSize; }
    int16_t GetBarType() const noexcept { return m_iBarType; }
    // Each accepts 0 to 2 and swaps the layout; any value marks the control modified.
    void SetNavigationMode(int16_t iMode);
    void SetGeneralSize(int16_t iSize);
    void SetBarType(int16_t iBarType);

    // ---- methods ----
    // Each movement value times the speed factor (1, plus 1 with Shift down, plus 2 with Ctrl down, read
    // now), limited to -32767..32767; the fifth parameter takes axis code 6, the sixth code 5.
    void GetMovement(int16_t& nX, int16_t& nY, int16_t& nZ, int16_t& nPitch, int16_t& nRoll, int16_t& nYaw);
    // The height of the current layout's background.
    int16_t GetFixedHeight();
    // Lays the current layout out over that width and the fixed height, without resizing the window.
    void SetVariableLength(int16_t wPixels);
    void SetMovementAxes(bool fStrafeVertOn, bool fStrafeHorzOn, bool fWalkOn, bool fRotateOn, bool fLookUpOn,
                         bool fLookAroundOn);
    void AboutBox();

    // ---- the layouts ----
    // The root for the current size, bar type and mode (the large walk root of bar type 0 for values out of
    // range), built with every other on the first call; it stores the chosen set's pads as the movement
    // areas and hands the current colours to the images.
    CNavItemGroup& GetCurrentLayout();
    // The large set is used automatically when the host's horizontal dialog base unit exceeds 9.
    bool UseLargeLayout();
    // The store the first GetCurrentLayout built; null before.
    CNavLayoutStore* Layouts() const noexcept { return m_pLayouts.get(); }
    const TvxNavMovementAreas& MovementAreas() const noexcept { return m_apMovementAreas; }
    // The movement value of the axis code 1 to 6, as the pads last wrote it.
    int16_t MovementValue(int32_t iAxisCode) const noexcept;
    CNavItem* ActiveItem() const noexcept { return m_pActive; }

    // The id of the item at the client point, or 21 over none; the tool tip there.
    int32_t ItemIdAt(SvxPoint pt);
    std::u16string_view ToolTipTextAt(SvxPoint ptClient) override;

    // The colours as the host's button face makes them, written without marking anything.
    void DeriveColoursFromSystem();

    bool IsModified() const noexcept { return m_fModified; }
    void SetModifiedFlag(bool fModified) noexcept { m_fModified = fModified; }
    // The saved state: the version only (little-endian); no property is saved or loaded. Loading accepts
    // any state of at least the version's four bytes.
    std::array<uint8_t, 4> SaveState() const noexcept;
    bool LoadState(std::span<const uint8_t> abState) noexcept;

    // The control's own options popup.
    CIrregularWin& Popup() noexcept { return *m_pPopup; }
    CNavOptionsPopupLink* OptionsPopup() noexcept override;

    // CNavMovementTarget.
    void WriteMovementValue(int32_t iAxisCode, int32_t iValue) override;
    CNavHelpCountdown& HelpCountdown() override;
    void ShowDragHelp() override;

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
    void OnPaint(CvxDC& dc) override;
    void OnCreate() override;
    void OnSize(SvxSize size) override;
    void OnDestroy() override;

    CvxVariant OnGetProperty(int32_t iDispId) override;
    void OnSetProperty(int32_t iDispId, const CvxVariant& value) override;
    CvxVariant OnInvoke(int32_t iDispId, std::span<const CvxVariant> aArgs) override;

private:
    // CNavMouseHandler.
    void OnLButtonDown(uintptr_t uFlags, SvxPoint pt) override;
    void OnLButtonUp(uintptr_t uFlags, SvxPoint pt) override;
    void OnMouseMove(uintptr_t uFlags, SvxPoint pt) override;
    void OnCancelMode() override;
    void OnSysColourChange();
    void OnAbsoluteModeChanged();
    void OnColourChanged();
    void OnAutoUpdateColoursChanged();
    void ApplyMovementAxes();
    void PollSpeedKeys();
    // Deactivates the current root, stores the value, activates the new root and lays it out over the
    // window, with the window's drawing locked meanwhile when asked.
    void SwapLayout(int16_t& iProperty, int16_t iValue, bool fLockDrawing);
    void LayOut(CNavItemGroup& root, SvxSize size);
    void TakeCapture();
    CNavLayoutStore& EnsureLayouts();

    double m_dBackgroundHue = -1.0;
    double m_dForegroundHue = -1.0;
    double m_dForegroundGammaSat = 2.5;
    double m_dBackgroundGammaSat = 2.5;
    double m_dForegroundGammaVal = 4.5;
    double m_dBackgroundGammaVal = 4.5;
    bool m_fAbsoluteMode = false;
    bool m_fAutoUpdateColours = true;
    CNavItem* m_pActive = nullptr;
    int16_t m_iSpeedFactor = 1;
    std::array<int16_t, 6> m_aiMovement{};
    int16_t m_iNavigationMode = 0;
    int16_t m_iGeneralSize = 0;
    int16_t m_iBarType = 0;
    TvxNavMovementAreas m_apMovementAreas{};
    struct SvxAxisSwitches
    {
        bool fStrafeHorizontal = true;
        bool fStrafeVertical = true;
        bool fRotate = true;
        bool fWalk = true;
        bool fLookAround = true;
        bool fLookUp = true;
    } m_axes;
    bool m_fModified = false;
    std::unique_ptr<CNavLayoutStore> m_pLayouts;
    // Goes before the bar's trees, whose options buttons it serves.
    std::unique_ptr<CIrregularWin> m_pPopup;
    CNavLiveObject m_live;
};

} // namespace Quillomere
