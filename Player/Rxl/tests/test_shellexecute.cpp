// Shell execute: the argument checks, the error values of the shell, the question to the user and the
// settings that must allow it, and the desktop opener started with an argument array.
#include "Rxl/tests/io_fixture.h"

#include "Rxl/interpreter.h"
#include "Rxl/shellexecute.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace Quillomere;
using Quillomere::Test::CvxTempFolder;

namespace
{

class RxlShellExecute : public Test::RxlIoTest
{
protected:
    RxlShellExecute()
    {
        folder.Write("readme.txt", "r");
        world.io.root.SetFolders(folder.Path(), "");
        world.io.shellExecuteAllowed = true;
        // Captures the fixture, not the values, so a change to answer or instance in the middle of
        // a test counts from the next call.
        world.io.confirm = [this](const std::string& question)
        {
            questions.push_back(question);
            return answer;
        };
        world.io.shellExecute = [this](const RxlShellRequest& r)
        {
            started.push_back(r);
            return instance;
        };
    }

    int32_t Exec(int32_t operation, const std::string& file, int32_t show, const std::string& directory = "")
    {
        return Value(
            [&](RxlAssembler& a)
            {
                a.Int(operation).String(file).Int(0);
                // An empty directory is passed as the number 0, a null string, and not as an empty
                // string.
                if (directory.empty())
                    a.Int(0);
                else
                    a.String(directory);
                a.Int(show).Op("shexec");
            });
    }

    CvxTempFolder folder{"rxl-shexec"};
    std::vector<std::string> questions;
    std::vector<RxlShellRequest> started;
    bool answer = true;
    int32_t instance = 42;
};

TEST_F(RxlShellExecute, ArgumentsAreCheckedBeforeAnythingIsAsked)
{
    // Operation and show value are wrong one at a time, so each result belongs to one check: -2
    // for the operation, -3 for the show value.
    EXPECT_EQ(Exec(3, "readme.txt", 1), -2);
    EXPECT_EQ(Exec(-1, "readme.txt", 1), -2);
    EXPECT_EQ(Exec(0, "readme.txt", 11), -3);
    EXPECT_EQ(Exec(0, "readme.txt", -1), -3);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(started.empty());
}

TEST_F(RxlShellExecute, TheShellsErrorValuesMapToTheLanguagesResults)
{
    // Values above 32 mean success, as with the Windows call: 33 gives 0 while 32 is still an
    // error. 14 has no result of its own and shares -4 with 0.
    const std::pair<int32_t, int32_t> cases[] = {{33, 0},   {2, -5},   {3, -6},   {11, -7},  {5, -8},
                                                 {27, -9},  {30, -10}, {29, -11}, {28, -12}, {32, -13},
                                                 {31, -15}, {8, -16},  {26, -18}, {0, -4},   {14, -4}};
    for (const auto& [value, result] : cases)
    {
        instance = value;
        EXPECT_EQ(Exec(0, "readme.txt", 1), result) << value;
    }
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back().file, folder.File("readme.txt"));
    EXPECT_EQ(started.back().show, 1);
}

// Nothing starts without the setting and the user's yes, nor for a path outside the data root.
TEST_F(RxlShellExecute, NothingStartsUnlessAllowedAndAgreed)
{
    answer = false;
    EXPECT_EQ(Exec(0, "readme.txt", 1), -8);
    // The question was asked once and answered no, so this -8 comes from the user and not from an
    // earlier check.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("open"), std::string::npos);
    EXPECT_NE(questions[0].find("readme.txt"), std::string::npos);
    answer = true;
    world.io.shellExecuteAllowed = false;
    EXPECT_EQ(Exec(0, "readme.txt", 1), -8);
    world.io.shellExecuteAllowed = true;
    // Without a way to ask, the call is refused just as if the user had said no.
    world.io.confirm = nullptr;
    EXPECT_EQ(Exec(0, "readme.txt", 1), -8);
    // The setting and the answer now both allow it, so the next three refusals can only come from
    // the paths: an absolute file, the parent of the root, and a working directory outside it.
    world.io.confirm = [](const std::string&) { return true; };
    EXPECT_EQ(Exec(0, "/etc/passwd", 1), -8);
    EXPECT_EQ(Exec(2, "..", 1), -8);
    EXPECT_EQ(Exec(0, "readme.txt", 1, "/"), -8);
    EXPECT_TRUE(started.empty());
    // The counterpart to the refusals: the root itself is accepted as the working directory, and
    // the default instance 42 counts as success.
    EXPECT_EQ(Exec(2, "readme.txt", 5, "."), 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].operation, 2);
}

// The desktop opener gets the path as one argument, however it is spelled; its exit codes say why it failed.
TEST(RxlSpawnShellExecute, StartsTheOpenerWithTheFileAsItsOneArgument)
{
    CvxTempFolder bin("rxl-bin");
    const std::string log = bin.File("args.txt");
    const std::string opener =
        bin.Write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + log + "'\npwd >> '" +
                                  log + "'\nexit ${OPENER_EXIT:-0}\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    CvxTempFolder data("rxl-data");
    // A shell would split this name at the spaces and the semicolon and run the part in $(); the
    // log must show it unchanged.
    const std::string file = data.Write("a b; rm -rf x $(id).txt", "x");
    RxlShellRequest request{0, file, "--evil", data.Path(), 1};
    EXPECT_EQ(RxlSpawnShellExecute(request, bin.Path()), 33);
    // The third field of the request, --evil, is missing from the log: the opener gets the file
    // and no parameters.
    EXPECT_EQ(Quillomere::Test::RxlIoTest::Contents(log), "[" + file + "]\n" + data.Path() + "\n");

    // A missing file gives 2 and a missing working directory 3, the values that shexec turns into
    // -5 and -6.
    EXPECT_EQ(RxlSpawnShellExecute({0, data.File("missing"), "", "", 1}, bin.Path()), 2);
    EXPECT_EQ(RxlSpawnShellExecute({0, file, "", data.File("nowhere"), 1}, bin.Path()), 3);
    // No opener at all, or one that finds no application: no association. Printing without lp: other.
    CvxTempFolder empty("rxl-empty");
    EXPECT_EQ(RxlSpawnShellExecute(request, empty.Path()), 31);
    bin.Write("xdg-open", "#!/bin/sh\nexit 3\n");
    EXPECT_EQ(RxlSpawnShellExecute(request, bin.Path()), 31);
    // Operation 1 prints, and the empty folder has no lp; the 0 returned here is the value that
    // shexec reports as -4.
    EXPECT_EQ(RxlSpawnShellExecute({1, file, "", "", 1}, empty.Path()), 0);
}

} // namespace
