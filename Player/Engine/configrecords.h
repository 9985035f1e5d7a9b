// The typed records of the preferences and configuration blocks: {i16 type, u16 length of the whole record,
// data} one after another behind the block's 256-byte header, a negative type ending the list. One walker
// reads and edits them for the engine and the shell alike, over whichever store holds the block's bytes.
#pragma once

#include "Engine/arena.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Quillomere
{

struct EngineState;

// Where the records start: after the block's 256-byte header (the size kBlockHeaderSize of every data
// block; this header stays free of the block walker's names, which the dialog side's clash with).
inline constexpr uint32_t kConfigRecordsStart = 256;
inline constexpr uint32_t kConfigRecordHead = 4;
// The longest record the u16 length word can describe.
inline constexpr uint32_t kConfigRecordMax = 0xFFFF;

// Bits of the engine's changed-blocks word (EngineState::uModifiedBlocks) that the record edits set.
inline constexpr uint32_t kModifiedPreferences = 0x1;
inline constexpr uint32_t kModifiedConfiguration = 0x2;
inline constexpr uint32_t kModifiedDriverBlock = 0x4;

// One record as a walk found it: where it starts in the block, its type and whole length.
struct ConfigRecord
{
    uint32_t off = 0;
    int16_t type = 0;
    uint16_t cb = 0;
    bool operator==(const ConfigRecord&) const = default;
};

// Where a record block's bytes live: the block's capacity, the bytes of it in use, a way to grow it and to
// mark it changed. A block that does not exist has capacity 0.
class ConfigBlockStore
{
public:
    virtual ~ConfigBlockStore() = default;
    // The first byte of the block, null when there is none.
    virtual uint8_t* Bytes() const = 0;
    virtual uint32_t Capacity() const = 0;
    // The bytes in use; never more than the capacity.
    virtual uint32_t Used() const = 0;
    virtual void SetUsed(uint32_t cb) = 0;
    // Grows the block to hold at least cb bytes, keeping its contents (creating it when there is none);
    // false, and the block unchanged, when there is no memory for it.
    virtual bool Reserve(uint32_t cb) = 0;
    virtual void MarkChanged() = 0;
};

// A block held whole in one engine allocation, grown through EngineRealloc; its changed bit goes into the
// engine's changed-blocks word.
class ArenaConfigBlock final : public ConfigBlockStore
{
public:
    ArenaConfigBlock(EngineArena& arena, EAddr& addr, uint32_t& cbUsed, uint32_t& uModified, uint32_t uBit)
        : m_arena(arena), m_addr(addr), m_cbUsed(cbUsed), m_uModified(uModified), m_uBit(uBit)
    {
    }
    uint8_t* Bytes() const override;
    uint32_t Capacity() const override;
    uint32_t Used() const override;
    void SetUsed(uint32_t cb) override { m_cbUsed = cb; }
    bool Reserve(uint32_t cb) override;
    void MarkChanged() override { m_uModified |= m_uBit; }

private:
    EngineArena& m_arena;
    EAddr& m_addr;
    uint32_t& m_cbUsed;
    uint32_t& m_uModified;
    uint32_t m_uBit;
};

// The engine's preferences block and the loaded world's configuration block.
ArenaConfigBlock PreferencesBlock(EngineState& state);
ArenaConfigBlock ConfigurationBlock(EngineState& state);

// What an edit did.
enum class ConfigEdit : uint8_t
{
    Done,
    // The block could not grow: nothing changed.
    NoMemory,
    // The record named is not a record of the block any more, the range lies outside the bytes in use, or
    // a record would grow past its length word: nothing changed.
    Refused,
};

// The walker. Every step checks the record's head and whole length against the bytes in use: a record
// shorter than its head or running past them ends the walk there (Damaged() is then true), so nothing is
// ever read outside the block. Records are named by offset, so an edit that moves the block (growing it)
// leaves callers' records valid as long as they lie before the edit; an edit given a record checks that the
// walk still finds it.
class ConfigRecords
{
public:
    explicit ConfigRecords(ConfigBlockStore& store, uint32_t offStart = kConfigRecordsStart)
        : m_store(store), m_offStart(offStart)
    {
    }

    // Every record before the end marker, in order.
    std::vector<ConfigRecord> All() const;
    std::optional<ConfigRecord> First(int16_t type) const;
    std::optional<ConfigRecord> Last(int16_t type) const;
    // The n-th (from 0) record of the type.
    std::optional<ConfigRecord> Nth(int16_t type, uint32_t n) const;
    // Where the list ends: the offset of the end marker, else where the walk stopped (damage, or the end of
    // the bytes in use).
    uint32_t End() const;
    bool HasEndMarker() const;
    bool Damaged() const;

    // The whole record's bytes (head included), or empty when the walk does not find it.
    std::span<uint8_t> Bytes(const ConfigRecord& record);
    // The record's data after its head.
    std::span<uint8_t> Data(const ConfigRecord& record);

    // Inserts a record of the type with the data in front of the end marker (a block without records first
    // gets its header and an end marker). A block that lacks room grows by cbGrowStep bytes, or by what
    // the record needs when that is more. The new record in pInserted.
    ConfigEdit InsertBeforeEnd(int16_t type, std::span<const uint8_t> data, uint32_t cbGrowStep = 0,
                               ConfigRecord* pInserted = nullptr);
    // Inserts a record directly after the given one.
    ConfigEdit InsertAfter(const ConfigRecord& after, int16_t type, std::span<const uint8_t> data,
                           uint32_t cbGrowStep = 0, ConfigRecord* pInserted = nullptr);
    // Replaces the record's data; a different length resizes the record (its length word follows).
    ConfigEdit Overwrite(const ConfigRecord& record, std::span<const uint8_t> data, uint32_t cbGrowStep = 0);
    // Replaces cbRemove data bytes at offset offData of the record's data by the given bytes, the record's
    // length word following; the record as it is afterwards in pResized.
    ConfigEdit SpliceData(const ConfigRecord& record, uint32_t offData, uint32_t cbRemove,
                          std::span<const uint8_t> insert, uint32_t cbGrowStep = 0,
                          ConfigRecord* pResized = nullptr);
    ConfigEdit Remove(const ConfigRecord& record);
    // The raw edit under all of the above: replaces cbRemove bytes at offset at (inside the bytes in use)
    // by the given bytes (null data with a size: zeros), growing the block when it must, and marks the
    // block changed.
    ConfigEdit Splice(uint32_t at, uint32_t cbRemove, const uint8_t* pbInsert, uint32_t cbInsert,
                      uint32_t cbGrowStep = 0);

    ConfigBlockStore& Store() { return m_store; }

private:
    // Where a walk stopped: the end marker's offset, the damaged record's, or the end of the bytes in use.
    struct WalkEnd
    {
        uint32_t off = 0;
        bool bMarker = false;
        bool bDamaged = false;
    };
    template <class F>
    WalkEnd Walk(F&& visit) const;
    bool Finds(const ConfigRecord& record) const;
    ConfigEdit Insert(uint32_t at, int16_t type, std::span<const uint8_t> data, uint32_t cbGrowStep,
                      ConfigRecord* pInserted);

    ConfigBlockStore& m_store;
    uint32_t m_offStart;
};

} // namespace Quillomere
