// The page-script calls of a plug-in instance and its observer.
#include "Shared/pagescript.h"

#include <bit>

namespace Quillomere
{

namespace
{
// Element 0 of a script array, when it has one: a page may pass an empty array.
template <class T>
void SetFirst(std::span<T> a, T v)
{
    if (!a.empty())
        a[0] = v;
}

// The conversion keeps the sign across all 32 bits: an int16_t of -2 is widened first and arrives
// as 0xFFFFFFFE.
uint32_t Word(int32_t i)
{
    return static_cast<uint32_t>(i);
}
} // namespace

void CvxPageScript::GetVersion(std::span<int32_t> major, std::span<int32_t> minor,
                               std::span<int32_t> build) const
{
    SetFirst(major, kScriptVersionMajor);
    SetFirst(minor, kScriptVersionMinor);
    SetFirst(build, kScriptVersionBuild);
}

// Atom 0 means that there is none and is skipped. Callers delete only after Send has returned,
// because the player looks the text up while it handles the message.
void CvxPageScript::DeleteAtoms(uint16_t a, uint16_t b)
{
    if (a != 0)
        m_player.Atoms().DeleteAtom(a);
    if (b != 0)
        m_player.Atoms().DeleteAtom(b);
}

// Packs both names into one message word, object low and property high: atoms 0xC001 and 0xC002
// give 0xC002C001. The atoms also go back through a and b, since the caller has to delete them
// after the send.
uint32_t CvxPageScript::AtomPair(const std::string& strObject, const std::string& strProperty, uint16_t& a,
                                 uint16_t& b)
{
    a = m_player.Atoms().AddAtom(strObject.substr(0, kAtomNameMax));
    b = m_player.Atoms().AddAtom(strProperty.substr(0, kAtomNameMax));
    // The cast comes before the shift because a uint16_t would be promoted to a signed int, which
    // an atom of 0x8000 or more would overflow when moved up by 16 bits.
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 16;
}

// Carries calls that need no answer, either sent or posted as m_eNotices says. Their arguments
// must be plain numbers: an atom in a posted message could be deleted before the player reads it.
void CvxPageScript::Notify(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    if (!HasPlayer())
        return;
    if (m_eNotices == EvxPageNotices::kSent)
        m_player.Send(message, wParam, lParam);
    else
        m_player.Post(message, wParam, lParam);
}

void CvxPageScript::SetTrigger(const std::string& strObject, int16_t iBit)
{
    if (!HasPlayer())
        return;
    // Names longer than kAtomNameMax are cut before they go into the atom table, here and in the
    // other calls that pass text.
    const uint16_t a = m_player.Atoms().AddAtom(strObject.substr(0, kAtomNameMax));
    m_player.Send(ToPlayer::kSetTrigger, Word(iBit), a);
    DeleteAtoms(a);
}

void CvxPageScript::SetCounter(int16_t iCounter, int32_t iValue)
{
    if (HasPlayer())
        m_player.Send(ToPlayer::kSetCounter, Word(iCounter), Word(iValue));
}

void CvxPageScript::ModCounter(int16_t iCounter, int32_t iAmount)
{
    if (HasPlayer())
        m_player.Send(ToPlayer::kModCounter, Word(iCounter), Word(iAmount));
}

void CvxPageScript::SetMarker(int16_t iMarker, int16_t iValue)
{
    if (HasPlayer())
        m_player.Send(ToPlayer::kSetMarker, Word(iMarker), Word(iValue));
}

void CvxPageScript::ModMarker(int16_t iMarker, int16_t iAmount)
{
    if (HasPlayer())
        m_player.Send(ToPlayer::kModMarker, Word(iMarker), Word(iAmount));
}

void CvxPageScript::SetViewpoint(int16_t iViewpoint)
{
    if (HasPlayer())
        m_player.Send(ToPlayer::kSetViewpoint, Word(iViewpoint), 0);
}

// The answer is 0 without a player, which a page cannot tell from a trigger value of 0.
int16_t CvxPageScript::GetTrigger(const std::string& strObject)
{
    if (!HasPlayer())
        return 0;
    const uint16_t a = m_player.Atoms().AddAtom(strObject.substr(0, kAtomNameMax));
    const uint32_t u = m_player.Send(ToPlayer::kGetTrigger, 0, a);
    DeleteAtoms(a);
    // The value is in the low 16 bits and gets its sign back from them: 0x0000FFFF becomes -1.
    return static_cast<int16_t>(u & 0xFFFF);
}

int16_t CvxPageScript::GetMarker(int16_t iMarker)
{
    return HasPlayer() ? static_cast<int16_t>(m_player.Send(ToPlayer::kGetMarker, Word(iMarker), 0)) : 0;
}

int32_t CvxPageScript::GetCounter(int16_t iCounter)
{
    return HasPlayer() ? static_cast<int32_t>(m_player.Send(ToPlayer::kGetCounter, Word(iCounter), 0)) : 0;
}

void CvxPageScript::EnableOnActivateEntity(int16_t iMask)
{
    // Word widens the mask with its sign, so -1 reaches the player as all 32 bits set.
    Notify(ToPlayer::kEnableOnActivateEntity, 0, Word(iMask));
}

void CvxPageScript::EnableOnViewpointMove(uint8_t fEnable)
{
    Notify(ToPlayer::kEnableOnViewpointMove, fEnable, 0);
}

int32_t CvxPageScript::CreateEntity(const std::string& strUrl)
{
    if (!HasPlayer())
        return 0;
    const uint16_t a = m_player.Atoms().AddAtom(strUrl.substr(0, kAtomNameMax));
    // The atom travels in wParam here, while SetTrigger and SetEntityName put theirs in lParam.
    const uint32_t h = m_player.Send(ToPlayer::kCreateEntity, a, 0);
    DeleteAtoms(a);
    return static_cast<int32_t>(h);
}

void CvxPageScript::DeleteEntity(int32_t hEntity)
{
    // The handle goes in lParam, as in the show-state and position calls; SetEntityName and
    // DoEntityGesture carry it in wParam instead.
    Notify(ToPlayer::kDeleteEntity, 0, Word(hEntity));
}

void CvxPageScript::SetEntityShowState(int32_t hEntity, uint8_t fShow)
{
    Notify(ToPlayer::kSetEntityShowState, fShow, Word(hEntity));
}

bool CvxPageScript::GetEntityShowState(int32_t hEntity)
{
    return HasPlayer() && m_player.Send(ToPlayer::kGetEntityShowState, 0, Word(hEntity)) != 0;
}

// The send's own result is not used: the position arrives in a reply record that m_player holds
// and that successive calls share. Hence it is cleared, filled during the send, checked against
// the handle, copied and cleared again.
void CvxPageScript::GetEntityPosition(int32_t hEntity, std::span<int32_t> x, std::span<int32_t> y,
                                      std::span<int32_t> z, std::span<float> rx, std::span<float> ry,
                                      std::span<float> rz)
{
    SvxEntityPositionRecord& reply = m_player.EntityPositionReply();
    // Without this, an old answer for the same entity would pass the handle check below when the
    // player does not reply.
    reply = {};
    // While the player handles the send it copies the record back to the adapter window.
    if (HasPlayer())
        m_player.Send(ToPlayer::kGetEntityPosition, 0, Word(hEntity));
    // Only the player's answer for this entity counts: without one the values are 0, not another entity's.
    const SvxEntityPositionRecord r =
        reply.hEntity == static_cast<uint32_t>(hEntity) && hEntity != 0 ? reply : SvxEntityPositionRecord{};
    // r is a copy, so clearing the shared record does not touch the values handed out below.
    reply = {};
    SetFirst(x, r.x);
    SetFirst(y, r.y);
    SetFirst(z, r.z);
    SetFirst(rx, r.rx);
    SetFirst(ry, r.ry);
    SetFirst(rz, r.rz);
}

void CvxPageScript::SetEntityName(int32_t hEntity, const std::string& strName)
{
    if (!HasPlayer())
        return;
    const uint16_t a = m_player.Atoms().AddAtom(strName.substr(0, kAtomNameMax));
    m_player.Send(ToPlayer::kSetEntityName, Word(hEntity), a);
    DeleteAtoms(a);
}

void CvxPageScript::DoEntityGesture(int32_t hEntity, int32_t iGesture)
{
    if (HasPlayer())
        m_player.Send(ToPlayer::kDoEntityGesture, Word(hEntity), Word(iGesture));
}

int32_t CvxPageScript::GetLongProperty(const std::string& strObject, const std::string& strProperty)
{
    if (!HasPlayer())
        return 0;
    uint16_t a = 0, b = 0;
    // AtomPair fills a and b while the arguments are evaluated, so both are set by the time the
    // send runs and DeleteAtoms sees the real atoms.
    const uint32_t u = m_player.Send(ToPlayer::kGetLongProperty, AtomPair(strObject, strProperty, a, b), 0);
    DeleteAtoms(a, b);
    return static_cast<int32_t>(u);
}

void CvxPageScript::SetLongProperty(const std::string& strObject, const std::string& strProperty,
                                    int32_t iValue)
{
    if (!HasPlayer())
        return;
    uint16_t a = 0, b = 0;
    m_player.Send(ToPlayer::kSetLongProperty, AtomPair(strObject, strProperty, a, b), Word(iValue));
    DeleteAtoms(a, b);
}

float CvxPageScript::GetFloatProperty(const std::string& strObject, const std::string& strProperty)
{
    if (!HasPlayer())
        return 0.0f;
    uint16_t a = 0, b = 0;
    const uint32_t u = m_player.Send(ToPlayer::kGetFloatProperty, AtomPair(strObject, strProperty, a, b), 0);
    DeleteAtoms(a, b);
    // The answer is the float's bit pattern, not a number to convert: 0x3F800000 is 1.0f, whereas
    // a numeric cast would give 1065353216.
    return std::bit_cast<float>(u);
}

void CvxPageScript::SetFloatProperty(const std::string& strObject, const std::string& strProperty,
                                     float fValue)
{
    if (!HasPlayer())
        return;
    uint16_t a = 0, b = 0;
    m_player.Send(ToPlayer::kSetFloatProperty, AtomPair(strObject, strProperty, a, b),
                  std::bit_cast<uint32_t>(fValue));
    DeleteAtoms(a, b);
}

// Three atoms are in play: the two names made here and the one the player answers with. The
// answer's text is read first and its atom deleted afterwards, on this side. An answer of 0 gives
// the empty string.
std::string CvxPageScript::GetStringProperty(const std::string& strObject, const std::string& strProperty)
{
    if (!HasPlayer())
        return {};
    uint16_t a = 0, b = 0;
    const uint32_t u = m_player.Send(ToPlayer::kGetStringProperty, AtomPair(strObject, strProperty, a, b), 0);
    std::string str;
    const auto answered = static_cast<uint16_t>(u);
    if (answered != 0 && m_player.Atoms().GetAtomName(answered, str))
        m_player.Atoms().DeleteAtom(answered);
    DeleteAtoms(a, b);
    // The cut bounds what the page receives, however long the atom's text is.
    return str.substr(0, kStringPropertyMax);
}

void CvxPageScript::SetStringProperty(const std::string& strObject, const std::string& strProperty,
                                      const std::string& strValue)
{
    if (!HasPlayer())
        return;
    uint16_t a = 0, b = 0;
    // The message has room for three atoms: the names share wParam and the value takes lParam.
    // They are deleted together after the send.
    const uint32_t pair = AtomPair(strObject, strProperty, a, b);
    const uint16_t v = m_player.Atoms().AddAtom(strValue.substr(0, kAtomNameMax));
    m_player.Send(ToPlayer::kSetStringProperty, pair, v);
    DeleteAtoms(a, b);
    DeleteAtoms(v);
}

bool CvxPageScript::GetBoolProperty(const std::string& strObject, const std::string& strProperty)
{
    if (!HasPlayer())
        return false;
    uint16_t a = 0, b = 0;
    const uint32_t u = m_player.Send(ToPlayer::kGetBoolProperty, AtomPair(strObject, strProperty, a, b), 0);
    DeleteAtoms(a, b);
    return u != 0;
}

void CvxPageScript::SetBoolProperty(const std::string& strObject, const std::string& strProperty,
                                    uint8_t fValue)
{
    if (!HasPlayer())
        return;
    uint16_t a = 0, b = 0;
    m_player.Send(ToPlayer::kSetBoolProperty, AtomPair(strObject, strProperty, a, b), fValue);
    DeleteAtoms(a, b);
}

// Sent directly and not through Notify, so this switch and EnableMouse wait for the player
// whatever m_eNotices says.
void CvxPageScript::EnableGetMovementValues(uint8_t fEnable)
{
    if (HasPlayer())
        m_player.Send(ToPlayer::kEnableGetMovementValues, fEnable, 0);
}

void CvxPageScript::EnableMouse(uint8_t fEnable)
{
    if (HasPlayer())
        m_player.Send(ToPlayer::kEnableMouse, fEnable, 0);
}

void CvxPageScript::SetEntityPosition(int32_t hEntity, int32_t x, int32_t y, int32_t z, float rx, float ry,
                                      float rz)
{
    if (!HasPlayer())
        return;
    // A handle and six coordinates do not fit into the two message words, so they are encoded as a
    // record and sent as copy data. The buffer is local and lives until this method returns.
    const auto bytes = EncodeEntityPositionRecord({static_cast<uint32_t>(hEntity), x, y, z, rx, ry, rz});
    m_player.SendCopyData(CopyKind::kSetEntityPosition, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void CvxPageScript::SetViewpointPosition(int32_t x, int32_t y, int32_t z, float rx, float ry, float rz)
{
    if (!HasPlayer())
        return;
    const auto bytes = EncodeViewpointRecord({x, y, z, rx, ry, rz});
    m_player.SendCopyData(CopyKind::kSetViewpointPosition, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The observer is not owned: it must outlive its registration, which ends with Advise(nullptr),
// another observer or OnDestroyed. One that registers after the player became ready gets the
// first-frame call at once.
void CvxPageScript::Advise(IvxTembraxObserver* pObserver)
{
    m_pObserver = pObserver;
    if (m_pObserver != nullptr && m_fReady && !m_fBeforeFirstFrame)
    {
        // Set before the call, so that an observer calling Advise from inside it does not get the
        // event a second time. The flag belongs to this object, so a later observer is not told
        // again.
        m_fBeforeFirstFrame = true;
        m_pObserver->OnBeforeFirstFrame();
    }
}

// Counterpart of Advise for the other order: with an observer already registered the event is
// given here, otherwise it waits for Advise. Either way it is given once.
void CvxPageScript::OnPlayerReady()
{
    m_fReady = true;
    if (m_pObserver != nullptr && !m_fBeforeFirstFrame)
    {
        m_fBeforeFirstFrame = true;
        m_pObserver->OnBeforeFirstFrame();
    }
}

// The result says whether the message is one of the player's notifications, not whether an
// observer took it: a known message gives true even when nobody listens, and false leaves it to
// the caller.
bool CvxPageScript::OnPlayerNotification(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    const auto w = static_cast<int32_t>(wParam);
    const auto l = static_cast<int32_t>(lParam);
    switch (message)
    {
    case ToAdapter::kActivateEntity:
        if (m_pObserver != nullptr)
            m_pObserver->OnActivateEntity(l, w);
        return true;
    case ToAdapter::kCreateEntityComplete:
        if (m_pObserver != nullptr)
            m_pObserver->OnCreateEntityComplete(l, w);
        return true;
    case AddInToAdapter::kRXLEvent:
        if (m_pObserver != nullptr)
            m_pObserver->OnRXLEvent(w, l);
        return true;
    case ToAdapter::kMouseEnter:
        if (m_pObserver != nullptr)
            m_pObserver->OnMouseEnter();
        return true;
    case ToAdapter::kMouseLeave:
        if (m_pObserver != nullptr)
            m_pObserver->OnMouseLeave();
        return true;
    default:
        return false;
    }
}

void CvxPageScript::OnViewpointMove(const SvxViewpointRecord& r)
{
    if (m_pObserver != nullptr)
        m_pObserver->OnViewpointMove(r.x, r.y, r.z, r.a, r.yaw, r.c);
}

SvxMovementRecord CvxPageScript::MovementValues()
{
    // Without an observer the answer is a record of zeros.
    SvxMovementRecord r{};
    if (m_pObserver == nullptr)
        return r;
    // One-element arrays, as the page's observer is handed.
    std::array<int16_t, 6> a{};
    // Each span is a view of one element of a, so the observer writes straight into the array.
    // Elements it leaves alone stay 0 from the initialisation.
    m_pObserver->OnGetMovementValues(std::span(&a[0], 1), std::span(&a[1], 1), std::span(&a[2], 1),
                                     std::span(&a[3], 1), std::span(&a[4], 1), std::span(&a[5], 1));
    r.values = a;
    return r;
}

void CvxPageScript::OnDestroyed()
{
    if (m_pObserver != nullptr)
        m_pObserver->OnAfterLastFrame();
    // The pointer is dropped only after the last call has used it; from then on notifications and
    // viewpoint moves reach nobody, and MovementValues gives zeros.
    m_pObserver = nullptr;
}

} // namespace Quillomere
