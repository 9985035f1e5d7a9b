// The timings window and the substitutes that open, refresh and close it.
#include "ShellDialogs/timings.h"

#include "Engine/bytes.h"
#include "Shell/profile.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace Quillomere
{

namespace
{

using K = EvxControlKind;
using namespace TimingsControl;

// The order must match kFields, since one index picks both the label and the value of a row. Row
// 11 has an empty label: it continues the Facets row with the facets per second.
constexpr const char* kLabels[] = {"OS:",   "Move:", "RXL:",   "Proc:",   "Sort:", "Copy:",  "Horz:",
                                   "Draw:", "Inst:", "Total:", "Facets:", "",      "Frames:"};

// Yields two templates, a label and its value field, in rows 18 apart. Row 12 spans 224 to 240 and
// so ends just above the interval's line at 250.
#define TIMINGS_ROW(i)                                                                                       \
    {K::Static, kNoControlId, kLabels[i], {8, 8 + 18 * (i), 60, 24 + 18 * (i)}},                             \
    {                                                                                                        \
        K::Static, kFields[i], "",                                                                           \
        {                                                                                                    \
            64, 8 + 18 * (i), 140, 24 + 18 * (i)                                                             \
        }                                                                                                    \
    }
constexpr SvxControlTemplate kTimingsControls[] = {
    TIMINGS_ROW(0),
    TIMINGS_ROW(1),
    TIMINGS_ROW(2),
    TIMINGS_ROW(3),
    TIMINGS_ROW(4),
    TIMINGS_ROW(5),
    TIMINGS_ROW(6),
    TIMINGS_ROW(7),
    TIMINGS_ROW(8),
    TIMINGS_ROW(9),
    TIMINGS_ROW(10),
    TIMINGS_ROW(11),
    TIMINGS_ROW(12),
    {K::Static, kNoControlId, "Update every", {8, 250, 90, 266}},
    {K::Edit, kUpdateEvery, "", {94, 250, 130, 266}},
    {K::Static, kNoControlId, "frames", {134, 250, 180, 266}},
};
#undef TIMINGS_ROW
constexpr SvxShellDialogTemplate kTimingsTemplate{574, "Timings", {40, 40, 230, 320}, kTimingsControls};

// The leading whole number of the text, as "%d" reads it; none when there is none.
std::optional<int32_t> LeadingNumber(std::string_view str)
{
    while (!str.empty() && (str.front() == ' ' || str.front() == '\t'))
        str.remove_prefix(1);
    // std::from_chars accepts a minus sign but not a plus, so the plus is skipped here.
    if (str.starts_with('+'))
        str.remove_prefix(1);
    int32_t i = 0;
    const auto [p, ec] = std::from_chars(str.data(), str.data() + str.size(), i);
    // A number too large for 32 bits counts as none, like text without digits. Trailing text is
    // ignored: "12 x" gives 12.
    if (ec != std::errc() || p == str.data())
        return std::nullopt;
    return i;
}

} // namespace

std::optional<SvxTimingRecord> ReadTimingRecord(std::span<const uint8_t> ab)
{
    // Twelve integers and a float of four bytes each make 52. A longer block is accepted and its
    // rest ignored.
    if (ab.size() < SvxTimingRecord::kBytes)
        return std::nullopt;
    SvxTimingRecord record;
    for (size_t i = 0; i < record.aiValues.size(); ++i)
        record.aiValues[i] = LoadI32(&ab[4 * i]);
    // Bytes 48 to 51 are the bits of a float, so they are reinterpreted; converting the integer's
    // value would give another number.
    record.flFramesPerSecond = std::bit_cast<float>(LoadU32(&ab[48]));
    return record;
}

CTimingsDlg::CTimingsDlg(CvxControlHost& host, CvxWindow* pOwner)
    : CDialogWithHelp(host, kTimingsTemplate, pOwner)
{
}

bool CTimingsDlg::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    const std::string strName(kTimingsSetting);
    // The setting is unsigned, so the frozen value -12345 is stored as 4294954951, and this cast
    // turns it back.
    m_iInterval = int32_t(GetSettingNumber(std::string(kPreferencesSection).c_str(), strName.c_str(), 1));
    // The settings are outside input: an interval that is not positive freezes, as one typed would.
    if (m_iInterval <= 0)
        m_iInterval = kTimingsFrozen;
    Item(kUpdateEvery)->SetText(std::to_string(m_iInterval));
    // The countdown still has its initial 1 and must take over the interval just read.
    Restart();
    return fResult;
}

// OK and Cancel only hide the window, so the interval is saved here, when the window is destroyed.
void CTimingsDlg::OnDestroy()
{
    const std::string strName(kTimingsSetting);
    SetSettingNumber(std::string(kPreferencesSection).c_str(), strName.c_str(), uint32_t(m_iInterval));
    CDialogWithHelp::OnDestroy();
}

// With a frozen interval the countdown becomes kTimingsFrozen too, which is what Refresh tests.
void CTimingsDlg::Restart()
{
    m_iCountdown = m_iInterval;
    m_aiSums = {};
    m_flSum = 0;
}

// Typing 0, a negative number or no number freezes the display, and the text stays as typed. The
// restart drops the sums so far, so that no average mixes two intervals.
void CTimingsDlg::TypeInterval(std::string strText)
{
    Item(kUpdateEvery)->SetText(std::move(strText));
    const auto value = LeadingNumber(Item(kUpdateEvery)->Text());
    m_iInterval = value && *value > 0 ? *value : kTimingsFrozen;
    Restart();
}

void CTimingsDlg::Refresh(const SvxTimingRecord& record)
{
    if (m_iCountdown == kTimingsFrozen)
        return;
    // The sums are 64-bit, so adding up many 32-bit timings does not overflow.
    for (size_t i = 0; i < m_aiSums.size(); ++i)
        m_aiSums[i] += record.aiValues[i];
    m_flSum += record.flFramesPerSecond;
    // With an interval of 3 the countdown meets this test as 3, 2 and 1: two calls only add, and
    // the third shows the averages. With 1 every call shows them.
    if (m_iCountdown-- > 1)
        return;
    const int32_t n = m_iInterval;
    // Integer division drops the fraction: a sum of 10 over 4 frames shows 2.
    for (size_t i = 0; i < m_aiSums.size(); ++i)
        Item(kFields[i])->SetText(std::to_string(m_aiSums[i] / n));
    char sz[48];
    std::snprintf(sz, sizeof sz, "%4.1f", double(m_flSum / float(n)));
    // Field 12 is outside the loop because its sum is a float, shown with one decimal.
    Item(kFields[12])->SetText(sz);
    Restart();
}

// Each request opens the window if there is none and feeds it one record. A window the user has
// hidden is ended instead of fed, and only a later request opens a new one.
void CvxShellDialogs::Timings(const std::string& strName)
{
    if (m_pTimings && (!m_pTimings->Exists() || !m_pTimings->IsShown()))
    {
        // The user closed the window: the request ends it.
        TimingsClose(strName);
        return;
    }
    if (!m_pTimings)
    {
        m_pTimings = std::make_unique<CTimingsDlg>(m_engine.Host(), m_engine.MainFrame());
        if (!m_pTimings->CreateModeless())
        {
            // Dropping the object lets the next request try again; kept, it would be taken for a
            // window the user had closed.
            m_pTimings.reset();
            return;
        }
        m_pTimings->Show(true);
    }
    // A block too short for a record leaves the window and its sums as they are.
    if (const auto record = ReadTimingRecord(m_engine.DataBlock().Data()))
        m_pTimings->Refresh(*record);
}

// Serves both the closing request and a window the user has closed; with no window the reset does
// nothing. Clearing the flag lets requests discard pending input again, and the answer waits in
// the engine for FindShellDialog to hand over.
void CvxShellDialogs::TimingsClose(const std::string&)
{
    m_pTimings.reset();
    m_engine.uDisplayFlags &= ~kDisplayKeepInput;
    m_engine.iAnswer = ShellAnswer::kCancel;
}

} // namespace Quillomere
