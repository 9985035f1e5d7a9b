// The settings store: values written and read back by key, keys removed with their subkeys, keys and files
// that are refused; and the server entry that names a class's library, which must be a bare name.
#include "Controls/factory.h"
#include "Controls/settings.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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
        {"n=:dword:0000002a\ns=:sz::x\n", true, {{"n", ":dword:0000002a"}, {"s", ":sz::x"}}},
        {"n=:dword:2a\n", false, {}},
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

TEST_F(Settings, FindsKeysAndValuesWithoutRegardToCase)
{
    ASSERT_TRUE(store.SetValue("Software\\Maker\\Prefs", "TempDir", "/tmp/x"));
    EXPECT_EQ(store.GetValue("SOFTWARE\\maker\\PREFS", "Tempdir"), "/tmp/x");
    ASSERT_TRUE(store.SetValue("software\\MAKER\\prefs", "TEMPDIR", "/tmp/y"));
    EXPECT_EQ(store.GetValue("Software\\Maker\\Prefs", "TempDir"), "/tmp/y");
    // One folder and one line: the second write found the first key and replaced its value.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 1);
    EXPECT_EQ(Quillomere::Test::ReadFile((m_root / "Software/Maker/Prefs/values").string()),
              "TempDir=/tmp/y\n");
    EXPECT_TRUE(store.KeyExists("SOFTWARE\\MAKER"));
    EXPECT_TRUE(store.DeleteKey("software\\maker"));
    EXPECT_FALSE(fs::exists(m_root / "Software" / "Maker"));
}

TEST_F(Settings, KeepsNumbersAndStringsApartAndConvertsOnRequest)
{
    ASSERT_TRUE(store.SetNumber("k", "Count", 0xDEADBEEF));
    ASSERT_TRUE(store.SetValue("k", "Colon", ":dword:00000001"));
    ASSERT_TRUE(store.SetValue("k", "Digits", "42"));
    ASSERT_TRUE(store.SetValue("k", "Word", "4x"));
    EXPECT_EQ(store.GetTyped("k", "Count"), (SvxSettingValue{EvxSettingType::Dword, "", 0xDEADBEEF}));
    EXPECT_EQ(store.GetValue("k", "Count"), "3735928559");
    EXPECT_EQ(store.GetNumber("k", "Count"), 0xDEADBEEFu);
    EXPECT_EQ(store.GetTyped("k", "Colon"), (SvxSettingValue{EvxSettingType::String, ":dword:00000001", 0}))
        << "a string that looks like a typed value stays a string";
    EXPECT_EQ(store.GetNumber("k", "Colon"), std::nullopt);
    EXPECT_EQ(store.GetNumber("k", "Digits"), 42u);
    EXPECT_EQ(store.GetNumber("k", "Word"), std::nullopt);
}

TEST(SettingsValues, DecodeTypedTextsAndLeaveOtherTextsPlain)
{
    struct SvxCase
    {
        std::string_view strText;
        std::optional<SvxSettingValue> value;
    };
    const SvxCase aCases[] = {
        {"plain", SvxSettingValue{EvxSettingType::String, "plain", 0}},
        {":dword:0000002a", SvxSettingValue{EvxSettingType::Dword, "", 42}},
        {":dword:FFFFFFFF", SvxSettingValue{EvxSettingType::Dword, "", 0xFFFFFFFF}},
        {":sz::dword:1", SvxSettingValue{EvxSettingType::String, ":dword:1", 0}},
        {":other", SvxSettingValue{EvxSettingType::String, ":other", 0}},
        {":dword:2a", std::nullopt},
        {":dword:0000002g", std::nullopt},
        {":dword:+000002a", std::nullopt},
    };
    for (const SvxCase& c : aCases)
    {
        EXPECT_EQ(DecodeSettingValue(c.strText), c.value) << c.strText;
        if (c.value)
        {
            EXPECT_EQ(DecodeSettingValue(EncodeSettingValue(*c.value)), c.value) << c.strText;
        }
    }
    TvxSettingsValues aValues;
    const std::string strTwice = "Name=1\nNAME=2\n";
    EXPECT_FALSE(
        ParseSettingsValues({reinterpret_cast<const uint8_t*>(strTwice.data()), strTwice.size()}, aValues))
        << "names that differ only in case are one name";
}

TEST_F(Settings, AReadOnlyStoreReadsButNeverWrites)
{
    ASSERT_TRUE(store.SetValue("k", "n", "v"));
    CvxSettingsStore readOnly(m_root.string(), true);
    EXPECT_EQ(readOnly.GetValue("k", "n"), "v");
    EXPECT_FALSE(readOnly.SetValue("k", "n", "w"));
    EXPECT_FALSE(readOnly.SetNumber("other", "n", 1));
    EXPECT_FALSE(readOnly.DeleteKey("k"));
    EXPECT_EQ(store.GetValue("k", "n"), "v");
    EXPECT_FALSE(store.KeyExists("other"));
}

} // namespace
} // namespace Quillomere
