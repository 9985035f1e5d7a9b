// The settings store: values written and read back by key, keys removed with their subkeys, keys and files
// that are refused; and the server entry that names a class's library, which must be a bare name.
#include "Controls/factory.h"
#include "Controls/settings.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Quillomere
{
namespace
{

namespace fs = std::filesystem;

class Settings : public testing::Test
{
protected:
    void WriteFile(const std::string& strKeyFolder, const std::string& strText)
    {
        fs::create_directories(m_root / strKeyFolder);
        std::ofstream(m_root / strKeyFolder / "values", std::ios::binary) << strText;
    }

    Quillomere::Test::CvxTempFolder m_folder{"nivrel-settings"};
    fs::path m_root = fs::path(m_folder.Path()) / "store";
    CvxSettingsStore store{m_root.string()};
};

TEST_F(Settings, KeepsValuesByKeyAndRemovesKeysWithTheirSubkeys)
{
    ASSERT_TRUE(store.SetValue("CLSID\\{A}\\InprocServer32", "@", "x.so"));
    ASSERT_TRUE(store.SetValue("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment"));
    ASSERT_TRUE(store.SetValue("CLSID\\{A}\\InprocServer32", "@", "y.so"));
    ASSERT_TRUE(store.SetValue("CLSID\\{A}", "@", ""));
    EXPECT_EQ(store.GetValue("CLSID\\{A}\\InprocServer32", "@"), "y.so");
    EXPECT_EQ(store.GetValue("CLSID\\{A}\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(store.GetValue("CLSID\\{A}", "@"), "");
    EXPECT_EQ(store.GetValue("CLSID\\{A}", "Other"), std::nullopt);
    EXPECT_TRUE(store.DeleteKey("CLSID\\{A}"));
    EXPECT_FALSE(store.KeyExists("CLSID\\{A}\\InprocServer32"));
    EXPECT_TRUE(store.DeleteKey("CLSID\\{A}")) << "a key that is gone is gone";
}

TEST_F(Settings, RefusesKeysAndValuesThatWouldLeaveTheStore)
{
    for (const char* psz : {"", "a\\", "\\a", "a\\\\b", "..", "a\\..\\b", ".", "a/b", "a\nb"})
    {
        EXPECT_FALSE(CvxSettingsStore::IsValidKey(psz)) << psz;
        EXPECT_FALSE(store.SetValue(psz, "@", "v")) << psz;
    }
    EXPECT_FALSE(store.SetValue("k", "a=b", "v"));
    EXPECT_FALSE(store.SetValue("k", "n", "two\nlines"));
    EXPECT_FALSE(store.SetValue("k", "", "v"));
    EXPECT_FALSE(fs::exists(m_root.parent_path() / "b"));
}

TEST_F(Settings, AStoreThatCannotHoldTheKeyRefusesIt)
{
    fs::create_directories(m_root);
    std::ofstream(m_root / "CLSID") << "a file where a key should be";
    EXPECT_FALSE(store.SetValue("CLSID\\{A}", "@", "v"));
    EXPECT_EQ(store.GetValue("CLSID\\{A}", "@"), std::nullopt);
}

TEST(SettingsValues, AreReadWholeOrNotAtAll)
{
    struct SvxCase
    {
        std::string strText;
        bool fRead;
        TvxSettingsValues aValues;
    };
    const SvxCase aCases[] = {
        {"", true, {}},
        {"@=a.so\nThreadingModel=Apartment\n", true, {{"@", "a.so"}, {"ThreadingModel", "Apartment"}}},
        {"a=b=c\r\nd=", true, {{"a", "b=c"}, {"d", ""}}},
        {"no equals\n", false, {}},
        {"=v\n", false, {}},
        {"a=1\na=2\n", false, {}},
        {"a=\x01\n", false, {}},
        {std::string("a=b\0c", 5), false, {}},
        {"a=1\n\n", false, {}},
    };
    for (const SvxCase& c : aCases)
    {
        TvxSettingsValues aValues{{"stale", "value"}};
        EXPECT_EQ(ParseSettingsValues({reinterpret_cast<const uint8_t*>(c.strText.data()), c.strText.size()},
                                      aValues),
                  c.fRead)
            << c.strText;
        EXPECT_EQ(aValues, c.aValues) << c.strText;
    }
    const std::string strHuge(CvxSettingsStore::kMaxFileBytes + 1, 'a');
    TvxSettingsValues aValues;
    EXPECT_FALSE(
        ParseSettingsValues({reinterpret_cast<const uint8_t*>(strHuge.data()), strHuge.size()}, aValues));
}

TEST_F(Settings, AnEntryThatNamesAPathLoadsNothing)
{
    const SvxClassId clsid = *SvxClassId::Parse("{9A14165C-70A6-422C-9196-AB4C8EF8D00A}");
    for (const char* pszEntry : {"/usr/lib/x.so", "../x.so", "sub/x.so", "..", "x\\y.so"})
    {
        ASSERT_TRUE(store.SetValue(ClassServerKey(clsid), "@", pszEntry));
        CvxServerLibrary library;
        std::string strError;
        EXPECT_FALSE(library.LoadForClass(store, m_root.string(), clsid, strError)) << pszEntry;
        EXPECT_NE(strError.find("bare library name"), std::string::npos) << pszEntry << ": " << strError;
        EXPECT_FALSE(library.IsLoaded());
    }
    CvxServerLibrary library;
    std::string strError;
    EXPECT_FALSE(library.LoadForClass(
        store, m_root.string(), *SvxClassId::Parse("{00000000-0000-0000-0000-000000000001}"), strError));
    EXPECT_NE(strError.find("not registered"), std::string::npos) << strError;
    EXPECT_TRUE(IsBareLibraryName("wayfinder.so"));
}

TEST_F(Settings, AnUnreadableValuesFileReadsAsNoValue)
{
    WriteFile("k", "garbage without equals");
    EXPECT_EQ(store.GetValue("k", "garbage without equals"), std::nullopt);
    EXPECT_FALSE(store.SetValue("k", "n", "v")) << "a damaged key is not overwritten blindly";
}

} // namespace
} // namespace Quillomere
