// The standard interface mechanism: implementor entries (CvxAttributeInterfaceBase,
// CvxAttributeInterface<I>), the functors they make (CvxFunctorInterface), resolving an interface on an
// attribute, and the registration of interface descriptions from their method tables.
#include "Core/model/interface.h"
#include "Core/model/registrypaths.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/registry.h"

namespace Quillomere
{

namespace
{

CvxString InterfacePath(const SvxInterfaceTable& table)
{
    return CvxString(RegistryPaths::Narrow::kInterfacesPrefix) + CvxString(table.pszKind);
}

CvxString InterfaceTag(const char* pszKind)
{
    return CvxString(pszKind) + CvxString("Interface");
}

} // namespace

// ---- interface descriptions -------------------------------------------------------------------------------

int32_t RegisterInterfaceDescription(const SvxInterfaceTable& table)
{
    const CvxString strTag = InterfaceTag(table.pszKind);
    // The registry owns the description (and the description its methods) once the constructor has run.
    auto* pDescription = new CvxInterfaceDescription(InterfacePath(table), strTag, nullptr, nullptr);
    const CvxString strAt("@");
    for (const SvxInterfaceMethod& method : table.methods)
    {
        const CvxString strName(method.pszName);
        const CvxString strOwner = method.pszOwnerTag != nullptr ? CvxString(method.pszOwnerTag) : strTag;
        new CvxAttributeMethod(pDescription, strName, strOwner + strAt + strName);
    }
    return pDescription->ID();
}

void RemoveInterfaceDescription(const SvxInterfaceTable& table)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    CvxRegistryWriteLock lock(pRegistry);
    if (auto* pDescription = pRegistry->FindAs<CvxInterfaceDescription>(InterfacePath(table)))
        delete pDescription;
}

// ---- implementor entries ----------------------------------------------------------------------------------

CvxAttributeInterfaceBase::CvxAttributeInterfaceBase(const CvxConstantString& strPath, CvxModule* pModule,
                                                     CvxWorld* pWorld, int32_t idAttributeType,
                                                     PvxAnyFunction pfnFactory, PvxAnyFunction pfnCast)
    : CvxRegistryName(strPath, idAttributeType, pModule, pWorld), m_pfnFactory(pfnFactory),
      m_pfnCast(pfnCast), m_iOrder(0)
{
    ::Quillomere::CvxRegistryConstruction<CvxAttributeInterfaceBase>::Complete();
}

CvxAttributeInterfaceBase::~CvxAttributeInterfaceBase()
{
    // No look-up may reach the entry while its functions go, and the attribute type's description must not
    // keep a pointer to an entry that is gone (entries can be deleted before their description).
    Withdraw();
    if (CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(ID()))
        pDescription->RemoveInterface(this);
}

void* CvxAttributeInterfaceBase::ResolveInterface(CvxAttribute* pAttribute, int32_t idInterface)
{
    if (pAttribute == nullptr)
        return nullptr;
    const CvxAttributeComponent& component = *pAttribute;
    const CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(component.Type());
    if (pDescription == nullptr)
        return nullptr;
    const CvxAttributeInterfaceBase* pEntry = pDescription->FindInterface(idInterface);
    return pEntry != nullptr ? pEntry->Cast(pAttribute) : nullptr;
}

} // namespace Quillomere
