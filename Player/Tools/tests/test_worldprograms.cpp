// Programs of a world description, written as RXL text, compiled by the description's reader and run by the
// headless engine: each leaves the counters and markers its text says.
#include "Tools/worldtext.h"

#include "Engine/bytes.h"
#include "Engine/headlessengine.h"
#include "Rxl/enginebinding.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere::Test
{
namespace
{

// Compiles small programs out of world text, runs each world for a set number of frames and reads
// the result from engine memory. A case passes through ParseWorldText, WriteSet, Open and
// RunFrames, and then Counter or Marker. The engine is declared ahead of the binding, which is
// built from its state and must be destroyed first. A text that does not compile stops at the
// parser.
struct HeadlessRun
{
    HeadlessEngine engine{64, 32, 64 * 1024 * 1024};
    RxlEngineBinding rxl{engine.State()};

    int32_t Counter(int n)
    {
        // Counters are 32-bit values laid end to end, so counter 3 starts at byte 12.
        return LoadI32(engine.State().arena.Host(engine.State().cells.counters) + 4 * n);
    }
    int8_t Marker(int n)
    {
        // Markers are single bytes read as signed, so a stored 255 comes back as -1.
        return static_cast<int8_t>(engine.State().arena.Host(engine.State().cells.markers)[n]);
    }
};

TEST(WorldPrograms, CompiledProgramsLeaveTheValuesTheirTextSays)
{
    struct Case
    {
        const char* pszPrograms; // object lines between "object 1" and "end"
        int frames;
        int counter; // counter 0 after the frames, or -1000 to check marker 5 instead
        int32_t expected;
    };
    // Division is on integers: 7 / 2 + 10 % 4 is 3 + 2 = 5. The if case counts to 2 in its first
    // two frames, then sets marker 5, which reads -1. The program for trigger 4 runs in both
    // frames when the object's trigger is 4 and not at all when it is 1.
    const Case cases[] = {
        {"program \"counter(0) += 1;\"", 3, 0, 3},
        {"program \"counter(0) = 6 * 7;\"", 1, 0, 42},
        {"program \"counter(0) = 7 / 2 + 10 % 4;\"", 1, 0, 5},
        {"program \"long i; i = 0; repeat (4) { i += 3; } counter(0) = i;\"", 1, 0, 12},
        {"program \"if (counter(0) < 2) counter(0) += 1; else set(5);\"", 4, -1000, -1},
        {"program \"resume(1, 0); waitfs(2); counter(0) += 10;\"", 3, 0, 10},
        {"trigger-program 4 \"counter(0) += 1;\"\n  trigger 4", 2, 0, 2},
        {"trigger-program 4 \"counter(0) += 1;\"\n  trigger 1", 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::string strText = std::string("object 1 \"thing\"\n  ") + c.pszPrograms + "\nend\n";
        WorldBuilder builder;
        std::string strError;
        ASSERT_TRUE(ParseWorldText(strText, builder, strError)) << strText << strError;
        CvxTempFolder folder("world-programs");
        ASSERT_TRUE(builder.WriteSet(folder.Path(), strError)) << strError;
        // A new engine for each case, so no counter or marker carries over.
        HeadlessRun run;
        ASSERT_EQ(run.engine.Open(folder.Path()), 0) << run.engine.Error();
        run.engine.RunFrames(static_cast<uint32_t>(c.frames));
        if (c.counter == -1000)
            EXPECT_EQ(run.Marker(5), c.expected) << strText;
        else
            EXPECT_EQ(run.Counter(c.counter), c.expected) << strText;
    }
}

TEST(WorldPrograms, AProgramTextThatDoesNotCompileIsAFaultOfItsLine)
{
    WorldBuilder builder;
    std::string strError;
    EXPECT_FALSE(
        ParseWorldText("object 1\n  size 1 1 1\n  program \"counter(0) += ;\"\nend\n", builder, strError));
    EXPECT_EQ(strError.rfind("3: program text, column", 0), 0u) << strError;
}

} // namespace
} // namespace Quillomere::Test
