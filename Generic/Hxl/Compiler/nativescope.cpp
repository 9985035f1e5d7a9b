// CvxRegistryHXLScope and CvxRegistryHXLSymbol: declarations filed in the registry.
#include "Hxl/Compiler/nativescope.h"

#include "Hxl/Compiler/compilermodule.h"
#include "Hxl/Compiler/parsenode.h"

#include "Core/model/core.h"
#include "Core/model/registry.h"

namespace Quillomere
{

// The construction base is listed before CvxRegistryEntry in the class, so it is built first and
// destroyed last. Complete() runs in the body, once the entry base exists.
CvxRegistryHXLScope::CvxRegistryHXLScope(const CvxString& strPath, CvxModule* pModule, CvxWorld* pWorld)
    : CvxRegistryEntry(strPath, pModule, pWorld)
{
    CvxRegistryConstruction<CvxRegistryHXLScope>::Complete();
}

CvxRegistryHXLScope::~CvxRegistryHXLScope() = default;

CvxRegistrySymbol* CvxRegistryHXLScope::AddDeclaration(CvxParseDeclaration* pDeclaration)
{
    // The symbol becomes a child of this scope but gets the compiler module's instance, not the
    // module given to the scope. The caller must not delete the declaration afterwards.
    return new CvxRegistryHXLSymbol(this, pDeclaration, CvxModuleHXLCompiler::pInstance(), pwldOwner());
}

CvxRegistryHXLSymbol* CvxRegistryHXLScope::FindSymbol(const CvxConstantString& strName,
                                                      const CvxConstantString& strSignature)
{
    // Null means either that nothing was found or that the symbol found is of another class.
    return dynamic_cast<CvxRegistryHXLSymbol*>(CvxRegistrySymbol::Find(strName, strSignature, this));
}

CvxRegistryHXLSymbol::CvxRegistryHXLSymbol(CvxTreeNode* pParent, CvxParseDeclaration* pDeclaration,
                                           CvxModule* pModule, CvxWorld* pWorld)
    : CvxRegistrySymbol(pParent, pDeclaration->strName(), pDeclaration->Sig().strText(), pDeclaration->ID(),
                        pModule, pWorld),
      m_pDeclaration(pDeclaration)
{
    CvxRegistryConstruction<CvxRegistryHXLSymbol>::Complete();
}

CvxRegistryHXLSymbol::~CvxRegistryHXLSymbol()
{
    // This also deletes the declaration's usage node, so pointers obtained through pDeclaration()
    // end with the symbol.
    delete m_pDeclaration;
}

} // namespace Quillomere
