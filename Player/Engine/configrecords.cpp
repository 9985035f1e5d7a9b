#include "Engine/configrecords.h"

#include "Engine/block.h"
#include "Engine/bytes.h"
#include "Engine/enginestate.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Quillomere
{

static_assert(kConfigRecordsStart == kBlockHeaderSize);

namespace
{
// A live block that starts at the address, or none.
bool LiveBlock(const EngineArena& arena, EAddr addr, ArenaBlock& block)
{
    return addr != kNullAddr && arena.Find(addr, block) && block.addr == addr;
}
} // namespace

uint8_t* ArenaConfigBlock::Bytes() const
{
    ArenaBlock block;
    return LiveBlock(m_arena, m_addr, block) ? m_arena.Host(m_addr) : nullptr;
}

uint32_t ArenaConfigBlock::Capacity() const
{
    ArenaBlock block;
    return LiveBlock(m_arena, m_addr, block) ? block.cb : 0;
}

uint32_t ArenaConfigBlock::Used() const
{
    return std::min(m_cbUsed, Capacity());
}

bool ArenaConfigBlock::Reserve(uint32_t cb)
{
    ArenaBlock block;
    const bool bLive = LiveBlock(m_arena, m_addr, block);
    if (bLive && block.cb >= cb)
        return true;
    // An address that names no block of its own is never reallocated (nor replaced by a fresh one).
    if ((!bLive && m_addr != kNullAddr) || cb > kEngineAllocMax)
        return false;
    if (!bLive)
        m_cbUsed = 0;
    const EAddr grown = EngineRealloc(m_arena, m_addr, cb);
    if (grown == kNullAddr)
        return false;
    m_addr = grown;
    return true;
}

ArenaConfigBlock PreferencesBlock(EngineState& state)
{
    return ArenaConfigBlock(state.arena, state.prefs, state.cbPrefs, state.uModifiedBlocks,
                            kModifiedPreferences);
}

ArenaConfigBlock ConfigurationBlock(EngineState& state)
{
    return ArenaConfigBlock(state.arena, state.world.config, state.world.cbConfig, state.uModifiedBlocks,
                            kModifiedConfiguration);
}

template <class F>
ConfigRecords::WalkEnd ConfigRecords::Walk(F&& visit) const
{
    const uint8_t* pb = m_store.Bytes();
    const uint32_t cbUsed = pb ? std::min(m_store.Used(), m_store.Capacity()) : 0;
    WalkEnd end;
    if (cbUsed < m_offStart)
    {
        end.off = cbUsed;
        return end;
    }
    uint32_t i = m_offStart;
    while (cbUsed - i >= kConfigRecordHead)
    {
        const int16_t type = LoadI16(pb + i);
        if (type < 0)
        {
            end.off = i;
            end.bMarker = true;
            return end;
        }
        const uint16_t cb = LoadU16(pb + i + 2);
        if (cb < kConfigRecordHead || cb > cbUsed - i)
        {
            end.off = i;
            end.bDamaged = true;
            return end;
        }
        if (!visit(ConfigRecord{i, type, cb}))
        {
            end.off = i;
            return end;
        }
        i += cb;
    }
    // One to three bytes left over are a torn record head.
    end.off = i;
    end.bDamaged = i != cbUsed;
    return end;
}

std::vector<ConfigRecord> ConfigRecords::All() const
{
    std::vector<ConfigRecord> records;
    Walk(
        [&](const ConfigRecord& r)
        {
            records.push_back(r);
            return true;
        });
    return records;
}

std::optional<ConfigRecord> ConfigRecords::First(int16_t type) const
{
    return Nth(type, 0);
}

std::optional<ConfigRecord> ConfigRecords::Last(int16_t type) const
{
    std::optional<ConfigRecord> found;
    Walk(
        [&](const ConfigRecord& r)
        {
            if (r.type == type)
                found = r;
            return true;
        });
    return found;
}

std::optional<ConfigRecord> ConfigRecords::Nth(int16_t type, uint32_t n) const
{
    std::optional<ConfigRecord> found;
    Walk(
        [&](const ConfigRecord& r)
        {
            if (r.type == type && n-- == 0)
                found = r;
            return !found;
        });
    return found;
}

uint32_t ConfigRecords::End() const
{
    return Walk([](const ConfigRecord&) { return true; }).off;
}

bool ConfigRecords::HasEndMarker() const
{
    return Walk([](const ConfigRecord&) { return true; }).bMarker;
}

bool ConfigRecords::Damaged() const
{
    return Walk([](const ConfigRecord&) { return true; }).bDamaged;
}

bool ConfigRecords::Finds(const ConfigRecord& record) const
{
    bool bFound = false;
    Walk(
        [&](const ConfigRecord& r)
        {
            bFound = r == record;
            return !bFound && r.off < record.off;
        });
    return bFound;
}

std::span<uint8_t> ConfigRecords::Bytes(const ConfigRecord& record)
{
    if (!Finds(record))
        return {};
    return {m_store.Bytes() + record.off, record.cb};
}

std::span<uint8_t> ConfigRecords::Data(const ConfigRecord& record)
{
    std::span<uint8_t> bytes = Bytes(record);
    return bytes.empty() ? bytes : bytes.subspan(kConfigRecordHead);
}

ConfigEdit ConfigRecords::Splice(uint32_t at, uint32_t cbRemove, const uint8_t* pbInsert, uint32_t cbInsert,
                                 uint32_t cbGrowStep)
{
    const uint32_t cbUsed = m_store.Used();
    if (at > cbUsed || cbRemove > cbUsed - at)
        return ConfigEdit::Refused;
    const uint64_t cbNew = uint64_t{cbUsed} - cbRemove + cbInsert;
    if (cbNew > kEngineAllocMax)
        return ConfigEdit::NoMemory;
    const uint32_t cbCapacity = m_store.Capacity();
    if (cbNew > cbCapacity)
    {
        const uint64_t cbWant = std::max<uint64_t>(cbNew, uint64_t{cbCapacity} + cbGrowStep);
        if (cbWant > kEngineAllocMax || !m_store.Reserve(static_cast<uint32_t>(cbWant)))
            return ConfigEdit::NoMemory;
    }
    uint8_t* pb = m_store.Bytes();
    if (pb == nullptr)
        return cbNew == 0 ? ConfigEdit::Done : ConfigEdit::NoMemory;
    std::memmove(pb + at + cbInsert, pb + at + cbRemove, cbUsed - at - cbRemove);
    if (pbInsert)
        std::memcpy(pb + at, pbInsert, cbInsert);
    else
        std::memset(pb + at, 0, cbInsert);
    m_store.SetUsed(static_cast<uint32_t>(cbNew));
    m_store.MarkChanged();
    return ConfigEdit::Done;
}

ConfigEdit ConfigRecords::Insert(uint32_t at, int16_t type, std::span<const uint8_t> data,
                                 uint32_t cbGrowStep, ConfigRecord* pInserted)
{
    if (type < 0 || data.size() > kConfigRecordMax - kConfigRecordHead)
        return ConfigEdit::Refused;
    const auto cb = static_cast<uint16_t>(kConfigRecordHead + data.size());
    std::vector<uint8_t> ab(cb);
    StoreI16(ab.data(), type);
    StoreU16(ab.data() + 2, cb);
    std::copy(data.begin(), data.end(), ab.begin() + kConfigRecordHead);
    const ConfigEdit edit = Splice(at, 0, ab.data(), cb, cbGrowStep);
    if (edit == ConfigEdit::Done && pInserted)
        *pInserted = {at, type, cb};
    return edit;
}

ConfigEdit ConfigRecords::InsertBeforeEnd(int16_t type, std::span<const uint8_t> data, uint32_t cbGrowStep,
                                          ConfigRecord* pInserted)
{
    if (type < 0 || data.size() > kConfigRecordMax - kConfigRecordHead)
        return ConfigEdit::Refused;
    // One splice puts in what the list lacks (the header's missing bytes as zeros, the end marker) with the
    // record, so that a block that cannot grow is left as it was.
    const WalkEnd end = Walk([](const ConfigRecord&) { return true; });
    const uint32_t cbUsed = m_store.Used();
    const uint32_t cbHeaderMissing = cbUsed < m_offStart ? m_offStart - cbUsed : 0;
    const auto cb = static_cast<uint16_t>(kConfigRecordHead + data.size());
    std::vector<uint8_t> ab(cbHeaderMissing, 0);
    ab.resize(cbHeaderMissing + cb);
    StoreI16(&ab[cbHeaderMissing], type);
    StoreU16(&ab[cbHeaderMissing + 2], cb);
    std::copy(data.begin(), data.end(), ab.begin() + cbHeaderMissing + kConfigRecordHead);
    if (!end.bMarker && !end.bDamaged)
    {
        ab.resize(ab.size() + kConfigRecordHead);
        StoreI16(&ab[ab.size() - 4], kChunkEnd);
        StoreU16(&ab[ab.size() - 2], kConfigRecordHead);
    }
    const ConfigEdit edit = Splice(end.off, 0, ab.data(), static_cast<uint32_t>(ab.size()), cbGrowStep);
    if (edit == ConfigEdit::Done && pInserted)
        *pInserted = {end.off + cbHeaderMissing, type, cb};
    return edit;
}

ConfigEdit ConfigRecords::InsertAfter(const ConfigRecord& after, int16_t type, std::span<const uint8_t> data,
                                      uint32_t cbGrowStep, ConfigRecord* pInserted)
{
    if (!Finds(after))
        return ConfigEdit::Refused;
    return Insert(after.off + after.cb, type, data, cbGrowStep, pInserted);
}

ConfigEdit ConfigRecords::SpliceData(const ConfigRecord& record, uint32_t offData, uint32_t cbRemove,
                                     std::span<const uint8_t> insert, uint32_t cbGrowStep,
                                     ConfigRecord* pResized)
{
    if (!Finds(record))
        return ConfigEdit::Refused;
    const uint32_t cbData = record.cb - kConfigRecordHead;
    if (offData > cbData || cbRemove > cbData - offData)
        return ConfigEdit::Refused;
    const uint64_t cbNew = uint64_t{record.cb} - cbRemove + insert.size();
    if (cbNew > kConfigRecordMax)
        return ConfigEdit::Refused;
    const ConfigEdit edit = Splice(record.off + kConfigRecordHead + offData, cbRemove, insert.data(),
                                   static_cast<uint32_t>(insert.size()), cbGrowStep);
    if (edit != ConfigEdit::Done)
        return edit;
    StoreU16(m_store.Bytes() + record.off + 2, static_cast<uint16_t>(cbNew));
    if (pResized)
        *pResized = {record.off, record.type, static_cast<uint16_t>(cbNew)};
    return edit;
}

ConfigEdit ConfigRecords::Overwrite(const ConfigRecord& record, std::span<const uint8_t> data,
                                    uint32_t cbGrowStep)
{
    if (record.cb < kConfigRecordHead)
        return ConfigEdit::Refused;
    return SpliceData(record, 0, record.cb - kConfigRecordHead, data, cbGrowStep);
}

ConfigEdit ConfigRecords::Remove(const ConfigRecord& record)
{
    if (!Finds(record))
        return ConfigEdit::Refused;
    return Splice(record.off, record.cb, nullptr, 0);
}

} // namespace Quillomere
