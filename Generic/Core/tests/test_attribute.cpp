// Attributes: IDs, names made unique, change stamps, standard properties, named and immediate access, moves
// between worlds, and the references that find attributes and entities.
#include "Core/tests/entity_fixture.h"

#include "Core/model/propvalue.h"

#include <climits>

namespace Quillomere::Test
{
namespace
{

using CvxAttributeTest = CvxTypeModelTest;

// base + "[" + the six base-64 digits of id + "]".
std::string NumberedName(const std::string& base, int32_t id)
{
    // A character's place is its value: 0 to 9 come first, A to Z are 10 to 35, a to z are 36 to
    // 61, then - is 62 and + is 63. This order must match the one strUniqueName uses, or the
    // expected names differ.
    const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+";
    std::string s = base + "[";
    // Shifts 30, 24, 18, 12, 6 and 0 give six digits, the most significant first. The first digit
    // has just two bits left to show. The cast to unsigned keeps a sign bit from being shifted in
    // from above.
    for (int32_t shift = 30; shift >= 0; shift -= 6)
        s += digits[(static_cast<uint32_t>(id) >> shift) & 63];
    return s + "]";
}

TEST_F(CvxAttributeTest, ConstructionTakesAnIDOfTheEntitysWorld)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    CvxTestAttribute a(pEntity, 50);
    EXPECT_GT(a.ID(), 0);
    EXPECT_EQ(a.Entity(), pEntity);
    EXPECT_EQ(a.World(), m_pWorld);
    EXPECT_EQ(m_pWorld->FindAttribute(a.ID()), &a);
    EXPECT_EQ(a.AttributeID(), CvxAttributeID(m_pWorld->ID(), a.ID()));
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(Text(a.strName()), "");
    // A new attribute has stamp 0 until its first Change().
    EXPECT_EQ(a.LastChange(), 0u);

    // Without an entity there is no world to hand out an ID, so the ID stays 0 and the reference
    // is the null one.
    CvxTestAttribute free(nullptr, 50);
    EXPECT_EQ(free.ID(), 0);
    EXPECT_EQ(free.AttributeID(), CvxAttributeID(0, 0));
    // Without a world nothing can be named.
    free.SetstrName(u"Nowhere");
    EXPECT_EQ(Text(free.strName()), "");
}

TEST_F(CvxAttributeTest, DestructionLeavesTheWorldsTablesAndNames)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    // Made on the heap so that the test can end its life midway and then look into the world. The
    // ID is copied first because p must not be used after the delete.
    auto* p = new CvxTestAttribute(pEntity, 50, u"Lamp");
    const int32_t id = p->ID();
    EXPECT_EQ(m_pWorld->FindID(u"Lamp"), id);
    delete p;
    EXPECT_EQ(m_pWorld->FindAttribute(id), nullptr);
    EXPECT_EQ(m_pWorld->FindID(u"Lamp"), 0);
}

TEST_F(CvxAttributeTest, NamedConstructionAndRenamingEnterTheNameUnchanged)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    CvxTestAttribute a(pEntity, 50, u"Light");
    // Construction with a name does not make it unique: both attributes are called Light in the
    // same world for a while. Numbers are added when an attribute is copied or moved between
    // worlds.
    CvxTestAttribute b(pEntity, 50, u"Light");
    EXPECT_EQ(Text(b.strName()), "Light");
    b.SetstrName(u"Other");
    EXPECT_EQ(Text(b.strName()), "Other");
    EXPECT_EQ(m_pWorld->FindID(u"Other"), b.ID());
    // Once b has left the name Light, the look-up must still find a. Removing b's entry must not
    // take away the entry of another attribute with the same name.
    EXPECT_EQ(m_pWorld->FindID(u"Light"), a.ID());
}

TEST_F(CvxAttributeTest, UniqueNames)
{
    // One call of strUniqueName: the names already in the world, the name wanted, the ID whose
    // digits may be added, and the result.
    struct SvxCase
    {
        std::vector<const char16_t*> taken;
        const char16_t* pszName;
        int32_t id;
        const char* pszExpected;
    };
    // The wanted name is cut to its base first. A free base is returned bare, even if the wanted
    // name had a number. Otherwise the digits of the ID are added, and the number is raised until
    // the name is free: with 143 taken as 2F, 144 gives 2G and 145 gives 2H. INT_MAX has 31 one
    // bits, so its top digit is 1 and the other five are 63, written as +.
    const SvxCase cases[] = {
        // 143 is 2 * 64 + 15: the digits 2 and F.
        {{}, u"Light", 143, "Light"},
        {{u"Light"}, u"Light", 143, "Light[00002F]"},
        {{u"Light[00002F]"}, u"Light[00002F]", 144, "Light"},
        {{u"Light", u"Light[00002F]"}, u"Light[00002F]", 143, "Light[00002G]"},
        {{u"Light", u"Light[00002F]", u"Light[00002G]"}, u"Light", 143, "Light[00002H]"},
        // The base is the text before the last bracket.
        {{u"A[x][y]", u"A[x]"}, u"A[x][y]", 5, "A[x][000005]"},
        {{u"B]"}, u"B]", 1, "B][000001]"},
        // The digits, most significant first.
        {{u"N"}, u"N", 63, "N[00000+]"},
        {{u"N"}, u"N", 62, "N[00000-]"},
        {{u"N"}, u"N", 64, "N[000010]"},
        {{u"N"}, u"N", 36, "N[00000a]"},
        {{u"N"}, u"N", INT_MAX, "N[1+++++]"},
        // A name is one component even with a slash in it.
        {{u"a/b"}, u"a/b", 7, "a/b[000007]"},
        // An empty base is no name: the number is added to it.
        {{u"[x]"}, u"[x]", 2, "[000002]"},
    };
    for (const SvxCase& c : cases)
    {
        // Each case gets a world of its own, so the names of one case cannot be in the way of the
        // next.
        CvxWorld* pWorld = NewWorld();
        std::vector<CvxTestAttribute*> apNamed;
        for (const char16_t* pszTaken : c.taken)
            apNamed.push_back(new CvxTestAttribute(pWorld->pentCreateSceneRoot(), 50, pszTaken));
        EXPECT_EQ(Text(CvxAttributeName::strUniqueName(c.pszName, c.id, pWorld)), c.pszExpected)
            << Text(CvxString(c.pszName));
        // The names have to stay taken until strUniqueName has answered, so their owners are
        // deleted after the check.
        for (CvxTestAttribute* p : apNamed)
            delete p;
    }
}

TEST_F(CvxAttributeTest, CopyGetsNewIDAndNameMadeUniqueFromItsOwn)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    CvxTestAttribute light(pEntity, 50, u"Light");
    // The copy takes the entity of its source but registers under an ID of its own. Light is still
    // in use, so the copy's name carries the digits of the copy's ID, not those of the source.
    CvxTestAttribute copy(light);
    EXPECT_NE(copy.ID(), light.ID());
    EXPECT_EQ(copy.Entity(), pEntity);
    EXPECT_EQ(m_pWorld->FindAttribute(copy.ID()), &copy);
    EXPECT_EQ(Text(copy.strName()), NumberedName("Light", copy.ID()));
    EXPECT_EQ(m_pWorld->FindID(copy.strName()), copy.ID());

    // Copying the copy while "Light" is free again gives back "Light".
    light.SetstrName(u"Renamed");
    // The source is now called Light plus a number. That number is cut off, and since the first
    // attribute was renamed the bare base is free, so no new number is added.
    CvxTestAttribute copy2(copy);
    EXPECT_EQ(Text(copy2.strName()), "Light");

    CvxTestAttribute unnamed(pEntity, 50);
    CvxTestAttribute unnamedCopy(unnamed);
    EXPECT_EQ(Text(unnamedCopy.strName()), "");
    // With no name to start from, the copy gets no name object at all, rather than an empty base
    // with a number.
    EXPECT_EQ(unnamedCopy.pName(), nullptr);
}

TEST_F(CvxAttributeTest, SiblingConstructionPlacesJustAfterTheSibling)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    auto* pFirst = new CvxTestAttribute(pEntity, 60);
    auto* pLast = new CvxTestAttribute(pEntity, 61);
    // Both neighbours are linked before the new attribute is made. With pLast behind pFirst, a
    // place just after the sibling can be told from a place at the end of the list.
    pEntity->LinkAttribute(pFirst);
    pEntity->LinkAttribute(pLast);
    // The sibling form of the attribute constructor, through a class that uses it.
    struct CvxAfter : CvxAttribute
    {
        // The sibling takes the place of the entity argument: the base constructor gets the entity
        // from it and links the new attribute as well, so the test makes no LinkAttribute call for
        // this one.
        explicit CvxAfter(CvxAttribute* pSibling) : CvxAttribute(pSibling, CvxString(u"After")) {}
        int32_t Type() const override { return 62; }
        // Nothing in the test duplicates this class, so null will do.
        CvxAttribute* Duplicate(CvxRenumber&) const override { return nullptr; }
    };
    auto* pAfter = new CvxAfter(pFirst);
    EXPECT_EQ(pAfter->Entity(), pEntity);
    EXPECT_EQ(pEntity->AttributeNode().Child(0), pFirst);
    EXPECT_EQ(pEntity->AttributeNode().Child(1), pAfter);
    EXPECT_EQ(pEntity->AttributeNode().Child(2), pLast);
    EXPECT_EQ(Text(pAfter->strName()), "After");
    EXPECT_EQ(m_pWorld->FindAttribute(pAfter->ID()), pAfter);
}

TEST_F(CvxAttributeTest, ChangeStamps)
{
    CvxTestAttribute a(m_pWorld->pentCreateSceneRoot(), 50);
    a.Change();
    // The stamp is kept to be compared with later ones. It must be above 0, or uStamp - 1 below
    // would wrap round to the largest value.
    const uint32_t uStamp = a.LastChange();
    EXPECT_GT(uStamp, 0u);
    // ChangedSince is a strict comparison: with a stamp of 8 it is true for 0, 4 and 7, and false
    // for 8, 9 and the largest number.
    for (uint32_t n : {0u, uStamp / 2, uStamp - 1})
        EXPECT_TRUE(a.ChangedSince(n)) << n;
    for (uint32_t n : {uStamp, uStamp + 1, UINT32_MAX})
        EXPECT_FALSE(a.ChangedSince(n)) << n;
    a.Change();
    EXPECT_GT(a.LastChange(), uStamp);
    // ForceUpdate puts the stamp back to 0. No unsigned number is below 0, so ChangedSince is then
    // false even when asked about 0.
    a.ForceUpdate();
    EXPECT_EQ(a.LastChange(), 0u);
    for (uint32_t n : {0u, 1u, uStamp, UINT32_MAX})
        EXPECT_FALSE(a.ChangedSince(n)) << n;
}

TEST_F(CvxAttributeTest, StandardProperties)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    CvxTestAttribute a(pEntity, 50, u"Lamp");

    CvxPropertyValueEntityID entity;
    // The braces hold a path of property IDs, here of a single step.
    a.GetImmediatePropertyValue(&entity, {kPropIDEntity});
    EXPECT_EQ(entity.EntityID(), pEntity->EntityID());

    CvxPropertyValueString name;
    a.GetImmediatePropertyValue(&name, {kPropIDName});
    EXPECT_EQ(Text(name.String()), "Lamp");

    a.SetImmediatePropertyValue(CvxPropertyValueString(CvxString(u"Bulb")), {kPropIDName});
    EXPECT_EQ(Text(a.strName()), "Bulb");
    EXPECT_EQ(m_pWorld->FindID(u"Bulb"), a.ID());

    // The value object still holds the entity read above. The check therefore shows that an
    // attribute without an entity writes the null reference and does not leave the old content in
    // place.
    CvxTestAttribute loose(nullptr, 50);
    loose.GetImmediatePropertyValue(&entity, {kPropIDEntity});
    EXPECT_EQ(entity.EntityID(), CvxEntityID());
}

TEST_F(CvxAttributeTest, UnknownPropertyIDsThrowWithTheIDAndType)
{
    CvxTestAttribute a(m_pWorld->pentCreateSceneRoot(), 50);
    CvxPropertyValueInt value;
    struct SvxCase
    {
        int32_t id;
        bool fSet;
    };
    // ID 5 is unknown both ways and 0 is unknown to a read. The entity property can be read but
    // not set, and a refused write throws the same exception as an unknown ID.
    for (SvxCase c : {SvxCase{5, false}, SvxCase{5, true}, SvxCase{kPropIDEntity, true}, SvxCase{0, false}})
    {
        // The exception's contents are checked, so it is caught by hand. ADD_FAILURE is reached if
        // the call returns without throwing.
        try
        {
            if (c.fSet)
                a.SetImmediatePropertyValue(value, {c.id});
            else
                a.GetImmediatePropertyValue(&value, {c.id});
            ADD_FAILURE() << c.id;
        }
        catch (const XvxPropertyValueID& x)
        {
            EXPECT_EQ(x.PropertyID(), c.id);
            EXPECT_EQ(x.TypeID(), 50);
        }
    }
}

TEST_F(CvxAttributeTest, NamedAccessGoesThroughTheDescription)
{
    // The attribute below is built with this description's ID as its type. That is the link by
    // which named access gets from the attribute to the property names.
    CvxAttributeDescription* pDescription = NewAttributeDescription("Named");
    new CvxAttributeProperty(pDescription, u"Name", evxPropString, 1, kPropIDName);
    // Group is a name that resolves but has no value of its own, which the refused paths below
    // need.
    new CvxAttributeProperty(pDescription, u"Group", evxPropGroup, 1, 3);
    CvxTestAttribute a(m_pWorld->pentCreateSceneRoot(), pDescription->ID(), u"Lamp");

    CvxPropertyValueString name;
    a.GetNamedPropertyValue(u"Name", &name);
    EXPECT_EQ(Text(name.String()), "Lamp");
    a.SetNamedPropertyValue(u"Name", CvxPropertyValueString(CvxString(u"Torch")));
    EXPECT_EQ(Text(a.strName()), "Torch");

    // Paths that name no value are refused before the attribute is asked.
    for (const char16_t* pszPath : {u"", u"Group", u"Missing", u"Name[0]"})
    {
        // The four paths fail for different reasons: an empty path, a group, a name that is not
        // there, and an index on a property that is no array. All give the parse exception, not
        // the one for unknown IDs.
        EXPECT_THROW(a.GetNamedPropertyValue(pszPath, &name), XvxPropertyValueParse)
            << Text(CvxString(pszPath));
        EXPECT_THROW(a.SetNamedPropertyValue(pszPath, name), XvxPropertyValueParse)
            << Text(CvxString(pszPath));
    }
    EXPECT_THROW(a.GetImmediatePropertyValue(&name, {}), XvxPropertyValueParse);
    EXPECT_THROW(a.SetImmediatePropertyValue(name, {}), XvxPropertyValueParse);

    // A type without a description cannot resolve names.
    CvxTestAttribute undescribed(m_pWorld->pentCreateSceneRoot(), INT_MAX);
    // INT_MAX stands for a type that no description has, so even the name of a standard property
    // cannot be looked up.
    EXPECT_THROW(undescribed.GetNamedPropertyValue(u"Name", &name), XvxPropertyValueParse);
}

TEST_F(CvxAttributeTest, ReassignMovesIDAndNameIntoTheOtherWorld)
{
    CvxWorld* pOther = NewWorld();
    // This attribute holds the name Lamp in the target world, so the move has to find another name
    // for a.
    CvxTestAttribute taken(pOther->pentCreateSceneRoot(), 50, u"Lamp");
    CvxTestAttribute a(m_pWorld->pentCreateSceneRoot(), 50, u"Lamp");
    // Reassign gives the attribute a new ID, so the old one is kept for checking the first world's
    // tables and the renumber map.
    const int32_t idOld = a.ID();
    CvxRenumber renumber;
    a.Reassign(m_pWorld, pOther, &renumber);
    EXPECT_EQ(m_pWorld->FindAttribute(idOld), nullptr);
    EXPECT_EQ(m_pWorld->FindID(u"Lamp"), 0);
    EXPECT_EQ(pOther->FindAttribute(a.ID()), &a);
    int32_t idMapped = 0;
    // A result of 1 means that the map had an entry for the old ID, and idMapped then holds the
    // new one.
    EXPECT_EQ(renumber.RenumberAttributeID(idOld, idMapped), 1);
    EXPECT_EQ(idMapped, a.ID());
    // The name was taken there: made unique with the new ID.
    EXPECT_EQ(Text(a.strName()), NumberedName("Lamp", a.ID()));
    EXPECT_EQ(pOther->FindID(a.strName()), a.ID());
    // Without maps, nothing is recorded but the move happens all the same.
    const int32_t idBefore = a.ID();
    const std::string strBefore = Text(a.strName());
    a.Reassign(pOther, m_pWorld, nullptr);
    EXPECT_EQ(pOther->FindAttribute(idBefore), nullptr);
    EXPECT_EQ(m_pWorld->FindAttribute(a.ID()), &a);
    // The numbered name is free in the first world: it is kept as it is.
    EXPECT_EQ(Text(a.strName()), strBefore);
    EXPECT_EQ(m_pWorld->FindID(a.strName()), a.ID());
}

TEST_F(CvxAttributeTest, ReferencesFindWorldsAttributesAndEntities)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    CvxTestAttribute a(pEntity, 50);
    const CvxEntityID idEntity = pEntity->EntityID();
    const CvxAttributeID idAttribute = a.AttributeID();

    EXPECT_EQ(idAttribute.pWorld(), m_pWorld);
    EXPECT_EQ(idAttribute.pAttribute(), &a);
    EXPECT_EQ(idEntity.pEntity(), pEntity);
    // The two numbers of an attribute's reference, put into an entity reference, give null and not
    // the attribute under the wrong type.
    EXPECT_EQ(CvxEntityID(idAttribute.WorldID(), idAttribute.ID()).pEntity(), nullptr);

    struct SvxCase
    {
        int32_t idWorld, id;
    };
    // The words are wrong in turn: both zero, a negative world, a world number far too high, then
    // in a real world an ID too high, negative and zero. Each must give null without reading
    // outside a table.
    for (SvxCase c : {SvxCase{0, 0}, SvxCase{-1, 1}, SvxCase{INT_MAX, 1}, SvxCase{m_pWorld->ID(), INT_MAX},
                      SvxCase{m_pWorld->ID(), -5}, SvxCase{m_pWorld->ID(), 0}})
    {
        const CvxEntityID id(c.idWorld, c.id);
        EXPECT_EQ(id.pAttribute(), nullptr) << c.idWorld << " " << c.id;
        EXPECT_EQ(id.pEntity(), nullptr) << c.idWorld << " " << c.id;
    }
    EXPECT_EQ(CvxAttributeID(0, 5).pWorld(), nullptr);
    EXPECT_TRUE(CvxAttributeID().IsNull());
    // World and ID are not interchangeable: the same two numbers in the other order are another
    // reference.
    EXPECT_NE(CvxAttributeID(1, 2), CvxAttributeID(2, 1));
}

TEST_F(CvxAttributeTest, ReferenceRenumberTranslatesBothWords)
{
    CvxRenumber renumber;
    renumber.AddAttributeID(10, 20);
    renumber.AddWorldID(3, 4);
    // World 3 maps to 4 and attribute 10 to 20, so (3, 10) becomes (4, 20). Each word is looked up
    // in its own map.
    CvxAttributeID id(3, 10);
    id.Renumber(renumber);
    EXPECT_EQ(id, CvxAttributeID(4, 20));
    CvxAttributeID unmapped(5, 11);
    unmapped.Renumber(renumber);
    EXPECT_EQ(unmapped, CvxAttributeID(5, 11));
    // IDs without a mapping stay as they are, but the look-up leaves a note, so the renumbering
    // can later tell that 11 and 5 were referred to.
    EXPECT_TRUE(renumber.ReferencedAttributeID(11));
    EXPECT_TRUE(renumber.ReferencedWorldID(5));
}

TEST_F(CvxAttributeTest, TypeLookUpsOfRenumberChangeNothing)
{
    CvxTestAttribute a(m_pWorld->pentCreateSceneRoot(), 50);
    CvxRenumber renumber;
    // The map would turn type 50 into 51. The type of a living attribute must not follow it.
    renumber.AddAttrTypeID(50, 51);
    a.Renumber(renumber);
    EXPECT_EQ(a.Type(), 50);
    // The qualified name calls the component's own version directly, past any override. It too
    // just notes the type as referenced.
    a.CvxAttributeComponent::Renumber(renumber);
    EXPECT_TRUE(renumber.ReferencedComponentID(50));
}

// Counts its calls and asks to stop as soon as it is given a real attribute, so both results can
// be seen through the base class.
struct SvxCountingFunctor : CvxFunctorTyped
{
    explicit SvxCountingFunctor(int32_t type) : CvxFunctorTyped(type) {}
    EvxFunctor operator()(CvxAttribute* p) override
    {
        ++m_c;
        return p != nullptr ? evxFunctorStop : evxFunctorContinue;
    }
    int32_t m_c = 0;
};

TEST_F(CvxAttributeTest, TypedFunctorsLiveInLists)
{
    CvxList<CvxFunctorTyped> list;
    // The list hands out the base type, which has no counter, so the derived pointer is kept for
    // reading m_c at the end.
    auto* pFunctor = new SvxCountingFunctor(7);
    list.LinkLast(pFunctor);
    EXPECT_EQ(list.First()->Type(), 7);
    EXPECT_EQ((*list.First())(nullptr), evxFunctorContinue);
    CvxTestAttribute a(nullptr, 50);
    EXPECT_EQ((*list.First())(&a), evxFunctorStop);
    EXPECT_EQ(pFunctor->m_c, 2);
}

} // namespace
} // namespace Quillomere::Test
