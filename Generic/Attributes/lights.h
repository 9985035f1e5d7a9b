// The light attributes: point, spot and directional lights, each serving the light interface and, through
// the same interface part, the vector field interface.
#pragma once

#include "Attributes/attrpattern.h"
#include "Core/base/color.h"
#include "Core/base/vector.h"
#include "Core/interfaces/lightinterfaces.h"
#include "Core/model/propconverters.h"

#include <cstdint>

namespace Quillomere
{

// The rows every light's table shares (defined beside the lights' code); a friend of the parts it binds.
template <class C>
struct TvxLightRows;

// What every light shares: the switch, scope and colour values, the colour operations of the interface, and
// the registration with two implementor entries (the light's, then the vector field's) that lead to the one
// interface part.
template <class C>
class TvxLight : public TvxAttribute<C, CvxLightInterface>
{
    using Base = TvxAttribute<C, CvxLightInterface>;

public:
    // The description, then the light entry and the vector field entry.
    static void RegisterDescription(CvxModule* pModule = CvxModuleAttributes::pSingleton())
    {
        Base::RegisterTable(pModule);
        Base::template AddImplementor<CvxLightInterface>(pModule, CvxString(C::kImplementors[0].pszPath),
                                                         C::kImplementors[0].iOrder);
        Base::template AddImplementor<CvxVectorFieldInterface>(
            pModule, CvxString(C::kImplementors[1].pszPath), C::kImplementors[1].iOrder);
    }

    // The named cast functions and functor factories of the two interfaces.
    static CvxLightInterface* CastToLightInterface(CvxAttribute* pAttribute) noexcept
    {
        return TvxCastToInterface<CvxLightInterface, C>(pAttribute);
    }
    static CvxVectorFieldInterface* CastToVectorFieldInterface(CvxAttribute* pAttribute) noexcept
    {
        return TvxCastToInterface<CvxVectorFieldInterface, C>(pAttribute);
    }
    static CvxFunctorTyped*
    CreateFunctorLightInterface(CvxAttributeInterface<CvxLightInterface>::PvxCallback pfnCallback,
                                CvxProcessor* pProcessor)
    {
        return CvxFunctorInterface<CvxLightInterface, C>::Create(pfnCallback, pProcessor);
    }
    static CvxFunctorTyped*
    CreateFunctorVectorFieldInterface(CvxAttributeInterface<CvxVectorFieldInterface>::PvxCallback pfnCallback,
                                      CvxProcessor* pProcessor)
    {
        return CvxFunctorInterface<CvxVectorFieldInterface, C>::Create(pfnCallback, pProcessor);
    }

    int32_t iEnabled() const noexcept { return m_iEnabled; }
    int32_t iScope() const noexcept { return m_iScope; }
    const CvxColor& clrColor() const noexcept { return m_clrColor; }
    float fIntensity() const noexcept { return m_fIntensity; }
    float fAmbientIntensity() const noexcept { return m_fAmbientIntensity; }

    // The attribute's own IsActive () stays visible beside the field's.
    using CvxAttribute::IsActive;
    int32_t FieldType(CvxContextInterface*) override { return 0; }
    int32_t IsGlobal(CvxContextInterface*) override { return 1; }
    int32_t IsActive(CvxContextInterface*) override { return m_iEnabled; }
    int32_t IsEnabled(CvxContextInterface*) override { return m_iEnabled; }
    int32_t Scope(CvxContextInterface*) override { return m_iScope; }
    CvxColor DiffuseColor(CvxContextInterface*) override { return m_clrColor * m_fIntensity; }
    CvxColor SpecularColor(CvxContextInterface*) override { return m_clrColor * m_fIntensity; }
    CvxColor AmbientColor(CvxContextInterface*) override { return m_clrColor * m_fAmbientIntensity; }

protected:
    explicit TvxLight(CvxEntity* pEntity) : Base(pEntity) {}
    TvxLight(const TvxLight&) = default;

private:
    friend struct TvxLightRows<C>;

    int32_t m_iEnabled = 1;
    int32_t m_iScope = -1;
    CvxColor m_clrColor{1.0f, 1.0f, 1.0f};
    float m_fIntensity = 100.0f;
    float m_fAmbientIntensity = 0.0f;
};

// The position, reach and attenuation of the point and spot lights.
class CvxLightPlacement
{
public:
    const CvxVector3D& vecPosition() const noexcept { return m_vecPosition; }
    float fRadius() const noexcept { return m_fRadius; }
    CvxVector3D vecAttenuation() const noexcept
    {
        return CvxVector3D(m_afAttenuation[0], m_afAttenuation[1], m_afAttenuation[2]);
    }

private:
    template <class C>
    friend struct TvxLightRows;

    CvxVector3D m_vecPosition;
    float m_fRadius = 1.0e30f;
    float m_afAttenuation[3] = {0.1f, 0.0f, 1.0f};
};

// "Attributes/Light/Global/Point".
class CvxAttrLightPoint : public TvxLight<CvxAttrLightPoint>, public CvxLightPlacement
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[2];

    explicit CvxAttrLightPoint(CvxEntity* pEntity);
    CvxAttrLightPoint(const CvxAttrLightPoint&) = default;

    // (0, 0, 0): a light gives no field vector of its own.
    CvxVector3D GetFieldVector(const CvxVector3D* pvecPosition, CvxContextInterface* pContext) override;
    CvxVector4D Position(CvxContextInterface* pContext) override;
    float Radius(CvxContextInterface* pContext) override;
    CvxVector3D Attenuation(CvxContextInterface* pContext) override;
    // Pi: light in every direction.
    float CutoffAngle(CvxContextInterface* pContext) override;
    float BeamWidth(CvxContextInterface* pContext) override;
    CvxVector3D Direction(CvxContextInterface* pContext) override;
};

// "Attributes/Light/Global/Spot": a point light that shines into a cone about Direction.
class CvxAttrLightSpot : public TvxLight<CvxAttrLightSpot>, public CvxLightPlacement
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[2];

    explicit CvxAttrLightSpot(CvxEntity* pEntity);
    CvxAttrLightSpot(const CvxAttrLightSpot&) = default;

    const CvxVector3D& vecDirection() const noexcept { return m_vecDirection; }
    // Radians ("BeamWidth" and "CutoffAngle" are shown in degrees).
    float fCutoffAngle() const noexcept { return m_cutoffAngle; }
    float fBeamWidth() const noexcept { return m_beamWidth; }

    CvxVector3D GetFieldVector(const CvxVector3D* pvecPosition, CvxContextInterface* pContext) override;
    CvxVector4D Position(CvxContextInterface* pContext) override;
    float Radius(CvxContextInterface* pContext) override;
    CvxVector3D Attenuation(CvxContextInterface* pContext) override;
    float CutoffAngle(CvxContextInterface* pContext) override;
    float BeamWidth(CvxContextInterface* pContext) override;
    CvxVector3D Direction(CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrLightSpot>;

    CvxVector3D m_vecDirection{0.0f, 0.0f, -1.0f};
    CvxAngle m_cutoffAngle{0.7853982f};
    CvxAngle m_beamWidth{1.0f};
};

// "Attributes/Light/Local/Directional": light from infinitely far along Direction.
class CvxAttrLightDirectional : public TvxLight<CvxAttrLightDirectional>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[2];

    explicit CvxAttrLightDirectional(CvxEntity* pEntity);
    CvxAttrLightDirectional(const CvxAttrLightDirectional&) = default;

    // The fourth component is always 0.
    const CvxVector4D& vecDirection() const noexcept { return m_vecDirection; }

    // The direction the light travels in.
    CvxVector3D GetFieldVector(const CvxVector3D* pvecPosition, CvxContextInterface* pContext) override;
    // (-x, -y, -z, 0): the way toward the light, at infinity.
    CvxVector4D Position(CvxContextInterface* pContext) override;
    float Radius(CvxContextInterface* pContext) override;
    CvxVector3D Attenuation(CvxContextInterface* pContext) override;
    float CutoffAngle(CvxContextInterface* pContext) override;
    float BeamWidth(CvxContextInterface* pContext) override;
    // (0, 0, 0); the direction is in Position.
    CvxVector3D Direction(CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrLightDirectional>;

    CvxVector4D m_vecDirection{0.0f, 0.0f, -1.0f, 0.0f};
};

} // namespace Quillomere
