// The point through which a host reaches the VRML browser without linking to its module: the host raises a
// request at "POI/VRML/Browser", and the browser, where its module is loaded, answers it.
#pragma once

#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include <cstdint>

namespace Quillomere
{

class CvxWorld;

namespace BrowserPoint
{

enum class EvxRequest : int32_t
{
    // The world is shown in the view: the view is bound, and a world that has bound no node yet (one read by
    // its input archive) binds its first ones.
    evxShowIn,
    // The view goes: the browser lets go of it when it is the one bound.
    evxLeave,
    // One navigation step of the bound viewpoint: x, y, z, pitch, roll, yaw.
    evxNavigate,
};

struct SvxRequest
{
    EvxRequest kind = EvxRequest::evxShowIn;
    CvxWorld* pWorld = nullptr;
    CvxAttributeID idView{};
    float afMovement[6] = {};
};

// The result is set to 1 by the browser that answered.
using CvxPoint = CvxPointOfInterest<SvxRequest, int32_t>;

inline constexpr const char16_t* kPath = RegistryPaths::kPoiVRMLBrowser;

// Raises the request; whether a browser answered it (false without a registry, a point or a browser).
inline bool Ask(SvxRequest request)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    CvxPoint* pPoint = pRegistry != nullptr ? pRegistry->FindAs<CvxPoint>(CvxString(kPath)) : nullptr;
    int32_t fAnswered = 0;
    if (pPoint != nullptr)
        pPoint->Raise(request, fAnswered);
    return fAnswered != 0;
}

} // namespace BrowserPoint

} // namespace Quillomere
