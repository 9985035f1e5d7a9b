// The registry: path look-up over the index, creation of missing parents, index maintenance, the lock's
// nested holds, and the macro look-up behind CvxString::ExpandMacros.
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/world.h"

#include <cstring>

namespace Quillomere
{

namespace
{

// What this thread holds of a registry's lock. One registry is held at a time; a second one (only ever met in
// tests that keep two) is locked without being tracked.
struct SvxThreadHold
{
    const CvxRegistry* pRegistry = nullptr;
    bool fWrite = false;
    int32_t cDepth = 0;
};

thread_local SvxThreadHold t_hold;

// A path component as a view; an empty component has no text, like an entry's empty name.
CvxConstantString Component(const char16_t* pText, int32_t cLength)
{
    return cLength > 0 && pText != nullptr ? CvxConstantString(pText, cLength)
                                           : CvxConstantString(nullptr, 0);
}

// "Macros/" + name from the core's registry root; only string entries are macros.
bool LookupMacro(const CvxConstantString& strName, CvxString& strResult)
{
    const CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return false;
    CvxRegistryReadLock lock(pRegistry);
    const auto* pMacro = dynamic_cast<const CvxRegistryString*>(
        pRegistry->Find(CvxString(RegistryPaths::kMacroPrefix) + strName));
    if (pMacro == nullptr)
        return false;
    strResult += pMacro->strString();
    return true;
}

} // namespace

// --- the key ----------------------------------------------------------------------------------------------

CvxRegistryIndex::CvxRegistryIndex(const CvxDAGNode* pParent, const CvxConstantString* pName)
    : m_hash(static_cast<int32_t>(static_cast<uint32_t>(PairHashValue(pParent)) + PairHashValue(*pName))),
      m_pParent(pParent), m_pName(pName)
{
}

bool CvxRegistryIndex::SameName(const CvxConstantString& a, const CvxConstantString& b) noexcept
{
    if (a.Length() != b.Length())
        return false;
    return a.Length() <= 0 ||
           std::memcmp(a.String(), b.String(), static_cast<size_t>(a.Length()) * sizeof(char16_t)) == 0;
}

bool CvxRegistryIndex::operator==(const CvxRegistryIndex& key) const noexcept
{
    return m_hash == key.m_hash && m_pParent == key.m_pParent && SameName(*m_pName, *key.m_pName);
}

// --- the lock's holds -------------------------------------------------------------------------------------

CvxRegistry::EvxHold CvxRegistry::AcquireRead() const
{
    if (t_hold.pRegistry == this)
    {
        ++t_hold.cDepth;
        return evxHoldNested;
    }
    m_lock.ReadLock();
    if (t_hold.pRegistry != nullptr)
        return evxHoldRead;
    t_hold = {this, false, 1};
    return evxHoldNested;
}

CvxRegistry::EvxHold CvxRegistry::AcquireWrite() const
{
    if (t_hold.pRegistry == this)
    {
        if (!t_hold.fWrite)
            VX_THROW(XvxRegistry);
        ++t_hold.cDepth;
        return evxHoldNested;
    }
    m_lock.WriteLock();
    if (t_hold.pRegistry != nullptr)
        return evxHoldWrite;
    t_hold = {this, true, 1};
    return evxHoldNested;
}

void CvxRegistry::Release(EvxHold hold) const noexcept
{
    switch (hold)
    {
    case evxHoldNone:
        return;
    case evxHoldRead:
        m_lock.ReadUnLock();
        return;
    case evxHoldWrite:
        m_lock.WriteUnLock();
        return;
    case evxHoldNested:
        if (t_hold.pRegistry != this || --t_hold.cDepth > 0)
            return;
        const bool fWrite = t_hold.fWrite;
        t_hold = {};
        if (fWrite)
            m_lock.WriteUnLock();
        else
            m_lock.ReadUnLock();
        return;
    }
}

CvxRegistryReadLock::CvxRegistryReadLock(const CvxRegistry* pRegistry)
    : m_pRegistry(pRegistry),
      m_hold(pRegistry != nullptr ? pRegistry->AcquireRead() : CvxRegistry::evxHoldNone)
{
}

CvxRegistryReadLock::~CvxRegistryReadLock()
{
    if (m_pRegistry != nullptr)
        m_pRegistry->Release(m_hold);
}

CvxRegistryWriteLock::CvxRegistryWriteLock(const CvxRegistry* pRegistry)
    : m_pRegistry(pRegistry),
      m_hold(pRegistry != nullptr ? pRegistry->AcquireWrite() : CvxRegistry::evxHoldNone)
{
}

CvxRegistryWriteLock::~CvxRegistryWriteLock()
{
    if (m_pRegistry != nullptr)
        m_pRegistry->Release(m_hold);
}

// --- construction and destruction -------------------------------------------------------------------------

namespace
{
// The last generation handed out by any registry of the process.
std::atomic<uint64_t> g_uLastGeneration{0};
} // namespace

CvxRegistry::CvxRegistry()
    : m_uGeneration(g_uLastGeneration.fetch_add(1, std::memory_order_relaxed) + 1),
      m_uSymbolsRevision(g_uLastGeneration.fetch_add(1, std::memory_order_relaxed) + 1)
{
    CvxSetMacroLookup(&LookupMacro);
}

CvxRegistry::~CvxRegistry()
{
    // Each top-level entry is destroyed, unlinked and deleted in turn; their destructors take the lock
    // themselves, which the registry does not hold here so that they need not nest under it.
    for (;;)
    {
        CvxRegistryEntry* pEntry = First();
        if (pEntry == nullptr)
            break;
        pEntry->Destroy();
        pEntry->UnLink();
        delete pEntry;
    }
    {
        CvxRegistryWriteLock lock(this);
        m_index.RemoveAll();
    }
    const CvxRegistry* pCurrent = CvxCore::pRegistry();
    if (pCurrent == nullptr || pCurrent == this)
        CvxSetMacroLookup(nullptr);
}

// --- look-up ----------------------------------------------------------------------------------------------

CvxRegistryEntry* CvxRegistry::FindChildLocked(const CvxDAGNode* pParent,
                                               const CvxConstantString& strName) const
{
    // A copy of the name (with its hash, when cached) takes the hash that the key computes, so that readers
    // never write into a string that another thread may be reading.
    const CvxConstantString strLocal = strName.Length() > 0 && strName.String() != nullptr
                                           ? CvxConstantString(strName)
                                           : CvxConstantString(nullptr, 0);
    const CvxRegistryIndex key(pParent, &strLocal);
    const auto* pPair = m_index.Find(key);
    return pPair != nullptr ? pPair->Value().pEntry : nullptr;
}

CvxRegistryEntry* CvxRegistry::FindLocked(const CvxConstantString& strPath, const CvxDAGNode* pStart) const
{
    if (pStart == nullptr)
        return nullptr;
    const char16_t* pText = strPath.String();
    const int32_t cLength = pText != nullptr && strPath.Length() > 0 ? strPath.Length() : 0;
    const CvxDAGNode* pParent = pStart;
    int32_t iStart = 0;
    for (;;)
    {
        int32_t iEnd = iStart;
        while (iEnd < cLength && pText[iEnd] != u'/')
            ++iEnd;
        CvxRegistryEntry* pEntry = FindChildLocked(pParent, Component(pText + iStart, iEnd - iStart));
        if (pEntry == nullptr || iEnd >= cLength)
            return pEntry;
        pParent = pEntry;
        iStart = iEnd + 1;
    }
}

CvxRegistryEntry* CvxRegistry::Find(const CvxConstantString& strPath) const
{
    CvxRegistryReadLock lock(this);
    return FindLocked(strPath, &m_root);
}

CvxRegistryEntry* CvxRegistry::Find(const CvxConstantString& strPath, const CvxDAGNode* pStart) const
{
    CvxRegistryReadLock lock(this);
    return FindLocked(strPath, pStart);
}

CvxRegistryEntry* CvxRegistry::Find(const CvxConstantString& strPath, const CvxWorld* pWorld) const
{
    if (pWorld == nullptr)
        return nullptr;
    CvxRegistryReadLock lock(this);
    return FindLocked(strPath, pWorld->prentName());
}

CvxRegistryEntry* CvxRegistry::FindChild(const CvxDAGNode* pParent, const CvxConstantString& strName) const
{
    if (pParent == nullptr)
        return nullptr;
    CvxRegistryReadLock lock(this);
    return FindChildLocked(pParent, strName);
}

CvxRegistryEntry* CvxRegistry::First() const
{
    CvxRegistryReadLock lock(this);
    return m_root.Child();
}

int32_t CvxRegistry::cIndexKeys() const
{
    CvxRegistryReadLock lock(this);
    int32_t c = 0;
    for (int32_t i = 0, cBuckets = m_index.BucketCount(); i < cBuckets; ++i)
        c += m_index.Bucket(i).Length();
    return c;
}

// --- creation of parents ----------------------------------------------------------------------------------

CvxTreeNode* CvxRegistry::Parent(const CvxConstantString& strPath)
{
    CvxRegistryWriteLock lock(this);
    const int32_t iLastSlash = strPath.FindRChar(u'/');
    CvxTreeNode* pParent = &m_root;
    if (iLastSlash < 0)
        return pParent;
    const char16_t* pText = strPath.String();
    int32_t iStart = 0;
    for (;;)
    {
        int32_t iEnd = iStart;
        while (iEnd < iLastSlash && pText[iEnd] != u'/')
            ++iEnd;
        const CvxConstantString strComponent = Component(pText + iStart, iEnd - iStart);
        CvxRegistryEntry* pEntry = FindChildLocked(pParent, strComponent);
        if (pEntry == nullptr)
            pEntry = new CvxRegistryEntry(pParent, strComponent, nullptr, nullptr);
        pParent = pEntry;
        if (iEnd >= iLastSlash)
            return pParent;
        iStart = iEnd + 1;
    }
}

// --- index maintenance ------------------------------------------------------------------------------------

void CvxRegistry::AddMap(CvxRegistryEntry* pEntry)
{
    const CvxDAGNode* pParent = pEntry->Parent();
    if (pEntry->m_fIndexed || pParent == nullptr)
        return;
    // The name's hash is cached here, under the write lock, so that readers only ever read it.
    const CvxRegistryIndex key(pParent, &pEntry->m_strName);
    int32_t cEntries = 1;
    if (auto* pPair = m_index.Find(key))
    {
        // The newest entry of a shared key is the one found; its own name becomes the key's text.
        NextGeneration();
        cEntries += pPair->Value().cEntries;
        m_index.Remove(key);
    }
    m_index.Add(key, SvxRegistrySlot{pEntry, cEntries});
    pEntry->m_fIndexed = true;
    pEntry->m_pKeyParent = pParent;
}

void CvxRegistry::NextGeneration() noexcept
{
    m_uGeneration.store(g_uLastGeneration.fetch_add(1, std::memory_order_relaxed) + 1,
                        std::memory_order_release);
}

const CvxConstantString& RegistryPaths::PublicSymbolsName() noexcept
{
    static const CvxConstantString s_strSymbols = []
    {
        const CvxConstantString str(kPublicSymbols);
        str.Hash();
        return str;
    }();
    return s_strSymbols;
}

bool CvxRegistry::IsInSymbols(const CvxDAGNode* pNode) const noexcept
{
    const CvxConstantString& strSymbols = RegistryPaths::PublicSymbolsName();
    // Up through every parent; the registry's graphs are shallow, and a walk that grows past the bound
    // answers yes, which costs a cache its lists and nothing else.
    constexpr size_t kMaxNodes = 256;
    const CvxDAGNode* apPending[kMaxNodes];
    size_t cPending = 0, cSeen = 0;
    apPending[cPending++] = pNode;
    while (cPending > 0)
    {
        const CvxDAGNode* p = apPending[--cPending];
        if (p == nullptr || p == &m_root)
            continue;
        if (p->Parent() == &m_root)
        {
            const auto* pEntry = dynamic_cast<const CvxRegistryEntry*>(p);
            if (pEntry != nullptr && CvxRegistryIndex::SameName(pEntry->m_strName, strSymbols))
                return true;
        }
        for (const CvxDAGParentLink* pLink = p->ParentLinks().First(); pLink != nullptr;
             pLink = pLink->NextLink())
        {
            if (++cSeen >= kMaxNodes)
                return true;
            apPending[cPending++] = pLink->Parent();
        }
    }
    return false;
}

void CvxRegistry::NoteSymbolsChange(const CvxDAGNode* pNode) noexcept
{
    if (IsInSymbols(pNode))
        m_uSymbolsRevision.store(g_uLastGeneration.fetch_add(1, std::memory_order_relaxed) + 1,
                                 std::memory_order_release);
}

void CvxRegistry::RemoveMap(CvxRegistryEntry* pEntry)
{
    // Every caller takes the entry out of its place or renames it next, keyed or not.
    NoteSymbolsChange(pEntry);
    if (!pEntry->m_fIndexed)
        return;
    NextGeneration();
    const CvxDAGNode* pParent = pEntry->m_pKeyParent;
    pEntry->m_fIndexed = false;
    pEntry->m_pKeyParent = nullptr;
    const CvxRegistryIndex key(pParent, &pEntry->m_strName);
    auto* pPair = m_index.Find(key);
    if (pPair == nullptr)
        return;
    const SvxRegistrySlot slot = pPair->Value();
    if (slot.cEntries <= 1)
    {
        m_index.Remove(key);
        return;
    }
    if (slot.pEntry != pEntry)
    {
        pPair->SetValue(SvxRegistrySlot{slot.pEntry, slot.cEntries - 1});
        return;
    }
    // The entry that the key led to goes while others share the key: the key now leads to the last of them
    // below the same parent, and carries that entry's name.
    CvxRegistryEntry* pHeir = nullptr;
    IvxChildrenReverse children(pParent);
    for (CvxDAGNode* pNode = children.This(); pNode != nullptr && pHeir == nullptr;
         pNode = children.Previous())
    {
        auto* pSibling = dynamic_cast<CvxRegistryEntry*>(pNode);
        if (pSibling != nullptr && pSibling != pEntry && pSibling->m_fIndexed &&
            pSibling->m_pKeyParent == pParent &&
            CvxRegistryIndex::SameName(pSibling->m_strName, pEntry->m_strName))
            pHeir = pSibling;
    }
    m_index.Remove(key);
    if (pHeir != nullptr)
        m_index.Add(CvxRegistryIndex(pParent, &pHeir->m_strName), SvxRegistrySlot{pHeir, slot.cEntries - 1});
}

void CvxRegistry::SyncKey(CvxRegistryEntry* pEntry)
{
    // Every link of an entry ends here, whether its key changes or not.
    NoteSymbolsChange(pEntry);
    const CvxDAGNode* pParent = pEntry->Parent();
    if (pEntry->m_fIndexed && pEntry->m_pKeyParent == pParent)
        return;
    RemoveMap(pEntry);
    AddMap(pEntry);
}

} // namespace Quillomere
