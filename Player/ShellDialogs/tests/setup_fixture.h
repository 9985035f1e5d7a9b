// What the setup, display and object-dialog tests share: an engine whose records the test lays out and
// whose operations are logged, a device-list builder, and the settings of one test in a folder of its own.
#pragma once

#include "Engine/bytes.h"
#include "Shell/profile.h"
#include "ShellDialogs/setup.h"
#include "support/files.h"

#include "ShellDialogs/tests/dialog_fixture.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere
{

// Stands in for the engine behind the setup sheet and frames each setup test. A test fills the
// engine's public fields with the records, devices and answers it wants, runs the sheet, then
// reads the logs: simple operations go to one ordered list of strings, while alerts, boxes,
// installs, commands and file dialogs keep their arguments in lists of their own. Device lists
// come as raw bytes from a chained builder. The fixture owns the engine with its host, help
// service and runner, and swaps the profile store for one in a temporary folder until it is
// destroyed.
class CvxFakeSetupEngine : public IvxSetupEngine
{
public:
    // Starts the preferences as an empty record list: a header, then an end record whose type is
    // -1 and whose length is 4. cbLength counts the used bytes, header plus 4, while the storage
    // has 40 bytes more, so a test can have records appended without GrowBlock or cut the spare
    // room down first.
    explicit CvxFakeSetupEngine(CvxControlHost& host) : m_host(host)
    {
        preferences.ab.assign(SvxRecordBlock::kHeaderBytes + 4 + 40, 0);
        preferences.cbLength = SvxRecordBlock::kHeaderBytes + 4;
        StoreI16(&preferences.ab[SvxRecordBlock::kHeaderBytes], -1);
        StoreI16(&preferences.ab[SvxRecordBlock::kHeaderBytes + 2], 4);
    }

    CvxControlHost& Host() override { return m_host; }
    CvxWindow* MainFrame() override { return nullptr; }
    bool MainFrameMinimised() override { return false; }
    SvxDataBlock DataBlock() override { return {abBlock, 0}; }
    // The pointer origin is 0 here, so the new size is the size of the whole vector, with no bytes
    // kept before it.
    bool ResizeDataBlock(size_t cb) override
    {
        abBlock.resize(cb);
        return true;
    }
    uint32_t ItemFlagsOf(const std::string&, int32_t) override { return 0; }
    void DiscardInputMessages() override { Log("discard"); }
    void PumpAppMessages() override { Log("pump"); }
    std::optional<std::string> SelectFileName(const std::string&, uint32_t) override { return std::nullopt; }
    void RangeMessage(const std::string& strText) override { Log("range " + strText); }
    std::string EngineText(uint32_t) override { return {}; }

    // Gives fixed texts that tests can compare literally. The file error keeps two %s places for
    // its caller to fill, and the separators are space, tab and comma.
    std::string SystemMessage(EvxSystemMessage eMessage) override
    {
        switch (eMessage)
        {
        case EvxSystemMessage::InstallSucceeded:
            return "installed";
        case EvxSystemMessage::InstallFailed:
            return "install failed";
        case EvxSystemMessage::OutOfMemory:
            return "out of memory";
        case EvxSystemMessage::FileError:
            return "cannot use %s: %s";
        case EvxSystemMessage::DeviceSeparators:
            return " \t,";
        }
        return {};
    }
    void ShowAlert(const std::string& strText, EvxAlertCaption eCaption) override
    {
        alerts.emplace_back(strText, eCaption);
    }
    std::string FileErrorText(int iErrno) override { return "error " + std::to_string(iErrno); }
    void MessageBox(const std::string& strText, bool fExclamation) override
    {
        boxes.emplace_back(strText, fExclamation);
    }
    // Records the request and returns whatever iInstallAnswer holds, so a test picks the outcome
    // before the sheet runs.
    int32_t InstallDevice(const SvxDeviceInstall& install) override
    {
        installs.push_back(install);
        return iInstallAnswer;
    }
    void OpenInputDevices() override { Log("open devices"); }
    void ConfigureDevices() override { Log("configure"); }
    void LoadInputLayout(int32_t iLayout) override { Log("layout " + std::to_string(iLayout)); }
    void ShowEngineMenu() override { Log("menu"); }
    void QueueCommand(uint32_t uCommand, int32_t iValue) override { commands.emplace_back(uCommand, iValue); }
    void DriverOpen(int32_t iClass, int32_t iSlot) override
    {
        Log("driver open " + std::to_string(iClass) + "/" + std::to_string(iSlot));
    }
    void DriverClose(int32_t iClass, int32_t iSlot) override
    {
        Log("driver close " + std::to_string(iClass) + "/" + std::to_string(iSlot));
    }
    void SelectDisplayMode(int32_t iMode) override { Log("mode " + std::to_string(iMode)); }
    std::optional<std::string> AskOpenFile(std::string_view strExt, std::string_view strFilter) override
    {
        fileDialogs.emplace_back(strExt, strFilter);
        return chosenFile;
    }
    // Plays an engine dialog: the log gets a copy of the block as it was handed in, and the edit
    // then changes the caller's own vector, so a test can check both what went in and what came
    // back out.
    int32_t OpenDialogAtPointer(const std::string& strName, std::vector<uint8_t>& ab) override
    {
        Log("engine dialog " + strName);
        engineDialogBlocks.push_back(ab);
        // Calling an empty std::function would throw, so a test that sets no edit leaves the block
        // unchanged.
        if (engineDialogEdit)
            engineDialogEdit(ab);
        return iEngineDialogAnswer;
    }
    void BringMainFrameToTop() override { Log("frame to top"); }
    // Enlarges the storage alone: cbLength and the end record stay as they were, and moving them
    // is left to the caller. A refusal changes nothing and is not counted in cGrows.
    bool GrowBlock(SvxRecordBlock& block, size_t cbMore) override
    {
        if (!fCanGrow)
            return false;
        block.ab.resize(block.ab.size() + cbMore);
        ++cGrows;
        return true;
    }
    bool AltHeld() override { return fAlt; }
    std::optional<int32_t> ObjectKind(uint32_t iObject) override
    {
        const auto it = kinds.find(iObject);
        return it == kinds.end() ? std::nullopt : std::optional<int32_t>(it->second);
    }
    std::vector<SvxObjectProperty> ObjectProperties(uint32_t iObject) override
    {
        const auto it = properties.find(iObject);
        return it == properties.end() ? std::vector<SvxObjectProperty>() : it->second;
    }
    bool HasView(int32_t iSlot) override { return views.count(iSlot) != 0; }
    void SelectViewByIndex(int32_t iSlot) override { Log("select view " + std::to_string(iSlot)); }
    void CloseStatusDialog() override { Log("close status"); }

    // One list for these operations, so a test can check their order as well as their presence.
    void Log(std::string str) { calls.push_back(std::move(str)); }
    // Compares whole entries, arguments included: "layout 2" is not found by asking for "layout".
    bool Called(const std::string& str) const
    {
        for (const std::string& s : calls)
            if (s == str)
                return true;
        return false;
    }

    CvxControlHost& m_host;
    std::vector<uint8_t> abBlock;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, EvxAlertCaption>> alerts;
    std::vector<std::pair<std::string, bool>> boxes;
    std::vector<SvxDeviceInstall> installs;
    int32_t iInstallAnswer = 0;
    std::vector<std::pair<uint32_t, int32_t>> commands;
    std::vector<std::pair<std::string, std::string>> fileDialogs;
    std::optional<std::string> chosenFile;
    std::vector<std::vector<uint8_t>> engineDialogBlocks;
    std::function<void(std::vector<uint8_t>&)> engineDialogEdit;
    int32_t iEngineDialogAnswer = 0;
    bool fCanGrow = true;
    uint32_t cGrows = 0;
    bool fAlt = false;
    std::map<uint32_t, int32_t> kinds;
    std::map<uint32_t, std::vector<SvxObjectProperty>> properties;
    std::map<int32_t, bool> views;
};

// Lays out a device list: class records of entries, then the end code.
class CvxDeviceListBuilder
{
public:
    struct SvxEntry
    {
        int16_t iDevice;
        uint8_t bState;
        std::vector<uint8_t> abData;
    };
    // Appends one class record: class, total size and entry count as 16-bit words, then per entry
    // a 16-bit device number, a state byte, a 16-bit data length and the data. An entry with 6
    // data bytes and one with none make 6 + 11 + 5 = 22 bytes, and 22 goes into the size word.
    CvxDeviceListBuilder& Class(uint16_t wClass, std::vector<SvxEntry> aEntries)
    {
        std::vector<uint8_t> ab(6, 0);
        StoreU16(&ab[0], wClass);
        StoreU16(&ab[4], uint16_t(aEntries.size()));
        for (const SvxEntry& entry : aEntries)
        {
            // The start is kept as an index because the resize may move the storage and would
            // leave a pointer dangling.
            const size_t i = ab.size();
            ab.resize(i + 5 + entry.abData.size());
            StoreI16(&ab[i], entry.iDevice);
            ab[i + 2] = entry.bState;
            StoreI16(&ab[i + 3], int16_t(entry.abData.size()));
            std::copy(entry.abData.begin(), entry.abData.end(), ab.begin() + std::ptrdiff_t(i + 5));
        }
        // The size word covers the 6 header bytes too and is known once the last entry is in.
        StoreU16(&ab[2], uint16_t(ab.size()));
        m_ab.insert(m_ab.end(), ab.begin(), ab.end());
        return *this;
    }
    // Adds the end code to a copy, so the builder can take further classes afterwards.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> ab = m_ab;
        ab.push_back(0xFF);
        ab.push_back(0xFF);
        return ab;
    }

private:
    std::vector<uint8_t> m_ab;
};

class SetupTest : public ::testing::Test
{
protected:
    // Relies on m_folder being declared before m_previous: members are initialised in that order,
    // so the folder exists when the store is placed under it. The store that was installed before
    // is kept and put back by the destructor, whose body runs while m_folder still exists.
    SetupTest() : m_previous(InstallProfileStore(CvxProfileStore::Under(m_folder.File("settings")))) {}
    ~SetupTest() override { InstallProfileStore(std::move(m_previous)); }

    void SetUp() override
    {
        ClearPlacements();
        SetDialogHelpService(&help);
        SetDialogRunner(&runner);
        // The remembered row belongs to the class, not to a page, and would otherwise carry over
        // from one test to the next.
        CDevicesPage::ForgetRememberedRow();
    }
    void TearDown() override
    {
        // Posted messages go out first, while the runner, the help service and the engine they may
        // reach are still in place.
        DispatchPostedMessages();
        SetDialogRunner(nullptr);
        SetDialogHelpService(nullptr);
        ClearPlacements();
        CDevicesPage::ForgetRememberedRow();
    }

    // A driver slot of the class for the device.
    SvxDriverSlot& Slot(int32_t iClass, int32_t iSlot, int16_t iDevice, std::string strDriver,
                        uint8_t bState = 1, uint16_t wStatus = 0)
    {
        // Slots are found by class first, then by position. The reference returned lets a test set
        // further fields of the slot.
        SvxDriverSlot& slot = engine.aDrivers[size_t(iClass)][size_t(iSlot)];
        slot.iDevice = iDevice;
        slot.strDriver = std::move(strDriver);
        slot.bState = bState;
        slot.wStatus = wStatus;
        return slot;
    }

    // A window of another class throws std::bad_cast, which fails the test instead of going on
    // with the wrong dialog.
    template <class T>
    static T& As(CvxWindow& window)
    {
        return dynamic_cast<T&>(window);
    }

    Quillomere::Test::CvxTempFolder m_folder{"tembrax-setup"};
    CvxProfileStore m_previous;
    CvxHeadlessHost host;
    CvxRecordingHelp help;
    CvxScriptedDialogRunner runner;
    // Declared after host, which it holds by reference, so it is built later and destroyed
    // earlier.
    CvxFakeSetupEngine engine{host};
};

} // namespace Quillomere
