// Registry entries: the entry base CvxRegistryEntry, the simple kinds (names with an ID, public symbols,
// string values, processor descriptions), the processor bases, and the registry's depth-first and leaf
// iterators.
#pragma once

#include "Core/base/ustring.h"
#include "Core/model/dagnode.h"

#include <atomic>
#include <cstdint>

namespace Quillomere
{

class CvxModule;
class CvxRegistry;
class CvxRenumber;
class CvxWorld;

// A named node of the registry's tree. An entry made by one of the linking constructors is visible to Find at
// once; the registry's lock keeps the index and the tree whole while several threads create, find and delete.
//
// What a found pointer means: the registry never deletes an entry on its own, except when the registry itself
// is deleted; an entry is deleted by its owner (the module, world or part that made it). A pointer returned
// by Find therefore stays valid until the owner deletes the entry. A thread that looks up entries another
// thread may delete at any moment holds a CvxRegistryReadLock from before the Find until it is done with the
// entry: deletion takes the write lock before anything of the entry is torn down (every kind here withdraws
// itself first in its destructor), so the entry stays whole while the read lock is held.
//
// The entry's links are kept through its own link operations (the overrides below): each takes the registry's
// write lock and keeps the entry's index key in step with its first parent, so an entry that is unlinked,
// moved or linked again is found where it hangs, and nothing in the index outlives the entry.
class CvxRegistryEntry : public CvxTreeNode
{
public:
    // The entry at a full path: missing ancestors are made as plain system-world entries; an existing path
    // throws XvxRegistry and links nothing. A null world means the system world.
    explicit CvxRegistryEntry(const CvxConstantString& strPath, CvxModule* pModule = nullptr,
                              CvxWorld* pWorld = nullptr);
    // The entry with one name (not split at "/") as the last child of pParent; no duplicate check. A null
    // parent makes an entry that hangs nowhere and is not indexed.
    CvxRegistryEntry(CvxTreeNode* pParent, const CvxConstantString& strName, CvxModule* pModule = nullptr,
                     CvxWorld* pWorld = nullptr);
    CvxRegistryEntry(const CvxRegistryEntry&) = delete;
    CvxRegistryEntry& operator=(const CvxRegistryEntry&) = delete;
    // Removes the entry's key; an entry with a parent and children leaves a plain placeholder of the same
    // name in its place, so the children stay reachable under the same path. An entry without a parent takes
    // its whole subtree with it.
    ~CvxRegistryEntry() override;

    const CvxString& strName() const noexcept { return m_strName; }
    CvxWorld* pwldOwner() const noexcept { return m_pwldOwner; }
    CvxModule* pmodOwner() const noexcept { return m_pmodOwner; }

    // Renames the entry; nothing when the name is equal. The keys below stay as they are: a child's key is
    // its parent node and its own name, neither of which a rename of the parent changes.
    void SetstrName(const CvxConstantString& strName);
    // The names from the top-level ancestor down to this entry, joined by "/"; never begins with "/".
    CvxString strFullName() const;
    // Deletes everything below this entry (leaves first) and removes this entry's key; the entry itself stays
    // linked for its owner to unlink and delete.
    void Destroy();

    // A world's renumbering calls this on every entry of its subtree; the base has nothing to renumber.
    virtual void Renumber(const CvxRenumber& renumber);

    // An entry takes its tree node's LinkBeforeParent and LinkAfterParent, which link nothing: an entry is
    // placed among a child's parents only first or last, through the overrides below, which keep the index
    // and the symbols revision.
    using CvxTreeNode::LinkAfterParent;
    using CvxTreeNode::LinkBeforeParent;
    void LinkFirstChild(CvxDAGNode* pParent) override;
    void LinkLastChild(CvxDAGNode* pParent) override;
    void LinkBeforeChild(CvxDAGNode* pSibling, CvxDAGNode* pParent) override;
    void LinkBeforeChild(CvxDAGNode* pSibling) override;
    void LinkAfterChild(CvxDAGNode* pSibling, CvxDAGNode* pParent) override;
    void LinkAfterChild(CvxDAGNode* pSibling) override;
    void LinkFirstParent(CvxDAGNode* pChild) override;
    void LinkLastParent(CvxDAGNode* pChild) override;
    void LinkReplace(CvxDAGNode* pOld) override;
    void UnLink(CvxDAGNode* pParent) override;
    void UnLink() override;

protected:
    // The placeholder that takes over pReplaced's name, world, place and children (used by the destructor).
    explicit CvxRegistryEntry(CvxRegistryEntry* pReplaced);

    // The child of pParent named strName (one component, not split), or a new parent-and-name entry.
    static CvxRegistryEntry* CreateOrFind(CvxTreeNode* pParent, const CvxConstantString& strName,
                                          CvxModule* pModule, CvxWorld* pWorld);

    // Takes the entry out of the index, so that no Find reaches it any more. Kinds with data of their own
    // call it first in their destructors, before that data goes.
    void Withdraw();

    CvxRegistry* pRegistry() const noexcept { return m_pRegistry; }

private:
    friend class CvxRegistry;

    // With the write lock held: takes every entry from pTop down out of the index and unlinks pTop.
    void DetachSubtree(CvxDAGNode* pTop);

    CvxRegistry* m_pRegistry;
    CvxWorld* m_pwldOwner;
    CvxModule* m_pmodOwner;
    CvxString m_strName;
    // The parent under which the entry's key was entered, while it is in the index.
    const CvxDAGNode* m_pKeyParent;
    bool m_fIndexed;
};

// Holds the registry's write lock while an entry with data of its own is built, so that no other thread finds
// the entry before that data is in place (the entry is linked and indexed by the entry's constructor, which
// runs before the constructors of the kinds derived from it). The hold is released by Complete() or, when the
// construction throws, by the destructor; holds nest, and the lock goes with the outermost one.
class CvxRegistryHold
{
public:
    CvxRegistryHold();
    CvxRegistryHold(const CvxRegistryHold&) = delete;
    CvxRegistryHold& operator=(const CvxRegistryHold&) = delete;
    ~CvxRegistryHold();

    void Complete() noexcept;

private:
    CvxRegistry* m_pHeld;
    int32_t m_iHold;
};

// A kind K with data of its own names CvxRegistryConstruction<K> as its first base (before the entry or the
// kind it derives from) and calls CvxRegistryConstruction<K>::Complete() as the last statement of each of its
// constructors. The kind's name makes each base distinct, so a kind derived from such a kind can do the same.
template <class K>
class CvxRegistryConstruction
{
protected:
    CvxRegistryConstruction() = default;
    void Complete() noexcept { m_hold.Complete(); }

private:
    CvxRegistryHold m_hold;
};

// An entry that carries an integer ID: the base of descriptions and attribute names.
class CvxRegistryName : private CvxRegistryConstruction<CvxRegistryName>, public CvxRegistryEntry
{
public:
    CvxRegistryName(const CvxConstantString& strPath, int32_t id, CvxModule* pModule = nullptr,
                    CvxWorld* pWorld = nullptr);
    CvxRegistryName(CvxTreeNode* pParent, const CvxConstantString& strName, int32_t id,
                    CvxModule* pModule = nullptr, CvxWorld* pWorld = nullptr);
    ~CvxRegistryName() override;

    int32_t ID() const noexcept { return m_id.load(std::memory_order_relaxed); }
    // Takes the registry's write lock, to file the entry under its new ID.
    void SetID(int32_t id);

protected:
    // With the write lock held: enters the entry in its registry's names by ID (symbols do, so that they are
    // found by ID without a walk), or takes it out; an entry filed keeps its place when its ID changes.
    void FileByID();
    void UnfileByID();

private:
    std::atomic<int32_t> m_id;
    bool m_fFiledByID = false;
};

// A public symbol: the entry named by its type below the entry named by the symbol name, below
// "PublicSymbols" (or another parent). IDs come from one process-wide counter that starts at 0.
class CvxRegistrySymbol : private CvxRegistryConstruction<CvxRegistrySymbol>, public CvxRegistryName
{
public:
    // The entry at strSymbolName + "/" + strType from the registry's root.
    CvxRegistrySymbol(const CvxConstantString& strSymbolName, const CvxConstantString& strType, int32_t id,
                      CvxModule* pModule = nullptr, CvxWorld* pWorld = nullptr);
    // The entry at a full path.
    CvxRegistrySymbol(const CvxConstantString& strPath, int32_t id, CvxModule* pModule = nullptr,
                      CvxWorld* pWorld = nullptr);
    // The entry named strType below the child strSymbolName of pParent, which is found or made.
    CvxRegistrySymbol(CvxTreeNode* pParent, const CvxConstantString& strSymbolName,
                      const CvxConstantString& strType, int32_t id, CvxModule* pModule = nullptr,
                      CvxWorld* pWorld = nullptr);
    ~CvxRegistrySymbol() override;

    // For the three statics a null parent means the entry "PublicSymbols" (made when Create needs it and it
    // is missing). The symbol name and the type are single names: they are never split at "/".

    // A new symbol with the next ID; both it and its symbol-name entry belong to the system world.
    static CvxRegistrySymbol* Create(const CvxConstantString& strSymbolName, const CvxConstantString& strType,
                                     CvxModule* pModule = nullptr, CvxTreeNode* pParent = nullptr,
                                     CvxWorld* pWorld = nullptr);
    static CvxRegistrySymbol* Find(const CvxConstantString& strSymbolName, const CvxConstantString& strType,
                                   CvxTreeNode* pParent = nullptr);
    // The first system-world symbol with that ID among the leaves below the parent, depth first.
    static CvxRegistrySymbol* Find(int32_t id, CvxTreeNode* pParent = nullptr);
    // The existing symbol (and null in *ppNew) or a new one (also in *ppNew); ppNew may be null.
    static CvxRegistrySymbol* CreateOrFind(const CvxConstantString& strSymbolName,
                                           const CvxConstantString& strType, CvxModule* pModule,
                                           CvxRegistrySymbol** ppNew, CvxTreeNode* pParent = nullptr,
                                           CvxWorld* pWorld = nullptr);

    // The parent's name (empty when the parent is not an entry).
    CvxString strSymbolName() const;
    void SetstrType(const CvxConstantString& strType) { SetstrName(strType); }

private:
    static CvxTreeNode* SymbolRoot(CvxTreeNode* pParent, bool fCreate);
};

// An entry holding a string value; the macros below "Macros/" are of this kind.
class CvxRegistryString : private CvxRegistryConstruction<CvxRegistryString>, public CvxRegistryEntry
{
public:
    CvxRegistryString(const CvxConstantString& strPath, const CvxConstantString& strValue,
                      CvxModule* pModule = nullptr, CvxWorld* pWorld = nullptr);
    CvxRegistryString(CvxTreeNode* pParent, const CvxConstantString& strName,
                      const CvxConstantString& strValue, CvxModule* pModule = nullptr,
                      CvxWorld* pWorld = nullptr);
    ~CvxRegistryString() override;

    // Value reads and writes go through the registry's lock, so a macro may change while others expand it.
    void SetstrString(const CvxConstantString& strValue);
    CvxString strString() const;

private:
    friend class CvxRegistry;
    CvxString m_strValue;
};

// The base of the processor factories that modules register as "Processors/" + kind + "/" + name, with the
// kinds "Renderer", "Selector" and "Sound".
class CvxProcessorDescription : public CvxRegistryEntry
{
public:
    explicit CvxProcessorDescription(const CvxConstantString& strPath, CvxModule* pModule = nullptr,
                                     CvxWorld* pWorld = nullptr);
};

// The base of the interfaces a processor hands out.
class CvxProcessorInterface
{
public:
    virtual ~CvxProcessorInterface() = default;
};

// The base of the processors that processor descriptions create.
class CvxProcessor
{
public:
    virtual ~CvxProcessor() = default;
    // The interface the processor hands out (the renderer interface of a renderer).
    virtual CvxProcessorInterface* pInterface() = 0;
    // The description that created the processor.
    virtual CvxProcessorDescription* pDescription() = 0;
    // Draws or runs once.
    virtual void Process() = 0;
};

// Depth first over the entries below a start node, the start itself first. Entries of worlds other than the
// system world and the iterator's world are skipped (as are nodes that are not entries). The walk takes no
// lock: hold a CvxRegistryReadLock around it where other threads may change the registry.
class IvxRegistryDepthFirst : public IvxDepthFirst
{
public:
    // A start node that is not an entry (the registry's root) starts on the first entry below it.
    explicit IvxRegistryDepthFirst(const CvxDAGNode* pStart, const CvxWorld* pWorld = nullptr);
    IvxRegistryDepthFirst(const IvxRegistryDepthFirst&) = default;
    IvxRegistryDepthFirst& operator=(const IvxRegistryDepthFirst&) = default;

    CvxRegistryEntry* This() const;
    CvxRegistryEntry* Next();

protected:
    virtual bool Accepts(const CvxRegistryEntry* pEntry) const;

private:
    const CvxWorld* m_pWorld;
};

// The same walk over the leaves only: after the start, entries that have children are skipped too.
class IvxRegistryLeaves : public IvxRegistryDepthFirst
{
public:
    explicit IvxRegistryLeaves(const CvxDAGNode* pStart, const CvxWorld* pWorld = nullptr);
    IvxRegistryLeaves(const IvxRegistryLeaves&) = default;
    IvxRegistryLeaves& operator=(const IvxRegistryLeaves&) = default;

protected:
    bool Accepts(const CvxRegistryEntry* pEntry) const override;
};

} // namespace Quillomere
