// Tests of fetching on loader threads: one fetch however often it is asked for, waiting for it, failures that
// reach the error list, URLs destroyed while the host works on them or by their own callbacks, many fetches
// at once, and the reaping of finished loader threads.
#include "Core/tests/fetch_fixture.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace FetchTesting;

namespace
{

using States = std::vector<EvxDownload>;
using namespace std::chrono_literals;

class FetchThreads : public FetchFixture
{
};

TEST_F(FetchThreads, OneFetchHoweverOftenItIsAskedFor)
{
    Serve(WriteFile("w.wrl", "#VRML"), 3);
    CvxGate gate;
    m_host.pGate = &gate;
    CvxStateLog log;
    CvxLoggingFunctor functor(log);
    CvxURL url(S("http://host/w.wrl"), &functor, evxTransferBinary, 0);

    url.GetFileASync(evxPriorityNormal);
    // Asked for again before the loader thread has even begun: nothing new starts, and the URL counts as
    // running, so it opens no stream.
    url.GetFileASync(evxPriorityHighest);
    EXPECT_EQ(url.fRunning(), 1);
    EXPECT_EQ(std::unique_ptr<CvxInputStream>(url.GetIStream()), nullptr);

    // GetIFileName waits for the fetch (the gate opens from another thread meanwhile).
    std::thread opener(
        [&gate]
        {
            std::this_thread::sleep_for(20ms);
            gate.Open();
        });
    EXPECT_EQ(U8(url.GetIFileName()), Path("w.wrl"));
    opener.join();

    EXPECT_EQ(m_host.cRaised, 1);
    EXPECT_EQ(log.States(), (States{evxDownloadStarted, evxDownloadData, evxDownloadData, evxDownloadData,
                                    evxDownloadComplete}));
    for (const std::thread::id& id : log.Threads())
        EXPECT_NE(id, std::this_thread::get_id()) << "a report ran on the asking thread";
    EXPECT_EQ(url.fRunning(), 0);
    EXPECT_EQ(url.WaitForFetch(5000), 1);
    m_host.pGate = nullptr;
}

CvxStateLog* g_pLog = nullptr;

EvxDownload ThrowOnEnd(CvxURL* pURL, EvxDownload eState, const void*, int32_t)
{
    g_pLog->Add(eState);
    if (eState == evxDownloadComplete)
        VX_THROW(XvxURL, evxAsyncTransferAborted, pURL, CvxString(u"the reader gave up"));
    return evxDownloadNone;
}

TEST_F(FetchThreads, FailuresOnTheLoaderThreadGoToTheErrorList)
{
    CvxStateLog log;
    g_pLog = &log;
    Serve(WriteFile("w.wrl", "x"));
    CvxURL thrown(S("http://host/w.wrl"), evxTransferBinary, &ThrowOnEnd, 0);
    thrown.GetFileASync();
    EXPECT_EQ(thrown.WaitForFetch(10000), 1);
    EXPECT_EQ(thrown.fRunning(), 0);

    m_host.eMode = EvxHostMode::ThrowURL;
    m_host.iCode = evxAsyncNoGopher;
    CvxURL failed(S("gopher://host/w.wrl"), evxTransferBinary, &ThrowOnEnd, 0);
    failed.GetFileASync();
    // Waited for, not asked for its file: a failed URL whose fetch has ended is fetched again by
    // GetIFileName.
    EXPECT_EQ(failed.WaitForFetch(10000), 1);
    EXPECT_EQ(U8(failed.strCacheFile()), "");
    EXPECT_EQ(failed.ErrorCode(), evxAsyncNoGopher);

    ASSERT_EQ(m_pErrors->cErrors(), 2);
    EXPECT_EQ(m_pErrors->ErrorCode(0), 30000);
    EXPECT_EQ(m_pErrors->ErrorCode(1), 30000);
    std::vector<std::string> astrTexts = {U8(m_pErrors->strDescription(0)), U8(m_pErrors->strDescription(1))};
    std::sort(astrTexts.begin(), astrTexts.end());
    EXPECT_EQ(astrTexts[0], "Cannot open Gopher connection for file gopher://host/w.wrl");
    EXPECT_EQ(astrTexts[1], "Transfer aborted for file http://host/w.wrl (more info: the reader gave up)");
    EXPECT_EQ(log.States(),
              (States{evxDownloadStarted, evxDownloadComplete, evxDownloadStarted, evxDownloadFailed}));
    g_pLog = nullptr;
}

TEST_F(FetchThreads, DestroyingAURLWaitsForTheHostToLetGo)
{
    Serve(WriteFile("w.wrl", "x"), 2);
    CvxGate gate;
    m_host.pGate = &gate;
    std::atomic<bool> fOpened{false};
    auto pURL = std::make_unique<CvxURL>(S("http://host/w.wrl"));
    pURL->GetFileASync();
    while (m_host.cRaised.load() == 0)
        std::this_thread::sleep_for(1ms);
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(30ms);
            fOpened = true;
            gate.Open();
        });
    // The host goes on with the URL after the gate: the URL must still be there.
    pURL.reset();
    EXPECT_TRUE(fOpened.load());
    opener.join();
    m_host.pGate = nullptr;
}

TEST_F(FetchThreads, DestroyingAURLRightAfterAskingForItsFetch)
{
    Serve(WriteFile("w.wrl", "x"), 1);
    for (int i = 0; i < 200; ++i)
    {
        auto pURL = std::make_unique<CvxURL>(S("http://host/w.wrl"));
        pURL->GetFileASync();
        if (i % 2 == 1)
            std::this_thread::yield();
    }
    EXPECT_EQ(CvxFileLoaderThread::WaitForAll(10000), 1);
    EXPECT_EQ(CvxFileLoaderThread::cThreads(), 0);
    EXPECT_LE(m_host.cRaised.load(), 200);
}

std::atomic<int32_t> g_cDeleted{0};

EvxDownload DeleteOnEnd(CvxURL* pURL, EvxDownload eState, const void*, int32_t)
{
    if (eState == evxDownloadComplete)
    {
        delete pURL;
        ++g_cDeleted;
    }
    return evxDownloadNone;
}

EvxDownload DeferDeleteOnEnd(CvxURL* pURL, EvxDownload eState, const void*, int32_t)
{
    if (eState == evxDownloadComplete)
    {
        CvxURL::AfterNotifications(
            [pURL]
            {
                delete pURL;
                ++g_cDeleted;
            });
        // Still usable here: the deletion waits until this callback has returned.
        std::unique_ptr<CvxInputStream> pStream(pURL->GetIStream());
        EXPECT_NE(pStream, nullptr);
    }
    return evxDownloadNone;
}

TEST_F(FetchThreads, URLsDeletedByTheirOwnCallbacksOnTheLoaderThread)
{
    Serve(WriteFile("w.wrl", "x"), 2);
    g_cDeleted = 0;
    for (int i = 0; i < 20; ++i)
    {
        CvxURL* pURL = new CvxURL(S("http://host/w.wrl"), evxTransferBinary,
                                  i % 2 == 0 ? &DeleteOnEnd : &DeferDeleteOnEnd, 0);
        pURL->GetFileASync();
    }
    EXPECT_EQ(CvxFileLoaderThread::WaitForAll(10000), 1);
    EXPECT_EQ(g_cDeleted.load(), 20);
}

TEST_F(FetchThreads, ManyFetchesAtOnce)
{
    Serve(WriteFile("w.wrl", "x"), 4);
    constexpr int kURLs = 24;
    std::vector<std::unique_ptr<CvxStateLog>> apLogs;
    std::vector<std::unique_ptr<CvxLoggingFunctor>> apFunctors;
    std::vector<std::unique_ptr<CvxURL>> apURLs;
    for (int i = 0; i < kURLs; ++i)
    {
        apLogs.push_back(std::make_unique<CvxStateLog>());
        apFunctors.push_back(std::make_unique<CvxLoggingFunctor>(*apLogs.back()));
        apURLs.push_back(std::make_unique<CvxURL>(S("http://host/" + std::to_string(i) + ".wrl"),
                                                  apFunctors.back().get(), evxTransferBinary, 0));
    }
    for (auto& pURL : apURLs)
        pURL->GetFileASync();
    for (int i = 0; i < kURLs; ++i)
    {
        EXPECT_EQ(U8(apURLs[i]->GetIFileName()), Path("w.wrl"));
        EXPECT_EQ(apLogs[i]->States(), (States{evxDownloadStarted, evxDownloadData, evxDownloadData,
                                               evxDownloadData, evxDownloadData, evxDownloadComplete}));
    }
    EXPECT_EQ(m_host.cRaised, kURLs);

    // Failures of all of them at once reach the error list whole.
    m_host.eMode = EvxHostMode::ThrowURL;
    for (auto& pURL : apURLs)
        pURL->GetFileASync();
    EXPECT_EQ(CvxFileLoaderThread::WaitForAll(10000), 1);
    EXPECT_EQ(m_pErrors->cErrors(), kURLs);
    for (int i = 0; i < kURLs; ++i)
        EXPECT_EQ(
            U8(m_pErrors->strDescription(i)).rfind("Cannot open HTTP connection for file http://host/", 0),
            0u);
    EXPECT_EQ(CvxFileLoaderThread::cThreads(), 0);
}

TEST_F(FetchThreads, FinishedLoaderThreadsAreReapedByLaterFetches)
{
    Serve(WriteFile("w.wrl", "x"));
    CvxURL url(S("http://host/w.wrl"));
    int32_t cMost = 0;
    for (int i = 0; i < 50; ++i)
    {
        url.GetFileASync();
        ASSERT_EQ(url.WaitForFetch(10000), 1);
        cMost = std::max(cMost, CvxFileLoaderThread::cThreads());
    }
    // Each new fetch reaps the thread of the one before: only the last ended thread is left each time.
    EXPECT_EQ(cMost, 1);
    EXPECT_EQ(CvxFileLoaderThread::WaitForAll(10000), 1);
    EXPECT_EQ(CvxFileLoaderThread::cThreads(), 0);
    EXPECT_EQ(m_host.cRaised, 50);
}

TEST_F(FetchThreads, ASynchronousFetchWaitsForTheRunningOne)
{
    Serve(WriteFile("w.wrl", "x"));
    CvxGate gate;
    m_host.pGate = &gate;
    CvxURL url(S("http://host/w.wrl"));
    url.GetFileASync();
    std::thread opener(
        [&gate]
        {
            std::this_thread::sleep_for(20ms);
            gate.Open();
        });
    // Not a second fetch at the same time: this one starts after the loader thread's has ended.
    url.GetFileSync();
    opener.join();
    EXPECT_EQ(m_host.cRaised, 2);
    EXPECT_EQ(U8(url.strCacheFile()), Path("w.wrl"));
    m_host.pGate = nullptr;
}

} // namespace
