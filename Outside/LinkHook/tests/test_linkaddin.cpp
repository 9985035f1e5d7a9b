// The link add-in as the player loads it: its records' byte layout, the requests it sends the adapter in
// plug-in mode with the answers it passes back, and the opener it runs stand-alone.
#include "LinkHook/linkservice.h"

#include "Bus/bus.h"
#include "Bus/mapping.h"
#include "Protocol/protocol.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <map>

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

TEST(LinkRecords, AreLaidOutByteForByte)
{
    // The put character record is packed: the character, then the stream at offset 1.
    CvxLinkRecord putc = CvxLinkRecord::Putc('A', 0x11223344);
    EXPECT_EQ(std::vector<uint8_t>(putc.Data(), putc.Data() + putc.Size()),
              (std::vector<uint8_t>{'A', 0x44, 0x33, 0x22, 0x11}));
    // Texts follow the fields, each field holding its text's offset.
    CvxLinkRecord follow(2);
    follow.Text(0, "http://a");
    follow.Text(1, "_top");
    const std::vector<uint8_t> ab(follow.Data(), follow.Data() + follow.Size());
    EXPECT_EQ(ab.size(), 8u + 9u + 5u);
    EXPECT_EQ((std::vector<uint8_t>(ab.begin(), ab.begin() + 8)),
              (std::vector<uint8_t>{8, 0, 0, 0, 17, 0, 0, 0}));
    CvxLinkRecord handle = CvxLinkRecord::Handle(7);
    EXPECT_EQ(handle.Size(), 4u);
}

TEST(LinkRecords, ReadingChecksEveryOffsetAgainstTheRecord)
{
    CvxLinkRecord r(4);
    r.Buffer(0, 6);
    r.Field(1, 2);
    r.Field(2, 3);
    CvxLinkRecordReader ok(r.Data(), r.Size());
    ASSERT_TRUE(ok.Bytes(0, 6).has_value());
    EXPECT_FALSE(ok.Bytes(0, 7).has_value());
    // 16 bytes of fields and 6 of buffer: a field from byte 20 would run past the end.
    EXPECT_FALSE(ok.Field(5).has_value());

    struct Case
    {
        const char* pszWhat;
        std::vector<uint8_t> ab;
    };
    const Case cases[] = {
        {"an offset past the end", {200, 0, 0, 0}},
        {"a text without its NUL", {4, 0, 0, 0, 'a', 'b'}},
        {"a field cut short", {4, 0}},
        {"a huge offset", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> ab = c.ab;
        CvxLinkRecordReader bad(ab.data(), uint32_t(ab.size()));
        EXPECT_FALSE(bad.Text(0).has_value()) << c.pszWhat;
        EXPECT_FALSE(bad.Bytes(0, 1).has_value() && c.ab.size() < 5) << c.pszWhat;
    }
    EXPECT_FALSE(CvxLinkRecordReader(nullptr, 40).Field(0).has_value());
    uint8_t abShort[4] = {};
    EXPECT_FALSE(CvxLinkRecordReader(abShort, 4).Putc().has_value());
}

// The add-in loaded from its library, started on a host record whose adapter is the test.
class LinkAddIn : public ::testing::Test
{
protected:
    struct SvxRequest
    {
        uint32_t uMessage, wParam, lParam;
        std::string strW, strL; // the atoms' texts at the time of the send
    };

    ~LinkAddIn() override
    {
        if (m_fStarted)
            m_pfnStop(&m_addIn);
        if (m_hLibrary != nullptr)
            dlclose(m_hLibrary);
    }

    void Start(bool fPlugin, const std::string& strOpener = "xdg-open")
    {
        m_hLibrary = dlopen(NIVREL_LINK_ADDIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_hLibrary, nullptr) << dlerror();
        auto pfnStart = reinterpret_cast<PfnLinkAddInStart>(dlsym(m_hLibrary, kLinkAddInEntry));
        m_pfnStop = reinterpret_cast<PfnLinkAddInStop>(dlsym(m_hLibrary, kLinkAddInExit));
        ASSERT_NE(pfnStart, nullptr);
        ASSERT_NE(m_pfnStop, nullptr);
        m_strOpener = strOpener;
        m_host.pContext = this;
        m_fPlugin = fPlugin;
        m_host.pfnPluginMode = [](void* p) { return static_cast<LinkAddIn*>(p)->m_fPlugin ? 1 : 0; };
        m_host.pszOpener = m_strOpener.c_str();
        m_host.pfnSendToAdapter = [](void* p, uint32_t m, uint32_t w, uint32_t l)
        { return static_cast<LinkAddIn*>(p)->OnSend(m, w, l); };
        m_host.pfnAddAtom = [](void* p, const char* psz)
        { return static_cast<LinkAddIn*>(p)->atoms.AddAtom(psz); };
        m_host.pfnDeleteAtom = [](void* p, uint16_t u) { static_cast<LinkAddIn*>(p)->atoms.DeleteAtom(u); };
        ASSERT_EQ(pfnStart(&m_host, &m_addIn), 1);
        m_fStarted = true;
        EXPECT_STREQ(m_addIn.pszName, "NETHOOKW");
    }
    void Stop()
    {
        m_pfnStop(&m_addIn);
        m_fStarted = false;
    }

    int32_t Call(int32_t iCode, CvxLinkRecord& r)
    {
        return m_addIn.pfnService(m_addIn.pInstance, iCode, r.Data(), r.Size());
    }

    uint32_t OnSend(uint32_t m, uint32_t w, uint32_t l)
    {
        SvxRequest q{m, w, l, {}, {}};
        atoms.GetAtomName(uint16_t(w), q.strW);
        atoms.GetAtomName(uint16_t(l), q.strL);
        requests.push_back(q);
        return answer ? answer(q) : 0;
    }

    CvxMessageBus atoms;
    std::vector<SvxRequest> requests;
    std::function<uint32_t(const SvxRequest&)> answer;

private:
    void* m_hLibrary = nullptr;
    PfnLinkAddInStop m_pfnStop = nullptr;
    SvxLinkHost m_host{};
    SvxLinkAddIn m_addIn{};
    std::string m_strOpener;
    bool m_fStarted = false;
    bool m_fPlugin = false;
};

TEST_F(LinkAddIn, RelaysEachServiceToItsAdapterRequestAndPassesTheAnswerBack)
{
    Start(true);
    answer = [](const SvxRequest& q) { return 0x100 + q.uMessage; };
    CvxLinkRecord none(0);
    EXPECT_EQ(Call(LinkCode::kPluginStart, none), 1);

    CvxLinkRecord open(2);
    open.Text(0, "http://host/data.txt");
    open.Text(1, "r");
    EXPECT_EQ(Call(LinkCode::kOpenStream, open), 0x100 + 0x405);
    CvxLinkRecord openWrite(2);
    openWrite.Text(0, "_blank");
    openWrite.Text(1, "wu");
    EXPECT_EQ(Call(LinkCode::kOpenStream, openWrite), 0x100 + 0x40a);
    CvxLinkRecord closeRead = CvxLinkRecord::Handle(9), closeWrite = CvxLinkRecord::Handle(10);
    EXPECT_EQ(Call(LinkCode::kCloseReadStream, closeRead), 0x100 + 0x406);
    EXPECT_EQ(Call(LinkCode::kCloseWriteStream, closeWrite), 0x100 + 0x40b);
    CvxLinkRecord putc = CvxLinkRecord::Putc('x', 10);
    EXPECT_EQ(Call(LinkCode::kPutc, putc), 0x100 + 0x40d);
    CvxLinkRecord puts(2);
    puts.Text(0, "a line");
    puts.Field(1, 10);
    EXPECT_EQ(Call(LinkCode::kPuts, puts), 0x100 + 0x40e);

    struct Expected
    {
        uint32_t uMessage, wParam, lParam;
        const char *pszW, *pszL;
    };
    const Expected expected[] = {
        {0x405, 0, 0, "http://host/data.txt", "r"},
        // A write stream is asked for as the browser makes one: a MIME type and the frame to show it in.
        {0x40a, 0, 0, "text/html", "_blank"},
        {0x406, 0, 9, "", ""},
        {0x40b, 0, 10, "", ""},
        {0x40d, 'x', 10, "", ""},
        {0x40e, 0, 10, "a line", ""},
    };
    ASSERT_EQ(requests.size(), std::size(expected));
    for (size_t i = 0; i < requests.size(); ++i)
    {
        EXPECT_EQ(requests[i].uMessage, expected[i].uMessage) << i;
        // A string argument is an atom: its text is what counts.
        if (expected[i].pszW[0] != 0)
        {
            EXPECT_EQ(requests[i].strW, expected[i].pszW) << i;
        }
        else
        {
            EXPECT_EQ(requests[i].wParam, expected[i].wParam) << i;
        }
        if (expected[i].pszL[0] != 0)
        {
            EXPECT_EQ(requests[i].strL, expected[i].pszL) << i;
        }
        else
        {
            EXPECT_EQ(requests[i].lParam, expected[i].lParam) << i;
        }
    }
    // The add-in's own atoms are gone once the answers are back.
    for (const SvxRequest& q : requests)
    {
        std::string str;
        EXPECT_FALSE(atoms.GetAtomName(uint16_t(q.wParam), str) && !q.strW.empty()) << q.uMessage;
    }
}

TEST_F(LinkAddIn, FollowingHandsTheAdapterBothAtomsToDelete)
{
    Start(true);
    CvxLinkRecord follow(2);
    follow.Text(0, "http://host/page.html");
    follow.Text(1, "_blank");
    Call(LinkCode::kFollowLink, follow);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].uMessage, AddInToAdapter::kNavigateLink);
    std::string strUrl, strTarget;
    ASSERT_TRUE(atoms.GetAtomName(uint16_t(requests[0].lParam), strUrl));
    ASSERT_TRUE(atoms.GetAtomName(uint16_t(requests[0].lParam >> 16), strTarget));
    EXPECT_EQ(strUrl, "http://host/page.html");
    EXPECT_EQ(strTarget, "_blank");
}

TEST_F(LinkAddIn, ReadsTheBytesTheAdapterLeftInTheStreamsMapping)
{
    Start(true);
    const uint32_t hStream = 0x2a5;
    CvxNamedMapping mapping;
    ASSERT_TRUE(mapping.OpenOrCreate(UrlReadMappingName(hStream), 64));
    std::map<int, int32_t> answers;
    int32_t iAnswer = 0;
    answer = [&](const SvxRequest& q) -> uint32_t
    {
        if (q.uMessage != AddInToAdapter::kUrlStreamReadRequest)
            return 0;
        EXPECT_EQ(q.strL, "4 3 0x2a5");
        std::memcpy(mapping.Data(), "abcdefghij", 10);
        return uint32_t(iAnswer);
    };
    struct Case
    {
        int32_t iAdapter; // bytes the adapter copied, or -1 (none yet), -2 (failed)
        int32_t cItems;
    };
    for (const Case c : {Case{10, 2}, Case{12, 3}, Case{-1, 0}, Case{-2, 0}, Case{0, 0}})
    {
        iAnswer = c.iAdapter;
        CvxLinkRecord read(4);
        read.Buffer(0, 12);
        read.Field(1, 4);
        read.Field(2, 3);
        read.Field(3, hStream);
        EXPECT_EQ(Call(LinkCode::kRead, read), c.cItems) << c.iAdapter;
        if (c.cItems > 0)
        {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(read.Data()) + 16, 4), "abcd");
        }
    }
    // A read record whose buffer is smaller than size x count is refused before anything is sent.
    requests.clear();
    CvxLinkRecord lying(4);
    lying.Buffer(0, 2);
    lying.Field(1, 4);
    lying.Field(2, 0x40000000);
    lying.Field(3, hStream);
    EXPECT_EQ(Call(LinkCode::kRead, lying), 0);
    EXPECT_TRUE(requests.empty());
    mapping.Close();
    CvxNamedMapping::Remove(UrlReadMappingName(hStream));
}

TEST_F(LinkAddIn, GetcGivesTheNextCharacterOrTheEnd)
{
    Start(true);
    const uint32_t hStream = 0x2a6;
    CvxNamedMapping mapping;
    ASSERT_TRUE(mapping.OpenOrCreate(UrlReadMappingName(hStream), 4));
    mapping.Data()[0] = 0xE9;
    int32_t iAnswer = 1;
    answer = [&](const SvxRequest&) { return uint32_t(iAnswer); };
    CvxLinkRecord getc = CvxLinkRecord::Handle(hStream);
    EXPECT_EQ(Call(LinkCode::kGetc, getc), 0xE9);
    iAnswer = uint32_t(-1);
    EXPECT_EQ(Call(LinkCode::kGetc, getc), kLinkEof);
    mapping.Close();
    CvxNamedMapping::Remove(UrlReadMappingName(hStream));
}

TEST_F(LinkAddIn, WritesHandTheBytesOverInTheWriteMapping)
{
    Start(true);
    const uint32_t hStream = 0x2a7;
    std::string strSeen;
    answer = [&](const SvxRequest& q) -> uint32_t
    {
        EXPECT_EQ(q.uMessage, 0x40cu);
        EXPECT_EQ(q.strL, "2 3 0x2a7");
        CvxNamedMapping m;
        if (!m.Open(UrlReadMappingName(hStream), 6))
            return uint32_t(-2);
        strSeen.assign(reinterpret_cast<char*>(m.Data()), 6);
        return 6;
    };
    const uint8_t abData[] = {'h', 'e', 'l', 'l', 'o', '!'};
    CvxLinkRecord write(4);
    write.Buffer(0, 6, abData);
    write.Field(1, 2);
    write.Field(2, 3);
    write.Field(3, hStream);
    EXPECT_EQ(Call(LinkCode::kWrite, write), 3);
    EXPECT_EQ(strSeen, "hello!");
    // The mapping's name goes with the request.
    CvxNamedMapping gone;
    EXPECT_FALSE(gone.Open(UrlReadMappingName(hStream), 1));
}

TEST_F(LinkAddIn, StandAloneOpensTheLinkAsTheOpenersOneArgument)
{
    CvxTempFolder temp("linkaddin");
    const std::string strOut = temp.File("args");
    const std::string strOpener = temp.Write(
        "opener", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >>'" + strOut + "'\n");
    chmod(strOpener.c_str(), 0700);
    Start(false, strOpener);
    CvxLinkRecord none(0);
    EXPECT_EQ(Call(LinkCode::kPluginStart, none), 0);
    struct Case
    {
        const char* pszLink;
        int32_t iAnswer;
    };
    const Case cases[] = {
        {"http://host/a b;$(touch pwned)'\"", 1},
        {"--help", 0},
        {"", 0},
        {"http://host/\nsecond", 0},
    };
    for (const Case& c : cases)
    {
        CvxLinkRecord follow(2);
        follow.Text(0, c.pszLink);
        follow.Text(1, "_current");
        EXPECT_EQ(Call(LinkCode::kFollowLink, follow), c.iAnswer) << c.pszLink;
    }
    // Streams need the browser: stand-alone they fail.
    CvxLinkRecord open(2);
    open.Text(0, "http://host/x");
    open.Text(1, "r");
    EXPECT_EQ(Call(LinkCode::kOpenStream, open), 0);
    EXPECT_TRUE(requests.empty());
    // Stopping waits for the opener, so its output is complete.
    Stop();
    EXPECT_EQ(ReadFile(strOut), "http://host/a b;$(touch pwned)'\"\n");
}

} // namespace
