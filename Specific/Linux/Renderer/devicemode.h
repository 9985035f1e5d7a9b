// What the editions of the device layer share: the display-mode record with its flags, and the fog types.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Platform/d3d.h"

#include <cstdint>

namespace Quillomere
{

// Mode flags.
inline constexpr uint32_t kModeSoftware = 0x1;
inline constexpr uint32_t kModeDirect3D = 0x2;
inline constexpr uint32_t kModeHardware = 0x8;

// One display mode of a device.
struct SvxDeviceMode
{
    char szName[30] = {};
    char szDescription[50] = {};
    // A Direct3D device's capabilities: the hardware ones when they report a colour model, else the emulation
    // ones.
    D3DDEVICEDESC desc;
    SvxGuid guid;
    // Bits of the depth buffer a Direct3D device draws with.
    int32_t cDepthBits = 0;
    uint32_t fFlags = 0;
};

// A record with the name (cut to fit) and the flags.
void SetMode(SvxDeviceMode& mode, const char* pszName, uint32_t fFlags);
// Level 0's size of a texture of W x H within a Direct3D mode's limits (minimum, maximum, square-only).
void LimitTextureSize(const SvxDeviceMode& mode, int32_t& W, int32_t& H) noexcept;
// The names of the modes in mode order; their count.
int32_t ModeNames(const SvxDeviceMode* pModes, int32_t cModes, CvxContiguousArray<CvxString>& astrNames);

// Fog types of SetFog.
inline constexpr int32_t kFogLinear = 0;
inline constexpr int32_t kFogExponential = 1;
inline constexpr int32_t kFogExponential2 = 2;

} // namespace Quillomere
