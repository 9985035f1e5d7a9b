// The help-enabled bases of the player shell's native dialogs, pages and sheets: the dialog controls they
// hold, the templates they are built from, context help mapped from control and menu ids, placements kept
// per class for the run, posted messages, and the runner that drives modal dialogs (a script in tests).
#pragma once

#include "Controls/frameui.h"
#include "Controls/geometry.h"
#include "Controls/host.h"
#include "Controls/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere
{

// The window messages of the shell's dialogs, with their system numbers.
namespace DialogMessage
{
inline constexpr uint32_t kCreate = 0x0001;
inline constexpr uint32_t kDestroy = 0x0002;
inline constexpr uint32_t kSetFocus = 0x0007;
inline constexpr uint32_t kHelp = 0x0053;
inline constexpr uint32_t kHelpHitTest = 0x0366;
inline constexpr uint32_t kSheetPlacement = 0x04C8;
inline constexpr uint32_t kDeviceSelect = 0x052C;
inline constexpr uint32_t kFocusNotify = 0x059B;
} // namespace DialogMessage

inline constexpr uint32_t WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr uint16_t kNoControlId = 0xFFFF;
inline constexpr uint32_t kControlHelpBase = 0x50000;
inline constexpr uint32_t kMenuHelpBase = 0x10000;
// The help service's command for a help context.
inline constexpr uint32_t kHelpContextCommand = 1;

// Where the shell's help requests go (the application's WinHelp).
class IvxHelpService
{
public:
    virtual ~IvxHelpService() = default;
    virtual void WinHelp(uint32_t uData, uint32_t uCommand) = 0;
};
// The process-wide help service; null sends help nowhere.
void SetDialogHelpService(IvxHelpService* pService);
// Asks the help service for the context.
void CallDialogHelp(uint32_t uContext);

// A help request: from a menu item or from a window (a control, or the dialog).
struct SvxHelpInfo
{
    enum class Kind : uint8_t
    {
        Window,
        MenuItem,
    };
    Kind eKind = Kind::Window;
    int32_t iCtrlId = 0;
    CvxWindow* pItem = nullptr;
};

enum class EvxControlKind : uint8_t
{
    Static,
    Button,
    CheckBox,
    Edit,
    ListBox,
    ComboBox,
    Slider,
};

// A line of a list or a combo box: its text and item data.
struct SvxListLine
{
    std::string strText;
    uint32_t uData = 0;
    bool fSelected = false;
};

// One control of a template: kind, id (kNoControlId for a static without one), text and rectangle in the
// dialog's client pixels; list styles.
struct SvxControlTemplate
{
    EvxControlKind eKind;
    uint16_t wId;
    std::string_view strText;
    SvxRect rc;
    bool fSorted = false;
    bool fMultiple = false;
    bool fReadOnly = false;
};

struct SvxShellDialogTemplate
{
    uint16_t wId;
    std::string_view strCaption;
    // Where the dialog opens by default, in screen pixels.
    SvxRect rc;
    std::span<const SvxControlTemplate> aControls;
};

class CvxDialogControl : public CvxWindow
{
public:
    CvxDialogControl(CvxControlHost& host, const SvxControlTemplate& tmpl);
    ~CvxDialogControl() override;

    EvxControlKind Kind() const noexcept { return m_eKind; }
    uint16_t Id() const noexcept { return m_wId; }
    bool IsSorted() const noexcept { return m_fSorted; }
    bool IsMultiple() const noexcept { return m_fMultiple; }

    void SetText(std::string strText) { m_strText = std::move(strText); }
    const std::string& Text() const noexcept { return m_strText; }
    void Enable(bool fEnable) noexcept { m_fEnabled = fEnable; }
    bool IsEnabled() const noexcept { return m_fEnabled; }
    void SetCheck(bool fChecked) noexcept { m_fChecked = fChecked; }
    bool IsChecked() const noexcept { return m_fChecked; }
    // The edit field's font is the fixed-pitch system font.
    void SetFixedPitch(bool fFixed) noexcept { m_fFixedPitch = fFixed; }
    bool IsFixedPitch() const noexcept { return m_fFixedPitch; }
    // The edit field's caret, as a character index.
    void SetCaret(size_t iCaret) noexcept { m_iCaret = iCaret; }
    size_t Caret() const noexcept { return m_iCaret; }
    // The most characters the user may type into an edit field (0: the control's own limit).
    void SetLimitText(size_t c) noexcept { m_cLimit = c; }
    size_t LimitText() const noexcept { return m_cLimit; }

    // Lists and combo boxes: a sorted list places the line in text order (after lines of equal text).
    int32_t AddLine(std::string strText, uint32_t uData);
    std::vector<SvxListLine>& Lines() noexcept { return m_aLines; }
    const std::vector<SvxListLine>& Lines() const noexcept { return m_aLines; }
    // A single-choice list's or a combo box's current line, -1 none.
    void SetCurrent(int32_t iLine);
    int32_t Current() const noexcept;
    void SelectAll(bool fSelect);

    // Sliders.
    void SetRange(int32_t iMin, int32_t iMax) noexcept
    {
        m_iMin = iMin;
        m_iMax = iMax;
        SetPos(m_iPos);
    }
    int32_t RangeMin() const noexcept { return m_iMin; }
    int32_t RangeMax() const noexcept { return m_iMax; }
    void SetPageSize(int32_t i) noexcept { m_iPage = i; }
    int32_t PageSize() const noexcept { return m_iPage; }
    void SetLineSize(int32_t i) noexcept { m_iLine = i; }
    int32_t LineSize() const noexcept { return m_iLine; }
    // Kept inside the range.
    void SetPos(int32_t iPos) noexcept;
    int32_t Pos() const noexcept { return m_iPos; }

private:
    EvxControlKind m_eKind;
    uint16_t m_wId;
    bool m_fSorted;
    bool m_fMultiple;
    std::string m_strText;
    bool m_fEnabled = true;
    bool m_fChecked = false;
    bool m_fFixedPitch = false;
    size_t m_iCaret = 0;
    size_t m_cLimit = 0;
    std::vector<SvxListLine> m_aLines;
    int32_t m_iMin = 0;
    int32_t m_iMax = 100;
    int32_t m_iPage = 1;
    int32_t m_iLine = 1;
    int32_t m_iPos = 0;
};

// The help context of the first window from pWindow on, in Z order among its siblings, that has an id; 0
// when none has.
uint32_t ControlHelpContext(CvxWindow* pWindow);

// Posted messages: delivered in order by DispatchPostedMessages; a destroyed window's messages are dropped.
// A rectangle that travels with a message is carried by value and handed over as lParam's pointee.
void PostWindowMessage(CvxWindow& window, uint32_t uMessage, uintptr_t wParam, intptr_t lParam,
                       std::optional<SvxRect> rect = std::nullopt);
// True when it delivered any.
bool DispatchPostedMessages();
void ForgetPostedMessages(const CvxWindow& window);

// The placement stores of the run, one for dialogs and one for sheets, keyed by the run-time class name.
std::optional<SvxRect> StoredDialogPlacement(std::string_view strClass);
std::optional<SvxRect> StoredSheetPlacement(std::string_view strClass);
// Frees every stored placement (program exit).
void ClearPlacements();

class CvxShellDialog;
// Drives a modal dialog once it is initialised: the user's part. It returns once the dialog has ended or
// when the user left it (which cancels it).
class IvxDialogRunner
{
public:
    virtual ~IvxDialogRunner() = default;
    virtual void RunModal(CvxWindow& dialog) = 0;
};
// The process-wide runner; without one a modal dialog is cancelled at once.
void SetDialogRunner(IvxDialogRunner* pRunner);
IvxDialogRunner* DialogRunner();

// A runner for tests: each modal run takes the next step from the queue (a run without one does nothing).
class CvxScriptedDialogRunner : public IvxDialogRunner
{
public:
    using TvxStep = std::function<void(CvxWindow& dialog)>;
    void Then(TvxStep step) { m_steps.push_back(std::move(step)); }
    void RunModal(CvxWindow& dialog) override;
    size_t Pending() const noexcept { return m_steps.size() - m_iNext; }
    uint32_t Runs() const noexcept { return m_cRuns; }

private:
    std::vector<TvxStep> m_steps;
    size_t m_iNext = 0;
    uint32_t m_cRuns = 0;
};

// A dialog built from a template: a top-level window with its controls, created modal or modeless.
class CvxShellDialog : public CvxWindow
{
public:
    CvxShellDialog(CvxControlHost& host, const SvxShellDialogTemplate& tmpl, CvxWindow* pParent);
    ~CvxShellDialog() override;

    // The run-time class name.
    virtual const char* ClassName() const { return "CDialog"; }
    const SvxShellDialogTemplate& Template() const noexcept { return m_tmpl; }
    CvxWindow* Owner() const noexcept { return m_pOwner; }

    // Creates, initialises, runs and destroys the dialog; the end code (IDCANCEL when the user left it).
    int32_t DoModal();
    // Creates and initialises the dialog without running it; false when it could not be made.
    bool CreateModeless();
    // As CreateModeless, as a hidden child window of the owner (a panel inside a page).
    bool CreateChild();
    bool IsModal() const noexcept { return m_fModal; }
    void EndDialog(int32_t iResult);
    bool HasEnded() const noexcept { return m_fEnded; }
    int32_t Result() const noexcept { return m_iResult; }

    CvxDialogControl* Item(uint16_t wId) const noexcept;
    uint32_t ExStyle() const noexcept { return m_uExStyle; }
    void SetCaption(std::string str) { m_strCaption = std::move(str); }
    const std::string& Caption() const noexcept { return m_strCaption; }
    // Moves the window keeping its size.
    void MoveTo(SvxPoint ptScreen);

    // The user's side: a button press (or a check box toggled), a list line double-clicked, the focus
    // given to a control, the window resized.
    void Press(uint16_t wId);
    void DoubleClick(uint16_t wId);
    void GiveFocus(uint16_t wId);
    uint16_t Focus() const noexcept { return m_wFocus; }

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
    // Answers -1 when creation failed.
    virtual intptr_t OnCreateMessage() { return 0; }
    virtual bool OnInitDialog() { return true; }
    virtual void OnCommand(uint16_t wId);
    virtual void OnDoubleClick(uint16_t) {}
    virtual void OnFocus(uint16_t) {}
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void AddExStyle(uint32_t u) noexcept { m_uExStyle |= u; }

private:
    bool Build();

    const SvxShellDialogTemplate& m_tmpl;
    CvxWindow* m_pOwner;
    std::vector<std::unique_ptr<CvxDialogControl>> m_apControls;
    std::string m_strCaption;
    uint32_t m_uExStyle = 0;
    bool m_fModal = false;
    bool m_fChild = false;
    bool m_fEnded = false;
    int32_t m_iResult = 0;
    uint16_t m_wFocus = 0;
};

// Reopens where the last dialog of its class was closed during this run.
class CPermanentDialog : public CvxShellDialog
{
public:
    using CvxShellDialog::CvxShellDialog;
    ~CPermanentDialog() override;
    const char* ClassName() const override { return "CPermanentDialog"; }

protected:
    bool OnInitDialog() override;
    // Called with the restored rectangle.
    virtual void OnPlacementRestored(const SvxRect*) {}
    void OnDestroy() override;
};

// Context help: the caption's question mark, help requests and the help hit test.
class CDialogWithHelp : public CPermanentDialog
{
public:
    using CPermanentDialog::CPermanentDialog;
    const char* ClassName() const override { return "CDialogWithHelp"; }

protected:
    intptr_t OnCreateMessage() override;
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
};

class CPropertySheetBase;

// A page of a sheet: a child window with its controls.
class CPropertyPageWithHelp : public CvxWindow
{
public:
    CPropertyPageWithHelp(CvxControlHost& host, const SvxShellDialogTemplate& tmpl, std::string strCaption);
    ~CPropertyPageWithHelp() override;

    const std::string& Caption() const noexcept { return m_strCaption; }
    CvxDialogControl* Item(uint16_t wId) const noexcept;
    CPropertySheetBase* Sheet() const noexcept { return m_pSheet; }
    bool HasHelpButton() const noexcept { return m_fHelpButton; }
    void SetHelpButton(bool f) noexcept { m_fHelpButton = f; }

    // The user's side.
    void Press(uint16_t wId);
    // Types into an edit field.
    void Type(uint16_t wId, std::string strText);
    // Moves a slider.
    void Slide(uint16_t wId, int32_t iPos);

    // Sheet hooks: built once, then activated and left; leaving answers false to stay on the page.
    virtual void OnInitPage() {}
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }
    // The sheet's OK and Cancel, for every page that has been shown.
    virtual void OnOK() {}
    virtual void OnCancel() {}
    bool WasActivated() const noexcept { return m_fActivated; }
    virtual void OnCommand(uint16_t) {}
    virtual void OnEditChange(uint16_t) {}
    virtual void OnSlide(uint16_t) {}

    void Build(CPropertySheetBase& sheet, const SvxRect& rc);

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
    void OnDestroy() override;

private:
    const SvxShellDialogTemplate& m_tmpl;
    std::string m_strCaption;
    CPropertySheetBase* m_pSheet = nullptr;
    bool m_fHelpButton = true;
    bool m_fActivated = false;
    std::vector<std::unique_ptr<CvxDialogControl>> m_apControls;
    friend class CPropertySheetBase;
};

// A sheet of pages with OK and Cancel (and Apply and Help unless removed).
class CPropertySheetBase : public CvxWindow
{
public:
    CPropertySheetBase(CvxControlHost& host, std::string strCaption, CvxWindow* pParent, uint32_t iStartPage);
    ~CPropertySheetBase() override;

    virtual const char* ClassName() const { return "CPropertySheet"; }
    const std::string& Caption() const noexcept { return m_strCaption; }
    void AddPage(CPropertyPageWithHelp& page) { m_apPages.push_back(&page); }
    void SetStartPage(uint32_t i) noexcept { m_iStartPage = i; }
    std::span<CPropertyPageWithHelp* const> Pages() const noexcept { return m_apPages; }
    int32_t ActiveIndex() const noexcept { return m_iActive; }
    CPropertyPageWithHelp* ActivePage() const noexcept;
    uint32_t ExStyle() const noexcept { return m_uExStyle; }
    bool HasApplyButton() const noexcept { return m_fApply; }
    bool HasHelpButton() const noexcept { return m_fHelp; }
    void RemoveApplyAndHelp() noexcept { m_fApply = m_fHelp = false; }

    int32_t DoModal();
    void EndDialog(int32_t iResult);
    bool HasEnded() const noexcept { return m_fEnded; }

    // The user's side: a page's tab (false when the page shown refused to be left), OK, Cancel.
    bool SelectPage(uint32_t iPage);
    void PressOK();
    void PressCancel();

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
    virtual intptr_t OnCreateMessage() { return 0; }
    void OnDestroy() override;
    void AddExStyle(uint32_t u) noexcept { m_uExStyle |= u; }

private:
    std::string m_strCaption;
    CvxWindow* m_pOwner;
    uint32_t m_iStartPage;
    std::vector<CPropertyPageWithHelp*> m_apPages;
    int32_t m_iActive = -1;
    uint32_t m_uExStyle = 0;
    bool m_fApply = true;
    bool m_fHelp = true;
    bool m_fEnded = false;
    int32_t m_iResult = 0;
};

// Reopens where the last sheet of its class was closed during this run.
class CPermanentPropertySheet : public CPropertySheetBase
{
public:
    using CPropertySheetBase::CPropertySheetBase;
    ~CPermanentPropertySheet() override;
    const char* ClassName() const override { return "CPermanentPropertySheet"; }

protected:
    intptr_t OnCreateMessage() override;
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
    void OnDestroy() override;
};

class CPropertySheetWithQuestionMark : public CPermanentPropertySheet
{
public:
    using CPermanentPropertySheet::CPermanentPropertySheet;
    const char* ClassName() const override { return "CPropertySheetWithQuestionMark"; }

protected:
    intptr_t OnCreateMessage() override;
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
};

// A static that tells its owner page when it gets the focus.
class CFocusNotifyStatic : public CvxDialogControl
{
public:
    using CvxDialogControl::CvxDialogControl;
    void SetNotify(CvxWindow* pOwner) noexcept { m_pNotify = pOwner; }

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;

private:
    CvxWindow* m_pNotify = nullptr;
};

} // namespace Quillomere
