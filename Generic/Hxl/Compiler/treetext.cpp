// The text forms of parse trees and declaration lists.
#include "Hxl/Compiler/treetext.h"

#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace Quillomere
{

namespace
{

// The class names that the templates stand for.
struct SvxClassName
{
    // The demangled name as ClassName compares it: the leading namespace is gone, but one inside
    // the template's arguments stays, as in the CvxString entry.
    const char* pszInstance;
    const char* pszName;
};

constexpr SvxClassName kInstanceNames[] = {
    {"CvxParseLiteral<int>", "CvxParseLiteralInt"},
    {"CvxParseLiteral<float>", "CvxParseLiteralFloat"},
    {"CvxParseLiteral<double>", "CvxParseLiteralDouble"},
    {"CvxParseFunctionHook<true>", "CvxParseFunctionDrop"},
    {"CvxParseFunctionHook<false>", "CvxParseFunctionNull"},
    {"CvxParseConstantValue<unsigned short>", "CvxParseConstantChar"},
    {"CvxParseConstantValue<int>", "CvxParseConstantInt"},
    {"CvxParseConstantValue<float>", "CvxParseConstantFloat"},
    {"CvxParseConstantValue<double>", "CvxParseConstantDouble"},
    {"CvxParseConstantValue<Quillomere::CvxString>", "CvxParseConstantString"},
};

// Turns the node's run-time type into the name to print, in three steps: a template listed in
// kInstanceNames gets its plain name, an operator template is named by its tag, and anything else
// keeps its demangled name without the leading namespace.
std::string ClassName(const CvxParseNode& node)
{
    int iStatus = 0;
    // __cxa_demangle returns a buffer from malloc, or null on failure, when the mangled name is
    // used instead. The buffer is copied into strName before it is freed, and free accepts null.
    char* pszDemangled = abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &iStatus);
    std::string strName = pszDemangled != nullptr ? pszDemangled : typeid(node).name();
    std::free(pszDemangled);
    const std::string strNamespace = "Quillomere::";
    if (strName.compare(0, strNamespace.size(), strNamespace) == 0)
        strName.erase(0, strNamespace.size());
    for (const SvxClassName& instance : kInstanceNames)
        if (strName == instance.pszInstance)
            return instance.pszName;
    // The operator and conversion templates are named by their tag: "SvxOperatorAddII" stands for
    // "CvxParseOperatorAddII".
    const std::string strTag = "<" + strNamespace + "SvxOperator";
    // The search includes the "<", so only a tag that is the first template argument matches. The
    // operator's name runs from there to the next comma or closing bracket:
    // "<Quillomere::SvxOperatorAddII>" leaves "AddII".
    if (const size_t iTag = strName.find(strTag); iTag != std::string::npos)
    {
        const size_t iStart = iTag + strTag.size();
        const size_t iEnd = strName.find_first_of(",>", iStart);
        return "CvxParseOperator" + strName.substr(iStart, iEnd - iStart);
    }
    return strName;
}

std::string Quoted(const CvxString& str)
{
    return "\"" + str.UTF8() + "\"";
}

// What the node names: a name, a declaration's name or a literal's value.
std::string NodeName(const CvxParseNode& node)
{
    // The casts are tried in order and the first that fits decides. An empty result means the node
    // has no name, and the callers then leave out the name and its space; an empty string literal
    // still prints as two quotes.
    if (const auto* pInt = dynamic_cast<const CvxParseLiteralInt*>(&node))
        return std::to_string(pInt->Value());
    if (const auto* pFloat = dynamic_cast<const CvxParseLiteralFloat*>(&node))
        return std::to_string(pFloat->Value());
    if (const auto* pDouble = dynamic_cast<const CvxParseLiteralDouble*>(&node))
        return std::to_string(pDouble->Value());
    if (const auto* pString = dynamic_cast<const CvxParseLiteralString*>(&node))
        return Quoted(pString->Value());
    if (const auto* pID = dynamic_cast<const CvxParseID*>(&node))
        return pID->Name().Length() > 0 ? Quoted(pID->Name()) : std::string();
    if (const auto* pDefinition = dynamic_cast<const CvxParseDefinition*>(&node))
        return pDefinition->pDeclaration() != nullptr ? Quoted(pDefinition->pDeclaration()->strName())
                                                      : std::string();
    if (const auto* pDeclaration = dynamic_cast<const CvxParseDeclaration*>(&node))
        return Quoted(pDeclaration->strName());
    return std::string();
}

// Writes the node's line and then its children one level deeper, parents before children. Depth 2
// gives four spaces of indent. Name and type are left out when empty, while the line number is
// printed for each node.
void AppendNode(CvxParseNode& node, int32_t iDepth, std::string& strText)
{
    strText.append(2 * static_cast<size_t>(iDepth), ' ');
    strText += ClassName(node);
    const std::string strName = NodeName(node);
    if (!strName.empty())
        strText += " " + strName;
    const CvxString strType = node.Type().strText();
    if (strType.Length() > 0)
        strText += " " + strType.UTF8();
    strText += " line " + std::to_string(node.Position());
    strText += "\n";
    // Overload candidates are skipped with everything below them; the other children of the same
    // call are still printed.
    for (int32_t i = 0; i < node.cChildren(); ++i)
        if (!IsOverloadCandidate(node, *node.Child(i)))
            AppendNode(*node.Child(i), iDepth + 1, strText);
}

std::string DeclarationLine(const CvxParseDeclaration& declaration)
{
    std::string strText = Quoted(declaration.strName()) + " " + declaration.Sig().strText().UTF8() +
                          " line " + std::to_string(declaration.Position());
    // The flags are printed in the order of this table, so equal declarations give equal text. The
    // last entry is set when the declaration has no definition.
    const std::pair<bool, const char*> aFlags[] = {
        {declaration.IsStatic(), " static"},
        {declaration.IsPublic(), " public"},
        {declaration.IsReferenced(), " referenced"},
        {declaration.IsArg(), " argument"},
        {declaration.pDefinition() == nullptr, " undefined"},
    };
    for (const auto& [fSet, pszFlag] : aFlags)
        if (fSet)
            strText += pszFlag;
    return strText;
}

std::string DeclarationLines(const CvxParseScopeDefinition& scope, int32_t iDepth)
{
    std::string strText;
    // The iterator has no end value to compare with: the list is finished when This() gives null.
    for (auto it = scope.pDeclarations(); it.This() != nullptr; it.Next())
    {
        strText.append(2 * static_cast<size_t>(iDepth), ' ');
        strText += DeclarationLine(*it.This()) + "\n";
    }
    return strText;
}

// Unlike AppendNode this writes scopes flat: each gets an unindented heading with its declarations
// two spaces in, and an inner scope follows its outer one. It descends through nodes that are not
// scopes too, as a scope may lie below them.
void AppendScopes(CvxParseNode& node, std::string& strText)
{
    if (const auto* pScope = dynamic_cast<const CvxParseScopeDefinition*>(&node))
    {
        strText += ClassName(node);
        const std::string strName = NodeName(node);
        if (!strName.empty())
            strText += " " + strName;
        strText += " line " + std::to_string(node.Position()) + "\n" + DeclarationLines(*pScope, 1);
    }
    for (int32_t i = 0; i < node.cChildren(); ++i)
        AppendScopes(*node.Child(i), strText);
}

} // namespace

// An overload set's candidates are clones of function usages among its children.
bool IsOverloadCandidate(const CvxParseNode& call, const CvxParseNode& child)
{
    // Both sides are tested, since a function usage under any other kind of node is an ordinary
    // child and has to be printed.
    return dynamic_cast<const CvxParseOverloadedFuncRef*>(&call) != nullptr &&
           (dynamic_cast<const CvxParseFunctionRef*>(&child) != nullptr ||
            dynamic_cast<const CvxParseFunctionNative*>(&child) != nullptr);
}

// A null root gives an empty text, so a caller can pass on a parser's root without testing it.
CvxString ParseTreeText(CvxParseNode* pRoot)
{
    std::string strText;
    if (pRoot != nullptr)
        AppendNode(*pRoot, 0, strText);
    return CvxString::FromUTF8(strText);
}

CvxString DeclarationText(const CvxParseDeclaration& declaration)
{
    return CvxString::FromUTF8(DeclarationLine(declaration));
}

// Depth 0 puts the lines at the margin, as there is no scope heading above them here.
CvxString DeclarationsText(const CvxParseScopeDefinition& scope)
{
    return CvxString::FromUTF8(DeclarationLines(scope, 0));
}

CvxString ScopesText(CvxParseNode* pRoot)
{
    std::string strText;
    if (pRoot != nullptr)
        AppendScopes(*pRoot, strText);
    return CvxString::FromUTF8(strText);
}

} // namespace Quillomere
