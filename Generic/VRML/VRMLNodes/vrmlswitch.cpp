// The Switch: its description, its choices and the relinking of the chosen one.
#include "VRMLNodes/vrmlswitch.h"

#include "VRMLNodes/nodedescription.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

namespace Quillomere
{

namespace
{

constexpr const char16_t* kPath = RegistryPaths::kAttrSwitchVRML;

} // namespace

void CvxAttrSwitch::RegisterDescription()
{
    static constexpr SvxNodeProperty kProperties[] = {
        {u"NumChoices", kPropNumChoices, evxPropInt, evxUsageNotSaved, 1},
        {u"Choice", kPropChoice, evxPropEntityRef | evxPropArray, evxUsageAll, 0},
        {u"WhichChoice", kPropWhichChoice, evxPropInt, evxUsageAll, 1},
    };
    CvxAttributeDescription* pDescription =
        RegisterNodeDescription(kPath, u"VRMLSwitch", u"VRMLSwitch", &Create, kProperties);
    m_Type = pDescription->ID();
}

void CvxAttrSwitch::RemoveDescription()
{
    RemoveNodeDescription(kPath, {});
}

CvxAttribute* CvxAttrSwitch::Create(CvxEntity* pEntity)
{
    return new CvxAttrSwitch(pEntity);
}

CvxAttrSwitch::CvxAttrSwitch(CvxEntity* pEntity) : CvxAttribute(pEntity)
{
    if (pEntity != nullptr)
        pEntity->LinkAttribute(this);
}

CvxAttribute* CvxAttrSwitch::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrSwitch(*this);
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
}

void CvxAttrSwitch::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    RenumberEntities(m_aidChoices, renumber);
    m_idShown.Renumber(renumber);
}

void CvxAttrSwitch::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropNumChoices:
        pValue->SetInt(m_aidChoices.Count());
        return;
    case kPropChoice:
        m_aidChoices.Get(pPath[1], pValue, kPropChoice, m_Type);
        return;
    case kPropWhichChoice:
        pValue->SetInt(m_iWhichChoice);
        return;
    default:
        return;
    }
}

void CvxAttrSwitch::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    switch (pPath[0])
    {
    case kPropNumChoices:
        m_aidChoices.Resize(value.Int(), kPropNumChoices, m_Type);
        return;
    case kPropChoice:
        m_aidChoices.Set(pPath[1], value, kPropChoice, m_Type);
        return;
    case kPropWhichChoice:
        if (value.Int() == m_iWhichChoice)
            return;
        m_iWhichChoice = value.Int();
        RelinkShown(m_aidChoices, Entity(), m_iWhichChoice, m_idShown);
        return;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
    }
}

} // namespace Quillomere
