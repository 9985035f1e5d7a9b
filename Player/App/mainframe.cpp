// The main frame: creation, bars and panes, the view bar and menu-bar slots, the shared block, frameless
// display, display modes, its window procedure and its close.
#include "App/mainframe.h"

#include "App/app.h"
#include "App/dialogengine.h"
#include "App/document.h"
#include "App/movebar.h"
#include "App/pageservices.h"
#include "App/view.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Protocol/protocol.h"
#include "Shell/profile.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Quillomere
{

// The running world as the protocol's handlers reach it.
class CvxEngineWorld : public IvxPlayerWorld
{
public:
    // Only the application is kept. The engine is looked up again at each call through Engine(),
    // so this object can be made in the frame's constructor whether or not an engine exists;
    // without one, reads give zeros and writes do nothing.
    explicit CvxEngineWorld(CWinZEMApp& app) : m_app(app) {}

    std::span<const uint8_t> ObjectNameTable() const override { return {}; }
    // The engine test comes first because the object table lives in the engine's state. Object 0
    // and numbers above kHighestObjectNumber are refused before the lookup, and a number within
    // range still counts as absent when its head address is kNullAddr.
    bool ObjectExists(uint32_t uObject) const override
    {
        return Engine() && uObject >= 1 && uObject <= kHighestObjectNumber &&
               Engine()->ObjectHead(uObject) != kNullAddr;
    }
    // An absent object reads as 0, the same answer as an object whose trigger word is 0; a caller
    // that must tell them apart asks ObjectExists first.
    uint16_t TriggerWord(uint32_t uObject) const override
    {
        const uint8_t* pb = Head(uObject);
        return pb ? LoadU16(pb + ObjectHead::kTrigger) : 0;
    }
    void SetTriggerWord(uint32_t uObject, uint16_t uWord) override
    {
        if (uint8_t* pb = Head(uObject))
            StoreU16(pb + ObjectHead::kTrigger, uWord);
    }
    std::span<uint8_t> PropertyTable(uint32_t) override { return {}; }
    int32_t Counter(uint32_t i) const override
    {
        // The span covers the whole counter block, so the index test against kCounterCount must
        // come before it: it is what keeps the offset 4 * i within the span. An index out of range
        // reads as 0.
        const uint8_t* pb = Engine() && i < kCounterCount
                                ? Engine()->arena.Span(Engine()->cells.counters, 4 * kCounterCount)
                                : nullptr;
        return pb ? LoadI32(pb + 4 * i) : 0;
    }
    void SetCounter(uint32_t i, int32_t v) override
    {
        if (uint8_t* pb = Engine() && i < kCounterCount
                              ? Engine()->arena.Span(Engine()->cells.counters, 4 * kCounterCount)
                              : nullptr)
            StoreI32(pb + 4 * i, v);
    }
    int8_t Marker(uint32_t i) const override
    {
        const uint8_t* pb = Engine() && i < kMarkerCount
                                ? Engine()->arena.Span(Engine()->cells.markers, kMarkerCount)
                                : nullptr;
        return pb ? static_cast<int8_t>(pb[i]) : 0;
    }
    // Unlike a counter, which is stored straight into the arena, a marker is set through the
    // engine's own SetMarker. Reading still goes directly to the marker bytes.
    void SetMarker(uint32_t i, int8_t v) override
    {
        if (Engine() && i < kMarkerCount)
            Engine()->SetMarker(i, v);
    }
    std::array<uint8_t, 768> Palette() const override
    {
        // The array starts as zeros, so without an engine, or when the arena has no such span, the
        // caller still gets 768 defined bytes.
        std::array<uint8_t, 768> a{};
        if (const uint8_t* pb = Engine() ? Engine()->arena.Span(Engine()->cells.palette, 768) : nullptr)
            std::copy(pb, pb + 768, a.begin());
        return a;
    }
    // An index too large for int32_t turns negative in the conversion and is then refused by the
    // frame's own range test, so no check is needed here.
    bool ViewAvailable(uint32_t i) const override { return m_app.Frame().ViewAvailable(int32_t(i)); }
    void SelectViewByIndex(uint32_t i) override { m_app.View().SelectViewByIndex(int32_t(i)); }
    uint16_t InputWord() const override { return Engine() ? Engine()->input.uInputWord : 0; }
    void SetInputWord(uint16_t u) override
    {
        if (Engine())
            Engine()->input.uInputWord = u;
    }
    SvxAxisSetting Axis(uint32_t) const override { return {}; }
    void QueueCommand(int32_t word, int16_t value) override
    {
        if (m_app.HasEngine())
            m_app.Engine().Commands().QueueCommand(word, value);
    }
    void SetViewpointPlacement(int32_t, int32_t, int32_t, int16_t) override {}

private:
    EngineState* Engine() const { return m_app.HasEngine() ? &m_app.Engine().State() : nullptr; }
    // ObjectExists also proves that Engine() is not null, so the dereference below depends on that
    // test. The span reaches just past the two-byte trigger word, the furthest field used through
    // this pointer; a field further on would need a longer span.
    uint8_t* Head(uint32_t uObject) const
    {
        return ObjectExists(uObject)
                   ? Engine()->arena.Span(Engine()->ObjectHead(uObject), ObjectHead::kTrigger + 2)
                   : nullptr;
    }
    CWinZEMApp& m_app;
};

std::string HardwareModeQuestion()
{
    char sz[512];
    std::snprintf(sz, sizeof sz,
                  "%s has detected a 3D graphics card in your computer. It can use the card's built-in 3D "
                  "capabilities, but there may be unexpected results as the card relies on the third party "
                  "drivers supplied with it.\n\nDo you want %s to use the graphics card's drivers?",
                  kFrameTitle, kFrameTitle);
    return sz;
}

// A quarter turn is 16384 units. 2048 units are 11.25 degrees: 2048 * 900 / 16384 gives 112
// tenths, and (112 + 9) / 10 gives "12". The first division drops fractions of a tenth, so an
// angle under a tenth of a degree shows as "0".
std::string AngularStepPaneText(uint16_t uAngle)
{
    // Tenths of a degree, rounded up to whole degrees.
    const long lTenths = long(uAngle) * 900 / 16384;
    char sz[32];
    std::snprintf(sz, sizeof sz, "%ld", (lTenths + 9) / 10);
    return sz;
}

std::string FrameRatePaneText(uint64_t cFrames, uint32_t msElapsed)
{
    // Without frames or elapsed time there is no rate to show. The empty text tells
    // PaintStatusPanes to leave the pane as it is, and the test also guards the division below.
    if (cFrames == 0 || msElapsed == 0)
        return {};
    // Frames per millisecond times 10000 are tenths of a frame per second, which keeps the sum in
    // integers: 50 frames in 1016 ms give 492, shown as "49.2". The remainder is cut off, not
    // rounded.
    const long lTenths = long(cFrames * 10000 / msElapsed);
    char sz[48];
    std::snprintf(sz, sizeof sz, "%ld.%ld", lTenths / 10, lTenths % 10);
    return sz;
}

std::string DisplaySizePaneText(int32_t cx, int32_t cy)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%dx%d", cx, cy);
    return sz;
}

std::string ClockPaneText(int32_t iHours, int32_t iMinutes)
{
    // The format reads just the hour and the minute, so the other fields can stay zero. Hour 13
    // and minute 5 give "01:05 PM" in the C locale.
    std::tm t{};
    t.tm_hour = iHours;
    t.tm_min = iMinutes;
    char sz[32];
    std::strftime(sz, sizeof sz, "%I:%M %p", &t);
    return sz;
}

bool ParseFramePosition(const std::string& strText, SvxRect& rc)
{
    int a = 0, b = 0, c = 0, d = 0;
    // sscanf counts the numbers it converted, so text after the fourth one is ignored. On failure
    // rc is left untouched, and a caller can rely on the value it had before.
    if (std::sscanf(strText.c_str(), "%d,%d,%d,%d", &a, &b, &c, &d) != 4)
        return false;
    rc = {a, b, c, d};
    return true;
}

// The slots fill two rows of four, left to right. For a bar of 410 by 95 the cell is w = 100 and h
// = 40; slot 5 is in column 1 of row 1, so it sits at x = 112, y = 52 and measures 85 by 36. The
// divisions drop the remainder, which stays as a margin at the right and bottom.
SvxRect MenuBarSlotRect(int32_t i, SvxSize barSize)
{
    const int32_t w = (barSize.cx - 10) / 4;
    const int32_t h = (barSize.cy - 15) / 2;
    const int32_t x = w * (i % 4) + 12;
    const int32_t y = (h + 5) * (i / 4) + 7;
    return SvxRect::FromSize({x, y}, {w - 15, h - 4});
}

CWinZEMMainFrame::CWinZEMMainFrame(CWinZEMApp& app)
    : m_app(app), m_pWorld(std::make_unique<CvxEngineWorld>(app))
{
    // Zero means available to ViewAvailable, so the zero-filled array would offer all the views.
    // With -1 none is offered until SetViewBarAvailability has run.
    m_aiAvailable.fill(-1);
    SvxFrameHooks hooks;
    hooks.postQuit = [&app] { app.Bus().PostQuit(0); };
    hooks.repostKeyToView = [&app](uint32_t m, uint32_t w, uint32_t l)
    { app.Bus().Post(app.View().Window(), m, w, l); };
    // The handlers hold on to the world and the services are given both, so they are made in this
    // order. The members are declared in the same order in the class, which makes destruction run
    // the other way round.
    m_pHandlers = std::make_unique<CvxWorldStateHandlers>(*m_pWorld, app.Atoms(), hooks);
    m_pServices = std::make_unique<CvxFrameServices>(app, *m_pWorld, *m_pHandlers);
}

CWinZEMMainFrame::~CWinZEMMainFrame()
{
    // The published handle is withdrawn while the window behind it still exists. The window goes
    // next, because its procedure is a lambda that holds this object's pointer and must not be
    // called once the object is gone.
    if (m_hwndPublished != 0 && m_app.Remote())
        m_app.Remote()->Withdraw(m_hwndPublished);
    if (m_hwnd != 0)
        m_app.Bus().DestroyWindow(m_hwnd);
    m_share.Close();
}

// The order matters: the frame comes before its bars, the window before the services that are
// given its handle, and the movement bar before the layout that measures it. After a failure the
// caller gets false and the destructor releases what had been made by then.
bool CWinZEMMainFrame::Create()
{
    CvxFrameUi& ui = m_app.Ui();
    const SvxCommandLine& cmd = m_app.CommandLine();
    SvxRect rc;
    // The default text "10,10,610,410" gives a frame of 600 by 400. In plug-in mode just that size
    // is used, moved to the origin.
    ParseFramePosition(kDefaultFramePosition, rc);
    uint32_t uStyle = FrameStyle::kOverlapped;
    if (m_app.IsPlugin())
    {
        // A child of the adapter's window at its origin, without caption, menu, border or boxes.
        rc = {0, 0, rc.Width(), rc.Height()};
        uStyle = (uStyle & ~(FrameStyle::kCaption | FrameStyle::kSysMenu | FrameStyle::kThickFrame |
                             FrameStyle::kMinimizeBox | FrameStyle::kMaximizeBox)) |
                 FrameStyle::kChild;
    }
    // "/HideFrame": no non-client area.
    if (cmd.fHideFrame)
        uStyle &= ~(FrameStyle::kCaption | FrameStyle::kThickFrame);
    // 4: the wait cursor while the frame is made, with the clip-children style.
    SvxCursor wait;
    wait.eKind = EvxCursorKind::Wait;
    ui.SetCursor(wait);
    std::string strProblem;
    if (!ui.CreateFrame(rc, uStyle | FrameStyle::kClipChildren, kFrameTitle, 0, strProblem))
    {
        std::fprintf(stderr, "tembrax: %s\n", strProblem.c_str());
        return false;
    }
    m_hwnd = m_app.Bus().CreateWindow([this](const SvxMessage& msg, const SvxCopyData* pCopy)
                                      { return OnMessage(msg, pCopy); });
    // With a remote side the adapter is given a handle of its own for this window; otherwise both
    // handles are the same. The destructor relies on m_hwndPublished being 0 until this point to
    // know whether there is anything to withdraw.
    m_hwndPublished = m_app.Remote() ? m_app.Remote()->Publish(m_hwnd) : m_hwnd;
    m_pServices->Start(m_hwnd, m_hwndPublished);
    if (!m_app.IsPlugin())
    {
        // 5: the bars.
        ui.ShowBar(FrameBar::kStatus, true);
        ui.ShowBar(FrameBar::kToolbar, true);
        ui.ShowBar(FrameBar::kViewBar, true);
        ui.ShowBar(FrameBar::kMovement, !cmd.fHideMovementBar);
        for (int32_t i = 0; i < kStatusPanes; ++i)
            ui.SetPaneText(i, "");
        // 6: the engine menu, and the frame's place unless it is to be maximised.
        ui.SetMenu("MAIN");
        // "max" and "min" are no rectangles, so the frame keeps its default place here, and
        // ApplyStartPosition deals with those words. An empty rectangle is ignored too, since it
        // would leave a frame without any area.
        const std::string strPosition = GetPreference(kPositionSetting, kDefaultFramePosition);
        SvxRect rcPosition;
        if (strPosition != "max" && ParseFramePosition(strPosition, rcPosition) && !rcPosition.IsEmpty())
            ui.SetFrameRect(rcPosition);
    }
    else
        ui.ShowBar(FrameBar::kMovement, !cmd.fHideMovementBar);
    // The movement bar and its control: without them the frame is not made.
    m_pMoveBar = std::make_unique<CZEMMoveBar>(m_app);
    if (!m_pMoveBar->Create(!cmd.fHideMovementBar, FrameBar::kMovement, strProblem))
    {
        std::fprintf(stderr, "tembrax: the movement bar cannot be made: %s\n", strProblem.c_str());
        // With the pointer back to null, the polling, axis and layout methods do nothing, as they
        // all test it first.
        m_pMoveBar.reset();
        return false;
    }
    m_pMoveBar->SetWindowText(kMovementBarTitle);
    RecalcLayout();
    // 7: the shared block.
    if (m_app.IsPlugin())
        m_share.OpenPlugin(m_app.CommandLine().uAdapterWindow);
    else
    {
        char sz[kPreferenceBytes * 4] = {};
        GetProfileSetting(kPreferencesSection.data(), "Tempdir", "", sz, sizeof sz);
        // Just an absolute path from the "Tempdir" setting is taken. An unset or relative one
        // falls back to the player's private folder, so the block's place does not depend on the
        // current directory.
        const std::string strFolder = sz[0] == '/' ? std::string(sz) : PlayerPrivateFolder();
        m_share.OpenFile(strFolder);
    }
    UpdateTitle();
    return true;
}

void CWinZEMMainFrame::UpdateTitle()
{
    m_app.Ui().SetTitle(m_app.Document().Title() + " - " + kFrameTitle);
}

void CWinZEMMainFrame::ApplyStartPosition(const std::string& strPosition)
{
    // Only the letters A to Z are lowered, so "MAX" and "Max" work whatever the locale. Any other
    // text, a rectangle among them, leaves the show state alone.
    std::string strLower;
    for (char c : strPosition)
        strLower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (strLower == "max")
        m_app.Ui().SetShowState(EvxShowState::Maximised);
    else if (strLower == "min")
        m_app.Ui().SetShowState(EvxShowState::Minimised);
}

bool CWinZEMMainFrame::ViewAvailable(int32_t i) const
{
    // The range test lets callers pass an index unchecked, including the -1 that stands for no
    // current view.
    return i >= 0 && i < kViewEntries && m_aiAvailable[size_t(i)] >= 0;
}

// The caller must pass at least kViewEntries values; a negative one means that the view is not
// available. The first ten views are also tied to the digit keys: in device modes up to 1, such a
// view is withdrawn when its key is not bound.
void CWinZEMMainFrame::SetViewBarAvailability(const int16_t* aiAvailability)
{
    for (int32_t i = 0; i < kViewEntries; ++i)
    {
        int32_t v = aiAvailability[i];
        // The scan codes of the digit row run from 0x02 for "1" to 0x0A for "9", with "0" after
        // them at 0x0B. So view index 0 is tested with key "1" and index 9 with key "0".
        const int32_t iScan = i < 9 ? 0x02 + i : 0x0B;
        if (v >= 0 && i < 10 && m_app.iDeviceMode <= 1 && !m_fAllViewsOverride &&
            !m_app.View().KeyBound(iScan))
            v = -1;
        m_aiAvailable[size_t(i)] = v;
    }
    m_fAllViewsOverride = false;
}

void CWinZEMMainFrame::UpdateViewBarButtons(int32_t n)
{
    // The current view is recorded for any n, since the movement bar steps from it and ticks it in
    // its list. The pressed button changes only for n up to 9: selecting view 12 leaves it as it
    // was, and -1 or an unavailable view releases it.
    m_iCurrentView = n;
    if (n > 9)
        return;
    m_iPressedView = n >= 0 && ViewAvailable(n) ? n : -1;
}

void CWinZEMMainFrame::SetMenuBarSlotText(int32_t n, const std::string& strText)
{
    if (n >= 0 && n < kMenuBarSlots)
        m_astrSlots[size_t(n)] = strText;
}

void CWinZEMMainFrame::ShowMovementBar(bool fShow)
{
    m_app.Ui().ShowBar(FrameBar::kMovement, fShow);
    const uint32_t uStyle = m_app.Ui().Style();
    // The view clips its children only while the bar is hidden.
    m_app.Ui().SetStyle(fShow ? uStyle & ~FrameStyle::kClipChildren : uStyle | FrameStyle::kClipChildren);
    // The layout asks the frame whether the bar is shown, so it has to run after ShowBar.
    RecalcLayout();
}

void CWinZEMMainFrame::PollMovementBar()
{
    if (m_pMoveBar)
        m_pMoveBar->Poll();
}

void CWinZEMMainFrame::UpdateMovementAxes()
{
    if (m_pMoveBar)
        m_pMoveBar->UpdateMovementAxes();
}

void CWinZEMMainFrame::RecalcLayout()
{
    if (!m_pMoveBar)
        return;
    CvxFrameUi& ui = m_app.Ui();
    m_pMoveBar->Show(ui.IsBarShown(FrameBar::kMovement));
    const SvxSize view = ui.ViewSize();
    // The view's height plus the room the bar holds now is the full height to share out, so a
    // repeated call does not shrink the view further. With a view of 370 and a bar of 30 the
    // layout starts from 400 again, and a hidden bar gives its 30 back.
    SvxRect rcLayout{0, 0, ui.ClientWidth(), view.cy + ui.BarArea(FrameBar::kMovement)};
    SvxSize total{};
    const int32_t cyBar = m_pMoveBar->OnSizeParent(rcLayout, total);
    ui.SetBarArea(FrameBar::kMovement, cyBar);
    if (cyBar > 0)
        m_pMoveBar->OnSize({rcLayout.Width(), cyBar});
}

void CWinZEMMainFrame::ToggleFullScreen()
{
    CvxFrameUi& ui = m_app.Ui();
    static constexpr int32_t kBars[4] = {FrameBar::kStatus, FrameBar::kToolbar, FrameBar::kViewBar,
                                         FrameBar::kMovement};
    m_fFrameless = !m_fFrameless;
    // The cleared set contains kDisplayFrameless itself, so after each toggle that bit agrees with
    // m_fFrameless. The set's other bit is cleared on the way in and on the way out.
    m_app.uDisplayFlags &= ~kDisplayFlagsFramelessClears;
    if (m_fFrameless)
        m_app.uDisplayFlags |= kDisplayFrameless;
    // The style is taken once, on the first toggle, and must be read before the frameless branch
    // strips it; leaving the frameless display puts this value back.
    if (!m_fStyleSaved)
    {
        m_uSavedStyle = ui.Style();
        m_fStyleSaved = true;
    }
    if (m_fFrameless)
    {
        // Everything is read before it is changed: the placement before the style goes, each bar's
        // state before the bar is hidden, the menu before it is emptied. OnClose also uses
        // m_rcSaved while the frame is frameless.
        m_eSavedShow = ui.ShowState();
        m_rcSaved = ui.FrameRect();
        for (size_t i = 0; i < 4; ++i)
        {
            m_afBarsShown[i] = ui.IsBarShown(kBars[i]);
            ui.ShowBar(kBars[i], false);
        }
        ui.SetStyle(ui.Style() & ~(FrameStyle::kBorder | FrameStyle::kDialogFrame | FrameStyle::kSysMenu |
                                   FrameStyle::kMinimizeBox | FrameStyle::kMaximizeBox));
        m_strSavedMenu = ui.Menu();
        ui.SetMenu("");
    }
    else
    {
        ui.SetStyle(m_uSavedStyle);
        ui.SetFrameRect(m_rcSaved);
        ui.SetShowState(m_eSavedShow);
        // The index ties m_afBarsShown to kBars, so a bar the user had already hidden stays hidden
        // on return.
        for (size_t i = 0; i < 4; ++i)
            ui.ShowBar(kBars[i], m_afBarsShown[i]);
        ui.SetMenu(m_strSavedMenu);
        RestoreFrameAfterModeChange();
    }
    RecalcLayout();
}

void CWinZEMMainFrame::RestoreFrameAfterModeChange()
{
    m_app.View().RefreshMainView();
    m_app.View().RequestResize();
}

void CWinZEMMainFrame::ChooseDisplayMode(int32_t i, uint32_t uModeFlags)
{
    // The mask leaves out the three lowest bits, so 0x48 and 0x4F both pass without a question.
    // For other flags the user is asked unless "NoDisplayWarn" is set to something other than 0,
    // and any answer but Yes leaves the display alone.
    if ((uModeFlags & 0x1F8) != 0x48 &&
        GetSettingNumber(kPreferencesSection.data(), "NoDisplayWarn", 0) == 0 &&
        m_app.Ui().MessageBox(kThirdPartyModeQuestion, kApplicationTitle, MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return;
    (void)i;
    // The memory display has one mode: the engine window only takes its size again.
    m_app.View().RequestResize();
}

void CWinZEMMainFrame::CheckHardwareModes(uint32_t uCurrentFlags, bool fSomeModeHasHardware)
{
    // The question is put only when the current flags lack bit 0x200, some mode has the hardware
    // and "NoHWDetect" is 0. The setting is read last, so the profile is not consulted when the
    // flags already decide.
    if ((uCurrentFlags & 0x200) || !fSomeModeHasHardware ||
        GetSettingNumber(kPreferencesSection.data(), "NoHWDetect", 0) != 0)
        return;
    m_app.Ui().MessageBox(HardwareModeQuestion(), kApplicationTitle, MB_YESNO | MB_ICONQUESTION);
}

void CWinZEMMainFrame::PaintStatusPanes()
{
    // A plug-in frame has no status bar to fill, and the values below need a running engine.
    if (!m_app.View().EngineRunning() || m_app.IsPlugin())
        return;
    CvxFrameUi& ui = m_app.Ui();
    // Pane 1, the angular step, stays empty: the engine keeps no angular step of its own yet.
    ui.SetPaneText(2, std::to_string(m_app.Engine().Commands().DefaultStep()));
    const uint64_t cFrames = m_app.View().Frames();
    const uint32_t ms = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
    // The rate covers the time since the last paint. The milliseconds are cut to 32 bits, but the
    // unsigned difference stays right when the count wraps. At the first paint m_msAtPaint is
    // still 0 and the difference means nothing, so the rate is held back until the second.
    const std::string strRate = FrameRatePaneText(cFrames - m_cFramesAtPaint, ms - m_msAtPaint);
    if (!strRate.empty() && m_msAtPaint != 0)
        ui.SetPaneText(3, strRate);
    m_cFramesAtPaint = cFrames;
    m_msAtPaint = ms;
    MemoryDisplayDriver& display = m_app.Engine().Display();
    ui.SetPaneText(4, DisplaySizePaneText(display.Width(), display.Height()));
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    ui.SetPaneText(5, ClockPaneText(local.tm_hour, local.tm_min));
}

// A true answer also starts the next second, so the caller should paint when it gets one; asking
// twice in a row gives false the second time. The steady clock keeps changes of the system time
// from stalling the panes.
bool CWinZEMMainFrame::PanesDue()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPanes < std::chrono::seconds(1))
        return false;
    m_lastPanes = now;
    return true;
}

// The whole block is copied and the direction decides which side is overwritten. A block that is
// not open, a missing engine or a missing span makes the call do nothing.
void CWinZEMMainFrame::SyncShareCells(bool fToEngine)
{
    if (m_share.Data() == nullptr || !m_app.HasEngine())
        return;
    EngineState& state = m_app.Engine().State();
    uint8_t* pbCells = state.arena.Span(state.cells.share, kShareBlockBytes);
    if (pbCells == nullptr)
        return;
    if (fToEngine)
        std::memcpy(pbCells, m_share.Data(), kShareBlockBytes);
    else
        std::memcpy(m_share.Data(), pbCells, kShareBlockBytes);
}

// Whatever can refuse the close comes first, so a refusal leaves the frame, its saved position and
// the shared block as they were. Once the close has gone through, further calls return true
// without repeating any of it.
bool CWinZEMMainFrame::OnClose()
{
    if (m_fClosed)
        return true;
    // Open DDE conversations are ended first; the last one's end closes the frame again.
    if (!m_pServices->Close())
        return false;
    // A changed world is offered for saving; Cancel keeps the player running.
    if (!m_app.IsPlugin() && m_app.HasEngine() && m_app.HasDialogs() &&
        m_app.Dialogs().QuerySaveChanges() == CvxPlayerDialogs::kCancelled)
        return false;
    CvxFrameUi& ui = m_app.Ui();
    // The frame's place for the next start.
    std::string strPosition;
    if (ui.ShowState() == EvxShowState::Maximised)
        strPosition = "max";
    else if (ui.ShowState() == EvxShowState::Minimised)
        strPosition = "min";
    else
    {
        // While frameless the frame does not have its usual placement, so the one saved by
        // ToggleFullScreen is stored. The four numbers are written in the order ParseFramePosition
        // reads them.
        const SvxRect rc = m_fFrameless ? m_rcSaved : ui.FrameRect();
        char sz[64];
        std::snprintf(sz, sizeof sz, "%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom);
        strPosition = sz;
    }
    // A plug-in frame lies inside the adapter's window, and its place must not replace the one
    // kept for the stand-alone player.
    if (!m_app.IsPlugin())
        WriteProfileString(kPreferencesSection, kPositionSetting, strPosition);
    m_share.Close();
    // The mark is set before the frame is destroyed, so a close that arrives during the
    // destruction returns at once.
    m_fClosed = true;
    ui.DestroyFrame();
    m_app.Bus().PostQuit(0);
    return true;
}

// False means that the command is not one of the frame's. The two shell commands are not run here:
// their value is left in iPendingShellCommand.
bool CWinZEMMainFrame::OnCommand(int32_t iCommand)
{
    CvxFrameUi& ui = m_app.Ui();
    switch (iCommand)
    {
    case kFramelessCommand:
        ToggleFullScreen();
        return true;
    case kMovementBarCommand:
        ShowMovementBar(!ui.IsBarShown(FrameBar::kMovement));
        return true;
    case kViewBarCommand:
        ui.ShowBar(FrameBar::kViewBar, !ui.IsBarShown(FrameBar::kViewBar));
        return true;
    case 33393:
        m_app.iPendingShellCommand = 0x4600e000;
        return true;
    case 33414:
        m_app.iPendingShellCommand = 0x4d0080b4;
        return true;
    default:
        return false;
    }
}

uint32_t CWinZEMMainFrame::OnMessage(const SvxMessage& msg, const SvxCopyData* pCopy)
{
    switch (msg.message)
    {
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_COMMAND:
        // The command id is the low 16 bits of wParam, so the notification code above them is cut
        // off. It goes to the application, not straight to this class's OnCommand.
        m_app.OnCommand(int32_t(msg.wParam & 0xFFFF));
        return 0;
    default:
        // The services get the message before the protocol handlers. An answer of 0 still counts
        // as an answer because the optional holds a value; a message that neither takes returns 0.
        if (const std::optional<uint32_t> r = m_pServices->OnMessage(msg, pCopy))
            return *r;
        return m_pHandlers->Handle(msg.message, msg.wParam, msg.lParam, pCopy).value_or(0);
    }
}

} // namespace Quillomere
