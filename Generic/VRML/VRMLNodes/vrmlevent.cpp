// VRML event objects: the common base, the kinds' alternate names, properties and descriptions.
#include "VRMLNodes/vrmlevent.h"

#include "VRMLNodes/eventqueue.h"
#include "VRMLNodes/vrmldestination.h"

#include "Core/model/core.h"
#include "Core/model/interface.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <atomic>

namespace Quillomere
{

namespace
{

std::atomic<CvxModule*> s_pModule{nullptr};

const CvxConstantString kSetPrefix(u"set_");
const CvxConstantString kChangedSuffix(u"_changed");

// A top-level integer property of an event description. The names are views of literals: the property
// copies its name, and every event kind registers these at each start.
void AddInteger(CvxDescription* pDescription, const char16_t* pszName, int32_t id)
{
    new CvxAttributeProperty(pDescription, CvxConstantString(pszName), evxPropInt, evxUsageAllButNotSaved, id,
                             1);
}

// A list of targets: records of "Entity" and "EventID".
void AddTargets(CvxDescription* pDescription, const char16_t* pszName, int32_t id)
{
    auto* pList = new CvxAttributeProperty(pDescription, CvxConstantString(pszName),
                                           evxPropGroup | evxPropArray, evxUsageAllButNotSaved, id, 0);
    new CvxAttributeProperty(pList, CvxConstantString(u"Entity"), evxPropInt, evxUsageAllButNotSaved,
                             kPropIDTargetEntity, 1);
    new CvxAttributeProperty(pList, CvxConstantString(u"EventID"), evxPropInt, evxUsageAllButNotSaved,
                             kPropIDTargetEventID, 1);
}

CvxString KindPath(const SvxVRMLEventKind& kind, const CvxConstantString& strTypeName)
{
    return CvxString(kind.pszPathPrefix) + strTypeName;
}

} // namespace

template <class K>
void RemoveRegistryEntry(const CvxConstantString& strPath)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    CvxRegistryWriteLock lock(pRegistry);
    if (auto* pEntry = pRegistry->FindAs<K>(strPath))
        delete pEntry;
}
template void RemoveRegistryEntry<CvxAttributeComponentDescription>(const CvxConstantString&);
template void RemoveRegistryEntry<CvxAttributeDescription>(const CvxConstantString&);
template void RemoveRegistryEntry<CvxAttributeInterfaceBase>(const CvxConstantString&);

CvxModule* pVRMLNodesModule() noexcept
{
    return s_pModule.load(std::memory_order_acquire);
}

void SetpVRMLNodesModule(CvxModule* pModule) noexcept
{
    s_pModule.store(pModule, std::memory_order_release);
}

// ---- CvxVRMLEvent -----------------------------------------------------------------------------------------

CvxVRMLEvent::CvxVRMLEvent(const CvxVRMLEvent& e)
    : CvxAttributeComponent(e), m_idPublic(e.m_idPublic), m_dLastTime(e.m_dLastTime), m_pName(e.m_pName),
      m_fNameFound(e.m_fNameFound)
{
}

void CvxVRMLEvent::ForceSetValue(CvxVRMLEvent* pSource, CvxWorld* pWorld, int32_t fQueued)
{
    SetValue(pSource, m_dLastTime + kForceStep, pWorld, fQueued, 0);
}

void CvxVRMLEvent::ForceSetValue(void* pValue, int32_t cSize, CvxWorld* pWorld, int32_t fQueued)
{
    SetValue(pValue, cSize, m_dLastTime + kForceStep, pWorld, fQueued, 0);
}

CvxString CvxVRMLEvent::strName()
{
    if (!m_fNameFound)
    {
        // Held across the look-up and the read of the parent's name, so the symbol cannot go in between.
        CvxRegistryReadLock lock(CvxCore::pRegistry());
        const CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::Find(m_idPublic);
        m_pName = pSymbol != nullptr ? std::make_shared<const CvxString>(pSymbol->strSymbolName()) : nullptr;
        m_fNameFound = pSymbol != nullptr;
    }
    return m_pName != nullptr ? *m_pName : CvxString();
}

CvxString CvxVRMLEvent::GetAlternateInName(const CvxConstantString&) const
{
    return CvxString();
}

CvxString CvxVRMLEvent::GetAlternateOutName(const CvxConstantString&) const
{
    return CvxString();
}

void CvxVRMLEvent::SetPublicID(int32_t id) noexcept
{
    m_idPublic = id;
    m_fNameFound = false;
}

void CvxVRMLEvent::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] == kPropIDEventID)
        pValue->SetInt(m_idPublic);
}

void CvxVRMLEvent::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    if (pPath[0] == kPropIDEventID)
        SetPublicID(value.Int());
}

const CvxConstantString& CvxVRMLEvent::strSetPrefix() noexcept
{
    return kSetPrefix;
}

const CvxConstantString& CvxVRMLEvent::strChangedSuffix() noexcept
{
    return kChangedSuffix;
}

bool CvxVRMLEvent::Accepts(double dTime, bool fEqualAccepted) noexcept
{
    if (dTime == 0.0)
    {
        const uint32_t uPass = CvxVRMLDeliveryPass::Current();
        if (uPass == 0)
            return true;
        if (m_uZeroPass == uPass)
            return false;
        m_uZeroPass = uPass;
        return true;
    }
    return fEqualAccepted ? dTime >= m_dLastTime : dTime > m_dLastTime;
}

void CvxVRMLEvent::RenumberIDs(const CvxRenumber& renumber)
{
    int32_t id = m_idPublic;
    renumber.RenumberPublicSymID(m_idPublic, id);
    // A copy keeps its public ID (symbols are shared by every world) and with it the name found for it.
    if (id != m_idPublic)
        SetPublicID(id);
}

int32_t CvxVRMLEvent::RegisterKind(const SvxVRMLEventKind& kind, const CvxConstantString& strTypeName,
                                   PvxComponentFactory pfnFactory, PvxDescribeValue pfnDescribeValue)
{
    // The registry owns the description from here; the description owns its properties.
    auto* pDescription = new CvxAttributeComponentDescription(
        KindPath(kind, strTypeName), CvxConstantString(kind.pszTag), pfnFactory, pVRMLNodesModule(), nullptr);
    AddInteger(pDescription, u"EventID", kPropIDEventID);
    if (kind.fMirrorsNative)
    {
        AddInteger(pDescription, u"NativeAttribute", kPropIDNativeAttribute);
        new CvxAttributeProperty(pDescription, CvxConstantString(u"NativeProperty"),
                                 evxPropInt | evxPropArray, evxUsageAllButNotSaved, kPropIDNativeProperty, 0);
    }
    AddTargets(pDescription, u"Destination", kind.idDestination);
    if (kind.idRoute != 0)
        AddTargets(pDescription, u"Route", kind.idRoute);
    pfnDescribeValue(pDescription);
    return pDescription->ID();
}

void CvxVRMLEvent::RemoveKind(const SvxVRMLEventKind& kind, const CvxConstantString& strTypeName)
{
    RemoveRegistryEntry<CvxAttributeComponentDescription>(KindPath(kind, strTypeName));
}

// ---- CvxVRMLMirroredEvent ---------------------------------------------------------------------------------

void CvxVRMLMirroredEvent::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] == kPropIDNativeAttribute)
        pValue->SetInt(m_idNative);
    else if (pPath[0] != kPropIDNativeProperty)
        CvxVRMLEvent::GetPropertyValue(pPath, pValue);
    else if (pPath[1] == -1)
        pValue->SetInt(m_aidPath.Count());
    else if (const int32_t* p = m_aidPath.pAt(pPath[1]))
        pValue->SetInt(*p);
}

void CvxVRMLMirroredEvent::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    if (pPath[0] == kPropIDNativeAttribute)
    {
        m_idNative = value.Int();
        return;
    }
    if (pPath[0] != kPropIDNativeProperty)
    {
        CvxVRMLEvent::SetPropertyValue(pPath, value);
        return;
    }
    const int32_t i = pPath[1];
    if (i == -1)
        m_aidPath.SetCount(CheckedCount(value.Int(), kPropIDNativeProperty, kVRMLNoType, kVRMLMaxNativePath));
    else if (i >= 0)
    {
        CheckedCount(i + 1, kPropIDNativeProperty, kVRMLNoType, kVRMLMaxNativePath);
        m_aidPath[i] = value.Int();
    }
}

CvxAttributeComponent* CvxVRMLMirroredEvent::pNativeAttribute(CvxWorld* pWorld) const
{
    return pWorld != nullptr && m_idNative != 0 ? pWorld->FindAttribute(m_idNative) : nullptr;
}

void CvxVRMLMirroredEvent::RenumberIDs(const CvxRenumber& renumber)
{
    CvxVRMLEvent::RenumberIDs(renumber);
    int32_t id = m_idNative;
    renumber.RenumberAttributeID(m_idNative, id);
    m_idNative = id;
}

// ---- the kinds ------------------------------------------------------------------------------------------

const SvxVRMLEventKind CvxVRMLFieldBase::kKind{RegistryPaths::kCompVRMLEventFieldPrefix, u"Field", true,
                                               kPropIDDestination, kPropIDRoute};
const SvxVRMLEventKind CvxVRMLEventInBase::kKind{RegistryPaths::kCompVRMLEventInPrefix, u"In", true,
                                                 kPropIDDestination, kPropIDRoute};
const SvxVRMLEventKind CvxVRMLEventOutBase::kKind{RegistryPaths::kCompVRMLEventOutPrefix, u"Out", false,
                                                  kPropIDDestination, kPropIDRoute};
const SvxVRMLEventKind CvxVRMLExposedFieldBase::kKind{
    RegistryPaths::kCompVRMLEventExposedFieldPrefix, u"ExposedField", true, kPropIDDestination, kPropIDRoute};

CvxString CvxVRMLEventInBase::GetAlternateInName(const CvxConstantString& strName) const
{
    if (strName.Length() >= kSetPrefix.Length() && strName.Compare(kSetPrefix, kSetPrefix.Length()) == 0)
        return CvxString(strName, kSetPrefix.Length());
    return CvxString();
}

CvxString CvxVRMLEventOutBase::GetAlternateOutName(const CvxConstantString& strName) const
{
    const int32_t cStem = strName.Length() - kChangedSuffix.Length();
    if (cStem > 0 && strName.Extract(cStem) == kChangedSuffix)
        return CvxString(strName, 0, cStem - 1);
    return CvxString();
}

CvxString CvxVRMLExposedFieldBase::GetAlternateInName(const CvxConstantString& strName) const
{
    return kSetPrefix + strName;
}

CvxString CvxVRMLExposedFieldBase::GetAlternateOutName(const CvxConstantString& strName) const
{
    return strName + kChangedSuffix;
}

} // namespace Quillomere
