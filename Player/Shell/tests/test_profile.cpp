// The player's settings: the user's root hides the machine's, numbers come from the user's root only, every
// read leaves a terminated text of the size given, and writes make the section's key.
#include "Shell/profile.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace Quillomere
{
namespace
{

// Runs the settings calls against a store in a temporary folder, installed for the length of each
// fixture test, and checks which root answers, what ends up in the destination and what is
// refused. Values are planted directly through the roots with this full key and read back through
// the calls that take a section name, so the key here must agree with the one ProfileSectionKey
// builds. The last test leaves the fixture aside and checks where the real roots lie.
const std::string kPreferencesKey = "Software\\Quillomere\\Quillomere Tembrax\\Preferences";

class Profile : public testing::Test
{
protected:
    // m_folder must stay declared above m_previous: members are built in that order, and this
    // initialiser already needs the folder's path.
    Profile() : m_previous(InstallProfileStore(CvxProfileStore::Under(m_folder.Path()))) {}
    // Puts the earlier store back while the folder still exists, since members are destroyed only
    // after this body.
    ~Profile() override { InstallProfileStore(std::move(m_previous)); }

    // The machine's root is read-only to the shell; the test writes it as an administrator would.
    CvxSettingsStore MachineWriter() const { return CvxSettingsStore(m_folder.Path() + "/machine"); }
    CvxSettingsStore& User() { return ProfileStore().User(); }

    Quillomere::Test::CvxTempFolder m_folder{"tembrax-profile"};
    CvxProfileStore m_previous;
};

TEST_F(Profile, TheUserRootHidesTheMachineRootAndNumbersComeFromTheUserOnly)
{
    ASSERT_TRUE(MachineWriter().SetValue(kPreferencesKey, "Path", "/srv/worlds"));
    ASSERT_TRUE(MachineWriter().SetNumber(kPreferencesKey, "NoHWDetect", 1));
    char sz[64];
    EXPECT_EQ(GetProfileSetting("Preferences", "Path", ".", sz, sizeof sz), 1);
    EXPECT_STREQ(sz, "/srv/worlds");
    // The machine's root holds 1, but the number read passes over it and gives the default 0; the
    // text read below does find it, as "1".
    EXPECT_EQ(GetSettingNumber("Preferences", "NoHWDetect", 0), 0u)
        << "a number is read from the user's root only";
    EXPECT_EQ(GetProfileSetting("Preferences", "NoHWDetect", "0", sz, sizeof sz), 1);
    EXPECT_STREQ(sz, "1");

    // Written as "path" and read as "PATH" in "PREFERENCES": sections and names match in any case.
    ASSERT_TRUE(User().SetValue(kPreferencesKey, "path", "/home/u/worlds"));
    EXPECT_EQ(GetProfileSetting("PREFERENCES", "PATH", ".", sz, sizeof sz), 1);
    EXPECT_STREQ(sz, "/home/u/worlds");
    EXPECT_EQ(GetProfileSetting("Preferences", "Missing", "dflt", sz, sizeof sz), 0);
    EXPECT_STREQ(sz, "dflt");
}

TEST_F(Profile, SetSettingNumberMakesTheKeyAndWritesOnlyTheUserRoot)
{
    EXPECT_FALSE(User().KeyExists(kPreferencesKey));
    EXPECT_EQ(SetSettingNumber("Preferences", "TimingsUpdate", 0), kProfileWriteDone);
    EXPECT_TRUE(User().KeyExists(kPreferencesKey));
    // The value must be stored as a number and not as the text "0", although either could be read
    // back as 0.
    EXPECT_EQ(User().GetTyped(kPreferencesKey, "TimingsUpdate"),
              (SvxSettingValue{EvxSettingType::Dword, "", 0}));
    EXPECT_EQ(GetSettingNumber("Preferences", "TimingsUpdate", 1), 0u);
    EXPECT_EQ(GetSettingNumber("Preferences", "NoDisplayWarn", 7), 7u);
    EXPECT_FALSE(ProfileStore().Machine().KeyExists(kPreferencesKey));
    // A section that tries to climb out with ".." is refused, and the failure reaches the caller.
    EXPECT_EQ(SetSettingNumber("Bad\\..\\Section", "n", 1), kProfileWriteFailed);
}

TEST_F(Profile, ADwordReadAsTextIsConvertedAndTerminated)
{
    ASSERT_EQ(SetSettingNumber("Preferences", "NoPropertiesDlg", 4096), kProfileWriteDone);
    char sz[16];
    // Filled with 'x' so that a missing terminator would show up in the comparison.
    std::memset(sz, 'x', sizeof sz);
    EXPECT_EQ(GetProfileSetting("Preferences", "NoPropertiesDlg", "0", sz, sizeof sz), 1);
    EXPECT_STREQ(sz, "4096");
    ASSERT_TRUE(User().SetValue(kPreferencesKey, "Level", "12"));
    EXPECT_EQ(GetSettingNumber("Preferences", "Level", 0), 12u) << "a decimal string is read as its number";
}

TEST_F(Profile, TextsThatDoNotFitNeverRunPastTheDestination)
{
    ASSERT_TRUE(User().SetValue(kPreferencesKey, "Position", "10,10,610,410"));
    ASSERT_TRUE(MachineWriter().SetValue(kPreferencesKey, "Position", "max"));
    char sz[8];
    std::memset(sz, 'x', sizeof sz);
    // The user's value does not fit: it is unreadable, as the registry's answer for too small a buffer is.
    EXPECT_EQ(GetProfileSetting("Preferences", "Position", "none", sz, 4), 1);
    EXPECT_STREQ(sz, "max");
    EXPECT_EQ(sz[4], 'x');
    // With 3 bytes neither root's value fits, so the default "none" is used and becomes "no" plus
    // the terminator.
    EXPECT_EQ(GetProfileSetting("Preferences", "Position", "none", sz, 3), 0);
    EXPECT_STREQ(sz, "no") << "the default is cut to fit";
    EXPECT_EQ(GetProfileSetting("Preferences", "Position", nullptr, sz, 3), 0);
    EXPECT_STREQ(sz, "");
    // Without room for even a terminator, or without a destination, nothing is written and the
    // answer is 0.
    EXPECT_EQ(GetProfileSetting("Preferences", "Position", "none", sz, 0), 0);
    EXPECT_EQ(GetProfileSetting("Preferences", "Position", "none", nullptr, 8), 0);
}

TEST_F(Profile, GetPreferenceSharesOneBufferAndFindsNamesInAnyCase)
{
    ASSERT_TRUE(WriteProfileString("Preferences", "TempDir", "/var/tmp/tembrax"));
    const char* pszFirst = GetPreference("Tempdir", "");
    EXPECT_STREQ(pszFirst, "/var/tmp/tembrax");
    const char* pszSecond = GetPreference("WarehousePath", ".");
    EXPECT_EQ(pszFirst, pszSecond) << "one shared buffer, which the next call overwrites";
    // The first pointer now shows the second answer, which is why a result must be copied to be
    // kept.
    EXPECT_STREQ(pszFirst, ".");
    // 64 characters need 65 bytes with the terminator, one more than the buffer has, so the
    // default is returned.
    ASSERT_TRUE(WriteProfileString("Preferences", "Path", std::string(kPreferenceBytes, 'p')));
    EXPECT_STREQ(GetPreference("Path", "."), ".") << "a value longer than the buffer is not read";
}

TEST_F(Profile, ThePreferencesTableGivesEachValueItsTypeAndDefault)
{
    const SvxPreferenceValue* pTimings = FindPreferenceValue("timingsupdate");
    ASSERT_NE(pTimings, nullptr);
    EXPECT_EQ(pTimings->eType, EvxSettingType::Dword);
    // Passing data() as a C string works because the table's views cover whole literals, whose
    // terminator follows directly.
    EXPECT_EQ(GetSettingNumber("Preferences", pTimings->strName.data(), pTimings->dwDefault), 1u);
    const SvxPreferenceValue* pPath = FindPreferenceValue("Path");
    ASSERT_NE(pPath, nullptr);
    EXPECT_STREQ(GetPreference(pPath->strName.data(), pPath->pszDefault), ".");
    EXPECT_EQ(FindPreferenceValue("Unknown"), nullptr);
}

TEST(ProfileRoots, FollowTheUsersConfigurationFolders)
{
    Quillomere::Test::CvxTempFolder folder{"tembrax-roots"};
    const char* pszHome = std::getenv("XDG_CONFIG_HOME");
    const char* pszDirs = std::getenv("XDG_CONFIG_DIRS");
    // Copied at once, because the calls to setenv below may invalidate the pointers getenv gave.
    const std::string strHome = pszHome ? pszHome : "", strDirs = pszDirs ? pszDirs : "";
    setenv("XDG_CONFIG_HOME", (folder.Path() + "/home").c_str(), 1);
    // Two folders are listed; the machine's root is expected below the first.
    setenv("XDG_CONFIG_DIRS", (folder.Path() + "/etc:/other").c_str(), 1);
    CvxProfileStore store = CvxProfileStore::ForUser();
    EXPECT_EQ(store.User().Root(), folder.Path() + "/home/Quillomere/User");
    EXPECT_EQ(store.Machine().Root(), folder.Path() + "/etc/Quillomere/Machine");
    EXPECT_TRUE(store.Machine().IsReadOnly());
    EXPECT_EQ(store.Classes().Root(), folder.Path() + "/home/Quillomere/Classes");
    // With the variable gone, the standard folder /etc/xdg takes its place.
    unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(CvxSettingsStore::Machine().Root(), "/etc/xdg/Quillomere/Machine");
    // A variable that was absent is removed again rather than set to empty text, so later tests
    // see the environment as it was.
    pszHome ? setenv("XDG_CONFIG_HOME", strHome.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    pszDirs ? setenv("XDG_CONFIG_DIRS", strDirs.c_str(), 1) : unsetenv("XDG_CONFIG_DIRS");
}

} // namespace
} // namespace Quillomere
