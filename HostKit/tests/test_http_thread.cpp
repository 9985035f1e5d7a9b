// Tests of the host's http fetching against a server of the test's own on 127.0.0.1: bodies land in new
// files of the private cache with the URL's extension, failures (status, short body, stall, size cap,
// refused connection, redirects to other schemes or in circles, a transfer nobody waits for) leave no file
// and the right code, and progress reaches the URL and the progress point. The transfers run on loader
// threads too.
#include "HostKit/filefetch.h"
#include "HostKit/httpfetch.h"
#include "support/files.h"
#include "support/http_server.h"

#include "Core/io/fetch.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace Quillomere
{
namespace
{

using HttpTesting::CvxTestServer;
using HttpTesting::Reply;
using HttpTesting::SvxReply;

using Test::ReadFile;

// Lists the cache folder so that a test can compare it before and after. With the error_code form
// a folder that does not exist yet gives an empty set instead of an exception.
std::set<std::string> CacheFiles()
{
    std::set<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CvxURL::strCacheFolder().UTF8(), error))
        files.insert(entry.path().string());
    return files;
}

// A repeating alphabet of c bytes: byte 0 is 'a', byte 25 is 'z' and byte 26 is 'a' again. Pieces
// that are lost or out of order usually show up as a difference, which a body of one repeated byte
// would hide.
std::string Pattern(size_t c)
{
    std::string s(c, '\0');
    for (size_t i = 0; i < c; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Limits small enough that a failing case ends at once.
SvxHTTPLimits QuickLimits()
{
    // The size cap and the redirect limit keep their defaults; a test that needs them smaller sets
    // them itself.
    SvxHTTPLimits limits;
    limits.iConnectTimeoutMs = 2000;
    limits.iTotalTimeoutMs = 5000;
    limits.iLowSpeedSeconds = 5;
    return limits;
}

TEST(HttpText, SchemesAndRequestText)
{
    // The scheme is compared without regard to case and must be complete up to its colon, so
    // "httpx:" does not pass, nor does a path that merely contains "http:".
    EXPECT_TRUE(IsHTTPURL("http://h/x"));
    EXPECT_TRUE(IsHTTPURL("HTTPS://h/x"));
    EXPECT_FALSE(IsHTTPURL("file:///x"));
    EXPECT_FALSE(IsHTTPURL("ftp://h/x"));
    EXPECT_FALSE(IsHTTPURL("httpx://h"));
    EXPECT_FALSE(IsHTTPURL("/local/http:"));

    // Encoding works byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9. The existing %41 is
    // neither decoded to "A" nor encoded again as %2541.
    const struct
    {
        const char* pszIn;
        const char* pszOut;
    } aCases[] = {
        {"http://h/a b.png#frag", "http://h/a%20b.png"},
        {"http://h/%41%20", "http://h/%41%20"},
        {"http://h/caf\xC3\xA9", "http://h/caf%C3%A9"},
        {"http://h/q?x=\"<{|}>\"", "http://h/q?x=%22%3C%7B%7C%7D%3E%22"},
        {"http://h/tab\there\r\n", "http://h/tab%09here%0D%0A"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(RequestURL(c.pszIn), c.pszOut) << c.pszIn;
}

class HttpFetch : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so this server starts and ends with the test that
    // uses it.
    CvxTestServer m_server{24};
};

TEST_F(HttpFetch, ABodyBecomesAPrivateCacheFileWithTheURLsExtension)
{
    // Larger than the 16 KB that libcurl by default hands over at once, so the file has to be put
    // together from several pieces.
    const std::string strBody = Pattern(70000);
    m_server.Add("/pics/p.png", Reply(200, strBody));
    // The query and fragment follow the extension here; the cache file must still end in ".png"
    // and not in ".png?size=1".
    CvxURL url(CvxString::FromUTF8(m_server.URL("/pics/p.png?size=1#top")));

    const SvxHTTPResult result = FetchHTTP(url, QuickLimits());
    ASSERT_EQ(result.iError, 0) << result.strReason;
    EXPECT_EQ(result.iStatus, 200);
    EXPECT_EQ(result.cBytes, static_cast<int64_t>(strBody.size()));
    EXPECT_EQ(ReadFile(result.strFile), strBody);
    EXPECT_EQ(std::filesystem::path(result.strFile).extension(), ".png");
    EXPECT_EQ(std::filesystem::path(result.strFile).parent_path(), CvxURL::strCacheFolder().UTF8());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(result.strFile.c_str(), &info), 0);
    // The mask leaves the permission bits without the file type. 0600 lets the owner alone read
    // and write the file, and 0700 below keeps other users out of the folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    struct stat folder
    {
    };
    ASSERT_EQ(::stat(CvxURL::strCacheFolder().UTF8().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // The fragment is the reader's business, not the server's.
    EXPECT_EQ(m_server.Requests(), std::vector<std::string>{"/pics/p.png?size=1"});
    // After a success the file belongs to the caller, so the test removes it.
    std::filesystem::remove(result.strFile);
}

TEST_F(HttpFetch, FailedTransfersLeaveNoFileAndSayWhy)
{
    const std::string strBody = Pattern(5000);
    m_server.Add("/short.qws", Reply(200, strBody, "", 100));
    m_server.Add("/gone.qws", Reply(410, "gone"));
    m_server.Add("/big.qws", Reply(200, strBody));
    // Without an announced length the size cap cannot be applied from the headers, so the transfer
    // has to count the bytes as they arrive. The sized /big.qws must end with the same reason.
    SvxReply unsized = Reply(200, strBody);
    unsized.fNoLength = true;
    m_server.Add("/unsized.qws", unsized);
    // The first request is plain http and the forbidden scheme appears only in the reply, so a
    // check of the URL's own scheme is not enough: redirects need the same restriction.
    m_server.Add("/tofile.qws", Reply(302, "", "Location: file:///etc/hostname\r\n"));
    m_server.Add("/toftp.qws", Reply(301, "", "Location: ftp://127.0.0.1/x.qws\r\n"));
    m_server.Add("/loop.qws", Reply(302, "", "Location: /loop.qws\r\n"));

    SvxHTTPLimits small = QuickLimits();
    // The 5000 byte bodies exceed this cap, while the short error replies stay below it and fail
    // by their status instead.
    small.cMaxBytes = 1000;
    small.cMaxRedirects = 3;
    const struct
    {
        const char* pszPath;
        int32_t iError;
        // Empty where the wording is left open: the loop then requires some reason but does not
        // compare its text.
        const char* pszReason;
    } aCases[] = {
        {"/missing.qws", evxAsyncCannotOpenFile, "HTTP status 404"},
        {"/gone.qws", evxAsyncCannotOpenFile, "HTTP status 410"},
        {"/short.qws", evxAsyncTransferAborted, ""},
        {"/big.qws", evxAsyncTransferAborted, "larger than 1000 bytes"},
        {"/unsized.qws", evxAsyncTransferAborted, "larger than 1000 bytes"},
        {"/tofile.qws", evxAsyncUnknownProtocol, ""},
        {"/toftp.qws", evxAsyncUnknownProtocol, ""},
        {"/loop.qws", evxAsyncNoHTTP, ""},
    };
    // The cache may hold files from elsewhere, so the test compares the listing with this one
    // instead of expecting an empty folder.
    const std::set<std::string> before = CacheFiles();
    for (const auto& c : aCases)
    {
        // A fresh URL for each case, so nothing that one transfer leaves in its URL can reach the
        // next.
        CvxURL url(CvxString::FromUTF8(m_server.URL(c.pszPath)));
        const SvxHTTPResult result = FetchHTTP(url, small);
        EXPECT_EQ(result.iError, c.iError) << c.pszPath << ": " << result.strReason;
        EXPECT_TRUE(result.strFile.empty()) << c.pszPath;
        EXPECT_FALSE(result.strReason.empty()) << c.pszPath;
        if (*c.pszReason != '\0')
        {
            EXPECT_EQ(result.strReason, c.pszReason) << c.pszPath;
        }
    }
    EXPECT_EQ(CacheFiles(), before);
    // A redirect loop stops at the limit: the first request and three redirects.
    EXPECT_EQ(m_server.cRequests("/loop.qws"), 4);
}

TEST_F(HttpFetch, AStalledServerAndAClosedPortEndInTime)
{
    SvxReply stall;
    stall.strBody = Pattern(100);
    stall.fStall = true;
    m_server.Add("/stall.png", stall);
    SvxHTTPLimits limits = QuickLimits();
    // Far below the five seconds of the low speed rule, so it is the total time that ends the
    // stalled transfer.
    limits.iTotalTimeoutMs = 300;
    CvxURL urlStall(CvxString::FromUTF8(m_server.URL("/stall.png")));
    EXPECT_EQ(FetchHTTP(urlStall, limits).iError, evxAsyncTransferAborted);

    // A port that was free a moment ago: nothing listens there.
    int iPort = 0;
    {
        // The inner block destroys the server before the fetch begins, while its port number is
        // kept for the URL below.
        CvxTestServer closed(0);
        iPort = closed.Port();
    }
    CvxURL urlRefused(CvxString::FromUTF8("http://127.0.0.1:" + std::to_string(iPort) + "/x.png"));
    // A connection that is never made gives evxAsyncNoHTTP, unlike the stalled transfer above,
    // which had begun and counts as aborted.
    EXPECT_EQ(FetchHTTP(urlRefused, limits).iError, evxAsyncNoHTTP);

    CvxURL urlOther(CvxString(u"ftp://127.0.0.1/x.png"));
    EXPECT_EQ(FetchHTTP(urlOther, limits).iError, evxAsyncUnknownProtocol);
}

TEST_F(HttpFetch, ATransferNobodyWaitsForIsGivenUp)
{
    SvxReply stall;
    stall.strBody = Pattern(100);
    stall.fStall = true;
    m_server.Add("/stall.png", stall);
    const std::set<std::string> before = CacheFiles();
    CvxURL url(CvxString::FromUTF8(m_server.URL("/stall.png")));
    // With the ordinary limits the stalled transfer would go on for half a minute.
    SvxHTTPResult result;
    // FetchHTTP blocks until the transfer ends, so it runs on a thread of its own and leaves this
    // one free to cancel it.
    std::thread transfer([&] { result = FetchHTTP(url); });
    // Waits up to about ten seconds for the request to reach the server, so that the cancel meets
    // a transfer under way and not one that has yet to start.
    for (int i = 0; i < 10000 && m_server.cRequests("/stall.png") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    url.CancelFetch();
    // The join comes before result is read: the other thread writes it without a lock.
    transfer.join();
    EXPECT_EQ(result.iError, evxAsyncTransferAborted);
    EXPECT_EQ(result.strReason, "given up: nobody waits for the file any more");
    EXPECT_EQ(CacheFiles(), before);
}

// The core's registry and error list with the host's points, as a started host has them.
class HttpHost : public HttpFetch
{
protected:
    // Builds from the bottom up: the error list and registry, then the two points, with a handler
    // attached to each. AnswerGetFile on the GetFile point is what lets the core's own calls, such
    // as GetIFileName, reach the host's fetching. TearDown takes the objects down in the opposite
    // order.
    void SetUp() override
    {
        m_pErrors = new CvxErrorList;
        CvxCore::SetErrorList(m_pErrors);
        m_pRegistry = new CvxRegistry;
        CvxCore::SetRegistry(m_pRegistry);
        m_pGetFile = new BootStrap::CvxGetFilePoint(CvxString(BootStrap::kGetFile));
        m_pAnswer = new CvxFunctor<CvxURL*, int32_t>(m_pGetFile, &AnswerGetFile);
        m_pProgress = new BootStrap::CvxProgressPoint(CvxString(BootStrap::kProgress));
        m_pProgressHandler =
            new CvxFunctorMember<HttpHost, int32_t, int32_t>(m_pProgress, this, &HttpHost::OnProgress);
    }
    void TearDown() override
    {
        // Has to come first: a loader thread still running could call the handlers and points that
        // are deleted next. The result 1 means that the loaders ended within ten seconds.
        EXPECT_EQ(CvxFileLoaderThread::WaitForAll(10000), 1);
        delete m_pProgressHandler;
        delete m_pProgress;
        delete m_pAnswer;
        delete m_pGetFile;
        delete m_pRegistry;
        CvxCore::SetRegistry(nullptr);
        CvxCore::SetErrorList(nullptr);
        delete m_pErrors;
    }

    // Runs on whichever thread raises the progress, often a loader thread, so the list is changed
    // under the lock.
    EvxFunctor OnProgress(int32_t& iPercent, int32_t&)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aiProgress.push_back(iPercent);
        return evxFunctorStop;
    }
    // Returns a copy made under the lock, so the caller can walk through it while later reports
    // are still being added.
    std::vector<int32_t> Progress()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_aiProgress;
    }

    CvxErrorList* m_pErrors = nullptr;
    CvxRegistry* m_pRegistry = nullptr;
    BootStrap::CvxGetFilePoint* m_pGetFile = nullptr;
    CvxFunctor<CvxURL*, int32_t>* m_pAnswer = nullptr;
    BootStrap::CvxProgressPoint* m_pProgress = nullptr;
    CvxFunctorMember<HttpHost, int32_t, int32_t>* m_pProgressHandler = nullptr;
    std::mutex m_mutex;
    std::vector<int32_t> m_aiProgress;
};

// Counts what a URL's fetch reports, from the loader thread.
struct SvxReport
{
    std::mutex mutex;
    std::vector<EvxDownload> aStates;
    int64_t cBytes = 0;
};

// OnURLState gets no pointer of the test's own, so it finds its report here. It must be set before
// the fetch starts and stay valid until the loader threads have ended.
SvxReport* g_pReport = nullptr;

EvxDownload OnURLState(CvxURL*, EvxDownload eState, const void*, int32_t cBytes)
{
    std::lock_guard<std::mutex> lock(g_pReport->mutex);
    // How many pieces a body comes in is not fixed, so their sizes are added up; the other states
    // are kept in order and can be compared exactly.
    if (eState == evxDownloadData)
        g_pReport->cBytes += cBytes;
    else
        g_pReport->aStates.push_back(eState);
    return evxDownloadNone;
}

TEST_F(HttpHost, AnAsynchronousFetchReportsEveryPieceAndTheProgress)
{
    const std::string strBody = Pattern(300000);
    m_server.Add("/world.qws", Reply(200, strBody));
    SvxReport report;
    g_pReport = &report;
    {
        CvxURL url(CvxString::FromUTF8(m_server.URL("/world.qws")), evxTransferBinary, &OnURLState, 4096);
        url.GetFileASync(evxPriorityNormal);
        // Waits for the fetch started above, so the file can be read straight away on the next
        // lines.
        const CvxString strFile = url.GetIFileName();
        ASSERT_GT(strFile.Length(), 0);
        EXPECT_EQ(ReadFile(strFile.UTF8()), strBody);
        EXPECT_EQ(url.ErrorCode(), 0);
        std::filesystem::remove(strFile.UTF8());
    }
    // The loaders must have ended before g_pReport is cleared, since a late callback would use the
    // null pointer. It also lets the report be read below without its lock.
    EXPECT_EQ(CvxFileLoaderThread::WaitForAll(10000), 1);
    g_pReport = nullptr;
    EXPECT_EQ(report.cBytes, static_cast<int64_t>(strBody.size()));
    EXPECT_EQ(report.aStates, (std::vector<EvxDownload>{evxDownloadStarted, evxDownloadComplete}));
    const std::vector<int32_t> aiProgress = Progress();
    ASSERT_FALSE(aiProgress.empty());
    // Equal neighbours are allowed, as several pieces may fall within the same percent; a step
    // backwards is not. The server announces the length here, so the last value must be 100.
    EXPECT_TRUE(std::is_sorted(aiProgress.begin(), aiProgress.end()));
    EXPECT_EQ(aiProgress.back(), 100);
    EXPECT_EQ(m_pErrors->cErrors() + m_pErrors->cWarnings(), 0);
}

// The server has no reply for this path and answers 404. The code in the URL is the whole report:
// the download adds neither an error nor a warning to the list, which is left to the code that
// wanted the file.
TEST_F(HttpHost, AFailedDownloadSetsTheCodeAndWritesNoEntryOfItsOwn)
{
    CvxURL url(CvxString::FromUTF8(m_server.URL("/absent.png")));
    EXPECT_EQ(url.GetIFileName().Length(), 0);
    EXPECT_EQ(url.ErrorCode(), evxAsyncCannotOpenFile);
    EXPECT_EQ(m_pErrors->cErrors() + m_pErrors->cWarnings(), 0);
}

TEST_F(HttpHost, AWorldFromTheWebMayNotReadLocalFiles)
{
    const std::string strFile = (std::filesystem::temp_directory_path() / "nivrel-http-local.qws").string();
    // The file really exists and can be read, so an empty answer below comes from the remote base
    // and not from a missing file.
    std::ofstream(strFile) << "secret";
    const CvxString strBase = CvxString::FromUTF8(m_server.URL("/w/main.qws"));
    // The two texts fail in different ways. Below the remote base the plain path names a file on
    // the server, which does not have it, while the file: URL is refused outright. Both end with
    // evxAsyncCannotOpenFile.
    const std::string astrTexts[] = {strFile, "file://" + strFile};
    for (const std::string& strText : astrTexts)
    {
        // Through the core, and asked of the host directly: neither hands out the file.
        CvxURL url(CvxString::FromUTF8(strText), strBase);
        EXPECT_EQ(url.GetIFileName().Length(), 0) << strText;
        CvxURL direct(CvxString::FromUTF8(strText), strBase);
        CvxURL* pDirect = &direct;
        int32_t iTime = 0;
        AnswerGetFile(pDirect, iTime);
        EXPECT_EQ(direct.strCacheFile().Length(), 0) << strText;
        EXPECT_EQ(direct.ErrorCode(), evxAsyncCannotOpenFile) << strText;
    }
    // A relative text below a remote base is remote too, and is fetched from the server.
    m_server.Add("/w/sub.qws", Reply(200, "remote"));
    // Resolved against the base /w/main.qws, the text becomes /w/sub.qws, the path just added to
    // the server.
    CvxURL relative(CvxString(u"sub.qws"), strBase);
    const CvxString strCache = relative.GetIFileName();
    ASSERT_GT(strCache.Length(), 0);
    EXPECT_EQ(ReadFile(strCache.UTF8()), "remote");
    std::filesystem::remove(strCache.UTF8());
    std::filesystem::remove(strFile);
}

TEST_F(HttpHost, ParallelLoaderThreadsFetchSideBySide)
{
    constexpr int kCount = 6;
    // The bodies differ in length, from 20000 to 20005 bytes, so a file handed to the wrong URL
    // fails the comparison below.
    for (int i = 0; i < kCount; ++i)
        m_server.Add("/p" + std::to_string(i) + ".png", Reply(200, Pattern(20000 + i)));
    std::vector<std::unique_ptr<CvxURL>> apURLs;
    for (int i = 0; i < kCount; ++i)
    {
        apURLs.push_back(
            std::make_unique<CvxURL>(CvxString::FromUTF8(m_server.URL("/p" + std::to_string(i) + ".png"))));
        // All six fetches are started before the first is waited for, so they can overlap; waiting
        // inside this loop would run them one after another.
        apURLs.back()->GetFileASync(evxPriorityNormal);
    }
    for (int i = 0; i < kCount; ++i)
    {
        const CvxString strFile = apURLs[i]->GetIFileName();
        EXPECT_EQ(ReadFile(strFile.UTF8()), Pattern(20000 + i));
        std::filesystem::remove(strFile.UTF8());
    }
}

} // namespace
} // namespace Quillomere
