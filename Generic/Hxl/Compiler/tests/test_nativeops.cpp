// The built-in operators the compiler registers with the executor, called through the executor's handler
// table: int arithmetic at its edges, division by zero, logical not of negative zero, dereferencing and
// indexing open arrays of objects.
#include "Hxl/Compiler/tests/compiler_fixture.h"

#include "Hxl/Compiler/nativeops.h"
#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/parsenode.h"

#include "Executor/opcodes.h"

#include "Core/base/handles.h"
#include "Core/script/executor.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace Quillomere::Test
{
namespace
{

// The handler the executor runs for the built-in "name@signature".
PvxNativeFunction Handler(const char16_t* pszName, const char16_t* pszSignature)
{
    // The path runs from name and signature to the symbol, from its native usage to an opcode, and
    // from there to the active table's handler. A break at any of these steps gives null, which
    // Run reports as a failed assertion.
    CvxRegistryHXLSymbol* pSymbol = CvxModuleHXLCompiler::pInstance()->pNativeScope()->FindSymbol(
        CvxString(pszName), CvxString(pszSignature));
    if (pSymbol == nullptr)
        return nullptr;
    const auto* pNative = dynamic_cast<const CvxParseFunctionNative*>(pSymbol->pDeclaration()->pUsage());
    return pNative != nullptr && CvxOpcodeTable::pActive() != nullptr
               ? CvxOpcodeTable::pActive()->Handler(pNative->OpCode())
               : nullptr;
}

// Calls the operators' handlers directly on a bare executor state, with no compiled code involved.
// Arguments are pushed from left to right, so the last one is on top, and the caller pops the
// result with the pop that fits its type.
class NativeOpsTest : public CompilerTest
{
protected:
    // Pushes the arguments, runs the handler and leaves its result on top.
    void Run(const char16_t* pszName, const char16_t* pszSignature,
             const std::function<void()>& pushArguments)
    {
        PvxNativeFunction pfn = Handler(pszName, pszSignature);
        // A fatal assertion needs a function that returns void, which is why Run leaves the result
        // on the stack instead of returning it.
        ASSERT_NE(pfn, nullptr) << CvxString(pszName).UTF8() << CvxString(pszSignature).UTF8();
        pushArguments();
        // Each handler starts from an adjustment of zero, whatever the call before it left there.
        m_state.SetStackAdjustment(0);
        pfn(&m_state);
    }
    int32_t IntOp(const char16_t* pszName, int32_t left, int32_t right)
    {
        Run(pszName, u"(i,i)i",
            [&]
            {
                m_state.PushInt(left);
                m_state.PushInt(right);
            });
        return m_state.PopInt();
    }

    // A new state is made for each test, but within one test the stack carries over from call to
    // call. What a call leaves behind shifts what the next one finds.
    CvxExecutorState m_state{nullptr, nullptr};
};

TEST_F(NativeOpsTest, IntArithmeticTruncatesWrapsAndNeverTraps)
{
    struct SvxCase
    {
        const char16_t* pszName;
        int32_t left;
        int32_t right;
        int32_t result;
    };
    // Division truncates towards zero, so 7 / -2 is -3 and the remainder is 7 - 6 = 1. A shift
    // count is taken modulo 32, so 1 << 33 shifts by 1 and gives 2. INT_MIN / -1 would be
    // 2147483648, which does not fit and wraps to INT_MIN; the plain C++ division is undefined
    // there. 65536 * 65536 is 2 to the 32nd, whose low 32 bits are 0.
    const SvxCase aCases[] = {
        {u"operator_div", 7, -2, -3},    {u"operator%", 7, -2, 1},
        {u"operator%", -7, 2, -1},       {u"operator<<", 1, 33, 2},
        {u"operator>>", -8, 1, -4},      {u"operator_div", INT_MIN, -1, INT_MIN},
        {u"operator%", INT_MIN, -1, 0},  {u"operator+", INT_MAX, 1, INT_MIN},
        {u"operator*", 65536, 65536, 0}, {u"operator-", INT_MIN, 1, INT_MAX},
        {u"operator&", 12, 10, 8},       {u"operator|", 12, 10, 14},
        {u"operator^", 12, 10, 6},       {u"operator<", -1, 0, 1},
        {u"operator>=", -1, 0, 0},       {u"operator!=", 3, 3, 0},
    };
    for (const SvxCase& c : aCases)
    {
        EXPECT_EQ(IntOp(c.pszName, c.left, c.right), c.result)
            << CvxString(c.pszName).UTF8() << " " << c.left << " " << c.right;
        // Two operands in and one result out, now popped, must leave nothing. A handler that
        // consumed too little would show here.
        EXPECT_EQ(m_state.StackTop(), 0u);
    }
}

TEST_F(NativeOpsTest, DivisionByZeroRaisesCodeFive)
{
    // The floating cases raise as well instead of giving an infinity, and -0.0f counts as zero
    // because it compares equal to it.
    const std::function<void()> aCalls[] = {
        [&] { IntOp(u"operator_div", 1, 0); },
        [&] { IntOp(u"operator%", 1, 0); },
        [&]
        {
            Run(u"operator_div", u"(d,d)d",
                [&]
                {
                    m_state.PushDouble(1.0);
                    m_state.PushDouble(0.0);
                });
        },
        [&]
        {
            Run(u"operator_div", u"(f,f)f",
                [&]
                {
                    m_state.PushFloat(1.0f);
                    m_state.PushFloat(-0.0f);
                });
        },
    };
    for (const auto& call : aCalls)
    {
        // An exception can leave operands on the stack, so each case begins by emptying it.
        m_state.SetStackTop(0);
        try
        {
            call();
            ADD_FAILURE() << "no run-time error";
        }
        catch (const XvxExecutorRunTime& error)
        {
            EXPECT_EQ(error.Error(), evxExecDivideByZero);
        }
    }
}

TEST_F(NativeOpsTest, FloatingOperatorsKeepTheirTypes)
{
    // Negative zero equals zero, so its negation is 1. The 0.5f below must give 0, which it would
    // not if the operand were cut to an int before the test.
    Run(u"operator!", u"(d)i", [&] { m_state.PushDouble(-0.0); });
    EXPECT_EQ(m_state.PopInt(), 1);
    Run(u"operator!", u"(f)i", [&] { m_state.PushFloat(0.5f); });
    EXPECT_EQ(m_state.PopInt(), 0);
    // Negation and subtraction share the name operator-; the signature with a single operand
    // selects negation.
    Run(u"operator-", u"(d)d", [&] { m_state.PushDouble(2.5); });
    EXPECT_EQ(m_state.PopDouble(), -2.5);
    Run(u"operator_div", u"(d,d)d",
        [&]
        {
            m_state.PushDouble(1.0);
            m_state.PushDouble(4.0);
        });
    EXPECT_EQ(m_state.PopDouble(), 0.25);
    Run(u"operator<=", u"(f,f)i",
        [&]
        {
            m_state.PushFloat(2.0f);
            m_state.PushFloat(2.0f);
        });
    EXPECT_EQ(m_state.PopInt(), 1);
    // Operands of 4 and 8 bytes have passed through by now, so an empty stack shows that each
    // handler removed the full width of its own type.
    EXPECT_EQ(m_state.StackTop(), 0u);
}

TEST_F(NativeOpsTest, DereferenceReadsTheReferencedWordAndNullGivesZero)
{
    Run(u"reinterpret_cast<R>", u"(&&*)", [&] { m_state.PushReference(0); });
    EXPECT_EQ(m_state.PopInt(), 0);

    // The int stays at the bottom of the stack as the target of the reference, 4 bytes at offset
    // 0. The handler's argument and result come and go above it.
    m_state.PushInt(1234);
    const uint32_t uReference = m_state.MakeReference(evxRegionStack, 0, 4);
    Run(u"reinterpret_cast<R>", u"(&&*)", [&] { m_state.PushReference(uReference); });
    EXPECT_EQ(m_state.PopInt(), 1234);
}

TEST_F(NativeOpsTest, IndexingAnOpenArrayAtItsLengthGrowsItByOneNullHandle)
{
    // Element 0 holds an object and element 1 a null handle. The raw pointer is kept for looking
    // at the array; hArray is what owns it.
    auto* pArray = new CvxObjectDynArray<CvxObjectHandleBase>();
    pArray->SetCount(2);
    (*pArray)[0] = CvxObjectHandleBase(new CvxObjectDynArray<float>());
    CvxObjectHandleBase hArray(pArray);

    const auto Index = [&](int32_t iIndex)
    {
        Run(u"operator[]", u"(!#,I)",
            [&]
            {
                // A second handle goes to the stack, so hArray keeps its own hold on the array
                // whatever the call does with this one.
                CvxObjectHandleBase hPassed(hArray);
                m_state.PushObjectHandle(hPassed);
                m_state.PushInt(iIndex);
            });
        return m_state.PopReference();
    };
    const uint32_t uInside = Index(0);
    EXPECT_EQ(pArray->Count(), 2);
    EXPECT_EQ(m_state.ReferencedHandle(uInside), (*pArray)[0].Get());

    // Index 2 equals the count, which is the one position outside the array that extends it: the
    // count becomes 3 and the new element is null.
    const uint32_t uEnd = Index(2);
    EXPECT_EQ(pArray->Count(), 3);
    EXPECT_EQ(m_state.ReferencedHandle(uEnd), 0);
    EXPECT_EQ(pArray->At(2).Get(), 0);

    // A negative index, or one past the cap, is refused instead of reaching outside or growing unbounded.
    for (const int32_t iBad : {-1, kMaxArrayElements, INT_MAX})
    {
        // A refused call may leave its handle and index on the stack, so the next one starts from
        // an empty stack.
        m_state.SetStackTop(0);
        try
        {
            Index(iBad);
            ADD_FAILURE() << iBad;
        }
        catch (const XvxExecutorRunTime& error)
        {
            EXPECT_EQ(error.Error(), evxExecArrayBounds) << iBad;
        }
    }
    EXPECT_EQ(pArray->Count(), 3);

    // The element reference holds the array: without the test's own handle it is still there.
    hArray.Reset(0);
    EXPECT_EQ(m_state.ReferencedHandle(uInside), pArray->At(0).Get());
}

TEST_F(NativeOpsTest, TheConstantsAreLiteralsOfConstantType)
{
    const CvxScopePtr native(CvxModuleHXLCompiler::pInstance()->pNativeScope());
    std::unique_ptr<CvxParseIDResolved> pTrue(native.Find(CvxString(u"true")));
    std::unique_ptr<CvxParseIDResolved> pFalse(native.Find(CvxString(u"false")));
    std::unique_ptr<CvxParseIDResolved> pPi(native.Find(CvxString(u"pi")));
    // The types are asserted before the static casts below, which do not check them.
    ASSERT_NE(dynamic_cast<CvxParseLiteralInt*>(pTrue.get()), nullptr);
    ASSERT_NE(dynamic_cast<CvxParseLiteralInt*>(pFalse.get()), nullptr);
    ASSERT_NE(dynamic_cast<CvxParseLiteralDouble*>(pPi.get()), nullptr);
    EXPECT_EQ(static_cast<CvxParseLiteralInt*>(pTrue.get())->Value(), 1);
    EXPECT_EQ(static_cast<CvxParseLiteralInt*>(pFalse.get())->Value(), 0);
    EXPECT_EQ(static_cast<CvxParseLiteralDouble*>(pPi.get())->Value(), 3.141592653589793);
    // The node is a literal, yet it reports the token of a variable, since it was reached through
    // a name.
    EXPECT_EQ(pPi->tokType(), CvxParseNode::evxTokVariable);
}

} // namespace
} // namespace Quillomere::Test
