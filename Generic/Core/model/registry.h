// The registry: the process-wide tree of named entries with its hash index by parent and name, and the scoped
// holders of its reader-writer lock.
#pragma once

#include "Core/base/locks.h"
#include "Core/base/map.h"
#include "Core/base/object.h"
#include "Core/base/ustring.h"
#include "Core/model/dagnode.h"
#include "Core/model/regentry.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace Quillomere
{

// The index key of one entry: the hash of its parent node plus the hash of its name (wrapping), the parent
// and a pointer to the entry's own name (never copied). Two keys are equal when hash, parent and name text
// agree.
class CvxRegistryIndex
{
public:
    CvxRegistryIndex(const CvxDAGNode* pParent, const CvxConstantString* pName);

    int32_t Hash() const noexcept { return m_hash; }
    const CvxDAGNode* Parent() const noexcept { return m_pParent; }
    const CvxConstantString& Name() const noexcept { return *m_pName; }

    // The text is compared directly (length and characters), without touching either string's cached hash:
    // look-ups run under the read lock on several threads at once.
    bool operator==(const CvxRegistryIndex& key) const noexcept;
    static bool SameName(const CvxConstantString& a, const CvxConstantString& b) noexcept;

private:
    int32_t m_hash;
    const CvxDAGNode* m_pParent;
    const CvxConstantString* m_pName;
};

inline int32_t PairHashValue(const CvxRegistryIndex& key) noexcept
{
    return key.Hash();
}

// What the index holds for one key: the entry that Find reaches (the one entered last) and how many indexed
// entries share the key, so that deleting one of two same-named siblings leaves the other findable.
struct SvxRegistrySlot
{
    CvxRegistryEntry* pEntry;
    int32_t cEntries;
};

// The tree of entries below an unnamed root, and the index that finds an entry by one bucket walk per path
// component. Look-ups take the read side of the registry's lock; creating, deleting, renaming and relinking
// entries take the write side. The lock protects the index and the tree's shape and names; what a found
// pointer may be used for is said at CvxRegistryEntry.
class CvxRegistry : public CvxObject
{
public:
    // The index starts at 2^kIndexBits buckets and doubles them as it fills.
    static constexpr int32_t kIndexBits = 11;

    // Installs the macro look-up behind CvxString::ExpandMacros (macros are "Macros/" entries of the core's
    // registry).
    CvxRegistry();
    CvxRegistry(const CvxRegistry&) = delete;
    CvxRegistry& operator=(const CvxRegistry&) = delete;
    // Destroys and deletes every entry still linked, then removes the macro look-up.
    ~CvxRegistry() override;

    // The entry at a slash-separated path from the root, from a node, or from a world's own entry ("World/" +
    // the world's name); null when any component is missing. An empty component is an ordinary empty name.
    CvxRegistryEntry* Find(const CvxConstantString& strPath) const;
    CvxRegistryEntry* Find(const CvxConstantString& strPath, const CvxDAGNode* pStart) const;
    CvxRegistryEntry* Find(const CvxConstantString& strPath, const CvxWorld* pWorld) const;
    // The entry at the path from the root, or from the world's own entry when a world is given, as a T (a
    // point of interest, a description); null when it is missing or of another kind.
    template <class T>
    T* FindAs(const CvxConstantString& strPath, const CvxWorld* pWorld = nullptr) const
    {
        return dynamic_cast<T*>(pWorld != nullptr ? Find(strPath, pWorld) : Find(strPath));
    }
    // The entry directly below pParent with exactly that name (not split at "/"), or null.
    CvxRegistryEntry* FindChild(const CvxDAGNode* pParent, const CvxConstantString& strName) const;

    // The node a new entry of that path hangs below (the part before the last "/"), made as plain
    // system-world entries where missing; the root for a path without "/".
    CvxTreeNode* Parent(const CvxConstantString& strPath);
    CvxTreeNode* Root() noexcept { return &m_root; }
    const CvxTreeNode* Root() const noexcept { return &m_root; }
    // The first top-level entry, or null.
    CvxRegistryEntry* First() const;

    // The number of keys in the index (for checks that nothing is left behind).
    int32_t cIndexKeys() const;
    // Changes whenever a path may lead elsewhere than it did: an entry taken out of the index (deleted,
    // renamed, moved) or a newer entry of the same parent and name put before an older one. The values are
    // unique across the registries a process makes, so an entry found while it read g may be used again
    // without a look-up for as long as it still reads g (read it under the read lock, with the look-up).
    uint64_t Generation() const noexcept { return m_uGeneration.load(std::memory_order_acquire); }
    // Changes with every change that the registry's entries make to the top-level entry "PublicSymbols" or
    // anything below it (through any parent): an entry made, linked, unlinked, renamed or removed there, a
    // symbol filed or given another ID. What was worked out from that subtree under the read lock while this
    // read r (read under that lock) still holds for as long as it reads r; the entries of the worlds, made
    // with every node, leave it alone. Unique across the registries a process makes, as generations.
    uint64_t SymbolsRevision() const noexcept { return m_uSymbolsRevision.load(std::memory_order_acquire); }

private:
    friend class CvxRegistryEntry;
    friend class CvxRegistryName;
    friend class CvxRegistrySymbol;
    friend class CvxRegistryReadLock;
    friend class CvxRegistryWriteLock;
    friend class CvxRegistryHold;

    // With the write lock held: enter or remove one entry's key; bring its key in line with its first parent.
    void AddMap(CvxRegistryEntry* pEntry);
    void RemoveMap(CvxRegistryEntry* pEntry);
    void SyncKey(CvxRegistryEntry* pEntry);
    CvxRegistryEntry* FindLocked(const CvxConstantString& strPath, const CvxDAGNode* pStart) const;
    CvxRegistryEntry* FindChildLocked(const CvxDAGNode* pParent, const CvxConstantString& strName) const;

    // The lock's holds, counted per thread, so that the registry's operations nest on one thread (an entry's
    // destructor running inside a Destroy, a Find inside a construction). Asking for the write side while the
    // same thread holds only the read side throws XvxRegistry: that could only wait for itself.
    enum EvxHold : int32_t
    {
        evxHoldNone,
        evxHoldNested,
        evxHoldRead,
        evxHoldWrite,
    };
    EvxHold AcquireRead() const;
    EvxHold AcquireWrite() const;
    void Release(EvxHold hold) const noexcept;

    // With the write lock held: a new generation.
    void NextGeneration() noexcept;
    // With the write lock held, before a node leaves its place or after it has taken a new one: a new symbols
    // revision when the node is "PublicSymbols" or hangs below it.
    void NoteSymbolsChange(const CvxDAGNode* pNode) noexcept;
    bool IsInSymbols(const CvxDAGNode* pNode) const noexcept;

    mutable CvxMultipleReadSingleWrite m_lock;
    std::atomic<uint64_t> m_uGeneration;
    std::atomic<uint64_t> m_uSymbolsRevision;
    CvxTree<CvxRegistryEntry> m_root;
    CvxGrowMap<CvxRegistryIndex, SvxRegistrySlot, kIndexBits> m_index;
    // Every symbol by its ID (changed under the write lock), so that a symbol is found by its ID without
    // walking every symbol.
    std::unordered_multimap<int32_t, CvxRegistryName*> m_names;
};

// Holds the read side of a registry's lock for its lifetime (nothing for a null registry). Entries found
// while it is held stay whole until it is released.
class CvxRegistryReadLock
{
public:
    explicit CvxRegistryReadLock(const CvxRegistry* pRegistry);
    CvxRegistryReadLock(const CvxRegistryReadLock&) = delete;
    CvxRegistryReadLock& operator=(const CvxRegistryReadLock&) = delete;
    ~CvxRegistryReadLock();

private:
    const CvxRegistry* m_pRegistry;
    CvxRegistry::EvxHold m_hold;
};

// Holds the write side for its lifetime, for a sequence of changes that others must see all at once.
class CvxRegistryWriteLock
{
public:
    explicit CvxRegistryWriteLock(const CvxRegistry* pRegistry);
    CvxRegistryWriteLock(const CvxRegistryWriteLock&) = delete;
    CvxRegistryWriteLock& operator=(const CvxRegistryWriteLock&) = delete;
    ~CvxRegistryWriteLock();

private:
    const CvxRegistry* m_pRegistry;
    CvxRegistry::EvxHold m_hold;
};

} // namespace Quillomere
