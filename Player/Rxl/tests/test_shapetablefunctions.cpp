// RXL's functions over an object's bends, textures, image map, collision cubes and initial records, in the
// headless engine.
#include "Rxl/tests/engineworld.h"

#include <utility>

namespace Quillomere::Test
{
namespace
{

using ShapeTableFunctions = RxlEngineWorld;

// A table of count entries from 6 (the data after the chunk head starts at 4: the count first).
ByteVector Table(uint16_t count, uint32_t entryBytes)
{
    // Entry n, counted from 0, starts at 2 + n x entryBytes. Table(2, 48) is 98 bytes long with
    // its second entry at 50.
    ByteVector v(2 + count * entryBytes, 0);
    StoreU16(v.data(), count);
    return v;
}

// Three variable texture entries of 28, 20 and 20 bytes with the images 11, 22 and 33 (initial 1, 2, 3).
ByteVector VariableTextures()
{
    ByteVector v(4 + 28 + 20 + 20, 0);
    StoreU16(v.data(), 3);
    // Each start is the one before plus that entry's length: 4 + 28 = 32, 32 + 20 = 52, and the
    // last entry ends at 72. Since the lengths differ, entry 3 cannot be found by multiplying.
    const uint32_t starts[] = {4, 32, 52};
    StoreU16(v.data() + starts[0] + 2, 1);
    for (int i = 0; i < 3; ++i)
    {
        uint8_t* e = v.data() + starts[i];
        // The current image at 4 and the initial one at 6 differ, so timgref and itimgref cannot
        // be mistaken for each other: entry 3 gives 33 and 3.
        StoreI16(e + 4, static_cast<int16_t>(11 * (i + 1)));
        StoreI16(e + 6, static_cast<int16_t>(i + 1));
        StoreU16(e + 8, static_cast<uint16_t>(40 + i));
        StoreU16(e + 12, 0x180);
    }
    return v;
}

TEST_F(ShapeTableFunctions, TableEntriesAreFoundByNumberAndOthersAreNull)
{
    WorldBuilder wb;
    wb.Add(1, 0, "shaped");
    ByteVector bends = Table(1, 18);
    // An angle with 65536 to the full turn: 0xC000 is -16384 as a signed word, and -16384 x 360 /
    // 65536 = -90.
    StoreU16(bends.data() + 2, 0xC000);
    StoreU16(bends.data() + 2 + 14, 9);
    wb.Sub(1, 16, bends);
    ByteVector cubes = Table(2, 48);
    // Only the second cube is filled, with its current size at 0 and its initial size 24 bytes on,
    // so cxsize(#1, 2) gives 700 and icxsize(#1, 2) gives 600.
    StoreI32(cubes.data() + 2 + 48, 700);
    StoreI32(cubes.data() + 2 + 48 + 24, 600);
    wb.Sub(1, 20, cubes);
    ByteVector map = Table(2, 2);
    // Image map entries count from 0, unlike bends, cubes and textures, which count from 1. The -7
    // reads as -1, the same as a number outside the map.
    StoreI16(map.data() + 2, 5);
    StoreI16(map.data() + 4, -7);
    wb.Sub(1, 28, map);
    wb.Sub(1, 32, VariableTextures());
    // Object 2 carries its textures in the other layout, with the image at 2 and the scale at 16,
    // and the same functions must read both.
    ByteVector fixed = Table(1, 26);
    StoreI16(fixed.data() + 2 + 2, 44);
    StoreU16(fixed.data() + 2 + 16, 0x200);
    wb.Add(2, 0, "fixed textures");
    wb.Sub(2, 26, fixed);
    wb.Add(3, 0, "runner");
    static constexpr std::pair<const char*, int32_t> kCases[] = {
        {"xbend(1, #1)", -90},    {"xbend(0, #1)", 0},    {"xbend(2, #1)", 0},
        {"lbend(1, #1)", 9},      {"cxsize(#1, 2)", 700}, {"icxsize(#1, 2)", 600},
        {"cxsize(#1, 3)", 0},     {"cxsize(#99, 1)", 0},  {"timg(#1, 0)", 5},
        {"timg(#1, 1)", -1},      {"timg(#1, -1)", -1},   {"timg(#1, 2)", -1},
        {"numtxrs(#1)", 3},       {"timgref(#1, 3)", 33}, {"timgref(#1, 2)", 22},
        {"itimgref(#1, 3)", 3},   {"tpsize(#1, 2)", 41},  {"txscale(#1, 1)", 0x180},
        {"itxscale(#1, 1)", 256}, {"itxoff(#1, 1)", 0},   {"timgref(#1, 4)", 0},
        {"numtxrs(#2)", 1},       {"timgref(#2, 1)", 44}, {"itxscale(#2, 1)", 0x200},
        {"timgref(#2, 2)", 0},    {"numtxrs(#99)", 0},    {"ixpos(#1)", 0},
    };
    std::string program;
    // Case i stores its result in counter i, so the table must stay shorter than 63 entries:
    // counter 63 marks the end of the program.
    for (size_t i = 0; i < std::size(kCases); ++i)
        program += "counter(" + std::to_string(i) + ") = " + kCases[i].first + ";";
    // Neither object has point pairs, so these calls have nothing to launch along. Counter 63 is
    // set after them and shows that the program went on.
    wb.Program(3, Compiled(program + "fire(#1, #2, 0); fire(#1, #2, 1); counter(63) = 1; stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(Counter(static_cast<int>(i)), kCases[i].second) << kCases[i].first;
    EXPECT_EQ(Counter(63), 1);
}

TEST_F(ShapeTableFunctions, NullCubeReferencesStoreNothingAndTheDetailSettingIsACell)
{
    WorldBuilder wb;
    wb.Add(1, 0, "textured");
    wb.Sub(1, 32, VariableTextures());
    wb.Add(2, 0, "runner");
    // Counter 0 is set after the assignment to the missing cube, so it stays 0 if that assignment
    // stops the program.
    wb.Program(2,
               Compiled("cxsize(#1, 1) = 5; counter(0) = 1; tdetail = 3; counter(1) = tdetail; stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    // cxsize of an object without cubes is a null reference: the assignment stores nothing and goes on.
    EXPECT_EQ(Counter(0), 1);
    EXPECT_EQ(Counter(1), 3);
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

TEST_F(ShapeTableFunctions, FireLaunchesTheProjectileAlongTheShootersNumberedPointPair)
{
    WorldBuilder wb;
    ShapeSpec shape;
    // In the shooter's size 8192 comes to 512 and 4096 to 256, which gives the ends of the second
    // pair.
    shape.points = {{0, 0, 0}, {8192, 0, 0}, {8192, 4096, 8192}};
    wb.Shape(shape);
    ObjectSpec& shooter = wb.Add(1, 0, "shooter");
    shooter.aiPosition[0] = 1000;
    shooter.aiPosition[2] = 2000;
    ByteVector pairs = Table(2, 4);
    // Pairs count from 1 and hold point indexes from 0: pair 1 is points 0 and 1, pair 2 is points
    // 1 and 2.
    StoreU16(pairs.data() + 2, 0);
    StoreU16(pairs.data() + 4, 1);
    StoreU16(pairs.data() + 6, 1);
    StoreU16(pairs.data() + 8, 2);
    wb.Sub(1, 12, pairs);
    wb.Add(2, 0, "projectile");
    wb.Sub(2, 22, ByteVector(248, 0));
    wb.Add(3, 0, "gunner");
    // Pair 0 and pair 3 do not exist; pair 2 runs from (512, 0, 0) to (512, 256, 512) of the shooter.
    wb.Program(3, Compiled("fire(#2, #1, 0); fire(#2, #1, 3); counter(0) = xpos(#2); fire(#2, #1, 2);"
                           "counter(1) = xpos(#2); counter(2) = zpos(#2); counter(3) = yextern(#2);"
                           "counter(4) = zextern(#2); counter(5) = fuel(#2); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    // The two refused calls leave x at 0. Then x is 1000 + 512 and z is 2000 + 0, the start of the
    // pair; 256 and 512 are its y and z extent, and the fuel is its length, the root of 256² +
    // 512², cut to 572.
    const int32_t expected[] = {0, 1512, 2000, 256, 512, 572};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Counter(i), expected[i]) << i;
}

} // namespace
} // namespace Quillomere::Test
