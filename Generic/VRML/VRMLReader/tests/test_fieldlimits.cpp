// The limit on the values of one MF field: a longer list keeps the values up to the limit, gives one error
// entry at the first value past it and drops the rest unread, nodes of the dropped part included.
#include "VRMLReader/tests/event_values.h"
#include "VRMLReader/tests/parser_fixture.h"

#include "VRMLNodes/vrmlvalues.h"

#include "Core/model/world.h"

#include <string>

namespace Quillomere::Test
{
namespace
{

constexpr int32_t kError = 20000;

// The number of values the MF field holds (-1 when the node has no such MF field).
int32_t ValuesIn(CvxEntity* pNode, const char16_t* pszField)
{
    CvxAttrEventInfo* pTable = EventsOf(pNode);
    CvxVRMLEvent* pEvent = pTable != nullptr ? pTable->FindEvent(CvxString(pszField)) : nullptr;
    if (pEvent == nullptr)
        return -1;
    switch (pEvent->EventType())
    {
    case evxMFFloat:
        return ValueOf<CvxVRMLMFValue<SvxVRMLSFFloat>>(pNode, pszField).Count();
    case evxMFInt32:
        return ValueOf<CvxVRMLMFValue<SvxVRMLSFInt32>>(pNode, pszField).Count();
    case evxMFVec3f:
        return ValueOf<CvxVRMLMFValue<SvxVRMLSFVec3F>>(pNode, pszField).Count();
    case evxMFColor:
        return ValueOf<CvxVRMLMFValue<SvxVRMLSFColor>>(pNode, pszField).Count();
    case evxMFString:
        return ValueOf<CvxVRMLMFValue<SvxVRMLSFString>>(pNode, pszField).Count();
    case evxMFNode:
        return ValueOf<CvxVRMLMFValue<SvxVRMLSFNode>>(pNode, pszField).Count();
    default:
        return -1;
    }
}

struct SvxLimitCase
{
    const char* pszName;
    std::string strNode; // a node DEF'd n, on line 2
    const char16_t* pszField;
    int32_t cKept;
    bool fReported;
};

void PrintTo(const SvxLimitCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

constexpr int32_t kSmallLimit = 4;

class VRMLFieldLimit : public VRMLParserTest, public ::testing::WithParamInterface<SvxLimitCase>
{
};

TEST_P(VRMLFieldLimit, KeepsTheValuesUpToItAndReportsTheRestOnce)
{
    const SvxLimitCase& c = GetParam();
    const SvxParsed parsed =
        ReadFile("#VRML V2.0 utf8\nDEF n " + c.strNode + "\n", false, nullptr, kSmallLimit);
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_EQ(ValuesIn(parsed.Find(u"n"), c.pszField), c.cKept);
    std::vector<SvxMessageEntry> expected;
    if (c.fReported)
        expected.push_back({2, kError, "A field holds at most 4 values; the values after them are skipped."});
    EXPECT_EQ(parsed.messages, expected);
}

const SvxLimitCase kLimitCases[] = {
    {"FloatsAtTheLimit", "ScalarInterpolator { key [ 0 .1 .2 .3 ] keyValue [ 0 1 2 3 ] }", u"key", 4, false},
    {"FloatsPastIt", "ScalarInterpolator { key [ 0 .1 .2 .3 ] keyValue [ 0 1 2 3 4 5 6 ] }", u"keyValue", 4,
     true},
    {"IntegersPastIt", "IndexedFaceSet { coordIndex [ 0 1 2 -1 0 2 3 -1 ] }", u"coordIndex", 4, true},
    {"VectorsPastIt", "Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 0 1, 1 0 1 ] }", u"point", 4, true},
    {"ColoursPastIt", "Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 0, 0 1 1 ] }", u"color", 4, true},
    {"StringsPastIt", "WorldInfo { info [ \"a\" \"b\" \"c\" \"d\" \"e\" \"f\" ] }", u"info", 4, true},
    {"NodesPastIt", "Group { children [ Group { } Group { } Group { } Group { } Group { } Group { } ] }",
     u"children", 4, true},
};

INSTANTIATE_TEST_SUITE_P(Table, VRMLFieldLimit, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<SvxLimitCase>& info)
                         { return std::string(info.param.pszName); });

// The nodes of the dropped part are not left in the world without a place; a node that came through USE
// belongs to its DEF and stays.
TEST_F(VRMLParserTest, NodesPastTheLimitAreNotKept)
{
    const SvxParsed parsed =
        ReadFile("#VRML V2.0 utf8\nDEF keep Group { }\n"
                 "Group { children [ DEF a Group { } DEF b Group { } USE keep DEF c Group { } ] }\n",
                 false, nullptr, 2);
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_EQ(parsed.messages.size(), 1u);
    EXPECT_NE(parsed.Find(u"a"), nullptr);
    EXPECT_NE(parsed.Find(u"b"), nullptr);
    EXPECT_NE(parsed.Find(u"keep"), nullptr);
    EXPECT_EQ(parsed.Find(u"c"), nullptr);
}

// The limit itself: as many values as a property value holds.
TEST_F(VRMLParserTest, TheLimitIsTwoToTheTwentyFourValues)
{
    const int32_t cValues = CvxVRMLParser::kMaxFieldValues + 3;
    std::string strFile = "#VRML V2.0 utf8\nDEF n Text { length [\n";
    strFile.reserve(strFile.size() + 2 * static_cast<size_t>(cValues) + 8);
    for (int32_t i = 0; i < cValues; ++i)
        strFile += "0 ";
    strFile += "] }\n";
    SvxParsed parsed = ReadFile(strFile);
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_EQ(ValuesIn(parsed.Find(u"n"), u"length"), 1 << 24);
    EXPECT_EQ(parsed.messages,
              (std::vector<SvxMessageEntry>{{3, kError,
                                             "A field holds at most 16777216 values; the values "
                                             "after them are skipped."}}));
}

} // namespace
} // namespace Quillomere::Test
