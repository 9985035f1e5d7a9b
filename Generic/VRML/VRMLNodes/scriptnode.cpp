// The Script node's host: back ends and their registry entries, and the attribute that runs a node's script
// through one.
#include "VRMLNodes/scriptnode.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/nodedescription.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/base/exception.h"
#include "Core/io/fetch.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/interface.h"
#include "Core/model/propconverters.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

namespace Quillomere
{

namespace
{

constexpr const char* kImplementorPath = RegistryPaths::Narrow::kImplExecutableVRMLScriptNode;
// The most URLs a node takes through its property.
constexpr int32_t kMaxURLs = int32_t(1) << 16;
// A script that does not run is a warning: the rest of the world works without it.
constexpr int32_t kNoBackEndWarning = 10000;
// A script that failed as it started is an error of the script's.
constexpr int32_t kScriptFailedError = 20000;

// The script symbols as found; -1 (no symbol has it) for one not found.
enum EvxScriptSymbol : int32_t
{
    evxEventsProcessed = 0,
    evxShutdown = 1,
    evxInit = 2,
    // What the browser's change lists send for a start.
    evxInitialize = 3,
};
constexpr const char16_t* kScriptSymbolNames[] = {u"eventsProcessed", u"shutdown", u"init", u"initialize"};
std::atomic<int32_t> s_aidScriptSymbols[] = {-1, -1, -1, -1};

bool IsSymbol(EvxScriptSymbol e, int32_t id) noexcept
{
    const int32_t idSymbol = s_aidScriptSymbols[e].load(std::memory_order_relaxed);
    return idSymbol >= 0 && idSymbol == id;
}

// The private symbols the nodes made, deleted with the description: nodes of several worlds may make them.
std::mutex s_privateLock;
std::vector<CvxRegistrySymbol*> s_apPrivateSymbols;

// The private symbol of an event: "[" + the name of its symbol + "]" with the same signature, found or made;
// -1 when the event's own symbol is not registered.
int32_t PrivateSymbol(const CvxVRMLEvent& event)
{
    const CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::Find(event.PublicID());
    if (pSymbol == nullptr)
        return -1;
    const CvxString strName = CvxString(u"[") + pSymbol->strSymbolName() + CvxString(u"]");
    CvxRegistrySymbol* pCreated = nullptr;
    const CvxRegistrySymbol* pPrivate =
        CvxRegistrySymbol::CreateOrFind(strName, pSymbol->strName(), pVRMLNodesModule(), &pCreated);
    if (pCreated != nullptr)
    {
        const std::lock_guard<std::mutex> hold(s_privateLock);
        s_apPrivateSymbols.push_back(pCreated);
    }
    return pPrivate->ID();
}

// The back-end entry for a MIME type's factory, or null.
PvxScriptInterfaceFactory FindFactory(const CvxString& strMIMEType)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr || strMIMEType.Length() == 0)
        return nullptr;
    CvxRegistryReadLock lock(pRegistry);
    const auto* pEntry = dynamic_cast<const CvxScriptInterfaceDescription*>(
        pRegistry->Find(CvxScriptInterfaceDescription::strPathPrefix() + strMIMEType));
    return pEntry != nullptr ? pEntry->pfnFactory() : nullptr;
}

} // namespace

// ---- back ends --------------------------------------------------------------------------------------------

CvxScriptInterface::~CvxScriptInterface() = default;

const CvxConstantString& CvxScriptInterfaceDescription::strPathPrefix() noexcept
{
    static const CvxConstantString s_strPrefix(RegistryPaths::kVrmlScriptInterfacesPrefix);
    return s_strPrefix;
}

CvxScriptInterfaceDescription::CvxScriptInterfaceDescription(const CvxConstantString& strPath,
                                                             PvxScriptInterfaceFactory pfnFactory,
                                                             CvxModule* pModule, CvxWorld* pWorld)
    : CvxRegistryEntry(strPath, pModule, pWorld), m_pfnFactory(pfnFactory)
{
    CvxRegistryConstruction<CvxScriptInterfaceDescription>::Complete();
}

CvxScriptInterfaceDescription::~CvxScriptInterfaceDescription()
{
    Withdraw();
}

CvxScriptInterface* CvxScriptInterfaceDescription::Create(CvxURLBuffer* pBuffer, CvxEntity* pEntity) const
{
    if (m_pfnFactory == nullptr)
    {
        delete pBuffer;
        return nullptr;
    }
    return m_pfnFactory(pBuffer, pEntity);
}

// ---- the attribute ----------------------------------------------------------------------------------------

// "URL" (index -1 the count; an index out of range is ignored) and "NodeEntity"; every write of "URL" stops
// a started script first, so that its next start maps its events afresh.
template <>
struct TvxPropertyRows<CvxAttrScriptNode>
{
    using C = CvxAttrScriptNode;
    struct CvxURLs : CvxElements
    {
        static void Set(C& node, CvxContiguousArray<CvxString>& astr, const int32_t* pPath,
                        const CvxPropertyValue& value)
        {
            if (pPath[1] == -1)
                astr.SetCount(CheckedCount(value.Int(), C::kPropIDURL, kVRMLNoType, kMaxURLs));
            else if (CvxString* pURL = astr.pAt(pPath[1]))
                *pURL = value.String();
            node.URLChanged();
        }
    };
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"URL", C::kPropIDURL, evxPropString | evxPropArray, evxUsageAll, 0,
         Bind<C, CvxURLs, &C::m_astrURLs>()},
        {"NodeEntity", C::kPropIDNodeEntity, evxPropEntityRef, evxUsageAll, 1,
         Bind<C, CvxInOwnWorld, &C::m_idNodeEntity>()},
    };
};

const SvxAttributeTable CvxAttrScriptNode::kTable = AttributeTable<TvxPropertyRows<CvxAttrScriptNode>::kRows>(
    RegistryPaths::Narrow::kAttrExecutableVRMLScriptNode, "ScriptNode", "ScriptNode");

CvxAttrScriptNode::CvxAttrScriptNode(CvxEntity* pOwner) : TvxAttributeKind(pOwner)
{
    LinkToEntity();
}

CvxAttrScriptNode::CvxAttrScriptNode(const CvxAttrScriptNode& a)
    : TvxAttributeKind(a), m_astrURLs(a.m_astrURLs), m_idNodeEntity(a.m_idNodeEntity)
{
}

CvxAttrScriptNode::~CvxAttrScriptNode()
{
    // The node's entity may be half taken apart by now: the back end is told, the event table is left alone
    // (its destinations to this entity find no script attribute any more).
    if (m_fStarted != 0 && m_pBackEnd != nullptr)
        m_pBackEnd->Shutdown();
    m_pBackEnd.reset();
}

void CvxAttrScriptNode::RegisterDescription(CvxModule* pModule)
{
    RegisterTable(pModule);
    AddImplementor<CvxExecutableInterface>(pModule, CvxString(kImplementorPath));
}

void CvxAttrScriptNode::RemoveDescription()
{
    {
        const std::lock_guard<std::mutex> hold(s_privateLock);
        if (CvxCore::pRegistry() != nullptr)
            for (CvxRegistrySymbol* pSymbol : s_apPrivateSymbols)
                delete pSymbol;
        s_apPrivateSymbols.clear();
    }
    RemoveAttributeDescriptionAt(kTable.pszPath);
    RemoveImplementorAt(kImplementorPath);
}

void CvxAttrScriptNode::AcquireSymbols()
{
    for (int32_t i = 0; i < 4; ++i)
    {
        const CvxRegistrySymbol* pSymbol =
            CvxRegistrySymbol::Find(CvxString(kScriptSymbolNames[i]), CvxString(u"()v"));
        s_aidScriptSymbols[i].store(pSymbol != nullptr ? pSymbol->ID() : -1, std::memory_order_relaxed);
    }
}

CvxFunctorTyped* CvxAttrScriptNode::CreateFunctorExecutable(EvxFunctor (*pfnCallback)(CvxExecutableInterface*,
                                                                                      CvxProcessor*),
                                                            CvxProcessor* pProcessor)
{
    return CvxFunctorInterface<CvxExecutableInterface, CvxAttrScriptNode>::Create(pfnCallback, pProcessor);
}

CvxExecutableInterface* CvxAttrScriptNode::CastToExecutable(CvxAttribute* pAttribute)
{
    return TvxCastToInterface<CvxExecutableInterface, CvxAttrScriptNode>(pAttribute);
}

// ---- start and stop ---------------------------------------------------------------------------------------

bool CvxAttrScriptNode::MakeBackEnd()
{
    const CvxWorld* pWorld = World();
    const CvxString strBase =
        pWorld != nullptr && pWorld->pFileInfo() != nullptr ? pWorld->pFileInfo()->strURL() : CvxString();
    // The script languages that no binding takes, for the one warning that the script does not run.
    CvxString strUntaken;
    for (int32_t i = 0; i < m_astrURLs.Count(); ++i)
    {
        // A URL that cannot be fetched or made into a back end leaves the next one to try.
        try
        {
            auto pURL = std::make_unique<CvxURL>(m_astrURLs.Data()[i], strBase);
            const CvxString strMIMEType = pURL->GetMIMEType();
            const PvxScriptInterfaceFactory pfnFactory = FindFactory(strMIMEType);
            if (pfnFactory == nullptr)
            {
                const CvxString strType = strMIMEType.Length() > 0 ? strMIMEType : CvxString(u"unknown");
                strUntaken = strUntaken.Length() > 0 ? strUntaken + CvxString(u", ") + strType : strType;
                continue;
            }
            CvxScriptInterface* pBackEnd = pfnFactory(pURL->GetIBuffer(), Entity());
            if (pBackEnd == nullptr)
                continue;
            m_pBackEnd.reset(pBackEnd);
            m_pScriptURL = std::move(pURL);
            return true;
        }
        catch (const XvxException&)
        {
        }
        catch (const std::exception&)
        {
        }
    }
    if (!m_fNoBackEndSaid && strUntaken.Length() > 0)
    {
        m_fNoBackEndSaid = true;
        if (CvxErrorInterface* pErrors = CvxCore::parcError())
            pErrors->WriteError(0, kNoBackEndWarning,
                                CvxString(u"Script not run: no script engine takes ") + strUntaken);
    }
    return false;
}

CvxAttrEventInfo* CvxAttrScriptNode::NodeTable() const
{
    const CvxWorld* pWorld = World();
    const CvxEntity* pNode = pWorld != nullptr ? pWorld->FindEntity(m_idNodeEntity) : nullptr;
    return pNode != nullptr && CvxAttrEventInfo::TypeID() > 0 ? CvxAttrEventInfo::FindOn(pNode) : nullptr;
}

void CvxAttrScriptNode::MapEvents(CvxAttrEventInfo& table)
{
    const int32_t idSelf = Entity() != nullptr ? Entity()->ID() : 0;
    for (int32_t i = 0; i < table.cElements(); ++i)
    {
        CvxVRMLEvent* pEvent = table.apEvents().Data()[i];
        if (pEvent == nullptr)
            continue;
        const int32_t iIndex = m_pBackEnd->AddEvent(pEvent);
        if (iIndex < 0)
            continue;
        const int32_t idPrivate = PrivateSymbol(*pEvent);
        if (idPrivate < 0)
            continue;
        m_aMap[m_aMap.Count()] = SvxEventIDPair{pEvent->PublicID(), idPrivate, iIndex};
        pEvent->AddDestination(idSelf, idPrivate);
    }
}

int32_t CvxAttrScriptNode::Start()
{
    if (m_fStarted != 0)
        return 0;
    // A script's initialize works on the browser's world (it may add nodes to it): a node read while the
    // browser has none waits until a world is bound.
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    m_fAwaitingWorld = pBrowser != nullptr && pBrowser->pwldBrowsing() == nullptr;
    if (m_fAwaitingWorld)
        return 0;
    if (m_pBackEnd == nullptr && !MakeBackEnd())
        return 0;
    if (CvxAttrEventInfo* pTable = NodeTable())
        MapEvents(*pTable);
    // The events are mapped: the node counts as started whatever the script's start did, so that a stop
    // takes the mapping away again. A script whose start fails must not end the world's load with it.
    m_fStarted = 1;
    try
    {
        return m_pBackEnd->Initialise();
    }
    catch (const XvxException& x)
    {
        if (CvxErrorInterface* pErrors = CvxCore::parcError())
            pErrors->WriteError(0, kScriptFailedError, x.strDescription());
        return 0;
    }
}

void CvxAttrScriptNode::StartAwaiting(CvxWorld& world)
{
    // A script's start may add attributes: the count is read every time.
    for (int32_t id = 1; id < world.cAttributeSlots(); ++id)
        if (auto* pNode = dynamic_cast<CvxAttrScriptNode*>(world.FindAttribute(id)))
            if (pNode->m_fAwaitingWorld)
                pNode->Start();
}

void CvxAttrScriptNode::ShutDown()
{
    m_fAwaitingWorld = false;
    if (m_fStarted == 0)
        return;
    m_fStarted = 0;
    m_pBackEnd->Shutdown();
    if (m_aMap.Count() > 0)
    {
        const int32_t idSelf = Entity() != nullptr ? Entity()->ID() : 0;
        if (CvxAttrEventInfo* pTable = NodeTable())
            for (int32_t i = m_aMap.Count() - 1; i >= 0; --i)
            {
                const SvxEventIDPair& entry = m_aMap.Data()[i];
                if (CvxVRMLEvent* pEvent = pTable->FindEvent(entry.idPublic))
                    pEvent->DeleteDestination(idSelf, entry.idPrivate);
            }
        m_aMap.SetCount(0);
    }
}

// ---- the executable interface -----------------------------------------------------------------------------

const SvxEventIDPair* CvxAttrScriptNode::FindPrivate(int32_t idPrivate) const noexcept
{
    for (int32_t i = 0; i < m_aMap.Count(); ++i)
        if (m_aMap.Data()[i].idPrivate == idPrivate)
            return &m_aMap.Data()[i];
    return nullptr;
}

void CvxAttrScriptNode::Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime,
                                CvxContextInterface*)
{
    if (IsSymbol(evxInit, idPublic) || IsSymbol(evxInitialize, idPublic))
    {
        Start();
        return;
    }
    if (IsSymbol(evxShutdown, idPublic))
    {
        ShutDown();
        return;
    }
    if (m_pBackEnd == nullptr)
        return;
    if (IsSymbol(evxEventsProcessed, idPublic))
    {
        m_pBackEnd->EventsProcessed();
        return;
    }
    const SvxEventIDPair* pEntry = FindPrivate(idPublic);
    if (pEntry == nullptr)
        return;
    const int32_t idEvent = pEntry->idPublic;
    m_pBackEnd->ProcessEvent(pEntry->iIndex, pValue, cSize, dTime);
    // The delivery's reference is the receiver's to release; the event holds its own.
    CvxAttrEventInfo* pTable = NodeTable();
    CvxVRMLEvent* pEvent = pTable != nullptr ? pTable->FindEvent(idEvent) : nullptr;
    if (pEvent != nullptr && pValue != nullptr && cSize == VRMLValueSize(pEvent->EventType()))
        pEvent->DestroyValue(pValue, cSize);
}

int32_t CvxAttrScriptNode::Exists(int32_t idPublic, CvxContextInterface*)
{
    for (int32_t e = evxEventsProcessed; e <= evxInitialize; ++e)
        if (IsSymbol(static_cast<EvxScriptSymbol>(e), idPublic))
            return 1;
    return FindPrivate(idPublic) != nullptr ? 1 : 0;
}

// ---- properties and renumbering ---------------------------------------------------------------------------

void CvxAttrScriptNode::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    int32_t id = 0;
    renumber.RenumberAttributeID(m_idNodeEntity, id);
    m_idNodeEntity = id;
    for (int32_t i = m_aMap.Count() - 1; i >= 0; --i)
    {
        SvxEventIDPair& entry = m_aMap.Data()[i];
        renumber.RenumberPublicSymID(entry.idPublic, id);
        entry.idPublic = id;
        renumber.RenumberPublicSymID(entry.idPrivate, id);
        entry.idPrivate = id;
    }
    if (m_pBackEnd != nullptr)
        m_pBackEnd->Renumber(renumber);
}

void CvxAttrScriptNode::URLChanged()
{
    // Mapped again at the next start, the events would otherwise take a second private destination each.
    ShutDown();
}

} // namespace Quillomere
