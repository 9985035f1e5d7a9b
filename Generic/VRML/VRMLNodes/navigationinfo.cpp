// The NavigationInfo node's attribute: its description, properties and navigation interface.
#include "VRMLNodes/navigationinfo.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

namespace Quillomere
{

namespace
{

using C = CvxAttrNavigationInfo;

constexpr const char16_t* kDescriptionPath = RegistryPaths::kAttrNavigationInfoVRML;
constexpr const char16_t* kImplementorPath = RegistryPaths::kImplNavInfoVRMLNavigationInfo;

constexpr SvxNodeProperty kProperties[] = {
    kNodePropertyName,
    kNodePropertyEntity,
    {u"NumAvatarSizes", C::kPropNumAvatarSizes, evxPropInt, evxUsageNotSaved, 1},
    {u"AvatarSize", C::kPropAvatarSize, evxPropFloat | evxPropArray, evxUsageAll, 0},
    {u"HeadLight", C::kPropHeadLight, evxPropInt, evxUsageAll, 1},
    {u"Speed", C::kPropSpeed, evxPropFloat, evxUsageAll, 1},
    {u"MoveType", C::kPropMoveType, evxPropInt, evxUsageAll, 1},
    {u"VisibilityLimit", C::kPropVisibilityLimit, evxPropFloat, evxUsageAll, 1},
};

} // namespace

CvxAttrNavigationInfo::CvxAttrNavigationInfo(CvxEntity* pEntity) : TvxNodeAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrNavigationInfo::CvxAttrNavigationInfo(const CvxAttrNavigationInfo& a)
    : TvxNodeAttribute(a), m_afAvatarSize(a.m_afAvatarSize), m_iHeadLight(a.m_iHeadLight),
      m_fSpeed(a.m_fSpeed), m_iMoveType(a.m_iMoveType), m_fVisibilityLimit(a.m_fVisibilityLimit)
{
}

void CvxAttrNavigationInfo::RegisterDescription()
{
    AddInterface<CvxNavInfoInterface>(
        RegisterType(kDescriptionPath, u"VRMLNavigationInfo", u"VRMLNavigationInfo", kProperties),
        kImplementorPath);
}

void CvxAttrNavigationInfo::RemoveDescription()
{
    RemoveNodeDescription(kDescriptionPath, {kImplementorPath});
}

void CvxAttrNavigationInfo::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropNumAvatarSizes:
        pValue->SetInt(m_afAvatarSize.Count());
        break;
    case kPropAvatarSize:
        if (pPath[1] == -1)
            pValue->SetInt(m_afAvatarSize.Count());
        else
        {
            const float* pf = m_afAvatarSize.pAt(pPath[1]);
            pValue->SetFloat(pf != nullptr ? *pf : 0.0f);
        }
        break;
    case kPropHeadLight:
        pValue->SetInt(m_iHeadLight);
        break;
    case kPropSpeed:
        pValue->SetFloat(m_fSpeed);
        break;
    case kPropMoveType:
        pValue->SetInt(m_iMoveType);
        break;
    case kPropVisibilityLimit:
        pValue->SetFloat(m_fVisibilityLimit);
        break;
    default:
        break;
    }
}

void CvxAttrNavigationInfo::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    switch (pPath[0])
    {
    case kPropNumAvatarSizes:
        ResizeZeroed(m_afAvatarSize, CheckedCount(value.Int(), pPath[0], m_Type));
        break;
    case kPropAvatarSize:
        if (pPath[1] == -1)
            ResizeZeroed(m_afAvatarSize, CheckedCount(value.Int(), pPath[0], m_Type));
        else if (float* pf = m_afAvatarSize.pAt(pPath[1]))
            *pf = value.Float();
        break;
    case kPropHeadLight:
        m_iHeadLight = value.Int() != 0 ? 1 : 0;
        break;
    case kPropSpeed:
        m_fSpeed = value.Float();
        break;
    case kPropMoveType:
        m_iMoveType = value.Int();
        break;
    case kPropVisibilityLimit:
        m_fVisibilityLimit = value.Float();
        break;
    default:
        break;
    }
}

float CvxAttrNavigationInfo::Speed(CvxContextInterface*)
{
    return m_fSpeed;
}

void CvxAttrNavigationInfo::SetSpeed(float fSpeed, CvxContextInterface*)
{
    m_fSpeed = fSpeed;
}

} // namespace Quillomere
