// nivrel render: one frame of a world drawn into a headless view window and written as a PNG file.
#include "render.h"

#include "bootstrap.h"
#include "commands.h"
#include "convert.h"

#include "Core/interfaces/renderer.h"
#include "Core/io/archive.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/interface.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "Core/runtime/framestep.h"
#include "Platform/display.h"
#include "Platform/pngwriter.h"
#include "Platform/tlmesa.h"
#include "Platform/viewwindow.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace Quillomere
{

const char* const kRenderHelp =
    "Reads FILE into a new world as convert does and draws one frame of its scene headless, written to OUT "
    "as\n"
    "an 8-bit RGB PNG. The clock reads 0 while FILE loads and SECONDS at the frame, so a picture is the same "
    "on\n"
    "every run. The camera is the first camera below the scene root, depth first, else the renderer's own.\n"
    "  -o, --output OUT       the PNG file to write (required)\n"
    "  --size WxH             the picture's size (default 640x480)\n"
    "  --renderer software|opengl  the renderer (default software)\n"
    "  --time SECONDS         the clock at the frame (default 0)\n"
    "  --depth 8|15|16|24|32  the colour depth drawn at (default 32)\n"
    "  --flags N              the renderer's flags, decimal or 0x hexadecimal (default 0x20F24)\n"
    "Exit status: 0 on success, 1 when errors were reported (the picture is still written) or the picture\n"
    "could not be written, 2 when FILE cannot be read, nothing starts or the command line is wrong.\n";

namespace
{

struct SvxRenderSettings
{
    std::string strOutput;
    int32_t cWidth = 640;
    int32_t cHeight = 480;
    bool fSoftware = true;
    double dTime = 0.0;
    int32_t iDepth = 32;
    uint32_t uFlags = 0x20F24;
};

// The reading of the injected clock.
std::atomic<double> g_dClock{0.0};

double RenderClock()
{
    return g_dClock.load(std::memory_order_relaxed);
}

bool ParseInt(const std::string& s, int64_t& i, int iBase = 10)
{
    const char* pEnd = s.data() + s.size();
    const auto result = std::from_chars(s.data(), pEnd, i, iBase);
    return !s.empty() && result.ec == std::errc() && result.ptr == pEnd;
}

// The settings, or the one-line reason the options are wrong.
std::string ParseSettings(const SvxHostOptions& options, SvxRenderSettings& settings)
{
    settings.strOutput = options.strOutput;
    if (settings.strOutput.empty())
        return "render needs the output file (-o OUT.png)";
    if (!options.strSize.empty())
    {
        const size_t iX = options.strSize.find('x');
        int64_t w = 0, h = 0;
        if (iX == std::string::npos || !ParseInt(options.strSize.substr(0, iX), w) ||
            !ParseInt(options.strSize.substr(iX + 1), h) || w < 1 || h < 1 || w > 8192 || h > 8192)
            return "--size takes WxH, each 1 to 8192 (got '" + options.strSize + "')";
        settings.cWidth = static_cast<int32_t>(w), settings.cHeight = static_cast<int32_t>(h);
    }
    if (!options.strRenderer.empty() && options.strRenderer != "software" && options.strRenderer != "opengl")
        return "--renderer takes software or opengl (got '" + options.strRenderer + "')";
    settings.fSoftware = options.strRenderer != "opengl";
    if (!options.strTime.empty())
    {
        char* pEnd = nullptr;
        settings.dTime = std::strtod(options.strTime.c_str(), &pEnd);
        if (pEnd == options.strTime.c_str() || *pEnd != 0 ||
            !(settings.dTime >= 0.0 && settings.dTime < 1.0e9))
            return "--time takes the seconds at the frame, 0 or more (got '" + options.strTime + "')";
    }
    if (!options.strDepth.empty())
    {
        int64_t i = 0;
        if (!ParseInt(options.strDepth, i) || (i != 8 && i != 15 && i != 16 && i != 24 && i != 32))
            return "--depth takes 8, 15, 16, 24 or 32 (got '" + options.strDepth + "')";
        settings.iDepth = static_cast<int32_t>(i);
    }
    if (!options.strFlags.empty())
    {
        const bool fHex = options.strFlags.size() > 2 && (options.strFlags.compare(0, 2, "0x") == 0 ||
                                                          options.strFlags.compare(0, 2, "0X") == 0);
        int64_t i = 0;
        if (!ParseInt(fHex ? options.strFlags.substr(2) : options.strFlags, i, fHex ? 16 : 10) || i < 0 ||
            i > 0xFFFFFFFFll)
            return "--flags takes a 32-bit number (got '" + options.strFlags + "')";
        settings.uFlags = static_cast<uint32_t>(i);
    }
    return std::string();
}

// The first camera attribute of the tree below the root (the root first), depth first; null for none.
CvxAttribute* FirstCamera(CvxEntity* pRoot)
{
    std::vector<int32_t> aidTypes;
    {
        CvxRegistry& registry = CvxCore::Registry();
        CvxRegistryReadLock lock(&registry);
        if (CvxRegistryEntry* pStart = registry.Find(CvxString("AttrInterfaces/Camera")))
        {
            IvxRegistryLeaves leaves(pStart);
            for (CvxRegistryEntry* pEntry = leaves.This(); pEntry != nullptr; pEntry = leaves.Next())
                if (auto* pImplementor = dynamic_cast<CvxAttributeInterfaceBase*>(pEntry))
                    aidTypes.push_back(pImplementor->AttributeType());
        }
    }
    IvxDepthFirst walk(pRoot);
    for (CvxDAGNode* pNode = pRoot; pNode != nullptr; pNode = walk.Next())
        if (auto* pEntity = dynamic_cast<CvxEntity*>(pNode))
            for (const int32_t idType : aidTypes)
                if (CvxAttribute* pCamera = pEntity->FindAttributeType(idType))
                    return pCamera;
    return nullptr;
}

// The frame of the world's scene into the window; the one-line reason nothing could be drawn.
std::string DrawFrame(CvxWorld& world, const SvxRenderSettings& settings, CvxHeadlessViewWindow& window)
{
    const char* pszPath =
        settings.fSoftware ? "Processors/Renderer/DirectDraw" : "Processors/Renderer/OpenGL";
    CvxRendererDescription* pDescription = nullptr;
    {
        CvxRegistry& registry = CvxCore::Registry();
        CvxRegistryReadLock lock(&registry);
        pDescription = dynamic_cast<CvxRendererDescription*>(registry.Find(CvxString(pszPath)));
    }
    if (pDescription == nullptr)
        return std::string("no renderer is registered at ") + pszPath;
    CvxSystemInfo info;
    info.pwldSystem = &CvxCore::wldSystem();
    info.uFlags = settings.uFlags;
    info.pwndView = &window;
    CvxProcessor* pProcessor = pDescription->CreateProcessor(&info);
    auto* pRenderer =
        pProcessor != nullptr ? dynamic_cast<CvxRendererInterface*>(pProcessor->pInterface()) : nullptr;
    std::string strProblem;
    if (pRenderer == nullptr)
        strProblem = "the renderer could not be made";
    else if (pRenderer->SetViewport(0, 0, settings.cWidth, settings.cHeight) == 0)
        strProblem = "the renderer could not start at this size and depth";
    else
    {
        CvxEntity* pRoot = world.pentSceneRoot();
        if (pRoot != nullptr)
        {
            pRenderer->SetRoot(pRoot->EntityID());
            if (CvxAttribute* pCamera = FirstCamera(pRoot))
                pRenderer->SetCameraAttribute(pCamera->AttributeID());
        }
        g_dClock.store(settings.dTime, std::memory_order_relaxed);
        StepWorldFrame(&world, settings.dTime);
        StepWorldFrame(&CvxCore::wldSystem(), settings.dTime);
        pProcessor->Process();
        pRenderer->Present();
    }
    if (pProcessor != nullptr)
        pDescription->DestroyProcessor(pProcessor);
    return strProblem;
}

// Every entry of the error list as one line of its own on standard error.
void PrintErrorLines()
{
    CvxErrorInterface* pErrors = CvxCore::parcError();
    if (pErrors == nullptr)
        return;
    const int32_t cEntries = pErrors->cErrors() + pErrors->cWarnings();
    for (int32_t i = 0; i < cEntries; ++i)
        PrintFailure(pErrors->strDescription(i).UTF8());
}

int Render(CvxBootstrapHost& host, const std::string& strIn, const SvxRenderSettings& settings,
           const std::vector<std::string>& astrModules)
{
    std::vector<std::string> astrWorldModules = astrModules;
    for (const char* pszModule : {settings.fSoftware ? "blitrender" : "hwrender", "geomdata"})
        if (host.LoadSystemModule(pszModule))
            astrWorldModules.push_back(pszModule);
    CvxWorld* pWorld = ReadSceneWorld(host, strIn, astrWorldModules);
    if (pWorld == nullptr)
        return 2;

    CvxDisplay display(settings.iDepth);
    // The one TL device that draws, for the Direct3D path (mode 2 of the caller's flags).
    display.AddTLDevice(MesaTLDevice());
    CvxHeadlessViewWindow window(display, settings.cWidth, settings.cHeight);
    std::string strProblem = DrawFrame(*pWorld, settings, window);
    DeleteSceneWorld(pWorld, strIn);
    if (!strProblem.empty())
    {
        PrintFailure(strProblem);
        return 2;
    }
    std::vector<uint8_t> abRows(size_t(settings.cWidth) * size_t(settings.cHeight) * 3);
    for (int32_t y = 0; y < settings.cHeight; ++y)
        for (int32_t x = 0; x < settings.cWidth; ++x)
        {
            const SvxRGBA8 c = window.Pixel(x, y);
            uint8_t* p = &abRows[(size_t(y) * size_t(settings.cWidth) + size_t(x)) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    strProblem = WritePngRGB(settings.strOutput.c_str(), settings.cWidth, settings.cHeight, abRows.data(),
                             settings.cWidth * 3);
    if (!strProblem.empty())
    {
        PrintFailure(strProblem);
        return 1;
    }
    return CvxCore::arcError().cErrors() > 0 ? 1 : 0;
}

} // namespace

int RunRender(const SvxHostOptions& options)
{
    if (options.astrArguments.size() != 1)
    {
        PrintFailure("render takes one argument, FILE (got " + std::to_string(options.astrArguments.size()) +
                     ")");
        return 2;
    }
    SvxRenderSettings settings;
    const std::string strProblem = ParseSettings(options, settings);
    if (!strProblem.empty())
    {
        PrintFailure(strProblem);
        return 2;
    }
    // The clock reads 0 while the world loads.
    g_dClock.store(0.0, std::memory_order_relaxed);
    CvxCore::SetClock(&RenderClock);
    const int iStatus =
        RunWithHost(options, 2,
                    [&](CvxBootstrapHost& host)
                    {
                        int iResult = 2;
                        if (!host.SceneStoreFailure().empty())
                            PrintFailure("the scene store is not available: " + host.SceneStoreFailure());
                        else
                            iResult = Render(host, options.astrArguments[0], settings, options.astrModules);
                        PrintErrorLines();
                        return iResult;
                    });
    CvxCore::SetClock(nullptr);
    return iStatus;
}

} // namespace Quillomere
