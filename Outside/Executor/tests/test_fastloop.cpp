// The fast loop against the plain loop: every assembled program and the cases where inline natives differ
// easily, run in both, must leave the same outcomes, stacks, run states, errors and recordings.
#include "Executor/tests/assembler/realnatives.h"
#include "Executor/tests/run_fixture.h"

#include "Executor/fastcode.h"
#include "Executor/interpreter.h"
#include "Executor/opcodes.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace Quillomere::Test
{
namespace
{

// What one run of a call shows, outcome by outcome until it ends (a sleeping call is woken again).
struct SvxObserved
{
    std::vector<int32_t> aiOutcomes;
    std::vector<uint32_t> auTops;
    std::vector<int32_t> aiRunStates;
    std::vector<std::vector<unsigned char>> aabStacks;
    std::string strErrors;
    std::vector<int32_t> aiRecorded;
    std::vector<unsigned char> abStatics;

    bool operator==(const SvxObserved&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SvxObserved& observed)
{
    out << "outcomes";
    for (size_t i = 0; i < observed.aiOutcomes.size(); ++i)
        out << " " << observed.aiOutcomes[i] << "/" << observed.aiRunStates[i];
    for (uint32_t uTop : observed.auTops)
        out << " top " << uTop;
    out << "; recorded";
    for (int32_t i : observed.aiRecorded)
        out << " " << i;
    return out << "; errors " << observed.strErrors;
}

class BothLoops : public Running
{
protected:
    // The known natives with their real handlers before the test natives (which then keep only the names
    // left over).
    void SetUp() override
    {
        ExecutorObject::SetUp();
        Recorded().Clear();
        m_pRealNatives = std::make_unique<CvxRealNatives>();
        for (const std::string& strNative : NativeNames())
            if (!CvxOpcodeTable::pActive()->IsNative(Opcode(strNative)))
                Native(strNative);
    }
    void TearDown() override
    {
        Running::TearDown();
        m_pRealNatives.reset();
    }
    static int32_t Opcode(const std::string& strName)
    {
        const CvxRegistryEntry* pEntry =
            CvxCore::Registry().Find(CvxString(ExecutorPaths::kOpcodePrefix) + CvxString(strName.c_str()));
        const auto* pName = dynamic_cast<const CvxRegistryName*>(pEntry);
        return pName != nullptr ? pName->ID() : -1;
    }

    // Function iFunction of the object's program run to its end in one loop, from fresh static data.
    SvxObserved Observe(CvxHXLCall::EvxLoop eLoop, int32_t iFunction, std::vector<int32_t> aiArguments,
                        int64_t cSteps)
    {
        CvxCore::arcError().Reset();
        Recorded().Clear();
        const std::shared_ptr<CvxHXLProgram> pProgram = m_pObject->Program();
        pProgram->RestoreStatics();
        SvxObserved observed;
        CvxHXLCall call(pProgram, iFunction, aiArguments.data(),
                        static_cast<int32_t>(4 * aiArguments.size()));
        for (int32_t iRun = 0; iRun < 4; ++iRun)
        {
            const CvxHXLCall::EvxOutcome outcome = call.Run(iRun, cSteps, eLoop);
            observed.aiOutcomes.push_back(outcome);
            observed.aiRunStates.push_back(call.RunState());
            if (outcome != CvxHXLCall::evxSuspended)
                break;
            // Only a sleeping call's stack is the call's to show.
            observed.auTops.push_back(call.StackTop());
            const unsigned char* pb = call.StackBase();
            observed.aabStacks.emplace_back(pb, pb + call.StackTop());
        }
        observed.strErrors = ErrorText();
        observed.aiRecorded = Recorded().aiInts;
        observed.abStatics.assign(pProgram->StaticBytes(),
                                  pProgram->StaticBytes() + pProgram->cStaticBytes());
        return observed;
    }
    // Every function of the source in both loops, each run on a newly compiled object.
    void ExpectSameInBothLoops(const std::string& strSource, const std::string& strWhat,
                               std::vector<int32_t> aiArguments, int64_t cSteps)
    {
        Load(strSource);
        ASSERT_TRUE(m_pObject->Program() != nullptr) << strWhat;
        const int32_t cFunctions = m_pObject->Program()->Layout().aFunctions.Count();
        for (int32_t i = 0; i < cFunctions; ++i)
        {
            const SvxObserved fast = Observe(CvxHXLCall::evxLoopFast, i, aiArguments, cSteps);
            Load(strSource);
            const SvxObserved plain = Observe(CvxHXLCall::evxLoopPlain, i, aiArguments, cSteps);
            EXPECT_EQ(fast, plain) << strWhat << ", function " << i;
        }
    }
    // The ints function 0 recorded.
    std::vector<int32_t> Recording(CvxHXLCall::EvxLoop eLoop, std::vector<int32_t> aiArguments)
    {
        return Observe(eLoop, 0, std::move(aiArguments), 0).aiRecorded;
    }

    std::unique_ptr<CvxRealNatives> m_pRealNatives;
};

TEST_F(BothLoops, EveryAssembledProgramRunsAlikeInBothLoops)
{
    for (const Programs::SvxProgram& program : Programs::kEveryKind)
    {
        for (int32_t n : {0, 1, 5, 12})
            ExpectSameInBothLoops(program.pszSource, program.pszWhat, {n, 3, 4, 5}, 2000);
    }
}

// Every step budget through a loop: the fused reference-and-load pair stops where the plain loop does.
TEST_F(BothLoops, StepBudgetsStopBothLoopsAtTheSameInstruction)
{
    for (int64_t cSteps = 1; cSteps <= 60; ++cSteps)
        ExpectSameInBothLoops(Programs::kCount, "count, " + std::to_string(cSteps) + " steps", {3}, cSteps);
    // With the known natives: references left unmade and stores straight into the frame.
    for (int64_t cSteps = 1; cSteps <= 140; ++cSteps)
        ExpectSameInBothLoops(Programs::kSquaresLoop, "squares, " + std::to_string(cSteps) + " steps", {3},
                              cSteps);
}

// The compiler's operators with the arguments where inline forms go wrong easily.
struct SvxOperatorCase
{
    const char* pszOperator;
    int32_t x;
    int32_t y;
};

constexpr SvxOperatorCase kEdgeCases[] = {
    {"operator_div@(i,i)i", INT32_MIN, -1}, {"operator%@(i,i)i", INT32_MIN, -1},
    {"operator_div@(i,i)i", 7, 0},          {"operator%@(i,i)i", 7, 0},
    {"operator_div@(i,i)i", -7, 2},         {"operator%@(i,i)i", -7, 2},
    {"operator<<@(i,i)i", 1, 33},           {"operator>>@(i,i)i", -8, 65},
    {"operator*@(i,i)i", INT32_MAX, 2},     {"operator-@(i,i)i", INT32_MIN, 1},
    {"operator>=@(i,i)i", INT32_MIN, 0},    {"operator_div@(f,f)f", 0x3F800000, 0},
    {"operator<@(f,f)i", 0x7FC00000, 0},
};

// A function of two int arguments that records what the binary operator gives for them.
std::string Recorded(const std::string& strOperator)
{
    return "f: function 16 0\nargument -28\nreinterpret_cast<I>@(&I)i\nargument -24\n"
           "reinterpret_cast<I>@(&I)i\n" +
           strOperator + "\nrecord@(i)v\nreturn_v 8\n.data .int 0\n.public f (i,i)v f";
}

TEST_F(BothLoops, OperatorEdgeCasesGiveTheSameResultsAndErrors)
{
    for (const SvxOperatorCase& c : kEdgeCases)
    {
        ExpectSameInBothLoops(Recorded(c.pszOperator), c.pszOperator, {c.x, c.y}, 0);
    }
    Load(Recorded("operator_div@(i,i)i"));
    EXPECT_EQ(Recording(CvxHXLCall::evxLoopFast, {INT32_MIN, -1}), std::vector<int32_t>{INT32_MIN});
    Observe(CvxHXLCall::evxLoopFast, 0, {1, 0}, 0);
    EXPECT_NE(ErrorText().find("28005"), std::string::npos) << ErrorText();
}

// Stack limits: an argument block below the frame, a push beyond the stack's end, and compound stores and
// increments through references of automatic variables, a sleep between them.
TEST_F(BothLoops, StackLimitsReferencesAndSleepRunAlike)
{
    const char* const kCases[] = {
        "f: function 8 0\npush_1\noperator+@(i,i)i\nreturn 0 4\n.data .int 0",
        "f: function 8 0\noperator-@(i)i\nreturn 0 4\n.data .int 0",
        "f: function 8 0\ncall_local @f\nreturn 0 4\n.data .int 0",
        "f: function 24 8\nautovar 0\npush_I 5\noperator=@(&i,i)i\ndrop_I\nautovar 0\npush_I 3\n"
        "operator*=@(&i,i)i\ndrop_I\nautovar 0\noperator++@(&i)i\ndrop_I\npush_D 1.0\nsleep@(d)v\n"
        "autovar 0\n--operator@(&i)i\nautovar 4\npush_I 7\noperator<<=@(&i,i)i\noperator+@(i,i)i\n"
        "push_0\nreinterpret_cast<I>@(&I)i\noperator+@(i,i)i\nrecord@(i)v\nreturn_v 0\n.data .int 0",
        "f: function 24 8\nautovar 6\nreinterpret_cast<I>@(&I)i\nreturn 0 4\n.data .int 0",
    };
    for (const char* pszSource : kCases)
    {
        ExpectSameInBothLoops(pszSource, pszSource, {}, 0);
    }
}

// What the compiler makes of int and double loops, with an int function's superinstructions (comparisons and
// jumps, operators over frame variables and constants, updates of frame variables and their drops, a
// decrement, results stored or added into variables, a division by 0) and a double function's (frame loads
// with padding, compound assignments of operators over frame variables and of constants, a division by 0):
// with every step budget through them, both loops stop at the same instruction, and they run to the same
// results without one.
constexpr const char* kFusedLoops = R"(
ints: function 28 12
        autovar 0
        push_I 100
        operator=@(&i,i)i
        drop_I
        autovar 4
        argument -24
        reinterpret_cast<I>@(&I)i
        operator=@(&i,i)i
        drop_I
        autovar 8
        push_0
        operator=@(&i,i)i
        drop_I
        autovar 4
        reinterpret_cast<I>@(&I)i
        push_0
        operator>@(i,i)i
        jz 99
        autovar 0
        autovar 4
        reinterpret_cast<I>@(&I)i
        push_I 3
        operator%@(i,i)i
        operator-=@(&i,i)i
        drop_I
        autovar 8
        autovar 0
        reinterpret_cast<I>@(&I)i
        autovar 4
        reinterpret_cast<I>@(&I)i
        operator-@(i,i)i
        operator=@(&i,i)i
        drop_I
        autovar 0
        reinterpret_cast<I>@(&I)i
        push_1
        operator&@(i,i)i
        push_0
        operator==@(i,i)i
        jz 13
        autovar 8
        autovar 8
        reinterpret_cast<I>@(&I)i
        autovar 4
        reinterpret_cast<I>@(&I)i
        operator_div@(i,i)i
        operator=@(&i,i)i
        drop_I
        jmp 12
        autovar 8
        autovar 8
        reinterpret_cast<I>@(&I)i
        push_I 3
        operator*@(i,i)i
        push_1
        operator+@(i,i)i
        operator=@(&i,i)i
        drop_I
        autovar 0
        autovar 8
        reinterpret_cast<I>@(&I)i
        push_I 7
        operator%@(i,i)i
        operator+=@(&i,i)i
        drop_I
        autovar 8
        autovar 8
        reinterpret_cast<I>@(&I)i
        autovar 4
        reinterpret_cast<I>@(&I)i
        push_I 7
        operator-@(i,i)i
        operator_div@(i,i)i
        operator=@(&i,i)i
        drop_I
        autovar 0
        autovar 0
        reinterpret_cast<I>@(&I)i
        autovar 8
        reinterpret_cast<I>@(&I)i
        push_I 5
        operator%@(i,i)i
        operator+@(i,i)i
        operator=@(&i,i)i
        drop_I
        autovar 4
        --operator@(&i)i
        drop_I
        jmp -106
        autovar 0
        reinterpret_cast<I>@(&I)i
        autovar 8
        reinterpret_cast<I>@(&I)i
        operator+@(i,i)i
        return 4 4
dbl: function 48 20
        autovar 0 adjust=4
        pushd_1.0 adjust=4
        operator=@(&d,d)d
        drop_D adjust=-4
        autovar 8 adjust=4
        argument -24
        reinterpret_cast<I>@(&I)i
        push_I 3
        operator-@(i,i)i
        cast_(i)d adjust=4
        operator=@(&d,d)d
        drop_D adjust=-4
        autovar 16
        push_0
        operator=@(&i,i)i
        drop_I
        autovar 16
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        operator<@(i,i)i
        jz 51
        autovar 0 adjust=4
        autovar 8
        reinterpret_cast<D>@(&D)d adjust=4
        autovar 8
        reinterpret_cast<D>@(&D)d
        operator*@(d,d)d
        operator+=@(&d,d)d
        drop_D adjust=-4
        autovar 0 adjust=4
        autovar 0
        reinterpret_cast<D>@(&D)d adjust=4
        autovar 8
        reinterpret_cast<D>@(&D)d
        operator_div@(d,d)d
        operator=@(&d,d)d
        drop_D adjust=-4
        autovar 8 adjust=4
        push_D_align 0 0.5 adjust=4
        operator+=@(&d,d)d
        drop_D adjust=-4
        autovar 0 adjust=4
        push_D_align 0 2 adjust=4
        operator*=@(&d,d)d
        drop_D adjust=-4
        autovar 0 adjust=4
        autovar 8
        reinterpret_cast<D>@(&D)d adjust=4
        operator-=@(&d,d)d
        drop_D adjust=-4
        autovar 16
        operator++@(&i)i
        drop_I
        jmp -60
        autovar 0
        reinterpret_cast<D>@(&D)d adjust=4
        return 4 8 adjust=-4
        .data .int 0
        .public ints (i)i ints
        .public dbl (i)d dbl)";

TEST_F(BothLoops, SuperinstructionsStopAndFailWhereTheirInstructionsDo)
{
    // At n = 3 the double function divides by 0 in its first turn, from n = 7 on the int one in its
    // (n - 6)th.
    for (int32_t n : {0, 1, 3, 5, 12, -3})
    {
        ExpectSameInBothLoops(kFusedLoops, "n = " + std::to_string(n), {n}, 0);
        for (int64_t cSteps = 1; cSteps <= 260; ++cSteps)
            ExpectSameInBothLoops(kFusedLoops,
                                  "n = " + std::to_string(n) + ", " + std::to_string(cSteps) + " steps", {n},
                                  cSteps);
    }
}

// fib(n), which calls itself with arguments made by an operator over a frame variable and a constant.
constexpr const char* kFib = R"(
fib:    function 12 0
        argument -24
        reinterpret_cast<I>@(&I)i
        push_I 2
        operator<@(i,i)i
        jz @more
        argument -24
        reinterpret_cast<I>@(&I)i
        return 4 4
more:   argument -24
        reinterpret_cast<I>@(&I)i
        push_1
        operator-@(i,i)i
        call_local @fib
        argument -24
        reinterpret_cast<I>@(&I)i
        push_I 2
        operator-@(i,i)i
        call_local @fib
        operator+@(i,i)i
        return 4 4
)";

// Calls and returns the fast loop goes straight into: an argument made by an operator over a frame variable
// and a constant or over two frame variables (a division by 0 among them), a result made by an operator over
// the top (a remainder by 0 among them) and a frame variable returned. main records fib(b) and quot(a, b).
const std::string kCallsAndReturns = std::string(kFib) + R"(
quot:   function 16 0
        argument -28
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        operator_div@(i,i)i
        call_local @fib
        argument -24
        reinterpret_cast<I>@(&I)i
        operator%@(i,i)i
        return 8 4
main:   function 16 0
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @fib
        record@(i)v
        argument -28
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @quot
        record@(i)v
        return_v 8
.data   .int 0
.public main (i,i)v main)";

TEST_F(BothLoops, CallsAndReturnsMadeStraightFromOperatorsRunAlike)
{
    for (const std::vector<int32_t>& aiArguments :
         std::vector<std::vector<int32_t>>{{20, 3}, {7, 0}, {INT32_MIN, -1}, {-9, -2}, {30, 12}})
    {
        const std::string strWhat = std::to_string(aiArguments[0]) + ", " + std::to_string(aiArguments[1]);
        ExpectSameInBothLoops(kCallsAndReturns, strWhat, aiArguments, 0);
    }
    for (int64_t cSteps = 1; cSteps <= 400; ++cSteps)
        ExpectSameInBothLoops(kCallsAndReturns, std::to_string(cSteps) + " steps", {9, 2}, cSteps);
    // fib(12) = 144; quot(30, 12) = fib(2) % 12 = 1.
    Load(kCallsAndReturns);
    const int32_t iMain = 2;
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, iMain, {30, 12}, 0).aiRecorded,
              (std::vector<int32_t>{144, 1}));
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, iMain, {7, 0}, 0).aiRecorded, std::vector<int32_t>{0});
    EXPECT_NE(ErrorText().find("28005"), std::string::npos) << ErrorText();
}

// The references the call's table holds, recorded.
void RecordReferences(CvxExecutorState* pState)
{
    GetArgument(pState);
    Quillomere::Test::Recorded().aiInts.push_back(pState->cReferences());
}

// fib alone is clean (no references, handle marks or natives): main records the references the table holds,
// runs fib(a), and records fib(b) and the references again.
const std::string kCleanCalls = std::string(kFib) + R"(
main:   function 16 0
        references@()v
        argument -28
        reinterpret_cast<I>@(&I)i
        call_local @fib
        drop_I
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @fib
        record@(i)v
        references@()v
        return_v 8
.data   .int 0
.public main (i,i)v main)";

// A clean function's frame returns without looking for references or handle marks to drop. With an end in
// time the steps are counted in slices, and a slice that ends inside a fused load hands the reference to
// the plain loop, which makes it in the clean frame: its return must drop it all the same, so that the fast
// loop's main finds the table as it left it (the plain loop's main makes references of its own). fib(a)
// moves the slices' ends across the instructions of fib(b).
TEST_F(BothLoops, CleanFramesDropTheReferencesThePlainLoopMadeInThem)
{
    Native("references@()v", &RecordReferences);
    Load(kCleanCalls);
    const int32_t iMain = 1;
    for (int32_t a = 0; a <= 20; ++a)
    {
        std::vector<std::vector<int32_t>> aaiShown;
        for (const CvxHXLCall::EvxLoop eLoop : {CvxHXLCall::evxLoopFast, CvxHXLCall::evxLoopPlain})
        {
            SvxRecorded& recorded = Quillomere::Test::Recorded();
            recorded.Clear();
            std::vector<int32_t> aiArguments{a, 21};
            CvxHXLCall call(m_pObject->Program(), iMain, aiArguments.data(), 8);
            call.SetUntil(1e6);
            std::vector<int32_t> aiShown{call.Run(0.0, 0, eLoop), call.FailureCode()};
            aiShown.insert(aiShown.end(), recorded.aiInts.begin(), recorded.aiInts.end());
            aaiShown.push_back(aiShown);
        }
        for (const std::vector<int32_t>& aiShown : aaiShown)
        {
            ASSERT_EQ(aiShown.size(), 5u) << "a = " << a;
            EXPECT_EQ(std::vector<int32_t>(aiShown.begin(), aiShown.begin() + 2),
                      (std::vector<int32_t>{CvxHXLCall::evxFinished, 0}))
                << "a = " << a;
            EXPECT_EQ(aiShown[3], 10946) << "a = " << a;
        }
        EXPECT_EQ(aaiShown[0][4], aaiShown[0][2]) << "a = " << a;
    }
}

// Which local calls make frames lean and clean: those of a function whose code makes no reference, no handle
// mark and calls no native, nor calls a function that does (recursion stays clean), at an adjustment that
// keeps the result's place checked. main calls "callee" with 5 and records its result; each case runs in
// both loops alike, with budgets that stop it anywhere.
struct SvxLeanCase
{
    const char* pszCallee;
    int32_t iAdjust;
    EvxFastLean eLean;
};

const SvxLeanCase kLeanCases[] = {
    // Arithmetic on the argument.
    {"callee: function 12 0\nargument -24\nreinterpret_cast<I>@(&I)i\npush_I 3\noperator*@(i,i)i\n"
     "return 4 4",
     0, evxFastLeanAndClean},
    // The same result placed 4 bytes higher; and 8 bytes higher, which the return checks.
    {"callee: function 12 0\nargument -24\nreinterpret_cast<I>@(&I)i\nreturn 4 4", 4, evxFastLeanAndClean},
    {"callee: function 12 0\nargument -24\nreinterpret_cast<I>@(&I)i\nreturn 4 4", 8, evxFastNotLean},
    // A native call.
    {"callee: function 12 0\nargument -24\nreinterpret_cast<I>@(&I)i\nrecord@(i)v\npush_I 1\nreturn 4 4", 0,
     evxFastLean},
    // A reference made and dropped.
    {"callee: function 12 0\nargument -24\ndrop_I\npush_I 1\nreturn 4 4", 0, evxFastLean},
    // Recursion down to 0: a clean function that makes calls, whose frames the clean loop makes.
    {"callee: function 12 0\nargument -24\nreinterpret_cast<I>@(&I)i\njz @zero\nargument -24\n"
     "reinterpret_cast<I>@(&I)i\npush_1\noperator-@(i,i)i\ncall_local @callee\npush_1\n"
     "operator+@(i,i)i\nreturn 4 4\nzero: push_0\nreturn 4 4",
     0, evxFastCleanCaller},
    // The same recursion placing its own call's result 8 bytes higher: a call whose result's place the
    // return checks makes its function other than clean, so that no clean frame makes such a call.
    {"callee: function 12 0\nargument -24\nreinterpret_cast<I>@(&I)i\njz @zero\nargument -24\n"
     "reinterpret_cast<I>@(&I)i\npush_1\noperator-@(i,i)i\ncall_local @callee adjust=8\npush_1\n"
     "operator+@(i,i)i\nreturn 4 4\nzero: push_0\nreturn 4 4",
     0, evxFastLean},
    // A call of a function that calls a native.
    {"callee: function 12 0\nargument -24\nreinterpret_cast<I>@(&I)i\ncall_local @noisy\nreturn 4 4\n"
     "noisy: function 12 0\nargument -24\nreinterpret_cast<I>@(&I)i\nrecord@(i)v\npush_I 2\nreturn 4 4",
     0, evxFastLean},
};

TEST_F(BothLoops, CallsOfCleanFunctionsMakeCleanFramesAndRunAlike)
{
    for (const SvxLeanCase& c : kLeanCases)
    {
        const std::string strSource = std::string(c.pszCallee) +
                                      "\nmain: function 16 0\npush_I 11\nargument -24\n"
                                      "reinterpret_cast<I>@(&I)i\ncall_local @callee adjust=" +
                                      std::to_string(c.iAdjust) +
                                      "\nrecord@(i)v\nreturn_v 4\n.data .int 0\n.public main (i)v main";
        Load(strSource);
        const std::shared_ptr<const CvxFastCode> pFast = m_pObject->Program()->FastCode();
        const int32_t cWords = m_pObject->Program()->cWords();
        // main's call is the last local call in the code.
        const SvxFastOp* pCall = nullptr;
        for (const SvxFastOp* pOp = pFast->Ops(); pOp != pFast->Ops() + cWords; ++pOp)
            if (pOp->op == evxFastCallLocal)
                pCall = pOp;
        ASSERT_NE(pCall, nullptr) << strSource;
        EXPECT_EQ(pCall->iStepBy, c.eLean) << strSource;
        ExpectSameInBothLoops(strSource, strSource, {5}, 0);
        for (int64_t cSteps = 1; cSteps <= 40; ++cSteps)
            ExpectSameInBothLoops(strSource, strSource + "\n" + std::to_string(cSteps) + " steps", {5},
                                  cSteps);
    }
}

// Clean functions calling clean functions: test(a, b) compares a and b and, when the comparison holds,
// returns two(a, b) = leaf(a op b) op leaf(a op 3); else 7 when a compared with 1 holds, else b. The clean
// frames run their calls, comparisons, jumps and returns straight on; the loads before test's call, the
// pushed 7 and every operand an operator refuses (a division or remainder by 0) are handed back to the fast
// loop, which goes on where that stops. Each operator comes with a comparison, run with operands on both
// sides of it and the ends of the range, and with every step budget that stops the run on its way.
std::string CleanCalls(const std::string& strOperator, const std::string& strComparison)
{
    return R"(
leaf:   function 12 0
        argument -24
        reinterpret_cast<I>@(&I)i
        return 4 4
two:    function 16 0
        argument -28
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        )" +
           strOperator + R"(
        call_local @leaf
        argument -28
        reinterpret_cast<I>@(&I)i
        push_I 3
        )" +
           strOperator + R"(
        call_local @leaf
        )" +
           strOperator + R"(
        return 8 4
test:   function 16 0
        argument -28
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        )" +
           strComparison + R"(
        jz @no
        argument -28
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @two
        return 8 4
no:     argument -28
        reinterpret_cast<I>@(&I)i
        push_I 1
        )" +
           strComparison + R"(
        jz @none
        push_I 7
        return 8 4
none:   argument -24
        reinterpret_cast<I>@(&I)i
        return 8 4
main:   function 16 0
        argument -28
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @test
        record@(i)v
        return_v 8
.data   .int 0
.public main (i,i)v main)";
}

// chain(n) = n < 1 ? n : chain(n - 1) + chain(n - 1000): clean frames only, whose calls and returns all stay
// in the clean loop, so that the stack of frame records grows (and its records move) while that loop runs,
// and a budget stops it deep down or on the way back.
constexpr const char* kCleanChain = R"(
chain:  function 12 0
        argument -24
        reinterpret_cast<I>@(&I)i
        push_I 1
        operator<@(i,i)i
        jz @more
        argument -24
        reinterpret_cast<I>@(&I)i
        return 4 4
more:   argument -24
        reinterpret_cast<I>@(&I)i
        push_I 1
        operator-@(i,i)i
        call_local @chain
        argument -24
        reinterpret_cast<I>@(&I)i
        push_I 1000
        operator-@(i,i)i
        call_local @chain
        operator+@(i,i)i
        return 4 4
main:   function 16 0
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @chain
        record@(i)v
        return_v 4
.data   .int 0
.public main (i)v main)";

TEST_F(BothLoops, CleanCallsRunOnAndHandBackAsTheFastLoopWould)
{
    const char* const kOperators[] = {"operator+@(i,i)i",    "operator-@(i,i)i", "operator*@(i,i)i",
                                      "operator_div@(i,i)i", "operator%@(i,i)i", "operator<<@(i,i)i",
                                      "operator>>@(i,i)i",   "operator&@(i,i)i", "operator|@(i,i)i",
                                      "operator^@(i,i)i"};
    const char* const kComparisons[] = {"operator==@(i,i)i", "operator!=@(i,i)i", "operator<@(i,i)i",
                                        "operator>@(i,i)i",  "operator<=@(i,i)i", "operator>=@(i,i)i"};
    const std::vector<std::vector<int32_t>> aaiArguments{{20, 3},         {3, 3},   {7, 0}, {0, 7},
                                                         {INT32_MIN, -1}, {-9, -2}, {1, 1}, {INT32_MAX, 31}};
    for (size_t i = 0; i < std::size(kOperators); ++i)
    {
        const std::string strSource = CleanCalls(kOperators[i], kComparisons[i % std::size(kComparisons)]);
        const std::string strWhat =
            std::string(kOperators[i]) + " " + kComparisons[i % std::size(kComparisons)];
        Load(strSource);
        ASSERT_TRUE(m_pObject->Program() != nullptr) << strWhat;
        // The records the clean loop carries out are there: the calls made straight from operators, the
        // return of an operator's result and of a frame variable, the comparisons and their jumps.
        const std::shared_ptr<const CvxFastCode> pFast = m_pObject->Program()->FastCode();
        const SvxFastOp* const pOps = pFast->Ops();
        const SvxFastOp* const pEnd = pOps + m_pObject->Program()->cWords();
        const auto has = [&](int32_t iFirst, int32_t cForms)
        {
            return std::any_of(
                pOps, pEnd, [&](const SvxFastOp& op) { return op.op >= iFirst && op.op < iFirst + cForms; });
        };
        EXPECT_TRUE(has(evxFastBinaryFrameFrameCall, 10) && has(evxFastBinaryFrameConstantCall, 10) &&
                    has(evxFastStackBinaryReturn, 10) && has(evxFastFrameLoadReturn, 1) &&
                    has(evxFastJumpFrameFrame, 6) && has(evxFastJumpFrameConstant, 6))
            << strWhat;
        for (const std::vector<int32_t>& aiArguments : aaiArguments)
            ExpectSameInBothLoops(strSource,
                                  strWhat + " " + std::to_string(aiArguments[0]) + ", " +
                                      std::to_string(aiArguments[1]),
                                  aiArguments, 0);
        for (int64_t cSteps = 1; cSteps <= 45; ++cSteps)
            ExpectSameInBothLoops(strSource, strWhat + ", " + std::to_string(cSteps) + " steps", {20, 3},
                                  cSteps);
    }
    // test(20, 3) with + and ==: 20 != 3, 20 != 1, so b; with - and !=: two(20, 4) = leaf(16) - leaf(17).
    Load(CleanCalls("operator+@(i,i)i", "operator==@(i,i)i"));
    const int32_t iMain = 3;
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, iMain, {20, 3}, 0).aiRecorded, std::vector<int32_t>{3});
    Load(CleanCalls("operator-@(i,i)i", "operator!=@(i,i)i"));
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, iMain, {20, 4}, 0).aiRecorded, std::vector<int32_t>{-1});
    // Division by 0 in the clean frame fails as the plain loop fails.
    Load(CleanCalls("operator_div@(i,i)i", "operator>@(i,i)i"));
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, iMain, {7, 0}, 0).aiOutcomes,
              std::vector<int32_t>{CvxHXLCall::evxFailed});
    EXPECT_NE(ErrorText().find("28005"), std::string::npos) << ErrorText();
    // 200 clean frames deep: chain(200) is the sum of k - 1000 for k from 1 to 200.
    Load(kCleanChain);
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, 1, {200}, 0).aiRecorded, std::vector<int32_t>{-179900});
    for (int64_t cSteps : {0, 1, 7, 100, 333, 1000, 1501, 2000, 2999, 4000})
        ExpectSameInBothLoops(kCleanChain, "chain, " + std::to_string(cSteps) + " steps", {200}, cSteps);
}

// Where a local call's result lands and how much it is: results of 4, 8, 16 and 20 bytes, each placed by call
// adjustments from below the caller's floor to above the argument block; main records the stack's depth and
// the result's last word. The fast loop checks a result's place at the call for the adjustments and sizes it
// returns from without the plain loop's checks, so both sides of that line must run alike.
std::string ResultPlacement(const std::string& strCallee, int32_t iAdjust)
{
    return R"(
word:   function 8 0
        argument -24
        reinterpret_cast<I>@(&I)i
        return 4 4
dbl:    function 16 0
        push_D 2.5
        return 4 8
quad:   function 16 0
        push_I 7
        push_I 8
        push_I 9
        argument -24
        reinterpret_cast<I>@(&I)i
        return 4 16
wide:   function 24 0
        push_I 1
        push_I 2
        push_I 3
        push_I 4
        argument -24
        reinterpret_cast<I>@(&I)i
        return 4 20
main:   function 64 0
        push_I 11
        push_I 12
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @)" +
           strCallee + " adjust=" + std::to_string(iAdjust) + R"(
        depth@()v
        record@(i)v
        return_v 4
.data   .int 0
.public main (i)v main)";
}

// deep(n) = n calls deep, one frame over another, and back, for a stack of frame records that grows.
constexpr const char* kDeepCalls = R"(
deep:   function 12 0
        argument -24
        reinterpret_cast<I>@(&I)i
        push_0
        operator<=@(i,i)i
        jz @down
        push_0
        return 4 4
down:   argument -24
        reinterpret_cast<I>@(&I)i
        push_1
        operator-@(i,i)i
        call_local @deep
        push_1
        operator+@(i,i)i
        return 4 4
main:   function 16 0
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @deep
        record@(i)v
        return_v 4
.data   .int 0
.public main (i)v main)";

TEST_F(BothLoops, CallResultsLandWhereThePlainLoopPutsThem)
{
    for (const char* pszCallee : {"word", "dbl", "quad", "wide"})
        for (int32_t iAdjust : {-24, -12, -8, -4, 0, 3, 4, 5, 8, 12})
        {
            const std::string strSource = ResultPlacement(pszCallee, iAdjust);
            const std::string strWhat = std::string(pszCallee) + " adjust=" + std::to_string(iAdjust);
            ExpectSameInBothLoops(strSource, strWhat, {21}, 0);
            for (int64_t cSteps = 1; cSteps <= 12; ++cSteps)
                ExpectSameInBothLoops(strSource, strWhat + ", " + std::to_string(cSteps) + " steps", {21},
                                      cSteps);
        }
    // The frame records of 300 calls deep, and budgets that stop the run on the way down and back.
    for (int64_t cSteps : {0, 1000, 2500, 3001})
        ExpectSameInBothLoops(kDeepCalls, std::to_string(cSteps) + " steps", {300}, cSteps);
    Load(kDeepCalls);
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, 1, {300}, 0).aiRecorded, std::vector<int32_t>{300});
    // 3000 calls deep overrun the stack: the call that finds no room for its frame fails as the plain
    // loop's does, with budgets that stop the run before and after it.
    for (int64_t cSteps : {0, 5000, 30000})
        ExpectSameInBothLoops(kDeepCalls, "3000 deep, " + std::to_string(cSteps) + " steps", {3000}, cSteps);
    Load(kDeepCalls);
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, 1, {3000}, 0).aiOutcomes,
              std::vector<int32_t>{CvxHXLCall::evxFailed});
    EXPECT_NE(ErrorText().find("28004"), std::string::npos) << ErrorText();
    // A result of a word at the argument's place: the depth is the two words below it and the result.
    Load(ResultPlacement("word", 0));
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, 4, {21}, 0).aiRecorded, (std::vector<int32_t>{12, 21}));
}

// fib(100000) in clean frames whose header claims no evaluation stack: its first descent overruns the stack,
// and as each call checks only the linkage bytes, the fused comparison and operator into the call meet the
// stack's end themselves. main's pushes move where that falls, through every 4 bytes of a frame's 24, from no
// room left to more than the 8 bytes the fused forms take.
std::string EndlessCleanCalls(int32_t cPushes)
{
    std::string strSource = kFib;
    const std::string strHeader = "function 12 0";
    strSource.replace(strSource.find(strHeader), strHeader.size(), "function 0 0");
    strSource += "main:   function 64 0\n";
    for (int32_t i = 0; i < cPushes; ++i)
        strSource += "        push_0\n";
    // fib never returns.
    return strSource + "        argument -24\n        reinterpret_cast<I>@(&I)i\n        call_local @fib\n"
                       "        return 4 4\n.data   .int 0";
}

TEST_F(BothLoops, CleanFramesMeetTheStacksEndAsThePlainLoopDoes)
{
    for (int32_t cPushes = 0; cPushes < 6; ++cPushes)
    {
        const std::string strSource = EndlessCleanCalls(cPushes);
        const std::string strWhat = std::to_string(cPushes) + " pushes";
        ExpectSameInBothLoops(strSource, strWhat, {100000}, 0);
        Load(strSource);
        EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, 1, {100000}, 0).aiOutcomes,
                  std::vector<int32_t>{CvxHXLCall::evxFailed})
            << strWhat;
        EXPECT_NE(ErrorText().find("28004"), std::string::npos) << strWhat << ": " << ErrorText();
    }
}

// Each int comparison and the conditional jump on it, over two frame variables and over a frame variable and
// a constant, with the operands less, equal and greater, and at the ends of the range: the jump goes where
// the plain loop's goes.
TEST_F(BothLoops, EveryComparisonJumpsAsThePlainLoopDoes)
{
    const char* const kComparisons[] = {"operator==@(i,i)i", "operator!=@(i,i)i", "operator<@(i,i)i",
                                        "operator>@(i,i)i",  "operator<=@(i,i)i", "operator>=@(i,i)i"};
    const char* const kSecondOperands[] = {"argument -24\nreinterpret_cast<I>@(&I)i", "push_I 2"};
    for (const char* pszComparison : kComparisons)
        for (const char* pszJump : {"jz", "jnz"})
            for (const char* pszSecond : kSecondOperands)
            {
                const std::string strSource = std::string("f: function 16 0\nargument -28\n"
                                                          "reinterpret_cast<I>@(&I)i\n") +
                                              pszSecond + "\n" + pszComparison + "\n" + pszJump +
                                              " @yes\npush_I 5\nrecord@(i)v\nreturn_v 8\nyes: push_I 9\n"
                                              "record@(i)v\nreturn_v 8\n.data .int 0\n.public f (i,i)v f";
                for (const std::vector<int32_t>& aiArguments : std::vector<std::vector<int32_t>>{
                         {1, 2}, {2, 2}, {3, 2}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}})
                    ExpectSameInBothLoops(strSource,
                                          strSource + " with " + std::to_string(aiArguments[0]) + ", " +
                                              std::to_string(aiArguments[1]),
                                          aiArguments, 0);
            }
    // a < 2 jumps for 1, not for 2.
    Load("f: function 16 0\nargument -28\nreinterpret_cast<I>@(&I)i\npush_I 2\noperator<@(i,i)i\njz @yes\n"
         "push_I 5\nrecord@(i)v\nreturn_v 8\nyes: push_I 9\nrecord@(i)v\nreturn_v 8\n.data .int 0\n"
         ".public f (i,i)v f");
    EXPECT_EQ(Recording(CvxHXLCall::evxLoopFast, {1, 0}), std::vector<int32_t>{5});
    EXPECT_EQ(Recording(CvxHXLCall::evxLoopFast, {2, 0}), std::vector<int32_t>{9});
}

// A run with an end in program time reads the clock in slices of steps: a call that would run past the end
// stops with a user break in either loop, one that ends in time runs whole, and a step budget still stops it
// at the same instruction as without an end.
TEST_F(BothLoops, ARunPastItsEndInTimeStopsWithAUserBreak)
{
    Load(Programs::kCount);
    for (const CvxHXLCall::EvxLoop eLoop : {CvxHXLCall::evxLoopFast, CvxHXLCall::evxLoopPlain})
    {
        CvxCore::arcError().Reset();
        int32_t n = INT32_MAX;
        CvxHXLCall endless(m_pObject->Program(), 0, &n, sizeof(n));
        endless.SetUntil(10.05);
        EXPECT_EQ(endless.Run(10.0, 0, eLoop), CvxHXLCall::evxFailed) << eLoop;
        EXPECT_EQ(endless.FailureCode(), 28002) << eLoop;

        n = 300000;
        CvxHXLCall whole(m_pObject->Program(), 0, &n, sizeof(n));
        whole.SetUntil(1e6);
        ASSERT_EQ(whole.Run(0.0, 0, eLoop), CvxHXLCall::evxFinished) << ErrorText();
        int32_t iResult = 0;
        ASSERT_EQ(whole.Result().size(), sizeof(iResult));
        std::memcpy(&iResult, whole.Result().data(), sizeof(iResult));
        EXPECT_EQ(iResult, n) << eLoop;
    }
    // A budget of exactly the steps the count takes (14 a turn and 9 more) runs it whole over many slices,
    // and one step fewer stops it, with or without an end in time.
    const int32_t n = 30000;
    const int64_t cSteps = 14 * int64_t{n} + 9;
    for (const CvxHXLCall::EvxLoop eLoop : {CvxHXLCall::evxLoopFast, CvxHXLCall::evxLoopPlain})
        for (const double dUntil : {std::numeric_limits<double>::infinity(), 1e6})
        {
            int32_t iArgument = n;
            CvxHXLCall call(m_pObject->Program(), 0, &iArgument, sizeof(iArgument));
            call.SetUntil(dUntil);
            EXPECT_EQ(call.Run(0.0, cSteps, eLoop), CvxHXLCall::evxFinished) << eLoop << " " << dUntil;
            CvxHXLCall shorter(m_pObject->Program(), 0, &iArgument, sizeof(iArgument));
            shorter.SetUntil(dUntil);
            EXPECT_EQ(shorter.Run(0.0, cSteps - 1, eLoop), CvxHXLCall::evxFailed) << eLoop << " " << dUntil;
            EXPECT_EQ(shorter.FailureCode(), 28002);
        }
}

// The benchmark's loop: both loops give the sum the same C++ loop gives, wrapping included.
TEST_F(BothLoops, TheSquaresLoopSumsAsCxxDoes)
{
    for (int32_t n : {0, 1, 10, 50000})
    {
        uint32_t uSum = 0;
        for (int32_t i = 0; i < n; ++i)
            uSum += static_cast<uint32_t>(
                static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(i)) % 7);
        Load(Programs::kSquaresLoop);
        const std::vector<int32_t> aiExpected{static_cast<int32_t>(uSum)};
        EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, 1, {n}, 0).aiRecorded, aiExpected) << n;
        EXPECT_EQ(Observe(CvxHXLCall::evxLoopPlain, 1, {n}, 0).aiRecorded, aiExpected) << n;
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << n;
    }
}

// Loops of an update of a frame variable and a step and test of the loop's variable, which the fast loop
// carries out as one record turn after turn: each update, operand form and comparison, the test at the top
// (going on when it fails) and at the bottom (when it holds), the updated variable being the stepped one or
// an operand, wrapping, and divisions by zero in the first turn and in a later one. f(s, i, n) records s and
// i after the loop.
struct SvxRepeatCase
{
    const char* pszInto;
    const char* pszX;
    const char* pszY;
    const char* pszOperator;
    const char* pszUpdate;
    const char* pszStep;
    const char* pszLimit;
    const char* pszComparison;
    bool fTestAtBottom;
};

constexpr const char* kN = "argument -24\nreinterpret_cast<I>@(&I)i";
constexpr const char* kI = "autovar 4\nreinterpret_cast<I>@(&I)i";

constexpr SvxRepeatCase kRepeatCases[] = {
    {"0", "4", kI, "operator*@(i,i)i", "operator+=@(&i,i)i", "operator++@(&i)i", kN, "operator<@(i,i)i",
     false},
    {"0", "4", "push_I 3", "operator*@(i,i)i", "operator-=@(&i,i)i", "operator++@(&i)i", "push_I 10",
     "operator<@(i,i)i", true},
    {"0", "0", kI, "operator^@(i,i)i", "operator=@(&i,i)i", "operator++@(&i)i", kN, "operator!=@(i,i)i",
     false},
    {"0", "4", kN, "operator_div@(i,i)i", "operator=@(&i,i)i", "operator++@(&i)i", "push_I 20",
     "operator<=@(i,i)i", false},
    {"0", "0", kI, "operator%@(i,i)i", "operator+=@(&i,i)i", "--operator@(&i)i", "push_I -3",
     "operator>@(i,i)i", false},
    {"4", "4", kI, "operator+@(i,i)i", "operator+=@(&i,i)i", "operator++@(&i)i", kN, "operator<@(i,i)i",
     true},
    {"0", "0", kI, "operator<<@(i,i)i", "operator=@(&i,i)i", "--operator@(&i)i", kN, "operator>=@(i,i)i",
     false},
    {"0", "0", kI, "operator_div@(i,i)i", "operator=@(&i,i)i", "--operator@(&i)i", kN, "operator==@(i,i)i",
     true},
    {"4", "0", "push_I 1", "operator-@(i,i)i", "operator-=@(&i,i)i", "--operator@(&i)i", kN,
     "operator>@(i,i)i", false},
    {"0", "0", "push_I 1", "operator>>@(i,i)i", "operator=@(&i,i)i", "--operator@(&i)i", "push_I 0",
     "operator>=@(i,i)i", false},
    {"0", "4", kN, "operator|@(i,i)i", "operator+=@(&i,i)i", "operator++@(&i)i", kN, "operator<=@(i,i)i",
     true},
};

std::string RepeatLoop(const SvxRepeatCase& c)
{
    const std::string strUpdate = std::string("autovar ") + c.pszInto + "\nautovar " + c.pszX +
                                  "\nreinterpret_cast<I>@(&I)i\n" + c.pszY + "\n" + c.pszOperator + "\n" +
                                  c.pszUpdate + "\ndrop_I\nautovar 4\n" + c.pszStep + "\ndrop_I\n";
    const std::string strTest =
        std::string("test: ") + kI + "\n" + c.pszLimit + "\n" + c.pszComparison + "\n";
    const std::string strLoop = c.fTestAtBottom ? "jmp @test\nbody: " + strUpdate + strTest + "jnz @body\n"
                                                : strTest + "jz @done\n" + strUpdate + "jmp @test\n";
    return "f: function 40 8\nautovar 0\nargument -32\nreinterpret_cast<I>@(&I)i\noperator=@(&i,i)i\ndrop_I\n"
           "autovar 4\nargument -28\nreinterpret_cast<I>@(&I)i\noperator=@(&i,i)i\ndrop_I\n" +
           strLoop + "done: autovar 0\nreinterpret_cast<I>@(&I)i\nrecord@(i)v\n" + kI +
           "\nrecord@(i)v\nreturn_v 12\n.data .int 0\n.public f (i,i,i)v f";
}

TEST_F(BothLoops, LoopsRunAsOneRecordStopAndFailWhereTheirInstructionsDo)
{
    // (s, i, n): from 0 to 5; from -2 with n 0 (a division by n = 0 in the first turn); from 2 down (a
    // remainder by i = 0 in the third turn); the most negative int divided by -1; a loop that ends at once;
    // one downwards.
    const std::vector<std::vector<int32_t>> aaiArguments = {{3, 0, 5},           {7, -2, 0}, {5, 2, 0},
                                                            {INT32_MIN, -1, -1}, {1, 4, 4},  {0, 10, -2}};
    for (const SvxRepeatCase& c : kRepeatCases)
    {
        const std::string strSource = RepeatLoop(c);
        Load(strSource);
        const std::shared_ptr<const CvxFastCode> pFast = m_pObject->Program()->FastCode();
        const SvxFastOp* const pEnd = pFast->Ops() + m_pObject->Program()->cWords();
        EXPECT_EQ(
            std::count_if(pFast->Ops(), pEnd, [](const SvxFastOp& op) { return op.op == evxFastRepeatInto; }),
            1)
            << strSource;
        // A budget that some of the loops run out of (those that would wrap around the ints).
        for (const std::vector<int32_t>& aiArguments : aaiArguments)
            ExpectSameInBothLoops(strSource,
                                  strSource + "\nwith " + std::to_string(aiArguments[0]) + ", " +
                                      std::to_string(aiArguments[1]) + ", " + std::to_string(aiArguments[2]),
                                  aiArguments, 3000);
        for (int64_t cSteps = 1; cSteps <= 90; ++cSteps)
            ExpectSameInBothLoops(strSource, strSource + "\n" + std::to_string(cSteps) + " steps", {3, 0, 5},
                                  cSteps);
        for (int64_t cSteps = 1; cSteps <= 60; ++cSteps)
            ExpectSameInBothLoops(strSource, strSource + "\n" + std::to_string(cSteps) + " steps", {5, 2, 0},
                                  cSteps);
    }
    // The sum of squares over many turns wraps as C++'s does.
    Load(RepeatLoop(kRepeatCases[0]));
    const int32_t n = 70000;
    uint32_t uSum = 3;
    for (int32_t i = 0; i < n; ++i)
        uSum += static_cast<uint32_t>(i) * static_cast<uint32_t>(i);
    EXPECT_EQ(Observe(CvxHXLCall::evxLoopFast, 0, {3, 0, n}, 0).aiRecorded,
              (std::vector<int32_t>{static_cast<int32_t>(uSum), n}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    // With an end in time the count is read in slices: budgets that end inside the turns stop both loops
    // alike, and one large enough lets the loop run whole over many slices.
    for (const int64_t cSteps : {int64_t{1000}, int64_t{123457}, int64_t{1000000}})
    {
        std::vector<std::vector<int32_t>> aaiShown;
        for (const CvxHXLCall::EvxLoop eLoop : {CvxHXLCall::evxLoopFast, CvxHXLCall::evxLoopPlain})
        {
            SvxRecorded& recorded = Quillomere::Test::Recorded();
            recorded.Clear();
            std::vector<int32_t> aiArguments{3, 0, 30000};
            CvxHXLCall call(m_pObject->Program(), 0, aiArguments.data(), 12);
            call.SetUntil(1e6);
            std::vector<int32_t> aiShown{call.Run(0.0, cSteps, eLoop), call.FailureCode()};
            aiShown.insert(aiShown.end(), recorded.aiInts.begin(), recorded.aiInts.end());
            aaiShown.push_back(aiShown);
        }
        EXPECT_EQ(aaiShown[0], aaiShown[1]) << cSteps;
        EXPECT_EQ(aaiShown[0][0], cSteps == 1000000 ? CvxHXLCall::evxFinished : CvxHXLCall::evxFailed)
            << cSteps;
    }
}

// A known name registered by another module is no built-in: the fast loop calls its handler.
TEST_F(BothLoops, AReplacedNativeRunsThroughItsHandler)
{
    const int32_t opcode = Opcode("operator+@(i,i)i");
    ASSERT_TRUE(CvxOpcodeTable::pActive()->Remove(opcode));
    const int32_t iReplacement = Native("operator+@(i,i)i", NativeHandler("operator-@(i,i)i"));
    ASSERT_GE(iReplacement, 0);
    Load(Recorded("operator+@(i,i)i"));
    EXPECT_EQ(Recording(CvxHXLCall::evxLoopFast, {9, 4}), std::vector<int32_t>{5});
    EXPECT_EQ(Recording(CvxHXLCall::evxLoopPlain, {9, 4}), std::vector<int32_t>{5});
}

} // namespace
} // namespace Quillomere::Test
