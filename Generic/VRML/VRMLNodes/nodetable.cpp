// The VRML97 node table: every node type's interface as the standard's node syntax boxes give it (fields in
// the boxes' order, defaults as written there), its node kind, its prototype's attributes and where each
// field's value goes; and the signatures of the events' registry symbols.
#include "VRMLNodes/nodetable.h"

#include "Core/model/registrypaths.h"
#include "VRMLNodes/vrmlevents.h"

namespace Quillomere
{

namespace
{

// ---- how the rows are written -----------------------------------------------------------------------------

struct SvxTarget
{
    // These defaults describe a field that was given no target: Field, Exposed and In fall back to
    // them, and Out passes them on each time. An index of -1 stands for no attribute of the node.
    EvxVRMLValueTarget target = evxVRMLToEvent;
    int32_t iAttribute = -1;
    const char16_t* pszProperty = nullptr;
    SvxVRMLAdapterRow adapter = {};
};

// The adapter's rule, writing the properties (separated by spaces) of the node's attribute with that index.
constexpr SvxTarget Adapt(EvxAdapterRule rule, int32_t iAttribute = -1,
                          const char16_t* pszProperties = nullptr,
                          std::span<const char16_t* const> names = {})
{
    // The attribute index and the property names go into the adapter's row, while the target's own
    // index and property stay at -1 and null. Adapt(R::Copy, 1, u"x z") thus gives the Copy rule,
    // attribute 1 and the two names x and z. The texts and name lists are kept as pointers and
    // spans, so they must be static, as the literals and arrays here are.
    return {evxVRMLToAdapter, -1, nullptr, {rule, iAttribute, pszProperties, names}};
}
using R = EvxAdapterRule;
// The same, and the node's position is placed again afterwards.
constexpr SvxTarget Placing(SvxTarget target)
{
    // The target is a copy, so the flag marks the one row being built. The wrapped rule stays in
    // force: Placing(Adapt(R::Copy, 2, u"x y z")) still names the scale's three properties and
    // adds the placement to them.
    target.adapter.fPlaces = true;
    return target;
}

// The codes of an enumeration, in code order from 0.
constexpr const char16_t* kFogTypes[] = {u"LINEAR", u"EXPONENTIAL"};
// A name's position is its code, so WALK is 1 and ANY is 4. Inserting or reordering a name changes
// the numbers that the enumeration rule can give for the property.
constexpr const char16_t* kNavigationTypes[] = {u"NONE", u"WALK", u"FLY", u"EXAMINE", u"ANY"};
// The text's alignment codes: 0 the first baseline, 2 centre, 3 end, anything else the beginning.
constexpr const char16_t* kJustifyCodes[] = {u"FIRST", u"BEGIN", u"MIDDLE", u"END"};

// The property at the path of the node's attribute with that index.
constexpr SvxTarget Native(int32_t iAttribute, const char16_t* pszProperty)
{
    // Two different indices meet here: iAttribute counts in the node's attribute list, while a
    // bracketed index in the path counts elements of the property. Native(0, u"Key[0]") is the
    // first attribute and the first element of its Key array, the form used for fields that hold
    // lists.
    return {evxVRMLToNative, iAttribute, pszProperty};
}

// The four row builders below end here, so the member order of SvxVRMLFieldEntry is relied on in
// one place. The initialisation is positional: a member added in the middle of that struct must be
// added here too.
constexpr SvxVRMLFieldEntry Make(EvxVRMLFieldKind kind, EvxEventType type, const char16_t* pszName,
                                 const char16_t* pszDefault, SvxTarget t)
{
    return {kind, type, pszName, pszDefault, t.target, t.iAttribute, t.pszProperty, t.adapter};
}
// The default is VRML text and not a ready value: a string carries its own quotes, so a pair of
// quotes inside the literal is an empty string, [] is an empty list and NULL is no node. A bare
// value may stand for a list of one, as 1 1 does for the extrusion's scale.
constexpr SvxVRMLFieldEntry Field(EvxEventType type, const char16_t* pszName, const char16_t* pszDefault,
                                  SvxTarget t = {})
{
    return Make(evxVRMLField, type, pszName, pszDefault, t);
}
// One row stands for the field and its two implied events, which VRML97 names with set_ and
// _changed. That is why a plain field that can still be changed, such as an index list, needs a
// separate eventIn row and an exposed one does not.
constexpr SvxVRMLFieldEntry Exposed(EvxEventType type, const char16_t* pszName, const char16_t* pszDefault,
                                    SvxTarget t = {})
{
    return Make(evxVRMLExposedField, type, pszName, pszDefault, t);
}
// An incoming event has no initial value, so its default is a null pointer. This is different from
// the text NULL, which is the written default of an SFNode field.
constexpr SvxVRMLFieldEntry In(EvxEventType type, const char16_t* pszName, SvxTarget t = {})
{
    return Make(evxVRMLEventIn, type, pszName, nullptr, t);
}
// No target can be given, because the value of an outgoing event comes from the node and is not
// passed on to one of its attributes.
constexpr SvxVRMLFieldEntry Out(EvxEventType type, const char16_t* pszName)
{
    return Make(evxVRMLEventOut, type, pszName, nullptr, {});
}

// The children of the grouping nodes, linked and unlinked by the adapter.
#define VX_VRML_CHILDREN                                                                                     \
    In(evxMFNode, u"addChildren", Adapt(R::AddChildren)),                                                    \
        In(evxMFNode, u"removeChildren", Adapt(R::RemoveChildren)),                                          \
        Exposed(evxMFNode, u"children", u"[]", Adapt(R::Children))
// Neither field has a target. In VRML97 a size of -1 -1 -1 means that no box was specified, so the
// default must not be taken for a real extent. The macro ends without a comma, which the list that
// uses it supplies.
#define VX_VRML_BOUNDING_BOX                                                                                 \
    Field(evxSFVec3f, u"bboxCenter", u"0 0 0"), Field(evxSFVec3f, u"bboxSize", u"-1 -1 -1")
// The three members every interpolator shares; the key values and the value are the interpolator's type.
#define VX_VRML_INTERPOLATOR(KeyValues, keyTarget, keyValueTarget, Value)                                    \
    In(evxSFFloat, u"set_fraction", Native(0, u"Fraction")), Exposed(evxMFFloat, u"key", u"[]", keyTarget),  \
        Exposed(KeyValues, u"keyValue", u"[]", keyValueTarget), Out(Value, u"value_changed")
// The keys of an interpolator with one key value per key.
constexpr SvxTarget kKeys = Native(0, u"Key[0]");
// The keys and key values of an interpolator with several key values per key, written again together.
constexpr SvxTarget kKeyLists = Adapt(R::KeyLists, 0, u"Key[0] KeyValue[0]");

// Kinds are bits that can be combined. A grouping node carries both, since it holds children and
// may itself be a child of another group.
constexpr uint32_t kGroupingChild = evxVRMLKindGrouping | evxVRMLKindChild;

// ---- attribute descriptions -------------------------------------------------------------------------------

constexpr const char16_t* kScaleStandard = RegistryPaths::kAttrTransformScaleStandard;

// In this list and the ones below, the order of the paths fixes the attribute indices that the
// fields and settings use, counting from 0. A path inserted in front of another shifts the later
// ones, and the Native and Adapt rows that name them must be changed with it.
constexpr const char16_t* kAnchorAttributes[] = {RegistryPaths::kAttrStorageAnchorVRML};
constexpr const char16_t* kAudioClipAttributes[] = {RegistryPaths::kAttrUpdatableAudioClip};
constexpr const char16_t* kBackgroundAttributes[] = {RegistryPaths::kAttrGeometryVRMLBackground};
constexpr const char16_t* kBillboardAttributes[] = {RegistryPaths::kAttrTransformOrientationBillboardVRML};
// Index 0 is the shape and index 1 its scale. The box's size is written to index 1 alone, so the
// geometry itself needs no dimensions.
constexpr const char16_t* kBoxAttributes[] = {RegistryPaths::kAttrGeometryBox, kScaleStandard};
constexpr const char16_t* kColorAttributes[] = {RegistryPaths::kAttrGeometryColorsStandard};
constexpr const char16_t* kColorInterpolatorAttributes[] = {RegistryPaths::kAttrInterpolatorsColorVRML};
// The part switches of a cone name index 0 and its measurements name index 1, so the two paths
// cannot be exchanged.
constexpr const char16_t* kConeAttributes[] = {RegistryPaths::kAttrGeometryCone, kScaleStandard};
constexpr const char16_t* kCoordinateAttributes[] = {RegistryPaths::kAttrGeometryVerticesSimple};
constexpr const char16_t* kCoordinateInterpolatorAttributes[] = {
    RegistryPaths::kAttrInterpolatorsCoordinateVRML};
constexpr const char16_t* kCylinderAttributes[] = {RegistryPaths::kAttrGeometryCylinder, kScaleStandard};
// This light uses a local path, and kDirectionalLightSettings gives it the scope. The point and
// spot lights have global paths and no such setting.
constexpr const char16_t* kDirectionalLightAttributes[] = {RegistryPaths::kAttrLightLocalDirectional};
constexpr const char16_t* kElevationGridAttributes[] = {RegistryPaths::kAttrGeometryElevationGrid};
constexpr const char16_t* kExtrusionAttributes[] = {RegistryPaths::kAttrGeometryExtrusion};
constexpr const char16_t* kFogAttributes[] = {RegistryPaths::kAttrAtmosphereStandard};
constexpr const char16_t* kFontStyleAttributes[] = {RegistryPaths::kAttrGeometryFontStyle};
// An image named by a URL and an image given as pixels use different attributes: this one takes a
// URL, while kPixelTextureAttributes takes the size and the data.
constexpr const char16_t* kImageTextureAttributes[] = {RegistryPaths::kAttrColorMapInline};
constexpr const char16_t* kIndexedFaceSetAttributes[] = {RegistryPaths::kAttrGeometryIndexedFaceSet};
constexpr const char16_t* kIndexedLineSetAttributes[] = {RegistryPaths::kAttrGeometryIndexedLineSet};
constexpr const char16_t* kInlineAttributes[] = {RegistryPaths::kAttrInlineStandard};
constexpr const char16_t* kLODAttributes[] = {RegistryPaths::kAttrLODVRML};
// A material's colours are entries of its colour list, which the surface names by number.
constexpr const char16_t* kMaterialAttributes[] = {RegistryPaths::kAttrMaterialSurfaceStandard,
                                                   RegistryPaths::kAttrGeometryColorsStandard};
constexpr const char16_t* kNavigationInfoAttributes[] = {RegistryPaths::kAttrNavigationInfoVRML};
constexpr const char16_t* kNormalAttributes[] = {RegistryPaths::kAttrGeometryNormalsSimple};
constexpr const char16_t* kNormalInterpolatorAttributes[] = {RegistryPaths::kAttrInterpolatorsNormalVRML};
constexpr const char16_t* kOrientationInterpolatorAttributes[] = {
    RegistryPaths::kAttrInterpolatorsOrientationVRML};
constexpr const char16_t* kPixelTextureAttributes[] = {RegistryPaths::kAttrColorMapPackedRGBA8};
constexpr const char16_t* kPointLightAttributes[] = {RegistryPaths::kAttrLightGlobalPoint};
constexpr const char16_t* kPointSetAttributes[] = {RegistryPaths::kAttrGeometryPointSet};
constexpr const char16_t* kPositionInterpolatorAttributes[] = {RegistryPaths::kAttrInterpolatorsPositionVRML};
constexpr const char16_t* kProximitySensorAttributes[] = {RegistryPaths::kAttrUpdatableProximitySensorVRML};
constexpr const char16_t* kScalarInterpolatorAttributes[] = {RegistryPaths::kAttrInterpolatorsScalarVRML};
constexpr const char16_t* kScriptAttributes[] = {RegistryPaths::kAttrExecutableVRMLScriptNode};
constexpr const char16_t* kSoundAttributes[] = {RegistryPaths::kAttrSoundSourceSound};
constexpr const char16_t* kSphereAttributes[] = {RegistryPaths::kAttrGeometrySphere, kScaleStandard};
constexpr const char16_t* kSpotLightAttributes[] = {RegistryPaths::kAttrLightGlobalSpot};
constexpr const char16_t* kSwitchAttributes[] = {RegistryPaths::kAttrSwitchVRML};
constexpr const char16_t* kTextAttributes[] = {RegistryPaths::kAttrGeometryText};
constexpr const char16_t* kTextureCoordinateAttributes[] = {RegistryPaths::kAttrGeometryTexCoordsSimple};
constexpr const char16_t* kTextureTransformAttributes[] = {RegistryPaths::kAttrTransformTextureStandard2D};
constexpr const char16_t* kTimeSensorAttributes[] = {RegistryPaths::kAttrUpdatableTimeSensorVRML};
// Index 0 is the position, 1 the orientation and 2 the scale. In kTransformFields the rotation
// names index 1, the scale and its orientation name index 2, and no row names index 0: the
// translation and the center use the Place rule without an index.
constexpr const char16_t* kTransformAttributes[] = {RegistryPaths::kAttrTransformPositionStandard,
                                                    RegistryPaths::kAttrTransformOrientationAxisStandard,
                                                    RegistryPaths::kAttrTransformScaleVRML};
// The header's kStandardCameraPath is this same path. ViewerToWorld with evxViewerStandardCamera
// looks for an attribute of this type on the bound viewpoint's entity, so the two must stay equal.
constexpr const char16_t* kViewpointAttributes[] = {RegistryPaths::kAttrCameraStandard};

// A Script node's attribute finds the node's events through its own entity.
constexpr SvxVRMLSettingEntry kScriptSettings[] = {{0, u"NodeEntity", u"SELF"}};
// VRML's default beam width (pi/2) in the spot light's degrees; the field reaches the light through the
// adapter.
constexpr SvxVRMLSettingEntry kSpotLightSettings[] = {{0, u"BeamWidth", u"90"}};
// A DirectionalLight lights its siblings and their descendants: the scope is its parent, one level up.
constexpr SvxVRMLSettingEntry kDirectionalLightSettings[] = {{0, u"Scope", u"1"}};

// ---- the fields -------------------------------------------------------------------------------------------
// Angles in radians that attributes take in degrees, texts that attributes take as enumerations or single
// strings, SFNode and MFNode fields, colours that attributes take as colour numbers, rotations and fan-outs
// go to the adapter; a field with no behaviour behind it keeps its value in its event only.

constexpr SvxVRMLFieldEntry kAnchorFields[] = {
    VX_VRML_CHILDREN,
    Exposed(evxSFString, u"description", u"\"\""),
    Exposed(evxMFString, u"parameter", u"[]", Native(0, u"Parameter[0]")),
    Exposed(evxMFString, u"url", u"[]", Native(0, u"URL[0]")),
    VX_VRML_BOUNDING_BOX,
};

// The node lists no attributes, so the rule gets neither an index nor a property. All three fields
// share one rule, the material included, although the rule is named after the texture.
constexpr SvxVRMLFieldEntry kAppearanceFields[] = {
    Exposed(evxSFNode, u"material", u"NULL", Adapt(R::Texture)),
    Exposed(evxSFNode, u"texture", u"NULL", Adapt(R::Texture)),
    Exposed(evxSFNode, u"textureTransform", u"NULL", Adapt(R::Texture)),
};

// The url is a list while the attribute's URL is a single string, so it takes the FirstString rule
// and cannot be written natively. The other settings have one value on both sides and go straight
// to the property of the matching name.
constexpr SvxVRMLFieldEntry kAudioClipFields[] = {
    Exposed(evxSFString, u"description", u"\"\"", Native(0, u"Description")),
    Exposed(evxSFBool, u"loop", u"FALSE", Native(0, u"Loop")),
    Exposed(evxSFFloat, u"pitch", u"1.0", Native(0, u"Pitch")),
    Exposed(evxSFTime, u"startTime", u"0", Native(0, u"StartTime")),
    Exposed(evxSFTime, u"stopTime", u"0", Native(0, u"StopTime")),
    Exposed(evxMFString, u"url", u"[]", Adapt(R::FirstString, 0, u"URL")),
    Out(evxSFTime, u"duration_changed"),
    Out(evxSFBool, u"isActive"),
};

// The angle lists name a count property as well as the first element, while the colours go
// natively to their arrays. VRML97 asks for one more sky colour than there are sky angles, and the
// defaults agree with that: one colour, black, and no angle. The six picture lists share one rule
// without an index or a property, so the rule must tell them apart by the field.
constexpr SvxVRMLFieldEntry kBackgroundFields[] = {
    In(evxSFBool, u"set_bind", Adapt(R::Bind)),
    Exposed(evxMFFloat, u"groundAngle", u"[]", Adapt(R::AngleList, 0, u"NumGroundAngles GroundAngles[0]")),
    Exposed(evxMFColor, u"groundColor", u"[]", Native(0, u"GroundColors[0]")),
    Exposed(evxMFString, u"backUrl", u"[]", Adapt(R::Panorama)),
    Exposed(evxMFString, u"bottomUrl", u"[]", Adapt(R::Panorama)),
    Exposed(evxMFString, u"frontUrl", u"[]", Adapt(R::Panorama)),
    Exposed(evxMFString, u"leftUrl", u"[]", Adapt(R::Panorama)),
    Exposed(evxMFString, u"rightUrl", u"[]", Adapt(R::Panorama)),
    Exposed(evxMFString, u"topUrl", u"[]", Adapt(R::Panorama)),
    Exposed(evxMFFloat, u"skyAngle", u"[]", Adapt(R::AngleList, 0, u"NumSkyAngles SkyAngles[0]")),
    Exposed(evxMFColor, u"skyColor", u"0 0 0", Native(0, u"SkyColors[0]")),
    Out(evxSFBool, u"isBound"),
};

// The rows for the children are written out here and not taken from the shared macro, because
// axisOfRotation stands between removeChildren and children in this node's order. A change to the
// macro's three rows has to be repeated here and in kTransformFields.
constexpr SvxVRMLFieldEntry kBillboardFields[] = {
    In(evxMFNode, u"addChildren", Adapt(R::AddChildren)),
    In(evxMFNode, u"removeChildren", Adapt(R::RemoveChildren)),
    Exposed(evxSFVec3f, u"axisOfRotation", u"0 1 0", Native(0, u"AxisOfRotation")),
    Exposed(evxMFNode, u"children", u"[]", Adapt(R::Children)),
    VX_VRML_BOUNDING_BOX,
};

// The unit box has an edge of 1, so its scale is its size.
constexpr SvxVRMLFieldEntry kBoxFields[] = {
    Field(evxSFVec3f, u"size", u"2 2 2", Native(1, u"Current")),
};

// The node lists no attributes, and the children rows are the ones with a target. The values of
// collide and proxy stay in their events.
constexpr SvxVRMLFieldEntry kCollisionFields[] = {
    VX_VRML_CHILDREN,
    Exposed(evxSFBool, u"collide", u"TRUE"),
    VX_VRML_BOUNDING_BOX,
    Field(evxSFNode, u"proxy", u"NULL"),
    Out(evxSFTime, u"collideTime"),
};

// The rule gets attribute 0 but no property path, unlike the points in kCoordinateFields, which
// are copied natively to an array.
constexpr SvxVRMLFieldEntry kColorFields[] = {
    Exposed(evxMFColor, u"color", u"[]", Adapt(R::ColorList, 0)),
};

// There is one colour per key, so the keys and the values can be written independently of each
// other. The list type and the output type differ: many colours go in, and one interpolated colour
// comes out.
constexpr SvxVRMLFieldEntry kColorInterpolatorFields[] = {
    VX_VRML_INTERPOLATOR(evxMFColor, kKeys, Native(0, u"KeyValue[0]"), evxSFColor),
};

// The unit primitives are 1 high, with a radius of 1: the sizes go to the scale.
constexpr SvxVRMLFieldEntry kConeFields[] = {
    Field(evxSFFloat, u"bottomRadius", u"1", Adapt(R::Copy, 1, u"x z")),
    Field(evxSFFloat, u"height", u"2", Adapt(R::Copy, 1, u"y")),
    Field(evxSFBool, u"side", u"TRUE", Adapt(R::PartSwitch, 0, u"SideMaterial")),
    Field(evxSFBool, u"bottom", u"TRUE", Adapt(R::PartSwitch, 0, u"BottomMaterial")),
};

// A plain native copy of the list to the vertices, starting at element 0. Shapes reach these
// points through their own coord field, which takes the Mirror rule.
constexpr SvxVRMLFieldEntry kCoordinateFields[] = {
    Exposed(evxMFVec3f, u"point", u"[]", Native(0, u"Vertex[0]")),
};

// Several key values per key: the adapter writes the two lists together, as their counts go together.
constexpr SvxVRMLFieldEntry kCoordinateInterpolatorFields[] = {
    VX_VRML_INTERPOLATOR(evxMFVec3f, kKeyLists, kKeyLists, evxMFVec3f),
};

// The height is copied to y and the radius to both x and z, so a height of 4 and a radius of 3
// make the scale (3, 4, 3). The three booleans name material properties of the shape at index 0,
// so a part is switched through its material and not through a flag of its own.
constexpr SvxVRMLFieldEntry kCylinderFields[] = {
    Field(evxSFBool, u"bottom", u"TRUE", Adapt(R::PartSwitch, 0, u"BottomMaterial")),
    Field(evxSFFloat, u"height", u"2", Adapt(R::Copy, 1, u"y")),
    Field(evxSFFloat, u"radius", u"1", Adapt(R::Copy, 1, u"x z")),
    Field(evxSFBool, u"side", u"TRUE", Adapt(R::PartSwitch, 0, u"SideMaterial")),
    Field(evxSFBool, u"top", u"TRUE", Adapt(R::PartSwitch, 0, u"TopMaterial")),
};

// No row has a target and the node has no attributes. VRML97 does not clamp the rotation when
// minAngle is greater than maxAngle, so the defaults 0 and -1 mean unlimited turning. The
// diskAngle of 0.262 radians is about 15 degrees.
constexpr SvxVRMLFieldEntry kCylinderSensorFields[] = {
    Exposed(evxSFBool, u"autoOffset", u"TRUE"),
    Exposed(evxSFFloat, u"diskAngle", u"0.262"),
    Exposed(evxSFBool, u"enabled", u"TRUE"),
    Exposed(evxSFFloat, u"maxAngle", u"-1"),
    Exposed(evxSFFloat, u"minAngle", u"0"),
    Exposed(evxSFFloat, u"offset", u"0"),
    Out(evxSFBool, u"isActive"),
    Out(evxSFRotation, u"rotation_changed"),
    Out(evxSFVec3f, u"trackPoint_changed"),
};

// Light intensities go to the adapter: the lights' "Intensity" is not on the 0 to 1 scale.
// A light's intensity on VRML's scale is its colour's factor; the attenuation is constant, linear and
// quadratic in both.
constexpr SvxVRMLFieldEntry kDirectionalLightFields[] = {
    Exposed(evxSFFloat, u"ambientIntensity", u"0", Native(0, u"AmbientIntensity")),
    Exposed(evxSFColor, u"color", u"1 1 1", Native(0, u"Color")),
    Exposed(evxSFVec3f, u"direction", u"0 0 -1", Native(0, u"Direction")),
    Exposed(evxSFFloat, u"intensity", u"1", Adapt(R::Copy, 0, u"Intensity")),
    Exposed(evxSFBool, u"on", u"TRUE", Native(0, u"Enabled")),
};

// Crease angles are held in degrees.
constexpr SvxVRMLFieldEntry kElevationGridFields[] = {
    In(evxMFFloat, u"set_height", Native(0, u"Height[0]")),
    Exposed(evxSFNode, u"color", u"NULL", Adapt(R::Mirror)),
    Exposed(evxSFNode, u"normal", u"NULL", Adapt(R::Mirror)),
    Exposed(evxSFNode, u"texCoord", u"NULL", Adapt(R::Mirror)),
    Field(evxMFFloat, u"height", u"[]", Native(0, u"Height[0]")),
    Field(evxSFBool, u"ccw", u"TRUE", Native(0, u"ccw")),
    Field(evxSFBool, u"colorPerVertex", u"TRUE", Native(0, u"ColorPerVertex")),
    Field(evxSFFloat, u"creaseAngle", u"0", Adapt(R::Scale, 0, u"CreaseAngle")),
    Field(evxSFBool, u"normalPerVertex", u"TRUE", Native(0, u"NormalPerVertex")),
    Field(evxSFBool, u"solid", u"TRUE", Native(0, u"Solid")),
    Field(evxSFInt32, u"xDimension", u"0", Native(0, u"XDimension")),
    Field(evxSFFloat, u"xSpacing", u"1.0", Native(0, u"XSpacing")),
    Field(evxSFInt32, u"zDimension", u"0", Native(0, u"ZDimension")),
    Field(evxSFFloat, u"zSpacing", u"1.0", Native(0, u"ZSpacing")),
};

// The cross-section, orientation, scale and spine each appear twice, as a field and as a set_
// event, and the eight rows share one rule with no property path. The default cross-section has
// five points because its last repeats the first, which closes the square. The default spine is
// one segment, going up from y = 0 to y = 1. The remaining fields are single values and need no
// such joint handling.
constexpr SvxVRMLFieldEntry kExtrusionFields[] = {
    In(evxMFVec2f, u"set_crossSection", Adapt(R::Extrude, 0)),
    In(evxMFRotation, u"set_orientation", Adapt(R::Extrude, 0)),
    In(evxMFVec2f, u"set_scale", Adapt(R::Extrude, 0)),
    In(evxMFVec3f, u"set_spine", Adapt(R::Extrude, 0)),
    Field(evxSFBool, u"beginCap", u"TRUE", Native(0, u"BeginCap")),
    Field(evxSFBool, u"ccw", u"TRUE", Native(0, u"ccw")),
    Field(evxSFBool, u"convex", u"TRUE", Native(0, u"Convex")),
    Field(evxSFFloat, u"creaseAngle", u"0", Adapt(R::Scale, 0, u"CreaseAngle")),
    Field(evxMFVec2f, u"crossSection", u"[ 1 1, 1 -1, -1 -1, -1 1, 1 1 ]", Adapt(R::Extrude, 0)),
    Field(evxSFBool, u"endCap", u"TRUE", Native(0, u"EndCap")),
    Field(evxMFRotation, u"orientation", u"0 0 1 0", Adapt(R::Extrude, 0)),
    Field(evxMFVec2f, u"scale", u"1 1", Adapt(R::Extrude, 0)),
    Field(evxSFBool, u"solid", u"TRUE", Native(0, u"Solid")),
    Field(evxMFVec3f, u"spine", u"[ 0 0 0, 0 1 0 ]", Adapt(R::Extrude, 0)),
};

// The fog type is a string that becomes a code through kFogTypes: LINEAR gives 0 and EXPONENTIAL
// gives 1. A visibilityRange of 0 means no fog in VRML97, and this default is handed to FogLimit
// unchanged.
constexpr SvxVRMLFieldEntry kFogFields[] = {
    Exposed(evxSFColor, u"color", u"1 1 1", Native(0, u"FogColor")),
    Exposed(evxSFString, u"fogType", u"\"LINEAR\"", Adapt(R::Enum, 0, u"FogType", kFogTypes)),
    Exposed(evxSFFloat, u"visibilityRange", u"0", Native(0, u"FogLimit")),
    In(evxSFBool, u"set_bind", Adapt(R::Bind)),
    Out(evxSFBool, u"isBound"),
};

// Some fields do not map one to one. The family and the style both name FontFileName, so neither
// decides the font file alone. The justify list names two properties, the major and the minor one.
// The two direction fields are inverted, so the default TRUE of leftToRight becomes FALSE in
// ReverseHorizontal. The language has no target.
constexpr SvxVRMLFieldEntry kFontStyleFields[] = {
    Field(evxMFString, u"family", u"\"SERIF\"", Adapt(R::FontFile, 0, u"FontFileName")),
    Field(evxSFBool, u"horizontal", u"TRUE", Native(0, u"Horizontal")),
    Field(evxMFString, u"justify", u"\"BEGIN\"",
          Adapt(R::Justify, 0, u"MajorJustify MinorJustify", kJustifyCodes)),
    Field(evxSFString, u"language", u"\"\""),
    Field(evxSFBool, u"leftToRight", u"TRUE", Adapt(R::NotBool, 0, u"ReverseHorizontal")),
    Field(evxSFFloat, u"size", u"1.0", Native(0, u"Size")),
    Field(evxSFFloat, u"spacing", u"1.0", Native(0, u"Spacing")),
    Field(evxSFString, u"style", u"\"PLAIN\"", Adapt(R::FontFile, 0, u"FontFileName")),
    Field(evxSFBool, u"topToBottom", u"TRUE", Adapt(R::NotBool, 0, u"ReverseVertical")),
};

// A group has no attributes, so its children rows are the only ones that act on the entity.
constexpr SvxVRMLFieldEntry kGroupFields[] = {
    VX_VRML_CHILDREN,
    VX_VRML_BOUNDING_BOX,
};

constexpr SvxVRMLFieldEntry kImageTextureFields[] = {
    Exposed(evxMFString, u"url", u"[]", Adapt(R::FirstString, 0, u"URL")),
    // The appearance that names the texture reads its repeatS and repeatT.
    Field(evxSFBool, u"repeatS", u"TRUE", Adapt(R::None)),
    Field(evxSFBool, u"repeatT", u"TRUE", Adapt(R::None)),
};

constexpr SvxVRMLFieldEntry kIndexedFaceSetFields[] = {
    In(evxMFInt32, u"set_colorIndex", Native(0, u"ColorIndex[0]")),
    In(evxMFInt32, u"set_coordIndex", Native(0, u"CoordIndex[0]")),
    In(evxMFInt32, u"set_normalIndex", Native(0, u"NormalIndex[0]")),
    In(evxMFInt32, u"set_texCoordIndex", Native(0, u"TexCoordIndex[0]")),
    Exposed(evxSFNode, u"color", u"NULL", Adapt(R::Mirror)),
    Exposed(evxSFNode, u"coord", u"NULL", Adapt(R::Mirror)),
    Exposed(evxSFNode, u"normal", u"NULL", Adapt(R::Mirror)),
    Exposed(evxSFNode, u"texCoord", u"NULL", Adapt(R::Mirror)),
    Field(evxSFBool, u"ccw", u"TRUE", Native(0, u"ccw")),
    Field(evxMFInt32, u"colorIndex", u"[]", Native(0, u"ColorIndex[0]")),
    Field(evxSFBool, u"colorPerVertex", u"TRUE", Native(0, u"ColorPerVertex")),
    Field(evxSFBool, u"convex", u"TRUE", Native(0, u"Convex")),
    Field(evxMFInt32, u"coordIndex", u"[]", Native(0, u"CoordIndex[0]")),
    Field(evxSFFloat, u"creaseAngle", u"0", Adapt(R::Scale, 0, u"CreaseAngle")),
    Field(evxMFInt32, u"normalIndex", u"[]", Native(0, u"NormalIndex[0]")),
    Field(evxSFBool, u"normalPerVertex", u"TRUE", Native(0, u"NormalPerVertex")),
    Field(evxSFBool, u"solid", u"TRUE", Native(0, u"Solid")),
    Field(evxMFInt32, u"texCoordIndex", u"[]", Native(0, u"TexCoordIndex[0]")),
};

// The two index lists are paired with set_ events as in the face set. Lines have no normals or
// texture coordinates in VRML97, so those fields do not occur here.
constexpr SvxVRMLFieldEntry kIndexedLineSetFields[] = {
    In(evxMFInt32, u"set_colorIndex", Native(0, u"ColorIndex[0]")),
    In(evxMFInt32, u"set_coordIndex", Native(0, u"CoordIndex[0]")),
    Exposed(evxSFNode, u"color", u"NULL", Adapt(R::Mirror)),
    Exposed(evxSFNode, u"coord", u"NULL", Adapt(R::Mirror)),
    Field(evxMFInt32, u"colorIndex", u"[]", Native(0, u"ColorIndex[0]")),
    Field(evxSFBool, u"colorPerVertex", u"TRUE", Native(0, u"ColorPerVertex")),
    Field(evxMFInt32, u"coordIndex", u"[]", Native(0, u"CoordIndex[0]")),
};

// The node is of the grouping kind but has no children rows: its content comes from the url, and a
// file has no way to add children to it. The list goes to a single URL property through
// FirstString.
constexpr SvxVRMLFieldEntry kInlineFields[] = {
    Exposed(evxMFString, u"url", u"[]", Adapt(R::FirstString, 0, u"URL")),
    VX_VRML_BOUNDING_BOX,
};

// The levels are written natively to the attribute's own list and do not pass through the children
// rules. Such a list holds entity IDs, and RelinkShown links at most one of them below the node.
// VRML97 expects one level more than there are ranges: ranges 10 and 50 separate three levels.
constexpr SvxVRMLFieldEntry kLODFields[] = {
    Exposed(evxMFNode, u"level", u"[]", Native(0, u"Level[0]")),
    Field(evxSFVec3f, u"center", u"0 0 0", Native(0, u"Center")),
    Field(evxMFFloat, u"range", u"[]", Native(0, u"Range[0]")),
};

// The emissive and specular properties hold colour numbers, so those colours take the Material
// rule and cannot be written natively. The diffuse colour takes the same rule but names no
// property. The shininess has a rule of its own, Exponent, while the ambient intensity and the
// transparency are passed on as they are.
constexpr SvxVRMLFieldEntry kMaterialFields[] = {
    Exposed(evxSFFloat, u"ambientIntensity", u"0.2", Native(0, u"AmbientIntensity")),
    Exposed(evxSFColor, u"diffuseColor", u"0.8 0.8 0.8", Adapt(R::Material, 0)),
    Exposed(evxSFColor, u"emissiveColor", u"0 0 0", Adapt(R::Material, 0, u"EmissiveColor")),
    Exposed(evxSFFloat, u"shininess", u"0.2", Adapt(R::Exponent, 0, u"Shininess")),
    Exposed(evxSFColor, u"specularColor", u"0 0 0", Adapt(R::Material, 0, u"SpecularColor")),
    Exposed(evxSFFloat, u"transparency", u"0", Native(0, u"Transparency")),
};

// The node lists no attributes and no row has a target, so a movie's settings stay in their
// events. The image and pixel textures differ here: their repeatS and repeatT are sent to the
// adapter with the None rule.
constexpr SvxVRMLFieldEntry kMovieTextureFields[] = {
    Exposed(evxSFBool, u"loop", u"FALSE"),
    Exposed(evxSFFloat, u"speed", u"1.0"),
    Exposed(evxSFTime, u"startTime", u"0"),
    Exposed(evxSFTime, u"stopTime", u"0"),
    Exposed(evxMFString, u"url", u"[]"),
    Field(evxSFBool, u"repeatS", u"TRUE"),
    Field(evxSFBool, u"repeatT", u"TRUE"),
    Out(evxSFTime, u"duration_changed"),
    Out(evxSFBool, u"isActive"),
};

// The type is a list of names, but MoveType is an enumeration, so the names are looked up in
// kNavigationTypes: the default WALK is code 1 and ANY is code 4. The order within avatarSize
// matters. In VRML97 the numbers are the collision distance, the eye height and the step height. A
// visibilityLimit of 0 means no limit there.
constexpr SvxVRMLFieldEntry kNavigationInfoFields[] = {
    In(evxSFBool, u"set_bind", Adapt(R::Bind)),
    Exposed(evxMFFloat, u"avatarSize", u"[ 0.25, 1.6, 0.75 ]", Native(0, u"AvatarSize[0]")),
    Exposed(evxSFBool, u"headlight", u"TRUE", Native(0, u"HeadLight")),
    Exposed(evxSFFloat, u"speed", u"1.0", Native(0, u"Speed")),
    Exposed(evxMFString, u"type", u"[ \"WALK\", \"ANY\" ]", Adapt(R::Enum, 0, u"MoveType", kNavigationTypes)),
    Exposed(evxSFFloat, u"visibilityLimit", u"0.0", Native(0, u"VisibilityLimit")),
    Out(evxSFBool, u"isBound"),
};

// The vectors are copied natively as they are given. No rule stands between that could bring them
// to unit length.
constexpr SvxVRMLFieldEntry kNormalFields[] = {
    Exposed(evxMFVec3f, u"vector", u"[]", Native(0, u"Normal[0]")),
};

// With 2 keys and 3 normals per key the keyValue list holds 6 vectors. If the keys alone grew to
// 3, the 6 vectors would mean 2 per key, so both rows name the same combined rule.
constexpr SvxVRMLFieldEntry kNormalInterpolatorFields[] = {
    VX_VRML_INTERPOLATOR(evxMFVec3f, kKeyLists, kKeyLists, evxMFVec3f),
};

// The interpolator holds its key angles in degrees.
constexpr SvxVRMLFieldEntry kOrientationInterpolatorFields[] = {
    VX_VRML_INTERPOLATOR(evxMFRotation, kKeys,
                         Adapt(R::MFRotAxisAngle, 0, u"KeyValue[0].Axis KeyValue[0].Angle"), evxSFRotation),
};

// One image value is spread over four properties: its width, its height, a flag and the pixel
// data. In the default 0 0 0 the third number is the component count, and since the width and the
// height are 0, no pixels follow.
constexpr SvxVRMLFieldEntry kPixelTextureFields[] = {
    Exposed(evxSFImage, u"image", u"0 0 0", Adapt(R::Image, 0, u"Width Height IsModulated Data[0]")),
    // The appearance that names the texture reads its repeatS and repeatT.
    Field(evxSFBool, u"repeatS", u"TRUE", Adapt(R::None)),
    Field(evxSFBool, u"repeatT", u"TRUE", Adapt(R::None)),
};

// No row has a target. In VRML97 an axis is not clamped when its minimum is greater than its
// maximum, so the default pair 0 0 and -1 -1 lets the plane sensor move freely along both axes.
constexpr SvxVRMLFieldEntry kPlaneSensorFields[] = {
    Exposed(evxSFBool, u"autoOffset", u"TRUE"),    Exposed(evxSFBool, u"enabled", u"TRUE"),
    Exposed(evxSFVec2f, u"maxPosition", u"-1 -1"), Exposed(evxSFVec2f, u"minPosition", u"0 0"),
    Exposed(evxSFVec3f, u"offset", u"0 0 0"),      Out(evxSFBool, u"isActive"),
    Out(evxSFVec3f, u"trackPoint_changed"),        Out(evxSFVec3f, u"translation_changed"),
};

// The attenuation vector is copied to three separate elements, so its order must match theirs. The
// default 1 0 0 is a constant factor of 1 with no linear or quadratic part, which gives no loss
// with distance inside the radius.
constexpr SvxVRMLFieldEntry kPointLightFields[] = {
    Exposed(evxSFFloat, u"ambientIntensity", u"0", Native(0, u"AmbientIntensity")),
    Exposed(evxSFVec3f, u"attenuation", u"1 0 0",
            Adapt(R::Copy, 0, u"Attenuation[0] Attenuation[1] Attenuation[2]")),
    Exposed(evxSFColor, u"color", u"1 1 1", Native(0, u"Color")),
    Exposed(evxSFFloat, u"intensity", u"1", Adapt(R::Copy, 0, u"Intensity")),
    Exposed(evxSFVec3f, u"location", u"0 0 0", Native(0, u"Position")),
    Exposed(evxSFBool, u"on", u"TRUE", Native(0, u"Enabled")),
    Exposed(evxSFFloat, u"radius", u"100", Native(0, u"Radius")),
};

// Both fields take the Mirror rule without an index or a property. A point set has no index lists,
// so its points and colours are used in the order given.
constexpr SvxVRMLFieldEntry kPointSetFields[] = {
    Exposed(evxSFNode, u"color", u"NULL", Adapt(R::Mirror)),
    Exposed(evxSFNode, u"coord", u"NULL", Adapt(R::Mirror)),
};

// The key values have the same list type as a CoordinateInterpolator's, but here each key has
// exactly one vector. The keys and the values can therefore go natively to their arrays, and the
// output is a single vector.
constexpr SvxVRMLFieldEntry kPositionInterpolatorFields[] = {
    VX_VRML_INTERPOLATOR(evxMFVec3f, kKeys, Native(0, u"KeyValue[0]"), evxSFVec3f),
};

// The default size 0 0 0 is a region that VRML97 never lets the viewer enter, so a sensor left at
// its defaults sends nothing although enabled is TRUE. The five outputs have no target, as they
// come from the sensor's attribute.
constexpr SvxVRMLFieldEntry kProximitySensorFields[] = {
    Exposed(evxSFVec3f, u"center", u"0 0 0", Native(0, u"Center")),
    Exposed(evxSFVec3f, u"size", u"0 0 0", Native(0, u"Size")),
    Exposed(evxSFBool, u"enabled", u"TRUE", Native(0, u"Enabled")),
    Out(evxSFBool, u"isActive"),
    Out(evxSFVec3f, u"position_changed"),
    Out(evxSFRotation, u"orientation_changed"),
    Out(evxSFTime, u"enterTime"),
    Out(evxSFTime, u"exitTime"),
};

// The simplest interpolator: the keys and the key values are both lists of numbers, one value to a
// key, and a fraction between two keys yields one number.
constexpr SvxVRMLFieldEntry kScalarInterpolatorFields[] = {
    VX_VRML_INTERPOLATOR(evxMFFloat, kKeys, Native(0, u"KeyValue[0]"), evxSFFloat),
};

// The node's own interface declarations follow these in each Script node.
constexpr SvxVRMLFieldEntry kScriptFields[] = {
    Exposed(evxMFString, u"url", u"[]", Native(0, u"URL[0]")),
    Field(evxSFBool, u"directOutput", u"FALSE"),
    Field(evxSFBool, u"mustEvaluate", u"FALSE"),
};

// Both fields hold nodes, and the Shape row in kNodes lists no attributes, so the rule gets
// neither an index nor a property. NULL leaves a slot empty.
constexpr SvxVRMLFieldEntry kShapeFields[] = {
    Exposed(evxSFNode, u"appearance", u"NULL", Adapt(R::ChildSlot)),
    Exposed(evxSFNode, u"geometry", u"NULL", Adapt(R::ChildSlot)),
};

// The source is the only SFNode field in the table with a native target; the other node fields
// with a target go through adapter rules. The intensity is native too, whereas the lights take
// theirs through a Copy rule.
constexpr SvxVRMLFieldEntry kSoundFields[] = {
    Exposed(evxSFVec3f, u"direction", u"0 0 1", Native(0, u"Direction")),
    Exposed(evxSFFloat, u"intensity", u"1", Native(0, u"Intensity")),
    Exposed(evxSFVec3f, u"location", u"0 0 0", Native(0, u"Location")),
    Exposed(evxSFFloat, u"maxBack", u"10", Native(0, u"MaxBack")),
    Exposed(evxSFFloat, u"maxFront", u"10", Native(0, u"MaxFront")),
    Exposed(evxSFFloat, u"minBack", u"1", Native(0, u"MinBack")),
    Exposed(evxSFFloat, u"minFront", u"1", Native(0, u"MinFront")),
    Exposed(evxSFFloat, u"priority", u"0", Native(0, u"Priority")),
    Exposed(evxSFNode, u"source", u"NULL", Native(0, u"Source")),
    Field(evxSFBool, u"spatialize", u"TRUE", Native(0, u"Spatialize")),
};

// One number is copied to all three axes, so a radius of 3 gives the scale (3, 3, 3) and the
// sphere stays round.
constexpr SvxVRMLFieldEntry kSphereFields[] = {
    Field(evxSFFloat, u"radius", u"1", Adapt(R::Copy, 1, u"x y z")),
};

// The offset is a rotation here and not a number or a vector: its default is an angle of 0 about
// the y axis, which turns nothing. None of the rows has a target.
constexpr SvxVRMLFieldEntry kSphereSensorFields[] = {
    Exposed(evxSFBool, u"autoOffset", u"TRUE"),    Exposed(evxSFBool, u"enabled", u"TRUE"),
    Exposed(evxSFRotation, u"offset", u"0 1 0 0"), Out(evxSFBool, u"isActive"),
    Out(evxSFRotation, u"rotation_changed"),       Out(evxSFVec3f, u"trackPoint_changed"),
};

// Both angles are scaled from radians to degrees, so the defaults 1.570796 and 0.785398 become 90
// and 45. The first agrees with the 90 in kSpotLightSettings, and the two should be changed
// together. VRML97 treats a beam wider than the cut-off as equal to it, so by default the light is
// at full strength over its whole cone.
constexpr SvxVRMLFieldEntry kSpotLightFields[] = {
    Exposed(evxSFFloat, u"ambientIntensity", u"0", Native(0, u"AmbientIntensity")),
    Exposed(evxSFVec3f, u"attenuation", u"1 0 0",
            Adapt(R::Copy, 0, u"Attenuation[0] Attenuation[1] Attenuation[2]")),
    Exposed(evxSFFloat, u"beamWidth", u"1.570796", Adapt(R::Scale, 0, u"BeamWidth")),
    Exposed(evxSFColor, u"color", u"1 1 1", Native(0, u"Color")),
    Exposed(evxSFFloat, u"cutOffAngle", u"0.785398", Adapt(R::Scale, 0, u"CutoffAngle")),
    Exposed(evxSFVec3f, u"direction", u"0 0 -1", Native(0, u"Direction")),
    Exposed(evxSFFloat, u"intensity", u"1", Adapt(R::Copy, 0, u"Intensity")),
    Exposed(evxSFVec3f, u"location", u"0 0 0", Native(0, u"Position")),
    Exposed(evxSFBool, u"on", u"TRUE", Native(0, u"Enabled")),
    Exposed(evxSFFloat, u"radius", u"100", Native(0, u"Radius")),
};

// The choices go natively to the attribute's own list, as the levels of a LOD do. The default -1
// names no entry: given that index, RelinkShown detaches what was shown and links nothing. An
// index past the end has the same effect.
constexpr SvxVRMLFieldEntry kSwitchFields[] = {
    Exposed(evxMFNode, u"choice", u"[]", Native(0, u"Choice[0]")),
    Exposed(evxSFInt32, u"whichChoice", u"-1", Native(0, u"WhichChoice")),
};

// An empty length list and a maxExtent of 0 both mean no constraint in VRML97, so by default each
// string keeps its natural width. The font style is a node and needs a rule, while the strings and
// the numbers are copied natively.
constexpr SvxVRMLFieldEntry kTextFields[] = {
    Exposed(evxMFString, u"string", u"[]", Native(0, u"String[0]")),
    Exposed(evxSFNode, u"fontStyle", u"NULL", Adapt(R::FontStyle)),
    Exposed(evxMFFloat, u"length", u"[]", Native(0, u"Length[0]")),
    Exposed(evxSFFloat, u"maxExtent", u"0.0", Native(0, u"MaxExtent")),
};

// These pairs go to the texture coordinate attribute as they are. A transform of the texture is a
// separate node with its own attribute, named by the appearance.
constexpr SvxVRMLFieldEntry kTextureCoordinateFields[] = {
    Exposed(evxMFVec2f, u"point", u"[]", Native(0, u"TexCoord[0]")),
};

// Each pair is split into its x and y properties in the order of its components. The rotation is
// in radians and takes the Scale rule, so 1.570796 arrives as 90.
constexpr SvxVRMLFieldEntry kTextureTransformFields[] = {
    Exposed(evxSFVec2f, u"center", u"0 0", Adapt(R::Copy, 0, u"Center.x Center.y")),
    Exposed(evxSFFloat, u"rotation", u"0", Adapt(R::Scale, 0, u"Angle")),
    Exposed(evxSFVec2f, u"scale", u"1 1", Adapt(R::Copy, 0, u"Scale.x Scale.y")),
    Exposed(evxSFVec2f, u"translation", u"0 0", Adapt(R::Copy, 0, u"Translate.x Translate.y")),
};

// In VRML97 a stopTime that is not later than startTime is ignored, so the defaults 0 and 0 do not
// stop the clock at once. With loop FALSE it then runs for one cycleInterval, by default 1 second.
// The field cycleInterval goes to a property with the shorter name Interval.
constexpr SvxVRMLFieldEntry kTimeSensorFields[] = {
    Exposed(evxSFTime, u"cycleInterval", u"1", Native(0, u"Interval")),
    Exposed(evxSFBool, u"enabled", u"TRUE", Native(0, u"Enabled")),
    Exposed(evxSFBool, u"loop", u"FALSE", Native(0, u"Loop")),
    Exposed(evxSFTime, u"startTime", u"0", Native(0, u"StartTime")),
    Exposed(evxSFTime, u"stopTime", u"0", Native(0, u"StopTime")),
    Out(evxSFTime, u"cycleTime"),
    Out(evxSFFloat, u"fraction_changed"),
    Out(evxSFBool, u"isActive"),
    Out(evxSFTime, u"time"),
};

// The node lists no attributes and the one settable field, enabled, has no target, so its value is
// kept in the event alone.
constexpr SvxVRMLFieldEntry kTouchSensorFields[] = {
    Exposed(evxSFBool, u"enabled", u"TRUE"),
    Out(evxSFVec3f, u"hitNormal_changed"),
    Out(evxSFVec3f, u"hitPoint_changed"),
    Out(evxSFVec2f, u"hitTexCoord_changed"),
    Out(evxSFBool, u"isActive"),
    Out(evxSFBool, u"isOver"),
    Out(evxSFTime, u"touchTime"),
};

// The position is placed from the translation and the center, the rotation and the scale together.
constexpr SvxVRMLFieldEntry kTransformFields[] = {
    In(evxMFNode, u"addChildren", Adapt(R::AddChildren)),
    In(evxMFNode, u"removeChildren", Adapt(R::RemoveChildren)),
    Exposed(evxSFVec3f, u"center", u"0 0 0", Placing(Adapt(R::Place))),
    Exposed(evxMFNode, u"children", u"[]", Adapt(R::Children)),
    Exposed(evxSFRotation, u"rotation", u"0 0 1 0", Placing(Adapt(R::RotAxisAngle, 1, u"ax ay az Angle"))),
    Exposed(evxSFVec3f, u"scale", u"1 1 1", Placing(Adapt(R::Copy, 2, u"x y z"))),
    Exposed(evxSFRotation, u"scaleOrientation", u"0 0 1 0",
            Placing(Adapt(R::RotAxisAngle, 2, u"Axis Angle"))),
    Exposed(evxSFVec3f, u"translation", u"0 0 0", Placing(Adapt(R::Place))),
    VX_VRML_BOUNDING_BOX,
};

// The camera takes the viewpoint in its own terms (a zoom, Euler angles, the current and the initial record).
constexpr SvxVRMLFieldEntry kViewpointFields[] = {
    In(evxSFBool, u"set_bind", Adapt(R::Bind)),
    Exposed(evxSFFloat, u"fieldOfView", u"0.785398", Adapt(R::FovZoom, 0, u"Zoom Initial.Zoom")),
    Exposed(evxSFBool, u"jump", u"TRUE"),
    Exposed(evxSFRotation, u"orientation", u"0 0 1 0",
            Adapt(R::RotCamera, 0, u"Elevation Pan Tilt Initial.Elevation Initial.Pan Initial.Tilt")),
    Exposed(evxSFVec3f, u"position", u"0 0 10", Adapt(R::Copy, 0, u"x y z Initial.x Initial.y Initial.z")),
    Field(evxSFString, u"description", u"\"\"", Adapt(R::FirstString, 0, u"Description Initial.Description")),
    Out(evxSFTime, u"bindTime"),
    Out(evxSFBool, u"isBound"),
};

// The members match those of the ProximitySensor, but this node lists no attributes and its rows
// have no targets. Copying a native target over from that sensor would name an attribute that is
// not there.
constexpr SvxVRMLFieldEntry kVisibilitySensorFields[] = {
    Exposed(evxSFVec3f, u"center", u"0 0 0"),
    Exposed(evxSFBool, u"enabled", u"TRUE"),
    Exposed(evxSFVec3f, u"size", u"0 0 0"),
    Out(evxSFTime, u"enterTime"),
    Out(evxSFTime, u"exitTime"),
    Out(evxSFBool, u"isActive"),
};

// Plain information for the reader of the file: both values are kept in their events and affect
// nothing in the entity.
constexpr SvxVRMLFieldEntry kWorldInfoFields[] = {
    Field(evxMFString, u"info", u"[]"),
    Field(evxSFString, u"title", u"\"\""),
};

#undef VX_VRML_CHILDREN
#undef VX_VRML_BOUNDING_BOX
#undef VX_VRML_INTERPOLATOR

// ---- the nodes --------------------------------------------------------------------------------------------

constexpr SvxVRMLNodeEntry kNodes[] = {
    {u"Anchor", 1, kGroupingChild, u"6.2", kAnchorAttributes, {}, kAnchorFields},
    {u"Appearance", 2, evxVRMLKindAppearance, u"6.3", {}, {}, kAppearanceFields},
    {u"AudioClip", 3, evxVRMLKindSoundSource, u"6.4", kAudioClipAttributes, {}, kAudioClipFields},
    {u"Background", 4, evxVRMLKindChild, u"6.5", kBackgroundAttributes, {}, kBackgroundFields},
    {u"Billboard", 5, kGroupingChild, u"6.6", kBillboardAttributes, {}, kBillboardFields},
    {u"Box", 6, evxVRMLKindGeometry, u"6.7", kBoxAttributes, {}, kBoxFields},
    {u"Collision", 7, kGroupingChild, u"6.8", {}, {}, kCollisionFields},
    {u"Color", 8, evxVRMLKindColor, u"6.9", kColorAttributes, {}, kColorFields},
    {u"ColorInterpolator",
     9,
     evxVRMLKindChild,
     u"6.10",
     kColorInterpolatorAttributes,
     {},
     kColorInterpolatorFields},
    {u"Cone", 10, evxVRMLKindGeometry, u"6.11", kConeAttributes, {}, kConeFields},
    {u"Coordinate", 11, evxVRMLKindCoordinate, u"6.12", kCoordinateAttributes, {}, kCoordinateFields},
    {u"CoordinateInterpolator",
     12,
     evxVRMLKindChild,
     u"6.13",
     kCoordinateInterpolatorAttributes,
     {},
     kCoordinateInterpolatorFields},
    {u"Cylinder", 13, evxVRMLKindGeometry, u"6.14", kCylinderAttributes, {}, kCylinderFields},
    {u"CylinderSensor", 14, evxVRMLKindChild, u"6.15", {}, {}, kCylinderSensorFields},
    {u"DirectionalLight", 15, evxVRMLKindChild, u"6.16", kDirectionalLightAttributes,
     kDirectionalLightSettings, kDirectionalLightFields},
    {u"ElevationGrid", 16, evxVRMLKindGeometry, u"6.17", kElevationGridAttributes, {}, kElevationGridFields},
    {u"Extrusion", 17, evxVRMLKindGeometry, u"6.18", kExtrusionAttributes, {}, kExtrusionFields},
    {u"Fog", 18, evxVRMLKindChild, u"6.19", kFogAttributes, {}, kFogFields},
    {u"FontStyle", 19, evxVRMLKindFontStyle, u"6.20", kFontStyleAttributes, {}, kFontStyleFields},
    {u"Group", 20, kGroupingChild, u"6.21", {}, {}, kGroupFields},
    {u"ImageTexture", 21, evxVRMLKindTexture, u"6.22", kImageTextureAttributes, {}, kImageTextureFields},
    {u"IndexedFaceSet",
     22,
     evxVRMLKindGeometry,
     u"6.23",
     kIndexedFaceSetAttributes,
     {},
     kIndexedFaceSetFields},
    {u"IndexedLineSet",
     23,
     evxVRMLKindGeometry,
     u"6.24",
     kIndexedLineSetAttributes,
     {},
     kIndexedLineSetFields},
    {u"Inline", 24, kGroupingChild, u"6.25", kInlineAttributes, {}, kInlineFields},
    {u"LOD", 25, kGroupingChild, u"6.26", kLODAttributes, {}, kLODFields},
    {u"Material", 26, evxVRMLKindMaterial, u"6.27", kMaterialAttributes, {}, kMaterialFields},
    {u"MovieTexture", 27, evxVRMLKindTexture | evxVRMLKindSoundSource, u"6.28", {}, {}, kMovieTextureFields},
    {u"NavigationInfo", 28, evxVRMLKindChild, u"6.29", kNavigationInfoAttributes, {}, kNavigationInfoFields},
    {u"Normal", 29, evxVRMLKindNormal, u"6.30", kNormalAttributes, {}, kNormalFields},
    {u"NormalInterpolator",
     30,
     evxVRMLKindChild,
     u"6.31",
     kNormalInterpolatorAttributes,
     {},
     kNormalInterpolatorFields},
    {u"OrientationInterpolator",
     31,
     evxVRMLKindChild,
     u"6.32",
     kOrientationInterpolatorAttributes,
     {},
     kOrientationInterpolatorFields},
    {u"PixelTexture", 32, evxVRMLKindTexture, u"6.33", kPixelTextureAttributes, {}, kPixelTextureFields},
    {u"PlaneSensor", 33, evxVRMLKindChild, u"6.34", {}, {}, kPlaneSensorFields},
    {u"PointLight", 34, evxVRMLKindChild, u"6.35", kPointLightAttributes, {}, kPointLightFields},
    {u"PointSet", 35, evxVRMLKindGeometry, u"6.36", kPointSetAttributes, {}, kPointSetFields},
    {u"PositionInterpolator",
     36,
     evxVRMLKindChild,
     u"6.37",
     kPositionInterpolatorAttributes,
     {},
     kPositionInterpolatorFields},
    {u"ProximitySensor",
     37,
     evxVRMLKindChild,
     u"6.38",
     kProximitySensorAttributes,
     {},
     kProximitySensorFields},
    {u"ScalarInterpolator",
     38,
     evxVRMLKindChild,
     u"6.39",
     kScalarInterpolatorAttributes,
     {},
     kScalarInterpolatorFields},
    {u"Script", 39, evxVRMLKindChild, u"6.40", kScriptAttributes, kScriptSettings, kScriptFields},
    {u"Shape", 40, evxVRMLKindChild, u"6.41", {}, {}, kShapeFields},
    {u"Sound", 41, evxVRMLKindChild, u"6.42", kSoundAttributes, {}, kSoundFields},
    {u"Sphere", 42, evxVRMLKindGeometry, u"6.43", kSphereAttributes, {}, kSphereFields},
    {u"SphereSensor", 43, evxVRMLKindChild, u"6.44", {}, {}, kSphereSensorFields},
    {u"SpotLight", 44, evxVRMLKindChild, u"6.45", kSpotLightAttributes, kSpotLightSettings, kSpotLightFields},
    {u"Switch", 45, kGroupingChild, u"6.46", kSwitchAttributes, {}, kSwitchFields},
    {u"Text", 46, evxVRMLKindGeometry, u"6.47", kTextAttributes, {}, kTextFields},
    {u"TextureCoordinate",
     47,
     evxVRMLKindTexCoord,
     u"6.48",
     kTextureCoordinateAttributes,
     {},
     kTextureCoordinateFields},
    {u"TextureTransform",
     48,
     evxVRMLKindTextureTransform,
     u"6.49",
     kTextureTransformAttributes,
     {},
     kTextureTransformFields},
    {u"TimeSensor", 49, evxVRMLKindChild, u"6.50", kTimeSensorAttributes, {}, kTimeSensorFields},
    {u"TouchSensor", 50, evxVRMLKindChild, u"6.51", {}, {}, kTouchSensorFields},
    {u"Transform", 51, kGroupingChild, u"6.52", kTransformAttributes, {}, kTransformFields},
    {u"Viewpoint", 52, evxVRMLKindChild, u"6.53", kViewpointAttributes, {}, kViewpointFields},
    {u"VisibilitySensor", 53, evxVRMLKindChild, u"6.54", {}, {}, kVisibilitySensorFields},
    {u"WorldInfo", 54, evxVRMLKindChild, u"6.55", {}, {}, kWorldInfoFields},
    // The entity every PROTO definition is copied from: a node of no type, with no events of its own.
    {u"UserPROTO", 0, 0, u"", {}, {}, {}},
};
// The array sets its own size, so this ties it to the constant: 54 node types and the UserPROTO
// row make 55. A row added without raising the constant stops the build, where otherwise the
// look-ups by number would miss it.
static_assert(sizeof(kNodes) / sizeof(kNodes[0]) == kVRMLNodeTypeCount);

// The reader's node factory finds a node by its position: the numbers follow the table's order.
constexpr bool NumbersFollowTheOrder()
{
    // The bound leaves out the last row, which is checked separately below. Row 0 must hold number
    // 1, and row 53 must hold 54.
    for (int32_t i = 0; i + 1 < kVRMLNodeTypeCount; ++i)
        if (kNodes[i].iNumber != i + 1)
            return false;
    // The row for PROTO definitions has to be the last one. Anywhere else it would break the rule
    // that number n stands in row n - 1.
    return kNodes[kVRMLNodeTypeCount - 1].iNumber == 0;
}
static_assert(NumbersFollowTheOrder());

// ---- the signatures ---------------------------------------------------------------------------------------

const CvxConstantString kInSignatures[kVRMLTypeCount] = {
    CvxConstantString(u"(i)v"),
    CvxConstantString(u"(g)v"),
    CvxConstantString(u"(f)v"),
    CvxConstantString(u"(ovrmlSFImageSvxVRMLTypeTrans(&i,&i,&i,&!i))v"),
    CvxConstantString(u"(i)v"),
    CvxConstantString(u"(e)v"),
    CvxConstantString(u"(ovrmlSFRotationSvxVRMLTypeTrans(&f,&f,&f,&f))v"),
    CvxConstantString(u"(s)v"),
    CvxConstantString(u"(d)v"),
    CvxConstantString(u"(x)v"),
    CvxConstantString(u"(j)v"),
    CvxConstantString(u"(!g)v"),
    CvxConstantString(u"(!f)v"),
    CvxConstantString(u"(!i)v"),
    CvxConstantString(u"(!e)v"),
    CvxConstantString(u"(!ovrmlSFRotationSvxVRMLTypeTrans(&f,&f,&f,&f))v"),
    CvxConstantString(u"(!s)v"),
    CvxConstantString(u"(!d)v"),
    CvxConstantString(u"(!x)v"),
    CvxConstantString(u"(!j)v"),
};
// As the in signatures, but for MFInt32.
const CvxConstantString kMFInt32OutSignature(u"(i)v");
// A rotation is raised under a signature of its own, which VRMLEventSignature gives to eventOuts
// only. The structure form in the table above stays in use for the other kinds.
const CvxConstantString kRaisedSFRotationSignature(kVRMLRaisedSFRotationSignature);
// The answer for a type outside the table, so that the signature functions can return a reference
// in each case.
const CvxConstantString kNoSignature(u"()v");

bool IsType(EvxEventType type) noexcept
{
    // Both the signatures and the factories are arrays of kVRMLTypeCount entries indexed by the
    // type, so a value outside this range must be caught before the access. The lower bound is
    // needed because an enumeration can hold a negative number.
    return type >= 0 && type < kVRMLTypeCount;
}

// The factories of one kind's classes, in type order.
using PvxEventFactory = CvxAttributeComponent* (*)();
// Each base class B gets its own array, with one Create function for each value type in the list
// macro. NewVRMLEvent indexes it by type, so the macro's order must be that of EvxEventType. A
// type missing from the end of the macro would leave a null entry, which NewVRMLEvent turns into a
// null result.
template <class B>
constexpr PvxEventFactory kFactories[kVRMLTypeCount] = {
#define VX_VRML_FACTORY(T) &TvxVRMLEvent<B, T>::Create,
    VX_VRML_VALUE_TYPES(VX_VRML_FACTORY)
#undef VX_VRML_FACTORY
};

} // namespace

// The span refers to a static array and stays valid for the life of the program. It includes the
// UserPROTO row at the end, so a caller that wants only the numbered types must leave out number
// 0.
std::span<const SvxVRMLNodeEntry> VRMLNodeTable() noexcept
{
    return kNodes;
}

// A linear search that compares the names exactly and returns the first match, or null for an
// unknown name. The result points into the static table, so it may be kept and must not be
// deleted. The name UserPROTO is found as well, with number 0 and no kind.
const SvxVRMLNodeEntry* FindVRMLNodeEntry(const CvxConstantString& strName) noexcept
{
    for (const SvxVRMLNodeEntry& node : kNodes)
        if (CvxConstantString(node.pszName) == strName)
            return &node;
    return nullptr;
}

// Node types count from 1, so the row is one lower: type 51 reads row 50, the Transform, and
// yields the grouping and child bits. Type 0, negative numbers and numbers above 54 yield 0, a
// word with no kind. This holds only as long as NumbersFollowTheOrder does.
uint32_t VRMLNodeKindWord(int32_t iNodeType) noexcept
{
    return iNodeType >= 1 && iNodeType < kVRMLNodeTypeCount ? kNodes[iNodeType - 1].uKind : 0;
}

// The reference is to a constant of this table, so it does not expire. A type out of range gives
// the empty argument list and not an error.
const CvxConstantString& VRMLTypeInSignature(EvxEventType type) noexcept
{
    return IsType(type) ? kInSignatures[type] : kNoSignature;
}

// One type differs between the directions: an MFInt32 arrives as (!i)v and leaves as (i)v. The
// test comes before the range check, which is harmless since it compares with a single known type;
// anything else falls through to the in signature, unknown types included.
const CvxConstantString& VRMLTypeOutSignature(EvxEventType type) noexcept
{
    return type == evxMFInt32 ? kMFInt32OutSignature : VRMLTypeInSignature(type);
}

// The kind chooses the base class and the type chooses the value class within it, so the pair
// selects one Create function. The new event is returned as a raw pointer that nothing here keeps,
// so it is up to the caller to hold it. Null means that the kind or the type was not known.
CvxVRMLEvent* NewVRMLEvent(EvxVRMLFieldKind kind, EvxEventType type)
{
    if (!IsType(type))
        return nullptr;
    PvxEventFactory pfnCreate = nullptr;
    // There is no default branch: a kind outside the four leaves pfnCreate null, and the function
    // then returns null without creating anything.
    switch (kind)
    {
    case evxVRMLField:
        pfnCreate = kFactories<CvxVRMLFieldBase>[type];
        break;
    case evxVRMLExposedField:
        pfnCreate = kFactories<CvxVRMLExposedFieldBase>[type];
        break;
    case evxVRMLEventIn:
        pfnCreate = kFactories<CvxVRMLEventInBase>[type];
        break;
    case evxVRMLEventOut:
        pfnCreate = kFactories<CvxVRMLEventOutBase>[type];
        break;
    }
    // Create returns the general component type, and the cast down is unchecked. It relies on the
    // event classes in the factory tables deriving from CvxVRMLEvent.
    return pfnCreate != nullptr ? static_cast<CvxVRMLEvent*>(pfnCreate()) : nullptr;
}

// Fields, exposed fields and eventIns take a value, so they share the in signature. Only an
// eventOut uses the other forms: an MFInt32 gives (i)v as an eventOut but (!i)v as an exposed
// field.
const CvxConstantString& VRMLEventSignature(EvxVRMLFieldKind kind, EvxEventType type) noexcept
{
    if (kind != evxVRMLEventOut)
        return VRMLTypeInSignature(type);
    // The rotation is handled before the general case, because VRMLTypeOutSignature would return
    // the structure form for it.
    return type == evxSFRotation ? kRaisedSFRotationSignature : VRMLTypeOutSignature(type);
}

} // namespace Quillomere
