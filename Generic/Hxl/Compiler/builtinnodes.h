// The node classes of the built-in declarations that compile without an executor function of their own:
// member access and indexing, conversions, availability, short-circuit operators, and the natives whose
// value the compiler can work out from constant operands.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include <cstdint>

namespace Quillomere
{

class CvxParseScopeDefinition;

// Clone for a native-scope node class: a new node of the class with every field copied.
template <class Derived, class Base>
class CvxParseNativeClone : public Base
{
public:
    using Base::Base;
    CvxParseIDResolved* Clone() const override
    {
        auto* pCopy = new Derived(this->pDeclaration(), this->OpCode(), this->Position());
        pCopy->CopyFrom(static_cast<const Derived&>(*this));
        return pCopy;
    }
};

// Natives whose result the compiler can compute when the operands are constant, by the result's type.
class CvxParseFunctionNativeLinearInt
    : public CvxParseNativeClone<CvxParseFunctionNativeLinearInt, CvxParseFunctionNative>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

class CvxParseFunctionNativeLinearFloat
    : public CvxParseNativeClone<CvxParseFunctionNativeLinearFloat, CvxParseFunctionNative>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

class CvxParseFunctionNativeLinearDouble
    : public CvxParseNativeClone<CvxParseFunctionNativeLinearDouble, CvxParseFunctionNative>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

class CvxParseFunctionNativeLinearChar
    : public CvxParseNativeClone<CvxParseFunctionNativeLinearChar, CvxParseFunctionNative>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

// A built-in node of class Base under its own name, for the classes that add nothing but their code.
template <class Tag, class Base>
class CvxParseNativeKind : public CvxParseNativeClone<CvxParseNativeKind<Tag, Base>, Base>
{
public:
    using CvxParseNativeClone<CvxParseNativeKind<Tag, Base>, Base>::CvxParseNativeClone;
};

// --- member access and indexing ----------------------------------------------------------------------------

// "operator.": the signature becomes exact once the operands are known.
class CvxParseMember : public CvxParseNativeClone<CvxParseMember, CvxParseFunctionNative>
{
public:
    CvxParseMember(const CvxParseDeclaration* pDeclaration, int32_t iOpcode, int32_t iPosition)
        : CvxParseNativeClone(pDeclaration, iOpcode, iPosition), m_sig(pDeclaration->Sig())
    {
    }
    CvxTypeSig Type() override { return m_sig; }
    void CopyFrom(const CvxParseMember& other) { m_sig = other.m_sig; }

private:
    CvxTypeSig m_sig;
};

// A member of a struct or of a built-in value type, at a byte offset within it.
template <class Derived>
class CvxParseMemberAt : public CvxParseNativeClone<Derived, CvxParseMember>
{
public:
    using CvxParseNativeClone<Derived, CvxParseMember>::CvxParseNativeClone;
    int32_t Offset() const noexcept { return m_iOffset; }
    void SetOffset(int32_t iOffset) noexcept { m_iOffset = iOffset; }
    void CopyFrom(const CvxParseMemberAt& other)
    {
        CvxParseMember::CopyFrom(other);
        m_iOffset = other.m_iOffset;
    }

private:
    int32_t m_iOffset = 0;
};

class CvxParseMemberO : public CvxParseMemberAt<CvxParseMemberO>
{
public:
    using CvxParseMemberAt::CvxParseMemberAt;
};

// The built-in value types keep the struct member's offset: vector2d, vector, color and matrix.
template <class Tag>
class CvxParseMemberOf : public CvxParseNativeClone<CvxParseMemberOf<Tag>, CvxParseMemberO>
{
public:
    using CvxParseNativeClone<CvxParseMemberOf<Tag>, CvxParseMemberO>::CvxParseNativeClone;
};

using CvxParseMemberX = CvxParseMemberOf<struct SvxMemberX>;
using CvxParseMemberJ = CvxParseMemberOf<struct SvxMemberJ>;
using CvxParseMemberG = CvxParseMemberOf<struct SvxMemberG>;
using CvxParseMemberM = CvxParseMemberOf<struct SvxMemberM>;

// A property of an attribute or a component by name: the node lays its property-ID path out in a scope of
// static constants, starting at the path's first property.
template <class Derived>
class CvxParseMemberPath : public CvxParseNativeClone<Derived, CvxParseMember>
{
public:
    using CvxParseNativeClone<Derived, CvxParseMember>::CvxParseNativeClone;
    CvxParseScopeDefinition* pScopeDef() const noexcept { return m_pPathScope; }
    void SetScopeDef(CvxParseScopeDefinition* pScope) noexcept { m_pPathScope = pScope; }
    CvxParseDeclaration* pListStart() const noexcept { return m_pPathStart; }
    // Only the first call counts: later properties of the path follow the start.
    void SetListStart(CvxParseDeclaration* pStart) noexcept
    {
        if (m_fPathStarted)
            return;
        m_pPathStart = pStart;
        m_fPathStarted = true;
    }
    void CopyFrom(const CvxParseMemberPath& other)
    {
        CvxParseMember::CopyFrom(other);
        m_pPathScope = other.m_pPathScope;
        m_pPathStart = other.m_pPathStart;
        m_fPathStarted = other.m_fPathStarted;
    }

private:
    CvxParseScopeDefinition* m_pPathScope = nullptr;
    CvxParseDeclaration* m_pPathStart = nullptr;
    bool m_fPathStarted = false;
};

class CvxParseMemberTN : public CvxParseMemberPath<CvxParseMemberTN>
{
public:
    using CvxParseMemberPath::CvxParseMemberPath;
};

class CvxParseMemberKN : public CvxParseNativeClone<CvxParseMemberKN, CvxParseMemberTN>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

// A property of a property: folded into the operand's path.
class CvxParseMemberRN : public CvxParseNativeClone<CvxParseMemberRN, CvxParseMember>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

class CvxParseMemberQN : public CvxParseNativeClone<CvxParseMemberQN, CvxParseMemberRN>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

// A selection by type: an entity's attribute or interface, a component, an attribute's check.
template <class Derived, class Base = CvxParseMember>
class CvxParseMemberByType : public CvxParseNativeClone<Derived, Base>
{
public:
    using CvxParseNativeClone<Derived, Base>::CvxParseNativeClone;
    int32_t TypeID() const noexcept { return m_idType; }
    void SetTypeID(int32_t idType) noexcept { m_idType = idType; }
    void CopyFrom(const CvxParseMemberByType& other)
    {
        Base::CopyFrom(other);
        m_idType = other.m_idType;
    }

private:
    int32_t m_idType = 0;
};

class CvxParseMemberEY : public CvxParseMemberByType<CvxParseMemberEY>
{
public:
    using CvxParseMemberByType::CvxParseMemberByType;
};

class CvxParseMemberRQK : public CvxParseNativeClone<CvxParseMemberRQK, CvxParseMemberEY>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

class CvxParseMemberEy : public CvxParseMemberByType<CvxParseMemberEy>
{
public:
    using CvxParseMemberByType::CvxParseMemberByType;
};

class CvxParseMemberEyI : public CvxParseNativeClone<CvxParseMemberEyI, CvxParseMemberEy>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

class CvxParseMemberTY : public CvxParseMemberByType<CvxParseMemberTY>
{
public:
    using CvxParseMemberByType::CvxParseMemberByType;
};

// "operator[]" of attribute and component properties: folded into the operand's path.
class CvxParseIndex : public CvxParseNativeClone<CvxParseIndex, CvxParseFunctionNative>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

class CvxParseIndexR : public CvxParseNativeClone<CvxParseIndexR, CvxParseIndex>
{
public:
    CvxParseIndexR(const CvxParseDeclaration* pDeclaration, int32_t iOpcode, int32_t iPosition)
        : CvxParseNativeClone(pDeclaration, iOpcode, iPosition), m_sig(pDeclaration->Sig())
    {
    }
    CvxTypeSig Type() override { return m_sig; }
    // The indexed array's fixed element count, 0 for an array without one.
    int32_t ElementCount() const noexcept { return m_cElements; }
    void CopyFrom(const CvxParseIndexR& other)
    {
        m_sig = other.m_sig;
        m_cElements = other.m_cElements;
    }

private:
    CvxTypeSig m_sig;
    int32_t m_cElements = 0;
};

class CvxParseIndexQ : public CvxParseNativeClone<CvxParseIndexQ, CvxParseIndexR>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
};

// --- conversions, availability and short-circuit operators ------------------------------------------------

using CvxParseOperatorExists = CvxParseNativeKind<struct SvxOperatorExists, CvxParseFunctionNative>;
using CvxParseOperatorCastSilent = CvxParseNativeKind<struct SvxOperatorCastSilent, CvxParseFunctionNative>;
// A reference dereferenced, or an open array's element: both through the executor.
using CvxParseOperatorCastRR = CvxParseNativeKind<struct SvxOperatorCastRR, CvxParseFunctionNative>;

using CvxParseOperatorCastFI = CvxParseNativeKind<struct SvxOperatorCastFI, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorCastDI = CvxParseNativeKind<struct SvxOperatorCastDI, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorCastCI = CvxParseNativeKind<struct SvxOperatorCastCI, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorCastIF =
    CvxParseNativeKind<struct SvxOperatorCastIF, CvxParseFunctionNativeLinearFloat>;
using CvxParseOperatorCastDF =
    CvxParseNativeKind<struct SvxOperatorCastDF, CvxParseFunctionNativeLinearFloat>;
using CvxParseOperatorCastCF =
    CvxParseNativeKind<struct SvxOperatorCastCF, CvxParseFunctionNativeLinearFloat>;
using CvxParseOperatorCastID =
    CvxParseNativeKind<struct SvxOperatorCastID, CvxParseFunctionNativeLinearDouble>;
using CvxParseOperatorCastFD =
    CvxParseNativeKind<struct SvxOperatorCastFD, CvxParseFunctionNativeLinearDouble>;
using CvxParseOperatorCastCD =
    CvxParseNativeKind<struct SvxOperatorCastCD, CvxParseFunctionNativeLinearDouble>;
using CvxParseOperatorCastIC = CvxParseNativeKind<struct SvxOperatorCastIC, CvxParseFunctionNativeLinearChar>;
using CvxParseOperatorCastFC = CvxParseNativeKind<struct SvxOperatorCastFC, CvxParseFunctionNativeLinearChar>;
using CvxParseOperatorCastDC = CvxParseNativeKind<struct SvxOperatorCastDC, CvxParseFunctionNativeLinearChar>;

// && and || on ints: the right operand runs only when the left does not decide.
using CvxParseOperatorAndAndII =
    CvxParseNativeKind<struct SvxOperatorAndAndII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorOrOrII = CvxParseNativeKind<struct SvxOperatorOrOrII, CvxParseFunctionNativeLinearInt>;

// --- the operators that run through the executor, each over the folding base of its result
// ------------------

using CvxParseOperatorNegI = CvxParseNativeKind<struct SvxOperatorNegI, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorNegF = CvxParseNativeKind<struct SvxOperatorNegF, CvxParseFunctionNativeLinearFloat>;
using CvxParseOperatorNegD = CvxParseNativeKind<struct SvxOperatorNegD, CvxParseFunctionNativeLinearDouble>;
using CvxParseOperatorNotI = CvxParseNativeKind<struct SvxOperatorNotI, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorNotF = CvxParseNativeKind<struct SvxOperatorNotF, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorNotD = CvxParseNativeKind<struct SvxOperatorNotD, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorCompI = CvxParseNativeKind<struct SvxOperatorCompI, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorAddII = CvxParseNativeKind<struct SvxOperatorAddII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorAddFF = CvxParseNativeKind<struct SvxOperatorAddFF, CvxParseFunctionNativeLinearFloat>;
using CvxParseOperatorAddDD = CvxParseNativeKind<struct SvxOperatorAddDD, CvxParseFunctionNativeLinearDouble>;
using CvxParseOperatorSubII = CvxParseNativeKind<struct SvxOperatorSubII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorSubFF = CvxParseNativeKind<struct SvxOperatorSubFF, CvxParseFunctionNativeLinearFloat>;
using CvxParseOperatorSubDD = CvxParseNativeKind<struct SvxOperatorSubDD, CvxParseFunctionNativeLinearDouble>;
using CvxParseOperatorMulII = CvxParseNativeKind<struct SvxOperatorMulII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorMulFF = CvxParseNativeKind<struct SvxOperatorMulFF, CvxParseFunctionNativeLinearFloat>;
using CvxParseOperatorMulDD = CvxParseNativeKind<struct SvxOperatorMulDD, CvxParseFunctionNativeLinearDouble>;
using CvxParseOperatorDivII = CvxParseNativeKind<struct SvxOperatorDivII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorDivFF = CvxParseNativeKind<struct SvxOperatorDivFF, CvxParseFunctionNativeLinearFloat>;
using CvxParseOperatorDivDD = CvxParseNativeKind<struct SvxOperatorDivDD, CvxParseFunctionNativeLinearDouble>;
using CvxParseOperatorModII = CvxParseNativeKind<struct SvxOperatorModII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorLShiftII =
    CvxParseNativeKind<struct SvxOperatorLShiftII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorRShiftII =
    CvxParseNativeKind<struct SvxOperatorRShiftII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorAndII = CvxParseNativeKind<struct SvxOperatorAndII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorOrII = CvxParseNativeKind<struct SvxOperatorOrII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorXorII = CvxParseNativeKind<struct SvxOperatorXorII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorEqualsII =
    CvxParseNativeKind<struct SvxOperatorEqualsII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorNotEqII =
    CvxParseNativeKind<struct SvxOperatorNotEqII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorLessII = CvxParseNativeKind<struct SvxOperatorLessII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorGreaterII =
    CvxParseNativeKind<struct SvxOperatorGreaterII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorLessEqII =
    CvxParseNativeKind<struct SvxOperatorLessEqII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorGreatEqII =
    CvxParseNativeKind<struct SvxOperatorGreatEqII, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorEqualsFF =
    CvxParseNativeKind<struct SvxOperatorEqualsFF, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorNotEqFF =
    CvxParseNativeKind<struct SvxOperatorNotEqFF, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorLessFF = CvxParseNativeKind<struct SvxOperatorLessFF, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorGreaterFF =
    CvxParseNativeKind<struct SvxOperatorGreaterFF, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorLessEqFF =
    CvxParseNativeKind<struct SvxOperatorLessEqFF, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorGreatEqFF =
    CvxParseNativeKind<struct SvxOperatorGreatEqFF, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorEqualsDD =
    CvxParseNativeKind<struct SvxOperatorEqualsDD, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorNotEqDD =
    CvxParseNativeKind<struct SvxOperatorNotEqDD, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorLessDD = CvxParseNativeKind<struct SvxOperatorLessDD, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorGreaterDD =
    CvxParseNativeKind<struct SvxOperatorGreaterDD, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorLessEqDD =
    CvxParseNativeKind<struct SvxOperatorLessEqDD, CvxParseFunctionNativeLinearInt>;
using CvxParseOperatorGreatEqDD =
    CvxParseNativeKind<struct SvxOperatorGreatEqDD, CvxParseFunctionNativeLinearInt>;

} // namespace Quillomere
