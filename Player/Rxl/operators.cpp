// RXL's operators: arithmetic with numeric promotion and address arithmetic, comparisons, bits, logic, the
// maths functions that need no tables, references and typed-cell assignment, conversions and the refused port
// operations.
#include "Rxl/operators.h"

#include "Engine/Maths/angles.h"
#include "Engine/bytes.h"
#include "Rxl/interpreter.h"

#include <bit>
#include <cmath>
#include <limits>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;

// Each operator here is a handler that pops its operands from the interpreter's value stack, sorts
// them by kind, and pushes a typed result or sets a failure status. A value is a type tag with a
// 32-bit payload, and the payload holds an integer, a 16.16 fixed number, float bits, an object
// number or an address depending on the tag. Assignment operators go further: they convert the
// value to the cell's own form, find the cell's bytes, write them and read the cell back for the
// result. The handlers keep no state of their own, so everything passes through the interpreter.
// They become reachable when RegisterRxlOperators enters them in the opcode table.
enum class Kind
{
    Integer,
    Fixed,
    Float,
    Object,
    Address,
    Other,
};

// The address test comes first because an address type combines storage bits with flags and so has
// no single value the switch could match. A type that is neither an address nor one of the four
// plain types becomes Other, which the arithmetic operators refuse.
Kind KindOf(int16_t type)
{
    if (IsAddress(type))
        return Kind::Address;
    switch (type)
    {
    case kInteger:
        return Kind::Integer;
    case kFixed:
        return Kind::Fixed;
    case kFloat:
        return Kind::Float;
    case kObject:
        return Kind::Object;
    }
    return Kind::Other;
}

bool IsNumber(Kind k)
{
    return k == Kind::Integer || k == Kind::Fixed || k == Kind::Float;
}

// Fixed payloads are divided by 65536, so 98304 becomes 1.5. Any kind other than float or fixed is
// read as a plain integer, so callers check with IsNumber before they rely on the result.
float AsFloat(RxlValue v)
{
    switch (KindOf(v.type))
    {
    case Kind::Float:
        return std::bit_cast<float>(v.payload);
    case Kind::Fixed:
        return static_cast<float>(v.payload / 65536.0);
    default:
        return static_cast<float>(v.payload);
    }
}

int32_t FloatBits(float f)
{
    return std::bit_cast<int32_t>(f);
}

// Keeps the low 32 bits of a result worked out in 64 bits. Signed 32-bit overflow is undefined in
// C++, so sums and products are formed wide and cut here: 2147483647 + 1 becomes -2147483648.
int32_t Wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Turns an integer into a fixed payload, going through unsigned so that the shift is defined for
// negative values. Only -32768 to 32767 fit the fixed range; beyond that the high bits are lost,
// and 40000 becomes the payload -1673527296.
int32_t ShiftLeft16(int32_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
}

// The element size of an address's storage type for arithmetic; 0 where there is none (angles, objects).
uint32_t ArithmeticSize(int16_t type)
{
    switch (type & kStorageMask)
    {
    case kChar:
        return 1;
    case kShort:
        return 2;
    case kAngle:
    case kObjectCell:
        return 0;
    default:
        return 4;
    }
}

// A number as an element count for address arithmetic: a fixed value contributes its integer part (shifted so
// that it already counts bytes), a float is truncated.
int32_t ByteOffset(RxlValue n, uint32_t size)
{
    // The size must be 1, 2 or 4, so that its trailing zero count is its logarithm. Add and
    // Subtract refuse size 0 before they call this, since the count would then be 32 and the
    // shifts below invalid.
    const int log2 = std::countr_zero(size);
    switch (KindOf(n.type))
    {
    case Kind::Fixed:
        // One shift both removes the 16 fraction bits and multiplies by the size. With size 4, the
        // fixed value 2.5 (payload 163840) gives 163840 >> 14 = 10 bytes, so part of an element
        // still counts as bytes, while the float 2.5 is cut to 2 first and gives 8.
        return n.payload >> (16 - log2);
    case Kind::Float:
        return Wrap(int64_t{RxlTruncate(std::bit_cast<float>(n.payload))} << log2);
    default:
        return Wrap(int64_t{n.payload} << log2);
    }
}

// The right operand lies on top, so it comes off first. On false the status is set and l and r
// have not been filled in, so the caller must return without using them or pushing a result.
bool TwoOperands(RxlInterpreter& rxl, RxlValue& l, RxlValue& r)
{
    if (!rxl.Has(1))
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        rxl.Pop();
        rxl.Pop();
        return false;
    }
    r = rxl.Pop();
    l = rxl.Pop();
    return true;
}

// --- arithmetic
// ------------------------------------------------------------------------------------------------

// The promotion table for +, - and *: op32 on raw integer or fixed payloads, opf on floats.
template <typename IntOp, typename FloatOp>
void Promoted(RxlInterpreter& rxl, RxlValue l, RxlValue r, IntOp op32, FloatOp opf)
{
    // Float wins over fixed and fixed over integer. For integer 3 plus fixed 0.5, the 3 is shifted
    // to 196608 and the sum 196608 + 32768 = 229376 is 3.5. Callers must rule out other kinds
    // first, because the last branch would take any payload as fixed.
    const Kind a = KindOf(l.type);
    const Kind b = KindOf(r.type);
    if (a == Kind::Float || b == Kind::Float)
        rxl.PushTyped(kFloat, FloatBits(opf(AsFloat(l), AsFloat(r))));
    else if (a == Kind::Integer && b == Kind::Integer)
        rxl.PushTyped(kInteger, op32(l.payload, r.payload));
    else
        rxl.PushTyped(kFixed, op32(a == Kind::Integer ? ShiftLeft16(l.payload) : l.payload,
                                   b == Kind::Integer ? ShiftLeft16(r.payload) : r.payload));
}

void Add(RxlInterpreter& rxl)
{
    RxlValue l, r;
    if (!TwoOperands(rxl, l, r))
        return;
    const Kind a = KindOf(l.type);
    const Kind b = KindOf(r.type);
    // No return is needed here: with no number on either side, both paths below end in the same
    // failure and push nothing.
    if (!IsNumber(a) && !IsNumber(b))
        rxl.Fail(RxlStatus::kTypeMismatch);
    if (a == Kind::Address || b == Kind::Address)
    {
        const RxlValue address = a == Kind::Address ? l : r;
        const RxlValue number = a == Kind::Address ? r : l;
        const uint32_t size = ArithmeticSize(address.type);
        if (!IsNumber(KindOf(number.type)) || size == 0)
        {
            rxl.Fail(RxlStatus::kTypeMismatch);
            return;
        }
        // A null address stays null whatever is added, so an offset cannot turn it into something
        // that looks like a real address. The result keeps the address operand's type, whichever
        // side it stood on.
        const int32_t moved =
            address.payload == 0 ? 0 : Wrap(int64_t{address.payload} + ByteOffset(number, size));
        rxl.PushTyped(address.type, moved);
        return;
    }
    if (!IsNumber(a) || !IsNumber(b))
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    Promoted(
        rxl, l, r, [](int32_t x, int32_t y) { return Wrap(int64_t{x} + y); },
        [](float x, float y) { return x + y; });
}

void Subtract(RxlInterpreter& rxl)
{
    RxlValue l, r;
    if (!TwoOperands(rxl, l, r))
        return;
    const Kind a = KindOf(l.type);
    const Kind b = KindOf(r.type);
    if (a == Kind::Address)
    {
        const uint32_t size = ArithmeticSize(l.type);
        if (size == 0)
        {
            rxl.Fail(RxlStatus::kTypeMismatch);
            return;
        }
        if (b == Kind::Address)
        {
            // Only the storage type and the pointer-cell bit have to agree, as they decide what an
            // element is. The reference and unsigned bits may differ.
            if ((l.type & kStorageMask) != (r.type & kStorageMask) ||
                (l.type & kPointerCell) != (r.type & kPointerCell))
            {
                rxl.Fail(RxlStatus::kTypeMismatch);
                return;
            }
            // If either address is null, both sides become 0 and the difference is 0, not a
            // meaningless distance. Otherwise the byte distance is shifted down to elements: for
            // long cells at 1012 and 1000 it is 12 >> 2 = 3.
            const int32_t left = r.payload == 0 ? 0 : l.payload;
            const int32_t right = l.payload == 0 ? 0 : r.payload;
            rxl.PushTyped(kInteger, Wrap(int64_t{left} - right) >> std::countr_zero(size));
            return;
        }
        if (!IsNumber(b))
        {
            rxl.Fail(RxlStatus::kTypeMismatch);
            return;
        }
        rxl.PushTyped(l.type, l.payload == 0 ? 0 : Wrap(int64_t{l.payload} - ByteOffset(r, size)));
        return;
    }
    if (!IsNumber(a) || !IsNumber(b))
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    Promoted(
        rxl, l, r, [](int32_t x, int32_t y) { return Wrap(int64_t{x} - y); },
        [](float x, float y) { return x - y; });
}

// Multiply does not use Promoted because the scale of a product depends on how many operands are
// fixed. Integer times fixed is already scaled correctly (2 x 98304 = 196608, or 3.0), but fixed
// times fixed carries the scale twice. Dividing each side by 256 removes one of them: 1.5 x 2.0 is
// 384 x 512 = 196608.
void Multiply(RxlInterpreter& rxl)
{
    RxlValue l, r;
    if (!TwoOperands(rxl, l, r))
        return;
    const Kind a = KindOf(l.type);
    const Kind b = KindOf(r.type);
    if (!IsNumber(a) || !IsNumber(b))
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    if (a == Kind::Float || b == Kind::Float)
        rxl.PushTyped(kFloat, FloatBits(AsFloat(l) * AsFloat(r)));
    else if (a == Kind::Integer && b == Kind::Integer)
        rxl.PushTyped(kInteger, Wrap(int64_t{l.payload} * r.payload));
    else if (a == Kind::Fixed && b == Kind::Fixed)
        rxl.PushTyped(kFixed, RxlTruncate((l.payload / 256.0) * (r.payload / 256.0)));
    else
        rxl.PushTyped(kFixed, Wrap(int64_t{l.payload} * r.payload)); // integer x fixed: the raw product
}

void Divide(RxlInterpreter& rxl)
{
    RxlValue l, r;
    if (!TwoOperands(rxl, l, r))
        return;
    const Kind a = KindOf(l.type);
    const Kind b = KindOf(r.type);
    if (!IsNumber(a) || !IsNumber(b))
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    if (r.payload == 0)
    {
        rxl.Fail(RxlStatus::kDivisionByZero);
        return;
    }
    if (a == Kind::Float || b == Kind::Float)
    {
        double x = AsFloat(l);
        double y = AsFloat(r);
        // The quotient is formed in double and rounded to float once, at the end. A fixed operand
        // is taken from its raw payload here because AsFloat would already have rounded payloads
        // that need more than 24 significant bits.
        if (a == Kind::Float && b == Kind::Fixed)
            y = r.payload, x = x * 65536.0; // float / fixed = L x 65536 / R
        else if (a == Kind::Fixed && b == Kind::Float)
            x = l.payload / 65536.0;
        rxl.PushTyped(kFloat, FloatBits(static_cast<float>(x / y)));
        return;
    }
    // INT_MIN / -1 would trap: it gives INT_MIN, as the wrapping product does.
    const auto quotient = [](int32_t x, int32_t y)
    { return (x == std::numeric_limits<int32_t>::min() && y == -1) ? x : x / y; };
    // Each case ends with the scale 65536 exactly once. Fixed 3.0 by integer 2 keeps it: 196608 /
    // 2 = 98304, which is 1.5. Fixed by fixed cancels it, so it is multiplied back in. Integer by
    // fixed needs it twice, once to make the integer fixed and once to replace what the division
    // cancels.
    if (a == Kind::Integer && b == Kind::Integer)
        rxl.PushTyped(kInteger, quotient(l.payload, r.payload));
    else if (a == Kind::Fixed && b == Kind::Integer)
        rxl.PushTyped(kFixed, quotient(l.payload, r.payload));
    else if (a == Kind::Fixed && b == Kind::Fixed)
        rxl.PushTyped(kFixed, RxlTruncate(static_cast<double>(l.payload) / r.payload * 65536.0));
    else // integer / fixed
        rxl.PushTyped(kFixed, RxlTruncate(static_cast<double>(l.payload) * 65536.0 / r.payload * 65536.0));
}

void Remainder(RxlInterpreter& rxl)
{
    const int32_t r = rxl.PopAs(kInteger);
    const int32_t l = rxl.PopAs(kInteger);
    if (r == 0)
    {
        rxl.Fail(RxlStatus::kDivisionByZero);
        return;
    }
    // INT_MIN % -1 is undefined in C++ and traps on common processors, and any remainder by -1 is
    // 0 anyway, so that divisor never reaches the operation. Otherwise the sign follows the left
    // operand: -7 by 3 gives -1.
    rxl.PushTyped(kInteger, r == -1 ? 0 : l % r);
}

// Unary minus and abs change the top value in place.
template <bool OnlyNegative>
void Negate(RxlInterpreter& rxl)
{
    // With OnlyNegative false this is unary minus, with true it is abs. The type stays as it was,
    // and a failure leaves the value on the stack.
    if (!rxl.Has())
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        return;
    }
    RxlValue v = rxl.Get();
    switch (KindOf(v.type))
    {
    case Kind::Integer:
    case Kind::Fixed:
        // The negation is done in 64 bits and wrapped, so INT_MIN stays INT_MIN for minus and for
        // abs alike. Abs can therefore return a negative number in that one case.
        if (!OnlyNegative || v.payload < 0)
            v.payload = Wrap(-int64_t{v.payload});
        break;
    case Kind::Float:
        if (const float f = std::bit_cast<float>(v.payload); !OnlyNegative || f < 0)
            v.payload = FloatBits(-f);
        break;
    default:
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    rxl.Set(0, v);
}

// The result is an integer -1, 0 or 1 whatever the operand's kind, so the sign of the fixed value
// -2.5 is the integer -1. Objects and addresses are consumed and give no result.
void Sign(RxlInterpreter& rxl)
{
    const RxlValue v = rxl.Pop();
    switch (KindOf(v.type))
    {
    case Kind::Integer:
    case Kind::Fixed:
        rxl.PushTyped(kInteger, (v.payload > 0) - (v.payload < 0));
        return;
    case Kind::Float:
    {
        const float f = std::bit_cast<float>(v.payload);
        rxl.PushTyped(kInteger, (f > 0) - (f < 0));
        return;
    }
    default:
        rxl.Fail(RxlStatus::kTypeMismatch);
    }
}

// --- shifts, bits, logic
// ---------------------------------------------------------------------------------------

template <typename Op>
void IntegerPair(RxlInterpreter& rxl, Op op)
{
    // The right operand is popped first. A result is pushed without looking at the status, so the
    // stack effect is two values in and one out, and any conversion failure shows only in the
    // interpreter's status.
    const int32_t r = rxl.PopAs(kInteger);
    const int32_t l = rxl.PopAs(kInteger);
    rxl.PushTyped(kInteger, op(l, r));
}

void ShiftLeft(RxlInterpreter& rxl)
{
    // The count is taken modulo 32, since C++ does not define shifts of 32 or more: a count of 33
    // shifts by 1. The value goes through unsigned so that bits can move into the sign bit.
    IntegerPair(rxl, [](int32_t v, int32_t n)
                { return static_cast<int32_t>(static_cast<uint32_t>(v) << (n & 31)); });
}
void ShiftRight(RxlInterpreter& rxl)
{
    // The sign bit is copied in from the left, so the result rounds down: -5 >> 1 is -3, where
    // Divide would give -2 for -5 by 2.
    IntegerPair(rxl, [](int32_t v, int32_t n) { return v >> (n & 31); });
}
void BitAnd(RxlInterpreter& rxl)
{
    IntegerPair(rxl, [](int32_t a, int32_t b) { return a & b; });
}
void BitOr(RxlInterpreter& rxl)
{
    IntegerPair(rxl, [](int32_t a, int32_t b) { return a | b; });
}
void BitXor(RxlInterpreter& rxl)
{
    IntegerPair(rxl, [](int32_t a, int32_t b) { return a ^ b; });
}
void BitNot(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, ~rxl.PopAs(kInteger));
}
// Bit numbers wrap at 32, so bit 32 is bit 0 again. The unsigned 1 makes bit 31 a valid shift.
int32_t Bit(int32_t n)
{
    return static_cast<int32_t>(1u << (n & 31));
}
void SetBit(RxlInterpreter& rxl)
{
    IntegerPair(rxl, [](int32_t v, int32_t n) { return v | Bit(n); });
}
void ClearBit(RxlInterpreter& rxl)
{
    IntegerPair(rxl, [](int32_t v, int32_t n) { return v & ~Bit(n); });
}
void FlipBit(RxlInterpreter& rxl)
{
    IntegerPair(rxl, [](int32_t v, int32_t n) { return v ^ Bit(n); });
}
void TestBit(RxlInterpreter& rxl)
{
    // Truth is -1, with every bit set, so truth values can also be combined by the bitwise
    // operators: BitNot turns -1 into 0 and 0 into -1.
    IntegerPair(rxl, [](int32_t v, int32_t n) { return (v & Bit(n)) ? -1 : 0; });
}
void LogicalAnd(RxlInterpreter& rxl)
{
    // Both operands are already evaluated and on the stack when this runs, so there is no short
    // circuit. Any nonzero integer counts as true, so 1 and 2 give -1 here although BitAnd of the
    // two gives 0.
    IntegerPair(rxl, [](int32_t a, int32_t b) { return (a && b) ? -1 : 0; });
}
void LogicalOr(RxlInterpreter& rxl)
{
    IntegerPair(rxl, [](int32_t a, int32_t b) { return (a || b) ? -1 : 0; });
}
void LogicalXor(RxlInterpreter& rxl)
{
    IntegerPair(rxl, [](int32_t a, int32_t b) { return ((a != 0) != (b != 0)) ? -1 : 0; });
}

// A float has to be compared as a float because negative zero has a nonzero payload. For every
// other kind, including objects and addresses, a zero payload is zero.
bool IsZero(RxlValue v)
{
    return KindOf(v.type) == Kind::Float ? std::bit_cast<float>(v.payload) == 0.0f : v.payload == 0;
}

void LogicalNot(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, IsZero(rxl.Pop()) ? -1 : 0);
}

// --- comparisons
// -----------------------------------------------------------------------------------------------

// -1, 0 or 1 comparing l with r by the comparison rules; false (status -8) for mixtures that do not compare.
bool Compare(RxlInterpreter& rxl, RxlValue l, RxlValue r, int& order)
{
    // Sets order only when it returns true; on false the status is already set and the caller must
    // push nothing.
    const Kind a = KindOf(l.type);
    const Kind b = KindOf(r.type);
    const auto signedOrder = [&](int32_t x, int32_t y)
    {
        order = (x > y) - (x < y);
        return true;
    };
    // Addresses of different storage types can be ordered only when one of them is null, which
    // allows a test against null for any address. Other mismatches leave this branch without
    // returning and reach the failure at the end.
    if (a == Kind::Address && b == Kind::Address)
    {
        if (l.payload == 0 || r.payload == 0 ||
            (l.type & (kStorageMask | kPointerCell)) == (r.type & (kStorageMask | kPointerCell)))
            return signedOrder(l.payload, r.payload);
    }
    else if (a == b && (a == Kind::Object || a == Kind::Integer || a == Kind::Fixed))
        return signedOrder(l.payload, r.payload);
    else if (a == Kind::Integer && b == Kind::Fixed)
        return signedOrder(ShiftLeft16(l.payload), r.payload);
    else if (a == Kind::Fixed && b == Kind::Integer)
        return signedOrder(l.payload, ShiftLeft16(r.payload));
    else if (IsNumber(a) && IsNumber(b))
    {
        // Integer and fixed pairs were settled above without rounding, so at least one side is a
        // float here. Both are compared at float precision: the integer 16777217 equals the float
        // 16777216.0, because a float cannot hold the odd value.
        const float x = AsFloat(l);
        const float y = AsFloat(r);
        order = (x > y) - (x < y);
        return true;
    }
    rxl.Fail(RxlStatus::kTypeMismatch);
    return false;
}

// The six orders an operator asks of a comparison's -1, 0 or 1.
enum class Order
{
    Equal,
    NotEqual,
    Less,
    Greater,
    AtMost,
    AtLeast,
};

constexpr bool Holds(Order wanted, int order)
{
    switch (wanted)
    {
    case Order::Equal:
        return order == 0;
    case Order::NotEqual:
        return order != 0;
    case Order::Less:
        return order < 0;
    case Order::Greater:
        return order > 0;
    case Order::AtMost:
        return order <= 0;
    case Order::AtLeast:
        return order >= 0;
    }
    return false;
}

// ==, <>, <, >, <=, >= of two values.
template <Order Wanted>
void Comparison(RxlInterpreter& rxl)
{
    RxlValue l, r;
    if (!TwoOperands(rxl, l, r))
        return;
    int order = 0;
    if (Compare(rxl, l, r, order))
        rxl.PushTyped(kInteger, Holds(Wanted, order) ? -1 : 0);
}

// 0!=, 0<, 0>, 0<=, 0>= of one value: a float as a float, anything else by its signed payload.
template <Order Wanted>
void AgainstZero(RxlInterpreter& rxl)
{
    // The type is not checked, so objects and addresses can be tested too. There is no 0= form of
    // this template in the table, since LogicalNot already gives -1 for zero and 0 for anything
    // else.
    const RxlValue v = rxl.Pop();
    const int order = KindOf(v.type) == Kind::Float
                          ? (std::bit_cast<float>(v.payload) > 0) - (std::bit_cast<float>(v.payload) < 0)
                          : (v.payload > 0) - (v.payload < 0);
    rxl.PushTyped(kInteger, Holds(Wanted, order) ? -1 : 0);
}

// --- maths without tables
// --------------------------------------------------------------------------------------

void BinaryAngleOp(RxlInterpreter& rxl)
{
    // A full turn is 65536 angle units, the same number as the fixed scale, so dividing a fixed
    // payload by 360 is enough: 90.0 degrees is 5898240, and 5898240 / 360 = 16384. The result is
    // not reduced to one turn, and 360.0 degrees gives 65536.
    rxl.PushTyped(kInteger, rxl.PopAs(kFixed) / 360);
}

void Degrees(RxlInterpreter& rxl)
{
    // The reverse of BinaryAngleOp: 16384 x 360 = 5898240, which is 90.0. Angles too large for the
    // fixed range wrap.
    rxl.PushTyped(kFixed, Wrap(int64_t{rxl.PopAs(kInteger)} * 360));
}

void SquareRoot(RxlInterpreter& rxl)
{
    const float x = rxl.PopFloat(kFloat);
    if (x < 0)
    {
        rxl.Fail(RxlStatus::kNegativeRoot);
        return;
    }
    rxl.PushTyped(kFloat, FloatBits(static_cast<float>(std::sqrt(static_cast<double>(x)))));
}

void Limit(RxlInterpreter& rxl)
{
    if (!rxl.Has(2))
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        rxl.Pop(), rxl.Pop(), rxl.Pop();
        return;
    }
    // The operands were pushed as value, low, high, so they come off in reverse.
    const RxlValue high = rxl.Pop();
    const RxlValue low = rxl.Pop();
    const RxlValue x = rxl.Pop();
    const Kind kx = KindOf(x.type);
    const Kind kl = KindOf(low.type);
    const Kind kh = KindOf(high.type);
    // Values of one kind are compared by payload without conversion. The result takes its type
    // from whichever operand was chosen, which matters for addresses because the three may have
    // different types. Low is tested first, so with low 5 and high 3 a value of 1 gives 5.
    if (kx == kl && kl == kh && (kx == Kind::Integer || kx == Kind::Fixed || kx == Kind::Address))
    {
        rxl.PushTyped(x.payload < low.payload    ? low.type
                      : x.payload > high.payload ? high.type
                                                 : x.type,
                      x.payload < low.payload    ? low.payload
                      : x.payload > high.payload ? high.payload
                                                 : x.payload);
        return;
    }
    if (!IsNumber(kx) || !IsNumber(kl) || !IsNumber(kh))
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    if (kx == Kind::Float || kl == Kind::Float || kh == Kind::Float)
    {
        const float fx = AsFloat(x);
        const float fl = AsFloat(low);
        const float fh = AsFloat(high);
        rxl.PushTyped(kFloat, FloatBits(fx < fl ? fl : fx > fh ? fh : fx));
        return;
    }
    // Only mixtures of integer and fixed get this far, and they are compared as fixed. Integer 7
    // limited to 0 and 5.5 compares 458752 with 360448 and gives 5.5. The result is fixed even
    // when an integer operand is the one chosen.
    const auto fixed = [](RxlValue v)
    { return KindOf(v.type) == Kind::Integer ? ShiftLeft16(v.payload) : v.payload; };
    const int32_t fx = fixed(x);
    const int32_t fl = fixed(low);
    const int32_t fh = fixed(high);
    rxl.PushTyped(kFixed, fx < fl ? fl : fx > fh ? fh : fx);
}

// --- maths on binary angles and random numbers
// -----------------------------------------------------------------

// Angles reach programs as fixed-point degrees: binary angle x 360.
int32_t FixedDegrees(int16_t signedAngle)
{
    // The argument is signed, so the degrees run from -180.0 (-32768 x 360 = -11796480) to just
    // under 180.0, and the product fits 32 bits.
    return Wrap(int64_t{signedAngle} * 360);
}

BinaryAngle AngleOfFixedDegrees(int32_t fixedDegrees)
{
    // The reverse of FixedDegrees. The division drops what is less than one angle unit: 1.0 degree
    // is 65536 / 360 = 182.
    return static_cast<BinaryAngle>(fixedDegrees / 360);
}

void SineOp(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, Sine(AngleOfFixedDegrees(rxl.PopAs(kFixed))));
}

void CosineOp(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, Cosine(AngleOfFixedDegrees(rxl.PopAs(kFixed))));
}

void ArcSineOp(RxlInterpreter& rxl)
{
    rxl.PushTyped(kFixed, FixedDegrees(ArcSin(rxl.PopAs(kInteger))));
}

void ArcCosineOp(RxlInterpreter& rxl)
{
    rxl.PushTyped(kFixed, FixedDegrees(ArcCos(rxl.PopAs(kInteger))));
}

void ArcTangentOp(RxlInterpreter& rxl)
{
    int64_t x = rxl.PopAs(kInteger);
    int64_t y = rxl.PopAs(kInteger);
    // Halving both sides together brings them within 16384 while nearly keeping their ratio, which
    // is all the angle depends on. For y 32768 and x 65536, two rounds leave 8192 and 16384. The
    // 64-bit variables let abs take INT_MIN without overflow.
    while (std::abs(x) > 0x4000 || std::abs(y) > 0x4000)
    {
        x /= 2;
        y /= 2;
    }
    const BinaryAngle a = ArcTan2(static_cast<int32_t>(y), static_cast<int32_t>(x));
    // The cast to a signed 16-bit value makes angles past half a turn negative degrees.
    rxl.PushTyped(kFixed, FixedDegrees(static_cast<int16_t>(a)));
}

// A number in 0..n-1 from the generator's 32 bits, by the engine's own split multiplication.
void RandomOp(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    // With no range to choose from, n itself is the result, and no number is drawn from the
    // generator.
    if (n <= 0)
    {
        rxl.PushTyped(kInteger, n);
        return;
    }
    const uint32_t u = rxl.Link().Random(0);
    const int64_t uh = u >> 16;
    const int64_t ul = u & 0xFFFF;
    const int64_t nh = n >> 16;
    const int64_t nl = n & 0xFFFF;
    const int64_t low = (ul * nl) >> 16;
    // For n below 65536, nh is 0 and the result is just low, so the lower half of the random bits
    // decides: ul 32768 with n 10 gives 327680 >> 16 = 5. For larger n the three parts together
    // still cannot exceed n - 1, so a change to one term has to keep that bound.
    const int64_t r = uh * nh + low + ((((uh * nl + low) % 65536) + ul * nh) >> 16);
    rxl.PushTyped(kInteger, Wrap(r));
}

void RandomSeedOp(RxlInterpreter& rxl)
{
    // Seeding goes through the same engine call as drawing and ignores the returned number. A seed
    // of 0 is therefore exactly the call RandomOp makes.
    rxl.Link().Random(static_cast<uint32_t>(rxl.PopAs(kInteger)));
}

void Extend(RxlInterpreter& rxl)
{
    // Keeps the low 16 bits and extends their sign, so 65535 becomes -1. ExtendByte does the same
    // with 8 bits, and 200 becomes -56.
    rxl.PushTyped(kInteger, static_cast<int16_t>(rxl.PopAs(kInteger)));
}

void ExtendByte(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, static_cast<int8_t>(rxl.PopAs(kInteger)));
}

// --- references and cells
// --------------------------------------------------------------------------------------

// Reads a cell of storage type `type` (bits 0x87 and the unsigned bit), as `*` does.
bool ReadCell(RxlInterpreter& rxl, EAddr addr, int16_t type, RxlValue& out, bool forDereference)
{
    // Returns false without setting a status, so callers that can meet an unreadable cell must
    // report it themselves. With forDereference false, angles and objects come back as plain
    // integers, the raw form the assignment operators compute with.
    const bool isUnsigned = type & kUnsigned;
    if (type & kPointerCell)
    {
        const uint8_t* p = rxl.DataBytes(addr, 4);
        if (!p)
            return false;
        out = {static_cast<int16_t>(type & 0x7F), LoadI32(p)};
        return true;
    }
    // Asks for at least one byte even if the type has no storage size, so such a type passes this
    // check and is turned down by the switch.
    const uint8_t* p = rxl.DataBytes(addr, std::max<uint32_t>(RxlStorageSize(type), 1));
    if (!p)
        return false;
    switch (type & kStorageMask)
    {
    case kChar:
        out = {kInteger, isUnsigned ? int32_t{p[0]} : int32_t{static_cast<int8_t>(p[0])}};
        return true;
    case kShort:
        out = {kInteger, isUnsigned ? int32_t{LoadU16(p)} : int32_t{LoadI16(p)}};
        return true;
    case kAngle:
    {
        const int32_t cell = isUnsigned ? int32_t{LoadU16(p)} : int32_t{LoadI16(p)};
        // An angle cell holding 16384 reads as fixed 5898240 (90.0 degrees) when dereferenced, but
        // as the integer 16384 when an assignment reads its cell back.
        out = forDereference ? RxlValue{kFixed, Wrap(int64_t{cell} * 360)} : RxlValue{kInteger, cell};
        return true;
    }
    case kLong:
        out = {kInteger, LoadI32(p)};
        return true;
    case kFixedCell:
        out = {kFixed, LoadI32(p)};
        return true;
    case kFloatCell:
        out = {kFloat, LoadI32(p)};
        return true;
    case kObjectCell:
        out = {forDereference ? kObject : kInteger, int32_t{LoadU16(p)}};
        return true;
    }
    return false;
}

// Converts the value for a cell of the reference's type; false (status set) when it cannot be.
bool ValueForCell(RxlInterpreter& rxl, int16_t type, RxlValue value, int32_t& out)
{
    // The value goes back on the stack so that the interpreter's own popping functions convert it
    // by the rules used for every other operand.
    rxl.PushTyped(value.type, value.payload);
    if (type & kPointerCell)
    {
        // A pointer of another type is stored as null, and the program runs on.
        const int16_t status = rxl.Status();
        out = static_cast<int32_t>(rxl.PopPointer(static_cast<int16_t>(type & 0x4F)));
        // Puts back the status read before the pop, so that a pointer of the wrong type does not
        // stop the program.
        rxl.Fail(status);
        return true;
    }
    switch (type & kStorageMask)
    {
    case kAngle:
        // Programs give angles in fixed degrees but the cell holds binary angle units, so 90.0 is
        // stored as 16384.
        out = rxl.PopAs(kFixed) / 360;
        break;
    case kFixedCell:
        out = rxl.PopAs(kFixed);
        break;
    case kFloatCell:
        out = FloatBits(rxl.PopFloat(kFloat));
        break;
    case kObjectCell:
        out = rxl.PopAs(kObject);
        break;
    default:
        out = rxl.PopAs(kInteger);
        break;
    }
    return rxl.Running();
}

// The value is cut to the cell's width without a range check: 300 in a char cell leaves 44. The
// pointer must cover the whole cell, which is why callers get it from CellOf with the same type.
void StoreCell(uint8_t* p, int16_t type, int32_t value)
{
    if (type & kPointerCell)
    {
        StoreI32(p, value);
        return;
    }
    switch (type & kStorageMask)
    {
    case kChar:
        p[0] = static_cast<uint8_t>(value);
        break;
    case kShort:
    case kAngle:
    case kObjectCell:
        StoreU16(p, static_cast<uint16_t>(value));
        break;
    default:
        StoreI32(p, value);
        break;
    }
}

// Checks a reference operand: -12 when it is no address, -3 when it is no reference.
bool CheckReference(RxlInterpreter& rxl, RxlValue ref)
{
    if (!IsAddress(ref.type))
    {
        rxl.Fail(RxlStatus::kBadReference);
        return false;
    }
    if (!IsReference(ref.type))
    {
        rxl.Fail(RxlStatus::kNotAReference);
        return false;
    }
    return true;
}

// A type without a storage size and an address whose bytes cannot be reached both end in a null
// pointer with the status set, so callers only need to test the pointer.
uint8_t* CellOf(RxlInterpreter& rxl, RxlValue ref)
{
    const uint32_t cb = RxlStorageSize(ref.type);
    uint8_t* p = cb ? rxl.DataBytes(static_cast<EAddr>(ref.payload), cb) : nullptr;
    if (!p)
        rxl.Fail(RxlStatus::kBadReference);
    return p;
}

void Assign(RxlInterpreter& rxl)
{
    RxlValue ref, value;
    if (!TwoOperands(rxl, ref, value))
        return;
    int32_t stored = 0;
    if ((ref.type & kStorageMask) == kNoStorage && !(ref.type & kPointerCell))
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    // The conversion runs before the reference check, so when both would fail the conversion's
    // status is set first.
    if (!ValueForCell(rxl, ref.type, value, stored) || !CheckReference(rxl, ref))
        return;
    // Assigning through a null reference writes nothing and gives integer 0. The program goes on
    // as if the assignment had worked, and the compound assignments treat null the same way.
    if (ref.payload == 0)
    {
        rxl.PushTyped(kInteger, 0);
        return;
    }
    uint8_t* p = CellOf(rxl, ref);
    if (!p)
        return;
    StoreCell(p, ref.type, stored);
    RxlValue back;
    // The result is what the cell now holds, not the value given: 300 assigned to a char cell
    // gives 44. An angle comes back as a raw integer because the last argument is false.
    ReadCell(rxl, static_cast<EAddr>(ref.payload), ref.type, back, false);
    rxl.PushTyped(back.type, back.payload);
}

// How far a pointer cell's pointer moves per element: char 1, short and angle 2, long and fixed 4; 0 for the
// types that have no such arithmetic.
uint32_t ArithmeticSizeOfPointee(int16_t type)
{
    switch (type & kStorageMask)
    {
    case kChar:
        return 1;
    case kShort:
    case kAngle:
        return 2;
    case kLong:
    case kFixedCell:
        return 4;
    }
    return 0;
}

// The new value of a cell moved by n (+= and -=, ++ and --), pushed.
void AddToCell(RxlInterpreter& rxl, RxlValue ref, RxlValue value, bool subtract)
{
    if (!CheckReference(rxl, ref))
        return;
    if (ref.type & kPointerCell)
    {
        const uint32_t size = ArithmeticSizeOfPointee(ref.type);
        if (size == 0)
        {
            rxl.Fail(RxlStatus::kTypeMismatch);
            return;
        }
        // A pointer cell moves by whole elements, so the operand is converted to an integer, not
        // to the pointer's type. This happens before the null test, so a bad operand fails even
        // when the reference is null.
        rxl.PushTyped(value.type, value.payload);
        const int32_t n = rxl.PopAs(kInteger);
        if (!rxl.Running())
            return;
        if (ref.payload == 0)
        {
            rxl.PushTyped(kInteger, 0);
            return;
        }
        uint8_t* p = CellOf(rxl, ref);
        if (!p)
            return;
        int32_t pointer = LoadI32(p);
        // A null pointer in the cell stays null. Any other moves by n elements: adding 3 to a
        // pointer to shorts adds 6 bytes.
        if (pointer != 0)
            pointer = Wrap(int64_t{pointer} + (subtract ? -1 : 1) * int64_t{n} * size);
        StoreI32(p, pointer);
        rxl.PushTyped(static_cast<int16_t>(ref.type & 0x7F), pointer);
        return;
    }
    int32_t delta = 0;
    // Converting to the cell's own form puts the change in the same unit as the raw value read
    // below, so adding 90.0 degrees to an angle cell adds 16384.
    if (!ValueForCell(rxl, ref.type, value, delta))
        return;
    if (ref.payload == 0)
    {
        rxl.PushTyped(kInteger, 0);
        return;
    }
    uint8_t* p = CellOf(rxl, ref);
    if (!p)
        return;
    RxlValue old;
    ReadCell(rxl, static_cast<EAddr>(ref.payload), ref.type, old, false);
    const int16_t storage = ref.type & kStorageMask;
    // Float cells hold float bits, so both sides have to be turned back into floats before adding.
    // Adding the payloads as integers would give a meaningless number.
    if (storage == kFloatCell)
    {
        const float a = std::bit_cast<float>(old.payload);
        const float b = std::bit_cast<float>(delta);
        StoreCell(p, ref.type, FloatBits(subtract ? a - b : a + b));
    }
    else if (storage == kNoStorage || storage == kObjectCell)
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    else
        StoreCell(p, ref.type, Wrap(subtract ? int64_t{old.payload} - delta : int64_t{old.payload} + delta));
    RxlValue back;
    // Reading back shows the effect of the cell's width: a signed char holding 127 plus 1 is
    // stored as the byte 128 and gives -128.
    ReadCell(rxl, static_cast<EAddr>(ref.payload), ref.type, back, false);
    rxl.PushTyped(back.type, back.payload);
}

void AddAssign(RxlInterpreter& rxl)
{
    RxlValue ref, value;
    if (TwoOperands(rxl, ref, value))
        AddToCell(rxl, ref, value, false);
}

void SubtractAssign(RxlInterpreter& rxl)
{
    RxlValue ref, value;
    if (TwoOperands(rxl, ref, value))
        AddToCell(rxl, ref, value, true);
}

void Increment(RxlInterpreter& rxl)
{
    const RxlValue ref = rxl.Pop();
    AddToCell(rxl, ref, {kInteger, 1}, false);
}

void Decrement(RxlInterpreter& rxl)
{
    const RxlValue ref = rxl.Pop();
    // Adds -1 with subtract false; passing true as well would cancel the sign and count up.
    AddToCell(rxl, ref, {kInteger, -1}, false);
}

// &=, |= and ^= combine integer cells in place at their width.
template <typename Op>
void CombineCell(RxlInterpreter& rxl, Op op)
{
    const int32_t value = rxl.PopAs(kInteger);
    const RxlValue ref = rxl.Pop();
    if (!CheckReference(rxl, ref))
        return;
    // The null test comes before the storage test, so a null reference gives 0 even for a cell
    // type that would be refused below.
    if (ref.payload == 0)
    {
        rxl.PushTyped(kInteger, 0);
        return;
    }
    const int16_t storage = ref.type & kStorageMask;
    // Only plain integer cells have bits to combine. Pointers, angles, fixed numbers, floats and
    // objects are refused before anything is written.
    if ((ref.type & kPointerCell) || (storage != kChar && storage != kShort && storage != kLong))
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    uint8_t* p = CellOf(rxl, ref);
    if (!p)
        return;
    RxlValue old;
    ReadCell(rxl, static_cast<EAddr>(ref.payload), ref.type, old, false);
    StoreCell(p, ref.type, op(old.payload, value));
    RxlValue back;
    ReadCell(rxl, static_cast<EAddr>(ref.payload), ref.type, back, false);
    rxl.PushTyped(kInteger, back.payload);
}

void AndAssign(RxlInterpreter& rxl)
{
    CombineCell(rxl, [](int32_t a, int32_t b) { return a & b; });
}
void OrAssign(RxlInterpreter& rxl)
{
    CombineCell(rxl, [](int32_t a, int32_t b) { return a | b; });
}
void XorAssign(RxlInterpreter& rxl)
{
    CombineCell(rxl, [](int32_t a, int32_t b) { return a ^ b; });
}

// Unlike the assignment operators this pushes no result on any path, and a null reference is
// quietly ignored.
void NegateCell(RxlInterpreter& rxl)
{
    const RxlValue ref = rxl.Pop();
    if (!CheckReference(rxl, ref))
        return;
    if (ref.payload == 0)
        return;
    const int16_t storage = ref.type & kStorageMask;
    // Unsigned cells are refused along with pointers, objects and types without storage, so what
    // remains is a signed number or a float.
    if ((ref.type & (kPointerCell | kUnsigned)) || storage == kObjectCell || storage == kNoStorage)
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    uint8_t* p = CellOf(rxl, ref);
    if (!p)
        return;
    RxlValue old;
    ReadCell(rxl, static_cast<EAddr>(ref.payload), ref.type, old, false);
    // Floats are negated as floats and the rest as wrapping integers. A short cell holding -32768
    // keeps that value, because 32768 does not fit its 16 bits.
    StoreCell(p, ref.type,
              storage == kFloatCell ? FloatBits(-std::bit_cast<float>(old.payload))
                                    : Wrap(-int64_t{old.payload}));
}

void Dereference(RxlInterpreter& rxl)
{
    if (!rxl.Has())
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        return;
    }
    const RxlValue address = rxl.Pop();
    if (!IsAddress(address.type))
    {
        rxl.Fail(RxlStatus::kBadReference);
        return;
    }
    // Reading through null gives integer 0 whatever type the address has, and the program goes on.
    if (address.payload == 0)
    {
        rxl.PushTyped(kInteger, 0);
        return;
    }
    const int16_t storage = address.type & kStorageMask;
    // For a pointer cell the storage bits describe what the pointer leads to, not the cell itself,
    // so these limits apply only to cells that are not pointers.
    if (!(address.type & kPointerCell) &&
        (storage == kNoStorage || (storage == kObjectCell && (address.type & kUnsigned))))
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    // Long, fixed and float cells read alike with or without the unsigned bit.
    int16_t type = address.type;
    // The range test depends on the long, fixed and float storage codes standing next to each
    // other in that order; renumbering them would break it.
    if (storage >= kLong && storage <= kFloatCell)
        type = static_cast<int16_t>(type & ~kUnsigned);
    RxlValue value;
    if (!ReadCell(rxl, static_cast<EAddr>(address.payload), type, value, true))
    {
        rxl.Fail(RxlStatus::kBadReference);
        return;
    }
    rxl.PushTyped(value.type, value.payload);
}

void Index(RxlInterpreter& rxl)
{
    // The index is cut to 16 signed bits, so 40000 becomes -25536 and steps backwards.
    const int16_t i = static_cast<int16_t>(rxl.PopAs(kInteger));
    const RxlValue address = rxl.Pop();
    if (address.payload == 0)
    {
        rxl.PushTyped(address.type, 0);
        return;
    }
    // A pointer cell takes 4 bytes whatever it points to, and long, fixed and float cells also
    // take 4, so only the smaller cells need a case. Index 3 on a short address moves 6 bytes.
    uint32_t size = 4;
    if (!(address.type & kPointerCell))
        switch (address.type & kStorageMask)
        {
        case kChar:
            size = 1;
            break;
        case kShort:
        case kAngle:
        case kObjectCell:
            size = 2;
            break;
        }
    rxl.PushTyped(address.type, Wrap(int64_t{address.payload} + int64_t{i} * size));
}

void MakeReference(RxlInterpreter& rxl)
{
    if (!rxl.Has())
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        return;
    }
    RxlValue v = rxl.Get();
    if (!IsAddress(v.type))
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    // Only the type changes. The same address now passes CheckReference, which the assignment
    // operators demand.
    v.type = static_cast<int16_t>(v.type | kReference);
    rxl.Set(0, v);
}

void NullReference(RxlInterpreter& rxl)
{
    // Address 0 with a reference type gives the assignment operators a target that they accept
    // without storing anything.
    rxl.PushTyped(kLongReference, 0);
}

// The statement forms: value first, reference second, no result.
template <RxlHandler Expression>
void StatementForm(RxlInterpreter& rxl)
{
    if (!rxl.Has(1))
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        return;
    }
    // The expression handlers expect the reference below and the value on top, so the two are
    // swapped first. This lets one handler serve both forms.
    const RxlValue top = rxl.Get(0);
    rxl.Set(0, rxl.Get(1));
    rxl.Set(1, top);
    // An expression that succeeds takes two values and leaves one. From depth 5 it ends at 4 and
    // the result is dropped, leaving 3; one that failed without a result is already at 3, and
    // another pop would take a value belonging to the code around it.
    const int depth = rxl.Machine().valueDepth;
    Expression(rxl);
    // Drop the result only when the expression left one: a failed one may have pushed nothing.
    if (rxl.Machine().valueDepth == depth - 1)
        rxl.Pop();
}

// --- conversions
// -----------------------------------------------------------------------------------------------

template <typename Convert>
void ConvertTop(RxlInterpreter& rxl, Convert convert)
{
    if (!rxl.Has())
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        return;
    }
    RxlValue v = rxl.Get();
    // The conversion works on a copy that is written back only on success, so a refused conversion
    // leaves the value on the stack unchanged.
    if (!convert(v))
    {
        rxl.Fail(RxlStatus::kBadConversion);
        return;
    }
    rxl.Set(0, v);
}

void ToObject(RxlInterpreter& rxl)
{
    ConvertTop(rxl,
               [](RxlValue& v)
               {
                   // Only a plain integer can become an object. The payload stays as it is and no
                   // check is made that such an object exists.
                   if (v.type != kInteger)
                       return false;
                   v.type = kObject;
                   return true;
               });
}

void ToInteger(RxlInterpreter& rxl)
{
    ConvertTop(rxl,
               [](RxlValue& v)
               {
                   switch (v.type)
                   {
                   case kFixed:
                       // The shift rounds down while a float is truncated: fixed -1.5 (payload
                       // -98304) becomes -2, but float -1.5 becomes -1.
                       v.payload >>= 16;
                       break;
                   case kFloat:
                       v.payload = RxlTruncate(std::bit_cast<float>(v.payload));
                       break;
                   case kInteger:
                   case kObject:
                       break;
                   default:
                       return false;
                   }
                   v.type = kInteger;
                   return true;
               });
}

void ToFixed(RxlInterpreter& rxl)
{
    ConvertTop(rxl,
               [](RxlValue& v)
               {
                   switch (v.type)
                   {
                   case kInteger:
                       v.payload = ShiftLeft16(v.payload);
                       break;
                   case kFloat:
                       v.payload =
                           RxlTruncate(static_cast<double>(std::bit_cast<float>(v.payload)) * 65536.0);
                       break;
                   case kFixed:
                       break;
                   default:
                       return false;
                   }
                   v.type = kFixed;
                   return true;
               });
}

void SetType(RxlInterpreter& rxl)
{
    const int32_t type = rxl.PopAs(kInteger);
    if (!rxl.Has())
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        return;
    }
    // Only the type tag changes; the payload is neither converted nor checked. Integer 98304
    // retagged as fixed reads as 1.5, where ToFixed would have scaled it.
    RxlValue v = rxl.Get();
    v.type = static_cast<int16_t>(type);
    rxl.Set(0, v);
}

// --- ports: there is no port access
// ----------------------------------------------------------------------------

void PortRead(RxlInterpreter& rxl)
{
    rxl.Fail(RxlStatus::kBadOpcode);
}

void PortWrite(RxlInterpreter& rxl)
{
    // The two operands are removed before the failure is set, whereas PortRead fails without
    // touching the stack.
    rxl.PopAs(kInteger);
    rxl.PopAs(kInteger);
    rxl.Fail(RxlStatus::kBadOpcode);
}

} // namespace

// The handlers above are visible only inside this file, so this function gives other code access
// to the same assignment, with the reference below and the value on top.
void RxlAssign(RxlInterpreter& rxl)
{
    Assign(rxl);
}

void RegisterRxlOperators(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    // A new operator needs a handler of this signature and an entry here; without an entry it
    // cannot be reached by opcode. Some handlers stand under two opcodes, such as LogicalNot under
    // 86 and 106, so a change to one of them affects both.
    static constexpr Entry kEntries[] = {
        {48, &Add},
        {49, &Subtract},
        {50, &Multiply},
        {51, &Divide},
        {52, &Remainder},
        {68, &Negate<false>},
        {69, &Negate<true>},
        {70, &Sign},
        {54, &ShiftLeft},
        {55, &ShiftRight},
        {96, &BitAnd},
        {97, &BitOr},
        {98, &BitXor},
        {99, &BitNot},
        {100, &SetBit},
        {101, &ClearBit},
        {102, &FlipBit},
        {103, &TestBit},
        {104, &LogicalAnd},
        {105, &LogicalOr},
        {106, &LogicalNot},
        {86, &LogicalNot},
        {107, &LogicalXor},
        {80, &Comparison<Order::Equal>},
        {81, &Comparison<Order::NotEqual>},
        {82, &Comparison<Order::Less>},
        {83, &Comparison<Order::Greater>},
        {84, &Comparison<Order::AtMost>},
        {85, &Comparison<Order::AtLeast>},
        {87, &AgainstZero<Order::NotEqual>},
        {88, &AgainstZero<Order::Less>},
        {89, &AgainstZero<Order::Greater>},
        {90, &AgainstZero<Order::AtMost>},
        {91, &AgainstZero<Order::AtLeast>},
        {57, &RandomSeedOp},
        {58, &RandomOp},
        {59, &SineOp},
        {60, &CosineOp},
        {61, &ArcSineOp},
        {62, &ArcCosineOp},
        {63, &ArcTangentOp},
        {64, &BinaryAngleOp},
        {65, &Degrees},
        {67, &SquareRoot},
        {71, &Limit},
        {72, &Extend},
        {73, &ExtendByte},
        {74, &NullReference},
        {111, &Index},
        {113, &Dereference},
        {123, &MakeReference},
        {66, &Assign},
        {75, &AddAssign},
        {76, &SubtractAssign},
        {77, &AndAssign},
        {78, &OrAssign},
        {79, &XorAssign},
        {116, &Increment},
        {117, &Decrement},
        {118, &NegateCell},
        {112, &StatementForm<&Assign>},
        {114, &StatementForm<&AddAssign>},
        {115, &StatementForm<&SubtractAssign>},
        {120, &StatementForm<&AndAssign>},
        {121, &StatementForm<&OrAssign>},
        {122, &StatementForm<&XorAssign>},
        {124, &ToObject},
        {125, &ToInteger},
        {126, &ToFixed},
        {127, &SetType},
        {92, &PortRead},
        {93, &PortRead},
        {94, &PortWrite},
        {95, &PortWrite},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
