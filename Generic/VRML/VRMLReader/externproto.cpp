// EXTERNPROTO loading: the handlers, their shared fetches, the interface check, binding and rebinding.
#include "VRMLReader/externproto.h"

#include "VRMLReader/compliance.h"
#include "VRMLReader/nodecopy.h"
#include "VRMLReader/vrmlparser.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/io/archive.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/regentry.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>

namespace Quillomere
{
namespace
{

constexpr const char16_t* kUserProtoRootName = u"VRML_USER_PROTO_ROOT";

// The request keys of the libraries being read on this thread, outermost first: a declaration made while a
// library is read inherits them, so a library that includes itself, directly or through others, is refused
// instead of waiting for itself.
thread_local std::vector<std::string> t_astrReading;

class CvxReadingScope
{
public:
    CvxReadingScope(const std::vector<std::string>& astrChain, const std::string& strKey)
        : m_astrSaved(std::move(t_astrReading))
    {
        t_astrReading = astrChain;
        t_astrReading.push_back(strKey);
    }
    CvxReadingScope(const CvxReadingScope&) = delete;
    CvxReadingScope& operator=(const CvxReadingScope&) = delete;
    ~CvxReadingScope() { t_astrReading = std::move(m_astrSaved); }

private:
    std::vector<std::string> m_astrSaved;
};

CvxWorld* FindWorld(int32_t idWorld)
{
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    return pUniverse != nullptr ? pUniverse->FindWorld(idWorld) : nullptr;
}

// The nodes whose fields name one of the instances, and the nodes they hang below, complete themselves
// again: what they took from an instance while it had no body (an Appearance's material, which its Shape
// reads) they now take from its definition's first node.
void CompleteNodesNaming(CvxWorld& world, const std::vector<int32_t>& aidInstances)
{
    const CvxRegistrySymbol* pComplete =
        CvxRegistrySymbol::Find(CvxString(u"_node_complete"), CvxString(u"()v"));
    if (pComplete == nullptr || aidInstances.empty())
        return;
    std::vector<CvxEntity*> apNodes;
    std::vector<CvxEntityID> aidNamed;
    for (int32_t id = 1; id < world.cAttributeSlots(); ++id)
    {
        CvxEntity* pEntity = world.FindEntity(id);
        if (pEntity == nullptr)
            continue;
        aidNamed.clear();
        AddNamedNodes(*pEntity, aidNamed);
        const bool fNames = std::any_of(aidNamed.begin(), aidNamed.end(),
                                        [&](const CvxEntityID& named)
                                        {
                                            return named.WorldID() == world.ID() &&
                                                   std::find(aidInstances.begin(), aidInstances.end(),
                                                             named.ID()) != aidInstances.end();
                                        });
        if (!fNames)
            continue;
        apNodes.push_back(pEntity);
        for (int32_t i = 0; i < pEntity->cParents(); ++i)
            if (auto* pParent = NodeCast<CvxEntity>(pEntity->Parent(i)))
                apNodes.push_back(pParent);
    }
    for (CvxEntity* pNode : apNodes)
        pNode->ExecuteAll(pComplete->ID(), nullptr, 0, 0.0);
}

// The instance's events reach the copy's events of the same name, the copy's eventOuts come out of the
// instance's, and the copy starts from the instance's field values.
void WireByName(CvxWorld& world, CvxEntity& instance, CvxEntity& copy)
{
    CvxAttrEventInfo* pInstance = CvxAttrEventInfo::FindOn(&instance);
    CvxAttrEventInfo* pCopy = CvxAttrEventInfo::FindOn(&copy);
    if (pInstance == nullptr || pCopy == nullptr)
        return;
    for (int32_t i = 0; i < pInstance->cElements(); ++i)
    {
        CvxVRMLEvent* pEvent = (*pInstance)[i];
        if (pEvent == nullptr)
            continue;
        const CvxString strName = pEvent->strName();
        if (strName.Length() == 0)
            continue;
        // Only a value the instance was given: a field it leaves out takes the definition's default, not
        // the empty value of the declaration, which has none.
        const bool fGiven = pEvent->LastTime() > CvxVRMLEvent::kNewLastTime;
        if (CvxVRMLEvent* pField = fGiven ? pCopy->FindField(strName) : nullptr)
            pField->ForceSetValue(pEvent, &world, 0);
        else if (CvxVRMLEvent* pExposed = fGiven ? pCopy->FindExposedField(strName) : nullptr)
            pExposed->ForceSetValue(pEvent, &world, 0);
        if (CvxVRMLEvent* pIn = pCopy->FindEventIn(strName))
            pEvent->AddDestination(copy.ID(), pIn->PublicID());
        if (CvxVRMLEvent* pOut = pCopy->FindEventOut(strName))
            pOut->AddDestination(instance.ID(), pEvent->PublicID());
    }
}

// Whether the entity is an instance of the stub that has no copy of the definition yet: it carries the
// stub's node type and the stub's events, name by name and type by type.
bool fBareCopyOf(CvxEntity& entity, CvxAttrEventInfo& stub)
{
    CvxAttrEventInfo* pTable = CvxAttrEventInfo::FindOn(&entity);
    if (pTable == nullptr || pTable == &stub || pTable->strNodeType() != stub.strNodeType() ||
        pTable->cElements() != stub.cElements())
        return false;
    for (int32_t i = 0; i < stub.cElements(); ++i)
    {
        CvxVRMLEvent* pDeclared = stub[i];
        CvxVRMLEvent* pEvent = (*pTable)[i];
        if ((pDeclared == nullptr) != (pEvent == nullptr))
            return false;
        if (pDeclared != nullptr &&
            (pDeclared->strName() != pEvent->strName() || pDeclared->strTypeName() != pEvent->strTypeName()))
            return false;
    }
    return true;
}

} // namespace

// ---- the handler ------------------------------------------------------------------------------------------

CvxExternProtoHandler::CvxExternProtoHandler(const SvxExternProtoDeclaration& declaration, CvxWorld& world)
    : m_strName(declaration.strName), m_idStub(declaration.idStub), m_idWorld(world.ID()),
      m_astrChain(t_astrReading), m_aidInstances(declaration.aInstances),
      m_pFileReady(new CvxFileReady(nullptr, this, &CvxExternProtoHandler::OnFileReady)),
      m_pWorldReady(new CvxWorldReady(nullptr, this, &CvxExternProtoHandler::OnWorldReady))
{
    // Each URL resolved against the file the world was read from, so that one text names one file.
    const CvxString strBase = WorldFileURL(&world);
    auto add = [&](const CvxString& strText)
    {
        if (strText.Length() == 0)
            return;
        CvxURL url;
        url.SetstrURL(strText, strBase);
        m_aURLs.push_back(url);
    };
    add(declaration.strURL);
    for (const CvxString& strText : declaration.astrFurtherURLs)
        add(strText);
}

CvxExternProtoHandler::~CvxExternProtoHandler()
{
    m_request.Withdraw(this, true);
    m_pending.Release(true);
}

CvxMultiLoader<CvxExternProtoHandler>& CvxExternProtoHandler::Loader()
{
    static CvxMultiLoader<CvxExternProtoHandler> loader;
    return loader;
}

CvxLoadBook& CvxExternProtoHandler::Book()
{
    static CvxLoadBook book;
    return book;
}

CvxEntityID CvxExternProtoHandler::Definition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_idDefinition;
}

CvxExternProtoHandler::CvxBusyScope::CvxBusyScope(CvxExternProtoHandler& handler) : m_handler(handler)
{
    CvxExternProtoList& list = CvxExternProtoList::Instance();
    std::lock_guard<std::mutex> lock(list.m_mutex);
    m_fActive = !handler.m_fWithdrawn;
    if (m_fActive)
        ++handler.m_cBusy;
}

CvxExternProtoHandler::CvxBusyScope::~CvxBusyScope()
{
    if (!m_fActive)
        return;
    CvxExternProtoList& list = CvxExternProtoList::Instance();
    std::lock_guard<std::mutex> lock(list.m_mutex);
    --m_handler.m_cBusy;
    // The last touch of the handler: once the lock goes, the list may delete it.
    list.SettleLocked(m_handler);
}

void CvxExternProtoHandler::Start()
{
    const CvxBusyScope busy(*this);
    if (!busy.fActive())
        return;
    CvxWorld* pWorld = FindWorld(m_idWorld);
    if (pWorld == nullptr || m_aURLs.empty())
    {
        Finish(evxFailed);
        return;
    }
    m_pending.Take(*pWorld);
    char szLine[96];
    std::snprintf(szLine, sizeof szLine, "EXTERNPROTO+ : %p - %d", static_cast<void*>(pWorld),
                  static_cast<int>(CvxPendingLoads::cPending(pWorld->ID())));
    CvxCore::Diagnostic(CvxString(szLine));
    m_eState.store(evxFetching, std::memory_order_release);
    m_iURL = 0;
    if (!RequestFrom())
        Finish(evxFailed);
}

bool CvxExternProtoHandler::RequestFrom()
{
    for (; m_iURL < m_aURLs.size(); ++m_iURL)
    {
        const CvxURL& url = m_aURLs[m_iURL];
        // The reader is chosen by the path, so the fragment that names the PROTO does not hide the ending.
        const CvxString strPath = url.strPath();
        if (!CvxArchiveDescriptionInput::HandleExtension(strPath))
        {
            ReportLoadFailure(NotSupportedText(url.strURL()));
            continue;
        }
        const std::string strKey = RequestURLFor(url).strURL().UTF8();
        if (std::find(m_astrChain.begin(), m_astrChain.end(), strKey) != m_astrChain.end())
        {
            ReportLoadFailure(CvxString(u"EXTERNPROTO library includes itself : ") + url.strURL());
            continue;
        }
        // The handler's own hold counts the load, once for all its URLs.
        m_request.Start(this, nullptr, CvxArchiveDescriptionInput::TypeFromExtension(strPath), url,
                        m_pFileReady.get(), m_pWorldReady.get());
        return true;
    }
    return false;
}

EvxFunctor CvxExternProtoHandler::OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld)
{
    const CvxBusyScope busy(*this);
    if (!busy.fActive())
        return evxFunctorContinue;
    // The library's own EXTERNPROTOs are declared during this read and inherit the chain.
    CvxReadingScope scope(m_astrChain, m_request.Key());
    return TvxOnFileReady(ready, pWorld, Book(), m_request.Key(), &ReadFetchedWorld);
}

EvxFunctor CvxExternProtoHandler::OnWorldReady(CvxWorld*& pWorld, int32_t&)
{
    const CvxBusyScope busy(*this);
    if (!busy.fActive())
        return evxFunctorStop;
    EvxBind eBind = EvxBind::notFound;
    TvxUseLoadedWorld(
        Book(), m_request.Key(), m_request.URL(), pWorld,
        [this](CvxURL& url, const CvxString& strCacheFile)
        {
            CvxReadingScope scope(m_astrChain, m_request.Key());
            return ReadFetchedWorld(url, strCacheFile);
        },
        [&](CvxWorld& fetched) { eBind = Bind(fetched); });
    m_request.End(this);
    if (eBind == EvxBind::bound)
        Finish(evxBound);
    else if (eBind == EvxBind::mismatch)
        Finish(evxFailed);
    else
        TryNext();
    return evxFunctorStop;
}

void CvxExternProtoHandler::TryNext()
{
    bool fWithdrawn = false;
    {
        CvxExternProtoList& list = CvxExternProtoList::Instance();
        std::lock_guard<std::mutex> lock(list.m_mutex);
        fWithdrawn = m_fWithdrawn;
    }
    // A withdrawn handler starts no fetch: the module that would answer it is going.
    CvxWorld* pWorld = fWithdrawn ? nullptr : FindWorld(m_idWorld);
    ++m_iURL;
    if (pWorld == nullptr || !RequestFrom())
        Finish(evxFailed);
}

CvxEntity* CvxExternProtoHandler::FindDefinition(CvxWorld& fetched) const
{
    CvxEntity* pRoot = fetched.pentRoot(CvxString(kUserProtoRootName));
    if (pRoot == nullptr)
        return nullptr;
    // Without a fragment the definition is the file's first PROTO; a fragment that names none sends the
    // handler on to the next URL.
    const CvxString strFragment = m_aURLs[m_iURL].strFragment();
    if (strFragment.Length() == 0)
        return NodeCast<CvxEntity>(pRoot->Child());
    for (const CvxDAGChildLink* pLink : pRoot->ChildLinks())
    {
        auto* pEntity = NodeCast<CvxEntity>(pLink->Child());
        if (pEntity != nullptr && pEntity->strName() == strFragment)
            return pEntity;
    }
    return nullptr;
}

bool CvxExternProtoHandler::CheckInterface(CvxEntity& stub, CvxEntity& definition) const
{
    CvxAttrEventInfo* pDeclared = CvxAttrEventInfo::FindOn(&stub);
    if (pDeclared == nullptr)
        return true;
    CvxAttrEventInfo* pDefined = CvxAttrEventInfo::FindOn(&definition);
    for (int32_t i = 0; i < pDeclared->cElements(); ++i)
    {
        CvxVRMLEvent* pEvent = (*pDeclared)[i];
        const CvxString strName = pEvent != nullptr ? pEvent->strName() : CvxString();
        if (strName.Length() == 0)
            continue;
        CvxVRMLEvent* pMatch = pDefined != nullptr ? pDefined->FindEvent(strName) : nullptr;
        const char16_t* pszText = nullptr;
        if (pMatch == nullptr)
            pszText = u"Missing field in EXTERNPROTO definition : ";
        else if (pMatch->strTypeName() != pEvent->strTypeName())
            pszText = u"Incompatible types between EXTERNPROTO declaration and definition for field : ";
        if (pszText == nullptr)
            continue;
        ReportLoadFailure(CvxString(pszText) + strName);
        return false;
    }
    return true;
}

CvxExternProtoHandler::EvxBind CvxExternProtoHandler::Bind(CvxWorld& fetched)
{
    // The library's own EXTERNPROTOs are bound first, so that the copy carries their definitions.
    CvxPendingLoads::Wait(fetched.ID());
    CvxEntity* pDefinition = nullptr;
    {
        CvxReadLock lock(&fetched.Lock());
        pDefinition = FindDefinition(fetched);
    }
    CvxWorld* pWorld = FindWorld(m_idWorld);
    if (pDefinition == nullptr || pWorld == nullptr)
        return EvxBind::notFound;
    CvxEntity* pCopy = nullptr;
    std::vector<int32_t> aidInstances;
    {
        CvxWriteLock lock(&pWorld->Lock());
        CvxEntity* pStub = pWorld->FindEntity(m_idStub.ID());
        if (pStub == nullptr || pStub->strName() != m_strName)
            return EvxBind::notFound;
        {
            CvxReadLock fetchedLock(&fetched.Lock());
            if (!CheckInterface(*pStub, *pDefinition))
                return EvxBind::mismatch;
            CollectInstances(*pWorld, *pStub);
            pCopy = CopyNodeTree(*pDefinition, *pWorld);
        }
        CvxEntity* pRoot = pWorld->pentRoot(CvxString(kUserProtoRootName));
        if (pRoot == nullptr)
        {
            pRoot = new CvxEntity(pWorld, CvxString(kUserProtoRootName));
            pWorld->AddRoot(pRoot);
        }
        pCopy->LinkLastChild(pRoot);
        pStub->UnLink();
        delete pStub;
        pCopy->SetstrName(m_strName);
        // The instances made from it from now on carry the declared name as their node type.
        if (CvxAttrEventInfo* pTable = CvxAttrEventInfo::FindOn(pCopy))
            pTable->SetstrNodeType(m_strName);
        for (const CvxEntityID& id : m_aidInstances)
            aidInstances.push_back(id.ID());
        RebindInstances(*pWorld, *pCopy);
        // The instances take the definition's type now, and the typed fields that name them, which let them
        // pass while it was unknown, are checked against it.
        if (const CvxAttrEventInfo* pDefined = CvxAttrEventInfo::FindOn(pCopy);
            pDefined != nullptr && pDefined->NodeType() != 0)
        {
            for (int32_t idInstance : aidInstances)
                if (CvxAttrEventInfo* pTable = CvxAttrEventInfo::FindOn(pWorld->FindEntity(idInstance)))
                    pTable->SetNodeType(-pDefined->NodeType());
            CheckFieldsNaming(*pWorld, aidInstances, CvxCore::parcError());
            // Under the world's lock, as the copies are made: the parse of the world may still run.
            CompleteNodesNaming(*pWorld, aidInstances);
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idStub = CvxEntityID();
    m_idDefinition = pCopy->EntityID();
    return EvxBind::bound;
}

void CvxExternProtoHandler::CollectInstances(CvxWorld& world, CvxEntity& stub)
{
    CvxAttrEventInfo* pStub = CvxAttrEventInfo::FindOn(&stub);
    if (pStub == nullptr)
        return;
    std::set<int32_t> aidKnown;
    for (const CvxEntityID& id : m_aidInstances)
        aidKnown.insert(id.ID());
    for (int32_t id = 1; id < world.cAttributeSlots(); ++id)
    {
        CvxEntity* pEntity = world.FindEntity(id);
        if (pEntity != nullptr && pEntity != &stub && aidKnown.count(id) == 0 &&
            fBareCopyOf(*pEntity, *pStub))
            m_aidInstances.push_back(pEntity->EntityID());
    }
}

void CvxExternProtoHandler::RebindInstances(CvxWorld& world, CvxEntity& definition)
{
    for (const CvxEntityID& id : m_aidInstances)
    {
        CvxEntity* pInstance = world.FindEntity(id.ID());
        if (pInstance == nullptr)
            continue;
        CvxEntity* pCopy = CopyNodeTree(definition, world);
        pCopy->LinkLastChild(pInstance);
        WireByName(world, *pInstance, *pCopy);
    }
    m_aidInstances.clear();
}

void CvxExternProtoHandler::Finish(EvxState eState)
{
    m_eState.store(eState, std::memory_order_release);
    m_pending.Release(false);
    CvxExternProtoList& list = CvxExternProtoList::Instance();
    std::lock_guard<std::mutex> lock(list.m_mutex);
    m_fFinished = true;
    list.SettleLocked(*this);
}

void CvxExternProtoHandler::Withdraw()
{
    m_request.Withdraw(this, true);
    m_pending.Release(true);
    const CvxString strURL = m_iURL < m_aURLs.size() ? m_aURLs[m_iURL].strURL() : CvxString();
    ReportLoadFailure(CvxString(u"EXTERNPROTO loading withdrawn as the VRML reader is unloaded : ") + strURL);
}

// ---- the list ---------------------------------------------------------------------------------------------

CvxExternProtoList& CvxExternProtoList::Instance()
{
    // The loader and the book first, so that they outlive the handlers the list still holds at exit.
    CvxExternProtoHandler::Loader();
    CvxExternProtoHandler::Book();
    static CvxExternProtoList list;
    return list;
}

void CvxExternProtoList::StartAll(const std::vector<SvxExternProtoDeclaration>& aDeclarations,
                                  CvxWorld& world)
{
    Collect();
    // The loader keeps the entries of scene files while the file's handlers start, so declarations of one
    // URL text share one fetch even when an earlier one's fetch ends before a later one is started.
    CvxMultiLoaderBase::ForbidClears(evxArchiveScene);
    struct SvxAllowClears
    {
        ~SvxAllowClears() { CvxMultiLoaderBase::AllowClears(evxArchiveScene); }
    } allowClears;
    for (const SvxExternProtoDeclaration& declaration : aDeclarations)
    {
        CvxExternProtoHandler* pHandler = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_apHandlers.push_back(std::make_unique<CvxExternProtoHandler>(declaration, world));
            pHandler = m_apHandlers.back().get();
        }
        pHandler->Start();
    }
}

int32_t CvxExternProtoList::Collect()
{
    std::vector<std::unique_ptr<CvxExternProtoHandler>> apDone;
    int32_t cPending = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto itKeep = std::stable_partition(m_apHandlers.begin(), m_apHandlers.end(),
                                            [](const std::unique_ptr<CvxExternProtoHandler>& p)
                                            { return !p->fDone(); });
        std::move(itKeep, m_apHandlers.end(), std::back_inserter(apDone));
        m_apHandlers.erase(itKeep, m_apHandlers.end());
        cPending = static_cast<int32_t>(m_apHandlers.size());
    }
    // Outside the lock: a handler's destructor waits for a callback of its own that runs now.
    apDone.clear();
    return cPending;
}

bool CvxExternProtoList::WaitAndCollect(int32_t iMilliseconds)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cvDone.wait_for(lock, std::chrono::milliseconds(iMilliseconds),
                          [this]
                          {
                              return std::all_of(m_apHandlers.begin(), m_apHandlers.end(),
                                                 [](const std::unique_ptr<CvxExternProtoHandler>& p)
                                                 { return p->fDone(); });
                          });
    }
    return Collect() == 0;
}

void CvxExternProtoList::SettleLocked(CvxExternProtoHandler& handler)
{
    if (handler.m_fFinished && handler.m_cBusy == 0)
        handler.m_fDone.store(true, std::memory_order_release);
    m_cvDone.notify_all();
}

bool CvxExternProtoList::Shutdown(int32_t iMilliseconds)
{
    const int32_t cPending = Collect();
    if (cPending == 0)
        return true;
    CvxCore::Diagnostic(CvxString(u"-- Waiting for ") + CvxString(cPending, evxBaseDecimal) +
                        CvxString(u" EXTERNPROTO loads before the VRML reader goes."));
    if (WaitAndCollect(iMilliseconds))
        return true;
    // Every handler left is marked withdrawn in one hold of the lock, so none starts a call afterwards. The
    // idle ones (waiting for a fetch) are withdrawn at once, latest first: a library's own declarations come
    // after the one that fetched it, and giving their loads back ends that one's wait for them.
    std::vector<CvxExternProtoHandler*> apIdle;
    std::vector<CvxExternProtoHandler*> apBusy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_apHandlers.rbegin(); it != m_apHandlers.rend(); ++it)
        {
            CvxExternProtoHandler& handler = **it;
            if (handler.fDone())
                continue;
            handler.m_fWithdrawn = true;
            (handler.m_cBusy == 0 ? apIdle : apBusy).push_back(&handler);
        }
    }
    auto withdraw = [this](CvxExternProtoHandler& handler)
    {
        handler.Withdraw();
        std::lock_guard<std::mutex> lock(m_mutex);
        handler.m_fFinished = true;
        SettleLocked(handler);
    };
    for (CvxExternProtoHandler* pHandler : apIdle)
        withdraw(*pHandler);
    // The calls still running end by themselves (a withdrawn handler fetches nothing more).
    std::vector<CvxExternProtoHandler*> apStuck;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cvDone.wait_for(lock, std::chrono::milliseconds(iMilliseconds),
                          [&]
                          {
                              return std::all_of(apBusy.begin(), apBusy.end(),
                                                 [](const CvxExternProtoHandler* p)
                                                 { return p->m_cBusy == 0; });
                          });
        for (CvxExternProtoHandler* pHandler : apBusy)
            if (pHandler->m_cBusy > 0)
                apStuck.push_back(pHandler);
    }
    for (CvxExternProtoHandler* pHandler : apBusy)
        if (std::find(apStuck.begin(), apStuck.end(), pHandler) == apStuck.end() && !pHandler->fDone())
            withdraw(*pHandler);
    if (!apStuck.empty())
    {
        // Left running, as any thread that does not stop in time is: the list lets go of them.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& pHandler : m_apHandlers)
            if (std::find(apStuck.begin(), apStuck.end(), pHandler.get()) != apStuck.end())
            {
                ReportLoadFailure(CvxString(u"EXTERNPROTO loading did not stop in time : ") +
                                  pHandler->m_strName);
                static_cast<void>(pHandler.release());
            }
        m_apHandlers.erase(std::remove(m_apHandlers.begin(), m_apHandlers.end(), nullptr),
                           m_apHandlers.end());
    }
    return Collect() == 0;
}

} // namespace Quillomere
