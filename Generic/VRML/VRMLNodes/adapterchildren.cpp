// The adapter's child rules (Children, AddChildren, RemoveChildren, ChildSlot): a node's fields of nodes
// become its entity's children, in order, never closing a cycle.
#include "VRMLNodes/adapterrules.h"

#include "Core/model/entity.h"
#include "Core/model/world.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <unordered_set>
#include <vector>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

bool IsChildOf(const CvxEntity& child, const CvxEntity& parent)
{
    return child.FindParentLink(&parent) != nullptr;
}

void UnlinkChild(CvxEntity& parent, CvxEntity* pChild)
{
    if (pChild != nullptr && IsChildOf(*pChild, parent))
        pChild->UnLink(&parent);
}

// The node and every ancestor of it, through every parent link, each looked at once: one walk answers the
// cycle test of all the children linked below the node in one change.
std::unordered_set<const CvxDAGNode*> AncestorsOrSelf(const CvxDAGNode& node)
{
    std::unordered_set<const CvxDAGNode*> apSeen{&node};
    std::vector<const CvxDAGNode*> apPending{&node};
    while (!apPending.empty())
    {
        const CvxDAGNode* pVisit = apPending.back();
        apPending.pop_back();
        for (const CvxDAGParentLink* pLink = pVisit->ParentLinks().First(); pLink != nullptr;
             pLink = pLink->NextLink())
            if (apSeen.insert(pLink->Parent()).second)
                apPending.push_back(pLink->Parent());
    }
    return apSeen;
}

// Whether the owner's child entities are the nodes already, in their order (a node listed twice counts
// once): the fields of a node are applied again whenever a node around it completes, and then nothing
// changes.
bool HasChildrenAlready(const CvxEntity& owner, const std::vector<CvxEntity*>& apNodes)
{
    std::unordered_set<const CvxEntity*> apListed;
    size_t iNext = 0;
    for (const CvxDAGChildLink* pLink = owner.ChildLinks().First(); pLink != nullptr;
         pLink = pLink->NextLink())
    {
        const auto* pChild = NodeCast<const CvxEntity>(pLink->Child());
        if (pChild == nullptr)
            continue;
        while (iNext < apNodes.size() && !apListed.insert(apNodes[iNext]).second)
            ++iNext;
        if (iNext == apNodes.size() || apNodes[iNext] != pChild)
            return false;
        ++iNext;
    }
    while (iNext < apNodes.size() && apListed.count(apNodes[iNext]) > 0)
        ++iNext;
    return iNext == apNodes.size();
}

} // namespace

// The nodes a list names, in order (the null ones left out).
std::vector<CvxEntity*> NodesOf(const CvxNodeList& list)
{
    std::vector<CvxEntity*> apNodes;
    const CvxNodeList::CvxArray* pArray = list.pObject();
    for (int32_t i = 0; i < list.Count(); ++i)
        if (CvxEntity* pNode = pArray->Data()[i].pEntity())
            apNodes.push_back(pNode);
    return apNodes;
}

// Children and ChildSlot replace the children with the nodes; AddChildren and RemoveChildren link or unlink
// only those. A node is linked as the owner's last child unless it is one already or the link would close a
// cycle (it is the owner or an ancestor of it).
void ApplyChildren(EvxAdapterRule rule, CvxEntity& owner, const std::vector<CvxEntity*>& apNodes)
{
    CvxWorld* pWorld = owner.World();
    CvxWriteLock lock(pWorld != nullptr ? &pWorld->Lock() : nullptr);
    if (rule == EvxAdapterRule::RemoveChildren)
    {
        for (CvxEntity* pNode : apNodes)
            UnlinkChild(owner, pNode);
        return;
    }
    if (rule == EvxAdapterRule::Children || rule == EvxAdapterRule::ChildSlot)
    {
        if (HasChildrenAlready(owner, apNodes))
            return;
        std::vector<CvxEntity*> apOld;
        for (IvxChildren it(&owner); it.This() != nullptr; it.Next())
            if (auto* pChild = NodeCast<CvxEntity>(it.This()))
                apOld.push_back(pChild);
        for (CvxEntity* pOld : apOld)
            pOld->UnLink(&owner);
    }
    if (apNodes.empty())
        return;
    const std::unordered_set<const CvxDAGNode*> apAncestors = AncestorsOrSelf(owner);
    for (CvxEntity* pNode : apNodes)
        if (!IsChildOf(*pNode, owner) && apAncestors.count(pNode) == 0)
            pNode->LinkLastChild(&owner);
}

} // namespace AdapterRules

using namespace AdapterRules;

void CvxAttrVRMLAdapter::RelinkSlots(const SvxVRMLNodeEntry& node)
{
    CvxEntity* pOwner = Entity();
    CvxAttrEventInfo* pTable = NodeTable();
    if (pOwner == nullptr || pTable == nullptr)
        return;
    std::vector<CvxEntity*> apNodes;
    for (const SvxVRMLFieldEntry& field : node.fields)
    {
        if (RuleOf(field) != EvxAdapterRule::ChildSlot)
            continue;
        CvxVRMLEvent* pEvent = pTable->FindEvent(CvxConstantString(field.pszName));
        if (pEvent == nullptr || pEvent->EventType() != evxSFNode)
            continue;
        SvxVRMLSFNode id;
        pEvent->GetValue(&id, VRMLValueSize(evxSFNode));
        if (CvxEntity* pSlot = id.pEntity())
            apNodes.push_back(pSlot);
    }
    ApplyChildren(EvxAdapterRule::ChildSlot, *pOwner, apNodes);
}

} // namespace Quillomere
