// The ancestor walk that gives a background the orientations of its ancestors.
#include "Renderer/ancestorwalk.h"

#include "Core/model/entity.h"

namespace Quillomere
{

void CvxAncestorWalk::Walk(CvxEntity* pStart)
{
    m_ancestors.Reset(pStart);
    if (pStart != nullptr)
        m_pWorld = pStart->World();
    for (CvxDAGNode* pNode = m_ancestors.This(); pNode != nullptr;)
    {
        auto* pEntity = NodeCast<CvxEntity>(pNode);
        const int32_t iResult = pEntity != nullptr ? CallFunctors(pEntity) : 0;
        pNode = iResult == kSkipAncestors ? m_ancestors.Bounce() : m_ancestors.Next();
    }
}

int32_t CvxAncestorWalk::CallFunctors(CvxEntity* pEntity)
{
    for (CvxFunctorTyped* pFunctor : m_lstFunctors)
    {
        IvxAttrSame same(pEntity->FindAttributeType(pFunctor->Type()));
        for (CvxDAGNode* pNode = same.This(); pNode != nullptr; pNode = same.Next())
        {
            const int32_t iResult = (*pFunctor)(static_cast<CvxAttribute*>(pNode));
            if (iResult != 0)
                return iResult;
        }
    }
    return 0;
}

} // namespace Quillomere
