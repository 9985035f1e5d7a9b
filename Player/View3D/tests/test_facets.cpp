// The facet walk's flags: depth-sorted groups and their order-record marks, double-sided facets, inherited
// orientation, light reuse, and the colour-0 facets of the clipping path.
#include "View3D/tests/listreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
// A facet of the test shape: a square facing the eye at depth fraction z (0 near, 16384 far), or the
// group head (flag 0x10) whose first two corners multiply to the group's length less one.
struct Facet
{
    int16_t z = 0;
    uint8_t uColour = 1;
    uint8_t uFlags = 0;
    bool bAway = false; // wound to face away from the eye
    uint16_t head[2] = {0, 0};
};

// One object of size 1000 at (-500, -500, zNear) whose shape holds the facets in order.
TempWorld FacetWorld(const std::string& strName, const std::vector<Facet>& facets, int32_t zNear = 2000,
                     const ByteVector& order = {})
{
    ShapeSpec shape;
    shape.strName = "facets";
    std::map<int16_t, uint16_t> depths;
    for (const Facet& f : facets)
    {
        uint16_t p = static_cast<uint16_t>(shape.points.size());
        if (f.uFlags & kFacetHidden)
        {
            // The head's corners are point numbers whose product gives the length: points enough exist.
            while (shape.points.size() < std::max<size_t>(f.head[0], f.head[1]) + 1)
                shape.points.push_back({0, 0, 0});
            shape.polygons.push_back({{f.head[0], f.head[1], 0, 0}, f.uColour});
            shape.facetFlags.push_back(f.uFlags);
            continue;
        }
        // Squares at one depth share their corners.
        auto shared = depths.find(f.z);
        if (shared != depths.end())
            p = shared->second;
        else
        {
            depths[f.z] = p;
            for (auto [x, y] :
                 {std::pair{0, 0}, std::pair{16384, 0}, std::pair{16384, 16384}, std::pair{0, 16384}})
                shape.points.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), f.z});
        }
        std::vector<uint16_t> c{p, static_cast<uint16_t>(p + 1), static_cast<uint16_t>(p + 2),
                                static_cast<uint16_t>(p + 3)};
        if (f.bAway)
            std::reverse(c.begin(), c.end());
        shape.polygons.push_back({c, f.uColour});
        shape.facetFlags.push_back(f.uFlags);
    }
    WorldBuilder world;
    world.Shape(shape);
    ObjectSpec& o = world.Add(1);
    o.aiPosition[0] = o.aiPosition[1] = -500;
    o.aiPosition[2] = zNear;
    o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 1000;
    ByteVector colours;
    for (int c = 1; c <= 40; ++c)
        colours.push_back(static_cast<uint8_t>(100 + c));
    o.subs.push_back({1, colours});
    if (!order.empty())
        o.subs.push_back({11, order});
    return TempWorld(strName, world);
}

std::vector<int> Colours(const std::vector<Record>& records)
{
    std::vector<int> out;
    for (const Record& r : records)
        out.push_back(r.uColour);
    return out;
}

constexpr uint8_t kHead = kFacetHidden;
} // namespace

TEST(FacetGroups, GroupsAreDrawnFarthestFirstAndTheirEqualDepthsByTheRule)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<Facet> facets;
        std::vector<int> drawn;
    } const aCases[] = {
        {"outside a group: stored order", {{0, 1}, {8000, 2}, {16000, 3}}, {1, 2, 3}},
        {"a group of three: farthest first",
         {{0, 9, kHead, false, {1, 3}}, {0, 1}, {8000, 2}, {16000, 3}},
         {3, 2, 1}},
        // The head counts itself: 1 x 2 + 1 = 3 takes two facets, the third is drawn after the group.
        {"the group ends after its length",
         {{0, 9, kHead, false, {1, 2}}, {0, 1}, {8000, 2}, {16000, 3}},
         {2, 1, 3}},
        {"equal depths: the reverse of their stored order",
         {{0, 9, kHead, false, {1, 3}}, {4000, 1}, {4000, 2}, {4000, 3}},
         {3, 2, 1}},
        // An attached facet follows its anchor whatever its depth.
        {"attached facets follow their anchor",
         {{0, 9, kHead, false, {1, 4}}, {0, 1}, {16000, 2, kFacetAttach}, {8000, 3}, {12000, 4}},
         {4, 3, 1, 2}},
        {"facets turned away are left out of the group",
         {{0, 9, kHead, false, {1, 3}}, {0, 1}, {8000, 2, 0, true}, {16000, 3}},
         {3, 1}},
    };
    for (const Case& c : aCases)
    {
        TempWorld world = FacetWorld("groups", c.facets);
        ViewRun run;
        ASSERT_EQ(run.Run(world), "") << c.pszWhat;
        EXPECT_EQ(Colours(Records(run.engine.State())), c.drawn) << c.pszWhat;
    }
}

TEST(FacetGroups, AGroupSortsAtMostTwentyFiveHundredFacets)
{
    // A head whose product is 3000 and 2999 facets after it on ten depths cycling near to far: the first
    // 2499 come out sorted, the rest in their stored order.
    std::vector<Facet> facets{{0, 9, kHead, false, {50, 60}}};
    for (int i = 0; i < 2999; ++i)
        facets.push_back({static_cast<int16_t>(1600 * (i % 10)), static_cast<uint8_t>(1 + i % 10)});
    TempWorld world = FacetWorld("long", facets);
    ViewRun run;
    EngineState& s = run.engine.State();
    s.views.cbDisplayList = 200000;
    s.views.displayList = EngineAllocFixed(s.arena, s.views.cbDisplayList);
    ASSERT_EQ(run.Run(world), "");
    std::vector<int> drawn = Colours(Records(s));
    ASSERT_EQ(drawn.size(), 2999u);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.begin() + 2499, std::greater<int>()));
    EXPECT_EQ(drawn[0], 10);
    EXPECT_EQ(drawn[2498], 1);
    for (int i = 2499; i < 2999; ++i)
        ASSERT_EQ(drawn[i], 1 + i % 10) << i;
}

TEST(FacetGroups, AMarkedFacetSplitsTheNodeAndMarksTheCopysOrderValues)
{
    // Colour 2 has an order-record entry of value 7: after it is drawn the node ends and a copy of it goes
    // on with value 7 marked, so that depth ordering can place the object's two parts apart.
    ByteVector order;
    PutU16(order, 1);
    PutI16(order, 2);
    PutU16(order, 7);
    PutU16(order, 0);
    TempWorld world =
        FacetWorld("split", {{0, 9, kHead, false, {1, 3}}, {0, 1}, {8000, 2}, {16000, 3}}, 2000, order);
    ViewRun run;
    ASSERT_EQ(run.Run(world), "");
    const EngineState& s = run.engine.State();
    EAddr first = LoadU32(s.arena.Host(s.views.displayList) + NodeField::kChild);
    EAddr second = LoadU32(s.arena.Host(first) + NodeField::kNext);
    ASSERT_NE(second, kNullAddr);
    EXPECT_EQ(LoadU16(s.arena.Host(second) + NodeField::kObjectNumber), 1);
    EXPECT_EQ(LoadU32(s.arena.Host(second) + NodeField::kPrevious), first);
    EXPECT_EQ(LoadU32(s.arena.Host(second) + NodeField::kNext), kNullAddr);
    auto orderValue = [&](EAddr node)
    {
        const uint8_t* pbC = s.arena.Host(node + kNodeHeadLength);
        EXPECT_EQ(LoadU16(pbC), kCommandOrder);
        return LoadU16(pbC + 4);
    };
    EXPECT_EQ(orderValue(first), 7);
    EXPECT_EQ(orderValue(second), 0x8007);
    std::vector<Record> records = Records(s);
    ASSERT_EQ(records.size(), 3u);
    // Farthest first: 3 and the marked 2 in the first node, then 1 in the copy.
    EXPECT_EQ(Colours(records), (std::vector<int>{3, 2, 1}));
}

TEST(FacetFlags, VisibilityFollowsDoubleSidedAndInheritedOrientation)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<Facet> facets;
        std::vector<int> drawn;
    } const aCases[] = {
        {"turned away: left out", {{0, 1, 0, true}}, {}},
        {"double-sided: drawn", {{0, 1, kFacetDoubleSided, true}}, {1}},
        {"inheriting from a facet turned away", {{0, 1, 0, true}, {8000, 2, kFacetInherits}}, {}},
        {"inheriting from a facet facing the eye", {{0, 1}, {8000, 2, kFacetInherits, true}}, {1, 2}},
        // 0x20 on the tested facet turns what it hands on, not its own visibility.
        {"0x20 on the tested facet", {{0, 1, kFacetTurnsOrientation}, {8000, 2, kFacetInherits}}, {1}},
        {"0x20 on the inheriting facet", {{0, 1}, {8000, 2, kFacetInherits | kFacetTurnsOrientation}}, {1}},
        {"double-sided hands on a front",
         {{0, 1, kFacetDoubleSided, true}, {8000, 2, kFacetInherits, true}},
         {1, 2}},
    };
    for (const Case& c : aCases)
    {
        TempWorld world = FacetWorld("visibility", c.facets);
        ViewRun run;
        ASSERT_EQ(run.Run(world), "") << c.pszWhat;
        EXPECT_EQ(Colours(Records(run.engine.State())), c.drawn) << c.pszWhat;
    }
}

TEST(FacetFlags, DoubleSidedFacetsKeepTheirOrderUnclippedAndAreReversedWhenClippedFromBehind)
{
    // Unclipped, a double-sided facet seen from behind keeps its stored order.
    TempWorld world = FacetWorld("twosided", {{0, 1, kFacetDoubleSided, true}});
    ViewRun run;
    ASSERT_EQ(run.Run(world), "");
    std::vector<Record> records = Records(run.engine.State());
    ASSERT_EQ(records.size(), 1u);
    using P = std::pair<int16_t, int16_t>;
    // Corners (0, 16384), (16384, 16384), (16384, 0), (0, 0) of the square at z 2000: stored order.
    EXPECT_EQ(records[0].points, (std::vector<P>{{0, 0}, {320, 0}, {320, 200}, {0, 200}}));
    // Reaching past the window's sides the facet is clipped: drawn from behind, its outline runs the other
    // way round, so that it comes out wound as if seen from the front.
    TempWorld wide = FacetWorld("twosidedclip", {{0, 1, kFacetDoubleSided, true}}, 600);
    ViewRun run2;
    ASSERT_EQ(run2.Run(wide), "");
    std::vector<Record> clipped = Records(run2.engine.State());
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].uCount, 0x8004);
    EXPECT_EQ(clipped[0].points, (std::vector<P>{{0, 199}, {319, 199}, {319, 0}, {0, 0}}));
}

TEST(FacetFlags, AColourZeroFacetBeforeAnUnseenOneIsTakenBackOnlyWhenClipped)
{
    // Colour 40 has table entry 0 and flag 8 draws it all the same; the facet after it faces away.
    for (auto [zNear, iDrawn] : {std::pair{2000, 1}, std::pair{300, 0}})
    {
        TempWorld world = FacetWorld("flag8", {{0, 40, kFacetKeepZero}, {8000, 2, 0, true}}, zNear);
        ViewRun run;
        ASSERT_EQ(run.Run(world, 0), "");
        // Colour 40's entry is set to 0 in the colour table.
        EngineState& s = run.engine.State();
        s.arena.Host(s.SubRecord(1, 1))[4 + 39] = 0;
        run.engine.RunFrames(1);
        EXPECT_EQ(Records(s).size(), static_cast<size_t>(iDrawn)) << zNear;
    }
}
