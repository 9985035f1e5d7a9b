// The shell's dialogs in pop-up windows of the frame: pictures, input and modal runs.
#include "ShellDialogs/framepopups.h"

#include "ShellDialogs/painter.h"

#include <algorithm>
#include <chrono>

namespace Quillomere
{

namespace
{

// X key symbols of the keys a dialog answers to.
constexpr uint32_t kKeyBackSpace = 0xFF08;
constexpr uint32_t kKeyTab = 0xFF09;
constexpr uint32_t kKeyReturn = 0xFF0D;
constexpr uint32_t kKeyEscape = 0xFF1B;
constexpr uint32_t kKeyLeft = 0xFF51;
constexpr uint32_t kKeyUp = 0xFF52;
constexpr uint32_t kKeyRight = 0xFF53;
constexpr uint32_t kKeyDown = 0xFF54;
constexpr uint32_t kKeyDelete = 0xFFFF;
constexpr uint32_t kKeyKeypadEnter = 0xFF8D;

// Two clicks on one list line this close together are a double click.
constexpr uint64_t kDoubleClickMs = 500;
// How long a modal run waits for input at a time before looking at its dialog again.
constexpr int32_t kModalWaitMs = 100;

// The steady clock is not moved when the system time is set, so differences between two readings
// are reliable; a single reading means nothing by itself.
uint64_t NowMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Decides by run-time type which of the host's top-level windows get a pop-up; Refresh passes over
// the others.
bool IsShellTopLevel(CvxWindow& window)
{
    return dynamic_cast<CvxShellDialog*>(&window) || dynamic_cast<CPropertySheetBase*>(&window);
}

bool HasEnded(CvxWindow& window)
{
    // Existence is asked first, so a window that no longer exists counts as ended before its own
    // state is asked for. An existing window of neither type never counts as ended.
    if (!window.Exists())
        return true;
    if (auto* pDialog = dynamic_cast<CvxShellDialog*>(&window))
        return pDialog->HasEnded();
    if (auto* pSheet = dynamic_cast<CPropertySheetBase*>(&window))
        return pSheet->HasEnded();
    return false;
}

std::string TitleOf(CvxWindow& window)
{
    if (auto* pDialog = dynamic_cast<CvxShellDialog*>(&window))
        return pDialog->Caption();
    if (auto* pSheet = dynamic_cast<CPropertySheetBase*>(&window))
        return pSheet->Caption();
    return {};
}

// A command of a control: a dialog's or a page's press.
void PressIn(CvxWindow* pOwner, CvxDialogControl& control)
{
    // A null owner matches neither cast, so a control outside a dialog or page does nothing here.
    if (auto* pDialog = dynamic_cast<CvxShellDialog*>(pOwner))
        pDialog->Press(control.Id());
    else if (auto* pPage = dynamic_cast<CPropertyPageWithHelp*>(pOwner))
    {
        // A page's check box is flipped before Press, so the page's handler already sees the new
        // state. For a dialog only Press is called, and its check box is not flipped here.
        if (control.Kind() == EvxControlKind::CheckBox)
            control.SetCheck(!control.IsChecked());
        pPage->Press(control.Id());
    }
}

// A page gets the text through Type, so that its own handling of typed text runs; with any other
// owner, or none, the control is set directly.
void SetTextIn(CvxWindow* pOwner, CvxDialogControl& control, std::string strText)
{
    if (auto* pPage = dynamic_cast<CPropertyPageWithHelp*>(pOwner))
        pPage->Type(control.Id(), std::move(strText));
    else
        control.SetText(std::move(strText));
}

// Split like SetTextIn: a page gets the new position through Slide, otherwise the control is moved
// directly.
void SlideIn(CvxWindow* pOwner, CvxDialogControl& control, int32_t iPos)
{
    if (auto* pPage = dynamic_cast<CPropertyPageWithHelp*>(pOwner))
        pPage->Slide(control.Id(), iPos);
    else
        control.SetPos(iPos);
}

// The dialog or page a control belongs to.
CvxWindow* OwnerOf(CvxDialogControl& control)
{
    // The walk starts at the parent and stops at the nearest match, so a control on a page of a
    // sheet yields the page. A sheet itself is not accepted as an owner.
    for (CvxWindow* p = control.Parent(); p; p = p->Parent())
        if (dynamic_cast<CvxShellDialog*>(p) || dynamic_cast<CPropertyPageWithHelp*>(p))
            return p;
    return nullptr;
}

// The controls that take the focus, in the order Tab visits them.
void FocusableControls(CvxWindow& window, std::vector<CvxDialogControl*>& a)
{
    // Goes depth first in child order and appends to the list, so callers pass an empty one.
    // Controls are leaves here: their own children are not searched.
    for (CvxWindow* pChild : window.Children())
    {
        // Skipping a hidden window skips everything inside it, so controls on a hidden page are
        // not reached by Tab.
        if (!pChild->IsShown())
            continue;
        if (auto* pControl = dynamic_cast<CvxDialogControl*>(pChild))
        {
            if (pControl->Kind() != EvxControlKind::Static && pControl->IsEnabled())
                a.push_back(pControl);
        }
        else
            FocusableControls(*pChild, a);
    }
}

} // namespace

CvxFramePopups::CvxFramePopups(CvxFrameUi& ui, CvxControlHost& host) : m_ui(ui), m_host(host) {}

CvxFramePopups::~CvxFramePopups()
{
    // Closes the pop-ups still open. It works through the references taken in the constructor, so
    // the frame layer must outlive this object.
    for (const auto& [pWindow, shown] : m_mapShown)
        m_ui.ClosePopup(shown.iPopup);
}

int32_t CvxFramePopups::PopupOf(const CvxWindow& window) const
{
    const auto it = m_mapShown.find(const_cast<CvxWindow*>(&window));
    // Zero can stand for no pop-up because numbering starts at 1.
    return it != m_mapShown.end() ? it->second.iPopup : 0;
}

CvxWindow* CvxFramePopups::WindowOf(int32_t iPopup) const
{
    // Only a window the host still has: a dialog that went is never touched.
    for (CvxWindow* pWindow : m_host.TopLevelWindows())
    {
        const auto it = m_mapShown.find(pWindow);
        if (it != m_mapShown.end() && it->second.iPopup == iPopup)
            return pWindow;
    }
    return nullptr;
}

void CvxFramePopups::Present(CvxWindow& window, SvxShown& shown, bool fAlways)
{
    // Counts every painting, including those whose picture turns out unchanged and is not sent.
    ++m_cPaints;
    const CvxCanvas canvas = PaintShellWindow(window, shown.pFocus ? shown.pFocus->Id() : shown.wFocus);
    std::vector<uint8_t> ab = RgbOfCanvas(canvas);
    // An unchanged picture is not sent again. An expose event passes fAlways, since the pop-up
    // then needs its pixels even though they are the same as before.
    if (!fAlways && ab == shown.abLast)
        return;
    m_ui.PresentPopup(shown.iPopup, ab.data(), canvas.Width(), canvas.Height());
    shown.abLast = std::move(ab);
}

// Works in three steps: collect the windows that should be visible, close the pop-ups of the rest,
// then open what is new and repaint. HandleEvent calls it after input and RunModal before waiting
// for input.
void CvxFramePopups::Refresh()
{
    std::vector<CvxWindow*> apShown;
    for (CvxWindow* pWindow : m_host.TopLevelWindows())
        if (pWindow->IsShown() && IsShellTopLevel(*pWindow) && !HasEnded(*pWindow))
            apShown.push_back(pWindow);
    for (auto it = m_mapShown.begin(); it != m_mapShown.end();)
    {
        // The stored pointer is only compared, never followed, because its window may already be
        // gone.
        if (std::find(apShown.begin(), apShown.end(), it->first) == apShown.end())
        {
            m_ui.ClosePopup(it->second.iPopup);
            it = m_mapShown.erase(it);
        }
        else
            ++it;
    }
    for (CvxWindow* pWindow : apShown)
    {
        auto it = m_mapShown.find(pWindow);
        if (it == m_mapShown.end())
        {
            SvxShown shown;
            // Numbers are not reused, so a late event for a closed pop-up finds no window instead
            // of reaching a newer one. If opening fails, nothing is stored and the next Refresh
            // tries again under a new number.
            shown.iPopup = m_iNextPopup++;
            if (!m_ui.OpenPopup(shown.iPopup, pWindow->WindowRect(), TitleOf(*pWindow)))
                continue;
            if (auto* pDialog = dynamic_cast<CvxShellDialog*>(pWindow))
            {
                // The control the dialog gave the focus to takes the keys from the start.
                shown.wFocus = pDialog->Focus();
                if (CvxDialogControl* pControl = pDialog->Item(shown.wFocus);
                    pControl && pControl->Kind() != EvxControlKind::Static && pControl->IsEnabled())
                    shown.pFocus = pControl;
            }
            it = m_mapShown.emplace(pWindow, std::move(shown)).first;
        }
        // A focused control that went (a page left, a panel closed) no longer holds the focus.
        if (SvxShown& shown = it->second; shown.pFocus)
        {
            // The old focus pointer is looked up by address among the live controls before
            // anything uses it. Hiding or disabling the control also drops it, and Present then
            // falls back on wFocus.
            std::vector<CvxDialogControl*> a;
            FocusableControls(*pWindow, a);
            if (std::find(a.begin(), a.end(), shown.pFocus) == a.end())
                shown.pFocus = nullptr;
        }
        Present(*pWindow, it->second, false);
    }
}

void CvxFramePopups::RunModal(CvxWindow& dialog)
{
    // Being last in this list is what lets the dialog take input. If one of its handlers starts
    // another modal run, that one goes on top and this dialog is blocked until it returns.
    m_apModal.push_back(&dialog);
    // An event the pop-ups handled has shown them as it left them: they are painted again only when a
    // posted message may have changed them since.
    bool fShown = false;
    for (;;)
    {
        // Posted messages come first because they may end the dialog, and the end is checked
        // before Refresh so that an ended dialog is not painted again.
        if (DispatchPostedMessages())
            fShown = false;
        if (HasEnded(dialog))
            break;
        if (!fShown)
            Refresh();
        fShown = false;
        SvxUiEvent event;
        if (!m_ui.NextEvent(event))
        {
            // No event now and none to come would make the loop wait forever, so the run ends.
            // Otherwise it waits briefly and goes round again, which also picks up posted
            // messages.
            if (!m_ui.InputMayFollow())
                break;
            m_ui.WaitForInput(kModalWaitMs, -1);
            continue;
        }
        if (HandleEvent(event))
        {
            fShown = true;
            continue;
        }
        // The frame is closed under the dialog: the user left it.
        if (event.eKind == SvxUiEvent::Kind::Close)
            break;
    }
    m_apModal.pop_back();
    // The pop-up is closed here because the loop leaves before another Refresh. The lookup uses
    // only the address, so it holds even if the window is gone.
    if (auto it = m_mapShown.find(&dialog); it != m_mapShown.end())
    {
        m_ui.ClosePopup(it->second.iPopup);
        m_mapShown.erase(it);
    }
}

bool CvxFramePopups::HandleEvent(const SvxUiEvent& event)
{
    using K = SvxUiEvent::Kind;
    if (event.eKind != K::PopupKey && event.eKind != K::PopupMouse && event.eKind != K::PopupClose &&
        event.eKind != K::PopupExpose)
        return false;
    CvxWindow* pWindow = WindowOf(event.iPopup);
    // An event for a pop-up that has gone still counts as handled, so the caller does not take it
    // for one of its own.
    if (!pWindow)
        return true;
    // WindowOf has just found this entry, so the index adds nothing. Map references also stay
    // valid when a handler leads to new pop-ups being inserted.
    SvxShown& shown = m_mapShown[pWindow];
    // Comes before the modal check so that a blocked dialog can still be redrawn when it is
    // uncovered.
    if (event.eKind == K::PopupExpose)
    {
        Present(*pWindow, shown, true);
        return true;
    }
    // While a modal dialog runs, the other dialogs take no input.
    if (!m_apModal.empty() && m_apModal.back() != pWindow)
        return true;
    switch (event.eKind)
    {
    case K::PopupClose:
        if (auto* pSheet = dynamic_cast<CPropertySheetBase*>(pWindow))
            pSheet->PressCancel();
        else if (auto* pDialog = dynamic_cast<CvxShellDialog*>(pWindow))
            pDialog->Press(IDCANCEL);
        break;
    case K::PopupKey:
        OnKey(*pWindow, shown, event.uKeySym);
        break;
    case K::PopupMouse:
        // The press acts at once on focus, tabs, edits, lists, combo boxes and sliders through
        // OnClick; buttons and check boxes wait for the release below.
        if (event.iButton == 1 && event.fDown)
        {
            shown.fDown = true;
            shown.ptDown = event.pt;
            OnClick(*pWindow, shown, event.pt);
        }
        else if (event.iButton == 1 && shown.fDown)
        {
            shown.fDown = false;
            // Buttons act when released over the part they were pressed on.
            const SvxShellHit down = HitShellWindow(*pWindow, shown.ptDown);
            // Both points are tested against the window as it is now. Pressing on OK and releasing
            // on Cancel gives different kinds, so neither is pressed.
            const SvxShellHit up = HitShellWindow(*pWindow, event.pt);
            if (down.eKind != up.eKind || down.pControl != up.pControl || down.iIndex != up.iIndex)
                break;
            if (up.eKind == SvxShellHit::Kind::SheetOK)
                dynamic_cast<CPropertySheetBase&>(*pWindow).PressOK();
            else if (up.eKind == SvxShellHit::Kind::SheetCancel)
                dynamic_cast<CPropertySheetBase&>(*pWindow).PressCancel();
            else if (up.eKind == SvxShellHit::Kind::Control && up.pControl->IsEnabled() &&
                     (up.pControl->Kind() == EvxControlKind::Button ||
                      up.pControl->Kind() == EvxControlKind::CheckBox))
                PressIn(up.pOwner, *up.pControl);
        }
        break;
    default:
        break;
    }
    // A handler may have changed, ended or opened any dialog, so all pop-ups are matched again,
    // not just this one.
    Refresh();
    return true;
}

void CvxFramePopups::OnClick(CvxWindow& window, SvxShown& shown, SvxPoint pt)
{
    const SvxShellHit hit = HitShellWindow(window, pt);
    if (hit.eKind == SvxShellHit::Kind::Tab)
    {
        dynamic_cast<CPropertySheetBase&>(window).SelectPage(uint32_t(hit.iIndex));
        // The focused control may belong to the page just left, so the sheet starts the new page
        // without a focus.
        shown.pFocus = nullptr;
        return;
    }
    if (hit.eKind != SvxShellHit::Kind::Control || !hit.pControl->IsEnabled())
        return;
    CvxDialogControl& control = *hit.pControl;
    if (control.Kind() != EvxControlKind::Static)
    {
        shown.pFocus = &control;
        if (auto* pDialog = dynamic_cast<CvxShellDialog*>(hit.pOwner))
            pDialog->GiveFocus(control.Id());
    }
    const SvxRect rc = RectInTopLevel(control);
    switch (control.Kind())
    {
    case EvxControlKind::Edit:
    {
        // The caret goes to the end of the line clicked, or to the character under the point.
        const std::string& str = control.Text();
        size_t iLine = size_t(std::max(0, (pt.y - rc.top - kEditTextInset) / kTextLineHeight));
        size_t i = 0;
        while (iLine > 0 && i < str.size())
        {
            if (str[i] == '\n' || (str[i] == '\r' && (i + 1 >= str.size() || str[i + 1] != '\n')))
                --iLine;
            ++i;
        }
        // The nearest gap between characters: half a cell either side.
        size_t iCol =
            size_t(std::max(0, (pt.x - rc.left - kEditTextInset + kTextCellWidth / 2) / kTextCellWidth));
        // Stops at a line break, so a click to the right of a short line puts the caret at that
        // line's end and not in the next line.
        while (iCol > 0 && i < str.size() && str[i] != '\r' && str[i] != '\n')
        {
            ++i;
            --iCol;
        }
        control.SetCaret(i);
        break;
    }
    case EvxControlKind::ListBox:
    {
        const int32_t iLine = FirstShownLine(control) + (pt.y - rc.top - 2) / kListLineHeight;
        auto& lines = control.Lines();
        if (iLine < 0 || size_t(iLine) >= lines.size())
            break;
        if (control.IsMultiple())
            lines[size_t(iLine)].fSelected = !lines[size_t(iLine)].fSelected;
        else
            control.SetCurrent(iLine);
        const uint64_t uNow = NowMs();
        const bool fDouble = shown.pLastList == &control && shown.iLastLine == iLine &&
                             uNow - shown.uLastClickMs < kDoubleClickMs;
        // Forgetting the list after a double click makes the next click a first one: clicks at 0,
        // 300 and 600 ms give one double click, not two.
        shown.pLastList = fDouble ? nullptr : &control;
        shown.iLastLine = iLine;
        shown.uLastClickMs = uNow;
        if (fDouble)
        {
            // The two clicks toggled the line twice, back to where it began, so it is selected
            // explicitly before the dialog hears of the double click.
            if (control.IsMultiple())
                lines[size_t(iLine)].fSelected = true;
            if (auto* pDialog = dynamic_cast<CvxShellDialog*>(hit.pOwner))
                pDialog->DoubleClick(control.Id());
        }
        break;
    }
    case EvxControlKind::ComboBox:
    {
        // Without a drop-down list, each click takes the next line.
        const int32_t cLines = int32_t(control.Lines().size());
        if (cLines > 0)
            control.SetCurrent((control.Current() + 1) % cLines);
        PressIn(hit.pOwner, control);
        break;
    }
    case EvxControlKind::Slider:
    {
        // At least 1, because it is the divisor below. With a range of 0 to 100 and a track of
        // 200, a click 50 pixels along gives 50 * 100 / 200 = 25; clicks beyond either end give
        // the range's limits.
        const int32_t cxTrack = std::max(1, rc.Width() - 2 * kSliderTrackInset - 1);
        const int32_t iPos =
            control.RangeMin() + int32_t(int64_t(std::clamp(pt.x - rc.left - kSliderTrackInset, 0, cxTrack)) *
                                         (control.RangeMax() - control.RangeMin()) / cxTrack);
        SlideIn(hit.pOwner, control, iPos);
        break;
    }
    default:
        break;
    }
}

void CvxFramePopups::OnKey(CvxWindow& window, SvxShown& shown, uint32_t uKeySym)
{
    auto* pSheet = dynamic_cast<CPropertySheetBase*>(&window);
    auto* pDialog = dynamic_cast<CvxShellDialog*>(&window);
    CvxDialogControl* pFocus = shown.pFocus;
    // An edit counts as multi-line by its height alone, when taller than three text lines. Enter
    // then breaks the line instead of pressing OK.
    const bool fMultiLineEdit = pFocus && pFocus->Kind() == EvxControlKind::Edit &&
                                pFocus->ClientRect().Height() > 3 * kTextLineHeight;
    // Handled before the focus is looked at, so Enter and Escape work in a window where no control
    // has it.
    if (uKeySym == kKeyEscape || ((uKeySym == kKeyReturn || uKeySym == kKeyKeypadEnter) && !fMultiLineEdit))
    {
        const bool fOK = uKeySym != kKeyEscape;
        if (pSheet)
            fOK ? pSheet->PressOK() : pSheet->PressCancel();
        else if (pDialog)
            pDialog->Press(uint16_t(fOK ? IDOK : IDCANCEL));
        return;
    }
    if (uKeySym == kKeyTab)
    {
        std::vector<CvxDialogControl*> a;
        FocusableControls(window, a);
        if (a.empty())
            return;
        auto it = std::find(a.begin(), a.end(), pFocus);
        // From the last control, or when the old focus is not in the list, Tab goes to the first.
        // The end test must come first, since stepping past the end iterator is not allowed.
        shown.pFocus = it == a.end() || it + 1 == a.end() ? a.front() : *(it + 1);
        // Only a dialog's own control is reported to it; a control on a page keeps its focus in
        // the pop-up's record alone.
        if (pDialog && OwnerOf(*shown.pFocus) == pDialog)
            pDialog->GiveFocus(shown.pFocus->Id());
        return;
    }
    if (!pFocus)
        return;
    CvxWindow* pOwner = OwnerOf(*pFocus);
    switch (pFocus->Kind())
    {
    case EvxControlKind::Edit:
    {
        std::string str = pFocus->Text();
        // The text may have become shorter since the caret was stored, so the caret is brought
        // back inside it before any edit.
        size_t iCaret = std::min(pFocus->Caret(), str.size());
        if (uKeySym == kKeyLeft && iCaret > 0)
            --iCaret;
        else if (uKeySym == kKeyRight && iCaret < str.size())
            ++iCaret;
        else if (uKeySym == kKeyBackSpace && iCaret > 0)
            str.erase(--iCaret, 1);
        else if (uKeySym == kKeyDelete && iCaret < str.size())
            str.erase(iCaret, 1);
        else if ((uKeySym == kKeyReturn || uKeySym == kKeyKeypadEnter) && fMultiLineEdit)
        {
            str.insert(iCaret, "\r\n");
            iCaret += 2;
        }
        else if (uKeySym >= 0x20 && uKeySym <= 0xFF &&
                 (pFocus->LimitText() == 0 || str.size() < pFocus->LimitText()))
            // Latin-1 key symbols are the characters themselves.
            str.insert(iCaret++, 1, char(uKeySym));
        else
        {
            pFocus->SetCaret(iCaret);
            return;
        }
        pFocus->SetCaret(iCaret);
        // Moving the caret leaves the text equal, so a page's Type is not called for arrow keys.
        if (str != pFocus->Text())
            SetTextIn(pOwner, *pFocus, std::move(str));
        break;
    }
    case EvxControlKind::ListBox:
    case EvxControlKind::ComboBox:
    {
        const int32_t cLines = int32_t(pFocus->Lines().size());
        if (cLines == 0 || (uKeySym != kKeyUp && uKeySym != kKeyDown))
            return;
        const int32_t iNext = std::clamp(pFocus->Current() + (uKeySym == kKeyDown ? 1 : -1), 0, cLines - 1);
        pFocus->SetCurrent(iNext);
        if (pFocus->Kind() == EvxControlKind::ComboBox)
            PressIn(pOwner, *pFocus);
        break;
    }
    case EvxControlKind::Slider:
        // One key moves by the slider's line size: from 40 with a line size of 5, Right asks for
        // 45 and Left for 35.
        if (uKeySym == kKeyLeft || uKeySym == kKeyRight)
            SlideIn(pOwner, *pFocus, pFocus->Pos() + (uKeySym == kKeyRight ? 1 : -1) * pFocus->LineSize());
        break;
    case EvxControlKind::Button:
    case EvxControlKind::CheckBox:
        // Space acts as soon as the key arrives, without the press and release pairing that the
        // mouse needs.
        if (uKeySym == ' ')
            PressIn(pOwner, *pFocus);
        break;
    default:
        break;
    }
}

} // namespace Quillomere
