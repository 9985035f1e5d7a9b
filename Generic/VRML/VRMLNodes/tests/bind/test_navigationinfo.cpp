// The NavigationInfo attribute: its settings after creation, the avatar-size array addressed by count and
// element, the headlight stored as a switch, the speed written through the navigation interface without a
// change stamp, and duplicates that own their avatar sizes.
#include "VRMLNodes/tests/bind/bind_fixture.h"

#include "Core/model/interface.h"
#include "Core/model/renumber.h"

namespace Quillomere::Test
{
namespace
{

using Nav = CvxAttrNavigationInfo;

// Exercises the node mostly through property paths, as text or as IDs, and checks the outcome
// against its direct accessors and its change stamp. SetUp gives each test a new node on the
// fixture's entity, so no test depends on another. The avatar sizes follow one rule throughout:
// the count comes first, and index -1 stands for the count itself. A property write moves the
// change stamp even when nothing is stored, while the navigation interface sets the speed without
// moving it.
class NavigationInfoTest : public BindTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because Make puts the node on the entity it prepares.
        BindTest::SetUp();
        m_pNav = Make<Nav>();
    }
    Nav* m_pNav = nullptr;
};

TEST_F(NavigationInfoTest, ANewNodeHasTheVRMLDefaults)
{
    EXPECT_EQ(GetInt(*m_pNav, u"HeadLight"), 1);
    EXPECT_EQ(GetFloat(*m_pNav, u"Speed"), 1.0f);
    EXPECT_EQ(GetInt(*m_pNav, u"MoveType"), 1);
    // In VRML a visibility limit of 0 means there is no limit.
    EXPECT_EQ(GetFloat(*m_pNav, u"VisibilityLimit"), 0.0f);
    EXPECT_EQ(GetInt(*m_pNav, u"NumAvatarSizes"), 0);
    EXPECT_EQ(m_pNav->Entity(), m_pEntity);
    EXPECT_EQ(m_pNav->Type(), Nav::m_Type);
}

// The paths by which the browser reads the bound node.
TEST_F(NavigationInfoTest, TheBrowsersReadsAnswerOnANodeWithoutAvatarSizes)
{
    // Index -1 is the count, read as an integer; here it is 0 because a new node has no sizes.
    EXPECT_EQ(GetInt(*m_pNav, u"AvatarSize[-1]"), 0);
    EXPECT_EQ(GetFloat(*m_pNav, u"AvatarSize[0]"), 0.0f);
    EXPECT_EQ(GetInt(*m_pNav, u"NumAvatarSizes"), 0) << "reading an element does not grow the array";
    SetFloat(*m_pNav, u"VisibilityLimit", 250.0f);
    EXPECT_EQ(GetFloat(*m_pNav, u"VisibilityLimit"), 250.0f);
}

TEST_F(NavigationInfoTest, AvatarSizesAreAddressedByCountThenElement)
{
    SetInt(*m_pNav, u"NumAvatarSizes", 3);
    SetFloat(*m_pNav, u"AvatarSize[2]", 1.6f);
    EXPECT_EQ(GetFloat(*m_pNav, u"AvatarSize[2]"), 1.6f);
    EXPECT_EQ(GetInt(*m_pNav, u"AvatarSize[-1]"), 3);
    // Elements 0 and 1 were never written; setting the count to 3 made them, with the value 0.
    EXPECT_EQ(GetFloat(*m_pNav, u"AvatarSize[0]"), 0.0f);

    // Element 3 of three is outside: nothing is stored, the array keeps its size, the stamp moves all the
    // same.
    const uint32_t uBefore = m_pNav->LastChange();
    SetFloat(*m_pNav, u"AvatarSize[3]", 9.0f);
    EXPECT_EQ(GetInt(*m_pNav, u"NumAvatarSizes"), 3);
    EXPECT_EQ(GetFloat(*m_pNav, u"AvatarSize[3]"), 0.0f);
    EXPECT_GT(m_pNav->LastChange(), uBefore);

    // The count through index -1 as well; sizes that come back after shrinking start at 0.
    SetInt(*m_pNav, u"AvatarSize[-1]", 1);
    SetInt(*m_pNav, u"NumAvatarSizes", 3);
    // This element held 1.6 before the array shrank to 1; growing it again must not bring the old
    // value back.
    EXPECT_EQ(GetFloat(*m_pNav, u"AvatarSize[2]"), 0.0f);
    EXPECT_EQ(&m_pNav->AvatarSizes(), &m_pNav->AvatarSizes()) << "the array itself, not a copy";
    EXPECT_EQ(m_pNav->AvatarSizes().Count(), 3);
}

TEST_F(NavigationInfoTest, ANegativeIndexReadsZeroAndWritesNothing)
{
    SetInt(*m_pNav, u"NumAvatarSizes", 2);
    SetFloatAt(*m_pNav, {Nav::kPropAvatarSize, 0}, 0.25f);
    // -1 is left out because it addresses the count: writing 5 there would resize the array.
    // INT32_MIN is included as the one value whose negation overflows.
    for (const int32_t i : {-2, -1000, INT32_MIN})
    {
        SetFloatAt(*m_pNav, {Nav::kPropAvatarSize, i}, 5.0f);
        EXPECT_EQ(GetFloatAt(*m_pNav, {Nav::kPropAvatarSize, i}), 0.0f) << i;
    }
    EXPECT_EQ(GetInt(*m_pNav, u"NumAvatarSizes"), 2);
    EXPECT_EQ(GetFloat(*m_pNav, u"AvatarSize[0]"), 0.25f);
}

TEST_F(NavigationInfoTest, ACountPastTheElementCapIsRefused)
{
    SetInt(*m_pNav, u"NumAvatarSizes", 2);
    // The first count past the cap goes through the named property, and the largest integer
    // through index -1, so both ways to the count are refused. The count of 2 read afterwards
    // shows that a refused write leaves the array as it was.
    EXPECT_THROW(SetInt(*m_pNav, u"NumAvatarSizes", kMaxElements + 1), XvxPropertyValueIndex);
    EXPECT_THROW(SetInt(*m_pNav, u"AvatarSize[-1]", INT32_MAX), XvxPropertyValueIndex);
    EXPECT_EQ(GetInt(*m_pNav, u"NumAvatarSizes"), 2);
}

TEST_F(NavigationInfoTest, HeadLightIsStoredAsASwitch)
{
    struct SvxCase
    {
        int32_t iWritten;
        int32_t iRead;
    };
    // Whatever is not 0 reads back as 1. INT32_MIN tells this rule from two near ones: a test for
    // "greater than 0" or of the lowest bit would give 0 for it.
    for (const SvxCase& c : {SvxCase{5, 1}, {0, 0}, {1, 1}, {-1, 1}, {INT32_MIN, 1}})
    {
        SetInt(*m_pNav, u"HeadLight", c.iWritten);
        EXPECT_EQ(GetInt(*m_pNav, u"HeadLight"), c.iRead) << c.iWritten;
    }
}

TEST_F(NavigationInfoTest, MoveTypeKeepsAnyInteger)
{
    SetInt(*m_pNav, u"MoveType", -17);
    EXPECT_EQ(GetInt(*m_pNav, u"MoveType"), -17);
}

TEST_F(NavigationInfoTest, SetSpeedThroughTheInterfaceTakesNoChangeStamp)
{
    auto* pInterface = static_cast<CvxNavInfoInterface*>(
        CvxAttributeInterfaceBase::ResolveInterface(m_pNav, CvxNavInfoInterface::Type()));
    ASSERT_NE(pInterface, nullptr);
    // Both stamps are taken before the call: the node's own and the program-wide one. Code that
    // looks for changes by comparing stamps will not notice a speed set through the interface.
    const uint32_t uAttribute = m_pNav->LastChange();
    const uint32_t uCore = CvxCore::CurrentChange();
    pInterface->SetSpeed(2.5f, nullptr);
    EXPECT_EQ(pInterface->Speed(nullptr), 2.5f);
    EXPECT_EQ(GetFloat(*m_pNav, u"Speed"), 2.5f);
    EXPECT_EQ(m_pNav->LastChange(), uAttribute);
    EXPECT_EQ(CvxCore::CurrentChange(), uCore);

    // A property write moves both on, whatever it writes.
    SetFloat(*m_pNav, u"Speed", 3.0f);
    EXPECT_GT(m_pNav->LastChange(), uAttribute);
    // A property write draws a new program-wide stamp and gives it to the node, so the two are
    // equal right afterwards.
    EXPECT_EQ(m_pNav->LastChange(), CvxCore::CurrentChange());
}

TEST_F(NavigationInfoTest, ADuplicateOwnsItsAvatarSizes)
{
    SetInt(*m_pNav, u"NumAvatarSizes", 3);
    SetFloat(*m_pNav, u"AvatarSize[1]", 1.6f);
    SetInt(*m_pNav, u"HeadLight", 0);
    SetFloat(*m_pNav, u"Speed", 4.0f);
    SetInt(*m_pNav, u"MoveType", 3);
    SetFloat(*m_pNav, u"VisibilityLimit", 80.0f);

    CvxRenumber renumber;
    auto* pCopy = static_cast<Nav*>(m_pNav->Duplicate(renumber));
    // The test links the copy to the entity itself, after Duplicate has returned it.
    m_pEntity->LinkAttribute(pCopy);
    int32_t idMapped = 0;
    // Duplicate has entered the pair of old and new attribute IDs in the renumber table; the
    // lookup returns true and hands back the copy's ID.
    EXPECT_TRUE(renumber.RenumberAttributeID(m_pNav->AttributeID().ID(), idMapped));
    EXPECT_EQ(idMapped, pCopy->AttributeID().ID());

    EXPECT_EQ(GetFloat(*pCopy, u"AvatarSize[1]"), 1.6f);
    EXPECT_EQ(GetInt(*pCopy, u"HeadLight"), 0);
    EXPECT_EQ(GetFloat(*pCopy, u"Speed"), 4.0f);
    EXPECT_EQ(GetInt(*pCopy, u"MoveType"), 3);
    EXPECT_EQ(GetFloat(*pCopy, u"VisibilityLimit"), 80.0f);

    // With a shared array, these two writes would leave the original with a count of 1 and 7.0 in
    // element 0.
    SetInt(*pCopy, u"NumAvatarSizes", 1);
    SetFloat(*pCopy, u"AvatarSize[0]", 7.0f);
    EXPECT_EQ(GetInt(*m_pNav, u"NumAvatarSizes"), 3);
    EXPECT_EQ(GetFloat(*m_pNav, u"AvatarSize[0]"), 0.0f);
    EXPECT_EQ(GetFloat(*m_pNav, u"AvatarSize[1]"), 1.6f);
}

TEST_F(NavigationInfoTest, OtherIDsReadNothingAndWriteOnlyTheStamp)
{
    // -3 is a marker: if it is still there after the read, the unknown ID left the caller's value
    // untouched instead of setting it to 0.
    CvxPropertyValueFloat value(-3.0f);
    m_pNav->GetImmediatePropertyValue(&value, {99});
    EXPECT_EQ(value.Float(), -3.0f);
    const uint32_t uBefore = m_pNav->LastChange();
    m_pNav->SetImmediatePropertyValue(CvxPropertyValueFloat(1.0f), {99});
    EXPECT_GT(m_pNav->LastChange(), uBefore);
}

} // namespace
} // namespace Quillomere::Test
