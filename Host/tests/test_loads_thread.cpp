// Tests of background loads as the host runs them: a started host with the scene store and the image readers,
// reading a scene file whose sub-world and pictures load on loader threads, waiting for them and writing the
// merged world, from local files and from a server of the test's own on 127.0.0.1. The host's fetches are
// counted: one per URL, whatever number of attributes name it. A world deleted while its download stalls
// lets the download go.
#include "HostKit/bootstrap.h"
#include "HostKit/filefetch.h"
#include "support/http_server.h"

#include "support/errors.h"
#include "support/files.h"
#include "support/png.h"

#include "Attributes/attrmodule.h"
#include "Attributes/colourmaps.h"
#include "Attributes/subworld.h"
#include "Attributes/urlimage.h"
#include "Core/io/archive.h"
#include "Core/io/fetch.h"
#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/io/urlloads.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere
{
namespace
{

using HttpTesting::CvxTestServer;
using HttpTesting::Reply;
using Test::CvxTempFolder;
using Test::ErrorMessages;
using Test::PngOfColour;
using Test::ReadFile;

CvxString S(const std::string& s)
{
    return CvxString::FromUTF8(s);
}

// ---- fixture files ----------------------------------------------------------------------------------------

// A text scene file with entities below "SCENE_ROOT": each item is {entity name, kind, URL}, kind "" (a plain
// entity), "inline" or "image".
struct SvxItem
{
    std::string strName;
    std::string strKind;
    std::string strURL;
};

// Builds the text by appending, without escaping, so names and URLs must hold no quotes. For the
// items Before (plain) and Holder (inline), Before gets ID 2, Holder ID 3 and Holder's attribute
// ID 4, as ID 1 is the root's.
std::string SceneFile(const std::vector<SvxItem>& aItems)
{
    std::string s = "World: { Attributes: { Instance: { Type: 0 Name: \"Attributes/Entity\" } "
                    "Instance: { Type: 1 Name: \"Attributes/Inline/Standard\" } "
                    "Instance: { Type: 2 Name: \"Attributes/ColorMap/Inline\" } } "
                    "Tree: { Entity: { ID: 1 Name: \"SCENE_ROOT\" Children: { ";
    int32_t id = 2;
    for (const SvxItem& item : aItems)
    {
        s += "Entity: { ID: " + std::to_string(id++) + " Name: \"" + item.strName + "\" ";
        // A plain entity gets no attribute block and uses up one ID instead of two. Any kind other
        // than "inline" that is not empty is written as type 2, the picture.
        if (!item.strKind.empty())
            s += "Attributes: { Type: " + std::string(item.strKind == "inline" ? "1" : "2") +
                 " Instance: { ID: " + std::to_string(id++) + " URL: \"" + item.strURL + "\" } } ";
        s += "} ";
    }
    // The four braces close Children, the root entity, Tree and World.
    return s + "} } } }\n";
}

// ---- the started host -------------------------------------------------------------------------------------

// Counts the URLs the host is asked to fetch, before the host's own handler answers.
class CvxFetchCounter
{
public:
    // Called on whichever thread asks for the file, hence the mutex. The key is the absolute URL,
    // so a scene's relative "pic.png" is counted under its full path or address. Returning
    // evxFunctorContinue passes the request on, so counting does not change the result.
    EvxFunctor Count(CvxURL*& pURL, int32_t&)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_cFetches[pURL->strAbsoluteURL().UTF8()];
        return evxFunctorContinue;
    }
    // Looks the URL up with find, so asking about one that was never fetched gives 0 and adds no
    // entry.
    int32_t cFetches(const std::string& strURL)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_cFetches.find(strURL);
        return it != m_cFetches.end() ? it->second : 0;
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cFetches.clear();
    }

private:
    std::mutex m_mutex;
    std::map<std::string, int32_t> m_cFetches;
};

// The host as nivrel starts it, with the image readers' module, and the geometry attributes of this program
// registered (the URL-loaded types among them).
class CvxHostEnvironment : public ::testing::Environment
{
public:
    // Order matters: the registry and the fetch point exist only once the host has started, and
    // the counter can be attached only to a point that was found. A failed ASSERT leaves this
    // method at once, with the later steps undone.
    void SetUp() override
    {
        SvxHostOptions options;
        options.strLibPath = NIVREL_MODULE_DIR;
        options.astrModules = {"rastercodecs"};
        m_pHost = std::make_unique<CvxBootstrapHost>(options);
        m_pHost->StartUp();
        ASSERT_EQ(m_pHost->SceneStoreFailure(), "");
        CvxModule* pModule = nullptr;
        // The attribute module is entered directly instead of being named in astrModules, so its
        // types are the ones linked into this program and the tests can cast to their classes.
        CvxModuleAttributes::Enter(&CvxCore::wldSystem(), &pModule);
        pModule->RegisterResources();
        Register<CvxAttrColorMap>();
        Register<CvxAttrColorMap256i>();
        Register<CvxAttrColorMapPackedRGBA8>();
        Register<CvxAttrColorMapInline>();
        Register<CvxAttrInline>();
        // The point through which the host fetches files is looked up by name; the cast gives null
        // when the entry is absent or of another type.
        auto* pPoint = dynamic_cast<BootStrap::CvxGetFilePoint*>(
            CvxCore::Registry().Find(CvxString(BootStrap::kGetFile)));
        ASSERT_NE(pPoint, nullptr);
        // Ties the counter to the fetch point. The functor is held by pointer so that TearDown can
        // take it away while the host is still running.
        m_pCounting = std::make_unique<CvxFunctorMember<CvxFetchCounter, CvxURL*, int32_t>>(
            pPoint, &s_counter, &CvxFetchCounter::Count);
    }
    void TearDown() override
    {
        // Loader threads must be finished first, because they use the fetch point, the attribute
        // types and the host that the following steps take down.
        CvxFileLoaderThread::WaitForAll(20000);
        m_pCounting.reset();
        // Removes just the descriptions that Register added; those it found in place belong to
        // whoever registered them.
        for (void (*pfnRemove)() : m_apfnRemove)
            pfnRemove();
        if (CvxModuleAttributes* pModule = CvxModuleAttributes::pSingleton())
            pModule->FreeResources();
        m_pHost->ShutDown();
        CvxModuleAttributes::Exit();
        // The host object goes last, after its shut-down and the module's exit.
        m_pHost.reset();
    }

    // Static, so that the fixtures can reach the counts without a pointer to the environment.
    static inline CvxFetchCounter s_counter;

private:
    template <class C>
    void Register()
    {
        // A type may already be registered under its path, for example by RegisterResources, and
        // must not be registered twice.
        if (CvxCore::Registry().Find(CvxString(C::kTable.pszPath)) != nullptr)
            return;
        C::RegisterDescription();
        // The plain function pointer drops the type C, so one list can hold the removers of all
        // the classes.
        m_apfnRemove.push_back(&C::RemoveDescription);
    }

    std::unique_ptr<CvxBootstrapHost> m_pHost;
    std::unique_ptr<CvxFunctorMember<CvxFetchCounter, CvxURL*, int32_t>> m_pCounting;
    std::vector<void (*)()> m_apfnRemove;
};

::testing::Environment* const g_pHostEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxHostEnvironment);

// The host is shared by all tests of the program, so this fixture clears what one test could leave
// to the next: fetch counts, reported errors, worlds and running loads.
class HostLoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CvxHostEnvironment::s_counter.Reset();
        CvxCore::arcError().Reset();
    }
    void TearDown() override
    {
        // Worlds go before the wait, since deleting one gives up the downloads that only it waited
        // for; the other way round, a stalled one could use up the time limit.
        for (CvxWorld* pWorld : m_apWorlds)
            CvxWorld::Delete(pWorld);
        // A load that outlived its test would add its fetches and errors to the next one's.
        EXPECT_EQ(CvxFileLoaderThread::WaitForAll(20000), 1);
        CvxCore::arcError().Reset();
    }

    std::string Path(const std::string& strName) const { return m_folder.File(strName); }
    void Write(const std::string& strName, const std::string& strData) const
    {
        m_folder.Write(strName, strData);
    }
    static int32_t cFetches(const std::string& strURL)
    {
        return CvxHostEnvironment::s_counter.cFetches(strURL);
    }

    // What "nivrel convert IN OUT" does: IN read into a new world (write-locked while it is read, so loads
    // that end early wait for the reader), its loads waited for, the world written to OUT.
    CvxWorld* Convert(const std::string& strIn, const std::string& strOut)
    {
        CvxURL urlIn(S(strIn));
        // The reader is chosen by the name's extension, while the data comes from the URL, so the
        // same call serves local paths and http addresses.
        std::unique_ptr<CvxArchiveInput> pReader(
            CvxArchiveDescriptionInput::CreateFromExtension(S(strIn), urlIn));
        CvxWorld* pWorld = new CvxWorld(CvxString());
        // Noted before anything is read, so that TearDown deletes the world however the test ends.
        m_apWorlds.push_back(pWorld);
        {
            CvxWriteLock lock(&pWorld->Lock());
            pReader->Load(*pWorld);
        }
        pReader.reset();
        // Called after the write lock is released: a finished load needs the world to put its
        // result in, and would be kept out for as long as this thread held the lock.
        WaitForWorldLoads(*pWorld);
        CvxURL urlOut(S(strOut));
        std::unique_ptr<CvxArchiveOutput> pWriter(
            CvxArchiveDescriptionOutput::CreateFromExtension(S(strOut), urlOut));
        // With no writer for the extension, the loaded world is returned and nothing is written.
        if (pWriter == nullptr)
            return pWorld;
        {
            // Saving only reads the world, so a read lock is enough.
            CvxReadLock lock(&pWorld->Lock());
            pWriter->Save(*pWorld);
        }
        return pWorld;
    }

    // The names below the scene that the entity received last, without the suffixes that keep names unique.
    static std::vector<std::string> SubScene(const CvxEntity* pEntity)
    {
        std::vector<std::string> a;
        // A null entity and one without children both give an empty list, so a failed load shows
        // up as a failed comparison and not as a crash.
        if (pEntity == nullptr || pEntity->cChildren() == 0)
            return a;
        // The sub-world's scene is taken to be the last child; its own children are the names
        // wanted.
        const CvxDAGNode* pScene = pEntity->CvxDAGNode::Child(pEntity->cChildren() - 1);
        for (int32_t i = 0; i < pScene->cChildren(); ++i)
            if (const auto* pChild = dynamic_cast<const CvxEntity*>(pScene->Child(i)))
            {
                const std::string s = pChild->strName().UTF8();
                // "Leaf[2]" becomes "Leaf"; without a bracket find gives npos and the whole name
                // stays.
                a.push_back(s.substr(0, s.find('[')));
            }
        return a;
    }
    // Gives null both when the entity is missing and when it has no picture attribute, so a caller
    // that is not sure of them checks the result first.
    static const CvxAttrColorMapInline* Picture(CvxWorld* pWorld, const char16_t* pszEntity)
    {
        CvxEntity* pEntity = pWorld->FindEntity(CvxString(pszEntity));
        return pEntity != nullptr ? dynamic_cast<const CvxAttrColorMapInline*>(
                                        pEntity->FindAttributeType(CvxAttrColorMapInline::TypeID()))
                                  : nullptr;
    }

    // The main file of the conversions: a sub-world, two pictures naming one file, one unsupported picture.
    static std::string MainScene(const std::string& strChild = "child.qws")
    {
        // ExpectMerged relies on this order: Holder has to come before Picture for the position
        // checks in the written text to mean anything.
        return SceneFile({{"Before", "", ""},
                          {"Holder", "inline", strChild},
                          {"Picture", "image", "pic.png"},
                          {"Again", "image", "pic.png"},
                          {"Odd", "image", "pic.xyz"}});
    }
    static std::string ChildScene() { return SceneFile({{"Leaf", "", ""}, {"Twig", "", ""}}); }

    // What every successful conversion of MainScene ends with.
    void ExpectMerged(CvxWorld* pWorld, const std::string& strOut)
    {
        // Both names in their order show that the whole sub-world arrived, not just its first
        // entity.
        EXPECT_EQ(SubScene(pWorld->FindEntity(CvxString(u"Holder"))),
                  (std::vector<std::string>{"Leaf", "Twig"}));
        for (const char16_t* pszName : {u"Picture", u"Again"})
        {
            const CvxAttrColorMapInline* pPicture = Picture(pWorld, pszName);
            ASSERT_NE(pPicture, nullptr);
            EXPECT_EQ(pPicture->LoadState(), 2);
            EXPECT_EQ(pPicture->iWidth(), 3);
            EXPECT_EQ(pPicture->iHeight(), 2);
            // Index 5 is the last pixel of a 3 x 2 picture (1 * 3 + 2). The value packs red 0x20,
            // green 0x40, blue 0xC0 and full alpha 0xFF, so callers must supply pic.png in exactly
            // that size and colour.
            EXPECT_EQ(pPicture->PackedPixel(5), 0x2040C0FFu);
        }
        // The list is compared as a whole, so any further error from the sub-world or the two good
        // pictures fails the test as well.
        EXPECT_EQ(ErrorMessages(), std::vector<std::string>{"File \"pic.xyz\" is not a supported format."});
        // No load may still be registered for the world, not even for the picture that was turned
        // down.
        EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
        // The written file holds the sub-world's scene below the attribute's entity, and the URLs.
        const std::string strText = ReadFile(strOut);
        const size_t iHolder = strText.find("Name: \"Holder\"");
        const size_t iLeaf = strText.find("Name: \"Leaf");
        const size_t iPicture = strText.find("Name: \"Picture\"");
        EXPECT_NE(iHolder, std::string::npos);
        // A missing Leaf passes this line, as npos is the largest value, but then fails the next
        // one.
        EXPECT_LT(iHolder, iLeaf);
        EXPECT_LT(iLeaf, iPicture);
        // The URLs are written as the scene file gave them, relative, even when the scene came
        // from a server.
        EXPECT_NE(strText.find("URL: \"child.qws\""), std::string::npos);
        EXPECT_NE(strText.find("URL: \"pic.png\""), std::string::npos);
    }

    CvxTempFolder m_folder{"host-loads"};
    std::vector<CvxWorld*> m_apWorlds;
};

TEST_F(HostLoads, ALocalSceneIsWrittenWithItsSubWorldAndPictures)
{
    Write("main.qws", MainScene());
    Write("child.qws", ChildScene());
    Write("pic.png", PngOfColour(3, 2, {0x20, 0x40, 0xC0}));
    CvxWorld* pWorld = Convert(Path("main.qws"), Path("merged.qws"));
    ExpectMerged(pWorld, Path("merged.qws"));
    EXPECT_EQ(cFetches(Path("child.qws")), 1);
    // Picture and Again both name this file and share one fetch.
    EXPECT_EQ(cFetches(Path("pic.png")), 1);
    // The picture is turned down by its extension before the host is asked for it, so it does not
    // matter that no such file exists.
    EXPECT_EQ(cFetches(Path("pic.xyz")), 0);
}

TEST_F(HostLoads, TheSameFromAServer)
{
    CvxTestServer server(16);
    server.Add("/w/main.qws", Reply(200, MainScene()));
    server.Add("/w/child.qws", Reply(200, ChildScene()));
    server.Add("/w/pic.png", Reply(200, PngOfColour(3, 2, {0x20, 0x40, 0xC0})));
    // The relative names in the scene are resolved against this address, so they lead to /w/ on
    // the server and not to the test's folder.
    CvxWorld* pWorld = Convert(server.URL("/w/main.qws"), Path("merged.qws"));
    ExpectMerged(pWorld, Path("merged.qws"));
    EXPECT_EQ(cFetches(server.URL("/w/child.qws")), 1);
    EXPECT_EQ(cFetches(server.URL("/w/pic.png")), 1);
    // The counts above are the host's fetches; these are the requests that reached the server, so
    // a transfer repeated below the counter would show here.
    EXPECT_EQ(server.cRequests("/w/child.qws"), 1);
    EXPECT_EQ(server.cRequests("/w/pic.png"), 1);
    EXPECT_EQ(server.cRequests("/w/pic.xyz"), 0);
}

TEST_F(HostLoads, DownloadsThatFailAreReportedAndReleaseTheWorld)
{
    CvxTestServer server(16);
    const std::string strChild = ChildScene();
    server.Add("/w/main.qws", Reply(200, SceneFile({{"Missing", "inline", "missing.qws"},
                                                    {"Broken", "inline", "broken.qws"},
                                                    {"Torn", "image", "torn.png"}})));
    // The status is 200 but the body stops at half its length, so the failure shows only in the
    // transfer. The server has no missing.qws at all, which covers a refusal by status.
    server.Add("/w/broken.qws", Reply(200, strChild, "", static_cast<int64_t>(strChild.size() / 2)));
    const std::string strPng = PngOfColour(3, 2, {1, 2, 3});
    server.Add("/w/torn.png", Reply(200, strPng, "", 20));
    CvxWorld* pWorld = Convert(server.URL("/w/main.qws"), Path("merged.qws"));
    std::vector<std::string> astrMessages = ErrorMessages();
    // The loads run on several threads and may fail in any order; sorting makes the list
    // comparable.
    std::sort(astrMessages.begin(), astrMessages.end());
    EXPECT_EQ(astrMessages,
              (std::vector<std::string>{"Download failed for file " + server.URL("/w/broken.qws"),
                                        "Download failed for file " + server.URL("/w/missing.qws"),
                                        "Download failed for file " + server.URL("/w/torn.png")}));
    EXPECT_EQ(pWorld->FindEntity(CvxString(u"Missing"))->cChildren(), 0);
    // Half a scene did arrive, yet none of it may end up in the world.
    EXPECT_EQ(pWorld->FindEntity(CvxString(u"Broken"))->cChildren(), 0);
    EXPECT_EQ(Picture(pWorld, u"Torn")->iWidth(), 0);
    // A failed load must release the world just as a successful one does, or the wait in Convert
    // would not end.
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
}

TEST_F(HostLoads, DeletingAWorldGivesUpTheDownloadsOnlyItWaitedFor)
{
    CvxTestServer server(8);
    HttpTesting::SvxReply stall = Reply(200, PngOfColour(3, 2, {1, 2, 3}));
    stall.fStall = true;
    server.Add("/w/stall.png", stall);
    server.Add("/w/main.qws", Reply(200, SceneFile({{"Picture", "image", "stall.png"}})));
    CvxURL urlIn(S(server.URL("/w/main.qws")));
    // Kept out of m_apWorlds, because this test deletes the world itself and TearDown would delete
    // it a second time.
    CvxWorld* pWorld = new CvxWorld(CvxString());
    {
        // Read by hand instead of through Convert, which would wait for the stalled picture. The
        // lock is declared after the reader and is therefore released before the reader is
        // destroyed.
        std::unique_ptr<CvxArchiveInput> pReader(
            CvxArchiveDescriptionInput::CreateFromExtension(urlIn.strURL(), urlIn));
        CvxWriteLock lock(&pWorld->Lock());
        pReader->Load(*pWorld);
    }
    // Waits until the request has reached the server, giving up after 10000 pauses of at least a
    // millisecond; otherwise the world might be deleted before the download began, and nothing
    // would be tested.
    for (int i = 0; i < 10000 && server.cRequests("/w/stall.png") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server.cRequests("/w/stall.png"), 1);
    // The stalled transfer would hold the loader thread for half a minute (the host's stall limit), and a
    // shut-down with it.
    CvxWorld::Delete(pWorld);
    // This limit is shorter than the stall limit, so the wait can succeed only if deleting the
    // world ended the transfer.
    EXPECT_EQ(CvxFileLoaderThread::WaitForAll(10000), 1);
}

TEST_F(HostLoads, AWorldFromAServerMayNotReadLocalFiles)
{
    // Both files exist and can be read, so a load that brings nothing cannot be put down to a
    // missing file.
    Write("child.qws", ChildScene());
    Write("pic.png", PngOfColour(1, 1, {9, 9, 9}));
    CvxTestServer server(8);
    const std::string strLocal = "file://" + m_folder.Path();
    server.Add("/w/main.qws", Reply(200, SceneFile({{"Holder", "inline", strLocal + "/child.qws"},
                                                    {"Picture", "image", strLocal + "/pic.png"}})));
    CvxWorld* pWorld = Convert(server.URL("/w/main.qws"), Path("merged.qws"));
    EXPECT_EQ(pWorld->FindEntity(CvxString(u"Holder"))->cChildren(), 0);
    EXPECT_EQ(Picture(pWorld, u"Picture")->iWidth(), 0);
    // The host was never asked for them.
    EXPECT_EQ(cFetches(strLocal + "/child.qws"), 0);
    EXPECT_EQ(cFetches(strLocal + "/pic.png"), 0);
    // Counts the messages that give this reason, one for the sub-world and one for the picture,
    // without depending on their order or full wording.
    int32_t cRefused = 0;
    for (const std::string& s : ErrorMessages())
        cRefused += s.find("may not read local files") != std::string::npos ? 1 : 0;
    EXPECT_EQ(cRefused, 2);
    // A refused load must not stay pending either.
    EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0);
}

} // namespace
} // namespace Quillomere
