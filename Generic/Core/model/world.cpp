// CvxWorld: construction and tear-down, named roots, the attribute table, renaming, merging, walks over the
// attributes, and the world's module tree.
#include "Core/model/world.h"
#include "Core/model/registrypaths.h"

#include "Core/base/exception.h"
#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/entitycast.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/poi.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/renumber.h"
#include "Core/model/universe.h"

namespace Quillomere
{

namespace
{

// The five points, in the order they are created; the index is the slot in CvxWorld::m_apPoints.
constexpr const char* kPointNames[5] = {"OnCreate", "OnInit", "OnExit", "OnDestroy", "OnUpdate"};
enum EvxWorldPoint : int32_t
{
    evxOnCreate = 0,
    evxOnInit = 1,
    evxOnExit = 2,
    evxOnDestroy = 3,
    evxOnUpdate = 4,
};

const char16_t kModuleRootName[] = u"Global module list";

// Raises a point with the world; a missing point raises nothing.
void RaiseWith(CvxWorld::CvxPoint* pPoint, CvxWorld* pWorld)
{
    if (pPoint == nullptr)
        return;
    CvxWorld* pArgument = pWorld;
    int32_t iResult = 0;
    pPoint->Raise(pArgument, iResult);
}

CvxWorld::CvxPoint* FindSystemPoint(const char16_t* pszPath)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return nullptr;
    return pRegistry->FindAs<CvxWorld::CvxPoint>(CvxString(pszPath));
}

// Takes an entry and everything below it out of the registry and deletes it.
void DestroyEntry(CvxRegistryEntry*& pEntry) noexcept
{
    if (pEntry == nullptr)
        return;
    pEntry->Destroy();
    pEntry->UnLink();
    delete pEntry;
    pEntry = nullptr;
}

// The code of an entry that reports an exception (an error, not a warning).
constexpr int32_t kExceptionCode = 30000;

// Reports a failure that nobody can be handed to: a world deleted with a plain delete.
void ReportFailure(const std::exception_ptr& pFailure) noexcept
{
    CvxErrorInterface* pErrors = CvxCore::parcError();
    if (pErrors == nullptr || !pFailure)
        return;
    try
    {
        std::rethrow_exception(pFailure);
    }
    catch (const XvxException& x)
    {
        pErrors->WriteError(0, kExceptionCode,
                            CvxString("Exception while deleting a world: ") + x.FileName() + CvxString("(") +
                                CvxString(x.Line(), evxBaseDecimal) + CvxString(") ") + x.strDescription());
    }
    catch (...)
    {
        pErrors->WriteError(0, kExceptionCode, CvxString("Exception while deleting a world"));
    }
}

// The name entry of a world made without a name: "Unnamed" and its ID, or, when a world read from a file
// carries that name already (files keep the names worlds were written under), the first free "[n]" form.
CvxRegistryEntry* NewUnnamedEntry(int32_t id, CvxWorld* pWorld)
{
    const CvxString strBase = CvxString(RegistryPaths::kWorldUnnamedPrefix) + CvxString(id, evxBaseDecimal);
    for (int32_t n = 1;; ++n)
    {
        const CvxString strPath =
            n == 1 ? strBase : strBase + CvxString(u"[") + CvxString(n, evxBaseDecimal) + CvxString(u"]");
        try
        {
            return new CvxRegistryEntry(strPath, nullptr, pWorld);
        }
        catch (const XvxRegistry&)
        {
            if (n == INT32_MAX)
                throw;
        }
    }
}

} // namespace

// --- construction and tear-down ----------------------------------------------------------------------------

CvxWorld::CvxWorld(const CvxConstantString& strName)
    : m_id(0), m_pFileInfo(nullptr), m_prentName(nullptr), m_prentAttrNames(nullptr), m_idNextAttribute(1),
      m_pentRoot(nullptr), m_plmodRoot(nullptr), m_dStartTime(CvxCore::GetSystemTime()),
      m_cModifiers(0), m_apPoints{}, m_bRegistered(false), m_bTornDown(false)
{
    CvxUniverse& universe = CvxCore::Universe();
    m_plmodRoot = new CvxLoadModuleAll(CvxString(kModuleRootName));
    m_id = universe.GetWorldID();
    try
    {
        if (strName.Length() > 0)
            m_prentName =
                new CvxRegistryEntry(CvxString(RegistryPaths::kWorldPrefix) + strName, nullptr, this);
        else
            m_prentName = NewUnnamedEntry(m_id, this);
        m_prentAttrNames = new CvxRegistryEntry(m_prentName, CvxString(u"AttributeNames"), nullptr, this);
        m_pentRoot = new CvxEntity(this);

        const CvxString strPoints = m_prentName->strFullName() + CvxString(u"/POI/World/");
        for (int32_t i = 0; i < 5; ++i)
            m_apPoints[i] = new CvxPoint(strPoints + CvxString(kPointNames[i]), nullptr, this);

        // The system world is built before the system point exists and announces nothing.
        if (CvxCore::pwldSystem() != nullptr)
            RaiseWith(FindSystemPoint(SystemPoints::kOnWorldCreate), this);
    }
    catch (...)
    {
        // Handlers that ran before the failure have seen the world: they hear of its end as well.
        if (m_pentRoot != nullptr && CvxCore::pwldSystem() != nullptr)
        {
            try
            {
                RaiseWith(FindSystemPoint(SystemPoints::kOnWorldDestroy), this);
            }
            catch (...)
            {
            }
        }
        ReleaseMembers();
        throw;
    }
    universe.RegisterWorld(this);
    m_bRegistered = true;
}

CvxWorld::~CvxWorld()
{
    TearDown();
    if (m_pFailure)
        ReportFailure(m_pFailure);
}

void CvxWorld::Delete(CvxWorld* pWorld)
{
    if (pWorld == nullptr)
        return;
    pWorld->TearDown();
    std::exception_ptr pFailure = pWorld->m_pFailure;
    pWorld->m_pFailure = nullptr;
    delete pWorld;
    if (pFailure)
        std::rethrow_exception(pFailure);
}

void CvxWorld::Attempt(void (*pfnStep)(CvxWorld*)) noexcept
{
    try
    {
        pfnStep(this);
    }
    catch (...)
    {
        if (!m_pFailure)
            m_pFailure = std::current_exception();
    }
}

void CvxWorld::TearDown() noexcept
{
    if (m_bTornDown)
        return;
    m_bTornDown = true;

    // Each step runs whatever the ones before it did, so that nothing of the world outlives it.
    Attempt([](CvxWorld* w) { RaiseWith(w->pOnExit(), w); });
    Attempt([](CvxWorld* w) { w->ShutDown(); });
    Attempt([](CvxWorld* w) { RaiseWith(w->pOnDestroy(), w); });
    Attempt([](CvxWorld* w) { w->ReleaseModulesResources(); });
    Attempt([](CvxWorld* w) { w->FreeModulesResources(); });
    Attempt(
        [](CvxWorld* w)
        {
            CvxEntity* pRoot = w->m_pentRoot;
            w->m_pentRoot = nullptr;
            w->m_fDeletingEntities = true;
            delete pRoot;
            // Entities below no parent (nodes a reader made and never placed, say) are the world's as well.
            for (int32_t id = w->m_apAttributes.Count() - 1; id > 0; --id)
            {
                CvxEntity* pEntity = id < w->m_apAttributes.Count() ? w->FindEntity(id) : nullptr;
                if (pEntity != nullptr && pEntity->cParents() == 0)
                    delete pEntity;
            }
            w->m_fDeletingEntities = false;
        });
    Attempt([](CvxWorld* w) { DestroyEntry(w->m_prentAttrNames); });
    // What the world's modules made goes before the modules do: their code may be unmapped with them.
    Attempt([](CvxWorld* w) { w->SetFileInfo(nullptr); });
    Attempt([](CvxWorld* w) { w->UnloadModules(); });
    Attempt(
        [](CvxWorld* w)
        {
            if (CvxCore::pwldSystem() != nullptr)
                RaiseWith(FindSystemPoint(SystemPoints::kOnWorldDestroy), w);
        });
    if (m_bRegistered)
    {
        if (CvxUniverse* pUniverse = CvxCore::pUniverse())
            pUniverse->UnRegisterWorld(this);
        m_bRegistered = false;
    }
    ReleaseMembers();
}

void CvxWorld::ReleaseMembers() noexcept
{
    for (CvxPoint*& pPoint : m_apPoints)
    {
        delete pPoint;
        pPoint = nullptr;
    }
    delete m_pFileInfo;
    m_pFileInfo = nullptr;
    if (m_pentRoot != nullptr)
    {
        delete m_pentRoot;
        m_pentRoot = nullptr;
    }
    DestroyEntry(m_prentAttrNames);
    DestroyEntry(m_prentName);
    // The tree's nodes take back whatever they still hold.
    delete m_plmodRoot;
    m_plmodRoot = nullptr;
}

// --- names -------------------------------------------------------------------------------------------------

const CvxString& CvxWorld::strName() const
{
    static const CvxString s_strNone;
    return m_prentName != nullptr ? m_prentName->strName() : s_strNone;
}

void CvxWorld::RenameEntry(const CvxConstantString& strName)
{
    m_prentName->SetstrName(strName);
}

void CvxWorld::SetstrName(const CvxConstantString& strName)
{
    if (m_prentName == nullptr)
        return;
    CvxRegistry& registry = CvxCore::Registry();
    // The choice and the rename are one step for other threads that name worlds.
    CvxRegistryWriteLock lock(&registry);
    // A name is free when nothing is registered at "World/" + name, or only this world itself.
    auto fFree = [&](const CvxConstantString& strCandidate)
    {
        CvxRegistryEntry* pEntry = registry.Find(CvxString(RegistryPaths::kWorldPrefix) + strCandidate);
        return pEntry == nullptr || pEntry == m_prentName;
    };

    CvxString strWanted(strName);
    if (strWanted.Length() == 0)
        strWanted = CvxString(u"Unnamed") + CvxString(m_id, evxBaseDecimal);
    if (fFree(strWanted))
    {
        RenameEntry(strWanted);
        return;
    }
    const int32_t iBracket = strWanted.FindRChar(u'[');
    // A name that is all suffix ("[3]") keeps it: an empty base would name no world.
    const CvxString strBase = iBracket > 0 ? strWanted.Extract(0, iBracket - 1) : strWanted;
    if (fFree(strBase))
    {
        RenameEntry(strBase);
        return;
    }
    for (int32_t n = 2;; ++n)
    {
        const CvxString strCandidate =
            strBase + CvxString(u"[") + CvxString(n, evxBaseDecimal) + CvxString(u"]");
        if (fFree(strCandidate))
        {
            RenameEntry(strCandidate);
            return;
        }
    }
}

const CvxString& CvxFileInfo::strURL() const
{
    static const CvxString s_strNone;
    return s_strNone;
}

CvxURLFileInfo::CvxURLFileInfo(const CvxConstantString& strURL) : m_strURL(strURL) {}

CvxURLFileInfo::~CvxURLFileInfo() = default;

const CvxString& CvxURLFileInfo::strURL() const
{
    return m_strURL;
}

void CvxWorld::SetFileInfo(CvxFileInfo* pInfo)
{
    if (pInfo == m_pFileInfo)
        return;
    delete m_pFileInfo;
    m_pFileInfo = pInfo;
}

// --- points ------------------------------------------------------------------------------------------------

CvxWorld::CvxPoint* CvxWorld::FindPoint(const char* pszName) const
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr || m_prentName == nullptr)
        return nullptr;
    CvxWorld* pThis = const_cast<CvxWorld*>(this);
    return dynamic_cast<CvxPoint*>(
        pRegistry->Find(CvxString(RegistryPaths::kPoiWorldPrefix) + CvxString(pszName), pThis));
}

CvxWorld::CvxPoint* CvxWorld::pOnCreate() const
{
    return FindPoint(kPointNames[evxOnCreate]);
}
CvxWorld::CvxPoint* CvxWorld::pOnInit() const
{
    return FindPoint(kPointNames[evxOnInit]);
}
CvxWorld::CvxPoint* CvxWorld::pOnExit() const
{
    return FindPoint(kPointNames[evxOnExit]);
}
CvxWorld::CvxPoint* CvxWorld::pOnDestroy() const
{
    return FindPoint(kPointNames[evxOnDestroy]);
}
CvxWorld::CvxPoint* CvxWorld::pOnUpdate() const
{
    return FindPoint(kPointNames[evxOnUpdate]);
}

// --- roots -------------------------------------------------------------------------------------------------

CvxChildIterator<CvxEntity> CvxWorld::RootEntities() const noexcept
{
    return CvxChildIterator<CvxEntity>(m_pentRoot);
}

CvxEntity* CvxWorld::pentRoot(const CvxConstantString& strName) const
{
    if (m_pentRoot == nullptr)
        return nullptr;
    CvxChildIterator<CvxEntity> it(m_pentRoot);
    for (CvxEntity* pEntity = it.This(); pEntity != nullptr; pEntity = it.Next())
    {
        if (pEntity->strName() == strName)
            return pEntity;
    }
    return nullptr;
}

void CvxWorld::AddRoot(CvxEntity* pEntity)
{
    if (pEntity != nullptr && m_pentRoot != nullptr)
        pEntity->LinkLastChild(m_pentRoot);
}

CvxEntity* CvxWorld::pentCreateRoot(const CvxConstantString& strName)
{
    CvxEntity* pEntity = pentRoot(strName);
    if (pEntity == nullptr)
    {
        pEntity = strName.Length() > 0 ? new CvxEntity(this, strName) : new CvxEntity(this);
        AddRoot(pEntity);
    }
    return pEntity;
}

#define VX_WORLD_NAMED_ROOT(Name, Text)                                                                      \
    CvxEntity* CvxWorld::pent##Name() const                                                                  \
    {                                                                                                        \
        return pentRoot(CvxString(Text));                                                                    \
    }                                                                                                        \
    CvxEntity* CvxWorld::pentCreate##Name()                                                                  \
    {                                                                                                        \
        return pentCreateRoot(CvxString(Text));                                                              \
    }
VX_WORLD_NAMED_ROOT(TemplateRoot, u"TEMPLATE_ROOT")
VX_WORLD_NAMED_ROOT(SceneRoot, u"SCENE_ROOT")
VX_WORLD_NAMED_ROOT(UIRoot, u"UI_ROOT")
VX_WORLD_NAMED_ROOT(MaterialRoot, u"MATERIAL_ROOT")
VX_WORLD_NAMED_ROOT(ImageRoot, u"IMAGE_ROOT")
VX_WORLD_NAMED_ROOT(SoundRoot, u"SOUND_ROOT")
#undef VX_WORLD_NAMED_ROOT

// --- attributes --------------------------------------------------------------------------------------------

void CvxWorld::RegisterAttribute(CvxAttribute* pAttribute)
{
    if (pAttribute == nullptr || pAttribute->ID() <= 0)
        return;
    const int32_t id = pAttribute->ID();
    const int32_t cOld = m_apAttributes.Count();
    if (id >= cOld)
    {
        m_apAttributes.SetCount(id + 1);
        // Slots that come back into the count may still hold what they held before the table shrank.
        for (int32_t i = cOld; i < id; ++i)
            m_apAttributes[i] = nullptr;
    }
    m_apAttributes[id] = pAttribute;
}

void CvxWorld::UnRegisterAttribute(CvxAttribute* pAttribute)
{
    if (pAttribute == nullptr)
        return;
    // Only the attribute's own slot is cleared: a stale ID must not take another attribute out of the table.
    CvxAttribute** ppSlot = pAttribute->ID() > 0 ? m_apAttributes.pAt(pAttribute->ID()) : nullptr;
    if (ppSlot != nullptr && *ppSlot == pAttribute)
        *ppSlot = nullptr;
    pAttribute->SetID(nullptr);
}

CvxAttribute* CvxWorld::FindAttribute(int32_t id) const noexcept
{
    CvxAttribute* const* ppSlot = m_apAttributes.pAt(id);
    return ppSlot != nullptr ? *ppSlot : nullptr;
}

CvxEntity* CvxWorld::FindEntity(int32_t id) const
{
    return EntityOf(FindAttribute(id));
}

CvxAttribute* CvxWorld::FindAttribute(int32_t id, int32_t idType) const
{
    CvxEntity* pEntity = FindEntity(id);
    return pEntity != nullptr ? pEntity->FindAttributeType(idType) : nullptr;
}

int32_t CvxWorld::FindID(const CvxConstantString& strName) const
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr || m_prentAttrNames == nullptr)
        return 0;
    const CvxRegistryName* pName =
        dynamic_cast<const CvxRegistryName*>(pRegistry->Find(strName, m_prentAttrNames));
    return pName != nullptr ? pName->ID() : 0;
}

CvxAttribute* CvxWorld::FindAttribute(const CvxConstantString& strName) const
{
    const int32_t id = FindID(strName);
    return id != 0 ? FindAttribute(id) : nullptr;
}

CvxEntity* CvxWorld::FindEntity(const CvxConstantString& strName) const
{
    const int32_t id = FindID(strName);
    return id != 0 ? FindEntity(id) : nullptr;
}

CvxAttributeDescription* CvxWorld::TranslateAttrID(int32_t idFile) const
{
    const CvxIDTranslate* pSlot = m_aAttrTranslate.pAt(idFile);
    CvxAttributeDescription* pDescription =
        pSlot != nullptr ? dynamic_cast<CvxAttributeDescription*>(pSlot->pDescription) : nullptr;
    if (pDescription == nullptr)
        VX_THROW(XvxException);
    return pDescription;
}

CvxAttributeComponentDescription* CvxWorld::TranslateAttributeComponentID(int32_t idFile) const
{
    const CvxIDTranslate* pSlot = m_aComponentTranslate.pAt(idFile);
    CvxAttributeComponentDescription* pDescription =
        pSlot != nullptr ? dynamic_cast<CvxAttributeComponentDescription*>(pSlot->pDescription) : nullptr;
    if (pDescription == nullptr)
        VX_THROW(XvxException);
    return pDescription;
}

// --- walks -------------------------------------------------------------------------------------------------

namespace
{

// Calls f on every entity below each root entity of the world, depth first, each shared entity once.
template <class F>
void ForEachEntity(const CvxWorld& world, F f)
{
    CvxChildIterator<CvxEntity> roots = world.RootEntities();
    for (CvxEntity* pRoot = roots.This(); pRoot != nullptr; pRoot = roots.Next())
    {
        IvxDepthFirstUnique walk(pRoot);
        for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
        {
            if (CvxEntity* pEntity = EntityOf(pNode))
                f(pEntity);
        }
    }
}

} // namespace

void CvxWorld::Initialize()
{
    m_dStartTime = CvxCore::GetSystemTime();
    ForEachEntity(*this, [](CvxEntity* pEntity) { pEntity->Initialize(); });
}

void CvxWorld::ShutDown()
{
    ForEachEntity(*this, [](CvxEntity* pEntity) { pEntity->ShutDown(); });
}

void CvxWorld::RebuildIndexInfo()
{
    // By index: filling one attribute's tables never adds attributes, but the count is read every time. The
    // entities are rebuilt together: one by one, each would rebuild every entity derived from it again, and a
    // chain of n derivations would be rebuilt n (n + 1) / 2 times.
    CvxContiguousGrowingArray<CvxEntity*> apEntities;
    for (int32_t id = 0; id < m_apAttributes.Count(); ++id)
    {
        CvxAttribute* pAttribute = m_apAttributes[id];
        if (CvxEntity* pEntity = EntityOf(pAttribute))
            apEntities.Push(pEntity);
        else if (pAttribute != nullptr)
            pAttribute->FillIndexInfo();
    }
    CvxEntity::RebuildIndexes(apEntities.Data(), apEntities.Count());
}

void CvxWorld::Renumber(const CvxRenumber& renumber)
{
    if (m_prentName != nullptr)
    {
        IvxDepthFirst walk(m_prentName);
        for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
        {
            if (CvxRegistryEntry* pEntry = dynamic_cast<CvxRegistryEntry*>(pNode))
                pEntry->Renumber(renumber);
        }
    }
    ForEachEntity(*this, [&](CvxEntity* pEntity) { pEntity->Renumber(renumber); });
}

void CvxWorld::EnsureCanonicalParentOrder()
{
    if (m_pentRoot != nullptr)
        m_pentRoot->EnsureCanonicalParentOrder(nullptr);
}

void CvxWorld::MergeWorld(CvxWorld* pSource)
{
    if (pSource == nullptr || pSource == this || pSource->m_pentRoot == nullptr || m_pentRoot == nullptr)
        return;
    CvxEntity* pSourceRoot = pSource->m_pentRoot;

    // Pairs of (source root, this world's root of the same name).
    CvxContiguousArray<CvxEntity*> apSource;
    CvxContiguousArray<CvxEntity*> apTarget;
    CvxChildIterator<CvxEntity> roots(pSourceRoot);
    for (CvxEntity* pRoot = roots.This(); pRoot != nullptr; pRoot = roots.Next())
    {
        const int32_t i = apSource.Count();
        apSource[i] = pRoot;
        apTarget[i] = pentCreateRoot(pRoot->strName());
    }

    pSourceRoot->ChangeWorld(this);

    for (int32_t i = 0; i < apSource.Count(); ++i)
    {
        apSource[i]->UnLink(pSourceRoot);
        apSource[i]->LinkLastChild(apTarget[i]);
    }

    // The source keeps its root entity: it goes back to the source's table, so that deleting either world
    // later never reaches into the other one.
    pSourceRoot->Reassign(this, pSource, nullptr);
    for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pSourceRoot->pAllAttributes();
         it.This() != nullptr; it.Next())
        it.This()->Reassign(this, pSource, nullptr);
    pSourceRoot->SetWorld(pSource);

    RebuildIndexInfo();
}

double CvxWorld::GetElapsedTime() const
{
    return CvxCore::GetSystemTime() - m_dStartTime;
}

// --- modules -----------------------------------------------------------------------------------------------

void CvxWorld::LoadModules()
{
    m_plmodRoot->LoadModule(this);
}

void CvxWorld::UnloadModules()
{
    if (m_plmodRoot != nullptr && m_plmodRoot->bLoaded())
        m_plmodRoot->UnloadModule();
}

void CvxWorld::RegisterModulesResources()
{
    m_plmodRoot->RegisterResources();
}

void CvxWorld::AcquireModulesResources()
{
    if (this == CvxCore::pwldSystem())
        CvxCore::AcquireResources();
    m_plmodRoot->AcquireResources();
}

void CvxWorld::ReleaseModulesResources()
{
    if (m_plmodRoot != nullptr && m_plmodRoot->bLoaded())
        m_plmodRoot->ReleaseResources();
    if (this == CvxCore::pwldSystem())
        CvxCore::ReleaseResources();
}

void CvxWorld::FreeModulesResources()
{
    if (m_plmodRoot != nullptr && m_plmodRoot->bLoaded())
        m_plmodRoot->FreeResources();
}

} // namespace Quillomere
