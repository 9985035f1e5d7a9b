// RXL's light, fog and ambient functions in the headless engine: light-record references and their null
// forms, lights switched, colours exchanged in a model, the fog and ambient record with its resets, a world
// without one, and the relight hook.
#include "Rxl/tests/engineworld.h"

#include <utility>

namespace Quillomere::Test
{
namespace
{

using LightFunctions = RxlEngineWorld;

// A light record's data after the chunk head: each field offset of the record minus 4.
ByteVector LightRecord()
{
    // The 64 bytes stand for record offsets 4 to 67, so the 16-bit field at offset 66 fills the
    // last two. A field placed further on needs a larger buffer.
    ByteVector v(64, 0);
    const auto at = [&v](uint32_t off) { return v.data() + off - 4; };
    StoreI32(at(4), 1000);
    StoreI32(at(8), 900);
    // lsflags reads this word whole. The bit counts as the initial switch only: with it set,
    // ilson? gives -1 while lson? still gives 0.
    StoreU16(at(12), 0x4000);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Current offsets lie at 14, 18 and 22, initial ones at 26, 30 and 34. All six values
        // differ, so a getter that takes the wrong axis or the wrong copy is noticed.
        StoreI32(at(14 + 4 * i), static_cast<int32_t>(11 + i));
        StoreI32(at(26 + 4 * i), static_cast<int32_t>(21 + i));
        // Angles are 16-bit parts of a full turn, read as signed: 0x4000, 0x8000 and 0xC000 give
        // 90, -180 and -90 degrees. The initial angles all hold 0x2000, which is 45.
        StoreU16(at(38 + 2 * i), static_cast<uint16_t>(0x4000 * (i + 1)));
        StoreU16(at(44 + 2 * i), 0x2000);
    }
    StoreU16(at(50), 150);
    StoreU16(at(52), 160);
    StoreU16(at(54), 170);
    StoreU16(at(56), 180);
    *at(58) = 1;
    *at(59) = 2;
    *at(60) = 3;
    *at(61) = 255;
    *at(62) = 0;
    *at(63) = 30;
    // The two colours fill the bytes in between: 1, 2, 3 is the current one at 58, and 255, 0, 30
    // is the initial one at 61 that reslscol brings back.
    StoreU16(at(64), 190);
    StoreU16(at(66), 200);
    return v;
}

// The fog and ambient record: initial fog start, end and density 400, 800, 12; initial fog colour 40, 50,
// 60, 70; initial ambient colour 80, 90, 100, 110; initial ambient level 33. The current values start as 0
// and the world start copies the initial ones over them.
ByteVector FogRecord()
{
    // Only initial values are filled in. A current value that reads as 400 or 33 must therefore
    // have been copied at the world start.
    ByteVector v(76, 0);
    const auto at = [&v](uint32_t off) { return v.data() + off - 4; };
    StoreI32(at(40), 400);
    StoreI32(at(48), 800);
    StoreI32(at(56), 12);
    for (uint8_t i = 0; i < 4; ++i)
    {
        *at(64 + i) = static_cast<uint8_t>(40 + 10 * i);
        *at(72 + i) = static_cast<uint8_t>(80 + 10 * i);
    }
    *at(77) = 33;
    return v;
}

TEST_F(LightFunctions, LightFieldsReadTheirRecordAndMissingLightsReadZero)
{
    WorldBuilder wb;
    wb.Add(1, 0, "lamp");
    wb.Sub(1, 14, LightRecord());
    // This object has no chunk of type 14, so every getter must give 0 for it.
    wb.Add(2, 0, "dark");
    wb.Add(3, 0, "runner");
    static constexpr std::pair<const char*, int32_t> kCases[] = {
        {"bright", 1000}, {"ibright", 900}, {"lsflags", 0x4000}, {"lxoff", 11},   {"lyoff", 12},
        {"lzoff", 13},    {"ilxoff", 21},   {"ilyoff", 22},      {"ilzoff", 23},  {"lxrot", 90},
        {"lyrot", -180},  {"lzrot", -90},   {"ilxrot", 45},      {"ilzrot", 45},  {"beam", 150},
        {"ibeam", 160},   {"dispers", 170}, {"idispers", 180},   {"bmedge", 190}, {"ibmedge", 200},
    };
    // Case i uses counters 2i and 2i + 1, and counter 63 is the end marker. The 20 cases take
    // counters 0 to 39; the assertion stops a longer table from running into the marker.
    static_assert(2 * std::size(kCases) <= 63);
    std::string program;
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        const std::string f = kCases[i].first;
        program += "counter(" + std::to_string(2 * i) + ") = " + f + "(#1);";
        program += "counter(" + std::to_string(2 * i + 1) + ") = " + f + "(#2);";
    }
    // The assignments come after all the reads. Placed earlier, bright would read 5 instead of the
    // record's 1000.
    wb.Program(
        3, Compiled(program + "bright(#1) = 5; lyrot(#1) = 45; beam(#1) += 1; counter(63) = 1; stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    // The readings of the dark object expect 0, which counters also hold when a program stops too
    // early. The marker proves that every statement before it ran.
    ASSERT_EQ(Counter(63), 1);
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(kCases[i].first);
        EXPECT_EQ(Counter(static_cast<int>(2 * i)), kCases[i].second);
        EXPECT_EQ(Counter(static_cast<int>(2 * i + 1)), 0);
    }
    // The address is that of the chunk head, so the field offsets apply here without the 4
    // subtracted in LightRecord.
    const uint8_t* light = engine.State().arena.Host(engine.State().SubRecord(1, 14));
    EXPECT_EQ(LoadI32(light + 4), 5);
    // 45 degrees is an eighth of a turn, 65536 / 8 = 0x2000, and replaces the 0x8000 the record
    // began with.
    EXPECT_EQ(LoadU16(light + 40), 0x2000);
    EXPECT_EQ(LoadU16(light + 50), 151);
}

TEST_F(LightFunctions, LightsAreSwitchedAndTheirColoursExchangedInAModel)
{
    WorldBuilder wb;
    wb.Add(1, 0, "lamp");
    wb.Sub(1, 14, LightRecord());
    wb.Add(3, 0, "runner");
    // The second argument of getlscol and setlscol picks the colour model. Each colour is read
    // back in the model it was set in, except the last one, which reslscol restores from the
    // record and model 2 reads.
    wb.Program(
        3, Compiled("counter(0) = lson?(#1); counter(1) = ilson?(#1); lson(#1); counter(2) = lson?(#1);"
                    "lsoff(#1); counter(3) = lson?(#1); counter(4) = lson?(#99); counter(5) = ilson?(#99);"
                    "getlscol(#1, 0, &counter(10), &counter(11), &counter(12));"
                    "setlscol(#1, 1, 10, 20, 30); getlscol(#1, 1, &counter(13), &counter(14), &counter(15));"
                    "setlscol(#1, 2, 0, 255, 255); getlscol(#1, 2, &counter(16), &counter(17), &counter(18));"
                    "reslscol(#1); getlscol(#1, 2, &counter(19), &counter(20), &counter(21));"
                    "getlscol(#99, 0, &counter(22), &counter(23), &counter(24));"
                    "counter(63) = 1;"));
    Open(wb);
    // Counter 22 starts at 7, so the 0 expected below shows that getlscol writes its outputs even
    // for a missing light.
    StoreI32(engine.State().arena.Host(engine.State().cells.counters) + 4 * 22, 7);
    engine.RunFrames(1);
    // Tests give -1 for true. The missing light 99 gives 0 for both switches.
    EXPECT_EQ((std::array{Counter(0), Counter(1), Counter(2), Counter(3), Counter(4), Counter(5)}),
              (std::array{0, -1, -1, 0, 0, 0}));
    EXPECT_EQ((std::array{Counter(10), Counter(11), Counter(12)}), (std::array{1, 2, 3}));
    EXPECT_EQ((std::array{Counter(13), Counter(14), Counter(15)}), (std::array{10, 20, 30}));
    EXPECT_EQ((std::array{Counter(16), Counter(17), Counter(18)}), (std::array{0, 255, 255}));
    // The initial colour (255, 0, 30) has the hue -5, kept as 251.
    EXPECT_EQ((std::array{Counter(19), Counter(20), Counter(21)}), (std::array{251, 255, 255}));
    EXPECT_EQ((std::array{Counter(22), Counter(23), Counter(24)}), (std::array{0, 0, 0}));
    EXPECT_EQ(Counter(63), 1);
    const uint8_t* light = engine.State().arena.Host(engine.State().SubRecord(1, 14));
    // lson and lsoff together leave the flag word as it was, with the initial switch untouched.
    EXPECT_EQ(LoadU16(light + 12), 0x4000);
}

TEST_F(LightFunctions, FogAndAmbientAreSetAndResetFromTheirInitialValues)
{
    WorldBuilder wb;
    // The record belongs to object 0, which is also the root that the relight test expects.
    wb.Sub(0, 19, FogRecord());
    wb.Add(3, 0, "runner");
    // The program reads the copied start values, overwrites the current ones, reads them again and
    // then resets. This order lets each counter tell one stage from the next.
    wb.Program(
        3, Compiled("counter(0) = fogstart; counter(1) = fogend; counter(2) = fogden; counter(3) = ambient;"
                    "counter(4) = iambient; getifog(0, &counter(5), &counter(6), &counter(7));"
                    "fogstart = 1; fogend = 2; fogden = 3; setfog(1, 0, 0, 0); setamb(0, 1, 2, 3);"
                    "ambient = 9; getfog(0, &counter(8), &counter(9), &counter(10));"
                    "getamb(0, &counter(11), &counter(12), &counter(13)); counter(14) = ifogstrt;"
                    "resfog; resamb; counter(15) = fogstart; counter(16) = ambient;"
                    "getfog(0, &counter(17), &counter(18), &counter(19));"
                    "getamb(0, &counter(20), &counter(21), &counter(22));"
                    "getiamb(0, &counter(23), &counter(24), &counter(25)); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ((std::array{Counter(0), Counter(1), Counter(2), Counter(3), Counter(4)}),
              (std::array{400, 800, 12, 33, 33}));
    EXPECT_EQ((std::array{Counter(5), Counter(6), Counter(7)}), (std::array{40, 50, 60}));
    // The fog was set to 0, 0, 0 in model 1 and is read in model 0, where the same colour is 255,
    // 255, 255.
    EXPECT_EQ((std::array{Counter(8), Counter(9), Counter(10)}), (std::array{255, 255, 255}));
    EXPECT_EQ((std::array{Counter(11), Counter(12), Counter(13)}), (std::array{1, 2, 3}));
    // ifogstrt still gives 400 after fogstart = 1, so the setter changed the current value alone.
    EXPECT_EQ(Counter(14), 400);
    // resfog gives back colour and distances; resamb the colour, not the level.
    EXPECT_EQ(Counter(15), 400);
    EXPECT_EQ(Counter(16), 9);
    EXPECT_EQ((std::array{Counter(17), Counter(18), Counter(19)}), (std::array{40, 50, 60}));
    EXPECT_EQ((std::array{Counter(20), Counter(21), Counter(22)}), (std::array{80, 90, 100}));
    EXPECT_EQ((std::array{Counter(23), Counter(24), Counter(25)}), (std::array{80, 90, 100}));
    const EngineState& state = engine.State();
    const uint8_t* record = state.arena.Host(state.world.fogAmbient);
    // The current end lies at 44 and its initial value at 48. The program had set it to 2 before
    // resfog.
    EXPECT_EQ(LoadI32(record + 44), 800) << "resfog brings back the end";
    EXPECT_EQ(record[63], 70) << "and the fourth colour byte";
    EXPECT_EQ(state.world.uAmbientLevel, 9) << "the lighting reads the level programs set";
}

TEST_F(LightFunctions, AWorldWithoutFogReadsBlackAndNullAndIgnoresSetters)
{
    WorldBuilder wb;
    wb.Add(3, 0, "runner");
    wb.Program(
        3,
        Compiled("setfog(0, 9, 9, 9); setamb(0, 9, 9, 9); resfog; resamb;"
                 "getfog(0, &counter(0), &counter(1), &counter(2)); getamb(0, &counter(3), &counter(4), "
                 "&counter(5));"
                 "counter(6) = fogstart; counter(7) = ifogden; fogend = 5; ambient = 4; counter(8) = ambient;"
                 "counter(9) = 1; stopc(me);"));
    Open(wb);
    // The six colour outputs start at 7, so a getter that left them alone would not pass as black.
    for (int i = 0; i < 6; ++i)
        StoreI32(engine.State().arena.Host(engine.State().cells.counters) + 4 * i, 7);
    engine.RunFrames(1);
    // Counters 0 to 5 are the two colours, 6 and 7 are fogstart and ifogden read without a record.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Counter(i), 0) << i;
    EXPECT_EQ(Counter(8), 4) << "the ambient level is the engine's own without a record";
    // The marker shows that the setters and the assignment to fogend did not stop the program.
    EXPECT_EQ(Counter(9), 1);
}

TEST_F(LightFunctions, RelightBakesTheWorldThroughTheViewsHook)
{
    WorldBuilder wb;
    wb.Add(3, 0, "runner");
    wb.Program(3, Compiled("relight; relight; stopc(me);"));
    Open(wb);
    std::vector<std::pair<EAddr, int32_t>> calls;
    // The recording function takes the place of the hook, so the test sees the requests without
    // any lighting being computed.
    engine.State().worldStart.relightWorld = [&](EAddr root, int32_t mode) { calls.push_back({root, mode}); };
    engine.RunFrames(1);
    const EAddr root = engine.State().ObjectHead(0);
    // Comparing the whole list checks the number of calls as well: two relight statements in one
    // frame give two calls, not one merged call.
    EXPECT_EQ(calls, (std::vector<std::pair<EAddr, int32_t>>{{root, 0}, {root, 0}}));
}

} // namespace
} // namespace Quillomere::Test
