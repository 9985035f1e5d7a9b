// Windows and drawing: regions by the winding rule, window trees and their coordinates, visibility,
// invalidation and painting, the update lock, finding the window under a point, and drawing contexts that
// copy bitmaps and pictures 1:1 inside their clip.
#include "Controls/headlesshost.h"
#include "Controls/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quillomere
{
namespace
{

TEST(Region, FillsPolygonsByTheWindingRule)
{
    // A five-pointed star drawn in one stroke: its middle is wound twice, so it belongs to the region
    // (the even-odd rule would leave it out).
    const SvxPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
    const CvxRegion rgn = CvxRegion::FromPolygon(star);
    EXPECT_TRUE(rgn.Contains({50, 50}));
    EXPECT_TRUE(rgn.Contains({50, 10}));
    EXPECT_FALSE(rgn.Contains({5, 5}));
    EXPECT_FALSE(rgn.Contains({50, 85}));
    EXPECT_EQ(rgn.Bounds(), (SvxRect{2, 0, 97, 90}));
    // Pixels whose centres lie inside a triangle.
    const SvxPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    const CvxRegion tri = CvxRegion::FromPolygon(triangle);
    EXPECT_TRUE(tri.Contains({0, 0}));
    EXPECT_TRUE(tri.Contains({4, 4}));
    EXPECT_FALSE(tri.Contains({5, 5}));
    EXPECT_FALSE(tri.Contains({10, 0}));
    CvxRegion moved = tri;
    moved.Offset(100, 200);
    EXPECT_TRUE(moved.Contains({104, 204}));
    EXPECT_FALSE(moved.Contains({4, 4}));
    const SvxPoint line[] = {{0, 0}, {10, 10}};
    EXPECT_TRUE(CvxRegion::FromPolygon(line).IsEmpty());
    EXPECT_TRUE(CvxRegion::FromRect({0, 0, 5, 5}).Contains({4, 4}));
    EXPECT_FALSE(CvxRegion::FromRect({0, 0, 5, 5}).Contains({5, 4}));
}

class CvxPaintingWindow : public CvxWindow
{
public:
    using CvxWindow::CvxWindow;
    std::vector<SvxRect> aPaints;
    std::vector<uint32_t> aMessages;
    int32_t cDestroyed = 0;

protected:
    void OnPaint(CvxDC& dc) override { aPaints.push_back(dc.ClipBox()); }
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t) override
    {
        aMessages.push_back(uMessage);
        return intptr_t(wParam) + 1;
    }
    void OnDestroy() override { ++cDestroyed; }
};

TEST(Window, PlacesChildrenInTheirParentsClientArea)
{
    CvxHeadlessHost host;
    CvxPaintingWindow top(host), child(host), grandchild(host);
    top.Create(nullptr, {100, 50, 500, 150}, true);
    child.Create(&top, {10, 5, 110, 45}, true);
    grandchild.Create(&child, {1, 2, 11, 12}, true);
    EXPECT_EQ(child.WindowRect(), (SvxRect{110, 55, 210, 95}));
    EXPECT_EQ(grandchild.ClientToScreen({0, 0}), (SvxPoint{111, 57}));
    EXPECT_EQ(grandchild.ScreenToClient({111, 57}), (SvxPoint{0, 0}));
    EXPECT_EQ(child.ClientRect(), (SvxRect{0, 0, 100, 40}));
    EXPECT_EQ(child.Canvas().Size(), (SvxSize{100, 40}));
    top.Show(false);
    EXPECT_TRUE(grandchild.IsShown());
    EXPECT_FALSE(grandchild.IsWindowVisible());
    top.Show(true);
    EXPECT_TRUE(grandchild.IsWindowVisible());
    child.Move({20, 5, 70, 25});
    EXPECT_EQ(grandchild.WindowRect().left, 121);
    EXPECT_EQ(child.Canvas().Size(), (SvxSize{50, 20}));
    // Destroying a window destroys its children.
    top.Destroy();
    EXPECT_FALSE(grandchild.Exists());
    EXPECT_EQ(grandchild.cDestroyed, 1);
    EXPECT_TRUE(top.Children().empty());
    EXPECT_EQ(top.Send(0x400, 4), 0);
    EXPECT_TRUE(top.aMessages.empty());
}

// A window that notes when it is told it exists and of its sizes.
class CvxSizeLogWindow : public CvxWindow
{
public:
    using CvxWindow::CvxWindow;
    std::vector<SvxSize> aSizes;
    int32_t cCreated = 0;

protected:
    void OnCreate() override { ++cCreated; }
    void OnSize(SvxSize size) override { aSizes.push_back(size); }
};

TEST(Window, HearsOfItsCreationAndOfEveryNewSize)
{
    CvxHeadlessHost host;
    CvxSizeLogWindow window(host);
    window.Create(nullptr, {10, 10, 50, 30}, true);
    window.Move({20, 20, 60, 40}); // moved, not resized
    window.Move({20, 20, 80, 40});
    EXPECT_EQ(window.cCreated, 1);
    EXPECT_EQ(window.aSizes, (std::vector<SvxSize>{{40, 20}, {60, 20}}));
    EXPECT_TRUE(window.ToolTipTextAt({1, 1}).empty());
}

TEST(Window, RepaintsWhatWasInvalidatedOnceAndErasesWithItsBackground)
{
    CvxHeadlessHost host;
    CvxPaintingWindow window(host);
    window.Create(nullptr, {0, 0, 100, 50}, true);
    window.Update();
    ASSERT_EQ(window.aPaints.size(), 1u);
    window.Update();
    EXPECT_EQ(window.aPaints.size(), 1u);
    window.InvalidateRect({10, 10, 20, 20}, false);
    window.InvalidateRect({30, 5, 40, 15}, false);
    window.InvalidateRect({90, 40, 200, 200}, false);
    EXPECT_EQ(window.InvalidRect(), (SvxRect{10, 5, 100, 50}));
    window.SetBackground(SvxRGBA{9, 9, 9, 255});
    window.Canvas().Fill({});
    window.Update();
    EXPECT_EQ(window.aPaints.back(), (SvxRect{10, 5, 100, 50}));
    // Not asked to erase: the background stays off.
    EXPECT_EQ(window.Canvas().At(50, 20), (SvxRGBA{}));
    window.Invalidate(true);
    window.Update();
    EXPECT_EQ(window.Canvas().At(50, 20), (SvxRGBA{9, 9, 9, 255}));
    EXPECT_EQ(window.Send(0x8001, 41, 0), 42);
}

// A 4 x 2 bitmap of 8 bits (indices 0..7, bottom row first in the bytes) and one of 1 bit.
struct SvxBitmaps
{
    uint8_t ab8[2 * 4] = {4, 5, 6, 7, 0, 1, 2, 3};
    uint8_t ab1[2 * 4] = {0x50, 0, 0, 0, 0xA0, 0, 0, 0};
    SvxRgbQuad aColours[8] = {{0, 0, 10, 0}, {0, 0, 11, 0}, {0, 0, 12, 0}, {0, 0, 13, 0},
                              {0, 0, 14, 0}, {0, 0, 15, 0}, {0, 0, 16, 0}, {0, 0, 17, 0}};
    SvxDibView Eight() const { return {4, 2, 8, 4, ab8, 256, nullptr}; }
    SvxDibView One() const { return {4, 2, 1, 4, ab1, 2, nullptr}; }
};

TEST(DC, CopiesBitmapsOneToOneInsideTheClip)
{
    CvxCanvas canvas(6, 4, {1, 1, 1, 1});
    CvxDC dc(canvas);
    const SvxBitmaps bitmaps;
    dc.BlitDib({-1, 1}, bitmaps.Eight(), bitmaps.aColours);
    // The top row of the bitmap is its last in the bytes: 0 1 2 3; the first column falls off the canvas.
    EXPECT_EQ(canvas.At(0, 1), (SvxRGBA{11, 0, 0, 255}));
    EXPECT_EQ(canvas.At(2, 1), (SvxRGBA{13, 0, 0, 255}));
    EXPECT_EQ(canvas.At(0, 2), (SvxRGBA{15, 0, 0, 255}));
    EXPECT_EQ(canvas.At(3, 1), (SvxRGBA{1, 1, 1, 1}));
    dc.SelectClipRect({4, 0, 5, 4});
    dc.BlitDib({3, 0}, bitmaps.One(), bitmaps.aColours);
    EXPECT_EQ(dc.ClipBox(), (SvxRect{4, 0, 5, 4}));
    // Row from the top 1010, from the bottom 0101: x 1 of the top row is 0, of the next 1.
    EXPECT_EQ(canvas.At(4, 0), (SvxRGBA{10, 0, 0, 255}));
    EXPECT_EQ(canvas.At(4, 1), (SvxRGBA{11, 0, 0, 255}));
    EXPECT_EQ(canvas.At(3, 0), (SvxRGBA{1, 1, 1, 1}));
    EXPECT_EQ(canvas.At(5, 0), (SvxRGBA{1, 1, 1, 1}));
    // An index beyond the table draws black.
    dc.SelectNoClip();
    dc.BlitDib({0, 0}, bitmaps.Eight(), std::span(bitmaps.aColours, 2));
    EXPECT_EQ(canvas.At(3, 0), (SvxRGBA{0, 0, 0, 255}));
    EXPECT_EQ(canvas.At(1, 0), (SvxRGBA{11, 0, 0, 255}));
}

TEST(DC, CopiesPicturesOneToOneInsideTheClip)
{
    CvxCanvas canvas(4, 4, {1, 1, 1, 1}), picture(3, 3, {50, 60, 70, 0});
    picture.At(0, 0) = {9, 8, 7, 0};
    CvxDC dc(canvas);
    dc.SelectClipRect({0, 0, 3, 10});
    dc.BlitPicture({2, 2}, picture);
    EXPECT_EQ(canvas.At(2, 2), (SvxRGBA{9, 8, 7, 255}));
    EXPECT_EQ(canvas.At(3, 3), (SvxRGBA{1, 1, 1, 1}));
    EXPECT_EQ(canvas.At(2, 3), (SvxRGBA{50, 60, 70, 255}));
    EXPECT_EQ(canvas.At(1, 1), (SvxRGBA{1, 1, 1, 1}));
}

TEST(Window, DrawsOnlyInsideItsRegion)
{
    CvxHeadlessHost host;
    CvxWindow window(host);
    window.Create(nullptr, {0, 0, 10, 10}, true);
    const SvxPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    window.SetRegion(CvxRegion::FromPolygon(triangle));
    CvxDC dc = window.GetDC();
    dc.FillRect({0, 0, 10, 10}, {5, 5, 5, 255});
    EXPECT_EQ(window.Canvas().At(1, 1), (SvxRGBA{5, 5, 5, 255}));
    EXPECT_EQ(window.Canvas().At(8, 8), (SvxRGBA{}));
    EXPECT_TRUE(window.HoldsClientPoint({1, 1}));
    EXPECT_FALSE(window.HoldsClientPoint({8, 8}));
    window.SetRegion(std::nullopt);
    EXPECT_TRUE(window.HoldsClientPoint({8, 8}));
}

TEST(Window, TheUpdateLockDiscardsDrawingAndRepaintsItWhenLifted)
{
    CvxHeadlessHost host;
    CvxWindow window(host), child(host), other(host);
    window.Create(nullptr, {0, 0, 50, 50}, true);
    child.Create(&window, {10, 10, 30, 30}, true);
    other.Create(nullptr, {100, 0, 150, 50}, true);
    window.Update();
    child.Update();
    ASSERT_TRUE(host.LockWindowUpdate(&window));
    EXPECT_TRUE(host.LockWindowUpdate(&window));
    EXPECT_FALSE(host.LockWindowUpdate(&other));
    host.ClearDraws();
    CvxDC dc = child.GetDC();
    dc.FillRect({2, 3, 6, 8}, {7, 7, 7, 255});
    EXPECT_EQ(child.Canvas().At(2, 3), (SvxRGBA{}));
    EXPECT_TRUE(host.Draws().empty());
    EXPECT_TRUE(child.InvalidRect().IsEmpty());
    host.LockWindowUpdate(nullptr);
    EXPECT_EQ(child.InvalidRect(), (SvxRect{2, 3, 6, 8}));
    dc.FillRect({2, 3, 6, 8}, {7, 7, 7, 255});
    EXPECT_EQ(child.Canvas().At(2, 3), (SvxRGBA{7, 7, 7, 255}));
    ASSERT_EQ(host.Draws().size(), 1u);
    EXPECT_EQ(host.Draws()[0].pWindow, &child);
    // A window destroyed while locked lifts the lock.
    host.LockWindowUpdate(&other);
    other.Destroy();
    EXPECT_EQ(host.LockedWindow(), nullptr);
}

TEST(Window, TheHostFindsTheDeepestShownWindowUnderAPoint)
{
    CvxHeadlessHost host;
    CvxWindow back(host), front(host), child(host);
    back.Create(nullptr, {0, 0, 100, 100}, true);
    front.Create(nullptr, {50, 50, 150, 150}, true);
    child.Create(&back, {10, 10, 20, 20}, true);
    EXPECT_EQ(host.WindowFromPoint({15, 15}), &child);
    EXPECT_EQ(host.WindowFromPoint({60, 60}), &front);
    EXPECT_EQ(host.WindowFromPoint({200, 200}), nullptr);
    const SvxPoint triangle[] = {{0, 0}, {100, 0}, {0, 100}};
    front.SetRegion(CvxRegion::FromPolygon(triangle));
    EXPECT_EQ(host.WindowFromPoint({140, 140}), nullptr);
    EXPECT_EQ(host.WindowFromPoint({60, 60}), &front);
    front.Show(false);
    EXPECT_EQ(host.WindowFromPoint({60, 60}), &back);
    child.Show(false);
    EXPECT_EQ(host.WindowFromPoint({15, 15}), &back);
}

TEST(Window, MousePointsTravelAsSignedHalvesOfTheParameter)
{
    for (const SvxPoint pt :
         {SvxPoint{0, 0}, SvxPoint{-512, -512}, SvxPoint{32767, -32768}, SvxPoint{15, 400}})
        EXPECT_EQ(PointOfParam(PointParam(pt)), pt);
    EXPECT_EQ(PointParam({1, 2}), 0x00020001);
}

} // namespace
} // namespace Quillomere
