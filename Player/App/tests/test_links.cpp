// Links of the player: the link properties of a property text, the base in front of rooted links, the links
// read up an object's parents, the per-frame handling of a clicked or hovered object with its menu, and the
// service records that reach the link add-in.
#include "App/tests/player_fixture.h"

#include "App/links.h"
#include "App/mainframe.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/worldbuilder.h"
#include "LinkHook/linkservice.h"

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

// Checks links from their text form up to the calls they cause. The first tests feed strings
// straight to the parser and the URL builder. The PlayerLinks tests build a small world, swap the
// link add-in for a recorder and start the player, then set an object's trigger word, call
// FollowObjectLink and compare the recorded calls with what the user interface shows. The
// recorder's log and its answer are shared by the fixture, and StartWorld empties the log last, so
// a test sees just its own calls. The last test keeps the real add-in instead.
TEST(LinkProperties, AreReadFromTheirKeywords)
{
    struct Case
    {
        const char* pszText;
        const char *pszAnchor, *pszTarget, *pszDescription; // null: not found
    };
    // A keyword counts as found even when its value is missing: "WWWAnchor" alone gives an empty
    // anchor, and a description without an opening quote gives an empty description. A missing
    // closing quote lets the description run to the end of the text.
    const Case cases[] = {
        {"WWWAnchor   http://a/b.html WWWTarget main", "http://a/b.html", "main", nullptr},
        {"colour red WWWDesc \"The red door\" WWWAnchor /door", "/door", nullptr, "The red door"},
        {"WWWDesc no quote here", nullptr, nullptr, ""},
        {"WWWDesc \"runs to the end", nullptr, nullptr, "runs to the end"},
        {"WWWAnchor", "", nullptr, nullptr},
        {"nothing of links", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        const SvxLinkProperties p = ParseLinkProperties(c.pszText);
        // The flags are compared apart from the texts because an empty text alone cannot tell a
        // keyword without a value from an absent one.
        EXPECT_EQ(p.fAnchor, c.pszAnchor != nullptr) << c.pszText;
        EXPECT_EQ(p.fTarget, c.pszTarget != nullptr) << c.pszText;
        EXPECT_EQ(p.fDescription, c.pszDescription != nullptr) << c.pszText;
        EXPECT_EQ(p.strAnchor, c.pszAnchor ? c.pszAnchor : "") << c.pszText;
        EXPECT_EQ(p.strTarget, c.pszTarget ? c.pszTarget : "") << c.pszText;
        EXPECT_EQ(p.strDescription, c.pszDescription ? c.pszDescription : "") << c.pszText;
    }
    // A link keeps at most 255 characters.
    EXPECT_EQ(ParseLinkProperties("WWWAnchor " + std::string(400, 'x')).strAnchor.size(), 255u);
}

TEST(LinkUrls, RootedLinksGetTheBase)
{
    struct Case
    {
        const char *pszLink, *pszUrl;
    };
    // Either kind of slash at the start makes a link rooted. The base is put in front as it
    // stands, so "\docs\a.html" keeps its backslashes. Links with a scheme, relative links and the
    // empty link stay unchanged.
    const Case cases[] = {
        {"/docs/a.html", "http://host/world/docs/a.html"},
        {"\\docs\\a.html", "http://host/world\\docs\\a.html"},
        {"http://other/x.html", "http://other/x.html"},
        {"mailto:me@host", "mailto:me@host"},
        {"relative.html", "relative.html"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeLinkUrl(c.pszLink, "http://host/world"), c.pszUrl) << c.pszLink;
}

// A recording link add-in in place of the real one: each call's code and record.
struct SvxServiceCall
{
    int32_t iCode;
    std::vector<uint8_t> ab;
    std::string Text(uint32_t iField) const
    {
        // The reader is given a writable pointer, which this const method cannot get from ab, so
        // it works on a copy.
        std::vector<uint8_t> copy = ab;
        return CvxLinkRecordReader(copy.data(), uint32_t(copy.size())).Text(iField).value_or("<none>");
    }
};

class PlayerLinks : public PlayerAppTest
{
protected:
    // A world whose group 1 carries the link and the child 2 only a description; object 3 has text without
    // links and no linked parent; object 4 has no text.
    // With plug-in switches (empty: stand-alone) the player is the child of an adapter window of the test's.
    void StartWorld(const std::string& strPluginSwitches,
                    const std::string& strGroupText = "WWWAnchor /page.html "
                                                      "WWWTarget frame1 "
                                                      "WWWDesc \"The group\"")
    {
        WorldBuilder builder;
        builder.Root().strName = "links";
        auto text = [](const std::string& str)
        {
            ByteVector ab;
            PutText(ab, str);
            return ab;
        };
        // The second argument of Add is the parent: 2 and 4 hang under the group 1, while 1 and 3
        // are at the top with parent 0.
        builder.Add(1, 0, "group").subs.push_back({kSubText, text(strGroupText)});
        builder.Add(2, 1, "child").subs.push_back({kSubText, text("colour blue WWWDesc \"The child\"")});
        builder.Add(3, 0, "plain").subs.push_back({kSubText, text("no links at all")});
        builder.Add(4, 1, "bare");
        std::string strError;
        const std::string strFolder = temp.File("links");
        ASSERT_TRUE(builder.WriteSet(strFolder, strError)) << strError;
        Make();
        // Replaces the whole add-in table after Make and before InitInstance, so calls made during
        // the start already reach the recorder.
        app->AddIns() = {{kLinkAddInName, [this](int32_t iCode, uint8_t* pb, uint32_t cb)
                          {
                              // The bytes are copied because the record is the caller's memory and
                              // is examined after the call has returned.
                              calls.push_back({iCode, std::vector<uint8_t>(pb, pb + cb)});
                              return iAnswer;
                          }}};
        std::string strLine = strFolder;
        if (!strPluginSwitches.empty() || fPlugin)
        {
            const uint32_t hwnd = bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 0u; });
            // The folder is appended directly to the switches, so non-empty switches must end with
            // a space, as "/16bit " does.
            strLine = "/plugin:" + std::to_string(hwnd) + " " + strPluginSwitches + strFolder;
        }
        ASSERT_TRUE(app->InitInstance(strLine));
        // The plug-in start is the engine start's.
        calls.clear();
    }
    EngineState& State() { return app->Engine().State(); }
    uint16_t Trigger(uint32_t u)
    {
        // The trigger is a 16-bit word in the object's head inside the engine's arena. The host
        // address is looked up anew at each use rather than kept.
        return LoadU16(State().arena.Host(State().ObjectHead(u)) + ObjectHead::kTrigger);
    }
    void SetTrigger(uint32_t u, uint16_t w)
    {
        StoreU16(State().arena.Host(State().ObjectHead(u)) + ObjectHead::kTrigger, w);
    }

    std::vector<SvxServiceCall> calls;
    // Read at the moment of each call, so a test can change the add-in's answer between two calls.
    int32_t iAnswer = 1;
    bool fPlugin = false;
};

TEST_F(PlayerLinks, AnObjectFollowsItsParentsAnchorWithTheNearestDescriptionReplaced)
{
    StartWorld("");
    struct Case
    {
        uint32_t uObject;
        int32_t iFound;
        // Object 4 finds nothing although its parent has an anchor: without a text of its own, the
        // search does not climb. Object 3 has a text but no linked parent.
        const char *pszLink, *pszTarget, *pszDescription;
    };
    // The child's own description is replaced by its parent's, which lies higher.
    const Case cases[] = {
        {1, 1, "/page.html", "frame1", "The group"},
        {2, 1, "/page.html", "frame1", "The group"},
        {3, 0, "", "", ""},
        {4, 0, "", "", ""},
    };
    for (const Case& c : cases)
    {
        // The fields start out filled to show that a search without a result empties them instead
        // of leaving old values behind.
        SvxObjectLink link{"stale", "stale", "stale"};
        EXPECT_EQ(ReadObjectLink(State(), c.uObject, "", link), c.iFound) << c.uObject;
        EXPECT_EQ(link.strLink, c.pszLink) << c.uObject;
        EXPECT_EQ(link.strTarget, c.pszTarget) << c.uObject;
        EXPECT_EQ(link.strDescription, c.pszDescription) << c.uObject;
    }
    SvxObjectLink link;
    // The base is applied to the link that was found, here the parent's "/page.html", and not to
    // the text of the object asked about.
    ReadObjectLink(State(), 2, "http://base", link);
    EXPECT_EQ(link.strLink, "http://base/page.html");
}

TEST_F(PlayerLinks, AClickedObjectFollowsItsLinkOnceTheButtonIsUp)
{
    StartWorld("/base:http://site ");
    CvxViewLinks& links = app->View().Links();
    SetTrigger(2, kTriggerClicked | kTriggerHover);
    // While the button is down the click waits.
    links.FollowObjectLink(2, true, {5, 5});
    EXPECT_TRUE(calls.empty());
    // The first call used up the hover bit but left the clicked bit, which is how the click
    // survives until a later call sees the button up. That call then clears the word to 0.
    EXPECT_EQ(Trigger(2), kTriggerClicked);
    links.FollowObjectLink(2, false, {5, 5});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].iCode, LinkCode::kFollowLink);
    EXPECT_EQ(calls[0].Text(0), "http://site/page.html");
    EXPECT_EQ(calls[0].Text(1), "frame1");
    EXPECT_EQ(Trigger(2), 0);
    // The hover feedback: the link cursor, the description in the status line and the tooltip.
    EXPECT_EQ(ui.Cursor().eKind, EvxCursorKind::Resource);
    EXPECT_EQ(ui.PaneText(0), "The group");
    EXPECT_EQ(links.ToolTipText(), "The group");
    // The hit value packs the point with y in the high word and x in the low word, and sets the
    // top bit: 9 << 16 is 0x00090000, plus 7 is 0x00090007, with 0x80000000 it is 0x80090007. The
    // 64-bit cast keeps it positive, apart from the -1 that means no tooltip.
    EXPECT_EQ(links.ToolHitTest({7, 9}), int64_t(0x80090007));
    // Leaving the link: the engine's cursor, the idle message, no tooltip.
    links.FollowObjectLink(3, false, {5, 5});
    EXPECT_EQ(ui.Cursor().eKind, EvxCursorKind::Arrow);
    EXPECT_EQ(ui.PaneText(0), kIdleMessage);
    EXPECT_EQ(links.ToolHitTest({7, 9}), -1);
}

TEST_F(PlayerLinks, AnEmptyTargetBecomesTheCurrentFrame)
{
    // This text has no WWWTarget, so the target read from it is empty and the default has to come
    // from the follow itself.
    StartWorld("", "WWWAnchor http://x/y.html");
    SetTrigger(1, kTriggerClicked);
    app->View().Links().FollowObjectLink(1, false, {0, 0});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text(0), "http://x/y.html");
    EXPECT_EQ(calls[0].Text(1), "_current");
}

TEST_F(PlayerLinks, TheLinkMenuOffersOpenANewWindowAndCopy)
{
    struct Case
    {
        const char* pszSwitches;
        int32_t iChoice;
        bool fNewWindowGrayed;
        const char* pszTarget; // of the follow, null: none
    };
    // A grayed entry must do nothing even if its number comes back as the choice, which the
    // "/16bit " case checks. Choice 0 stands for a menu closed without choosing.
    const Case cases[] = {
        {"", kLinkCommandOpen, false, "frame1"},
        {"", kLinkCommandOpenNew, false, "_blank"},
        {"/16bit ", kLinkCommandOpenNew, true, nullptr},
        {"", kLinkCommandCopy, false, nullptr},
        {"", 0, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh player and user interface, so the menu count of 1 and the empty
        // clipboard below are not affected by the case before. The old player is destroyed before
        // its user interface is replaced.
        app.reset();
        ui = CvxHeadlessFrameUi();
        calls.clear();
        StartWorld(c.pszSwitches);
        // The choice has to be queued first, because the menu opens and takes its answer inside
        // FollowObjectLink.
        ui.QueueMenuChoice(c.iChoice);
        SetTrigger(1, kTriggerLinkMenu);
        app->View().Links().FollowObjectLink(1, false, {30, 40});
        // The request is used up whatever was chosen, so the menu does not open again on the next
        // frame.
        EXPECT_EQ(Trigger(1), 0);
        ASSERT_EQ(ui.Menus().size(), 1u) << c.iChoice;
        const auto& items = ui.Menus()[0].aItems;
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].strText, "Open (The group)");
        EXPECT_EQ(items[0].iId, kLinkCommandOpen);
        EXPECT_EQ(items[1].iId, kLinkCommandOpenNew);
        EXPECT_EQ(items[1].fGrayed, c.fNewWindowGrayed);
        EXPECT_EQ(items[2].iId, kLinkCommandCopy);
        EXPECT_EQ(ui.Menus()[0].pt, (SvxPoint{30, 40}));
        if (c.pszTarget)
        {
            ASSERT_EQ(calls.size(), 1u) << c.iChoice;
            EXPECT_EQ(calls[0].Text(0), "/page.html");
            EXPECT_EQ(calls[0].Text(1), c.pszTarget);
        }
        else
            EXPECT_TRUE(calls.empty()) << c.iChoice;
        // Copying takes the link itself, without the target or the description.
        EXPECT_EQ(ui.ClipboardText(), c.iChoice == kLinkCommandCopy ? "/page.html" : "") << c.iChoice;
    }
}

TEST_F(PlayerLinks, AHoverCommandInTheControlTableLimitsFeedbackToMarkedObjects)
{
    StartWorld("");
    // A control table of one region whose first word is the hover command.
    const EAddr table = EngineAlloc(State().arena, 2 + kClickRegionLength);
    // The host address is taken after the allocation, and the block is zeroed so that just the two
    // values stored below are set.
    uint8_t* pb = State().arena.Host(table);
    std::fill(pb, pb + 2 + kClickRegionLength, 0);
    StoreU16(pb, 1);
    // The region starts after the 2-byte count, and its command lies 8 bytes into it, so at offset
    // 10 of the table.
    StoreU32(pb + 2 + 8, uint32_t(kHoverOnlyMarkedWord));
    State().input.controlTable = table;
    // Object 1 has a link but no hover bit yet, so with this table it gives no feedback. Once
    // marked it does, and the bit is cleared by that call.
    app->View().Links().FollowObjectLink(1, false, {0, 0});
    EXPECT_NE(ui.PaneText(0), "The group");
    SetTrigger(1, kTriggerHover);
    app->View().Links().FollowObjectLink(1, false, {0, 0});
    EXPECT_EQ(ui.PaneText(0), "The group");
    EXPECT_EQ(Trigger(1), 0);
    State().input.controlTable = kNullAddr;
}

TEST_F(PlayerLinks, UrlStreamsOfTheEngineGoThroughTheAddInsRecords)
{
    StartWorld("");
    ShellServices& shell = *app->Shell();
    iAnswer = 0;
    // The add-in's 0 is the engine's "no stream".
    EXPECT_EQ(shell.UrlStreamOpen("http://host/f.txt", "ru"), -1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].iCode, LinkCode::kOpenStream);
    EXPECT_EQ(calls[0].Text(0), "http://host/f.txt");
    EXPECT_EQ(calls[0].Text(1), "ru");
    // From here on the add-in's answer is passed back unchanged as the result of the read and of
    // the getc.
    iAnswer = 2;
    uint8_t ab[6] = {};
    EXPECT_EQ(shell.UrlStreamRead(ab, 3, 2, 77), 2);
    ASSERT_EQ(calls.size(), 2u);
    const std::vector<uint8_t>& read = calls[1].ab;
    // The record is a header of four 32-bit words followed by room for the data: 3 * 2 = 6 bytes
    // after the 16 of the header, 22 in all. The words are 16, the item size, the item count and
    // the stream.
    ASSERT_EQ(read.size(), 16u + 6u);
    EXPECT_EQ(LoadU32(read.data()), 16u);
    EXPECT_EQ(LoadU32(read.data() + 4), 3u);
    EXPECT_EQ(LoadU32(read.data() + 8), 2u);
    EXPECT_EQ(LoadU32(read.data() + 12), 77u);
    EXPECT_EQ(shell.UrlStreamGetc(77), 2);
    EXPECT_EQ(calls[2].iCode, LinkCode::kGetc);
    // Here the record is just the stream number as four bytes, lowest first.
    EXPECT_EQ(calls[2].ab, (std::vector<uint8_t>{77, 0, 0, 0}));
    CvxLinkServices services(*app);
    services.UrlStreamPutc('z', 0x01020304);
    EXPECT_EQ(calls.back().iCode, LinkCode::kPutc);
    // One byte for the character, then the stream with its lowest byte first and no padding
    // between them: 0x01020304 becomes 4, 3, 2, 1, five bytes in all.
    EXPECT_EQ(calls.back().ab, (std::vector<uint8_t>{'z', 4, 3, 2, 1}));
}

TEST_F(PlayerLinks, TheHomeCommandFollowsTheHomeLinkIntoTheTopFrame)
{
    StartWorld("");
    // Written after the player has started, so the command must read the setting when it runs and
    // not rely on a value from the start.
    ASSERT_TRUE(WriteProfileString(kPreferencesSection, kHomeLinkSetting, "http://home/"));
    app->OnCommand(AppCommand::kHomeWorld);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text(0), "http://home/");
    EXPECT_EQ(calls[0].Text(1), "_top");
}

// Built on PlayerAppTest rather than PlayerLinks, so no recorder replaces the add-in table.
TEST_F(PlayerAppTest, TheLinkAddInOfTheLibraryFolderIsLoaded)
{
    Make();
    // Looked up before InitInstance, so making the application must already have loaded the
    // add-in.
    const SvxAddIn* pAddIn = app->FindAddIn(kLinkAddInName);
    ASSERT_NE(pAddIn, nullptr);
    ASSERT_TRUE(pAddIn->service);
    // Stand-alone it does not start the plug-in mode.
    EXPECT_EQ(pAddIn->service(LinkCode::kPluginStart, nullptr, 0), 0);
    ASSERT_TRUE(app->InitInstance(""));
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

} // namespace
