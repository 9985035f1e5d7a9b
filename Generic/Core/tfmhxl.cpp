// The script functions of the transform, camera and navigation interfaces: their native bodies and their
// tables.
#include "Core/tfmhxl.h"

#include "Core/attribute.h"
#include "Core/entity.h"
#include "Core/handles.h"
#include "Core/interface.h"
#include "Core/tfminterfaces.h"

namespace Quillomere
{

namespace
{

// The argument blocks of the signatures below.
constexpr int32_t kArgsT = 8;     // (T)
constexpr int32_t kArgsTF = 12;   // (T,f)
constexpr int32_t kArgsTRef = 12; // (T,&m)

// The source names that the interfaces' errors carry.
constexpr char kTransformFile[] = "iftransform";
constexpr char kCameraFile[] = "ifcamera";
constexpr char kNavInfoFile[] = "ifnavinfo";

// The attribute an ID names, as its implementation of I; code 11 when there is no attribute or its type does
// not implement I.
template <class I, const char* pszFile>
I* Resolve(CvxExecutorState* pState, const CvxAttributeID& id)
{
    CvxAttribute* pAttribute = id.pAttribute();
    I* pInterface = pAttribute != nullptr ? CvxAttributeInterface<I>::Resolve(pAttribute) : nullptr;
    if (pInterface == nullptr)
        throw XvxExecutorRunTime(pState, evxExecNoAttribute, __LINE__, pszFile);
    return pInterface;
}

// The results, pushed as their signature letters say: ints and floats as they are, matrices as new shared
// values, entities as their IDs ({0, 0} for none).
void Push(CvxExecutorState* pState, int32_t i)
{
    pState->PushInt(i);
}

void Push(CvxExecutorState* pState, float f)
{
    pState->PushFloat(f);
}

void Push(CvxExecutorState* pState, const CvxMatrix& m)
{
    CvxObjectHandleBase h(new CvxObjectMatrix(m));
    pState->PushObjectHandle(h);
}

void Push(CvxExecutorState* pState, const CvxEntity* pEntity)
{
    pState->PushEntityID(pEntity != nullptr ? pEntity->EntityID() : CvxEntityID());
}

// "(T)x": the operation's result.
template <class I, const char* pszFile, auto pfn>
void Getter(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    I* pInterface = Resolve<I, pszFile>(pState, args.AttributeID());
    Push(pState, (pInterface->*pfn)(nullptr));
}

// "(T,f)x": the operation's result for the float.
template <class I, const char* pszFile, auto pfn>
void GetterOfFloat(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTF);
    const CvxAttributeID id = args.AttributeID();
    const float f = args.Float();
    I* pInterface = Resolve<I, pszFile>(pState, id);
    Push(pState, (pInterface->*pfn)(f, nullptr));
}

// "(T,f)v".
template <class I, const char* pszFile, auto pfn>
void SetterOfFloat(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTF);
    const CvxAttributeID id = args.AttributeID();
    const float f = args.Float();
    I* pInterface = Resolve<I, pszFile>(pState, id);
    (pInterface->*pfn)(f, nullptr);
}

// "(T,&m)&m": the transform applied in place to the matrix value that the referenced handle names, and the
// reference pushed back. A reference to a handle that names no matrix leaves nothing to transform.
template <class I, CvxMatrix& (CvxTfmInterface::*pfn)(CvxMatrix&, CvxContextInterface*)>
void Transform(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTRef);
    const CvxAttributeID id = args.AttributeID();
    const uint32_t uReference = args.Reference();
    CvxTfmInterface* pTransform = Resolve<I, kTransformFile>(pState, id);
    // Holding a reference of the handle keeps the matrix alive while it is transformed.
    const CvxObjectHandle<CvxObjectMatrix> hMatrix(pState->GetReferencedHandle(uReference));
    if (CvxObjectMatrix* pMatrix = hMatrix.GetPointer())
        (pTransform->*pfn)(*pMatrix, nullptr);
    pState->PushReference(uReference);
}

// "CameraInterface@Description" "(T)s": a new string value holding a copy of the text.
void CameraDescription(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    CvxCameraInterface* pCamera = Resolve<CvxCameraInterface, kCameraFile>(pState, args.AttributeID());
    CvxObjectHandleBase h(new CvxObjectString(pCamera->Description(nullptr)));
    pState->PushObjectHandle(h);
}

constexpr SvxHxlFunction kLocalTfmFunctions[] = {
    {"LocalTfmInterface@TransformToParent", "(T,&m)&m",
     &Transform<CvxLocalTfmInterface, &CvxTfmInterface::TransformToParent>},
    {"LocalTfmInterface@TransformFromParent", "(T,&m)&m",
     &Transform<CvxLocalTfmInterface, &CvxTfmInterface::TransformFromParent>},
};

constexpr SvxHxlFunction kGlobalTfmFunctions[] = {
    {"GlobalTfmInterface@TransformToParent", "(T,&m)&m",
     &Transform<CvxGlobalTfmInterface, &CvxTfmInterface::TransformToParent>},
    {"GlobalTfmInterface@TransformFromParent", "(T,&m)&m",
     &Transform<CvxGlobalTfmInterface, &CvxTfmInterface::TransformFromParent>},
};

constexpr SvxHxlFunction kTextureTfmFunctions[] = {
    {"TextureTfmInterface@TransformToParent", "(T,&m)&m",
     &Transform<CvxTextureTfmInterface, &CvxTfmInterface::TransformToParent>},
    {"TextureTfmInterface@TransformFromParent", "(T,&m)&m",
     &Transform<CvxTextureTfmInterface, &CvxTfmInterface::TransformFromParent>},
};

using C = CvxCameraInterface;
constexpr SvxHxlFunction kCameraFunctions[] = {
    {"CameraInterface@IsStereo", "(T)i", &Getter<C, kCameraFile, &C::IsStereo>},
    {"CameraInterface@MatrixViewLeft", "(T)m", &Getter<C, kCameraFile, &C::MatrixViewLeft>},
    {"CameraInterface@MatrixViewRight", "(T)m", &Getter<C, kCameraFile, &C::MatrixViewRight>},
    {"CameraInterface@InverseViewLeft", "(T)m", &Getter<C, kCameraFile, &C::InverseViewLeft>},
    {"CameraInterface@InverseViewRight", "(T)m", &Getter<C, kCameraFile, &C::InverseViewRight>},
    {"CameraInterface@MatrixNormalize", "(T,f)m", &GetterOfFloat<C, kCameraFile, &C::MatrixNormalize>},
    {"CameraInterface@MatrixProjection", "(T,f)m", &GetterOfFloat<C, kCameraFile, &C::MatrixProjection>},
    {"CameraInterface@ProjectionMode", "(T)i", &Getter<C, kCameraFile, &C::ProjectionMode>},
    {"CameraInterface@NearClip", "(T)f", &Getter<C, kCameraFile, &C::NearClip>},
    {"CameraInterface@FarClip", "(T)f", &Getter<C, kCameraFile, &C::FarClip>},
    {"CameraInterface@FocusDepth", "(T)f", &Getter<C, kCameraFile, &C::FocusDepth>},
    {"CameraInterface@FocusFieldDepth", "(T)f", &Getter<C, kCameraFile, &C::FocusFieldDepth>},
    {"CameraInterface@ExposureTime", "(T)f", &Getter<C, kCameraFile, &C::ExposureTime>},
    {"CameraInterface@LensFlareGrowth", "(T)f", &Getter<C, kCameraFile, &C::LensFlareGrowth>},
    {"CameraInterface@LensFlarePosition", "(T)f", &Getter<C, kCameraFile, &C::LensFlarePosition>},
    {"CameraInterface@LensFlareAttenuation", "(T)f", &Getter<C, kCameraFile, &C::LensFlareAttenuation>},
    {"CameraInterface@HUD", "(T)e", &Getter<C, kCameraFile, &C::HUD>},
    {"CameraInterface@Transition", "(T)i", &Getter<C, kCameraFile, &C::Transition>},
    {"CameraInterface@Description", "(T)s", &CameraDescription},
};

using N = CvxNavInfoInterface;
constexpr SvxHxlFunction kNavInfoFunctions[] = {
    {"NavInfoInterface@Speed", "(T)f", &Getter<N, kNavInfoFile, &N::Speed>},
    {"NavInfoInterface@SetSpeed", "(T,f)v", &SetterOfFloat<N, kNavInfoFile, &N::SetSpeed>},
};

} // namespace

std::span<const SvxHxlFunction> LocalTfmInterfaceHxlFunctions()
{
    return kLocalTfmFunctions;
}

std::span<const SvxHxlFunction> GlobalTfmInterfaceHxlFunctions()
{
    return kGlobalTfmFunctions;
}

std::span<const SvxHxlFunction> TextureTfmInterfaceHxlFunctions()
{
    return kTextureTfmFunctions;
}

std::span<const SvxHxlFunction> CameraInterfaceHxlFunctions()
{
    return kCameraFunctions;
}

std::span<const SvxHxlFunction> NavInfoInterfaceHxlFunctions()
{
    return kNavInfoFunctions;
}

} // namespace Quillomere
