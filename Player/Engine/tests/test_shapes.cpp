// The shape table: shape blocks checked point by point, and the default shape.
#include "Engine/tests/world_fixture.h"

#include "Engine/files.h"
#include "Engine/shapes.h"

#include "support/files.h"

namespace Quillomere::Test
{
namespace
{

// The smallest whole shape, three points and one polygon over them. Tests copy it and change one
// part, so its polygon may name points 0 to 2 and nothing higher.
ShapeSpec Triangle()
{
    ShapeSpec shape;
    shape.strName = "tri";
    shape.points = {{0, 0, 0}, {16384, 0, 0}, {0, 16384, 0}};
    shape.polygons = {{{0, 1, 2}, 4}};
    return shape;
}

// Each case writes its chunks by hand, little-endian word by word, so the counts can disagree with
// the data that follows. A point list opens a new shape, which is why a second one moves the fault
// text on to "shape 1".
TEST(ShapeBlock, ChecksEveryListAgainstItsChunkAndItsPoints)
{
    struct Case
    {
        const char* pszName;
        void (*build)(BlockWriter&);
        // Matched as a substring of the error, so a case may give only the start of the message.
        const char* pszFault; // nullptr: whole
    };
    const Case cases[] = {
        {"two shapes",
         [](BlockWriter& b)
         {
             b.Chunk(kShapePoints, {1, 0, 1, 0, 1, 0, 1, 0, 2, 0, 3, 0});
             b.Chunk(kShapePolygons, {1, 0, 1, 4, 0, 0, 0, 0});
             b.Chunk(kShapePoints, {0, 0, 1, 0});
         },
         nullptr},
        {"a point past its list",
         [](BlockWriter& b) {
             // The count says 2, but the 8 bytes after the head hold a single point, so point 1
             // has no data.
             b.Chunk(kShapePoints, {2, 0, 1, 0, 1, 0, 1, 0, 2, 0, 3, 0});
         },
         "shape 0: point 1 runs past its point list"},
        {"frames of a point past its list",
         [](BlockWriter& b) {
             // The head's second word is 2 and the point's own word has its high bit set, yet only
             // one coordinate triple follows.
             b.Chunk(kShapePoints, {1, 0, 2, 0, 1, 0x80, 1, 0, 2, 0, 3, 0});
         },
         "shape 0: point 0 runs past"},
        {"a corner beyond the points",
         [](BlockWriter& b)
         {
             b.Chunk(kShapePoints, {0, 0, 1, 0});
             b.Chunk(kShapePoints, {1, 0, 1, 0, 1, 0, 1, 0, 2, 0, 3, 0});
             // The last word names point 1, while the shape's list holds one point, so 0 is the
             // only valid index.
             b.Chunk(kShapePolygons, {1, 0, 2, 4, 0, 0, 0, 0, 1, 0});
         },
         "shape 1: polygon 0 names point 1 of 1"},
        {"a polygon past its list",
         [](BlockWriter& b)
         {
             b.Chunk(kShapePoints, {0, 0, 1, 0});
             // Polygon 0 has no corners and uses up the 4 bytes after the count of 2, leaving
             // nothing for polygon 1.
             b.Chunk(kShapePolygons, {2, 0, 0, 4, 0, 0});
         },
         "shape 0: polygon 1 runs past"},
        {"facet references past their chunk",
         [](BlockWriter& b)
         {
             b.Chunk(kShapePoints, {0, 0, 1, 0});
             b.Chunk(kShapeFacetRefs, {9, 0, 1, 0});
         },
         "shape 0: its facet references"},
        {"a head too short",
         [](BlockWriter& b) {
             b.Chunk(kShapePoints, {0, 0});
         },
         "shorter than its 8-byte head"},
        {"no point list first",
         [](BlockWriter& b) {
             b.Chunk(kShapePolygons, {0, 0});
         },
         "is not a point list"},
    };
    for (const Case& c : cases)
    {
        BlockWriter block(kTagShapes, kOurBlockVersion);
        c.build(block);
        block.End();
        std::string strError;
        bool bOk = CheckShapeBlock(block.Bytes().data(), block.Size(), strError);
        if (!c.pszFault)
            EXPECT_TRUE(bOk) << c.pszName << ": " << strError;
        else
        {
            EXPECT_FALSE(bOk) << c.pszName;
            EXPECT_NE(strError.find(c.pszFault), std::string::npos) << c.pszName << ": " << strError;
        }
    }
}

class ShapeTable : public ::testing::Test
{
protected:
    ShapeTable() : temp("tembrax-shapes"), state(64 * 1024 * 1024) {}
    // Returns void because the ASSERT macros leave the function they stand in with a plain return.
    void Open(WorldBuilder& wb)
    {
        std::string strError;
        ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
        ASSERT_EQ(OpenWorld(state, temp.Path()), kEngineOk) << state.strError;
    }
    CvxTempFolder temp;
    EngineState state;
};

// Shape 1 gets a fourth point so that the two shapes can be told apart by their point counts, 3 +
// n.
TEST_F(ShapeTable, HoldsEachShapesListsByNumber)
{
    WorldBuilder wb;
    wb.Shape(Triangle());
    ShapeSpec second = Triangle();
    second.points.push_back({1, 2, 3});
    wb.Shape(second);
    Open(wb);
    for (int32_t n : {0, 1})
    {
        ASSERT_NE(ShapePoints(state, n), kNullAddr) << n;
        // The address is that of the chunk head, so the type is read at 0 and the count at 4,
        // behind type and length.
        EXPECT_EQ(LoadU16(state.arena.Host(ShapePoints(state, n)) + 4), 3 + n);
        EXPECT_EQ(LoadI16(state.arena.Host(ShapePolygons(state, n))), kShapePolygons);
        EXPECT_EQ(ShapeFacetRefs(state, n), kNullAddr);
    }
    // One past the last shape, far past it, and just below -1, the number that stands for the
    // default.
    EXPECT_EQ(ShapePoints(state, 2), kNullAddr);
    EXPECT_EQ(ShapePoints(state, 5001), kNullAddr);
    EXPECT_EQ(ShapePoints(state, -2), kNullAddr);
    // The default: the block's first chunk as a point list, without facet tables.
    EXPECT_EQ(ShapePoints(state, -1), ShapePoints(state, 0));
    EXPECT_EQ(ShapePolygons(state, -1), kNullAddr);
    // Under EngineFlags 0x4000 the built-in shape is the default.
    state.uEngineFlags |= kEngineFlagDefaultShape;
    // The flag was set after the world was opened, so the table is built again before the default
    // is looked up.
    ASSERT_EQ(BuildShapeTable(state), kEngineOk);
    EXPECT_NE(ShapePoints(state, -1), ShapePoints(state, 0));
    EXPECT_EQ(LoadU16(state.arena.Host(ShapePoints(state, -1)) + 4), 8);
    EXPECT_EQ(LoadU16(state.arena.Host(ShapePolygons(state, -1)) + 4), 6);
    CloseWorld(state);
    EXPECT_EQ(ShapePoints(state, 0), kNullAddr);
}

TEST_F(ShapeTable, AWorldWithoutShapesGetsTheBuiltInCube)
{
    WorldBuilder wb;
    Open(wb);
    ASSERT_NE(ShapePoints(state, -1), kNullAddr);
    EXPECT_EQ(LoadU16(state.arena.Host(ShapePoints(state, -1)) + 4), 8);
    EXPECT_EQ(ShapePoints(state, 0), kNullAddr);
    std::string strError;
    ArenaBlock block;
    // The built-in shape has to pass the same check as a block read from a world.
    ASSERT_TRUE(state.arena.Find(state.views.defaultShapes, block));
    EXPECT_TRUE(CheckShapeBlock(state.arena.Host(block.addr), state.views.cbDefaultShapes, strError))
        << strError;
}

TEST_F(ShapeTable, ADamagedShapeBlockRefusesTheWorld)
{
    WorldBuilder wb;
    ShapeSpec bad = Triangle();
    // Corner 7 of a three-point shape. WriteSet still writes it, so the refusal comes from
    // OpenWorld, whose error puts the file name before the checker's message.
    bad.polygons = {{{0, 1, 7}, 4}};
    wb.Shape(bad);
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    EXPECT_EQ(OpenWorld(state, temp.Path()), kEngineBadBlock);
    EXPECT_NE(state.strError.find("SHAPES.SHP: shape 0: polygon 0 names point 7 of 3"), std::string::npos)
        << state.strError;
}

} // namespace
} // namespace Quillomere::Test
