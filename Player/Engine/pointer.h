// The pointer: its visibility count, the engine-drawn pointer in every active window, the choice of pointer
// shapes, and the mouse-home marker that shows where steering measures the pointer from.
#pragma once

#include "Engine/enginestate.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Quillomere
{

// The run mode in which the engine draws the pointer itself.
inline constexpr uint8_t kRunModeEngineDrawnPointer = 96;
// Sprite records (the display driver's image entries): i16 x, y, width, height at 0..7, the address of the
// saved-background buffer at 14, whose first byte holds the buffer's flags.
inline constexpr uint32_t kSpriteRecordLength = 22;
inline constexpr uint32_t kSpriteSavedBackground = 14;

class EnginePointer
{
public:
    static constexpr int kMaxWindows = 32;

    explicit EnginePointer(EngineState& state) : m_state(state) {}

    // The windows the pointer is drawn in (the first is the one the current pointer record belongs to), each
    // with its origin on the screen and its display driver.
    struct ActiveWindow
    {
        uint8_t number = 0;
        int16_t x = 0;
        int16_t y = 0;
        DisplayDriver* pDisplay = nullptr;
    };
    void SetActiveWindows(std::vector<ActiveWindow> windows);
    // Sprite records: shape n of the global pointers in active window w, the window's own shape k (1 up), and
    // the marker of window w.
    void SetGlobalPointer(uint32_t w, uint32_t n, EAddr record);
    void SetWindowPointer(uint32_t w, uint32_t k, EAddr record);
    void SetMarker(uint32_t w, EAddr record);
    void SetMouseHome(int16_t x, int16_t y)
    {
        m_homeX = x;
        m_homeY = y;
    }
    // While the engine itself moves the pointer or switches the display mode, the device is not followed.
    void SetBusy(bool bBusy) { m_bBusy = bBusy; }

    uint8_t ShowPointer();
    uint8_t HidePointer();
    // 0 when done (or already current), -1 when refused.
    int16_t SelectPointer(int16_t shape);
    void FollowPointerDevice();
    void ShowMouseHomeMarker();
    void HideMouseHomeMarker();
    void PlaceMouseHomeMarker();
    void DrawMouseHomeMarker();

    uint8_t Count() const { return m_count; }
    int16_t Shape() const { return m_shape; }
    EAddr CurrentRecord() const { return m_current; }
    // 1 drawn and kept, 2 placed for the frame (0 before either).
    uint8_t MarkerState(uint32_t w) const { return w < kMaxWindows ? m_markerState[w] : 0; }

private:
    bool EngineDrawn() const { return m_state.views.uRunMode == kRunModeEngineDrawnPointer; }
    bool MarkerActive() const;
    EAddr GlobalRecord(uint32_t w, int16_t shape) const;
    // Runs f(index, window) with each active window made current, restoring the current window afterwards.
    template <typename F>
    void ForEachWindow(const F& f);
    void Draw(const ActiveWindow& w, EAddr record);
    void Restore(const ActiveWindow& w, EAddr record);
    void PositionRecord(EAddr record, int32_t x, int32_t y);
    ActiveWindow* CurrentWindow();

    EngineState& m_state;
    uint8_t m_count = 255;
    int16_t m_shape = -1;
    EAddr m_current = kNullAddr;
    std::vector<ActiveWindow> m_windows;
    std::array<std::vector<EAddr>, kMaxWindows> m_global{};
    std::array<std::vector<EAddr>, kMaxWindows> m_own{};
    std::array<EAddr, kMaxWindows> m_markers{};
    std::array<uint8_t, kMaxWindows> m_markerState{};
    int16_t m_homeX = 0;
    int16_t m_homeY = 0;
    bool m_bBusy = false;
};

} // namespace Quillomere
