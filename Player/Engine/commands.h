// The command ring: engine commands queued by input, the shell, menus and programs, drained once or twice a
// frame; the repeat command, the command statistics, the system-command codes and the per-frame input poll.
#pragma once

#include "Engine/enginestate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace Quillomere
{

// One queued command: a 32-bit word (its family in the top byte) and a 16-bit value.
struct EngineCommand
{
    int32_t word = 0;
    int16_t value = 0;
};

inline constexpr uint32_t kCommandRingLength = 1024;
inline constexpr uint32_t kCommandStatisticsLength = 1024;
inline constexpr int32_t kEngineCommandFamily = 0x46000000;
inline constexpr int32_t kRepeatCommandWord = 0x4600002E;
inline constexpr int16_t kSystemCommandCount = 352;
inline constexpr int16_t kMaxDefaultStep = 0x7FFF;
// The commands that act on the object under the pointer, which becomes their value.
bool IsPointerCommand(int32_t word);

// The pointer-steering flags (InputState::uSteering).
namespace Steering
{
inline constexpr uint16_t kSwitchable = 0x1;
inline constexpr uint16_t kHoldMode = 0x2;
inline constexpr uint16_t kToggleMode = 0x4;
inline constexpr uint16_t kHoldOn = 0x8;
inline constexpr uint16_t kToggleOn = 0x10;
inline constexpr uint16_t kMarkerDrawn = 0x20;
inline constexpr uint16_t kHomeAtPointer = 0x40;
inline constexpr uint16_t kFirstButtonClicks = 0x100;
inline constexpr uint16_t kSecondButtonClicks = 0x400;
inline constexpr uint16_t kTogglePending = 0x800;
inline constexpr uint16_t kMarkerElsewhere = 0x1000;
inline constexpr uint16_t kStateA = 0x4000;
inline constexpr uint16_t kStateB = 0x8000;
} // namespace Steering

// Key-state bits beyond the driver's down and released bits.
inline constexpr uint8_t kKeyStateFired = 0x8;
inline constexpr uint8_t kKeyStateShift = 0x10;
inline constexpr uint8_t kKeyStateControl = 0x20;
inline constexpr uint8_t kKeyStateStop = 0x40;

// Click regions of a control table: u16 count, then 24-byte regions {u16 x, y, width, height, u32 word per
// button state 0..3}. The input-device table: 32 button words from byte 128, 32 axis entries of 40 bytes from
// byte 256 with the positive word at 0 and the negative word at 20.
inline constexpr uint32_t kClickRegionLength = 24;
inline constexpr uint32_t kInputLayoutLength = 1536;
inline constexpr uint32_t kInputLayoutButtons = 128;
inline constexpr uint32_t kInputLayoutAxes = 256;
inline constexpr uint32_t kInputLayoutAxisLength = 40;

// One entry of the command-word table: the word and its flags (bit 0 repeatable).
struct CommandWordEntry
{
    uint32_t word = 0;
    uint8_t flags = 0;
};
inline constexpr uint32_t kCommandWordTableLength = 821;
// The table of the command words the player knows, in its stored order.
const std::array<CommandWordEntry, kCommandWordTableLength>& CommandWordTable();

// What the engine's picker finds at a window point: the object and facet numbers (-1 for none).
struct PickResult
{
    int16_t object = -1;
    int16_t facet = -1;
};

// The ring and its consumers. Joined to an engine state, it fills the frame's poll, drain and queue stages
// and the service table's command entries, and takes them out again when it goes.
class EngineCommands
{
public:
    explicit EngineCommands(EngineState& state);
    ~EngineCommands();
    EngineCommands(const EngineCommands&) = delete;
    EngineCommands& operator=(const EngineCommands&) = delete;

    // Appends a command (pointer commands take the picked object, movement commands their default step);
    // false when the ring is full and the command was refused.
    bool QueueCommand(int32_t word, int16_t value);
    // Makes {word, value} the repeat command when the table marks the word repeatable.
    void MarkRepeatCommand(int32_t word, int16_t value);
    // Executes the commands up to the next end-of-poll marker; the frame result the system commands set (a
    // callback, when given, receives the words the ring does not execute and cannot change the result).
    int32_t DrainCommands(const std::function<void(int32_t word)>& callback);
    // Executes one system command code.
    void DispatchCommand(int16_t code);
    // Turns this frame's pointer, proportional devices and keys into commands, then queues the end marker.
    void PollInput();
    // Drops the pending commands.
    void DiscardPending() { m_read = m_write; }

    // System commands 0..351: the table's handlers, which may set the frame result.
    using SystemCommand = std::function<void(int16_t code)>;
    void SetSystemCommand(int16_t code, SystemCommand handler);
    void SetFrameResult(int32_t result) { m_frameResult = result; }
    // Command program n (0..127) of the configuration: a program chunk that codes 0x8000 + n run.
    void SetCommandProgram(uint32_t n, EAddr program);
    // The picker the pointer commands ask (none: nothing is ever under the pointer).
    void SetPicker(std::function<PickResult(int16_t x, int16_t y)> picker) { m_picker = std::move(picker); }
    // What the picker finds at the window point (nothing without a picker).
    PickResult Pick(int16_t x, int16_t y) const { return m_picker ? m_picker(x, y) : PickResult{}; }
    // The pointer record's place in the window, and what the picker finds there.
    std::pair<int16_t, int16_t> PointerPlace() const;
    PickResult PickUnderPointer() const;
    // The engine's default movement step.
    void SetDefaultStep(int32_t step) { m_defaultStep = step; }
    int32_t DefaultStep() const { return m_defaultStep; }
    // Click regions are not scanned while the lock is set.
    void SetClickRegionLock(bool bLocked) { m_bClickLock = bLocked; }
    bool ClickRegionLocked() const { return m_bClickLock; }
    // Makes a word and value the ones being executed, as a menu item's command is before it is dispatched.
    void SetCurrent(int32_t word, int16_t value)
    {
        m_current = word;
        m_currentValue = value;
    }
    // Steering's toggle mode as though a click had just been completed at the pointer record's place:
    // steering goes on there (showing the mouse-home marker), or off.
    void CompleteSteeringToggle();

    // Entry i of the pending commands (i below Pending()).
    const EngineCommand& PendingAt(uint32_t i) const { return m_ring[(m_read + i) % kCommandRingLength]; }
    uint32_t Pending() const { return (m_write + kCommandRingLength - m_read) % kCommandRingLength; }
    const EngineCommand& RepeatCommand() const { return m_repeat; }
    int32_t CurrentCommand() const { return m_current; }
    // The value of the system command the drain is executing (0 for one dispatched directly).
    int16_t CurrentValue() const { return m_currentValue; }
    int16_t PickedFacet() const { return m_pickedFacet; }
    // How often a word was dispatched (0 when it is not listed).
    int32_t StatisticsCount(int32_t word) const;
    uint32_t StatisticsLength() const { return m_cStatistics; }
    // Entry i (below StatisticsLength()): the word and its count, in the order the words first came.
    const std::pair<int32_t, int32_t>& StatisticsAt(uint32_t i) const { return m_statistics[i]; }
    int16_t MouseHomeX() const { return m_homeX; }
    int16_t MouseHomeY() const { return m_homeY; }
    // Called when steering shows or hides the mouse-home marker (the pointer's marker functions).
    std::function<void()> showMarker;
    std::function<void()> hideMarker;

private:
    void Record(int32_t word);
    void PollSteering(int16_t x, int16_t y, uint8_t buttons);
    void ToggleSteering(int16_t x, int16_t y);
    void PollProportional();
    bool PollKeys();
    void PollClickRegions(int16_t x, int16_t y, uint8_t buttons);
    void SetMouseHome(int16_t x, int16_t y);

    EngineState& m_state;
    std::array<EngineCommand, kCommandRingLength> m_ring{};
    uint32_t m_read = 0;
    uint32_t m_write = 0;
    EngineCommand m_repeat{};
    int32_t m_current = 0;
    int16_t m_currentValue = 0;
    int32_t m_frameResult = 0;
    std::array<std::pair<int32_t, int32_t>, kCommandStatisticsLength> m_statistics{};
    uint32_t m_cStatistics = 0;
    std::array<SystemCommand, kSystemCommandCount> m_systemCommands{};
    std::array<EAddr, kCommandProgramCount> m_programs{};
    std::function<PickResult(int16_t, int16_t)> m_picker;
    int32_t m_defaultStep = 256;
    bool m_bClickLock = false;
    bool m_bPointerRepeatFired = false;
    int16_t m_pickedFacet = -1;
    int16_t m_homeX = 0;
    int16_t m_homeY = 0;
};

} // namespace Quillomere
