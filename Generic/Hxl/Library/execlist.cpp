// The element count of any array or list, and the lists drawn from the scene graph.
#include "Hxl/Library/execlist.h"

#include "Core/model/attribute.h"
#include "Core/model/dagnode.h"
#include "Core/model/entity.h"

namespace Quillomere
{

namespace HxlLibrary
{

namespace
{

// Empties the object if it is a list of E. The result tells whether the element kind matched, not
// whether the list had elements, so callers can try one kind after another and stop at the first
// match.
template <class E>
bool Empty(CvxObject* pObject)
{
    auto* pList = dynamic_cast<CvxObjectList<E>*>(pObject);
    if (pList != nullptr)
        pList->SetCount(0);
    return pList != nullptr;
}

// On a mismatch cElements keeps its old value, so a caller can set a default once and try several
// kinds in turn.
template <class E>
bool CountOf(const CvxObject* pObject, int32_t& cElements)
{
    const auto* pList = dynamic_cast<const CvxObjectList<E>*>(pObject);
    if (pList != nullptr)
        cElements = pList->Count();
    return pList != nullptr;
}

// Nodes that are not entities are skipped, because the cast gives null for them; this lets the
// walks and link loops pass every node they meet.
void AppendEntity(CvxExecutorState* pState, CvxObjectList<CvxEntityID>& list, CvxDAGNode* pNode)
{
    if (const auto* pEntity = dynamic_cast<const CvxEntity*>(pNode))
        Append(pState, list, pEntity->EntityID());
}

// Every entity a walk reaches after its start, in walk order.
template <class W>
void AppendWalk(CvxExecutorState* pState, CvxObjectList<CvxEntityID>& list, const CvxEntity* pStart)
{
    W walk(pStart);
    for (CvxDAGNode* pNode = walk.Next(); pNode != nullptr; pNode = walk.Next())
        AppendEntity(pState, list, pNode);
}

// The iterator already stands on the first link after construction, so This is tested before Next,
// unlike the walks, whose first Next yields the first node.
template <class I>
void AppendLinks(CvxExecutorState* pState, CvxObjectList<CvxEntityID>& list, const CvxDAGNode* pNode)
{
    for (I links(pNode); links.This() != nullptr; links.Next())
        AppendEntity(pState, list, links.This());
}

enum EvxRelatives : int32_t
{
    evxRelativesChildren,
    evxRelativesParents,
    evxRelativesDescendants,
    evxRelativesAncestors,
    evxRelativesSiblings,
};

// "(E)!e": the relatives of the entity as a new list; empty for an ID that names no entity.
void PushRelatives(CvxExecutorState* pState, EvxRelatives eRelatives)
{
    CvxLibraryArguments args(pState, 8);
    const CvxEntity* pEntity = args.EntityID().pEntity();
    auto* pList = new CvxObjectList<CvxEntityID>();
    // The handle takes the new list before anything is appended, because Append can Fail at
    // kMaxElements while the list is being filled.
    CvxObjectHandleBase hList(static_cast<CvxObject*>(pList));
    if (pEntity != nullptr)
    {
        switch (eRelatives)
        {
        case evxRelativesChildren:
            AppendLinks<IvxChildren>(pState, *pList, pEntity);
            break;
        case evxRelativesParents:
            AppendLinks<IvxParents>(pState, *pList, pEntity);
            break;
        case evxRelativesDescendants:
            AppendWalk<IvxDepthFirst>(pState, *pList, pEntity);
            break;
        case evxRelativesAncestors:
            AppendWalk<IvxAncestors>(pState, *pList, pEntity);
            break;
        case evxRelativesSiblings:
            // The siblings are the children of the one node Parent returns, so the entity itself
            // is among them: under a parent with A, B and C, asking for B gives all three. An
            // entity without a parent gets an empty list.
            if (const CvxDAGNode* pParent = pEntity->Parent())
                AppendLinks<IvxChildren>(pState, *pList, pParent);
            break;
        }
    }
    pState->PushObjectHandle(hList);
}

} // namespace

void ListLength(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxObjectHandleBase hList = args.Handle();
    const CvxObject* pObject = hList.GetPointer();
    int32_t cElements = 0;
    // The first matching kind sets the count and ends the chain: for a list of three floats the
    // handle and int tests fail, the float test stores 3 and the rest are not run. A null handle
    // skips the chain and gives 0, while an object that is none of these lists is an error.
    if (pObject != nullptr && !CountOf<CvxObjectHandleBase>(pObject, cElements) &&
        !CountOf<int32_t>(pObject, cElements) && !CountOf<float>(pObject, cElements) &&
        !CountOf<double>(pObject, cElements) && !CountOf<char16_t>(pObject, cElements) &&
        !CountOf<CvxEntityID>(pObject, cElements) && !CountOf<CvxAttributeID>(pObject, cElements))
        Fail(pState, evxExecArrayBounds, __LINE__, kFamilyList);
    pState->PushInt(cElements);
}

void EmptyList(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const uint32_t uReference = args.Reference();
    if (uReference == 0)
        return;
    // The list object itself is changed, not the variable, so every other handle to the same list
    // sees it emptied too. The local handle holds it during the call.
    const CvxObjectHandleBase hList = pState->GetReferencedHandle(uReference);
    CvxObject* pObject = hList.GetPointer();
    // The || chain serves only to stop at the first matching kind; its value is dropped, so an
    // object of another kind is left as it is without an error.
    if (pObject != nullptr)
        Empty<CvxObjectHandleBase>(pObject) || Empty<int32_t>(pObject) || Empty<float>(pObject) ||
            Empty<double>(pObject) || Empty<char16_t>(pObject) || Empty<CvxEntityID>(pObject) ||
            Empty<CvxAttributeID>(pObject);
}

// This and the next four handlers differ only in the enumerator they pass; PushRelatives reads the
// argument and pushes the result, so they must not touch the stack themselves.
void Children(CvxExecutorState* pState)
{
    PushRelatives(pState, evxRelativesChildren);
}

void Parents(CvxExecutorState* pState)
{
    PushRelatives(pState, evxRelativesParents);
}

void Descendants(CvxExecutorState* pState)
{
    PushRelatives(pState, evxRelativesDescendants);
}

void Ancestors(CvxExecutorState* pState)
{
    PushRelatives(pState, evxRelativesAncestors);
}

void Siblings(CvxExecutorState* pState)
{
    PushRelatives(pState, evxRelativesSiblings);
}

// The result follows the order of the entity list, with each entity's attributes together; an
// entity listed twice contributes its attributes twice. Something other than an entity list gives
// an empty result.
void AttributesOfType(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const CvxObjectHandleBase hEntities = args.Handle();
    const int32_t idType = args.Int();
    auto* pList = new CvxObjectList<CvxAttributeID>();
    CvxObjectHandleBase hList(static_cast<CvxObject*>(pList));
    if (const CvxObjectList<CvxEntityID>* pEntities = ListOf<CvxEntityID>(hEntities))
    {
        for (int32_t i = 0; i < pEntities->Count(); ++i)
        {
            // IDs are resolved one by one, and one that names no entity is passed over without
            // ending the loop.
            const CvxEntity* pEntity = pEntities->Data()[i].pEntity();
            if (pEntity == nullptr)
                continue;
            // Attributes of one type hang one below the other, each the first child of the previous.
            for (CvxDAGNode* pNode = pEntity->FindAttributeType(idType); pNode != nullptr;
                 pNode = pNode->Child())
                if (const auto* pAttribute = dynamic_cast<const CvxAttribute*>(pNode))
                    Append(pState, *pList, pAttribute->AttributeID());
        }
    }
    pState->PushObjectHandle(hList);
}

} // namespace HxlLibrary

} // namespace Quillomere
