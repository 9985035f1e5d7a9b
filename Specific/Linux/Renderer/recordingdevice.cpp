// The recording edition of the device layer: every call logged with its arguments.
#include "Renderer/recordingdevice.h"

#include "Renderer/materials.h"

#include "Platform/d3d.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Quillomere
{

namespace
{

// Nine significant digits are enough to tell any two floats apart, so 0.1f is logged as
// 0.100000001 and not as a rounded 0.1.
std::string Number(double d)
{
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%.9g", d);
    return sz;
}

} // namespace

CvxMultiDevice::CvxMultiDevice()
{
    SetMode(m_aModes[0], "Recording", kModeSoftware);
    SetMode(m_aModes[1], "Recording software", kModeSoftware);
    // The array has a third element only when kModes is 3.
    if constexpr (kModes > 2)
        SetMode(m_aModes[2], "Recording Direct3D", kModeDirect3D);
}

void CvxMultiDevice::Log(std::string strCall)
{
    m_astrCalls.push_back(std::move(strCall));
}

// The material is the one set last and is kept as a plain pointer, not owned; the callers add the
// points or vertices themselves.
SvxRecordedPolygon CvxMultiDevice::Record(bool fDirect3D, int32_t cPoints, uint32_t fFlags,
                                          int32_t cStride) const
{
    SvxRecordedPolygon polygon;
    polygon.fDirect3D = fDirect3D;
    polygon.cPoints = cPoints;
    polygon.fFlags = fFlags;
    polygon.cStride = cStride;
    polygon.pMaterial = m_pMaterial;
    return polygon;
}

// Only the calls and polygons go; the mode, material, depth constants and ok flag stay as they
// were.
void CvxMultiDevice::ClearLog() noexcept
{
    m_astrCalls.clear();
    m_aPolygons.clear();
}

int32_t CvxMultiDevice::Initialise(CvxMultiRenderer* pRenderer, int32_t iMode)
{
    Log("Initialise " + std::to_string(iMode));
    m_iRequestedMode = iMode;
    // The requested number is kept as given while the current one must index m_aModes: with three
    // modes a request for 7 leaves 7 as requested and 0 as current.
    m_iCurrentMode = iMode >= 0 && iMode < kModes ? iMode : 0;
    m_fOk = pRenderer != nullptr ? 1 : 0;
    return m_fOk;
}

int32_t CvxMultiDevice::SelectMode(int32_t iMode)
{
    Log("SelectMode " + std::to_string(iMode));
    m_iRequestedMode = iMode;
    m_iCurrentMode = iMode >= 0 && iMode < kModes ? iMode : 0;
    // The answer is the ok flag and does not tell whether the number named a mode.
    return m_fOk;
}

int32_t CvxMultiDevice::GetModeNames(CvxContiguousArray<CvxString>& astrNames)
{
    Log("GetModeNames");
    // Before a successful start, or after Shutdown, the answer is 0 and the caller's array is left
    // as it is.
    return m_fOk != 0 ? ModeNames(m_aModes, kModes, astrNames) : 0;
}

int32_t CvxMultiDevice::Resize(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom)
{
    Log("Resize " + std::to_string(iLeft) + " " + std::to_string(iTop) + " " + std::to_string(iRight) + " " +
        std::to_string(iBottom));
    return m_fOk;
}

int32_t CvxMultiDevice::Clear(int32_t fColour)
{
    Log("Clear " + std::to_string(fColour));
    return 1;
}

void CvxMultiDevice::SetMaterial(CvxMultiMaterial* pMaterial)
{
    // The material's idEntity is read at once for the log line, so a pointer that is not null must
    // be valid here.
    Log("SetMaterial " + (pMaterial != nullptr ? std::to_string(pMaterial->idEntity) : std::string("none")));
    m_pMaterial = pMaterial;
}

void CvxMultiDevice::DrawPolygon(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags,
                                 int32_t cStride)
{
    Log("DrawPolygon " + std::to_string(cPoints) + " " + RecordHex(fFlags) + " " + std::to_string(cStride));
    SvxRecordedPolygon polygon = Record(false, cPoints, fFlags, cStride);
    const auto* pBytes = reinterpret_cast<const uint8_t*>(pPoints);
    // The copy is limited by both the stride and the record: a stride of 20 fills the first 20
    // bytes, a larger one than the record fills just the record, and one of zero or less copies
    // nothing.
    const size_t cCopy = std::min<size_t>(cStride > 0 ? size_t(cStride) : 0, sizeof(SvxFacetPoint));
    // Null points still give a recorded polygon with its count and flags, but with no points in
    // it.
    for (int32_t i = 0; pBytes != nullptr && i < cPoints; ++i)
    {
        SvxFacetPoint point{};
        std::memcpy(&point, pBytes + size_t(i) * size_t(cStride), cCopy);
        polygon.aPoints.push_back(point);
    }
    m_aPolygons.push_back(std::move(polygon));
}

#ifndef NIVREL_HWRENDER
void CvxMultiDevice::DrawPolygonDirect3D(int32_t cVertices, const D3DTLVERTEX* pVertices, uint32_t fFlags)
{
    Log("DrawPolygonDirect3D " + std::to_string(cVertices) + " " + RecordHex(fFlags));
    SvxRecordedPolygon polygon = Record(true, cVertices, fFlags, int32_t(sizeof(D3DTLVERTEX)));
    // The vertices are copied into the record, so the caller may reuse its buffer after the call;
    // a null pointer or a count of zero or less leaves the list empty.
    if (pVertices != nullptr && cVertices > 0)
        polygon.aVertices.assign(pVertices, pVertices + cVertices);
    m_aPolygons.push_back(std::move(polygon));
}
#endif

void CvxMultiDevice::SetDepthWrite(int32_t fOn)
{
    Log("SetDepthWrite " + std::to_string(fOn));
}

void CvxMultiDevice::SetDepthConstants(float fK1, float fK2)
{
    Log("SetDepthConstants " + Number(fK1) + " " + Number(fK2));
    // These are kept besides being logged, because K1 and K2 give them back to the renderer's
    // side.
    m_fK1 = fK1;
    m_fK2 = fK2;
}

void CvxMultiDevice::SetFog(const float* pafColour, float fStart, float fLimit, int32_t iType)
{
    std::string strColour = "none";
    // A colour that is not null must hold three floats; null is logged as the word none.
    if (pafColour != nullptr)
        strColour = Number(pafColour[0]) + " " + Number(pafColour[1]) + " " + Number(pafColour[2]);
    Log("SetFog " + strColour + " " + Number(fStart) + " " + Number(fLimit) + " " + std::to_string(iType));
}

void CvxMultiDevice::MakeCurrent()
{
    Log("MakeCurrent");
}

void CvxMultiDevice::EndFrame()
{
    Log("EndFrame");
}

int32_t CvxMultiDevice::Present(uint32_t uFlags)
{
    Log("Present " + RecordHex(uFlags));
    return m_fOk;
}

void CvxMultiDevice::RealizePalette(int32_t fActive)
{
    Log("RealizePalette " + std::to_string(fActive));
}

void CvxMultiDevice::SystemPaletteChanged()
{
    Log("SystemPaletteChanged");
}

int32_t CvxMultiDevice::DisplayModeChanged()
{
    Log("DisplayModeChanged");
    // The answer is the depth chosen through SetDisplayBits, whatever the real display has.
    return m_cDisplayBits;
}

int32_t CvxMultiDevice::Shutdown()
{
    Log("Shutdown");
    // From here on Present, Resize and SelectMode answer 0 until the flag is set again, while the
    // log stays readable.
    m_fOk = 0;
    return 1;
}

} // namespace Quillomere
