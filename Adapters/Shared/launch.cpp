// The player's launch, start-up wait and stop, shared by both adapters.
#include "Shared/launch.h"

#include "Core/base/color.h"
#include "Core/base/numfmt.h"
#include "Protocol/protocol.h"
#include "Shell/profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Builds the player's argument list from bar settings and cleaned page text, spawns the program as
// a child process, waits for its PlayerReady on the message bus and later closes or kills it.
// Folders come from the profile, with a folder beside this library as the fallback for the
// programs. A launch runs from CvxPlayerProcess::Start to WaitForPlayerReady, whose frame handle
// StopPlayer then needs to ask the player to close. These steps share one CvxPlayerProcess, and
// its WaitEnd is their common test for whether the child has ended.
extern char** environ;

namespace Quillomere
{

// For the 192 grey of the button face, the hue is none and becomes 0, the saturation 0 stays 0,
// and the value 192/255 = 0.753 becomes ln 0.8 / ln 0.753 = 0.786. Raising 0.753 to that power
// gives 0.8 again.
void DefaultBarColours(uint8_t r8, uint8_t g8, uint8_t b8, double& dHue, double& dSat, double& dVal)
{
    // The HSV result comes back in the same colour class, so Red, Green and Blue hold hue,
    // saturation and value here.
    const CvxColor hsv = CvxColor(r8 / 255.0f, g8 / 255.0f, b8 / 255.0f).ToHSV();
    // The core marks a grey's hue as none (-1); the bar takes 0 for it.
    dHue = hsv.Red() < 0.0f ? 0.0 : hsv.Red();
    dSat = hsv.Green();
    dVal = hsv.Blue();
    // The bar reads these as exponents; at 1 the logarithm is 0, so 1 is passed as it is.
    if (dSat != 0 && dSat != 1)
        dSat = std::log(0.2) / std::log(dSat);
    if (dVal != 0 && dVal != 1)
        dVal = std::log(0.8) / std::log(dVal);
}

SvxBarSettings DefaultBarSettings()
{
    SvxBarSettings bar;
    DefaultBarColours(kButtonFaceRed, kButtonFaceGreen, kButtonFaceBlue, bar.dBarBackgroundHue,
                      bar.dBarBackgroundSat, bar.dBarBackgroundVal);
    return bar;
}

namespace
{
// The folder "bin" beside the folder this library was loaded from.
std::string ProgramsBesideLibrary()
{
    // The address of this very function tells dladdr which loaded library to name, so the host
    // program's own path is never taken.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ProgramsBesideLibrary), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    std::string strPath = info.dli_fname;
    char szReal[PATH_MAX];
    // Links are resolved first, so "bin" is looked for beside the real file and not beside a link
    // to it. When that fails the path stays as dladdr gave it.
    if (realpath(strPath.c_str(), szReal) != nullptr)
        strPath = szReal;
    const size_t iSlash = strPath.rfind('/');
    std::string strFolder = iSlash == std::string::npos ? "." : strPath.substr(0, iSlash);
    const size_t iUp = strFolder.rfind('/');
    // "/opt/q/lib/a.so" gives the folder "/opt/q/lib", then "/opt/q", and so "/opt/q/bin".
    return (iUp == std::string::npos ? "." : strFolder.substr(0, iUp)) + "/bin";
}

std::string Preference(const char* pszName, const std::string& strDefault)
{
    char sz[260];
    GetProfileSetting(kPreferencesSection.data(), pszName, strDefault.c_str(), sz, sizeof(sz));
    return sz;
}

bool IsExecutable(const std::string& strPath)
{
    struct stat st
    {
    };
    // The regular-file test matters because a directory usually carries the execute permission too
    // and would pass access alone.
    return stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(strPath.c_str(), X_OK) == 0;
}
} // namespace

std::string PlayerFolder()
{
    return Preference("Path", ProgramsBesideLibrary());
}

std::string AdapterTempFolder()
{
    std::string str = Preference("TempDir", "");
    if (!str.empty() && (str.back() == '\\' || str.back() == '/'))
        str.pop_back();
    return str;
}

std::string FileTitle(const std::string& strPath)
{
    const size_t iSep = strPath.find_last_of("/\\");
    std::string str = iSep == std::string::npos ? strPath : strPath.substr(iSep + 1);
    const size_t iDot = str.rfind('.');
    if (iDot != std::string::npos)
        str.erase(iDot);
    return str;
}

std::string LinkBaseOf(const std::string& strUrl, bool bWholeWhenBare)
{
    size_t i = strUrl.rfind('/');
    if (i == std::string::npos)
        i = strUrl.rfind('\\');
    if (i == std::string::npos)
        return bWholeWhenBare ? strUrl : std::string();
    return strUrl.substr(0, i);
}

std::string SanitiseEmbedName(const std::string& strName)
{
    std::string str;
    for (char c : strName)
        if (static_cast<unsigned char>(c) > ' ' && c != 0x7f)
            str += c;
    // Slashes are stripped after the blanks have gone: "/ /x" first becomes "//x" and then "x". In
    // the other order a slash behind a blank would end up at the front.
    const size_t iFirst = str.find_first_not_of('/');
    return iFirst == std::string::npos ? std::string() : str.substr(iFirst);
}

std::string SafeExtension(const std::string& strText, const std::string& strDefault)
{
    const size_t iDot = strText.rfind('.');
    if (iDot == std::string::npos)
        return strDefault;
    const std::string str = strText.substr(iDot + 1);
    if (str.empty() || str.size() > 8)
        return strDefault;
    // The explicit ranges do not depend on the locale, and they refuse '/' as well, so a dot in a
    // folder name ("a.b/c" leaves "b/c") gives the default.
    for (char c : str)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return strDefault;
    return str;
}

namespace
{
void AppendBar(std::vector<std::string>& a, const SvxBarSettings& bar)
{
    a.push_back("/BarSize:" + std::to_string(bar.iBarSize));
    a.push_back("/BHue:" + CvxFormatG(bar.dBarBackgroundHue));
    a.push_back("/BSat:" + CvxFormatG(bar.dBarBackgroundSat));
    a.push_back("/BVal:" + CvxFormatG(bar.dBarBackgroundVal));
    a.push_back("/FHue:" + CvxFormatG(bar.dBarForegroundHue));
    a.push_back("/FSat:" + CvxFormatG(bar.dBarForegroundSat));
    a.push_back("/FVal:" + CvxFormatG(bar.dBarForegroundVal));
}
} // namespace

std::vector<std::string> PluginArguments(uint32_t hwndAdapter, const std::string& strName,
                                         const SvxBarSettings& bar, bool bIdle, const std::string& strWorld)
{
    std::vector<std::string> a;
    a.push_back(kPluginSwitch + std::to_string(hwndAdapter));
    a.push_back("/name:" + SanitiseEmbedName(strName));
    AppendBar(a, bar);
    if (bar.fHideFrame)
        a.push_back("/HideFrame");
    if (bar.fHideMovementBar)
        a.push_back("/HideMovementBar");
    if (bIdle)
        a.push_back("/idle");
    // The world goes in last, after the switches, and stays one element even when it contains
    // blanks.
    a.push_back(strWorld);
    return a;
}

std::vector<std::string> ControlArguments(uint32_t hwndAdapter, const SvxBarSettings& bar,
                                          const std::string& strWorld)
{
    std::vector<std::string> a;
    a.push_back(kPluginSwitch + std::to_string(hwndAdapter));
    AppendBar(a, bar);
    a.push_back("/BackgroundPalette");
    if (bar.fHideFrame)
        a.push_back("/HideFrame");
    if (bar.fHideMovementBar)
        a.push_back("/HideMovementBar");
    a.push_back("/idle");
    // An empty World still starts the player, with an empty world at the end.
    a.push_back(strWorld);
    return a;
}

std::string PlayerProgram(const std::string& strFolder)
{
    const std::string strNamed = strFolder + "/TEMBRAX.EXE";
    if (IsExecutable(strNamed))
        return strNamed;
    // This path is not checked; if the program is missing, Start reports the failure.
    return strFolder + "/tembrax";
}

CvxPlayerProcess::~CvxPlayerProcess()
{
    if (m_pidfd >= 0)
        close(m_pidfd);
    // A process still running is left to run: the player ends itself once its adapter window has gone.
    if (Started() && !m_bEnded)
        waitpid(m_pid, nullptr, WNOHANG);
}

bool CvxPlayerProcess::Start(const std::string& strProgram, const std::vector<std::string>& aArgs,
                             const std::string& strFolder)
{
    // An object takes one successful start: m_pid is kept after the end, so a second call gives
    // EBUSY even when the first player has gone.
    if (Started())
    {
        errno = EBUSY;
        return false;
    }
    std::vector<std::string> aAll{strProgram};
    aAll.insert(aAll.end(), aArgs.begin(), aArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of aAll, so aAll must not change or go away before posix_spawn
    // returns.
    for (auto& s : aAll)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!strFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, strFolder.c_str());
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, so it is copied there below,
    // after the clean-up call that could disturb errno.
    const int iErr = posix_spawn(&pid, strProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (iErr != 0)
    {
        errno = iErr;
        return false;
    }
    m_pid = pid;
    m_bEnded = false;
    m_iExit = -1;
    // Where the system gives no pidfd this is -1, and WaitEnd falls back to short sleeps.
    m_pidfd = static_cast<int32_t>(syscall(SYS_pidfd_open, pid, 0));
    return true;
}

// The child is tested before the clock, so a timeout of 0 still makes one full check; Ended relies
// on that. A process that was never started counts as ended.
bool CvxPlayerProcess::WaitEnd(std::chrono::milliseconds timeout)
{
    if (!Started())
        return true;
    if (m_bEnded)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        int iStatus = 0;
        const pid_t r = waitpid(m_pid, &iStatus, WNOHANG);
        // ECHILD means the child was already reaped elsewhere in the host process. It has ended,
        // but its status is lost, so the exit code stays -1.
        if (r == m_pid || (r < 0 && errno == ECHILD))
        {
            m_bEnded = true;
            m_iExit = r == m_pid && WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (m_pidfd >= 0)
        {
            pollfd p{m_pidfd, POLLIN, 0};
            // The cast to milliseconds rounds down: with 0.4 ms left it gives 0, and poll would
            // return at once and spin. The added 1 prevents that. The result of poll is not
            // needed, since the next pass asks waitpid.
            poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count() + 1, INT_MAX)));
        }
        else
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
}

void CvxPlayerProcess::Kill()
{
    // Once the child is reaped, the system may give its pid to another process, so no signal may
    // be sent after m_bEnded is set.
    if (!Started() || m_bEnded)
        return;
    kill(m_pid, SIGKILL);
    // This wait blocks, but SIGKILL cannot be caught or ignored, and waiting leaves no zombie
    // behind.
    waitpid(m_pid, nullptr, 0);
    m_bEnded = true;
    m_iExit = -1;
}

EvxReadyResult WaitForPlayerReady(CvxMessageBus& bus, uint32_t hwndAdapter, CvxPlayerProcess& process,
                                  std::chrono::milliseconds timeout, uint32_t* phwndFrame)
{
    constexpr std::chrono::milliseconds kStep{100};
    // Foreign messages are held here until the wait is over. Posted back at once, they would be
    // peeked again by the same inner loop, which would then not finish.
    std::deque<SvxMessage> aOthers;
    EvxReadyResult result = EvxReadyResult::TimedOut;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (bool bDone = false; !bDone;)
    {
        SvxMessage msg;
        bool bIdle = true;
        while (bus.Peek(msg, true))
        {
            bIdle = false;
            if (msg.hwnd == hwndAdapter && msg.message == ToAdapter::kPlayerReady)
            {
                if (msg.wParam == 0)
                    result = EvxReadyResult::EngineFailed;
                else
                {
                    result = EvxReadyResult::Ready;
                    // The caller's variable is written only for Ready, so it must hold a sensible
                    // value beforehand.
                    if (phwndFrame != nullptr)
                        *phwndFrame = msg.wParam;
                }
                bDone = true;
                break;
            }
            aOthers.push_back(msg);
        }
        if (bDone)
            break;
        // The end is tested only after the queue was drained, and the queue is drained once more
        // below, because the player may post and exit between the two.
        if (process.Ended())
        {
            // A PlayerReady that arrived with the process's end is still taken.
            while (bus.Peek(msg, true))
            {
                if (msg.hwnd == hwndAdapter && msg.message == ToAdapter::kPlayerReady)
                {
                    result = msg.wParam == 0 ? EvxReadyResult::EngineFailed : EvxReadyResult::Ready;
                    if (msg.wParam != 0 && phwndFrame != nullptr)
                        *phwndFrame = msg.wParam;
                    bDone = true;
                    break;
                }
                aOthers.push_back(msg);
            }
            if (!bDone)
                result = EvxReadyResult::Exited;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        // The pause is skipped after a pass that took messages, so a burst is followed up without
        // delay.
        if (bIdle)
            std::this_thread::sleep_for(kStep);
    }
    for (const SvxMessage& m : aOthers)
        bus.Post(m.hwnd, m.message, m.wParam, m.lParam);
    return result;
}

bool StopPlayer(CvxPlayerProcess& process, uint32_t hwndFrame,
                const std::function<bool(uint32_t, uint32_t)>& post, const std::function<void()>& serve,
                int32_t iRounds, std::chrono::milliseconds wait)
{
    if (!process.Started())
        return true;
    // A player that has already gone gets no WM_CLOSE and counts as ended by itself, even if its
    // frame was never known.
    bool bEnded = process.Ended();
    // A player that never reported its frame has nothing to close: waiting for it would only delay the page.
    if (hwndFrame == 0)
        iRounds = 0;
    for (int32_t i = 0; i < iRounds && !bEnded; ++i)
    {
        // With the defaults, a player that ignores the message is asked 6 times, 1000 ms apart,
        // and killed after about 6 seconds. The result of post is not used: a failed post only
        // costs its round.
        if (hwndFrame != 0)
            post(hwndFrame, WM_CLOSE);
        if (!serve)
        {
            bEnded = process.WaitEnd(wait);
            continue;
        }
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Slices of at most 20 ms let serve run between them, as the closing player may be
            // waiting for an answer. At the deadline the clamp turns a negative rest into 0, which
            // still makes a last check before the round ends.
            bEnded = process.WaitEnd(
                std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(20)));
            if (bEnded || left.count() <= 0)
                break;
            serve();
        }
    }
    if (!bEnded)
        process.Kill();
    // False here means that the process had to be killed.
    return bEnded;
}

} // namespace Quillomere
