// The RXL machine on the engine: a world's programs, written as RXL text and compiled, run every frame of the
// headless engine, reach the engine's cells and objects, and suspend across frames.
#include "Rxl/tests/engineworld.h"

namespace Quillomere::Test
{
namespace
{

using EnginePrograms = RxlEngineWorld;

TEST_F(EnginePrograms, AMainProgramRunsOnceAFrame)
{
    WorldBuilder wb;
    wb.Add(1, 0, "counting");
    wb.Program(1, Compiled("counter(0) += 1;"));
    Open(wb);
    EXPECT_EQ(engine.RunFrames(3), kFrameContinue);
    EXPECT_EQ(Counter(0), 3);
}

TEST_F(EnginePrograms, ProgramsOfTheTreeSuspendAndReachEachOthersObjects)
{
    WorldBuilder wb;
    wb.Add(1, 0, "waiting");
    wb.Add(2, 1, "child");
    // Object 1 waits three frames, then sets marker 9; object 2 counts its runs.
    wb.Program(1, Compiled("resume(1, 0); waitfs(3); set(9);"));
    wb.Program(2, Compiled("counter(1) += 1;"));
    Open(wb);
    engine.RunFrames(3);
    EXPECT_EQ(Marker(9), 0);
    EXPECT_EQ(Counter(1), 3);
    engine.RunFrames(1);
    EXPECT_EQ(Marker(9), -1);
    EXPECT_EQ(Counter(1), 4);
}

TEST_F(EnginePrograms, KilledObjectsAndFailedProgramsLeaveTheRestRunning)
{
    WorldBuilder wb;
    wb.Add(1, 0, "broken");
    wb.Add(2, 0, "killed").iState = 0x20000000;
    wb.Add(3, 0, "fine");
    wb.Program(1, Compiled("counter(2) = 1 / 0;"));
    wb.Program(2, Compiled("counter(3) += 1;"));
    wb.Program(3, Compiled("counter(4) += 1;"));
    Open(wb);
    engine.RunFrames(2);
    EXPECT_EQ(Counter(2), 0);
    EXPECT_EQ(Counter(3), 0);
    EXPECT_EQ(Counter(4), 2);
}

} // namespace
} // namespace Quillomere::Test
