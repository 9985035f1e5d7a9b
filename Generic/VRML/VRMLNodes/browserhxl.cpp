// The browser's HXL functions: their native bodies and their table.
#include "VRMLNodes/browserhxl.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/base/handles.h"
#include "Core/base/vector.h"
#include "Core/model/world.h"
#include "Core/script/executor.h"
#include "Core/script/hxlnative.h"

namespace Quillomere
{

namespace
{

using HxlNative::HandleValue;

// The argument blocks of the signatures below.
constexpr int32_t kArgsHandle = 4;   // (S), (M)
constexpr int32_t kArgsFloat = 4;    // (f)
constexpr int32_t kArgsNodeInt = 12; // (E,i)

// Degrees per radian, as the HXL side shows angles.
constexpr float kDegreesPerRadian = 57.295776f;

// "(S)w": the new world's ID, or 0.
void LoadAndBindWorld(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsHandle);
    const CvxObjectHandleBase hPath(args.Handle());
    const CvxObjectString* pPath = HandleValue<CvxObjectString>(hPath.Get());
    CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    const CvxWorld* pWorld =
        pBrowser != nullptr && pPath != nullptr ? pBrowser->LoadAndBindWorld(*pPath) : nullptr;
    pState->PushInt(pWorld != nullptr ? pWorld->ID() : 0);
}

// "(T)v": code 11 when the ID names no attribute.
void BindViewWindow(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, HxlNative::kArgsT);
    const CvxAttributeID id = args.AttributeID();
    if (id.WorldID() == 0 || id.pAttribute() == nullptr)
        HxlNative::Fail(pState, evxExecNoAttribute, __LINE__, kBrowserSource);
    if (CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser())
        pBrowser->BindViewWindow(id);
}

// "(E,i)v": binds when the int is not 0, unbinds otherwise, at the program's current time.
template <void (CvxVRMLBrowser::*pfnBind)(const CvxEntityID&, double, int32_t)>
void BindNode(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsNodeInt);
    const CvxEntityID idNode = args.EntityID();
    const int32_t fBind = args.Int() != 0 ? 1 : 0;
    if (CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser())
        (pBrowser->*pfnBind)(idNode, pState->CurrentTime(), fBind);
}

// "()T".
void BoundViewWindow(CvxExecutorState* pState)
{
    GetArgument(pState);
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    pState->PushAttributeID(pBrowser != nullptr ? pBrowser->idViewWindow() : CvxAttributeID());
}

// "()E": the node on top of one stack.
template <CvxEntityID (CvxVRMLBrowser::*pfnTop)() const noexcept>
void BoundNode(CvxExecutorState* pState)
{
    GetArgument(pState);
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    pState->PushEntityID(pBrowser != nullptr ? (pBrowser->*pfnTop)() : CvxEntityID());
}

// "(f)v".
void SetViewSpeed(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsFloat);
    const float fSpeed = args.Float();
    if (CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser())
        pBrowser->SetCurrentViewSpeed(fSpeed);
}

// "()f".
void GetViewSpeed(CvxExecutorState* pState)
{
    GetArgument(pState);
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    pState->PushFloat(pBrowser != nullptr ? pBrowser->CurrentViewSpeed() : 0.0f);
}

// "(M)ovrmlSFRotation{&f,&f,&f,&f}": the rotation of the matrix as its axis and its angle in degrees, in a
// new structure value; code 11 when the handle names no matrix.
void GetSFRotation(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsHandle);
    const CvxObjectHandleBase hMatrix(args.Handle());
    const CvxObjectMatrix* pMatrix = HandleValue<CvxObjectMatrix>(hMatrix.Get());
    if (pMatrix == nullptr)
        HxlNative::Fail(pState, evxExecNoAttribute, __LINE__, kBrowserSource);
    CvxVector3D vAxis;
    const float fAngle = CvxQuaternion(*pMatrix).AxisAngle(vAxis);
    const SvxVRMLSFRotationStruct rotation{vAxis.x(), vAxis.y(), vAxis.z(), fAngle * kDegreesPerRadian};
    CvxObjectHandleBase h(new CvxObjectStruct<SvxVRMLSFRotationStruct>(rotation));
    pState->PushObjectHandle(h);
}

constexpr SvxHxlFunction kFunctions[] = {
    {"vrmlLoadAndBindWorld", "(S)w", &LoadAndBindWorld},
    {"vrmlBindViewWindow", "(T)v", &BindViewWindow},
    {"vrmlBindBackground", "(E,i)v", &BindNode<&CvxVRMLBrowser::BindBackground>},
    {"vrmlBindFog", "(E,i)v", &BindNode<&CvxVRMLBrowser::BindFog>},
    {"vrmlBindNavigation", "(E,i)v", &BindNode<&CvxVRMLBrowser::BindNavigation>},
    {"vrmlBindViewpoint", "(E,i)v", &BindNode<&CvxVRMLBrowser::BindViewpoint>},
    {"vrmlBoundViewWindow", "()T", &BoundViewWindow},
    {"vrmlBoundBackground", "()E", &BoundNode<&CvxVRMLBrowser::idBackground>},
    {"vrmlBoundFog", "()E", &BoundNode<&CvxVRMLBrowser::idFog>},
    {"vrmlBoundNavigation", "()E", &BoundNode<&CvxVRMLBrowser::idNavigation>},
    {"vrmlBoundViewpoint", "()E", &BoundNode<&CvxVRMLBrowser::idViewpoint>},
    {"vrmlSetViewSpeed", "(f)v", &SetViewSpeed},
    {"vrmlGetViewSpeed", "()f", &GetViewSpeed},
    {"vrmlGetSFRotation", "(M)ovrmlSFRotation{&f,&f,&f,&f}", &GetSFRotation},
};
static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == 14);

} // namespace

std::span<const SvxHxlFunction> BrowserHxlFunctions() noexcept
{
    return kFunctions;
}

} // namespace Quillomere
