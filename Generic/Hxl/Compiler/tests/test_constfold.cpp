// Constant folding: the values of the edge cases, the zero divisor's message, and random constant expressions
// folded, run by the executor through the native operators, and computed by the -fwrapv reference, which
// must all agree.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "Hxl/Compiler/tests/messages.h"
#include "Hxl/Compiler/tests/oracle/foldoracle.h"

#include "Hxl/Compiler/constfold.h"
#include "Hxl/Compiler/parsenode.h"

#include "Executor/executorpoints.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace Quillomere::Test
{
namespace
{

using Messages_t = std::vector<std::string>;

TEST(ConstantFolding, IntsWrapAndDivideAsTheNativesDo)
{
    // Shift counts use only their low five bits: 33 acts as 1, so 1 << 33 gives 2, while -1 acts
    // as 31 and gives INT_MIN. Division truncates toward zero and the remainder takes the sign of
    // the dividend: -7 / 2 is -3 with remainder -1. The unary rows pass 0 for b, which has no part
    // in the result.
    const struct
    {
        EvxFoldInt operation;
        int32_t a, b, iValue;
    } aCases[] = {
        {EvxFoldInt::Add, 2, 3, 5},
        {EvxFoldInt::Add, INT_MAX, 1, INT_MIN},
        {EvxFoldInt::Subtract, INT_MIN, 1, INT_MAX},
        {EvxFoldInt::Multiply, 65536, 65536, 0},
        {EvxFoldInt::Multiply, INT_MIN, -1, INT_MIN},
        {EvxFoldInt::Negate, INT_MIN, 0, INT_MIN},
        {EvxFoldInt::Complement, 0, 0, -1},
        {EvxFoldInt::Divide, -7, 2, -3},
        {EvxFoldInt::Remainder, -7, 2, -1},
        {EvxFoldInt::Divide, 7, -2, -3},
        {EvxFoldInt::Remainder, 7, -2, 1},
        {EvxFoldInt::Divide, INT_MIN, -1, INT_MIN},
        {EvxFoldInt::Remainder, INT_MIN, -1, 0},
        {EvxFoldInt::ShiftLeft, 1, 33, 2},
        {EvxFoldInt::ShiftLeft, 1, 31, INT_MIN},
        {EvxFoldInt::ShiftLeft, 1, -1, INT_MIN},
        {EvxFoldInt::ShiftRight, -8, 1, -4},
        {EvxFoldInt::ShiftRight, INT_MIN, 63, -1},
        {EvxFoldInt::And, 12, 10, 8},
        {EvxFoldInt::Or, 12, 10, 14},
        {EvxFoldInt::Xor, 12, 10, 6},
    };
    // The folder gets a real error list so that the last check can show that wrapping, INT_MIN /
    // -1 and odd shift counts fold without any message.
    CvxErrorList errors;
    const CvxConstantFolder folder(&errors, 3);
    for (const auto& c : aCases)
        EXPECT_EQ(folder.Int(c.operation, c.a, c.b), c.iValue)
            << static_cast<int32_t>(c.operation) << " " << c.a << " " << c.b;
    EXPECT_EQ(Messages(errors), Messages_t{});
}

TEST(ConstantFolding, FloatsRoundToSinglePrecisionOnce)
{
    const CvxConstantFolder folder(nullptr, 0);
    EXPECT_EQ(folder.Float(EvxFoldFloating::Multiply, 2.5f, 2.0f), 5.0f);
    EXPECT_EQ(folder.Float(EvxFoldFloating::Divide, 1.0f, 3.0f), 1.0f / 3.0f);
    // A double sum would keep the 1; the float sum loses it.
    EXPECT_EQ(folder.Float(EvxFoldFloating::Add, 16777216.0f, 1.0f), 16777216.0f);
    EXPECT_EQ(folder.Double(EvxFoldFloating::Add, 16777216.0, 1.0), 16777217.0);
    EXPECT_EQ(folder.Float(EvxFoldFloating::Multiply, FLT_MAX, 2.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(folder.Float(EvxFoldFloating::Negate, 1.5f), -1.5f);

    // ToFloat must give an infinity of the same sign for doubles beyond the float range, such as
    // 1e39, where a plain conversion would be undefined in C++.
    const struct
    {
        double d;
        float fValue;
    } aRoundings[] = {
        {1e39, std::numeric_limits<float>::infinity()},
        {-1e39, -std::numeric_limits<float>::infinity()},
        // Just below half a unit above the largest float, and exactly there (a tie goes to even: up).
        {0x1.fffffefffffffp127, FLT_MAX},
        {0x1.ffffffp127, std::numeric_limits<float>::infinity()},
        {0.1, 0.1f},
    };
    for (const auto& r : aRoundings)
        EXPECT_EQ(CvxConstantFolder::ToFloat(r.d), r.fValue) << r.d;
    // A NaN is unequal to itself, so it cannot be a row of the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(CvxConstantFolder::ToFloat(std::nan(""))));
}

TEST(ConstantFolding, FloatingToIntTruncatesAndGivesIntMinOutsideTheRange)
{
    // The fraction is dropped before the range matters: 2147483647.9 still gives INT_MAX, while
    // 2147483648.0 is one too many and gives INT_MIN. -2147483648.9 truncates to INT_MIN itself,
    // so there the result is the true value and not the out-of-range answer.
    const struct
    {
        double d;
        int32_t iValue;
    } aCases[] = {
        {-2.9, -2},
        {2.9, 2},
        {1e10, INT_MIN},
        {-1e10, INT_MIN},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MIN},
        {std::nan(""), INT_MIN},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CvxConstantFolder::ToInt(c.d), c.iValue) << c.d;
}

TEST(ConstantFolding, AZeroDivisorIsReportedAndFoldsToOne)
{
    CvxErrorList errors;
    // The 7 is the position the folder puts in its messages; it appears again in the expected text
    // below.
    const CvxConstantFolder folder(&errors, 7);
    EXPECT_EQ(folder.Int(EvxFoldInt::Divide, 7, 0), 1);
    EXPECT_EQ(folder.Int(EvxFoldInt::Remainder, 7, 0), 1);
    EXPECT_EQ(folder.Double(EvxFoldFloating::Divide, 7.0, 0.0), 1.0);
    // Negative zero counts as a zero divisor too, so the result is 1 and not an infinity.
    EXPECT_EQ(folder.Float(EvxFoldFloating::Divide, 7.0f, -0.0f), 1.0f);
    const std::string strMessage = "20028 7 Division by 0 in constant expression.";
    // Each of the four folds adds its own message, even though all four are identical.
    EXPECT_EQ(Messages(errors), Messages_t(4, strMessage));
    std::ostringstream printed;
    errors.Print(printed);
    EXPECT_NE(printed.str().find("Error   20028 ( 7): Division by 0 in constant expression."),
              std::string::npos)
        << printed.str();
    // Without an error interface the value is the same and nothing is said.
    EXPECT_EQ(CvxConstantFolder(nullptr, 7).Int(EvxFoldInt::Divide, 7, 0), 1);
}

// --- random constant expressions: folded, run, and computed by the reference
// ---------------------------------

// An expression tree in post order: a leaf pushes its value, an operation takes one or two values.
template <class T, class TOperation>
struct SvxExpression
{
    // A leaf uses only value and an operation uses only operation; the other field is filled with
    // a default.
    struct SvxStep
    {
        bool fLeaf;
        T value;
        TOperation operation;
    };
    // The steps must leave exactly one value on the stack, as Run and Evaluate take the last one
    // as the result. For example, 7 - 2 is leaf 7, leaf 2, Subtract.
    std::vector<SvxStep> aSteps;
};

// Decides how many values an operation takes. Random, Evaluate, Run and NativeName all rely on it,
// so a new unary operation has to be added here or the stack depth and the native's signature come
// out wrong.
bool IsUnary(EvxFoldInt operation)
{
    return operation == EvxFoldInt::Negate || operation == EvxFoldInt::Complement;
}
bool IsUnary(EvxFoldFloating operation)
{
    return operation == EvxFoldFloating::Negate;
}

// The executor's native for the operation on values of the signature letter.
std::u16string NativeName(EvxFoldInt operation)
{
    // Indexed by the enumerator's number, so the order must follow EvxFoldInt. Subtract and Negate
    // share the name "operator-" and differ only in the signature: "operator-@(i,i)i" against
    // "operator-@(i)i".
    static const char16_t* const apszNames[] = {u"operator+", u"operator-",  u"operator*",  u"operator_div",
                                                u"operator%", u"operator<<", u"operator>>", u"operator&",
                                                u"operator|", u"operator^",  u"operator-",  u"operator~"};
    return std::u16string(apszNames[static_cast<int32_t>(operation)]) +
           (IsUnary(operation) ? u"@(i)i" : u"@(i,i)i");
}
std::u16string NativeName(EvxFoldFloating operation, char16_t cType)
{
    // Again in the order of the enumeration, here EvxFoldFloating. With cType 'f', Add becomes
    // "operator+@(f,f)f" and Negate "operator-@(f)f".
    static const char16_t* const apszNames[] = {u"operator+", u"operator-", u"operator*", u"operator_div",
                                                u"operator-"};
    const std::u16string t(1, cType);
    return std::u16string(apszNames[static_cast<int32_t>(operation)]) +
           (IsUnary(operation) ? u"@(" + t + u")" + t : u"@(" + t + u"," + t + u")" + t);
}

// Its helpers are public for the floating comparisons, which serve two types.
class ConstantExpressions : public CompilerTest
{
public:
    // Finds the number of a native by its registry name. A missing name fails the test but does
    // not stop it, since ASSERT_NE cannot be used in a function that returns a value; -1 then
    // stands in for the opcode.
    static int32_t Opcode(const std::u16string& strName)
    {
        const auto* pEntry = dynamic_cast<const CvxRegistryName*>(
            CvxCore::Registry().Find(CvxString(ExecutorPaths::kOpcodePrefix) + CvxString(strName.c_str())));
        EXPECT_NE(pEntry, nullptr) << CvxString(strName.c_str()).UTF8();
        return pEntry != nullptr ? pEntry->ID() : -1;
    }

    // The expression written as the body of a public function "()T" and run through "HXL/Executor/Call";
    // its result bytes.
    template <class T, class TExpression, class TPush, class TNative>
    std::vector<uint8_t> Run(const TExpression& expression, const char16_t* pszType, TPush push,
                             TNative native)
    {
        CvxAttrHXLObject& object = *m_pObject;
        // One object serves every sample of a test, so it is rewound before the next function is
        // written into it.
        object.Rewind(nullptr);
        object.SetSection(1, nullptr);
        std::vector<int32_t> aiCode;
        // Both count bytes, not values. For the ints 1 + 2 the depth goes 4, 8, 4 and cMax ends at
        // 8. The header needs cMax ahead of the code, which is why the code is first gathered in
        // aiCode.
        int32_t cDepth = 0, cMax = 0;
        for (const auto& step : expression.aSteps)
        {
            if (step.fLeaf)
            {
                push(aiCode, step.value);
                cDepth += static_cast<int32_t>(sizeof(T));
            }
            else
            {
                aiCode.push_back(Opcode(native(step.operation)));
                // A binary native takes two values and leaves one, so the depth falls by one
                // value; a unary one leaves it unchanged.
                if (!IsUnary(step.operation))
                    cDepth -= static_cast<int32_t>(sizeof(T));
            }
            cMax = std::max(cMax, cDepth);
        }
        // The header is three words long. The double literals in CompareFloating are aligned on
        // that count, so a change here must be made there as well.
        object << CvxParseNode::m_OpCodeFunctionDefinition << cMax << int32_t(0);
        for (int32_t iWord : aiCode)
            object << iWord;
        object << CvxParseNode::m_OpCodeReturn << int32_t(0) << static_cast<int32_t>(sizeof(T));
        object.SetSection(2, nullptr);
        object << int32_t(0);
        object.SetSection(3, nullptr);
        // The type string is part of the symbol, and the same symbol is used in section 3 and in
        // the call below. CreateOrFind lets later samples use the symbol that the first one made.
        const int32_t idSymbol =
            CvxRegistrySymbol::CreateOrFind(CvxString(u"folded"), CvxString(pszType), nullptr, nullptr)->ID();
        object << idSymbol << int32_t(0);
        object.SetSection(5, nullptr);
        EXPECT_TRUE(object.HoldsCode()) << ::testing::PrintToString(Errors());

        SvxExecutorCall call;
        call.pObject = &object;
        call.idSymbol = idSymbol;
        auto* pPoint =
            dynamic_cast<CvxExecutorCallPoint*>(CvxCore::Registry().Find(CvxString(ExecutorPaths::kCall)));
        // Starts at a value of its own and is then checked against kFinished, so a run that stops
        // early is reported here and not just as differing bytes.
        int32_t iError = 0;
        pPoint->Raise(call, iError);
        EXPECT_EQ(iError, SvxExecutorCall::kFinished);
        // The bytes are copied out because call ends with this function.
        return std::vector<uint8_t>(call.abResult.Data(), call.abResult.Data() + call.abResult.Count());
    }

    // Folds and computes the expression; false when the reference met a zero divisor (whose folding the
    // table tests cover: the executor stops there instead).
    template <class T, class TExpression, class TFold, class TOracle>
    static bool Evaluate(const TExpression& expression, TFold fold, TOracle oracle, T* pFolded, T* pOracle)
    {
        // Two stacks run side by side, so each method goes on from its own intermediate results
        // and a difference carries through to the final comparison.
        std::vector<T> aFolded, aOracle;
        for (const auto& step : expression.aSteps)
        {
            if (step.fLeaf)
            {
                aFolded.push_back(step.value);
                aOracle.push_back(step.value);
                continue;
            }
            const bool fUnary = IsUnary(step.operation);
            // The top of the stack is the right operand. For 7 - 2 the 2 is taken off here, and
            // the 7 stays on the stack to be overwritten by the result.
            const T bFolded = fUnary ? T(0) : aFolded.back();
            const T bOracle = fUnary ? T(0) : aOracle.back();
            if (!fUnary)
            {
                aFolded.pop_back();
                aOracle.pop_back();
            }
            T result;
            // The reference goes first, so a zero divisor ends the evaluation before the folder
            // sees it. The two outputs are then left unset, and callers must skip the sample.
            if (!oracle(step.operation, aOracle.back(), bOracle, &result))
                return false;
            aOracle.back() = result;
            aFolded.back() = fold(step.operation, aFolded.back(), bFolded);
        }
        *pFolded = aFolded.back();
        *pOracle = aOracle.back();
        return true;
    }

    // A random expression of up to cLeaves leaves over the values and operations.
    template <class T, class TOperation>
    static SvxExpression<T, TOperation> Random(std::mt19937& random, const std::vector<T>& aValues,
                                               const std::vector<TOperation>& aOperations, int32_t cLeaves)
    {
        SvxExpression<T, TOperation> expression;
        int32_t cOnStack = 0;
        int32_t cLeft = cLeaves;
        // Neither list may be empty, as size() - 1 would wrap around. With more than one leaf,
        // aOperations also needs a binary operation, or the loop below could never bring the stack
        // down to one value.
        std::uniform_int_distribution<size_t> value(0, aValues.size() - 1);
        std::uniform_int_distribution<size_t> operation(0, aOperations.size() - 1);
        std::bernoulli_distribution leaf(0.55);
        // Goes on until the leaves are used up and one value is left. With cLeaves 1, the first
        // pass pushes a leaf and the loop ends, giving an expression without operations.
        while (cLeft > 0 || cOnStack > 1)
        {
            // An empty stack forces a leaf, since even a unary operation needs a value. Otherwise
            // a leaf is chosen 55 times in 100 while any are left.
            if (cLeft > 0 && (cOnStack == 0 || leaf(random)))
            {
                expression.aSteps.push_back({true, aValues[value(random)], TOperation{}});
                ++cOnStack;
                --cLeft;
                continue;
            }
            TOperation chosen = aOperations[operation(random)];
            // Too few values for a binary operation: nothing is added and the next pass draws
            // again.
            if (!IsUnary(chosen) && cOnStack < 2)
                continue;
            expression.aSteps.push_back({false, T(0), chosen});
            if (!IsUnary(chosen))
                --cOnStack;
        }
        return expression;
    }

    // Gives the value's bytes as they lie in memory, the form in which Run returns its result, so
    // the two can be compared directly.
    template <class T>
    static std::vector<uint8_t> BytesOf(T value)
    {
        std::vector<uint8_t> ab(sizeof(T));
        std::memcpy(ab.data(), &value, sizeof(T));
        return ab;
    }

    // Must be declared before m_pObject, whose initializer uses the world to create the entity's
    // parent.
    CvxWorldPtr m_pWorld{new CvxWorld(CvxString(u"Folding"))};
    CvxAttrHXLObject* m_pObject =
        new CvxAttrHXLObject(new CvxEntity(m_pWorld->pentCreateSceneRoot(), CvxString(u"Folded")));
};

constexpr int32_t kSamples = 300;

TEST_F(ConstantExpressions, IntExpressionsAgreeWithTheExecutorAndTheReference)
{
    // The fixed seed makes a failing sample number point to the same expression when the test is
    // run again.
    std::mt19937 random(47);
    // Besides the limits of the range, the list holds 31, 32 and 33 for the shift counts around
    // the word size, and 65536, whose square wraps to 0.
    std::vector<int32_t> aValues = {0, 1, -1, 2, 3, 7, -7, 31, 32, 33, 65536, INT_MAX, INT_MIN, INT_MIN + 1};
    std::uniform_int_distribution<int32_t> any(INT_MIN, INT_MAX);
    for (int32_t i = 0; i < 8; ++i)
        aValues.push_back(any(random));
    const std::vector<EvxFoldInt> aOperations = {
        EvxFoldInt::Add,       EvxFoldInt::Subtract,  EvxFoldInt::Multiply,   EvxFoldInt::Divide,
        EvxFoldInt::Remainder, EvxFoldInt::ShiftLeft, EvxFoldInt::ShiftRight, EvxFoldInt::And,
        EvxFoldInt::Or,        EvxFoldInt::Xor,       EvxFoldInt::Negate,     EvxFoldInt::Complement};
    const CvxConstantFolder folder(nullptr, 0);
    // Guards against a test that passes by skipping: of the 300 samples more than 200 must have
    // been compared.
    int32_t cCompared = 0;
    for (int32_t iSample = 0; iSample < kSamples; ++iSample)
    {
        // The number of leaves cycles from 1 to 6, so single literals are covered as well as
        // nested operations.
        const auto expression = Random(random, aValues, aOperations, 1 + iSample % 6);
        int32_t iFolded = 0, iOracle = 0;
        if (!Evaluate<int32_t>(
                expression, [&](EvxFoldInt op, int32_t a, int32_t b) { return folder.Int(op, a, b); },
                &FoldOracle::Int, &iFolded, &iOracle))
            continue;
        ++cCompared;
        ASSERT_EQ(iFolded, iOracle) << "sample " << iSample;
        const std::vector<uint8_t> abRun = Run<int32_t>(
            expression, u"()i",
            [](std::vector<int32_t>& aiCode, int32_t i)
            {
                // An int literal takes two words, the opcode and then the value.
                aiCode.push_back(CvxParseNode::m_OpCodeLiteralInt);
                aiCode.push_back(i);
            },
            [](EvxFoldInt op) { return NativeName(op); });
        ASSERT_EQ(abRun, BytesOf(iFolded)) << "sample " << iSample;
    }
    // Zero divisors leave out some samples, not most.
    EXPECT_GT(cCompared, kSamples * 2 / 3);
}

// Floating expressions over both float and double: T the value type, cType its signature letter.
template <class T>
void CompareFloating(ConstantExpressions& test, char16_t cType, const char16_t* pszType)
{
    // The signature letter is the seed, so float and double run through different random
    // sequences, each the same on every run.
    std::mt19937 random(cType);
    // The extremes make results overflow and underflow: for float, 1e30 * 1e30 is infinite and
    // 1e-30 * 1e-30 is 0. min() is the smallest positive normal value here, not the most negative
    // one. Infinities can in turn lead to NaN, as in infinity minus infinity.
    std::vector<T> aValues = {T(0),
                              T(1),
                              T(-1),
                              T(0.1),
                              T(2.5),
                              T(3),
                              T(-7),
                              T(1e30),
                              T(1e-30),
                              T(16777216),
                              std::numeric_limits<T>::max(),
                              std::numeric_limits<T>::min()};
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int32_t i = 0; i < 8; ++i)
        aValues.push_back(static_cast<T>(any(random)));
    const std::vector<EvxFoldFloating> aOperations = {EvxFoldFloating::Add, EvxFoldFloating::Subtract,
                                                      EvxFoldFloating::Multiply, EvxFoldFloating::Divide,
                                                      EvxFoldFloating::Negate};
    const CvxConstantFolder folder(nullptr, 0);
    // The operands have type T throughout, so float samples go through Float and are rounded to
    // single precision at every step, not just at the end.
    const auto Fold = [&](EvxFoldFloating op, T a, T b) -> T
    {
        if constexpr (std::is_same_v<T, float>)
            return folder.Float(op, a, b);
        else
            return folder.Double(op, a, b);
    };
    const auto Oracle = [](EvxFoldFloating op, T a, T b, T* p)
    {
        if constexpr (std::is_same_v<T, float>)
            return FoldOracle::Float(op, a, b, p);
        else
            return FoldOracle::Double(op, a, b, p);
    };
    for (int32_t iSample = 0; iSample < kSamples; ++iSample)
    {
        const auto expression = test.Random(random, aValues, aOperations, 1 + iSample % 6);
        T folded{}, oracle{};
        if (!test.Evaluate<T>(expression, Fold, Oracle, &folded, &oracle))
            continue;
        // Bit for bit, so that a NaN compares and the sign of a zero counts.
        ASSERT_EQ(ConstantExpressions::BytesOf(folded), ConstantExpressions::BytesOf(oracle))
            << "sample " << iSample;
        const std::vector<uint8_t> abRun = test.Run<T>(
            expression, pszType,
            [](std::vector<int32_t>& aiCode, T value)
            {
                // A float fills only au[0]. Which form a double takes depends on the words already
                // written: as the first literal, its opcode is at word 3 and its value at 4 and 5.
                // A second double directly after it would start at word 6, so the aligned form
                // puts a 0 at word 7 and the value at 8 and 9.
                uint32_t au[2] = {0, 0};
                std::memcpy(au, &value, sizeof(T));
                if constexpr (std::is_same_v<T, float>)
                    aiCode.insert(aiCode.end(),
                                  {CvxParseNode::m_OpCodeLiteralFloat, static_cast<int32_t>(au[0])});
                // The body starts after the 3 words of the header; a double lies on an even word.
                else if ((3 + aiCode.size()) % 2 != 0)
                    aiCode.insert(aiCode.end(), {CvxParseNode::m_OpCodeLiteralDouble,
                                                 static_cast<int32_t>(au[0]), static_cast<int32_t>(au[1])});
                else
                    aiCode.insert(aiCode.end(), {CvxParseNode::m_OpCodeLiteralDoubleAlign, 0,
                                                 static_cast<int32_t>(au[0]), static_cast<int32_t>(au[1])});
            },
            [cType](EvxFoldFloating op) { return NativeName(op, cType); });
        // The folded value has already matched the reference, so this check brings the executor
        // into the agreement of all three.
        ASSERT_EQ(abRun, ConstantExpressions::BytesOf(folded)) << "sample " << iSample;
    }
}

TEST_F(ConstantExpressions, FloatExpressionsAgreeWithTheExecutorAndTheReference)
{
    // The value type, the letter and the function type must name the same type: the letter picks
    // the natives, and the type string goes into the symbol that is called.
    CompareFloating<float>(*this, u'f', u"()f");
}

TEST_F(ConstantExpressions, DoubleExpressionsAgreeWithTheExecutorAndTheReference)
{
    CompareFloating<double>(*this, u'd', u"()d");
}

} // namespace
} // namespace Quillomere::Test
