// CvxParseScopeDefinition::CopyPublics: the public declarations of a program as public symbols of the
// registry and the public symbol table of its compiled object.
#include "Hxl/Compiler/compilermodule.h"
#include "Hxl/Compiler/scopedefinition.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"

#include <vector>

namespace Quillomere
{

namespace
{

// The signatures already published for the name below the entry.
std::vector<CvxString> PublishedSignatures(const CvxTreeNode* pPublicSymbols,
                                           const CvxConstantString& strName)
{
    std::vector<CvxString> astrSignatures;
    const CvxRegistry* pRegistry = CvxCore::pRegistry();
    const CvxRegistryEntry* pName = pRegistry->FindChild(pPublicSymbols, strName);
    if (pName == nullptr)
        return astrSignatures;
    CvxRegistryReadLock lock(pRegistry);
    for (CvxChildIterator<CvxRegistryEntry> it(pName); it.This() != nullptr; it.Next())
        astrSignatures.push_back(it.This()->strName());
    return astrSignatures;
}

} // namespace

void CvxParseScopeDefinition::CopyPublics(CvxTreeNode* pPublicSymbols, CvxExecutableInterface* pExecutable,
                                          CvxErrorInterface* pErrors)
{
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
    {
        const CvxParseDeclaration* pDeclaration = it.This();
        if (!pDeclaration->IsPublic())
            continue;
        const CvxString& strName = pDeclaration->strName();
        const CvxTypeSig& sig = pDeclaration->Sig();
        int32_t idSymbol = -1;
        if (const CvxRegistrySymbol* pSymbol =
                CvxRegistrySymbol::Find(strName, sig.strText(), pPublicSymbols))
            idSymbol = pSymbol->ID();
        else
        {
            const int32_t iPosition =
                pDeclaration->pDefinition() != nullptr ? pDeclaration->pDefinition()->Position() : 0;
            const CvxString strQuoted = CvxString(u"\"") + strName + CvxString(u"\"");
            bool fTaken = false;
            for (const CvxString& strExisting : PublishedSignatures(pPublicSymbols, strName))
            {
                const CvxTypeSig existing(strExisting);
                if (sig.IsFunction() && !existing.IsFunction())
                {
                    if (pErrors != nullptr)
                        BeginMessage(*pErrors, iPosition, kErrorFunctionNamesVariable)
                            << CvxString(u"Function ") + strQuoted +
                                   CvxString(u" has the same name as an existing variable.")
                            << CloseList;
                }
                else if (sig.IsFunction() && existing.Clashes(sig))
                {
                    if (pErrors != nullptr)
                        BeginMessage(*pErrors, iPosition, kErrorFunctionTooSimilar)
                            << CvxString(u"Function ") + strQuoted +
                                   CvxString(u" is too similar to a previous definition.")
                            << CloseList;
                }
                else if (sig.IsFunction())
                    continue;
                else if (pErrors != nullptr && sig.strText() != CvxString(u"Z"))
                    BeginMessage(*pErrors, iPosition, kErrorSameNameAsExisting)
                        << CvxString(u"Variable ") + strQuoted +
                               CvxString(u" has the same name as an existing variable or function.")
                        << CloseList;
                fTaken = true;
                break;
            }
            if (!fTaken)
                idSymbol = CvxRegistrySymbol::Create(strName, sig.strText(),
                                                     CvxModuleHXLCompiler::pInstance(), pPublicSymbols)
                               ->ID();
        }
        if (pExecutable != nullptr)
            *pExecutable << idSymbol << pDeclaration->ID();
    }
}

} // namespace Quillomere
