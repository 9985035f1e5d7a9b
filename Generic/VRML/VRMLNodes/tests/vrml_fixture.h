// Test fixture for the VRML event model: a started core with the event table's and the 80 event objects'
// descriptions and the public symbols the tests name; a probe attribute that records what it is written and
// what it is delivered; a small time-ordered queue in place of the browser's; and per test a fresh world
// whose live-object count must come back to where it started.
#pragma once

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/eventqueue.h"
#include "VRMLNodes/vrmlevents.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/interface.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace Quillomere::Test
{

// The event names the tests use, each registered with the signature "(f)v"; "x" also with "(i)v".
inline constexpr const char16_t* kEventNames[] = {
    u"x",
    u"set_x",
    u"x_changed",
    u"translation",
    u"set_fraction",
    u"fraction_changed",
    u"_changed",
    u"set_",
    u"a",
    u"b",
    u"c",
    u"d",
    u"e",
    u"value",
    u"other",
};

// The kinds' description paths, in the order the descriptions are registered.
inline constexpr const char16_t* kKindPaths[] = {
    u"AttributeComponents/VRML/Event/Field/",
    u"AttributeComponents/VRML/Event/In/",
    u"AttributeComponents/VRML/Event/Out/",
    u"AttributeComponents/VRML/Event/ExposedField/",
};

// A new event of a kind (an index into kKindPaths) and type, made by its registered description.
inline CvxVRMLEvent* NewEvent(int32_t iKind, int32_t type)
{
    const CvxString strPath = CvxString(kKindPaths[iKind]) + VRMLTypeName(static_cast<EvxEventType>(type));
    auto* pDescription = dynamic_cast<CvxAttributeComponentDescription*>(CvxCore::Registry().Find(strPath));
    return pDescription != nullptr ? dynamic_cast<CvxVRMLEvent*>(pDescription->Create()) : nullptr;
}

inline int32_t PublicID(const char16_t* pszName, const char16_t* pszSignature = u"(f)v")
{
    CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::Find(CvxString(pszName), CvxString(pszSignature));
    return pSymbol != nullptr ? pSymbol->ID() : -1;
}

// What a property value is, as text: its kind, its value and, for the timed kinds, "@" and its time.
inline std::string Describe(const CvxPropertyValue& value)
{
    std::ostringstream s;
    if (dynamic_cast<const CvxTimedPropertyValueInt*>(&value) ||
        dynamic_cast<const CvxPropertyValueInt*>(&value))
        s << "int " << value.Int();
    else if (dynamic_cast<const CvxTimedPropertyValueFloat*>(&value))
        s << "float " << value.Float();
    else if (dynamic_cast<const CvxTimedPropertyValueDouble*>(&value))
        s << "double " << value.Double();
    else if (dynamic_cast<const CvxTimedPropertyValueString*>(&value))
        s << "string " << value.String().Latin1();
    else if (dynamic_cast<const CvxTimedPropertyValueVector3D*>(&value))
        s << "vector " << value.Vector3D().x() << " " << value.Vector3D().y() << " " << value.Vector3D().z();
    else if (dynamic_cast<const CvxTimedPropertyValueColor*>(&value))
        s << "color " << value.Color().Red() << " " << value.Color().Green() << " " << value.Color().Blue()
          << " " << value.Color().Alpha();
    else if (dynamic_cast<const CvxTimedPropertyValueEntityID*>(&value))
        s << "entity " << value.EntityID().WorldID() << " " << value.EntityID().ID();
    else
        s << "other";
    if (dynamic_cast<const CvxTimedPropertyValue*>(&value) != nullptr)
        s << " @" << value.Time();
    return s.str();
}

// One value the probe was delivered.
struct SvxDelivery
{
    int32_t idPublic;
    int32_t cSize;
    double dTime;
    float f;             // the first four bytes as a float
    bool fLive;          // for a handle: whether it named a live object when it arrived
    std::string strText; // a shared string's text, or empty
};

// An attribute that stands for a node's native attribute and for a second receiver of deliveries. Every
// SetPropertyValue is recorded as "path: value" (the first two IDs of the path), except of "Tag" (1, the one
// property scene files keep, so that they keep the attribute); property ID 99 refuses like an attribute
// without the property. Execute records the value and, unlike an event table, leaves it alone.
class CvxAttrTestProbe : public CvxAttribute, public CvxVRMLReceiver
{
public:
    static inline int32_t m_Type = 0;
    static constexpr int32_t kTag = 1;
    static constexpr int32_t kRefused = 99;

    explicit CvxAttrTestProbe(CvxEntity* pEntity) : CvxAttribute(pEntity) { pEntity->LinkAttribute(this); }
    CvxAttrTestProbe(const CvxAttrTestProbe& a) : CvxAttribute(a), CvxVRMLReceiver(a) {}

    static CvxAttribute* Create(CvxEntity* pEntity) { return new CvxAttrTestProbe(pEntity); }
    static CvxExecutableInterface* Cast(CvxAttribute* p) { return static_cast<CvxAttrTestProbe*>(p); }
    static void RegisterDescription()
    {
        auto* pDescription =
            new CvxAttributeDescription(CvxString(u"Attributes/Test/VRMLProbe"), CvxString(u"VRMLProbe"),
                                        CvxString(u"VRMLProbe"), &Create, nullptr, nullptr);
        new CvxAttributeProperty(pDescription, CvxString(u"Tag"), evxPropInt, evxUsageAll, kTag, 1);
        m_Type = pDescription->ID();
        pDescription->AddInterface(new CvxAttributeInterface<CvxExecutableInterface>(
            CvxString(u"AttrInterfaces/Executable/Test/VRMLProbe"), nullptr, nullptr, m_Type,
            &CvxFunctorInterface<CvxExecutableInterface, CvxAttrTestProbe>::Create, &Cast));
    }
    static void RemoveDescription()
    {
        delete CvxCore::Registry().Find(CvxString(u"Attributes/Test/VRMLProbe"));
        delete CvxCore::Registry().Find(CvxString(u"AttrInterfaces/Executable/Test/VRMLProbe"));
    }

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return new CvxAttrTestProbe(*this); }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (pPath[0] == kTag)
            pValue->SetInt(m_iTag);
        else
            CvxAttribute::GetPropertyValue(pPath, pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        if (pPath[0] == kTag)
        {
            m_iTag = value.Int();
            return;
        }
        if (pPath[0] == kRefused)
            VX_THROW(XvxPropertyValueID, pPath[0], m_Type);
        m_astrWrites.push_back(std::to_string(pPath[0]) + "," + std::to_string(pPath[1]) + ": " +
                               Describe(value));
    }
    // Whole arrays, when m_fTakesArrays says so: one write each, "ints a b ..." or "vectors x y z; ...".
    bool SetIntArray(const int32_t* pPath, const int32_t* pai, int32_t c) override
    {
        std::string str = "ints";
        for (int32_t i = 0; i < c; ++i)
            str += " " + std::to_string(pai[i]);
        return TakeArray(pPath, str);
    }
    bool SetVectorArray(const int32_t* pPath, const CvxVector3D* pavec, int32_t c) override
    {
        std::ostringstream text;
        text << "vectors";
        for (int32_t i = 0; i < c; ++i)
            text << (i > 0 ? ";" : "") << " " << pavec[i].x() << " " << pavec[i].y() << " " << pavec[i].z();
        return TakeArray(pPath, text.str());
    }
    bool TakeArray(const int32_t* pPath, const std::string& strArray)
    {
        if (!m_fTakesArrays)
            return false;
        if (pPath[0] == kRefused)
            VX_THROW(XvxPropertyValueID, pPath[0], m_Type);
        m_astrWrites.push_back(std::to_string(pPath[0]) + "," + std::to_string(pPath[1]) + ": " + strArray);
        return true;
    }

    void Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime, CvxContextInterface*) override
    {
        SvxDelivery d{idPublic, cSize, dTime, 0.0f, false, {}};
        if (pValue != nullptr && cSize >= 4)
        {
            std::memcpy(&d.f, pValue, 4);
            const CvxObjectHandleBase& h = *static_cast<const CvxObjectHandleBase*>(pValue);
            CvxObject* pObject = h.GetPointer();
            d.fLive = pObject != nullptr;
            if (auto* pString = dynamic_cast<CvxObjectString*>(pObject))
                d.strText = pString->Latin1();
        }
        m_aDeliveries.push_back(d);
    }
    int32_t Exists(int32_t, CvxContextInterface*) override { return 0; }

    int32_t m_iTag = 0;
    bool m_fTakesArrays = false;
    std::vector<std::string> m_astrWrites;
    std::vector<SvxDelivery> m_aDeliveries;
};

// The browser's queue as the event objects see it: records kept by time, first posted first among equal
// times, delivered by Process inside a delivery pass; script-set events listed once each.
class CvxTestQueue : public CvxVRMLEventQueue
{
public:
    ~CvxTestQueue() override { Clear(); }

    void Clear()
    {
        m_records.DeleteAll();
        m_apScriptEvents.clear();
    }

    void PostEvent(CvxVRMLEventPendingBase* pRecord) override
    {
        CvxVRMLEventPendingBase* pAfter = m_records.Last();
        while (pAfter != nullptr && pAfter->Time() > pRecord->Time())
            pAfter = static_cast<CvxVRMLEventPendingBase*>(pAfter->Previous());
        if (pAfter != nullptr)
            m_records.LinkAfter(pRecord, pAfter);
        else
            m_records.LinkFirst(pRecord);
    }
    void AddPendingECMAScriptEvent(CvxVRMLEvent* pEvent) override
    {
        for (CvxVRMLEvent* p : m_apScriptEvents)
            if (p == pEvent)
                return;
        m_apScriptEvents.push_back(pEvent);
    }

    int32_t cPending() const { return m_records.Length(); }
    CvxVRMLEventPendingBase* First() const { return m_records.First(); }
    // Delivers the queued records in order, the ones posted meanwhile too, at most cMax; the number
    // delivered.
    int32_t Process(int32_t cMax = 1000)
    {
        const CvxVRMLDeliveryPass pass;
        int32_t c = 0;
        while (c < cMax && m_records.First() != nullptr)
        {
            CvxVRMLEventPendingBase* pRecord = m_records.First();
            m_records.UnLink(pRecord);
            pRecord->Deliver();
            delete pRecord;
            ++c;
        }
        return c;
    }

    std::vector<CvxVRMLEvent*> m_apScriptEvents;

private:
    CvxList<CvxVRMLEventPendingBase> m_records;
};

// The core with the descriptions and symbols, for the whole test program.
class CvxVRMLEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxCore::RegisterResources();
        CvxAttrEventInfo::RegisterDescription();
        RegisterVRMLEventDescriptions();
        CvxAttrTestProbe::RegisterDescription();
        for (const char16_t* pszName : kEventNames)
            CvxRegistrySymbol::Create(CvxString(pszName), CvxString(u"(f)v"));
        CvxRegistrySymbol::Create(CvxString(u"x"), CvxString(u"(i)v"));
    }
    void TearDown() override
    {
        CvxAttrTestProbe::RemoveDescription();
        RemoveVRMLEventDescriptions();
        CvxAttrEventInfo::RemoveDescription();
        CvxCore::FreeResources();
    }
};

inline ::testing::Environment* const g_pVRMLEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxVRMLEnvironment);

// A fresh world and queue per test. Every value object a test makes must be gone when its world is.
class VRMLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CvxCore::arcError().Reset();
        m_cLiveObjects = CvxObject::NumAllocated();
        m_pWorld = new CvxWorld(CvxString(u""));
        m_pPrevious = CvxVRMLEventQueue::SetTheQueue(&m_queue);
    }
    void TearDown() override
    {
        CvxVRMLEventQueue::SetTheQueue(m_pPrevious);
        m_queue.Clear();
        CvxWorld::Delete(m_pWorld);
        CvxCore::arcError().Reset();
        EXPECT_EQ(CvxObject::NumAllocated(), m_cLiveObjects) << "value objects were left alive";
    }

    // A node: an entity below the world's root with an empty event table.
    CvxAttrEventInfo* NewNode()
    {
        auto* pEntity = new CvxEntity(m_pWorld->pentRoot());
        return new CvxAttrEventInfo(pEntity);
    }
    static int32_t EntityOf(const CvxAttribute* pAttribute) { return pAttribute->Entity()->ID(); }

    // A new event of class E named pszName, appended to the table.
    template <class E>
    E* Add(CvxAttrEventInfo* pTable, const char16_t* pszName)
    {
        auto* pEvent = new E();
        pEvent->SetPublicID(PublicID(pszName));
        (*pTable)[pTable->cElements()] = pEvent;
        return pEvent;
    }
    // The probe of the entity of a table.
    CvxAttrTestProbe* NewProbe(CvxAttrEventInfo* pTable) { return new CvxAttrTestProbe(pTable->Entity()); }
    // A node with a probe, to send to.
    CvxAttrTestProbe* NewTarget() { return NewProbe(NewNode()); }
    static SvxVRMLSFString Text(const char* pszText) { return SvxVRMLSFString(new CvxObjectString(pszText)); }

    // The event mirrors its value into the probe's property at the path.
    static void Mirror(CvxVRMLMirroredEvent* pEvent, const CvxAttrTestProbe* pProbe,
                       std::initializer_list<int32_t> path)
    {
        const int32_t idNative[] = {kPropIDNativeAttribute};
        pEvent->SetPropertyValue(idNative, CvxPropertyValueInt(pProbe->ID()));
        pEvent->aPropertyID().SetCount(0);
        for (int32_t id : path)
            pEvent->aPropertyID()[pEvent->aPropertyID().Count()] = id;
    }

    static void SetFloat(CvxVRMLEvent* pEvent, float f, double dTime, CvxWorld* pWorld, int32_t fQueued = 0)
    {
        SvxVRMLSFFloat value{f};
        pEvent->SetValue(&value, 4, dTime, pWorld, fQueued, 0);
    }
    static float GetFloat(CvxVRMLEvent* pEvent)
    {
        SvxVRMLSFFloat value;
        pEvent->GetValue(&value, 4);
        return value.m_value;
    }

    CvxWorld* m_pWorld = nullptr;
    CvxTestQueue m_queue;

private:
    CvxVRMLEventQueue* m_pPrevious = nullptr;
    int32_t m_cLiveObjects = 0;
};

} // namespace Quillomere::Test
