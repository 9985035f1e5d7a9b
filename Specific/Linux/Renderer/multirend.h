// CvxMultiRenderer: the renderer processor of both renderer libraries, with its renderer interface, the
// traversal context over its state stack, the translation of the caller's flags, the frame (camera, scene
// walk, background and deferred lists) and the polygon pipeline, whose stages (polygonchain.h) it builds
// from its flags, with the materials, fog and the lights it collects.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/color.h"
#include "Core/base/exception.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Core/interfaces/renderer.h"
#include "Core/model/attribute.h"
#include "Core/model/dagnode.h"
#include "Renderer/deferred.h"
#include "Renderer/edition.h"
#include "Renderer/lightinfo.h"
#include "Renderer/multidevice.h"
#include "Renderer/polygonchain.h"
#include "Renderer/renderflags.h"
#include "Renderer/transformedvertex.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Quillomere
{

class CvxAncestorWalk;
class CvxAttribute;
class CvxCameraInterface;
class CvxColorInterface;
class CvxDeviceContext;
class CvxEntity;
class CvxFacet;
class CvxFacetInterface;
class CvxGlobalTfmInterface;
class CvxLightInterface;
class CvxHostViewWindow;
class CvxMtlReferenceInterface;
class CvxMultiMap;
class CvxMultiMaterial;
class CvxMultiRendererDescription;
class CvxNormalInterface;
class CvxPlane;
class CvxTexCoordInterface;
class CvxVertexInterface;
class CvxWorld;

// One level of the scene walk. A state made from its parent copies only the eye matrix.
struct SvxDDrawRendererState
{
    // The eye's view combined with the entity-to-parent transforms from the root down to this entity.
    CvxMatrix mEye;
    // This entity's own local-to-entity transform; not passed to its children.
    CvxMatrix mLocal;
    // The texture-coordinate transform of this entity's geometry.
    CvxMatrix mTexture;
    // The ID part of the entity's CvxEntityID: the key of scoped lights.
    int32_t iEntity = 0;
    CvxEntity* pEntity = nullptr;
    CvxVertexInterface* pVertices = nullptr;
    CvxTexCoordInterface* pTexCoords = nullptr;
    CvxNormalInterface* pNormals = nullptr;
    CvxColorInterface* pColors = nullptr;
    // The entity's material table, or the nearest ancestor's when it has none.
    CvxMtlReferenceInterface* pMtlReference = nullptr;
    // The table above the one in pMtlReference: its entry 0 is the material of an entry that names none.
    CvxMtlReferenceInterface* pInheritedMtlReference = nullptr;
    // 1 when mTexture came from the entity's own texture transforms.
    int32_t fOwnTexture = 0;

    // Everything but the eye matrix as a fresh state has it.
    void ResetBelowEye() noexcept;
};

// Each geometry array as it was fetched from its interface, kept while the next entity names the same one.
struct SvxGeometryCaches
{
    CvxVertexInterface* pVertexSource = nullptr;
    const CvxContiguousArray<CvxVector3D>* pavecVertices = nullptr;
    CvxNormalInterface* pNormalSource = nullptr;
    const CvxContiguousArray<CvxVector3D>* pavecNormals = nullptr;
    CvxTexCoordInterface* pTexCoordSource = nullptr;
    const CvxContiguousArray<CvxVector3D>* pavecTexCoords = nullptr;
    CvxColorInterface* pColorSource = nullptr;
    const CvxContiguousArray<CvxTransparentColor>* pacolColors = nullptr;

    void Reset() noexcept { *this = SvxGeometryCaches(); }
};

// What the renderer's construction throws when its device cannot start: the device's cause as its
// description.
class XvxRendererStart : public XvxException
{
public:
    XvxRendererStart(const char* pszCause, int32_t iLine, const char* pszFile)
        : XvxException(iLine, pszFile), m_strCause(CvxString::FromUTF8(pszCause != nullptr ? pszCause : ""))
    {
    }
    CvxString strDescription() const override
    {
        return CvxString(u"The renderer cannot start: ") + m_strCause;
    }

private:
    CvxString m_strCause;
};

class CvxMultiRenderer : public CvxProcessor, public CvxRendererInterface, public CvxContextInterface
{
public:
    static constexpr int32_t kReservedStates = 16;
    // The ready flag's failure: what the construction throws when the device cannot start.
    static constexpr int32_t kStartFailureLine = 105;
    static constexpr const char* kStartFailureFile = "multirend";

    // Without system information or description, or with a view window that has no device context, the
    // renderer exists but never draws. A device that cannot start throws XvxRendererStart (line 105,
    // "multirend") with the device's cause.
    CvxMultiRenderer(CvxSystemInfo* pInfo, CvxMultiRendererDescription* pDescription);
    CvxMultiRenderer(const CvxMultiRenderer&) = delete;
    CvxMultiRenderer& operator=(const CvxMultiRenderer&) = delete;
    ~CvxMultiRenderer() override;

    // ---- CvxProcessor -----------------------------------------------------------------------------------
    CvxProcessorInterface* pInterface() override { return this; }
    CvxProcessorDescription* pDescription() override;
    // Draws one frame into the device's back buffer. Returns at once while another renderer of the library
    // draws; takes the library's frame lock for the whole frame, its clear included.
    void Process() override;

    // ---- CvxRendererInterface: each takes the frame lock ------------------------------------------------
    int32_t SetViewport(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom) override;
    void SetRoot(const CvxEntityID& idRoot) override;
    void SetCameraAttribute(const CvxAttributeID& idCamera) override;
    void SetBackground(const CvxEntityID& idBackground) override;
    void SetAtmosphere(const CvxEntityID& idAtmosphere) override;
    int32_t GetModeNames(CvxContiguousArray<CvxString>& astrNames) override;
    int32_t Present() override;
    int32_t SetFlags(uint32_t uFlags) override;
    void RealizePalette(int32_t fActive) override;
    void SystemPaletteChanged() override;
    int32_t DisplayModeChanged() override;

    // ---- CvxContextInterface over the state stack -------------------------------------------------------
    // The entity of the state that many levels below the top (0 the top), null past the base state.
    CvxEntity* pentAt(int32_t iLevel) const noexcept;
    CvxDAGNode* pdnContext(int32_t i) const override;
    // The index of the top of the state stack: 0 while only the base state is there.
    int32_t Depth() const override { return m_stack.TopIndex(); }

    // ---- the frame --------------------------------------------------------------------------------------
    // The projection, view-volume planes, eye count, screen mapping and depth constants of the camera (or
    // the fixed view without one); 1.
    int32_t SetupCamera();
    // Draws the entity and what lies below it.
    void RenderEntity(CvxEntity* pEntity);
    // A state made from the top for the entity, with its transforms.
    void PushEntityState(CvxEntity* pEntity);
    void PopState() noexcept { m_stack.Pop(); }
    // Applies one ancestor's orientation to the top state; 0.
    int32_t ApplyGlobalOrientation(CvxGlobalTfmInterface* pInterface);
    // Hands every record of the list to the device, in drawing order.
    void DrawDeferred(CvxDeferredList& list);

    // ---- the polygon pipeline, lights, fog and materials ------------------------------------------------
    // Draws or defers the facets of one list (1 the first, 2 the second) of the top state's entity.
    void DrawFacets(CvxFacetInterface* pFacets, int32_t iKind);
    // The texture coordinate the list names at p through the matrix, or null; once per coordinate and facet.
    const CvxVector3D* TransformTexCoord(const int32_t* paiList, int32_t p, const CvxMatrix* pmTexture);
    // The lit colour of the vertex with the current material and the lights that are on.
    void LightVertex(CvxTransformedVertex& vertex, uint32_t fPolygonFlags);
    // Clips the polygon against one plane (0 near, 1 far, 2 left, 3 right, 4 top, 5 bottom); the output
    // replaces the points, which must have room for one more. The new point count.
    int32_t ClipPolygon(int32_t cPoints, CvxTransformedVertex* pPoints, int32_t iPlane);
    const CvxContiguousArray<CvxLightInfo>& Lights() const noexcept { return m_lighting.Lights(); }
    int32_t cLightsOn() const noexcept { return m_lighting.cLightsOn(); }
    // A light of the top state's entity, in the eye's space.
    void AddLight(CvxLightInterface* pLight);
    // The light records of an eye: emptied, the headlight, and the lights of the scene below the entity.
    void ClearLights() noexcept { m_lighting.ClearLights(); }
    void AddHeadlight() { m_lighting.AddHeadlight(); }
    void CollectLights(CvxEntity* pEntity);
    // Switches the lights scoped to the top state's entity on, and off again.
    void EnterLightScope();
    void LeaveLightScope();
    // The frame's fog from the atmosphere entity.
    void SetupAtmosphere();
    // A material for the entity and each of its descendants.
    void BuildMaterials(CvxEntity* pEntity);
    // Deletes every material and map (with fRelease, their device objects first).
    void ReleaseMaterials(int32_t fRelease);
    // Lets every map give back what the device made for it, before the device's surfaces go.
    void ReleaseDeviceTextures();
    // The material of that entity, or null.
    CvxMultiMaterial* MaterialFor(int32_t idEntity) const noexcept;
    // The map of that image entity, made when there is none yet.
    CvxMultiMap* MapFor(int32_t idEntity);

    // ---- what the device reads --------------------------------------------------------------------------
    CvxHostViewWindow* pWindow() const noexcept { return m_pWindow; }
    CvxDeviceContext* pDC() const noexcept { return m_pDC; }
    int32_t ProcessorInfo() const noexcept { return m_iProcessor; }
    int32_t fBackgroundPalette() const noexcept { return m_fBackgroundPalette; }

    // ---- state ------------------------------------------------------------------------------------------
    int32_t fReady() const noexcept { return m_fReady; }
    uint32_t InternalFlags() const noexcept { return m_uFlags; }
    CvxMultiDevice& Device() noexcept { return m_device; }
    const CvxMultiDevice& Device() const noexcept { return m_device; }
    const CvxEntityID& idRoot() const noexcept { return m_idRoot; }
    CvxWorld* pwldRoot() const noexcept { return m_pwldRoot; }
    const SvxDDrawRendererState& TopState() const noexcept { return m_stack.Top(); }
    int32_t cStates() const noexcept { return m_stack.Count(); }
    // The deferred lists: in blitrender 0 is list A (opaque polygons of software modes) and 1 list B
    // (translucent ones); hwrender's one list holds translucent polygons.
    CvxDeferredList& DeferredList(int32_t i) noexcept { return m_aLists[i]; }
    int32_t fHardwareMode() const noexcept { return m_fHardwareMode; }
    int32_t fDrawingBackground() const noexcept { return m_fDrawingBackground; }
    CvxAncestorWalk* pAncestorWalk() const noexcept { return m_pAncestorWalk.get(); }
    CvxMultiMaterial* pDefaultMaterial() const noexcept { return m_pDefaultMaterial.get(); }
    CvxMultiMaterial* pCurrentMaterial() const noexcept { return m_pCurrentMaterial; }
    const CvxContiguousArray<CvxMultiMaterial*>& Materials() const noexcept { return m_apMaterials; }
    const CvxContiguousArray<CvxMultiMap*>& Maps() const noexcept { return m_apMaps; }
    const SvxGeometryCaches& GeometryCaches() const noexcept { return m_caches; }
    int32_t ViewportWidth() const noexcept { return m_cWidth; }
    int32_t ViewportHeight() const noexcept { return m_cHeight; }

    // Camera results.
    const CvxMatrix& Projection() const noexcept { return m_mProjection; }
    const CvxContiguousArray<CvxPlane>* ViewPlanes() const noexcept { return m_paplnView; }
    int32_t cEyes() const noexcept { return m_cEyes; }
    float CentreX() const noexcept { return m_fCentreX; }
    float CentreY() const noexcept { return m_fCentreY; }
    float SecondCentreY() const noexcept { return m_fSecondCentreY; }
    float ScaleX() const noexcept { return m_fScaleX; }
    float ScaleY() const noexcept { return m_fScaleY; }
    float NearDistance() const noexcept { return m_fNear; }
    float FarDistance() const noexcept { return m_fFar; }
    int32_t fFarClipping() const noexcept { return m_fFarClipping; }
    // The software depth of a clip-space w is K1 / w - K2 (blitrender only).
    float DepthScale() const noexcept { return m_fK1; }
    float DepthOffset() const noexcept { return m_fK2; }
    CvxCameraInterface* pCameraInterface() const noexcept { return m_pCameraInterface; }

    // An ID names an entity for this frame only when both its parts are non-zero, its world exists and the
    // entity in it does.
    static CvxEntity* ResolveEntity(const CvxEntityID& id);

private:
    // The caller flags' internal flags and device mode, without taking the frame lock.
    int32_t ApplyFlags(uint32_t uFlags);
    // Builds the chain again when the internal flags or the Direct3D mode changed since it was built: the
    // setup, and each stage configured from it.
    void UpdateChain();
    // One eye of the frame.
    void DrawEye(int32_t iEye, CvxEntity* pRoot, CvxEntity* pBackground);
    void DrawBackground(CvxEntity* pBackground);
    void DrawDeferredLists();
    // The start of every frame: caches, the current material and the materials' and maps' marks.
    void BeginFrame();
    void CollectOrientations();
    // The first steps of RenderEntity for one entity: pre-processing, its state, culling and its first facet
    // list. False when it was culled (its state is popped again).
    bool EnterEntity(CvxEntity* pEntity);
    void LeaveEntity();
    void ReleaseDC() noexcept;

    // ---- the polygon pipeline ----
    // The facet's material, its polygon flags and its base colour, when its index differs from the last
    // facet's. False when the facet is not drawn.
    bool SelectMaterial(int32_t iMaterial, uint32_t fFlags);
    // Whether a material of the top state's table names a colour map, as SelectMaterial would find it,
    // read from the material entities alone (no map is loaded, no material made).
    bool TableHasColourMap();
    // The facet's points, lit, clipped, projected and packed, drawn or written to a deferred list.
    void DrawFacet(const CvxFacet& facet, uint32_t fFlags, bool fReversed, bool fClip);
    // The texture matrix of the facet list: the entity's own, else the current material entity's.
    void SelectTextureMatrix();
    void CollectEntityLights(CvxEntity* pEntity);

    // One entity whose children the walk is going through.
    struct SvxWalkFrame
    {
        CvxFacetInterface* pFacets;
        IvxChildren children;
        bool fStarted;
    };

    std::unique_ptr<CvxAncestorWalk> m_pAncestorWalk;
    int32_t m_fDrawingBackground = 0;
    CvxHostViewWindow* m_pWindow = nullptr;
    CvxDeviceContext* m_pDC = nullptr;
    CvxWorld* m_pwldRoot = nullptr;
    CvxEntityID m_idRoot;
    CvxAttributeID m_idCamera;
    CvxEntityID m_idBackground;
    CvxEntityID m_idAtmosphere;
    const CvxContiguousArray<CvxPlane>* m_paplnView = nullptr;
    CvxMultiRendererDescription* m_pDescription = nullptr;
    CvxStack<SvxDDrawRendererState> m_stack;
    std::vector<SvxWalkFrame> m_aWalk;
    SvxGeometryCaches m_caches;
    CvxContiguousArray<CvxMultiMaterial*> m_apMaterials;
    // The materials by entity ID: the pipeline looks one up at every change of material.
    std::unordered_map<int32_t, CvxMultiMaterial*> m_mapMaterials;
    CvxContiguousArray<CvxMultiMap*> m_apMaps;
    int32_t m_cWidth = 0;
    int32_t m_cHeight = 0;
    int32_t m_iResolutionShift = 0;
    int32_t m_cEyes = 1;
    float m_fCentreX = 0.0f;
    float m_fCentreY = 0.0f;
    float m_fSecondCentreY = 0.0f;
    float m_fScaleX = 0.0f;
    float m_fScaleY = 0.0f;
    float m_fNear = 1.0f;
    float m_fFar = 1000.0f;
    float m_fK1 = 0.0f;
    float m_fK2 = 0.0f;
    int32_t m_fFarClipping = 1;
    CvxMatrix m_mProjection;
    CvxAttribute* m_pCamera = nullptr;
    CvxCameraInterface* m_pCameraInterface = nullptr;
    int32_t m_fReady = 0;
    CvxMultiMaterial* m_pCurrentMaterial = nullptr;
    std::unique_ptr<CvxMultiMaterial> m_pDefaultMaterial;
    uint32_t m_uFlags = 0;
    SvxChainSetup m_setup;
    int32_t m_fBackgroundPalette = 0;
    int32_t m_iProcessor = 0;
    CvxMultiDevice m_device;
    int32_t m_fHardwareMode = RendererLibrary::kHardware ? 1 : 0;
    CvxDeferredList m_aLists[RendererLibrary::kDeferredLists];

    // ---- polygon pipeline state (private working arrays) ----
    CvxOutcodeStage m_outcodes;
    CvxFacingStage m_facing;
    CvxLightingStage m_lighting{m_facing};
    CvxClipStage m_clip;
    CvxProjectionStage m_projection;
    CvxEmitStage m_emit{m_device, m_aLists};
    std::vector<CvxTransformedVertex*> m_apPolygon;
    // Transformed texture coordinates, valid while their mark equals the current one.
    std::vector<CvxVector3D> m_avecTexCoords;
    std::vector<uint32_t> m_auTexCoordMarks;
    uint32_t m_uTexCoordMark = 0;
    // The modelview and the texture matrix of the facet list.
    CvxMatrix m_mModelView;
    CvxMatrix m_mTexture;
    // The material state of the facet being drawn: a lit colour computed under another is stale.
    uint32_t m_uLitKey = 0;
    uint32_t m_uMaterialSerial = 0;
    int32_t m_iPreviousMaterial = -1;
    uint32_t m_fMaterialPart = 0;
    uint32_t m_fMaterialFlags = 0;
    bool m_fBaseFromShape = false;
    // Whether the base colour was made white for a texture that is the diffuse colour.
    bool m_fBaseFromTexture = false;
};

} // namespace Quillomere
