// A VRML97 world through the host: `nivrel convert w.wrl -` shows what the adapter made of its fields (the
// transform's angle in degrees and its position, the shape as its child, the box's size as its scale), and
// the scene file written from it reads back to the same text.
#include "support/files.h"
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

constexpr const char* kWorld = "#VRML V2.0 utf8\n"
                               "DEF t Transform { rotation 0 1 0 1.5708 translation 1 2 3\n"
                               "  children [ DEF s Shape { geometry DEF b Box { size 2 1 1 } } ] }\n";

SvxRun Convert(const std::string& strIn, const std::string& strOut)
{
    return Nivrel("convert " + Quote(strIn) + " " + Quote(strOut));
}

// The text from the line that names the entity up to the line that names the next one.
std::string EntityText(const std::string& strScene, const std::string& strName)
{
    const size_t iName = strScene.find("Name: \"" + strName + "\"");
    if (iName == std::string::npos)
        return {};
    const size_t iNext = strScene.find("Name: \"", iName + 1);
    return strScene.substr(iName, iNext == std::string::npos ? std::string::npos : iNext - iName);
}

// The scene's names and transform values, line by line in order, without the IDs that a reader renumbers.
std::vector<std::string> Facts(const std::string& strScene)
{
    static const char* const kKeys[] = {
        "Name: ", "NodeType: ", "Position: ", "Axis: ", "Angle: ", "Current: "};
    std::vector<std::string> astr;
    std::istringstream lines(strScene);
    for (std::string strLine; std::getline(lines, strLine);)
        for (const char* pszKey : kKeys)
            if (const size_t i = strLine.find(pszKey); i != std::string::npos)
                astr.push_back(strLine.substr(i));
    return astr;
}

TEST(ConvertVRML, ARotatedBoxShowsItsTransformInTheSceneAndReadsBackTheSame)
{
    const CvxTempFolder folder("nivrel-convertvrml");
    const std::string strWorld = folder.Write("w.wrl", kWorld);
    const SvxRun shown = Convert(strWorld, "-");
    ASSERT_EQ(shown.iStatus, 0) << shown.strErr;
    const std::string strTransform = EntityText(shown.strOut, "t");
    ASSERT_FALSE(strTransform.empty()) << shown.strOut;
    EXPECT_NE(strTransform.find("Angle: 90.000206"), std::string::npos) << strTransform;
    EXPECT_NE(strTransform.find("Position: { 1 2 3 }"), std::string::npos) << strTransform;
    // The shape's entity comes next, as the transform's child.
    EXPECT_NE(strTransform.find("Children:"), std::string::npos) << strTransform;
    EXPECT_EQ(shown.strOut.find("Name: \"s\"") - strTransform.size(), shown.strOut.find("Name: \"t\""));
    EXPECT_NE(EntityText(shown.strOut, "b").find("Current: { 2 1 1 }"), std::string::npos) << shown.strOut;

    const std::string strScene = folder.File("w.qws");
    const SvxRun saved = Convert(strWorld, strScene);
    ASSERT_EQ(saved.iStatus, 0) << saved.strErr;
    const SvxRun readBack = Convert(strScene, "-");
    ASSERT_EQ(readBack.iStatus, 0) << readBack.strErr;
    EXPECT_EQ(Facts(readBack.strOut), Facts(shown.strOut));
}

} // namespace
} // namespace Quillomere::Test
