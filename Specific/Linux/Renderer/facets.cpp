// The polygon pipeline of CvxMultiRenderer: one facet list of the top state's entity to device points,
// through the chain's stages (outcodes, facing, lighting, clipping, projection and emit) and the renderer's
// own steps between them: the facet's material and its per-point attributes.
#include "Core/interfaces/geominterfaces.h"
#include "Core/interfaces/lightinterfaces.h"
#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/polyfacet.h"
#include "Core/model/world.h"
#include "Renderer/firstinterface.h"
#include "Renderer/materials.h"
#include "Renderer/multirend.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{

using namespace VertexContents;

#ifndef NIVREL_HWRENDER
// True when the projected points wind clockwise on the screen, whose y grows downwards: against the order the
// software device walks a polygon in.
bool WindsClockwiseOnScreen(CvxTransformedVertex* const* ppVertices, int32_t cPoints) noexcept
{
    // Sums the cross products of successive points (the shoelace formula), in 128 bits so that
    // many 64-bit terms cannot overflow it. The points (0,0), (10,0), (10,10) run right and then
    // down, and give 100: clockwise. A polygon without area gives 0 and counts as not clockwise.
    __int128 iTwiceArea = 0;
    for (int32_t j = cPoints - 1, k = 0; k < cPoints; j = k++)
        iTwiceArea += int64_t(ppVertices[j]->iScreenX) * ppVertices[k]->iScreenY -
                      int64_t(ppVertices[k]->iScreenX) * ppVertices[j]->iScreenY;
    return iTwiceArea > 0;
}
#endif

} // namespace

// Runs the cheap tests first: a facet must pass the outcode and facing stages before its material
// is looked up and its points are lit and emitted.
void CvxMultiRenderer::DrawFacets(CvxFacetInterface* pFacets, int32_t iKind)
{
    if (m_fReady == 0 || pFacets == nullptr || pFacets->NumFacetsUntextured(iKind, nullptr) <= 0)
        return;
    const SvxDDrawRendererState& state = m_stack.Top();
    // The array is fetched again only when the state's source differs from the one it was last
    // fetched from. Colours, normals and texture coordinates follow the same scheme.
    if (state.pVertices != m_caches.pVertexSource)
    {
        m_caches.pVertexSource = state.pVertices;
        m_caches.pavecVertices = state.pVertices != nullptr ? &state.pVertices->Vertices(this) : nullptr;
    }
    const CvxContiguousArray<CvxVector3D>* pavecVertices = m_caches.pavecVertices;
    const int32_t cVertices = pavecVertices != nullptr ? pavecVertices->Count() : 0;
    if (cVertices <= 0)
        return;

    m_mModelView = state.mEye * state.mLocal;
    // Leaving here is still harmless to the deferred lists, because the emit stage has not opened
    // its nodes yet.
    if (!m_outcodes.Begin(*pavecVertices, m_mModelView, m_mProjection, m_fFarClipping))
        return;

    if (state.pColors != m_caches.pColorSource)
    {
        m_caches.pColorSource = state.pColors;
        m_caches.pacolColors = state.pColors != nullptr ? &state.pColors->Colors(this) : nullptr;
    }
    if (state.pNormals != m_caches.pNormalSource)
    {
        m_caches.pNormalSource = state.pNormals;
        m_caches.pavecNormals =
            state.pNormals != nullptr ? &state.pNormals->Normals(*pavecVertices, this) : nullptr;
    }
    m_lighting.BeginList(m_caches.pavecNormals);

    // Opens one node per deferred list for the whole call, so all polygons deferred here sort
    // together under one key. From here on facets are skipped with continue: a return before
    // EndList would leave the nodes unlinked and their polygons undrawn.
    m_emit.BeginList();

    // No facet that gets past the test below has a negative material, so -1 makes the first one
    // select its material.
    m_iPreviousMaterial = -1;
    m_fMaterialFlags = 0;
    const uint32_t fBase = m_fDrawingBackground != 0 ? m_setup.fBackgroundBase : m_setup.fSceneBase;
    const CvxContiguousArray<CvxFacet>& afacFacets = pFacets->FacetsUntextured(iKind, nullptr);
    const int32_t cFacets = afacFacets.Count();
    for (int32_t i = 0; i < cFacets; ++i)
    {
        const CvxFacet& facet = afacFacets.Data()[i];
        const int32_t iMaterial = pFacets->MaterialRef(i, iKind, nullptr);
        // SelectMaterial refuses an invisible material but still records it as the previous one.
        // Without the second test, the next facet of that material would skip the selection and be
        // drawn.
        if (iMaterial < 0 ||
            (iMaterial == m_iPreviousMaterial && (m_fMaterialFlags & kMaterialInvisible) != 0))
            continue;
        const int32_t cPoints = facet.cVertices();
        const int32_t* paiVertices = facet.paiVertexList();
        if (cPoints <= 0 || paiVertices == nullptr)
            continue;
        const CvxOutcodeStage::EvxFacetView view = m_outcodes.Run(cPoints, paiVertices);
        if (view == CvxOutcodeStage::evxRejected)
            continue;
        uint32_t fFlags = fBase;
        bool fReversed = false;
        if (m_facing.Run(cPoints, paiVertices, m_outcodes.Vertices()) == 0)
        {
            // Bit 0 keeps a facet that is seen from behind; without it the facet is culled. A kept
            // one is walked backwards by DrawFacet.
            if ((facet.fFlags() & 1) == 0)
                continue;
            fReversed = true;
            fFlags |= RenderFlags::kReversed;
        }
        // A run of facets with one material selects it once. The call gets fBase and not this
        // facet's flags, because the flags it works out are reused for the whole run.
        if (iMaterial != m_iPreviousMaterial && !SelectMaterial(iMaterial, fBase))
            continue;
        fFlags = (fFlags & ~kMaterialPolygonFlags) | m_fMaterialPart;
        DrawFacet(facet, fFlags, fReversed, view == CvxOutcodeStage::evxAcross);
    }

    m_emit.EndList();
}

// Makes iMaterial current and leaves its share of the polygon flags in m_fMaterialPart. False
// means the material is invisible; a missing one falls back to the default material instead.
bool CvxMultiRenderer::SelectMaterial(int32_t iMaterial, uint32_t fFlags)
{
    m_iPreviousMaterial = iMaterial;
    // The serial is part of the lit key, so vertices lit under the previous material are lit
    // again.
    ++m_uMaterialSerial;
    const SvxDDrawRendererState& state = m_stack.Top();
    CvxMtlReferenceInterface* pReference = state.pMtlReference;
    // An index past the end of the table is no error: it ends up with the default material.
    const bool fEntry = pReference != nullptr && iMaterial < pReference->NumMaterials(this);
    CvxMultiMaterial* pMaterial = nullptr;
    if (fEntry)
    {
        int32_t idMaterial = pReference->Material(iMaterial, this);
        // An entry without a material entity takes the one the table above names first.
        CvxMtlReferenceInterface* pInherited = state.pInheritedMtlReference;
        if (idMaterial <= 0 && pInherited != nullptr && pInherited->NumMaterials(this) > 0)
            idMaterial = pInherited->Material(0, this);
        if (idMaterial > 0)
        {
            pMaterial = MaterialFor(idMaterial);
            // A material not built yet is built on first use and looked up again. If that yields
            // nothing, the default material below steps in.
            if (pMaterial == nullptr && m_pwldRoot != nullptr)
                if (CvxEntity* pEntity = m_pwldRoot->FindEntity(idMaterial))
                {
                    BuildMaterials(pEntity);
                    pMaterial = MaterialFor(idMaterial);
                }
            if (pMaterial != nullptr)
                pMaterial->Update(m_pwldRoot);
        }
    }
    if (pMaterial == nullptr)
        pMaterial = m_pDefaultMaterial.get();
    // The default material is drawn unlit, like one that asks for it.
    if (pMaterial == m_pDefaultMaterial.get() || pMaterial->fUnlit != 0)
        fFlags &= ~(RenderFlags::kLit | RenderFlags::kPerPixelLit);
    m_pCurrentMaterial = pMaterial;
    const CvxContiguousArray<CvxTransparentColor>* pacolShape = m_caches.pacolColors;
    const int32_t iBase = fEntry && pacolShape != nullptr ? pReference->BaseColor(iMaterial, this) : -1;
    // Called even when iBase is -1, because DrawFacet may have left another base colour on this
    // material during an earlier run.
    pMaterial->SetBaseColour(iBase, pacolShape);
    m_fBaseFromShape = pacolShape != nullptr && iBase >= 0 && iBase < pacolShape->Count();
    m_fBaseFromTexture = false;
    m_fMaterialFlags = pMaterial->fFlags;
    if ((m_fMaterialFlags & kMaterialInvisible) != 0)
        return false;
    m_device.SetMaterial(pMaterial);
    const CvxTransparentColor& colSpecular = pMaterial->colSpecular;
    if (colSpecular.Red() == 0.0f && colSpecular.Green() == 0.0f && colSpecular.Blue() == 0.0f)
        fFlags &= ~RenderFlags::kSpecular;
    // The texture bits are rebuilt from nothing, so none that came in with the base flags
    // survives. Wrapping is on for both axes unless the material clamps that axis.
    fFlags &= ~(RenderFlags::kBilinear | RenderFlags::kTextured | kTextureWrapU | kTextureWrapV);
    if (pMaterial->fTexture != 0)
    {
        fFlags |= RenderFlags::kTextured | kTextureWrapU | kTextureWrapV;
        if (pMaterial->fClampX != 0)
            fFlags &= ~kTextureWrapU;
        if (pMaterial->fClampY != 0)
            fFlags &= ~kTextureWrapV;
        if (pMaterial->fFiltered != 0 && m_setup.fFiltering)
        {
            fFlags |= RenderFlags::kBilinear;
            // Filtering blends fully transparent texels into their neighbours.
            if ((m_fMaterialFlags & kMaterialTransparentTexels) != 0)
                m_fMaterialFlags |= kMaterialPartialTexels;
        }
    }
    // Only the bits inside the mask are kept; DrawFacets puts them in place of the same bits of
    // each facet's flags.
    m_fMaterialPart = fFlags & kMaterialPolygonFlags;
    SelectTextureMatrix();
    return true;
}

// Asks the material entities directly, without building materials, and stops at the first colour
// map. Entries without an entity are resolved as in SelectMaterial, so both see the same material.
bool CvxMultiRenderer::TableHasColourMap()
{
    const SvxDDrawRendererState& state = m_stack.Top();
    CvxMtlReferenceInterface* pReference = state.pMtlReference;
    if (pReference == nullptr || m_pwldRoot == nullptr)
        return false;
    CvxMtlReferenceInterface* pInherited = state.pInheritedMtlReference;
    const int32_t cMaterials = pReference->NumMaterials(this);
    for (int32_t i = 0; i < cMaterials; ++i)
    {
        int32_t idMaterial = pReference->Material(i, this);
        if (idMaterial <= 0 && pInherited != nullptr && pInherited->NumMaterials(this) > 0)
            idMaterial = pInherited->Material(0, this);
        if (idMaterial <= 0)
            continue;
        if (auto* pMaps = FirstInterface<CvxMtlMapInterface>(m_pwldRoot->FindEntity(idMaterial)))
            if (pMaps->ColorMap(nullptr) != nullptr)
                return true;
    }
    return false;
}

void CvxMultiRenderer::SelectTextureMatrix()
{
    const SvxDDrawRendererState& state = m_stack.Top();
    // The state's matrix stands as it is on each early return below. Otherwise the texture
    // transforms of the material's entity are applied to it in turn.
    m_mTexture = state.mTexture;
    if (state.fOwnTexture != 0 || m_pCurrentMaterial == nullptr || m_pwldRoot == nullptr ||
        m_pCurrentMaterial->idEntity <= 0)
        return;
    CvxEntity* pMaterialEntity = m_pwldRoot->FindEntity(m_pCurrentMaterial->idEntity);
    if (pMaterialEntity == nullptr)
        return;
    if (const SvxInterfaceIndexCount* pTextures =
            pMaterialEntity->FindInterfaceType(CvxTextureTfmInterface::Type()))
        for (int32_t i = 0; i < pTextures->n; ++i)
            pTextures->Interface<CvxTextureTfmInterface>(i)->TransformToParent(m_mTexture, nullptr);
}

// Fills in the facet's shared vertices with attributes and lighting, then clips, projects and
// emits them. It relies on the material, flags and texture matrix that SelectMaterial left behind.
void CvxMultiRenderer::DrawFacet(const CvxFacet& facet, uint32_t fFlags, bool fReversed, bool fClip)
{
    const int32_t cPoints = facet.cVertices();
    const int32_t* paiVertices = facet.paiVertexList();
    const int32_t* paiNormals = facet.paiNormalList();
    const int32_t* paiColours = facet.paiColorList();
    const int32_t* paiTexCoords = nullptr;
    CvxMultiMaterial* pMaterial = m_pCurrentMaterial;
    if ((fFlags & RenderFlags::kTextured) != 0)
    {
        paiTexCoords = facet.paiTexCoordList();
        // Without texture coordinates the facet is drawn untextured, and the base colour is left
        // alone.
        if (paiTexCoords == nullptr)
            fFlags &= ~RenderFlags::kTextured;
        else
        {
            const SvxDDrawRendererState& state = m_stack.Top();
            if (state.pTexCoords != m_caches.pTexCoordSource)
            {
                m_caches.pTexCoordSource = state.pTexCoords;
                m_caches.pavecTexCoords =
                    state.pTexCoords != nullptr ? &state.pTexCoords->Coordinates(this) : nullptr;
            }
            // Coordinates transformed for earlier facets become stale here, as they may have been
            // made with another texture matrix.
            AdvanceMark(m_uTexCoordMark, m_auTexCoordMarks);
            const bool fModulated = pMaterial->fModulated != 0 ||
                                    (pMaterial->pMap != nullptr && pMaterial->pMap->fModulated != 0);
            if (!fModulated && pMaterial->fTextureDiffuse != 0)
            {
                // The texture is the diffuse colour: the base colour is white and the shape's colours stay
                // off it.
                if (!m_fBaseFromTexture)
                {
                    // Done once per selected material. Raising the serial for each facet would
                    // discard the lighting of vertices that neighbouring facets share.
                    pMaterial->SetBaseColour(CvxTransparentColor(1.0f, 1.0f, 1.0f, 1.0f));
                    m_fBaseFromShape = false;
                    m_fBaseFromTexture = true;
                    ++m_uMaterialSerial;
                }
                paiColours = nullptr;
            }
            else if (m_fBaseFromShape && !fModulated)
            {
                // The texture replaces the shape's base colour here, but paiColours is kept, so
                // colours given per point still apply.
                pMaterial->SetBaseColour(-1, nullptr);
                m_fBaseFromShape = false;
                ++m_uMaterialSerial;
            }
        }
    }
    // A line or a point has no surface to light: it is drawn unlit, in its own colours, the base colour the
    // shape's colours give its material, or else the material's emissive colour.
    const bool fWire = cPoints <= 2 && (fFlags & (RenderFlags::kLit | RenderFlags::kPerPixelLit)) != 0;
    m_lighting.SetWireEmissive(fWire && !m_fBaseFromShape);
    if (fWire)
        fFlags &= ~(RenderFlags::kLit | RenderFlags::kPerPixelLit | RenderFlags::kSpecular);
    // Without the depth flag a polygon counts as translucent whatever its material. Partly
    // transparent texels matter only while the facet is really textured.
    const bool fTranslucent =
        (fFlags & RenderFlags::kDepth) == 0 || (m_fMaterialFlags & kMaterialTranslucent) != 0 ||
        ((fFlags & RenderFlags::kTextured) != 0 && (m_fMaterialFlags & kMaterialPartialTexels) != 0);
    // The three low bits hold what changes the lighting within one material: serial 5, reversed
    // and textured, gives 40 + 1 + 2 = 43.
    m_uLitKey = m_uMaterialSerial << 3 | (fReversed ? 1u : 0u) |
                ((fFlags & RenderFlags::kTextured) != 0 ? 2u : 0u) | (fWire ? 4u : 0u);

    const bool fLighting = (fFlags & (RenderFlags::kLit | RenderFlags::kPerPixelLit)) != 0;
    const bool fPerPixel = m_setup.fPerPixel;
    const CvxContiguousArray<CvxTransparentColor>* pacolColours =
        paiColours != nullptr ? m_caches.pacolColors : nullptr;
    const int32_t cColours = pacolColours != nullptr ? pacolColours->Count() : 0;
    // Clipping works in place and can return more points than it was given: a convex polygon gains
    // at most one for each plane that cuts it.
    if (m_apPolygon.size() < size_t(cPoints) + 6)
        m_apPolygon.resize(size_t(cPoints) + 6);
    for (int32_t k = 0; k < cPoints; ++k)
    {
        // A reversed facet of four points is taken as 3, 2, 1, 0. The same p indexes normals,
        // colours and texture coordinates, so each stays with its vertex.
        const int32_t p = fReversed ? cPoints - 1 - k : k;
        CvxTransformedVertex& vertex = m_outcodes.Vertices()[size_t(paiVertices[p])];
        // Vertices are shared between facets, and lighting is reused while the key matches. A
        // different key drops it.
        if (vertex.uLitKey != m_uLitKey)
        {
            vertex.fContents &= ~kLighting;
            vertex.uLitKey = m_uLitKey;
        }
        // These belong to the facet's corner and not to the shared vertex, so what another facet
        // left here must go.
        vertex.fContents &= ~(kNormal | kTexCoord | kColour | kSpecular);
        if (fLighting)
            vertex.SetNormalFrom(m_lighting.TransformNormal(nullptr, paiNormals, p, &m_mModelView));
        const int32_t iColour = pacolColours != nullptr ? paiColours[p] : -1;
        // An index outside the colour array is treated like a missing colour.
        if (iColour >= 0 && iColour < cColours)
            vertex.SetColourFrom(pacolColours->Data()[iColour]);
        else if ((vertex.fContents & kColourFromSource) != 0)
        {
            // The colour the lit colour was made from is gone.
            vertex.fContents &= ~(kColourFromSource | kLit);
            vertex.pColourSource = nullptr;
        }
        if (paiTexCoords != nullptr)
            vertex.SetTexCoordFrom(TransformTexCoord(paiTexCoords, p, &m_mTexture));
        // With per-pixel lighting the vertex is not lit here and takes the diffuse colour if it
        // has none of its own. Lines and points still go through the lighting stage, since their
        // lighting flags were cleared above.
        if (!fPerPixel || fWire)
            m_lighting.Run(vertex, fFlags, *pMaterial);
        else if ((vertex.fContents & kColour) == 0)
            vertex.SetColourFrom(pMaterial->colDiffuse);
        m_apPolygon[size_t(k)] = &vertex;
    }

    int32_t cOut = cPoints;
    // Zero points means that nothing is left inside the view. The projection runs only on what
    // clipping kept.
    if (fClip && (cOut = m_clip.Run(m_apPolygon.data(), cPoints, m_fFarClipping)) == 0)
        return;
    m_projection.Run(m_apPolygon.data(), cOut);
    // The facing stage sees a polygon that reaches behind the eye by its first three points alone, and one
    // that is not flat can project the other way round from what they say: the software device is handed the
    // points in the order it walks them. A flat polygon, or one wholly in front of the eye, projects as its
    // facing says.
#ifndef NIVREL_HWRENDER
    if (!m_setup.fDirect3D && fClip && cPoints > 3 && WindsClockwiseOnScreen(m_apPolygon.data(), cOut))
        std::reverse(m_apPolygon.begin(), m_apPolygon.begin() + cOut);
#endif
    m_emit.Run(m_apPolygon.data(), cOut, fFlags, fTranslucent, m_fDrawingBackground != 0, pMaterial);
}

// Null stands for no coordinate, whether the list, the array or the matrix is missing or the index
// is out of range. The result points into m_avecTexCoords and holds until that array grows or the
// entry is transformed anew.
const CvxVector3D* CvxMultiRenderer::TransformTexCoord(const int32_t* paiList, int32_t p,
                                                       const CvxMatrix* pmTexture)
{
    const CvxContiguousArray<CvxVector3D>* pavec = m_caches.pavecTexCoords;
    if (paiList == nullptr || pavec == nullptr || pmTexture == nullptr)
        return nullptr;
    const int32_t i = paiList[p];
    if (i < 0 || i >= pavec->Count())
        return nullptr;
    if (m_auTexCoordMarks.size() < size_t(pavec->Count()))
    {
        m_auTexCoordMarks.resize(size_t(pavec->Count()), 0u);
        m_avecTexCoords.resize(size_t(pavec->Count()));
    }
    CvxVector3D& vecOut = m_avecTexCoords[size_t(i)];
    // A coordinate used at several corners is transformed once per mark.
    if (m_auTexCoordMarks[size_t(i)] != m_uTexCoordMark)
    {
        const CvxVector3D& vec = pavec->Data()[i];
        const CvxMatrix& T = *pmTexture;
        // Row 3 holds the translation, and the incoming z is ignored: with a scale of 2 and a
        // shift of 0.5, 0.25 becomes 1.0.
        vecOut = CvxVector3D(vec.x() * T.Element(0, 0) + vec.y() * T.Element(1, 0) + T.Element(3, 0),
                             vec.x() * T.Element(0, 1) + vec.y() * T.Element(1, 1) + T.Element(3, 1), 0.0f);
        m_auTexCoordMarks[size_t(i)] = m_uTexCoordMark;
    }
    return &vecOut;
}

int32_t CvxMultiRenderer::ClipPolygon(int32_t cPoints, CvxTransformedVertex* pPoints, int32_t iPlane)
{
    // Clips against a single plane, with the same far-clipping setting that DrawFacet uses for a
    // whole polygon.
    return m_clip.ClipPlane(cPoints, pPoints, iPlane, m_fFarClipping);
}

} // namespace Quillomere
