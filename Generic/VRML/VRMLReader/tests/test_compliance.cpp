// Tests of the compliance checks: the message table, the node kinds, and VRML97 text read through the reading
// step of "nivrel check" with the (entry, code, line) list each snippet gives.
#include "VRMLReader/compliance.h"
#include "VRMLReader/tests/parser_fixture.h"

#include "VRMLNodes/nodetable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Returns the table text as UTF-8, so that the tests can compare it with plain string literals and
// with each other.
std::string Text(int32_t iEntry)
{
    return ComplianceMessage(iEntry).UTF8();
}

TEST(ComplianceMessages, EntriesHoldTheirTextsInOrder)
{
    InitComplianceMessages();
    // A sample of the table: entry 0, entries spread over its range, and an index just outside
    // each end. Both -1 and 140 must give the same text as entry 0, so a lookup out of range
    // yields a usable message instead of failing.
    const struct
    {
        int32_t iEntry;
        const char* pszText;
    } cases[] = {
        {0, "Unknown Compliance Error"},
        {1, "CylinderSensor maxAngle field is must be between -2*PI & 2*PI [section 6.15]. Common cause: "
            "Representing 2*PI by 6.2832 (actually 6.283185+)."},
        {13, "NormalInterpolator: The number of keyValues should be a multiple of the number of keys "
             "[sections 6.31, 4.6.8]."},
        {14, "NormalInterpolator keyValues must have unit value [section 6.31]."},
        {22, "LOD range field values must sucessively increase [section 6.26]."},
        {57, "Shape appearance field must be a Appearance node [section 6.41]."},
        {74, "Box must have positive size in the X axis [section 6.7]."},
        {94, "IndexedLineSet colorIndex field values must be greater than or equal to -1 [section 6.24]."},
        {104, "ElevationGrid color field must be a Color node [section 6.17]."},
        {121, "Normals must have unit value [section 6.30]."},
        {137, "FontStyle style field must be '', 'PLAIN', 'BOLD', 'ITALIC' or 'BOLDITALIC' [section 6.20]."},
        {138, " - File extension for VRML files should be \".WRL\". (\".WRZ\" and \".WRL.GZ\" are supported "
              "for backward compatibility only.) [section 4.5.1]"},
        {139, " - MIME type for VRML files should be \"model/vrml\". (\"x-world/x-vrml\" is supported for "
              "backward compatibility only.) [section 4.5.1]"},
        {-1, "Unknown Compliance Error"},
        {140, "Unknown Compliance Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.iEntry), c.pszText) << "entry " << c.iEntry;
    // Entries 15 and 16 repeat the text of 14. Messages() turns an entry into its line, code and
    // text, so a parsing test that expects 14 cannot tell it from 15 or 16.
    EXPECT_EQ(Text(15), Text(14));
    EXPECT_EQ(Text(16), Text(14));
}

// Every check message names its node first and cites its sections last; no two differ only by position.
TEST(ComplianceMessages, EveryCheckTextCitesASectionAndOnlyTheSharedOnesRepeat)
{
    // Leaves out entry 0, the fallback, and the last two entries, 138 and 139. Those two cite a
    // section as well, but they begin with " - " and are checked by the loop further down.
    for (int32_t i = 1; i < kComplianceMessageCount - 2; ++i)
    {
        const std::string strText = Text(i);
        EXPECT_NE(strText.find("[section"), std::string::npos) << i;
        // Compares each text with those before it, so each pair is looked at once and a repeated
        // text is reported with both of its entry numbers.
        for (int32_t j = 1; j < i; ++j)
        {
            // Since j is below i, this lets through just the pairs (14, 15), (14, 16) and (15,
            // 16). A repeat between 13 and 14, for example, still fails.
            const bool fShared = i >= 14 && i <= 16 && j >= 14;
            EXPECT_TRUE(fShared || Text(j) != strText) << j << " and " << i;
        }
    }
    for (int32_t i = 138; i < kComplianceMessageCount; ++i)
        EXPECT_EQ(Text(i).substr(0, 3), " - ") << i;
}

TEST(ComplianceMessages, WarningsAreTheFiveEntriesAndTheAdvisories)
{
    // Collected in ascending order of entry, so the comparison at the end catches a missing
    // warning as well as one too many. The loop starts at 0, which pins the fallback entry to code
    // 20000.
    std::vector<int32_t> warnings;
    for (int32_t i = 0; i < kComplianceMessageCount; ++i)
    {
        const int32_t iCode = ComplianceCode(i);
        EXPECT_TRUE(iCode == 10000 || iCode == 20000) << i;
        if (iCode == 10000)
            warnings.push_back(i);
    }
    EXPECT_EQ(warnings, (std::vector<int32_t>{11, 26, 28, 110, 114, 138, 139}));
}

TEST(ComplianceNodeKinds, TheWordsOfEveryNodeType)
{
    // Indexed by node type number, so a type inserted in the middle shifts the words after it and
    // this table has to move with it. Several words have more than one bit set, such as 0x9 and
    // 0x1040, and the whole word is compared, not a single bit.
    const uint32_t kWords[kVRMLNodeTypeCount] = {
        0,   0x9,   0x800, 0x1000, 0x8,  0x9,    0x2,    0x9,  0x80, 0x8, 0x2, 0x400, 0x8, 0x2,
        0x8, 0x8,   0x2,   0x2,    0x8,  0x2000, 0x9,    0x40, 0x2,  0x2, 0x9, 0x9,   0x4, 0x1040,
        0x8, 0x100, 0x8,   0x8,    0x40, 0x8,    0x8,    0x2,  0x8,  0x8, 0x8, 0x8,   0x8, 0x8,
        0x2, 0x8,   0x8,   0x9,    0x2,  0x200,  0x4000, 0x8,  0x8,  0x9, 0x8, 0x8,   0x8,
    };
    for (int32_t i = 0; i < kVRMLNodeTypeCount; ++i)
        EXPECT_EQ(VRMLNodeKindWord(i), kWords[i]) << "node type " << i;
    // Type numbers outside the table must give 0 and not read past it: 55 is the first one after
    // the last row, and the two extremes catch a range test that looks at one side only.
    for (int32_t i : {-1, 55, 99, INT32_MAX, INT32_MIN})
        EXPECT_EQ(VRMLNodeKindWord(i), 0u) << i;
}

// The messages a snippet should give: each (entry, line), with the entry's text and code.
struct SvxExpected
{
    int32_t iEntry;
    int32_t iLine = 2;
};

// Builds the list a read should return, keeping order and duplicates: {{131}, {131}} becomes two
// equal messages.
std::vector<SvxMessageEntry> Messages(const std::vector<SvxExpected>& expected)
{
    // The warnings that node checks can give. Entries 138 and 139 are warnings too but are not in
    // this set, so an expectation naming them would be built with code 20000. A check that changes
    // between warning and error has to be changed here and in
    // WarningsAreTheFiveEntriesAndTheAdvisories.
    static const std::set<int32_t> kWarnings = {11, 26, 28, 110, 114};
    std::vector<SvxMessageEntry> messages;
    for (const SvxExpected& e : expected)
        messages.push_back({e.iLine, kWarnings.count(e.iEntry) != 0 ? 10000 : 20000, Text(e.iEntry)});
    return messages;
}

struct SvxComplianceCase
{
    const char* pszBody; // after the header line, so its first line is line 2
    std::vector<SvxExpected> expected;
};

class ComplianceChecks : public VRMLParserTest
{
protected:
    static void Run(const std::vector<SvxComplianceCase>& cases)
    {
        for (const SvxComplianceCase& c : cases)
        {
            SCOPED_TRACE(c.pszBody);
            // Compares whole lists, so a row fails on a message that is missing, extra, out of
            // order or on another line. An empty expected list says that the snippet gives no
            // message at all. EXPECT rather than ASSERT lets the later rows run after a failure,
            // and the trace names the snippet.
            EXPECT_EQ(Read(c.pszBody).messages, Messages(c.expected));
        }
    }
};

TEST_F(ComplianceChecks, SingleValueBounds)
{
    Run({
        {"Box { size 0 -1 1 }", {{74}, {75}}},
        {"Box {\n size 1 1\n 0 }", {{76, 3}}},
        {"CylinderSensor { maxAngle 6.2832 }", {{1}}},
        {"CylinderSensor { maxAngle 6.283185 minAngle -6.283185 }", {}},
        {"CylinderSensor { minAngle -6.2832 }", {{2}}},
        {"SpotLight { beamWidth 1.5708 }", {{53}}},
        {"SpotLight { beamWidth 1.570796 cutOffAngle 1.570796 }", {}},
        {"SpotLight { beamWidth 0 }", {{53}}},
        {"SpotLight { cutOffAngle 0 ambientIntensity -0.1 intensity 1.5 radius -1 }",
         {{54}, {49}, {55}, {56}}},
        {"SpotLight { attenuation -1 0 -1 }", {{50}, {52}}},
        {"Viewpoint { fieldOfView 3.1416 }", {{25}}},
        {"Viewpoint { fieldOfView 0 }", {{25}}},
        {"Viewpoint { fieldOfView 3.14159 }", {}},
        {"Cone { height 0 }", {{78}}},
        {"Cone { height 0.001 }", {}},
        {"Cone { bottomRadius -1 }", {{77}}},
        {"Cylinder { radius 0 height 0 }", {{79}, {80}}},
        {"Sphere { radius 0 }", {{81}}},
        {"PointLight { intensity 1 radius 0 }", {}},
        {"PointLight { intensity 1.01 }", {{47}}},
        {"PointLight { radius -1 }", {{48}}},
        {"PointLight { ambientIntensity 2 attenuation 0 -1 0 }", {{43}, {45}}},
        {"PointLight { attenuation -1 1 -1 }", {{44}, {46}}},
        {"DirectionalLight { ambientIntensity -1 intensity 2 }", {{41}, {42}}},
        {"Material { diffuseColor 1.2 0.5 -0.1 }", {{63}, {65}}},
        {"Material { diffuseColor 0 2 0 }", {{64}}},
        {"Material { ambientIntensity 2 emissiveColor -1 2 0.5 shininess 2 }", {{62}, {66}, {67}, {69}}},
        {"Material { emissiveColor 0 0 3 specularColor 2 -1 2 transparency -1 }",
         {{68}, {70}, {71}, {72}, {73}}},
        {"Material { diffuseColor 1 1 1 ambientIntensity 0 shininess 1 transparency 0 }", {}},
        {"ProximitySensor { size 0 1 -1 }", {{3}, {5}}},
        {"ProximitySensor { size 1 0 1 }", {{4}}},
        {"VisibilitySensor { size 0 0 0 }", {{6}, {7}, {8}}},
        {"TimeSensor { cycleInterval 0 }", {{9}}},
        {"TimeSensor { cycleInterval 0.0000001 }", {}},
        {"Switch { whichChoice -2 }", {{24}}},
        {"Switch { whichChoice -1 }", {}},
        {"Fog { fogType \"linear\" }", {{34}}},
        {"Fog { fogType \"LINEAR\" visibilityRange 0 }", {}},
        {"Fog { fogType \"EXPONENTIAL\" visibilityRange -1 }", {{35}}},
        {"Sound { intensity 2 maxBack -1 maxFront -1 minBack -1 minFront -1 priority -1 }",
         {{122}, {123}, {124}, {125}, {126}, {127}}},
        {"AudioClip { pitch -1 }", {{129}}},
        {"Text { maxExtent -1 }", {{132}}},
        {"Text { length [ 1 -2 3 -4 ] }", {{131}, {131}}},
        {"FontStyle { justify [ \"BEGIN\" \"MIDDLE\" \"END\" ] }", {{133}}},
        {"FontStyle { justify [ \"LEFT\" ] }", {{134}}},
        {"FontStyle { justify [ \"\" \"FIRST\" ] }", {}},
        {"FontStyle { justify [ \"A\" \"B\" \"END\" ] }", {{133}, {134}, {134}}},
        {"FontStyle { style \"Bold\" }", {{137}}},
        {"FontStyle { style \"BOLDITALIC\" size 0 spacing -1 }", {{135}, {136}}},
        {"Normal { vector [ 1 0 0, 0 2 0 ] }", {{121}}},
        {"Normal { vector [ 0 0 1.005 ] }", {}},
        {"Normal { vector [ 0 2 0, 0 3 0 ] }", {{121}}},
        {"NavigationInfo { avatarSize [ 0.25 1.6 ] }", {{37}}},
        {"NavigationInfo { avatarSize [ 0.25 1.6 -0.75 ] }", {{38}}},
        {"NavigationInfo { speed -1 visibilityLimit -1 }", {{39}, {40}}},
        {"NavigationInfo { }", {}},
        {"Transform { scale 1 2 1 children NavigationInfo { } }", {{36}}},
        {"Transform { scale 2 2 2 rotation 0 0 1 0.7 children NavigationInfo { } }", {}},
        {"Transform { scale 1 1 3 children Group { children\nNavigationInfo { } } }", {{36, 3}}},
        {"Transform { scale 1 2 1 scaleOrientation 0 0 1 0.7 children NavigationInfo { } }", {{36}}},
        {"Transform { rotation 1 0 0 0.5 children Transform { scale 3 3 3 children NavigationInfo { } } }",
         {}},
        {"ElevationGrid { creaseAngle -1 }", {{107}}},
        {"Extrusion { creaseAngle -1 }", {{118}}},
    });
}

TEST_F(ComplianceChecks, NodeKinds)
{
    Run({
        {"Shape { geometry Sphere { } }", {}},
        {"Shape { geometry Transform { } }", {{58}}},
        {"Shape { appearance Material { } }", {{57}}},
        {"Shape { appearance Appearance { material Material { } texture ImageTexture { } } }", {}},
        {"Appearance { material Box { } texture Material { } textureTransform Box { } }", {{59}, {60}, {61}}},
        {"Appearance { texture MovieTexture { } textureTransform TextureTransform { } }", {}},
        {"Switch { choice [ Shape { } Material { } ] }", {{23}}},
        {"Switch { choice Material { } }", {{23}}},
        {"Sound { source Material { } }", {{128}}},
        {"Sound { source MovieTexture { } }", {}},
        {"Text { fontStyle Material { } }", {{130}}},
        {"PROTO P [ ] { Material { } }\nShape { geometry P { } }", {{58, 3}}},
        {"PROTO P [ ] { Box { } }\nShape { geometry P { } }", {}},
        {"DEF T TimeSensor { cycleInterval 1 }\nDEF S ScalarInterpolator { key [ 0 ] keyValue [ 0 ] }\n"
         "Group { ROUTE T.fraction_changed TO S.set_fraction }",
         {}},
        {"PROTO P [ field SFFloat r 1 field SFNode g NULL ] { Shape { geometry IS g } Sphere { radius IS r } "
         "}",
         {}},
    });
}

// Scalar, position, orientation and colour interpolators need as many values as keys. Coordinate
// and normal ones need a multiple: 4 points for 2 keys pass, 3 leave a remainder of 1 and fail.
TEST_F(ComplianceChecks, InterpolatorCounts)
{
    Run({
        {"ScalarInterpolator { key [ 0 1 ] keyValue [ 0 1 ] }", {}},
        {"ScalarInterpolator {\n key [ 0 0.5\n 1 ]\n keyValue [ 0 1 ] }", {{19, 2}}},
        {"ScalarInterpolator { key [ 0 1 ] }", {{19}}},
        {"ScalarInterpolator { keyValue [ ] }", {{19}}},
        {"OrientationInterpolator { key [ 0 ] }", {{17}}},
        {"PositionInterpolator { keyValue [ 0 0 0 ] }", {{18}}},
        {"PositionInterpolator { key [ 0 ] keyValue [ 0 0 0 ] }", {}},
        {"ColorInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 0 1 1 ] }", {{11}}},
        {"ColorInterpolator {\n keyValue [ 1 0 0, 0 1 1, 1 0 0 ] }", {{10, 2}, {11, 3}, {11, 3}}},
        {"ColorInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 0.5 0.5 0.5 ] }", {}},
        {"CoordinateInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 1 1, 2 2 2, 3 3 3 ] }", {}},
        {"CoordinateInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 1 1, 2 2 2 ] }", {{12}}},
        {"CoordinateInterpolator { key [ 0 1 ] }", {{12}}},
        {"CoordinateInterpolator { key [ 0 ] }", {}},
        {"CoordinateInterpolator { keyValue [ 0 0 0 ] }", {}},
        {"CoordinateInterpolator { key [ ] keyValue [ 0 0 0 ] }", {{12}}},
        {"CoordinateInterpolator { key [ ] keyValue [ ] }", {}},
        {"NormalInterpolator { key [ 0 1 ] keyValue [ 0 0 1, 0 0 2, 0 1 0 ] }", {{14}, {13}}},
        {"NormalInterpolator { key [ 0 1 ] keyValue [ 0 0 1, 0 1 0 ] }", {}},
    });
}

// LOD ranges must rise strictly from above 0, so [ 0 10 ] fails at its first value, and one range
// needs two levels. Each unsuitable child of level gives its own 21.
TEST_F(ComplianceChecks, LevelsAndBackgroundColours)
{
    // Colours must number one more than the angles. Having none at all beside an angle is a
    // separate case with a warning, 26 for the ground and 28 for the sky, where a wrong number is
    // an error, 27 or 29. A skyAngle without a skyColor field gives 29, since the default single
    // colour counts. Ground angles stop at PI/2, so 1.6 fails, and sky angles at PI, so 3.2 fails.
    // In [ 2 -1 ] the second angle breaks both the range and the order.
    Run({
        {"LOD { range [ 10 5 ] level [ Shape { } Shape { } Shape { } ] }", {{22}}},
        {"LOD { range [ 0 10 ] level [ Shape { } Shape { } Shape { } ] }", {{22}}},
        {"LOD { range [ 10 ] level [ Shape { } Shape { } ] }", {}},
        {"LOD { range [ 10 ] level [ Shape { } ] }", {{20}}},
        {"LOD { range [ 10 ] }", {{20}}},
        {"LOD { level [ Material { } Shape { } Box { } ] }", {{21}, {21}}},
        // The default Background is valid: no ground colours with no ground angles, one sky colour.
        {"Background { }", {}},
        {"Background { skyColor [ 0 0 1 ] }", {}},
        {"Background { skyColor [ 0 0 1, 1 1 1 ] }", {{29}}},
        {"Background { groundColor [ 0 0 0 ] }", {}},
        {"Background { skyColor [ ] }", {}},
        {"Background { skyAngle [ 1 ] }", {{29}}},
        {"Background { groundAngle [ 1 ] skyColor [ 0 0 1 ] }", {{26}}},
        {"Background { skyAngle [ 1 ] skyColor [ ] groundColor [ 0 0 0 ] }", {{28}}},
        {"Background { groundAngle [ 0.5 0.2 ] groundColor [ 0 0 0, 1 1 1, 1 1 1 ] skyColor [ 0 0 1 ] }",
         {{31}}},
        {"Background { groundAngle [ 1.6 ] groundColor [ 0 0 0, 1 1 1 ] skyColor [ 0 0 1 ] }", {{30}}},
        {"Background { groundAngle [ 1 ] groundColor [ 0 0 0 ] skyColor [ 0 0 1 ] }", {{27}}},
        {"Background { skyAngle [ 2 -1 ] skyColor [ 0 0 1, 0 0 1, 0 0 1 ] groundColor [ 0 0 0 ] }",
         {{32}, {33}}},
        {"Background { skyAngle [ 3.2 ] skyColor [ 0 0 1, 0 0 1 ] groundColor [ 0 0 0 ] }", {{32}}},
    });
}

TEST_F(ComplianceChecks, PointAndLineSets)
{
    // Four points, so the valid coordinate indices are 0 to 3 and 4 is the first one out of range.
    const std::string strPoints = "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } ";
    const std::string strTwo =
        "coord Coordinate { point [ 0 0 0, 1 0 0 ] } color Color { color [ 1 0 0, 0 1 0 ] } ";
    // Paired by position with the expected list below, so a snippet added or removed here needs
    // the same change there.
    const std::vector<std::string> texts = {
        "PointSet { " + strPoints + "color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } }",
        "PointSet { " + strPoints + "}",
        "PointSet { " + strPoints + "color Material { } }",
        "PointSet { coord Material { } }",
        "IndexedLineSet { " + strPoints + "coordIndex [ 0 1 -1 2 -1 3 ] }",
        "IndexedLineSet { " + strPoints + "coordIndex [ 0 1 4 ] }",
        "IndexedLineSet { " + strPoints + "coordIndex [ 0 -2 1 ] }",
        "IndexedLineSet { " + strPoints + "coordIndex [ 0 4 ] }",
        "IndexedLineSet { coordIndex [ 0 -1 ] }",
        "IndexedLineSet { " + strPoints +
            "colorPerVertex FALSE coordIndex [ 0 1 -1 2 3 ] color Color { color [ 1 0 0 ] } }",
        "IndexedLineSet { " + strPoints +
            "colorPerVertex FALSE coordIndex [ 0 1 -1 2 3 ] colorIndex [ 0 -1 ] color Color { color [ 1 0 0 "
            "] } }",
        "IndexedLineSet { " + strPoints +
            "colorPerVertex FALSE coordIndex [ 0 1 -1 2 3 ] colorIndex [ 1 ] color Color { color [ 1 0 0 ] } "
            "}",
        "IndexedLineSet { " + strTwo + "coordIndex [ 0 1 -1 ] colorIndex [ 0 -1 1 ] }",
        "IndexedLineSet { " + strTwo + "coordIndex [ 0 1 -1 ] colorIndex [ 0 1 ] }",
        "IndexedLineSet { " + strTwo + "coordIndex [ 0 1 -1 ] colorIndex [ 0 -3 -1 ] }",
        "IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0 1 -1 ] }",
        "IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } color Color { color [ 1 0 0 ] } "
        "coordIndex [ 0 1 -1 ] }",
        "IndexedLineSet { color Material { } coord Box { } }",
    };
    // A line needs two points, and the last one counts even without a closing -1: 0 1 -1 2 -1 3
    // has two short lines, so 85 comes twice. An index out of range is not counted as a point, so
    // 0 4 gives 86 and then 85. With colorPerVertex FALSE colours go by line: 0 1 -1 2 3 is two
    // lines, too many for one colour. Per vertex, a -1 in colorIndex must stand where coordIndex
    // has it; 0 -1 1 against 0 1 -1 differs in two places, so 89 comes twice.
    const std::vector<std::vector<SvxExpected>> expected = {
        {{84}}, {},     {{82}},       {{83}},       {{85}, {85}}, {{86}}, {{87}}, {{86}, {85}}, {{86}, {85}},
        {{92}}, {{93}}, {{91}, {95}}, {{89}, {89}}, {{88}},       {{94}}, {},     {{90}},       {{96}, {97}},
    };
    // Stops the test when the lists differ in length, because the loop indexes both with the same
    // i.
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(Read(texts[i]).messages, Messages(expected[i]));
    }
}

// A grid needs xDimension * zDimension heights, and colours, normals or texture points to match.
// Per face the number is (xDimension - 1) * (zDimension - 1): one colour is enough for a 2 by 2
// grid, but a 3 by 2 grid has two faces and gives 100.
TEST_F(ComplianceChecks, GridsAndExtrusions)
{
    // 65536 * 65536 is 2^32, which becomes 0 in 32 bits and would then agree with the empty height
    // list, so the 98 expected there holds the product to a wider type. A dimension of 1 is only a
    // warning, 110 or 114, and the height count is still checked after it. For an Extrusion a
    // single scale serves the whole spine, while two scales for three spine points give 117.
    Run({
        {"ElevationGrid { xDimension 0 zDimension 0 }", {{109}, {113}}},
        {"ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 ] }", {{98}}},
        {"ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ] }", {}},
        {"ElevationGrid { xDimension 1 zDimension 2 height [ 0 0 ] }", {{110}}},
        {"ElevationGrid { xDimension 1 zDimension 2 }", {{110}, {98}}},
        {"ElevationGrid { xDimension -1 zDimension 1 }", {{108}, {114}, {98}}},
        {"ElevationGrid { zDimension -1 xSpacing 0 zSpacing -1 }", {{112}, {111}, {115}}},
        {"ElevationGrid { xDimension 65536 zDimension 65536 height [ ] }", {{98}}},
        {"ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ] color Color { color [ 1 0 0 ] } }",
         {{99}}},
        {"ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ] colorPerVertex FALSE "
         "color Color { color [ 1 0 0 ] } }",
         {}},
        {"ElevationGrid { xDimension 3 zDimension 2 height [ 0 0 0 0 0 0 ] colorPerVertex FALSE "
         "color Color { color [ 1 0 0 ] } }",
         {{100}}},
        {"ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ] normal Normal { vector [ 0 0 1 ] } }",
         {{101}}},
        {"ElevationGrid { xDimension 3 zDimension 2 height [ 0 0 0 0 0 0 ] normalPerVertex FALSE "
         "normal Normal { vector [ 0 0 1 ] } }",
         {{102}}},
        {"ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ] texCoord TextureCoordinate { point [ "
         "0 0 ] "
         "} }",
         {{103}}},
        {"ElevationGrid { color Material { } normal Material { } texCoord Material { } }",
         {{104}, {105}, {106}}},
        {"Extrusion { spine [ 0 0 0, 0 1 0, 0 2 0 ] scale [ 1 1, 2 2 ] }", {{117}}},
        {"Extrusion { spine [ 0 0 0, 0 1 0, 0 2 0 ] scale [ 1 1 ] }", {}},
        {"Extrusion { orientation [ 0 0 1 0, 0 0 1 1 ] }", {{116}}},
        {"Extrusion { crossSection [ ] spine [ ] }", {{119}, {120}}},
    });
}

TEST_F(ComplianceChecks, SwitchedOffTheParserWritesNone)
{
    // The same Box gives 74 and 75 in SingleValueBounds, so an empty list here is due to the
    // switch. The header is written out because this test does not go through Read().
    const std::string strText = "#VRML V2.0 utf8\nBox { size 0 -1 1 }\n";
    CvxWorldPtr pWorld = NewWorld();
    CvxErrorList errors;
    CvxMemoryInputStream stream(strText.data(), strText.size());
    CvxVRMLScanner scanner(&stream);
    CvxVRMLParser parser(&scanner, &errors, *pWorld, VRMLPrototypeWorld());
    // Checking is on in a new parser, so turning it off is a deliberate step and has to come
    // before Parse().
    EXPECT_TRUE(parser.fCheckCompliance());
    parser.SetCheckCompliance(false);
    // The scanner and the parser refer to each other: the parser gets the scanner when it is
    // built, and the scanner gets the parser here, before parsing starts.
    scanner.SetParser(&parser);
    parser.Parse();
    // Locals are destroyed in reverse order, the parser before the scanner, so the link is cleared
    // first and the scanner is not left pointing at a parser that is gone.
    scanner.SetParser(nullptr);
    EXPECT_TRUE(ErrorMessages(errors).empty());
}

TEST_F(ComplianceChecks, TheSameFileGivesTheSameMessagesAndAValueAsWritten)
{
    const char* pszText = "DEF B Box { size 0 -1 1 }\nLOD { range [ 10 5 ] }\nDEF M Material { shininess 2 }";
    const SvxParsed first = Read(pszText);
    EXPECT_EQ(first.messages, Messages({{74}, {75}, {22, 3}, {20, 3}, {69, 4}}));
    // A second read of the same text must not be affected by the first, for instance by the DEF
    // names B and M or by messages already given.
    EXPECT_EQ(Read(pszText).messages, first.messages);
}

} // namespace
} // namespace Quillomere::Test
