// Drawing: a fixture dialog drawn into the frame buffer against its golden picture, frames, text layout and
// scaled images.
#include "Dialogs/tests/dialog_fixture.h"

#include "support/png.h"

#include <fstream>
#include <sstream>

namespace Quillomere::Test
{
namespace
{

// The palette of the pictures: the first 16 entries a small set of greys and colours, then the system
// colours 16 + n as the bench maps them.
std::vector<Rgb> Palette()
{
    // Every entry starts as magenta, so an index with no colour set below still shows in the
    // picture. System colour 19, for example, is entry 35 and stays magenta.
    std::vector<Rgb> palette(256, Rgb{255, 0, 255});
    // Entries 0 and 1 are the same black. They look alike in a viewer, yet a pixel that changes
    // from one to the other still fails the golden comparison, because the file stores indices and
    // not colours.
    const Rgb base[16] = {{0, 0, 0},       {0, 0, 0},     {0, 0, 128},   {0, 128, 0},
                          {0, 128, 128},   {128, 0, 0},   {128, 0, 128}, {192, 192, 192},
                          {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                          {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    for (int32_t i = 0; i < 16; ++i)
        palette[i] = base[i];
    auto sys = [&](int32_t n, Rgb c) { palette[16 + n] = c; };
    sys(0, {160, 160, 160});
    sys(1, {255, 255, 255});
    sys(2, {64, 64, 64});
    sys(3, {64, 64, 64});
    sys(4, {255, 255, 255});
    sys(5, {255, 255, 255});
    sys(6, {128, 128, 128});
    sys(7, {0, 0, 0});
    sys(8, {128, 128, 128});
    sys(9, {224, 224, 224});
    sys(10, {0, 0, 0});
    sys(11, {255, 255, 255});
    sys(12, {0, 0, 0});
    sys(13, {224, 224, 224});
    sys(14, {128, 128, 128});
    sys(35, {0, 0, 160});
    sys(39, {255, 255, 192});
    sys(40, {192, 0, 0});
    return palette;
}

// Cuts the driver's working buffer into rows of Width() bytes and encodes them as a PNG. The rows
// must follow one another without padding, as row y is taken from offset y * Width().
Bytes PngOfDisplay(const MemoryDisplayDriver& driver)
{
    std::vector<Bytes> rows;
    for (int32_t y = 0; y < driver.Height(); ++y)
        rows.emplace_back(driver.Working().begin() + y * driver.Width(),
                          driver.Working().begin() + (y + 1) * driver.Width());
    // The 8 and 3 are PNG's bit depth and its indexed colour type: each byte of a row is an index
    // into the palette passed last.
    return BuildPng(static_cast<uint32_t>(driver.Width()), static_cast<uint32_t>(driver.Height()), 8, 3, rows,
                    Palette());
}

// The items with flag bit 0x8000 (2, 3, 5, 6, 10 and 11) are the ones the test expects to have
// regions, so changing that bit here means changing the expected list too. Items 7 and 9 share one
// rectangle and one value but differ in their on value, as do the two items 5 and 6 above them.
const char* const kFixture = R"(
dialog FIXTURE type=1 x=-32768 y=-32768 w=300 h=180 flags=0x1000 ink=256 paper=7
  item 1 type=5 x=8 y=14 w=140 h=70 flags=0x40000 border=2 paper=7 ink=1 text="&Options"
  item 2 type=7 parent=1 x=8 y=10 w=-8 h=16 flags=0x9000 paper=7 ink=1 text="&Sound" value=1 on=1 off=0
  item 3 type=7 parent=1 x=8 y=32 w=-8 h=16 flags=0x9000 paper=7 ink=1 text="&Music" value=0 on=1 off=0
  item 4 type=5 x=156 y=14 w=-8 h=70 flags=0x800 border=3 paper=15 ink=2 text="Bevel"
  item 5 type=27 x=8 y=92 w=70 h=18 flags=0x8000 paper=7 ink=1 text="&Page 1" value=1 on=1
  item 6 type=27 x=80 y=92 w=70 h=18 flags=0x8000 paper=7 ink=1 text="P&age 2" value=1 on=2
  item 7 type=26 x=8 y=108 w=-8 h=36 flags=0x1000 paper=15 ink=1 value=1 on=1
  item 8 type=6 parent=7 x=4 y=0 w=-4 h=0 flags=0x100000 paper=0 ink=1 text="Line one\rLine && two"
  item 9 type=26 x=8 y=108 w=-8 h=36 flags=0x1000 paper=12 ink=1 value=1 on=2
  item 10 type=6 x=20 y=-26 w=70 h=16 flags=0x9840 paper=7 ink=1 text="OK" answer=0x58000001
  item 11 type=6 x=-90 y=-26 w=70 h=16 flags=0x98C0 paper=7 ink=1 text="&Cancel" answer=0x58000002
  item 12 type=6 x=110 y=-26 w=70 h=16 flags=0x2800 paper=0 ink=1
end
)";

// Draws the fixture once and checks it in two ways: the pixels against a stored PNG, then the
// layout numbers and regions held in the open dialog's entry. A picture mismatch is a non-fatal
// failure, so the layout checks still run after it.
TEST(DialogPicture, FixtureDialogMatchesItsGoldenPictureAndItsRegionsItsLayout)
{
    ResourceBlock block = BlockOfText(kFixture);
    DialogBench bench;
    int32_t iDialog = bench.system.OpenDialogRecord(block, 256);
    ASSERT_EQ(iDialog, 1);
    bench.system.DrawDialog(iDialog);

    Bytes png = PngOfDisplay(bench.driver);
    const char* pszGolden = "tests/golden/fixture_dialog.png";
    // Setting the variable to any value, even an empty one, rewrites the golden file from this
    // run. The comparison below then reads back what was just written, so such a run tests only
    // the regions and the layout. The stream is a temporary that closes at the end of the
    // statement, before the file is opened for reading. The path is relative, so the working
    // directory matters.
    if (std::getenv("NIVREL_UPDATE_GOLDEN"))
        std::ofstream(pszGolden, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ifstream in(pszGolden, std::ios::binary);
    ASSERT_TRUE(in) << pszGolden;
    std::ostringstream golden;
    golden << in.rdbuf();
    std::string strActual(png.begin(), png.end());
    // Whole files are compared, byte for byte, so a change in how the PNG is encoded fails here as
    // well as a change in the drawing.
    if (golden.str() != strActual)
    {
        std::ofstream("fixture_dialog.actual.png", std::ios::binary) << strActual;
        ADD_FAILURE() << "the drawn dialog differs from " << pszGolden << "; see fixture_dialog.actual.png";
    }

    // The root is centred on the 320 x 200 display; each item that takes the focus has one region, its
    // rectangle as laid out.
    const OpenDialog& entry = *bench.system.Entry(iDialog);
    // The root is 300 x 180 and its edges are inclusive: from 9, 9 it reaches 308 on the right and
    // 188 at the bottom. The sums at the end of the test build on these numbers.
    EXPECT_EQ(entry.states[0].left, 9);
    EXPECT_EQ(entry.states[0].top, 9);
    std::vector<int32_t> withRegions;
    for (int32_t i = 0; i < static_cast<int32_t>(entry.states.size()); ++i)
    {
        const ItemState& s = entry.states[i];
        if (s.cRegions == 0)
            continue;
        withRegions.push_back(i);
        // Fatal, because the next line uses iFirstRegion as an index and compares that one region
        // with the item's rectangle.
        ASSERT_EQ(s.cRegions, 1);
        const ItemRegion& r = entry.regions[s.iFirstRegion];
        EXPECT_EQ((std::vector<int16_t>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int16_t>{s.left, s.top, s.right, s.bottom}))
            << "item " << i;
    }
    // Indices count from the root as 0, so the list also shows that the root itself has no region.
    EXPECT_EQ(withRegions, (std::vector<int32_t>{2, 3, 5, 6, 10, 11}));
    // Item 10 lies 20 in from the root's left, 26 up from its bottom edge.
    EXPECT_EQ(entry.states[10].left, 9 + 20);
    // A negative y counts back from the root's inclusive bottom edge: 9 + 179 = 188, less 26 gives
    // 162.
    EXPECT_EQ(entry.states[10].top, 9 + 179 - 26);
    // Right edges are inclusive too, so an item 70 wide that starts at 29 ends at 98.
    EXPECT_EQ(entry.states[10].right, 9 + 20 + 69);
}

// Runs the text routines against a surface that records calls instead of drawing pixels, so
// strings and positions can be checked exactly. Cells are 6 x 8, and a box from 0 to 59 holds ten
// characters. The 13-character line loses its first three when right aligned, and "abcd", 24
// pixels wide, is centred at (60 - 24) / 2 = 18.
TEST(TextLayout, MnemonicsAlignmentAndClipping)
{
    struct Case
    {
        const char* pszWhat;
        uint32_t uFlags;
        std::string strText;
        int16_t right;
        std::vector<std::string> lines;
        int32_t x0;
    };
    const std::string long300(300, 'x');
    const Case cases[] = {
        {"double ampersand", 0x100000, "A&&B", 99, {"A&B"}, 0},
        {"mnemonic letter", 0x100000, "&File", 99, {"File"}, 0},
        {"300 characters in 10 columns", 0x100000, long300, 59, {std::string(10, 'x')}, 0},
        {"right aligned line longer than the box shows its end",
         0x200000,
         "0123456789abc",
         59,
         {"3456789abc"},
         0},
        {"centred short line", 0, "abcd", 59, {"abcd"}, 18},
        {"two lines", 0x100000, "one\rtwo", 99, {"one", "two"}, 0},
    };
    for (const Case& c : cases)
    {
        RecordingSurface surface;
        DialogSystem system;
        system.pSurface = &surface;
        ItemBox box{0, 0, c.right, 40, 1, 0, c.uFlags};
        DrawTextInBox(system, box, c.strText.c_str(), 0);
        // Fatal, since the checks below index texts by the expected line count.
        ASSERT_EQ(surface.texts.size(), c.lines.size()) << c.pszWhat;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(surface.texts[i].str, c.lines[i]) << c.pszWhat;
        EXPECT_EQ(surface.texts[0].x, c.x0) << c.pszWhat;
        if (c.lines.size() == 2)
            EXPECT_EQ(surface.texts[1].y - surface.texts[0].y, 9) << "lines are a cell and a pixel apart";
    }
    // A single ampersand at the end shows nothing but underlines the cell after the text.
    RecordingSurface surface;
    DialogSystem system;
    system.pSurface = &surface;
    // The result counts shown characters, here "a" and "b". The underline starts two cells in, at
    // 10 + 2 * 6 = 22, is one cell wide, and lies at 20 + 8 = 28, just below the text row.
    EXPECT_EQ(DrawMnemonicText(system, 10, 20, 0, 3, 1024, "ab&", true), 2);
    ASSERT_EQ(surface.rects.size(), 1u);
    EXPECT_EQ(surface.rects[0], (std::array<int32_t, 5>{22, 28, 27, 28, 3}));
    // A line too long for its left-aligned box turns right-aligned, keeping its end in view.
    RecordingSurface line;
    system.pSurface = &line;
    ItemBox box{0, 0, 59, 10, 1, 0, 0x100000};
    DrawTextLineInBox(system, box, "0123456789abc", 0);
    // The box is changed in the caller's hands: the left-aligned flag 0x100000 gives way to
    // 0x200000. Code that goes on using the same box sees the new alignment.
    EXPECT_EQ(box.uFlags, 0x200000u);
    ASSERT_EQ(line.texts.size(), 1u);
    EXPECT_EQ(line.texts[0].str, "3456789abc");
    EXPECT_EQ(line.texts[0].x, 0);
}

// LayoutEditCaption narrows the caller's box to the cells of the underscore run and returns 1, or
// returns 0 and leaves the box alone when there is no run. For the first case the run starts at 10
// + 7 * 6 = 52 and its three cells end at 69; the row is centred at 10 + (20 - 8) / 2 = 16.
TEST(TextLayout, EditCaptionPlacesTheFieldOverItsFirstUnderscoreRun)
{
    // 6 x 8 cells; the box is 20 high, so the caption's row starts at y 16. "&&" shows one character and the
    // single "&" none, so the run of "N&&a&me: ___ and __" starts at shown character 7.
    struct Case
    {
        const char* pszCaption;
        bool bDraw;
        int16_t iResult;
        ItemBox after;
    };
    const Case cases[] = {
        {"N&&a&me: ___ and __", false, 1, {52, 16, 69, 23, 1, 0, 0}},
        {"N&&a&me: ___ and __", true, 1, {52, 16, 69, 23, 1, 0, 0}}, // style 0 has no border to grow by
        {"No field here", true, 0, {10, 10, 200, 29, 1, 0, 0}},
        {"", false, 0, {10, 10, 200, 29, 1, 0, 0}},
        {"__", false, 1, {10, 16, 21, 23, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        RecordingSurface surface;
        DialogSystem system;
        system.pSurface = &surface;
        ItemBox box{10, 10, 200, 29, 1, 0, 0};
        EXPECT_EQ(LayoutEditCaption(system, box, c.pszCaption, 0, c.bDraw), c.iResult) << c.pszCaption;
        EXPECT_EQ((std::array<int32_t, 4>{box.left, box.top, box.right, box.bottom}),
                  (std::array<int32_t, 4>{c.after.left, c.after.top, c.after.right, c.after.bottom}))
            << c.pszCaption;
        // Two cases must record nothing: a pure layout call, and a drawing call whose caption has
        // no run. The caption's text is not drawn in the second case either.
        if (!c.bDraw || !c.iResult)
            EXPECT_TRUE(surface.texts.empty() && surface.rects.empty()) << c.pszCaption;
        else
        {
            ASSERT_EQ(surface.texts.size(), 1u);
            EXPECT_EQ(surface.texts[0].str, "N&ame: ___ and __");
            EXPECT_EQ(surface.texts[0].x, 10);
            EXPECT_EQ(surface.texts[0].y, 16);
        }
    }
    // A sunken field grows by its border of 3 and is drawn as a well around the run's cells.
    RecordingSurface surface;
    DialogSystem system;
    system.pSurface = &surface;
    // Mapping system colour n to 16 + n lets a recorded colour tell which system colour was asked
    // for, as in the 16 + 19 below.
    for (int32_t i = 0; i < 64; ++i)
        system.abSystemColours[i] = static_cast<uint8_t>(16 + i);
    ItemBox box{10, 10, 200, 29, 1, 7, 0x40000};
    EXPECT_EQ(LayoutEditCaption(system, box, "Name ____", 0, true), 1);
    // The run of "Name ____" starts at shown character 5, so its four cells span 10 + 30 = 40 to
    // 63. Growing by 3 gives 37 to 66 and 13 to 26, the well's outer edge, and the inset brings
    // the box back to the cells.
    EXPECT_EQ((std::array<int32_t, 4>{box.left, box.top, box.right, box.bottom}),
              (std::array<int32_t, 4>{40, 16, 63, 23}))
        << "drawing insets the grown box again";
    bool bWellTop = false;
    // The line may come anywhere among the recorded rectangles; the order of drawing is not
    // tested.
    for (const auto& r : surface.rects)
        bWellTop |= r == std::array<int32_t, 5>{37, 13, 66, 13, 16 + 19};
    EXPECT_TRUE(bWellTop) << "the well's top line lies three pixels above the text row";
}

// Checks the limit on the border width in real pixels, then the inset of each frame style through
// the box that DrawItemFrame changes.
TEST(Frames, BorderWidthIsBoundByHalfTheBoxAndStylesInsetTheBox)
{
    // A bevel frame of border 10 in a box 12 high draws six rings: the top six rows light, the rest dark.
    ResourceBlock block =
        BlockOfText("dialog D x=0 y=0 w=100 h=40 paper=0\n"
                    " item 1 type=5 x=10 y=10 w=40 h=12 flags=0x800 border=10 paper=15\nend\n");
    DialogBench bench;
    int32_t iDialog = bench.system.OpenDialogRecord(block, 256);
    bench.system.DrawDialog(iDialog);
    // The box covers rows 10 to 21, so a border of 10 is held to 12 / 2 = 6 and the halves meet
    // between rows 15 and 16. Column 30 is near the middle of the box, clear of the rings'
    // vertical sides.
    for (int32_t y = 10; y < 22; ++y)
        EXPECT_EQ(bench.Pixel(30, y), y < 16 ? 16 + 1 : 16 + 2) << "row " << y;

    struct Case
    {
        uint32_t uFlags;
        int16_t iResult;
        int16_t left;
    };
    // The last style has both bits, 0x800 and 0x1000, and insets by 3 as 0x1000 does alone; the
    // insets do not add up.
    const Case cases[] = {{0, 0, 10}, {0x40000, 1, 13}, {0x800, 1, 12}, {0x1000, 1, 13}, {0x1800, 1, 13}};
    for (const Case& c : cases)
    {
        RecordingSurface surface;
        DialogSystem system;
        system.pSurface = &surface;
        ItemBox box{10, 10, 50, 50, 1, 7, c.uFlags};
        EXPECT_EQ(DrawItemFrame(system, box), c.iResult) << std::hex << c.uFlags;
        EXPECT_EQ(box.left, c.left) << std::hex << c.uFlags;
        // The right edge must move in by as much as the left: an inset of 3 turns 10 and 50 into
        // 13 and 47.
        EXPECT_EQ(box.right, 50 - (c.left - 10)) << std::hex << c.uFlags;
    }
}

// A 4 x 2 image in a 40 x 40 box grows ten times to 40 x 20, which leaves 20 rows to share: it
// covers rows 10 to 29. The test takes the bounds of all recorded rectangles, one for each
// non-zero pixel.
TEST(Images, ScaledImageKeepsItsAspectAndIsCentred)
{
    RecordingSurface surface;
    DialogSystem system;
    system.pSurface = &surface;
    system.userSprites.resize(2);
    // The single 0 is the bottom right pixel. The bounds still reach column 39 through the row
    // above and row 29 through its neighbours, so leaving it out does not shrink them.
    system.userSprites[1] = {4, 2, 0, 0, {1, 2, 3, 4, 5, 6, 7, 0}};
    DrawSpriteScaled(system, 1, 0, 0, 39, 39);
    // These starting values lie outside the box, so the bounds check fails if nothing is drawn.
    int32_t l = 999, t = 999, r = -1, b = -1;
    for (const auto& rect : surface.rects)
    {
        l = std::min(l, rect[0]);
        t = std::min(t, rect[1]);
        r = std::max(r, rect[2]);
        b = std::max(b, rect[3]);
    }
    EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{0, 10, 39, 29}));
    EXPECT_EQ(surface.rects.size(), 7u) << "pixel 0 draws nothing";
    // Image 0, a negative image beyond the system block and a missing user image draw nothing.
    surface.rects.clear();
    // No system sprites are loaded into this system, and userSprites has two entries, so both -5
    // and 7 find no image.
    for (int32_t n : {0, -5, 7})
        DrawSpriteScaled(system, n, 0, 0, 39, 39);
    EXPECT_TRUE(surface.rects.empty());
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

// Negative numbers select system sprites, so image n is asked for as -n; the font lookups below
// return their pointers in the same negated form.
TEST(Images, SystemSpritesHoldTheDialogImagesAndArrowsFollowTheItemState)
{
    DialogBench bench;
    LoadSystemSprites(bench.system);
    for (int32_t n : {41, 42, 43, 44, 45, 46, 49, 50,  51,  52,  53,  54, 55,
                      56, 62, 63, 64, 65, 66, 67, 195, 196, 197, 198, 199})
    {
        // Reset for each image, so that a size left from the one before cannot satisfy the check.
        int16_t cx = 0, cy = 0;
        EXPECT_NE(GetSpriteSize(bench.system, -n, cx, cy), nullptr) << n;
        EXPECT_GT(cx * cy, 0) << n;
    }
    int16_t cx = 0, cy = 0;
    EXPECT_EQ(GetSpriteSize(bench.system, -200, cx, cy), nullptr);
    EXPECT_EQ(TextPointerForFont(bench.system, 0), -42) << "the 8-pixel font";
    EXPECT_EQ(CaretPointerForFont(bench.system, 0), -63);

    // A bar's arrows sit at its right edge, top and bottom; the normal up arrow has a white top-left.
    ItemBox box{20, 20, 39, 79, 1, 7, 0};
    // The box spans 20 to 39 across and 20 to 79 down. The samples at x 31 and y 71 are nine
    // pixels in from its inclusive right and bottom edges, which is where the arrows begin.
    DrawVerticalArrows(bench.system, box);
    EXPECT_EQ(bench.Pixel(31, 20), 15);
    EXPECT_EQ(bench.Pixel(31, 71), 15);
    EXPECT_EQ(bench.Pixel(39, 79), 8);
    EXPECT_EQ(bench.Pixel(30, 50), 0) << "nothing between the arrows";
}

} // namespace
} // namespace Quillomere::Test
