// Tests of "nivrel check" and of VRML97 worlds read by nivrel: the error list printed with lines and codes,
// the exit statuses, and a bundled world converted to a scene file.
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#ifndef NIVREL_EXAMPLES_DIR
#error "NIVREL_EXAMPLES_DIR names the examples folder"
#endif

namespace
{

using SvxRun = Quillomere::Test::SvxNivrelRun;

// Runs from the root folder, so a relative path in the arguments would be looked up there; the
// files made below are therefore named by absolute paths.
SvxRun RunNivrel(const std::vector<std::string>& astrArgs)
{
    return Quillomere::Test::RunNivrelIn("/", astrArgs);
}

// A file of the test, removed at the end.
class CvxWorldFile
{
public:
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // files of one program apart: the first world of process 812 is /tmp/nivrel-check-812-1.wrl.
    CvxWorldFile(const std::string& strEnding, const std::string& strText)
        : m_strPath("/tmp/nivrel-check-" + std::to_string(::getpid()) + "-" + std::to_string(++s_iNext) +
                    strEnding)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file, so a program started afterwards reads the whole text.
        std::ofstream(m_strPath, std::ios::binary) << strText;
    }
    ~CvxWorldFile() { std::remove(m_strPath.c_str()); }
    const std::string& strPath() const { return m_strPath; }

private:
    static inline int s_iNext = 0;
    std::string m_strPath;
};

TEST(NivrelCheck, PrintsTheErrorListWithLinesAndCodes)
{
    const struct
    {
        const char* pszText;
        int iStatus;
        // Expected lines, with FILE standing for a path known only at run time. An empty list does
        // not demand empty output: with status 1 a phrase is looked for instead, with status 0
        // only the status is compared.
        std::vector<std::string> astrOut;
    } cases[] = {
        {"#VRML V2.0 utf8\nGroup { }\n", 0, {}},
        {"#VRML V2.0 utf8\nGroup {\n  colour 1\n}\n",
         1,
         {"FILE:3: error: \"colour\" is not a member of \"Group\" [20000]",
          "FILE:4: error: Script properties on non-script node. [20000]"}},
        {"#VRML V1.0 ascii\n", 1, {}},
        {"#VRML V2.0 utf8\nBox { size 0 -1 1 }\n",
         1,
         {"FILE:2: error: Box must have positive size in the X axis [section 6.7]. [20000]",
          "FILE:2: error: Box must have positive size in the Y axis [section 6.7]. [20000]"}},
        {"#VRML V2.0 utf8\nBackground { groundAngle [ 1 ] skyColor [ 0 0 1 ] }\n",
         0,
         {"FILE:2: warning: Background must have one more groundColor value than there are "
          "groundAngle values. Therefore there must be at least one groundColor value [section 6.5]. "
          "[10000]"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        // Lives until the end of the loop's round, because the -q run further down reads the same
        // file again.
        const CvxWorldFile file(".wrl", c.pszText);
        const SvxRun run = RunNivrel({"check", file.strPath()});
        EXPECT_EQ(run.iStatus, c.iStatus) << run.strErr;
        // Each entry is one diagnostic line, its file the checked file, its line the entry's position.
        std::vector<std::string> astrExpected;
        // Cuts the four letters of FILE and puts the real path there: "FILE:3: error: ..." becomes
        // "nivrel: /tmp/nivrel-check-812-2.wrl:3: error: ...".
        for (const std::string& strLine : c.astrOut)
            astrExpected.push_back("nivrel: " + file.strPath() + strLine.substr(4));
        if (!c.astrOut.empty())
        {
            EXPECT_EQ(run.astrOutLines, astrExpected);
        }
        // Warnings are check's result: -q does not hide them.
        if (c.iStatus == 0 && !c.astrOut.empty())
        {
            EXPECT_EQ(RunNivrel({"-q", "check", file.strPath()}).astrOutLines, astrExpected);
        }
        if (c.iStatus == 1 && c.astrOut.empty())
        {
            // Ends the test here if nothing was printed; the search after it takes the phrase
            // anywhere in the output, so its line and code are left open.
            ASSERT_FALSE(run.astrOutLines.empty());
            EXPECT_NE(run.strOut.find("identifies itself as a VRML 1.0 file."), std::string::npos)
                << run.strOut;
        }
    }
    // A Background without ground colours has no ground, which is valid: nothing is printed.
    const CvxWorldFile sky(
        ".wrl", "#VRML V2.0 utf8\nBackground { skyColor [ 0 0 1 ] }\nShape { geometry Box { } }\n");
    const SvxRun clean = RunNivrel({"check", sky.strPath()});
    EXPECT_EQ(clean.iStatus, 0) << clean.strErr;
    EXPECT_EQ(clean.astrOutLines, std::vector<std::string>{}) << clean.strOut;
    // No CvxWorldFile can have this name, since a process id follows the prefix in theirs.
    const SvxRun missing = RunNivrel({"check", "/tmp/nivrel-check-missing.wrl"});
    // Status 2 tells a file that could not be read from one that was read and has errors, which
    // gives 1.
    EXPECT_EQ(missing.iStatus, 2);
    EXPECT_EQ(RunNivrel({"check"}).iStatus, 2);
}

TEST(NivrelCheck, TheBundledWorldIsCleanAndConvertsToASceneFile)
{
    const std::string strWorld = std::string(NIVREL_EXAMPLES_DIR) + "/lamp.wrl";
    const SvxRun check = RunNivrel({"check", strWorld});
    EXPECT_EQ(check.iStatus, 0) << check.strOut << check.strErr;
    // Status 0 alone would let warnings through, as the Background case above shows; empty output
    // rules them out too.
    EXPECT_TRUE(check.astrOutLines.empty()) << check.strOut;

    // No destructor removes this file. The checks that follow are EXPECTs, which carry on after a
    // failure, so the removals at the end are still reached.
    const std::string strOut = "/tmp/nivrel-check-" + std::to_string(::getpid()) + "-lamp.qws";
    const SvxRun convert = RunNivrel({"convert", strWorld, strOut});
    EXPECT_EQ(convert.iStatus, 0) << convert.strErr;
    std::ifstream in(strOut, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* pszName : {"Name: \"Base\"", "Name: \"Clock\"", "Name: \"SCENE_ROOT\"",
                                "Name: \"VRML_USER_PROTO_ROOT\"", "Name: \"Bulb\""})
        EXPECT_NE(text.str().find(pszName), std::string::npos) << pszName;
    // The scene file names every module its world's types come from, and reads back.
    for (const char* pszModule : {"Name: \"vrmlnodes\"", "Name: \"geomdata\"", "Name: \"shapegen\""})
        EXPECT_NE(text.str().find(pszModule), std::string::npos) << pszModule;
    // This would also hold for an empty or absent file, so it means something only together with
    // the names found above.
    EXPECT_EQ(text.str().find("Name: \"rastercodecs\""), std::string::npos) << "a module that read nothing";
    const std::string strAgain = strOut + ".again.qws";
    // The written scene is now the input; the status alone is compared, not the text of the second
    // file.
    const SvxRun again = RunNivrel({"convert", strOut, strAgain});
    EXPECT_EQ(again.iStatus, 0) << again.strErr;
    std::remove(strAgain.c_str());
    std::remove(strOut.c_str());
}

} // namespace
