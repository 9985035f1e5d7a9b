// The proportional device response sheet: one page per device with its type, the number of axes that may act
// at once, and each axis's sensitivity and dead zone, read from and written to the engine's response block.
#pragma once

#include "ShellDialogs/shelldialogs.h"

#include <cstdint>
#include <optional>

namespace Quillomere
{

// The response block, counted from its pointer.
namespace ResponseBlock
{
inline constexpr std::ptrdiff_t kPageByte = -2;
inline constexpr std::ptrdiff_t kTypeName = 16;
inline constexpr size_t kTypeNameShown = 15;
inline constexpr std::ptrdiff_t kDeviceStride = 13;
inline constexpr std::ptrdiff_t kSensitivity = 34;
inline constexpr std::ptrdiff_t kDeadZone = 40;
inline constexpr std::ptrdiff_t kAxesCount = 46;
inline constexpr int32_t kDevices = 3;
inline constexpr int32_t kAxes = 6;
inline constexpr int32_t kMaxSensitivity = 15;
inline constexpr int32_t kMaxDeadZone = 63;
inline constexpr int32_t kMaxAxesCount = 6;
} // namespace ResponseBlock

class CProportionalControlSetupSheet : public CPropertySheetWithQuestionMark
{
public:
    CProportionalControlSetupSheet(CvxControlHost& host, uint32_t iStartPage);
    ~CProportionalControlSetupSheet() override { Destroy(); }
    const char* ClassName() const override { return "CProportionalControlSetupSheet"; }
    // The answer message 1324 brought, if any.
    std::optional<int32_t> PostedAnswer() const noexcept { return m_postedAnswer; }

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;

private:
    std::optional<int32_t> m_postedAnswer;
};

class CPropResponsePage : public CPropertyPageWithHelp
{
public:
    CPropResponsePage(IvxShellDialogEngine& engine, int32_t iDevice);
    ~CPropResponsePage() override { Destroy(); }
    int32_t Device() const noexcept { return m_iDevice; }

    void OnInitPage() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnCommand(uint16_t wId) override;
    void OnEditChange(uint16_t wId) override;
    void OnSlide(uint16_t wId) override;

private:
    uint8_t* Byte(std::ptrdiff_t iOffset) const;

    IvxShellDialogEngine& m_engine;
    int32_t m_iDevice;
};

} // namespace Quillomere
