// The frame's services joined to the engine: entity records, positions and rotations in the object heads,
// the DDE commands over counters, markers, viewpoints and the frame window.
#include "App/pageservices.h"

#include "App/app.h"
#include "App/mainframe.h"
#include "App/sharedblock.h"
#include "App/view.h"

#include "Bus/sharedatoms.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/motion.h"
#include "Rxl/enginebinding.h"

#include <filesystem>
#include <unistd.h>

namespace Quillomere
{

namespace
{

// The entity record (sub-record 30): the handle at 4, the name at 8 (64 bytes), the gesture at 72.
constexpr uint32_t kEntityHandle = 4;
constexpr uint32_t kEntityName = 8;
constexpr uint32_t kEntityGesture = 72;
// The record ends with the four bytes of the gesture, 72 + 4 = 76. The entity methods below ask
// for this whole length even to read the handle, so a record that cannot be spanned in full counts
// as absent.
constexpr uint32_t kEntityRecordLength = 76;
// The placement record (sub-record 3): the rotation's three binary angles from 4.
constexpr uint32_t kPlacementRotation = 4;

// Whether a path lies inside the folder, taken lexically: no ".." may climb out of it.
bool Inside(const std::string& strPath, const std::string& strFolder)
{
    if (strFolder.empty() || strPath.empty())
        return false;
    const std::filesystem::path p = std::filesystem::path(strPath).lexically_normal();
    const std::filesystem::path f = std::filesystem::path(strFolder).lexically_normal();
    const auto rel = p.lexically_relative(f);
    // A path under the folder leaves a remainder that starts with a plain name: "/t/p/a.wrl"
    // against "/t/p" gives "a.wrl". "/t/q" gives "../q" and is refused, and the folder itself
    // gives "." and is refused too. The remainder is empty when one path is absolute and the other
    // relative, so that test must come before the first part is read.
    return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}

} // namespace

// Answers the entity service's questions by object number straight from the engine's memory. The
// object head or sub-record is looked up again on each call and no pointer is kept. Where it is
// absent, reads give a default and writes do nothing.
class CvxFrameServices::EngineEntities final : public IvxEntityWorld
{
public:
    EngineEntities(CWinZEMApp& app, IvxPlayerWorld& world) : m_app(app), m_world(world) {}

    // The engine has no reader of packed worlds or entity files yet: files are used as delivered, and an
    // entity load fails, which the page learns as completion 1.
    int32_t UnpackWorld(std::string&) override { return kNotPacked; }
    int32_t LoadEntityFile(const std::string&, uint32_t) override { return 0; }
    void UnloadEntity(int32_t) override {}

    // Object numbers start at 1. The signed test comes before the cast, since -1 would otherwise
    // reach the world as 4294967295.
    bool ObjectExists(int32_t i) const override { return i >= 1 && m_world.ObjectExists(uint32_t(i)); }
    // A head holds its parent's address, not its number, so the number is read back from the
    // parent's own head. The result is -1 when the object is missing, has no parent, or has one
    // whose head cannot be spanned.
    int32_t Parent(int32_t i) const override
    {
        const uint8_t* pb = Head(i);
        const EAddr parent = pb ? LoadU32(pb + ObjectHead::kParent) : kNullAddr;
        const uint8_t* pbParent = parent ? State()->arena.Span(parent, ObjectHead::kMinLength) : nullptr;
        return pbParent ? LoadU16(pbParent + ObjectHead::kNumber) : -1;
    }
    uint32_t StateWord(int32_t i) const override
    {
        const uint8_t* pb = Head(i);
        return pb ? LoadU32(pb + ObjectHead::kState) : 0;
    }
    // Replaces the whole word, so a caller that means to change one bit has to start from
    // StateWord's value.
    void SetStateWord(int32_t i, uint32_t u) override
    {
        if (uint8_t* pb = Head(i))
            StoreU32(pb + ObjectHead::kState, u);
    }
    uint16_t TriggerWord(int32_t i) const override { return m_world.TriggerWord(uint32_t(i)); }
    void SetTriggerWord(int32_t i, uint16_t u) override { m_world.SetTriggerWord(uint32_t(i), u); }
    // A missing object gives 0, 0, 0, which looks the same as one at the origin; callers that must
    // tell them apart need ObjectExists.
    std::array<int32_t, 3> Position(int32_t i) const override
    {
        const uint8_t* pb = Head(i);
        if (!pb)
            return {};
        return {LoadI32(pb + ObjectHead::kPosition), LoadI32(pb + ObjectHead::kPosition + 4),
                LoadI32(pb + ObjectHead::kPosition + 8)};
    }
    void SetPosition(int32_t i, const std::array<int32_t, 3>& a) override
    {
        if (uint8_t* pb = Head(i))
            for (size_t k = 0; k < 3; ++k)
                StoreI32(pb + ObjectHead::kPosition + 4 * k, a[k]);
    }
    // The angles live in the placement sub-record, which an object may lack, so success is
    // reported separately. The 10 bytes asked for are the 4 before the angles and three 16-bit
    // values at 4, 6 and 8. On false the caller's array is left as it was.
    bool Rotation(int32_t i, std::array<uint16_t, 3>& a) const override
    {
        const uint8_t* pb = Record(i, kSubPlacement, kPlacementRotation + 6);
        if (!pb)
            return false;
        for (size_t k = 0; k < 3; ++k)
            a[k] = LoadU16(pb + kPlacementRotation + 2 * k);
        return true;
    }
    void SetRotation(int32_t i, const std::array<uint16_t, 3>& a) override
    {
        if (uint8_t* pb = Record(i, kSubPlacement, kPlacementRotation + 6))
            for (size_t k = 0; k < 3; ++k)
                StoreU16(pb + kPlacementRotation + 2 * k, a[k]);
    }
    bool HasEntityRecord(int32_t i) const override
    {
        return Record(i, kSubLink, kEntityRecordLength) != nullptr;
    }
    uint32_t EntityHandle(int32_t i) const override
    {
        const uint8_t* pb = Record(i, kSubLink, kEntityRecordLength);
        return pb ? LoadU32(pb + kEntityHandle) : 0;
    }
    void SetEntityName(int32_t i, const std::string& s) override
    {
        if (uint8_t* pb = Record(i, kSubLink, kEntityRecordLength))
        {
            // The field is cleared first so that a shorter name leaves no tail of the previous one
            // and the text is followed by a zero.
            std::fill(pb + kEntityName, pb + kEntityName + kEntityNameBytes, uint8_t(0));
            // One byte is held back for the closing zero: in the 64-byte field a name of 70
            // characters keeps its first 63.
            std::copy(s.begin(), s.begin() + std::ptrdiff_t(std::min<size_t>(s.size(), kEntityNameBytes - 1)),
                      pb + kEntityName);
        }
    }
    void SetGesture(int32_t i, int32_t g) override
    {
        if (uint8_t* pb = Record(i, kSubLink, kEntityRecordLength))
            StoreI32(pb + kEntityGesture, g);
    }
    // Decides by the path's text alone whether a file is under one of the player's own folders.
    // RemoveFile makes no such test itself, so its caller has to ask here first.
    bool IsPlayerFile(const std::string& s) const override
    {
        return Inside(s, m_app.TempFolder()) || Inside(s, PlayerPrivateFolder());
    }
    void RemoveFile(const std::string& s) override { ::unlink(s.c_str()); }

private:
    // Null until the engine runs. Head and Record use the result without a test once ObjectExists
    // has agreed, so the world must report no objects while there is no engine.
    EngineState* State() const { return m_app.HasEngine() ? &m_app.Engine().State() : nullptr; }
    uint8_t* Head(int32_t i) const
    {
        return ObjectExists(i) ? State()->arena.Span(State()->ObjectHead(uint32_t(i)), ObjectHead::kMinLength)
                               : nullptr;
    }
    // cb is the number of bytes the caller will touch, counted from the record's start; the span
    // is requested for exactly that many. Null means no such object, no sub-record of kind k, or a
    // span that could not be given.
    uint8_t* Record(int32_t i, int16_t k, uint32_t cb) const
    {
        if (!ObjectExists(i))
            return nullptr;
        const EAddr at = State()->SubRecord(uint32_t(i), k);
        return at ? State()->arena.Span(at, cb) : nullptr;
    }
    CWinZEMApp& m_app;
    IvxPlayerWorld& m_world;
};

// Gives the DDE server its view of the world: counters, markers and triggers pass straight
// through, while viewpoints are read from the engine's state and window requests go to the frame.
class CvxFrameServices::EngineDde final : public IvxDdeWorld
{
public:
    EngineDde(CWinZEMApp& app, IvxPlayerWorld& world) : m_app(app), m_world(world) {}

    int32_t FindObject(const std::string& s) const override
    {
        const int32_t i = FindObjectByName(m_world.ObjectNameTable(), s);
        // The name table can still name an object that does not exist, so a match counts only if
        // the world confirms it. 0 stands for not found, as object numbers start at 1.
        return i > 0 && m_world.ObjectExists(uint32_t(i)) ? i : 0;
    }
    uint16_t TriggerWord(int32_t i) const override { return m_world.TriggerWord(uint32_t(i)); }
    void SetTriggerWord(int32_t i, uint16_t u) override { m_world.SetTriggerWord(uint32_t(i), u); }
    int32_t Counter(uint32_t i) const override { return m_world.Counter(i); }
    void SetCounter(uint32_t i, int32_t v) override { m_world.SetCounter(i, v); }
    int8_t Marker(uint32_t i) const override { return m_world.Marker(i); }
    void SetMarker(uint32_t i, int8_t v) override { m_world.SetMarker(i, v); }
    int32_t ViewpointCount() const override
    {
        if (!m_app.HasEngine())
            return 0;
        int32_t n = 0;
        uint32_t cb = 0;
        // The count is found by probing entries 0, 1, 2 and so on until one is missing, so entries
        // 0 to 4 give 5. The bound keeps the result within a signed 16-bit number.
        while (n < 0x7FFF && ViewpointEntry(m_app.Engine().State(), n, cb) != kNullAddr)
            ++n;
        return n;
    }
    bool ViewpointHasObject(int32_t n) const override
    {
        // Viewpoints are numbered from 1 here but entries from 0, so viewpoint 1 looks at entry 0.
        return m_app.HasEngine() && ViewpointObject(m_app.Engine().State(), n - 1) >= 0;
    }
    void SelectViewByIndex(int32_t i) override { m_app.View().SelectViewByIndex(i); }
    int32_t CurrentViewpoint() const override
    {
        if (!m_app.HasEngine())
            return -1;
        const EngineState& s = m_app.Engine().State();
        const uint8_t* pb = s.arena.Span(s.cells.window, kWindowHeadLength);
        // Read as a signed 16-bit value, so a stored 0xFFFF also comes back as -1, the answer
        // given without an engine or window.
        return pb ? LoadI16(pb + WindowField::kViewpoint) : -1;
    }
    void ShowWindow(int32_t iCode) override
    {
        // The frame layer knows normal, maximised and minimised: hiding minimises.
        EvxShowState e = EvxShowState::Normal;
        // Code 3 maximises and 0, 2, 6 and 7 minimise; other codes, such as 1 or 9, keep Normal.
        if (iCode == 3)
            e = EvxShowState::Maximised;
        else if (iCode == 0 || iCode == 2 || iCode == 6 || iCode == 7)
            e = EvxShowState::Minimised;
        m_app.Ui().SetShowState(e);
    }
    void MoveWindow(int32_t x, int32_t y, int32_t cx, int32_t cy) override
    {
        // The caller gives a size but the rectangle holds edges: x 100 with width 640 gives a
        // right edge of 740. The sum is made in 64 bits because signed 32-bit overflow is
        // undefined.
        m_app.Ui().SetFrameRect(SvxRect{x, y, int32_t(int64_t(x) + cx), int32_t(int64_t(y) + cy)});
        m_app.View().RefreshMainView();
    }
    void PostFrameCommand(int32_t iCommand) override
    {
        // Posted, as is the close below, so the frame acts on it from its queue and not in the
        // middle of the DDE request.
        m_app.Bus().Post(m_app.Frame().Window(), WM_COMMAND, uint32_t(iCommand), 0);
    }
    void PostClose() override { m_app.Bus().Post(m_app.Frame().Window(), WM_CLOSE, 0, 0); }

private:
    CWinZEMApp& m_app;
    IvxPlayerWorld& m_world;
};

// The two worlds are made first because the entity service and the DDE server are built on
// references to them. The links are closures over the application or this object, which is why the
// object must stay where it is; they look up the remote bus and the published window when called,
// not now.
CvxFrameServices::CvxFrameServices(CWinZEMApp& app, IvxPlayerWorld& world, CvxWorldStateHandlers& handlers)
    : m_app(app), m_handlers(handlers), m_pEntityWorld(std::make_unique<EngineEntities>(app, world)),
      m_pDdeWorld(std::make_unique<EngineDde>(app, world))
{
    SvxClientTransport t;
    t.registerMessage = [&app](const std::string& s)
    {
        // Between processes the numbers come from the user's shared table, so both ends agree.
        if (auto* shared = dynamic_cast<CvxSharedAtomTable*>(&app.Atoms()))
            return shared->RegisterMessage(s);
        return app.Bus().RegisterMessage(s);
    };
    t.isWindow = [&app](uint32_t h)
    { return app.Remote() ? app.Remote()->IsWindow(h) : app.Bus().IsWindow(h); };
    t.send = [&app](uint32_t h, uint32_t m, uint32_t w, uint32_t l)
    { return app.Remote() ? app.Remote()->Send(h, m, w, l) : app.Bus().Send(h, m, w, l); };
    t.sendTimeout = [&app](uint32_t h, uint32_t m, uint32_t w, uint32_t l, std::chrono::milliseconds to)
    {
        uint32_t r = 0;
        // The window's reply lands in r and is dropped; the caller gets only what SendTimeout
        // itself returns.
        return app.Remote() ? app.Remote()->SendTimeout(h, m, w, l, to, &r)
                            : app.Bus().SendTimeout(h, m, w, l, to, &r);
    };
    t.post = [&app](uint32_t h, uint32_t m, uint32_t w, uint32_t l)
    { return app.Remote() ? app.Remote()->Post(h, m, w, l) : app.Bus().Post(h, m, w, l); };
    // Captures this object, not just the application, because the published window is still 0 here
    // and is set by Start.
    t.sendCopy = [this](uint32_t h, uint32_t k, const uint8_t* pb, uint32_t cb)
    {
        return m_app.Remote() ? m_app.Remote()->SendCopyData(h, m_hwndPublished, k, pb, cb)
                              : m_app.Bus().SendCopyData(h, m_hwndPublished, k, pb, cb);
    };
    m_pClient = std::make_unique<CvxClientConnection>(app.Atoms(), std::move(t));

    SvxEntityLinks l;
    l.sendToAdapter = [&app](uint32_t m, uint32_t w, uint32_t p) { return app.SendToAdapter(m, w, p); };
    l.postToAdapter = [&app](uint32_t m, uint32_t w, uint32_t p) { return app.PostToAdapter(m, w, p); };
    l.copyToAdapter = [this](uint32_t k, const uint8_t* pb, uint32_t cb)
    { return m_app.SendCopyToAdapter(k, pb, cb, m_hwndPublished); };
    // These links call through m_pClient, so the client connection is made before the entity
    // service that uses them.
    l.clientCreateComplete = [this](uint32_t w, uint32_t p) { m_pClient->CreateEntityComplete(w, p); };
    l.clientActivate = [this](uint32_t w, uint32_t p) { m_pClient->ActivateEntity(w, p); };
    l.copyToClient = [this](uint32_t k, const uint8_t* pb, uint32_t cb)
    { m_pClient->CopyToClient(k, pb, cb); };
    m_pEntities = std::make_unique<CvxPageEntities>(*m_pEntityWorld, app.Atoms(), std::move(l));

    // The exchange stays within this process's bus.
    m_pDde = std::make_unique<CvxDdeServer>(app.Bus(), *m_pDdeWorld, DdeLinksOverBus(app.Bus()));
}

CvxFrameServices::~CvxFrameServices()
{
    // The language holds a plain pointer to the client transport, so it must be withdrawn before
    // the members are destroyed. The language may already be gone, hence the second test.
    if (m_pDdeClient && m_app.Rxl())
        m_app.Rxl()->Io()->dde.SetTransport(nullptr);
}

void CvxFrameServices::Start(uint32_t hwndFrame, uint32_t hwndPublished)
{
    m_hwnd = hwndFrame;
    m_hwndPublished = hwndPublished;
    m_pDde->Start(hwndFrame);
    m_pDdeClient = std::make_unique<CvxDdeClientTransport>(
        m_app.Bus(), m_app.Bus(), DdeLinksOverBus(m_app.Bus()), hwndFrame,
        [this](const DdeMessage& m)
        {
            // Received data goes into the engine's arena, so a message that arrives without both
            // the language and the engine is dropped.
            if (m_app.Rxl() && m_app.HasEngine())
                m_app.Rxl()->Io()->dde.Receive(m_app.Engine().State().arena, m);
        });
    // OnMessage hands DDE traffic to the server and never to the client transport directly; this
    // link is the server's way to it.
    m_pDde->SetClient(m_pDdeClient.get());
}

// Has an effect only after Start, which makes the transport; an earlier call does nothing and is
// not remembered.
void CvxFrameServices::AttachLanguage(RxlEngineBinding& rxl)
{
    if (m_pDdeClient)
        rxl.Io()->dde.SetTransport(m_pDdeClient.get());
}

// Offers a message to the DDE server, then the client connection, then the entities, and the first
// to take it gives the result. An empty result leaves the message to the frame.
std::optional<uint32_t> CvxFrameServices::OnMessage(const SvxMessage& msg, const SvxCopyData* pCopy)
{
    uint32_t uResult = 0;
    if (m_pDde->OnMessage(msg, pCopy, &uResult))
        return uResult;
    uint32_t uAdapter = 0;
    // The client connection either answers outright or puts an adapter number in uAdapter; the
    // parameters stay the same, and the entities then see the message under that number.
    if (const auto r = m_pClient->Handle(msg.message, msg.wParam, msg.lParam, &uAdapter))
        return r;
    const uint32_t message = uAdapter ? uAdapter : msg.message;
    if (const auto r = m_pEntities->Handle(message, msg.wParam, msg.lParam, pCopy))
        return r;
    // A translated message ends here, with 0 if the handlers do not know it, so the frame never
    // sees a client operation as unhandled.
    if (uAdapter)
        return m_handlers.Handle(uAdapter, msg.wParam, msg.lParam, nullptr).value_or(0);
    return std::nullopt;
}

bool CvxFrameServices::Close()
{
    if (m_fClosed)
        return true;
    // Stop gives true while conversations are still ending. The closed flag stays unset then, so
    // the next call runs through here again, and the client is told once only.
    if (m_pDde->Stop())
        return false;
    m_fClosed = true;
    m_pClient->PlayerEnds();
    m_pEntities->Close();
    return true;
}

void CvxFrameServices::ReportEntityActivation(int32_t iObject)
{
    // The mask is read on each call, so a change to it applies from the next report.
    m_pEntities->ReportEntityActivation(iObject, m_handlers.ReportMask());
}

} // namespace Quillomere
