// Construction and destruction code: the calls attached to a scope's variables, the program's static
// constructor and destructor, and the functions synthesised for each struct.
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/statements.h"

#include "Core/model/errorlist.h"

#include <initializer_list>
#include <vector>

namespace Quillomere
{

namespace
{

void ReportUnknownSize(CvxErrorInterface* pErrors, int32_t iPosition, const char16_t* pszWhat,
                       const CvxParseDeclaration& declaration)
{
    if (pErrors == nullptr)
        return;
    *pErrors << OpenList << iPosition << CvxParseScopeDefinition::kErrorUnknownSize
             << CvxString(pszWhat) + CvxString(u" of variable \"") + declaration.strName() +
                    CvxString(u"\" uses a type with unknown size.")
             << CloseList;
}

// A new node for what the declaration stands for.
CvxParseNode* Use(const CvxParseDeclaration& declaration)
{
    const auto* pUsage = dynamic_cast<const CvxParseIDResolved*>(declaration.pUsage());
    return pUsage != nullptr ? pUsage->Clone() : nullptr;
}

// A call of the function of that name as the scopes find it, with the arguments in order; null when the
// name does not resolve or an argument is missing, the arguments deleted then.
CvxParseNode* Call(const char16_t* pszName, std::initializer_list<CvxParseNode*> arguments, int32_t iPosition)
{
    CvxParseNode* pCall = CvxScopePtr().Find(CvxString(pszName));
    bool fComplete = pCall != nullptr;
    for (CvxParseNode* pArgument : arguments)
        fComplete = fComplete && pArgument != nullptr;
    if (!fComplete)
    {
        delete pCall;
        for (CvxParseNode* pArgument : arguments)
            delete pArgument;
        return nullptr;
    }
    pCall->SetPosition(iPosition);
    for (CvxParseNode* pArgument : arguments)
        pArgument->LinkLastChild(pCall);
    return pCall;
}

// The synthesis works through a pointer to the object the argument refers to.
CvxParseNode* Cast(CvxParseNode* pValue, int32_t iPosition)
{
    return Call(u"reinterpret_cast<R>", {pValue}, iPosition);
}

void AppendStatement(CvxParseNode* pBody, CvxParseNode* pStatement)
{
    if (pStatement != nullptr)
        pStatement->LinkLastChild(pBody);
}

void PrependStatement(CvxParseNode* pBody, CvxParseNode* pStatement)
{
    if (pStatement != nullptr)
        pStatement->LinkFirstChild(pBody);
}

// One synthesised function under construction: its declaration, definition, body and own scope.
struct SvxSynthesised
{
    CvxParseDeclaration* pDeclaration = nullptr;
    CvxParseFunctionDefinition* pDefinition = nullptr;
    CvxParseScopeDefinition* pScope = nullptr;
    CvxParseNode* pBody = nullptr;

    // Declares the function and its anonymous scope first in the construction scope's list; the body and
    // then the scope are the definition's children.
    template <class TDefinition>
    static SvxSynthesised Begin(CvxParseScopeDefinition& construction, const CvxString& strName,
                                const CvxString& strSignature, CvxParseScopeDefinition* pScopeField,
                                int32_t iPosition)
    {
        SvxSynthesised function;
        auto* pScopeDeclaration =
            new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"Z")), 0, iPosition);
        construction.AddDeclaration(pScopeDeclaration);
        function.pScope = new CvxParseScopeDefinition(pScopeDeclaration, iPosition);
        function.pScope->OwnDeclarations();
        function.pDeclaration = new CvxParseDeclaration(strName, CvxTypeSig(strSignature), 0, iPosition);
        construction.AddDeclaration(function.pDeclaration);
        function.pDeclaration->SetUsage(new CvxParseFunctionLocal(function.pDeclaration, iPosition));
        function.pDefinition = new TDefinition(
            function.pDeclaration, pScopeField != nullptr ? pScopeField : function.pScope, iPosition);
        function.pBody = new CvxParseNode(iPosition);
        function.pBody->LinkLastChild(function.pDefinition);
        function.pScope->LinkLastChild(function.pDefinition);
        return function;
    }

    // An argument or a local of the function, referenced; its definition sits at the offset.
    CvxParseDeclaration* Variable(const char16_t* pszName, const CvxString& strSignature, int32_t iOffset,
                                  bool fArgument) const
    {
        const int32_t iPosition = pDefinition->Position();
        auto* pVariable = new CvxParseDeclaration(CvxString(pszName), CvxTypeSig(strSignature), 0, iPosition);
        auto* pVariableDefinition = new CvxParseVariableDefinition(pVariable, iPosition);
        pVariableDefinition->SetOffset(iOffset);
        pVariable->MakeReferenced();
        if (fArgument)
            pVariable->MakeArg();
        pVariable->SetUsage(new CvxParseVariableRef(pVariable, iPosition));
        pScope->AppendDefinition(pVariable);
        return pVariable;
    }

    // A call of this function with the argument.
    CvxParseNode* CallWith(CvxParseNode* pArgument) const
    {
        CvxParseNode* pCall = Use(*pDeclaration);
        if (pArgument != nullptr)
            pArgument->LinkLastChild(pCall);
        return pCall;
    }

    // Ends the body with a return; the function becomes the holder's first child.
    void Keep(CvxParseNode& holder) const
    {
        AppendStatement(pBody, new CvxParseConstructReturn(pDefinition->Position()));
        pDefinition->LinkFirstChild(&holder);
    }

    // A function with nothing to do leaves no trace in the construction scope.
    void Discard() const
    {
        CvxParseDeclaration* pScopeDeclaration = pScope->pDeclaration();
        delete pDefinition;
        for (CvxParseDeclaration* p : {pDeclaration, pScopeDeclaration})
        {
            CvxDeclarationList::Withdraw(p);
            delete p;
        }
    }
};

// The local scope of look-up for the span of a synthesis.
class CvxLocalScopeFor
{
public:
    explicit CvxLocalScopeFor(CvxParseScopeDefinition* pScope) : m_pSaved(CvxScopePtr::pLocalScope())
    {
        CvxScopePtr::SetLocalScope(pScope);
    }
    CvxLocalScopeFor(const CvxLocalScopeFor&) = delete;
    CvxLocalScopeFor& operator=(const CvxLocalScopeFor&) = delete;
    ~CvxLocalScopeFor() { CvxScopePtr::SetLocalScope(m_pSaved); }

private:
    CvxParseScopeDefinition* m_pSaved;
};

// "--Size >= 0": the loop over an array's elements from the last to the first.
CvxParseNode* CountDown(const CvxParseDeclaration& size, int32_t iPosition)
{
    return Call(u"operator>=",
                {Call(u"--operator", {Use(size)}, iPosition), new CvxParseLiteralInt(0, iPosition)},
                iPosition);
}

CvxParseNode* While(CvxParseNode* pCondition, CvxParseNode* pStatement, int32_t iPosition)
{
    if (pCondition == nullptr || pStatement == nullptr)
    {
        delete pCondition;
        delete pStatement;
        return nullptr;
    }
    auto* pWhile = new CvxParseConstructWhile(iPosition);
    pCondition->LinkLastChild(pWhile);
    pStatement->LinkLastChild(pWhile);
    return pWhile;
}

} // namespace

void CvxParseScopeDefinition::CreateConstructors(CvxErrorInterface* pErrors)
{
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
    {
        CvxParseDeclaration* pDeclaration = it.This();
        CvxParseNode* pCall = pDeclaration->pConstructor();
        if (pDeclaration->IsArg() || pDeclaration->pUsage() == nullptr || pCall == nullptr)
            continue;
        const int32_t cElements = pDeclaration->Sig().cElements();
        if (cElements == 0)
        {
            ReportUnknownSize(pErrors, Position(), u"Construction", *pDeclaration);
            continue;
        }
        if (cElements > 0)
            (new CvxParseLiteralInt(cElements, pCall->Position()))->LinkFirstChild(pCall);
        Use(*pDeclaration)->LinkFirstChild(pCall);
    }
}

void CvxParseScopeDefinition::CreateArgumentCopies(CvxParseNode* pStatements)
{
    if (pStatements == nullptr || m_fArgumentsCopied)
        return;
    m_fArgumentsCopied = true;
    // Prepended last to first, so that the copies stand in the arguments' order.
    std::vector<CvxParseDeclaration*> apValues;
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
    {
        const CvxString& strSig = it.This()->Sig().strText();
        if (it.This()->IsArg() && strSig.Length() == 2 && strSig[0] == u'&' &&
            CvxConstantString(u"sjxmgSJXMG").FindChar(strSig[1]) >= 0)
            apValues.push_back(it.This());
    }
    for (auto it = apValues.rbegin(); it != apValues.rend(); ++it)
        PrependStatement(pStatements, Call(u"@construct", {Use(**it), Use(**it)}, Position()));
}

void CvxParseScopeDefinition::CreateDestructors(CvxErrorInterface* pErrors)
{
    if (m_pDestructors != nullptr)
        return;
    m_pDestructors = std::make_unique<CvxParseNode>(Position());
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
    {
        const CvxParseDeclaration* pDeclaration = it.This();
        if (!pDeclaration->Sig().IsObject() || pDeclaration->pUsage() == nullptr)
            continue;
        CvxParseNode* pCall = CvxScopePtr().Find(CvxString(u"@destroy"));
        if (pCall == nullptr)
            continue;
        if (pDeclaration->Sig().cElements() == 0)
        {
            ReportUnknownSize(pErrors, Position(), u"Destruction", *pDeclaration);
            delete pCall;
            continue;
        }
        pCall->SetPosition(Position());
        Use(*pDeclaration)->LinkLastChild(pCall);
        pCall->LinkLastChild(m_pDestructors.get());
    }
}

void CvxParseScopeDefinition::BuildCDtors(CvxParseScopeDefinition* pConstruction, CvxErrorInterface* pErrors,
                                          CvxParseNode* pHolder)
{
    const CvxLocalScopeFor local(pConstruction);
    const int32_t iPosition = Position();
    const CvxString strSignature(u"()v");

    SvxSynthesised constructor = SvxSynthesised::Begin<CvxParseFunctionDefinition>(
        *pConstruction, CvxString(u"@construct"), strSignature, this, iPosition);
    constructor.pDeclaration->MakePublic();
    int32_t cStatics = 0;
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
    {
        CvxParseDeclaration* pDeclaration = it.This();
        if (!pDeclaration->IsStatic())
            continue;
        ++cStatics;
        CvxParseNode* pCall = pDeclaration->pConstructor();
        if (pCall == nullptr)
            continue;
        pCall->UnLink();
        const int32_t cElements = pDeclaration->Sig().cElements();
        if (cElements == 0)
        {
            // Without a size there is nothing to construct: the call would find no version to take it.
            ReportUnknownSize(pErrors, iPosition, u"Declaration", *pDeclaration);
            pDeclaration->SetConstructor(nullptr);
            delete pCall;
            continue;
        }
        AppendStatement(constructor.pBody, pCall);
        if (cElements > 0)
            (new CvxParseLiteralInt(cElements, iPosition))->LinkLastChild(pCall);
        if (CvxParseNode* pVariable = Use(*pDeclaration))
            pVariable->LinkFirstChild(pCall);
    }
    if (cStatics == 0)
        constructor.Discard();
    else
        constructor.Keep(*pHolder);

    SvxSynthesised destructor = SvxSynthesised::Begin<CvxParseFunctionDefinition>(
        *pConstruction, CvxString(u"@destroy"), strSignature, this, iPosition);
    destructor.pDeclaration->MakePublic();
    int32_t cObjects = 0;
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
    {
        const CvxParseDeclaration* pDeclaration = it.This();
        if (!pDeclaration->IsStatic() || !pDeclaration->Sig().IsObject())
            continue;
        ++cObjects;
        // Each goes first: the statics are destroyed in the reverse of their order.
        PrependStatement(destructor.pBody, Call(u"@destroy", {Use(*pDeclaration)}, iPosition));
    }
    if (cObjects == 0)
        destructor.Discard();
    else
        destructor.Keep(*pHolder);
}

void CvxParseStructDefinition::BuildCDtors(CvxParseScopeDefinition* pConstruction, CvxErrorInterface* pErrors,
                                           CvxParseNode* pHolder)
{
    CvxParseDeclaration* pStruct = pDeclaration();
    if (pStruct == nullptr)
        return;
    const CvxLocalScopeFor local(pConstruction);
    const int32_t iPosition = Position();
    const CvxString strType = CvxString(u"o") + pStruct->strName() + pStruct->Sig().strText();
    const CvxString strReference = CvxString(u"&") + strType;
    const CvxString strArray = CvxString(u"&[") + strType;
    const int32_t cBytes = pStruct->Sig().Size(nullptr);
    const auto Member = [iPosition](const CvxParseDeclaration& argument, const CvxParseDeclaration& member) {
        return Call(u"operator.", {Cast(Use(argument), iPosition), Use(member)}, iPosition);
    };
    const auto Element = [iPosition](const CvxParseDeclaration& array, const CvxParseDeclaration& index) {
        return Call(u"operator[]", {Cast(Use(array), iPosition), Use(index)}, iPosition);
    };
    const auto Begin = [&](const char16_t* pszName, const CvxString& strArguments)
    {
        return SvxSynthesised::Begin<CvxParseFunctionDefinitionNoEmit>(
            *pConstruction, CvxString(pszName), CvxString(u"(") + strArguments + CvxString(u")v"), nullptr,
            iPosition);
    };

    // 1: the object, then its object members, in order.
    const SvxSynthesised single = Begin(u"@construct", strReference);
    const CvxParseDeclaration* pArg = single.Variable(u"Arg", CvxString(u"&") + strReference, -24, true);
    AppendStatement(single.pBody,
                    Call(u"@construct_struct_object",
                         {Cast(Use(*pArg), iPosition), new CvxParseLiteralInt(cBytes, iPosition)},
                         iPosition));
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
    {
        const CvxParseDeclaration* pMember = it.This();
        if (!pMember->Sig().IsObject())
            continue;
        const int32_t cElements = pMember->Sig().cElements();
        if (cElements == 0)
        {
            // As for a static variable: nothing of an unknown size is constructed.
            ReportUnknownSize(pErrors, iPosition, u"Declaration", *pMember);
            continue;
        }
        CvxParseNode* pCall = Call(u"@construct", {Member(*pArg, *pMember)}, iPosition);
        if (pCall == nullptr)
            continue;
        if (cElements > 0)
            (new CvxParseLiteralInt(cElements, iPosition))->LinkLastChild(pCall);
        AppendStatement(single.pBody, pCall);
    }

    // 2: the object members in reverse order, then the object.
    const SvxSynthesised destroy = Begin(u"@destroy", strReference);
    pArg = destroy.Variable(u"Arg", CvxString(u"&") + strReference, -24, true);
    int32_t cObjects = 0;
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
    {
        const CvxParseDeclaration* pMember = it.This();
        if (!pMember->Sig().IsObject())
            continue;
        ++cObjects;
        PrependStatement(destroy.pBody, Call(u"@destroy", {Member(*pArg, *pMember)}, iPosition));
    }
    AppendStatement(destroy.pBody, Call(u"@destroy_object", {Use(*pArg)}, iPosition));

    // 4: the elements from the last to the first.
    const SvxSynthesised constructArray = Begin(u"@construct", strArray + CvxString(u",i"));
    const CvxParseDeclaration* pArray =
        constructArray.Variable(u"Array", CvxString(u"&") + strArray, -28, true);
    const CvxParseDeclaration* pSize = constructArray.Variable(u"Size", CvxString(u"&i"), -24, true);
    AppendStatement(constructArray.pBody, Call(u"@construct_array_object",
                                               {Cast(Use(*pArray), iPosition), Use(*pSize)}, iPosition));
    AppendStatement(constructArray.pBody, While(CountDown(*pSize, iPosition),
                                                single.CallWith(Element(*pArray, *pSize)), iPosition));

    single.Keep(*pHolder);
    constructArray.Keep(*pHolder);
    if (cObjects == 0)
    {
        // Nothing of the object needs releasing but the object, which the generic functions do.
        destroy.Discard();
        return;
    }
    destroy.Keep(*pHolder);

    // 3: a dropped value is released through the destructor.
    const SvxSynthesised drop = Begin(u"@drop", strType);
    pArg = drop.Variable(u"Arg", strReference, -24, true);
    AppendStatement(drop.pBody, destroy.CallWith(Use(*pArg)));
    drop.Keep(*pHolder);

    // 5: the elements from the last to the first, then the array.
    const SvxSynthesised destroyArray = Begin(u"@destroy", strArray);
    destroyArray.pDefinition->SetAutoVarSpace(4);
    pArray = destroyArray.Variable(u"Array", CvxString(u"&") + strArray, -24, true);
    pSize = destroyArray.Variable(u"Size", CvxString(u"&i"), 0, false);
    AppendStatement(destroyArray.pBody,
                    Call(u"operator=",
                         {Use(*pSize), Call(u"length", {Cast(Use(*pArray), iPosition)}, iPosition)},
                         iPosition));
    AppendStatement(destroyArray.pBody, While(CountDown(*pSize, iPosition),
                                              destroy.CallWith(Element(*pArray, *pSize)), iPosition));
    AppendStatement(destroyArray.pBody, Call(u"@destroy_object", {Use(*pArray)}, iPosition));
    destroyArray.Keep(*pHolder);
}

} // namespace Quillomere
