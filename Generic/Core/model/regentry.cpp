// Registry entries: construction from a path or below a parent, the placeholder left on delete, subtree
// destruction, renaming, full names, the linking overrides that keep the index in step, the simple kinds and
// the registry iterators.
#include "Core/model/regentry.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include <string>
#include <vector>

namespace Quillomere
{

namespace
{

CvxRegistry* RequireRegistry()
{
    // Runs in the constructors' initializer lists, so an entry made while there is no registry
    // throws before it is linked anywhere.
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        VX_THROW(XvxRegistry);
    return pRegistry;
}

CvxWorld* OwnerWorld(CvxWorld* pWorld) noexcept
{
    // Null is replaced when the entry is built, so an entry made without a world has the same
    // owner pointer as one made for the system world, and the iterators and the search by ID can
    // compare plain pointers.
    return pWorld != nullptr ? pWorld : CvxCore::pwldSystem();
}

// The text after the last "/" (the whole path when it has none).
CvxString LastComponent(const CvxConstantString& strPath)
{
    // For "Macros/Path" the last slash is at 6 and the name starts at 7, giving "Path".
    const int32_t iSlash = strPath.FindRChar(u'/');
    return iSlash < 0 ? CvxString(strPath) : CvxString(strPath, iSlash + 1);
}

// Deletes a node that hangs nowhere, with everything below it, leaves first and without recursion, so that
// however deep a tree was built from a path, its deletion needs no more stack than a flat one.
void DeleteSubtree(CvxDAGNode* pTop)
{
    // Holds the ancestors of pNode, from pTop down. For a top A with children B and C, and D below
    // B, the deletion order is D, B, C, A.
    std::vector<CvxDAGNode*> apPath;
    CvxDAGNode* pNode = pTop;
    for (;;)
    {
        if (CvxDAGNode* pChild = pNode->Child())
        {
            apPath.push_back(pNode);
            pNode = pChild;
            continue;
        }
        // The node has no children left here, so an entry's destructor unlinks it and leaves no
        // placeholder. That unlinking is what lets the parent, taken up again below, show its next
        // child or none.
        delete pNode;
        if (apPath.empty())
            return;
        pNode = apPath.back();
        apPath.pop_back();
    }
}

} // namespace

// --- construction -----------------------------------------------------------------------------------------

CvxRegistryEntry::CvxRegistryEntry(const CvxConstantString& strPath, CvxModule* pModule, CvxWorld* pWorld)
    : m_pRegistry(RequireRegistry()), m_pwldOwner(OwnerWorld(pWorld)), m_pmodOwner(pModule),
      m_pKeyParent(nullptr), m_fIndexed(false)
{
    // One write hold over the check, the parents and the link: two threads registering the same path cannot
    // both succeed, and ancestors are made once.
    CvxRegistryWriteLock lock(m_pRegistry);
    // The check stands before the call that makes missing ancestors, so a path that is already
    // taken throws with the tree unchanged.
    if (m_pRegistry->FindLocked(strPath, m_pRegistry->Root()) != nullptr)
        VX_THROW(XvxRegistry);
    CvxTreeNode* pParent = m_pRegistry->Parent(strPath);
    // The name has to be set before the link, because linking enters the index key, which is made
    // of the parent and the name.
    m_strName = LastComponent(strPath);
    LinkLastChild(pParent);
}

CvxRegistryEntry::CvxRegistryEntry(CvxTreeNode* pParent, const CvxConstantString& strName, CvxModule* pModule,
                                   CvxWorld* pWorld)
    : m_pRegistry(RequireRegistry()), m_pwldOwner(OwnerWorld(pWorld)), m_pmodOwner(pModule),
      m_strName(strName), m_pKeyParent(nullptr), m_fIndexed(false)
{
    // With a null parent nothing is locked or linked, and the entry gets its key only when a later
    // link operation gives it a parent.
    if (pParent != nullptr)
        LinkLastChild(pParent);
}

CvxRegistryEntry::CvxRegistryEntry(CvxRegistryEntry* pReplaced)
    : m_pRegistry(pReplaced->m_pRegistry), m_pwldOwner(pReplaced->m_pwldOwner), m_pmodOwner(nullptr),
      m_strName(pReplaced->m_strName), m_pKeyParent(nullptr), m_fIndexed(false)
{
    // The placeholder keeps the old entry's world, so iterators that accepted the old entry accept
    // it too, but it belongs to no module. The link moves the place and the children over and
    // renews their keys.
    LinkReplace(pReplaced);
}

CvxRegistryEntry* CvxRegistryEntry::CreateOrFind(CvxTreeNode* pParent, const CvxConstantString& strName,
                                                 CvxModule* pModule, CvxWorld* pWorld)
{
    CvxRegistry* pRegistry = RequireRegistry();
    // The lock covers both the lookup and the creation, so two threads asking for the same name
    // under one parent get the same entry. The constructor and its link take the lock again inside
    // this hold.
    CvxRegistryWriteLock lock(pRegistry);
    // An entry that is found is returned as it is, whatever its module and world; the arguments
    // count only for a new one. A null parent has no children to search, so that case makes a new
    // unattached entry each time.
    if (pParent != nullptr)
    {
        if (CvxRegistryEntry* pFound = pRegistry->FindChildLocked(pParent, strName))
            return pFound;
    }
    return new CvxRegistryEntry(pParent, strName, pModule, pWorld);
}

// --- destruction ------------------------------------------------------------------------------------------

CvxRegistryEntry::~CvxRegistryEntry()
{
    // An entry that hangs nowhere, holds nothing and has no key has nothing to do with the registry (which
    // may even be gone, for an entry its owner kept apart).
    if (!m_fIndexed && Parent() == nullptr && Child() == nullptr)
        return;
    // Children that must go with the entry are collected under the lock and deleted after it is
    // released, once they are out of the index and the tree.
    std::vector<CvxDAGNode*> apDetached;
    {
        CvxRegistryWriteLock lock(m_pRegistry);
        // Kinds that call Withdraw in their own destructors arrive here with the key already
        // removed, so RemoveMap has to accept an entry that has none.
        m_pRegistry->RemoveMap(this);
        // Only an entry with both a parent and children needs a placeholder. One with a parent and
        // no children is simply unlinked below; the loop over the children then does nothing.
        if (Parent() != nullptr && Child() != nullptr)
        {
            // The placeholder takes this entry's place among its siblings and its children.
            new CvxRegistryEntry(this);
        }
        else
        {
            // Without a parent, the children go with the entry: they could not be reached any more.
            while (CvxDAGNode* pChild = Child())
            {
                DetachSubtree(pChild);
                apDetached.push_back(pChild);
            }
            // The key is already gone, so the base version is enough; the override would only lock
            // again and sync a key for an entry that is going away.
            CvxTreeNode::UnLink();
        }
    }
    for (CvxDAGNode* pNode : apDetached)
        DeleteSubtree(pNode);
}

void CvxRegistryEntry::DetachSubtree(CvxDAGNode* pTop)
{
    // Noted while pTop still hangs in the tree; the unlinking overrides keep the same order, and
    // those that add a parent make the note after the link.
    m_pRegistry->NoteSymbolsChange(pTop);
    IvxDepthFirst walk(pTop);
    // Every entry of the subtree loses its key, not just the top one, because each key names its
    // own parent and would still lead to the entry after the top is cut off. Nodes that are not
    // entries have no key and are passed over.
    for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
    {
        if (auto* pEntry = dynamic_cast<CvxRegistryEntry*>(pNode))
            m_pRegistry->RemoveMap(pEntry);
    }
    // The qualified call goes around the entry's override, which would sync a key again after the
    // walk has removed it.
    pTop->CvxDAGNode::UnLink();
}

void CvxRegistryEntry::Destroy()
{
    {
        // The entry's own key goes first, so lookups stop finding it while its children are being
        // deleted. An owner that calls Destroy and then deletes the entry leaves no placeholder,
        // since the destructor finds no children.
        CvxRegistryWriteLock lock(m_pRegistry);
        m_pRegistry->RemoveMap(this);
    }
    // One child at a time, as the children come: each child's subtree leaves the index and the tree under the
    // lock, and is deleted outside it, so that the entries' own destructors run without the registry held.
    for (;;)
    {
        CvxDAGNode* pChild = nullptr;
        {
            CvxRegistryWriteLock lock(m_pRegistry);
            // Read anew under each hold, so a child that another thread links between two rounds
            // is taken as well. The loop ends only when a hold finds none.
            pChild = Child();
            if (pChild == nullptr)
                return;
            DetachSubtree(pChild);
        }
        DeleteSubtree(pChild);
    }
}

void CvxRegistryEntry::Withdraw()
{
    // An entry that has a parent but no key, as Destroy leaves it, still goes on to the write
    // lock, so its destructor waits for threads that hold the read lock.
    if (!m_fIndexed && Parent() == nullptr)
        return;
    CvxRegistryWriteLock lock(m_pRegistry);
    m_pRegistry->RemoveMap(this);
}

// --- names ------------------------------------------------------------------------------------------------

void CvxRegistryEntry::SetstrName(const CvxConstantString& strName)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    // A name the index regards as the same leaves the stored text and the key untouched.
    if (CvxRegistryIndex::SameName(m_strName, strName))
        return;
    // The key contains the name, so it has to be removed while m_strName still holds the old one.
    // Renaming "Old" to "New" drops the key for "Old" below the parent, then enters one for "New".
    m_pRegistry->RemoveMap(this);
    m_strName = strName;
    m_pRegistry->SyncKey(this);
}

CvxString CvxRegistryEntry::strFullName() const
{
    CvxRegistryReadLock lock(m_pRegistry);
    // Points into the entries' own names, which is sound only because the read lock is held until
    // the string is built.
    std::vector<const CvxString*> apNames;
    size_t cTotal = 0;
    // Climbs by first parents and stops at the first node that is not an entry, such as the
    // registry's root, so the root adds nothing to the path. The names are gathered from this
    // entry upwards.
    for (const CvxRegistryEntry* pEntry = this; pEntry != nullptr;
         pEntry = dynamic_cast<const CvxRegistryEntry*>(pEntry->Parent()))
    {
        apNames.push_back(&pEntry->m_strName);
        // One extra character per name leaves room for the separators. For "Macros/Path" this
        // counts 5 + 7 = 12, one more than the 11 characters written.
        cTotal += static_cast<size_t>(pEntry->m_strName.Length()) + 1;
    }
    // Built in one buffer: a path may be long, and growing a string piece by piece would copy it many times.
    std::u16string full;
    full.reserve(cTotal);
    // Runs backwards to put the topmost ancestor first: with "Path" at 0 and "Macros" at 1 it
    // writes "Macros", "/", "Path". The test before the decrement lets the unsigned index stop
    // after 0.
    for (size_t i = apNames.size(); i-- > 0;)
    {
        // An empty name adds no text but still gets its separator, so the number of path
        // components stays right.
        if (apNames[i]->Length() > 0)
            full.append(apNames[i]->String(), static_cast<size_t>(apNames[i]->Length()));
        if (i > 0)
            full += u'/';
    }
    return CvxString(CvxConstantString(full.data(), static_cast<int32_t>(full.size())));
}

void CvxRegistryEntry::Renumber(const CvxRenumber&) {}

// --- links ------------------------------------------------------------------------------------------------

void CvxRegistryEntry::LinkFirstChild(CvxDAGNode* pParent)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    // The link comes first because the key is taken from the parent the entry has afterwards. One
    // lock over both steps keeps readers from seeing the new link with the old key.
    CvxTreeNode::LinkFirstChild(pParent);
    m_pRegistry->SyncKey(this);
}

void CvxRegistryEntry::LinkLastChild(CvxDAGNode* pParent)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    CvxTreeNode::LinkLastChild(pParent);
    m_pRegistry->SyncKey(this);
}

void CvxRegistryEntry::LinkBeforeChild(CvxDAGNode* pSibling, CvxDAGNode* pParent)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    // The position among the siblings is no part of the key, but the link may give the entry a
    // parent, so the key is synced here too.
    CvxTreeNode::LinkBeforeChild(pSibling, pParent);
    m_pRegistry->SyncKey(this);
}

void CvxRegistryEntry::LinkBeforeChild(CvxDAGNode* pSibling)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    CvxTreeNode::LinkBeforeChild(pSibling);
    m_pRegistry->SyncKey(this);
}

void CvxRegistryEntry::LinkAfterChild(CvxDAGNode* pSibling, CvxDAGNode* pParent)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    CvxTreeNode::LinkAfterChild(pSibling, pParent);
    m_pRegistry->SyncKey(this);
}

void CvxRegistryEntry::LinkAfterChild(CvxDAGNode* pSibling)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    CvxTreeNode::LinkAfterChild(pSibling);
    m_pRegistry->SyncKey(this);
}

void CvxRegistryEntry::LinkFirstParent(CvxDAGNode* pChild)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    // This entry becomes the parent, so it is the child's key that may change, not its own. The
    // child may be a node of another kind, which has no key, hence the cast.
    CvxTreeNode::LinkFirstParent(pChild);
    m_pRegistry->NoteSymbolsChange(pChild);
    if (auto* pEntry = dynamic_cast<CvxRegistryEntry*>(pChild))
        m_pRegistry->SyncKey(pEntry);
}

void CvxRegistryEntry::LinkLastParent(CvxDAGNode* pChild)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    // If pChild already has a parent, its first parent stays the same and so does its key; only a
    // child without parents gets this entry as the parent in its key.
    CvxTreeNode::LinkLastParent(pChild);
    m_pRegistry->NoteSymbolsChange(pChild);
    if (auto* pEntry = dynamic_cast<CvxRegistryEntry*>(pChild))
        m_pRegistry->SyncKey(pEntry);
}

void CvxRegistryEntry::LinkReplace(CvxDAGNode* pOld)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    m_pRegistry->NoteSymbolsChange(pOld);
    // The old entry gives up its key before the exchange, while its links still match it. When the
    // destructor makes a placeholder, this key has already been removed.
    if (auto* pOldEntry = dynamic_cast<CvxRegistryEntry*>(pOld))
        m_pRegistry->RemoveMap(pOldEntry);
    CvxTreeNode::LinkReplace(pOld);
    m_pRegistry->SyncKey(this);
    // The children now hang below this node: their keys name it as their parent.
    IvxChildren children(this);
    for (CvxDAGNode* pNode = children.This(); pNode != nullptr; pNode = children.Next())
    {
        if (auto* pEntry = dynamic_cast<CvxRegistryEntry*>(pNode))
            m_pRegistry->SyncKey(pEntry);
    }
}

void CvxRegistryEntry::UnLink(CvxDAGNode* pParent)
{
    CvxRegistryWriteLock lock(m_pRegistry);
    m_pRegistry->NoteSymbolsChange(this);
    // An entry with parents P and Q that leaves P, its first parent, is indexed below Q
    // afterwards. If no parent remains, it is in the index no longer.
    CvxTreeNode::UnLink(pParent);
    m_pRegistry->SyncKey(this);
}

void CvxRegistryEntry::UnLink()
{
    CvxRegistryWriteLock lock(m_pRegistry);
    m_pRegistry->NoteSymbolsChange(this);
    CvxTreeNode::UnLink();
    m_pRegistry->SyncKey(this);
}

// --- holds over construction ------------------------------------------------------------------------------

CvxRegistryHold::CvxRegistryHold() : m_pHeld(CvxCore::pRegistry()), m_iHold(0)
{
    // Without a registry nothing is held, and the entry's constructor that follows throws.
    if (m_pHeld != nullptr)
        m_iHold = m_pHeld->AcquireWrite();
}

CvxRegistryHold::~CvxRegistryHold()
{
    // Does nothing after a completed construction. When a constructor throws, the hold is the
    // first base and so the last to be destroyed, which means the entry's parts are torn down with
    // the lock still held.
    Complete();
}

void CvxRegistryHold::Complete() noexcept
{
    if (m_pHeld == nullptr)
        return;
    // The kind of hold is stored as an integer because the header only declares CvxRegistry and
    // cannot name its nested type.
    m_pHeld->Release(static_cast<CvxRegistry::EvxHold>(m_iHold));
    // Clearing the pointer makes a second call harmless, so the destructor can call Complete
    // without knowing whether a constructor did.
    m_pHeld = nullptr;
}

// --- names with an ID -------------------------------------------------------------------------------------

CvxRegistryName::CvxRegistryName(const CvxConstantString& strPath, int32_t id, CvxModule* pModule,
                                 CvxWorld* pWorld)
    : CvxRegistryEntry(strPath, pModule, pWorld), m_id(id)
{
    // While a derived symbol is being built this ends only the inner hold; the symbol's own hold
    // keeps the lock until its constructor is done.
    Quillomere::CvxRegistryConstruction<CvxRegistryName>::Complete();
}

CvxRegistryName::CvxRegistryName(CvxTreeNode* pParent, const CvxConstantString& strName, int32_t id,
                                 CvxModule* pModule, CvxWorld* pWorld)
    : CvxRegistryEntry(pParent, strName, pModule, pWorld), m_id(id)
{
    Quillomere::CvxRegistryConstruction<CvxRegistryName>::Complete();
}

CvxRegistryName::~CvxRegistryName()
{
    // Comes before m_id goes, so that no lookup by path leads to an entry that is partly
    // destroyed.
    Withdraw();
    // A symbol has already been taken out by its own destructor; this serves any other derived
    // kind that files itself.
    if (m_fFiledByID)
    {
        CvxRegistryWriteLock lock(pRegistry());
        UnfileByID();
    }
}

void CvxRegistryName::SetID(int32_t id)
{
    // An entry that is not filed has no place to move, so the atomic store alone is enough and no
    // lock is taken.
    if (!m_fFiledByID)
    {
        m_id.store(id, std::memory_order_relaxed);
        return;
    }
    CvxRegistryWriteLock lock(pRegistry());
    // UnfileByID searches under the current ID, so it must run before the store. Changing 3 to 7
    // removes the pair for 3 and then files one for 7; storing first would search under 7 and
    // leave the pair for 3 behind.
    UnfileByID();
    m_id.store(id, std::memory_order_relaxed);
    FileByID();
}

void CvxRegistryName::FileByID()
{
    // An entry already filed returns here, so it never has two pairs, of which UnfileByID would
    // remove only one.
    if (pRegistry() == nullptr || m_fFiledByID)
        return;
    pRegistry()->NoteSymbolsChange(this);
    pRegistry()->m_names.emplace(ID(), this);
    m_fFiledByID = true;
}

void CvxRegistryName::UnfileByID()
{
    if (!m_fFiledByID)
        return;
    pRegistry()->NoteSymbolsChange(this);
    m_fFiledByID = false;
    // Several entries can share an ID, so the pair to erase is chosen by its pointer; erasing by
    // ID would drop the others as well.
    auto [it, end] = pRegistry()->m_names.equal_range(ID());
    for (; it != end; ++it)
        if (it->second == this)
        {
            pRegistry()->m_names.erase(it);
            return;
        }
}

// --- public symbols ---------------------------------------------------------------------------------------

namespace
{

// Create takes the value before the increment, so its first symbol gets 0 and the next 1. An ID
// passed directly to a constructor does not advance the counter, so IDs are not necessarily
// unique.
std::atomic<int32_t> g_idNextSymbol{0};

} // namespace

CvxRegistrySymbol::CvxRegistrySymbol(const CvxConstantString& strSymbolName, const CvxConstantString& strType,
                                     int32_t id, CvxModule* pModule, CvxWorld* pWorld)
    : CvxRegistryName(strSymbolName + CvxConstantString(u"/") + strType, id, pModule, pWorld)
{
    // FileByID needs the write lock. The name's hold ended with its own constructor, so it is this
    // class's hold, released just below, that still provides it.
    FileByID();
    // Naming the template through the namespace keeps the lookup out of the bases, where
    // CvxRegistryName inherits from the same template privately.
    Quillomere::CvxRegistryConstruction<CvxRegistrySymbol>::Complete();
}

CvxRegistrySymbol::CvxRegistrySymbol(const CvxConstantString& strPath, int32_t id, CvxModule* pModule,
                                     CvxWorld* pWorld)
    : CvxRegistryName(strPath, id, pModule, pWorld)
{
    FileByID();
    Quillomere::CvxRegistryConstruction<CvxRegistrySymbol>::Complete();
}

// The hold is the first base, so the lock is already taken when the symbol-name entry is found or
// made as an argument, and stays until the symbol hangs below it. A new symbol-name entry has no
// module and belongs to the system world, whatever pModule and pWorld are.
CvxRegistrySymbol::CvxRegistrySymbol(CvxTreeNode* pParent, const CvxConstantString& strSymbolName,
                                     const CvxConstantString& strType, int32_t id, CvxModule* pModule,
                                     CvxWorld* pWorld)
    : CvxRegistryName(CvxRegistryEntry::CreateOrFind(pParent, strSymbolName, nullptr, nullptr), strType, id,
                      pModule, pWorld)
{
    FileByID();
    Quillomere::CvxRegistryConstruction<CvxRegistrySymbol>::Complete();
}

CvxRegistrySymbol::~CvxRegistrySymbol()
{
    // Out of the names by ID before the entry stops being a symbol.
    if (pRegistry() != nullptr)
    {
        CvxRegistryWriteLock lock(pRegistry());
        UnfileByID();
    }
}

CvxTreeNode* CvxRegistrySymbol::SymbolRoot(CvxTreeNode* pParent, bool fCreate)
{
    if (pParent != nullptr)
        return pParent;
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return nullptr;
    // The entry is made only on request, because Find comes here with just a read lock and must
    // not change the tree. Find treats the null it gets for a missing entry as no match.
    CvxTreeNode* pRoot = pRegistry->FindChild(pRegistry->Root(), RegistryPaths::PublicSymbolsName());
    if (pRoot == nullptr && fCreate)
        pRoot = new CvxRegistryEntry(pRegistry->Root(), RegistryPaths::PublicSymbolsName(), nullptr, nullptr);
    return pRoot;
}

CvxRegistrySymbol* CvxRegistrySymbol::Create(const CvxConstantString& strSymbolName,
                                             const CvxConstantString& strType, CvxModule* pModule,
                                             CvxTreeNode* pParent, CvxWorld*)
{
    CvxRegistry* pRegistry = RequireRegistry();
    // Held from the search for the root to the finished symbol, so two threads creating the first
    // symbols do not each make a root entry.
    CvxRegistryWriteLock lock(pRegistry);
    CvxTreeNode* pRoot = SymbolRoot(pParent, true);
    const int32_t id = g_idNextSymbol.fetch_add(1, std::memory_order_relaxed);
    // There is no check for an existing symbol here; a caller that wants one symbol per name and
    // type uses CreateOrFind. The world argument is ignored, and the null world puts the symbol in
    // the system world.
    return new CvxRegistrySymbol(pRoot, strSymbolName, strType, id, pModule, nullptr);
}

CvxRegistrySymbol* CvxRegistrySymbol::Find(const CvxConstantString& strSymbolName,
                                           const CvxConstantString& strType, CvxTreeNode* pParent)
{
    const CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return nullptr;
    CvxRegistryReadLock lock(pRegistry);
    const CvxTreeNode* pRoot = SymbolRoot(pParent, false);
    if (pRoot == nullptr)
        return nullptr;
    // Two steps, each with a single name, so a "/" inside the symbol name or the type is not taken
    // as a path separator.
    const CvxRegistryEntry* pName = pRegistry->FindChild(pRoot, strSymbolName);
    if (pName == nullptr)
        return nullptr;
    // An entry of that name that is no symbol, such as a plain placeholder, gives null just like a
    // missing one.
    return dynamic_cast<CvxRegistrySymbol*>(pRegistry->FindChild(pName, strType));
}

CvxRegistrySymbol* CvxRegistrySymbol::Find(int32_t id, CvxTreeNode* pParent)
{
    const CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return nullptr;
    CvxRegistryReadLock lock(pRegistry);
    const CvxTreeNode* pRoot = SymbolRoot(pParent, false);
    if (pRoot == nullptr)
        return nullptr;
    // The symbols filed under that ID say which ones the walk below would accept; only when several would
    // does the order of the walk decide.
    const CvxWorld* pSystem = CvxCore::pwldSystem();
    CvxRegistrySymbol* pOnly = nullptr;
    int32_t cAccepted = 0;
    auto [it, end] = pRegistry->m_names.equal_range(id);
    // Stops at the second match, since knowing that there is more than one is enough to need the
    // walk.
    for (; it != end && cAccepted < 2; ++it)
    {
        auto* pSymbol = dynamic_cast<CvxRegistrySymbol*>(it->second);
        // These tests match those of the leaf walk: no children, owned by the system world, and
        // below the root. A symbol the walk would skip must not be counted here.
        if (pSymbol == nullptr || pSymbol->Child() != nullptr || pSymbol->pwldOwner() != pSystem ||
            !pRoot->fIsAncestorOrSelf(pSymbol))
            continue;
        pOnly = pSymbol;
        ++cAccepted;
    }
    // No match returns the initial null and a single match is the answer in any order, so the tree
    // is walked only for IDs that are shared.
    if (cAccepted < 2)
        return pOnly;
    // With the system world as the iterator's world, both tests in Accepts ask for the same owner,
    // so entries of other worlds are left out.
    IvxRegistryLeaves leaves(pRoot, pSystem);
    for (CvxRegistryEntry* pEntry = leaves.This(); pEntry != nullptr; pEntry = leaves.Next())
    {
        auto* pSymbol = dynamic_cast<CvxRegistrySymbol*>(pEntry);
        if (pSymbol != nullptr && pSymbol->ID() == id)
            return pSymbol;
    }
    return nullptr;
}

CvxRegistrySymbol* CvxRegistrySymbol::CreateOrFind(const CvxConstantString& strSymbolName,
                                                   const CvxConstantString& strType, CvxModule* pModule,
                                                   CvxRegistrySymbol** ppNew, CvxTreeNode* pParent,
                                                   CvxWorld* pWorld)
{
    CvxRegistry* pRegistry = RequireRegistry();
    // One write hold over the search and the creation, so threads asking for the same symbol at
    // once get one object. Find and Create take their own locks within it.
    CvxRegistryWriteLock lock(pRegistry);
    CvxRegistrySymbol* pSymbol = Find(strSymbolName, strType, pParent);
    CvxRegistrySymbol* pNew = nullptr;
    if (pSymbol == nullptr)
        pSymbol = pNew = Create(strSymbolName, strType, pModule, pParent, pWorld);
    // Written in both cases, so a caller can tell from a non-null *ppNew that this call made the
    // symbol.
    if (ppNew != nullptr)
        *ppNew = pNew;
    return pSymbol;
}

CvxString CvxRegistrySymbol::strSymbolName() const
{
    CvxRegistryReadLock lock(pRegistry());
    // The name is copied under the lock, so the result stays good if the parent is renamed or
    // deleted afterwards.
    const auto* pParent = dynamic_cast<const CvxRegistryEntry*>(Parent());
    return pParent != nullptr ? pParent->strName() : CvxString();
}

// --- string values ----------------------------------------------------------------------------------------

CvxRegistryString::CvxRegistryString(const CvxConstantString& strPath, const CvxConstantString& strValue,
                                     CvxModule* pModule, CvxWorld* pWorld)
    : CvxRegistryEntry(strPath, pModule, pWorld), m_strValue(strValue)
{
    Quillomere::CvxRegistryConstruction<CvxRegistryString>::Complete();
}

CvxRegistryString::CvxRegistryString(CvxTreeNode* pParent, const CvxConstantString& strName,
                                     const CvxConstantString& strValue, CvxModule* pModule, CvxWorld* pWorld)
    : CvxRegistryEntry(pParent, strName, pModule, pWorld), m_strValue(strValue)
{
    Quillomere::CvxRegistryConstruction<CvxRegistryString>::Complete();
}

CvxRegistryString::~CvxRegistryString()
{
    // Members are destroyed before the base destructor runs, so the key must go here; otherwise a
    // thread could still find the entry and read a value that no longer exists.
    Withdraw();
}

void CvxRegistryString::SetstrString(const CvxConstantString& strValue)
{
    CvxRegistryWriteLock lock(pRegistry());
    m_strValue = strValue;
}

CvxString CvxRegistryString::strString() const
{
    CvxRegistryReadLock lock(pRegistry());
    // The returned copy is made before the lock is released, so a concurrent SetstrString cannot
    // change it halfway.
    return m_strValue;
}

// --- processor descriptions -------------------------------------------------------------------------------

CvxProcessorDescription::CvxProcessorDescription(const CvxConstantString& strPath, CvxModule* pModule,
                                                 CvxWorld* pWorld)
    : CvxRegistryEntry(strPath, pModule, pWorld)
{
}

// --- iterators --------------------------------------------------------------------------------------------

IvxRegistryDepthFirst::IvxRegistryDepthFirst(const CvxDAGNode* pStart, const CvxWorld* pWorld)
    : IvxDepthFirst(pStart), m_pWorld(pWorld)
{
    // A start that is an entry is kept without asking Accepts, whatever its world. Next calls
    // Accepts, and during this constructor that is this class's version, even when an
    // IvxRegistryLeaves is being built.
    if (pStart != nullptr && dynamic_cast<const CvxRegistryEntry*>(pStart) == nullptr)
        Next();
}

CvxRegistryEntry* IvxRegistryDepthFirst::This() const
{
    return dynamic_cast<CvxRegistryEntry*>(IvxDepthFirst::This());
}

CvxRegistryEntry* IvxRegistryDepthFirst::Next()
{
    // A rejected entry is only passed over; the walk still goes on to the nodes below it.
    for (CvxDAGNode* pNode = IvxDepthFirst::Next(); pNode != nullptr; pNode = IvxDepthFirst::Next())
    {
        auto* pEntry = dynamic_cast<CvxRegistryEntry*>(pNode);
        if (pEntry != nullptr && Accepts(pEntry))
            return pEntry;
    }
    return nullptr;
}

bool IvxRegistryDepthFirst::Accepts(const CvxRegistryEntry* pEntry) const
{
    const CvxWorld* pOwner = pEntry->pwldOwner();
    // Without a world for the iterator, only the system world's entries pass, since OwnerWorld
    // gave entries made with a null world that owner.
    return pOwner == CvxCore::pwldSystem() || pOwner == m_pWorld;
}

IvxRegistryLeaves::IvxRegistryLeaves(const CvxDAGNode* pStart, const CvxWorld* pWorld)
    : IvxRegistryDepthFirst(pStart, pWorld)
{
    // The base positioned itself by its own test; a start that is no entry moves on to the first leaf.
    if (pStart != nullptr && dynamic_cast<const CvxRegistryEntry*>(pStart) == nullptr)
    {
        // For a root with A below it and B below A, the base constructor has stopped at A, which
        // has a child. Starting over from the root with this class's Accepts in force passes A and
        // stops at B.
        Reset(pStart);
        Next();
    }
}

bool IvxRegistryLeaves::Accepts(const CvxRegistryEntry* pEntry) const
{
    return pEntry->Child() == nullptr && IvxRegistryDepthFirst::Accepts(pEntry);
}

} // namespace Quillomere
