// Dialog controls, context help, posted messages, per-class placements and the bases of dialogs and sheets.
#include "ShellDialogs/dialogbases.h"

#include <algorithm>
#include <deque>
#include <map>

namespace Quillomere
{

namespace
{

// Borrowed, like the runner below: nothing here deletes either of them, so the caller that sets
// one keeps it alive until it is replaced or set back to null.
IvxHelpService* g_pHelp = nullptr;
IvxDialogRunner* g_pRunner = nullptr;

// A queued message. The window is held by bare address, so the entry must leave the queue before
// the window dies; when rect is set, its address replaces lParam at delivery.
struct SvxPosted
{
    CvxWindow* pWindow;
    uint32_t uMessage;
    uintptr_t wParam;
    intptr_t lParam;
    std::optional<SvxRect> rect;
};
std::deque<SvxPosted> g_posted;

using TvxPlacements = std::map<std::string, SvxRect, std::less<>>;
// The transparent std::less<> lets find take a string_view without building a std::string for the
// lookup.
TvxPlacements g_dialogPlacements;
TvxPlacements g_sheetPlacements;

// Returns a copy, so the result stays valid when the store is later overwritten or cleared.
std::optional<SvxRect> Lookup(const TvxPlacements& map, std::string_view strClass)
{
    const auto it = map.find(strClass);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

void CallHelp(uint32_t uContext)
{
    if (g_pHelp)
        g_pHelp->WinHelp(uContext, kHelpContextCommand);
}

// The control a window stands for, when it is one.
uint16_t IdOf(CvxWindow* pWindow)
{
    // The cast gives null both for a null window and for a window that is no control, such as a
    // dialog or page; both count as having no id.
    const auto* pControl = dynamic_cast<CvxDialogControl*>(pWindow);
    return pControl ? pControl->Id() : kNoControlId;
}

// The child of the parent under the client point (hidden ones too, as the system's own lookup finds them).
CvxWindow* ChildAt(CvxWindow& parent, SvxPoint pt)
{
    for (CvxWindow* pChild : parent.Children())
        if (pChild->WindowRect().Contains(parent.ClientToScreen(pt)))
            return pChild;
    return nullptr;
}

// The help hit test's answer for the packed client point.
intptr_t HitTestContext(CvxWindow& parent, intptr_t lParam)
{
    return intptr_t(ControlHelpContext(ChildAt(parent, PointOfParam(lParam))));
}

// Menu item 5 asks for context 0x10005; a window request goes through the sibling search instead.
// A null request is ignored.
void HandleHelp(const SvxHelpInfo* pInfo)
{
    if (!pInfo)
        return;
    if (pInfo->eKind == SvxHelpInfo::Kind::MenuItem)
        CallHelp(kMenuHelpBase + uint32_t(pInfo->iCtrlId));
    else
        CallHelp(ControlHelpContext(pInfo->pItem));
}

std::vector<std::unique_ptr<CvxDialogControl>> BuildControls(CvxControlHost& host, CvxWindow& parent,
                                                             const SvxShellDialogTemplate& tmpl)
{
    std::vector<std::unique_ptr<CvxDialogControl>> apControls;
    for (const SvxControlTemplate& control : tmpl.aControls)
    {
        auto p = std::make_unique<CvxDialogControl>(host, control);
        p->Create(&parent, control.rc, true);
        apControls.push_back(std::move(p));
    }
    return apControls;
}

// The first match wins, so a duplicate id hides the later controls, and kNoControlId finds the
// first static without an id.
CvxDialogControl* FindControl(const std::vector<std::unique_ptr<CvxDialogControl>>& apControls, uint16_t wId)
{
    for (const auto& p : apControls)
        if (p->Id() == wId)
            return p.get();
    return nullptr;
}

} // namespace

void SetDialogHelpService(IvxHelpService* pService)
{
    g_pHelp = pService;
}

void CallDialogHelp(uint32_t uContext)
{
    CallHelp(uContext);
}

void SetDialogRunner(IvxDialogRunner* pRunner)
{
    g_pRunner = pRunner;
}

IvxDialogRunner* DialogRunner()
{
    return g_pRunner;
}

void CvxScriptedDialogRunner::RunModal(CvxWindow& dialog)
{
    // Counted even when the queue is used up, so Runs can exceed the number of steps.
    ++m_cRuns;
    if (m_iNext < m_steps.size())
    {
        // The step may open further dialogs, which take the following steps.
        TvxStep step = std::move(m_steps[m_iNext++]);
        // Run from a local copy: a step that calls Then may reallocate the vector while it is
        // still executing.
        step(dialog);
    }
}

// A control with id 1609 (0x649) gives 0x50649. A window without an id hands over to its next
// sibling; the search neither wraps round to earlier siblings nor climbs to the parent. Null gives
// 0.
uint32_t ControlHelpContext(CvxWindow* pWindow)
{
    while (pWindow)
    {
        const uint16_t wId = IdOf(pWindow);
        if (wId != kNoControlId)
            return kControlHelpBase + wId;
        CvxWindow* pParent = pWindow->Parent();
        // A top-level window, such as the dialog itself, has no siblings to search.
        if (!pParent)
            return 0;
        const auto siblings = pParent->Children();
        const auto it = std::find(siblings.begin(), siblings.end(), pWindow);
        pWindow = (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    }
    return 0;
}

void PostWindowMessage(CvxWindow& window, uint32_t uMessage, uintptr_t wParam, intptr_t lParam,
                       std::optional<SvxRect> rect)
{
    // The window's address is kept, so a window class that receives posted messages has to call
    // ForgetPostedMessages in its destructor, as the controls, dialogs, pages and sheets here do.
    g_posted.push_back({&window, uMessage, wParam, lParam, rect});
}

// Runs until the queue is empty, so messages posted by a handler are delivered in the same call,
// after those already waiting.
bool DispatchPostedMessages()
{
    bool fAny = false;
    while (!g_posted.empty())
    {
        // Copied and removed before sending, because the handler may post, forget messages or
        // dispatch again. The copy also owns the rectangle, whose address is good only during
        // Send; a handler that needs it longer must copy it.
        SvxPosted posted = g_posted.front();
        g_posted.pop_front();
        const intptr_t lParam = posted.rect ? reinterpret_cast<intptr_t>(&*posted.rect) : posted.lParam;
        posted.pWindow->Send(posted.uMessage, posted.wParam, lParam);
        fAny = true;
    }
    return fAny;
}

void ForgetPostedMessages(const CvxWindow& window)
{
    std::erase_if(g_posted, [&](const SvxPosted& posted) { return posted.pWindow == &window; });
}

std::optional<SvxRect> StoredDialogPlacement(std::string_view strClass)
{
    return Lookup(g_dialogPlacements, strClass);
}

std::optional<SvxRect> StoredSheetPlacement(std::string_view strClass)
{
    return Lookup(g_sheetPlacements, strClass);
}

void ClearPlacements()
{
    g_dialogPlacements.clear();
    g_sheetPlacements.clear();
}

// Controls.

CvxDialogControl::CvxDialogControl(CvxControlHost& host, const SvxControlTemplate& tmpl)
    : CvxWindow(host), m_eKind(tmpl.eKind), m_wId(tmpl.wId), m_fSorted(tmpl.fSorted),
      m_fMultiple(tmpl.fMultiple), m_strText(tmpl.strText)
{
}

CvxDialogControl::~CvxDialogControl()
{
    ForgetPostedMessages(*this);
}

// Returns the line's index at this moment; a later insertion into a sorted list can shift it.
// Sorting compares bytes, so "Zoom" comes before "angle". Adding "B" to "A", "B", "C" returns 2.
// Code that edits texts through Lines must keep a sorted list in order, since the binary search
// relies on it.
int32_t CvxDialogControl::AddLine(std::string strText, uint32_t uData)
{
    auto it = m_aLines.end();
    if (m_fSorted)
        it = std::upper_bound(m_aLines.begin(), m_aLines.end(), strText,
                              [](const std::string& str, const SvxListLine& line)
                              { return str < line.strText; });
    it = m_aLines.insert(it, SvxListLine{std::move(strText), uData, false});
    return int32_t(it - m_aLines.begin());
}

// An index that matches no line, such as -1, clears the selection.
void CvxDialogControl::SetCurrent(int32_t iLine)
{
    for (size_t i = 0; i < m_aLines.size(); ++i)
        m_aLines[i].fSelected = int32_t(i) == iLine;
}

// For a multiple-choice list this is the first of the selected lines.
int32_t CvxDialogControl::Current() const noexcept
{
    for (size_t i = 0; i < m_aLines.size(); ++i)
        if (m_aLines[i].fSelected)
            return int32_t(i);
    return -1;
}

void CvxDialogControl::SelectAll(bool fSelect)
{
    for (SvxListLine& line : m_aLines)
        line.fSelected = fSelect;
}

void CvxDialogControl::SetPos(int32_t iPos) noexcept
{
    // std::clamp is undefined when the low bound exceeds the high one, so a reversed range
    // collapses to its minimum: with 10 to 5, every position becomes 10.
    m_iPos = std::clamp(iPos, m_iMin, std::max(m_iMin, m_iMax));
}

// Dialogs.

CvxShellDialog::CvxShellDialog(CvxControlHost& host, const SvxShellDialogTemplate& tmpl, CvxWindow* pParent)
    : CvxWindow(host), m_tmpl(tmpl), m_pOwner(pParent), m_strCaption(tmpl.strCaption)
{
}

// A derived class's OnDestroy is no longer reachable from here, so a class that overrides it must
// call Destroy in its own destructor.
CvxShellDialog::~CvxShellDialog()
{
    Destroy();
    // Comes after Destroy, so that messages posted during destruction are dropped too.
    ForgetPostedMessages(*this);
}

// Shared by the modal, modeless and child forms. The end state is reset first, so one object can
// be opened repeatedly.
bool CvxShellDialog::Build()
{
    m_fEnded = false;
    m_iResult = 0;
    m_wFocus = 0;
    if (m_fChild)
        Create(m_pOwner, m_tmpl.rc, false);
    else
        Create(nullptr, m_tmpl.rc, true);
    // Sent before the controls exist: OnCreateMessage can refuse creation with -1 but cannot use
    // Item. Work on controls belongs in OnInitDialog.
    if (Send(DialogMessage::kCreate) == -1)
    {
        Destroy();
        return false;
    }
    m_apControls = BuildControls(Host(), *this, m_tmpl);
    OnInitDialog();
    return true;
}

// Returns -1 when creation was refused, otherwise the code given to EndDialog.
int32_t CvxShellDialog::DoModal()
{
    m_fModal = true;
    if (!Build())
        return -1;
    // OnInitDialog may already have ended the dialog, in which case the user's part is skipped.
    if (g_pRunner && !m_fEnded)
        g_pRunner->RunModal(*this);
    if (!m_fEnded)
        OnCancel();
    // An OnCancel override may return without ending the dialog; this forces an end code, since
    // the window is destroyed next regardless.
    if (!m_fEnded)
        EndDialog(IDCANCEL);
    // The controls outlive the window here, so that OnDestroy overrides can still read their
    // values through Item.
    Destroy();
    m_apControls.clear();
    m_fModal = false;
    return m_iResult;
}

bool CvxShellDialog::CreateModeless()
{
    m_fModal = false;
    m_fChild = false;
    return Build();
}

// Without an owner there is nothing to be a child of, and the dialog opens as a top-level window
// instead.
bool CvxShellDialog::CreateChild()
{
    m_fModal = false;
    m_fChild = m_pOwner != nullptr;
    return Build();
}

// Only records the end; the window stays until DoModal destroys it after the runner returns, and a
// modeless or child dialog is left standing.
void CvxShellDialog::EndDialog(int32_t iResult)
{
    m_fEnded = true;
    m_iResult = iResult;
}

CvxDialogControl* CvxShellDialog::Item(uint16_t wId) const noexcept
{
    return FindControl(m_apControls, wId);
}

void CvxShellDialog::MoveTo(SvxPoint ptScreen)
{
    Move(SvxRect::FromSize(ptScreen, WindowRect().Size()));
}

// A disabled control swallows the press, but an id without a control still reaches OnCommand, so
// IDCANCEL works in a dialog with no Cancel button. A check box is toggled first, so the handler
// reads its new state.
void CvxShellDialog::Press(uint16_t wId)
{
    CvxDialogControl* pControl = Item(wId);
    if (pControl && !pControl->IsEnabled())
        return;
    if (pControl && pControl->Kind() == EvxControlKind::CheckBox)
        pControl->SetCheck(!pControl->IsChecked());
    OnCommand(wId);
}

void CvxShellDialog::DoubleClick(uint16_t wId)
{
    OnDoubleClick(wId);
}

void CvxShellDialog::GiveFocus(uint16_t wId)
{
    m_wFocus = wId;
    if (CvxDialogControl* pControl = Item(wId))
        pControl->Send(DialogMessage::kSetFocus);
    OnFocus(wId);
}

// Overrides should pass on the ids they do not handle, or OK and Cancel stop closing the dialog.
void CvxShellDialog::OnCommand(uint16_t wId)
{
    if (wId == IDOK)
        OnOK();
    else if (wId == IDCANCEL)
        OnCancel();
}

intptr_t CvxShellDialog::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    if (uMessage == DialogMessage::kCreate)
        return OnCreateMessage();
    return CvxWindow::OnMessage(uMessage, wParam, lParam);
}

CPermanentDialog::~CPermanentDialog()
{
    // The placement is saved while the window is destroyed, which needs this class's OnDestroy.
    Destroy();
}

bool CPermanentDialog::OnInitDialog()
{
    const bool fResult = CvxShellDialog::OnInitDialog();
    const std::string_view strClass = ClassName();
    if (strClass != "CDialogWithHelp" && strClass != "CPersistentDialog")
        if (const auto it = g_dialogPlacements.find(strClass); it != g_dialogPlacements.end())
        {
            // Restores size as well as position, replacing the template's rectangle.
            Move(it->second);
            OnPlacementRestored(&it->second);
        }
    return fResult;
}

// ClassName is virtual: if the window is first destroyed from ~CPermanentDialog, the derived part
// is gone and the place is filed under "CPermanentDialog". A class that wants its own entry must
// be destroyed earlier, by DoModal or by its own destructor.
void CPermanentDialog::OnDestroy()
{
    const std::string_view strClass = ClassName();
    if (strClass != "CDialogWithHelp")
        g_dialogPlacements.insert_or_assign(std::string(strClass), WindowRect());
    CvxShellDialog::OnDestroy();
}

intptr_t CDialogWithHelp::OnCreateMessage()
{
    const intptr_t iResult = CPermanentDialog::OnCreateMessage();
    if (iResult != -1)
        AddExStyle(WS_EX_CONTEXTHELP);
    return iResult;
}

intptr_t CDialogWithHelp::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    if (uMessage == DialogMessage::kHelp)
    {
        HandleHelp(reinterpret_cast<const SvxHelpInfo*>(lParam));
        return 1;
    }
    if (uMessage == DialogMessage::kHelpHitTest)
        return HitTestContext(*this, lParam);
    return CPermanentDialog::OnMessage(uMessage, wParam, lParam);
}

// Pages.

CPropertyPageWithHelp::CPropertyPageWithHelp(CvxControlHost& host, const SvxShellDialogTemplate& tmpl,
                                             std::string strCaption)
    : CvxWindow(host), m_tmpl(tmpl), m_strCaption(std::move(strCaption))
{
}

CPropertyPageWithHelp::~CPropertyPageWithHelp()
{
    Destroy();
    ForgetPostedMessages(*this);
}

// The page becomes a hidden child, shown later by SelectPage. Sheet and Item are both usable by
// the time OnInitPage runs.
void CPropertyPageWithHelp::Build(CPropertySheetBase& sheet, const SvxRect& rc)
{
    m_pSheet = &sheet;
    Create(&sheet, rc, false);
    m_apControls = BuildControls(Host(), *this, m_tmpl);
    OnInitPage();
}

void CPropertyPageWithHelp::OnDestroy()
{
    // After this Item finds nothing, so a page's override must read its controls before calling
    // this one.
    m_apControls.clear();
    CvxWindow::OnDestroy();
}

CvxDialogControl* CPropertyPageWithHelp::Item(uint16_t wId) const noexcept
{
    return FindControl(m_apControls, wId);
}

// Only forwards the command; unlike a dialog's Press, it neither looks at the enabled state nor
// toggles a check box.
void CPropertyPageWithHelp::Press(uint16_t wId)
{
    OnCommand(wId);
}

void CPropertyPageWithHelp::Type(uint16_t wId, std::string strText)
{
    if (CvxDialogControl* pControl = Item(wId))
    {
        pControl->SetText(std::move(strText));
        OnEditChange(wId);
    }
}

// The position is clamped before OnSlide runs: sliding to 150 in a range of 0 to 100 lets the page
// read 100.
void CPropertyPageWithHelp::Slide(uint16_t wId, int32_t iPos)
{
    if (CvxDialogControl* pControl = Item(wId))
    {
        pControl->SetPos(iPos);
        OnSlide(wId);
    }
}

intptr_t CPropertyPageWithHelp::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    if (uMessage == DialogMessage::kHelpHitTest)
        return HitTestContext(*this, lParam);
    return CvxWindow::OnMessage(uMessage, wParam, lParam);
}

// Sheets.

CPropertySheetBase::CPropertySheetBase(CvxControlHost& host, std::string strCaption, CvxWindow* pParent,
                                       uint32_t iStartPage)
    : CvxWindow(host), m_strCaption(std::move(strCaption)), m_pOwner(pParent), m_iStartPage(iStartPage)
{
}

CPropertySheetBase::~CPropertySheetBase()
{
    Destroy();
    ForgetPostedMessages(*this);
}

CPropertyPageWithHelp* CPropertySheetBase::ActivePage() const noexcept
{
    return m_iActive < 0 ? nullptr : m_apPages[size_t(m_iActive)];
}

int32_t CPropertySheetBase::DoModal()
{
    // The sheet's default place: the owner's top left corner, or the screen's.
    const SvxPoint ptDefault = m_pOwner ? m_pOwner->WindowRect().TopLeft() : SvxPoint{0, 0};
    m_fEnded = false;
    m_iResult = 0;
    m_iActive = -1;
    Create(nullptr, SvxRect::FromSize(ptDefault, {400, 300}), true);
    if (Send(DialogMessage::kCreate) == -1)
    {
        Destroy();
        return -1;
    }
    // Every page is built before the first is shown, so pages can reach each other's controls from
    // OnSetActive on. Clearing the flag keeps an earlier run from counting as a visit.
    for (CPropertyPageWithHelp* pPage : m_apPages)
    {
        pPage->m_fActivated = false;
        pPage->Build(*this, {0, 24, 400, 270});
    }
    if (!m_apPages.empty())
        SelectPage(m_iStartPage < m_apPages.size() ? m_iStartPage : 0);
    // Delivers the restored placement and whatever the pages posted while opening, before the
    // user's part begins.
    DispatchPostedMessages();
    if (g_pRunner && !m_fEnded)
        g_pRunner->RunModal(*this);
    // Handles what the user's part left queued while the pages still exist; a handler may still
    // end the sheet here, which avoids the cancel below.
    DispatchPostedMessages();
    if (!m_fEnded)
        PressCancel();
    Destroy();
    m_iActive = -1;
    return m_iResult;
}

void CPropertySheetBase::EndDialog(int32_t iResult)
{
    m_fEnded = true;
    m_iResult = iResult;
}

// An index out of range or a refusal by the current page leaves everything as it was. Selecting
// the page already shown also leaves and re-enters it.
bool CPropertySheetBase::SelectPage(uint32_t iPage)
{
    if (iPage >= m_apPages.size())
        return false;
    if (CPropertyPageWithHelp* pOld = ActivePage())
    {
        if (!pOld->OnKillActive())
            return false;
        pOld->Show(false);
    }
    m_iActive = int32_t(iPage);
    // Stays set after the page is left, because OK and Cancel go to every page visited in this
    // run.
    m_apPages[iPage]->m_fActivated = true;
    m_apPages[iPage]->Show(true);
    m_apPages[iPage]->OnSetActive();
    return true;
}

// The active page may refuse through OnKillActive, which keeps the sheet open with nothing stored.
// With three pages of which the first and third were visited, the second gets no OnOK.
void CPropertySheetBase::PressOK()
{
    if (CPropertyPageWithHelp* pPage = ActivePage())
        if (!pPage->OnKillActive())
            return;
    for (CPropertyPageWithHelp* pPage : m_apPages)
        if (pPage->m_fActivated)
            pPage->OnOK();
    EndDialog(IDOK);
}

// Does not ask OnKillActive, so a page cannot block cancelling.
void CPropertySheetBase::PressCancel()
{
    for (CPropertyPageWithHelp* pPage : m_apPages)
        if (pPage->m_fActivated)
            pPage->OnCancel();
    EndDialog(IDCANCEL);
}

intptr_t CPropertySheetBase::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    if (uMessage == DialogMessage::kCreate)
        return OnCreateMessage();
    return CvxWindow::OnMessage(uMessage, wParam, lParam);
}

// The sheet only borrows its pages: their windows go with it, while the page objects remain the
// caller's.
void CPropertySheetBase::OnDestroy()
{
    for (CPropertyPageWithHelp* pPage : m_apPages)
        pPage->Destroy();
    CvxWindow::OnDestroy();
}

CPermanentPropertySheet::~CPermanentPropertySheet()
{
    Destroy();
}

intptr_t CPermanentPropertySheet::OnCreateMessage()
{
    const intptr_t iResult = CPropertySheetBase::OnCreateMessage();
    const std::string_view strClass = ClassName();
    if (strClass != "CPropertySheetWithQuestionMark")
        if (const auto rect = Lookup(g_sheetPlacements, strClass))
            PostWindowMessage(*this, DialogMessage::kSheetPlacement, 0, 0, rect);
    return iResult;
}

intptr_t CPermanentPropertySheet::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    if (uMessage == DialogMessage::kSheetPlacement)
    {
        if (const auto* pRect = reinterpret_cast<const SvxRect*>(lParam))
            Move(*pRect);
        return 0;
    }
    return CPropertySheetBase::OnMessage(uMessage, wParam, lParam);
}

void CPermanentPropertySheet::OnDestroy()
{
    // The rectangle has to be read before the base class takes the window down.
    g_sheetPlacements.insert_or_assign(std::string(ClassName()), WindowRect());
    CPropertySheetBase::OnDestroy();
}

intptr_t CPropertySheetWithQuestionMark::OnCreateMessage()
{
    const intptr_t iResult = CPermanentPropertySheet::OnCreateMessage();
    if (iResult != -1)
        AddExStyle(WS_EX_CONTEXTHELP);
    return iResult;
}

intptr_t CPropertySheetWithQuestionMark::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    if (uMessage == DialogMessage::kHelp)
    {
        // The window alone decides the context; menu ids are not mapped here as they are for
        // dialogs.
        if (const auto* pInfo = reinterpret_cast<const SvxHelpInfo*>(lParam))
            CallHelp(ControlHelpContext(pInfo->pItem));
        return 1;
    }
    return CPermanentPropertySheet::OnMessage(uMessage, wParam, lParam);
}

intptr_t CFocusNotifyStatic::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    const intptr_t iResult = CvxDialogControl::OnMessage(uMessage, wParam, lParam);
    // Posted, not sent, so the page reacts at the next dispatch rather than in the middle of the
    // focus change. Without a page set, nothing is posted.
    if (uMessage == DialogMessage::kSetFocus && m_pNotify)
        PostWindowMessage(*m_pNotify, DialogMessage::kFocusNotify, 0, 0);
    return iResult;
}

} // namespace Quillomere
