// The plug-in's answers to the link add-in against a recording browser: links, read streams and their ring,
// write streams through the transfer mappings, and the browser queries.
#include "Plugin/linkservice.h"

#include "Bus/bus.h"
#include "Bus/mapping.h"
#include "Plugin/plugin.h"
#include "Protocol/protocol.h"
#include "Shared/linkrequests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Quillomere;

namespace
{
// What the browser callbacks saw, in call order, together with the answers they are set to give.
struct Recorded
{
    std::vector<std::pair<std::string, std::string>> aGetUrls; // url, target ("-" for none)
    std::vector<std::pair<NPStream*, NPReason>> aDestroyed;
    std::vector<std::pair<std::string, std::string>> aNewStreams; // type, target
    std::string strWritten;
    NPError errGetUrl = NPERR_NO_ERROR;
    // The one stream that newstream hands out, so a fixture can tell apart no more than one write
    // stream at a time.
    NPStream outStream{};
};
// The callbacks are plain function pointers and cannot capture, so they find their record here.
// The newest Fixture owns it: building a second one redirects the callbacks of the first as well.
Recorded* g_pRec = nullptr;

// A browser and one instance's link service, the atoms on an in-process bus.
struct Fixture
{
    explicit Fixture(int16_t iLevelIn = 4, uint16_t uVersion = 11)
    {
        g_pRec = &rec;
        iLevel = iLevelIn;
        funcs.version = uVersion;
        funcs.geturl = [](NPP, const char* pszUrl, const char* pszTarget)
        {
            g_pRec->aGetUrls.emplace_back(pszUrl, pszTarget != nullptr ? pszTarget : "-");
            return g_pRec->errGetUrl;
        };
        funcs.destroystream = [](NPP, NPStream* p, NPReason reason)
        {
            g_pRec->aDestroyed.emplace_back(p, reason);
            return NPError(NPERR_NO_ERROR);
        };
        funcs.newstream = [](NPP, NPMIMEType type, const char* pszTarget, NPStream** pp)
        {
            g_pRec->aNewStreams.emplace_back(type, pszTarget != nullptr ? pszTarget : "-");
            *pp = &g_pRec->outStream;
            return NPError(NPERR_NO_ERROR);
        };
        // Takes all that is offered and returns the full length, so a short answer in a test comes
        // from the service and not from the browser.
        funcs.write = [](NPP, NPStream*, int32_t len, void* pv)
        {
            g_pRec->strWritten.append(static_cast<const char*>(pv), static_cast<size_t>(len));
            return len;
        };
        pFuncs = &funcs;
        // Built last, once the function table and the level hold the values that the test asked
        // for.
        pService = std::make_unique<CvxPluginLinkService>(&npp, bus, pFuncs, iLevel);
    }
    // The members are destroyed after this body, the streams before the service. By then a browser
    // callback would go through a null record, so none may run during that teardown.
    ~Fixture() { g_pRec = nullptr; }

    // Sends one add-in request and gives the answer as signed, so that 0xFFFFFFFF reads as -1. A
    // message the service does not recognise comes back without a value; that fails the test here
    // and goes on as 0.
    int32_t Ask(uint32_t message, uint32_t wParam, uint32_t lParam)
    {
        const auto r = pService->Request(message, wParam, lParam, "http://example.org/w");
        EXPECT_TRUE(r.has_value());
        return static_cast<int32_t>(r.value_or(0));
    }
    uint32_t Open(const std::string& strUrl)
    {
        const uint16_t atom = bus.AddAtom(strUrl);
        const auto h = static_cast<uint32_t>(Ask(AddInToAdapter::kUrlStreamOpenRequest, atom, 0));
        // The asking side deletes the atom of an open request. With a link to navigate, the
        // adapter deletes it.
        bus.DeleteAtom(atom);
        return h;
    }
    // NPP_NewStream for the URL: the stream is bound to the read stream of that URL.
    NPStream& Arrive(const std::string& strUrl, uint32_t uEnd)
    {
        // Held lives on the heap because the stream points into its own URL string and its pdata
        // points to its record. Growth of the vector moves the pointers and leaves those addresses
        // valid.
        auto& p = streams.emplace_back(std::make_unique<Held>());
        p->strUrl = strUrl;
        p->stream.url = p->strUrl.c_str();
        p->stream.end = uEnd;
        bool bDestroy = false;
        EXPECT_TRUE(pService->BindStream(&p->stream, p->rec, bDestroy));
        // Set after the binding has filled the record, as Rec() and thus Feed() reach the record
        // through pdata.
        p->stream.pdata = &p->rec;
        return p->stream;
    }
    StreamRecord& Rec(NPStream& s) { return *static_cast<StreamRecord*>(s.pdata); }
    int32_t Feed(NPStream& s, const std::string& str)
    {
        return pService->Write(Rec(s), static_cast<int32_t>(str.size()), str.data());
    }
    int32_t Read(uint32_t cbItem, uint32_t cItems, uint32_t h)
    {
        // The three numbers travel as text in one atom, size, count and handle in that order.
        // Read(100, 4, h) asks for up to 400 bytes.
        const uint16_t atom =
            bus.AddAtom(std::to_string(cbItem) + " " + std::to_string(cItems) + " " + std::to_string(h));
        const int32_t n = Ask(AddInToAdapter::kUrlStreamReadRequest, 0, atom);
        bus.DeleteAtom(atom);
        return n;
    }
    // The add-in's side: the bytes of the read mapping after an answer of n.
    static std::string Mapped(uint32_t h, int32_t n)
    {
        CvxNamedMapping m;
        // The answer n is the size to map, so this is meant for a positive n; -1 or -2 would turn
        // into a huge unsigned size.
        EXPECT_TRUE(m.Open(UrlReadMappingName(h), static_cast<uint32_t>(n)));
        return m.Data() != nullptr ? std::string(reinterpret_cast<const char*>(m.Data()), m.Size()) : "";
    }

    struct Held
    {
        std::string strUrl;
        NPStream stream{};
        StreamRecord rec;
    };
    Recorded rec;
    NPNetscapeFuncs funcs{};
    NPNetscapeFuncs* pFuncs = nullptr;
    int16_t iLevel = 4;
    NPP_t npp{};
    CvxMessageBus bus;
    std::unique_ptr<CvxPluginLinkService> pService;
    std::vector<std::unique_ptr<Held>> streams;
};

// Since 7 is odd, any 256 consecutive bytes hold every byte value once, including zero and those
// that are negative as a signed char. A different seed shifts the pattern.
std::string Bytes(size_t n, uint32_t uSeed)
{
    std::string str(n, '\0');
    for (size_t i = 0; i < n; ++i)
        str[i] = static_cast<char>((i * 7 + uSeed) & 0xFF);
    return str;
}
} // namespace

// Follows one stream through the answers of a read: a positive byte count, -1 while nothing has
// come yet, and 0 once a stream that ended well has been drained.
TEST(PluginLinkReads, ReadGivesWhatIsBufferedThenNothingYetThenTheEnd)
{
    Fixture f;
    const uint32_t h = f.Open("http://example.org/data.bin");
    ASSERT_NE(h, 0u);
    ASSERT_EQ(f.rec.aGetUrls.size(), 1u);
    EXPECT_EQ(f.rec.aGetUrls[0],
              std::make_pair(std::string("http://example.org/data.bin"), std::string("-")));
    EXPECT_EQ(f.Read(100, 4, h), -1) << "no stream yet";

    // The scheme and host differ in case from the URL that was opened, and the stream must still
    // find its handle. An end of 0 stands for an unknown length.
    NPStream& s = f.Arrive("HTTP://EXAMPLE.ORG/data.bin", 0);
    const std::string str = Bytes(250, 3);
    EXPECT_EQ(f.pService->WriteReady(f.Rec(s)), 32768);
    EXPECT_EQ(f.Feed(s, str), 250);
    EXPECT_EQ(f.pService->WriteReady(f.Rec(s)), 32768 - 250);

    // 400 bytes are asked for and 250 are there: a read gives what is buffered and does not wait
    // for the rest.
    EXPECT_EQ(f.Read(100, 4, h), 250);
    EXPECT_EQ(Fixture::Mapped(h, 250), str);
    EXPECT_EQ(f.Read(100, 4, h), -1);
    EXPECT_EQ(f.Feed(s, "abc"), 3);
    f.pService->EndStream(f.Rec(s), NPRES_DONE);
    EXPECT_EQ(f.Read(2, 1, h), 2) << "buffered bytes outlive the stream";
    EXPECT_EQ(Fixture::Mapped(h, 2), "ab");
    // One byte of "abc" is left after the read of two. The reads after it give 0, and go on doing
    // so until the handle is closed.
    EXPECT_EQ(f.Read(100, 4, h), 1);
    EXPECT_EQ(f.Read(100, 4, h), 0);
    EXPECT_EQ(f.Read(100, 4, h), 0);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamCloseRequest, 0, h), 0);
    EXPECT_EQ(f.pService->ReadStreamCount(), 0u);
    CvxNamedMapping m;
    EXPECT_FALSE(m.Open(UrlReadMappingName(h), 1)) << "the transfer mapping goes with the stream";
}

TEST(PluginLinkReads, RingSizeFollowsTheStreamAndOffersOnlyFreeSpace)
{
    struct Case
    {
        uint32_t uEnd, cbRing;
    };
    // The ring is as large as the stream's stated length, up to 32768 bytes, and an unknown length
    // gets the full size. Each case offers 10 bytes more than fit and expects exactly the ring's
    // size to be accepted.
    for (const Case c : {Case{0, 32768}, Case{1, 1}, Case{100, 100}, Case{32767, 32767}, Case{32768, 32768},
                         Case{1000000, 32768}})
    {
        Fixture f;
        const uint32_t h = f.Open("http://h/x");
        NPStream& s = f.Arrive("http://h/x", c.uEnd);
        ASSERT_NE(f.pService->Find(h), nullptr);
        EXPECT_EQ(f.pService->Find(h)->cbRing, c.cbRing) << c.uEnd;
        EXPECT_EQ(f.Feed(s, Bytes(c.cbRing + 10, 0)), static_cast<int32_t>(c.cbRing)) << c.uEnd;
        EXPECT_EQ(f.pService->WriteReady(f.Rec(s)), 0);
        EXPECT_EQ(f.Feed(s, "z"), 0);
    }
}

// Writing outpaces reading, so the ring fills up and both positions pass its end. In the third
// round 13998 bytes are still buffered, 18770 are free, and that is all that is taken of the 20000
// offered.
TEST(PluginLinkReads, RingWrapsAndReadsFollowInOrder)
{
    Fixture f;
    const uint32_t h = f.Open("http://h/big");
    NPStream& s = f.Arrive("http://h/big", 0);
    const std::string strAll = Bytes(70000, 11);
    std::string strRead;
    size_t iFed = 0;
    // Feed what fits, read in uneven pieces, until everything has gone through the 32768-byte ring twice.
    for (int iRound = 0; strRead.size() < strAll.size() && iRound < 100; ++iRound)
    {
        const int32_t n = f.Feed(s, strAll.substr(iFed, 20000));
        // Advances by what was accepted, not by what was offered; otherwise the refused tail of a
        // piece would be lost.
        iFed += static_cast<size_t>(n);
        const int32_t m = f.Read(1, 13001, h);
        ASSERT_GT(m, 0);
        strRead += Fixture::Mapped(h, m);
    }
    EXPECT_EQ(iFed, strAll.size());
    EXPECT_TRUE(strRead == strAll) << "the bytes came back out of order";
}

TEST(PluginLinkReads, PollGivesSignedBytesAndFailureOnceEmpty)
{
    Fixture f;
    const uint32_t h = f.Open("http://h/p");
    const auto Poll = [&] { return f.Ask(AddInToAdapter::kUrlStreamPollRequest, 0, h); };
    EXPECT_EQ(Poll(), -1) << "no stream yet";
    NPStream& s = f.Arrive("http://h/p", 3);
    EXPECT_EQ(Poll(), -1);
    // The length is given explicitly, and the values are picked for their sign: 0x80 must come
    // back as -128 and 0xC0 as -64.
    EXPECT_EQ(f.Feed(s, std::string("\x41\x80\xC0", 3)), 3);
    EXPECT_EQ(Poll(), 0x41);
    EXPECT_EQ(Poll(), -128);
    // Two polls have freed two of the three cells, so this byte lands in the first cell, behind
    // the 0xC0 still waiting in the last.
    EXPECT_EQ(f.Feed(s, std::string("\x7F", 1)), 1) << "the ring of 3 wraps";
    f.pService->EndStream(f.Rec(s), NPRES_NETWORK_ERR);
    EXPECT_EQ(Poll(), -64) << "what is buffered still comes before the failure";
    EXPECT_EQ(Poll(), 0x7F);
    // A stream that ended in an error gives -2 where one that ended well gives 0, and read, poll
    // and close agree on it.
    EXPECT_EQ(Poll(), -2);
    EXPECT_EQ(f.Read(1, 1, h), -2);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamCloseRequest, 0, h), -2);
}

TEST(PluginLinkReads, ClosingBeforeAndAfterTheStreamArrives)
{
    Fixture f;
    // Closed before its data came: the record waits for its stream, which is then refused.
    const uint32_t hEarly = f.Open("http://h/early");
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamCloseRequest, 0, hEarly), 0);
    EXPECT_EQ(f.Read(1, 1, hEarly), -2) << "a closed handle is not served";
    NPStream early{};
    early.url = "http://h/early";
    StreamRecord recEarly;
    bool bDestroy = false;
    // The service claims the stream although its handle is closed, and asks through bDestroy for
    // it to be destroyed. This also uses up the waiting record, so the count drops to zero.
    EXPECT_TRUE(f.pService->BindStream(&early, recEarly, bDestroy));
    EXPECT_TRUE(bDestroy);
    EXPECT_TRUE(recEarly.fStop);
    EXPECT_EQ(f.pService->ReadStreamCount(), 0u);

    // Closed while its stream runs: the browser stream is destroyed as a user break.
    const uint32_t h = f.Open("http://h/late");
    NPStream& s = f.Arrive("http://h/late", 0);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamCloseRequest, 0, h), 0);
    ASSERT_EQ(f.rec.aDestroyed.size(), 1u);
    EXPECT_EQ(f.rec.aDestroyed[0], std::make_pair(&s, NPReason(NPRES_USER_BREAK)));
    // The record outlives the close until the browser reports the end of the stream. In between it
    // accepts nothing more.
    EXPECT_EQ(f.pService->WriteReady(f.Rec(s)), 0);
    f.pService->EndStream(f.Rec(s), NPRES_USER_BREAK);
    EXPECT_EQ(f.pService->ReadStreamCount(), 0u);

    // Below level 3 the stream is only stopped.
    Fixture old(2, 0x0007);
    const uint32_t hOld = old.Open("http://h/old");
    NPStream& sOld = old.Arrive("http://h/old", 0);
    EXPECT_EQ(old.Ask(AddInToAdapter::kUrlStreamCloseRequest, 0, hOld), 0);
    EXPECT_TRUE(old.rec.aDestroyed.empty());
    EXPECT_TRUE(old.Rec(sOld).fStop);
}

TEST(PluginLinkReads, RefusedUrlFailsTheReadAtOnce)
{
    Fixture f;
    f.rec.errGetUrl = NPERR_GENERIC_ERROR;
    const uint32_t h = f.Open("http://h/refused");
    // A refused URL still gets a handle, and the failure shows in the answers to it. No stream
    // will arrive for it, so the close removes the record at once.
    ASSERT_NE(h, 0u);
    EXPECT_EQ(f.Read(10, 1, h), -2);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamPollRequest, 0, h), -2);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamCloseRequest, 0, h), -2);
    EXPECT_EQ(f.pService->ReadStreamCount(), 0u);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamOpenRequest, 0, 0), 0) << "no URL";
}

TEST(PluginLinkNavigate, LinksGoToTheBrowserOnlyWhenSafe)
{
    struct Case
    {
        const char* pszUrl;
        const char* pszTarget;
        int32_t iAnswer;
        const char* pszSent; // null: nothing sent
        const char* pszTargetSent;
    };
    // A path that begins with a slash or backslash is appended to the base as it stands; other
    // relative links are sent unchanged. Schemes are compared without regard to case, a colon
    // inside a query is no scheme, and a control character refuses the link.
    const Case aCases[] = {
        {"/docs/a.html", "_top", 1, "http://example.org/w/docs/a.html", "_top"},
        {"\\docs\\a.html", "", 1, "http://example.org/w\\docs\\a.html", "-"},
        {"page.html#part2", "main", 1, "page.html#part2", "main"},
        {"HTTPS://other.example/x?a:b", "", 1, "HTTPS://other.example/x?a:b", "-"},
        {"javascript:alert(1)", "_top", 0, nullptr, nullptr},
        {"JavaScript:alert(1)", "", 0, nullptr, nullptr},
        {"file:///etc/passwd", "", 0, nullptr, nullptr},
        {"mailto:x@example.org", "", 0, nullptr, nullptr},
        {"http://h/a\nb", "", 0, nullptr, nullptr},
    };
    for (const Case& c : aCases)
    {
        Fixture f;
        const uint16_t atomUrl = f.bus.AddAtom(c.pszUrl);
        const uint16_t atomTarget = *c.pszTarget != 0 ? f.bus.AddAtom(c.pszTarget) : 0;
        // The URL's atom is in the low word and the target's in the high word, where 0 means no
        // target.
        EXPECT_EQ(f.Ask(AddInToAdapter::kNavigateLink, 0, uint32_t(atomUrl) | uint32_t(atomTarget) << 16),
                  c.iAnswer)
            << c.pszUrl;
        std::string str;
        // Checked for refused links too: the adapter has to release the atom on every outcome, as
        // the add-in does not.
        EXPECT_FALSE(f.bus.GetAtomName(atomUrl, str)) << "the adapter deletes the atoms";
        if (c.pszSent == nullptr)
            EXPECT_TRUE(f.rec.aGetUrls.empty()) << c.pszUrl;
        else
        {
            ASSERT_EQ(f.rec.aGetUrls.size(), 1u) << c.pszUrl;
            EXPECT_EQ(f.rec.aGetUrls[0].first, c.pszSent);
            EXPECT_EQ(f.rec.aGetUrls[0].second, c.pszTargetSent);
        }
    }
    Fixture f;
    f.rec.errGetUrl = NPERR_GENERIC_ERROR;
    const uint16_t atomUrl = f.bus.AddAtom("a.html");
    EXPECT_EQ(f.Ask(AddInToAdapter::kNavigateLink, 0, atomUrl), 0) << "the browser refused";
    EXPECT_EQ(f.Ask(AddInToAdapter::kNavigateLink, 0, 0x4321), 0) << "no atoms";
}

// Code 4 gives the plug-in level, while codes 0 to 3 give the same numbers in all three cases.
// Unknown codes, up to 0xFFFFFFFF, are answered with 0.
TEST(PluginLinkQuery, AnswersPerTableAndLevel)
{
    struct Case
    {
        int16_t iLevel;
        uint16_t uVersion;
        int32_t aAnswers[7]; // codes 0 to 6
    };
    const Case aCases[] = {
        {4, 11, {1, 2, 5, 51, 4, 0, 0}},
        {3, 9, {1, 2, 5, 51, 3, 0, 0}},
        {2, 6, {1, 2, 5, 51, 2, 0, 0}},
    };
    for (const Case& c : aCases)
    {
        Fixture f(c.iLevel, c.uVersion);
        for (uint32_t u = 0; u < 7; ++u)
            EXPECT_EQ(f.Ask(AddInToAdapter::kBrowserQueryRequest, 0, u), c.aAnswers[u])
                << c.iLevel << " " << u;
        EXPECT_EQ(f.Ask(AddInToAdapter::kBrowserQueryRequest, 0, 0xFFFFFFFF), 0);
    }
    Fixture f;
    // Calls Request directly, because Ask would fail the test on an answer without a value. That
    // lets a caller tell a foreign message from a link request answered with 0.
    EXPECT_FALSE(f.pService->Request(ToAdapter::kStatusText, 0, 0, "").has_value()) << "not a link request";
}

// The requests are offsets from the first write message: 0 opens, 1 closes, 2 writes from the
// mapping and 3 puts a character; the last one puts a string.
TEST(PluginLinkWrites, OpenWriteCloseThroughTheBrowser)
{
    Fixture f;
    const uint16_t atomType = f.bus.AddAtom("text/plain"), atomTarget = f.bus.AddAtom("_blank");
    const auto h = static_cast<uint32_t>(f.Ask(AddInToAdapter::kUrlWriteStreamFirst, atomType, atomTarget));
    ASSERT_NE(h, 0u);
    ASSERT_EQ(f.rec.aNewStreams.size(), 1u);
    EXPECT_EQ(f.rec.aNewStreams[0], std::make_pair(std::string("text/plain"), std::string("_blank")));
    auto* pRec = static_cast<StreamRecord*>(f.rec.outStream.pdata);
    ASSERT_NE(pRec, nullptr);
    EXPECT_EQ(pRec->kind, EvxStreamKind::Other);

    // 0x141 is cut to 0x41, so an "A" is written and the answer is 1, the count of bytes.
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlWriteStreamFirst + 3, 0x141, h), 1) << "put character: the low byte";
    const uint16_t atomText = f.bus.AddAtom("hello");
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlWriteStreamLast, atomText, h), 5);

    // Write: the add-in's mapping holds size x count bytes.
    const std::string strName = UrlReadMappingName(h);
    // Clears a mapping left under this name, so that the one made next has exactly the 6 bytes the
    // size checks rely on.
    CvxNamedMapping::Remove(strName);
    CvxNamedMapping m;
    ASSERT_TRUE(m.OpenOrCreate(strName, 6));
    std::memcpy(m.Data(), "abcdef", 6);
    const auto Write = [&](const std::string& strRequest)
    {
        const uint16_t atom = f.bus.AddAtom(strRequest);
        const int32_t n = f.Ask(AddInToAdapter::kUrlWriteStreamFirst + 2, 0, atom);
        f.bus.DeleteAtom(atom);
        return n;
    };
    char sz[64];
    // The handle is given in hexadecimal here and in decimal below; the request has to parse both.
    std::snprintf(sz, sizeof sz, "3 2 0x%x", h);
    EXPECT_EQ(Write(sz), 6);
    std::snprintf(sz, sizeof sz, "4 2 %u", h);
    EXPECT_EQ(Write(sz), -1) << "8 bytes asked of a mapping of 6";
    // In 32 bits this product would wrap to 1 and pass as fitting the mapping, so the size has to
    // be checked before or beyond such a wrap.
    std::snprintf(sz, sizeof sz, "4294967295 4294967295 %u", h);
    EXPECT_EQ(Write(sz), -1) << "size x count past 32 bits";
    // The two refused writes have added nothing, not even the part that would have fitted.
    EXPECT_EQ(f.rec.strWritten, "Ahelloabcdef");
    m.Close();
    CvxNamedMapping::Remove(strName);

    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlWriteStreamFirst + 1, 0, h), 0);
    ASSERT_EQ(f.rec.aDestroyed.size(), 1u);
    EXPECT_EQ(f.rec.aDestroyed[0], std::make_pair(&f.rec.outStream, NPReason(NPRES_DONE)));
    // The record is detached from the browser's stream on close, so nothing can reach it through
    // pdata afterwards.
    EXPECT_EQ(f.rec.outStream.pdata, nullptr);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlWriteStreamFirst + 3, 'x', h), -1) << "closed";
}

// Write streams need both a high enough level and a new enough function table: level 2 is refused
// with table 11, and table 7 at level 3. The opening request then answers 0 and the browser is not
// called.
TEST(PluginLinkWrites, OldBrowsersAndLevelsGetNoWriteStreams)
{
    Fixture level2(2, 11);
    const uint16_t atomType = level2.bus.AddAtom("text/plain");
    EXPECT_EQ(level2.Ask(AddInToAdapter::kUrlWriteStreamFirst, atomType, 0), 0);
    // Built after the first fixture has been asked, since from here on both fixtures' callbacks
    // record into this one.
    Fixture table7(3, 7);
    const uint16_t atomType7 = table7.bus.AddAtom("text/plain");
    EXPECT_EQ(table7.Ask(AddInToAdapter::kUrlWriteStreamFirst, atomType7, 0), 0);
    EXPECT_TRUE(level2.rec.aNewStreams.empty());
    EXPECT_TRUE(table7.rec.aNewStreams.empty());
}
