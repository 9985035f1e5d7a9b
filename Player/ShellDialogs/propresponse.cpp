// The proportional device response sheet.
#include "ShellDialogs/propresponse.h"

namespace Quillomere
{

namespace
{

constexpr uint16_t kTypeName = 2579;
constexpr uint16_t kTypeSelect = 2580;
constexpr uint16_t kTypeList = 2582;
constexpr uint16_t kAxesList = 2583;
// Rows X Trans, Y Trans, Z Trans, X Rot, Y Rot, Z Rot.
constexpr uint16_t kSensitivitySliders[] = {2596, 2597, 2598, 2599, 2646, 2645};
// The four id tables run in parallel: index k is the same axis in each of them, in kRows and in
// the response block. The slider ids are not in sequence (2599 is followed by 2646 and 2645), so a
// partner has to be looked up and cannot be computed.
constexpr uint16_t kSensitivityFields[] = {2584, 2585, 2586, 2587, 2588, 2589};
constexpr uint16_t kDeadZoneSliders[] = {2600, 2647, 2648, 2649, 2651, 2650};
constexpr uint16_t kDeadZoneFields[] = {2590, 2591, 2592, 2593, 2594, 2595};
constexpr const char* kRows[] = {"X Trans", "Y Trans", "Z Trans", "X Rot", "Y Rot", "Z Rot"};

using K = EvxControlKind;

// Rows are 16 pixels high and 20 apart: row 0 spans 64 to 80 and row 5 spans 164 to 180, inside
// the page's height of 190.
constexpr SvxRect Row(int32_t iRow, int32_t x0, int32_t x1)
{
    return {x0, 64 + 20 * iRow, x1, 80 + 20 * iRow};
}

// Makes the five controls of one axis: its name, then slider and field for the sensitivity, then
// slider and field for the dead zone. The index must be a constant, since the table is constexpr.
#define RESPONSE_ROW(i)                                                                                      \
    {K::Static, kNoControlId, kRows[i], Row(i, 8, 64)},                                                      \
        {K::Slider, kSensitivitySliders[i], "", Row(i, 68, 148)},                                            \
        {K::Edit, kSensitivityFields[i], "", Row(i, 152, 176)},                                              \
        {K::Slider, kDeadZoneSliders[i], "", Row(i, 184, 264)},                                              \
    {                                                                                                        \
        K::Edit, kDeadZoneFields[i], "", Row(i, 268, 292)                                                    \
    }

// The type's edit field and its combo box share one rectangle; OnInitPage hides the combo box, so
// the field is what shows.
constexpr SvxControlTemplate kPageControls[] = {
    {K::Static, kNoControlId, "Type", {8, 8, 48, 24}},
    {K::Edit, kTypeName, "", {52, 8, 200, 24}, false, false, true},
    {K::Button, kTypeSelect, "Select...", {208, 8, 292, 28}},
    {K::ComboBox, kTypeList, "", {52, 8, 200, 24}},
    {K::Static, kNoControlId, "No. of Simultaneous Axes", {8, 36, 160, 52}},
    {K::ComboBox, kAxesList, "", {168, 36, 220, 52}},
    RESPONSE_ROW(0),
    RESPONSE_ROW(1),
    RESPONSE_ROW(2),
    RESPONSE_ROW(3),
    RESPONSE_ROW(4),
    RESPONSE_ROW(5),
};
#undef RESPONSE_ROW
constexpr SvxShellDialogTemplate kPageTemplate{456, "Response", {0, 0, 300, 190}, kPageControls};

constexpr const char* kDeviceCaptions[] = {"Device 1", "Device 2", "Device 3"};

// The slider of a value field, and the field of a slider.
uint16_t Partner(uint16_t wId)
{
    // Works in both directions: field 2585 gives slider 2597, and 2597 gives 2585. An id outside
    // the four tables gives 0.
    for (int32_t k = 0; k < ResponseBlock::kAxes; ++k)
    {
        if (wId == kSensitivityFields[k])
            return kSensitivitySliders[k];
        if (wId == kSensitivitySliders[k])
            return kSensitivityFields[k];
        if (wId == kDeadZoneFields[k])
            return kDeadZoneSliders[k];
        if (wId == kDeadZoneSliders[k])
            return kDeadZoneFields[k];
    }
    return 0;
}

} // namespace

void CvxShellDialogs::DeviceResponseSubstitute(const std::string&)
{
    // The pages are declared before the sheet, so they are destroyed after it and the sheet does
    // not outlive a page it refers to.
    CPropResponsePage aPages[] = {{m_engine, 0}, {m_engine, 1}, {m_engine, 2}};
    const uint8_t* pbPage = m_engine.DataBlock().At(ResponseBlock::kPageByte);
    // The shell stores only 0 to 2; anything else opens the first device.
    uint32_t iStart = pbPage ? (*pbPage & 3u) : 0;
    // Two bits can still hold 3, one past the last page: a byte of 7 gives 3 and so opens page 0.
    if (iStart >= uint32_t(ResponseBlock::kDevices))
        iStart = 0;
    CProportionalControlSetupSheet sheet(m_engine.Host(), iStart);
    for (CPropResponsePage& page : aPages)
        sheet.AddPage(page);
    const int32_t iResult = sheet.DoModal();
    // A posted answer comes first, because the sheet ends with IDCANCEL in that case too and would
    // otherwise be reported as cancelled.
    if (const auto posted = sheet.PostedAnswer())
        m_engine.iAnswer = *posted;
    else
        m_engine.iAnswer = iResult == IDOK ? ShellAnswer::kOK : ShellAnswer::kCancel;
}

CProportionalControlSetupSheet::CProportionalControlSetupSheet(CvxControlHost& host, uint32_t iStartPage)
    : CPropertySheetWithQuestionMark(host, "Proportional Control Setup", nullptr, iStartPage)
{
    RemoveApplyAndHelp();
}

intptr_t CProportionalControlSetupSheet::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    // The page's Select button posts this message with the answer in lParam. It is kept for
    // DeviceResponseSubstitute, which asks for it once the sheet has closed.
    if (uMessage == DialogMessage::kDeviceSelect)
    {
        // Ends at once: the page shown is not read back.
        m_postedAnswer = int32_t(lParam);
        EndDialog(IDCANCEL);
        return 0;
    }
    return CPropertySheetWithQuestionMark::OnMessage(uMessage, wParam, lParam);
}

// iDevice must be 0 to 2: it picks the caption, the page bits and the device's place in the block.
CPropResponsePage::CPropResponsePage(IvxShellDialogEngine& engine, int32_t iDevice)
    : CPropertyPageWithHelp(engine.Host(), kPageTemplate, kDeviceCaptions[iDevice]), m_engine(engine),
      m_iDevice(iDevice)
{
    SetHelpButton(false);
}

// Asks the engine for the block on every call instead of keeping a pointer. The callers test the
// result for null before they read or write.
uint8_t* CPropResponsePage::Byte(std::ptrdiff_t iOffset) const
{
    return m_engine.DataBlock().At(iOffset);
}

void CPropResponsePage::OnInitPage()
{
    Item(kTypeName)->Enable(false);
    Item(kTypeList)->Show(false);
    CvxDialogControl& axes = *Item(kAxesList);
    // Adds the counts 0 to 6 in order, so a line's index is the count itself. OnSetActive and
    // OnKillActive rely on this when they pass the byte to and from the list.
    for (int32_t i = 0; i <= ResponseBlock::kMaxAxesCount; ++i)
        axes.AddLine(std::to_string(i), uint32_t(i));
    for (int32_t k = 0; k < ResponseBlock::kAxes; ++k)
    {
        CvxDialogControl& sensitivity = *Item(kSensitivitySliders[k]);
        // The slider ranges use the same limits that OnKillActive checks the fields against, so
        // the two must change together.
        sensitivity.SetRange(0, ResponseBlock::kMaxSensitivity);
        sensitivity.SetPageSize(1);
        sensitivity.SetLineSize(1);
        CvxDialogControl& deadZone = *Item(kDeadZoneSliders[k]);
        deadZone.SetRange(0, ResponseBlock::kMaxDeadZone);
        deadZone.SetPageSize(6);
        deadZone.SetLineSize(1);
    }
}

bool CPropResponsePage::OnSetActive()
{
    // Records the page in the low two bits only and keeps the other six: 0x85 on device 2 becomes
    // 0x86. DeviceResponseSubstitute reads these bits to choose the page it opens.
    if (uint8_t* pb = Byte(ResponseBlock::kPageByte))
        *pb = uint8_t((*pb & ~3u) | uint32_t(m_iDevice));
    std::string strType;
    // The name ends at a zero byte, after 15 characters or at the block's end, whichever comes
    // first.
    for (size_t i = 0; i < ResponseBlock::kTypeNameShown; ++i)
    {
        const uint8_t* pb = Byte(ResponseBlock::kTypeName + std::ptrdiff_t(i));
        if (!pb || *pb == 0)
            break;
        strType += char(*pb);
    }
    Item(kTypeName)->SetText(strType);
    // A device takes 13 bytes: six sensitivities, six dead zones and the axis count. For device 1
    // they start at 47, 53 and 59.
    const std::ptrdiff_t iBase = ResponseBlock::kDeviceStride * m_iDevice;
    const uint8_t* pbAxes = Byte(ResponseBlock::kAxesCount + iBase);
    // A missing byte or a count above 6 shows as no choice, and OnKillActive then leaves the byte
    // alone.
    Item(kAxesList)->SetCurrent(pbAxes && *pbAxes <= ResponseBlock::kMaxAxesCount ? *pbAxes : -1);
    for (int32_t k = 0; k < ResponseBlock::kAxes; ++k)
    {
        const uint8_t* pbSensitivity = Byte(ResponseBlock::kSensitivity + iBase + k);
        const uint8_t* pbDeadZone = Byte(ResponseBlock::kDeadZone + iBase + k);
        const int32_t iSensitivity = pbSensitivity ? *pbSensitivity : 0;
        const int32_t iDeadZone = pbDeadZone ? *pbDeadZone : 0;
        Item(kSensitivitySliders[k])->SetPos(iSensitivity);
        Item(kSensitivityFields[k])->SetText(std::to_string(iSensitivity));
        Item(kDeadZoneSliders[k])->SetPos(iDeadZone);
        Item(kDeadZoneFields[k])->SetText(std::to_string(iDeadZone));
    }
    return true;
}

// Checks all the fields before it writes a byte, so one bad value leaves the whole block
// unchanged. False reports that the page's values were refused, after a message with the allowed
// range.
bool CPropResponsePage::OnKillActive()
{
    int32_t aiSensitivity[ResponseBlock::kAxes];
    int32_t aiDeadZone[ResponseBlock::kAxes];
    for (int32_t k = 0; k < ResponseBlock::kAxes; ++k)
    {
        const auto sensitivity = FieldWholeNumber(Item(kSensitivityFields[k])->Text());
        if (!sensitivity || *sensitivity < 0 || *sensitivity > ResponseBlock::kMaxSensitivity)
        {
            m_engine.RangeMessage(RangeMessageText(0, ResponseBlock::kMaxSensitivity));
            return false;
        }
        const auto deadZone = FieldWholeNumber(Item(kDeadZoneFields[k])->Text());
        if (!deadZone || *deadZone < 0 || *deadZone > ResponseBlock::kMaxDeadZone)
        {
            m_engine.RangeMessage(RangeMessageText(0, ResponseBlock::kMaxDeadZone));
            return false;
        }
        // Values are held here until every row has passed.
        aiSensitivity[k] = *sensitivity;
        aiDeadZone[k] = *deadZone;
    }
    const std::ptrdiff_t iBase = ResponseBlock::kDeviceStride * m_iDevice;
    for (int32_t k = 0; k < ResponseBlock::kAxes; ++k)
    {
        if (uint8_t* pb = Byte(ResponseBlock::kSensitivity + iBase + k))
            *pb = uint8_t(aiSensitivity[k]);
        if (uint8_t* pb = Byte(ResponseBlock::kDeadZone + iBase + k))
            *pb = uint8_t(aiDeadZone[k]);
    }
    // With no line chosen the index is negative, and the stored count stays.
    const int32_t iAxes = Item(kAxesList)->Current();
    if (uint8_t* pb = Byte(ResponseBlock::kAxesCount + iBase); pb && iAxes >= 0)
        *pb = uint8_t(iAxes);
    return true;
}

void CPropResponsePage::OnCommand(uint16_t wId)
{
    // Posted to the sheet, whose OnMessage keeps the answer and ends the dialog; the page does not
    // close the sheet itself.
    if (wId == kTypeSelect && Sheet())
        PostWindowMessage(*Sheet(), DialogMessage::kDeviceSelect, 0, ShellAnswer::kNext);
}

void CPropResponsePage::OnEditChange(uint16_t wId)
{
    // An id without a partner, such as the type name's, must not move anything, hence the tests
    // for null and for a slider.
    CvxDialogControl* pSlider = Item(Partner(wId));
    if (!pSlider || pSlider->Kind() != EvxControlKind::Slider)
        return;
    // An empty text, or one with other characters that gives no number, leaves the slider where it
    // is, so it does not jump while a value is being retyped.
    const std::string& strText = Item(wId)->Text();
    if (const auto value = FieldWholeNumber(strText))
        pSlider->SetPos(*value);
    else if (!strText.empty() && strText.find_first_not_of("0123456789") == std::string::npos)
        pSlider->SetPos(pSlider->RangeMax()); // too many digits for a number: above the range
}

// The other half of the pairing: the slider's position is written into its field, and the field's
// text is what OnKillActive reads and stores.
void CPropResponsePage::OnSlide(uint16_t wId)
{
    CvxDialogControl* pSlider = Item(wId);
    if (CvxDialogControl* pField = Item(Partner(wId)); pField && pSlider->Kind() == EvxControlKind::Slider)
        pField->SetText(std::to_string(pSlider->Pos()));
}

} // namespace Quillomere
