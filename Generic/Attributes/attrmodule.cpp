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
    Step<CvxVertexAbs>("AttributeComponents/Vertices/Absolute"),
    Step<CvxVertexGeom>("AttributeComponents/Vertices/Geometric"),
    Step<CvxVertexRel>("AttributeComponents/Vertices/Relative"),
    Step<CvxAttrPos>("Attributes/Transform/Position/Standard"),
    Step<CvxAttrScale>("Attributes/Transform/Scale/Standard"),
    Step<CvxAttrOrient>("Attributes/Transform/Orientation/Axis-Standard"),
    Step<CvxAttrCullHint>("Attributes/CullHint/Standard"),
    Step<CvxAttrCullCuboid>("Attributes/CullHint/Cuboid"),
    Step<CvxAttrStatus>("Attributes/CullHint/Status"),
    Step<CvxAttrVertices>("Attributes/Geometry/Vertices/Standard"),
    Step<CvxAttrFacets>("Attributes/Geometry/Facets/Standard"),
    Step<CvxAttrNormals>("Attributes/Geometry/Normals/Standard"),
    Step<CvxAttrTexCoords>("Attributes/Geometry/TexCoords/Standard"),
    Step<CvxAttrColors>("Attributes/Geometry/Colors/Standard"),
    Step<CvxAttrVerticesSimple>("Attributes/Geometry/Vertices/Simple"),
    Step<CvxAttrNormalsSimple>("Attributes/Geometry/Normals/Simple"),
    Step<CvxAttrTexCoordsSimple>("Attributes/Geometry/TexCoords/Simple"),
    Step<CvxAttrCamera>("Attributes/Camera/Standard"),
    Step<CvxAttrMaterialReference>("Attributes/Material/MaterialRef/Standard"),
    Step<CvxAttrMaterialSurface>("Attributes/Material/Surface/Standard"),
    Step<CvxAttrMaterialMaps>("Attributes/Material/Maps/Standard"),
    Step<CvxAttrTexTransform2D>("Attributes/Transform/Texture/Standard2D"),
    Step<CvxAttrColorMap>("Attributes/ColorMap/Standard"),
    Step<CvxAttrColorMap256i>("Attributes/ColorMap/Indexed256"),
    Step<CvxAttrColorMapInline>("Attributes/ColorMap/Inline"),
    Step<CvxAttrColorMapPackedRGBA8>("Attributes/ColorMap/PackedRGBA8"),
    Step<CvxAttrLightPoint>("Attributes/Light/Global/Point"),
    Step<CvxAttrLightSpot>("Attributes/Light/Global/Spot"),
    Step<CvxAttrLightDirectional>("Attributes/Light/Local/Directional"),
    Step<CvxAttrInline>("Attributes/Inline/Standard"),
    Step<CvxAttrAtmosphere>("Attributes/Atmosphere/Standard"),
};
static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == 31);

} // namespace

CvxModuleAttributes* CvxModuleAttributes::s_pSingleton = nullptr;

CvxModuleAttributes::CvxModuleAttributes(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString("Modules/StdAttributes"), CvxString("The Nivrel project"),
                CvxString("Standard attribute module for NIVREL"), 1, 0)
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
