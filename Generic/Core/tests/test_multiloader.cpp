// The multi-loader: one fetch per URL text for every object waiting for it, the hand-over of the world read
// from it, failures given to every waiting object, the entries kept while readers of their type exist, and a
// fetch given up once nobody waits for it.
#include "Core/tests/archive_fixture.h"

#include "Core/io/fetch.h"
#include "Core/io/multiloader.h"
#include "Core/io/url.h"
#include "Core/model/poi.h"
#include "Core/model/world.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace Quillomere::Test
{
namespace
{

using namespace std::chrono_literals;

// What the test's host does: it counts the fetches of each URL text, may hold them until the test lets them
// go, and fails the URLs whose text contains "fail".
struct SvxHost
{
    std::mutex mutex;
    std::condition_variable cv;
    std::map<std::string, int32_t> cFetches;
    bool fHold = false;
    // The URL of the fetch that waits to be given up (its text contains "slow"), while it waits.
    std::atomic<CvxURL*> pSlow{nullptr};
    std::atomic<int32_t> cGivenUp{0};

    int32_t Fetches(const std::string& url)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return cFetches[url];
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        fHold = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            fHold = false;
        }
        cv.notify_all();
    }
};

SvxHost g_host;

EvxFunctor FetchFile(CvxURL*& pURL, int32_t&)
{
    const std::string text = pURL->strURL().Latin1();
    {
        std::unique_lock<std::mutex> lock(g_host.mutex);
        ++g_host.cFetches[text];
        g_host.cv.wait_for(lock, 10s, [] { return !g_host.fHold; });
    }
    if (text.find("slow") != std::string::npos)
    {
        g_host.pSlow = pURL;
        for (int i = 0; i < 10000 && !pURL->fFetchCancelled(); ++i)
            std::this_thread::sleep_for(1ms);
        g_host.cGivenUp += pURL->fFetchCancelled() ? 1 : 0;
        g_host.pSlow = nullptr;
        pURL->SetErrorCode(evxAsyncTransferAborted);
        return evxFunctorStop;
    }
    if (text.find("fail") != std::string::npos)
        pURL->SetErrorCode(evxAsyncCannotOpenFile);
    else
        pURL->SetstrCacheFile(CvxString("/nowhere/fetched.qws"));
    return evxFunctorStop;
}

class CvxWaiter;
using CvxTestLoader = CvxMultiLoader<CvxWaiter>;

// An object that loads a file through the loader the way the URL-loaded attributes do: its file-ready
// callback "reads" the file into a world (or fails to, when told to), and every result cancels its
// registration.
class CvxWaiter
{
public:
    CvxWaiter(const char* pszName, CvxTestLoader& loader, CvxWorld* pWorld)
        : m_name(pszName), m_loader(loader), m_pWorld(pWorld),
          m_fileReady(nullptr, this, &CvxWaiter::OnFileReady),
          m_worldReady(nullptr, this, &CvxWaiter::OnWorldReady)
    {
    }

    void Request(const CvxURL& url, EvxArchiveType type = evxArchiveScene)
    {
        m_url = url;
        m_loader.Request(type, m_url, this, &m_fileReady, &m_worldReady);
    }
    void Cancel() { m_loader.Cancel(m_url, this); }

    EvxFunctor OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld)
    {
        Note("file " + std::to_string(ready.state.eState));
        if (ready.state.eState == evxDownloadComplete && !m_fFailRead)
        {
            pWorld = m_pWorld;
            return evxFunctorStop;
        }
        if (ready.state.eState == evxDownloadComplete || ready.state.eState == evxDownloadFailed)
        {
            // What the attributes do when the fetch or the read fails: they give up their own registration.
            Cancel();
            Done(nullptr);
        }
        return evxFunctorContinue;
    }

    EvxFunctor OnWorldReady(CvxWorld*& pWorld, int32_t& iState)
    {
        Note("world " + std::to_string(iState));
        if (m_fBlock)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_fInCallback = true;
            m_cv.notify_all();
            m_cv.wait_for(lock, 10s, [this] { return !m_fBlock; });
            m_log.push_back("callback ends");
            return evxFunctorStop;
        }
        Cancel();
        Done(pWorld);
        return evxFunctorStop;
    }

    // Waits until the object got its result (bounded).
    bool WaitDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, 10s, [this] { return m_fDone; });
    }
    bool WaitInCallback()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, 10s, [this] { return m_fInCallback; });
    }
    void Unblock()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fBlock = false;
        }
        m_cv.notify_all();
    }
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }
    void Note(const std::string& s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(s);
    }
    CvxWorld* Result()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pResult;
    }

    bool m_fFailRead = false;
    bool m_fBlock = false;
    // The order in which all waiters of a test got their results.
    inline static std::mutex s_orderMutex;
    inline static std::vector<std::string> s_order;

private:
    void Done(CvxWorld* pWorld)
    {
        {
            std::lock_guard<std::mutex> lock(s_orderMutex);
            s_order.push_back(m_name);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pResult = pWorld;
        m_fDone = true;
        m_cv.notify_all();
    }

    std::string m_name;
    CvxTestLoader& m_loader;
    CvxWorld* m_pWorld;
    CvxURL m_url;
    CvxFunctorMember<CvxWaiter, SvxFileReady, CvxWorld*> m_fileReady;
    CvxFunctorMember<CvxWaiter, CvxWorld*, int32_t> m_worldReady;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_log;
    CvxWorld* m_pResult = nullptr;
    bool m_fDone = false;
    bool m_fInCallback = false;
};

// A reader of an archive type, which keeps the loaders' finished entries of that type while it exists.
class CvxIdleReader : public CvxArchiveInput
{
public:
    explicit CvxIdleReader(EvxArchiveType type) : CvxArchiveInput(type) {}
    void Load(CvxWorld&) override {}
};

class CvxMultiLoaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pPoint = new BootStrap::CvxGetFilePoint(BootStrap::kGetFile); }
    static void TearDownTestSuite() { DeleteRegistryEntry(s_pPoint); }

    void SetUp() override
    {
        m_pHandler = std::make_unique<CvxFunctor<CvxURL*, int32_t>>(s_pPoint, &FetchFile);
        m_pWorld = new CvxWorld(u"MultiLoaderLoaded");
        m_pLoader = std::make_unique<CvxTestLoader>();
        std::lock_guard<std::mutex> lock(CvxWaiter::s_orderMutex);
        CvxWaiter::s_order.clear();
    }
    void TearDown() override
    {
        g_host.Release();
        EXPECT_EQ(CvxFileLoaderThread::WaitForAll(10000), 1);
        m_pLoader.reset();
        m_pHandler.reset();
        delete m_pWorld;
    }

    // A URL text of this test alone.
    static CvxURL NewURL(const std::string& stem)
    {
        static int32_t s_i = 0;
        return CvxURL(CvxString(("loader" + std::to_string(++s_i) + "/" + stem).c_str()));
    }
    // Waits until every fetch has ended, which is after its last callback has returned.
    static void WaitFetches() { EXPECT_EQ(CvxFileLoaderThread::WaitForAll(10000), 1); }

    inline static BootStrap::CvxGetFilePoint* s_pPoint = nullptr;
    std::unique_ptr<CvxFunctor<CvxURL*, int32_t>> m_pHandler;
    CvxWorld* m_pWorld = nullptr;
    std::unique_ptr<CvxTestLoader> m_pLoader;
};

std::vector<std::string> Order()
{
    std::lock_guard<std::mutex> lock(CvxWaiter::s_orderMutex);
    return CvxWaiter::s_order;
}

TEST_F(CvxMultiLoaderTest, TwoWaitersOnOneURLCauseOneFetchAndBothGetTheWorldInRequestOrder)
{
    const CvxURL url = NewURL("one.qws");
    CvxWaiter a("a", *m_pLoader, m_pWorld);
    CvxWaiter b("b", *m_pLoader, m_pWorld);
    g_host.Hold();
    a.Request(url);
    b.Request(url);
    EXPECT_EQ(m_pLoader->cEntries(), 1);
    EXPECT_EQ(m_pLoader->cHandlers(url), 2);
    g_host.Release();
    ASSERT_TRUE(a.WaitDone());
    ASSERT_TRUE(b.WaitDone());
    WaitFetches();

    EXPECT_EQ(g_host.Fetches(url.strURL().Latin1()), 1);
    EXPECT_EQ(a.Result(), m_pWorld);
    EXPECT_EQ(b.Result(), m_pWorld);
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b"}));
    // Only the first object reads the file; both are handed the world.
    EXPECT_EQ(a.Log(), (std::vector<std::string>{"file 5", "file 2", "world 2"}));
    EXPECT_EQ(b.Log(), (std::vector<std::string>{"world 2"}));
    // No reader of the type exists, so the entry went with its last object.
    EXPECT_EQ(m_pLoader->cEntries(), 0);
}

TEST_F(CvxMultiLoaderTest, DifferentTextsForOneFileAreFetchedOnceEach)
{
    const CvxURL relative = NewURL("same.qws");
    const CvxURL absolute(CvxString("file:///") + relative.strURL());
    CvxWaiter a("a", *m_pLoader, m_pWorld);
    CvxWaiter b("b", *m_pLoader, m_pWorld);
    a.Request(relative);
    b.Request(absolute);
    ASSERT_TRUE(a.WaitDone());
    ASSERT_TRUE(b.WaitDone());
    WaitFetches();
    EXPECT_EQ(g_host.Fetches(relative.strURL().Latin1()), 1);
    EXPECT_EQ(g_host.Fetches(absolute.strURL().Latin1()), 1);
}

TEST_F(CvxMultiLoaderTest, AFailedLoadReleasesEveryWaiter)
{
    struct SvxCase
    {
        const char* pszWhat;
        const char* pszStem;
        bool fFailRead;
        std::vector<std::string> firstLog;
    };
    const SvxCase cases[] = {
        {"the fetch fails", "fail.qws", false, {"file 5", "file 3"}},
        {"the file cannot be read", "bad.qws", true, {"file 5", "file 2"}},
    };
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const CvxURL url = NewURL(c.pszStem);
        CvxWaiter a("a", *m_pLoader, m_pWorld);
        CvxWaiter b("b", *m_pLoader, m_pWorld);
        CvxWaiter d("d", *m_pLoader, m_pWorld);
        a.m_fFailRead = c.fFailRead;
        g_host.Hold();
        a.Request(url);
        b.Request(url);
        d.Request(url);
        g_host.Release();
        ASSERT_TRUE(a.WaitDone());
        ASSERT_TRUE(b.WaitDone());
        ASSERT_TRUE(d.WaitDone());
        WaitFetches();
        EXPECT_EQ(a.Log(), c.firstLog);
        // The others hear of the failure as a null world, with the fetch's end state.
        const std::string state = "world " + std::to_string(evxDownloadFailed);
        EXPECT_EQ(b.Log(), (std::vector<std::string>{state}));
        EXPECT_EQ(d.Log(), (std::vector<std::string>{state}));
        EXPECT_EQ(b.Result(), nullptr);
        EXPECT_EQ(m_pLoader->cEntries(), 0);
        EXPECT_EQ(g_host.Fetches(url.strURL().Latin1()), 1);
    }
}

TEST_F(CvxMultiLoaderTest, WhenTheFirstWaiterLeavesTheNextOneReadsTheFile)
{
    const CvxURL url = NewURL("next.qws");
    auto pFirst = std::make_unique<CvxWaiter>("first", *m_pLoader, m_pWorld);
    CvxWaiter second("second", *m_pLoader, m_pWorld);
    g_host.Hold();
    pFirst->Request(url);
    second.Request(url);
    pFirst->Cancel();
    pFirst.reset();
    g_host.Release();
    ASSERT_TRUE(second.WaitDone());
    WaitFetches();
    // The start may have been reported to the first one while it was still there; the end goes to the second.
    std::vector<std::string> log = second.Log();
    log.erase(std::remove(log.begin(), log.end(), "file 5"), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"file 2", "world 2"}));
    EXPECT_EQ(second.Result(), m_pWorld);
}

TEST_F(CvxMultiLoaderTest, EntriesStayWhileAReaderOfTheirTypeExists)
{
    const CvxURL url = NewURL("kept.qws");
    const std::string text = url.strURL().Latin1();
    const int32_t cBefore = CvxMultiLoaderBase::cForbid(evxArchiveScene);
    auto pReader = std::make_unique<CvxIdleReader>(evxArchiveScene);
    EXPECT_EQ(CvxMultiLoaderBase::cForbid(evxArchiveScene), cBefore + 1);

    CvxWaiter a("a", *m_pLoader, m_pWorld);
    a.Request(url);
    ASSERT_TRUE(a.WaitDone());
    WaitFetches();
    EXPECT_EQ(m_pLoader->cEntries(), 1) << "kept for the reader's sake";

    // A request after the fetch gets the world at once, without a second fetch.
    CvxWaiter late("late", *m_pLoader, m_pWorld);
    late.Request(url);
    EXPECT_EQ(late.Log(), (std::vector<std::string>{"world 2"}));
    EXPECT_EQ(late.Result(), m_pWorld);
    EXPECT_EQ(g_host.Fetches(text), 1);

    // The last reader of the type clears the entries nobody waits for.
    pReader.reset();
    EXPECT_EQ(CvxMultiLoaderBase::cForbid(evxArchiveScene), cBefore);
    EXPECT_EQ(m_pLoader->cEntries(), 0);

    // A request after that fetches again.
    CvxWaiter again("again", *m_pLoader, m_pWorld);
    again.Request(url);
    ASSERT_TRUE(again.WaitDone());
    WaitFetches();
    EXPECT_EQ(g_host.Fetches(text), 2);
}

TEST_F(CvxMultiLoaderTest, OnlyTheLastReaderOfATypeClearsEntriesOfEveryLoader)
{
    auto pGone = std::make_unique<CvxTestLoader>();
    CvxTestLoader other;
    auto pFirst = std::make_unique<CvxIdleReader>(evxArchiveImage);
    auto pSecond = std::make_unique<CvxIdleReader>(evxArchiveImage);
    CvxWaiter a("a", *m_pLoader, m_pWorld);
    CvxWaiter b("b", *m_pLoader, m_pWorld);
    CvxWaiter c("c", other, m_pWorld);
    a.Request(NewURL("x.png"), evxArchiveImage);
    b.Request(NewURL("y.png"), evxArchiveImage);
    c.Request(NewURL("z.png"), evxArchiveImage);
    ASSERT_TRUE(a.WaitDone());
    ASSERT_TRUE(b.WaitDone());
    ASSERT_TRUE(c.WaitDone());
    WaitFetches();
    // A loader destroyed before the clearing is passed over.
    pGone.reset();
    EXPECT_EQ(m_pLoader->cEntries(), 2);
    EXPECT_EQ(other.cEntries(), 1);
    pFirst.reset();
    EXPECT_EQ(m_pLoader->cEntries(), 2) << "a reader of the type is left";
    pSecond.reset();
    EXPECT_EQ(m_pLoader->cEntries(), 0);
    EXPECT_EQ(other.cEntries(), 0);
}

TEST_F(CvxMultiLoaderTest, CancelWaitsForTheObjectsCallbackOnAnotherThread)
{
    const CvxURL url = NewURL("block.qws");
    CvxWaiter a("a", *m_pLoader, m_pWorld);
    a.m_fBlock = true;
    a.Request(url);
    ASSERT_TRUE(a.WaitInCallback());
    std::atomic<bool> fCancelled{false};
    std::thread canceller(
        [&]
        {
            a.Cancel();
            a.Note("cancel returned");
            fCancelled = true;
        });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(fCancelled.load());
    a.Unblock();
    canceller.join();
    WaitFetches();
    EXPECT_EQ(a.Log(),
              (std::vector<std::string>{"file 5", "file 2", "world 2", "callback ends", "cancel returned"}));
    EXPECT_EQ(m_pLoader->cEntries(), 0);
}

TEST_F(CvxMultiLoaderTest, AFetchNobodyWaitsForAnyMoreIsGivenUp)
{
    const CvxURL url = NewURL("slow.qws");
    CvxWaiter a("a", *m_pLoader, m_pWorld);
    CvxWaiter b("b", *m_pLoader, m_pWorld);
    a.Request(url);
    b.Request(url);
    for (int i = 0; i < 10000 && g_host.pSlow.load() == nullptr; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_NE(g_host.pSlow.load(), nullptr);
    a.Cancel();
    EXPECT_FALSE(g_host.pSlow.load()->fFetchCancelled()) << "b still waits for the file";
    b.Cancel();
    WaitFetches();
    EXPECT_EQ(g_host.cGivenUp.load(), 1);
    EXPECT_EQ(m_pLoader->cEntries(), 0);
}

TEST_F(CvxMultiLoaderTest, ALoaderGoesWithFetchesStillRunning)
{
    auto pLoader = std::make_unique<CvxTestLoader>();
    CvxWaiter a("a", *pLoader, m_pWorld);
    g_host.Hold();
    a.Request(NewURL("gone.qws"));
    // The loader is taken apart while its fetch waits in the host; the fetch ends on its own afterwards.
    std::thread release(
        []
        {
            std::this_thread::sleep_for(20ms);
            g_host.Release();
        });
    pLoader.reset();
    release.join();
    WaitFetches();
    // The object heard at most of the start (when the fetch began before the loader went), never of its end.
    const std::vector<std::string> log = a.Log();
    EXPECT_TRUE(log.empty() || log == std::vector<std::string>{"file 5"}) << log.size();
}

} // namespace
} // namespace Quillomere::Test
