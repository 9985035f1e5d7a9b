// The last stage of the polygon pipeline: the projected points packed into the device's format, drawn at once
// or written to a deferred list.
#include "Renderer/polygonchain.h"

#include <cstring>

namespace Quillomere
{

namespace
{

#ifdef NIVREL_HWRENDER
constexpr int32_t kDeferredPointBytes = 36;
constexpr float kOpenNodeKey = 0.0f;
#else
constexpr int32_t kDeferredPointBytes = 56;
constexpr float kOpenNodeKey = 2147483648.0f;
#endif

// Room for a polygon of cPoints points in the list, false when the buffer cannot grow.
bool ReserveDeferred(CvxDeferredList& list, int32_t cPoints) noexcept
{
    return list.Reserve((int64_t(cPoints) + 10) * kDeferredPointBytes);
}

} // namespace

// ---- emit -------------------------------------------------------------------------------------------------

void CvxEmitStage::Configure(bool fPerPixel, bool fDirect3D, uint32_t uPackFlags) noexcept
{
    m_fPerPixel = fPerPixel;
    m_fDirect3D = fDirect3D;
    m_uPackFlags = uPackFlags;
}

void CvxEmitStage::BeginList()
{
    for (int32_t i = 0; i < RendererLibrary::kDeferredLists; ++i)
    {
        CvxDeferredList& list = m_paLists[i];
        m_aiOpenNodes[i] = list.Reserve(CvxDeferredList::kNodeBytes) ? list.OpenNode(kOpenNodeKey) : 0;
    }
}

void CvxEmitStage::EndList()
{
    for (int32_t i = 0; i < RendererLibrary::kDeferredLists; ++i)
        if (m_aiOpenNodes[i] > 0 && m_paLists[i].cRecords(m_aiOpenNodes[i]) > 0)
            m_paLists[i].Insert(m_aiOpenNodes[i], !RendererLibrary::kHardware && i == 1);
}

void CvxEmitStage::Run(CvxTransformedVertex* const* ppVertices, int32_t cPoints, uint32_t fFlags,
                       bool fTranslucent, bool fBackground, CvxMultiMaterial* pMaterial)
{
    int32_t iList = 0;
    bool fDefer = !fBackground;
    if constexpr (RendererLibrary::kHardware)
        fDefer = fDefer && fTranslucent;
    else
        iList = fTranslucent ? 1 : 0;
#ifndef NIVREL_HWRENDER
    // Direct3D sorts opaque polygons by its depth buffer: only translucent ones wait, in list B.
    if (m_fDirect3D)
    {
        RunDirect3D(ppVertices, cPoints, fFlags, fDefer && fTranslucent, pMaterial);
        return;
    }
#endif
    const int32_t iNode = m_aiOpenNodes[iList];
    CvxDeferredList& list = m_paLists[iList];
    fDefer = fDefer && iNode > 0 && ReserveDeferred(list, cPoints);

    int32_t cStride = static_cast<int32_t>(sizeof(SvxFacetPoint));
#ifndef NIVREL_HWRENDER
    if (fDefer && !m_fPerPixel)
        cStride = (fFlags & RenderFlags::kTextured) != 0 ? kPointStrideTextured : kPointStrideUntextured;
#endif
    uint8_t* pOut;
    if (fDefer)
        pOut = list.AddPolygon(iNode, cPoints, fFlags, cStride, pMaterial);
    else
    {
        if (m_aScratchPoints.size() < size_t(cPoints))
            m_aScratchPoints.resize(size_t(cPoints));
        pOut = reinterpret_cast<uint8_t*>(m_aScratchPoints.data());
    }
    float fKey = fDefer ? list.Key(iNode) : 0.0f;
    for (int32_t k = 0; k < cPoints; ++k)
    {
        const CvxTransformedVertex& vertex = *ppVertices[k];
        uint8_t* pPoint = pOut + size_t(k) * size_t(cStride);
#ifdef NIVREL_HWRENDER
        SvxFacetPoint point;
        vertex.Pack(&point);
        // The background lies beyond the far plane of a near camera: OpenGL, which clips at that plane
        // itself, is given its points at a depth inside (it is drawn without depth).
        if (fBackground)
            point.z = 0.0f;
        if (point.w > fKey)
            fKey = point.w;
        std::memcpy(pPoint, &point, sizeof(point));
#else
        vertex.PackSoftware(pPoint, m_uPackFlags, cStride);
        if (vertex.fDepth < fKey)
            fKey = vertex.fDepth;
#endif
    }
    if (fDefer)
        list.SetKey(iNode, fKey);
    else
        m_device.DrawPolygon(cPoints, m_aScratchPoints.data(), fFlags, cStride);
}

#ifndef NIVREL_HWRENDER
void CvxEmitStage::RunDirect3D(CvxTransformedVertex* const* ppVertices, int32_t cPoints, uint32_t fFlags,
                               bool fDefer, CvxMultiMaterial* pMaterial)
{
    constexpr int32_t cStride = int32_t(sizeof(D3DTLVERTEX));
    const int32_t iNode = m_aiOpenNodes[1];
    CvxDeferredList& list = m_paLists[1];
    fDefer = fDefer && iNode > 0 && ReserveDeferred(list, cPoints);
    D3DTLVERTEX* pOut;
    if (fDefer)
        pOut = reinterpret_cast<D3DTLVERTEX*>(list.AddPolygon(iNode, cPoints, fFlags, cStride, pMaterial));
    else
    {
        if (m_aScratchPoints.size() * sizeof(SvxFacetPoint) < size_t(cPoints) * sizeof(D3DTLVERTEX))
            m_aScratchPoints.resize(size_t(cPoints));
        pOut = reinterpret_cast<D3DTLVERTEX*>(m_aScratchPoints.data());
    }
    float fKey = fDefer ? list.Key(iNode) : 0.0f;
    // From the last slot backwards: the device receives the points in reverse order.
    for (int32_t k = 0; k < cPoints; ++k)
    {
        D3DTLVERTEX& out = pOut[cPoints - 1 - k];
        ppVertices[k]->PackDirect3D(&out);
        const float fNearness = (1.0f - out.sz) * 2147483648.0f;
        if (fNearness < fKey)
            fKey = fNearness;
    }
    if (fDefer)
        list.SetKey(iNode, fKey);
    else
        m_device.DrawPolygonDirect3D(cPoints, pOut, fFlags);
}
#endif

} // namespace Quillomere
