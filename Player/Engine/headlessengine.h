// The engine wired without windows: the arena and state, a memory display (320 x 200 by default), scripted
// keyboard, pointer and proportional input, a recording sound device, a counting disk, one user, a manual
// clock and the headless shell, with the command ring and motion in the frame. The player's window runs the
// same engine with a clock and a shell of its own.
#pragma once

#include "Engine/clock.h"
#include "Engine/commands.h"
#include "Engine/drivers.h"
#include "Engine/enginestate.h"
#include "Engine/motion.h"
#include "Engine/pointer.h"
#include "Engine/shellservices.h"
#include "Engine/systemcommands.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere
{

// The view's own movement, for worlds whose viewpoint drives no object: system commands 8 to 13 (forward,
// back, left, right, up, down by the value) and 16 to 21 (turn left, right, look up, down, roll left, right
// by the value in binary angles): they move the current window's position offsets along its turned view, and
// turn its angle offsets.
inline constexpr int16_t kMoveForwardCommand = 8;
inline constexpr int16_t kTurnLeftCommand = 16;
void MoveCurrentView(EngineState& state, int16_t code, int16_t value);

class HeadlessEngine
{
public:
    // Milliseconds the manual clock moves per frame.
    static constexpr uint32_t kFrameMilliseconds = 20;

    // A clock or shell given is used in place of the manual clock and the headless shell (both stay the
    // caller's).
    explicit HeadlessEngine(int32_t cx = 320, int32_t cy = 200,
                            uint64_t cbArenaReserve = kArenaDefaultReserve, Clock* pClock = nullptr,
                            ShellServices* pShell = nullptr);
    ~HeadlessEngine();

    EngineState& State() { return *m_pState; }
    MemoryDisplayDriver& Display() { return *m_pDisplay; }
    ScriptedKeyboard& Keyboard() { return *m_pKeyboard; }
    ScriptedPointer& Pointer() { return *m_pPointer; }
    RecordingSound& Sound() { return *m_pSound; }
    // The scripted proportional device: six axes and two buttons, opened as device 0 of class 5.
    ScriptedProportional& Proportional() { return *m_pProportional; }
    CountingDisk& Disk() { return m_disk; }
    ManualClock& ManualTime() { return m_clock; }
    HeadlessShellServices& Shell() { return m_shell; }
    EngineCommands& Commands() { return *m_pCommands; }
    EngineMotion& Motion() { return *m_pMotion; }
    SystemCommands& System() { return *m_pSystem; }
    EnginePointer& EngineDrawnPointer() { return *m_pEnginePointer; }

    // OpenWorld over the block set; 0 or a negative error (Error() says it).
    int32_t Open(const std::string& strPath);
    const std::string& Error() const { return m_pState->strError; }

    // Input events by frame, one a line ('#' starts a comment): "FRAME press KEY
    // [shift|control|shift+control]", "FRAME release KEY" (KEY a number 0..255 or one character) and "FRAME
    // pointer X Y BUTTONS" (the pointer's place on the display and its buttons 0..7: 1 first, 2 second, 4
    // third). False with the line's fault.
    bool LoadKeyScript(const std::string& strText, std::string& strError);
    // What the player does once before its first frame: the engine enters the running mode, the commands
    // queued while the world opened are dropped, and the banner is drawn and presented. RunFrames calls it
    // when it has not run.
    void StartUp();
    // Runs n frames (the clock moves kFrameMilliseconds before each, the scripted keys of the frame are
    // applied first); stops early when a frame asks to end or restart, and returns the last frame result.
    int32_t RunFrames(uint32_t cFrames);

private:
    std::unique_ptr<EngineState> m_pState;
    std::unique_ptr<MemoryDisplayDriver> m_pDisplay;
    std::unique_ptr<ScriptedKeyboard> m_pKeyboard;
    std::unique_ptr<ScriptedPointer> m_pPointer;
    std::unique_ptr<RecordingSound> m_pSound;
    std::unique_ptr<ScriptedProportional> m_pProportional;
    CountingDisk m_disk;
    SingleUser m_user;
    ManualClock m_clock;
    HeadlessShellServices m_shell;
    std::unique_ptr<EngineCommands> m_pCommands;
    std::unique_ptr<SystemCommands> m_pSystem;
    std::unique_ptr<EngineMotion> m_pMotion;
    std::unique_ptr<EnginePointer> m_pEnginePointer;
    struct KeyEvent
    {
        enum Kind
        {
            kPress,
            kRelease,
            kPointer
        } kind;
        uint8_t uKey;
        uint8_t uModifiers;
        int16_t x;
        int16_t y;
        uint16_t uButtons;
    };
    std::multimap<uint32_t, KeyEvent> m_keys;
    uint32_t m_iFrame = 0;
    bool m_bStarted = false;
};

} // namespace Quillomere
