// Tests of the renderer module and its description, built for each renderer library over the recording
// device: the entry point's lines, the names, the description's count of processors, renderers that never
// draw, and the translation of the caller's flags into internal flags and device modes.
#include "Renderer/tests/fixtures/renderer_world.h"

#include "Core/model/registry.h"
#include "Renderer/cpuinfo.h"
#include "support/programs.h"

namespace Quillomere::Test
{
namespace
{

using RendererLibrary::kHardware;

std::vector<std::string> Calls(CvxMultiRenderer& renderer)
{
    return renderer.Device().Calls();
}

TEST(RendererModule, TheEntryPointAnnouncesEveryCallAndMakesTheObjectOnce)
{
    const std::string strAnnouncement = kHardware ? "-- Initialising OpenGL registration module."
                                                  : "-- Initialising DirectDraw registration module.";
    EXPECT_EQ(HideAddresses(CvxRendererEnvironment::s_strRendererStart),
              strAnnouncement + "\n-- Module registered at 0x?\n");

    CvxModuleRenderer* pFirst = CvxModuleRenderer::pSingleton();
    CvxModule* pAgain = nullptr;
    const std::string strSecond =
        DiagnosticsOf([&] { CvxModuleRenderer::Enter(&CvxCore::wldSystem(), &pAgain); });
    EXPECT_EQ(pAgain, pFirst);
    EXPECT_EQ(strSecond, strAnnouncement + "\n");

    EXPECT_EQ(pFirst->strFullName(),
              CvxString(kHardware ? "Modules/OpenGL Renderer" : "Modules/DirectDraw Renderer"));
    EXPECT_EQ(pFirst->strInformation(), CvxString(kHardware ? "OpenGL renderer module for NIVREL"
                                                            : "DirectDraw renderer module for NIVREL"));
    EXPECT_EQ(pFirst->cVersion(), 1);
    EXPECT_EQ(pFirst->fFlags(), 0);
    const CvxString strPath(kHardware ? "Processors/Renderer/OpenGL" : "Processors/Renderer/DirectDraw");
    EXPECT_EQ(CvxCore::Registry().Find(strPath), &Description());
    EXPECT_EQ(Description().pwldOwner(), &CvxCore::wldSystem());
    EXPECT_EQ(Description().pmodOwner(), pFirst);
}

TEST(RendererModule, TheDescriptionCountsTheRenderersItMade)
{
    CvxMultiRendererDescription& description = Description();
    const int32_t cBefore = description.cProcessors();
    CvxProcessor* pProcessor = description.CreateProcessor(nullptr);
    EXPECT_EQ(description.cProcessors(), cBefore + 1);
    // Without system information the renderer keeps nothing, not even its description.
    EXPECT_EQ(pProcessor->pDescription(), nullptr);
    EXPECT_EQ(pProcessor->pInterface(),
              static_cast<CvxRendererInterface*>(static_cast<CvxMultiRenderer*>(pProcessor)));
    // Destroying nothing counts one less all the same.
    EXPECT_EQ(description.DestroyProcessor(nullptr), cBefore);
    EXPECT_EQ(description.cProcessors(), cBefore);
    // The renderer interface's destructor takes the whole renderer.
    delete pProcessor->pInterface();
}

// Without system information, without a description or without a device context the renderer exists but
// never starts its device or draws.
TEST(RendererModule, RenderersWithoutWhatTheyNeedNeverDraw)
{
    const CvxEntityID idSceneRoot = CvxCore::wldSystem().pentCreateSceneRoot()->EntityID();
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 64, 48);
    window.SetDCAvailable(false);
    CvxSystemInfo info;
    info.pwldSystem = &CvxCore::wldSystem();
    info.pwndView = &window;
    CvxMultiRenderer withoutDC(&info, &Description());
    CvxMultiRenderer withoutInfo(nullptr, &Description());
    CvxMultiRenderer withoutDescription(&info, nullptr);
    for (CvxMultiRenderer* pRenderer : {&withoutDC, &withoutInfo, &withoutDescription})
    {
        pRenderer->Process();
        EXPECT_EQ(pRenderer->fReady(), 0);
        EXPECT_TRUE(Calls(*pRenderer).empty());
    }
    EXPECT_EQ(withoutInfo.pDescription(), nullptr);
    EXPECT_EQ(withoutDescription.pDescription(), nullptr);
    // With both, the description is kept and the root is the system world's "SCENE_ROOT" from the start.
    EXPECT_EQ(withoutDC.pDescription(), &Description());
    EXPECT_EQ(withoutDC.idRoot(), idSceneRoot);
    EXPECT_EQ(withoutInfo.idRoot(), CvxEntityID());
}

// ---- caller flags -----------------------------------------------------------------------------------------

struct SvxFlagsCase
{
    uint32_t uCaller;
    uint32_t uBlitFlags;
    int32_t iBlitMode;
    uint32_t uHardwareFlags;
    int32_t iHardwareMode;
};

const SvxFlagsCase kFlags[] = {
    // The 3D view's defaults.
    {0x20F24, 0x138401, 0, 0x138401, 0},
    // Unlit: no highlights, no headlight.
    {0x20F14, 0x28001, 0, 0x28001, 0},
    // Points; per-pixel lighting in blitrender, which needs mode 1; plain lighting in hwrender.
    {0x00041, 0x10901, 1, 0x10501, 0},
    // The mode number in bits 24 to 31.
    {0x02000000, 0x10401, 2, 0x10401, 2},
    {0x01020F24, 0x138401, 1, 0x138401, 1},
    {0xFF000000, 0x10401, -1, 0x10401, -1},
    // Low nibbles 0, 3 and 4 fill; 1 points, 2 lines.
    {0x20F20, 0x138401, 0, 0x138401, 0},
    {0x20F23, 0x138401, 0, 0x138401, 0},
    {0x20F21, 0x138501, 0, 0x138501, 0},
    {0x20F22, 0x138601, 0, 0x138601, 0},
    // Bilinear, mipmapping and the logo; the background palette bit is not an internal flag.
    {0x158024, 0xD0421, 0, 0xD0421, 0},
    // The headlight only with lighting.
    {0x20010, 0x1, 0, 0x1, 0},
    // Per-pixel lighting wins over the mode number in blitrender.
    {0x02000040, 0x10801, 1, 0x10401, 2},
};

TEST(CallerFlags, EachCallerWordGivesItsInternalFlagsAndMode)
{
    CvxTestView view(64, 48);
    CvxMultiRenderer& renderer = view.Renderer();
    for (const SvxFlagsCase& c : kFlags)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << "caller 0x" << c.uCaller);
        const uint32_t uFlags = kHardware ? c.uHardwareFlags : c.uBlitFlags;
        const int32_t iMode = kHardware ? c.iHardwareMode : c.iBlitMode;
        EXPECT_EQ(TranslateCallerFlags(c.uCaller), uFlags);
        EXPECT_EQ(ModeOfCallerFlags(c.uCaller), iMode);
        view.Device().ClearLog();
        EXPECT_EQ(renderer.SetFlags(c.uCaller), 1);
        EXPECT_EQ(renderer.InternalFlags(), uFlags);
        EXPECT_EQ(renderer.Present(), 1);
        std::ostringstream present;
        present << "Present 0x" << std::hex << std::uppercase << uFlags;
        EXPECT_EQ(Calls(renderer),
                  (std::vector<std::string>{"SelectMode " + std::to_string(iMode), present.str()}));
    }
}

// The start gives the device the mode of the flags, then applies them as SetFlags does; the ready flag
// follows the device's answers.
TEST(CallerFlags, TheStartAndTheInterfaceFollowTheDevice)
{
    CvxTestView view(64, 48, 0x01020F24);
    CvxMultiRenderer& renderer = view.Renderer();
    EXPECT_EQ(Calls(renderer), (std::vector<std::string>{"Initialise 1", "SelectMode 1"}));
    EXPECT_EQ(renderer.fReady(), 1);
    EXPECT_EQ(renderer.InternalFlags(), 0x138401u);

    view.Device().ClearLog();
    view.Device().SetOk(0);
    EXPECT_EQ(renderer.SetViewport(0, 0, 30, 20), 0);
    EXPECT_EQ(renderer.ViewportWidth(), 30);
    EXPECT_EQ(renderer.ViewportHeight(), 20);
    renderer.Process();
    view.Device().SetOk(1);
    EXPECT_EQ(renderer.Present(), 1);
    EXPECT_EQ(renderer.fReady(), 1);
    renderer.RealizePalette(1);
    renderer.SystemPaletteChanged();
    view.Device().SetDisplayBits(16);
    EXPECT_EQ(renderer.DisplayModeChanged(), 16);
    CvxContiguousArray<CvxString> astrNames;
    EXPECT_EQ(renderer.GetModeNames(astrNames), CvxMultiDevice::kModes);
    EXPECT_EQ(astrNames.Count(), CvxMultiDevice::kModes);
    EXPECT_EQ(Calls(renderer),
              (std::vector<std::string>{"Resize 0 0 30 20", "Present 0x138401", "RealizePalette 1",
                                        "SystemPaletteChanged", "DisplayModeChanged", "GetModeNames"}))
        << "a renderer that is not ready draws nothing, not even a clear";
}

// ---- the processor ----------------------------------------------------------------------------------------

TEST(ProcessorInformation, FamilyAndMMXComeFromTheIdentification)
{
    struct SvxCase
    {
        uint32_t uEax, uEdx;
        int32_t iInformation;
    };
    for (const SvxCase& c : {SvxCase{0x0543, 0x00800000, 0x35}, SvxCase{0x0543, 0x0, 0x25},
                             SvxCase{0x0F00, 0xFFFFFFFF, 0x3F}, SvxCase{0x00000, 0x0, 0x20}})
        EXPECT_EQ(CpuInformation(c.uEax, c.uEdx), c.iInformation) << std::hex << c.uEax;
    // Every x86-64 processor identifies itself and has MMX.
    EXPECT_EQ(DetectCpu() & 0x30, 0x30);
    CvxTestView view(16, 16);
    EXPECT_EQ(view.Renderer().ProcessorInfo(), DetectCpu());
}

} // namespace
} // namespace Quillomere::Test
