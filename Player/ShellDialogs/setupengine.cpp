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
constexpr size_t kRecordHead = 4;
// Free bytes a block must have before a record goes in, and what it grows by when it has fewer.
constexpr size_t kFreeNeeded = 20;
constexpr size_t kGrowBy = 36;

size_t UsedBytes(const SvxRecordBlock& block)
{
    return std::min(block.cbLength, block.ab.size());
}

// Calls the visitor with the offset and type of every record that fits, then answers the offset where
// the list ends.
template <class F>
size_t WalkRecords(const SvxRecordBlock& block, F&& visit)
{
    const size_t cbUsed = UsedBytes(block);
    size_t i = SvxRecordBlock::kHeaderBytes;
    while (i + kRecordHead <= cbUsed)
    {
        const int16_t iType = LoadI16(&block.ab[i]);
        if (iType < 0)
            return i;
        const size_t cb = LoadU16(&block.ab[i + 2]);
        if (cb < kRecordHead || cb > cbUsed - i)
            return i;
        visit(i, iType);
        i += cb;
    }
    return std::min(i, cbUsed);
}

std::optional<SvxNetworkRecord> NetworkRecordOf(const SvxRecordBlock& block)
{
    const auto at = LastRecordOfType(block, SvxNetworkRecord::kType);
    if (!at || LoadU16(&block.ab[*at + 2]) < size_t(SvxNetworkRecord::kLength))
        return std::nullopt;
    const uint8_t* pb = &block.ab[*at];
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

std::optional<size_t> LastRecordOfType(const SvxRecordBlock& block, int16_t iType)
{
    std::optional<size_t> found;
    WalkRecords(block,
                [&](size_t i, int16_t iRecordType)
                {
                    if (iRecordType == iType)
                        found = i;
                });
    return found;
}

size_t RecordListEnd(const SvxRecordBlock& block)
{
    return WalkRecords(block, [](size_t, int16_t) {});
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
    // A block shorter than its header gets one, so that its records start where every reader looks.
    if (block.cbLength < SvxRecordBlock::kHeaderBytes)
    {
        block.ab.resize(std::max(block.ab.size(), SvxRecordBlock::kHeaderBytes));
        block.cbLength = SvxRecordBlock::kHeaderBytes;
    }
    block.cbLength = std::min(block.cbLength, block.ab.size());
    const size_t cbRecord = size_t(SvxNetworkRecord::kLength);
    if (block.ab.size() - block.cbLength < kFreeNeeded && !GrowBlock(block, kGrowBy))
    {
        ShowAlert(SystemMessage(EvxSystemMessage::OutOfMemory), EvxAlertCaption::Error);
        return false;
    }
    if (block.ab.size() - block.cbLength < cbRecord)
    {
        ShowAlert(SystemMessage(EvxSystemMessage::OutOfMemory), EvxAlertCaption::Error);
        return false;
    }
    const size_t iAt = RecordListEnd(block);
    std::copy_backward(block.ab.begin() + std::ptrdiff_t(iAt),
                       block.ab.begin() + std::ptrdiff_t(block.cbLength),
                       block.ab.begin() + std::ptrdiff_t(block.cbLength + cbRecord));
    uint8_t* pb = &block.ab[iAt];
    StoreI16(pb, SvxNetworkRecord::kType);
    StoreI16(pb + 2, SvxNetworkRecord::kLength);
    StoreI16(pb + 4, record.iTotalUsers);
    StoreI16(pb + 6, record.iUserIndex);
    StoreI32(pb + 8, record.iLongTimeout);
    StoreI32(pb + 12, record.iShortTimeout);
    StoreI32(pb + 16, record.iCarried);
    block.cbLength += cbRecord;
    block.fModified = true;
    return true;
}

} // namespace Quillomere
