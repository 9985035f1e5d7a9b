// The parser over small worlds: the messages of the grammar and its actions with their lines and codes,
// error recovery, DEF/USE, ROUTE, values, PROTO with IS, EXTERNPROTO declarations and the scene root.
#include "VRMLReader/tests/event_values.h"
#include "VRMLReader/tests/parser_fixture.h"

#include "VRMLReader/nodeparse.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/nodetable.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/model/world.h"

namespace Quillomere::Test
{
namespace
{

// The codes the expectations compare against. They grade a message and not the outcome of the
// read: a file may give kSyntax or kError entries and still end with result 0, as the
// StrayTokenAtTopLevel case does.
constexpr int32_t kWarning = 10000;
constexpr int32_t kError = 20000;
constexpr int32_t kSyntax = 30000;

// The top-level nodes in file order, so tests index them by the position of their statements.
// SCENE_ROOT does not exist after a read that was cut short or that held nothing but routes, so
// call this after a read that placed nodes.
std::vector<CvxEntity*> SceneNodes(const SvxParsed& parsed)
{
    return Children(parsed.pWorld->pentRoot(CvxString(u"SCENE_ROOT")));
}

// ---- every message of the grammar and the actions, with the snippet that causes it
// -------------------------

struct SvxMessageCase
{
    // Becomes the last part of the gtest test name, so it must be unique within the table and made
    // of letters, digits and underscores.
    const char* pszName;
    // Includes the header line, since some cases test a wrong or absent header.
    std::string strFile; // the whole file
    // 0 when the parser reached the end of the file, even if it reported errors on the way; 1 when
    // the header was refused or the file ended too early.
    int32_t iResult;
    // The full expected list in the order of reporting, with line, code and text for an entry. A
    // message too many fails the case just as a missing one does.
    std::vector<SvxMessageEntry> messages;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// SvxMessageCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const SvxMessageCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

const std::string kHeader = "#VRML V2.0 utf8\n";

// Joins the fixture that reads worlds with gtest's parameter access, so that one test body serves
// the whole table.
class VRMLParserMessages : public VRMLParserTest, public ::testing::WithParamInterface<SvxMessageCase>
{
};

TEST_P(VRMLParserMessages, GiveTheirTextLineAndCode)
{
    const SvxMessageCase& c = GetParam();
    // ReadFile takes the text as it stands, header included. The snippets passed to Read in the
    // tests further down carry no header line.
    const SvxParsed parsed = ReadFile(c.strFile);
    EXPECT_EQ(parsed.iResult, c.iResult);
    EXPECT_EQ(parsed.messages, c.messages);
}

const SvxMessageCase kMessageCases[] = {
    {"HeaderOnly",
     kHeader,
     1,
     {{2, kSyntax, "Syntax error in file \"Unknown file\"- no further information."}}},
    {"VRML1Header",
     "#VRML V1.0 ascii\nSeparator { }\n",
     1,
     {{2, kSyntax, "\"Unknown file\" identifies itself as a VRML 1.0 file."}}},
    {"OtherHeader",
     "Group { }\n",
     1,
     {{1, kSyntax, "\"Unknown file\" does not have a valid VRML97 header comment."}}},
    {"EmptyFile", "", 1, {{1, kSyntax, "\"Unknown file\" is an empty file."}}},
    {"CutInsideANode", kHeader + "Transform {", 1, {{2, kError, "Expecting interface declaration."}}},
    {"StrayTokenAtTopLevel",
     kHeader + "Group { }\n\\\nGroup { }\n",
     0,
     {{3, kSyntax, "Expecting node, PROTO or ROUTE declaration."},
      {3, kSyntax, "Expecting node, PROTO or ROUTE declaration."}}},
    {"MissingNumber",
     kHeader + "Transform { translation 1 2 }\n",
     0,
     {{2, kError, "Expecting interface declaration."}}},
    // Every fixed-size value cut short is found at the token that ends it, on that token's line.
    {"ShortSFVec3f", kHeader + "Box { size 1 2\n}\n", 0, {{3, kError, "Expecting interface declaration."}}},
    {"ShortSFVec2f",
     kHeader + "TextureTransform { scale 1\n}\n",
     0,
     {{3, kError, "Expecting interface declaration."}}},
    {"ShortSFColor",
     kHeader + "Material { diffuseColor 1 0\n}\n",
     0,
     {{3, kError, "Expecting interface declaration."}}},
    {"ShortSFRotation",
     kHeader + "Transform { rotation 0 1 0\n}\n",
     0,
     {{3, kError, "Expecting interface declaration."}}},
    {"QuotedDEFName",
     kHeader + "DEF \"a\" Transform { }\n",
     0,
     {{2, kError, "DEFed node names may not include quote characters [section A.3]."}}},
    {"InvalidDEFName",
     kHeader + "DEF [ Group { }\nGroup { }\n",
     0,
     {{2, kError, "DEFed node name is invalid [section A.3]."},
      {2, kSyntax, "Expecting node, PROTO or ROUTE declaration."}}},
    {"QuotedUSEName",
     kHeader + "Group { children USE \"a\" }\n",
     0,
     {{2, kError, "USEd node names may not include quote characters [section A.3]."}}},
    {"USEOfAPROTOName",
     kHeader + "PROTO P [ ] { Group { } }\nGroup { children USE P }\n",
     0,
     // The PROTO name then starts a node that lacks its braces.
     {{3, kError, "USEd node name is invalid [section A.3]."},
      {3, kError, "Expecting interface declaration."}}},
    {"USEUndefined",
     kHeader + "Group { children USE nothing }\n",
     0,
     {{2, kError, "\"nothing\" has not been DEFined."}}},
    {"QuotedPROTOName",
     kHeader + "PROTO \"P\" [ ] { Group { } }\nGroup { }\n",
     0,
     {{2, kError, "PROTO names must not contain quote characters [section A.3]."}}},
    {"QuotedEXTERNPROTOName",
     kHeader + "EXTERNPROTO \"E\" [ ] \"e.wrl\"\nGroup { }\n",
     0,
     {{2, kError, "EXTERNPROTO names must not contain quote characters [section A.3]."}}},
    // A name that is already a PROTO is scanned as a type: P, [ and ] are then dropped one message each.
    {"PROTONameTaken",
     kHeader + "PROTO P [ ] { Group { } }\nPROTO P [ ]\n",
     0,
     {{3, kError, "Expecting a valid PROTO name [section A.3]."},
      {3, kSyntax, "Expecting node, PROTO or ROUTE declaration."},
      {3, kSyntax, "Expecting node, PROTO or ROUTE declaration."},
      {3, kSyntax, "Expecting node, PROTO or ROUTE declaration."}}},
    {"EXTERNPROTONameTaken",
     kHeader + "PROTO P [ ] { Group { } }\nEXTERNPROTO P [ ]\n",
     0,
     {{3, kError, "Expecting a valid EXTERNPROTO name [section A.3]."},
      {3, kSyntax, "Expecting node, PROTO or ROUTE declaration."},
      {3, kSyntax, "Expecting node, PROTO or ROUTE declaration."},
      {3, kSyntax, "Expecting node, PROTO or ROUTE declaration."}}},
    {"UnknownNodeType", kHeader + "Gruop { }\n", 0, {{2, kError, "Unrecognised node type \"Gruop\""}}},
    {"NotAMember",
     kHeader + "Transform {\n  colour 1\n}\n",
     0,
     {{3, kError, "\"colour\" is not a member of \"Transform\""},
      {4, kError, "Script properties on non-script node."}}},
    {"NotAMemberOfAScript",
     kHeader + "Script { colour 1 }\n",
     0,
     {{2, kError, "\"colour\" is not a member of \"Script\""}}},
    {"InterfaceInANode",
     kHeader + "Group { eventIn SFBool go }\n",
     0,
     {{2, kError, "Script properties on non-script node."}}},
    {"ScriptFieldWithoutValue",
     kHeader + "Script { field SFFloat f }\n",
     0,
     {{2, kError, "\"f\" Script field declarations must have a default value."}}},
    {"RouteInsideNodeBrackets",
     kHeader + "Group { children [ Group { } ROUTE a.b TO c.d ] }\n",
     0,
     {{2, kWarning, "This is not a valid location for a ROUTE."},
      {2, kError, "Invalid ROUTE source node \"a\""},
      {2, kError, "Invalid ROUTE destination node \"c\""}}},
    {"RouteBeforeItsDestination",
     kHeader + "DEF a TimeSensor { }\nROUTE a.fraction_changed TO b.set_fraction\n"
               "Group { }\nDEF b ScalarInterpolator { }\n",
     0,
     {{3, kError, "Invalid ROUTE destination node \"b\""}}},
    {"RouteToAMissingEvent",
     kHeader + "DEF a TimeSensor { }\nDEF b Group { }\n"
               "ROUTE a.nothing TO b.set_nothing\nGroup { }\n",
     0,
     {{4, kError, "Invalid ROUTE source event \"nothing\""},
      {4, kError, "Invalid ROUTE destination event \"set_nothing\""}}},
    {"IncompatibleRoute",
     kHeader + "DEF s ScalarInterpolator { }\nDEF t TimeSensor { }\n"
               "ROUTE s.value_changed TO t.set_startTime\nGroup { }\n",
     0,
     {{4, kError, "Incompatible ROUTE events \"s.value_changed -> t.set_startTime"}}},
    {"ISBeforeNoDeclaration",
     kHeader + "PROTO P [ field SFFloat f 1 ] { Script { 1 IS f } }\n",
     0,
     {{2, kError, "Expecting interface declaration."},
      {2, kError,
       "Expecting valid field, eventIn, eventOut or exposedField declaration before IS [section 4.8.3]."}}},
    {"ISWithoutPROTOField",
     kHeader + "PROTO P [ ] { Script { eventIn SFFloat f IS g } }\n",
     0,
     {{2, kError,
       "Expecting valid PROTO field, eventIn, eventOut or exposedField name after IS [section 4.8.3]."},
      {2, kError, "Expecting interface declaration."}}},
    {"DEFOfNoNode",
     kHeader + "DEF a Gruop { }\n",
     0,
     {{2, kError, "Unrecognised node type \"Gruop\""},
      {2, kError, "DEFed node \"a\" is invalid and cannot be USEd."}}},
    // A PROTO has a name scope of its own: its interface's default values and its body.
    {"USEInAPROTOOfANameDEFedOutsideIt",
     kHeader + "DEF a Group { }\nPROTO P [ ] {\n Group { children USE a } }\n",
     0,
     {{4, kError, "\"a\" has not been DEFined."}}},
    {"USEInADefaultValueOfANameDEFedInAnotherPROTO",
     kHeader + "PROTO A [ ] { DEF m Material { } }\nPROTO B [ field SFNode n USE m ] { Group { } }\n",
     0,
     {{3, kError, "\"m\" has not been DEFined."}}},
    {"ROUTEInAPROTOToANodeDEFedOutsideIt",
     kHeader + "DEF t TimeSensor { }\nPROTO P [ ] { DEF i ScalarInterpolator { }\n"
               " ROUTE t.fraction_changed TO i.set_fraction }\n",
     0,
     {{4, kError, "Invalid ROUTE source node \"t\""}}},
    {"USEOutsideAPROTOOfANameDEFedOnlyInsideIt",
     kHeader + "PROTO P [ ] { DEF a Group { } }\nGroup { children USE a }\n",
     0,
     {{3, kError, "\"a\" has not been DEFined."}}},
    {"ARouteBeforeAPROTOKeepsTheNamesOutsideIt",
     kHeader +
         "DEF t TimeSensor { }\nDEF i ScalarInterpolator { }\nROUTE t.fraction_changed TO i.set_fraction\n"
         "ROUTE t.fraction_changed TO j.set_fraction\nPROTO P [ ] { DEF t Group { } }\nGroup { }\n",
     0,
     {{5, kError, "Invalid ROUTE destination node \"j\""}}},
    {"ISBetweenFieldsOfDifferentTypes",
     kHeader + "PROTO P [ field SFFloat f 1 ] { Transform { translation IS f } }\n",
     0,
     {{2, kError,
       "\"translation\" (SFVec3f) IS \"f\" (SFFloat): IS joins fields of one type only "
       "[section 4.8.3]."}}},
    {"ScriptISBetweenEventsOfDifferentTypes",
     kHeader + "PROTO P [ eventIn SFTime go ] { Script { eventIn SFBool start IS go } }\n",
     0,
     {{2, kError,
       "\"start\" (SFBool) IS \"go\" (SFTime): IS joins fields of one type only "
       "[section 4.8.3]."}}},
    {"EventInDeclaredTwice",
     kHeader + "PROTO P [ eventIn SFBool go\n eventIn SFBool go ] { Group { } }\n",
     0,
     {{3, kError,
       "\"go\" is declared already: the names of an interface are all different [section 4.8.2]."}}},
    {"EventOutNamedLikeAField",
     kHeader + "PROTO P [ field SFFloat v 1 eventOut SFFloat v ] { Group { } }\n",
     0,
     {{2, kError,
       "\"v\" is declared already: the names of an interface are all different [section 4.8.2]."}}},
    {"EventInNamedLikeAnExposedFieldsInput",
     kHeader + "PROTO P [ exposedField SFFloat x 1 eventIn SFFloat set_x ] { Group { } }\n",
     0,
     {{2, kError,
       "\"set_x\" is declared already: the names of an interface are all different [section 4.8.2]."}}},
    {"ExposedFieldNamedLikeAnEarlierEventIn",
     kHeader + "PROTO P [ eventIn SFFloat set_x exposedField SFFloat x 1 ] { Group { } }\n",
     0,
     {{2, kError,
       "\"x\" is declared already: the names of an interface are all different [section 4.8.2]."}}},
    {"EXTERNPROTOEventOutDeclaredTwice",
     kHeader + "EXTERNPROTO E [ eventOut SFBool done eventOut SFInt32 done ] [ ]\n",
     0,
     {{2, kError,
       "\"done\" is declared already: the names of an interface are all different [section 4.8.2]."}}},
    {"ScriptEventOutNamedLikeItsOwnField",
     kHeader + "Script { field SFInt32 n 0 eventOut SFInt32 n url \"javascript:\" }\n",
     0,
     {{2, kError,
       "\"n\" is declared already: the names of an interface are all different [section 4.8.2]."}}},
};

// The lambda replaces gtest's running index by the case's name, so a case appears as
// Table/VRMLParserMessages.GiveTheirTextLineAndCode/HeaderOnly and can be picked with a filter.
// Moving a row in the table does not change its test's name.
INSTANTIATE_TEST_SUITE_P(Table, VRMLParserMessages, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Without a prototype world a PROTO makes no entity (its body is still read) and a built-in node makes no
// node.
TEST_F(VRMLParserTest, WithoutPrototypesNothingIsMadeAndEachStatementSaysWhy)
{
    const SvxParsed parsed =
        ReadFile(kHeader + "PROTO P [ field SFFloat f 1 ] { Group { } }\nGroup { }\n", true, nullptr);
    // Failing to make nodes does not stop the parser, so the read still counts as having reached
    // the end.
    EXPECT_EQ(parsed.iResult, 0);
    // The order shows the course of the parse: the PROTO is refused when its name is read, then
    // the Group of its body is reported on the same line, then the statement after it.
    EXPECT_EQ(parsed.messages,
              (std::vector<SvxMessageEntry>{
                  {2, kError, "Cannot create a new User PROTO (No system UserPROTO found) : P"},
                  {2, kError, "Unrecognised node type \"Group\""},
                  {3, kError, "Unrecognised node type \"Group\""},
              }));
    // The root for definitions is made along with a definition, so a refused PROTO does not leave
    // an empty one behind.
    EXPECT_EQ(parsed.pWorld->pentRoot(CvxString(u"VRML_USER_PROTO_ROOT")), nullptr);
}

// ---- nodes, DEF and USE
// ------------------------------------------------------------------------------------

TEST_F(VRMLParserTest, ASecondDEFRenamesTheFirstHolderAndUSEFindsTheLatest)
{
    // The USE comes after both DEFs, so it tells which of the two the name stands for at that
    // point.
    const SvxParsed parsed = Read("DEF a Transform { }\nDEF a Transform { }\nGroup { children USE a }\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    const std::vector<CvxEntity*> nodes = SceneNodes(parsed);
    ASSERT_EQ(nodes.size(), 3u);
    // The earlier holder gets its own entity ID appended to its name: with ID 12 it would be
    // called "a12". That frees the plain name for the later node, and lookups by name stay
    // unambiguous.
    EXPECT_EQ(nodes[0]->strName(), CvxString(u"a") + CvxString::FromLatin1(std::to_string(nodes[0]->ID())));
    EXPECT_EQ(nodes[1]->strName(), CvxString(u"a"));
    // The template argument must match the type of the field: children is a list of nodes, hence
    // the MF wrapper around SFNode.
    const auto used = ValueOf<CvxVRMLMFValue<SvxVRMLSFNode>>(nodes[2], u"children");
    ASSERT_NE(used.pObject(), nullptr);
    ASSERT_EQ(used.pObject()->Count(), 1);
    // Compared by ID, because the names were changed during the read and would not prove which
    // entity the list holds.
    EXPECT_EQ(used.pObject()->At(0).ID(), nodes[1]->ID());
}

TEST_F(VRMLParserTest, ANodeGivenToANonFieldIsDeletedUnlessItCameThroughUSE)
{
    // Group has no member "junk", so nothing takes over the nodes written after it. The second
    // Group mixes both kinds in one list, which forces the decision per node: "kept" belongs to an
    // earlier statement and must survive, "made2" was built for this list and must go.
    const SvxParsed parsed = Read("DEF kept Group { }\nGroup { junk DEF made Group { } }\n"
                                  "Group { junk [ USE kept DEF made2 Group { } ] }\n");
    // The messages are left unchecked on purpose of scope: this test is about which entities
    // remain.
    EXPECT_EQ(parsed.iResult, 0);
    EXPECT_NE(parsed.Find(u"kept"), nullptr);
    EXPECT_EQ(parsed.Find(u"made"), nullptr);
    EXPECT_EQ(parsed.Find(u"made2"), nullptr);
}

TEST_F(VRMLParserTest, AScriptThatUSEsItsOwnDEFNamesItself)
{
    // The USE stands inside the braces of the node it names, so the name must be known before the
    // Script's body has been read to its end.
    const SvxParsed parsed = Read("DEF me Script { field SFNode self USE me }\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    CvxEntity* pScript = parsed.Find(u"me");
    ASSERT_NE(pScript, nullptr);
    // The reference to itself must not place the Script a second time or take it away from the
    // scene root.
    ASSERT_EQ(SceneNodes(parsed).size(), 1u);
    EXPECT_EQ(SceneNodes(parsed)[0], pScript);
    // The field holds the ID of the Script's own entity, not of a copy.
    EXPECT_EQ(ValueOf<SvxVRMLSFNode>(pScript, u"self").ID(), pScript->ID());
}

TEST_F(VRMLParserTest, ValuesReachTheNodesFields)
{
    // Covers fixed-size values, scalars and lists. The point list has a comma after the first
    // three numbers only; the nine numbers must still be grouped in threes, since a comma counts
    // as white space in VRML97.
    const SvxParsed parsed = Read("DEF t Transform { translation 1 2.5 -3 scale 2 2 2 }\n"
                                  "DEF s TimeSensor { cycleInterval 4 loop TRUE }\n"
                                  "DEF c Coordinate { point [ 0 0 0, 1 0 0 1 1 0 ] }\n"
                                  "DEF w WorldInfo { info [ \"a\" \"b\" ] title \"x\" }\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    const SvxVRMLSFVec3F translation = ValueOf<SvxVRMLSFVec3F>(parsed.Find(u"t"), u"translation");
    // The vector lives in a shared object behind the handle, so the handle is checked before the
    // components are read through it.
    ASSERT_NE(translation.pObject(), nullptr);
    // Exact comparison is right here: 1, 2.5 and -3 have exact binary forms, so a difference means
    // that the value was altered on its way.
    EXPECT_EQ(translation.pObject()->x(), 1.0f);
    EXPECT_EQ(translation.pObject()->y(), 2.5f);
    EXPECT_EQ(translation.pObject()->z(), -3.0f);
    EXPECT_EQ(ValueOf<SvxVRMLSFTime>(parsed.Find(u"s"), u"cycleInterval").m_value, 4.0);
    EXPECT_EQ(ValueOf<SvxVRMLSFBool>(parsed.Find(u"s"), u"loop").m_value, 1);
    const auto points = ValueOf<CvxVRMLMFValue<SvxVRMLSFVec3F>>(parsed.Find(u"c"), u"point");
    ASSERT_NE(points.pObject(), nullptr);
    ASSERT_EQ(points.pObject()->Count(), 3);
    // The third point is 1 1 0, so its y is 1. A grouping that slipped by one number would put
    // another value here or change the count.
    EXPECT_EQ(points.pObject()->At(2).pObject()->y(), 1.0f);
    const auto info = ValueOf<CvxVRMLMFValue<SvxVRMLSFString>>(parsed.Find(u"w"), u"info");
    ASSERT_NE(info.pObject(), nullptr);
    ASSERT_EQ(info.pObject()->Count(), 2);
    // The second element is checked because it shows that the order is kept as well as the text.
    // The quotes of the file are not part of the value.
    EXPECT_EQ(*info.pObject()->At(1).pObject(), CvxString(u"b"));
}

TEST_F(VRMLParserTest, NestedNodesHangBelowTheirParentsAndCommentsAreSkipped)
{
    // One comment has a line of its own, the other follows an opening brace, where the parser is
    // already inside a node. The inner Group gives its children field a single node without
    // brackets, which a list field accepts.
    const SvxParsed parsed = Read("# a comment\nTransform { # another\n children [\n"
                                  "  Shape { geometry Box { } }\n  Group { children Transform { } }\n ] }\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    const std::vector<CvxEntity*> nodes = SceneNodes(parsed);
    // Nodes written inside a field do not appear beside their parent at the top level.
    ASSERT_EQ(nodes.size(), 1u);
    const auto children = ValueOf<CvxVRMLMFValue<SvxVRMLSFNode>>(nodes[0], u"children");
    ASSERT_NE(children.pObject(), nullptr);
    // The Shape and the Group. The Transform belongs to the inner Group's own list; a count of 3
    // would mean that the nesting had been flattened.
    EXPECT_EQ(children.pObject()->Count(), 2);
}

TEST_F(VRMLParserTest, AFileCutShortKeepsTheNodesBuiltAndPlacesNothing)
{
    // The first statement is complete when the text breaks off two levels deep in the second.
    const SvxParsed parsed = Read("DEF a Group { }\nTransform { children [ Group {");
    EXPECT_EQ(parsed.iResult, 1);
    // The finished Group stays in the world, findable by name, although it hangs below no scene
    // root. Code that handles a failed read must therefore expect entities in the world.
    EXPECT_NE(parsed.Find(u"a"), nullptr);
    // The scene root is made once the read has reached its end, so a half-read scene cannot be
    // mistaken for a finished one.
    EXPECT_EQ(parsed.pWorld->pentRoot(CvxString(u"SCENE_ROOT")), nullptr);
}

// A file the parser cannot follow to its end is not a world read: the entry makes the read count as failed.
TEST_F(VRMLParserTest, NestingPastTheStackLimitStopsWithAnErrorEntry)
{
    // Left open on purpose: the nesting limit must be met before the parser can run into the end
    // of the text, which would give result 1 instead.
    std::string strDeep;
    for (int i = 0; i < 4000; ++i)
        strDeep += "Group { children\n";
    const SvxParsed parsed = Read(strDeep);
    // A result of its own, so a caller can tell a file that nests too deeply from one that ends
    // too early.
    EXPECT_EQ(parsed.iResult, 2);
    // The parse stops at once. Recovery here would add an entry for the statements still open.
    ASSERT_EQ(parsed.messages.size(), 1u);
    EXPECT_EQ(parsed.messages[0].iCode, kSyntax);
    EXPECT_EQ(parsed.messages[0].strText, "\"Unknown file\" nests its statements too deeply to be read.");
    // With one Group per line the reported line follows the depth reached. The test asks for more
    // than 1000 levels and leaves the exact limit free, so the stack size may change without
    // touching it.
    EXPECT_GT(parsed.messages[0].iLine, 1000);
    EXPECT_EQ(parsed.pWorld->pentRoot(CvxString(u"SCENE_ROOT")), nullptr);
}

TEST_F(VRMLParserTest, AFileOfRoutesMakesNoSceneRoot)
{
    // Neither a nor c is DEFed, yet no message is expected. The same statement inside a children
    // list, in the case RouteInsideNodeBrackets, reports both names.
    const SvxParsed parsed = Read("ROUTE a.b TO c.d\n");
    EXPECT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    // With no node to place there is no root, though the result is 0. A null SCENE_ROOT alone is
    // thus no sign of a failed read.
    EXPECT_EQ(parsed.pWorld->pentRoot(CvxString(u"SCENE_ROOT")), nullptr);
}

TEST_F(VRMLParserTest, ARouteConnectsTheTwoEvents)
{
    // Both nodes are DEFed above the ROUTE, as they must be: the case RouteBeforeItsDestination
    // shows that a name DEFed later is not found. The events fit because both carry an SFFloat.
    const SvxParsed parsed = Read("DEF t TimeSensor { }\nDEF i ScalarInterpolator { }\n"
                                  "ROUTE t.fraction_changed TO i.set_fraction\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    // The lookup gives a general event, while the routes are kept by the event-out base class,
    // hence the cast. A null result covers both a missing event and one of another kind.
    auto* pOut = dynamic_cast<CvxVRMLEventOutBase*>(
        EventsOf(parsed.Find(u"t"))->FindEventOut(CvxString(u"fraction_changed")));
    ASSERT_NE(pOut, nullptr);
    ASSERT_EQ(pOut->cRoutes(), 1);
    // The route is stored at the source and names its target by entity ID, so the destination node
    // is found through the world and not through a pointer.
    EXPECT_EQ(pOut->Route(0).EntityID(), parsed.Find(u"i")->ID());
}

// ---- PROTO and EXTERNPROTO
// -------------------------------------------------------------------------------------

TEST_F(VRMLParserTest, APROTOLivesBelowTheUserRootWithItsInterfaceAndBody)
{
    const SvxParsed parsed = Read("PROTO A [ field SFFloat f 1 ] { Transform { } }\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    // Definitions have a root of their own, which keeps them apart from the nodes of the scene.
    const std::vector<CvxEntity*> protos =
        Children(parsed.pWorld->pentRoot(CvxString(u"VRML_USER_PROTO_ROOT")));
    ASSERT_EQ(protos.size(), 1u);
    EXPECT_EQ(protos[0]->strName(), CvxString(u"A"));
    CvxAttrEventInfo* pTable = EventsOf(protos[0]);
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->NodeIsProto(), 1);
    // The definition bears the type number of the node in its body. Together with NodeIsProto this
    // tells a PROTO based on a Transform from a plain Transform.
    EXPECT_EQ(pTable->NodeType(), FindVRMLNodeEntry(CvxString(u"Transform"))->iNumber);
    // The default value from the interface is stored on the definition itself, where instances get
    // it from.
    EXPECT_EQ(ValueOf<SvxVRMLSFFloat>(protos[0], u"f").m_value, 1.0f);
    // The body hangs directly below the definition, as nodes of ordinary types with their own
    // event tables.
    const std::vector<CvxEntity*> body = Children(protos[0]);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(EventsOf(body[0])->NodeType(), FindVRMLNodeEntry(CvxString(u"Transform"))->iNumber);
}

TEST_F(VRMLParserTest, InstancesAreIndependentCopiesAndISReachesTheirBodies)
{
    // x overrides the default and y, made after it, does not. If x wrote into a value shared with
    // the definition, y would show 4 instead of 1.
    const SvxParsed parsed =
        Read("PROTO A [ field SFVec3f where 1 2 3 ] { Transform { translation IS where } }\n"
             "DEF x A { where 4 5 6 }\nDEF y A { }\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    CvxEntity* pX = parsed.Find(u"x");
    CvxEntity* pY = parsed.Find(u"y");
    ASSERT_NE(pX, nullptr);
    ASSERT_NE(pY, nullptr);
    // The whole vector is replaced by 4 5 6, so one component is enough to tell it from the
    // default 1 2 3.
    EXPECT_EQ(ValueOf<SvxVRMLSFVec3F>(pX, u"where").pObject()->x(), 4.0f);
    EXPECT_EQ(ValueOf<SvxVRMLSFVec3F>(pY, u"where").pObject()->x(), 1.0f);
    // Each instance's interface field names its own body's Transform.
    for (CvxEntity* pInstance : {pX, pY})
    {
        const std::vector<CvxEntity*> body = Children(pInstance);
        ASSERT_EQ(body.size(), 1u);
        // IS is kept as a destination of the interface's event. When the definition is copied,
        // that destination must be turned to the copied Transform; left as it was, it would name
        // the definition's body, and setting "where" on x would not move x.
        CvxVRMLEvent* pWhere = EventsOf(pInstance)->FindEvent(CvxString(u"where"));
        ASSERT_EQ(pWhere->cDestinations(), 1);
        EXPECT_EQ(pWhere->Destination(0).EntityID(), body[0]->ID());
    }
}

// Inside a PROTO a USE finds the node its own scope DEFed under the name, also when a node outside bears it
// and when the name was DEFed in a default value of its interface.
TEST_F(VRMLParserTest, AUSEInsideAPROTOFindsTheNodeItsScopeDEFed)
{
    // The name x is DEFed as a Group outside and as a Transform inside, so the type of the node
    // found tells which scope answered. The name m exists only in the interface, and the body uses
    // it.
    const SvxParsed parsed = Read("DEF x Group { }\n"
                                  "PROTO P [ field SFNode n DEF m Material { } ] {\n"
                                  " DEF x Transform { } Group { children [ USE x ] }\n"
                                  " Shape { appearance Appearance { material USE m } } }\n"
                                  "DEF y Group { children USE x }\n");
    ASSERT_EQ(parsed.iResult, 0);
    // The streamed part is evaluated only when the expectation fails, that is when the list has an
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    // There is a single PROTO in the file, so the first child of the root is P.
    CvxEntity* pP = parsed.pWorld->pentRoot(CvxString(u"VRML_USER_PROTO_ROOT"))->Child();
    const std::vector<CvxEntity*> body = Children(pP);
    // The Transform, the Group and the Shape. The Material of the default value belongs to the
    // interface's field and is not counted among the body's nodes.
    ASSERT_EQ(body.size(), 3u);
    const auto children = ValueOf<CvxVRMLMFValue<SvxVRMLSFNode>>(body[1], u"children");
    ASSERT_EQ(children.Count(), 1);
    // The list refers to the Transform of this body, the entity itself and not a copy.
    EXPECT_EQ(children.pObject()->At(0).pEntity(), body[0]);
    const SvxVRMLSFNode appearance = ValueOf<SvxVRMLSFNode>(body[2], u"appearance");
    const SvxVRMLSFNode material = ValueOf<SvxVRMLSFNode>(appearance.pEntity(), u"material");
    // The name from the interface leads to the very Material that field n holds, so the two must
    // be the same entity.
    EXPECT_EQ(material.pEntity(), ValueOf<SvxVRMLSFNode>(pP, u"n").pEntity());
    // Needed beside the line above: two null pointers would be equal as well.
    EXPECT_NE(material.pEntity(), nullptr);
    // Outside, x is still the file's Group, though the PROTO's DEF came later.
    const auto outside = ValueOf<CvxVRMLMFValue<SvxVRMLSFNode>>(parsed.Find(u"y"), u"children");
    ASSERT_EQ(outside.Count(), 1);
    const CvxEntity* pOutside = outside.pObject()->At(0).pEntity();
    // The type and the parent are both read through this pointer, so the test stops here if the
    // name was not resolved.
    ASSERT_NE(pOutside, nullptr);
    EXPECT_EQ(EventsOf(pOutside)->strNodeType(), CvxString(u"Group"));
    // The type alone would not prove it, since P's body contains a Group too. The parent shows
    // that this is the one at the top of the file.
    EXPECT_EQ(pOutside->Parent(), parsed.pWorld->pentRoot(CvxString(u"SCENE_ROOT")));
}

TEST_F(VRMLParserTest, NestedPROTOsAreNamedByTheirPathAndFoundFromInside)
{
    // C is usable inside B and B inside A, each after its own definition. The file ends with an
    // instance of the outermost PROTO.
    const SvxParsed parsed = Read("PROTO A [ ] {\n PROTO B [ ] {\n  PROTO C [ ] { Group { } }\n  C { }\n }\n"
                                  " B { }\n}\nA { }\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    // The definitions lie side by side; below each only the nodes of its body, which its instances copy.
    const std::vector<CvxEntity*> definitions =
        Children(parsed.pWorld->pentRoot(CvxString(u"VRML_USER_PROTO_ROOT")));
    ASSERT_EQ(definitions.size(), 3u);
    // The path joined with '#' keeps equal names in different PROTOs apart, although the
    // definitions share one parent. They are listed in the order in which they were opened.
    EXPECT_EQ(definitions[0]->strName(), CvxString(u"A"));
    EXPECT_EQ(definitions[1]->strName(), CvxString(u"A#B"));
    EXPECT_EQ(definitions[2]->strName(), CvxString(u"A#B#C"));
    // Stops before the third definition, whose body holds a built-in Group and no instance.
    for (size_t i = 0; i < 2; ++i)
    {
        const std::vector<CvxEntity*> body = Children(definitions[i]);
        ASSERT_EQ(body.size(), 1u);
        // An instance reports the short name written in the file, B and not A#B.
        EXPECT_EQ(EventsOf(body[0])->strNodeType(), CvxString(i == 0 ? u"B" : u"C"));
    }
    // From outside A's body its own PROTOs are not found.
    const SvxParsed outside = Read("PROTO A [ ] { PROTO B [ ] { Group { } } B { } }\nB { }\n");
    // Exactly one message: the B inside A's body was found, and just the one on the second line
    // was not.
    ASSERT_EQ(outside.messages.size(), 1u);
    EXPECT_EQ(outside.messages[0].strText, "Unrecognised node type \"B\"");
}

TEST_F(VRMLParserTest, AFailedPROTONameSkipsItsStatementAndKeepsTheStacksBalanced)
{
    // The quoted name is refused while the interface and the body are still to come. They have to
    // be passed over as a whole, otherwise their tokens would be read as top-level statements and
    // give more messages.
    const SvxParsed parsed = Read("PROTO \"Q\" [ field SFFloat f 1 ] { Group { } }\nDEF g Group { }\n");
    EXPECT_EQ(parsed.iResult, 0);
    ASSERT_EQ(parsed.messages.size(), 1u);
    EXPECT_EQ(parsed.pWorld->pentRoot(CvxString(u"VRML_USER_PROTO_ROOT")), nullptr);
    ASSERT_NE(parsed.Find(u"g"), nullptr);
    // g arrives as the last node of the scene, so the parser was back at the level of the file
    // after the skipped body. A scope left open by the failed PROTO would have caught g instead.
    EXPECT_EQ(SceneNodes(parsed).back(), parsed.Find(u"g"));
}

TEST_F(VRMLParserTest, AnEXTERNPROTOMakesAStubAndRecordsItsInstances)
{
    // E has a list of two URLs and an instance, F an empty list and no instance, which gives both
    // ends of what is recorded.
    const SvxParsed parsed = Read("EXTERNPROTO E [ eventIn SFBool set_on ] [ \"file.wrl#E\" \"other.wrl\" ]\n"
                                  "DEF e E { }\nEXTERNPROTO F [ ] [ ]\n");
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_TRUE(parsed.messages.empty());
    ASSERT_EQ(parsed.externs.size(), 2u);
    // Of the list, the record keeps the first URL, with the part after '#' that names the PROTO.
    EXPECT_EQ(parsed.externs[0].strURL, CvxString(u"file.wrl#E"));
    // An empty list still makes a record, with an empty URL.
    EXPECT_EQ(parsed.externs[1].strURL, CvxString());
    const CvxEntity* pStub = parsed.externs[0].idStub.pEntity();
    ASSERT_NE(pStub, nullptr);
    // The stub stands among the user's PROTO definitions, so a later node statement finds E the
    // same way as a PROTO.
    EXPECT_EQ(pStub->Parent()->strName(), CvxString(u"VRML_USER_PROTO_ROOT"));
    // The declared interface is already on the stub: the one event set_on.
    EXPECT_EQ(EventsOf(pStub)->cElements(), 1);
    ASSERT_EQ(parsed.externs[0].aInstances.size(), 1u);
    // Instances are recorded by ID, so that they can be found again from the record of their
    // declaration.
    EXPECT_EQ(parsed.externs[0].aInstances[0].ID(), parsed.Find(u"e")->ID());
}

// Every cut of a world that uses most of the grammar reads to an end: recovery never loops or crashes, and
// the parse ends with a result.
TEST_F(VRMLParserTest, EveryCutOfAWorldEndsTheParse)
{
    // Brings together nested PROTOs, IS, a Script that names itself, lists, an image, an
    // EXTERNPROTO and routes, also a ROUTE in a place where it does not belong. Much of it is
    // wrong in meaning, which is fine: the test asks that the parser comes to an end.
    const std::string strWorld =
        "PROTO A [ field SFFloat f 1 exposedField MFVec3f p [ 0 0 0 ] eventIn SFBool on ] {\n"
        " PROTO B [ ] { Group { } } B { }\n"
        " Transform { scale 1 1 1 children DEF S Script { field SFNode me USE S eventIn SFFloat x IS f } }\n"
        "}\nDEF a A { f 2 p [ 1 2 3, 4 5 6 ] }\nEXTERNPROTO E [ eventIn SFBool set_on ] [ \"e.wrl#E\" ]\n"
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0 1 -1 ] "
        "} }\n"
        "PixelTexture { image 2 1 3 0xFF0000 0x00FF00 } WorldInfo { info [ \"a\" \"b\" ] }\n"
        "ROUTE a.f TO a.p\nGroup { children [ NULL USE a ROUTE x.y TO z.w ] }\n";
    // Steps of three bytes put the cut inside keywords, numbers, strings and brackets as well as
    // between them, at a third of the cost of going byte by byte. The first pass reads an empty
    // body.
    for (size_t cBytes = 0; cBytes <= strWorld.size(); cBytes += 3)
    {
        const SvxParsed parsed = Read(strWorld.substr(0, cBytes));
        // 0 where the cut falls after a complete statement, 1 where it leaves one open. A result
        // of 2 would mean the nesting limit, which this shallow world must not reach. The cut's
        // position is printed to reproduce a failure.
        EXPECT_TRUE(parsed.iResult == 0 || parsed.iResult == 1) << cBytes;
    }
}

// ---- the node factory table
// ----------------------------------------------------------------------------------

TEST(VRMLNodeFactory, FollowsTheNodeTableAndMatchesNamesExactly)
{
    const auto factories = VRMLNodeFactoryTable();
    const auto nodes = VRMLNodeTable();
    // The two tables are matched by index, so a node type added to one needs its counterpart at
    // the same place in the other.
    ASSERT_EQ(factories.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // The names are compared row by row; equal sizes would not reveal two rows that were
        // swapped.
        EXPECT_EQ(CvxString(factories[i].pszName), CvxString(nodes[i].pszName)) << i;
        // The caller owns what a creator returns. The 7 is an arbitrary position, followed through
        // to the node below.
        std::unique_ptr<CvxParseVRMLNode> pNode(factories[i].pfnCreate(nullptr, 7));
        EXPECT_EQ(pNode->strName(), CvxString(nodes[i].pszName));
        EXPECT_EQ(pNode->Position(), 7);
    }
    // Wrong case, a name one letter short and a name one letter too long. The last two would slip
    // through a comparison that looks at a common prefix only.
    for (const char16_t* pszName : {u"transform", u"TRANSFORM", u"Spher", u"SphereSensors"})
        EXPECT_EQ(CvxParseVRMLNode::Create(CvxString(pszName), nullptr, 0), nullptr);
    std::unique_ptr<CvxParseVRMLNode> pSphere(CvxParseVRMLNode::Create(CvxString(u"Sphere"), nullptr, 0));
    // The class matters as well as the name: a row with the right name and the wrong creator would
    // otherwise go unnoticed.
    EXPECT_NE(dynamic_cast<CvxParseVRMLSphereNode*>(pSphere.get()), nullptr);
    EXPECT_EQ(pSphere->pEntity(), nullptr);
}

} // namespace
} // namespace Quillomere::Test
