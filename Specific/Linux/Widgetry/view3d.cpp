// The 3D view attribute: its description and its properties.
#include "Widgetry/view3d.h"

#include "Widgetry/widgetry.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

#include <new>

namespace Quillomere
{

namespace
{

const CvxConstantString kDescriptionPath(RegistryPaths::kAttrUIControlsView3D);

void AddProperty(CvxDescription* pDescription, const char16_t* pszName, int32_t type, int32_t usage,
                 int32_t id)
{
    new CvxAttributeProperty(pDescription, CvxString(pszName), type, usage, id, 1);
}

} // namespace

int32_t CvxAttrUIView3D::m_Type = 0;

CvxAttrUIView3D::CvxAttrUIView3D(CvxEntity* pEntity) : CvxAttribute(pEntity)
{
    if (pEntity != nullptr)
        pEntity->LinkAttribute(this);
}

CvxAttrUIView3D::CvxAttrUIView3D(const CvxAttrUIView3D& view)
    : CvxAttribute(view), m_idRoot(view.m_idRoot), m_idBackground(view.m_idBackground),
      m_idCamera(view.m_idCamera), m_idAtmosphere(view.m_idAtmosphere),
      m_fRendererFlags(view.m_fRendererFlags)
{
}

CvxAttribute* CvxAttrUIView3D::Create(CvxEntity* pEntity)
{
    try
    {
        return new CvxAttrUIView3D(pEntity);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void CvxAttrUIView3D::RegisterDescription()
{
    auto* pDescription =
        new CvxAttributeDescription(kDescriptionPath, CvxString(u"View3D"), CvxString(u"View3D"), &Create,
                                    CvxModuleWidgetry::pSingleton(), nullptr);
    AddProperty(pDescription, u"Name", evxPropString, evxUsageNotSaved, kPropIDName);
    AddProperty(pDescription, u"Entity", evxPropEntityRef | evxPropReadOnly, evxUsageNotSaved, kPropIDEntity);
    AddProperty(pDescription, u"Root", evxPropEntityRef, evxUsageNotSaved, kPropIDRoot);
    AddProperty(pDescription, u"Background", evxPropEntityRef, evxUsageNotSaved, kPropIDBackground);
    AddProperty(pDescription, u"Camera", evxPropAttributeRef, evxUsageNotSaved, kPropIDCamera);
    AddProperty(pDescription, u"Atmosphere", evxPropEntityRef, evxUsageNotSaved, kPropIDAtmosphere);
    AddProperty(pDescription, u"RendererFlags", evxPropInt, evxUsageAll, kPropIDRendererFlags);
    m_Type = pDescription->ID();
}

void CvxAttrUIView3D::RemoveDescription()
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    CvxRegistryWriteLock lock(pRegistry);
    delete pRegistry->FindAs<CvxAttributeDescription>(kDescriptionPath);
}

CvxAttribute* CvxAttrUIView3D::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrUIView3D(*this);
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
}

void CvxAttrUIView3D::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropIDRoot:
        pValue->SetEntityID(m_idRoot);
        break;
    case kPropIDBackground:
        pValue->SetEntityID(m_idBackground);
        break;
    case kPropIDCamera:
        pValue->SetAttrID(m_idCamera);
        break;
    case kPropIDAtmosphere:
        pValue->SetEntityID(m_idAtmosphere);
        break;
    case kPropIDRendererFlags:
        pValue->SetInt(m_fRendererFlags);
        break;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
        break;
    }
}

void CvxAttrUIView3D::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    switch (pPath[0])
    {
    case kPropIDRoot:
        m_idRoot = value.EntityID();
        break;
    case kPropIDBackground:
        m_idBackground = value.EntityID();
        break;
    case kPropIDCamera:
        m_idCamera = value.AttrID();
        break;
    case kPropIDAtmosphere:
        m_idAtmosphere = value.EntityID();
        break;
    case kPropIDRendererFlags:
        m_fRendererFlags = value.Int();
        break;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
        break;
    }
}

} // namespace Quillomere
