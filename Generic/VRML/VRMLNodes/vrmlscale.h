// "Attributes/Transform/Scale/VRML": the scale of a VRML Transform about its scale orientation.
#pragma once

#include "VRMLNodes/vrmlevent.h"

#include "Core/base/angle.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/proptable.h"

#include <cstdint>

namespace Quillomere
{

// One of the entity's global transforms, with the highest ordering value of them all, so that it is composed
// first: the entity-to-parent matrix starts with R+ S R- (the scale along the axes turned by the scale
// orientation) and the parent-to-entity matrix with its inverse.
class CvxAttrVRMLScale : public TvxAttributeKind<CvxAttrVRMLScale, CvxGlobalTfmInterface>
{
public:
    static constexpr int32_t kPropX = 1, kPropY = 2, kPropZ = 3;
    static constexpr int32_t kPropCurrent = 4, kPropMatrix = 5, kPropAxis = 6, kPropAngle = 7;
    static constexpr int32_t kOrder = 6000000;

    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    explicit CvxAttrVRMLScale(CvxEntity* pEntity);
    CvxAttrVRMLScale(const CvxAttrVRMLScale&) = default;

    const CvxVector3D& vecScale() const noexcept { return m_vecScale; }
    const CvxVector3D& vecAxis() const noexcept { return m_vecAxis; }
    // Radians.
    float fAngle() const noexcept { return m_angle; }
    // R+ S R-.
    CvxMatrix Matrix() const;

    // m becomes R+ S m R- (to the parent) or R+ S' m R- (from it), S' the reciprocal scale; a zero factor
    // has the reciprocal 0, so a collapsed axis stays collapsed instead of becoming infinite.
    CvxMatrix& TransformToParent(CvxMatrix& m, CvxContextInterface* pContext) override;
    CvxMatrix& TransformFromParent(CvxMatrix& m, CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrVRMLScale>;

    CvxMatrix Compose(const CvxMatrix& mScale, const CvxMatrix& m) const;

    CvxVector3D m_vecScale{1.0f, 1.0f, 1.0f};
    CvxVector3D m_vecAxis{0.0f, 0.0f, 1.0f};
    CvxAngle m_angle;
};

} // namespace Quillomere
