// The VRML97 node table: the 54 node types and "UserPROTO", each with its number, its node kind, its section
// of the standard, the attributes its prototype carries and its fields in the standard's order, with their
// kinds, types, defaults and where their values go. The prototype world, the reader's node factory and node
// kinds, the compliance checks and the scripts' node types all read this one table.
#pragma once

#include "VRMLNodes/vrmlvalues.h"

#include "Core/base/ustring.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

class CvxVRMLEvent;

// The four kinds of field, as a node's interface declares them.
enum EvxVRMLFieldKind : int32_t
{
    evxVRMLField = 0,
    evxVRMLExposedField = 1,
    evxVRMLEventIn = 2,
    evxVRMLEventOut = 3,
};

// Where a field's value goes besides its own event: nowhere; a native property of one of the node's own
// attributes, which the event writes each value into; or the VRML adapter, whose rule turns the value into
// what the node's attributes take (children, sub-nodes, rotations, angles in degrees, enumerations, fan-out).
enum EvxVRMLValueTarget : int32_t
{
    evxVRMLToEvent = 0,
    evxVRMLToNative = 1,
    evxVRMLToAdapter = 2,
};

// The bits of a node kind word (the compliance checks' node-kind table): what a node may stand for in the
// fields of other nodes.
enum EvxVRMLNodeKind : uint32_t
{
    evxVRMLKindGrouping = 0x1,
    evxVRMLKindGeometry = 0x2,
    evxVRMLKindMaterial = 0x4,
    evxVRMLKindChild = 0x8,
    evxVRMLKindTexture = 0x40,
    evxVRMLKindColor = 0x80,
    evxVRMLKindNormal = 0x100,
    evxVRMLKindTexCoord = 0x200,
    evxVRMLKindCoordinate = 0x400,
    evxVRMLKindAppearance = 0x800,
    evxVRMLKindSoundSource = 0x1000,
    evxVRMLKindFontStyle = 0x2000,
    evxVRMLKindTextureTransform = 0x4000,
};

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

// What the adapter does with a field that goes to it: its rule, the index in the node's attribute list of the
// attribute the rule writes, the properties the rule writes (property paths separated by spaces, resolved to
// ID paths once for every node of the type), the names of an enumeration in code order from 0, and whether
// a new value places the node's position again from all its transform fields (a Transform's).
struct SvxVRMLAdapterRow
{
    EvxAdapterRule rule = EvxAdapterRule::None;
    int32_t iAttribute = -1;
    const char16_t* pszProperties = nullptr;
    std::span<const char16_t* const> names = {};
    bool fPlaces = false;
};

// One field of a node. The default is the field's value in VRML97 syntax (null for eventIns and eventOuts,
// which have none). A native target names one of the node's attributes by its index in the node's attribute
// list and its property by a property path ("Position", "Vertex[0]": an array's path carries an index, which
// the event replaces by the element's). A field that goes to the adapter carries its row of the adapter.
struct SvxVRMLFieldEntry
{
    EvxVRMLFieldKind kind;
    EvxEventType type;
    const char16_t* pszName;
    const char16_t* pszDefault;
    EvxVRMLValueTarget target = evxVRMLToEvent;
    int32_t iAttribute = -1;
    const char16_t* pszProperty = nullptr;
    SvxVRMLAdapterRow adapter = {};
};

// A property value an attribute of the prototype holds that no field gives it: the attribute's index, the
// property path and the value as text in the property's kind (an integer, a number, a text, or "SELF" for a
// reference to the node's own entity).
struct SvxVRMLSettingEntry
{
    int32_t iAttribute;
    const char16_t* pszProperty;
    const char16_t* pszValue;
};

// One node type: its name, its number (1 to 54 in alphabetical order; "UserPROTO" is 0), its node kind word,
// its section of the VRML97 standard, the attribute descriptions its prototype carries (registry paths),
// their settings and its fields.
struct SvxVRMLNodeEntry
{
    const char16_t* pszName;
    int32_t iNumber;
    uint32_t uKind;
    const char16_t* pszSection;
    std::span<const char16_t* const> attributes;
    std::span<const SvxVRMLSettingEntry> settings;
    std::span<const SvxVRMLFieldEntry> fields;
};

// The number of entries: the 54 VRML97 node types, then "UserPROTO".
inline constexpr int32_t kVRMLNodeTypeCount = 55;

// The table in the order of the reader's node factory: the 54 node types alphabetically (Anchor = 1 ...
// WorldInfo = 54), then "UserPROTO".
std::span<const SvxVRMLNodeEntry> VRMLNodeTable() noexcept;
// The entry of a node type name (exact, case-sensitive), or null.
const SvxVRMLNodeEntry* FindVRMLNodeEntry(const CvxConstantString& strName) noexcept;
// The node kind word of a node type number; 0 for 0 and for a number outside 0 to 54.
uint32_t VRMLNodeKindWord(int32_t iNodeType) noexcept;

// The signature of the registry symbol of an event of that kind and type: the type table's in signature for
// eventIns, fields and exposedFields, its out signature for eventOuts (MFInt32's is "(i)v"); except that an
// SFRotation eventOut carries the signature with which node behaviours raise rotations, so that the value a
// behaviour raises reaches it. A type outside 0 to 19 gives "()v".
const CvxConstantString& VRMLEventSignature(EvxVRMLFieldKind kind, EvxEventType type) noexcept;
// The in and out signatures of the type table.
const CvxConstantString& VRMLTypeInSignature(EvxEventType type) noexcept;
const CvxConstantString& VRMLTypeOutSignature(EvxEventType type) noexcept;
// The one signature of a raised SFRotation.
inline constexpr const char16_t* kVRMLRaisedSFRotationSignature = u"(ovrmlSFRotation{&f,&f,&f,&f})v";

// A new event object of that kind and type, made by its default constructor (owned by the caller); null for a
// kind or type outside the tables, or when memory cannot be had.
CvxVRMLEvent* NewVRMLEvent(EvxVRMLFieldKind kind, EvxEventType type);

} // namespace Quillomere
