// What render and view share: a world read from a file and bound to a 3D view through the VRML browser, the
// renderer that draws it into a view window, and the frame step of the "WorldUpdate" thread.
#pragma once

#include "Core/model/attribute.h"
#include "HostKit/viewhandoff.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

class CvxAttribute;
class CvxBootstrapHost;
class CvxEntity;
class CvxHostViewWindow;
class CvxProcessor;
class CvxRendererDescription;
class CvxRendererInterface;
class CvxWorld;

struct SvxHostOptions;

// The options render and view share.
struct SvxViewOptions
{
    int32_t cWidth = 640;
    int32_t cHeight = 480;
    bool fSoftware = true;
    uint32_t uFlags = 0x20F24;
};

// --size, --renderer and --flags into the options; the one-line reason they are wrong, or empty.
std::string ParseViewOptions(const SvxHostOptions& options, SvxViewOptions& view);
// A whole number in the base, nothing else in the text.
bool ParseInt(const std::string& s, int64_t& i, int iBase = 10);

class CvxViewSession
{
public:
    // Loads the modules a view needs (the renderer's, the geometry attributes, the VRML nodes, the 3D view)
    // and reads the file into a new world as convert does; pWorld() is null when that failed (the reason is
    // in the error list).
    CvxViewSession(CvxBootstrapHost& host, const std::string& strIn, bool fSoftware,
                   const std::vector<std::string>& astrModules);
    CvxViewSession(const CvxViewSession&) = delete;
    CvxViewSession& operator=(const CvxViewSession&) = delete;
    // Destroys the renderer through its description, the 3D view and the world.
    ~CvxViewSession();

    CvxWorld* pWorld() const noexcept { return m_pWorld; }

    // Binds the world to a new 3D view (its "Root" the scene root, its "RendererFlags" the flags): the
    // browser hands it the bound Viewpoint's camera, Background, Fog and headlight, binding the first of each
    // when nothing is bound yet; without a bound Viewpoint the view's camera is the first camera below the
    // scene root, depth first, and without any the camera of VRML's default viewpoint. Then makes the
    // renderer on the window as a 3D view does: viewport of the client area, flags, camera, root, background,
    // atmosphere. The one-line reason it could not, or empty.
    std::string Open(CvxHostViewWindow& window, uint32_t uFlags);
    // Destroys the renderer through its description (nothing without one).
    void CloseRenderer();

    CvxRendererInterface* pRenderer() const noexcept { return m_pRenderer; }
    // Whether the view names a camera that navigation can move.
    bool fCamera() const;

    // One frame, in the architecture's order: the core's event queue; Update at the time of every updatable
    // attribute of the world; the world's and then the system world's "POI/World/OnUpdate"; what the view
    // names handed to the renderer where it changed; Process; Present.
    void StepFrame(double dNow);

private:
    std::string m_strIn;
    CvxWorld* m_pWorld = nullptr;
    CvxEntity* m_pViewEntity = nullptr;
    CvxAttribute* m_pView = nullptr;
    CvxRendererDescription* m_pDescription = nullptr;
    CvxProcessor* m_pProcessor = nullptr;
    CvxRendererInterface* m_pRenderer = nullptr;
    bool m_fSoftware;
    bool m_fStartedQueue = false;
    // What the renderer was given last.
    CvxViewHandOff m_handOff;
};

} // namespace Quillomere
