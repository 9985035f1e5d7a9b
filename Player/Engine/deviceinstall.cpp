#include "Engine/deviceinstall.h"

#include "Engine/bytes.h"
#include "Engine/configrecords.h"
#include "Engine/enginestate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace Quillomere
{

bool IsPlainFileName(std::string_view strName) noexcept
{
    if (strName.empty() || strName == "." || strName.find("..") != std::string_view::npos)
        return false;
    return std::none_of(strName.begin(), strName.end(),
                        [](char c) { return c == '/' || c == '\\' || c == ':' || uint8_t(c) < 0x20; });
}

std::vector<DeviceClassRecord> DeviceClasses(std::span<const uint8_t> list)
{
    std::vector<DeviceClassRecord> records;
    const size_t cb = list.size();
    size_t i = 0;
    while (cb - i >= kDeviceClassHead)
    {
        const uint16_t uClass = LoadU16(&list[i]);
        const uint16_t cbRecord = LoadU16(&list[i + 2]);
        if (uClass == kDeviceListEndClass || cbRecord < kDeviceClassHead || cbRecord > cb - i)
            break;
        records.push_back({uint32_t(i), cbRecord, LoadU16(&list[i + 4]), 0, uClass});
        i += cbRecord;
    }
    return records;
}

std::vector<DeviceListEntry> ClassEntries(std::span<const uint8_t> list, DeviceClassRecord& record,
                                          bool& bWhole)
{
    std::vector<DeviceListEntry> entries;
    const size_t iEnd = std::min<size_t>(size_t{record.off} + record.cb, list.size());
    size_t j = size_t{record.off} + kDeviceClassHead;
    record.offEntriesEnd = uint32_t(j);
    bWhole = false;
    for (uint32_t n = 0; n < record.cEntries; ++n)
    {
        if (j > iEnd || iEnd - j < kDeviceEntryHead)
            return entries;
        const int16_t cbData = LoadI16(&list[j + 3]);
        if (cbData < 0 || size_t(cbData) > iEnd - j - kDeviceEntryHead)
            return entries;
        entries.push_back({record.uClass, LoadI16(&list[j]), uint32_t(j + 2), uint32_t(j + kDeviceEntryHead),
                           uint16_t(cbData)});
        j += kDeviceEntryHead + size_t(cbData);
        record.offEntriesEnd = uint32_t(j);
    }
    bWhole = true;
    return entries;
}

bool FindDeviceClass(std::span<const uint8_t> list, uint16_t uClass, int16_t iDevice,
                     DeviceClassRecord& found, bool& bListed)
{
    for (DeviceClassRecord& record : DeviceClasses(list))
    {
        if (record.uClass != uClass)
            continue;
        // Every counted entry must fit the class record, or the record is not trusted.
        bool bWhole = false;
        const std::vector<DeviceListEntry> entries = ClassEntries(list, record, bWhole);
        if (!bWhole)
            return false;
        bListed = std::any_of(entries.begin(), entries.end(),
                              [iDevice](const DeviceListEntry& e) { return e.iDevice == iDevice; });
        found = record;
        return true;
    }
    return false;
}

int16_t InstallDevice(EngineState& state, const char* pszDriver, const char* pszResource, int16_t iClass,
                      int16_t iDevice, const uint8_t* pbSettings)
{
    const std::string_view strDriver = pszDriver ? std::string_view(pszDriver) : std::string_view();
    if (!IsPlainFileName(strDriver) || strDriver.size() >= kDriverNameBytes)
        return -1;
    ArenaConfigBlock prefs = PreferencesBlock(state);
    ConfigRecords records(prefs);
    const auto list = records.First(kPrefsDeviceList);
    if (!list)
        return -1;
    DeviceClassRecord classRecord;
    bool bListed = false;
    if (!FindDeviceClass(records.Data(*list), static_cast<uint16_t>(iClass), iDevice, classRecord, bListed) ||
        bListed)
        return -1;

    const int32_t cSettings = pbSettings ? std::max<int32_t>(static_cast<int8_t>(pbSettings[0]), 0) : 0;
    std::vector<uint8_t> entry(kDeviceEntryHead + size_t(cSettings), 0);
    StoreI16(&entry[0], iDevice);
    StoreI16(&entry[3], static_cast<int16_t>(cSettings));
    if (cSettings > 0)
        std::memcpy(&entry[kDeviceEntryHead], pbSettings + 1, size_t(cSettings));
    const auto section = records.First(kPrefsDriverSection);
    if (section)
    {
        // The class record's size, the list record's length and the block must all take the entry, and the
        // block the driver record too, before anything changes: an install is whole or not at all.
        if (uint32_t{classRecord.cb} + entry.size() > 0xFFFF ||
            uint32_t{list->cb} + entry.size() > kConfigRecordMax ||
            !prefs.Reserve(prefs.Used() + kDriverNameRecordLength + static_cast<uint32_t>(entry.size())))
            return -1;
        std::array<uint8_t, kDriverNameBytes> abName{};
        std::copy(strDriver.begin(), strDriver.end(), abName.begin());
        ConfigRecord driver;
        if (records.InsertAfter(*section, kPrefsDriverName, abName, 0, &driver) != ConfigEdit::Done)
            return -1;
        // The list moved when the driver record went in before it.
        ConfigRecord moved = *list;
        if (list->off >= driver.off)
            moved.off += driver.cb;
        ConfigRecord grown;
        if (records.SpliceData(moved, classRecord.offEntriesEnd, 0, entry, 0, &grown) != ConfigEdit::Done)
            return -1;
        uint8_t* pbClass = records.Data(grown).data() + classRecord.off;
        StoreU16(pbClass + 2, static_cast<uint16_t>(classRecord.cb + entry.size()));
        StoreU16(pbClass + 4, static_cast<uint16_t>(classRecord.cEntries + 1));
        if (state.services.reloadControlTable)
            state.services.reloadControlTable();
    }
    if (pszResource && state.services.importResourceDialogs)
        state.services.importResourceDialogs(pszResource);
    return 0;
}

} // namespace Quillomere
