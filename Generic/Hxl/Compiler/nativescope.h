// The registry scopes of the compiler: CvxRegistryHXLScope, whose children name its declarations, and
// CvxRegistryHXLSymbol, one declaration filed as scope/name/signature.
#pragma once

#include "Core/base/ustring.h"
#include "Core/model/regentry.h"

#include <cstdint>

namespace Quillomere
{

class CvxModule;
class CvxParseDeclaration;
class CvxRegistryHXLSymbol;
class CvxWorld;

// "HXL/Compiler/Native_Scope" and its kind: a registry entry whose children are the name entries of its
// declarations.
class CvxRegistryHXLScope : private CvxRegistryConstruction<CvxRegistryHXLScope>, public CvxRegistryEntry
{
public:
    CvxRegistryHXLScope(const CvxString& strPath, CvxModule* pModule, CvxWorld* pWorld);
    ~CvxRegistryHXLScope() override;

    // Files the declaration below this scope (the scope takes it) and returns its symbol.
    CvxRegistrySymbol* AddDeclaration(CvxParseDeclaration* pDeclaration);
    // The name entries of the declarations.
    CvxChildIterator<CvxRegistryEntry> pDeclarations() const noexcept
    {
        return CvxChildIterator<CvxRegistryEntry>(this);
    }

    // The symbol of that name and signature text below the scope, or null.
    CvxRegistryHXLSymbol* FindSymbol(const CvxConstantString& strName, const CvxConstantString& strSignature);
};

// One declaration: the entry named by its signature below the entry of its name; its ID is the
// declaration's, and it owns the declaration.
class CvxRegistryHXLSymbol final : private CvxRegistryConstruction<CvxRegistryHXLSymbol>,
                                   public CvxRegistrySymbol
{
public:
    CvxRegistryHXLSymbol(CvxTreeNode* pParent, CvxParseDeclaration* pDeclaration, CvxModule* pModule,
                         CvxWorld* pWorld);
    ~CvxRegistryHXLSymbol() override;

    CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }

private:
    CvxParseDeclaration* m_pDeclaration;
};

} // namespace Quillomere
