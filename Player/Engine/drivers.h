// The device drivers the engine opens, as classes whose methods are the callback slots: display, keyboard,
// pointer, disk, proportional input, sound and multi-user. The records that pass through a slot stay
// byte-exact in the engine arena; a method takes and returns their engine addresses.
#pragma once

#include "Engine/arena.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

// DisplayInfo fields and capability flags.
namespace DisplayInfoField
{
inline constexpr uint32_t kWidth = 0;
inline constexpr uint32_t kHeight = 2;
inline constexpr uint32_t kFlags = 8;
inline constexpr uint32_t kConfigCount = 24;
inline constexpr uint32_t kConfigCurrent = 26;
inline constexpr uint32_t kConfigValues = 28;
inline constexpr uint32_t kConfigNames = 32;
inline constexpr uint32_t kLength = 36;
} // namespace DisplayInfoField

// Span lists: a 10-byte head {i16 first row, i16 row count, u8 colour, u8 shade, u32 0}, then 1024 rows of
// {i16 crossing count, i16 x[4]}.
inline constexpr uint32_t kSpanListHead = 10;
inline constexpr uint32_t kSpanRow = 10;
inline constexpr uint32_t kSpanRows = 1024;
inline constexpr uint32_t kSpanListLength = kSpanListHead + kSpanRow * kSpanRows;
inline constexpr uint32_t kLineRecordLength = 18;
inline constexpr uint32_t kTextRecordLength = 17;
inline constexpr uint32_t kImageEntryLength = 22;
// A saved background: u8 flags (0x1 presented, 0x2 working picture), i16 x, y, width, height from 2, then the
// pixels from 10.
inline constexpr uint32_t kSavedBackgroundHead = 10;

// The picture slot's whole-screen record: {u32 picture data, i32 data length, i16 kind 4, i16 0, i16 0, i16
// screen width, i16 screen height, i16 0, i16 0}; a backdrop record has kind 2 or 6 at the same place.
inline constexpr uint32_t kPictureRecordLength = 22;
inline constexpr uint32_t kPictureRecordKind = 8;
inline constexpr int16_t kPictureRecordWholeScreen = 4;

// Display driver (device class 3). Slot offsets in the callback table are given beside each method.
class DisplayDriver
{
public:
    virtual ~DisplayDriver() = default;
    // +4: a DriverStateRecord {i16 vertex size, i16 kind, u8 on/off}; at kind 0 (open) the address of the
    // driver's DisplayInfo, else null.
    virtual EAddr State(EAddr addrRecord) = 0;
    virtual void SpanFill(EAddr addrSpans) = 0;          // +12
    virtual void Line(EAddr addrLine) = 0;               // +16
    virtual EAddr Text(EAddr addrText) = 0;              // +20
    virtual void Picture(EAddr addrPicture) = 0;         // +24
    virtual void Image(EAddr addrEntry) = 0;             // +28
    virtual void Restore(EAddr addrSaved) = 0;           // +32
    virtual void Update(EAddr addrDirectFlag) = 0;       // +36: present the picture
    virtual void PolygonFill(EAddr addrPolygon) = 0;     // +44, only with DisplayInfo flag 0x01
    virtual void CommandBuffer(EAddr addrRecord) = 0;    // +48, only with flag 0x04
    virtual void WholeView(EAddr addrParameters) = 0;    // +56, only with flag 0x10
    virtual void Background(int32_t iArgument) = 0;      // +92, only with flag 0x100
    virtual void SetConfiguration(EAddr addrNumber) = 0; // +104
    // The working palette (768 bytes) changed in entries first..first+count-1.
    virtual void SetPalette(EAddr addrPalette, uint32_t iFirst, uint32_t cEntries) = 0;
    // Dialog-chain slots: save the rectangle {i16 x, y, width, height} into a new buffer (its address), put a
    // saved buffer back and free it, and draw a drag line {i16 x0, y0, x1, y1}.
    virtual EAddr ReadRect(EAddr addrRect) = 0;
    virtual void WriteRect(EAddr addrSaved) = 0;
    virtual void DragLine(EAddr addrLine) = 0;
};

// An 8-bit indexed frame buffer in memory, up to 1280 x 1024, with the copy that Update presents.
class MemoryDisplayDriver : public DisplayDriver
{
public:
    static constexpr int32_t kMaxWidth = 1280;
    static constexpr int32_t kMaxHeight = 1024;
    static constexpr int32_t kCharWidth = 6;
    static constexpr int16_t kTextLayoutRightAligned = 2;
    static constexpr int32_t kCharHeight = 8;

    // Sizes beyond the limits are clamped; the picture starts filled with colour 0.
    MemoryDisplayDriver(EngineArena& arena, int32_t cx, int32_t cy);
    ~MemoryDisplayDriver() override;

    EAddr State(EAddr addrRecord) override;
    void SpanFill(EAddr addrSpans) override;
    void Line(EAddr addrLine) override;
    EAddr Text(EAddr addrText) override;
    // Draws a whole-screen picture record's picture from the top left corner, clipped, and takes its
    // palette when its flag is set; backdrop records draw nothing.
    void Picture(EAddr addrPicture) override;
    void Image(EAddr addrEntry) override;
    void Restore(EAddr addrSaved) override;
    void Update(EAddr addrDirectFlag) override;
    void PolygonFill(EAddr) override {}
    void CommandBuffer(EAddr) override {}
    void WholeView(EAddr) override {}
    void Background(int32_t) override {}
    void SetConfiguration(EAddr) override {}
    void SetPalette(EAddr addrPalette, uint32_t iFirst, uint32_t cEntries) override;
    EAddr ReadRect(EAddr addrRect) override;
    void WriteRect(EAddr addrSaved) override;
    void DragLine(EAddr addrLine) override;

    int32_t Width() const { return m_cx; }
    int32_t Height() const { return m_cy; }
    // The picture being drawn and the one last presented, one palette index per pixel, rows top to bottom.
    const std::vector<uint8_t>& Working() const { return m_abWorking; }
    const std::vector<uint8_t>& Presented() const { return m_abPresented; }
    uint32_t PresentCount() const { return m_cPresents; }
    // The palette the driver was last given (768 bytes of RGB).
    const std::vector<uint8_t>& Palette() const { return m_abPalette; }
    // The presented picture as RGB triples through the palette.
    std::vector<uint8_t> PresentedRGB() const;
    void Plot(int32_t x, int32_t y, uint8_t colour);

private:
    void DrawGlyph(int32_t x, int32_t y, uint8_t ch, uint8_t colour);

    EngineArena& m_arena;
    int32_t m_cx;
    int32_t m_cy;
    std::vector<uint8_t> m_abWorking;
    std::vector<uint8_t> m_abPresented;
    std::vector<uint8_t> m_abPalette;
    uint32_t m_cPresents = 0;
    EAddr m_addrInfo = kNullAddr;
    EAddr m_addrTextAnswer = kNullAddr;
};

// Records every call with a copy of the record it was given, for tests that compare exact calls; draws
// nothing. State answers with a DisplayInfo of the given size and flags.
class RecordingDisplayDriver : public DisplayDriver
{
public:
    struct Call
    {
        std::string strSlot;
        std::vector<uint8_t> abRecord; // the record's bytes as they were at the call
        int32_t iArgument = 0;
    };

    RecordingDisplayDriver(EngineArena& arena, int32_t cx, int32_t cy, uint32_t uFlags = 0);
    ~RecordingDisplayDriver() override;

    EAddr State(EAddr addrRecord) override;
    void SpanFill(EAddr addrSpans) override;
    void Line(EAddr addrLine) override;
    EAddr Text(EAddr addrText) override;
    void Picture(EAddr addr) override;
    void Image(EAddr addr) override;
    void Restore(EAddr addr) override;
    void Update(EAddr addr) override;
    void PolygonFill(EAddr addr) override;
    void CommandBuffer(EAddr addr) override;
    void WholeView(EAddr addr) override;
    void Background(int32_t iArgument) override;
    void SetConfiguration(EAddr addr) override;
    void SetPalette(EAddr addrPalette, uint32_t iFirst, uint32_t cEntries) override;
    EAddr ReadRect(EAddr addr) override;
    void WriteRect(EAddr addr) override;
    void DragLine(EAddr addr) override;

    const std::vector<Call>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

private:
    void Record(const char* pszSlot, EAddr addr, uint32_t cb, int32_t iArgument = 0);

    EngineArena& m_arena;
    EAddr m_addrInfo = kNullAddr;
    std::vector<Call> m_calls;
};

// Keyboard (class 0): its state record holds at +36 the address of the 256-byte key-state array and at +48
// the modifier byte. The scripted keyboard takes key presses and releases from a test or a key file.
inline constexpr uint32_t kKeyStateDown = 0x2;
inline constexpr uint32_t kKeyStateReleased = 0x4;
inline constexpr uint32_t kKeyboardStateArray = 36;
inline constexpr uint32_t kKeyboardModifiers = 48;
inline constexpr uint32_t kKeyboardRecordLength = 52;

class KeyboardDriver
{
public:
    virtual ~KeyboardDriver() = default;
    // The driver's state record (engine address).
    virtual EAddr StateRecord() const = 0;
    // The 256-byte table of the character each key code types.
    virtual EAddr CharacterTable() const = 0;
    // Slot 3: a byte that is non-zero while a key event waits (argument: a byte's address or null).
    virtual EAddr KeyEventQuery(EAddr addrByte) = 0;
    // Slot 4 with argument 0: the waiting key event {i8 character, i8 key code, i8 modifiers}, taken.
    virtual EAddr NextKeyEvent(int32_t iArgument) = 0;
};

class ScriptedKeyboard : public KeyboardDriver
{
public:
    explicit ScriptedKeyboard(EngineArena& arena);
    ~ScriptedKeyboard() override;
    EAddr StateRecord() const override { return m_addrRecord; }
    EAddr CharacterTable() const override { return m_addrChars; }
    EAddr KeyEventQuery(EAddr addrByte) override;
    EAddr NextKeyEvent(int32_t iArgument) override;

    // A key goes down (0x2, with the modifier bits 0x10 shift and 0x20 control as given; a new press has not
    // fired yet, so 0x8 is cleared) and queues its key event; Release marks it released before the next poll
    // (0x4).
    void Press(uint8_t uKey, uint8_t uModifiers = 0);
    void Release(uint8_t uKey);
    uint8_t KeyState(uint8_t uKey) const;

private:
    EngineArena& m_arena;
    EAddr m_addrRecord = kNullAddr;
    EAddr m_addrKeys = kNullAddr;
    EAddr m_addrChars = kNullAddr;
    EAddr m_addrEvent = kNullAddr;
    std::vector<uint8_t> m_abPending; // key codes of waiting events
};

// Pointer (class 1): keeps PointerState {i16 x, i16 y, u16 buttons, u8 movement} current.
inline constexpr uint32_t kPointerStateLength = 8;

class PointerDriver
{
public:
    virtual ~PointerDriver() = default;
    virtual EAddr StateRecord() const = 0;
    // Updates the state record; called once per input poll.
    virtual void Poll() = 0;
    // Moves the pointer (SetPointerDevice).
    virtual void SetPosition(int16_t x, int16_t y) = 0;
};

class ScriptedPointer : public PointerDriver
{
public:
    explicit ScriptedPointer(EngineArena& arena);
    ~ScriptedPointer() override;
    EAddr StateRecord() const override { return m_addrState; }
    void Poll() override;
    void SetPosition(int16_t x, int16_t y) override;
    void SetButtons(uint16_t uButtons) { m_uButtons = uButtons; }

private:
    EngineArena& m_arena;
    EAddr m_addrState = kNullAddr;
    int16_t m_x = 0;
    int16_t m_y = 0;
    uint16_t m_uButtons = 0;
};

// Disk (class 4): told when a disk access begins and ends.
class DiskDriver
{
public:
    virtual ~DiskDriver() = default;
    virtual void BeginAccess(int32_t iArgument) = 0;
    virtual void EndAccess(int32_t iArgument) = 0;
};

class CountingDisk : public DiskDriver
{
public:
    void BeginAccess(int32_t) override { ++m_cBegins; }
    void EndAccess(int32_t) override { ++m_cEnds; }
    uint32_t Begins() const { return m_cBegins; }
    uint32_t Ends() const { return m_cEnds; }

private:
    uint32_t m_cBegins = 0;
    uint32_t m_cEnds = 0;
};

// Proportional input (class 5). Slot 0 opens the device with the engine's device parameter block and
// answers the address of the device's status word (0: usable, anything else: offline); slot 2 closes it
// (argument 0); slot 3 (read) with argument 0 gives {u32 button bits, i16 axis values}. The parameter block
// {u32 address of the input-device table, i16 device number} is the engine's and holds only for the call;
// the table stays where it is (zero while no settings record is active) and carries the opened device's own
// settings at byte 80.
inline constexpr int16_t kDeviceClassProportional = 5;
// A device of this kind shares the next device's axis and button entries of the input-device table.
inline constexpr uint8_t kDeviceKindShared = 6;
namespace DeviceParameters
{
inline constexpr uint32_t kInputTable = 0;
inline constexpr uint32_t kDevice = 4;
inline constexpr uint32_t kLength = 6;
} // namespace DeviceParameters
inline constexpr uint32_t kInputTableDeviceSettings = 80;
inline constexpr uint32_t kDeviceSettingsLength = 44;

class ProportionalDriver
{
public:
    virtual ~ProportionalDriver() = default;
    virtual EAddr Open(EAddr addrParameters) = 0; // slot 0 (+0)
    virtual void Close(int32_t iArgument) = 0;    // slot 2 (+8)
    virtual int16_t AxisCount() const = 0;
    virtual int16_t ButtonCount() const = 0;
    virtual EAddr Read(int32_t iArgument) = 0; // slot 3 (+12)
};

// Reads what a test or a script set. Opening takes the device's settings from the table the parameter block
// names and makes the status word 0 (unless the device is held offline); closing makes it 1, so that a
// closed device is not read.
class ScriptedProportional : public ProportionalDriver
{
public:
    ScriptedProportional(EngineArena& arena, int16_t cAxes, int16_t cButtons);
    ~ScriptedProportional() override;
    EAddr Open(EAddr addrParameters) override;
    void Close(int32_t iArgument) override;
    int16_t AxisCount() const override { return m_cAxes; }
    int16_t ButtonCount() const override { return m_cButtons; }
    EAddr Read(int32_t iArgument) override;
    void Set(uint32_t uButtons, const std::vector<int16_t>& aiAxes);
    // A device held offline answers a non-zero status word when it opens.
    void SetOffline(bool bOffline) { m_bOffline = bOffline; }

    bool IsOpen() const { return m_bOpen; }
    uint32_t Opens() const { return m_cOpens; }
    uint32_t Closes() const { return m_cCloses; }
    // The device number and the settings (44 bytes) of the last open that named a table; zeros before.
    int16_t Device() const { return m_iDevice; }
    const std::vector<uint8_t>& Settings() const { return m_abSettings; }

private:
    EngineArena& m_arena;
    int16_t m_cAxes;
    int16_t m_cButtons;
    EAddr m_addrReading = kNullAddr;
    EAddr m_addrStatus = kNullAddr;
    bool m_bOffline = false;
    bool m_bOpen = false;
    uint32_t m_cOpens = 0;
    uint32_t m_cCloses = 0;
    int16_t m_iDevice = 0;
    std::vector<uint8_t> m_abSettings;
};

// Sound (class 6): slot 3 (+12) takes a MIDI block {u8 count n, n MIDI bytes}, slot 6 (+24) a control record
// {i32 handle, i16 command, i32 value}; both answer with the address of an i32 or null. Slot 7 is the
// per-pass service call.
class SoundDriver
{
public:
    virtual ~SoundDriver() = default;
    virtual EAddr Midi(EAddr addrBlock) = 0;
    virtual EAddr Control(EAddr addrRecord) = 0;
    virtual void Service() = 0;
};

class RecordingSound : public SoundDriver
{
public:
    struct Call
    {
        bool bMidi = false;
        std::vector<uint8_t> abRecord;
    };
    explicit RecordingSound(EngineArena& arena);
    ~RecordingSound() override;
    EAddr Midi(EAddr addrBlock) override;
    EAddr Control(EAddr addrRecord) override;
    void Service() override { ++m_cServices; }
    const std::vector<Call>& Calls() const { return m_calls; }
    uint32_t Services() const { return m_cServices; }

private:
    EngineArena& m_arena;
    EAddr m_addrAnswer = kNullAddr;
    int32_t m_iNextHandle = 1;
    uint32_t m_cServices = 0;
    std::vector<Call> m_calls;
};

// Multi-user (class 8): slot 3 the number of command sources, slot 4 told the current source.
class MultiUserDriver
{
public:
    virtual ~MultiUserDriver() = default;
    virtual int32_t SourceCount() = 0;
    virtual void SetCurrentSource(EAddr addrSource) = 0;
};

class SingleUser : public MultiUserDriver
{
public:
    int32_t SourceCount() override { return 1; }
    void SetCurrentSource(EAddr) override {}
};

} // namespace Quillomere
