// The conversions: numeric casts (folded, or one fixed instruction), the silent conversions that only type
// checking sees, the reference conversion's result type, the aggregate of side-by-side values, "sizeof" and
// the availability test "available".
#include "Hxl/Compiler/builtinnodes.h"

#include "Hxl/Compiler/codewords.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"

#include "Core/model/errorlist.h"
#include "Core/model/regentry.h"

#include <type_traits>

namespace Quillomere
{

// Each numeric conversion's fixed instruction.
#define VX_HXL_CONVERSION_OPCODE(name, result)                                                               \
    struct SvxOperator##name                                                                                 \
    {                                                                                                        \
        static int32_t OpCode() noexcept { return CvxParseNode::m_OpCode##name; }                            \
    };
VX_HXL_CONVERSIONS(VX_HXL_CONVERSION_OPCODE)
#undef VX_HXL_CONVERSION_OPCODE

template <class Tag, class Base>
typename Base::ValueType CvxParseOperatorCast<Tag, Base>::Evaluate(CvxErrorInterface*)
{
    // The operands' reading is the conversion itself: to an int (then to the char's low 16 bits when the
    // literal is made) truncated, to a float or double exactly (rounded to single when the literal is made).
    const CvxLiteralOperands operands(*this);
    if constexpr (std::is_same_v<typename Base::ValueType, int32_t>)
        return operands.Int(0);
    else
        return operands.Double(0);
}

template <class Tag, class Base>
int32_t CvxParseOperatorCast<Tag, Base>::Output(CvxExecutableInterface* pExecutable,
                                                CvxErrorInterface* pErrors, int32_t iOffset)
{
    const int32_t cOperand = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    if (pExecutable != nullptr)
        this->DebugLine(iOffset + cOperand);
    return cOperand + WriteInstruction(pExecutable, *this, Tag::OpCode());
}

#define VX_HXL_DEFINE_CONVERSION(name, result)                                                               \
    template class CvxParseOperatorCast<SvxOperator##name, CvxParseFunctionNativeLinear##result>;
VX_HXL_CONVERSIONS(VX_HXL_DEFINE_CONVERSION)
#undef VX_HXL_DEFINE_CONVERSION

int32_t CvxParseOperatorCastSilent::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    CvxParseNode* pParent = Parent();
    CvxParseNode* pOperand = Child();
    if (pParent == nullptr || pOperand == nullptr)
        return 0;
    pOperand->UnLink(this);
    pOperand->LinkAfterChild(this, pParent);
    delete this;
    return 1;
}

void CvxParseOperatorCastRR::ReCheckType(CvxErrorInterface*)
{
    CvxParseNode* pOperand = Child();
    const CvxString strResult =
        pOperand != nullptr ? pOperand->Type().ReturnType().Dereference().strText() : CvxString(u"v");
    m_sig = CvxTypeSig(pDeclaration()->Sig().strText() + strResult);
}

void CvxParseOperatorCastAggregate::TypeCheck(CvxErrorInterface* pErrors)
{
    CvxParseNode::TypeCheck(pErrors);
    TypeMatch(pErrors);
}

const CvxString& CvxParseOperatorSizeof::Name() const
{
    static const CvxString s_strName(u"sizeof");
    return s_strName;
}

int32_t CvxParseOperatorSizeof::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                       int32_t iOffset)
{
    CvxParseNode* pOperand = Child();
    int32_t iAlignment = 0;
    const int32_t cBytes = pOperand != nullptr ? pOperand->Type().ReturnSize(&iAlignment) : 0;
    if (cBytes <= 0)
    {
        if (pErrors != nullptr)
            BeginMessage(*pErrors, Position(), CvxParseScopeDefinition::kErrorUnknownSize)
                << CvxString(u"Cannot determine size of expression passed to \"sizeof\"") << CloseList;
        return 0;
    }
    if (pExecutable != nullptr)
        DebugLine(iOffset);
    return WriteInstruction(pExecutable, *this, m_OpCodeLiteralInt, cBytes);
}

int32_t CvxParseOperatorExists::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    CvxParseNode* pTested = Child();
    if (pTested == nullptr || m_iTestOpcode != -1)
        return 0;
    // What the tested thing applies to (the entity or the attribute) becomes this node's operand.
    if (CvxParseNode* pTarget = pTested->Child())
    {
        pTarget->UnLink(pTested);
        pTarget->LinkFirstChild(this);
    }
    const CvxRegistrySymbol* pSymbol = nullptr;
    if (auto* pFunction = dynamic_cast<CvxParseFunctionPublicBase*>(pTested))
    {
        m_iTestOpcode = dynamic_cast<CvxParseFunctionPublicAttr*>(pFunction) != nullptr
                            ? m_OpCodeExistsPublicAttr
                            : m_OpCodeExistsPublic;
        pSymbol = pFunction->pSymbol();
    }
    else if (auto* pVariable = dynamic_cast<CvxParseVariableRefPublic*>(pTested))
    {
        m_iTestOpcode = m_OpCodeExistsPublic;
        pSymbol = pVariable->pSymbol();
    }
    else
    {
        // Whatever this program itself holds exists.
        CvxParseNode* pParent = Parent();
        if (pParent == nullptr)
            return 0;
        (new CvxParseLiteralInt(1, Position()))->LinkAfterChild(this, pParent);
        delete this;
        return 1;
    }
    m_idSymbol = pSymbol->ID();
    delete pTested;
    return 0;
}

int32_t CvxParseOperatorExists::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                       int32_t iOffset)
{
    const int32_t cTarget = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    if (pExecutable != nullptr)
        DebugLine(iOffset + cTarget);
    return cTarget + WriteInstruction(pExecutable, *this, m_iTestOpcode, m_idSymbol);
}

} // namespace Quillomere
