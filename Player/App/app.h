// The player program's application: start-up in its fixed order, the command line, the engine it runs with
// its frame, view and document, the run loop's message pump, recent files, help requests and the
// application's own commands, and the exit.
#pragma once

#include "Bus/bus.h"
#include "Bus/socketbus.h"
#include "Controls/frameui.h"
#include "Engine/clock.h"
#include "Engine/headlessengine.h"
#include "Engine/shellservices.h"
#include "Shell/commandline.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere
{

class CWinZEMMainFrame;
class CWinZEMView;
class CWinZEMDoc;
class RxlEngineBinding;
class CvxLinkAddInLibrary;
class CvxPlayerDialogs;
class ViewEngineBinding;

// Window messages of the frame and the view beside the bus's own.
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207; // the middle button: "command" 519
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;   // and 520
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;

// The shell command words the engine takes from the shell on its next frame.
inline constexpr int32_t kShellOpenWorld = 0x4d020000;

inline constexpr const char* kFrameTitle = "Tembrax";
inline constexpr const char* kUntitled = "Untitled";
inline constexpr const char* kFileNotFound = "File Not Found";
inline constexpr const char* kErrorLoadingLinkAddIn = "Error Loading NETHOOKW.DLL";
inline constexpr const char* kLinkAddInInitError = "NETHOOKW.DLL Initialisation Error";
inline constexpr const char* kErrorLoadingPluginAddIn = "Error Loading VX3DNP.DLL";
inline constexpr const char* kLinkAddInName = "NETHOOKW";
// The program that opens a link stand-alone.
inline constexpr const char* kLinkOpener = "xdg-open";
inline constexpr int32_t kRecentFileCount = 4;
inline constexpr int32_t kRecentFileFirst = 57616;
inline constexpr int32_t kRecentFileLast = 57631;

// The application's commands.
namespace AppCommand
{
inline constexpr int32_t kAbout = 57664;
inline constexpr int32_t kMoreWorlds = 32889;
inline constexpr int32_t kHelpFinder = 57667;
inline constexpr int32_t kReference = 33151;
inline constexpr int32_t kTutorial = 33392;
inline constexpr int32_t kHomeWorld = 33284;
inline constexpr int32_t kFileNew = 57600;
inline constexpr int32_t kFileOpen = 57601;
inline constexpr int32_t kPrintSetup = 57606;
} // namespace AppCommand

// Help requests as the program's help service receives them: the help file (in the program folder), the
// command (1 context, 3 index, 8 context pop-up, 11 finder, 0x101 keyword) and its datum.
struct SvxHelpRequest
{
    std::string strFile;
    uint32_t uCommand = 0;
    uint32_t uData = 0;
    friend bool operator==(const SvxHelpRequest&, const SvxHelpRequest&) = default;
};
inline constexpr uint32_t HELP_CONTEXT = 1;
inline constexpr uint32_t HELP_INDEX = 3;
inline constexpr uint32_t HELP_CONTEXTPOPUP = 8;
inline constexpr uint32_t HELP_FINDER = 11;
inline constexpr uint32_t HELP_KEY = 0x101;

// An add-in of the engine as the shell finds it: its registered name and its service entry (code, answer).
using TvxAddInService = std::function<int32_t(int32_t iCode, uint8_t* pbRecord, uint32_t cbRecord)>;
struct SvxAddIn
{
    std::string strName;
    TvxAddInService service; // empty: the add-in registered no service entry
};

// What the application runs on: the window layer, the local bus and, in plug-in mode across processes, the
// transport to the adapter's process.
struct SvxPlayerEnvironment
{
    CvxFrameUi* pUi = nullptr;
    CvxMessageBus* pBus = nullptr;
    CvxSocketBus* pRemote = nullptr;
    // The atoms the protocol's strings travel as: the local bus's unless given (the user's shared table
    // between processes).
    IvxAtomTable* pAtoms = nullptr;
    std::string strProgramPath; // the program file, for its folder and the file types' icons
    // The folder of the add-ins and the control libraries: the program folder's "../lib" unless given.
    std::string strLibraryFolder;
};

class CWinZEMApp
{
public:
    explicit CWinZEMApp(SvxPlayerEnvironment env);
    ~CWinZEMApp();
    CWinZEMApp(const CWinZEMApp&) = delete;
    CWinZEMApp& operator=(const CWinZEMApp&) = delete;

    // The start-up sequence over the command line (the program's arguments joined); false ends the program
    // with ExitCode().
    bool InitInstance(const std::string& strCommandLine);
    // The message loop while the engine runs, then the plain loop until the quit message; the exit code.
    int Run();
    int32_t PumpAppMessages();
    // Writes "Running" = "off", restores the cursor; the exit code.
    int ExitInstance();
    int ExitCode() const { return m_iExitCode; }

    void OpenDocumentFile(const std::string& strPath);
    void OnCommand(int32_t iCommand);
    void WinHelp(uint32_t uData, uint32_t uCommand);
    // Ends the process at once (a vanished adapter window): the temporary files go first.
    [[noreturn]] void ExitAtOnce(int iCode);

    // State shared by the frame, the view and the document.
    CvxFrameUi& Ui() { return *m_env.pUi; }
    CvxMessageBus& Bus() { return *m_env.pBus; }
    CvxSocketBus* Remote() { return m_env.pRemote; }
    HeadlessEngine& Engine() { return *m_pEngine; }
    bool HasEngine() const { return m_pEngine != nullptr; }
    // The engine's language, once the engine has started.
    RxlEngineBinding* Rxl() { return m_pRxl.get(); }
    // What the engine asks of the shell.
    ShellServices* Shell();
    IvxAtomTable& Atoms() { return m_env.pAtoms ? *m_env.pAtoms : static_cast<IvxAtomTable&>(*m_env.pBus); }
    CWinZEMMainFrame& Frame() { return *m_pFrame; }
    bool HasFrame() const { return m_pFrame != nullptr; }
    CWinZEMView& View() { return *m_pView; }
    bool HasView() const { return m_pView != nullptr; }
    // The shell's native dialogs (made with the frame).
    CvxPlayerDialogs& Dialogs() { return *m_pDialogs; }
    bool HasDialogs() const { return m_pDialogs != nullptr; }
    CWinZEMDoc& Document() { return *m_pDoc; }
    const SvxCommandLine& CommandLine() const { return m_cmd; }
    bool IsPlugin() const { return m_cmd.fPlugin; }
    uint32_t AdapterWindow() const { return static_cast<uint32_t>(m_cmd.uAdapterWindow); }
    // The bus route to the adapter window (the other process's in plug-in mode).
    uint32_t SendToAdapter(uint32_t message, uint32_t wParam, uint32_t lParam);
    bool PostToAdapter(uint32_t message, uint32_t wParam, uint32_t lParam);
    uint32_t SendCopyToAdapter(uint32_t uKind, const uint8_t* pb, uint32_t cb, uint32_t hwndFrom);
    bool AdapterExists();

    std::string& WorldPath() { return m_strWorldPath; }
    const std::string& ProgramFolder() const { return m_strProgramFolder; }
    const std::string& ObjectsFolder() const { return m_strObjectsFolder; }
    const std::string& TempFolder() const { return m_strTempFolder; }
    const std::string& LibraryFolder() const { return m_strLibraryFolder; }
    bool fEngineStarted = true;
    bool fShellReady = false;
    bool fLoading = false;
    // The engine's shell-side words: the pending shell command (0 none), the pre-selected file name, the
    // display flags, the device-mode value, the pause flag and the wheel total.
    int32_t iPendingShellCommand = 0;
    std::string strPreselectedFile;
    uint32_t uDisplayFlags = 0;
    int16_t iDeviceMode = 0;
    bool fPaused = false;
    int32_t iWheelTotal = 0;

    // Recent files, newest first.
    const std::deque<std::string>& RecentFiles() const { return m_recent; }
    void AddRecentFile(const std::string& strPath);
    const std::vector<SvxHelpRequest>& HelpRequests() const { return m_help; }
    // The engine's loaded add-ins; the link add-in of ours is loaded by default.
    std::vector<SvxAddIn>& AddIns() { return m_addIns; }
    const SvxAddIn* FindAddIn(const std::string& strName) const;
    // The application's scheduling class was set to idle.
    bool IdlePriority() const { return m_fIdlePriority; }

private:
    friend class CWinZEMView;
    class CvxPlayerShell;
    void TranslateUiEvents();

    SvxPlayerEnvironment m_env;
    SvxCommandLine m_cmd;
    std::string m_strWorldPath;
    std::string m_strProgramFolder;
    std::string m_strObjectsFolder;
    std::string m_strTempFolder;
    std::string m_strLibraryFolder;
    std::unique_ptr<CvxLinkAddInLibrary> m_pLinkAddIn;
    std::deque<std::string> m_recent;
    std::vector<SvxHelpRequest> m_help;
    std::vector<SvxAddIn> m_addIns;
    bool m_fIdlePriority = false;
    int m_iExitCode = 0;
    int32_t m_iIdleCount = 0;
    SteadyClock m_clock;
    std::unique_ptr<CvxPlayerShell> m_pShell;
    std::unique_ptr<CvxPlayerDialogs> m_pDialogs;
    std::unique_ptr<HeadlessEngine> m_pEngine;
    std::unique_ptr<RxlEngineBinding> m_pRxl;
    std::unique_ptr<ViewEngineBinding> m_pViewBinding;
    std::unique_ptr<CWinZEMDoc> m_pDoc;
    std::unique_ptr<CWinZEMMainFrame> m_pFrame;
    std::unique_ptr<CWinZEMView> m_pView;
};

// The documents folder: $XDG_DOCUMENTS_DIR, else $HOME, with a trailing separator; empty when neither is
// set.
std::string DocumentsFolder();
// The fixed link of the home command and the movement bar's link button.
std::string HomeLink();

} // namespace Quillomere
