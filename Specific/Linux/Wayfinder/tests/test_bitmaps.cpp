// The bar's bitmaps as the generator made them, checked against the layout table: one per id the table
// names, each of its kind and its item's size, in the resource table and as a .bmp file; hit masks black
// in the middle and white in the corners; alpha masks with a soft rim; highlighted and pressed frames unlike
// the normal ones; the pictures of a direction set unlike one another. And the table itself: the counts of
// objects the trees hold per size set, the rows' widths and the roots.
#include "Wayfinder/tests/nav_fixture.h"

#include "Wayfinder/navbitmapcatalogue.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <set>

namespace Quillomere
{
namespace
{

SvxDibView Resource(uint16_t wId)
{
    SvxDibView dib;
    // EXPECT is used because ASSERT works only in functions that return nothing. After a failure
    // the caller goes on with whatever view the reader left.
    EXPECT_EQ(ReadNavBitmapResource(NavModuleResources().Bitmap(wId), dib), EvxNavBitmapError::None) << wId;
    return dib;
}

// Gives the colours row by row from the top, looked up through the colour table, so bitmaps are
// compared by what they show and not by their stored bytes. Red alone is enough where the table is
// grey or black and white. The sides are not part of the result.
std::vector<uint8_t> Pixels(const SvxDibView& dib)
{
    std::vector<uint8_t> ab;
    for (int32_t y = 0; y < dib.iHeight; ++y)
        for (int32_t x = 0; x < dib.iWidth; ++x)
            ab.push_back(dib.ColourAt(dib.IndexAt(x, y)).red);
    return ab;
}

TEST(NavBitmaps, TheTableNamesEveryBitmapOnceWithOneKindAndSize)
{
    EXPECT_TRUE(NavBitmapCatalogueProblems().empty());
    std::map<EvxNavBitmapKind, int32_t> cKinds;
    // A kind that does not occur is created with 0 when it is read below, so its check fails
    // cleanly instead of finding nothing.
    for (const SvxNavBitmapEntry& entry : NavBitmapCatalogue())
        ++cKinds[entry.eKind];
    // The four kinds below add up to this total: 246 + 8 + 254 + 64 = 572. An entry of a further
    // kind would break the sum.
    EXPECT_EQ(NavBitmapCatalogue().size(), 572u);
    EXPECT_EQ(cKinds[EvxNavBitmapKind::Foreground], 246);
    EXPECT_EQ(cKinds[EvxNavBitmapKind::Plain], 8);
    EXPECT_EQ(cKinds[EvxNavBitmapKind::AlphaMask], 254);
    EXPECT_EQ(cKinds[EvxNavBitmapKind::HitMask], 64);
    EXPECT_EQ(NavBitmapResources().size(), 572u);
}

TEST(NavBitmaps, EachReadsBackInItsItemsSizeFromTheTableAndItsFile)
{
    for (const SvxNavBitmapEntry& entry : NavBitmapCatalogue())
    {
        const SvxDibView dib = Resource(entry.wId);
        EXPECT_EQ((SvxSize{dib.iWidth, dib.iHeight}), entry.size) << entry.wId;
        // Hit masks are the only 1-bit bitmaps; every other kind uses 8 bits.
        EXPECT_EQ(dib.iBitCount, entry.eKind == EvxNavBitmapKind::HitMask ? 1 : 8) << entry.wId;
        // The file is read as a string of raw bytes, which must live until the comparison below,
        // because the reader gets only a span over it.
        const std::string strFile = Quillomere::Test::ReadFile(std::string(NIVREL_WAYFINDER_BITMAPS) + "/" +
                                                               std::to_string(entry.wId) + ".bmp");
        SvxDibView fromFile;
        // ASSERT ends the test at the first unreadable file, since comparing pixels would mean
        // nothing without a picture.
        ASSERT_EQ(
            ReadNavBitmapFile({reinterpret_cast<const uint8_t*>(strFile.data()), strFile.size()}, fromFile),
            EvxNavBitmapError::None)
            << entry.wId;
        EXPECT_EQ(Pixels(fromFile), Pixels(dib)) << entry.wId;
    }
}

TEST(NavBitmaps, GreyBitmapsHaveAGreyTableAndTheGroundAtTheirCorners)
{
    for (const SvxNavBitmapEntry& entry : NavBitmapCatalogue())
    {
        // A 1-bit bitmap has two colours, so the loop over 256 entries does not apply to it.
        if (entry.eKind == EvxNavBitmapKind::HitMask)
            continue;
        const SvxDibView dib = Resource(entry.wId);
        // Entry i is grey i, which makes index and grey the same number. The mask test relies on
        // this when it looks at indices only.
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_EQ(dib.ColourAt(i), (SvxRgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0})) << entry.wId;
        if (entry.eKind == EvxNavBitmapKind::Foreground)
        {
            // This is the grey the bar picture test expects to turn into the button face. Only
            // foregrounds are held to it; plain bitmaps and masks may have something else in the
            // corner.
            EXPECT_EQ(dib.IndexAt(0, 0), 204) << entry.wId;
        }
    }
}

TEST(NavBitmaps, HitMasksAreBlackInTheMiddleAndWhiteInTheCorners)
{
    for (const SvxNavBitmapEntry& entry : NavBitmapCatalogue())
    {
        if (entry.eKind != EvxNavBitmapKind::HitMask)
            continue;
        const SvxDibView dib = Resource(entry.wId);
        const int32_t w = dib.iWidth, h = dib.iHeight;
        // The middle is taken by whole division: a mask 55 high is read at row 27.
        EXPECT_EQ(dib.ColourAt(dib.IndexAt(w / 2, h / 2)), (SvxRgbQuad{0, 0, 0, 0})) << entry.wId;
        // The last column and row are w - 1 and h - 1; w and h themselves lie outside.
        for (const SvxPoint pt :
             {SvxPoint{0, 0}, SvxPoint{w - 1, 0}, SvxPoint{0, h - 1}, SvxPoint{w - 1, h - 1}})
            EXPECT_EQ(dib.ColourAt(dib.IndexAt(pt.x, pt.y)), (SvxRgbQuad{255, 255, 255, 0})) << entry.wId;
    }
}

// 255 on the glyph, 0 away from it, and never a 255 next to a 0: a rim of values between them lies around
// every glyph.
TEST(NavBitmaps, AlphaMasksHaveASoftRim)
{
    for (const SvxNavBitmapEntry& entry : NavBitmapCatalogue())
    {
        if (entry.eKind != EvxNavBitmapKind::AlphaMask)
            continue;
        const SvxDibView dib = Resource(entry.wId);
        std::set<int32_t> values;
        for (int32_t y = 0; y < dib.iHeight; ++y)
            for (int32_t x = 0; x < dib.iWidth; ++x)
            {
                const uint8_t b = dib.IndexAt(x, y);
                // Everything between the two ends is folded into 128, so the set can hold three
                // values at most and the comparison below does not depend on the exact shades of
                // the rim.
                values.insert(b == 0 || b == 255 ? b : 128);
                // Looking from the 255 side alone is enough, because being neighbours works both
                // ways.
                if (b != 255)
                    continue;
                // Only the four direct neighbours count; a 255 may touch a 0 at a corner.
                for (const SvxPoint d : {SvxPoint{1, 0}, SvxPoint{-1, 0}, SvxPoint{0, 1}, SvxPoint{0, -1}})
                {
                    const int32_t nx = x + d.x, ny = y + d.y;
                    // A glyph may reach the edge of the bitmap, where there is no neighbour to
                    // check.
                    if (nx >= 0 && ny >= 0 && nx < dib.iWidth && ny < dib.iHeight)
                    {
                        EXPECT_NE(dib.IndexAt(nx, ny), 0) << entry.wId << " at " << x << ", " << y;
                    }
                }
            }
        // All three must occur, so an empty mask, a solid one and one with a hard edge fail alike.
        EXPECT_EQ(values, (std::set<int32_t>{0, 128, 255})) << entry.wId;
    }
}

TEST(NavBitmaps, SecondFramesDifferFromFirstOnes)
{
    int32_t cPairs = 0;
    for (const SvxNavItemEntry& item : NavItems())
        for (const SvxNavItemBitmaps& bitmaps : item.aBitmaps)
        {
            // An item without a first frame has no pair to compare and is not counted.
            if (bitmaps.aFrames[0].IsNone())
                continue;
            ++cPairs;
            // Only the foreground bitmaps are compared; two frames that differ in their mask alone
            // would fail.
            EXPECT_NE(Pixels(Resource(bitmaps.aFrames[0].wForeground)),
                      Pixels(Resource(bitmaps.aFrames[1].wForeground)))
                << item.strName;
            // A selected picture is optional. Where there is one, it must differ from the normal
            // frame, though nothing is asked about the second frame.
            if (!bitmaps.selected.IsNone())
            {
                EXPECT_NE(Pixels(Resource(bitmaps.aFrames[0].wForeground)),
                          Pixels(Resource(bitmaps.selected.wForeground)))
                    << item.strName;
            }
        }
    // Every item but the pads, in both sets.
    EXPECT_EQ(cPairs, 2 * (33 - 7));
}

TEST(NavBitmaps, TheDistinctPicturesOfADirectionSetDifferPairwise)
{
    for (const SvxNavItemEntry& item : NavItems())
        for (const SvxNavItemBitmaps& bitmaps : item.aBitmaps)
            for (const SvxNavDirectionSet& set : bitmaps.aDirectionSets)
            {
                if (set.IsNone())
                    continue;
                // Keyed by bitmap id, so directions that share a picture, with one another or with
                // the centre, give one entry and are not compared with themselves.
                std::map<uint16_t, std::vector<uint8_t>> pictures;
                pictures[set.centre.wForeground] = Pixels(Resource(set.centre.wForeground));
                for (const SvxNavPicture& p : set.aDirections)
                    if (!p.IsNone())
                        pictures[p.wForeground] = Pixels(Resource(p.wForeground));
                // Starting b behind a takes each pair once: three pictures give three comparisons.
                // A failure means two ids show the same pixels.
                for (auto a = pictures.begin(); a != pictures.end(); ++a)
                    for (auto b = std::next(a); b != pictures.end(); ++b)
                        EXPECT_NE(a->second, b->second)
                            << item.strName << ": " << a->first << " and " << b->first;
            }
}

// ---- the layout table
// ---------------------------------------------------------------------------------------

// The objects one size set's trees hold, counted by the sharing rules: within an item, equal pictures are one
// image, equal direction sets one set and equal direction entries one animation; every masked image has a
// plain base of its own, a layered image two masked layers.
struct SvxObjectCounts
{
    // Holds the backgrounds, the plain pictures and the base under every masked one.
    int32_t cPlain = 0;
    int32_t cMasked = 0;
    // Counts layers and not pictures, so each layered picture adds two.
    int32_t cFixedMasked = 0;
    int32_t cAnimations = 0;
    int32_t cDirectionSets = 0;
};

// Works out from the table alone how many objects the trees should need; nothing is built. Each
// item's pictures are gathered in a set first and turned into counts at the end, so it does not
// matter how often or where an item names the same picture.
SvxObjectCounts CountObjects(std::span<const EvxNavItem> aItems, EvxNavSizeSet eSet, int32_t cBackgrounds)
{
    SvxObjectCounts counts;
    counts.cPlain = cBackgrounds;
    for (EvxNavItem eItem : aItems)
    {
        const SvxNavItemBitmaps& b = NavItem(eItem).aBitmaps[size_t(eSet)];
        // Begun anew for each item, so two items with the same picture count as two images. The
        // three ids together are the key: one foreground under two masks is two pictures.
        std::set<std::tuple<uint16_t, uint16_t, uint16_t>> pictures;
        auto picture = [&](const SvxNavPicture& p)
        {
            if (!p.IsNone())
                pictures.insert({p.wForeground, p.wMask, p.wTopMask});
        };
        std::set<std::tuple<uint16_t, uint16_t, uint16_t>> animations;
        for (const SvxNavPicture& p : b.aFrames)
            picture(p);
        for (const SvxNavPicture& p : b.aClick)
            picture(p);
        picture(b.selected);
        for (const SvxNavPicture& p : b.aStates)
            picture(p);
        std::vector<SvxNavDirectionSet> sets;
        // Equal sets are found by comparing them one by one, as the vector keeps only those not
        // seen before. An item that names one set twice adds 1.
        for (const SvxNavDirectionSet& set : b.aDirectionSets)
            if (!set.IsNone() && std::find(sets.begin(), sets.end(), set) == sets.end())
                sets.push_back(set);
        for (const SvxNavDirectionSet& set : sets)
        {
            picture(set.centre);
            // Begun anew for each set, so the same direction picture in two different sets needs
            // two animations. The centre becomes an image but no animation.
            std::set<std::tuple<uint16_t, uint16_t, uint16_t>> directions;
            for (const SvxNavPicture& p : set.aDirections)
                if (!p.IsNone())
                    directions.insert({p.wForeground, p.wMask, p.wTopMask});
            counts.cAnimations += int32_t(directions.size());
            for (const SvxNavPicture& p : set.aDirections)
                picture(p);
        }
        counts.cDirectionSets += int32_t(sets.size());
        // The normal frames together make one animation, and so do the click frames. The first
        // picture stands for all of them when it is decided whether the item has any.
        if (!b.aFrames[0].IsNone())
            ++counts.cAnimations;
        if (!b.aClick[0].IsNone())
            ++counts.cAnimations;
        // A picture without a mask adds one plain image, one with a single mask a masked image and
        // its base, a layered one two layers and one base.
        for (const auto& [f, m, top] : pictures)
        {
            if (m == 0)
                ++counts.cPlain;
            else if (top == 0)
                ++counts.cMasked, ++counts.cPlain;
            else
                counts.cFixedMasked += 2, ++counts.cPlain;
        }
    }
    return counts;
}

std::vector<EvxNavItem> ItemsBetween(EvxNavItem eFirst, EvxNavItem eLast)
{
    std::vector<EvxNavItem> a;
    // The last item is included, and the range follows the order of the enumeration, so an item
    // inserted between the two ends joins it.
    for (int32_t i = int32_t(eFirst); i <= int32_t(eLast); ++i)
        a.push_back(EvxNavItem(i));
    return a;
}

TEST(NavLayoutTable, EachSizeSetHoldsTheObjectsOfItsTrees)
{
    const std::vector<EvxNavItem> aBar = ItemsBetween(EvxNavItem::NarrowWebLink, EvxNavItem::LoneOptions);
    const std::vector<EvxNavItem> aOptions =
        ItemsBetween(EvxNavItem::FullKeepOpen, EvxNavItem::CompactNextViewpoint);
    for (EvxNavSizeSet eSet : {evxNavLarge, evxNavSmall})
    {
        // The numbers fit together: 8 layers are 4 layered pictures, so the 90 plain images are 1
        // background, 81 + 4 bases and 4 plain pictures.
        const SvxObjectCounts bar = CountObjects(aBar, eSet, 1);
        EXPECT_EQ(bar.cPlain, 90);
        EXPECT_EQ(bar.cMasked, 81);
        EXPECT_EQ(bar.cFixedMasked, 8);
        EXPECT_EQ(bar.cAnimations, 50);
        EXPECT_EQ(bar.cDirectionSets, 13);
        // Here 43 is 1 background and 42 bases, so these items have no picture without a mask.
        const SvxObjectCounts options = CountObjects(aOptions, eSet, 1);
        EXPECT_EQ(options.cPlain, 43);
        EXPECT_EQ(options.cMasked, 42);
        EXPECT_EQ(options.cFixedMasked, 0);
        EXPECT_EQ(options.cAnimations, 18);
        EXPECT_EQ(options.cDirectionSets, 0);
    }
}

// Adds widths and takes the greatest height, going down into nested rows until it reaches items.
// Children of 58 x 54 and 107 x 54 give 165 x 54; a row without children gives 0 x 0.
SvxSize SizeOf(const SvxNavNode& node, EvxNavSizeSet eSet)
{
    if (node.eKind == EvxNavNodeKind::Item)
        return NavItem(EvxNavItem(node.iIndex)).aSize[size_t(eSet)];
    SvxSize size;
    for (const SvxNavNode& child : NavRow(EvxNavRow(node.iIndex)).aChildren)
    {
        const SvxSize c = SizeOf(child, eSet);
        size = {size.cx + c.cx, std::max(size.cy, c.cy)};
    }
    return size;
}

TEST(NavLayoutTable, RowsAreAsWideAsTheirItems)
{
    struct Case
    {
        EvxNavRow eRow;
        SvxSize large;
        SvxSize small;
    };
    // The two right rows differ by one pixel in the large set, 163 against 162, but not in the
    // small one, so the sizes of one set cannot be derived from the other.
    const Case cases[] = {
        {EvxNavRow::WalkPadRow, {167, 55}, {128, 42}},
        {EvxNavRow::FlyPadRow, {167, 55}, {128, 42}},
        {EvxNavRow::ExaminePadRow, {167, 55}, {128, 42}},
        {EvxNavRow::ViewpointRow, {64, 55}, {49, 42}},
        {EvxNavRow::RightRowOfBarType0, {163, 55}, {128, 42}},
        {EvxNavRow::RightRowOfBarType1, {162, 55}, {128, 42}},
        {EvxNavRow::FullViewpointRow, {58, 54}, {52, 46}},
        {EvxNavRow::FullModeGroup, {107, 54}, {95, 46}},
        // The main rows are as wide as their roots.
        {EvxNavRow::FullMainRow, {404, 54}, {345, 46}},
        {EvxNavRow::CompactViewpointRow, {80, 54}, {68, 46}},
        {EvxNavRow::CompactMainRow, {293, 54}, {258, 46}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SizeOf({EvxNavNodeKind::Row, int32_t(c.eRow)}, evxNavLarge), c.large)
            << NavRow(c.eRow).strName;
        EXPECT_EQ(SizeOf({EvxNavNodeKind::Row, int32_t(c.eRow)}, evxNavSmall), c.small)
            << NavRow(c.eRow).strName;
    }
    // Ties the roots to the sums above, so a changed item size cannot leave a root wider or
    // narrower than its main row unnoticed.
    EXPECT_EQ(NavOptionsFullRoot().aSize[evxNavLarge].cx, 404);
    EXPECT_EQ(NavOptionsCompactRoot().aSize[evxNavSmall], (SvxSize{258, 46}));
}

TEST(NavLayoutTable, BarRootsHoldTheirChildrenByBarType)
{
    // Bar type 2 is the pad row alone; types 0 and 1 hold all five children, the right row of their type.
    for (uint32_t iType = 0; iType < 3; ++iType)
    {
        int32_t c = 0;
        for (const SvxNavRootChild& child : NavBarRoot().aChildren)
            c += (child.fBarTypes >> iType) & 1;
        EXPECT_EQ(c, iType == 2 ? 1 : 5);
    }
    EXPECT_EQ(NavRightRowOfBarType(1), EvxNavRow::RightRowOfBarType1);
    EXPECT_EQ(NavPadRowOfMode(2), EvxNavRow::ExaminePadRow);
    // The ids fall from 20 to 18 while the child positions rise from 0 to 2, so the position gives
    // the mode, and reordering the children would change which button selects which mode.
    const SvxNavRowEntry& modes = NavRow(EvxNavRow::FullModeGroup);
    EXPECT_TRUE(modes.fRadioGroup);
    EXPECT_EQ(modes.iId, 14);
    // Radio child i is navigation mode i.
    EXPECT_EQ(NavItem(EvxNavItem(modes.aChildren[0].iIndex)).iId, 20);
    EXPECT_EQ(NavItem(EvxNavItem(modes.aChildren[1].iIndex)).iId, 19);
    EXPECT_EQ(NavItem(EvxNavItem(modes.aChildren[2].iIndex)).iId, 18);
}

} // namespace
} // namespace Quillomere
