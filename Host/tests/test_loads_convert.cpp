// Tests of "nivrel convert" on a scene whose sub-world and pictures load in the background: the written file
// holds the sub-world's scene below the attribute's entity, and an unsupported picture leaves its warning.
// Skipped while the geometry module does not register the URL-loaded attribute types.
#include "support/files.h"
#include "support/nivrel.h"
#include "support/png.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Quillomere::Test;

// A 3 x 2 grey picture.
std::string Png()
{
    // Bit depth 8 and colour type 0 make one byte per pixel, so each row holds three bytes.
    const Bytes png = BuildPng(3, 2, 8, 0, {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}});
    return std::string(png.begin(), png.end());
}

// The Type of an attribute refers to the table at the top of the file, and entities and attribute
// instances draw their IDs from one sequence, 1 to 9. Two entities name pic.png, and one names a
// file whose extension no reader takes.
const char* const kMain =
    "World: { Modules: { Instance: { Name: \"StdAttributes\" Location: \"%LibPath%\\\\geomdata.dll\" } "
    "Instance: { Name: \"RasterCodecs\" Location: \"%LibPath%\\\\rastercodecs.dll\" } } "
    "Attributes: { Instance: { Type: 0 Name: \"Attributes/Entity\" } "
    "Instance: { Type: 1 Name: \"Attributes/Inline/Standard\" } "
    "Instance: { Type: 2 Name: \"Attributes/ColorMap/Inline\" } } "
    "Tree: { Entity: { ID: 1 Name: \"SCENE_ROOT\" Children: { "
    "Entity: { ID: 2 Name: \"Holder\" Attributes: { Type: 1 Instance: { ID: 3 URL: \"child.qws\" } } } "
    "Entity: { ID: 4 Name: \"Picture\" Attributes: { Type: 2 Instance: { ID: 5 URL: \"pic.png\" } } } "
    "Entity: { ID: 6 Name: \"Again\" Attributes: { Type: 2 Instance: { ID: 7 URL: \"pic.png\" } } } "
    "Entity: { ID: 8 Name: \"Odd\" Attributes: { Type: 2 Instance: { ID: 9 URL: \"pic.xyz\" } } } "
    "} } } }\n";

// The sub-world has a type table of its own, and its IDs 1 to 3 are also in use in the main file,
// so the merge has to cope with equal IDs.
const char* const kChild = "World: { Attributes: { Instance: { Type: 0 Name: \"Attributes/Entity\" } } "
                           "Tree: { Entity: { ID: 1 Name: \"SCENE_ROOT\" Children: { "
                           "Entity: { ID: 2 Name: \"Leaf\" } Entity: { ID: 3 Name: \"Twig\" } } } } }\n";

TEST(ConvertLoads, TheWrittenSceneHoldsTheSubWorldBelowItsEntity)
{
    const CvxTempFolder folder("convert-loads");
    const std::string strFolder = folder.Path();
    // The line breaks around each name make the search match whole lines, so a longer name that
    // merely contains one does not count.
    const SvxRun registry = Nivrel("registry --module geomdata", strFolder);
    if (registry.strOut.find("\nAttributes/Inline/Standard\n") == std::string::npos ||
        registry.strOut.find("\nAttributes/ColorMap/Inline\n") == std::string::npos)
        GTEST_SKIP() << "the geometry module does not register the URL-loaded attribute types yet";

    // No pic.xyz is written: the warning expected below is about the format, not about a file that
    // is missing.
    folder.Write("main.qws", kMain);
    folder.Write("child.qws", kChild);
    folder.Write("pic.png", Png());
    const SvxRun run = Nivrel("convert main.qws merged.qws", strFolder);
    // An unsupported picture costs a warning but does not fail the conversion.
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_NE(run.strErr.find("File \"pic.xyz\" is not a supported format."), std::string::npos)
        << run.strErr;
    const std::string strText = ReadFile(strFolder + "/merged.qws");
    const size_t iHolder = strText.find("Name: \"Holder\"");
    // Searched without the closing quote, so that a name which was given a suffix in the merge is
    // still found.
    const size_t iLeaf = strText.find("Name: \"Leaf");
    const size_t iTwig = strText.find("Name: \"Twig");
    const size_t iPicture = strText.find("Name: \"Picture\"");
    ASSERT_NE(iHolder, std::string::npos) << strText;
    // Text order stands for nesting here: both names must come after Holder and before its next
    // sibling, Picture. If Leaf or Twig is absent, its position is npos, the largest size_t, and
    // the comparison with the name after it fails.
    EXPECT_LT(iHolder, iLeaf) << strText;
    EXPECT_LT(iLeaf, iTwig) << strText;
    EXPECT_LT(iTwig, iPicture) << strText;
    EXPECT_NE(strText.find("URL: \"pic.png\""), std::string::npos);
}

} // namespace
