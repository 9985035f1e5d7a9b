// The chain of the renderer's polygon pipeline. A facet list passes its stages in order: outcodes, facing,
// lighting, clipping, projection and emit. Each stage keeps its own working state and has one Run; what the
// stages take from the internal flags is worked out in one place whenever the flags change, so that no stage
// and no step of the frame tests them again.
#pragma once

#include <cstdint>

namespace Quillomere
{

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
    // What packing a software point is told of the flags: only per-pixel lighting.
    uint32_t uPackFlags = 0;

    static SvxChainSetup From(uint32_t uFlags, int32_t fHardwareMode) noexcept;
};

} // namespace Quillomere
