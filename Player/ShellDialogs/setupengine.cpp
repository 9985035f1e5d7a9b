// The engine records of the setup sheet: walking the device list and the record blocks, and the network
// record's reading and storing.
#include "ShellDialogs/setupengine.h"

#include "Engine/bytes.h"

#include <algorithm>

namespace Quillomere
{

namespace
{

constexpr size_t kClassHead = 6;
constexpr size_t kEntryHead = 5;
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

std::vector<SvxDeviceEntry> DeviceEntries(std::span<const uint8_t> abList)
{
    std::vector<SvxDeviceEntry> aEntries;
    size_t i = 0;
    while (i + kClassHead <= abList.size())
    {
        const uint16_t wClass = LoadU16(&abList[i]);
        if (wClass == kDeviceListEnd)
            break;
        const size_t cbRecord = LoadU16(&abList[i + 2]);
        const size_t cEntries = LoadU16(&abList[i + 4]);
        if (cbRecord < kClassHead || cbRecord > abList.size() - i)
            break;
        const size_t iEnd = i + cbRecord;
        size_t j = i + kClassHead;
        for (size_t n = 0; n < cEntries; ++n)
        {
            if (j + kEntryHead > iEnd)
                break;
            const int16_t cbData = LoadI16(&abList[j + 3]);
            if (cbData < 0 || size_t(cbData) > iEnd - j - kEntryHead)
                break;
            aEntries.push_back({int32_t(wClass), LoadI16(&abList[j]), j + 2, j + kEntryHead, size_t(cbData)});
            j += kEntryHead + size_t(cbData);
        }
        i = iEnd;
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

std::optional<SvxDeviceEntry> IvxSetupEngine::FindDevice(int32_t iClass, int32_t iDevice) const
{
    for (const SvxDeviceEntry& entry : DeviceEntries(abDeviceList))
        if (entry.iClass == iClass && entry.iDevice == iDevice)
            return entry;
    return std::nullopt;
}

std::span<uint8_t> IvxSetupEngine::DataOf(const SvxDeviceEntry& entry)
{
    if (entry.iData > abDeviceList.size() || entry.cbData > abDeviceList.size() - entry.iData)
        return {};
    return std::span<uint8_t>(abDeviceList).subspan(entry.iData, entry.cbData);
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
