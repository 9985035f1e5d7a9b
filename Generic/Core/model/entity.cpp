// Entities: construction and destruction, attribute placement, the stamping link family, properties, the
// "Entity" description, derivation, copies and moves between worlds.
#include "Core/model/entity.h"
#include "Core/model/registrypaths.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entitycast.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <atomic>

namespace Quillomere
{

// Keeps an entity's attributes, derivation links and index tables in step while it is built,
// linked, copied, moved and destroyed. The tables hold plain pointers to attributes of the entity
// and its templates, so LinkAttribute, LinkDerive and UnLinkDerive finish with FillIndexInfo.
// Copies start with floating links that hold only a template's ID; Renumber later passes them to
// CompleteFloatingLinks, which swaps them for complete links once the new IDs are known. That step
// does not rebuild, so a caller that needs inherited attributes calls FillIndexInfo afterwards.
// Walks over templates mark the entities they meet with a number from NextWalk.
int32_t CvxEntity::s_idType = 0;

// fetch_add returns the old value, so the first walk gets 1 and the initial mark 0 of an entity
// never looks like a visit. Relaxed order is enough because the numbers only have to differ; they
// order no other memory.
uint64_t CvxEntity::NextWalk() noexcept
{
    static std::atomic<uint64_t> s_uWalk{0};
    return s_uWalk.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace
{

// The cast succeeds only when the by part belongs to a complete CvxDeriveLink; otherwise the
// result is null and callers skip the link.
CvxEntity* DerivedOf(CvxDerivedByLink* pLink) noexcept
{
    CvxDeriveLink* pDerive = dynamic_cast<CvxDeriveLink*>(pLink);
    return pDerive != nullptr ? pDerive->DerivedEntity() : nullptr;
}

// The reason is appended straight after the world ID, so pszWhy has to start with a space: entity
// 12 of world 3 gives "Derivation from entity 12 of world 3 not completed: no such entity."
// Without an error interface the warning is dropped.
void WarnFloating(const CvxEntityID& idTemplate, const char* pszWhy)
{
    CvxErrorInterface* pErrors = CvxCore::parcError();
    if (pErrors == nullptr)
        return;
    CvxString strText(u"Derivation from entity ");
    strText += CvxString(idTemplate.ID(), evxBaseDecimal);
    strText += CvxString(u" of world ");
    strText += CvxString(idTemplate.WorldID(), evxBaseDecimal);
    strText += CvxString(pszWhy);
    pErrors->WriteError(0, 10000, strText);
}

} // namespace

// --- construction and destruction ------------------------------------------------------------------------

CvxEntity::CvxEntity(CvxWorld* pWorld) : CvxAttribute(SvxEntityPart(), pWorld), m_pWorld(pWorld)
{
    // An entity is an attribute too, and the entity it belongs to is itself.
    SetEntity(this);
}

CvxEntity::CvxEntity(CvxWorld* pWorld, const CvxConstantString& strName) : CvxEntity(pWorld)
{
    if (pWorld != nullptr)
        SetstrName(strName);
}

CvxEntity::CvxEntity(CvxEntity* pParent)
    : CvxAttribute(SvxEntityPart(), pParent != nullptr ? pParent->m_pWorld : nullptr),
      m_pWorld(pParent != nullptr ? pParent->m_pWorld : nullptr)
{
    SetEntity(this);
    if (pParent != nullptr)
    {
        // Both stamps are taken here because the qualified link call below goes straight to the
        // node and bypasses the stamping LinkLastChild of this class.
        Change();
        pParent->Change();
        CvxDAGNode::LinkLastChild(pParent);
    }
}

CvxEntity::CvxEntity(CvxEntity* pParent, const CvxConstantString& strName) : CvxEntity(pParent)
{
    // m_pWorld is null for a null parent and also for a parent that has no world; the name is
    // ignored in both cases.
    if (m_pWorld != nullptr)
        SetstrName(strName);
}

CvxEntity::CvxEntity(const CvxEntity& e) : CvxEntity(e, e.m_pWorld) {}

CvxEntity::CvxEntity(const CvxEntity& e, CvxWorld* pWorld)
    : CvxAttribute(SvxEntityPart(), e, pWorld), m_pWorld(pWorld)
{
    SetEntity(this);
}

CvxEntity::~CvxEntity()
{
    // The tables go first, since they point at attributes that are deleted further down.
    m_index.Clear();
    // This has to come before the attributes are destroyed: tables of derived entities still point
    // at them until the links are gone and those tables are rebuilt or emptied.
    DeleteDerivations();
    // Each head destroys the rest of its chain.
    while (CvxDAGNode* pHead = m_dagAttributes.CvxDAGNode::Child())
        delete pHead;
    // The attribute part cannot reach this entity's world any more once this destructor has run.
    LeaveWorld(m_pWorld);
}

void CvxEntity::DeleteDerivations() noexcept
{
    // Deleting a link takes both of its parts out of their lists.
    while (CvxDerivedFromLink* pLink = m_lstDerivedFrom.First())
        delete pLink;
    if (m_lstDerivedBy.IsEmpty())
        return;
    // The derived entities' tables point at this entity's attributes: they are rebuilt once the links are
    // gone, together with the entities derived from them. While this entity's world deletes all its entities,
    // those of the same world go in the same deletion: rebuilding them at every template would make a chain
    // of n derivations n (n - 1) / 2 rebuilds, so their tables are emptied instead, each once.
    CvxContiguousGrowingArray<CvxEntity*> apPending;
    while (CvxDerivedByLink* pLink = m_lstDerivedBy.First())
    {
        // The derived entity is noted before the link is deleted, because the link is the only way
        // to reach it from here.
        if (CvxEntity* pDerived = DerivedOf(pLink))
            apPending.Push(pDerived);
        delete pLink;
    }
    // Null means the ordinary case, either no world or a world that is not deleting its entities,
    // and every derived entity is rebuilt.
    CvxWorld* const pDeleting = m_pWorld != nullptr && m_pWorld->fDeletingEntities() ? m_pWorld : nullptr;
    if (pDeleting == nullptr)
    {
        RebuildIndexes(apPending.Data(), apPending.Count());
        return;
    }
    CvxContiguousGrowingArray<CvxEntity*> apRebuild;
    while (CvxEntity* pDerived = apPending.Pop())
    {
        // An entity of another world outlives this deletion and needs working tables, so it is
        // kept for the rebuild at the end. Its own derived entities are not pushed here, since
        // RebuildIndexes reaches them.
        if (pDerived->m_pWorld != pDeleting)
        {
            apRebuild.Push(pDerived);
            continue;
        }
        // The mark outlasts this call. With B derived from A and C from B, deleting A empties B
        // and C; deleting B later meets C again and stops here at once.
        if (pDerived->m_uDerivedWalk == kEmptiedForDeletion)
            continue;
        pDerived->m_uDerivedWalk = kEmptiedForDeletion;
        pDerived->m_index.Clear();
        // Entities further down inherit through this one, so their tables may point at the same
        // attributes and are emptied in the same pass.
        for (CvxDerivedByLink* pLink : pDerived->m_lstDerivedBy)
            if (CvxEntity* pNext = DerivedOf(pLink))
                apPending.Push(pNext);
    }
    RebuildIndexes(apRebuild.Data(), apRebuild.Count());
}

// --- the "Entity" description ----------------------------------------------------------------------------

void CvxEntity::RegisterDescription()
{
    CvxAttributeDescription* pDescription = new CvxAttributeDescription(RegistryPaths::kAttrEntity, u"Entity",
                                                                        u"Entity", nullptr, nullptr, nullptr);
    const EvxPropertyType kEntityRef = evxPropEntityRef | evxPropReadOnly;
    // "Name" is the only property here without the read-only flag.
    new CvxAttributeProperty(pDescription, u"Name", evxPropString, evxUsageNotSaved, kPropIDName, 1);
    new CvxAttributeProperty(pDescription, u"Entity", kEntityRef, evxUsageNotSaved, kPropIDEntity, 1);
    new CvxAttributeProperty(pDescription, u"Parent", kEntityRef, evxUsageNotSaved, kPropIDParent, 1);
    new CvxAttributeProperty(pDescription, u"FirstChild", kEntityRef, evxUsageNotSaved, kPropIDFirstChild, 1);
    new CvxAttributeProperty(pDescription, u"TransformFromWorld", evxPropMatrix | evxPropReadOnly,
                             evxUsageNotSaved, kPropIDTransformFromWorld, 1);
    new CvxAttributeProperty(pDescription, u"TransformToWorld", evxPropMatrix | evxPropReadOnly,
                             evxUsageNotSaved, kPropIDTransformToWorld, 1);
    new CvxAttributeProperty(pDescription, u"World", evxPropWorldID | evxPropReadOnly, evxUsageNotSaved,
                             kPropIDWorld, 1);
    // Type and TypeID return this value, so both answer 0 until the registration has run.
    s_idType = pDescription->ID();
}

// Does nothing when there is no registry or the entry is absent. Destroy and UnLink both run on
// the entry while it is still alive, before the delete.
void CvxEntity::RemoveDescription()
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    if (CvxRegistryEntry* pEntry = pRegistry->Find(RegistryPaths::kAttrEntity))
    {
        pEntry->Destroy();
        pEntry->UnLink();
        delete pEntry;
    }
}

// --- accessors -------------------------------------------------------------------------------------------

CvxEntityID CvxEntity::EntityID() const noexcept
{
    // World ID 0 stands for an entity that is in no world.
    return CvxEntityID(m_pWorld != nullptr ? m_pWorld->ID() : 0, ID());
}

CvxEntity* CvxEntity::Parent() const noexcept
{
    return EntityOf(CvxDAGNode::Parent());
}

CvxEntity* CvxEntity::Child() const noexcept
{
    return EntityOf(CvxDAGNode::Child());
}

// --- attributes ------------------------------------------------------------------------------------------

CvxTreeIterator<CvxAttribute, IvxDepthFirst> CvxEntity::pAllAttributes() const
{
    // The iterator starts on the attribute node, which is not an attribute, so one step moves it
    // to the first head. With no attributes that step ends the walk and This is null.
    CvxTreeIterator<CvxAttribute, IvxDepthFirst> it(&m_dagAttributes);
    it.Next();
    return it;
}

// Looks for a head of the same type and hangs the attribute at the end of that chain, or makes it
// a new last head. Placing A1, B1, A2, A3 in that order gives the heads A1 and B1, with A2 below
// A1 and A3 below A2. The attribute must not be null, and the tables are stale until the caller
// rebuilds them.
void CvxEntity::PlaceAttribute(CvxAttribute* a)
{
    a->SetEntity(this);
    const int32_t idType = a->Type();
    for (IvxChildren heads(&m_dagAttributes); heads.This() != nullptr; heads.Next())
    {
        CvxDAGNode* pLast = heads.This();
        if (static_cast<CvxAttribute*>(pLast)->Type() != idType)
            continue;
        // Following first children is enough to find the end, because a chain continues only
        // through the first child.
        while (CvxDAGNode* pNext = pLast->Child())
            pLast = pNext;
        a->LinkFirstChild(pLast);
        return;
    }
    a->LinkLastChild(&m_dagAttributes);
}

void CvxEntity::LinkAttribute(CvxAttribute* a)
{
    // A null attribute is ignored and costs no rebuild.
    if (a == nullptr)
        return;
    PlaceAttribute(a);
    FillIndexInfo();
}

void CvxEntity::Initialize()
{
    // Advanced before each call, so an attribute may unlink itself meanwhile.
    for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pAllAttributes(); it.This() != nullptr;)
    {
        CvxAttribute* pAttribute = it.This();
        it.Next();
        pAttribute->Initialize();
    }
}

// Attributes are shut down in the same order as they are initialized, not in reverse. The iterator
// again moves on before the call, so an attribute may unlink itself.
void CvxEntity::ShutDown()
{
    for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pAllAttributes(); it.This() != nullptr;)
    {
        CvxAttribute* pAttribute = it.This();
        it.Next();
        pAttribute->ShutDown();
    }
}

// --- properties ------------------------------------------------------------------------------------------

void CvxEntity::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    // Only the first path element is looked at, so the path must hold at least one. IDs without a
    // case, such as those of "Name" and "Entity", fall through to the attribute's own handling.
    switch (pPath[0])
    {
    case kPropIDParent:
    {
        const CvxEntity* pParent = Parent();
        // Without a parent the value is a default-constructed ID, so the property can still be
        // read.
        pValue->SetEntityID(pParent != nullptr ? pParent->EntityID() : CvxEntityID());
        return;
    }
    case kPropIDFirstChild:
    {
        const CvxEntity* pChild = Child();
        pValue->SetEntityID(pChild != nullptr ? pChild->EntityID() : CvxEntityID());
        return;
    }
    case kPropIDTransformToWorld:
        pValue->SetMatrix(TransformEntityToWorld(nullptr));
        return;
    case kPropIDTransformFromWorld:
        pValue->SetMatrix(TransformWorldToEntity(nullptr));
        return;
    case kPropIDWorld:
        pValue->SetWorldID(m_pWorld != nullptr ? m_pWorld->ID() : 0);
        return;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
}

void CvxEntity::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    CvxAttribute::SetPropertyValue(pPath, value);
}

// --- the link family -------------------------------------------------------------------------------------

namespace
{
// One change stamp for this entity, then one for the other when there is one.
void StampBoth(CvxEntity* pThis, CvxEntity* pOther)
{
    // pThis must not be null. When both pointers name the same entity it is stamped once, not
    // twice.
    pThis->Change();
    if (pOther != nullptr && pOther != pThis)
        pOther->Change();
}
} // namespace

void CvxEntity::UnLink()
{
    // No other entity is named in this form, so only this one is stamped here.
    Change();
    CvxDAGNode::UnLink();
}

// The argument is the parent: this entity becomes a child of e, not the reverse.
void CvxEntity::LinkFirstChild(CvxEntity* e)
{
    StampBoth(this, e);
    // The qualified name is needed: a plain LinkFirstChild(e) would pick this very overload and
    // recurse without end. The same holds for the other forms below.
    CvxDAGNode::LinkFirstChild(e);
}

void CvxEntity::LinkLastChild(CvxEntity* e)
{
    StampBoth(this, e);
    CvxDAGNode::LinkLastChild(e);
}

void CvxEntity::LinkBeforeChild(CvxEntity* pSibling, CvxEntity* e)
{
    // The stamps go to this entity and to e; the sibling only marks the position and gets none.
    StampBoth(this, e);
    CvxDAGNode::LinkBeforeChild(pSibling, e);
}

void CvxEntity::LinkBeforeChild(CvxEntity* pSibling)
{
    // The parent is not named in this form, so it gets no stamp from here.
    Change();
    CvxDAGNode::LinkBeforeChild(pSibling);
}

void CvxEntity::LinkAfterChild(CvxEntity* pSibling, CvxEntity* e)
{
    StampBoth(this, e);
    CvxDAGNode::LinkAfterChild(pSibling, e);
}

void CvxEntity::LinkAfterChild(CvxEntity* pSibling)
{
    Change();
    CvxDAGNode::LinkAfterChild(pSibling);
}

void CvxEntity::LinkFirstParent(CvxEntity* e)
{
    StampBoth(this, e);
    CvxDAGNode::LinkFirstParent(e);
}

// The roles are the opposite of LinkLastChild: e becomes the last child of this entity.
void CvxEntity::LinkLastParent(CvxEntity* e)
{
    StampBoth(this, e);
    CvxDAGNode::LinkLastParent(e);
}

void CvxEntity::LinkBeforeParent(CvxEntity* pSibling, CvxEntity* e)
{
    StampBoth(this, e);
    CvxDAGNode::LinkBeforeParent(pSibling, e);
}

void CvxEntity::LinkBeforeParent(CvxEntity* pSibling)
{
    Change();
    CvxDAGNode::LinkBeforeParent(pSibling);
}

void CvxEntity::LinkAfterParent(CvxEntity* pSibling, CvxEntity* e)
{
    StampBoth(this, e);
    CvxDAGNode::LinkAfterParent(pSibling, e);
}

void CvxEntity::LinkAfterParent(CvxEntity* pSibling)
{
    Change();
    CvxDAGNode::LinkAfterParent(pSibling);
}

void CvxEntity::LinkReplace(CvxEntity* e)
{
    StampBoth(this, e);
    CvxDAGNode::LinkReplace(e);
}

void CvxEntity::UnLink(CvxEntity* e)
{
    StampBoth(this, e);
    CvxDAGNode::UnLink(e);
}

// --- derivation ------------------------------------------------------------------------------------------

bool CvxEntity::IsDerivedFrom(const CvxEntity* pTemplate) const
{
    // Walks up the templates with a stack of its own, so long derivation chains cannot exhaust the
    // call stack. The walk starts with this entity, which therefore counts as derived from itself.
    if (pTemplate == nullptr)
        return false;
    const uint64_t uWalk = NextWalk();
    CvxContiguousGrowingArray<const CvxEntity*> apPending;
    apPending.Push(this);
    while (const CvxEntity* pEntity = apPending.Pop())
    {
        if (pEntity == pTemplate)
            return true;
        // A template reached along two paths is expanded only once, and a cycle comes to an end
        // here.
        if (pEntity->m_uTemplateWalk == uWalk)
            continue;
        pEntity->m_uTemplateWalk = uWalk;
        // Floating links have no complete template yet and are passed over, so a derivation counts
        // only once it is completed.
        for (CvxDerivedFromLink* pLink : pEntity->m_lstDerivedFrom)
            if (const CvxEntity* pNext = pLink->pCompleteTemplate())
                apPending.Push(pNext);
    }
    return false;
}

bool CvxEntity::WouldDeriveFromItself(const CvxEntity* pTemplate) const
{
    // Only an entity that others derive from can be among a template's templates: an entity read from a file
    // has none yet when its own derivations are completed, so a chain of them is checked in one step a link.
    if (pTemplate == this)
        return true;
    // pTemplate must not be null; both callers check that first. If A derives from B, then
    // deriving B from A finds A in B's derived-by list and B among A's templates, and is refused.
    return !m_lstDerivedBy.IsEmpty() && pTemplate->IsDerivedFrom(this);
}

// One link object has a part in each list, so deleting it later removes the derivation from both
// sides.
void CvxEntity::AttachDeriveLink(CvxDeriveLink* pLink, CvxEntity* pTemplate)
{
    m_lstDerivedFrom.LinkFirst(pLink->FromPart());
    pTemplate->m_lstDerivedBy.LinkFirst(pLink->ByPart());
}

void CvxEntity::LinkDerive(CvxEntity* pTemplate)
{
    if (pTemplate == nullptr)
        return;
    // The index build would otherwise meet this entity again among its own templates.
    if (WouldDeriveFromItself(pTemplate))
        VX_THROW(XvxInvalid, evxInvalidLinkage);
    // The check above throws before anything is allocated or linked, so a refused derivation
    // leaves lists and tables as they were.
    AttachDeriveLink(new CvxDeriveLink(pTemplate, this), pTemplate);
    FillIndexInfo();
}

void CvxEntity::UnLinkDerive(CvxEntity* pTemplate)
{
    if (pTemplate != nullptr)
    {
        const CvxEntityID idTemplate = pTemplate->EntityID();
        for (CvxDerivedFromLink* pLink : m_lstDerivedFrom)
        {
            const CvxEntity* pNamed = pLink->pCompleteTemplate();
            // A complete link matches by pointer, a floating one by the ID it holds. An entity
            // with ID 0 matches no floating link.
            if (pNamed == pTemplate ||
                (pNamed == nullptr && idTemplate.ID() != 0 && pLink->TemplateID() == idTemplate))
            {
                delete pLink;
                // The loop has to stop here, since its iterator stands on the link just deleted.
                // If the same template was linked twice, the older link stays.
                break;
            }
        }
    }
    // The rebuild runs even for a null template or when no link matched.
    FillIndexInfo();
}

// Neither the template's existence nor a cycle is checked here; CompleteFloatingLinks does both.
void CvxEntity::LinkDeriveFloat(const CvxEntityID& idTemplate)
{
    m_lstDerivedFrom.LinkFirst(new CvxDerivedFromLink(idTemplate));
}

// Each completed link goes to the front, so completing reverses the order: floating links T1, T2
// become T2, T1. That undoes the reversal made by DuplicateInto, and a copy ends with its source's
// order. The order matters because, among templates with an attribute of the same type, the one
// linked earliest wins.
void CvxEntity::CompleteFloatingLinks(const CvxRenumber& renumber)
{
    for (CvxDerivedFromLink *pLink = m_lstDerivedFrom.First(), *pNext = nullptr; pLink != nullptr;
         pLink = pNext)
    {
        // Fetched first because the link may be deleted below. New links enter at the front,
        // behind the loop, so they are not met again.
        pNext = pLink->NextFrom();
        if (!pLink->IsFloating())
            continue;
        // The ID is translated before the lookup, so a template that was copied along is found as
        // its copy. A link that stays floating keeps the translated ID.
        pLink->RenumberTemplateID(renumber);
        CvxEntity* pTemplate = pLink->pTemplate();
        if (pTemplate == nullptr)
        {
            WarnFloating(pLink->TemplateID(), " not completed: no such entity.");
            continue;
        }
        if (WouldDeriveFromItself(pTemplate))
        {
            WarnFloating(pLink->TemplateID(), " not completed: the entity would be its own template.");
            continue;
        }
        // The complete link is created before the floating one is deleted, so a failed allocation
        // does not lose the derivation.
        CvxDeriveLink* pComplete = new CvxDeriveLink(pTemplate, this);
        delete pLink;
        AttachDeriveLink(pComplete, pTemplate);
    }
}

// --- copies and moves ------------------------------------------------------------------------------------

CvxEntity* CvxEntity::Duplicate(CvxRenumber& renumber) const
{
    return DuplicateInto(m_pWorld, renumber);
}

CvxEntity* CvxEntity::DuplicateInto(CvxWorld* pWorld, CvxRenumber& renumber) const
{
    CvxEntity* pCopy = new CvxEntity(*this, pWorld);
    // Recorded before the attributes are copied, so the table already maps the source entity to
    // its copy when their Duplicate calls receive it.
    RecordDuplicate(renumber, *pCopy);
    // Complete links are copied as floating ones too, because the template may itself be part of
    // the copy and get a new ID. Linking at the front reverses the list: T2, T1 in the source
    // becomes T1, T2 here.
    for (CvxDerivedFromLink* pLink : m_lstDerivedFrom)
        pCopy->LinkDeriveFloat(pLink->TemplateID());
    {
        // The owner object lives only while the attributes are copied; the block ends it before
        // the tables are built. PlaceAttribute is used instead of LinkAttribute to have one
        // rebuild at the end rather than one per attribute.
        const CvxCopyOwner owner(pCopy);
        for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pAllAttributes(); it.This() != nullptr;
             it.Next())
            pCopy->PlaceAttribute(it.This()->Duplicate(renumber));
    }
    pCopy->FillIndexInfo();
    return pCopy;
}

CvxEntity* CvxEntity::DuplicateEntity(CvxRenumber& renumber, CvxWorld* pWorld) const
{
    // The pair is needed only when the copy really changes worlds and both worlds exist.
    if (pWorld != m_pWorld && pWorld != nullptr && m_pWorld != nullptr)
        renumber.AddWorldID(m_pWorld->ID(), pWorld->ID());
    // The subtree is walked with a stack of its own: trees of any depth are copied without deep recursion.
    // Each level records the entity being copied, its copy and the next child link to look at; a copy is
    // linked below its parent's copy when its own subtree is done, as the recursive form would.
    struct SvxLevel
    {
        const CvxEntity* pSource;
        CvxEntity* pCopy;
        const CvxDAGChildLink* pNextChild;
    };
    CvxContiguousGrowingArray<SvxLevel> stack;
    CvxEntity* const pRootCopy = DuplicateInto(pWorld, renumber);
    // Writing one past the last element makes the array grow, which is how a level is pushed here
    // and below.
    stack[0] = SvxLevel{this, pRootCopy, ChildLinks().First()};
    while (stack.Count() > 0)
    {
        SvxLevel& top = stack.Data()[stack.Count() - 1];
        if (top.pNextChild == nullptr)
        {
            CvxEntity* pDone = top.pCopy;
            stack.SetCount(stack.Count() - 1);
            // The root has no level below it on the stack, so its copy stays unlinked.
            if (stack.Count() > 0)
                pDone->LinkLastChild(stack.Data()[stack.Count() - 1].pCopy);
            continue;
        }
        const CvxDAGChildLink* pLink = top.pNextChild;
        // Advanced before the child is handled, so the early continues below cannot look at the
        // same link twice.
        top.pNextChild = pLink->NextLink();
        const CvxEntity* pChild = NodeCast<const CvxEntity>(pLink->Child());
        if (pChild == nullptr)
            continue;
        int32_t idCopy = 0;
        // A nonzero result means the child already has a copy. With A and B both parents of C, C
        // is copied while A is walked; when B is walked its ID is found and the one copy is linked
        // below B's copy as well.
        if (renumber.RenumberAttributeID(pChild->ID(), idCopy) != 0)
        {
            // Met before through another parent: its copy is linked here too.
            CvxEntity* pShared = pWorld != nullptr ? EntityOf(pWorld->FindAttribute(idCopy)) : nullptr;
            if (pShared != nullptr)
                pShared->LinkLastChild(top.pCopy);
            continue;
        }
        CvxEntity* pCopy = pChild->DuplicateInto(pWorld, renumber);
        // Growing the array may move its elements, so the reference top must not be used after
        // this line.
        stack[stack.Count()] = SvxLevel{pChild, pCopy, pChild->ChildLinks().First()};
    }
    return pRootCopy;
}

void CvxEntity::ChangeWorld(CvxWorld* pWorld)
{
    CvxWorld* const pOld = m_pWorld;
    CvxRenumber renumber;
    renumber.AddWorldID(pOld != nullptr ? pOld->ID() : 0, pWorld != nullptr ? pWorld->ID() : 0);

    // New IDs and names in the new world for every entity and attribute of the subtree.
    IvxDepthFirstUnique walk(this);
    for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
    {
        CvxEntity* pEntity = EntityOf(pNode);
        if (pEntity == nullptr)
            continue;
        // The world is read from each entity and not taken from the root, and m_pWorld keeps its
        // old value until the second pass.
        CvxWorld* const pFrom = pEntity->m_pWorld;
        pEntity->Reassign(pFrom, pWorld, &renumber);
        for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pEntity->pAllAttributes();
             it.This() != nullptr; it.Next())
            it.This()->Reassign(pFrom, pWorld, &renumber);
    }
    // Then the references, now that every old ID has its new one.
    walk.Reset(this);
    for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
    {
        CvxEntity* pEntity = EntityOf(pNode);
        if (pEntity == nullptr)
            continue;
        // The world is set before Renumber, which writes EntityID into the derivation links;
        // otherwise they would pair the new entity ID with the old world.
        pEntity->m_pWorld = pWorld;
        pEntity->Renumber(renumber);
    }
}

void CvxEntity::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pAllAttributes(); it.This() != nullptr; it.Next())
        it.This()->Renumber(renumber);
    // The entity already has its new ID, so the links are given it directly without a table
    // lookup. Both lists are updated because the other end of a link may be an entity outside the
    // renumbered subtree.
    const CvxEntityID idThis = EntityID();
    for (CvxDerivedFromLink* pLink : m_lstDerivedFrom)
        pLink->SetDerivedID(idThis);
    for (CvxDerivedByLink* pLink : m_lstDerivedBy)
        pLink->SetTemplateID(idThis);
    CompleteFloatingLinks(renumber);
}

// An entity with several parents must be renumbered only once. With 5 to 9 and 9 to 14 in the
// table, a reference to 5 becomes 9, and a second round would turn it into 14.
void CvxEntity::RenumberAll(const CvxRenumber& renumber)
{
    IvxDepthFirstUnique walk(this);
    for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
        if (CvxEntity* pEntity = EntityOf(pNode))
            pEntity->Renumber(renumber);
}

} // namespace Quillomere
