// The node classes of the built-in declarations that compile without an executor function of their own:
// member access and indexing, conversions, availability, short-circuit operators, and the operators whose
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

// Natives whose result the compiler can compute when the operands are constant, by the result's type: an int
// or char result is computed as an int, a float or double result as a double.
template <class Value, class Literal>
class CvxParseFunctionNativeLinear : public CvxParseFunctionNative
{
public:
    using ValueType = Value;
    using CvxParseFunctionNative::CvxParseFunctionNative;
    // The operation on the operands' literal values; called only when every operand is a literal.
    virtual Value Evaluate(CvxErrorInterface* pErrors) = 0;
    // The folding step: after the operands' own optimisation, a node whose operands are all literals gives
    // way to the literal of its value (the answer is then 1); otherwise it stays (0).
    int32_t Optimise(CvxErrorInterface* pErrors) override;
};

using CvxParseFunctionNativeLinearInt = CvxParseFunctionNativeLinear<int32_t, CvxParseLiteralInt>;
using CvxParseFunctionNativeLinearFloat = CvxParseFunctionNativeLinear<double, CvxParseLiteralFloat>;
using CvxParseFunctionNativeLinearDouble = CvxParseFunctionNativeLinear<double, CvxParseLiteralDouble>;
using CvxParseFunctionNativeLinearChar = CvxParseFunctionNativeLinear<int32_t, CvxParseLiteralChar>;

extern template class CvxParseFunctionNativeLinear<int32_t, CvxParseLiteralInt>;
extern template class CvxParseFunctionNativeLinear<double, CvxParseLiteralFloat>;
extern template class CvxParseFunctionNativeLinear<double, CvxParseLiteralDouble>;
extern template class CvxParseFunctionNativeLinear<int32_t, CvxParseLiteralChar>;

// The literal values of a node's operands, read as the type an operation wants: an int from a float or
// double truncates toward zero (INT_MIN outside the int range, as the executor's casts give), a char is
// its unit zero-extended.
class CvxLiteralOperands
{
public:
    explicit CvxLiteralOperands(const CvxParseNode& node) noexcept : m_node(node) {}
    // Whether every operand is a numeric literal (and there is one at least).
    bool AllLiteral() const;
    int32_t Int(int32_t i) const;
    float Float(int32_t i) const;
    double Double(int32_t i) const;

private:
    const CvxParseNode& m_node;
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
    void ReCheckType(CvxErrorInterface* pErrors) override;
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
    void ReCheckType(CvxErrorInterface* pErrors) override;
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

// "available": whether another entity offers a public function or variable. It takes the call it tests
// apart: the entity stays as its operand and the test names the symbol.
class CvxParseOperatorExists : public CvxParseNativeClone<CvxParseOperatorExists, CvxParseFunctionNative>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    // A test of what is known when compiling (a local function, a variable, a value) folds to 1.
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // The entity's code, then "exists_public" or "exists_public_t" and the symbol's number.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    int32_t SymbolID() const noexcept { return m_idSymbol; }
    void CopyFrom(const CvxParseOperatorExists& other) noexcept
    {
        m_idSymbol = other.m_idSymbol;
        m_iTestOpcode = other.m_iTestOpcode;
    }

private:
    int32_t m_idSymbol = -1;
    int32_t m_iTestOpcode = -1;
};

// A conversion that exists for type checking only: its operand takes its place at optimisation.
class CvxParseOperatorCastSilent
    : public CvxParseNativeClone<CvxParseOperatorCastSilent, CvxParseFunctionNative>
{
public:
    using CvxParseNativeClone::CvxParseNativeClone;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
};

// A reference dereferenced, or an open array's element: both through the executor. The result is what the
// operand refers to.
class CvxParseOperatorCastRR : public CvxParseNativeClone<CvxParseOperatorCastRR, CvxParseFunctionNative>
{
public:
    CvxParseOperatorCastRR(const CvxParseDeclaration* pDeclaration, int32_t iOpcode, int32_t iPosition)
        : CvxParseNativeClone(pDeclaration, iOpcode, iPosition), m_sig(pDeclaration->Sig())
    {
    }
    CvxTypeSig Type() override { return m_sig; }
    void ReCheckType(CvxErrorInterface* pErrors) override;
    void CopyFrom(const CvxParseOperatorCastRR& other) { m_sig = other.m_sig; }

private:
    CvxTypeSig m_sig;
};

// Values laid side by side as one aggregate: the signature "(A,B)R" gives each operand's type, and the
// operands' own code, converted where a type differs, is the aggregate value R.
class CvxParseOperatorCastAggregate : public CvxParseFunctionRef
{
public:
    CvxParseOperatorCastAggregate(const CvxTypeSig& sig, int32_t iPosition)
        : CvxParseFunctionRef(iPosition), m_sig(sig)
    {
    }
    CvxParseOperatorCastAggregate(const CvxParseOperatorCastAggregate& other)
        : CvxParseFunctionRef(other.Position()), m_sig(other.m_sig)
    {
    }
    CvxParseOperatorCastAggregate& operator=(const CvxParseOperatorCastAggregate&) = delete;
    CvxParseIDResolved* Clone() const override { return new CvxParseOperatorCastAggregate(*this); }
    CvxTypeSig Type() override { return m_sig; }
    // The operands' own checks, then a conversion above each operand that its place does not take as it is.
    void TypeCheck(CvxErrorInterface* pErrors) override;

private:
    CvxTypeSig m_sig;
};

// "sizeof": the byte size of its operand's type, pushed as an int. The operand is never evaluated: it is
// there for its type only.
class CvxParseOperatorSizeof : public CvxParseFunctionNative
{
public:
    explicit CvxParseOperatorSizeof(int32_t iPosition = 0) : CvxParseFunctionNative(-1, iPosition) {}
    const CvxString& Name() const override;
    // Nothing copies it: no scope hands it out.
    CvxParseIDResolved* Clone() const override { return nullptr; }
    CvxTypeSig Type() override { return CvxTypeSig(CvxConstantString(u"()i")); }
    // The operand pushes nothing, since its code is never written; only the size that the parent counts.
    void StackUse(int32_t&, int32_t&) override {}
    // "push_I" and the size; nothing, and 20003, when the operand is missing or its type has no size.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
};

// A numeric conversion: folded when its operand is a literal, otherwise its fixed cast instruction.
template <class Tag, class Base>
class CvxParseOperatorCast : public CvxParseNativeClone<CvxParseOperatorCast<Tag, Base>, Base>
{
public:
    using CvxParseNativeClone<CvxParseOperatorCast<Tag, Base>, Base>::CvxParseNativeClone;
    typename Base::ValueType Evaluate(CvxErrorInterface* pErrors) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
};

// Each conversion: its name and the folding base of its result.
// clang-format off
#define VX_HXL_CONVERSIONS(X) \
    X(CastIF, Float) X(CastFI, Int) X(CastIC, Char) X(CastCI, Int) X(CastCF, Float) X(CastFC, Char) \
    X(CastID, Double) X(CastDI, Int) X(CastFD, Double) X(CastDF, Float) X(CastDC, Char) X(CastCD, Double)
// clang-format on

#define VX_HXL_DECLARE_CONVERSION(name, result)                                                              \
    struct SvxOperator##name;                                                                                \
    using CvxParseOperator##name =                                                                           \
        CvxParseOperatorCast<SvxOperator##name, CvxParseFunctionNativeLinear##result>;                       \
    extern template class CvxParseOperatorCast<SvxOperator##name, CvxParseFunctionNativeLinear##result>;
VX_HXL_CONVERSIONS(VX_HXL_DECLARE_CONVERSION)
#undef VX_HXL_DECLARE_CONVERSION

// --- the operators -----------------------------------------------------------------------------------------

// An operator on int, float or double operands: folded when its operands are literals, otherwise rewritten
// where the shape of its operands allows, otherwise the native's instruction.
template <class Tag, class Base>
class CvxParseOperator : public CvxParseNativeClone<CvxParseOperator<Tag, Base>, Base>
{
public:
    using CvxParseNativeClone<CvxParseOperator<Tag, Base>, Base>::CvxParseNativeClone;
    typename Base::ValueType Evaluate(CvxErrorInterface* pErrors) override;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
};

// && and || on ints: no native of the executor, but a jump over the right operand when the left one
// decides. The value is the deciding operand's, not reduced to 0 or 1.
template <class Tag>
class CvxParseOperatorShortCircuit
    : public CvxParseNativeClone<CvxParseOperatorShortCircuit<Tag>, CvxParseFunctionNativeLinearInt>
{
public:
    using CvxParseNativeClone<CvxParseOperatorShortCircuit<Tag>,
                              CvxParseFunctionNativeLinearInt>::CvxParseNativeClone;
    int32_t Evaluate(CvxErrorInterface* pErrors) override;
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // The left operand's code, the jump ("jznp" or "jnznp") over the right operand's code, that code.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
};

struct SvxOperatorAndAndII;
struct SvxOperatorOrOrII;
using CvxParseOperatorAndAndII = CvxParseOperatorShortCircuit<SvxOperatorAndAndII>;
using CvxParseOperatorOrOrII = CvxParseOperatorShortCircuit<SvxOperatorOrOrII>;
extern template class CvxParseOperatorShortCircuit<SvxOperatorAndAndII>;
extern template class CvxParseOperatorShortCircuit<SvxOperatorOrOrII>;

// Each operator that runs through the executor: its name and the folding base of its result.
// clang-format off
#define VX_HXL_OPERATORS(X) \
    X(NegI, Int) X(NegF, Float) X(NegD, Double) X(NotI, Int) X(NotF, Int) X(NotD, Int) \
    X(CompI, Int) X(AddII, Int) X(AddFF, Float) X(AddDD, Double) X(SubII, Int) X(SubFF, Float) \
    X(SubDD, Double) X(MulII, Int) X(MulFF, Float) X(MulDD, Double) X(DivII, Int) X(DivFF, Float) \
    X(DivDD, Double) X(ModII, Int) X(LShiftII, Int) X(RShiftII, Int) X(AndII, Int) X(OrII, Int) \
    X(XorII, Int) X(EqualsII, Int) X(NotEqII, Int) X(LessII, Int) X(GreaterII, Int) X(LessEqII, Int) \
    X(GreatEqII, Int) X(EqualsFF, Int) X(NotEqFF, Int) X(LessFF, Int) X(GreaterFF, Int) X(LessEqFF, Int) \
    X(GreatEqFF, Int) X(EqualsDD, Int) X(NotEqDD, Int) X(LessDD, Int) X(GreaterDD, Int) X(LessEqDD, Int) \
    X(GreatEqDD, Int)
// clang-format on

#define VX_HXL_DECLARE_OPERATOR(name, result)                                                                \
    struct SvxOperator##name;                                                                                \
    using CvxParseOperator##name =                                                                           \
        CvxParseOperator<SvxOperator##name, CvxParseFunctionNativeLinear##result>;                           \
    extern template class CvxParseOperator<SvxOperator##name, CvxParseFunctionNativeLinear##result>;
VX_HXL_OPERATORS(VX_HXL_DECLARE_OPERATOR)
#undef VX_HXL_DECLARE_OPERATOR

} // namespace Quillomere
