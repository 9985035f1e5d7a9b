// CvxHXLParser, the LALR(1) parser of HXL: it pulls tokens from its scanner, applies the grammar and reports
// the syntax messages of its error rules.
#pragma once

#include "Hxl/Compiler/parsenode.h"
#include "Hxl/Compiler/parservalue.h"

#include "Core/base/ustring.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace Quillomere
{

class CvxErrorInterface;
class CvxHXLScanner;
class CvxParseScopeDefinition;
class CvxParseTypeRef;
class CvxWorld;

class CvxHXLParser
{
public:
    // Parse's answers.
    enum EvxParseResult : int32_t
    {
        evxParseAccepted = 0,
        // Error recovery reached the end of the tokens or the bottom of the stack.
        evxParseAbandoned = 1,
        // The stacks would exceed 10000 entries.
        evxParseStackOverflow = 2,
    };

    CvxHXLParser(CvxHXLScanner& scanner, CvxErrorInterface& errors, CvxWorld* pWorld);
    CvxHXLParser(const CvxHXLParser&) = delete;
    CvxHXLParser& operator=(const CvxHXLParser&) = delete;
    virtual ~CvxHXLParser();

    // Parses the whole source once.
    int32_t Parse();

    // Receives the generic syntax-error text; the messages users see come from the error rules.
    virtual void Error(CvxString strText);
    // The scanner's next token.
    virtual int32_t Scan();
    // Deletes the value's node and forgets it.
    virtual void DiscardValue(SvxParserLValue* pValue);

    // --- what the scanner uses ----------------------------------------------------------------------------
    // The value of the token being returned; the scanner fills it and the grammar takes it.
    SvxParserLValue& CurrentValue() noexcept { return m_valCurrent; }
    SvxParserLValue TakeCurrentValue() noexcept;
    // A new node for the name found through the next-name scope, stamped with the line, or null; the
    // next-name scope is emptied by every look-up.
    virtual CvxParseNode* LookupScanName(const CvxConstantString& strName, int32_t iLine);
    // The scope the single name after a qualifier is looked up in.
    void SetNextNameScope(const CvxScopePtr& scope) noexcept { m_nextNameScope = scope; }
    // Receives every declaration the source makes until a block, function, struct or the program takes it;
    // the innermost scope of look-up meanwhile.
    CvxParseScopeDefinition* pPendingScope() const noexcept { return m_pPending.get(); }
    CvxWorld* pWorld() const noexcept { return m_pWorld; }

    // --- what the grammar uses ----------------------------------------------------------------------------
    // Rule 1: the statement list becomes the program below the tree root; the end token's value is dropped.
    void AcceptProgram(SvxParserLValue* pStatements, SvxParserLValue* pEnd);
    // The value of a new node stamped with the line.
    static SvxParserLValue NewValue(CvxParseNode* pNode, int32_t iLine);
    // The child value's node becomes the parent's last child; the child value is emptied. A child without a
    // node (a token) adds nothing. A child that would stand deeper than kMaxNesting levels is reported once
    // and dropped instead: the passes walk the tree recursively, so its depth must stay bounded.
    void AdoptLast(SvxParserLValue* pParent, SvxParserLValue* pChild);
    // The most levels of nodes an expression or statement may nest, and the message that refuses more.
    static constexpr int32_t kMaxNesting = 1000;
    void ReportTooDeep(int32_t iLine);
    // A value nested deeper than kMaxNesting was refused: the tree is incomplete and no pass may run.
    bool IsTooDeep() const noexcept { return m_fTooDeep; }
    // Walks the tree below the node without recursion and cuts (reported once, then deleted) every subtree
    // that starts more than cMaxDepth levels below it; whatever built it, the tree is then safe for the
    // recursive passes and for its own deletion. True when it cut anything. A whole program may nest its
    // functions, blocks and statements kProgramNesting levels around the expressions.
    bool CutTooDeep(CvxParseNode* pTop, int32_t cMaxDepth = kMaxNesting);
    static constexpr int32_t kProgramNesting = kMaxNesting + 100;
    // A new node of class T at the line, with the values' nodes as its children in order.
    template <class T>
    SvxParserLValue Construct(int32_t iLine, std::initializer_list<SvxParserLValue*> children)
    {
        SvxParserLValue value = NewValue(new T(iLine), iLine);
        for (SvxParserLValue* pChild : children)
            AdoptLast(&value, pChild);
        return value;
    }
    // The arguments in the holder become the function reference's children; the holder is dropped.
    void ApplyArguments(SvxParserLValue* pFunction, SvxParserLValue* pHolder);
    // Rule 100: adjacent string literals become one.
    void JoinStrings(SvxParserLValue* pFirst, SvxParserLValue* pSecond);
    // Rules 129-141: a type keyword's reference, with the type's signature.
    static SvxParserLValue TypeSpecifier(const char16_t* pszSig, int32_t iLine);
    // Rules 125-127: the inner specifier's type asks for public or static storage, or becomes constant.
    static void Specify(SvxParserLValue* pSpecifier, void (CvxParseTypeRef::*pfnMake)());
    // Rules 164-166: a known name declared again is a new name of the same text and line.
    static void Redeclare(SvxParserLValue* pName);
    // Rules 150-155: the declarator's type grows by the text.
    static void AppendDeclaratorType(SvxParserLValue* pDeclarator, const char16_t* pszText);
    // Rule 121: the variable's declaration joins the pending declarations; the value is its definition. The
    // specifier and the declarator are dropped.
    SvxParserLValue DeclareVariable(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator);
    // Rule 120: the function's declaration joins the pending declarations, or the earlier prototype of it is
    // used; the value is a reference to it over the declarator.
    SvxParserLValue DeclareFunction(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator);
    // Rule 169: an argument's declaration joins the pending declarations; the value is its definition.
    SvxParserLValue DeclareArgument(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator);
    // Rules 167 and 168: the argument list's type grows by the argument's type without its reference, and the
    // argument's definition becomes the list's last child.
    void AddArgument(SvxParserLValue* pList, SvxParserLValue* pArgument);
    // Rules 158-160: the function's argument list goes in front of the declarator's type; the arguments take
    // their places below the frame and the list becomes the declarator's last child.
    void PrependArguments(SvxParserLValue* pDeclarator, SvxParserLValue* pList);
    // The id of the next function declaration of any compile.
    static int32_t NextFunctionID() noexcept;
    // Rule 122: the type name's declaration joins the pending declarations; the value is its definition.
    SvxParserLValue DeclareType(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator);
    // Rules 34, 117 and 118: the declared variable is constructed by a call of "@construct", with the
    // initialiser as its argument when there is one; a constant needs an initialiser.
    void ConstructDeclared(SvxParserLValue* pDeclaration, SvxParserLValue* pInitialiser);
    // The function of the name that the actions call, stamped with the line; when no scope knows it, it is
    // reported and the answer is null.
    CvxParseNode* LookupFunction(const char16_t* pszName, int32_t iLine);
    // One message at the line.
    void Message(int32_t iLine, int32_t iCode, const CvxString& strText);
    // A syntax message at the scanner's line, unless one was given on that line already.
    void SyntaxMessage(int32_t iCode, const char16_t* pszText);
    // True, remembering the line, when the scanner's line differs from the last syntax message's.
    bool IsNewErrorLine();
    void GenericError(const char* pszText);
    // The parser generator's own texts in the words of this parser ("parse error", "parser stack overflow").
    static const char* GenericText(const char* pszText);
    // The grammar's name of a token number ("tokID", "';'"); "$undefined" for the illegal terminal.
    static const char* TokenName(int32_t iToken);

    // --- declarations, definitions and the program ---------------------------------------------------------
    // Rule 12: a block opens a scope that takes the declarations made inside it.
    SvxParserLValue ScopeBlock(SvxParserLValue* pBlock);
    // Rule 20: the expression's value is dropped by "@drop".
    SvxParserLValue DropValue(SvxParserLValue* pExpression);
    // Rules 28-31: the first part, then a while loop over the condition (1 when missing), the statement and
    // the dropped third part.
    SvxParserLValue ForLoop(const SvxParserLValue& forKeyword, SvxParserLValue* pFirst,
                            SvxParserLValue* pCondition, SvxParserLValue* pThird,
                            SvxParserLValue* pStatement);
    // Rule 119: the function's scope takes its arguments and locals and sets its frame; the value is the
    // function definition with its body in a scope block.
    SvxParserLValue DefineFunction(SvxParserLValue* pFunction, SvxParserLValue* pBody);
    // Rule 123: the struct's declaration, its members laid out and its construction functions built.
    SvxParserLValue DefineStruct(SvxParserLValue* pName, SvxParserLValue* pMembers);
    // Rule 143: a struct name as a type: the object type of the struct.
    static SvxParserLValue StructType(SvxParserLValue* pName);
    // Rule 148: a declarator that could not be read stands as the name "Error".
    static SvxParserLValue ErrorDeclarator();
    // Rule 149: the declarator becomes a function of the arguments' types; the argument list is dropped.
    void AppendArgumentsType(SvxParserLValue* pDeclarator, SvxParserLValue* pList);
    // Rules 156, 157: a fixed array of the dimension, which must be a constant int of at least 0.
    void AppendDimension(SvxParserLValue* pDeclarator, SvxParserLValue* pDimension);
    // Rule 172: a struct member's declaration joins the pending declarations; the value is its definition.
    SvxParserLValue DeclareMember(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator);
    // Rules 170, 171: the member list's type grows by the member's type, and the member's definition becomes
    // the list's last child.
    void AddMember(SvxParserLValue* pList, SvxParserLValue* pMember);
    // The scope that receives the construction functions of statics and structs.
    CvxParseScopeDefinition* pConstructionScope() const noexcept { return m_pConstruction; }

    // The program that rule 1 built, or null (nothing parsed yet, or an empty program of rule 2).
    CvxParseNode* pProgram() const noexcept
    {
        return m_root.Child() ? static_cast<CvxParseNode*>(m_root.Child()) : nullptr;
    }
    int32_t cSyntaxErrors() const noexcept { return m_cErrors; }

private:
    int32_t RunGrammar();
    // A declaration of the declarator's name, of the prefix, the declarator's type and the specifier's type,
    // joins the pending declarations; the specifier's public and static carry over, public also making it
    // static when asked.
    // Rules 121 and 169: a variable or an argument.
    enum class EvxStorage
    {
        Variable,
        Argument,
        Member,
    };
    SvxParserLValue DeclareStorage(SvxParserLValue* pSpecifier, SvxParserLValue* pDeclarator,
                                   EvxStorage eStorage);
    // Rules 167, 168, 170 and 171: the list's type joins the items' types, each without its first iSkip
    // characters.
    void AddToList(SvxParserLValue* pList, SvxParserLValue* pItem, int32_t iSkip);
    // A new scope over a new anonymous declaration, which owns the declarations it takes.
    static CvxParseScopeDefinition* NewOwningScope(CvxParseDeclaration* pDeclaration, int32_t iLine);
    CvxParseDeclaration* AddDeclared(const SvxParserLValue& specifier, CvxParseIDUnresolved& name,
                                     const CvxConstantString& strPrefix, bool fPublicIsStatic);

    SvxParserLValue m_valCurrent;
    int32_t m_cErrors = 0;
    CvxHXLScanner& m_scanner;
    CvxErrorInterface& m_errors;
    CvxWorld* m_pWorld;
    // The finished program hangs below it.
    CvxParseNode m_root;
    std::unique_ptr<CvxParseScopeDefinition> m_pPending;
    // The local scope while "@construct" is looked up: it receives the constructors the program defines. The
    // pending scope holds it as a definition.
    CvxParseScopeDefinition* m_pConstruction = nullptr;
    // The construction code of statics and structs, until rule 1 puts it after the statements.
    std::unique_ptr<CvxParseNode> m_pConstructionCode;
    // What error recovery dropped that kept nodes may refer to: the structs, whose members the construction
    // code refers to, and the declarations of the dropped scopes.
    std::unique_ptr<CvxParseScopeDefinition> m_pDropped;
    // The scope of the program's statics, until rule 1 puts it into the program.
    std::unique_ptr<CvxParseDeclaration> m_pProgramDeclaration;
    std::unique_ptr<CvxParseScopeDefinition> m_pProgramScope;
    // A further anonymous scope the parser keeps for its whole life.
    std::unique_ptr<CvxParseDeclaration> m_pSpareDeclaration;
    std::unique_ptr<CvxParseScopeDefinition> m_pSpareScope;
    CvxScopePtr m_nextNameScope;
    int32_t m_iLastErrorLine = 0;
    bool m_fTooDeep = false;

public:
    // --- expressions
    // ----------------------------------------------------------------------------------------
    static constexpr int32_t kErrorUnrecognisedName = 20007;
    static constexpr int32_t kErrorAmbiguousScope = 20015;
    static constexpr int32_t kErrorNotAStruct = 20015;
    static constexpr int32_t kErrorIncompleteScope = 20016;
    static constexpr int32_t kErrorNotPublic = 20017;

    // Every operand value is taken: it ends below the value built or is dropped; token values are dropped.
    // Rules 58-64, 66-83, 85-95: a call of the operator's function, found by name at the operator's line,
    // with the operands as its children. Without that function it is reported and the operands are dropped.
    SvxParserLValue CallOperator(const char16_t* pszName, SvxParserLValue* pOperator,
                                 std::initializer_list<SvxParserLValue*> operands);
    // Rule 56: a call of "operator[]" over the array and the index, passing the array's attribute reach on.
    SvxParserLValue IndexExpression(SvxParserLValue* pArray, SvxParserLValue* pBracket,
                                    SvxParserLValue* pIndex);
    // Rule 46: the object the program belongs to, whose members are the registry's attribute types.
    SvxParserLValue ThisReference(SvxParserLValue* pThis);
    // Rule 96: an unknown name is reported at each use and checked on as a modifiable int.
    void UnknownName(SvxParserLValue* pName);
    // Rules 97 and 98: an unknown name after a qualifier is reported and kept below the qualifier.
    void NotAMember(SvxParserLValue* pQualifier, SvxParserLValue* pName);
    // Rules 52-55: the attribute type, interface or component type (with its index) becomes the member
    // access's last operand, and the member access reaches what it reaches.
    void AddMemberType(SvxParserLValue* pMember, SvxParserLValue* pType, SvxParserLValue* pIndex);
    // Rule 101: the attribute property becomes the member access's last operand.
    void AddMemberProperty(SvxParserLValue* pMember, SvxParserLValue* pProperty);
    // Rule 104: a member variable becomes the member access's last operand; it must be public.
    void AddMemberVariable(SvxParserLValue* pMember, SvxParserLValue* pVariable);
    // Rule 102: a variable named in an expression is referenced.
    static void ReferVariable(SvxParserLValue* pVariable);
    // Rules 103 and 107: a name in a function's scope replaces its qualifier; it must be public.
    void QualifiedName(SvxParserLValue* pName, SvxParserLValue* pQualifier, const char16_t* pszKind);
    // Rules 105 and 108: the member access gives way to the public variable or function, whose first child
    // the object becomes (a function's first argument).
    static void ObjectFirst(SvxParserLValue* pTarget, SvxParserLValue* pMember);
    // Rule 112: a function's name before a . names the scope of its body for the next name.
    SvxParserLValue ScopeQualifier(SvxParserLValue* pFunction, SvxParserLValue* pDot);
    // Rule 113: a . before a name looks that name up among the registry's attribute types.
    SvxParserLValue AttributeTypeIntroducer(SvxParserLValue* pDot);
    // Rule 114: an expression before a . is the object of a call of "operator."; the name after it is looked
    // up in the scope of the object's type.
    SvxParserLValue MemberAccess(SvxParserLValue* pObject, SvxParserLValue* pDot);

private:
    // The scope in which the members of a value of the type are found; empty: the default scopes.
    CvxScopePtr MemberScope(const CvxTypeSig& type, int32_t iLine);
    // The scope of the definition of the struct of that name, or empty when none is found.
    static CvxScopePtr StructScope(const CvxConstantString& strName);
    static CvxScopePtr AttributeTypesScope();
    // A new node of the value's line for a call that could not be built; the operands are dropped.
    SvxParserLValue DropOperands(int32_t iLine, std::initializer_list<SvxParserLValue*> operands);
};

} // namespace Quillomere
