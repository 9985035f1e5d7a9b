// The timings window: per-frame timings of the engine, averaged over a number of frames the user chooses
// and that persists in the settings.
#pragma once

#include "ShellDialogs/shelldialogs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace Quillomere
{

namespace TimingsControl
{
// OS, Move, RXL, Proc, Sort, Copy, Horz, Draw, Inst, Total, Facets, facets per second, Frames.
inline constexpr uint16_t kFields[] = {2871, 2872, 2873, 2877, 2874, 2878, 2875,
                                       2879, 2876, 2880, 2881, 2882, 2883};
inline constexpr uint16_t kUpdateEvery = 2884;
} // namespace TimingsControl

// The interval that freezes the display, and is written to the settings as such.
inline constexpr int32_t kTimingsFrozen = -12345;
inline constexpr std::string_view kTimingsSetting = "TimingsUpdate";

// The timing record of a request: twelve integers and the frames per second.
struct SvxTimingRecord
{
    static constexpr size_t kBytes = 52;
    std::array<int32_t, 12> aiValues{};
    float flFramesPerSecond = 0;
};
// The record at the start of the bytes; none when they are too few.
std::optional<SvxTimingRecord> ReadTimingRecord(std::span<const uint8_t> ab);

class CTimingsDlg : public CDialogWithHelp
{
public:
    CTimingsDlg(CvxControlHost& host, CvxWindow* pOwner);
    ~CTimingsDlg() override { Destroy(); }
    const char* ClassName() const override { return "CTimingsDlg"; }

    int32_t Interval() const noexcept { return m_iInterval; }
    void Refresh(const SvxTimingRecord& record);
    // The user's side: the interval typed.
    void TypeInterval(std::string strText);

protected:
    bool OnInitDialog() override;
    void OnOK() override { Show(false); }
    void OnCancel() override { Show(false); }
    void OnDestroy() override;

private:
    void Restart();

    std::array<int64_t, 12> m_aiSums{};
    float m_flSum = 0;
    int32_t m_iInterval = 1;
    int32_t m_iCountdown = 1;
};

} // namespace Quillomere
