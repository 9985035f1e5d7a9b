// The engine records of the setup sheet: walking the device list and the record blocks, and the network
// record's reading and storing.
#include "ShellDialogs/setupengine.h"

#include "Engine/bytes.h"
#include "Engine/deviceinstall.h"

#include <algorithm>

namespace Quillomere
{

namespace
{

// What a block grows by when a record does not fit.
constexpr uint32_t kGrowBy = 36;

// Reading needs no growing: the walker's read-only calls never write through the store.
ConfigRecords ReadOnlyRecords(const SvxRecordBlock& block, std::optional<CvxRecordBlockStore>& store)
{
    store.emplace(const_cast<SvxRecordBlock&>(block));
    return ConfigRecords(*store);
}

std::optional<SvxNetworkRecord> NetworkRecordOf(const SvxRecordBlock& block)
{
    std::optional<CvxRecordBlockStore> store;
    ConfigRecords records = ReadOnlyRecords(block, store);
    const auto at = records.Last(SvxNetworkRecord::kType);
    if (!at || at->cb < uint32_t(SvxNetworkRecord::kLength))
        return std::nullopt;
    const uint8_t* pb = &block.ab[at->off];
    SvxNetworkRecord record;
    record.iTotalUsers = LoadI16(pb + 4);
    record.iUserIndex = LoadI16(pb + 6);
    record.iLongTimeout = LoadI32(pb + 8);
    record.iShortTimeout = LoadI32(pb + 12);
    record.iCarried = LoadI32(pb + 16);
    return record;
}

} // namespace

std::vector<DeviceListEntry> DeviceEntries(std::span<const uint8_t> abList)
{
    std::vector<DeviceListEntry> aEntries;
    for (DeviceClassRecord& record : DeviceClasses(abList))
    {
        bool bWhole = false;
        const std::vector<DeviceListEntry> aClass = ClassEntries(abList, record, bWhole);
        aEntries.insert(aEntries.end(), aClass.begin(), aClass.end());
    }
    return aEntries;
}

uint32_t CvxRecordBlockStore::Capacity() const
{
    return uint32_t(std::min<size_t>(m_block.ab.size(), kEngineAllocMax));
}

uint32_t CvxRecordBlockStore::Used() const
{
    return uint32_t(std::min<size_t>(m_block.cbLength, Capacity()));
}

bool CvxRecordBlockStore::Reserve(uint32_t cb)
{
    if (cb <= m_block.ab.size())
        return true;
    return m_grow && m_grow(m_block, cb - m_block.ab.size()) && m_block.ab.size() >= cb;
}

std::optional<size_t> LastRecordOfType(const SvxRecordBlock& block, int16_t iType)
{
    std::optional<CvxRecordBlockStore> store;
    const auto found = ReadOnlyRecords(block, store).Last(iType);
    return found ? std::optional<size_t>(found->off) : std::nullopt;
}

size_t RecordListEnd(const SvxRecordBlock& block)
{
    std::optional<CvxRecordBlockStore> store;
    return ReadOnlyRecords(block, store).End();
}

std::optional<DeviceListEntry> IvxSetupEngine::FindDevice(int32_t iClass, int32_t iDevice) const
{
    for (const DeviceListEntry& entry : DeviceEntries(abDeviceList))
        if (entry.uClass == iClass && entry.iDevice == iDevice)
            return entry;
    return std::nullopt;
}

std::span<uint8_t> IvxSetupEngine::DataOf(const DeviceListEntry& entry)
{
    if (entry.offSettings > abDeviceList.size() || entry.cbSettings > abDeviceList.size() - entry.offSettings)
        return {};
    return std::span<uint8_t>(abDeviceList).subspan(entry.offSettings, entry.cbSettings);
}

SvxNetworkRecord IvxSetupEngine::ReadNetworkRecord(bool* pfFromConfiguration) const
{
    SvxNetworkRecord record;
    bool fFromConfiguration = false;
    if (const auto fromPreferences = NetworkRecordOf(preferences))
        record = *fromPreferences;
    if (fConfigurationLoaded)
        if (const auto fromConfiguration = NetworkRecordOf(configuration))
        {
            record = *fromConfiguration;
            fFromConfiguration = true;
        }
    if (pfFromConfiguration)
        *pfFromConfiguration = fFromConfiguration;
    return record;
}

bool IvxSetupEngine::StoreNetworkRecord(const SvxNetworkRecord& record, bool fConfiguration)
{
    SvxRecordBlock& block = fConfiguration ? configuration : preferences;
    CvxRecordBlockStore store(block,
                              [this](SvxRecordBlock& b, size_t cbMore) { return GrowBlock(b, cbMore); });
    std::array<uint8_t, SvxNetworkRecord::kLength - kConfigRecordHead> abData{};
    StoreI16(&abData[0], record.iTotalUsers);
    StoreI16(&abData[2], record.iUserIndex);
    StoreI32(&abData[4], record.iLongTimeout);
    StoreI32(&abData[8], record.iShortTimeout);
    StoreI32(&abData[12], record.iCarried);
    // Earlier records of the type stay: the last one is the one read.
    if (ConfigRecords(store).InsertBeforeEnd(SvxNetworkRecord::kType, abData, kGrowBy) != ConfigEdit::Done)
    {
        ShowAlert(SystemMessage(EvxSystemMessage::OutOfMemory), EvxAlertCaption::Error);
        return false;
    }
    return true;
}

} // namespace Quillomere
