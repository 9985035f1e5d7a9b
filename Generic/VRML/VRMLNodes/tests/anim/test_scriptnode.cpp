// The Script node host: the choice of a back end by MIME type, the events offered and mapped, values and
// calls passed to the back end, start and stop, URL changes, and the browser's and the core's calls.
#include "VRMLNodes/tests/anim/anim_fixture.h"

#include "VRMLNodes/scriptnode.h"

#include "Core/io/fetch.h"
#include "Core/model/errorlist.h"
#include "Core/model/renumber.h"
#include "Core/runtime/framestep.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// What the fake back ends were asked, in order, and how many exist.
struct SvxBackEndLog
{
    std::vector<std::string> astrCalls;
    std::string strScript;
    int32_t cMade = 0;
    int32_t cLive = 0;
    // The back end's Initialise fails as a script's start can.
    bool fInitialiseThrows = false;
};

class XvxScriptStart : public XvxException
{
public:
    XvxScriptStart() : XvxException(__LINE__, "test") {}
    CvxString strDescription() const override { return CvxString(u"Mover: no start"); }
};
SvxBackEndLog g_log;

// The back end of the tests: takes "a" as index 7, "c" as 3 and "s" as 1, refuses every other event, and
// logs every call.
class CvxFakeBackEnd : public CvxScriptInterface
{
public:
    CvxFakeBackEnd() { ++g_log.cLive; }
    ~CvxFakeBackEnd() override { --g_log.cLive; }

    static CvxScriptInterface* Create(CvxURLBuffer* pBuffer, CvxEntity*)
    {
        std::unique_ptr<CvxURLBuffer> pOwned(pBuffer);
        g_log.strScript.assign(reinterpret_cast<const char*>(pOwned->Data()),
                               static_cast<size_t>(pOwned->Count()));
        ++g_log.cMade;
        return new CvxFakeBackEnd();
    }
    // The Java binding of the tests fails to load every class.
    static CvxScriptInterface* CreateFailing(CvxURLBuffer* pBuffer, CvxEntity*)
    {
        delete pBuffer;
        VX_THROW(XvxException);
    }

    int32_t AddEvent(CvxVRMLEvent* pEvent) override
    {
        const std::string strName = pEvent->strName().Latin1();
        g_log.astrCalls.push_back("AddEvent " + strName);
        return strName == "a" ? 7 : strName == "c" ? 3 : strName == "s" ? 1 : -1;
    }
    int32_t Initialise() override
    {
        g_log.astrCalls.push_back("Initialise");
        if (g_log.fInitialiseThrows)
            throw XvxScriptStart();
        return 5;
    }
    void Shutdown() override { g_log.astrCalls.push_back("Shutdown"); }
    void ProcessEvent(int32_t iIndex, void* pValue, int32_t cSize, double dTime) override
    {
        g_log.astrCalls.push_back("ProcessEvent " + std::to_string(iIndex) + " " +
                                  ValueText(pValue, cSize, iIndex == 1 ? 'o' : 'f') + " @" + Number(dTime));
    }
    void EventsProcessed() override { g_log.astrCalls.push_back("EventsProcessed"); }
    void Renumber(const CvxRenumber&) override { g_log.astrCalls.push_back("Renumber"); }
};

// A Script node with the eventIns a, b, c (SFFloat) and s (SFString), the URLs of a Java class and then of
// an ECMAScript text, and back ends registered for both types.
class ScriptNode : public AnimTest
{
protected:
    void SetUp() override
    {
        g_log = {};
        m_pJavaScript = std::make_unique<CvxScriptInterfaceDescription>(
            CvxScriptInterfaceDescription::strPathPrefix() + CvxString(u"application/x-javascript"),
            &CvxFakeBackEnd::Create, nullptr, nullptr);
        m_pJava = std::make_unique<CvxScriptInterfaceDescription>(
            CvxScriptInterfaceDescription::strPathPrefix() + CvxString(u"application/x-java"),
            &CvxFakeBackEnd::CreateFailing, nullptr, nullptr);
        // The private symbols a node makes stay in the registry as long as the module, and a deleted symbol
        // leaves its name's entry: both made once, before the count of live objects.
        static const bool s_fMade = []
        {
            auto* pWorld = new CvxWorld(CvxString(u"Symbols"));
            Browser().BindWorld(pWorld);
            MakeNode(*pWorld)->Start();
            Browser().BindWorld(nullptr);
            CvxWorld::Delete(pWorld);
            delete CvxRegistrySymbol::Create(CvxString(u"init"), CvxString(u"()v"));
            return true;
        }();
        (void)s_fMade;
        g_log = {};
        AnimTest::SetUp();
        m_pScript = MakeNode(*m_pWorld);
        m_pTable = dynamic_cast<CvxAttrEventInfo*>(
            m_pScript->Entity()->FindAttributeType(CvxAttrEventInfo::TypeID()));
        m_pA = m_pTable->FindEvent(CvxString(u"a"));
        m_pB = m_pTable->FindEvent(CvxString(u"b"));
        m_pC = m_pTable->FindEvent(CvxString(u"c"));
        m_pS = m_pTable->FindEvent(CvxString(u"s"));
    }
    // The node's entity, event table and Script attribute in the world.
    static CvxAttrScriptNode* MakeNode(CvxWorld& world)
    {
        auto* pTable = new CvxAttrEventInfo(new CvxEntity(world.pentRoot()));
        Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTable, u"a", u"(f)v");
        Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTable, u"b", u"(f)v");
        Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTable, u"c", u"(f)v");
        Add<CvxVRMLEventIn<SvxVRMLSFString>>(pTable, u"s", u"(s)v");
        auto* pScript = new CvxAttrScriptNode(pTable->Entity());
        SetURLs(pScript, {u"Mover.class", u"javascript:run()"});
        pScript->SetImmediatePropertyValue(CvxPropertyValueEntityID(pTable->Entity()->EntityID()), {2});
        return pScript;
    }
    void TearDown() override
    {
        AnimTest::TearDown();
        EXPECT_EQ(g_log.cLive, 0) << "a back end outlived its node";
        m_pJava.reset();
        m_pJavaScript.reset();
    }

    static void SetURLs(CvxAttrScriptNode* pScript, std::vector<const char16_t*> apszURLs)
    {
        pScript->SetImmediatePropertyValue(CvxPropertyValueInt(static_cast<int32_t>(apszURLs.size())),
                                           {1, -1});
        for (size_t i = 0; i < apszURLs.size(); ++i)
            pScript->SetImmediatePropertyValue(CvxPropertyValueString(CvxString(apszURLs[i])),
                                               {1, static_cast<int32_t>(i)});
    }
    std::vector<std::string> TakeCalls() { return std::exchange(g_log.astrCalls, {}); }
    // A float set on the eventIn as a route delivers it, then one frame.
    void Send(CvxVRMLEvent* pEvent, float f, double dTime)
    {
        SvxVRMLSFFloat value{f};
        pEvent->SetValue(&value, 4, dTime, m_pWorld, 1, 0);
        StepWorldFrame(m_pWorld, dTime);
    }
    int32_t PrivateID(const char16_t* pszName, const char16_t* pszSignature) const
    {
        const CvxRegistrySymbol* p = CvxRegistrySymbol::Find(CvxString(pszName), CvxString(pszSignature));
        return p != nullptr ? p->ID() : -1;
    }
    int32_t Self() const { return m_pScript->Entity()->ID(); }

    std::unique_ptr<CvxScriptInterfaceDescription> m_pJavaScript;
    std::unique_ptr<CvxScriptInterfaceDescription> m_pJava;
    CvxAttrEventInfo* m_pTable = nullptr;
    CvxVRMLEvent* m_pA = nullptr;
    CvxVRMLEvent* m_pB = nullptr;
    CvxVRMLEvent* m_pC = nullptr;
    CvxVRMLEvent* m_pS = nullptr;
    CvxAttrScriptNode* m_pScript = nullptr;
};

TEST_F(ScriptNode, TheFirstURLWithABackEndIsChosenAndOffersEveryEventInTableOrder)
{
    EXPECT_EQ(m_pScript->Start(), 5);
    EXPECT_EQ(g_log.cMade, 1);
    EXPECT_EQ(g_log.strScript, std::string("run()", 6)) << "the text after the scheme and a zero byte";
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"AddEvent a", "AddEvent b", "AddEvent c", "AddEvent s",
                                                     "Initialise"}));
    const int32_t idA = PrivateID(u"[a]", u"(f)v");
    const int32_t idC = PrivateID(u"[c]", u"(f)v");
    const int32_t idS = PrivateID(u"[s]", u"(s)v");
    EXPECT_EQ(PrivateID(u"[b]", u"(f)v"), -1) << "a refused event gets no private symbol";
    const CvxContiguousArray<SvxEventIDPair>& map = m_pScript->EventMap();
    ASSERT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Data()[0].idPublic, m_pA->PublicID());
    EXPECT_EQ(map.Data()[0].idPrivate, idA);
    EXPECT_EQ(map.Data()[0].iIndex, 7);
    EXPECT_EQ(map.Data()[1].iIndex, 3);
    EXPECT_EQ(map.Data()[2].idPrivate, idS);
    // Each accepted event sends to the node under its private name; the refused one to nothing.
    EXPECT_EQ(m_pA->cDestinations(), 1);
    EXPECT_TRUE(m_pA->Destination(0).Names(Self(), idA));
    EXPECT_EQ(m_pB->cDestinations(), 0);
    EXPECT_EQ(m_pScript->Exists(idC, nullptr), 1);
    EXPECT_EQ(m_pScript->Exists(m_pC->PublicID(), nullptr), 0);
}

// A node started while the browser has no world (a world read before it is shown) waits: its script starts
// when a world is bound, as its initialize may work on that world; a stop before then cancels the wait.
TEST_F(ScriptNode, AStartWithoutTheBrowsersWorldWaitsUntilAWorldIsBound)
{
    CvxAttrScriptNode* pCancelled = MakeNode(*m_pWorld);
    Browser().BindWorld(nullptr);
    EXPECT_EQ(m_pScript->Start(), 0);
    EXPECT_EQ(pCancelled->Start(), 0);
    pCancelled->ShutDown();
    EXPECT_FALSE(m_pScript->IsStarted());
    EXPECT_EQ(g_log.cMade, 0);
    Browser().BindWorld(m_pWorld);
    EXPECT_TRUE(m_pScript->IsStarted());
    EXPECT_FALSE(pCancelled->IsStarted());
    EXPECT_EQ(g_log.cMade, 1);
    EXPECT_EQ(TakeCalls().back(), "Initialise");
}

TEST_F(ScriptNode, AValueReachesTheBackEndOnceWithItsIndexAlsoAfterTheURLChanged)
{
    m_pScript->Start();
    TakeCalls();
    Send(m_pC, 0.5f, 2.0);
    Send(m_pB, 0.25f, 3.0);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ProcessEvent 3 0.5 @2", "EventsProcessed"}));
    // A new URL stops the script; its next start maps the events once more, with the back end it has.
    SetURLs(m_pScript, {u"javascript:other()"});
    EXPECT_FALSE(m_pScript->IsStarted());
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Shutdown"}));
    m_pScript->Start();
    EXPECT_EQ(g_log.cMade, 1);
    EXPECT_EQ(m_pC->cDestinations(), 1);
    Send(m_pC, 0.75f, 4.0);
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"AddEvent a", "AddEvent b", "AddEvent c", "AddEvent s", "Initialise",
                                        "ProcessEvent 3 0.75 @4", "EventsProcessed"}));
}

TEST_F(ScriptNode, StartingTwiceInitialisesOnceAndAStopUnmapsButKeepsTheBackEnd)
{
    m_pScript->Start();
    EXPECT_EQ(m_pScript->Start(), 0);
    const int32_t idA = PrivateID(u"[a]", u"(f)v");
    TakeCalls();
    m_pScript->ShutDown();
    m_pScript->ShutDown();
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Shutdown"}));
    EXPECT_EQ(m_pA->cDestinations(), 0);
    EXPECT_EQ(m_pScript->EventMap().Count(), 0);
    EXPECT_EQ(m_pScript->Exists(idA, nullptr), 0);
    // Values for a stopped node go nowhere.
    Send(m_pA, 1.0f, 2.0);
    m_pScript->Execute(idA, nullptr, 0, 2.0, nullptr);
    EXPECT_TRUE(TakeCalls().empty());
    m_pScript->Start();
    EXPECT_EQ(g_log.cMade, 1) << "a restart reuses the back end";
}

TEST_F(ScriptNode, AScriptWhoseStartFailsIsReportedAndTheNodeStaysStartedUntilItsStop)
{
    g_log.fInitialiseThrows = true;
    EXPECT_EQ(m_pScript->Start(), 0);
    EXPECT_TRUE(m_pScript->IsStarted());
    CvxErrorInterface& errors = CvxCore::arcError();
    ASSERT_EQ(errors.cErrors(), 1);
    // The list also warns that the first url could not be fetched.
    const int32_t iLast = errors.cErrors() + errors.cWarnings() - 1;
    EXPECT_EQ(errors.ErrorCode(iLast), 20000);
    EXPECT_EQ(errors.strDescription(iLast), CvxString(u"Mover: no start"));
    errors.Reset();
    // Mapped once: the stop takes the mapping away and tells the back end.
    EXPECT_EQ(m_pA->cDestinations(), 1);
    m_pScript->ShutDown();
    EXPECT_EQ(m_pA->cDestinations(), 0);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"AddEvent a", "AddEvent b", "AddEvent c", "AddEvent s",
                                                     "Initialise", "Shutdown"}));
}

TEST_F(ScriptNode, TheBrowsersInitializeAndShutdownStartAndStopTheNode)
{
    Browser().AddScript(m_pTable->Entity());
    StepWorldFrame(m_pWorld, 1.0);
    EXPECT_TRUE(m_pScript->IsStarted());
    Browser().RemoveScript(m_pTable->Entity());
    StepWorldFrame(m_pWorld, 2.0);
    EXPECT_FALSE(m_pScript->IsStarted());
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"AddEvent a", "AddEvent b", "AddEvent c", "AddEvent s",
                                                     "Initialise", "Shutdown"}));
}

TEST_F(ScriptNode, WithoutAnInitSymbolNoIDStartsTheNodeAndWithOneItDoes)
{
    ASSERT_EQ(CvxRegistrySymbol::Find(CvxString(u"init"), CvxString(u"()v")), nullptr);
    m_pScript->Start();
    m_pScript->ShutDown();
    TakeCalls();
    // A missing symbol is no ID at all: not 0, not -1, not any other.
    const int32_t idInitialize = SymbolID(u"initialize", u"()v");
    for (int32_t id = -1; id < 64; ++id)
    {
        if (id == idInitialize)
            continue;
        m_pScript->Execute(id, nullptr, 0, 1.0, nullptr);
        EXPECT_FALSE(m_pScript->IsStarted()) << id;
    }

    CvxRegistrySymbol* pInit = CvxRegistrySymbol::Create(CvxString(u"init"), CvxString(u"()v"));
    CvxAttrScriptNode::AcquireSymbols();
    m_pScript->Execute(pInit->ID(), nullptr, 0, 1.0, nullptr);
    EXPECT_TRUE(m_pScript->IsStarted());
    EXPECT_EQ(m_pScript->Exists(pInit->ID(), nullptr), 1);
    delete pInit;
    CvxAttrScriptNode::AcquireSymbols();
}

TEST_F(ScriptNode, ASharedValueIsReleasedOnceTheBackEndHasSeenIt)
{
    m_pScript->Start();
    TakeCalls();
    SvxVRMLSFString sent(new CvxObjectString("hello"));
    m_pScript->Execute(PrivateID(u"[s]", u"(s)v"), &sent, 4, 2.0, nullptr);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ProcessEvent 1 'hello' @2"}));
    EXPECT_EQ(sent.Get(), 0) << "the delivery's reference was released";
    // Delivered through the node's eventIn, the value ends with the event's own reference only.
    SvxVRMLSFString routed(new CvxObjectString("world"));
    m_pS->SetValue(&routed, 4, 3.0, m_pWorld, 1, 0);
    StepWorldFrame(m_pWorld, 3.0);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ProcessEvent 1 'world' @3", "EventsProcessed"}));
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(routed.Get()), 2);
}

TEST_F(ScriptNode, WithoutAUsableURLTheNodeStaysStoppedAndIgnoresEverything)
{
    SetURLs(m_pScript, {u"Mover.class", u"nothing.txt"});
    EXPECT_EQ(m_pScript->Start(), 0);
    EXPECT_FALSE(m_pScript->IsStarted());
    EXPECT_EQ(m_pScript->pBackEnd(), nullptr);
    m_pScript->Execute(SymbolID(u"eventsProcessed", u"()v"), nullptr, 0, 1.0, nullptr);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(ScriptNode, ACopyKeepsItsURLsAndNodeAndRenumberingReachesTheMapAndTheBackEnd)
{
    m_pScript->Start();
    TakeCalls();
    CvxRenumber renumber;
    auto* pCopy = static_cast<CvxAttrScriptNode*>(m_pScript->Duplicate(renumber));
    m_pTable->Entity()->LinkAttribute(pCopy);
    EXPECT_EQ(pCopy->URLs().Count(), 2);
    EXPECT_EQ(pCopy->pBackEnd(), nullptr);
    EXPECT_FALSE(pCopy->IsStarted());
    CvxPropertyValueEntityID node;
    pCopy->GetImmediatePropertyValue(&node, {2});
    EXPECT_EQ(node.EntityID(), m_pTable->Entity()->EntityID());

    const int32_t idA = PrivateID(u"[a]", u"(f)v");
    renumber.AddAttributeID(m_pTable->Entity()->ID(), 4242);
    renumber.AddPublicSymID(idA, 777);
    m_pScript->Renumber(renumber);
    m_pScript->GetImmediatePropertyValue(&node, {2});
    EXPECT_EQ(node.EntityID().ID(), 4242);
    EXPECT_EQ(m_pScript->EventMap().Data()[0].idPrivate, 777);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Renumber"}));
    // Back to the node's own entity, so that the stop finds the events again.
    m_pScript->SetImmediatePropertyValue(CvxPropertyValueEntityID(m_pTable->Entity()->EntityID()), {2});
}

} // namespace
} // namespace Quillomere::Test
