// What the setup sheet, its panels and the shell's other native dialogs use of the engine: the device list of
// the preferences, the driver tables of the ten device classes, the input settings, the pointer-mode word,
// the preferences and configuration blocks with their records (the network record among them), the display
// values, and the engine operations the pages call.
#pragma once

#include "Engine/configrecords.h"
#include "Engine/deviceinstall.h"
#include "ShellDialogs/shelldialogs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere
{

namespace DeviceClass
{
inline constexpr int32_t kKeyboard = 0;
inline constexpr int32_t kPointing = 1;
inline constexpr int32_t kDisplay = 3;
inline constexpr int32_t kTiming = 4;
inline constexpr int32_t kProportional = 5;
inline constexpr int32_t kSound = 6;
inline constexpr int32_t kNetwork = 8;
inline constexpr int32_t kSerial = 9;
inline constexpr int32_t kCount = 10;
} // namespace DeviceClass

inline constexpr int32_t kDriverSlots = 16;
inline constexpr size_t kDriverNameChars = 16;
// The most data bytes a device carries in the device list.
inline constexpr size_t kDeviceDataBytes = 44;
// State flags of a device (an entry's and its driver slot's).
inline constexpr uint8_t kDeviceEnabled = 0x01;
inline constexpr uint8_t kDeviceDisabledByUser = 0x04;

// The entries of a device list in list order (the engine's DeviceClasses and ClassEntries): reading stops at
// the end class or at a record that does not fit the bytes; an entry that does not fit its record ends that
// record's entries.
std::vector<DeviceListEntry> DeviceEntries(std::span<const uint8_t> abList);

// One driver slot of a device class.
struct SvxDriverSlot
{
    int16_t iDevice = -1;
    std::string strDriver;
    uint8_t bState = 0;
    // Non-zero: the device is offline.
    uint16_t wStatus = 0;
    // A driver has registered its operations in the slot.
    bool fRegistered = false;
    // Proportional devices: the name of the device's own settings dialog, and the axis count its driver
    // reports (0 while unknown).
    std::string strDialog;
    int32_t cAxes = 0;
};

// A block of records behind its 256-byte header: {i16 type, i16 length counting the 4-byte head, data}, a
// negative type ends the list. The bytes are the block's capacity, cbLength of them are used.
struct SvxRecordBlock
{
    static constexpr size_t kHeaderBytes = 256;
    std::vector<uint8_t> ab;
    size_t cbLength = 0;
    bool fModified = false;
};

// A record block of the shell as the store of the engine's record walker: its capacity is the bytes held, it
// grows through the given function (none: it cannot grow) and an edit sets its modified flag.
class CvxRecordBlockStore final : public ConfigBlockStore
{
public:
    using Grow = std::function<bool(SvxRecordBlock& block, size_t cbMore)>;
    explicit CvxRecordBlockStore(SvxRecordBlock& block, Grow grow = {})
        : m_block(block), m_grow(std::move(grow))
    {
    }
    uint8_t* Bytes() const override { return m_block.ab.empty() ? nullptr : m_block.ab.data(); }
    uint32_t Capacity() const override;
    uint32_t Used() const override;
    void SetUsed(uint32_t cb) override { m_block.cbLength = cb; }
    bool Reserve(uint32_t cb) override;
    void MarkChanged() override { m_block.fModified = true; }

private:
    SvxRecordBlock& m_block;
    Grow m_grow;
};

// The offset of the last record of the type, or of the end marker (or of where the walk stopped when a
// block has none), walking only records that fit the used bytes.
std::optional<size_t> LastRecordOfType(const SvxRecordBlock& block, int16_t iType);
size_t RecordListEnd(const SvxRecordBlock& block);

// The network record (type 26).
struct SvxNetworkRecord
{
    static constexpr int16_t kType = 26;
    static constexpr int16_t kLength = 20;
    int16_t iTotalUsers = 1;
    int16_t iUserIndex = 0;
    int32_t iLongTimeout = 30000;
    int32_t iShortTimeout = 10000;
    int32_t iCarried = 0;
};

// The codes of the engine's system messages the setup sheet shows.
enum class EvxSystemMessage : uint8_t
{
    InstallSucceeded,
    InstallFailed,
    OutOfMemory,
    FileError,       // a format with the file name, then the error text
    DeviceSeparators // the characters that split the lines of device information files
};

// What InstallDevice receives.
struct SvxDeviceInstall
{
    std::string strDriver;
    std::optional<std::string> resourcePath;
    int32_t iClass = 0;
    int32_t iDevice = 0;
    std::vector<uint8_t> abSettings;
};

// One property of an object's property list.
struct SvxObjectProperty
{
    enum class Type : uint8_t
    {
        Integer = 0,
        Text = 1,
        Real = 2,
        Flag = 3,
    };
    Type eType = Type::Integer;
    std::string strName;
    int32_t iValue = 0; // integers and flags
    double dValue = 0;  // reals
    std::string strText;
    int32_t cMaxLength = 0;
    // A text's choices; none offers a free edit field.
    std::vector<std::string> astrChoices;
};

enum class EvxAlertCaption : uint8_t
{
    Error,
    Application,
};

class IvxSetupEngine : public IvxShellDialogEngine
{
public:
    // The engine's records the pages edit in place.
    std::vector<uint8_t> abDeviceList;
    std::array<std::array<SvxDriverSlot, kDriverSlots>, DeviceClass::kCount> aDrivers;
    // The enabled Proportional slots, in the engine's order.
    std::vector<int32_t> aiEnabledProportional;
    // The active input-settings table (empty while none is loaded) and the record it was loaded from.
    std::vector<uint8_t> abInputSettings;
    std::vector<uint8_t> abInputRecord;
    int32_t iInputLayout = 0;
    uint16_t wPointerMode = 0;
    uint16_t wSavedPointerMode = 0;
    SvxRecordBlock preferences;
    SvxRecordBlock configuration;
    bool fConfigurationLoaded = false;
    bool fDriverBlockModified = false;
    std::string strProgramFolder;
    // The current display device.
    int16_t iDisplayDevice = 0;
    std::vector<std::string> astrDisplayModes;
    int32_t iDisplayMode = 0;
    // The values of the Display page.
    int32_t iMovementStep = 0;
    int16_t iAngularStep = 0;
    int16_t iDetailLevel = 0;
    int16_t iZoomRatio = 256;
    uint8_t bBackgroundMode = 0;
    uint8_t bViewpointLocks = 0;

    virtual std::string SystemMessage(EvxSystemMessage eMessage) = 0;
    virtual void ShowAlert(const std::string& strText, EvxAlertCaption eCaption) = 0;
    // The text of the engine's file-error list for a system error number.
    virtual std::string FileErrorText(int iErrno) = 0;
    // The main frame's plain message box.
    virtual void MessageBox(const std::string& strText, bool fExclamation) = 0;
    // -1 when the engine refused the device.
    virtual int32_t InstallDevice(const SvxDeviceInstall& install) = 0;
    virtual void OpenInputDevices() = 0;
    virtual void ConfigureDevices() = 0;
    // Forced: the current layout index is set to 255 first, so that the layout is read again.
    virtual void LoadInputLayout(int32_t iLayout) = 0;
    virtual void ShowEngineMenu() = 0;
    virtual void QueueCommand(uint32_t uCommand, int32_t iValue) = 0;
    // The driver operations of a slot: open (+0), close (+8), and a display driver's mode selection (+104).
    virtual void DriverOpen(int32_t iClass, int32_t iSlot) = 0;
    virtual void DriverClose(int32_t iClass, int32_t iSlot) = 0;
    virtual void SelectDisplayMode(int32_t iMode) = 0;
    // The open-file dialog; none when cancelled.
    virtual std::optional<std::string> AskOpenFile(std::string_view strDefaultExt,
                                                   std::string_view strFilter) = 0;
    // Runs an engine dialog at the mouse pointer over the dialog data block given; its answer.
    virtual int32_t OpenDialogAtPointer(const std::string& strName, std::vector<uint8_t>& abBlock) = 0;
    virtual void BringMainFrameToTop() = 0;
    // Grows the block's capacity by the bytes given; false when the engine has no memory for it.
    virtual bool GrowBlock(SvxRecordBlock& block, size_t cbMore) = 0;
    // Whether the Alt key is held.
    virtual bool AltHeld() = 0;
    // An object's kind value, none for a number without an object.
    virtual std::optional<int32_t> ObjectKind(uint32_t iObject) = 0;
    // The property list of an object of kind 31 or more.
    virtual std::vector<SvxObjectProperty> ObjectProperties(uint32_t iObject) = 0;
    // The frame's view slots, and the view's selection of one.
    virtual bool HasView(int32_t iSlot) = 0;
    virtual void SelectViewByIndex(int32_t iSlot) = 0;
    virtual void CloseStatusDialog() = 0;
    // The view's flag: the active-views window is open.
    bool fActiveViews = false;

    // The device-list entry of the class and number (the first one), or none.
    std::optional<DeviceListEntry> FindDevice(int32_t iClass, int32_t iDevice) const;
    std::span<uint8_t> DataOf(const DeviceListEntry& entry);

    // The network record in force (the configuration block's when it holds one), and which block it came
    // from; the defaults when neither holds one.
    SvxNetworkRecord ReadNetworkRecord(bool* pfFromConfiguration = nullptr) const;
    // Inserts the record in front of the end marker of the block it was read from, growing it by 36 bytes
    // when it lacks room; false (after the engine's out-of-memory alert) when the block cannot grow.
    bool StoreNetworkRecord(const SvxNetworkRecord& record, bool fConfiguration);
};

} // namespace Quillomere
