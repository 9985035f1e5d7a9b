// Fuzz target: a text scene file (".QWS") read into a world with the geometry attributes and drawn through
// the recording device, lit, per-pixel lit and with filtered mip-mapped textures, with its atmosphere as fog
// and its first entity as background.
#include "SceneStore/arcstdin.h"
#include "SceneStore/scenestore.h"

#include "Attributes/attrmodule.h"
#include "Core/interfaces/renderer.h"
#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "Platform/display.h"
#include "Platform/viewwindow.h"
#include "Renderer/multirend.h"
#include "Renderer/rendermodule.h"

#include <cstdint>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{

using namespace Quillomere;

// Lit with the headlight; per-pixel lit; lit with bilinear filtering and mip-mapping.
constexpr uint32_t kFlagSets[] = {0x20F24, 0x20F44, 0x38F24};

void DrawWorld(CvxWorld& world)
{
    CvxEntity* pRoot = world.pentRoot(CvxString("SCENE_ROOT"));
    if (pRoot == nullptr)
        return;
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 64, 48);
    CvxSystemInfo info;
    info.pwldSystem = &CvxCore::wldSystem();
    info.uFlags = kFlagSets[0];
    info.pwndView = &window;
    CvxMultiRendererDescription& description = *CvxModuleRenderer::pSingleton()->pDescription();
    auto* pRenderer = static_cast<CvxMultiRenderer*>(description.CreateProcessor(&info));
    if (pRenderer == nullptr)
        return;
    pRenderer->SetViewport(0, 0, 64, 48);
    pRenderer->SetRoot(pRoot->EntityID());
    if (CvxEntity* pFirst = dynamic_cast<CvxEntity*>(pRoot->Child()))
    {
        pRenderer->SetAtmosphere(pFirst->EntityID());
        pRenderer->SetBackground(pFirst->EntityID());
    }
    for (const uint32_t uFlags : kFlagSets)
    {
        pRenderer->SetFlags(uFlags);
        pRenderer->Process();
        pRenderer->Device().ClearLog();
    }
    description.DestroyProcessor(pRenderer);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CvxCore::RegisterResources();
    // Module locations in the inputs resolve inside this empty folder: no input loads a library.
    static std::string s_strFolder = []
    {
        char acTemplate[] = "/tmp/renderer-fuzz-XXXXXX";
        const char* psz = ::mkdtemp(acTemplate);
        return std::string(psz != nullptr ? psz : "/nonexistent");
    }();
    new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString::FromUTF8(s_strFolder));
    (new CvxModuleSceneStore(&CvxCore::wldSystem()))->RegisterResources();
    CvxModule* pModule = nullptr;
    CvxModuleAttributes::Enter(&CvxCore::wldSystem(), &pModule);
    pModule->RegisterResources();
    CvxModuleRenderer::Enter(&CvxCore::wldSystem(), &pModule);
    pModule->RegisterResources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    CvxWorld* pWorld = new CvxWorld(CvxString());
    try
    {
        auto pStream = std::make_unique<CvxMemoryInputStream>(pData, cBytes);
        const CvxURL url(CvxString(u"fuzz.qws"));
        CvxArchiveStdIn reader(std::move(pStream), url);
        reader.Load(*pWorld);
    }
    catch (const XvxException&)
    {
        // A damaged file leaves what was read so far: that is drawn too.
    }
    try
    {
        DrawWorld(*pWorld);
    }
    catch (const XvxException&)
    {
        // The renderer itself never throws; an attribute asked by it may.
    }
    try
    {
        CvxWorld::Delete(pWorld);
    }
    catch (const XvxException&)
    {
    }
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->Reset();
    return 0;
}
