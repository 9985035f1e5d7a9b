// The entity operations that go through standard interfaces found in its index tables: its transforms (the
// global and local transform interfaces, in index order) and ExecuteAll (the executable interface).
#include "Core/interfaces/procinterfaces.h"
#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/entity.h"

namespace Quillomere
{

namespace
{

// Applies the transforms of interface I found on the entity, in index order, to the identity.
template <class I>
CvxMatrix ApplyTfm(const CvxEntity& entity, bool fToParent, CvxContextInterface* pContext)
{
    CvxMatrix m(evxMatrixIdent);
    // An interface that was never registered has type ID 0, which other entries may use: nothing to apply.
    if (I::Type() <= 0)
        return m;
    const SvxInterfaceIndexCount* pCount = entity.FindInterfaceType(I::Type());
    if (pCount == nullptr)
        return m;
    for (int32_t i = 0; i < pCount->n; ++i)
    {
        I* pTfm = pCount->Interface<I>(i);
        if (pTfm == nullptr)
            continue;
        if (fToParent)
            pTfm->TransformToParent(m, pContext);
        else
            pTfm->TransformFromParent(m, pContext);
    }
    return m;
}

} // namespace

CvxMatrix CvxEntity::TransformEntityToParent(CvxContextInterface* pContext) const
{
    return ApplyTfm<CvxGlobalTfmInterface>(*this, true, pContext);
}

CvxMatrix CvxEntity::TransformParentToEntity(CvxContextInterface* pContext) const
{
    return ApplyTfm<CvxGlobalTfmInterface>(*this, false, pContext);
}

CvxMatrix CvxEntity::TransformLocalToEntity(CvxContextInterface* pContext) const
{
    return ApplyTfm<CvxLocalTfmInterface>(*this, true, pContext);
}

CvxMatrix CvxEntity::TransformEntityToLocal(CvxContextInterface* pContext) const
{
    return ApplyTfm<CvxLocalTfmInterface>(*this, false, pContext);
}

CvxMatrix CvxEntity::TransformEntityToWorld(CvxContextInterface* pContext) const
{
    CvxMatrix m(evxMatrixIdent);
    if (pContext == nullptr)
    {
        // This entity, then its ancestors, up to but not including the world's parentless root.
        IvxAncestors walk(this);
        for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
            if (const CvxEntity* pEntity = NodeCast<const CvxEntity>(pNode))
                m.PreMultiply(pEntity->TransformEntityToParent(nullptr));
        return m;
    }
    for (int32_t i = 0, c = pContext->Depth(); i < c; ++i)
        if (const CvxEntity* pEntity = NodeCast<const CvxEntity>(pContext->pdnContext(i)))
            m.PreMultiply(pEntity->TransformEntityToParent(pContext));
    return m;
}

CvxMatrix CvxEntity::TransformWorldToEntity(CvxContextInterface* pContext) const
{
    CvxMatrix m(evxMatrixIdent);
    if (pContext == nullptr)
    {
        IvxAncestors walk(this);
        for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
            if (const CvxEntity* pEntity = NodeCast<const CvxEntity>(pNode))
                m *= pEntity->TransformParentToEntity(nullptr);
        return m;
    }
    for (int32_t i = 0, c = pContext->Depth(); i < c; ++i)
        if (const CvxEntity* pEntity = NodeCast<const CvxEntity>(pContext->pdnContext(i)))
            m *= pEntity->TransformParentToEntity(pContext);
    return m;
}

void CvxEntity::ExecuteAll(int32_t iCode, void* pData, int32_t cLength, double dTime)
{
    if (CvxExecutableInterface::Type() <= 0)
        return;
    const SvxInterfaceIndexCount* pCount = FindInterfaceType(CvxExecutableInterface::Type());
    if (pCount == nullptr)
        return;
    // The code that runs may change the entity and rebuild its tables: the implementations are taken first.
    constexpr int32_t kInline = 8;
    CvxExecutableInterface* apInline[kInline];
    CvxContiguousArray<CvxExecutableInterface*> apMore;
    const int32_t n = pCount->n;
    CvxExecutableInterface** ppAll = apInline;
    if (n > kInline)
    {
        apMore.SetCount(n);
        ppAll = apMore.Data();
    }
    for (int32_t i = 0; i < n; ++i)
        ppAll[i] = pCount->Interface<CvxExecutableInterface>(i);
    for (int32_t i = 0; i < n; ++i)
        if (ppAll[i] != nullptr)
            ppAll[i]->Execute(iCode, pData, cLength, dTime, nullptr);
}

} // namespace Quillomere
