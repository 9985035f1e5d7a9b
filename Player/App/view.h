// The engine view: the window the engine draws into. It starts the engine, runs one engine frame a tick with
// the notifications around it, turns the window's mouse and key input into engine input, sizes the window
// against the engine's display sizes and keeps the cursor.
#pragma once

#include "App/links.h"
#include "Controls/frameui.h"
#include "Protocol/notify.h"
#include "Protocol/viewshare.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

class CWinZEMApp;

// Window size modes: the engine's display-size request.
inline constexpr int32_t kWindowSizeModes = 4;
inline constexpr SvxSize kWindowSizeModeSizes[3] = {{320, 240}, {640, 480}, {800, 600}};

// The mode a resize takes: from the requested mode down to the one in force before, the first whose size
// plus the borders fits the frame's normal rectangle; 3 (the window's own size) when none does. The frame
// rectangle it asks for (centred within the old one, left and top rounded down to a multiple of 4), or the
// old rectangle when the mode is 3 or the frame is exactly the target.
struct SvxResizeChoice
{
    int32_t iMode = 3;
    SvxRect rcFrame;
};
SvxResizeChoice ChooseWindowSize(int32_t iRequested, int32_t iBefore, const SvxRect& rcFrame,
                                 SvxSize borders);

// The random seed of the local time: ((((s * 256) + m) * 32768) + day + h * 320) * 8, in 32-bit arithmetic.
uint32_t RandomSeedOfTime(int32_t iSeconds, int32_t iMinutes, int32_t iHours, int32_t iDay);

// A view command that queues a system command when the world's key map binds its key.
struct SvxKeyBoundCommand
{
    int32_t iCommand;
    int32_t iScanCode; // -1: no key needed
    int32_t iSystemWord;
};
inline constexpr SvxKeyBoundCommand kKeyBoundCommands[] = {
    {33102, 0x58, 0x4600003f}, // reset the world: F12
    {33146, 0x34, 0x46000076}, // zoom in: full stop
    {33147, 0x33, 0x46000077}, // zoom out: comma
    {33010, 0x1F, 0x46000057}, // movement step size: S
    {33030, 0x14, 0x46000047}, // angular step size: T
    {33093, -1, 0x46000040},   // level
};
// The view bar's commands, views 0..9.
inline constexpr int32_t kViewCommands[10] = {33119, 33130, 33132, 33133, 33134,
                                              33135, 33136, 33137, 33138, 33120};
// The menu commands that become pending shell commands.
struct SvxMenuEngineCommand
{
    int32_t iCommand;
    int32_t iWord;
};
inline constexpr SvxMenuEngineCommand kMenuEngineCommands[] = {
    {57601, 0x4d020000}, {57603, 0x4d020001}, {32872, 0x4d020002}, {57600, 0x4d020003}, {32844, 0x4d020009},
    {32882, 0x46000128}, {32873, 0x4d020024}, {32998, 0x4600007e}, {33328, 0x4600010e}, {33006, 0x4600012d},
    {33027, 0x46000048}, {33290, 0x4600006d}, {33291, 0x4600006e}, {33292, 0x4600010c}, {33293, 0x4600010d},
    {33025, 0x4d02002e}, {33294, 0x43000105}, {33020, 0x4d020023}, {32812, 0x4d020025}, {33323, 0x4d020030},
    {32813, 0x4d020026}, {32810, 0x4d020027}, {32809, 0x4d020029}, {32811, 0x4d02002a}, {33166, 0x4d02002b},
    {33170, 0x4d020028}, {33171, 0x4d02002c},
};

// Engine input word bits the view keeps.
inline constexpr uint16_t kInputMousePressed = 0x0008;
inline constexpr uint16_t kInputPointerOutside = 0x4000;
inline constexpr uint16_t kInputNoPick = 0x8000 | 0x4000 | 0x10 | 0x8;
inline constexpr uint32_t kDisplayInterlace = 0x8000000;

class CWinZEMView
{
public:
    explicit CWinZEMView(CWinZEMApp& app);
    ~CWinZEMView();

    // The view's window on the bus.
    uint32_t Window() const { return m_hwnd; }
    // The engine start when the view is made; false when the engine did not start.
    bool StartEngine(const std::string& strWorldPath);
    bool EngineRunning() const { return m_fEngineRunning; }
    void PlayerTick(int16_t x, int16_t y);
    void OnDraw();
    void OnSize(SvxSize size);
    void OnUpdate();
    // A command of the view; false when the view does not take it.
    bool OnCommand(int32_t iCommand);
    void SelectViewByIndex(int32_t n);
    // The cursor of an engine pointer image (-1 the arrow, -68 the wait cursor): a picture of black and white
    // only, else refused (false, the cursor stays). The image is given as palette indices, rows of cWidth,
    // with its hot spot, and the engine palette (768 bytes).
    bool SetEngineCursor(int32_t n, const uint8_t* pbPixels, int32_t cWidth, int32_t cHeight,
                         SvxPoint ptHotSpot, const uint8_t* pbPalette);
    void RefreshMainView();
    void ToggleDisplayOption();

    int32_t WindowSizeMode() const { return m_iSizeMode; }
    void SetWindowSizeMode(int32_t i) { m_iSizeMode = i; }
    void RequestResize() { m_fResizePending = true; }
    uint64_t Frames() const { return m_cFrames; }
    void CountPass();
    // Whether the key (unshifted scan code) is bound in the world's key map.
    bool KeyBound(int32_t iScanCode) const;
    CvxFrameNotifier& Notifier() { return m_notifier; }
    CvxViewLinks& Links() { return m_links; }
    uint8_t MouseButtons() const { return m_uButtons; }
    int16_t MouseX() const { return m_mouseX; }
    int16_t MouseY() const { return m_mouseY; }
    // The printed picture: the presented frame written as a PNG; an empty text, else the reason.
    std::string PrintToFile(const std::string& strPath);
    // Shows the engine's display on the frame.
    void Present();

private:
    uint32_t OnMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
    void OnMouse(uint32_t message, uint32_t wParam, uint32_t lParam);
    void OnKey(bool fDown, uint32_t lParam);
    void ReportViewpoint();

    CWinZEMApp& m_app;
    uint32_t m_hwnd = 0;
    CvxViewLinks m_links;
    CvxFrameNotifier m_notifier;
    bool m_fEngineRunning = false;
    bool m_fSized = false;
    bool m_fResizePending = false;
    bool m_fPrinting = false;
    bool m_fTickBusy = false;
    bool m_fSelectingView = false;
    bool m_fResizing = false;
    int32_t m_iSizeMode = 3;
    int16_t m_mouseX = 0;
    int16_t m_mouseY = 0;
    uint8_t m_uButtons = 0;
    uint8_t m_uModifiers = 0;
    uint64_t m_cFrames = 0;
    int32_t m_iIdle = 0;
    int32_t m_iHighestIdle = 0;
    bool m_fCustomCursor = false;
    std::string m_strEntityText;
    // Plug-in mode: the views shown in the adapter's window.
    CvxViewShare m_viewShare;
    bool m_fViewShareTried = false;
};

} // namespace Quillomere
