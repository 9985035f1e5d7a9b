// The variant's accessors and its conversions.
#include "Automation/variant.h"

#include "Automation/dispatch.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Quillomere
{
namespace
{

// The double rounded half to even (the default rounding mode) into an integer of the type, made into a
// variant; an overflow when it does not fit.
template <typename T>
EvxDispResult Rounded(double d, CvxVariant& out, CvxVariant (*pfnMake)(T))
{
    // NaN has to be caught first: both comparisons below are false for it, and casting it to an
    // integer is undefined.
    if (std::isnan(d))
        return evxDispOverflow;
    const double r = std::nearbyint(d);
    // Tested after rounding, so 32767.4 still fits a short and 32767.6 does not; infinities fail
    // here too. The limits of 16-bit and 32-bit integers are exact as doubles, which would not
    // hold for a 64-bit type.
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        return evxDispOverflow;
    // The output is written on success alone, so callers keep their old value after an overflow.
    out = pfnMake(T(r));
    return evxDispOk;
}

// Letters compared without case, for the words "true" and "false".
bool IsWord(std::string_view str, std::string_view word)
{
    if (str.size() != word.size())
        return false;
    // Just the first argument is folded to lower case, so the word passed as the second must
    // already be in lower case.
    for (size_t i = 0; i < str.size(); ++i)
        if ((str[i] >= 'A' && str[i] <= 'Z' ? char(str[i] - 'A' + 'a') : str[i]) != word[i])
            return false;
    return true;
}

// The string's text without the blanks around it, in 8 bits; nothing when a character is outside Latin-1,
// which no number text has.
bool NarrowTrimmed(std::u16string_view str, std::string& out)
{
    size_t b = 0;
    size_t e = str.size();
    // Spaces and tabs are the blanks removed. For a text of nothing else both ends meet and the
    // output is empty, which still counts as success.
    while (b < e && (str[b] == u' ' || str[b] == u'\t'))
        ++b;
    while (e > b && (str[e - 1] == u' ' || str[e - 1] == u'\t'))
        --e;
    out.clear();
    for (size_t i = b; i < e; ++i)
    {
        // On this failure the output holds the characters before the offending one, so it is not
        // to be used.
        if (str[i] > 0xFF)
            return false;
        out.push_back(char(str[i]));
    }
    return true;
}

// The decimal number the text spells, read by the "C" rules whatever the process locale.
bool ParseNumber(std::u16string_view str, double& d)
{
    std::string text;
    // An empty or blank text is no number, so it ends as a type mismatch rather than as zero.
    if (!NarrowTrimmed(str, text) || text.empty())
        return false;
    const char* pBegin = text.data();
    // std::from_chars takes a leading minus but no plus, so without this step "+0.25" would be
    // refused.
    if (*pBegin == '+')
        ++pBegin;
    const char* pEnd = text.data() + text.size();
    const auto [p, ec] = std::from_chars(pBegin, pEnd, d, std::chars_format::general);
    // The whole text must be used up: "12abc" stops at the "a" and fails. The finite check is
    // needed because from_chars also accepts words such as "nan" and "inf".
    return ec == std::errc() && p == pEnd && std::isfinite(d);
}

// The number's decimal text with the given significant digits, an upper-case exponent as automation writes
// it.
std::u16string NumberText(double d, int cDigits)
{
    // Callers ask for 7 or 15 digits; with sign, point, leading zeros and exponent that stays well
    // below 64 characters, so the error code is not looked at. A much larger digit count would
    // need a larger buffer.
    char buffer[64];
    const auto [p, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, cDigits);
    std::u16string out;
    // The text is plain ASCII, so widening each character is enough: 1e20 is written as "1e+20"
    // and comes out as "1E+20".
    for (const char* q = buffer; q < p; ++q)
        out.push_back(*q == 'e' ? u'E' : char16_t(*q));
    return out;
}

// The variant's value as a double, when it is a number, a boolean, empty or a string of a number.
EvxDispResult NumericValue(const CvxVariant& v, double& d)
{
    switch (v.Type())
    {
    case evxVtEmpty:
        d = 0;
        return evxDispOk;
    case evxVtI2:
        d = v.AsShort();
        return evxDispOk;
    case evxVtI4:
        d = v.AsLong();
        return evxDispOk;
    case evxVtR4:
        d = v.AsFloat();
        return evxDispOk;
    case evxVtR8:
        d = v.AsDouble();
        return evxDispOk;
    case evxVtBool:
        // Automation's true is -1, not 1, and this is also why a boolean turns into the text "-1".
        d = v.AsBool() ? -1.0 : 0.0;
        return evxDispOk;
    case evxVtBstr:
        return ParseNumber(v.AsString(), d) ? evxDispOk : evxDispTypeMismatch;
    // Null, references, objects and arrays have no numeric value here.
    default:
        return evxDispTypeMismatch;
    }
}

} // namespace

CvxVariant CvxVariant::Float(float f)
{
    CvxVariant v;
    v.m_eType = evxVtR4;
    // A float is kept in the same double field as evxVtR8; widening is exact, and the type tag
    // tells the two apart.
    v.m_d = f;
    return v;
}

CvxVariant CvxVariant::Null()
{
    CvxVariant v;
    v.m_eType = evxVtNull;
    return v;
}

CvxVariant CvxVariant::NullString()
{
    CvxVariant v;
    v.m_eType = evxVtBstr;
    // The text itself stays empty, so this flag is what tells a null string from an empty one.
    v.m_fNullString = true;
    return v;
}

CvxVariant CvxVariant::Dispatch(IvxDispatch* p)
{
    CvxVariant v;
    v.m_eType = evxVtDispatch;
    // Stored as the root interface. A null pointer is accepted, and the variant is still of type
    // evxVtDispatch.
    v.m_pObject = static_cast<IvxUnknown*>(p);
    return v;
}

CvxVariant CvxVariant::DoubleArray(std::span<const double> ad)
{
    CvxVariant v;
    v.m_eType = evxVtR8Array;
    // The elements are copied, so the caller's array need not outlive the variant.
    v.m_ad.assign(ad.begin(), ad.end());
    return v;
}

IvxDispatch* CvxVariant::AsDispatch() const noexcept
{
    // The downcast relies on Dispatch having stored an IvxDispatch under this type tag. No
    // reference is added for the caller, so the pointer is good only while something else holds
    // the object.
    return m_eType == evxVtDispatch ? static_cast<IvxDispatch*>(m_pObject.Get()) : nullptr;
}

CvxVariant CvxVariant::Double(double d)
{
    CvxVariant v;
    v.m_eType = evxVtR8;
    v.m_d = d;
    return v;
}

CvxVariant CvxVariant::String(std::u16string_view str)
{
    CvxVariant v;
    v.m_eType = evxVtBstr;
    v.m_str = str;
    return v;
}

CvxVariant CvxVariant::ShortRef(int16_t* pi)
{
    CvxVariant v;
    v.m_eType = evxVtI2Ref;
    // The pointer is kept as given, null included, and is not owned: the variable it names must
    // outlive the variant and its copies.
    v.m_pi = pi;
    return v;
}

CvxVariant CvxVariant::LongRef(int32_t* pl)
{
    CvxVariant v;
    v.m_eType = evxVtI4Ref;
    v.m_pl = pl;
    return v;
}

CvxVariant CvxVariant::FloatRef(float* pf)
{
    CvxVariant v;
    v.m_eType = evxVtR4Ref;
    v.m_pf = pf;
    return v;
}

// The strict conversion: apart from a copy to the same type, it works between numbers and booleans
// and refuses strings and empty variants. On failure the output is left untouched.
EvxDispResult CvxVariant::ConvertTo(EvxVarType eType, CvxVariant& out) const
{
    const EvxVarType eFrom = Type();
    // Comes before the number check, so that strings, references, objects and arrays can still
    // pass as their own type.
    if (eFrom == eType)
    {
        out = *this;
        return evxDispOk;
    }
    const bool fNumber =
        eFrom == evxVtI2 || eFrom == evxVtI4 || eFrom == evxVtR4 || eFrom == evxVtR8 || eFrom == evxVtBool;
    if (!fNumber)
        return evxDispTypeMismatch;
    double d = 0;
    switch (eFrom)
    {
    case evxVtR4:
        d = AsFloat();
        break;
    case evxVtI2:
        d = AsShort();
        break;
    case evxVtI4:
        d = AsLong();
        break;
    case evxVtR8:
        d = AsDouble();
        break;
    // The check above let five types through and four have cases, so what remains here is a
    // boolean.
    default:
        d = AsBool() ? -1.0 : 0.0;
        break;
    }
    switch (eType)
    {
    case evxVtI2:
        return Rounded<int16_t>(d, out, &CvxVariant::Short);
    case evxVtI4:
        return Rounded<int32_t>(d, out, &CvxVariant::Long);
    case evxVtR8:
        out = Double(d);
        return evxDispOk;
    case evxVtR4:
        // A finite value beyond the float range has to be stopped before the cast, which would be
        // undefined for it. Infinities and NaN exist in a float too and pass through.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            return evxDispOverflow;
        out = Float(float(d));
        return evxDispOk;
    case evxVtBool:
        out = Bool(d != 0.0);
        return evxDispOk;
    default:
        return evxDispTypeMismatch;
    }
}

// The wide conversion: the special cases of empty, null and text are settled first, and the rest
// goes through a double read by NumericValue. The order of the tests matters, as each relies on
// the ones before it, and the destination is written on success alone.
EvxDispResult VariantChangeType(CvxVariant& dest, const CvxVariant& src, EvxVarType eType)
{
    const EvxVarType eFrom = src.Type();
    // Emptying works from any type, null included, which is why this test stands before the
    // refusal of null.
    if (eFrom == eType || eType == evxVtEmpty)
    {
        dest = eType == evxVtEmpty ? CvxVariant() : src;
        return evxDispOk;
    }
    if (eFrom == evxVtNull || eType == evxVtNull)
        return evxDispTypeMismatch;
    if (eType == evxVtBstr)
    {
        switch (eFrom)
        {
        case evxVtEmpty:
            dest = CvxVariant::String(u"");
            return evxDispOk;
        case evxVtI2:
        case evxVtI4:
        case evxVtBool:
        {
            double d = 0;
            // The status can be ignored because these three types cannot fail. A 32-bit integer
            // has at most ten digits, so 15 show it exactly.
            NumericValue(src, d);
            dest = CvxVariant::String(NumberText(d, 15));
            return evxDispOk;
        }
        case evxVtR4:
            // Seven digits hide the error of the wider form: 0.1f is about 0.10000000149 as a
            // double and would show extra digits at 15, but gives "0.1" at 7.
            dest = CvxVariant::String(NumberText(src.AsFloat(), 7));
            return evxDispOk;
        case evxVtR8:
            dest = CvxVariant::String(NumberText(src.AsDouble(), 15));
            return evxDispOk;
        default:
            return evxDispTypeMismatch;
        }
    }
    // The words are tried first, in any letter case. Other text falls through to the number
    // reading below, so "0.5" gives true and "abc" a mismatch.
    if (eType == evxVtBool && eFrom == evxVtBstr)
    {
        std::string text;
        if (NarrowTrimmed(src.AsString(), text) && (IsWord(text, "true") || IsWord(text, "false")))
        {
            dest = CvxVariant::Bool(IsWord(text, "true"));
            return evxDispOk;
        }
    }
    double d = 0;
    const EvxDispResult eRead = NumericValue(src, d);
    if (eRead != evxDispOk)
        return eRead;
    switch (eType)
    {
    case evxVtI2:
        return Rounded<int16_t>(d, dest, &CvxVariant::Short);
    case evxVtI4:
        return Rounded<int32_t>(d, dest, &CvxVariant::Long);
    case evxVtR4:
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            return evxDispOverflow;
        dest = CvxVariant::Float(float(d));
        return evxDispOk;
    case evxVtR8:
        dest = CvxVariant::Double(d);
        return evxDispOk;
    case evxVtBool:
        // The unrounded value is compared, so a fraction such as 0.5 counts as true.
        dest = CvxVariant::Bool(d != 0.0);
        return evxDispOk;
    // A readable number still has no form as a reference, an object or an array.
    default:
        return evxDispTypeMismatch;
    }
}

} // namespace Quillomere
