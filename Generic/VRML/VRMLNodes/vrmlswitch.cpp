// The Switch: its description, its choices and the relinking of the chosen one.
#include "VRMLNodes/vrmlswitch.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

namespace Quillomere
{

// Binds the Switch's properties to its members and keeps the linked child in step with the chosen
// index. NumChoices and Choice are two views of one list, and writing them relinks nothing.
// WhichChoice is written through SetWhichChoice, which stores the new index and then calls
// RelinkShown with the list as it stands at that moment.
template <>
struct TvxPropertyRows<CvxAttrSwitch>
{
    using C = CvxAttrSwitch;
    static constexpr SvxPropertyEntry kRows[] = {
        {"NumChoices", C::kPropNumChoices, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, CvxNodeListCount, &C::m_aidChoices>()},
        {"Choice", C::kPropChoice, evxPropEntityRef | evxPropArray, evxUsageAll, 0,
         Bind<C, CvxNodeListElements, &C::m_aidChoices>()},
        {"WhichChoice", C::kPropWhichChoice, evxPropInt, evxUsageAll, 1,
         Bind<C, TvxAccessors<&C::WhichChoice, &C::SetWhichChoice>>()},
    };
};

const SvxAttributeTable CvxAttrSwitch::kTable = AttributeTable<TvxPropertyRows<CvxAttrSwitch>::kRows>(
    RegistryPaths::Narrow::kAttrSwitchVRML, "VRMLSwitch", "VRMLSwitch");

void CvxAttrSwitch::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
}

void CvxAttrSwitch::RemoveDescription()
{
    RemoveKind();
}

CvxAttrSwitch::CvxAttrSwitch(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    LinkToEntity();
}

void CvxAttrSwitch::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    RenumberEntities(m_aidChoices, renumber);
    // The shown entity is held apart from the list, so it is translated too; otherwise the next
    // relinking would be handed an ID from before the renumbering.
    m_idShown.Renumber(renumber);
}

void CvxAttrSwitch::SetWhichChoice(int32_t iChoice)
{
    if (iChoice == m_iWhichChoice)
        return;
    m_iWhichChoice = iChoice;
    RelinkShown(m_aidChoices, Entity(), m_iWhichChoice, m_idShown);
}

} // namespace Quillomere
