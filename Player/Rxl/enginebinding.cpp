// The RXL machine joined to an engine.
#include "Rxl/enginebinding.h"

#include "Engine/Maths/objectframes.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/drivers.h"
#include "Engine/files.h"
#include "Engine/frame.h"
#include "Engine/motion.h"
#include "Engine/palettes.h"
#include "Engine/pictures.h"
#include "Engine/pointer.h"
#include "Engine/shapes.h"
#include "Engine/shellservices.h"
#include "Engine/tables.h"
#include "Engine/world.h"
#include "Rxl/objectaccess.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{
// Byte offsets inside the 256-byte arena block m_cells. The first five are words two bytes apart,
// the two ambient levels are single bytes at 10 and 11, the edition text fills 12 to 15 and the
// camera begins at 16. A cell that grows must not reach the next offset, because Cell hands these
// addresses out.
constexpr uint32_t kPropCell = 0;
constexpr uint32_t kActivatedCell = 2;
constexpr uint32_t kTextureDetailCell = 4;
constexpr uint32_t kScaleOneCell = 6;
constexpr uint32_t kZeroCell = 8;
constexpr uint32_t kAmbientCell = 10;
constexpr uint32_t kAmbientInitialCell = 11;
constexpr uint32_t kEditionCell = 12;
constexpr uint32_t kCameraCells = 16;
constexpr uint32_t kPointerShapeCell = kCameraCells + RxlCamera::kLength;
// The ambient level and its initial copy in the world's fog and ambient record.
constexpr uint32_t kFogAmbientLevel = 76;
// One arena block serves three kinds of driver call: bytes 0 to 255 carry a sound block, the ten
// bytes from 256 a control record (256 to 265), and the word at 272 a graphics configuration. The
// parts must stay apart so that one call does not overwrite another's data.
constexpr uint32_t kMediaBytes = 512;
constexpr uint32_t kMediaControl = 256;
constexpr uint32_t kMediaConfiguration = 272;
} // namespace

RxlEngineBinding::RxlEngineBinding(EngineState& state)
    : m_state(state), m_interpreter(state.arena, *this, state.cells.valueStack)
{
    // The hooks set from here on capture this object or its interpreter by address, so the binding
    // must not move while they are set, and the engine state must outlive it.
    RxlInterpreter& rxl = m_interpreter;
    state.stages.runObjectPrograms = [this](EAddr root)
    {
        // The stage receives the address of a head, while the interpreter works by object number,
        // so the number is read from the head. An address without a full head runs nothing.
        if (const uint8_t* head = m_state.arena.Span(root, ObjectHead::kMinLength))
            m_interpreter.RunObjectPrograms(LoadU16(head + ObjectHead::kNumber));
        // The level is taken even when no program ran, so a value written into the level's cell by
        // other means also reaches the world's ambient level here.
        TakeAmbientLevel();
    };
    EngineServiceTable& services = state.services;
    // Unlike the stage above, this service hands back the interpreter's result, or 0 for an
    // unreadable head, and does not take the ambient level.
    services.runObjectPrograms = [this](EAddr root) -> int32_t
    {
        const uint8_t* head = m_state.arena.Span(root, ObjectHead::kMinLength);
        return head ? m_interpreter.RunObjectPrograms(LoadU16(head + ObjectHead::kNumber)) : 0;
    };
    services.runProgram = [this](EAddr program) -> int32_t { return m_interpreter.RunProgram(program, 4); };
    services.pushTyped = [&rxl](int16_t type, int32_t value) { rxl.PushTyped(type, value); };
    services.pushValue = [&rxl](int32_t value) { rxl.PushValue(RxlTypes::kInteger, value); };
    services.pushPointer = [&rxl](EAddr addr, int16_t type) { rxl.PushPointer(type, addr); };
    services.popAs = [&rxl](int16_t type) { return rxl.PopAs(type); };
    services.popFloat = [&rxl]() { return rxl.PopFloat(RxlTypes::kFloat); };
    services.popPointer = [&rxl]() { return rxl.PopPointer(RxlTypes::kAny); };
    // The length is measured at offset 0 of a span that starts at the instruction, so cbLeft must
    // be the number of bytes really readable from pb.
    services.instructionLength = [](const uint8_t* pb, size_t cbLeft) -> int32_t
    { return static_cast<int32_t>(RxlInstructionLength(std::span<const uint8_t>(pb, cbLeft), 0)); };
    // The engine and the programs draw from the same generator state as the Random method, so a
    // draw or a seed on one side changes what the other gets next.
    state.maths.random = [this](uint32_t seed) { return Quillomere::Random(m_random, seed); };
    m_cells = state.arena.AllocExact(256);
    // If the allocation failed, m_cells stays null and the constructor goes on; Cell then answers
    // with a null address for everything kept in this block.
    if (uint8_t* cells = m_cells ? state.arena.Host(m_cells) : nullptr)
    {
        StoreU16(cells + kScaleOneCell, 256);
        // Four bytes are copied so that the terminating zero comes along; they end at offset 15,
        // directly before the camera cells.
        std::memcpy(cells + kEditionCell, "NET", 4);
    }
    m_media = state.arena.AllocExact(kMediaBytes);
    // These three world-start hooks are filled only where the engine has none yet. The flag set
    // beside each one tells the destructor which of them are its own to clear.
    if (!state.worldStart.resetMessagePool)
    {
        m_ownsMessageReset = true;
        state.worldStart.resetMessagePool = [this] { m_language.messages.Reset(); };
    }
    if (!state.worldStart.closeFileSlots)
    {
        m_ownsFileClose = true;
        state.worldStart.closeFileSlots = [this] { m_io.CloseFiles(); };
    }
    if (!state.worldStart.closeDdeConversations)
    {
        m_ownsDdeClose = true;
        state.worldStart.closeDdeConversations = [this] { m_io.dde.CloseAll(); };
    }
    m_io.root.match = [this](const std::string& path) { return ResolveDataPath(m_state, path); };
    m_io.serviceSound = [this] { ServiceSoundDevices(m_state); };
    m_io.diskAccess = [this](bool begin)
    { begin ? BeginDeviceDiskAccess(m_state) : EndDeviceDiskAccess(m_state); };
    // The engine's tree edits convert through these; an engine that has its own keeps them.
    if (!state.maths.objectToWorld && !state.maths.worldToObject)
    {
        // Reached only when both conversions are empty. If just one was set, the pair is left as
        // it stands and the flag stays false, so the destructor leaves it alone too.
        m_ownsFrameHooks = true;
        state.maths.objectToWorld = [this](int32_t& x, int32_t& y, int32_t& z, uint16_t object, int32_t flags,
                                           int16_t& a, int16_t& b, int16_t& c)
        {
            // The point is converted in place, so x, y and z are input and output alike, while the
            // angles are output only. Of the flags, only the angle-lock bits are passed on.
            Point3 p{x, y, z};
            const AngleTriple out =
                RxlObjects::ToWorld(m_interpreter, object, p, static_cast<uint8_t>(flags & kLockAllAngles));
            x = p.x;
            y = p.y;
            z = p.z;
            a = static_cast<int16_t>(out.a);
            b = static_cast<int16_t>(out.b);
            c = static_cast<int16_t>(out.c);
        };
        // The way back converts the position only; there are no angles to return.
        state.maths.worldToObject = [this](int32_t& x, int32_t& y, int32_t& z, uint16_t object)
        {
            Point3 p{x, y, z};
            RxlObjects::ToObject(m_interpreter, object, p);
            x = p.x;
            y = p.y;
            z = p.z;
        };
    }
    // Finding a keyword is not enough to call the name taken: the name of the record found must
    // also equal the whole of pszName.
    state.keywordNameInUse = [this](const char* pszName)
    {
        int length = 0;
        const int found = m_keywords.FindKeyword(pszName, 0, &length);
        return found >= 0 && m_keywords.Record(found).Name() == pszName;
    };
}

// Every hook that captured this object has to go before the object does, or the engine would call
// into freed memory. Hooks that were set unconditionally are cleared unconditionally, the others
// only if their flag says they were set here.
RxlEngineBinding::~RxlEngineBinding()
{
    m_state.stages.runObjectPrograms = nullptr;
    EngineServiceTable& services = m_state.services;
    services.runObjectPrograms = nullptr;
    services.runProgram = nullptr;
    services.pushTyped = nullptr;
    services.pushValue = nullptr;
    services.pushPointer = nullptr;
    services.popAs = nullptr;
    services.popFloat = nullptr;
    services.popPointer = nullptr;
    services.instructionLength = nullptr;
    m_state.maths.random = nullptr;
    if (m_cells)
        m_state.arena.FreeBlock(m_cells);
    // This block exists only if FillPolygon was called with a display open, so null is an ordinary
    // case here.
    if (m_polygon)
        m_state.arena.FreeBlock(m_polygon);
    if (m_media)
        m_state.arena.FreeBlock(m_media);
    if (m_ownsMessageReset)
        m_state.worldStart.resetMessagePool = nullptr;
    if (m_ownsFileClose)
        m_state.worldStart.closeFileSlots = nullptr;
    if (m_ownsDdeClose)
        m_state.worldStart.closeDdeConversations = nullptr;
    if (m_ownsFrameHooks)
    {
        m_state.maths.objectToWorld = nullptr;
        m_state.maths.worldToObject = nullptr;
    }
    m_state.keywordNameInUse = nullptr;
}

// A non-null result guarantees kMinLength readable bytes, which is why callers test the pointer
// once and then read header fields without further checks. Null covers both an unknown number and
// a head that is cut short.
const uint8_t* RxlEngineBinding::Head(uint16_t object) const
{
    const EAddr head = m_state.ObjectHead(object);
    return head ? m_state.arena.Span(head, ObjectHead::kMinLength) : nullptr;
}

EAddr RxlEngineBinding::SubRecord(uint16_t object, int k) const
{
    return m_state.SubRecord(object, k);
}

// The index says first, cheaply, whether the number is in use; only then is the head looked up.
int RxlEngineBinding::HighestSubRecord(uint16_t object) const
{
    const int highest = m_state.HighestSubRecord(object);
    return highest >= 0 && Head(object) ? highest : -1;
}

// Finds the lowest number in use above the given one, so a walk starts with -1 and feeds each
// result back until -1 returns. With 7 the search begins at 8; anything below -1 is raised to 0.
int32_t RxlEngineBinding::NextObject(int32_t after) const
{
    // The index's highest-type words, one per number, read straight from the engine's own block.
    const uint8_t* highest = m_state.arena.Host(m_state.world.indexHighest);
    // A negative word marks a number not in use. The cheap word test comes first, so the head is
    // looked up only for numbers that pass it.
    for (int32_t n = std::max(after + 1, 0); n < static_cast<int32_t>(kObjectLimit); ++n)
        if (LoadI16(highest + 2 * n) >= 0 && Head(static_cast<uint16_t>(n)))
            return n;
    return -1;
}

// An unknown object gives 0, the same as an object with no state bits set. FlagsWord and
// TriggerWord answer in the same way.
uint32_t RxlEngineBinding::StateWord(uint16_t object) const
{
    const uint8_t* head = Head(object);
    return head ? LoadU32(head + ObjectHead::kState) : 0;
}

uint32_t RxlEngineBinding::FlagsWord(uint16_t object) const
{
    const uint8_t* head = Head(object);
    return head ? LoadU32(head + ObjectHead::kFlags) : 0;
}

void RxlEngineBinding::SetFlagsWord(uint16_t object, uint32_t flags)
{
    // Head gives a read-only view, so it serves here only as the check; the write goes through the
    // host address of the same head. An unknown object is ignored.
    if (Head(object))
        StoreU32(m_state.arena.Host(m_state.ObjectHead(object)) + ObjectHead::kFlags, flags);
}

uint16_t RxlEngineBinding::TriggerWord(uint16_t object) const
{
    const uint8_t* head = Head(object);
    return head ? LoadU16(head + ObjectHead::kTrigger) : 0;
}

// The number of the object a relative link of the head leads to, or -1 (InitWorld checked every link).
int32_t RxlEngineBinding::Linked(uint16_t object, uint32_t field) const
{
    const uint8_t* head = Head(object);
    if (!head)
        return -1;
    const int32_t offset = LoadI32(head + field);
    // An offset of 0 would lead back to the head itself, so it stands for no link.
    if (offset == 0)
        return -1;
    // The offset counts from the object's own head and may be negative. The unsigned sum wraps, so
    // a head at 1000 with an offset of -200 leads to 800.
    const EAddr target = m_state.ObjectHead(object) + static_cast<uint32_t>(offset);
    const uint8_t* linked = m_state.arena.Span(target, ObjectHead::kMinLength);
    return linked ? LoadU16(linked + ObjectHead::kNumber) : -1;
}

int32_t RxlEngineBinding::FirstChild(uint16_t object) const
{
    return Linked(object, ObjectHead::kFirstChild);
}

int32_t RxlEngineBinding::NextSibling(uint16_t object) const
{
    return Linked(object, ObjectHead::kNextSibling);
}

uint32_t RxlEngineBinding::FrameEventWord() const
{
    // The word wanted is the second half of an eight-byte record, so the whole record must be
    // readable; otherwise no events are reported.
    const uint8_t* events = m_state.arena.Span(m_state.cells.frameEvents, 8);
    return events ? LoadU32(events + 4) : 0;
}

uint32_t RxlEngineBinding::Random(uint32_t seed)
{
    // The namespace is spelled out because the plain name would find this method and not the free
    // function.
    return Quillomere::Random(m_random, seed);
}

void RxlEngineBinding::PumpMessages()
{
    if (m_state.pShell)
        m_state.pShell->PumpAppMessages();
}

bool RxlEngineBinding::BreakKeysDown() const
{
    if (!m_state.drivers.pKeyboard)
        return false;
    const uint8_t* record =
        m_state.arena.Span(m_state.drivers.pKeyboard->StateRecord(), kKeyboardRecordLength);
    // Both of the two lowest modifier bits must be down: 1 or 2 alone fails, while 7 passes
    // because 7 & 3 is 3.
    return record && (record[kKeyboardModifiers] & 3) == 3;
}

// False means that the slot has no handler and nothing ran. A handler's own outcome is not
// reported.
bool RxlEngineBinding::CallExtension(uint8_t slot)
{
    const auto& handler = m_state.extensions[slot];
    if (!handler)
        return false;
    handler();
    return true;
}

// Turns a cell name into an arena address, not a value, so a write through the result changes the
// engine's own data. Null means that the record behind the cell does not exist, and callers must
// be ready for it.
EAddr RxlEngineBinding::Cell(RxlCell cell) const
{
    const EngineCells& c = m_state.cells;
    // Adding an offset to a null base would give a small address that no longer looks null, so the
    // base is tested first.
    const auto display = [&](uint32_t offset) { return c.display ? c.display + offset : kNullAddr; };
    switch (cell)
    {
    case RxlCell::Markers:
        return c.markers;
    case RxlCell::Counters:
        return c.counters;
    case RxlCell::Share:
        return c.share;
    case RxlCell::Settings:
        return c.settings;
    case RxlCell::MessageList:
        return c.messageList;
    case RxlCell::Instruments:
        return c.instruments;
    case RxlCell::HiddenLayers:
        return c.hiddenLayers;
    case RxlCell::EngineClock:
        return c.clock;
    case RxlCell::KeyMap:
        return c.keyMap;
    case RxlCell::Prop:
        return m_cells ? m_cells + kPropCell : kNullAddr;
    case RxlCell::ActivatedObject:
        return m_cells ? m_cells + kActivatedCell : kNullAddr;
    case RxlCell::TextureDetail:
        return m_cells ? m_cells + kTextureDetailCell : kNullAddr;
    case RxlCell::ScaleOne:
        return m_cells ? m_cells + kScaleOneCell : kNullAddr;
    case RxlCell::ZeroWord:
        return m_cells ? m_cells + kZeroCell : kNullAddr;
    case RxlCell::Camera:
        return m_cells ? m_cells + kCameraCells : kNullAddr;
    case RxlCell::EditionCode:
        return m_cells ? m_cells + kEditionCell : kNullAddr;
    case RxlCell::Pointer:
        return m_state.cells.pointer;
    case RxlCell::PointerShape:
        if (!m_cells)
            return kNullAddr;
        // The shape lives in the pointer object, so this cell is only a copy, brought up to date
        // each time its address is asked for. Writing to it does not change the pointer;
        // SetPointerShape does.
        StoreI16(m_state.arena.Host(m_cells + kPointerShapeCell), PointerShape());
        return m_cells + kPointerShapeCell;
    case RxlCell::Palette:
        return c.palette;
    case RxlCell::LoadedPalette:
        return c.loadedPalette;
    case RxlCell::FogAmbient:
        return m_state.world.fogAmbient;
    // With a fog and ambient record the level is the record's; without one, the language keeps its own.
    case RxlCell::AmbientLevel:
        return m_state.world.fogAmbient ? m_state.world.fogAmbient + kFogAmbientLevel
               : m_cells                ? m_cells + kAmbientCell
                                        : kNullAddr;
    case RxlCell::AmbientInitial:
        // The initial level is the byte after the level itself: 76 + 1 = 77 in the record.
        return m_state.world.fogAmbient ? m_state.world.fogAmbient + kFogAmbientLevel + 1
               : m_cells                ? m_cells + kAmbientInitialCell
                                        : kNullAddr;
    case RxlCell::DisplayInfo:
        return m_state.drivers.displayInfo;
    case RxlCell::ObjectBytes:
        return c.objectBytes;
    case RxlCell::DetailLevel:
        return display(DisplayCell::kDetailLevel);
    case RxlCell::ClearBuffer:
        return display(DisplayCell::kClearBuffer);
    case RxlCell::SkyColour:
        return display(DisplayCell::kSkyColour);
    case RxlCell::GroundColour:
        return display(DisplayCell::kGroundColour);
    case RxlCell::TimeWarp:
        return display(DisplayCell::kTimeWarp);
    case RxlCell::VirtualClock:
        return display(DisplayCell::kVirtualClock);
    case RxlCell::DisplayOptions:
        return display(DisplayCell::kDisplayOptions);
    }
    return kNullAddr;
}

uint32_t RxlEngineBinding::Milliseconds() const
{
    return m_state.pClock ? m_state.pClock->Milliseconds() : 0;
}

uint32_t RxlEngineBinding::FrameTimeMs() const
{
    const uint8_t* frame = m_state.arena.Span(m_state.cells.display + DisplayCell::kFrameTime, 4);
    // Without a display block the address above is just the offset, so a readable span alone
    // proves nothing; the block's own address has to be tested as well.
    return m_state.cells.display && frame ? LoadU32(frame) : 0;
}

// A negative n asks for the current window, and numbers from kWindowCount up have no record. On
// failure cb is set to 0 along with the null result.
EAddr RxlEngineBinding::WindowRecord(int n, uint32_t& cb) const
{
    // The current window is the engine's copy, which drawing reads; others are the records by number.
    const EAddr record = n < 0                                ? m_state.cells.window
                         : n < static_cast<int>(kWindowCount) ? m_state.views.aWindows[static_cast<size_t>(n)]
                                                              : kNullAddr;
    ArenaBlock block;
    if (!record || !m_state.arena.Find(record, block))
    {
        cb = 0;
        return kNullAddr;
    }
    // The size is what remains of the arena block from the record on, not the length of one
    // record: a record 40 bytes into a block of 100 gives 60.
    cb = block.addr + block.cb - record;
    return record;
}

bool RxlEngineBinding::ReadPointerDevice(int16_t& x, int16_t& y, uint16_t& buttons)
{
    PointerDriver* pDevice = m_state.drivers.pPointer;
    if (!pDevice)
        return false;
    // The device refreshes its state record when polled, so the poll must come before the read.
    // When the method returns false, x, y and buttons keep the values the caller had in them.
    pDevice->Poll();
    const uint8_t* pb = m_state.arena.Span(pDevice->StateRecord(), 6);
    if (!pb)
        return false;
    x = LoadI16(pb);
    y = LoadI16(pb + 2);
    buttons = LoadU16(pb + 4);
    return true;
}

void RxlEngineBinding::MovePointer(int16_t x, int16_t y)
{
    if (m_state.drivers.pPointer)
        m_state.drivers.pPointer->SetPosition(x, y);
}

void RxlEngineBinding::SetPointerShape(int16_t shape)
{
    if (m_state.pEnginePointer)
        m_state.pEnginePointer->SelectPointer(shape);
    // What is stored is the shape the pointer reports after the call, not the one asked for, so
    // the two may differ; without an engine pointer it is -1.
    m_state.dialogs.iBackgroundPointerShape = PointerShape();
}

int16_t RxlEngineBinding::PointerShape() const
{
    return m_state.pEnginePointer ? m_state.pEnginePointer->Shape() : int16_t{-1};
}

uint8_t RxlEngineBinding::PointerCount() const
{
    // With no engine pointer the count reads 255, just as PointerShape then reads -1.
    return m_state.pEnginePointer ? m_state.pEnginePointer->Count() : uint8_t{255};
}

void RxlEngineBinding::ShowPointer()
{
    if (m_state.pEnginePointer)
        m_state.pEnginePointer->ShowPointer();
}

void RxlEngineBinding::HidePointer()
{
    if (m_state.pEnginePointer)
        m_state.pEnginePointer->HidePointer();
}

// Refuses a number out of range or without a record before anything is stored, so a refusal at
// this point leaves the current window untouched.
bool RxlEngineBinding::MakeWindowCurrent(int16_t n)
{
    ViewState& views = m_state.views;
    if (n < 0 || static_cast<size_t>(n) >= kWindowCount || !views.aWindows[static_cast<size_t>(n)])
        return false;
    // The copy goes back into the record it came from before another record is copied in.
    m_state.StoreWindowRecord();
    if (!m_state.SelectWindowRecord(n))
        return false;
    // The current user's window word has to follow the viewpoint of the window just copied in, so
    // it is read after the selection. A user number outside the table skips only this step.
    const int16_t user = m_state.input.iCurrentUser;
    if (user >= 0 && static_cast<size_t>(user) < m_state.input.awUserWindowWord.size())
        m_state.input.awUserWindowWord[static_cast<size_t>(user)] =
            LoadU16(m_state.arena.Host(m_state.cells.window) + WindowField::kViewpoint);
    return true;
}

// Works out the clip box of the current window from its centre and its size, which the scale
// fields hold. The edges are inclusive: centre 160 and width 320 give 0 to 319, and an odd width
// of 5 around 10 gives 8 to 12.
void RxlEngineBinding::SetupWindow()
{
    uint8_t* pb = m_state.arena.Host(m_state.cells.window);
    const int32_t cx = LoadU16(pb + WindowField::kScaleX), cy = LoadU16(pb + WindowField::kScaleY);
    const int32_t left = LoadI16(pb + WindowField::kCentreX) - cx / 2;
    const int32_t top = LoadI16(pb + WindowField::kCentreY) - cy / 2;
    StoreI16(pb + WindowField::kClipLeft, static_cast<int16_t>(left));
    StoreI16(pb + WindowField::kClipRight, static_cast<int16_t>(left + cx - 1));
    StoreI16(pb + WindowField::kClipTop, static_cast<int16_t>(top));
    StoreI16(pb + WindowField::kClipBottom, static_cast<int16_t>(top + cy - 1));
    // The corners are stored after the clip edges, on the same copy. The last step writes that
    // copy back to the numbered record, which would otherwise keep the old box.
    StoreWindowCorners(pb);
    m_state.StoreWindowRecord();
}

void RxlEngineBinding::SelectWindowLayout(int16_t n)
{
    if (m_state.services.selectWindowLayout)
        m_state.services.selectWindowLayout(n);
    // The menu comes after the layout change and does not depend on it: it is shown even when no
    // layout service is set.
    if (m_state.services.showEngineMenu)
        m_state.services.showEngineMenu();
}

void RxlEngineBinding::FillSpans(int32_t top, int32_t bottom, int32_t left, int32_t right, uint8_t colour)
{
    FillSpanRows(m_state, top, bottom, left, right, colour);
}

void RxlEngineBinding::FillPolygon(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour)
{
    DisplayDriver* pDisplay = m_state.drivers.pDisplay;
    // A vertex needs at least 4 bytes for its x and y, and the block allots at most 20 to each
    // corner, so the engine's vertex size is held between the two.
    const uint32_t stride = static_cast<uint32_t>(std::clamp<int16_t>(m_state.views.iVertexSize, 4, 20));
    constexpr uint32_t kHead = 6, kCorners = 4;
    if (!pDisplay)
        return;
    if (!m_polygon)
        m_polygon = m_state.arena.AllocExact(kHead + 20 * kCorners);
    if (!m_polygon)
        return;
    uint8_t* pb = m_state.arena.Host(m_polygon);
    // The block is reused, so it is cleared first: vertex bytes beyond x and y must be zero and
    // not left over from an earlier call.
    std::memset(pb, 0, kHead + stride * kCorners);
    pb[3] = colour;
    StoreU16(pb + 4, kCorners);
    // The corners go round the rectangle one after the other; listing them in another order could
    // make the outline cross itself.
    const int32_t corners[kCorners][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (uint32_t i = 0; i < kCorners; ++i)
    {
        StoreI16(pb + kHead + stride * i, static_cast<int16_t>(corners[i][0]));
        StoreI16(pb + kHead + stride * i + 2, static_cast<int16_t>(corners[i][1]));
    }
    pDisplay->PolygonFill(m_polygon);
}

void RxlEngineBinding::ClearScreens(uint8_t colour)
{
    // The engine keeps one open display: its whole screen in spans.
    const uint8_t* pbInfo = m_state.arena.Span(m_state.drivers.displayInfo, 4);
    // The first word is the width and the second the height, and the span limits are inclusive,
    // hence the - 1: a 320 by 200 screen fills rows 0 to 199 and columns 0 to 319.
    if (pbInfo)
        FillSpanRows(m_state, 0, LoadI16(pbInfo + 2) - 1, 0, LoadI16(pbInfo) - 1, colour);
}

void RxlEngineBinding::DrewDirectly(bool skipViews)
{
    m_state.dialogs.bDirectlyDrawn = true;
    // The flag is only raised here, so a later call with skipViews false does not take back an
    // earlier request.
    if (skipViews)
        m_state.dialogs.bSkipViews = true;
}

void RxlEngineBinding::RestoreFrameAfterModeChange()
{
    if (m_state.pShell)
        m_state.pShell->RestoreFrameAfterModeChange();
}

void RxlEngineBinding::Sleep(uint32_t ms)
{
    if (m_state.pClock)
        m_state.pClock->Sleep(ms);
}

void RxlEngineBinding::DispatchCommand(uint32_t word)
{
    if (m_state.services.dispatchCommand)
        m_state.services.dispatchCommand(static_cast<int16_t>(word & 0xFFFF));
}

void RxlEngineBinding::QueueCommand(uint32_t word, int32_t value)
{
    // The service that carries a value is preferred, with the value cut to 16 bits. The fallback
    // queues the command word alone.
    if (m_state.services.queueCommandValue)
        m_state.services.queueCommandValue(static_cast<int32_t>(word), static_cast<int16_t>(value));
    else if (m_state.stages.queueCommand)
        m_state.stages.queueCommand(static_cast<int32_t>(word));
}

// True says only that the service was called, not whether the object hit something; false means
// that no service is set and nothing moved.
bool RxlEngineBinding::CollideMove(uint16_t object, int32_t x, int32_t y, int32_t z)
{
    if (!m_state.services.collideMove)
        return false;
    m_state.services.collideMove(object, x, y, z);
    return true;
}

// Where the object's origin lies in the world, stored as its position once it hangs in no list.
static void UnlinkKeepingWorldPlace(EngineState& state, EAddr head, uint16_t object)
{
    // The point 0, 0, 0 in the object's own frame is its origin. It must be converted while the
    // object still hangs in the tree, because its place in the world depends on the objects above
    // it. Callers have to check that the conversion hook is set.
    int32_t x = 0, y = 0, z = 0;
    int16_t a = 0, b = 0, c = 0;
    state.maths.objectToWorld(x, y, z, object, 0, a, b, c);
    UnlinkObject(state, head);
    // Only the position is written back; the angles were needed just to make the call.
    uint8_t* pb = state.arena.Host(head);
    StoreI32(pb + ObjectHead::kPosition, x);
    StoreI32(pb + ObjectHead::kPosition + 4, y);
    StoreI32(pb + ObjectHead::kPosition + 8, z);
}

// Takes the object out of the tree and lets the engine find its place again from its world
// position. Object 0, an unknown number or a missing conversion gives -1 before anything is
// changed.
int32_t RxlEngineBinding::Relink(uint16_t object)
{
    const EAddr head = m_state.ObjectHead(object);
    if (!head || object == 0 || !m_state.maths.objectToWorld)
        return -1;
    UnlinkKeepingWorldPlace(m_state, head, object);
    return LinkObjectIntoTree(m_state, head);
}

int32_t RxlEngineBinding::Adopt(uint16_t parent, uint16_t child)
{
    const EAddr head = m_state.ObjectHead(child);
    const EAddr parentHead = m_state.ObjectHead(parent);
    if (!head || !parentHead || child == 0 || !m_state.maths.objectToWorld)
        return -1;
    UnlinkKeepingWorldPlace(m_state, head, child);
    // The helper has just stored a world position, so it must be rebased into the parent's frame
    // before the child is linked under it; linking first would read world coordinates as relative
    // ones.
    if (RebaseObjectPosition(m_state, 0, parentHead, head) < 0)
        return -1;
    return LinkObjectUnder(m_state, head, parentHead);
}

void RxlEngineBinding::LoadKeyTable(int32_t n)
{
    Quillomere::LoadKeyTable(m_state, n);
}

std::string_view RxlEngineBinding::SystemMessage(int) const
{
    return {}; // the system message file is not read yet: the built-in print formats apply
}

// Relative paths start in the open world's folder (the data folder while none is open). Only a temporary
// folder the settings name is a root: the system's own is shared with every other program.
RxlIoContext* RxlEngineBinding::Io()
{
    // The folders are worked out afresh on every call, since another world may have been opened
    // since the last one. The context returned belongs to this binding, and the caller must not
    // free it.
    std::string world = ".";
    if (!m_state.world.strPath.empty())
        world = ResolveDataPath(m_state, m_state.world.strPath);
    else if (!m_state.strDataFolder.empty())
        world = m_state.strDataFolder;
    m_io.root.SetFolders(std::move(world), m_state.strTempFolder);
    m_io.shell = m_state.pShell;
    return &m_io;
}

int32_t RxlEngineBinding::OpenWorldAt(const std::string& path)
{
    return OpenWorld(m_state, path);
}

namespace
{
// Sets the engine's quiet-load flag for one load, so that its failure reaches the program only as a result.
class QuietLoad
{
public:
    explicit QuietLoad(EngineState& state) : m_state(state), m_before(state.bQuietLoad)
    {
        // The earlier value is put back on leaving the scope, whatever the result of the load, so
        // a quiet load inside another does not end the outer one's silence. Copying is barred
        // because each copy would restore the flag again.
        m_state.bQuietLoad = true;
    }
    ~QuietLoad() { m_state.bQuietLoad = m_before; }
    QuietLoad(const QuietLoad&) = delete;
    QuietLoad& operator=(const QuietLoad&) = delete;

private:
    EngineState& m_state;
    bool m_before;
};
} // namespace

std::string RxlEngineBinding::ShortPath(const std::string& path) const
{
    // Without a shell to shorten it, the path is used as it is.
    return m_state.pShell ? m_state.pShell->ShortPathOf(path) : path;
}

int32_t RxlEngineBinding::LoadDataFile(RxlDataFile kind, const std::string& path, bool)
{
    // The table is indexed by the value of RxlDataFile, so its order must match that enumeration;
    // a new kind needs an entry here at the same position.
    static constexpr DataBlockKind kKinds[] = {DataBlockKind::Sprites, DataBlockKind::Messages,
                                               DataBlockKind::Palette, DataBlockKind::Resources,
                                               DataBlockKind::Sounds,  DataBlockKind::Font};
    // The guard needs a name: an unnamed one would end with this statement, before the load below
    // begins.
    QuietLoad quiet(m_state);
    // The images are palette indices that the display maps at drawing time, so a remap has nothing to
    // change once they are registered again.
    return LoadDataBlock(m_state, kKinds[static_cast<int>(kind)], ShortPath(path));
}

bool RxlEngineBinding::PictureSlotUsed(int32_t slot) const
{
    // The range tests come first, so the slot number is never used as an index unless it is valid.
    return slot >= 0 && slot < kPictureSlots &&
           m_state.pictures.aSlots[static_cast<size_t>(slot)] != kNullAddr;
}

int32_t RxlEngineBinding::LoadPicture(const std::string& path, int32_t slot, int32_t mode)
{
    QuietLoad quiet(m_state);
    const int32_t r = LoadPictureFromPath(m_state, ShortPath(path), slot, mode);
    // Only a successful load into the very slot the background uses resets it; after a failure the
    // background choice stays.
    if (r == 0 && m_state.pictures.iBackground == slot)
    {
        // The background showed the picture this slot held: it is chosen afresh from the window's layout.
        m_state.pictures.iBackground = -1;
        m_state.SelectWindowRecord(m_state.views.iCurrentWindow);
    }
    return r;
}

int32_t RxlEngineBinding::DisplayPicture(const std::string& path, bool keep)
{
    QuietLoad quiet(m_state);
    return DisplayPictureFile(m_state, ShortPath(path), keep);
}

// Copies the one-byte level from whichever place Cell names, the world's record or the language's
// own cell, into the world's state. With neither present the old level stays.
void RxlEngineBinding::TakeAmbientLevel()
{
    if (const uint8_t* level = m_state.arena.Span(Cell(RxlCell::AmbientLevel), 1))
        m_state.world.uAmbientLevel = *level;
}

void RxlEngineBinding::PaletteChanged(int32_t first, int32_t last)
{
    MarkPaletteChanged(m_state, first, last);
}

EAddr RxlEngineBinding::PaletteBlock(uint32_t& cb) const
{
    // The size is forced to 0 when there is no palette block, so a leftover size is never paired
    // with a null address.
    cb = m_state.world.paletteBlock ? m_state.world.cbPalette : 0;
    return m_state.world.paletteBlock;
}

int16_t RxlEngineBinding::CurrentPalette() const
{
    return m_state.views.iPalette;
}

void RxlEngineBinding::SetCurrentPalette(EAddr palette, int16_t n)
{
    // Both the address and the number are recorded, and nothing else happens here; SelectPalette
    // is the call that goes through the engine.
    m_state.views.selectedPalette = palette;
    m_state.views.iPalette = n;
}

void RxlEngineBinding::SelectPalette(int32_t n)
{
    SelectPaletteSet(m_state, n);
}

// The open sound devices are the set slots, in slot order.
SoundDriver* RxlEngineBinding::SoundDevice(int i) const
{
    // The index counts down on set slots only, because the empty test stops the condition before
    // the decrement. With slots null, A, null, B, index 0 gives A, 1 gives B and 2 gives null, as
    // does a negative index.
    for (SoundDriver* p : m_state.drivers.apSound)
        if (p && i-- == 0)
            return p;
    return nullptr;
}

int RxlEngineBinding::SoundDevices() const
{
    int n = 0;
    for (SoundDriver* p : m_state.drivers.apSound)
        n += p ? 1 : 0;
    return n;
}

namespace
{
// A driver replies with the address of its answer, not the answer itself. A null or unreadable
// address gives false and leaves the caller's value alone.
bool Answer(const EngineArena& arena, EAddr at, int32_t& answer)
{
    uint32_t u = 0;
    if (at == kNullAddr || !arena.Read32(at, u))
        return false;
    answer = static_cast<int32_t>(u);
    return true;
}
} // namespace

bool RxlEngineBinding::SendSoundBlock(int device, const uint8_t* pb, uint32_t cb, int32_t& answer)
{
    SoundDriver* driver = SoundDevice(device);
    // The block must fit below kMediaControl, 256 bytes at most, or it would run into the control
    // record.
    if (!driver || !m_media || cb == 0 || cb > kMediaControl)
        return false;
    // Drivers take arena addresses, so the caller's bytes are copied into the media block first.
    std::memcpy(m_state.arena.Host(m_media), pb, cb);
    return Answer(m_state.arena, driver->Midi(m_media), answer);
}

bool RxlEngineBinding::SendSoundControl(int32_t handle, int16_t command, int32_t value, int32_t& answer)
{
    // Control calls go to the first open sound device, whatever slot it sits in.
    SoundDriver* driver = SoundDevice(0);
    if (!driver || !m_media)
        return false;
    // The record is packed: a 4-byte handle, a 2-byte command at 4 and a 4-byte value at 6, so the
    // value is not aligned and is stored through the byte helpers.
    uint8_t* pb = m_state.arena.Host(m_media + kMediaControl);
    StoreI32(pb, handle);
    StoreI16(pb + 4, command);
    StoreI32(pb + 6, value);
    return Answer(m_state.arena, driver->Control(m_media + kMediaControl), answer);
}

void RxlEngineBinding::Relight()
{
    // The level is taken before the relighting starts, so that a change a program has just made is
    // already in the world's state.
    TakeAmbientLevel();
    if (m_state.worldStart.relightWorld)
        m_state.worldStart.relightWorld(m_state.ObjectHead(0), 0);
}

uint32_t RxlEngineBinding::EngineOptions() const
{
    return m_state.uEngineFlags;
}

void RxlEngineBinding::SetEngineOptions(uint32_t options)
{
    // The whole word is replaced, so changing one option means reading EngineOptions first and
    // keeping the other bits.
    m_state.uEngineFlags = options;
}

uint8_t RxlEngineBinding::PlainBackground() const
{
    return m_state.views.uBackgroundColour;
}

void RxlEngineBinding::SetPlainBackground(uint8_t colour)
{
    m_state.views.uBackgroundColour = colour;
}

void RxlEngineBinding::SetGraphicsConfiguration(int16_t n)
{
    if (!m_state.drivers.pDisplay || !m_media)
        return;
    // The display takes the address of the number, so it is placed in its own word of the media
    // block, clear of the sound data.
    StoreI16(m_state.arena.Host(m_media + kMediaConfiguration), n);
    m_state.drivers.pDisplay->SetConfiguration(m_media + kMediaConfiguration);
}

// Marks every object of this shape by setting its byte, one per object number, to 255. The result
// is true even if no object has the shape.
bool RxlEngineBinding::RedrawShape(int32_t shape)
{
    uint8_t* bytes = m_state.arena.Host(m_state.cells.objectBytes);
    // NextObject returns only numbers whose head can be read, so the head needs no null test in
    // the loop. The type is compared as signed: a stored 0xFFFF equals a shape of -1.
    for (int32_t n = NextObject(-1); n >= 0; n = NextObject(n))
        if (static_cast<int16_t>(LoadU16(Head(static_cast<uint16_t>(n)) + ObjectHead::kObjectType)) == shape)
            bytes[n] = 255;
    return true;
}

EAddr RxlEngineBinding::ShapePoints(int32_t n) const
{
    return Quillomere::ShapePoints(m_state, n);
}

int32_t RxlEngineBinding::FireObject(int32_t shooter, int32_t pair, int32_t projectile)
{
    return Quillomere::FireObject(m_state, shooter, pair, projectile);
}

EAddr RxlEngineBinding::ShapePolygons(int32_t n) const
{
    return Quillomere::ShapePolygons(m_state, n);
}

EAddr RxlEngineBinding::NameChunk(int16_t type, uint16_t id) const
{
    // Type 0 is looked up among the world's chunks, every other type among the shapes'.
    return type == 0 ? FindWorldChunk(m_state, id, type) : FindShapeChunk(m_state, id, type);
}

bool RxlEngineBinding::MovementBarShown() const
{
    return !m_state.views.bBarHidden;
}

void RxlEngineBinding::ShowMovementBar(bool show)
{
    // The state keeps the opposite sense, hidden instead of shown, and is updated even without a
    // shell, so MovementBarShown still answers with the last request.
    m_state.views.bBarHidden = !show;
    if (m_state.pShell)
        m_state.pShell->ShowMovementBar(show ? 1 : 0);
}

void RxlEngineBinding::ShowObjectProperties(int32_t object)
{
    if (m_state.pShell)
        m_state.pShell->ShowObjectProperties(object, 0);
}

// Reading also clears: an activated facet is reported once, and the next call gives 0 until
// another is recorded. A facet window outside the table gives 0 as well.
int16_t RxlEngineBinding::TakeActiveFacet()
{
    ViewState& v = m_state.views;
    if (v.iFacetWindow < 0 || static_cast<size_t>(v.iFacetWindow) >= v.aiActiveFacet.size())
        return 0;
    const int16_t facet = v.aiActiveFacet[static_cast<size_t>(v.iFacetWindow)];
    v.aiActiveFacet[static_cast<size_t>(v.iFacetWindow)] = 0;
    return facet;
}

} // namespace Quillomere
