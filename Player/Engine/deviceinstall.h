// Installing a device into the preferences: its entry in the device list (the preferences' type-33 record)
// and its driver-name record after the type-6 record, then the user resources of its resource file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Quillomere
{

struct EngineState;

// Preferences record types of the device install.
inline constexpr int16_t kPrefsDriverSection = 6; // the driver-name records follow it
inline constexpr int16_t kPrefsDriverName = 32;   // {i16 32, i16 84, driver file name in 80 bytes}
inline constexpr int16_t kPrefsDeviceList = 33;   // the device list
inline constexpr uint16_t kDriverNameRecordLength = 84;
inline constexpr uint32_t kDriverNameBytes = 80;

// The device list: class records {u16 device class (0xFFFF ends), u16 record size from the class word, u16
// entry count, entries}; an entry is {i16 device number, u8 0, i16 setting length n, n setting bytes}.
inline constexpr uint16_t kDeviceListEndClass = 0xFFFF;
inline constexpr uint32_t kDeviceClassHead = 6;
inline constexpr uint32_t kDeviceEntryHead = 5;

// A file name that stays inside the folder it is joined to: not empty, not "." nor holding "..", without a
// path separator, drive colon or control character.
bool IsPlainFileName(std::string_view strName) noexcept;

// Where one class record of a device list lies, inside the list's bytes.
struct DeviceClassRecord
{
    uint32_t off = 0;
    uint16_t cb = 0;
    uint16_t cEntries = 0;
    // Just past the last counted entry: where a new entry goes.
    uint32_t offEntriesEnd = 0;
    uint16_t uClass = 0;
};

// One entry of a class record, by its place in the list's bytes.
struct DeviceListEntry
{
    uint16_t uClass = 0;
    int16_t iDevice = 0;
    uint32_t offState = 0;
    uint32_t offSettings = 0;
    uint16_t cbSettings = 0;
};

// The class records of the list in order, up to the end class or the first record that does not fit the
// bytes. Each record's offEntriesEnd is left 0: ClassEntries finds it.
std::vector<DeviceClassRecord> DeviceClasses(std::span<const uint8_t> list);

// The entries of one class record in order, up to the first counted entry that does not fit the record;
// bWhole says whether every counted entry fitted, and the record's offEntriesEnd is set past the last one
// read.
std::vector<DeviceListEntry> ClassEntries(std::span<const uint8_t> list, DeviceClassRecord& record,
                                          bool& bWhole);

// The first class record of the class in the list's bytes and whether it lists the device number. False
// when the class has no record, or the list is damaged before it or inside it (a record or entry that does
// not fit).
bool FindDeviceClass(std::span<const uint8_t> list, uint16_t uClass, int16_t iDevice,
                     DeviceClassRecord& found, bool& bListed);

// InstallDevice: 0 on success; -1, with the preferences as they were, when the preferences have no device
// list, the class has no record in it, the number is already listed, the driver name is not a plain file
// name of at most 79 characters, or the preferences cannot grow. pbSettings is {i8 count n, n bytes} (a
// negative count is none). Without a type-6 record in the preferences neither record is written, only the
// resource file is read. The resource file (null: none) goes through the engine's import service.
int16_t InstallDevice(EngineState& state, const char* pszDriver, const char* pszResource, int16_t iClass,
                      int16_t iDevice, const uint8_t* pbSettings);

} // namespace Quillomere
