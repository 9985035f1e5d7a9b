// FoldOracle: the operators as the language computes them under -fwrapv.
#include "Hxl/Compiler/tests/oracle/foldoracle.h"

#ifndef __GNUC__
#error "the oracle relies on -fwrapv"
#endif

namespace Quillomere::Test::FoldOracle
{

// Gives the expected value of each folding operation by running it in the host compiler's own
// arithmetic. A switch picks the operation, writes its value through the result pointer and
// returns true; a zero divisor, or an operation the switch doesn't list, returns false and leaves
// the result unwritten. Float and Double go through one template and so share their rules, while
// Int has its own switch for the remainder, shifts and bit operations. Nothing is kept between
// calls.
bool Int(EvxFoldInt operation, int32_t a, int32_t b, int32_t* piResult)
{
    switch (operation)
    {
    case EvxFoldInt::Add:
        *piResult = a + b;
        return true;
    case EvxFoldInt::Subtract:
        *piResult = a - b;
        return true;
    case EvxFoldInt::Multiply:
        *piResult = a * b;
        return true;
    case EvxFoldInt::Divide:
        if (b == 0)
            return false;
        // -fwrapv leaves the one overflowing quotient a trap on x86; its wrapped value is the negation.
        *piResult = b == -1 ? -a : a / b;
        return true;
    // INT_MIN % -1 traps on x86 as the quotient does, so a divisor of -1 gives its remainder of 0
    // without dividing.
    case EvxFoldInt::Remainder:
        if (b == 0)
            return false;
        *piResult = b == -1 ? 0 : a % b;
        return true;
    // C++ leaves a negative count, or one of 32 and more, undefined, so the mask comes first: 1 <<
    // 33 is computed as 1 << 1, which is 2.
    case EvxFoldInt::ShiftLeft:
        *piResult = a << (b & 31);
        return true;
    case EvxFoldInt::ShiftRight:
        *piResult = a >> (b & 31);
        return true;
    case EvxFoldInt::And:
        *piResult = a & b;
        return true;
    case EvxFoldInt::Or:
        *piResult = a | b;
        return true;
    case EvxFoldInt::Xor:
        *piResult = a ^ b;
        return true;
    case EvxFoldInt::Negate:
        *piResult = -a;
        return true;
    case EvxFoldInt::Complement:
        *piResult = ~a;
        return true;
    }
    return false;
}

template <class T>
bool Floating(EvxFoldFloating operation, T a, T b, T* pResult)
{
    switch (operation)
    {
    case EvxFoldFloating::Add:
        *pResult = a + b;
        return true;
    case EvxFoldFloating::Subtract:
        *pResult = a - b;
        return true;
    case EvxFoldFloating::Multiply:
        *pResult = a * b;
        return true;
    case EvxFoldFloating::Divide:
        // Negative zero compares equal to zero and is refused too; a NaN divisor doesn't, and is
        // divided by.
        if (b == T(0))
            return false;
        *pResult = a / b;
        return true;
    case EvxFoldFloating::Negate:
        *pResult = -a;
        return true;
    }
    return false;
}

bool Float(EvxFoldFloating operation, float a, float b, float* pfResult)
{
    return Floating(operation, a, b, pfResult);
}

bool Double(EvxFoldFloating operation, double a, double b, double* pdResult)
{
    return Floating(operation, a, b, pdResult);
}

} // namespace Quillomere::Test::FoldOracle
