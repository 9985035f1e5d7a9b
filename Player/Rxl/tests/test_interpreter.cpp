// The interpreter: dispatch and statuses, the stacks' limits, control flow, procedures, suspension, the step
// budget, the program reset and the frame's run of main, trigger and event programs.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Quillomere;

namespace
{

class RxlRun : public ::testing::Test
{
protected:
    RxlRun() : world(arena), rxl(arena, world)
    {
        world.Add(0);
        world.Add(1);
        world.At(0).firstChild = 1;
    }

    // Runs code as object 1's main program.
    int16_t Run(const RxlAssembler& a)
    {
        chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
        rxl.Machine().currentObject = 1;
        return rxl.RunProgram(chunk, 4);
    }
    int16_t Run(std::initializer_list<uint8_t> bytes)
    {
        RxlAssembler a;
        a.Raw(bytes);
        return Run(a);
    }
    int Depth() const { return rxl.Machine().valueDepth; }
    RxlValue Top(int n = 0) const { return rxl.Get(n); }
    int32_t Resume(EAddr program) { return LoadI32(world.Bytes(program) + 4 + 1); }

    EngineArena arena{64ull * 1024 * 1024};
    RxlTestWorld world;
    RxlInterpreter rxl;
    EAddr chunk = kNullAddr;
};

TEST_F(RxlRun, DispatchAndBadOpcodes)
{
    struct Case
    {
        std::vector<uint8_t> code;
        int16_t status;
    };
    const Case cases[] = {
        {{0}, RxlStatus::kEnded},
        {{254, 0x40, 0}, RxlStatus::kBadOpcode},     // opcode 832
        {{255, 7, 0}, RxlStatus::kBadOpcode},        // an empty extension slot
        {{25, 0}, RxlStatus::kBadOpcode},            // an opcode without a handler
        {{41}, RxlStatus::kBadOpcode},               // runs off the end of its chunk
        {{240}, RxlStatus::kBadOpcode},              // an operand past the end
        {{2, 0x00, 0x40, 0}, RxlStatus::kBadOpcode}, // a jump out of the program
        {{92}, RxlStatus::kBadOpcode},               // inp: there are no ports
        {{33, 0}, RxlStatus::kValueUnderflow},       // drop on an empty stack
    };
    for (const Case& c : cases)
    {
        RxlAssembler a;
        for (uint8_t b : c.code)
            a.Raw({b});
        EXPECT_EQ(Run(a), c.status) << "first byte " << int(c.code[0]);
    }
}

TEST_F(RxlRun, TwoByteOpcodesAndExtensionSlots)
{
    // 252 0 is opcode 256: dispatched to its table entry.
    rxl.SetHandler(256, [](RxlInterpreter& r) { r.PushTyped(RxlTypes::kInteger, 256); });
    EXPECT_EQ(Run({252, 0, 0}), RxlStatus::kEnded);
    EXPECT_EQ(Top().payload, 256);
    rxl.SetExtension(7, [](RxlInterpreter& r) { r.PushTyped(RxlTypes::kInteger, 7); });
    EXPECT_EQ(Run({255, 7, 0}), RxlStatus::kEnded);
    EXPECT_EQ(Top().payload, 7);
    rxl.SetExtension(7, nullptr);
    EXPECT_EQ(Run({255, 7, 0}), RxlStatus::kBadOpcode);
}

TEST_F(RxlRun, ValueStackHoldsAtMost63)
{
    RxlAssembler full;
    for (int i = 0; i < 63; ++i)
        full.Op("1");
    full.Op("end");
    EXPECT_EQ(Run(full), RxlStatus::kEnded);
    EXPECT_EQ(Depth(), 63);

    RxlAssembler over;
    for (int i = 0; i < 64; ++i)
        over.Op("1");
    over.Op("end");
    EXPECT_EQ(Run(over), RxlStatus::kValueOverflow);

    // A resume record that restores more values than the stack holds: the pushes stay inside it.
    RxlAssembler many;
    many.Resume(70, 0).Op("end");
    chunk = world.SetProgram(1, RxlPrograms::kMain, many.Code());
    StoreI32(world.Bytes(chunk) + 5, 7 + 6 * 70);
    EXPECT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kValueOverflow);
}

TEST_F(RxlRun, LiteralsPushTheirValues)
{
    RxlAssembler a;
    a.Int(-5)
        .Int(300)
        .Int(-70000)
        .Int(0x12345678)
        .Fixed(1.5)
        .Float(2.5f)
        .Object(9)
        .Op("me")
        .Op("true")
        .Op("-2");
    a.Table({10, 20, 30}).Op("end");
    // table pops the last pushed -2 as its index: out of range gives entry 0.
    ASSERT_EQ(Run(a), RxlStatus::kEnded);
    const std::vector<RxlValue> expected = {{0, -5},    {0, 300},        {0, -70000}, {0, 0x12345678},
                                            {3, 98304}, {4, 0x40200000}, {1, 9},      {1, 1},
                                            {0, -1},    {0, 10}};
    ASSERT_EQ(Depth(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(Top(static_cast<int>(expected.size() - 1 - i)).type, expected[i].type) << i;
        EXPECT_EQ(Top(static_cast<int>(expected.size() - 1 - i)).payload, expected[i].payload) << i;
    }
}

TEST_F(RxlRun, TableIndexOutOfRangeGivesEntryZero)
{
    for (const auto& [index, value] : {std::pair{7, 1}, {-1, 1}, {4, 5}, {0, 1}})
    {
        RxlAssembler a;
        a.Int(index).Table({1, 2, 3, 4, 5}).Op("end");
        ASSERT_EQ(Run(a), RxlStatus::kEnded);
        EXPECT_EQ(Top().payload, value) << index;
    }
}

TEST_F(RxlRun, StringsPointIntoTheCode)
{
    RxlAssembler a;
    a.String("hi").Op("end");
    ASSERT_EQ(Run(a), RxlStatus::kEnded);
    EXPECT_EQ(Top().type, RxlTypes::kString);
    EXPECT_EQ(static_cast<EAddr>(Top().payload), chunk + 4 + 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(arena.Host(Top().payload))), "hi");
}

TEST_F(RxlRun, IfElseAndRepeat)
{
    struct Case
    {
        const char* what;
        std::function<void(RxlAssembler&)> build;
        int32_t result;
    };
    const Case cases[] = {
        {"if true", [](RxlAssembler& a) { a.Op("1").If().Int(10).EndIf(); }, 10},
        {"if false else", [](RxlAssembler& a) { a.Op("0").If().Int(10).Else().Int(20).EndIf(); }, 20},
        {"if true else", [](RxlAssembler& a) { a.Op("1").If().Int(10).Else().Int(20).EndIf(); }, 10},
        {"repeat 3", [](RxlAssembler& a) { a.Op("0").Int(3).Repeat().Op("1").Op("+").Next(); }, 3},
        {"repeat 0 runs once", [](RxlAssembler& a) { a.Op("0").Int(0).Repeat().Op("1").Op("+").Next(); }, 1},
        {"repeat -5 runs once", [](RxlAssembler& a) { a.Op("0").Int(-5).Repeat().Op("1").Op("+").Next(); },
         1},
        {"break leaves the repeat",
         [](RxlAssembler& a) { a.Op("0").Int(10).Repeat().Op("1").Op("+").Id(23).RawI16(3).Next(); }, 1},
    };
    for (const Case& c : cases)
    {
        RxlAssembler a;
        c.build(a);
        a.Op("end");
        ASSERT_EQ(Run(a), RxlStatus::kEnded) << c.what;
        EXPECT_EQ(Depth(), 1) << c.what;
        EXPECT_EQ(Top().payload, c.result) << c.what;
        EXPECT_EQ(rxl.Machine().returnDepth, 0) << c.what;
    }
}

// A test instruction that counts its runs and pushes whether the count has reached the goal.
int g_count = 0;
int g_goal = 0;
void CountToGoal(RxlInterpreter& r)
{
    ++g_count;
    r.PushTyped(RxlTypes::kInteger, g_count >= g_goal ? -1 : 0);
}
void CountBelowGoal(RxlInterpreter& r)
{
    r.PushTyped(RxlTypes::kInteger, g_count < g_goal ? -1 : 0);
    ++g_count;
}

TEST_F(RxlRun, DoUntilAndWhileLoops)
{
    rxl.SetHandler(25, &CountToGoal);
    rxl.SetHandler(26, &CountBelowGoal);
    for (int goal : {1, 4})
    {
        g_count = 0;
        g_goal = goal;
        RxlAssembler a;
        a.Do().Raw({25}).Until().Op("end");
        ASSERT_EQ(Run(a), RxlStatus::kEnded);
        EXPECT_EQ(g_count, goal); // the body runs until its test holds
    }
    for (int goal : {0, 5})
    {
        g_count = 0;
        g_goal = goal;
        RxlAssembler a;
        a.Op("0").LoopTop().Raw({26}).While().Op("1").Op("+").EndWhile().Op("end");
        ASSERT_EQ(Run(a), RxlStatus::kEnded);
        EXPECT_EQ(Top().payload, goal); // the body runs while the test holds, maybe never
    }
}

TEST_F(RxlRun, SwitchCasesElseAndFallThroughLeaves)
{
    struct Case
    {
        int32_t selector;
        bool withElse;
        int32_t result;
    };
    const Case cases[] = {{1, false, 100}, {2, false, 200}, {3, false, -1}, {1, true, 100}, {3, true, 999}};
    for (const Case& c : cases)
    {
        RxlAssembler a;
        a.Op("-1"); // what is left when no case runs
        a.Int(c.selector).Switch().Case(1).Op("drop").Int(100).Case(2).Op("drop").Int(200);
        if (c.withElse)
            a.SwitchElse().Op("drop").Int(999);
        a.EndSwitch().Op("end");
        ASSERT_EQ(Run(a), RxlStatus::kEnded) << c.selector;
        ASSERT_EQ(Depth(), 1) << c.selector;
        EXPECT_EQ(Top().payload, c.result) << c.selector << (c.withElse ? " with else" : "");
    }
}

TEST_F(RxlRun, StepBudgetPumpsOnThe10001stCountedInstruction)
{
    // 30000 counted jumps: a repeat of 15000 whose body holds an if that jumps (two counted steps a turn).
    RxlAssembler a;
    a.Int(15000).Repeat().Op("0").If().EndIf().Next().Op("end");
    ASSERT_EQ(Run(a), RxlStatus::kEnded);
    EXPECT_EQ(world.pumps, 2);

    world.pumps = 0;
    world.breakKeys = true;
    EXPECT_EQ(Run(a), RxlStatus::kBrokenOff);
    EXPECT_EQ(world.pumps, 1);
}

TEST_F(RxlRun, EndlessLoopIsBrokenOffByTheBreakKeys)
{
    world.breakKeys = true;
    RxlAssembler a;
    a.Do().Op("0").Until().Op("end");
    EXPECT_EQ(Run(a), RxlStatus::kBrokenOff);
}

TEST_F(RxlRun, ProceduresTakeArgumentsAndReturnOneInteger)
{
    // Library: proc 0 (a, b) -> a - b; proc 1 () -> fixed 7.75, returned truncated to an integer.
    RxlAssembler library;
    library.Proc("sub", 2, 1).Op("-").Id(RxlOp::kReturnValue);
    library.Proc("seven", 0, 1).Fixed(7.75).Id(RxlOp::kReturnValue);
    world.SetProgram(0, RxlPrograms::kMain, library.Code());

    RxlAssembler a;
    a.Int(100).Int(10).Int(3).Call(0).Call(1).Op("end");
    ASSERT_EQ(Run(a), RxlStatus::kEnded);
    ASSERT_EQ(Depth(), 3);
    EXPECT_EQ(Top(2).payload, 100); // below the arguments: untouched
    EXPECT_EQ(Top(1).payload, 7);   // 10 - 3 in place of the two arguments
    EXPECT_EQ(Top(0).type, RxlTypes::kInteger);
    EXPECT_EQ(Top(0).payload, 7);
    EXPECT_EQ(rxl.Machine().returnDepth, 0);
}

TEST_F(RxlRun, AProcedureEndsAtTheNextHeaderAndDropsItsArguments)
{
    // Body of proc 0 pushes 5 and runs into proc 1's header: the return drops everything above frameBase.
    RxlAssembler library;
    library.Proc("first", 1, 0).Int(5).Proc("second", 0, 0).Op("end");
    world.SetProgram(0, RxlPrograms::kMain, library.Code());
    RxlAssembler a;
    a.Int(1).Int(2).Call(0).Op("end");
    ASSERT_EQ(Run(a), RxlStatus::kEnded);
    ASSERT_EQ(Depth(), 1);
    EXPECT_EQ(Top().payload, 1);
}

TEST_F(RxlRun, ProcedureCallFailures)
{
    RxlAssembler a;
    a.Call(0).Op("end");
    EXPECT_EQ(Run(a), RxlStatus::kBadCall); // no library

    RxlAssembler library;
    library.Proc("only", 0, 0).Op("end");
    world.SetProgram(0, RxlPrograms::kMain, library.Code());
    RxlAssembler b;
    b.Call(3).Op("end");
    EXPECT_EQ(Run(b), RxlStatus::kBadCall); // no procedure 3

    // Endless recursion fills the return stack: 21 calls fit in 64 places.
    RxlAssembler recursive;
    recursive.Proc("again", 0, 0).Call(0).Op("end");
    world.SetProgram(0, RxlPrograms::kMain, recursive.Code());
    RxlAssembler c;
    c.Call(0).Op("end");
    EXPECT_EQ(Run(c), RxlStatus::kReturnOverflow);
    EXPECT_EQ(rxl.Machine().returnDepth, 63);
}

TEST_F(RxlRun, LoopsMadeOfReturnsResumesAndSwitchesStayInsideTheStepBudget)
{
    // Byte code no compiler writes, that would loop without a counted jump: loop counters that form a return
    // entry leading back to the start, a resume record that leads back before itself, a switch that jumps
    // back.
    world.breakKeys = true;
    // A return pops the address first: the last repeat's count is the address of the program's start.
    RxlAssembler ordered;
    ordered.Op("0").Op("repeat").Op("0").Op("repeat").Raw({243}).RawI32(0).Op("repeat").Op("end");
    chunk = world.SetProgram(1, RxlPrograms::kMain, ordered.Code());
    StoreU32(world.Bytes(chunk) + 4 + 5, chunk + 4);
    EXPECT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kBrokenOff);

    RxlAssembler resume;
    resume.Resume(0, 0).Op("end");
    chunk = world.SetProgram(1, RxlPrograms::kMain, resume.Code());
    StoreI32(world.Bytes(chunk) + 5, -1); // continue at the resume instruction itself
    EXPECT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kBrokenOff);

    EXPECT_EQ(Run({240, 0, 12, 0xFB, 0xFF, 0}), RxlStatus::kBrokenOff); // 0; switch back to the 0
}

TEST_F(RxlRun, ReturnIntoALoopCounterIsRefused)
{
    // A return inside a repeat pops the loop counter as a return address: the run stops instead of jumping.
    RxlAssembler a;
    a.Int(5).Repeat().Op("return", 0).Next().Op("end");
    EXPECT_EQ(Run(a), RxlStatus::kReturnUnderflow);
}

TEST_F(RxlRun, WaitfsSuspendsForNFramesAndResumesWhereItStopped)
{
    // resume(1 value); counter cell in an alloc buffer... the frame count is kept on the stack: waitfs(3),
    // then push 42 and end.
    RxlAssembler a;
    a.Resume(1, 0).Int(3).Op("waitfs").Int(42).Op("end");
    chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
    int frames = 0;
    for (; frames < 10; ++frames)
    {
        ASSERT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kEnded);
        if (Depth() == 1 && Top().payload == 42)
            break;
    }
    EXPECT_EQ(frames, 3); // three suspended frames, the fourth run finishes
    EXPECT_EQ(Resume(chunk), 0);
}

TEST_F(RxlRun, SuspensionStatuses)
{
    RxlAssembler noResume;
    noResume.Op("waitf").Op("end");
    EXPECT_EQ(Run(noResume), RxlStatus::kNoResumePoint);

    RxlAssembler zero;
    zero.Resume(1, 0).Op("0").Op("waitfs").Int(5).Op("end");
    EXPECT_EQ(Run(zero), RxlStatus::kEnded);
    EXPECT_EQ(Top().payload, 5); // waitfs(0) does not suspend

    // waitf continues after itself; stopf starts again from the beginning; a failure clears the resume point.
    RxlAssembler w;
    w.Resume(0, 0).Op("waitf").Op("1").Op("stopf");
    chunk = world.SetProgram(1, RxlPrograms::kMain, w.Code());
    EXPECT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kEnded);
    EXPECT_NE(Resume(chunk), 0);
    EXPECT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kEnded);
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(Resume(chunk), 0);

    RxlAssembler f;
    f.Resume(0, 0).Op("waitf").Op("drop").Op("drop");
    chunk = world.SetProgram(1, RxlPrograms::kMain, f.Code());
    EXPECT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kEnded);
    EXPECT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kValueUnderflow);
    EXPECT_EQ(Resume(chunk), 0);
}

TEST_F(RxlRun, ARestoredAddressOutsideTheProgramIsRefused)
{
    RxlAssembler a;
    a.Resume(0, 0).Op("end");
    chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
    StoreI32(world.Bytes(chunk) + 5, 0x100000); // a resume offset far outside the chunk
    EXPECT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kBadOpcode);
}

TEST_F(RxlRun, InitRunsOncePerResetAndResetClearsVariables)
{
    // defvar {long a, long b}; init {a: 0x11223344}; resume; waitf; end.
    RxlAssembler a;
    a.DefVar({RxlTypes::kLong, RxlTypes::kLong})
        .Init({{0, {0x44, 0x33, 0x22, 0x11}}})
        .Resume(0, 0)
        .Op("waitf");
    a.Op("end");
    chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
    uint8_t* code = world.Bytes(chunk) + 4;
    uint8_t* first = code + 4 + 6;
    uint8_t* second = first + 4;
    uint8_t* done = code + 18 + 1;
    uint8_t* resume = code + 18 + 10 + 1;
    ASSERT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kEnded);
    EXPECT_EQ(LoadU32(first), 0x11223344u);
    EXPECT_EQ(*done, 1);
    EXPECT_NE(LoadI32(resume), 0);

    StoreU32(first, 1);
    StoreU32(second, 2);
    ASSERT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kEnded); // init runs once only
    EXPECT_EQ(LoadU32(first), 1u);

    rxl.ResetProgram(chunk, 4);
    EXPECT_EQ(LoadU32(first), 0x11223344u); // cleared, then initialised again behind its defvar
    EXPECT_EQ(LoadU32(second), 0u);
    EXPECT_EQ(*done, 1);
    EXPECT_EQ(LoadI32(resume), 0);
}

TEST_F(RxlRun, FrameRunsMainTriggerAndEventProgramsByTheirMasks)
{
    // Object 1 counts its runs in a cell of its own code through a pointer kept at a known place: simpler,
    // each program leaves a value and the test looks at which ran through the machine's last status and kind.
    RxlAssembler main;
    main.Op("end");
    world.SetProgram(1, RxlPrograms::kMain, main.Code());
    static int s_kinds;
    s_kinds = 0;
    rxl.SetHandler(25, [](RxlInterpreter& r) { s_kinds |= 1 << r.Machine().programKind; });
    RxlAssembler marker;
    marker.Raw({25}).Op("end");
    world.SetProgram(1, RxlPrograms::kTrigger, marker.Code(), 0x0004);
    world.SetProgram(1, RxlPrograms::kEvent, marker.Code(), 0x0010);

    world.At(1).trigger = 0x0001;
    rxl.RunObjectPrograms(0);
    EXPECT_EQ(s_kinds, 0);
    world.At(1).trigger = 0x0004;
    world.eventWord = 0x0010;
    rxl.RunObjectPrograms(0);
    EXPECT_EQ(s_kinds, (1 << 8) | (1 << 9));
}

TEST_F(RxlRun, ATriggerProgramThatResumesRunsEveryFrame)
{
    static int s_runs;
    s_runs = 0;
    rxl.SetHandler(25, [](RxlInterpreter&) { ++s_runs; });
    RxlAssembler trigger;
    // Counts every run: the count comes before the resume instruction, which then continues after the waitf.
    trigger.Raw({25}).Resume(0, 0).Op("waitf").Op("end");
    world.SetProgram(1, RxlPrograms::kTrigger, trigger.Code(), 0x0004);
    world.At(1).trigger = 0x0004;
    rxl.RunObjectPrograms(0);
    EXPECT_EQ(s_runs, 1);
    EXPECT_TRUE(world.At(1).flags & RxlPrograms::kFlagsTriggerAgain);
    world.At(1).trigger = 0;
    rxl.RunObjectPrograms(0);
    rxl.RunObjectPrograms(0);
    EXPECT_EQ(s_runs, 3);
}

TEST_F(RxlRun, AFailedMainProgramSkipsTheObjectsOtherPrograms)
{
    static int s_runs;
    s_runs = 0;
    rxl.SetHandler(25, [](RxlInterpreter&) { ++s_runs; });
    RxlAssembler failing;
    failing.Op("drop");
    world.SetProgram(1, RxlPrograms::kMain, failing.Code());
    RxlAssembler marker;
    marker.Raw({25}).Op("end");
    world.SetProgram(1, RxlPrograms::kTrigger, marker.Code(), 0x0001);
    world.At(1).trigger = 0x0001;
    EXPECT_EQ(rxl.RunObjectPrograms(0), RxlStatus::kValueUnderflow);
    EXPECT_EQ(s_runs, 0);
}

TEST_F(RxlRun, FrameOrderSkipsKilledSubtreesAndStoppedPrograms)
{
    // root 0: children 1 (child 2) and 3; 4 is the root's following sibling. Killed 1 hides 2.
    static std::vector<uint16_t> s_order;
    s_order.clear();
    rxl.SetHandler(25, [](RxlInterpreter& r) { s_order.push_back(r.Machine().currentObject); });
    RxlAssembler marker;
    marker.Raw({25}).Op("end");
    for (uint16_t n : {1, 2, 3, 4})
        world.SetProgram(n, RxlPrograms::kMain, marker.Code());
    world.At(0).firstChild = 1;
    world.At(0).nextSibling = 4;
    world.At(1).firstChild = 2;
    world.At(1).nextSibling = 3;
    rxl.RunObjectPrograms(0);
    EXPECT_EQ(s_order, (std::vector<uint16_t>{4, 1, 2, 3}));

    s_order.clear();
    world.At(1).state = RxlPrograms::kStateSubtreeKilled;
    world.At(3).state = RxlPrograms::kStateProgramsStopped;
    rxl.RunObjectPrograms(0);
    EXPECT_EQ(s_order, (std::vector<uint16_t>{4}));
}

TEST_F(RxlRun, AReplacedWorldEndsTheFramesProgramRun)
{
    // A library function that loads or restarts the world stops with -32768 and clears the resume point: the
    // frame runs no further program, not even the same object's trigger program.
    static std::vector<uint16_t> s_ran;
    s_ran.clear();
    rxl.SetHandler(25,
                   [](RxlInterpreter& r)
                   {
                       r.Machine().resumePoint = kNullAddr;
                       r.Fail(RxlStatus::kWorldReplaced);
                   });
    rxl.SetHandler(26, [](RxlInterpreter& r) { s_ran.push_back(r.Machine().currentObject); });
    RxlAssembler replacing;
    replacing.Raw({26, 25}).Op("end");
    RxlAssembler marker;
    marker.Raw({26}).Op("end");
    world.Add(2);
    world.At(1).nextSibling = 2;
    world.SetProgram(1, RxlPrograms::kMain, replacing.Code());
    world.SetProgram(1, RxlPrograms::kTrigger, marker.Code(), 0x0001);
    world.At(1).trigger = 0x0001;
    world.SetProgram(2, RxlPrograms::kMain, marker.Code());
    EXPECT_EQ(rxl.RunObjectPrograms(0), RxlStatus::kWorldReplaced);
    EXPECT_EQ(s_ran, (std::vector<uint16_t>{1}));
}

TEST_F(RxlRun, ACyclicTreeEndsTheWalk)
{
    // Sibling links that lead back: the walk stops at the list's capacity instead of looping for ever.
    world.Add(2);
    world.At(1).nextSibling = 2;
    world.At(2).nextSibling = 1;
    rxl.RunObjectPrograms(0);
    SUCCEED();
}

} // namespace
