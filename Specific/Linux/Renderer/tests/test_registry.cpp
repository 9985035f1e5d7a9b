// Tests of the two renderer libraries as the host loads them: their registry entries and their diagnostic
// lines.
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere::Test
{
namespace
{

struct SvxLibraryCase
{
    const char* pszModule;
    const char* pszModuleEntry;
    const char* pszDescription;
    const char* pszAnnouncement;
};

const SvxLibraryCase kLibraries[] = {
    {"blitrender", "Modules/DirectDraw Renderer", "Processors/Renderer/DirectDraw",
     "-- Initialising DirectDraw registration module."},
    {"hwrender", "Modules/OpenGL Renderer", "Processors/Renderer/OpenGL",
     "-- Initialising OpenGL registration module."},
};

// Matches a whole line, not a substring. The newline put in front lets the first line match; the
// last line matches only if the text ends in a newline.
bool HasLine(const std::string& strText, const std::string& strLine)
{
    return ("\n" + strText).find("\n" + strLine + "\n") != std::string::npos;
}

TEST(RendererLibraries, TheHostListsTheModuleAndItsDescription)
{
    for (const SvxLibraryCase& c : kLibraries)
    {
        // Both libraries pass through the same assertions, so a failure message has to name the
        // module it came from.
        SCOPED_TRACE(c.pszModule);
        const SvxRun quiet = Nivrel(std::string("registry --module ") + c.pszModule);
        EXPECT_EQ(quiet.iStatus, 0) << quiet.strErr;
        EXPECT_TRUE(HasLine(quiet.strOut, c.pszModuleEntry)) << quiet.strOut;
        EXPECT_TRUE(HasLine(quiet.strOut, c.pszDescription)) << quiet.strOut;
        // The quiet run must lack the announcement, which ties its appearance in the next run to
        // -v.
        EXPECT_EQ(quiet.strErr.find(c.pszAnnouncement), std::string::npos);

        const SvxRun verbose = Nivrel(std::string("-v registry --module ") + c.pszModule);
        EXPECT_EQ(verbose.iStatus, 0);
        // The address can differ from run to run, so it is compared as 0x?. The search string also
        // demands that the two lines are adjacent and in this order.
        EXPECT_NE(HideAddresses(verbose.strErr)
                      .find(std::string(c.pszAnnouncement) + "\n-- Module registered at 0x?\n"),
                  std::string::npos)
            << verbose.strErr;
        EXPECT_EQ(verbose.strOut.find("-- "), std::string::npos) << "diagnostics stay off stdout";
    }
}

} // namespace
} // namespace Quillomere::Test
