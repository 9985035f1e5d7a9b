// The VRML adapter in worlds read from VRML97 text: children linked from the children field, through
// addChildren and removeChildren from any source, shared nodes with several parents, a Shape's appearance and
// geometry in their places, and "_node_complete" linking again what the fields say.
#include "VRMLReader/tests/attribute_values.h"
#include "VRMLReader/tests/parser_fixture.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/nodetable.h"
#include "VRMLNodes/vrmlmodule.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/interfaces/geominterfaces.h"
#include "Core/interfaces/lightinterfaces.h"
#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/runtime/framestep.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include <unistd.h>

namespace Quillomere::Test
{
namespace
{

using CvxNodeList = CvxVRMLMFValue<SvxVRMLSFNode>;

// Appends by writing at index Count(), which the array grows to take, so the order of the
// arguments and any repeats survive into the value: ListOf({pB, pA, pB}) holds three IDs. The
// value carries entity IDs, not pointers, and each argument is dereferenced, so none may be null.
CvxNodeList ListOf(std::initializer_list<CvxEntity*> nodes)
{
    CvxNodeList list;
    CvxNodeList::CvxArray& a = list.Mutable();
    for (CvxEntity* pNode : nodes)
        a[a.Count()] = pNode->EntityID();
    return list;
}

// Sends the list into the node's event as a route or a script would.
void Send(CvxEntity* pNode, const char16_t* pszEvent, const CvxNodeList& list)
{
    // FindEvent is asked for plain field names such as "children" here and for eventIns such as
    // "addChildren" alike. The assertion below leaves only this helper when the name is unknown;
    // the calling test goes on and then fails at its own expectations.
    CvxVRMLEvent* pEvent = EventsOf(pNode)->FindEvent(CvxString(pszEvent));
    ASSERT_NE(pEvent, nullptr);
    // The parameter is const, so a local copy supplies the address that SetValue is given.
    CvxNodeList value = list;
    // The time stamp is 1.0 on every call. Tests that call Send several times therefore also show
    // that a later value with an equal time still takes effect. Use SendNode or SendPoints below
    // where a test needs times that advance.
    pEvent->SetValue(&value, VRMLValueSize(evxMFNode), 1.0, pNode->World(), 0, 0);
}

// Adds nothing to the parser fixture. It gives these tests a suite name of their own and is the
// base of the two table-driven fixtures, VRMLAdapterConversion and VRMLAdapterText.
class VRMLAdapterTest : public VRMLParserTest
{
};

// One row of the number table: a node as VRML text, then the attribute description and the
// property in which its field must turn up, and the number expected there.
struct SvxConversionCase
{
    const char* pszName;
    // Written without the DEF, because the test puts "DEF n " in front of it. A row that brought
    // its own DEF would not parse as intended.
    std::string strNode; // a node DEF'd n
    const char16_t* pszDescription;
    const char16_t* pszProperty;
    // Held as a double but compared with EXPECT_FLOAT_EQ, which narrows both sides to float and
    // allows 4 units in the last place. Products of float literals in the table are therefore
    // compared at the precision they were computed in.
    double dExpected;
    // Has NumberOf read the property as an integer. The rows for counts, switches, enumerations
    // and list indices set it; measures such as angles, sizes and intensities leave it out.
    bool fInt = false;
};

// Google Test prints a failing parameter through this operator. Without it the report would show
// the struct's raw bytes instead of the case name.
std::ostream& operator<<(std::ostream& os, const SvxConversionCase& c)
{
    return os << c.pszName;
}

// Paths of attribute descriptions, by which the helpers pick one attribute among those a node
// holds. One node can need several of them: a Cylinder's radius is looked up under the scale and
// its top and side switches under the cylinder.
constexpr const char16_t* kOrientation = u"Attributes/Transform/Orientation/Axis-Standard";
constexpr const char16_t* kScale = u"Attributes/Transform/Scale/Standard";
constexpr const char16_t* kSpot = u"Attributes/Light/Global/Spot";
constexpr const char16_t* kPoint = u"Attributes/Light/Global/Point";
constexpr const char16_t* kDirectional = u"Attributes/Light/Local/Directional";
constexpr const char16_t* kFog = u"Attributes/Atmosphere/Standard";
constexpr const char16_t* kCamera = u"Attributes/Camera/Standard";
constexpr const char16_t* kNavigation = u"Attributes/NavigationInfo/VRML";
constexpr const char16_t* kCylinder = u"Attributes/Geometry/Cylinder";
constexpr const char16_t* kCone = u"Attributes/Geometry/Cone";
constexpr const char16_t* kVRMLScale = u"Attributes/Transform/Scale/VRML";
constexpr const char16_t* kFaceSet = u"Attributes/Geometry/IndexedFaceSet";
constexpr const char16_t* kFontStyle = u"Attributes/Geometry/FontStyle";
constexpr const char16_t* kSurface = u"Attributes/Material/Surface/Standard";
constexpr const char16_t* kOrientationInterpolator = u"Attributes/Interpolators/Orientation/VRML";
constexpr const char16_t* kTextureTransform = u"Attributes/Transform/Texture/Standard2D";

// VRML angles are radians and the attributes hold degrees, hence the factor 57.295776: a rotation
// of 1.5708 is expected as about 90.0002. A cylinder's radius goes to x and z and its height to y,
// undivided, so radius 2 and height 3 give 2, 3, 2. A part switched off has material -1, one left
// on has 0. Where a field is written twice the later value holds, as in bottom FALSE bottom TRUE,
// which ends at 0. A fieldOfView of 1.0 becomes the zoom tan(0.5), about 0.546.
const SvxConversionCase kConversions[] = {
    {"RotationAngleInDegrees", "Transform { rotation 0 1 0 1.5708 }", kOrientation, u"Angle",
     1.5708f * 57.295776f},
    {"RotationAxis", "Transform { rotation 0 0.6 0.8 1 }", kOrientation, u"az", 0.8f},
    {"CylinderRadiusToX", "Cylinder { radius 2 }", kScale, u"x", 2.0},
    {"CylinderRadiusToZ", "Cylinder { radius 2 }", kScale, u"z", 2.0},
    {"CylinderRadiusNotY", "Cylinder { radius 2 height 3 }", kScale, u"y", 3.0},
    {"CylinderDefaultHeightToY", "Cylinder { }", kScale, u"y", 2.0},
    {"ConeHeightToY", "Cone { height 0.5 }", kScale, u"y", 0.5},
    {"CylinderTopSwitchedOff", "Cylinder { top FALSE }", kCylinder, u"TopMaterial", -1, true},
    {"CylinderSideStaysOn", "Cylinder { top FALSE bottom FALSE }", kCylinder, u"SideMaterial", 0, true},
    {"CylinderBottomOffThenOn", "Cylinder { bottom FALSE bottom TRUE }", kCylinder, u"BottomMaterial", 0,
     true},
    {"ConeSideSwitchedOff", "Cone { side FALSE }", kCone, u"SideMaterial", -1, true},
    {"ConeBottomSwitchedOff", "Cone { bottom FALSE }", kCone, u"BottomMaterial", -1, true},
    {"TransformScale", "Transform { scale 1 2 3 }", kVRMLScale, u"z", 3.0},
    {"ScaleOrientationAngleInDegrees", "Transform { scaleOrientation 0 0 1 0.5 }", kVRMLScale, u"Angle",
     0.5f * 57.295776f},
    {"FaceSetCreaseAngleInDegrees", "IndexedFaceSet { creaseAngle 0.5 }", kFaceSet, u"CreaseAngle",
     0.5f * 57.295776f},
    {"RightToLeft", "FontStyle { leftToRight FALSE }", kFontStyle, u"ReverseHorizontal", 1, true},
    {"LeftToRight", "FontStyle { }", kFontStyle, u"ReverseHorizontal", 0, true},
    {"BottomToTop", "FontStyle { topToBottom FALSE }", kFontStyle, u"ReverseVertical", 1, true},
    {"JustifyDefaultMajorBegins", "FontStyle { }", kFontStyle, u"MajorJustify", 1, true},
    {"JustifyDefaultMinorFirst", "FontStyle { }", kFontStyle, u"MinorJustify", 0, true},
    {"JustifyMajorMiddle", "FontStyle { justify [ \"MIDDLE\" \"END\" ] }", kFontStyle, u"MajorJustify", 2,
     true},
    {"JustifyMinorEnd", "FontStyle { justify [ \"MIDDLE\" \"END\" ] }", kFontStyle, u"MinorJustify", 3, true},
    {"JustifyMinorMissingIsFirst", "FontStyle { justify \"END\" }", kFontStyle, u"MinorJustify", 0, true},
    {"JustifyUnknownBegins", "FontStyle { justify [ \"LEFT\" \"UP\" ] }", kFontStyle, u"MinorJustify", 1,
     true},
    {"MaterialSpecularEntry", "Material { specularColor 1 0 0 }", kSurface, u"SpecularColor", 1, true},
    {"MaterialEmissiveEntry", "Material { }", kSurface, u"EmissiveColor", 2, true},
    {"OrientationKeyAngleInDegrees", "OrientationInterpolator { keyValue [ 0 1 0 0.5, 1 0 0 1.5 ] }",
     kOrientationInterpolator, u"KeyValue[1].Angle", 1.5f * 57.295776f},
    {"TextureCenterY", "TextureTransform { center 0.5 0.25 }", kTextureTransform, u"Center.y", 0.25},
    {"TextureAngleInDegrees", "TextureTransform { rotation 0.5 }", kTextureTransform, u"Angle",
     0.5f * 57.295776f},
    {"TextureScaleX", "TextureTransform { scale 2 3 }", kTextureTransform, u"Scale.x", 2.0},
    {"TextureTranslationY", "TextureTransform { translation 2 3 }", kTextureTransform, u"Translate.y", 3.0},
    {"OrientationKeyCount", "OrientationInterpolator { keyValue [ 0 1 0 0.5, 1 0 0 1.5 ] }",
     kOrientationInterpolator, u"NumKeyValues", 2, true},
    {"ConeBottomRadiusToZ", "Cone { bottomRadius 0.5 }", kScale, u"z", 0.5},
    {"SphereRadiusToY", "Sphere { radius 3 }", kScale, u"y", 3.0},
    {"BeamWidthInDegrees", "SpotLight { beamWidth 0.5 }", kSpot, u"BeamWidth", 0.5f * 57.295776f},
    {"DirectionalLightIntensity", "DirectionalLight { intensity 0.5 }", kDirectional, u"Intensity", 0.5},
    {"PointLightDefaultIntensity", "PointLight { }", kPoint, u"Intensity", 1.0},
    {"SpotLightIntensity", "SpotLight { intensity 0.25 }", kSpot, u"Intensity", 0.25},
    {"DirectionalLightAmbientIntensity", "DirectionalLight { ambientIntensity 0.5 }", kDirectional,
     u"AmbientIntensity", 0.5},
    {"PointLightAmbientIntensity", "PointLight { ambientIntensity 0.25 }", kPoint, u"AmbientIntensity", 0.25},
    {"PointLightDefaultConstantAttenuation", "PointLight { }", kPoint, u"Attenuation[0]", 1.0},
    {"PointLightDefaultQuadraticAttenuation", "PointLight { }", kPoint, u"Attenuation[2]", 0.0},
    {"SpotLightLinearAttenuation", "SpotLight { attenuation 1 2 3 }", kSpot, u"Attenuation[1]", 2.0},
    {"SpotLightQuadraticAttenuation", "SpotLight { attenuation 1 2 3 }", kSpot, u"Attenuation[2]", 3.0},
    {"CutOffAngleInDegrees", "SpotLight { cutOffAngle 0.25 }", kSpot, u"CutoffAngle", 0.25f * 57.295776f},
    {"FieldOfViewZoom", "Viewpoint { fieldOfView 1.0 }", kCamera, u"Zoom", std::tan(0.5f)},
    {"FieldOfViewInitialZoom", "Viewpoint { fieldOfView 1.0 }", kCamera, u"Initial.Zoom", std::tan(0.5f)},
    {"PositionX", "Viewpoint { position 1 2 3 }", kCamera, u"x", 1.0},
    {"PositionZ", "Viewpoint { position 1 2 3 }", kCamera, u"z", 3.0},
    {"PositionInitialY", "Viewpoint { position 1 2 3 }", kCamera, u"Initial.y", 2.0},
    {"NavigationFirstType", "NavigationInfo { type [ \"FLY\" \"WALK\" ] }", kNavigation, u"MoveType", 2,
     true},
    {"NavigationFirstKnownType", "NavigationInfo { type [ \"HOVER\" \"EXAMINE\" ] }", kNavigation,
     u"MoveType", 3, true},
    {"NavigationDefaultType", "NavigationInfo { }", kNavigation, u"MoveType", 1, true},
    {"FogExponential", "Fog { fogType \"EXPONENTIAL\" }", kFog, u"FogType", 1, true},
    {"FogLinearAfterExponential", "Fog { fogType \"EXPONENTIAL\" fogType \"LINEAR\" }", kFog, u"FogType", 0,
     true},
    {"FogUnknownNameChangesNothing", "Fog { fogType \"EXPONENTIAL\" fogType \"SMOKE\" }", kFog, u"FogType", 1,
     true},
};

// Joins the adapter fixture with the row type, so that a TEST_P body has both the world-reading
// helpers and GetParam.
class VRMLAdapterConversion : public VRMLAdapterTest, public ::testing::WithParamInterface<SvxConversionCase>
{
};

// Runs once for each row. Rows with empty braces matter as much as the others: they show that a
// field's default reaches the attribute too, such as the height 2 of "Cylinder { }", although the
// file never mentions it.
TEST_P(VRMLAdapterConversion, TheValueReachesTheAttributeInItsTerms)
{
    const SvxConversionCase& c = GetParam();
    const SvxParsed parsed = Read("DEF n " + c.strNode + "\n");
    // NumberOf yields NaN when the node has no such attribute, and NaN equals nothing, so a row
    // whose attribute was never made fails here rather than passing by chance.
    EXPECT_FLOAT_EQ(NumberOf(parsed.Find(u"n"), c.pszDescription, c.pszProperty, c.fInt), c.dExpected);
}

// The row's pszName becomes part of the test's name. Google Test accepts letters, digits and
// underscores there and wants no name twice, so new rows need a unique name without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, VRMLAdapterConversion, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The table covers values read from a file; this covers one that arrives as an event once the
// world stands. The angle 0.5 must be converted on this path as well, to about 28.65 degrees.
TEST_F(VRMLAdapterTest, ARotationSentLaterTurnsTheTransform)
{
    const SvxParsed parsed = Read("DEF n Transform { }\n");
    CvxEntity* pN = parsed.Find(u"n");
    // The four numbers are the axis x, y, z and then the angle in radians, in the order the file
    // format writes them.
    SvxVRMLSFRotation rotation(
        new CvxObjectStruct<SvxVRMLSFRotationStruct>(SvxVRMLSFRotationStruct{1.0f, 0.0f, 0.0f, 0.5f}));
    // The rotation is an exposedField, so it can be set through its implied eventIn
    // "set_rotation". FindEventIn is used for that name, where Send uses FindEvent with the
    // field's own name.
    EventsOf(pN)->FindEventIn(CvxString(u"set_rotation"))->SetValue(&rotation, 4, 1.0, pN->World(), 0, 0);
    EXPECT_FLOAT_EQ(NumberOf(pN, kOrientation, u"ax", false), 1.0);
    EXPECT_FLOAT_EQ(NumberOf(pN, kOrientation, u"Angle", false), 0.5f * 57.295776f);
}

// A nested list must stay with its own parent: c is written inside b, so it belongs to b and does
// not appear among t's children, which are a, b and d in the order of the file.
TEST_F(VRMLAdapterTest, ChildrenOfTheFileAreLinkedInOrder)
{
    const SvxParsed parsed = Read("DEF t Transform { children [ DEF a Shape { } DEF b Group { children "
                                  "DEF c Transform { } } DEF d Billboard { } ] }\n");
    // Stops the test if the reader complained, since links made from a file that was only partly
    // understood would prove nothing about the adapter.
    ASSERT_TRUE(parsed.messages.empty());
    CvxEntity* pT = parsed.Find(u"t");
    EXPECT_EQ(Children(pT),
              (std::vector<CvxEntity*>{parsed.Find(u"a"), parsed.Find(u"b"), parsed.Find(u"d")}));
    EXPECT_EQ(Children(parsed.Find(u"b")), std::vector<CvxEntity*>{parsed.Find(u"c")});
    // A node written at the top level of the file hangs below the root named SCENE_ROOT. That root
    // counts as a parent, which is why t has exactly one here and why later tests see one more
    // parent for nodes that stand at the top level.
    EXPECT_EQ(Children(parsed.pWorld->pentRoot(CvxString(u"SCENE_ROOT"))), std::vector<CvxEntity*>{pT});
    EXPECT_EQ(pT->cParents(), 1);
}

// USE names the entity that DEF made and creates no copy, so both Transforms must list the same
// pointer.
TEST_F(VRMLAdapterTest, AUsedNodeIsOneEntityWithTwoParents)
{
    const SvxParsed parsed = Read("DEF t1 Transform { children DEF s Shape { } }\n"
                                  "DEF t2 Transform { children [ USE s ] }\n");
    CvxEntity* pS = parsed.Find(u"s");
    ASSERT_NE(pS, nullptr);
    EXPECT_EQ(Children(parsed.Find(u"t1")), std::vector<CvxEntity*>{pS});
    EXPECT_EQ(Children(parsed.Find(u"t2")), std::vector<CvxEntity*>{pS});
    // The two parents are t1 and t2. The Shape is defined inside t1, not at the top level, so the
    // scene root does not add a third.
    EXPECT_EQ(pS->cParents(), 2);
}

// A world with the groups g, a, b and c.
struct SvxGroups
{
    // Takes the result by value and moves it into the member, then looks the nodes up through that
    // member. A name that the text does not define is looked up just the same, so each test must
    // define all four.
    explicit SvxGroups(SvxParsed read)
        : parsed(std::move(read)), pG(parsed.Find(u"g")), pA(parsed.Find(u"a")), pB(parsed.Find(u"b")),
          pC(parsed.Find(u"c"))
    {
    }
    // Must stay the first member. Members are initialised in the order they are declared, and the
    // four pointers below are found by calling Find on this one. It also holds the world in which
    // the pointers live, so they are good no longer than this object.
    SvxParsed parsed;
    // The tests unpack this struct into five names, so its members must stay five and in this
    // order; one more member would stop those bindings from compiling.
    CvxEntity* pG;
    CvxEntity* pA;
    CvxEntity* pB;
    CvxEntity* pC;
};

// Sending [c, a] over [a, b] covers three things at once: b leaves, c arrives, and a stays but
// moves from the first place to the second.
TEST_F(VRMLAdapterTest, ANewChildrenValueReplacesTheChildren)
{
    // The binding keeps a hidden SvxGroups alive until the end of the test, and with it the world
    // that the entity pointers refer to.
    const auto [parsed, pG, pA, pB, pC] =
        SvxGroups(Read("DEF g Group { children [ DEF a Group { } DEF b Group { } ] }\nDEF c Group { }\n"));
    Send(pG, u"children", ListOf({pC, pA}));
    EXPECT_EQ(Children(pG), (std::vector<CvxEntity*>{pC, pA}));
    // b was written inside g and had no other parent, so it is left with none. The entity itself
    // is still in the world, which is why it can be asked.
    EXPECT_EQ(pB->cParents(), 0);
    EXPECT_EQ(pC->cParents(), 2) << "c stays at the top of the scene as well";
}

// The eventIns edit the present list, unlike a new "children" value, which replaces it. Nodes not
// named in the sent list must keep their places.
TEST_F(VRMLAdapterTest, AddChildrenAndRemoveChildrenChangeOnlyWhatTheyName)
{
    const auto [parsed, pG, pA, pB, pC] =
        SvxGroups(Read("DEF g Group { children DEF a Group { } }\nDEF b Group { }\nDEF c Group { }\n"));
    // Four entries sent to a list that holds a: b is appended, a is already a child and keeps its
    // first place, c is appended, and the second b is dropped. The result is a, b, c.
    Send(pG, u"addChildren", ListOf({pB, pA, pC, pB}));
    EXPECT_EQ(Children(pG), (std::vector<CvxEntity*>{pA, pB, pC})) << "a node is a child once";
    Send(pG, u"removeChildren", ListOf({pA, pC}));
    EXPECT_EQ(Children(pG), std::vector<CvxEntity*>{pB});
    // c was taken out by the send before, so this names a node that is no child of g. It must
    // change nothing, and in particular leave b alone.
    Send(pG, u"removeChildren", ListOf({pC}));
    EXPECT_EQ(Children(pG), std::vector<CvxEntity*>{pB});
}

// A cycle in the node graph would keep a depth-first walk from ending, so a link that would close
// one has to be refused. h is already a child of g, so g and h are both unfit as children of h.
TEST_F(VRMLAdapterTest, ANodeIsNeverLinkedBelowItself)
{
    const SvxParsed parsed = Read("DEF g Group { children DEF h Group { } }\n");
    CvxEntity* pG = parsed.Find(u"g");
    CvxEntity* pH = parsed.Find(u"h");
    Send(pH, u"addChildren", ListOf({pG, pH}));
    EXPECT_TRUE(Children(pH).empty());
    // The same refusal on the other path: replacing the whole list must check for cycles just as
    // adding to it does.
    Send(pH, u"children", ListOf({pG}));
    EXPECT_TRUE(Children(pH).empty());
    // Refusing the new link must not disturb the one that was there.
    EXPECT_EQ(Children(pG), std::vector<CvxEntity*>{pH});
}

// Each case starts from g with the children a and b and sends a whole new "children" value. The
// expected list keeps the first appearance of each node: [b, a, b] gives b, a.
TEST_F(VRMLAdapterTest, AChildrenValueOfTheSameNodesInAnotherOrderOrWithRepeatsLinksEachOnceInItsOrder)
{
    struct Case
    {
        const char* pszCase;
        // The numbers index apNodes below: aiSent is the value as sent, repeats included, and
        // aiChildren the children that must result.
        std::vector<int> aiSent, aiChildren; // 0 a, 1 b, 2 c
    };
    const Case aCases[] = {
        {"the same", {0, 1}, {0, 1}},       {"turned round", {1, 0}, {1, 0}},
        {"a repeat", {0, 0, 1}, {0, 1}},    {"a repeat out of order", {1, 0, 1}, {1, 0}},
        {"one more", {0, 1, 2}, {0, 1, 2}}, {"one fewer", {1}, {1}},
    };
    for (const Case& c : aCases)
    {
        // A fresh world for each case, because the send changes the children and the next case
        // counts on starting from a and b again.
        const auto [parsed, pG, pA, pB, pC] = SvxGroups(
            Read("DEF g Group { children [ DEF a Group { } DEF b Group { } ] }\nDEF c Group { }\n"));
        // The order a, b, c gives the numbers in the table their meaning and must match it.
        CvxEntity* const apNodes[] = {pA, pB, pC};
        CvxNodeList list;
        for (const int i : c.aiSent)
            list.Mutable()[list.Count()] = apNodes[i]->EntityID();
        Send(pG, u"children", list);
        std::vector<CvxEntity*> apExpected;
        for (const int i : c.aiChildren)
            apExpected.push_back(apNodes[i]);
        EXPECT_EQ(Children(pG), apExpected) << c.pszCase;
        // A repeat in the value must not leave a second link to the same parent. The bound is "at
        // most one" because a has no parent left in the case "one fewer". c is not checked: it
        // also stands at the top of the scene, so being g's child gives it two.
        for (CvxEntity* pNode : {pA, pB})
            EXPECT_LE(pNode->cParents(), 1) << c.pszCase;
    }
}

// Depth is the point here: reading, linking and the search for a cycle all have to manage 2000
// levels. The test builds one chain, walks down it, and then tries to hang its top below its
// bottom.
TEST_F(VRMLAdapterTest, TwoThousandNestedTransformsAreOneChainThatRefusesALinkBackToItsTop)
{
    constexpr int kLevels = 2000;
    std::string strBody = "DEF top ";
    // The first Transform gets the prefix "DEF top " from the line above and the last one gets
    // "DEF bottom". With a single level both names would fall on one node, so kLevels has to be at
    // least 2.
    for (int i = 0; i < kLevels; ++i)
        strBody += i + 1 == kLevels ? "DEF bottom Transform { children [ " : "Transform { children [ ";
    strBody += "Shape { geometry Box { } }";
    // Every level opened a bracket and a brace, so each is closed by both, the bracket first.
    for (int i = 0; i < kLevels; ++i)
        strBody += " ] }";
    const SvxParsed parsed = Read(strBody + "\n");
    ASSERT_TRUE(parsed.messages.empty());
    CvxEntity* pTop = parsed.Find(u"top");
    CvxEntity* pBottom = parsed.Find(u"bottom");
    ASSERT_NE(pTop, nullptr);
    int cLevels = 0;
    CvxEntity* pLevel = pTop;
    // Steps from parent to child until the bottom is reached. The null check ends the walk if the
    // bottom was not found or the chain breaks off; the count after the loop then tells.
    for (; pLevel != pBottom && pLevel != nullptr; ++cLevels)
    {
        const std::vector<CvxEntity*> apChildren = Children(pLevel);
        // Besides checking that the chain does not branch, this guards the access to element 0 in
        // the lines below.
        ASSERT_EQ(apChildren.size(), 1u) << "level " << cLevels;
        EXPECT_EQ(apChildren[0]->cParents(), 1) << "level " << cLevels;
        pLevel = apChildren[0];
    }
    // The loop counts steps, not nodes: from the first of 2000 nodes to the last it takes 1999,
    // hence the one added.
    EXPECT_EQ(cLevels + 1, kLevels);
    // The top is an ancestor of the bottom two thousand links up: linking it below closes a cycle.
    Send(pBottom, u"addChildren", ListOf({pTop}));
    EXPECT_EQ(Children(pBottom).size(), 1u) << "only its Shape";
    EXPECT_EQ(pTop->cParents(), 1);
}

// A Shape has two single-node fields rather than a list, and each has its own place among the
// children: appearance first, then geometry. The text gives them the other way round to show that
// arrival order does not decide.
TEST_F(VRMLAdapterTest, AShapeHoldsItsAppearanceAndGeometryInTheirPlaces)
{
    const SvxParsed parsed = Read("DEF s Shape { geometry DEF b Box { } appearance DEF a Appearance { } }\n"
                                  "DEF c Sphere { }\n");
    CvxEntity* pS = parsed.Find(u"s");
    CvxEntity* pA = parsed.Find(u"a");
    CvxEntity* pB = parsed.Find(u"b");
    CvxEntity* pC = parsed.Find(u"c");
    EXPECT_EQ(Children(pS), (std::vector<CvxEntity*>{pA, pB})) << "field order, whatever the file's order";

    CvxVRMLEvent* pGeometry = EventsOf(pS)->FindEvent(CvxString(u"geometry"));
    SvxVRMLSFNode id = pC->EntityID();
    // Replacing the geometry must swap the node in its own place and leave the appearance
    // untouched. b had the Shape as its one parent and is left with none.
    pGeometry->SetValue(&id, VRMLValueSize(evxSFNode), 1.0, pS->World(), 0, 0);
    EXPECT_EQ(Children(pS), (std::vector<CvxEntity*>{pA, pC}));
    EXPECT_EQ(pB->cParents(), 0);

    // A default-made SFNode value names no node, as NULL does in a file. Sending it empties the
    // geometry's place, and the later time 2.0 follows the 1.0 of the send before.
    id = SvxVRMLSFNode();
    pGeometry->SetValue(&id, VRMLValueSize(evxSFNode), 2.0, pS->World(), 0, 0);
    EXPECT_EQ(Children(pS), std::vector<CvxEntity*>{pA});
    EXPECT_EQ(pC->cParents(), 1) << "only the scene root holds c now";
}

// whichChoice counts from zero, so 1 selects b. The fields reach the adapter one after the other:
// when whichChoice comes first there is no choice list yet to select from, so the selection has to
// be made again when the list arrives.
TEST_F(VRMLAdapterTest, ASwitchShowsItsChoiceWhicheverFieldComesFirst)
{
    for (const char* pszBody :
         {"DEF s Switch { whichChoice 1 choice [ DEF a Group { } DEF b Group { } ] }\n",
          "DEF s Switch { choice [ DEF a Group { } DEF b Group { } ] whichChoice 1 }\n"})
    {
        SCOPED_TRACE(pszBody);
        const SvxParsed parsed = Read(pszBody);
        EXPECT_EQ(Children(parsed.Find(u"s")), std::vector<CvxEntity*>{parsed.Find(u"b")});
    }
}

// The body's first node is a Group, but the instance must report the PROTO's own name. Code that
// looks at strNodeType therefore sees "Lamp" and not the type of the node inside.
TEST_F(VRMLAdapterTest, APROTOInstanceHasThePROTOsNameAsItsNodeType)
{
    const SvxParsed parsed = Read("PROTO Lamp [ ] { Group { } }\nDEF l Lamp { }\n");
    ASSERT_NE(EventsOf(parsed.Find(u"l")), nullptr);
    EXPECT_EQ(EventsOf(parsed.Find(u"l"))->strNodeType().Latin1(), "Lamp");
}

// Here the fields and the links are made to disagree on purpose, and the message must bring the
// links back in line with the fields.
TEST_F(VRMLAdapterTest, NodeCompleteLinksAgainWhatTheChildrenSay)
{
    // The symbol is looked up by its name together with its signature. It has to be registered
    // before this point, or the assertion below ends the test.
    const CvxRegistrySymbol* pComplete =
        CvxRegistrySymbol::Find(CvxString(u"_node_complete"), CvxString(u"()v"));
    ASSERT_NE(pComplete, nullptr);
    const SvxParsed parsed = Read("DEF g Group { children [ DEF a Group { } DEF b Group { } ] }\n");
    CvxEntity* pG = parsed.Find(u"g");
    CvxEntity* pA = parsed.Find(u"a");
    CvxEntity* pB = parsed.Find(u"b");
    // Breaks the link directly on the entities. The "children" field is not touched and still
    // names a, which is the state the message has to repair.
    pA->UnLink(pG);
    // The first pass links a again, and in front of b, as the field says. The second finds nothing
    // to repair and must not add another link, which the parent count of 1 shows.
    for (int i = 0; i < 2; ++i)
    {
        pG->ExecuteAll(pComplete->ID(), nullptr, 0, 0.0);
        EXPECT_EQ(Children(pG), (std::vector<CvxEntity*>{pA, pB}));
        EXPECT_EQ(pA->cParents(), 1);
    }

    const SvxParsed shape = Read("DEF s Shape { geometry DEF b Box { } }\n");
    CvxEntity* pS = shape.Find(u"s");
    CvxEntity* pBox = shape.Find(u"b");
    // The same for a single-node field: the geometry is unlinked behind the Shape's back and must
    // return.
    pBox->UnLink(pS);
    pS->ExecuteAll(pComplete->ID(), nullptr, 0, 0.0);
    EXPECT_EQ(Children(pS), std::vector<CvxEntity*>{pBox});
}

// The browser of the loaded vrmlnodes module, showing the world until the end of the scope.
class CvxShownWorld
{
public:
    // The cast to a reference throws if the loaded module is not of this class, so a wrong module
    // stops the test at once. Binding the world here is what lets the nodes' bind events and the
    // frame steps below meet a browser that knows the world.
    explicit CvxShownWorld(CvxWorld& world)
        : m_pBrowser(dynamic_cast<CvxModuleVRMLNodes&>(*pVRMLNodesModule()).pBrowser())
    {
        m_pBrowser->BindWorld(&world);
    }
    // Unbinds so that the module's browser, which outlives the test, keeps no pointer to a world
    // about to go. For this the object must be declared after the world it shows, since locals are
    // destroyed in reverse order. It binds null and not whatever was bound before, so two of these
    // must not overlap.
    ~CvxShownWorld() { m_pBrowser->BindWorld(nullptr); }
    CvxVRMLBrowser& Browser() const { return *m_pBrowser; }

private:
    // Borrowed from the module and not deleted here.
    CvxVRMLBrowser* m_pBrowser;
};

// v1 lies deeper than v2 but comes first in a depth-first walk, so it wins over the shallower v2.
// The Viewpoint and the Fog in the PROTO stand even earlier in the text, yet they belong to a
// definition and not to the scene, and must be passed over.
TEST_F(VRMLAdapterTest, TheFirstBindableNodesDepthFirstAreBound)
{
    const SvxParsed parsed = Read("PROTO P [ ] { Group { children [ Viewpoint { } Fog { } ] } }\n"
                                  "Group { children [ Transform { children DEF v1 Viewpoint { } }\n"
                                  "  DEF v2 Viewpoint { } DEF f Fog { } ] }\n"
                                  "DEF n NavigationInfo { }\nDEF n2 NavigationInfo { }\n");
    const CvxShownWorld shown(*parsed.pWorld);
    shown.Browser().BindFirstNodes(*parsed.pWorld);
    EXPECT_EQ(shown.Browser().idViewpoint(), parsed.Find(u"v1")->EntityID());
    EXPECT_EQ(shown.Browser().idFog(), parsed.Find(u"f")->EntityID());
    EXPECT_EQ(shown.Browser().idNavigation(), parsed.Find(u"n")->EntityID());
    // With no Background in the scene the browser reports an empty ID; having nothing to bind is a
    // normal outcome.
    EXPECT_EQ(shown.Browser().idBackground(), CvxEntityID());
}

// Follows the bind stack of the VRML standard: binding v2 puts it on top of v1, and unbinding it
// brings v1 back rather than leaving the scene without a viewpoint.
TEST_F(VRMLAdapterTest, SetBindBindsAndUnbindsTheNode)
{
    const SvxParsed parsed = Read("DEF v1 Viewpoint { }\nDEF v2 Viewpoint { }\nDEF b Background { }\n");
    const CvxShownWorld shown(*parsed.pWorld);
    // Binds v1 and b as the first of their kinds. The steps below rely on this: v1 is what v2
    // gives way to, and b is already bound when it is sent FALSE.
    shown.Browser().BindFirstNodes(*parsed.pWorld);
    CvxEntity* pV2 = parsed.Find(u"v2");
    // Sends TRUE or FALSE to the node's "set_bind". The callers pass rising times, 1 to 3, as
    // events in a running scene would have.
    const auto send = [](CvxEntity* pNode, int32_t fBind, double dTime)
    {
        SvxVRMLSFBool value{fBind};
        EventsOf(pNode)
            ->FindEventIn(CvxString(u"set_bind"))
            ->SetValue(&value, 4, dTime, pNode->World(), 0, 0);
    };
    send(pV2, 1, 1.0);
    EXPECT_EQ(shown.Browser().idViewpoint(), pV2->EntityID());
    send(pV2, 0, 2.0);
    EXPECT_EQ(shown.Browser().idViewpoint(), parsed.Find(u"v1")->EntityID());
    // b is the sole Background, so nothing lies below it and unbinding leaves an empty ID.
    send(parsed.Find(u"b"), 0, 3.0);
    EXPECT_EQ(shown.Browser().idBackground(), CvxEntityID());
}

// The world's one Viewpoint is inside a definition that is never instantiated, so there is no
// viewpoint to bind at all. A walk that strayed into the definitions would find it.
TEST_F(VRMLAdapterTest, ANodeOfAPROTODefinitionIsNeverBound)
{
    const SvxParsed parsed = Read("PROTO P [ ] { Viewpoint { } }\nGroup { }\n");
    const CvxShownWorld shown(*parsed.pWorld);
    shown.Browser().BindFirstNodes(*parsed.pWorld);
    EXPECT_EQ(shown.Browser().idViewpoint(), CvxEntityID());
}

// Unlike the tests above, this one never calls BindFirstNodes: binding has to happen as part of
// loading into a world that the browser already shows.
TEST_F(VRMLAdapterTest, LoadingTheShownWorldBindsItsFirstViewpoint)
{
    // The process ID keeps test processes that run at the same time from writing each other's
    // file. The ending ".wrl" is needed, because the reader is chosen by the extension.
    const std::string strPath = "/tmp/vrmlreader-adapter-" + std::to_string(::getpid()) + ".wrl";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the reader opens it.
    std::ofstream(strPath) << "#VRML V2.0 utf8\nDEF v Viewpoint { }\nViewpoint { }\n";
    CvxURL url{CvxString::FromUTF8(strPath)};
    std::unique_ptr<CvxArchiveInput> pReader(
        CvxArchiveDescriptionInput::CreateFromExtension(CvxString::FromUTF8(strPath), url));
    ASSERT_NE(pReader, nullptr);
    CvxWorldPtr pWorld = NewWorld();
    // Has to come before Load. The world is still empty at this point, and it is the loading that
    // must find it shown and bind v.
    const CvxShownWorld shown(*pWorld);
    pReader->Load(*pWorld);
    // Removed before the checks that follow, so a failure there leaves no file behind.
    std::remove(strPath.c_str());
    const CvxEntity* pV = pWorld->FindEntity(pWorld->FindID(CvxString(u"v")));
    ASSERT_NE(pV, nullptr);
    EXPECT_EQ(shown.Browser().idViewpoint(), pV->EntityID());
}

// The property of the node's attribute of that description read into a value of kind V.
template <class V>
V PropertyOf(const CvxEntity* pNode, const char16_t* pszDescription, const char16_t* pszProperty, V value)
{
    // AttributeOf finds the attribute and fills this array with the path of IDs that leads to the
    // property. When it returns null the value comes back as the caller passed it in, so a caller
    // should pass one that no test expects and can then tell "not found" from a real value.
    CvxContiguousArray<int32_t> ids;
    if (CvxAttribute* pAttribute = AttributeOf(pNode, pszDescription, pszProperty, ids))
        pAttribute->GetPropertyValue(ids.Data(), &value);
    return value;
}

// The fallback "-" keeps an absent attribute apart from an empty text. The row ImageTextureNoURL
// expects "", which would also pass for a node without a colour map if the fallback were empty.
std::string TextOf(const CvxEntity* pNode, const char16_t* pszDescription, const char16_t* pszProperty)
{
    return PropertyOf(pNode, pszDescription, pszProperty, CvxPropertyValueString(CvxString(u"-")))
        .String()
        .Latin1();
}

// The fallback of -99 in each coordinate lies outside the values these tests use, so a property
// that was not found shows up as a mismatch.
CvxVector3D VectorOf(const CvxEntity* pNode, const char16_t* pszDescription, const char16_t* pszProperty)
{
    return PropertyOf(pNode, pszDescription, pszProperty,
                      CvxPropertyValueVector3D(CvxVector3D(-99.0f, -99.0f, -99.0f)))
        .Vector3D();
}

// Writes the vectors into the failure message of Near, one bracket each with no separator between
// them.
std::string Shown(const std::vector<CvxVector3D>& av)
{
    std::string s;
    for (const CvxVector3D& v : av)
        s += "(" + std::to_string(v.x()) + ", " + std::to_string(v.y()) + ", " + std::to_string(v.z()) + ")";
    return s;
}

// Whether the vectors are the expected ones, each coordinate within 1e-4.
::testing::AssertionResult Near(const std::vector<CvxVector3D>& av, const std::vector<CvxVector3D>& aExpected)
{
    // The sizes are compared first, and the loop stops at the first mismatch, so neither list is
    // read past its end. A NaN coordinate makes the comparison false and counts as a miss. Two
    // empty lists are near each other.
    bool fNear = av.size() == aExpected.size();
    for (size_t i = 0; fNear && i < av.size(); ++i)
        fNear = std::fabs(av[i].x() - aExpected[i].x()) < 1e-4f &&
                std::fabs(av[i].y() - aExpected[i].y()) < 1e-4f &&
                std::fabs(av[i].z() - aExpected[i].z()) < 1e-4f;
    if (fNear)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Shown(av) << " is not " << Shown(aExpected);
}

// The text counterpart of SvxConversionCase: again the node is given without its DEF, and the
// property is read as a string.
struct SvxTextCase
{
    const char* pszName;
    std::string strNode; // a node DEF'd n
    const char16_t* pszDescription;
    const char16_t* pszProperty;
    std::string strExpected;
};

// Serves the failure report, as the operator for the number rows does.
std::ostream& operator<<(std::ostream& os, const SvxTextCase& c)
{
    return os << c.pszName;
}

constexpr const char16_t* kInline = u"Attributes/Inline/Standard";
constexpr const char16_t* kImage = u"Attributes/ColorMap/Inline";
constexpr const char16_t* kClip = u"Attributes/Updatable/AudioClip";

// For a list of URLs the first entry is what reaches the attribute, and an empty list gives an
// empty text. The font file depends on family and style together, so it must come out the same
// whichever field is set last. Unknown families are skipped in favour of the next known one: [
// FANCY, TYPEWRITER, SANS ] with ITALIC gives the oblique mono file, not the sans one. An unknown
// style falls back to plain.
const SvxTextCase kTexts[] = {
    {"InlineFirstURL", "Inline { url [ \"a.wrl\" \"b.wrl\" ] }", kInline, u"URL", "a.wrl"},
    {"ImageTextureFirstURL", "ImageTexture { url [ \"wood.png\" \"wood.jpg\" ] }", kImage, u"URL",
     "wood.png"},
    {"ImageTextureNoURL", "ImageTexture { url [ ] }", kImage, u"URL", ""},
    {"AudioClipFirstURL", "AudioClip { url \"bell.wav\" }", kClip, u"URL", "bell.wav"},
    {"ViewpointDescription", "Viewpoint { description \"Hall\" }", kCamera, u"Description", "Hall"},
    {"ViewpointInitialDescription", "Viewpoint { description \"Hall\" }", kCamera, u"Initial.Description",
     "Hall"},
    {"DefaultFont", "FontStyle { }", kFontStyle, u"FontFileName", "DejaVuSerif.ttf"},
    {"SansBold", "FontStyle { family \"SANS\" style \"BOLD\" }", kFontStyle, u"FontFileName",
     "DejaVuSans-Bold.ttf"},
    {"StyleBeforeFamily", "FontStyle { style \"BOLDITALIC\" family \"SERIF\" }", kFontStyle, u"FontFileName",
     "DejaVuSerif-BoldItalic.ttf"},
    {"FirstKnownFamily", "FontStyle { family [ \"FANCY\" \"TYPEWRITER\" \"SANS\" ] style \"ITALIC\" }",
     kFontStyle, u"FontFileName", "DejaVuSansMono-Oblique.ttf"},
    {"UnknownStyleIsPlain", "FontStyle { family \"SANS\" style \"SHADOW\" }", kFontStyle, u"FontFileName",
     "DejaVuSans.ttf"},
};

class VRMLAdapterText : public VRMLAdapterTest, public ::testing::WithParamInterface<SvxTextCase>
{
};

// The comparison is exact, and the "-" that TextOf returns for an absent attribute matches no row,
// so every row also shows that the attribute exists.
TEST_P(VRMLAdapterText, TheTextReachesTheAttribute)
{
    const SvxTextCase& c = GetParam();
    const SvxParsed parsed = Read("DEF n " + c.strNode + "\n");
    EXPECT_EQ(TextOf(parsed.Find(u"n"), c.pszDescription, c.pszProperty), c.strExpected);
}

// The names become test names, with the same demands as for the number table: unique, and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, VRMLAdapterText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Where the node's transform to its parent takes a point of its own.
CvxVector3D InParent(const CvxEntity* pNode, const CvxVector3D& v)
{
    // The point is widened to four coordinates so that the matrix can also move it: with
    // "translation 0 0 5" the results below gain 5 in z. The fourth coordinate is dropped again
    // afterwards.
    const CvxVector4D p = pNode->TransformEntityToParent(nullptr) * CvxVector4D(v);
    return CvxVector3D(p.x(), p.y(), p.z());
}

// A Transform's fields as text, a point in the node's own space, and the place where that point
// must land in its parent's space.
struct SvxPlacementCase
{
    const char* pszFields;
    CvxVector3D vLocal;
    CvxVector3D vParent;
};

// The order of the steps is: subtract the center, scale along the scale orientation, rotate, add
// the center, add the translation. Take center 1 0 0, a quarter turn about z and translation 0 0
// 5: the point (2, 0, 0) becomes (1, 0, 0), turns to (0, 1, 0), and moves to (1, 1, 0) and then
// (1, 1, 5).
TEST_F(VRMLAdapterTest, ATransformTurnsAndScalesAboutItsCenterAlongItsScaleOrientation)
{
    // The combined row traced: with center 0 1 0 the point (0, 2, 0) becomes (0, 1, 0). The x
    // scale of 3, turned onto y, makes it (0, 3, 0). Half a turn about x gives (0, -3, 0), and
    // adding the center gives (0, -2, 0). Leaving out or swapping a step would show in at least
    // one of the rows.
    const SvxPlacementCase kCases[] = {
        // The center stays where it is; the rest turns about it.
        {"center 1 0 0 rotation 0 0 1 1.5707963 translation 0 0 5", {1, 0, 0}, {1, 0, 5}},
        {"center 1 0 0 rotation 0 0 1 1.5707963 translation 0 0 5", {2, 0, 0}, {1, 1, 5}},
        {"center 1 0 0 scale 2 2 2", {0, 0, 0}, {-1, 0, 0}},
        {"center 1 0 0 scale 2 2 2", {1, 0, 0}, {1, 0, 0}},
        // The x scale acts along y when the scale orientation turns x onto y.
        {"scale 2 1 1 scaleOrientation 0 0 1 1.5707963", {0, 1, 0}, {0, 2, 0}},
        {"scale 2 1 1 scaleOrientation 0 0 1 1.5707963", {1, 0, 0}, {1, 0, 0}},
        {"center 0 1 0 scale 3 1 1 scaleOrientation 0 0 1 1.5707963 rotation 1 0 0 3.1415927",
         {0, 2, 0},
         {0, -2, 0}},
        // The fields' order does not matter.
        {"translation 0 0 5 rotation 0 0 1 1.5707963 center 1 0 0", {2, 0, 0}, {1, 1, 5}},
    };
    for (const SvxPlacementCase& c : kCases)
    {
        SCOPED_TRACE(c.pszFields);
        // Each row is read into a world of its own, so no field of one row can linger in the next.
        const SvxParsed parsed = Read(std::string("DEF t Transform { ") + c.pszFields + " }\n");
        EXPECT_TRUE(Near({InParent(parsed.Find(u"t"), c.vLocal)}, {c.vParent}));
    }
}

// Shows that a center arriving alone makes the adapter work out the placement again with the
// rotation and translation it already has.
TEST_F(VRMLAdapterTest, ACenterSentLaterMovesTheTransform)
{
    const SvxParsed parsed = Read("DEF t Transform { rotation 0 0 1 3.1415927 translation 1 0 0 }\n");
    CvxEntity* pT = parsed.Find(u"t");
    EXPECT_TRUE(Near({InParent(pT, {0, 0, 0})}, {CvxVector3D(1, 0, 0)}));
    // With the center (1, 0, 0) and half a turn about z, the origin becomes (-1, 0, 0), turns to
    // (1, 0, 0), and ends at (3, 0, 0) after the center and the translation are added. The center
    // itself does not turn and is just moved by the translation, to (2, 0, 0).
    SvxVRMLSFVec3F center(new CvxObjectVector(CvxVector3D(1, 0, 0)));
    EventsOf(pT)->FindEventIn(CvxString(u"set_center"))->SetValue(&center, 4, 1.0, pT->World(), 0, 0);
    EXPECT_TRUE(Near({InParent(pT, {0, 0, 0})}, {CvxVector3D(3, 0, 0)}));
    EXPECT_TRUE(Near({InParent(pT, {1, 0, 0})}, {CvxVector3D(2, 0, 0)}));
}

// The camera stores its direction as pan, elevation and tilt in degrees, so the axis and angle
// have to be split up. The initial values must be set along with the current ones, since both
// describe the same Viewpoint as read.
TEST_F(VRMLAdapterTest, AViewpointsOrientationTurnsTheCurrentAndTheInitialCamera)
{
    // One orientation as text, the three angles in degrees that it must give, and the direction in
    // which the camera then looks.
    struct SvxCase
    {
        const char* pszOrientation;
        double dPan, dElevation, dTilt;
        CvxVector3D vLooking;
    } const kCases[] = {
        {"0 1 0 1.5707963", 90.0, 0.0, 0.0, {-1, 0, 0}},
        {"1 0 0 -0.5", 0.0, -0.5 * 57.295776, 0.0, {0, -std::sin(0.5f), -std::cos(0.5f)}},
        {"0 0 1 0", 0.0, 0.0, 0.0, {0, 0, -1}},
    };
    for (const SvxCase& c : kCases)
    {
        SCOPED_TRACE(c.pszOrientation);
        const SvxParsed parsed =
            Read(std::string("DEF v Viewpoint { orientation ") + c.pszOrientation + " }\n");
        const CvxEntity* pV = parsed.Find(u"v");
        EXPECT_NEAR(NumberOf(pV, kCamera, u"Pan", false), c.dPan, 1e-3);
        EXPECT_NEAR(NumberOf(pV, kCamera, u"Initial.Pan", false), c.dPan, 1e-3);
        EXPECT_NEAR(NumberOf(pV, kCamera, u"Elevation", false), c.dElevation, 1e-3);
        EXPECT_NEAR(NumberOf(pV, kCamera, u"Initial.Elevation", false), c.dElevation, 1e-3);
        EXPECT_NEAR(NumberOf(pV, kCamera, u"Tilt", false), c.dTilt, 1e-3);
        // Checks the angles against the matrix actually used for viewing, so that a sign error
        // made consistently in all the angles would still be found. The fallback is a default-made
        // matrix.
        const CvxMatrix mEyeToWorld =
            PropertyOf(pV, kCamera, u"InverseViewLeft", CvxPropertyValueMatrix(CvxMatrix())).Matrix();
        // An unturned Viewpoint looks along -z. The fourth coordinate is 0 because this is a
        // direction, which the camera's position must not shift. A quarter turn about y takes it
        // to -x, as the first row expects.
        const CvxVector4D vLooking = mEyeToWorld * CvxVector4D(0.0f, 0.0f, -1.0f, 0.0f);
        EXPECT_TRUE(Near({CvxVector3D(vLooking.x(), vLooking.y(), vLooking.z())}, {c.vLooking}));
    }
}

// The attribute holds the width in degrees, as the conversion table shows, while the light
// interface answers in radians. A width of 0.5 must survive the way there and back. The light d
// gives no width and stands for the default.
TEST_F(VRMLAdapterTest, ASpotLightsBeamWidthIsGivenBackInRadians)
{
    const SvxParsed parsed = Read("DEF l SpotLight { beamWidth 0.5 }\nDEF d SpotLight { }\n");
    for (const auto& [pszName, fExpected] : {std::pair{u"l", 0.5f}, std::pair{u"d", 1.570796f}})
    {
        CvxContiguousArray<int32_t> ids;
        CvxAttribute* pLight = AttributeOf(parsed.Find(pszName), kSpot, u"BeamWidth", ids);
        // Asks the attribute for its interface, the way other code reaches a light without knowing
        // its class. The assertion covers a light that offers none.
        CvxLightInterface* pInterface = CvxAttributeInterface<CvxLightInterface>::Resolve(pLight);
        ASSERT_NE(pInterface, nullptr);
        EXPECT_NEAR(pInterface->BeamWidth(nullptr), fExpected, 1e-6f);
    }
}

// The colours of the node's colour list, in order (a slot without a colour reads (-1, -1, -1)).
std::vector<CvxVector3D> ColorsOf(const CvxEntity* pNode)
{
    // Reads in two stages: the attribute yields a pointer to the component in each slot, and the
    // component yields its colour. A node without a colour list gives an empty vector, which
    // differs from a list with an unfilled slot.
    std::vector<CvxVector3D> av;
    CvxContiguousArray<int32_t> ids;
    CvxAttribute* pColors = AttributeOf(pNode, u"Attributes/Geometry/Colors/Standard", u"NumColors", ids);
    if (pColors == nullptr)
        return av;
    CvxPropertyValueInt count(0);
    pColors->GetPropertyValue(ids.Data(), &count);
    for (int32_t i = 0; i < count.Int(); ++i)
    {
        // The path goes to GetPropertyValue as a plain array ended by 0, with the slot's index in
        // the middle, so it is built again for each slot.
        const int32_t path[] = {2, i, 0};
        CvxPropertyValuePointer slot(nullptr);
        pColors->GetPropertyValue(path, &slot);
        auto* pComponent = static_cast<CvxAttributeComponent*>(slot.Pointer());
        // Preset to a value no real colour has. If the slot's pointer is null the read below is
        // skipped and this marker goes into the result, which keeps the later colours at their own
        // indices.
        CvxPropertyValueVector3D color(CvxVector3D(-1, -1, -1));
        const int32_t colorPath[] = {4, 0};
        if (pComponent != nullptr)
            pComponent->GetPropertyValue(colorPath, &color);
        av.push_back(color.Vector3D());
    }
    return av;
}

// The file names emissive before diffuse and leaves specular out. The list still runs diffuse,
// specular, emissive, with the default black in the middle, because the surface refers to its
// colours by index: 1 for specular and 2 for emissive.
TEST_F(VRMLAdapterTest, AMaterialsColoursAreItsColourListInTheOrderTheSurfaceNames)
{
    const SvxParsed parsed = Read("DEF m Material { emissiveColor 0 0 1 diffuseColor 1 0 0 }\n");
    const CvxEntity* pM = parsed.Find(u"m");
    EXPECT_TRUE(Near(ColorsOf(pM), {CvxVector3D(1, 0, 0), CvxVector3D(0, 0, 0), CvxVector3D(0, 0, 1)}));
    EXPECT_EQ(NumberOf(pM, kSurface, u"SpecularColor", true), 1);
    EXPECT_EQ(NumberOf(pM, kSurface, u"EmissiveColor", true), 2);
}

// The colours exist twice, in the Color node and as a copy in the face set that names it, and both
// must agree after reading and after a change.
TEST_F(VRMLAdapterTest, AColorNodesColoursAreItsListAndTheSetsItColours)
{
    const SvxParsed parsed = Read("DEF f IndexedFaceSet { color DEF c Color { color [ 1 0 0, 0 1 0 ] } }\n");
    const std::vector<CvxVector3D> kExpected = {CvxVector3D(1, 0, 0), CvxVector3D(0, 1, 0)};
    EXPECT_TRUE(Near(ColorsOf(parsed.Find(u"c")), kExpected));
    EXPECT_TRUE(Near(ColorsOf(parsed.Find(u"f")), kExpected));

    CvxEntity* pC = parsed.Find(u"c");
    CvxVRMLMFValue<SvxVRMLSFColor> colors;
    // Writing at index 0 of the fresh list makes it one entry long. The value sent is shorter than
    // the two colours before it, so this also checks that the face set's copy shrinks.
    colors.Mutable()[0] = SvxVRMLSFColor(new CvxObjectColor(CvxColor(0.0f, 0.0f, 1.0f)));
    EventsOf(pC)->FindEvent(CvxString(u"color"))->SetValue(&colors, 4, 1.0, pC->World(), 0, 0);
    EXPECT_TRUE(Near(ColorsOf(parsed.Find(u"f")), {CvxVector3D(0, 0, 1)}));
}

// The vectors of the node's attribute of that description: its count, then each element.
std::vector<CvxVector3D> VectorsOf(const CvxEntity* pNode, const char16_t* pszDescription,
                                   const char16_t* pszCount, const char16_t* pszElement)
{
    // Works for a list property whose element path ends in an index, such as "Vertex[0]". The path
    // is looked up once for element 0, and its last ID is then overwritten with each index in
    // turn; a path with something after the index would be changed in the wrong place.
    std::vector<CvxVector3D> av;
    CvxPropertyValueInt count(0);
    CvxContiguousArray<int32_t> ids;
    CvxAttribute* pAttribute = AttributeOf(pNode, pszDescription, pszCount, ids);
    if (pAttribute == nullptr)
        return av;
    pAttribute->GetPropertyValue(ids.Data(), &count);
    // Emptied so that the array holds nothing but the element's path after the next call. The path
    // of the count must not remain in front of it.
    ids.SetCount(0);
    AttributeOf(pNode, pszDescription, pszElement, ids);
    for (int32_t i = 0; i < count.Int(); ++i)
    {
        // The last ID of the path is the element's index. Rewriting it in place saves a lookup by
        // name for each element.
        ids.Data()[ids.Count() - 1] = i;
        CvxPropertyValueVector3D v(CvxVector3D(-99, -99, -99));
        pAttribute->GetPropertyValue(ids.Data(), &v);
        av.push_back(v.Vector3D());
    }
    return av;
}

// Reads the stored vertices straight from the attribute and asks for no facets, so it does not
// cause the geometry to be built. A node without the attribute gives an empty list.
std::vector<CvxVector3D> VerticesOf(const CvxEntity* pNode)
{
    return VectorsOf(pNode, u"Attributes/Geometry/Vertices/Simple", u"NumVertices", u"Vertex[0]");
}

// One triangle driven by a clock through an interpolator. keyValue holds six points, three for
// each of the two keys, and only the third point differs: from (0, 1, 0) to (0, 0, 2). The clock
// starts at 1 and runs for 2 seconds, so at time 2 the fraction is 0.5 and that point is at (0,
// 0.5, 1).
constexpr const char* kAnimatedFaceSet =
    "DEF s Shape { geometry DEF f IndexedFaceSet { coordIndex [ 0 1 2 -1 ]\n"
    "  coord DEF c Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } } }\n"
    "DEF i CoordinateInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 0 0, 0 1 0, 0 0 0, 1 0 0, 0 0 2 ] }\n"
    "DEF clock TimeSensor { startTime 1 cycleInterval 2 }\n"
    "ROUTE clock.fraction_changed TO i.set_fraction\n"
    "ROUTE i.value_changed TO c.set_point\n";

// The outer facet count of the node's facet interface, read as a renderer reads it before anything else of
// the node; -1 without the interface.
int32_t OuterFacetCount(const CvxEntity* pNode)
{
    // Returns -1 for a node without the interface and not 0, so that "cannot have facets" stays
    // apart from "has none". Asking for the count also has an effect: it makes the node build its
    // geometry if that is due.
    const SvxInterfaceIndexCount* pFacets = pNode->FindInterfaceType(CvxFacetInterface::Type());
    return pFacets != nullptr && pFacets->n > 0
               ? pFacets->Interface<CvxFacetInterface>(0)->NumOFacets(nullptr)
               : -1;
}

// Like VerticesOf it reads what is stored without asking for a build. Generated normals are
// therefore absent, or those of the last build, until something asks for the facets.
std::vector<CvxVector3D> NormalsOf(const CvxEntity* pNode)
{
    return VectorsOf(pNode, u"Attributes/Geometry/Normals/Simple", u"NumNormals", u"Normal[0]");
}

// Follows a value along the whole chain, from clock to interpolator to Coordinate to the copy of
// the points in the face set, and then checks that the normals derived from them are renewed too.
TEST_F(VRMLAdapterTest, AnInterpolatorRoutedToACoordinateMovesTheFaceSetAfterTheFrameStep)
{
    const SvxParsed parsed = Read(kAnimatedFaceSet);
    ASSERT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    const CvxShownWorld shown(*parsed.pWorld);
    CvxEntity* pF = parsed.Find(u"f");
    EXPECT_TRUE(Near(VerticesOf(pF), {CvxVector3D(0, 0, 0), CvxVector3D(1, 0, 0), CvxVector3D(0, 1, 0)}));
    // Reading the world built no geometry; the first reader of the facets builds it.
    EXPECT_TRUE(NormalsOf(pF).empty());
    EXPECT_EQ(OuterFacetCount(pF), 1);
    EXPECT_TRUE(Near(NormalsOf(pF), {CvxVector3D(0, 0, 1), CvxVector3D(0, 0, 1), CvxVector3D(0, 0, 1)}));
    // The step at 1.0 reaches the clock's start time; the one at 2.0 is halfway through its cycle
    // and sends the fraction 0.5 down the routes.
    StepWorldFrame(parsed.pWorld.get(), 1.0);
    StepWorldFrame(parsed.pWorld.get(), 2.0);
    EXPECT_TRUE(Near(VerticesOf(pF), {CvxVector3D(0, 0, 0), CvxVector3D(1, 0, 0), CvxVector3D(0, 0.5f, 1)}));
    // Read again, the set is built again: its generated normals are those of the tilted face.
    EXPECT_EQ(OuterFacetCount(pF), 1);
    const std::vector<CvxVector3D> avNormals = NormalsOf(pF);
    ASSERT_FALSE(avNormals.empty());
    // The edges from the first corner are (1, 0, 0) and (0, 0.5, 1). Their cross product is (0,
    // -1, 0.5), which has length sqrt(5)/2, so the unit normal is (0, -2, 1) divided by sqrt(5).
    EXPECT_TRUE(Near({avNormals[0]}, {CvxVector3D(0, -2 / std::sqrt(5.0f), 1 / std::sqrt(5.0f))}));
}

// The number of attributes the entity holds, and the number of destinations of its named event.
int32_t AttributeCount(const CvxEntity* pNode)
{
    // Walks the attributes depth first, so one that hangs below another is counted too. The tests
    // compare two counts to see whether the adapter added or removed something, which finds
    // leftovers of any kind.
    int32_t c = 0;
    for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pNode->pAllAttributes(); it.This() != nullptr;
         it.Next())
        ++c;
    return c;
}

// A node that mirrors another is told of changes as a destination of the other's event, just as a
// route is. Comparing this number before and after shows whether such a watch was set or taken
// away.
int32_t DestinationCount(const CvxEntity* pNode, const char16_t* pszEvent)
{
    return EventsOf(pNode)->FindEvent(CvxString(pszEvent))->cDestinations();
}

// Sets a single-node field. A null pValue sends the empty ID, which stands for NULL and clears the
// field. The caller gives the time, so a series of sends can be ordered.
void SendNode(CvxEntity* pNode, const char16_t* pszEvent, CvxEntity* pValue, double dTime)
{
    SvxVRMLSFNode id = pValue != nullptr ? pValue->EntityID() : SvxVRMLSFNode();
    EventsOf(pNode)
        ->FindEvent(CvxString(pszEvent))
        ->SetValue(&id, VRMLValueSize(evxSFNode), dTime, pNode->World(), 0, 0);
}

// Sends a complete new "point" list to a Coordinate. The list replaces the old one, so fewer or
// more points than before are allowed.
void SendPoints(CvxEntity* pNode, std::initializer_list<CvxVector3D> points, double dTime)
{
    CvxVRMLMFValue<SvxVRMLSFVec3F> value;
    for (const CvxVector3D& v : points)
        value.Mutable()[value.Count()] = SvxVRMLSFVec3F(new CvxObjectVector(v));
    EventsOf(pNode)->FindEvent(CvxString(u"point"))->SetValue(&value, 4, dTime, pNode->World(), 0, 0);
}

// Goes through the life of a mirrored sub-node: named, replaced, changed, removed. After each step
// it checks the copied vertices as well as the leftovers, meaning attributes on the face set and
// watches on the Coordinates.
TEST_F(VRMLAdapterTest, ASubNodeReplacedOrRemovedIsMirroredNoLongerAndNothingStays)
{
    const SvxParsed parsed =
        Read("DEF s Shape { geometry DEF f IndexedFaceSet { coordIndex [ 0 1 2 ] } }\n"
             "DEF c1 Coordinate { point [ 0 0 1 ] }\nDEF c2 Coordinate { point [ 0 0 2 ] }\n");
    CvxEntity* pS = parsed.Find(u"s");
    CvxEntity* pF = parsed.Find(u"f");
    CvxEntity* pC1 = parsed.Find(u"c1");
    CvxEntity* pC2 = parsed.Find(u"c2");
    // Taken while the face set names no Coordinate, so this is the state to which removing the
    // last one must return.
    const int32_t cAttributes = AttributeCount(pF);
    // Counted on c1 but later used for c2 as well. Both are plain Coordinates at the top level
    // with nothing watching them yet.
    const int32_t cDestinations = DestinationCount(pC1, u"point");

    SendNode(pF, u"coord", pC1, 1.0);
    EXPECT_TRUE(Near(VerticesOf(pF), {CvxVector3D(0, 0, 1)}));
    EXPECT_EQ(AttributeCount(pF), cAttributes + 1) << "the vertices are made on first use";
    SendNode(pF, u"coord", pC2, 2.0);
    EXPECT_TRUE(Near(VerticesOf(pF), {CvxVector3D(0, 0, 2)}));
    EXPECT_EQ(DestinationCount(pC1, u"point"), cDestinations) << "c1 is watched no longer";
    // c1 was replaced, so its later changes must not reach the face set. This tests by effect what
    // the destination count above tests by number.
    SendPoints(pC1, {CvxVector3D(5, 5, 5)}, 3.0);
    EXPECT_TRUE(Near(VerticesOf(pF), {CvxVector3D(0, 0, 2)}));
    SendPoints(pC2, {CvxVector3D(7, 0, 0), CvxVector3D(8, 0, 0)}, 4.0);
    EXPECT_TRUE(Near(VerticesOf(pF), {CvxVector3D(7, 0, 0), CvxVector3D(8, 0, 0)}));

    // Clearing the field must undo everything that setting it did: the copied vertices, the
    // attribute that held them, and the watch on c2.
    SendNode(pF, u"coord", nullptr, 5.0);
    EXPECT_TRUE(VerticesOf(pF).empty());
    EXPECT_EQ(AttributeCount(pF), cAttributes) << "the vertices the adapter made are gone";
    EXPECT_EQ(DestinationCount(pC2, u"point"), cDestinations);

    // f is defined inside the Shape and has no other parent, so clearing the geometry leaves it
    // with none.
    SendNode(pS, u"geometry", nullptr, 6.0);
    EXPECT_TRUE(Children(pS).empty());
    EXPECT_EQ(pF->cParents(), 0);
}

// The two sets differ in kind, one of faces and one of lines, and share one Coordinate. Each needs
// a watch of its own, because a change at c has to reach both copies.
TEST_F(VRMLAdapterTest, AUsedCoordinateFeedsEverySetThatNamesIt)
{
    const SvxParsed parsed = Read("DEF f1 IndexedFaceSet { coord DEF c Coordinate { point [ 1 2 3 ] } }\n"
                                  "DEF f2 IndexedLineSet { coord USE c }\n");
    SendPoints(parsed.Find(u"c"), {CvxVector3D(4, 5, 6)}, 1.0);
    for (const char16_t* pszSet : {u"f1", u"f2"})
        EXPECT_TRUE(Near(VerticesOf(parsed.Find(pszSet)), {CvxVector3D(4, 5, 6)}));
}

TEST_F(VRMLAdapterTest, TheBoxUnderARotatedTransformSavesAndReadsBackAsItWasRead)
{
    const SvxParsed parsed = Read("DEF t Transform { rotation 0 1 0 1.5708 translation 1 2 3\n"
                                  "  children [ DEF s Shape { geometry DEF b Box { size 2 1 1 } } ] }\n");
    // The same checks run on the world as read and on the world loaded from its saved form. What
    // is right before saving and wrong after it is thereby a fault of the round trip alone.
    const auto check = [](CvxWorld& world)
    {
        const CvxEntity* pT = world.FindEntity(world.FindID(CvxString(u"t")));
        const CvxEntity* pS = world.FindEntity(world.FindID(CvxString(u"s")));
        const CvxEntity* pB = world.FindEntity(world.FindID(CvxString(u"b")));
        // A failed assertion inside a lambda leaves the lambda, not the test, so the second check
        // still runs if the first one stops here.
        ASSERT_NE(pT, nullptr);
        // The file's 1.5708 is a rounded quarter turn and gives about 90.0002 degrees; the
        // tolerance of 1e-3 takes that in.
        EXPECT_NEAR(NumberOf(pT, kOrientation, u"Angle", false), 90.0, 1e-3);
        EXPECT_EQ(VectorOf(pT, u"Attributes/Transform/Position/Standard", u"Position"), CvxVector3D(1, 2, 3));
        EXPECT_EQ(Children(pT), std::vector<CvxEntity*>{const_cast<CvxEntity*>(pS)});
        EXPECT_EQ(Children(pS), std::vector<CvxEntity*>{const_cast<CvxEntity*>(pB)});
        // A Box has no size property of its own in this check: its size 2 1 1 is found as the
        // node's scale.
        EXPECT_EQ(VectorOf(pB, kScale, u"Current"), CvxVector3D(2, 1, 1));
    };
    check(*parsed.pWorld);
    // The second argument tells Load whether the bytes are binary, so it has to agree with the
    // form given to Save.
    CvxWorldPtr pRead = Load(Save(*parsed.pWorld, EvxForm::Text), false);
    check(*pRead);
}

// What a renderer draws of the node: each outer facet's corners, with the position and the normal of each,
// through the interfaces of the node's entity; the facets are built on this first ask, as drawing builds
// them.
std::string Drawn(const CvxEntity* pNode)
{
    // Turns the drawing into one string, so that two worlds can be compared with a single equality
    // and a failure shows both in full. The tests also search the string: "no " marks a node that
    // cannot be drawn, and ")/(" a corner that has a normal.
    const SvxInterfaceIndexCount* pFacetInterfaces = pNode->FindInterfaceType(CvxFacetInterface::Type());
    if (pFacetInterfaces == nullptr || pFacetInterfaces->n == 0)
        return "no facets";
    CvxFacetInterface* pFacets = pFacetInterfaces->Interface<CvxFacetInterface>(0);
    // The build may give the entity siblings, which renews its interface tables: they are looked up after.
    const int32_t cFacets = pFacets->NumOFacets(nullptr);
    const SvxInterfaceIndexCount* pVertexInterfaces = pNode->FindInterfaceType(CvxVertexInterface::Type());
    if (pVertexInterfaces == nullptr || pVertexInterfaces->n == 0)
        return "no vertices";
    const CvxContiguousArray<CvxVector3D>& avecVertices =
        pVertexInterfaces->Interface<CvxVertexInterface>(0)->Vertices(nullptr);
    const SvxInterfaceIndexCount* pNormalInterfaces = pNode->FindInterfaceType(CvxNormalInterface::Type());
    // Normals are optional: without the interface the pointer stays null and every corner shows
    // "-" for its normal. The vertices are handed in, since the normals are asked for in relation
    // to them.
    const CvxContiguousArray<CvxVector3D>* pavecNormals =
        pNormalInterfaces != nullptr && pNormalInterfaces->n > 0
            ? &pNormalInterfaces->Interface<CvxNormalInterface>(0)->Normals(avecVertices, nullptr)
            : nullptr;
    // Formats one corner's vector. A list or index array that is null, or an index outside the
    // list, gives "-" instead of an access out of bounds. Four decimals hide rounding too small to
    // matter and keep the strings comparable.
    const auto shown = [](const CvxContiguousArray<CvxVector3D>* pav, const int32_t* pai, int32_t i)
    {
        if (pav == nullptr || pai == nullptr || pai[i] < 0 || pai[i] >= pav->Count())
            return std::string("-");
        const CvxVector3D& v = (*pav)[pai[i]];
        char ac[64];
        std::snprintf(ac, sizeof ac, "(%.4f %.4f %.4f)", v.x(), v.y(), v.z());
        return std::string(ac);
    };
    std::string str = std::to_string(cFacets) + " facets:";
    for (int32_t h = 0; h < cFacets; ++h)
    {
        // The two index arrays run side by side: entry i of each belongs to corner i of facet h,
        // one pointing into the vertices and the other into the normals. That is how a single
        // point can have a different normal in each facet that uses it.
        const int32_t* paiVertices = pFacets->OVertices(h, nullptr);
        const int32_t* paiNormals = pFacets->ONormals(h, nullptr);
        str += "\n";
        for (int32_t i = 0; i < pFacets->NumOVertices(h, nullptr); ++i)
            str += " " + shown(&avecVertices, paiVertices, i) + "/" + shown(pavecNormals, paiNormals, i);
    }
    return str;
}

// Saving after drawing is the hard case, because by then the node holds generated data beside what
// the file said. The saved world must contain the latter and generate the former again, with the
// same drawing as a result.
TEST_F(VRMLAdapterTest, AWorldSavedAfterItsGeometryWasBuiltReadsBackAsItWasRead)
{
    // Geometry whose generated normals go one to a facet corner (a crease between its faces), which a file
    // holding them as supplied would make one to a point; and a set whose normals are supplied.
    struct Case
    {
        const char* pszCase;
        const char* pszGeometry;
    };
    const Case aCases[] = {
        {"creased face set",
         "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 0 -1, 1 0 -1 ] }\n"
         "  coordIndex [ 0 1 2 3 -1, 4 5 1 0 -1 ] creaseAngle 0.1 }"},
        {"creased grid", "ElevationGrid { xDimension 3 zDimension 3 creaseAngle 0.2\n"
                         "  height [ 0 0.5 0, 0.2 1 0.1, 0 0.3 0 ] }"},
        {"supplied normals",
         "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
         "  normal Normal { vector [ 0 0 1, 0 1 0, 1 0 0, 0.6 0.8 0 ] } coordIndex [ 0 1 2 3 -1 ] }"},
    };
    for (const Case& c : aCases)
    {
        const SvxParsed parsed = Read(std::string("DEF s Shape { geometry DEF g ") + c.pszGeometry + " }\n");
        ASSERT_TRUE(parsed.messages.empty()) << c.pszCase << ": " << parsed.messages.front();
        // What the node's entity holds as read, before anything built it.
        const int32_t cAttributes = AttributeCount(parsed.Find(u"g"));
        const std::string strDrawn = Drawn(parsed.Find(u"g"));
        // Makes sure that at least one corner has a normal. Two drawings without any would compare
        // equal and say nothing about normals.
        ASSERT_NE(strDrawn.find(")/("), std::string::npos)
            << c.pszCase << " draws with normals: " << strDrawn;
        for (const EvxForm form : {EvxForm::Text, EvxForm::Binary})
        {
            const bool fBinary = form == EvxForm::Binary;
            CvxWorldPtr pRead = Load(Save(*parsed.pWorld, form), fBinary);
            const CvxEntity* pReadNode = pRead->FindEntity(pRead->FindID(CvxString(u"g")));
            ASSERT_NE(pReadNode, nullptr) << c.pszCase;
            // The count is that of the node as it was first read, although the world was saved
            // after drawing. Anything generated that slipped into the file would raise it.
            EXPECT_EQ(AttributeCount(pReadNode), cAttributes) << c.pszCase << " holds what was read";
            // Drawing the loaded node builds its geometry afresh. Equal strings mean the same
            // facets, corners, positions and normals, to four decimals.
            EXPECT_EQ(Drawn(pReadNode), strDrawn) << c.pszCase << (fBinary ? " binary" : " text");
        }
    }
}

// A world saved after drawing leaves out what its nodes generated (normals, texture coordinates, the material
// table of colours given per face), and its registry sections name none of their types either, in every
// form: a file names only the types it holds. What a file supplied is held and named.
TEST_F(VRMLAdapterTest, AWorldSavedAfterDrawingNamesOnlyTheTypesItHolds)
{
    // Narrow strings, unlike the paths above, because they are searched for in the bytes of the
    // saved file.
    const char* const kNormals = "Attributes/Geometry/Normals/Simple";
    const char* const kTexCoords = "Attributes/Geometry/TexCoords/Simple";
    const char* const kMaterials = "Attributes/Material/MaterialRef/Standard";
    const char* const kColors = "Attributes/Geometry/Colors/Standard";
    // A geometry with two lists of type paths: those that must be found in its file and those that
    // must not.
    struct Case
    {
        const char* pszCase;
        const char* pszGeometry;
        // The types the file holds and names.
        std::vector<const char*> apszHeld;
        // The types it neither holds nor names.
        std::vector<const char*> apszLeftOut;
    };
    // Colours show the distinction best. With colorPerVertex FALSE the colours are supplied and
    // must be held, while the material table made from them for drawing is generated and must be
    // left out. The last case turns normals and texture coordinates from generated into supplied,
    // so the same paths move from one list to the other.
    const Case aCases[] = {
        {"face set",
         "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 -1 "
         "] }",
         {},
         {kNormals, kTexCoords, kMaterials}},
        {"face set coloured per face",
         "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 -1 "
         "]\n"
         "  color Color { color [ 1 0 0 ] } colorPerVertex FALSE }",
         {kColors},
         {kNormals, kTexCoords, kMaterials}},
        {"line set coloured per polyline",
         "IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]\n"
         "  color Color { color [ 0 1 0 ] } colorPerVertex FALSE }",
         {kColors},
         {kMaterials}},
        {"grid",
         "ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 1 1 ] }",
         {},
         {kNormals, kTexCoords}},
        {"face set with its own normals and texture coordinates",
         "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 -1 "
         "]\n"
         "  normal Normal { vector [ 0 0 1, 0 1 0, 1 0 0, 0.6 0.8 0 ] }\n"
         "  texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } }",
         {kNormals, kTexCoords},
         {kMaterials}},
    };
    for (const Case& c : aCases)
    {
        const SvxParsed parsed = Read(std::string("DEF s Shape { geometry DEF g ") + c.pszGeometry + " }\n");
        ASSERT_TRUE(parsed.messages.empty()) << c.pszCase << ": " << parsed.messages.front();
        // Drawing comes before saving so that the generated data exists. Without this step the
        // check for types left out would pass with nothing to leave out.
        const std::string strDrawn = Drawn(parsed.Find(u"g"));
        // Drawn begins its answer with "no " when the node has no facets or no vertices; such a
        // case would not test anything.
        ASSERT_EQ(strDrawn.find("no "), std::string::npos) << c.pszCase << ": " << strDrawn;
        for (const EvxForm form : {EvxForm::Text, EvxForm::Binary, EvxForm::Release})
        {
            SCOPED_TRACE(testing::Message() << c.pszCase << ", form " << static_cast<int>(form));
            // Each form writes a type's path as its characters, one byte each.
            const std::string strFile = Save(*parsed.pWorld, form);
            // A path may occur anywhere in the file, in a registry section or with an attribute,
            // so one search covers both holding and naming.
            for (const char* pszPath : c.apszHeld)
                EXPECT_NE(strFile.find(pszPath), std::string::npos) << pszPath;
            for (const char* pszPath : c.apszLeftOut)
                EXPECT_EQ(strFile.find(pszPath), std::string::npos) << pszPath;
        }
    }
}

// These nodes are read and keep their fields, but no attribute beyond the event table is made for
// them. The count catches an adapter that starts to attach something.
TEST_F(VRMLAdapterTest, NodesWithoutBehaviourKeepTheirValuesAndCarryNothingMore)
{
    const char* const kNodes[] = {
        "CylinderSensor { maxAngle 1.5 }",   "PlaneSensor { enabled FALSE }",
        "SphereSensor { autoOffset FALSE }", "TouchSensor { enabled FALSE }",
        "VisibilitySensor { size 1 2 3 }",   "MovieTexture { speed 2 }",
        "WorldInfo { title \"t\" }",
    };
    for (const char* pszNode : kNodes)
    {
        SCOPED_TRACE(pszNode);
        const SvxParsed parsed = Read(std::string("DEF n ") + pszNode + "\n");
        const CvxEntity* pN = parsed.Find(u"n");
        ASSERT_NE(EventsOf(pN), nullptr);
        EXPECT_EQ(AttributeCount(pN), 1) << "only the event table";
    }
    const SvxParsed parsed =
        Read("DEF n CylinderSensor { maxAngle 1.5 }\nDEF c Collision { collide FALSE }\n");
    // A value is still there for scripts and routes to read even though nothing acts on it.
    EXPECT_FLOAT_EQ(ValueOf<SvxVRMLSFFloat>(parsed.Find(u"n"), u"maxAngle").m_value, 1.5f);
    // A Collision groups its children as a Group does; its collide field is kept and nothing more.
    EXPECT_EQ(ValueOf<SvxVRMLSFBool>(parsed.Find(u"c"), u"collide").m_value, 0);
    EXPECT_EQ(AttributeCount(parsed.Find(u"c")), 2) << "the event table and the adapter of its children";
}

constexpr const char16_t* kPixelMap = u"Attributes/ColorMap/PackedRGBA8";

// Pixel i of the node's colour map as 0xRRGGBBAA.
uint32_t PixelOf(const CvxEntity* pNode, int32_t i)
{
    // Builds the index from one character, so i must be from 0 to 9. A pixel that is not found
    // reads as 0, fully transparent black.
    const std::u16string strPath = u"Data[" + std::u16string(1, char16_t(u'0' + i)) + u"]";
    return PropertyOf(pNode, kPixelMap, strPath.c_str(), CvxPropertyValueColor(CvxTransparentColor(0u)))
        .Color()
        .GetPackedRGBA8();
}

// A PixelTexture lists its pixels from the bottom row up and the colour map keeps the top row
// first, so the rows change places: in g the values 0x80 0x40 come last in the file and first in
// the map. One component is a grey, two are grey and alpha, three are a colour, four are colour
// and alpha: 0x8040 becomes 808080 with alpha 40. Without an alpha component the alpha is FF.
TEST_F(VRMLAdapterTest, APixelTexturesImageIsItsColourMapTopRowFirst)
{
    const SvxParsed parsed = Read("DEF g PixelTexture { image 2 2 1 0x00 0xFF 0x80 0x40 }\n"
                                  "DEF a PixelTexture { image 1 2 2 0x8040 0xFF00 }\n"
                                  "DEF c PixelTexture { image 1 1 3 0xFF8000 }\n"
                                  "DEF d PixelTexture { image 1 1 4 0x11223344 }\n");
    const CvxEntity* pG = parsed.Find(u"g");
    EXPECT_EQ(NumberOf(pG, kPixelMap, u"Width", true), 2);
    EXPECT_EQ(NumberOf(pG, kPixelMap, u"Height", true), 2);
    EXPECT_EQ(NumberOf(pG, kPixelMap, u"IsModulated", true), 1) << "a grey image modulates";
    EXPECT_EQ(PixelOf(pG, 0), 0x808080FFu) << "the image's top row comes first";
    EXPECT_EQ(PixelOf(pG, 1), 0x404040FFu);
    EXPECT_EQ(PixelOf(pG, 2), 0x000000FFu);
    EXPECT_EQ(PixelOf(pG, 3), 0xFFFFFFFFu);
    EXPECT_EQ(PixelOf(parsed.Find(u"a"), 0), 0xFFFFFF00u);
    EXPECT_EQ(PixelOf(parsed.Find(u"a"), 1), 0x80808040u);
    EXPECT_EQ(PixelOf(parsed.Find(u"c"), 0), 0xFF8000FFu);
    EXPECT_EQ(NumberOf(parsed.Find(u"c"), kPixelMap, u"IsModulated", true), 0);
    EXPECT_EQ(PixelOf(parsed.Find(u"d"), 0), 0x11223344u);
}

// The image is sent as an event because its record can then hold sizes that contradict its pixels.
// One pixel is supplied in every case.
TEST_F(VRMLAdapterTest, AnImageWhosePixelsDoNotFillItLeavesAnEmptyMap)
{
    const SvxParsed parsed = Read("DEF g PixelTexture { image 1 1 1 0xFF }\n");
    CvxEntity* pG = parsed.Find(u"g");
    // The four cases are too few pixels for the size, a component count outside 1 to 4, negative
    // sizes whose product is 1 and so matches the single pixel, and sizes whose product 65536 *
    // 65536 is 2 to the power of 32, which a 32-bit multiplication would turn into 0. A check of
    // the product alone would let the last two through.
    for (const auto& [cWidth, cHeight, cComponents] :
         {std::tuple{1000, 1000, 1}, std::tuple{1, 1, 5}, std::tuple{-1, -1, 1}, std::tuple{65536, 65536, 3}})
    {
        SCOPED_TRACE(std::to_string(cWidth) + "x" + std::to_string(cHeight) + "x" +
                     std::to_string(cComponents));
        SvxVRMLSFImage image(new CvxObjectStruct<SvxVRMLSFImageStruct>());
        // A reference into the value's own object, so the assignments below fill the image that is
        // sent.
        SvxVRMLSFImageStruct& record = image.pObject()->Value();
        record.m_cWidth = cWidth;
        record.m_cHeight = cHeight;
        record.m_cComponents = cComponents;
        record.m_pixels.Mutable()[0] = SvxVRMLSFInt32{0xFF};
        EventsOf(pG)->FindEvent(CvxString(u"image"))->SetValue(&image, 4, 1.0 + cWidth, pG->World(), 0, 0);
        // The file gave g a valid image of 1 by 1, so for the first case a width of 0 shows that
        // the old map was cleared and not merely left alone.
        EXPECT_EQ(NumberOf(pG, kPixelMap, u"Width", true), 0);
        EXPECT_EQ(NumberOf(pG, kPixelMap, u"Height", true), 0);
    }
}

constexpr const char16_t* kMaterialTable = u"Attributes/Material/MaterialRef/Standard";

// The table sits on the Shape but depends on two nodes: which appearance the Shape names, and
// which material that appearance names. A change at either has to reach it.
TEST_F(VRMLAdapterTest, AShapesMaterialTableNamesItsAppearancesMaterialWhileThereIsOne)
{
    const SvxParsed parsed =
        Read("DEF s Shape { appearance DEF a Appearance { material DEF m1 Material { } }\n"
             "  geometry Box { } }\nDEF m2 Material { }\n");
    CvxEntity* pS = parsed.Find(u"s");
    CvxEntity* pA = parsed.Find(u"a");
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"NumMaterials", true), 1);
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"Material[0].ID", true), parsed.Find(u"m1")->ID());

    // Sent to the appearance, not to the Shape. The Shape must notice that a node it refers to has
    // changed.
    SendNode(pA, u"material", parsed.Find(u"m2"), 1.0);
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"Material[0].ID", true), parsed.Find(u"m2")->ID());
    // An appearance without a material leaves the table in place with no entries. Having no
    // appearance at all, tested next, removes the table itself.
    SendNode(pA, u"material", nullptr, 2.0);
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"NumMaterials", true), 0) << "no material: unlit";
    const int32_t cWithTable = AttributeCount(pS);
    SendNode(pS, u"appearance", nullptr, 3.0);
    // NumberOf returns NaN when the attribute is not there, which sets a table that is gone apart
    // from an empty one with the number 0.
    EXPECT_TRUE(std::isnan(NumberOf(pS, kMaterialTable, u"NumMaterials", true))) << "the table is gone";
    EXPECT_EQ(AttributeCount(pS), cWithTable - 1);
    // The Shape has let go of a, so giving a a material again must not bring the table back.
    SendNode(pA, u"material", parsed.Find(u"m1"), 4.0);
    EXPECT_TRUE(std::isnan(NumberOf(pS, kMaterialTable, u"NumMaterials", true))) << "a is watched no longer";
}

// The Coordinate lies outside the PROTO and reaches the face set through the field "points". x is
// given c; y keeps the default NULL and must stay without vertices throughout.
TEST_F(VRMLAdapterTest, APROTOInstancesFaceSetMirrorsTheCoordinateGivenFromOutside)
{
    const SvxParsed parsed =
        Read("DEF c Coordinate { point [ 1 1 1 ] }\n"
             "PROTO P [ field SFNode points NULL ] { IndexedFaceSet { coord IS points } }\n"
             "DEF x P { points USE c }\nDEF y P { }\n");
    ASSERT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    // The nodes of an instance's body are the children of the instance, so x[0] is x's own face
    // set and y[0] is y's.
    const std::vector<CvxEntity*> x = Children(parsed.Find(u"x"));
    const std::vector<CvxEntity*> y = Children(parsed.Find(u"y"));
    ASSERT_EQ(x.size(), 1u);
    ASSERT_EQ(y.size(), 1u);
    EXPECT_TRUE(Near(VerticesOf(x[0]), {CvxVector3D(1, 1, 1)}));
    EXPECT_TRUE(VerticesOf(y[0]).empty());
    // The change is made at c and not at the instance, so the face set in the body must be
    // watching the outer node itself.
    SendPoints(parsed.Find(u"c"), {CvxVector3D(2, 2, 2)}, 1.0);
    EXPECT_TRUE(Near(VerticesOf(x[0]), {CvxVector3D(2, 2, 2)}));
    EXPECT_TRUE(VerticesOf(y[0]).empty());
}

// The vertices the extrusion of the node hands out.
std::vector<CvxVector3D> ExtrudedOf(const CvxEntity* pNode)
{
    // The vertices are computed by the attribute and come through its interface, so they are not
    // read as stored properties. Without an interface the result is empty.
    CvxContiguousArray<int32_t> ids;
    CvxAttribute* pExtrusion = AttributeOf(pNode, u"Attributes/Geometry/Extrusion", u"NumSpines", ids);
    CvxVertexInterface* pVertices = CvxAttributeInterface<CvxVertexInterface>::Resolve(pExtrusion);
    if (pVertices == nullptr)
        return {};
    const CvxContiguousArray<CvxVector3D>& a = pVertices->Vertices(nullptr);
    // Copied out of the attribute's array, because the test keeps the first result while a later
    // call evaluates the geometry again.
    return std::vector<CvxVector3D>(a.Data(), a.Data() + a.Count());
}

// Three cross-section points at two spine points give six vertices, one ring after the other, so
// index 3 is the first point of the second ring. Its cross-section point 1 1, scaled by 2 3 and
// lifted to the spine point (0, 2, 0), lands at (2, 2, 3).
TEST_F(VRMLAdapterTest, AnExtrusionSweepsItsCrossSectionAlongItsSpineAndFollowsSetSpine)
{
    const SvxParsed parsed =
        Read("DEF e Extrusion { crossSection [ 1 1, 1 -1, -1 -1 ] spine [ 0 0 0, 0 2 0 ]\n"
             "  scale [ 1 1, 2 3 ] }\n");
    CvxEntity* pE = parsed.Find(u"e");
    constexpr const char16_t* kExtrusion = u"Attributes/Geometry/Extrusion";
    EXPECT_EQ(NumberOf(pE, kExtrusion, u"NumRibs", true), 1);
    EXPECT_EQ(NumberOf(pE, kExtrusion, u"Rib[0].NumVertices", true), 3);
    EXPECT_EQ(NumberOf(pE, kExtrusion, u"NumSpines", true), 2);
    // The file's scale has two numbers, for x and z. The attribute's has three, with 1 in the
    // middle for y.
    EXPECT_EQ(VectorOf(pE, kExtrusion, u"Spine[1].Scale"), CvxVector3D(2, 1, 3));
    const std::vector<CvxVector3D> av = ExtrudedOf(pE);
    // Guards the indexing in the next line.
    ASSERT_EQ(av.size(), 6u);
    EXPECT_TRUE(Near({av[0], av[3]}, {CvxVector3D(1, 0, 1), CvxVector3D(2, 2, 3)}));

    CvxVRMLMFValue<SvxVRMLSFVec3F> spine;
    for (const CvxVector3D& v : {CvxVector3D(0, 0, 0), CvxVector3D(0, 5, 0)})
        spine.Mutable()[spine.Count()] = SvxVRMLSFVec3F(new CvxObjectVector(v));
    // The new spine ends at height 5 instead of 2, while the cross-section and scales stay, so the
    // vertex checked moves from (2, 2, 3) to (2, 5, 3).
    EventsOf(pE)->FindEventIn(CvxString(u"set_spine"))->SetValue(&spine, 4, 1.0, pE->World(), 0, 0);
    const std::vector<CvxVector3D> avMoved = ExtrudedOf(pE);
    ASSERT_EQ(avMoved.size(), 6u);
    EXPECT_TRUE(Near({avMoved[3]}, {CvxVector3D(2, 5, 3)})) << "the geometry is evaluated again";
}

constexpr const char16_t* kMaps = u"Attributes/Material/Maps/Standard";

// The ID of the node's colour map attribute (0 for none).
int32_t ColorMapIDOf(const CvxEntity* pTexture)
{
    // This is the ID of the attribute, not of the texture's entity, because the ColorMapID of a
    // material's maps refers to the colour map attribute directly.
    CvxContiguousArray<int32_t> ids;
    const CvxAttribute* pMap = AttributeOf(pTexture, kPixelMap, u"Width", ids);
    return pMap != nullptr ? pMap->AttributeID().ID() : 0;
}

// An Appearance's texture and texture transform end up as attributes on its Material. The
// Appearance therefore has to move them when the material changes, update them when their sources
// change, and remove them when a field is cleared.
TEST_F(VRMLAdapterTest, AnAppearancesTextureAndTransformAreAttachedToItsMaterialWhileItNamesThem)
{
    const SvxParsed parsed =
        Read("DEF a Appearance {\n"
             "  textureTransform DEF x TextureTransform { scale 2 3 rotation 0.5 }\n"
             "  texture DEF t1 PixelTexture { image 1 1 3 0xFF0000 repeatS FALSE }\n"
             "  material DEF m1 Material { } }\n"
             "DEF m2 Material { }\nDEF t2 PixelTexture { image 1 1 1 0xFF repeatT FALSE }\n");
    CvxEntity* pA = parsed.Find(u"a");
    CvxEntity* pM1 = parsed.Find(u"m1");
    CvxEntity* pM2 = parsed.Find(u"m2");
    // m2 is named by no appearance yet, so its count is that of a bare Material. It serves for m1
    // as well, once everything has been detached from it.
    const int32_t cPlain = AttributeCount(pM2);
    EXPECT_EQ(NumberOf(pM1, kMaps, u"ColorMapID", true), ColorMapIDOf(parsed.Find(u"t1")))
        << "the material comes after the texture in the file";
    // Repeating is the texture's wish and clamping the material's setting, so the flag is turned
    // round: repeatS FALSE gives ClampX 1.
    EXPECT_EQ(NumberOf(pM1, kMaps, u"ClampX", true), 1) << "repeatS FALSE";
    EXPECT_EQ(NumberOf(pM1, kMaps, u"ClampY", true), 0);
    EXPECT_FLOAT_EQ(NumberOf(pM1, kTextureTransform, u"Scale.y", false), 3.0);
    EXPECT_FLOAT_EQ(NumberOf(pM1, kTextureTransform, u"Angle", false), 0.5f * 57.295776f);
    CvxEntity* pX = parsed.Find(u"x");
    SvxVRMLSFVec2F scale(new CvxObjectVector2D(4.0f, 5.0f));
    // Sent to the TextureTransform node. The material holds a copy of its values, and this checks
    // that the copy is kept up to date.
    EventsOf(pX)
        ->FindEvent(CvxString(u"scale"))
        ->SetValue(&scale, VRMLValueSize(evxSFVec2f), 0.5, pA->World(), 0, 0);
    EXPECT_FLOAT_EQ(NumberOf(pM1, kTextureTransform, u"Scale.y", false), 5.0)
        << "the copy follows a route's value";

    // t2 forbids repeating along the other axis, so both clamp flags have to change along with the
    // map. A flag left over from t1 would show here.
    SendNode(pA, u"texture", parsed.Find(u"t2"), 1.0);
    EXPECT_EQ(NumberOf(pM1, kMaps, u"ColorMapID", true), ColorMapIDOf(parsed.Find(u"t2")));
    EXPECT_EQ(NumberOf(pM1, kMaps, u"ClampX", true), 0);
    EXPECT_EQ(NumberOf(pM1, kMaps, u"ClampY", true), 1) << "repeatT FALSE";

    // Changing the material must take the attachments from m1 and give m2 the present ones: the
    // map of t2 and the scale 4 that arrived as an event, not the values of the file.
    SendNode(pA, u"material", pM2, 2.0);
    EXPECT_EQ(AttributeCount(pM1), cPlain) << "what was attached to m1 is gone";
    EXPECT_EQ(NumberOf(pM2, kMaps, u"ColorMapID", true), ColorMapIDOf(parsed.Find(u"t2")));
    EXPECT_FLOAT_EQ(NumberOf(pM2, kTextureTransform, u"Scale.x", false), 4.0);

    // Texture and transform are attached independently, so removing one leaves the other in place.
    SendNode(pA, u"texture", nullptr, 3.0);
    EXPECT_TRUE(std::isnan(NumberOf(pM2, kMaps, u"ColorMapID", true))) << "no texture, no maps";
    EXPECT_FALSE(std::isnan(NumberOf(pM2, kTextureTransform, u"Scale.x", false)));
    // Taken while the appearance still watches x, so the count must fall by exactly one when the
    // transform is cleared.
    const int32_t cWatching = DestinationCount(pX, u"scale");
    SendNode(pA, u"textureTransform", nullptr, 4.0);
    EXPECT_EQ(AttributeCount(pM2), cPlain);
    EXPECT_EQ(DestinationCount(pX, u"scale"), cWatching - 1) << "x is watched no longer";
}

// A texture without a Material still has to be drawn, and the maps need an entity to sit on. The
// Appearance itself takes that part: the Shape's table names it, and it carries the surface, the
// colours and the maps.
TEST_F(VRMLAdapterTest, AnAppearanceWithATextureAndNoMaterialIsItsShapesUnlitMaterial)
{
    const SvxParsed parsed =
        Read("DEF s Shape { appearance DEF a Appearance { texture DEF t PixelTexture { image 1 1 1 0xFF } }\n"
             "  geometry Box { } }\nDEF m Material { }\n");
    CvxEntity* pS = parsed.Find(u"s");
    CvxEntity* pA = parsed.Find(u"a");
    CvxEntity* pM = parsed.Find(u"m");
    const int32_t idMap = ColorMapIDOf(parsed.Find(u"t"));
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"NumMaterials", true), 1);
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"Material[0].ID", true), pA->ID());
    EXPECT_EQ(NumberOf(pA, kMaps, u"ColorMapID", true), idMap);
    // Emissive white saturates every lit channel; specular black adds no highlight.
    const std::vector<CvxVector3D> colors = ColorsOf(pA);
    // The surface gives indices into the colour list. They are checked against the list's size
    // before they are used, so an unset index fails the test and does not read out of bounds.
    const int32_t iEmissive = static_cast<int32_t>(NumberOf(pA, kSurface, u"EmissiveColor", true));
    const int32_t iSpecular = static_cast<int32_t>(NumberOf(pA, kSurface, u"SpecularColor", true));
    ASSERT_TRUE(iEmissive >= 0 && size_t(iEmissive) < colors.size());
    ASSERT_TRUE(iSpecular >= 0 && size_t(iSpecular) < colors.size());
    EXPECT_TRUE(Near({colors[size_t(iEmissive)], colors[size_t(iSpecular)]},
                     {CvxVector3D(1, 1, 1), CvxVector3D(0, 0, 0)}));

    EXPECT_EQ(NumberOf(pA, kSurface, u"RenderMode", true), kMtlRenderModeUnlit);
    // Once there is a real Material, it takes over the texture, and the appearance gives up its
    // maps. Otherwise two entities would claim the same picture.
    SendNode(pA, u"material", pM, 1.0);
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"Material[0].ID", true), pM->ID()) << "a material draws lit";
    EXPECT_EQ(NumberOf(pM, kMaps, u"ColorMapID", true), idMap);
    EXPECT_EQ(NumberOf(pM, kSurface, u"RenderMode", true), kMtlRenderModeTextureDiffuse)
        << "lit, with an RGB texture as its diffuse colour";
    EXPECT_TRUE(std::isnan(NumberOf(pA, kMaps, u"ColorMapID", true))) << "the texture moved to m";
    // Taking the Material away brings the appearance back into its part, so the change works in
    // both directions.
    SendNode(pA, u"material", nullptr, 2.0);
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"Material[0].ID", true), pA->ID());
    EXPECT_EQ(NumberOf(pA, kMaps, u"ColorMapID", true), idMap);
    // With neither a material nor a texture there is nothing to draw with, so the table is emptied
    // though it still exists.
    SendNode(pA, u"texture", nullptr, 3.0);
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"NumMaterials", true), 0) << "neither: the default, unlit";
    EXPECT_TRUE(std::isnan(NumberOf(pA, kMaps, u"ColorMapID", true)));
    SendNode(pA, u"texture", parsed.Find(u"t"), 4.0);
    EXPECT_EQ(NumberOf(pS, kMaterialTable, u"Material[0].ID", true), pA->ID()) << "a later texture";

    // After the Shape has dropped the appearance, its texture is cleared and set again. Either
    // change would have rewritten the table before; now the table must stay gone.
    SendNode(pS, u"appearance", nullptr, 5.0);
    SendNode(pA, u"texture", nullptr, 6.0);
    SendNode(pA, u"texture", parsed.Find(u"t"), 7.0);
    EXPECT_TRUE(std::isnan(NumberOf(pS, kMaterialTable, u"NumMaterials", true))) << "a is watched no longer";
}

constexpr const char16_t* kBackground = u"Attributes/Geometry/VRMLBackground";

// Angles of the sky and the ground are lists, and each entry has to be converted from radians:
// 0.5, 1.0 and 0.25 become about 28.65, 57.30 and 14.32 degrees.
TEST_F(VRMLAdapterTest, ABackgroundsAnglesAreItsListsInDegreesAndFollowLaterValues)
{
    const SvxParsed parsed =
        Read("DEF b Background { skyAngle [ 0.5 1.0 ] skyColor [ 0 0 1, 0 1 0, 1 0 0 ] groundAngle 0.25 }\n");
    CvxEntity* pB = parsed.Find(u"b");
    struct Case
    {
        const char16_t* pszProperty;
        double dExpected;
    };
    const Case aCases[] = {
        {u"NumSkyAngles", 2},    {u"SkyAngles[0]", 0.5 * 57.295776},     {u"SkyAngles[1]", 57.295776},
        {u"NumGroundAngles", 1}, {u"GroundAngles[0]", 0.25 * 57.295776},
    };
    // The counts are integers and the angles are floats. The first letter decides how each is
    // read, as the names of the counts begin with N and the others do not.
    for (const Case& c : aCases)
        EXPECT_NEAR(NumberOf(pB, kBackground, c.pszProperty, c.pszProperty[0] == u'N'), c.dExpected, 1e-3)
            << CvxString(c.pszProperty).UTF8();

    // One angle replaces two, so the count has to fall to 1 as well as the first entry change to
    // about 85.94 degrees.
    CvxVRMLMFValue<SvxVRMLSFFloat> angles;
    angles.Mutable()[0] = SvxVRMLSFFloat{1.5f};
    EventsOf(pB)
        ->FindEvent(CvxString(u"skyAngle"))
        ->SetValue(&angles, VRMLValueSize(evxMFFloat), 1.0, pB->World(), 0, 0);
    EXPECT_EQ(NumberOf(pB, kBackground, u"NumSkyAngles", true), 1);
    EXPECT_NEAR(NumberOf(pB, kBackground, u"SkyAngles[0]", false), 1.5 * 57.295776, 1e-3);
}

// The entity that entry i of the node's material table names, or null.
CvxEntity* TableEntity(const CvxEntity* pNode, int32_t i)
{
    // As in PixelOf the index is a single digit, so i must be from 0 to 9. An absent table or
    // entry reads as NaN, and an ID of 0 or less names nothing; both give null.
    const std::u16string strPath = u"Material[" + std::u16string(1, char16_t(u'0' + i)) + u"].ID";
    const double dID = NumberOf(pNode, kMaterialTable, strPath.c_str(), true);
    return std::isnan(dID) || dID <= 0 ? nullptr : pNode->World()->FindEntity(int32_t(dID));
}

void SendStrings(CvxEntity* pNode, const char16_t* pszEvent, std::initializer_list<const char16_t*> strings,
                 double dTime)
{
    // With no strings the value stays an empty list, which is how the test below takes a face's
    // picture away.
    CvxVRMLMFValue<SvxVRMLSFString> value;
    for (const char16_t* psz : strings)
        value.Mutable()[value.Count()] = SvxVRMLSFString(new CvxObjectString(CvxString(psz)));
    EventsOf(pNode)
        ->FindEvent(CvxString(pszEvent))
        ->SetValue(&value, VRMLValueSize(evxMFString), dTime, pNode->World(), 0, 0);
}

// The table has entries for which no picture exists, and the faces choose among them by index. A
// face without a picture points at entry 1, whose material is fully transparent, so the face is
// not seen; the front face has an entry of its own, 4.
TEST_F(VRMLAdapterTest, ABackgroundsFacesWithURLsDrawTheirPicturesAndTheOthersNothing)
{
    const SvxParsed parsed =
        Read("DEF b Background { frontUrl \"front.png\" leftUrl [ \"\" \"left.png\" ] }\n");
    CvxEntity* pB = parsed.Find(u"b");
    EXPECT_EQ(NumberOf(pB, kMaterialTable, u"NumMaterials", true), 8);
    EXPECT_EQ(TableEntity(pB, 0), nullptr) << "the sky and the ground colour themselves";
    CvxEntity* pHidden = TableEntity(pB, 1);
    ASSERT_NE(pHidden, nullptr);
    EXPECT_EQ(NumberOf(pHidden, kSurface, u"Transparency", false), 1.0);
    struct Case
    {
        const char16_t* pszFace;
        int32_t iEntry;
    };
    // The left face has an empty first URL and a usable second one. It must still count as having
    // no picture, hence entry 1.
    const Case aCases[] = {{u"TopMaterial", 1},  {u"BottomMaterial", 1}, {u"FrontMaterial", 4},
                           {u"BackMaterial", 1}, {u"LeftMaterial", 1},   {u"RightMaterial", 1}};
    for (const Case& c : aCases)
        EXPECT_EQ(NumberOf(pB, kBackground, c.pszFace, true), c.iEntry)
            << CvxString(c.pszFace).UTF8() << ": the first URL only counts";
    CvxEntity* pFront = TableEntity(pB, 4);
    ASSERT_NE(pFront, nullptr);
    // The face's material is an entity of its own, linked below the Background.
    EXPECT_NE(pFront->FindParentLink(pB), nullptr);
    EXPECT_EQ(TextOf(pFront, kImage, u"URL"), "front.png");
    EXPECT_EQ(NumberOf(pFront, kSurface, u"Transparency", false), 0.0);
    CvxContiguousArray<int32_t> ids;
    const CvxAttribute* pMap = AttributeOf(pFront, kImage, u"URL", ids);
    ASSERT_NE(pMap, nullptr);
    // The maps must name the image attribute on that same entity, since the ID is what ties the
    // material to its picture.
    EXPECT_EQ(NumberOf(pFront, kMaps, u"ColorMapID", true), pMap->AttributeID().ID());
    EXPECT_EQ(NumberOf(pFront, kMaps, u"ClampX", true), 1);

    // Counted while the front face has its material. After the picture is taken away and another
    // one given, the number must be the same, so no entity is added with each change.
    const int32_t cChildren = pB->cChildren();
    SendStrings(pB, u"frontUrl", {}, 1.0);
    EXPECT_EQ(NumberOf(pB, kBackground, u"FrontMaterial", true), 1);
    SendStrings(pB, u"frontUrl", {u"other.png"}, 2.0);
    EXPECT_EQ(NumberOf(pB, kBackground, u"FrontMaterial", true), 4);
    // The entity is used again and only its URL changes.
    EXPECT_EQ(TableEntity(pB, 4), pFront) << "the face keeps its material";
    EXPECT_EQ(TextOf(pFront, kImage, u"URL"), "other.png");
    EXPECT_EQ(pB->cChildren(), cChildren);
}

// ---- PROTO instances: each carries its own values, in every node of its body
// --------------------------------------------------------------------------

// The Shapes at and below the node, depth first.
std::vector<CvxEntity*> ShapesIn(CvxEntity* pNode)
{
    // Collects the Shapes that belong to a node, including those in the bodies of PROTO instances
    // below it.
    std::vector<CvxEntity*> apShapes;
    // Node types are compared by their number in the node table, not by name.
    const int32_t iShape = FindVRMLNodeEntry(CvxString(u"Shape"))->iNumber;
    for (IvxDepthFirst it(pNode); it.This() != nullptr; it.Next())
    {
        auto* pEntity = dynamic_cast<CvxEntity*>(it.This());
        // Entities without an event table are no VRML nodes and are passed over. An instance of a
        // PROTO is not counted itself, but the walk goes on into its body, where the real Shapes
        // are.
        if (EventsOf(pEntity) != nullptr && EventsOf(pEntity)->NodeIsProto() == 0 &&
            EventsOf(pEntity)->NodeType() == iShape)
            apShapes.push_back(pEntity);
    }
    return apShapes;
}

// The diffuse colour of the material the Shape's material table names, as the renderer finds it; (-1, -1,
// -1) when the table names nothing or no material.
CvxVector3D DrawnColour(CvxEntity* pShape)
{
    // Takes the way of the renderer, from the Shape's table to an entity and its colours, and not
    // the way through the fields. It therefore shows what would be drawn even if the fields were
    // right and the table wrong.
    const double dID = NumberOf(pShape, kMaterialTable, u"Material[0].ID", true);
    const CvxEntity* pMaterial =
        std::isnan(dID) ? nullptr : pShape->World()->FindEntity(static_cast<int32_t>(dID));
    const std::vector<CvxVector3D> colors = ColorsOf(pMaterial);
    // The first colour of a material's list is the diffuse one. An empty list becomes the marker
    // (-1, -1, -1), which matches no colour in the tables.
    return colors.empty() ? CvxVector3D(-1, -1, -1) : colors[0];
}

// A world as text, and for each named node the colours of its Shapes in depth-first order, so the
// number of Shapes is checked too.
struct SvxInstanceCase
{
    const char* pszName;
    std::string strWorld;
    // For each DEF'd node, the colours its Shapes are drawn in.
    std::vector<std::pair<std::u16string, std::vector<CvxVector3D>>> expected;
};

// The other hook by which Google Test prints a parameter; it serves the same end as the stream
// operators above.
void PrintTo(const SvxInstanceCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class VRMLProtoInstances : public VRMLParserTest, public ::testing::WithParamInterface<SvxInstanceCase>
{
};

TEST_P(VRMLProtoInstances, AreDrawnInTheirOwnColours)
{
    const SvxInstanceCase& c = GetParam();
    const SvxParsed parsed = Read(c.strWorld);
    // A result of 0 means the text was parsed. Without this a broken case would be reported as
    // wrong colours.
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    // The values given to the instances reach their bodies as events, delivered with the first frame.
    const CvxShownWorld shown(*parsed.pWorld);
    // One step is enough to deliver the values given to the instances. Before it the bodies may
    // still show the definition's defaults.
    StepWorldFrame(parsed.pWorld.get(), 0.0);
    for (const auto& [strName, avColours] : c.expected)
    {
        CvxEntity* pNode = parsed.Find(strName.c_str());
        ASSERT_NE(pNode, nullptr);
        std::vector<CvxVector3D> avDrawn;
        for (CvxEntity* pShape : ShapesIn(pNode))
            avDrawn.push_back(DrawnColour(pShape));
        // Near compares the lengths first, so a Shape too many or too few fails even if the
        // colours before it agree.
        EXPECT_TRUE(Near(avDrawn, avColours)) << CvxString(strName.c_str()).UTF8();
    }
}

// A PROTO with one Shape whose colour is the field c, white unless an instance says otherwise. It
// stands before the table that uses it because objects in one source file are initialised from top
// to bottom.
const std::string kBall = "PROTO Ball [ field SFColor c 1 1 1 ] {\n"
                          " Shape { appearance Appearance { material Material { diffuseColor IS c } }\n"
                          "  geometry Sphere { } } }\n";
// Also needed above the table: its rows copy these vectors while the program starts.
const CvxVector3D kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1), kYellow(1, 1, 0), kWhite(1, 1, 1);

// The cases vary where the colour passes through: directly, through a body that is a Material or
// an Appearance, through a PROTO inside another, and through a default node. In
// "InstancesInsideAnotherPROTOsBody" q sets only left, so its Shapes are blue and, by the default
// of right, white. In the last case b has its own look, and c after it must still get the default
// green.
const SvxInstanceCase kInstanceCases[] = {
    {"ThreeInstancesOfOnePROTO",
     kBall + "DEF a Ball { c 1 1 0 }\nDEF b Ball { c 1 0 0 }\nDEF c Ball { c 0 0 1 }\nDEF d Ball { }\n",
     {{u"a", {kYellow}}, {u"b", {kRed}}, {u"c", {kBlue}}, {u"d", {kWhite}}}},
    {"APROTOWhoseBodyIsAMaterial",
     "PROTO Paint [ field SFColor c 1 0 0 ] { Material { diffuseColor IS c } }\n"
     "DEF a Shape { appearance Appearance { material Paint { } } geometry Box { } }\n"
     "DEF b Shape { appearance Appearance { material Paint { c 0 1 0 } } geometry Box { } }\n",
     {{u"a", {kRed}}, {u"b", {kGreen}}}},
    {"APROTOWhoseBodyIsAnAppearance",
     "PROTO Look [ field SFColor c 0 0 1 ] { Appearance { material Material { diffuseColor IS c } } }\n"
     "DEF a Shape { appearance Look { c 1 1 0 } geometry Box { } }\nDEF b Shape { appearance Look { } }\n",
     {{u"a", {kYellow}}, {u"b", {kBlue}}}},
    {"InstancesInsideAnotherPROTOsBody",
     kBall + "PROTO Pair [ field SFColor left 1 1 1 field SFColor right 1 1 1 ] {\n"
             " Group { children [ Ball { c IS left } Transform { children Ball { c IS right } } ] } }\n"
             "DEF p Pair { left 1 0 0 right 0 1 0 }\nDEF q Pair { left 0 0 1 }\n",
     {{u"p", {kRed, kGreen}}, {u"q", {kBlue, kWhite}}}},
    {"APROTODefinedInsideAnotherDrawsOnlyWhereItIsUsed",
     "PROTO A [ field SFColor c 1 1 1 ] {\n"
     " PROTO B [ field SFColor c 1 1 1 ] { Shape { appearance Appearance { material Material {\n"
     "  diffuseColor IS c } } geometry Box { } } }\n"
     " Transform { children B { c IS c } } }\nDEF a A { c 0 1 0 }\n",
     {{u"a", {kGreen}}}},
    {"ADefaultNodeValueOfTheInterface",
     "PROTO Dressed [ field SFNode look Appearance { material Material { diffuseColor 0 1 0 } } ] {\n"
     " Shape { appearance IS look geometry Box { } } }\n"
     "DEF a Dressed { }\nDEF b Dressed { look Appearance { material Material { diffuseColor 1 0 0 } } }\n"
     "DEF c Dressed { }\n",
     {{u"a", {kGreen}}, {u"b", {kRed}}, {u"c", {kGreen}}}},
};

INSTANTIATE_TEST_SUITE_P(Table, VRMLProtoInstances, ::testing::ValuesIn(kInstanceCases),
                         [](const ::testing::TestParamInfo<SvxInstanceCase>& info)
                         { return std::string(info.param.pszName); });

// Nothing that an instance's body is made of is shared with the definition or another instance.
TEST_F(VRMLAdapterTest, InstancesShareNoNodeOfTheirBodies)
{
    // Both instances use the default colour, so a shared material would look right in the colour
    // tests. Only comparing the entities reveals it.
    const SvxParsed parsed = Read(kBall + "DEF a Ball { }\nDEF b Ball { }\n");
    std::vector<CvxEntity*> apMaterials;
    for (const char16_t* pszName : {u"a", u"b"})
        for (CvxEntity* pShape : ShapesIn(parsed.Find(pszName)))
        {
            // Goes through the fields and not the links, since it is the nodes named by the copied
            // fields that must differ from the definition's.
            CvxEntity* pAppearance = ValueOf<SvxVRMLSFNode>(pShape, u"appearance").pEntity();
            ASSERT_NE(pAppearance, nullptr);
            apMaterials.push_back(ValueOf<SvxVRMLSFNode>(pAppearance, u"material").pEntity());
        }
    // Each body has one Shape, so two instances give two materials. The sizes and null checks come
    // first because two nulls would be equal for the wrong reason.
    ASSERT_EQ(apMaterials.size(), 2u);
    ASSERT_NE(apMaterials[0], nullptr);
    ASSERT_NE(apMaterials[1], nullptr);
    EXPECT_NE(apMaterials[0], apMaterials[1]);
    // The definitions hang below a root of their own, apart from the scene. The text has a single
    // PROTO, so the first child is the definition of Ball.
    const CvxEntity* pDefinition = parsed.pWorld->pentRoot(CvxString(u"VRML_USER_PROTO_ROOT"))->Child();
    for (CvxEntity* pShape : ShapesIn(const_cast<CvxEntity*>(pDefinition)))
    {
        CvxEntity* pAppearance = ValueOf<SvxVRMLSFNode>(pShape, u"appearance").pEntity();
        const CvxEntity* pMaterial = ValueOf<SvxVRMLSFNode>(pAppearance, u"material").pEntity();
        EXPECT_NE(pMaterial, apMaterials[0]);
        EXPECT_NE(pMaterial, apMaterials[1]);
    }
}

// The routes of a PROTO body run in every instance, also when the body ends with them and a node follows
// the instances.
TEST_F(VRMLAdapterTest, RoutesInsideAPROTOBodyRunInEachInstance)
{
    // The start field moves the outer Transform while the routes move the inner one, so the
    // animation can be read off without the start position in it. The clock runs from 1 to 3, and
    // at time 2 the interpolator is halfway from 0 to 4 in y.
    const SvxParsed parsed =
        Read("PROTO Mover [ field SFVec3f start 0 0 0 ] {\n"
             " Transform { translation IS start children DEF T Transform { } }\n"
             " DEF C TimeSensor { startTime 1 cycleInterval 2 }\n"
             " DEF P PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 0 4 0 ] }\n"
             " ROUTE C.fraction_changed TO P.set_fraction\n ROUTE P.value_changed TO T.set_translation\n}\n"
             "DEF a Mover { start -2 0 0 }\nDEF b Mover { start 2 0 0 }\nViewpoint { }\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    const CvxShownWorld shown(*parsed.pWorld);
    StepWorldFrame(parsed.pWorld.get(), 1.0);
    StepWorldFrame(parsed.pWorld.get(), 2.0);
    for (const char16_t* pszName : {u"a", u"b"})
    {
        // The names inside a PROTO body are not visible outside it, so the inner Transform is
        // reached by position: the first node of the body, then its one child.
        const std::vector<CvxEntity*> body = Children(parsed.Find(pszName));
        ASSERT_FALSE(body.empty());
        const std::vector<CvxEntity*> inner = Children(body[0]);
        ASSERT_EQ(inner.size(), 1u);
        const SvxVRMLSFVec3F where = ValueOf<SvxVRMLSFVec3F>(inner[0], u"translation");
        // The value holds a pointer to its vector; the check keeps the next line from following a
        // null one.
        ASSERT_NE(where.pObject(), nullptr);
        // Both instances must show the halfway point (0, 2, 0). If the routes still led to the
        // definition's nodes, or to the first instance's, at least one would have stayed at the
        // origin.
        EXPECT_TRUE(Near({*where.pObject()}, {CvxVector3D(0, 2, 0)})) << CvxString(pszName).UTF8();
    }
}

// What a Script in a PROTO body sends on an eventOut IS'd to the PROTO's eventOut leaves the instance and
// follows the instance's routes; each instance's Script sends out of its own instance.
TEST_F(VRMLAdapterTest, AScriptsEventOutISTheInstancesEventOut)
{
    // The Script has no code of its own, so the test can play its part by sending on "out". a is
    // routed to the TimeSensor and b is not, which lets the checks tell the two instances apart.
    const SvxParsed parsed = Read("PROTO Clock [ eventOut SFTime fired ] {\n"
                                  " Script { eventOut SFTime out IS fired url \"javascript:\" } }\n"
                                  "DEF a Clock { }\nDEF b Clock { }\nDEF t TimeSensor { }\n"
                                  "ROUTE a.fired TO t.set_startTime\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    const CvxShownWorld shown(*parsed.pWorld);
    CvxEntity* pA = parsed.Find(u"a");
    CvxEntity* pB = parsed.Find(u"b");
    ASSERT_FALSE(Children(pA).empty());
    // The Script is the first node of the body and so the first child of the instance.
    CvxVRMLEvent* pOut = EventsOf(Children(pA)[0])->FindEvent(CvxString(u"out"));
    ASSERT_NE(pOut, nullptr);
    SvxVRMLSFTime when{5.0};
    pOut->SetValue(&when, VRMLValueSize(evxSFTime), 1.0, parsed.pWorld.get(), 0, 0);
    // The value passes from the Script to the instance's "fired" and along the route to t; the
    // checks look at it after this step.
    StepWorldFrame(parsed.pWorld.get(), 1.0);
    EXPECT_EQ(ValueOf<SvxVRMLSFTime>(pA, u"fired").m_value, 5.0);
    // b's Script sent nothing. A value here would mean that the two instances share an event.
    EXPECT_EQ(ValueOf<SvxVRMLSFTime>(pB, u"fired").m_value, 0.0);
    EXPECT_EQ(ValueOf<SvxVRMLSFTime>(parsed.Find(u"t"), u"startTime").m_value, 5.0);
}

} // namespace
} // namespace Quillomere::Test
