// CvxModuleAttributes: the geometry attribute module object, its singleton, and the ordered table of the
// descriptions it registers and removes; the library's entry points.
#include "Attributes/attrmodule.h"

#include "Attributes/atmosphere.h"
#include "Attributes/camera.h"
#include "Attributes/colors.h"
#include "Attributes/colourmaps.h"
#include "Attributes/cullhints.h"
#include "Attributes/facets.h"
#include "Attributes/lights.h"
#include "Attributes/materials.h"
#include "Attributes/normals.h"
#include "Attributes/subworld.h"
#include "Attributes/texcoords.h"
#include "Attributes/transforms.h"
#include "Attributes/urlimage.h"
#include "Attributes/vertices.h"
#include "Core/model/core.h"
#include "Core/model/registrypaths.h"

#include <cstdio>

namespace Quillomere
{

namespace
{

template <class C>
constexpr SvxRegistrationStep Step(const char* pszPath)
{
    return {pszPath, &C::RegisterDescription, &C::RemoveDescription};
}

// The order fixes the type IDs the core hands out. Registering the standard normals also registers the
// vector, vertex-triangle and average components; registering the colours the RGB component.
constexpr SvxRegistrationStep kSteps[] = {
    Step<CvxVertexAbs>(RegistryPaths::Narrow::kCompVerticesAbsolute),
    Step<CvxVertexGeom>(RegistryPaths::Narrow::kCompVerticesGeometric),
    Step<CvxVertexRel>(RegistryPaths::Narrow::kCompVerticesRelative),
    Step<CvxAttrPos>(RegistryPaths::Narrow::kAttrTransformPositionStandard),
    Step<CvxAttrScale>(RegistryPaths::Narrow::kAttrTransformScaleStandard),
    Step<CvxAttrOrient>(RegistryPaths::Narrow::kAttrTransformOrientationAxisStandard),
    Step<CvxAttrCullHint>(RegistryPaths::Narrow::kAttrCullHintStandard),
    Step<CvxAttrCullCuboid>(RegistryPaths::Narrow::kAttrCullHintCuboid),
    Step<CvxAttrStatus>(RegistryPaths::Narrow::kAttrCullHintStatus),
    Step<CvxAttrVertices>(RegistryPaths::Narrow::kAttrGeometryVerticesStandard),
    Step<CvxAttrFacets>(RegistryPaths::Narrow::kAttrGeometryFacetsStandard),
    Step<CvxAttrNormals>(RegistryPaths::Narrow::kAttrGeometryNormalsStandard),
    Step<CvxAttrTexCoords>(RegistryPaths::Narrow::kAttrGeometryTexCoordsStandard),
    Step<CvxAttrColors>(RegistryPaths::Narrow::kAttrGeometryColorsStandard),
    Step<CvxAttrVerticesSimple>(RegistryPaths::Narrow::kAttrGeometryVerticesSimple),
    Step<CvxAttrNormalsSimple>(RegistryPaths::Narrow::kAttrGeometryNormalsSimple),
    Step<CvxAttrTexCoordsSimple>(RegistryPaths::Narrow::kAttrGeometryTexCoordsSimple),
    Step<CvxAttrCamera>(RegistryPaths::Narrow::kAttrCameraStandard),
    Step<CvxAttrMaterialReference>(RegistryPaths::Narrow::kAttrMaterialMaterialRefStandard),
    Step<CvxAttrMaterialSurface>(RegistryPaths::Narrow::kAttrMaterialSurfaceStandard),
    Step<CvxAttrMaterialMaps>(RegistryPaths::Narrow::kAttrMaterialMapsStandard),
    Step<CvxAttrTexTransform2D>(RegistryPaths::Narrow::kAttrTransformTextureStandard2D),
    Step<CvxAttrColorMap>(RegistryPaths::Narrow::kAttrColorMapStandard),
    Step<CvxAttrColorMap256i>(RegistryPaths::Narrow::kAttrColorMapIndexed256),
    Step<CvxAttrColorMapInline>(RegistryPaths::Narrow::kAttrColorMapInline),
    Step<CvxAttrColorMapPackedRGBA8>(RegistryPaths::Narrow::kAttrColorMapPackedRGBA8),
    Step<CvxAttrLightPoint>(RegistryPaths::Narrow::kAttrLightGlobalPoint),
    Step<CvxAttrLightSpot>(RegistryPaths::Narrow::kAttrLightGlobalSpot),
    Step<CvxAttrLightDirectional>(RegistryPaths::Narrow::kAttrLightLocalDirectional),
    Step<CvxAttrInline>(RegistryPaths::Narrow::kAttrInlineStandard),
    Step<CvxAttrAtmosphere>(RegistryPaths::Narrow::kAttrAtmosphereStandard),
};
static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == 31);

} // namespace

CvxModuleAttributes* CvxModuleAttributes::s_pSingleton = nullptr;

CvxModuleAttributes::CvxModuleAttributes(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::Narrow::kModuleStdAttributes),
                CvxString("The Nivrel project"), CvxString("Standard attribute module for NIVREL"), 1, 0)
{
}

CvxModuleAttributes::~CvxModuleAttributes()
{
    if (s_pSingleton == this)
        s_pSingleton = nullptr;
}

std::span<const SvxRegistrationStep> CvxModuleAttributes::Steps() noexcept
{
    return kSteps;
}

void CvxModuleAttributes::RegisterResources()
{
    for (const SvxRegistrationStep& step : kSteps)
        step.pfnRegister(this);
}

void CvxModuleAttributes::AcquireResources()
{
    CvxAttrNormals::AcquireResources();
    CvxAttrNormalsSimple::AcquireResources();
}

void CvxModuleAttributes::ReleaseResources()
{
    CvxAttrNormals::ReleaseResources();
    CvxAttrNormalsSimple::ReleaseResources();
}

void CvxModuleAttributes::FreeResources()
{
    const std::span<const SvxRegistrationStep> steps(kSteps);
    for (const SvxRegistrationStep& step : steps.subspan(kComponentSteps))
        step.pfnRemove();
    for (const SvxRegistrationStep& step : steps.first(kComponentSteps))
        step.pfnRemove();
}

void CvxModuleAttributes::Enter(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString("-- Initialising standard attribute module."));
    if (s_pSingleton == nullptr)
    {
        s_pSingleton = new CvxModuleAttributes(pWorld);
        char szAddress[32];
        std::snprintf(szAddress, sizeof(szAddress), "%p", static_cast<void*>(s_pSingleton));
        CvxCore::Diagnostic(CvxString("-- Module registered at ") + CvxString(szAddress));
    }
    if (ppModule != nullptr)
        *ppModule = s_pSingleton;
}

void CvxModuleAttributes::Exit()
{
    // The loaders' fetches end here, not in their static destructors (see AbandonEntries).
    CvxAttrColorMapInline::Loader().AbandonEntries();
    CvxAttrInline::Loader().AbandonEntries();
    delete s_pSingleton;
}

} // namespace Quillomere

extern "C"
{

    __attribute__((visibility("default"))) void ModuleEntryPoint(Quillomere::CvxWorld* pWorld,
                                                                 Quillomere::CvxModule** ppModule)
    {
        Quillomere::CvxModuleAttributes::Enter(pWorld, ppModule);
    }

    __attribute__((visibility("default"))) void ModuleExitPoint()
    {
        Quillomere::CvxModuleAttributes::Exit();
    }

} // extern "C"
