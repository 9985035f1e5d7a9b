// "Attributes/Switch/VRML": the choices of a VRML Switch, of which only the chosen one hangs below it.
#pragma once

#include "VRMLNodes/nodeparts.h"

#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/proptable.h"

#include <cstdint>

namespace Quillomere
{

// Relinks at the moment "WhichChoice" changes: every choice below the Switch's entity is detached and the
// chosen one (when there is one) becomes its last child. Changing the choices alone relinks nothing, so a
// file that gives whichChoice before its choices is refreshed by writing -1 and then the choice again.
class CvxAttrSwitch : public TvxAttributeKind<CvxAttrSwitch>
{
public:
    static constexpr int32_t kPropNumChoices = 1, kPropChoice = 2, kPropWhichChoice = 3;
    static const SvxAttributeTable kTable;
    // A read of an ID the rows do not bind answers nothing; a write goes to the attribute part.
    static constexpr bool kIgnoresUnboundReads = true;

    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    explicit CvxAttrSwitch(CvxEntity* pEntity);
    CvxAttrSwitch(const CvxAttrSwitch&) = default;

    const CvxNodeEntityList& aidChoices() const noexcept { return m_aidChoices; }
    int32_t WhichChoice() const noexcept { return m_iWhichChoice; }

    // The choices follow the renumbering as a LOD's levels do, so a copied Switch chooses among the copies.
    void Renumber(const CvxRenumber& renumber) override;

private:
    friend struct TvxPropertyRows<CvxAttrSwitch>;

    // A new choice relinks the one shown; writing the choice it has changes nothing.
    void SetWhichChoice(int32_t iChoice);

    CvxNodeEntityList m_aidChoices;
    // The entity this node linked below its own last, which a changed list may no longer name.
    CvxEntityID m_idShown;
    int32_t m_iWhichChoice = -1;
};

} // namespace Quillomere
