// The node table checked against what reads it: the reader's node factory order, the compliance checks'
// node-kind table and the fields they name, the VRML97 standard's field counts, the type table's signatures,
// and the rules every row keeps (types, defaults, unique names, native targets).
#include "VRMLProtos/tests/protos_fixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// The reader's node factory table, in order, with the node-kind word of each type.
struct SvxFactoryEntry
{
    const char16_t* pszName;
    uint32_t uKind;
    int32_t cFields; // in the standard's node syntax box
};

constexpr SvxFactoryEntry kFactory[] = {
    {u"Anchor", 0x9, 8},
    {u"Appearance", 0x800, 3},
    {u"AudioClip", 0x1000, 8},
    {u"Background", 0x8, 12},
    {u"Billboard", 0x9, 6},
    {u"Box", 0x2, 1},
    {u"Collision", 0x9, 8},
    {u"Color", 0x80, 1},
    {u"ColorInterpolator", 0x8, 4},
    {u"Cone", 0x2, 4},
    {u"Coordinate", 0x400, 1},
    {u"CoordinateInterpolator", 0x8, 4},
    {u"Cylinder", 0x2, 5},
    {u"CylinderSensor", 0x8, 9},
    {u"DirectionalLight", 0x8, 5},
    {u"ElevationGrid", 0x2, 14},
    {u"Extrusion", 0x2, 14},
    {u"Fog", 0x8, 5},
    {u"FontStyle", 0x2000, 9},
    {u"Group", 0x9, 5},
    {u"ImageTexture", 0x40, 3},
    {u"IndexedFaceSet", 0x2, 18},
    {u"IndexedLineSet", 0x2, 7},
    {u"Inline", 0x9, 3},
    {u"LOD", 0x9, 3},
    {u"Material", 0x4, 6},
    {u"MovieTexture", 0x1040, 9},
    {u"NavigationInfo", 0x8, 7},
    {u"Normal", 0x100, 1},
    {u"NormalInterpolator", 0x8, 4},
    {u"OrientationInterpolator", 0x8, 4},
    {u"PixelTexture", 0x40, 3},
    {u"PlaneSensor", 0x8, 8},
    {u"PointLight", 0x8, 7},
    {u"PointSet", 0x2, 2},
    {u"PositionInterpolator", 0x8, 4},
    {u"ProximitySensor", 0x8, 8},
    {u"ScalarInterpolator", 0x8, 4},
    {u"Script", 0x8, 3},
    {u"Shape", 0x8, 2},
    {u"Sound", 0x8, 10},
    {u"Sphere", 0x2, 1},
    {u"SphereSensor", 0x8, 6},
    {u"SpotLight", 0x8, 10},
    {u"Switch", 0x9, 2},
    {u"Text", 0x2, 4},
    {u"TextureCoordinate", 0x200, 1},
    {u"TextureTransform", 0x4000, 4},
    {u"TimeSensor", 0x8, 9},
    {u"TouchSensor", 0x8, 7},
    {u"Transform", 0x9, 10},
    {u"Viewpoint", 0x8, 8},
    {u"VisibilitySensor", 0x8, 6},
    {u"WorldInfo", 0x8, 2},
    {u"UserPROTO", 0, 0},
};

TEST(VRMLNodeTable, NamesNumbersAndKindsFollowTheFactoryAndTheKindTable)
{
    const std::span<const SvxVRMLNodeEntry> table = VRMLNodeTable();
    ASSERT_EQ(table.size(), std::size(kFactory));
    for (size_t i = 0; i < table.size(); ++i)
    {
        const SvxVRMLNodeEntry& node = table[i];
        const SvxFactoryEntry& entry = kFactory[i];
        SCOPED_TRACE(Text(CvxString(entry.pszName)));
        EXPECT_EQ(CvxString(node.pszName), CvxString(entry.pszName));
        const int32_t iNumber = i + 1 < table.size() ? static_cast<int32_t>(i) + 1 : 0;
        EXPECT_EQ(node.iNumber, iNumber);
        EXPECT_EQ(node.uKind, entry.uKind);
        EXPECT_EQ(FindVRMLNodeEntry(CvxString(entry.pszName)), &node);
        if (iNumber > 0)
        {
            EXPECT_EQ(VRMLNodeKindWord(iNumber), entry.uKind);
            // Section 6.1 introduces the nodes; Anchor is 6.2.
            EXPECT_EQ(CvxString(node.pszSection), CvxString(("6." + std::to_string(iNumber + 1)).c_str()));
        }
    }
    const SvxVRMLNodeEntry* pUserProto = FindVRMLNodeEntry(CvxString(u"UserPROTO"));
    ASSERT_NE(pUserProto, nullptr);
    EXPECT_TRUE(pUserProto->fields.empty());
    EXPECT_TRUE(pUserProto->attributes.empty());
    for (int32_t iOutside : {0, 55, -1, INT32_MIN})
        EXPECT_EQ(VRMLNodeKindWord(iOutside), 0u) << iOutside;
    // Names are exact: no other case, no prefix of a longer name.
    for (const char16_t* pszName : {u"transform", u"TRANSFORM", u"Sphere ", u"ColorInterp", u""})
        EXPECT_EQ(FindVRMLNodeEntry(CvxString(pszName)), nullptr);
    EXPECT_EQ(CvxString(FindVRMLNodeEntry(CvxString(u"Sphere"))->pszName), CvxString(u"Sphere"));
}

TEST(VRMLNodeTable, FieldCountsAreTheStandards)
{
    for (const SvxFactoryEntry& entry : kFactory)
    {
        const SvxVRMLNodeEntry* pNode = FindVRMLNodeEntry(CvxString(entry.pszName));
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(static_cast<int32_t>(pNode->fields.size()), entry.cFields)
            << Text(CvxString(entry.pszName));
    }
}

TEST(VRMLNodeTable, EveryRowKeepsTheRules)
{
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
    {
        std::set<std::u16string> names;
        for (const SvxVRMLFieldEntry& field : node.fields)
        {
            SCOPED_TRACE(Text(CvxString(node.pszName) + CvxString(u".") + CvxString(field.pszName)));
            EXPECT_GE(field.type, 0);
            EXPECT_LT(field.type, kVRMLTypeCount);
            EXPECT_TRUE(names.insert(field.pszName).second) << "the name is taken";
            const bool fHasValue = field.kind == evxVRMLField || field.kind == evxVRMLExposedField;
            if (fHasValue)
            {
                ASSERT_NE(field.pszDefault, nullptr);
                EXPECT_NE(DefaultText(field), "<unreadable>") << Text(CvxString(field.pszDefault));
            }
            else
                EXPECT_EQ(field.pszDefault, nullptr);
            if (field.target == evxVRMLToNative)
            {
                EXPECT_NE(field.kind, evxVRMLEventOut);
                EXPECT_NE(field.type, evxSFRotation);
                EXPECT_NE(field.type, evxSFImage);
                EXPECT_NE(field.type, evxMFRotation);
                EXPECT_GE(field.iAttribute, 0);
                EXPECT_LT(field.iAttribute, static_cast<int32_t>(node.attributes.size()));
                EXPECT_NE(field.pszProperty, nullptr);
            }
            else
            {
                EXPECT_EQ(field.iAttribute, -1);
                EXPECT_EQ(field.pszProperty, nullptr);
            }
            if (field.target == evxVRMLToAdapter)
            {
                EXPECT_NE(field.kind, evxVRMLEventOut) << "an eventOut has nothing to adapt";
            }
        }
        for (const SvxVRMLSettingEntry& setting : node.settings)
        {
            EXPECT_GE(setting.iAttribute, 0);
            EXPECT_LT(setting.iAttribute, static_cast<int32_t>(node.attributes.size()));
        }
    }
}

// What an adapter rule takes: the field types whose values it reads, how many properties its row may name
// (properties are named only with their attribute), and whether it needs the names of an enumeration.
struct SvxRuleShape
{
    EvxAdapterRule rule;
    std::vector<EvxEventType> types;
    int32_t cMin;
    int32_t cMax;
    bool fNames = false;
};

constexpr int32_t kMany = 99;

const std::vector<SvxRuleShape> kRuleShapes = {
    {EvxAdapterRule::Children, {evxMFNode}, 0, 0},
    {EvxAdapterRule::AddChildren, {evxMFNode}, 0, 0},
    {EvxAdapterRule::RemoveChildren, {evxMFNode}, 0, 0},
    {EvxAdapterRule::ChildSlot, {evxSFNode}, 0, 0},
    {EvxAdapterRule::Texture, {evxSFNode}, 0, 0},
    {EvxAdapterRule::FontStyle, {evxSFNode}, 0, 0},
    {EvxAdapterRule::Mirror, {evxSFNode}, 0, 0},
    {EvxAdapterRule::RotAxisAngle, {evxSFRotation}, 1, kMany},
    {EvxAdapterRule::RotCamera, {evxSFRotation}, 1, kMany},
    {EvxAdapterRule::MFRotAxisAngle, {evxMFRotation}, 2, 2},
    {EvxAdapterRule::Copy, {evxSFFloat, evxSFVec2f, evxSFVec3f}, 1, kMany},
    {EvxAdapterRule::Scale, {evxSFFloat}, 1, kMany},
    {EvxAdapterRule::Exponent, {evxSFFloat}, 1, kMany},
    {EvxAdapterRule::FovZoom, {evxSFFloat}, 1, kMany},
    {EvxAdapterRule::Enum, {evxSFString, evxMFString}, 1, kMany, true},
    {EvxAdapterRule::Justify, {evxSFString, evxMFString}, 2, 2, true},
    {EvxAdapterRule::FirstString, {evxSFString, evxMFString}, 1, kMany},
    {EvxAdapterRule::FontFile, {evxSFString, evxMFString}, 1, kMany},
    {EvxAdapterRule::NotBool, {evxSFBool}, 1, kMany},
    {EvxAdapterRule::PartSwitch, {evxSFBool}, 1, kMany},
    {EvxAdapterRule::Bind, {evxSFBool}, 0, 0},
    {EvxAdapterRule::ColorList, {evxMFColor}, 0, 0},
    {EvxAdapterRule::Material, {evxSFColor}, 0, 1},
    {EvxAdapterRule::KeyLists, {evxMFFloat, evxMFVec3f}, 2, 2},
    {EvxAdapterRule::Extrude, {evxMFVec2f, evxMFVec3f, evxMFRotation}, 0, 0},
    {EvxAdapterRule::Image, {evxSFImage}, 4, 4},
    {EvxAdapterRule::AngleList, {evxMFFloat}, 2, 2},
    {EvxAdapterRule::Panorama, {evxMFString}, 0, 0},
    {EvxAdapterRule::Place, {evxSFVec3f}, 0, 0},
};

int32_t PropertyCount(const char16_t* pszProperties)
{
    int32_t c = 0;
    for (std::u16string_view list(pszProperties != nullptr ? pszProperties : u""); !list.empty();)
    {
        const size_t iEnd = std::min(list.find(u' '), list.size());
        c += iEnd > 0 ? 1 : 0;
        list.remove_prefix(std::min(iEnd + 1, list.size()));
    }
    return c;
}

// A rule reads its field's value as the type it expects: a row whose type does not fit its rule would have
// its value misread, and a row that names properties its rule does not write says what does not happen.
TEST(VRMLNodeTable, EveryAdapterRowFitsItsRule)
{
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
        for (const SvxVRMLFieldEntry& field : node.fields)
        {
            SCOPED_TRACE(Text(CvxString(node.pszName) + CvxString(u".") + CvxString(field.pszName)));
            const SvxVRMLAdapterRow& row = field.adapter;
            if (field.target != evxVRMLToAdapter)
            {
                EXPECT_EQ(row.rule, EvxAdapterRule::None);
                EXPECT_EQ(row.iAttribute, -1);
                EXPECT_EQ(row.pszProperties, nullptr);
                continue;
            }
            const int32_t cProperties = PropertyCount(row.pszProperties);
            if (cProperties > 0)
            {
                EXPECT_GE(row.iAttribute, 0);
            }
            EXPECT_LT(row.iAttribute, static_cast<int32_t>(node.attributes.size()));
            if (row.rule == EvxAdapterRule::None)
            {
                EXPECT_EQ(cProperties, 0);
                continue;
            }
            const auto it =
                std::find_if(kRuleShapes.begin(), kRuleShapes.end(),
                             [&row](const SvxRuleShape& shape) { return shape.rule == row.rule; });
            ASSERT_NE(it, kRuleShapes.end()) << "a rule without a shape: " << static_cast<int>(row.rule);
            EXPECT_NE(std::find(it->types.begin(), it->types.end(), field.type), it->types.end())
                << "the rule does not read values of this type";
            EXPECT_GE(cProperties, it->cMin);
            EXPECT_LE(cProperties, it->cMax);
            EXPECT_EQ(!row.names.empty(), it->fNames);
        }
}

// The fields the compliance checks name, node by node.
struct SvxCheckedFields
{
    const char16_t* pszNode;
    std::vector<const char16_t*> apszFields;
};

TEST(VRMLNodeTable, EveryFieldACheckNamesExists)
{
    const SvxCheckedFields kChecked[] = {
        {u"Appearance", {u"material", u"texture", u"textureTransform"}},
        {u"AudioClip", {u"pitch"}},
        {u"Background", {u"groundAngle", u"groundColor", u"skyAngle", u"skyColor"}},
        {u"Box", {u"size"}},
        {u"ColorInterpolator", {u"key", u"keyValue"}},
        {u"Cone", {u"bottomRadius", u"height"}},
        {u"CoordinateInterpolator", {u"key", u"keyValue"}},
        {u"Cylinder", {u"radius", u"height"}},
        {u"CylinderSensor", {u"maxAngle", u"minAngle"}},
        {u"DirectionalLight", {u"ambientIntensity", u"intensity"}},
        {u"ElevationGrid",
         {u"color", u"normal", u"texCoord", u"height", u"colorPerVertex", u"creaseAngle", u"normalPerVertex",
          u"xDimension", u"xSpacing", u"zDimension", u"zSpacing"}},
        {u"Extrusion", {u"creaseAngle", u"crossSection", u"orientation", u"scale", u"spine"}},
        {u"Fog", {u"fogType", u"visibilityRange"}},
        {u"FontStyle", {u"justify", u"size", u"spacing", u"style"}},
        {u"IndexedLineSet", {u"color", u"coord", u"colorIndex", u"colorPerVertex", u"coordIndex"}},
        {u"LOD", {u"level", u"range"}},
        {u"Material",
         {u"ambientIntensity", u"diffuseColor", u"emissiveColor", u"shininess", u"specularColor",
          u"transparency"}},
        {u"NavigationInfo", {u"avatarSize", u"speed", u"visibilityLimit"}},
        {u"Normal", {u"vector"}},
        {u"NormalInterpolator", {u"key", u"keyValue"}},
        {u"OrientationInterpolator", {u"key", u"keyValue"}},
        {u"PointLight", {u"ambientIntensity", u"attenuation", u"intensity", u"radius"}},
        {u"PointSet", {u"color", u"coord"}},
        {u"PositionInterpolator", {u"key", u"keyValue"}},
        {u"ProximitySensor", {u"size"}},
        {u"ScalarInterpolator", {u"key", u"keyValue"}},
        {u"Shape", {u"appearance", u"geometry"}},
        {u"Sound", {u"intensity", u"maxBack", u"maxFront", u"minBack", u"minFront", u"priority", u"source"}},
        {u"Sphere", {u"radius"}},
        {u"SpotLight",
         {u"ambientIntensity", u"attenuation", u"beamWidth", u"cutOffAngle", u"intensity", u"radius"}},
        {u"Switch", {u"choice", u"whichChoice"}},
        {u"Text", {u"fontStyle", u"length", u"maxExtent"}},
        {u"TimeSensor", {u"cycleInterval"}},
        {u"Viewpoint", {u"fieldOfView"}},
        {u"VisibilitySensor", {u"size"}},
    };
    for (const SvxCheckedFields& checked : kChecked)
    {
        const SvxVRMLNodeEntry* pNode = FindVRMLNodeEntry(CvxString(checked.pszNode));
        ASSERT_NE(pNode, nullptr) << Text(CvxString(checked.pszNode));
        for (const char16_t* pszField : checked.apszFields)
        {
            bool fFound = false;
            for (const SvxVRMLFieldEntry& field : pNode->fields)
                fFound = fFound || CvxString(field.pszName) == CvxString(pszField);
            EXPECT_TRUE(fFound) << Text(CvxString(checked.pszNode) + CvxString(u".") + CvxString(pszField));
        }
    }
}

TEST(VRMLNodeTable, SignaturesAreTheTypeTablesButRaisedRotations)
{
    EXPECT_EQ(VRMLTypeInSignature(evxMFInt32), CvxString(u"(!i)v"));
    EXPECT_EQ(VRMLTypeOutSignature(evxMFInt32), CvxString(u"(i)v"));
    EXPECT_EQ(VRMLTypeInSignature(evxSFRotation),
              CvxString(u"(ovrmlSFRotationSvxVRMLTypeTrans(&f,&f,&f,&f))v"));
    EXPECT_EQ(VRMLTypeInSignature(static_cast<EvxEventType>(20)), CvxString(u"()v"));
    EXPECT_EQ(VRMLTypeOutSignature(evxNoEventType), CvxString(u"()v"));

    struct SvxCase
    {
        EvxVRMLFieldKind kind;
        EvxEventType type;
        const char16_t* pszSignature;
    };
    const SvxCase kCases[] = {
        {evxVRMLEventOut, evxSFRotation, u"(ovrmlSFRotation{&f,&f,&f,&f})v"},
        {evxVRMLExposedField, evxSFRotation, u"(ovrmlSFRotationSvxVRMLTypeTrans(&f,&f,&f,&f))v"},
        {evxVRMLEventIn, evxSFRotation, u"(ovrmlSFRotationSvxVRMLTypeTrans(&f,&f,&f,&f))v"},
        {evxVRMLEventOut, evxMFRotation, u"(!ovrmlSFRotationSvxVRMLTypeTrans(&f,&f,&f,&f))v"},
        {evxVRMLEventOut, evxMFInt32, u"(i)v"},
        {evxVRMLField, evxMFInt32, u"(!i)v"},
        {evxVRMLEventOut, evxSFTime, u"(d)v"},
        {evxVRMLEventOut, evxSFBool, u"(i)v"},
        {evxVRMLEventIn, evxSFFloat, u"(f)v"},
        {evxVRMLExposedField, evxMFVec3f, u"(!j)v"},
        {evxVRMLField, evxSFImage, u"(ovrmlSFImageSvxVRMLTypeTrans(&i,&i,&i,&!i))v"},
    };
    for (const SvxCase& c : kCases)
        EXPECT_EQ(VRMLEventSignature(c.kind, c.type), CvxString(c.pszSignature)) << c.kind << " " << c.type;
}

TEST(VRMLNodeTable, NewEventsAreOfTheKindAndType)
{
    for (EvxVRMLFieldKind kind : {evxVRMLField, evxVRMLExposedField, evxVRMLEventIn, evxVRMLEventOut})
        for (int32_t type = 0; type < kVRMLTypeCount; ++type)
        {
            CvxVRMLEvent* pEvent = NewVRMLEvent(kind, static_cast<EvxEventType>(type));
            ASSERT_NE(pEvent, nullptr) << kind << " " << type;
            EXPECT_EQ(KindOf(pEvent), kind);
            EXPECT_EQ(pEvent->EventType(), type);
            delete pEvent;
        }
    EXPECT_EQ(NewVRMLEvent(evxVRMLField, static_cast<EvxEventType>(20)), nullptr);
    EXPECT_EQ(NewVRMLEvent(evxVRMLField, evxNoEventType), nullptr);
    EXPECT_EQ(NewVRMLEvent(static_cast<EvxVRMLFieldKind>(4), evxSFBool), nullptr);
}

} // namespace
} // namespace Quillomere::Test
