// Parse trees put together as the parser leaves them at the end of a program, for the tests of program
// output: the program with its body and body scope, the program scope of the statics with its leading int,
// functions with arguments, static variables and constants, and calls of the executor's natives.
#pragma once

#include "Hxl/Compiler/tests/compiler_fixture.h"

#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/statements.h"

#include "Executor/executorpoints.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{

class CvxProgramTree
{
public:
    explicit CvxProgramTree(CvxWorld* pWorld) : m_pProgram(std::make_unique<CvxParseProgram>(pWorld, 1))
    {
        CvxParseNode::SetProgramScope(nullptr);
        m_pBody = new CvxParseNode(1);
        m_pBody->LinkLastChild(m_pProgram.get());
        m_pBodyScope = new CvxParseScopeDefinition(nullptr, 1);
        m_pBodyScope->OwnDeclarations();
        m_pBodyScope->LinkLastChild(m_pProgram.get());
        auto* pStaticsDeclaration = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"Z")), 0, 1);
        m_pStatics = new CvxParseScopeDefinition(pStaticsDeclaration, 1);
        m_pStatics->OwnDeclarations();
        m_pStatics->LinkFirstChild(m_pBodyScope);
        m_pBodyScope->AddDeclaration(pStaticsDeclaration);
        auto* pLeading = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"I")), 0, 1);
        m_pLeading = new CvxParseConstantInt(pLeading, 0, 1);
        m_pStatics->AppendDefinition(pLeading);
    }

    CvxParseProgram& Program() const noexcept { return *m_pProgram; }
    CvxParseNode* Body() const noexcept { return m_pBody; }
    CvxParseScopeDefinition* Statics() const noexcept { return m_pStatics; }
    // The parser's count of the static bytes after the leading int.
    void SetLeading(int32_t cBytes) { m_pLeading->SetValue(cBytes); }

    // A function definition as the next statement of the body, its declaration last in the body scope, its
    // arguments ("name", "type") in a scope of their own below the body scope. The function's body node.
    CvxParseNode* Function(const char16_t* pszName, const char16_t* pszSignature, bool fPublic, int32_t iLine,
                           const std::vector<std::pair<const char16_t*, const char16_t*>>& aArguments = {})
    {
        auto* pDeclaration =
            new CvxParseDeclaration(CvxString(pszName), CvxTypeSig(CvxString(pszSignature)), 0, iLine);
        if (fPublic)
            pDeclaration->MakePublic();
        auto* pScopeDeclaration = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"Z")), 0, iLine);
        auto* pScope = new CvxParseScopeDefinition(pScopeDeclaration, iLine);
        pScope->OwnDeclarations();
        m_pBodyScope->AppendDefinition(pScopeDeclaration);
        auto* pFunction = new CvxParseFunctionDefinition(pDeclaration, pScope, iLine);
        auto* pBody = new CvxParseNode(iLine);
        pBody->LinkLastChild(pFunction);
        pFunction->LinkLastChild(m_pBody);
        AppendDeclaration(m_pBodyScope, pDeclaration);
        for (const auto& [pszArgument, pszType] : aArguments)
        {
            auto* pArgument =
                new CvxParseDeclaration(CvxString(pszArgument), CvxTypeSig(CvxString(pszType)), 0, iLine);
            pArgument->MakeArg();
            pArgument->MakeReferenced();
            new CvxParseVariableDefinition(pArgument, iLine);
            pScope->AppendDefinition(pArgument);
            m_aArguments.push_back(pArgument);
        }
        CvxParseVariableDefinition::AssignArgumentOffsets(pScope);
        return pBody;
    }
    // The argument declared under that name most recently.
    CvxParseDeclaration* Argument(const char16_t* pszName) const
    {
        for (auto it = m_aArguments.rbegin(); it != m_aArguments.rend(); ++it)
            if ((*it)->strName() == CvxString(pszName))
                return *it;
        return nullptr;
    }

    // A static variable of the program scope, public when asked.
    CvxParseDeclaration* Static(const char16_t* pszName, const char16_t* pszType, bool fPublic = false)
    {
        auto* pDeclaration =
            new CvxParseDeclaration(CvxString(pszName), CvxTypeSig(CvxString(pszType)), 0, 1);
        pDeclaration->MakeStatic();
        pDeclaration->MakeReferenced();
        if (fPublic)
            pDeclaration->MakePublic();
        new CvxParseVariableDefinition(pDeclaration, 1);
        m_pStatics->AppendDefinition(pDeclaration);
        return pDeclaration;
    }
    // A constant of the program scope.
    template <class TConstant, class TValue>
    TConstant* Constant(const char16_t* pszType, TValue value)
    {
        auto* pDeclaration = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(pszType)), 0, 1);
        auto* pConstant = new TConstant(pDeclaration, value, 1);
        m_pStatics->AppendDefinition(pDeclaration);
        return pConstant;
    }

    // A call of the executor's native "name@signature", typed by the signature given for the tree (the
    // executor's generic dereference has a signature of its own), with the arguments as its children.
    CvxParseFunctionNative* Native(const char16_t* pszName, const char16_t* pszExecutorSignature,
                                   const char16_t* pszTreeSignature, std::vector<CvxParseNode*> apArguments,
                                   int32_t iLine = 1)
    {
        m_aNativeDeclarations.push_back(std::make_unique<CvxParseDeclaration>(
            CvxString(pszName), CvxTypeSig(CvxString(pszTreeSignature)), 0, 0));
        auto* pCall = new CvxParseFunctionNative(
            m_aNativeDeclarations.back().get(),
            Opcode(CvxString(pszName) + CvxString(u"@") + CvxString(pszExecutorSignature)), iLine);
        for (CvxParseNode* pArgument : apArguments)
            pArgument->LinkLastChild(pCall);
        return pCall;
    }
    // The int value of an argument or variable reference.
    CvxParseFunctionNative* Read(CvxParseDeclaration* pVariable, int32_t iLine = 1)
    {
        return Native(u"reinterpret_cast<R>", u"(&&*)", u"(&i)i", {new CvxParseVariableRef(pVariable, iLine)},
                      iLine);
    }
    static CvxParseConstructReturn* Return(CvxParseNode* pBody, CvxParseNode* pValue = nullptr,
                                           int32_t iLine = 1)
    {
        auto* pReturn = new CvxParseConstructReturn(iLine);
        if (pValue != nullptr)
            pValue->LinkLastChild(pReturn);
        pReturn->LinkLastChild(pBody);
        return pReturn;
    }

    static int32_t Opcode(const CvxString& strName)
    {
        const auto* pEntry = dynamic_cast<const CvxRegistryName*>(
            CvxCore::Registry().Find(CvxString(ExecutorPaths::kOpcodePrefix) + strName));
        return pEntry != nullptr ? pEntry->ID() : -1;
    }

private:
    // Declarations go first in a list; this one goes last, as the parser's transfer leaves source order.
    static void AppendDeclaration(CvxParseScopeDefinition* pScope, CvxParseDeclaration* pDeclaration)
    {
        std::vector<CvxParseDeclaration*> apDeclarations;
        for (auto it = pScope->pDeclarations(); it.This() != nullptr; it.Next())
            apDeclarations.push_back(it.This());
        for (CvxParseDeclaration* p : apDeclarations)
            p->UnLink();
        pScope->AddDeclaration(pDeclaration);
        for (auto it = apDeclarations.rbegin(); it != apDeclarations.rend(); ++it)
            pScope->AddDeclaration(*it);
    }

    // The tree goes before the natives' declarations it refers to.
    std::vector<std::unique_ptr<CvxParseDeclaration>> m_aNativeDeclarations;
    std::unique_ptr<CvxParseProgram> m_pProgram;
    CvxParseNode* m_pBody;
    CvxParseScopeDefinition* m_pBodyScope;
    CvxParseScopeDefinition* m_pStatics;
    CvxParseConstantInt* m_pLeading;
    std::vector<CvxParseDeclaration*> m_aArguments;
};

} // namespace Quillomere::Test
