// The VRML browser: the event queue and the cascade, the change lists and the world update, the binding
// stacks and the 3D view they are handed to, and the browsing world's points.
#include "VRMLNodes/browser.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/nodeparts.h"
#include "VRMLNodes/scriptnode.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Quillomere
{

namespace
{

constexpr const char16_t* kView3DPath = RegistryPaths::kAttrUIControlsView3D;
constexpr const char16_t* kNavigationInfoPath = RegistryPaths::kAttrNavigationInfoVRML;
constexpr int32_t kHeadLightFlag = 0x20000;

// Change-list passes of one update. A pass that makes new changes leads to another; a ring of nodes that
// keep owing each other "eventsProcessed" would otherwise never let the update end. What is left waits for
// the next update.
constexpr int32_t kMaxPassesPerUpdate = 100;

// Held for every whole update, so that two updates never overlap; made once and never destroyed, since an
// update may run while the process's statics go.
CvxCriticalSection& UpdateLock()
{
    static CvxCriticalSection& s_lock = *new CvxCriticalSection;
    return s_lock;
}

void ReportFailure(const XvxException& x)
{
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->WriteError(0, kBrowserErrorCode, x.strDescription());
}

// Reads a property by name; false when the attribute has no such property.
bool ReadNamed(CvxAttributeComponent& component, const char16_t* pszPath, CvxPropertyValue& value)
{
    try
    {
        component.GetNamedPropertyValue(CvxString(pszPath), &value);
        return true;
    }
    catch (const XvxPropertyValue&)
    {
        return false;
    }
}

void WriteNamed(CvxAttributeComponent& component, const char16_t* pszPath, const CvxPropertyValue& value)
{
    component.SetNamedPropertyValue(CvxString(pszPath), value);
}

} // namespace

std::atomic<CvxVRMLBrowser*> CvxVRMLBrowser::m_pTheBrowser{nullptr};

CvxVRMLBrowser::CvxVRMLBrowser(CvxModule* pModule)
    : m_symEventsProcessed(u"eventsProcessed", u"()v"), m_symShutdown(u"shutdown", u"()v"),
      m_symInitialize(u"initialize", u"()v")
{
    m_symEventsProcessed.Acquire(pModule);
    m_symShutdown.Acquire(pModule);
    m_symInitialize.Acquire(pModule);
    if (CvxRegistry* pRegistry = CvxCore::pRegistry())
    {
        auto* pPoint = pRegistry->FindAs<CvxWorldPointOfInterest>(CvxString(SystemPoints::kOnWorldDestroy));
        if (pPoint != nullptr)
            m_pOnSystemWorldDestroy =
                std::make_unique<CvxWorldHandler>(pPoint, this, &CvxVRMLBrowser::OnSystemWorldDestroy);
        // A second browser answers through the first one's point, ahead of it, as the newest browser is the
        // one the host talks to.
        auto* pHostPoint = pRegistry->FindAs<BrowserPoint::CvxPoint>(CvxString(BrowserPoint::kPath));
        if (pHostPoint == nullptr)
            pHostPoint = m_pHostPoint = new BrowserPoint::CvxPoint(CvxString(BrowserPoint::kPath), pModule);
        m_pOnHostRequest = std::make_unique<CvxHostHandler>(pHostPoint, this, &CvxVRMLBrowser::OnHostRequest);
    }
    m_pTheBrowser.store(this, std::memory_order_release);
    SetTheQueue(this);
}

CvxVRMLBrowser::~CvxVRMLBrowser()
{
    if (pTheQueue() == this)
        SetTheQueue(nullptr);
    CvxVRMLBrowser* pThis = this;
    m_pTheBrowser.compare_exchange_strong(pThis, nullptr, std::memory_order_acq_rel);
    UnsubscribeWorld();
    m_pOnSystemWorldDestroy.reset();
    m_pOnHostRequest.reset();
    // A registry deleted before the browser has deleted the point with it.
    if (CvxRegistry* pRegistry = CvxCore::pRegistry();
        m_pHostPoint != nullptr && pRegistry != nullptr &&
        pRegistry->FindAs<BrowserPoint::CvxPoint>(CvxString(BrowserPoint::kPath)) == m_pHostPoint)
        delete m_pHostPoint;
    ClearQueue();
    ResetLists();
    m_symEventsProcessed.Release();
    m_symShutdown.Release();
    m_symInitialize.Release();
}

// ---- the event queue --------------------------------------------------------------------------------------

void CvxVRMLBrowser::PostEvent(CvxVRMLEventPendingBase* pRecord)
{
    if (pRecord == nullptr)
        return;
    CvxEnterCriticalSection hold(&m_csQueue);
    CvxVRMLEventPendingBase* pAfter = m_lstPending.Last();
    while (pAfter != nullptr && pAfter->Time() > pRecord->Time())
        pAfter = static_cast<CvxVRMLEventPendingBase*>(pAfter->Previous());
    if (pAfter != nullptr)
        m_lstPending.LinkAfter(pRecord, pAfter);
    else
        m_lstPending.LinkFirst(pRecord);
    // A record of another world names an entity ID of that world, which may name anything here.
    if (m_pwldBrowsing != nullptr && pRecord->World() == m_pwldBrowsing)
        if (CvxEntity* pTarget = pRecord->TargetEntity(m_pwldBrowsing))
            m_pToDoCurrent->AddEntity(evxToDoCallEventsProcessed, pTarget->EntityID());
}

void CvxVRMLBrowser::ProcessEvents(double dTime)
{
    Deliver(true, dTime);
}

void CvxVRMLBrowser::FlushEvents()
{
    Deliver(false, 0.0);
}

void CvxVRMLBrowser::Deliver(bool fUntil, double dTime)
{
    const CvxVRMLDeliveryPass pass;
    for (;;)
    {
        // Taken out before it is delivered: a delivery that posts an earlier record puts that one at the
        // head, and a flush on another thread cannot take the same record.
        std::unique_ptr<CvxVRMLEventPendingBase> pRecord;
        {
            CvxEnterCriticalSection hold(&m_csQueue);
            CvxVRMLEventPendingBase* pHead = m_lstPending.First();
            if (pHead == nullptr || (fUntil && pHead->Time() > dTime))
                return;
            m_lstPending.UnLink(pHead);
            pRecord.reset(pHead);
        }
        try
        {
            pRecord->Deliver();
        }
        catch (const XvxException& x)
        {
            ReportFailure(x);
        }
    }
}

int32_t CvxVRMLBrowser::cPendingEvents() const
{
    CvxEnterCriticalSection hold(&m_csQueue);
    return m_lstPending.Length();
}

void CvxVRMLBrowser::ClearQueue() noexcept
{
    CvxEnterCriticalSection hold(&m_csQueue);
    m_lstPending.DeleteAll();
    m_apScriptEvents.SetCount(0);
}

void CvxVRMLBrowser::AddPendingECMAScriptEvent(CvxVRMLEvent* pEvent)
{
    if (pEvent == nullptr)
        return;
    CvxEnterCriticalSection hold(&m_csQueue);
    const CvxVRMLEvent* const* pBegin = m_apScriptEvents.Data();
    const CvxVRMLEvent* const* pEnd = pBegin + m_apScriptEvents.Count();
    if (std::find(pBegin, pEnd, pEvent) == pEnd)
        m_apScriptEvents[m_apScriptEvents.Count()] = pEvent;
}

void CvxVRMLBrowser::FlushPendingECMAScriptEvents(double dTime, CvxWorld* pWorld)
{
    CvxContiguousArray<CvxVRMLEvent*> apEvents;
    {
        CvxEnterCriticalSection hold(&m_csQueue);
        apEvents = m_apScriptEvents;
        m_apScriptEvents.SetCount(0);
    }
    for (int32_t i = 0; i < apEvents.Count(); ++i)
        apEvents.Data()[i]->SendValue(dTime, pWorld, 0);
}

EvxFunctor CvxVRMLBrowser::OnSystemWorldDestroy(CvxWorld*& pWorld, int32_t&)
{
    CvxEnterCriticalSection hold(&m_csQueue);
    for (CvxVRMLEventPendingBase* pRecord : m_lstPending)
        if (pRecord->World() == pWorld)
            delete pRecord;
    return evxFunctorContinue;
}

// ---- the change lists -------------------------------------------------------------------------------------

void CvxVRMLBrowser::AddToList(EvxToDoList eList, CvxEntity* pEntity)
{
    if (pEntity == nullptr)
        return;
    CvxEnterCriticalSection hold(&m_csQueue);
    m_pToDoCurrent->AddEntity(eList, pEntity->EntityID());
}

void CvxVRMLBrowser::AddRouteToList(EvxToDoList eList, CvxVRMLEventOutBase* pSource, int32_t idEntity,
                                    int32_t idPublic, const CvxEntityID& idSource)
{
    if (pSource == nullptr)
        return;
    CvxEnterCriticalSection hold(&m_csQueue);
    m_pToDoCurrent->AddRoute(eList, CvxRouteInfo(pSource, idEntity, idPublic, idSource));
}

void CvxVRMLBrowser::RemoveScript(CvxEntity* pEntity)
{
    AddToList(evxToDoRemoveScript, pEntity);
}

void CvxVRMLBrowser::RemoveSensor(CvxEntity* pEntity)
{
    AddToList(evxToDoRemoveSensor, pEntity);
}

void CvxVRMLBrowser::CallEventsProcessed(CvxEntity* pEntity)
{
    AddToList(evxToDoCallEventsProcessed, pEntity);
}

void CvxVRMLBrowser::AddSensor(CvxEntity* pEntity)
{
    AddToList(evxToDoAddSensor, pEntity);
}

void CvxVRMLBrowser::AddScript(CvxEntity* pEntity)
{
    AddToList(evxToDoAddScript, pEntity);
}

void CvxVRMLBrowser::DeleteRoute(CvxVRMLEventOutBase* pSource, int32_t idEntity, int32_t idPublic,
                                 const CvxEntityID& idSource)
{
    AddRouteToList(evxToDoDeleteRoute, pSource, idEntity, idPublic, idSource);
}

void CvxVRMLBrowser::AddRoute(CvxVRMLEventOutBase* pSource, int32_t idEntity, int32_t idPublic,
                              const CvxEntityID& idSource)
{
    AddRouteToList(evxToDoAddRoute, pSource, idEntity, idPublic, idSource);
}

void CvxVRMLBrowser::ResetLists() noexcept
{
    CvxEnterCriticalSection hold(&m_csQueue);
    m_aToDo[0].Reset();
    m_aToDo[1].Reset();
}

bool CvxVRMLBrowser::ApplyLists(double dNow)
{
    {
        CvxEnterCriticalSection hold(&m_csQueue);
        std::swap(m_pToDoCurrent, m_pToDoApplying);
    }
    bool fApplied = false;
    for (int32_t i = 0; i < kToDoLists; ++i)
    {
        const auto eList = static_cast<EvxToDoList>(i);
        for (;;)
        {
            std::unique_ptr<CvxListNode> pEntry;
            {
                CvxEnterCriticalSection hold(&m_csQueue);
                pEntry.reset(m_pToDoApplying->TakeFirst(eList));
            }
            if (pEntry == nullptr)
                break;
            fApplied = true;
            try
            {
                if (eList == evxToDoDeleteRoute || eList == evxToDoAddRoute)
                    ApplyRoute(eList, static_cast<const CvxRouteInfo&>(*pEntry));
                else
                    ApplyEntity(eList, static_cast<const CvxEntityInfo&>(*pEntry), dNow);
            }
            catch (const XvxException& x)
            {
                ReportFailure(x);
            }
        }
    }
    return fApplied;
}

void CvxVRMLBrowser::ApplyEntity(EvxToDoList eList, const CvxEntityInfo& entry, double dNow)
{
    CvxEntity* pEntity = entry.pEntity();
    if (pEntity == nullptr)
        return;
    const CvxOwnedSymbol& symbol = eList == evxToDoCallEventsProcessed ? m_symEventsProcessed
                                   : eList == evxToDoRemoveScript || eList == evxToDoRemoveSensor
                                       ? m_symShutdown
                                       : m_symInitialize;
    if (symbol.IsKnown())
        pEntity->ExecuteAll(symbol.ID(), nullptr, 0, dNow);
    if (eList == evxToDoCallEventsProcessed)
        ProcessEvents(dNow);
}

void CvxVRMLBrowser::ApplyRoute(EvxToDoList eList, const CvxRouteInfo& entry)
{
    if (!entry.idSource().IsNull())
    {
        CvxAttrEventInfo* pTable = EventTableOf(entry.idSource().pEntity());
        if (pTable == nullptr)
            return;
        const CvxContiguousArray<CvxVRMLEvent*>& apEvents = pTable->apEvents();
        const CvxVRMLEvent* const* pBegin = apEvents.Data();
        const CvxVRMLEvent* const* pEnd = pBegin + apEvents.Count();
        if (std::find(pBegin, pEnd, static_cast<const CvxVRMLEvent*>(entry.pEventOut())) == pEnd)
            return;
    }
    if (eList == evxToDoAddRoute)
        entry.pEventOut()->AddRoute(entry.idEntity(), entry.idPublic());
    else
        entry.pEventOut()->DeleteRoute(entry.idEntity(), entry.idPublic());
}

bool CvxVRMLBrowser::IsSelfOrAncestor(const CvxDAGNode* pNode, const CvxDAGNode* pEntity)
{
    CvxContiguousArray<const CvxDAGNode*> apTodo;
    apTodo[0] = pEntity;
    std::unordered_set<const CvxDAGNode*> seen;
    while (apTodo.Count() > 0)
    {
        const CvxDAGNode* p = apTodo.Data()[apTodo.Count() - 1];
        apTodo.SetCount(apTodo.Count() - 1);
        if (p == pNode)
            return true;
        if (!seen.insert(p).second)
            continue;
        for (const CvxDAGParentLink* pLink : p->ParentLinks())
            apTodo[apTodo.Count()] = pLink->Parent();
    }
    return false;
}

CvxAttrEventInfo* CvxVRMLBrowser::EventTableOf(const CvxEntity* pEntity)
{
    if (pEntity == nullptr || CvxAttrEventInfo::TypeID() <= 0)
        return nullptr;
    return CvxAttrEventInfo::FindOn(pEntity);
}

// ---- the world update -------------------------------------------------------------------------------------

void CvxVRMLBrowser::TakeFrameTime(double dNow) noexcept
{
    constexpr uint64_t kRing = sizeof(m_adFrameTimes) / sizeof(m_adFrameTimes[0]);
    double& dSlot = m_adFrameTimes[m_cUpdates % kRing];
    const double dOld = dSlot;
    dSlot = dNow;
    ++m_cUpdates;
    if (m_cUpdates == 1)
    {
        std::fill(std::begin(m_adFrameTimes), std::end(m_adFrameTimes), dNow);
        m_fFrameRate = 0.0f;
        return;
    }
    // The slot held the time of the update kRing updates ago, or of the first update while there have been
    // fewer: as many frames as updates since then. Updates within one tick of the clock keep the last rate.
    const uint64_t cFrames = std::min(m_cUpdates - 1, kRing);
    if (dNow > dOld)
        m_fFrameRate = static_cast<float>(static_cast<double>(cFrames) / (dNow - dOld));
}

void CvxVRMLBrowser::Update(double dNow)
{
    CvxEnterCriticalSection hold(&UpdateLock());
    TakeFrameTime(dNow);
    ProcessEvents(dNow);
    for (int32_t iPass = 0; iPass < kMaxPassesPerUpdate && ApplyLists(dNow); ++iPass)
    {
    }
}

EvxFunctor CvxVRMLBrowser::OnWorldUpdate(CvxWorld*&, int32_t&)
{
    Update(CvxCore::GetSystemTime());
    return evxFunctorContinue;
}

EvxFunctor CvxVRMLBrowser::OnWorldExit(CvxWorld*&, int32_t&)
{
    ClearQueue();
    ResetLists();
    return evxFunctorContinue;
}

EvxFunctor CvxVRMLBrowser::OnWorldDestroy(CvxWorld*&, int32_t&)
{
    ClearQueue();
    ResetLists();
    BindViewWindow(CvxAttributeID());
    for (CvxNodeBindingStack& stack : m_aStacks)
        stack.Clear();
    // The world's points go with it: the handlers leave them now (this one is being called) and are deleted
    // by the next BindWorld or the destructor; the world is forgotten, so that nothing reads it afterwards.
    for (CvxWorldHandler* pHandler : {m_pOnExit.get(), m_pOnUpdate.get(), m_pOnDestroy.get()})
        if (pHandler != nullptr)
            pHandler->UnSubscribe();
    CvxEnterCriticalSection hold(&m_csQueue);
    m_pwldBrowsing = nullptr;
    return evxFunctorContinue;
}

// ---- binding ----------------------------------------------------------------------------------------------

void CvxVRMLBrowser::UnsubscribeWorld() noexcept
{
    m_pOnExit.reset();
    m_pOnUpdate.reset();
    m_pOnDestroy.reset();
}

void CvxVRMLBrowser::BindWorld(CvxWorld* pWorld)
{
    FlushEvents();
    ResetLists();
    UnsubscribeWorld();
    const bool fOther = pWorld != m_pwldBrowsing;
    {
        CvxEnterCriticalSection hold(&m_csQueue);
        m_pwldBrowsing = pWorld;
        m_apScriptEvents.SetCount(0);
    }
    // The stacks hold nodes of the world they were bound in.
    if (fOther)
        for (CvxNodeBindingStack& stack : m_aStacks)
            stack.Clear();
    if (pWorld == nullptr)
        return;
    m_pOnExit = std::make_unique<CvxWorldHandler>(pWorld->pOnExit(), this, &CvxVRMLBrowser::OnWorldExit);
    m_pOnUpdate =
        std::make_unique<CvxWorldHandler>(pWorld->pOnUpdate(), this, &CvxVRMLBrowser::OnWorldUpdate);
    m_pOnDestroy =
        std::make_unique<CvxWorldHandler>(pWorld->pOnDestroy(), this, &CvxVRMLBrowser::OnWorldDestroy);
    CvxAttrScriptNode::StartAwaiting(*pWorld);
}

void CvxVRMLBrowser::BindFirstNodes(CvxWorld& world)
{
    if (&world != m_pwldBrowsing)
        return;
    struct SvxBindable
    {
        const char16_t* pszType;
        void (CvxVRMLBrowser::*pfnBind)(const CvxEntityID&, double, int32_t);
        CvxEntity* pFirst;
    };
    SvxBindable aBindable[] = {
        {u"Background", &CvxVRMLBrowser::BindBackground, nullptr},
        {u"Fog", &CvxVRMLBrowser::BindFog, nullptr},
        {u"NavigationInfo", &CvxVRMLBrowser::BindNavigation, nullptr},
        {u"Viewpoint", &CvxVRMLBrowser::BindViewpoint, nullptr},
    };
    std::unordered_set<const CvxEntity*> visited;
    std::vector<CvxEntity*> apPending;
    if (CvxEntity* pRoot = world.pentRoot(CvxString(u"SCENE_ROOT")))
        apPending.push_back(pRoot);
    // Depth first, first child first; a node reached twice (USE) counts where it is first met.
    while (!apPending.empty())
    {
        CvxEntity* pEntity = apPending.back();
        apPending.pop_back();
        if (!visited.insert(pEntity).second)
            continue;
        if (const CvxAttrEventInfo* pTable = EventTableOf(pEntity))
            for (SvxBindable& b : aBindable)
                if (b.pFirst == nullptr && pTable->strNodeType() == CvxConstantString(b.pszType))
                    b.pFirst = pEntity;
        std::vector<CvxEntity*> apChildren;
        for (IvxChildren it(pEntity); it.This() != nullptr; it.Next())
            if (auto* pChild = NodeCast<CvxEntity>(it.This()))
                apChildren.push_back(pChild);
        apPending.insert(apPending.end(), apChildren.rbegin(), apChildren.rend());
    }
    for (const SvxBindable& b : aBindable)
        if (b.pFirst != nullptr)
            (this->*b.pfnBind)(b.pFirst->EntityID(), CurrentEventTime(), 1);
}

CvxEntity* CvxVRMLBrowser::BrowsingEntity(const CvxEntityID& idNode) const
{
    if (m_pwldBrowsing == nullptr || idNode.WorldID() != m_pwldBrowsing->ID())
        return nullptr;
    return m_pwldBrowsing->FindEntity(idNode.ID());
}

bool CvxVRMLBrowser::Bind(EvxStack eStack, const CvxEntityID& idNode, double dTime, int32_t fBind,
                          const char16_t* pszViewProperty)
{
    if (BrowsingEntity(idNode) == nullptr)
        return false;
    CvxNodeBindingStack& stack = m_aStacks[eStack];
    const CvxEntityID idResult = fBind == 1 ? stack.Push(idNode, dTime) : stack.Remove(idNode, dTime);
    if (pszViewProperty != nullptr)
        if (CvxAttribute* pView = View())
            WriteNamed(*pView, pszViewProperty, CvxPropertyValueEntityID(idResult));
    return true;
}

CvxAttribute* CvxVRMLBrowser::View() const
{
    CvxAttribute* pView = m_idViewWindow.pAttribute();
    const int32_t idType = AttributeDescriptionID(kView3DPath);
    return pView != nullptr && idType >= 0 && pView->Type() == idType ? pView : nullptr;
}

void CvxVRMLBrowser::SetViewCamera(CvxAttribute& view)
{
    if (const CvxAttribute* pCamera = AttributeOfPath(BrowsingEntity(idViewpoint()), kStandardCameraPath))
        WriteNamed(view, u"Camera", CvxPropertyValueAttributeID(pCamera->AttributeID()));
}

void CvxVRMLBrowser::BindBackground(const CvxEntityID& idNode, double dTime, int32_t fBind)
{
    Bind(evxStackBackground, idNode, dTime, fBind, u"Background");
}

void CvxVRMLBrowser::BindFog(const CvxEntityID& idNode, double dTime, int32_t fBind)
{
    Bind(evxStackFog, idNode, dTime, fBind, u"Atmosphere");
}

// Both clip planes follow the nodes on top of the stacks, also after an unbind: the camera in use is that of
// the bound Viewpoint.
void CvxVRMLBrowser::BindNavigation(const CvxEntityID& idNode, double dTime, int32_t fBind)
{
    if (Bind(evxStackNavigation, idNode, dTime, fBind))
        ApplyNavigationToCamera(BrowsingEntity(idViewpoint()), BrowsingEntity(idNavigation()));
}

void CvxVRMLBrowser::BindViewpoint(const CvxEntityID& idNode, double dTime, int32_t fBind)
{
    if (!Bind(evxStackViewpoint, idNode, dTime, fBind))
        return;
    if (CvxAttribute* pView = View())
        SetViewCamera(*pView);
    ApplyNavigationToCamera(BrowsingEntity(idViewpoint()), BrowsingEntity(idNavigation()));
}

void CvxVRMLBrowser::ApplyNavigationToCamera(CvxEntity* pViewpoint, CvxEntity* pNavigation)
{
    if (pViewpoint == nullptr || pNavigation == nullptr)
        return;
    // Linked once, and never so that the NavigationInfo would end up below itself.
    if (pViewpoint->FindChildLink(pNavigation) == nullptr && !IsSelfOrAncestor(pNavigation, pViewpoint))
        pNavigation->LinkLastChild(pViewpoint);
    CvxAttribute* pCamera = AttributeOfPath(pViewpoint, kStandardCameraPath);
    CvxAttribute* pInfo = AttributeOfPath(pNavigation, kNavigationInfoPath);
    if (pCamera == nullptr || pInfo == nullptr)
        return;
    // A visibility limit of 0 means none: the camera keeps its own far plane.
    CvxPropertyValueFloat limit;
    if (ReadNamed(*pInfo, u"VisibilityLimit", limit) && limit.Float() > 0.0f)
    {
        WriteNamed(*pCamera, u"Clip.Far", limit);
        WriteNamed(*pCamera, u"Initial.Clip.Far", limit);
    }
    CvxPropertyValueInt cSizes;
    CvxPropertyValueFloat avatar;
    if (ReadNamed(*pInfo, u"AvatarSize[-1]", cSizes) && cSizes.Int() >= 1 &&
        ReadNamed(*pInfo, u"AvatarSize[0]", avatar))
    {
        const CvxPropertyValueFloat nearClip(avatar.Float() / 2.0f);
        WriteNamed(*pCamera, u"Clip.Near", nearClip);
        WriteNamed(*pCamera, u"Initial.Clip.Near", nearClip);
    }
}

void CvxVRMLBrowser::BindViewWindow(const CvxAttributeID& idView)
{
    m_idViewWindow = idView;
    CvxAttribute* pView = View();
    if (pView == nullptr)
        return;
    CvxPropertyValueEntityID root;
    ReadNamed(*pView, u"Root", root);
    CvxWorld* pWorld = root.EntityID().pWorld();
    if (pWorld != m_pwldBrowsing)
        BindWorld(pWorld);
    WriteNamed(*pView, u"Background", CvxPropertyValueEntityID(idBackground()));
    SetViewCamera(*pView);
    if (CvxAttribute* pInfo = AttributeOfPath(BrowsingEntity(idNavigation()), kNavigationInfoPath))
    {
        CvxPropertyValueInt flags;
        CvxPropertyValueInt headLight;
        if (ReadNamed(*pView, u"RendererFlags", flags) && ReadNamed(*pInfo, u"HeadLight", headLight))
            WriteNamed(*pView, u"RendererFlags",
                       CvxPropertyValueInt(headLight.Int() != 0 ? flags.Int() | kHeadLightFlag
                                                                : flags.Int() & ~kHeadLightFlag));
    }
    WriteNamed(*pView, u"Atmosphere", CvxPropertyValueEntityID(idFog()));
    ApplyNavigationToCamera(BrowsingEntity(idViewpoint()), BrowsingEntity(idNavigation()));
}

EvxFunctor CvxVRMLBrowser::OnHostRequest(BrowserPoint::SvxRequest& request, int32_t& fAnswered)
{
    using BrowserPoint::EvxRequest;
    switch (request.kind)
    {
    case EvxRequest::evxShowIn:
        BindViewWindow(request.idView);
        // A world read by its input archive has bound nothing: its first nodes are bound as a world opened
        // by the browser's own loading would have them.
        if (request.pWorld != nullptr && BackgroundStack().IsEmpty() && FogStack().IsEmpty() &&
            NavigationStack().IsEmpty() && ViewpointStack().IsEmpty())
        {
            BindFirstNodes(*request.pWorld);
            BindViewWindow(request.idView);
        }
        break;
    case EvxRequest::evxLeave:
        if (idViewWindow() == request.idView)
            BindViewWindow(CvxAttributeID());
        break;
    case EvxRequest::evxNavigate:
    {
        const float* a = request.afMovement;
        Navigate(a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
    }
    }
    fAnswered = 1;
    return evxFunctorStop;
}

bool CvxVRMLBrowser::Navigate(float fX, float fY, float fZ, float fPitch, float fRoll, float fYaw)
{
    CvxAttribute* pView = View();
    CvxPropertyValueAttributeID camera;
    if (pView == nullptr || !ReadNamed(*pView, u"Camera", camera))
        return false;
    CvxAttribute* pCamera = camera.AttrID().pAttribute();
    const int32_t idCameraType = AttributeDescriptionID(kStandardCameraPath);
    if (pCamera == nullptr || idCameraType < 0 || pCamera->Type() != idCameraType)
        return false;
    float fSpeed = 1.0f;
    CvxPropertyValueFloat speed;
    if (CvxAttribute* pInfo = AttributeOfPath(BrowsingEntity(idNavigation()), kNavigationInfoPath))
        if (ReadNamed(*pInfo, u"Speed", speed))
            fSpeed = speed.Float();

    // The record's angles read and write in degrees.
    constexpr double kDegreesPerRadian = 57.29577951308232;
    const struct
    {
        const char16_t* pszName;
        float fTurn;
    } aTurns[] = {{u"Pan", fYaw}, {u"Elevation", fPitch}, {u"Tilt", fRoll}};
    for (const auto& turn : aTurns)
    {
        CvxPropertyValueFloat angle;
        if (turn.fTurn != 0.0f && ReadNamed(*pCamera, turn.pszName, angle))
            WriteNamed(
                *pCamera, turn.pszName,
                CvxPropertyValueFloat(static_cast<float>(angle.Float() + turn.fTurn * kDegreesPerRadian)));
    }
    if (fX == 0.0f && fY == 0.0f && fZ == 0.0f)
        return true;
    CvxPropertyValueVector3D position, direction;
    CvxPropertyValueFloat pan;
    if (!ReadNamed(*pCamera, u"Position", position) || !ReadNamed(*pCamera, u"ViewDirection", direction) ||
        !ReadNamed(*pCamera, u"Pan", pan))
        return true;
    const double dPan = pan.Float() / kDegreesPerRadian;
    const CvxVector3D& p = position.Vector3D();
    const CvxVector3D& d = direction.Vector3D();
    // Right is the view direction turned a quarter clockwise about the vertical: (cos Pan, 0, -sin Pan).
    const double dRightX = std::cos(dPan), dRightZ = -std::sin(dPan);
    const double x = p.x() + fSpeed * (fX * dRightX + fZ * d.x());
    const double y = p.y() + fSpeed * (fY + fZ * d.y());
    const double z = p.z() + fSpeed * (fX * dRightZ + fZ * d.z());
    WriteNamed(*pCamera, u"Position",
               CvxPropertyValueVector3D(
                   CvxVector3D(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z))));
    return true;
}

} // namespace Quillomere
