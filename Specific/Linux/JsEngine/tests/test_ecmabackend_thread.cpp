// The ECMAScript back end driving real scripts on the engine thread: the events it takes, initialize and the
// eventIn functions with their alternate names, the node's fields and eventOuts as global names, the time
// rules of what a script sets, and script errors as error-list entries. What a script sends is received by a
// second Script node whose own script counts the deliveries.
#include "JsEngine/ecmabackend.h"
#include "JsEngine/scriptworld.h"
#include "JsEngine/sftypes.h"

#include "Core/io/fetch.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/browserscript.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/scriptnode.h"
#include "VRMLNodes/vrmlevents.h"
#include "VRMLNodes/vrmlmodule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

// Set once by the environment before the first test and read by both CreateBackEnd and Make, so
// the back ends of this program share one engine thread. The environment owns it; a back end holds
// a reference to it and has to be gone before the environment's TearDown deletes it.
CvxScriptEngineMarshallingThread* g_pThread = nullptr;

// The factory is registered as a plain function pointer and can carry no state of its own, which
// is why the thread comes from the global. The new back end belongs to whoever calls the factory.
CvxScriptInterface* CreateBackEnd(CvxURLBuffer* pBuffer, CvxEntity* pEntity)
{
    return new CvxECMAScriptBackEnd(*g_pThread, pBuffer, pEntity);
}

// The core with the VRML module loaded through its entry, the converters filled, one engine thread, and the
// back end registered for ECMAScript URLs, for the whole program.
class CvxBackEndEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The order matters: the module has to be running before the thread and the description
        // are made, and the thread pointer has to be set before the factory that dereferences it
        // can be found.
        s_pModule = StartScriptWorld();
        g_pThread = new CvxScriptEngineMarshallingThread;
        // The name under which the factory is registered is the path prefix followed by the MIME
        // type. The counting node gets its back end through this registration, while the node
        // under test bypasses it: Make constructs its back end directly so that the tests can call
        // it step by step.
        s_pDescription = new CvxScriptInterfaceDescription(CvxScriptInterfaceDescription::strPathPrefix() +
                                                               CvxString(u"application/x-javascript"),
                                                           &CreateBackEnd, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: first the registration, so that no new back
        // end can be asked for, then the thread, and the module they both depend on last.
        delete s_pDescription;
        delete g_pThread;
        StopScriptWorld(s_pModule);
    }

    // Static because SetUp and TearDown share them for the whole program; being inline, they need
    // no definition outside the class.
    static inline CvxModule* s_pModule = nullptr;
    static inline CvxScriptInterfaceDescription* s_pDescription = nullptr;
};

::testing::Environment* const g_pEnvironment = ::testing::AddGlobalTestEnvironment(new CvxBackEndEnvironment);

// E is the complete event class, its kind and value type together, and the signature has to be
// paired with that type by hand: (f)v goes with SFFloat and (F)v with MFFloat, (3)v with SFVec3f
// and (V)v with MFVec3f. The order of the calls is the order of the table, and so decides the
// indexes Make returns.
template <class E>
E* Add(CvxAttrEventInfo* pTable, const char16_t* pszName, const char16_t* pszSignature)
{
    return AddScriptEvent<E>(pTable, pszName, pszSignature);
}

// T has to be the event's exact value type, since the value is fetched by address and size. For
// types that hold an object, such as strings, colours and MF values, the result refers to the
// event's own object and not to a duplicate; several tests compare pObject() on that ground.
template <class T>
T ValueOf(CvxVRMLEvent* pEvent)
{
    T v{};
    pEvent->GetValue(&v, sizeof(T));
    return v;
}

// A world bound to the browser, the node under test (its event table, made by each test) and the counting
// node "Counter" with the eventIn got (SFFloat), whose script counts deliveries in its field n and keeps the
// last value in its field last.
class ECMAScriptBackEnd : public ::testing::Test
{
protected:
    // Builds a new world with two nodes under its root. The counting node is started here, while
    // the node under test stays without events and without a back end until the test adds the
    // first and calls Make.
    void SetUp() override
    {
        // The error list is one for the whole program, so entries left by an earlier test would
        // spoil the counts the tests compare.
        CvxCore::arcError().Reset();
        m_pWorld = new CvxWorld(CvxString(u""));
        Browser().BindWorld(m_pWorld);
        // The browser object outlives the tests too. Without this the event time left by an
        // earlier test, 5.0 for instance, would still be current when this one starts at 0.
        Browser().SetCurrentEventTime(0.0);
        m_pTable = new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot()));
        m_pCounter = new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot()));
        m_pGot = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pCounter, u"got", u"(f)v");
        m_pCount = Add<CvxVRMLField<SvxVRMLSFInt32>>(m_pCounter, u"n", u"(i)v");
        m_pLast = Add<CvxVRMLField<SvxVRMLSFFloat>>(m_pCounter, u"last", u"(f)v");
        auto* pScript = new CvxAttrScriptNode(m_pCounter->Entity());
        pScript->SetImmediatePropertyValue(CvxPropertyValueInt(1), {1, -1});
        // The javascript: URL carries the script's text itself. Since got adds one to n on each
        // call, n tells one delivery from two even when both bring the same value, which last
        // alone could not show.
        pScript->SetImmediatePropertyValue(
            CvxPropertyValueString(CvxString(u"javascript: function got(v) { n = n + 1; last = v; }")),
            {1, 0});
        // The node refers to its own entity here, the one whose table holds got, n and last, so
        // that the script finds them as its global names.
        pScript->SetImmediatePropertyValue(CvxPropertyValueEntityID(m_pCounter->Entity()->EntityID()), {2});
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
        // counter that would stay at 0 for the wrong reason. TearDown still runs.
        ASSERT_EQ(pScript->Start(), 1);
    }
    void TearDown() override
    {
        // The back end goes first because it works on an entity of this world. The browser is then
        // unbound before the world is deleted, so that it never points at a deleted world.
        m_pBackEnd.reset();
        Browser().BindWorld(nullptr);
        CvxWorld::Delete(m_pWorld);
        CvxCore::arcError().Reset();
    }

    static CvxVRMLBrowser& Browser() { return *CvxVRMLBrowser::pTheBrowser(); }

    // The back end of the node under test over the script, with every event of its table offered.
    std::vector<int32_t> Make(const std::string& strScript)
    {
        // The script is handed over as raw bytes in a buffer, as if it had been fetched. From the
        // construction of the back end on, this function does not touch the buffer again.
        auto* pBuffer = new CvxURLBuffer(nullptr);
        pBuffer->Bytes().SetCount(int32_t(strScript.size()));
        // An empty buffer has no storage: memcpy must not be handed its null pointer.
        if (!strScript.empty())
            std::memcpy(pBuffer->Bytes().Data(), strScript.data(), strScript.size());
        // The new back end is constructed before the assignment destroys the previous one, so for
        // a moment both exist when a test calls Make more than once.
        m_pBackEnd = std::make_unique<CvxECMAScriptBackEnd>(*g_pThread, pBuffer, m_pTable->Entity());
        std::vector<int32_t> aiIndexes;
        for (int32_t i = 0; i < m_pTable->cElements(); ++i)
            aiIndexes.push_back(m_pBackEnd->AddEvent(m_pTable->apEvents().Data()[i]));
        // One entry for each event of the table, at the event's position there: the index the back
        // end gave it, or -1 when it was refused. A table of set_fraction (eventIn) and out
        // (eventOut) gives {0, -1}. Positions in the table and the indexes ProcessEvent takes are
        // therefore different numbers.
        return aiIndexes;
    }
    // The eventOut routed to the counter's got.
    void RouteToCounter(CvxVRMLEvent* pOut)
    {
        // The cast gives null for an event that is not an eventOut, and the result is used
        // unchecked, so callers pass only events they added as eventOuts. The route names its
        // target by entity ID and event ID, not by pointers.
        dynamic_cast<CvxVRMLEventOutBase*>(pOut)->AddRoute(m_pCounter->Entity()->ID(), m_pGot->PublicID());
    }
    // A float received by the eventIn at the time, then the back end told, as the Script node does, and the
    // rest of the cascade step (what the routes queued) delivered.
    void Deliver(int32_t iIndex, CvxVRMLEvent* pIn, float f, double dTime)
    {
        SvxVRMLSFFloat value{f};
        // The value has to be in the eventIn before the back end is told, because Process passes
        // the index and the time but no value.
        pIn->SetValue(&value, 4, dTime, m_pWorld, 0, 0);
        Process(iIndex, dTime);
    }
    // Used alone by tests whose value is not a float, after they set the eventIn themselves, and
    // to call the script function again at the same time without a new value.
    void Process(int32_t iIndex, double dTime)
    {
        // The null pointer and zero length mean that no value travels with the call; the
        // function's argument comes from what the eventIn holds at this moment.
        m_pBackEnd->ProcessEvent(iIndex, nullptr, 0, dTime);
        // The counter's script runs during this flush. Without it a routed value would still be
        // queued when the test reads m_pCount and m_pLast.
        Browser().FlushEvents();
    }
    // Entries are numbered from 0 in the order they were added.
    std::string ErrorText(int32_t i) const { return CvxCore::arcError().strDescription(i).UTF8(); }

    struct SvxScriptCase
    {
        // Has to be an expression, since it is placed inside String(...). A case that needs
        // statements wraps them in a function that is called on the spot.
        const char* pszExpression;
        // The whole text for a result, but only a part of the message for an expected failure.
        const char* pszExpected;
    };
    // Each expression evaluated in initialize, in order, as the text of its result or "!" and the text of
    // its failure. An expected "!code" is a failure whose message holds that code.
    void ExpectResults(std::span<const SvxScriptCase> aCases)
    {
        // Adds a field named text to the table of the node under test, so a test calls this once
        // and adds no such field itself.
        auto* pText = Add<CvxVRMLField<SvxVRMLSFString>>(m_pTable, u"text", u"(s)v");
        // Each case gets its own try block. A failing expression then leaves a marked entry
        // instead of ending initialize, and entry i of r stays the answer to case i.
        std::string strScript = "function initialize() { var r = [];\n";
        for (const auto& c : aCases)
            strScript += std::string("try { r.push(String(") + c.pszExpression +
                         ")); } catch (e) { r.push('!' + e); }\n";
        // The doubled backslash leaves the escape for the script to interpret. Since a newline
        // separates the entries, no result may contain one; a result with a newline would shift
        // the cases after it and break the count below.
        strScript += "text = r.join('\\n'); }";
        Make(strScript);
        m_pBackEnd->Initialise();
        std::vector<std::string> astrResults;
        const std::string strAll = ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8();
        // The loop runs while i <= size, not i < size, so that an empty last entry is counted:
        // "a\n" gives "a" at 0 and then an empty entry at 2, and i becomes 3. When no newline is
        // left, find returns the largest size_t and min turns that into the end of the text.
        for (size_t i = 0; i <= strAll.size();)
        {
            const size_t iEnd = std::min(strAll.find('\n', i), strAll.size());
            astrResults.push_back(strAll.substr(i, iEnd - i));
            i = iEnd + 1;
        }
        // Stops before the loop below can index past the results. If the script as a whole did not
        // run, the text is not the joined list and the message shows what was there instead.
        ASSERT_EQ(astrResults.size(), aCases.size()) << strAll;
        for (size_t i = 0; i < aCases.size(); ++i)
        {
            const std::string strExpected = aCases[i].pszExpected;
            // For "!0x80020005" the text after the mark is searched for anywhere in the entry, so
            // wording around the code does not matter. An ordinary result has to match in full.
            if (strExpected[0] == '!')
                EXPECT_NE(astrResults[i].find(strExpected.substr(1)), std::string::npos)
                    << aCases[i].pszExpression << " gave " << astrResults[i];
            else
                EXPECT_EQ(astrResults[i], strExpected) << aCases[i].pszExpression;
        }
    }

    // Created in SetUp and deleted in TearDown; the nodes of the tests are made under its root
    // entity.
    CvxWorld* m_pWorld = nullptr;
    // The node under test, reached by Make through its Entity(). Tests that need several nodes in
    // turn replace it, and Make and ExpectResults then work on the new one.
    CvxAttrEventInfo* m_pTable = nullptr;
    CvxAttrEventInfo* m_pCounter = nullptr;
    // These three point at events in the counter's table: got is the target of the routes, while n
    // and last are read back to learn how often and with what value it was called.
    CvxVRMLEvent* m_pGot = nullptr;
    CvxVRMLEvent* m_pCount = nullptr;
    CvxVRMLEvent* m_pLast = nullptr;
    // Stays null until Make is called, so Process and Deliver may not come before it.
    std::unique_ptr<CvxECMAScriptBackEnd> m_pBackEnd;
};

// Follows one value all the way: 0.25 arrives at set_fraction, the script's function fraction
// doubles it, out takes 0.5 at time 1.5, and the route carries it to the counter. The script
// assigns out twice in the one call, yet the counter has to see a single delivery.
TEST_F(ECMAScriptBackEnd, InitializePrintsAndAnEventInReachesItsAlternateNameAndItsResultIsRoutedOnce)
{
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"set_fraction", u"(f)v");
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(m_pTable, u"out", u"(f)v");
    RouteToCounter(pOut);
    const std::vector<int32_t> aiIndexes =
        Make("function initialize(){ debugPrintString('init ' + TRUE); } function fraction(v,t){ out = v*2; "
             "out = v*2; }");
    // The eventIn gets index 0, and the eventOut is refused with -1.
    EXPECT_EQ(aiIndexes, (std::vector<int32_t>{0, -1}));
    ::testing::internal::CaptureStdout();
    // Making the back end does not run initialize; this call does. Capturing the output can
    // therefore start after Make and still see what initialize prints.
    EXPECT_EQ(m_pBackEnd->Initialise(), 1);
    // TRUE is the script's true, so it prints as "true", and the print function supplies the line
    // end.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "init true\n");
    Deliver(0, pIn, 0.25f, 1.5);
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(pOut).m_value, 0.5f);
    // The time of the eventOut is that of the event being processed, not a clock reading.
    EXPECT_EQ(pOut->LastTime(), 1.5);
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(m_pCount).m_value, 1);
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(m_pLast).m_value, 0.5f);
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0);
}

// The indexes count the accepted events, not the table positions: a, b and c stand at positions 0,
// 2 and 5 and get 0, 1 and 2. The field, the eventOut and the exposedField each give -1 and use up
// no index.
TEST_F(ECMAScriptBackEnd, TakesOnlyEventInsInTheirOrder)
{
    Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"a", u"(f)v");
    Add<CvxVRMLField<SvxVRMLSFFloat>>(m_pTable, u"f", u"(f)v");
    Add<CvxVRMLEventIn<SvxVRMLSFInt32>>(m_pTable, u"b", u"(i)v");
    Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(m_pTable, u"o", u"(f)v");
    Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(m_pTable, u"e", u"(f)v");
    Add<CvxVRMLEventIn<SvxVRMLSFBool>>(m_pTable, u"c", u"(b)v");
    EXPECT_EQ(Make(""), (std::vector<int32_t>{0, -1, 1, -1, -1, 2}));
    EXPECT_EQ(m_pBackEnd->Initialise(), 1);
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0);
}

// Which function an eventIn calls: its own name first, else the name without "set_"; nothing (and no error)
// when neither exists.
TEST_F(ECMAScriptBackEnd, AnEventInCallsItsFunctionOrItsAlternateOrNothing)
{
    const struct
    {
        const char16_t* pszEventIn;
        const char* pszScript;
        // The value left in the field r, which the functions set to tell which of them ran. 0 is
        // the value r starts with and means that none did.
        int32_t iExpected;
    } aCases[] = {
        {u"set_height", "function set_height(v){ r = 1; } function height(v){ r = 2; }", 1},
        {u"set_height", "function height(v, t){ r = t == 2 ? 2 : 9; }", 2},
        {u"set_height", "function other(){ r = 3; }", 0},
        {u"height", "function set_height(v){ r = 4; }", 0},
    };
    // In the first case both names exist and set_height wins with 1. In the second, 2 also proves
    // that the event's time arrives as the second argument, as a wrong time would leave 9. In the
    // last, an eventIn named height does not look for set_height, since the prefix is only ever
    // taken away, never added.
    for (const auto& c : aCases)
    {
        // A new node for each case, because adding to the old table would leave the eventIn and
        // the field r of the case before in place.
        m_pTable = new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot()));
        auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, c.pszEventIn, u"(f)v");
        auto* pResult = Add<CvxVRMLField<SvxVRMLSFInt32>>(m_pTable, u"r", u"(i)v");
        Make(c.pszScript);
        m_pBackEnd->Initialise();
        // Index 0 fits every case, as the eventIn is the only event of its table that the back end
        // takes.
        Deliver(0, pIn, 1.0f, 2.0);
        EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(pResult).m_value, c.iExpected) << c.pszScript;
    }
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0);
}

// The script cannot be parsed, so neither initialize nor anything else in it runs, and the failure
// appears once in the error list.
TEST_F(ECMAScriptBackEnd, ASyntaxErrorIsOneErrorEntryAndNothingIsSent)
{
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(m_pTable, u"out", u"(f)v");
    RouteToCounter(pOut);
    Make("function initialize( { out = 1; }");
    // Something a script set earlier waits in the browser's list: a failed start sends nothing.
    SvxVRMLSFFloat value{3.0f};
    // The last argument is 1 here, where the other calls in these tests pass 0; it leaves the
    // value waiting in the browser's list as if a script had set it. The counter would show 3 if
    // the failed start sent that list.
    pOut->SetValue(&value, 4, 0.0, m_pWorld, 0, 1);
    // The return value is 1 in spite of the syntax error: it does not report script errors, and
    // callers have to look in the error list for them.
    EXPECT_EQ(m_pBackEnd->Initialise(), 1);
    ASSERT_EQ(CvxCore::arcError().cErrors(), 1);
    EXPECT_EQ(CvxCore::arcError().Position(0), 0);
    EXPECT_EQ(CvxCore::arcError().ErrorCode(0), 20000);
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // text and leaves the rest open.
    EXPECT_EQ(ErrorText(0).rfind("Automation exception", 0), 0u) << ErrorText(0);
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(m_pCount).m_value, 0);
}

// missing is defined nowhere, so the call throws after out has been assigned. The assignment is
// not taken back: both deliveries reach the counter, the last with 2, and each adds its own error
// entry, even though the two errors are alike.
TEST_F(ECMAScriptBackEnd, ARunTimeErrorIsOneEntryPerDeliveryAndWhatWasSetBeforeItIsSent)
{
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"go", u"(f)v");
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(m_pTable, u"out", u"(f)v");
    RouteToCounter(pOut);
    Make("function go(v) { out = v; missing(); }");
    m_pBackEnd->Initialise();
    Deliver(0, pIn, 1.0f, 1.0);
    Deliver(0, pIn, 2.0f, 2.0);
    EXPECT_EQ(CvxCore::arcError().cErrors(), 2);
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(m_pCount).m_value, 2);
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(m_pLast).m_value, 2.0f);
}

// A field is bound once however often it is named, wins over an eventOut of the same name, and takes only
// what converts to its type.
TEST_F(ECMAScriptBackEnd, FieldsAreBoundOnceWinOverEventOutsAndConvertWhatIsAssigned)
{
    // The field and the eventOut share the name x on purpose, so that the script's x could mean
    // either. The field has to receive the writes, and the eventOut keeps its 0.
    auto* pField = Add<CvxVRMLField<SvxVRMLSFInt32>>(m_pTable, u"x", u"(i)v");
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFInt32>>(m_pTable, u"x", u"(i)v");
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"go", u"(f)v");
    SvxVRMLSFInt32 five{5};
    // Set before the script starts, so that initialize reads 5 and writes back 5 + 5 = 10.
    pField->SetValue(&five, 4, 0.0, m_pWorld, 0, 0);
    Make("var seen; function initialize() { seen = x + x; x = seen; }\n"
         "function go(v, t) { if (t == 1) x = 7.5; if (t == 2) x = true; if (t == 3) x = 'abc';\n"
         "  if (t == 4) x = '12'; if (t == 5) x = null; }");
    m_pBackEnd->Initialise();
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(pField).m_value, 10);
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(pOut).m_value, 0);
    const struct
    {
        // What the field holds after the delivery; where the conversion fails this is the value
        // from the step before.
        int32_t iExpected;
        // The running total of error entries, not the number added by this one delivery.
        int32_t cErrors;
    } aCases[] = {{8, 0}, {-1, 0}, {-1, 1}, {12, 1}, {12, 2}};
    // The time picks the branch in go, and the float sent does not matter. 7.5 becomes 8, true
    // becomes -1, 'abc' fails and leaves -1 with one error, '12' becomes 12, and null fails and
    // leaves 12 with a second error. A failed assignment therefore ends that call but not the
    // script.
    for (int32_t t = 1; t <= 5; ++t)
    {
        Deliver(0, pIn, 0.0f, double(t));
        EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(pField).m_value, aCases[t - 1].iExpected) << t;
        EXPECT_EQ(CvxCore::arcError().cErrors(), aCases[t - 1].cErrors) << t;
    }
    // 0x80020005 is the automation code for a type mismatch.
    EXPECT_NE(ErrorText(0).find("0x80020005"), std::string::npos) << ErrorText(0);
    // The script names x many times, but there is one binding, because it is made at the first use
    // and found again afterwards.
    EXPECT_EQ(m_pBackEnd->Globals().cBoundValues(), 1);
}

// Within one cascade step (one event time) an eventOut takes the first call's value only, while a field of
// the Script node takes every write; within one call the last write is the one sent, once.
TEST_F(ECMAScriptBackEnd, WritesFollowTheEventTimeRules)
{
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"go", u"(f)v");
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(m_pTable, u"out", u"(f)v");
    auto* pField = Add<CvxVRMLField<SvxVRMLSFFloat>>(m_pTable, u"f", u"(f)v");
    RouteToCounter(pOut);
    // k counts the calls and is kept between them, so the values show which call they come from:
    // call k tries to send k and then k + 10.
    Make("var k = 0; function go(v) { k++; out = k; out = k + 10; f = k; }");
    m_pBackEnd->Initialise();
    // First call, k = 1: out is set to 1 and then to 11 before anything is sent, so the counter
    // gets 11 once.
    Deliver(0, pIn, 1.0f, 4.0);
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(m_pCount).m_value, 1);
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(m_pLast).m_value, 11.0f);
    // A second call at the same time: the eventOut keeps the first call's value, the field takes the new.
    Process(0, 4.0);
    // In the second call k is 2, and out would have become 12. The time is still 4, for which out
    // already has a value, so it keeps 11 and sends nothing, while the field f takes the 2.
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(m_pCount).m_value, 1);
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(pOut).m_value, 11.0f);
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(pField).m_value, 2.0f);
    // With a new time the eventOut takes values again: k is now 3, and 13 is sent as the second
    // delivery.
    Deliver(0, pIn, 7.0f, 5.0);
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(m_pCount).m_value, 2);
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(m_pLast).m_value, 13.0f);
}

// SFString values are plain strings to scripts: read, received, and assigned from whatever converts to text.
TEST_F(ECMAScriptBackEnd, StringsAreThePlainStringsOfTheScript)
{
    auto* pText = Add<CvxVRMLField<SvxVRMLSFString>>(m_pTable, u"text", u"(s)v");
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFString>>(m_pTable, u"set_words", u"(s)v");
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFString>>(m_pTable, u"said", u"(s)v");
    SvxVRMLSFString abc(new CvxObjectString(u"abc"));
    pText->SetValue(&abc, 4, 0.0, m_pWorld, 0, 0);
    // In initialize the right side is worked out from the old value abc: "string", then the length
    // 3, then "ABC". If the field showed itself as an object, typeof would give another word and
    // the text would differ.
    Make("function initialize() { text = typeof text + text.length + text.toUpperCase(); }\n"
         "function words(v, t) { said = typeof v + ':' + v; if (t == 2) text = 12; if (t == 3) text = "
         "Browser; }");
    m_pBackEnd->Initialise();
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8(), "string3ABC");
    // At time 1 only said is set. At time 2 the number 12 is turned into text. At time 3 the
    // Browser object does not convert, so text keeps "12" and one error is added; said was
    // assigned before that and is not affected.
    for (int32_t t = 1; t <= 3; ++t)
    {
        SvxVRMLSFString words(new CvxObjectString(u"hi"));
        // Set by hand rather than through Deliver, which makes floats only.
        pIn->SetValue(&words, 4, double(t), m_pWorld, 0, 0);
        Process(0, double(t));
    }
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(pOut).pObject()->UTF8(), "string:hi");
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8(), "12");
    EXPECT_EQ(CvxCore::arcError().cErrors(), 1);
}

// What a script sees as its global names.
TEST_F(ECMAScriptBackEnd, TheGlobalNamesAreTheGlobalsMembersAndTheNodesFieldsAndEventOuts)
{
    // Added so that the script can check that an eventIn is not a global name: typeof set_value
    // has to be 'undefined'. typeof does not throw for a name that does not exist.
    Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"set_value", u"(f)v");
    // Reached by its full name and also as flag, the name without "_changed". Assigning 5 to it
    // gives true, since an SFBool converts what it takes.
    Add<CvxVRMLEventOut<SvxVRMLSFBool>>(m_pTable, u"flag_changed", u"(b)v");
    // An MF eventOut reads as its bound object and takes no number.
    Add<CvxVRMLEventOut<CvxVRMLMFValue<SvxVRMLSFVec3F>>>(m_pTable, u"where", u"(V)v");
    auto* pResult = Add<CvxVRMLField<SvxVRMLSFInt32>>(m_pTable, u"r", u"(i)v");
    // typeErrorOf returns 1 when the function it is given throws anything at all, and 0 otherwise.
    // The scripts use it to show that SFColor needs new, that TRUE cannot be overwritten and that
    // an MF eventOut refuses a number.
    Make("function typeErrorOf(f) { try { f(); } catch (e) { return 1; } return 0; }\n"
         "function initialize() { var bits = 0;\n"
         "  if (TRUE === true && FALSE === false) bits |= 1;\n"
         "  if (typeof True == 'undefined' && typeof set_value == 'undefined') bits |= 2;\n"
         "  if (typeof SFColor == 'function' && typeErrorOf(function () { SFColor(1, 2, 3); })) bits |= 4;\n"
         "  if (typeErrorOf(function () { TRUE = 3; }) && TRUE === true) bits |= 8;\n"
         "  if (flag_changed === false && flag === false) bits |= 16;\n"
         "  flag = 5; if (flag === true) bits |= 32;\n"
         "  if (typeof Browser == 'object') bits |= 64;\n"
         "  if (typeof where == 'object' && where.length === 0 && typeErrorOf(function () { where = 1; }))\n"
         "    bits |= 128;\n"
         "  r = bits; }");
    m_pBackEnd->Initialise();
    // Each of the eight checks sets a bit of its own, so success is 1 + 2 + 4 + ... + 128 = 255,
    // and a smaller result names the checks that failed: 247 would lack the 8, the test that TRUE
    // cannot be assigned.
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(pResult).m_value, 255);
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0);
}

// ---- the SF objects and their value sources, without a script --------------------------------------------

CvxComPtr<CvxSimpleSFType<SvxVRMLSFInt32>> FreeInt32(int32_t i)
{
    CvxComPtr<CvxSimpleSFType<SvxVRMLSFInt32>> p;
    // Create hands back an object with one reference that belongs to the caller. The smart pointer
    // adds its own, and Release then gives up the first, leaving the returned pointer as the sole
    // owner. Releasing before the assignment would drop the count to zero and destroy the object.
    auto* pRaw = CvxSimpleSFType<SvxVRMLSFInt32>::Create(
        std::make_unique<CvxConcreteVRMLValue<SvxVRMLSFInt32>>(SvxVRMLSFInt32{i}));
    p = pRaw;
    pRaw->Release();
    return p;
}

// What an SFInt32 takes from each kind of variant, as automation converts it; a value that does not convert
// leaves it unchanged.
TEST_F(ECMAScriptBackEnd, AnSFInt32TakesWhatConvertsAndKeepsItsValueOtherwise)
{
    const struct
    {
        // An empty variant and a null variant are different inputs: the empty one converts to 0,
        // the null one is a type mismatch.
        CvxVariant value;
        EvxDispResult eResult;
        // Compared only when the conversion succeeds; the failing rows hold 0 as a filler, and
        // their object is expected to keep its 99.
        int32_t iExpected;
    } aCases[] = {
        {CvxVariant::Double(2.7), evxDispOk, 3},
        {CvxVariant::Double(7.5), evxDispOk, 8},
        {CvxVariant::Double(2.5), evxDispOk, 2},
        {CvxVariant::String(u"12"), evxDispOk, 12},
        {CvxVariant::Bool(true), evxDispOk, -1},
        {CvxVariant(), evxDispOk, 0},
        {CvxVariant::Null(), evxDispTypeMismatch, 0},
        {CvxVariant::String(u"abc"), evxDispTypeMismatch, 0},
        {CvxVariant::Dispatch(FreeInt32(1).Get()), evxDispTypeMismatch, 0},
    };
    for (const auto& c : aCases)
    {
        // Starts at 99, which no case expects, so an object left alone cannot be mistaken for one
        // that was set. The halves show that rounding goes to the even neighbour: 7.5 gives 8 but
        // 2.5 gives 2, while 2.7 simply gives 3.
        const auto p = FreeInt32(99);
        // As the globals object sets a bound field: through IVRMLType, inside an exception-safe call.
        EvxDispResult e = evxDispOk;
        // SetValue reports failure by throwing. DispResultOfCurrentException looks at the
        // exception being handled, so it has to be called from inside the catch block.
        try
        {
            p->SetValue(c.value);
        }
        catch (...)
        {
            e = DispResultOfCurrentException();
        }
        EXPECT_EQ(e, c.eResult);
        EXPECT_EQ(p->Holder().Get().m_value, e == evxDispOk ? c.iExpected : 99);
    }
}

TEST_F(ECMAScriptBackEnd, SimpleValuesShowAsPlainValuesAndAsText)
{
    // Calls member 1, which is toString, as the table of names further down confirms, and returns
    // the text as a narrow string for comparison.
    auto text = [](IvxDispatch* p)
    {
        SvxDispParams params;
        CvxVariant result;
        EXPECT_EQ(p->Invoke(1, evxDispatchMethod, params, &result), evxDispOk);
        return std::string(result.AsString().begin(), result.AsString().end());
    };
    const CvxComPtr<IvxDispatch> pTrue(CvxSimpleSFType<SvxVRMLSFBool>::Create(
        std::make_unique<CvxConcreteVRMLValue<SvxVRMLSFBool>>(SvxVRMLSFBool{1})));
    // The smart pointer has taken its own reference by now, so this gives up the one Create
    // returned, as in FreeInt32.
    pTrue->Release();
    const CvxComPtr<IvxDispatch> pTime(CvxSimpleSFType<SvxVRMLSFTime>::Create(
        std::make_unique<CvxConcreteVRMLValue<SvxVRMLSFTime>>(SvxVRMLSFTime{0.25})));
    pTime->Release();
    // The two views of a true SFBool differ: its text is "1", while GetValue below gives the
    // boolean true.
    EXPECT_EQ(text(pTrue.Get()), "1");
    EXPECT_EQ(text(pTime.Get()), "0.25");
    EXPECT_EQ(text(FreeInt32(-5).Get()), "-5");
    CvxVariant value;
    dynamic_cast<CvxSimpleSFType<SvxVRMLSFBool>*>(pTrue.Get())->GetValue(value);
    EXPECT_EQ(value, CvxVariant::Bool(true));
    // Numeric names are elements, which a simple value has none of; its own names win.
    const auto p = FreeInt32(1);
    const struct
    {
        const char16_t* pszName;
        // An element's ID is 100 plus its index, so "3" gives 103. Reading stops at the first
        // character that is no digit, which makes "2abc" element 2 and 102. A name that starts
        // with a sign or a letter is no index.
        int32_t iDispId;
    } aNames[] = {
        {u"3", 103}, {u"2abc", 102}, {u"-1", kDispIdUnknown}, {u"x1", kDispIdUnknown}, {u"toString", 1}};
    for (const auto& name : aNames)
    {
        int32_t iDispId = 0;
        p->GetIDsOfNames(name.pszName, iDispId);
        EXPECT_EQ(iDispId, name.iDispId);
    }
    SvxDispParams params;
    CvxVariant result;
    // Finding an ID and reading it are separate steps: the name "3" resolved to 103 without
    // complaint, and the failure comes only when the value is asked for, since an SFInt32 has no
    // elements.
    EXPECT_EQ(p->Invoke(103, evxDispatchPropertyGet, params, &result), evxDispMemberNotFound);
}

// A bound source reads the event's own object and writes a copy of its own; a free source shares what it is
// set from; an element source grows its event's array and changes it in place; Detach keeps the last value.
TEST_F(ECMAScriptBackEnd, ValueSourcesShareReadAndCopyWrites)
{
    auto* pColour = Add<CvxVRMLEventOut<SvxVRMLSFColor>>(m_pTable, u"c", u"(c)v");
    CvxEventVRMLValue<SvxVRMLSFColor> bound(pColour);
    // Get returns the event's own colour object, so writing one component through it changes the
    // event directly, with no Set.
    bound.Get().pObject()->RefR() = 0.5f;
    EXPECT_EQ(ValueOf<SvxVRMLSFColor>(pColour).pObject()->RefR(), 0.5f);
    SvxVRMLSFColor written(new CvxObjectColor(0.1f, 0.2f, 0.3f, 1.0f));
    bound.Set(written);
    // Set stored a copy. The event has the same numbers as written, but a different object, so
    // later changes to written cannot reach it.
    EXPECT_NE(ValueOf<SvxVRMLSFColor>(pColour).pObject(), written.pObject());
    EXPECT_EQ(ValueOf<SvxVRMLSFColor>(pColour).pObject()->RefG(), 0.2f);
    CvxConcreteVRMLValue<SvxVRMLSFColor> free{SvxVRMLSFColor()};
    free.Set(written);
    // A source that is not bound to an event shares the object it was given, so the two pointers
    // are equal.
    EXPECT_EQ(free.Get().pObject(), written.pObject());

    auto* pFloats = Add<CvxVRMLEventOut<CvxVRMLMFValue<SvxVRMLSFFloat>>>(m_pTable, u"m", u"(F)v");
    CvxVRMLMFValue<SvxVRMLSFFloat> three;
    three.pObject()->SetCount(3);
    pFloats->SetValue(&three, 4, 0.0, m_pWorld, 0, 0);
    // Merely reading element 5 of an array of three makes the array six long, and the new element
    // reads 0. The growth stays in the event after this temporary source is gone.
    EXPECT_EQ(CvxArrayElementVRMLValue<SvxVRMLSFFloat>(pFloats, 5).Get().m_value, 0.0f);
    EXPECT_EQ(ValueOf<CvxVRMLMFValue<SvxVRMLSFFloat>>(pFloats).Count(), 6);
    // Moves the event time on, so that the checks below can tell when the eventOut is stamped with
    // it.
    Browser().SetCurrentEventTime(1.0);
    CvxArrayElementVRMLValue<SvxVRMLSFFloat>(pFloats, 2).Set(SvxVRMLSFFloat{4.0f});
    // The element was written in place: the event still has the very array it was given, so the 4
    // also shows through three. A copy made on writing would break this.
    EXPECT_EQ(ValueOf<CvxVRMLMFValue<SvxVRMLSFFloat>>(pFloats).pObject(), three.pObject());
    EXPECT_EQ(three.pObject()->Data()[2].m_value, 4.0f);
    // Writing an element changes the value at once, but the event counts as sent only when the
    // pending events are flushed; until then its last time is an older one.
    EXPECT_NE(pFloats->LastTime(), 1.0);
    Browser().FlushPendingECMAScriptEvents(1.0, m_pWorld);
    EXPECT_EQ(pFloats->LastTime(), 1.0);

    auto* pInt = Add<CvxVRMLField<SvxVRMLSFInt32>>(m_pTable, u"i", u"(i)v");
    CvxVRMLValueHolder<SvxVRMLSFInt32> holder;
    // The holder takes ownership of the source and passes reads and writes on to the field, so the
    // 7 below arrives there.
    holder.SetSource(std::make_unique<CvxEventVRMLValue<SvxVRMLSFInt32>>(pInt));
    holder.Set(SvxVRMLSFInt32{7});
    // Cuts the link to the field while keeping the value. The 8 that follows stays in the holder,
    // and the field still has 7.
    holder.Detach();
    holder.Set(SvxVRMLSFInt32{8});
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(pInt).m_value, 7);
    EXPECT_EQ(holder.Get().m_value, 8);
}

// One-line scripts over the structured SF objects, each as the text of its result or the dispatch code of
// its failure. The expected "!code" is a failure whose message holds that code.
TEST_F(ECMAScriptBackEnd, StructuredObjectsComputeAndFailAsTheirMembersSay)
{
    // The codes are the automation ones: 0x8002000E wrong number of arguments, 0x80020005 type
    // mismatch, 0x8002000B bad index. Numbers print in the style of the Windows C runtime, with
    // 1e-005 and 1.#INF, where printf on Linux gives 1e-05 and inf. The chained SFVec2f case runs
    // (1 2) + (3 4) - (1 1) = (3 5), times 2 and divided by 4, which is 1.5 2.5; each step returns
    // a new vector.
    const SvxScriptCase aCases[] = {
        {"new SFColor()", "0 0 0"},
        {"new SFColor(1, 0.5)", "1 0.5 0"},
        {"new SFColor(1, 2, 3, 4)", "!0x8002000E"},
        {"new SFColor(true)", "-1 0 0"},
        {"new SFColor('0.25')", "0.25 0 0"},
        {"new SFColor('abc')", "!0x80020005"},
        {"(function(){ var c = new SFColor(); c.setHSV(120, 1, 1); return c; })()", "0 1 0"},
        {"(function(){ var c = new SFColor(); c.setHSV(360, 1, 1); return c; })()", "1 0 0"},
        {"(function(){ var c = new SFColor(); c.setHSV(-1, 0, 0.5); return c; })()", "0.5 0.5 0.5"},
        {"(function(){ var c = new SFColor(1, 1, 1); c.setHSV(400, 1, 1); return c; })()", "0 0 0"},
        {"(function(){ var c = new SFColor(1, 1, 1); c.setHSV(0, 0, 0.5); return c; })()", "0 0 0"},
        {"new SFColor(0, 0, 1).getHSV().join(' ')", "240 1 1"},
        {"new SFColor(1, 0, 0).getHSV().join(' ')", "0 1 1"},
        {"new SFColor(0.5, 0.5, 0.5).getHSV().join(' ')", "-1 0 0.5"},
        {"(function(){ var c = new SFColor(); c.r = 2; c[1] = 3; return c + ' ' + c[0] + ' ' + c.g; })()",
         "2 3 0 2 3"},
        {"(function(){ var c = new SFColor(1, 1, 1); try { c[3] = 5; } catch (e) {} return c; })()", "1 1 1"},
        {"new SFColor()[3]", "!0x8002000B"},
        {"new SFVec2f(0.25, 1e-05)", "0.25 1e-005"},
        {"new SFVec2f(1, 2, 3)", "!0x8002000E"},
        {"new SFVec2f(3, 4).length() + ' ' + new SFVec2f(1, 2).dot(new SFVec2f(3, 4))", "5 11"},
        {"new SFVec2f(1, 2).add(new SFVec2f(3, 4)).subtract(new SFVec2f(1, 1)).multiply(2).divide(4)",
         "1.5 2.5"},
        {"new SFVec2f(0, 0).normalize()", "-1.#QNAN -1.#QNAN"},
        {"new SFVec2f(1, 2).add(new SFVec3f(1, 2, 3))", "!0x80020005"},
        {"new SFVec3f(3, 4, 0).length()", "5"},
        {"new SFVec3f(1, 0, 0).cross(new SFVec3f(0, 1, 0))", "0 0 1"},
        {"new SFVec3f(1, 2, 3).negate() + ' ' + new SFVec3f(0, 3, 4).normalize()", "-1 -2 -3 0 0.6 0.8"},
        {"new SFVec3f(1, 0, -1).divide(0)", "1.#INF -1.#QNAN -1.#INF"},
        {"new SFVec3f(1, 2, 3).dot(new SFVec3f(4, 5, 6))", "32"},
        {"(function(){ var a = new SFVec3f(1, 2, 3); var s = a.add(a); a.x = 9; return s + ' ' + a; })()",
         "2 4 6 9 2 3"},
        {"new SFVec3f(1, 2, 3).add(new SFColor())", "!0x80020005"},
        {"new SFVec3f(1, 2, 3).z + new SFVec3f(1, 2, 3)[2]", "6"},
        {"new SFRotation()", "0 1 0 0"},
        {"new SFRotation(1)", "1 1 0 0"},
        {"new SFRotation(1, 0, 0, 1.5)", "1 0 0 1.5"},
        {"new SFRotation(1, 2, 3, 4, 5)", "!0x8002000E"},
        {"new SFRotation(new SFVec3f(0, 2, 0), 1)", "0 2 0 1"},
        {"new SFRotation(new SFVec3f(1, 0, 0), new SFVec3f(0, 1, 0))", "0 0 1 1.5708"},
        {"new SFRotation(new SFVec3f(0, 1, 0), new SFVec3f(1, 0, 0))", "0 0 -1 1.5708"},
        {"new SFRotation(new SFVec3f(1, 0, 0))", "!0x8002000E"},
        {"new SFRotation(new SFVec3f(1, 0, 0), 1, 2)", "!0x8002000E"},
        {"new SFRotation(new SFVec3f(1, 0, 0), 'x')", "!0x80020005"},
        {"new SFRotation(0, 2, 0, 1).getAxis()", "0 2 0"},
        {"(function(){ var r = new SFRotation(0, 1, 0, 1); r.setAxis(new SFVec3f(3, 0, 0)); return r; })()",
         "3 0 0 1"},
        {"new SFRotation(0, 1, 0, 1).inverse()", "-0 -1 -0 1"},
        {"new SFRotation(0, 2, 0, 1).inverse()", "-0 -1 -0 1"},
        {"new SFRotation(0, 1, 0, 0).inverse()", "0 0 0 0"},
        {"new SFRotation(0, 1, 0, 1).multiply(new SFRotation(0, 1, 0, -1))", "0 0 0 0"},
        {"new SFRotation(0, 1, 0, 3.14159)", "0 1 0 3.14159"},
        {"new SFRotation(0, 1, 0, 1).multiply(new SFRotation(0, 1, 0, 0.5))", "0 1 0 1.5"},
        {"new SFRotation(0, 1, 0, 1).slerp(new SFRotation(0, 1, 0, 2), 0.5)", "0 1 0 1.5"},
        {"new SFRotation(0, 1, 0, 1).slerp(new SFRotation(0, 1, 0, 2), 0)", "0 1 0 1"},
        {"new SFRotation(0, 1, 0, 1).multVec(new SFVec3f(1, 2, 3)).toString() != '1 2 3'", "true"},
        {"new SFRotation(0, 1, 0, 0).multVec(new SFVec3f(1, 2, 3))", "1 2 3"},
        {"new SFRotation()[4]", "!0x8002000B"},
        {"new SFRotation(1, 0, 0, 2).angle + new SFRotation(1, 0, 0, 2)[3]", "4"},
    };
    // The cases build their own objects and share no variables, so their order does not matter.
    // Two rules are easy to break here: setHSV with a hue above 360 turns the colour black instead
    // of leaving it, and a rotation's inverse normalizes the axis, so 0 2 0 comes back with length
    // 1.
    ExpectResults(aCases);
}

// Fields and eventOuts of structured types are bound objects: a component written in place is the field's
// new value, a whole object assigned is copied in, and an eventIn's value arrives as a free object.
TEST_F(ECMAScriptBackEnd, StructuredFieldsAreBoundAndEventValuesAreCopies)
{
    auto* pPos = Add<CvxVRMLField<SvxVRMLSFVec3F>>(m_pTable, u"pos", u"(3)v");
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFRotation>>(m_pTable, u"turn", u"(r)v");
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFColor>>(m_pTable, u"set_tint", u"(c)v");
    auto* pText = Add<CvxVRMLField<SvxVRMLSFString>>(m_pTable, u"text", u"(s)v");
    SvxVRMLSFVec3F start(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    // Set before the script starts, so that initialize finds 1 2 3 in pos.
    pPos->SetValue(&start, 4, 0.0, m_pWorld, 0, 0);
    const std::vector<int32_t> aiIndexes =
        Make("function initialize() { var w = pos.add(pos); pos.y = 7; w.x = 100;\n"
             "  turn = new SFRotation(pos, 0.5); pos = new SFVec3f(4, 5, 6).add(pos); }\n"
             "function tint(c) { c.r = 9; text = c + ' ' + (c instanceof Object); }");
    m_pBackEnd->Initialise();
    // The reference outlives the temporary value it is taken from, because the field itself still
    // holds the object.
    const CvxObjectVector& pos = *ValueOf<SvxVRMLSFVec3F>(pPos).pObject();
    EXPECT_EQ(CvxVector3D(pos), CvxVector3D(5.0f, 12.0f, 9.0f));
    const SvxVRMLSFRotationStruct turn = ValueOf<SvxVRMLSFRotation>(pOut).pObject()->Value();
    // The axis has the 7 written in place just before, and not the 12 that pos got afterwards:
    // turn kept its own numbers.
    EXPECT_EQ(turn.m_y, 7.0f);
    EXPECT_EQ(turn.m_fAngle, 0.5f);
    SvxVRMLSFColor tint(new CvxObjectColor(0.25f, 0.5f, 1.0f, 1.0f));
    pIn->SetValue(&tint, 4, 1.0, m_pWorld, 0, 0);
    // set_tint is third in the table, so its index is found at position 2 of the list, although
    // the index itself is 0.
    Process(aiIndexes[2], 1.0);
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8(), "9 0.5 1 true");
    // The script wrote 9 into its argument and saw it there, but the colour that was sent still
    // has 0.25, so other receivers of the same event would not notice.
    EXPECT_EQ(tint.pObject()->RefR(), 0.25f);
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0) << ErrorText(0);
}

// An SFNode field names another node: the object reads the node's outputs and writes its inputs by their
// names and alternate names, case-sensitively; other names and a NULL node fail with member-not-found, and
// new SFNode refuses a wrong count and a text that gives no node.
TEST_F(ECMAScriptBackEnd, NodeObjectsReachTheNodesEventsByName)
{
    // This node has no script. It is an entity with an event table and a node type, which is
    // enough for the object in the script to find its events and to print its type name.
    auto* pOther = new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot()));
    pOther->SetstrNodeType(CvxString(u"Transform"));
    // An exposedField answers to three names: translation for reading and writing,
    // translation_changed for reading and set_translation for writing.
    auto* pTranslation = Add<CvxVRMLExposedField<SvxVRMLSFVec3F>>(pOther, u"translation", u"(3)v");
    SvxVRMLSFVec3F start(new CvxObjectVector(4.0f, 5.0f, 6.0f));
    pTranslation->SetValue(&start, 4, 0.0, m_pWorld, 0, 0);
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"go", u"(f)v");
    auto* pText = Add<CvxVRMLField<SvxVRMLSFString>>(m_pTable, u"text", u"(s)v");
    auto* pNode = Add<CvxVRMLField<SvxVRMLSFNode>>(m_pTable, u"node", u"(n)v");
    // Never given a value, so the script sees it as NULL and reading a member of it fails.
    Add<CvxVRMLField<SvxVRMLSFNode>>(m_pTable, u"nothing", u"(n)v");
    SvxVRMLSFNode id = pOther->Entity()->EntityID();
    pNode->SetValue(&id, 8, 0.0, m_pWorld, 0, 0);
    // codeOf keeps the last ten characters of the message, which is the length of a code such as
    // 0x80020003. t is a copy of the translation: after t.x = 9 it reads 9 5 6 while the node
    // still has 4 5 6. The name foo is tried twice to show that the second lookup fails like the
    // first.
    const std::vector<int32_t> aiIndexes = Make(
        "function codeOf(f) { try { return String(f()); } catch (e) { return String(e).slice(-10); } }\n"
        "function initialize() { var n = node; var t = n.translation; t.x = 9;\n"
        "  text = [n.toString().indexOf('Transform { } # Internal ID ') == 0, typeof t, t, n.translation,\n"
        "    codeOf(function () { return n.Translation; }), codeOf(function () { return n.foo; }),\n"
        "    codeOf(function () { return n.foo; }), codeOf(function () { return n[0]; }),\n"
        "    codeOf(function () { n.translation_changed = t; }),\n"
        "    codeOf(function () { return new SFNode(); }), codeOf(function () { return new SFNode(''); }),\n"
        "    nothing, codeOf(function () { return nothing.translation; }),\n"
        "    codeOf(function () { n.translation = 5; })].join('|');\n"
        "  n.translation = new SFVec3f(1, 2, 3); }\n"
        "function go(v) { text = node.translation + '|' + node.translation_changed; node.set_translation = "
        "new SFVec3f(7, 8, 9); }\n");
    m_pBackEnd->Initialise();
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8(),
              "true|object|9 5 6|4 5 6|0x80020003|0x80020003|0x80020003|0x80020003|0x80020003|0x8002000E|"
              "0x8002000B|NULL|0x80020003|0x80020005");
    // go builds its text before it writes, so the first call shows the 1 2 3 that initialize had
    // sent to the node, under both names.
    Deliver(aiIndexes[0], pIn, 0.0f, 1.0);
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8(), "1 2 3|1 2 3");
    Deliver(aiIndexes[0], pIn, 0.0f, 2.0);
    // The write through the name set_translation has arrived in the exposedField.
    EXPECT_EQ(CvxVector3D(*ValueOf<SvxVRMLSFVec3F>(pTranslation).pObject()), CvxVector3D(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0) << ErrorText(0);
}

// Free MF values: their text, growth by a write past the end, element kinds, sharing of structured
// elements, conversions and refusals, and the limits on lengths and indexes.
TEST_F(ECMAScriptBackEnd, FreeMFValuesGrowConvertAndShareAsTheirElementsSay)
{
    // Writing past the end grows the array: m[5] on three elements gives length 6 with zeros at 3
    // and 4, hence "6 007". Reading past the end fails and leaves the length alone. A free array
    // shares the vectors put in it, so p.x = 9 shows up in m. Shrinking drops elements for good:
    // after length 1 and then 2, the second string is empty, not 'b'. An index of 2000000 is
    // refused with the out-of-memory code, and the length stays 1.
    const SvxScriptCase aCases[] = {
        {"new MFInt32(1, 2, 3)", "[ 1 2 3 ]"},
        {"new MFFloat()", "[ ]"},
        {"new MFString('x', 'y z')", "[ x y z ]"},
        {"new MFFloat(1, 2.5, 3).length + ' ' + new MFTime(0.5)[0]", "3 0.5"},
        {"(function(){ var m = new MFInt32(1, 2, 3); m[5] = 7; return m.length + ' ' + m[3] + m[4] + m[5]; "
         "})()",
         "6 007"},
        {"(function(){ var m = new MFInt32(1, 2, 3); m[5] = 7; try { m[6]; } catch (e) { return "
         "String(e).slice(-10) "
         "+ ' ' + m.length; } return 'read'; })()",
         "0x8002000B 6"},
        {"typeof new MFString('a')[0] + ' ' + typeof new MFTime(1)[0] + ' ' + typeof new MFVec2f(new "
         "SFVec2f())[0]",
         "string number object"},
        {"(function(){ var p = new SFVec3f(1, 2, 3); var m = new MFVec3f(); m[0] = p; p.x = 9; return m[0].x "
         "+ ' ' + "
         "m; })()",
         "9 [ 9 2 3 ]"},
        {"(function(){ var p = new SFVec3f(1, 2, 3); var m = new MFVec3f(p); p.y = 5; return m; })()",
         "[ 1 5 3 ]"},
        {"new MFVec3f(1)", "!0x80020005"},
        {"new MFVec3f(new SFColor())", "!0x80020005"},
        {"(function(){ var m = new MFVec3f(new SFVec3f(1, 2, 3)); try { m[0] = 5; } catch (e) { return "
         "String(e)"
         ".slice(-10) + ' ' + m; } })()",
         "0x80020005 [ 1 2 3 ]"},
        {"(function(){ var m = new MFInt32(); m[0] = '12'; return m[0] + 1; })()", "13"},
        {"new MFInt32('abc')", "!0x80020005"},
        {"(function(){ var m = new MFRotation(); m.length = 1; return m[0]; })()", "0 1 0 0"},
        {"(function(){ var m = new MFColor(); m[1] = new SFColor(1, 1, 1); return m; })()",
         "[ 0 0 0 1 1 1 ]"},
        {"(function(){ var m = new MFString('a', 'b', 'c'); m.length = 1; m.length = 2; return m.length + "
         "m[0] + "
         "'|' + m[1] + '|'; })()",
         "2a||"},
        {"(function(){ var m = new MFInt32(1); try { m.length = -1; } catch (e) { return "
         "String(e).slice(-10) + ' ' "
         "+ m; } })()",
         "0x8002000B [ 1 ]"},
        {"(function(){ var m = new MFInt32(1); try { m[2000000] = 1; } catch (e) { return "
         "String(e).slice(-10) + ' "
         "' + m.length; } })()",
         "0x8007000E 1"},
        {"new MFInt32(1).foo", "undefined"},
        {"new MFNode().length", "0"},
        {"new MFNode(1)", "!0x80020005"},
    };
    ExpectResults(aCases);
    // The failures above were caught by the script, and a caught error adds no entry to the error
    // list.
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0) << ErrorText(0);
}

// A bound MF eventOut: a whole value assigned is copied in, a length change sends one event of the new
// length, an element kept by the script survives a shrink detached, and a script array is refused.
TEST_F(ECMAScriptBackEnd, BoundMFValuesSendOneEventAndDetachDroppedElements)
{
    using CvxVec3fs = CvxVRMLMFValue<SvxVRMLSFVec3F>;
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"go", u"(f)v");
    auto* pOut = Add<CvxVRMLEventOut<CvxVec3fs>>(m_pTable, u"points", u"(V)v");
    auto* pText = Add<CvxVRMLField<SvxVRMLSFString>>(m_pTable, u"text", u"(s)v");
    // Left without a value, so that ints[4] = 9 has to grow the field from nothing to five
    // elements.
    auto* pInts = Add<CvxVRMLField<CvxVRMLMFValue<SvxVRMLSFInt32>>>(m_pTable, u"ints", u"(I)v");
    // initialize stores two vectors and then tries three assignments that are refused, leaving the
    // length at 2. go(1) grows points to 5, copies p into element 0 and keeps element 2. go(2)
    // shrinks points to 1, which cuts kept loose: it can still be written and read as 0 4 0, but
    // no longer belongs to the event.
    const std::vector<int32_t> aiIndexes = Make(
        "function codeOf(f) { try { f(); return 'ok'; } catch (e) { return String(e).slice(-10); } }\n"
        "var kept; var p = new SFVec3f(1, 2, 3);\n"
        "function initialize() { points = new MFVec3f(new SFVec3f(1, 0, 0), new SFVec3f(0, 1, 0));\n"
        "  text = [codeOf(function () { points = new MFFloat(1); }), codeOf(function () { points = p; }),\n"
        "    codeOf(function () { points = [p]; }), points.length].join('|');\n"
        "  ints[4] = 9; }\n"
        "function go(v) { if (v == 1) { points.length = 5; points[0] = p; p.x = 7; kept = points[2]; }\n"
        "  else if (v == 2) { points.length = 1; kept.y = 4; text = kept + '|' + points[0] + '|' + "
        "points.length; }\n"
        "}\n");
    m_pBackEnd->Initialise();
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8(), "0x80020005|0x80020005|0x80020005|2");
    EXPECT_EQ(ValueOf<CvxVec3fs>(pOut).Count(), 2);
    EXPECT_EQ(ValueOf<CvxVRMLMFValue<SvxVRMLSFInt32>>(pInts).Count(), 5);
    EXPECT_EQ(ValueOf<CvxVRMLMFValue<SvxVRMLSFInt32>>(pInts).pObject()->Data()[4].m_value, 9);

    // What the eventOut sends arrives at an eventIn of another node.
    auto* pReceiver = new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot()));
    // The receiving node has no script; its eventIn simply keeps the value, which is enough to see
    // what was sent.
    auto* pGot = Add<CvxVRMLEventIn<CvxVec3fs>>(pReceiver, u"set_points", u"(V)v");
    dynamic_cast<CvxVRMLEventOutBase*>(pOut)->AddRoute(pReceiver->Entity()->ID(), pGot->PublicID());
    Deliver(aiIndexes[0], pIn, 1.0f, 1.0);
    // Five elements at the receiver show that the value left after the function had finished, with
    // the length change and the element write in it together.
    EXPECT_EQ(ValueOf<CvxVec3fs>(pGot).Count(), 5);
    EXPECT_EQ(pGot->LastTime(), 1.0);
    const CvxVec3fs after = ValueOf<CvxVec3fs>(pOut);
    ASSERT_EQ(after.Count(), 5);
    EXPECT_EQ(pOut->LastTime(), 1.0);
    // p.x was set to 7 after points[0] = p, and the eventOut still has 1 2 3. A bound array copies
    // what is put in it, where a free one shares it.
    EXPECT_EQ(CvxVector3D(*after.pObject()->Data()[0].pObject()), CvxVector3D(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(CvxVector3D(*after.pObject()->Data()[1].pObject()), CvxVector3D(0.0f, 1.0f, 0.0f));
    // The elements added by the new length are zero vectors, one separate object each, not nulls.
    for (int32_t i = 2; i < 5; ++i)
        EXPECT_EQ(CvxVector3D(*after.pObject()->Data()[i].pObject()), CvxVector3D(0.0f, 0.0f, 0.0f)) << i;

    Deliver(aiIndexes[0], pIn, 2.0f, 2.0);
    // kept was zero when go(1) took it and got its y of 4 after the shrink, so both the old
    // element and the shortened array have to be intact.
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8(), "0 4 0|1 2 3|1");
    EXPECT_EQ(ValueOf<CvxVec3fs>(pOut).Count(), 1);
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0) << ErrorText(0);
}

// SFImage values: construction and its refusals, the text of the pixel words, the properties written in
// place, and pixel views that read and write the image's words, grow it, and keep it alive.
TEST_F(ECMAScriptBackEnd, ImagesShowTheirPixelWordsAndTheirViewsWriteThem)
{
    // The text is width, height and component count followed by the pixel words in hexadecimal:
    // 16711680 is 0xff0000 and -1 is 0xffffffff. The number of words is not held to width times
    // height, so a 2 by 2 image accepts five. A view follows its image and not the pixels it first
    // showed: after i.array is replaced by one word, reading a[3] through the old view grows the
    // image to four words, the new ones zero.
    const SvxScriptCase aCases[] = {
        {"new SFImage(1, 1, 3, new MFInt32(16711680))", "1 1 3 0xff0000"},
        {"new SFImage(2, 1, 3, new MFInt32(16711680, 65280))", "2 1 3 0xff0000 0xff00"},
        {"new SFImage(0, 0, 0, new MFInt32())", "0 0 0"},
        {"new SFImage(1, 1, 4, new MFInt32(-1))", "1 1 4 0xffffffff"},
        {"new SFImage('2', 2.0, 1, new MFInt32(1, 2, 3, 4, 5))", "2 2 1 0x1 0x2 0x3 0x4 0x5"},
        {"new SFImage(2, 2, 1)", "!0x8002000E"},
        {"new SFImage(2, 2, 1, new MFFloat(1))", "!0x80020005"},
        {"new SFImage(2, 2, 1, 5)", "!0x80020005"},
        {"new SFImage('x', 2, 1, new MFInt32())", "!0x80020005"},
        {"(function(){ var i = new SFImage(2, 2, 1, new MFInt32(0, 255, 255, 0)); return i.x + ' ' + i.y + ' "
         "' + "
         "i.comp + ' ' + i.array.length; })()",
         "2 2 1 4"},
        {"(function(){ var i = new SFImage(2, 2, 1, new MFInt32(0, 255, 255, 0)); i.x = 5; i.comp = -3; "
         "return i; "
         "})()",
         "5 2 -3 0x0 0xff 0xff 0x0"},
        {"(function(){ var i = new SFImage(2, 2, 1, new MFInt32(1, 2, 3, 4)); i.array = new MFInt32(7); "
         "return i; "
         "})()",
         "2 2 1 0x7"},
        {"(function(){ var i = new SFImage(2, 2, 1, new MFInt32(1, 2, 3, 4)); try { i.array = new "
         "MFFloat(1); } "
         "catch (e) { return String(e).slice(-10) + ' ' + i; } })()",
         "0x80020005 2 2 1 0x1 0x2 0x3 0x4"},
        {"(function(){ var i = new SFImage(2, 2, 1, new MFInt32(1, 2, 3, 4)); var a = i.array; a[1] = 9; var "
         "b = "
         "i.array; return i + '|' + b[1] + '|' + a.length; })()",
         "2 2 1 0x1 0x9 0x3 0x4|9|4"},
        {"(function(){ var a = (function(){ return new SFImage(1, 1, 1, new MFInt32(5)).array; })(); a[0] = "
         "6; "
         "return a[0] + ' ' + a; })()",
         "6 [ 6 ]"},
        {"(function(){ var i = new SFImage(2, 2, 1, new MFInt32(1, 2, 3, 4)); var a = i.array; i.array = new "
         "MFInt32(7); return a[3] + '|' + i; })()",
         "0|2 2 1 0x7 0x0 0x0 0x0"},
        {"(function(){ var i = new SFImage(2, 2, 1, new MFInt32(1, 2, 3, 4)); i.array.length = 10; return "
         "i.array.length + ' ' + i.x + ' ' + i.y + ' ' + i.array[9]; })()",
         "10 2 2 0"},
        {"(function(){ var i = new SFImage(2, 2, 1, new MFInt32(1, 2, 3, 4)); var a = i.array; a[5] = 8; "
         "return i + "
         "'|' + a.length; })()",
         "2 2 1 0x1 0x2 0x3 0x4 0x0 0x8|6"},
        {"(function(){ var i = new SFImage(2, 2, 1, new MFInt32(1, 2, 3, 4)); i.array.length = 1; return i; "
         "})()",
         "2 2 1 0x1"},
        {"new SFImage(1, 1, 1, new SFImage(1, 1, 1, new MFInt32(3)).array)", "1 1 1 0x3"},
        {"new SFImage(1, 1, 1, new MFInt32(3))[0]", "!0x80020003"},
    };
    // Changing the length of the pixel view never changes x and y, which the cases with length 10
    // and length 1 rely on.
    ExpectResults(aCases);
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0) << ErrorText(0);
}

// An SFImage field changed through its pixel view is the field's new value; an image an eventIn brings is
// the script's own copy, pixels included.
TEST_F(ECMAScriptBackEnd, AnImageFieldChangedThroughItsViewIsSetAndAnEventsImageIsACopy)
{
    auto* pImage = Add<CvxVRMLField<SvxVRMLSFImage>>(m_pTable, u"img", u"(m)v");
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFImage>>(m_pTable, u"set_picture", u"(m)v");
    auto* pText = Add<CvxVRMLField<SvxVRMLSFString>>(m_pTable, u"text", u"(s)v");
    SvxVRMLSFImage start;
    start.pObject()->Value() = {2, 1, 1, CvxVRMLMFValue<SvxVRMLSFInt32>()};
    // The pixels are sized after the image's four parts have been assigned, since that assignment
    // puts in a new, empty array. Both words start at 0.
    start.pObject()->Value().m_pixels.pObject()->SetCount(2);
    pImage->SetValue(&start, 4, 0.0, m_pWorld, 0, 0);
    // The script never assigns img itself. It writes one word through the view a, and that alone
    // has to change the field.
    const std::vector<int32_t> aiIndexes =
        Make("function initialize() { var a = img.array; a[1] = 255; }\n"
             "function picture(p) { p.array[0] = 7; text = p + '|' + img; }\n");
    m_pBackEnd->Initialise();
    const SvxVRMLSFImage after = ValueOf<SvxVRMLSFImage>(pImage);
    ASSERT_EQ(after.pObject()->Value().m_pixels.Count(), 2);
    EXPECT_EQ(after.pObject()->Value().m_pixels.pObject()->Data()[1].m_value, 255);
    EXPECT_EQ(after.pObject()->Value().m_cWidth, 2);

    SvxVRMLSFImage picture;
    picture.pObject()->Value() = {1, 1, 3, CvxVRMLMFValue<SvxVRMLSFInt32>()};
    picture.pObject()->Value().m_pixels.pObject()->SetCount(1);
    picture.pObject()->Value().m_pixels.pObject()->Data()[0].m_value = 1;
    pIn->SetValue(&picture, 4, 1.0, m_pWorld, 0, 0);
    // set_picture is the second event of the table, so its index stands at position 1 of the list.
    Process(aiIndexes[1], 1.0);
    // The first half is the script's copy with its word changed to 7. The second is the field,
    // still with the 255 that initialize put there.
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8(), "1 1 3 0x7|2 1 1 0x0 0xff");
    // The image that was sent keeps its 1: the copy covers the pixel array as well, not just the
    // width, height and component count.
    EXPECT_EQ(picture.pObject()->Value().m_pixels.pObject()->Data()[0].m_value, 1);
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0) << ErrorText(0);
}

// VrmlMatrix: its text, elements through rows, construction, transforms composed and decomposed, products,
// the two vector products (the vector as a row on the left moves with the translation), and its refusals.
TEST_F(ECMAScriptBackEnd, MatricesComposeDecomposeAndMultiplyAsTheirMembersSay)
{
    // Text and construction go row by row, with the translation in the last row. For the rows 1 0
    // 0 0, 0 1 0 0, 0 0 1 0 and 5 6 7 1, multVecMatrix turns 1 2 3 into 1+5, 2+6, 3+7 = 6 8 10,
    // while multMatrixVec looks for the translation in the last column and returns 1 2 3
    // unchanged. Scaling by 2 about the centre 1 0 0 takes x = 3 to (3 - 1) * 2 + 1 = 5.
    const SvxScriptCase aCases[] = {
        {"new VrmlMatrix()", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"new VrmlMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16.5)",
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16.5"},
        {"new VrmlMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)", "!0x8002000E"},
        {"new VrmlMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 'x')", "!0x80020005"},
        {"(function(){ var m = new VrmlMatrix(); m[3][0] = 5; return m[3][0] + ' ' + m[1][1] + ' ' + m; })()",
         "5 1 1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1"},
        {"new VrmlMatrix()[4]", "!0x8002000B"},
        {"new VrmlMatrix()[0][4]", "!0x8002000B"},
        {"(function(){ var m = new VrmlMatrix(); m[1] = 2; })()", "!0x80020003"},
        {"(function(){ var m = new VrmlMatrix(); m[0][0] = 'a'; })()", "!0x80020005"},
        {"(function(){ var r = (function(){ var m = new VrmlMatrix(); var k = m[2]; m[2][1] = 7; return k; "
         "})(); "
         "return r[1]; })()",
         "7"},
        {"(function(){ var t = new SFVec3f(9, 9, 9), r = new SFRotation(1, 0, 0, 3), s = new SFVec3f(); new "
         "VrmlMatrix().getTransform(t, r, s); return t + '|' + r.angle + '|' + s; })()",
         "0 0 0|0|1 1 1"},
        {"new VrmlMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1).getTransform(null, null, null)",
         "!0x80020003"},
        {"new VrmlMatrix().getTransform(1, null, null)", "!0x80020005"},
        {"(function(){ var m = new VrmlMatrix(); m.setTransform(new SFVec3f(1, 2, 3), new SFRotation(0, 0, "
         "1, 0.5), "
         "new SFVec3f(2, 3, 4), new SFRotation(0, 0, 1, 0), new SFVec3f(0, 0, 0)); var t = new SFVec3f(), r "
         "= new "
         "SFRotation(), s = new SFVec3f(); m.getTransform(t, r, s); return t + '|' + r + '|' + s; })()",
         "1 2 3|0 0 1 0.5|2 3 4"},
        {"(function(){ var m = new VrmlMatrix(); m.setTransform(new SFVec3f(10, 0, 0), new SFRotation(0, 0, "
         "1, "
         "Math.PI / 2), new SFVec3f(1, 1, 1), new SFRotation(0, 0, 1, 0), new SFVec3f(0, 0, 0)); var p = "
         "m.multVecMatrix(new SFVec3f(1, 0, 0)); return Math.round(p.x * 1e4) / 1e4 + ' ' + Math.round(p.y * "
         "1e4) / "
         "1e4 + ' ' + Math.round(p.z * 1e4) / 1e4; })()",
         "10 1 0"},
        {"(function(){ var m = new VrmlMatrix(); m.setTransform(new SFVec3f(0, 0, 0), new SFRotation(0, 0, "
         "1, 0), "
         "new SFVec3f(2, 1, 1), new SFRotation(0, 0, 1, 0), new SFVec3f(1, 0, 0)); return "
         "m.multVecMatrix(new "
         "SFVec3f(3, 5, 0)); })()",
         "5 5 0"},
        {"new VrmlMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1).multVecMatrix(new SFVec3f(1, 2, 3))",
         "6 8 10"},
        {"new VrmlMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1).multMatrixVec(new SFVec3f(1, 2, 3))",
         "1 2 3"},
        {"new VrmlMatrix(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1).multMatrixVec(new SFVec3f(1, 2, 3))",
         "6 8 10"},
        {"new VrmlMatrix().multMatrixVec(new SFColor())", "!0x80020005"},
        {"(function(){ var t = new VrmlMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1); var s = new "
         "VrmlMatrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1); return t.multLeft(s) + '|' + "
         "t.multRight(s); })()",
         "2 0 0 0 0 2 0 0 0 0 2 0 1 0 0 1|2 0 0 0 0 2 0 0 0 0 2 0 2 0 0 1"},
        {"new VrmlMatrix().multLeft(new SFVec3f())", "!0x80020005"},
        {"new VrmlMatrix(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 0, 0, 1).inverse()",
         "0.5 0 0 0 0 0.25 0 0 0 0 0.125 0 -0.5 0 0 1"},
        {"new VrmlMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).inverse()", "!0x80020003"},
        {"new VrmlMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16).transpose()",
         "1 5 9 13 2 6 10 14 3 7 11 15 4 8 12 16"},
        // A matrix made by setTransform carries the structure of a pure translation; a written element must
        // still take part in what it does to a vector.
        {"(function(){ var m = new VrmlMatrix(); m.setTransform(new SFVec3f(1, 0, 0), new SFRotation(0, 0, "
         "1, 0), "
         "new SFVec3f(1, 1, 1), new SFRotation(0, 0, 1, 0), new SFVec3f(0, 0, 0)); m[0][0] = 3; return "
         "m.multVecMatrix(new SFVec3f(1, 1, 1)); })()",
         "4 1 1"},
    };
    // multLeft puts its argument first and multRight puts it last. With a move by 1 and a scaling
    // by 2, multLeft gives a last row starting with 1, because the move comes after the scaling,
    // and multRight gives 2, because the move is scaled too. A singular matrix makes inverse and
    // getTransform fail instead of returning numbers.
    ExpectResults(aCases);
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0) << ErrorText(0);
}

// The Browser object: its names and figures, refusals of arguments of the wrong kind, a browser's failure
// with its own message, and routes added and deleted between two nodes at the next world update.
TEST_F(ECMAScriptBackEnd, TheBrowserObjectForwardsToTheBrowserAndItsRoutesTakeEffectAtTheNextUpdate)
{
    // The sender is a node of its own with no script, so that whatever reaches the counter can
    // have come only through the route the script asks for.
    auto* pSender = new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot()));
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pSender, u"value_changed", u"(f)v");
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"go", u"(f)v");
    auto* pText = Add<CvxVRMLField<SvxVRMLSFString>>(m_pTable, u"text", u"(s)v");
    auto* pFrom = Add<CvxVRMLField<SvxVRMLSFNode>>(m_pTable, u"from", u"(n)v");
    auto* pTo = Add<CvxVRMLField<SvxVRMLSFNode>>(m_pTable, u"to", u"(n)v");
    // The node fields hold entity IDs, not pointers, and have to be set before initialize uses
    // from and to.
    SvxVRMLSFNode idFrom = pSender->Entity()->EntityID();
    SvxVRMLSFNode idTo = m_pCounter->Entity()->EntityID();
    pFrom->SetValue(&idFrom, 8, 0.0, m_pWorld, 0, 0);
    pTo->SetValue(&idTo, 8, 0.0, m_pWorld, 0, 0);
    // codeOf searches for the code here instead of taking the last ten characters, because a
    // failure of the browser carries its own message after the code.
    const std::vector<int32_t> aiIndexes = Make(
        "function codeOf(f) { try { return String(f()); } catch (e) { return "
        "String(e).match(/0x[0-9A-F]{8}/)[0]; } }\n"
        "function initialize() {\n"
        "  text = [typeof Browser.getName(), typeof Browser.getVersion(), typeof Browser.getCurrentSpeed(),\n"
        "    typeof Browser.getCurrentFrameRate(), '[' + Browser.getWorldURL() + ']',\n"
        "    Browser.createVrmlFromString('').length, new MFNode(from, to).length,\n"
        "    codeOf(function () { Browser.addRoute('x', 'value_changed', to, 'got'); }),\n"
        "    codeOf(function () { Browser.addRoute(from, 'value_changed', 5, 'got'); }),\n"
        "    codeOf(function () { Browser.replaceWorld(new MFInt32()); }),\n"
        "    codeOf(function () { Browser.replaceWorld([from]); }),\n"
        "    codeOf(function () { Browser.loadURL(new MFString('a.wrl'), 'x'); }),\n"
        "    codeOf(function () { Browser.createVrmlFromURL(new MFString('a.wrl'), new SFVec3f(), 'e'); }),\n"
        "    codeOf(function () { Browser.addRoute(from, 'value_changed', to, 'nothing'); })].join('|');\n"
        "  Browser.addRoute(from, 'value_changed', to, 'got'); }\n"
        "function go(v) { if (v == 1) Browser.deleteRoute(from, 'value_changed', to, 'got');\n"
        "  else { try { Browser.createVrmlFromString('Group {}'); } catch (e) { text = String(e); } } }\n");
    m_pBackEnd->Initialise();
    const std::string strFirst = ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8();
    // The last entry is split off at the final bar: it is the browser's own refusal of an unknown
    // event name, while the entries before it are type checks on the arguments.
    EXPECT_EQ(strFirst.substr(0, strFirst.rfind('|')),
              "string|string|number|number|[]|0|2|0x80020005|0x80020005|0x80020005|0x80020005|0x80020005|"
              "0x80020005");
    // The browser's refusal is a run-time error: the script caught it, and nothing was added for it.
    EXPECT_EQ(strFirst.substr(strFirst.rfind('|') + 1), "0x8007000E");
    // addRoute has succeeded in the script, yet there is no route: the request waits for the next
    // world update.
    EXPECT_EQ(dynamic_cast<CvxVRMLEventOutBase*>(pOut)->cRoutes(), 0);

    // The update carries out the waiting request. The value is sent only after it, since one sent
    // earlier would have had no route to follow.
    Browser().Update(1.0);
    ASSERT_EQ(dynamic_cast<CvxVRMLEventOutBase*>(pOut)->cRoutes(), 1);
    SvxVRMLSFFloat value{0.75f};
    pOut->SetValue(&value, 4, 1.5, m_pWorld, 0, 0);
    Browser().FlushEvents();
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(m_pCount).m_value, 1);
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(m_pLast).m_value, 0.75f);

    // The value 1 chooses deleteRoute in go. Like adding, deleting waits, and the count drops to 0
    // with the update that follows.
    Deliver(aiIndexes[0], pIn, 1.0f, 2.0);
    Browser().Update(2.0);
    EXPECT_EQ(dynamic_cast<CvxVRMLEventOutBase*>(pOut)->cRoutes(), 0);

    // Without a bound world the browser refuses, and the script sees its message.
    Browser().BindWorld(nullptr);
    // The value 2 chooses the other branch, where the script catches the failure and stores its
    // whole text, so that the message and not just the code can be checked.
    Deliver(aiIndexes[0], pIn, 2.0f, 3.0);
    EXPECT_NE(ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8().find(
                  "0x8007000E: Browser.createVRMLFromString: no world is bound."),
              std::string::npos)
        << ValueOf<SvxVRMLSFString>(pText).pObject()->UTF8();
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0) << ErrorText(0);
}

// A failure of the browser behind an object reaches the script with the browser's own message, not as a
// bare out-of-memory code.
TEST_F(ECMAScriptBackEnd, ABrowsersFailureKeepsItsMessageForTheScript)
{
    try
    {
        // Thrown and caught locally, to test the translation of the exception without a script or
        // a back end.
        throw XvxBrowser(CvxString(u"no world is bound"), 0, "");
    }
    catch (...)
    {
        // This call does two things: it returns the code and puts the exception's message aside
        // for TakeDispatchErrorText. The code alone could not tell this failure from a real lack
        // of memory.
        EXPECT_EQ(DispResultOfCurrentException(), evxOutOfMemory);
    }
    EXPECT_EQ(TakeDispatchErrorText(), CvxString(u"no world is bound"));
    // Taking the text also clears it, so a later failure without a message of its own cannot show
    // this one.
    EXPECT_EQ(TakeDispatchErrorText(), CvxString());
}

} // namespace
} // namespace Quillomere
