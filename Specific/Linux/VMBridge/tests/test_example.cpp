// A world with Java Script nodes drawn by nivrel render: the example's script moves its box as the clock
// runs, and a script whose initialize throws is reported while the world is still drawn.
#include "support/files.h"
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere::Test
{
namespace
{

// Runs the nivrel program on VRML worlds that hold Java scripts and judges it by exit status,
// error text and the PNG files it leaves. Both tests go through one helper that fixes the module
// and the picture size, so runs differ in world, time and output name. Each test writes into a
// temporary folder object of its own.
const std::string kExample = std::string(NIVREL_JAVA_EXAMPLE) + "/mover.wrl";

SvxRun Render(const std::string& strWorld, const char* pszTime, const std::string& strOut)
{
    return Nivrel("render " + Quote(strWorld) + " --module vmbridge --size 64x48 --time " + pszTime + " -o " +
                  Quote(strOut));
}

TEST(JavaExample, TheScriptMovesTheBoxAsTheClockRuns)
{
    CvxTempFolder folder("nivrel-java");
    // Time 0 is drawn twice: the third picture must equal the first byte for byte, which shows
    // that the difference at time 1 comes from the clock and not from the run.
    const struct
    {
        const char* pszTime;
        const char* pszFile;
    } aFrames[] = {{"0", "at0.png"}, {"1", "at1.png"}, {"0", "again0.png"}};
    for (const auto& frame : aFrames)
    {
        const SvxRun run = Render(kExample, frame.pszTime, folder.File(frame.pszFile));
        EXPECT_EQ(run.iStatus, 0) << run.strErr;
        EXPECT_EQ(run.strErr, "");
    }
    const std::string strAt0 = ReadFile(folder.File("at0.png"));
    ASSERT_FALSE(strAt0.empty());
    EXPECT_NE(ReadFile(folder.File("at1.png")), strAt0) << "the box did not move";
    EXPECT_EQ(ReadFile(folder.File("again0.png")), strAt0) << "one time, one picture";
}

TEST(JavaExample, AScriptWhoseStartThrowsIsReportedAndTheWorldIsDrawn)
{
    CvxTempFolder folder("nivrel-java");
    const std::string strWorld =
        folder.Write("thrower.wrl", "#VRML V2.0 utf8\n"
                                    "Shape { geometry Box { } }\n"
                                    "Script { url \"file://" +
                                        std::string(NIVREL_JAVA_SCRIPTS) + "/Thrower.class\" }\n");
    const SvxRun run = Render(strWorld, "0", folder.File("thrower.png"));
    // A throwing script turns the status to 1, yet the picture file must still be there and hold
    // bytes.
    EXPECT_EQ(run.iStatus, 1) << run.strErr;
    EXPECT_NE(run.strErr.find("java.lang.IllegalStateException: java.lang.IllegalStateException: no start"),
              std::string::npos)
        << run.strErr;
    EXPECT_FALSE(ReadFile(folder.File("thrower.png")).empty());
}

} // namespace
} // namespace Quillomere::Test
