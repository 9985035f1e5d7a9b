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

// "operator.": the signature becomes exact once resolution has put the operands below the node.
class CvxParseMember : public CvxParseNativeClone<CvxParseMember, CvxParseFunctionNative>
{
public:
    CvxParseMember(const CvxParseDeclaration* pDeclaration, int32_t iOpcode, int32_t iPosition)
        : CvxParseNativeClone(pDeclaration, iOpcode, iPosition), m_sig(pDeclaration->Sig())
    {
    }
    CvxTypeSig Type() override { return m_sig; }
    // "(L,M)" and the member's type M, where a property name (M "~...") gives an attribute property ("@...").
    virtual void ReCheckType(CvxErrorInterface* pErrors);
    void CopyFrom(const CvxParseMember& other) { m_sig = other.m_sig; }

protected:
    void SetSig(const CvxTypeSig& sig) { m_sig = sig; }

private:
    CvxTypeSig m_sig;
};

// A member of a struct at a byte offset within it: the member reference becomes the offset, which "offset"
// adds to the struct's reference.
class CvxParseMemberO : public CvxParseNativeClone<CvxParseMemberO, CvxParseMember>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    int32_t Offset() const noexcept { return m_iOffset; }
    void SetOffset(int32_t iOffset) noexcept { m_iOffset = iOffset; }
    void CopyFrom(const CvxParseMemberO& other)
    {
        CvxParseMember::CopyFrom(other);
        m_iOffset = other.m_iOffset;
    }

    // The struct's type without its reference mark; a const struct's member is const.
    void ReCheckType(CvxErrorInterface* pErrors) override;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

protected:
    // The struct operand's code and the instruction that takes the member of index Offset() / 4 from
    // apiGets (the illegal word past its end).
    int32_t OutputGet(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset,
                      const int32_t* const* apiGets, int32_t cGets);

private:
    int32_t m_iOffset = 0;
};

// The built-in value types vector2d, vector and color: one get instruction per member, by the member's index.
template <class Kind>
class CvxParseMemberOf : public CvxParseNativeClone<CvxParseMemberOf<Kind>, CvxParseMemberO>
{
public:
    using CvxParseNativeClone<CvxParseMemberOf<Kind>, CvxParseMemberO>::CvxParseNativeClone;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override
    {
        return this->OutputGet(pExecutable, pErrors, iOffset, Kind::kapiGets,
                               static_cast<int32_t>(sizeof(Kind::kapiGets) / sizeof(Kind::kapiGets[0])));
    }
};

struct SvxMemberX
{
    static constexpr const int32_t* kapiGets[] = {&CvxParseNode::m_OpCodeGetXX, &CvxParseNode::m_OpCodeGetYX};
};
struct SvxMemberJ
{
    static constexpr const int32_t* kapiGets[] = {&CvxParseNode::m_OpCodeGetXJ, &CvxParseNode::m_OpCodeGetYJ,
                                                  &CvxParseNode::m_OpCodeGetZJ};
};
struct SvxMemberG
{
    static constexpr const int32_t* kapiGets[] = {&CvxParseNode::m_OpCodeGetRG, &CvxParseNode::m_OpCodeGetGG,
                                                  &CvxParseNode::m_OpCodeGetBG, &CvxParseNode::m_OpCodeGetAG};
};

using CvxParseMemberX = CvxParseMemberOf<SvxMemberX>;
using CvxParseMemberJ = CvxParseMemberOf<SvxMemberJ>;
using CvxParseMemberG = CvxParseMemberOf<SvxMemberG>;

// A matrix: "getem" and the index for its 16 elements, "gettm" for the type word after them.
class CvxParseMemberM : public CvxParseNativeClone<CvxParseMemberM, CvxParseMemberO>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
};

// A property of an attribute by name: optimisation lays its property-ID path out in a scope of static
// constants and slots, starting at the path's first property, and the node pushes the path's address after
// the attribute. The properties, indices and sub-properties after it fold into the same path.
class CvxParseMemberTN : public CvxParseNativeClone<CvxParseMemberTN, CvxParseMember>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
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
    void CopyFrom(const CvxParseMemberTN& other)
    {
        CvxParseMember::CopyFrom(other);
        m_pPathScope = other.m_pPathScope;
        m_pPathStart = other.m_pPathStart;
        m_fPathStarted = other.m_fPathStarted;
    }

    // The attribute's value goes where the property reference goes: the node's own word carries no adjust.
    void SetAdjust(int32_t iAdjust) override;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // The attribute's code, each index element's slot store, then "push_P" with the path's static offset.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

    // Adds the elements that the operands of pOwner after its first give to this node's path: nothing for a
    // group, a constant for a property (which is deleted) or for an index element, whose node comes below
    // this one.
    void AddPathElements(CvxParseNode* pOwner);
    // Appends an int constant or slot to the path.
    void AppendToPath(CvxParseDeclaration* pElement);

private:
    CvxParseScopeDefinition* m_pPathScope = nullptr;
    CvxParseDeclaration* m_pPathStart = nullptr;
    bool m_fPathStarted = false;
};

// A property of a component by name: the same path, a component property as its result.
class CvxParseMemberKN : public CvxParseNativeClone<CvxParseMemberKN, CvxParseMemberTN>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    void ReCheckType(CvxErrorInterface* pErrors) override;
};

// A property of a property: folded into the operand's path, it leaves the operand in its place.
class CvxParseMemberRN : public CvxParseNativeClone<CvxParseMemberRN, CvxParseMember>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t Output(CvxExecutableInterface*, CvxErrorInterface*, int32_t) override { return 0; }
};

class CvxParseMemberQN : public CvxParseNativeClone<CvxParseMemberQN, CvxParseMemberRN>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    void ReCheckType(CvxErrorInterface* pErrors) override;
};

// A selection by type: an entity's attribute or interface, a component, an attribute's check. The type
// operand, which must name a registered description, becomes the description's ID after the instruction.
class CvxParseMemberByType : public CvxParseMember
{
public:
    using CvxParseMember::CvxParseMember;
    int32_t TypeID() const noexcept { return m_idType; }
    void SetTypeID(int32_t idType) noexcept { m_idType = idType; }
    void CopyFrom(const CvxParseMemberByType& other)
    {
        CvxParseMember::CopyFrom(other);
        m_idType = other.m_idType;
    }

    // The registered signature stays.
    void ReCheckType(CvxErrorInterface*) override {}
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

    // What a kind of selection takes and writes.
    struct SvxSelection
    {
        int32_t tokType;         // the token kind of the type name it takes
        const char16_t* pszWhat; // the operands in its 30001 message
        const int32_t* piOpcode; // its instruction
        bool fSilentWithoutType; // writes nothing of its own while its type ID is 0
    };
    virtual const SvxSelection& Selection() const = 0;

    static constexpr int32_t kFatalCannotOptimise = 30001;

private:
    int32_t m_idType = 0;
};

class CvxParseMemberEY : public CvxParseNativeClone<CvxParseMemberEY, CvxParseMemberByType>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    const SvxSelection& Selection() const override;
};

class CvxParseMemberRQK : public CvxParseNativeClone<CvxParseMemberRQK, CvxParseMemberEY>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    const SvxSelection& Selection() const override;
};

class CvxParseMemberEy : public CvxParseNativeClone<CvxParseMemberEy, CvxParseMemberByType>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    const SvxSelection& Selection() const override;
};

class CvxParseMemberEyI : public CvxParseNativeClone<CvxParseMemberEyI, CvxParseMemberEy>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    const SvxSelection& Selection() const override;
};

class CvxParseMemberTY : public CvxParseNativeClone<CvxParseMemberTY, CvxParseMemberByType>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    const SvxSelection& Selection() const override;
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

    // The registered signature with the element's type after it; the array's element count.
    virtual void ReCheckType(CvxErrorInterface* pErrors);
    // A constant index goes into the operand's path as a constant (20013 outside the array), any other into
    // a slot that an index element fills; the operand takes the node's place.
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t Output(CvxExecutableInterface*, CvxErrorInterface*, int32_t) override { return 0; }

    static constexpr int32_t kErrorConstantIndex = 20013;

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
