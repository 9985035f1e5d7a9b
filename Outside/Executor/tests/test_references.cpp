// References as programs make them: how far an argument, an automatic or a static variable reaches, a public
// variable's reference outliving a recompile of its object, references into vectors, matrices and struct
// values, property-ID paths and their slots, the sweep that keeps a loop's table small, and the selections of
// attributes, interfaces and components.
#include "Executor/tests/run_fixture.h"

#include <algorithm>

namespace Quillomere::Test
{
namespace
{

// Records the two ints at a reference.
void RecordPair(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 4);
    int32_t ai[2];
    pState->ReadReference(args.Reference(), ai, sizeof(ai));
    Recorded().aiInts.insert(Recorded().aiInts.end(), ai, ai + 2);
}

class References : public Running
{
protected:
    void SetUp() override
    {
        Running::SetUp();
        Native("pair@(&I)v", &RecordPair);
    }
};

TEST_F(References, ArgumentsAndAutomaticVariablesReachToTheEndOfTheirBlock)
{
    Load(R"(
f:      function 16 8
        autovar 0
        push_I 30
        operator=@(&i,i)&i
        drop_I
        autovar 4
        push_I 40
        operator=@(&i,i)&i
        drop_I
        argument -28
        pair@(&I)v
        autovar 0
        pair@(&I)v
        argument -24
        pair@(&I)v
        return_v 8
.data   .int 0
.public f (i,i)v f)");
    Call("f", "(i,i)v", {10, 20});
    // The last argument reaches only to the end of the argument block.
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{10, 20, 30, 40}));
    EXPECT_EQ(ErrorText(), "Error   28008 ( 0): Array bounds exceeded (executor)\n");

    CvxCore::arcError().Reset();
    Recorded().Clear();
    RunBody("staticvar $b\npair@(&I)v\nstaticvar $c\npair@(&I)v", "b: .int 5\nc: .int 6");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(ErrorText(), "Error   28008 ( 0): Array bounds exceeded (executor)\n");
}

TEST_F(References, ALoopLeavesTheTableSmall)
{
    Load(Programs::kCount);
    Recorded().fWatchReferences = true;
    Call("count", "(i)i", {1000000});
    // Three loads a turn, two for the test that ends the loop and one for the result.
    const std::vector<int32_t>& ac = Recorded().acReferences;
    ASSERT_EQ(ac.size(), 3000003u);
    EXPECT_LT(*std::max_element(ac.begin(), ac.end()), 200);
    // The table grows by about 64 entries between sweeps.
    EXPECT_GE(*std::max_element(ac.begin(), ac.end()), 60);
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(References, ASweepKeepsTheReferencesOnTheStack)
{
    // 70 references pushed and kept: a sweep during the pushes drops none of them.
    std::string strBody;
    for (int32_t i = 0; i < 70; ++i)
        strBody += "staticvar $v\n";
    for (int32_t i = 0; i < 70; ++i)
        strBody += "reinterpret_cast<I>@(&I)i\nrecord@(i)v\n";
    Load("f: function 280 0\n" + strBody + "return_v 0\n.data .int 4\nv: .int 9\n.public f ()v f");
    Call("f", "()v");
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>(70, 9));
    EXPECT_EQ(ErrorText(), "");
}

CvxAttrHXLObject* g_pRecompiled = nullptr;

// Recompiles g_pRecompiled with its public variable holding 5 now.
void Recompile(CvxExecutorState* pState)
{
    GetArgument(pState);
    Assemble(".data .int 4\nvalue: .int 5\n.public value i value").WriteTo(*g_pRecompiled);
}

TEST_F(References, APublicVariablesReferenceReadsAfterItsObjectIsRecompiled)
{
    Native("recompile@()v", &Recompile);
    g_pRecompiled = NewObject(*m_pWorld, u"A");
    ASSERT_TRUE((Assemble(".data .int 4\nvalue: .int 77\n.public value i value").WriteTo(*g_pRecompiled),
                 g_pRecompiled->HoldsCode()));
    const std::string strA = EntityOf(*g_pRecompiled);
    Load("f: function 8 0\npush_T " + strA + "\npublicvar %value:i\nrecompile@()v\n" +
         "reinterpret_cast<I>@(&I)i\nrecord@(i)v\npush_T " + strA +
         "\npublicvar %value:i\nreinterpret_cast<I>@(&I)i\nrecord@(i)v\nreturn_v 0\n.data .int 0\n.public f "
         "()v f");
    Call("f", "()v");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{77, 5}));
    EXPECT_EQ(ErrorText(), "");

    // An entity without the variable.
    CvxCore::arcError().Reset();
    RunBody("push_T " + EntityOf(*m_pObject) + "\npublicvar %value:i");
    EXPECT_EQ(ErrorText(), "Error   28010 ( 0): Public variable not found (executor)\n");
}

TEST_F(References, GetInstructionsReachIntoTheValueTypes)
{
    RunBody("vector@()j\ngetyj\npush_F 5.0\noperator=@(&f,f)&f\ndrop_I");
    ASSERT_EQ(Recorded().ahVectors.size(), 1u);
    const CvxObjectHandleBase& hVector = Recorded().ahVectors[0];
    const auto* pVector = static_cast<const CvxObjectVector*>(hVector.GetPointer());
    EXPECT_EQ(*pVector, CvxVector3D(1.0f, 5.0f, 3.0f));
    // The handle the value brought went with the reference made from it.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hVector.Get()), 1);
    EXPECT_EQ(ErrorText(), "");
}

// A matrix, colour or vector2d from the test, by handle.
int32_t g_iValue = 0;

void PushValue(CvxExecutorState* pState)
{
    GetArgument(pState);
    CvxObjectHandleBase h(g_iValue);
    h.RegisterAdditionalCopy();
    pState->PushObjectHandle(h);
}

TEST_F(References, EachGetTakesItsOwnMemberOfItsOwnKind)
{
    Native("value@()O*", &PushValue);
    CvxObjectHandleBase hMatrix(new CvxObjectMatrix(2.0f, 3.0f, 4.0f));
    CvxObjectHandleBase hColor(new CvxObjectColor(0.25f, 0.5f, 0.75f, 1.0f));
    CvxObjectHandleBase hVector2D(new CvxObjectVector2D(6.0f, 7.0f));
    const struct
    {
        const CvxObjectHandleBase* ph;
        const char* pszGet;
        double dExpected;
    } aCases[] = {
        {&hMatrix, "getem 10", 4.0}, {&hMatrix, "getem 0", 2.0}, {&hMatrix, "getem 15", 1.0},
        {&hColor, "getrg", 0.25},    {&hColor, "getbg", 0.75},   {&hColor, "getag", 1.0},
        {&hVector2D, "getxx", 6.0},  {&hVector2D, "getyx", 7.0},
    };
    for (const auto& c : aCases)
    {
        g_iValue = c.ph->Get();
        Recorded().Clear();
        RunBody(std::string("value@()O*\n") + c.pszGet +
                "\nreinterpret_cast<F>@(&F)f\ncast_(f)d\nrecord@(d)v");
        EXPECT_EQ(Recorded().adDoubles, std::vector<double>{c.dExpected}) << c.pszGet;
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(c.ph->Get()), 1) << c.pszGet;
    }
    // The type word, written with a value that is no matrix type, reads as General.
    g_iValue = hMatrix.Get();
    Recorded().Clear();
    RunBody("value@()O*\ngettm\npush_I 12345\noperator=@(&i,i)&i\nreinterpret_cast<I>@(&I)i\nrecord@(i)v");
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{evxMatrixGeneral});
    EXPECT_EQ(ErrorText(), "");

    // A get of another kind's member, or of no value at all.
    for (const char* pszBody :
         {"value@()O*\ngetxj", "value@()O*\ngetzj", "push_0\ngetxx", "push_I 99999\ngetrg"})
    {
        CvxCore::arcError().Reset();
        g_iValue = hColor.Get();
        RunBody(pszBody);
        EXPECT_EQ(ErrorText(), "Error   28008 ( 0): Array bounds exceeded (executor)\n") << pszBody;
    }
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hColor.Get()), 1);
}

// A struct value of the compiler's own definition: a block of bytes whose members a program reaches.
class CvxTestStruct : public CvxObject, public CvxExecutorRegionObject
{
public:
    unsigned char* RegionBytes() override { return m_ab; }
    uint32_t RegionSize() const override { return sizeof(m_ab); }
    unsigned char m_ab[12] = {};
};

TEST_F(References, OffsetPointsIntoAStructValue)
{
    Native("value@()O*", &PushValue);
    auto* pStruct = new CvxTestStruct();
    CvxObjectHandleBase hStruct(pStruct);
    g_iValue = hStruct.Get();
    // Member at 4 (reaching to the end of the value), written as a double spanning 4 to 12.
    RunBody("value@()O*\noffset 4\npush_D 2.5 adjust=4\noperator=@(&d,d)&d\ndrop_I\n"
            "value@()O*\noffset 8\npush_D 1.0 adjust=4\noperator=@(&d,d)&d\ndrop_I");
    double d;
    std::memcpy(&d, pStruct->m_ab + 4, sizeof(d));
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(ErrorText(), "Error   28008 ( 0): Array bounds exceeded (executor)\n");
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hStruct.Get()), 1);
}

// Records the IDs of a property path reference, up to its closing zero.
void RecordPath(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 4);
    CvxContiguousArray<int32_t> aPath;
    pState->ReadIDPath(args.Reference(), aPath);
    Recorded().aiInts.insert(Recorded().aiInts.end(), aPath.Data(), aPath.Data() + aPath.Count());
}

TEST_F(References, APathReferenceCarriesTheSlotsTheCodeFilled)
{
    Native("path@(&I)v", &RecordPath);
    RunBody("push_I 7\nsetindex_(i)v $slot\npush_P $path\npath@(&I)v", "path: .int 3\nslot: .int 0\n.int 9");
    // The path runs to the end of the static data; the state closes it with a zero.
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{3, 7, 9, 0}));
}

// The component handle that "comptype" gives, resolved by the state as natives resolve it.
std::vector<CvxObjectHandleBase> g_ahComponents;

void KeepComponent(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 4);
    CvxObjectHandleBase h(args.Handle());
    Recorded().aiInts.push_back(pState->ResolveComponent(h.Get())->Type());
    g_ahComponents.push_back(std::move(h));
}

TEST_F(References, ComptypeNamesTheComponentOfAProperty)
{
    Native("keep@(k)v", &KeepComponent);
    auto* pScript = new CvxTestScript(m_pObject->Entity());
    const std::string strScript = IDOf(*pScript);
    const std::string strPart = std::to_string(CvxTestPart::s_idType);
    const std::string strData = "part: .int 1\nname: .int " + std::to_string(kPropIDName);
    RunBody("push_T " + strScript + "\npush_P $part\ncomptype " + strPart + "\nkeep@(k)v", strData);
    ASSERT_EQ(g_ahComponents.size(), 1u);
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{CvxTestPart::s_idType});
    CvxExecutorState state(nullptr, nullptr, 64);
    EXPECT_EQ(state.ResolveComponent(g_ahComponents[0].Get()), &pScript->m_part);
    EXPECT_EQ(ErrorText(), "");

    const struct
    {
        std::string strBody;
        const char* pszError;
    } aFailures[] = {
        {"push_T " + strScript + "\npush_P $part\ncomptype " + std::to_string(CvxTestPart::s_idType + 1000),
         "Error   28014 ( 0): Attribute component type does not match (executor)\n"},
        {"push_T " + strScript + "\npush_P $name\ncomptype " + strPart,
         "Error   28011 ( 0): Attribute or entity doesn't exist (executor)\n"},
        {"push_T 999999\npush_P $part\ncomptype " + strPart,
         "Error   28011 ( 0): Attribute or entity doesn't exist (executor)\n"},
    };
    for (const auto& failure : aFailures)
    {
        CvxCore::arcError().Reset();
        RunBody(failure.strBody, strData);
        EXPECT_EQ(ErrorText(), failure.pszError) << failure.strBody;
    }

    // The value finds the component again at every use: once the attribute is gone, nothing.
    delete pScript;
    try
    {
        state.ResolveComponent(g_ahComponents[0].Get());
        ADD_FAILURE() << "a component of a deleted attribute";
    }
    catch (const XvxExecutorRunTime& x)
    {
        EXPECT_EQ(x.Error(), evxExecNoAttribute);
    }
    g_ahComponents.clear();
}

TEST_F(References, SelectionsOfAttributesAndInterfaces)
{
    auto* pScript = new CvxTestScript(m_pObject->Entity());
    const std::string strEntity = EntityOf(*m_pObject);
    const std::string strScript = IDOf(*pScript);
    const std::string strType = std::to_string(CvxTestScript::m_Type);
    const std::string strDebug = std::to_string(CvxDebugInterface::Type());
    // Each pushes an attribute ID, recorded as its ID, then its world.
    const std::string astrFound[] = {
        "push_T " + strEntity + "\nattrtype " + strType,
        "push_T " + strEntity + "\nfindinterface0 " + strDebug,
        "push_T " + strEntity + "\npush_0\nfindinterface " + strDebug,
        "push_T " + strScript + "\ncheckattrtype " + strType,
    };
    for (const std::string& strBody : astrFound)
    {
        Recorded().Clear();
        RunBody(strBody + "\nrecord@(i)v\nrecord@(i)v");
        EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{pScript->AttributeID().ID(), m_pWorld->ID()}))
            << strBody;
    }
    const std::string astrNothing[] = {
        "push_T " + strEntity + "\nattrtype " + std::to_string(CvxTestPart::s_idType),
        "push_T " + strEntity + "\nfindinterface0 " + std::to_string(CvxErrorInterface::Type()),
        "push_T " + strEntity + "\npush_1\nfindinterface " + strDebug,
        "push_T " + strEntity + "\npush_-1\nfindinterface " + strDebug,
    };
    for (const std::string& strBody : astrNothing)
    {
        Recorded().Clear();
        RunBody(strBody + "\nrecord@(i)v\nrecord@(i)v");
        EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{0, 0})) << strBody;
    }
    EXPECT_EQ(ErrorText(), "");

    const struct
    {
        std::string strBody;
        const char* pszError;
    } aFailures[] = {
        {"push_T " + strScript + "\ncheckattrtype " + std::to_string(CvxAttrHXLObject::m_Type),
         "Error   28013 ( 0): Attribute type does not match (executor)\n"},
        {"push_T 999999\ncheckattrtype " + strType,
         "Error   28011 ( 0): Attribute or entity doesn't exist (executor)\n"},
        {"push_T 999999\nattrtype " + strType,
         "Error   28011 ( 0): Attribute or entity doesn't exist (executor)\n"},
        {"push_T " + strScript + "\nfindinterface0 " + strDebug,
         "Error   28011 ( 0): Attribute or entity doesn't exist (executor)\n"},
    };
    for (const auto& failure : aFailures)
    {
        CvxCore::arcError().Reset();
        RunBody(failure.strBody);
        EXPECT_EQ(ErrorText(), failure.pszError) << failure.strBody;
    }
}

} // namespace
} // namespace Quillomere::Test
