// Test fixture for the module's node behaviours: the core with the vrmlnodes module loaded through its entry
// point (so every description, symbol and the browser are the module's own), a recorder attribute that keeps
// what a node raises or is sent and what is written into its properties, and per test a world bound to the
// module's browser whose live-object count must come back to where it started.
#pragma once

#include "VRMLNodes/tests/anim/module_entries.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevents.h"
#include "VRMLNodes/vrmlmodule.h"

#include "Core/base/handles.h"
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
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere::Test
{

// The public ID of a symbol, made when missing.
inline int32_t SymbolID(const char16_t* pszName, const char16_t* pszSignature)
{
    return CvxRegistrySymbol::CreateOrFind(CvxString(pszName), CvxString(pszSignature), nullptr, nullptr)
        ->ID();
}

// A number as the tests compare it: up to six significant digits.
inline std::string Number(double d)
{
    std::ostringstream s;
    s << std::setprecision(6) << (d == 0.0 ? 0.0 : d);
    return s.str();
}

// What a delivered or raised value is, as text, read by the kind the test names: "f" a float, "d" a double,
// "i" an integer, "o" the shared object its handle names.
inline std::string ValueText(const void* pValue, int32_t cSize, char kind)
{
    if (pValue == nullptr)
        return "null";
    std::ostringstream s;
    if (kind == 'd' && cSize == 8)
    {
        double d = 0.0;
        std::memcpy(&d, pValue, 8);
        return Number(d);
    }
    if (kind == 'f' && cSize == 4)
    {
        float f = 0.0f;
        std::memcpy(&f, pValue, 4);
        return Number(f);
    }
    if (kind == 'i' && cSize == 4)
    {
        int32_t i = 0;
        std::memcpy(&i, pValue, 4);
        return std::to_string(i);
    }
    const CvxObject* pObject = static_cast<const CvxObjectHandleBase*>(pValue)->GetPointer();
    if (const auto* pVector = dynamic_cast<const CvxObjectVector*>(pObject))
        return Number(pVector->x()) + " " + Number(pVector->y()) + " " + Number(pVector->z());
    if (const auto* pColor = dynamic_cast<const CvxObjectColor*>(pObject))
        return Number(pColor->Red()) + " " + Number(pColor->Green()) + " " + Number(pColor->Blue());
    if (const auto* pRotation = dynamic_cast<const CvxObjectStruct<SvxVRMLSFRotationStruct>*>(pObject))
    {
        const SvxVRMLSFRotationStruct& r = pRotation->Value();
        return Number(r.m_x) + " " + Number(r.m_y) + " " + Number(r.m_z) + " " + Number(r.m_fAngle);
    }
    if (const auto* pArray = dynamic_cast<const CvxObjectDynArray<SvxVRMLSFVec3F>*>(pObject))
    {
        s << "[";
        for (int32_t i = 0; i < pArray->Count(); ++i)
            s << (i > 0 ? ", " : "") << ValueText(&pArray->Data()[i], 4, 'o');
        s << "]";
        return s.str();
    }
    if (const auto* pString = dynamic_cast<const CvxObjectString*>(pObject))
        return "'" + pString->Latin1() + "'";
    return "?";
}

// An attribute that stands for whatever a node's events reach: as an executable it records every value
// given to its entity ("name value @time", the kind of each public ID named by the test, deliveries of IDs
// it was not told of left out); as a native attribute it records every 3D vector written into it with the
// value's time.
class CvxAttrTestRecorder : public CvxAttribute, public CvxVRMLReceiver
{
public:
    static inline int32_t m_Type = 0;

    explicit CvxAttrTestRecorder(CvxEntity* pEntity) : CvxAttribute(pEntity) { pEntity->LinkAttribute(this); }
    CvxAttrTestRecorder(const CvxAttrTestRecorder& a) : CvxAttribute(a), CvxVRMLReceiver(a) {}

    static CvxAttribute* Create(CvxEntity* pEntity) { return new CvxAttrTestRecorder(pEntity); }
    static CvxExecutableInterface* Cast(CvxAttribute* p) { return static_cast<CvxAttrTestRecorder*>(p); }
    static void RegisterDescription()
    {
        auto* pDescription = new CvxAttributeDescription(
            CvxString(u"Attributes/Test/AnimRecorder"), CvxString(u"AnimRecorder"),
            CvxString(u"AnimRecorder"), &Create, nullptr, nullptr);
        new CvxAttributeProperty(pDescription, CvxString(u"Vector"), evxPropVector3D, evxUsageAll, 1, 1);
        m_Type = pDescription->ID();
        pDescription->AddInterface(new CvxAttributeInterface<CvxExecutableInterface>(
            CvxString(u"AttrInterfaces/Executable/Test/AnimRecorder"), nullptr, nullptr, m_Type,
            &CvxFunctorInterface<CvxExecutableInterface, CvxAttrTestRecorder>::Create, &Cast));
    }
    static void RemoveDescription()
    {
        delete CvxCore::Registry().Find(CvxString(u"Attributes/Test/AnimRecorder"));
        delete CvxCore::Registry().Find(CvxString(u"AttrInterfaces/Executable/Test/AnimRecorder"));
    }

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return new CvxAttrTestRecorder(*this); }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        if (pPath[0] != 1)
            return CvxAttribute::SetPropertyValue(pPath, value);
        const CvxVector3D& v = value.Vector3D();
        m_astrWrites.push_back(Number(v.x()) + " " + Number(v.y()) + " " + Number(v.z()) + " @" +
                               Number(value.Time()));
    }

    // Records deliveries of the public ID under the name, read as the kind.
    void Watch(int32_t idPublic, const std::string& strName, char kind)
    {
        m_aWatched.push_back({idPublic, strName, kind});
    }
    void Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime, CvxContextInterface*) override
    {
        for (const SvxWatched& w : m_aWatched)
            if (w.idPublic == idPublic)
                m_astrEvents.push_back(w.strName + " " + ValueText(pValue, cSize, w.kind) + " @" +
                                       Number(dTime));
    }
    int32_t Exists(int32_t, CvxContextInterface*) override { return 0; }

    std::vector<std::string> TakeEvents() { return std::exchange(m_astrEvents, {}); }

    std::vector<std::string> m_astrEvents;
    std::vector<std::string> m_astrWrites;

private:
    struct SvxWatched
    {
        int32_t idPublic;
        std::string strName;
        char kind;
    };
    std::vector<SvxWatched> m_aWatched;
};

// The core and the module, loaded as the core loads it, for the whole test program.
class CvxAnimEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxCore::RegisterResources();
        ModuleEntryPoint(&CvxCore::wldSystem(), &s_pModule);
        s_pModule->RegisterResources();
        s_pModule->AcquireResources();
        CvxAttrTestRecorder::RegisterDescription();
    }
    void TearDown() override
    {
        CvxAttrTestRecorder::RemoveDescription();
        s_pModule->ReleaseResources();
        s_pModule->FreeResources();
        // The private symbols of the Script nodes go with the rest.
        EXPECT_EQ(OwnedBy(s_pModule), kBrowserEntries);
        ModuleExitPoint();
        CvxCore::FreeResources();
    }

    static inline CvxModule* s_pModule = nullptr;
};

inline ::testing::Environment* const g_pAnimEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxAnimEnvironment);

// A fresh world per test, bound to the module's browser. Every value object a test makes must be gone when
// its world is.
class AnimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CvxCore::arcError().Reset();
        m_cLiveObjects = CvxObject::NumAllocated();
        m_pWorld = new CvxWorld(CvxString(u""));
        Browser().BindWorld(m_pWorld);
    }
    void TearDown() override
    {
        Browser().BindWorld(nullptr);
        CvxWorld::Delete(m_pWorld);
        EXPECT_EQ(CvxCore::arcError().cErrors(), 0);
        CvxCore::arcError().Reset();
        EXPECT_EQ(CvxObject::NumAllocated(), m_cLiveObjects) << "value objects were left alive";
    }

    static CvxVRMLBrowser& Browser() { return *CvxVRMLBrowser::pTheBrowser(); }

    // A node: an entity below the world's root with an empty event table.
    CvxAttrEventInfo* NewNode()
    {
        auto* pEntity = new CvxEntity(m_pWorld->pentRoot());
        return new CvxAttrEventInfo(pEntity);
    }
    // A new event of class E named so (with the signature), appended to the table.
    template <class E>
    static E* Add(CvxAttrEventInfo* pTable, const char16_t* pszName, const char16_t* pszSignature)
    {
        auto* pEvent = new E();
        pEvent->SetPublicID(SymbolID(pszName, pszSignature));
        (*pTable)[pTable->cElements()] = pEvent;
        return pEvent;
    }
    // The event mirrors its value into the attribute's property at the path.
    static void Mirror(CvxVRMLMirroredEvent* pEvent, const CvxAttribute* pNative, std::vector<int32_t> path)
    {
        const int32_t idNative[] = {kPropIDNativeAttribute};
        pEvent->SetPropertyValue(idNative, CvxPropertyValueInt(pNative->ID()));
        pEvent->aPropertyID().SetCount(0);
        for (int32_t id : path)
            pEvent->aPropertyID()[pEvent->aPropertyID().Count()] = id;
    }
    static int32_t EntityOf(const CvxAttribute* pAttribute) { return pAttribute->Entity()->ID(); }
    // An entity of the world with a recorder.
    CvxAttrTestRecorder* NewRecorder()
    {
        return new CvxAttrTestRecorder(new CvxEntity(m_pWorld->pentRoot()));
    }

    CvxWorld* m_pWorld = nullptr;

private:
    int32_t m_cLiveObjects = 0;
};

} // namespace Quillomere::Test
