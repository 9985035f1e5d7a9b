// CvxScopePtr: name look-up in parse scopes, registry scopes, the public symbols and the registry's types.
#include "Hxl/Compiler/scopeptr.h"

#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/registry.h"

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace Quillomere
{

CvxParseScopeDefinition* CvxScopePtr::s_pLocalScope = nullptr;
CvxRegistryHXLScope* CvxScopePtr::s_pNativeScope = nullptr;
CvxRegistryEntry* CvxScopePtr::s_pPublicSymbols = nullptr;
CvxRegistryEntry* CvxScopePtr::s_pInterfaces = nullptr;

namespace
{

// What a look-up gathers: the first non-function found before any function ends it; functions collect into
// one overload set.
class CvxLookup
{
public:
    explicit CvxLookup(const CvxConstantString& strName) : m_strName(strName) {}

    // False once a non-function decided the result.
    bool IsOpen() const noexcept { return m_pFound == nullptr; }
    void Declaration(const CvxParseDeclaration* pDeclaration)
    {
        if (pDeclaration->Sig().IsFunction())
            Set().CopyFunction(pDeclaration);
        else if (m_pSet == nullptr)
            m_pFound.reset(CloneUsage(pDeclaration));
    }
    void Function(CvxParseIDResolved* pCandidate) { Set().AddCandidate(pCandidate); }
    void Other(CvxParseIDResolved* pNode)
    {
        if (m_pSet == nullptr)
            m_pFound.reset(pNode);
        else
            delete pNode;
    }
    CvxParseIDResolved* Result()
    {
        if (m_pSet != nullptr)
            m_pSet->Complete();
        return m_pFound != nullptr ? m_pFound.release() : static_cast<CvxParseIDResolved*>(m_pSet.release());
    }
    bool HasFunctions() const noexcept { return m_pSet != nullptr; }
    // Nothing found yet: a set made now would hold exactly what the next scope gives.
    bool IsEmpty() const noexcept { return m_pSet == nullptr && m_pFound == nullptr; }
    // Takes the set, as the whole result so far.
    void Adopt(CvxParseOverloadedFuncRef* pSet) { m_pSet.reset(pSet); }
    // The scope about to be searched holds up to c entries of the name: a set made among them takes room
    // for as many candidates at once.
    void Expect(int32_t c) noexcept { m_cExpected = c; }

private:
    static CvxParseIDResolved* CloneUsage(const CvxParseDeclaration* pDeclaration)
    {
        const CvxParseIDResolved* pUsage =
            pDeclaration->pUsage() != nullptr ? pDeclaration->pUsage()->AsResolved() : nullptr;
        return pUsage != nullptr ? pUsage->Clone() : nullptr;
    }
    CvxParseOverloadedFuncRef& Set()
    {
        if (m_pSet == nullptr)
        {
            m_pSet = std::make_unique<CvxParseOverloadedFuncRef>(m_strName, 0);
            m_pSet->Reserve(m_cExpected);
        }
        return *m_pSet;
    }

    // The name the search was given, which outlives it: a look-up copies it only into a set it makes.
    const CvxConstantString m_strName;
    std::unique_ptr<CvxParseIDResolved> m_pFound;
    std::unique_ptr<CvxParseOverloadedFuncRef> m_pSet;
    int32_t m_cExpected = 0;
};

CvxRegistry* Registry()
{
    return CvxCore::pRegistry();
}

void FindInParseScope(const CvxParseScopeDefinition* pScope, CvxLookup& lookup,
                      const CvxConstantString& strName)
{
    if (pScope == nullptr)
        return;
    for (const CvxParseDeclaration* pDeclaration = pScope->pFirstNamed(strName);
         pDeclaration != nullptr && lookup.IsOpen(); pDeclaration = pScope->pNextNamed(pDeclaration))
        lookup.Declaration(pDeclaration);
}

// The entry as a symbol of the class S: a final class is told by its type alone, without the walk of the
// class hierarchy (through both of its bases) that a dynamic cast makes.
template <class S>
S* SymbolOf(CvxRegistryEntry* pEntry)
{
    if constexpr (std::is_final_v<S>)
        return pEntry != nullptr && typeid(*pEntry) == typeid(S) ? static_cast<S*>(pEntry) : nullptr;
    else
        return dynamic_cast<S*>(pEntry);
}

// Each symbol of the name below the scope, in child order, while the look-up is open.
template <class S, class F>
void ForEachSymbol(const CvxRegistryEntry* pScope, CvxLookup& lookup, const CvxConstantString& strName,
                   F take)
{
    CvxRegistry* pRegistry = Registry();
    if (pScope == nullptr || pRegistry == nullptr)
        return;
    CvxRegistryReadLock lock(pRegistry);
    CvxRegistryEntry* pNameNode = pRegistry->FindChild(pScope, strName);
    if (pNameNode == nullptr)
        return;
    lookup.Expect(pNameNode->cChildren());
    for (CvxChildIterator<CvxRegistryEntry> it(pNameNode); it.This() != nullptr && lookup.IsOpen(); it.Next())
        if (S* pSymbol = SymbolOf<S>(it.This()))
            take(pSymbol);
}

void FindInRegistryScope(const CvxRegistryEntry* pScope, CvxLookup& lookup, const CvxConstantString& strName)
{
    ForEachSymbol<CvxRegistryHXLSymbol>(pScope, lookup, strName,
                                        [&](CvxRegistryHXLSymbol* pSymbol)
                                        { lookup.Declaration(pSymbol->pDeclaration()); });
}

// The declarations of the scope's symbols of the name, in child order, as a look-up meets them.
CvxParseOverloadedFuncRef::SvxScopeEntries ReadEntries(const CvxRegistryEntry* pScope,
                                                       const CvxConstantString& strName)
{
    auto pDeclarations = std::make_shared<CvxParseOverloadedFuncRef::TvxDeclarations>();
    bool fFunctionsOnly = true;
    CvxRegistry* pRegistry = Registry();
    if (pScope != nullptr && pRegistry != nullptr)
    {
        CvxRegistryReadLock lock(pRegistry);
        if (CvxRegistryEntry* pNameNode = pRegistry->FindChild(pScope, strName))
            for (CvxChildIterator<CvxRegistryEntry> it(pNameNode); it.This() != nullptr; it.Next())
                if (auto* pSymbol = SymbolOf<CvxRegistryHXLSymbol>(it.This()))
                {
                    const CvxParseDeclaration* pDeclaration = pSymbol->pDeclaration();
                    pDeclarations->push_back(pDeclaration);
                    fFunctionsOnly = fFunctionsOnly && pDeclaration->Sig().IsFunction() &&
                                     pDeclaration->pUsage() != nullptr &&
                                     pDeclaration->pUsage()->AsResolved() != nullptr;
                }
    }
    fFunctionsOnly = fFunctionsOnly && !pDeclarations->empty();
    return {std::move(pDeclarations), fFunctionsOnly};
}

// A registry scope of natives, whose entries of a name a compile reads once: a look-up that has found
// nothing yet takes a set holding the list of functions as it is, any other goes through the declarations.
void FindInNativeScope(const CvxRegistryEntry* pScope, CvxLookup& lookup, const CvxConstantString& strName)
{
    const CvxParseOverloadedFuncRef::SvxScopeEntries* pEntries =
        CvxParseOverloadedFuncRef::SharedEntries(pScope, strName, &ReadEntries);
    if (pEntries == nullptr)
    {
        FindInRegistryScope(pScope, lookup, strName);
        return;
    }
    if (pEntries->fFunctionsOnly && lookup.IsEmpty())
    {
        lookup.Adopt(CvxParseOverloadedFuncRef::SetOf(strName, *pEntries));
        return;
    }
    for (const CvxParseDeclaration* pDeclaration : *pEntries->pDeclarations)
    {
        if (!lookup.IsOpen())
            break;
        lookup.Declaration(pDeclaration);
    }
}

void FindInPublicSymbols(const CvxRegistryEntry* pPublicSymbols, CvxLookup& lookup,
                         const CvxConstantString& strName)
{
    ForEachSymbol<CvxRegistrySymbol>(pPublicSymbols, lookup, strName,
                                     [&](CvxRegistrySymbol* pSymbol)
                                     {
                                         if (CvxTypeSig(pSymbol->strName()).IsFunction())
                                         {
                                             lookup.Function(new CvxParseFunctionPublic(pSymbol, 0));
                                             lookup.Function(new CvxParseFunctionPublicAttr(pSymbol, 0));
                                         }
                                         else
                                             lookup.Other(new CvxParseVariableRefPublic(pSymbol, 0));
                                     });
}

// The first leaf entry of that name below the start that is a description, depth first.
CvxDescription* FindLeafDescription(const CvxRegistryEntry* pStart, const CvxConstantString& strName)
{
    CvxRegistry* pRegistry = Registry();
    if (pStart == nullptr || pRegistry == nullptr)
        return nullptr;
    CvxRegistryReadLock lock(pRegistry);
    for (IvxRegistryLeaves it(pStart, CvxParseNode::m_pwldBelongs); it.This() != nullptr; it.Next())
    {
        CvxRegistryEntry* pEntry = it.This();
        if (pEntry != pStart && pEntry->cChildren() == 0 && pEntry->strName() == strName)
            return dynamic_cast<CvxDescription*>(pEntry);
    }
    return nullptr;
}

// The properties of a description or the sub-properties of a property, by name. A method stands for the
// native function it names.
CvxParseIDResolved* FindProperty(CvxChildIterator<CvxAttributeProperty> it, const CvxConstantString& strName)
{
    for (; it.This() != nullptr; it.Next())
    {
        CvxAttributeProperty* pProperty = it.This();
        if (pProperty->Name() != strName)
            continue;
        if (pProperty->BaseType() == evxPropMethod)
        {
            const auto* pMethod = dynamic_cast<const CvxAttributeMethod*>(pProperty);
            if (pMethod == nullptr)
                continue;
            CvxLookup lookup(pMethod->strHXLName());
            FindInRegistryScope(CvxScopePtr::pNativeScope(), lookup, pMethod->strHXLName());
            return lookup.Result();
        }
        return new CvxParseAttrPropRef(pProperty, 0);
    }
    return nullptr;
}

} // namespace

CvxScopePtr::CvxScopePtr(CvxRegistryHXLScope* pScope) noexcept
    : m_pPointer(static_cast<CvxRegistryEntry*>(pScope)), m_eType(evxScopeRegistry)
{
}

void CvxScopePtr::SetStaticScopes(CvxParseScopeDefinition* pLocal, CvxRegistryHXLScope* pNative,
                                  CvxRegistryEntry* pPublicSymbols, CvxRegistryEntry* pInterfaces) noexcept
{
    s_pLocalScope = pLocal;
    s_pNativeScope = pNative;
    s_pPublicSymbols = pPublicSymbols;
    s_pInterfaces = pInterfaces;
}

CvxParseIDResolved* CvxScopePtr::Find(const CvxConstantString& strName) const
{
    CvxLookup lookup(strName);
    switch (m_eType)
    {
    case evxScopeParse:
    {
        auto* pScope = static_cast<CvxParseScopeDefinition*>(m_pPointer);
        FindInParseScope(pScope != nullptr ? pScope : s_pLocalScope, lookup, strName);
        if (pScope == nullptr && lookup.IsOpen())
            FindInNativeScope(s_pNativeScope, lookup, strName);
        return lookup.Result();
    }
    case evxScopeRegistry:
        if (m_pPointer == static_cast<CvxRegistryEntry*>(s_pNativeScope))
            FindInNativeScope(s_pNativeScope, lookup, strName);
        else
            FindInRegistryScope(static_cast<CvxRegistryEntry*>(m_pPointer), lookup, strName);
        return lookup.Result();
    case evxScopePublicSymbols:
        FindInPublicSymbols(static_cast<CvxRegistryEntry*>(m_pPointer), lookup, strName);
        return lookup.Result();
    case evxScopeAttrProperty:
        return FindProperty(static_cast<CvxAttributeProperty*>(m_pPointer)->Properties(), strName);
    case evxScopeDescription:
        if (CvxParseIDResolved* pFound =
                FindProperty(static_cast<CvxDescription*>(m_pPointer)->Properties(), strName))
            return pFound;
        return CvxScopePtr(s_pPublicSymbols, evxScopePublicSymbols).Find(strName);
    case evxScopeAttrTypes:
        if (CvxDescription* pType = FindLeafDescription(static_cast<CvxRegistryEntry*>(m_pPointer), strName))
            return new CvxParseAttrTypeRef(pType, strName, 0);
        if (CvxDescription* pInterface = FindLeafDescription(s_pInterfaces, strName))
            return new CvxParseInterfaceRef(pInterface, strName, 0);
        return CvxScopePtr(s_pPublicSymbols, evxScopePublicSymbols).Find(strName);
    case evxScopeComponentTypes:
        if (CvxDescription* pType = FindLeafDescription(static_cast<CvxRegistryEntry*>(m_pPointer), strName))
            return new CvxParseComponentTypeRef(pType, strName, 0);
        return nullptr;
    }
    return nullptr;
}

const CvxConstantString& CvxScopePtr::Name() const
{
    static const CvxString s_strGlobal(u"the global scope");
    static const CvxString s_strAttrTypes(u"the attribute type list");
    static const CvxString s_strComponentTypes(u"the attribute component type list");
    static const CvxString s_strPublicSymbols(u"the public symbols list");
    switch (m_eType)
    {
    case evxScopeParse:
    {
        const auto* pScope = static_cast<const CvxParseScopeDefinition*>(m_pPointer);
        return pScope != nullptr && pScope->pDeclaration() != nullptr ? pScope->pDeclaration()->strName()
                                                                      : s_strGlobal;
    }
    case evxScopeAttrProperty:
        return static_cast<const CvxAttributeProperty*>(m_pPointer)->Name();
    case evxScopeDescription:
        return static_cast<const CvxDescription*>(m_pPointer)->strName();
    case evxScopeAttrTypes:
        return s_strAttrTypes;
    case evxScopeComponentTypes:
        return s_strComponentTypes;
    case evxScopePublicSymbols:
        return s_strPublicSymbols;
    case evxScopeRegistry:
        break;
    }
    return s_strGlobal;
}

} // namespace Quillomere
