// Global atoms and registered messages shared by every process of the user: one table in a named mapping,
// guarded by a process-shared robust mutex, so an atom made by the player is read and deleted by an adapter.
//
// Layout of the mapping (ours): a 128-byte header (u32 magic, u32 state: 0 new, 1 being set up, 2 ready; the
// mutex from offset 64), then one 260-byte entry per number 0xC000..0xFFFF: u16 references, u8 permanent (a
// registered message, never deleted), u8 name length, then the name's bytes. Every entry is read with its
// length checked, so a table damaged by another program of the user gives wrong names, never a wild read.
// A process that dies holding the mutex leaves it to the next one, which carries on with the table as it is.
#pragma once

#include "Bus/bus.h"
#include "Bus/mapping.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

class CvxSharedAtomTable : public IvxAtomTable
{
public:
    // The table of that mapping name; "atoms" is the user's one table, tests use names of their own.
    explicit CvxSharedAtomTable(const std::string& strMapping = "atoms");
    ~CvxSharedAtomTable() override = default;

    // false when the mapping could not be opened or set up; every call then fails.
    bool Usable() const { return m_mapping.Data() != nullptr; }

    uint16_t AddAtom(const std::string& strName) override;
    uint16_t FindAtom(const std::string& strName) const;
    bool DeleteAtom(uint16_t atom) override;
    bool GetAtomName(uint16_t atom, std::string& strName) const override;
    // One name (any case) gives one number in every process; 0 for an empty or long name or a full table.
    uint32_t RegisterMessage(const std::string& strName);
    // How many numbers are in use.
    uint32_t AtomCount() const;

private:
    uint16_t Add(const std::string& strName, bool bPermanent);
    // The entry of the name, or -1 with *piFree set to the first unused entry (-1 when the table is full).
    int32_t FindLocked(const std::string& strName, int32_t* piFree = nullptr) const;
    bool Lock() const;
    void Unlock() const;

    CvxNamedMapping m_mapping;
};

} // namespace Quillomere
