// The executor's opcodes in the registry: an entry per fixed instruction, and the native functions that
// registration numbers, with their handlers.
#include "Executor/opcodes.h"

#include "Executor/executorpoints.h"

#include "Core/model/core.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"

namespace Quillomere
{

CvxOpcodeTable* CvxOpcodeTable::s_pActive = nullptr;
std::atomic<uint64_t> CvxOpcodeTable::s_uGeneration{0};

CvxOpcodeTable::CvxOpcodeTable(CvxModule* pOwner) : m_pOwner(pOwner), m_pOwnRoot(nullptr), m_pRoot(nullptr)
{
    CvxRegistry& registry = CvxCore::Registry();
    CvxRegistryWriteLock lock(&registry);
    const CvxString strRoot(ExecutorPaths::kOpcodes);
    m_pRoot = registry.Find(strRoot);
    if (m_pRoot == nullptr)
        m_pRoot = m_pOwnRoot = new CvxRegistryEntry(strRoot, pOwner);
    m_apFixed.reserve(FixedInstructions().size());
    for (const SvxInstruction& instruction : FixedInstructions())
        m_apFixed.push_back(
            new CvxRegistryName(m_pRoot, CvxString(instruction.pszName), instruction.opcode, pOwner));
    s_pActive = this;
    s_uGeneration.fetch_add(1, std::memory_order_acq_rel);
}

CvxOpcodeTable::~CvxOpcodeTable()
{
    if (s_pActive == this)
        s_pActive = nullptr;
    s_uGeneration.fetch_add(1, std::memory_order_acq_rel);
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return; // the registry took its entries with it
    CvxRegistryWriteLock lock(pRegistry);
    for (SvxNative& native : m_aNatives)
        delete native.pEntry;
    for (CvxRegistryName* pEntry : m_apFixed)
        delete pEntry;
    delete m_pOwnRoot;
}

int32_t CvxOpcodeTable::Register(const CvxConstantString& strName, PvxNativeFunction pfnHandler,
                                 CvxModule* pModule, CvxWorld* pWorld)
{
    if (strName.Length() == 0 || strName.FindChar(u'/') >= 0)
        return -1;
    CvxRegistry& registry = CvxCore::Registry();
    CvxRegistryWriteLock registryLock(&registry);
    if (registry.FindChild(m_pRoot, strName) != nullptr)
        return -1;
    CvxWriteLock lock(&m_lock);
    const int64_t opcode = HXLWord::kFirstNative + static_cast<int64_t>(m_aNatives.size());
    // The highest number is the unresolved word.
    if (opcode >= HXLWord::kUnresolved)
        return -1;
    // Entries of natives belong to the system world whatever world the function is for: the scene writer
    // lists the opcodes a file uses from there.
    auto* pEntry = new CvxRegistryName(m_pRoot, strName, static_cast<int32_t>(opcode), m_pOwner);
    m_aNatives.push_back({pEntry, pModule, pWorld, RecogniseNative(strName, pModule)});
    AppendHandler(pfnHandler);
    return static_cast<int32_t>(opcode);
}

void CvxOpcodeTable::AppendHandler(PvxNativeFunction pfnHandler)
{
    const int64_t cHandlers = m_cHandlers.load(std::memory_order_relaxed);
    CvxHandlerSlot* paHandlers = m_paHandlers.load(std::memory_order_relaxed);
    if (cHandlers == m_cHandlerCapacity)
    {
        const int64_t cCapacity = cHandlers > 0 ? 2 * cHandlers : 64;
        auto paGrown = std::make_unique<CvxHandlerSlot[]>(static_cast<size_t>(cCapacity));
        for (int64_t i = 0; i < cHandlers; ++i)
            paGrown[i].store(paHandlers[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
        paHandlers = paGrown.get();
        m_aHandlerArrays.push_back(std::move(paGrown));
        m_cHandlerCapacity = cCapacity;
        m_paHandlers.store(paHandlers, std::memory_order_release);
    }
    paHandlers[cHandlers].store(pfnHandler, std::memory_order_release);
    m_cHandlers.store(cHandlers + 1, std::memory_order_release);
}

bool CvxOpcodeTable::Remove(int32_t opcode)
{
    CvxRegistryName* pEntry = nullptr;
    {
        CvxWriteLock lock(&m_lock);
        const int64_t i = static_cast<int64_t>(opcode) - HXLWord::kFirstNative;
        if (i < 0 || i >= static_cast<int64_t>(m_aNatives.size()) || m_aNatives[i].pEntry == nullptr)
            return false;
        pEntry = m_aNatives[i].pEntry;
        m_aNatives[i] = SvxNative();
        m_paHandlers.load(std::memory_order_relaxed)[i].store(nullptr, std::memory_order_release);
        s_uGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    CvxRegistryWriteLock registryLock(CvxCore::pRegistry());
    delete pEntry;
    return true;
}

const CvxOpcodeTable::SvxNative* CvxOpcodeTable::Find(int32_t opcode) const
{
    const int64_t i = static_cast<int64_t>(opcode) - HXLWord::kFirstNative;
    if (i < 0 || i >= static_cast<int64_t>(m_aNatives.size()) || m_aNatives[i].pEntry == nullptr)
        return nullptr;
    return &m_aNatives[i];
}

CvxString CvxOpcodeTable::strNativeName(int32_t opcode) const
{
    CvxReadLock lock(&m_lock);
    const SvxNative* pNative = Find(opcode);
    return pNative != nullptr ? pNative->pEntry->strName() : CvxString();
}

bool CvxOpcodeTable::IsNative(int32_t opcode) const
{
    // A handler in its slot answers without the lock (the verifier asks at every native instruction): the
    // slot is filled when the native is registered and emptied when it is withdrawn, as the lock's answer
    // would be. A native registered without a handler is looked up under the lock.
    if (Handler(opcode) != nullptr)
        return true;
    CvxReadLock lock(&m_lock);
    return Find(opcode) != nullptr;
}

EvxKnownNative CvxOpcodeTable::KnownNative(int32_t opcode) const
{
    CvxReadLock lock(&m_lock);
    const SvxNative* pNative = Find(opcode);
    return pNative != nullptr ? pNative->eKnown : evxKnownNone;
}

const SvxInstruction* DescribeOpcode(int32_t opcode)
{
    if (const SvxInstruction* pFixed = FindFixedInstruction(opcode))
        return pFixed;
    if (opcode == HXLWord::kUnresolved)
        return &UnresolvedInstruction();
    const CvxOpcodeTable* pTable = CvxOpcodeTable::pActive();
    return pTable != nullptr && pTable->IsNative(opcode) ? &NativeInstruction() : nullptr;
}

} // namespace Quillomere
