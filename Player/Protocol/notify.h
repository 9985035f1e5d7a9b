// What the player tells the adapter window, in the protocol's order: PlayerReady once at start-up, then per
// frame MouseEnter or MouseLeave on a change only, the frame itself (whose input step sends GetMovementValues
// and which may post PaletteChanged), then ViewpointMove when enabled and the record differs from the last
// one sent. Stand-alone there is no adapter window (0) and nothing is delivered. The transport is the
// caller's: the notifier only decides what goes and in which order.
#pragma once

#include "Protocol/protocol.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Quillomere
{

struct SvxAdapterLink
{
    uint32_t hwndAdapter = 0; // 0 stand-alone
    std::function<uint32_t(uint32_t message, uint32_t wParam, uint32_t lParam)> send;
    std::function<bool(uint32_t message, uint32_t wParam, uint32_t lParam)> post;
    std::function<uint32_t(uint32_t uKind, const uint8_t* pb, uint32_t cb)> sendCopy;
    std::function<bool(uint32_t hwnd)> isWindow;
};

class CvxFrameNotifier
{
public:
    explicit CvxFrameNotifier(SvxAdapterLink link) : m_link(std::move(link)) {}

    // The end of start-up: the frame window, or 0 with lParam 1 when the engine failed (the player then
    // ends).
    void PlayerReady(uint32_t hwndFrame, bool bEngineFailed);
    // Before a frame: whether the pointer is over the engine view (and mouse input on). Sends only changes;
    // the pointer starts outside.
    void PointerOver(bool bOver);
    // During a frame, when the engine changed the palette.
    void PaletteChanged();
    // After a frame: the camera's record, sent as kind 1 when enabled and not the same as the last one sent.
    void ViewpointMoved(const SvxViewpointRecord& r, bool bEnabled);
    // At a frame tick in plug-in mode: the exit code 1 once the adapter window has gone.
    std::optional<int> AdapterGone() const;

private:
    bool Linked() const { return m_link.hwndAdapter != 0; }
    SvxAdapterLink m_link;
    bool m_bPointerOver = false;
    std::optional<std::array<uint8_t, kViewpointRecordSize>> m_lastViewpoint;
};

} // namespace Quillomere
