// Entities: attribute placement, the walks over attributes, properties, the stamping link family, duplicates
// of subtrees, moves between worlds and deep trees.
#include "Core/tests/entity_fixture.h"

#include "Core/model/propvalue.h"

namespace Quillomere::Test
{
namespace
{

using CvxEntityTest = CvxTypeModelTest;

// Tests how entities hold attributes and children, and what happens to both when entities are
// copied, moved or destroyed. Two helpers turn an entity's attributes into lists, one of the whole
// depth-first walk and one of the chain heads, which the tests compare with the expected order.
// Copying takes two steps: Duplicate or DuplicateEntity makes the copies and records old and new
// IDs in a CvxRenumber, then RenumberAll uses that record to settle the references. Tests that
// delete an attribute or complete a derivation call FillIndexInfo before they look up by type
// again. CvxTestAttribute counts its live objects and logs its calls in statics that all tests
// share.
std::vector<const CvxAttribute*> AllAttributes(const CvxEntity& e)
{
    std::vector<const CvxAttribute*> v;
    for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = e.pAllAttributes(); it.This() != nullptr;
         it.Next())
        v.push_back(it.This());
    return v;
}

// Visits only the attributes directly below the attribute root, which are the first of each type.
// Later ones of the same type hang below their head and are left out.
std::vector<const CvxAttribute*> Heads(const CvxEntity& e)
{
    std::vector<const CvxAttribute*> v;
    for (CvxChildIterator<CvxAttribute> it = e.Attributes(); it.This() != nullptr; it.Next())
        v.push_back(it.This());
    return v;
}

// The first attribute of a type becomes a head, and each further one hangs below the last of its
// type, so a chain is as deep as it is long. A depth-first walk therefore gives the attributes
// grouped by type and not in the order of linking: pA3 is linked after pB1 but comes before it.
TEST_F(CvxEntityTest, AttributesHangAsHeadsWithSameTypeChains)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    auto* pA1 = new CvxTestAttribute(pEntity, 70);
    auto* pA2 = new CvxTestAttribute(pEntity, 70);
    auto* pB1 = new CvxTestAttribute(pEntity, 71);
    pEntity->LinkAttribute(pA1);
    pEntity->LinkAttribute(pA2);
    pEntity->LinkAttribute(pB1);
    EXPECT_EQ(Heads(*pEntity), (std::vector<const CvxAttribute*>{pA1, pB1}));
    // One child each, so pA2 is the next link of a chain and not one of several children of the
    // head.
    EXPECT_EQ(pA1->Child(), pA2);
    EXPECT_EQ(pA1->cChildren(), 1);
    EXPECT_EQ(AllAttributes(*pEntity), (std::vector<const CvxAttribute*>{pA1, pA2, pB1}));

    // A third of the first type goes to the end of its chain, a new type after all heads.
    auto* pA3 = new CvxTestAttribute(pEntity, 70);
    auto* pC1 = new CvxTestAttribute(pEntity, 72);
    pEntity->LinkAttribute(pA3);
    pEntity->LinkAttribute(pC1);
    EXPECT_EQ(pA2->Child(), pA3);
    EXPECT_EQ(AllAttributes(*pEntity), (std::vector<const CvxAttribute*>{pA1, pA2, pA3, pB1, pC1}));
    EXPECT_EQ(pEntity->FindAttributeType(70), pA1);
    EXPECT_EQ(pEntity->FindAttributeType(72), pC1);
    for (const CvxAttribute* p : AllAttributes(*pEntity))
        EXPECT_EQ(p->Entity(), pEntity);
}

// NodeCast has to agree with dynamic_cast for each kind of node, as callers use it in place of the
// cast. The list has two nodes that are neither attribute nor entity, one of each, and null, which
// must stay null.
TEST_F(CvxEntityTest, NodesTellTheirAttributeAndEntitySidesAsACastWould)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    auto* pAttribute = new CvxTestAttribute(pEntity, 70);
    pEntity->LinkAttribute(pAttribute);
    CvxDAGNode plain;
    CvxTreeNode tree;
    CvxDAGNode* const apNodes[] = {&plain, &tree, pAttribute, pEntity, nullptr};
    for (CvxDAGNode* pNode : apNodes)
    {
        // The const forms are separate instances of the template, so they are compared on their
        // own.
        const CvxDAGNode* pConst = pNode;
        EXPECT_EQ(NodeCast<CvxAttribute>(pNode), dynamic_cast<CvxAttribute*>(pNode));
        EXPECT_EQ(NodeCast<CvxEntity>(pNode), dynamic_cast<CvxEntity*>(pNode));
        EXPECT_EQ(NodeCast<const CvxAttribute>(pConst), dynamic_cast<const CvxAttribute*>(pConst));
        EXPECT_EQ(NodeCast<const CvxEntity>(pConst), dynamic_cast<const CvxEntity*>(pConst));
        // Any other class is cast.
        EXPECT_EQ(NodeCast<CvxTestAttribute>(pNode), dynamic_cast<CvxTestAttribute*>(pNode));
    }
    // The walks over an entity's attributes see the attributes, and the attribute root as none.
    EXPECT_EQ(AllAttributes(*pEntity), (std::vector<const CvxAttribute*>{pAttribute}));
    // The walk starts at the node it is given, so its first result is the entity itself and not
    // its first child.
    CvxTreeIterator<CvxEntity, IvxDepthFirst> walk(pEntity);
    EXPECT_EQ(walk.This(), pEntity);
}

TEST_F(CvxEntityTest, DestroyingAHeadDestroysItsChainOnly)
{
    // The counter is shared by all tests, so only the difference from this starting value means
    // anything.
    const int32_t cBefore = CvxTestAttribute::s_cLive.load();
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    auto* pA1 = new CvxTestAttribute(pEntity, 70);
    auto* pB1 = new CvxTestAttribute(pEntity, 71);
    pEntity->LinkAttribute(pA1);
    pEntity->LinkAttribute(new CvxTestAttribute(pEntity, 70));
    pEntity->LinkAttribute(new CvxTestAttribute(pEntity, 70));
    pEntity->LinkAttribute(pB1);
    EXPECT_EQ(CvxTestAttribute::s_cLive.load(), cBefore + 4);
    // The two attributes linked after pA1 hang below it and go with it. Of the four counted above
    // only pB1 is left.
    delete pA1;
    // Brings the lookup by type up to date with the attributes that are left, before it is asked
    // for both types.
    pEntity->FillIndexInfo();
    EXPECT_EQ(CvxTestAttribute::s_cLive.load(), cBefore + 1);
    EXPECT_EQ(AllAttributes(*pEntity), (std::vector<const CvxAttribute*>{pB1}));
    EXPECT_EQ(pEntity->FindAttributeType(70), nullptr);
    EXPECT_EQ(pEntity->FindAttributeType(71), pB1);
}

TEST_F(CvxEntityTest, DestroyingAnEntityDestroysAttributesAndChildEntities)
{
    const int32_t cBefore = CvxTestAttribute::s_cLive.load();
    CvxEntity* pParent = new CvxEntity(m_pWorld->pentCreateSceneRoot(), u"Parent");
    CvxEntity* pChild = new CvxEntity(pParent, u"Child");
    pParent->LinkAttribute(new CvxTestAttribute(pParent, 70, u"OnParent"));
    pChild->LinkAttribute(new CvxTestAttribute(pChild, 70, u"OnChild"));
    // The IDs have to be read now, since the entities that hold them are gone when they are looked
    // up.
    const int32_t idChild = pChild->ID();
    const int32_t idParent = pParent->ID();
    delete pParent;
    EXPECT_EQ(CvxTestAttribute::s_cLive.load(), cBefore);
    // Destruction has to free the IDs and the names in the world as well as the memory. FindID
    // answers 0 for a name that is no longer held.
    EXPECT_EQ(m_pWorld->FindAttribute(idChild), nullptr);
    EXPECT_EQ(m_pWorld->FindAttribute(idParent), nullptr);
    for (const char16_t* pszName : {u"Parent", u"Child", u"OnParent", u"OnChild"})
        EXPECT_EQ(m_pWorld->FindID(pszName), 0);
    EXPECT_EQ(m_pWorld->pentSceneRoot()->Child(), nullptr);
}

TEST_F(CvxEntityTest, Constructors)
{
    CvxEntity* pRoot = m_pWorld->pentCreateSceneRoot();
    // Making a child also stamps its parent, so the root's value has to be taken before the child
    // exists.
    const uint32_t uRootBefore = pRoot->LastChange();
    CvxEntity* pChild = new CvxEntity(pRoot, u"Kid");
    EXPECT_EQ(pChild->World(), m_pWorld);
    EXPECT_EQ(pChild->Parent(), pRoot);
    EXPECT_EQ(pRoot->ChildLinks().Last()->Child(), pChild);
    EXPECT_GT(pRoot->LastChange(), uRootBefore);
    EXPECT_GT(pChild->LastChange(), 0u);
    EXPECT_EQ(Text(pChild->strName()), "Kid");
    EXPECT_EQ(pChild->Entity(), pChild);
    EXPECT_EQ(m_pWorld->FindEntity(pChild->ID()), pChild);
    EXPECT_EQ(pChild->AttributeID(), pChild->EntityID());

    // The form with a world but no parent: the entity has its ID and name in the world although it
    // hangs nowhere.
    CvxEntity loose(m_pWorld, u"Loose");
    EXPECT_EQ(loose.Parent(), nullptr);
    EXPECT_EQ(Text(loose.strName()), "Loose");
    EXPECT_EQ(m_pWorld->FindEntity(u"Loose"), &loose);

    // The cast picks the constructor that takes a parent. A bare nullptr would fit the one that
    // takes a world just as well, and the call would be ambiguous.
    CvxEntity orphan(static_cast<CvxEntity*>(nullptr));
    EXPECT_EQ(orphan.World(), nullptr);
    EXPECT_EQ(orphan.ID(), 0);
    // Without a world there is nothing to hold the name, so the one passed in is dropped and
    // strName() is empty.
    CvxEntity unnamed(static_cast<CvxWorld*>(nullptr), u"Nameless");
    EXPECT_EQ(Text(unnamed.strName()), "");

    // The copy: same world, new ID, unique name; nothing else.
    pChild->LinkAttribute(new CvxTestAttribute(pChild, 70));
    // Gives the source a child, as the line above gives it an attribute. Without them the checks
    // that the copy has neither would prove nothing.
    new CvxEntity(pChild, u"Grandchild");
    CvxEntity copy(*pChild);
    EXPECT_EQ(copy.World(), m_pWorld);
    EXPECT_NE(copy.ID(), pChild->ID());
    // Names are unique within a world, and since the copy is in the same one it cannot keep "Kid".
    EXPECT_NE(Text(copy.strName()), "Kid");
    EXPECT_EQ(copy.Child(), nullptr);
    EXPECT_EQ(copy.Parent(), nullptr);
    EXPECT_EQ(copy.AttributeNode().Child(), nullptr);
    EXPECT_EQ(copy.FindAttributeType(70), nullptr);
    EXPECT_EQ(copy.Entity(), &copy);
}

TEST_F(CvxEntityTest, EntityProperties)
{
    CvxEntity* pScene = m_pWorld->pentCreateSceneRoot();
    CvxEntity* pChild = new CvxEntity(pScene, u"Child");
    CvxPropertyValueEntityID id;
    pScene->GetImmediatePropertyValue(&id, {kPropIDParent});
    // The scene root is not the top of the tree: it hangs below the world's own root, which is its
    // parent here.
    EXPECT_EQ(id.EntityID(), m_pWorld->pentRoot()->EntityID());
    pScene->GetImmediatePropertyValue(&id, {kPropIDFirstChild});
    EXPECT_EQ(id.EntityID(), pChild->EntityID());
    pChild->GetImmediatePropertyValue(&id, {kPropIDFirstChild});
    // A default CvxEntityID stands for "no entity". An entity without children, or below without a
    // parent, gives this value and does not throw.
    EXPECT_EQ(id.EntityID(), CvxEntityID());
    pChild->GetImmediatePropertyValue(&id, {kPropIDEntity});
    EXPECT_EQ(id.EntityID(), pChild->EntityID());

    CvxEntity loose(m_pWorld);
    loose.GetImmediatePropertyValue(&id, {kPropIDParent});
    EXPECT_EQ(id.EntityID(), CvxEntityID());

    CvxPropertyValueWorldID world;
    pChild->GetImmediatePropertyValue(&world, {kPropIDWorld});
    EXPECT_EQ(world.WorldID(), m_pWorld->ID());

    CvxPropertyValueMatrix matrix;
    pChild->GetImmediatePropertyValue(&matrix, {kPropIDTransformToWorld});
    // Nothing here moves the child, so the matrix says that it is the identity by its type.
    EXPECT_EQ(matrix.Matrix().Type(), evxMatrixIdent);

    // Named access through the entity description.
    CvxPropertyValueString name;
    pChild->GetNamedPropertyValue(u"Name", &name);
    EXPECT_EQ(Text(name.String()), "Child");
    // Setting the property must also change the name under which the world finds the entity, not
    // just the text the entity reports.
    pChild->SetNamedPropertyValue(u"Name", CvxPropertyValueString(CvxString(u"Renamed")));
    EXPECT_EQ(m_pWorld->FindEntity(u"Renamed"), pChild);

    // The first four are properties that can be read but not set. 2 is not among the entity's own
    // properties at all, so reading it fails with the same exception below.
    for (int32_t idProperty : {kPropIDParent, kPropIDFirstChild, kPropIDWorld, kPropIDEntity, 2})
        EXPECT_THROW(pChild->SetImmediatePropertyValue(id, {idProperty}), XvxPropertyValueID) << idProperty;
    EXPECT_THROW(pChild->GetImmediatePropertyValue(&id, {2}), XvxPropertyValueID);
}

TEST_F(CvxEntityTest, LinkFamilyStampsTheEntitiesItNames)
{
    CvxEntity* pRoot = m_pWorld->pentCreateSceneRoot();
    CvxEntity* pA = new CvxEntity(pRoot);
    CvxEntity* pB = new CvxEntity(pRoot);
    CvxEntity* pC = new CvxEntity(m_pWorld);

    // ForceUpdate sets the stamp back to 0, so a value above 0 after the next call proves that
    // this call stamped the entity.
    pC->ForceUpdate();
    pA->ForceUpdate();
    pC->LinkLastChild(pA);
    EXPECT_GT(pC->LastChange(), 0u);
    // This entity first, then the one named.
    EXPECT_GT(pA->LastChange(), pC->LastChange());
    EXPECT_EQ(pA->ChildLinks().Last()->Child(), pC);

    // One-argument sibling forms stamp only this entity.
    CvxEntity* pD = new CvxEntity(m_pWorld);
    pB->ForceUpdate();
    pD->LinkAfterChild(pB);
    EXPECT_GT(pD->LastChange(), 0u);
    // Still the 0 set by ForceUpdate: the sibling only marks the place and is not changed itself.
    EXPECT_EQ(pB->LastChange(), 0u);
    EXPECT_EQ(pRoot->Child(1), pB);
    EXPECT_EQ(pRoot->Child(2), pD);

    pD->ForceUpdate();
    pRoot->ForceUpdate();
    // Naming the parent removes that one link and stamps both ends, which is why both were set
    // back to 0 first.
    pD->UnLink(pRoot);
    EXPECT_GT(pD->LastChange(), 0u);
    EXPECT_GT(pRoot->LastChange(), 0u);
    EXPECT_EQ(pD->Parent(), nullptr);

    pC->ForceUpdate();
    pC->UnLink();
    EXPECT_GT(pC->LastChange(), 0u);
    EXPECT_EQ(pC->Parent(), nullptr);

    // The conveniences: e becomes the last child of this; this goes after / before a sibling.
    pA->LinkParent(pC);
    EXPECT_EQ(pC->Parent(), pA);
    pD->LinkPrevSibling(pA);
    EXPECT_EQ(pRoot->Child(0), pD);
}

TEST_F(CvxEntityTest, InitializeAndShutDownVisitEveryAttributeOnce)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    auto* pA1 = new CvxTestAttribute(pEntity, 70);
    auto* pA2 = new CvxTestAttribute(pEntity, 70);
    auto* pB1 = new CvxTestAttribute(pEntity, 71);
    // Linked as two chains. The log below must follow the walk, so pA2 comes before pB1 as it
    // hangs below pA1.
    for (CvxTestAttribute* p : {pA1, pA2, pB1})
        pEntity->LinkAttribute(p);
    // A child entity's attributes are not visited.
    CvxEntity* pChild = new CvxEntity(pEntity);
    pChild->LinkAttribute(new CvxTestAttribute(pChild, 70));

    pEntity->Initialize();
    EXPECT_EQ(CvxTestAttribute::s_log, (std::vector<const CvxAttribute*>{pA1, pA2, pB1}));
    // The log keeps growing across calls, so it is emptied to let ShutDown be compared on its own.
    CvxTestAttribute::s_log.clear();
    pEntity->ShutDown();
    EXPECT_EQ(CvxTestAttribute::s_log, (std::vector<const CvxAttribute*>{pA1, pA2, pB1}));

    // The walk has moved on before the call: an attribute may unlink itself.
    CvxTestAttribute::s_log.clear();
    pB1->m_fUnlinkOnInitialize = true;
    // Placed after pB1 so that the walk has somewhere to go on to. If it stepped from pB1 after
    // the call, it would no longer find its way to this one.
    auto* pC1 = new CvxTestAttribute(pEntity, 72);
    pEntity->LinkAttribute(pC1);
    pEntity->Initialize();
    EXPECT_EQ(CvxTestAttribute::s_log, (std::vector<const CvxAttribute*>{pA1, pA2, pB1, pC1}));
    EXPECT_EQ(pB1->Parent(), nullptr);
    // pB1 has taken itself out of the tree, so it no longer goes with the entity and has to be
    // destroyed here.
    delete pB1;
    pEntity->FillIndexInfo();
}

TEST_F(CvxEntityTest, DuplicateCopiesAttributesAndTemplateReferences)
{
    CvxEntity* pRoot = m_pWorld->pentCreateSceneRoot();
    CvxEntity* pTemplate = new CvxEntity(pRoot, u"Template");
    // A type that pEntity does not have itself, so that finding 71 on the copy can only come from
    // the template.
    pTemplate->LinkAttribute(new CvxTestAttribute(pTemplate, 71));
    CvxEntity* pEntity = new CvxEntity(pRoot, u"Thing");
    auto* pA1 = new CvxTestAttribute(pEntity, 70, u"Part");
    pEntity->LinkAttribute(pA1);
    pEntity->LinkAttribute(new CvxTestAttribute(pEntity, 70));
    pEntity->LinkDerive(pTemplate);

    CvxRenumber renumber;
    CvxEntity* pCopy = pEntity->Duplicate(renumber);
    EXPECT_EQ(pCopy->Parent(), nullptr);
    int32_t id = 0;
    // Returns 1 when the old ID has a new one on record, and writes that new ID into id.
    EXPECT_EQ(renumber.RenumberAttributeID(pEntity->ID(), id), 1);
    EXPECT_EQ(id, pCopy->ID());
    // This overwrites id with the new ID of pA1's copy, which is the value the walk over the
    // copies is compared with below.
    EXPECT_EQ(renumber.RenumberAttributeID(pA1->ID(), id), 1);

    const std::vector<const CvxAttribute*> copies = AllAttributes(*pCopy);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->ID(), id);
    EXPECT_EQ(copies[0]->Entity(), pCopy);
    EXPECT_EQ(copies[1]->Entity(), pCopy);
    EXPECT_EQ(copies[0]->Child(), copies[1]);
    EXPECT_NE(Text(copies[0]->strName()), "Part");
    // The derivation is copied floating; renumbering completes it against the same template.
    ASSERT_NE(pCopy->lpDerivedFrom().First(), nullptr);
    EXPECT_EQ(pCopy->lpDerivedFrom().First()->IsFloating(), 1);
    // While the derivation is floating it leads to no template, so attributes of the template are
    // not found yet.
    EXPECT_EQ(pCopy->FindAttributeType(71), nullptr);
    pCopy->RenumberAll(renumber);
    // The template was not copied and has no new ID on record, so the link is completed against
    // the original template.
    EXPECT_EQ(pCopy->lpDerivedFrom().First()->IsFloating(), 0);
    pCopy->FillIndexInfo();
    EXPECT_EQ(pCopy->FindAttributeType(71), pTemplate->FindAttributeType(71));
    // Up to here the copy has no parent. Linked below the scene root, it is destroyed together
    // with it.
    pCopy->LinkLastChild(pRoot);
}

TEST_F(CvxEntityTest, DuplicateEntityCopiesASharedChildOnce)
{
    // r has children b and c; d is a child of both.
    CvxEntity* pR = new CvxEntity(m_pWorld->pentCreateSceneRoot(), u"r");
    CvxEntity* pB = new CvxEntity(pR, u"b");
    CvxEntity* pC = new CvxEntity(pR, u"c");
    CvxEntity* pD = new CvxEntity(pB, u"d");
    pD->LinkLastChild(pC);
    pD->LinkAttribute(new CvxTestAttribute(pD, 70));
    new CvxEntity(pD, u"e");

    CvxRenumber renumber;
    // The expected shape is the same diamond: copies of b and c that both lead to one copy of d.
    // Copying d once for each path to it would give two entities with one parent each.
    CvxEntity* pR2 = pR->DuplicateEntity(renumber);
    ASSERT_EQ(pR2->cChildren(), 2);
    // The qualified call returns a plain node, so it has to be cast back to an entity.
    CvxEntity* pB2 = dynamic_cast<CvxEntity*>(pR2->CvxDAGNode::Child(0));
    CvxEntity* pC2 = dynamic_cast<CvxEntity*>(pR2->CvxDAGNode::Child(1));
    ASSERT_NE(pB2, nullptr);
    ASSERT_NE(pC2, nullptr);
    ASSERT_EQ(pB2->cChildren(), 1);
    ASSERT_EQ(pC2->cChildren(), 1);
    CvxEntity* pD2 = pB2->Child();
    EXPECT_EQ(pC2->Child(), pD2);
    EXPECT_NE(pD2, pD);
    EXPECT_EQ(pD2->cParents(), 2);
    ASSERT_NE(pD2->Child(), nullptr);
    // The child below d is reached through both parents as well, but has a single link to its own
    // parent. A second parent here would mean that d's children were linked once per path.
    EXPECT_EQ(pD2->Child()->cParents(), 1);
    EXPECT_NE(pD2->FindAttributeType(70), nullptr);
    EXPECT_NE(pD2->FindAttributeType(70), pD->FindAttributeType(70));

    // Every copied entity has its own ID, recorded against the original's.
    for (const CvxEntity* pOriginal : {pR, pB, pC, pD})
    {
        int32_t id = 0;
        EXPECT_EQ(renumber.RenumberAttributeID(pOriginal->ID(), id), 1);
        EXPECT_NE(id, pOriginal->ID());
    }
    // The originals are untouched.
    EXPECT_EQ(pD->cParents(), 2);
    EXPECT_EQ(pR->cChildren(), 2);
    // The copy was never linked to a parent, so the test destroys it. The shared entity must go
    // exactly once although two links lead to it.
    delete pR2;
}

TEST_F(CvxEntityTest, ChangeWorldGivesEveryEntityAndAttributeAnIDOfTheNewWorld)
{
    CvxWorld* pTarget = NewWorld();
    // Made without a parent, so the subtree can change worlds with no link left to an entity that
    // stays behind.
    CvxEntity* pTop = new CvxEntity(m_pWorld, u"Top");
    CvxEntity* pKid = new CvxEntity(pTop, u"Kid");
    auto* pAttribute = new CvxTestAttribute(pKid, 70, u"Lamp");
    pKid->LinkAttribute(pAttribute);
    // A reference inside the subtree and a derivation inside it.
    CvxEntity* pTemplate = new CvxEntity(pTop, u"Template");
    pTemplate->LinkAttribute(new CvxTestAttribute(pTemplate, 71));
    pKid->LinkDerive(pTemplate);
    // The move replaces both IDs, so the old ones have to be kept to show that the source world
    // has let go of them.
    const int32_t idOldKid = pKid->ID();
    const int32_t idOldAttribute = pAttribute->ID();

    pTop->ChangeWorld(pTarget);

    for (CvxEntity* pEntity : {pTop, pKid, pTemplate})
    {
        EXPECT_EQ(pEntity->World(), pTarget);
        EXPECT_EQ(pTarget->FindAttribute(pEntity->ID()), pEntity);
        CvxPropertyValueWorldID world;
        pEntity->GetImmediatePropertyValue(&world, {kPropIDWorld});
        EXPECT_EQ(world.WorldID(), pTarget->ID());
    }
    EXPECT_EQ(pTarget->FindAttribute(pAttribute->ID()), pAttribute);
    EXPECT_EQ(m_pWorld->FindAttribute(idOldKid), nullptr);
    EXPECT_EQ(m_pWorld->FindAttribute(idOldAttribute), nullptr);
    EXPECT_EQ(pTarget->FindID(u"Lamp"), pAttribute->ID());
    EXPECT_EQ(pTarget->FindID(u"Kid"), pKid->ID());
    // The name must leave the old world as well, where it would otherwise lead to an entity that
    // belongs to another one.
    EXPECT_EQ(m_pWorld->FindID(u"Kid"), 0);
    // Both ends of the derivation carry the new IDs.
    EXPECT_EQ(pKid->lpDerivedFrom().First()->TemplateID(), pTemplate->EntityID());
    EXPECT_EQ(pTemplate->lpDerivedBy().First()->DerivedID(), pKid->EntityID());
    // The attribute is still found through the template after the move, here without another call
    // to FillIndexInfo.
    EXPECT_EQ(pKid->FindAttributeType(71), pTemplate->FindAttributeType(71));
    // pTop has no parent until now. As a root of the target it belongs to that world's tree.
    pTarget->AddRoot(pTop);
}

TEST_F(CvxEntityTest, DuplicateOfAnEntityDerivedInsideTheSubtreeDerivesFromTheCopy)
{
    CvxEntity* pTop = new CvxEntity(m_pWorld->pentCreateSceneRoot(), u"Top");
    CvxEntity* pTemplate = new CvxEntity(pTop, u"Template");
    pTemplate->LinkAttribute(new CvxTestAttribute(pTemplate, 71));
    CvxEntity* pUser = new CvxEntity(pTop, u"User");
    pUser->LinkDerive(pTemplate);

    CvxRenumber renumber;
    CvxEntity* pTop2 = pTop->DuplicateEntity(renumber);
    // The template lies inside the copied subtree, so its ID has a new one on record and the
    // derivation is completed against the copy. With a template outside the subtree it would keep
    // the original.
    pTop2->RenumberAll(renumber);
    CvxEntity* pTemplate2 = pTop2->Child();
    CvxEntity* pUser2 = dynamic_cast<CvxEntity*>(pTop2->CvxDAGNode::Child(1));
    ASSERT_NE(pUser2, nullptr);
    pUser2->FillIndexInfo();
    EXPECT_EQ(pUser2->FindAttributeType(71), pTemplate2->FindAttributeType(71));
    // Both templates have an attribute of type 71, so only comparing the pointers shows which one
    // the copy derives from.
    EXPECT_NE(pUser2->FindAttributeType(71), pTemplate->FindAttributeType(71));
    delete pTop2;
}

// The tree is a single line of 10000 entities below pTop. Copying, renumbering, moving and
// destroying must each work without a nested call per level, since that many calls could use up
// the stack.
TEST_F(CvxEntityTest, DeepTreesAreWalkedCopiedMovedAndDestroyedWithoutDeepRecursion)
{
    constexpr int32_t kDepth = 10000;
    CvxEntity* pTop = new CvxEntity(m_pWorld->pentCreateSceneRoot());
    CvxEntity* pLast = pTop;
    for (int32_t i = 0; i < kDepth; ++i)
        pLast = new CvxEntity(pLast);
    pLast->LinkAttribute(new CvxTestAttribute(pLast, 70));

    CvxRenumber renumber;
    CvxEntity* pCopy = pTop->DuplicateEntity(renumber);
    int32_t cDepth = 0;
    // Counts the steps down and not the entities, so kDepth entities below the top give exactly
    // kDepth.
    for (CvxEntity* p = pCopy; p->Child() != nullptr; p = p->Child())
        ++cDepth;
    EXPECT_EQ(cDepth, kDepth);
    pCopy->RenumberAll(renumber);

    CvxWorld* pTarget = NewWorld();
    pCopy->ChangeWorld(pTarget);
    pTarget->AddRoot(pCopy);
    EXPECT_EQ(pTarget->FindEntity(pCopy->ID()), pCopy);

    // Taken after the copy was made, so it counts the attributes of both trees. Destroying the
    // original may lower it by one only, as the copy lives on in the other world.
    const int32_t cBefore = CvxTestAttribute::s_cLive.load();
    delete pTop;
    EXPECT_EQ(CvxTestAttribute::s_cLive.load(), cBefore - 1);
}

TEST_F(CvxEntityTest, EntityDescriptionCanBeRemovedAndRegisteredAgain)
{
    const int32_t idBefore = CvxEntity::TypeID();
    CvxEntity::RemoveDescription();
    EXPECT_EQ(CvxDescription::TranslateID(idBefore), nullptr);
    EXPECT_EQ(CvxCore::Registry().Find(u"Attributes/Entity"), nullptr);
    // Removing a description that is already gone must do nothing, so the call may be repeated.
    CvxEntity::RemoveDescription();
    CvxEntity::RegisterDescription();
    // TypeID() is read again instead of using idBefore: IDs are not given twice, so the new
    // description has another one.
    const CvxDescription* pAgain = CvxDescription::TranslateID(CvxEntity::TypeID());
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(Text(pAgain->strFullName()), "Attributes/Entity");
    CvxEntity e(m_pWorld, u"Named");
    EXPECT_EQ(e.Type(), CvxEntity::TypeID());
    CvxPropertyValueString name;
    // Access by name goes through the description, so this shows that its properties came back
    // with it.
    e.GetNamedPropertyValue(u"Name", &name);
    EXPECT_EQ(Text(name.String()), "Named");
}

} // namespace
} // namespace Quillomere::Test
