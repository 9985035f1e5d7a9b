// The engine view: engine start, the player tick, drawing, sizing, input and the cursor.
#include "App/view.h"

#include "App/app.h"
#include "App/dialogengine.h"
#include "App/document.h"
#include "App/keycodes.h"
#include "App/mainframe.h"
#include "App/pageservices.h"
#include "App/sharedblock.h"

#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/frame.h"
#include "Platform/pngwriter.h"
#include "Protocol/protocol.h"
#include "Rxl/enginebinding.h"
#include "Shell/enginepaths.h"
#include "View3D/viewbinding.h"

#include <algorithm>
#include <ctime>

namespace Quillomere
{

namespace
{
// Connects the shell's window to the engine: it starts the engine, feeds it input, runs its frames
// and copies its picture to the window. OnMessage sorts the window's messages; mouse input is
// remembered here and usually leads to PlayerTick, while keys go straight to the engine's
// keyboard. PlayerTick hands over pointer and pending command, runs one frame and presents if
// something was drawn. It does nothing until StartEngine has succeeded and OnSize has accepted a
// size. Commands are queued or left pending, so they take effect in a later frame, and flags for a
// busy tick, resizing and printing keep these paths from entering one another.
constexpr int32_t kSelectViewWord = 0x460000a0;
// The kMk bits are those in a mouse message's wParam, the kButton bits those kept in m_uButtons.
// The middle button differs, 0x10 against 0x4, so OnMouse translates bit by bit.
constexpr uint32_t kMkLeft = 0x1, kMkRight = 0x2, kMkMiddle = 0x10;
constexpr uint8_t kButtonLeft = 0x1, kButtonRight = 0x2, kButtonMiddle = 0x4;
constexpr int32_t kCursorArrow = -1;
constexpr int32_t kCursorWait = -68;
constexpr int32_t kSystemCursorSize = 32;
} // namespace

// Tries modes from iRequested, at most 2, down to the smaller of iBefore and iRequested, but not
// below 0. A request of 2 with 0 before tries 2, 1 and 0; equal arguments try that one mode alone.
// Mode 3 in the result means no fixed size fits and the frame keeps its own.
SvxResizeChoice ChooseWindowSize(int32_t iRequested, int32_t iBefore, const SvxRect& rcFrame, SvxSize borders)
{
    for (int32_t m = std::min(iRequested, 2); m >= std::max(0, std::min(iBefore, iRequested)); --m)
    {
        // The table holds view sizes, while the frame includes its borders: 640x480 with borders
        // of 8 and 46 needs a frame of 648x526.
        const SvxSize target = {kWindowSizeModeSizes[m].cx + borders.cx,
                                kWindowSizeModeSizes[m].cy + borders.cy};
        // An exact fit returns early so that the frame stays put; the rounding below could shift
        // it by up to 3 pixels.
        if (rcFrame.Width() == target.cx && rcFrame.Height() == target.cy)
            return {m, rcFrame};
        if (rcFrame.Width() >= target.cx && rcFrame.Height() >= target.cy)
        {
            // For a frame of 1000x1000 at the origin and a target of 648x526, left is 352 / 2 =
            // 176 and top is 474 / 2 = 237, rounded down to 236. The mask rounds negative
            // positions down as well, -5 to -8.
            const int32_t left = (rcFrame.left + (rcFrame.Width() - target.cx) / 2) & ~3;
            const int32_t top = (rcFrame.top + (rcFrame.Height() - target.cy) / 2) & ~3;
            return {m, SvxRect::FromSize({left, top}, target)};
        }
    }
    return {3, rcFrame};
}

// For 1 s, 2 min, 3 h on day 4: 256 + 2 = 258, times 32768 is 8454144, plus 4 and 960 is 8455108,
// times 8 is 67640864. Unsigned arithmetic keeps overflow defined, and the last factor leaves the
// low three bits 0.
uint32_t RandomSeedOfTime(int32_t iSeconds, int32_t iMinutes, int32_t iHours, int32_t iDay)
{
    uint32_t u = uint32_t(iSeconds) * 256u + uint32_t(iMinutes);
    u = u * 32768u + uint32_t(iDay) + uint32_t(iHours) * 320u;
    return u * 8u;
}

// The callbacks hold a reference to the app, which therefore has to outlive the view. The
// adapter's window is read once, here, while the frame's published window is asked for at each
// copy sent.
CWinZEMView::CWinZEMView(CWinZEMApp& app)
    : m_app(app), m_links(app),
      m_notifier(
          SvxAdapterLink{app.IsPlugin() ? app.AdapterWindow() : 0,
                         [&app](uint32_t m, uint32_t w, uint32_t l) { return app.SendToAdapter(m, w, l); },
                         [&app](uint32_t m, uint32_t w, uint32_t l) { return app.PostToAdapter(m, w, l); },
                         [&app](uint32_t uKind, const uint8_t* pb, uint32_t cb)
                         { return app.SendCopyToAdapter(uKind, pb, cb, app.Frame().PublishedWindow()); },
                         [&app](uint32_t) { return app.AdapterExists(); }})
{
    m_hwnd = app.Bus().CreateWindow([this](const SvxMessage& msg, const SvxCopyData*)
                                    { return OnMessage(msg.message, msg.wParam, msg.lParam); },
                                    false);
}

CWinZEMView::~CWinZEMView()
{
    // The window's handler captured this view, so the window has to go before the view does.
    m_app.Bus().DestroyWindow(m_hwnd);
}

// Calling it again once the engine runs is harmless and returns true. An empty or missing world
// path still starts the engine, without a world; only a world that is found and fails to open
// gives false.
bool CWinZEMView::StartEngine(const std::string& strWorldPath)
{
    if (m_fEngineRunning)
        return true;
    CWinZEMApp& app = m_app;
    // The engine draws at the view's size (within the memory display's limits).
    const SvxSize size = app.Ui().ViewSize();
    // The lower limit of 1 gives the engine a usable size even when the view has no area yet.
    const int32_t cx = std::clamp(size.cx, 1, MemoryDisplayDriver::kMaxWidth);
    const int32_t cy = std::clamp(size.cy, 1, MemoryDisplayDriver::kMaxHeight);
    app.m_strTempFolder = PlayerTempFolder();
    app.m_pEngine = std::make_unique<HeadlessEngine>(cx, cy, kArenaDefaultReserve, &app.m_clock, app.Shell());
    EngineState& state = app.m_pEngine->State();
    app.m_pRxl = std::make_unique<RxlEngineBinding>(state);
    if (app.m_pDialogs)
    {
        // The callbacks keep this raw pointer, so the dialogs have to live as long as the binding
        // may call them.
        CvxPlayerDialogs* pDialogs = app.m_pDialogs.get();
        app.m_pRxl->showProgramAlert = [pDialogs](const char* psz, int32_t iType)
        { return pDialogs->ShowProgramAlert(psz, iType); };
        app.m_pRxl->openProgramDialog = [pDialogs](const char* psz, EAddr data)
        { return pDialogs->OpenProgramDialog(psz, data); };
    }
    if (app.m_pFrame)
        app.m_pFrame->Services().AttachLanguage(*app.m_pRxl);
    app.m_pViewBinding = std::make_unique<ViewEngineBinding>(state);
    // An unset folder stays empty, because adding the slash would turn it into the root folder.
    state.strTempFolder = app.m_strTempFolder.empty() ? std::string() : app.m_strTempFolder + "/";
    // EngineStartup: a world that is missing is the shell's to report; one that is there must open.
    if (!strWorldPath.empty())
        if (std::optional<std::string> strFound = FindPathIgnoringCase(strWorldPath))
            if (app.m_pEngine->Open(*strFound) != 0)
            {
                // As a plug-in the program ends with status 1. Otherwise it stays up without an
                // engine, and m_fEngineRunning remains false, so the view's other methods do
                // nothing.
                app.Ui().MessageBox(app.m_pEngine->Error(), strWorldPath, MB_OK);
                app.fEngineStarted = false;
                if (app.IsPlugin())
                    app.Bus().PostQuit(1);
                return false;
            }
    // The random generator from the local time.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    if (state.maths.random)
        state.maths.random(RandomSeedOfTime(local.tm_sec, local.tm_min, local.tm_hour, local.tm_mday));
    // The running frame state: pending commands dropped, the banner presented.
    app.uDisplayFlags &= ~0x4000u;
    app.m_pEngine->StartUp();
    state.input.uInputWord &= static_cast<uint16_t>(~0x18u);
    // Mode 3 is the free size, so the OnSize call at the end takes the window as it is instead of
    // fitting it to a fixed mode.
    m_iSizeMode = 3;
    app.fLoading = false;
    // Has to be set before the OnSize call below, which returns at once while the engine is not
    // running.
    m_fEngineRunning = true;
    app.fEngineStarted = true;
    // The link add-in.
    const SvxAddIn* pLink = app.FindAddIn(kLinkAddInName);
    // Stays null when the link add-in is usable. Its service is called here only for a plug-in,
    // where an answer of 0 counts as failure.
    const char* pszProblem = nullptr;
    if (pLink == nullptr)
        pszProblem = kErrorLoadingLinkAddIn;
    else if (!pLink->service)
        pszProblem = kLinkAddInInitError;
    else if (app.IsPlugin() && pLink->service(1, nullptr, 0) == 0)
        pszProblem = kErrorLoadingPluginAddIn;
    if (pszProblem != nullptr)
    {
        // The quit is posted, not carried out here, so sizing still follows and the caller gets
        // true.
        app.Ui().MessageBox(pszProblem, kApplicationTitle, MB_OK);
        app.Bus().PostQuit(0);
    }
    // Sets m_fSized and makes the first attempt at a tick.
    OnSize(app.Ui().ViewSize());
    return true;
}

// The key map holds one 32-bit entry for each scan code, and a nonzero entry means bound: code
// 0x48 is read at byte 288. Without an engine or a map no key counts as bound.
bool CWinZEMView::KeyBound(int32_t iScanCode) const
{
    if (!m_app.m_pEngine || iScanCode < 0 || iScanCode >= 256)
        return false;
    const EngineState& state = m_app.m_pEngine->State();
    const uint8_t* pb = state.arena.Span(state.cells.keyMap, 4 * kKeyMapEntries);
    return pb != nullptr && LoadU32(pb + 4 * iScanCode) != 0;
}

void CWinZEMView::Present()
{
    MemoryDisplayDriver& display = m_app.Engine().Display();
    const std::vector<uint8_t> rgb = display.PresentedRGB();
    m_app.Ui().PresentView(rgb.data(), display.Width(), display.Height());
}

// Runs one engine frame, with the pointer at x, y in view pixels. It is called from input, sizing
// and commands alike, so it has to bear being called at any moment and drops the call when a
// condition is not met.
void CWinZEMView::PlayerTick(int16_t x, int16_t y)
{
    CWinZEMApp& app = m_app;
    if (!m_fEngineRunning || !app.fShellReady || !m_fSized || app.fLoading || m_fPrinting)
        return;
    // While paused the last picture is shown again and no frame runs; a left or right press in
    // OnMouse ends the pause.
    if (app.fPaused)
    {
        Present();
        return;
    }
    EngineState& state = app.Engine().State();
    // Written before the busy test, so a tick that arrives during another still updates position
    // and buttons. The cells hold x at 0, y at 2, the buttons at 4 and the pressed flag at 6.
    if (uint8_t* pbMouse = state.arena.Span(state.cells.shellMouse, 8))
    {
        StoreI16(pbMouse, x);
        // With interlace on, y is halved here, 300 becoming 150; the engine's pointer below still
        // gets the full value.
        StoreI16(pbMouse + 2, app.uDisplayFlags & kDisplayInterlace ? int16_t(y / 2) : y);
        pbMouse[4] = m_uButtons;
    }
    if (m_fTickBusy)
        return;
    // No return lies between here and the reset at the end. An early return added in between has
    // to clear the flag, or no later tick would run a frame.
    m_fTickBusy = true;
    if (uint8_t* pbMouse = state.arena.Span(state.cells.shellMouse, 8))
        pbMouse[6] = state.input.uInputWord & kInputMousePressed ? 1 : 0;
    if (app.IsPlugin() && !app.AdapterExists())
        app.ExitAtOnce(1);
    // The pointer over the view, with mouse input on.
    const bool fOver = app.Ui().PointerOverView() && !(state.input.uInputWord & 0x8000);
    m_notifier.PointerOver(fOver);
    state.input.uInputWord = static_cast<uint16_t>(fOver ? state.input.uInputWord & ~kInputPointerOutside
                                                         : state.input.uInputWord | kInputPointerOutside);
    // The shell command the engine takes at this frame.
    if (const int32_t iWord = app.iPendingShellCommand; iWord != 0)
    {
        // Cleared before the command is handled, so one set during the handling is kept for the
        // next tick instead of being wiped.
        app.iPendingShellCommand = 0;
        if (iWord == kShellOpenWorld)
            app.Document().OnOpenDocument(app.strPreselectedFile);
        else
            app.Engine().Commands().QueueCommand(iWord, 0);
    }
    app.Frame().SyncShareCells(true);
    // Position and buttons have to be in place before Poll, and all three before the frame that
    // uses them.
    app.Engine().Pointer().SetPosition(x, y);
    app.Engine().Pointer().SetButtons(m_uButtons);
    app.Engine().Pointer().Poll();
    // Comparing the count before and after tells whether the frame drew; if it did not, the window
    // is left alone and no picture is copied.
    const uint32_t cPresentsBefore = app.Engine().Display().PresentCount();
    const int32_t iResult = RunFrame(state, -1);
    if (app.Engine().Display().PresentCount() != cPresentsBefore)
        Present();
    app.Frame().SyncShareCells(false);
    ReportViewpoint();
    // The object under the pointer, unless the pointer is elsewhere or picking is off, and its links.
    if (!(state.input.uInputWord & kInputNoPick))
    {
        const PickResult pick = app.Engine().Commands().Pick(x, y);
        m_links.FollowObjectLink(pick.object, (m_uButtons & kButtonLeft) != 0, {x, y});
    }
    if (app.Frame().PanesDue())
        app.Frame().PaintStatusPanes();
    // The world ended, or the user's quit command (62) asked the shell to end the program (the frame reports
    // both as the world's end).
    if (iResult == kFrameWorldEnded)
        app.Bus().Post(app.Frame().Window(), WM_CLOSE, 0, 0);
    m_fTickBusy = false;
}

void CWinZEMView::ReportViewpoint()
{
    // Outside a plug-in, or with nobody asking for viewpoint moves, the tick pays only for this
    // test.
    if (!m_app.IsPlugin() || !m_app.Frame().Handlers().ViewpointMoveOn())
        return;
    const EngineState& state = m_app.Engine().State();
    const uint8_t* pbWindow = state.arena.Span(state.cells.window, kWindowHeadLength);
    if (!pbWindow)
        return;
    SvxViewpointRecord r;
    r.x = LoadI32(pbWindow + WindowField::kCameraPosition);
    r.y = LoadI32(pbWindow + WindowField::kCameraPosition + 4);
    r.z = LoadI32(pbWindow + WindowField::kCameraPosition + 8);
    // The angles are 16 bits each, so the offset of 2 picks the second one, which is reported in
    // degrees.
    r.yaw = DegreesFromAngle(LoadU16(pbWindow + WindowField::kCameraAngles + 2));
    m_notifier.ViewpointMoved(r, true);
}

void CWinZEMView::CountPass()
{
    ++m_cFrames;
    // The counter is raised before the comparison, so the highest value includes this pass.
    m_iHighestIdle = std::max(m_iHighestIdle, ++m_iIdle);
}

void CWinZEMView::OnDraw()
{
    if (!m_fEngineRunning)
        return;
    if (m_fResizePending)
    {
        // Cleared first, so that a paint arriving while OnSize works does not start the resize
        // again.
        m_fResizePending = false;
        OnSize(m_app.Ui().ViewSize());
        PlayerTick(m_mouseX, m_mouseY);
    }
    else if (m_fSized || m_app.fLoading)
        Present();
}

void CWinZEMView::OnSize(SvxSize size)
{
    // A tiny size, as of a collapsed window, is ignored and m_fSized keeps its old value. The
    // parameter serves only for this test; the sizes used below are read from the UI.
    if (!m_fEngineRunning || size.cx <= 10 || size.cy <= 10)
        return;
    // While this is false, PlayerTick and RefreshMainView do nothing, so messages caused by moving
    // the frame cannot draw at a half-finished size.
    m_fSized = false;
    CvxFrameUi& ui = m_app.Ui();
    if (m_iSizeMode < 3 && !m_fResizing && !m_app.Frame().IsFrameless())
    {
        const SvxRect rcFrame = ui.FrameRect();
        const SvxSize view = ui.ViewSize();
        const SvxSize borders = {rcFrame.Width() - view.cx, rcFrame.Height() - view.cy};
        // The same mode is passed as requested and as before, so no smaller one is tried. In mode
        // 1 a frame of 500x400 falls straight to mode 3 and keeps its size.
        const SvxResizeChoice choice = ChooseWindowSize(m_iSizeMode, m_iSizeMode, rcFrame, borders);
        if (choice.rcFrame != rcFrame)
        {
            // Setting the frame can bring in another OnSize, which this flag keeps from choosing a
            // size again.
            m_fResizing = true;
            ui.SetFrameRect(choice.rcFrame);
            m_fResizing = false;
        }
        m_iSizeMode = choice.iMode;
    }
    m_fSized = true;
    PlayerTick(m_mouseX, m_mouseY);
    // The tick presents only if the frame drew something, so the picture is shown once more for
    // the new size.
    RefreshMainView();
}

void CWinZEMView::OnUpdate()
{
    OnSize(m_app.Ui().ViewSize());
}

void CWinZEMView::RefreshMainView()
{
    if (m_fEngineRunning && m_fSized)
        Present();
}

void CWinZEMView::ToggleDisplayOption()
{
    // Takes effect at the next tick, where the flag decides whether y is halved.
    m_app.uDisplayFlags ^= kDisplayInterlace;
}

// Asks the links first, then goes through three tables. True means that the command is known here,
// even if it was dropped because the engine is not running or the key is not bound.
bool CWinZEMView::OnCommand(int32_t iCommand)
{
    if (m_links.OnCommand(iCommand))
        return true;
    for (const SvxKeyBoundCommand& c : kKeyBoundCommands)
        if (c.iCommand == iCommand)
        {
            // A negative scan code marks a command that needs no key. The others work only while
            // the world binds their key, so menu and keyboard offer the same things.
            if (m_fEngineRunning && (c.iScanCode < 0 || KeyBound(c.iScanCode)))
            {
                m_app.Engine().Commands().QueueCommand(c.iSystemWord, 0);
                // These two run a frame and repaint at once; the others wait in the queue for the
                // next tick.
                if (iCommand == 33010 || iCommand == 33030)
                {
                    PlayerTick(m_mouseX, m_mouseY);
                    RefreshMainView();
                }
            }
            return true;
        }
    for (int32_t n = 0; n < 10; ++n)
        if (kViewCommands[n] == iCommand)
        {
            // The digits run 1 to 9 and then 0: index 2 stands for key 3, index 9 for key 0.
            const int32_t iScan = n < 9 ? ScanCode::kDigit1 + n : ScanCode::kDigit0;
            if (m_fEngineRunning && (m_app.iDeviceMode > 1 || KeyBound(iScan)))
            {
                SelectViewByIndex(n);
                m_app.Frame().UpdateViewBarButtons(n);
            }
            return true;
        }
    for (const SvxMenuEngineCommand& c : kMenuEngineCommands)
        if (c.iCommand == iCommand)
        {
            // There is a single slot, emptied by PlayerTick, so a second command before the next
            // tick replaces the first.
            m_app.iPendingShellCommand = c.iWord;
            return true;
        }
    return false;
}

void CWinZEMView::SelectViewByIndex(int32_t n)
{
    if (!m_fEngineRunning || n < 0 || n > 9)
        return;
    // The index is added to the base word: view 3 queues 0x460000a3. The tick below then carries
    // it out without waiting for the next regular one.
    m_app.Engine().Commands().QueueCommand(kSelectViewWord + n, 0);
    m_app.Frame().UpdateViewBarButtons(n);
    m_fSelectingView = true;
    PlayerTick(m_mouseX, m_mouseY);
    m_fSelectingView = false;
    RefreshMainView();
}

// Arrow and wait are chosen by number and need no pixels. Other cursors come as palette indexes
// with a palette of RGB triples; if they cannot be shown the result is false and the cursor set
// before stays.
bool CWinZEMView::SetEngineCursor(int32_t n, const uint8_t* pbPixels, int32_t cWidth, int32_t cHeight,
                                  SvxPoint ptHotSpot, const uint8_t* pbPalette)
{
    CvxFrameUi& ui = m_app.Ui();
    if (n == kCursorArrow || n == kCursorWait)
    {
        m_fCustomCursor = false;
        SvxCursor cursor;
        cursor.eKind = n == kCursorArrow ? EvxCursorKind::Arrow : EvxCursorKind::Wait;
        ui.SetCursor(cursor);
        return true;
    }
    if (pbPixels == nullptr || pbPalette == nullptr || cWidth <= 0 || cHeight <= 0)
        return false;
    // The top-left part up to the system cursor's size, in black and white only.
    const int32_t cx = std::min(cWidth, kSystemCursorSize), cy = std::min(cHeight, kSystemCursorSize);
    // Rows are cWidth apart even when the cursor is cut to 32 columns. Index 5 finds its colour at
    // palette bytes 15 to 17.
    auto colour = [&](int32_t x, int32_t y)
    { return pbPalette + 3 * size_t(pbPixels[size_t(y) * size_t(cWidth) + size_t(x)]); };
    auto isBlack = [](const uint8_t* c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; };
    auto isWhite = [](const uint8_t* c) { return c[0] == 255 && c[1] == 255 && c[2] == 255; };
    // All pixels are checked before anything changes. Index 0 is transparent, so its palette
    // colour does not matter, and pixels outside the cut are not looked at.
    for (int32_t y = 0; y < cy; ++y)
        for (int32_t x = 0; x < cx; ++x)
            if (pbPixels[size_t(y) * size_t(cWidth) + size_t(x)] != 0 && !isBlack(colour(x, y)) &&
                !isWhite(colour(x, y)))
                return false;
    SvxCursor cursor;
    cursor.eKind = EvxCursorKind::Custom;
    cursor.cWidth = cx;
    cursor.cHeight = cy;
    cursor.ptHotSpot = ptHotSpot;
    cursor.abAnd.assign(size_t(cx) * size_t(cy), 0);
    cursor.abXor.assign(size_t(cx) * size_t(cy), 0);
    for (int32_t y = 0; y < cy; ++y)
        for (int32_t x = 0; x < cx; ++x)
        {
            const size_t i = size_t(y) * size_t(cx) + size_t(x);
            const bool fTransparent = pbPixels[size_t(y) * size_t(cWidth) + size_t(x)] == 0;
            // The two masks combine to three results: and 1, xor 0 is transparent; 0, 0 is black;
            // 0, 1 is white.
            cursor.abAnd[i] = fTransparent ? 1 : 0;
            cursor.abXor[i] = !fTransparent && isWhite(colour(x, y)) ? 1 : 0;
        }
    m_fCustomCursor = true;
    ui.SetCursor(cursor);
    return true;
}

std::string CWinZEMView::PrintToFile(const std::string& strPath)
{
    if (!m_fEngineRunning)
        return "the engine does not run";
    // Keeps PlayerTick from running frames until the file is written; every way out after this
    // line has to clear it.
    m_fPrinting = true;
    MemoryDisplayDriver& display = m_app.Engine().Display();
    const std::vector<uint8_t> rgb = display.PresentedRGB();
    const std::string strProblem =
        WritePngRGB(strPath.c_str(), display.Width(), display.Height(), rgb.data(), display.Width() * 3);
    m_fPrinting = false;
    return strProblem;
}

void CWinZEMView::OnMouse(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    // The halves are read as signed, so a pointer dragged beyond the left or top edge gives small
    // negative values: 0xFFFF is -1.
    m_mouseX = int16_t(uint16_t(lParam & 0xFFFF));
    m_mouseY = int16_t(uint16_t(lParam >> 16));
    // Press and release each run a tick, so a fast click is offered to the engine in both states.
    // Only a press ends the pause.
    auto press = [&](uint8_t uBit, bool fDown)
    {
        if (fDown)
        {
            m_app.fPaused = false;
            m_uButtons |= uBit;
        }
        else
            m_uButtons &= static_cast<uint8_t>(~uBit);
        PlayerTick(m_mouseX, m_mouseY);
    };
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        press(kButtonLeft, message == WM_LBUTTONDOWN);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        press(kButtonRight, message == WM_RBUTTONDOWN);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // The middle button leaves the pause alone, and its release waits for the next tick.
        if (message == WM_MBUTTONDOWN)
            m_uButtons |= kButtonMiddle;
        else
            m_uButtons &= static_cast<uint8_t>(~kButtonMiddle);
        if (message == WM_MBUTTONDOWN)
            PlayerTick(m_mouseX, m_mouseY);
        break;
    case WM_MOUSEMOVE:
    {
        // The buttons the move carries win over what the view remembers (a press or release it missed).
        m_uButtons = static_cast<uint8_t>((wParam & kMkLeft ? kButtonLeft : 0) |
                                          (wParam & kMkRight ? kButtonRight : 0) |
                                          (wParam & kMkMiddle ? kButtonMiddle : 0));
        SvxMessage next;
        // When another move for this view is next in line, this one only leaves its position and
        // buttons, so a burst of moves costs one frame.
        if (m_app.Bus().Peek(next, false) && next.hwnd == m_hwnd && next.message == WM_MOUSEMOVE)
            break;
        PlayerTick(m_mouseX, m_mouseY);
        break;
    }
    case WM_MOUSEWHEEL:
        // The upper half is a signed step: 0xFF88 counts as -120.
        m_app.iWheelTotal += int16_t(uint16_t(wParam >> 16));
        break;
    default:
        break;
    }
}

void CWinZEMView::OnKey(bool fDown, uint32_t lParam)
{
    // The scan code sits in bits 16 to 23, and the cast drops the flags above it: 0x00480001 gives
    // 0x48, the up arrow. Code 0 stands for a key the engine does not know.
    const uint8_t uScan = static_cast<uint8_t>(lParam >> 16);
    if (uScan == 0 || !m_fEngineRunning)
        return;
    const uint8_t uModifier = uScan == 0x2A || uScan == 0x36 ? kKeyStateShift
                              : uScan == 0x1D                ? kKeyStateControl
                                                             : 0;
    // Updated before the press is passed on, so the press of Shift itself already carries the
    // Shift bit.
    if (uModifier != 0)
        m_uModifiers = fDown ? uint8_t(m_uModifiers | uModifier) : uint8_t(m_uModifiers & ~uModifier);
    if (fDown)
        m_app.Engine().Keyboard().Press(uScan, m_uModifiers);
    else
        m_app.Engine().Keyboard().Release(uScan);
}

uint32_t CWinZEMView::OnMessage(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    switch (message)
    {
    case WM_KEYDOWN:
    case WM_KEYUP:
        OnKey(message == WM_KEYDOWN, lParam);
        return 0;
    case WM_SIZE:
        // Width is in the low half, height in the high half: 0x01900258 means 600x400.
        OnSize({int32_t(lParam & 0xFFFF), int32_t(lParam >> 16)});
        return 0;
    case WM_PAINT:
        OnDraw();
        return 0;
    case WM_KILLFOCUS:
        // A release after the focus is lost may never arrive here, which would leave a button held
        // down.
        m_uButtons = 0;
        return 0;
    case WM_COMMAND:
        // Goes to the app instead of straight to this view's OnCommand.
        m_app.OnCommand(int32_t(wParam & 0xFFFF));
        return 0;
    default:
        if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL)
            OnMouse(message, wParam, lParam);
        return 0;
    }
}

} // namespace Quillomere
