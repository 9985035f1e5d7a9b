// The control's answers to the link add-in: navigation through the container, URL reads from downloads of
// the container's bind host, the browser queries, and the write requests it has no streams for.
#include "Control/tests/testcontainer.h"

#include "Bus/mapping.h"
#include "Protocol/protocol.h"

#include <map>

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
// A bind host with any number of transfers, by URL; the test hands each its data and its end.
class CvxManyBindHost : public IvxBindHost
{
public:
    // A transfer enters itself in the host's map under its URL and leaves on destruction, so the
    // map shows which transfers are alive. The URL is the key, so a test opens each URL once at a
    // time.
    struct SvxTransfer : IvxUrlTransfer
    {
        SvxTransfer(CvxManyBindHost& host, std::string strUrl, IvxBindStatus& status)
            : host(host), strUrl(std::move(strUrl)), status(status)
        {
            // The member is meant here: the parameter of the same name has been moved from by now.
            host.aOpen[this->strUrl] = this;
        }
        ~SvxTransfer() override { host.aOpen.erase(strUrl); }
        size_t Read(uint8_t* pb, size_t cb) override
        {
            // The read position advances by at most what is left, so the subtraction cannot go
            // below zero, and a read past the data gives 0 bytes.
            const size_t n = std::min(cb, strData.size() - iRead);
            std::copy_n(strData.data() + iRead, n, pb);
            iRead += n;
            return n;
        }
        CvxManyBindHost& host;
        std::string strUrl;
        IvxBindStatus& status;
        std::string strData;
        size_t iRead = 0;
    };
    std::unique_ptr<IvxUrlTransfer> Open(const std::string& strUrl, IvxBindStatus& status) override
    {
        // Any URL containing "refused" fails before a transfer exists, so the map gets no entry
        // for it.
        if (strUrl.find("refused") != std::string::npos)
            return nullptr;
        return std::make_unique<SvxTransfer>(*this, strUrl, status);
    }
    // More data arrives for the URL.
    void Arrive(const std::string& strUrl, const std::string& strMore, bool fLast = false)
    {
        // A URL without a live transfer makes at() throw, which fails the test.
        SvxTransfer* p = aOpen.at(strUrl);
        p->strData += strMore;
        // The notification carries the total so far, not the size of the new piece: "ab" followed
        // by "c" reports 2 and then 3. The data is appended first so that a read made during the
        // call finds it.
        p->status.OnDataAvailable(p->strData.size(), fLast);
    }
    // The pointers are borrowed. Whoever received the transfer from Open owns it.
    std::map<std::string, SvxTransfer*> aOpen;
};

struct Fixture
{
    Fixture()
    {
        // The container hands out whatever this pointer holds at the time of the call, so it is
        // replaced before the first read is opened.
        c.pBindHost = &host;
        links = c.pCtrl->Links();
        EXPECT_NE(links, nullptr);
    }
    // Expects the link service to recognise the message. One it does not recognise fails the test
    // and yields 0, so the caller can go on.
    int32_t Ask(uint32_t message, uint32_t wParam, uint32_t lParam)
    {
        const auto r = links->Request(message, wParam, lParam);
        EXPECT_TRUE(r.has_value()) << std::hex << message;
        return static_cast<int32_t>(r.value_or(0));
    }
    uint32_t Open(const std::string& strUrl)
    {
        const uint16_t atom = c.Atoms().AddAtom(strUrl);
        const auto h = static_cast<uint32_t>(Ask(AddInToAdapter::kUrlStreamOpenRequest, atom, 0));
        c.Atoms().DeleteAtom(atom);
        return h;
    }
    int32_t Read(const std::string& strRequest)
    {
        const uint16_t atom = c.Atoms().AddAtom(strRequest);
        const int32_t n = Ask(AddInToAdapter::kUrlStreamReadRequest, 0, atom);
        c.Atoms().DeleteAtom(atom);
        return n;
    }
    int32_t Read(uint32_t cbItem, uint32_t cItems, uint32_t h)
    {
        return Read(std::to_string(cbItem) + " " + std::to_string(cItems) + " " + std::to_string(h));
    }
    // Reads the shared block under the handle's name, with n being the count the read request just
    // answered. Each later read may replace the content, so it is checked before the next request.
    static std::string Mapped(uint32_t h, int32_t n)
    {
        CvxNamedMapping m;
        EXPECT_TRUE(m.Open(UrlReadMappingName(h), static_cast<uint32_t>(n)));
        return m.Data() != nullptr ? std::string(reinterpret_cast<const char*>(m.Data()), m.Size()) : "";
    }
    CvxManyBindHost host; // outlives the control, whose reads it feeds
    ZemTestContainer c;
    CvxControlLinkService* links = nullptr;
};
} // namespace

TEST(ZemLinkReads, ReadGivesWhatArrivedThenNothingYetThenTheEnd)
{
    Fixture f;
    const uint32_t h = f.Open("http://example.org/data.bin");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(f.Read(100, 4, h), -1) << "nothing yet";
    // A request for no bytes answers 0 although the transfer has not ended. A reader that takes 0
    // as the end must therefore ask for at least one byte.
    EXPECT_EQ(f.Read(0, 4, h), 0) << "nothing asked for";
    const std::string str(250, 'q');
    f.host.Arrive("http://example.org/data.bin", str);
    // Up to 100 * 4 = 400 bytes were asked for and 250 had arrived. The answer counts bytes and
    // need not be a whole number of items.
    EXPECT_EQ(f.Read(100, 4, h), 250);
    EXPECT_EQ(Fixture::Mapped(h, 250), str);
    EXPECT_EQ(f.Read(100, 4, h), -1);
    f.host.Arrive("http://example.org/data.bin", "xyz", true);
    EXPECT_EQ(f.Read(2, 1, h), 2) << "what arrived is read after the end too";
    EXPECT_EQ(Fixture::Mapped(h, 2), "xy");
    // The product of the two numbers is 18446744065119617025, far beyond 32 bits. Of "xyz" two
    // bytes have been read, so only the "z" is left to map.
    EXPECT_EQ(f.Read("4294967295 4294967295 " + std::to_string(h)), 1) << "a huge request maps only the rest";
    EXPECT_EQ(Fixture::Mapped(h, 1), "z");
    EXPECT_EQ(f.Read(100, 4, h), 0);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamCloseRequest, 0, h), 0);
    EXPECT_EQ(f.links->ReadCount(), 0u);
    EXPECT_TRUE(f.host.aOpen.empty()) << "closing cancels the transfer";
    EXPECT_EQ(f.Read(1, 1, h), -2) << "a closed handle is not served";
}

TEST(ZemLinkReads, PollGivesEveryByteMinus256)
{
    Fixture f;
    const uint32_t h = f.Open("http://h/p");
    // A polled byte is answered as its value minus 256: 0x41 is 65 and gives -191. Bytes thus fall
    // between -256 and -1, which leaves 0 free to mean the end.
    const auto Poll = [&] { return f.Ask(AddInToAdapter::kUrlStreamPollRequest, 0, h); };
    EXPECT_EQ(Poll(), -1);
    // The length is given because the first byte is zero, where a plain C string would end.
    f.host.Arrive("http://h/p", std::string("\x00\x41\x80\xFF", 4));
    EXPECT_EQ(Poll(), 0x00 - 256);
    EXPECT_EQ(Poll(), 0x41 - 256);
    EXPECT_EQ(Poll(), 0x80 - 256);
    EXPECT_EQ(Poll(), 0xFF - 256);
    EXPECT_EQ(Poll(), -1);
    // The total stays at 4 and only the last flag is new: the end arrives without further data.
    f.host.aOpen.at("http://h/p")->status.OnDataAvailable(4, true);
    EXPECT_EQ(Poll(), 0) << "the end";
}

TEST(ZemLinkReads, FailuresAndTheStoppedPlayer)
{
    Fixture f;
    EXPECT_EQ(f.Open("http://h/refused"), 0u) << "a URL the bind host cannot open";
    EXPECT_EQ(f.links->ReadCount(), 0u);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamOpenRequest, 0, 0), 0) << "no URL";

    const uint32_t h = f.Open("http://h/broken");
    f.host.Arrive("http://h/broken", "ab");
    f.host.aOpen.at("http://h/broken")->status.OnStopBinding(true);
    // Two bytes are still unread, but the failure takes precedence over them. The close reports it
    // as well and removes the read, which is why the count below is 2 and not 3.
    EXPECT_EQ(f.Read(10, 1, h), -2);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamPollRequest, 0, h), -2);
    EXPECT_EQ(f.Ask(AddInToAdapter::kUrlStreamCloseRequest, 0, h), -2);

    // Stopping the player removes every open read, newest and oldest alike.
    const uint32_t h1 = f.Open("http://h/one"), h2 = f.Open("http://h/two");
    ASSERT_NE(h1, h2);
    f.host.Arrive("http://h/one", "1");
    // This read creates the shared block for the first handle, so the failed open at the end shows
    // that RemoveAll took the block away too.
    EXPECT_EQ(f.Read(1, 1, h1), 1);
    EXPECT_EQ(f.links->ReadCount(), 2u);
    f.links->RemoveAll();
    EXPECT_EQ(f.links->ReadCount(), 0u);
    EXPECT_TRUE(f.host.aOpen.empty());
    CvxNamedMapping m;
    EXPECT_FALSE(m.Open(UrlReadMappingName(h1), 1));
}

TEST(ZemLinkNavigate, LinksGoToTheContainersNavigation)
{
    struct Case
    {
        const char* pszUrl;
        const char* pszTarget;
        bool bNavigates;
        const char* pszUrlSent;
        const char* pszLocation;
    };
    const Case aCases[] = {
        {"/docs/a.html", "_top", true, "./docs/a.html", ""},
        {"page.html#part2", "", true, "page.html", "#part2"},
        {"http://h/a#b#c", "main", true, "http://h/a#b", "#c"},
        {"#top", "", true, "", "#top"},
        {"javascript:alert(1)", "", false, nullptr, nullptr},
        {"file:///etc/passwd#x", "", false, nullptr, nullptr},
    };
    for (const Case& c : aCases)
    {
        // A fresh fixture for each case starts with an empty navigation list, so the size check
        // counts this case alone.
        Fixture f;
        IvxAtomTable& atoms = f.c.Atoms();
        const uint16_t atomUrl = atoms.AddAtom(c.pszUrl);
        const uint16_t atomTarget = *c.pszTarget != 0 ? atoms.AddAtom(c.pszTarget) : 0;
        // The URL's atom sits in the low 16 bits and the target's in the high 16: atoms 0xC001 and
        // 0xC002 travel as 0xC002C001. A target atom of 0 means no target frame. The answer is 0
        // whether or not a navigation follows.
        EXPECT_EQ(f.Ask(AddInToAdapter::kNavigateLink, 0, uint32_t(atomUrl) | uint32_t(atomTarget) << 16), 0);
        std::string str;
        // Unlike the open and read requests, whose sender deletes the atom, a navigation hands its
        // atoms over, even when the URL is refused.
        EXPECT_FALSE(atoms.GetAtomName(atomUrl, str)) << "the adapter deletes the atoms";
        if (!c.bNavigates)
        {
            EXPECT_TRUE(f.c.aNavigations.empty()) << c.pszUrl;
            continue;
        }
        ASSERT_EQ(f.c.aNavigations.size(), 1u) << c.pszUrl;
        EXPECT_EQ(f.c.aNavigations[0][0], c.pszUrlSent);
        EXPECT_EQ(f.c.aNavigations[0][1], c.pszLocation);
        EXPECT_EQ(f.c.aNavigations[0][2], c.pszTarget);
    }
}

TEST(ZemLinkQuery, QueriesAndWriteRequestsAnswerPerTable)
{
    Fixture f;
    // The index is the query number, so query 4 answers 3. A number beyond the table answers 0, as
    // the check after the loop shows.
    const int32_t aAnswers[] = {2, 2, 1, 0, 3, 0, 0, 0};
    for (uint32_t u = 0; u < std::size(aAnswers); ++u)
        EXPECT_EQ(f.Ask(AddInToAdapter::kBrowserQueryRequest, 0, u), aAnswers[u]) << u;
    EXPECT_EQ(f.Ask(AddInToAdapter::kBrowserQueryRequest, 0, 0xFFFFFFFF), 0);
    const uint16_t atom = f.c.Atoms().AddAtom("text/plain");
    // The range includes its last message, and each one is answered with 0 instead of being left
    // unrecognised.
    for (uint32_t m = AddInToAdapter::kUrlWriteStreamFirst; m <= AddInToAdapter::kUrlWriteStreamLast; ++m)
        EXPECT_EQ(f.Ask(m, atom, atom), 0) << std::hex << m;
    f.c.Atoms().DeleteAtom(atom);
    // A message that is not the link service's own gives no value. CZEMCtrl::Handle relies on this
    // to pass such messages on to its own switch.
    EXPECT_FALSE(f.links->Request(ToAdapter::kStatusText, 0, 0).has_value());
}
