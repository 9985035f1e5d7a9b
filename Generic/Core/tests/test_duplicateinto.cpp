// Copies of entities made straight in another world: everything of the copy belongs to the other world from
// the start, the source's world keeps its IDs and names, and the copy's references follow the copy.
#include "Core/tests/duplicate_fixture.h"

#include <memory>

namespace Quillomere::Test
{
namespace
{

// The source tree in the test's world and a second world to copy it into.
class CvxDuplicateIntoTest : public CvxTypeModelTest
{
protected:
    void SetUp() override
    {
        CvxTypeModelTest::SetUp();
        m_pTree = std::make_unique<SvxSourceTree>(*m_pWorld);
        m_pTarget = NewWorld();
    }

    // The tree's copy in the target world, one of its roots.
    CvxEntity* CopyTree(CvxRenumber& renumber)
    {
        CvxEntity* pCopy = m_pTree->pTop->DuplicateEntity(renumber, m_pTarget);
        m_pTarget->AddRoot(pCopy);
        return pCopy;
    }

    std::unique_ptr<SvxSourceTree> m_pTree;
    CvxWorld* m_pTarget = nullptr;
};

// The names a world's attributes have, as its registry holds them.
int32_t cNames(const CvxWorld& world)
{
    return world.prentAttrNamesRoot()->cChildren();
}

TEST_F(CvxDuplicateIntoTest, TheSourceWorldKeepsItsIDsAndNames)
{
    const SvxSourceTree& tree = *m_pTree;
    CvxWorld* pTarget = m_pTarget;
    const int32_t cSlots = m_pWorld->cAttributeSlots();
    const int32_t cSourceNames = cNames(*m_pWorld);
    const int32_t cTargetNames = cNames(*pTarget);

    CvxRenumber renumber;
    CopyTree(renumber);

    EXPECT_EQ(m_pWorld->cAttributeSlots(), cSlots);
    EXPECT_EQ(cNames(*m_pWorld), cSourceNames);
    for (const CvxEntity* pOriginal : {tree.pTop, tree.pLeft, tree.pRight, tree.pShared})
        EXPECT_EQ(m_pWorld->FindID(pOriginal->strName()), pOriginal->ID());
    EXPECT_EQ(m_pWorld->FindID(u"Lamp"), tree.pShared->FindAttributeType(70)->ID());
    // The copy's five names (four entities and "Lamp") are the target's, unchanged since they are free there.
    EXPECT_EQ(cNames(*pTarget), cTargetNames + 5);
    for (const char16_t* pszName : {u"Top", u"Left", u"Right", u"Shared", u"Lamp"})
    {
        const CvxAttribute* pNamed = pTarget->FindAttribute(CvxString(pszName));
        ASSERT_NE(pNamed, nullptr) << Text(CvxString(pszName));
        EXPECT_EQ(pNamed->World(), pTarget);
    }
}

TEST_F(CvxDuplicateIntoTest, EveryPartOfTheCopyBelongsToTheTargetWorld)
{
    CvxWorld* pTarget = m_pTarget;
    CvxRenumber renumber;
    CvxEntity* pCopy = CopyTree(renumber);

    EXPECT_EQ(CountParts(pCopy), CountParts(m_pTree->pTop));
    IvxDepthFirstUnique walk(pCopy);
    for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
    {
        auto* pEntity = dynamic_cast<CvxEntity*>(pNode);
        if (pEntity == nullptr)
            continue;
        EXPECT_EQ(pEntity->World(), pTarget);
        EXPECT_EQ(pTarget->FindAttribute(pEntity->ID()), pEntity);
        for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pEntity->pAllAttributes();
             it.This() != nullptr; it.Next())
        {
            EXPECT_EQ(it.This()->Entity(), pEntity);
            EXPECT_EQ(pTarget->FindAttribute(it.This()->ID()), it.This());
        }
    }
    // The shared child is copied once, below both copies of its parents.
    CvxEntity* pShared = pTarget->FindEntity(CvxString(u"Shared"));
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(pShared->cParents(), 2);
}

TEST_F(CvxDuplicateIntoTest, ReferencesIntoTheSubtreeNameTheCopiesAfterRenumbering)
{
    const SvxSourceTree& tree = *m_pTree;
    CvxWorld* pTarget = m_pTarget;
    CvxRenumber renumber;
    CvxEntity* pCopy = CopyTree(renumber);
    pCopy->RenumberAll(renumber);

    CvxEntity* pShared = pTarget->FindEntity(CvxString(u"Shared"));
    CvxEntity* pLeft = pTarget->FindEntity(CvxString(u"Left"));
    ASSERT_NE(pShared, nullptr);
    ASSERT_NE(pLeft, nullptr);
    auto* pRef = dynamic_cast<CvxRefAttribute*>(pShared->FindAttributeType(CvxRefAttribute::kType));
    ASSERT_NE(pRef, nullptr);
    EXPECT_EQ(pRef->m_idTarget, pLeft->EntityID());
    // A reference to an entity outside the subtree keeps its ID and takes the target's world.
    auto* pTopRef = dynamic_cast<CvxRefAttribute*>(pCopy->FindAttributeType(CvxRefAttribute::kType));
    ASSERT_NE(pTopRef, nullptr);
    EXPECT_EQ(pTopRef->m_idTarget, CvxEntityID(pTarget->ID(), tree.pOutside->ID()));
    // The originals still refer to the originals.
    EXPECT_EQ(tree.pSharedRef->m_idTarget, tree.pLeft->EntityID());
    EXPECT_EQ(tree.pTopRef->m_idTarget, tree.pOutside->EntityID());
}

TEST_F(CvxDuplicateIntoTest, NamesTakenInTheTargetAreMadeUniqueThere)
{
    CvxWorld* pTarget = m_pTarget;
    CvxEntity* pHolder = new CvxEntity(pTarget->pentCreateSceneRoot(), u"Left");
    CvxRenumber renumber;
    CvxEntity* pCopy = CopyTree(renumber);

    EXPECT_EQ(pTarget->FindEntity(CvxString(u"Left")), pHolder);
    CvxEntity* pLeftCopy = pCopy->Child();
    ASSERT_NE(pLeftCopy, nullptr);
    EXPECT_NE(pLeftCopy->strName(), CvxString(u"Left"));
    EXPECT_EQ(pTarget->FindEntity(pLeftCopy->strName()), pLeftCopy);
    EXPECT_EQ(m_pWorld->FindEntity(CvxString(u"Left")), m_pTree->pLeft);
}

TEST_F(CvxDuplicateIntoTest, CopiesIntoItsOwnWorldAsDuplicateEntityDoes)
{
    const SvxSourceTree& tree = *m_pTree;
    CvxRenumber renumber;
    CvxEntity* pCopy = tree.pTop->DuplicateEntity(renumber, m_pWorld);
    // No world pair is recorded when the worlds are one.
    int32_t idWorld = 0;
    EXPECT_EQ(renumber.RenumberWorldID(m_pWorld->ID(), idWorld), 0);
    EXPECT_EQ(pCopy->World(), m_pWorld);
    EXPECT_EQ(CountParts(pCopy), CountParts(tree.pTop));
    EXPECT_NE(pCopy->strName(), tree.pTop->strName());
    m_pWorld->AddRoot(pCopy);
}

} // namespace
} // namespace Quillomere::Test
