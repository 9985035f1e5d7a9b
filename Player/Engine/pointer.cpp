// The pointer's visibility count, the engine-drawn pointer, pointer shapes and the mouse-home marker.
#include "Engine/pointer.h"

#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/shellservices.h"

namespace Quillomere
{

// Keeps a wrapping visibility count and, in the engine-drawn run mode, paints and erases the
// pointer sprite across the active windows. A count of 0 means shown and 255 means hidden once;
// drawing happens on the step between the two. Sprite records are registered per window index, and
// SelectPointer makes one of them current. Code that moves or changes a sprite brackets the work
// with HidePointer and ShowPointer, which must stay paired. The mouse-home marker uses the same
// records and window walk, but acts only while the steering flags say it is active.
void EnginePointer::SetActiveWindows(std::vector<ActiveWindow> windows)
{
    // Window indices select entries in arrays of kMaxWindows, so surplus windows are dropped here.
    if (windows.size() > kMaxWindows)
        windows.resize(kMaxWindows);
    m_windows = std::move(windows);
}

void EnginePointer::SetGlobalPointer(uint32_t w, uint32_t n, EAddr record)
{
    if (w >= kMaxWindows || n > 0xFFFF)
        return;
    // Shapes may be registered in any order; the gaps below n are filled with null records.
    if (m_global[w].size() <= n)
        m_global[w].resize(n + 1, kNullAddr);
    m_global[w][n] = record;
}

void EnginePointer::SetWindowPointer(uint32_t w, uint32_t k, EAddr record)
{
    if (w >= kMaxWindows || k > 0xFFFF)
        return;
    // Slot 0 stays unused, because own shape k is selected as -k and 0 names a global shape.
    if (m_own[w].size() <= k)
        m_own[w].resize(k + 1, kNullAddr);
    m_own[w][k] = record;
}

void EnginePointer::SetMarker(uint32_t w, EAddr record)
{
    if (w < kMaxWindows)
        m_markers[w] = record;
}

EAddr EnginePointer::GlobalRecord(uint32_t w, int16_t shape) const
{
    return w < kMaxWindows && shape >= 0 && static_cast<size_t>(shape) < m_global[w].size()
               ? m_global[w][shape]
               : kNullAddr;
}

EnginePointer::ActiveWindow* EnginePointer::CurrentWindow()
{
    // The result points into m_windows, which lets callers get the window's index by subtracting
    // data(); it does not outlive a call to SetActiveWindows.
    for (ActiveWindow& w : m_windows)
        if (w.number == m_state.views.iCurrentWindow)
            return &w;
    return nullptr;
}

template <typename F>
void EnginePointer::ForEachWindow(const F& f)
{
    const int16_t kept = m_state.views.iCurrentWindow;
    for (size_t i = 0; i < m_windows.size(); ++i)
    {
        m_state.views.iCurrentWindow = m_windows[i].number;
        // A return inside f ends that window's turn, not the walk, so the saved current window is
        // still put back.
        f(static_cast<uint32_t>(i), m_windows[i]);
    }
    m_state.views.iCurrentWindow = kept;
}

void EnginePointer::Draw(const ActiveWindow& w, EAddr record)
{
    if (w.pDisplay && m_state.arena.Span(record, kSpriteRecordLength))
        w.pDisplay->Image(record);
}

void EnginePointer::Restore(const ActiveWindow& w, EAddr record)
{
    const uint8_t* pb = m_state.arena.Span(record, kSpriteRecordLength);
    if (w.pDisplay && pb)
        w.pDisplay->Restore(LoadU32(pb + kSpriteSavedBackground));
}

void EnginePointer::PositionRecord(EAddr record, int32_t x, int32_t y)
{
    if (uint8_t* pb = m_state.arena.Span(record, kSpriteRecordLength))
    {
        // Coordinates are cut to 16 bits, the width of the record's fields.
        StoreI16(pb, static_cast<int16_t>(x));
        StoreI16(pb + 2, static_cast<int16_t>(y));
    }
}

uint8_t EnginePointer::ShowPointer()
{
    // In other run modes only the count is kept, and it is not held at 0.
    if (!EngineDrawn())
        return ++m_count;
    // A surplus show is ignored in this mode, so one later hide is enough to remove the pointer.
    if (m_count == 0)
        return 0;
    // Only the step from 255 to 0 draws: after three hides from 0 the count is 253, and the first
    // two shows merely count. Negative shapes are not drawn here.
    if (m_count == 255 && m_shape >= 0)
    {
        const uint8_t* pbCurrent = m_state.arena.Span(m_current, kSpriteRecordLength);
        const int32_t x = pbCurrent ? LoadI16(pbCurrent) : 0, y = pbCurrent ? LoadI16(pbCurrent + 2) : 0;
        ForEachWindow(
            [&](uint32_t i, const ActiveWindow& w)
            {
                if (i == 0)
                {
                    Draw(w, m_current);
                    return;
                }
                const EAddr record = GlobalRecord(i, m_shape);
                // The current record's position is taken as the screen position for the other
                // windows: x = 400 becomes 80 in a window whose origin is 320.
                PositionRecord(record, x - w.x, y - w.y);
                Draw(w, record);
            });
    }
    return ++m_count;
}

uint8_t EnginePointer::HidePointer()
{
    --m_count;
    // Tested after the decrement, so the background is restored on the step from 0 to 255 and
    // deeper hides change nothing on screen.
    if (EngineDrawn() && m_count == 255 && m_shape >= 0)
        ForEachWindow([&](uint32_t i, const ActiveWindow& w) { Restore(w, GlobalRecord(i, m_shape)); });
    return m_count;
}

int16_t EnginePointer::SelectPointer(int16_t shape)
{
    if (shape == m_shape)
        return 0;
    ActiveWindow* pCurrent = CurrentWindow();
    const uint32_t w = pCurrent ? static_cast<uint32_t>(pCurrent - m_windows.data()) : 0;
    const uint8_t* pbCurrent = m_state.arena.Span(m_current, kSpriteRecordLength);
    // The position is read from the old record so that the new shape appears in the same place.
    const int32_t x = pbCurrent ? LoadI16(pbCurrent) : 0, y = pbCurrent ? LoadI16(pbCurrent + 2) : 0;
    EAddr record = kNullAddr;
    if (shape < 0)
    {
        // Widened before negation, since -32768 has no positive counterpart in 16 bits. Shape -3
        // selects the window's own record 3.
        const int32_t k = -int32_t{shape};
        if (k < 1 || static_cast<size_t>(k) >= m_own[w].size())
            return -1;
        record = m_own[w][static_cast<size_t>(k)];
    }
    else
    {
        if (static_cast<size_t>(shape) >= m_global[w].size() || (shape == 0 && !EngineDrawn()))
            return -1;
        record = m_global[w][static_cast<size_t>(shape)];
    }
    // Hiding must come while m_shape still names the old sprite, and showing after the new one is
    // set. The refusals above return before this point, so the count stays balanced; a pointer
    // that was hidden stays hidden.
    HidePointer();
    PositionRecord(record, x, y);
    m_current = record;
    m_shape = shape;
    if ((shape < 0 || !EngineDrawn()) && m_state.pShell)
        m_state.pShell->SetEngineCursor(record, shape);
    ShowPointer();
    return 0;
}

void EnginePointer::FollowPointerDevice()
{
    if (!EngineDrawn() || m_bBusy)
        return;
    uint8_t* pbDevice = m_state.arena.Span(m_state.cells.pointer, kPointerStateLength);
    if (!pbDevice)
        return;
    pbDevice[6] = 0;
    // The sprite is erased at its old position before the record takes the device's, then drawn at
    // the new one.
    HidePointer();
    PositionRecord(m_current, LoadI16(pbDevice), LoadI16(pbDevice + 2));
    ShowPointer();
}

bool EnginePointer::MarkerActive() const
{
    const uint16_t f = m_state.input.uSteering;
    return (f & Steering::kMarkerDrawn) && (f & (Steering::kHoldOn | Steering::kToggleOn));
}

void EnginePointer::ShowMouseHomeMarker()
{
    if (!MarkerActive())
        return;
    m_state.input.uSteering |= Steering::kMarkerElsewhere;
    HidePointer();
    ActiveWindow* pCurrent = CurrentWindow();
    const uint32_t current = pCurrent ? static_cast<uint32_t>(pCurrent - m_windows.data()) : 0;
    const uint8_t* pbMarker = m_state.arena.Span(m_markers[current], kSpriteRecordLength);
    // Centres the marker on the home point: home 160 with a width of 15 gives 160 - 7 = 153. The
    // current window's marker supplies the size used for the other windows too.
    const int32_t x = m_homeX - (pbMarker ? LoadI16(pbMarker + 4) / 2 : 0);
    const int32_t y = m_homeY - (pbMarker ? LoadI16(pbMarker + 6) / 2 : 0);
    ForEachWindow(
        [&](uint32_t i, const ActiveWindow& w)
        {
            // The current window is left out; PlaceMouseHomeMarker handles its marker.
            if (i == current)
                return;
            PositionRecord(m_markers[i], x - w.x, y - w.y);
            m_markerState[i] = 1;
            Draw(w, m_markers[i]);
        });
    ShowPointer();
}

void EnginePointer::HideMouseHomeMarker()
{
    if (!MarkerActive())
        return;
    HidePointer();
    ActiveWindow* pCurrent = CurrentWindow();
    const uint32_t current = pCurrent ? static_cast<uint32_t>(pCurrent - m_windows.data()) : 0;
    ForEachWindow(
        [&](uint32_t i, const ActiveWindow& w)
        {
            if (i != current)
                Restore(w, m_markers[i]);
        });
    ShowPointer();
}

void EnginePointer::PlaceMouseHomeMarker()
{
    ActiveWindow* pCurrent = CurrentWindow();
    if (!MarkerActive() || !pCurrent)
        return;
    const uint32_t current = static_cast<uint32_t>(pCurrent - m_windows.data());
    const uint8_t* pbMarker = m_state.arena.Span(m_markers[current], kSpriteRecordLength);
    if (!pbMarker)
        return;
    // Centred on the home point in window coordinates: home 500, window origin 320 and width 16
    // give 500 - 320 - 8 = 172.
    PositionRecord(m_markers[current], m_homeX - pCurrent->x - LoadI16(pbMarker + 4) / 2,
                   m_homeY - pCurrent->y - LoadI16(pbMarker + 6) / 2);
    // State 2 lasts until DrawMouseHomeMarker takes the marker off again and sets 1.
    m_markerState[current] = 2;
    Draw(*pCurrent, m_markers[current]);
}

void EnginePointer::DrawMouseHomeMarker()
{
    ActiveWindow* pCurrent = CurrentWindow();
    if (!MarkerActive() || !pCurrent)
        return;
    const uint32_t current = static_cast<uint32_t>(pCurrent - m_windows.data());
    const uint8_t* pbMarker = m_state.arena.Span(m_markers[current], kSpriteRecordLength);
    if (!pbMarker)
        return;
    Restore(*pCurrent, m_markers[current]);
    // Nonzero buffer flags get bit 0 set and bit 1 cleared, so 2 becomes 1 and 6 becomes 5; a zero
    // byte is left alone.
    if (uint8_t* pbSaved = m_state.arena.Span(LoadU32(pbMarker + kSpriteSavedBackground), 1);
        pbSaved && *pbSaved)
        *pbSaved = static_cast<uint8_t>((*pbSaved & ~2u) | 1u);
    m_markerState[current] = 1;
}

} // namespace Quillomere
