// The VRML adapter: its description, its private symbols, the rules that turn field values into links and
// into the values of the node's attributes, and the sub-nodes whose values siblings of the node mirror.
#include "VRMLNodes/vrmladapter.h"

#include "Core/base/matrix.h"
#include "Core/interfaces/lightinterfaces.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/ownedsymbol.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlmodule.h"
#include "VRMLNodes/vrmlvalues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quillomere
{

namespace
{

constexpr const char16_t* kPath = kVRMLAdapterPath;
constexpr const char16_t* kExecutablePath = RegistryPaths::kImplExecutableVRMLAdapter;

CvxOwnedSymbol s_nodeComplete(u"_node_complete", u"()v");

// Private symbol ID -> the field name it stands for; the same name with the same signature is one symbol,
// whichever node type it belongs to.
std::mutex s_symbolsLock;
std::unordered_map<int32_t, std::u16string> s_fieldOfSymbol;
// Private symbol ID -> the mirrored sub-node kind whose watched event sends to it.
std::unordered_map<int32_t, int32_t> s_mirrorOfSymbol;
// The private symbols by which the events of an appearance's texture transform reach the adapter.
std::unordered_set<int32_t> s_textureTransformSymbols;

using CvxNodeList = CvxVRMLMFValue<SvxVRMLSFNode>;

// What the adapter does with a field's value.
enum class EvxAdapterRule
{
    None,
    // The children become exactly the listed nodes, in order.
    Children,
    // The listed nodes are linked as children after the present ones.
    AddChildren,
    // The listed nodes are no longer children.
    RemoveChildren,
    // The node is a child in its field's place: the children are the nodes of the node type's slot fields,
    // in field order (a NULL field has none).
    ChildSlot,
    // An SFRotation into the axis components and the angle in degrees of the node's attribute.
    RotAxisAngle,
    // An SFFloat into each of the properties (a radius into its scale components); an SFVec2f's or SFVec3f's
    // components into the properties in turn, as often as they list them (a viewpoint's position into the
    // current and the initial record).
    Copy,
    // A field of view into the zoom each property takes, tan (v / 2).
    FovZoom,
    // set_bind: TRUE binds the node on its kind's stack of the browser, FALSE unbinds it.
    Bind,
    // A Text's fontStyle: the style it is set in, VRML's default style without one.
    FontStyle,
    // An SFFloat in radians into a property that takes degrees.
    Scale,
    // A material's shininess (0 to 1) into the specular exponent its surface takes, 128 times as much.
    Exponent,
    // An SFString into the integer code of the first of the rule's names it equals, an MFString into the
    // code of its first string that is one of them (unknown names change nothing).
    Enum,
    // A Transform's translation and center: the position is placed from all the node's transform fields.
    Place,
    // An SFRotation into a camera's Euler angles of rotation order 4, in degrees: the properties take the
    // angles about x, y and z in turn (Elevation, Pan, Tilt), as often as they list them.
    RotCamera,
    // An MFRotation into an array of axis and angle groups: the properties are the paths of element 0's
    // axis and angle (in degrees); the count goes first.
    MFRotAxisAngle,
    // An MFString's first string (an empty one for an empty list), or an SFString, into each property.
    FirstString,
    // An SFBool into an integer property that says the opposite (1 for FALSE, 0 for TRUE).
    NotBool,
    // An SFBool that shows or hides a part of a primitive: its material 0, or -1 for a part switched off.
    PartSwitch,
    // An MFColor into the node's colour list, one colour component per value.
    ColorList,
    // A material's colour into its entry of the node's colour list (diffuse, specular, emissive), the list
    // made on first use; the property, when there is one, takes the entry's number.
    Material,
    // An SFNode sub-node whose values a sibling of the node mirrors (coordinates, normals, texture
    // coordinates, colours): the sibling made on first use and filled, the sub-node's event watched; NULL
    // deletes the sibling the adapter made.
    Mirror,
    // An interpolator's keys or key values, when there are several key values per key: the two lists are
    // written again together from the node's key and keyValue (both cut to nothing first, then each element
    // written by itself), since a count written to either list sets both.
    KeyLists,
    // An Extrusion's cross section, spine, scales and orientations (the fields, or the values their eventIns
    // took later) into the extrusion's one rib and its spine points, written again together.
    Extrude,
    // An SFImage into a colour map: its width and height, whether it modulates (one and two components do),
    // and its pixels, the image's bottom row first becoming the map's last row.
    Image,
    // A FontStyle's family (MFString, the first name recognised) or style (SFString) into the file name of
    // the font both of them name.
    FontFile,
    // A FontStyle's justify into the text's major and minor alignment codes: the list's first and second
    // names (the second FIRST when it is missing), each the code of its name (unknown names BEGIN).
    Justify,
    // An appearance's material, texture or texture transform: the texture and the transform are attached to
    // the material as its maps and its texture transform.
    Texture,
    // An MFFloat of angles in radians into a list of degrees: the count property, then element 0's.
    AngleList,
    // A Background's URLs: the panorama's faces draw their pictures.
    Panorama,
};

// The codes of an enumeration, in code order from 0.
constexpr const char16_t* kFogTypes[] = {u"LINEAR", u"EXPONENTIAL"};
constexpr const char16_t* kNavigationTypes[] = {u"NONE", u"WALK", u"FLY", u"EXAMINE", u"ANY"};
// The text's alignment codes: 0 the first baseline, 2 centre, 3 end, anything else the beginning.
constexpr const char16_t* kJustifyCodes[] = {u"FIRST", u"BEGIN", u"MIDDLE", u"END"};
constexpr int32_t kJustifyBegin = 1;
constexpr int32_t kJustifyFirst = 0;

// The rule of a field of a node type; a null node name stands for every node type with that field.
struct SvxAdapterRuleEntry
{
    const char16_t* pszNode;
    const char16_t* pszField;
    EvxEventType type;
    EvxAdapterRule rule;
    // The index of the attribute in the node's attribute list, and the properties the value goes to.
    int32_t iAttribute = -1;
    std::initializer_list<const char16_t*> properties = {};
    std::span<const char16_t* const> names = {};
};

constexpr SvxAdapterRuleEntry kRules[] = {
    {nullptr, u"children", evxMFNode, EvxAdapterRule::Children},
    {nullptr, u"addChildren", evxMFNode, EvxAdapterRule::AddChildren},
    {nullptr, u"removeChildren", evxMFNode, EvxAdapterRule::RemoveChildren},
    {u"Shape", u"appearance", evxSFNode, EvxAdapterRule::ChildSlot},
    {u"Appearance", u"material", evxSFNode, EvxAdapterRule::Texture},
    {u"Appearance", u"texture", evxSFNode, EvxAdapterRule::Texture},
    {u"Appearance", u"textureTransform", evxSFNode, EvxAdapterRule::Texture},
    {u"Shape", u"geometry", evxSFNode, EvxAdapterRule::ChildSlot},
    {u"Text", u"fontStyle", evxSFNode, EvxAdapterRule::FontStyle},
    {u"Transform",
     u"rotation",
     evxSFRotation,
     EvxAdapterRule::RotAxisAngle,
     1,
     {u"ax", u"ay", u"az", u"Angle"}},
    {u"Transform", u"scaleOrientation", evxSFRotation, EvxAdapterRule::RotAxisAngle, 2, {u"Axis", u"Angle"}},
    {u"Transform", u"scale", evxSFVec3f, EvxAdapterRule::Copy, 2, {u"x", u"y", u"z"}},
    {u"Transform", u"translation", evxSFVec3f, EvxAdapterRule::Place},
    {u"Transform", u"center", evxSFVec3f, EvxAdapterRule::Place},
    // The unit primitives are 1 high, with a radius of 1.
    {u"Cylinder", u"radius", evxSFFloat, EvxAdapterRule::Copy, 1, {u"x", u"z"}},
    {u"Cylinder", u"height", evxSFFloat, EvxAdapterRule::Copy, 1, {u"y"}},
    {u"Cylinder", u"top", evxSFBool, EvxAdapterRule::PartSwitch, 0, {u"TopMaterial"}},
    {u"Cylinder", u"bottom", evxSFBool, EvxAdapterRule::PartSwitch, 0, {u"BottomMaterial"}},
    {u"Cylinder", u"side", evxSFBool, EvxAdapterRule::PartSwitch, 0, {u"SideMaterial"}},
    {u"Cone", u"bottomRadius", evxSFFloat, EvxAdapterRule::Copy, 1, {u"x", u"z"}},
    {u"Cone", u"height", evxSFFloat, EvxAdapterRule::Copy, 1, {u"y"}},
    {u"Cone", u"bottom", evxSFBool, EvxAdapterRule::PartSwitch, 0, {u"BottomMaterial"}},
    {u"Cone", u"side", evxSFBool, EvxAdapterRule::PartSwitch, 0, {u"SideMaterial"}},
    {u"Sphere", u"radius", evxSFFloat, EvxAdapterRule::Copy, 1, {u"x", u"y", u"z"}},
    {u"TextureTransform", u"center", evxSFVec2f, EvxAdapterRule::Copy, 0, {u"Center.x", u"Center.y"}},
    {u"TextureTransform", u"rotation", evxSFFloat, EvxAdapterRule::Scale, 0, {u"Angle"}},
    {u"TextureTransform", u"scale", evxSFVec2f, EvxAdapterRule::Copy, 0, {u"Scale.x", u"Scale.y"}},
    {u"TextureTransform",
     u"translation",
     evxSFVec2f,
     EvxAdapterRule::Copy,
     0,
     {u"Translate.x", u"Translate.y"}},
    {nullptr, u"coord", evxSFNode, EvxAdapterRule::Mirror},
    {nullptr, u"normal", evxSFNode, EvxAdapterRule::Mirror},
    {nullptr, u"texCoord", evxSFNode, EvxAdapterRule::Mirror},
    {nullptr, u"color", evxSFNode, EvxAdapterRule::Mirror},
    // Crease angles are held in degrees.
    {nullptr, u"creaseAngle", evxSFFloat, EvxAdapterRule::Scale, 0, {u"CreaseAngle"}},
    {u"Color", u"color", evxMFColor, EvxAdapterRule::ColorList, 0},
    {u"Material", u"diffuseColor", evxSFColor, EvxAdapterRule::Material, 0},
    {u"Material", u"specularColor", evxSFColor, EvxAdapterRule::Material, 0, {u"SpecularColor"}},
    {u"Material", u"emissiveColor", evxSFColor, EvxAdapterRule::Material, 0, {u"EmissiveColor"}},
    {u"Material", u"shininess", evxSFFloat, EvxAdapterRule::Exponent, 0, {u"Shininess"}},
    // The interpolator holds its key angles in degrees.
    {u"OrientationInterpolator",
     u"keyValue",
     evxMFRotation,
     EvxAdapterRule::MFRotAxisAngle,
     0,
     {u"KeyValue[0].Axis", u"KeyValue[0].Angle"}},
    // The interpolators with several key values per key (Coordinate, Normal) send their lists here.
    {nullptr, u"key", evxMFFloat, EvxAdapterRule::KeyLists, 0, {u"Key[0]", u"KeyValue[0]"}},
    {nullptr, u"keyValue", evxMFVec3f, EvxAdapterRule::KeyLists, 0, {u"Key[0]", u"KeyValue[0]"}},
    {u"Extrusion", u"crossSection", evxMFVec2f, EvxAdapterRule::Extrude, 0},
    {u"Extrusion", u"set_crossSection", evxMFVec2f, EvxAdapterRule::Extrude, 0},
    {u"Extrusion", u"spine", evxMFVec3f, EvxAdapterRule::Extrude, 0},
    {u"Extrusion", u"set_spine", evxMFVec3f, EvxAdapterRule::Extrude, 0},
    {u"Extrusion", u"scale", evxMFVec2f, EvxAdapterRule::Extrude, 0},
    {u"Extrusion", u"set_scale", evxMFVec2f, EvxAdapterRule::Extrude, 0},
    {u"Extrusion", u"orientation", evxMFRotation, EvxAdapterRule::Extrude, 0},
    {u"Extrusion", u"set_orientation", evxMFRotation, EvxAdapterRule::Extrude, 0},
    {u"PixelTexture",
     u"image",
     evxSFImage,
     EvxAdapterRule::Image,
     0,
     {u"Width", u"Height", u"IsModulated", u"Data[0]"}},
    {u"Inline", u"url", evxMFString, EvxAdapterRule::FirstString, 0, {u"URL"}},
    {u"ImageTexture", u"url", evxMFString, EvxAdapterRule::FirstString, 0, {u"URL"}},
    {u"AudioClip", u"url", evxMFString, EvxAdapterRule::FirstString, 0, {u"URL"}},
    {u"FontStyle", u"family", evxMFString, EvxAdapterRule::FontFile, 0, {u"FontFileName"}},
    {u"FontStyle", u"style", evxSFString, EvxAdapterRule::FontFile, 0, {u"FontFileName"}},
    {u"FontStyle",
     u"justify",
     evxMFString,
     EvxAdapterRule::Justify,
     0,
     {u"MajorJustify", u"MinorJustify"},
     kJustifyCodes},
    {u"FontStyle", u"leftToRight", evxSFBool, EvxAdapterRule::NotBool, 0, {u"ReverseHorizontal"}},
    {u"FontStyle", u"topToBottom", evxSFBool, EvxAdapterRule::NotBool, 0, {u"ReverseVertical"}},
    // A light's intensity on VRML's scale is its colour's factor; the attenuation is constant, linear and
    // quadratic in both.
    {nullptr, u"intensity", evxSFFloat, EvxAdapterRule::Copy, 0, {u"Intensity"}},
    {nullptr,
     u"attenuation",
     evxSFVec3f,
     EvxAdapterRule::Copy,
     0,
     {u"Attenuation[0]", u"Attenuation[1]", u"Attenuation[2]"}},
    {u"SpotLight", u"beamWidth", evxSFFloat, EvxAdapterRule::Scale, 0, {u"BeamWidth"}},
    {u"SpotLight", u"cutOffAngle", evxSFFloat, EvxAdapterRule::Scale, 0, {u"CutoffAngle"}},
    {u"Viewpoint", u"fieldOfView", evxSFFloat, EvxAdapterRule::FovZoom, 0, {u"Zoom", u"Initial.Zoom"}},
    {u"Viewpoint",
     u"position",
     evxSFVec3f,
     EvxAdapterRule::Copy,
     0,
     {u"x", u"y", u"z", u"Initial.x", u"Initial.y", u"Initial.z"}},
    {u"Viewpoint",
     u"orientation",
     evxSFRotation,
     EvxAdapterRule::RotCamera,
     0,
     {u"Elevation", u"Pan", u"Tilt", u"Initial.Elevation", u"Initial.Pan", u"Initial.Tilt"}},
    {u"Viewpoint",
     u"description",
     evxSFString,
     EvxAdapterRule::FirstString,
     0,
     {u"Description", u"Initial.Description"}},
    {u"Background", u"set_bind", evxSFBool, EvxAdapterRule::Bind},
    {u"Fog", u"set_bind", evxSFBool, EvxAdapterRule::Bind},
    {u"NavigationInfo", u"set_bind", evxSFBool, EvxAdapterRule::Bind},
    {u"Viewpoint", u"set_bind", evxSFBool, EvxAdapterRule::Bind},
    {u"Background", u"topUrl", evxMFString, EvxAdapterRule::Panorama},
    {u"Background", u"bottomUrl", evxMFString, EvxAdapterRule::Panorama},
    {u"Background", u"frontUrl", evxMFString, EvxAdapterRule::Panorama},
    {u"Background", u"backUrl", evxMFString, EvxAdapterRule::Panorama},
    {u"Background", u"leftUrl", evxMFString, EvxAdapterRule::Panorama},
    {u"Background", u"rightUrl", evxMFString, EvxAdapterRule::Panorama},
    {u"Background",
     u"skyAngle",
     evxMFFloat,
     EvxAdapterRule::AngleList,
     0,
     {u"NumSkyAngles", u"SkyAngles[0]"}},
    {u"Background",
     u"groundAngle",
     evxMFFloat,
     EvxAdapterRule::AngleList,
     0,
     {u"NumGroundAngles", u"GroundAngles[0]"}},
    {u"Fog", u"fogType", evxSFString, EvxAdapterRule::Enum, 0, {u"FogType"}, kFogTypes},
    {u"NavigationInfo", u"type", evxMFString, EvxAdapterRule::Enum, 0, {u"MoveType"}, kNavigationTypes},
};

// The integer properties a node's completion writes again (first -1, then their value), for attributes
// that act on a change of the property alone: a Switch whose whichChoice came before its choices shows the
// chosen one so.
struct SvxRefreshEntry
{
    const char16_t* pszNode;
    int32_t iAttribute;
    const char16_t* pszProperty;
};

constexpr SvxRefreshEntry kRefreshes[] = {
    {u"Switch", 0, u"WhichChoice"},
};

// The factor by which the attributes turn radians into the degrees their angle properties take.
constexpr float kDegreesPerRadian = 57.295776f;
// The specular exponent of a shininess of 1.
constexpr float kFullShininessExponent = 128.0f;

// What a node's sibling mirrors of a sub-node: the node's field, the sub-node's event, and the sibling's
// description with its count and its element 0 (a colour list's elements are colour components).
struct SvxMirrorEntry
{
    const char16_t* pszField;
    const char16_t* pszEvent;
    EvxEventType type;
    const char* pszSibling;
    const char* pszCount;
    const char* pszElement;
    // A second event of the sub-node that sends here too (null for none).
    const char16_t* pszAlsoEvent = nullptr;
};

constexpr const char* kColorsPath = RegistryPaths::Narrow::kAttrGeometryColorsStandard;

constexpr SvxMirrorEntry kMirrors[CvxAttrVRMLAdapter::kMirrorKinds] = {
    {u"coord", u"point", evxMFVec3f, RegistryPaths::Narrow::kAttrGeometryVerticesSimple, "NumVertices",
     "Vertex[0]"},
    {u"normal", u"vector", evxMFVec3f, RegistryPaths::Narrow::kAttrGeometryNormalsSimple, "NumNormals",
     "Normal[0]"},
    {u"texCoord", u"point", evxMFVec2f, RegistryPaths::Narrow::kAttrGeometryTexCoordsSimple, "NumCoordinates",
     "TexCoord[0]"},
    {u"color", u"color", evxMFColor, kColorsPath, "NumColors", "Color[0]"},
    // The material table's entry 0 names the material; the Shape's geometry draws with it. An appearance
    // with a texture and no material is itself the material, unlit, that shows the texture.
    {u"appearance", u"material", evxSFNode, RegistryPaths::Narrow::kAttrMaterialMaterialRefStandard,
     "NumMaterials", "Material[0].ID", u"texture"},
};

// The entries of a material's colour list, in the order of its fields' names here.
constexpr const char16_t* kMaterialColors[] = {u"diffuseColor", u"specularColor", u"emissiveColor"};

// The colour component a colour list holds.
constexpr const char16_t* kColorComponentPath = RegistryPaths::kCompColorsRGB;

// The font files of the families (SERIF, SANS, TYPEWRITER) in their four styles (PLAIN, BOLD, ITALIC,
// BOLDITALIC), found in the "FontPath" folder.
constexpr const char16_t* kFontFamilies[] = {u"SERIF", u"SANS", u"TYPEWRITER"};
constexpr const char16_t* kFontStyles[] = {u"PLAIN", u"BOLD", u"ITALIC", u"BOLDITALIC"};
constexpr const char16_t* kFontFiles[3][4] = {
    {u"DejaVuSerif.ttf", u"DejaVuSerif-Bold.ttf", u"DejaVuSerif-Italic.ttf", u"DejaVuSerif-BoldItalic.ttf"},
    {u"DejaVuSans.ttf", u"DejaVuSans-Bold.ttf", u"DejaVuSans-Oblique.ttf", u"DejaVuSans-BoldOblique.ttf"},
    {u"DejaVuSansMono.ttf", u"DejaVuSansMono-Bold.ttf", u"DejaVuSansMono-Oblique.ttf",
     u"DejaVuSansMono-BoldOblique.ttf"},
};

// The index of the first of the names the text equals, or -1.
int32_t CodeOf(const CvxConstantString& str, std::span<const char16_t* const> names)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (str == CvxConstantString(names[i]))
            return static_cast<int32_t>(i);
    return -1;
}

// The rule entry of the node type's field, or null.
const SvxAdapterRuleEntry* FindRuleEntry(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field)
{
    if (field.target != evxVRMLToAdapter)
        return nullptr;
    for (const SvxAdapterRuleEntry& entry : kRules)
        if (field.type == entry.type && std::u16string_view(field.pszName) == entry.pszField &&
            (entry.pszNode == nullptr || std::u16string_view(node.pszName) == entry.pszNode))
            return &entry;
    return nullptr;
}

// The rule of each field of the node table, looked up once: every completed node applies its fields again
// whenever a node around it completes.
const SvxAdapterRuleEntry* RuleEntry(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field)
{
    using CvxRules = std::unordered_map<const SvxVRMLFieldEntry*,
                                        std::pair<const SvxVRMLNodeEntry*, const SvxAdapterRuleEntry*>>;
    static const CvxRules s_rules = []
    {
        CvxRules rules;
        for (const SvxVRMLNodeEntry& entry : VRMLNodeTable())
            for (const SvxVRMLFieldEntry& f : entry.fields)
                rules.emplace(&f, std::pair{&entry, FindRuleEntry(entry, f)});
        return rules;
    }();
    const auto it = s_rules.find(&field);
    if (it == s_rules.end() || it->second.first != &node)
        return FindRuleEntry(node, field);
    return it->second.second;
}

EvxAdapterRule RuleOf(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field)
{
    const SvxAdapterRuleEntry* pEntry = RuleEntry(node, field);
    return pEntry != nullptr ? pEntry->rule : EvxAdapterRule::None;
}

// The node's attribute of the index in its type's attribute list, with its description; null when the
// description is not registered or the entity lacks the attribute.
CvxAttribute* NodeAttribute(const SvxVRMLNodeEntry& node, int32_t iAttribute, CvxEntity& owner,
                            const CvxAttributeDescription*& pDescription)
{
    pDescription = nullptr;
    if (iAttribute < 0 || iAttribute >= static_cast<int32_t>(node.attributes.size()))
        return nullptr;
    pDescription = dynamic_cast<const CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxConstantString(node.attributes[iAttribute])));
    return pDescription != nullptr ? owner.FindAttributeType(pDescription->ID()) : nullptr;
}

// Writes the values in turn into the rule's properties of the node's attribute, starting again with the
// first value when the properties outnumber them; a property the attribute lacks or refuses is left as it is.
template <class V, class N>
void WriteProperties(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                     std::span<const N> values)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pAttribute = NodeAttribute(node, rule.iAttribute, owner, pDescription);
    if (pAttribute == nullptr)
        return;
    if (values.empty())
        return;
    size_t i = 0;
    for (const char16_t* pszProperty : rule.properties)
    {
        const N value = values[i++ % values.size()];
        CvxContiguousArray<int32_t> ids;
        try
        {
            pDescription->GetPropertyValueID(ids, CvxConstantString(pszProperty));
            pAttribute->SetPropertyValue(ids.Data(), V(value));
        }
        catch (const XvxPropertyValue&)
        {
        }
    }
}

void Refresh(const SvxVRMLNodeEntry& node, CvxEntity& owner)
{
    for (const SvxRefreshEntry& refresh : kRefreshes)
    {
        if (std::u16string_view(node.pszName) != refresh.pszNode)
            continue;
        const CvxAttributeDescription* pDescription = nullptr;
        CvxAttribute* pAttribute = NodeAttribute(node, refresh.iAttribute, owner, pDescription);
        if (pAttribute == nullptr)
            continue;
        CvxContiguousArray<int32_t> ids;
        try
        {
            pDescription->GetPropertyValueID(ids, CvxConstantString(refresh.pszProperty));
            CvxPropertyValueInt value(0);
            pAttribute->GetPropertyValue(ids.Data(), &value);
            pAttribute->SetPropertyValue(ids.Data(), CvxPropertyValueInt(-1));
            pAttribute->SetPropertyValue(ids.Data(), value);
        }
        catch (const XvxPropertyValue&)
        {
        }
    }
}

// The current value of the node's event of that name, when it is one of type T; else a null handle (shared
// kinds) or T's default.
template <class T>
T EventValue(CvxAttrEventInfo* pTable, const char16_t* pszName)
{
    T value = []
    {
        if constexpr (TvxVRMLType<T>::kShared)
            return T(kVRMLNoValue);
        else
            return T{};
    }();
    CvxVRMLEvent* pEvent = pTable != nullptr ? pTable->FindEvent(CvxConstantString(pszName)) : nullptr;
    if (pEvent != nullptr && pEvent->EventType() == TvxVRMLType<T>::kType)
        pEvent->GetValue(&value, VRMLValueSize(TvxVRMLType<T>::kType));
    return value;
}

// The ID path of the description's property; empty when it has none.
CvxContiguousArray<int32_t> PropertyPath(const CvxDescription& description,
                                         const CvxConstantString& strProperty, int32_t* piElement = nullptr)
{
    CvxContiguousArray<int32_t> ids;
    try
    {
        const int32_t iElement = description.GetPropertyValueID(ids, strProperty);
        if (piElement != nullptr)
            *piElement = iElement;
    }
    catch (const XvxPropertyValue&)
    {
        ids.SetCount(0);
    }
    return ids;
}

// Writes the value at the path; a property the attribute refuses is left as it is.
void WriteProperty(CvxAttributeComponent& attribute, const CvxContiguousArray<int32_t>& path,
                   const CvxPropertyValue& value)
{
    if (path.Count() == 0)
        return;
    try
    {
        attribute.SetPropertyValue(path.Data(), value);
    }
    catch (const XvxPropertyValue&)
    {
    }
}

// A rotation about the axis (normalised; none for a zero axis) by the angle in radians, as VRML turns a
// vector: counter-clockwise when the axis points at the viewer.
CvxVector3D Rotated(const CvxVector3D& v, const SvxVRMLSFRotationStruct& r, float fSign = 1.0f)
{
    const double dLength = std::sqrt(double(r.m_x) * r.m_x + double(r.m_y) * r.m_y + double(r.m_z) * r.m_z);
    if (dLength == 0.0)
        return v;
    const double ax = r.m_x / dLength, ay = r.m_y / dLength, az = r.m_z / dLength;
    const double a = double(fSign) * r.m_fAngle, c = std::cos(a), s = std::sin(a);
    const double x = v.x(), y = v.y(), z = v.z();
    const double dot = (ax * x + ay * y + az * z) * (1.0 - c);
    return CvxVector3D(static_cast<float>(x * c + (ay * z - az * y) * s + ax * dot),
                       static_cast<float>(y * c + (az * x - ax * z) * s + ay * dot),
                       static_cast<float>(z * c + (ax * y - ay * x) * s + az * dot));
}

SvxVRMLSFRotationStruct RotationOf(const SvxVRMLSFRotation& value)
{
    return value.pObject() != nullptr ? value.pObject()->Value() : SvxVRMLSFRotationStruct{0, 0, 1, 0};
}

CvxVector3D VectorOf(const SvxVRMLSFVec3F& value, const CvxVector3D& vDefault)
{
    return value.pObject() != nullptr ? CvxVector3D(*value.pObject()) : vDefault;
}

// A Transform's position: its translation, and the offset that makes its rotation and its scale (about the
// scale orientation) turn and scale about its center, T + C - R SR S SR- C, as the attributes compose
// rotation and scale about the origin.
void PlaceTransform(const SvxVRMLNodeEntry& node, CvxEntity& owner, CvxAttrEventInfo* pTable)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pPosition = NodeAttribute(node, 0, owner, pDescription);
    if (pPosition == nullptr)
        return;
    const CvxVector3D vZero(0.0f, 0.0f, 0.0f);
    const CvxVector3D vCenter = VectorOf(EventValue<SvxVRMLSFVec3F>(pTable, u"center"), vZero);
    const CvxVector3D vScale =
        VectorOf(EventValue<SvxVRMLSFVec3F>(pTable, u"scale"), CvxVector3D(1.0f, 1.0f, 1.0f));
    const SvxVRMLSFRotationStruct orientation =
        RotationOf(EventValue<SvxVRMLSFRotation>(pTable, u"scaleOrientation"));
    const SvxVRMLSFRotationStruct rotation = RotationOf(EventValue<SvxVRMLSFRotation>(pTable, u"rotation"));
    CvxVector3D v = Rotated(vCenter, orientation, -1.0f);
    v = CvxVector3D(v.x() * vScale.x(), v.y() * vScale.y(), v.z() * vScale.z());
    v = Rotated(Rotated(v, orientation), rotation);
    const CvxVector3D vTranslation = VectorOf(EventValue<SvxVRMLSFVec3F>(pTable, u"translation"), vZero);
    WriteProperty(*pPosition, PropertyPath(*pDescription, CvxConstantString(u"Position")),
                  CvxPropertyValueVector3D(CvxVector3D(vTranslation.x() + vCenter.x() - v.x(),
                                                       vTranslation.y() + vCenter.y() - v.y(),
                                                       vTranslation.z() + vCenter.z() - v.z())));
}

// The fields of a Transform whose values move its position.
bool PlacesTransform(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field)
{
    static constexpr const char16_t* kPlacing[] = {u"translation", u"center", u"rotation", u"scale",
                                                   u"scaleOrientation"};
    return std::u16string_view(node.pszName) == u"Transform" &&
           std::any_of(std::begin(kPlacing), std::end(kPlacing),
                       [&field](const char16_t* psz) { return std::u16string_view(field.pszName) == psz; });
}

// A new colour component holding the colour, or null when its description is not registered.
CvxAttributeComponent* NewColorComponent(const CvxColor& color)
{
    const auto* pDescription = dynamic_cast<const CvxAttributeComponentDescription*>(
        CvxCore::Registry().Find(CvxConstantString(kColorComponentPath)));
    CvxAttributeComponent* pComponent = pDescription != nullptr ? pDescription->Create() : nullptr;
    if (pComponent != nullptr)
        WriteProperty(*pComponent, PropertyPath(*pDescription, CvxConstantString(u"Color")),
                      CvxPropertyValueVector3D(CvxVector3D(color.Red(), color.Green(), color.Blue())));
    return pComponent;
}

// Writes the colour into slot i of the colour list (grown to hold it, the new slots black).
void WriteColor(CvxSiblingAttribute& colors, int32_t i, const CvxColor& color)
{
    if (colors.pAttribute() == nullptr || i < 0 || i >= kMaxElements)
        return;
    const int32_t cOld = colors.Count();
    if (i >= cOld)
    {
        colors.SetCount(i + 1);
        for (int32_t j = cOld; j < i; ++j)
            WriteColor(colors, j, CvxColor(0.0f, 0.0f, 0.0f));
    }
    if (CvxAttributeComponent* pComponent = NewColorComponent(color))
        colors.SetElement(i, CvxPropertyValuePointer(pComponent));
}

// The colours become the list's, in order.
void WriteColorList(CvxSiblingAttribute& colors, const CvxVRMLMFValue<SvxVRMLSFColor>& value)
{
    if (colors.pAttribute() == nullptr)
        return;
    const int32_t c = std::min(value.Count(), kMaxElements);
    colors.SetCount(c);
    for (int32_t i = 0; i < c; ++i)
        if (const CvxObjectColor* pColor = value.pObject()->Data()[i].pObject())
            WriteColor(colors, i, *pColor);
        else
            WriteColor(colors, i, CvxColor(0.0f, 0.0f, 0.0f));
}

// Binds or unbinds the node on the stack of its kind, at the time of the value.
void ApplyBind(const SvxVRMLNodeEntry& node, CvxEntity& owner, const void* pValue, double dTime)
{
    auto* pModule = dynamic_cast<CvxModuleVRMLNodes*>(pVRMLNodesModule());
    CvxVRMLBrowser* pBrowser = pModule != nullptr ? pModule->pBrowser() : nullptr;
    if (pBrowser == nullptr)
        return;
    const int32_t fBind = TransferredValue<SvxVRMLSFBool>(pValue).m_value != 0 ? 1 : 0;
    const std::u16string_view type(node.pszName);
    const auto pfnBind = type == u"Background"       ? &CvxVRMLBrowser::BindBackground
                         : type == u"Fog"            ? &CvxVRMLBrowser::BindFog
                         : type == u"NavigationInfo" ? &CvxVRMLBrowser::BindNavigation
                                                     : &CvxVRMLBrowser::BindViewpoint;
    (pBrowser->*pfnBind)(owner.EntityID(), dTime, fBind);
}

// The strings of an SFString or MFString value, in order (null elements left out).
std::vector<CvxString> StringsOf(EvxEventType type, const void* pValue)
{
    std::vector<CvxString> astr;
    if (type == evxMFString)
    {
        const auto value = TransferredValue<CvxVRMLMFValue<SvxVRMLSFString>>(pValue);
        for (int32_t i = 0; i < value.Count(); ++i)
            if (const CvxObjectString* pString = value.pObject()->Data()[i].pObject())
                astr.push_back(*pString);
    }
    else if (const SvxVRMLSFString value = TransferredValue<SvxVRMLSFString>(pValue);
             value.pObject() != nullptr)
        astr.push_back(*value.pObject());
    return astr;
}

// The code of the first of the strings that is one of the names, or -1.
int32_t FirstKnownCode(const std::vector<CvxString>& astr, std::span<const char16_t* const> names)
{
    for (const CvxString& str : astr)
        if (const int32_t i = CodeOf(str, names); i >= 0)
            return i;
    return -1;
}

// The font file of a FontStyle's family and style as its events hold them now (SERIF and PLAIN where
// nothing is recognised).
CvxString FontFileOf(CvxAttrEventInfo* pTable)
{
    const auto families = EventValue<CvxVRMLMFValue<SvxVRMLSFString>>(pTable, u"family");
    const int32_t iFamily = std::max(FirstKnownCode(StringsOf(evxMFString, &families), kFontFamilies), 0);
    const auto style = EventValue<SvxVRMLSFString>(pTable, u"style");
    const int32_t iStyle = std::max(FirstKnownCode(StringsOf(evxSFString, &style), kFontStyles), 0);
    return CvxString(kFontFiles[iFamily][iStyle]);
}

// An MFRotation into the attribute's array of axis and angle groups: the count, then each element's axis
// and its angle in degrees.
void WriteRotationArray(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                        const void* pValue)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pAttribute = NodeAttribute(node, rule.iAttribute, owner, pDescription);
    if (pAttribute == nullptr || rule.properties.size() != 2)
        return;
    int32_t iAxis = -1, iAngle = -1;
    CvxContiguousArray<int32_t> axisPath =
        PropertyPath(*pDescription, CvxConstantString(rule.properties.begin()[0]), &iAxis);
    CvxContiguousArray<int32_t> anglePath =
        PropertyPath(*pDescription, CvxConstantString(rule.properties.begin()[1]), &iAngle);
    if (iAxis < 0 || iAngle < 0)
        return;
    const auto value = TransferredValue<CvxVRMLMFValue<SvxVRMLSFRotation>>(pValue);
    const int32_t c = std::min(value.Count(), kMaxElements);
    // The path up to the element index, with the index -1, names the count.
    CvxContiguousArray<int32_t> countPath = axisPath;
    countPath.SetCount(iAxis + 1);
    countPath.Data()[iAxis] = -1;
    countPath[countPath.Count()] = 0;
    WriteProperty(*pAttribute, countPath, CvxPropertyValueInt(c));
    for (int32_t i = 0; i < c; ++i)
    {
        const SvxVRMLSFRotationStruct r = RotationOf(value.pObject()->Data()[i]);
        axisPath.Data()[iAxis] = i;
        anglePath.Data()[iAngle] = i;
        WriteProperty(*pAttribute, axisPath, CvxPropertyValueVector3D(CvxVector3D(r.m_x, r.m_y, r.m_z)));
        WriteProperty(*pAttribute, anglePath, CvxPropertyValueFloat(r.m_fAngle * kDegreesPerRadian));
    }
}

// An MFFloat of angles in radians into the count and the elements, in degrees, of the attribute's list.
void WriteAngleList(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                    const void* pValue)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pAttribute = NodeAttribute(node, rule.iAttribute, owner, pDescription);
    if (pAttribute == nullptr || rule.properties.size() != 2)
        return;
    int32_t iElement = -1;
    CvxContiguousArray<int32_t> elementPath =
        PropertyPath(*pDescription, CvxConstantString(rule.properties.begin()[1]), &iElement);
    if (iElement < 0)
        return;
    const auto value = TransferredValue<CvxVRMLMFValue<SvxVRMLSFFloat>>(pValue);
    const int32_t c = std::min(value.Count(), kMaxElements);
    WriteProperty(*pAttribute, PropertyPath(*pDescription, CvxConstantString(rule.properties.begin()[0])),
                  CvxPropertyValueInt(c));
    for (int32_t i = 0; i < c; ++i)
    {
        elementPath.Data()[iElement] = i;
        WriteProperty(*pAttribute, elementPath,
                      CvxPropertyValueFloat(value.pObject()->Data()[i].m_value * kDegreesPerRadian));
    }
}

// An interpolator's keys and key values as the node's events hold them now: both lists emptied (a count
// written to one list cuts both), then each key and each key value written at its index.
void WriteKeyLists(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                   CvxAttrEventInfo* pTable)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pAttribute = NodeAttribute(node, rule.iAttribute, owner, pDescription);
    if (pAttribute == nullptr || rule.properties.size() != 2)
        return;
    int32_t iKey = -1, iValue = -1;
    CvxContiguousArray<int32_t> keyPath =
        PropertyPath(*pDescription, CvxConstantString(rule.properties.begin()[0]), &iKey);
    CvxContiguousArray<int32_t> valuePath =
        PropertyPath(*pDescription, CvxConstantString(rule.properties.begin()[1]), &iValue);
    if (iKey < 0 || iValue < 0)
        return;
    keyPath.Data()[iKey] = -1;
    WriteProperty(*pAttribute, keyPath, CvxPropertyValueInt(0));
    const auto keys = EventValue<CvxVRMLMFValue<SvxVRMLSFFloat>>(pTable, u"key");
    for (int32_t i = 0; i < std::min(keys.Count(), kMaxElements); ++i)
    {
        keyPath.Data()[iKey] = i;
        WriteProperty(*pAttribute, keyPath, CvxPropertyValueFloat(keys.pObject()->Data()[i].m_value));
    }
    const auto values = EventValue<CvxVRMLMFValue<SvxVRMLSFVec3F>>(pTable, u"keyValue");
    for (int32_t i = 0; i < std::min(values.Count(), kMaxElements); ++i)
    {
        valuePath.Data()[iValue] = i;
        WriteProperty(*pAttribute, valuePath,
                      CvxPropertyValueVector3D(VectorOf(values.pObject()->Data()[i], CvxVector3D())));
    }
}

// The value of a field or of its eventIn ("set_" + name), whichever took a value last.
template <class T>
T LatestValue(CvxAttrEventInfo* pTable, const char16_t* pszField)
{
    const std::u16string strIn = std::u16string(u"set_") + pszField;
    CvxVRMLEvent* pField = pTable != nullptr ? pTable->FindEvent(CvxConstantString(pszField)) : nullptr;
    CvxVRMLEvent* pIn = pTable != nullptr ? pTable->FindEventIn(CvxConstantString(strIn.c_str())) : nullptr;
    const bool fIn =
        pIn != nullptr && pIn != pField && (pField == nullptr || pIn->LastTime() > pField->LastTime());
    return EventValue<T>(pTable, fIn ? strIn.c_str() : pszField);
}

// The element of a list that holds one per spine point or one for all: element k, else the first, else the
// default.
template <class T>
const T* PerSpinePoint(const CvxVRMLMFValue<T>& list, int32_t k)
{
    if (list.Count() == 0)
        return nullptr;
    return &list.pObject()->Data()[k < list.Count() ? k : 0];
}

// An Extrusion as its events hold it now: its cross section as the one rib (x and z in the rib's plane), and
// per spine point the rib, the translation, the scale (x and z) and the orientation (in radians, as the
// extrusion holds it).
void WriteExtrusion(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                    CvxAttrEventInfo* pTable)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pExtrusion = NodeAttribute(node, rule.iAttribute, owner, pDescription);
    if (pExtrusion == nullptr)
        return;
    const auto path = [pDescription](const char16_t* psz, int32_t* pi = nullptr)
    { return PropertyPath(*pDescription, CvxConstantString(psz), pi); };
    const auto section = LatestValue<CvxVRMLMFValue<SvxVRMLSFVec2F>>(pTable, u"crossSection");
    const auto spine = LatestValue<CvxVRMLMFValue<SvxVRMLSFVec3F>>(pTable, u"spine");
    const auto scales = LatestValue<CvxVRMLMFValue<SvxVRMLSFVec2F>>(pTable, u"scale");
    const auto orientations = LatestValue<CvxVRMLMFValue<SvxVRMLSFRotation>>(pTable, u"orientation");
    const int32_t cPoints = std::min(section.Count(), kMaxElements);
    const int32_t cSpine = std::min(spine.Count(), kMaxElements);

    WriteProperty(*pExtrusion, path(u"NumRibs"), CvxPropertyValueInt(1));
    WriteProperty(*pExtrusion, path(u"Rib[0].NumVertices"), CvxPropertyValueInt(cPoints));
    int32_t iVertex = -1;
    CvxContiguousArray<int32_t> vertexPath = path(u"Rib[0].Vertex[0]", &iVertex);
    for (int32_t j = 0; iVertex >= 0 && j < cPoints; ++j)
    {
        vertexPath.Data()[iVertex] = j;
        const CvxObjectVector2D* p = section.pObject()->Data()[j].pObject();
        WriteProperty(
            *pExtrusion, vertexPath,
            CvxPropertyValueVector3D(p != nullptr ? CvxVector3D(p->x(), 0.0f, p->y()) : CvxVector3D()));
    }

    WriteProperty(*pExtrusion, path(u"NumSpines"), CvxPropertyValueInt(cSpine));
    int32_t iSpine = -1;
    CvxContiguousArray<int32_t> ribPath = path(u"Spine[0].RibIndex", &iSpine);
    CvxContiguousArray<int32_t> translationPath = path(u"Spine[0].Translation");
    CvxContiguousArray<int32_t> scalePath = path(u"Spine[0].Scale");
    CvxContiguousArray<int32_t> axisPath = path(u"Spine[0].OrientationAxis");
    CvxContiguousArray<int32_t> anglePath = path(u"Spine[0].OrientationAngle");
    for (int32_t k = 0; iSpine >= 0 && k < cSpine; ++k)
    {
        for (CvxContiguousArray<int32_t>* pPath :
             {&ribPath, &translationPath, &scalePath, &axisPath, &anglePath})
            if (pPath->Count() > iSpine)
                pPath->Data()[iSpine] = k;
        WriteProperty(*pExtrusion, ribPath, CvxPropertyValueInt(0));
        WriteProperty(*pExtrusion, translationPath,
                      CvxPropertyValueVector3D(VectorOf(spine.pObject()->Data()[k], CvxVector3D())));
        const SvxVRMLSFVec2F* pScale = PerSpinePoint(scales, k);
        const CvxObjectVector2D* pFactors = pScale != nullptr ? pScale->pObject() : nullptr;
        WriteProperty(*pExtrusion, scalePath,
                      CvxPropertyValueVector3D(pFactors != nullptr
                                                   ? CvxVector3D(pFactors->x(), 1.0f, pFactors->y())
                                                   : CvxVector3D(1.0f, 1.0f, 1.0f)));
        const SvxVRMLSFRotation* pTurn = PerSpinePoint(orientations, k);
        const SvxVRMLSFRotationStruct r =
            pTurn != nullptr ? RotationOf(*pTurn) : SvxVRMLSFRotationStruct{0, 0, 1, 0};
        WriteProperty(*pExtrusion, axisPath, CvxPropertyValueVector3D(CvxVector3D(r.m_x, r.m_y, r.m_z)));
        WriteProperty(*pExtrusion, anglePath, CvxPropertyValueFloat(r.m_fAngle));
    }
}

// The pixel of an SFImage of that many components as a colour (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA).
CvxTransparentColor ImagePixel(int32_t iPixel, int32_t cComponents)
{
    const uint32_t u = static_cast<uint32_t>(iPixel);
    switch (cComponents)
    {
    case 1:
        return CvxTransparentColor((u & 0xFFu) * 0x01010100u | 0xFFu);
    case 2:
        return CvxTransparentColor(((u >> 8) & 0xFFu) * 0x01010100u | (u & 0xFFu));
    case 3:
        return CvxTransparentColor((u & 0xFFFFFFu) << 8 | 0xFFu);
    default:
        return CvxTransparentColor(u);
    }
}

// An SFImage into the colour map: the size, the modulation, then every pixel, rows turned over (the image
// gives its bottom row first, the map its top row). An image whose pixels do not fill it, or that has more
// than four components, leaves an empty map.
void WriteImage(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                const void* pValue)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pMap = NodeAttribute(node, rule.iAttribute, owner, pDescription);
    if (pMap == nullptr || rule.properties.size() != 4)
        return;
    const SvxVRMLSFImage value = TransferredValue<SvxVRMLSFImage>(pValue);
    const SvxVRMLSFImageStruct* pImage = value.pObject() != nullptr ? &value.pObject()->Value() : nullptr;
    int32_t cWidth = pImage != nullptr ? pImage->m_cWidth : 0;
    int32_t cHeight = pImage != nullptr ? pImage->m_cHeight : 0;
    const int64_t cPixels = int64_t(cWidth) * cHeight;
    if (pImage == nullptr || cWidth <= 0 || cHeight <= 0 || pImage->m_cComponents < 1 ||
        pImage->m_cComponents > 4 || cPixels > kMaxElements || pImage->m_pixels.Count() < cPixels)
        cWidth = cHeight = 0;
    const auto* properties = rule.properties.begin();
    WriteProperty(*pMap, PropertyPath(*pDescription, CvxConstantString(properties[0])),
                  CvxPropertyValueInt(cWidth));
    WriteProperty(*pMap, PropertyPath(*pDescription, CvxConstantString(properties[1])),
                  CvxPropertyValueInt(cHeight));
    if (cWidth == 0)
        return;
    WriteProperty(*pMap, PropertyPath(*pDescription, CvxConstantString(properties[2])),
                  CvxPropertyValueInt(pImage->m_cComponents <= 2 ? 1 : 0));
    int32_t iData = -1;
    CvxContiguousArray<int32_t> dataPath =
        PropertyPath(*pDescription, CvxConstantString(properties[3]), &iData);
    if (iData < 0)
        return;
    const SvxVRMLSFInt32* pPixels = pImage->m_pixels.pObject()->Data();
    for (int32_t y = 0; y < cHeight; ++y)
        for (int32_t x = 0; x < cWidth; ++x)
        {
            dataPath.Data()[iData] = (cHeight - 1 - y) * cWidth + x;
            WriteProperty(
                *pMap, dataPath,
                CvxPropertyValueColor(ImagePixel(pPixels[y * cWidth + x].m_value, pImage->m_cComponents)));
        }
}

// A material's colour into its entry of the node's colour list (made on first use), the surface's
// property naming the entry.
void WriteMaterialColor(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                        const void* pValue)
{
    const int32_t iEntry = CodeOf(CvxConstantString(rule.pszField), kMaterialColors);
    const SvxVRMLSFColor value = TransferredValue<SvxVRMLSFColor>(pValue);
    CvxSiblingAttribute colors(&owner, kColorsPath, "NumColors", "Color[0]");
    if (iEntry < 0 || value.pObject() == nullptr || colors.CreateWhenMissing() == nullptr)
        return;
    WriteColor(colors, iEntry, *value.pObject());
    const int32_t ai[] = {iEntry};
    WriteProperties<CvxPropertyValueInt>(node, rule, owner, std::span<const int32_t>(ai));
}

// What an appearance attaches to its material: the maps naming its texture's colour map, and a copy of its
// texture transform's values.
constexpr const char* kMapsPath = RegistryPaths::Narrow::kAttrMaterialMapsStandard;
constexpr const char* kTextureTransformPath = RegistryPaths::Narrow::kAttrTransformTextureStandard2D;
constexpr const char* kTextureAttachments[] = {kMapsPath, kTextureTransformPath};

// The attribute description at the registry path, or null.
const CvxAttributeDescription* DescriptionAt(const char* pszPath)
{
    return dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(pszPath)));
}

// The sibling of the description on the entity, given one when it has none; null when there can be none.
CvxAttribute* AttachmentOf(CvxEntity& entity, const char* pszPath)
{
    const CvxAttributeDescription* pDescription = DescriptionAt(pszPath);
    if (pDescription == nullptr)
        return nullptr;
    if (CvxAttribute* pAttribute = entity.FindAttributeType(pDescription->ID()))
        return pAttribute;
    return pDescription->Create(&entity);
}

// Deletes the entity's sibling of the description when it is the one the record says was made.
void DeleteAttachment(CvxEntity* pEntity, const char* pszPath, SvxGeneratedSibling& made)
{
    const CvxAttributeDescription* pDescription = DescriptionAt(pszPath);
    CvxAttribute* pAttribute = pEntity != nullptr && pDescription != nullptr
                                   ? pEntity->FindAttributeType(pDescription->ID())
                                   : nullptr;
    if (pAttribute != nullptr && !made.id.IsNull() && pAttribute->AttributeID() == made.id)
    {
        CvxWorld* pWorld = pEntity->World();
        CvxWriteLock lock(pWorld != nullptr ? &pWorld->Lock() : nullptr);
        delete pAttribute;
        pEntity->FillIndexInfo();
    }
    made = {};
}

// A Background's panorama: the six URL fields in the order of its attribute's face materials, and the
// material table's entries: 0 none (the sky and ground colour themselves), 1 the invisible material of the
// faces without a picture, 2 to 7 the faces' own.
constexpr const char16_t* kPanoramaURLs[] = {u"topUrl",  u"bottomUrl", u"frontUrl",
                                             u"backUrl", u"leftUrl",   u"rightUrl"};
constexpr const char16_t* kPanoramaFaces[] = {u"TopMaterial",  u"BottomMaterial", u"FrontMaterial",
                                              u"BackMaterial", u"LeftMaterial",   u"RightMaterial"};
constexpr int32_t kPanoramaHidden = 1;
constexpr int32_t kPanoramaFirstFace = 2;
constexpr int32_t kPanoramaEntries = kPanoramaFirstFace + 6;
constexpr const char* kMaterialTablePath = RegistryPaths::Narrow::kAttrMaterialMaterialRefStandard;
constexpr const char* kSurfacePath = RegistryPaths::Narrow::kAttrMaterialSurfaceStandard;
constexpr const char* kURLMapPath = RegistryPaths::Narrow::kAttrColorMapInline;
constexpr const char* kStatusPath = RegistryPaths::Narrow::kAttrCullHintStatus;
constexpr const char* kFontStylePath = RegistryPaths::Narrow::kAttrGeometryFontStyle;
constexpr const char* kTextPath = RegistryPaths::Narrow::kAttrGeometryText;
// The error list's code of a warning.
constexpr int32_t kFontWarningCode = 10000;

// A warning in the core's error list, once per world and font file, when the file a text is set in cannot be
// found (a bare name is looked for in the "FontPath" folder): its text would show nothing, and silently.
void ReportMissingFont(const CvxWorld& world, const CvxConstantString& strFile)
{
    if (strFile.Length() == 0)
        return;
    std::string strName = CvxString(strFile).UTF8();
    std::replace(strName.begin(), strName.end(), '\\', '/');
    const std::string strFolder = CvxString(u"%FontPath%").ExpandMacros().UTF8();
    const std::string strPath = strName.find('/') != std::string::npos ? strName : strFolder + "/" + strName;
    std::error_code error;
    if (std::filesystem::is_regular_file(strPath, error))
        return;
    static std::mutex s_lock;
    static std::set<std::pair<int32_t, std::string>> s_reported;
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        if (!s_reported.emplace(world.ID(), strName).second)
            return;
    }
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->WriteError(0, kFontWarningCode,
                            CvxString::FromUTF8("Font file \"" + strName + "\" not found (font folder \"" +
                                                strFolder + "\"): text set in it shows nothing"));
}

// The ID path of the property of the description at the registry path, with its element index (when it has
// one) i; empty when there is no such property.
CvxContiguousArray<int32_t> PathAt(const char* pszDescription, const char16_t* pszProperty, int32_t i)
{
    const CvxAttributeDescription* pDescription = DescriptionAt(pszDescription);
    if (pDescription == nullptr)
        return {};
    int32_t iElement = -1;
    CvxContiguousArray<int32_t> path = PropertyPath(*pDescription, CvxConstantString(pszProperty), &iElement);
    if (iElement >= 0 && iElement < path.Count())
        path.Data()[iElement] = i;
    return path;
}

// The integer at the description's property (element i when the path has one), 0 when there is none.
int32_t ReadInt(CvxAttribute& attribute, const char* pszDescription, const char16_t* pszProperty,
                int32_t i = -1)
{
    const CvxContiguousArray<int32_t> path = PathAt(pszDescription, pszProperty, i);
    if (path.Count() == 0)
        return 0;
    CvxPropertyValueInt value(0);
    attribute.GetPropertyValue(path.Data(), &value);
    return value.Int();
}

// Writes the value at the description's property (element i when the path has one).
void WriteAt(CvxAttribute& attribute, const char* pszDescription, const char16_t* pszProperty,
             const CvxPropertyValue& value, int32_t i = -1)
{
    WriteProperty(attribute, PathAt(pszDescription, pszProperty, i), value);
}

// A panorama face's material: invisible without a URL, else drawing the picture the URL names, clamped at
// the face's edges. The picture loads again only when the URL changes.
void MakeFaceMaterial(CvxEntity& material, const CvxString* pstrURL)
{
    if (CvxAttribute* pSurface = AttachmentOf(material, kSurfacePath))
        WriteAt(*pSurface, kSurfacePath, u"Transparency",
                CvxPropertyValueFloat(pstrURL != nullptr ? 0.0f : 1.0f));
    if (pstrURL == nullptr)
        return;
    CvxAttribute* pMap = AttachmentOf(material, kURLMapPath);
    CvxAttribute* pMaps = AttachmentOf(material, kMapsPath);
    if (pMap == nullptr || pMaps == nullptr)
        return;
    const CvxContiguousArray<int32_t> urlPath = PathAt(kURLMapPath, u"URL", -1);
    CvxPropertyValueString current;
    if (urlPath.Count() > 0)
        pMap->GetPropertyValue(urlPath.Data(), &current);
    if (current.String() != *pstrURL)
        WriteProperty(*pMap, urlPath, CvxPropertyValueString(*pstrURL));
    WriteAt(*pMaps, kMapsPath, u"ColorMapID", CvxPropertyValueInt(pMap->AttributeID().ID()));
    WriteAt(*pMaps, kMapsPath, u"ClampX", CvxPropertyValueInt(1));
    WriteAt(*pMaps, kMapsPath, u"ClampY", CvxPropertyValueInt(1));
}

// The Background's panorama as its URL fields hold them now: each face with a picture draws it through a
// material of its own, a child of the node made on first use and found again through the node's material
// table; every other face takes the invisible material, so that only the sky and the ground show there.
// The node's completion makes the panorama (fMake); a value only changes one that is there, so that the
// prototype, which takes its defaults as values and is never completed, holds none of it.
void BuildPanorama(const SvxVRMLNodeEntry& node, CvxEntity& owner, CvxAttrEventInfo* pTable, bool fMake)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pBackground = NodeAttribute(node, 0, owner, pDescription);
    const CvxAttributeDescription* pTableDescription = DescriptionAt(kMaterialTablePath);
    if (pBackground == nullptr || pTableDescription == nullptr ||
        (!fMake && owner.FindAttributeType(pTableDescription->ID()) == nullptr))
        return;
    CvxAttribute* pMaterials = AttachmentOf(owner, kMaterialTablePath);
    CvxWorld* pWorld = owner.World();
    if (pMaterials == nullptr || pWorld == nullptr)
        return;
    // The node draws only as the bound background, around the eye and unlit: the walk of the scene, which
    // would draw it again in place and lit over it, culls it, and no ray hits it.
    if (fMake)
        if (CvxAttribute* pStatus = AttachmentOf(owner, kStatusPath))
            WriteAt(*pStatus, kStatusPath, u"Visible", CvxPropertyValueInt(0));
    if (ReadInt(*pMaterials, kMaterialTablePath, u"NumMaterials") != kPanoramaEntries)
        WriteAt(*pMaterials, kMaterialTablePath, u"NumMaterials", CvxPropertyValueInt(kPanoramaEntries));
    for (int32_t iEntry = kPanoramaHidden; iEntry < kPanoramaEntries; ++iEntry)
    {
        const int32_t iFace = iEntry - kPanoramaFirstFace;
        std::vector<CvxString> astrURLs;
        if (iFace >= 0)
        {
            const auto urls = EventValue<CvxVRMLMFValue<SvxVRMLSFString>>(pTable, kPanoramaURLs[iFace]);
            astrURLs = StringsOf(evxMFString, &urls);
        }
        const bool fPicture = !astrURLs.empty() && astrURLs[0].Length() > 0;
        const int32_t idMaterial = ReadInt(*pMaterials, kMaterialTablePath, u"Material[0].ID", iEntry);
        CvxEntity* pMaterial = idMaterial > 0 ? pWorld->FindEntity(idMaterial) : nullptr;
        if (pMaterial != nullptr && pMaterial->FindParentLink(&owner) == nullptr)
            pMaterial = nullptr;
        if (pMaterial == nullptr && (iFace < 0 || fPicture))
        {
            {
                CvxWriteLock lock(&pWorld->Lock());
                pMaterial = new CvxEntity(
                    &owner, CvxConstantString(iFace < 0 ? u"Hidden panorama face" : kPanoramaURLs[iFace]));
            }
            WriteAt(*pMaterials, kMaterialTablePath, u"Material[0].ID", CvxPropertyValueInt(pMaterial->ID()),
                    iEntry);
        }
        if (pMaterial != nullptr)
            MakeFaceMaterial(*pMaterial, fPicture ? &astrURLs[0] : nullptr);
        if (iFace >= 0)
            WriteProperty(*pBackground, PropertyPath(*pDescription, CvxConstantString(kPanoramaFaces[iFace])),
                          CvxPropertyValueInt(fPicture ? iEntry : kPanoramaHidden));
    }
}

// The rule's value conversions: each value the node's attributes take, from the field's transferred value
// (and, where the rule reads other fields too, from the node's events).
void ApplyConversion(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                     const void* pValue, CvxAttrEventInfo* pTable)
{
    switch (rule.rule)
    {
    case EvxAdapterRule::RotAxisAngle:
    {
        const SvxVRMLSFRotationStruct r = RotationOf(TransferredValue<SvxVRMLSFRotation>(pValue));
        const float fDegrees = r.m_fAngle * kDegreesPerRadian;
        if (rule.properties.size() == 2)
        {
            // An axis property and an angle property.
            const CvxVector3D vAxis[] = {CvxVector3D(r.m_x, r.m_y, r.m_z)};
            const SvxAdapterRuleEntry axis{rule.pszNode, rule.pszField,   rule.type,
                                           rule.rule,    rule.iAttribute, {rule.properties.begin()[0]}};
            const SvxAdapterRuleEntry angle{rule.pszNode, rule.pszField,   rule.type,
                                            rule.rule,    rule.iAttribute, {rule.properties.begin()[1]}};
            WriteProperties<CvxPropertyValueVector3D>(node, axis, owner, std::span<const CvxVector3D>(vAxis));
            WriteProperties<CvxPropertyValueFloat>(node, angle, owner, std::span<const float>(&fDegrees, 1));
            return;
        }
        const float af[] = {r.m_x, r.m_y, r.m_z, fDegrees};
        WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
        return;
    }
    case EvxAdapterRule::RotCamera:
    {
        const SvxVRMLSFRotationStruct r = RotationOf(TransferredValue<SvxVRMLSFRotation>(pValue));
        const CvxVector3D vAxis(r.m_x, r.m_y, r.m_z);
        const CvxVector3D vAngles = vAxis.x() == 0.0f && vAxis.y() == 0.0f && vAxis.z() == 0.0f
                                        ? CvxVector3D(0.0f, 0.0f, 0.0f)
                                        : CvxMatrix(r.m_fAngle, vAxis).GetEulerAngles(evxRotZXY);
        const float af[] = {vAngles.x() * kDegreesPerRadian, vAngles.y() * kDegreesPerRadian,
                            vAngles.z() * kDegreesPerRadian};
        WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
        return;
    }
    case EvxAdapterRule::MFRotAxisAngle:
        WriteRotationArray(node, rule, owner, pValue);
        return;
    case EvxAdapterRule::Copy:
    case EvxAdapterRule::Scale:
    case EvxAdapterRule::Exponent:
    case EvxAdapterRule::FovZoom:
    {
        if (rule.type == evxSFVec2f)
        {
            const SvxVRMLSFVec2F value = TransferredValue<SvxVRMLSFVec2F>(pValue);
            if (value.pObject() == nullptr)
                return;
            const float af[] = {value.pObject()->x(), value.pObject()->y()};
            WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
            return;
        }
        if (rule.type == evxSFVec3f)
        {
            const SvxVRMLSFVec3F value = TransferredValue<SvxVRMLSFVec3F>(pValue);
            if (value.pObject() == nullptr)
                return;
            const CvxVector3D& v = *value.pObject();
            const float af[] = {v.x(), v.y(), v.z()};
            WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
            return;
        }
        float f = TransferredValue<SvxVRMLSFFloat>(pValue).m_value;
        if (rule.rule == EvxAdapterRule::Scale)
            f *= kDegreesPerRadian;
        else if (rule.rule == EvxAdapterRule::Exponent)
            f *= kFullShininessExponent;
        else if (rule.rule == EvxAdapterRule::FovZoom)
            f = std::tan(f / 2.0f);
        WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(&f, 1));
        return;
    }
    case EvxAdapterRule::Enum:
    {
        const int32_t ai[] = {FirstKnownCode(StringsOf(rule.type, pValue), rule.names)};
        if (ai[0] >= 0)
            WriteProperties<CvxPropertyValueInt>(node, rule, owner, std::span<const int32_t>(ai));
        return;
    }
    case EvxAdapterRule::Justify:
    {
        const std::vector<CvxString> astr = StringsOf(rule.type, pValue);
        const int32_t iMajor = astr.empty() ? kJustifyBegin : CodeOf(astr[0], rule.names);
        const int32_t iMinor = astr.size() < 2 ? kJustifyFirst : CodeOf(astr[1], rule.names);
        const int32_t ai[] = {iMajor >= 0 ? iMajor : kJustifyBegin, iMinor >= 0 ? iMinor : kJustifyBegin};
        WriteProperties<CvxPropertyValueInt>(node, rule, owner, std::span<const int32_t>(ai));
        return;
    }
    case EvxAdapterRule::FirstString:
    {
        const std::vector<CvxString> astr = StringsOf(rule.type, pValue);
        const CvxString astrFirst[] = {astr.empty() ? CvxString() : astr[0]};
        WriteProperties<CvxPropertyValueString>(node, rule, owner, std::span<const CvxString>(astrFirst));
        return;
    }
    case EvxAdapterRule::FontFile:
    {
        const CvxString astrFile[] = {FontFileOf(pTable)};
        WriteProperties<CvxPropertyValueString>(node, rule, owner, std::span<const CvxString>(astrFile));
        return;
    }
    case EvxAdapterRule::NotBool:
    case EvxAdapterRule::PartSwitch:
    {
        const bool fOn = TransferredValue<SvxVRMLSFBool>(pValue).m_value != 0;
        const int32_t ai[] = {rule.rule == EvxAdapterRule::NotBool ? (fOn ? 0 : 1) : (fOn ? 0 : -1)};
        WriteProperties<CvxPropertyValueInt>(node, rule, owner, std::span<const int32_t>(ai));
        return;
    }
    case EvxAdapterRule::ColorList:
    {
        CvxSiblingAttribute colors(&owner, kColorsPath, "NumColors", "Color[0]");
        if (colors.CreateWhenMissing() != nullptr)
            WriteColorList(colors, TransferredValue<CvxVRMLMFValue<SvxVRMLSFColor>>(pValue));
        return;
    }
    case EvxAdapterRule::Material:
        WriteMaterialColor(node, rule, owner, pValue);
        return;
    case EvxAdapterRule::KeyLists:
        WriteKeyLists(node, rule, owner, pTable);
        return;
    case EvxAdapterRule::AngleList:
        WriteAngleList(node, rule, owner, pValue);
        return;
    case EvxAdapterRule::Panorama:
        BuildPanorama(node, owner, pTable, false);
        return;
    case EvxAdapterRule::Image:
        WriteImage(node, rule, owner, pValue);
        return;
    case EvxAdapterRule::Extrude:
        WriteExtrusion(node, rule, owner, pTable);
        return;
    default:
        return;
    }
}

// A geometry node's geometry built again from what its attributes hold now.
void Evaluate(const SvxVRMLNodeEntry& node, CvxEntity& owner)
{
    const CvxAttributeDescription* pDescription = nullptr;
    if ((node.uKind & evxVRMLKindGeometry) == 0)
        return;
    if (CvxAttribute* pGeometry = NodeAttribute(node, 0, owner, pDescription))
    {
        pGeometry->Change();
        pGeometry->Initialize();
    }
}

// The node entry of a type number, or null.
const SvxVRMLNodeEntry* NodeEntry(int32_t iKind)
{
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
        if (node.iNumber == iKind)
            return &node;
    return nullptr;
}

bool IsChildOf(const CvxEntity& child, const CvxEntity& parent)
{
    return child.FindParentLink(&parent) != nullptr;
}

void UnlinkChild(CvxEntity& parent, CvxEntity* pChild)
{
    if (pChild != nullptr && IsChildOf(*pChild, parent))
        pChild->UnLink(&parent);
}

// The nodes a list names, in order (the null ones left out).
std::vector<CvxEntity*> NodesOf(const CvxNodeList& list)
{
    std::vector<CvxEntity*> apNodes;
    const CvxNodeList::CvxArray* pArray = list.pObject();
    for (int32_t i = 0; i < list.Count(); ++i)
        if (CvxEntity* pNode = pArray->Data()[i].pEntity())
            apNodes.push_back(pNode);
    return apNodes;
}

// The node and every ancestor of it, through every parent link, each looked at once: one walk answers the
// cycle test of all the children linked below the node in one change.
std::unordered_set<const CvxDAGNode*> AncestorsOrSelf(const CvxDAGNode& node)
{
    std::unordered_set<const CvxDAGNode*> apSeen{&node};
    std::vector<const CvxDAGNode*> apPending{&node};
    while (!apPending.empty())
    {
        const CvxDAGNode* pVisit = apPending.back();
        apPending.pop_back();
        for (const CvxDAGParentLink* pLink = pVisit->ParentLinks().First(); pLink != nullptr;
             pLink = pLink->NextLink())
            if (apSeen.insert(pLink->Parent()).second)
                apPending.push_back(pLink->Parent());
    }
    return apSeen;
}

// Whether the owner's child entities are the nodes already, in their order (a node listed twice counts
// once): the fields of a node are applied again whenever a node around it completes, and then nothing
// changes.
bool HasChildrenAlready(const CvxEntity& owner, const std::vector<CvxEntity*>& apNodes)
{
    std::unordered_set<const CvxEntity*> apListed;
    size_t iNext = 0;
    for (const CvxDAGChildLink* pLink = owner.ChildLinks().First(); pLink != nullptr;
         pLink = pLink->NextLink())
    {
        const auto* pChild = dynamic_cast<const CvxEntity*>(pLink->Child());
        if (pChild == nullptr)
            continue;
        while (iNext < apNodes.size() && !apListed.insert(apNodes[iNext]).second)
            ++iNext;
        if (iNext == apNodes.size() || apNodes[iNext] != pChild)
            return false;
        ++iNext;
    }
    while (iNext < apNodes.size() && apListed.count(apNodes[iNext]) > 0)
        ++iNext;
    return iNext == apNodes.size();
}

// Children and ChildSlot replace the children with the nodes; AddChildren and RemoveChildren link or unlink
// only those. A node is linked as the owner's last child unless it is one already or the link would close a
// cycle (it is the owner or an ancestor of it).
void ApplyChildren(EvxAdapterRule rule, CvxEntity& owner, const std::vector<CvxEntity*>& apNodes)
{
    CvxWorld* pWorld = owner.World();
    CvxWriteLock lock(pWorld != nullptr ? &pWorld->Lock() : nullptr);
    if (rule == EvxAdapterRule::RemoveChildren)
    {
        for (CvxEntity* pNode : apNodes)
            UnlinkChild(owner, pNode);
        return;
    }
    if (rule == EvxAdapterRule::Children || rule == EvxAdapterRule::ChildSlot)
    {
        if (HasChildrenAlready(owner, apNodes))
            return;
        std::vector<CvxEntity*> apOld;
        for (IvxChildren it(&owner); it.This() != nullptr; it.Next())
            if (auto* pChild = dynamic_cast<CvxEntity*>(it.This()))
                apOld.push_back(pChild);
        for (CvxEntity* pOld : apOld)
            pOld->UnLink(&owner);
    }
    if (apNodes.empty())
        return;
    const std::unordered_set<const CvxDAGNode*> apAncestors = AncestorsOrSelf(owner);
    for (CvxEntity* pNode : apNodes)
        if (!IsChildOf(*pNode, owner) && apAncestors.count(pNode) == 0)
            pNode->LinkLastChild(&owner);
}

// The private symbol by which the watched event of a sub-node reaches the adapter ("[adapter:" + field + "."
// + event + "]", with the event's signature), found or made; -1 when it cannot be.
int32_t SubNodeSymbolID(const char16_t* pszField, const char16_t* pszEvent, EvxEventType type)
{
    const CvxString strName = CvxString(u"[adapter:") + CvxString(pszField) + CvxString(u".") +
                              CvxString(pszEvent) + CvxString(u"]");
    const CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::CreateOrFind(
        strName, VRMLEventSignature(evxVRMLExposedField, type), nullptr, nullptr);
    return pSymbol != nullptr ? pSymbol->ID() : -1;
}

// The private symbol of a mirrored kind's watched event, found or made; -1 when it cannot be.
int32_t MirrorSymbolID(int32_t iMirror)
{
    const SvxMirrorEntry& m = kMirrors[iMirror];
    const int32_t idSymbol = SubNodeSymbolID(m.pszField, m.pszEvent, m.type);
    if (idSymbol < 0)
        return -1;
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    s_mirrorOfSymbol.try_emplace(idSymbol, iMirror);
    return idSymbol;
}

// The events of an appearance's texture transform, which the copy on its material follows.
struct SvxWatchedEvent
{
    const char16_t* pszEvent;
    EvxEventType type;
};
constexpr SvxWatchedEvent kTextureTransformEvents[] = {
    {u"center", evxSFVec2f}, {u"rotation", evxSFFloat}, {u"scale", evxSFVec2f}, {u"translation", evxSFVec2f}};

// The private symbol by which the event of an appearance's texture transform reaches the adapter, found or
// made; -1 when it cannot be.
int32_t TextureTransformSymbolID(const SvxWatchedEvent& watched)
{
    const int32_t idSymbol = SubNodeSymbolID(u"textureTransform", watched.pszEvent, watched.type);
    if (idSymbol < 0)
        return -1;
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    s_textureTransformSymbols.insert(idSymbol);
    return idSymbol;
}

bool IsTextureTransformSymbol(int32_t idPrivate)
{
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    return s_textureTransformSymbols.count(idPrivate) != 0;
}

// The mirrored kind the symbol stands for, or -1.
int32_t MirrorOfSymbol(int32_t idPrivate)
{
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    const auto it = s_mirrorOfSymbol.find(idPrivate);
    return it != s_mirrorOfSymbol.end() ? it->second : -1;
}

// The mirrored kind of a node's field, or -1.
int32_t FindMirrorOfField(const SvxVRMLFieldEntry& field)
{
    for (int32_t i = 0; i < CvxAttrVRMLAdapter::kMirrorKinds; ++i)
        if (std::u16string_view(field.pszName) == kMirrors[i].pszField)
            return i;
    return -1;
}

// Looked up once per field of the node table, as the rules are.
int32_t MirrorOfField(const SvxVRMLFieldEntry& field)
{
    static const std::unordered_map<const SvxVRMLFieldEntry*, int32_t> s_mirrors = []
    {
        std::unordered_map<const SvxVRMLFieldEntry*, int32_t> mirrors;
        for (const SvxVRMLNodeEntry& entry : VRMLNodeTable())
            for (const SvxVRMLFieldEntry& f : entry.fields)
                mirrors.emplace(&f, FindMirrorOfField(f));
        return mirrors;
    }();
    const auto it = s_mirrors.find(&field);
    return it != s_mirrors.end() ? it->second : FindMirrorOfField(field);
}

CvxAttrEventInfo* EventsOf(CvxEntity* pEntity)
{
    return pEntity != nullptr && CvxAttrEventInfo::TypeID() > 0
               ? dynamic_cast<CvxAttrEventInfo*>(pEntity->FindAttributeType(CvxAttrEventInfo::TypeID()))
               : nullptr;
}

// The node's event of the name and type, or null.
CvxVRMLEvent* NodeEvent(CvxEntity* pNode, const char16_t* pszEvent, EvxEventType type)
{
    CvxAttrEventInfo* pTable = pszEvent != nullptr ? EventsOf(pNode) : nullptr;
    CvxVRMLEvent* pEvent = pTable != nullptr ? pTable->FindEvent(CvxConstantString(pszEvent)) : nullptr;
    return pEvent != nullptr && pEvent->EventType() == type ? pEvent : nullptr;
}

// The node whose fields a PROTO instance's are where a sibling reads them: the first node of its body (in
// turn the first node of that one's body when it is an instance too); any other node stands for itself.
CvxEntity* StandIn(CvxEntity* pNode)
{
    // Instances nest no deeper than their definitions do; the bound only guards a damaged world.
    constexpr int32_t kMaxNesting = 256;
    for (int32_t i = 0; i < kMaxNesting && pNode != nullptr; ++i)
    {
        CvxAttrEventInfo* pTable = EventsOf(pNode);
        if (pTable == nullptr || pTable->NodeIsProto() == 0)
            return pNode;
        CvxEntity* pFirst = nullptr;
        for (IvxChildren it(pNode); it.This() != nullptr && pFirst == nullptr; it.Next())
        {
            auto* pChild = dynamic_cast<CvxEntity*>(it.This());
            if (EventsOf(pChild) != nullptr)
                pFirst = pChild;
        }
        if (pFirst == nullptr)
            return pNode;
        pNode = pFirst;
    }
    return pNode;
}

// The watched event of a sub-node, or null.
CvxVRMLEvent* WatchedEvent(CvxEntity* pNode, const SvxMirrorEntry& m)
{
    return NodeEvent(pNode, m.pszEvent, m.type);
}

// The second watched event of a sub-node, of the first one's type, or null.
CvxVRMLEvent* AlsoWatchedEvent(CvxEntity* pNode, const SvxMirrorEntry& m)
{
    return NodeEvent(pNode, m.pszAlsoEvent, m.type);
}

// The event sends to the entity's symbol, once.
void SendsTo(CvxVRMLEvent& event, int32_t idEntity, int32_t idSymbol)
{
    for (int32_t i = 0; i < event.cDestinations(); ++i)
        if (event.Destination(i).Names(idEntity, idSymbol))
            return;
    event.AddDestination(idEntity, idSymbol);
}

// Writes the sub-node event's value into the sibling: an array of vectors element by element (with the
// time of the value), colours as colour components, a node as its ID (the sub-node's own when the node is
// NULL and the sub-node's second event names one).
void WriteMirrored(CvxSiblingAttribute& sibling, const SvxMirrorEntry& m, CvxVRMLEvent& event,
                   CvxEntity* pSub)
{
    // The values keep the time at which the sub-node took them.
    const double dTime = event.LastTime();
    CvxAttribute* pAttribute = sibling.pAttribute();
    const auto* pDescription =
        pAttribute != nullptr
            ? dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(m.pszSibling)))
            : nullptr;
    if (pDescription == nullptr)
        return;
    if (m.type == evxMFColor)
    {
        CvxVRMLMFValue<SvxVRMLSFColor> value(kVRMLNoValue);
        event.GetValue(&value, VRMLValueSize(m.type));
        WriteColorList(sibling, value);
        return;
    }
    if (m.type == evxSFNode)
    {
        SvxVRMLSFNode id;
        event.GetValue(&id, VRMLValueSize(m.type));
        const CvxEntity* pNode = StandIn(id.pEntity());
        if (pNode == nullptr && m.pszAlsoEvent != nullptr &&
            EventValue<SvxVRMLSFNode>(EventsOf(pSub), m.pszAlsoEvent).pEntity() != nullptr)
            pNode = pSub;
        sibling.SetCount(pNode != nullptr ? 1 : 0);
        if (pNode != nullptr)
            sibling.SetElement(0, CvxPropertyValueInt(pNode->ID()));
        return;
    }
    CvxContiguousArray<int32_t> path = PropertyPath(*pDescription, CvxString(m.pszElement));
    if (m.type == evxMFVec2f)
    {
        CvxVRMLMFValue<SvxVRMLSFVec2F> value(kVRMLNoValue);
        event.GetValue(&value, VRMLValueSize(m.type));
        CvxVRMLMFValue<SvxVRMLSFVec2F>::SetTimedNativeArray(value, *pAttribute, path, dTime);
        return;
    }
    CvxVRMLMFValue<SvxVRMLSFVec3F> value(kVRMLNoValue);
    event.GetValue(&value, VRMLValueSize(m.type));
    CvxVRMLMFValue<SvxVRMLSFVec3F>::SetTimedNativeArray(value, *pAttribute, path, dTime);
}

// The node table's entry of an adapted node when the node is of the kind, or null.
const SvxVRMLNodeEntry* NodeEntryOf(const CvxEntity* pNode, uint32_t uKind)
{
    CvxAttribute* pAdapter = pNode != nullptr && CvxAttrVRMLAdapter::m_Type > 0
                                 ? pNode->FindAttributeType(CvxAttrVRMLAdapter::m_Type)
                                 : nullptr;
    const auto* pKind = dynamic_cast<const CvxAttrVRMLAdapter*>(pAdapter);
    const SvxVRMLNodeEntry* pEntry = pKind != nullptr ? NodeEntry(pKind->Kind()) : nullptr;
    return pEntry != nullptr && (pEntry->uKind & uKind) != 0 ? pEntry : nullptr;
}

// The material's colours and surface draw unlit whatever the lights: its surface says so, and its base
// colour is white, so that an RGB texture shows at its own colours and an intensity texture is modulated by
// the geometry's colours where it has them, by white where not. Its emissive white and specular black keep
// it white, without highlights, wherever it is lit all the same.
void MakeUnlitMaterial(CvxEntity& material)
{
    CvxSiblingAttribute colors(&material, kColorsPath, "NumColors", "Color[0]");
    CvxAttribute* pSurface = AttachmentOf(material, kSurfacePath);
    if (colors.CreateWhenMissing() == nullptr || pSurface == nullptr)
        return;
    constexpr int32_t kWhite = 0, kBlack = 1;
    WriteColor(colors, kWhite, CvxColor(1.0f, 1.0f, 1.0f));
    WriteColor(colors, kBlack, CvxColor(0.0f, 0.0f, 0.0f));
    WriteAt(*pSurface, kSurfacePath, u"EmissiveColor", CvxPropertyValueInt(kWhite));
    WriteAt(*pSurface, kSurfacePath, u"SpecularColor", CvxPropertyValueInt(kBlack));
    WriteAt(*pSurface, kSurfacePath, u"RenderMode", CvxPropertyValueInt(kMtlRenderModeUnlit));
}

// A Material node's RGB or RGBA texture is its diffuse colour, in place of the node's diffuse colour and of
// the geometry's colours; an intensity texture is modulated by them still.
void MakeTextureDiffuseMaterial(CvxEntity& material)
{
    CvxAttribute* pSurface = AttachmentOf(material, kSurfacePath);
    if (pSurface != nullptr &&
        ReadInt(*pSurface, kSurfacePath, u"RenderMode") != kMtlRenderModeTextureDiffuse)
        WriteAt(*pSurface, kSurfacePath, u"RenderMode", CvxPropertyValueInt(kMtlRenderModeTextureDiffuse));
}

// The maps name the texture's colour map; a texture that does not repeat in a direction is clamped in it.
void WriteMaps(CvxAttribute& maps, const CvxAttribute& map, CvxEntity& texture)
{
    CvxAttrEventInfo* pTable = EventsOf(&texture);
    WriteAt(maps, kMapsPath, u"ColorMapID", CvxPropertyValueInt(map.AttributeID().ID()));
    WriteAt(maps, kMapsPath, u"ClampX",
            CvxPropertyValueInt(EventValue<SvxVRMLSFBool>(pTable, u"repeatS").m_value != 0 ? 0 : 1));
    WriteAt(maps, kMapsPath, u"ClampY",
            CvxPropertyValueInt(EventValue<SvxVRMLSFBool>(pTable, u"repeatT").m_value != 0 ? 0 : 1));
}

// The texture transform node's fields as its events hold them now, converted by the node's own rules into
// the texture transform of the material (reading the events, not the node's attribute, which the node's own
// adapter may not have written yet when a value reaches both).
void CopyTextureTransform(CvxEntity& material, CvxEntity& transformNode, const SvxVRMLNodeEntry& node)
{
    CvxAttrEventInfo* pTable = EventsOf(&transformNode);
    for (const SvxVRMLFieldEntry& field : node.fields)
    {
        const SvxAdapterRuleEntry* pRule = RuleEntry(node, field);
        if (pRule == nullptr)
            continue;
        if (field.type == evxSFVec2f)
        {
            const SvxVRMLSFVec2F value = EventValue<SvxVRMLSFVec2F>(pTable, field.pszName);
            ApplyConversion(node, *pRule, material, &value, pTable);
        }
        else if (field.type == evxSFFloat)
        {
            const SvxVRMLSFFloat value = EventValue<SvxVRMLSFFloat>(pTable, field.pszName);
            ApplyConversion(node, *pRule, material, &value, pTable);
        }
    }
}

} // namespace

CvxAttrVRMLAdapter::CvxAttrVRMLAdapter(CvxEntity* pEntity) : TvxNodeAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrVRMLAdapter::CvxAttrVRMLAdapter(const CvxAttrVRMLAdapter& a)
    : TvxNodeAttribute(a), m_iKind(a.m_iKind), m_aidWatched(a.m_aidWatched), m_idTextured(a.m_idTextured),
      m_idTransformWatched(a.m_idTransformWatched)
{
    for (int32_t i = 0; i < kMirrorKinds; ++i)
        m_aMade[i] = SvxGeneratedSibling::Inherit(a.m_aMade[i]);
    for (size_t i = 0; i < m_aTextureMade.size(); ++i)
        m_aTextureMade[i] = SvxGeneratedSibling::Inherit(a.m_aTextureMade[i]);
}

void CvxAttrVRMLAdapter::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    for (int32_t i = 0; i < kMirrorKinds; ++i)
    {
        if (m_aidWatched[i] != 0)
            renumber.RenumberAttributeID(m_aidWatched[i], m_aidWatched[i]);
        m_aMade[i].Renumber(renumber);
    }
    if (m_idTextured != 0)
        renumber.RenumberAttributeID(m_idTextured, m_idTextured);
    if (m_idTransformWatched != 0)
        renumber.RenumberAttributeID(m_idTransformWatched, m_idTransformWatched);
    for (SvxGeneratedSibling& made : m_aTextureMade)
        made.Renumber(renumber);
}

void CvxAttrVRMLAdapter::WatchTextureTransform(CvxEntity* pTransformNode)
{
    CvxEntity* pOwner = Entity();
    CvxWorld* pWorld = pOwner->World();
    const int32_t idNew = pTransformNode != nullptr ? pTransformNode->ID() : 0;
    if (m_idTransformWatched != idNew)
        if (CvxAttrEventInfo* pOld = EventsOf(pWorld->FindEntity(m_idTransformWatched)))
            for (const SvxWatchedEvent& watched : kTextureTransformEvents)
                if (CvxVRMLEvent* pEvent = pOld->FindEvent(CvxConstantString(watched.pszEvent)))
                    pEvent->DeleteDestination(pOwner->ID(), TextureTransformSymbolID(watched));
    m_idTransformWatched = idNew;
    // Also when it is the one watched already: a copy may watch a node that was not copied with it.
    if (CvxAttrEventInfo* pNew = EventsOf(pTransformNode))
        for (const SvxWatchedEvent& watched : kTextureTransformEvents)
        {
            CvxVRMLEvent* pEvent = pNew->FindEvent(CvxConstantString(watched.pszEvent));
            const int32_t idSymbol = TextureTransformSymbolID(watched);
            if (pEvent != nullptr && pEvent->EventType() == watched.type && idSymbol >= 0)
                SendsTo(*pEvent, pOwner->ID(), idSymbol);
        }
}

void CvxAttrVRMLAdapter::AttachTexture()
{
    CvxEntity* pOwner = Entity();
    CvxWorld* pWorld = pOwner != nullptr ? pOwner->World() : nullptr;
    CvxAttrEventInfo* pTable = NodeTable();
    if (pWorld == nullptr || pTable == nullptr)
        return;
    CvxEntity* pMaterial = StandIn(EventValue<SvxVRMLSFNode>(pTable, u"material").pEntity());
    CvxEntity* pTexture = StandIn(EventValue<SvxVRMLSFNode>(pTable, u"texture").pEntity());
    const SvxVRMLNodeEntry* pTextureEntry = NodeEntryOf(pTexture, evxVRMLKindTexture);
    const CvxAttributeDescription* pMapDescription = nullptr;
    CvxAttribute* pMap =
        pTextureEntry != nullptr ? NodeAttribute(*pTextureEntry, 0, *pTexture, pMapDescription) : nullptr;
    CvxEntity* pTransformNode = StandIn(EventValue<SvxVRMLSFNode>(pTable, u"textureTransform").pEntity());
    const SvxVRMLNodeEntry* pTransformEntry = NodeEntryOf(pTransformNode, evxVRMLKindTextureTransform);
    WatchTextureTransform(pTransformEntry != nullptr ? pTransformNode : nullptr);
    // The appearance holds its nodes as children, as a Shape holds its appearance and geometry: the tree
    // then carries them wherever the world's tree goes (a scene file written, a sub-world merged into the
    // world of its Inline), and the material table's entry keeps naming a node of its world.
    std::vector<CvxEntity*> apParts;
    for (CvxEntity* pPart : {pMaterial, pTexture, pTransformNode})
        if (pPart != nullptr)
            apParts.push_back(pPart);
    ApplyChildren(EvxAdapterRule::ChildSlot, *pOwner, apParts);
    // Without a material the appearance draws unlit: with a texture it is itself the material that shows
    // the texture at its own colours (the Shape's material table names it so).
    if (pMaterial == nullptr && pTexture != nullptr)
    {
        pMaterial = pOwner;
        MakeUnlitMaterial(*pOwner);
    }
    else if (NodeEntryOf(pMaterial, evxVRMLKindMaterial) != nullptr)
        MakeTextureDiffuseMaterial(*pMaterial);
    const int32_t idMaterial = pMaterial != nullptr ? pMaterial->ID() : 0;
    const bool afSources[] = {pMap != nullptr, pTransformEntry != nullptr};
    CvxEntity* pOld = m_idTextured != 0 ? pWorld->FindEntity(m_idTextured) : nullptr;
    for (size_t i = 0; i < m_aTextureMade.size(); ++i)
        if (idMaterial != m_idTextured || !afSources[i])
            DeleteAttachment(pOld, kTextureAttachments[i], m_aTextureMade[i]);
    m_idTextured = idMaterial;
    if (pMaterial == nullptr)
        return;
    for (size_t i = 0; i < m_aTextureMade.size(); ++i)
    {
        if (!afSources[i])
            continue;
        const bool fMade = m_aTextureMade[i].id.IsNull();
        CvxAttribute* pAttached = AttachmentOf(*pMaterial, kTextureAttachments[i]);
        if (pAttached == nullptr)
            continue;
        if (i == 0)
            WriteMaps(*pAttached, *pMap, *pTexture);
        else
            CopyTextureTransform(*pMaterial, *pTransformNode, *pTransformEntry);
        if (fMade || pAttached->AttributeID() == m_aTextureMade[i].id)
            m_aTextureMade[i].Remember(*pAttached);
    }
}

void CvxAttrVRMLAdapter::Mirror(int32_t iMirror)
{
    CvxEntity* pOwner = Entity();
    CvxWorld* pWorld = pOwner != nullptr ? pOwner->World() : nullptr;
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    if (pWorld == nullptr || pNode == nullptr || iMirror < 0 || iMirror >= kMirrorKinds)
        return;
    const SvxMirrorEntry& m = kMirrors[iMirror];
    const int32_t idSymbol = MirrorSymbolID(iMirror);
    CvxEntity* pSub = StandIn(EventValue<SvxVRMLSFNode>(NodeTable(), m.pszField).pEntity());
    CvxVRMLEvent* pWatched = WatchedEvent(pSub, m);
    const int32_t idSub = pWatched != nullptr ? pSub->ID() : 0;
    // The old sub-node's event no longer sends here; the new one's does, once.
    if (m_aidWatched[iMirror] != idSub)
    {
        CvxEntity* pOldSub = pWorld->FindEntity(m_aidWatched[iMirror]);
        if (CvxVRMLEvent* pOld = WatchedEvent(pOldSub, m))
            pOld->DeleteDestination(pOwner->ID(), idSymbol);
        if (CvxVRMLEvent* pOld = AlsoWatchedEvent(pOldSub, m))
            pOld->DeleteDestination(pOwner->ID(), idSymbol);
        m_aidWatched[iMirror] = 0;
    }
    CvxSiblingAttribute sibling(pOwner, m.pszSibling, m.pszCount, m.pszElement);
    if (pWatched == nullptr)
    {
        if (CvxAttribute* pMade = sibling.pAttribute();
            pMade != nullptr && pMade->AttributeID() == m_aMade[iMirror].id)
        {
            CvxWriteLock lock(&pWorld->Lock());
            delete pMade;
            pOwner->FillIndexInfo();
        }
        m_aMade[iMirror] = {};
        return;
    }
    // Also when the sub-node is the one watched already: a copy of the node may watch a sub-node that was
    // not copied with it.
    if (idSymbol >= 0)
    {
        SendsTo(*pWatched, pOwner->ID(), idSymbol);
        if (CvxVRMLEvent* pAlso = AlsoWatchedEvent(pSub, m))
            SendsTo(*pAlso, pOwner->ID(), idSymbol);
    }
    m_aidWatched[iMirror] = idSub;
    const bool fMade = sibling.pAttribute() == nullptr;
    if (sibling.CreateWhenMissing() == nullptr)
        return;
    WriteMirrored(sibling, m, *pWatched, pSub);
    if (fMade || sibling.pAttribute()->AttributeID() == m_aMade[iMirror].id)
        m_aMade[iMirror].Remember(*sibling.pAttribute());
}

void CvxAttrVRMLAdapter::RegisterDescription()
{
    static constexpr SvxNodeProperty kProperties[] = {
        kNodePropertyName,
        kNodePropertyEntity,
        {u"Kind", kPropIDKind, evxPropInt, evxUsageAll, 1},
    };
    CvxAttributeDescription* pDescription = RegisterType(kPath, u"VRMLAdapter", u"VRMLAdapter", kProperties);
    AddInterface<CvxExecutableInterface>(pDescription, kExecutablePath);
}

void CvxAttrVRMLAdapter::RemoveDescription()
{
    RemoveNodeDescription(kPath, {kExecutablePath});
}

void CvxAttrVRMLAdapter::AcquireSymbols(CvxModule* pModule)
{
    s_nodeComplete.Acquire(pModule);
    for (int32_t i = 0; i < kMirrorKinds; ++i)
        MirrorSymbolID(i);
    for (const SvxWatchedEvent& watched : kTextureTransformEvents)
        TextureTransformSymbolID(watched);
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
        for (const SvxVRMLFieldEntry& field : node.fields)
            if (field.target == evxVRMLToAdapter)
                PrivateSymbolID(field);
}

void CvxAttrVRMLAdapter::ReleaseSymbols()
{
    s_nodeComplete.Release();
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    s_fieldOfSymbol.clear();
    s_mirrorOfSymbol.clear();
    s_textureTransformSymbols.clear();
}

int32_t CvxAttrVRMLAdapter::PrivateSymbolID(const SvxVRMLFieldEntry& field)
{
    const CvxString strName = CvxString(u"[adapter:") + CvxString(field.pszName) + CvxString(u"]");
    const CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::CreateOrFind(
        strName, VRMLEventSignature(field.kind, field.type), nullptr, nullptr);
    if (pSymbol == nullptr)
        return -1;
    const std::lock_guard<std::mutex> hold(s_symbolsLock);
    s_fieldOfSymbol.try_emplace(pSymbol->ID(), field.pszName);
    return pSymbol->ID();
}

void CvxAttrVRMLAdapter::ConnectEvents(const SvxVRMLNodeEntry& node, CvxAttrEventInfo& table,
                                       CvxEntity& entity)
{
    for (const SvxVRMLFieldEntry& field : node.fields)
    {
        if (field.target != evxVRMLToAdapter)
            continue;
        CvxVRMLEvent* pEvent = table.FindEvent(CvxConstantString(field.pszName));
        const int32_t idPrivate = PrivateSymbolID(field);
        if (pEvent != nullptr && idPrivate >= 0)
            pEvent->AddDestination(entity.ID(), idPrivate);
    }
}

void CvxAttrVRMLAdapter::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] == kPropIDKind)
        pValue->SetInt(m_iKind);
    else
        CvxAttribute::GetPropertyValue(pPath, pValue);
}

void CvxAttrVRMLAdapter::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    if (pPath[0] != kPropIDKind)
    {
        CvxAttribute::SetPropertyValue(pPath, value);
        return;
    }
    Change();
    m_iKind = value.Int();
}

const SvxVRMLFieldEntry* CvxAttrVRMLAdapter::FieldOfSymbol(int32_t idPrivate) const
{
    std::u16string strName;
    {
        const std::lock_guard<std::mutex> hold(s_symbolsLock);
        const auto it = s_fieldOfSymbol.find(idPrivate);
        if (it == s_fieldOfSymbol.end())
            return nullptr;
        strName = it->second;
    }
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    if (pNode == nullptr)
        return nullptr;
    for (const SvxVRMLFieldEntry& field : pNode->fields)
        if (field.target == evxVRMLToAdapter && strName == field.pszName)
            return &field;
    return nullptr;
}

void CvxAttrVRMLAdapter::Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime,
                                 CvxContextInterface*)
{
    if (s_nodeComplete.IsKnown() && idPublic == s_nodeComplete.ID())
    {
        ApplyNodeRules();
        return;
    }
    if (const SvxVRMLFieldEntry* pField = FieldOfSymbol(idPublic))
    {
        Apply(*pField, pValue, cSize, dTime);
        return;
    }
    if (IsTextureTransformSymbol(idPublic))
    {
        AttachTexture();
        return;
    }
    // A watched sub-node took a value: the sibling mirrors whatever the node's field names now.
    if (const int32_t iMirror = MirrorOfSymbol(idPublic); iMirror >= 0)
        if (const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind); pNode != nullptr && Entity() != nullptr)
        {
            Mirror(iMirror);
            Evaluate(*pNode, *Entity());
        }
}

int32_t CvxAttrVRMLAdapter::Exists(int32_t idPublic, CvxContextInterface*)
{
    if (s_nodeComplete.IsKnown() && idPublic == s_nodeComplete.ID())
        return 1;
    return FieldOfSymbol(idPublic) != nullptr || MirrorOfSymbol(idPublic) >= 0 ||
                   IsTextureTransformSymbol(idPublic)
               ? 1
               : 0;
}

CvxAttrEventInfo* CvxAttrVRMLAdapter::NodeTable() const
{
    return EventsOf(Entity());
}

void CvxAttrVRMLAdapter::Apply(const SvxVRMLFieldEntry& field, const void* pValue, int32_t cSize,
                               double dTime)
{
    CvxEntity* pOwner = Entity();
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    if (pOwner == nullptr || pNode == nullptr || pValue == nullptr || cSize != VRMLValueSize(field.type))
        return;
    const SvxAdapterRuleEntry* pRule = RuleEntry(*pNode, field);
    if (pRule == nullptr)
        return;
    switch (const EvxAdapterRule rule = pRule->rule)
    {
    case EvxAdapterRule::Children:
    case EvxAdapterRule::AddChildren:
    case EvxAdapterRule::RemoveChildren:
        ApplyChildren(rule, *pOwner, NodesOf(TransferredValue<CvxNodeList>(pValue)));
        return;
    case EvxAdapterRule::ChildSlot:
        // The event holds the new value already; the other slots' nodes keep their places.
        RelinkSlots(*pNode);
        if (const int32_t iMirror = MirrorOfField(field); iMirror >= 0)
            Mirror(iMirror);
        return;
    case EvxAdapterRule::Bind:
        ApplyBind(*pNode, *pOwner, pValue, dTime);
        return;
    case EvxAdapterRule::Texture:
        AttachTexture();
        return;
    case EvxAdapterRule::FontStyle:
        ApplyFontStyle(*pNode, false);
        return;
    case EvxAdapterRule::None:
        return;
    case EvxAdapterRule::Mirror:
        Mirror(MirrorOfField(field));
        break;
    case EvxAdapterRule::Place:
        break;
    default:
        ApplyConversion(*pNode, *pRule, *pOwner, pValue, NodeTable());
        break;
    }
    if (PlacesTransform(*pNode, field))
        PlaceTransform(*pNode, *pOwner, NodeTable());
    Evaluate(*pNode, *pOwner);
}

void CvxAttrVRMLAdapter::RelinkSlots(const SvxVRMLNodeEntry& node)
{
    CvxEntity* pOwner = Entity();
    CvxAttrEventInfo* pTable = NodeTable();
    if (pOwner == nullptr || pTable == nullptr)
        return;
    std::vector<CvxEntity*> apNodes;
    for (const SvxVRMLFieldEntry& field : node.fields)
    {
        if (RuleOf(node, field) != EvxAdapterRule::ChildSlot)
            continue;
        CvxVRMLEvent* pEvent = pTable->FindEvent(CvxConstantString(field.pszName));
        if (pEvent == nullptr || pEvent->EventType() != evxSFNode)
            continue;
        SvxVRMLSFNode id;
        pEvent->GetValue(&id, VRMLValueSize(evxSFNode));
        if (CvxEntity* pSlot = id.pEntity())
            apNodes.push_back(pSlot);
    }
    ApplyChildren(EvxAdapterRule::ChildSlot, *pOwner, apNodes);
}

void CvxAttrVRMLAdapter::ApplyNodeRules()
{
    CvxEntity* pOwner = Entity();
    const SvxVRMLNodeEntry* pNode = NodeEntry(m_iKind);
    CvxAttrEventInfo* pTable = NodeTable();
    if (pOwner == nullptr || pNode == nullptr)
        return;
    if (pTable == nullptr)
    {
        Refresh(*pNode, *pOwner);
        return;
    }
    // Only fields hold a value to apply again; the eventIns' values were one-off changes.
    bool fSlots = false;
    bool fMirrors = false;
    bool fTexture = false;
    bool fPanorama = false;
    bool fFontStyle = false;
    for (const SvxVRMLFieldEntry& field : pNode->fields)
    {
        const EvxAdapterRule rule = RuleOf(*pNode, field);
        fFontStyle = fFontStyle || rule == EvxAdapterRule::FontStyle;
        fSlots = fSlots || rule == EvxAdapterRule::ChildSlot;
        fTexture = fTexture || rule == EvxAdapterRule::Texture;
        fPanorama = fPanorama || rule == EvxAdapterRule::Panorama;
        if (const int32_t iMirror = MirrorOfField(field);
            iMirror >= 0 && (rule == EvxAdapterRule::Mirror || rule == EvxAdapterRule::ChildSlot))
        {
            Mirror(iMirror);
            fMirrors = true;
        }
        if (rule != EvxAdapterRule::Children)
            continue;
        CvxVRMLEvent* pEvent = pTable->FindEvent(CvxConstantString(field.pszName));
        if (pEvent == nullptr || pEvent->EventType() != evxMFNode)
            continue;
        CvxNodeList nodes(kVRMLNoValue);
        pEvent->GetValue(&nodes, VRMLValueSize(evxMFNode));
        ApplyChildren(EvxAdapterRule::Children, *pOwner, NodesOf(nodes));
    }
    if (fSlots)
        RelinkSlots(*pNode);
    if (fMirrors)
        Evaluate(*pNode, *pOwner);
    if (fTexture)
        AttachTexture();
    if (fPanorama)
        BuildPanorama(*pNode, *pOwner, pTable, true);
    if (fFontStyle)
        ApplyFontStyle(*pNode, true);
    Refresh(*pNode, *pOwner);
}

void CvxAttrVRMLAdapter::ApplyFontStyle(const SvxVRMLNodeEntry& node, bool fMakeDefault)
{
    CvxEntity* pOwner = Entity();
    CvxWorld* pWorld = pOwner != nullptr ? pOwner->World() : nullptr;
    const CvxAttributeDescription* pTextDescription = nullptr;
    CvxAttribute* pText = pOwner != nullptr ? NodeAttribute(node, 0, *pOwner, pTextDescription) : nullptr;
    if (pWorld == nullptr || pText == nullptr)
        return;
    CvxEntity* pStyleNode = EventValue<SvxVRMLSFNode>(NodeTable(), u"fontStyle").pEntity();
    if (NodeEntryOf(pStyleNode, evxVRMLKindFontStyle) == nullptr)
        pStyleNode = nullptr;
    // Held as the text's child, the style goes wherever the text's tree goes.
    std::vector<CvxEntity*> apStyle;
    if (pStyleNode != nullptr)
        apStyle.push_back(pStyleNode);
    ApplyChildren(EvxAdapterRule::ChildSlot, *pOwner, apStyle);
    CvxEntity* pStyleEntity = pStyleNode != nullptr ? pStyleNode : pOwner;
    const CvxAttributeDescription* pStyleDescription = DescriptionAt(kFontStylePath);
    const bool fMade =
        pStyleDescription != nullptr && pStyleEntity->FindAttributeType(pStyleDescription->ID()) == nullptr;
    if (fMade && pStyleNode == nullptr && !fMakeDefault)
    {
        WriteAt(*pText, kTextPath, u"FontStyle", CvxPropertyValueEntityID(CvxEntityID()));
        return;
    }
    CvxAttribute* pStyle = AttachmentOf(*pStyleEntity, kFontStylePath);
    if (pStyle == nullptr)
        return;
    // VRML's default FontStyle is SERIF and PLAIN; the attribute's own defaults are the rest of it.
    if (fMade && pStyleNode == nullptr)
        WriteAt(*pStyle, kFontStylePath, u"FontFileName",
                CvxPropertyValueString(CvxString(kFontFiles[0][0])));
    WriteAt(*pText, kTextPath, u"FontStyle", CvxPropertyValueEntityID(pStyleEntity->EntityID()));
    const CvxContiguousArray<int32_t> path = PathAt(kFontStylePath, u"FontFileName", -1);
    if (path.Count() == 0)
        return;
    CvxPropertyValueString file;
    pStyle->GetPropertyValue(path.Data(), &file);
    ReportMissingFont(*pWorld, file.String());
}

bool CvxAttrVRMLAdapter::Adapts(const SvxVRMLNodeEntry& node)
{
    const auto fAdapted = [](const SvxVRMLFieldEntry& field) { return field.target == evxVRMLToAdapter; };
    const auto fRefreshed = [&node](const SvxRefreshEntry& refresh)
    { return std::u16string_view(node.pszName) == refresh.pszNode; };
    return std::any_of(node.fields.begin(), node.fields.end(), fAdapted) ||
           std::any_of(std::begin(kRefreshes), std::end(kRefreshes), fRefreshed);
}

} // namespace Quillomere
