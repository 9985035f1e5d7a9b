// Lights: lit facets take the shade of their palette ramp that their light level gives, from the ambient
// level and the point, spot and directional lights collected each frame; relighting bakes the same shades
// into the colour tables.
#include "View3D/tests/listreader.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
constexpr uint8_t kBase = 100;
constexpr int8_t kRampSteps = 7;

struct Light
{
    int32_t aiPosition[3];
    int32_t iRange;
    uint16_t uFlags = 0x8000;
    uint16_t uBeam = 0, uFalloff = 100;
    int16_t aiAngles[3] = {0, 0, 0};
};

// The light record's bytes after its chunk head (the record's offsets less 4).
ByteVector LightRecord(const Light& l)
{
    ByteVector rec(62, 0);
    StoreI32(rec.data() + 0, l.iRange);
    StoreU16(rec.data() + 8, l.uFlags);
    for (int i = 0; i < 3; ++i)
    {
        StoreI32(rec.data() + 10 + 4 * i, l.aiPosition[i]);
        StoreI16(rec.data() + 34 + 2 * i, l.aiAngles[i]);
    }
    StoreU16(rec.data() + 46, l.uBeam);
    StoreU16(rec.data() + 50, l.uFalloff);
    return rec;
}

// A cube from (-200, -200, 2000) to (200, 200, 2400) whose faces reflect base colour 100, and one small
// object per light beside the eye.
TempWorld LitWorld(const std::string& strName, const std::vector<Light>& lights,
                   const std::vector<uint8_t>& flags = {}, int32_t x = -200, int32_t y = -200)
{
    WorldBuilder world;
    ShapeSpec shape = BoxShape("cube", false);
    shape.facetFlags = flags;
    world.Shape(shape);
    ObjectSpec& cube = world.Add(1);
    cube.aiPosition[0] = x;
    cube.aiPosition[1] = y;
    cube.aiPosition[2] = 2000;
    cube.aiSize[0] = cube.aiSize[1] = cube.aiSize[2] = 400;
    cube.subs.push_back({1, ByteVector(6, 50)});
    cube.subs.push_back({23, ByteVector(6, kBase)});
    for (size_t i = 0; i < lights.size(); ++i)
    {
        // The lights' owners are not drawn; their positions come from the records.
        ObjectSpec& o = world.Add(static_cast<uint16_t>(10 + i));
        o.iFlags = 0x10000000;
        o.subs.push_back({14, LightRecord(lights[i])});
    }
    return TempWorld(strName, world);
}

struct LitRun : ViewRun
{
    // Opens the world with lights on at the ambient level and the base colour's ramp of 7 steps.
    std::string Open(const TempWorld& world, uint8_t uAmbient)
    {
        if (!world.bOk)
            return world.strWhy;
        if (engine.Open(world.folder.string()) != 0)
            return engine.Error();
        EngineState& s = engine.State();
        s.uEngineFlags |= kEngineFlagLights;
        s.world.uAmbientLevel = uAmbient;
        if (!s.views.selectedRamps)
            return "no ramps";
        s.arena.Host(s.views.selectedRamps)[4 + kBase] = static_cast<uint8_t>(kRampSteps);
        return {};
    }
    // The shade of a face of the cube (colour 1 the front) in the next frame.
    int FrontShade(uint16_t uColour = 1)
    {
        engine.RunFrames(1);
        for (const Record& r : Records(engine.State()))
            if (r.uNode == 1 && r.uColour == uColour)
                return r.uShade;
        return -1;
    }
};
} // namespace

TEST(Lights, ShadeRunsDownTheRampByTheLightLevel)
{
    // shade = b + trunc((1 - L) d[b] + 0.49): L the ambient level / 256 with no light in range.
    struct Case
    {
        uint8_t uAmbient;
        int iShade;
    } const aCases[] = {{0, 107}, {64, 105}, {128, 103}, {192, 102}, {255, 100}};
    TempWorld world = LitWorld("ambient", {});
    for (const Case& c : aCases)
    {
        LitRun run;
        ASSERT_EQ(run.Open(world, c.uAmbient), "");
        EXPECT_EQ(run.FrontShade(), c.iShade) << int{c.uAmbient};
    }
}

TEST(Lights, LightsAddByDistanceBeamAndFacing)
{
    // The front face's centre is (0, 0, 2000); its normal points at the eye.
    struct Case
    {
        const char* pszWhat;
        std::vector<Light> lights;
        uint8_t uAmbient;
        int iShade;
    } const aCases[] = {
        {"a point light at its range straight ahead: full light", {{{0, 0, 0}, 2000}}, 0, 100},
        {"at half its range away: half light", {{{0, 0, 0}, 1000}}, 0, 103},
        {"a range of 0 is no light", {{{0, 0, 0}, 0}}, 0, 107},
        {"switched off", {{{0, 0, 0}, 2000, 0}}, 0, 107},
        {"no distance fall-off: full light", {{{0, 0, 0}, 10, 0x8000, 0, 0}}, 0, 100},
        {"a spot whose beam exponent is 0 is a point light",
         {{{0, 0, 0}, 1000, 0x8000, 0, 100, {0, 0, 0}}},
         0,
         103},
        {"a spot aimed at the face", {{{0, 0, 0}, 1000, 0x8000, 100, 100, {0, 0, 0}}}, 0, 103},
        {"a spot turned away", {{{0, 0, 0}, 1000, 0x8000, 100, 100, {0, -32768, 0}}}, 0, 107},
        {"a light from the side, at 60 degrees and half its range", {{{3464, 0, 0}, 2000}}, 0, 105},
        {"two-sided behind the face takes light away", {{{0, 0, 2200}, 200}}, 128, 107},
        {"one-sided behind the face does nothing", {{{0, 0, 2200}, 200, 0x8800}}, 128, 103},
        {"directional along the view axis", {{{0, 0, -100}, 1, 0xA000, 0, 0}}, 0, 100},
        // A light exactly at the face's centre is full light, not a division by zero.
        {"at the centre", {{{0, 0, 2000}, 500}}, 0, 100},
    };
    for (const Case& c : aCases)
    {
        TempWorld world = LitWorld("lights", c.lights);
        LitRun run;
        ASSERT_EQ(run.Open(world, c.uAmbient), "") << c.pszWhat;
        EXPECT_EQ(run.FrontShade(), c.iShade) << c.pszWhat;
    }
}

TEST(Lights, TableHoldsTenEntriesOfFortySevenBytes)
{
    std::vector<Light> lights;
    for (int i = 0; i < 11; ++i)
        lights.push_back({{100 * i, 0, 0}, 1000 + i, 0x8000, 0, 100});
    TempWorld world = LitWorld("eleven", lights);
    LitRun run;
    ASSERT_EQ(run.Open(world, 0), "");
    run.engine.RunFrames(1);
    const ViewPipeline& p = run.view.Pipeline();
    ASSERT_EQ(p.LightCount(), 10u);
    for (uint32_t i = 0; i < 10; ++i)
    {
        const uint8_t* pbE = p.LightTable() + 47 * i;
        EXPECT_EQ(LoadI16(pbE), static_cast<int16_t>(10 + i)) << i;
        // The eye is at the origin and the view turns nothing: the position is the light's own.
        EXPECT_EQ(LoadI32(pbE + 2), 100 * static_cast<int32_t>(i)) << i;
        float range;
        std::memcpy(&range, pbE + 34, 4);
        EXPECT_EQ(range, 1000.0f + i) << i;
        EXPECT_EQ(LoadU16(pbE + 42), 0x8000) << i;
        EXPECT_EQ(pbE[44] & pbE[45] & pbE[46], 255) << i;
    }
}

TEST(Lights, RelightingBakesTheShadesIntoTheColourTable)
{
    TempWorld world = LitWorld("relight", {{{0, 0, 0}, 2000}});
    LitRun run;
    ASSERT_EQ(run.Open(world, 0), "");
    EngineState& s = run.engine.State();
    ASSERT_TRUE(s.worldStart.relightWorld);
    s.worldStart.relightWorld(s.ObjectHead(0), 0);
    // It waits for the next view building, when the shapes and the palette are in place.
    const uint8_t* pbTable = s.arena.Host(s.SubRecord(1, 1)) + 4;
    EXPECT_EQ(pbTable[0], 50);
    s.uEngineFlags &= ~kEngineFlagLights;
    run.engine.RunFrames(1);
    // The front face sees the light fully; the others are turned from it or edge-on and fall to the
    // ramp's darkest colour.
    EXPECT_EQ(pbTable[0], 100);
    EXPECT_EQ(pbTable[1], 107);
    // Drawn without lights, the baked colour shows.
    EXPECT_EQ(run.FrontShade(), 100);
}

TEST(Lights, AFacetLitLikeTheOneBeforeReusesItsLevel)
{
    // The cube below and right of the eye shows its front (colour 1, nearly facing the light at the eye)
    // and its left face (colour 3, almost edge-on to it); the back face (2) between them faces away.
    struct Case
    {
        const char* pszWhat;
        std::vector<uint8_t> flags;
        int iLeft;
    } const aCases[] = {
        {"lit itself: nearly dark", {}, 107},
        {"flag 4 after the lit front, past a flag-4 back face: the front's level", {0, 4, 4}, 100},
        {"flag 4 after an unseen back face without it: computed anew", {0, 0, 4}, 107},
    };
    for (const Case& c : aCases)
    {
        TempWorld world = LitWorld("reuse", {{{0, 0, 0}, 1, 0x8000, 0, 0}}, c.flags, 100, -600);
        LitRun run;
        ASSERT_EQ(run.Open(world, 0), "") << c.pszWhat;
        EXPECT_EQ(run.FrontShade(1), 100) << c.pszWhat;
        EXPECT_EQ(run.FrontShade(3), c.iLeft) << c.pszWhat;
    }
}

TEST(Lights, WorldStartRelightsUnderEngineFlag0x100)
{
    // The world's ramps are all 0 here, so every relit colour is its base: the table's 50s become 100s.
    TempWorld world = LitWorld("startrelight", {{{0, 0, 0}, 2000}});
    ViewRun run;
    run.engine.State().uEngineFlags |= 0x100;
    ASSERT_EQ(run.Run(world, 1), "");
    const EngineState& s = run.engine.State();
    const uint8_t* pbTable = s.arena.Host(s.SubRecord(1, 1)) + 4;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pbTable[i], kBase) << i;
    // Without the flag the table stays as stored.
    TempWorld plain = LitWorld("startplain", {{{0, 0, 0}, 2000}});
    ViewRun run2;
    ASSERT_EQ(run2.Run(plain, 1), "");
    EXPECT_EQ(run2.engine.State().arena.Host(run2.engine.State().SubRecord(1, 1))[4], 50);
}
