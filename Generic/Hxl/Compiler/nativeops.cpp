// The handlers of the built-in operators: each takes its argument block off the executor's stack, computes,
// and pushes its result; division by zero and bad array indices raise the executor's run-time errors.
#include "Hxl/Compiler/nativeops.h"

#include "Hxl/Compiler/hxlarith.h"

#include "Core/base/handles.h"

#include <climits>
#include <cstring>

namespace Quillomere
{

namespace
{

constexpr const char* kSource = "execfunc";

template <class T>
T ReadArgument(const unsigned char* pBlock, int32_t iOffset)
{
    // Copied byte by byte because the block need not be aligned for T, as with a double that
    // starts at a multiple of 4 only.
    T value;
    std::memcpy(&value, pBlock + iOffset, sizeof(T));
    return value;
}

// The overloads let the templates below push by the C++ type of the result: an Op on doubles that
// returns int32_t, such as Not<double>, pushes an int.
void Push(CvxExecutorState* pState, int32_t i)
{
    pState->PushInt(i);
}
void Push(CvxExecutorState* pState, float f)
{
    pState->PushFloat(f);
}
void Push(CvxExecutorState* pState, double d)
{
    pState->PushDouble(d);
}

// The line comes from the caller, so the error tells which operation raised it. As the function
// never returns, the callers can go straight on to divide.
[[noreturn]] void DivideByZero(CvxExecutorState* pState, int32_t iLine)
{
    throw XvxExecutorRunTime(pState, evxExecDivideByZero, iLine, kSource);
}

// The operand of a unary operator is read before the result may overwrite it.
template <class T, auto Op>
void Unary(CvxExecutorState* pState)
{
    const unsigned char* pBlock = pState->AdjustStack(static_cast<int32_t>(sizeof(T)));
    const T x = ReadArgument<T>(pBlock, 0);
    Push(pState, Op(x));
}

template <class T, auto Op>
void Binary(CvxExecutorState* pState)
{
    // The left operand lies at the start of the block and the right one directly after it: for
    // doubles the block has 16 bytes, with the right operand at byte 8. Both are copied out before
    // the push, which may reuse that space.
    const unsigned char* pBlock = pState->AdjustStack(static_cast<int32_t>(2 * sizeof(T)));
    const T left = ReadArgument<T>(pBlock, 0);
    const T right = ReadArgument<T>(pBlock, sizeof(T));
    Push(pState, Op(pState, left, right));
}

template <class T>
T Negate(T x)
{
    // A plain minus on INT_MIN would overflow, which is undefined for a signed int in C++, so ints
    // go through HxlArithmetic. Floating-point values have no such case.
    if constexpr (std::is_same_v<T, int32_t>)
        return HxlArithmetic::Negate(x);
    else
        return -x;
}

template <class T>
int32_t Not(T x)
{
    // Both 0.0 and -0.0 give 1. A NaN equals nothing, so it gives 0, like any nonzero number.
    return x == T(0) ? 1 : 0;
}

int32_t Complement(int32_t x)
{
    return ~x;
}

// Op receives the executor's state from Binary; it is unnamed here because an addition cannot
// raise an error. Ints are added by HxlArithmetic, since signed overflow of a plain "+" is
// undefined.
template <class T>
T Add(CvxExecutorState*, T left, T right)
{
    if constexpr (std::is_same_v<T, int32_t>)
        return HxlArithmetic::Add(left, right);
    else
        return left + right;
}

template <class T>
T Subtract(CvxExecutorState*, T left, T right)
{
    if constexpr (std::is_same_v<T, int32_t>)
        return HxlArithmetic::Subtract(left, right);
    else
        return left - right;
}

template <class T>
T Multiply(CvxExecutorState*, T left, T right)
{
    if constexpr (std::is_same_v<T, int32_t>)
        return HxlArithmetic::Multiply(left, right);
    else
        return left * right;
}

template <class T>
T Divide(CvxExecutorState* pState, T left, T right)
{
    // Applies to float and double too: 1.0 divided by 0.0 or by -0.0 raises the run-time error and
    // does not give an infinity.
    if (right == T(0))
        DivideByZero(pState, __LINE__);
    if constexpr (std::is_same_v<T, int32_t>)
        return HxlArithmetic::Divide(left, right);
    else
        return left / right;
}

int32_t Remainder(CvxExecutorState* pState, int32_t left, int32_t right)
{
    // Tested before the call because a remainder by 0 is undefined in C++, just as the division
    // is.
    if (right == 0)
        DivideByZero(pState, __LINE__);
    return HxlArithmetic::Remainder(left, right);
}

int32_t ShiftLeft(CvxExecutorState*, int32_t left, int32_t right)
{
    // The count is passed on as it is, also when negative or above 31, where the plain C++
    // operator would be undefined.
    return HxlArithmetic::ShiftLeft(left, right);
}

int32_t ShiftRight(CvxExecutorState*, int32_t left, int32_t right)
{
    return HxlArithmetic::ShiftRight(left, right);
}

// The state is not used by the three bit operations; it is there so that they fit the call
// Op(pState, left, right) in Binary.
int32_t BitAnd(CvxExecutorState*, int32_t left, int32_t right)
{
    return left & right;
}
int32_t BitOr(CvxExecutorState*, int32_t left, int32_t right)
{
    return left | right;
}
int32_t BitXor(CvxExecutorState*, int32_t left, int32_t right)
{
    return left ^ right;
}

// Comparisons leave an int whatever the operands' type.
template <class T, auto Compare>
void Comparison(CvxExecutorState* pState)
{
    const unsigned char* pBlock = pState->AdjustStack(static_cast<int32_t>(2 * sizeof(T)));
    const T left = ReadArgument<T>(pBlock, 0);
    const T right = ReadArgument<T>(pBlock, sizeof(T));
    // Pushed as an int explicitly, which is why comparisons have a template of their own: Binary
    // would leave the choice to the type of Op's result.
    pState->PushInt(Compare(left, right) ? 1 : 0);
}

// With a NaN on either side, NotEqual gives true and the other five comparisons give false.
template <class T>
bool Equal(T a, T b)
{
    return a == b;
}
template <class T>
bool NotEqual(T a, T b)
{
    return a != b;
}
template <class T>
bool Less(T a, T b)
{
    return a < b;
}
template <class T>
bool Greater(T a, T b)
{
    return a > b;
}
template <class T>
bool LessEqual(T a, T b)
{
    return a <= b;
}
template <class T>
bool GreaterEqual(T a, T b)
{
    return a >= b;
}

// Six entries for one operand type. The comma at the end lets the uses in the table follow each
// other without a separator.
#define VX_HXL_COMPARISONS(T, sig)                                                                           \
    {u"operator==", sig, &Comparison<T, Equal<T>>}, {u"operator!=", sig, &Comparison<T, NotEqual<T>>},       \
        {u"operator<", sig, &Comparison<T, Less<T>>}, {u"operator>", sig, &Comparison<T, Greater<T>>},       \
        {u"operator<=", sig, &Comparison<T, LessEqual<T>>},                                                  \
        {u"operator>=", sig, &Comparison<T, GreaterEqual<T>>},

// Overloads share a name and differ in the signature: "operator-" with "(i)i" negates and with
// "(i,i)i" subtracts. Each signature has to match the type its handler is instantiated for,
// because the handler takes that many bytes off the stack.
const SvxNativeOperator kNativeOperators[] = {{u"reinterpret_cast<R>", u"(&&*)", &NativeDereference},
                                              {u"operator[]", u"(!#,I)", &NativeArrayElement},
                                              {u"operator-", u"(i)i", &Unary<int32_t, Negate<int32_t>>},
                                              {u"operator-", u"(f)f", &Unary<float, Negate<float>>},
                                              {u"operator-", u"(d)d", &Unary<double, Negate<double>>},
                                              {u"operator!", u"(i)i", &Unary<int32_t, Not<int32_t>>},
                                              {u"operator!", u"(f)i", &Unary<float, Not<float>>},
                                              {u"operator!", u"(d)i", &Unary<double, Not<double>>},
                                              {u"operator~", u"(i)i", &Unary<int32_t, Complement>},
                                              {u"operator+", u"(i,i)i", &Binary<int32_t, Add<int32_t>>},
                                              {u"operator+", u"(f,f)f", &Binary<float, Add<float>>},
                                              {u"operator+", u"(d,d)d", &Binary<double, Add<double>>},
                                              {u"operator-", u"(i,i)i", &Binary<int32_t, Subtract<int32_t>>},
                                              {u"operator-", u"(f,f)f", &Binary<float, Subtract<float>>},
                                              {u"operator-", u"(d,d)d", &Binary<double, Subtract<double>>},
                                              {u"operator*", u"(i,i)i", &Binary<int32_t, Multiply<int32_t>>},
                                              {u"operator*", u"(f,f)f", &Binary<float, Multiply<float>>},
                                              {u"operator*", u"(d,d)d", &Binary<double, Multiply<double>>},
                                              {u"operator_div", u"(i,i)i", &NativeIntDivide},
                                              {u"operator_div", u"(f,f)f", &Binary<float, Divide<float>>},
                                              {u"operator_div", u"(d,d)d", &Binary<double, Divide<double>>},
                                              {u"operator%", u"(i,i)i", &Binary<int32_t, Remainder>},
                                              {u"operator<<", u"(i,i)i", &Binary<int32_t, ShiftLeft>},
                                              {u"operator>>", u"(i,i)i", &Binary<int32_t, ShiftRight>},
                                              {u"operator&", u"(i,i)i", &Binary<int32_t, BitAnd>},
                                              {u"operator|", u"(i,i)i", &Binary<int32_t, BitOr>},
                                              {u"operator^", u"(i,i)i", &Binary<int32_t, BitXor>},
                                              VX_HXL_COMPARISONS(int32_t, u"(i,i)i")
                                                  VX_HXL_COMPARISONS(float, u"(f,f)i")
                                                      VX_HXL_COMPARISONS(double, u"(d,d)i")};

#undef VX_HXL_COMPARISONS

// 27 entries are written out and three operand types add 6 comparisons each, 45 in all. Adding or
// removing an operator means changing this number too.
static_assert(sizeof(kNativeOperators) / sizeof(kNativeOperators[0]) == 45);

} // namespace

const SvxNativeOperator* NativeOperators(int32_t* pcOperators) noexcept
{
    *pcOperators = static_cast<int32_t>(sizeof(kNativeOperators) / sizeof(kNativeOperators[0]));
    // The table is static, so the caller may keep the pointer and must not free it. pcOperators is
    // written without a test and must not be null.
    return kNativeOperators;
}

void NativeIntDivide(CvxExecutorState* pState)
{
    // The same handler as the int entry would otherwise name directly, under a plain function
    // name, with the same error for a zero divisor.
    Binary<int32_t, Divide<int32_t>>(pState);
}

void NativeDereference(CvxExecutorState* pState)
{
    const unsigned char* pBlock = pState->AdjustStack(4);
    const auto uReference = ReadArgument<uint32_t>(pBlock, 0);
    // Stays 0 for a null reference, which thus yields 0 and raises no error.
    int32_t iWord = 0;
    if (uReference != 0)
        pState->ReadReference(uReference, &iWord, sizeof(iWord));
    pState->PushInt(iWord);
}

void NativeArrayElement(CvxExecutorState* pState)
{
    // Two words: the array's handle at byte 0 and the index at byte 4.
    const unsigned char* pBlock = pState->AdjustStack(8);
    // The call's reference of the array passes to this handle.
    CvxObjectHandleBase hArray(ReadArgument<int32_t>(pBlock, 0));
    const auto iIndex = ReadArgument<int32_t>(pBlock, 4);
    auto* pArray = dynamic_cast<CvxObjectDynArray<CvxObjectHandleBase>*>(hArray.GetPointer());
    // The cast gives null both for an empty handle and for an object that is not an array of
    // handles, so these raise the same error as a bad index. The upper limit also keeps a stray
    // index from growing the array without bound.
    if (pArray == nullptr || iIndex < 0 || iIndex >= kMaxArrayElements)
        throw XvxExecutorRunTime(pState, evxExecArrayBounds, __LINE__, kSource);
    // An index past the end grows the array: index 5 on 3 elements makes the count 6. This has to
    // happen before the reference is made, so that the element it points to exists.
    if (iIndex >= pArray->Count())
        pArray->SetCount(iIndex + 1);
    // The reference holds the array, so the element stays while the caller uses it.
    const uint32_t uElement = pState->MakeObjectReference(
        hArray, static_cast<uint32_t>(iIndex) * static_cast<uint32_t>(sizeof(CvxObjectHandleBase)),
        sizeof(CvxObjectHandleBase));
    pState->PushReference(uElement);
}

} // namespace Quillomere
