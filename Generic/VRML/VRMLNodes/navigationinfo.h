// CvxAttrNavigationInfo: the settings of a VRML NavigationInfo node (avatar sizes, headlight, speed, kind of
// movement, visibility limit), kept as properties and, for the speed, offered through the navigation
// interface.
#pragma once

#include "Core/base/arrays.h"
#include "Core/interfaces/tfminterfaces.h"
#include "VRMLNodes/nodedescription.h"

#include "Core/model/attribute.h"

#include <cstdint>

namespace Quillomere
{

class CvxEntity;
class CvxRenumber;

// "Attributes/NavigationInfo/VRML". A plain holder: the browser reads "HeadLight", "VisibilityLimit" and
// "AvatarSize[0]" of the bound node by name, and what the VRML "type" words mean for MoveType is decided
// where the fields are mapped onto these properties.
class CvxAttrNavigationInfo : public TvxAttributeKind<CvxAttrNavigationInfo, CvxNavInfoInterface>
{
public:
    static constexpr int32_t kPropNumAvatarSizes = 1;
    static constexpr int32_t kPropAvatarSize = 2;
    static constexpr int32_t kPropHeadLight = 3;
    static constexpr int32_t kPropSpeed = 4;
    static constexpr int32_t kPropMoveType = 5;
    static constexpr int32_t kPropVisibilityLimit = 6;

    using CvxAvatarSizes = CvxDynArray<float, 5>;
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    // IDs of no setting read nothing and write nothing.
    static constexpr bool kIgnoresUnboundIDs = true;

    // No avatar sizes, headlight on, speed 1, move type 1, no visibility limit; linked below the entity.
    explicit CvxAttrNavigationInfo(CvxEntity* pEntity);
    // Every setting copied, the avatar sizes into an array of the copy's own.
    CvxAttrNavigationInfo(const CvxAttrNavigationInfo& a);

    // The description with its properties and the implementor entry
    // "AttrInterfaces/NavInfo/VRML/NavigationInfo" / both removed, those that are there.
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    // The avatar sizes themselves.
    virtual CvxAvatarSizes& AvatarSizes() { return m_afAvatarSize; }

    // The speed, written without a change stamp: a viewer adjusts it while it navigates.
    float Speed(CvxContextInterface* pContext) override;
    void SetSpeed(float fSpeed, CvxContextInterface* pContext) override;

    int32_t HeadLight() const noexcept { return m_iHeadLight; }
    int32_t MoveType() const noexcept { return m_iMoveType; }
    float VisibilityLimit() const noexcept { return m_fVisibilityLimit; }

private:
    friend struct TvxPropertyRows<CvxAttrNavigationInfo>;

    CvxAvatarSizes m_afAvatarSize;
    int32_t m_iHeadLight = 1;
    float m_fSpeed = 1.0f;
    int32_t m_iMoveType = 1;
    float m_fVisibilityLimit = 0.0f;
};

} // namespace Quillomere
