// The link add-in's requests reaching the loaded plug-in from the player's process: a read stream bound to
// the browser's stream of its URL, and links followed in the browser.
#include "Plugin/tests/testbrowser.h"
#include "Shared/fakeplayer/fakecommands.h"

#include "Bus/mapping.h"
#include "Protocol/protocol.h"

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
const std::string kWorldUrl = "http://example.org/w/castle.kvw";
const std::string kWorldBytes = "KVW world bytes of a test";

void LaunchCastle(TestBrowser& b)
{
    // Ask sends its requests by way of the player's frame, so the player has to be running before
    // a test can use it.
    b.Start();
    ASSERT_EQ(b.New({{"src", "w/castle.kvw"}, {"name", "castle"}}), NPERR_NO_ERROR);
    ASSERT_EQ(b.SetWindow(), NPERR_NO_ERROR);
    b.Stream(kWorldUrl, "x-world/x-kvw", kWorldBytes, static_cast<uint32_t>(kWorldBytes.size()));
    ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("msg 400 0 0"); })) << "no RepaintView";
}

// Has the fake player send the request to the adapter window and gives the answer.
int32_t Ask(TestBrowser& b, uint32_t message, uint16_t wParam, uint32_t lParam)
{
    const auto Answers = [&]
    {
        std::vector<std::string> a;
        // The log only grows, so the answers are collected in order. 13 is the length of
        // "addin-answer ".
        for (const auto& str : b.Log())
            if (str.rfind("addin-answer ", 0) == 0)
                a.push_back(str.substr(13));
        return a;
    };
    // Counted before the post, so the new answer is the one at index cBefore and an earlier one
    // cannot be mistaken for it.
    const size_t cBefore = Answers().size();
    // One parameter carries two values: the message in the low 16 bits and wParam in the high 16.
    // The message must therefore fit in 16 bits.
    b.Net().Post(b.Frame(), kFakeAddInRequest, message | uint32_t(wParam) << 16, lParam);
    std::vector<std::string> a;
    EXPECT_TRUE(b.PumpUntil(
        [&]
        {
            a = Answers();
            return a.size() > cBefore;
        }));
    // -1000 stands for no answer, because 0 and 1 are real ones.
    return a.size() > cBefore ? std::stoi(a[cBefore]) : -1000;
}
} // namespace

TEST(PluginLinks, ReadStreamThroughTheBrowser)
{
    TestBrowser b;
    LaunchCastle(b);
    const std::string strUrl = "http://example.org/data/r.bin";
    const uint16_t atomUrl = b.Atoms().AddAtom(strUrl);
    const auto h = static_cast<uint32_t>(Ask(b, AddInToAdapter::kUrlStreamOpenRequest, atomUrl, 0));
    b.Atoms().DeleteAtom(atomUrl);
    ASSERT_NE(h, 0u);
    ASSERT_FALSE(b.aUrls.empty());
    EXPECT_EQ(b.aUrls.back(), strUrl);

    // The bytes run from 0 to 249, so a zero byte or a value above 127 handled as text would show
    // up.
    std::string strBytes(250, '\0');
    for (size_t i = 0; i < strBytes.size(); ++i)
        strBytes[i] = static_cast<char>(i);
    b.Stream(strUrl, "application/octet-stream", strBytes, static_cast<uint32_t>(strBytes.size()));

    const uint16_t atomRequest = b.Atoms().AddAtom("100 4 " + std::to_string(h));
    EXPECT_EQ(Ask(b, AddInToAdapter::kUrlStreamReadRequest, 0, atomRequest), 250);
    CvxNamedMapping m;
    ASSERT_TRUE(m.Open(UrlReadMappingName(h), 250));
    // The explicit length is needed because the first byte is 0. EXPECT_TRUE keeps binary data out
    // of the failure message.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(m.Data()), 250) == strBytes);
    m.Close();
    // The same request again finds nothing left, so its atom must live until after this second
    // read.
    EXPECT_EQ(Ask(b, AddInToAdapter::kUrlStreamReadRequest, 0, atomRequest), 0) << "finished";
    b.Atoms().DeleteAtom(atomRequest);
    EXPECT_EQ(Ask(b, AddInToAdapter::kUrlStreamCloseRequest, 0, h), 0);
    EXPECT_EQ(Ask(b, AddInToAdapter::kBrowserQueryRequest, 0, 4), 4);
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
}

TEST(PluginLinks, NavigateLinkGoesToTheBrowserWithTheLinkBase)
{
    TestBrowser b;
    LaunchCastle(b);
    const size_t cUrls = b.aUrls.size();
    const uint16_t atomUrl = b.Atoms().AddAtom("/docs/a.html"), atomTarget = b.Atoms().AddAtom("_top");
    // The URL's atom travels in the low 16 bits and the target's in the high 16. The script link
    // below leaves the high half 0 and so names no target.
    EXPECT_EQ(Ask(b, AddInToAdapter::kNavigateLink, 0, uint32_t(atomUrl) | uint32_t(atomTarget) << 16), 1);
    ASSERT_EQ(b.aUrls.size(), cUrls + 1);
    EXPECT_EQ(b.aUrls.back(), "http://example.org/w/docs/a.html");

    const uint16_t atomScript = b.Atoms().AddAtom("javascript:alert(document.cookie)");
    EXPECT_EQ(Ask(b, AddInToAdapter::kNavigateLink, 0, atomScript), 0);
    EXPECT_EQ(b.aUrls.size(), cUrls + 1) << "a script link never reaches the browser";
    std::string str;
    // The receiver deletes a link's atoms, unlike the stream requests above, where the test
    // deletes its own.
    EXPECT_FALSE(b.Atoms().GetAtomName(atomScript, str)) << "its atom is deleted all the same";
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
}
