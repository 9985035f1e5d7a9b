// The adapter's rule table (which rule and which properties each adapted field of a node type takes) and the
// helpers every rule family shares: finding a node's attribute, its property paths and its events' values.
#include "VRMLNodes/adapterrules.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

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

} // namespace

// The index of the first of the names the text equals, or -1.
int32_t CodeOf(const CvxConstantString& str, std::span<const char16_t* const> names)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (str == CvxConstantString(names[i]))
            return static_cast<int32_t>(i);
    return -1;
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

// The ID path of the description's property; empty when it has none.
CvxContiguousArray<int32_t> PropertyPath(const CvxDescription& description,
                                         const CvxConstantString& strProperty, int32_t* piElement)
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
int32_t ReadInt(CvxAttribute& attribute, const char* pszDescription, const char16_t* pszProperty, int32_t i)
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
             const CvxPropertyValue& value, int32_t i)
{
    WriteProperty(attribute, PathAt(pszDescription, pszProperty, i), value);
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

// The event sends to the entity's symbol, once.
void SendsTo(CvxVRMLEvent& event, int32_t idEntity, int32_t idSymbol)
{
    for (int32_t i = 0; i < event.cDestinations(); ++i)
        if (event.Destination(i).Names(idEntity, idSymbol))
            return;
    event.AddDestination(idEntity, idSymbol);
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

} // namespace AdapterRules

} // namespace Quillomere
