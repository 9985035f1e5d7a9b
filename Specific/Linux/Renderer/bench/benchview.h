// What the renderer's benchmarks share: the core with the attribute, primitive and renderer modules started
// once for the program's run, and a headless 640 x 480 view with a blitrender renderer made through the
// module's description.
#pragma once

#include "Attributes/attrmodule.h"
#include "Core/interfaces/renderer.h"
#include "Core/model/core.h"
#include "Platform/d3d.h"
#include "Platform/display.h"
#include "Platform/viewwindow.h"
#include "Renderer/multirend.h"
#include "Renderer/rendermodule.h"
#include "ShapeGen/shapegen.h"

namespace Quillomere::Bench
{

inline CvxMultiRendererDescription& Description()
{
    struct SvxModules
    {
        SvxModules()
        {
            CvxCore::RegisterResources();
            CvxModule* pModule = nullptr;
            CvxModuleAttributes::Enter(&CvxCore::wldSystem(), &pModule);
            pModule->RegisterResources();
            CvxModuleShapeGen::Enter(&CvxCore::wldSystem(), &pModule);
            pModule->RegisterResources();
            CvxModuleRenderer::Enter(&CvxCore::wldSystem(), &pModule);
            pModule->RegisterResources();
        }
    };
    static SvxModules s_modules;
    return *CvxModuleRenderer::pSingleton()->pDescription();
}

// A 640 x 480 view drawn with the caller flags given, through blitrender's DirectDraw device at the colour
// depth.
class CvxBenchView
{
public:
    // A display of the depth that offers the TL device as well, when one is given.
    explicit CvxBenchView(uint32_t uFlags = 0x20F24, int32_t iDepth = 32,
                          const SvxTLDeviceInfo* pTLDevice = nullptr)
        : m_description(Description()), m_display(iDepth), m_window(m_display, 640, 480)
    {
        if (pTLDevice != nullptr)
            m_display.AddTLDevice(*pTLDevice);
        m_info.pwldSystem = &CvxCore::wldSystem();
        m_info.uFlags = uFlags;
        m_info.pwndView = &m_window;
        m_pRenderer = static_cast<CvxMultiRenderer*>(m_description.CreateProcessor(&m_info));
        m_pRenderer->SetViewport(0, 0, 640, 480);
    }
    CvxBenchView(const CvxBenchView&) = delete;
    CvxBenchView& operator=(const CvxBenchView&) = delete;
    ~CvxBenchView() { m_description.DestroyProcessor(m_pRenderer); }

    CvxMultiRenderer& Renderer() { return *m_pRenderer; }

private:
    // First: the core and the modules are started before the display and its window are made.
    CvxMultiRendererDescription& m_description;
    CvxDisplay m_display;
    CvxHeadlessViewWindow m_window;
    CvxSystemInfo m_info;
    CvxMultiRenderer* m_pRenderer = nullptr;
};

} // namespace Quillomere::Bench
