// The RXL machine joined to an engine.
#include "Rxl/enginebinding.h"

#include "Engine/Maths/objectframes.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/drivers.h"
#include "Engine/files.h"
#include "Engine/frame.h"
#include "Engine/shellservices.h"
#include "Engine/tables.h"
#include "Engine/world.h"
#include "Rxl/objectaccess.h"

namespace Quillomere
{

namespace
{
constexpr uint32_t kPropCell = 0;
constexpr uint32_t kActivatedCell = 2;
constexpr uint32_t kTextureDetailCell = 4;
constexpr uint32_t kScaleOneCell = 6;
constexpr uint32_t kZeroCell = 8;
constexpr uint32_t kCameraCells = 16;
} // namespace

RxlEngineBinding::RxlEngineBinding(EngineState& state)
    : m_state(state), m_interpreter(state.arena, *this, state.cells.valueStack)
{
    RxlInterpreter& rxl = m_interpreter;
    state.stages.runObjectPrograms = [this](EAddr root)
    {
        if (const uint8_t* head = m_state.arena.Span(root, ObjectHead::kMinLength))
            m_interpreter.RunObjectPrograms(LoadU16(head + ObjectHead::kNumber));
    };
    EngineServiceTable& services = state.services;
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
    services.instructionLength = [](const uint8_t* pb, size_t cbLeft) -> int32_t
    { return static_cast<int32_t>(RxlInstructionLength(std::span<const uint8_t>(pb, cbLeft), 0)); };
    state.maths.random = [this](uint32_t seed) { return Quillomere::Random(m_random, seed); };
    m_cells = state.arena.AllocExact(256);
    if (uint8_t* cells = m_cells ? state.arena.Host(m_cells) : nullptr)
        StoreU16(cells + kScaleOneCell, 256);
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
    m_io.root.match = [this](const std::string& path) { return ResolveDataPath(m_state, path); };
    m_io.serviceSound = [this] { ServiceSoundDevices(m_state); };
    m_io.diskAccess = [this](bool begin)
    { begin ? BeginDeviceDiskAccess(m_state) : EndDeviceDiskAccess(m_state); };
    // The engine's tree edits convert through these; an engine that has its own keeps them.
    if (!state.maths.objectToWorld && !state.maths.worldToObject)
    {
        m_ownsFrameHooks = true;
        state.maths.objectToWorld = [this](int32_t& x, int32_t& y, int32_t& z, uint16_t object, int32_t flags,
                                           int16_t& a, int16_t& b, int16_t& c)
        {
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
        state.maths.worldToObject = [this](int32_t& x, int32_t& y, int32_t& z, uint16_t object)
        {
            Point3 p{x, y, z};
            RxlObjects::ToObject(m_interpreter, object, p);
            x = p.x;
            y = p.y;
            z = p.z;
        };
    }
    state.keywordNameInUse = [this](const char* pszName)
    {
        int length = 0;
        const int found = m_keywords.FindKeyword(pszName, 0, &length);
        return found >= 0 && m_keywords.Record(found).Name() == pszName;
    };
}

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
    if (m_ownsMessageReset)
        m_state.worldStart.resetMessagePool = nullptr;
    if (m_ownsFileClose)
        m_state.worldStart.closeFileSlots = nullptr;
    if (m_ownsFrameHooks)
    {
        m_state.maths.objectToWorld = nullptr;
        m_state.maths.worldToObject = nullptr;
    }
    m_state.keywordNameInUse = nullptr;
}

const uint8_t* RxlEngineBinding::Head(uint16_t object) const
{
    const EAddr head = m_state.ObjectHead(object);
    return head ? m_state.arena.Span(head, ObjectHead::kMinLength) : nullptr;
}

EAddr RxlEngineBinding::SubRecord(uint16_t object, int k) const
{
    return m_state.SubRecord(object, k);
}

int RxlEngineBinding::HighestSubRecord(uint16_t object) const
{
    return Head(object) ? m_state.HighestSubRecord(object) : -1;
}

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
    if (offset == 0)
        return -1;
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
    const uint8_t* events = m_state.arena.Span(m_state.cells.frameEvents, 8);
    return events ? LoadU32(events + 4) : 0;
}

uint32_t RxlEngineBinding::Random(uint32_t seed)
{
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
    return record && (record[kKeyboardModifiers] & 3) == 3;
}

bool RxlEngineBinding::CallExtension(uint8_t slot)
{
    const auto& handler = m_state.extensions[slot];
    if (!handler)
        return false;
    handler();
    return true;
}

EAddr RxlEngineBinding::Cell(RxlCell cell) const
{
    const EngineCells& c = m_state.cells;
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
    return m_state.cells.display && frame ? LoadU32(frame) : 0;
}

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
    cb = block.addr + block.cb - record;
    return record;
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
    if (m_state.services.queueCommandValue)
        m_state.services.queueCommandValue(static_cast<int32_t>(word), static_cast<int16_t>(value));
    else if (m_state.stages.queueCommand)
        m_state.stages.queueCommand(static_cast<int32_t>(word));
}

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
    int32_t x = 0, y = 0, z = 0;
    int16_t a = 0, b = 0, c = 0;
    state.maths.objectToWorld(x, y, z, object, 0, a, b, c);
    UnlinkObject(state, head);
    uint8_t* pb = state.arena.Host(head);
    StoreI32(pb + ObjectHead::kPosition, x);
    StoreI32(pb + ObjectHead::kPosition + 4, y);
    StoreI32(pb + ObjectHead::kPosition + 8, z);
}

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
    std::string world = ".";
    if (!m_state.world.strPath.empty())
        world = ResolveDataPath(m_state, m_state.world.strPath);
    else if (!m_state.strDataFolder.empty())
        world = m_state.strDataFolder;
    m_io.root.SetFolders(std::move(world), m_state.strTempFolder);
    m_io.shell = m_state.pShell;
    return &m_io;
}

} // namespace Quillomere
