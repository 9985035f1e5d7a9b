// What the RXL interpreter and its library functions need of the engine around them: objects by number, the
// frame's event word, the random generator, the message pump and break keys, and the engine cells that
// programs reach through references.
#pragma once

#include "Engine/arena.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace Quillomere
{

struct RxlIoContext;

// The engine cells the state functions hand out references to; each is an arena address the engine owns.
enum class RxlCell
{
    Markers,         // 256 i8
    Counters,        // 64 i32
    Share,           // 1024 i32: the block shared with the adapter
    Settings,        // the engine settings record: its first i32 is the extended-flags word
    DetailLevel,     // i16
    ClearBuffer,     // u8
    SkyColour,       // u8
    GroundColour,    // u8
    TimeWarp,        // u16, 256 normal speed
    VirtualClock,    // i32 milliseconds
    DisplayOptions,  // i32
    MessageList,     // 200 u32 addresses of the world's messages 1..200
    HiddenLayers,    // 16 u16: 256 layer bits, a set bit hides the layer's objects
    EngineClock,     // the engine's clock record: i32 milliseconds at 8
    Prop,            // i16: the object last picked under the pointer by obey or nobey
    ActivatedObject, // i16: the activated object of the current window
    KeyMap,          // 1024 u32 command words of the keys
    TextureDetail,   // i8: the texture detail setting that selects the texture entries drawn
    ScaleOne,        // u16 256, read-only: the texture scale of entries that keep no initial scale
    ZeroWord,        // u16 0, read-only
    Instruments,     // 100 i32 value cells, then 100 i32 second cells
    // The camera of the current window (RxlCamera offsets).
    Camera,
    // The media cells: the working palette and the loaded one (768 bytes each), the world's fog and ambient
    // record (null when it has none), the ambient light level and its initial copy (u8 each), the current
    // display's DisplayInfo, and the per-object byte table (one byte per object number).
    Palette,
    LoadedPalette,
    FogAmbient,
    AmbientLevel,
    AmbientInitial,
    DisplayInfo,
    ObjectBytes,
    EditionCode, // the player's edition text "NET", read-only
    // The pointer record the input poll keeps (i16 x, i16 y, u16 buttons), and the current pointer shape
    // (i16, read-only: a copy the pointer functions refresh).
    Pointer,
    PointerShape,
};

// Offsets of the camera variables in their cell block.
namespace RxlCamera
{
inline constexpr uint32_t kPosition = 0;      // i32 x, y, z
inline constexpr uint32_t kAngles = 12;       // binary angles x, y, z
inline constexpr uint32_t kOffsets = 20;      // i32 x, y, z added to the viewpoint's position
inline constexpr uint32_t kAngleOffsets = 32; // binary angles
inline constexpr uint32_t kLock = 38;         // u8 viewpoint lock flags
inline constexpr uint32_t kViewType = 39;     // u8
inline constexpr uint32_t kLength = 40;
} // namespace RxlCamera

// The queue through which programs send integers to other objects: 256 nodes on a free list and one
// first-in first-out queue shared by every object.
struct RxlMessagePool
{
    static constexpr int kNodes = 256;
    struct Node
    {
        int32_t value = 0;
        int16_t sender = 0;
        int16_t receiver = 0;
        int16_t next = -1;
    };
    std::array<Node, kNodes> nodes{};
    int16_t free = 0;
    int16_t head = -1;
    int16_t tail = -1;

    RxlMessagePool() { Reset(); }
    // Every node back on the free list, the queue empty.
    void Reset()
    {
        for (int i = 0; i < kNodes; ++i)
            nodes[static_cast<size_t>(i)] = {0, 0, 0, static_cast<int16_t>(i + 1 < kNodes ? i + 1 : -1)};
        free = 0;
        head = tail = -1;
    }
};

// Window records as the instrument functions read them: a 119-byte head, then its overlay items.
namespace RxlWindow
{
inline constexpr uint32_t kLinkedWindow = 95;  // i16: the next window of the group, below 1 none
inline constexpr uint32_t kOverlayCount = 107; // u16
inline constexpr uint32_t kHeadBytes = 119;
inline constexpr uint32_t kItemBytes = 20; // i16 x, y, width, height, kind; u16 number; i32 update at 16
inline constexpr uint32_t kItemKind = 8;
inline constexpr uint32_t kItemNumber = 10;
inline constexpr uint32_t kItemUpdate = 16;
inline constexpr int16_t kTextItem = 3;
inline constexpr int16_t kBitmapItem = 4;
} // namespace RxlWindow

// The print window's ring of ten 40-byte lines, the current line, the lines in display order (oldest first)
// and the window's redraw flag.
struct RxlPrintRing
{
    static constexpr int kLines = 10;
    static constexpr int kLineBytes = 40;
    static constexpr int kShownColumns = 39;

    std::array<std::array<char, kLineBytes>, kLines> lines{};
    int current = 0;
    std::array<int, kLines> order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    bool redraw = false;

    std::string_view Line(int i) const { return {lines[static_cast<size_t>(i)].data()}; }
};

// What the language keeps between programs for the engine: the print ring and the virtual clock's last
// reading.
struct RxlLanguageState
{
    RxlPrintRing print;
    bool clockRead = false;
    uint32_t clockPrevious = 0;
    RxlMessagePool messages;
    // The current command source's viewpoint.
    int32_t viewpoint = 0;
    // The engine's sky and ground band settings: sky band count and colour step, ground band count and
    // colour step (the colours are the sky and ground colour cells).
    std::array<int8_t, 4> bands{7, 1, 3, 1};
};

// The data files a program loads on its own, each into the engine's block of that kind.
enum class RxlDataFile
{
    Images,
    Messages,
    Palette,
    Resources,
    Sounds,
    Font,
};

// What the interpreter needs of the engine around it: objects by number (the world index), the frame's event
// word, and the shell's message pump with the keyboard's break keys. The engine implements it over its world;
// tests over a world of their own.
class RxlEngineLink
{
public:
    virtual ~RxlEngineLink() = default;

    // The chunk of sub-record k of an object, or null when the number names no object or the object has none.
    virtual EAddr SubRecord(uint16_t object, int k) const = 0;
    // The object's highest sub-record type, or -1 when the number names no object.
    virtual int HighestSubRecord(uint16_t object) const = 0;
    // The lowest number above `after` that names an object, or -1: walks over every object in use.
    virtual int32_t NextObject(int32_t after) const
    {
        constexpr int32_t kNumbers = 32700; // object numbers run below it
        for (int32_t n = after + 1; n >= 0 && n < kNumbers; ++n)
            if (HighestSubRecord(static_cast<uint16_t>(n)) >= 0)
                return n;
        return -1;
    }
    virtual uint32_t StateWord(uint16_t object) const = 0;
    virtual uint32_t FlagsWord(uint16_t object) const = 0;
    virtual void SetFlagsWord(uint16_t object, uint32_t flags) = 0;
    virtual uint16_t TriggerWord(uint16_t object) const = 0;
    // Tree links by number; -1 when there is none.
    virtual int32_t FirstChild(uint16_t object) const = 0;
    virtual int32_t NextSibling(uint16_t object) const = 0;
    // The event bits latched for this frame's programs.
    virtual uint32_t FrameEventWord() const = 0;
    // The engine's random generator: a non-zero seed reseeds it; then one number is drawn.
    virtual uint32_t Random(uint32_t seed) = 0;
    // Handles pending window messages once (inside long loops, so the window stays responsive).
    virtual void PumpMessages() = 0;
    // True while the keyboard reports both break bits (modifier bits 0 and 1).
    virtual bool BreakKeysDown() const = 0;
    // Runs an add-in function the engine registered in extension slot `slot`; false when there is none.
    virtual bool CallExtension(uint8_t) { return false; }

    // The cells and services of the state, display and text functions.
    // The arena address of an engine cell, or null when the engine has none (a settings record is optional).
    virtual EAddr Cell(RxlCell cell) const = 0;
    // The system millisecond clock, and the engine's measured frame time in milliseconds.
    virtual uint32_t Milliseconds() const = 0;
    virtual uint32_t FrameTimeMs() const = 0;
    // The text of a system message (the print formats are 259-289), or empty when there is none.
    virtual std::string_view SystemMessage(int number) const = 0;
    virtual RxlLanguageState& LanguageState() = 0;
    // The current window's record (n < 0) or window n's, with the room it has; null when there is none.
    virtual EAddr WindowRecord(int, uint32_t& cb) const
    {
        cb = 0;
        return kNullAddr;
    }
    // The size of bitmap n of the world's images; false for a number that names none.
    virtual bool BitmapSize(int32_t, int16_t&, int16_t&) const { return false; }
    // Redraws every view of every display.
    virtual void RefreshViews() {}

    // The object functions' services.
    // Gives the processor away for about ms milliseconds on the engine's clock.
    virtual void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Executes an engine command word now, or queues it with a value for the next command drain.
    virtual void DispatchCommand(uint32_t) {}
    virtual void QueueCommand(uint32_t, int32_t) {}
    // Tree edits that rebuild the world's tree: the object moved under the smallest enclosing group at its
    // world place; the child made the first child of the parent, staying where it is in the world. 0, or -1
    // when the engine cannot do it (the callers checked the objects).
    virtual int32_t Relink(uint16_t) { return -1; }
    virtual int32_t Adopt(uint16_t, uint16_t) { return -1; }
    // Moves an object that has a motion record by the displacement as far as its collision tests allow;
    // false when the engine has no collision move, and the caller then moves it directly.
    virtual bool CollideMove(uint16_t, int32_t, int32_t, int32_t) { return false; }
    // Activates key table n of the configuration.
    virtual void LoadKeyTable(int32_t) {}
    // The program's alert box (message null: the engine's system message 0) with one of its button sets:
    // 1 for the first choice, 0 for cancel, -1 for the middle choice; 1 when the engine shows none.
    virtual int32_t ShowProgramAlert(const char*, int32_t) { return 1; }
    // Opens the named resource dialog in owner group 1 over the program's data at the address (null: the
    // current data area) and answers its code; 0x58000002 when there is no such dialog.
    virtual int32_t OpenProgramDialog(const char*, EAddr) { return 0x58000002; }

    // The pointer functions' services.
    // Reads the pointer device now: its position in the view window's client coordinates and its buttons as
    // the hardware has them (1 left, 2 right, 4 middle); false when there is no device.
    virtual bool ReadPointerDevice(int16_t&, int16_t&, uint16_t&) { return false; }
    // The system's setting that swaps the left and right buttons.
    virtual bool ButtonsSwapped() const { return false; }
    // The engine's input word: bit 15 while the shell has disabled the mouse.
    virtual uint16_t InputWord() const { return 0; }
    // Moves the pointer through the pointer device.
    virtual void MovePointer(int16_t, int16_t) {}
    // The pointer layer: choosing a shape (kept also as the background's saved shape), the current shape,
    // the visibility count (255 hidden, 0 shown once), and showing and hiding.
    virtual void SetPointerShape(int16_t) {}
    virtual int16_t PointerShape() const { return -1; }
    virtual uint8_t PointerCount() const { return 255; }
    virtual void ShowPointer() {}
    virtual void HidePointer() {}

    // The window and screen functions' services.
    // The current window's run mode: the window and drawing functions act only in 16.
    virtual uint8_t RunMode() const { return 0; }
    // The current window's number, the layout's first window and the highest window number.
    virtual std::array<int16_t, 3> WindowNumbers() const { return {0, 0, -1}; }
    // Writes the current window's copy back into its record, makes window n current with its record copied
    // in, and gives its viewpoint word to the current user; false when there is no window n.
    virtual bool MakeWindowCurrent(int16_t) { return false; }
    // The first window of window n's group on the layout's chain; and shows n's group and hides the chain's
    // other windows.
    virtual int16_t WindowGroupOf(int16_t) const { return 0; }
    virtual void ShowWindowGroup(int16_t) {}
    // Sets the current window up again from its centre and size and stores it in its record.
    virtual void SetupWindow() {}
    // Activates the window layout that starts at window n and shows the engine menu again.
    virtual void SelectWindowLayout(int16_t) {}
    // Fills rows top..bottom from left to right with the colour through the display's span slot, or the
    // rectangle through its polygon slot; and every open display's whole screen.
    virtual void FillSpans(int32_t, int32_t, int32_t, int32_t, uint8_t) {}
    virtual void FillPolygon(int32_t, int32_t, int32_t, int32_t, uint8_t) {}
    virtual void ClearScreens(uint8_t) {}
    // A program drew onto the display; with skipViews the next frame leaves the drawing alone.
    virtual void DrewDirectly(bool) {}
    // The shell's restoring of its frame window after a display mode change.
    virtual void RestoreFrameAfterModeChange() {}

    // The I/O functions' data root, file slots and shell services; null when the engine gives programs none.
    virtual RxlIoContext* Io() { return nullptr; }
    // Opens the world at a host path in place of the running one; 0, or a negative error.
    virtual int32_t OpenWorldAt(const std::string&) { return -1; }
    // The quiet loaders over a host path the data root gave: 0, or the engine's negative error; no failure
    // shows a message. Images loaded with remap set are remapped to the current palette.
    virtual int32_t LoadDataFile(RxlDataFile, const std::string&, bool) { return -1; }
    // The picture slots (0-based): whether one holds a picture, and loading one (0, or the loader's
    // non-zero result).
    virtual bool PictureSlotUsed(int32_t) const { return false; }
    virtual int32_t LoadPicture(const std::string&, int32_t, int32_t) { return -1; }
    // Shows a picture file on the whole screen: 0, -2 without memory, -3 when it cannot be read or
    // converted, -4 when nothing can show it.
    virtual int32_t DisplayPicture(const std::string&, bool) { return -4; }
    // This player's user number, the number of users and the user whose input is being processed.
    virtual std::array<int16_t, 3> Users() const { return {0, 1, 0}; }
    // The media services: palettes, sound, lights, the display and the shell's bars.
    // Widens the working palette's changed range to entries first..last.
    virtual void PaletteChanged(int32_t, int32_t) {}
    // The palette block and the bytes of it in use; null without one.
    virtual EAddr PaletteBlock(uint32_t& cb) const
    {
        cb = 0;
        return kNullAddr;
    }
    // The current block palette's number (-1 none), and a change of the current palette and its number.
    virtual int16_t CurrentPalette() const { return -1; }
    virtual void SetCurrentPalette(EAddr, int16_t) {}
    // Selects palette set n (0-based) of the palette block.
    virtual void SelectPalette(int32_t) {}
    // The open sound devices, in the order of the open-device list.
    virtual int SoundDevices() const { return 0; }
    // Hands the message block {u8 count, count MIDI bytes} to device i; false when it answers null.
    virtual bool SendSoundBlock(int, const uint8_t*, uint32_t, int32_t&) { return false; }
    // Hands the control record {handle, command, value} to the current sound device; false when there is
    // none or it answers null.
    virtual bool SendSoundControl(int32_t, int16_t, int32_t, int32_t&) { return false; }
    // Bakes the lighting of the world's light sources into the objects' colour tables.
    virtual void Relight() {}
    // The engine option word, and the plain background colour.
    virtual uint32_t EngineOptions() const { return 0; }
    virtual void SetEngineOptions(uint32_t) {}
    virtual uint8_t PlainBackground() const { return 1; }
    virtual void SetPlainBackground(uint8_t) {}
    // The current display device's name, and the hand-over of a configuration number to its configuration
    // slot.
    virtual std::string_view DisplayName() const { return {}; }
    virtual void SetGraphicsConfiguration(int16_t) {}
    // Marks every object of the shape to be drawn afresh (its byte of the per-object table 255); false when
    // the engine leaves that to the caller's walk over the objects.
    virtual bool RedrawShape(int32_t) { return false; }
    // A shape's point list and polygon list chunks, or null.
    virtual EAddr ShapePoints(int32_t) const { return kNullAddr; }
    virtual EAddr ShapePolygons(int32_t) const { return kNullAddr; }
    // The name chunk of an object (type 0), shape (1), sound (6) or image (7) number, or null.
    virtual EAddr NameChunk(int16_t, uint16_t) const { return kNullAddr; }
    // The shell's movement bar, and its property dialog of an object.
    virtual bool MovementBarShown() const { return false; }
    virtual void ShowMovementBar(bool) {}
    virtual void ShowObjectProperties(int32_t) {}
    // The active facet of the configured window, which reading clears to 0.
    virtual int16_t TakeActiveFacet() { return 0; }
    // Launches the projectile from the shooter's point pair (0-based); 0, or -1 when nothing was fired.
    virtual int32_t FireObject(int32_t, int32_t, int32_t) { return -1; }
};

} // namespace Quillomere
