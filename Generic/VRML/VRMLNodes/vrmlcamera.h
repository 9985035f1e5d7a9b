// CvxAttrVRMLCamera: a camera with a VRML Viewpoint's parameters (position, orientation as axis and angle,
// field of view, screen aspect, jump flag, description) that answers the camera interface from them.
#pragma once

#include "Core/base/angle.h"
#include "Core/base/arrays.h"
#include "Core/base/matrix.h"
#include "Core/base/ustring.h"
#include "Core/base/vector.h"
#include "Core/interfaces/tfminterfaces.h"
#include "VRMLNodes/nodedescription.h"

#include "Core/model/attribute.h"

#include <cstdint>

namespace Quillomere
{

class CvxEntity;
class CvxRenumber;

// "Attributes/Camera/VRML". Angles are held in radians and shown in degrees (an angle written in degrees
// reads back as written, so saving again changes nothing). The projection has its near plane at kNearDistance
// and no far plane. Every interface call computes its answer afresh from the members; a field of view, screen
// aspect or view ratio that would make a matrix infinite (0, or a field of view of pi or more) is taken as
// the nearest value that does not, and an orientation axis without direction turns nothing, so no matrix ever
// holds an infinity or a NaN.
class CvxAttrVRMLCamera : public TvxAttributeKind<CvxAttrVRMLCamera, CvxCameraInterface>
{
public:
    static constexpr int32_t kPropX = 1, kPropY = 2, kPropZ = 3;
    static constexpr int32_t kPropView = 4;
    static constexpr int32_t kPropPosition = 5;
    static constexpr int32_t kPropOrientation = 6, kPropAxis = 7, kPropAngle = 8;
    static constexpr int32_t kPropFieldOfView = 9;
    static constexpr int32_t kPropScreenAspect = 10;
    static constexpr int32_t kPropJump = 11;
    static constexpr int32_t kPropDescription = 12;

    static constexpr float kNearDistance = 0.00001f;
    static constexpr float kFarDistance = 1e30f;
    // The planes ClipPlanes rewrites: the far plane (at kFarDistance), the four sides and the near plane.
    static constexpr int32_t kNumClipPlanes = 6;

    // At the origin looking along -Z, field of view pi/2, aspect 1, jumping, no description; linked below the
    // entity.
    explicit CvxAttrVRMLCamera(CvxEntity* pEntity);
    // Every parameter copied; the clipping planes start empty.
    CvxAttrVRMLCamera(const CvxAttrVRMLCamera& a);

    // The description with its properties and the implementor entry "AttrInterfaces/Camera/VRML" / both
    // removed, those that are there.
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    // "View" reads the view matrix; "Orientation" as a whole, "Name", "Entity" and unknown IDs go to the
    // attribute part. Every write moves the change number on first, whatever its ID.

    int32_t IsStereo(CvxContextInterface* pContext) override;
    // The translation by -Position, then the turn by -Angle about Axis; its inverse.
    CvxMatrix MatrixViewLeft(CvxContextInterface* pContext) override;
    CvxMatrix MatrixViewRight(CvxContextInterface* pContext) override;
    CvxMatrix InverseViewLeft(CvxContextInterface* pContext) override;
    CvxMatrix InverseViewRight(CvxContextInterface* pContext) override;
    // The field of view spans the smaller of the view's two dimensions.
    CvxMatrix MatrixNormalize(float fRatio, CvxContextInterface* pContext) override;
    CvxMatrix InverseNormalize(float fRatio, CvxContextInterface* pContext) override;
    CvxMatrix MatrixProjection(float fRatio, CvxContextInterface* pContext) override;
    int32_t ProjectionMode(CvxContextInterface* pContext) override;
    float NearClip(CvxContextInterface* pContext) override;
    float FarClip(CvxContextInterface* pContext) override;
    // Rewrites the first six planes of the attribute's array (grown to six when shorter) and keeps the rest.
    const CvxContiguousArray<CvxPlane>& ClipPlanes(float fRatio, CvxContextInterface* pContext) override;
    float FocusDepth(CvxContextInterface* pContext) override;
    float FocusFieldDepth(CvxContextInterface* pContext) override;
    float ExposureTime(CvxContextInterface* pContext) override;
    float LensFlareGrowth(CvxContextInterface* pContext) override;
    float LensFlarePosition(CvxContextInterface* pContext) override;
    float LensFlareAttenuation(CvxContextInterface* pContext) override;
    CvxEntity* HUD(CvxContextInterface* pContext) override;
    // NoJump: 1 when the viewer is to move to the viewpoint rather than jump.
    int32_t Transition(CvxContextInterface* pContext) override;
    const CvxConstantString& Description(CvxContextInterface* pContext) override;

    const CvxVector3D& Position() const noexcept { return m_vecPosition; }
    const CvxVector3D& Axis() const noexcept { return m_vecAxis; }
    float Angle() const noexcept { return m_fAngle; }
    float FieldOfView() const noexcept { return m_fFieldOfView; }
    float ScreenAspect() const noexcept { return m_fScreenAspect; }

private:
    friend struct TvxPropertyRows<CvxAttrVRMLCamera>;

    // tan (FieldOfView / 2) and ratio * ScreenAspect, each kept finite and away from 0.
    float HalfViewTangent() const;
    float ViewShape(float fRatio) const;

    CvxVector3D m_vecPosition;
    CvxVector3D m_vecAxis;
    CvxAngle m_fAngle;
    CvxAngle m_fFieldOfView = 1.5707964f;
    float m_fScreenAspect = 1.0f;
    CvxContiguousArray<CvxPlane> m_aplnClip;
    int32_t m_iNoJump = 0;
    CvxString m_strDescription;
};

} // namespace Quillomere
