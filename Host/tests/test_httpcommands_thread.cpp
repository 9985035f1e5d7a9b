// Tests of nivrel's commands over a local HTTP server that fails, refuses, stalls or is slow: each problem is
// one line with the server's or the transfer's reason, and a slow fetch shows its progress on a terminal.
#include "support/files.h"
#include "support/http_server.h"
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Quillomere::Test::CvxTempFolder;
using Quillomere::Test::Quote;
using SvxRun = Quillomere::Test::SvxNivrelRun;

const char* const kWorld = "#VRML V2.0 utf8\nGroup { }\n";

class HttpCommands : public ::testing::Test
{
protected:
    SvxRun Run(const std::vector<std::string>& astrArgs) const
    {
        // The transfer's own limits end a stall; this only bounds a hang of the program.
        return Quillomere::Test::RunNivrelIn(m_folder.Path(), astrArgs, "timeout 120");
    }
    // The command run on a terminal of its own: both outputs arrive as the terminal shows them.
    Quillomere::Test::SvxRun OnTerminal(const std::string& strArguments) const
    {
        return Quillomere::Test::RunCommand(
            "script -qec " + Quote(Quote(NIVREL_PROGRAM) + " " + strArguments) + " /dev/null",
            m_folder.Path());
    }

    CvxTempFolder m_folder{"nivrel-http"};
};

// A URL on which nothing listens: a port taken and given up again.
std::string RefusingURL()
{
    int iPort = 0;
    {
        HttpTesting::CvxTestServer server(0);
        iPort = server.Port();
    }
    return "http://127.0.0.1:" + std::to_string(iPort) + "/world.wrl";
}

TEST_F(HttpCommands, AWorldThatCannotBeFetchedIsOneLineWithTheReason)
{
    HttpTesting::CvxTestServer server(8);
    server.Add("/gone.wrl", HttpTesting::Reply(404, "not here"));
    server.Add("/broken.qws", HttpTesting::Reply(500, "oops"));
    const std::string strGone = server.URL("/gone.wrl"), strBroken = server.URL("/broken.qws");
    const struct
    {
        std::vector<std::string> astrArgs;
        std::string strLine;
    } aCases[] = {
        {{"check", strGone}, "nivrel: " + strGone + ": error: cannot be read (HTTP status 404)"},
        {{"convert", strBroken, "out.qwb"},
         "nivrel: " + strBroken + ": error: cannot be read (HTTP status 500)"},
        {{"render", strGone, "-o", "out.png", "--size", "8x8"},
         "nivrel: " + strGone + ": error: cannot be read (HTTP status 404)"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.astrArgs[0]);
        const SvxRun run = Run(c.astrArgs);
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.astrErrLines, std::vector<std::string>{c.strLine});
        EXPECT_EQ(run.strOut, "");
    }
    EXPECT_TRUE(Quillomere::Test::ReadFile(m_folder.File("out.qwb")).empty());

    const std::string strRefused = RefusingURL();
    const SvxRun refused = Run({"check", strRefused});
    EXPECT_EQ(refused.iStatus, 2);
    ASSERT_EQ(refused.astrErrLines.size(), 1u) << refused.strErr;
    EXPECT_EQ(refused.astrErrLines[0].rfind("nivrel: " + strRefused + ": error: cannot be read (", 0), 0u)
        << refused.astrErrLines[0];
    EXPECT_NE(refused.astrErrLines[0].find("onnect"), std::string::npos) << refused.astrErrLines[0];
}

TEST_F(HttpCommands, APictureThatCannotBeFetchedIsAWarningWithTheServersReason)
{
    HttpTesting::CvxTestServer server(8);
    server.Add("/gone.png", HttpTesting::Reply(404, ""));
    const std::string strURL = server.URL("/gone.png");
    m_folder.Write("textured.wrl",
                   "#VRML V2.0 utf8\nShape { appearance Appearance { texture ImageTexture { url \"" + strURL +
                       "\" } } geometry Box { } }\n");
    const SvxRun run = Run({"render", "textured.wrl", "-o", "out.png", "--size", "8x8"});
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.astrErrLines,
              std::vector<std::string>{"nivrel: textured.wrl: warning: Download failed for file " + strURL +
                                       " (HTTP status 404) [10000]"});
}

// A server that sends nothing is given up after the transfer's 30 seconds without a byte, and that is the
// reason given.
TEST_F(HttpCommands, AStalledServerIsGivenUpWithTheTimeOutAsTheReason)
{
    HttpTesting::CvxTestServer server(4);
    HttpTesting::SvxReply stall = HttpTesting::Reply(200, kWorld);
    stall.fStall = true;
    server.Add("/stall.wrl", stall);
    const std::string strURL = server.URL("/stall.wrl");
    const SvxRun run = Run({"check", strURL});
    EXPECT_EQ(run.iStatus, 2);
    ASSERT_EQ(run.astrErrLines.size(), 1u) << run.strErr;
    EXPECT_EQ(
        run.astrErrLines[0].rfind("nivrel: " + strURL + ": error: cannot be read (Operation too slow", 0), 0u)
        << run.astrErrLines[0];
}

// A fetch that takes longer than a second shows one line of progress on a terminal, which it clears when it
// ends; -q and a standard error that is no terminal show none.
TEST_F(HttpCommands, ASlowFetchShowsItsProgressOnATerminalOnly)
{
    if (!Quillomere::Test::HaveProgram("script"))
        GTEST_SKIP() << "no script program to give the command a terminal";
    HttpTesting::CvxTestServer server(8);
    HttpTesting::SvxReply slow = HttpTesting::Reply(200, kWorld);
    slow.fnBeforeReply = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); };
    server.Add("/slow.wrl", slow);
    const std::string strURL = server.URL("/slow.wrl");

    const auto shown = OnTerminal("check " + Quote(strURL));
    EXPECT_EQ(shown.iStatus, 0) << shown.strOut;
    const std::string strLine = "\rnivrel: fetching " + strURL + ": 0 bytes\x1b[K";
    EXPECT_NE(shown.strOut.find(strLine), std::string::npos) << shown.strOut;
    EXPECT_EQ(shown.strOut.substr(shown.strOut.size() - std::min<size_t>(shown.strOut.size(), 4)), "\r\x1b[K")
        << "the line is cleared at the end";

    const auto quiet = OnTerminal("-q check " + Quote(strURL));
    EXPECT_EQ(quiet.iStatus, 0);
    EXPECT_EQ(quiet.strOut, "");
    const SvxRun piped = Run({"check", strURL});
    EXPECT_EQ(piped.iStatus, 0);
    EXPECT_EQ(piped.strErr, "");
    EXPECT_EQ(server.cRequests("/slow.wrl"), 3);
}

} // namespace
