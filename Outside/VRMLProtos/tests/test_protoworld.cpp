// The prototype world built in the process: one entity per node type below its root, every field found at its
// index with its type, kind, symbol and default; the native properties holding what the events hold; the
// report of what is not registered; the builder's faults; and copies into another world that point at
// themselves.
#include "VRMLProtos/tests/protos_fixture.h"

#include "Core/model/description.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/renumber.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Every prototype field with its node and index.
struct SvxFieldAt
{
    // Both pointers lead into the table that VRMLNodeTable gives. Nothing is copied, so an entry
    // is good only as long as that table is.
    const SvxVRMLNodeEntry* pNode;
    const SvxVRMLFieldEntry* pField;
    // The position in the node's own field list, starting at 0 for each node. The tests use it
    // directly as the index into the node's event table, and the test of every field is the one
    // that proves the two agree.
    int32_t iIndex;
};

std::vector<SvxFieldAt> AllFields()
{
    std::vector<SvxFieldAt> a;
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
        for (size_t i = 0; i < node.fields.size(); ++i)
            a.push_back({&node, &node.fields[i], static_cast<int32_t>(i)});
    return a;
}

std::string Where(const SvxFieldAt& f)
{
    return Text(CvxString(f.pNode->pszName)) + "." + Text(CvxString(f.pField->pszName));
}

TEST(PrototypeWorld, OneEntityPerNodeTypeBelowTheRoot)
{
    SvxProtoWorld protos;
    CvxEntity* pRoot = protos.pWorld->pentRoot(CvxString(kVRMLPrototypesRoot));
    ASSERT_NE(pRoot, nullptr);
    // The count is asserted before the loop because the loop takes the table row by the child's
    // position. The children therefore have to stand in the order of the node table, not just be
    // present.
    ASSERT_EQ(pRoot->cChildren(), kVRMLNodeTypeCount);
    int32_t i = 0;
    for (CvxChildIterator<CvxEntity> it(pRoot); it.This() != nullptr; it.Next(), ++i)
    {
        CvxEntity* pEntity = it.This();
        const SvxVRMLNodeEntry& node = VRMLNodeTable()[i];
        SCOPED_TRACE(Text(CvxString(node.pszName)));
        EXPECT_EQ(pEntity->strName(), CvxString(node.pszName));
        EXPECT_EQ(pEntity->cChildren(), 0);
        // The other tests find their entities by name in this way, so a name has to lead to the
        // prototype itself and not to another entity of the same name.
        EXPECT_EQ(protos.pWorld->FindEntity(CvxString(node.pszName)), pEntity);
        for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> a = pEntity->pAllAttributes(); a.This() != nullptr;
             a.Next())
            EXPECT_EQ(a.This()->strName(), CvxString()) << "a named attribute";
        CvxAttrEventInfo* pTable = EventTable(pEntity);
        ASSERT_NE(pTable, nullptr);
        // The node type and its number are read as named properties here, the way a caller without
        // the class would read them, not through the table's own methods.
        CvxPropertyValueString type;
        pTable->GetNamedPropertyValue(CvxString(u"NodeType"), &type);
        EXPECT_EQ(type.String(), CvxString(node.pszName));
        CvxPropertyValueInt number;
        pTable->GetNamedPropertyValue(CvxString(u"NodeTypeID"), &number);
        EXPECT_EQ(number.Int(), node.iNumber);
        EXPECT_EQ(pTable->cElements(), static_cast<int32_t>(node.fields.size()));
    }
}

TEST(PrototypeWorld, EveryFieldIsFoundAtItsIndexWithItsTypeKindSymbolAndDefault)
{
    SvxProtoWorld protos;
    for (const SvxFieldAt& f : AllFields())
    {
        SCOPED_TRACE(Where(f));
        CvxEntity* pEntity = protos.pWorld->FindEntity(CvxString(f.pNode->pszName));
        CvxAttrEventInfo* pTable = EventTable(pEntity);
        ASSERT_NE(pTable, nullptr);
        const CvxString strName(f.pField->pszName);
        // An ASSERT, since the next line uses the same index to fetch the event.
        ASSERT_EQ(pTable->FindEventIndex(strName), f.iIndex);
        CvxVRMLEvent* pEvent = (*pTable)[f.iIndex];
        EXPECT_EQ(pEvent->EventType(), f.pField->type);
        EXPECT_EQ(KindOf(pEvent), f.pField->kind);
        EXPECT_EQ(pEvent->strName(), strName);
        // A symbol is looked up by name and signature together. The signature comes from the
        // field's kind and type, so a change to either in the table also changes which symbol the
        // event must carry.
        const CvxRegistrySymbol* pSymbol =
            CvxRegistrySymbol::Find(strName, VRMLEventSignature(f.pField->kind, f.pField->type));
        ASSERT_NE(pSymbol, nullptr);
        EXPECT_EQ(pEvent->PublicID(), pSymbol->ID());
        // An exposed field answers to two further names. For "scale", both "set_scale" as an input
        // and "scale_changed" as an output must give the one event, not separate ones.
        if (f.pField->kind == evxVRMLExposedField)
        {
            EXPECT_EQ(pTable->FindEventIn(CvxString(u"set_") + strName), pEvent);
            EXPECT_EQ(pTable->FindEventOut(strName + CvxString(u"_changed")), pEvent);
        }
        // A row without a default has nothing to compare with, so its value is not looked at.
        if (f.pField->pszDefault != nullptr)
        {
            EXPECT_EQ(Text(VRMLEventValueText(*pEvent)), DefaultText(*f.pField));
        }
    }
}

// T has to be the value type of the field asked for. The event is found by name alone, while the
// size handed to GetValue comes from T, so a T of another type would ask for the wrong size.
template <class T>
T ValueOf(const CvxWorld& world, const char16_t* pszNode, const char16_t* pszField)
{
    CvxAttrEventInfo* pTable = EventTable(world.FindEntity(CvxString(pszNode)));
    CvxVRMLEvent* pEvent = pTable != nullptr ? pTable->FindEvent(CvxString(pszField)) : nullptr;
    T value;
    if (pEvent != nullptr)
        pEvent->GetValue(&value, VRMLValueSize(TvxVRMLType<T>::kType));
    return value;
}

TEST(PrototypeWorld, TheStandardsDefaultsAreTheValues)
{
    SvxProtoWorld protos;
    const CvxWorld& w = *protos.pWorld;
    // Vectors, rotations and strings are held behind pObject(), while numbers, times and booleans
    // sit directly in m_value. That is why the lines below differ in form.
    EXPECT_EQ(*ValueOf<SvxVRMLSFVec3F>(w, u"Transform", u"scale").pObject(), CvxVector3D(1, 1, 1));
    EXPECT_EQ(ValueOf<SvxVRMLSFTime>(w, u"TimeSensor", u"cycleInterval").m_value, 1.0);
    EXPECT_EQ(*ValueOf<SvxVRMLSFVec3F>(w, u"Viewpoint", u"position").pObject(), CvxVector3D(0, 0, 10));
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(w, u"Viewpoint", u"fieldOfView").m_value, 0.785398f);
    EXPECT_EQ(ValueOf<SvxVRMLSFInt32>(w, u"Switch", u"whichChoice").m_value, -1);
    EXPECT_EQ(ValueOf<SvxVRMLSFBool>(w, u"Cylinder", u"top").m_value, 1);
    // For the fields with many values only the count is checked here.
    EXPECT_EQ(ValueOf<CvxVRMLMFValue<SvxVRMLSFFloat>>(w, u"NavigationInfo", u"avatarSize").Count(), 3);
    EXPECT_EQ(ValueOf<CvxVRMLMFValue<SvxVRMLSFVec2F>>(w, u"Extrusion", u"crossSection").Count(), 5);
    // The struct is copied out within this one statement, because the value that owns the object
    // is a temporary and is gone at the end of it. Keeping the pointer from pObject() for the
    // lines below would leave it dangling.
    const SvxVRMLSFRotationStruct r =
        ValueOf<SvxVRMLSFRotation>(w, u"SphereSensor", u"offset").pObject()->Value();
    EXPECT_EQ(r.m_y, 1.0f);
    EXPECT_EQ(r.m_z, 0.0f);
    EXPECT_EQ(ValueOf<SvxVRMLSFString>(w, u"Fog", u"fogType").pObject()->Latin1(), "LINEAR");
    // A setting: the spot light's beam is VRML's default, in the light's degrees.
    const auto* pSpot = dynamic_cast<const CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(u"Attributes/Light/Global/Spot")));
    ASSERT_NE(pSpot, nullptr);
    CvxPropertyValueFloat beam;
    w.FindEntity(CvxString(u"SpotLight"))
        ->FindAttributeType(pSpot->ID())
        ->GetNamedPropertyValue(CvxString(u"BeamWidth"), &beam);
    // VRML's beamWidth default of 1.570796 radians is 90 degrees.
    EXPECT_EQ(beam.Float(), 90.0f);
}

TEST(PrototypeWorld, EventsThatBehavioursRaiseCarryTheirSymbols)
{
    struct SvxRaised
    {
        const char16_t* pszNode;
        const char16_t* pszEvent;
        const char16_t* pszSignature;
    };
    // The signature has to match to the letter, since it is half of the key the symbol is found
    // by. "value_changed" alone appears with five of them: the scalar, position and colour
    // interpolators each have their own, the coordinate and normal ones share "(!j)v", and the
    // orientation one spells out its structure.
    const SvxRaised kRaised[] = {
        {u"TimeSensor", u"cycleTime", u"(d)v"},
        {u"TimeSensor", u"fraction_changed", u"(f)v"},
        {u"TimeSensor", u"isActive", u"(i)v"},
        {u"TimeSensor", u"time", u"(d)v"},
        {u"ScalarInterpolator", u"value_changed", u"(f)v"},
        {u"PositionInterpolator", u"value_changed", u"(j)v"},
        {u"ColorInterpolator", u"value_changed", u"(g)v"},
        {u"CoordinateInterpolator", u"value_changed", u"(!j)v"},
        {u"NormalInterpolator", u"value_changed", u"(!j)v"},
        {u"OrientationInterpolator", u"value_changed", u"(ovrmlSFRotation{&f,&f,&f,&f})v"},
        {u"ProximitySensor", u"isActive", u"(i)v"},
        {u"ProximitySensor", u"position_changed", u"(j)v"},
        {u"ProximitySensor", u"orientation_changed", u"(ovrmlSFRotation{&f,&f,&f,&f})v"},
        {u"ProximitySensor", u"enterTime", u"(d)v"},
        {u"ProximitySensor", u"exitTime", u"(d)v"},
        {u"Viewpoint", u"isBound", u"(i)v"},
        {u"Viewpoint", u"bindTime", u"(d)v"},
        {u"Background", u"isBound", u"(i)v"},
        {u"Fog", u"isBound", u"(i)v"},
        {u"NavigationInfo", u"isBound", u"(i)v"},
    };
    SvxProtoWorld protos;
    for (const SvxRaised& raised : kRaised)
    {
        const std::string strWhere =
            Text(CvxString(raised.pszNode) + CvxString(u".") + CvxString(raised.pszEvent));
        CvxAttrEventInfo* pTable = EventTable(protos.pWorld->FindEntity(CvxString(raised.pszNode)));
        ASSERT_NE(pTable, nullptr) << strWhere;
        const CvxRegistrySymbol* pSymbol =
            CvxRegistrySymbol::Find(CvxString(raised.pszEvent), CvxString(raised.pszSignature));
        ASSERT_NE(pSymbol, nullptr) << strWhere;
        // A behaviour raises through the node's event table, which finds the event by the symbol's ID.
        CvxVRMLEvent* pEvent = pTable->FindEvent(pSymbol->ID());
        ASSERT_NE(pEvent, nullptr) << strWhere;
        // The lookup by symbol ID and the lookup by name as an output have to meet in one event.
        // Otherwise a raise would reach a different event from the one a route by name is tied to.
        EXPECT_EQ(pEvent, pTable->FindEventOut(CvxString(raised.pszEvent))) << strWhere;
    }
}

// ---- native properties ------------------------------------------------------------------------------------

// The element type of an MF type, or the type itself.
EvxEventType ElementType(EvxEventType type)
{
    // The type's distance from evxMFColor is the index, so this order must follow that of the MF
    // types, and the single types must all come before evxMFColor. SFBool is left out because VRML
    // has no field type with many booleans.
    constexpr EvxEventType kElements[] = {evxSFColor,  evxSFFloat, evxSFInt32, evxSFNode, evxSFRotation,
                                          evxSFString, evxSFTime,  evxSFVec2f, evxSFVec3f};
    return type >= evxMFColor ? kElements[type - evxMFColor] : type;
}

// One value read at a property path, as text, in the property kind the type's values take.
std::string ReadText(CvxAttributeComponent& component, const int32_t* pPath, EvxEventType type)
{
    // Nine significant digits are enough to tell any two different floats apart, so equal texts
    // mean equal float values. The stream's usual six would let close values pass as the same.
    std::ostringstream s;
    s.precision(9);
    switch (type)
    {
    // Booleans share the integer case, so TRUE reads as 1.
    case evxSFBool:
    case evxSFInt32:
    {
        CvxPropertyValueInt v;
        component.GetPropertyValue(pPath, &v);
        s << v.Int();
        break;
    }
    case evxSFFloat:
    {
        CvxPropertyValueFloat v;
        component.GetPropertyValue(pPath, &v);
        s << v.Float();
        break;
    }
    case evxSFTime:
    {
        CvxPropertyValueDouble v;
        component.GetPropertyValue(pPath, &v);
        s << v.Double();
        break;
    }
    case evxSFString:
    {
        CvxPropertyValueString v;
        component.GetPropertyValue(pPath, &v);
        s << v.String().UTF8();
        break;
    }
    case evxSFColor:
    {
        CvxPropertyValueColor v;
        component.GetPropertyValue(pPath, &v);
        s << v.Color().Red() << " " << v.Color().Green() << " " << v.Color().Blue();
        break;
    }
    // A two-part vector is read through the three-part property as well, and its third number is
    // written too. Both sides of a comparison go through here, so the texts still line up.
    case evxSFVec2f:
    case evxSFVec3f:
    {
        CvxPropertyValueVector3D v;
        component.GetPropertyValue(pPath, &v);
        s << v.Vector3D().x() << " " << v.Vector3D().y() << " " << v.Vector3D().z();
        break;
    }
    case evxSFNode:
    {
        CvxPropertyValueEntityID v;
        component.GetPropertyValue(pPath, &v);
        s << v.EntityID().ID();
        break;
    }
    default:
        s << "?";
        break;
    }
    return s.str();
}

// The whole value at a path whose last ID an MF value's index takes: the count and every element.
std::string ValueText(CvxAttributeComponent& component, std::vector<int32_t> path, EvxEventType type)
{
    // The path is taken by value and padded with eight zeros, which end it for the component that
    // reads it. The caller's path must hold at least one ID: {kPropIDValue, 0} grows from 2 to 10
    // entries, and 10 - 9 gives index 1, its last original ID. An empty path would make the
    // subtraction wrap around.
    path.resize(path.size() + 8, 0);
    const size_t iLast = path.size() - 9;
    if (type < evxMFColor)
        return ReadText(component, path.data(), type);
    // Index -1 asks for the number of elements instead of an element. Without elements the result
    // is just "0:", and two values of different length differ already in this first part.
    path[iLast] = -1;
    CvxPropertyValueInt count;
    component.GetPropertyValue(path.data(), &count);
    std::string s = std::to_string(count.Int()) + ":";
    for (int32_t i = 0; i < count.Int(); ++i)
    {
        path[iLast] = i;
        s += " " + ReadText(component, path.data(), ElementType(type));
    }
    return s;
}

TEST(PrototypeWorld, NativePropertiesHoldWhatTheEventsHold)
{
    SvxProtoWorld protos;
    int32_t cWired = 0;
    for (const SvxFieldAt& f : AllFields())
    {
        // Only the fields that mirror into a native property matter here. Those without such a
        // target have no second value to compare.
        if (f.pField->target != evxVRMLToNative)
            continue;
        SCOPED_TRACE(Where(f));
        CvxEntity* pEntity = protos.pWorld->FindEntity(CvxString(f.pNode->pszName));
        auto* pEvent = dynamic_cast<CvxVRMLMirroredEvent*>((*EventTable(pEntity))[f.iIndex]);
        ASSERT_NE(pEvent, nullptr);
        // iAttribute is a position in the node's own list of attribute paths, not in a list common
        // to all nodes.
        const CvxString strPath(f.pNode->attributes[f.pField->iAttribute]);
        const auto* pDescription =
            dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(strPath));
        // An attribute that is not registered in this program cannot be made, so its events must
        // stay unwired, with ID 0. Such a field is not a failure and does not count as wired.
        if (pDescription == nullptr)
        {
            EXPECT_EQ(pEvent->NativeAttrID(), 0);
            continue;
        }
        CvxAttribute* pNative = protos.pWorld->FindAttribute(pEvent->NativeAttrID());
        ASSERT_NE(pNative, nullptr);
        // The attribute found has to hang on the same entity as the event. A matching type alone
        // would also accept the attribute of another node.
        EXPECT_EQ(pNative->Entity(), pEntity);
        EXPECT_EQ(pNative->Type(), pDescription->ID());
        const std::vector<int32_t> nativePath(pEvent->aPropertyID().Data(),
                                              pEvent->aPropertyID().Data() + pEvent->aPropertyID().Count());
        // Fields without a default (eventIns) leave the native property at the attribute's own value.
        if (f.pField->pszDefault != nullptr)
        {
            // The two sides take different roads to one value: the left follows the property path
            // stored in the event, and the right reads the event's own value property. Both get
            // the field's type, so they are written out in the same form.
            EXPECT_EQ(ValueText(*pNative, nativePath, f.pField->type),
                      ValueText(*pEvent, {kPropIDValue, 0}, f.pField->type));
        }
        ++cWired;
    }
    // Transform's translation, Box's size, the lights', fog's, material's and geometry nodes' mirrored
    // fields.
    EXPECT_GE(cWired, 25);
}

TEST(PrototypeWorld, TheReportListsExactlyTheDescriptionsThatAreNotRegistered)
{
    SvxProtoWorld protos;
    EXPECT_EQ(protos.report.astrFaults.Count(), 0)
        << (protos.report.astrFaults.Count() > 0 ? Text(protos.report.astrFaults.Data()[0]) : "");
    std::set<std::u16string> missing;
    for (int32_t i = 0; i < protos.report.astrMissing.Count(); ++i)
    {
        const CvxString& str = protos.report.astrMissing.Data()[i];
        // The set refuses a second copy of a path, and that turns a path reported twice into a
        // failure, even though several nodes may use it.
        EXPECT_TRUE(missing.emplace(str.String(), str.Length()).second) << "listed twice: " << Text(str);
    }
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
        for (const char16_t* pszPath : node.attributes)
        {
            SCOPED_TRACE(Text(CvxString(node.pszName)) + " " + Text(CvxString(pszPath)));
            const auto* pDescription =
                dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(pszPath)));
            // Comparing the two truths checks both directions at once. A registered path must not
            // be listed, and a path that is not registered must be.
            EXPECT_EQ(missing.count(pszPath) == 0, pDescription != nullptr);
            if (pDescription != nullptr)
            {
                // A path that is registered has to have led to an attribute on the node. This
                // catches one that was neither made nor reported.
                EXPECT_NE(
                    protos.pWorld->FindEntity(CvxString(node.pszName))->FindAttributeType(pDescription->ID()),
                    nullptr);
            }
        }
    // The node behaviours (the sound nodes among them), the geometry attributes and the primitives are here.
    EXPECT_EQ(missing.count(u"Attributes/SoundSource/Sound"), 0u);
    EXPECT_EQ(missing.count(u"Attributes/Updatable/AudioClip"), 0u);
    EXPECT_EQ(missing.count(u"Attributes/Transform/Scale/VRML"), 0u);
    EXPECT_EQ(missing.count(u"Attributes/Transform/Position/Standard"), 0u);
    EXPECT_EQ(missing.count(u"Attributes/Geometry/Box"), 0u);
}

TEST(PrototypeWorld, TheEventsModeBuildsTheEventTablesOnly)
{
    SvxProtoWorld protos(evxVRMLProtoEvents);
    // Nothing is reported as missing in this mode, although the same node table names the same
    // attributes.
    EXPECT_EQ(protos.report.astrMissing.Count(), 0);
    EXPECT_EQ(protos.report.astrFaults.Count(), 0);
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
    {
        CvxEntity* pEntity = protos.pWorld->FindEntity(CvxString(node.pszName));
        ASSERT_NE(pEntity, nullptr);
        int32_t cAttributes = 0;
        for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> a = pEntity->pAllAttributes(); a.This() != nullptr;
             a.Next())
            ++cAttributes;
        // The one attribute is the event table, so each of the node's other attributes was left
        // out.
        EXPECT_EQ(cAttributes, 1) << Text(CvxString(node.pszName));
        CvxAttrEventInfo* pTable = EventTable(pEntity);
        for (int32_t i = 0; i < pTable->cElements(); ++i)
        {
            if (auto* pMirrored = dynamic_cast<CvxVRMLMirroredEvent*>((*pTable)[i]))
            {
                // The events are still of the mirrored class, but with no native attribute to
                // point at their ID stays 0.
                EXPECT_EQ(pMirrored->NativeAttrID(), 0);
            }
        }
    }
}

// ---- the builder's faults ---------------------------------------------------------------------------------

constexpr const char16_t* kProbeAttributes[] = {
    u"Attributes/Transform/Position/Standard", u"Attributes/Test/NotRegistered",
    u"Attributes/Material/Maps/Standard", u"Attributes/Camera/Standard"};
// The first number is an index into kProbeAttributes: 2 is the maps, 3 the camera and 0 the
// position. "Zoom" comes twice on purpose, first with a value that fits and then with one that
// does not, to show that the refused one leaves 2.5 in place.
constexpr SvxVRMLSettingEntry kProbeSettings[] = {
    {2, u"ColorMap", u"SELF"}, {3, u"Description", u"a camera"}, {3, u"Projection", u"1"},
    {3, u"Zoom", u"2.5"},      {0, u"Position", u"1 2 3"},       {3, u"Zoom", u"wide"},
};
// One row for each way to fail, beside probeGood, which fits. The number before the property name
// is again an index into kProbeAttributes: 1 is the path that is not registered, and 9 lies beyond
// its four entries. Nine rows give seven faults, as probeGood has none and probeNotRegistered
// shows only in the list of missing descriptions.
constexpr SvxVRMLFieldEntry kProbeFields[] = {
    {evxVRMLExposedField, evxSFVec3f, u"probeGood", u"1 2 3", evxVRMLToNative, 0, u"Position"},
    {evxVRMLExposedField, evxSFFloat, u"probeWrongKind", u"1", evxVRMLToNative, 0, u"Position"},
    {evxVRMLExposedField, evxSFVec3f, u"probeNoProperty", u"0 0 0", evxVRMLToNative, 0, u"Nope"},
    {evxVRMLExposedField, evxSFVec3f, u"probeNotRegistered", u"0 0 0", evxVRMLToNative, 1, u"Anything"},
    {evxVRMLExposedField, evxSFVec3f, u"probeBadDefault", u"1 2"},
    {evxVRMLEventOut, evxSFBool, u"probeOutWithDefault", u"TRUE"},
    {evxVRMLField, evxSFBool, u"probeFieldWithout", nullptr},
    {evxVRMLExposedField, evxSFVec3f, u"probeNoAttribute", u"0 0 0", evxVRMLToNative, 9, u"Position"},
    {evxVRMLEventOut, evxSFRotation, u"probeRotation", nullptr, evxVRMLToNative, 0, u"Position"},
};
// The second node names the same unregistered path as the first, so that the test can see it
// reported once and not once for each node.
constexpr const char16_t* kOtherAttributes[] = {u"Attributes/Test/NotRegistered"};
constexpr SvxVRMLNodeEntry kProbeNodes[] = {
    {u"Probe", 1, evxVRMLKindChild, u"", kProbeAttributes, kProbeSettings, kProbeFields},
    {u"Other", 2, evxVRMLKindChild, u"", kOtherAttributes, {}, {}},
};

TEST(PrototypeBuilder, EveryRowThatDoesNotFitIsReportedOnce)
{
    CvxWorldPtr pWorld = NewWorld();
    SvxVRMLProtoReport report;
    // The probe nodes take the place of the builder's usual node table, so every fault in the
    // report comes from the rows above.
    BuildVRMLPrototypes(*pWorld, evxVRMLProtoNative, report, kProbeNodes);
    std::vector<std::string> astrFaults;
    for (int32_t i = 0; i < report.astrFaults.Count(); ++i)
        astrFaults.push_back(Text(report.astrFaults.Data()[i]));
    // The order is compared as well. The two settings come first, then the fields in the order of
    // their rows, and the default that does not read comes last although its row is the fifth. A
    // builder that read the defaults together with the other checks would fail here.
    EXPECT_EQ(astrFaults,
              (std::vector<std::string>{
                  "Probe.Position: cannot be set to 1 2 3",
                  "Probe.Zoom: cannot be set to wide",
                  "Probe.probeWrongKind: Position does not take the values of this event",
                  "Probe.probeNoProperty: Attributes/Transform/Position/Standard has no property Nope",
                  "Probe.probeOutWithDefault: an event with a default",
                  "Probe.probeFieldWithout: a field without a default",
                  "Probe.probeNoAttribute: names no attribute of the node",
                  "Probe.probeRotation: Position does not take the values of this event",
                  "Probe.probeBadDefault: the default does not read as SFVec3f",
              }));
    // An ASSERT, because the next line reads the first entry.
    ASSERT_EQ(report.astrMissing.Count(), 1);
    EXPECT_EQ(report.astrMissing.Data()[0], CvxString(u"Attributes/Test/NotRegistered"));

    // What fits is made: the good field mirrors into the position, and the settings are in the attributes.
    CvxEntity* pProbe = pWorld->FindEntity(CvxString(u"Probe"));
    auto* pGood = dynamic_cast<CvxVRMLMirroredEvent*>(EventTable(pProbe)->FindEvent(CvxString(u"probeGood")));
    ASSERT_NE(pGood, nullptr);
    CvxAttribute* pPosition = pWorld->FindAttribute(pGood->NativeAttrID());
    ASSERT_NE(pPosition, nullptr);
    CvxPropertyValueVector3D position;
    pPosition->GetNamedPropertyValue(CvxString(u"Position"), &position);
    // The setting with the same numbers was refused above, so the position got them from the
    // default of probeGood, through its mirror.
    EXPECT_EQ(position.Vector3D(), CvxVector3D(1, 2, 3));
    const auto* pMaps = dynamic_cast<const CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(u"Attributes/Material/Maps/Standard")));
    const auto* pCameras = dynamic_cast<const CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(u"Attributes/Camera/Standard")));
    ASSERT_NE(pMaps, nullptr);
    ASSERT_NE(pCameras, nullptr);
    CvxPropertyValueEntityID self;
    pProbe->FindAttributeType(pMaps->ID())->GetNamedPropertyValue(CvxString(u"ColorMap"), &self);
    // The text "SELF" in a setting stands for the node's own entity, so the colour map must hold
    // the ID of the very entity it sits on.
    EXPECT_EQ(self.EntityID(), pProbe->EntityID());
    CvxAttribute* pCamera = pProbe->FindAttributeType(pCameras->ID());
    CvxPropertyValueString description;
    pCamera->GetNamedPropertyValue(CvxString(u"Description"), &description);
    EXPECT_EQ(description.String(), CvxString(u"a camera"));
    CvxPropertyValueInt projection;
    pCamera->GetNamedPropertyValue(CvxString(u"Projection"), &projection);
    EXPECT_EQ(projection.Int(), 1);
    CvxPropertyValueFloat zoom;
    pCamera->GetNamedPropertyValue(CvxString(u"Zoom"), &zoom);
    // Still the value of the first "Zoom" setting, after "wide" was refused.
    EXPECT_EQ(zoom.Float(), 2.5f);
}

TEST(PrototypeBuilder, AWorldWithPrototypesGetsNoSecondSet)
{
    SvxProtoWorld protos(evxVRMLProtoEvents);
    // Taken before the second build and compared after it. The call must hand back the root that
    // is already there, report one fault and leave no new attributes behind.
    const int32_t cSlots = protos.pWorld->cAttributeSlots();
    SvxVRMLProtoReport report;
    CvxEntity* pRoot = BuildVRMLPrototypes(*protos.pWorld, evxVRMLProtoEvents, report);
    EXPECT_EQ(pRoot, protos.pWorld->pentRoot(CvxString(kVRMLPrototypesRoot)));
    EXPECT_EQ(report.astrFaults.Count(), 1);
    EXPECT_EQ(protos.pWorld->cAttributeSlots(), cSlots);
}

// ---- copies -----------------------------------------------------------------------------------------------

TEST(PrototypeWorld, CopiesInAnotherWorldPointAtThemselves)
{
    SvxProtoWorld protos(evxVRMLProtoNative);
    CvxEntity* pRoot = protos.pWorld->pentRoot(CvxString(kVRMLPrototypesRoot));
    // Each event sends to its own node, as an adapter's private destinations do.
    for (CvxChildIterator<CvxEntity> it(pRoot); it.This() != nullptr; it.Next())
    {
        CvxAttrEventInfo* pTable = EventTable(it.This());
        // The destination is the prototype's own ID. A copy that kept it unchanged would go on
        // sending to the prototype, and the checks below look for just that.
        for (int32_t i = 0; i < pTable->cElements(); ++i)
            (*pTable)[i]->AddDestination(it.This()->ID(), (*pTable)[i]->PublicID());
    }
    // The number of attribute slots in the source world, compared at the end to show that copying
    // adds nothing there.
    const int32_t cSlots = protos.pWorld->cAttributeSlots();

    CvxWorldPtr pScene = NewWorld();
    for (CvxChildIterator<CvxEntity> it(pRoot); it.This() != nullptr; it.Next())
    {
        CvxEntity* pPrototype = it.This();
        SCOPED_TRACE(Text(pPrototype->strName()));
        // Each prototype gets a new renumbering, filled while the entity is duplicated and then
        // applied to the copy. The order cannot be turned round, since RenumberAll needs the pairs
        // of old and new IDs that the duplication collects.
        CvxRenumber renumber;
        CvxEntity* pCopy = pPrototype->DuplicateEntity(renumber, pScene.get());
        pCopy->RenumberAll(renumber);
        pScene->AddRoot(pCopy);

        CvxAttrEventInfo* pTable = EventTable(pCopy);
        CvxAttrEventInfo* pSource = EventTable(pPrototype);
        ASSERT_NE(pTable, nullptr);
        // Equal counts are asserted first, because the loop uses one index for both tables.
        ASSERT_EQ(pTable->cElements(), pSource->cElements());
        for (int32_t i = 0; i < pTable->cElements(); ++i)
        {
            CvxVRMLEvent* pEvent = (*pTable)[i];
            // The copy must have its own event objects with equal values. A shared object would
            // make a change in the scene reach the prototype.
            EXPECT_NE(pEvent, (*pSource)[i]);
            EXPECT_EQ(Text(VRMLEventValueText(*pEvent)), Text(VRMLEventValueText(*(*pSource)[i])));
            ASSERT_EQ(pEvent->cDestinations(), 1);
            // The copy's destination has moved to the copy while the prototype's still names the
            // prototype, so the renumbering touched only the duplicate.
            EXPECT_EQ(pEvent->Destination(0).EntityID(), pCopy->ID());
            EXPECT_EQ((*pSource)[i]->Destination(0).EntityID(), pPrototype->ID());
            auto* pMirrored = dynamic_cast<CvxVRMLMirroredEvent*>(pEvent);
            if (pMirrored == nullptr || pMirrored->NativeAttrID() == 0)
                continue;
            // The ID is looked up in the scene, not in the prototypes' world, so it must have been
            // changed to that of the attribute copied along with the node.
            const CvxAttribute* pNative = pScene->FindAttribute(pMirrored->NativeAttrID());
            ASSERT_NE(pNative, nullptr);
            EXPECT_EQ(pNative->Entity(), pCopy);
        }
    }
    EXPECT_EQ(protos.pWorld->cAttributeSlots(), cSlots);
    // Each prototype has to arrive as a child of the scene's own root, none lost and none added
    // twice.
    EXPECT_EQ(pScene->pentRoot()->cChildren(), kVRMLNodeTypeCount);
}

} // namespace
} // namespace Quillomere::Test
