// The per-node event table: its description, look-ups, properties and the delivery of values to its events.
#include "VRMLNodes/eventinfo.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/propconverters.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Quillomere
{

namespace
{

constexpr const char* kImplementorPath = RegistryPaths::Narrow::kImplExecutableVRMLEventInfo;

// The kinds by their bases; an exposedField is an eventIn and an eventOut for the look-ups.
template <class K>
bool IsKind(const CvxVRMLEvent* pEvent)
{
    return dynamic_cast<const K*>(pEvent) != nullptr;
}

bool IsEventIn(const CvxVRMLEvent* pEvent)
{
    return IsKind<CvxVRMLEventInBase>(pEvent) || IsKind<CvxVRMLExposedFieldBase>(pEvent);
}

bool IsEventOut(const CvxVRMLEvent* pEvent)
{
    return IsKind<CvxVRMLEventOutBase>(pEvent) || IsKind<CvxVRMLExposedFieldBase>(pEvent);
}

CvxString AlternateInName(const CvxVRMLEvent* pEvent, const CvxConstantString& strName)
{
    return pEvent->GetAlternateInName(strName);
}

CvxString AlternateOutName(const CvxVRMLEvent* pEvent, const CvxConstantString& strName)
{
    return pEvent->GetAlternateOutName(strName);
}

// The IDs of the public symbols a name is registered with, in the order FindEvent tries them: the symbols
// below "PublicSymbols/" + name depth first (the folder itself as it is, those below it of the system world
// or of none); empty when the folder is missing. Event names are asked for on every field a file names and
// on every node a reader completes, so each thread keeps the lists it worked out while the registry's
// symbols revision says that nothing below "PublicSymbols" has changed since.
class CvxPublicSymbolIDs
{
public:
    static const std::vector<int32_t>& Of(const CvxRegistry& registry, const CvxConstantString& strName)
    {
        thread_local CvxPublicSymbolIDs t_cache;
        return t_cache.Find(registry, strName);
    }

private:
    struct SvxList
    {
        const CvxRegistry* pRegistry = nullptr;
        uint64_t uSymbolsRevision = 0;
        const CvxWorld* pSystem = nullptr;
        std::vector<int32_t> aid;
    };
    // Names a file may make up (its prototypes' fields) are kept too; past this many the lists start again.
    static constexpr size_t kMaxNames = 4096;
    // Most names come from the node and adapter tables, the same characters at the same address every time:
    // a slot per address remembers the list that text found last, so those skip hashing the text and the
    // map's search. A slot is only a hint: the text is compared with the list's own name before it is used.
    static constexpr size_t kRecentSlots = 256;
    struct SvxRecent
    {
        const char16_t* pText = nullptr;
        const std::u16string* pstrName = nullptr;
        SvxList* pList = nullptr;
    };

    static size_t RecentSlot(const char16_t* pText) noexcept
    {
        const auto u = reinterpret_cast<uintptr_t>(pText);
        return static_cast<size_t>((u >> 1) ^ (u >> 9)) % kRecentSlots;
    }

    static bool IsCurrent(const SvxList& list, const CvxRegistry& registry, const CvxWorld* pSystem)
    {
        return list.pRegistry == &registry && list.uSymbolsRevision == registry.SymbolsRevision() &&
               list.pSystem == pSystem;
    }

    const std::vector<int32_t>& Find(const CvxRegistry& registry, const CvxConstantString& strName)
    {
        const CvxWorld* pSystem = CvxCore::pwldSystem();
        const std::u16string_view name(strName.String() != nullptr ? strName.String() : u"",
                                       static_cast<size_t>(strName.Length() > 0 ? strName.Length() : 0));
        SvxRecent& recent = m_aRecent[RecentSlot(name.data())];
        if (recent.pText == name.data() && recent.pstrName->size() == name.size() &&
            std::memcmp(recent.pstrName->data(), name.data(), name.size() * sizeof(char16_t)) == 0 &&
            IsCurrent(*recent.pList, registry, pSystem))
            return recent.pList->aid;
        auto it = m_lists.find(name);
        if (it != m_lists.end() && IsCurrent(it->second, registry, pSystem))
        {
            recent = SvxRecent{name.data(), &it->first, &it->second};
            return it->second.aid;
        }
        if (it == m_lists.end())
        {
            if (m_lists.size() >= kMaxNames)
            {
                // The slots point into the map's entries.
                m_lists.clear();
                for (SvxRecent& slot : m_aRecent)
                    slot = SvxRecent{};
            }
            it = m_lists.emplace(std::u16string(name), SvxList{}).first;
        }
        recent = SvxRecent{name.data(), &it->first, &it->second};
        SvxList& list = it->second;
        list.aid.clear();
        CvxRegistryReadLock lock(&registry);
        list.pRegistry = &registry;
        list.uSymbolsRevision = registry.SymbolsRevision();
        list.pSystem = pSystem;
        Collect(registry, strName, pSystem, list.aid);
        return list.aid;
    }

    // With the read lock held.
    static void Collect(const CvxRegistry& registry, const CvxConstantString& strName,
                        const CvxWorld* pSystem, std::vector<int32_t>& aid)
    {
        const CvxRegistryEntry* pSymbols =
            registry.FindChild(registry.Root(), RegistryPaths::PublicSymbolsName());
        const CvxRegistryEntry* pName = pSymbols != nullptr ? registry.FindChild(pSymbols, strName) : nullptr;
        if (pName == nullptr)
            return;
        // The registry's own depth-first walk, with at most one cast per node and none for a plain entry or
        // symbol (nearly every node below a symbol name).
        IvxDepthFirst walk(pName);
        for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
        {
            const std::type_info& type = typeid(*pNode);
            const auto* pSymbol =
                type == typeid(CvxRegistrySymbol)  ? static_cast<const CvxRegistrySymbol*>(pNode)
                : type == typeid(CvxRegistryEntry) ? nullptr
                                                   : dynamic_cast<const CvxRegistrySymbol*>(pNode);
            // The start is taken as it is; below it, entries of the system world or of none.
            if (pSymbol == nullptr ||
                (pNode != pName && pSymbol->pwldOwner() != pSystem && pSymbol->pwldOwner() != nullptr))
                continue;
            aid.push_back(pSymbol->ID());
        }
    }

    std::unordered_map<std::u16string, SvxList, SvxTextHash, std::equal_to<>> m_lists;
    SvxRecent m_aRecent[kRecentSlots];
};

} // namespace

// "NumEvents", "Event" (index -1 the count; an entry as a pointer), "NodeType", "NodeTypeID", then the
// attribute's own. Setting the count deletes the events beyond it; setting an entry deletes the event it
// replaces and takes the given one over (a component of another kind is kept unused while the table lives,
// since its reader may still be filling it in).
template <>
struct TvxPropertyRows<CvxAttrEventInfo>
{
    using C = CvxAttrEventInfo;
    using A = CvxContiguousArray<CvxVRMLEvent*>;
    // The count of the owned events, as "NumEvents" and as index -1 of "Event".
    struct CvxEventCount : CvxLength
    {
        static void Set(C& table, A&, const int32_t* pPath, const CvxPropertyValue& value)
        {
            table.SetCount(CheckedCount(value.Int(), pPath[0], kVRMLNoType, C::kMaxEvents));
        }
    };
    // The owned events one by one, as component pointers (null outside the table).
    struct CvxEvents
    {
        static constexpr bool kUsesPath = true;
        static void Get(const C& table, const A& ap, const int32_t* pPath, CvxPropertyValue* pValue)
        {
            if (pPath[1] == -1)
                CvxEventCount::Get(table, ap, pPath, pValue);
            else
            {
                CvxVRMLEvent* const* pp = ap.pAt(pPath[1]);
                CvxAttributeComponent* pEvent = pp != nullptr ? *pp : nullptr;
                pValue->SetPointer(static_cast<void*>(pEvent));
            }
        }
        static void Set(C& table, A& ap, const int32_t* pPath, const CvxPropertyValue& value)
        {
            if (pPath[1] == -1)
            {
                CvxEventCount::Set(table, ap, pPath, value);
                return;
            }
            // Checked before the component is taken over: a refused index leaves it with the caller.
            if (pPath[1] < 0)
                VX_THROW(XvxPropertyValueIndex, pPath[1], C::kPropIDEvent, C::m_Type);
            CheckedCount(pPath[1] + 1, C::kPropIDEvent, kVRMLNoType, C::kMaxEvents);
            table.SetEntry(pPath[1], static_cast<CvxAttributeComponent*>(value.Pointer()));
        }
    };
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"NodeType", C::kPropIDNodeType, evxPropString, evxUsageAll, 1, Bind<C, &C::m_strNodeType>()},
        {"NodeTypeID", C::kPropIDNodeTypeID, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_iNodeType>()},
        {"NumEvents", C::kPropIDNumEvents, evxPropInt | evxPropReadOnly, evxUsageNotSaved, 1,
         Bind<C, CvxEventCount, &C::m_apEvents>()},
        {"Event", C::kPropIDEvent, evxPropComponent | evxPropArray, evxUsageAll, 0,
         Bind<C, CvxEvents, &C::m_apEvents>()},
    };
};

const SvxAttributeTable CvxAttrEventInfo::kTable = AttributeTable<TvxPropertyRows<CvxAttrEventInfo>::kRows>(
    RegistryPaths::Narrow::kAttrVRMLEventInfo, "EventInfo", "EventInfo");

CvxAttrEventInfo::CvxAttrEventInfo(CvxEntity* pOwner) : TvxAttributeKind(pOwner)
{
    LinkToEntity();
}

CvxAttrEventInfo::CvxAttrEventInfo(CvxEntity* pOwner, const CvxConstantString& strName)
    : TvxAttributeKind(pOwner, strName)
{
    LinkToEntity();
}

CvxAttrEventInfo::CvxAttrEventInfo() : TvxAttributeKind(static_cast<CvxEntity*>(nullptr)) {}

CvxAttrEventInfo::CvxAttrEventInfo(const CvxAttrEventInfo& table)
    : TvxAttributeKind(table), m_strNodeType(table.m_strNodeType), m_iNodeType(table.m_iNodeType)
{
    m_apEvents.SetCount(table.m_apEvents.Count());
    for (int32_t i = m_apEvents.Count() - 1; i >= 0; --i)
    {
        const CvxVRMLEvent* pEvent = table.m_apEvents.Data()[i];
        m_apEvents.Data()[i] = pEvent != nullptr ? pEvent->Duplicate() : nullptr;
    }
}

CvxAttrEventInfo::~CvxAttrEventInfo()
{
    SetCount(0);
    for (int32_t i = 0; i < m_apRefused.Count(); ++i)
        delete m_apRefused.Data()[i];
}

void CvxAttrEventInfo::RegisterDescription(CvxModule* pModule)
{
    RegisterTable(pModule);
    AddImplementor<CvxExecutableInterface>(pModule, CvxString(kImplementorPath));
}

void CvxAttrEventInfo::RemoveDescription()
{
    RemoveAttributeDescriptionAt(kTable.pszPath);
    RemoveImplementorAt(kImplementorPath);
}

CvxFunctorTyped* CvxAttrEventInfo::CreateFunctorExecutable(EvxFunctor (*pfnCallback)(CvxExecutableInterface*,
                                                                                     CvxProcessor*),
                                                           CvxProcessor* pProcessor)
{
    return CvxFunctorInterface<CvxExecutableInterface, CvxAttrEventInfo>::Create(pfnCallback, pProcessor);
}

CvxExecutableInterface* CvxAttrEventInfo::CastToExecutable(CvxAttribute* pAttribute)
{
    return TvxCastToInterface<CvxExecutableInterface, CvxAttrEventInfo>(pAttribute);
}

int32_t CvxAttrEventInfo::TypeID() noexcept
{
    return TvxAttributeKind::TypeID();
}

CvxAttrEventInfo* CvxAttrEventInfo::FindOn(const CvxEntity* pEntity) noexcept
{
    return TvxAttributeKind::FindOn(pEntity);
}

int32_t CvxAttrEventInfo::NodeType() const noexcept
{
    if (m_iNodeType >= 0)
        return m_iNodeType;
    return m_iNodeType == INT32_MIN ? INT32_MAX : -m_iNodeType;
}

// ---- look-ups
// -----------------------------------------------------------------------------------------------

int32_t CvxAttrEventInfo::FindEventIndex(const CvxConstantString& strName)
{
    const CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return -1;
    for (const int32_t id : CvxPublicSymbolIDs::Of(*pRegistry, strName))
        for (int32_t i = 0; i < m_apEvents.Count(); ++i)
        {
            const CvxVRMLEvent* pEvent = m_apEvents.Data()[i];
            if (pEvent != nullptr && pEvent->HasPublicID(id))
                return i;
        }
    return -1;
}

CvxVRMLEvent* CvxAttrEventInfo::FindEvent(const CvxConstantString& strName)
{
    const int32_t i = FindEventIndex(strName);
    return i >= 0 ? m_apEvents.Data()[i] : nullptr;
}

CvxVRMLEvent* CvxAttrEventInfo::FindEvent(int32_t idPublic)
{
    for (int32_t i = 0; i < m_apEvents.Count(); ++i)
    {
        CvxVRMLEvent* pEvent = m_apEvents.Data()[i];
        if (pEvent != nullptr && pEvent->HasPublicID(idPublic))
            return pEvent;
    }
    return nullptr;
}

CvxVRMLEvent* CvxAttrEventInfo::FindNamed(const CvxConstantString& strName, PvxIsKind pfnIsKind,
                                          PvxAlternateName pfnAlternate)
{
    for (int32_t i = 0; i < m_apEvents.Count(); ++i)
    {
        CvxVRMLEvent* pEvent = m_apEvents.Data()[i];
        if (pEvent == nullptr || !pfnIsKind(pEvent))
            continue;
        const CvxString strOwn = pEvent->strName();
        if (strOwn == strName)
            return pEvent;
        if (pfnAlternate == nullptr)
            continue;
        const CvxString strAlternate = pfnAlternate(pEvent, strOwn);
        if (strAlternate.Length() > 0 && strAlternate == strName)
            return pEvent;
    }
    return nullptr;
}

CvxVRMLEvent* CvxAttrEventInfo::FindEventOut(const CvxConstantString& strName)
{
    return FindNamed(strName, &IsEventOut, &AlternateOutName);
}

CvxVRMLEvent* CvxAttrEventInfo::FindEventIn(const CvxConstantString& strName)
{
    return FindNamed(strName, &IsEventIn, &AlternateInName);
}

CvxVRMLEvent* CvxAttrEventInfo::FindField(const CvxConstantString& strName)
{
    return FindNamed(strName, &IsKind<CvxVRMLFieldBase>, nullptr);
}

CvxVRMLEvent* CvxAttrEventInfo::FindExposedField(const CvxConstantString& strName)
{
    return FindNamed(strName, &IsKind<CvxVRMLExposedFieldBase>, nullptr);
}

// ---- the executable interface
// -------------------------------------------------------------------------------

void CvxAttrEventInfo::Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime,
                               CvxContextInterface*)
{
    for (int32_t i = m_apEvents.Count() - 1; i >= 0; --i)
    {
        CvxVRMLEvent* pEvent = m_apEvents.Data()[i];
        if (pEvent == nullptr || !pEvent->HasPublicID(idPublic))
            continue;
        // A value that is not one of the event's would be read beyond its end.
        if (pValue == nullptr || cSize != VRMLValueSize(pEvent->EventType()))
            return;
        CvxEntity* pOwner = Entity();
        pEvent->SetValue(pValue, cSize, dTime, pOwner != nullptr ? pOwner->World() : nullptr, 1, 0);
        pEvent->DestroyValue(pValue, cSize);
        return;
    }
}

int32_t CvxAttrEventInfo::Exists(int32_t idPublic, CvxContextInterface*)
{
    return FindEvent(idPublic) != nullptr ? 1 : 0;
}

// ---- the attribute part
// -------------------------------------------------------------------------------------

void CvxAttrEventInfo::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    for (int32_t i = m_apEvents.Count() - 1; i >= 0; --i)
        if (CvxVRMLEvent* pEvent = m_apEvents.Data()[i])
            pEvent->Renumber(renumber);
}

void CvxAttrEventInfo::SetCount(int32_t n)
{
    for (int32_t i = m_apEvents.Count() - 1; i >= n; --i)
    {
        delete m_apEvents.Data()[i];
        m_apEvents.Data()[i] = nullptr;
    }
    const int32_t cOld = m_apEvents.Count();
    m_apEvents.SetCount(n);
    // Entries that come back into range within the same storage held events that are gone.
    for (int32_t i = cOld; i < n; ++i)
        m_apEvents.Data()[i] = nullptr;
}

void CvxAttrEventInfo::SetEntry(int32_t i, CvxAttributeComponent* pComponent)
{
    CvxVRMLEvent* pEvent = dynamic_cast<CvxVRMLEvent*>(pComponent);
    if (pComponent != nullptr && pEvent == nullptr)
        m_apRefused[m_apRefused.Count()] = pComponent;
    if (i >= m_apEvents.Count())
        SetCount(i + 1);
    CvxVRMLEvent*& pEntry = m_apEvents.Data()[i];
    if (pEntry != pEvent)
        delete pEntry;
    pEntry = pEvent;
}

} // namespace Quillomere
