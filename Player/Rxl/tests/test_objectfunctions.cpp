// RXL's object functions in the headless engine: triggers, state bits, layers, transfers of control,
// distances and directions, tree walks and wait, each checked by the state a compiled program leaves.
#include "Rxl/tests/engineworld.h"

namespace Quillomere::Test
{
namespace
{

// Adds readers for the two head words these tests check most. They load from the arena on each
// call, so a value read after RunFrames is the one the frame left.
class ObjectFunctions : public RxlEngineWorld
{
protected:
    uint32_t State(uint16_t object) { return LoadU32(Head(object) + ObjectHead::kState); }
    uint16_t Trigger(uint16_t object) { return LoadU16(Head(object) + ObjectHead::kTrigger); }
};

TEST_F(ObjectFunctions, AHitTestFiresOnTheFrameOfTheHitAndTakesTheBit)
{
    WorldBuilder wb;
    wb.Add(1, 0, "target");
    // There is no stopc, so the test is made anew in each frame. The first two frames have no hit
    // and must leave the marker at 0.
    wb.Program(1, Compiled("if (hit?(me)) set(3);"));
    Open(wb);
    engine.RunFrames(2);
    EXPECT_EQ(Marker(3), 0);
    // The hit is put directly into the trigger word as its top bit. hit? gives true once and
    // clears that bit, which leaves the word 0.
    StoreU16(Head(1) + ObjectHead::kTrigger, 0x8000);
    engine.RunFrames(1);
    EXPECT_EQ(Marker(3), -1);
    EXPECT_EQ(Trigger(1), 0);
}

TEST_F(ObjectFunctions, TriggerBitsAreTakenOnceAndOnlyInsideTheWord)
{
    WorldBuilder wb;
    wb.Add(1, 0, "object");
    // The child and the grandchild both carry bit 4. One actchild call takes it from both, because
    // the second call already gives 0.
    wb.Add(2, 1, "child").uTrigger = 0x10;
    wb.Add(3, 2, "grandchild").uTrigger = 0x10;
    wb.Add(4, 0, "runner");
    wb.Find(1)->uTrigger = 0x4;
    // activate tests a bit and takes it, while trig? only looks: bit 3 stays until clrtrig removes
    // it. settrig(20) lies outside the 16-bit word and must leave all of it 0, which the mask
    // 0xFFFF checks. Object 99 gives 0 for each test.
    wb.Program(4,
               Compiled("counter(0) = activate(#1, 2); counter(1) = activate(#1, 2);"
                        "settrig(20, #1); counter(2) = trig?(#1, 0xFFFF);"
                        "settrig(3, #1); counter(3) = trig?(#1, 8); clrtrig(#1, 3);"
                        "counter(4) = trig?(#1, 8);"
                        "counter(5) = actchild(#1, 4); counter(6) = actchild(#1, 4);"
                        "counter(7) = activate(#99, 2); counter(8) = trig?(#99, -1);"
                        "counter(9) = attr?(me, 6); counter(10) = attr?(#1, 6); counter(11) = attr?(#99, 6);"
                        "counter(12) = activate(#1, 34);"
                        "stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    // True is -1 for the trigger tests, but attr? gives 1, as counter 9 shows for the running
    // object.
    const int32_t expected[] = {-1, 0, 0, -1, 0, -1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(Counter(i), expected[i]) << "counter " << i;
    EXPECT_EQ(Trigger(1), 0);
    EXPECT_EQ(Trigger(2), 0);
    EXPECT_EQ(Trigger(3), 0);
}

// One pair of opposite functions with the test that reads their bit. The field bit is what the set
// function turns on; trueWhenClear marks tests that ask for the opposite, such as vis? for the bit
// that invis sets.
struct StateCase
{
    const char* set;
    const char* clear;
    const char* test;
    uint32_t bit;
    bool trueWhenClear;
};

TEST_F(ObjectFunctions, EachStateBitIsSetClearedAndTested)
{
    static constexpr StateCase kCases[] = {
        {"invis", "vis", "vis?", 0x80000000, true},          {"kill", "unkill", "dead?", 0x20000000, false},
        {"stop", "restart", "stopped?", 0x10000000, false},  {"auto", "manual", "auto?", 0x8000000, false},
        {"decouple", "couple", "coupled?", 0x1000000, true}, {"stopc", "restartc", "cstop?", 0x400000, false},
        {"stopa", "restarta", "astop?", 0x200000, false},    {"tang", "intang", "tang?", 0x4000, false},
    };
    for (const StateCase& c : kCases)
    {
        SCOPED_TRACE(c.set);
        // Each case opens a fresh world, so the subject's state begins at 0 and no bit from the
        // case before is left.
        WorldBuilder wb;
        wb.Add(1, 0, "subject");
        wb.Add(2, 0, "runner");
        // Each frame adds one step; the counters hold what the test read after it.
        wb.Program(2, Compiled(std::string("resume(1, 0); counter(0) = ") + c.test + "(#1); " + c.set +
                               "(#1); counter(1) = " + c.test + "(#1); " + c.set +
                               "(#99); counter(2) = " + c.test + "(#99);" + "waitf; counter(3) = " + c.test +
                               "(#1); " + c.clear + "(#1); counter(4) = " + c.test + "(#1); stopc(me);"));
        Open(wb);
        engine.RunFrames(1);
        // For invis the test vis? goes from -1 to 0; for kill the test dead? goes from 0 to -1.
        const int32_t before = c.trueWhenClear ? -1 : 0;
        const int32_t after = c.trueWhenClear ? 0 : -1;
        EXPECT_EQ(Counter(0), before);
        EXPECT_EQ(Counter(1), after);
        // A missing object gives 0 whatever the bit means, so vis? and coupled? do not count it as
        // visible or coupled.
        EXPECT_EQ(Counter(2), 0);
        EXPECT_EQ(State(1) & c.bit, c.bit);
        // Together with the line above this pins the whole word: the set function may touch its
        // own bit and no other.
        EXPECT_EQ(State(1) & ~c.bit, 0u);
        // The program continues behind waitf. The bit has to survive the frame change before the
        // clear function brings the state back to 0.
        engine.RunFrames(1);
        EXPECT_EQ(Counter(3), after);
        EXPECT_EQ(Counter(4), before);
        EXPECT_EQ(State(1), 0u);
    }
}

TEST_F(ObjectFunctions, TogvisTwiceLeavesTheObjectAsItWas)
{
    WorldBuilder wb;
    // The tang bit is set beforehand to show that togvis flips only 0x80000000: the state goes
    // from 0x4000 to 0x80004000 and back.
    wb.Add(1, 0, "subject").iState = 0x4000;
    wb.Add(2, 0, "runner");
    wb.Program(2,
               Compiled("togvis(#1); counter(0) = vis?(#1); togvis(#1); counter(1) = vis?(#1); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), -1);
    EXPECT_EQ(State(1), 0x4000u);
}

TEST_F(ObjectFunctions, LayersOutsideTheTableChangeNothing)
{
    WorldBuilder wb;
    wb.Add(1, 0, "runner").uLayer = 7;
    // A second argument of 0 hides a layer and 1 shows it again. Layers 300 and -1 lie outside the
    // 256 of the table, layer 5 is hidden and shown, and so layer 17 alone stays hidden.
    wb.Program(1,
               Compiled("setlayer(300, 0); setlayer(-1, 0); setlayer(17, 0); setlayer(5, 0); setlayer(5, 1);"
                        "counter(0) = layer(me); counter(1) = layer(#99); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    const uint8_t* layers = engine.State().arena.Host(engine.State().cells.hiddenLayers);
    // The table has 16 words of 16 layers each. Layer 17 is word 17 / 16 = 1, bit 17 % 16 = 1, so
    // that word holds 0x2.
    for (int word = 0; word < 16; ++word)
        EXPECT_EQ(LoadU16(layers + 2 * word), word == 1 ? 0x2 : 0) << "word " << word;
    EXPECT_EQ(Counter(0), 7);
    EXPECT_EQ(Counter(1), 0);
}

TEST_F(ObjectFunctions, TreeWalksFollowTheLinksAndStopWhereTheyEnd)
{
    // 1 has the children 2 and 3; 2 has the child 4; 5 has none. Each case compares a walk with the object
    // it must reach (#0: none).
    WorldBuilder wb;
    wb.Add(1, 0, "group");
    wb.Add(2, 1, "first");
    wb.Add(3, 1, "second");
    wb.Add(4, 2, "inner");
    wb.Add(5, 0, "alone");
    wb.Add(6, 0, "runner");
    // gchild and gsibling allow one step past the end of the chain and still give its last object;
    // a second step gives #0. From 1 the chain is 2, 4, so two and three steps give 4 and four
    // give none. gparent treats zero or negative counts as no step, and a missing start gives #0
    // even with no step to take.
    static constexpr std::pair<const char*, const char*> kCases[] = {
        {"child(#1)", "#2"},        {"sibling(#2)", "#3"},     {"sibling(#3)", "#0"},
        {"parent(#4)", "#2"},       {"parent(#1)", "#0"},      {"gparent(#4, 2)", "#1"},
        {"gparent(#4, 0)", "#4"},   {"gparent(#4, -3)", "#4"}, {"gparent(#4, 9)", "#0"},
        {"gchild(#5, 1)", "#5"},    {"gchild(#2, 3)", "#0"},   {"gchild(#2, 2)", "#4"},
        {"gchild(#1, 2)", "#4"},    {"gchild(#1, 3)", "#4"},   {"gchild(#1, 4)", "#0"},
        {"gsibling(#2, 1)", "#3"},  {"gsibling(#2, 2)", "#3"}, {"gsibling(#2, 3)", "#0"},
        {"child(#5)", "#0"},        {"parent(#99)", "#0"},     {"gchild(#99, 1)", "#0"},
        {"gsibling(#99, 0)", "#0"},
    };
    std::string program;
    // Case i writes counter i, and the loop that checks relies on the same order. A comparison
    // that holds leaves -1.
    for (size_t i = 0; i < std::size(kCases); ++i)
        program +=
            "counter(" + std::to_string(i) + ") = (" + kCases[i].first + " == " + kCases[i].second + ");";
    wb.Program(6, Compiled(program + "stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(Counter(static_cast<int>(i)), -1) << kCases[i].first << " should be " << kCases[i].second;
}

TEST_F(ObjectFunctions, DistancesAndHeadingsRunBetweenReferencePoints)
{
    WorldBuilder wb;
    ObjectSpec& a = wb.Add(1, 0, "a");
    a.aiPosition[0] = 103;
    a.aiPosition[1] = 96;
    a.aiPosition[2] = 105;
    ObjectSpec& b = wb.Add(2, 0, "b");
    b.aiPosition[0] = 100;
    b.aiPosition[1] = 100;
    b.aiPosition[2] = 100;
    ObjectSpec& east = wb.Add(3, 0, "east");
    east.aiPosition[0] = 2100;
    east.aiPosition[1] = 100;
    east.aiPosition[2] = 100;
    wb.Add(4, 0, "runner");
    // Reference points lie 512 beyond the position on each axis. Between two objects this cancels
    // out; it shows only in the distance to the missing object.
    wb.Program(4, Compiled("counter(0) = mdist(#1, #2); counter(1) = dist2(#1, #2) * 2;"
                           "counter(2) = angle(#3, #2); counter(3) = angle(#2, #3);"
                           "counter(4) = mdist(#1, #99); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    // The differences are 3, 4 and 5 along the axes, which add up to 12.
    EXPECT_EQ(Counter(0), 12);
    // The squares 9, 16 and 25 add up to 50, and the program doubles that.
    EXPECT_EQ(Counter(1), 100);
    // The two objects differ only along the first axis. Exchanging the arguments turns the heading
    // round, from 90 to -90.
    EXPECT_EQ(Counter(2), 90);
    EXPECT_EQ(Counter(3), -90);
    // A missing object's reference point is the origin.
    EXPECT_EQ(Counter(4), 103 + 96 + 105 + 3 * 512);
}

TEST_F(ObjectFunctions, CallReturnsToTheCallerAndExecuteDoesNot)
{
    WorldBuilder wb;
    // The state bit is the one stopc sets, so the library does not run by itself. Counter 1 then
    // counts only the runs that call and execute start.
    wb.Add(1, 0, "library").iState = 0x400000;
    wb.Program(1, Compiled("counter(1) += 1;"));
    wb.Add(2, 0, "caller");
    wb.Program(2, Compiled("call(#1); counter(2) = 7; execute(#1); counter(3) = 7; stopc(me);"));
    wb.Add(3, 0, "missing");
    // A call to a missing object ends the caller's program, so counter 4 stays 0.
    wb.Program(3, Compiled("call(#99); counter(4) = 7; stopc(me);"));
    Open(wb);
    // execute never comes back, so the caller does not reach its stopc. One frame keeps the count
    // at two runs.
    engine.RunFrames(1);
    EXPECT_EQ(Counter(1), 2);
    EXPECT_EQ(Counter(2), 7);
    EXPECT_EQ(Counter(3), 0);
    EXPECT_EQ(Counter(4), 0);
}

TEST_F(ObjectFunctions, ObeyingTheRestartEndsTheFramesProgramRun)
{
    WorldBuilder wb;
    wb.Add(1, 0, "restarter");
    wb.Program(1, Compiled("counter(0) += 1; obey(0x4600003f);"));
    wb.Add(2, 0, "after");
    wb.Program(2, Compiled("counter(1) += 1;"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 1);
    // Object 2 would have run after object 1 in the same frame. The restart ends that pass before
    // its turn.
    EXPECT_EQ(Counter(1), 0);
}

TEST_F(ObjectFunctions, WaitSleepsOnTheClockInSlices)
{
    WorldBuilder wb;
    wb.Add(1, 0, "waiter");
    wb.Program(1, Compiled("wait(250); counter(0) = 1; stopc(me);"));
    Open(wb);
    // Both readings are taken after Open, so time spent on opening the world is left out.
    const uint32_t start = engine.ManualTime().Milliseconds();
    const int sleeps = engine.ManualTime().Sleeps();
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 1);
    EXPECT_GE(engine.ManualTime().Milliseconds() - start, 250u);
    // 25 sleeps for 250 milliseconds make slices of 10. The whole wait passes within one frame.
    EXPECT_EQ(engine.ManualTime().Sleeps() - sleeps, 25);
    const uint8_t* clock = engine.State().arena.Host(engine.State().cells.clock);
    // The clock cell in the arena must follow the sleeping, so that programs read the time after
    // the wait.
    EXPECT_EQ(LoadU32(clock + 8), engine.ManualTime().Milliseconds());
}

TEST_F(ObjectFunctions, HitFieldsOfObjectsWithoutAMotionRecordAreNull)
{
    WorldBuilder wb;
    wb.Add(1, 0, "still");
    wb.Add(2, 0, "runner");
    // Assignment and reading both go through a null reference here: nothing is stored, each
    // expression gives 0, and the program runs on.
    wb.Program(
        2, Compiled("counter(0) = (hitobj(#1) = 5); counter(1) = hitobj(#1); counter(2) = (hitcube(#99) = 5);"
                    "stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), 0);
    EXPECT_EQ(Counter(2), 0);
}

} // namespace
} // namespace Quillomere::Test
