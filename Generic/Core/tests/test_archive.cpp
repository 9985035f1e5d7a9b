// The archive framework and token streams: choosing readers and writers by name and MIME type, the work every
// reader and writer does around a world, XvxArchive, and the manipulators of token streams.
#include "Core/tests/archive_fixture.h"

#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/model/entity.h"
#include "Core/model/poi.h"
#include "Core/model/world.h"

#include <memory>

namespace Quillomere::Test
{
namespace
{

// A reader that says which description made it and for which URL.
class CvxTaggedReader : public CvxArchiveInput
{
public:
    CvxTaggedReader(int32_t iTag, CvxURL& url)
        : CvxArchiveInput(evxArchiveDefault), m_iTag(iTag), m_pURL(&url)
    {
    }
    void Load(CvxWorld&) override {}

    int32_t m_iTag;
    CvxURL* m_pURL;
};

class CvxTaggedWriter : public CvxArchiveOutput
{
public:
    explicit CvxTaggedWriter(int32_t iTag) : m_iTag(iTag) {}
    void Save(CvxWorld&) override {}

    int32_t m_iTag;
};

template <int32_t N>
CvxArchiveInput* MakeReader(CvxURL& url)
{
    return new CvxTaggedReader(N, url);
}

template <int32_t N>
CvxArchiveOutput* MakeWriter(CvxURL&)
{
    return new CvxTaggedWriter(N);
}

// The tag of the reader (writer) a call made, 0 for none; the object is deleted.
int32_t TagOf(CvxArchiveInput* p)
{
    std::unique_ptr<CvxArchiveInput> owned(p);
    const auto* pTagged = dynamic_cast<CvxTaggedReader*>(p);
    return pTagged != nullptr ? pTagged->m_iTag : 0;
}

int32_t TagOf(CvxArchiveOutput* p)
{
    std::unique_ptr<CvxArchiveOutput> owned(p);
    const auto* pTagged = dynamic_cast<CvxTaggedWriter*>(p);
    return pTagged != nullptr ? pTagged->m_iTag : 0;
}

enum : int32_t
{
    kText = 1,
    kBinary = 2,
    kPacked = 3,
    kOld = 4,
    kLater = 5,
    kWriter = 11,
};

class CvxArchiveLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int32_t s_i = 0;
        const std::string suffix = std::to_string(++s_i);
        auto In = [&](const char* pszName, int32_t type, PvxArchiveInputFactory pfn, const char16_t* pszTypes,
                      const char16_t* pszExtensions)
        {
            const std::string path = std::string("Archives/Input/") + pszName + suffix;
            auto* p = new CvxArchiveDescriptionInput(
                static_cast<EvxArchiveType>(type), CvxString(path.c_str()), CvxString(pszName), pfn,
                CvxConstantString(pszTypes), CvxConstantString(pszExtensions), nullptr, nullptr);
            m_apEntries.push_back(p);
            return p;
        };
        m_pText = In("Text", evxArchiveScene, &MakeReader<kText>, u"x-test/x-text", u".QWS");
        m_pBinary = In("Binary", evxArchiveScene, &MakeReader<kBinary>, u"x-test/x-binary;x-test/x-release",
                       u".QWB;.QWR");
        In("Packed", evxArchiveImage, &MakeReader<kPacked>, u"", u".WRL.GZ");
        m_pOld = In("Old", evxArchiveScene, &MakeReader<kOld>, u"x-test/x-old", u"");
        m_pLater = In("Later", evxArchiveImage, &MakeReader<kLater>, u"x-test/x-text", u".QWS;;");
        const std::string path = "Archives/Output/Writer" + suffix;
        m_apEntries.push_back(new CvxArchiveDescriptionOutput(evxArchiveScene, CvxString(path.c_str()),
                                                              u"Writer", &MakeWriter<kWriter>,
                                                              u"x-test/x-binary", u".QWB", nullptr, nullptr));
    }
    void TearDown() override
    {
        for (CvxRegistryEntry* p : m_apEntries)
            if (p != nullptr)
                DeleteRegistryEntry(p);
    }
    void Remove(CvxRegistryEntry* p)
    {
        for (CvxRegistryEntry*& q : m_apEntries)
            if (q == p)
            {
                DeleteRegistryEntry(q);
                q = nullptr;
            }
    }

    CvxArchiveDescriptionInput* m_pText = nullptr;
    CvxArchiveDescriptionInput* m_pBinary = nullptr;
    CvxArchiveDescriptionInput* m_pOld = nullptr;
    CvxArchiveDescriptionInput* m_pLater = nullptr;
    std::vector<CvxRegistryEntry*> m_apEntries;
};

TEST_F(CvxArchiveLookupTest, ReaderIsChosenByTheEndingOfTheName)
{
    struct SvxCase
    {
        const char16_t* pszName;
        int32_t iTag;
        EvxArchiveType type;
    };
    const SvxCase cases[] = {
        {u"scene.qws", kText, evxArchiveScene},
        {u"Scene.QWS", kText, evxArchiveScene},
        {u"dir.v2/scene.qws", kText, evxArchiveScene},
        {u"a/b.qwr#top", kBinary, evxArchiveScene},
        {u"a/b.qwb#", kBinary, evxArchiveScene},
        // The whole ending is compared, so an ending may hold two dots.
        {u"a.wrl.gz", kPacked, evxArchiveImage},
        {u"a.gz", 0, evxArchiveNone},
        // The last "." lies in the fragment: nothing is cut and ".1" is no ending of a reader.
        {u"x.qws#view.1", 0, evxArchiveNone},
        {u"scene", 0, evxArchiveNone},
        {u"scene.txt", 0, evxArchiveNone},
        {u"qws", 0, evxArchiveNone},
        {u"", 0, evxArchiveNone},
    };
    for (const SvxCase& c : cases)
    {
        const CvxString strName(c.pszName);
        SCOPED_TRACE(strName.Latin1());
        CvxURL url(strName);
        EXPECT_EQ(CvxArchiveDescriptionInput::TypeFromExtension(strName, url), c.type);
        EXPECT_EQ(CvxArchiveDescriptionInput::HandleExtension(strName, url), c.iTag != 0 ? 1 : 0);
        if (c.iTag != 0)
        {
            CvxArchiveInput* pReader = CvxArchiveDescriptionInput::CreateFromExtension(strName, url);
            ASSERT_NE(pReader, nullptr);
            EXPECT_EQ(static_cast<CvxTaggedReader*>(pReader)->m_pURL, &url);
            EXPECT_EQ(TagOf(pReader), c.iTag);
            continue;
        }
        try
        {
            TagOf(CvxArchiveDescriptionInput::CreateFromExtension(strName, url));
            ADD_FAILURE() << "no exception";
        }
        catch (const XvxArchive& x)
        {
            EXPECT_EQ(x.Error(), evxArcBadFormat);
            EXPECT_EQ(x.strDescription().Latin1(), strName.Latin1() + " is not a recognised file format");
            EXPECT_EQ(x.FileName().Latin1(), "arcdesc");
        }
    }
}

TEST_F(CvxArchiveLookupTest, FirstRegisteredDescriptionWins)
{
    CvxURL url;
    EXPECT_EQ(TagOf(CvxArchiveDescriptionInput::CreateFromExtension(u"w.qws", url)), kText);
    EXPECT_EQ(TagOf(CvxArchiveDescriptionInput::CreateFromFileType(u"x-test/x-text", url)), kText);
    // The later one was there all along; it answers once the first has gone.
    Remove(m_pText);
    EXPECT_EQ(TagOf(CvxArchiveDescriptionInput::CreateFromExtension(u"w.qws", url)), kLater);
    EXPECT_EQ(CvxArchiveDescriptionInput::TypeFromExtension(u"w.qws"), evxArchiveImage);
    EXPECT_EQ(TagOf(CvxArchiveDescriptionInput::CreateFromFileType(u"x-test/x-text", url)), kLater);
}

TEST_F(CvxArchiveLookupTest, ReaderIsChosenByMIMEType)
{
    struct SvxCase
    {
        const char16_t* pszType;
        int32_t iTag;
    };
    const SvxCase cases[] = {
        {u"x-test/x-text", kText},
        {u"X-Test/X-Release", kBinary},
        {u"x-test/x-old", kOld},
        {u"x-test/x-none", 0},
        {u"x-test", 0},
        {u"", 0},
    };
    CvxURL url;
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(CvxString(c.pszType).Latin1());
        EXPECT_EQ(TagOf(CvxArchiveDescriptionInput::CreateFromFileType(c.pszType, url)), c.iTag);
        EXPECT_EQ(CvxArchiveDescriptionInput::HandleFileType(c.pszType, url), c.iTag != 0 ? 1 : 0);
        EXPECT_EQ(CvxArchiveDescriptionInput::TypeFromFileType(c.pszType) != evxArchiveNone, c.iTag != 0);
    }
}

TEST_F(CvxArchiveLookupTest, EmptyEntriesOfAListMatchNothing)
{
    EXPECT_EQ(m_pOld->fAcceptsExtension(u"a.qws"), 0);
    EXPECT_EQ(m_pOld->fAcceptsExtension(u""), 0);
    // "Later" ends its list with empty entries: they must not make it take every name.
    EXPECT_EQ(m_pLater->fAcceptsExtension(u"a.txt"), 0);
    EXPECT_EQ(m_pLater->fAcceptsExtension(u"a.QwS"), 1);
    EXPECT_EQ(m_pBinary->fAcceptsFileType(u""), 0);
    EXPECT_EQ(m_pBinary->strUserName().Latin1(), "Binary");
    EXPECT_EQ(m_pBinary->strTag().Length(), 0);
}

TEST_F(CvxArchiveLookupTest, WriterIsChosenByTheEndingFromItsLastDot)
{
    struct SvxCase
    {
        const char16_t* pszName;
        int32_t iTag;
    };
    const SvxCase cases[] = {
        {u"out.qwb", kWriter},
        {u"OUT.QWB", kWriter},
        {u"out", 0},
        // No fragment is cut for writers.
        {u"out.qwb#top", 0},
        {u"out.qws", 0},
    };
    CvxURL url;
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(CvxString(c.pszName).Latin1());
        EXPECT_EQ(TagOf(CvxArchiveDescriptionOutput::CreateFromExtension(c.pszName, url)), c.iTag);
        EXPECT_EQ(CvxArchiveDescriptionOutput::HandleExtension(c.pszName, url), c.iTag != 0 ? 1 : 0);
    }
    EXPECT_EQ(TagOf(CvxArchiveDescriptionOutput::CreateFromFileType(u"x-test/x-binary", url)), kWriter);
    try
    {
        TagOf(CvxArchiveDescriptionOutput::CreateFromFileType(u"x-test/x-none", url));
        ADD_FAILURE() << "no exception";
    }
    catch (const XvxArchive& x)
    {
        EXPECT_EQ(x.Error(), evxArcBadFormat);
        EXPECT_EQ(x.strDescription().Latin1(), "x-test/x-none is not a recognised file format");
    }
}

// --- readers and writers around a world --------------------------------------------------------------------

std::vector<std::string> g_log;

class CvxLoggingAttribute : public CvxAttribute
{
public:
    using CvxAttribute::CvxAttribute;
    int32_t Type() const override { return 0; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return nullptr; }
    void Initialize() override { g_log.push_back("Initialize"); }
};

EvxFunctor OnCreate(CvxWorld*& pWorld, int32_t&)
{
    g_log.push_back("OnCreate " + pWorld->strName().Latin1());
    return evxFunctorContinue;
}

EvxFunctor OnInit(CvxWorld*& pWorld, int32_t&)
{
    g_log.push_back("OnInit " + pWorld->strName().Latin1());
    return evxFunctorContinue;
}

// A reader whose Load initialises the world, or throws when asked to.
class CvxWorldReader : public CvxArchiveInput
{
public:
    explicit CvxWorldReader(bool fThrow = false) : m_fThrow(fThrow) {}
    void Load(CvxWorld& world) override
    {
        CvxLoadScope scope(*this, world.ID());
        m_idDuringLoad = WorldID();
        if (m_fThrow)
            throw XvxArchive(evxArcEndOfFile, CvxConstantString(kArcTextEndOfFile), __LINE__, __FILE__);
        InitializeWorld(world);
    }

    bool m_fThrow;
    int32_t m_idDuringLoad = 0;
};

class CvxWorldWriter : public CvxArchiveOutput
{
public:
    void Save(CvxWorld& world) override
    {
        CvxSaveScope scope(*this, world.ID());
        m_idDuringSave = WorldID();
        PrepareWorld(world);
    }
    int32_t m_idDuringSave = 0;
};

TEST(CvxArchiveWorldTest, ReaderInitialisesTheWorldBetweenItsCreateAndInitPoints)
{
    g_log.clear();
    CvxWorld* pWorld = new CvxWorld(u"ArchiveInit");
    CvxEntity* pEntity = new CvxEntity(pWorld->pentRoot());
    pEntity->LinkAttribute(new CvxLoggingAttribute(pEntity));
    CvxFunctor<CvxWorld*, int32_t> onCreate(pWorld->pOnCreate(), &OnCreate);
    CvxFunctor<CvxWorld*, int32_t> onInit(pWorld->pOnInit(), &OnInit);

    CvxWorldReader reader;
    EXPECT_EQ(reader.Type(), evxArchiveDefault);
    EXPECT_EQ(reader.pErrorList(), CvxCore::parcError());
    reader.Load(*pWorld);
    EXPECT_EQ(g_log, (std::vector<std::string>{"OnCreate ArchiveInit", "Initialize", "OnInit ArchiveInit"}));
    EXPECT_EQ(reader.m_idDuringLoad, pWorld->ID());
    EXPECT_EQ(reader.WorldID(), 0);

    // However a load ends, the world ID goes back to 0.
    CvxWorldReader failing(true);
    EXPECT_THROW(failing.Load(*pWorld), XvxArchive);
    EXPECT_EQ(failing.m_idDuringLoad, pWorld->ID());
    EXPECT_EQ(failing.WorldID(), 0);
    onCreate.UnSubscribe();
    onInit.UnSubscribe();
    delete pWorld;
}

TEST(CvxArchiveWorldTest, WriterPutsEveryEntityFirstUnderTheParentAWalkMeetsFirst)
{
    CvxWorld* pWorld = new CvxWorld(u"ArchivePrepare");
    CvxEntity* pA = new CvxEntity(pWorld->pentRoot());
    CvxEntity* pB = new CvxEntity(pWorld->pentRoot());
    CvxEntity* pShared = new CvxEntity(pB);
    pShared->LinkLastChild(pA);
    ASSERT_EQ(pShared->Parent(), pB);

    CvxWorldWriter writer;
    writer.Save(*pWorld);
    EXPECT_EQ(pShared->Parent(), pA);
    EXPECT_EQ(writer.m_idDuringSave, pWorld->ID());
    EXPECT_EQ(writer.WorldID(), 0);
    delete pWorld;
}

TEST(CvxArchiveExceptionTest, CarriesCodeTextAndThrowSite)
{
    const XvxArchive none;
    EXPECT_EQ(none.Error(), 0);
    EXPECT_EQ(none.strDescription().Length(), 0);
    EXPECT_EQ(none.Line(), 0);
    EXPECT_EQ(none.FileName().Length(), 0);

    XvxArchive x(evxArcExpectCount, CvxConstantString(kArcTextExpectCount), 12, "/src/attrcomp.cpp");
    const XvxArchive copy = x;
    EXPECT_EQ(copy.Error(), 10);
    EXPECT_EQ(copy.strDescription().Latin1(), "Expecting count for array.");
    EXPECT_EQ(copy.Line(), 12);
    EXPECT_EQ(copy.FileName().Latin1(), "attrcomp");
    const XvxException& base = copy;
    EXPECT_EQ(base.strDescription().Latin1(), "Expecting count for array.");
}

// --- token streams -----------------------------------------------------------------------------------------

class CvxTokenStreamTest : public ::testing::Test
{
protected:
    CvxTokenTable m_tokens;
};

TEST_F(CvxTokenStreamTest, LengthManipulatorsAddTheLengthOfTheirValues)
{
    struct SvxCase
    {
        const char* pszWhat;
        CvxArcManipOutLength length;
        int32_t cExpected;
    };
    const SvxCase cases[] = {
        {"empty string", ArcDataString(CvxString()), 1},
        {"string", ArcDataString(CvxString("abc")), 4},
        {"3 characters", ArcDataChar(3), 6},
        {"2 doubles", ArcDataDouble(2), 16},
        {"5 bytes", ArcDataByte(5), 5},
        {"3 ints", ArcDataInt(3), 12},
        {"2 floats", ArcDataFloat(2), 8},
        {"no doubles", ArcDataDouble(0), 0},
        {"more doubles than a length holds", ArcDataDouble(INT32_MAX), INT32_MAX},
        {"a negative count", ArcDataInt(-3), 0},
    };
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CvxRecordingOutput out(m_tokens);
        out << c.length;
        EXPECT_EQ(Texts(out.m_events), (std::vector<std::string>{"N" + std::to_string(c.cExpected)}));
    }
}

TEST_F(CvxTokenStreamTest, OutputManipulatorsCallTheirOperationsInOrder)
{
    CvxRecordingOutput out(m_tokens);
    out << OpenList << Line << Type << Count << Instance << CloseList << ArcDataInt << ArcDataFloat
        << ArcDataByte << ArcDataChar << ArcDataDouble;
    EXPECT_EQ(Texts(out.m_events), (std::vector<std::string>{"{", "L", "Type", "Count", "Instance", "}", "N4",
                                                             "N4", "N1", "N2", "N8"}));

    CvxRecordingOutput chained(m_tokens);
    (chained.WriteToken(m_tokens.Token(-29)) << ArcDataInt).WriteInt(7);
    EXPECT_EQ(Texts(chained.m_events), (std::vector<std::string>{"Name", "N4", "I7"}));
    EXPECT_EQ(chained.UsageType(), evxUsageSceneFile);
}

TEST_F(CvxTokenStreamTest, BulkOperationsGoThroughTheSingleValues)
{
    CvxRecordingOutput out(m_tokens);
    const int32_t ai[] = {3, -4, 5};
    const double ad[] = {0.5, 1.5};
    const CvxString as[] = {CvxString("x"), CvxString("")};
    out.WriteInts(ai, 3).WriteDoubles(ad, 2).WriteStrings(as, 2).WriteInts(ai, 0).WriteInts(ai, -1);
    EXPECT_EQ(Texts(out.m_events),
              (std::vector<std::string>{"I3", "I-4", "I5", "D0.5", "D1.5", "S:x", "S:"}));

    CvxReplayInput in(m_tokens, out.m_events);
    int32_t aiRead[3] = {};
    double adRead[2] = {};
    CvxString asRead[2];
    in.ReadInts(aiRead, 3).ReadDoubles(adRead, 2).ReadStrings(asRead, 2);
    EXPECT_EQ(std::vector<int32_t>(aiRead, aiRead + 3), std::vector<int32_t>(ai, ai + 3));
    EXPECT_EQ(adRead[1], 1.5);
    EXPECT_EQ(asRead[0].Latin1(), "x");
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(CvxTokenStreamTest, ListManipulatorsRequireTheirBracket)
{
    struct SvxCase
    {
        const char* pszToken;
        bool fOpen;
        int32_t iCode;
        const char* pszText;
    };
    const SvxCase cases[] = {
        {"{", true, -1, nullptr},
        {"Name", true, evxArcExpectOpen, "Expecting '{'."},
        {"}", true, evxArcExpectOpen, "Expecting '{'."},
        {"}", false, -1, nullptr},
        {"{", false, evxArcExpectClose, "Expecting '}'."},
        {"Count", false, evxArcExpectClose, "Expecting '}'."},
    };
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszToken) + (c.fOpen ? " OpenList" : " CloseList"));
        CvxReplayInput in(m_tokens, MakeEvents(m_tokens, {}, {c.pszToken}));
        int32_t iCode = -1;
        try
        {
            if (c.fOpen)
                in >> OpenList;
            else
                in >> CloseList;
        }
        catch (const XvxArchive& x)
        {
            iCode = x.Error();
            EXPECT_EQ(x.strDescription().Latin1(), c.pszText);
            EXPECT_EQ(x.FileName().Latin1(), "archive");
        }
        EXPECT_EQ(iCode, c.iCode);
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST_F(CvxTokenStreamTest, SkipManipulatorsAndContext)
{
    CvxReplayInput in(m_tokens, MakeEvents(m_tokens, {}, {"I1"}));
    EXPECT_EQ(in.UsageType(), evxUsageSceneFile);
    in >> SkipData;
    EXPECT_EQ(in.m_cSkips, 1);
    EXPECT_TRUE(in.AtEnd());
    // The base reader has nothing to skip a list with.
    in >> SkipToEnd;

    const CvxAttributeProperty* pContext = m_tokens.pToken(kTokenIDCount);
    in.SwapContext(pContext);
    EXPECT_EQ(pContext, nullptr);
    EXPECT_EQ(in.pContext(), m_tokens.pToken(kTokenIDCount));
    const CvxAttributeProperty* pBack = nullptr;
    in.SwapContext(pBack);
    EXPECT_EQ(pBack, m_tokens.pToken(kTokenIDCount));
    EXPECT_EQ(in.pContext(), nullptr);
}

// A reader that shows its context look-ups.
class CvxContextProbe : public CvxReplayInput
{
public:
    using CvxReplayInput::CvxReplayInput;
    using CvxReplayInput::FindContextToken;
};

TEST_F(CvxTokenStreamTest, ContextTokensAreTheSiblingsOfTheContext)
{
    CvxDescription* pDescription = new CvxDescription(u"ArchiveTest/Context", CvxString(), nullptr, nullptr);
    auto* pFirst = new CvxAttributeProperty(pDescription, u"First", evxPropInt, evxUsageAll, 7);
    auto* pGroup = new CvxAttributeProperty(pDescription, u"Group", evxPropGroup, evxUsageAll, 8);
    auto* pMember = new CvxAttributeProperty(pGroup, u"Member", evxPropInt, evxUsageAll, 81);
    new CvxAttributeMethod(pDescription, u"Run", u"Context@Run");

    CvxContextProbe probe(m_tokens, {});
    EXPECT_EQ(probe.FindContextToken(7), nullptr) << "no context, no siblings";
    const CvxAttributeProperty* pContext = pFirst;
    probe.SwapContext(pContext);
    EXPECT_EQ(probe.FindContextToken(8), pGroup);
    EXPECT_EQ(probe.FindContextToken(CvxString("First")), pFirst);
    EXPECT_EQ(probe.FindContextToken(81), nullptr) << "a member of a group is no sibling";
    EXPECT_EQ(probe.FindContextToken(CvxString("Member")), nullptr);
    EXPECT_EQ(probe.FindContextToken(CvxString("Run")), nullptr) << "methods are no tokens";
    pContext = pMember;
    probe.SwapContext(pContext);
    EXPECT_EQ(probe.FindContextToken(81), pMember);
    EXPECT_EQ(probe.FindContextToken(7), nullptr);
    DeleteRegistryEntry(pDescription);
}

} // namespace
} // namespace Quillomere::Test
