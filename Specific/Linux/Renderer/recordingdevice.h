// The recording edition of the device layer, for tests: it draws nothing and logs every call with its
// arguments, one line a call ("SelectMode 2", "DrawPolygon 3 0x10401 20"), keeping the points of every
// polygon.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Renderer/devicemode.h"
#include "Renderer/facetpoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

class CvxMultiMaterial;
class CvxMultiRenderer;

// A polygon as the device received it: each point's leading stride bytes, the rest of the record zero.
struct SvxRecordedPolygon
{
    bool fDirect3D = false;
    int32_t cPoints = 0;
    uint32_t fFlags = 0;
    int32_t cStride = 0;
    CvxMultiMaterial* pMaterial = nullptr;
    std::vector<SvxFacetPoint> aPoints;
#ifndef NIVREL_HWRENDER
    std::vector<D3DTLVERTEX> aVertices;
#endif
};

class CvxMultiDevice
{
public:
    // Modes 0 and 1 are drawn in software; blitrender's recording also has mode 2, a Direct3D one.
    static constexpr int32_t kModes = RendererLibrary::kHardware ? 2 : 3;

    CvxMultiDevice();
    CvxMultiDevice(const CvxMultiDevice&) = delete;
    CvxMultiDevice& operator=(const CvxMultiDevice&) = delete;
    virtual ~CvxMultiDevice() = default;

    int32_t Initialise(CvxMultiRenderer* pRenderer, int32_t iMode);
    // The current mode becomes the number, or 0 when the number names no mode.
    int32_t SelectMode(int32_t iMode);
    int32_t GetModeNames(CvxContiguousArray<CvxString>& astrNames);
    virtual int32_t Resize(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom);
    int32_t Clear(int32_t fColour);
    void SetMaterial(CvxMultiMaterial* pMaterial);
    void DrawPolygon(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags, int32_t cStride);
#ifndef NIVREL_HWRENDER
    void DrawPolygonDirect3D(int32_t cVertices, const D3DTLVERTEX* pVertices, uint32_t fFlags);
#endif
    void SetDepthWrite(int32_t fOn);
    void SetDepthConstants(float fK1, float fK2);
    void SetFog(const float* pafColour, float fStart, float fLimit, int32_t iType);
    void MakeCurrent();
    void EndFrame();
    int32_t Present(uint32_t uFlags);
    virtual void RealizePalette(int32_t fActive);
    virtual void SystemPaletteChanged();
    virtual int32_t DisplayModeChanged();
    int32_t Shutdown();

    // ---- what tests set and read ------------------------------------------------------------------------
    // The ok flag the operations answer from now on (1 after a start).
    void SetOk(int32_t fOk) noexcept
    {
        m_fOk = fOk;
    }
    // What DisplayModeChanged answers (32 at first).
    void SetDisplayBits(int32_t cBits) noexcept
    {
        m_cDisplayBits = cBits;
    }
    const std::vector<std::string>& Calls() const noexcept
    {
        return m_astrCalls;
    }
    const std::vector<SvxRecordedPolygon>& Polygons() const noexcept
    {
        return m_aPolygons;
    }
    void ClearLog() noexcept;

    int32_t fOk() const noexcept
    {
        return m_fOk;
    }
    // Why Initialise returned 0, for the renderer's start failure.
    const char* pszStartFailure() const noexcept
    {
        return "the recording device has no renderer";
    }
    int32_t iRequestedMode() const noexcept
    {
        return m_iRequestedMode;
    }
    int32_t iCurrentMode() const noexcept
    {
        return m_iCurrentMode;
    }
    uint32_t CurrentModeFlags() const noexcept
    {
        return m_aModes[m_iCurrentMode].fFlags;
    }
    const SvxDeviceMode& CurrentMode() const noexcept
    {
        return m_aModes[m_iCurrentMode];
    }
#ifdef NIVREL_HWRENDER
    // Makes no textures.
    int64_t CreateTexture(int32_t, int32_t, const uint8_t*) noexcept
    {
        return -1;
    }
    void DeleteTexture(int64_t) noexcept {}
#endif
    // Records no texture handles, so has none to forget.
    void ForgetTexture(uint32_t) noexcept {}
    CvxMultiMaterial* CurrentMaterial() const noexcept
    {
        return m_pMaterial;
    }
    float K1() const noexcept
    {
        return m_fK1;
    }
    float K2() const noexcept
    {
        return m_fK2;
    }

private:
    void Log(std::string strCall);
    // A polygon's record without its points.
    SvxRecordedPolygon Record(bool fDirect3D, int32_t cPoints, uint32_t fFlags, int32_t cStride) const;

    SvxDeviceMode m_aModes[kModes];
    int32_t m_fOk = 0;
    int32_t m_iRequestedMode = 0;
    int32_t m_iCurrentMode = 0;
    int32_t m_cDisplayBits = 32;
    float m_fK1 = 0.0f;
    float m_fK2 = 0.0f;
    CvxMultiMaterial* m_pMaterial = nullptr;
    std::vector<std::string> m_astrCalls;
    std::vector<SvxRecordedPolygon> m_aPolygons;
};

} // namespace Quillomere
