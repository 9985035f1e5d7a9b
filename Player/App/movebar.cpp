// The movement bar and the navigation bar control's wrapper.
#include "App/movebar.h"

#include "App/app.h"
#include "App/links.h"
#include "App/mainframe.h"
#include "App/view.h"

#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/drivers.h"
#include "Engine/inputdevices.h"
#include "Wayfinder/wayfinderids.h"

#include <algorithm>
#include <cstdio>

namespace Quillomere
{

namespace
{
// The control's events.
constexpr int32_t kEventButtonPressed = 1;
constexpr int32_t kEventMenuSelected = 2;
constexpr int32_t kEventSetCapture = 3;
constexpr int32_t kEventReleaseCapture = 4;
// Bit 15 of the engine's pointer-mode word: the engine ignores the mouse.
constexpr uint16_t kPointerIgnored = 0x8000;
// Equal to kViewEntries, the number of views the frame keeps availability for; the two must change
// together, or the stepping and the view list would miss views.
constexpr int32_t kViewSlots = 100;
// The highest shift that still matters: any step of 1 or more shifted so far exceeds 0x7FFF.
constexpr uint32_t kMaxShift = 15;

// The axes in the order they are processed (X, Y, Z move, X, Y, Z rotate), each with the index of the
// control's parameter that drives it.
constexpr size_t kParameterOfAxis[6] = {0, 1, 2, 3, 5, 4};
} // namespace

// A sensitivity of 4 leaves the value unchanged, and each step up or down doubles or halves it:
// 100 becomes 400 at 6 and 25 at 2. The value is expected to be a magnitude, since only the upper
// end is limited: 30000 at 5 would be 60000 and is cut to 32767. A small value can shift down to
// 0.
int16_t ScaleMovement(int32_t m, uint8_t s)
{
    int64_t v = m;
    if (s >= 4)
        v <<= std::min<uint32_t>(uint32_t(s) - 4, kMaxShift);
    else
        v >>= 4 - s;
    return static_cast<int16_t>(std::min<int64_t>(v, 0x7FFF));
}

// The values come in the control's order and the table is laid out by axis, so kParameterOfAxis
// translates: axis 4, the Y rotation, takes value 5, the yaw. Axes at rest add nothing, and a
// table that is too short, as the empty one from InputTable is, gives no commands.
std::vector<SvxMovementCommand> MovementCommands(const std::array<int16_t, 6>& aValues,
                                                 std::span<const uint8_t> table)
{
    std::vector<SvxMovementCommand> a;
    if (table.size() < MoveBarTable::kLength)
        return a;
    for (uint32_t k = 0; k < 6; ++k)
    {
        // The value is widened to 32 bits so that -32768 can be negated below; its magnitude 32768
        // is then limited to 32767 by ScaleMovement.
        const int32_t v = aValues[kParameterOfAxis[k]];
        if (v == 0)
            continue;
        // X move runs its first word for a positive value; the other axes run their second word.
        const bool fFirst = k == 0 ? v > 0 : v < 0;
        const uint32_t off =
            (fFirst ? MoveBarTable::kFirstWords : MoveBarTable::kSecondWords) + MoveBarTable::kAxisStride * k;
        // The direction lies in the chosen word, so the step is passed as a magnitude. An X value
        // of -40 with sensitivity 5 gives the second word and a step of 80.
        a.push_back({int32_t(LoadU32(table.data() + off)),
                     ScaleMovement(v < 0 ? -v : v, table[MoveBarTable::kSensitivities + k])});
    }
    return a;
}

// An axis counts as used when its first word and its sensitivity are both nonzero. The result is
// in the order of SetMovementAxes' parameters, not in axis order: flag 0 reports axis 1. A short
// table reports no axis.
std::array<bool, 6> MovementAxesInUse(std::span<const uint8_t> table)
{
    std::array<bool, 6> af{};
    if (table.size() < MoveBarTable::kLength)
        return af;
    auto inUse = [&](uint32_t k)
    {
        return LoadU32(table.data() + MoveBarTable::kFirstWords + MoveBarTable::kAxisStride * k) != 0 &&
               table[MoveBarTable::kSensitivities + k] != 0;
    };
    // fStrafeVertOn: Y move; fStrafeHorzOn: X move; fWalkOn: Z move; fRotateOn: Y rotate; fLookUpOn: X
    // rotate; fLookAroundOn: Z rotate.
    constexpr uint32_t kAxisOfFlag[6] = {1, 0, 2, 4, 3, 5};
    for (size_t i = 0; i < 6; ++i)
        af[i] = inUse(kAxisOfFlag[i]);
    return af;
}

int32_t NextViewSlot(int32_t iCurrent, int32_t iStep, const std::function<bool(int32_t)>& fHoldsView)
{
    // Without a current view, the -1 is treated as slot 0. The search starts one step away and
    // ends before coming round, so the starting slot itself is not tested and -1 means that no
    // other slot holds a view.
    const int32_t iStart = std::clamp(iCurrent, 0, kViewSlots - 1);
    for (int32_t i = 1; i < kViewSlots; ++i)
    {
        // The remainder of a negative number is negative in C++, so kViewSlots is added and the
        // remainder taken again. From slot 0 with step -1 the first candidate is (-1 + 100) % 100
        // = 99.
        const int32_t n = ((iStart + iStep * i) % kViewSlots + kViewSlots) % kViewSlots;
        if (fHoldsView(n))
            return n;
    }
    return -1;
}

void CWayfinder::Put(int32_t iDispId, const CvxVariant& value)
{
    if (Exists())
        m_pControl->SetProperty(iDispId, value);
}

void CWayfinder::GetMovement(int16_t& nX, int16_t& nY, int16_t& nZ, int16_t& nPitch, int16_t& nRoll,
                             int16_t& nYaw)
{
    // The control writes through references to the caller's variables. Clearing them first gives
    // no movement when there is no control, and for any value the control does not write.
    nX = nY = nZ = nPitch = nRoll = nYaw = 0;
    if (!Exists())
        return;
    const std::array aRefs{CvxVariant::ShortRef(&nX),    CvxVariant::ShortRef(&nY),
                           CvxVariant::ShortRef(&nZ),    CvxVariant::ShortRef(&nPitch),
                           CvxVariant::ShortRef(&nRoll), CvxVariant::ShortRef(&nYaw)};
    m_pControl->Invoke(11, aRefs);
}

// A missing control or a failed call gives 0, and OnSizeParent then takes no room from the layout.
int16_t CWayfinder::GetFixedHeight()
{
    CvxVariant result;
    if (!Exists() || m_pControl->Invoke(12, {}, &result) != evxDispOk)
        return 0;
    return result.AsShort();
}

void CWayfinder::SetMovementAxes(bool fStrafeVertOn, bool fStrafeHorzOn, bool fWalkOn, bool fRotateOn,
                                 bool fLookUpOn, bool fLookAroundOn)
{
    if (!Exists())
        return;
    const std::array aArgs{CvxVariant::Bool(fStrafeVertOn), CvxVariant::Bool(fStrafeHorzOn),
                           CvxVariant::Bool(fWalkOn),       CvxVariant::Bool(fRotateOn),
                           CvxVariant::Bool(fLookUpOn),     CvxVariant::Bool(fLookAroundOn)};
    m_pControl->Invoke(14, aArgs);
}

CZEMMoveBar::CZEMMoveBar(CWinZEMApp& app) : m_app(app) {}

// The control goes before the bar window that is its parent, and the library is unloaded last
// because the control's code comes from it.
CZEMMoveBar::~CZEMMoveBar()
{
    if (m_pControl)
        m_pControl->Destroy();
    m_pControl.reset();
    if (m_pBar)
        m_pBar->Destroy();
    m_pBar.reset();
    m_library.Unload();
}

// On false some parts may already exist; the destructor tests each pointer and cleans up, so the
// caller can simply drop the object. strProblem then holds the reason for the message.
bool CZEMMoveBar::Create(bool fVisible, int32_t iId, std::string& strProblem)
{
    // 1: the bar's window, with an empty rectangle.
    m_iId = iId;
    m_pBar = std::make_unique<CvxWindow>(m_host);
    m_pBar->Create(nullptr, SvxRect{}, fVisible);
    // 2: the control by its class id, from the library that registers it.
    const std::string strLibrary = m_app.LibraryFolder() + "/" + std::string(kWayfinderLibraryName);
    if (!m_library.IsLoaded() && !m_library.Load(strLibrary, m_registry, strProblem))
        return false;
    const std::optional<SvxClassId> clsid = SvxClassId::Parse(kWayfinderControlClassId);
    // A class id that does not parse and one that the library did not register both end in a null
    // control, so one test covers them.
    m_pControl = clsid ? m_registry.Create(*clsid, m_host) : nullptr;
    if (!m_pControl)
    {
        strProblem = "the navigation bar control is not registered";
        return false;
    }
    m_pControl->Create(m_pBar.get(), SvxRect{}, true);
    // From here the control reports its buttons, menus and mouse capture to OnEvent of this
    // object, which therefore has to outlive the control.
    m_pControl->Events().Advise(*this);
    m_wayfinder.Attach(m_pControl.get());
    // 3-4: the layout, the size and the six colours of the command line.
    const SvxCommandLine& cmd = m_app.CommandLine();
    m_wayfinder.SetBarType(1);
    m_wayfinder.SetGeneralSize(cmd.nBarSize.value_or(0));
    // A colour missing from the command line takes the default given beside it, so all six
    // properties are set in any case.
    auto colour = [&](EvxBarColour e, double dDefault) { return cmd.aBarColours[e].value_or(dDefault); };
    m_wayfinder.SetBackgroundHue(colour(BarBackHue, -1.0));
    m_wayfinder.SetBackgroundGammaSat(colour(BarBackSaturation, 2.5));
    m_wayfinder.SetBackgroundGammaVal(colour(BarBackValue, 4.5));
    m_wayfinder.SetForegroundHue(colour(BarForeHue, -1.0));
    m_wayfinder.SetForegroundGammaSat(colour(BarForeSaturation, 2.5));
    m_wayfinder.SetForegroundGammaVal(colour(BarForeValue, 4.5));
    // 5: the axes in use.
    UpdateMovementAxes();
    return true;
}

void CZEMMoveBar::Show(bool fShow)
{
    if (Exists())
        m_pBar->Show(fShow);
}

// Both users of the table, MovementCommands and MovementAxesInUse, check its length, so the empty
// span turns into no commands and no axes without a test of their own.
std::span<const uint8_t> CZEMMoveBar::InputTable() const
{
    // A table no settings record has activated (or one being reloaded) names no axes: its bytes are not the
    // user's settings.
    if (!m_app.HasEngine() || !InputTableActive(m_app.Engine().State()))
        return {};
    const EngineState& state = m_app.Engine().State();
    return {state.arena.Span(state.input.inputLayout, kInputLayoutLength), kInputLayoutLength};
}

void CZEMMoveBar::UpdateMovementAxes()
{
    if (!m_wayfinder.Exists())
        return;
    const std::array<bool, 6> af = MovementAxesInUse(InputTable());
    m_wayfinder.SetMovementAxes(af[0], af[1], af[2], af[3], af[4], af[5]);
}

// The movement is read first and only queued, one command for each axis that moved; the engine's
// command queue takes it from there. The redraw at the end also runs without an engine, so the bar
// still reacts to the mouse.
void CZEMMoveBar::Poll()
{
    std::array<int16_t, 6> a{};
    m_wayfinder.GetMovement(a[0], a[1], a[2], a[3], a[4], a[5]);
    if (m_app.HasEngine())
        for (const SvxMovementCommand& c : MovementCommands(a, InputTable()))
            m_app.Engine().Commands().QueueCommand(c.iWord, c.iStep);
    Present();
}

// The bar takes a strip from the bottom of rcLayout and shrinks it for whoever comes next. In a
// layout of 600 by 400 a height of 30 puts the bar at 0,370,600,400 and leaves the bottom at 370.
// The returned height is the room the frame reserves; a hidden bar returns 0 and changes nothing.
int32_t CZEMMoveBar::OnSizeParent(SvxRect& rcLayout, SvxSize& sizeTotal)
{
    if (!IsVisible())
        return 0;
    const int32_t h = m_wayfinder.GetFixedHeight();
    m_rcBar = {rcLayout.left, rcLayout.bottom - h, rcLayout.right, rcLayout.bottom};
    m_pBar->Move(m_rcBar);
    rcLayout.bottom -= h;
    sizeTotal.cy += h;
    return h;
}

void CZEMMoveBar::OnSize(SvxSize size)
{
    if (!m_wayfinder.Exists())
        return;
    // The control keeps its own fixed height whatever height is passed in; only the width follows
    // the bar.
    m_pControl->Move(SvxRect::FromSize({0, 0}, {size.cx, m_wayfinder.GetFixedHeight()}));
    // A new size needs a fresh picture even if the control has asked for no redraw, hence the
    // forced form.
    Present(true);
}

void CZEMMoveBar::OnButtonPressed(int16_t iButton)
{
    switch (iButton)
    {
    case MoveBarButton::kLink:
        CvxLinkServices(m_app).LinkFollow(HomeLink(), kTopFrame);
        break;
    case MoveBarButton::kReset:
    case MoveBarButton::kLevel:
        if (m_app.HasEngine())
            m_app.Engine().Commands().QueueCommand(
                iButton == MoveBarButton::kReset ? kResetWorldWord : kLevelViewWord, 0);
        break;
    case MoveBarButton::kNextView:
    case MoveBarButton::kPreviousView:
    {
        CWinZEMMainFrame& frame = m_app.Frame();
        const int32_t n = NextViewSlot(frame.CurrentViewIndex(), iButton == MoveBarButton::kNextView ? 1 : -1,
                                       [&frame](int32_t i) { return frame.ViewAvailable(i); });
        // No other available view gives -1, and then the button does nothing.
        if (n >= 0 && n != frame.CurrentViewIndex())
            m_app.View().SelectViewByIndex(n);
        break;
    }
    default:
        break;
    }
}

std::vector<SvxMenuItem> CZEMMoveBar::BarMenu() const
{
    std::vector<SvxMenuItem> aModes;
    if (m_app.HasEngine())
    {
        const EngineState& state = m_app.Engine().State();
        if (const uint8_t* pb = state.arena.Span(state.drivers.displayInfo, DisplayInfoField::kLength))
        {
            // The count comes from the engine's memory, so it is limited before it drives the
            // loop: a negative one gives an empty list, and at most 64 command ids from
            // kFirstDisplayModeCommand are used.
            const int32_t c = std::clamp<int32_t>(LoadI16(pb + DisplayInfoField::kConfigCount), 0, 64);
            const int32_t iCurrent = LoadI16(pb + DisplayInfoField::kConfigCurrent);
            char sz[32];
            std::snprintf(sz, sizeof sz, "%dx%d", LoadI16(pb + DisplayInfoField::kWidth),
                          LoadI16(pb + DisplayInfoField::kHeight));
            for (int32_t i = 0; i < c; ++i)
                aModes.push_back(MenuItem(sz, kFirstDisplayModeCommand + i, i == iCurrent));
        }
    }
    const bool fInterlace = (m_app.uDisplayFlags & kDisplayInterlaceFlag) != 0;
    return {
        MenuItem("Reset World", 33102),
        MenuItem("Level", 33093),
        MenuItem("Select Viewpoint...", 33107),
        {},
        MenuPopup("Display Mode", std::move(aModes)),
        {},
        MenuItem("Setup...", 33027),
        MenuItem("Proportional Control Setup", 33020),
        MenuItem("Interlace Display", kInterlaceCommand, fInterlace),
        {},
        MenuItem("Help...", 57666),
        MenuItem("World Information...", 32882),
        MenuItem("About...", 57664),
        {},
        MenuItem("Tembrax on the Web", 33284),
    };
}

std::vector<SvxMenuItem> CZEMMoveBar::ViewListMenu() const
{
    std::vector<SvxMenuItem> a;
    const CWinZEMMainFrame& frame = m_app.Frame();
    for (int32_t n = 0; n < kViewSlots; ++n)
        if (frame.ViewAvailable(n))
        {
            char sz[32];
            // The label counts from 1 and the command from 0: view 0 is shown as 1 but carries
            // kFirstViewCommand itself, which OnCommand subtracts again.
            std::snprintf(sz, sizeof sz, kViewItemFormat, n + 1);
            a.push_back(MenuItem(sz, kFirstViewCommand + n, n == frame.CurrentViewIndex()));
        }
    return a;
}

void CZEMMoveBar::OnMenuSelected(int16_t iButton, int32_t x, int32_t y)
{
    std::vector<SvxMenuItem> aItems;
    if (iButton == MoveBarButton::kMenu)
        aItems = BarMenu();
    else if (iButton == MoveBarButton::kViewList)
        aItems = ViewListMenu();
    else
        return;
    // The menu's bottom edge is placed at the point, so it opens upwards from a bar at the foot of
    // the window. A choice of 0 means that the menu was dismissed.
    const int32_t iChoice = m_app.Ui().TrackPopupMenu(aItems, {x, y}, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON);
    if (iChoice != 0)
        OnCommand(iChoice);
}

// The view commands, both ends of the range included, are handled here because their id carries
// the view's index; all others go to the application.
void CZEMMoveBar::OnCommand(int32_t iCommand)
{
    if (iCommand >= kFirstViewCommand && iCommand <= kLastViewCommand)
    {
        m_app.View().SelectViewByIndex(iCommand - kFirstViewCommand);
        return;
    }
    m_app.OnCommand(iCommand);
}

void CZEMMoveBar::OnEvent(int32_t iDispId, std::span<const CvxVariant> aArgs)
{
    // An argument the control did not send is replaced by an empty variant, so a short list cannot
    // be read past its end.
    auto arg = [&](size_t i) { return i < aArgs.size() ? aArgs[i] : CvxVariant(); };
    switch (iDispId)
    {
    case kEventButtonPressed:
        OnButtonPressed(arg(0).AsShort());
        break;
    case kEventMenuSelected:
        OnMenuSelected(arg(0).AsShort(), arg(1).AsLong(), arg(2).AsLong());
        break;
    case kEventSetCapture:
    case kEventReleaseCapture:
        if (m_app.HasEngine())
        {
            uint16_t& u = m_app.Engine().State().input.uInputWord;
            // Bit 15 is set while the control holds the mouse, so that dragging on the bar does
            // not also steer the engine. The other bits stay as they are: 0x0003 becomes 0x8003
            // and then 0x0003 again.
            u = iDispId == kEventSetCapture ? uint16_t(u | kPointerIgnored) : uint16_t(u & ~kPointerIgnored);
        }
        break;
    default:
        break;
    }
}

// The event is turned into the window message the control expects. Button 0 is a plain move, 1 the
// left and 3 the right button; events of other buttons are dropped.
void CZEMMoveBar::OnMouse(const SvxUiEvent& e)
{
    if (!m_wayfinder.Exists())
        return;
    uintptr_t uKeys = (e.uButtons & 1 ? kMkLButton : 0) | (e.uButtons & 2 ? 0x0002 : 0);
    uint32_t uMessage = evxWmMouseMove;
    if (e.iButton == 1)
        uMessage = e.fDown ? evxWmLButtonDown : evxWmLButtonUp;
    else if (e.iButton == 3)
        uMessage = e.fDown ? evxWmRButtonDown : evxWmRButtonDown + 1;
    else if (e.iButton != 0)
        return;
    // A button-down message carries its own button as held and a button-up does not, so the left
    // button's bit is set from the event itself and not left to the state in uButtons.
    if (e.iButton == 1)
        uKeys = e.fDown ? uKeys | kMkLButton : uKeys & ~kMkLButton;
    m_pControl->Send(uMessage, uKeys, PointParam(e.pt));
    Present();
}

// The control is updated first, and its picture goes to the frame only if it asked for drawing or
// the caller insists. The requests are cleared just before the copy, or each later poll would
// present the same picture again. A hidden bar returns before that, so its requests wait until it
// is shown.
void CZEMMoveBar::Present(bool fAlways)
{
    if (!m_wayfinder.Exists() || !IsVisible())
        return;
    m_pControl->Update();
    if (!fAlways && m_host.Draws().empty())
        return;
    m_host.ClearDraws();
    const CvxCanvas& canvas = m_pControl->Canvas();
    const std::vector<uint8_t> rgb = RgbOfCanvas(canvas);
    m_app.Ui().PresentBar(m_iId, rgb.data(), canvas.Width(), canvas.Height());
}

} // namespace Quillomere
