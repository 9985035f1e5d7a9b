// The desktop opener gets the path as its one argument, whatever the path holds.
#include "Shell/desktop.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quillomere
{
namespace
{

TEST(Desktop, ThePathReachesTheOpenerAsOneArgumentUntouched)
{
    Quillomere::Test::CvxTempFolder folder{"tembrax-desktop"};
    // A stand-in opener that records its arguments, one a line, and fails on "fail".
    const std::string strOpener =
        folder.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\n"
                               "[ \"$1\" != fail ]\n");
    std::filesystem::permissions(strOpener, std::filesystem::perms::owner_all);
    struct SvxCase
    {
        const char* pszPath;
        const char* pszArgument;
    };
    const SvxCase aCases[] = {
        {"/w/My World.zem", "/w/My World.zem"},
        {"a.zem; touch pwned $(id) `id` | x", "a.zem; touch pwned $(id) `id` | x"},
        {"--help", "./--help"},
        {"'quoted' \"too\"", "'quoted' \"too\""},
    };
    for (const SvxCase& c : aCases)
    {
        EXPECT_TRUE(OpenWithDesktop(c.pszPath, strOpener)) << c.pszPath;
        EXPECT_EQ(Quillomere::Test::ReadFile(strOpener + ".args"), std::string("1\n") + c.pszArgument + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(OpenWithDesktop("fail", strOpener));
    EXPECT_FALSE(OpenWithDesktop("x", folder.File("no-such-opener")));
    EXPECT_FALSE(OpenWithDesktop("", strOpener));
}

} // namespace
} // namespace Quillomere
