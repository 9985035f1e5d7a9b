// RXL's sound functions through the recording sound device: the MIDI blocks of plain and positional starts,
// pans and loudness from where the object lies, the control records of playing sounds, raw blocks kept to
// their string, and what happens without a device.
#include "Rxl/tests/engineworld.h"

#include "Rxl/tests/assembler/rxlassembler.h"

#include <vector>

namespace Quillomere::Test
{
namespace
{

using ByteList = std::vector<uint8_t>;

class SoundFunctions : public RxlEngineWorld
{
protected:
    // Object 1 of size 0 at the position runs the program; the camera is at the origin looking along +z.
    void Run(const std::string& program, std::array<int32_t, 3> position = {0, 0, 0}, uint32_t frames = 1,
             const ByteVector& soundMap = {})
    {
        WorldBuilder wb;
        ObjectSpec& o = wb.Add(1, 0, "sounding");
        for (int i = 0; i < 3; ++i)
        {
            o.aiSize[i] = 0;
            o.aiPosition[i] = position[static_cast<size_t>(i)];
        }
        o.iFlags = 0x20000000;
        if (!soundMap.empty())
            wb.Sub(1, 29, soundMap);
        wb.Program(1, Compiled(program));
        Open(wb);
        engine.RunFrames(frames);
    }
    std::vector<ByteList> Blocks(bool bMidi = true) const
    {
        std::vector<ByteList> out;
        for (const auto& call : const_cast<SoundFunctions*>(this)->engine.Sound().Calls())
            if (call.bMidi == bMidi)
                out.push_back(call.abRecord);
        return out;
    }
    // A control record {i32 handle, i16 command, i32 value}.
    static ByteList Record(int32_t handle, int16_t command, int32_t value)
    {
        ByteList b(10);
        StoreI32(b.data(), handle);
        StoreI16(b.data() + 4, command);
        StoreI32(b.data() + 6, value);
        return b;
    }
};

TEST_F(SoundFunctions, StartsCarryProgramNoteAndVelocityOrThePlacedPanAndLoudness)
{
    struct Case
    {
        std::array<int32_t, 3> position;
        const char* call;
        ByteList block;
    };
    const Case cases[] = {
        // A plain start: the range is the velocity.
        {{0, 0, 256}, "sound(2, 60, 100, 3)", {5, 0xC3, 2, 0x93, 60, 100}},
        // Straight ahead at taxicab distance 256: 128 is capped to 127; a quarter of the range gives 32.
        {{0, 0, 256}, "sound(2, 60, -256, 3)", {8, 0xB3, 55, 64, 0xC3, 2, 0x93, 60, 127}},
        {{0, 0, 256}, "sound(2, 60, -64, 3)", {8, 0xB3, 55, 64, 0xC3, 2, 0x93, 60, 32}},
        // At the camera itself: full loudness, and the bearing of no direction (an eighth turn) as the pan.
        {{0, 0, 0}, "sound(2, 60, -1, 0)", {8, 0xB0, 55, 112, 0xC0, 2, 0x90, 60, 127}},
        // Left and right of the camera, 256 away each.
        {{-256, 0, 0}, "sound(1, 70, -128, 9)", {8, 0xB9, 55, 96, 0xC9, 1, 0x99, 70, 64}},
        {{256, 0, 0}, "sound(1, 70, -128, 9)", {8, 0xB9, 55, 32, 0xC9, 1, 0x99, 70, 64}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        const size_t before = Blocks().size();
        Run(std::string("counter(0) = ") + c.call + "; stopc(me);", c.position);
        const std::vector<ByteList> blocks = Blocks();
        ASSERT_EQ(blocks.size(), before + 1);
        EXPECT_EQ(blocks.back(), c.block);
        EXPECT_EQ(Counter(0), static_cast<int32_t>(before + 1)) << "the device's handle";
    }
}

TEST_F(SoundFunctions, AnObjectPassingTheCameraPansFromOneSideToTheOther)
{
    // Ahead on the left, straight ahead, ahead on the right: one start each frame.
    Run("sound(1, 64, -256, 0); xpos(me) += 256;", {-256, 0, 256}, 3);
    const std::vector<ByteList> expected = {
        {8, 0xB0, 55, 80, 0xC0, 1, 0x90, 64, 64},
        {8, 0xB0, 55, 64, 0xC0, 1, 0x90, 64, 127},
        {8, 0xB0, 55, 48, 0xC0, 1, 0x90, 64, 64},
    };
    EXPECT_EQ(Blocks(), expected);
}

TEST_F(SoundFunctions, TheSoundMapRenumbersPrograms)
{
    ByteVector map;
    PutU16(map, 2);
    PutU16(map, 10);
    PutU16(map, 20);
    Run("sound(2, 60, 90, 0); sound(1, 60, 90, 0); sound(3, 60, 90, 0); stopc(me);", {}, 1, map);
    const std::vector<ByteList> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0][2], 21);
    EXPECT_EQ(blocks[1][2], 11);
    EXPECT_EQ(blocks[2][2], 3) << "a number the map does not hold stays";
}

TEST_F(SoundFunctions, PlayingSoundsAreChangedByControlRecords)
{
    Run("counter(0) = modpan(7, 90); counter(1) = modpan(7, 359); counter(2) = modvol(7, 99);"
        "counter(3) = modvol(7, -256); counter(4) = modpitch(7, 300); counter(5) = setloop(7, 1);"
        "counter(6) = sound?(7); setpan(4, 90.0); setpan(5, 359.0); stopc(me);",
        {0, 0, 256});
    // modvol with a negative volume sends the pan first, then the loudness.
    const std::vector<ByteList> records = Blocks(false);
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[0], Record(7, 2, 32));
    EXPECT_EQ(records[1], Record(7, 2, 0));
    EXPECT_EQ(records[2], Record(7, 3, 99));
    EXPECT_EQ(records[3], Record(7, 2, 64));
    EXPECT_EQ(records[4], Record(7, 3, 127));
    EXPECT_EQ(records[5], Record(7, 1, 300));
    EXPECT_EQ(records[6], Record(7, 4, 1));
    EXPECT_EQ(records[7], Record(7, static_cast<int16_t>(0x8000), 0));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Counter(i), 0) << "the device's answer, " << i;
    // 90 degrees are 32 of the 128 pan steps; 359 degrees 127.
    EXPECT_EQ(Blocks(), (std::vector<ByteList>{{3, 0xB4, 55, 32}, {3, 0xB5, 55, 127}}));
}

TEST_F(SoundFunctions, WithoutADeviceStartsAnswerMinusOneAndQueriesZero)
{
    engine.State().drivers.apSound.fill(nullptr);
    Run("counter(0) = sound(1, 60, 90, 0); counter(1) = sound?(3); counter(2) = modvol(3, 5); counter(3) = 9;"
        "stopc(me);");
    EXPECT_EQ(Counter(0), -1);
    EXPECT_EQ(Counter(1), 0);
    EXPECT_EQ(Counter(2), -1);
    EXPECT_EQ(Counter(3), 9);
}

TEST_F(SoundFunctions, ChannelsOutsideSixteenStopTheProgram)
{
    for (const char* call : {"sound(1, 60, 90, 16)", "sound(1, 60, 90, -1)", "setpan(16, 0.0)"})
    {
        SCOPED_TRACE(call);
        Run(std::string(call) + "; counter(0) = 1; stopc(me);");
        EXPECT_EQ(Counter(0), 0);
    }
    EXPECT_TRUE(Blocks().empty());
}

// The raw blocks of midi, in a world of the tests' own whose link records what reaches the devices.
class RecordingLink : public RxlTestWorld
{
public:
    using RxlTestWorld::RxlTestWorld;
    int SoundDevices() const override { return 2; }
    bool SendSoundBlock(int device, const uint8_t* pb, uint32_t cb, int32_t& answer) override
    {
        blocks.push_back({device, ByteList(pb, pb + cb)});
        answer = 1;
        return true;
    }
    std::vector<std::pair<int, ByteList>> blocks;
};

TEST(RxlMidi, ABlockGoesToEveryDeviceAndNeverPastItsString)
{
    EngineArena arena(64ull * 1024 * 1024);
    RecordingLink world(arena);
    world.Add(0);
    RxlInterpreter rxl(arena, world);
    const auto run = [&](const std::function<void(RxlAssembler&)>& build)
    {
        RxlAssembler a;
        build(a);
        a.Op("end");
        const EAddr chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
        rxl.Machine().currentObject = 1;
        return rxl.RunProgram(chunk, 4);
    };
    EXPECT_EQ(run([](RxlAssembler& a) { a.String(std::string("\x03\x90\x3c\x7f", 4)).Op("midi"); }), 0);
    ASSERT_EQ(world.blocks.size(), 2u);
    EXPECT_EQ(world.blocks[0], (std::pair<int, ByteList>{0, {3, 0x90, 0x3c, 0x7f}}));
    EXPECT_EQ(world.blocks[1].first, 1);
    // A count of 200 near the end of the program's block is cut to the bytes the block holds.
    world.blocks.clear();
    EXPECT_EQ(
        run([](RxlAssembler& a)
            { a.String(std::string(230, 'x')).Op("drop").String(std::string("\xC8\x90", 2)).Op("midi"); }),
        0);
    ASSERT_EQ(world.blocks.size(), 2u);
    const ByteList& cut = world.blocks[0].second;
    EXPECT_LT(cut[0], 40);
    EXPECT_EQ(cut.size(), cut[0] + 1u);
    EXPECT_EQ(cut[1], 0x90);
    // A null or mistyped string sends nothing.
    world.blocks.clear();
    EXPECT_EQ(run([](RxlAssembler& a) { a.Int(5).Op("midi"); }), 0);
    EXPECT_TRUE(world.blocks.empty());
}

} // namespace
} // namespace Quillomere::Test
