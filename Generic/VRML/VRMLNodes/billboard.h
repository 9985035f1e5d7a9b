// "Attributes/Transform/Orientation/Billboard/VRML": the rotation that turns a VRML Billboard toward the
// viewer.
#pragma once

#include "VRMLNodes/vrmlevent.h"

#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/proptable.h"

#include <cstdint>

namespace Quillomere
{

// A global transform of its entity, recomputed each time the renderer pre-processes the entity: about
// AxisOfRotation, it turns the local z axis as far toward the viewer as the axis allows; with a zero axis
// (viewer alignment) it turns z straight at the viewer and keeps y in the plane of the viewer's up direction.
// Both are worked out in the billboard's own frame, as it stands before this rotation, where the axis is
// given; a viewer on the axis, or straight behind, leaves that pass's rotation the identity.
class CvxAttrBillBoard
    : public TvxAttributeKind<CvxAttrBillBoard, CvxGlobalTfmInterface, CvxPreProcessInterface>
{
public:
    static constexpr int32_t kPropAxisOfRotation = 1;

    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[2];
    // IDs of no setting read nothing and write nothing.
    static constexpr bool kIgnoresUnboundIDs = true;
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    explicit CvxAttrBillBoard(CvxEntity* pEntity);
    CvxAttrBillBoard(const CvxAttrBillBoard&) = default;

    const CvxVector3D& vecAxisOfRotation() const noexcept { return m_vecAxis; }
    // The rotation of the last pass and its inverse.
    const CvxMatrix& mRotation() const noexcept { return m_mRotation; }
    const CvxMatrix& mInverse() const noexcept { return m_mInverse; }

    // [m, M] and [Minv, m]: the rotation applied after what m does / its inverse before.
    CvxMatrix& TransformToParent(CvxMatrix& m, CvxContextInterface* pContext) override;
    CvxMatrix& TransformFromParent(CvxMatrix& m, CvxContextInterface* pContext) override;
    // Recomputes the rotation for the bound viewpoint's viewer; the identity without one.
    void PreProcess(CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrBillBoard>;

    // The rotation for a viewer at vecEye whose up direction is vecUp, both in the billboard's frame.
    void TurnToward(const CvxVector3D& vecEye, const CvxVector3D& vecUp);

    CvxVector3D m_vecAxis;
    CvxMatrix m_mRotation;
    CvxMatrix m_mInverse;
};

} // namespace Quillomere
