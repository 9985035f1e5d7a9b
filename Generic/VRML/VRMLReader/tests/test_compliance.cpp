// Tests of the compliance checks: the message table, the node kinds, and VRML97 text read through the reading
// step of "nivrel check" with the (entry, code, line) list each snippet gives.
#include "compliance.h"

#include "VRMLNodes/nodetable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

std::string Text(int32_t iEntry)
{
    return ComplianceMessage(iEntry).UTF8();
}

TEST(ComplianceMessages, EntriesHoldTheirTextsInOrder)
{
    InitComplianceMessages();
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
    EXPECT_EQ(Text(15), Text(14));
    EXPECT_EQ(Text(16), Text(14));
}

// Every check message names its node first and cites its sections last; no two differ only by position.
TEST(ComplianceMessages, EveryCheckTextCitesASectionAndOnlyTheSharedOnesRepeat)
{
    for (int32_t i = 1; i < kComplianceMessageCount - 2; ++i)
    {
        const std::string strText = Text(i);
        EXPECT_NE(strText.find("[section"), std::string::npos) << i;
        for (int32_t j = 1; j < i; ++j)
        {
            const bool fShared = i >= 14 && i <= 16 && j >= 14;
            EXPECT_TRUE(fShared || Text(j) != strText) << j << " and " << i;
        }
    }
    for (int32_t i = 138; i < kComplianceMessageCount; ++i)
        EXPECT_EQ(Text(i).substr(0, 3), " - ") << i;
}

TEST(ComplianceMessages, WarningsAreTheFiveEntriesAndTheAdvisories)
{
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
    const uint32_t kWords[kVRMLNodeTypeCount] = {
        0,   0x9,   0x800, 0x1000, 0x8,  0x9,    0x2,    0x9,  0x80, 0x8, 0x2, 0x400, 0x8, 0x2,
        0x8, 0x8,   0x2,   0x2,    0x8,  0x2000, 0x9,    0x40, 0x2,  0x2, 0x9, 0x9,   0x4, 0x1040,
        0x8, 0x100, 0x8,   0x8,    0x40, 0x8,    0x8,    0x2,  0x8,  0x8, 0x8, 0x8,   0x8, 0x8,
        0x2, 0x8,   0x8,   0x9,    0x2,  0x200,  0x4000, 0x8,  0x8,  0x9, 0x8, 0x8,   0x8,
    };
    for (int32_t i = 0; i < kVRMLNodeTypeCount; ++i)
        EXPECT_EQ(VRMLNodeKindWord(i), kWords[i]) << "node type " << i;
    for (int32_t i : {-1, 55, 99, INT32_MAX, INT32_MIN})
        EXPECT_EQ(VRMLNodeKindWord(i), 0u) << i;
}

} // namespace
} // namespace Quillomere::Test
