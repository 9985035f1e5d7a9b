// What both browser adapters share around the player process: the settings they read, the movement bar's
// default colours, the watcher, the player's argument list in each adapter's form, starting the process,
// waiting for it to report ready and stopping it.
#pragma once

#include "Bus/bus.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quillomere
{

// The system's button face, which the bar's background defaults follow.
inline constexpr uint8_t kButtonFaceRed = 192, kButtonFaceGreen = 192, kButtonFaceBlue = 192;

// The movement-bar values passed on the player's command line.
struct SvxBarSettings
{
    int16_t iBarSize = 0;
    double dBarBackgroundHue = 0, dBarBackgroundSat = 0, dBarBackgroundVal = 0;
    double dBarForegroundHue = 240.0, dBarForegroundSat = 1.0, dBarForegroundVal = 8.0;
    bool fHideFrame = false;
    bool fHideMovementBar = false;
};

// Hue (degrees), saturation and value of the colour, then saturation S and value V replaced by ln 0.2 / ln S
// and ln 0.8 / ln V; a component of 0 or 1 is left as it is (ln 1 is 0, so it has no finite exponent).
void DefaultBarColours(uint8_t r, uint8_t g, uint8_t b, double& dHue, double& dSat, double& dVal);
// The defaults of every bar value, from the button face.
SvxBarSettings DefaultBarSettings();

// "Path" of section "Preferences": the folder of the player and the watcher. Without a setting, the folder
// of the programs beside this library's own folder.
std::string PlayerFolder();
// "TempDir" of section "Preferences" without a trailing separator; empty when not set.
std::string AdapterTempFolder();

// The file title of a path or URL: the part after its last '/' or '\', without its last extension.
std::string FileTitle(const std::string& strPath);
// The text before the last '/', else before the last '\'; with neither, bWholeWhenBare gives the whole text
// (the plug-in) or the empty text (the control).
std::string LinkBaseOf(const std::string& strUrl, bool bWholeWhenBare);
// An embedding name safe as one switch: blanks and control characters dropped, leading '/' dropped.
std::string SanitiseEmbedName(const std::string& strName);
// A file extension safe for a temporary name: the text after the last '.' when it is 1 to 8 letters or
// digits, else the default.
std::string SafeExtension(const std::string& strText, const std::string& strDefault);

// The player's arguments after the program, one element each; the plug-in form.
std::vector<std::string> PluginArguments(uint32_t hwndAdapter, const std::string& strName,
                                         const SvxBarSettings& bar, bool bIdle, const std::string& strWorld);
// The control's form: "/BackgroundPalette" and "/idle", no "/name:".
std::vector<std::string> ControlArguments(uint32_t hwndAdapter, const SvxBarSettings& bar,
                                          const std::string& strWorld);

// The player program in the folder: "%s/TEMBRAX.EXE" when it is there, else the "tembrax" built here.
std::string PlayerProgram(const std::string& strFolder);

// A child process started with an argument array (never through a shell), in the folder.
class CvxPlayerProcess
{
public:
    CvxPlayerProcess() = default;
    ~CvxPlayerProcess();
    CvxPlayerProcess(const CvxPlayerProcess&) = delete;
    CvxPlayerProcess& operator=(const CvxPlayerProcess&) = delete;

    // false (errno set) when it could not be started.
    bool Start(const std::string& strProgram, const std::vector<std::string>& aArgs,
               const std::string& strFolder);
    bool Started() const { return m_pid > 0; }
    int32_t Pid() const { return m_pid; }
    // Waits up to the time for the process to end; true when it has ended (it is then reaped).
    bool WaitEnd(std::chrono::milliseconds timeout);
    bool Ended() { return WaitEnd(std::chrono::milliseconds(0)); }
    // Ends it at once and reaps it.
    void Kill();
    // The exit status once ended (-1 before, or when it was killed).
    int32_t ExitCode() const { return m_iExit; }

private:
    int32_t m_pid = -1;
    int32_t m_pidfd = -1;
    bool m_bEnded = false;
    int32_t m_iExit = -1;
};

// How the player's start-up ended.
enum class EvxReadyResult
{
    Ready,        // the frame window is known
    EngineFailed, // PlayerReady (0, 1)
    Exited,       // the process ended without PlayerReady
    TimedOut
};

// The rounds of WM_CLOSE and the wait of each before the player is killed.
inline constexpr int32_t kStopRounds = 6;
inline constexpr std::chrono::milliseconds kStopWait{1000};
// How long a launch waits for PlayerReady.
inline constexpr std::chrono::milliseconds kReadyTimeout{30000};

// Waits for PlayerReady addressed to hwndAdapter in steps of 100 ms, serving the bus's sends meanwhile;
// other posted messages are put back on the queue afterwards, in their order. phwndFrame gets the frame.
EvxReadyResult WaitForPlayerReady(CvxMessageBus& bus, uint32_t hwndAdapter, CvxPlayerProcess& process,
                                  std::chrono::milliseconds timeout, uint32_t* phwndFrame);

// Posts WM_CLOSE (through post) up to kStopRounds times with kStopWait each, then kills the process; a player
// without a known frame is killed at once. serve, when given, runs every few milliseconds of the waits so
// that what the closing player sends is answered. true when it ended by itself.
bool StopPlayer(CvxPlayerProcess& process, uint32_t hwndFrame,
                const std::function<bool(uint32_t, uint32_t)>& post, const std::function<void()>& serve = {},
                int32_t iRounds = kStopRounds, std::chrono::milliseconds wait = kStopWait);

} // namespace Quillomere
