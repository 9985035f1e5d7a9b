// The README's commands run as written: every command line of its indented blocks and every `build/bin/...`
// command in its text, in a folder that holds what a fresh clone holds beside the build (the examples), with
// the build's programs in place of build/bin and a private X server for view. Setting up is the build these
// tests run in, and the test command is this suite itself, so those two are not run again.
#include "support/files.h"
#include "support/nivrel.h"

#include "tests/xvfbserver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifndef NIVREL_SOURCE_DIR
#error "NIVREL_SOURCE_DIR names the top of the source tree"
#endif

namespace
{

using Quillomere::Test::CvxTempFolder;

// The commands of the README, as written there.
std::vector<std::string> ReadmeCommands(const std::string& strText)
{
    std::vector<std::string> astrCommands;
    std::istringstream is(strText);
    for (std::string strLine; std::getline(is, strLine);)
    {
        if (strLine.rfind("    ", 0) == 0)
        {
            const std::string strCode = strLine.substr(4);
            if (strCode.rfind("build/bin/", 0) == 0 || strCode.rfind("scripts/", 0) == 0)
                astrCommands.push_back(strCode);
            continue;
        }
        for (size_t iTick = strLine.find('`'); iTick != std::string::npos;)
        {
            const size_t iEnd = strLine.find('`', iTick + 1);
            if (iEnd == std::string::npos)
                break;
            const std::string strSpan = strLine.substr(iTick + 1, iEnd - iTick - 1);
            // A program named alone is not a command.
            if (strSpan.rfind("build/bin/", 0) == 0 && strSpan.find(' ') != std::string::npos)
                astrCommands.push_back(strSpan);
            iTick = strLine.find('`', iEnd + 1);
        }
    }
    return astrCommands;
}

// Every "build/bin/" replaced with the folder of the programs under test.
std::string WithPrograms(std::string strCommand)
{
    const std::string strBin = std::filesystem::path(NIVREL_PROGRAM).parent_path().string() + "/";
    for (size_t i = strCommand.find("build/bin/"); i != std::string::npos;
         i = strCommand.find("build/bin/", i))
    {
        strCommand.replace(i, 10, strBin);
        i += strBin.size();
    }
    return strCommand;
}

TEST(Readme, EveryCommandRunsAsWritten)
{
    const std::string strReadme = Quillomere::Test::ReadFile(std::string(NIVREL_SOURCE_DIR) + "/README.md");
    ASSERT_FALSE(strReadme.empty());
    const std::vector<std::string> astrCommands = ReadmeCommands(strReadme);
    ASSERT_GE(astrCommands.size(), 10u) << "the README's commands were not found";

    CvxTempFolder folder("nivrel-readme");
    std::filesystem::copy(std::string(NIVREL_SOURCE_DIR) + "/examples", folder.File("examples"),
                          std::filesystem::copy_options::recursive);
    Quillomere::Test::CvxXvfbServer server;
    int cRun = 0;
    for (const std::string& strWritten : astrCommands)
    {
        SCOPED_TRACE(strWritten);
        std::string strCommand = strWritten;
        if (strCommand == "scripts/test")
            continue;
        if (strCommand.rfind("scripts/setup && ", 0) == 0)
            strCommand = strCommand.substr(17);
        if (strCommand.rfind("scripts/", 0) == 0)
            continue;
        std::string strSetUp = "timeout 60 ";
        if (strCommand.find("nivrel view ") != std::string::npos)
        {
            if (server.Name().empty())
                continue;
            strSetUp = "DISPLAY=" + server.Name() + " " + strSetUp;
        }
        const auto run = Quillomere::Test::RunCommand(strSetUp + WithPrograms(strCommand), folder.Path());
        EXPECT_EQ(run.iStatus, 0) << run.strErr;
        EXPECT_EQ(run.strErr, "");
        ++cRun;
    }
    EXPECT_GE(cRun, 10);
    // What the quick start writes.
    EXPECT_EQ(Quillomere::Test::ReadFile(folder.File("shapes.png")).rfind("\x89PNG", 0), 0u);
    EXPECT_FALSE(Quillomere::Test::ReadFile(folder.File("demo.qwb")).empty());
}

} // namespace
