// CvxTypeSig, an HXL type signature: its text, the flags read from it, its storage size, its text for
// messages, and how well it accepts a value of another type.
#pragma once

#include "Core/base/ustring.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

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

    CvxTypeSig() noexcept : m_text(nullptr, 0), m_pHeap(nullptr) {}
    explicit CvxTypeSig(const CvxConstantString& strText);
    // Copies and moves are inline: the passes make them of nearly every node.
    CvxTypeSig(const CvxTypeSig& sig) : m_text(nullptr, 0), m_pHeap(nullptr) { CopyFrom(sig); }
    CvxTypeSig(CvxTypeSig&& sig) noexcept : m_text(nullptr, 0), m_pHeap(nullptr) { MoveFrom(sig); }
    CvxTypeSig& operator=(const CvxTypeSig& sig);
    CvxTypeSig& operator=(CvxTypeSig&& sig) noexcept
    {
        if (this != &sig)
        {
            Release();
            MoveFrom(sig);
        }
        return *this;
    }
    ~CvxTypeSig() { Release(); }

    // NUL-terminated; valid while the signature lives unchanged.
    const CvxConstantString& strText() const noexcept { return m_text; }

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
        return i >= 0 && i < m_text.Length() ? m_text.String()[i] : char16_t(0);
    }
    // The characters, NUL-terminated, into the signature's storage, which holds none yet (no text for none).
    void Assign(const char16_t* pText, int32_t cLength);
    void Release() noexcept
    {
        if (m_text.String() != nullptr && !IsInline())
            delete[] m_pHeap;
        m_pHeap = nullptr;
        m_text.Set(nullptr, 0);
    }
    bool IsInline() const noexcept { return m_text.String() == m_achInline; }
    void CopyFlags(const CvxTypeSig& sig) noexcept
    {
        m_iCursor = sig.m_iCursor;
        m_fIsAttribute = sig.m_fIsAttribute;
        m_fIsBasic = sig.m_fIsBasic;
        m_fIsConstant = sig.m_fIsConstant;
        m_fIsEmpty = sig.m_fIsEmpty;
        m_fIsEntity = sig.m_fIsEntity;
        m_fIsObject = sig.m_fIsObject;
        m_fIsUser = sig.m_fIsUser;
    }
    // Into a signature that holds no text: a copy of another's, or another's taken over (a buffer moves).
    void CopyFrom(const CvxTypeSig& sig)
    {
        CopyFlags(sig);
        if (sig.IsInline())
        {
            std::memcpy(m_achInline, sig.m_achInline, sizeof(m_achInline));
            m_text.Set(m_achInline, sig.m_text.Length());
        }
        else
            Assign(sig.m_text.String(), sig.m_text.Length());
    }
    void MoveFrom(CvxTypeSig& sig) noexcept
    {
        CopyFlags(sig);
        if (sig.IsInline())
        {
            std::memcpy(m_achInline, sig.m_achInline, sizeof(m_achInline));
            m_text.Set(m_achInline, sig.m_text.Length());
        }
        else if (sig.m_text.String() != nullptr)
        {
            m_pHeap = sig.m_pHeap;
            m_text.Set(m_pHeap, sig.m_text.Length());
            sig.m_pHeap = nullptr;
            sig.m_text.Set(nullptr, 0);
            sig.m_fIsEmpty = 1;
        }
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

    // The view strText() gives, moved onto the storage the text lies in.
    class CvxTextView : public CvxConstantString
    {
    public:
        using CvxConstantString::CvxConstantString;
        void Set(const char16_t* pText, int32_t cLength) noexcept
        {
            m_pText = pText;
            m_cLength = cLength;
            m_uHash = 0;
        }
    };

    // The passes copy signatures all the time (every node's Type() is one) and most texts are a few
    // characters ("i", "&i", "(i,i)i"): those are held inline, so that a copy allocates nothing; a longer
    // one has a buffer of its own.
    static constexpr int32_t kInlineChars = 11;

    CvxTextView m_text;
    union
    {
        char16_t m_achInline[kInlineChars + 1];
        char16_t* m_pHeap;
    };
    int32_t m_iCursor = 0;
    uint8_t m_fIsAttribute = 0;
    uint8_t m_fIsBasic = 0;
    uint8_t m_fIsConstant = 0;
    uint8_t m_fIsEmpty = 1;
    uint8_t m_fIsEntity = 0;
    uint8_t m_fIsObject = 0;
    uint8_t m_fIsUser = 0;
};

// The texts one after another, put together in one buffer: signatures and scope names are built from a few
// short parts, which a string of their own each would allocate for (a short buffer needs no allocation, and a
// signature keeps a short text in place).
std::u16string JoinedText(std::initializer_list<const CvxConstantString*> apParts);
CvxTypeSig JoinedSig(std::initializer_list<const CvxConstantString*> apParts);

} // namespace Quillomere
