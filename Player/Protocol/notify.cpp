// The player's notifications to the adapter window.
#include "Protocol/notify.h"

namespace Quillomere
{

void CvxFrameNotifier::PlayerReady(uint32_t hwndFrame, bool bEngineFailed)
{
    // Stand-alone, or with no post callback set, nothing goes out; calling an empty std::function
    // would throw.
    if (Linked() && m_link.post)
        m_link.post(ToAdapter::kPlayerReady, bEngineFailed ? 0 : hwndFrame, bEngineFailed ? 1 : 0);
}

void CvxFrameNotifier::PointerOver(bool bOver)
{
    if (bOver == m_bPointerOver)
        return;
    // The state changes even with no adapter linked, so it follows the pointer rather than what
    // was delivered.
    m_bPointerOver = bOver;
    if (Linked() && m_link.send)
        m_link.send(bOver ? ToAdapter::kMouseEnter : ToAdapter::kMouseLeave, 0, 0);
}

void CvxFrameNotifier::PaletteChanged()
{
    if (Linked() && m_link.post)
        m_link.post(ToAdapter::kPaletteChanged, 0, 0);
}

void CvxFrameNotifier::ViewpointMoved(const SvxViewpointRecord& r, bool bEnabled)
{
    if (!bEnabled || !Linked() || !m_link.sendCopy)
        return;
    const std::array<uint8_t, kViewpointRecordSize> bytes = EncodeViewpointRecord(r);
    // The encoded bytes are compared, not the floats, so 0.0 and -0.0 count as different. Before
    // the first send the optional is empty and matches no record.
    if (m_lastViewpoint == bytes)
        return;
    m_lastViewpoint = bytes;
    m_link.sendCopy(CopyKind::kViewpointMove, bytes.data(), kViewpointRecordSize);
}

std::optional<int> CvxFrameNotifier::AdapterGone() const
{
    // Stand-alone, or without an isWindow callback, the answer is nothing.
    if (Linked() && m_link.isWindow && !m_link.isWindow(m_link.hwndAdapter))
        return 1;
    return std::nullopt;
}

} // namespace Quillomere
