// CvxHXLParser: the parse around the generated grammar tables, its values and its syntax messages.
#include "Hxl/Compiler/parser.h"

#include "Hxl/Compiler/compile.h"
#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scanner.h"
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/statements.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include "Core/model/errorlist.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace Quillomere
{

namespace
{

// The parser generator's texts and ours; format texts keep their %s.
struct SvxGenericText
{
    // GenericText compares this text whole with strcmp, so one differing character or %s means the
    // row is never chosen.
    const char* pszGenerator;
    const char* pszOurs;
};

// The two texts of a row need the same %s in the same order, because the replacement is handed
// back in place of the generator's format before names are filled in. A generator text without a
// row passes through GenericText unchanged.
constexpr SvxGenericText kGenericTexts[] = {
    {"syntax error", "parse error"},
    {"syntax error, unexpected %s", "parse error, unexpected %s"},
    {"syntax error, unexpected %s, expecting %s", "parse error, unexpected %s, expecting %s"},
    {"syntax error, unexpected %s, expecting %s or %s", "parse error, unexpected %s, expecting %s or %s"},
    {"syntax error, unexpected %s, expecting %s or %s or %s",
     "parse error, unexpected %s, expecting %s or %s or %s"},
    {"syntax error, unexpected %s, expecting %s or %s or %s or %s",
     "parse error, unexpected %s, expecting %s or %s or %s or %s"},
    {"memory exhausted", "parser stack overflow"},
};

} // namespace

namespace
{

// Gives null both when there is no registry and when Find has nothing at the path, so a caller has
// to cope with a missing entry.
CvxRegistryEntry* RegistryEntry(const char16_t* pszPath)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    return pRegistry != nullptr ? pRegistry->Find(CvxString(pszPath)) : nullptr;
}

} // namespace

// Builds the scopes that hold declarations while the grammar runs and then publishes them in
// static members of CvxScopePtr and CvxParseNode. Those statics are shared by the whole process:
// constructing a second parser replaces what the first one published. New declarations gather in
// m_pPending until a block, struct, function or the program takes them over with TransferFrom.
CvxHXLParser::CvxHXLParser(CvxHXLScanner& scanner, CvxErrorInterface& errors, CvxWorld* pWorld)
    : m_scanner(scanner), m_errors(errors), m_pWorld(pWorld),
      m_pPending(std::make_unique<CvxParseScopeDefinition>(nullptr, 0)),
      m_pConstructionCode(std::make_unique<CvxParseNode>(0)),
      m_pDropped(std::make_unique<CvxParseScopeDefinition>(nullptr, 0)),
      m_pProgramDeclaration(
          std::make_unique<CvxParseDeclaration>(CvxString(), CvxTypeSig(CvxConstantString(u"Z")), 0, 0)),
      m_pProgramScope(std::make_unique<CvxParseScopeDefinition>(m_pProgramDeclaration.get(), 0)),
      m_pSpareDeclaration(
          std::make_unique<CvxParseDeclaration>(CvxString(), CvxTypeSig(CvxConstantString(u"Z")), 0, 0)),
      m_pSpareScope(std::make_unique<CvxParseScopeDefinition>(m_pSpareDeclaration.get(), 0))
{
    // Declarations that no program took go with the parser, after the tree that refers to them.
    m_pPending->OwnDeclarations();
    m_pProgramScope->OwnDeclarations();
    m_pDropped->OwnDeclarations();
    // The construction scope is kept as a plain pointer beside the owned ones. ConstructDeclared
    // looks up @construct with this scope as the local one, and BuildCDtors receives it for
    // structs and for statics; AcceptProgram finally moves its declarations into the program body.
    m_pConstruction =
        NewOwningScope(new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxConstantString(u"Z")), 0, 0), 0);
    m_pPending->AppendDefinition(m_pConstruction->pDeclaration());
    // The cast gives null when the entry is missing or is not a native scope. Null goes on to
    // SetStaticScopes, and m_pNativeScope below then becomes an empty scope pointer.
    auto* pNative = dynamic_cast<CvxRegistryHXLScope*>(RegistryEntry(RegistryPaths::kHxlCompilerNativeScope));
    // The first argument is the local scope, so names are looked up among the pending declarations
    // from the start.
    CvxScopePtr::SetStaticScopes(m_pPending.get(), pNative, RegistryEntry(RegistryPaths::kPublicSymbols),
                                 RegistryEntry(u"Interfaces"));
    CvxParseNode::m_pNativeScope = pNative != nullptr ? CvxScopePtr(pNative) : CvxScopePtr();
    CvxParseNode::SetWorld(pWorld);
    CvxParseNode::SetProgramScope(m_pProgramScope.get());
}

// Takes down what the constructor published, then deletes the tree, the construction code and the
// scopes in that order. The explicit resets are needed because members would otherwise go in the
// reverse of their declaration order in the class. After AcceptProgram the construction code,
// program scope and program declaration were released to the tree, so resetting them does nothing.
CvxHXLParser::~CvxHXLParser()
{
    // This has to come first: DiscardValue moves structs and declarations into m_pDropped, which
    // must still exist.
    DiscardValue(&m_valCurrent);
    // Nothing published may outlive the parse.
    if (CvxParseNode::m_pProgramScope == m_pProgramScope.get() ||
        (pProgram() != nullptr && CvxParseNode::m_pProgBelongs == static_cast<CvxParseNode*>(pProgram())))
        CvxParseNode::SetProgramScope(nullptr);
    // With no program both sides may be null, and then the assignment changes nothing.
    if (CvxParseNode::m_pProgBelongs == static_cast<CvxParseNode*>(pProgram()))
        CvxParseNode::m_pProgBelongs = nullptr;
    // Either scope can be the local one at this point: ConstructDeclared switches between them,
    // and AcceptProgram ends on the construction scope. A local scope that belongs to someone else
    // is left alone.
    if (CvxScopePtr::pLocalScope() == m_pPending.get() || CvxScopePtr::pLocalScope() == m_pConstruction)
        CvxScopePtr::SetStaticScopes(nullptr, nullptr, nullptr, nullptr);
    // What the program took is deleted with it.
    // The tree refers to the declarations that the parser's scopes still hold, so it goes first, and the
    // construction code, which refers to the construction scope's, before that scope.
    while (CvxDAGNode* pNode = m_root.Child())
        delete pNode;
    m_pConstructionCode.reset();
    m_pDropped.reset();
    m_pProgramScope.reset();
    // The scope was built on a plain pointer to this declaration, so the declaration goes after
    // it.
    m_pProgramDeclaration.reset();
}

int32_t CvxHXLParser::Parse()
{
    return RunGrammar();
}

// Drops the text that GenericError passes in, so a generic error leaves its trace in m_cErrors
// alone. Messages with a code and a line go through Message instead.
void CvxHXLParser::Error(CvxString) {}

int32_t CvxHXLParser::Scan()
{
    return m_scanner.Scan();
}

namespace
{

// The scopes in the subtree, outermost first; a struct is listed without the scopes inside it.
void CollectScopes(CvxParseNode* pNode, std::vector<CvxParseScopeDefinition*>* pScopes)
{
    if (CvxParseScopeDefinition* pScope = pNode->AsScope())
    {
        pScopes->push_back(pScope);
        // DiscardValue moves a struct into m_pDropped whole, with the scopes inside it. Listing
        // those inner scopes as well would strip them of declarations they are meant to keep.
        if (dynamic_cast<CvxParseStructDefinition*>(pScope) != nullptr)
            return;
    }
    for (CvxChildIterator<CvxParseNode> it(pNode); it.This() != nullptr; it.Next())
        CollectScopes(it.This(), pScopes);
}

} // namespace

// Deletes a value's subtree but first rescues what other nodes may still refer to. Structs move to
// m_pDropped with their declarations, and other scopes hand over their declarations. The node
// pointer is null afterwards, so discarding a value again, or one that AdoptLast has already
// emptied, does nothing.
void CvxHXLParser::DiscardValue(SvxParserLValue* pValue)
{
    if (pValue->pNode == nullptr)
        return;
    // The construction code refers to a struct's members, so a dropped struct stays, with its declaration,
    // until that code goes. A dropped scope's declarations stay too: a function defined in it may have taken
    // over the pending declaration of a prototype or of an enclosing function of the same signature, which
    // the statements kept refer to.
    std::vector<CvxParseScopeDefinition*> aScopes;
    CollectScopes(pValue->pNode, &aScopes);
    for (CvxParseScopeDefinition* pScope : aScopes)
    {
        auto* pStruct = dynamic_cast<CvxParseStructDefinition*>(pScope);
        if (pStruct == nullptr)
        {
            // The scope node itself is still deleted below with the rest of the subtree; its
            // declarations are what outlives it.
            pScope->HandOverDeclarations(m_pDropped.get());
            continue;
        }
        // When the struct is the root of the value, the delete below must not reach it, since
        // m_pDropped holds it from here on. Deleting the null pointer is then a no-op.
        if (pStruct == pValue->pNode)
            pValue->pNode = nullptr;
        pStruct->UnLink();
        pStruct->LinkLastChild(m_pDropped.get());
        if (CvxParseDeclaration* pDeclaration = pStruct->pDeclaration())
        {
            // The declaration leaves the list that holds it before m_pDropped takes it, so that
            // two scopes do not both hold it. For a struct from DefineStruct that list starts out
            // as the pending scope's.
            CvxDeclarationList::Withdraw(pDeclaration);
            m_pDropped->AddDeclaration(pDeclaration);
        }
    }
    delete pValue->pNode;
    pValue->pNode = nullptr;
}

// Moves ownership of the node to the caller. Without clearing the member, the destructor would
// discard a node that the caller already holds.
SvxParserLValue CvxHXLParser::TakeCurrentValue() noexcept
{
    const SvxParserLValue value = m_valCurrent;
    m_valCurrent.pNode = nullptr;
    return value;
}

// Looks a name up in the scope that the preceding qualifier set, or in the default scope. The
// caller owns the node it gets back, or receives null when the name is unknown.
CvxParseNode* CvxHXLParser::LookupScanName(const CvxConstantString& strName, int32_t iLine)
{
    const CvxScopePtr scope = m_nextNameScope;
    // The scope serves for one look-up. In "a.b + c", MemberAccess sets it for b, and it must be
    // empty again by the time c is looked up. Operators found through LookupFunction use it up in
    // the same way, so a method that sets it has to do so after its own look-ups.
    m_nextNameScope = CvxScopePtr();
    CvxParseIDResolved* pFound = scope.Find(strName);
    if (pFound != nullptr)
        pFound->SetPosition(iLine);
    return pFound;
}

// Assembles the finished tree. The program node ends with two children, the statement list and
// then the body scope; the construction code is the last child of the list, and the statics scope
// hangs below the body with the size constant as its first child. The order of the steps matters,
// because TransferFrom and BuildCDtors work on what has been linked and collected by then.
void CvxHXLParser::AcceptProgram(SvxParserLValue* pStatements, SvxParserLValue* pEnd)
{
    const int32_t iEndLine = pEnd->iLine;
    DiscardValue(pEnd);
    // An empty program still gets a list node, since the steps below link it without asking.
    CvxParseNode* pList = pStatements->pNode != nullptr ? pStatements->pNode : new CvxParseNode(0);
    pStatements->pNode = nullptr;

    auto* pProgram = new CvxParseProgram(m_pWorld, pStatements->iLine);
    // The destructor compares this pointer with its own program to decide whether the published
    // state is still this parser's.
    CvxParseNode::m_pProgBelongs = pProgram;
    pProgram->LinkFirstChild(&m_root);
    CvxParseScopeDefinition* pBody = NewOwningScope(nullptr, iEndLine);
    pBody->LinkFirstChild(pProgram);
    // The list stands below the body just while the body takes over the pending declarations;
    // further down it moves to the front of the program.
    pList->LinkLastChild(pBody);

    // From here the statics scope has no owner until it is linked below the body, so nothing in
    // between may return early.
    CvxParseScopeDefinition* pStatics = m_pProgramScope.release();
    pBody->TransferFrom(m_pPending.get(), &m_errors);
    // The statics leave the body for their own scope before BuildCDtors runs on that scope.
    // Sweeping later would leave BuildCDtors without them.
    pBody->SweepStatics(pStatics);
    pStatics->BuildCDtors(m_pConstruction, &m_errors, m_pConstructionCode.get());

    // The construction code follows the statements.
    CvxParseNode* pHolder = m_pConstructionCode.release();
    // The code was written against declarations in the construction scope, so it hangs below the
    // body while the body takes those over, just as the statements did before.
    pHolder->LinkLastChild(pBody);
    pBody->TransferFrom(m_pConstruction, &m_errors);
    pHolder->UnLink();
    pList->UnLink();
    // Linking as the first child puts the statements ahead of the body scope, which is already a
    // child of the program.
    pList->LinkFirstChild(pProgram);
    pHolder->LinkLastChild(pList);

    pBody->AddDeclaration(m_pProgramDeclaration.release());
    pStatics->LinkFirstChild(pBody);

    // The static data begins with the size of the statics after it.
    auto* pSizeDeclaration =
        new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxConstantString(u"I")), 0, iEndLine);
    auto* pSize = new CvxParseConstantInt(pSizeDeclaration, 0, iEndLine);
    pStatics->AddDeclaration(pSizeDeclaration);
    pSize->LinkFirstChild(pStatics);
    // The offsets start at 0 and count the size word itself, which is 4 bytes, hence the
    // subtraction. With one further 4-byte static the call returns 8 and the stored size is 4;
    // with no statics it is 0. A declaration added to the scope after this line would not be
    // counted.
    pSize->SetValue(pStatics->AssignStaticOffsets(0) - 4);

    CvxParseNode::SetProgramScope(pStatics);
    CvxScopePtr::SetLocalScope(m_pConstruction);
}

// Returns a plain pointer: the caller has to link the scope into a tree or keep it. The
// declaration may be null, as for the program body.
CvxParseScopeDefinition* CvxHXLParser::NewOwningScope(CvxParseDeclaration* pDeclaration, int32_t iLine)
{
    auto* pScope = new CvxParseScopeDefinition(pDeclaration, iLine);
    pScope->OwnDeclarations();
    return pScope;
}

SvxParserLValue CvxHXLParser::NewValue(CvxParseNode* pNode, int32_t iLine)
{
    return SvxParserLValue{iLine, pNode};
}

// Moves the child below the parent as its last child, or deletes it when there is no parent or it
// is nested too deep. In each case the child's node pointer is null afterwards, so a caller that
// still needs the node must copy the pointer first and be sure that it was not refused.
void CvxHXLParser::AdoptLast(SvxParserLValue* pParent, SvxParserLValue* pChild)
{
    if (pChild->pNode == nullptr)
        return;
    if (pParent->pNode == nullptr || pChild->iDepth >= kMaxNesting)
    {
        // A missing parent is dropped without a word; just the depth limit is reported here.
        if (pParent->pNode != nullptr)
            ReportTooDeep(pChild->iLine);
        delete pChild->pNode;
        pChild->pNode = nullptr;
        return;
    }
    pChild->pNode->LinkLastChild(pParent->pNode);
    pChild->pNode = nullptr;
    // A value's depth is the number of levels below its node. A parent at 0 that adopts a child of
    // depth 3 becomes 4, and adopting a child of depth 1 afterwards leaves it at 4.
    pParent->iDepth = std::max(pParent->iDepth, pChild->iDepth + 1);
}

// Removes what lies more than cMaxDepth levels below pTop and tells whether anything went. With a
// limit of 2, pTop, its children and its grandchildren stay and the next level is cut. The walk
// keeps its own stack, so a very deep tree cannot exhaust the call stack.
bool CvxHXLParser::CutTooDeep(CvxParseNode* pTop, int32_t cMaxDepth)
{
    if (pTop == nullptr)
        return false;
    std::vector<std::pair<CvxParseNode*, int32_t>> aPending{{pTop, 0}};
    // Cutting waits until the walk is over, because unlinking a child would disturb the iterator
    // standing on it. A cut child is not walked further, so its descendants are not listed
    // separately.
    std::vector<CvxParseNode*> apCut;
    while (!aPending.empty())
    {
        const auto [pNode, iDepth] = aPending.back();
        aPending.pop_back();
        for (IvxChildren it(pNode); it.This() != nullptr; it.Next())
        {
            auto* pChild = static_cast<CvxParseNode*>(it.This());
            if (iDepth + 1 > cMaxDepth)
                apCut.push_back(pChild);
            else
                aPending.emplace_back(pChild, iDepth + 1);
        }
    }
    for (CvxParseNode* pCut : apCut)
    {
        // The position has to be read before the node is deleted. With several cuts, the first one
        // alone produces a message.
        ReportTooDeep(pCut->Position());
        pCut->UnLink(pCut->Parent());
        // The core deletes a subtree without recursion, however deep it is.
        delete pCut;
    }
    return !apCut.empty();
}

// Reports the nesting limit once per parser and silences Message from then on.
void CvxHXLParser::ReportTooDeep(int32_t iLine)
{
    if (m_fTooDeep)
        return;
    Message(iLine > 0 ? iLine : m_scanner.Line(), kCompileFatal,
            CvxString(u"Expression or statement nested more than ") + Decimal(kMaxNesting) +
                CvxString(u" levels deep."));
    // Set after the message, not before: Message returns at once when this flag is set, and the
    // report itself would be lost.
    m_fTooDeep = true;
}

// Moves the arguments from their holder to the function in order, and deletes the holder. Without
// a function node the arguments are deleted one by one.
void CvxHXLParser::ApplyArguments(SvxParserLValue* pFunction, SvxParserLValue* pHolder)
{
    // No level is added, because the arguments sit directly below the function just as they sat
    // below the holder. An argument of depth 2 made the holder 3, and the function becomes at
    // least 3.
    if (pFunction->pNode != nullptr)
        pFunction->iDepth = std::max(pFunction->iDepth, pHolder->iDepth);
    if (pHolder->pNode != nullptr)
        while (CvxParseNode* pArgument = pHolder->pNode->Child())
        {
            // Unlinking makes the next argument the holder's first child, which is what moves the
            // loop on and ends it.
            pArgument->UnLink(pHolder->pNode);
            if (pFunction->pNode != nullptr)
                pArgument->LinkLastChild(pFunction->pNode);
            else
                delete pArgument;
        }
    DiscardValue(pHolder);
}

// Replaces the first literal by one holding both texts at the first one's position. If either
// value is not a string literal, the first stays as it is and the second is dropped.
void CvxHXLParser::JoinStrings(SvxParserLValue* pFirst, SvxParserLValue* pSecond)
{
    const auto* pLeft = dynamic_cast<const CvxParseLiteralString*>(pFirst->pNode);
    const auto* pRight = dynamic_cast<const CvxParseLiteralString*>(pSecond->pNode);
    if (pLeft != nullptr && pRight != nullptr)
    {
        // Both texts are read here, so the joined node has to exist before either operand is
        // discarded.
        auto* pJoined = new CvxParseLiteralString(pLeft->Value() + pRight->Value(), pLeft->Position());
        DiscardValue(pFirst);
        pFirst->pNode = pJoined;
    }
    DiscardValue(pSecond);
}

SvxParserLValue CvxHXLParser::TypeSpecifier(const char16_t* pszSig, int32_t iLine)
{
    return NewValue(new CvxParseTypeRef(CvxTypeSig(CvxConstantString(pszSig)), iLine), iLine);
}

void CvxHXLParser::Specify(SvxParserLValue* pSpecifier, void (CvxParseTypeRef::*pfnMake)())
{
    if (auto* pType = dynamic_cast<CvxParseTypeRef*>(pSpecifier->pNode))
        (pType->*pfnMake)();
}

// Turns a name that the look-up already resolved back into an unresolved one, so that it can be
// declared again, for example in an inner scope. The declaring methods cast for
// CvxParseIDUnresolved and would reject the resolved node.
void CvxHXLParser::Redeclare(SvxParserLValue* pName)
{
    const auto* pKnown = dynamic_cast<const CvxParseID*>(pName->pNode);
    if (pKnown == nullptr)
        return;
    // The name and position are copied out of the old node before it is deleted.
    auto* pNew = new CvxParseIDUnresolved(pKnown->Name(), pKnown->Position());
    delete pName->pNode;
    pName->pNode = pNew;
}

void CvxHXLParser::AppendDeclaratorType(SvxParserLValue* pDeclarator, const char16_t* pszText)
{
    if (auto* pName = dynamic_cast<CvxParseIDUnresolved*>(pDeclarator->pNode))
        pName->AppendType(CvxString(pszText));
}

// Creates the declaration and leaves it with the pending scope. Its signature is the prefix, the
// declarator's type and the specifier's type in that order: prefix "&", declarator "[5" and
// specifier "I" give "&[5I". The specifier must have a node, which both callers check first.
CvxParseDeclaration* CvxHXLParser::AddDeclared(const SvxParserLValue& specifier, CvxParseIDUnresolved& name,
                                               const CvxConstantString& strPrefix, bool fPublicIsStatic)
{
    const CvxTypeSig nameSig = name.Type();
    const CvxTypeSig specifierSig = specifier.pNode->Type();
    auto* pDeclaration = new CvxParseDeclaration(
        name.Name(), JoinedSig({&strPrefix, &nameSig.strText(), &specifierSig.strText()}), 0, 0);
    if (const auto* pType = dynamic_cast<const CvxParseTypeRef*>(specifier.pNode))
    {
        if (pType->IsPublic())
            pDeclaration->MakePublic();
        // A public variable is made static too, but a public type name is not, which is why
        // DeclareType passes false.
        if (pType->IsStatic() || (fPublicIsStatic && pType->IsPublic()))
            pDeclaration->MakeStatic();
    }
    m_pPending->AddDeclaration(pDeclaration);
    return pDeclaration;
}

SvxParserLValue CvxHXLParser::DeclareVariable(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator)
{
    return DeclareStorage(pSpecifier, pDeclarator, EvxStorage::Variable);
}

SvxParserLValue CvxHXLParser::DeclareArgument(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator)
{
    return DeclareStorage(pSpecifier, pDeclarator, EvxStorage::Argument);
}

// Shared by variables, arguments and struct members. It uses up both inputs on every path and
// returns a plain empty node instead of null when nothing could be declared, so the callers can
// link the result as usual.
SvxParserLValue CvxHXLParser::DeclareStorage(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator,
                                             EvxStorage eStorage)
{
    auto* pName = dynamic_cast<CvxParseIDUnresolved*>(pDeclarator->pNode);
    SvxParserLValue value = NewValue(nullptr, pDeclarator->iLine);
    if (pName == nullptr || pSpecifier->pNode == nullptr)
        value.pNode = new CvxParseNode(0);
    else if (pName->Type().IsFunction())
    {
        Message(pName->Position(), 30004, CvxString(u"This declaration should not be a function."));
        value.pNode = new CvxParseNode(0);
    }
    else
    {
        // Storage is not an argument's or a member's to choose: it is reported and left out.
        if (auto* pType = dynamic_cast<CvxParseTypeRef*>(pSpecifier->pNode);
            eStorage != EvxStorage::Variable && pType != nullptr && (pType->IsPublic() || pType->IsStatic()))
        {
            Message(pName->Position(), 20014,
                    CvxString(eStorage == EvxStorage::Argument
                                  ? u"Arguments may not be specified as static or public."
                                  : u"Struct and union members may not be specified as static or public."));
            // The new type reference keeps the type but not the public and static marks. It has to
            // replace the old one before AddDeclared runs, since that copies the marks to the
            // declaration.
            auto* pPlain = new CvxParseTypeRef(pType->Type(), pType->Position());
            delete pSpecifier->pNode;
            pSpecifier->pNode = pPlain;
        }
        CvxParseDeclaration* pDeclaration =
            AddDeclared(*pSpecifier, *pName, CvxConstantString(u"&"), eStorage == EvxStorage::Variable);
        if (eStorage == EvxStorage::Argument)
            pDeclaration->MakeArg();
        else if (eStorage == EvxStorage::Member)
        {
            // AddMemberVariable reports a variable that is not public. Members cannot be specified
            // as public in the source, so they are marked here.
            pDeclaration->MakeReferenced();
            pDeclaration->MakePublic();
        }
        else if (pDeclaration->Sig().Size(nullptr) == 0)
            Message(pName->Position(), 20003,
                    CvxString(u"Declaration of variable uses a type with unknown size."));
        value.pNode = new CvxParseVariableDefinition(pDeclaration, pName->Position());
        pDeclaration->SetUsage(new CvxParseVariableRef(pDeclaration, pName->Position()));
    }
    DiscardValue(pSpecifier);
    DiscardValue(pDeclarator);
    return value;
}

// The counter is shared by the whole process, so functions get different IDs across parsers and
// threads until it wraps. Relaxed order is enough because just the number itself must be unique.
// It counts unsigned, where overflow is well defined; the first value comes out as -104856832 and
// the next as -104856831.
int32_t CvxHXLParser::NextFunctionID() noexcept
{
    static std::atomic<uint32_t> s_idNext{0xF9C00300u};
    return static_cast<int32_t>(s_idNext.fetch_add(1, std::memory_order_relaxed));
}

// Declares a function, or finds the declaration it repeats, and returns a reference to it. The
// declarator is kept below that reference because the argument list hangs on it and DefineFunction
// needs those arguments.
SvxParserLValue CvxHXLParser::DeclareFunction(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator)
{
    auto* pName = dynamic_cast<CvxParseIDUnresolved*>(pDeclarator->pNode);
    SvxParserLValue value = NewValue(nullptr, pDeclarator->iLine);
    if (pName == nullptr || pSpecifier->pNode == nullptr || !pName->Type().IsFunction())
    {
        if (pName != nullptr)
            Message(pName->Position(), 30004, CvxString(u"This declaration should be a function."));
        value.pNode = new CvxParseNode(0);
        DiscardValue(pDeclarator);
    }
    else
    {
        // The declarator brings the bracketed arguments and the specifier the return type, so
        // "(I)" and "I" give "(I)I".
        const CvxTypeSig sig(pName->Type().strText() + pSpecifier->pNode->Type().strText());
        auto* pNew = new CvxParseDeclaration(pName->Name(), sig, NextFunctionID(), pName->Position());
        // A function with the same signature may already be pending, for example from a prototype.
        // The older declaration then comes back and pNew must not be used any further; the
        // comparison below keeps the older one's usage as it is.
        CvxParseDeclaration* pDeclaration = m_pPending->AddFunctionDeclaration(pNew);
        if (pDeclaration == pNew)
            pDeclaration->SetUsage(new CvxParseFunctionLocal(pDeclaration, pName->Position()));
        value.pNode = new CvxParseFunctionLocal(pDeclaration, pName->Position());
        if (const auto* pType = dynamic_cast<const CvxParseTypeRef*>(pSpecifier->pNode))
        {
            // The mark lands on the shared declaration, so it is enough that one of several
            // declarations of the function says public.
            if (pType->IsPublic())
                pDeclaration->MakePublic();
            if (pType->IsStatic())
                Message(pName->Position(), 20018,
                        CvxString(u"Function return values may not be declared static."));
        }
        AdoptLast(&value, pDeclarator);
    }
    DiscardValue(pSpecifier);
    return value;
}

void CvxHXLParser::AddArgument(SvxParserLValue* pList, SvxParserLValue* pArgument)
{
    AddToList(pList, pArgument, 1);
}

// Appends an item to a list whose node also gathers the items' types, joined by commas. The first
// iSkip characters of an item's type are left out. With iSkip 1, two items of type "&I" give
// "I,I"; with 0, as for struct members, they give "&I,&I".
void CvxHXLParser::AddToList(SvxParserLValue* pList, SvxParserLValue* pItem, int32_t iSkip)
{
    // The first item creates the list, so the grammar can start from an empty value.
    if (pList->pNode == nullptr)
        *pList = NewValue(new CvxParseTypeRef(CvxTypeSig(), 0), 0);
    auto* pType = dynamic_cast<CvxParseTypeRef*>(pList->pNode);
    if (pType != nullptr && pItem->pNode != nullptr)
    {
        const CvxTypeSig item = pItem->pNode->Type();
        // An item whose type is shorter than iSkip, such as an empty one, adds an empty text
        // instead of being cut out of range.
        const CvxConstantString strType =
            item.strText().Length() >= iSkip ? item.strText().Extract(iSkip) : CvxConstantString();
        if (pType->Type().strText().Length() > 0)
            pType->AppendType(CvxString(u",") + strType);
        else
            pType->AppendType(strType);
    }
    AdoptLast(pList, pItem);
}

// Puts the argument types in front of what the declarator already has and hangs the list below the
// declarator. A null list, or one without a node, means no arguments and gives "()".
void CvxHXLParser::PrependArguments(SvxParserLValue* pDeclarator, SvxParserLValue* pList)
{
    auto* pName = dynamic_cast<CvxParseIDUnresolved*>(pDeclarator->pNode);
    if (pName == nullptr)
    {
        if (pList != nullptr)
            DiscardValue(pList);
        return;
    }
    if (pList == nullptr || pList->pNode == nullptr)
    {
        pName->PrependType(CvxConstantString(u"()"));
        return;
    }
    const CvxTypeSig arguments = pList->pNode->Type();
    pName->PrependType(CvxConstantString(u"("), arguments.strText(), CvxConstantString(u")"));
    // This needs the list's node, so it has to run before AdoptLast takes that node away.
    CvxParseVariableDefinition::AssignArgumentOffsets(pList->pNode);
    AdoptLast(pDeclarator, pList);
}

SvxParserLValue CvxHXLParser::DeclareType(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator)
{
    auto* pName = dynamic_cast<CvxParseIDUnresolved*>(pDeclarator->pNode);
    SvxParserLValue value = NewValue(nullptr, pDeclarator->iLine);
    if (pName == nullptr || pSpecifier->pNode == nullptr)
        value.pNode = new CvxParseNode(0);
    else
    {
        CvxParseDeclaration* pDeclaration = AddDeclared(*pSpecifier, *pName, CvxString(), false);
        value.pNode = new CvxParseTypeDefinition(pDeclaration, pName->Position());
        pDeclaration->SetUsage(new CvxParseTypeRef(pDeclaration, pName->Position()));
    }
    DiscardValue(pSpecifier);
    DiscardValue(pDeclarator);
    return value;
}

// Wraps a declared variable in a call of @construct and records the call as the variable's
// constructor. pInitialiser is null when the source gives no initial value; otherwise it is used
// up on every path.
void CvxHXLParser::ConstructDeclared(SvxParserLValue* pDeclaration, SvxParserLValue* pInitialiser)
{
    auto* pDefinition = dynamic_cast<CvxParseVariableDefinition*>(pDeclaration->pNode);
    if (pDefinition == nullptr || pDefinition->pDeclaration() == nullptr)
    {
        if (pInitialiser != nullptr)
            DiscardValue(pInitialiser);
        return;
    }
    const int32_t iLine = pDefinition->Position();
    if (pInitialiser == nullptr && pDefinition->Type().IsConstant())
        Message(iLine, 20033, CvxString(u"Constant declarations require initialisation."));
    // @construct is looked up with the construction scope as the local one. The pending scope is
    // put back straight after, ahead of the null test, so that an early return does not leave
    // later names in the wrong scope.
    CvxScopePtr::SetLocalScope(m_pConstruction);
    CvxParseNode* pCall = LookupFunction(u"@construct", iLine);
    CvxScopePtr::SetLocalScope(m_pPending.get());
    if (pCall == nullptr)
    {
        if (pInitialiser != nullptr)
            DiscardValue(pInitialiser);
        return;
    }
    if (pInitialiser != nullptr)
    {
        SvxParserLValue call = NewValue(pCall, iLine);
        AdoptLast(&call, pInitialiser);
    }
    // The initialiser was adopted before, so linking the definition as first child makes it
    // operand one and the initialiser operand two. The caller's value still points to the
    // definition as well.
    pCall->LinkFirstChild(pDefinition);
    pDefinition->pDeclaration()->SetConstructor(pCall);
}

CvxParseNode* CvxHXLParser::LookupFunction(const char16_t* pszName, int32_t iLine)
{
    // The names are the grammar's literals: looked up as they stand, not copied for every operator.
    const CvxConstantString strName(pszName);
    CvxParseNode* pFound = LookupScanName(strName, iLine);
    // The caller gets null after this message and has to supply a node of its own, as DropValue,
    // CallOperator and MemberAccess do.
    if (pFound == nullptr)
        Message(iLine, 30004, CvxString(u"Cannot find the function \"") + strName + CvxString(u"\"."));
    return pFound;
}

void CvxHXLParser::Message(int32_t iLine, int32_t iCode, const CvxString& strText)
{
    // Once nesting was refused, what the parser meets in the incomplete tree is no news.
    if (m_fTooDeep)
        return;
    m_errors << OpenList << iLine << iCode << strText << CloseList;
}

// Lets one syntax message through per line. It compares with the latest error line alone, and
// DefineFunction reads the same field to mark a function that contains a syntax error.
bool CvxHXLParser::IsNewErrorLine()
{
    const int32_t iLine = m_scanner.Line();
    if (iLine == m_iLastErrorLine)
        return false;
    m_iLastErrorLine = iLine;
    return true;
}

void CvxHXLParser::SyntaxMessage(int32_t iCode, const char16_t* pszText)
{
    if (!IsNewErrorLine())
        return;
    Message(m_scanner.Line(), iCode, CvxString(pszText));
}

// Counts the error even though the text goes no further than Error.
void CvxHXLParser::GenericError(const char* pszText)
{
    ++m_cErrors;
    Error(CvxString(pszText));
}

// The result points either into the static table or to the argument itself, so the caller must not
// free it.
const char* CvxHXLParser::GenericText(const char* pszText)
{
    for (const SvxGenericText& text : kGenericTexts)
        if (std::strcmp(text.pszGenerator, pszText) == 0)
            return text.pszOurs;
    return pszText;
}

// --- declarations, definitions and the program ------------------------------------------------------------

SvxParserLValue CvxHXLParser::ScopeBlock(SvxParserLValue* pBlock)
{
    const int32_t iLine = pBlock->iLine;
    auto* pDeclaration = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxConstantString(u"Z")), 0, iLine);
    pDeclaration->MakeReferenced();
    CvxParseScopeDefinition* pScope = NewOwningScope(pDeclaration, iLine);
    // The block's statements stand inside its scope while it takes the declarations made in them. Statements
    // nested too deep for the block to hold are refused here, before the block keeps hold of them.
    SvxParserLValue scope = NewValue(pScope, iLine);
    // The block ends up two levels further down, below the scope and the construct node, so the
    // finished value has depth iDepth + 2. AdoptLast refuses a child from kMaxNesting on, and
    // checking here keeps it from deleting statements that pStatements still points to.
    if (pBlock->iDepth + 2 >= kMaxNesting && pBlock->pNode != nullptr)
    {
        ReportTooDeep(iLine);
        DiscardValue(pBlock);
    }
    // AdoptLast clears the block's pointer, so the node is remembered here for the move after the
    // transfer.
    CvxParseNode* pStatements = pBlock->pNode;
    AdoptLast(&scope, pBlock);
    pScope->TransferFrom(m_pPending.get(), &m_errors);
    SvxParserLValue value = NewValue(new CvxParseConstructScopeBlock(pDeclaration, iLine), iLine);
    if (pStatements != nullptr)
    {
        // With the declarations taken, the statements leave the scope. They become the first child
        // of the construct node, and the scope follows as the second.
        pStatements->UnLink();
        pStatements->LinkLastChild(value.pNode);
    }
    AdoptLast(&value, &scope);
    // The block's own declaration joins the pending scope after the transfer; added earlier, it
    // would have been taken into the very scope it declares.
    m_pPending->AddDeclaration(pDeclaration);
    return value;
}

SvxParserLValue CvxHXLParser::DropValue(SvxParserLValue* pExpression)
{
    const int32_t iLine = pExpression->iLine;
    CvxParseNode* pDrop = LookupFunction(u"@drop", iLine);
    // Without @drop an empty node takes its place, so callers still have something to link, and
    // the expression is discarded.
    SvxParserLValue value = NewValue(pDrop != nullptr ? pDrop : new CvxParseNode(iLine), iLine);
    if (pDrop != nullptr)
        AdoptLast(&value, pExpression);
    else
        DiscardValue(pExpression);
    return value;
}

// Builds a while loop from the parts: a plain node holds the first expression and the loop, and
// the loop holds the condition, the statement and the step. The condition and the step are null
// when the source leaves them out.
SvxParserLValue CvxHXLParser::ForLoop(const SvxParserLValue& forKeyword, SvxParserLValue* pFirst,
                                      SvxParserLValue* pCondition, SvxParserLValue* pThird,
                                      SvxParserLValue* pStatement)
{
    const int32_t iLine = forKeyword.iLine;
    SvxParserLValue value = NewValue(new CvxParseNode(iLine), iLine);
    AdoptLast(&value, pFirst);
    SvxParserLValue loop = NewValue(new CvxParseConstructWhile(iLine), iLine);
    if (pCondition != nullptr)
        AdoptLast(&loop, pCondition);
    else
    {
        // A missing condition becomes the constant 1, so "for (;;)" runs until something inside
        // leaves it.
        SvxParserLValue always = NewValue(new CvxParseLiteralInt(1, 0), 0);
        AdoptLast(&loop, &always);
    }
    AdoptLast(&loop, pStatement);
    if (pThird != nullptr)
    {
        // The step follows the statement inside the loop body, and its value goes through
        // DropValue because nothing uses it.
        SvxParserLValue step = DropValue(pThird);
        AdoptLast(&loop, &step);
    }
    AdoptLast(&value, &loop);
    return value;
}

// Joins a declared function with its body. The definition ends with two children: a scope block
// that contains the statements, and the scope with the arguments and locals, which ScopeQualifier
// later searches for. Both inputs are used up, also when the declaration had failed.
SvxParserLValue CvxHXLParser::DefineFunction(SvxParserLValue* pFunction, SvxParserLValue* pBody)
{
    const auto* pReference = dynamic_cast<const CvxParseFunctionLocal*>(pFunction->pNode);
    if (pReference == nullptr || pBody->pNode == nullptr)
    {
        // The declaration was reported; its body has nothing to belong to.
        DiscardValue(pFunction);
        DiscardValue(pBody);
        return NewValue(new CvxParseNode(0), 0);
    }
    const int32_t iLine = pFunction->iLine;
    CvxParseDeclaration* pFunctionDeclaration = pReference->pDeclaration();
    // "name@signature".
    const CvxConstantString strAt(u"@");
    // The signature keeps functions of the same name apart: f with "(I)I" gives the scope name
    // "f@(I)I".
    const std::u16string strScopeName =
        JoinedText({&pFunctionDeclaration->strName(), &strAt, &pFunctionDeclaration->Sig().strText()});
    auto* pScopeDeclaration = new CvxParseDeclaration(
        CvxConstantString(strScopeName.data(), static_cast<int32_t>(strScopeName.size())),
        CvxTypeSig(CvxConstantString(u"Z")), 0, iLine);
    CvxParseScopeDefinition* pScope = NewOwningScope(pScopeDeclaration, iLine);
    auto* pBlock = new CvxParseConstructScopeBlock(pScopeDeclaration, iLine);
    auto* pDefinition = new CvxParseFunctionDefinition(pFunctionDeclaration, pScope, iLine);
    // The body ends at the scanner's line: a syntax error from the function's first line on lies inside it.
    if (m_iLastErrorLine != 0 && m_iLastErrorLine >= iLine)
        pDefinition->MarkSyntaxErrors();

    // The arguments below the declarator and the locals in the body are the scope's.
    pScope->LinkFirstChild(pDefinition);
    CvxParseNode* pStatements = pBody->pNode;
    pBody->pNode = nullptr;
    pStatements->LinkLastChild(pScope);
    // Arguments were declared into the pending scope like locals. The reference with its argument
    // list therefore has to stand below the scope during the transfer, next to the statements.
    pFunction->pNode->LinkLastChild(pScope);
    pScope->TransferFrom(m_pPending.get(), &m_errors);
    // Runs after the transfer, when the scope holds its variables. The size is rounded up to a
    // multiple of 4: 5 becomes 8, and 8 stays 8.
    pDefinition->SetAutoVarSpace((pScope->AssignAutoOffsets(0) + 3) / 4 * 4);
    pStatements->UnLink();
    pFunction->pNode->UnLink();
    DiscardValue(pFunction);

    // Linked as first child, so the block comes ahead of the scope that is already there.
    pBlock->LinkFirstChild(pDefinition);
    pStatements->LinkFirstChild(pBlock);
    // Added after the scope has emptied the pending list, so that the enclosing scope takes this
    // declaration and not the function's own.
    m_pPending->AddDeclaration(pScopeDeclaration);
    return NewValue(pDefinition, iLine);
}

// Builds a struct from its name and member list. The member types in braces form its signature, so
// members "&I,&I" give "{&I,&I}". A missing name or list yields an empty node.
SvxParserLValue CvxHXLParser::DefineStruct(SvxParserLValue* pName, SvxParserLValue* pMembers)
{
    const auto* pStructName = dynamic_cast<const CvxParseID*>(pName->pNode);
    if (pStructName == nullptr || pMembers->pNode == nullptr)
    {
        DiscardValue(pName);
        DiscardValue(pMembers);
        return NewValue(new CvxParseNode(0), 0);
    }
    const CvxTypeSig members = pMembers->pNode->Type();
    auto* pDeclaration = new CvxParseDeclaration(
        pStructName->Name(), CvxTypeSig(CvxString(u"{") + members.strText() + CvxString(u"}")), 0,
        pStructName->Position());
    pDeclaration->SetUsage(new CvxParseStructRef(pDeclaration, pStructName->Position()));
    auto* pStruct = new CvxParseStructDefinition(pDeclaration, 0);
    pStruct->OwnDeclarations();

    // The members are taken while the struct stands in a tree of its own.
    CvxParseNode standIn(0);
    pStruct->LinkFirstChild(&standIn);
    SvxParserLValue value = NewValue(pStruct, 0);
    AdoptLast(&value, pMembers);
    pStruct->TransferFrom(m_pPending.get(), &m_errors);
    // The code built here refers to the struct's members and stays in m_pConstructionCode until
    // the program is accepted. That is why DiscardValue keeps a struct that the grammar drops
    // later.
    pStruct->BuildCDtors(m_pConstruction, &m_errors, m_pConstructionCode.get());
    pStruct->AssignAutoOffsets(0);
    m_pPending->AddDeclaration(pDeclaration);
    // The temporary parent lives on the stack, so the struct must be unlinked from it before this
    // method returns.
    pStruct->UnLink();
    DiscardValue(pName);
    return value;
}

// Turns a struct name into a type: "o", the name, then the signature, so S with "{&I}" becomes
// "oS{&I}". If the name does not refer to a scope, the type is left empty but the result is still
// a type reference.
SvxParserLValue CvxHXLParser::StructType(SvxParserLValue* pName)
{
    const auto* pScope = dynamic_cast<const CvxParseScopeRef*>(pName->pNode);
    const CvxParseDeclaration* pDeclaration = pScope != nullptr ? pScope->pDeclaration() : nullptr;
    const int32_t iLine = pName->pNode != nullptr ? pName->pNode->Position() : pName->iLine;
    const CvxTypeSig sig =
        pDeclaration != nullptr
            ? CvxTypeSig(CvxString(u"o") + pDeclaration->strName() + pDeclaration->Sig().strText())
            : CvxTypeSig();
    delete pName->pNode;
    pName->pNode = nullptr;
    return NewValue(new CvxParseTypeRef(sig, iLine), iLine);
}

SvxParserLValue CvxHXLParser::ErrorDeclarator()
{
    return NewValue(new CvxParseIDUnresolved(CvxString(u"Error"), 0), 0);
}

// Keeps just the argument types, as in "(I,I)", and discards the list with its nodes. Unlike
// PrependArguments, it adds them behind the declarator's type and assigns no offsets.
void CvxHXLParser::AppendArgumentsType(SvxParserLValue* pDeclarator, SvxParserLValue* pList)
{
    const CvxString strArguments = pList->pNode != nullptr ? pList->pNode->Type().strText() : CvxString();
    if (auto* pName = dynamic_cast<CvxParseIDUnresolved*>(pDeclarator->pNode))
        pName->AppendType(CvxString(u"(") + strArguments + CvxString(u")"));
    DiscardValue(pList);
}

namespace
{

// An int the compiler knows: an int literal (typed "I", or not typed at all yet).
bool IsConstantInt(CvxParseNode* pNode)
{
    if (pNode == nullptr)
        return false;
    const CvxTypeSig sig = pNode->Type();
    const CvxConstantString& strType = sig.strText();
    return strType == CvxConstantString(u"I") ||
           (strType.Length() == 0 && dynamic_cast<const CvxParseLiteralInt*>(pNode) != nullptr);
}

} // namespace

// Folds the dimension to a number and appends it to the declarator's type, so dimensions 2 and 3
// in turn give "[2[3". A dimension that is refused leaves "[" without a number.
void CvxHXLParser::AppendDimension(SvxParserLValue* pDeclarator, SvxParserLValue* pDimension)
{
    auto* pName = dynamic_cast<CvxParseIDUnresolved*>(pDeclarator->pNode);
    if (pName == nullptr || pDimension->pNode == nullptr)
    {
        DiscardValue(pDimension);
        return;
    }
    const int32_t iLine = pDimension->pNode->Position();
    // The dimension is checked and folded below the declarator, where it may replace itself.
    CutTooDeep(pDimension->pNode);
    pDimension->pNode->LinkFirstChild(pName);
    pDimension->pNode = nullptr;
    // Type checking gets no error list here; the messages about the dimension come from the tests
    // below. The child is fetched anew after each step because checking and folding may put a
    // different node in its place.
    pName->Child()->TypeCheck(nullptr);
    if (CvxParseNode* pChecked = pName->Child())
        pChecked->Optimise(nullptr);
    CvxParseNode* pResult = pName->Child();
    const auto* pValue = dynamic_cast<const CvxParseLiteralInt*>(pResult);
    pName->AppendType(CvxString(u"["));
    if (!IsConstantInt(pResult) || pValue == nullptr)
        Message(iLine, 20011, CvxString(u"Array indices must be constant."));
    else if (pValue->Value() < 0)
        Message(iLine, 20012, CvxString(u"Array indices must be positive."));
    else
        pName->AppendType(Decimal(pValue->Value()));
    // Deleting the folded node also takes it from below the declarator, which has to keep just the
    // type text.
    delete pResult;
}

SvxParserLValue CvxHXLParser::DeclareMember(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator)
{
    return DeclareStorage(pSpecifier, pDeclarator, EvxStorage::Member);
}

void CvxHXLParser::AddMember(SvxParserLValue* pList, SvxParserLValue* pMember)
{
    AddToList(pList, pMember, 0);
}

// --- expressions
// --------------------------------------------------------------------------------------------

namespace
{

CvxString QuotedName(const CvxConstantString& strName)
{
    return CvxString(u"\"") + strName + CvxString(u"\"");
}

// The line of a symbol: its node's, or its token's.
int32_t LineOf(const SvxParserLValue& value)
{
    return value.pNode != nullptr ? value.pNode->Position() : value.iLine;
}

// The member access or call as a name, when the look-up found one.
CvxParseID* AsID(const SvxParserLValue& value)
{
    return dynamic_cast<CvxParseID*>(value.pNode);
}

} // namespace

SvxParserLValue CvxHXLParser::DropOperands(int32_t iLine, std::initializer_list<SvxParserLValue*> operands)
{
    for (SvxParserLValue* pOperand : operands)
        DiscardValue(pOperand);
    return NewValue(new CvxParseNode(iLine), iLine);
}

// Builds a call of the named operator with the operands as children in the given order. The
// operator token and the operands are used up whether or not the function exists; if it does not,
// LookupFunction reports it and an empty node comes back.
SvxParserLValue CvxHXLParser::CallOperator(const char16_t* pszName, SvxParserLValue* pOperator,
                                           std::initializer_list<SvxParserLValue*> operands)
{
    const int32_t iLine = pOperator->iLine;
    DiscardValue(pOperator);
    CvxParseNode* pCall = LookupFunction(pszName, iLine);
    if (pCall == nullptr)
        return DropOperands(iLine, operands);
    SvxParserLValue value = NewValue(pCall, iLine);
    for (SvxParserLValue* pOperand : operands)
        AdoptLast(&value, pOperand);
    return value;
}

SvxParserLValue CvxHXLParser::IndexExpression(SvxParserLValue* pArray, SvxParserLValue* pBracket,
                                              SvxParserLValue* pIndex)
{
    // The description and kind are read now, because CallOperator takes the array's node away or
    // deletes it. They are then set on the result, so an indexed attribute is still known as one.
    const CvxParseID* pArrayID = AsID(*pArray);
    CvxRegistryEntry* pDescription = pArrayID != nullptr ? pArrayID->pAttrDescription() : nullptr;
    const int32_t iRefKind = pArrayID != nullptr ? pArrayID->RefKind() : 0;
    SvxParserLValue value = CallOperator(u"operator[]", pBracket, {pArray, pIndex});
    if (CvxParseID* pCall = AsID(value))
        pCall->SetAttrDescription(pDescription, iRefKind);
    return value;
}

SvxParserLValue CvxHXLParser::ThisReference(SvxParserLValue* pThis)
{
    const int32_t iLine = pThis->iLine;
    DiscardValue(pThis);
    static const CvxString s_strThis(u"this");
    SvxParserLValue value = NewValue(LookupScanName(s_strThis, iLine), iLine);
    // Outside a scope that declares it, the word is reported like an unknown name, but an
    // unresolved node is still returned for the surrounding expression.
    if (value.pNode == nullptr)
    {
        value.pNode = new CvxParseIDUnresolved(s_strThis, iLine);
        UnknownName(&value);
    }
    else if (CvxParseID* pReference = AsID(value))
        pReference->SetAttrDescription(RegistryEntry(u"Attributes"), CvxScopePtr::evxScopeAttrTypes);
    return value;
}

void CvxHXLParser::UnknownName(SvxParserLValue* pName)
{
    auto* pUnknown = dynamic_cast<CvxParseIDUnresolved*>(pName->pNode);
    if (pUnknown == nullptr)
        return;
    Message(pUnknown->Position(), kErrorUnrecognisedName,
            CvxString(u"Unrecognised name ") + QuotedName(pUnknown->Name()));
    // The name gets a type although nothing declares it, so the expression around it is not left
    // with an untyped operand.
    pUnknown->AppendType(CvxString(u"i"));
}

// Reports the name if it is still unresolved and then links it below the qualifier anyway, which
// keeps the tree whole.
void CvxHXLParser::NotAMember(SvxParserLValue* pQualifier, SvxParserLValue* pName)
{
    if (const auto* pUnknown = dynamic_cast<const CvxParseIDUnresolved*>(pName->pNode))
        Message(pUnknown->Position(), kErrorUnrecognisedName,
                QuotedName(pUnknown->Name()) + CvxString(u" is not a member of ") +
                    QuotedName(pQualifier->pNode != nullptr ? pQualifier->pNode->Scope().Name()
                                                            : CvxScopePtr().Name()) +
                    CvxString(u"."));
    AdoptLast(pQualifier, pName);
}

void CvxHXLParser::AddMemberType(SvxParserLValue* pMember, SvxParserLValue* pType, SvxParserLValue* pIndex)
{
    const CvxParseID* pReference = AsID(*pType);
    // The attribute description has to be copied before AdoptLast clears the type's node.
    if (CvxParseID* pAccess = AsID(*pMember); pAccess != nullptr && pReference != nullptr)
        pAccess->SetAttrDescription(pReference->pAttrDescription(), pReference->RefKind());
    AdoptLast(pMember, pType);
    if (pIndex != nullptr)
        AdoptLast(pMember, pIndex);
}

void CvxHXLParser::AddMemberProperty(SvxParserLValue* pMember, SvxParserLValue* pProperty)
{
    if (pMember->pNode != nullptr && pProperty->pNode != nullptr)
    {
        // The member access takes over the property's scope, so whatever asks the access for its
        // scope afterwards gets the property's.
        pMember->pNode->SetScope(pProperty->pNode->Scope());
        if (auto* pSet = dynamic_cast<CvxParseOverloadedFuncRef*>(pMember->pNode))
        {
            pSet->SetDeclaration(DeclarationOf(pProperty->pNode));
            const auto* pReference = dynamic_cast<const CvxParseAttrPropRef*>(pProperty->pNode);
            if (pReference != nullptr && pReference->pProperty() != nullptr &&
                pReference->pProperty()->Child() != nullptr)
                pSet->SetProperty(pReference->pProperty());
        }
    }
    AdoptLast(pMember, pProperty);
}

// Completes a member access with a variable. One that is not public is reported but still linked,
// so parsing goes on with a complete node.
void CvxHXLParser::AddMemberVariable(SvxParserLValue* pMember, SvxParserLValue* pVariable)
{
    const CvxParseDeclaration* pDeclaration = DeclarationOf(pVariable->pNode);
    if (pDeclaration != nullptr && !pDeclaration->IsPublic())
        Message(LineOf(*pVariable), kErrorNotPublic,
                CvxString(u"Variable ") + QuotedName(pDeclaration->strName()) +
                    CvxString(u" is not declared public."));
    if (auto* pSet = dynamic_cast<CvxParseOverloadedFuncRef*>(pMember->pNode))
        pSet->SetDeclaration(DeclarationOf(pVariable->pNode));
    AdoptLast(pMember, pVariable);
}

void CvxHXLParser::ReferVariable(SvxParserLValue* pVariable)
{
    if (CvxParseDeclaration* pDeclaration = DeclarationOf(pVariable->pNode))
        pDeclaration->MakeReferenced();
}

// Drops the qualifier, which has done its work once the name was looked up in its scope. pszKind
// opens the message, so "Variable" and x give: Variable "x" is not declared public.
void CvxHXLParser::QualifiedName(SvxParserLValue* pName, SvxParserLValue* pQualifier, const char16_t* pszKind)
{
    DiscardValue(pQualifier);
    const CvxParseDeclaration* pDeclaration = DeclarationOf(pName->pNode);
    if (pDeclaration != nullptr && !pDeclaration->IsPublic())
        Message(LineOf(*pName), kErrorNotPublic,
                CvxString(pszKind) + CvxString(u" ") + QuotedName(pDeclaration->strName()) +
                    CvxString(u" is not declared public."));
}

void CvxHXLParser::ObjectFirst(SvxParserLValue* pTarget, SvxParserLValue* pMember)
{
    if (pMember->pNode != nullptr && pTarget->pNode != nullptr)
        if (CvxParseNode* pObject = pMember->pNode->Child())
        {
            // MemberAccess put the object first below the access, so the first child is the
            // object. It moves to the front of the target's children, and the access node is then
            // deleted with what is left in it.
            pObject->UnLink(pMember->pNode);
            pObject->LinkFirstChild(pTarget->pNode);
        }
    delete pMember->pNode;
    pMember->pNode = nullptr;
}

// Prepares the look-up of a name inside a function's body. The value returned is a scope reference
// even on failure, but then it has no scope and the next name is looked up as usual.
SvxParserLValue CvxHXLParser::ScopeQualifier(SvxParserLValue* pFunction, SvxParserLValue* pDot)
{
    DiscardValue(pDot);
    const int32_t iLine = LineOf(*pFunction);
    SvxParserLValue value = NewValue(new CvxParseScopeRef(nullptr, iLine), iLine);
    if (const auto* pSet = dynamic_cast<const CvxParseOverloadedFuncRef*>(pFunction->pNode))
    {
        CvxParseDeclaration* pDeclaration = DeclarationOf(pSet->pOverload(0));
        const CvxString strScope = CvxString(u"Scope name ") + QuotedName(pSet->Name());
        // The qualifier carries just a name and no signature, so with two or more overloads there
        // is no telling whose body is meant.
        if (pSet->NumOverloads() > 1)
            Message(iLine, kErrorAmbiguousScope,
                    strScope +
                        CvxString(u" is ambiguous. There may be more than one function with the same name."));
        else if (pDeclaration == nullptr || pDeclaration->pDefinition() == nullptr)
            Message(iLine, kErrorIncompleteScope,
                    strScope + CvxString(u" is incomplete. There is no body for this function."));
        else
        {
            pDeclaration->MakeReferenced();
            // The function's definition holds the scope of its body among its children.
            CvxScopePtr scope;
            for (CvxChildIterator<CvxParseNode> it(pDeclaration->pDefinition()); it.This() != nullptr;
                 it.Next())
                if (auto* pBody = dynamic_cast<CvxParseScopeDefinition*>(it.This()))
                {
                    scope = CvxScopePtr(pBody);
                    break;
                }
            value.pNode->SetScope(scope);
            // LookupScanName uses this for the next name and clears it, so the name right after
            // the dot is searched in the body's scope.
            m_nextNameScope = scope;
        }
    }
    DiscardValue(pFunction);
    return value;
}

CvxScopePtr CvxHXLParser::AttributeTypesScope()
{
    return CvxScopePtr(RegistryEntry(u"Attributes"), CvxScopePtr::evxScopeAttrTypes);
}

SvxParserLValue CvxHXLParser::AttributeTypeIntroducer(SvxParserLValue* pDot)
{
    DiscardValue(pDot);
    SvxParserLValue value = NewValue(new CvxParseNode(0), 0);
    value.pNode->SetScope(AttributeTypesScope());
    // Sends the next name to the attribute types; the node returned keeps the same scope for later
    // use.
    m_nextNameScope = value.pNode->Scope();
    return value;
}

CvxScopePtr CvxHXLParser::StructScope(const CvxConstantString& strName)
{
    // The look-up returns a node that nobody links into a tree, so the unique_ptr deletes it on
    // return. The definition reached through the declaration lives on in the tree.
    std::unique_ptr<CvxParseIDResolved> pFound(CvxScopePtr().Find(strName));
    const CvxParseDeclaration* pDeclaration = DeclarationOf(pFound.get());
    if (pFound == nullptr || !pFound->Type().IsAggregate() || pDeclaration == nullptr)
        return CvxScopePtr();
    auto* pStruct = dynamic_cast<CvxParseScopeDefinition*>(pDeclaration->pDefinition());
    return pStruct != nullptr ? CvxScopePtr(pStruct) : CvxScopePtr();
}

// Chooses where the name after a dot is looked up, from the object's type. The kinds are tried in
// order: entity or attribute, user struct, attribute component, built-in value type. A type that
// matches none gives an empty scope, and no message comes from here except for a user type that is
// not a struct.
CvxScopePtr CvxHXLParser::MemberScope(const CvxTypeSig& type, int32_t iLine)
{
    if (type.IsEntity() || type.IsAttribute())
        return AttributeTypesScope();
    if (type.IsUser())
    {
        const CvxString strStruct = type.TypeName();
        const CvxScopePtr scope = StructScope(strStruct);
        if (scope.pPointer() == nullptr)
            Message(iLine, kErrorNotAStruct, QuotedName(strStruct) + CvxString(u" is not a struct."));
        return scope;
    }
    const CvxString& strType = type.strText();
    if (strType.Length() >= 2 && strType[0] == u'@' && strType[1] == u'%')
        return CvxScopePtr(RegistryEntry(u"AttributeComponents"), CvxScopePtr::evxScopeComponentTypes);
    // The built-in value types have their members in structs of the native scope.
    struct SvxBuiltinStruct
    {
        char16_t cLetter;
        const char16_t* pszStruct;
    };
    static constexpr SvxBuiltinStruct kStructs[] = {
        {u'j', u"vector"}, {u'g', u"color"}, {u'm', u"matrix"}, {u'x', u"vector2d"}};
    // A leading "&" is skipped to reach the type letter. An empty type, or "&" alone, has no
    // letter and returns before the index is used.
    const int32_t iLetter = strType.Length() > 0 && strType[0] == u'&' ? 1 : 0;
    if (iLetter >= strType.Length())
        return CvxScopePtr();
    // Setting this bit turns an upper-case letter into lower case, so "&J" and "j" both lead to
    // the vector struct.
    const char16_t cLetter = strType[iLetter] | 0x20;
    for (const SvxBuiltinStruct& builtin : kStructs)
        if (builtin.cLetter == cLetter)
            return StructScope(CvxString(builtin.pszStruct));
    return CvxScopePtr();
}

// Starts a member access: links the object below "operator.", checks its type at once and sets the
// scope for the member's name. The check cannot wait for the whole expression, because the next
// look-up depends on the object's type.
SvxParserLValue CvxHXLParser::MemberAccess(SvxParserLValue* pObject, SvxParserLValue* pDot)
{
    const int32_t iLine = pDot->iLine;
    DiscardValue(pDot);
    // This look-up would use up m_nextNameScope, so it has to come before that is set below.
    SvxParserLValue value = NewValue(LookupFunction(u"operator.", iLine), iLine);
    CvxParseNode* pChecked = pObject->pNode;
    if (value.pNode != nullptr && pObject->pNode != nullptr)
    {
        // The object stands below the operator before the check, so that a node replacing it is
        // found again through the operator's first child.
        pObject->pNode->LinkFirstChild(value.pNode);
        pObject->pNode = nullptr;
        pChecked = value.pNode->Child();
    }
    CvxScopePtr scope;
    if (pChecked != nullptr)
    {
        // Cutting comes before the check, so that the check works on a tree of limited depth. It
        // may also set m_fTooDeep, and then the check gets no error list, in line with Message
        // staying silent.
        CutTooDeep(pChecked);
        pChecked->TypeCheck(m_fTooDeep ? nullptr : &m_errors);
        // The check may have put another node in the object's place.
        if (value.pNode != nullptr)
            pChecked = value.pNode->Child();
        if (pChecked != nullptr)
            scope = MemberScope(pChecked->Type().ReturnType(), pChecked->Position());
    }
    // The object was checked even without the operator, so its scope is still known. An empty node
    // carries that scope on, and the object is discarded.
    if (value.pNode == nullptr)
    {
        DiscardValue(pObject);
        value.pNode = new CvxParseNode(iLine);
    }
    value.pNode->SetScope(scope);
    m_nextNameScope = scope;
    return value;
}

} // namespace Quillomere
