// The object property viewer, the active views list, the silenced question, the page about further
// worlds, the end-of-load hook and the text metrics.
#include "ShellDialogs/objectprops.h"

#include "Core/base/numfmt.h"
#include "Engine/bytes.h"
#include "Shell/profile.h"

#include <algorithm>

namespace Quillomere
{

namespace
{

using K = EvxControlKind;

// Its id lies above kPropertyHelpLimit, so a help request on this box goes to the base class and
// not to the property help context.
constexpr uint16_t kViewerCheck = 2911;
constexpr SvxControlTemplate kViewerControls[] = {
    {K::CheckBox, kViewerCheck, "", {8, 8, 120, 24}},
    {K::Button, IDOK, "OK", {160, 8, 230, 28}},
    {K::Button, IDCANCEL, "Cancel", {240, 8, 310, 28}},
};
constexpr SvxShellDialogTemplate kViewerTemplate{491, "Properties", {100, 100, 420, 160}, kViewerControls};

constexpr uint16_t kViewList = 1688;
constexpr SvxControlTemplate kViewsControls[] = {
    {K::ListBox, kViewList, "", {8, 8, 192, 160}},
};
constexpr SvxShellDialogTemplate kViewsTemplate{176, "Active Viewpoints", {60, 60, 260, 236}, kViewsControls};
// String 61525.
constexpr const char* kViewFormat = "View ";

constexpr uint16_t kQuestionText = 2793;
constexpr uint16_t kQuestionCheck = 2792;
constexpr SvxControlTemplate kQuestionControls[] = {
    {K::Static, kQuestionText, "", {8, 8, 312, 64}},
    {K::CheckBox, kQuestionCheck, "&Do not show this dialog again", {8, 70, 240, 86}},
    {K::Button, IDYES, "&Yes", {168, 92, 238, 114}},
    {K::Button, IDNO, "&No", {244, 92, 314, 114}},
};
constexpr SvxShellDialogTemplate kQuestionTemplate{
    551, "Information", {120, 120, 442, 242}, kQuestionControls};

constexpr SvxControlTemplate kMoreControls[] = {
    {K::Static,
     kNoControlId,
     "Further worlds to explore are published regularly. Look for them at your usual source of worlds, "
     "or ask the people who gave you this one.",
     {8, 8, 312, 80}},
    {K::Button, IDOK, "Close", {244, 88, 314, 110}},
};
constexpr SvxShellDialogTemplate kMoreTemplate{
    258, "More Virtual Worlds", {120, 120, 442, 238}, kMoreControls};

constexpr uint32_t kNoStatusClose = 0x10;

// The measures start as zeros, so SetMetricsFont has to run before a property viewer opens;
// otherwise the rows get no height, no gaps and no margins.
CvxTextMetrics g_metrics;

} // namespace

// Text metrics.

void CvxTextMetrics::SetMetricsFont(const SvxFontMetrics& font)
{
    m_font = font;
    const int32_t w = font.iAverageWidth;
    const int32_t h = font.iHeight;
    // The entries stand in EvxMeasure order because Measure indexes with the enumerator, so a new
    // measure needs the same place in both. Products are formed before the truncating division:
    // with w = 6 and h = 13, RowHeight is 156 / 8 = 19, LabelOffset (19 - 13) / 2 = 3, RowGap 26 /
    // 8 = 3 and ColumnGap 42 / 4 = 10.
    m_aiMeasures = {w,           h,          w,
                    h * 4 / 8,   w * 50 / 4, h * 12 / 8,
                    h * 14 / 8,  h,          (h * 12 / 8 - h) / 2,
                    h * 100 / 8, h * 2 / 8,  w * 7 / 4,
                    h * 7 / 8};
}

// An estimate: each byte counts as one average character, so five bytes at width 6 give 30. The
// length is capped at 1048576 before the cast, which keeps a huge size from wrapping to a negative
// width.
int32_t CvxTextMetrics::TextWidth(std::string_view str) const noexcept
{
    return int32_t(std::min<size_t>(str.size(), 1u << 20)) * m_font.iAverageWidth;
}

CvxTextMetrics& TextMetrics()
{
    return g_metrics;
}

void SetMetricsFont(const SvxFontMetrics& font)
{
    g_metrics.SetMetricsFont(font);
}

// The property viewer.

CPropertyViewerDlg::CPropertyViewerDlg(CvxControlHost& host, CvxWindow* pParent,
                                       std::vector<SvxObjectProperty> aProperties)
    : CDialogWithHelp(host, kViewerTemplate, pParent), m_aProperties(std::move(aProperties))
{
}

// Ids run on from kFirstPropertyId in creation order, and a labelled row takes two: a flag
// followed by a text gives check box 256, label 257 and edit 258. The one-pixel rectangle is a
// placeholder until OnInitDialog knows the layout.
CvxDialogControl& CPropertyViewerDlg::MakeControl(EvxControlKind eKind, std::string strText)
{
    const SvxControlTemplate tmpl{eKind, m_wNextId++, strText, {0, 0, 1, 1}};
    auto p = std::make_unique<CvxDialogControl>(Host(), tmpl);
    p->Create(this, tmpl.rc, true);
    m_apRows.push_back(std::move(p));
    // The reference outlasts later growth of m_apRows, since the vector moves only the owning
    // pointers and not the controls.
    return *m_apRows.back();
}

// Searches the run-time rows alone, so the template's own buttons and check box are not found
// here. The pointer dies with the row in OnDestroy.
CvxDialogControl* CPropertyViewerDlg::RowControl(uint16_t wId) const noexcept
{
    for (const auto& p : m_apRows)
        if (p->Id() == wId)
            return p.get();
    return nullptr;
}

// Works in passes: make the controls and find the widest label, place the rows, then push the
// template's controls below them. Placing cannot be merged into the first pass, because the value
// column starts right of the widest label, which is known only after the last property.
bool CPropertyViewerDlg::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    const CvxTextMetrics& metrics = TextMetrics();
    using M = EvxMeasure;
    // Borrowed pointers into m_apRows. A null pLabel marks a flag, whose check box carries its own
    // caption and spans the full width; fDropDown asks for the extra height of a list.
    struct SvxRow
    {
        CvxDialogControl* pLabel;
        CvxDialogControl* pValue;
        bool fDropDown;
    };
    std::vector<SvxRow> aRows;
    int32_t cxLabels = 0;
    for (const SvxObjectProperty& property : m_aProperties)
    {
        using T = SvxObjectProperty::Type;
        if (property.eType == T::Flag)
        {
            CvxDialogControl& check = MakeControl(K::CheckBox, property.strName);
            check.SetCheck(property.iValue != 0);
            aRows.push_back({nullptr, &check, false});
            // Flag captions stay out of cxLabels, so a long one does not push the value column to
            // the right.
            continue;
        }
        CvxDialogControl& label = MakeControl(K::Static, property.strName);
        cxLabels = std::max(cxLabels, metrics.TextWidth(property.strName));
        // Choices count only for Text; an Integer or Real gets an edit box even if it has some.
        if (property.eType == T::Text && !property.astrChoices.empty())
        {
            CvxDialogControl& list = MakeControl(K::ComboBox, "");
            int32_t iCurrent = -1;
            for (const std::string& strChoice : property.astrChoices)
            {
                const int32_t i = list.AddLine(strChoice, uint32_t(list.Lines().size()));
                // With duplicate choices the first match wins. A text that matches none leaves
                // iCurrent at -1, so no line is made current.
                if (strChoice == property.strText && iCurrent < 0)
                    iCurrent = i;
            }
            list.SetCurrent(iCurrent);
            aRows.push_back({&label, &list, true});
            continue;
        }
        std::string strValue;
        if (property.eType == T::Integer)
            strValue = std::to_string(property.iValue);
        else if (property.eType == T::Real)
            strValue = CvxFormatG(property.dValue);
        else
            strValue = property.strText;
        CvxDialogControl& edit = MakeControl(K::Edit, std::move(strValue));
        // The limit is one less than cMaxLength: 32 lets 31 characters in. A value of 0 or 1 sets
        // no limit at all.
        if (property.eType == T::Text && property.cMaxLength > 1)
            edit.SetLimitText(size_t(property.cMaxLength - 1));
        aRows.push_back({&label, &edit, false});
    }

    const int32_t cxClient = ClientRect().Width();
    const int32_t xLeft = metrics.Measure(M::LeftMargin);
    // Clamped so that a client area narrower than its margins gives an empty row and not one whose
    // right edge lies left of its left.
    const int32_t xRight = std::max(xLeft, cxClient - metrics.Measure(M::LeftMargin));
    const int32_t xValue = xLeft + cxLabels + metrics.Measure(M::ColumnGap);
    int32_t y = metrics.Measure(M::TopMargin);
    for (const SvxRow& row : aRows)
    {
        // With h = 13 a plain row is 19 high and a drop-down row 19 + 162 = 181. The extra height
        // also moves y on, so the next row starts below the space kept for the list.
        const int32_t cyRow =
            metrics.Measure(M::RowHeight) + (row.fDropDown ? metrics.Measure(M::ListExtra) : 0);
        if (row.pLabel)
        {
            const int32_t yLabel = y + metrics.Measure(M::LabelOffset);
            row.pLabel->Move({xLeft, yLabel, xLeft + cxLabels, yLabel + metrics.Measure(M::LabelHeight)});
            row.pValue->Move({xValue, y, std::max(xValue, xRight), y + cyRow});
        }
        else
            row.pValue->Move({xLeft, y, xRight, y + metrics.Measure(M::RowHeight)});
        y += cyRow + metrics.Measure(M::RowGap);
    }
    // The template's own controls go below the rows, and the dialog grows to hold them, keeping its width.
    int32_t yBottom = y;
    for (const uint16_t wId : {kViewerCheck, uint16_t(IDOK), uint16_t(IDCANCEL)})
        if (CvxDialogControl* pControl = Item(wId))
        {
            // WindowRect is in screen coordinates while Move places a child in client ones, hence
            // the conversion. Only the top changes: the three controls share y and keep their x
            // and size, so the tallest decides yBottom.
            const SvxRect rc = pControl->WindowRect();
            const SvxPoint pt = ScreenToClient(rc.TopLeft());
            pControl->Move(SvxRect::FromSize({pt.x, y}, rc.Size()));
            yBottom = std::max(yBottom, y + rc.Height());
        }
    const SvxRect rcWindow = WindowRect();
    Move({rcWindow.left, rcWindow.top, rcWindow.right,
          rcWindow.top + yBottom + metrics.Measure(M::BottomMargin)});
    return fResult;
}

intptr_t CPropertyViewerDlg::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    // Ids below 512 share one help context, which takes in rows 256 to 511 and also OK and Cancel.
    // A null record, another kind of item or a higher id falls through to the base class.
    if (uMessage == DialogMessage::kHelp)
        if (const auto* pInfo = reinterpret_cast<const SvxHelpInfo*>(lParam);
            pInfo && pInfo->eKind == SvxHelpInfo::Kind::Window)
            if (const auto* pControl = dynamic_cast<const CvxDialogControl*>(pInfo->pItem);
                pControl && pControl->Id() < kPropertyHelpLimit)
            {
                CallDialogHelp(kPropertyHelpContext);
                return 1;
            }
    return CDialogWithHelp::OnMessage(uMessage, wParam, lParam);
}

// Restarting the ids at 256 lets a reopened viewer number its rows as before; m_aProperties is
// kept, so they can be built again.
void CPropertyViewerDlg::OnDestroy()
{
    for (const auto& p : m_apRows)
        p->Destroy();
    m_apRows.clear();
    m_wNextId = kFirstPropertyId;
    CDialogWithHelp::OnDestroy();
}

void ShowObjectProperties(IvxSetupEngine& engine, uint32_t iObject, bool fQuiet)
{
    std::vector<SvxObjectProperty> aProperties;
    // An object number above the limit, an unknown kind or a kind below 31 leaves the list empty
    // and so ends in the same message as an object with no properties.
    if (iObject <= kLastObjectNumber)
        if (const auto kind = engine.ObjectKind(iObject); kind && *kind >= kFirstKindWithProperties)
            aProperties = engine.ObjectProperties(iObject);
    if (aProperties.empty())
    {
        if (!fQuiet)
            engine.MessageBox(std::string(kNoPropertiesText), false);
        return;
    }
    const std::string strName(kNoPropertiesSetting);
    const uint32_t uSilenced = GetSettingNumber(std::string(kPreferencesSection).c_str(), strName.c_str(), 0);
    // The stored setting holds back the viewer itself, but only for a quiet request: with it set,
    // holding Alt or asking with fQuiet false still opens the dialog.
    if (uSilenced != 0 && !engine.AltHeld() && fQuiet)
        return;
    CPropertyViewerDlg(engine.Host(), engine.MainFrame(), std::move(aProperties)).DoModal();
}

int32_t StartFileImport(IvxSetupEngine& engine, const char*, std::span<const uint8_t> abFileInfo,
                        uint32_t uFlags)
{
    // The size is tested before the load, so a record shorter than four bytes counts as no load
    // and is never read.
    const bool fPresent = abFileInfo.size() >= 4 && LoadU32(abFileInfo.data()) != 0;
    if (fPresent && !(uFlags & kNoStatusClose))
        engine.CloseStatusDialog();
    return 0;
}

// Active views.

CActiveViews::CActiveViews(IvxSetupEngine& engine, CvxWindow* pParent)
    : CDialogWithHelp(engine.Host(), kViewsTemplate, pParent), m_engine(engine)
{
}

void CActiveViews::Open()
{
    // A new window fills its list in OnInitDialog, so this branch returns without a second Fill.
    if (!m_engine.fActiveViews || !Exists())
    {
        CreateModeless();
        return;
    }
    Fill();
    GiveFocus(kViewList);
}

bool CActiveViews::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    m_engine.fActiveViews = true;
    Fill();
    return fResult;
}

// Needs the window's list control to exist. Clearing first keeps a refill from doubling the lines.
// Empty slots are skipped: views in slots 0 and 3 give "View 1" and "View 4", with 0 and 3 as line
// data.
void CActiveViews::Fill()
{
    CvxDialogControl& list = *Item(kViewList);
    list.Lines().clear();
    for (int32_t iSlot = 0; iSlot < int32_t(kViewSlots); ++iSlot)
        if (m_engine.HasView(iSlot))
            list.AddLine(kViewFormat + std::to_string(iSlot + 1), uint32_t(iSlot));
}

void CActiveViews::SelectLine(int32_t iLine)
{
    CvxDialogControl& list = *Item(kViewList);
    list.SetCurrent(iLine);
    if (iLine >= 0 && size_t(iLine) < list.Lines().size())
        m_engine.SelectViewByIndex(int32_t(list.Lines()[size_t(iLine)].uData));
}

// The window is modeless, so it is destroyed here and no modal loop is ended.
void CActiveViews::OnCancel()
{
    m_engine.fActiveViews = false;
    Destroy();
}

// Clears the flag again for a window destroyed without OnCancel; otherwise the engine would go on
// reporting it as open.
void CActiveViews::OnDestroy()
{
    m_engine.fActiveViews = false;
    CDialogWithHelp::OnDestroy();
}

// The silenced question.

CDoNotShowAgainDlg::CDoNotShowAgainDlg(CvxControlHost& host, CvxWindow* pParent, std::string strText,
                                       std::string strSetting, int32_t iSilencedAnswer)
    : CvxShellDialog(host, kQuestionTemplate, pParent), m_strText(std::move(strText)),
      m_strSetting(std::move(strSetting)), m_iSilencedAnswer(iSilencedAnswer),
      m_fSilenced(GetSettingNumber(std::string(kPreferencesSection).c_str(), m_strSetting.c_str(), 0) != 0)
{
}

// The setting is read once, in the constructor, and Answer updates the member, so asking the same
// object again respects a fresh tick.
int32_t CDoNotShowAgainDlg::DoModal()
{
    if (m_fSilenced)
        return m_iSilencedAnswer;
    const int32_t iResult = CvxShellDialog::DoModal();
    // Leaving the question any other way counts as its default button.
    return iResult == IDYES ? IDYES : IDNO;
}

bool CDoNotShowAgainDlg::OnInitDialog()
{
    const bool fResult = CvxShellDialog::OnInitDialog();
    Item(kQuestionText)->SetText(m_strText);
    Item(kQuestionCheck)->SetCheck(m_fSilenced);
    return fResult;
}

// The tick is stored with Yes and No alike, but the choice is not: later silenced calls return
// m_iSilencedAnswer, even if the user ticked the box and chose the other button. The box is read
// before EndDialog, while the dialog is still up.
void CDoNotShowAgainDlg::Answer(int32_t iAnswer)
{
    m_fSilenced = Item(kQuestionCheck)->IsChecked();
    SetSettingNumber(std::string(kPreferencesSection).c_str(), m_strSetting.c_str(), m_fSilenced ? 1 : 0);
    EndDialog(iAnswer);
}

// Other ids bypass Answer, so leaving through them does not store the tick, and DoModal reports
// IDNO.
void CDoNotShowAgainDlg::OnCommand(uint16_t wId)
{
    if (wId == IDYES || wId == IDNO)
        Answer(wId);
    else
        CvxShellDialog::OnCommand(wId);
}

CMoreVirtual::CMoreVirtual(CvxControlHost& host, CvxWindow* pParent)
    : CDialogWithHelp(host, kMoreTemplate, pParent)
{
}

} // namespace Quillomere
