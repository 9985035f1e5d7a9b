// The NavigationInfo node's attribute: its description, properties and navigation interface.
#include "VRMLNodes/navigationinfo.h"

#include "Core/model/entity.h"
#include "Core/model/propconverters.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

namespace Quillomere
{

// An avatar size outside the array reads 0 and is not written; the count is refused past the element cap.
template <>
struct TvxPropertyRows<CvxAttrNavigationInfo>
{
    using C = CvxAttrNavigationInfo;
    // NumAvatarSizes and AvatarSize work on the same array. Writing an element does not grow it,
    // so the count must be set first: raising it from 2 to 4 zeroes elements 2 and 3, after which
    // they can be written. The count itself is not saved.
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"NumAvatarSizes", C::kPropNumAvatarSizes, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, CvxZeroedLength, &C::m_afAvatarSize>()},
        {"AvatarSize", C::kPropAvatarSize, evxPropFloat | evxPropArray, evxUsageAll, 0,
         Bind<C, TvxZeroedElements<TvxAsStored<float>, false>, &C::m_afAvatarSize>()},
        {"HeadLight", C::kPropHeadLight, evxPropInt, evxUsageAll, 1,
         Bind<C, CvxAsSwitch, &C::m_iHeadLight>()},
        {"Speed", C::kPropSpeed, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fSpeed>()},
        {"MoveType", C::kPropMoveType, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_iMoveType>()},
        {"VisibilityLimit", C::kPropVisibilityLimit, evxPropFloat, evxUsageAll, 1,
         Bind<C, &C::m_fVisibilityLimit>()},
    };
};

const SvxAttributeTable CvxAttrNavigationInfo::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrNavigationInfo>::kRows>(
        RegistryPaths::Narrow::kAttrNavigationInfoVRML, "VRMLNavigationInfo", "VRMLNavigationInfo");
const SvxImplementorEntry CvxAttrNavigationInfo::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplNavInfoVRMLNavigationInfo}};

CvxAttrNavigationInfo::CvxAttrNavigationInfo(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    LinkToEntity();
}

// Each setting is listed by hand, so a new field must be added here too; left out, it would start
// at its in-class default in the copy instead of the source's value. Unlike the constructor above,
// this body makes no LinkToEntity call.
CvxAttrNavigationInfo::CvxAttrNavigationInfo(const CvxAttrNavigationInfo& a)
    : TvxAttributeKind(a), m_afAvatarSize(a.m_afAvatarSize), m_iHeadLight(a.m_iHeadLight),
      m_fSpeed(a.m_fSpeed), m_iMoveType(a.m_iMoveType), m_fVisibilityLimit(a.m_fVisibilityLimit)
{
}

void CvxAttrNavigationInfo::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
}

void CvxAttrNavigationInfo::RemoveDescription()
{
    RemoveKind();
}

// The context is ignored: the node holds one speed, the same for every context that asks.
float CvxAttrNavigationInfo::Speed(CvxContextInterface*)
{
    return m_fSpeed;
}

// Writes the field that the "Speed" property is bound to, so a later property read gives the value
// set here.
void CvxAttrNavigationInfo::SetSpeed(float fSpeed, CvxContextInterface*)
{
    m_fSpeed = fSpeed;
}

} // namespace Quillomere
