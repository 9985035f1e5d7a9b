// The transform attributes: orientation about a centre, position, scale and the 2D texture transform.
#pragma once

#include "Attributes/attrpattern.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/propconverters.h"

#include <cstdint>

namespace Quillomere
{

// The named cast function and functor factory of one implemented interface Cvx<Name>, as every attribute
// class of the module offers them (CastToCameraInterface, CreateFunctorCameraInterface).
#define VX_ATTRIBUTE_INTERFACE_STATICS(Name)                                                                 \
    static Cvx##Name* CastTo##Name(CvxAttribute* pAttribute) noexcept                                        \
    {                                                                                                        \
        return CastToInterface<Cvx##Name>(pAttribute);                                                       \
    }                                                                                                        \
    static CvxFunctorTyped* CreateFunctor##Name(CvxAttributeInterface<Cvx##Name>::PvxCallback pfnCallback,   \
                                                CvxProcessor* pProcessor)                                    \
    {                                                                                                        \
        return CreateFunctorInterface<Cvx##Name>(pfnCallback, pProcessor);                                   \
    }

// The rotation by fAngle about vAxis, or the identity when the axis is zero (a zero axis gives no direction
// to turn about, so it means no rotation rather than a matrix of NaNs).
CvxMatrix RotationMatrix(float fAngle, const CvxVector3D& vAxis);
// 1 / f, or 0 for f = 0: the inverse of a scale that collapses an axis collapses it too, instead of
// producing infinities.
float SafeReciprocal(float f) noexcept;

// "Attributes/Transform/Orientation/Axis-Standard": a rotation by Angle about Axis through Centre.
class CvxAttrOrient : public TvxAttribute<CvxAttrOrient, CvxGlobalTfmInterface>
{
public:
    static constexpr int32_t kPropCx = 1, kPropCy = 2, kPropCz = 3;
    static constexpr int32_t kPropAx = 4, kPropAy = 5, kPropAz = 6;
    static constexpr int32_t kPropAngle = 7, kPropCentre = 8, kPropAxis = 9;
    static constexpr int32_t kPropMatrix = 10, kPropInverseMatrix = 11, kPropCurrent = 12;

    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    VX_ATTRIBUTE_INTERFACE_STATICS(GlobalTfmInterface)

    explicit CvxAttrOrient(CvxEntity* pEntity);
    // Copies the values and recomputes the cached matrices from them.
    CvxAttrOrient(const CvxAttrOrient& a);

    const CvxVector3D& vecCentre() const noexcept { return m_vecCentre; }
    const CvxVector3D& vecAxis() const noexcept { return m_vecAxis; }
    // Radians.
    float fAngle() const noexcept { return m_angle; }
    // Each takes a new change stamp and recomputes the cached matrices.
    void SetCentre(const CvxVector3D& vec);
    void SetAxisAngle(const CvxVector3D& vecAxis, float fAngle);

    // [T(-Centre), R(Angle, Axis), T(Centre)] and [T(-Centre), R(-Angle, Axis), T(Centre)].
    CvxMatrix Matrix() const;
    CvxMatrix InverseMatrix() const;

    // Every write that is not rejected ends by recomputing the cached matrices (the core's "Name" too).
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // [T(-Centre), m, R(Angle, Axis), T(Centre)] and [T(-Centre), R(-Angle, Axis), m, T(Centre)].
    CvxMatrix& TransformToParent(CvxMatrix& m, CvxContextInterface* pContext) override;
    CvxMatrix& TransformFromParent(CvxMatrix& m, CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrOrient>;

    void ComputeMatrices();
    // "Matrix" written: Angle and Axis from the matrix's rotation (through a quaternion); the centre stays.
    void SetRotationFrom(const CvxMatrix& m);

    CvxVector3D m_vecCentre;
    CvxVector3D m_vecAxis;
    CvxAngle m_angle;
    // [R, T(Centre)], T(-Centre), [T(-Centre), R(-Angle)], T(Centre); default-constructed (acting as the
    // identity) until the first write.
    CvxMatrix m_mRotateOut;
    CvxMatrix m_mToCentre;
    CvxMatrix m_mInverseRotate;
    CvxMatrix m_mFromCentre;
};

// "Attributes/Transform/Position/Standard": a translation by Position, applied after every other global
// transform of the entity. Origin is kept and saved but does not move anything.
class CvxAttrPos : public TvxAttribute<CvxAttrPos, CvxGlobalTfmInterface>
{
public:
    static constexpr int32_t kPropX = 1, kPropY = 2, kPropZ = 3;
    static constexpr int32_t kPropOx = 4, kPropOy = 5, kPropOz = 6;
    static constexpr int32_t kPropPosition = 7, kPropOrigin = 8, kPropCurrent = 9;
    // Larger ordering values come first among an entity's implementations; the position goes last.
    static constexpr int32_t kOrder = -3000000;

    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    VX_ATTRIBUTE_INTERFACE_STATICS(GlobalTfmInterface)

    explicit CvxAttrPos(CvxEntity* pEntity);
    CvxAttrPos(const CvxAttrPos&) = default;

    const CvxVector3D& vecPosition() const noexcept { return m_vecPosition; }
    const CvxVector3D& vecOrigin() const noexcept { return m_vecOrigin; }
    // Take a new change stamp.
    void SetPosition(const CvxVector3D& vec);
    void SetOrigin(const CvxVector3D& vec);

    // [m, T(Position)] and [T(-Position), m].
    CvxMatrix& TransformToParent(CvxMatrix& m, CvxContextInterface* pContext) override;
    CvxMatrix& TransformFromParent(CvxMatrix& m, CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrPos>;

    CvxVector3D m_vecPosition;
    CvxVector3D m_vecOrigin;
};

// "Attributes/Transform/Scale/Standard": a scale by three factors, composed into the local-to-entity matrix.
class CvxAttrScale : public TvxAttribute<CvxAttrScale, CvxLocalTfmInterface>
{
public:
    static constexpr int32_t kPropX = 1, kPropY = 2, kPropZ = 3;
    static constexpr int32_t kPropCurrent = 4, kPropMatrix = 5;

    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    VX_ATTRIBUTE_INTERFACE_STATICS(LocalTfmInterface)

    // The factors start at (1, 1, 1), so an attribute that nobody has set yet leaves its entity as it is.
    explicit CvxAttrScale(CvxEntity* pEntity);
    CvxAttrScale(const CvxAttrScale&) = default;

    const CvxVector3D& vecFactors() const noexcept { return m_vecFactors; }
    // Takes a new change stamp.
    void SetFactors(const CvxVector3D& vec);
    // S(factors).
    CvxMatrix Matrix() const;

    // [m, S(factors)] and [S(1 / factors), m]; a zero factor has the reciprocal 0.
    CvxMatrix& TransformToParent(CvxMatrix& m, CvxContextInterface* pContext) override;
    CvxMatrix& TransformFromParent(CvxMatrix& m, CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrScale>;

    CvxVector3D m_vecFactors;
};

// "Attributes/Transform/Texture/Standard2D": the transform of texture coordinates, made of a translation, a
// rotation, a scale and a shear about a centre.
class CvxAttrTexTransform2D : public TvxAttribute<CvxAttrTexTransform2D, CvxTextureTfmInterface>
{
public:
    static constexpr int32_t kPropAngle = 1;
    static constexpr int32_t kPropCenter = 2, kPropCenterX = 3, kPropCenterY = 4;
    static constexpr int32_t kPropScale = 5, kPropScaleX = 6, kPropScaleY = 7;
    static constexpr int32_t kPropTranslate = 8, kPropTranslateX = 9, kPropTranslateY = 10;
    static constexpr int32_t kPropShear = 11, kPropShearX = 12, kPropShearY = 13;
    static constexpr int32_t kPropMatrix = 14, kPropInverseMatrix = 15;

    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    VX_ATTRIBUTE_INTERFACE_STATICS(TextureTfmInterface)

    explicit CvxAttrTexTransform2D(CvxEntity* pEntity);
    // Copies the values and recomputes both matrices from them.
    CvxAttrTexTransform2D(const CvxAttrTexTransform2D& a);

    // Radians.
    float fAngle() const noexcept { return m_angle; }
    const CvxVector2D& vecCenter() const noexcept { return m_vecCenter; }
    const CvxVector2D& vecScale() const noexcept { return m_vecScale; }
    const CvxVector2D& vecTranslate() const noexcept { return m_vecTranslate; }
    const CvxVector2D& vecShear() const noexcept { return m_vecShear; }
    const CvxMatrix& mMatrix() const noexcept { return m_mMatrix; }
    const CvxMatrix& mInverseMatrix() const noexcept { return m_mInverseMatrix; }

    // Every write that is not rejected ends by recomputing both matrices (the core's "Name" too).
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // [m, Matrix] and [InverseMatrix, m].
    CvxMatrix& TransformToParent(CvxMatrix& m, CvxContextInterface* pContext) override;
    CvxMatrix& TransformFromParent(CvxMatrix& m, CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrTexTransform2D>;

    void ComputeMatrices();

    CvxAngle m_angle;
    CvxVector2D m_vecCenter;
    CvxVector2D m_vecScale{1.0f, 1.0f};
    CvxVector2D m_vecTranslate;
    CvxVector2D m_vecShear;
    CvxMatrix m_mMatrix;
    CvxMatrix m_mInverseMatrix;
};

} // namespace Quillomere
