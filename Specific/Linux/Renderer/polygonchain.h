// The chain of the renderer's polygon pipeline. A facet list passes its stages in order: outcodes, facing,
// lighting, clipping, projection and emit. Each stage keeps its own working state and has one Run; what the
// stages take from the internal flags is worked out in one place whenever the flags change, so that no stage
// and no step of the frame tests them again.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Renderer/deferred.h"
#include "Renderer/edition.h"
#include "Renderer/lightinfo.h"
#include "Renderer/multidevice.h"
#include "Renderer/renderflags.h"
#include "Renderer/transformedvertex.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Quillomere
{

class CvxMultiMaterial;

// What the frame and the polygon pipeline read of the internal flags.
struct SvxChainSetup
{
    // The internal flags and the Direct3D mode this setup was made from.
    uint32_t uFlags = 0;
    int32_t fHardwareMode = 0;
    // The polygon flags a facet of the scene, and one of the background, starts from before its material.
    uint32_t fSceneBase = 0;
    uint32_t fBackgroundBase = 0;
    // Each eye begins with the headlight, and collects the scene's lights when the frame is lit.
    bool fHeadlight = false;
    bool fCollectLights = false;
    // Per-pixel lighting: points carry their eye positions and normals, and the lighting is the device's.
    bool fPerPixel = false;
    // A material whose texture asks for filtering gets it.
    bool fFiltering = false;
    // blitrender's Direct3D modes: points are projected and packed as TL vertices.
    bool fDirect3D = false;
    // What packing a software point is told of the flags: only per-pixel lighting.
    uint32_t uPackFlags = 0;

    static SvxChainSetup From(uint32_t uFlags, int32_t fHardwareMode) noexcept;
};

// Advances a validity mark; when it wraps every entry is made stale again.
inline void AdvanceMark(uint32_t& uMark, std::vector<uint32_t>& auMarks)
{
    if (++uMark == 0)
    {
        std::fill(auMarks.begin(), auMarks.end(), 0u);
        uMark = 1;
    }
}

// The vertices of a facet list in eye and clip space, and which facets lie in view.
class CvxOutcodeStage
{
public:
    // What Run says of a facet.
    enum EvxFacetView
    {
        // Wholly outside one plane, through a vertex that is not finite, or naming a vertex the list lacks.
        evxRejected,
        evxInside,
        // Across at least one plane: it must be clipped.
        evxAcross,
    };

    // Transforms the list's vertices; false when every one lies outside the same plane, so nothing is drawn.
    bool Begin(const CvxContiguousArray<CvxVector3D>& avecVertices, const CvxMatrix& mModelView,
               const CvxMatrix& mProjection, int32_t fFarClipping);
    EvxFacetView Run(int32_t cPoints, const int32_t* paiVertices) const noexcept;
    CvxTransformedVertex* Vertices() noexcept { return m_aVertices.data(); }

private:
    std::vector<CvxTransformedVertex> m_aVertices;
    int32_t m_cVertices = 0;
    // The outcodes of every vertex ored together: 0 when all lie in view.
    uint32_t m_uOr = 0;
};

// Whether a polygon faces the eye, and its face normal.
class CvxFacingStage
{
public:
    // 1 when the polygon of these eye positions faces the eye (counter-clockwise as seen from it); sets the
    // face normal, which is valid unless the points give no normal of non-zero length (then 0).
    int32_t Run(int32_t cPoints, const int32_t* paiVertices, const CvxTransformedVertex* pVertices) noexcept;
    // The unit face normal of the last polygon (when valid).
    const CvxVector3D& FaceNormal() noexcept;
    int32_t fValid() const noexcept { return m_fValid; }

private:
    // Turns the verdict and the normal of the first three points to how the eye sees the whole polygon, when
    // the two differ.
    static void FaceAsSeen(int32_t cPoints, const int32_t* paiVertices, const CvxTransformedVertex* pVertices,
                           CvxVector3D& vecNormal, int32_t& fFront) noexcept;

    CvxVector3D m_vecNormal;
    int32_t m_fValid = 0;
    bool m_fUnit = false;
};

// The lit colour of each vertex: the light records of an eye, the list's normals in eye space and the
// lighting itself. A vertex without a normal of its own is lit by the facing stage's face normal.
class CvxLightingStage
{
public:
    explicit CvxLightingStage(CvxFacingStage& facing) noexcept : m_facing(facing) {}

    // The light records of an eye: emptied, the headlight, and one light already in the eye's space.
    void ClearLights() noexcept;
    void AddHeadlight();
    void AddLight(const CvxLightInfo& light);
    // Switches the lights scoped to that entity on, and off again.
    void EnterScope(int32_t iEntity) noexcept;
    void LeaveScope(int32_t iEntity) noexcept;
    const CvxContiguousArray<CvxLightInfo>& Lights() const noexcept { return m_aLights; }
    int32_t cLightsOn() const noexcept { return m_cLightsOn; }

    // The normals of the next facet list (or none): those turned for the last list are stale.
    void BeginList(const CvxContiguousArray<CvxVector3D>* pavecNormals);
    // An explicit normal transformed in place, or the normal the list names at p (once per facet list), into
    // eye space with the modelview; null without one, or for a singular modelview.
    const CvxVector3D* TransformNormal(CvxVector3D* pvecExplicit, const int32_t* paiList, int32_t p,
                                       const CvxMatrix* pmModelView);
    // Whether the line or point being drawn in a lit frame shows the material's emissive colour: it has no
    // surface to light, and neither colours of its own nor a base colour from the shape's colours.
    void SetWireEmissive(bool fWireEmissive) noexcept { m_fWireEmissive = fWireEmissive; }
    // The lit colour of the vertex with the material and the lights that are on.
    void Run(CvxTransformedVertex& vertex, uint32_t fPolygonFlags, const CvxMultiMaterial& material);

private:
    // Switches the lights scoped to the entity that are not so already on (1) or off (0).
    void SwitchScope(int32_t iEntity, int32_t fOn) noexcept;

    CvxFacingStage& m_facing;
    CvxContiguousArray<CvxLightInfo> m_aLights;
    int32_t m_cLightsOn = 0;
    const CvxContiguousArray<CvxVector3D>* m_pavecNormals = nullptr;
    // Transformed normals, valid while their mark equals the current one.
    std::vector<CvxVector3D> m_avecNormals;
    std::vector<uint32_t> m_auNormalMarks;
    uint32_t m_uNormalMark = 0;
    // Normal matrix: 0 not computed, 1 singular, 2 ready.
    CvxMatrix m_mNormal;
    int32_t m_iNormalState = 0;
    bool m_fWireEmissive = false;
};

// The polygon cut to the view volume plane by plane, every point attribute interpolated by the same
// parameter.
class CvxClipStage
{
public:
    // With per-pixel lighting the eye positions are interpolated too.
    void Configure(bool fPerPixel) noexcept { m_fPerPixel = fPerPixel; }
    // Cuts the polygon to the view volume (far plane only with far clipping): ppPolygon, which must have room
    // for six more points, then points at the clipped points, which the stage keeps. The new point count, 0
    // when nothing is left.
    int32_t Run(CvxTransformedVertex** ppPolygon, int32_t cPoints, int32_t fFarClipping);
    // Clips the polygon against one plane (0 near, 1 far, 2 left, 3 right, 4 top, 5 bottom); the output
    // replaces the points, which must have room for one more. The new point count.
    int32_t ClipPlane(int32_t cPoints, CvxTransformedVertex* pPoints, int32_t iPlane, int32_t fFarClipping);

private:
    bool m_fPerPixel = false;
    // The two working arrays: n + 6 points each.
    std::vector<CvxTransformedVertex> m_aClip;
    std::vector<CvxTransformedVertex> m_aScratch;
};

// Where the eye being drawn lies on the screen: centre and scale of x and y, and the software depth K1 / w -
// K2 (blitrender only).
struct SvxScreenMapping
{
    float fCentreX = 0.0f;
    float fScaleX = 0.0f;
    float fCentreY = 0.0f;
    float fScaleY = 0.0f;
    float fK1 = 0.0f;
    float fK2 = 0.0f;
};

// Clip positions into the device's space: OpenGL's clip position as it stands, or the screen position of the
// software rasteriser (with its depth) or of Direct3D, for the mapping of the eye being drawn.
class CvxProjectionStage
{
public:
    void Configure(bool fDirect3D) noexcept { m_fDirect3D = fDirect3D; }
    void SetMapping(const SvxScreenMapping& mapping) noexcept { m_mapping = mapping; }
    // Projects each point once: a point already projected keeps its position.
    void Run(CvxTransformedVertex* const* ppVertices, int32_t cPoints) noexcept;

private:
    bool m_fDirect3D = false;
    SvxScreenMapping m_mapping;
};

// The projected points packed in the device's format, drawn at once or written to a deferred list: in
// blitrender opaque polygons to list A and translucent ones to list B (only translucent ones, to B, in the
// Direct3D modes), in hwrender translucent ones to its one list. The background is drawn at once.
class CvxEmitStage
{
public:
    CvxEmitStage(CvxMultiDevice& device, CvxDeferredList* paLists) noexcept
        : m_device(device), m_paLists(paLists)
    {
    }
    void Configure(bool fPerPixel, bool fDirect3D, uint32_t uPackFlags) noexcept;
    // Opens a node in each deferred list for the facet list about to be drawn, and inserts those that got
    // records once it is drawn.
    void BeginList();
    void EndList();
    void Run(CvxTransformedVertex* const* ppVertices, int32_t cPoints, uint32_t fFlags, bool fTranslucent,
             bool fBackground, CvxMultiMaterial* pMaterial);

private:
#ifndef NIVREL_HWRENDER
    // The Direct3D modes' output: TL vertices drawn at once, or deferred to list B.
    void RunDirect3D(CvxTransformedVertex* const* ppVertices, int32_t cPoints, uint32_t fFlags, bool fDefer,
                     CvxMultiMaterial* pMaterial);
#endif

    CvxMultiDevice& m_device;
    CvxDeferredList* m_paLists;
    // The node each list opened for the facet list being drawn.
    int32_t m_aiOpenNodes[RendererLibrary::kDeferredLists] = {};
    // A polygon drawn at once.
    std::vector<SvxFacetPoint> m_aScratchPoints;
    bool m_fPerPixel = false;
    bool m_fDirect3D = false;
    uint32_t m_uPackFlags = 0;
};

// ---- the stages' work per polygon, inline in the facet loop
// ------------------------------------------------

inline CvxOutcodeStage::EvxFacetView CvxOutcodeStage::Run(int32_t cPoints,
                                                          const int32_t* paiVertices) const noexcept
{
    uint32_t uFacetAnd = ~0u, uFacetOr = 0;
    bool fInside = true;
    for (int32_t k = 0; k < cPoints && fInside; ++k)
    {
        const int32_t iVertex = paiVertices[k];
        fInside = iVertex >= 0 && iVertex < m_cVertices;
        // With every vertex of the list inside the view, only the indices need looking at.
        if (fInside && m_uOr != 0)
        {
            uFacetAnd &= m_aVertices[size_t(iVertex)].uOutcodes;
            uFacetOr |= m_aVertices[size_t(iVertex)].uOutcodes;
        }
    }
    if (m_uOr == 0)
        uFacetAnd = 0;
    if (!fInside || uFacetAnd != 0 || (uFacetOr & Outcodes::kNotFinite) != 0)
        return evxRejected;
    return uFacetOr != 0 ? evxAcross : evxInside;
}

inline void CvxProjectionStage::Run(CvxTransformedVertex* const* ppVertices, int32_t cPoints) noexcept
{
    // A vertex the list shares between facets is projected by the first of them: the others pass it by
    // without a call.
    const SvxScreenMapping m = m_mapping;
    for (int32_t k = 0; k < cPoints; ++k)
    {
        CvxTransformedVertex& vertex = *ppVertices[k];
        if ((vertex.fContents & VertexContents::kProjected) != 0)
            continue;
#ifdef NIVREL_HWRENDER
        static_cast<void>(m);
        vertex.ProjectHardware();
#else
        if (m_fDirect3D)
            vertex.ProjectDirect3D(m.fCentreX, m.fScaleX, m.fCentreY, m.fScaleY);
        else
            vertex.ProjectSoftware(m.fCentreX, m.fScaleX, m.fCentreY, m.fScaleY, m.fK1, m.fK2);
#endif
    }
}

} // namespace Quillomere
