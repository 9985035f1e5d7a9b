// The Display page of the setup sheet: the engine's movement and angular steps, detail level, zoom ratio,
// background mode, viewpoint locks and pointer kind, each edit field paired with its scroll bar.
#pragma once

#include "ShellDialogs/setup.h"

#include <array>
#include <cstdint>
#include <string>

namespace Quillomere
{

namespace DisplayControl
{
inline constexpr uint16_t kMovementStep = 1455;
inline constexpr uint16_t kMovementBar = 1456;
inline constexpr uint16_t kAngle = 1011;
inline constexpr uint16_t kAngleBar = 1012;
inline constexpr uint16_t kDetail = 1133;
inline constexpr uint16_t kDetailBar = 1134;
inline constexpr uint16_t kZoom = 1747;
inline constexpr uint16_t kZoomBar = 1748;
inline constexpr uint16_t kBackground = 1029;
inline constexpr uint16_t kLockX = 1705;
inline constexpr uint16_t kLockY = 1729;
inline constexpr uint16_t kLockZ = 1753;
inline constexpr uint16_t kCrosshair = 1074;
inline constexpr uint16_t kPointerMouse = 1003;
inline constexpr uint16_t kPointerCrosshair = 1002;
} // namespace DisplayControl

// String 61447, shown on leaving the page while a field holds a value out of range.
inline constexpr uint32_t kOutOfRangeStringId = 61447;
inline constexpr std::string_view kOutOfRangeText =
    "One or more of the values you have entered are out of range - please check and re-enter data.";
// The toggle commands of the viewpoint locks X, Y and Z.
inline constexpr uint32_t kLockCommands[] = {0x46000073, 0x46000074, 0x46000075};
inline constexpr uint32_t kDisplayCrosshairVisible = 0x00000010;
inline constexpr uint32_t kDisplayCrosshairPointer = 0x00000020;
// An angle's units per degree (65536 / 360).
inline constexpr double kAngleUnitsPerDegree = 182.04444444444445;

class CDisplayPage : public CSetupPage
{
public:
    explicit CDisplayPage(IvxSetupEngine& engine);
    ~CDisplayPage() override { Destroy(); }

    // The user's side: a scroll bar moved.
    void Scroll(uint16_t wId, EvxScrollCode eCode, int32_t iTrack = 0);

    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnOK() override;
    void OnCommand(uint16_t wId) override;
    void OnEditChange(uint16_t wId) override;

    // The values as the page holds them until OK.
    int32_t MovementStep() const noexcept { return m_iMovementStep; }
    int16_t AngularStep() const noexcept { return m_iAngularStep; }
    int16_t DetailLevel() const noexcept { return m_iDetailLevel; }
    int16_t ZoomRatio() const noexcept { return m_iZoomRatio; }

protected:
    void OnPaint(CvxDC& dc) override;
    void OnDestroy() override;

private:
    void Load();
    void ShowAngle();

    int32_t m_iMovementStep = 0;
    int16_t m_iAngularStep = 0;
    int16_t m_iDetailLevel = 0;
    int16_t m_iZoomRatio = 256;
    // One per edit field: movement step, angle, detail level, zoom ratio.
    std::array<bool, 4> m_afError{};
    bool m_fPainted = false;
    bool m_fLoaded = false;
};

} // namespace Quillomere
