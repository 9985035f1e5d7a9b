// The command line: the plug-in switches are taken only in their fixed order, each at the current position;
// the idle switch in any mode; the world path loses its quotes.
#include "Shell/commandline.h"

#include <gtest/gtest.h>

#include <array>

namespace Quillomere
{
namespace
{

// Feeds whole command lines to ParseCommandLine and checks the fields it fills, then checks that
// JoinCommandLine's output parses back to the same path. The parser consumes switches from the
// front, and what it does not recognise at the current position becomes the world path, so most
// cases look at strWorldPath to see where parsing stopped. The embed name keeps its "/name:"
// prefix, while the base URL loses its own.
TEST(CommandLine, TakesThePluginSwitchesInTheirOrder)
{
    const SvxCommandLine line =
        ParseCommandLine("/plugin:123 /name:Room /base:file:///c:/pages/ /HideFrame /idle world.zem");
    EXPECT_TRUE(line.fPlugin);
    EXPECT_EQ(line.uAdapterWindow, 123u);
    EXPECT_EQ(line.strEmbedName, "/name:Room");
    EXPECT_EQ(line.strBaseUrl, "file:///c:/pages/");
    EXPECT_TRUE(line.fHideFrame);
    EXPECT_FALSE(line.fHideMovementBar);
    EXPECT_FALSE(line.fBackgroundPalette);
    EXPECT_TRUE(line.fIdle);
    EXPECT_EQ(line.strWorldPath, "world.zem");
}

TEST(CommandLine, ReadsValuesAndFlags)
{
    // Numbers are read as far as they make sense: "24px" gives 24 and "0.5abc" gives 0.5. Colours
    // are not clamped, so -1 and 3 come through as they are.
    const SvxCommandLine line = ParseCommandLine(
        "/plugin:7 /16bit /BarSize:24px /BHue:0.5abc /BSat:1e-1 /BVal:x /FHue:.25 /FSat:-1 /FVal:3 "
        "/BackgroundPalette /hidemovementbar w.zem");
    EXPECT_EQ(line.uAdapterWindow, 7u);
    EXPECT_TRUE(line.f16BitBrowser);
    EXPECT_EQ(line.nBarSize, 24);
    // The entries are optionals, so "/BVal:x" must yield a present 0.0, which is different from a
    // colour that was never given.
    const std::array<std::optional<double>, 6> aExpected{0.5, 0.1, 0.0, 0.25, -1.0, 3.0};
    for (size_t i = 0; i < aExpected.size(); ++i)
        EXPECT_EQ(line.aBarColours[i], aExpected[i]) << i;
    EXPECT_TRUE(line.fBackgroundPalette);
    EXPECT_TRUE(line.fHideMovementBar);
    EXPECT_EQ(line.strWorldPath, "w.zem");
}

TEST(CommandLine, TheWorldPathOfEachForm)
{
    struct SvxCase
    {
        const char* pszLine;
        const char* pszPath;
        bool fIdle;
        bool fHideFrame;
    };
    // Letter case matters for some switches only: "/hideframe" is taken, but "/backgroundpalette"
    // stays in the path. A quoted path ends at the last quote, so "a"b" c gives a"b and drops the
    // rest; without a closing quote it runs to the end.
    const SvxCase aCases[] = {
        // A switch out of its place is part of the path.
        {"/plugin:123 /HideFrame /name:x w.zem", "/name:x w.zem", false, true},
        {"/plugin:1 /base:b /name:n w.zem", "/name:n w.zem", false, false},
        {"/plugin:1 /hideframe w.zem", "w.zem", false, true},
        {"/plugin:1 /backgroundpalette w.zem", "/backgroundpalette w.zem", false, false},
        // A flag without a value keeps the rest of its token.
        {"/plugin:1 /HideFrameX w.zem", "X w.zem", false, true},
        // Plug-in switches mean nothing stand-alone.
        {"/HideFrame w.zem", "/HideFrame w.zem", false, false},
        {"/IDLE  World.zem", "World.zem", true, false},
        {"\"My Worlds/a b.zem\"", "My Worlds/a b.zem", false, false},
        {"\"My Worlds/a b.zem", "My Worlds/a b.zem", false, false},
        {"\"a\"b\" c", "a\"b", false, false},
        {"/plugin:", "", false, false},
        {"/plugin:55", "", false, false},
        {"", "", false, false},
    };
    for (const SvxCase& c : aCases)
    {
        const SvxCommandLine line = ParseCommandLine(c.pszLine);
        EXPECT_EQ(line.strWorldPath, c.pszPath) << c.pszLine;
        EXPECT_EQ(line.fIdle, c.fIdle) << c.pszLine;
        EXPECT_EQ(line.fHideFrame, c.fHideFrame) << c.pszLine;
    }
}

TEST(CommandLine, KeepsTheEmbedNameWithinItsLimitAndTheBaseUrlEmptyWhenAbsent)
{
    const std::string strName(200, 'n');
    const SvxCommandLine line = ParseCommandLine("/plugin:1 /name:" + strName + " w.zem");
    // The limit counts the "/name:" prefix too, so the 206 characters are cut as one text. The
    // switch is still consumed whole, which is why the world path after it is unharmed.
    EXPECT_EQ(line.strEmbedName, ("/name:" + strName).substr(0, kEmbedNameChars));
    EXPECT_EQ(line.strBaseUrl, "");
    EXPECT_EQ(line.strWorldPath, "w.zem");
    // A value that does not begin with a digit reads as 0, yet its token is still used up.
    EXPECT_EQ(ParseCommandLine("/plugin:x1 w.zem").uAdapterWindow, 0u);
}

TEST(CommandLine, JoinedArgumentsReadBackAsOnePath)
{
    const char* const apszArguments[] = {"/plugin:9", "/HideFrame", "/home/u/My Worlds/a b.zem"};
    const std::string strLine = JoinCommandLine(apszArguments);
    // Only the argument with spaces gets quotes; the switches must stay bare to be recognised.
    EXPECT_EQ(strLine, "/plugin:9 /HideFrame \"/home/u/My Worlds/a b.zem\"");
    const SvxCommandLine line = ParseCommandLine(strLine);
    EXPECT_TRUE(line.fHideFrame);
    EXPECT_EQ(line.strWorldPath, "/home/u/My Worlds/a b.zem");
    const char* const apszEmpty[] = {"a", ""};
    // An empty argument is written as a pair of quotes, so it does not vanish from the line.
    EXPECT_EQ(JoinCommandLine(apszEmpty), "a \"\"");
}

} // namespace
} // namespace Quillomere
