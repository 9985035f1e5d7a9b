// Item containers: rows side by side, groups that align their children and hide the overlapping ones by
// priority, and radio groups that select the button last released on; the limit of eight children.
#include "Wayfinder/tests/nav_fixture.h"

#include "Wayfinder/navanimation.h"
#include "Wayfinder/navbuttons.h"
#include "Wayfinder/navcontainers.h"
#include "Wayfinder/navimage.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quillomere
{
namespace
{

namespace kit = Quillomere::Test;

// A leaf of a fixed size, hit anywhere in its rectangle while shown, that counts its draws.
class CNavBlock : public CNavItem
{
public:
    CNavBlock(int32_t iWidth, int32_t iHeight)
    {
        m_placement.iWidth = iWidth;
        m_placement.iHeight = iHeight;
    }
    CNavItem* HitTest(const SvxPoint& pt) override
    {
        return IsShown() && GetRect().Contains(pt) ? this : nullptr;
    }
    void Draw(CvxDC&) override { cDraws += IsShown() ? 1 : 0; }

    int32_t cDraws = 0;
};

TEST(NavItemRow, PutsItsChildrenSideBySide)
{
    CNavBlock a(22, 40), b(27, 55), c(15, 30);
    CNavItemRow row({&a, &b, &c});
    EXPECT_EQ(row.Placement().iWidth, 64);
    EXPECT_EQ(row.Placement().iHeight, 55);
    EXPECT_EQ(a.Placement().x, 0);
    EXPECT_EQ(b.Placement().x, 22);
    EXPECT_EQ(c.Placement().x, 49);
    row.Placement().x = 100;
    row.Placement().y = 3;
    row.Layout({0, 10, 500, 70});
    EXPECT_EQ(row.GetRect(), (SvxRect{100, 13, 164, 68}));
    EXPECT_EQ(b.GetRect(), (SvxRect{122, 13, 149, 68}));
    EXPECT_EQ(c.GetRect(), (SvxRect{149, 13, 164, 43}));
    CNavItemRow empty({});
    EXPECT_EQ(empty.Placement().iWidth, 0);
    EXPECT_EQ(empty.Placement().iHeight, 0);
}

TEST(NavItemRow, FindsTheLeafThatIsHitAndNothingBetweenThem)
{
    CNavBlock a(22, 40), b(27, 55);
    CNavItemRow inner({&b});
    CNavItemRow row({&a, &inner});
    row.Layout({0, 0, 100, 60});
    EXPECT_EQ(row.HitTest({5, 5}), nullptr); // not active
    row.Activate(true);
    EXPECT_EQ(row.HitTest({5, 5}), &a);
    EXPECT_EQ(row.HitTest({30, 50}), &b);
    // Inside the row, below the first child and on no other.
    EXPECT_EQ(row.HitTest({5, 50}), nullptr);
    row.Show(false);
    EXPECT_FALSE(a.IsShown());
    EXPECT_EQ(row.HitTest({30, 50}), nullptr);
}

TEST(NavItemRow, TakesAtMostEightChildrenAndStopsAtANullOne)
{
    std::vector<std::unique_ptr<CNavBlock>> ap;
    for (int32_t i = 0; i < 9; ++i)
        ap.push_back(std::make_unique<CNavBlock>(10, 10));
    CNavItemRow nine({ap[0].get(), ap[1].get(), ap[2].get(), ap[3].get(), ap[4].get(), ap[5].get(),
                      ap[6].get(), ap[7].get(), ap[8].get()});
    EXPECT_EQ(nine.cChildren(), 8);
    EXPECT_EQ(nine.Placement().iWidth, 80);
    nine.Activate(true);
    EXPECT_FALSE(ap[8]->IsActive());
    CNavItemRow stopped({ap[0].get(), nullptr, ap[2].get()});
    EXPECT_EQ(stopped.cChildren(), 1);
    CNavItemGroup group({900, 10}, nullptr,
                        {{ap[0].get(), 1, 1},
                         {ap[1].get(), 2, 2},
                         {ap[2].get(), 3, 3},
                         {ap[3].get(), 4, 4},
                         {ap[4].get(), 5, 5},
                         {ap[5].get(), 6, 6},
                         {ap[6].get(), 7, 7},
                         {ap[7].get(), 8, 8},
                         {ap[8].get(), 9, 9}});
    EXPECT_EQ(group.cChildren(), 8);
    EXPECT_EQ(ap[8]->Placement().iKind, 0);
}

// The visible children of a group of the width, laid out as a root (in the window's rectangle).
std::vector<bool> Shown(CNavItemGroup& group, std::initializer_list<CNavItem*> apChildren, int32_t iWidth)
{
    group.Layout({0, 0, iWidth, 55});
    std::vector<bool> af;
    for (CNavItem* p : apChildren)
        af.push_back(p->IsShown());
    return af;
}

TEST(NavItemGroup, HidesTheLargerPriorityOfTwoOverlappingChildren)
{
    CNavBlock centre(200, 55), right(150, 55);
    CNavItemGroup group({300, 55}, nullptr, {{&centre, 20, 2}, {&right, 30, 3}});
    group.Activate(true);
    EXPECT_EQ(Shown(group, {&centre, &right}, 300), (std::vector<bool>{true, false}));
    EXPECT_EQ(right.GetRect().left, 150);
    EXPECT_EQ(centre.GetRect().left, 50);
    // Apart (150..350 and 350..500): both show again.
    EXPECT_EQ(Shown(group, {&centre, &right}, 500), (std::vector<bool>{true, true}));
    EXPECT_EQ(right.GetRect(), (SvxRect{350, 0, 500, 55}));
}

TEST(NavItemGroup, HidesBothOfEqualPriority)
{
    CNavBlock centre(200, 55), right(150, 55), left(10, 55);
    CNavItemGroup group({300, 55}, nullptr, {{&centre, 20, 2}, {&right, 20, 3}, {&left, 20, 1}});
    group.Activate(true);
    EXPECT_EQ(Shown(group, {&centre, &right, &left}, 300), (std::vector<bool>{false, false, true}));
}

// A hidden child hides nothing: of 20 and 35, which do not overlap, and 30, which overlaps both, only the
// 30 goes.
TEST(NavItemGroup, AHiddenChildHidesNothing)
{
    CNavBlock left(100, 55), middle(100, 55), right(100, 55);
    CNavItemGroup group({250, 55}, nullptr, {{&left, 20, 1}, {&middle, 30, 2}, {&right, 35, 3}});
    group.Activate(true);
    EXPECT_EQ(Shown(group, {&left, &middle, &right}, 250), (std::vector<bool>{true, false, true}));
}

TEST(NavItemGroup, RectanglesThatCrossWithoutACornerInsideDoNotOverlap)
{
    CNavBlock wide(100, 10), tall(10, 55);
    CNavItemGroup group({100, 55}, nullptr, {{&wide, 1, 4}, {&tall, 2, 2}});
    group.Activate(true);
    EXPECT_EQ(Shown(group, {&wide, &tall}, 100), (std::vector<bool>{true, true}));
}

TEST(NavItemGroup, KeepsPrioritiesInAscendingUnsignedOrderStableForEqualOnes)
{
    // Unsigned: 0xFFFFFFFF is the largest, and loses to the overlapping 5; of the two 7s the first added wins
    // nothing from the other: equal ones both go.
    CNavBlock a(50, 55), b(50, 55), c(50, 55);
    CNavItemGroup group({50, 55}, nullptr, {{&a, 0xFFFFFFFFu, 1}, {&b, 5, 1}, {&c, 7, 9}});
    group.Activate(true);
    EXPECT_EQ(Shown(group, {&a, &b, &c}, 50), (std::vector<bool>{false, true, false}));
}

TEST(NavItemGroup, AlignsItsChildrenInTheRectangleItIsLaidOutIn)
{
    CNavBlock right(30, 20), bottom(30, 20);
    CNavItemGroup group({0, 0}, nullptr, {{&right, 1, 3}, {&bottom, 2, 8}});
    EXPECT_EQ(right.GetRect().left, -30);
    group.Activate(true);
    // As a window does with its root: the group takes the window's size.
    group.Placement().iWidth = 200;
    group.Placement().iHeight = 60;
    group.Layout({0, 0, 200, 60});
    EXPECT_EQ(right.GetRect(), (SvxRect{170, 0, 200, 20}));
    EXPECT_EQ(bottom.GetRect(), (SvxRect{85, 40, 115, 60}));
    EXPECT_EQ(group.HitTest({180, 5}), &right);
    EXPECT_EQ(group.HitTest({180, 50}), nullptr);
}

class NavRadioGroup : public ::testing::Test
{
protected:
    static constexpr uint16_t kMask = 9500;

    NavRadioGroup()
    {
        resources.Add(kMask, kit::HitMaskBitmap(20, 20, [](int32_t, int32_t) { return true; }));
        for (int32_t i = 0; i < 3; ++i)
        {
            const uint16_t wNormal = uint16_t(9510 + 2 * i), wSelected = uint16_t(9511 + 2 * i);
            resources.Add(wNormal, kit::FlatBitmap(20, 20, uint8_t(100 + i)));
            resources.Add(wSelected, kit::FlatBitmap(20, 20, uint8_t(200 + i)));
            apImages.push_back(std::make_unique<CNavImage>(wNormal, -1.0, 1, 1));
            apImages.push_back(std::make_unique<CNavImage>(wSelected, -1.0, 1, 1));
            apAnimations.push_back(std::make_unique<CNavAnimation>(
                &window, std::initializer_list<CNavImage*>{apImages[size_t(2 * i)].get()}));
            apButtons.push_back(std::make_unique<CNavRadioButton>(
                20 - i, kMask, &window, apAnimations.back().get(), apImages[size_t(2 * i + 1)].get()));
        }
        pGroup =
            std::make_unique<CNavRadioGroup>(14, &window,
                                             std::initializer_list<CNavRadioButton*>{
                                                 apButtons[0].get(), apButtons[1].get(), apButtons[2].get()});
        pGroup->Layout({0, 0, 400, 60});
        pGroup->Activate(true);
        window.Update();
    }

    kit::CNavTestResources resources;
    kit::CNavRecordingHost host;
    kit::CNavTestWindow window{host};
    std::vector<std::unique_ptr<CNavImage>> apImages;
    std::vector<std::unique_ptr<CNavAnimation>> apAnimations;
    std::vector<std::unique_ptr<CNavRadioButton>> apButtons;
    std::unique_ptr<CNavRadioGroup> pGroup;
};

TEST_F(NavRadioGroup, IsHitAsAWholeAndRemembersTheChildHit)
{
    EXPECT_EQ(pGroup->GetID(), 14);
    EXPECT_EQ(pGroup->Placement().iWidth, 60);
    EXPECT_EQ(pGroup->HitTest({25, 5}), pGroup.get());
    EXPECT_EQ(pGroup->HitChild(), apButtons[1].get());
    EXPECT_EQ(pGroup->HitTest({65, 5}), nullptr);
    EXPECT_EQ(pGroup->HitChild(), apButtons[1].get());
}

TEST_F(NavRadioGroup, AReleaseSelectsTheButtonDeselectsTheOldOneFiresAndRedraws)
{
    pGroup->Select(0);
    EXPECT_TRUE(apButtons[0]->IsSelected());
    EXPECT_TRUE(host.aSamples.empty());
    ASSERT_EQ(pGroup->HitTest({45, 5}), pGroup.get());
    pGroup->OnLButtonDown(0, 45, 5);
    EXPECT_EQ(window.pActive, pGroup.get());
    EXPECT_TRUE(apButtons[2]->IsPressed());
    host.aSamples.clear();
    pGroup->OnLButtonUp(0, 45, 5);
    EXPECT_EQ(window.Presses(), (std::vector<int16_t>{18}));
    EXPECT_FALSE(apButtons[0]->IsSelected());
    EXPECT_TRUE(apButtons[2]->IsSelected());
    EXPECT_EQ(pGroup->SelectedChild(), apButtons[2].get());
    EXPECT_EQ(window.pActive, nullptr);
    // The released button unhighlights (its one hover frame), then the group is redrawn at once: every button
    // with its new image.
    ASSERT_EQ(host.aSamples.size(), 4u);
    EXPECT_EQ(host.aSamples[1].colour.r, 100);
    EXPECT_EQ(host.aSamples[2].colour.r, 101);
    EXPECT_EQ(host.aSamples[3].colour.r, 202);
    // Releasing on the selected one again fires but selects nothing new and redraws nothing (a selected
    // button plays no hover frames).
    host.aSamples.clear();
    pGroup->OnLButtonDown(0, 45, 5);
    pGroup->OnLButtonUp(0, 45, 5);
    EXPECT_EQ(window.Presses().size(), 2u);
    EXPECT_TRUE(host.aSamples.empty());
    pGroup->Select(2);
    pGroup->Select(7);
    EXPECT_EQ(pGroup->SelectedChild(), apButtons[2].get());
}

TEST_F(NavRadioGroup, ForwardsMovesAndHighlightsToTheHitChild)
{
    pGroup->OnMouseMove(0, 5, 5);
    pGroup->Highlight();
    EXPECT_FALSE(apButtons[0]->IsHighlighted());
    pGroup->HitTest({5, 5});
    pGroup->Highlight();
    EXPECT_TRUE(apButtons[0]->IsHighlighted());
    pGroup->Unhighlight();
    EXPECT_FALSE(apButtons[0]->IsHighlighted());
}

} // namespace
} // namespace Quillomere
