// The shell's native dialogs joined to the running player: what the substitutes, the pickers, the
// proportional response sheet and the setup sheet use of the engine, answered by the application, its frame
// and its engine; the alert boxes of programs shown as the frame's message boxes; and the help the dialogs
// ask for, sent to the application's help service.
#pragma once

#include "App/programinput.h"

#include "Controls/headlesshost.h"
#include "Dialogs/dialogsystem.h"
#include "Dialogs/driversurface.h"
#include "ShellDialogs/framepopups.h"
#include "ShellDialogs/setupengine.h"
#include "ShellDialogs/shelldialogs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{

class CWinZEMApp;
struct EngineState;

// The setup sheet's caption.
inline constexpr const char* kSetupSheetCaption = "Tembrax Setup";
// Page numbers above this open the sheet on the page shown last.
inline constexpr int32_t kSetupLastPageAbove = 10;

class CvxPlayerDialogEngine : public IvxSetupEngine
{
public:
    CvxPlayerDialogEngine(CWinZEMApp& app, CvxControlHost& host);

    CvxControlHost& Host() override { return m_host; }
    // The frame is not a window of the control layer: the dialogs are top-level windows of their own.
    CvxWindow* MainFrame() override { return nullptr; }
    bool MainFrameMinimised() override;
    // The engine's dialog data block: the whole allocation that holds its pointer.
    SvxDataBlock DataBlock() override;
    bool ResizeDataBlock(size_t cb) override;
    uint32_t ItemFlagsOf(const std::string& strDialog, int32_t iItem) override;
    void DiscardInputMessages() override;
    void PumpAppMessages() override;
    std::optional<std::string> SelectFileName(const std::string& strCaption, uint32_t uFilter) override;
    void RangeMessage(const std::string& strText) override;
    std::string EngineText(uint32_t uAddress) override;

    std::string SystemMessage(EvxSystemMessage eMessage) override;
    void ShowAlert(const std::string& strText, EvxAlertCaption eCaption) override;
    std::string FileErrorText(int iErrno) override;
    void MessageBox(const std::string& strText, bool fExclamation) override;
    int32_t InstallDevice(const SvxDeviceInstall& install) override;
    void OpenInputDevices() override {}
    void ConfigureDevices() override {}
    // Forced: the record is read again even when it is the current one.
    void LoadInputLayout(int32_t iLayout) override;
    void ShowEngineMenu() override {}
    void QueueCommand(uint32_t uCommand, int32_t iValue) override;
    // The engine's proportional devices, by their place in its list: open (after the page's settings for the
    // device are put into the engine's table) and close.
    void DriverOpen(int32_t iClass, int32_t iSlot) override;
    void DriverClose(int32_t iClass, int32_t iSlot) override;
    void SelectDisplayMode(int32_t) override {}
    std::optional<std::string> AskOpenFile(std::string_view strDefaultExt,
                                           std::string_view strFilter) override;
    int32_t OpenDialogAtPointer(const std::string& strName, std::vector<uint8_t>& abBlock) override;
    void BringMainFrameToTop() override {}
    bool GrowBlock(SvxRecordBlock& block, size_t cbMore) override;
    bool AltHeld() override { return false; }
    std::optional<int32_t> ObjectKind(uint32_t) override { return std::nullopt; }
    std::vector<SvxObjectProperty> ObjectProperties(uint32_t) override { return {}; }
    bool HasView(int32_t iSlot) override;
    void SelectViewByIndex(int32_t iSlot) override;
    void CloseStatusDialog() override {}

    // The records the setup sheet edits, taken from the engine before it opens (the device list and driver
    // slots of the devices the engine has open, the pointer-mode word, the preferences and configuration
    // blocks, the display values), and what the sheet changed written back after it.
    void LoadSetupRecords();
    void StoreSetupRecords();

private:
    CWinZEMApp& m_app;
    CvxControlHost& m_host;
};

// The programs' alert boxes as the frame's message boxes: OK alone, OK and Cancel, or the three-choice
// boxes as Yes (the first choice), No (the middle one) and Cancel.
class CvxFrameAlertPresenter : public AlertPresenter
{
public:
    explicit CvxFrameAlertPresenter(CvxFrameUi& ui) : m_ui(ui) {}
    int32_t NextCommand(const AlertBox& box) override;

private:
    CvxFrameUi& m_ui;
};

// Everything the player keeps for its native dialogs, made when the frame is and gone before it.
class CvxPlayerDialogs : public IvxHelpService
{
public:
    explicit CvxPlayerDialogs(CWinZEMApp& app);
    ~CvxPlayerDialogs() override;
    CvxPlayerDialogs(const CvxPlayerDialogs&) = delete;
    CvxPlayerDialogs& operator=(const CvxPlayerDialogs&) = delete;

    void WinHelp(uint32_t uData, uint32_t uCommand) override;

    CvxPlayerDialogEngine& Engine() { return m_engine; }
    CvxShellDialogs& Substitutes() { return m_substitutes; }
    DialogSystem& Programs() { return m_programs; }
    CvxControlHost& Host() { return m_host; }
    // The dialogs' windows on the frame.
    CvxFramePopups& Popups() { return m_popups; }

    // The shell's entries the engine's dialog routing calls; each hands the substitute's answer over in the
    // shell's answer word.
    int32_t FindShellDialog(const std::string& strName, int32_t& iAnswer);
    void ShowPickListDialog(const std::string& strName);
    void ShowDeviceSettingsDialog(const std::string& strName);
    // The setup sheet opened on the page (above 10: the page shown last); its end code.
    int32_t ShowSetupSheet(int32_t iPage);
    int32_t LastSetupPage() const { return m_iLastSetupPage; }

    // A program's alert box and resource dialog over the program's data at the address.
    int32_t ShowProgramAlert(const char* pszMessage, int32_t iType);
    int32_t OpenProgramDialog(const char* pszName, EAddr data);

    // Joins the world's dialogs to the running engine: the world's resource block (again when the world
    // changed and no dialog of it is open), the engine's item flags, the display they draw on, and the
    // frame's input while one runs.
    void JoinEngine();
    // Asks whether to save the changed world, and saves it: kSaved (also when there is nothing to save),
    // kNotSaved, or kCancelled (also when saving failed).
    static constexpr int32_t kSaved = 0x58000001;
    static constexpr int32_t kCancelled = 0x58000002;
    static constexpr int32_t kNotSaved = 0x58000003;
    int32_t QuerySaveChanges();
    static constexpr const char* kSaveChangesQuestion = "Save the changes to the world?";

private:
    void HandAnswerToShell();
    // One turn of a world dialog's loop: the frame's input taken, the display shown; false when the user
    // closed the frame or no more input can come.
    bool PumpWorldDialog();

    CWinZEMApp& m_app;
    // The dialogs' windows live on a host without a screen of its own; the frame shows them as pop-ups.
    CvxHeadlessHost m_host;
    CvxPlayerDialogEngine m_engine;
    CvxFrameAlertPresenter m_alerts;
    DialogSystem m_programs;
    CvxShellDialogs m_substitutes;
    CvxFramePopups m_popups;
    // The world's dialogs as the dialog system works on them, and the bytes of the world's block they were
    // copied from.
    ResourceBlock m_worldResources;
    std::vector<uint8_t> m_abWorldSource;
    bool m_fWorldSourceTaken = false;
    const EngineState* m_pJoined = nullptr;
    std::unique_ptr<DriverSurface> m_pSurface;
    CvxFrameDialogInput m_input;
    // The running world dialog's loop was ended from outside (the frame closed, no input to come).
    bool m_fWorldDialogLeft = false;
    // The user chose not to save the changed world.
    bool m_fChangesGivenUp = false;
    // Whether the modal dialogs run on the frame (a runner installed before the player is kept).
    bool m_fRunsDialogs = false;
    int32_t m_iLastSetupPage = 0;
};

} // namespace Quillomere
