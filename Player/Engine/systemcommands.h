// The system command table: the engine's built-in actions behind command codes 0 to 351 (turning and driving
// the viewer's object, moving, turning and orbiting the eye, the axis views and the detached view,
// viewpoints, zoom, detail, windows and display modes, the engine menu's items, frame results, reset and
// quitting), installed into the command ring's table. Codes without an action here keep the ring's empty
// handler.
#pragma once

#include "Engine/commands.h"
#include "Engine/enginestate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace Quillomere
{

inline constexpr std::array<int16_t, 8> kTurnSteps = {183, 364, 911, 1821, 2731, 5462, 10923, 16384};
inline constexpr std::array<int32_t, 8> kMovementSteps = {50, 100, 500, 1000, 5000, 10000, 50000, 100000};

// Engine file error codes the shell formats.
inline constexpr int16_t kFileErrorNotFound = 9;
inline constexpr int16_t kFileErrorAccess = 34;
inline constexpr int16_t kFileErrorOther = 11;
// Maps the C library's last error (errno) to an engine file error code.
int16_t FileErrorFromErrno(int iErrno);

// The frame result that asks the shell to end the program after a quit (the shell decides how to exit).
inline constexpr int32_t kFrameQuitRequest = 0x4D000004;

// The file code 59 writes the command statistics to, in the data folder: one line per word, the word in hex
// and its count.
inline constexpr const char* kStatisticsFileName = "cmdstats.txt";

// One item of the current engine menu, as RunMenuItem reads it.
struct EngineMenuItem
{
    uint32_t uFlags = 0;    // 0x2: the item opens a submenu
    std::string strSubmenu; // the submenu's dialog name (string field 8)
    int32_t iCommand = 0;   // attribute 12: the command word
};
inline constexpr uint32_t kMenuItemSubmenu = 0x2;

// What the menu commands (128-159) use of the dialog system that holds the engine menu; each is empty while
// none is joined, and the commands then do nothing.
struct EngineMenuAccess
{
    // Item n (from 1) of the current engine menu; false when there is no menu or n is past its last item.
    std::function<bool(int32_t iItem, EngineMenuItem& item)> item;
    // Highlights item n or clears its highlight (item flag 0x80).
    std::function<void(int32_t iItem, bool bOn)> highlight;
    // Shows the named menu as the engine menu.
    std::function<void(const std::string& strMenu)> showMenu;
    // One pass of the open dialogs (no new dialog), then the banner.
    std::function<void()> dialogPass;
};

// The help dialog's bound data for one page of the world's help text; its previous and next items are
// disabled on the first and last pages.
struct HelpPage
{
    std::string strText;
    bool bFirst = true;
    bool bLast = true;
};
inline constexpr const char* kHelpDialog = "ALERT_HELP";
inline constexpr const char* kAboutDialog = "ALERT_ABOUT";
// The alert shown when the world has no help text or the help dialog is missing.
inline constexpr const char* kNoHelpText = "No information\rfor this world.";
// The answers of the help dialog's next and previous items; its close items answer OK or cancel.
inline constexpr int32_t kAnswerHelpNext = 0x54000003;
inline constexpr int32_t kAnswerHelpPrevious = 0x54000002;

// The player's build and version as the about dialog shows them.
inline constexpr int32_t kBuildNumber = 4076;
inline constexpr int32_t kVersionMajor = 5;
inline constexpr int32_t kVersionMinor = 51;
// The about dialog's texts: "(bld 4076)" and "5.51".
std::string BuildText();
std::string VersionText();

// What the dialog commands (help, about) use of the dialog system that holds the world's dialogs; each is
// empty while none is joined, and the commands then show nothing.
struct EngineDialogAccess
{
    // Shows the help dialog with the page as its data until it answers; 0 when there is no such dialog.
    std::function<int32_t(const HelpPage& page)> helpPage;
    // Shows the about dialog with the build and version texts as its data.
    std::function<int32_t(const std::string& strBuild, const std::string& strVersion)> about;
    // Shows an alert (caption type, kind) and gives its answer.
    std::function<int32_t(const std::string& strText, int32_t iCaptionType, int32_t iKind)> alert;
    // Shows the network settings dialog over its bound data (kNetworkDataLength bytes, edited in place); its
    // answer, 0 when there is no such dialog.
    std::function<int32_t(std::span<uint8_t> data)> network;
    // The engine's out-of-memory alert.
    std::function<void()> outOfMemory;
    // Shows the named dialog over cb bytes of the engine's data at the address, which it edits in place (the
    // allocation holding them may have bytes before them); its answer, 0 when there is no such dialog. A
    // dialog that had to move the data leaves its new address.
    std::function<int32_t(const std::string& strDialog, EAddr& data, uint32_t cb)> edit;
    // The pick list (PickList) over the names under the title, the current one marked: the index of the
    // chosen one, or -1 when the user chose none.
    std::function<int32_t(const std::string& strTitle, const std::vector<std::string>& astrNames,
                          int32_t iCurrent)>
        pickList;
};

// The network settings record of the preferences and the configuration: {i16 type 26, i16 length 20, i16
// first setting, i16 second setting, i32, i32, i32}, and the dialog that edits it.
inline constexpr int16_t kNetworkRecordType = 26;
inline constexpr uint16_t kNetworkRecordLength = 20;
inline constexpr const char* kNetworkDialog = "EDIT_NET";
// The dialog's bound data: the record's 16 data bytes as shown (the second setting one higher), then at 16
// the flag byte that stores into the preferences (set) or the configuration (clear).
inline constexpr uint32_t kNetworkDataLength = 20;
inline constexpr uint32_t kNetworkDataBlockFlag = 16;
// What a block grows by when the record does not fit.
inline constexpr uint32_t kNetworkGrowBy = 36;
// The answers that end the dialog.
inline constexpr int32_t kDialogAnswerOk = 0x58000001;
inline constexpr int32_t kDialogAnswerCancel = 0x58000002;

// The input-device settings dialog (code 121) edits the first bytes of the input-device table, which begin
// with the dialog's name (at most 15 characters and a NUL) and hold the device type's name at 16; its data
// has two bytes before them (the first of them the page of the device-response dialog). Its answer
// 0x54000003 offers the configuration's input-settings records by their device-type names.
inline constexpr uint32_t kInputSettingsEdited = 128;
inline constexpr uint32_t kInputSettingsPrefix = 2;
inline constexpr uint32_t kInputSettingsDialogName = 16;
inline constexpr uint32_t kInputSettingsTypeName = 16;
inline constexpr uint32_t kInputSettingsTypeNameLength = 18;
inline constexpr int32_t kAnswerInputSettingsPick = 0x54000003;
inline constexpr const char* kInputSettingsPickTitle = "Device Type";

// The pages of a help text: form feeds (12) split it.
std::vector<std::string> HelpPages(const std::string& strText);

// The saved view of the axis views: eye offset and look angles.
struct SavedView
{
    std::array<int32_t, 3> eye{};
    std::array<uint16_t, 3> angles{};
    bool operator==(const SavedView&) const = default;
};

class SystemCommands
{
public:
    SystemCommands(EngineState& state, EngineCommands& commands);
    SystemCommands(const SystemCommands&) = delete;
    SystemCommands& operator=(const SystemCommands&) = delete;

    int16_t TurnStep() const { return kTurnSteps[m_iTurnStep]; }
    int32_t MovementStep() const { return m_movementStep; }
    int32_t OrbitDistance() const { return m_orbitDistance; }
    bool RecomputeOrbit() const { return m_bRecompute; }
    // Set by code 62 once the save prompt did not cancel.
    bool QuitRequested() const { return m_bQuit; }
    // Asked by code 62 before it quits: the answer 0x58000002 (cancel) keeps the player running.
    std::function<int32_t()> querySaveChanges;
    EngineMenuAccess menu;
    EngineDialogAccess dialogs;

    // The axis view: its preset axis 0-5 while the preset distance is not 0.
    bool InAxisView() const { return m_presetDistance != 0; }
    int32_t PresetAxis() const { return m_presetAxis; }
    int32_t PresetDistance() const { return m_presetDistance; }
    int32_t PresetShift() const { return m_presetShift; }
    // What 113 reads of a layout's view record for the new current window.
    void SetPreset(int32_t iAxis, int32_t distance, int32_t shift);
    uint16_t OrbitAzimuth() const { return m_azimuth; }
    uint16_t OrbitElevation() const { return m_elevation; }
    // Writes the command statistics to the statistics file; false when it cannot be written.
    bool WriteStatistics();

private:
    void Install();
    // The current window's working record (null when there is none) and its stored layout copy.
    template <typename Edit>
    void EditWindow(Edit edit);
    int16_t Viewpoint() const;
    void SelectViewpoint(int32_t n);
    // The object the current viewpoint drives, or -1.
    int32_t DrivenObject() const;
    void TurnDriven(int16_t code);
    void DriveRates(int16_t code);
    void MoveEye(int16_t code);
    void LookAngles(int16_t code);
    void AxisMove(int16_t code);
    void AxisPan(int16_t code);
    void Orbit(int16_t code);
    void AxisView(int16_t code);
    void LeaveAxisView();
    void DetachView();
    void NextWindow();
    void StepDisplayMode(int16_t code);
    void Reset();
    void RunMenuItem(int16_t code);
    void ShowHelp();
    void ShowAbout();
    void NetworkSettings();
    // Codes 122 and 271, and 121.
    void ReopenInputDevices();
    void EditInputSettings();
    // Makes settings record n the active input-device table even when it is already; false (the table as it
    // was) when there is no such record.
    bool ActivateInputSettings(int16_t n);
    // Copies the bytes of the edited copy that differ from the table into the table and into the record the
    // table was loaded from, and marks the configuration changed when any did.
    void StoreInputSettings(const uint8_t* pbEdited);
    // The object the current viewpoint places the eye by (its list entry's reference object, else the
    // viewpoint's own number), or -1 when it does not exist.
    int32_t ReferenceObject() const;
    // The eye offset and look angles of the current window.
    SavedView CurrentView() const;
    void SetCurrentView(const SavedView& view);
    // Local commands act only for the player's own command source.
    bool Local() const;
    bool RunModeIs(uint8_t a, uint8_t b) const;
    // True when the family last acted ms or less ago on the engine clock; else it acts and takes the time.
    // With bActsAtLimit it acts again exactly ms later (code 60 keeps the next time it may act).
    bool RateLimited(uint32_t iFamily, uint32_t ms, bool bActsAtLimit = false);
    int32_t Step() const;
    int16_t TurnValue() const;

    EngineState& m_state;
    EngineCommands& m_commands;
    uint32_t m_iTurnStep = 2;
    // The step starts at 1000 while its index starts at 5: the first press of code 87 gives 50000.
    uint32_t m_iMovementStep = 5;
    int32_t m_movementStep = 1000;
    int32_t m_orbitDistance = -1;
    int32_t m_orbitShift = 0;
    uint16_t m_azimuth = 0;
    uint16_t m_elevation = 0;
    bool m_bRecompute = true;
    int32_t m_presetAxis = 0;
    int32_t m_presetDistance = 0;
    int32_t m_presetShift = 0;
    // The view saved on entering the axis views, and the distance and shift they had when last left.
    SavedView m_saved;
    int32_t m_rememberedDistance = 25000;
    int32_t m_rememberedShift = 3;
    // The object the detached view keeps driving.
    int32_t m_detachedDriven = -1;
    bool m_bQuit = false;
    std::array<uint32_t, kSystemCommandCount> m_aLastRun{};
    std::array<bool, kSystemCommandCount> m_aHasRun{};
};

} // namespace Quillomere
