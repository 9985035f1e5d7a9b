// The view session: the world bound to a 3D view, its renderer and the frame step that render and view share.
#include "Host/viewsession.h"

#include "Host/convert.h"
#include "HostKit/bootstrap.h"
#include "HostKit/hostoptions.h"

#include "Core/interfaces/browserpoint.h"
#include "Core/interfaces/renderer.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"
#include "Core/runtime/evtqueue.h"
#include "Core/runtime/framestep.h"
#include "Platform/viewwindow.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace Quillomere
{

namespace
{

// Reads a file into a world, shows that world through a 3D view made in the system world, and
// draws it one frame at a time. The constructor loads the modules first, because Open looks up the
// view, camera and renderer descriptions in the registry. Open writes the view's named properties,
// and a hand-off object passes what they name to the renderer, once in Open and again in
// StepFrame. Failures in Open and in option parsing come back as text, where empty means success.
// The destructor takes down the renderer before the view, and the view before the world.
constexpr const char16_t* kView3DPath = RegistryPaths::kAttrUIControlsView3D;

// The first camera attribute of the tree below the root (the root first), depth first; null for none.
CvxAttribute* FirstCamera(CvxEntity* pRoot)
{
    // The camera types are collected first, so the registry lock is released before the tree is
    // walked. If the path is not registered the list stays empty and the result is null.
    std::vector<int32_t> aidTypes;
    {
        CvxRegistry& registry = CvxCore::Registry();
        CvxRegistryReadLock lock(&registry);
        if (CvxRegistryEntry* pStart = registry.Find(CvxString(RegistryPaths::Narrow::kImplCamera)))
        {
            IvxRegistryLeaves leaves(pStart);
            for (CvxRegistryEntry* pEntry = leaves.This(); pEntry != nullptr; pEntry = leaves.Next())
                if (auto* pImplementor = dynamic_cast<CvxAttributeInterfaceBase*>(pEntry))
                    aidTypes.push_back(pImplementor->AttributeType());
        }
    }
    IvxDepthFirst walk(pRoot);
    // The loop starts with pRoot itself, so a camera on the root wins over a deeper one. Within
    // one entity the order of aidTypes decides.
    for (CvxDAGNode* pNode = pRoot; pNode != nullptr; pNode = walk.Next())
        if (auto* pEntity = dynamic_cast<CvxEntity*>(pNode))
            for (const int32_t idType : aidTypes)
                if (CvxAttribute* pCamera = pEntity->FindAttributeType(idType))
                    return pCamera;
    return nullptr;
}

// Null both when nothing is registered at the path and when the entry has another type. The lock
// covers only the lookup, so the entry must stay registered while the caller uses the pointer.
template <class TDescription>
TDescription* FindInRegistry(const char16_t* pszPath)
{
    CvxRegistry& registry = CvxCore::Registry();
    CvxRegistryReadLock lock(&registry);
    return dynamic_cast<TDescription*>(registry.Find(CvxString(pszPath)));
}

// A world that binds no Viewpoint and holds no camera is seen from VRML's default viewpoint: at (0, 0, 10)
// looking along -Z with +Y up, a field of view of 0.785398 radians. Its camera is a standard one, as a
// Viewpoint's is, so navigation moves it; it lives on an entity below the view's, and goes with it. Null
// when no standard camera is registered.
CvxAttribute* DefaultViewpoint(CvxEntity& viewEntity)
{
    constexpr float kDefaultFieldOfView = 0.785398f;
    auto* pDescription = FindInRegistry<CvxAttributeDescription>(RegistryPaths::kAttrCameraStandard);
    if (pDescription == nullptr)
        return nullptr;
    CvxAttribute* pCamera = pDescription->Create(new CvxEntity(&viewEntity));
    if (pCamera == nullptr)
        return nullptr;
    // Zoom comes to tan(0.392699), about 0.4142.
    const struct
    {
        const char16_t* pszName;
        float f;
    } aValues[] = {
        {u"x", 0.0f},
        {u"y", 0.0f},
        {u"z", 10.0f},
        // Half the height of the view at unit distance.
        {u"Zoom", std::tan(kDefaultFieldOfView / 2.0f)},
    };
    // Each value is written twice, for instance as "z" and "Initial.z", so the current and initial
    // settings agree.
    for (const auto& value : aValues)
        for (const CvxString& strName :
             {CvxString(value.pszName), CvxString(u"Initial.") + CvxString(value.pszName)})
            pCamera->SetNamedPropertyValue(strName, CvxPropertyValueFloat(value.f));
    return pCamera;
}

} // namespace

// from_chars skips no spaces and takes no plus sign or "0x" prefix. It stops at the first foreign
// character, so "12a" fails the end check although i already holds 12; read i only after true.
bool ParseInt(const std::string& s, int64_t& i, int iBase)
{
    const char* pEnd = s.data() + s.size();
    const auto result = std::from_chars(s.data(), pEnd, i, iBase);
    return !s.empty() && result.ec == std::errc() && result.ptr == pEnd;
}

// Stops at the first wrong option, so fields set before it keep their new values. An empty size or
// flags text leaves the default in place.
std::string ParseViewOptions(const SvxHostOptions& options, SvxViewOptions& view)
{
    if (!options.strSize.empty())
    {
        // "640x480" splits into "640" and "480". With "640x480x2" the second part is "480x2",
        // which ParseInt refuses.
        const size_t iX = options.strSize.find('x');
        int64_t w = 0, h = 0;
        if (iX == std::string::npos || !ParseInt(options.strSize.substr(0, iX), w) ||
            !ParseInt(options.strSize.substr(iX + 1), h) || w < 1 || h < 1 || w > 8192 || h > 8192)
            return "--size takes WxH, each 1 to 8192 (got '" + options.strSize + "')";
        view.cWidth = static_cast<int32_t>(w), view.cHeight = static_cast<int32_t>(h);
    }
    if (!options.strRenderer.empty() && options.strRenderer != "software" && options.strRenderer != "opengl")
        return "--renderer takes software or opengl (got '" + options.strRenderer + "')";
    view.fSoftware = options.strRenderer != "opengl";
    if (!options.strFlags.empty())
    {
        // "0x20F24" is parsed as "20F24" in base 16, giving 134948. A bare "0x" is too short to
        // count as hexadecimal and fails as a decimal number.
        const bool fHex = options.strFlags.size() > 2 && (options.strFlags.compare(0, 2, "0x") == 0 ||
                                                          options.strFlags.compare(0, 2, "0X") == 0);
        int64_t i = 0;
        // The range is checked in 64 bits, so 4294967296 is refused instead of wrapping to 0 in
        // the cast.
        if (!ParseInt(fHex ? options.strFlags.substr(2) : options.strFlags, i, fHex ? 16 : 10) || i < 0 ||
            i > 0xFFFFFFFFll)
            return "--flags takes a 32-bit number (got '" + options.strFlags + "')";
        view.uFlags = static_cast<uint32_t>(i);
    }
    return std::string();
}

CvxViewSession::CvxViewSession(CvxBootstrapHost& host, const std::string& strIn, bool fSoftware,
                               const std::vector<std::string>& astrModules)
    : m_strIn(strIn), m_fSoftware(fSoftware)
{
    // Only modules that LoadSystemModule newly loaded are added to the caller's names; it returns
    // false for one already present.
    std::vector<std::string> astrWorldModules = astrModules;
    // jsengine runs the ECMAScript of Script nodes; their scripts start once the view binds the world.
    for (const char* pszModule :
         {fSoftware ? "blitrender" : "hwrender", "geomdata", "vrmlnodes", "jsengine", "widgetry"})
        if (host.LoadSystemModule(pszModule))
            astrWorldModules.push_back(pszModule);
    m_pWorld = ReadSceneWorld(host, strIn, astrWorldModules);
}

// Also cleans up after an Open that failed halfway, since each step allows for a member never set.
// The browser is told to leave while the view still exists, because the request needs its ID.
CvxViewSession::~CvxViewSession()
{
    CloseRenderer();
    if (m_pView != nullptr)
        BrowserPoint::Ask({.kind = BrowserPoint::EvxRequest::evxLeave, .idView = m_pView->AttributeID()});
    delete m_pViewEntity;
    if (m_fStartedQueue)
        StopEventQueue();
    if (m_pWorld != nullptr)
        DeleteSceneWorld(m_pWorld, m_strIn);
}

// Call it once per session, as a second call would replace m_pViewEntity without deleting the
// first. An early return leaves what was made so far to the destructor.
std::string CvxViewSession::Open(CvxHostViewWindow& window, uint32_t uFlags)
{
    CvxEntity* pRoot = m_pWorld != nullptr ? m_pWorld->pentSceneRoot() : nullptr;
    if (pRoot == nullptr)
        return "the world has no scene";
    auto* pViewDescription = FindInRegistry<CvxAttributeDescription>(kView3DPath);
    if (pViewDescription == nullptr)
        return "no 3D view is registered at Attributes/UI/Controls/View3D";
    // The view belongs to the system world, as the user interface's views do; it shows the scene's world.
    m_pViewEntity = new CvxEntity(CvxCore::wldSystem().pentRoot());
    m_pView = pViewDescription->Create(m_pViewEntity);
    if (m_pView == nullptr)
        return "the 3D view could not be made";
    m_pView->SetNamedPropertyValue(CvxString(u"Root"), CvxPropertyValueEntityID(pRoot->EntityID()));
    m_pView->SetNamedPropertyValue(CvxString(u"RendererFlags"), CvxPropertyValueInt(int32_t(uFlags)));
    // The VRML browser, where its module is loaded, shows the world in the view and binds its first nodes.
    BrowserPoint::Ask(
        {.kind = BrowserPoint::EvxRequest::evxShowIn, .pWorld = m_pWorld, .idView = m_pView->AttributeID()});
    // Must follow the browser request, which may already have set "Camera"; searching earlier
    // could override a bound Viewpoint. If no camera is found at all, Open still goes on.
    if (ReadView<CvxPropertyValueAttributeID>(*m_pView, u"Camera").AttrID().pAttribute() == nullptr)
    {
        CvxAttribute* pCamera = FirstCamera(pRoot);
        if (pCamera == nullptr)
            pCamera = DefaultViewpoint(*m_pViewEntity);
        if (pCamera != nullptr)
            m_pView->SetNamedPropertyValue(CvxString(u"Camera"),
                                           CvxPropertyValueAttributeID(pCamera->AttributeID()));
    }

    const char16_t* pszPath =
        m_fSoftware ? RegistryPaths::kProcRendererDirectDraw : RegistryPaths::kProcRendererOpenGL;
    m_pDescription = FindInRegistry<CvxRendererDescription>(pszPath);
    if (m_pDescription == nullptr)
        return "no renderer is registered at " + CvxString(pszPath).UTF8();
    StartEventQueue(0);
    // Set at once, so the destructor stops the queue even if a later step fails.
    m_fStartedQueue = true;
    // Read back from the view, so the renderer gets the flags the view holds now, not just the
    // argument.
    const int32_t fFlags = ReadView<CvxPropertyValueInt>(*m_pView, u"RendererFlags").Int();
    m_handOff = CvxViewHandOff(fFlags);
    CvxSystemInfo info;
    info.pwldSystem = &CvxCore::wldSystem();
    info.uFlags = uint32_t(fFlags);
    info.pwndView = &window;
    m_pProcessor = m_pDescription->CreateProcessor(&info);
    // This points to the processor's own interface and is not owned separately; CloseRenderer
    // destroys only the processor.
    m_pRenderer =
        m_pProcessor != nullptr ? dynamic_cast<CvxRendererInterface*>(m_pProcessor->pInterface()) : nullptr;
    if (m_pRenderer == nullptr)
        return "the renderer could not be made";
    const SvxRect rcClient = window.ClientRect();
    if (m_pRenderer->SetViewport(0, 0, rcClient.Width(), rcClient.Height()) == 0)
        return "the renderer could not start at this size and depth";
    m_handOff.HandOff(*m_pView, *m_pRenderer);
    return std::string();
}

// May be called again, as the destructor does: the cleared processor makes the second call do
// nothing, and the cleared renderer makes StepFrame skip drawing.
void CvxViewSession::CloseRenderer()
{
    if (m_pProcessor != nullptr)
        m_pDescription->DestroyProcessor(m_pProcessor);
    m_pProcessor = nullptr;
    m_pRenderer = nullptr;
}

bool CvxViewSession::fCamera() const
{
    return m_pView != nullptr &&
           ReadView<CvxPropertyValueAttributeID>(*m_pView, u"Camera").AttrID().pAttribute() != nullptr;
}

void CvxViewSession::StepFrame(double dNow)
{
    DispatchEvent();
    UpdateWorldAttributes(m_pWorld, dNow);
    RaiseWorldUpdate(m_pWorld);
    RaiseWorldUpdate(&CvxCore::wldSystem());
    // Without a renderer the world still advances, but nothing is drawn.
    if (m_pRenderer == nullptr)
        return;
    // Comes after the updates, so changes they made to the view reach this frame and not the next.
    m_handOff.HandOff(*m_pView, *m_pRenderer);
    m_pProcessor->Process();
    m_pRenderer->Present();
}

} // namespace Quillomere
