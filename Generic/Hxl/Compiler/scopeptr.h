// CvxScopePtr, a tagged pointer to one of the scopes in which HXL names resolve, and its look-up.
#pragma once

#include "Core/base/ustring.h"

#include <cstdint>

namespace Quillomere
{

class CvxAttributeProperty;
class CvxDescription;
class CvxParseIDResolved;
class CvxParseScopeDefinition;
class CvxRegistryEntry;
class CvxRegistryHXLScope;

class CvxScopePtr
{
public:
    enum EvxScopeType : int32_t
    {
        // A parse scope; null: the local scope, then the native scope.
        evxScopeParse = 0,
        evxScopeAttrProperty = 1,
        evxScopeDescription = 2,
        // The registry entry "Attributes".
        evxScopeAttrTypes = 3,
        // The registry entry "AttributeComponents".
        evxScopeComponentTypes = 4,
        evxScopeRegistry = 5,
        // The registry entry "PublicSymbols".
        evxScopePublicSymbols = 6,
    };

    CvxScopePtr() noexcept = default;
    CvxScopePtr(CvxParseScopeDefinition* pScope) noexcept : m_pPointer(pScope), m_eType(evxScopeParse) {}
    CvxScopePtr(CvxAttributeProperty* pProperty) noexcept
        : m_pPointer(pProperty), m_eType(evxScopeAttrProperty)
    {
    }
    CvxScopePtr(CvxDescription* pDescription) noexcept
        : m_pPointer(pDescription), m_eType(evxScopeDescription)
    {
    }
    CvxScopePtr(CvxRegistryEntry* pEntry, EvxScopeType eType) noexcept : m_pPointer(pEntry), m_eType(eType) {}
    CvxScopePtr(CvxRegistryHXLScope* pScope) noexcept;

    EvxScopeType eType() const noexcept { return m_eType; }
    void* pPointer() const noexcept { return m_pPointer; }
    bool operator==(const CvxScopePtr& other) const noexcept
    {
        return m_pPointer == other.m_pPointer && m_eType == other.m_eType;
    }

    // A new unparented node for the name in this scope, or null; the caller owns it.
    CvxParseIDResolved* Find(const CvxConstantString& strName) const;
    // The scope as messages name it.
    const CvxConstantString& Name() const;

    // The compile's scopes, set when a parser starts.
    static void SetStaticScopes(CvxParseScopeDefinition* pLocal, CvxRegistryHXLScope* pNative,
                                CvxRegistryEntry* pPublicSymbols, CvxRegistryEntry* pInterfaces) noexcept;
    static void SetLocalScope(CvxParseScopeDefinition* pLocal) noexcept { s_pLocalScope = pLocal; }
    static CvxParseScopeDefinition* pLocalScope() noexcept { return s_pLocalScope; }
    static CvxRegistryHXLScope* pNativeScope() noexcept { return s_pNativeScope; }

private:
    void* m_pPointer = nullptr;
    EvxScopeType m_eType = evxScopeParse;

    static CvxParseScopeDefinition* s_pLocalScope;
    static CvxRegistryHXLScope* s_pNativeScope;
    static CvxRegistryEntry* s_pPublicSymbols;
    static CvxRegistryEntry* s_pInterfaces;
};

} // namespace Quillomere
