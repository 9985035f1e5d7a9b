// The plug-in's DDE servers against a browser played on the same bus: the scheme's registration, the
// answers to the browser's requests and pokes, and WWW_OpenURL running a page link on a launched player.
#include "Dde/ddeobject.h"

#include "Dde/pagelinks.h"
#include "Protocol/protocol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>

using namespace Quillomere;

namespace
{
constexpr std::chrono::milliseconds kWait{10000};

// The browser's side: the service "NETSCAPE", answering the registration topics with TRUE.
struct Browser final : IvxDdeCallback
{
    std::vector<std::pair<std::string, std::string>> aRequests; // topic, item
    // cConfirmed counts the conversations opened with this browser and cDisconnected those ended
    // from the other side, so a test can tell connecting from asking.
    size_t cConfirmed = 0, cDisconnected = 0;
    bool fAnswer = true;
    bool OnConnect(const std::string&, const std::string&) override { return true; }
    void OnConnectConfirm(uint32_t, const std::string&, const std::string&) override { ++cConfirmed; }
    void OnDisconnect(uint32_t) override { ++cDisconnected; }
    std::optional<std::string> OnRequest(uint32_t, const std::string& strTopic,
                                         const std::string& strItem) override
    {
        // Topic and item are recorded before the answer is made, so a refused request is counted
        // as well.
        aRequests.emplace_back(strTopic, strItem);
        return MakeReplyData("BL", {SvxDdeArg::Bool(fAnswer)});
    }
    uint16_t OnPoke(uint32_t, const std::string&, const std::string&, const std::string&) override
    {
        return 0;
    }
};

// Serves what is waiting on the bus for this thread, as the browser's message loop would.
void Pump(CvxMessageBus& bus)
{
    // Runs until the queue is empty, so messages posted by a handler during Dispatch are served
    // too. Tests call it before they check the far end of a conversation, which learns of a
    // disconnect only through the bus.
    SvxMessage msg;
    while (bus.Peek(msg, true))
        bus.Dispatch(msg);
}

std::string MakeTempFolder()
{
    // mkdtemp writes the folder's final name over the six X characters in place, so the string
    // itself is the result.
    std::string strTemplate = testing::TempDir() + "/ddeobjectXXXXXX";
    EXPECT_NE(mkdtemp(strTemplate.data()), nullptr);
    return strTemplate;
}

struct Fixture
{
    // The order of the members matters: dde is built from bus and strTemp and its callback fills
    // aUrls, so all three come before it and are destroyed after it. The bus also serves as the
    // atom table.
    CvxMessageBus bus;
    std::string strTemp = MakeTempFolder();
    std::vector<std::string> aUrls;
    CvxPluginDde dde{bus, bus, DdeLinksOverBus(bus), [this](const std::string& s) { aUrls.push_back(s); },
                     strTemp};
    ~Fixture() { std::filesystem::remove_all(strTemp); }
};

// The browser asks the plug-in's server on the topic.
std::optional<std::string> BrowserRequest(CvxMessageBus& bus, const std::string& strService,
                                          const char* pszTopic, const std::string& strItem)
{
    // A fresh instance without a callback acts purely as a client. A connect that nobody answers
    // and a request that gets no data both come back as nullopt, so tests of a missing answer do
    // not tell the two apart.
    CvxDdeInstance client(bus, bus, DdeLinksOverBus(bus), nullptr);
    const uint32_t hConv = client.Connect(strService, pszTopic);
    if (hConv == 0)
        return std::nullopt;
    auto reply = client.Request(hConv, strItem, kWait);
    client.Disconnect(hConv);
    return reply;
}

uint16_t BrowserPoke(CvxMessageBus& bus, const char* pszTopic, const std::string& strItem)
{
    CvxDdeInstance client(bus, bus, DdeLinksOverBus(bus), nullptr);
    const uint32_t hConv = client.Connect("TEMBRAX1", pszTopic);
    // 0xFFFF stands for a failed connect. It differs from 0, the result of a poke that is not
    // acknowledged, so a row expecting 0 also shows that the server was reached.
    if (hConv == 0)
        return 0xFFFF;
    const uint16_t u = client.Poke(hConv, strItem, {}, kWait);
    client.Disconnect(hConv);
    return u;
}
} // namespace

TEST(PluginDde, ObjectsNamesAndTheSharedTable)
{
    Fixture f;
    EXPECT_FALSE(f.dde.HasTopicTable());
    CDDEObject& a = f.dde.CreateObject();
    EXPECT_EQ(a.ServerName(), "TEMBRAX1");
    EXPECT_TRUE(f.dde.HasTopicTable());
    CDDEObject& b = f.dde.CreateObject();
    EXPECT_EQ(b.ServerName(), "TEMBRAX2");
    EXPECT_TRUE(f.dde.Instance().HasService("tembrax2"));
    f.dde.DeleteObject(a);
    EXPECT_TRUE(f.dde.HasTopicTable());
    EXPECT_FALSE(f.dde.Instance().HasService("TEMBRAX1"));
    // The count went down to 1, but "TEMBRAX2" is still served: the new object does not take its name.
    CDDEObject& c = f.dde.CreateObject();
    EXPECT_EQ(c.ServerName(), "TEMBRAX3");
    f.dde.DeleteObject(b);
    f.dde.DeleteObject(c);
    EXPECT_FALSE(f.dde.HasTopicTable());
    // With no object left the numbering starts again at 1.
    EXPECT_EQ(f.dde.CreateObject().ServerName(), "TEMBRAX1");
}

TEST(PluginDde, RegistersAndUnregistersTheScheme)
{
    Fixture f;
    CDDEObject& object = f.dde.CreateObject();
    // Nobody serves "NETSCAPE" yet, so this false means no answer; the false further down is the
    // browser's own answer.
    EXPECT_FALSE(f.dde.RegisterScheme(object)); // no browser answers

    // Declared before the instance that holds a pointer to it, so it outlives that instance.
    Browser browser;
    CvxDdeInstance netscape(f.bus, f.bus, DdeLinksOverBus(f.bus), &browser);
    netscape.RegisterService("NETSCAPE");
    EXPECT_TRUE(f.dde.RegisterScheme(object));
    ASSERT_EQ(browser.aRequests.size(), 1u);
    EXPECT_EQ(browser.aRequests[0].first, "WWW_RegisterProtocol");
    EXPECT_EQ(browser.aRequests[0].second, "\"TEMBRAX1\",\"quillomere\"");
    // The conversation was ended at both ends.
    Pump(f.bus);
    EXPECT_EQ(f.dde.ConversationCount(), 0u);
    EXPECT_TRUE(object.Conversations().empty());
    EXPECT_EQ(netscape.Conversations(), 0u);
    EXPECT_EQ(browser.cDisconnected, 1u);

    browser.fAnswer = false;
    // The request count going to 2 shows that the browser was asked and that the false is its
    // reply, not a failed connect.
    EXPECT_FALSE(f.dde.UnregisterScheme(object)); // the browser's answer is the result
    ASSERT_EQ(browser.aRequests.size(), 2u);
    EXPECT_EQ(browser.aRequests[1].first, "WWW_UnRegisterProtocol");
    EXPECT_EQ(browser.aRequests[1].second, "\"TEMBRAX1\",\"quillomere\"");
    Pump(f.bus);
    EXPECT_EQ(netscape.Conversations(), 0u);
}

TEST(PluginDde, OpenUrlRunsThePageLinkOnThePlayer)
{
    CvxMessageBus bus;
    std::vector<SvxMessage> aFrameMessages;
    std::string strObject;
    // The window stands in for a player's frame. It reads the atom's name while handling the
    // message, when the relay still holds the atom; the relay frees it with the frame.
    const uint32_t hwndFrame = bus.CreateWindow(
        [&](const SvxMessage& msg, const SvxCopyData*)
        {
            aFrameMessages.push_back(msg);
            if (msg.message == ToPlayer::kSetTrigger)
                bus.GetAtomName(static_cast<uint16_t>(msg.lParam), strObject);
            return 0u;
        },
        false);
    CvxPageLinkRelay relay(bus, [&](uint32_t hwnd, uint32_t m, uint32_t w, uint32_t l)
                           { return bus.Post(hwnd, m, w, l); });
    relay.AddFrame(hwndFrame, "castle");
    // The callback refers to the relay, so dde is declared after it and destroyed before it. No
    // temporary folder is needed, as this test never asks for a viewer.
    CvxPluginDde dde(bus, bus, DdeLinksOverBus(bus), [&](const std::string& s) { relay.RunPageCommands(s); },
                     {});
    dde.CreateObject();

    // The URL goes in double quotes, which keep its own commas from splitting the item, while the
    // object inside it uses the single quotes of page links. The empty braces are values left out.
    const std::string strItem = BuildArgumentText(
        "QCS,QCS,DW,DW,QCS,QCS,CS",
        {SvxDdeArg::Text("quillomere:castle.SetTrigger('front door',3);castle.SetCounter(1,10)"),
         SvxDdeArg::Text(""),
         SvxDdeArg::Number(0xFFFFFFFF),
         SvxDdeArg::Number(0),
         {},
         {},
         {}});
    // Taken before the request, so the comparison with the reply holds even when the second
    // changes in between.
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    const auto reply = BrowserRequest(bus, "TEMBRAX1", "WWW_OpenURL", strItem);
    ASSERT_TRUE(reply);
    EXPECT_GE(ReadReplyData("DW", *reply)[0].u, before); // the time in seconds

    // The relay posts its commands to the frame's window, so both have arrived only once the bus
    // is served. They are expected in the order they have in the link.
    Pump(bus);
    ASSERT_EQ(aFrameMessages.size(), 2u);
    EXPECT_EQ(aFrameMessages[0].message, ToPlayer::kSetTrigger);
    EXPECT_EQ(aFrameMessages[0].wParam, 3u);
    EXPECT_EQ(strObject, "front door");
    EXPECT_EQ(aFrameMessages[1].message, ToPlayer::kSetCounter);
    EXPECT_EQ(aFrameMessages[1].wParam, 1u);
    EXPECT_EQ(aFrameMessages[1].lParam, 10u);
    EXPECT_EQ(dde.ConversationCount(), 0u); // the browser's conversation ended with its disconnect
    bus.DestroyWindow(hwndFrame);
}

TEST(PluginDde, RequestTable)
{
    Fixture f;
    // The first object is served as "TEMBRAX1", the name the requests below address.
    f.dde.CreateObject();
    EXPECT_EQ(BrowserRequest(f.bus, "TEMBRAX1", "WWW_Alert", "\"Oops\",1,0"),
              MakeReplyData("DW", {SvxDdeArg::Number(0)}));
    // The length is given because a string built from "\0\0" alone would end at the first null and
    // be empty. Two zero bytes are the FALSE of a "BL" reply.
    EXPECT_EQ(BrowserRequest(f.bus, "TEMBRAX1", "WWW_MakingProgress", "1,\"loading\",50"),
              std::string("\0\0", 2)); // always lets the browser go on
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    const auto begin = BrowserRequest(f.bus, "TEMBRAX1", "WWW_BeginProgress", "1,\"x\"");
    ASSERT_TRUE(begin);
    EXPECT_EQ(begin->size(), 4u);
    EXPECT_GE(ReadReplyData("DW", *begin)[0].u, before);

    const auto viewer =
        BrowserRequest(f.bus, "TEMBRAX1", "WWW_QueryViewer", "\"http://a/b.zem\",\"x-world/x-zem\"");
    ASSERT_TRUE(viewer);
    const std::string strPath = ReadReplyData("QCS", *viewer)[0].str;
    // rfind limited to position 0 tests the start of the path only: the test's folder, then the
    // prefix "nstest". The rest of the name is left open.
    EXPECT_EQ(strPath.rfind(f.strTemp + "/nstest", 0), 0u) << strPath;
    struct stat st
    {
    };
    ASSERT_EQ(stat(strPath.c_str(), &st), 0); // reserved, so nobody else can plant a file there
    // The mask drops the file type bits from st_mode; what remains must be read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Items that do not scan get the same answers.
    EXPECT_EQ(BrowserRequest(f.bus, "TEMBRAX1", "WWW_Alert", "\"no end,x"),
              MakeReplyData("DW", {SvxDdeArg::Number(0)}));
    EXPECT_EQ(BrowserRequest(f.bus, "TEMBRAX1", "WWW_MakingProgress", "x,,"), std::string("\0\0", 2));

    // Topics outside the table get no data; the server takes any topic.
    EXPECT_FALSE(BrowserRequest(f.bus, "TEMBRAX1", "WWW_Activate", "1,0"));
    EXPECT_FALSE(BrowserRequest(f.bus, "TEMBRAX1", "Anything", "1"));
    // Another service is not ours: nobody answers the connect.
    EXPECT_FALSE(BrowserRequest(f.bus, "TEMBRAX2", "WWW_Alert", "\"x\",1,0"));
    // Service and topic are both found without regard to case.
    EXPECT_TRUE(BrowserRequest(f.bus, "tembrax1", "www_alert", "\"x\",1,0"));
    // A request on a conversation the plug-in does not know.
    EXPECT_FALSE(f.dde.OnRequest(0x7777, "WWW_Alert", "\"x\",1,0"));
}

TEST(PluginDde, QueryViewerWithoutAFolderGivesTheFallbackName)
{
    CvxMessageBus bus;
    // No file can be reserved in a folder that does not exist, so the answer is the fixed name.
    // The URL callback may be empty because no WWW_OpenURL is sent here.
    CvxPluginDde dde(bus, bus, DdeLinksOverBus(bus), {}, "/nonexistent-folder/for-this-test");
    dde.CreateObject();
    const auto viewer = BrowserRequest(bus, "TEMBRAX1", "WWW_QueryViewer", "\"u\",\"m\"");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(ReadReplyData("QCS", *viewer)[0].str, "\\delme.nst");
}

TEST(PluginDde, PokeTable)
{
    Fixture f;
    f.dde.CreateObject();
    struct Case
    {
        const char* pszTopic;
        const char* pszItem;
        uint16_t uAck;
    };
    // The first five rows give each acknowledged topic an item that scans. The last two poke
    // topics that the plug-in answers only as requests, and so expect 0.
    const Case aCases[] = {
        {"WWW_EndProgress", "1", kDdeAck},
        {"WWW_SetProgressRange", "1,100", kDdeAck},
        {"WWW_URLEcho", "\"u\",\"m\",1,\"r\"", kDdeAck},
        {"WWW_ViewDocFile", "\"f\",\"u\",\"m\",1", kDdeAck},
        {"WWW_WindowChange", "1,2,3,4,5,6", kDdeAck},
        // Items that do not scan are acknowledged all the same.
        {"WWW_SetProgressRange", ",", kDdeAck},
        {"WWW_URLEcho", "\"unterminated,1", kDdeAck},
        {"WWW_WindowChange", "x,,\\\",", kDdeAck},
        {"WWW_Alert", "\"x\",1,0", 0},
        {"WWW_OpenURL", "\"quillomere:a.SetCounter(1,1)\"", 0},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(BrowserPoke(f.bus, c.pszTopic, c.pszItem), c.uAck) << c.pszTopic;
    EXPECT_TRUE(f.aUrls.empty()); // a poke of OpenURL runs nothing
    // Called directly with a handle that belongs to no conversation: even a topic from the table
    // then gets 0.
    EXPECT_EQ(f.dde.OnPoke(0x7777, "WWW_EndProgress", "1", {}), 0u);
}

TEST(PluginDde, DeletingAnObjectEndsItsConversations)
{
    Fixture f;
    CDDEObject& object = f.dde.CreateObject();
    CvxDdeInstance client(f.bus, f.bus, DdeLinksOverBus(f.bus), nullptr);
    const uint32_t hConv = client.Connect("TEMBRAX1", "WWW_Alert");
    ASSERT_NE(hConv, 0u);
    // The connect has already been confirmed to the plug-in, which now keeps the conversation
    // under the object that owns the service.
    EXPECT_EQ(f.dde.ConversationCount(), 1u);
    f.dde.DeleteObject(object);
    // The plug-in's side is gone as soon as DeleteObject returns; the client's side still has to
    // receive the message.
    EXPECT_EQ(f.dde.ConversationCount(), 0u);
    // The browser's end hears the terminate.
    Pump(f.bus);
    EXPECT_FALSE(client.IsConversation(hConv));
    EXPECT_FALSE(client.Request(hConv, "\"x\",1,0", kWait));
}

TEST(PluginDde, RegistrationAsksOnlyTheFirstOfSeveralBrowsers)
{
    Fixture f;
    CDDEObject& object = f.dde.CreateObject();
    Browser first, second;
    CvxDdeInstance a(f.bus, f.bus, DdeLinksOverBus(f.bus), &first);
    CvxDdeInstance b(f.bus, f.bus, DdeLinksOverBus(f.bus), &second);
    // The two spellings check that a service is matched without regard to case, so both browsers
    // answer the connect.
    a.RegisterService("NETSCAPE");
    b.RegisterService("netscape");
    EXPECT_TRUE(f.dde.RegisterScheme(object));
    Pump(f.bus);
    // The sum is checked because the test does not depend on which browser comes first on the bus.
    EXPECT_EQ(first.aRequests.size() + second.aRequests.size(), 1u);
    EXPECT_EQ(first.cConfirmed, 1u); // both answered the initiate ...
    EXPECT_EQ(second.cConfirmed, 1u);
    EXPECT_EQ(a.Conversations() + b.Conversations(), 0u); // ... and both conversations are ended
    EXPECT_EQ(f.dde.ConversationCount(), 0u);
}
