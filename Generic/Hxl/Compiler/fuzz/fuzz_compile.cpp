// Fuzz target: HXL source text through the whole compile. Each input, read as UTF-8, is the source of an
// entity of a world, compiled through "HXL/Compiler/Compile" into a compiled object with a debug attribute,
// its messages into an error list of its own.
#include "Hxl/Compiler/compile.h"
#include "Hxl/Compiler/compilermodule.h"
#include "Hxl/Compiler/hxldebug.h"
#include "Hxl/Compiler/hxlsource.h"

#include "Executor/executormodule.h"
#include "Executor/hxlobject.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace Quillomere::Fuzz
{
namespace
{

CvxWorld* g_pWorld = nullptr;
CvxCompilePoint* g_pCompile = nullptr;

void StartCore()
{
    CvxCore::RegisterResources();
    CvxWorld* pSystem = &CvxCore::wldSystem();
    CvxModule* apModules[] = {new CvxModuleExecutor(pSystem), new CvxModuleHXLCompiler(pSystem)};
    for (CvxModule* pModule : apModules)
        pModule->RegisterResources();
    CvxCore::AcquireResources();
    for (CvxModule* pModule : apModules)
        pModule->AcquireResources();
    g_pWorld = new CvxWorld(CvxString(u"Fuzz"));
    g_pCompile = dynamic_cast<CvxCompilePoint*>(CvxCore::Registry().Find(CvxString(kCompilePoint)));
    if (g_pCompile == nullptr)
        std::abort();
}

} // namespace
} // namespace Quillomere::Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    if (Fuzz::g_pWorld == nullptr)
        Fuzz::StartCore();
    auto* pEntity = new CvxEntity(Fuzz::g_pWorld->pentCreateSceneRoot(), CvxString(u"Thing"));
    auto* pSource = new CvxAttrHXLSource(pEntity);
    pSource->SetText(CvxString::FromUTF8(std::string_view(reinterpret_cast<const char*>(pData), cBytes)),
                     nullptr);
    auto* pObject = new CvxAttrHXLObject(pEntity);
    auto* pDebug = new CvxAttrHXLDebug(pEntity);
    CvxErrorList errors;
    SvxCompileInterfaces interfaces{pSource, pObject, pDebug, &errors};
    int32_t iResult = -1;
    Fuzz::g_pCompile->Raise(interfaces, iResult);
    if (iResult < 0)
        std::abort();
    delete pEntity;
    return 0;
}
