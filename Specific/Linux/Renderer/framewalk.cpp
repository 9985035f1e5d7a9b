// The frame of CvxMultiRenderer: the camera set-up, the eyes, the scene walk with its state stack and
// culling, the background around the eye with its ancestors' orientations, and the deferred lists.
#include "Renderer/multirend.h"

#include "Core/interfaces/geominterfaces.h"
#include "Core/interfaces/lightinterfaces.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Renderer/ancestorwalk.h"
#include "Renderer/firstinterface.h"
#include "Renderer/framelock.h"
#include "Renderer/materials.h"

namespace Quillomere
{

namespace
{

#ifndef NIVREL_HWRENDER
// 2^31: the software depth of a point at the near distance.
constexpr float kNearDepth = 2147483648.0f;
// The far distance, in near distances, of a camera whose far distance is not beyond its near one.
constexpr float kFarOverNear = 10000.0f;
#endif

// The planes of a frame drawn without a camera: none, so that no bounds are outside them, while a hint that
// culls whatever the view (a hidden entity, a background drawn only around the eye) still culls.
const CvxContiguousArray<CvxPlane>& NoViewPlanes()
{
    static const CvxContiguousArray<CvxPlane> kNone;
    return kNone;
}

} // namespace

// ---- the frame --------------------------------------------------------------------------------------------

void CvxMultiRenderer::Process()
{
    const CvxBusyFrame busy;
    if (!busy.fEntered())
        return;
    CvxFrameLockHolder lock;
    if (m_fReady == 0)
        return;
    CvxEntity* pBackground = ResolveEntity(m_idBackground);
    // The colour is cleared under a background too: one that leaves parts of the frame undrawn (a sky
    // without ground, a panorama face without a picture) would show the frames before it there.
    m_device.Clear(1);
    CvxEntity* pRoot = ResolveEntity(m_idRoot);
    if (pRoot == nullptr)
    {
        // The cleared frame still ends: the device gives back what its frame holds (the OpenGL context
        // current on this thread, the locked back buffer).
        m_device.EndFrame();
        return;
    }
    m_pwldRoot = pRoot->World();

    // Whatever a callback into the scene throws, the renderer is left between frames.
    struct SvxFrameEnd
    {
        CvxMultiRenderer& renderer;
        ~SvxFrameEnd()
        {
            renderer.m_aWalk.clear();
            while (renderer.m_stack.TopIndex() > 0)
                renderer.m_stack.Pop();
            renderer.m_fDrawingBackground = 0;
            renderer.m_device.EndFrame();
        }
    } end{*this};

    BeginFrame();
#ifndef NIVREL_HWRENDER
    m_fHardwareMode = (m_device.CurrentModeFlags() & kModeDirect3D) != 0 ? 1 : 0;
#endif
    SetupCamera();
    SetupAtmosphere();
    // The frame's fog and Direct3D mode are known now: the chain follows them.
    UpdateChain();
    for (int32_t iEye = 0; iEye < m_cEyes; ++iEye)
        DrawEye(iEye, pRoot, pBackground);
}

void CvxMultiRenderer::BeginFrame()
{
    m_caches.Reset();
    m_pCurrentMaterial = nullptr;
    for (int32_t i = 0; i < m_apMaterials.Count(); ++i)
        m_apMaterials.Data()[i]->fUpdated = 0;
    for (int32_t i = 0; i < m_apMaps.Count(); ++i)
    {
        CvxMultiMap* pMap = m_apMaps.Data()[i];
        pMap->fUpdated = 0;
        // A map whose texture failed to load keeps its mark until its image changes.
        if (!RendererLibrary::kHardware && pMap->iAge >= 0)
            ++pMap->iAge;
    }
}

void CvxMultiRenderer::DrawEye(int32_t iEye, CvxEntity* pRoot, CvxEntity* pBackground)
{
    SvxDDrawRendererState& base = m_stack.Top();
    base.ResetBelowEye();
    base.mEye.Identity();
    if (m_pCameraInterface != nullptr)
    {
        base.mEye = iEye == 0 ? m_pCameraInterface->MatrixViewLeft(nullptr)
                              : m_pCameraInterface->MatrixViewRight(nullptr);
        if (CvxEntity* pCameraEntity = m_pCamera->Entity())
            base.mEye *= pCameraEntity->TransformWorldToEntity(nullptr);
    }
    ClearLights();
    if (m_setup.fHeadlight)
        AddHeadlight();
    if (m_setup.fCollectLights)
        CollectLights(pRoot);
    for (CvxDeferredList& list : m_aLists)
        list.Reset();
    if (pBackground != nullptr)
        DrawBackground(pBackground);
    m_fDrawingBackground = 0;
    RenderEntity(pRoot);
    DrawDeferredLists();
    // The second eye is drawn into the lower half.
    m_fCentreY = m_fSecondCentreY;
    m_projection.SetMapping({m_fCentreX, m_fScaleX, m_fCentreY, m_fScaleY, m_fK1, m_fK2});
}

void CvxMultiRenderer::DrawDeferredLists()
{
    if constexpr (RendererLibrary::kHardware)
    {
        m_device.SetDepthWrite(0);
        DrawDeferred(m_aLists[0]);
        m_device.SetDepthWrite(1);
    }
    else
    {
        DrawDeferred(m_aLists[0]);
        m_device.SetDepthWrite(0);
        DrawDeferred(m_aLists[1]);
        m_device.SetDepthWrite(1);
    }
}

// ---- the camera -------------------------------------------------------------------------------------------

int32_t CvxMultiRenderer::SetupCamera()
{
    const float fAspect = m_cHeight > 0 ? static_cast<float>(m_cWidth) / static_cast<float>(m_cHeight) : 1.0f;
    m_pCamera = m_idCamera.pAttribute();
    m_pCameraInterface = nullptr;
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (m_pCamera != nullptr && pRegistry != nullptr)
    {
        CvxRegistryReadLock lock(pRegistry);
        if (CvxRegistryEntry* pStart = pRegistry->Find(CvxString(RegistryPaths::Narrow::kImplCamera)))
        {
            IvxRegistryLeaves leaves(pStart);
            for (CvxRegistryEntry* pEntry = leaves.This(); pEntry != nullptr; pEntry = leaves.Next())
            {
                auto* pImplementor = dynamic_cast<CvxAttributeInterface<CvxCameraInterface>*>(pEntry);
                if (pImplementor != nullptr && pImplementor->AttributeType() == m_pCamera->Type())
                {
                    m_pCameraInterface = pImplementor->CastInterface(m_pCamera);
                    break;
                }
            }
        }
    }
    if (m_pCameraInterface != nullptr)
    {
        m_mProjection = m_pCameraInterface->MatrixProjection(fAspect, nullptr);
        m_paplnView = &m_pCameraInterface->ClipPlanes(fAspect, nullptr);
        m_cEyes = m_pCameraInterface->IsStereo(nullptr) != 0 ? 2 : 1;
        m_fNear = m_pCameraInterface->NearClip(nullptr);
        m_fFar = m_pCameraInterface->FarClip(nullptr);
    }
    else
    {
        m_fNear = 1.0f;
        m_fFar = 1000.0f;
        m_paplnView = nullptr;
        m_cEyes = 1;
        m_mProjection.Identity();
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c)
                m_mProjection.SetElement(r, c, 0.0f);
        m_mProjection.SetElement(0, 0, m_fNear);
        m_mProjection.SetElement(1, 1, m_fNear);
        m_mProjection.SetElement(2, 2, -(m_fFar + m_fNear) / (m_fFar - m_fNear));
        m_mProjection.SetElement(2, 3, -1.0f);
        m_mProjection.SetElement(3, 2, -(2.0f * m_fNear * m_fFar) / (m_fFar - m_fNear));
        m_mProjection.SetType(evxMatrixGeneral);
    }
    m_fFarClipping = m_fFar > m_fNear ? 1 : 0;
#ifndef NIVREL_HWRENDER
    const float fFar = m_fFarClipping != 0 ? m_fFar : m_fNear * kFarOverNear;
    m_fK1 = kNearDepth / (1.0f / m_fNear - 1.0f / fFar);
    m_fK2 = m_fK1 / fFar;
    m_device.SetDepthConstants(m_fK1, m_fK2);
#endif
    const int32_t s = m_iResolutionShift;
    m_fCentreX = m_fScaleX = static_cast<float>(m_cWidth << s) * 0.5f;
    if (m_cEyes == 1)
    {
        m_fCentreY = m_fScaleY = static_cast<float>(m_cHeight << s) * 0.5f;
        m_fSecondCentreY = m_fCentreY;
    }
    else
    {
        const int32_t h = (m_cHeight << s) >> 1;
        m_fCentreY = static_cast<float>(h) * 0.5f;
        m_fSecondCentreY = static_cast<float>(h) * 0.5f + static_cast<float>(h);
        m_fScaleY = static_cast<float>(h) * 0.5f;
    }
    m_projection.SetMapping({m_fCentreX, m_fScaleX, m_fCentreY, m_fScaleY, m_fK1, m_fK2});
    return 1;
}

// ---- the scene walk ---------------------------------------------------------------------------------------

void CvxMultiRenderer::PushEntityState(CvxEntity* pEntity)
{
    m_stack.Push();
    SvxDDrawRendererState& state = m_stack.Top();
    // The copy of the parent's state still holds its material tables.
    CvxMtlReferenceInterface* pParentReference = state.pMtlReference;
    CvxMtlReferenceInterface* pParentInherited = state.pInheritedMtlReference;
    state.ResetBelowEye();
    // A state without a material table of its own draws with its parent's.
    if (CvxMtlReferenceInterface* pOwn = FirstInterface<CvxMtlReferenceInterface>(pEntity))
    {
        state.pMtlReference = pOwn;
        state.pInheritedMtlReference = pParentReference;
    }
    else
    {
        state.pMtlReference = pParentReference;
        state.pInheritedMtlReference = pParentInherited;
    }
    state.pEntity = pEntity;
    state.iEntity = pEntity->EntityID().ID();
    state.mEye *= pEntity->TransformEntityToParent(nullptr);
    state.mLocal *= pEntity->TransformLocalToEntity(nullptr);
}

// The walk keeps its own list of the entities whose children it is going through, so a scene of any depth
// is drawn without nesting calls on the thread's stack.
void CvxMultiRenderer::RenderEntity(CvxEntity* pEntity)
{
    const size_t cOuterFrames = m_aWalk.size();
    const int32_t iOuterTop = m_stack.TopIndex();
    try
    {
        if (!EnterEntity(pEntity))
            return;
        while (m_aWalk.size() > cOuterFrames)
        {
            SvxWalkFrame& frame = m_aWalk.back();
            CvxDAGNode* pChild = frame.fStarted ? frame.children.Next() : frame.children.This();
            frame.fStarted = true;
            if (pChild == nullptr)
                LeaveEntity();
            else if (auto* pChildEntity = NodeCast<CvxEntity>(pChild))
                EnterEntity(pChildEntity);
        }
    }
    catch (...)
    {
        m_aWalk.resize(cOuterFrames);
        while (m_stack.TopIndex() > iOuterTop)
            m_stack.Pop();
        throw;
    }
}

bool CvxMultiRenderer::EnterEntity(CvxEntity* pEntity)
{
    // Pre-processing may change the entity (its children, for instance): nothing of it has been read yet.
    if (CvxPreProcessInterface* pPreProcess = FirstInterface<CvxPreProcessInterface>(pEntity))
        pPreProcess->PreProcess(this);
    // Geometry that is built when it is first read makes the normals and material table its facets name:
    // its facets are counted before anything else of the entity is looked up. Its generated texture
    // coordinates wait until a material with a map is found below.
    CvxFacetInterface* pFacets = FirstInterface<CvxFacetInterface>(pEntity);
    if (pFacets != nullptr)
        pFacets->NumOFacetsUntextured(this);
    PushEntityState(pEntity);
    if (m_fDrawingBackground == 0)
        if (const SvxInterfaceIndexCount* pHints = pEntity->FindInterfaceType(CvxCullHintInterface::Type()))
        {
            const SvxDDrawRendererState& top = m_stack.Top();
            const CvxMatrix mEntityToView = top.mEye * top.mLocal;
            const CvxContiguousArray<CvxPlane>& aplnView =
                m_paplnView != nullptr ? *m_paplnView : NoViewPlanes();
            for (int32_t i = 0; i < pHints->n; ++i)
                if (pHints->Interface<CvxCullHintInterface>(i)->IsCulled(mEntityToView, aplnView, this) != 0)
                {
                    LeaveLightScope();
                    PopState();
                    return false;
                }
        }
    EnterLightScope();
    if (pFacets != nullptr)
        if (CvxVertexInterface* pVertices = FirstInterface<CvxVertexInterface>(pEntity))
        {
            SvxDDrawRendererState& top = m_stack.Top();
            top.pVertices = pVertices;
            if (const SvxInterfaceIndexCount* pTextures =
                    pEntity->FindInterfaceType(CvxTextureTfmInterface::Type()))
            {
                for (int32_t i = 0; i < pTextures->n; ++i)
                    pTextures->Interface<CvxTextureTfmInterface>(i)->TransformToParent(top.mTexture, nullptr);
                top.fOwnTexture = pTextures->n > 0 ? 1 : 0;
            }
            if (pFacets->LacksTexCoords() && TableHasColourMap())
                pFacets->AddTexCoords(this);
            top.pTexCoords = FirstInterface<CvxTexCoordInterface>(pEntity);
            top.pNormals = FirstInterface<CvxNormalInterface>(pEntity);
            top.pColors = FirstInterface<CvxColorInterface>(pEntity);
            DrawFacets(pFacets, CvxFacetInterface::kIFacets);
        }
    m_aWalk.push_back(SvxWalkFrame{pFacets, IvxChildren(pEntity), false});
    return true;
}

void CvxMultiRenderer::LeaveEntity()
{
    CvxFacetInterface* pFacets = m_aWalk.back().pFacets;
    if (pFacets != nullptr)
        DrawFacets(pFacets, 2);
    m_aWalk.pop_back();
    LeaveLightScope();
    PopState();
}

// ---- the background ---------------------------------------------------------------------------------------

void CvxMultiRenderer::DrawBackground(CvxEntity* pBackground)
{
    m_fDrawingBackground = 1;
    m_stack.Push();
    m_stack.Top().ResetBelowEye();
    const int32_t fFarClipping = m_fFarClipping;
    m_fFarClipping = 0;
    // The background stays centred on the eye: the view's translation goes.
    CvxMatrix& mEye = m_stack.Top().mEye;
    const CvxVector4D vecEye = mEye * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
    mEye.Translate(-vecEye.x(), -vecEye.y(), -vecEye.z());
    if (m_pAncestorWalk != nullptr)
        m_pAncestorWalk->Walk(pBackground);
    RenderEntity(pBackground);
    PopState();
    m_fFarClipping = fFarClipping;
}

int32_t CvxMultiRenderer::ApplyGlobalOrientation(CvxGlobalTfmInterface* pInterface)
{
    CvxMatrix m(evxMatrixIdent);
    pInterface->TransformFromParent(m, m_pAncestorWalk != nullptr ? &m_pAncestorWalk->Ancestors() : nullptr);
    m_stack.Top().mEye.PreMultiply(m);
    return 0;
}

// ---- the deferred lists -----------------------------------------------------------------------------------

void CvxMultiRenderer::DrawDeferred(CvxDeferredList& list)
{
    list.ForEachPolygon(
        [this](int32_t cPoints, uint32_t fFlags, int32_t cStride, CvxMultiMaterial* pMaterial,
               const uint8_t* pPoints)
        {
            m_device.SetMaterial(pMaterial);
            m_pCurrentMaterial = pMaterial;
#ifndef NIVREL_HWRENDER
            if (m_fHardwareMode != 0)
            {
                m_device.DrawPolygonDirect3D(cPoints, reinterpret_cast<const D3DTLVERTEX*>(pPoints), fFlags);
                return;
            }
#endif
            m_device.DrawPolygon(cPoints, reinterpret_cast<const SvxFacetPoint*>(pPoints), fFlags, cStride);
        });
}

} // namespace Quillomere
