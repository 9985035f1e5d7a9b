// Descriptions: the ID table, property indexes, description kinds and the property path parser.
#include "Core/tests/entity_fixture.h"

#include "Core/model/propvalue.h"

#include <climits>

namespace Quillomere::Test
{
namespace
{

using CvxDescriptionTest = CvxTypeModelTest;

// Checks how descriptions index their properties and how a text path becomes a list of property
// IDs. Most tests build a small description on the shared fixture, hang properties below it by
// constructing them, and compare slots, lookups and usage masks with tables of expected values.
// Others follow the running counter that gives each description its ID, the lookups by kind over
// it, the table of interfaces and the factories. CvxPathTest sets up one description of mixed
// shapes and feeds paths to GetPropertyValueID, which extends the ID array it is handed.
// Descriptions made by hand are entered in m_apEntries, and a test that destroys one itself takes
// it out of that list first.
std::vector<int32_t> IDs(const CvxContiguousArray<int32_t>& a)
{
    return std::vector<int32_t>(a.Data(), a.Data() + a.Count());
}

// The slots of an index, as the IDs of the properties in them (INT_MIN for an empty slot).
std::vector<int32_t> SlotIDs(const CvxAttributePropertyIndex& index)
{
    std::vector<int32_t> v;
    for (int32_t i = 0; i < index.Slots().Count(); ++i)
    {
        const CvxAttributeProperty* p = index.Slots().Data()[i];
        // Property IDs may be negative (-29 and -20 occur below), so neither 0 nor -1 could mark a
        // gap. INT_MIN is not the ID of a property in these cases.
        v.push_back(p != nullptr ? p->ID() : INT_MIN);
    }
    return v;
}

// Must stay the value SlotIDs writes for a null slot, or the expected tables no longer match.
constexpr int32_t kEmpty = INT_MIN;

// A property sits in slot ID minus base, where the base is the lowest ID added and the table ends
// at the highest. IDs 5, 3 and 9 give base 3 and seven slots, with 5 in slot 2 and 9 in slot 6. In
// the second case 9 comes first, so the base has to move down twice and the properties already
// placed must move with it. IDs from -29 to 1 need 31 slots, with -20 in slot 9.
TEST_F(CvxDescriptionTest, IndexPlacesPropertiesByIDWhateverTheOrderOfArrival)
{
    struct SvxCase
    {
        std::vector<int32_t> added;
        int32_t idBase;
        std::vector<int32_t> slots;
    };
    const SvxCase cases[] = {
        {{5, 3, 9}, 3, {3, kEmpty, 5, kEmpty, kEmpty, kEmpty, 9}},
        {{9, 5, 3}, 3, {3, kEmpty, 5, kEmpty, kEmpty, kEmpty, 9}},
        {{-29, -20, 1}, -29, {-29,    kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                              kEmpty, -20,    kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                              kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                              kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, 1}},
        {{7}, 7, {7}},
        {{4, 4}, 4, {4}},
    };
    for (const SvxCase& c : cases)
    {
        // A new description for each case, since the base has to start from kEmptyBase and not
        // from the IDs of the case before.
        CvxAttributeDescription* pDescription = NewAttributeDescription();
        EXPECT_EQ(pDescription->BaseID(), CvxAttributePropertyIndex::kEmptyBase);
        // The constructor hangs the property below its description and puts it into the index, so
        // no call to add it follows and the pointer need not be kept.
        for (int32_t id : c.added)
            new CvxAttributeProperty(pDescription, u"P", evxPropInt, evxUsageAll, id);
        EXPECT_EQ(pDescription->BaseID(), c.idBase);
        EXPECT_EQ(SlotIDs(*pDescription), c.slots);
    }
}

// A slot holds one pointer while the tree holds both properties. Removal therefore has to compare
// the pointer in the slot with the property that is going, not just the ID: clearing by ID alone
// would lose pSecond when pFirst is destroyed.
TEST_F(CvxDescriptionTest, LaterPropertyWithSameIDReplacesEarlierInIndexButBothStayInTree)
{
    CvxAttributeDescription* pDescription = NewAttributeDescription();
    auto* pFirst = new CvxAttributeProperty(pDescription, u"First", evxPropInt, evxUsageAll, 4);
    auto* pSecond = new CvxAttributeProperty(pDescription, u"Second", evxPropInt, evxUsageAll, 4);
    EXPECT_EQ(pDescription->pProperty(4), pSecond);
    EXPECT_EQ(pDescription->PropertyRoot().NumChildren(), 2);
    // Destroying the replaced one leaves the index alone; destroying the indexed one empties its slot.
    delete pFirst;
    EXPECT_EQ(pDescription->pProperty(4), pSecond);
    delete pSecond;
    EXPECT_EQ(pDescription->pProperty(4), nullptr);
}

TEST_F(CvxDescriptionTest, MethodsAreLinkedButNotIndexed)
{
    CvxInterfaceDescription* pInterface = new CvxInterfaceDescription(u"Interfaces/TypeModelTest/Methods",
                                                                      u"MethodsInterface", nullptr, nullptr);
    // New entries go to the front of the list, so the newest description comes first.
    m_apEntries.insert(m_apEntries.begin(), pInterface);
    auto* pMethod = new CvxAttributeMethod(pInterface, u"Generate", u"MethodsInterface@Generate");
    EXPECT_EQ(pMethod->Type(), evxPropMethod);
    EXPECT_EQ(pMethod->ID(), 0);
    EXPECT_EQ(pMethod->Usage(), evxUsageNotSaved);
    EXPECT_EQ(Text(pMethod->strHXLName()), "MethodsInterface@Generate");
    EXPECT_EQ(pInterface->Properties().This(), pMethod);
    // The method reports ID 0, so if it were indexed it would be found here and the base below
    // would have become 0.
    EXPECT_EQ(pInterface->pProperty(0), nullptr);
    EXPECT_EQ(pInterface->BaseID(), CvxAttributePropertyIndex::kEmptyBase);
    EXPECT_TRUE(pInterface->UsedFor(1));
    EXPECT_FALSE(pInterface->UsedFor(2));
}

// With a single property of ID 5 the table is one slot long, so 4 and 6 are the nearest misses on
// either side. The extremes test the range check itself: INT_MIN minus the base 5 does not fit an
// int32_t, so a lookup may not depend on that subtraction.
TEST_F(CvxDescriptionTest, LookUpOutsideTheSlotsIsNull)
{
    CvxAttributeDescription* pDescription = NewAttributeDescription();
    new CvxAttributeProperty(pDescription, u"P", evxPropInt, evxUsageAll, 5);
    for (int32_t id : {INT_MIN, -1, 4, 6, INT_MAX})
        EXPECT_EQ(pDescription->pProperty(id), nullptr) << id;
    // An index that has never held a property answers null even at its "base".
    EXPECT_EQ(NewAttributeDescription()->pProperty(CvxAttributePropertyIndex::kEmptyBase), nullptr);
}

// Each property is an index of its own for the properties below it. The description's index holds
// only 9 and the group's holds only 7, so a lookup answers for one level, and pParentIndex leads
// one level up.
TEST_F(CvxDescriptionTest, SubPropertiesAreIndexedBelowTheirParent)
{
    CvxAttributeDescription* pDescription = NewAttributeDescription();
    auto* pGroup = new CvxAttributeProperty(pDescription, u"Current", evxPropGroup, -2, 9);
    auto* pPosition = new CvxAttributeProperty(pGroup, u"Position", evxPropVector3D, -2, 7);
    EXPECT_EQ(pGroup->pProperty(7), pPosition);
    EXPECT_EQ(pDescription->pProperty(7), nullptr);
    EXPECT_EQ(pPosition->pParentIndex(), pGroup);
    EXPECT_EQ(pGroup->pParentIndex(), pDescription);
    EXPECT_EQ(pGroup->Child(), pPosition);
    // Destroying the group takes its sub-properties and its own slot with it.
    delete pGroup;
    EXPECT_EQ(pDescription->pProperty(9), nullptr);
    EXPECT_EQ(pDescription->Properties().This(), nullptr);
}

// A type code is a base type plus flags. 34 is 32 + 2, an array of base type 2; 77 is 64 + 13,
// read-only with base type 13; 128 is the compact flag alone, which leaves base type 0. The
// accessors must separate these parts without one flag showing up in another's answer.
TEST_F(CvxDescriptionTest, TypeCodeAccessors)
{
    struct SvxCase
    {
        int32_t type;
        int32_t base;
        bool fArray, fReadOnly, fCompact;
    };
    const SvxCase cases[] = {
        {5, 5, false, false, false},  {34, 2, true, false, false},  {77, 13, false, true, false},
        {73, 9, false, true, false},  {128, 0, false, false, true}, {45, 13, true, false, false},
        {79, 15, false, true, false},
    };
    CvxAttributeDescription* pDescription = NewAttributeDescription();
    int32_t id = 0;
    for (const SvxCase& c : cases)
    {
        // The ID goes up for each case so that no property replaces another in the index. The last
        // argument is what Index() gives back.
        auto* p = new CvxAttributeProperty(pDescription, u"P", c.type, 1, ++id, 3);
        EXPECT_EQ(p->BaseType(), c.base) << c.type;
        EXPECT_EQ(p->IsArray(), c.fArray) << c.type;
        EXPECT_EQ(p->IsReadOnly(), c.fReadOnly) << c.type;
        EXPECT_EQ(p->IsCompact(), c.fCompact) << c.type;
        EXPECT_EQ(p->Index(), 3);
    }
}

// --- description IDs -------------------------------------------------------------------------------------

TEST_F(CvxDescriptionTest, EveryDescriptionTakesTheNextIDWhateverItsKind)
{
    // Asking for the next ID does not use it up, so the first description made after this line
    // gets exactly this value.
    const int32_t idFirst = CvxDescription::NextID();
    CvxAttributeDescription* pAttribute = NewAttributeDescription();
    auto* pComponent = new CvxAttributeComponentDescription(u"AttributeComponents/TypeModelTest/C", u"C",
                                                            nullptr, nullptr, nullptr);
    m_apEntries.insert(m_apEntries.begin(), pComponent);
    auto* pInterface =
        new CvxInterfaceDescription(u"Interfaces/TypeModelTest/I", u"IInterface", nullptr, nullptr);
    m_apEntries.insert(m_apEntries.begin(), pInterface);

    EXPECT_EQ(pAttribute->ID(), idFirst);
    EXPECT_EQ(pComponent->ID(), idFirst + 1);
    EXPECT_EQ(pInterface->ID(), idFirst + 2);

    // The base class finds a description of whatever kind, while each derived class answers null
    // when the ID belongs to another kind. The component at idFirst + 1 is therefore found by the
    // base class and its own class, but not by CvxAttributeDescription.
    EXPECT_EQ(CvxDescription::TranslateID(idFirst + 1), pComponent);
    EXPECT_EQ(CvxAttributeDescription::TranslateID(idFirst), pAttribute);
    EXPECT_EQ(CvxAttributeDescription::TranslateID(idFirst + 1), nullptr);
    EXPECT_EQ(CvxAttributeComponentDescription::TranslateID(idFirst + 1), pComponent);
    EXPECT_EQ(CvxAttributeComponentDescription::TranslateID(idFirst + 2), nullptr);
    EXPECT_EQ(CvxInterfaceDescription::TranslateID(idFirst + 2), pInterface);
    EXPECT_EQ(CvxInterfaceDescription::TranslateID(idFirst), nullptr);
}

TEST_F(CvxDescriptionTest, TranslateIDAnswersNullForIDsNeverGivenOrGone)
{
    // The first ID not yet given, and so the lowest positive one that must be refused.
    const int32_t idNext = CvxDescription::NextID();
    // None of these may grow the table: INT_MAX would ask for billions of slots.
    for (int32_t id : {INT_MIN, -1, idNext, idNext + 1, INT_MAX})
        EXPECT_EQ(CvxDescription::TranslateID(id), nullptr) << id;

    CvxAttributeDescription* pDescription = NewAttributeDescription();
    const int32_t id = pDescription->ID();
    // The entry just made stands at the front. It leaves the list before it is destroyed, so that
    // the list keeps no pointer to a description that is gone.
    m_apEntries.erase(m_apEntries.begin());
    DeleteEntry(pDescription);
    EXPECT_EQ(CvxDescription::TranslateID(id), nullptr);
    // IDs are never given twice.
    EXPECT_EQ(NewAttributeDescription()->ID(), id + 1);
}

// The constructor must find out that the path is taken before it draws an ID. Otherwise the
// counter would have moved on, or the table would have an entry for an object that was never
// completed.
TEST_F(CvxDescriptionTest, RefusedPathTakesNoID)
{
    CvxAttributeDescription* pDescription = NewAttributeDescription();
    const CvxString strPath = pDescription->strFullName();
    const int32_t idNext = CvxDescription::NextID();
    // When a constructor throws, new frees the memory itself, so there is no pointer to keep and
    // nothing to enter in m_apEntries.
    EXPECT_THROW(new CvxAttributeDescription(strPath, u"Again", u"Again", nullptr, nullptr, nullptr),
                 XvxRegistry);
    EXPECT_EQ(CvxDescription::NextID(), idNext);
    EXPECT_EQ(CvxDescription::TranslateID(pDescription->ID()), pDescription);
}

TEST_F(CvxDescriptionTest, EntityDescriptionIsTheFirstDescription)
{
    const CvxAttributeDescription* pEntity = CvxAttributeDescription::TranslateID(0);
    ASSERT_NE(pEntity, nullptr);
    EXPECT_EQ(CvxEntity::TypeID(), 0);
    EXPECT_EQ(Text(pEntity->strFullName()), "Attributes/Entity");
    EXPECT_EQ(Text(pEntity->strTag()), "Entity");
    EXPECT_EQ(Text(pEntity->strUserName()), "Entity");
    struct SvxCase
    {
        const char* pszName;
        int32_t type, usage, id;
    };
    // The rows stand in the order of the tree, which is not the order of the IDs: 8 comes before
    // 7. The iterator below moves in step with them, so a property inserted in the middle shifts
    // every row after it.
    const SvxCase expected[] = {
        {"Name", 5, 1, -29},      {"Entity", 77, 1, -20},           {"Parent", 77, 1, 1},
        {"FirstChild", 77, 1, 3}, {"TransformFromWorld", 73, 1, 8}, {"TransformToWorld", 73, 1, 7},
        {"World", 79, 1, 9}};
    CvxChildIterator<CvxAttributeProperty> it = pEntity->Properties();
    for (const SvxCase& c : expected)
    {
        const CvxAttributeProperty* p = it.This();
        ASSERT_NE(p, nullptr) << c.pszName;
        EXPECT_EQ(Text(p->Name()), c.pszName);
        EXPECT_EQ(p->Type(), c.type) << c.pszName;
        EXPECT_EQ(p->Usage(), c.usage) << c.pszName;
        EXPECT_EQ(p->ID(), c.id) << c.pszName;
        EXPECT_EQ(p->Index(), 1) << c.pszName;
        EXPECT_EQ(pEntity->pProperty(c.id), p) << c.pszName;
        it.Next();
    }
    // The iterator must be used up after the last row, so a property added to the entity without a
    // row here is noticed.
    EXPECT_EQ(it.This(), nullptr);
    // Only the scripts' and editors' bit is set: no scene file stores an entity's own properties.
    EXPECT_TRUE(pEntity->UsedFor(1));
    EXPECT_FALSE(pEntity->UsedFor(2 | 4));
}

// UsedFor looks at two sources, the description's own mask and the usage of the properties
// directly below it. One match in either is enough.
TEST_F(CvxDescriptionTest, AttributeDescriptionUsedForOwnMaskOrAnyTopLevelProperty)
{
    auto* pOwn = new CvxAttributeDescription(u"Attributes/TypeModelTest/Masked", u"M", u"M", 4, nullptr,
                                             nullptr, nullptr);
    m_apEntries.insert(m_apEntries.begin(), pOwn);
    EXPECT_EQ(pOwn->Usage(), 4);
    EXPECT_TRUE(pOwn->UsedFor(4));
    EXPECT_FALSE(pOwn->UsedFor(2));

    CvxAttributeDescription* pByProperty = NewAttributeDescription();
    // Even a mask with all bits set finds nothing while the description has neither a mask of its
    // own nor a property.
    EXPECT_FALSE(pByProperty->UsedFor(-1));
    // The group has usage 1 and the property below it usage 2, so asking for 2 could only succeed
    // by looking into the group.
    auto* pGroup = new CvxAttributeProperty(pByProperty, u"G", evxPropGroup, 1, 1);
    new CvxAttributeProperty(pGroup, u"Deep", evxPropInt, 2, 2);
    // Sub-properties do not count.
    EXPECT_FALSE(pByProperty->UsedFor(2));
    new CvxAttributeProperty(pByProperty, u"Saved", evxPropInt, evxUsageAllButNotSaved, 3);
    EXPECT_TRUE(pByProperty->UsedFor(2));
}

// --- interfaces and factories ----------------------------------------------------------------------------

struct SvxInterface17
{
    // The interface ID of an entry made over this type: the entry ends up in slot 17 of a
    // description's table.
    inline static int32_t m_Type = 17;
};
// Lower than 17 and added after it, so its entry has to go into a gap of a table that is already
// long enough.
struct SvxInterface3
{
    inline static int32_t m_Type = 3;
};

// The interface ID is used directly as the slot number, without a base as in the property index.
// IDs 17 and 3 make a table of 18 slots, 0 to 17, in which the other 16 are null.
TEST_F(CvxDescriptionTest, AddInterfaceStoresEntryAtItsInterfaceID)
{
    CvxAttributeDescription* pDescription = NewAttributeDescription();
    EXPECT_EQ(pDescription->FindInterface(0), nullptr);
    auto* p17 = new CvxAttributeInterface<SvxInterface17>(u"AttrInterfaces/TypeModelTest/I17", nullptr,
                                                          nullptr, pDescription->ID(), nullptr, nullptr);
    auto* p3 = new CvxAttributeInterface<SvxInterface3>(u"AttrInterfaces/TypeModelTest/I3", nullptr, nullptr,
                                                        pDescription->ID(), nullptr, nullptr);
    // These two go to the back of the list, behind the description whose table will point to them.
    m_apEntries.push_back(p17);
    m_apEntries.push_back(p3);
    pDescription->AddInterface(p17);
    pDescription->AddInterface(p3);
    // Has to be an ASSERT: the loop below reads 18 slots from the raw data and would run past the
    // end of a shorter table.
    ASSERT_EQ(pDescription->Interfaces().Count(), 18);
    for (int32_t i = 0; i < 18; ++i)
    {
        // p17 and p3 point to unrelated template instances, so the conditional has no common type
        // until one arm is cast to the base class.
        const CvxAttributeInterfaceBase* pExpected = i == 17  ? static_cast<CvxAttributeInterfaceBase*>(p17)
                                                     : i == 3 ? p3
                                                              : nullptr;
        EXPECT_EQ(pDescription->Interfaces().Data()[i], pExpected) << i;
    }
    EXPECT_EQ(pDescription->FindInterface(17), p17);
    // 4 is a gap inside the table, 18 is the first ID past its end, and -1 must not be used as a
    // subscript.
    for (int32_t id : {-1, 4, 18, 20, INT_MAX})
        EXPECT_EQ(pDescription->FindInterface(id), nullptr) << id;
    // An entry that goes first leaves the table.
    pDescription->RemoveInterface(p17);
    EXPECT_EQ(pDescription->FindInterface(17), nullptr);
    EXPECT_EQ(pDescription->FindInterface(3), p3);
}

// Passes the entity through, so that the test can see Create hand it on. The type 42 shows that
// the object came from this factory.
CvxAttribute* MakeTestAttribute(CvxEntity* pEntity)
{
    return new CvxTestAttribute(pEntity, 42);
}
// A component factory takes no entity, so the object gets null instead. The type 43 tells its
// result apart from that of the attribute factory.
CvxAttributeComponent* MakeTestComponent()
{
    return new CvxTestAttribute(nullptr, 43);
}

TEST_F(CvxDescriptionTest, CreateCallsTheFactoryOrAnswersNull)
{
    auto* pWith = new CvxAttributeDescription(u"Attributes/TypeModelTest/Factory", u"F", u"F",
                                              &MakeTestAttribute, nullptr, nullptr);
    m_apEntries.insert(m_apEntries.begin(), pWith);
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    CvxAttribute* pMade = pWith->Create(pEntity);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->Type(), 42);
    EXPECT_EQ(pMade->Entity(), pEntity);
    // What Create returns belongs to the caller, so the test destroys it.
    delete pMade;
    // A description may be registered without a factory. Create must then answer null and not call
    // through the null pointer.
    EXPECT_EQ(NewAttributeDescription()->Create(pEntity), nullptr);

    auto* pComponents = new CvxAttributeComponentDescription(u"AttributeComponents/TypeModelTest/Factory",
                                                             u"F", &MakeTestComponent, nullptr, nullptr);
    m_apEntries.insert(m_apEntries.begin(), pComponents);
    CvxAttributeComponent* pComponent = pComponents->Create();
    ASSERT_NE(pComponent, nullptr);
    EXPECT_EQ(pComponent->Type(), 43);
    delete pComponent;
}

// --- property paths --------------------------------------------------------------------------------------

// A description with the shapes the parser meets: plain values, arrays, an array of groups, a group.
class CvxPathTest : public CvxTypeModelTest
{
protected:
    // The path tables below are written against these IDs, so an ID changed here has to be changed
    // in them too. The properties hang from m_pDescription, which is made only after the base
    // class has set up.
    void SetUp() override
    {
        CvxTypeModelTest::SetUp();
        m_pDescription = NewAttributeDescription("Paths");
        new CvxAttributeProperty(m_pDescription, u"Name", evxPropString, 1, -29);
        new CvxAttributeProperty(m_pDescription, u"Color", evxPropColor, -1, 2);
        new CvxAttributeProperty(m_pDescription, u"Points", evxPropVector3D | evxPropArray, -1, 4, 0);
        // An array flag without a base type, with properties below it, makes an array of groups. A
        // path needs an index before it can go on below: Material[3].Shine becomes 6, 3, 8.
        auto* pMaterial = new CvxAttributeProperty(m_pDescription, u"Material", evxPropArray, -1, 6, 0);
        new CvxAttributeProperty(pMaterial, u"Color", evxPropColor, -1, 7);
        new CvxAttributeProperty(pMaterial, u"Shine", evxPropFloat, -1, 8);
        auto* pCurrent = new CvxAttributeProperty(m_pDescription, u"Current", evxPropGroup, -2, 9);
        new CvxAttributeProperty(pCurrent, u"Position", evxPropVector3D, -2, 10);
        auto* pLimits = new CvxAttributeProperty(pCurrent, u"Limits", evxPropFloat | evxPropArray, -2, 11, 2);
        (void)pLimits;
        auto* pNested = new CvxAttributeProperty(m_pDescription, u"Nested", evxPropGroup, -1, 12);
        // A group inside a group, so that a path can pass two levels that leave no ID.
        auto* pInner = new CvxAttributeProperty(pNested, u"Inner", evxPropGroup, -1, 13);
        new CvxAttributeProperty(pInner, u"Deep", evxPropInt, -1, 14);
    }

    CvxAttributeDescription* m_pDescription = nullptr;
};

// GetPropertyValueID appends to the array it is given and returns the position there of the array
// index it read from the text, or -1 if the text had none. Material[3].Shine gives 6, 3, 8 with
// the index 3 at position 1. After the prefix 6, 2 the text "Color" only adds 7, and the result is
// -1 because the 2 did not come from the text.
TEST_F(CvxPathTest, PathsBecomeIDPaths)
{
    struct SvxCase
    {
        std::vector<int32_t> prefix;
        const char16_t* pszPath;
        std::vector<int32_t> ids;
        int32_t iResult;
    };
    // Several forms are accepted on purpose of the table: empty brackets mean index 0, -1 is
    // passed on as it stands, leading zeros still read as decimal, and one dot at the end is
    // ignored.
    const SvxCase cases[] = {
        {{}, u"Color", {2}, -1},
        {{}, u"Points[5]", {4, 5}, 1},
        {{}, u"Points[-1]", {4, -1}, 1},
        {{}, u"Points[]", {4, 0}, 1},
        {{}, u"Points[007]", {4, 7}, 1},
        {{}, u"Material[3].Shine", {6, 3, 8}, 1},
        {{}, u"Material[3].", {6, 3}, 1},
        {{}, u"Color.", {2}, -1},
        // A group is named in the path but leaves no ID.
        {{}, u"Current.Position", {10}, -1},
        {{}, u"Current.Limits[1]", {11, 1}, 1},
        {{}, u"Current", {}, -1},
        {{}, u"Nested.Inner.Deep", {14}, -1},
        {{}, u"Name", {-29}, -1},
        {{}, u"", {}, -1},
        // A prefix already in the array: the text continues below it, and the position counts the prefix.
        {{6, 2}, u"Color", {6, 2, 7}, -1},
        {{6, 2}, u"", {6, 2}, -1},
    };
    for (const SvxCase& c : cases)
    {
        CvxContiguousArray<int32_t> ids;
        // Assigning at Count() makes the array one longer, so this appends the prefix.
        for (int32_t id : c.prefix)
            ids[ids.Count()] = id;
        const int32_t iResult = m_pDescription->GetPropertyValueID(ids, c.pszPath);
        EXPECT_EQ(iResult, c.iResult) << Text(CvxString(c.pszPath));
        EXPECT_EQ(IDs(ids), c.ids) << Text(CvxString(c.pszPath));
    }
}

TEST_F(CvxPathTest, PrefixSearchDescendsIntoGroups)
{
    // Position's ID is found below the group Current; Position has no sub-properties, so the prefix cannot go
    // on: that is the invalid-array message.
    CvxContiguousArray<int32_t> ids;
    ids[0] = 10;
    EXPECT_THROW(m_pDescription->GetPropertyValueID(ids, u""), XvxPropertyValueParse);
    // A group found by its ID works as a prefix.
    CvxContiguousArray<int32_t> nested;
    // 13 is Inner, which lies below another group, so the search for a prefix has to go down more
    // than one level. Only 14 is added for Deep, and the outer group's 12 does not appear.
    nested[0] = 13;
    EXPECT_EQ(m_pDescription->GetPropertyValueID(nested, u"Deep"), -1);
    EXPECT_EQ(IDs(nested), (std::vector<int32_t>{13, 14}));
}

// A component is checked completely before anything is appended for it. Points[5 names an existing
// property, yet the array stays empty because the bracket is not closed. Color.Red fails only
// after Color is complete, so 2 remains.
TEST_F(CvxPathTest, EveryMalformedPathThrowsItsMessage)
{
    struct SvxCase
    {
        std::vector<int32_t> prefix;
        const char16_t* pszPath;
        const char* pszMessage;
        std::vector<int32_t> idsAfter; // what the array holds after the throw
    };
    // The last three rows fail because of the prefix and not the text: 77 is no property, 2 has
    // nothing below it, and 6 is an array whose index is missing. The array then keeps exactly
    // what the caller put in.
    const SvxCase cases[] = {
        {{}, u"Col#r", "Property name contains illegal character.", {}},
        {{}, u"Points[5]x", "Property name contains illegal character.", {}},
        {{}, u"Color Red", "Property name contains illegal character.", {}},
        {{}, u"Points[5", "Invalid array index specifier.", {}},
        {{}, u"Points[x]", "Invalid array index specifier.", {}},
        {{}, u"Points[--1]", "Invalid array index specifier.", {}},
        {{}, u"Points[99999999999]", "Invalid array index specifier.", {}},
        {{}, u"Missing", "Property name not found.", {}},
        {{}, u"color", "Property name not found.", {}},
        {{}, u".Color", "Property name not found.", {}},
        // Names are searched at one level: a group's members are not top-level names.
        {{}, u"Position", "Property name not found.", {}},
        {{}, u"Points", "Property is an array and needs an index.", {}},
        {{}, u"Name[1]", "Property is not an array but has an index.", {}},
        {{}, u"Current[0].Position", "Property is not an array but has an index.", {}},
        {{}, u"Color.Red", "Additional information after complete property name.", {2}},
        {{}, u"Material[1].Shine.x", "Additional information after complete property name.", {6, 1, 8}},
        // Earlier components stay; nothing is appended for the failing one.
        {{}, u"Material[1].Missing", "Property name not found.", {6, 1}},
        {{77}, u"Color", "Supplied ID array is invalid.", {77}},
        {{2}, u"Color", "Supplied ID array is invalid.", {2}},
        {{6}, u"Color", "Supplied ID array is invalid.", {6}},
    };
    for (const SvxCase& c : cases)
    {
        CvxContiguousArray<int32_t> ids;
        for (int32_t id : c.prefix)
            ids[ids.Count()] = id;
        // Written out instead of using EXPECT_THROW because the message is compared too. Many rows
        // throw the same class and differ only in their text.
        try
        {
            m_pDescription->GetPropertyValueID(ids, c.pszPath);
            ADD_FAILURE() << "no exception for " << Text(CvxString(c.pszPath));
        }
        catch (const XvxPropertyValueParse& x)
        {
            EXPECT_EQ(Text(x.strDescription()), c.pszMessage) << Text(CvxString(c.pszPath));
        }
        EXPECT_EQ(IDs(ids), c.idsAfter) << Text(CvxString(c.pszPath));
    }
}

} // namespace
} // namespace Quillomere::Test
