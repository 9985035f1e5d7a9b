// CvxTypeSig, an HXL type signature: its text, the flags read from it, its storage size, its text for
// messages, and how well it accepts a value of another type.
#pragma once

#include "Core/base/ustring.h"

#include <cstdint>

namespace Quillomere
{

// One type written as prefixes and a base letter ("&i", "[10C", "(i,i)i", "{&f,&f,&f}", "oName{...}").
// Positions are UTF-16 indices; reading outside the text gives 0, so a malformed text ends every scan at its
// end.
class CvxTypeSig
{
public:
    // AcceptScore's answer for a value that cannot be taken.
    static constexpr int32_t kRefused = 100000000;

    CvxTypeSig();
    explicit CvxTypeSig(const CvxConstantString& strText);
    // A text made for the signature (a part cut out, a concatenation) is taken over, not copied.
    explicit CvxTypeSig(CvxString&& strText);

    const CvxString& strText() const noexcept { return m_strText; }

    bool IsEmpty() const noexcept { return m_fIsEmpty != 0; }
    bool IsConstant() const noexcept { return m_fIsConstant != 0; }
    bool IsEntity() const noexcept { return m_fIsEntity != 0; }
    bool IsObject() const noexcept { return m_fIsObject != 0; }
    bool IsUser() const noexcept { return m_fIsUser != 0; }
    bool IsAttribute() const noexcept { return m_fIsAttribute != 0; }
    bool IsBasic() const noexcept { return m_fIsBasic != 0; }
    bool IsFunction() const { return !IsEmpty() && At(0) == u'('; }
    bool IsAggregate() const { return !IsEmpty() && (At(0) == u'{' || At(0) == u'['); }

    // For a function, what follows its closing parenthesis; otherwise a copy, or of a temporary signature
    // (a node's Type()) the signature itself, moved rather than copied.
    CvxTypeSig ReturnType() const&;
    CvxTypeSig ReturnType() &&;
    // The arguments of "(A,B)R" at pos, one a call; an empty signature after the last.
    CvxTypeSig FirstArgType(int32_t iPos);
    CvxTypeSig NextArgType();
    // The members of "{A,B}" at pos, likewise.
    CvxTypeSig FirstMemberType(int32_t iPos);
    CvxTypeSig NextMemberType();

    // The struct name of a user object type, else empty.
    CvxString TypeName() const;
    // The type as messages print it: "const char[10]", "int attribute-property"; "void" when empty.
    CvxString DeclStyle() const;
    // Bytes of storage and their alignment; RefSize is what a value of the type occupies when passed.
    int32_t Size(int32_t* piAlignment) const { return SizeAt(0, piAlignment); }
    int32_t RefSize(int32_t* piAlignment) const { return RefSizeAt(0, piAlignment); }
    // Those of ReturnType(), read in place: the passes ask them of every node, and the return type's own copy
    // would cost more than the answer.
    int32_t ReturnSize(int32_t* piAlignment) const { return SizeAt(ReturnStart(), piAlignment); }
    int32_t ReturnRefSize(int32_t* piAlignment) const { return RefSizeAt(ReturnStart(), piAlignment); }
    // The element count of a fixed array (0 without digits), after an optional "&"; -1 otherwise.
    int32_t cElements() const;

    // The first character, or the second after "&", "@", "%" or "~", in upper / lower case. The flags stay.
    void MakeConst();
    void MakeMutable();
    // A reference to what an array, reference or property holds ("&i"); of a function, its return type.
    CvxTypeSig Dereference() const;

    // How well this type, as a parameter or target, takes a value of the offered type: 0 exact, kRefused not
    // at all.
    int32_t AcceptScore(const CvxTypeSig& offered) const;
    bool Accepts(const CvxTypeSig& offered) const { return AcceptScore(offered) < kRefused; }
    // Whether two function signatures are too alike to overload one name.
    bool Clashes(const CvxTypeSig& other) const;

    // The position just past the one element that starts at pos.
    int32_t SkipTypeSig(int32_t iPos) const;
    // How the rest of this text from i matches the rest of the offered text from j.
    int32_t TailScore(const CvxTypeSig& offered, int32_t i, int32_t j) const;

private:
    // The character at i, 0 outside the text: read inline, for the passes ask it of every signature they see.
    char16_t At(int32_t i) const noexcept
    {
        return i >= 0 && i < m_strText.Length() ? m_strText.String()[i] : char16_t(0);
    }
    void SetFlags();
    // The letter MakeConst and MakeMutable change, in the case the function gives.
    void SetCase(char16_t (*pfnCase)(char16_t));
    CvxTypeSig NextListType(char16_t cClose);
    // The decimal digits from pos; *piEnd is set past them.
    int32_t ReadNumber(int32_t iPos, int32_t* piEnd) const;
    // The text from pos to the end.
    CvxTypeSig Tail(int32_t iPos) const;
    // Where ReturnType()'s text starts in this one; the sizes of the type whose text starts at pos (and runs
    // to the end).
    int32_t ReturnStart() const { return IsFunction() ? SkipTypeSig(0) : 0; }
    int32_t SizeAt(int32_t iStart, int32_t* piAlignment) const;
    int32_t RefSizeAt(int32_t iStart, int32_t* piAlignment) const;

    CvxString m_strText;
    int32_t m_iCursor = 0;
    int32_t m_fIsAttribute = 0;
    int32_t m_fIsBasic = 0;
    int32_t m_fIsConstant = 0;
    int32_t m_fIsEmpty = 1;
    int32_t m_fIsEntity = 0;
    int32_t m_fIsObject = 0;
    int32_t m_fIsUser = 0;
};

} // namespace Quillomere
