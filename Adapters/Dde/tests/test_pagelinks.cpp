// Page links: parsing their commands and posting them to the players the adapter launched.
#include "Dde/pagelinks.h"

#include "Protocol/protocol.h"

#include <gtest/gtest.h>

using namespace Quillomere;

namespace
{
struct Posted
{
    uint32_t hwnd, message, wParam, lParam;
    std::string strAtom; // the atom's name at the time of the post, for SetTrigger
};

struct Fixture
{
    CvxMessageBus atoms; // its atom table
    std::vector<Posted> aPosted;
    CvxPageLinkRelay relay{atoms, [this](uint32_t hwnd, uint32_t message, uint32_t w, uint32_t l)
                           {
                               std::string str;
                               if (message == ToPlayer::kSetTrigger)
                                   atoms.GetAtomName(static_cast<uint16_t>(l), str);
                               aPosted.push_back({hwnd, message, w, l, str});
                               return true;
                           }};
};
} // namespace

TEST(PageCommand, Parse)
{
    struct Case
    {
        const char* pszToken;
        bool fParses;
        const char* pszEmbedding;
        uint32_t uMessage;
        const char* pszArguments;
    };
    const Case aCases[] = {
        {"castle.SetTrigger('front door',3)", true, "castle", ToPlayer::kSetTrigger, "'front door',3"},
        {"castle.setcounter(1,10)", true, "castle", ToPlayer::kSetCounter, "1,10"}, // any case
        {"a.ModCounter(2,-1) trailing", true, "a", ToPlayer::kModCounter, "2,-1"},  // after ')' ignored
        {"a.SetMarker()", true, "a", ToPlayer::kSetMarker, ""},
        {"a.MODMARKER(1,1)", true, "a", ToPlayer::kModMarker, "1,1"},
        {"a.b.SetViewpoint(4)", false, "", 0, ""}, // the command is "b.SetViewpoint"
        {".SetViewpoint(4)", true, "", ToPlayer::kSetViewpoint, "4"},
        {"castle.Jump(1)", false, "", 0, ""},
        {"castleSetCounter(1,2)", false, "", 0, ""},  // no '.'
        {"castle.SetCounter)1,2(", false, "", 0, ""}, // ')' before '('
        {"castle.SetCounter(1,2", false, "", 0, ""},
        {"castle.SetCounter 1,2)", false, "", 0, ""},
    };
    for (const Case& c : aCases)
    {
        const auto cmd = ParsePageCommand(c.pszToken);
        ASSERT_EQ(cmd.has_value(), c.fParses) << c.pszToken;
        if (!cmd)
            continue;
        EXPECT_EQ(cmd->strEmbedding, c.pszEmbedding) << c.pszToken;
        EXPECT_EQ(cmd->uMessage, c.uMessage) << c.pszToken;
        EXPECT_EQ(cmd->strArguments, c.pszArguments) << c.pszToken;
    }
}

TEST(PageCommand, Arguments)
{
    struct Case
    {
        const char* pszToken;
        uint32_t wParam, lParam;
        const char* pszObject; // SetTrigger's
    };
    const Case aCases[] = {
        {"c.SetTrigger('front door',3)", 3, 0, "front door"},
        {"c.SetTrigger('a,b',2)", 2, 0, "a,b"}, // a quoted argument holds a comma
        {"c.SetTrigger('it\\'s',1)", 1, 0, "it's"},
        {"c.SetTrigger(door,5)", 5, 0, "door"},
        {"c.SetCounter(5)", 5, 0, nullptr}, // the missing value is 0
        {"c.SetCounter(1,10)", 1, 10, nullptr},
        {"c.ModCounter(1,-3)", 1, 0xFFFFFFFDu, nullptr},
        {"c.SetViewpoint(7)", 7, 0, nullptr},
        {"c.SetMarker(,9)", 0, 9, nullptr},
    };
    for (const Case& c : aCases)
    {
        const SvxPagePost post = PagePostOf(*ParsePageCommand(c.pszToken));
        EXPECT_EQ(post.wParam, c.wParam) << c.pszToken;
        if (c.pszObject != nullptr)
            EXPECT_EQ(post.strObject.value_or("?"), c.pszObject) << c.pszToken;
        else
        {
            EXPECT_EQ(post.lParam, c.lParam) << c.pszToken;
            EXPECT_FALSE(post.strObject) << c.pszToken;
        }
    }
}

TEST(PageLinks, RunsEachCommandOnTheNamedPlayer)
{
    Fixture f;
    f.relay.AddFrame(0x1234501, "castle");
    EXPECT_EQ(f.relay.RunPageCommands("quillomere:castle.SetTrigger('front door',3);castle.SetCounter(1,10)"),
              2u);
    ASSERT_EQ(f.aPosted.size(), 2u);
    EXPECT_EQ(f.aPosted[0].hwnd, 0x1234501u);
    EXPECT_EQ(f.aPosted[0].message, ToPlayer::kSetTrigger);
    EXPECT_EQ(f.aPosted[0].wParam, 3u);
    EXPECT_EQ(f.aPosted[0].strAtom, "front door");
    EXPECT_EQ(f.aPosted[1].hwnd, 0x1234501u);
    EXPECT_EQ(f.aPosted[1].message, ToPlayer::kSetCounter);
    EXPECT_EQ(f.aPosted[1].wParam, 1u);
    EXPECT_EQ(f.aPosted[1].lParam, 10u);
}

TEST(PageLinks, SkipsWhatDoesNotParseOrFindsNoPlayer)
{
    Fixture f;
    f.relay.AddFrame(11, "castle");
    f.relay.AddFrame(22, "Tower");
    // A bad command, an unknown embedding and empty tokens are skipped; the rest still runs, an unknown
    // name leaving the previous player remembered; names compare without regard to case.
    EXPECT_EQ(
        f.relay.RunPageCommands("quillomere:;castle.Jump(1);;castle.SetViewpoint(2);moat.SetCounter(1,1);"
                                "CASTLE.SetMarker(3,4);tower.ModMarker(1,2);nodot;"),
        3u);
    ASSERT_EQ(f.aPosted.size(), 3u);
    EXPECT_EQ(f.aPosted[0].hwnd, 11u);
    EXPECT_EQ(f.aPosted[0].message, ToPlayer::kSetViewpoint);
    EXPECT_EQ(f.aPosted[1].hwnd, 11u);
    EXPECT_EQ(f.aPosted[1].message, ToPlayer::kSetMarker);
    EXPECT_EQ(f.aPosted[2].hwnd, 22u);
    EXPECT_EQ(f.aPosted[2].message, ToPlayer::kModMarker);
}

TEST(PageLinks, OnlyQuillomereUrlsOfAnyLengthRun)
{
    Fixture f;
    f.relay.AddFrame(11, "castle");
    // The scheme is checked, not skipped blindly: a short or other URL runs nothing and reads nothing past
    // its end.
    for (const char* psz :
         {"", "q", "quillomere", "http://castle.SetCounter(1,2)", "xxxxxxxxxxxcastle.SetCounter(1,2)"})
        EXPECT_EQ(f.relay.RunPageCommands(psz), 0u) << psz;
    EXPECT_TRUE(f.aPosted.empty());
    EXPECT_EQ(f.relay.RunPageCommands("QUILLOMERE:castle.SetCounter(1,2)"), 1u); // schemes have no case
    EXPECT_EQ(f.relay.RunPageCommands("quillomere:"), 0u);
}

TEST(PageLinks, FindsOnlyLaunchedFramesByExactName)
{
    Fixture f;
    f.relay.AddFrame(11, "castle");
    f.relay.AddFrame(22, "castle2");
    const std::string strLong(200, 'n');
    f.relay.AddFrame(33, strLong);
    EXPECT_EQ(f.relay.FindPlayerWindow("castle"), 11u);
    EXPECT_EQ(f.relay.FindPlayerWindow("Castle2"), 22u);
    EXPECT_EQ(f.relay.FindPlayerWindow("/name:castle"), 11u); // the title itself
    EXPECT_EQ(f.relay.FindPlayerWindow("cast"), 0u);          // a prefix names nothing
    EXPECT_EQ(f.relay.FindPlayerWindow("castle22"), 0u);
    EXPECT_EQ(f.relay.FindPlayerWindow(""), 0u);
    EXPECT_EQ(f.relay.FindPlayerWindow(strLong), 33u); // long names compare whole
    EXPECT_EQ(f.relay.FindPlayerWindow(strLong + "x"), 0u);
    EXPECT_EQ(f.relay.FindPlayerWindow(strLong.substr(0, 80)), 0u);
    f.relay.RemoveFrame(11);
    EXPECT_EQ(f.relay.FindPlayerWindow("castle"), 0u);
    EXPECT_EQ(f.relay.RunPageCommands("quillomere:castle.SetCounter(1,2)"), 0u);
}

TEST(PageLinks, TriggerAtomsLiveUntilTheFrameGoes)
{
    Fixture f;
    const uint32_t cBefore = f.atoms.AtomCount();
    f.relay.AddFrame(11, "castle");
    f.relay.AddFrame(22, "tower");
    for (int i = 0; i < 100; ++i)
        f.relay.RunPageCommands("quillomere:castle.SetTrigger('door',1);tower.SetTrigger('door',2)");
    ASSERT_EQ(f.aPosted.size(), 200u);
    // The player reads the atom when it takes the post: it is still there, and a repeated link takes no
    // new entries.
    std::string str;
    EXPECT_TRUE(f.atoms.GetAtomName(static_cast<uint16_t>(f.aPosted.back().lParam), str));
    EXPECT_EQ(str, "door");
    EXPECT_EQ(f.atoms.AtomCount(), cBefore + 1);
    f.relay.RemoveFrame(11);
    EXPECT_TRUE(
        f.atoms.GetAtomName(static_cast<uint16_t>(f.aPosted.back().lParam), str)); // tower's reference
    f.relay.RemoveFrame(22);
    EXPECT_EQ(f.atoms.AtomCount(), cBefore);
}
