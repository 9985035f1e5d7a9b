// CvxModuleShapeGen: the geometric primitives module object, its singleton, the ordered table of the
// primitive descriptions, its script functions and the library's entry points.
#include "ShapeGen/shapegen.h"

#include "Core/model/core.h"
#include "Core/model/registrypaths.h"
#include "Core/script/executor.h"
#include "Core/script/hxlnative.h"
#include "ShapeGen/box.h"
#include "ShapeGen/cone.h"
#include "ShapeGen/cylinder.h"
#include "ShapeGen/elevationgrid.h"
#include "ShapeGen/evaluated.h"
#include "ShapeGen/extrusion.h"
#include "ShapeGen/sphere.h"
#include "ShapeGen/text.h"
#include "ShapeGen/ttfont.h"

#include <sstream>

namespace Quillomere
{

namespace
{

template <class C>
constexpr SvxPrimitiveStep Step(const char* pszPath)
{
    return {pszPath, &C::RegisterDescription, &C::RemoveDescription};
}

// The order fixes the type IDs the core hands out; removal runs in the same order.
constexpr SvxPrimitiveStep kSteps[] = {
    Step<CvxAttrSphere>(RegistryPaths::Narrow::kAttrGeometrySphere),
    Step<CvxAttrCylinder>(RegistryPaths::Narrow::kAttrGeometryCylinder),
    Step<CvxAttrCone>(RegistryPaths::Narrow::kAttrGeometryCone),
    Step<CvxAttrBox>(RegistryPaths::Narrow::kAttrGeometryBox),
    Step<CvxAttrElevationGrid>(RegistryPaths::Narrow::kAttrGeometryElevationGrid),
    Step<CvxAttrExtrusion>(RegistryPaths::Narrow::kAttrGeometryExtrusion),
    Step<CvxAttrText>(RegistryPaths::Narrow::kAttrGeometryText),
    Step<CvxAttrFontStyle>(RegistryPaths::Narrow::kAttrGeometryFontStyle),
};

// The evaluation functions of the primitives that keep their geometry per instance, published and withdrawn
// in this order.
constexpr SvxScriptFunction kEvaluateFunctions[] = {
    {u"ElevationGrid@Evaluate", &CvxAttrElevationGrid::ScriptEvaluate},
    {u"Extrusion@Evaluate", &CvxAttrExtrusion::ScriptEvaluate},
    {u"Text@Evaluate", &CvxAttrText::ScriptEvaluate},
};

} // namespace

CvxModuleShapeGen* CvxModuleShapeGen::s_pSingleton = nullptr;

CvxModuleShapeGen::CvxModuleShapeGen(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::Narrow::kModuleShapeGen), CvxString("The Nivrel project"),
                CvxString("Geometric Primitives module for NIVREL"), 1, 0),
      m_pWorld(pWorld)
{
}

CvxModuleShapeGen::~CvxModuleShapeGen()
{
    if (s_pSingleton == this)
        s_pSingleton = nullptr;
}

std::span<const SvxPrimitiveStep> CvxModuleShapeGen::Steps() noexcept
{
    return kSteps;
}

std::span<const SvxScriptFunction> CvxModuleShapeGen::EvaluateFunctions() noexcept
{
    return kEvaluateFunctions;
}

void CvxModuleShapeGen::RegisterResources()
{
    for (const SvxPrimitiveStep& step : kSteps)
        step.pfnRegister(this);
}

void CvxModuleShapeGen::AcquireResources()
{
    for (const SvxScriptFunction& function : kEvaluateFunctions)
        CvxExecutorState::RegisterFunction(this, CvxString(function.pszName), CvxString(kEvaluateSignature),
                                           function.pfnFunction, nullptr);
}

void CvxModuleShapeGen::ReleaseResources()
{
    for (const SvxScriptFunction& function : kEvaluateFunctions)
        CvxExecutorState::Remove(this, CvxString(function.pszName), CvxString(kEvaluateSignature), nullptr);
    CvxTTFont::ReleaseFontCache();
}

void CvxModuleShapeGen::FreeResources()
{
    for (const SvxPrimitiveStep& step : kSteps)
        step.pfnRemove();
}

void CvxModuleShapeGen::Enter(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString("-- Initialising Geometric Primitives module."));
    if (s_pSingleton == nullptr)
    {
        s_pSingleton = new CvxModuleShapeGen(pWorld);
        std::ostringstream address;
        address << static_cast<const void*>(s_pSingleton);
        CvxCore::Diagnostic(CvxString("-- Module registered at ") + CvxString(address.str().c_str()));
    }
    if (ppModule != nullptr)
        *ppModule = s_pSingleton;
}

void CvxModuleShapeGen::Exit()
{
    delete s_pSingleton;
}

} // namespace Quillomere

extern "C"
{

    void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule)
    {
        Quillomere::CvxModuleShapeGen::Enter(pWorld, ppModule);
    }

    void ModuleExitPoint()
    {
        Quillomere::CvxModuleShapeGen::Exit();
    }

} // extern "C"
