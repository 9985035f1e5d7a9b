// RXL's placement, tree and colour functions in the headless engine: field references and their null forms,
// assignability decided from the object's state, world conversions, tree edits that reach the saved world,
// the nearest object and the colour tables.
#include "Rxl/tests/engineworld.h"

#include "Engine/Maths/transform.h"
#include "Engine/files.h"
#include "support/programs.h"

#include <utility>

namespace Quillomere::Test
{
namespace
{

using PlacementFunctions = RxlEngineWorld;

ByteVector Bytes(std::initializer_list<uint8_t> bytes)
{
    return ByteVector(bytes);
}

// Overwrites four bytes in place and never grows the vector, so the caller must size it to at
// least at + 4 first.
void PutI32(ByteVector& v, size_t at, int32_t value)
{
    StoreI32(v.data() + at, value);
}

// Sub-record 3 from its data after the 4-byte chunk head: angles x, y, z, initial angles, then the centre at
// 18, 22, 26 of the chunk.
ByteVector Placement(uint16_t x, uint16_t y, uint16_t z, Point3 centre)
{
    // 26 bytes plus the 4-byte chunk head make a 30-byte chunk, so the centre at 18, 22 and 26 of
    // the chunk sits at 14, 18 and 22 here.
    ByteVector v(26, 0);
    StoreU16(v.data() + 0, x);
    StoreU16(v.data() + 2, y);
    StoreU16(v.data() + 4, z);
    // A full turn is 65536, so 0x1000 is 22.5 degrees; ixrot reads it back as the whole number 22.
    // The other two initial angles stay zero.
    StoreU16(v.data() + 6, 0x1000);
    PutI32(v, 14, centre.x);
    PutI32(v, 18, centre.y);
    PutI32(v, 22, centre.z);
    return v;
}

TEST_F(PlacementFunctions, FieldsReadTheirRecordsAndMissingOnesReadZero)
{
    WorldBuilder wb;
    ObjectSpec& o = wb.Add(1, 0, "fields");
    o.aiPosition[0] = 11;
    o.aiPosition[1] = 22;
    o.aiPosition[2] = 33;
    o.aiSize[0] = 100;
    o.aiSize[1] = 200;
    o.aiSize[2] = 300;
    o.uObjectType = 5;
    // The names cross over: dflags reads iFlags and oflags reads iState. The two values differ so
    // that a swap would show.
    o.iFlags = 0x40;
    o.iState = 0x4000;
    wb.Sub(1, 3, Placement(0xC000, 0x4000, 0x2000, {7, 8, 9}));
    // Ten bytes of sub-record 4: visdis at 0 and invdis at 4 as 32-bit values, then replace at 8
    // as a 16-bit one.
    ByteVector detail(10, 0);
    PutI32(detail, 0, 500);
    PutI32(detail, 4, 9000);
    StoreU16(detail.data() + 8, 2);
    wb.Sub(1, 4, detail);
    wb.Add(2, 0, "bare");
    wb.Add(3, 0, "runner");
    // Order matters: the first nine fields come from the object's head, and those from index 9
    // (xrot) on come from sub-records 3 and 4. The check on the bare object relies on that split.
    // The 21 cases use counters 0 to 62.
    static constexpr std::pair<const char*, int32_t> kCases[] = {
        {"xpos", 11},       {"ypos", 22},     {"zpos", 33},   {"xsize", 100}, {"ysize", 200}, {"zsize", 300},
        {"oflags", 0x4000}, {"dflags", 0x40}, {"type", 5},    {"xrot", -90},  {"yrot", 90},   {"zrot", 45},
        {"ixrot", 22},      {"iyrot", 0},     {"izrot", 0},   {"xcent", 7},   {"ycent", 8},   {"zcent", 9},
        {"visdis", 500},    {"invdis", 9000}, {"replace", 2},
    };
    // Three counters a case: the object with the records, a missing object, an object without them.
    static_assert(3 * std::size(kCases) <= 64);
    std::string program;
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        // Case i owns counters 3i to 3i + 2. For xrot, i = 9, so counter 27 reads object 1,
        // counter 28 the missing object 99 and counter 29 the bare object 2.
        const std::string f = kCases[i].first;
        program += "counter(" + std::to_string(3 * i) + ") = " + f + "(#1);";
        program += "counter(" + std::to_string(3 * i + 1) + ") = " + f + "(#99);";
        program += "counter(" + std::to_string(3 * i + 2) + ") = " + f + "(#2);";
    }
    wb.Program(3, Compiled(program + "stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(kCases[i].first);
        EXPECT_EQ(Counter(static_cast<int>(3 * i)), kCases[i].second);
        EXPECT_EQ(Counter(static_cast<int>(3 * i + 1)), 0);
        // The bare object has a head but no placement or detail record.
        if (i >= 9)
        {
            EXPECT_EQ(Counter(static_cast<int>(3 * i + 2)), 0);
        }
    }
}

TEST_F(PlacementFunctions, AnglesAreStoredAsBinaryAnglesAndNullAnglesStoreNothing)
{
    WorldBuilder wb;
    wb.Add(1, 0, "turned");
    wb.Sub(1, 3, Placement(0, 0, 0, {}));
    wb.Add(2, 0, "runner");
    // An assignment is an expression with a value. Through the missing object 99 it yields 0, not
    // the 5 assigned, and counter(1) shows that the program carries on afterwards.
    wb.Program(2, Compiled("yrot(#1) = 90; zrot(#1) = -90; counter(0) = (xrot(#99) = 5); counter(1) = 1;"));
    Open(wb);
    engine.RunFrames(1);
    const EAddr placement = engine.State().SubRecord(1, 3);
    // The sub-record's address points at its 4-byte chunk head, so the y angle is at 4 + 2 and z
    // at 4 + 4. 90 degrees is 65536 / 4 = 16384, and -90 wraps to 65536 - 16384 = 0xC000.
    EXPECT_EQ(LoadU16(engine.State().arena.Host(placement) + 6), 16384);
    EXPECT_EQ(LoadU16(engine.State().arena.Host(placement) + 8), 0xC000);
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), 1);
}

TEST_F(PlacementFunctions, APositionBecomesAssignableWhenTheObjectIsMadeMovable)
{
    WorldBuilder wb;
    wb.Add(1, 0, "fixed");
    wb.Add(2, 0, "first try");
    // counter(0) is set only if the assignment lets the program go on. It stays 0 because object 1
    // is not movable yet when this program runs.
    wb.Program(2, Compiled("xpos(#1) = 5; counter(0) = 1;"));
    wb.Add(3, 0, "second try");
    wb.Program(3, Compiled("movable(#1, 1); xpos(#1) = 5; counter(1) = xpos(#1); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), 5);
    // The permission lives in the object's head flags, so movable must have set this bit for the
    // later assignment to work.
    EXPECT_EQ(LoadU32(Head(1) + ObjectHead::kFlags) & 0x20000000, 0x20000000u);
}

TEST_F(PlacementFunctions, WorldConversionsFollowTheParentChain)
{
    WorldBuilder wb;
    ObjectSpec& group = wb.Add(1, 0, "group");
    group.aiPosition[0] = 1000;
    group.aiPosition[1] = 2000;
    group.aiPosition[2] = 3000;
    wb.Sub(1, 3, Placement(0, 0x4000, 0, {}));
    // The position is relative to the parent, so the member lies 10 along the group's own z axis.
    wb.Add(2, 1, "member").aiPosition[2] = 10;
    wb.Add(3, 0, "runner");
    // Counters 6 to 8 are set to 1 first, so the zeros found later prove that apos writes to its
    // outputs for a missing object instead of leaving them alone.
    wb.Program(3, Compiled("apos(0, 0, 0, #2, &counter(0), &counter(1), &counter(2));"
                           "arot(#2, &counter(3), &counter(4), &counter(5));"
                           "counter(6) = 1; counter(7) = 1; counter(8) = 1;"
                           "apos(1, 2, 3, #99, &counter(6), &counter(7), &counter(8)); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    // The member's origin, 10 along the group's z axis turned a quarter about y, lies 10 along x or -x.
    EXPECT_EQ(std::abs(Counter(0) - 1000), 10);
    // y and z must match the group's exactly. Without the parent's rotation, the 10 would have
    // shown up in z as 3010.
    EXPECT_EQ(Counter(1), 2000);
    EXPECT_EQ(Counter(2), 3000);
    EXPECT_EQ(Counter(3), 0);
    // arot reports the group's quarter turn with the opposite sign to the yrot field, where 0x4000
    // reads as 90.
    EXPECT_EQ(Counter(4), -90);
    EXPECT_EQ(Counter(5), 0);
    EXPECT_EQ(Counter(6), 0);
    EXPECT_EQ(Counter(7), 0);
    EXPECT_EQ(Counter(8), 0);
}

TEST_F(PlacementFunctions, AdoptRebuildsTheTreeThatTheSavedWorldShows)
{
    WorldBuilder wb;
    wb.Add(1, 0, "parent").aiPosition[0] = 1000;
    wb.Add(2, 0, "child").aiPosition[0] = 1500;
    wb.Add(3, 2, "grandchild");
    wb.Add(4, 0, "runner");
    // The parent is the first argument and the child the second. Refused with -1 are a parent that
    // is the child's own descendant (3 under 2 under 1), an object adopting itself, a missing
    // parent and the null object as child.
    wb.Program(4,
               Compiled("counter(0) = adopt(#1, #2); counter(1) = (parent(#2) == #1);"
                        "counter(2) = xpos(#2); counter(3) = adopt(#3, #1); counter(4) = adopt(#1, #1);"
                        "counter(5) = adopt(#99, #1); counter(6) = adopt(#1, #0); counter(7) = numchild(#1);"
                        "stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 0);
    // A true comparison is -1 in RXL, so this means that the parent matched.
    EXPECT_EQ(Counter(1), -1);
    // Adoption rewrites the position relative to the new parent: 1500 - 1000 = 500.
    EXPECT_EQ(Counter(2), 500);
    EXPECT_EQ(Counter(3), -1);
    EXPECT_EQ(Counter(4), -1);
    EXPECT_EQ(Counter(5), -1);
    EXPECT_EQ(Counter(6), -1);
    // Only direct children count; the grandchild under object 2 is left out.
    EXPECT_EQ(Counter(7), 1);
    CvxTempFolder saved{"rxl-adopted"};
    ASSERT_EQ(SaveWorldAs(engine.State(), saved.Path()), 0) << engine.Error();
    const SvxRun run = RunCommand(std::string(TEMBRAX_INSPECT) + " " + Quote(saved.Path()));
    ASSERT_EQ(run.iStatus, 0) << run.strErr;
    // The space after the parent number keeps "parent 1" from also matching a number such as 10.
    EXPECT_NE(run.strOut.find("2 \"child\" parent 1 "), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("3 \"grandchild\" parent 2 "), std::string::npos) << run.strOut;
}

TEST_F(PlacementFunctions, RelinkPutsAnObjectIntoTheSmallestGroupAroundIt)
{
    WorldBuilder wb;
    ObjectSpec& big = wb.Add(1, 0, "big");
    big.aiSize[0] = big.aiSize[1] = big.aiSize[2] = 5000;
    ObjectSpec& small = wb.Add(2, 0, "small");
    small.aiPosition[0] = 3000;
    small.aiSize[0] = small.aiSize[1] = small.aiSize[2] = 500;
    ObjectSpec& stray = wb.Add(3, 0, "stray");
    stray.aiPosition[0] = 3100;
    stray.aiSize[0] = stray.aiSize[1] = stray.aiSize[2] = 10;
    wb.Add(4, 0, "runner");
    // relink also makes the position relative to the group it picks, 3100 - 3000 = 100, which
    // shows that small was chosen over big. A missing or null object is passed over and the
    // program goes on to counter(2).
    wb.Program(4, Compiled("relink(#3); counter(0) = (parent(#3) == #2); counter(1) = xpos(#3); relink(#99);"
                           "relink(#0); counter(2) = 1; stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), -1);
    EXPECT_EQ(Counter(1), 100);
    EXPECT_EQ(Counter(2), 1);
}

TEST_F(PlacementFunctions, ColourRangesAreClampedRotatedAndReset)
{
    WorldBuilder wb;
    wb.Add(1, 0, "painted");
    wb.Sub(1, 1, Bytes({10, 20, 30, 40}));
    wb.Sub(1, 2, Bytes({1, 2, 3}));
    wb.Add(2, 0, "runner");
    // Entries count from 1, so color(0) and color(5) are outside a table of four and act as null
    // references. Rotating 1 to 3 by one turns 10 20 30 into 20 30 10, and by -1 turns it back.
    // setcols takes 5 to 2 as 2 to 4, giving 10 7 7 7. rescols has only three initial colours, so
    // entry 4 keeps its 7.
    wb.Program(2, Compiled("counter(0) = ncols(#1); counter(1) = nicols(#1); counter(2) = color(0, #1);"
                           "counter(3) = (color(5, #1) = 9); counter(4) = icolour(2, #1);"
                           "counter(5) = ncols(#99); counter(6) = color(1, #99);"
                           "rotcols(1, 1, 3, #1); counter(7) = color(1, #1); counter(8) = color(3, #1);"
                           "rotcols(-1, 1, 3, #1); counter(9) = color(1, #1);"
                           "setcols(7, 5, 2, #1); counter(10) = color(1, #1); counter(11) = color(4, #1);"
                           "rescols(4, 1, #1); counter(12) = color(3, #1); counter(13) = color(4, #1);"
                           "setcol(99, 5, #1); counter(14) = 1;"));
    Open(wb);
    engine.RunFrames(1);
    // The last value is 0 because setcol, unlike the range calls, ends the program when the entry
    // does not exist, before counter(14) is set.
    const int32_t expected[] = {4, 3, 0, 0, 2, 0, 0, 20, 10, 10, 10, 7, 3, 7, 0};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Counter(i), expected[i]) << "counter " << i;
    // The colours start after the 4-byte chunk head.
    const uint8_t* colours = engine.State().arena.Host(engine.State().SubRecord(1, 1)) + 4;
    EXPECT_EQ(ByteVector(colours, colours + 4), Bytes({1, 2, 3, 7}));
}

TEST_F(PlacementFunctions, ClosestTakesTheNearestShownTopLevelObjectWithinTheLimit)
{
    WorldBuilder wb;
    wb.Add(1, kTopLevel, "centre");
    // Left at the same place as the centre, this object would win each search if the state bit did
    // not exclude it.
    wb.Add(2, kTopLevel, "hidden").iState = static_cast<int32_t>(0x80000000);
    wb.Add(3, kTopLevel, "near").aiPosition[0] = 300;
    wb.Add(4, kTopLevel, "far").aiPosition[0] = 900;
    wb.Add(5, kTopLevel, "runner").aiPosition[0] = 100000;
    // A limit of -1 means no limit. Otherwise the distance must be below it: near is 300 away, so
    // 300 finds nothing and 301 finds it. A missing centre also gives the null object.
    wb.Program(5, Compiled("counter(0) = (closest(#1, -1) == #3); counter(1) = (closest(#1, 300) == #0);"
                           "counter(2) = (closest(#1, 301) == #3); counter(3) = (closest(#99, -1) == #0);"
                           "stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Counter(i), -1) << "counter " << i;
}

} // namespace
} // namespace Quillomere::Test
