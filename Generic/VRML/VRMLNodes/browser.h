// CvxVRMLBrowser: the process's one VRML browser. It is the event queue of the browsing world and runs the
// cascade once per world update, applies the deferred changes of its change lists, keeps the binding stacks
// of Background, Fog, NavigationInfo and Viewpoint nodes and hands their tops to the 3D view it is bound to,
// and offers the Browser operations of the script bindings (browserscript.h).
#pragma once

#include "VRMLNodes/bindingstack.h"
#include "VRMLNodes/browserscript.h"
#include "VRMLNodes/eventqueue.h"
#include "VRMLNodes/ownedsymbol.h"
#include "VRMLNodes/todolist.h"
#include "VRMLNodes/vrmldestination.h"

#include "Core/base/arrays.h"
#include "Core/base/handles.h"
#include "Core/base/list.h"
#include "Core/base/locks.h"
#include "Core/base/ustring.h"
#include "Core/interfaces/browserpoint.h"
#include "Core/model/attribute.h"
#include "Core/model/poi.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxAttrEventInfo;
class CvxEntity;
class CvxModule;
class CvxURL;
class CvxVRMLEvent;
class CvxVRMLEventOutBase;
class CvxWorld;

class CvxVRMLBrowser : public CvxVRMLEventQueue
{
public:
    // Unbound, with empty stacks, lists and queue; creates or finds "eventsProcessed", "shutdown" and
    // "initialize" ("()v") with the module as owner; becomes the browser of the process and the event queue.
    explicit CvxVRMLBrowser(CvxModule* pModule);
    CvxVRMLBrowser(const CvxVRMLBrowser&) = delete;
    CvxVRMLBrowser& operator=(const CvxVRMLBrowser&) = delete;
    // Stops being the browser and the queue, lets go of the world's points, deletes the queued records
    // undelivered and the symbols the constructor created.
    ~CvxVRMLBrowser() override;

    // The browser of the process, or null.
    static CvxVRMLBrowser* pTheBrowser() noexcept { return m_pTheBrowser.load(std::memory_order_acquire); }

    CvxWorld* pwldBrowsing() const noexcept { return m_pwldBrowsing; }
    const CvxAttributeID& idViewWindow() const noexcept { return m_idViewWindow; }
    // The node on top of each binding stack; the null ID when it is empty.
    CvxEntityID idBackground() const noexcept { return m_aStacks[evxStackBackground].idTop(); }
    CvxEntityID idFog() const noexcept { return m_aStacks[evxStackFog].idTop(); }
    CvxEntityID idNavigation() const noexcept { return m_aStacks[evxStackNavigation].idTop(); }
    CvxEntityID idViewpoint() const noexcept { return m_aStacks[evxStackViewpoint].idTop(); }
    const CvxNodeBindingStack& BackgroundStack() const noexcept { return m_aStacks[evxStackBackground]; }
    const CvxNodeBindingStack& FogStack() const noexcept { return m_aStacks[evxStackFog]; }
    const CvxNodeBindingStack& NavigationStack() const noexcept { return m_aStacks[evxStackNavigation]; }
    const CvxNodeBindingStack& ViewpointStack() const noexcept { return m_aStacks[evxStackViewpoint]; }
    float CurrentViewSpeed() const noexcept { return m_fViewSpeed; }
    void SetCurrentViewSpeed(float fSpeed) noexcept { m_fViewSpeed = fSpeed; }
    float CurrentFrameRate() const noexcept { return m_fFrameRate; }
    // The time of the event a script is handling; the script back ends set it.
    double CurrentEventTime() const noexcept { return m_dEventTime; }
    void SetCurrentEventTime(double dTime) noexcept { m_dEventTime = dTime; }
    const CvxString& strWorldDescription() const noexcept { return m_strWorldDescription; }
    void SetstrWorldDescription(const CvxConstantString& strDescription)
    {
        m_strWorldDescription = strDescription;
    }

    // --- the event queue -----------------------------------------------------------------------------------
    // Takes the record over and queues it after every record not later than it (so records of equal time
    // keep the order they were posted in); a record for a node of the browsing world puts the node on the
    // eventsProcessed list. Safe from any thread.
    void PostEvent(CvxVRMLEventPendingBase* pRecord) override;
    // Delivers, in queue order, every record whose time is not after the time, the records posted meanwhile
    // too; each record is taken out of the queue before it is delivered and deleted afterwards. A delivery
    // that throws XvxException is reported to the core's error list and the others go on.
    void ProcessEvents(double dTime);
    // The same whatever the records' times, until the queue is empty.
    void FlushEvents();
    int32_t cPendingEvents() const;
    // Lists the event once, to be sent when the script's call returns.
    void AddPendingECMAScriptEvent(CvxVRMLEvent* pEvent) override;
    // Sends, at once and in list order, each event listed when the call begins, at that time in that world;
    // events listed meanwhile wait for the next flush.
    void FlushPendingECMAScriptEvents(double dTime, CvxWorld* pWorld);

    // --- the change lists ----------------------------------------------------------------------------------
    // Each puts the node (a null one is ignored) on its list of the buffer that receives additions, unless
    // that list holds it. Safe from any thread.
    void RemoveScript(CvxEntity* pEntity);
    void RemoveSensor(CvxEntity* pEntity);
    void CallEventsProcessed(CvxEntity* pEntity);
    void AddSensor(CvxEntity* pEntity);
    void AddScript(CvxEntity* pEntity);
    // Each puts the route on its list unless the list holds the same route. With the source node's ID the
    // route is applied only while that node's event table still holds the eventOut.
    void DeleteRoute(CvxVRMLEventOutBase* pSource, int32_t idEntity, int32_t idPublic,
                     const CvxEntityID& idSource = CvxEntityID());
    void AddRoute(CvxVRMLEventOutBase* pSource, int32_t idEntity, int32_t idPublic,
                  const CvxEntityID& idSource = CvxEntityID());

    // --- binding -------------------------------------------------------------------------------------------
    // Delivers what is queued, clears the change lists, lets go of the old world's points and subscribes to
    // the new one's "POI/World/OnExit", "POI/World/OnUpdate" and "POI/World/OnDestroy". A world other than
    // the one bound before starts with empty binding stacks. Null unbinds.
    void BindWorld(CvxWorld* pWorld);
    // Binds the 3D view: the world of its "Root" becomes the browsing world, and it is given the tops of the
    // stacks, the camera of the bound Viewpoint, the headlight of the bound NavigationInfo.
    void BindViewWindow(const CvxAttributeID& idView);
    // Binds (fBind 1) or unbinds (any other value) a node of the browsing world; an ID that names no entity
    // of the browsing world, or no world bound, does nothing.
    void BindBackground(const CvxEntityID& idNode, double dTime, int32_t fBind);
    void BindFog(const CvxEntityID& idNode, double dTime, int32_t fBind);
    void BindNavigation(const CvxEntityID& idNode, double dTime, int32_t fBind);
    void BindViewpoint(const CvxEntityID& idNode, double dTime, int32_t fBind);
    // Binds the first Background, Fog, NavigationInfo and Viewpoint met depth first below the browsing
    // world's "SCENE_ROOT" (so never a node of a PROTO definition), at the current event time; a kind with no
    // such node binds nothing. Nothing when the world is not the browsing world.
    void BindFirstNodes(CvxWorld& world);

    // --- navigation ----------------------------------------------------------------------------------------
    // Moves the camera that the bound 3D view's "Camera" names, through its current record: first it turns
    // by fYaw (added to "Pan"), fPitch (to "Elevation") and fRoll (to "Tilt"), in radians; then its
    // "Position" moves by fX to its right, fY up and fZ along its view direction, each times the bound
    // NavigationInfo's speed (1 without one). The six come in the order of the navigation bar's movement
    // values (nX, nY, nZ, nPitch, nRoll, nYaw). False, and nothing moves, when the view names no camera.
    bool Navigate(float fX, float fY, float fZ, float fPitch, float fRoll, float fYaw);

    // --- the host's point ----------------------------------------------------------------------------------
    // "POI/VRML/Browser", which the browser makes and answers (result 1): evxShowIn binds the view, and when
    // no stack holds a node binds the world's first nodes and the view again; evxLeave unbinds the view when
    // it is the bound one; evxNavigate is Navigate. A later handler is not asked.
    EvxFunctor OnHostRequest(BrowserPoint::SvxRequest& request, int32_t& fAnswered);

    // --- the world's points --------------------------------------------------------------------------------
    // "POI/World/OnUpdate": Update at the system time. Each handler returns 0, so later handlers run too.
    EvxFunctor OnWorldUpdate(CvxWorld*& pWorld, int32_t& iResult);
    // "POI/World/OnExit": the queue is emptied undelivered and the change lists cleared.
    EvxFunctor OnWorldExit(CvxWorld*& pWorld, int32_t& iResult);
    // "POI/World/OnDestroy": the same; the view window and the binding stacks are emptied, and the browser
    // lets go of the world, whose points are about to go.
    EvxFunctor OnWorldDestroy(CvxWorld*& pWorld, int32_t& iResult);
    // One world update at the time: under the process's update lock, the frame rate, the queue up to the
    // time, then the change lists, buffer after buffer until a pass applies nothing.
    void Update(double dNow);

    // --- the Browser script interface (browserscript.cpp) --------------------------------------------------
    // "Quillomere Tembrax Universal" and "0.0.0.1".
    const CvxConstantString& getName() const noexcept;
    const CvxConstantString& getVersion() const noexcept;
    float getCurrentSpeed() const noexcept { return CurrentViewSpeed(); }
    float getCurrentFrameRate() const noexcept { return CurrentFrameRate(); }
    // The URL the browsing world was read from; empty without a world or without one.
    const CvxConstantString& getWorldURL() const;
    // Moves the scene's nodes below "VRML_ORPHANS_ROOT" and puts the given nodes (those of the browsing
    // world) below "SCENE_ROOT" in the order given. XvxBrowser without a bound world.
    void replaceWorld(const CvxContiguousArray<CvxEntityID>& aNodes);
    // Hands the first URL and the first parameter (empty strings for empty lists) to "POI/BootStrap/LinkTo".
    // XvxBrowser when there is no such point, or for a URL other than http, https, file or relative.
    void loadURL(const CvxContiguousArray<CvxString>& aURLs,
                 const CvxContiguousArray<CvxString>& aParameters);
    void setDescription(const CvxConstantString& strDescription);
    // Reads the text as a VRML file into the browsing world; a new array of the read scene's top nodes,
    // owned by the caller. XvxBrowser without a bound world or when the text cannot be read.
    CvxObjectDynArray<CvxEntityID>* createVRMLFromString(const CvxConstantString& strText);
    // Reads the first of the URLs that can be read into the browsing world and sends its top nodes to the
    // node's MFNode eventIn or exposedField of that name; XvxBrowser when none can be read.
    void createVRMLFromURL(const CvxContiguousArray<CvxString>& aURLs, const CvxEntityID& idNode,
                           const CvxConstantString& strEvent);
    // A route from an eventOut to an eventIn, added or deleted at the next world update; XvxBrowser when
    // either end is missing or of the wrong kind.
    void addRoute(const CvxEntityID& idFrom, const CvxConstantString& strFrom, const CvxEntityID& idTo,
                  const CvxConstantString& strTo);
    void deleteRoute(const CvxEntityID& idFrom, const CvxConstantString& strFrom, const CvxEntityID& idTo,
                     const CvxConstantString& strTo);
    // "vrmlLoadAndBindWorld": reads the file of the path into a new world and binds it; null on failure,
    // which is printed and reported to the core's error list.
    CvxWorld* LoadAndBindWorld(const CvxConstantString& strPath);

private:
    enum EvxStack : int32_t
    {
        evxStackBackground = 0,
        evxStackFog = 1,
        evxStackNavigation = 2,
        evxStackViewpoint = 3,
    };
    using CvxWorldHandler = CvxFunctorMember<CvxVRMLBrowser, CvxWorld*, int32_t>;
    using CvxHostHandler = CvxFunctorMember<CvxVRMLBrowser, BrowserPoint::SvxRequest, int32_t>;
    // The URL callback of one createVRMLFromURL, which keeps what the fetch read (browserscript.cpp).
    class CvxURLRead;

    // The queue.
    void Deliver(bool fUntil, double dTime);
    // Deletes the queued records undelivered and forgets the events scripts set.
    void ClearQueue() noexcept;
    // The change lists.
    void AddToList(EvxToDoList eList, CvxEntity* pEntity);
    void AddRouteToList(EvxToDoList eList, CvxVRMLEventOutBase* pSource, int32_t idEntity, int32_t idPublic,
                        const CvxEntityID& idSource);
    void ResetLists() noexcept;
    // Applies the buffer of the swap, list after list; whether it applied anything.
    bool ApplyLists(double dNow);
    void ApplyEntity(EvxToDoList eList, const CvxEntityInfo& entry, double dNow);
    static void ApplyRoute(EvxToDoList eList, const CvxRouteInfo& entry);
    // The node's event table, or null.
    static CvxAttrEventInfo* EventTableOf(const CvxEntity* pEntity);
    void TakeFrameTime(double dNow) noexcept;
    // Binding.
    void UnsubscribeWorld() noexcept;
    // The node's entity when it belongs to the browsing world, else null.
    CvxEntity* BrowsingEntity(const CvxEntityID& idNode) const;
    // Push or Remove on the stack for a node of the browsing world, and the ID that returned written into the
    // view window's property of that name, when one is named; whether it was done.
    bool Bind(EvxStack eStack, const CvxEntityID& idNode, double dTime, int32_t fBind,
              const char16_t* pszViewProperty = nullptr);
    // The view window when it is a 3D view, else null.
    CvxAttribute* View() const;
    void SetViewCamera(CvxAttribute& view);
    void ApplyNavigationToCamera(CvxEntity* pViewpoint, CvxEntity* pNavigation);
    // "POI/System/OnWorldDestroy": records keep their world by pointer, so those of any world that goes are
    // dropped with it.
    EvxFunctor OnSystemWorldDestroy(CvxWorld*& pWorld, int32_t& iResult);
    // Whether pNode is pEntity or one of its ancestors: linking it below pEntity would close a cycle.
    static bool IsSelfOrAncestor(const CvxDAGNode* pNode, const CvxDAGNode* pEntity);
    // The Browser operations (browserscript.cpp).
    struct SvxRouteEnds
    {
        CvxEntity* pFrom = nullptr;
        CvxEntity* pTo = nullptr;
        CvxVRMLEventOutBase* pOut = nullptr;
        CvxVRMLEvent* pIn = nullptr;
    };
    // The checks of addRoute and deleteRoute, in their order; XvxBrowser for the first that fails.
    static void FindRouteEnds(const CvxEntityID& idFrom, const CvxConstantString& strFrom,
                              const CvxEntityID& idTo, const CvxConstantString& strTo, SvxRouteEnds& ends);
    // The world the operation works on; XvxBrowser when none is bound.
    CvxWorld& BoundWorld(const char16_t* pszOperation) const;
    // Reads the URL's local file with the reader its name calls for into a new world, waits for that world's
    // pending loads (its EXTERNPROTOs bind into it), renames its "SCENE_ROOT" to "VRML_LOADED_SCENE_ROOT"
    // and merges it into the browsing world; the renamed root (now in the browsing world), or null when no
    // reader takes the file or the file has no scene.
    CvxEntity* MergeVRML(CvxURL& url);

    static std::atomic<CvxVRMLBrowser*> m_pTheBrowser;

    CvxWorld* m_pwldBrowsing = nullptr;
    CvxAttributeID m_idViewWindow;
    CvxString m_strWorldDescription;
    CvxNodeBindingStack m_aStacks[4];
    CvxOwnedSymbol m_symEventsProcessed;
    CvxOwnedSymbol m_symShutdown;
    CvxOwnedSymbol m_symInitialize;
    float m_fViewSpeed = 0.0f;
    float m_fFrameRate = 0.0f;
    double m_dEventTime = 0.0;
    std::unique_ptr<CvxWorldHandler> m_pOnExit;
    std::unique_ptr<CvxWorldHandler> m_pOnUpdate;
    std::unique_ptr<CvxWorldHandler> m_pOnDestroy;
    std::unique_ptr<CvxWorldHandler> m_pOnSystemWorldDestroy;
    // The host's point when this browser made it (the registry deletes it only when it goes itself), and
    // the handler.
    BrowserPoint::CvxPoint* m_pHostPoint = nullptr;
    std::unique_ptr<CvxHostHandler> m_pOnHostRequest;
    // Guards the queue, the change lists and the script-event list, which other threads post to.
    mutable CvxCriticalSection m_csQueue;
    CvxList<CvxVRMLEventPendingBase> m_lstPending;
    CvxVRMLToDoList m_aToDo[2];
    CvxVRMLToDoList* m_pToDoCurrent = &m_aToDo[0];
    CvxVRMLToDoList* m_pToDoApplying = &m_aToDo[1];
    CvxContiguousArray<CvxVRMLEvent*> m_apScriptEvents;
    // The times of the last eight updates (a ring) and the number of updates so far.
    double m_adFrameTimes[8] = {};
    uint64_t m_cUpdates = 0;
};

} // namespace Quillomere
