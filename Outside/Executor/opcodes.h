// The executor's opcodes in the registry: an entry per fixed instruction, and the native functions that
// registration numbers, with their handlers.
#pragma once

#include "Executor/instructions.h"
#include "Executor/knownnatives.h"

#include "Core/base/locks.h"
#include "Core/base/ustring.h"
#include "Core/script/executor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quillomere
{

class CvxModule;
class CvxRegistryEntry;
class CvxRegistryName;
class CvxWorld;

// Natives are numbered from 74 on and a number is never handed out twice while the table lives, so code that
// still holds the opcode of a withdrawn function stops on it (unknown opcode) instead of calling a stranger.
// Look-ups may come from any thread (worlds are read on loader threads); registration takes the registry's
// write lock first and the table's own lock after it, never the other way round.
class CvxOpcodeTable
{
public:
    // The entry "HXL/Executor/OpCodes" (owned by pOwner unless it is there already) and below it one
    // CvxRegistryName per fixed instruction, in table order, whose ID is the opcode. The table becomes the
    // active one.
    explicit CvxOpcodeTable(CvxModule* pOwner);
    CvxOpcodeTable(const CvxOpcodeTable&) = delete;
    CvxOpcodeTable& operator=(const CvxOpcodeTable&) = delete;
    // Deletes every entry it made, those of natives still registered included; no table is active then.
    ~CvxOpcodeTable();

    // The table of the loaded executor, or null.
    static CvxOpcodeTable* pActive() noexcept { return s_pActive; }

    // A new native "name@signature": its entry below "HXL/Executor/OpCodes" and its opcode; -1 for an empty
    // name, one holding "/" (it would split the path), one registered already (fixed names included), or when
    // the 24-bit numbers are used up.
    int32_t Register(const CvxConstantString& strName, PvxNativeFunction pfnHandler, CvxModule* pModule,
                     CvxWorld* pWorld);
    // Withdraws a native: its entry goes and its number names nothing from then on. False for a number that
    // names no registered native (the fixed instructions stay).
    bool Remove(int32_t opcode);

    // The registered name, or empty when the number names no native.
    CvxString strNativeName(int32_t opcode) const;
    // The handler, or null. Without a lock: the interpreter asks at every native call.
    PvxNativeFunction Handler(int32_t opcode) const noexcept
    {
        const int64_t i = static_cast<int64_t>(opcode) - HXLWord::kFirstNative;
        if (i < 0 || i >= m_cHandlers.load(std::memory_order_acquire))
            return nullptr;
        return m_paHandlers.load(std::memory_order_acquire)[i].load(std::memory_order_acquire);
    }
    bool IsNative(int32_t opcode) const;
    // What the registered native is, recognised when it was registered; evxKnownNone for any other number.
    EvxKnownNative KnownNative(int32_t opcode) const;

    // Changes whenever a table comes or goes or a native is withdrawn: code decoded against the natives as
    // they were is decoded again when it differs.
    static uint64_t Generation() noexcept { return s_uGeneration.load(std::memory_order_acquire); }

private:
    struct SvxNative
    {
        CvxRegistryName* pEntry = nullptr;
        CvxModule* pModule = nullptr;
        CvxWorld* pWorld = nullptr;
        EvxKnownNative eKnown = evxKnownNone;
    };
    using CvxHandlerSlot = std::atomic<PvxNativeFunction>;
    const SvxNative* Find(int32_t opcode) const;
    // Appends a handler (under the write lock). A full array is copied into one twice its size, which is
    // published before the count grows; the old one is kept until the table goes, since a reader may still
    // be looking into it.
    void AppendHandler(PvxNativeFunction pfnHandler);

    static CvxOpcodeTable* s_pActive;
    static std::atomic<uint64_t> s_uGeneration;

    CvxModule* m_pOwner;
    // Null when the entry was there before the table: then it is not the table's to delete.
    CvxRegistryEntry* m_pOwnRoot;
    CvxRegistryEntry* m_pRoot;
    std::vector<CvxRegistryName*> m_apFixed;
    // Slot i holds opcode kFirstNative + i; a withdrawn native leaves its slot empty.
    std::vector<SvxNative> m_aNatives;
    // The handlers by the same slots, read without the lock.
    std::atomic<CvxHandlerSlot*> m_paHandlers{nullptr};
    std::atomic<int64_t> m_cHandlers{0};
    int64_t m_cHandlerCapacity = 0;
    std::vector<std::unique_ptr<CvxHandlerSlot[]>> m_aHandlerArrays;
    mutable CvxMultipleReadSingleWrite m_lock;
};

// What an opcode is: its fixed row, the native shape for a registered native of the active table, the
// unresolved shape for 0xFFFFFF, else null.
const SvxInstruction* DescribeOpcode(int32_t opcode);

} // namespace Quillomere
