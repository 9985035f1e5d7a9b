// The VRML adapter's rules, shared by the files of its rule families: what the adapter does with each field's
// value, the rule table's entries, and the helpers the families share (a node's attribute, property paths,
// event values, attachments). Private to the adapter.
#pragma once

#include "VRMLNodes/nodetable.h"
#include "VRMLNodes/vrmladapter.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/base/matrix.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/sibling.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <unordered_set>
#include <vector>

namespace Quillomere
{

class CvxAttrEventInfo;
class CvxVRMLEvent;

namespace AdapterRules
{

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
inline constexpr const char16_t* kFogTypes[] = {u"LINEAR", u"EXPONENTIAL"};
inline constexpr const char16_t* kNavigationTypes[] = {u"NONE", u"WALK", u"FLY", u"EXAMINE", u"ANY"};
// The text's alignment codes: 0 the first baseline, 2 centre, 3 end, anything else the beginning.
inline constexpr const char16_t* kJustifyCodes[] = {u"FIRST", u"BEGIN", u"MIDDLE", u"END"};
inline constexpr int32_t kJustifyBegin = 1;
inline constexpr int32_t kJustifyFirst = 0;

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

// The factor by which the attributes turn radians into the degrees their angle properties take.
inline constexpr float kDegreesPerRadian = 57.295776f;
// The specular exponent of a shininess of 1.
inline constexpr float kFullShininessExponent = 128.0f;

inline constexpr const char* kColorsPath = RegistryPaths::Narrow::kAttrGeometryColorsStandard;
// What an appearance attaches to its material: the maps naming its texture's colour map, and a copy of its
// texture transform's values.
inline constexpr const char* kMapsPath = RegistryPaths::Narrow::kAttrMaterialMapsStandard;
inline constexpr const char* kMaterialTablePath = RegistryPaths::Narrow::kAttrMaterialMaterialRefStandard;
inline constexpr const char* kSurfacePath = RegistryPaths::Narrow::kAttrMaterialSurfaceStandard;

// ---- the rule table and the shared helpers (adapterrules.cpp)
// ----------------------------------------------

// The index of the first of the names the text equals, or -1.
int32_t CodeOf(const CvxConstantString& str, std::span<const char16_t* const> names);
// The rule of each field of the node table, looked up once: every completed node applies its fields again
// whenever a node around it completes.
const SvxAdapterRuleEntry* RuleEntry(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field);
EvxAdapterRule RuleOf(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field);
// The node's attribute of the index in its type's attribute list, with its description; null when the
// description is not registered or the entity lacks the attribute.
CvxAttribute* NodeAttribute(const SvxVRMLNodeEntry& node, int32_t iAttribute, CvxEntity& owner,
                            const CvxAttributeDescription*& pDescription);
// The ID path of the description's property; empty when it has none.
CvxContiguousArray<int32_t> PropertyPath(const CvxDescription& description,
                                         const CvxConstantString& strProperty, int32_t* piElement = nullptr);
// Writes the value at the path; a property the attribute refuses is left as it is.
void WriteProperty(CvxAttributeComponent& attribute, const CvxContiguousArray<int32_t>& path,
                   const CvxPropertyValue& value);
// The strings of an SFString or MFString value, in order (null elements left out).
std::vector<CvxString> StringsOf(EvxEventType type, const void* pValue);
// The code of the first of the strings that is one of the names, or -1.
int32_t FirstKnownCode(const std::vector<CvxString>& astr, std::span<const char16_t* const> names);
// The attribute description at the registry path, or null.
const CvxAttributeDescription* DescriptionAt(const char* pszPath);
// The sibling of the description on the entity, given one when it has none; null when there can be none.
CvxAttribute* AttachmentOf(CvxEntity& entity, const char* pszPath);
// Deletes the entity's sibling of the description when it is the one the record says was made.
void DeleteAttachment(CvxEntity* pEntity, const char* pszPath, SvxGeneratedSibling& made);
// The ID path of the property of the description at the registry path, with its element index (when it has
// one) i; empty when there is no such property.
CvxContiguousArray<int32_t> PathAt(const char* pszDescription, const char16_t* pszProperty, int32_t i);
// The integer at the description's property (element i when the path has one), 0 when there is none.
int32_t ReadInt(CvxAttribute& attribute, const char* pszDescription, const char16_t* pszProperty,
                int32_t i = -1);
// Writes the value at the description's property (element i when the path has one).
void WriteAt(CvxAttribute& attribute, const char* pszDescription, const char16_t* pszProperty,
             const CvxPropertyValue& value, int32_t i = -1);
// A geometry node's geometry built again from what its attributes hold now.
void Evaluate(const SvxVRMLNodeEntry& node, CvxEntity& owner);
// The node entry of a type number, or null.
const SvxVRMLNodeEntry* NodeEntry(int32_t iKind);
CvxAttrEventInfo* EventsOf(CvxEntity* pEntity);
// The node's event of the name and type, or null.
CvxVRMLEvent* NodeEvent(CvxEntity* pNode, const char16_t* pszEvent, EvxEventType type);
// The node whose fields a PROTO instance's are where a sibling reads them: the first node of its body (in
// turn the first node of that one's body when it is an instance too); any other node stands for itself.
CvxEntity* StandIn(CvxEntity* pNode);
// The event sends to the entity's symbol, once.
void SendsTo(CvxVRMLEvent& event, int32_t idEntity, int32_t idSymbol);
// The node table's entry of an adapted node when the node is of the kind, or null.
const SvxVRMLNodeEntry* NodeEntryOf(const CvxEntity* pNode, uint32_t uKind);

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

// ---- the families ----------------------------------------------------------------------------------------

// Children (adapterchildren.cpp).
// The nodes a list names, in order (the null ones left out).
std::vector<CvxEntity*> NodesOf(const CvxNodeList& list);
// Children and ChildSlot replace the children with the nodes; AddChildren and RemoveChildren link or unlink
// only those. A node is linked as the owner's last child unless it is one already or the link would close a
// cycle (it is the owner or an ancestor of it).
void ApplyChildren(EvxAdapterRule rule, CvxEntity& owner, const std::vector<CvxEntity*>& apNodes);

// Rotations and angles (adapterrotations.cpp).
SvxVRMLSFRotationStruct RotationOf(const SvxVRMLSFRotation& value);
CvxVector3D VectorOf(const SvxVRMLSFVec3F& value, const CvxVector3D& vDefault);
// A Transform's position from all its transform fields as the node's events hold them now.
void PlaceTransform(const SvxVRMLNodeEntry& node, CvxEntity& owner, CvxAttrEventInfo* pTable);
// The fields of a Transform whose values move its position.
bool PlacesTransform(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field);
// An MFRotation into the attribute's array of axis and angle groups.
void WriteRotationArray(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                        const void* pValue);
// An MFFloat of angles in radians into the count and the elements, in degrees, of the attribute's list.
void WriteAngleList(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                    const void* pValue);

// Colours (adaptercolours.cpp).
// Writes the colour into slot i of the colour list (grown to hold it, the new slots black).
void WriteColor(CvxSiblingAttribute& colors, int32_t i, const CvxColor& color);
// The colours become the list's, in order.
void WriteColorList(CvxSiblingAttribute& colors, const CvxVRMLMFValue<SvxVRMLSFColor>& value);
// A material's colour into its entry of the node's colour list (made on first use).
void WriteMaterialColor(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                        const void* pValue);

// Extrusion (adapterextrusion.cpp).
void WriteExtrusion(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                    CvxAttrEventInfo* pTable);

// Images (adapterimages.cpp).
void WriteImage(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                const void* pValue);
// The Background's panorama as its URL fields hold them now; made on completion only (fMake).
void BuildPanorama(const SvxVRMLNodeEntry& node, CvxEntity& owner, CvxAttrEventInfo* pTable, bool fMake);

// Mirrors (adaptermirrors.cpp).
// The private symbol by which the watched event of a sub-node reaches the adapter, found or made; -1 when it
// cannot be.
int32_t SubNodeSymbolID(const char16_t* pszField, const char16_t* pszEvent, EvxEventType type);
// The private symbol of a mirrored kind's watched event, found or made; -1 when it cannot be.
int32_t MirrorSymbolID(int32_t iMirror);
// The mirrored kind the symbol stands for, or -1.
int32_t MirrorOfSymbol(int32_t idPrivate);
// The mirrored kind of a node's field, or -1.
int32_t MirrorOfField(const SvxVRMLFieldEntry& field);
void ForgetMirrorSymbols();

// Textures (adaptertextures.cpp).
void AcquireTextureTransformSymbols();
void ForgetTextureTransformSymbols();
// Whether the symbol is one by which an appearance's texture transform's events reach the adapter.
bool IsTextureTransformEvent(int32_t idPrivate);

// Fonts (adapterfonts.cpp).
// The font file of a FontStyle's family and style as its events hold them now.
CvxString FontFileOf(CvxAttrEventInfo* pTable);

// Conversions (adapterconversions.cpp).
// The rule's value conversions: each value the node's attributes take, from the field's transferred value
// (and, where the rule reads other fields too, from the node's events).
void ApplyConversion(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                     const void* pValue, CvxAttrEventInfo* pTable);

} // namespace AdapterRules

} // namespace Quillomere
