// CvxConstantFolder: compile-time arithmetic through the same 32-bit rules as the native operators.
#include "Hxl/Compiler/constfold.h"

#include "Hxl/Compiler/hxlarith.h"

#include "Core/base/ustring.h"
#include "Core/model/errorlist.h"

#include <limits>

namespace Quillomere
{

int32_t CvxConstantFolder::Int(EvxFoldInt operation, int32_t a, int32_t b) const
{
    using namespace HxlArithmetic;
    switch (operation)
    {
    case EvxFoldInt::Add:
        return Add(a, b);
    case EvxFoldInt::Subtract:
        return Subtract(a, b);
    case EvxFoldInt::Multiply:
        return Multiply(a, b);
    case EvxFoldInt::Divide:
    case EvxFoldInt::Remainder:
        if (b == 0)
        {
            ReportDivisionByZero();
            return 1;
        }
        return operation == EvxFoldInt::Divide ? Divide(a, b) : Remainder(a, b);
    case EvxFoldInt::ShiftLeft:
        return ShiftLeft(a, b);
    case EvxFoldInt::ShiftRight:
        return ShiftRight(a, b);
    case EvxFoldInt::And:
        return a & b;
    case EvxFoldInt::Or:
        return a | b;
    case EvxFoldInt::Xor:
        return a ^ b;
    case EvxFoldInt::Negate:
        return Negate(a);
    case EvxFoldInt::Complement:
        return ~a;
    }
    return a;
}

float CvxConstantFolder::Float(EvxFoldFloating operation, float a, float b) const
{
    // A double holds every sum, difference and product of two floats exactly, and rounds a quotient finely
    // enough that rounding it again to float gives the float quotient.
    return ToFloat(Double(operation, a, b));
}

double CvxConstantFolder::Double(EvxFoldFloating operation, double a, double b) const
{
    switch (operation)
    {
    case EvxFoldFloating::Add:
        return a + b;
    case EvxFoldFloating::Subtract:
        return a - b;
    case EvxFoldFloating::Multiply:
        return a * b;
    case EvxFoldFloating::Divide:
        if (b == 0.0)
        {
            ReportDivisionByZero();
            return 1.0;
        }
        return a / b;
    case EvxFoldFloating::Negate:
        return -a;
    }
    return a;
}

int32_t CvxConstantFolder::ToInt(double d) noexcept
{
    return HxlArithmetic::TruncateToInt(d);
}

float CvxConstantFolder::ToFloat(double d) noexcept
{
    // From half a unit above the largest float on, rounding gives infinity; the language leaves a conversion
    // of such a value undefined, so it is not asked to make one.
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;
    if (d >= kRoundsToInfinity)
        return std::numeric_limits<float>::infinity();
    if (d <= -kRoundsToInfinity)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

void CvxConstantFolder::ReportDivisionByZero() const
{
    if (m_pErrors != nullptr)
        *m_pErrors << OpenList << m_iPosition << kErrorDivisionByZero
                   << CvxString(u"Division by 0 in constant expression.") << CloseList;
}

} // namespace Quillomere
