// The JavaVRML attribute: its description, its EventIn entries as properties, the script its URL loads, and
// the executions that call the script's initialize, processEvents, eventsProcessed and shutdown.
#include "VMBridge/tests/java_fixture.h"
#include "VRMLNodes/tests/vrml_fixture.h"

#include "VMBridge/attrjava.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/vrmlevents.h"

#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// What the host does for a fetch: a local path is its own file.
struct SvxLocalFiles
{
    // Gives the url its own local path as cache file when that path is not empty and exists on
    // disk; otherwise the url is left as it came. Both cases return evxFunctorStop, so a missing
    // file shows up as a url without a cache file and not as an error from here.
    EvxFunctor Answer(CvxURL*& pURL, int32_t&)
    {
        const std::string strPath = pURL->strLocalPath().UTF8();
        if (!strPath.empty() && std::filesystem::exists(strPath))
            pURL->SetstrCacheFile(pURL->strLocalPath());
        return evxFunctorStop;
    }
};

// Makes what all tests of this program share, once before the first test. GoogleTest owns the
// environment and calls TearDown after the last test. The Java thread and the loader are not torn
// down here, because they live as long as the process.
class CvxJavaEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // This comes first: SymbolID looks these three names up under the signature ()v and uses
        // the result unchecked, so they must be registered before any test asks for an ID.
        StartJavaTests({u"init", u"shutdown", u"eventsProcessed"}, u"()v");
        // The description is handed plain pointers to the thread and the loader. Both are
        // function-local statics that are never deleted, so the pointers stay valid for every
        // attribute made from it.
        CvxAttrJava::RegisterDescription(nullptr, &JavaThread(), &JavaLoader());
        CvxAttrJava::FindExecutableSymbols();
        m_pGetFile = new BootStrap::CvxGetFilePoint(CvxString(BootStrap::kGetFile));
        // The functor is tied to m_pGetFile and calls Answer on m_files, so both have to exist for
        // as long as it does.
        m_pAnswer = new CvxFunctorMember<SvxLocalFiles, CvxURL*, int32_t>(m_pGetFile, &m_files,
                                                                          &SvxLocalFiles::Answer);
    }
    void TearDown() override
    {
        // Deleted in the reverse order of SetUp: the functor was made on the point, so it goes
        // while the point still exists.
        delete m_pAnswer;
        delete m_pGetFile;
        CvxAttrJava::RemoveDescription();
    }

private:
    SvxLocalFiles m_files;
    BootStrap::CvxGetFilePoint* m_pGetFile = nullptr;
    CvxFunctorMember<SvxLocalFiles, CvxURL*, int32_t>* m_pAnswer = nullptr;
};
::testing::Environment* const g_pJavaEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxJavaEnvironment);

// The ID of a symbol with the signature ()v. Find's result is dereferenced without a check, so the
// name must be one that StartJavaTests was given: init, shutdown or eventsProcessed.
int32_t SymbolID(const char16_t* pszName)
{
    return CvxRegistrySymbol::Find(CvxString(pszName), CvxString(u"()v"))->ID();
}

TEST(JavaVRMLDescription, HoldsItsPropertiesInOrderAndOffersTheExecutableInterface)
{
    auto* pDescription = dynamic_cast<CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(u"Attributes/Executable/Java/VRML")));
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(pDescription->strUserName().UTF8(), "JavaVRML");
    EXPECT_EQ(pDescription->strTag().UTF8(), "JavaVRML");
    std::vector<std::string> astrProperties;
    const CvxAttributeProperty* pEventIn = nullptr;
    for (CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties(); it.This() != nullptr;
         it.Next())
    {
        const CvxAttributeProperty* p = it.This();
        // Each property is flattened to "name ID type usage index", so one vector comparison
        // checks the values and the order together. "URL 1 5 -1 1" reads as ID 1, type 5, usage
        // -1, index 1.
        astrProperties.push_back(p->Name().UTF8() + " " + std::to_string(p->ID()) + " " +
                                 std::to_string(static_cast<int32_t>(p->Type())) + " " +
                                 std::to_string(p->Usage()) + " " + std::to_string(p->Index()));
        // ID 2 is the EventIn list; it is kept because its sub-properties are checked after the
        // loop.
        if (p->ID() == 2)
            pEventIn = p;
    }
    EXPECT_EQ(astrProperties, (std::vector<std::string>{"Name -29 5 1 1", "Entity -20 77 1 1", "URL 1 5 -1 1",
                                                        "NumEventIns 6 1 1 1", "EventIn 2 32 -1 0"}));
    ASSERT_NE(pEventIn, nullptr);
    // The parts of one entry, found by ID through the list property. Their types repeat those of
    // the top level: 5 as for Name and URL, 1 as for NumEventIns.
    const struct
    {
        int32_t id;
        const char* pszName;
        int32_t type;
    } aSub[] = {{3, "Name", 5}, {4, "EventID", 1}, {5, "FromEventID", 1}};
    for (const auto& s : aSub)
    {
        const CvxAttributeProperty* p = pEventIn->pProperty(s.id);
        ASSERT_NE(p, nullptr) << s.pszName;
        EXPECT_EQ(p->Name().UTF8(), s.pszName);
        EXPECT_EQ(static_cast<int32_t>(p->Type()), s.type) << s.pszName;
        EXPECT_EQ(p->Usage(), -1) << s.pszName;
    }
    EXPECT_NE(CvxCore::Registry().Find(CvxString(u"AttrInterfaces/Executable/Java/VRML")), nullptr);
}

// A node with set_fraction (eventIn SFFloat) and value (exposedField SFFloat), and its JavaVRML attribute.
class JavaVRML : public VRMLTest
{
protected:
    void SetUp() override
    {
        VRMLTest::SetUp();
        m_pBrowser = std::make_unique<CvxVRMLBrowser>(nullptr);
        m_pTable = NewNode();
        m_pFraction = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(m_pTable, u"set_fraction");
        m_pValue = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(m_pTable, u"value");
        // Create returns a general attribute, hence the cast. The fixture never deletes m_pAttr:
        // it goes with the node's entity, as the destruction test shows. A failed assertion in
        // SetUp keeps GoogleTest from running the test body, so tests use m_pAttr unchecked.
        m_pAttr = dynamic_cast<CvxAttrJava*>(CvxAttrJava::Create(m_pTable->Entity()));
        ASSERT_NE(m_pAttr, nullptr);
    }
    void TearDown() override
    {
        // The browser was made after the base fixture's SetUp and therefore goes before its
        // TearDown.
        m_pBrowser.reset();
        VRMLTest::TearDown();
    }

    // Sets an int property by its path. The attribute receives a bare pointer without a length, so
    // the path is padded with zeros to four numbers: {2, 1, 4} is passed as 2, 1, 4, 0.
    void SetInt(std::initializer_list<int32_t> path, int32_t i)
    {
        std::vector<int32_t> a(path);
        a.resize(4, 0);
        m_pAttr->SetPropertyValue(a.data(), CvxPropertyValueInt(i));
    }
    void SetText(std::initializer_list<int32_t> path, const std::string& str)
    {
        std::vector<int32_t> a(path);
        a.resize(4, 0);
        m_pAttr->SetPropertyValue(a.data(), CvxPropertyValueString(CvxString::FromUTF8(str)));
    }
    // An int property as text, or "-" for nothing.
    std::string GetInt(std::initializer_list<int32_t> path)
    {
        std::vector<int32_t> a(path);
        a.resize(4, 0);
        // The value is preset to a marker that stays in place when the attribute writes nothing. A
        // property that really held -12345 would therefore read as "-", so tests must not store
        // that number.
        CvxPropertyValueInt i(-12345);
        m_pAttr->GetPropertyValue(a.data(), &i);
        return i.Int() != -12345 ? std::to_string(i.Int()) : "-";
    }
    // A string property in quotes, or "-" for nothing.
    std::string GetText(std::initializer_list<int32_t> path)
    {
        std::vector<int32_t> a(path);
        a.resize(4, 0);
        // The same marker idea for text. The quotes added to a real value keep an empty string,
        // which reads as two quote marks, apart from a property that is not there.
        CvxPropertyValueString s(CvxString(u"-"));
        m_pAttr->GetPropertyValue(a.data(), &s);
        return s.String() == CvxString(u"-") ? "-" : "\"" + s.String().UTF8() + "\"";
    }
    void LoadRecorder() { SetText({CvxAttrJava::kPropURL}, kScripts + "/Recorder.class"); }
    // An entry: its name, the execution ID it answers and the node event it delivers.
    void SetEntry(int32_t i, const char* pszName, int32_t idEvent, int32_t idFrom)
    {
        // The entry must already exist: setting a property of an index beyond the list adds
        // nothing, so tests set NumEventIns before they call this.
        SetText({CvxAttrJava::kPropEventIn, i, CvxAttrJava::kPropEventName}, pszName);
        SetInt({CvxAttrJava::kPropEventIn, i, CvxAttrJava::kPropEventID}, idEvent);
        SetInt({CvxAttrJava::kPropEventIn, i, CvxAttrJava::kPropFromEventID}, idFrom);
    }
    // A second handle on the same script. With it a test can still ask for the recorded calls
    // after the attribute has dropped its own handle or has been destroyed.
    CvxJavaObject KeepScript() const { return JavaThread().NewHandle(m_pAttr->ScriptHandle()); }

    std::unique_ptr<CvxVRMLBrowser> m_pBrowser;
    CvxAttrEventInfo* m_pTable = nullptr;
    CvxVRMLEvent* m_pFraction = nullptr;
    CvxVRMLEvent* m_pValue = nullptr;
    CvxAttrJava* m_pAttr = nullptr;
};

TEST_F(JavaVRML, EntriesAreCountedByNumEventInsAndTheListsMinusOneElement)
{
    SetInt({CvxAttrJava::kPropNumEventIns}, 3);
    // Index -1 of the list stands for its length, so the count can be read and set both here and
    // through NumEventIns.
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, -1}), "3");
    EXPECT_EQ(GetInt({CvxAttrJava::kPropNumEventIns}), "3");
    for (int32_t i = 0; i < 3; ++i)
    {
        // Entries made by raising the count start with an empty name and the ID 0, and they do
        // read as present.
        EXPECT_EQ(GetText({CvxAttrJava::kPropEventIn, i, CvxAttrJava::kPropEventName}), "\"\"") << i;
        EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, i, CvxAttrJava::kPropEventID}), "0") << i;
    }
    // Setting never adds an entry, and what is not there reads as nothing.
    SetInt({CvxAttrJava::kPropEventIn, 5, CvxAttrJava::kPropEventID}, 9);
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, -1}), "3");
    // Index 5 lies beyond the three entries, so the write above was dropped and the read leaves
    // the marker untouched.
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, 5, CvxAttrJava::kPropEventID}), "-");
    // Entry 1 exists, but 99 is no part of an entry, which also reads as nothing.
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, 1, 99}), "-");

    SetEntry(1, "second", 7, 8);
    EXPECT_EQ(GetText({CvxAttrJava::kPropEventIn, 1, CvxAttrJava::kPropEventName}), "\"second\"");
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, 1, CvxAttrJava::kPropEventID}), "7");
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, 1, CvxAttrJava::kPropFromEventID}), "8");
    // Resizing keeps the entries that stay; new ones are empty.
    SetInt({CvxAttrJava::kPropEventIn, -1}, 2);
    // The list went from 3 to 2 entries and now grows to 4. Entry 1 was inside both sizes and
    // keeps its 7, while entry 3 is new and must be empty.
    SetInt({CvxAttrJava::kPropNumEventIns}, 4);
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, 1, CvxAttrJava::kPropEventID}), "7");
    EXPECT_EQ(GetText({CvxAttrJava::kPropEventIn, 3, CvxAttrJava::kPropEventName}), "\"\"");
    // A count no list may take is refused, not allocated.
    EXPECT_THROW(SetInt({CvxAttrJava::kPropNumEventIns}, kMaxElements + 1), XvxPropertyValueIndex);
    // The refused count was thrown out before it changed the list, so the 4 set earlier still
    // holds.
    EXPECT_EQ(GetInt({CvxAttrJava::kPropNumEventIns}), "4");
}

TEST_F(JavaVRML, TheURLLoadsTheScriptAndBindsItToTheNode)
{
    LoadRecorder();
    ASSERT_TRUE(m_pAttr->fHasScript());
    EXPECT_EQ(GetText({CvxAttrJava::kPropURL}), "\"" + kScripts + "/Recorder.class\"");
    // The script's node is the attribute's entity.
    m_pTable->SetstrNodeType(CvxString(u"Probe"));
    // The node type is set after the script was loaded, so the answer "Probe" must be read from
    // the node at the time of the call.
    EXPECT_EQ(CallForText(m_pAttr->ScriptHandle(), "getType", "()Ljava/lang/String;", {}), "Probe");
    // Loading alone calls none of the recorded methods; initialize waits for Initialize or an init
    // execution.
    EXPECT_EQ(ScriptCalls(m_pAttr->ScriptHandle()), "");

    // A class file that is not there leaves no script and throws nothing.
    SetText({CvxAttrJava::kPropURL}, kScripts + "/Missing.class");
    // The url did change, so the earlier Recorder script is gone as well; it does not stay in use
    // when its successor cannot be found.
    EXPECT_FALSE(m_pAttr->fHasScript());
}

TEST_F(JavaVRML, InitializeRunsOnceAndAnInitExecutionAlwaysCallsInitialize)
{
    LoadRecorder();
    m_pAttr->Initialize();
    // The second call finds the flag set and does not reach the script, so the record below holds
    // one entry.
    m_pAttr->Initialize();
    EXPECT_EQ(m_pAttr->fInitialised(), 1);
    EXPECT_EQ(ScriptCalls(m_pAttr->ScriptHandle()), "initialize;");
    // Execute selects the script method by the symbol's ID and does not look at the flag, so this
    // adds a second "initialize;" to the record.
    m_pAttr->Execute(SymbolID(u"init"), nullptr, 0, 0.0, nullptr);
    m_pAttr->Execute(SymbolID(u"eventsProcessed"), nullptr, 0, 0.0, nullptr);
    m_pAttr->Execute(SymbolID(u"shutdown"), nullptr, 0, 0.0, nullptr);
    EXPECT_EQ(ScriptCalls(m_pAttr->ScriptHandle()), "initialize;initialize;eventsProcessed;shutdown;");
    // The executions leave the flag alone: the attribute's own shut-down still calls the script's.
    EXPECT_EQ(m_pAttr->fInitialised(), 1);
    // Taken before the shut-down, so that the record is read through a handle that does not depend
    // on what the attribute keeps.
    const CvxJavaObject script = KeepScript();
    m_pAttr->ShutDown();
    EXPECT_EQ(m_pAttr->fInitialised(), 0);
    EXPECT_TRUE(m_pAttr->fHasScript());
    // The flag is already 0, so this call adds nothing: of the two "shutdown;" at the end, the
    // first is from the execution and the second from the first ShutDown.
    m_pAttr->ShutDown();
    EXPECT_EQ(ScriptCalls(script), "initialize;initialize;eventsProcessed;shutdown;shutdown;");
}

TEST_F(JavaVRML, AnInitExecutionBeforeInitializeLeavesInitializeToRunToo)
{
    LoadRecorder();
    m_pAttr->Execute(SymbolID(u"init"), nullptr, 0, 0.0, nullptr);
    m_pAttr->Initialize();
    // The execution called the script without setting the flag, so Initialize still counted as the
    // first one and called it again.
    EXPECT_EQ(ScriptCalls(m_pAttr->ScriptHandle()), "initialize;initialize;");
}

TEST_F(JavaVRML, AnExecutionDeliversTheFirstMatchingEntrysEventByItsNameAndLastTime)
{
    // Entries 1 and 2 both answer idA, and entry 0 answers another ID. That shows both the search
    // past an entry that does not match and the stop at the first one that does.
    const int32_t idA = PublicID(u"a");
    SetInt({CvxAttrJava::kPropNumEventIns}, 3);
    SetEntry(0, "other", PublicID(u"b"), m_pValue->PublicID());
    SetEntry(1, "first", idA, m_pFraction->PublicID());
    SetEntry(2, "second", idA, m_pValue->PublicID());
    LoadRecorder();
    m_pAttr->Initialize();
    // The entries were filled in before the script was loaded; after Initialize each one has a
    // Java field, because each names an event that the node has.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(m_pAttr->pEntry(i)->fHasField()) << i;
    SetFloat(m_pFraction, 0.25f, 2.5, m_pWorld);
    SetFloat(m_pValue, 0.75f, 3.5, m_pWorld);

    // The time passed is 99.0, but the script sees 2.5, the time at which set_fraction last got
    // its value. The record also carries the entry's name "first" and not the node's
    // "set_fraction", and entry 2 with 0.75 is not delivered.
    m_pAttr->Execute(idA, nullptr, 4, 99.0, nullptr);
    EXPECT_EQ(ScriptCalls(m_pAttr->ScriptHandle()), "initialize;processEvents 1 1 first@2.5=0.25;");
    EXPECT_EQ(m_pBrowser->CurrentEventTime(), 2.5);

    // Exists answers 1 for an ID that some entry has and for the three symbols, which need no
    // entry; "c" is in neither group.
    const struct
    {
        int32_t id;
        int32_t fExists;
    } aCases[] = {
        {idA, 1},
        {PublicID(u"b"), 1},
        {PublicID(u"c"), 0},
        {SymbolID(u"init"), 1},
        {SymbolID(u"shutdown"), 1},
        {SymbolID(u"eventsProcessed"), 1},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(m_pAttr->Exists(c.id, nullptr), c.fExists) << c.id;
    // An ID no entry answers reaches nothing.
    m_pAttr->Execute(PublicID(u"c"), nullptr, 4, 99.0, nullptr);
    EXPECT_EQ(ScriptCalls(m_pAttr->ScriptHandle()), "initialize;processEvents 1 1 first@2.5=0.25;");
}

TEST_F(JavaVRML, AnEntryWithoutItsNodeEventGetsNoField)
{
    SetInt({CvxAttrJava::kPropNumEventIns}, 1);
    // The entry has an execution ID, but no event of the node has the public ID of "other", so
    // there is nothing to build a field from.
    SetEntry(0, "missing", PublicID(u"a"), PublicID(u"other"));
    LoadRecorder();
    m_pAttr->Initialize();
    EXPECT_FALSE(m_pAttr->pEntry(0)->fHasField());
}

TEST_F(JavaVRML, ANewURLShutsTheOldScriptDownAndTheSameURLChangesNothing)
{
    LoadRecorder();
    const CvxJavaObject first = KeepScript();
    LoadRecorder();
    // Setting an equal url is no change: the first script was not shut down, and it is still the
    // one in use.
    EXPECT_EQ(ScriptCalls(first), "");
    EXPECT_TRUE(m_pAttr->fHasScript());

    // The old script is told even though it was never initialised; the flag stays as it was.
    SetText({CvxAttrJava::kPropURL}, kScripts + "/./Recorder.class");
    // "/./" leads to the same file, but the text of the url differs, and that makes it a new url:
    // the old script is shut down and a fresh one loaded, with an empty record of its own.
    EXPECT_EQ(ScriptCalls(first), "shutdown;");
    ASSERT_TRUE(m_pAttr->fHasScript());
    EXPECT_EQ(ScriptCalls(m_pAttr->ScriptHandle()), "");
    EXPECT_EQ(m_pAttr->fInitialised(), 0);
}

TEST_F(JavaVRML, AThrowingShutdownOfTheOldScriptKeepsTheNewURLAndLetsTheScriptGo)
{
    SetText({CvxAttrJava::kPropURL}, kScripts + "/BadShutdown.class");
    ASSERT_TRUE(m_pAttr->fHasScript());
    try
    {
        // The exception comes out of setting the property, from the shutdown of the old script. By
        // then the new url is stored, but the new script is not loaded, so the attribute ends with
        // Recorder's url and no script at all.
        LoadRecorder();
        ADD_FAILURE() << "the old script's shutdown threw nothing";
    }
    catch (const XvxJava& x)
    {
        EXPECT_EQ(x.FileName(), CvxString(u"attrjava"));
        EXPECT_EQ(x.strDescription().UTF8(),
                  "java.lang.IllegalStateException: java.lang.IllegalStateException: no stop");
    }
    EXPECT_EQ(GetText({CvxAttrJava::kPropURL}), "\"" + kScripts + "/Recorder.class\"");
    EXPECT_FALSE(m_pAttr->fHasScript());
}

TEST_F(JavaVRML, ADuplicateIsTheAttributePartOnlyAndRenumberingTranslatesTheEntries)
{
    SetInt({CvxAttrJava::kPropNumEventIns}, 2);
    SetEntry(0, "first", 101, 102);
    SetEntry(1, "second", 103, 104);
    LoadRecorder();
    CvxRenumber renumber;
    std::unique_ptr<CvxAttribute> pCopy(m_pAttr->Duplicate(renumber));
    auto* pJava = dynamic_cast<CvxAttrJava*>(pCopy.get());
    ASSERT_NE(pJava, nullptr);
    // The copy has neither url, script nor entries, although the source has a loaded script and
    // two entries.
    EXPECT_EQ(pJava->strURL().Length(), 0);
    EXPECT_FALSE(pJava->fHasScript());
    EXPECT_EQ(pJava->cEntries(), 0);
    int32_t idCopy = 0;
    // Duplicate recorded the pair of old and new attribute ID in the renumber object, so
    // references to the source can be led to the copy.
    EXPECT_TRUE(renumber.RenumberAttributeID(m_pAttr->ID(), idCopy));
    EXPECT_EQ(idCopy, pJava->ID());

    // Only 101 and 104 have a new number. Both ID columns of the entries are looked up, and an ID
    // without a mapping stays: (101, 102) becomes (201, 102), and (103, 104) becomes (103, 204).
    CvxRenumber symbols;
    symbols.AddPublicSymID(101, 201);
    symbols.AddPublicSymID(104, 204);
    m_pAttr->Renumber(symbols);
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, 0, CvxAttrJava::kPropEventID}), "201");
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, 0, CvxAttrJava::kPropFromEventID}), "102");
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, 1, CvxAttrJava::kPropEventID}), "103");
    EXPECT_EQ(GetInt({CvxAttrJava::kPropEventIn, 1, CvxAttrJava::kPropFromEventID}), "204");
}

TEST_F(JavaVRML, DestructionShutsAnInitialisedScriptDownOnce)
{
    LoadRecorder();
    m_pAttr->Initialize();
    // The attribute dies with the entity, so the record has to be read through a handle of the
    // test's own.
    const CvxJavaObject script = KeepScript();
    delete m_pTable->Entity();
    // The table belonged to the deleted entity, so the pointer must not be used again.
    m_pTable = nullptr;
    EXPECT_EQ(ScriptCalls(script), "initialize;shutdown;");
}

} // namespace
} // namespace Quillomere::Test
