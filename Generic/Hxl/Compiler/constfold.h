// Constant folding: the value an operator of int, float or double operands takes at compile time, the value
// the native operator computes at run time, and the message for a zero divisor.
#pragma once

#include <cstdint>

namespace Quillomere
{

class CvxErrorInterface;

enum class EvxFoldInt : int32_t
{
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    ShiftLeft,
    ShiftRight,
    And,
    Or,
    Xor,
    // The unary ones ignore their second operand.
    Negate,
    Complement,
};

enum class EvxFoldFloating : int32_t
{
    Add,
    Subtract,
    Multiply,
    Divide,
    Negate,
};

// Folds the operations of one operator node: a zero divisor is reported at the node's line and gives 1 (or
// 1.0), and folding goes on.
class CvxConstantFolder
{
public:
    static constexpr int32_t kErrorDivisionByZero = 20028;

    // Messages go to pErrors (none when it is null) at iPosition.
    CvxConstantFolder(CvxErrorInterface* pErrors, int32_t iPosition) noexcept
        : m_pErrors(pErrors), m_iPosition(iPosition)
    {
    }

    int32_t Int(EvxFoldInt operation, int32_t a, int32_t b = 0) const;
    // Operands and result of single precision, computed once in double and rounded to the nearest float.
    float Float(EvxFoldFloating operation, float a, float b = 0.0f) const;
    double Double(EvxFoldFloating operation, double a, double b = 0.0) const;

    // The conversions as the executor's casts make them: to int truncated toward zero, with INT_MIN for NaN
    // and values outside the int range; to float rounded to the nearest.
    static int32_t ToInt(double d) noexcept;
    static float ToFloat(double d) noexcept;

private:
    void ReportDivisionByZero() const;

    CvxErrorInterface* m_pErrors;
    int32_t m_iPosition;
};

} // namespace Quillomere
