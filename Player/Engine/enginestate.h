// The engine's global state, grouped as the world, the views, the cells programs reach, input, dialogs and
// the rest; its program-reachable cells live in the arena, each group in a block of its own so that the
// bounds oracle tells them apart.
#pragma once

#include "Engine/arena.h"
#include "Engine/clock.h"
#include "Engine/drivers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Quillomere
{

class ShellServices;
class EnginePointer;

// Sizes of the engine cells.
inline constexpr uint32_t kCounterCount = 64;
inline constexpr uint32_t kMarkerCount = 256;
inline constexpr uint32_t kShareCellCount = 1024;
inline constexpr uint32_t kSettingsRecordLength = 98;
inline constexpr uint32_t kWindowHeadLength = 119;
inline constexpr uint32_t kInstrumentItemLength = 20;
inline constexpr uint32_t kMaxInstrumentItems = 64;
// A window record with all the instrument items it can hold: the room of the current-window cell.
inline constexpr uint32_t kWindowRecordLength =
    kWindowHeadLength + kInstrumentItemLength * kMaxInstrumentItems;
inline constexpr uint32_t kKeyMapEntries = 1024;
inline constexpr uint32_t kInstrumentCount = 100;
inline constexpr uint32_t kHiddenLayerBytes = 32;
inline constexpr uint32_t kValueStackDepth = 64;
inline constexpr uint32_t kCommandProgramCount = 128;
inline constexpr uint32_t kKeywordRecordLength = 27;
inline constexpr uint32_t kExtensionSlots = 256;
inline constexpr uint32_t kDisplayListDefault = 40000;
inline constexpr uint32_t kCommandBufferLength = 16384;
inline constexpr uint32_t kWindowCount = 32;
inline constexpr uint32_t kBackdropCount = 33;
inline constexpr uint32_t kBackdropLength = 12;

// WindowRecord fields the engine core itself writes.
namespace WindowField
{
inline constexpr uint32_t kScaleX = 0;
inline constexpr uint32_t kScaleY = 2;
inline constexpr uint32_t kCentreX = 4;
inline constexpr uint32_t kCentreY = 6;
inline constexpr uint32_t kClipLeft = 8;
inline constexpr uint32_t kClipRight = 10;
inline constexpr uint32_t kClipTop = 12;
inline constexpr uint32_t kClipBottom = 14;
inline constexpr uint32_t kCorners = 16;
inline constexpr uint32_t kViewScaleX = 48;
inline constexpr uint32_t kViewScaleY = 50;
inline constexpr uint32_t kZoom = 52;
inline constexpr uint32_t kCameraPosition = 54;  // i32 x, y, z, written by view building
inline constexpr uint32_t kPositionOffsets = 66; // i32 x, y, z in the viewpoint object's coordinates
inline constexpr uint32_t kCameraAngles = 78;    // i16 x, y, z binary angles, written by view building
inline constexpr uint32_t kAngleOffsets = 84;    // i16 x, y, z binary angles
inline constexpr uint32_t kLockFlags = 90;
inline constexpr uint32_t kWindowFlags = 91; // 0x4 hidden, 0x10 frame, 0x20 first of a group, 0x40 linked
inline constexpr uint32_t kLinkedWindow = 95;
inline constexpr uint32_t kDisplayDevice = 101;
inline constexpr uint32_t kViewpoint = 103;
inline constexpr uint32_t kNextWindow = 105;
inline constexpr uint32_t kInstrumentCount = 107;
inline constexpr uint32_t kInitialWidth = 109;
inline constexpr uint32_t kInitialHeight = 111;
inline constexpr uint32_t kInitialCentreX = 113;
inline constexpr uint32_t kInitialCentreY = 115;
inline constexpr uint32_t kExtension = 117;
} // namespace WindowField
inline constexpr uint8_t kWindowHidden = 0x4;
// The window begins a group of the layout's chain (the layout's first window begins one without it).
inline constexpr uint8_t kWindowGroupStart = 0x20;
// Writes a window record's corner list from its clip rectangle.
void StoreWindowCorners(uint8_t* pbWindow);

// Run modes.
inline constexpr uint8_t kRunModeOutside = 0;
inline constexpr uint8_t kRunModeRunning = 16;

// What RunFrame gives the shell.
inline constexpr int32_t kFrameContinue = -1;
inline constexpr int32_t kFrameWorldEnded = 0;
inline constexpr int32_t kFrameRestart = 0x4d000001;

// Engine cells programs reach: each an arena block (addresses 0 until the state is built).
struct EngineCells
{
    EAddr counters = kNullAddr;     // 64 i32
    EAddr markers = kNullAddr;      // 256 i8
    EAddr share = kNullAddr;        // 1024 i32: the block shared with the adapter
    EAddr settings = kNullAddr;     // the 98-byte settings record
    EAddr window = kNullAddr;       // the current window's record copy: head and instrument items
    EAddr keyMap = kNullAddr;       // 1024 u32
    EAddr instruments = kNullAddr;  // 100 i32 values, then 100 u32 styles
    EAddr hiddenLayers = kNullAddr; // 16 u16
    EAddr objectBytes = kNullAddr;  // one byte per object number
    EAddr frameEvents = kNullAddr;  // u32 pending, u32 current
    EAddr pointer = kNullAddr;      // the pointer record the input poll keeps: i16 x, i16 y, u16 buttons, u8
                                    // movement
    // The shell's own mouse record, a word apart from the pointer record: i16 x, i16 y, u8 buttons, u8 0, u8
    // pressed at 6; and beside it the shell's u16 pointer-mode word (8) and its saved copy (10).
    EAddr shellMouse = kNullAddr;
    EAddr clock = kNullAddr;         // u8 hours, minutes, seconds, day, month, year; i32 milliseconds at 8
    EAddr constants = kNullAddr;     // constant cells: i32 0, i32 1, i32 -1 at 0, 4, 8
    EAddr palette = kNullAddr;       // working palette, 768 bytes
    EAddr loadedPalette = kNullAddr; // the palette set as it was selected, 768 bytes: what respals restores
    EAddr messageList = kNullAddr;   // 200 text addresses of the world's messages 1..200
    EAddr valueStack = kNullAddr;    // 64 i16 types, 64 i32 values, 64 i32 return entries
    EAddr keywordsApp = kNullAddr;   // the 256 APP keyword records, 27 bytes each
    EAddr errorPosition = kNullAddr; // i32: the engine's error position
    EAddr ids549 = kNullAddr;        // 50 u16 ids 549 to 598
    EAddr spanList = kNullAddr;      // the shared span list
    // The display variables programs reach by reference (DisplayCell offsets).
    EAddr display = kNullAddr;
};

// Offsets of the display variables in their cell block.
namespace DisplayCell
{
inline constexpr uint32_t kDetailLevel = 0;    // i16, read by view building
inline constexpr uint32_t kClearBuffer = 2;    // u8
inline constexpr uint32_t kSkyColour = 3;      // u8
inline constexpr uint32_t kGroundColour = 4;   // u8
inline constexpr uint32_t kTimeWarp = 6;       // u16, 256 normal speed
inline constexpr uint32_t kDisplayOptions = 8; // i32
inline constexpr uint32_t kVirtualClock = 12;  // i32 milliseconds, advanced by programs that read it
inline constexpr uint32_t kFrameTime = 16;     // u32: the measured frame time in milliseconds
inline constexpr uint32_t kDetailSetting = 20; // i8: textures are used only while it is below 4
inline constexpr uint32_t kDetailBias = 22;    // i16, at least -10: detail distances x 4/5 per step up
inline constexpr uint32_t kViewMode = 24;      // u16
inline constexpr uint32_t kParallelDepth = 26; // i16: 0 perspective, else the depth of a parallel view
inline constexpr uint32_t kParallelShift = 28; // i16: the parallel view's right shift of x and y
inline constexpr uint32_t kLength = 32;
} // namespace DisplayCell

struct WorldState
{
    EAddr block = kNullAddr; // the world block
    uint32_t cbData = 0;     // bytes of it in use
    EAddr shapes = kNullAddr;
    uint32_t cbShapes = 0;
    EAddr paletteBlock = kNullAddr;
    uint32_t cbPalette = 0;
    EAddr sprites = kNullAddr;
    uint32_t cbSprites = 0;
    EAddr config = kNullAddr;
    uint32_t cbConfig = 0;
    EAddr resources = kNullAddr;
    uint32_t cbResources = 0;
    EAddr messages = kNullAddr;
    uint32_t cbMessages = 0;
    EAddr sounds = kNullAddr;
    uint32_t cbSounds = 0;
    // The ObjectIndex: i16 highest sub-record type per number (-1 none), and u32 sub-record table addresses.
    EAddr indexHighest = kNullAddr;
    EAddr indexTables = kNullAddr;
    EAddr subTables = kNullAddr; // the sub-record tables of the indexed world, one block
    EAddr fogAmbient = kNullAddr;
    uint8_t uAmbientLevel = 0;
    uint8_t uAmbientInitial = 0;
    std::string strPath; // CurrentWorldPath: the folder of the open block set
    bool bModified = false;
};

struct ViewState
{
    // Window records by number (engine addresses of 119-byte heads with their items), -1 chain end.
    std::array<EAddr, kWindowCount> aWindows{};
    int16_t iHighestWindow = -1;
    int16_t iFirstWindow = 0;
    int16_t iCurrentWindow = 0;
    uint8_t uRunMode = kRunModeOutside;
    uint8_t uBackgroundMode = 0;
    uint8_t uBackgroundColour = 1;
    int16_t iPalette = -1;
    // The changed range of the working palette, lowest and highest entry; empty while low > high.
    uint8_t uPaletteLow = 255;
    uint8_t uPaletteHigh = 0;
    // The facet last under the pointer per window, and the window whose entry programs read.
    std::array<int16_t, kWindowCount> aiActiveFacet{};
    int16_t iFacetWindow = 0;
    // The shell's movement bar is hidden.
    bool bBarHidden = false;
    // The viewpoint whose path the view draws and follows (-1 none).
    int16_t iFollowedViewpoint = -1;
    // The selected palette set's three chunks in the palette block.
    EAddr selectedPalette = kNullAddr;
    EAddr selectedRamps = kNullAddr;
    EAddr selectedDescriptions = kNullAddr;
    // The shape table (entries -1..5000) and the block of the engine's built-in default shape.
    EAddr shapeTable = kNullAddr;
    EAddr defaultShapes = kNullAddr;
    uint32_t cbDefaultShapes = 0;
    // The ImageEntry table of the sprite block's images (22 bytes each).
    EAddr imageTable = kNullAddr;
    uint32_t cImages = 0;
    // The backdrop pictures 0 to 32: u32 image pointer, u32 second image pointer, i16 left and top margin.
    EAddr backdrops = kNullAddr;
    // The logo option: the banner draws the logo while it is not 0.
    int16_t iLogoOption = 0;
    EAddr displayList = kNullAddr;
    EAddr commandBuffers[2] = {kNullAddr, kNullAddr};
    uint32_t cbDisplayList = kDisplayListDefault;
    int16_t iVertexSize = 4;
};

struct InputState
{
    // The engine input word: bit 15 mouse input off (the shell's OnEnableMouse), bit 14 pointer outside, bit
    // 3 mouse pressed.
    uint16_t uInputWord = 0;
    uint16_t uSteering = 0;
    EAddr controlTable = kNullAddr;
    EAddr inputLayout = kNullAddr;
    // The input-settings record the table was loaded from (-1 none).
    int16_t iInputLayout = -1;
    // A multi-user run through the class-8 device: this player's user number, the number of users (1 when
    // alone), and the user whose input the frame is processing.
    int16_t iUserNumber = 0;
    int16_t cUsers = 1;
    int16_t iCurrentUser = 0;
    // Each user's viewpoint word, taken from the window a program makes current.
    std::array<uint16_t, 16> awUserWindowWord{};
    // The system's setting that swaps the primary and secondary mouse buttons.
    bool bButtonsSwapped = false;
};

// The loaded pictures: a slot is free while its address is null; the current background picture (-1 none).
inline constexpr int32_t kPictureSlots = 32;
struct PictureSlots
{
    std::array<EAddr, kPictureSlots> aSlots{};
    int16_t iBackground = -1;
};

struct DialogState
{
    bool bInFrame = false;
    bool bFrameStop = false;
    uint8_t uDirectDrawing = 0;
    // The data block of the dialog being opened (null: none): the shell's substitutes read and write it,
    // and may move it when they grow it. It may point inside its allocation.
    EAddr dataBlock = kNullAddr;
    // The flags of item n of the named dialog, from the dialog system that holds the world's dialogs; 0
    // while none is joined or the dialog or item does not exist.
    std::function<uint32_t(const std::string& strDialog, int32_t iItem)> itemFlagsOf;
    uint32_t GetItemFlagsOf(const std::string& strDialog, int32_t iItem) const
    {
        return itemFlagsOf ? itemFlagsOf(strDialog, iItem) : 0;
    }
    // A program drew straight onto the display; and what it drew is to stay, so the next frame draws no views
    // over it.
    bool bDirectlyDrawn = false;
    bool bSkipViews = false;
    // The pointer shape of the background's region, which programs' shape changes also set (-1 none).
    int16_t iBackgroundPointerShape = -1;
};

// Slots of the engine service table that add-ins and later parts fill; each defaults to nothing.
struct EngineServiceTable
{
    static constexpr int kCompileBehaviour = 65;
    static constexpr int kDecompileBehaviour = 66;
    static constexpr int kErrorPosition = 112;
    static constexpr int kIds549 = 176;
    static constexpr int kInstructionLength = 359;
    static constexpr int kPutPaletteSet = 389;
    static constexpr int kDeletePaletteSet = 390;
    static constexpr int kExtensionTable = 425;
    static constexpr int kFrameHookCount = 16;

    std::function<int32_t(EAddr source, EAddr output)> compileBehaviour;
    std::function<int32_t(EAddr program, EAddr output)> decompileBehaviour;
    std::function<int32_t(const uint8_t* pb, size_t cbLeft)> instructionLength;
    std::function<int32_t(int32_t n, EAddr data)> putPaletteSet;
    std::function<int32_t(int32_t n)> deletePaletteSet;
    std::array<std::function<void()>, kFrameHookCount> frameHooks;
    std::function<void(EAddr item, EAddr window)> instrumentHook;
    // Receives every command word that the command ring does not execute itself.
    std::function<void(int32_t word)> eventCallback;
    // Activates the window layout that starts at a window (0 on success) and shows the engine menu again.
    std::function<int32_t(int16_t window)> selectWindowLayout;
    std::function<void()> showEngineMenu;
    // What a device install does after its records: reload the control table that the current window
    // names (unless it names none), and merge a resource file's dialogs into the user resources (marking
    // them changed, the resource-block globals kept as they were).
    std::function<void()> reloadControlTable;
    std::function<void(const std::string& strPath)> importResourceDialogs;
    // The command ring's entries: queue a word with its value, execute a system command code now.
    std::function<void(int32_t word, int16_t value)> queueCommandValue;
    std::function<void(int16_t code)> dispatchCommand;
    // Moves an object with a motion record by up to the displacement, as its collisions allow.
    std::function<void(uint16_t object, int32_t x, int32_t y, int32_t z)> collideMove;
    // The behaviour language's entries, filled when its machine is in.
    std::function<int32_t(EAddr root)> runObjectPrograms;
    std::function<int32_t(EAddr program)> runProgram;
    std::function<void(int16_t type, int32_t value)> pushTyped;
    std::function<void(int32_t value)> pushValue;
    std::function<void(EAddr addr, int16_t type)> pushPointer;
    std::function<int32_t(int16_t type)> popAs;
    std::function<float()> popFloat;
    std::function<EAddr()> popPointer;
    // The image add-in: open (path, handle out), convert (path, handle, mode) and close (handle).
    std::function<int32_t(const std::string& strPath, int32_t& hImage)> imageOpen;
    std::function<int32_t(const std::string& strPath, int32_t hImage, int32_t iMode)> imageConvert;
    std::function<int32_t(int32_t hImage)> imageClose;
};

using RxlAddInFunction = std::function<void()>;

// The maths services the engine core calls but the fixed-point library provides; empty until it is linked.
struct MathsHooks
{
    // Converts the point in place from the object's coordinates to world coordinates; the angle sums out.
    std::function<void(int32_t& x, int32_t& y, int32_t& z, uint16_t uObject, int32_t iFlags, int16_t& a,
                       int16_t& b, int16_t& c)>
        objectToWorld;
    std::function<void(int32_t& x, int32_t& y, int32_t& z, uint16_t uObject)> worldToObject;
    // A non-zero seed reseeds first.
    std::function<uint32_t(uint32_t uSeed)> random;
};

// The stages of a frame. Each is empty until the part that owns it is wired in; RunFrame calls them in the
// frame's order.
struct FrameStages
{
    std::function<void()> pollInput;
    // Executes the queued commands with the hot-key callback; the frame result (non-zero: exit request).
    std::function<int32_t()> drainCommands;
    std::function<void()> refreshAttachedSounds;
    std::function<void(EAddr root)> runMotion;
    std::function<void(EAddr root)> runObjectPrograms;
    std::function<void()> buildView;
    // The root of the sorted display list (command-buffer start 0).
    std::function<EAddr()> depthSortView;
    std::function<void()> drawMessageLines;
    // The print and error dialogs and one dialog pass; a non-negative answer is queued as a command.
    std::function<int32_t()> dialogSteps;
    std::function<void()> drawBackground;
    std::function<void()> drawView;
    std::function<void()> drawWindowOverlays;
    // The banner and logo at start-up, which also place the mouse-home marker and present the picture.
    std::function<void()> drawBanner;
    // The mouse-home marker goes into the picture just before it is presented and comes out of the view
    // right after, so the next frame's view is drawn without it.
    std::function<void()> placeMouseHomeMarker;
    std::function<void()> drawMouseHomeMarker;
    std::function<void(int32_t word)> queueCommand;
};

// What InitWorld resets in the parts that own it, after the index is built; each empty until its part is in.
struct WorldStartHooks
{
    std::function<void()> closeFileSlots;        // the behaviour language's 8 file slots
    std::function<void()> resetMessagePool;      // its 256 message nodes back on the free list
    std::function<void()> closeDdeConversations; // CloseAllDdeConversations
    std::function<void(EAddr root, int32_t iMode)> relightWorld; // under EngineFlags 0x100
    std::function<void()> closeFocusDialogChain;                 // in run mode 16
};

// Timers A to D: periodic, each sets its bit (1 to 4) of the pending frame events when it fires.
struct EngineTimers
{
    static constexpr int kCount = 4;
    std::array<uint32_t, kCount> aPeriod{}; // milliseconds; 0 stopped
    std::array<uint32_t, kCount> aDue{};    // clock time of the next expiry
};

// One open proportional input device: its driver, its class and number in the device list, its kind (6:
// it shares the next device's entries of the input-device table), and the address of its status word as its
// open slot answered it (0 there: usable; a null address: the device did not open).
struct OpenInputDevice
{
    ProportionalDriver* pDriver = nullptr;
    int16_t iClass = kDeviceClassProportional;
    int16_t iDevice = 0;
    uint8_t uKind = 0;
    EAddr status = kNullAddr;
};
inline constexpr uint32_t kProportionalSlots = 16;

// The drivers the engine has open; null where none is.
struct DriverSet
{
    DisplayDriver* pDisplay = nullptr;
    EAddr displayInfo = kNullAddr;
    std::string strDisplayName; // the open display device's name
    KeyboardDriver* pKeyboard = nullptr;
    PointerDriver* pPointer = nullptr;
    DiskDriver* pDisk = nullptr;
    // The open proportional devices in their order of opening, and the engine's device parameter block.
    std::array<OpenInputDevice, kProportionalSlots> aProportional{};
    uint32_t cProportional = 0;
    EAddr deviceParameters = kNullAddr;
    std::array<SoundDriver*, 4> apSound{};
    MultiUserDriver* pMultiUser = nullptr;
};

struct EngineState
{
    explicit EngineState(uint64_t cbArenaReserve = kArenaDefaultReserve);
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    // The arena comes first: every cell below lives in it.
    EngineArena arena;
    EngineCells cells;
    WorldState world;
    ViewState views;
    InputState input;
    PictureSlots pictures;
    DialogState dialogs;
    EngineServiceTable services;
    FrameStages stages;
    MathsHooks maths;
    WorldStartHooks worldStart;
    EngineTimers timers;
    DriverSet drivers;
    std::array<RxlAddInFunction, kExtensionSlots> extensions;
    // Lets the keyword table (when present) say that a name is taken; the APP records are checked always.
    std::function<bool(const char* pszName)> keywordNameInUse;
    Clock* pClock = nullptr;
    // The data folder relative paths are resolved under (empty: the current folder).
    std::string strDataFolder;
    // The temporary folder of the settings (empty: $TMPDIR, else /tmp).
    std::string strTempFolder;
    ShellServices* pShell = nullptr;
    // The pointer layer: visibility, shapes and the engine-drawn pointer (null until the engine makes one).
    EnginePointer* pEnginePointer = nullptr;

    // The preferences block and the bytes of it in use.
    EAddr prefs = kNullAddr;
    uint32_t cbPrefs = 0;
    // ModifiedBlockFlags of the blocks the engine and the shell edit in memory (kModifiedPreferences and its
    // neighbours in configrecords.h).
    uint32_t uModifiedBlocks = 0;

    // Set when a data block the engine edits in memory (the palette block) could not be grown.
    bool bBlockGrowFailed = false;

    // QuietLoadFlag: a load's failure reaches its caller only as the result, without a message.
    bool bQuietLoad = false;

    // EngineFlags: 0x100 world initialisation relights the world.
    uint32_t uEngineFlags = 0;
    // The engine's display flags that commands toggle (0x10 and 0x20 by codes 123 and 124).
    uint32_t uDisplayFlags = 0;
    int32_t iFrameCount = 0;
    // The text of the last failure: what the shell shows, one line.
    std::string strError;

    // A value of the object index.
    int16_t HighestSubRecord(uint32_t uObject) const;
    // The address of sub-record k of an object, or null: the number is below 32700, the highest type is at
    // least k and the table's pointer is not null.
    EAddr SubRecord(uint32_t uObject, int32_t k) const;
    EAddr ObjectHead(uint32_t uObject) const { return SubRecord(uObject, 0); }

    // Helpers for engine cells (their addresses are the engine's own, so no oracle look-up is needed).
    int32_t Counter(uint32_t i) const;
    int8_t Marker(uint32_t i) const;
    void SetMarker(uint32_t i, int8_t v);

    // The engine address a pointer-valued slot of the service table holds (112 the error position, 176 the
    // list of ids 549 to 598), or null for the others.
    EAddr ServiceSlotAddress(int iSlot) const;

    // Makes window 0 a window over the whole display of cx x cy and the current window, with the default
    // key map (empty) and settings: the state a world without a configuration runs in.
    void SetDefaultConfiguration(int32_t cx, int32_t cy);
    // Copies window n's record into the current-window cell; false when there is none.
    bool SelectWindowRecord(int16_t n);
    // Writes the current-window cell, head and instrument items, back into the current window's record, as
    // far as the record's room goes.
    void StoreWindowRecord();
    // The first window of window n's group: the last group start on the layout's chain up to n (the whole
    // chain when n is not on it).
    int16_t WindowGroupOf(int16_t n) const;
    // Shows the windows of n's group (its first window up to the next group's start) and hides every other
    // window of the chain, in the records and in the current-window cell; returns the number of groups.
    int ShowWindowGroup(int16_t n);
};

} // namespace Quillomere
