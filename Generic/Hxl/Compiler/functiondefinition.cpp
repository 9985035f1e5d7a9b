// CvxParseFunctionDefinition: the return paths of a body and the function's header and code.
#include "Hxl/Compiler/scopedefinition.h"

#include "Hxl/Compiler/hxldebug.h"
#include "Hxl/Compiler/statements.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/errorlist.h"

namespace Quillomere
{

namespace
{

int32_t RoundUp(int32_t iValue, int32_t iAlignment) noexcept
{
    return iAlignment <= 1 ? iValue : iValue + (iAlignment - iValue % iAlignment) % iAlignment;
}

// The argument block of the signature: each argument at its alignment, the total a multiple of 4.
int32_t ArgumentBlock(CvxTypeSig sig)
{
    int32_t cBytes = 0;
    for (CvxTypeSig argument = sig.FirstArgType(0); !argument.IsEmpty(); argument = sig.NextArgType())
    {
        int32_t iAlignment = 1;
        const int32_t cArgument = argument.RefSize(&iAlignment);
        cBytes = RoundUp(cBytes, iAlignment) + cArgument;
    }
    return RoundUp(cBytes, 4);
}

CvxString Quoted(const CvxConstantString& strName)
{
    return CvxString(u"\"") + strName + CvxString(u"\"");
}

} // namespace

bool CvxParseFunctionDefinition::s_fReleaseBodies = false;

CvxParseFunctionDefinition* CvxParseFunctionDefinition::Enclosing(const CvxParseNode* pNode)
{
    for (CvxParseNode* p = pNode != nullptr ? pNode->Parent() : nullptr; p != nullptr; p = p->Parent())
        if (CvxParseFunctionDefinition* pFunction = p->AsFunctionDefinition())
            return pFunction;
    return nullptr;
}

int32_t CvxParseFunctionDefinition::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    // A function's code is written where its definition stands, so one defined in another's body would lie
    // in the middle of that body's code, which the executor refuses.
    if (pErrors != nullptr && pDeclaration() != nullptr && Enclosing(this) != nullptr)
        BeginMessage(*pErrors, Position(), kErrorDefinedInsideFunction)
            << CvxString(u"Function ") + Quoted(pDeclaration()->strName()) +
                   CvxString(u" must be defined outside every function body.")
            << CloseList;
    CvxParseNode* pBody = Child();
    const int32_t fFlow = pBody != nullptr ? pBody->CheckFlow(pErrors, 0) : 0;
    if ((fFlow & evxFlowReturned) != 0 || pDeclaration() == nullptr)
        return 0;
    if (pDeclaration()->Sig().ReturnType().strText() == CvxString(u"v"))
    {
        // A body-less function gets one to hold its closing return.
        if (pBody == nullptr)
        {
            pBody = new CvxParseNode(Position());
            pBody->LinkFirstChild(this);
        }
        (new CvxParseConstructReturn(this, Position()))->LinkLastChild(pBody);
    }
    else if (pErrors != nullptr && !m_fSyntaxErrors)
    {
        const bool fSomePath = (fFlow & evxFlowReturnedValue) != 0;
        BeginMessage(*pErrors, Position(), fSomePath ? kErrorNotAllPaths : kErrorShouldReturn)
            << CvxString(u"Function ") + Quoted(pDeclaration()->strName()) +
                   CvxString(fSomePath ? u" does not return a value from all possible paths."
                                       : u" should return a value.")
            << CloseList;
    }
    return 0;
}

int32_t CvxParseFunctionDefinition::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                           int32_t iOffset)
{
    CvxParseDeclaration* pDeclaration = this->pDeclaration();
    m_cArgumentSpace = pDeclaration != nullptr ? ArgumentBlock(pDeclaration->Sig()) : 0;
    CvxParseNode* pBody = Child();
    // The stack is counted from the frame's base, where the automatic variables lie below the evaluation
    // stack: the largest depth covers them, as the executor requires of a function's header.
    // The tree no longer changes while it is written: the stack is counted and the body measured once for
    // every run at the same offset (the program measures, then writes).
    if (m_iMeasuredAt != iOffset)
    {
        m_cMaxStack = m_cAutoVarSpace;
        m_cBody = 0;
        if (pBody != nullptr)
        {
            int32_t cCurrent = m_cAutoVarSpace;
            pBody->StackUse(cCurrent, m_cMaxStack);
            m_cBody = pBody->Output(nullptr, nullptr, iOffset + 3);
        }
        m_iMeasuredAt = iOffset;
    }
    const int32_t cMaxStack = m_cMaxStack;
    const int32_t cBody = m_cBody;
    if (pDeclaration != nullptr)
        pDeclaration->SetID(iOffset);
    if (pExecutable == nullptr)
        return cBody + 3;

    DebugLine(iOffset);
    if (m_pattDebug != nullptr && pDeclaration != nullptr)
    {
        SvxDebugSymbol symbol;
        symbol.Name = pDeclaration->strName();
        symbol.Type = pDeclaration->Sig().strText();
        symbol.Storage = SvxDebugSymbol::evxFunction;
        symbol.Offset = iOffset;
        symbol.Start = Position();
        symbol.End = INT32_MAX;
        m_pattDebug->AddSymbol(symbol, nullptr);
    }
    // The header word carries no stack adjustment.
    *pExecutable << m_OpCodeFunctionDefinition << cMaxStack << m_cAutoVarSpace;
    if (pBody != nullptr)
        pBody->Output(pExecutable, pErrors, iOffset + 3);
    if (pDeclaration != nullptr && !pDeclaration->IsPublic() && !pDeclaration->IsReferenced() &&
        pErrors != nullptr)
        BeginMessage(*pErrors, Position(), kWarnNotUsed)
            << CvxString(u"Function ") + Quoted(pDeclaration->strName()) +
                   CvxString(u" has been declared, but not used.")
            << CloseList;
    // The compile writes its code once, and nothing reads the body afterwards.
    if (pBody != nullptr && s_fReleaseBodies)
        delete pBody;
    return cBody + 3;
}

int32_t CvxParseFunctionDefinitionNoEmit::Output(CvxExecutableInterface* pExecutable,
                                                 CvxErrorInterface* pErrors, int32_t iOffset)
{
    const CvxParseDeclaration* pDeclaration = this->pDeclaration();
    if (pDeclaration != nullptr && !pDeclaration->IsPublic() && !pDeclaration->IsReferenced())
        return 0;
    return CvxParseFunctionDefinition::Output(pExecutable, pErrors, iOffset);
}

} // namespace Quillomere
