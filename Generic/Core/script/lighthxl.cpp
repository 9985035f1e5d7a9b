// The script functions of the vector field, light, coupler, material, substance and atmosphere interfaces:
// their native bodies and their tables.
#include "Core/script/lighthxl.h"

#include "Core/interfaces/lightinterfaces.h"
#include "Core/model/world.h"
#include "Core/script/hxlnative.h"

namespace Quillomere
{

namespace
{

using namespace HxlNative;

// The argument block of the couple's signature; the others are the shared (T) and (T,x) blocks.
constexpr int32_t kArgsTJRef = 16; // (T,J,&j)

// The source names that the interfaces' errors carry.
constexpr char kFieldFile[] = "iffield";
constexpr char kLightFile[] = "iflight";
constexpr char kMaterialFile[] = "ifmaterial";
constexpr char kSubstanceFile[] = "ifsubstance";
constexpr char kAtmosphereFile[] = "ifatmosphere";

// ---- vector fields and lights ----------------------------------------------------------------------------

// "(T,J)j": the field's vector at the position (null when the handle names no vector).
void FieldGetFieldVector(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTX);
    const CvxAttributeID id = args.AttributeID();
    const CvxObjectHandleBase hPosition(args.Handle());
    CvxVectorFieldInterface* pField = Resolve<CvxVectorFieldInterface, kFieldFile>(pState, id);
    Push(pState, pField->GetFieldVector(HandleValue<CvxObjectVector>(hPosition.Get()), nullptr));
}

// "(T)j": the homogeneous position as a point. A light at infinity (weight 0) has no point; its position
// stays the direction toward it rather than a division by zero.
void LightPosition(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    CvxLightInterface* pLight = Resolve<CvxLightInterface, kLightFile>(pState, args.AttributeID());
    const CvxVector4D vec = pLight->Position(nullptr);
    Push(pState, vec.h() != 0.0f ? CvxVector3D(vec) : CvxVector3D(vec.x(), vec.y(), vec.z()));
}

// "(T)[3f": a new array of the three attenuation coefficients in the order x, y, z.
void LightAttenuation(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    CvxLightInterface* pLight = Resolve<CvxLightInterface, kLightFile>(pState, args.AttributeID());
    const CvxVector3D vec = pLight->Attenuation(nullptr);
    auto* pArray = new CvxObjectDynArray<float>();
    CvxObjectHandleBase h(pArray);
    pArray->SetCount(3);
    pArray->Data()[0] = vec.x();
    pArray->Data()[1] = vec.y();
    pArray->Data()[2] = vec.z();
    pState->PushObjectHandle(h);
}

// "(T,J,&j)j": the couple of a point with the vector fields of the attribute's world. The couple goes into
// the vector value that the reference names; a reference that names none is refused before anything runs.
void CouplerGetCouple(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTJRef);
    const CvxAttributeID id = args.AttributeID();
    const CvxObjectHandleBase hPosition(args.Handle());
    const uint32_t uCouple = args.Reference();
    CvxWorld* pWorld = id.pWorld();
    if (pWorld == nullptr)
        Fail(pState, evxExecNoAttribute, __LINE__, kFieldFile);
    CvxCouplerInterface* pCoupler = Resolve<CvxCouplerInterface, kFieldFile>(pState, id);
    const CvxObjectHandle<CvxObjectVector> hCouple(pState->GetReferencedHandle(uCouple));
    CvxObjectVector* pCoupleValue = hCouple.GetPointer();
    if (pCoupleValue == nullptr)
        Fail(pState, evxExecNoAttribute, __LINE__, kFieldFile);
    CvxVector3D vecCouple;
    const CvxVector3D vecResult = pCoupler->GetCouple(
        pWorld->vfaActiveFields(), HandleValue<CvxObjectVector>(hPosition.Get()), &vecCouple, nullptr);
    *static_cast<CvxVector3D*>(pCoupleValue) = vecCouple;
    Push(pState, vecResult);
}

// ---- materials
// ---------------------------------------------------------------------------------------------

// "(T,I)e": the material entity named by its ID within the attribute's own world.
void MtlReferenceMaterial(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTX);
    const CvxAttributeID id = args.AttributeID();
    const int32_t iMaterial = args.Int();
    CvxMtlReferenceInterface* pReference = Resolve<CvxMtlReferenceInterface, kMaterialFile>(pState, id);
    pState->PushEntityID(CvxEntityID(id.WorldID(), pReference->Material(iMaterial, nullptr)));
}

// ---- atmosphere
// --------------------------------------------------------------------------------------------

// "(T,g)v": the red, green and blue of the colour value; a handle that names no colour is refused.
void AtmosphereSetFogColor(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTX);
    const CvxAttributeID id = args.AttributeID();
    const CvxObjectHandleBase hColor(args.Handle());
    CvxAtmosphereInterface* pAtmosphere = Resolve<CvxAtmosphereInterface, kAtmosphereFile>(pState, id);
    const CvxObjectColor* pColor = HandleValue<CvxObjectColor>(hColor.Get());
    if (pColor == nullptr)
        Fail(pState, evxExecNoAttribute, __LINE__, kAtmosphereFile);
    pAtmosphere->SetFogColor(CvxColor(pColor->Red(), pColor->Green(), pColor->Blue()), nullptr);
}

// ---- the tables
// --------------------------------------------------------------------------------------------

using V = CvxVectorFieldInterface;
constexpr SvxHxlFunction kVectorFieldFunctions[] = {
    {"VectorFieldInterface@GetFieldVector", "(T,J)j", &FieldGetFieldVector},
    {"VectorFieldInterface@FieldType", "(T)i", &Getter<V, kFieldFile, &V::FieldType>},
    {"VectorFieldInterface@IsGlobal", "(T)i", &Getter<V, kFieldFile, &V::IsGlobal>},
    {"VectorFieldInterface@IsActive", "(T)i", &Getter<V, kFieldFile, &V::IsActive>},
};

using L = CvxLightInterface;
constexpr SvxHxlFunction kLightFunctions[] = {
    {"LightInterface@IsEnabled", "(T)i", &Getter<L, kLightFile, &L::IsEnabled>},
    {"LightInterface@Scope", "(T)i", &Getter<L, kLightFile, &L::Scope>},
    {"LightInterface@DiffuseColor", "(T)g", &Getter<L, kLightFile, &L::DiffuseColor>},
    {"LightInterface@SpecularColor", "(T)g", &Getter<L, kLightFile, &L::SpecularColor>},
    {"LightInterface@AmbientColor", "(T)g", &Getter<L, kLightFile, &L::AmbientColor>},
    {"LightInterface@Position", "(T)j", &LightPosition},
    {"LightInterface@Radius", "(T)f", &Getter<L, kLightFile, &L::Radius>},
    {"LightInterface@Attenuation", "(T)[3f", &LightAttenuation},
    {"LightInterface@CutoffAngle", "(T)f", &Getter<L, kLightFile, &L::CutoffAngle>},
    {"LightInterface@BeamWidth", "(T)f", &Getter<L, kLightFile, &L::BeamWidth>},
    {"LightInterface@Direction", "(T)j", &Getter<L, kLightFile, &L::Direction>},
};

constexpr SvxHxlFunction kCouplerFunctions[] = {
    {"CouplerInterface@GetCouple", "(T,J,&j)j", &CouplerGetCouple},
};

using R = CvxMtlReferenceInterface;
constexpr SvxHxlFunction kMtlReferenceFunctions[] = {
    {"MtlReferenceInterface@NumMaterials", "(T)i", &Getter<R, kMaterialFile, &R::NumMaterials>},
    {"MtlReferenceInterface@BaseColor", "(T,I)i", &GetterOfInt<R, kMaterialFile, &R::BaseColor>},
    {"MtlReferenceInterface@Material", "(T,I)e", &MtlReferenceMaterial},
    {"MtlReferenceInterface@MtlReferenceChanged", "(T,I)i",
     &GetterOfInt<R, kMaterialFile, &R::MtlReferenceChanged>},
};

using S = CvxMtlSurfaceInterface;
constexpr SvxHxlFunction kMtlSurfaceFunctions[] = {
    {"MtlSurfaceInterface@SpecularColor", "(T)i", &Getter<S, kMaterialFile, &S::SpecularColor>},
    {"MtlSurfaceInterface@EmissiveColor", "(T)i", &Getter<S, kMaterialFile, &S::EmissiveColor>},
    {"MtlSurfaceInterface@Shininess", "(T)f", &Getter<S, kMaterialFile, &S::Shininess>},
    {"MtlSurfaceInterface@Transparency", "(T)f", &Getter<S, kMaterialFile, &S::Transparency>},
    {"MtlSurfaceInterface@TransMode", "(T)i", &Getter<S, kMaterialFile, &S::TransMode>},
    {"MtlSurfaceInterface@AmbientIntensity", "(T)f", &Getter<S, kMaterialFile, &S::AmbientIntensity>},
    {"MtlSurfaceInterface@RenderMode", "(T)i", &Getter<S, kMaterialFile, &S::RenderMode>},
    {"MtlSurfaceInterface@MtlSurfaceChanged", "(T,I)i",
     &GetterOfInt<S, kMaterialFile, &S::MtlSurfaceChanged>},
};

using M = CvxMtlMapInterface;
constexpr SvxHxlFunction kMtlMapFunctions[] = {
    {"MtlMapInterface@ColorMap", "(T)e", &Getter<M, kMaterialFile, &M::ColorMap>},
    {"MtlMapInterface@BumpMap", "(T)e", &Getter<M, kMaterialFile, &M::BumpMap>},
    {"MtlMapInterface@AlphaMap", "(T)e", &Getter<M, kMaterialFile, &M::AlphaMap>},
    {"MtlMapInterface@ShinyMap", "(T)e", &Getter<M, kMaterialFile, &M::ShinyMap>},
    {"MtlMapInterface@ReflectionMap", "(T)e", &Getter<M, kMaterialFile, &M::ReflectionMap>},
    {"MtlMapInterface@IsClampedX", "(T)i", &Getter<M, kMaterialFile, &M::IsClampedX>},
    {"MtlMapInterface@IsClampedY", "(T)i", &Getter<M, kMaterialFile, &M::IsClampedY>},
    {"MtlMapInterface@IsClampedZ", "(T)i", &Getter<M, kMaterialFile, &M::IsClampedZ>},
    {"MtlMapInterface@IsFiltered", "(T)i", &Getter<M, kMaterialFile, &M::IsFiltered>},
    {"MtlMapInterface@IsModulated", "(T)i", &Getter<M, kMaterialFile, &M::IsModulated>},
    {"MtlMapInterface@MtlMapChanged", "(T,I)i", &GetterOfInt<M, kMaterialFile, &M::MtlMapChanged>},
};

using P = CvxSubstanceInterface;
constexpr SvxHxlFunction kSubstanceFunctions[] = {
    {"SubstanceInterface@Density", "(T)f", &Getter<P, kSubstanceFile, &P::Density>},
    {"SubstanceInterface@Friction", "(T)f", &Getter<P, kSubstanceFile, &P::Friction>},
    {"SubstanceInterface@Restitution", "(T)f", &Getter<P, kSubstanceFile, &P::Restitution>},
    {"SubstanceInterface@Compressibility", "(T)f", &Getter<P, kSubstanceFile, &P::Compressibility>},
    {"SubstanceInterface@Hardness", "(T)f", &Getter<P, kSubstanceFile, &P::Hardness>},
};

using A = CvxAtmosphereInterface;
constexpr SvxHxlFunction kAtmosphereFunctions[] = {
    {"AtmosphereInterface@FogType", "(T)i", &Getter<A, kAtmosphereFile, &A::FogType>},
    {"AtmosphereInterface@SetFogType", "(T,i)v", &Setter<A, kAtmosphereFile, int32_t, &A::SetFogType>},
    {"AtmosphereInterface@FogColor", "(T)g", &Getter<A, kAtmosphereFile, &A::FogColor>},
    {"AtmosphereInterface@SetFogColor", "(T,g)v", &AtmosphereSetFogColor},
    {"AtmosphereInterface@FogStartRange", "(T)f", &Getter<A, kAtmosphereFile, &A::FogStartRange>},
    {"AtmosphereInterface@FogLimit", "(T)f", &Getter<A, kAtmosphereFile, &A::FogLimit>},
    {"AtmosphereInterface@SetFogStartRange", "(T,f)v",
     &Setter<A, kAtmosphereFile, float, &A::SetFogStartRange>},
    {"AtmosphereInterface@SetFogLimit", "(T,f)v", &Setter<A, kAtmosphereFile, float, &A::SetFogLimit>},
};

} // namespace

std::span<const SvxHxlFunction> VectorFieldInterfaceHxlFunctions()
{
    return kVectorFieldFunctions;
}

std::span<const SvxHxlFunction> LightInterfaceHxlFunctions()
{
    return kLightFunctions;
}

std::span<const SvxHxlFunction> CouplerInterfaceHxlFunctions()
{
    return kCouplerFunctions;
}

std::span<const SvxHxlFunction> MtlReferenceInterfaceHxlFunctions()
{
    return kMtlReferenceFunctions;
}

std::span<const SvxHxlFunction> MtlSurfaceInterfaceHxlFunctions()
{
    return kMtlSurfaceFunctions;
}

std::span<const SvxHxlFunction> MtlMapInterfaceHxlFunctions()
{
    return kMtlMapFunctions;
}

std::span<const SvxHxlFunction> SubstanceInterfaceHxlFunctions()
{
    return kSubstanceFunctions;
}

std::span<const SvxHxlFunction> AtmosphereInterfaceHxlFunctions()
{
    return kAtmosphereFunctions;
}

} // namespace Quillomere
