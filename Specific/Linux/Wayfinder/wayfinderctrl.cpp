// The control: its type description, properties and methods, the layout it shows, mouse, paint and size
// routing, colours from the host's button face, tool tips and the movement values.
#include "Wayfinder/wayfinderctrl.h"

#include "Wayfinder/navbuttonids.h"
#include "Wayfinder/navcolour.h"
#include "Wayfinder/navcontainers.h"
#include "Wayfinder/navcontrol.h"
#include "Wayfinder/navimage.h"
#include "Wayfinder/navoptionspopup.h"
#include "Wayfinder/navresources.h"
#include "Wayfinder/wayfinderids.h"

#include "Controls/host.h"

#include <algorithm>
#include <cmath>

namespace Quillomere
{
namespace
{

// ---- type description ------------------------------------------------------------------------------------

constexpr SvxDispParam kGetMovementParams[] = {{u"nX", evxVtI2Ref},    {u"nY", evxVtI2Ref},
                                               {u"nZ", evxVtI2Ref},    {u"nPitch", evxVtI2Ref},
                                               {u"nRoll", evxVtI2Ref}, {u"nYaw", evxVtI2Ref}};
constexpr SvxDispParam kSetVariableLengthParams[] = {{u"wPixels", evxVtI2}};
// OnInvoke passes the arguments on by position, so this order must stay that of SetMovementAxes,
// with the vertical strafe axis before the horizontal one.
constexpr SvxDispParam kSetMovementAxesParams[] = {
    {u"fStrafeVertOn", evxVtBool}, {u"fStrafeHorzOn", evxVtBool}, {u"fWalkOn", evxVtBool},
    {u"fRotateOn", evxVtBool},     {u"fLookUpOn", evxVtBool},     {u"fLookAroundOn", evxVtBool}};

using enum EvxDispMemberKind;

// In the type library's order.
constexpr SvxDispMember kMembers[] = {
    {evxWfNavigationMode, u"NavigationMode", Property, evxVtI2, {}},
    {evxWfGeneralSize, u"GeneralSize", Property, evxVtI2, {}},
    {evxWfBarType, u"BarType", Property, evxVtI2, {}},
    {evxWfBackgroundHue, u"BackgroundHue", Property, evxVtR8, {}},
    {evxWfForegroundHue, u"ForegroundHue", Property, evxVtR8, {}},
    {evxWfForegroundGammaSat, u"ForegroundGammaSat", Property, evxVtR8, {}},
    {evxWfBackgroundGammaSat, u"BackgroundGammaSat", Property, evxVtR8, {}},
    {evxWfForegroundGammaVal, u"ForegroundGammaVal", Property, evxVtR8, {}},
    {evxWfBackgroundGammaVal, u"BackgroundGammaVal", Property, evxVtR8, {}},
    {evxWfAbsoluteMode, u"AbsoluteMode", Property, evxVtBool, {}},
    {evxWfAutoUpdateColours, u"AutoUpdateColours", Property, evxVtBool, {}},
    {evxWfGetMovement, u"GetMovement", Method, evxVtEmpty, kGetMovementParams},
    {evxWfGetFixedHeight, u"GetFixedHeight", Method, evxVtI2, {}},
    {evxWfSetVariableLength, u"SetVariableLength", Method, evxVtEmpty, kSetVariableLengthParams},
    {evxWfSetMovementAxes, u"SetMovementAxes", Method, evxVtEmpty, kSetMovementAxesParams},
    {evxWfAboutBox, u"AboutBox", Method, evxVtEmpty, {}},
};

constexpr std::u16string_view kControlName = u"Quillomere Tembrax Wayfinder Control";

// The number of movement values: axis codes 1 to 6.
constexpr int32_t kcAxes = 6;
// Used for both signs, so the lowest value is -32767 and not -32768: negating a movement value
// cannot overflow 16 bits.
constexpr int32_t kMovementLimit = 32767;

// Takes 32 bits so that products and scaled drags arrive whole: 40000 gives 32767 and -40000 gives
// -32767, where a cast alone would change the sign.
int16_t Saturated(int32_t i) noexcept
{
    return int16_t(std::clamp(i, -kMovementLimit, kMovementLimit));
}

// A colour gamma that takes the level of a grey bitmap pixel to the component's own: 0 for a component of 0,
// 10 for one of 1.
double GammaFor(double dComponent, double dLevel) noexcept
{
    // The logarithm of 0 is not finite, so this end has a fixed answer.
    if (dComponent == 0.0)
        return 0.0;
    // The logarithm of 1 is 0 and would be the divisor below.
    if (dComponent == 1.0)
        return 10.0;
    // Solves component ^ gamma = level. For a component of 0.5 and a level of 0.2 this is -1.609 /
    // -0.693 = 2.32, and 0.2 ^ (1 / 2.32) gives back 0.5.
    return std::log(dLevel) / std::log(dComponent);
}

// The point a moment of the mouse leaves outside every item, for releasing the active item.
constexpr SvxPoint kOutsideEveryItem{-512, -512};

} // namespace

// Built at the first call and the same object afterwards, so callers may keep its address and
// compare by it. The class and library descriptions below both do so.
const SvxDispInterface& WayfinderDispatchInterface() noexcept
{
    // The parsed id is dereferenced without a check: the literal has to stay a well-formed id.
    static const SvxDispInterface dispatch{
        *SvxClassId::Parse("{D4F75261-049A-4594-9905-2A87A7EFFA3B}"), u"IQuillomereTembraxWayfinderControl",
        u"Dispatch interface for Quillomere Tembrax Wayfinder Control", true, kMembers};
    return dispatch;
}

// Names the interface hosts call as the default and the event interface as the default source.
// Going through the accessors builds both before their addresses are stored here.
const SvxCoClass& WayfinderCoClass() noexcept
{
    static const SvxCoClass coclass{*SvxClassId::Parse(kWayfinderControlClassId),
                                    u"QuillomereTembraxWayfinderControl", kControlName,
                                    &WayfinderDispatchInterface(), &NavEventInterface()};
    return coclass;
}

const SvxTypeLibrary& WayfinderTypeLibrary() noexcept
{
    // Static like the library built from them, so that these lists last as long as the description
    // does.
    static const SvxDispInterface* const apInterfaces[] = {&WayfinderDispatchInterface(),
                                                           &NavEventInterface()};
    static const SvxCoClass* const apCoClasses[] = {&WayfinderCoClass()};
    static const SvxTypeLibrary library{*SvxClassId::Parse(kWayfinderTypeLibraryId),
                                        u"QuillomereTembraxWayfinderControlLib",
                                        1,
                                        0,
                                        0x409,
                                        kControlName,
                                        u"Wayfinder.hlp",
                                        apInterfaces,
                                        apCoClasses};
    return library;
}

// ---- construction ----------------------------------------------------------------------------------------

CWayfinderCtrl::CWayfinderCtrl(CvxControlHost& host)
    : CvxControl(host, WayfinderDispatchInterface(), NavEventInterface()),
      m_pPopup(std::make_unique<CIrregularWin>(*this))
{
}

// Destroy leads to OnDestroy, which needs this class's members and its own override. By the time
// the base destructor runs, the members are gone and a virtual call would no longer reach this
// class.
CWayfinderCtrl::~CWayfinderCtrl()
{
    // While the control is still whole: its window goes, deactivating the root, before the store does.
    Destroy();
}

void CWayfinderCtrl::OnCreate()
{
    Host().ActivateToolTips(true);
    // Paired with the unwatch in OnDestroy; the host would otherwise keep a reference to a control
    // that is gone.
    Host().WatchSysColours(*this);
    // Before the first layout, which hands the colours to the store. It runs whatever the
    // automatic update setting is, so colours set before creation are replaced here.
    DeriveColoursFromSystem();
    GetCurrentLayout().Activate(true);
}

void CWayfinderCtrl::OnDestroy()
{
    Host().UnwatchSysColours(*this);
    // Cleared before the layout is deactivated, so that nothing is forwarded to an item during the
    // teardown.
    m_pActive = nullptr;
    // GetCurrentLayout builds the store when there is none; the test avoids building all layouts
    // just to deactivate one.
    if (m_pLayouts)
        GetCurrentLayout().Activate(false);
}

// ---- layouts ---------------------------------------------------------------------------------------------

CNavLayoutStore& CWayfinderCtrl::EnsureLayouts()
{
    // Built on first need and then kept: items, pads and the help count live in the store, and the
    // raw pointers to pads stay valid as long as it does.
    if (!m_pLayouts)
        m_pLayouts = std::make_unique<CNavLayoutStore>(
            *this, SvxNavColours{m_dBackgroundHue, m_dBackgroundGammaSat, m_dBackgroundGammaVal},
            SvxNavColours{m_dForegroundHue, m_dForegroundGammaSat, m_dForegroundGammaVal});
    return *m_pLayouts;
}

// More than a getter. It builds the store if needed, hands it the present colours, picks the size
// set, refreshes the pad pointers and then returns the root for bar type and mode. Nothing is laid
// out or activated here; SwapLayout and OnSize do that.
CNavItemGroup& CWayfinderCtrl::GetCurrentLayout()
{
    CNavLayoutStore& store = EnsureLayouts();
    // Done on every call, so a changed colour property reaches the images at the next paint
    // without the setters knowing about the store.
    store.ApplyColours({m_dBackgroundHue, m_dBackgroundGammaSat, m_dBackgroundGammaVal},
                       {m_dForegroundHue, m_dForegroundGammaSat, m_dForegroundGammaVal});
    EvxNavSizeSet eSet = evxNavLarge;
    // 0 chooses by the dialog base unit, 1 is small and 2 is large, which eSet holds already.
    switch (m_iGeneralSize)
    {
    case 0:
        eSet = UseLargeLayout() ? evxNavLarge : evxNavSmall;
        break;
    case 1:
        eSet = evxNavSmall;
        break;
    case 2:
        break;
    default:
        // Leaves early, so the pad pointers stay those of the last valid size.
        return store.Root(evxNavLarge, 0, 0);
    }
    // The pads belong to a size set. After a change of size the old pointers would switch pads
    // that are no longer on show.
    m_apMovementAreas = store.MovementAreas(eSet);
    // The pads just fetched may come from a set that has not seen the present setting. The call
    // also raises the modified flag.
    OnAbsoluteModeChanged();
    // Root is asked for indexes inside its tables alone; anything else falls back to the large
    // set's first layout, whatever size was chosen.
    const bool fInRange = m_iBarType >= 0 && m_iBarType < kcNavBarTypes && m_iNavigationMode >= 0 &&
                          m_iNavigationMode < kcNavModes;
    return fInRange ? store.Root(eSet, m_iBarType, m_iNavigationMode) : store.Root(evxNavLarge, 0, 0);
}

bool CWayfinderCtrl::UseLargeLayout()
{
    // The low word is the horizontal base unit: 0x0010000A gives 10 and the large set, 0x00100009
    // gives 9 and the small one. The high word is ignored.
    return uint16_t(Host().DialogBaseUnits() & 0xFFFF) > 9;
}

void CWayfinderCtrl::LayOut(CNavItemGroup& root, SvxSize size)
{
    // The root's placement is brought into line with the rectangle it is given, so the two do not
    // disagree on the size.
    root.Placement().iWidth = size.cx;
    root.Placement().iHeight = size.cy;
    root.Layout({0, 0, size.cx, size.cy});
}

// Changes one of the three properties that select the layout. iProperty refers to the member
// itself, so the moment of its assignment decides which layout GetCurrentLayout returns: the old
// one before it, the new one after.
void CWayfinderCtrl::SwapLayout(int16_t& iProperty, int16_t iValue, bool fLockDrawing)
{
    // Remembers whether the lock was really obtained, so that the unlock below does not lift a
    // lock this call does not hold.
    const bool fLocked = fLockDrawing && Exists() && Host().LockWindowUpdate(this);
    // Has to come before the assignment; afterwards the old root could no longer be reached
    // through the properties and would stay active.
    GetCurrentLayout().Activate(false);
    iProperty = iValue;
    CNavItemGroup& root = GetCurrentLayout();
    root.Activate(true);
    // The new root may never have been laid out, or may have been at another size, so it takes the
    // present client size before it is painted.
    LayOut(root, ClientRect().Size());
    if (fLocked)
        Host().LockWindowUpdate(nullptr);
    // After the unlock, so that the repaint is not requested while drawing is held back.
    Invalidate(true);
}

void CWayfinderCtrl::SetNavigationMode(int16_t iMode)
{
    // Modes 0 to 2 swap the layout. Any other value keeps the mode, yet still repaints and marks
    // the control modified.
    if (iMode >= 0 && iMode <= 2)
        SwapLayout(m_iNavigationMode, iMode, true);
    else
        Invalidate(true);
    SetModifiedFlag(true);
}

void CWayfinderCtrl::SetGeneralSize(int16_t iSize)
{
    // An invalid size is dropped without a repaint, unlike an invalid mode.
    if (iSize >= 0 && iSize <= 2)
        SwapLayout(m_iGeneralSize, iSize, true);
    SetModifiedFlag(true);
}

void CWayfinderCtrl::SetBarType(int16_t iBarType)
{
    // The one swap without the drawing lock, so its steps may show on the screen.
    if (iBarType >= 0 && iBarType <= 2)
        SwapLayout(m_iBarType, iBarType, false);
    SetModifiedFlag(true);
}

// ---- methods ---------------------------------------------------------------------------------------------

void CWayfinderCtrl::PollSpeedKeys()
{
    // Starts afresh at each poll, so the factor is 1, 2 with Shift, 3 with Control and 4 with
    // both.
    m_iSpeedFactor = 1;
    if (Host().IsKeyDown(EvxModifierKey::Shift))
        m_iSpeedFactor += 1;
    if (Host().IsKeyDown(EvxModifierKey::Control))
        m_iSpeedFactor += 2;
}

void CWayfinderCtrl::GetMovement(int16_t& nX, int16_t& nY, int16_t& nZ, int16_t& nPitch, int16_t& nRoll,
                                 int16_t& nYaw)
{
    // Keys are read now and not when the mouse moved, so pressing Shift changes the speed of a
    // drag that is standing still.
    PollSpeedKeys();
    // Codes 5 and 6 cross over against the parameter order: code 5 goes to nYaw, the sixth
    // parameter, and code 6 to nRoll, the fifth. Straightening the list would swap turning and
    // rolling for hosts.
    int16_t* const apOut[kcAxes] = {&nX, &nY, &nZ, &nPitch, &nYaw, &nRoll}; // by axis code 1 to 6
    // The product is formed in 32 bits, where even 32767 x 4 = 131068 fits, and is limited
    // afterwards. The stored values stay unscaled, so repeated polls do not build up.
    for (int32_t i = 0; i < kcAxes; ++i)
        *apOut[i] = Saturated(int32_t(m_aiMovement[size_t(i)]) * m_iSpeedFactor);
}

int16_t CWayfinderCtrl::GetFixedHeight()
{
    // The height is that of the background image in the current size set, so it changes with the
    // general size; a layout without a background reports 0.
    CNavImage* pBackground = GetCurrentLayout().Background();
    return pBackground ? int16_t(pBackground->GetSize().cy) : int16_t(0);
}

void CWayfinderCtrl::SetVariableLength(int16_t wPixels)
{
    const int16_t iHeight = GetFixedHeight();
    // Lays out the items alone. The window keeps its size, and the next OnSize lays out again to
    // the client area, so a host resizing the window overrides this length.
    LayOut(GetCurrentLayout(), {wPixels, iHeight});
}

void CWayfinderCtrl::SetMovementAxes(bool fStrafeVertOn, bool fStrafeHorzOn, bool fWalkOn, bool fRotateOn,
                                     bool fLookUpOn, bool fLookAroundOn)
{
    // Filled by position, and each pair turns round: parameters come vertical first, the struct
    // takes horizontal first. The flags are stored in every mode, even where the next call
    // switches nothing.
    m_axes = {fStrafeHorzOn, fStrafeVertOn, fRotateOn, fWalkOn, fLookAroundOn, fLookUpOn};
    ApplyMovementAxes();
}

void CWayfinderCtrl::ApplyMovementAxes()
{
    // Pads not yet built (before the first layout) have nothing to switch.
    auto apply = [](CNavDragArea* pPad, bool fVertical, bool fHorizontal)
    {
        if (!pPad)
            return;
        pPad->EnableVertical(fVertical);
        pPad->EnableHorizontal(fHorizontal);
    };
    // Modes other than 0 and 1 leave the pads as they are. A later change of mode does not apply
    // the stored flags either; another SetMovementAxes call does.
    if (m_iNavigationMode != 0 && m_iNavigationMode != 1)
        return;
    apply(m_apMovementAreas[0], m_axes.fStrafeVertical, m_axes.fStrafeHorizontal);
    // On this pad the vertical axis walks and the horizontal one rotates.
    apply(m_apMovementAreas[1], m_axes.fWalk, m_axes.fRotate);
    // The look pad differs by mode, entry 2 in mode 0 and entry 3 in mode 1; the other one keeps
    // its state.
    apply(m_apMovementAreas[m_iNavigationMode == 0 ? 2 : 3], m_axes.fLookUp, m_axes.fLookAround);
}

void CWayfinderCtrl::AboutBox()
{
    Host().RunModalDialog(*NavDialog(kAboutDialog), nullptr);
}

// ---- movement --------------------------------------------------------------------------------------------

int16_t CWayfinderCtrl::MovementValue(int32_t iAxisCode) const noexcept
{
    // Codes count from 1 and the array from 0. A code outside 1 to 6 reads as 0 instead of
    // reaching past the array.
    return iAxisCode >= 1 && iAxisCode <= kcAxes ? m_aiMovement[size_t(iAxisCode - 1)] : int16_t(0);
}

// How the pads hand in their values. Limiting here keeps the stored value within 16 bits, so a
// scaled drag of 38400 is held as 32767; a code outside 1 to 6 is ignored.
void CWayfinderCtrl::WriteMovementValue(int32_t iAxisCode, int32_t iValue)
{
    if (iAxisCode >= 1 && iAxisCode <= kcAxes)
        m_aiMovement[size_t(iAxisCode - 1)] = Saturated(iValue);
}

CNavOptionsPopupLink* CWayfinderCtrl::OptionsPopup() noexcept
{
    // The control keeps ownership; the pointer is good for as long as the control lives.
    return m_pPopup.get();
}

CNavHelpCountdown& CWayfinderCtrl::HelpCountdown()
{
    // The count sits in the store, one for the whole control, so clicks on different pads add up.
    // Asking for it builds the layouts if there are none yet.
    return EnsureLayouts().HelpCountdown();
}

void CWayfinderCtrl::ShowDragHelp()
{
    Host().RunModalDialog(*NavDialog(kHelpDialog), nullptr);
}

void CWayfinderCtrl::OnAbsoluteModeChanged()
{
    // Entries are null until the first layout; GetCurrentLayout calls this again once it has the
    // pads, so a mode set early is not lost.
    for (CNavDragArea* pPad : m_apMovementAreas)
        if (pPad)
            pPad->SetUnclamped(m_fAbsoluteMode);
    SetModifiedFlag(true);
}

// ---- colours ---------------------------------------------------------------------------------------------

void CWayfinderCtrl::DeriveColoursFromSystem()
{
    const SvxNavHSV face = ButtonFaceHSV(Host());
    m_dBackgroundHue = face.dHue;
    // Saturation is matched to a grey level of 0.2 and value to one of 0.8. A grey button face has
    // saturation 0 and so a gamma of 0; a value of 1 gives 10.
    m_dBackgroundGammaSat = GammaFor(face.dSaturation, 0.2);
    m_dBackgroundGammaVal = GammaFor(face.dValue, 0.8);
    // The foreground does not follow the system: these three are fixed and also replace foreground
    // colours a host has set.
    m_dForegroundHue = 240.0;
    m_dForegroundGammaSat = 1.0;
    m_dForegroundGammaVal = 8.0;
}

void CWayfinderCtrl::OnColourChanged()
{
    Invalidate(true);
    // Child windows paint in the same colours, and invalidating the control is not relied on to
    // repaint them.
    for (CvxWindow* pChild : Children())
        pChild->Invalidate(true);
    // A colour set by hand switches the automatic update off; otherwise the next change of the
    // system colours would overwrite it.
    m_fAutoUpdateColours = false;
    SetModifiedFlag(true);
}

void CWayfinderCtrl::OnAutoUpdateColoursChanged()
{
    // Switching on takes the system's colours at once, without waiting for their next change.
    // Switching off keeps the present ones.
    if (m_fAutoUpdateColours)
    {
        DeriveColoursFromSystem();
        Invalidate(true);
    }
    SetModifiedFlag(true);
}

void CWayfinderCtrl::OnSysColourChange()
{
    // Colours the host has chosen survive a change of the system colours.
    if (!m_fAutoUpdateColours)
        return;
    DeriveColoursFromSystem();
    Invalidate(true);
}

// ---- saved state -----------------------------------------------------------------------------------------

std::array<uint8_t, 4> CWayfinderCtrl::SaveState() const noexcept
{
    // Written lowest byte first by shifts, so the state reads the same whatever the machine's byte
    // order: 0x00010000 becomes 0, 0, 1, 0.
    return {uint8_t(kStateVersion), uint8_t(kStateVersion >> 8), uint8_t(kStateVersion >> 16),
            uint8_t(kStateVersion >> 24)};
}

bool CWayfinderCtrl::LoadState(std::span<const uint8_t> abState) noexcept
{
    // Every version converts: no property is kept in the state.
    return abState.size() >= 4;
}

// ---- window messages -------------------------------------------------------------------------------------

intptr_t CWayfinderCtrl::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    // Mouse messages are tried first, then those about the active item; a message either one takes
    // does not reach the switch or the base class.
    if (NavDispatchMouseMessage(*this, uMessage, wParam, lParam) ||
        NavHandleActiveItemMessage(uMessage, wParam, m_pActive))
        return 0;
    switch (uMessage)
    {
    case evxWmSysColorChange:
        OnSysColourChange();
        return 0;
    default:
        return CvxControl::OnMessage(uMessage, wParam, lParam);
    }
}

void CWayfinderCtrl::OnPaint(CvxDC& dc)
{
    // Fetching the layout also applies the latest colours, so a setter needs no more than an
    // Invalidate.
    GetCurrentLayout().Draw(dc);
}

void CWayfinderCtrl::OnSize(SvxSize size)
{
    LayOut(GetCurrentLayout(), size);
}

void CWayfinderCtrl::TakeCapture()
{
    // The capture is held before the event fires, so a host that looks during the event finds it
    // in place.
    Host().SetCapture(*this);
    FireEvent(kNavEventSetCapture, {});
}

void CWayfinderCtrl::OnLButtonDown(uintptr_t uFlags, SvxPoint pt)
{
    Host().RelayToolTipMessage(*this, evxWmLButtonDown, uFlags, PointParam(pt));
    Host().HideToolTip();
    // The hit is looked up before any event fires, so it belongs to the layout the user pressed
    // on.
    CNavItem* pHit = GetCurrentLayout().HitTest(pt);
    // Any window's capture counts, not just this one's: a capture held elsewhere is left alone and
    // no event fires.
    if (!Host().GetCapture())
        TakeCapture();
    // A press on the bare background still takes the mouse; there is just no item to tell.
    if (pHit)
        pHit->OnLButtonDown(uint32_t(uFlags), pt.x, pt.y);
    // A menu may have taken the capture and dropped it.
    if (!Host().GetCapture())
        TakeCapture();
}

void CWayfinderCtrl::OnLButtonUp(uintptr_t uFlags, SvxPoint pt)
{
    Host().RelayToolTipMessage(*this, evxWmLButtonUp, uFlags, PointParam(pt));
    Host().ActivateToolTips(true);
    // Given back before the item hears of the release, so that the host gets the button's event
    // with the mouse free. If the capture is elsewhere, no event fires.
    if (Host().GetCapture() == this)
    {
        Host().ReleaseCapture();
        FireEvent(kNavEventReleaseCapture, {});
    }
    // Goes to the pressed item wherever the pointer is now; the item decides from the point
    // whether it was let go on its shape. Read after the event above, so an item dropped meanwhile
    // is not called.
    if (m_pActive)
        m_pActive->OnLButtonUp(uint32_t(uFlags), pt.x, pt.y);
}

void CWayfinderCtrl::OnMouseMove(uintptr_t uFlags, SvxPoint pt)
{
    Host().RelayToolTipMessage(*this, evxWmMouseMove, uFlags, PointParam(pt));
    // Moves reach the item being pressed or dragged and no other, so passing over an item without
    // a press does nothing here.
    if (m_pActive)
        m_pActive->OnMouseMove(uint32_t(uFlags), pt.x, pt.y);
}

void CWayfinderCtrl::OnCancelMode()
{
    // Without this a cancel that concerns another window would fire a release event for a capture
    // this control never had.
    if (Host().GetCapture() != this)
        return;
    // Ends the press as a release at -512, -512: a pad stops its movement and a button returns to
    // rest without firing. Here the item is told while the capture is still held, unlike in
    // OnLButtonUp.
    if (m_pActive)
        m_pActive->OnLButtonUp(0, kOutsideEveryItem.x, kOutsideEveryItem.y);
    Send(NAVM_HOLDVISIBLE, 0, 0);
    Host().ReleaseCapture();
    FireEvent(kNavEventReleaseCapture, {});
}

// ---- tool tips -------------------------------------------------------------------------------------------

int32_t CWayfinderCtrl::ItemIdAt(SvxPoint pt)
{
    CNavItem* pHit = GetCurrentLayout().HitTest(pt);
    // Background and points outside every item share one id, so callers need no null check.
    return pHit ? pHit->GetID() : evxNavNoButton;
}

std::u16string_view CWayfinderCtrl::ToolTipTextAt(SvxPoint ptClient)
{
    const uint16_t wString = NavBarToolTip(ItemIdAt(ptClient));
    // A string id of 0 means no tip, and the view returned is empty.
    return wString ? NavResources().String(wString) : std::u16string_view();
}

// ---- dispatch --------------------------------------------------------------------------------------------

CvxVariant CWayfinderCtrl::OnGetProperty(int32_t iDispId)
{
    switch (iDispId)
    {
    case evxWfBackgroundHue:
        return CvxVariant::Double(m_dBackgroundHue);
    case evxWfForegroundHue:
        return CvxVariant::Double(m_dForegroundHue);
    case evxWfForegroundGammaSat:
        return CvxVariant::Double(m_dForegroundGammaSat);
    case evxWfBackgroundGammaSat:
        return CvxVariant::Double(m_dBackgroundGammaSat);
    case evxWfForegroundGammaVal:
        return CvxVariant::Double(m_dForegroundGammaVal);
    case evxWfBackgroundGammaVal:
        return CvxVariant::Double(m_dBackgroundGammaVal);
    case evxWfAbsoluteMode:
        return CvxVariant::Bool(m_fAbsoluteMode);
    case evxWfNavigationMode:
        return CvxVariant::Short(m_iNavigationMode);
    case evxWfGeneralSize:
        return CvxVariant::Short(m_iGeneralSize);
    case evxWfBarType:
        return CvxVariant::Short(m_iBarType);
    case evxWfAutoUpdateColours:
        return CvxVariant::Bool(m_fAutoUpdateColours);
    // An id without a property gives an empty variant.
    default:
        return {};
    }
}

void CWayfinderCtrl::OnSetProperty(int32_t iDispId, const CvxVariant& value)
{
    // Indexed by dispatch id, counting from evxWfBackgroundHue: ForegroundGammaVal has id 5, so 5
    // - 1 picks entry 4. A new colour property has to keep ids and entries in the same order.
    double* const apColours[] = {&m_dBackgroundHue,      &m_dForegroundHue,      &m_dForegroundGammaSat,
                                 &m_dBackgroundGammaSat, &m_dForegroundGammaVal, &m_dBackgroundGammaVal};
    switch (iDispId)
    {
    case evxWfBackgroundHue:
    case evxWfForegroundHue:
    case evxWfForegroundGammaSat:
    case evxWfBackgroundGammaSat:
    case evxWfForegroundGammaVal:
    case evxWfBackgroundGammaVal:
        *apColours[iDispId - evxWfBackgroundHue] = value.AsDouble();
        // Any colour set through here also ends the automatic update, even if the value is the
        // same as before.
        OnColourChanged();
        break;
    case evxWfAbsoluteMode:
        // Stored first, because the call below passes the member on to the pads.
        m_fAbsoluteMode = value.AsBool();
        OnAbsoluteModeChanged();
        break;
    case evxWfNavigationMode:
        // The three layout properties go through their setters, which check the range and swap the
        // layout; assigning the member here would leave the old root active.
        SetNavigationMode(value.AsShort());
        break;
    case evxWfGeneralSize:
        SetGeneralSize(value.AsShort());
        break;
    case evxWfBarType:
        SetBarType(value.AsShort());
        break;
    case evxWfAutoUpdateColours:
        m_fAutoUpdateColours = value.AsBool();
        OnAutoUpdateColoursChanged();
        break;
    default:
        break;
    }
}

// Takes the arguments by index without counting them, so the call has to be matched against the
// parameter lists in kMembers before it arrives.
CvxVariant CWayfinderCtrl::OnInvoke(int32_t iDispId, std::span<const CvxVariant> aArgs)
{
    switch (iDispId)
    {
    case evxWfGetMovement:
        // The references are written in place, so nothing is returned; a host reads the results
        // from its own variables.
        GetMovement(*aArgs[0].AsShortRef(), *aArgs[1].AsShortRef(), *aArgs[2].AsShortRef(),
                    *aArgs[3].AsShortRef(), *aArgs[4].AsShortRef(), *aArgs[5].AsShortRef());
        return {};
    case evxWfGetFixedHeight:
        return CvxVariant::Short(GetFixedHeight());
    case evxWfSetVariableLength:
        SetVariableLength(aArgs[0].AsShort());
        return {};
    case evxWfSetMovementAxes:
        // Vertical strafe first, in the order of kSetMovementAxesParams. All six are plain flags,
        // so a mix-up here would compile without complaint.
        SetMovementAxes(aArgs[0].AsBool(), aArgs[1].AsBool(), aArgs[2].AsBool(), aArgs[3].AsBool(),
                        aArgs[4].AsBool(), aArgs[5].AsBool());
        return {};
    case evxWfAboutBox:
        AboutBox();
        return {};
    default:
        return {};
    }
}

} // namespace Quillomere
