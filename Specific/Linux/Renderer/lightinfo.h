// CvxLightInfo: one light of the current eye as the vertex lighting reads it, in eye space.
#pragma once

#include "Core/base/color.h"
#include "Core/base/vector.h"

#include <cstdint>

namespace Quillomere
{

struct CvxLightInfo
{
    // Eye-space position of a positional light.
    CvxVector3D vecPosition;
    // Unit eye-space direction in which the light shines: a directional light's, or a spot's cone axis.
    CvxVector3D vecDirection;
    CvxColor colAmbient;
    CvxColor colDiffuse;
    CvxColor colSpecular;
    int32_t fSpot = 0;
    int32_t fDirectional = 0;
    // Constant, linear and quadratic coefficients.
    CvxVector3D vecAttenuation{1.0f, 0.0f, 0.0f};
    float fCosCutoff = 0.0f;
    float fCosBeam = 0.0f;
    // The squared range in eye space.
    float fRangeSquared = 1e30f;
    // The entity number of the scope entity; 0 for a light that lights everything.
    int32_t iScopeKey = 0;
    int32_t fOn = 0;
};

} // namespace Quillomere
