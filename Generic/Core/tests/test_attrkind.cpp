// The attribute kind: rows that read and write members through their converters, the change stamp of every
// write, IDs no row binds (the attribute part's, or ignored), duplicates, and the registration of a
// description with its implementor entries on behalf of the module that owns them.
#include "Core/tests/entity_fixture.h"

#include "Core/base/exception.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attrkind.h"
#include "Core/model/module.h"
#include "Core/model/propconverters.h"
#include "Core/model/registry.h"
#include "Core/model/renumber.h"

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// IDs of the rows below. Part is a member of Group in the table but has an ID of its own, by which
// it is addressed directly.
constexpr int32_t kPropSize = 1, kPropAngle = 2, kPropWritten = 3, kPropGroup = 4, kPropPart = 5;
// No row of either class may use this ID: the tests rely on it being unbound.
constexpr int32_t kPropUnbound = 99;

// A kind with one interface; Written goes through a setter that counts its calls.
class CvxKindThing : public TvxAttributeKind<CvxKindThing, CvxPreProcessInterface>
{
public:
    // Declared here and defined further down, because the rows take pointers to members of the
    // finished class.
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];

    explicit CvxKindThing(CvxEntity* pEntity) : TvxAttributeKind(pEntity) { LinkToEntity(); }
    CvxKindThing(const CvxKindThing&) = default;

    static void Register(CvxModule* pModule) { RegisterKind(pModule); }
    static void Remove() { RemoveKind(); }

    void PreProcess(CvxContextInterface*) override {}
    // Writes of the Written property come through here, while reads take m_iWritten directly. The
    // counter shows that a write did not go straight to the member.
    void SetWritten(int32_t i, CvxContextInterface*)
    {
        m_iWritten = i;
        ++m_cSetterCalls;
    }

    float m_fSize = 1.0f;
    CvxAngle m_angle;
    int32_t m_iWritten = 0;
    int32_t m_cSetterCalls = 0;
    float m_fPart = 0.0f;
};

// The same rows, with reads of IDs no row binds ignored (writes still go to the attribute part).
class CvxQuietThing : public TvxAttributeKind<CvxQuietThing>
{
public:
    static const SvxAttributeTable kTable;
    // Covers reads alone: a write to an unbound ID still reaches the attribute part and throws.
    static constexpr bool kIgnoresUnboundReads = true;

    explicit CvxQuietThing(CvxEntity* pEntity) : TvxAttributeKind(pEntity) { LinkToEntity(); }

    float m_fSize = 1.0f;
};

template <class C>
struct TvxKindRows
{
    // Stands before kRows, which refers to it as the member list of Group.
    static constexpr SvxPropertyEntry kPart[] = {
        {"Part", kPropPart, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fPart>()},
    };
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"Size", kPropSize, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fSize>()},
        {"Angle", kPropAngle, evxPropFloat, evxUsageAll, 1, Bind<C, CvxAsDegrees, &C::m_angle>()},
        {"Written", kPropWritten, evxPropInt, evxUsageAll, 1,
         Bind<C, TvxWrittenThrough<int32_t, &C::SetWritten>, &C::m_iWritten>()},
        // A group written only through its members.
        {"Group", kPropGroup, evxPropGroup, evxUsageAll, 1, Bind<C, CvxIgnoredWrite>(), kPart},
    };
};

struct SvxQuietRows
{
    static constexpr SvxPropertyEntry kRows[] = {
        {"Size", kPropSize, evxPropFloat, evxUsageAll, 1, Bind<CvxQuietThing, &CvxQuietThing::m_fSize>()},
    };
};

const SvxAttributeTable CvxKindThing::kTable =
    AttributeTable<TvxKindRows<CvxKindThing>::kRows>("Attributes/KindTest/Thing", "Kind Thing", "KindThing");
// The 7 is the order of the entry, which the registration test reads back through iOrder().
const SvxImplementorEntry CvxKindThing::kImplementors[1] = {{"AttrInterfaces/PreProcess/KindTest/Thing", 7}};
const SvxAttributeTable CvxQuietThing::kTable =
    AttributeTable<SvxQuietRows::kRows>("Attributes/KindTest/Quiet", "Quiet Thing", "QuietThing");

using CvxAttributeKindTest = CvxTypeModelTest;

// Turns a list of IDs into a path ended by -1, so {4, 5} becomes 4, 5, -1. Callers pass data() of
// the returned vector within one expression, since the vector dies at the end of it.
std::vector<int32_t> PathOf(std::initializer_list<int32_t> ids)
{
    std::vector<int32_t> aPath(ids);
    aPath.push_back(-1);
    return aPath;
}

// The value at the path, read into a value of kind V.
template <class V>
auto Read(CvxAttribute& a, std::initializer_list<int32_t> ids)
{
    // The results differ in type: float, int32_t or CvxString. With if constexpr one return is
    // left in each instantiation, which the auto return type needs.
    V value;
    a.GetPropertyValue(PathOf(ids).data(), &value);
    if constexpr (std::is_same_v<V, CvxPropertyValueFloat>)
        return value.Float();
    else if constexpr (std::is_same_v<V, CvxPropertyValueInt>)
        return value.Int();
    else
        return CvxString(value.String());
}
float ReadFloat(CvxAttribute& a, std::initializer_list<int32_t> ids)
{
    return Read<CvxPropertyValueFloat>(a, ids);
}

// The type of the last argument picks the overload and with it the kind of value: 1.0f is sent as
// a float, 1 as an integer.
void Write(CvxAttribute& a, std::initializer_list<int32_t> ids, float f)
{
    a.SetPropertyValue(PathOf(ids).data(), CvxPropertyValueFloat(f));
}
void Write(CvxAttribute& a, std::initializer_list<int32_t> ids, int32_t i)
{
    a.SetPropertyValue(PathOf(ids).data(), CvxPropertyValueInt(i));
}

TEST_F(CvxAttributeKindTest, RowsReadAndWriteTheirMembersThroughTheirConverters)
{
    CvxKindThing thing(m_pWorld->pentCreateSceneRoot());
    Write(thing, {kPropSize}, 2.5f);
    Write(thing, {kPropAngle}, 90.0f);
    Write(thing, {kPropWritten}, 7);
    Write(thing, {kPropPart}, 0.25f);
    // A path through the group is the group's: its row ignores the write.
    Write(thing, {kPropGroup, kPropPart}, 0.5f);

    EXPECT_EQ(thing.m_fSize, 2.5f);
    // The property is in degrees and the member holds an angle: 90 degrees are half of pi,
    // 1.5707964 radians. The conversion rounds, hence the tolerance both here and on reading back.
    EXPECT_NEAR(thing.m_angle.fRadians(), 1.5707964f, 1e-6f);
    EXPECT_EQ(thing.m_iWritten, 7);
    EXPECT_EQ(thing.m_cSetterCalls, 1);
    // The sub-property is indexed by its own ID wherever its row stands.
    EXPECT_EQ(thing.m_fPart, 0.25f);

    EXPECT_EQ(ReadFloat(thing, {kPropSize}), 2.5f);
    EXPECT_NEAR(ReadFloat(thing, {kPropAngle}), 90.0f, 1e-4f);
    EXPECT_EQ(Read<CvxPropertyValueInt>(thing, {kPropWritten}), 7);
    EXPECT_EQ(ReadFloat(thing, {kPropPart}), 0.25f);
}

TEST_F(CvxAttributeKindTest, EveryWriteTakesANewChangeStampEvenOneThatChangesNothing)
{
    CvxKindThing thing(m_pWorld->pentCreateSceneRoot());
    uint32_t uLast = thing.LastChange();
    // Size is already 1.0 and the group's row ignores what it is given, so neither write changes a
    // member. Both must raise the stamp all the same.
    for (int32_t id : {kPropSize, kPropGroup})
    {
        Write(thing, {id}, 1.0f);
        EXPECT_GT(thing.LastChange(), uLast) << id;
        uLast = thing.LastChange();
    }
    // A read takes none.
    ReadFloat(thing, {kPropSize});
    EXPECT_EQ(thing.LastChange(), uLast);
}

TEST_F(CvxAttributeKindTest, IDsNoRowBindsGoToTheAttributePartUnlessTheClassIgnoresThem)
{
    CvxKindThing thing(m_pWorld->pentCreateSceneRoot());
    thing.SetstrName(u"Lamp");
    EXPECT_EQ(Text(Read<CvxPropertyValueString>(thing, {kPropIDName})), "Lamp");
    // No row has this ID, so the call falls through to the attribute part, which does not know it
    // either and throws.
    EXPECT_THROW(ReadFloat(thing, {kPropUnbound}), XvxPropertyValueID);
    EXPECT_THROW(Write(thing, {kPropUnbound}, 1), XvxPropertyValueID);
    // The group's own value is the attribute part's too: its row binds only the write.
    EXPECT_THROW(ReadFloat(thing, {kPropGroup}), XvxPropertyValueID);

    CvxQuietThing quiet(m_pWorld->pentCreateSceneRoot());
    // Starts at 42 so that an ignored read can be told from one that stores a zero: the value must
    // come back untouched.
    CvxPropertyValueInt value(42);
    const int32_t aPath[] = {kPropUnbound, -1};
    EXPECT_NO_THROW(quiet.GetPropertyValue(aPath, &value));
    EXPECT_EQ(value.Int(), 42);
    EXPECT_THROW(Write(quiet, {kPropUnbound}, 1), XvxPropertyValueID);
}

TEST_F(CvxAttributeKindTest, ADuplicateHasTheValuesUnderANewIDAndIsRecorded)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    CvxKindThing thing(pEntity);
    Write(thing, {kPropSize}, 3.0f);
    CvxRenumber renumber;
    // The test owns the copy. It is declared after thing, so it is destroyed before it.
    std::unique_ptr<CvxAttribute> pCopy(thing.Duplicate(renumber));
    // The cast shows that Duplicate made an object of the kind's own class, whose members were
    // copied too.
    auto* pThing = dynamic_cast<CvxKindThing*>(pCopy.get());
    ASSERT_NE(pThing, nullptr);
    EXPECT_NE(pThing->ID(), thing.ID());
    EXPECT_EQ(pThing->Entity(), pEntity);
    EXPECT_EQ(pThing->m_fSize, 3.0f);
    EXPECT_EQ(pThing->Type(), CvxKindThing::TypeID());
    int32_t idTo = 0;
    renumber.RenumberAttributeID(thing.ID(), idTo);
    // The duplicate is recorded under the source's ID, so references to the source can be turned
    // to the copy.
    EXPECT_EQ(idTo, pThing->ID());
}

TEST_F(CvxAttributeKindTest, RegistrationEntersTheDescriptionAndItsEntriesForTheModuleGiven)
{
    // The module is made first because Register stores it as the owner of both the description and
    // its interface entry.
    auto* pModule = new CvxModule(nullptr, CvxString("Modules/AttrKindTest"), CvxString("Test"),
                                  CvxString("Attribute kind test"), 1, 0);
    CvxKindThing::Register(pModule);
    CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(CvxKindThing::TypeID());
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(CvxCore::Registry().Find(CvxString("Attributes/KindTest/Thing")), pDescription);
    EXPECT_EQ(pDescription->pmodOwner(), pModule);
    EXPECT_EQ(Text(pDescription->strUserName()), "Kind Thing");

    CvxAttributeInterfaceBase* pEntry = pDescription->FindInterface(CvxPreProcessInterface::Type());
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(CvxCore::Registry().Find(CvxString("AttrInterfaces/PreProcess/KindTest/Thing")), pEntry);
    EXPECT_EQ(pEntry->pmodOwner(), pModule);
    EXPECT_EQ(pEntry->iOrder(), 7);

    // Removal takes out the description and its interface entry together. It has to come before
    // the module is deleted, since both entries name the module as their owner.
    CvxKindThing::Remove();
    EXPECT_EQ(CvxCore::Registry().Find(CvxString("Attributes/KindTest/Thing")), nullptr);
    EXPECT_EQ(CvxCore::Registry().Find(CvxString("AttrInterfaces/PreProcess/KindTest/Thing")), nullptr);
    delete pModule;
}

} // namespace
} // namespace Quillomere::Test
