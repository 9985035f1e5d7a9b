// Running compiled code: a recursive function as the compiler writes it, the stack running out, switches and
// the jumps that keep their value, static data and Reset, sleeping calls, run-time errors with their lines,
// public calls between objects, the hooks, the step budget, and code outside every function.
#include "Executor/tests/run_fixture.h"

#include "Core/model/renumber.h"

#include <climits>

namespace Quillomere::Test
{
namespace
{

// A call runs to its end inside Call, so the recorded ints can be compared directly afterwards.
// The row for 13 pins the wrap of the multiplication: 13! is 6227020800, and less 4294967296 that
// is 1932053504, which still fits a positive int32_t.
TEST_F(Running, TheFactorialAsTheCompilerWritesIt)
{
    Load(Programs::kFact);
    struct Row
    {
        int32_t n;
        int32_t iFactorial;
    };
    // 13! wraps in 32 bits; 0 and 1 take the first return.
    const Row aRows[] = {{5, 120}, {12, 479001600}, {13, 1932053504}, {1, 1}, {0, 1}};
    for (const Row& row : aRows)
    {
        Recorded().Clear();
        Call("show", "(i)v", {row.n});
        EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{row.iFactorial}) << row.n;
    }
    EXPECT_EQ(ErrorText(), "");
    // The argument block is filled with zeros where the caller gives fewer bytes.
    Recorded().Clear();
    Call("show", "(i)v");
    // The missing n reads as 0 and 0! is 1, the same result as the row {0, 1} above.
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{1});
}

TEST_F(Running, RecursionBeyondTheStackEndsTheCallWithOneError)
{
    Load(Programs::kFact);
    // A depth of one million is far more than the stack holds. Running out must end every nested
    // call at once with a single message, not one message for each level that is unwound.
    Call("show", "(i)v", {1000000});
    EXPECT_EQ(ErrorText(), "Error   28004 ( 0): Out of stack space (executor)\n");
    // The result would be recorded only after the recursion had returned, so an empty list shows
    // that no outer call carried on with a partial product.
    EXPECT_TRUE(Recorded().aiInts.empty());
    // The object runs again afterwards.
    CvxCore::arcError().Reset();
    Call("show", "(i)v", {6});
    // 6! is 720. A stack left partly used by the failed call, or an error state that still blocked
    // the object, would show here.
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{720});
}

// The switch of the statements' example: the value, "switch_array" with a jump table of count 3, smallest
// value 1, default 8 and the entries 0, 8 and 5, then the body: case 1 (3 words and a break), case 3 (3
// words). Offsets count from the word after the switch instruction.
const char* const kJumpTable = R"(
sw:     function 8 0
        argument -24
        reinterpret_cast<I>@(&I)i
        switch_array $table
base:   push_I 10
        record@(i)v
        jmp @end
        push_I 30
        record@(i)v
end:    push_I -1
        record@(i)v
        return_v 4
.data   .int 0
table:  .int 3
        .int 1
        .int 8
        .int 0
        .int 8
        .int 5
.public sw (i)v sw)";

// A compare list of the cases 0 and 100 with a default.
const char* const kCompareList = R"(
sw:     function 8 0
        argument -24
        reinterpret_cast<I>@(&I)i
        switch $list
base:   push_I 1
        jmp @out
zero:   push_I 2
        jmp @out
other:  push_I 3
out:    record@(i)v
        return_v 4
.data   .int 0
list:   .int 2
        .int @other-@base
        .int 0
        .int @zero-@base
        .int 100
        .int @base-@base
.public sw (i)v sw)";

// In the jump table the entry is picked by the value less the smallest case: 3 - 1 = 2 picks the
// entry 5, which is the push of 30, and 2 - 1 = 1 picks 8, the label end. In the compare list the
// word after the count is the default's offset, followed by pairs of a value and an offset, so 100
// goes to offset 0 and pushes 1.
TEST_F(Running, SwitchesGoWhereTheirTablesSay)
{
    struct Row
    {
        const char* pszProgram;
        int32_t iValue;
        std::vector<int32_t> aiRecorded;
    };
    // The values 0 and 4 lie just outside the table on either side and take the default. INT_MIN
    // is there because taking the smallest case away from it leaves the range of a signed 32-bit
    // int; it must still end at the default and not at some entry. INT_MAX and -5 match no pair of
    // the compare list.
    const std::vector<Row> aRows = {
        {kJumpTable, 1, {10, -1}},    {kJumpTable, 3, {30, -1}}, {kJumpTable, 2, {-1}},
        {kJumpTable, 0, {-1}},        {kJumpTable, 4, {-1}},     {kJumpTable, INT_MIN, {-1}},
        {kCompareList, 100, {1}},     {kCompareList, 0, {2}},    {kCompareList, -5, {3}},
        {kCompareList, INT_MAX, {3}},
    };
    for (const Row& row : aRows)
    {
        // Each row loads its program anew, so a row doesn't depend on what an earlier one left in
        // the object.
        Load(row.pszProgram);
        Recorded().Clear();
        Call("sw", "(i)v", {row.iValue});
        EXPECT_EQ(Recorded().aiInts, row.aiRecorded) << row.iValue;
    }
    EXPECT_EQ(ErrorText(), "");
}

// The jump is taken with the tested value still on the stack; when it is not taken, the value is
// dropped and 7 is pushed in its place. Both ways therefore reach done with exactly one int, which
// is what the verdict of depth@()v confirms.
TEST_F(Running, ConditionalJumpsThatKeepTheirValue)
{
    // a && 7 and a || 7, as the short-circuit operators compile.
    for (const char* pszJump : {"jznp", "jnznp"})
    {
        Load(std::string(R"(
f:      function 12 0
        argument -24
        reinterpret_cast<I>@(&I)i
        )") + pszJump +
             R"( @done
        push_I 7
done:   record@(i)v
        depth@()v
        return_v 4
.data   .int 0
.public f (i)v f)");
        for (int32_t i : {0, 5})
        {
            Recorded().Clear();
            Call("f", "(i)v", {i});
            // The value is kept for jznp with 0 and for jnznp with 5; the other two pairs give 7.
            // For example, jnznp with 5 compares false with false, so fKept is true and 5 is
            // expected. The second number, 0, is the depth after record@(i)v took the value: a
            // jump that left an extra copy behind would show a larger one.
            const bool fKept = (i == 0) == (std::string(pszJump) == "jznp");
            EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{fKept ? i : 7, 0})) << pszJump << " " << i;
        }
    }
}

// Statics: the leading int 12, 'A', two zero bytes, 2.5.
const char* const kStatics = R"(
get:    function 8 0
        staticvar 8
        reinterpret_cast<D>@(&D)d
        record@(d)v
        return_v 0
set:    function 16 0
        staticvar 8
        push_D 7.0 adjust=4
        operator=@(&d,d)&d
        drop_I
        return_v 0
.data   .int 12
        .char 65
        .align 8
        .double 2.5
.public get ()v get
.public set ()v set)";

TEST_F(Running, StaticDataKeepsItsStoresUntilReset)
{
    Load(kStatics);
    Call("get", "()v");
    Call("set", "()v");
    Call("get", "()v");
    m_pObject->Reset(nullptr);
    Call("get", "()v");
    EXPECT_EQ(Recorded().adDoubles, (std::vector<double>{2.5, 7.0, 2.5}));
    // A store is the run-time data's: the compiled image, which a scene file saves, keeps its value.
    Call("set", "()v");
    double d;
    // The double lies at byte 8: the int takes 0 to 3, the char byte 4, and .align 8 moves on to
    // the next multiple of eight. The bytes are copied out because the image holds them as plain
    // data without a type.
    std::memcpy(&d, m_pObject->Image().abData.Data() + 8, sizeof(d));
    EXPECT_EQ(d, 2.5);
}

// Records 1, sleeps for 2.0 and records 2, so the recorded ints tell how far a call has come. The
// deletion tests further down use it too.
const char* const kNap = R"(
nap:    function 8 0
        push_I 1
        record@(i)v
        push_D 2.0
        sleep@(d)v
        push_I 2
        record@(i)v
        return_v 0
.data   .int 0
.public nap ()v nap)";

TEST_F(Running, ASleepingCallResumesOnceItsTimeHasCome)
{
    Load(kNap);
    // The last argument is the time of the call. Sleeping 2.0 from 10.0 gives a wake-up time of
    // 12.0, so the update at 11.0 must leave the call alone and the one at exactly 12.0 must
    // resume it.
    Call("nap", "()v", {}, 10.0);
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{1});
    EXPECT_EQ(m_pObject->cSleepingCalls(), 1);
    m_pObject->Update(11.0, nullptr);
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{1});
    m_pObject->Update(12.0, nullptr);
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{1, 2}));
    // A resumed call has to leave the list of sleepers, or this later update would run its second
    // half again and record another 2.
    m_pObject->Update(13.0, nullptr);
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(m_pObject->cSleepingCalls(), 0);
    EXPECT_EQ(ErrorText(), "");
}

// Each call records its argument, sleeps for that many seconds, records the argument plus 100 and
// then sleeps for 0.0. The argument is read again after the sleep, so the call's stack must come
// back as it was.
TEST_F(Running, SleepingCallsResumeInTheOrderTheyWentToSleepAndASleepInAnUpdateWaits)
{
    Load(R"(
nap:    function 16 0
        argument -24
        reinterpret_cast<I>@(&I)i
        record@(i)v
        argument -24
        reinterpret_cast<I>@(&I)i
        cast_(i)d
        sleep@(d)v
        argument -24
        reinterpret_cast<I>@(&I)i
        push_I 100
        operator+@(i,i)i
        record@(i)v
        push_D 0.0
        sleep@(d)v
        return_v 4
.data   .int 0
.public nap (i)v nap)");
    for (int32_t i : {3, 1, 2})
        Call("nap", "(i)v", {i});
    // All three are due by now. The order expected is 103, 101, 102, that of the calls, and not
    // 101, 102, 103, which sorting by wake-up time would give.
    m_pObject->Update(5.0, nullptr);
    // The sleep of no time waits for the next update.
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{3, 1, 2, 103, 101, 102}));
    EXPECT_EQ(m_pObject->cSleepingCalls(), 3);
    // The same time again is enough: the second sleeps were due at 5.0 already and waited only
    // because they began during the update. If an update also ran sleepers added while it works, a
    // loop of zero sleeps would never let it finish.
    m_pObject->Update(5.0, nullptr);
    EXPECT_EQ(m_pObject->cSleepingCalls(), 0);
}

TEST_F(Running, AHaltEndsTheCallWithoutAnError)
{
    RunBody("push_I 1\nrecord@(i)v\nhalt@()v\npush_I 2\nrecord@(i)v");
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{1});
    // A halted call must not be kept for later. This count tells a halt from a sleep, which would
    // also stop after the first record.
    EXPECT_EQ(m_pObject->cSleepingCalls(), 0);
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(Running, ARunTimeErrorNamesTheLineOfTheFailingInstruction)
{
    auto* pDebug = new CvxTestScript(m_pObject->Entity());
    // Words 0 to 2 are the header; the native at word 5 is on line 3.
    pDebug->m_aPositions = {{0, 1}, {3, 2}, {5, 3}, {6, 4}};
    RunBody("push_1\ndrop_I\ndivide_by_zero@()v\npush_I 2\nrecord@(i)v");
    EXPECT_EQ(ErrorText(), "Error   28005 ( 3): Divide by zero (execfunc)\n");
    EXPECT_TRUE(Recorded().aiInts.empty());
}

// No attribute with debug positions is present in these cases, so the line is 0. The source in
// brackets is the executor, where the divide by zero above named execfunc because a native raised
// it.
TEST_F(Running, TheExecutorsOwnErrorsNameIt)
{
    struct Row
    {
        const char* pszBody;
        const char* pszError;
    };
    // The word -1 gets through verification and fails only when it is reached, unlike 9999, which
    // has the whole code rejected in a later test. The stack is checked at both ends: drop_D wants
    // eight bytes where push_I left four, and an adjustment of -8 would move the top below the
    // empty stack. The int 12345 is no reference that the code made, so loading through it fails
    // instead of reading memory.
    const Row aRows[] = {
        {".word -1", "Error   28001 ( 0): Illegal opcode (executor)\n"},
        {"drop_I", "Error   28008 ( 0): Array bounds exceeded (executor)\n"},
        {"push_I 3\ndrop_D", "Error   28008 ( 0): Array bounds exceeded (executor)\n"},
        {"push_1 adjust=-8", "Error   28008 ( 0): Array bounds exceeded (executor)\n"},
        {"L: push_1\njmp @L", "Error   28004 ( 0): Out of stack space (executor)\n"},
        {"push_I 12345\nreinterpret_cast<I>@(&I)i", "Error   28008 ( 0): Array bounds exceeded (executor)\n"},
        {"push_T 999999\ncall_public %twice:(i)i",
         "Error   28011 ( 0): Attribute or entity doesn't exist (executor)\n"},
        {"push_T 999999\ncall_public_t %twice:(i)i 4",
         "Error   28011 ( 0): Attribute or entity doesn't exist (executor)\n"},
        {"push_T 999999\npublicvar %value:i",
         "Error   28011 ( 0): Attribute or entity doesn't exist (executor)\n"},
    };
    for (const Row& row : aRows)
    {
        // Error text gathers from one run to the next, so it is emptied first and each row is
        // compared with its own message alone.
        CvxCore::arcError().Reset();
        RunBody(row.pszBody);
        EXPECT_EQ(ErrorText(), row.pszError) << row.pszBody;
    }
}

TEST_F(Running, TheStepBudgetBreaksALoop)
{
    Load("f: function 4 0\nL: jmp @L\n.data .int 0\n.public f ()v f");
    m_pObject->SetStepBudget(1000);
    Call("f", "()v");
    EXPECT_EQ(ErrorText(), "Error   28002 ( 0): User break (executor)\n");

    // The budget counts instructions: this body is four of them.
    CvxCore::arcError().Reset();
    Load("f: function 4 0\npush_1\nrecord@(i)v\npush_1\nreturn_v 0\n.data .int 0\n.public f ()v f");
    // Four instructions are push_1, record, push_1 and return_v; the function header is not
    // counted. With 4 the call ends normally, and with 3 it breaks before return_v, after its
    // record. That is why 1 appears twice below but there is only one error.
    m_pObject->SetStepBudget(4);
    Call("f", "()v");
    m_pObject->SetStepBudget(3);
    Call("f", "()v");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(ErrorText(), "Error   28002 ( 0): User break (executor)\n");
}

// Records the object it runs as and returns its argument doubled. In "return 4 4" the first number
// is the bytes of arguments to remove and the second the bytes of result to hand back. The
// variable value sits at byte 4 of the static data, after the leading int.
const char* const kTwice = R"(
twice:  function 8 0
        this@()v
        argument -24
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        operator+@(i,i)i
        return 4 4
.data   .int 4
value:  .int 77
.public twice (i)i twice
.public value i value)";

TEST_F(Running, APublicCallRunsTheCalleesFunctionAsTheCallee)
{
    CvxAttrHXLObject* pA = NewObject(*m_pWorld, u"A");
    // The inner parentheses make the comma an operator: the program is written first, then
    // HoldsCode gives the value to test. Without them the macro would be handed two arguments.
    ASSERT_TRUE((Assemble(kTwice).WriteTo(*pA), pA->HoldsCode()));
    Load(R"(
go:     function 12 0
        push_I 21
        push_T )" +
         EntityOf(*pA) + R"(
        call_public %twice:(i)i
        record@(i)v
        this@()v
        push_I 5
        push_T )" +
         IDOf(*pA) + R"(
        call_public_t %twice:(i)i 4
        record@(i)v
        return_v 0
.data   .int 0
.public go ()v go)");
    // The first call names its callee by entity, the second by attribute ID, with 4 as the bytes
    // of arguments. They give 21 + 21 = 42 and 5 + 5 = 10. The this@()v between them must record
    // the caller again, which shows that the executing object is put back when a public call
    // returns.
    Call("go", "()v");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{42, 10}));
    EXPECT_EQ(Recorded().apThis, (std::vector<const CvxAttribute*>{pA, m_pObject, pA}));
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(Running, PublicCallsThatFindNoFunction)
{
    CvxAttrHXLObject* pA = NewObject(*m_pWorld, u"A");
    auto* pPlain = new CvxEntity(m_pWorld->pentCreateSceneRoot(), CvxString(u"Plain"));
    ASSERT_TRUE((Assemble(kTwice).WriteTo(*pA), pA->HoldsCode()));
    const std::string strError = "Error   28009 ( 0): Public function not found (executor)\n";
    // In each of these the pushed ID belongs to something that exists, so the error is 28009 for
    // the function and not 28011, which an ID such as 999999 gives.
    const std::string aBodies[] = {
        // An entity without compiled code, a symbol the callee does not publish, a variable's symbol.
        "push_I 1\npush_T " + std::to_string(pPlain->EntityID().ID()) + "\ncall_public %twice:(i)i",
        "push_I 1\npush_T " + EntityOf(*pA) + "\ncall_public %thrice:(i)i",
        "push_I 1\npush_T " + EntityOf(*pA) + "\ncall_public %value:i",
        // An attribute that has no executable interface.
        "push_I 1\npush_T " + std::to_string(pPlain->EntityID().ID()) + "\ncall_public_t %twice:(i)i 4",
    };
    for (const std::string& strBody : aBodies)
    {
        CvxCore::arcError().Reset();
        RunBody(strBody);
        EXPECT_EQ(ErrorText(), strError) << strBody;
    }
}

// An attribute that is no compiled object gets the symbol and the raw argument bytes. It supplies
// no result here, yet the caller's code counts on an int being there, so the executor has to
// provide a zero. The second 0 is the depth: the eight argument bytes were removed as well.
TEST_F(Running, ACallThroughAnAttributeOfAnotherKindGetsAZeroResult)
{
    auto* pScript = new CvxTestScript(m_pObject->Entity());
    RunBody("push_I 4\npush_I 5\npush_T " + IDOf(*pScript) +
            "\ncall_public_t %other:(i,i)i 8\nrecord@(i)v\n" + "depth@()v");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{0, 0}));
    ASSERT_EQ(pScript->m_aCalls.size(), 1u);
    EXPECT_EQ(pScript->m_aCalls[0].first, Symbol("other", "(i,i)i"));
    // The arguments arrive in the order they were pushed, each as four bytes with the lowest
    // first.
    EXPECT_EQ(pScript->m_aCalls[0].second, (std::vector<uint8_t>{4, 0, 0, 0, 5, 0, 0, 0}));
}

// The answer is a plain 1 or 0, even for an ID that belongs to nothing, where call_public would
// end the call with an error. The record after the 999999 case shows that the code went on.
TEST_F(Running, WhetherAnEntityOffersASymbol)
{
    CvxAttrHXLObject* pA = NewObject(*m_pWorld, u"A");
    ASSERT_TRUE((Assemble(kTwice).WriteTo(*pA), pA->HoldsCode()));
    const std::string strA = EntityOf(*pA);
    RunBody("push_T " + strA + "\nexists_public %twice:(i)i\nrecord@(i)v\n" +      // a function
            "push_T " + strA + "\nexists_public %value:i\nrecord@(i)v\n" +         // a variable
            "push_T " + strA + "\nexists_public %thrice:(i)i\nrecord@(i)v\n" +     // neither
            "push_T 999999\nexists_public %twice:(i)i\nrecord@(i)v\n" +            // no entity
            "push_T " + IDOf(*pA) + "\nexists_public_t %twice:(i)i\nrecord@(i)v\n" // the attribute's entity
    );
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{1, 1, 0, 0, 1}));
}

TEST_F(Running, ExecuteStoresAPublicVariable)
{
    Load("peek: function 8 0\nstaticvar $value\nreinterpret_cast<I>@(&I)i\nrecord@(i)v\nreturn_v 0\n" +
         std::string(".public peek ()v peek\n") + kTwice);
    const int32_t i = 123;
    // The symbol belongs to a variable, so the four bytes are its new value and no code runs. The
    // function peek then reads them back from the run-time static data.
    m_pObject->Execute(Symbol("value", "i"), const_cast<int32_t*>(&i), 4, 0.0, nullptr);
    Call("peek", "()v");
    // Missing bytes are zeros.
    const uint8_t b = 9;
    m_pObject->Execute(Symbol("value", "i"), const_cast<uint8_t*>(&b), 1, 0.0, nullptr);
    Call("peek", "()v");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{123, 9}));
}

// The type s marks the variable as a handle, so a store does more than copy four bytes: it takes a
// reference to the new value and gives up the one to the old value. Without the first the string
// could vanish under the variable, and without the second it would never be freed.
TEST_F(Running, APublicVariableThatHoldsAHandleOwnsAReference)
{
    Load(".data .int 4\ns: .int 0\n.public name s s");
    CvxObjectHandleBase hFirst(new CvxObjectString(u"first"));
    CvxObjectHandleBase hSecond(new CvxObjectString(u"second"));
    const int32_t aiHandles[] = {hFirst.Get(), hSecond.Get()};
    m_pObject->Execute(Symbol("name", "s"), const_cast<int32_t*>(&aiHandles[0]), 4, 0.0, nullptr);
    // One reference is hFirst's and one the variable's. The next store brings this count back to 1
    // and raises the second string's to 2.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(aiHandles[0]), 2);
    m_pObject->Execute(Symbol("name", "s"), const_cast<int32_t*>(&aiHandles[1]), 4, 0.0, nullptr);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(aiHandles[0]), 1);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(aiHandles[1]), 2);
    int32_t iHeld;
    // The variable follows the leading int, so the handle it holds is at byte 4.
    std::memcpy(&iHeld, m_pObject->Program()->StaticBytes() + 4, sizeof(iHeld));
    EXPECT_EQ(iHeld, aiHandles[1]);
}

TEST_F(Running, NothingRunsWithoutCodeOrForAnotherSymbol)
{
    // Waiting content is not run before it is verified; rejected content never.
    Assemble(kStatics).WriteTo(*m_pObject);
    // Writing a single property, even with the length it already has, leaves the object waiting
    // for verification, as it is while a scene sets its properties one by one.
    const int32_t aiLength[] = {CvxAttrHXLObject::kPropDataSize, 0};
    m_pObject->SetPropertyValue(aiLength, CvxPropertyValueInt(m_pObject->Image().cDataBytes));
    ASSERT_EQ(m_pObject->State(), CvxAttrHXLObject::evxStatePending);
    Call("get", "()v");
    Load(kStatics);
    Call("nothing", "()v");
    // A symbol is a name together with its type, so get with (i)v is a different symbol from the
    // published get with ()v and finds nothing.
    Call("get", "(i)v", {1});
    EXPECT_TRUE(Recorded().adDoubles.empty());
    Assemble("f: function 4 0\n.word 9999\n.data .int 0\n.public get ()v f").WriteTo(*m_pObject);
    ASSERT_EQ(m_pObject->State(), CvxAttrHXLObject::evxStateRejected);
    Call("get", "()v");
    EXPECT_TRUE(Recorded().adDoubles.empty());
}

TEST_F(Running, ACopyRunsWithStaticDataOfItsOwn)
{
    Load(kStatics);
    Call("set", "()v");
    CvxRenumber renumber;
    // The copy takes the compiled image and not the run-time data, so it starts from 2.5 although
    // the original holds 7.0 by now. The original's 7.0 afterwards shows that the two share no
    // static data.
    auto* pCopy = static_cast<CvxAttrHXLObject*>(m_pObject->Duplicate(renumber));
    pCopy->Entity()->LinkAttribute(pCopy);
    Call(*pCopy, "get", "()v");
    Call("get", "()v");
    EXPECT_EQ(Recorded().adDoubles, (std::vector<double>{2.5, 7.0}));
}

TEST_F(Running, TheHooksRunAroundTheStaticData)
{
    // The constructor stores 5 over the initial 3 and the destructor records what it finds. A
    // recorded 3 would mean that Reset had restored the data before it ran the destructor.
    Load(R"(
con:    function 16 0
        push_I 1
        record@(i)v
        staticvar $n
        push_I 5
        operator=@(&i,i)&i
        drop_I
        return_v 0
des:    function 8 0
        staticvar $n
        reinterpret_cast<I>@(&I)i
        record@(i)v
        return_v 0
.data   .int 4
n:      .int 3
.public @construct ()v con
.public @destroy ()v des)");
    Recorded().Clear();
    m_pObject->Initialize();
    m_pObject->Reset(nullptr);
    m_pObject->ShutDown();
    // Initialize constructs; Reset destroys (5), restores 3 and constructs; ShutDown destroys.
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{1, 5, 1, 5}));
}

TEST_F(Running, StatementsOutsideEveryFunctionNeverRun)
{
    // The function starts at word 3, because push_I takes two words and record one. Running from
    // word 0 would record 1 first, and running on past return_v would record 3.
    Load(R"(
        push_I 1
        record@(i)v
f:      function 4 0
        push_I 2
        record@(i)v
        return_v 0
        push_I 3
        record@(i)v
.data   .int 0
.public @construct ()v f)");
    m_pObject->Initialize();
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{2});
}

// The bytes between frames are the executor's, and nothing reads them back: a native that writes over the
// whole stack below its top leaves the returns intact.
void Scribble(CvxExecutorState* pState)
{
    GetArgument(pState);
    // StackTop counts bytes from the base, so this covers every frame in use, the caller's
    // included.
    std::memset(pState->StackBase(), 0xFF, pState->StackTop());
}

// The scribble happens two calls deep, while the returns of inner and main are both still to come.
// A return position read from the stack would now be all ones. The 9 shows that inner's return
// found main again, and the 7 that main went on properly. Neither function has a live value on the
// stack when the bytes are overwritten.
TEST_F(Running, NoReturnTrustsTheBytesOnTheStack)
{
    Native("scribble@()v", &Scribble);
    Load(R"(
inner:  function 4 0
        scribble@()v
        push_I 9
        return 0 4
main:   function 8 0
        call_local @inner
        record@(i)v
        push_I 7
        record@(i)v
        return_v 0
.data   .int 0
.public main ()v main)");
    Call("main", "()v");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{9, 7}));
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(Running, AReferenceDiesWithTheCallThatMadeIt)
{
    // inner returns a reference to its own automatic variable; the caller's load of it fails.
    Load(R"(
inner:  function 8 4
        autovar 0
        return 0 4
main:   function 8 0
        call_local @inner
        reinterpret_cast<I>@(&I)i
        record@(i)v
        return_v 0
.data   .int 0
.public main ()v main)");
    // The four bytes of the reference do reach main as the result. What fails is loading through
    // them, since the frame they point into ended with inner; otherwise the load would read stack
    // bytes that now belong to something else.
    Call("main", "()v");
    EXPECT_TRUE(Recorded().aiInts.empty());
    EXPECT_EQ(ErrorText(), "Error   28008 ( 0): Array bounds exceeded (executor)\n");
}

TEST_F(Running, AnObjectDeletedByItsOwnCodeOrAsleepLeavesNothingBehind)
{
    CvxAttrHXLObject* pA = NewObject(*m_pWorld, u"A");
    ASSERT_TRUE((Assemble(kNap).WriteTo(*pA), pA->HoldsCode()));
    Call(*pA, "nap", "()v");
    EXPECT_EQ(pA->cSleepingCalls(), 1);
    // The call is still asleep in A at this point, so deleting the entity has to drop it with
    // everything it holds.
    delete pA->Entity();

    // B sleeps inside a function of A; A goes before B wakes up.
    pA = NewObject(*m_pWorld, u"A2");
    ASSERT_TRUE((Assemble(kNap).WriteTo(*pA), pA->HoldsCode()));
    Load("go: function 8 0\npush_T " + EntityOf(*pA) + "\ncall_public %nap:()v\nthis@()v\nreturn_v 0\n" +
         ".data .int 0\n.public go ()v go");
    Call("go", "()v");
    // The sleeper is kept by the object whose call was started from outside, not by the one whose
    // function went to sleep. Deleting A2 therefore doesn't remove it.
    EXPECT_EQ(m_pObject->cSleepingCalls(), 1);
    delete pA->Entity();
    m_pObject->Update(5.0, nullptr);
    // The two 1s come from the two naps before their sleeps. The 2 comes from the second nap,
    // which finishes although its object is gone, so a sleeping call must keep the code it is
    // running alive. It then returns into go, whose this@()v still finds its own object.
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(Recorded().apThis, std::vector<const CvxAttribute*>{m_pObject});
    EXPECT_EQ(ErrorText(), "");
}

// A native that deletes the entity whose code runs it.
void DeleteThis(CvxExecutorState* pState)
{
    GetArgument(pState);
    delete pState->pattExecuting()->Entity();
}

TEST_F(Running, CodeMayDeleteItsOwnObject)
{
    Native("delete_this@()v", &DeleteThis);
    // What follows the deletion runs; the call that then goes to sleep is dropped, having no object to wait
    // in.
    Load("go: function 8 0\ndelete_this@()v\npush_I 5\nrecord@(i)v\nthis@()v\npush_D 1.0\nsleep@(d)v\n"
         "push_I 6\nrecord@(i)v\nreturn_v 0\n.data .int 0\n.public go ()v go");
    // After this call m_pObject no longer points to a live object, so only what was recorded may
    // be looked at.
    Call("go", "()v");
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{5});
    // The executing object reads as null once it is deleted, not as a stale pointer. A native that
    // runs after a deletion has to expect that.
    EXPECT_EQ(Recorded().apThis, std::vector<const CvxAttribute*>{nullptr});
}

} // namespace
} // namespace Quillomere::Test
