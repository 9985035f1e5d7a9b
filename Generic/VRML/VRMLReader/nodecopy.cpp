// Node copies that take the parentless nodes their fields name with them.
#include "VRMLReader/nodecopy.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/registry.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <unordered_set>
#include <vector>

namespace Quillomere
{
// Gathers the nodes that a node's fields name, and uses that list to duplicate a subtree together
// with the parentless nodes it refers to. CopyNodeTree works outward from the source with a stack
// of entities still to be looked at, calling AddNamedNodes on each. The duplicates share one
// renumbering table, which is applied only when the last of them exists.
void AddNamedNodes(const CvxEntity& node, std::vector<CvxEntityID>& aid)
{
    auto* pTable = CvxAttrEventInfo::FindOn(&node);
    if (pTable == nullptr)
        return;
    for (int32_t i = 0; i < pTable->cElements(); ++i)
    {
        CvxVRMLEvent* pEvent = (*pTable)[i];
        if (pEvent == nullptr)
            continue;
        if (pEvent->EventType() == evxSFNode)
        {
            SvxVRMLSFNode id;
            pEvent->GetValue(&id, VRMLValueSize(evxSFNode));
            aid.push_back(id);
        }
        else if (pEvent->EventType() == evxMFNode)
        {
            CvxVRMLMFValue<SvxVRMLSFNode> list(kVRMLNoValue);
            pEvent->GetValue(&list, VRMLValueSize(evxMFNode));
            if (const auto* pArray = list.pObject())
                for (int32_t j = 0; j < pArray->Count(); ++j)
                    aid.push_back(pArray->At(j));
        }
    }
}

CvxEntity* CopyNodeTree(const CvxEntity& source, CvxWorld& world)
{
    CvxRenumber renumber;
    CvxRegistryWriteLock registryLock(CvxCore::pRegistry());
    std::vector<CvxEntity*> apCopies{source.DuplicateEntity(renumber, &world)};
    // Every entity of the source's subtrees is looked at once; a named node that hangs nowhere is copied
    // with its own subtree, which is then looked at in turn.
    CvxWorld* pFrom = source.World();
    // An entity enters the stack only when its insertion here succeeds, so nodes that name one
    // another in a ring cannot keep the loop running, and a node named by two fields is copied
    // once.
    std::unordered_set<const CvxEntity*> seen;
    std::vector<const CvxEntity*> apPending;
    auto take = [&](const CvxEntity& root)
    {
        for (IvxDepthFirst it(&root); it.This() != nullptr; it.Next())
            if (auto* pEntity = NodeCast<const CvxEntity>(it.This());
                pEntity != nullptr && seen.insert(pEntity).second)
                apPending.push_back(pEntity);
    };
    take(source);
    std::vector<CvxEntityID> aidNamed;
    // If A names B and B names C, both parentless, B is copied while A is looked at, and C once B
    // is popped. A source without a world gets no such search.
    while (pFrom != nullptr && !apPending.empty())
    {
        const CvxEntity* pNode = apPending.back();
        apPending.pop_back();
        aidNamed.clear();
        AddNamedNodes(*pNode, aidNamed);
        for (const CvxEntityID& id : aidNamed)
        {
            if (id.WorldID() != pFrom->ID())
                continue;
            const CvxEntity* pNamed = pFrom->FindEntity(id.ID());
            // The world's root has no parent either, so it needs its own test: a field naming it
            // would otherwise duplicate everything below it.
            if (pNamed == nullptr || pNamed->Parent() != nullptr || pNamed == pFrom->pentRoot() ||
                seen.count(pNamed) != 0)
                continue;
            apCopies.push_back(pNamed->DuplicateEntity(renumber, &world));
            take(*pNamed);
        }
    }
    // Renumbering waits until here because an early copy may name a node that was duplicated after
    // it.
    for (CvxEntity* pCopy : apCopies)
    {
        pCopy->RenumberAll(renumber);
        if (pCopy->World() != &world)
            pCopy->ChangeWorld(&world);
    }
    return apCopies.front();
}

} // namespace Quillomere
