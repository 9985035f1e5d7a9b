// The control's http downloads through the core's fetcher, against a server of the test's own on
// 127.0.0.1: a world and a link add-in's read arrive whole and in order, failures reach the download, and a
// transfer nobody waits for any more is given up.
#include "Control/tests/testcontainer.h"
#include "support/http_server.h"

#include "Bus/mapping.h"
#include "Protocol/protocol.h"

#include <fstream>
#include <sstream>

using namespace Quillomere;
using namespace Quillomere::Testing;
using HttpTesting::CvxTestServer;
using HttpTesting::Reply;

namespace
{
// Byte i is i * 31 mod 251, so byte 1 is 31 and byte 9 is 279 - 251 = 28. The sequence repeats
// every 251 bytes, which no power-of-two block size divides, so a lost, doubled or swapped block
// shows up as a difference.
std::string Pattern(size_t c)
{
    std::string s(c, '\0');
    for (size_t i = 0; i < c; ++i)
        s[i] = static_cast<char>(i * 31 % 251);
    return s;
}

// A file that cannot be opened gives an empty string, so callers compare with a body known not to
// be empty.
std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The link add-in's side of a read: requests of up to cb bytes until the end, the bytes it got, and the
// last answer (0 at the end, -2 on failure).
std::pair<std::string, int32_t> ReadAll(ZemTestContainer& c, uint32_t h, uint32_t cb)
{
    std::string str;
    int32_t n = -1;
    // The request text is item size, item count and handle. With an item size of 1 the count is
    // the number of bytes: "1 7001 3" asks handle 3 for up to 7001.
    const std::string strRequest = "1 " + std::to_string(cb) + " " + std::to_string(h);
    c.PumpUntil(
        [&]
        {
            const uint16_t atom = c.Atoms().AddAtom(strRequest);
            // An unanswered request counts as 0 and so ends the loop like the end of the body.
            n = static_cast<int32_t>(
                c.pCtrl->Links()->Request(AddInToAdapter::kUrlStreamReadRequest, 0, atom).value_or(0));
            // Each round adds its own atom, so each round also deletes it.
            c.Atoms().DeleteAtom(atom);
            if (n > 0)
            {
                CvxNamedMapping m;
                EXPECT_TRUE(m.Open(UrlReadMappingName(h), static_cast<uint32_t>(n)));
                str.append(reinterpret_cast<const char*>(m.Data()), static_cast<size_t>(n));
            }
            // -1 means nothing has arrived yet and a positive count means more may follow, so both
            // keep pumping. If the time runs out, the caller sees that last answer instead of 0 or
            // -2.
            return n == 0 || n == -2;
        });
    return {str, n};
}

// The URL travels as an atom in the first parameter, and the atom goes again once the request has
// been answered. A result of 0 means no read was opened.
uint32_t OpenRead(ZemTestContainer& c, const std::string& strUrl)
{
    const uint16_t atom = c.Atoms().AddAtom(strUrl);
    const auto h = c.pCtrl->Links()->Request(AddInToAdapter::kUrlStreamOpenRequest, atom, 0).value_or(0);
    c.Atoms().DeleteAtom(atom);
    return h;
}
} // namespace

TEST(ZemHttp, WorldArrivesWholeAndStartsThePlayer)
{
    CvxTestServer server;
    const std::string strBody = Pattern(200000);
    server.Add("/w/castle.kvw", Reply(200, strBody));
    ZemTestContainer c;
    c.LoadParams({{"SRC", server.URL("/w/castle.kvw")}});
    ASSERT_TRUE(c.pCtrl->OnActivateInPlace());
    ASSERT_TRUE(c.PumpUntilReady()) << "no PlayerReady";
    const auto aArgv = c.Argv();
    ASSERT_FALSE(aArgv.empty());
    EXPECT_EQ(std::filesystem::path(aArgv.back()).extension(), ".kvw");
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing 200000 bytes.
    EXPECT_TRUE(ReadFile(aArgv.back()) == strBody) << "the world file differs from what was served";
}

TEST(ZemHttp, MissingWorldShowsTheError)
{
    CvxTestServer server;
    ZemTestContainer c;
    const std::string strUrl = server.URL("/w/none.kvw");
    c.LoadParams({{"SRC", strUrl}});
    ASSERT_TRUE(c.pCtrl->OnActivateInPlace());
    CvxCanvas canvas;
    canvas.Resize(600, 400);
    const std::string strError = "Error Downloading '" + strUrl + "' - World Not Found.";
    // The error is known only after the server has answered, so the drawing is repeated while the
    // bus is served, until its text matches.
    ASSERT_TRUE(c.PumpUntil([&] { return c.pCtrl->OnDraw(canvas, canvas.Bounds()).strText == strError; }));
    EXPECT_FALSE(c.pCtrl->PlayerStarted());
}

TEST(ZemHttp, LinkReadsGetTheBodyInOrderOrTheFailure)
{
    CvxTestServer server;
    const std::string strBody = Pattern(100000);
    server.Add("/data.bin", Reply(200, strBody));
    ZemTestContainer c;
    const uint32_t h = OpenRead(c, server.URL("/data.bin"));
    ASSERT_NE(h, 0u);
    // 7001 does not divide 100000: after 14 full reads, 98014 bytes, 1986 remain, so a short last
    // read is covered too.
    const auto [str, nLast] = ReadAll(c, h, 7001);
    EXPECT_EQ(nLast, 0);
    EXPECT_TRUE(str == strBody) << "read " << str.size() << " bytes of " << strBody.size();
    // The fallback of 1 makes an unanswered close fail the check instead of passing as 0.
    EXPECT_EQ(c.pCtrl->Links()->Request(AddInToAdapter::kUrlStreamCloseRequest, 0, h).value_or(1), 0u);

    // Opening succeeds even though the server lacks the path. The failure arrives with the
    // transfer, so the read and the close report it.
    const uint32_t hMissing = OpenRead(c, server.URL("/missing.bin"));
    ASSERT_NE(hMissing, 0u);
    const auto [strMissing, nMissing] = ReadAll(c, hMissing, 100);
    EXPECT_EQ(nMissing, -2);
    EXPECT_TRUE(strMissing.empty());
    EXPECT_EQ(static_cast<int32_t>(
                  c.pCtrl->Links()->Request(AddInToAdapter::kUrlStreamCloseRequest, 0, hMissing).value_or(0)),
              -2);
}

TEST(ZemHttp, ClosingAStalledReadGivesItUp)
{
    CvxTestServer server;
    HttpTesting::SvxReply stall = Reply(200, "never sent");
    stall.fStall = true;
    server.Add("/stall", stall);
    ZemTestContainer c;
    const uint32_t h = OpenRead(c, server.URL("/stall"));
    ASSERT_NE(h, 0u);
    // Waiting for the server to count the request makes sure the close meets a transfer that is
    // under way, not one still to be sent.
    ASSERT_TRUE(c.PumpUntil([&] { return server.cRequests("/stall") == 1; }));
    EXPECT_EQ(c.pCtrl->Links()->Request(AddInToAdapter::kUrlStreamCloseRequest, 0, h).value_or(1), 0u);
    EXPECT_EQ(c.pCtrl->Links()->ReadCount(), 0u);
}
