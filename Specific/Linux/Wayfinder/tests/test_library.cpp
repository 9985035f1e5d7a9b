// The bar's shared library as hosts load it, and the module's resources: its strings and its bitmaps.
#include "Wayfinder/tests/nav_fixture.h"

#include "Controls/factory.h"

#include <gtest/gtest.h>

namespace Quillomere
{
namespace
{

namespace kit = Quillomere::Test;

TEST(NavLibrary, LoadsWithItsRegistrationEntryAndUnloads)
{
    // Declared before the library so that it is destroyed after it: Load enters the library's
    // classes here, and Unload takes them out again, which the last check sees as a count of 0.
    CvxClassRegistry registry;
    CvxControlLibrary library;
    std::string strError;
    ASSERT_TRUE(library.Load(NIVREL_WAYFINDER_LIBRARY, registry, strError)) << strError;
    EXPECT_TRUE(library.IsLoaded());
    // The control's class is what registers here; the library registers nothing it does not have.
    EXPECT_EQ(library.ClassIds().size(), registry.cClasses());
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(registry.cClasses(), 0u);
}

TEST(NavResources, HoldTheStringsOfTheControlAndItsToolTips)
{
    const std::pair<uint16_t, std::u16string_view> strings[] = {
        {1, u"Quillomere Tembrax Wayfinder Control"},
        {2, u"Quillomere Tembrax Wayfinder Property Page"},
        {200, u"General"},
        {209, u"Display options bar"},
        {210, u"Show/Hide options bar"},
        {211, u"Display the menu"},
        {212, u"Reset the world"},
        {213, u"Level the world"},
        {214, u"Go to object"},
        {215, u"Select the next viewpoint"},
        {216, u"Select the previous viewpoint"},
        {217, u"List of available viewpoints"},
        {221, u"Click and drag to move"},
        {223, u"Change to walk navigation mode"},
        {224, u"Change to fly navigation mode"},
        {225, u"Change to examine mode"},
    };
    for (const auto& [wId, str] : strings)
        EXPECT_TRUE(NavModuleResources().String(wId) == str) << wId;
    // Of string 202 only its presence is checked, so its wording may change without touching this
    // test.
    EXPECT_FALSE(NavModuleResources().String(202).empty());
    // An id without a string gives an empty string, not an error. The list takes ids from below,
    // between and above those in use, and 703, which has a bitmap in the next test: strings and
    // bitmaps are numbered apart.
    for (uint16_t wId : {0, 3, 201, 218, 222, 226, 703})
        EXPECT_TRUE(NavModuleResources().String(wId).empty()) << wId;
}

TEST(NavResources, AreWhatImagesLoadFromUnlessAnotherTableStandsInTheirPlace)
{
    EXPECT_EQ(&NavResources(), &NavModuleResources());
    EXPECT_FALSE(NavResources().Bitmap(703).empty());
    EXPECT_TRUE(NavResources().Bitmap(704).empty());
    {
        // The table puts itself in place when constructed and gives the place back at the closing
        // brace, so bitmap 704 exists only inside this block.
        kit::CNavTestResources resources;
        resources.Add(704, kit::FlatBitmap(2, 2, 9));
        EXPECT_EQ(&NavResources(), &resources);
        EXPECT_FALSE(NavResources().Bitmap(704).empty());
    }
    EXPECT_EQ(&NavResources(), &NavModuleResources());
    // The call returns the table that was in place until then, here the module's own.
    EXPECT_EQ(SetNavResources(nullptr), &NavModuleResources());
}

} // namespace
} // namespace Quillomere
