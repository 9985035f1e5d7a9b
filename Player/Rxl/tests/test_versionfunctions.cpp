// RXL's version, platform, property and orientation functions in the headless engine: the constants, the
// display's capabilities and configurations with names cut to their buffers, properties by name and index,
// the sky and ground settings, automatic sounds, rotations and bearings in degrees, the active facet and the
// movement bar.
#include "Rxl/tests/engineworld.h"

#include "Engine/frame.h"

#include <bit>
#include <cstring>

namespace Quillomere::Test
{
namespace
{

// The tests open a small world first and then evaluate short programs in it, either assembled by
// hand or compiled from text. Results come back as the program's value, through counters, or in
// arena memory that the test reads with Host.
class VersionFunctions : public RxlEngineWorld
{
protected:
    // Keeps the payload of the result and drops its type; tests that check the type call Evaluate
    // themselves. A program that is expected to stop early needs kBrokenOff as the status.
    int32_t Run(const std::function<void(RxlAssembler&)>& build, int16_t status = RxlStatus::kEnded)
    {
        return Evaluate(build, status).payload;
    }
    // An address the functions take as a program's buffer.
    static void Buffer(RxlAssembler& a, EAddr at) { a.Int(static_cast<int32_t>(at)).Int(0x40).Op("settype"); }
    // Leaves a reference to the counter as an argument, so a function can store through it; the
    // test reads the stored value with Counter(n).
    static void Ref(RxlAssembler& a, int counter) { a.Int(counter).Op("counter"); }
    EAddr Alloc(uint32_t cb) { return EngineAlloc(engine.State().arena, cb); }
    uint8_t* Host(EAddr at) { return engine.State().arena.Host(at); }
};

TEST_F(VersionFunctions, TheVersionAndPlatformAreConstants)
{
    WorldBuilder wb;
    wb.Add(2, 0);
    Open(wb);
    // The version is split over three keywords, 5, 51 and 4076. Of the yes-or-no keywords only
    // isnet and iswin give 1.
    static constexpr std::pair<const char*, int32_t> kCases[] = {
        {"vermajor", 5}, {"verminor", 51}, {"verbuild", 4076}, {"iszem", 0}, {"isnet", 1},  {"iskp3d", 0},
        {"isloomcr", 0}, {"is3dcntl", 0},  {"isdos", 0},       {"iswin", 1}, {"isunix", 0}, {"isbigend", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Run([&c](RxlAssembler& a) { a.Op(c.first); }), c.second) << c.first;
}

TEST_F(VersionFunctions, TheDisplaysCapabilitiesAndConfigurationsAreReported)
{
    WorldBuilder wb;
    wb.Add(2, 0);
    Open(wb);
    // These two flag bits are what grinfo has to hand back through its second reference further
    // down.
    RecordingDisplayDriver display(engine.State().arena, 64, 32, 0x200 | 0x10000);
    ASSERT_TRUE(OpenDisplay(engine.State(), display));
    uint8_t* info = Host(engine.State().drivers.displayInfo);
    const EAddr values = Alloc(8), names = Alloc(8), first = Alloc(8), second = Alloc(16);
    // Two parallel tables, indexed by configuration: entry 0 is 640 and "low", entry 1 is 800 and
    // "high colour". The name table holds engine addresses of the texts, not host pointers.
    StoreI32(Host(values), 640);
    StoreI32(Host(values) + 4, 800);
    std::memcpy(Host(first), "low", 4);
    std::memcpy(Host(second), "high colour", 12);
    StoreU32(Host(names), first);
    StoreU32(Host(names) + 4, second);
    // With a count of 2 the valid indexes are 0 and 1, so the current configuration is the last
    // one.
    StoreI16(info + DisplayInfoField::kConfigCount, 2);
    StoreI16(info + DisplayInfoField::kConfigCurrent, 1);
    StoreU32(info + DisplayInfoField::kConfigValues, values);
    StoreU32(info + DisplayInfoField::kConfigNames, names);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("iszbuf"); }), 1);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("issmooth"); }), 0);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("isfog"); }), 1);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("numgrcfg"); }), 2);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("getgrcfg"); }), 1);
    // The configuration's name reaches a buffer whose block ends five bytes on: it is cut there.
    const EAddr block = Alloc(255), cut = block + 251, device = Alloc(16);
    // Filled with 'x' so that the string comparison below passes only if the function writes the
    // terminator too.
    std::memset(Host(device), 'x', 16);
    Run(
        [&](RxlAssembler& a)
        {
            // The arguments are the configuration's index, references for its value and for the
            // display's flags, then the buffers for the device's name and the configuration's
            // name.
            a.Int(1);
            Ref(a, 0);
            Ref(a, 1);
            Buffer(a, device);
            Buffer(a, cut);
            a.Op("grinfo").Int(0);
        });
    EXPECT_EQ(Counter(0), 800);
    EXPECT_EQ(Counter(1), 0x200 | 0x10000);
    // Of "high colour" four characters and the terminator fit in the five bytes. The explicit
    // length of 5 makes the comparison include the terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Host(cut)), 5), std::string("high\0", 5));
    EXPECT_STREQ(reinterpret_cast<const char*>(Host(device)), "memory display");
    // Past the configurations: zeros and empty texts.
    Run(
        [&](RxlAssembler& a)
        {
            // Index 2 equals the count, the first one past the end.
            a.Int(2);
            Ref(a, 0);
            Ref(a, 1);
            Buffer(a, device);
            Buffer(a, cut);
            a.Op("grinfo").Int(0);
        });
    // The counters and the buffer still held 800, the flags and "high" from the call before, so
    // zeros here show that they were overwritten and not just left alone. The flags are cleared
    // too, although they belong to the display and not to a configuration.
    EXPECT_EQ((std::array{Counter(0), Counter(1), int32_t{Host(cut)[0]}}), (std::array{0, 0, 0}));
    // 7 is past the two configurations as well, yet the request still reaches the driver as its
    // latest call.
    Run([](RxlAssembler& a) { a.Int(7).Op("setgrcfg").Int(0); });
    ASSERT_FALSE(display.Calls().empty());
    EXPECT_EQ(display.Calls().back().strSlot, "configuration");
}

// Properties: speed (long 42), label (text "hello"), ratio (float 1.5), count (short 7), one of an unknown
// type, and a text whose offset lies outside the list.
ByteVector PropertyList()
{
    // The list starts with its count, 6, and a zero word; the entries follow, then the text that
    // "label" points to.
    ByteVector v;
    PutU16(v, 6);
    PutU16(v, 0);
    const auto entry = [&v](uint16_t type, const char* name, uint32_t value)
    {
        // An entry takes 46 bytes: 2 for the type, 32 for the zero-padded name, 4 for the value
        // and 8 zeros.
        PutU16(v, type);
        ByteVector text(32, 0);
        std::memcpy(text.data(), name, std::strlen(name));
        v.insert(v.end(), text.begin(), text.end());
        PutU32(v, value);
        v.insert(v.end(), 8, 0);
    };
    // Offsets count from the start of the stored record, whose own 4-byte head comes before these
    // bytes: 4 + 4 + 6 * 46 = 284. A new entry moves the text by 46, so the 6 here and the count
    // above must change together.
    const uint32_t textAt = 8 + 6 * 46;
    entry(0, "speed", 42);
    entry(1, "label", textAt);
    // The value field holds the float's bit pattern; converting 1.5 to an integer would store 1.
    entry(2, "ratio", std::bit_cast<uint32_t>(1.5f));
    entry(3, "count", 7);
    entry(9, "odd", 0);
    entry(1, "lost", 5000);
    PutText(v, "hello");
    return v;
}

TEST_F(VersionFunctions, PropertiesAreReachedByNameOrIndexAsTheirTypeSays)
{
    WorldBuilder wb;
    wb.Add(1, 0, "owner");
    wb.Sub(1, 31, PropertyList());
    wb.Add(2, 0);
    Open(wb);
    const auto byName = [](const char* name)
    { return [name](RxlAssembler& a) { a.Object(1).String(name).Op("property"); }; };
    // The result is a reference: its payload is the address of the value, and its type follows the
    // entry's type, 0 giving 0x63, 1 giving 0x60, 2 giving 0x65 and 3 giving 0x61.
    const RxlValue speed = Evaluate(byName("speed"));
    EXPECT_EQ(speed.type, 0x63);
    EXPECT_EQ(LoadI32(Host(static_cast<EAddr>(speed.payload))), 42);
    const RxlValue label = Evaluate(byName("label"));
    EXPECT_EQ(label.type, 0x60);
    EXPECT_STREQ(reinterpret_cast<const char*>(Host(static_cast<EAddr>(label.payload))), "hello");
    EXPECT_EQ(Evaluate(byName("ratio")).type, 0x65);
    // Indexes count from zero, so 3 is the fourth entry, "count". Its value is read back as 16
    // bits, as its type says.
    const RxlValue count = Evaluate([](RxlAssembler& a) { a.Object(1).Int(3).Op("propi"); });
    EXPECT_EQ(count.type, 0x61);
    EXPECT_EQ(LoadI16(Host(static_cast<EAddr>(count.payload))), 7);
    // A missing name, an index at the count, an unknown type, a text outside the list and an object without
    // properties stop the program with -1 and a null reference.
    for (const auto& build :
         {std::function<void(RxlAssembler&)>(byName("spee")),
          std::function<void(RxlAssembler&)>(byName("speedy")),
          std::function<void(RxlAssembler&)>(byName("odd")),
          std::function<void(RxlAssembler&)>(byName("lost")),
          std::function<void(RxlAssembler&)>([](RxlAssembler& a) { a.Object(1).Int(6).Op("propi"); }),
          std::function<void(RxlAssembler&)>([](RxlAssembler& a) { a.Object(1).Int(-1).Op("propi"); }),
          std::function<void(RxlAssembler&)>([](RxlAssembler& a)
                                             { a.Object(2).String("speed").Op("property"); })})
    {
        // "spee" and "speedy" show that a name has to match in full, neither a beginning nor an
        // extension of it being enough. The failure has type 0x60, the same as a text that was
        // found, so only the null payload tells the two apart.
        const RxlValue v = Evaluate(build, RxlStatus::kBrokenOff);
        EXPECT_EQ(v.type, 0x60);
        EXPECT_EQ(v.payload, 0);
    }
    // The changed flag: set, read and cleared by reading.
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Object(1).Op("prpchng?"); }), 0);
    Run([](RxlAssembler& a) { a.Object(1).Op("prpchng").Int(0); });
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Object(1).Op("prpchng?"); }), 1);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Object(1).Op("prpchng?"); }), 0);
    // Object 2 has no property list, so even the question stops the program, with 0 as its value.
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Object(2).Op("prpchng?"); }, RxlStatus::kBrokenOff), 0);
}

TEST_F(VersionFunctions, SkyAndGroundSettingsAreTakenWithinTheirRanges)
{
    WorldBuilder wb;
    wb.Sub(0, 1, ByteVector(8, 0));
    wb.Add(2, 0);
    Open(wb);
    const EAddr buffer = Alloc(8);
    const uint8_t settings[8] = {10, 9, 2, 20, 4, static_cast<uint8_t>(-3), 5, 0x0B};
    std::memcpy(Host(buffer), settings, 8);
    Run(
        [&](RxlAssembler& a)
        {
            // The buffer comes first and the world's number second, for both sethoriz and
            // gethoriz.
            Buffer(a, buffer);
            a.Int(1).Op("sethoriz").Int(0);
        });
    // The nine bands and the step of -3 are refused one by one; the rest is taken.
    const std::array<uint8_t, 8> expected = {10, 7, 2, 20, 4, 1, 5, 0x0B};
    // The settings were given for world 1, and the same eight bytes come back for 0 and 1. The
    // refused bytes read as 7 and 1, which are neither the values given nor the zeros of the
    // record.
    for (int world : {0, 1})
    {
        // A byte that gethoriz failed to write would show up as 0xEE.
        std::memset(Host(buffer), 0xEE, 8);
        Run(
            [&](RxlAssembler& a)
            {
                Buffer(a, buffer);
                a.Int(world).Op("gethoriz").Int(0);
            });
        std::array<uint8_t, 8> got{};
        std::memcpy(got.data(), Host(buffer), 8);
        EXPECT_EQ(got, expected) << "world " << world;
    }
    const EngineState& state = engine.State();
    // The first six settings lie in the record behind its 4-byte head. The checks after this one
    // look outside the record: the background colour is byte 6 of the settings, the 5.
    EXPECT_EQ(std::memcmp(state.arena.Host(state.SubRecord(0, 1)) + 4, expected.data(), 6), 0);
    EXPECT_EQ(state.views.uBackgroundColour, 5);
    EXPECT_EQ(state.arena.Host(state.cells.display)[DisplayCell::kClearBuffer], 3);
    EXPECT_TRUE(state.uEngineFlags & 0x400);
}

TEST_F(VersionFunctions, AutomaticSoundsAreNumberedFromOne)
{
    WorldBuilder wb;
    ByteVector sounds;
    // A count, then entries of 16 bytes: flags, the sound's number and 12 zeros.
    PutI16(sounds, 2);
    for (const auto& [flags, sound] : {std::pair{0, 12}, std::pair{1, 13}})
    {
        PutU16(sounds, static_cast<uint16_t>(flags));
        PutI16(sounds, static_cast<int16_t>(sound));
        sounds.insert(sounds.end(), 12, 0);
    }
    wb.Add(2, 0);
    wb.Sub(2, 34, sounds);
    Open(wb);
    // Number 1 is the first entry and gives its sound, 12. Number 2 exists but has flag 1 set and
    // gives 0 instead of 13. 0 and 3 lie outside the list and give -1.
    for (const auto& c : {std::pair{1, 12}, std::pair{2, 0}, std::pair{3, -1}, std::pair{0, -1}})
        EXPECT_EQ(Run([&c](RxlAssembler& a) { a.Int(c.first).Op("autosnd"); }), c.second) << c.first;
}

TEST_F(VersionFunctions, RotationsAndBearingsAreInDegrees)
{
    WorldBuilder wb;
    wb.Add(1, 0, "turned");
    ByteVector placement(26, 0);
    // 0x4000 is a quarter of the 65536 steps of a full turn, so the object is turned by 90 degrees
    // about its second axis.
    StoreU16(placement.data() + 2, 0x4000);
    wb.Sub(1, 3, placement);
    wb.Add(2, 0);
    // Each call writes to counters of its own, so one frame yields the twenty results.
    wb.Program(2, Compiled("cmbnrot(0, 270, 0, 0, 0, 0, &counter(0), &counter(1), &counter(2));"
                           "invrot(0, 90, 0, &counter(3), &counter(4), &counter(5));"
                           "orient(#1, &counter(6), &counter(7), &counter(8));"
                           "rrot(#1, 0, 45, 0, &counter(9), &counter(10), &counter(11));"
                           "bearing(0, 0, 0, 0, 0, 100, &counter(12), &counter(13));"
                           "bearing(0, 0, 0, 100, 0, 0, &counter(14), &counter(15));"
                           "bearing(0, 0, 0, 0, 100, 100, &counter(16), &counter(17));"
                           "bearing(5, 5, 5, -95, 5, 5, &counter(18), &counter(19)); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    // 270 degrees comes back as -90, and rrot adds its 45 to the object's 90 to give 135. A
    // bearing is a pitch and a heading: 100 along z gives 0 and 0, 100 along x a heading of 90,
    // and equal steps in y and z a pitch of 45. From x 5 to x -95 the heading is -90.
    const int32_t expected[20] = {0, -90, 0, 0, -90, 0, 0, 90, 0, 0, 135, 0, 0, 0, 0, 90, 45, 0, 0, -90};
    // The tolerance allows for a degree lost between binary angles and whole degrees.
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(Counter(i), expected[i], 1) << i;
}

TEST_F(VersionFunctions, TheActiveFacetIsTakenOnceAndTheBarShownOnlyWhenItChanges)
{
    WorldBuilder wb;
    wb.Add(1, 0);
    wb.Add(2, 0);
    Open(wb);
    engine.State().views.aiActiveFacet[0] = 17;
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("actfac"); }), 17);
    // Reading the facet clears it, so the second read finds 0.
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("actfac"); }), 0);
    auto& log = engine.Shell().log;
    // Drops what opening the world has logged, so the comparison at the end sees only the calls
    // below.
    log.clear();
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("barshown"); }), 1);
    // The bar is already shown, so this call logs nothing; of the two hiding calls after it only
    // the first does.
    Run([](RxlAssembler& a) { a.Int(1).Op("showbar").Int(0); });
    Run([](RxlAssembler& a) { a.Int(0).Op("showbar").Int(0); });
    Run([](RxlAssembler& a) { a.Int(0).Op("showbar").Int(0); });
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("barshown"); }), 0);
    Run([](RxlAssembler& a) { a.Object(1).Op("propdlg").Int(0); });
    // There is no object 99, and the log gets no entry for it.
    Run([](RxlAssembler& a) { a.Object(99).Op("propdlg").Int(0); });
    EXPECT_EQ(log, (std::vector<std::string>{"movement bar hidden", "properties of 1"}));
}

} // namespace
} // namespace Quillomere::Test
