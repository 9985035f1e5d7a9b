// The document template's fields and the player's file types in the classes root.
#include "Shell/shelltypes.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quillomere
{
namespace
{

// Checks how the document template is split into fields and what registration writes into a
// classes root. The template test reads fields straight from kDocumentTemplate; the others point a
// CvxSettingsStore at a temporary folder, run a registration function and read the keys back. Two
// of them put something in the way first, and the last registers twice, to show how entries that
// are already there are treated.
TEST(ShellTypes, TheTemplateNamesTheWorldType)
{
    EXPECT_EQ(DocumentTemplateField(kDocumentTemplate, TemplateWindowTitle), "Tembrax");
    EXPECT_EQ(DocumentTemplateField(kDocumentTemplate, TemplateDocumentName), "");
    EXPECT_EQ(DocumentTemplateField(kDocumentTemplate, TemplateFilterName), "ZEM Files (*.zem)");
    EXPECT_EQ(DocumentTemplateField(kDocumentTemplate, TemplateFilterExtension), ".ZEM");
    EXPECT_EQ(DocumentTemplateField(kDocumentTemplate, TemplateTypeId), kWorldTypeId);
    EXPECT_EQ(DocumentTemplateField(kDocumentTemplate, TemplateTypeName), "Virtual World");
    // Asking for a field past the last line of the template gives an empty string, the same result
    // as a field that is present but empty.
    EXPECT_EQ(DocumentTemplateField("one\ntwo", TemplateFilterName), "");
}

TEST(ShellTypes, RegistersEveryExtensionAndBothIcons)
{
    Quillomere::Test::CvxTempFolder folder{"tembrax-types"};
    CvxSettingsStore classes(folder.Path());
    // Registered before by something else, in another case: overwritten, not doubled.
    ASSERT_TRUE(classes.SetValue(".zem", "@", "Other_Type"));
    // The seven entries are five extensions and two icons, all checked below.
    EXPECT_EQ(RegisterShellTypes(classes, "/opt/tembrax/bin/tembrax"), 7);
    for (const char* pszKey : {".ZEM", ".KVW", ".JKW"})
        EXPECT_EQ(classes.GetValue(pszKey, kSettingsDefault), kWorldTypeId) << pszKey;
    for (const char* pszKey : {".PXO", ".KPC"})
        EXPECT_EQ(classes.GetValue(pszKey, kSettingsDefault), kPieceTypeId) << pszKey;
    for (std::string_view strType : {kWorldTypeId, kPieceTypeId})
        EXPECT_EQ(classes.GetValue(strType, kDefaultIconValue), "/opt/tembrax/bin/tembrax,1") << strType;
    // The value went into the existing .zem key, so no second key appeared under the other
    // spelling.
    EXPECT_FALSE(std::filesystem::exists(folder.File(".ZEM")));
}

TEST(ShellTypes, AKeyThatCannotBeMadeIsSkipped)
{
    Quillomere::Test::CvxTempFolder folder{"tembrax-types"};
    // A plain file takes the key's name, so this one extension fails and the count drops from 7 to
    // 6, while the entries after it are still written.
    folder.Write(".KVW", "a file where the key should be");
    CvxSettingsStore classes(folder.Path());
    EXPECT_EQ(RegisterShellTypes(classes, "/p/tembrax"), 6);
    EXPECT_EQ(classes.GetValue(".JKW", kSettingsDefault), kWorldTypeId);
    EXPECT_EQ(classes.GetValue(kPieceTypeId, kDefaultIconValue), "/p/tembrax,1");
}

TEST(ShellTypes, TheDocumentTypeIsRegisteredOnlyWhereNothingIs)
{
    Quillomere::Test::CvxTempFolder folder{"tembrax-types"};
    CvxSettingsStore classes(folder.Path());
    RegisterDocumentType(classes, kDocumentTemplate);
    EXPECT_EQ(classes.GetValue(".ZEM", kSettingsDefault), kWorldTypeId);
    EXPECT_EQ(classes.GetValue(kWorldTypeId, kSettingsDefault), "Virtual World");
    // Stands for a name the user has changed; the second registration must leave it alone.
    ASSERT_TRUE(classes.SetValue(kWorldTypeId, kSettingsDefault, "My Worlds"));
    RegisterDocumentType(classes, kDocumentTemplate);
    EXPECT_EQ(classes.GetValue(kWorldTypeId, kSettingsDefault), "My Worlds");
}

} // namespace
} // namespace Quillomere
