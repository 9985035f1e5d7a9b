// Test fixture for copies of entities into other worlds: an attribute that holds a reference to an entity,
// and a source subtree whose parts refer to each other and to an entity outside it.
#pragma once

#include "Core/tests/entity_fixture.h"

#include "Core/model/renumber.h"

namespace Quillomere::Test
{

// An attribute of type 72 that holds an entity reference, renumbered as an attribute ID with its world.
class CvxRefAttribute : public CvxAttribute
{
public:
    static constexpr int32_t kType = 72;

    CvxRefAttribute(CvxEntity* pEntity, const CvxEntityID& idTarget)
        : CvxAttribute(pEntity), m_idTarget(idTarget)
    {
        pEntity->LinkAttribute(this);
    }
    CvxRefAttribute(const CvxRefAttribute& a) : CvxAttribute(a), m_idTarget(a.m_idTarget) {}

    int32_t Type() const override { return kType; }
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override
    {
        auto* pCopy = new CvxRefAttribute(*this);
        RecordDuplicate(renumber, *pCopy);
        return pCopy;
    }
    void Renumber(const CvxRenumber& renumber) override
    {
        CvxAttribute::Renumber(renumber);
        m_idTarget.Renumber(renumber);
    }

    CvxEntityID m_idTarget;
};

// "Top" with the children "Left" and "Right", which share the child "Shared"; "Shared" carries a named
// attribute "Lamp" and a reference to "Left"; "Top" carries a reference to "Outside", an entity of the same
// world that is not in the subtree.
struct SvxSourceTree
{
    explicit SvxSourceTree(CvxWorld& world)
    {
        pOutside = new CvxEntity(world.pentCreateSceneRoot(), u"Outside");
        pTop = new CvxEntity(world.pentCreateSceneRoot(), u"Top");
        pLeft = new CvxEntity(pTop, u"Left");
        pRight = new CvxEntity(pTop, u"Right");
        pShared = new CvxEntity(pLeft, u"Shared");
        pShared->LinkLastChild(pRight);
        pShared->LinkAttribute(new CvxTestAttribute(pShared, 70, u"Lamp"));
        pSharedRef = new CvxRefAttribute(pShared, pLeft->EntityID());
        pTopRef = new CvxRefAttribute(pTop, pOutside->EntityID());
    }

    CvxEntity* pOutside;
    CvxEntity* pTop;
    CvxEntity* pLeft;
    CvxEntity* pRight;
    CvxEntity* pShared;
    CvxRefAttribute* pSharedRef;
    CvxRefAttribute* pTopRef;
};

// The number of entities and attributes of the subtree, each shared one once.
inline int32_t CountParts(CvxEntity* pTop)
{
    int32_t c = 0;
    IvxDepthFirstUnique walk(pTop);
    for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
    {
        auto* pEntity = dynamic_cast<CvxEntity*>(pNode);
        if (pEntity == nullptr)
            continue;
        ++c;
        for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pEntity->pAllAttributes();
             it.This() != nullptr; it.Next())
            ++c;
    }
    return c;
}

} // namespace Quillomere::Test
