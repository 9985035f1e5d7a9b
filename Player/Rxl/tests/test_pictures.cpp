// Pictures and data files loaded by programs in the headless engine: the picture slots filled from PNG and
// JPEG files, a picture shown on the whole screen, and the quiet loaders of single data blocks.
#include "Rxl/tests/engineworld.h"

#include "Engine/pictures.h"
#include "Engine/world.h"
#include "support/png.h"

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>

namespace Quillomere::Test
{
namespace
{

// A w x h JPEG of one colour, made with libjpeg at full quality.
std::string JpegOfColour(int w, int h, const Rgb& colour)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long cb = 0;
    jpeg_mem_dest(&cinfo, &out, &cb);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(3 * static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        std::copy(colour.begin(), colour.end(), row.begin() + 3 * x);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), cb);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// A 3 x 2 PNG with a palette of its own: rows of indices 0 1 2 and 2 1 0.
std::string IndexedPng()
{
    const Bytes png =
        BuildPng(3, 2, 8, 3, {{0, 1, 2}, {2, 1, 0}}, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}});
    return std::string(png.begin(), png.end());
}

class Pictures : public RxlEngineWorld
{
protected:
    // A world whose palette has pure red at 7 and pure green at 9 (the rest black), running the program.
    void Run(const std::string& program)
    {
        WorldBuilder wb;
        wb.Colour(7, 255, 0, 0);
        wb.Colour(9, 0, 255, 0);
        wb.Colour(0, 0, 0, 0);
        wb.Add(1, 0, "pictures");
        wb.Program(1, Compiled(program + " stopc(me);"));
        Open(wb);
        engine.RunFrames(1);
    }
    const uint8_t* Slot(int n)
    {
        const EAddr at = engine.State().pictures.aSlots[static_cast<size_t>(n)];
        return at ? engine.State().arena.Host(at) : nullptr;
    }
};

TEST_F(Pictures, LoadpicFillsTheLowestFreeSlotFromPngAndJpeg)
{
    temp.Write("red.png", PngOfColour(4, 3, {250, 5, 0}));
    temp.Write("green.jpg", JpegOfColour(16, 8, {0, 255, 0}));
    temp.Write("own.png", IndexedPng());
    Run("counter(0) = loadpic(\"red.png\", 0, 0); counter(1) = loadpic(\"GREEN.JPG\", -5, 0);"
        "counter(2) = loadpic(\"own.png\", 0, 0); counter(3) = loadpic(\"green.jpg\", 1, 0);");
    EXPECT_EQ(Counter(0), 1);
    EXPECT_EQ(Counter(1), 2);
    EXPECT_EQ(Counter(2), 3); // slots 1 and 2 taken
    EXPECT_EQ(Counter(3), 1); // a given slot is loaded again
    // Slot 1 now holds the JPEG, mapped to the world's palette; slot 3 keeps the PNG's own palette.
    const uint8_t* green = Slot(0);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(LoadU16(green), 16);
    EXPECT_EQ(LoadU16(green + 2), 8);
    EXPECT_EQ(green[4], 9);
    EXPECT_EQ(green[4 + 16 * 8 - 1], 9);
    ASSERT_NE(Slot(1), nullptr);
    EXPECT_EQ(Slot(1)[4], 9);
    const uint8_t* own = Slot(2);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(own + 4, own + 10), (std::vector<uint8_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(own[10], 1);
    EXPECT_EQ(std::vector<uint8_t>(own + 11, own + 14), (std::vector<uint8_t>{10, 20, 30}));
    EXPECT_EQ(Slot(3), nullptr);
}

// Each failure answers -1 and leaves the slots as they were; the program goes on.
TEST_F(Pictures, LoadpicRefusesMissingDamagedAndOutsideFilesAndFullSlots)
{
    const std::string png = PngOfColour(2, 2, {250, 5, 0});
    temp.Write("red.png", png);
    temp.Write("cut.png", png.substr(0, png.size() / 2));
    temp.Write("text.png", "not a picture at all");
    std::string jpeg = JpegOfColour(8, 8, {0, 255, 0});
    temp.Write("cut.jpg", jpeg.substr(0, 40));
    Run("counter(0) = loadpic(\"missing.png\", 0, 0); counter(1) = loadpic(\"cut.png\", 0, 0);"
        "counter(2) = loadpic(\"text.png\", 0, 0); counter(3) = loadpic(\"cut.jpg\", 0, 0);"
        "counter(4) = loadpic(\"../red.png\", 0, 0); counter(5) = loadpic(\"red.png\", 33, 0);"
        "counter(6) = loadpic(\"/etc/passwd\", 0, 0); counter(7) = 1;");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Counter(i), -1) << i;
    EXPECT_EQ(Counter(7), 1);
    for (int i = 0; i < kPictureSlots; ++i)
        EXPECT_EQ(Slot(i), nullptr);

    // With every slot taken there is no lowest free one, but a given slot is still loaded.
    for (int i = 0; i < kPictureSlots; ++i)
        ASSERT_EQ(LoadPictureFromPath(engine.State(), temp.File("red.png"), i, 0), 0);
    engine.State().pictures.iBackground = 4;
    Run("counter(0) = loadpic(\"red.png\", 0, 0); counter(1) = loadpic(\"red.png\", 5, 0);");
    EXPECT_EQ(Counter(0), -1);
    EXPECT_EQ(Counter(1), 5);
    // The background showed the slot that was loaded again.
    EXPECT_EQ(engine.State().pictures.iBackground, -1);
}

TEST_F(Pictures, DisplayShowsAPictureOnTheWholeScreenThroughATemporaryFile)
{
    const std::string tempFolder = temp.File("tmp");
    std::filesystem::create_directories(tempFolder);
    engine.State().strTempFolder = tempFolder;
    temp.Write("own.png", IndexedPng());
    temp.Write("cut.png", IndexedPng().substr(0, 30));
    Run("counter(0) = display(\"missing.png\", 1); counter(1) = display(\"cut.png\", 1);"
        "counter(2) = display(\"../own.png\", 1); counter(3) = display(\"own.png\", 0);");
    EXPECT_EQ(Counter(0), -3);
    EXPECT_EQ(Counter(1), -3);
    EXPECT_EQ(Counter(2), -3);
    EXPECT_EQ(Counter(3), 0);
    // The frame that follows draws its view over the screen, so the picture is looked at straight after a
    // call of its own.
    const MemoryDisplayDriver& display = engine.Display();
    const int32_t cx = display.Width();
    EXPECT_EQ(DisplayPictureFile(engine.State(), temp.File("own.png"), false), 0);
    EXPECT_EQ(std::vector<uint8_t>(display.Presented().begin(), display.Presented().begin() + 3),
              (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(std::vector<uint8_t>(display.Presented().begin() + cx, display.Presented().begin() + cx + 3),
              (std::vector<uint8_t>{2, 1, 0}));
    // Without keep the screen keeps its palette; with it the picture's own is taken.
    EXPECT_EQ(display.Palette()[3 * 7], 255);
    EXPECT_EQ(DisplayPictureFile(engine.State(), temp.File("own.png"), true), 0);
    EXPECT_EQ(std::vector<uint8_t>(display.Palette().begin(), display.Palette().begin() + 6),
              (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
    EXPECT_FALSE(engine.State().bQuietLoad);
    EXPECT_TRUE(std::filesystem::is_empty(tempFolder));
}

TEST_F(Pictures, TheQuietLoadersReplaceOneBlockOfTheOpenWorld)
{
    WorldBuilder other;
    other.Colour(5, 1, 2, 3);
    other.Sprite(2, 2, {1, 2, 3, 4});
    other.Sprite(1, 1, {5});
    other.Message(1, "hello");
    const auto write = [&](const std::string& name, const ByteVector& bytes)
    { temp.Write(name, std::string(bytes.begin(), bytes.end())); };
    write("other.pal", other.PaletteBlock());
    write("other.spr", other.SpriteBlock());
    write("other.msg", other.MessageBlock());
    temp.Write("short.pal", "PALETTE");
    write("wrong.pal", other.MessageBlock());
    Run("counter(0) = loadpal(\"other.pal\"); counter(1) = loadimg(\"other.spr\", 1);"
        "counter(2) = loadmsg(\"other.msg\"); counter(3) = loadpal(\"missing.pal\");"
        "counter(4) = loadpal(\"short.pal\"); counter(5) = loadpal(\"wrong.pal\");"
        "counter(6) = loadsnd(\"../other.pal\"); counter(7) = loadfnt(\"other.pal\");"
        "counter(8) = loadrsc(\"missing.res\");");
    const std::vector<int32_t> expected{0,
                                        0,
                                        0,
                                        kEngineNoFile,
                                        kEngineBadBlock,
                                        kEngineBadBlock,
                                        kEngineNoFile,
                                        kEngineNoFile,
                                        kEngineNoFile};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Counter(static_cast<int>(i)), expected[i]) << i;
    const uint8_t* palette = engine.State().arena.Host(engine.State().cells.palette);
    EXPECT_EQ(std::vector<uint8_t>(palette + 15, palette + 18), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(engine.State().views.cImages, 2u);
    EXPECT_NE(engine.State().world.messages, kNullAddr);
}

} // namespace
} // namespace Quillomere::Test
