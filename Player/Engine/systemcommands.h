// The system command table: the engine's built-in actions behind command codes 0 to 351 (turning and driving
// the viewer's object, moving and turning the eye, viewpoints, zoom, detail, frame results and quitting),
// installed into the command ring's table. Codes without an action here keep the ring's empty handler.
#pragma once

#include "Engine/commands.h"
#include "Engine/enginestate.h"

#include <array>
#include <cstdint>

namespace Quillomere
{

inline constexpr std::array<int16_t, 8> kTurnSteps = {183, 364, 911, 1821, 2731, 5462, 10923, 16384};
inline constexpr std::array<int32_t, 8> kMovementSteps = {50, 100, 500, 1000, 5000, 10000, 50000, 100000};

// Engine file error codes the shell formats.
inline constexpr int16_t kFileErrorNotFound = 9;
inline constexpr int16_t kFileErrorAccess = 34;
inline constexpr int16_t kFileErrorOther = 11;
// Maps the C library's last error (errno) to an engine file error code.
int16_t FileErrorFromErrno(int iErrno);

// The frame result that asks the shell to end the program after a quit (the shell decides how to exit).
inline constexpr int32_t kFrameQuitRequest = 0x4D000004;

class SystemCommands
{
public:
    SystemCommands(EngineState& state, EngineCommands& commands);
    SystemCommands(const SystemCommands&) = delete;
    SystemCommands& operator=(const SystemCommands&) = delete;

    int16_t TurnStep() const { return kTurnSteps[m_iTurnStep]; }
    int32_t MovementStep() const { return m_movementStep; }
    int32_t OrbitDistance() const { return m_orbitDistance; }
    bool RecomputeOrbit() const { return m_bRecompute; }
    // Set by code 62 once the save prompt did not cancel.
    bool QuitRequested() const { return m_bQuit; }
    // Asked by code 62 before it quits: the answer 0x58000002 (cancel) keeps the player running.
    std::function<int32_t()> querySaveChanges;

private:
    void Install();
    // The current window's working record (null when there is none) and its stored layout copy.
    template <typename Edit>
    void EditWindow(Edit edit);
    int16_t Viewpoint() const;
    void SelectViewpoint(int32_t n);
    // The object the current viewpoint drives, or -1.
    int32_t DrivenObject() const;
    void TurnDriven(int16_t code);
    void DriveRates(int16_t code);
    void MoveEye(int16_t code);
    void LookAngles(int16_t code);
    bool RateLimited(uint32_t iFamily, uint32_t ms);
    int32_t Step() const;
    int16_t TurnValue() const;

    EngineState& m_state;
    EngineCommands& m_commands;
    uint32_t m_iTurnStep = 2;
    // The step starts at 1000 while its index starts at 5: the first press of code 87 gives 50000.
    uint32_t m_iMovementStep = 5;
    int32_t m_movementStep = 1000;
    int32_t m_orbitDistance = -1;
    bool m_bRecompute = true;
    bool m_bQuit = false;
    std::array<uint32_t, kSystemCommandCount> m_aLastRun{};
    std::array<bool, kSystemCommandCount> m_aHasRun{};
};

} // namespace Quillomere
