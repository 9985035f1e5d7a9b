// EXTERNPROTO loading: the handlers, their shared fetches, the interface check, binding and rebinding.
#include "externproto.h"

#include "vrmlparser.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/io/archive.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

#include <algorithm>
#include <chrono>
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

CvxAttrEventInfo* EventInfo(CvxEntity* pEntity)
{
    if (pEntity == nullptr)
        return nullptr;
    return dynamic_cast<CvxAttrEventInfo*>(pEntity->FindAttributeType(CvxAttrEventInfo::TypeID()));
}

CvxWorld* FindWorld(int32_t idWorld)
{
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    return pUniverse != nullptr ? pUniverse->FindWorld(idWorld) : nullptr;
}

// A renumbered copy of the entity's subtree in the world (whose write lock the caller holds).
CvxEntity* CopyInto(CvxEntity& source, CvxWorld& world)
{
    CvxRenumber renumber;
    CvxRegistryWriteLock registryLock(CvxCore::pRegistry());
    CvxEntity* pCopy = source.DuplicateEntity(renumber, &world);
    pCopy->RenumberAll(renumber);
    if (pCopy->World() != &world)
        pCopy->ChangeWorld(&world);
    return pCopy;
}

// The instance's events reach the copy's events of the same name, the copy's eventOuts come out of the
// instance's, and the copy starts from the instance's field values.
void WireByName(CvxWorld& world, CvxEntity& instance, CvxEntity& copy)
{
    CvxAttrEventInfo* pInstance = EventInfo(&instance);
    CvxAttrEventInfo* pCopy = EventInfo(&copy);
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
        if (CvxVRMLEvent* pField = pCopy->FindField(strName))
            pField->ForceSetValue(pEvent, &world, 0);
        else if (CvxVRMLEvent* pExposed = pCopy->FindExposedField(strName))
            pExposed->ForceSetValue(pEvent, &world, 0);
        if (CvxVRMLEvent* pIn = pCopy->FindEventIn(strName))
            pEvent->AddDestination(copy.ID(), pIn->PublicID());
        if (CvxVRMLEvent* pOut = pCopy->FindEventOut(strName))
            pOut->AddDestination(instance.ID(), pEvent->PublicID());
    }
}

} // namespace

// ---- the handler ------------------------------------------------------------------------------------------

CvxExternProtoHandler::CvxExternProtoHandler(const SvxExternProtoDeclaration& declaration, CvxWorld& world)
    : m_strName(declaration.strName), m_idStub(declaration.idStub), m_idWorld(world.ID()),
      m_aidInstances(declaration.aInstances), m_astrChain(t_astrReading),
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

void CvxExternProtoHandler::Start()
{
    CvxWorld* pWorld = FindWorld(m_idWorld);
    if (pWorld == nullptr || m_aURLs.empty())
    {
        Finish(evxFailed);
        return;
    }
    m_pending.Take(*pWorld);
    m_eState.store(evxFetching, std::memory_order_release);
    m_iURL = 0;
    if (!RequestFrom(*pWorld))
        Finish(evxFailed);
}

bool CvxExternProtoHandler::RequestFrom(CvxWorld& world)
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
        m_request.Start(this, &world, CvxArchiveDescriptionInput::TypeFromExtension(strPath), url,
                        m_pFileReady.get(), m_pWorldReady.get());
        return true;
    }
    return false;
}

EvxFunctor CvxExternProtoHandler::OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld)
{
    // The library's own EXTERNPROTOs are declared during this read and inherit the chain.
    CvxReadingScope scope(m_astrChain, m_request.Key());
    return TvxOnFileReady(ready, pWorld, Book(), m_request.Key(), &ReadFetchedWorld);
}

EvxFunctor CvxExternProtoHandler::OnWorldReady(CvxWorld*& pWorld, int32_t&)
{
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
    CvxWorld* pWorld = FindWorld(m_idWorld);
    ++m_iURL;
    if (pWorld == nullptr || !RequestFrom(*pWorld))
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
        return dynamic_cast<CvxEntity*>(pRoot->Child());
    for (const CvxDAGChildLink* pLink : pRoot->ChildLinks())
    {
        auto* pEntity = dynamic_cast<CvxEntity*>(pLink->Child());
        if (pEntity != nullptr && pEntity->strName() == strFragment)
            return pEntity;
    }
    return nullptr;
}

bool CvxExternProtoHandler::CheckInterface(CvxEntity& stub, CvxEntity& definition) const
{
    CvxAttrEventInfo* pDeclared = EventInfo(&stub);
    if (pDeclared == nullptr)
        return true;
    CvxAttrEventInfo* pDefined = EventInfo(&definition);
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
    {
        CvxWriteLock lock(&pWorld->Lock());
        CvxEntity* pStub = pWorld->FindEntity(m_idStub.ID());
        if (pStub == nullptr || pStub->strName() != m_strName)
            return EvxBind::notFound;
        {
            CvxReadLock fetchedLock(&fetched.Lock());
            if (!CheckInterface(*pStub, *pDefinition))
                return EvxBind::mismatch;
            pCopy = CopyInto(*pDefinition, *pWorld);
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
        RebindInstances(*pWorld, *pCopy);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idStub = CvxEntityID();
    m_idDefinition = pCopy->EntityID();
    return EvxBind::bound;
}

void CvxExternProtoHandler::RebindInstances(CvxWorld& world, CvxEntity& definition)
{
    for (const CvxEntityID& id : m_aidInstances)
    {
        CvxEntity* pInstance = world.FindEntity(id.ID());
        if (pInstance == nullptr)
            continue;
        CvxEntity* pCopy = CopyInto(definition, world);
        pCopy->LinkLastChild(pInstance);
        WireByName(world, *pInstance, *pCopy);
    }
    m_aidInstances.clear();
}

void CvxExternProtoHandler::Finish(EvxState eState)
{
    m_eState.store(eState, std::memory_order_release);
    m_pending.Release(false);
    // Last: from here on the list may delete the handler.
    m_fDone.store(true, std::memory_order_release);
    CvxExternProtoList::Instance().NotifyDone();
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

void CvxExternProtoList::NotifyDone()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cvDone.notify_all();
}

} // namespace Quillomere
