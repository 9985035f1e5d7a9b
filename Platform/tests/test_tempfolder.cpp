// The temporary folder taken from $TMPDIR, and the fallback when it is missing or unusable.
#include "Platform/tempfolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Quillomere::Test
{
namespace
{

TEST(TempFolder, TakesAnAbsoluteTmpdirElseTmp)
{
    const char* pszOld = std::getenv("TMPDIR");
    const std::optional<std::string> old = pszOld ? std::optional<std::string>(pszOld) : std::nullopt;
    const struct
    {
        const char* pszTmpdir; // null: unset
        const char* pszFolder;
    } cases[] = {
        {nullptr, "/tmp"},
        {"", "/tmp"},
        {"scratch/here", "/tmp"},
        {"/var/scratch", "/var/scratch"},
    };
    for (const auto& c : cases)
    {
        if (c.pszTmpdir)
            setenv("TMPDIR", c.pszTmpdir, 1);
        else
            unsetenv("TMPDIR");
        EXPECT_EQ(SystemTempFolder(), c.pszFolder) << (c.pszTmpdir ? c.pszTmpdir : "(unset)");
    }
    if (old)
        setenv("TMPDIR", old->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
} // namespace Quillomere::Test
