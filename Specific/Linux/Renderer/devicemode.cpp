// What the editions of the device layer share: the display-mode record.
#include "Renderer/devicemode.h"

#include "Renderer/materials.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Quillomere
{

void SetMode(SvxDeviceMode& mode, const char* pszName, uint32_t fFlags)
{
    mode = SvxDeviceMode();
    std::strncpy(mode.szName, pszName, sizeof(mode.szName) - 1);
    mode.fFlags = fFlags;
}

void LimitTextureSize(const SvxDeviceMode& mode, int32_t& W, int32_t& H) noexcept
{
    if ((mode.fFlags & kModeDirect3D) == 0)
        return;
    const D3DDEVICEDESC& desc = mode.desc;
    W = std::max(W, desc.dwMinTextureWidth);
    H = std::max(H, desc.dwMinTextureHeight);
    if (desc.dwMaxTextureWidth > 0)
        W = std::min(W, desc.dwMaxTextureWidth);
    if (desc.dwMaxTextureHeight > 0)
        H = std::min(H, desc.dwMaxTextureHeight);
    if ((desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0)
        W = H = std::min(W, H);
    // Levels halve down to one texel: the sides stay powers of two within what a map may hold.
    W = static_cast<int32_t>(std::bit_floor(uint32_t(std::clamp(W, 1, CvxMultiMap::kMaxSide))));
    H = static_cast<int32_t>(std::bit_floor(uint32_t(std::clamp(H, 1, CvxMultiMap::kMaxSide))));
}

int32_t ModeNames(const SvxDeviceMode* pModes, int32_t cModes, CvxContiguousArray<CvxString>& astrNames)
{
    astrNames.SetCount(cModes);
    for (int32_t i = 0; i < cModes; ++i)
        astrNames.Data()[i] = CvxString(pModes[i].szName);
    return cModes;
}

} // namespace Quillomere
