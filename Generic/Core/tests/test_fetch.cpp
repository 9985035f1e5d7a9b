// Tests of fetching on the calling thread: the host's point, its failures, progress and the reports to
// callbacks and functors, compressed and plain files read alike, damaged files, buffers, output files, and
// URLs deleted by their own callbacks.
#include "Core/tests/fetch_fixture.h"

#include <ctime>
#include <string>
#include <vector>

using namespace FetchTesting;

namespace
{

// The states the plain-function callback saw, for the URLs of the test running now.
CvxStateLog* g_pLog = nullptr;

// A plain function pointer cannot capture the fixture, so the log is reached through a global. The
// global is dereferenced unchecked: it has to point at a live log whenever a URL made by LoggedURL
// reports.
EvxDownload LogState(CvxURL*, EvxDownload eState, const void*, int32_t)
{
    g_pLog->Add(eState);
    return evxDownloadNone;
}

// Each test gets a fresh fixture object, and with it an empty m_log. LogState writes to whatever
// g_pLog points at when the report arrives, not when the URL was made, so a test may redirect it
// to a log of its own.
class Fetch : public FetchFixture
{
protected:
    void SetUp() override
    {
        FetchFixture::SetUp();
        g_pLog = &m_log;
    }
    void TearDown() override
    {
        // Cleared because m_log dies with this fixture object. This also covers a test that left
        // early through an ASSERT while g_pLog pointed at a local log.
        g_pLog = nullptr;
        FetchFixture::TearDown();
    }

    // The fourth argument is the notification size, left at 0 here. An empty strBase means the
    // text stands without a base; a relative text such as "w.wrl" needs a base to become a full
    // address.
    std::unique_ptr<CvxURL> LoggedURL(const std::string& strText, const std::string& strBase = "")
    {
        return std::make_unique<CvxURL>(S(strText), evxTransferBinary, &LogState, 0, S(strBase));
    }

    // GetIStream fetches first if the URL has no local file yet, so one call covers both the fetch
    // and the reading. The bytes returned are those after any decompression.
    std::string ReadStream(CvxURL& url)
    {
        // The caller owns the stream that GetIStream returns, hence the unique_ptr here and around
        // the temporaries in the tests below.
        std::unique_ptr<CvxInputStream> pStream(url.GetIStream());
        // EXPECT followed by an explicit return is needed: the ASSERT macros return void and do
        // not compile in a function that returns a string.
        EXPECT_NE(pStream, nullptr);
        if (pStream == nullptr)
            return std::string();
        std::string s;
        // c is an int so that the end marker stays apart from the byte values; narrowing to char
        // before the comparison could mistake a data byte for the end.
        for (int c = pStream->Get(); c != CvxInputStream::kEnd; c = pStream->Get())
            s.push_back(static_cast<char>(c));
        // Get gives kEnd both at a proper end and after damage, so Bad has to be asked to tell the
        // two apart. Position must count the bytes handed out, which for a compressed file is not
        // its size on disk.
        EXPECT_FALSE(pStream->Bad()) << pStream->strError();
        EXPECT_EQ(pStream->Position(), static_cast<int64_t>(s.size()));
        return s;
    }

    CvxStateLog m_log;
};

using States = std::vector<EvxDownload>;

// ---------------------------------------------------------------------------------------------------------
// The host's point

TEST_F(Fetch, GetIFileNameFetchesOnce)
{
    Serve(WriteFile("w.wrl", "#VRML"));
    // The URL starts with evxTransferBinary as its transfer type. The check on TransferType below
    // therefore shows that GetIFileName itself added the wish for a local file.
    auto pURL = LoggedURL("http://host/w.wrl");
    EXPECT_EQ(U8(pURL->GetIFileName()), Path("w.wrl"));
    EXPECT_EQ(U8(pURL->GetIFileName()), Path("w.wrl"));
    // The second GetIFileName is answered from the stored name: one request at the host, and one
    // started/complete pair in the log for both calls.
    EXPECT_EQ(m_host.cRaised, 1);
    EXPECT_EQ(m_log.States(), (States{evxDownloadStarted, evxDownloadComplete}));
    EXPECT_EQ(pURL->TransferType() & evxTransferLocalWanted, evxTransferLocalWanted);
    EXPECT_EQ(pURL->fRunning(), 0);
    EXPECT_EQ(pURL->iProgress(), 100);
    EXPECT_EQ(m_pErrors->cErrors() + m_pErrors->cWarnings(), 0);

    // An explicit fetch goes to the host again.
    pURL->GetFileSync();
    EXPECT_EQ(m_host.cRaised, 2);
}

TEST_F(Fetch, TheHostIsGivenTheTimeInSeconds)
{
    Serve(WriteFile("w.wrl", "x"));
    // The clock is read on both sides of the fetch and the host's value must lie between, ends
    // included. An exact comparison would fail whenever a second ticks over during the fetch.
    const int64_t iBefore = static_cast<int64_t>(std::time(nullptr));
    CvxURL url(S("w.wrl"));
    url.GetFileSync();
    const int64_t iAfter = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(m_host.iLastTime.load(), iBefore);
    EXPECT_LE(m_host.iLastTime.load(), iAfter);
}

TEST_F(Fetch, HostFailuresEndAsFailedFetches)
{
    const std::string strFile = WriteFile("w.wrl", "#VRML");
    // Each row sets how the host fails and what must be left behind. A thrown URL error passes its
    // code on, so 7 stays 7, but a thrown code 0 becomes -1, since 0 would read as success. A
    // standard exception has no code and also gives -1. The modes that do not throw add no entry
    // to the error list.
    const struct
    {
        EvxHostMode eMode;
        int32_t iCode;
        int32_t iErrorCode; // of the URL afterwards
        int32_t iEntryCode; // of the one error-list entry, 0 for none
        const char* pszEntry;
    } aCases[] = {
        {EvxHostMode::ThrowURL, 7, 7, 30000, "Cannot open HTTP connection for file http://host/d/w.wrl"},
        {EvxHostMode::ThrowStd, 0, -1, 30000, "disk on fire"},
        {EvxHostMode::SetError, 6, 6, 0, ""},
        // A host that stores no file has not fetched it, even though it reported no error.
        {EvxHostMode::Nothing, 0, 1, 0, ""},
        // A host that stored a file and then failed has failed: the file is not handed out.
        {EvxHostMode::ServeThenThrow, 2, 2, 30000, "Transfer aborted for file http://host/d/w.wrl"},
        {EvxHostMode::ThrowURL, 0, -1, 30000, "Everything is hunky-dory for file http://host/d/w.wrl"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(static_cast<int>(c.eMode));
        m_pErrors->Reset();
        // Declared before pURL, so it outlives the URL that reports to it. The fixture's own log
        // would carry states over from one row to the next.
        CvxStateLog log;
        g_pLog = &log;
        m_host.eMode = c.eMode;
        m_host.iCode = c.iCode;
        m_host.strFile = strFile;
        auto pURL = LoggedURL("w.wrl", "http://host/d/x.wrl");
        EXPECT_EQ(U8(pURL->GetIFileName()), "");
        EXPECT_EQ(log.States(), (States{evxDownloadStarted, evxDownloadFailed}));
        EXPECT_EQ(pURL->ErrorCode(), c.iErrorCode);
        EXPECT_EQ(pURL->fRunning(), 0);
        if (c.iEntryCode == 0)
        {
            EXPECT_EQ(m_pErrors->cErrors() + m_pErrors->cWarnings(), 0);
        }
        else
        {
            // ASSERT, because the lines below index entry 0, which must exist. The list is checked
            // before the stream is asked for, as that second fetch can add entries of its own.
            ASSERT_EQ(m_pErrors->cErrors(), 1);
            EXPECT_EQ(m_pErrors->ErrorCode(0), c.iEntryCode);
            EXPECT_EQ(m_pErrors->Position(0), 0);
            EXPECT_EQ(U8(m_pErrors->strDescription(0)), c.pszEntry);
        }
        // A failed URL has no local file; asking for its stream fetches again, and fails again.
        EXPECT_EQ(U8(pURL->strCacheFile()), "");
        EXPECT_EQ(std::unique_ptr<CvxInputStream>(pURL->GetIStream()), nullptr);
    }
    // The last row's log is gone by now, so the pointer goes back to the log that lives as long as
    // the test.
    g_pLog = &m_log;
}

// With no host there is still a complete started/failed pair, so callers waiting for an end get
// one. The list receives a warning, not an error, and only the part of its text that names the
// missing component is compared.
TEST_F(Fetch, WithoutAHostEveryFetchFails)
{
    RemoveHost();
    auto pURL = LoggedURL("http://host/w.wrl");
    EXPECT_EQ(U8(pURL->GetIFileName()), "");
    EXPECT_EQ(m_log.States(), (States{evxDownloadStarted, evxDownloadFailed}));
    EXPECT_EQ(pURL->ErrorCode(), evxAsyncCannotOpenFile);
    ASSERT_EQ(m_pErrors->cWarnings(), 1);
    EXPECT_NE(U8(m_pErrors->strDescription(0)).find("POI/BootStrap/Container/GetFile"), std::string::npos);
}

TEST_F(Fetch, AWorldFromARemoteLocationMayNotReadLocalFiles)
{
    // The host would hand out this file if it were asked. The empty names below therefore come
    // from a refusal made before the host is reached, which the count of 0 confirms.
    Serve(WriteFile("secret.txt", "secret"));
    const char* const apszTexts[] = {"file:///etc/passwd", "C:\\secret.txt", "file://localhost/etc/passwd"};
    for (const char* pszText : apszTexts)
    {
        m_pErrors->Reset();
        // The base makes the world remote. The refusal covers all three ways to the file: its
        // name, a stream over it, and its name for output.
        auto pURL = LoggedURL(pszText, "http://host/world.wrl");
        EXPECT_EQ(U8(pURL->GetIFileName()), "") << pszText;
        EXPECT_EQ(pURL->ErrorCode(), evxAsyncCannotOpenFile);
        EXPECT_EQ(m_pErrors->cErrors(), 1) << pszText;
        EXPECT_EQ(std::unique_ptr<CvxInputStream>(pURL->GetIStream()), nullptr);
        EXPECT_EQ(U8(pURL->GetOFileName()), "");
    }
    EXPECT_EQ(m_host.cRaised, 0);
    // A relative text of such a world stays remote and is fetched.
    auto pRelative = LoggedURL("textures/t.jpg", "http://host/world.wrl");
    // The fixture's host serves the one file it was given whatever the address, so the name
    // secret.txt here only shows that the fetch went through.
    EXPECT_EQ(U8(pRelative->GetIFileName()), Path("secret.txt"));
    EXPECT_EQ(m_host.cRaised, 1);
}

// Three fetches of one URL: failed, complete, failed. The second must clear the first one's error
// code, and the third must drop the file name that the second stored. The GetIFileName in between
// adds no states, as the file is already there.
TEST_F(Fetch, AFetchAgainReportsOnlyItsOwnResult)
{
    const std::string strFile = WriteFile("w.wrl", "x");
    auto pURL = LoggedURL("http://host/w.wrl");
    m_host.eMode = EvxHostMode::SetError;
    m_host.iCode = evxAsyncNoHTTP;
    pURL->GetFileSync();
    EXPECT_EQ(pURL->ErrorCode(), evxAsyncNoHTTP);
    Serve(strFile);
    pURL->GetFileSync();
    EXPECT_EQ(pURL->ErrorCode(), evxAsyncOK);
    EXPECT_EQ(U8(pURL->GetIFileName()), strFile);
    m_host.eMode = EvxHostMode::Nothing;
    pURL->GetFileSync();
    EXPECT_EQ(U8(pURL->strCacheFile()), "");
    EXPECT_EQ(m_log.States(), (States{evxDownloadStarted, evxDownloadFailed, evxDownloadStarted,
                                      evxDownloadComplete, evxDownloadStarted, evxDownloadFailed}));
}

// ---------------------------------------------------------------------------------------------------------
// Progress and reports

// Records the progress each time the status hook runs.
class CvxProgressURL : public CvxURL
{
public:
    using CvxURL::CvxURL;
    // The hook runs once at the start, once per piece and once at the end, and iProgress is read
    // at that moment.
    void UpdateStatusMessage() override { m_aiProgress.push_back(iProgress()); }
    std::vector<int32_t> m_aiProgress;
};

TEST_F(Fetch, ProgressGrowsByTenPerPieceUpToAHundred)
{
    Serve(WriteFile("w.wrl", "x"), 15);
    CvxProgressURL url(S("http://host/w.wrl"));
    url.GetFileSync();
    // With 15 pieces there are 17 readings: 0 at the start, 10 to 100 for the first ten pieces,
    // 100 for each of the other five, and 100 at the end. Without the cap the fifteenth piece
    // would read 150.
    const std::vector<int32_t> aiExpected = {0,  10,  20,  30,  40,  50,  60,  70, 80,
                                             90, 100, 100, 100, 100, 100, 100, 100};
    EXPECT_EQ(url.m_aiProgress, aiExpected);
}

TEST_F(Fetch, FunctorsReceiveTheURLTheStateAndThePieces)
{
    Serve(WriteFile("w.wrl", "x"), 2);
    CvxStateLog log;
    CvxLoggingFunctor functor(log);
    CvxURL url(S("http://host/w.wrl"), &functor, evxTransferBinary, 4096);
    EXPECT_EQ(url.NotifyBytes(), 4096);
    url.GetFileSync();
    // Two pieces give four reports: started, data, data, complete. ASSERT guards the indexing
    // below.
    ASSERT_EQ(functor.m_aStates.size(), 4u);
    const EvxDownload aeStates[] = {evxDownloadStarted, evxDownloadData, evxDownloadData,
                                    evxDownloadComplete};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(functor.m_aStates[i].pURL, &url);
        EXPECT_EQ(functor.m_aStates[i].eState, aeStates[i]);
    }
    // Only data reports carry bytes; started and complete come with a null pointer. The pieces are
    // compared by pointer and count, not as terminated strings, and the second is one byte shorter
    // than the first, so a count kept from the first would show.
    EXPECT_EQ(functor.m_aStates[0].pData, nullptr);
    EXPECT_EQ(functor.m_aStates[0].cBytes, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(functor.m_aStates[1].pData), functor.m_aStates[1].cBytes),
              "piece");
    EXPECT_EQ(std::string(static_cast<const char*>(functor.m_aStates[2].pData), functor.m_aStates[2].cBytes),
              "iece");
    EXPECT_EQ(functor.m_aStates[3].pData, nullptr);

    // A plain-function callback is called in place of the functor.
    CvxStateLog functorLog;
    CvxLoggingFunctor unused(functorLog);
    auto pURL = LoggedURL("http://host/w.wrl");
    // The URL now has both a callback and a functor. All four reports must reach the callback's
    // log and none the functor's.
    pURL->SetpCallbackFunctor(&unused);
    pURL->GetFileSync();
    EXPECT_EQ(m_log.States().size(), 4u);
    EXPECT_TRUE(functorLog.States().empty());
}

// ---------------------------------------------------------------------------------------------------------
// Streams over the local file

std::string NoiseBytes(size_t cBytes)
{
    std::string s(cBytes, '\0');
    // The start value must not be 0: shifting and xoring zero gives zero again, and the output
    // would be all zero bytes.
    uint32_t u = 2463534242u;
    for (char& c : s)
    {
        u ^= u << 13;
        u ^= u >> 17;
        u ^= u << 5;
        c = static_cast<char>(u & 0xFF);
    }
    return s;
}

TEST_F(Fetch, CompressedAndPlainTwinsGiveTheSameStream)
{
    std::string strText;
    for (int i = 0; i < 5000; ++i)
        strText += "Shape { geometry Box { size " + std::to_string(i) + " 1 1 } }\n";
    // The sizes and contents are chosen for the edges of decompression: nothing at all, a single
    // byte, long repetitive text, data that does not shrink, and a long run of one value. The
    // strings with zero bytes are built with a length, since a terminated literal would stop at
    // the first zero.
    const struct
    {
        const char* pszName;
        std::string strData;
    } aCases[] = {
        {"empty", std::string()},
        {"one", std::string("x")},
        {"text", strText},
        {"noise", NoiseBytes(300000)},
        {"zeros", std::string(70000, '\0')},
        // Plain data that begins like gzip's magic number but is not gzip.
        {"magic", std::string("\x1f\x8c plain", 8)},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const std::string strPlain = WriteFile(std::string(c.pszName) + ".qws", c.strData);
        const std::string strGzip = WriteGzip(std::string(c.pszName) + ".qws.gz", c.strData);
        // Makes sure that the twin really is stored differently; otherwise both halves of the test
        // would read the same bytes and prove nothing. It holds for the empty case too, as a gzip
        // file has a header and a trailer even without data.
        ASSERT_NE(ReadFile(strGzip), c.strData);
        Serve(strPlain);
        CvxURL plain(S("http://host/") + S(c.pszName));
        const std::string strFromPlain = ReadStream(plain);
        Serve(strGzip);
        CvxURL compressed(S("http://host/") + S(c.pszName) + S(".gz"));
        const std::string strFromGzip = ReadStream(compressed);
        // EXPECT_TRUE on a comparison keeps a failure from printing hundreds of thousands of
        // bytes, as EXPECT_EQ would.
        EXPECT_TRUE(strFromPlain == c.strData);
        EXPECT_TRUE(strFromGzip == c.strData);
    }
}

// A gzip member as the gzip program writes it, and damaged copies of it.
const uint8_t kFoxGzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x0b, 0xc9, 0x48,
                            0x55, 0x28, 0x2c, 0xcd, 0x4c, 0xce, 0x56, 0x48, 0x2a, 0xca, 0x2f, 0xcf, 0x53,
                            0x48, 0xcb, 0xaf, 0x50, 0xc8, 0x2a, 0xcd, 0x2d, 0x28, 0x56, 0xc8, 0x2f, 0x4b,
                            0x2d, 0x52, 0x28, 0x01, 0x4a, 0xe7, 0x24, 0x56, 0x55, 0x2a, 0xa4, 0xe4, 0xa7,
                            0xeb, 0x71, 0x85, 0x8c, 0x2a, 0x1e, 0x55, 0x3c, 0xaa, 0x98, 0xda, 0x8a, 0x01,
                            0xc5, 0x0d, 0xd0, 0x56, 0x84, 0x03, 0x00, 0x00};

TEST_F(Fetch, DamagedGzipFilesGiveAnErrorNotGarbage)
{
    const std::string strFox(reinterpret_cast<const char*>(kFoxGzip), sizeof(kFoxGzip));
    const std::string strLarge = ReadFile(WriteGzip("large.gz", NoiseBytes(200000)));
    // The offsets follow the gzip layout: ten header bytes with the method at offset 2, then the
    // data, then four bytes of check sum and four of length. Thus size - 8 hits the check sum,
    // size - 4 the length, and offset 20 lies in the data.
    const struct
    {
        const char* pszName;
        std::string strBytes;
    } aCases[] = {
        {"header only", strFox.substr(0, 10)},
        {"cut in the data", strFox.substr(0, 40)},
        {"cut before the length", strFox.substr(0, strFox.size() - 4)},
        {"wrong check sum", std::string(strFox).replace(strFox.size() - 8, 1, 1, '\x5a')},
        {"wrong length", std::string(strFox).replace(strFox.size() - 4, 1, 1, '\x01')},
        {"unknown method", std::string(strFox).replace(2, 1, 1, '\x09')},
        {"flipped data byte", std::string(strFox).replace(20, 1, 1, static_cast<char>(strFox[20] ^ 0x40))},
        {"large file cut in the middle", strLarge.substr(0, strLarge.size() / 2)},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        Serve(WriteFile("damaged.gz", c.strBytes));
        CvxURL url(S("http://host/damaged.gz"));
        std::unique_ptr<CvxInputStream> pStream(url.GetIStream());
        // Damage does not stop the stream from being made; it shows only when the data is read.
        ASSERT_NE(pStream, nullptr);
        // The buffer of 1048576 bytes is larger than the 200000 bytes of the largest case, so one
        // Read has to run into the damage. Bytes decoded before that point may still be returned,
        // so the test asks only for fewer than requested plus the error state.
        std::vector<char> buffer(1 << 20);
        const size_t cGot = pStream->Read(buffer.data(), buffer.size());
        EXPECT_LT(cGot, buffer.size());
        EXPECT_TRUE(pStream->Bad());
        EXPECT_TRUE(pStream->Fail());
        EXPECT_FALSE(pStream->strError().empty());
        EXPECT_EQ(pStream->Get(), CvxInputStream::kEnd);
    }
}

TEST_F(Fetch, StreamsOfMissingAndUnfetchedFiles)
{
    // The host names a file that is not there: the stream exists and has failed.
    Serve(Path("vanished.wrl"));
    CvxURL vanished(S("http://host/vanished.wrl"));
    std::unique_ptr<CvxInputStream> pStream(vanished.GetIStream());
    ASSERT_NE(pStream, nullptr);
    EXPECT_TRUE(pStream->Fail());

    // No local file at all: no stream.
    m_host.eMode = EvxHostMode::Nothing;
    CvxURL unfetched(S("http://host/none.wrl"));
    EXPECT_EQ(std::unique_ptr<CvxInputStream>(unfetched.GetIStream()), nullptr);

    // A running fetch gives no stream and does not fetch.
    CvxURL running(S("http://host/w.wrl"));
    // Marks the URL as running without a real fetch, to reach that state on a single thread.
    running.SetfRunning(1);
    EXPECT_EQ(std::unique_ptr<CvxInputStream>(running.GetIStream()), nullptr);
    EXPECT_EQ(std::unique_ptr<CvxOutputStream>(running.GetOStream()), nullptr);
    // The two requests are those for vanished.wrl and none.wrl; the running URL added none.
    EXPECT_EQ(m_host.cRaised, 2);
}

// ---------------------------------------------------------------------------------------------------------
// Buffers

TEST_F(Fetch, ScriptURLsBufferTheirTextWithoutAFetch)
{
    // The buffer holds the text after the colon, one byte per character, plus a zero byte that is
    // counted: "alert(1)" has 8 characters and gives 9 bytes. The scheme is matched in any case,
    // "#" and "?" stay part of the script, U+00E9 becomes the byte E9, and U+4E2D, which does not
    // fit in a byte, becomes "?".
    const struct
    {
        const char16_t* pszText;
        std::string strBytes;
        int32_t cWarnings;
    } aCases[] = {
        {u"javascript:alert(1)", std::string("alert(1)\0", 9), 0},
        {u"vrmlscript:f()", std::string("f()\0", 4), 1},
        {u"JavaScript:x#y?z", std::string("x#y?z\0", 6), 0},
        {u"javascript:", std::string("\0", 1), 0},
        {u"javascript:\u00e9\u4e2d", std::string("\xe9?\0", 3), 0},
    };
    for (const auto& c : aCases)
    {
        m_pErrors->Reset();
        CvxURL url{CvxString(c.pszText)};
        std::unique_ptr<CvxURLBuffer> pBuffer(url.GetIBuffer());
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_EQ(pBuffer->pURL(), &url);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pBuffer->Data()), pBuffer->Count()), c.strBytes)
            << U8(CvxString(c.pszText));
        EXPECT_EQ(m_pErrors->cWarnings(), c.cWarnings);
    }
    EXPECT_EQ(m_host.cRaised, 0);
}

TEST_F(Fetch, FileBuffersHoldTheWholeFile)
{
    const std::string strData = NoiseBytes(100000);
    Serve(WriteFile("s.class", strData));
    CvxURL url(S("http://host/s.class"));
    std::unique_ptr<CvxURLBuffer> pBuffer(url.GetIBuffer());
    // Unlike a script's buffer, a file's buffer gets no closing zero byte in its count. ASSERT
    // stops before the comparison reads Count bytes from Data.
    ASSERT_EQ(pBuffer->Count(), static_cast<int32_t>(strData.size()));
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(pBuffer->Data()), pBuffer->Count()) == strData);

    // A failed fetch gives an empty buffer; a local name that is not a file, one with a warning.
    m_host.eMode = EvxHostMode::Nothing;
    CvxURL failed(S("http://host/none.js"));
    std::unique_ptr<CvxURLBuffer> pEmpty(failed.GetIBuffer());
    EXPECT_EQ(pEmpty->Count(), 0);
    EXPECT_EQ(m_pErrors->cWarnings(), 0);
    // The host now names the test folder itself: the fetch succeeds, but the name cannot be read
    // as a file.
    Serve(m_pFolder->Path());
    CvxURL folder(S("http://host/folder.js"));
    std::unique_ptr<CvxURLBuffer> pFolder(folder.GetIBuffer());
    EXPECT_EQ(pFolder->Count(), 0);
    EXPECT_EQ(m_pErrors->cWarnings(), 1);
}

// ---------------------------------------------------------------------------------------------------------
// Output files

TEST_F(Fetch, OutputFileNamesOnlyForLocalFiles)
{
    // An empty name means that nothing may be written there. It is given for remote addresses, for
    // any text under a remote base, for file URLs naming another server, for other schemes, and
    // for escapes that are malformed, cut short or stand for a zero byte. A relative name under a
    // local base comes back as written, not joined to the base's folder.
    const struct
    {
        const char* pszText;
        const char* pszBase;
        const char* pszName;
    } aCases[] = {
        {"file:///C:/out.qws", "", "C:/out.qws"},
        {"C:\\out.qws", "", "C:/out.qws"},
        {"/home/u/out.qws", "", "/home/u/out.qws"},
        {"out.qws", "file:///home/u/w.qws", "out.qws"},
        {"file:///tmp/a%20b.qws", "", "/tmp/a b.qws"},
        {"file://localhost/tmp/x.qws", "", "/tmp/x.qws"},
        // A plain path is not an escaped URL: its "%" is a character of the name.
        {"/tmp/100%25.qws", "", "/tmp/100%25.qws"},
        {"http://host/out.qws", "", ""},
        {"out.qws", "http://host/w.wrl", ""},
        {"file:///tmp/x.qws", "http://host/w.wrl", ""},
        {"file://server/share/x.qws", "", ""},
        {"mailto:x", "", ""},
        {"javascript:f()", "", ""},
        {"file:///tmp/bad%zz.qws", "", ""},
        {"file:///tmp/nul%00.qws", "", ""},
        {"file:///tmp/cut%2", "", ""},
        {"", "", ""},
    };
    for (const auto& c : aCases)
    {
        CvxURL url(S(c.pszText), S(c.pszBase));
        EXPECT_EQ(U8(url.GetOFileName()), c.pszName) << c.pszText << " against " << c.pszBase;
    }
    EXPECT_EQ(m_host.cRaised, 0);
}

TEST_F(Fetch, OutputStreamsCreateOrTruncateTheFile)
{
    // The old content is longer than the new 9 bytes, so a stream that failed to truncate would
    // leave a tail of "o" behind.
    const std::string strPath = WriteFile("out file.qws", std::string(1000, 'o'));
    std::string strEscaped = strPath;
    strEscaped.replace(strEscaped.find(' '), 1, "%20");
    CvxURL url(S("file://" + strEscaped));
    {
        // The inner block destroys the stream, and so closes the file, before the content is read
        // back.
        std::unique_ptr<CvxOutputStream> pStream(url.GetOStream());
        ASSERT_NE(pStream, nullptr);
        pStream->Write("#QWS 1.0\n");
        EXPECT_TRUE(pStream->Flush());
    }
    EXPECT_EQ(ReadFile(strPath), "#QWS 1.0\n");

    CvxURL remote(S("http://host/out.qws"));
    EXPECT_EQ(std::unique_ptr<CvxOutputStream>(remote.GetOStream()), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// URLs deleted by their own callbacks

CvxURL* g_pDeleteOnEnd = nullptr;
std::vector<std::string>* g_pOrder = nullptr;

EvxDownload DeleteOnEnd(CvxURL* pURL, EvxDownload eState, const void*, int32_t)
{
    if (eState == evxDownloadComplete || eState == evxDownloadFailed)
    {
        EXPECT_EQ(pURL, g_pDeleteOnEnd);
        // The URL is gone while GetFileSync is still on the stack below this callback, so nothing
        // after the final report may touch the URL. Clearing the global tells the test that an end
        // was reported.
        delete pURL;
        g_pDeleteOnEnd = nullptr;
    }
    return evxDownloadNone;
}

EvxDownload DeferDeleteOnEnd(CvxURL* pURL, EvxDownload eState, const void*, int32_t)
{
    if (eState == evxDownloadComplete)
    {
        // The URL is still needed here; what holds it goes once the notifications have returned.
        CvxURL::AfterNotifications(
            [pURL]
            {
                g_pOrder->push_back("deleted");
                delete pURL;
            });
        std::unique_ptr<CvxInputStream> pStream(pURL->GetIStream());
        g_pOrder->push_back(pStream != nullptr && pStream->Get() == 'x' ? "read" : "not read");
    }
    return evxDownloadNone;
}

TEST_F(Fetch, ACallbackMayDeleteItsURL)
{
    Serve(WriteFile("w.wrl", "x"));
    g_pDeleteOnEnd = new CvxURL(S("http://host/w.wrl"), evxTransferBinary, &DeleteOnEnd, 0);
    g_pDeleteOnEnd->GetFileSync();
    EXPECT_EQ(g_pDeleteOnEnd, nullptr);

    // The second round takes the failing path, where the end is reported after an exception from
    // the host.
    m_host.eMode = EvxHostMode::ThrowURL;
    g_pDeleteOnEnd = new CvxURL(S("http://host/w.wrl"), evxTransferBinary, &DeleteOnEnd, 0);
    g_pDeleteOnEnd->GetFileSync();
    EXPECT_EQ(g_pDeleteOnEnd, nullptr);
}

TEST_F(Fetch, DeferredWorkRunsOnceTheNotificationsHaveReturned)
{
    Serve(WriteFile("w.wrl", "x"));
    std::vector<std::string> astrOrder;
    g_pOrder = &astrOrder;
    CvxURL* pURL = new CvxURL(S("http://host/w.wrl"), evxTransferBinary, &DeferDeleteOnEnd, 0);
    // pURL dangles after this call, as the deferred work has deleted it, so the test looks only at
    // the recorded order.
    pURL->GetFileSync();
    EXPECT_EQ(astrOrder, (std::vector<std::string>{"read", "deleted"}));

    // Outside a fetch the work runs at once.
    bool fRan = false;
    // With no notification under way there is nothing to wait for, so the work must have run
    // before the call returns. That also makes the reference to the local fRan valid.
    CvxURL::AfterNotifications([&fRan] { fRan = true; });
    EXPECT_TRUE(fRan);
    g_pOrder = nullptr;
}

CvxString* g_pNameInsideEnd = nullptr;

EvxDownload AskAgainInsideEnd(CvxURL* pURL, EvxDownload eState, const void*, int32_t)
{
    if (eState == evxDownloadFailed)
    {
        // The fetch cannot wait for itself or start over from its own end.
        *g_pNameInsideEnd = pURL->GetIFileName();
        pURL->GetFileSync();
    }
    return evxDownloadNone;
}

TEST_F(Fetch, AFetchIsNotStartedFromItsOwnEnd)
{
    m_host.eMode = EvxHostMode::Nothing;
    // The start value differs from the expected empty name, so the comparison also proves that the
    // callback ran and stored its answer.
    CvxString strName(u"unset");
    g_pNameInsideEnd = &strName;
    CvxURL url(S("http://host/w.wrl"), evxTransferBinary, &AskAgainInsideEnd, 0);
    url.GetFileSync();
    EXPECT_EQ(U8(strName), "");
    // One request in all: neither GetIFileName nor GetFileSync inside the callback reached the
    // host. A restart would fail again, call the callback again and recurse without end.
    EXPECT_EQ(m_host.cRaised, 1);
    g_pNameInsideEnd = nullptr;
}

} // namespace
