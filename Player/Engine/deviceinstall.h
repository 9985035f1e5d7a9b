// Installing a device into the preferences: its entry in the device list (the preferences' type-33 record)
// and its driver-name record after the type-6 record, then the user resources of its resource file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
};

// The first class record of the class in the list's bytes and whether it lists the device number. False
// when the class has no record, or the list is damaged before it (a record or entry that does not fit).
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
