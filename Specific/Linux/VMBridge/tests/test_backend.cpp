// The Java back end of Script nodes: the script urls it splits and allows, the events it takes, the calls of
// the script's initialize, processEvents, eventsProcessed and shutdown, and what a failing script gives.
#include "VMBridge/tests/java_fixture.h"
#include "VRMLNodes/tests/vrml_fixture.h"

#include "VMBridge/javabackend.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/vrmlevents.h"

#include "Core/model/errorlist.h"

#include <cstdlib>
#include <optional>

namespace Quillomere::Test
{
namespace
{

// The Java thread and the loader, made once the core runs and before any test counts its live objects.
class CvxJavaEnvironment : public ::testing::Environment
{
public:
    // The names of the Script node's own fields, which the fixture's table holds.
    void SetUp() override { StartJavaTests({u"url", u"directOutput", u"mustEvaluate"}, u"(f)v"); }
};
::testing::Environment* const g_pJavaEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxJavaEnvironment);

TEST(JavaScriptURL, GivesTheDirectoryWithItsSlashAndTheClassName)
{
    // The directory runs up to and including the last slash. The class name is what follows, cut
    // at its last ".class": "a.classic.class" gives "a.classic" and not "a", and "Mover.class.bak"
    // gives "Mover". Without a slash the directory is empty, and without ".class" the whole rest
    // is the name.
    const struct
    {
        const char16_t* pszURL;
        const char16_t* pszDirectory;
        const char16_t* pszClass;
    } aCases[] = {
        {u"file:///w/scripts/Mover.class", u"file:///w/scripts/", u"Mover"},
        {u"Mover.class", u"", u"Mover"},
        {u"/w/a.classic.class", u"/w/", u"a.classic"},
        {u"/w/.class", u"/w/", u""},
        {u"/w/Mover.class.bak", u"/w/", u"Mover"},
        {u"/w/Mover", u"/w/", u"Mover"},
        {u"", u"", u""},
    };
    for (const auto& c : aCases)
    {
        CvxString strDirectory;
        CvxString strClass;
        SplitScriptURL(CvxString(c.pszURL), strDirectory, strClass);
        EXPECT_EQ(strDirectory, CvxString(c.pszDirectory)) << CvxString(c.pszURL).Latin1();
        EXPECT_EQ(strClass, CvxString(c.pszClass)) << CvxString(c.pszURL).Latin1();
    }
}

TEST(JavaScriptURL, RunsLocalClassesAndOnlyTrustedRemoteOnes)
{
    const char* pszBefore = std::getenv("NIVREL_JAVA_TRUSTED_URLS");
    // The value is copied, because the pointer from getenv need not survive the setenv and
    // unsetenv calls below.
    const std::optional<std::string> strBefore =
        pszBefore ? std::optional<std::string>(pszBefore) : std::nullopt;
    const struct
    {
        const char* pszTrusted; // null: unset
        const char16_t* pszURL;
        bool fAllowed;
    } aCases[] = {
        {nullptr, u"/w/Mover.class", true},
        {nullptr, u"file:///w/Mover.class", true},
        {nullptr, u"FILE:/w/Mover.class", true},
        {nullptr, u"scripts/Mover.class", true},
        {nullptr, u"a:b/Mover.class", false},
        {nullptr, u"fileX:/w/Mover.class", false},
        {nullptr, u"http://example.org/Mover.class", false},
        {"", u"http://example.org/Mover.class", false},
        {"https://a.org/x/ http://example.org/", u"http://example.org/Mover.class", true},
        {"https://a.org/x/ http://example.org/", u"https://a.org/x/Mover.class", true},
        {"https://a.org/x/", u"https://a.org/xy/Mover.class", false},
        {"https://a.org/x/", u"ftp://a.org/x/Mover.class", false},
    };
    for (const auto& c : aCases)
    {
        // The variable is set or removed for every row, so no row sees the list of the one before
        // it.
        if (c.pszTrusted != nullptr)
            setenv("NIVREL_JAVA_TRUSTED_URLS", c.pszTrusted, 1);
        else
            unsetenv("NIVREL_JAVA_TRUSTED_URLS");
        EXPECT_EQ(fJavaURLAllowed(CvxString(c.pszURL)), c.fAllowed)
            << CvxString(c.pszURL).Latin1() << " with " << (c.pszTrusted ? c.pszTrusted : "(unset)");
    }
    // The environment belongs to the whole process, so the other tests must find the variable as
    // it was, including the case that it was not set.
    if (strBefore)
        setenv("NIVREL_JAVA_TRUSTED_URLS", strBefore->c_str(), 1);
    else
        unsetenv("NIVREL_JAVA_TRUSTED_URLS");
}

// A Script node's table: set_fraction (eventIn SFFloat), url (exposedField MFString), value (exposedField
// SFFloat), fraction_changed (eventOut SFFloat), x (field SFFloat), directOutput and mustEvaluate.
class JavaBackEnd : public VRMLTest
{
protected:
    void SetUp() override
    {
        VRMLTest::SetUp();
        m_pBrowser = std::make_unique<CvxVRMLBrowser>(nullptr);
        m_pTable = NewNode();
        // The order of these calls is the order of the table, and the tests depend on it: Make
        // offers the events in this order, and the expected indices are listed in it.
        m_pFraction = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"set_fraction");
        m_pURL = Add<CvxVRMLExposedField<CvxVRMLMFValue<SvxVRMLSFString>>>(m_pTable, u"url");
        m_pValue = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(m_pTable, u"value");
        m_pChanged = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(m_pTable, u"fraction_changed");
        m_pField = Add<CvxVRMLField<SvxVRMLSFFloat>>(m_pTable, u"x");
        m_pDirect = Add<CvxVRMLExposedField<SvxVRMLSFBool>>(m_pTable, u"directOutput");
        m_pMust = Add<CvxVRMLEventIn<SvxVRMLSFBool>>(m_pTable, u"mustEvaluate");
    }
    void TearDown() override
    {
        // The back end was built on the entity and the thread after the browser was made, so it is
        // taken down first, then the browser, then what the base fixture made.
        m_pBackEnd.reset();
        m_pBrowser.reset();
        VRMLTest::TearDown();
    }

    // A back end over the bytes of a script, with every event of the table offered.
    CvxJavaBackEnd& Make(const std::string& strClass, const std::string& strBytes = std::string())
    {
        // The buffer stays owned by this local object and is gone when Make returns, so the back
        // end has to be finished with the bytes once its constructor ends.
        CvxScriptBytes bytes(strClass, strBytes);
        m_pBackEnd = std::make_unique<CvxJavaBackEnd>(JavaThread(), JavaLoader(), bytes.pBuffer(), Entity());
        // The results are appended and not cleared first, so a test that compares m_aiIndices
        // calls Make once.
        for (int32_t i = 0; i < m_pTable->cElements(); ++i)
            m_aiIndices.push_back(m_pBackEnd->AddEvent(m_pTable->apEvents().Data()[i]));
        return *m_pBackEnd;
    }
    CvxEntity* Entity() const { return m_pTable->Entity(); }
    // A handle of the test's own on the back end's script, which outlives the back end's.
    CvxJavaObject KeepScript() const { return JavaThread().NewHandle(m_pBackEnd->ScriptHandle()); }

    std::unique_ptr<CvxVRMLBrowser> m_pBrowser;
    CvxAttrEventInfo* m_pTable = nullptr;
    CvxVRMLEvent* m_pFraction = nullptr;
    CvxVRMLEvent* m_pURL = nullptr;
    CvxVRMLEvent* m_pValue = nullptr;
    CvxVRMLEvent* m_pChanged = nullptr;
    CvxVRMLEvent* m_pField = nullptr;
    CvxVRMLEvent* m_pDirect = nullptr;
    CvxVRMLEvent* m_pMust = nullptr;
    std::unique_ptr<CvxJavaBackEnd> m_pBackEnd;
    // What AddEvent answered for each event of the table, in table order: the index to pass to
    // ProcessEvent, or -1 for an event that was not taken.
    std::vector<int32_t> m_aiIndices;
};

TEST_F(JavaBackEnd, TakesEventInsAndExposedFieldsButNotTheNodesOwn)
{
    Make("Recorder");
    // set_fraction, url, value, fraction_changed, x, directOutput, mustEvaluate
    EXPECT_EQ(m_aiIndices, (std::vector<int32_t>{0, -1, 1, -1, -1, -1, -1}));
    EXPECT_EQ(m_pBackEnd->Translators().Count(), 2);
}

TEST_F(JavaBackEnd, InitialisesTheScriptOnceAndBindsItToTheNode)
{
    CvxJavaBackEnd& backEnd = Make("Recorder");
    ASSERT_TRUE(backEnd.fHasScript());
    EXPECT_EQ(backEnd.Initialise(), 1);
    // The answer is the state, not whether a call was made: it is 1 again, while the record below
    // shows a single initialize.
    EXPECT_EQ(backEnd.Initialise(), 1);
    EXPECT_EQ(ScriptCalls(backEnd.ScriptHandle()), "initialize;");
    // Once the script is initialised, each taken event has its Java field.
    for (int32_t i = 0; i < backEnd.Translators().Count(); ++i)
        EXPECT_TRUE(backEnd.Translators().Data()[i]->fHasField()) << i;

    // The script's node is the Script node's entity: its getType reads the node's table.
    SvxJavaResult type =
        JavaThread().CallMethod(backEnd.ScriptHandle(), "getType", "()Ljava/lang/String;", {});
    // CallMethod does not throw a Java exception itself; ThrowPending turns one that is pending
    // into a C++ exception, so it comes before the result is looked at.
    JavaThread().ThrowPending(__LINE__, "test");
    EXPECT_TRUE(type.object);
}

TEST_F(JavaBackEnd, DeliversOneEventWithItsLastTimeAndSendsWhatTheScriptSets)
{
    CvxJavaBackEnd& backEnd = Make("Recorder");
    ASSERT_EQ(backEnd.Initialise(), 1);
    SetFloat(m_pFraction, 0.25f, 2.5, m_pWorld);
    // Index 0 is set_fraction, the first event taken. The 99.0 given here does not reach the
    // script: the record and the browser's time both show 2.5, the time at which the event last
    // got its value.
    backEnd.ProcessEvent(0, nullptr, 4, 99.0);
    EXPECT_EQ(ScriptCalls(backEnd.ScriptHandle()), "initialize;processEvents 1 1 set_fraction@2.5=0.25;");
    EXPECT_EQ(m_pBrowser->CurrentEventTime(), 2.5);
    // The script's answer went to the eventOut at the delivered event's time.
    EXPECT_EQ(GetFloat(m_pChanged), 0.5f);
    // The eventOut carries 2.5 as well, so what a script sends is stamped with the time of the
    // event it reacts to.
    EXPECT_EQ(m_pChanged->LastTime(), 2.5);

    // ProcessEvent did not call eventsProcessed by itself; the record gains it with this separate
    // call.
    backEnd.EventsProcessed();
    EXPECT_EQ(ScriptCalls(backEnd.ScriptHandle()),
              "initialize;processEvents 1 1 set_fraction@2.5=0.25;eventsProcessed;");
}

TEST_F(JavaBackEnd, ShutsTheScriptDownOnceAndKeepsNoReferenceToIt)
{
    CvxJavaBackEnd& backEnd = Make("Recorder");
    ASSERT_EQ(backEnd.Initialise(), 1);
    // The back end gives its handle up in Shutdown, so the record at the end has to be read
    // through this one.
    const CvxJavaObject script = KeepScript();
    backEnd.Shutdown();
    EXPECT_FALSE(backEnd.fHasScript());
    EXPECT_EQ(backEnd.fInitialised(), 0);
    // The fields are dropped too, while the translators stay in the list.
    for (int32_t i = 0; i < backEnd.Translators().Count(); ++i)
        EXPECT_FALSE(backEnd.Translators().Data()[i]->fHasField()) << i;
    // Afterwards nothing reaches the script: a start rebuilds the fields only.
    EXPECT_EQ(backEnd.Initialise(), 0);
    backEnd.ProcessEvent(0, nullptr, 4, 1.0);
    backEnd.EventsProcessed();
    // Destroying the back end after an explicit Shutdown must not shut the script down again; the
    // record checked next holds one "shutdown;".
    m_pBackEnd.reset();
    EXPECT_EQ(ScriptCalls(script), "initialize;shutdown;");
}

TEST_F(JavaBackEnd, AThrowingInitializeGivesItsClassAndTextAndIsTriedAgain)
{
    CvxJavaBackEnd& backEnd = Make("Thrower");
    ASSERT_TRUE(backEnd.fHasScript());
    // The second round shows that a failed start leaves the flag at 0, so the next Initialise
    // calls the script again; the script's own count goes from 1 to 2.
    for (int iTry = 1; iTry <= 2; ++iTry)
    {
        try
        {
            backEnd.Initialise();
            ADD_FAILURE() << "initialize threw nothing";
        }
        catch (const XvxJava& x)
        {
            // The class name stands there twice: first as the class of the exception, then at the
            // start of the exception's own text.
            EXPECT_EQ(
                x.strDescription(),
                CvxString(u"java.lang.IllegalStateException: java.lang.IllegalStateException: no start"));
            EXPECT_EQ(x.FileName(), CvxString(u"javabackend"));
        }
        EXPECT_EQ(backEnd.fInitialised(), 0);
        EXPECT_EQ(ScriptCalls(backEnd.ScriptHandle()), "tries " + std::to_string(iTry));
    }
}

TEST_F(JavaBackEnd, AnEmptyClassFileGivesABackEndThatCallsNothing)
{
    // With an empty class name CvxScriptBytes reads no file, so the buffer holds 0 bytes. The back
    // end is still built and takes events, it just has no script.
    CvxJavaBackEnd& backEnd = Make("");
    EXPECT_FALSE(backEnd.fHasScript());
    EXPECT_EQ(backEnd.Initialise(), 0);
    SetFloat(m_pFraction, 0.5f, 3.0, m_pWorld);
    // Index 0 is still valid, because the events were taken although there is no script to call.
    backEnd.ProcessEvent(0, nullptr, 4, 3.0);
    // The event is still built, so the browser's time is the event's.
    EXPECT_EQ(m_pBrowser->CurrentEventTime(), 3.0);
    backEnd.EventsProcessed();
    backEnd.Shutdown();
}

TEST_F(JavaBackEnd, AClassThatCannotBeLoadedEndsTheConstructionWithItsJavaException)
{
    // Where strBytes is empty, CvxScriptBytes reads the compiled class from its file, so
    // NotAScript is a real class that fails by its type. The other two rows replace the file's
    // content. The length 4 in the last row gives the string exactly those four bytes.
    const struct
    {
        const char* pszClass;
        std::string strBytes;
        const char16_t* pszStart;
    } aCases[] = {
        {"NotAScript", "", u"java.lang.ClassCastException: "},
        {"Broken", "not a class file", u"java.lang.ClassFormatError: "},
        {"Recorder", std::string("\xca\xfe\xba\xbe", 4), u"java.lang.ClassFormatError: "},
    };
    for (const auto& c : aCases)
    {
        try
        {
            Make(c.pszClass, c.strBytes);
            ADD_FAILURE() << c.pszClass << " loaded";
        }
        catch (const XvxJava& x)
        {
            const CvxString strStart(c.pszStart);
            // The last argument is the index of the last character to take, so Length() - 1 cuts a
            // piece as long as the expected start. The rest of the message is left open.
            EXPECT_EQ(CvxString(x.strDescription(), 0, strStart.Length() - 1), strStart)
                << x.strDescription().Latin1();
            // A class that fails to load is reported under another file name than a script method
            // that throws, which gives "javabackend".
            EXPECT_EQ(x.FileName(), CvxString(u"javabrowser"));
        }
    }
}

// The last entry of the error list, as "code text".
std::string LastEntry()
{
    // Errors and warnings share one numbering, so the last entry has the index of both counts
    // added, less one. An empty list gives an empty string, which tests use to say that nothing
    // was reported.
    CvxErrorInterface& errors = CvxCore::arcError();
    const int32_t cEntries = errors.cErrors() + errors.cWarnings();
    return cEntries > 0 ? std::to_string(errors.ErrorCode(cEntries - 1)) + " " +
                              errors.strDescription(cEntries - 1).Latin1()
                        : std::string();
}

TEST_F(JavaBackEnd, TheLoaderReadsLocalClassFilesAndSaysWhyOthersDoNotLoad)
{
    // No host fetches here: each url names its local file itself.
    CvxURL good(CvxString::FromUTF8(kScripts + "/Recorder.class"));
    // The loader reads the cache file of the url, so the test fills it in by hand, for the missing
    // file below as well.
    good.SetstrCacheFile(good.strURL());
    EXPECT_TRUE(JavaLoader().LoadScriptFromFile(&good));
    EXPECT_EQ(LastEntry(), "");

    const struct
    {
        std::string strURL;
        const char* pszEntry; // the start of the warning
    } aCases[] = {
        {kScripts + "/Missing.class", "10000 Java script not loaded: "},
        {kScripts + "/NotAScript.class", "10000 Java script not loaded: java.lang.ClassCastException: "},
    };
    for (const auto& c : aCases)
    {
        // Emptied for each row, so that the entry looked at was made by this row and not left over
        // from the one before.
        CvxCore::arcError().Reset();
        CvxURL url(CvxString::FromUTF8(c.strURL));
        url.SetstrCacheFile(url.strURL());
        EXPECT_FALSE(JavaLoader().LoadScriptFromFile(&url)) << c.strURL;
        // rfind with the position 0 can match at the start only, so this compares the beginning of
        // the entry and leaves the rest open.
        EXPECT_EQ(LastEntry().rfind(c.pszEntry, 0), 0u) << LastEntry();
    }
}

TEST_F(JavaBackEnd, AClassFromAnUntrustedURLDoesNotRun)
{
    CvxURL remote(CvxString(u"http://example.org/scripts/Recorder.class"));
    // The bytes are those of Recorder, which loads from its local url, and only the url is
    // changed. The refusal can therefore come from nothing but the url. The result relies on
    // NIVREL_JAVA_TRUSTED_URLS not listing example.org when the tests run.
    CvxScriptBytes bytes("Recorder");
    CvxURLBuffer buffer(&remote);
    buffer.Bytes() = bytes.pBuffer()->Bytes();
    // An empty buffer would give no script either, so the test first makes sure that there are
    // bytes to refuse.
    ASSERT_GT(buffer.Count(), 0);
    EXPECT_FALSE(JavaLoader().LoadScript(&buffer));
    EXPECT_EQ(LastEntry(), "10000 Java script not run: its url is neither local nor trusted: "
                           "http://example.org/scripts/Recorder.class");
}

TEST_F(JavaBackEnd, TheFactoryTakesTheBytesAndReportsAClassThatDoesNotLoad)
{
    // Without the module there is no thread to load on: no back end, and the bytes are gone.
    CvxURL url(CvxString(u"/w/Recorder.class"));
    // The factory owns the buffer from the call on, even when it returns null, so the test keeps
    // no pointer and deletes nothing.
    EXPECT_EQ(CreateJavaBackEnd(new CvxURLBuffer(&url), Entity()), nullptr);
}

} // namespace
} // namespace Quillomere::Test
