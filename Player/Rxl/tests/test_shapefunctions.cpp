// RXL's shape edits, containment and names in the headless engine: box points set per frame and the objects
// of the shape marked for drawing, facet attribute bytes, inside tests that follow a box's rotation, the
// names of objects, shapes, sounds and images through their maps, and the edition code.
#include "Rxl/tests/engineworld.h"

#include <string>

namespace Quillomere::Test
{
namespace
{

class ShapeFunctions : public RxlEngineWorld
{
protected:
    // The shape block: shape 0 with an animated box point (two frames), a plain box point and a point of
    // another kind, one polygon (id 42, attribute 5); shape 1 a plain point. Names: shape 0 "cube", sound 5
    // "bell", image 7 "tile".
    static ByteVector Shapes()
    {
        BlockWriter block(kTagShapes, kOurBlockVersion);
        ByteVector points;
        PutU16(points, 3);
        PutU16(points, 2);
        for (uint16_t word : {uint16_t{0x8001}, uint16_t{1}, uint16_t{2}})
        {
            PutU16(points, word);
            for (int i = 0; i < ((word & 0x8000) ? 6 : 3); ++i)
                PutI16(points, 100);
        }
        block.Chunk(kShapePoints, points);
        ByteVector polygons;
        PutU16(polygons, 1);
        polygons.insert(polygons.end(), {3, 5});
        PutU16(polygons, 42);
        for (uint16_t c : {0, 1, 2})
            PutU16(polygons, c);
        block.Chunk(kShapePolygons, polygons);
        ByteVector single;
        PutU16(single, 1);
        PutU16(single, 1);
        PutU16(single, 1);
        PutI16(single, 0);
        PutI16(single, 0);
        PutI16(single, 0);
        block.Chunk(kShapePoints, single);
        block.End();
        block.MarkSecondList();
        for (const auto& [type, id, name] :
             {std::tuple{kShapeNameShape, 0, "cube"}, std::tuple{kShapeNameSound, 5, "bell"},
              std::tuple{kShapeNameImage, 7, "tile"}})
        {
            ByteVector chunk;
            PutU16(chunk, static_cast<uint16_t>(id));
            PutText(chunk, name);
            block.Chunk(type, chunk);
        }
        block.End();
        return block.Bytes();
    }
    void OpenWithShapes(WorldBuilder& wb)
    {
        std::string strError;
        ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
        const ByteVector shapes = Shapes();
        ASSERT_TRUE(WriteFile(temp.File(kSetShapes), std::span<const uint8_t>(shapes)));
        ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
    }
    // The point triples of shape 0 as they stand.
    std::vector<int16_t> Triples()
    {
        const EAddr list = ShapePointsOf(0);
        const uint8_t* pb = engine.State().arena.Host(list);
        std::vector<int16_t> out;
        for (uint32_t off : {10u, 12u, 14u, 16u, 18u, 20u, 24u, 26u, 28u, 32u, 34u, 36u})
            out.push_back(LoadI16(pb + off));
        return out;
    }
    EAddr ShapePointsOf(int32_t n) { return rxl.ShapePoints(n); }
    std::string Text(int32_t address)
    {
        if (address == 0)
            return "(null)";
        return reinterpret_cast<const char*>(engine.State().arena.Host(static_cast<EAddr>(address)));
    }
};

TEST_F(ShapeFunctions, BoxPointsAreSetPerFrameInFractionsOfTheSize)
{
    WorldBuilder wb;
    ObjectSpec& o = wb.Add(1, 0, "shaped");
    o.aiSize[0] = 1024;
    o.aiSize[1] = 2048;
    o.aiSize[2] = 0;
    wb.Add(2, 0, "same shape");
    wb.Add(3, 0, "other shape").uObjectType = 1;
    wb.Program(
        1, Compiled("setppos(#1, 8, 2, 512, 512, 512); setppos(#1, 9, 1, -1024, 0, 5);"
                    "setppos(#1, 10, 1, 1, 1, 1); setppos(#1, 8, 0, 9, 9, 9); setppos(#1, 8, 3, 9, 9, 9);"
                    "setppos(#1, 7, 1, 9, 9, 9); setppos(#1, 11, 1, 9, 9, 9); setppos(#99, 8, 1, 9, 9, 9);"
                    "stopc(me);"));
    OpenWithShapes(wb);
    uint8_t* bytes = engine.State().arena.Host(engine.State().cells.objectBytes);
    bytes[1] = bytes[2] = bytes[3] = 0;
    engine.RunFrames(1);
    // (v x 16384 + 8192) / size per axis, 0 on an axis of size 0; frame 2 of the animated point; the plain
    // box point's only triple; the point of another kind and every call out of range change nothing.
    EXPECT_EQ(Triples(), (std::vector<int16_t>{100, 100, 100, 8200, 4100, 0, -16376, 4, 0, 100, 100, 100}));
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[3], 0);
}

TEST_F(ShapeFunctions, FacetAttributesAreFoundByIdInTheFirstPolygonList)
{
    WorldBuilder wb;
    wb.Add(1, 0, "runner");
    wb.Program(
        1,
        Compiled("counter(0) = facattr(0, 42); facattr(0, 42) = 77; counter(1) = facattr(0, 43);"
                 "counter(2) = facattr(5001, 42); counter(3) = facattr(1, 42); counter(4) = 1; stopc(me);"));
    OpenWithShapes(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 5);
    EXPECT_EQ((std::array{Counter(1), Counter(2), Counter(3), Counter(4)}), (std::array{0, 0, 0, 1}));
    EXPECT_EQ(engine.State().arena.Host(engine.State().views.shapeTable ? rxl.ShapePolygons(0) : 0)[7], 77);
}

TEST_F(ShapeFunctions, InsideFollowsTheBoxsRotation)
{
    // A long flat box along x from the origin; its twin turned a quarter about y; the centres of two small
    // objects, one on each side of the origin along z, and one just inside the flat box itself.
    WorldBuilder wb;
    for (uint16_t n : {1, 2})
    {
        ObjectSpec& box = wb.Add(n, kTopLevel);
        box.aiSize[0] = 1000;
        box.aiSize[1] = 100;
        box.aiSize[2] = 100;
    }
    ByteVector placement(26, 0);
    StoreU16(placement.data() + 2, 0x4000);
    wb.Sub(2, 3, placement);
    for (uint16_t n : {3, 4, 5})
    {
        ObjectSpec& o = wb.Add(n, kTopLevel);
        o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 20;
        o.aiPosition[0] = n == 5 ? 490 : 40;
        o.aiPosition[1] = 40;
        o.aiPosition[2] = n == 3 ? 490 : n == 4 ? -510 : 40;
    }
    wb.Add(6, 0, "runner");
    wb.Program(
        6,
        Compiled("counter(0) = inside?(#3, #1); counter(1) = inside?(#4, #1); counter(2) = inside?(#3, #2);"
                 "counter(3) = inside?(#4, #2); counter(4) = inside?(#1, #1); counter(5) = inside?(#5, #1);"
                 "counter(6) = (inside(#1) == #5); counter(7) = (inside(#2) == #3); counter(8) = (inside(#2) "
                 "== #4);"
                 "counter(9) = inside?(#99, #1); counter(10) = (inside(#99) == #0);"
                 "rpos(#2, 50, 50, -500, &counter(11), &counter(12), &counter(13)); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ((std::array{Counter(0), Counter(1)}), (std::array{0, 0})) << "outside the unturned box";
    // A quarter turn about y carries the box's x axis onto the world's -z, as the world-to-object conversion
    // agrees.
    EXPECT_EQ((std::array{Counter(2), Counter(3)}), (std::array{0, 1}));
    EXPECT_NEAR(Counter(11), 500, 1);
    EXPECT_EQ(Counter(12), 50);
    EXPECT_NEAR(Counter(13), 50, 1);
    EXPECT_EQ(Counter(4), 1) << "an object's centre lies in its own box";
    EXPECT_EQ(Counter(5), 1);
    EXPECT_EQ(Counter(6), -1) << "the first of the top-level chain inside, not the box itself";
    EXPECT_EQ((std::array{Counter(7), Counter(8)}), (std::array{0, -1}));
    EXPECT_EQ((std::array{Counter(9), Counter(10)}), (std::array{0, -1}));
}

TEST_F(ShapeFunctions, NamesComeFromTheBlocksThroughTheObjectsMaps)
{
    WorldBuilder wb;
    wb.Add(1, 0, "lamp");
    ByteVector sounds;
    PutU16(sounds, 2);
    PutU16(sounds, 9);
    PutU16(sounds, 5);
    wb.Sub(1, 29, sounds);
    ByteVector images;
    PutU16(images, 3);
    PutU16(images, 7);
    PutU16(images, 7);
    PutU16(images, 3);
    wb.Sub(1, 28, images);
    wb.Add(2, 0);
    OpenWithShapes(wb);
    using Build = std::function<void(RxlAssembler&)>;
    const std::pair<Build, const char*> cases[] = {
        {[](RxlAssembler& a) { a.Object(1).Op("objname"); }, "lamp"},
        {[](RxlAssembler& a) { a.Object(2).Op("objname"); }, "(null)"},
        {[](RxlAssembler& a) { a.Int(0).Op("shpname"); }, "cube"},
        {[](RxlAssembler& a) { a.Int(1).Op("shpname"); }, "(null)"},
        // Sound 2 of the map is sound 5; a number past the map names nothing; without a map it is kept.
        {[](RxlAssembler& a) { a.Object(1).Int(2).Op("sndname"); }, "bell"},
        {[](RxlAssembler& a) { a.Object(1).Int(1).Op("sndname"); }, "(null)"},
        {[](RxlAssembler& a) { a.Object(1).Int(3).Op("sndname"); }, "(null)"},
        {[](RxlAssembler& a) { a.Object(2).Int(5).Op("sndname"); }, "bell"},
        // Image map entries count from 1 to one below the count: entry 0 is never used.
        {[](RxlAssembler& a) { a.Object(1).Int(1).Op("imgname"); }, "tile"},
        {[](RxlAssembler& a) { a.Object(1).Int(0).Op("imgname"); }, "(null)"},
        {[](RxlAssembler& a) { a.Object(1).Int(3).Op("imgname"); }, "(null)"},
        {[](RxlAssembler& a) { a.Object(2).Int(7).Op("imgname"); }, "tile"},
        {[](RxlAssembler& a) { a.Op("product"); }, "NET"},
    };
    for (const auto& [build, expected] : cases)
    {
        const RxlValue v = Evaluate(build);
        EXPECT_EQ(v.type, RxlTypes::kString) << expected;
        EXPECT_EQ(Text(v.payload), expected);
    }
}

} // namespace
} // namespace Quillomere::Test
