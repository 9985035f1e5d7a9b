// Test fixture for the prototype world: the core with the scene store, and the three modules the prototypes
// come from loaded from the build's module folder for the whole program (as the prototype file's "Modules"
// section loads them); prototypes built in the test's process; and views of a prototype's events.
#pragma once

#include "VRMLProtos/protoworld.h"
#include "VRMLProtos/vrmltext.h"

#include "support/scenes.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/nodetable.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <string>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere::Test
{

// The geometry attributes and the primitives, beside the event model that the scene store's environment
// keeps loaded.
class CvxProtoModulesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_pKeeper = new CvxWorld(CvxString(u"ProtoModules"));
        AddModuleLibrary(*m_pKeeper, u"StdAttributes", u"%LibPath%\\geomdata.dll");
        AddModuleLibrary(*m_pKeeper, u"ShapeGen", u"%LibPath%\\shapegen.dll");
    }
    void TearDown() override { CvxWorld::Delete(m_pKeeper); }

private:
    CvxWorld* m_pKeeper = nullptr;
};

inline ::testing::Environment* const g_pSceneStoreEnvironment = ::testing::AddGlobalTestEnvironment(
    new CvxSceneStoreEnvironment(NIVREL_MODULE_DIR, u"VRMLNodes", u"%LibPath%\\vrmlnodes.dll"));
inline ::testing::Environment* const g_pProtoModulesEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxProtoModulesEnvironment);

// The event table of a prototype, or null.
inline CvxAttrEventInfo* EventTable(const CvxEntity* pEntity)
{
    return CvxAttrEventInfo::FindOn(pEntity);
}

// The prototype of a node type in a world.
inline CvxEntity* Prototype(const CvxWorld& world, const char16_t* pszName)
{
    return world.FindEntity(CvxString(pszName));
}

inline std::string Text(const CvxConstantString& s)
{
    return s.UTF8();
}

// The field's default as the event's canonical text: the default read into a new event of the same kind and
// type and written back.
inline std::string DefaultText(const SvxVRMLFieldEntry& field)
{
    CvxVRMLEvent* pEvent = NewVRMLEvent(field.kind, field.type);
    std::string s = "<unreadable>";
    if (pEvent != nullptr && SetVRMLEventFromText(*pEvent, CvxString(field.pszDefault), 0.0, nullptr))
        s = Text(VRMLEventValueText(*pEvent));
    delete pEvent;
    return s;
}

// The kind of an event by its class.
inline EvxVRMLFieldKind KindOf(const CvxVRMLEvent* pEvent)
{
    if (dynamic_cast<const CvxVRMLExposedFieldBase*>(pEvent) != nullptr)
        return evxVRMLExposedField;
    if (dynamic_cast<const CvxVRMLEventInBase*>(pEvent) != nullptr)
        return evxVRMLEventIn;
    if (dynamic_cast<const CvxVRMLEventOutBase*>(pEvent) != nullptr)
        return evxVRMLEventOut;
    return evxVRMLField;
}

// Deletes a world at the end of a scope.
struct SvxProtoWorld
{
    explicit SvxProtoWorld(EvxVRMLProtoMode mode = evxVRMLProtoFull)
        : pWorld(NewVRMLPrototypeWorld(mode, &report))
    {
    }
    SvxProtoWorld(const SvxProtoWorld&) = delete;
    SvxProtoWorld& operator=(const SvxProtoWorld&) = delete;
    ~SvxProtoWorld() { CvxWorld::Delete(pWorld); }

    SvxVRMLProtoReport report;
    CvxWorld* pWorld;
};

} // namespace Quillomere::Test
