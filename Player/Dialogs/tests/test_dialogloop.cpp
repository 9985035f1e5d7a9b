// The modal dialog loop: opening by name, answering through the items and the root, and waiting on the
// engine's clock between polls.
#include "Dialogs/tests/dialog_fixture.h"
#include "Engine/clock.h"

namespace Quillomere::Test
{
namespace
{

const char* const kDialogs = R"(
dialog ASK type=1 x=20 y=20 w=200 h=100 options=0x20 answer=0x58000002
  item 1 type=6 x=10 y=60 w=70 h=16 flags=0x9840 text="OK" answer=0x58000001
  item 2 type=6 x=100 y=60 w=70 h=16 flags=0x9840 text="Cancel" answer=0x58000002
end
dialog QUIET type=1 x=20 y=20 w=200 h=100 options=0x20
  item 1 type=6 x=10 y=60 w=70 h=16 flags=0x9840 text="OK" answer=0x58000001
end
dialog PICK type=1 x=20 y=20 w=200 h=100 options=0x20
  item 1 type=6 x=10 y=10 w=70 h=16 flags=0x88000 text="entry" answer=0x54000001
  item 2 type=6 x=10 y=60 w=70 h=16 flags=0x8048 text="Use" answer=0x58000003
end
dialog FREE type=1 x=0 y=0 w=50 h=50 options=0x1
end
dialog ANAMEOFTWENTYLETTERS type=1 x=0 y=0 w=50 h=50 options=0x1
end
dialog ANAMEOFNINETEENLETT type=1 x=0 y=0 w=50 h=50 options=0x1
end
)";

struct LoopBench : UserBench
{
    LoopBench() : UserBench(kDialogs) {}
};

TEST(DialogLoop, PressAndReleaseOnOkAnswersFirstChoiceAndClosesTheDialog)
{
    LoopBench bench;
    DialogSystem& s = bench.system;
    // OK lies at (30, 80)-(99, 95).
    bench.steps = {{100, 40, 85, 0, 0}, {200, 40, 85, 1, 0}, {450, 41, 85, 0, 0}};
    EXPECT_EQ(s.OpenDialogue("ASK"), kAnswerFirst);
    EXPECT_TRUE(s.open.empty());
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{0, 0}));
    EXPECT_NE(s.strTrace.find("Opening dialogue ASK\n"), std::string::npos);
    EXPECT_EQ(bench.iNext, bench.steps.size());
    // Between the user's acts the loop gave the processor away on the clock, one idle wait per poll.
    EXPECT_GT(bench.clock.Sleeps(), 40);
    EXPECT_LT(bench.clock.Milliseconds(), 600u);
}

TEST(DialogLoop, EscapeAnswersThroughTheRootOnlyWhenTheRootHasAnAnswer)
{
    LoopBench bench;
    DialogSystem& s = bench.system;
    bench.steps = {{50, 0, 0, 0, 27}};
    EXPECT_EQ(s.OpenDialogue("ASK"), kAnswerCancel);
    EXPECT_TRUE(s.open.empty());
    EXPECT_LT(bench.clock.Milliseconds(), 200u);

    // Without a root answer Escape is handed back; the dialog waits on until the user clicks OK.
    LoopBench quiet;
    quiet.steps = {{50, 0, 0, 0, 27}, {300, 40, 85, 0, 0}, {400, 40, 85, 1, 0}, {450, 40, 85, 0, 0}};
    EXPECT_EQ(quiet.system.OpenDialogue("QUIET"), kAnswerFirst);
    EXPECT_GE(quiet.clock.Milliseconds(), 450u);
    EXPECT_LT(quiet.clock.Milliseconds(), 600u);
}

TEST(DialogLoop, DoubleClickOnAnItemSoMarkedChoosesTheDefaultItem)
{
    // The entry lies at (30, 30)-(99, 45); two clicks on it, the second pressed some time after the first.
    // Clicks far apart only choose the entry, and the bench cuts the loop short.
    struct Case
    {
        uint32_t uGapMs;
        int32_t iAnswer;
    } const cases[] = {{100, kAnswerMiddle}, {1100, kAnswerCancel}};
    for (const Case& c : cases)
    {
        LoopBench bench;
        bench.steps = {{10, 40, 35, 0, 0},
                       {100, 40, 35, 1, 0},
                       {150, 40, 35, 0, 0},
                       {100 + c.uGapMs, 40, 35, 1, 0},
                       {150 + c.uGapMs, 40, 35, 0, 0}};
        EXPECT_EQ(bench.system.OpenDialogue("PICK"), c.iAnswer) << c.uGapMs << " ms";
    }
}

TEST(DialogLoop, DialogsThatCannotOpenAnswerCancel)
{
    LoopBench bench;
    DialogSystem& s = bench.system;
    EXPECT_EQ(s.OpenDialogue("NOSUCH"), kAnswerCancel);
    EXPECT_EQ(s.OpenDialogue(nullptr), -1) << "nothing open, nothing to serve";

    uint32_t free = s.FindDialogInBlock(&bench.block, "FREE");
    for (int32_t i = 0; i < kMaxOpenDialogs; ++i)
        ASSERT_TRUE(s.OpenDialogRecord(bench.block, free));
    EXPECT_EQ(s.OpenDialogue("ASK"), kAnswerCancel);
    EXPECT_EQ(s.open.size(), 6u);
    EXPECT_NE(s.strTrace.find("Failed to open new dialogue\n"), std::string::npos);
    EXPECT_EQ(bench.cPumps, 0) << "no loop ran";
}

TEST(DialogLoop, OutsideAFrameTheDialogStaysOpenWithTheFocusOnItsFirstTabStop)
{
    LoopBench bench;
    DialogSystem& s = bench.system;
    s.bInFrame = false;
    EXPECT_EQ(s.OpenDialogue("ASK"), -1);
    ASSERT_EQ(s.open.size(), 1u);
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{1, 1}));
    // Asking for it again opens no second copy; the frame's pass then serves it to its answer.
    s.bInFrame = true;
    bench.steps = {{10, 130, 85, 0, 0}, {100, 130, 85, 1, 0}, {150, 130, 85, 0, 0}};
    EXPECT_EQ(s.OpenDialogue("ASK"), kAnswerCancel);
    EXPECT_TRUE(s.open.empty());
    EXPECT_EQ(s.strTrace, "Opening dialogue ASK\n");
}

TEST(DialogLoop, NonModalDialogReturnsAfterEachPassAndStaysOpen)
{
    LoopBench bench;
    DialogSystem& s = bench.system;
    EXPECT_EQ(s.OpenDialogue("FREE"), -1);
    EXPECT_EQ(s.open.size(), 1u);
    EXPECT_EQ(s.OpenDialogue(""), -1) << "the frame's pass";
    EXPECT_EQ(s.open.size(), 1u);
    EXPECT_EQ(bench.cPumps, 0) << "no waiting inside the frame";
}

TEST(DialogLoop, SavedDialogsReopenTopLevelWithTheirData)
{
    LoopBench bench;
    DialogSystem& s = bench.system;
    s.bInFrame = false;
    for (const char* psz : {"FREE", "ANAMEOFTWENTYLETTERS", "ANAMEOFNINETEENLETT"})
        ASSERT_TRUE(s.OpenDialogRecord(bench.block, s.FindDialogInBlock(&bench.block, psz)));
    uint8_t abData[4] = {};
    s.open[0].data = {abData, 4};
    // A modal child of FREE is closed but not saved.
    ASSERT_TRUE(s.SetFocus(1, 0));
    ASSERT_EQ(s.OpenDialogue("ASK"), -1);
    ASSERT_EQ(s.open.size(), 4u);

    std::optional<std::vector<DialogSystem::SavedDialog>> saved = s.SaveAndCloseDialogs();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(s.open.empty());
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_EQ((*saved)[0].strName, "FREE");
    EXPECT_EQ((*saved)[0].data.pb, abData);
    EXPECT_EQ((*saved)[1].strName, "ANAMEOFNINETEENLETT");

    EXPECT_TRUE(s.ReopenDialogs(*saved));
    ASSERT_EQ(s.open.size(), 2u);
    EXPECT_EQ(s.open[0].iParent, 0);
    EXPECT_EQ(s.open[0].data.pb, abData);
    s.pUserBlock = nullptr;
    EXPECT_FALSE(s.ReopenDialogs(*saved)) << "the dialogs are gone from the resources";
}

} // namespace
} // namespace Quillomere::Test
