// The fog of the DirectDraw device: the fog colour, and the table of fog amounts by quantised depth that both
// drawing paths read.
#include "Renderer/ddrawdevice.h"

#include "Platform/d3d.h"

#include <algorithm>
#include <cmath>

namespace Quillomere
{

namespace
{

// Entry i stands for the depth value i x 32768.
constexpr float kDepthPerEntry = 32768.0f;

// The fog amount 0 to 1 at eye distance z; NaN reads as no fog.
float FogAmountAt(float z, float fStart, float fLimit, int32_t iType)
{
    float g;
    switch (iType)
    {
    case kFogExponential:
        g = 1.0f - std::exp(-z / fLimit);
        break;
    case kFogExponential2:
    {
        const float q = z / fLimit;
        g = 1.0f - std::exp(-(q * q));
        break;
    }
    default:
        g = 1.0f - (fLimit - z) / (fLimit - fStart);
        break;
    }
    return g > 0.0f ? std::min(g, 1.0f) : 0.0f;
}

} // namespace

void CvxMultiDevice::SetFog(const float* pafColour, float fStart, float fLimit, int32_t iType)
{
    if (pafColour != nullptr)
    {
        int32_t aiColour[3];
        for (int32_t c = 0; c < 3; ++c)
            aiColour[c] = static_cast<int32_t>(std::lround(std::clamp(pafColour[c], 0.0f, 1.0f) * 255.0f));
        if ((CurrentModeFlags() & kModeDirect3D) != 0)
        {
            if (m_pD3DDevice != nullptr)
                m_pD3DDevice->SetRenderState(D3DRENDERSTATE_FOGCOLOR, uint32_t(aiColour[0]) << 16 |
                                                                          uint32_t(aiColour[1]) << 8 |
                                                                          uint32_t(aiColour[2]));
        }
        else
            std::copy(aiColour, aiColour + 3, m_aiFogColour);
    }
    if (fStart == m_fFogStart && fLimit == m_fFogLimit && iType == m_iFogType)
        return;
    if (fLimit == 0.0f)
    {
        if (!m_fFogZero)
            std::fill_n(m_paiFog.get(), kFogEntries, 0);
        m_fFogZero = true;
        // The table no longer holds the cached fog, so asking for that fog again must build it again.
        m_iFogType = -1;
        return;
    }
    BuildFogTable(fStart, fLimit, iType);
    m_fFogStart = fStart;
    m_fFogLimit = fLimit;
    m_iFogType = iType;
}

void CvxMultiDevice::BuildFogTable(float fStart, float fLimit, int32_t iType)
{
    bool fZero = true;
    for (int32_t i = 0; i < kFogEntries; ++i)
    {
        const float z = m_fK1 / (static_cast<float>(i) * kDepthPerEntry + m_fK2);
        m_paiFog[i] = static_cast<int32_t>(FogAmountAt(z, fStart, fLimit, iType) * 255.0f);
        fZero = fZero && m_paiFog[i] == 0;
    }
    m_fFogZero = fZero;
}

} // namespace Quillomere
