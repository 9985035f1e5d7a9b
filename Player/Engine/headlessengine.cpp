// The headless engine's wiring and its frame runner.
#include "Engine/headlessengine.h"

#include "Engine/Maths/angles.h"
#include "Engine/bytes.h"
#include "Engine/files.h"
#include "Engine/frame.h"
#include "Engine/inputdevices.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

namespace Quillomere
{

namespace
{
// The scripted proportional device: a six-axis controller with two buttons, the first of class 5.
constexpr int16_t kHeadlessAxes = 6;
constexpr int16_t kHeadlessButtons = 2;
constexpr int16_t kHeadlessProportionalDevice = 0;

// The mouse-home marker: a 9 x 9 square outline with a centre dot in the palette's last colour.
constexpr int16_t kMarkerSide = 9;
constexpr uint8_t kMarkerColour = 255;

// Builds the marker from three fixed blocks: the sprite record, one byte per pixel (9 * 9 = 81),
// and a saved-background area of a head plus another 81 bytes. The record stores the addresses of
// the other two, so the returned address is enough to reach all three.
EAddr MouseHomeMarkerSprite(EngineArena& arena)
{
    constexpr uint32_t cPixels = kMarkerSide * kMarkerSide;
    const EAddr record = EngineAllocFixed(arena, kSpriteRecordLength);
    const EAddr pixels = EngineAllocFixed(arena, cPixels);
    const EAddr saved = EngineAllocFixed(arena, kSavedBackgroundHead + cPixels);
    uint8_t* pbPixels = arena.Host(pixels);
    for (int32_t y = 0; y < kMarkerSide; ++y)
        for (int32_t x = 0; x < kMarkerSide; ++x)
        {
            // With a side of 9 the edges are row and column 0 and 8, and the centre is 9 / 2 = 4,
            // so the dot sits at (4, 4). An even side would have no exact centre pixel.
            const bool bEdge = x == 0 || y == 0 || x == kMarkerSide - 1 || y == kMarkerSide - 1;
            const bool bCentre = x == kMarkerSide / 2 && y == kMarkerSide / 2;
            pbPixels[y * kMarkerSide + x] = bEdge || bCentre ? kMarkerColour : 0;
        }
    uint8_t* pb = arena.Host(record);
    // The record is cleared before its fields are stored, so every field not set below reads as
    // zero.
    std::memset(pb, 0, kSpriteRecordLength);
    StoreI16(pb + 4, kMarkerSide);
    StoreI16(pb + 6, kMarkerSide);
    StoreU32(pb + kSpriteSavedBackground, saved);
    StoreU32(pb + 18, pixels);
    std::memset(arena.Host(saved), 0, kSavedBackgroundHead + cPixels);
    return record;
}
} // namespace

namespace
{
// Moves or turns one window record's view.
void MoveWindowView(uint8_t* pbWindow, int16_t code, int16_t value)
{
    uint8_t* pbOffsets = pbWindow + WindowField::kPositionOffsets;
    uint8_t* pbAngles = pbWindow + WindowField::kAngleOffsets;
    // Turn codes run from 16 to 21 and move codes from 8 to 13. A code in neither range leaves the
    // window untouched.
    if (code >= kTurnLeftCommand && code < kTurnLeftCommand + 6)
    {
        // Pairs of opposite turns about y (yaw), x (pitch) and z (roll).
        static constexpr uint32_t kAxis[3] = {1, 0, 2};
        // k / 2 picks the axis and the parity of k the direction. Code 19 gives k = 3, so axis
        // entry 1 (pitch, the word at offset 0) changes by -value.
        const int32_t k = code - kTurnLeftCommand;
        uint8_t* pb = pbAngles + 2 * kAxis[k / 2];
        const int32_t d = (k % 2 == 0 ? 1 : -1) * value;
        // The sum is cut to 16 bits, so an angle wraps round instead of overflowing: 0xFFF0 turned
        // by 0x20 becomes 0x0010.
        StoreU16(pb, static_cast<uint16_t>(LoadU16(pb) + d));
        return;
    }
    if (code < kMoveForwardCommand || code >= kMoveForwardCommand + 6)
        return;
    // Forward and sideways follow the view's yaw; up and down stay vertical.
    const BinaryAngle yaw = LoadU16(pbAngles + 2);
    // The shift by 14 below takes out the scale of the sine and cosine, where 16384 stands for 1.
    // At a sine of 0 and a cosine of 16384, a forward move of 100 gives d[0] = 0 and d[2] = 100.
    const int32_t s = Sine(yaw), c = Cosine(yaw), v = value;
    int32_t d[3] = {};
    switch (code - kMoveForwardCommand)
    {
    case 0:
        d[0] = v * s >> 14, d[2] = v * c >> 14;
        break;
    case 1:
        // The negation comes after the shift, because a right shift of a negative product rounds
        // down. This way a step back cancels a step forward of the same value and yaw exactly,
        // with no drift of one unit.
        d[0] = -(v * s >> 14), d[2] = -(v * c >> 14);
        break;
    case 2:
        d[0] = -(v * c >> 14), d[2] = v * s >> 14;
        break;
    case 3:
        d[0] = v * c >> 14, d[2] = -(v * s >> 14);
        break;
    case 4:
        d[1] = v;
        break;
    default:
        d[1] = -v;
        break;
    }
    // The addition is done unsigned so that a position at the end of the 32-bit range wraps
    // instead of running into signed overflow.
    for (int i = 0; i < 3; ++i)
        StoreI32(pbOffsets + 4 * i, static_cast<int32_t>(static_cast<uint32_t>(LoadI32(pbOffsets + 4 * i)) +
                                                         static_cast<uint32_t>(d[i])));
}
} // namespace

// Each of the two records is changed from its own offsets and its own yaw; neither is copied over
// the other. A missing layout record does not stop the change to the working copy, and the reverse
// holds too.
void MoveCurrentView(EngineState& state, int16_t code, int16_t value)
{
    // The layout's record keeps the change; the working copy shows it in this frame already.
    const int16_t iWindow = state.views.iCurrentWindow;
    if (iWindow >= 0 && static_cast<size_t>(iWindow) < kWindowCount)
        if (uint8_t* pb = state.arena.Span(state.views.aWindows[size_t(iWindow)], kWindowHeadLength))
            MoveWindowView(pb, code, value);
    if (uint8_t* pb = state.arena.Span(state.cells.window, kWindowHeadLength))
        MoveWindowView(pb, code, value);
}

// The state receives raw pointers to members of this object, and several hooks capture this, so
// the engine must stay at one address while the state is in use. The state comes first because the
// drivers are built on its arena.
HeadlessEngine::HeadlessEngine(int32_t cx, int32_t cy, uint64_t cbArenaReserve, Clock* pClock,
                               ShellServices* pShell)
    : m_pState(std::make_unique<EngineState>(cbArenaReserve))
{
    EngineState& state = *m_pState;
    m_pDisplay = std::make_unique<MemoryDisplayDriver>(state.arena, cx, cy);
    m_pKeyboard = std::make_unique<ScriptedKeyboard>(state.arena);
    m_pPointer = std::make_unique<ScriptedPointer>(state.arena);
    m_pSound = std::make_unique<RecordingSound>(state.arena);
    m_pProportional = std::make_unique<ScriptedProportional>(state.arena, kHeadlessAxes, kHeadlessButtons);
    state.drivers.pKeyboard = m_pKeyboard.get();
    state.drivers.pPointer = m_pPointer.get();
    state.drivers.pDisk = &m_disk;
    state.drivers.apSound[0] = m_pSound.get();
    state.drivers.pMultiUser = &m_user;
    // The state keeps only a pointer, so a clock or shell passed in must outlive the engine.
    state.pClock = pClock ? pClock : &m_clock;
    state.pShell = pShell ? pShell : &m_shell;
    OpenDisplay(state, *m_pDisplay);
    OpenProportionalDevice(state, *m_pProportional, kHeadlessProportionalDevice);
    state.drivers.strDisplayName = "memory display";
    state.SetDefaultConfiguration(m_pDisplay->Width(), m_pDisplay->Height());
    m_pCommands = std::make_unique<EngineCommands>(state);
    m_pMotion = std::make_unique<EngineMotion>(state);
    m_pEnginePointer = std::make_unique<EnginePointer>(state);
    state.pEnginePointer = m_pEnginePointer.get();
    // Steering shows the mouse-home marker at the home position the poll chose.
    m_pCommands->showMarker = [this]
    {
        // The home position is set before the marker is shown, so the marker appears at the new
        // place and not at the previous one.
        m_pEnginePointer->SetMouseHome(m_pCommands->MouseHomeX(), m_pCommands->MouseHomeY());
        m_pEnginePointer->ShowMouseHomeMarker();
    };
    m_pCommands->hideMarker = [this] { m_pEnginePointer->HideMouseHomeMarker(); };
    // The memory display is the one active window, at the screen's origin, and shows our marker.
    m_pEnginePointer->SetActiveWindows({{0, 0, 0, m_pDisplay.get()}});
    m_pEnginePointer->SetMarker(0, MouseHomeMarkerSprite(state.arena));
    state.stages.placeMouseHomeMarker = [this] { m_pEnginePointer->PlaceMouseHomeMarker(); };
    state.stages.drawMouseHomeMarker = [this] { m_pEnginePointer->DrawMouseHomeMarker(); };
    m_pSystem = std::make_unique<SystemCommands>(state, *m_pCommands);
    // One display shows every window of the layout's chain that is not hidden: a switch to the group that
    // begins at a window clears the display, so that no window of the group left behind stays on it.
    state.services.selectWindowLayout = [this](int16_t iWindow) -> int32_t
    {
        EngineState& s = *m_pState;
        // The index and the record are checked before anything is drawn, so a refused switch
        // returns -1 with the display unchanged.
        if (iWindow < 0 || static_cast<size_t>(iWindow) >= kWindowCount ||
            !s.arena.Span(s.views.aWindows[static_cast<size_t>(iWindow)], kWindowHeadLength))
            return -1;
        FillSpanRows(s, 0, m_pDisplay->Height() - 1, 0, m_pDisplay->Width() - 1, s.views.uBackgroundColour);
        return 0;
    };
    // Fire (48): the current window's viewpoint names the projectile (6), the shooter (8) and its pair (10).
    m_pCommands->SetSystemCommand(
        48,
        [this](int16_t)
        {
            EngineState& s = *m_pState;
            const uint8_t* pbWindow = s.arena.Span(s.cells.window, WindowField::kNextWindow);
            uint32_t cb = 0;
            const EAddr entry =
                pbWindow ? ViewpointEntry(s, LoadI16(pbWindow + WindowField::kViewpoint), cb) : kNullAddr;
            // The last word read is at offset 10 and ends at byte 12, so a shorter entry fires
            // nothing.
            if (!entry || cb < 12)
                return;
            const uint8_t* pb = s.arena.Host(entry);
            // The arguments are not in the order of the entry: shooter (8), pair (10), then
            // projectile (6).
            FireObject(s, LoadI16(pb + 8), LoadI16(pb + 10), LoadI16(pb + 6));
        });
}

// The hooks that capture this are cleared before the objects they call are destroyed. The system
// commands hold a reference to the command ring and so go before it, and the state itself goes
// last, as a member.
HeadlessEngine::~HeadlessEngine()
{
    // The drivers free their records into the state's arena, so they go first.
    m_pState->stages.placeMouseHomeMarker = nullptr;
    m_pState->stages.drawMouseHomeMarker = nullptr;
    m_pState->services.selectWindowLayout = nullptr;
    m_pState->pEnginePointer = nullptr;
    m_pEnginePointer.reset();
    CloseProportionalDevices(*m_pState);
    m_pProportional.reset();
    m_pMotion.reset();
    m_pSystem.reset();
    m_pCommands.reset();
    m_pDisplay.reset();
    m_pKeyboard.reset();
    m_pPointer.reset();
    m_pSound.reset();
}

int32_t HeadlessEngine::Open(const std::string& strPath)
{
    return OpenWorld(*m_pState, strPath);
}

namespace
{
// A decimal number of at most nine digits within [lo, hi].
bool ParseNumber(const std::string& str, long lo, long hi, long& l)
{
    const bool bNegative = !str.empty() && str[0] == '-';
    const std::string digits = bNegative ? str.substr(1) : str;
    // Nine digits at most keep the value below 2^31, so the conversion cannot overflow even a
    // 32-bit long. A lone "-", a leading "+" and an empty word are refused.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    l = std::stol(digits) * (bNegative ? -1 : 1);
    // The number is stored even when it is out of range, so l counts only when the result is true.
    return l >= lo && l <= hi;
}
} // namespace

// Events are added to those already loaded, and the lines before a faulty one stay loaded when the
// call returns false.
bool HeadlessEngine::LoadKeyScript(const std::string& strText, std::string& strError)
{
    std::istringstream in(strText);
    std::string strLine;
    for (int iLine = 1; std::getline(in, strLine); ++iLine)
    {
        // The cut is made at the first '#' wherever it stands, so that key can only be given by
        // its number, 35.
        size_t iHash = strLine.find('#');
        if (iHash != std::string::npos)
            strLine.resize(iHash);
        std::istringstream words(strLine);
        std::vector<std::string> w;
        for (std::string strWord; words >> strWord;)
            w.push_back(strWord);
        if (w.empty())
            continue;
        long frame = 0, x = 0, y = 0, buttons = 0, key = 0;
        KeyEvent e{KeyEvent::kPress, 0, 0, 0, 0, 0};
        // The word count is tested first, and the branches below look at w[1] only while bGood
        // holds, so a one-word line is refused without reading past the list.
        bool bGood = w.size() >= 2 && ParseNumber(w[0], 0, 999999999, frame);
        if (bGood && w[1] == "pointer")
        {
            bGood = w.size() == 5 && ParseNumber(w[2], -32768, 32767, x) &&
                    ParseNumber(w[3], -32768, 32767, y) && ParseNumber(w[4], 0, 7, buttons);
            e = {KeyEvent::kPointer,
                 0,
                 0,
                 static_cast<int16_t>(x),
                 static_cast<int16_t>(y),
                 static_cast<uint16_t>(buttons)};
        }
        else if (bGood && (w[1] == "press" || w[1] == "release"))
        {
            const bool bPress = w[1] == "press";
            // A number is tried before a character: "7" is key 7, not the code of the digit, while
            // "A" becomes 65. Only a press may carry a fourth word.
            bGood = (w.size() == 3 || (bPress && w.size() == 4)) &&
                    (ParseNumber(w[2], 0, 255, key) || (w[2].size() == 1 && !std::isdigit(uint8_t(w[2][0]))));
            if (bGood && !ParseNumber(w[2], 0, 255, key))
                key = static_cast<uint8_t>(w[2][0]);
            uint8_t modifiers = 0;
            if (bGood && w.size() == 4)
            {
                modifiers = w[3] == "shift"           ? kKeyStateShift
                            : w[3] == "control"       ? kKeyStateControl
                            : w[3] == "shift+control" ? kKeyStateShift | kKeyStateControl
                                                      : 0;
                // An unknown modifier word maps to 0 and is refused. The match is exact, so
                // "control+shift" fails where "shift+control" passes.
                bGood = modifiers != 0;
            }
            e = {bPress ? KeyEvent::kPress : KeyEvent::kRelease,
                 static_cast<uint8_t>(key),
                 modifiers,
                 0,
                 0,
                 0};
        }
        else
            bGood = false;
        if (!bGood)
        {
            strError = "line " + std::to_string(iLine) +
                       ": expected FRAME press KEY [shift|control|shift+control], FRAME release KEY or FRAME "
                       "pointer X Y BUTTONS";
            return false;
        }
        // The multimap keeps equal keys in insertion order, so several events of one frame are
        // applied in the order of their script lines.
        m_keys.insert({static_cast<uint32_t>(frame), e});
    }
    return true;
}

void HeadlessEngine::StartUp()
{
    // The flag keeps RunFrames from starting up again after a direct call; StartUp itself does not
    // test it.
    m_bStarted = true;
    m_pState->views.uRunMode = kRunModeRunning;
    m_pCommands->DiscardPending();
    if (m_pState->stages.drawBanner)
        m_pState->stages.drawBanner();
}

// A call with 0 frames does no start-up and returns kFrameContinue. The frame number carries on
// across calls, so two calls of 10 frames apply the script events of frames 0 to 19.
int32_t HeadlessEngine::RunFrames(uint32_t cFrames)
{
    int32_t r = kFrameContinue;
    if (m_iFrame == 0 && cFrames > 0 && !m_bStarted)
        StartUp();
    for (uint32_t n = 0; n < cFrames; ++n, ++m_iFrame)
    {
        // Only the manual clock moves here; an engine given its own clock takes its time from that
        // one.
        m_clock.Advance(kFrameMilliseconds);
        auto [itBegin, itEnd] = m_keys.equal_range(m_iFrame);
        for (auto it = itBegin; it != itEnd; ++it)
        {
            const KeyEvent& e = it->second;
            if (e.kind == KeyEvent::kPress)
                m_pKeyboard->Press(e.uKey, e.uModifiers);
            else if (e.kind == KeyEvent::kRelease)
                m_pKeyboard->Release(e.uKey);
            else
            {
                m_pPointer->SetPosition(e.x, e.y);
                m_pPointer->SetButtons(e.uButtons);
            }
        }
        // The pointer is polled once a frame, after the scripted changes and before the frame
        // runs, whether or not the script has an event for it.
        m_pPointer->Poll();
        r = RunFrame(*m_pState, -1);
        // Leaving here skips the increment, so m_iFrame stays at the frame that asked to stop.
        if (r != kFrameContinue)
            break;
    }
    return r;
}

} // namespace Quillomere
