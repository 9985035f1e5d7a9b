// The browser's HXL functions: their table as the executor is given it, loading and binding a world, binding
// nodes and the view and reading them back, the view speed, and a matrix as a VRML rotation.
#include "VRMLNodes/tests/browser/browser_fixture.h"

#include "VRMLNodes/browserhxl.h"

#include "Core/model/module.h"
#include "Core/model/universe.h"
#include "Core/script/executor.h"

#include <cmath>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// A native function called as a program calls it: the arguments pushed in signature order, the result read
// off the stack afterwards.
class CvxCall
{
public:
    // Looks the handler up by its published name in BrowserHxlFunctions, so a test reaches a
    // function the way a program does and not by its C++ name. The name must be one from the
    // table, because Run calls m_pfn without looking at it again.
    CvxCall(const char* pszName, CvxWorld* pWorld, double dTime = 0.0) : m_state(pWorld, nullptr)
    {
        m_state.SetCurrentTime(dTime);
        for (const SvxHxlFunction& f : BrowserHxlFunctions())
            if (std::string(f.pszName) == pszName)
                m_pfn = f.pfnHandler;
        EXPECT_NE(m_pfn, nullptr) << pszName;
    }
    // Like the other argument methods this returns the call itself, so that arguments can be
    // chained. The chain's order is the push order and must follow the signature: for "(E,i)v"
    // that is Entity(id).Int(1).
    CvxCall& Int(int32_t i)
    {
        m_state.PushInt(i);
        return *this;
    }
    CvxCall& Float(float f)
    {
        m_state.PushFloat(f);
        return *this;
    }
    CvxCall& Entity(const CvxEntityID& id)
    {
        m_state.PushEntityID(id);
        return *this;
    }
    CvxCall& Attribute(const CvxAttributeID& id)
    {
        m_state.PushAttributeID(id);
        return *this;
    }
    // A handle passed as compiled code passes it: a reference of its own, which the function releases.
    CvxCall& Handle(const CvxObjectHandleBase& h)
    {
        // The argument h stays the caller's, with its own reference; the copy is what goes to the
        // stack. The matrix test depends on this when it finds the count back at 1.
        CvxObjectHandleBase hPassed(h);
        m_state.PushObjectHandle(hPassed);
        return *this;
    }

    // Leaves the result on the stack for one of the Pop methods. A run-time error passes through
    // here to the caller; Failure is the variant that turns it into text.
    CvxCall& Run()
    {
        m_pfn(&m_state);
        return *this;
    }
    // The code of the run-time error the call throws, with its source stem ("" and -1: none).
    std::string Failure()
    {
        // Other exception types are not caught and so fail the test by themselves. The text joins
        // the number and the stem with a blank, as in "11 Browser".
        try
        {
            Run();
        }
        catch (const XvxExecutorRunTime& x)
        {
            return std::to_string(x.Error()) + " " + x.FileName().Latin1();
        }
        return "";
    }
    // The Pop method must fit the result type at the end of the signature: PopInt for the world's
    // ID from "(S)w", PopEntityID for "E", PopAttributeID for "T", PopFloat for "f" and PopHandle
    // for an object such as the rotation.
    int32_t PopInt() { return m_state.PopInt(); }
    float PopFloat() { return m_state.PopFloat(); }
    CvxEntityID PopEntityID() { return m_state.PopEntityID(); }
    CvxAttributeID PopAttributeID() { return m_state.PopAttributeID(); }
    CvxObjectHandleBase PopHandle() { return m_state.PopObjectHandle(); }
    // After a function without a result this must be 0: anything more would be an argument the
    // handler did not take off.
    uint32_t StackTop() const { return m_state.StackTop(); }

private:
    // Holds the stack, so it must live until the result is popped. In a one-line chain the
    // temporary CvxCall lasts to the end of the full expression, which is long enough.
    CvxExecutorState m_state;
    PvxNativeFunction m_pfn = nullptr;
};

// Adds to the browser fixture what the functions read from outside: files in a temporary folder
// and macros in the registry. LoadAndBind is the common way in; the world it yields is not the
// fixture's, so a test that gets one unbinds it and deletes it.
class BrowserHxl : public BrowserTest
{
protected:
    // The entries "Macros" and "Modules", which stay once an entry below them has been made; made here, so
    // that the tests' counts of live objects see only what each test makes.
    static void SetUpTestSuite()
    {
        // Creating and deleting in one statement removes the entry "Warmup" itself and leaves its
        // parent behind.
        delete new CvxRegistryString(CvxString(u"Macros/Warmup"), CvxString());
        delete new CvxRegistryEntry(CvxString(u"Modules/Warmup"));
    }

    // Returns the ID of the world that was made, or 0 when none was. The path travels as a string
    // object, and hPath keeps a reference of its own during the call.
    int32_t LoadAndBind(const char* pszPath)
    {
        CvxObjectHandleBase hPath(new CvxObjectString(CvxString::FromUTF8(pszPath)));
        return CvxCall("vrmlLoadAndBindWorld", m_pWorld).Handle(hPath).Run().PopInt();
    }
    // Defines a macro that a path can name between percent signs: SetMacro(u"Folder", ...) is what
    // "%Folder%/here.wrl" refers to. It lasts as long as its element in m_apMacros.
    void SetMacro(const char16_t* pszName, const std::string& strValue)
    {
        m_apMacros.push_back(std::make_unique<CvxRegistryString>(CvxString(u"Macros/") + CvxString(pszName),
                                                                 CvxString::FromUTF8(strValue)));
    }
    void TearDown() override
    {
        // The macros are removed before the base class tears down. Left to the destructor, they
        // would still be registered while BrowserTest::TearDown runs.
        m_apMacros.clear();
        BrowserTest::TearDown();
    }

    CvxTempFolder m_folder{"browser-hxl"};
    // Owns the registry strings; dropping an element deletes its macro. The order matters to the
    // URL macro test, which keeps the first element and drops the rest.
    std::vector<std::unique_ptr<CvxRegistryString>> m_apMacros;
};

// What the executor is told when a module publishes and withdraws functions.
struct SvxCompiler
{
    // Turns each record into one line of text: name, signature, then "+" with a handler or "-"
    // without one. A record whose module is not pModule gets a suffix that no expected line has,
    // so a wrong owner shows up as a plain mismatch.
    EvxFunctor Take(CvxCompilerRecord& record, int32_t& iResult)
    {
        astrSeen.push_back(record.m_strName.UTF8() + " " + record.m_strSignature.UTF8() +
                           (record.m_pfnHandler != nullptr ? " +" : " -") +
                           (record.m_pModule == pModule ? "" : " (another owner)"));
        iResult = 1;
        return evxFunctorStop;
    }
    // The owner expected in every record, compared by address.
    CvxModule* pModule = nullptr;
    // One list for both points, so it also shows that the registrations came before the
    // withdrawals.
    std::vector<std::string> astrSeen;
};

TEST_F(BrowserHxl, TheFourteenFunctionsArePublishedAndWithdrawnInOrderWithTheModuleAsOwner)
{
    // Acquired before the two points are looked up, and released after the inner block has ended,
    // so that no functor is still attached to a point at the release.
    CvxExecutorState::AcquireResources();
    CvxModule module(m_pWorld, CvxString(u"Modules/TestBrowserHxl"), CvxString(u"tests"), CvxString(u"tests"),
                     1, 0);
    SvxCompiler compiler{&module, {}};
    using CvxCompilerFunctor = CvxFunctorMember<SvxCompiler, CvxCompilerRecord, int32_t>;
    // The cast gives null both for a name that is not registered and for an entry of another type,
    // so the assertions below cover the two cases.
    auto* pRegister =
        dynamic_cast<CvxCompilerPoint*>(CvxCore::Registry().Find(CvxString(kExecutorRegisterFunction)));
    auto* pRemove = dynamic_cast<CvxCompilerPoint*>(CvxCore::Registry().Find(CvxString(kExecutorRemove)));
    ASSERT_NE(pRegister, nullptr);
    ASSERT_NE(pRemove, nullptr);
    {
        // Both functors lead to the same compiler object, which is how its list gets the calls in
        // the order they were made.
        CvxCompilerFunctor registered(pRegister, &compiler, &SvxCompiler::Take);
        CvxCompilerFunctor removed(pRemove, &compiler, &SvxCompiler::Take);
        PublishHxlFunctions(BrowserHxlFunctions(), &module);
        WithdrawHxlFunctions(BrowserHxlFunctions(), &module);
    }
    CvxExecutorState::ReleaseResources();
    const std::vector<std::string> kPublished = {
        "vrmlLoadAndBindWorld (S)w", "vrmlBindViewWindow (T)v",
        "vrmlBindBackground (E,i)v", "vrmlBindFog (E,i)v",
        "vrmlBindNavigation (E,i)v", "vrmlBindViewpoint (E,i)v",
        "vrmlBoundViewWindow ()T",   "vrmlBoundBackground ()E",
        "vrmlBoundFog ()E",          "vrmlBoundNavigation ()E",
        "vrmlBoundViewpoint ()E",    "vrmlSetViewSpeed (f)v",
        "vrmlGetViewSpeed ()f",      "vrmlGetSFRotation (M)ovrmlSFRotation{&f,&f,&f,&f}",
    };
    std::vector<std::string> expected;
    for (const std::string& s : kPublished)
        expected.push_back(s + " +");
    // Withdrawal runs in the same order as publication, not in reverse: 14 lines with "+" are
    // followed by the same 14 with "-".
    for (const std::string& s : kPublished)
        expected.push_back(s + " -");
    EXPECT_EQ(compiler.astrSeen, expected);
    // The comparison above is of text alone; this checks that each signature can also be parsed.
    for (const SvxHxlFunction& f : BrowserHxlFunctions())
        EXPECT_TRUE(CvxSignature(CvxString(f.pszSignature)).IsValid()) << f.pszName;
}

TEST_F(BrowserHxl, LoadAndBindWorldReadsTheFileIntoANewWorldAndBindsIt)
{
    const std::string strGood = m_folder.Write("good.wrl", "#VRML V2.0 utf8\niota kappa\n");
    const int32_t idWorld = LoadAndBind(strGood.c_str());
    // The number returned is a world's ID, so the universe must be able to find that world by it.
    CvxWorld* pWorld = CvxCore::Universe().FindWorld(idWorld);
    ASSERT_NE(pWorld, nullptr);
    EXPECT_EQ(m_pBrowser->pwldBrowsing(), pWorld);
    // The test reader makes an entity named after each word that follows the header line, so
    // finding "kappa" shows that the file was read through to its last word.
    EXPECT_NE(pWorld->FindEntity(CvxString(u"kappa")), nullptr);
    EXPECT_EQ(m_pBrowser->getWorldURL().UTF8(), strGood);
    // Unbound first, so that the browser does not still refer to the world when it is deleted.
    m_pBrowser->BindWorld(nullptr);
    CvxWorld::Delete(pWorld);
}

TEST_F(BrowserHxl, TheURLMacroIsTheBaseOfThePathOrTheFileItself)
{
    m_folder.Write("here.wrl", "#VRML V2.0 utf8\nlambda\n");
    SetMacro(u"Folder", m_folder.Path());
    struct SvxCase
    {
        const char* pszURLMacro; // null: no "URL" macro
        const char* pszPath;
    };
    // The slash at the end makes the URL macro a folder to which the path is added. Both strings
    // are named variables because the cases below keep bare pointers into them.
    const std::string strFolder = m_folder.Path() + "/";
    const std::string strFile = m_folder.File("here.wrl");
    // The first case uses the path by itself, after its macro is expanded. In the second, folder
    // and path together give here.wrl. In the third the macro already names a file, so that file
    // is read and "elsewhere.wrl", which does not exist, plays no part.
    const SvxCase cases[] = {
        {nullptr, "%Folder%/here.wrl"},
        {strFolder.c_str(), "here.wrl"},
        {strFile.c_str(), "elsewhere.wrl"},
    };
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(c.pszPath);
        // Keeps "Folder", the element made first, and drops the "URL" macro of the round before,
        // so that no case inherits another's base.
        m_apMacros.resize(1);
        if (c.pszURLMacro != nullptr)
            SetMacro(u"URL", c.pszURLMacro);
        CvxWorld* pWorld = CvxCore::Universe().FindWorld(LoadAndBind(c.pszPath));
        ASSERT_NE(pWorld, nullptr);
        EXPECT_NE(pWorld->FindEntity(CvxString(u"lambda")), nullptr);
        m_pBrowser->BindWorld(nullptr);
        CvxWorld::Delete(pWorld);
    }
}

TEST_F(BrowserHxl, APathThatNamesNothingToReadGivesZeroAndBindsNothing)
{
    SetMacro(u"Empty", "");
    // A world is bound beforehand so that "left as it was" can be told apart from "unbound".
    m_pBrowser->BindWorld(m_pWorld);
    const int32_t cWorlds = CvxCore::Universe().cWorlds();
    // An empty path, a path that becomes empty once its macro is expanded, and a name that does
    // not end in ".wrl".
    for (const char* pszPath : {"", "%Empty%", "notes.txt"})
    {
        EXPECT_EQ(LoadAndBind(pszPath), 0) << pszPath;
        EXPECT_EQ(m_pBrowser->pwldBrowsing(), m_pWorld) << pszPath;
    }
    EXPECT_EQ(CvxCore::Universe().cWorlds(), cWorlds);
    // Having nothing to read is not an error: the caller sees the 0 and no message is reported,
    // unlike the failed load in the next test.
    EXPECT_TRUE(ErrorMessages().empty());
}

TEST_F(BrowserHxl, AFailedLoadIsPrintedAndReportedAndItsWorldUnboundAndDeleted)
{
    // "mu" is accepted before "broken" makes the reader throw, so the load fails with a world that
    // is already partly filled.
    const std::string strBroken = m_folder.Write("broken.wrl", "#VRML V2.0 utf8\nmu broken\n");
    const int32_t cWorlds = CvxCore::Universe().cWorlds();
    // The capture must start before the load and is ended by GetCapturedStdout, after which output
    // goes its usual way again.
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadAndBind(strBroken.c_str()), 0);
    const std::string strPrinted = testing::internal::GetCapturedStdout();
    EXPECT_NE(strPrinted.find("Exception! Unknown token 'broken'.\n"), std::string::npos) << strPrinted;
    // The reported message is the bare text; the "Exception! " prefix belongs to the printed line.
    EXPECT_EQ(ErrorMessages(), (std::vector<std::string>{"Unknown token 'broken'."}));
    EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{30000}));
    EXPECT_EQ(m_pBrowser->pwldBrowsing(), nullptr);
    // The same count as before the load means that the world made for the file was deleted, not
    // merely unbound.
    EXPECT_EQ(CvxCore::Universe().cWorlds(), cWorlds);
}

TEST_F(BrowserHxl, EachNodeIsBoundByAnyNonZeroIntUnboundByZeroAndReadBack)
{
    m_pBrowser->BindWorld(m_pWorld);
    const char* const kKinds[] = {"Background", "Fog", "Navigation", "Viewpoint"};
    for (const char* pszKind : kKinds)
    {
        SCOPED_TRACE(pszKind);
        // The function names are put together from the kind: "Fog" gives "vrmlBindFog" and
        // "vrmlBoundFog".
        const std::string strBind = std::string("vrmlBind") + pszKind;
        const std::string strBound = std::string("vrmlBound") + pszKind;
        CvxAttrTestProbe* pNode = NewProbedNode();
        const CvxEntityID idNode = pNode->Entity()->EntityID();
        // Kept in a variable, unlike most calls here, so that its stack can be examined after the
        // run.
        CvxCall bind(strBind.c_str(), m_pWorld, 7.5);
        bind.Entity(idNode).Int(5).Run();
        EXPECT_EQ(bind.StackTop(), 0u);
        // The 5 arrives as 1: a non-zero argument is reduced to true before it is sent, together
        // with the time of the executor's state.
        EXPECT_EQ(Received(*pNode, SymbolID(u"isBound", u"(i)v")), (std::vector<std::string>{"1@7.500000"}));
        EXPECT_EQ(CvxCall(strBound.c_str(), m_pWorld).Run().PopEntityID(), idNode);
        // With 0 the node is unbound, and because no other node of its kind was bound in this
        // test, the matching read gives a null ID.
        CvxCall(strBind.c_str(), m_pWorld, 8.0).Entity(idNode).Int(0).Run();
        EXPECT_TRUE(CvxCall(strBound.c_str(), m_pWorld).Run().PopEntityID().IsNull());
    }
}

TEST_F(BrowserHxl, TheViewWindowIsBoundOnlyByTheIDOfAnAttributeAndReadBack)
{
    CvxAttribute* pView = AddAttribute(new CvxEntity(m_pWorld->pentRoot()), u"Attributes/UI/Controls/View3D");
    // The view's "Root" property refers to the root of m_pWorld, and that is the world the browser
    // is browsing once the view is bound.
    pView->SetNamedPropertyValue(CvxString(u"Root"),
                                 CvxPropertyValueEntityID(m_pWorld->pentRoot()->EntityID()));
    // Two IDs that lead to no attribute: here a number unused in the right world, and below it the
    // view's own number with world 0. Each must end in a run-time error instead of being ignored.
    EXPECT_EQ(
        CvxCall("vrmlBindViewWindow", m_pWorld).Attribute(CvxAttributeID(m_pWorld->ID(), 99999)).Failure(),
        "11 Browser");
    EXPECT_EQ(CvxCall("vrmlBindViewWindow", m_pWorld).Attribute(CvxAttributeID(0, pView->ID())).Failure(),
              "11 Browser");
    EXPECT_EQ(CvxCall("vrmlBindViewWindow", m_pWorld).Attribute(pView->AttributeID()).Failure(), "");
    EXPECT_EQ(m_pBrowser->pwldBrowsing(), m_pWorld);
    EXPECT_EQ(CvxCall("vrmlBoundViewWindow", m_pWorld).Run().PopAttributeID(), pView->AttributeID());
}

TEST_F(BrowserHxl, TheViewSpeedIsSetAndRead)
{
    // 3.25 has an exact binary form, so the comparisons need no tolerance. The value is read from
    // the browser first and then through the function, which tests setting and getting separately.
    CvxCall("vrmlSetViewSpeed", m_pWorld).Float(3.25f).Run();
    EXPECT_EQ(m_pBrowser->CurrentViewSpeed(), 3.25f);
    EXPECT_EQ(CvxCall("vrmlGetViewSpeed", m_pWorld).Run().PopFloat(), 3.25f);
}

TEST_F(BrowserHxl, AMatrixBecomesItsAxisAndItsAngleInDegrees)
{
    struct SvxCase
    {
        float fRadians;
        CvxVector3D vAxis;
        SvxVRMLSFRotationStruct expected;
    };
    // The angle is converted by 180/pi: 1.5707964 gives 90 and 0.5 gives 28.647888. A matrix
    // without rotation has no axis to recover, so the third case expects zeros throughout although
    // it was made with the z axis.
    const SvxCase cases[] = {
        {1.5707964f, CvxVector3D(0.0f, 1.0f, 0.0f), {0.0f, 1.0f, 0.0f, 90.0f}},
        {0.5f, CvxVector3D(1.0f, 0.0f, 0.0f), {1.0f, 0.0f, 0.0f, 28.647888f}},
        {0.0f, CvxVector3D(0.0f, 0.0f, 1.0f), {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const SvxCase& c : cases)
    {
        CvxObjectHandleBase hMatrix(new CvxObjectMatrix(c.fRadians, c.vAxis));
        // The CvxCall is gone after this statement; the handle is what keeps the resulting object
        // alive for the checks.
        const CvxObjectHandleBase hResult =
            CvxCall("vrmlGetSFRotation", m_pWorld).Handle(hMatrix).Run().PopHandle();
        const auto* pRotation =
            dynamic_cast<const CvxObjectStruct<SvxVRMLSFRotationStruct>*>(hResult.GetPointer());
        ASSERT_NE(pRotation, nullptr);
        const SvxVRMLSFRotationStruct& r = pRotation->Value();
        EXPECT_NEAR(r.m_x, c.expected.m_x, 1e-5f);
        EXPECT_NEAR(r.m_y, c.expected.m_y, 1e-5f);
        EXPECT_NEAR(r.m_z, c.expected.m_z, 1e-5f);
        // The angle is allowed a wider tolerance than the axis because degrees magnify an error in
        // radians about 57 times.
        EXPECT_NEAR(r.m_fAngle, c.expected.m_fAngle, 1e-3f) << c.fRadians;
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hMatrix.Get()), 1) << "the matrix passed was released";
    }
    // A null handle and, below, an object of another type are refused with the same error.
    EXPECT_EQ(CvxCall("vrmlGetSFRotation", m_pWorld).Handle(CvxObjectHandleBase()).Failure(), "11 Browser");
    CvxObjectHandleBase hText(new CvxObjectString(CvxString(u"no matrix")));
    EXPECT_EQ(CvxCall("vrmlGetSFRotation", m_pWorld).Handle(hText).Failure(), "11 Browser");
}

TEST_F(BrowserHxl, WithoutABrowserNothingIsBoundAndEverythingReadsEmpty)
{
    // Destroys the browser while the world lives on. The functions must then do nothing or return
    // an empty value, and none of the calls below expects a run-time error.
    m_pBrowser.reset();
    CvxAttrTestProbe* pNode = NewProbedNode();
    CvxCall("vrmlBindViewpoint", m_pWorld).Entity(pNode->Entity()->EntityID()).Int(1).Run();
    EXPECT_TRUE(pNode->m_aDeliveries.empty());
    EXPECT_TRUE(CvxCall("vrmlBoundViewpoint", m_pWorld).Run().PopEntityID().IsNull());
    EXPECT_TRUE(CvxCall("vrmlBoundViewWindow", m_pWorld).Run().PopAttributeID().IsNull());
    EXPECT_EQ(CvxCall("vrmlGetViewSpeed", m_pWorld).Run().PopFloat(), 0.0f);
    // Even a file that can be read gives 0 here, since there is no browser to bind its world to.
    EXPECT_EQ(LoadAndBind(m_folder.Write("good.wrl", "#VRML V2.0 utf8\nnu\n").c_str()), 0);
}

} // namespace
} // namespace Quillomere::Test
