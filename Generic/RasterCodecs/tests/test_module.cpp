// The module library itself, loaded as the core loads modules: its entry points and diagnostics, the seven
// reader descriptions it registers and removes, and the readers the archive framework picks by file name.
#include "RasterCodecs/tests/image_fixture.h"

#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/module.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace Quillomere::Test
{
namespace
{

class ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the core's resources come before the LibPath entry, and that entry
        // before any Load, whose path starts with %LibPath%.
        CvxCore::RegisterResources();
        CvxCore::SetDiagnosticStream(&m_diagnostics);
        new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString(NIVREL_MODULE_DIR));
        m_pWorld = new CvxWorld(CvxString(u"ModuleTest"));
    }
    void TearDown() override
    {
        // The leaves go first, while the world and the core resources they were loaded with still
        // exist. The stream is detached before the fixture, and m_diagnostics with it, is
        // destroyed.
        m_leaves.clear();
        delete m_pWorld;
        CvxCore::SetDiagnosticStream(nullptr);
        CvxCore::FreeResources();
    }

    CvxLoadModuleLibrary* Load(CvxWorld* pWorld)
    {
        // Every call makes a new leaf, owned by m_leaves. The returned pointer stays valid until
        // that leaf is removed there; a growing vector moves only the unique_ptr, not the leaf.
        m_leaves.push_back(std::make_unique<CvxLoadModuleLibrary>(CvxString(u"Image Archives"),
                                                                  CvxString(u"%LibPath%\\rastercodecs.dll")));
        CvxLoadModuleLibrary* pLeaf = m_leaves.back().get();
        pLeaf->LoadModule(pWorld);
        return pLeaf;
    }

    std::ostringstream m_diagnostics;
    CvxWorld* m_pWorld = nullptr;
    std::vector<std::unique_ptr<CvxLoadModuleLibrary>> m_leaves;
};

// The order is that of the table of expected texts below, since one index reads both.
const char16_t* const kPaths[] = {u"Archives/Input/JPG",  u"Archives/Input/BMP", u"Archives/Input/PCX",
                                  u"Archives/Input/TIFF", u"Archives/Input/TGA", u"Archives/Input/PNG",
                                  u"Archives/Input/GIF"};

TEST_F(ModuleTest, EntryPointsAnnounceTheModuleAndReturnOneObject)
{
    CvxLoadModuleLibrary* pFirst = Load(m_pWorld);
    ASSERT_NE(pFirst->pmodModule(), nullptr);
    CvxModule* pModule = pFirst->pmodModule();
    EXPECT_EQ(pModule->strFullName(), CvxString(u"Modules/RasterCodecs"));
    EXPECT_EQ(pModule->strInformation(), CvxString(u"Image archive module for NIVREL"));
    EXPECT_EQ(pModule->cVersion(), 1);
    EXPECT_EQ(pModule->fFlags(), 0);
    const std::string text = m_diagnostics.str();
    // rfind with position 0 tests for a prefix, so whatever follows "registered at " is left
    // unchecked.
    EXPECT_EQ(text.rfind("-- Initialising RasterCodecs module.\n-- Module registered at ", 0), 0u) << text;

    // A second leaf for another world must yield the very same module object. This world ends with
    // the test, so its leaf is unloaded and popped here; left to TearDown, the leaf would outlive
    // the world it was loaded with.
    CvxWorld second(CvxString(u"ModuleTestSecond"));
    CvxLoadModuleLibrary* pSecond = Load(&second);
    EXPECT_EQ(pSecond->pmodModule(), pModule);
    pSecond->UnloadModule();
    m_leaves.pop_back();
}

TEST_F(ModuleTest, TheSevenDescriptionsComeAndGoWithTheResources)
{
    CvxLoadModuleLibrary* pLeaf = Load(m_pWorld);
    pLeaf->RegisterResources();
    struct Expected
    {
        const char16_t* user;
        const char16_t* mime;
        const char16_t* extensions;
    };
    const Expected expected[] = {
        {u"JPG Format image input archive", u"image/jpg", u".JPG;.JPEG;.JPE;.JFIF"},
        {u"BMP Format image input archive", u"image/bmp", u".BMP"},
        {u"PCX Format image input archive", u"image/pcx", u".PCX"},
        {u"TIFF Format image input archive", u"image/tif", u".TIFF"},
        {u"TGA Format image input archive", u"image/tga", u".TGA"},
        {u"PNG Format image input archive", u"image/png", u".PNG"},
        {u"GIF Format image input archive", u"image/gif", u".GIF"},
    };
    CvxRegistry& registry = CvxCore::Registry();
    // Starting below zero lets an ID of 0 pass for the first description.
    int32_t idPrevious = -1;
    for (size_t i = 0; i < 7; ++i)
    {
        // The cast gives null for a missing entry as well as for one of another type.
        auto* p = dynamic_cast<CvxArchiveDescriptionInput*>(registry.Find(CvxConstantString(kPaths[i])));
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->strUserName(), CvxString(expected[i].user));
        EXPECT_EQ(p->strFileTypes(), CvxString(expected[i].mime));
        EXPECT_EQ(p->strExtensions(), CvxString(expected[i].extensions));
        EXPECT_EQ(p->Type(), evxArchiveImage);
        EXPECT_EQ(p->strTag().Length(), 0);
        EXPECT_EQ(p->pmodOwner(), pLeaf->pmodModule());
        // Registered in the table's order: description IDs are handed out in registration order.
        EXPECT_GT(p->ID(), idPrevious) << i;
        idPrevious = p->ID();
    }
    pLeaf->FreeResources();
    // The cast goes to the base class, so a leftover description that is not an input one would be
    // noticed too. Other kinds of entry at these paths do not count.
    for (const char16_t* pszPath : kPaths)
        EXPECT_EQ(dynamic_cast<CvxArchiveDescription*>(registry.Find(CvxConstantString(pszPath))), nullptr);
}

TEST_F(ModuleTest, TheFrameworkPicksTheReaderByTheFilesEnding)
{
    CvxLoadModuleLibrary* pLeaf = Load(m_pWorld);
    pLeaf->RegisterResources();
    struct Case
    {
        const char16_t* name;
        const char16_t* path; // null: no reader
    };
    // The ending is compared whole and without regard to case, and a part after # is ignored.
    // scan.tif finds nothing because the TIFF reader lists only .TIFF, and picture has no ending
    // at all.
    const Case cases[] = {
        {u"photo.jpg", u"Archives/Input/JPG"},  {u"photo.JPEG", u"Archives/Input/JPG"},
        {u"photo.jpe", u"Archives/Input/JPG"},  {u"photo.jfif", u"Archives/Input/JPG"},
        {u"icon.Bmp", u"Archives/Input/BMP"},   {u"old.pcx", u"Archives/Input/PCX"},
        {u"scan.tiff", u"Archives/Input/TIFF"}, {u"scan.tif", nullptr},
        {u"shot.tga", u"Archives/Input/TGA"},   {u"a/b/c.png#part", u"Archives/Input/PNG"},
        {u"anim.GIF", u"Archives/Input/GIF"},   {u"picture", nullptr},
    };
    for (const Case& c : cases)
    {
        CvxArchiveDescriptionInput* p =
            CvxArchiveDescriptionInput::FindByExtension(CvxConstantString(c.name));
        if (c.path == nullptr)
        {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->strFullName(), CvxString(c.path));
        EXPECT_EQ(CvxArchiveDescriptionInput::TypeFromExtension(CvxConstantString(c.name)), evxArchiveImage);
    }

    // A reader made through the framework reads a file; without colour-map types the image stays empty.
    CvxTempFolder folder;
    const std::string path = folder.File("one.png");
    WriteFile(path, BuildPng(1, 1, 8, 2, {{1, 2, 3}}));
    CvxURL url{CvxString::FromUTF8(path)};
    // The picture is already on disk, so the URL and its cache file name the same path.
    url.SetstrCacheFile(CvxString::FromUTF8(path));
    std::unique_ptr<CvxArchiveInput> reader(
        CvxArchiveDescriptionInput::CreateFromExtension(CvxString::FromUTF8(path), url));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Type(), evxArchiveImage);
    reader->Load(*m_pWorld);
    ASSERT_NE(m_pWorld->pentImageRoot(), nullptr);
    // The reader was created through one of the module's descriptions, so it goes before those are
    // freed.
    reader.reset();
    pLeaf->FreeResources();
}

} // namespace
} // namespace Quillomere::Test
