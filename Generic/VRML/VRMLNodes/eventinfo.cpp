// The per-node event table: its description, look-ups, properties and the delivery of values to its events.
#include "VRMLNodes/eventinfo.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

#include <new>

namespace Quillomere
{

namespace
{

const CvxConstantString kDescriptionPath(RegistryPaths::kAttrVRMLEventInfo);
const CvxConstantString kImplementorPath(RegistryPaths::kImplExecutableVRMLEventInfo);

void AddProperty(CvxDescription* pDescription, const char16_t* pszName, int32_t type, int32_t usage,
                 int32_t id, int32_t count)
{
    new CvxAttributeProperty(pDescription, CvxString(pszName), type, usage, id, count);
}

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

} // namespace

int32_t CvxAttrEventInfo::m_Type = 0;

CvxAttrEventInfo::CvxAttrEventInfo(CvxEntity* pOwner) : CvxAttribute(pOwner)
{
    if (pOwner != nullptr)
        pOwner->LinkAttribute(this);
}

CvxAttrEventInfo::CvxAttrEventInfo(CvxEntity* pOwner, const CvxConstantString& strName)
    : CvxAttribute(pOwner, strName)
{
    if (pOwner != nullptr)
        pOwner->LinkAttribute(this);
}

CvxAttrEventInfo::CvxAttrEventInfo() : CvxAttribute(static_cast<CvxEntity*>(nullptr)) {}

CvxAttrEventInfo::CvxAttrEventInfo(const CvxAttrEventInfo& table)
    : CvxAttribute(table), CvxVRMLReceiver(table), m_strNodeType(table.m_strNodeType),
      m_iNodeType(table.m_iNodeType)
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

CvxAttribute* CvxAttrEventInfo::Create(CvxEntity* pEntity)
{
    try
    {
        return new CvxAttrEventInfo(pEntity);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void CvxAttrEventInfo::RegisterDescription()
{
    auto* pDescription =
        new CvxAttributeDescription(kDescriptionPath, CvxString(u"EventInfo"), CvxString(u"EventInfo"),
                                    &Create, pVRMLNodesModule(), nullptr);
    AddProperty(pDescription, u"Name", evxPropString, evxUsageNotSaved, kPropIDName, 1);
    AddProperty(pDescription, u"Entity", evxPropEntityRef | evxPropReadOnly, evxUsageNotSaved, kPropIDEntity,
                1);
    AddProperty(pDescription, u"NodeType", evxPropString, evxUsageAll, kPropIDNodeType, 1);
    AddProperty(pDescription, u"NodeTypeID", evxPropInt, evxUsageAll, kPropIDNodeTypeID, 1);
    AddProperty(pDescription, u"NumEvents", evxPropInt | evxPropReadOnly, evxUsageNotSaved, kPropIDNumEvents,
                1);
    AddProperty(pDescription, u"Event", evxPropComponent | evxPropArray, evxUsageAll, kPropIDEvent, 0);
    m_Type = pDescription->ID();
    pDescription->AddInterface(new CvxAttributeInterface<CvxExecutableInterface>(
        kImplementorPath, pVRMLNodesModule(), nullptr, m_Type, &CreateFunctorExecutable, &CastToExecutable));
}

void CvxAttrEventInfo::RemoveDescription()
{
    RemoveRegistryEntry<CvxAttributeDescription>(kDescriptionPath);
    RemoveRegistryEntry<CvxAttributeInterfaceBase>(kImplementorPath);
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
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return -1;
    CvxRegistryReadLock lock(pRegistry);
    const CvxRegistryEntry* pSymbols =
        pRegistry->FindChild(pRegistry->Root(), CvxConstantString(u"PublicSymbols"));
    const CvxRegistryEntry* pName = pSymbols != nullptr ? pRegistry->FindChild(pSymbols, strName) : nullptr;
    if (pName == nullptr)
        return -1;
    IvxRegistryDepthFirst walk(pName);
    for (CvxRegistryEntry* pEntry = walk.This(); pEntry != nullptr; pEntry = walk.Next())
    {
        const auto* pSymbol = dynamic_cast<const CvxRegistrySymbol*>(pEntry);
        if (pSymbol == nullptr)
            continue;
        for (int32_t i = 0; i < m_apEvents.Count(); ++i)
        {
            const CvxVRMLEvent* pEvent = m_apEvents.Data()[i];
            if (pEvent != nullptr && pEvent->HasPublicID(pSymbol->ID()))
                return i;
        }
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

CvxAttribute* CvxAttrEventInfo::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrEventInfo(*this);
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
}

void CvxAttrEventInfo::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    for (int32_t i = m_apEvents.Count() - 1; i >= 0; --i)
        if (CvxVRMLEvent* pEvent = m_apEvents.Data()[i])
            pEvent->Renumber(renumber);
}

void CvxAttrEventInfo::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropIDNumEvents:
        pValue->SetInt(m_apEvents.Count());
        break;
    case kPropIDEvent:
        if (pPath[1] == -1)
            pValue->SetInt(m_apEvents.Count());
        else
        {
            CvxVRMLEvent* const* pp = m_apEvents.pAt(pPath[1]);
            CvxAttributeComponent* pEvent = pp != nullptr ? *pp : nullptr;
            pValue->SetPointer(static_cast<void*>(pEvent));
        }
        break;
    case kPropIDNodeType:
        pValue->SetString(m_strNodeType);
        break;
    case kPropIDNodeTypeID:
        pValue->SetInt(m_iNodeType);
        break;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
        break;
    }
}

void CvxAttrEventInfo::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    switch (pPath[0])
    {
    case kPropIDNumEvents:
        SetCount(CheckedCount(value.Int(), kPropIDNumEvents, kVRMLNoType, kMaxEvents));
        break;
    case kPropIDEvent:
        if (pPath[1] == -1)
            SetCount(CheckedCount(value.Int(), kPropIDEvent, kVRMLNoType, kMaxEvents));
        else
        {
            // Checked before the component is taken over: a refused index leaves it with the caller.
            if (pPath[1] < 0)
                VX_THROW(XvxPropertyValueIndex, pPath[1], kPropIDEvent, m_Type);
            CheckedCount(pPath[1] + 1, kPropIDEvent, kVRMLNoType, kMaxEvents);
            SetEntry(pPath[1], static_cast<CvxAttributeComponent*>(value.Pointer()));
        }
        break;
    case kPropIDNodeType:
        m_strNodeType = value.String();
        break;
    case kPropIDNodeTypeID:
        m_iNodeType = value.Int();
        break;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
        break;
    }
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
