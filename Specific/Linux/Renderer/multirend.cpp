// CvxMultiRenderer: construction and destruction, the renderer interface, the translation of the caller's
// flags and the traversal context over the state stack.
#include "Renderer/multirend.h"

#include "Core/base/exception.h"
#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"
#include "Platform/viewwindow.h"
#include "Renderer/ancestorwalk.h"
#include "Renderer/cpuinfo.h"
#include "Renderer/framelock.h"
#include "Renderer/materials.h"
#include "Renderer/rendermodule.h"

namespace Quillomere
{

uint32_t TranslateCallerFlags(uint32_t uCaller) noexcept
{
    using namespace RenderFlags;
    uint32_t u = kSpecular | kDepth;
    switch (uCaller & 0xF)
    {
    case 1:
        u |= kPoints;
        break;
    case 2:
        u |= kLines;
        break;
    default:
        break;
    }
    const uint32_t uShading = uCaller & 0xF0;
    if (uShading == 0x40 && !RendererLibrary::kHardware)
        u |= kPerPixelLit;
    else if (uShading != 0x10)
        u |= kLit;
    struct SvxFlagPair
    {
        uint32_t uCaller;
        uint32_t uInternal;
    };
    constexpr SvxFlagPair kPairs[] = {
        {CallerFlags::kDither, kDither},       {CallerFlags::kPerspective, kPerspective},
        {CallerFlags::kBilinear, kBilinear},   {CallerFlags::kMipmap, kMipmap},
        {CallerFlags::kHeadlight, kHeadlight}, {CallerFlags::kLogo, kLogo},
    };
    for (const SvxFlagPair& pair : kPairs)
        if ((uCaller & pair.uCaller) != 0)
            u |= pair.uInternal;
    // Highlights and the headlight need lighting.
    if ((u & (kLit | kPerPixelLit)) == 0)
        u &= ~(kSpecular | kHeadlight);
    return u;
}

int32_t ModeOfCallerFlags(uint32_t uCaller) noexcept
{
    // Per-pixel lighting needs the software rasteriser of mode 1.
    if ((TranslateCallerFlags(uCaller) & RenderFlags::kPerPixelLit) != 0)
        return 1;
    return static_cast<int32_t>(uCaller) >> 24;
}

SvxChainSetup SvxChainSetup::From(uint32_t uFlags, int32_t fHardwareMode) noexcept
{
    using namespace RenderFlags;
    SvxChainSetup setup;
    setup.uFlags = uFlags;
    setup.fHardwareMode = fHardwareMode;
    setup.fSceneBase = uFlags & kPolygonFlagMask;
    setup.fBackgroundBase = setup.fSceneBase & ~kBackgroundFlagsCleared;
    setup.fHeadlight = (uFlags & kHeadlight) != 0;
    setup.fCollectLights = (uFlags & (kLit | kPerPixelLit)) != 0;
    setup.fPerPixel = (uFlags & kPerPixelLit) != 0;
    setup.fFiltering = (uFlags & kBilinear) != 0;
    setup.fDirect3D = !RendererLibrary::kHardware && fHardwareMode != 0;
    setup.uPackFlags = uFlags & kPerPixelLit;
    return setup;
}

void SvxDDrawRendererState::ResetBelowEye() noexcept
{
    mLocal.Identity();
    mTexture.Identity();
    iEntity = 0;
    pEntity = nullptr;
    pVertices = nullptr;
    pTexCoords = nullptr;
    pNormals = nullptr;
    pColors = nullptr;
    pMtlReference = nullptr;
    pInheritedMtlReference = nullptr;
    fOwnTexture = 0;
}

// ---- construction and destruction -------------------------------------------------------------------------

CvxMultiRenderer::CvxMultiRenderer(CvxSystemInfo* pInfo, CvxMultiRendererDescription* pDescription)
    : m_stack(kReservedStates), m_mProjection(evxMatrixIdent)
{
    if (pInfo == nullptr || pDescription == nullptr)
        return;
    m_pDescription = pDescription;
    CvxWorld* pwldSystem = pInfo->pwldSystem != nullptr ? pInfo->pwldSystem : CvxCore::pwldSystem();
    if (pwldSystem != nullptr)
        if (CvxEntity* pRoot = pwldSystem->pentRoot(CvxString("SCENE_ROOT")))
            m_idRoot = pRoot->EntityID();
    m_pWindow = pInfo->pwndView;
    if (m_pWindow == nullptr)
        return;
    m_pDC = m_pWindow->GetDC();
    if (m_pDC == nullptr)
        return;
    m_fBackgroundPalette = (pInfo->uFlags & CallerFlags::kBackgroundPalette) != 0 ? 1 : 0;
    m_iProcessor = DetectCpu();
    try
    {
        m_fReady = m_device.Initialise(this, static_cast<int32_t>(pInfo->uFlags) >> 24);
        if (m_fReady == 0)
            throw XvxRendererStart(m_device.pszStartFailure(), kStartFailureLine, kStartFailureFile);
        ApplyFlags(pInfo->uFlags);
        m_pDefaultMaterial = std::make_unique<CvxMultiMaterial>(this, &m_device, 0);
        m_pAncestorWalk = std::make_unique<CvxAncestorWalk>(pwldSystem);
        CollectOrientations();
        for (CvxDeferredList& list : m_aLists)
            list.Allocate(CvxDeferredList::kInitialBytes);
    }
    catch (...)
    {
        // The destructor does not run for a renderer whose construction fails: what it took goes back here.
        m_device.Shutdown();
        ReleaseDC();
        throw;
    }
}

CvxMultiRenderer::~CvxMultiRenderer()
{
    m_pDefaultMaterial.reset();
    m_pAncestorWalk.reset();
    for (CvxDeferredList& list : m_aLists)
        list.Free();
    ReleaseMaterials(1);
    m_device.Shutdown();
    m_fReady = 0;
    ReleaseDC();
}

void CvxMultiRenderer::ReleaseDC() noexcept
{
    if (m_pWindow != nullptr && m_pDC != nullptr)
        m_pWindow->ReleaseDC(m_pDC);
    m_pDC = nullptr;
}

void CvxMultiRenderer::CollectOrientations()
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    CvxRegistryReadLock lock(pRegistry);
    CvxRegistryEntry* pStart =
        pRegistry->Find(CvxString(RegistryPaths::Narrow::kImplTransformGlobalOrientation));
    if (pStart == nullptr)
        return;
    IvxRegistryLeaves leaves(pStart);
    for (CvxRegistryEntry* pEntry = leaves.This(); pEntry != nullptr; pEntry = leaves.Next())
        if (auto* pImplementor = dynamic_cast<CvxAttributeInterface<CvxGlobalTfmInterface>*>(pEntry))
            m_pAncestorWalk->Add(new CvxFunctorIfMember<CvxMultiRenderer, CvxGlobalTfmInterface>(
                pImplementor, this, &CvxMultiRenderer::ApplyGlobalOrientation));
}

CvxProcessorDescription* CvxMultiRenderer::pDescription()
{
    return m_pDescription;
}

// ---- the renderer interface -------------------------------------------------------------------------------

int32_t CvxMultiRenderer::SetViewport(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom)
{
    CvxFrameLockHolder lock;
    m_cWidth = static_cast<int32_t>(int64_t(iRight) - iLeft);
    m_cHeight = static_cast<int32_t>(int64_t(iBottom) - iTop);
    m_fReady = 0;
    m_fReady = m_device.Resize(iLeft, iTop, iRight, iBottom);
    return m_fReady;
}

void CvxMultiRenderer::SetRoot(const CvxEntityID& idRoot)
{
    CvxFrameLockHolder lock;
    m_idRoot = idRoot;
    ReleaseMaterials(1);
    CvxEntity* pRoot = ResolveEntity(idRoot);
    m_pwldRoot = pRoot != nullptr ? pRoot->World() : nullptr;
    if (m_pwldRoot == nullptr)
        return;
    CvxEntity* pMaterialRoot = m_pwldRoot->pentRoot(CvxString("MATERIAL_ROOT"));
    if (pMaterialRoot == nullptr || ResolveEntity(pMaterialRoot->EntityID()) == nullptr)
        return;
#ifdef NIVREL_HWRENDER
    m_device.MakeCurrent();
#endif
    BuildMaterials(pMaterialRoot);
    m_device.EndFrame();
}

void CvxMultiRenderer::SetCameraAttribute(const CvxAttributeID& idCamera)
{
    CvxFrameLockHolder lock;
    m_idCamera = idCamera;
}

void CvxMultiRenderer::SetBackground(const CvxEntityID& idBackground)
{
    CvxFrameLockHolder lock;
    m_idBackground = idBackground;
}

void CvxMultiRenderer::SetAtmosphere(const CvxEntityID& idAtmosphere)
{
    CvxFrameLockHolder lock;
    m_idAtmosphere = idAtmosphere;
}

int32_t CvxMultiRenderer::GetModeNames(CvxContiguousArray<CvxString>& astrNames)
{
    CvxFrameLockHolder lock;
    return m_device.GetModeNames(astrNames);
}

int32_t CvxMultiRenderer::Present()
{
    CvxFrameLockHolder lock;
    m_fReady = 0;
    m_fReady = m_device.Present(m_uFlags);
    return m_fReady;
}

int32_t CvxMultiRenderer::SetFlags(uint32_t uFlags)
{
    CvxFrameLockHolder lock;
    return ApplyFlags(uFlags);
}

int32_t CvxMultiRenderer::ApplyFlags(uint32_t uFlags)
{
    m_uFlags = TranslateCallerFlags(uFlags);
    UpdateChain();
    m_fReady = 0;
    m_fReady = m_device.SelectMode(ModeOfCallerFlags(uFlags));
    return m_fReady;
}

void CvxMultiRenderer::UpdateChain()
{
    if (m_setup.uFlags == m_uFlags && m_setup.fHardwareMode == m_fHardwareMode)
        return;
    m_setup = SvxChainSetup::From(m_uFlags, m_fHardwareMode);
    m_clip.Configure(m_setup.fPerPixel);
    m_projection.Configure(m_setup.fDirect3D);
    m_emit.Configure(m_setup.fPerPixel, m_setup.fDirect3D, m_setup.uPackFlags);
}

void CvxMultiRenderer::RealizePalette(int32_t fActive)
{
    CvxFrameLockHolder lock;
    m_device.RealizePalette(fActive);
}

void CvxMultiRenderer::SystemPaletteChanged()
{
    CvxFrameLockHolder lock;
    m_device.SystemPaletteChanged();
}

int32_t CvxMultiRenderer::DisplayModeChanged()
{
    CvxFrameLockHolder lock;
    return m_device.DisplayModeChanged();
}

// ---- the traversal context --------------------------------------------------------------------------------

CvxEntity* CvxMultiRenderer::pentAt(int32_t iLevel) const noexcept
{
    if (iLevel < 0 || iLevel > m_stack.TopIndex())
        return nullptr;
    return m_stack.Data()[m_stack.TopIndex() - iLevel].pEntity;
}

CvxDAGNode* CvxMultiRenderer::pdnContext(int32_t i) const
{
    return pentAt(i);
}

CvxEntity* CvxMultiRenderer::ResolveEntity(const CvxEntityID& id)
{
    // pEntity finds the world through the universe, which gives null for a world that has gone.
    if (id.WorldID() <= 0 || id.ID() == 0)
        return nullptr;
    return id.pEntity();
}

} // namespace Quillomere
