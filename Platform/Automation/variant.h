// The small variant that properties, method arguments, event parameters and script values travel in: empty,
// null, a 16-bit or 32-bit integer, a float or a double, a boolean, a UTF-16 string (a null string apart from
// an empty one), a dispatch object, an array of doubles, or a reference to a caller's 16-bit integer (an out
// parameter). The type numbers are the automation ones, so that a type description reads as a type library.
#pragma once

#include "Automation/hresult.h"
#include "Automation/unknown.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere
{

enum EvxVarType : uint16_t
{
    evxVtEmpty = 0,
    evxVtNull = 1,
    evxVtI2 = 2,
    evxVtI4 = 3,
    evxVtR4 = 4,
    evxVtR8 = 5,
    evxVtBstr = 8,
    evxVtDispatch = 9,
    evxVtBool = 11,
    evxVtArray = 0x2000,
    evxVtByRef = 0x4000,
    evxVtI2Ref = evxVtI2 | evxVtByRef,
    evxVtI4Ref = evxVtI4 | evxVtByRef,
    evxVtR4Ref = evxVtR4 | evxVtByRef,
    evxVtR8Array = evxVtR8 | evxVtArray,
};

class IvxDispatch;

class CvxVariant
{
public:
    CvxVariant() = default;
    static CvxVariant Short(int16_t i) { return Number(evxVtI2, i); }
    static CvxVariant Long(int32_t i) { return Number(evxVtI4, i); }
    static CvxVariant Double(double d);
    static CvxVariant Float(float f);
    static CvxVariant Bool(bool f) { return Number(evxVtBool, f ? 1 : 0); }
    static CvxVariant Null();
    static CvxVariant String(std::u16string_view str);
    // The string that is no string at all: it reads as empty, but is not the empty string.
    static CvxVariant NullString();
    // Holds a reference on the object (null: a null dispatch).
    static CvxVariant Dispatch(IvxDispatch* p);
    static CvxVariant DoubleArray(std::span<const double> ad);
    // Refers to the caller's integer, which must outlive the variant's use.
    static CvxVariant ShortRef(int16_t* pi);
    static CvxVariant LongRef(int32_t* pl);
    static CvxVariant FloatRef(float* pf);

    EvxVarType Type() const noexcept { return m_eType; }

    // The value of a variant of that type; a default value (0, false, empty, null) for any other type.
    int16_t AsShort() const noexcept { return m_eType == evxVtI2 ? int16_t(m_i) : int16_t(0); }
    int32_t AsLong() const noexcept { return m_eType == evxVtI4 ? m_i : 0; }
    double AsDouble() const noexcept { return m_eType == evxVtR8 ? m_d : 0.0; }
    float AsFloat() const noexcept { return m_eType == evxVtR4 ? float(m_d) : 0.0f; }
    bool AsBool() const noexcept { return m_eType == evxVtBool && m_i != 0; }
    std::u16string_view AsString() const noexcept
    {
        return m_eType == evxVtBstr ? m_str : std::u16string_view();
    }
    bool IsNullString() const noexcept { return m_eType == evxVtBstr && m_fNullString; }
    IvxDispatch* AsDispatch() const noexcept;
    std::span<const double> AsDoubleArray() const noexcept
    {
        return m_eType == evxVtR8Array ? std::span<const double>(m_ad) : std::span<const double>();
    }
    int16_t* AsShortRef() const noexcept { return m_eType == evxVtI2Ref ? m_pi : nullptr; }
    int32_t* AsLongRef() const noexcept { return m_eType == evxVtI4Ref ? m_pl : nullptr; }
    float* AsFloatRef() const noexcept { return m_eType == evxVtR4Ref ? m_pf : nullptr; }
    // A by-reference variant whose reference is set.
    bool HoldsReference() const noexcept { return AsShortRef() || AsLongRef() || AsFloatRef(); }

    // The strict coercion of a control's declared types: numbers and booleans into one another (true is -1;
    // a double is rounded half to even; a value outside the target's range overflows), a reference only to
    // its own type, a string only to a string, nothing from empty. The converted value goes to out.
    // VariantChangeType below is the full automation conversion.
    EvxDispResult ConvertTo(EvxVarType eType, CvxVariant& out) const;

    friend bool operator==(const CvxVariant&, const CvxVariant&) = default;

private:
    static CvxVariant Number(EvxVarType eType, int32_t i)
    {
        CvxVariant v;
        v.m_eType = eType;
        v.m_i = i;
        return v;
    }

    // Only the member of the type is set; the others keep their defaults, so that equal values compare equal.
    EvxVarType m_eType = evxVtEmpty;
    int32_t m_i = 0;
    double m_d = 0.0;
    int16_t* m_pi = nullptr;
    int32_t* m_pl = nullptr;
    float* m_pf = nullptr;
    std::u16string m_str;
    bool m_fNullString = false;
    CvxComPtr<IvxUnknown> m_pObject;
    std::vector<double> m_ad;
};

// The value converted to the type as automation converts it, into dest (which keeps its value on failure):
// empty gives 0, false or the empty string; null converts to nothing but null (evxDispTypeMismatch); numbers
// and booleans into one another (true is -1, doubles rounded half to even, out of range evxDispOverflow);
// strings to numbers and booleans by their decimal text ("C" rules, blanks around it allowed; "true" and
// "false" too for a boolean), otherwise evxDispTypeMismatch; numbers to their decimal text (booleans "-1" and
// "0"); a dispatch object or an array only to its own type.
EvxDispResult VariantChangeType(CvxVariant& dest, const CvxVariant& src, EvxVarType eType);

} // namespace Quillomere
