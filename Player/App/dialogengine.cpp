// The shell's native dialogs joined to the running player.
#include "App/dialogengine.h"

#include "App/app.h"
#include "App/mainframe.h"
#include "App/view.h"

#include "Dialogs/itemattributes.h"
#include "Engine/arena.h"
#include "Engine/bytes.h"
#include "Engine/configrecords.h"
#include "Engine/deviceinstall.h"
#include "Engine/enginestate.h"
#include "Engine/files.h"
#include "Engine/inputdevices.h"
#include "Engine/shellservices.h"
#include "Engine/systemcommands.h"
#include "Engine/tables.h"
#include "ShellDialogs/framedialogs.h"
#include "ShellDialogs/pickers.h"
#include "ShellDialogs/setup.h"

#include <algorithm>
#include <system_error>

namespace Quillomere
{

namespace
{
// The most a record block of the preferences or the configuration grows to.
constexpr size_t kRecordBlockLimit = size_t(1) << 20;
} // namespace

// The engine's side.

CvxPlayerDialogEngine::CvxPlayerDialogEngine(CWinZEMApp& app, CvxControlHost& host) : m_app(app), m_host(host)
{
}

bool CvxPlayerDialogEngine::MainFrameMinimised()
{
    return m_app.Ui().ShowState() == EvxShowState::Minimised;
}

SvxDataBlock CvxPlayerDialogEngine::DataBlock()
{
    if (!m_app.HasEngine())
        return {};
    EngineState& state = m_app.Engine().State();
    ArenaBlock block;
    if (state.dialogs.dataBlock == kNullAddr || !state.arena.Find(state.dialogs.dataBlock, block))
        return {};
    uint8_t* pb = state.arena.Span(block.addr, block.cb);
    if (!pb)
        return {};
    return {std::span<uint8_t>(pb, block.cb), size_t(state.dialogs.dataBlock - block.addr)};
}

bool CvxPlayerDialogEngine::ResizeDataBlock(size_t cb)
{
    if (!m_app.HasEngine())
        return false;
    EngineState& state = m_app.Engine().State();
    ArenaBlock block;
    if (state.dialogs.dataBlock == kNullAddr || !state.arena.Find(state.dialogs.dataBlock, block))
        return false;
    const size_t iOrigin = state.dialogs.dataBlock - block.addr;
    // The allocator rounds up and adds its own room; a size it cannot take leaves the block as it was.
    if (cb > kEngineAllocMax - iOrigin)
        return false;
    const EAddr moved = EngineRealloc(state.arena, block.addr, uint32_t(iOrigin + cb));
    if (moved == kNullAddr)
        return false;
    state.dialogs.dataBlock = moved + EAddr(iOrigin);
    return true;
}

uint32_t CvxPlayerDialogEngine::ItemFlagsOf(const std::string& strDialog, int32_t iItem)
{
    return m_app.HasEngine() ? m_app.Engine().State().dialogs.GetItemFlagsOf(strDialog, iItem) : 0;
}

void CvxPlayerDialogEngine::DiscardInputMessages()
{
    if (m_app.HasDialogs())
        m_app.Dialogs().Programs().DiscardInputMessages();
}

void CvxPlayerDialogEngine::PumpAppMessages()
{
    m_app.PumpAppMessages();
}

namespace
{

// The folder a file dialog shows first: the open world's, else the current one.
std::string FileDialogFolder(CWinZEMApp& app)
{
    return app.HasEngine() ? app.Engine().State().world.strPath : std::string();
}

} // namespace

std::optional<std::string> CvxPlayerDialogEngine::SelectFileName(const std::string& strCaption,
                                                                 uint32_t uFilter)
{
    SvxFileRequest request;
    request.strCaption = strCaption;
    request.strFolder = FileDialogFolder(m_app);
    request.fSave =
        strCaption.find("Save") != std::string::npos || strCaption.find("Export") != std::string::npos;
    if (const std::string_view strFormat = ScreenFormatOfFilter(uFilter); !strFormat.empty())
    {
        std::string strExt(strFormat);
        std::transform(strExt.begin(), strExt.end(), strExt.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        request.aExtensions = {strExt};
        request.strDefaultExt = strExt;
    }
    return RunFileDialog(m_host, request);
}

std::optional<std::string> CvxPlayerDialogEngine::AskOpenFile(std::string_view strDefaultExt,
                                                              std::string_view strFilter)
{
    SvxFileRequest request;
    request.strCaption = "Open";
    request.strFolder = FileDialogFolder(m_app);
    request.aExtensions = ExtensionsOfFilter(strFilter);
    request.strDefaultExt = std::string(strDefaultExt);
    return RunFileDialog(m_host, request);
}

void CvxPlayerDialogEngine::RangeMessage(const std::string& strText)
{
    m_app.Ui().MessageBox(strText, kApplicationTitle, MB_OK | MB_ICONEXCLAMATION);
}

std::string CvxPlayerDialogEngine::EngineText(uint32_t uAddress)
{
    if (!m_app.HasEngine() || uAddress == kNullAddr)
        return {};
    const EngineArena& arena = m_app.Engine().State().arena;
    ArenaBlock block;
    if (!arena.Find(uAddress, block))
        return {};
    const uint32_t cb = block.addr + block.cb - uAddress;
    const uint8_t* pb = arena.Span(uAddress, cb);
    if (!pb)
        return {};
    const uint8_t* pbEnd = std::find(pb, pb + cb, uint8_t(0));
    return std::string(pb, pbEnd);
}

std::string CvxPlayerDialogEngine::SystemMessage(EvxSystemMessage eMessage)
{
    switch (eMessage)
    {
    case EvxSystemMessage::InstallSucceeded:
        return "The device was installed.";
    case EvxSystemMessage::InstallFailed:
        return "The device could not be installed.";
    case EvxSystemMessage::OutOfMemory:
        return "There is not enough memory.";
    case EvxSystemMessage::FileError:
        return "%s: %s";
    case EvxSystemMessage::DeviceSeparators:
        return " \t,=";
    }
    return {};
}

void CvxPlayerDialogEngine::ShowAlert(const std::string& strText, EvxAlertCaption eCaption)
{
    m_app.Ui().MessageBox(strText, eCaption == EvxAlertCaption::Error ? "Error" : kApplicationTitle,
                          MB_OK | MB_ICONEXCLAMATION);
}

std::string CvxPlayerDialogEngine::FileErrorText(int iErrno)
{
    return std::generic_category().message(iErrno);
}

void CvxPlayerDialogEngine::MessageBox(const std::string& strText, bool fExclamation)
{
    m_app.Ui().MessageBox(strText, kApplicationTitle, fExclamation ? MB_OK | MB_ICONEXCLAMATION : MB_OK);
}

void CvxPlayerDialogEngine::DriverOpen(int32_t iClass, int32_t iSlot)
{
    if (!m_app.HasEngine() || iClass != DeviceClass::kProportional || iSlot < 0)
        return;
    EngineState& state = m_app.Engine().State();
    // The driver reads its settings from the engine's table when it opens: the page's copy of them goes
    // there first.
    uint8_t* pbTable = state.arena.Span(state.input.inputLayout, kInputLayoutLength);
    if (pbTable && abInputSettings.size() >= kInputTableDeviceSettings + kDeviceSettingsLength)
        std::copy_n(abInputSettings.begin() + kInputTableDeviceSettings, kDeviceSettingsLength,
                    pbTable + kInputTableDeviceSettings);
    OpenListedDevice(state, uint32_t(iSlot));
    if (uint32_t(iSlot) < state.drivers.cProportional && iSlot < kDriverSlots)
        aDrivers[size_t(iClass)][size_t(iSlot)].wStatus =
            ProportionalDeviceUsable(state, state.drivers.aProportional[size_t(iSlot)]) ? 0 : 1;
}

void CvxPlayerDialogEngine::DriverClose(int32_t iClass, int32_t iSlot)
{
    if (!m_app.HasEngine() || iClass != DeviceClass::kProportional || iSlot < 0)
        return;
    const DriverSet& d = m_app.Engine().State().drivers;
    if (uint32_t(iSlot) < d.cProportional && d.aProportional[size_t(iSlot)].pDriver)
        d.aProportional[size_t(iSlot)].pDriver->Close(0);
}

void CvxPlayerDialogEngine::LoadInputLayout(int32_t iLayout)
{
    if (!m_app.HasEngine())
        return;
    // Forced: the record is read again even when it is the current one.
    EngineState& state = m_app.Engine().State();
    const int16_t iWas = state.input.iInputLayout;
    state.input.iInputLayout = -1;
    if (Quillomere::LoadInputLayout(state, iLayout) != 0)
        state.input.iInputLayout = iWas;
}

void CvxPlayerDialogEngine::QueueCommand(uint32_t uCommand, int32_t iValue)
{
    if (m_app.HasEngine())
        m_app.Engine().Commands().QueueCommand(int32_t(uCommand), int16_t(std::clamp(iValue, -32768, 32767)));
}

int32_t CvxPlayerDialogEngine::OpenDialogAtPointer(const std::string& strName, std::vector<uint8_t>& abBlock)
{
    if (!m_app.HasDialogs())
        return ShellAnswer::kCancel;
    m_app.Dialogs().JoinEngine();
    DialogSystem& programs = m_app.Dialogs().Programs();
    if (!programs.FindDialogByName(strName))
        return ShellAnswer::kCancel;
    return programs.OpenDialogueOver(strName.c_str(), {abBlock.data(), uint32_t(abBlock.size())});
}

bool CvxPlayerDialogEngine::GrowBlock(SvxRecordBlock& block, size_t cbMore)
{
    if (cbMore > kRecordBlockLimit || block.ab.size() > kRecordBlockLimit - cbMore)
        return false;
    block.ab.resize(block.ab.size() + cbMore);
    return true;
}

bool CvxPlayerDialogEngine::HasView(int32_t iSlot)
{
    return m_app.HasFrame() && m_app.Frame().ViewAvailable(iSlot);
}

void CvxPlayerDialogEngine::SelectViewByIndex(int32_t iSlot)
{
    if (m_app.HasView())
        m_app.View().SelectViewByIndex(iSlot);
}

namespace
{
// A record block from the engine's allocation at the address: its capacity the allocation, cb of it used.
SvxRecordBlock RecordBlockAt(const EngineArena& arena, EAddr addr, uint32_t cb)
{
    SvxRecordBlock block;
    ArenaBlock found;
    if (addr == kNullAddr || !arena.Find(addr, found) || found.addr != addr)
        return block;
    const uint8_t* pb = arena.Span(addr, found.cb);
    if (!pb)
        return block;
    block.ab.assign(pb, pb + found.cb);
    block.cbLength = std::min<size_t>(cb, found.cb);
    return block;
}

// Writes an edited record block back into the engine's block (allocating it when the engine has none),
// moving it when it grew, and marks it changed; false when the engine has no room for it.
bool StoreRecordBlock(ConfigBlockStore& store, const SvxRecordBlock& block)
{
    if (block.cbLength > block.ab.size() || block.cbLength > kEngineAllocMax)
        return false;
    // An empty copy of a block the engine does not have asks for none.
    if (block.cbLength == 0 && !store.Bytes())
        return true;
    if (!store.Reserve(uint32_t(block.cbLength)) || !store.Bytes())
        return false;
    std::copy(block.ab.begin(), block.ab.begin() + std::ptrdiff_t(block.cbLength), store.Bytes());
    store.SetUsed(uint32_t(block.cbLength));
    store.MarkChanged();
    return true;
}

void PutU16(std::vector<uint8_t>& ab, uint16_t u)
{
    ab.push_back(uint8_t(u));
    ab.push_back(uint8_t(u >> 8));
}
} // namespace

int32_t CvxPlayerDialogEngine::InstallDevice(const SvxDeviceInstall& install)
{
    if (!m_app.HasEngine())
        return -1;
    EngineState& state = m_app.Engine().State();
    // The sheet edits a copy of the preferences: the engine's block takes the copy's edits before the install
    // changes it, and the copy shows the install afterwards, so that storing the sheet keeps both.
    ArenaConfigBlock prefs = PreferencesBlock(state);
    if (preferences.fModified && !StoreRecordBlock(prefs, preferences))
        return -1;
    std::vector<uint8_t> abSettings;
    abSettings.push_back(uint8_t(std::min<size_t>(install.abSettings.size(), 127)));
    abSettings.insert(abSettings.end(), install.abSettings.begin(),
                      install.abSettings.begin() + std::ptrdiff_t(abSettings[0]));
    const int16_t iResult = Quillomere::InstallDevice(
        state, install.strDriver.c_str(), install.resourcePath ? install.resourcePath->c_str() : nullptr,
        int16_t(std::clamp(install.iClass, -32768, 32767)),
        int16_t(std::clamp(install.iDevice, -32768, 32767)), abSettings.data());
    const bool fModified = preferences.fModified || (state.uModifiedBlocks & kModifiedPreferences);
    preferences = RecordBlockAt(state.arena, state.prefs, state.cbPrefs);
    preferences.fModified = fModified;
    return iResult;
}

void CvxPlayerDialogEngine::LoadSetupRecords()
{
    if (!m_app.HasEngine())
        return;
    HeadlessEngine& engine = m_app.Engine();
    EngineState& state = engine.State();
    // The engine's devices are built in: each class it has open holds one enabled device, number 1, with
    // its driver in the class's first slot.
    struct SvxOpen
    {
        int32_t iClass;
        bool fOpen;
        std::string strDriver;
    };
    const SvxOpen aOpen[] = {
        {DeviceClass::kKeyboard, state.drivers.pKeyboard != nullptr, "keyboard"},
        {DeviceClass::kPointing, state.drivers.pPointer != nullptr, "pointer"},
        {DeviceClass::kDisplay, state.drivers.pDisplay != nullptr,
         state.drivers.strDisplayName.empty() ? "display" : state.drivers.strDisplayName},
        {DeviceClass::kSound, state.drivers.apSound[0] != nullptr, "sound"},
        {DeviceClass::kNetwork, state.drivers.pMultiUser != nullptr, "network"},
    };
    abDeviceList.clear();
    aDrivers = {};
    aiEnabledProportional.clear();
    for (const SvxOpen& open : aOpen)
    {
        if (!open.fOpen)
            continue;
        // {u16 class, u16 record length from the class code, u16 entry count, {i16 number, u8 state, i16 0}}
        PutU16(abDeviceList, uint16_t(open.iClass));
        PutU16(abDeviceList, 11);
        PutU16(abDeviceList, 1);
        PutU16(abDeviceList, 1);
        abDeviceList.push_back(kDeviceEnabled);
        PutU16(abDeviceList, 0);
        SvxDriverSlot& slot = aDrivers[size_t(open.iClass)][0];
        slot.iDevice = 1;
        slot.strDriver = open.strDriver.substr(0, kDriverNameChars);
        slot.bState = kDeviceEnabled;
        slot.fRegistered = true;
    }
    // The proportional devices as the engine lists them: each in the driver slot of its place in the list,
    // with its number, its status and the settings the preferences' device list holds for it.
    const DriverSet& d = state.drivers;
    if (d.cProportional > 0)
    {
        std::vector<uint8_t> abEntries;
        for (uint32_t i = 0; i < d.cProportional && i < uint32_t(kDriverSlots); ++i)
        {
            const OpenInputDevice& device = d.aProportional[i];
            const std::span<const uint8_t> settings =
                DeviceListSettings(state, device.iClass, device.iDevice);
            const size_t cbSettings = std::min(settings.size(), kDeviceDataBytes);
            PutU16(abEntries, uint16_t(device.iDevice));
            abEntries.push_back(kDeviceEnabled);
            PutU16(abEntries, uint16_t(cbSettings));
            abEntries.insert(abEntries.end(), settings.begin(),
                             settings.begin() + std::ptrdiff_t(cbSettings));
            SvxDriverSlot& slot = aDrivers[size_t(DeviceClass::kProportional)][i];
            slot.iDevice = device.iDevice;
            slot.strDriver = "proportional";
            slot.bState = kDeviceEnabled;
            slot.wStatus = ProportionalDeviceUsable(state, device) ? 0 : 1;
            slot.fRegistered = device.pDriver != nullptr;
            slot.cAxes = device.pDriver ? device.pDriver->AxisCount() : 0;
            aiEnabledProportional.push_back(int32_t(i));
        }
        PutU16(abDeviceList, uint16_t(DeviceClass::kProportional));
        PutU16(abDeviceList, uint16_t(6 + abEntries.size()));
        PutU16(abDeviceList, uint16_t(std::min<uint32_t>(d.cProportional, uint32_t(kDriverSlots))));
        abDeviceList.insert(abDeviceList.end(), abEntries.begin(), abEntries.end());
    }
    PutU16(abDeviceList, kDeviceListEndClass);
    // The active input-settings table, which Reset puts a device's settings into.
    abInputSettings.clear();
    if (InputTableActive(state))
        if (const uint8_t* pb = state.arena.Span(state.input.inputLayout, kInputLayoutLength))
            abInputSettings.assign(pb, pb + kInputLayoutLength);
    iInputLayout = state.input.iInputLayout;
    if (const uint8_t* pb = state.arena.Span(state.cells.shellMouse, 12))
    {
        wPointerMode = LoadU16(pb + 8);
        wSavedPointerMode = LoadU16(pb + 10);
    }
    preferences = RecordBlockAt(state.arena, state.prefs, state.cbPrefs);
    // An installed device's driver is copied next to the program.
    strProgramFolder = m_app.ProgramFolder();
    configuration = RecordBlockAt(state.arena, state.world.config, state.world.cbConfig);
    fConfigurationLoaded = !configuration.ab.empty();
    iDisplayDevice = state.drivers.pDisplay ? 1 : 0;
    // The memory display has the one mode it was made with.
    astrDisplayModes = {std::to_string(engine.Display().Width()) + " x " +
                        std::to_string(engine.Display().Height())};
    iDisplayMode = 0;
    iMovementStep = engine.System().MovementStep();
    if (const uint8_t* pb = state.arena.Span(state.cells.display, DisplayCell::kLength))
        iDetailLevel = LoadI16(pb + DisplayCell::kDetailLevel);
    bBackgroundMode = state.views.uBackgroundMode;
}

void CvxPlayerDialogEngine::StoreSetupRecords()
{
    if (!m_app.HasEngine())
        return;
    EngineState& state = m_app.Engine().State();
    if (uint8_t* pb = state.arena.Span(state.cells.shellMouse, 12))
    {
        StoreU16(pb + 8, wPointerMode);
        StoreU16(pb + 10, wSavedPointerMode);
    }
    ArenaConfigBlock prefs = PreferencesBlock(state);
    if (preferences.fModified && !StoreRecordBlock(prefs, preferences))
        ShowAlert(SystemMessage(EvxSystemMessage::OutOfMemory), EvxAlertCaption::Error);
    ArenaConfigBlock config = ConfigurationBlock(state);
    if (configuration.fModified && !StoreRecordBlock(config, configuration))
        ShowAlert(SystemMessage(EvxSystemMessage::OutOfMemory), EvxAlertCaption::Error);
    if (fDriverBlockModified)
        state.uModifiedBlocks |= kModifiedDriverBlock;
    if (uint8_t* pb = state.arena.Span(state.cells.display, DisplayCell::kLength))
        StoreI16(pb + DisplayCell::kDetailLevel, int16_t(std::clamp<int32_t>(iDetailLevel, -10, 10)));
    state.views.uBackgroundMode = uint8_t(std::min<uint32_t>(bBackgroundMode, 3));
}

// The alert boxes.

int32_t CvxFrameAlertPresenter::NextCommand(const AlertBox& box)
{
    bool fFirst = false, fCancel = false, fMiddle = false;
    for (int32_t iAnswer : box.aiAnswers)
    {
        fFirst = fFirst || iAnswer == 1;
        fCancel = fCancel || iAnswer == 2;
        fMiddle = fMiddle || iAnswer == 3;
    }
    if (fFirst && fMiddle)
    {
        const int32_t i = m_ui.MessageBox(box.strMessage, box.strCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
        return i == IDYES ? 1 : i == IDNO ? 3 : 2;
    }
    if (fFirst && fCancel)
        return m_ui.MessageBox(box.strMessage, box.strCaption, MB_OKCANCEL) == IDOK ? 1 : 2;
    m_ui.MessageBox(box.strMessage, box.strCaption, MB_OK);
    // A box whose one button is Cancel answers cancel whatever closes it.
    return fFirst ? 1 : 2;
}

// The player's dialogs.

CvxPlayerDialogs::CvxPlayerDialogs(CWinZEMApp& app)
    : m_app(app), m_engine(app, m_host), m_alerts(app.Ui()), m_substitutes(m_engine),
      m_popups(app.Ui(), m_host)
{
    m_programs.pShell = app.Shell();
    m_programs.pAlerts = &m_alerts;
    SetDialogHelpService(this);
    if (!DialogRunner())
    {
        SetDialogRunner(&m_popups);
        m_fRunsDialogs = true;
        // A frame without message boxes of its own shows ours on its pop-ups.
        app.Ui().SetMessageBoxRunner(
            [this](const std::string& strText, const std::string& strCaption, uint32_t uType)
            { return RunMessageBoxDialog(m_host, strText, strCaption, uType); });
    }
}

CvxPlayerDialogs::~CvxPlayerDialogs()
{
    if (m_pJoined && m_app.HasEngine() && &m_app.Engine().State() == m_pJoined)
        m_app.Engine().State().dialogs.itemFlagsOf = nullptr;
    m_programs.pSurface = nullptr;
    m_programs.pSystemBlock = nullptr;
    if (m_fRunsDialogs)
    {
        SetDialogRunner(nullptr);
        m_app.Ui().SetMessageBoxRunner(nullptr);
    }
    if (m_pJoined && m_app.HasEngine() && &m_app.Engine().State() == m_pJoined)
        m_app.Engine().System().querySaveChanges = nullptr;
    // The modeless windows go with the substitutes (their posted messages with them), before the host.
    SetDialogHelpService(nullptr);
}

void CvxPlayerDialogs::WinHelp(uint32_t uData, uint32_t uCommand)
{
    m_app.WinHelp(uData, uCommand);
}

void CvxPlayerDialogs::HandAnswerToShell()
{
    // A picker that asks to be offered again keeps the engine's routing on it for the next call only.
    if (ShellServices* pShell = m_app.Shell())
    {
        pShell->iShellDialogAnswer = m_engine.iAnswer;
        pShell->iShellDialogActive = m_engine.hPendingDialog != 0 ? 1 : 0;
    }
    m_engine.iAnswer = 0;
    m_engine.hPendingDialog = 0;
}

int32_t CvxPlayerDialogs::QuerySaveChanges()
{
    if (!m_app.HasEngine())
        return kSaved;
    EngineState& state = m_app.Engine().State();
    if (!state.world.bModified || state.world.strPath.empty())
        return kSaved;
    // No was the answer: the player is ending, and the frame's close after a quit does not ask again.
    if (m_fChangesGivenUp)
        return kNotSaved;
    switch (m_app.Ui().MessageBox(kSaveChangesQuestion, kApplicationTitle, MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    case IDYES:
        if (SaveWorldAs(state, state.world.strPath) != 0)
        {
            // A world that could not be saved is not given up: the user is told and stays.
            m_app.Ui().MessageBox(state.strError, kApplicationTitle, MB_OK | MB_ICONEXCLAMATION);
            return kCancelled;
        }
        return kSaved;
    case IDNO:
        m_fChangesGivenUp = true;
        return kNotSaved;
    default:
        return kCancelled;
    }
}

void CvxPlayerDialogs::JoinEngine()
{
    if (!m_app.HasEngine())
        return;
    EngineState& state = m_app.Engine().State();
    // The player makes its engine once, with its view, and the dialogs go before it.
    if (!m_pJoined)
    {
        m_pJoined = &state;
        m_pSurface = std::make_unique<DriverSurface>(state.arena, m_app.Engine().Display());
        m_programs.pSurface = m_pSurface.get();
        m_programs.pInput = &m_input;
        m_programs.pClock = state.pClock;
        m_programs.pumpMessages = [this] { return PumpWorldDialog(); };
        m_app.Engine().System().querySaveChanges = [this] { return QuerySaveChanges(); };
        state.dialogs.itemFlagsOf = [this](const std::string& strDialog, int32_t iItem) -> uint32_t
        {
            JoinEngine();
            const ItemRef dialog = m_programs.FindDialogByName(strDialog);
            return dialog ? uint32_t(GetItemFlagsOf(m_programs, dialog, iItem)) : 0;
        };
    }
    else if (m_pJoined != &state)
        return;
    // The block the dialogs work on is a copy: it is taken again only while none of its dialogs is open,
    // so that an open dialog never finds its records moved under it.
    if (!m_programs.open.empty())
        return;
    const uint8_t* pb =
        state.world.cbResources ? state.arena.Span(state.world.resources, state.world.cbResources) : nullptr;
    const std::span<const uint8_t> source =
        pb ? std::span<const uint8_t>(pb, state.world.cbResources) : std::span<const uint8_t>();
    if (m_fWorldSourceTaken &&
        std::equal(source.begin(), source.end(), m_abWorldSource.begin(), m_abWorldSource.end()))
        return;
    m_abWorldSource.assign(source.begin(), source.end());
    m_fWorldSourceTaken = true;
    if (ResourceBlock::HeaderIsValid(source))
    {
        m_worldResources = ResourceBlock(m_abWorldSource);
        m_programs.pSystemBlock = &m_worldResources;
    }
    else
        m_programs.pSystemBlock = nullptr;
}

bool CvxPlayerDialogs::PumpWorldDialog()
{
    bool fAny = false;
    SvxUiEvent e;
    while (m_app.Ui().NextEvent(e))
    {
        fAny = true;
        if (e.eKind == SvxUiEvent::Kind::Close)
        {
            m_input.Clear();
            m_fWorldDialogLeft = true;
            // The frame still closes once the dialog has gone.
            if (m_app.HasFrame())
                m_app.Bus().Post(m_app.Frame().Window(), WM_CLOSE, 0, 0);
            return false;
        }
        if (!m_input.Take(e))
            m_popups.HandleEvent(e);
    }
    if (m_app.HasView())
        m_app.View().Present();
    if (fAny || m_input.KeyWaiting() || m_app.Ui().InputMayFollow())
        return true;
    m_fWorldDialogLeft = true;
    return false;
}

int32_t CvxPlayerDialogs::FindShellDialog(const std::string& strName, int32_t& iAnswer)
{
    JoinEngine();
    return m_substitutes.FindShellDialog(strName, iAnswer);
}

void CvxPlayerDialogs::ShowPickListDialog(const std::string& strName)
{
    JoinEngine();
    m_substitutes.PickListSubstitute(strName);
    HandAnswerToShell();
}

void CvxPlayerDialogs::ShowDeviceSettingsDialog(const std::string& strName)
{
    JoinEngine();
    m_substitutes.DeviceResponseSubstitute(strName);
    HandAnswerToShell();
}

int32_t CvxPlayerDialogs::ShowSetupSheet(int32_t iPage)
{
    const uint32_t iStart =
        iPage > kSetupLastPageAbove || iPage < 0 ? uint32_t(m_iLastSetupPage) : uint32_t(iPage);
    m_engine.LoadSetupRecords();
    const int32_t iResult = RunSetupSheet(m_engine, kSetupSheetCaption, iStart, &m_iLastSetupPage);
    if (iResult == IDOK)
        m_engine.StoreSetupRecords();
    return iResult;
}

int32_t CvxPlayerDialogs::ShowProgramAlert(const char* pszMessage, int32_t iType)
{
    return m_programs.ShowProgramAlert(pszMessage, iType);
}

int32_t CvxPlayerDialogs::OpenProgramDialog(const char* pszName, EAddr data)
{
    JoinEngine();
    DataArea area;
    EAddr savedBlock = kNullAddr;
    const bool fEngine = m_app.HasEngine();
    if (fEngine && data != kNullAddr)
    {
        EngineState& state = m_app.Engine().State();
        ArenaBlock block;
        if (state.arena.Find(data, block))
            area = {state.arena.Span(data, block.addr + block.cb - data), block.addr + block.cb - data};
        savedBlock = state.dialogs.dataBlock;
        state.dialogs.dataBlock = data;
    }
    const size_t cOpenBefore = m_programs.open.size();
    m_fWorldDialogLeft = false;
    const int32_t iAnswer = m_programs.OpenProgramDialog(pszName, area ? &area : nullptr);
    // A dialog the user left by closing the frame (or that no input can reach) goes with its answer.
    while (m_fWorldDialogLeft && m_programs.open.size() > cOpenBefore)
        if (!m_programs.CloseDialogue(int32_t(m_programs.open.size())))
            break;
    if (fEngine && data != kNullAddr)
        m_app.Engine().State().dialogs.dataBlock = savedBlock;
    return iAnswer;
}

} // namespace Quillomere
