// The light, field, material and atmosphere interfaces: vector fields and the lights built on them, the
// coupler, the material table, surface and maps, physical substance values, and fog.
#pragma once

#include "Core/base/color.h"
#include "Core/base/vector.h"
#include "Core/model/interface.h"
#include "Core/model/vectorfield.h"

#include <cstdint>

namespace Quillomere
{

class CvxContextInterface;
class CvxEntity;
class CvxVectorFieldArray;

// Every operation takes the traversal context of its caller last (null from scripts).

// "Interfaces/Light": a light source; its first four operations are the vector field's, so one interface part
// of a light serves both interfaces.
class CvxLightInterface : public CvxVectorFieldInterface
{
    VX_STANDARD_INTERFACE(CvxLightInterface)

    virtual int32_t IsEnabled(CvxContextInterface* pContext) = 0;
    virtual int32_t Scope(CvxContextInterface* pContext) = 0;
    virtual CvxColor DiffuseColor(CvxContextInterface* pContext) = 0;
    virtual CvxColor SpecularColor(CvxContextInterface* pContext) = 0;
    virtual CvxColor AmbientColor(CvxContextInterface* pContext) = 0;
    // The homogeneous position.
    virtual CvxVector4D Position(CvxContextInterface* pContext) = 0;
    virtual float Radius(CvxContextInterface* pContext) = 0;
    // The three attenuation coefficients.
    virtual CvxVector3D Attenuation(CvxContextInterface* pContext) = 0;
    virtual float CutoffAngle(CvxContextInterface* pContext) = 0;
    virtual float BeamWidth(CvxContextInterface* pContext) = 0;
    virtual CvxVector3D Direction(CvxContextInterface* pContext) = 0;
};

// "Interfaces/Coupler": the coupling of a point to a world's vector fields.
class CvxCouplerInterface
{
    VX_STANDARD_INTERFACE(CvxCouplerInterface)

    // The position may be null; the couple is written through pvecCouple when it is not null.
    virtual CvxVector3D GetCouple(const CvxVectorFieldArray& vfaFields, const CvxVector3D* pvecPosition,
                                  CvxVector3D* pvecCouple, CvxContextInterface* pContext) = 0;
};

// "Interfaces/MtlReference": an entity's material table. Indices run over the table's entries.
class CvxMtlReferenceInterface
{
    VX_STANDARD_INTERFACE(CvxMtlReferenceInterface)

    virtual int32_t NumMaterials(CvxContextInterface* pContext) = 0;
    virtual int32_t BaseColor(int32_t iMaterial, CvxContextInterface* pContext) = 0;
    // The ID of the material entity within the attribute's world.
    virtual int32_t Material(int32_t iMaterial, CvxContextInterface* pContext) = 0;
    // Non-zero when the table changed after the stamp.
    virtual int32_t MtlReferenceChanged(int32_t iStamp, CvxContextInterface* pContext) = 0;
};

// The RenderMode of a surface drawn unlit: its polygons take their base colour whatever the lights. Any
// other value (the default is 1000000) is lit.
inline constexpr int32_t kMtlRenderModeUnlit = -1;
// The RenderMode of a lit surface whose colour texture, when it is not modulated (an RGB or RGBA picture),
// is its diffuse colour: the texture shows lit at its own colours, whatever the base colour and the shape's
// colours. Unlit surfaces treat such a texture so too.
inline constexpr int32_t kMtlRenderModeTextureDiffuse = -2;

// "Interfaces/MtlSurface": the surface values of a material.
class CvxMtlSurfaceInterface
{
    VX_STANDARD_INTERFACE(CvxMtlSurfaceInterface)

    virtual int32_t SpecularColor(CvxContextInterface* pContext) = 0;
    virtual int32_t EmissiveColor(CvxContextInterface* pContext) = 0;
    virtual float Shininess(CvxContextInterface* pContext) = 0;
    virtual float Transparency(CvxContextInterface* pContext) = 0;
    virtual int32_t TransMode(CvxContextInterface* pContext) = 0;
    virtual float AmbientIntensity(CvxContextInterface* pContext) = 0;
    virtual int32_t RenderMode(CvxContextInterface* pContext) = 0;
    virtual int32_t MtlSurfaceChanged(int32_t iStamp, CvxContextInterface* pContext) = 0;
};

// "Interfaces/MtlMap": the maps of a material (entities of colour maps, or null) and how they are applied.
class CvxMtlMapInterface
{
    VX_STANDARD_INTERFACE(CvxMtlMapInterface)

    virtual CvxEntity* ColorMap(CvxContextInterface* pContext) = 0;
    virtual CvxEntity* BumpMap(CvxContextInterface* pContext) = 0;
    virtual CvxEntity* AlphaMap(CvxContextInterface* pContext) = 0;
    virtual CvxEntity* ShinyMap(CvxContextInterface* pContext) = 0;
    virtual CvxEntity* ReflectionMap(CvxContextInterface* pContext) = 0;
    virtual int32_t IsClampedX(CvxContextInterface* pContext) = 0;
    virtual int32_t IsClampedY(CvxContextInterface* pContext) = 0;
    virtual int32_t IsClampedZ(CvxContextInterface* pContext) = 0;
    virtual int32_t IsFiltered(CvxContextInterface* pContext) = 0;
    virtual int32_t IsModulated(CvxContextInterface* pContext) = 0;
    virtual int32_t MtlMapChanged(int32_t iStamp, CvxContextInterface* pContext) = 0;
};

// "Interfaces/Substance": physical values of a material.
class CvxSubstanceInterface
{
    VX_STANDARD_INTERFACE(CvxSubstanceInterface)

    virtual float Density(CvxContextInterface* pContext) = 0;
    virtual float Friction(CvxContextInterface* pContext) = 0;
    virtual float Restitution(CvxContextInterface* pContext) = 0;
    virtual float Compressibility(CvxContextInterface* pContext) = 0;
    virtual float Hardness(CvxContextInterface* pContext) = 0;
};

// "Interfaces/Atmosphere": fog.
class CvxAtmosphereInterface
{
    VX_STANDARD_INTERFACE(CvxAtmosphereInterface)

    // 0 linear, 1 exponential, 2 squared exponential.
    virtual int32_t FogType(CvxContextInterface* pContext) = 0;
    virtual void SetFogType(int32_t iType, CvxContextInterface* pContext) = 0;
    virtual CvxColor FogColor(CvxContextInterface* pContext) = 0;
    virtual void SetFogColor(CvxColor color, CvxContextInterface* pContext) = 0;
    virtual float FogStartRange(CvxContextInterface* pContext) = 0;
    virtual void SetFogStartRange(float fRange, CvxContextInterface* pContext) = 0;
    // Fog is on when the limit is above 0.
    virtual float FogLimit(CvxContextInterface* pContext) = 0;
    virtual void SetFogLimit(float fLimit, CvxContextInterface* pContext) = 0;
};

} // namespace Quillomere
