// RXL's spin, cel animation, jump and frame-flag functions in the headless engine.
#include "Rxl/tests/engineworld.h"

#include <utility>

namespace Quillomere::Test
{
namespace
{

using SpinFunctions = RxlEngineWorld;

// One animation: cels 2..5 at frame 3.5, phase 0x1234, velocity -1.5 frames a step (initial 1.0), mode 3
// (initial 1), and the bytes 7 and 9 at its end.
ByteVector OneAnimation()
{
    // Two bytes of entry count come first, then one 14-byte entry; `e` points at that entry, so
    // its offsets don't include the count.
    ByteVector v(2 + 14, 0);
    StoreU16(v.data(), 1);
    uint8_t* e = v.data() + 2;
    e[0] = 2;
    e[1] = 5;
    // Frames are fixed point with 256 to a frame: 0x0380 is 896, and 896 / 256 = 3.5. The
    // velocities use the same scale, so -384 is -1.5.
    StoreU16(e + 2, 0x0380);
    StoreU16(e + 4, 0x1234);
    StoreI16(e + 6, -384);
    StoreI16(e + 8, 256);
    e[10] = 3;
    e[11] = 1;
    e[12] = 7;
    e[13] = 9;
    return v;
}

TEST_F(SpinFunctions, AnimationFieldsReadTheirEntryAndBadIndicesAreNull)
{
    WorldBuilder wb;
    wb.Add(1, 0, "animated");
    wb.Sub(1, 7, OneAnimation());
    wb.Add(2, 0, "runner");
    // The whole-number forms take the high byte of the stored word, which rounds down: `phasef`
    // turns 0x1234 into 0x12, and `vframe` turns -384 into -2, not -1.
    static constexpr std::pair<const char*, int32_t> kCases[] = {
        {"fcel", 2},       {"lcel", 5},      {"cframe", 0x0380}, {"ccel", 3},
        {"phase", 0x1234}, {"phasef", 0x12}, {"anivel", -384},   {"vframe", -2},
        {"ianivel", 256},  {"ivframe", 1},   {"animode", 3},     {"ianimode", 1},
    };
    std::string program;
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        // Each field takes four counters in a row: the valid read, index 0, index 2 and an absent
        // object. Indices start at 1 and the record holds one entry, so 0 and 2 lie just outside
        // it. Twelve fields fill counters 0 to 47, below the settings fields that begin at 64.
        const std::string f = kCases[i].first;
        program += "counter(" + std::to_string(4 * i) + ") = " + f + "(#1, 1);";
        program += "counter(" + std::to_string(4 * i + 1) + ") = " + f + "(#1, 0);";
        program += "counter(" + std::to_string(4 * i + 2) + ") = " + f + "(#1, 2);";
        program += "counter(" + std::to_string(4 * i + 3) + ") = " + f + "(#99, 1);";
    }
    wb.Program(2, Compiled(program + "stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(kCases[i].first);
        EXPECT_EQ(Counter(static_cast<int>(4 * i)), kCases[i].second);
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(Counter(static_cast<int>(4 * i) + k), 0);
    }
}

TEST_F(SpinFunctions, WritingTheCelKeepsTheFractionAndSpinsAreStoredAsBinaryAngles)
{
    WorldBuilder wb;
    wb.Add(1, 0, "animated");
    wb.Sub(1, 7, OneAnimation());
    wb.Sub(1, 5, ByteVector(12, 0));
    wb.Add(2, 0, "runner");
    // The two `animode` writes use indices outside the single entry, so the stored mode has to
    // stay 3.
    wb.Program(2, Compiled("ccel(#1, 1) = 6; animode(#1, 0) = 5; animode(#1, 2) = 5; xangv(#1) = 90;"
                           "zangv(#1) = -45; counter(0) = yangv(#1); counter(1) = xangv(#99); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    const uint8_t* animation = engine.State().arena.Host(engine.State().SubRecord(1, 7));
    // The host record has four bytes ahead of the data given to `Sub`, so the frame is at 4 + 2 +
    // 2 = 8 and the mode at 4 + 2 + 10 = 16. Writing cel 6 replaces the high byte of 0x0380 and
    // leaves the half frame 0x80.
    EXPECT_EQ(LoadU16(animation + 8), 0x0680);
    EXPECT_EQ(animation[16], 3);
    const uint8_t* spin = engine.State().arena.Host(engine.State().SubRecord(1, 5));
    // A full turn is 65536, so 90 degrees are 16384, and -45 degrees are -8192, which reads as
    // 0xE000 unsigned.
    EXPECT_EQ(LoadU16(spin + 4), 16384);
    EXPECT_EQ(LoadU16(spin + 8), 0xE000);
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), 0);
}

TEST_F(SpinFunctions, OnlyObjectsThatMayMoveAreMoved)
{
    WorldBuilder wb;
    ObjectSpec& fixed = wb.Add(1, 0, "fixed");
    fixed.aiPosition[0] = 10;
    ObjectSpec& movable = wb.Add(2, 0, "movable");
    movable.iFlags = 0x20000000;
    movable.aiPosition[0] = 10;
    wb.Add(3, 0, "runner");
    // Object 1 lacks the 0x20000000 flag; counter 0 shows that its refused moves don't stop the
    // program. Object 2's x goes 10, 15, 16, then 100 by `moveto`, and 0 after the last `moveby`.
    wb.Program(3,
               Compiled("jumpto(1, 2, 3, #1); moveby(1, 1, 1, #1); counter(0) = 1;"
                        "jumpby(5, 6, 7, #2); moveby(1, 1, 1, #2); moveto(100, 200, 300, #2);"
                        "counter(1) = xpos(#2); moveby(-100, 0, 0, #2); jumpto(1, 1, 1, #99); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 1);
    EXPECT_EQ(LoadI32(Head(1) + ObjectHead::kPosition), 10);
    EXPECT_EQ(Counter(1), 100);
    EXPECT_EQ(LoadI32(Head(2) + ObjectHead::kPosition), 0);
    EXPECT_EQ(LoadI32(Head(2) + ObjectHead::kPosition + 4), 200);
    EXPECT_EQ(LoadI32(Head(2) + ObjectHead::kPosition + 8), 300);
}

TEST_F(SpinFunctions, FirstIsTrueOnlyInTheWorldsFirstFrame)
{
    WorldBuilder wb;
    wb.Add(1, 0, "runner");
    // Without `stopc` the program runs again every frame, so counter 1 counts the three frames.
    wb.Program(1, Compiled("if (first) counter(0) += 1; counter(1) += 1; if (timera) counter(2) += 1;"));
    Open(wb);
    engine.RunFrames(3);
    EXPECT_EQ(Counter(0), 1);
    EXPECT_EQ(Counter(1), 3);
    EXPECT_EQ(Counter(2), 0);
}

} // namespace
} // namespace Quillomere::Test
