// RXL's viewpoint and clock functions in the headless engine.
#include "Rxl/tests/engineworld.h"

namespace Quillomere::Test
{
namespace
{

using ViewFunctions = RxlEngineWorld;

// The box spans x 1000 to 1100. Viewpoints at 1000 and 1100 lie on its faces and count as inside,
// 999 does not, and the missing object 99 gives 0.
TEST_F(ViewFunctions, CameraAnglesAreStoredAsBinaryAnglesAndTheInsideTestTakesTheFaces)
{
    WorldBuilder wb;
    ObjectSpec& box = wb.Add(1, 0, "box");
    box.aiPosition[0] = 1000;
    box.aiSize[0] = 100;
    box.aiSize[1] = 100;
    box.aiSize[2] = 100;
    wb.Add(2, 0, "runner");
    wb.Program(2, Compiled("yviewr = 90; counter(0) = yviewr; xview = 1000; yview = 50; zview = 50;"
                           "counter(1) = vinside(#1); xview = 999; counter(2) = vinside(#1);"
                           "counter(3) = vinside(#99); xview = 1100; counter(4) = vinside(#1); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 90);
    EXPECT_EQ(Counter(1), 1);
    EXPECT_EQ(Counter(2), 0);
    EXPECT_EQ(Counter(3), 0);
    EXPECT_EQ(Counter(4), 1);
    const EAddr camera = rxl.Cell(RxlCell::Camera);
    // 90 degrees are 90 * 65536 / 360 = 16384 steps, stored in the second angle word.
    EXPECT_EQ(LoadU16(engine.State().arena.Host(camera) + RxlCamera::kAngles + 2), 16384);
}

TEST_F(ViewFunctions, ViewpointNumbersFromOneAndTheClockThroughReferences)
{
    WorldBuilder wb;
    wb.Add(1, 0, "runner");
    // The viewpoint starts at 1, and setvp leaves it there for 0 and -3; 4 is taken.
    wb.Program(1, Compiled("counter(0) = getvp; setvp(0); setvp(-3); counter(1) = getvp; setvp(4);"
                           "counter(2) = getvp; time(&counter(3), &counter(4), &counter(5));"
                           "date(&counter(6), &counter(7), &counter(8)); stopc(me);"));
    Open(wb);
    uint8_t* clock = engine.State().arena.Host(engine.State().cells.clock);
    const uint8_t fields[] = {13, 45, 30, 29, 11, 126};
    std::copy(std::begin(fields), std::end(fields), clock);
    engine.RunFrames(1);
    // The clock bytes are read again after the frame instead of repeating the constants, so a
    // clock that moved on still matches. The month is stored from zero, 11 being reported as 12.
    const int32_t expected[] = {1, 1, 4, clock[0], clock[1], clock[2], clock[3], clock[4] + 1, clock[5]};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Counter(i), expected[i]) << "counter " << i;
}

} // namespace
} // namespace Quillomere::Test
