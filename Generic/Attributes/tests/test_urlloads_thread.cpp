// Tests of the background loads of URL-loaded pictures and sub-worlds: one fetch per URL for any number of
// attributes, pixels copied whatever map the reader made, sub-scenes merged below their entities once the
// sub-world's own loads have ended, every failure reported once and releasing every waiting attribute,
// cancellation by destruction, cycles and deep nesting refused, and the pending-load count back where it was.
#include "Attributes/tests/url_fixture.h"

#include <thread>

namespace Quillomere::Test
{
namespace
{

// A w x h packed picture whose pixel i is (i, 2i, 3i, 255 - i).
std::string PackedPicture(int32_t w, int32_t h)
{
    // The test reader's text format: the word "packed", width, height, then four numbers a pixel.
    // PackedPicture(2, 1) gives "packed 2 1 0 0 0 255 1 2 3 254". The values fit a byte only while
    // 3i stays at or below 255, so a picture may have at most 86 pixels.
    std::string s = "packed " + std::to_string(w) + " " + std::to_string(h);
    for (int32_t i = 0; i < w * h; ++i)
        s += " " + std::to_string(i) + " " + std::to_string(2 * i) + " " + std::to_string(3 * i) + " " +
             std::to_string(255 - i);
    return s;
}

// A reader that reads nothing: while one of an archive type exists, the loader keeps finished loads of that
// type for requests to come.
class CvxKeeper : public CvxArchiveInput
{
public:
    // Only the object's existence and its archive type matter, so a test has to keep it in scope
    // from before the first request until after the last.
    explicit CvxKeeper(EvxArchiveType type) : CvxArchiveInput(type) {}
    void Load(CvxWorld&) override {}
};

// Copies the map's stored bytes, four a pixel, so the result stays valid when the map is changed
// or loaded again later.
std::vector<uint8_t> Bytes(const CvxAttrColorMapPackedRGBA8& map)
{
    const CvxContiguousArray<uint8_t>& a = map.Store().Elements();
    return std::vector<uint8_t>(a.Data(), a.Data() + a.Count());
}

using PictureLoad = URLLoadTest;

TEST_F(PictureLoad, TwoAttributesNamingOneFileFetchItOnceAndBothGetItsPixels)
{
    Write("pic.tpic", PackedPicture(3, 2));
    CvxWorld* pWorld = NewWorld();
    // Counted after the test's own world is made, so that the check at the end sees just the
    // worlds that loading created.
    const int32_t cWorlds = CvxCore::Universe().cWorlds();
    // Held until both have asked, so the second finds the first one's load under way.
    Host().Hold(Path("pic.tpic"));
    // For pictures the fixture's NewAttribute already starts the load. The sub-world tests below
    // have to call Initialize() themselves.
    auto* pA = NewAttribute<CvxAttrColorMapInline>(pWorld, "A", "pic.tpic");
    auto* pB = NewAttribute<CvxAttrColorMapInline>(pWorld, "B", "pic.tpic");
    Host().LetGo(Path("pic.tpic"));
    ASSERT_TRUE(Settled(pWorld));

    EXPECT_EQ(Host().cFetches(Path("pic.tpic")), 1);
    for (CvxAttrColorMapInline* p : {pA, pB})
    {
        EXPECT_EQ(p->LoadState(), 2);
        EXPECT_EQ(p->iWidth(), 3);
        EXPECT_EQ(p->iHeight(), 2);
        const std::vector<uint8_t> ab = Bytes(*p);
        // 3 x 2 pixels of four bytes make 24. The size is asserted first because the next line
        // reads from offset 20, where the last pixel, i = 5, is stored as 5, 10, 15, 250.
        ASSERT_EQ(ab.size(), 24u);
        EXPECT_EQ((std::vector<uint8_t>(ab.begin() + 20, ab.end())), (std::vector<uint8_t>{5, 10, 15, 250}));
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
    // The picture's own world is gone once both took their copy.
    EXPECT_EQ(CvxCore::Universe().cWorlds(), cWorlds);
    // The book finds a loaded world by its request key. Null here means that the last attribute to
    // take its copy also let the entry go.
    EXPECT_EQ(CvxAttrColorMapInline::Book().pWorld(pA->RequestKey()), nullptr);
}

TEST_F(PictureLoad, AnIndexedPictureIsCopiedAsPackedBytesWithItsTransparentIndex)
{
    // After the size 2 x 2 comes the transparent index 1, then the four pixel indices 0, 1, 2, 1.
    // Indices 0 and 2 come out as opaque red and blue, and both pixels of index 1 as four zero
    // bytes.
    Write("ix.tpic", "indexed 2 2 1  0 1 2 1");
    CvxWorld* pWorld = NewWorld();
    auto* pMap = NewAttribute<CvxAttrColorMapInline>(pWorld, "A", "ix.tpic");
    ASSERT_TRUE(Settled(pWorld));
    EXPECT_EQ(Bytes(*pMap), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0}));
}

TEST_F(PictureLoad, AnEndingNoReaderTakesIsReportedAndNothingIsFetched)
{
    CvxWorld* pWorld = NewWorld();
    auto* pMap = NewAttribute<CvxAttrColorMapInline>(pWorld, "A", "pic.xyz");
    // Checked without waiting: the ending is judged inside the request itself, before any work
    // goes to another thread.
    EXPECT_EQ(Messages(), std::vector<std::string>{"File \"pic.xyz\" is not a supported format."});
    EXPECT_EQ(Codes(), std::vector<int32_t>{10000});
    EXPECT_EQ(Host().cFetches(), 0);
    EXPECT_EQ(pMap->LoadState(), 1);
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
    // A released hold would still show in this count, so 0 proves that no pending load was taken
    // at all, not merely that one was given back.
    EXPECT_EQ(pWorld->cModifiers(), 0);
}

// What every attribute that waited ends with after a load that fails.
struct SvxFailureCase
{
    const char* pszName;
    const char* pszFile; // written when not null
    const char* pszContent;
    // Makes the fixture's host fail the fetch even though the file has been written, which sets
    // this case apart from a missing file.
    bool fFetchFails;
    const char* pszMessage; // the one entry, "%" standing for the absolute URL; null for none
};

TEST_F(PictureLoad, AFailedLoadReleasesEveryWaitingAttributeAndSaysSoOnce)
{
    // The file names must match the position of their row, because the loop builds the name it
    // requests from its counter: row 3 asks for "f3.tpic". Row 2 writes nothing, so its "f2.tpic"
    // does not exist.
    const SvxFailureCase aCases[] = {
        {"fetch fails", "f1.tpic", "empty", true, "Download failed for file %"},
        {"missing file", nullptr, nullptr, false, "Download failed for file %"},
        {"reader throws", "f3.tpic", "bad", false, "Invalid test picture"},
        {"no image", "f4.tpic", "empty", false, nullptr},
    };
    int i = 0;
    for (const SvxFailureCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CvxCore::arcError().Reset();
        const std::string strName = "f" + std::to_string(++i) + ".tpic";
        if (c.pszFile != nullptr)
            Write(c.pszFile, c.pszContent);
        if (c.fFetchFails)
            Host().Fail(Path(strName));
        // Held before the attributes are made, so that both are waiting on the same load when it
        // fails. Otherwise the first could fail before the second asks, and a second fetch would
        // follow.
        Host().Hold(Path(strName));
        CvxWorld* pWorld = NewWorld();
        auto* pA = NewAttribute<CvxAttrColorMapInline>(pWorld, "A", strName);
        auto* pB = NewAttribute<CvxAttrColorMapInline>(pWorld, "B", strName);
        Host().LetGo(Path(strName));
        ASSERT_TRUE(Settled(pWorld));
        EXPECT_EQ(Host().cFetches(Path(strName)), 1);
        std::vector<std::string> astrExpected;
        if (c.pszMessage != nullptr)
        {
            std::string s = c.pszMessage;
            if (const size_t iAt = s.find('%'); iAt != std::string::npos)
                s.replace(iAt, 1, Path(strName));
            astrExpected.push_back(s);
        }
        // Two attributes waited, but one entry is expected. The file without an image expects
        // none: it was read without error, and its waiters must still be released.
        EXPECT_EQ(Messages(), astrExpected);
        for (CvxAttrColorMapInline* p : {pA, pB})
        {
            EXPECT_EQ(p->iWidth(), 0);
            // State 1 and not 2 tells a finished failure from loaded pixels, and both attributes
            // must reach it, not just the one that started the fetch.
            EXPECT_EQ(p->LoadState(), 1);
        }
        EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
    }
}

TEST_F(PictureLoad, DestroyingAnAttributeWhileItsFileIsFetchedGivesBackItsPendingLoad)
{
    Write("slow.tpic", PackedPicture(2, 2));
    Host().Hold(Path("slow.tpic"));
    CvxWorld* pWorld = NewWorld();
    auto* pGoing = NewAttribute<CvxAttrColorMapInline>(pWorld, "A", "slow.tpic");
    auto* pStaying = NewAttribute<CvxAttrColorMapInline>(pWorld, "B", "slow.tpic");
    // Without this wait the entity might be deleted before the fetch has begun, and the test would
    // not cover a load under way.
    ASSERT_TRUE(Host().WaitStarted(1));
    // One fetch, but two pending loads: each attribute has a hold of its own on the world.
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 2);
    CvxEntity* pEntity = pGoing->Entity();
    // Deleting the entity destroys its attribute, whose hold goes with it, so the count falls from
    // 2 to 1. The shared fetch must go on for the attribute that stays.
    delete pEntity;
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 1);
    Host().LetGo(Path("slow.tpic"));
    ASSERT_TRUE(Settled(pWorld));
    EXPECT_EQ(pStaying->iWidth(), 2);
    EXPECT_EQ(Host().cFetches(), 1);
}

TEST_F(PictureLoad, ACopyLoadsAgainWhenItsWorldInitialisesIt)
{
    Write("pic.tpic", PackedPicture(2, 1));
    CvxWorld* pWorld = NewWorld();
    auto* pMap = NewAttribute<CvxAttrColorMapInline>(pWorld, "A", "pic.tpic");
    ASSERT_TRUE(Settled(pWorld));
    CvxRenumber renumber;
    auto* pCopy = static_cast<CvxAttrColorMapInline*>(pMap->Duplicate(renumber));
    // Linking alone starts nothing: the copy has its pixels and URL but remains in state 0 until
    // Initialize() is called.
    NewEntity(pWorld, "Copy")->LinkAttribute(pCopy);
    EXPECT_EQ(pCopy->LoadState(), 0);
    EXPECT_EQ(pCopy->URL().strURL().UTF8(), "pic.tpic");
    EXPECT_EQ(Bytes(*pCopy), Bytes(*pMap));
    // Writing the pixels away shows that the load fills them again.
    const int32_t aPath[] = {CvxAttrColorMapInline::kPropInlineData, 0};
    // Pixel 0 of this picture is (0, 0, 0, 255), so writing zeros changes only its alpha byte.
    // That is enough to make the byte comparison below fail if the load did not run again.
    pCopy->SetPropertyValue(aPath, CvxPropertyValueColor(CvxTransparentColor(0, 0, 0, 0)));
    pCopy->Initialize();
    ASSERT_TRUE(Settled(pWorld));
    EXPECT_EQ(pCopy->LoadState(), 2);
    EXPECT_EQ(Bytes(*pCopy), Bytes(*pMap));
    // A new URL on an attribute that loaded once does not load again.
    pCopy->SetPropertyValue(aPath, CvxPropertyValueColor(CvxTransparentColor(0, 0, 0, 0)));
    // "other.tpic" is not written anywhere, so a load started by the new URL would show up as a
    // fetch of that path.
    CvxTestSceneIn::SetURL(pCopy, CvxAttrColorMapInline::kPropURL, "other.tpic");
    ASSERT_TRUE(Settled(pWorld));
    EXPECT_EQ(Host().cFetches(Path("other.tpic")), 0);
}

TEST_F(PictureLoad, TheSameTextInTwoFoldersNamesTwoFiles)
{
    Write("one/pic.tpic", PackedPicture(1, 1));
    Write("two/pic.tpic", PackedPicture(2, 1));
    CvxWorld* pOne = NewWorld("one/main.tsub");
    CvxWorld* pTwo = NewWorld("two/main.tsub");
    // Loads are shared by resolved URL and not by the text in the attribute. The widths 1 and 2
    // show which file each one got, and two fetches show that nothing was shared.
    auto* pA = NewAttribute<CvxAttrColorMapInline>(pOne, "A", "pic.tpic");
    auto* pB = NewAttribute<CvxAttrColorMapInline>(pTwo, "B", "pic.tpic");
    ASSERT_TRUE(Settled(pOne));
    ASSERT_TRUE(Settled(pTwo));
    EXPECT_EQ(pA->iWidth(), 1);
    EXPECT_EQ(pB->iWidth(), 2);
    EXPECT_EQ(Host().cFetches(), 2);
}

TEST_F(PictureLoad, ALateRequestForAPictureAlreadyGivenUpReadsTheLocalFileAgain)
{
    Write("pic.tpic", PackedPicture(2, 2));
    CvxWorld* pWorld = NewWorld();
    // Has to exist before the first load ends, or the finished load would not be kept for the
    // second request.
    const CvxKeeper keeper(evxArchiveImage);
    auto* pFirst = NewAttribute<CvxAttrColorMapInline>(pWorld, "A", "pic.tpic");
    ASSERT_TRUE(Settled(pWorld));
    // Settled() covers the world's pending loads, while this waits for the loader itself. Only
    // then is the load surely finished, so that the second request cannot join it while it is
    // still running.
    ASSERT_EQ(CvxFileLoaderThread::WaitForAll(20000), 1);
    ASSERT_EQ(pFirst->iWidth(), 2);
    // The second request is answered at once, on this thread, with the world the first one let go of.
    auto* pLate = NewAttribute<CvxAttrColorMapInline>(pWorld, "B", "pic.tpic");
    ASSERT_TRUE(Settled(pWorld));
    EXPECT_EQ(pLate->LoadState(), 2);
    EXPECT_EQ(Bytes(*pLate), Bytes(*pFirst));
    // Still one fetch: reading the local file again does not go through the host.
    EXPECT_EQ(Host().cFetches(), 1);
}

// ---- sub-worlds -------------------------------------------------------------------------------------------

using SubWorldLoad = URLLoadTest;

TEST_F(SubWorldLoad, TheLoadedSceneHangsBelowTheEntityAndTheCountReturns)
{
    // The test scene format has one command a line: "entity" with a name, "inline" with a name and
    // a scene file, "image" with a name and a picture file.
    Write("child.tsub", "entity Leaf\nentity Twig\n");
    Write("main.tsub", "entity Before\ninline Holder child.tsub\nentity After\n");
    CvxWorld* pWorld = ReadWorld("main.tsub");
    ASSERT_TRUE(Settled(pWorld));
    CvxEntity* pHolder = pWorld->FindEntity(CvxString(u"Holder"));
    ASSERT_NE(pHolder, nullptr);
    EXPECT_EQ(SubScene(pHolder), (std::vector<std::string>{"Leaf", "Twig"}));
    // A merge moves the entities into the including world, so they are found by name there and
    // must point to it, not to the world they were read into.
    EXPECT_EQ(pWorld->FindEntity(CvxString(u"Leaf"))->World(), pWorld);
    // The loaded entities go below Holder only. The root keeps its three children in file order.
    EXPECT_EQ(ChildNames(pWorld->pentSceneRoot()), (std::vector<std::string>{"Before", "Holder", "After"}));
    EXPECT_EQ(Host().cFetches(Path("child.tsub")), 1);
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
    // The world's own count of modifiers is matched by as many counts of its semaphore.
    EXPECT_EQ(pWorld->cModifiers(), 1);
    EXPECT_EQ(pWorld->sModifiers().Count(), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(SubWorldLoad, TheMergeWaitsForThePicturesOfTheSubWorld)
{
    Write("a.tpic", PackedPicture(1, 1));
    Write("b.tpic", PackedPicture(2, 1));
    Write("child.tsub", "image PicA a.tpic\nimage PicB b.tpic\n");
    Write("main.tsub", "inline Holder child.tsub\n");
    Host().Hold(Path("b.tpic"));
    CvxWorld* pWorld = ReadWorld("main.tsub");
    // The three fetches are child.tsub, a.tpic and b.tpic. The main file is read directly by the
    // fixture and does not count.
    ASSERT_TRUE(Host().WaitStarted(3));
    // One picture is in, the other is held: nothing is merged yet.
    EXPECT_FALSE(CvxPendingLoads::Wait(pWorld->ID(), 50));
    CvxEntity* pHolder = pWorld->FindEntity(CvxString(u"Holder"));
    EXPECT_EQ(pHolder->cChildren(), 0);
    Host().LetGo(Path("b.tpic"));
    ASSERT_TRUE(Settled(pWorld));
    EXPECT_EQ(SubScene(pHolder), (std::vector<std::string>{"PicA", "PicB"}));
    auto* pB = dynamic_cast<CvxAttrColorMapInline*>(
        pWorld->FindEntity(CvxString(u"PicB"))->FindAttributeType(CvxAttrColorMapInline::TypeID()));
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pB->iWidth(), 2);
    // The picture was loaded while it belonged to the sub-world, so its world pointer has to
    // follow the merge.
    EXPECT_EQ(pB->World(), pWorld);
}

TEST_F(SubWorldLoad, TwoAttributesNamingOneFileShareTheFetchAndEachGetsItsOwnScene)
{
    Write("tree.tpic", PackedPicture(1, 1));
    Write("child.tsub", "entity Leaf\nimage Bark tree.tpic\n");
    Write("main.tsub", "inline One child.tsub\ninline Two child.tsub\n");
    CvxWorld* pWorld = ReadWorld("main.tsub");
    ASSERT_TRUE(Settled(pWorld));
    // The file is fetched once, but an entity can hang below one parent only, so each attribute
    // needs its own set of entities.
    EXPECT_EQ(Host().cFetches(Path("child.tsub")), 1);
    for (const char16_t* pszName : {u"One", u"Two"})
    {
        CvxEntity* pEntity = pWorld->FindEntity(CvxString(pszName));
        EXPECT_EQ(SubScene(pEntity), (std::vector<std::string>{"Leaf", "Bark"}));
    }
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
}

TEST_F(SubWorldLoad, ARequestAnsweredAtOnceMergesAnOwnCopyWithoutASecondFetch)
{
    Write("child.tsub", "entity Leaf\n");
    CvxWorld* pWorld = NewWorld();
    // With a reader of the scenes' archive type alive, the second request finds its file loaded and handed
    // out already.
    const CvxKeeper keeper(evxArchiveScene);
    auto* pFirst = NewAttribute<CvxAttrInline>(pWorld, "First", "child.tsub");
    // A sub-world attribute made by the fixture has not asked for its file yet, and this call
    // makes the request.
    pFirst->Initialize();
    ASSERT_TRUE(Settled(pWorld));
    // Makes sure that the first load is finished and handed out, not just merged, before the
    // second attribute asks.
    ASSERT_EQ(CvxFileLoaderThread::WaitForAll(20000), 1);
    auto* pSecond = NewAttribute<CvxAttrInline>(pWorld, "Second", "child.tsub");
    pSecond->Initialize();
    ASSERT_TRUE(Settled(pWorld));
    // The second merge must not take Leaf away from the first entity, nor add another one there,
    // so both sub-scenes are checked after both loads.
    EXPECT_EQ(SubScene(pFirst->Entity()), std::vector<std::string>{"Leaf"});
    EXPECT_EQ(SubScene(pSecond->Entity()), std::vector<std::string>{"Leaf"});
    EXPECT_EQ(Host().cFetches(), 1);
}

TEST_F(SubWorldLoad, AFailedSubWorldIsReportedOnceAndLeavesNoSubScene)
{
    // As with the pictures, the names follow the row number. In the second row the entity comes
    // before the bad line, so a scene read halfway has to be thrown away whole.
    const SvxFailureCase aCases[] = {
        {"fetch fails", "s1.tsub", "entity Leaf", true, "Download failed for file %"},
        {"reader throws", "s2.tsub", "entity Leaf\nbad\n", false, "Invalid test scene"},
    };
    int i = 0;
    for (const SvxFailureCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CvxCore::arcError().Reset();
        const std::string strName = "s" + std::to_string(++i) + ".tsub";
        Write(c.pszFile, c.pszContent);
        if (c.fFetchFails)
            Host().Fail(Path(strName));
        // Keeps the file back until both attributes have asked, so that one failure has two
        // waiters to release and a single entry to make.
        Host().Hold(Path(strName));
        CvxWorld* pWorld = NewWorld();
        auto* pA = NewAttribute<CvxAttrInline>(pWorld, "A", strName);
        auto* pB = NewAttribute<CvxAttrInline>(pWorld, "B", strName);
        pA->Initialize();
        pB->Initialize();
        Host().LetGo(Path(strName));
        ASSERT_TRUE(Settled(pWorld));
        EXPECT_EQ(Host().cFetches(Path(strName)), 1);
        std::string strMessage = c.pszMessage;
        if (const size_t iAt = strMessage.find('%'); iAt != std::string::npos)
            strMessage.replace(iAt, 1, Path(strName));
        EXPECT_EQ(Messages(), std::vector<std::string>{strMessage});
        EXPECT_EQ(pA->Entity()->cChildren(), 0);
        EXPECT_EQ(pB->Entity()->cChildren(), 0);
        // Searches the whole world, so a partly read scene merged in the wrong place would be
        // found as well.
        EXPECT_EQ(pWorld->FindEntity(CvxString(u"Leaf")), nullptr);
    }
}

TEST_F(SubWorldLoad, AnEndingNoReaderTakesIsReportedAndNothingIsFetched)
{
    CvxWorld* pWorld = NewWorld();
    auto* pInline = NewAttribute<CvxAttrInline>(pWorld, "A", "data.xyz");
    pInline->Initialize();
    // The refusal is made within Initialize(), so the entry is there without waiting for the
    // loader.
    EXPECT_EQ(Messages(), std::vector<std::string>{"File \"data.xyz\" is not a supported format."});
    EXPECT_EQ(Host().cFetches(), 0);
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
}

TEST_F(SubWorldLoad, FilesThatIncludeThemselvesEndWithAnEntryInsteadOfWaitingForEver)
{
    const struct
    {
        const char* pszName;
        std::vector<std::pair<std::string, std::string>> aFiles;
        const char* pszMain;
        // The entry quotes the URL as written, "./a.tsub" in the second case, although the cycle
        // is recognised by the resolved file. Null means that the number and names of the entries
        // depend on which load gets there first, so only their wording is checked.
        const char* pszMessage;
    } aCases[] = {
        {"itself",
         {{"a.tsub", "entity A\ninline Again a.tsub\n"}},
         "a.tsub",
         "File \"a.tsub\" is not loaded: it includes itself."},
        {"through another",
         {{"a.tsub", "entity A\ninline ToB b.tsub\n"}, {"b.tsub", "entity B\ninline ToA ./a.tsub\n"}},
         "a.tsub",
         "File \"./a.tsub\" is not loaded: it includes itself."},
        // Both are asked for side by side, and each includes the other.
        {"crosswise",
         {{"m.tsub", "inline U u.tsub\ninline V v.tsub\n"},
          {"u.tsub", "entity InU\ninline UV v.tsub\n"},
          {"v.tsub", "entity InV\ninline VU u.tsub\n"}},
         "m.tsub",
         nullptr},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CvxCore::arcError().Reset();
        for (const auto& [strName, strText] : c.aFiles)
            Write(strName, strText);
        CvxWorld* pWorld = ReadWorld(c.pszMain);
        // The point of the test: loads that waited for each other would keep the pending count
        // above 0, and this would give up instead of returning true.
        ASSERT_TRUE(Settled(pWorld));
        const std::vector<std::string> astrMessages = Messages();
        // An empty list would pass the loop below without checking anything, so at least one
        // refusal is asserted first.
        ASSERT_FALSE(astrMessages.empty());
        if (c.pszMessage != nullptr)
        {
            EXPECT_EQ(astrMessages, std::vector<std::string>{c.pszMessage});
        }
        for (const std::string& s : astrMessages)
            EXPECT_NE(s.find("is not loaded: it includes itself."), std::string::npos) << s;
        EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
    }
}

TEST_F(SubWorldLoad, NestingDeeperThanTheLimitIsRefused)
{
    // d0 includes d1 includes d2 ... each under a new name, so only the depth can stop it.
    constexpr int32_t kFiles = kMaxSubWorldDepth + 3;
    // The files run two past the deepest level allowed, so the refused one exists and cannot be
    // mistaken for a missing file. With a limit of 4, d0 to d6 would be written, d1 to d4 loaded
    // and d5 refused.
    for (int32_t i = 0; i < kFiles; ++i)
        Write("d" + std::to_string(i) + ".tsub",
              "entity Level" + std::to_string(i) + "\ninline Down d" + std::to_string(i + 1) + ".tsub\n");
    CvxWorld* pWorld = ReadWorld("d0.tsub");
    ASSERT_TRUE(Settled(pWorld));
    // d0 is the world itself at depth 0, so file number n lies n levels deep and the first one
    // over the limit is the limit plus one.
    const std::string strRefused = "d" + std::to_string(kMaxSubWorldDepth + 1) + ".tsub";
    EXPECT_EQ(Messages(), std::vector<std::string>{"File \"" + strRefused +
                                                   "\" is not loaded: sub-worlds are nested more than " +
                                                   std::to_string(kMaxSubWorldDepth) + " deep."});
    // Every level up to the limit is merged, the next one is not.
    EXPECT_NE(pWorld->FindEntity(S("Level" + std::to_string(kMaxSubWorldDepth))), nullptr);
    EXPECT_EQ(pWorld->FindEntity(S("Level" + std::to_string(kMaxSubWorldDepth + 1))), nullptr);
    // d0 is read directly and the refused file is turned down before its fetch, which leaves d1 up
    // to the limit.
    EXPECT_EQ(Host().cFetches(), kMaxSubWorldDepth);
}

TEST_F(SubWorldLoad, DestroyingTheAttributeWhileItsFileIsFetchedCancelsItsLoad)
{
    Write("child.tsub", "entity Leaf\n");
    Host().Hold(Path("child.tsub"));
    CvxWorld* pWorld = NewWorld();
    auto* pInline = NewAttribute<CvxAttrInline>(pWorld, "A", "child.tsub");
    pInline->Initialize();
    ASSERT_TRUE(Host().WaitStarted(1));
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 1);
    delete pInline->Entity();
    // The count must be back as soon as the attribute is gone, while the file is still held, and
    // not only when the fetch ends.
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
    Host().LetGo(Path("child.tsub"));
    // The loader still finishes the fetch that nobody waits for. The check after it makes sure
    // that the late result is not merged into the world.
    EXPECT_EQ(CvxFileLoaderThread::WaitForAll(20000), 1);
    EXPECT_EQ(pWorld->FindEntity(CvxString(u"Leaf")), nullptr);
}

TEST_F(SubWorldLoad, DeletingTheWorldWhileAMergeWaitsForPicturesEndsEveryLoad)
{
    Write("p.tpic", PackedPicture(1, 1));
    Write("child.tsub", "image Pic p.tpic\n");
    Write("main.tsub", "inline Holder child.tsub\n");
    Host().Hold(Path("p.tpic"));
    CvxWorld* pWorld = ReadWorld("main.tsub");
    // The second fetch, p.tpic, is asked for by the sub-world, so once it has started child.tsub
    // has been read and the merge is waiting for the picture.
    ASSERT_TRUE(Host().WaitStarted(2));
    const int32_t idWorld = pWorld->ID();
    // The world is deleted by hand next, so the fixture's list must not keep a pointer to it.
    m_apWorlds.clear();
    CvxWorld::Delete(pWorld);
    // Checked while the picture is still held: deleting the outer world has to give back its
    // pending load without waiting for the sub-world.
    EXPECT_EQ(CvxPendingLoads::cPending(idWorld), 0);
    // The fetch ends only after its world is deleted, so the loader has to cope with a result that
    // has no taker left.
    Host().LetGo(Path("p.tpic"));
    EXPECT_EQ(CvxFileLoaderThread::WaitForAll(20000), 1);
}

// Many worlds at once, sharing sub-worlds and pictures, with fetches finishing in any order.
TEST_F(SubWorldLoad, ManyWorldsLoadingSideBySideAllSettle)
{
    for (int32_t i = 0; i < 4; ++i)
        Write("p" + std::to_string(i) + ".tpic", PackedPicture(i + 1, 1));
    Write("leaf.tsub", "entity Leaf\nimage P0 p0.tpic\nimage P1 p1.tpic\n");
    Write("branch.tsub", "inline L1 leaf.tsub\ninline L2 leaf.tsub\nimage P2 p2.tpic\n");
    Write("main.tsub",
          "inline B1 branch.tsub\ninline B2 branch.tsub\nimage P3 p3.tpic\ninline L leaf.tsub\n");
    for (int32_t iRound = 0; iRound < 3; ++iRound)
    {
        std::vector<CvxWorld*> apWorlds;
        // All four worlds are read before any is waited for, so their loads overlap and share
        // files. Later rounds ask for the same files again after earlier loads have ended.
        for (int32_t i = 0; i < 4; ++i)
            apWorlds.push_back(ReadWorld("main.tsub"));
        for (CvxWorld* pWorld : apWorlds)
        {
            ASSERT_TRUE(Settled(pWorld));
            // Two branches of two leaves each, and one leaf of the main file.
            int32_t cLeaves = 0;
            // Walks the whole merged tree and counts by the prefix "Leaf", so a copy whose name
            // had something appended would count too. B1 and B2 bring two leaves each through L1
            // and L2, and L adds the fifth.
            IvxDepthFirst walk(pWorld->pentRoot());
            for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
                if (const auto* pEntity = dynamic_cast<const CvxEntity*>(pNode))
                    cLeaves += pEntity->strName().UTF8().rfind("Leaf", 0) == 0 ? 1 : 0;
            EXPECT_EQ(cLeaves, 5);
        }
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

} // namespace
} // namespace Quillomere::Test
