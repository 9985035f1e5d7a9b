// The handlers called directly: look-ups over damaged tables, the bounds of property tables, the scaling of
// movement input and the records' byte forms.
#include "Protocol/tests/world_fixture.h"

#include <gtest/gtest.h>

using namespace Quillomere;

namespace
{
struct Names
{
    FixtureWorld w;
    Names() { BuildStandardWorld(w); }
    int32_t Find(const std::string& str) { return FindObjectByName(w.names, str); }
};
} // namespace

TEST(FindObjectByName, MatchesCaseBlindWithinThirtyTwoCharacters)
{
    Names n;
    const struct
    {
        std::string name;
        int32_t object;
    } cases[] = {
        {"Door", 3},                               // the first list's "Door" (object 5) is skipped
        {"dOoR", 3},   {"Ghost", 4},               // the bit-15 record is passed over, the next match counts
        {"Doo", 0},                                // a prefix is no match, and no number
        {"Doors", 0},  {std::string(40, 'q'), 0},  // equal, but longer than 32 characters
        {"7", 7},                                  // the decimal fallback
        {"12abc", 12},                             // the C library's conversion reads the leading number
        {"-3", -3},    {"99999999999", INT32_MAX}, // kept within 32 bits
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(n.Find(c.name), c.object) << c.name;
}

TEST(FindObjectByName, ThirtyTwoCharacterNamesStillMatch)
{
    FixtureWorld w;
    w.AddName(1, "x");
    w.EndList();
    w.AddName(21, std::string(32, 'k'));
    w.AddName(22, std::string(33, 'm'));
    w.EndList();
    w.EndList();
    EXPECT_EQ(FindObjectByName(w.names, std::string(32, 'K')), 21);
    EXPECT_EQ(FindObjectByName(w.names, std::string(33, 'm')), 0);
}

TEST(FindObjectByName, DamagedTablesStopInsteadOfLoopingOrOverreading)
{
    const std::vector<std::vector<uint8_t>> tables = {
        {},                                                  // nothing at all
        {0xFF, 0xFF, 0, 0, 0, 0},                            // a zero-size record after the first list
        {0xFF, 0xFF, 0, 0, 3, 0, 5, 0},                      // a record shorter than its header
        {0xFF, 0xFF, 0, 0, 200, 0, 5, 0, 'a', 0},            // a record past the table's end
        {0xFF, 0xFF, 0, 0},                                  // a header cut short
        {0xFF, 0xFF, 0, 0, 10, 0, 5, 0, 'a', 'b', 'c', 'd'}, // a name without its zero at the table's end
    };
    for (const auto& t : tables)
    {
        EXPECT_EQ(FindObjectByName(t, "abcd"), 0);
        EXPECT_EQ(FindObjectByName(t, "42"), 42);
    }
}

TEST(Properties, TypesBoundsAndTheChangedFlag)
{
    FixtureWorld w;
    BuildStandardWorld(w);
    CvxMessageBus atoms;
    CvxWorldStateHandlers h(w, atoms);
    const uint32_t lamp = atoms.AddAtom("Lamp");
    auto pair = [&](const char* psz) { return lamp | static_cast<uint32_t>(atoms.AddAtom(psz)) << 16; };

    // Property names are exact; atoms ignore case, so the other spelling goes before "power" has an atom.
    const uint16_t upper = atoms.AddAtom("Power");
    EXPECT_EQ(h.Handle(ToPlayer::kGetLongProperty, lamp | static_cast<uint32_t>(upper) << 16, 0, nullptr),
              0u);
    atoms.DeleteAtom(upper);
    EXPECT_EQ(h.Handle(ToPlayer::kGetLongProperty, pair("power"), 0, nullptr), 250u);
    EXPECT_EQ(h.Handle(ToPlayer::kGetFloatProperty, pair("glow"), 0, nullptr), 0x3F800000u);
    EXPECT_EQ(h.Handle(ToPlayer::kGetBoolProperty, pair("lit"), 0, nullptr), 1u);
    EXPECT_EQ(h.Handle(ToPlayer::kGetLongProperty, pair("glow"), 0, nullptr), 0u); // another type
    const std::vector<uint8_t> before = w.properties[12];
    h.Handle(ToPlayer::kSetLongProperty, pair("glow"), 5, nullptr);
    EXPECT_EQ(w.properties[12], before);
    h.Handle(ToPlayer::kSetBoolProperty, pair("lit"), 0x12340000u, nullptr);
    EXPECT_EQ(h.Handle(ToPlayer::kGetBoolProperty, pair("lit"), 0, nullptr), 0u);
    EXPECT_EQ(w.properties[12][6], 1); // marked changed

    // An object without a table, or a name that gives no object.
    const uint32_t door = atoms.AddAtom("Door");
    EXPECT_EQ(h.Handle(ToPlayer::kGetLongProperty, door | atoms.AddAtom("power") << 16, 0, nullptr), 0u);
    EXPECT_EQ(h.Handle(ToPlayer::kGetLongProperty, atoms.AddAtom("none") | atoms.AddAtom("power") << 16, 0,
                       nullptr),
              0u);
}

TEST(Properties, DamagedTablesAreNotReadOrWrittenPastTheirEnd)
{
    FixtureWorld w;
    BuildStandardWorld(w);
    CvxMessageBus atoms;
    CvxWorldStateHandlers h(w, atoms);
    const uint32_t labelPair = atoms.AddAtom("Lamp") | static_cast<uint32_t>(atoms.AddAtom("label")) << 16;
    const uint16_t text = atoms.AddAtom("a long text for a small buffer");
    std::vector<uint8_t>& t = w.properties[12];
    uint8_t* pEntry = t.data() + 8 + 46; // the string entry

    // A string offset and a size that reach past the table.
    const uint32_t offPast = static_cast<uint32_t>(t.size()) - 2;
    std::memcpy(pEntry + 34, &offPast, 4);
    const std::vector<uint8_t> before = t;
    EXPECT_EQ(h.Handle(ToPlayer::kSetStringProperty, labelPair, text, nullptr), 0u);
    EXPECT_EQ(h.Handle(ToPlayer::kGetStringProperty, labelPair, 0, nullptr), 0u);
    EXPECT_EQ(t, before);
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(pEntry + 34, &huge, 4);
    EXPECT_EQ(h.Handle(ToPlayer::kGetStringProperty, labelPair, 0, nullptr), 0u);

    // A count larger than the entries the table holds: only whole entries are looked at.
    t[4] = 200;
    EXPECT_EQ(h.Handle(ToPlayer::kGetLongProperty, atoms.AddAtom("Lamp") | atoms.AddAtom("power") << 16, 0,
                       nullptr),
              250u);
    t.resize(8 + 46 - 1);
    EXPECT_EQ(h.Handle(ToPlayer::kGetLongProperty, atoms.AddAtom("Lamp") | atoms.AddAtom("power") << 16, 0,
                       nullptr),
              0u);
}

TEST(MovementInput, ScalingIsClampedAndCapped)
{
    const struct
    {
        int8_t exponent;
        int16_t value;
        std::vector<std::pair<int32_t, int16_t>> queued;
    } cases[] = {
        {12, 100, {{0x100, 100}}},
        {14, 100, {{0x100, 400}}},
        {11, 100, {{0x100, 50}}},
        {12, -100, {{0x200, 100}}},
        {12, -32768, {{0x200, 0x7FFF}}}, // the negated least value is capped
        {127, 1, {{0x100, 0x7FFF}}},     // a huge shift is clamped, then capped
        {-128, 30000, {}},               // shifted to nothing: no command
        {0, 4095, {}},
        {0, 4096, {{0x100, 1}}},
    };
    for (const auto& c : cases)
    {
        FixtureWorld w;
        BuildStandardWorld(w);
        w.axes[0].scaleExponent = c.exponent;
        CvxMessageBus atoms;
        CvxWorldStateHandlers h(w, atoms);
        const auto record = EncodeMovementRecord({{c.value, 0, 0, 0, 0, 0}});
        const SvxCopyData copy{CopyKind::kMovementInput, 12, record.data()};
        EXPECT_EQ(h.Handle(WM_COPYDATA, 0, 0, &copy), 1u);
        EXPECT_EQ(w.queued, c.queued) << int(c.exponent) << " " << c.value;
    }
}

TEST(Records, ByteFormsAndAngles)
{
    const auto vp = EncodeViewpointRecord({1, -2, 3, 0.0f, 180.0f, 0.0f});
    EXPECT_EQ(vp[4], 0xFE);
    EXPECT_EQ(vp[7], 0xFF);
    EXPECT_EQ(vp[19], 0x43); // 180.0f is 0x43340000
    const auto back = DecodeViewpointRecord(vp.data(), 24);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->y, -2);
    EXPECT_EQ(back->yaw, 180.0f);
    EXPECT_FALSE(DecodeEntityPositionRecord(vp.data(), 24));

    EXPECT_EQ(DegreesFromAngle(0xC000), -90.0f);
    EXPECT_EQ(AngleFromDegrees(90.0f), 16384);
    EXPECT_EQ(AngleFromDegrees(-0.001f), 0); // truncated toward zero
    EXPECT_EQ(AngleFromDegrees(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(AngleFromDegrees(1e30f), AngleFromDegrees(1e30f)); // defined for any value

    EXPECT_EQ(ColourSetMappingName(0xAB12), "ZEMGetColSet:ab12");
    EXPECT_EQ(ShareMappingName(255), "VXWatch:ff");
    EXPECT_EQ(UrlReadMappingName(16), "URLRead:10");
    EXPECT_STREQ(
        kVideoMemoryWarningText,
        "Direct3D has run out of video memory. Close any Direct3D applications running and reload the page.");
}

TEST(StatusText, ReadyIsEmptyAndTheAtomIsDeletedAfterTheSend)
{
    FixtureWorld w;
    CvxMessageBus atoms;
    CvxWorldStateHandlers h(w, atoms);
    std::vector<std::string> sent;
    auto send = [&](uint32_t message, uint32_t wParam, uint32_t) -> uint32_t
    {
        EXPECT_EQ(message, ToAdapter::kStatusText);
        std::string str;
        sent.push_back(wParam && atoms.GetAtomName(static_cast<uint16_t>(wParam), str) ? str : "<none>");
        return 0;
    };
    h.StatusText("Loading world", send);
    h.StatusText("Ready", send);
    EXPECT_EQ(sent, (std::vector<std::string>{"Loading world", "<none>"}));
    EXPECT_EQ(atoms.AtomCount(), 0u);
}
