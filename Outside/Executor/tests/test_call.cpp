// "HXL/Executor/Call": a host runs a public function of a compiled object and reads its result bytes, or
// learns why there are none.
#include "Executor/tests/run_fixture.h"

#include "Executor/executorpoints.h"

#include <cstring>

namespace Quillomere::Test
{
namespace
{

// Public functions of every result kind, a public variable and the ways a call ends early.
const char* const kCallable = R"(
sub:    function 8 0
        argument -28
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        operator-@(i,i)i
        return 8 4
half:   function 8 0
        push_D 0.5
        return 0 8
quiet:  function 4 0
        push_I 9
        record@(i)v
        return_v 0
fail:   function 4 0
        divide_by_zero@()v
        return_v 0
nap:    function 8 0
        push_D 2.0
        sleep@(d)v
        push_I 4
        record@(i)v
        push_I 7
        return 0 4
.data   .int 0
value:  .int 0
.public sub (i,i)i sub
.public half ()d half
.public quiet ()v quiet
.public fail ()v fail
.public nap ()i nap
.public value i value)";

// Runs public functions of a compiled object through the call point found in the registry and
// checks the code, result bytes and side effects they leave. Each test loads kCallable into
// m_pObject first, then passes a symbol id to Raise, which fills a call record, raises the point
// and hands the record back. Bytes and BytesOf bring the result and the expected value to the same
// form. Functions with no result show that they ran through the ints in Recorded(), and failures
// through ErrorText(). A sleeping function goes on only when its object's Update is called.
class Calling : public Running
{
protected:
    // Raises the point as a host does, with int arguments.
    static SvxExecutorCall Raise(CvxAttribute* pObject, int32_t idSymbol,
                                 std::vector<int32_t> aiArguments = {}, double dTime = 0.0)
    {
        auto* pPoint =
            dynamic_cast<CvxExecutorCallPoint*>(CvxCore::Registry().Find(CvxString(ExecutorPaths::kCall)));
        EXPECT_NE(pPoint, nullptr);
        SvxExecutorCall call;
        // The pointer leads into this function's own copy of the arguments, so callers may read
        // only the results from the returned record, not pArguments.
        call.pObject = pObject;
        call.idSymbol = idSymbol;
        call.pArguments = aiArguments.data();
        // The size is in bytes: {5, 3} gives 8, and no arguments give 0.
        call.cArguments = static_cast<int32_t>(4 * aiArguments.size());
        call.dTime = dTime;
        // A value that none of the expected codes has, so that an answer the point never wrote can
        // be told from one it did.
        int32_t iAnswer = 12345;
        if (pPoint != nullptr)
            pPoint->Raise(call, iAnswer);
        // For a null object or another kind of attribute the answer must stay 12345; for a
        // CvxAttrHXLObject, even one without code, it must repeat the record's iError.
        EXPECT_EQ(iAnswer, pObject == nullptr || dynamic_cast<CvxAttrHXLObject*>(pObject) == nullptr
                               ? 12345
                               : call.iError);
        return call;
    }
    static std::vector<uint8_t> Bytes(const SvxExecutorCall& call)
    {
        // The record gives the result's size twice, and the two must agree before the bytes are
        // compared.
        EXPECT_EQ(call.cResult, call.abResult.Count());
        return std::vector<uint8_t>(call.abResult.Data(), call.abResult.Data() + call.abResult.Count());
    }
    // Copies the value as it lies in memory, so an int32_t gives 4 bytes and a double 8, in the
    // machine's own byte order.
    template <class T>
    static std::vector<uint8_t> BytesOf(T value)
    {
        std::vector<uint8_t> ab(sizeof(T));
        std::memcpy(ab.data(), &value, sizeof(T));
        return ab;
    }
};

TEST_F(Calling, AFunctionGivesBackTheBytesOfItsResult)
{
    Load(kCallable);
    struct SvxCase
    {
        const char* pszName;
        const char* pszType;
        std::vector<int32_t> aiArguments;
        std::vector<uint8_t> abResult;
    };
    // sub reads its first argument at -28 and its second at -24, so {5, 3} gives 5 - 3 = 2. With
    // {40} alone the given value is the first one and the result is 40 - 0 = 40. quiet returns
    // nothing and must leave no bytes.
    const SvxCase aCases[] = {
        {"sub", "(i,i)i", {5, 3}, BytesOf<int32_t>(2)},
        {"sub", "(i,i)i", {-7, 2}, BytesOf<int32_t>(-9)},
        // Missing arguments are 0.
        {"sub", "(i,i)i", {40}, BytesOf<int32_t>(40)},
        {"half", "()d", {}, BytesOf<double>(0.5)},
        {"quiet", "()v", {}, {}},
    };
    for (const SvxCase& c : aCases)
    {
        const SvxExecutorCall call = Raise(m_pObject, Symbol(c.pszName, c.pszType), c.aiArguments);
        EXPECT_EQ(call.iError, SvxExecutorCall::kFinished) << c.pszName;
        EXPECT_EQ(Bytes(call), c.abResult) << c.pszName;
    }
    // Of the five calls only quiet records, so a single 9 shows that it ran exactly once.
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{9});
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(Calling, WithoutAFunctionToRunNothingRunsAndTheRecordSaysSo)
{
    Load(kCallable);
    // A call that returned leaves no bytes for the next that cannot run.
    const SvxExecutorCall first = Raise(m_pObject, Symbol("sub", "(i,i)i"), {1, 1});
    ASSERT_EQ(first.cResult, 4);
    // A public name that is a variable, a name the object lacks, and two plain numbers not
    // obtained from Symbol must all end the same way.
    for (int32_t idSymbol : {Symbol("value", "i"), Symbol("missing", "()v"), -1, 1 << 30})
    {
        const SvxExecutorCall call = Raise(m_pObject, idSymbol);
        EXPECT_EQ(call.iError, SvxExecutorCall::kNoFunction) << idSymbol;
        EXPECT_EQ(call.cResult, 0);
    }
    // An object that holds no code.
    CvxAttrHXLObject* pEmpty = NewObject(*m_pWorld, u"Empty");
    // This is still a CvxAttrHXLObject, so Raise expects an answer equal to iError here, not the
    // untouched 12345.
    EXPECT_EQ(Raise(pEmpty, Symbol("sub", "(i,i)i"), {1, 1}).iError, SvxExecutorCall::kNoFunction);
    // Another kind of attribute is not the executor's: the record stays as it was made.
    auto* pScript = new CvxTestScript(m_pObject->Entity());
    const SvxExecutorCall other = Raise(pScript, Symbol("sub", "(i,i)i"), {1, 1});
    // Raise never sets iError, so this is the value a new record starts with; the untouched answer
    // checked in Raise is what shows that the point passed the script over.
    EXPECT_EQ(other.iError, SvxExecutorCall::kNoFunction);
    EXPECT_TRUE(pScript->m_aCalls.empty());
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(Calling, AFailureGivesItsCodeAndASleepResumesWithTheUpdates)
{
    Load(kCallable);
    const SvxExecutorCall failed = Raise(m_pObject, Symbol("fail", "()v"));
    // The failure's own error number comes back in iError, the same 28005 that the error text
    // carries.
    EXPECT_EQ(failed.iError, 28005);
    EXPECT_EQ(failed.cResult, 0);
    EXPECT_EQ(ErrorText(), "Error   28005 ( 0): Divide by zero (execfunc)\n");

    // Called at 10.0, nap sleeps for 2.0 and is due at 12.0; it stops before its record and its
    // return, so there is no result yet.
    const SvxExecutorCall asleep = Raise(m_pObject, Symbol("nap", "()i"), {}, 10.0);
    EXPECT_EQ(asleep.iError, SvxExecutorCall::kSuspended);
    EXPECT_EQ(asleep.cResult, 0);
    EXPECT_EQ(m_pObject->cSleepingCalls(), 1);
    // The object still answers calls while one sleeps, and the sleeper goes on at its time.
    EXPECT_EQ(Bytes(Raise(m_pObject, Symbol("sub", "(i,i)i"), {6, 2}, 11.0)), BytesOf<int32_t>(4));
    m_pObject->Update(12.0, nullptr);
    // Only the 4 that nap records after its sleep is there, since neither fail nor sub records
    // anything.
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{4});
    EXPECT_EQ(m_pObject->cSleepingCalls(), 0);
}

TEST_F(Calling, TheWakeUpPointGivesTheEarliestSleeperOfTheWorld)
{
    Load(kCallable);
    CvxAttrHXLObject* pOther = NewObject(*m_pWorld, u"Other");
    // The second object gets the same program, so that each of the two can have a nap of its own
    // asleep.
    Assemble(kCallable).WriteTo(*pOther);
    auto* pPoint =
        dynamic_cast<CvxExecutorWakeUpPoint*>(CvxCore::Registry().Find(CvxString(ExecutorPaths::kWakeUp)));
    ASSERT_NE(pPoint, nullptr);
    const auto WakeUp = [&]()
    {
        CvxWorld* pWorld = m_pWorld.get();
        // Each reading starts from 1e300 again, so an earlier answer cannot carry over, and 1e300
        // coming back means that nothing sleeps.
        double dTime = 1e300;
        pPoint->Raise(pWorld, dTime);
        return dTime;
    };
    EXPECT_EQ(WakeUp(), 1e300);
    Raise(m_pObject, Symbol("nap", "()i"), {}, 10.0);
    Raise(pOther, Symbol("nap", "()i"), {}, 5.0);
    // The sleepers are due at 10 + 2 = 12 and 5 + 2 = 7; the one raised last is the earlier, so
    // the order of the calls does not decide.
    EXPECT_EQ(WakeUp(), 7.0);
    pOther->Update(7.0, nullptr);
    // Updating pOther woke its own sleeper only, which leaves the one due at 12.
    EXPECT_EQ(WakeUp(), 12.0);
    m_pObject->Update(12.0, nullptr);
    EXPECT_EQ(WakeUp(), 1e300);
}

} // namespace
} // namespace Quillomere::Test
