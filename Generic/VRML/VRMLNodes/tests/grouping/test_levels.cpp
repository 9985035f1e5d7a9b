// The nodes that show one of several entities (LOD by the viewer's distance, Switch by its choice) and the
// Anchor's stored lists.
#include "VRMLNodes/tests/grouping/grouping_fixture.h"

#include <vector>

namespace Quillomere::Test
{
namespace
{

// Checks nodes that swap entities in and out of the tree by looking at the entities left hanging
// below them. A LOD relinks during PreProcess() from the distance to the bound viewer, so its
// tests bind a viewpoint and then run a pass. A Switch relinks as soon as its choice property is
// written. Levels and choices are created below a separate library node and reach the node by ID
// through its list property. The Anchor test leaves the tree alone and covers how property access
// sizes its lists.
class LevelsTest : public GroupingTest
{
protected:
    // The entities hanging below pEntity, in order.
    static std::vector<CvxEntity*> Children(const CvxEntity* pEntity)
    {
        std::vector<CvxEntity*> a;
        // Following the links from the first keeps the tree's order, which the Switch tests
        // compare; children that are not entities fail the cast and are left out.
        for (const CvxDAGChildLink* p = pEntity->ChildLinks().First(); p != nullptr; p = p->NextLink())
            if (auto* pChild = dynamic_cast<CvxEntity*>(p->Child()))
                a.push_back(pChild);
        return a;
    }
};

class LOD : public LevelsTest
{
protected:
    // Replaces m_apLevels with the levels of the new LOD, so Shown() gives a meaningful index for
    // the LOD made last and must be asked before another is made.
    CvxAttrLOD* NewLOD(std::initializer_list<float> afRanges, int32_t cLevels, CvxEntity* pParent = nullptr)
    {
        auto* pLOD = static_cast<CvxAttrLOD*>(AddAttribute(NewNode(pParent), u"Attributes/LOD/VRML"));
        int32_t i = 0;
        for (float f : afRanges)
            pLOD->SetImmediatePropertyValue(CvxPropertyValueFloat(f), {CvxAttrLOD::kPropRange, i++});
        m_apLevels = AddEntities(pLOD, CvxAttrLOD::kPropLevel, cLevels);
        return pLOD;
    }
    // The index of the level shown below the LOD after a pass, -1 for none.
    int32_t Shown(CvxAttrLOD* pLOD)
    {
        // The pass has to run first, as it is what links the chosen level; moving the viewer alone
        // changes nothing below the LOD.
        pLOD->PreProcess(nullptr);
        const std::vector<CvxEntity*> a = Children(pLOD->Entity());
        if (a.empty())
            return -1;
        // Exactly one level may hang there: a second would mean that the previous level was not
        // unlinked.
        EXPECT_EQ(a.size(), 1u);
        for (size_t i = 0; i < m_apLevels.size(); ++i)
            if (m_apLevels[i] == a.back())
                return static_cast<int32_t>(i);
        // A child that is none of the current levels. No test expects -2, so this fails the
        // caller's comparison instead of passing for "none".
        return -2;
    }

    std::vector<CvxEntity*> m_apLevels;
};

TEST_F(LOD, PicksTheLevelByTheRangesAndTheLastCoversEverythingBeyond)
{
    struct Case
    {
        std::initializer_list<float> afRanges;
        int32_t cLevels;
        float fDistance;
        int32_t iShown;
    };
    // A range is an exclusive upper bound: 9.99 is still level 0, while exactly 10 is level 1. The
    // number of ranges passed is cut to the last level, so {10, 20} with two levels at distance 25
    // gives 1 instead of 2, and a single level is shown at 25 even though its range ends at 10.
    const Case aCases[] = {
        {{10, 20}, 3, 9.99f, 0}, {{10, 20}, 3, 10, 1}, {{10, 20}, 3, 25, 2},
        {{}, 2, 1000, 0},        {{10}, 1, 25, 0},     {{10, 20}, 2, 25, 1},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.fDistance);
        CvxAttrLOD* pLOD = NewLOD(c.afRanges, c.cLevels);
        BindViewerAt(0, 0, c.fDistance);
        EXPECT_EQ(Shown(pLOD), c.iShown);
    }
}

TEST_F(LOD, MeasuresFromItsCentreInItsOwnUnits)
{
    CvxAttrLOD* pLOD = NewLOD({4.9f, 5.1f}, 3);
    // The eye stays at the origin and the centre moves to z 5. The narrow band from 4.9 to 5.1
    // makes level 1 appear for a distance of about 5; measuring from the node's origin would give
    // 0 and level 0.
    pLOD->SetNamedPropertyValue(CvxString(u"Center"), CvxPropertyValueVector3D(CvxVector3D(0, 0, 5)));
    BindViewerAt(0, 0, 0);
    EXPECT_EQ(Shown(pLOD), 1); // D = 5

    // Below a parent that scales by 2, an eye at world z 30 is 15 away.
    CvxEntity* pScaled = NewNode();
    // The band from 14.9 to 15.1 catches 30 / 2 = 15. A distance left in world units would be 30
    // and pick level 2.
    new CvxAttrTestPlace(pScaled, CvxMatrix(2, 2, 2));
    CvxAttrLOD* pInner = NewLOD({14.9f, 15.1f}, 3, pScaled);
    BindViewerAt(0, 0, 30, 2.0);
    EXPECT_EQ(Shown(pInner), 1);
}

TEST_F(LOD, WithoutAViewerTheTreeStaysAsItIs)
{
    CvxAttrLOD* pLOD = NewLOD({10}, 2);
    // Nothing has been bound yet, so the pass links no level at all, not even the first.
    EXPECT_EQ(Shown(pLOD), -1);
    BindViewerAt(0, 0, 50);
    EXPECT_EQ(Shown(pLOD), 1);
    // The final 0 unbinds the viewpoint. The pass after it keeps level 1 linked instead of
    // clearing the tree.
    m_pBrowser->BindViewpoint(m_pBrowser->idViewpoint(), 2.0, 0);
    EXPECT_EQ(Shown(pLOD), 1);
}

// A LOD measures from the viewpoint's standard camera only: another kind of camera on the entity is no
// viewer.
TEST_F(LOD, TakesTheViewerFromTheStandardCameraOnly)
{
    CvxAttrLOD* pLOD = NewLOD({10}, 2);
    CvxEntity* pViewpoint = NewNode();
    CvxAttribute* pOther = AddAttribute(pViewpoint, u"Attributes/Camera/VRML");
    ASSERT_NE(pOther, nullptr);
    // At z 50 this camera would select level 1 if it counted as the viewer, so -1 below shows that
    // it was passed over.
    pOther->SetNamedPropertyValue(CvxString(u"Position"), CvxPropertyValueVector3D(CvxVector3D(0, 0, 50)));
    m_pBrowser->BindViewpoint(pViewpoint->EntityID(), 1.0, 1);
    EXPECT_EQ(Shown(pLOD), -1);
    AddAttribute(pViewpoint, u"Attributes/Camera/Standard");
    // The viewpoint is not bound again: the camera is looked up during the pass. The new one
    // stands at the origin, distance 0, so level 0 also shows that the other camera's z 50 is not
    // used.
    EXPECT_EQ(Shown(pLOD), 0);
}

TEST_F(LOD, NeverLinksItselfOrAnAncestorAsALevel)
{
    CvxEntity* pParent = NewNode();
    auto* pLOD = static_cast<CvxAttrLOD*>(AddAttribute(NewNode(pParent), u"Attributes/LOD/VRML"));
    // Level 0 is the LOD's parent and level 1 its own entity; linking either below the LOD would
    // close a cycle in the tree. With the range at 10, the eye at 1 selects the parent and the eye
    // at 20 the LOD itself, so both refusals are exercised.
    pLOD->SetImmediatePropertyValue(CvxPropertyValueEntityID(pParent->EntityID()),
                                    {CvxAttrLOD::kPropLevel, 0});
    pLOD->SetImmediatePropertyValue(CvxPropertyValueEntityID(pLOD->Entity()->EntityID()),
                                    {CvxAttrLOD::kPropLevel, 1});
    pLOD->SetImmediatePropertyValue(CvxPropertyValueFloat(10), {CvxAttrLOD::kPropRange, 0});
    BindViewerAt(0, 0, 1);
    pLOD->PreProcess(nullptr);
    BindViewerAt(0, 0, 20, 2.0);
    pLOD->PreProcess(nullptr);
    EXPECT_TRUE(Children(pLOD->Entity()).empty());
}

TEST_F(LOD, ListsGrowToTheElementAndNegativeIndicesTouchNothing)
{
    auto* pLOD = static_cast<CvxAttrLOD*>(AddAttribute(NewNode(), u"Attributes/LOD/VRML"));
    CvxPropertyValueFloat range(7.0f);
    // Even a read grows the list: asking for element 2 makes three elements, and the new one
    // overwrites the preset 7 with 0.
    pLOD->GetImmediatePropertyValue(&range, {CvxAttrLOD::kPropRange, 2});
    EXPECT_EQ(range.Float(), 0.0f);
    EXPECT_EQ(pLOD->afRanges().Count(), 3);
    // Starts as a non-null ID, so the null found afterwards must come from the grown element.
    CvxPropertyValueEntityID level(CvxEntityID(3, 4));
    pLOD->GetImmediatePropertyValue(&level, {CvxAttrLOD::kPropLevel, 1});
    EXPECT_TRUE(level.EntityID().IsNull());
    // -2 names no element: nothing is read, written or grown.
    CvxPropertyValueFloat untouched(7.0f);
    pLOD->GetImmediatePropertyValue(&untouched, {CvxAttrLOD::kPropRange, -2});
    pLOD->SetImmediatePropertyValue(CvxPropertyValueFloat(1.0f), {CvxAttrLOD::kPropRange, -2});
    EXPECT_EQ(untouched.Float(), 7.0f);
    EXPECT_EQ(pLOD->afRanges().Count(), 3);
    // A count past the element cap is refused, not allocated.
    EXPECT_THROW(
        pLOD->SetImmediatePropertyValue(CvxPropertyValueInt(kMaxElements + 1), {CvxAttrLOD::kPropNumRanges}),
        XvxPropertyValue);
    // Element access grows a list to index + 1, which for INT32_MAX does not fit an int32_t; the
    // write has to throw before that sum is used as a size.
    EXPECT_THROW(
        pLOD->SetImmediatePropertyValue(CvxPropertyValueFloat(1), {CvxAttrLOD::kPropRange, INT32_MAX}),
        XvxPropertyValue);
}

class Switch : public LevelsTest
{
protected:
    CvxAttrSwitch* NewSwitch(int32_t cChoices)
    {
        auto* pSwitch = static_cast<CvxAttrSwitch*>(AddAttribute(NewNode(), u"Attributes/Switch/VRML"));
        m_apChoices = AddEntities(pSwitch, CvxAttrSwitch::kPropChoice, cChoices);
        return pSwitch;
    }
    // Writing the property updates the tree at once, so the Switch tests need no PreProcess()
    // before they look at the children.
    static void Choose(CvxAttrSwitch* p, int32_t i)
    {
        p->SetNamedPropertyValue(CvxString(u"WhichChoice"), CvxPropertyValueInt(i));
    }

    std::vector<CvxEntity*> m_apChoices;
};

TEST_F(Switch, OnlyTheChosenEntityHangsBelowIt)
{
    CvxAttrSwitch* pSwitch = NewSwitch(3);
    // Linked directly and not listed as a choice: the Switch may remove what it linked itself, but
    // this child has to survive every change.
    CvxEntity* pOwnChild = NewNode(pSwitch->Entity());
    Choose(pSwitch, 1);
    EXPECT_EQ(Children(pSwitch->Entity()), (std::vector<CvxEntity*>{pOwnChild, m_apChoices[1]}));
    Choose(pSwitch, 2);
    EXPECT_EQ(Children(pSwitch->Entity()), (std::vector<CvxEntity*>{pOwnChild, m_apChoices[2]}));
    // Both sides of the valid range 0 to 2: either value takes the shown choice away and puts
    // nothing in its place.
    for (int32_t i : {-1, 3})
    {
        Choose(pSwitch, i);
        EXPECT_EQ(Children(pSwitch->Entity()), std::vector<CvxEntity*>{pOwnChild}) << i;
    }
}

TEST_F(Switch, TheSameChoiceAgainTouchesNothingAndMinusOneThenTheChoiceRefreshes)
{
    CvxAttrSwitch* pSwitch = NewSwitch(2);
    Choose(pSwitch, 0);
    // The choices change afterwards, as when a file gives whichChoice first: the tree waits for the refresh.
    pSwitch->SetImmediatePropertyValue(CvxPropertyValueEntityID(m_apChoices[1]->EntityID()),
                                       {CvxAttrSwitch::kPropChoice, 0});
    Choose(pSwitch, 0);
    EXPECT_EQ(Children(pSwitch->Entity()), std::vector<CvxEntity*>{m_apChoices[0]});
    // Moving to -1 is a real change, so it unlinks the shown entity; the 0 after it is then a
    // change too and reads the list afresh. Writing 0 twice would be skipped as no change.
    Choose(pSwitch, -1);
    Choose(pSwitch, 0);
    // The entity it showed before goes, although the list no longer names it.
    EXPECT_EQ(Children(pSwitch->Entity()), std::vector<CvxEntity*>{m_apChoices[1]});
}

TEST_F(Switch, ADuplicateChoosesAmongTheCopies)
{
    CvxAttrSwitch* pSwitch = NewSwitch(2);
    Choose(pSwitch, 1);
    CvxRenumber renumber;
    // Copies the entity with what hangs below it at this moment, which includes the chosen entity
    // but not the unchosen one in the library node.
    CvxEntity* pCopy = pSwitch->Entity()->DuplicateEntity(renumber);
    pCopy->LinkLastChild(m_pWorld->pentRoot());
    // Turns the IDs held in the copied list from the originals to their copies. Before this step
    // the duplicate's choice 1 would still name the original entity.
    pCopy->RenumberAll(renumber);
    auto* pSwitchCopy = static_cast<CvxAttrSwitch*>(pCopy->FindAttributeType(CvxAttrSwitch::m_Type));
    ASSERT_NE(pSwitchCopy, nullptr);
    const std::vector<CvxEntity*> aChildren = Children(pCopy);
    // Fatal on failure, because element 0 is read right below.
    ASSERT_EQ(aChildren.size(), 1u);
    EXPECT_NE(aChildren[0], m_apChoices[1]);
    EXPECT_EQ(pSwitchCopy->aidChoices().At(1), aChildren[0]->EntityID());
    // The choice not in the tree was not copied and keeps its ID.
    EXPECT_EQ(pSwitchCopy->aidChoices().At(0), m_apChoices[0]->EntityID());
    EXPECT_EQ(pSwitchCopy->WhichChoice(), 1);
}

TEST_F(Switch, NeverLinksItsOwnAncestor)
{
    CvxEntity* pParent = NewNode();
    auto* pSwitch = static_cast<CvxAttrSwitch*>(AddAttribute(NewNode(pParent), u"Attributes/Switch/VRML"));
    pSwitch->SetImmediatePropertyValue(CvxPropertyValueEntityID(pParent->EntityID()),
                                       {CvxAttrSwitch::kPropChoice, 0});
    // The choice names the Switch's parent, and linking it would make the parent its own
    // descendant. The choice is accepted as a value but leaves the tree as it was.
    Choose(pSwitch, 0);
    EXPECT_TRUE(Children(pSwitch->Entity()).empty());
}

class Anchor : public GroupingTest
{
protected:
    CvxAttrVRMLAnchor* NewAnchor()
    {
        return static_cast<CvxAttrVRMLAnchor*>(AddAttribute(NewNode(), u"Attributes/Storage/Anchor/VRML"));
    }
    static int32_t Count(CvxAttrVRMLAnchor* p, int32_t id)
    {
        CvxPropertyValueInt n;
        // Element -1 of a string list stands for its length: reading it gives the count, and
        // writing an int to it resizes the list.
        p->GetImmediatePropertyValue(&n, {id, -1});
        return n.Int();
    }
};

TEST_F(Anchor, KeepsTwoStringListsThatGrowToTheElement)
{
    CvxAttrVRMLAnchor* pAnchor = NewAnchor();
    EXPECT_EQ(Count(pAnchor, CvxAttrVRMLAnchor::kPropURL), 0);
    EXPECT_EQ(Count(pAnchor, CvxAttrVRMLAnchor::kPropParameter), 0);
    // Writing element 3 of an empty list makes four elements; the skipped ones hold default
    // strings, as element 2 shows.
    pAnchor->SetImmediatePropertyValue(CvxPropertyValueString(CvxString(u"b.wrl")),
                                       {CvxAttrVRMLAnchor::kPropURL, 3});
    EXPECT_EQ(Count(pAnchor, CvxAttrVRMLAnchor::kPropURL), 4);
    EXPECT_EQ(pAnchor->astrURL().At(2), CvxString());
    EXPECT_EQ(pAnchor->astrURL().At(3), CvxString(u"b.wrl"));
    pAnchor->SetImmediatePropertyValue(CvxPropertyValueInt(0), {CvxAttrVRMLAnchor::kPropURL, -1});
    EXPECT_EQ(Count(pAnchor, CvxAttrVRMLAnchor::kPropURL), 0);

    // Reading past the end grows the list; a stale string never reappears.
    pAnchor->SetImmediatePropertyValue(CvxPropertyValueInt(1), {CvxAttrVRMLAnchor::kPropParameter, -1});
    CvxPropertyValueString s(CvxString(u"x"));
    pAnchor->GetImmediatePropertyValue(&s, {CvxAttrVRMLAnchor::kPropParameter, 2});
    EXPECT_EQ(s.String(), CvxString());
    EXPECT_EQ(Count(pAnchor, CvxAttrVRMLAnchor::kPropParameter), 3);

    CvxRenumber renumber;
    std::unique_ptr<CvxAttribute> pCopy(pAnchor->Duplicate(renumber));
    // The duplicate keeps the length reached through reading, not just elements that were written.
    EXPECT_EQ(static_cast<CvxAttrVRMLAnchor*>(pCopy.get())->astrParameter().Count(), 3);
}

} // namespace
} // namespace Quillomere::Test
