// The plug-in's DDE with the test browser and its page-script calls, against the fake player: the scheme's
// registration, a page link through WWW_OpenURL, and the script calls reaching the player.
#include "Dde/ddeobject.h"
#include "Plugin/plugin.h"
#include "Plugin/tests/testbrowser.h"

#include "Protocol/protocol.h"

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
const std::string kWorldUrl = "http://example.org/w/castle.kvw";
const std::string kWorldBytes = "KVW world bytes of a test";

// The browser's own DDE service, answering the scheme's registration with TRUE.
struct BrowserDde final : IvxDdeCallback
{
    std::vector<std::pair<std::string, std::string>> aRequests;
    bool OnConnect(const std::string&, const std::string&) override { return true; }
    void OnConnectConfirm(uint32_t, const std::string&, const std::string&) override {}
    void OnDisconnect(uint32_t) override {}
    std::optional<std::string> OnRequest(uint32_t, const std::string& strTopic,
                                         const std::string& strItem) override
    {
        aRequests.emplace_back(strTopic, strItem);
        return MakeReplyData("BL", {SvxDdeArg::Bool(true)});
    }
    uint16_t OnPoke(uint32_t, const std::string&, const std::string&, const std::string&) override
    {
        return 0;
    }
};

void LaunchCastle(TestBrowser& b)
{
    b.Start();
    ASSERT_EQ(b.New({{"src", "w/castle.kvw"}, {"name", "castle"}}), NPERR_NO_ERROR);
    ASSERT_EQ(b.SetWindow(), NPERR_NO_ERROR);
    b.Stream(kWorldUrl, "x-world/x-kvw", kWorldBytes, static_cast<uint32_t>(kWorldBytes.size()));
    ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("msg 400 0 0"); })) << "no RepaintView";
}

// The browser opens a URL of the registered scheme: a WWW_OpenURL request to the plug-in's server.
bool OpenUrl(TestBrowser& b, const std::string& strUrl)
{
    CvxDdeInstance client(b.Bus(), b.Bus(), DdeLinksOverBus(b.Bus()), nullptr);
    const uint32_t hConv = client.Connect("TEMBRAX1", "WWW_OpenURL");
    if (hConv == 0)
        return false;
    const std::string strItem =
        BuildArgumentText("QCS,QCS,DW,DW,QCS,QCS,CS",
                          {SvxDdeArg::Text(strUrl), SvxDdeArg::Text(""), SvxDdeArg::Number(0xFFFFFFFF)});
    const bool fAnswered = client.Request(hConv, strItem, std::chrono::seconds(20)).has_value();
    client.Disconnect(hConv);
    return fAnswered;
}

struct Observer final : IvxTembraxObserver
{
    int cBeforeFirstFrame = 0;
    void OnBeforeFirstFrame() override { ++cBeforeFirstFrame; }
};
} // namespace

TEST(PluginDde, RegistersTheSchemeWithTheBrowser)
{
    TestBrowser b;
    BrowserDde browser;
    {
        CvxDdeInstance netscape(b.Bus(), b.Bus(), DdeLinksOverBus(b.Bus()), &browser);
        netscape.RegisterService("NETSCAPE");
        b.Start();
        b.shutdown(); // a second shutdown, the browser's own at the end, finds nothing left
        b.PumpUntil([] { return true; });
    }
    const std::vector<std::pair<std::string, std::string>> aExpected = {
        {"WWW_RegisterProtocol", "\"TEMBRAX1\",\"quillomere\""},
        {"WWW_UnRegisterProtocol", "\"TEMBRAX1\",\"quillomere\""}};
    EXPECT_EQ(browser.aRequests, aExpected);
}

TEST(PluginDde, PageLinkReachesTheLaunchedPlayer)
{
    TestBrowser b;
    LaunchCastle(b);
    ASSERT_TRUE(OpenUrl(b,
                        "quillomere:castle.SetTrigger('front door',3);castle.Jump(1);castle.SetCounter(1,10);"
                        "moat.SetCounter(2,2);castle.SetCounter(5)"));
    ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("msg 405 5 0"); }));
    std::vector<std::string> aPosts;
    std::string strObject;
    for (const auto& str : b.Log())
        if (str.rfind("msg 404 ", 0) == 0 || str.rfind("msg 405 ", 0) == 0)
        {
            aPosts.push_back(str.rfind("msg 404 3 ", 0) == 0 ? "msg 404 3" : str);
            if (str.rfind("msg 404 3 ", 0) == 0)
                b.Atoms().GetAtomName(static_cast<uint16_t>(std::stoul(str.substr(10))), strObject);
        }
    EXPECT_EQ(aPosts, (std::vector<std::string>{"msg 404 3", "msg 405 1 10", "msg 405 5 0"}));
    EXPECT_EQ(strObject, "front door");
    // A link naming another embedding, or a prefix of this one, reaches nobody.
    ASSERT_TRUE(OpenUrl(b, "quillomere:cast.SetCounter(9,9);castle2.SetCounter(9,9)"));
    b.PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(b.Logged("msg 405 9 9"));
}

TEST(PluginScript, CallsReachThePlayer)
{
    TestBrowser b;
    LaunchCastle(b);
    auto* pInst = static_cast<PluginInstance*>(b.npp.pdata);
    ASSERT_NE(pInst, nullptr);
    ASSERT_TRUE(pInst->pScript);
    CvxPageScript& script = *pInst->pScript;

    script.SetCounter(2, 7);
    script.ModCounter(2, 5);
    EXPECT_EQ(script.GetCounter(2), 12);
    EXPECT_EQ(script.GetStringProperty("door", "colour"), "door.colour");
    std::array<int32_t, 1> x{}, y{}, z{};
    std::array<float, 1> rx{}, ry{}, rz{};
    script.GetEntityPosition(5, x, y, z, rx, ry, rz);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(y[0], 2);
    EXPECT_EQ(z[0], 3);
    EXPECT_EQ(ry[0], 90.0f);

    // The player is ready already: Advise reports the first frame now, once.
    Observer o;
    script.Advise(&o);
    script.Advise(&o);
    EXPECT_EQ(o.cBeforeFirstFrame, 1);
    script.Advise(nullptr);
}
