// Tests of the 2D polygon class: orientation, turns, the inside test, containment, hole splicing and the
// ear-clipping triangulation, on the edge cases the system relies on, on degenerate input, and on random
// simple polygons against the plain form of the algorithm.
#include "ShapeGen/tests/polygon_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Quillomere
{
namespace
{

using Polygon = CvxPolygonGeneral2D;
using Triangles = std::vector<std::vector<int32_t>>;

// Writing through the index operator one past the last vertex grows the polygon, so the points
// take the indices 0, 1, 2 and so on in list order. Nothing computes the orientation here: it
// stays kUnknown until the test calls CalcOrientation or SwapDirection.
Polygon Make(std::initializer_list<CvxVector2D> points)
{
    Polygon polygon;
    int32_t i = 0;
    for (const CvxVector2D& p : points)
        polygon[i++] = p;
    return polygon;
}

// Grows the list the same way as Make: Count() is the index of the next free place, so each write
// appends.
Polygon::CvxIndexList List(const std::vector<int32_t>& ai)
{
    Polygon::CvxIndexList list;
    for (int32_t i : ai)
        list[list.Count()] = i;
    return list;
}

// A tail of fewer than three indices is dropped: with seven entries the loop runs for i = 0 and 3
// and stops at 6, as 6 + 2 is not below 7. Triangulated checks the count first, so such a tail is
// reported and not lost silently.
Triangles Split(const Polygon::CvxIndexList& ai)
{
    Triangles triangles;
    for (int32_t i = 0; i + 2 < ai.Count(); i += 3)
        triangles.push_back({ai.At(i), ai.At(i + 1), ai.At(i + 2)});
    return triangles;
}

// The list starts empty because Triangulate appends to what it is given. The count is checked with
// EXPECT, as the fatal ASSERT form needs a function returning void.
Triangles Triangulated(const Polygon& polygon)
{
    Polygon::CvxIndexList ai;
    polygon.Triangulate(ai);
    EXPECT_EQ(ai.Count() % 3, 0);
    return Split(ai);
}

// The plain form: after every clip, test each position from the first with the class's own turn and inside
// tests on the remaining list.
Triangles PlainTriangulation(const Polygon& polygon)
{
    // Holds the vertices not yet clipped, in polygon order. The entries are polygon indices and
    // stay valid when others are erased; only their positions move.
    std::vector<int32_t> list;
    for (int32_t i = 0; i < polygon.cVertices(); ++i)
        list.push_back(i);
    Triangles triangles;
    while (list.size() > 3)
    {
        const size_t c = list.size();
        bool fFound = false;
        for (size_t i = 0; i < c && !fFound; ++i)
        {
            // The neighbours wrap around: for four vertices the first candidate is position 0 with
            // the triangle 3, 0, 1, which is why expected results below often start with the last
            // vertex.
            const int32_t a = list[i == 0 ? c - 1 : i - 1], b = list[i], d = list[i + 1 == c ? 0 : i + 1];
            // An ear needs a turn in the polygon's own direction and no remaining vertex inside.
            // The corners a, b and d are themselves in the list, which is harmless because
            // NoneInside does not count a point equal to a corner.
            if (polygon.CalcDeterminant(a, b, d) == polygon.Orientation() &&
                polygon.NoneInside(a, b, d, List(list)) == 1)
            {
                triangles.push_back({a, b, d});
                // Erasing the tip and leaving the scan restarts the search at position 0. This
                // fixes the order of the triangles, and the tests compare that order too, so
                // resuming at position i would give other expected results.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                fFound = true;
            }
        }
        // No position is an ear, as on degenerate outlines or with an orientation of kUnknown. The
        // triangles found so far are the result, so it can hold fewer than the vertex count minus
        // two.
        if (!fFound)
            return triangles;
    }
    // The last three vertices are taken without a turn or inside test, so a triangle that was
    // never oriented still gives 0, 1, 2. A polygon of fewer than three vertices gives nothing.
    if (list.size() == 3)
        triangles.push_back(list);
    return triangles;
}

// Half the sum of the cross products of successive corners: positive for counter-clockwise,
// negative for clockwise, zero for collinear points. The unit square 0, 1, 2, 3 sums 0 + 1 + 1 + 0
// = 2 and gives 1.
double SignedArea(const Polygon& polygon, const std::vector<int32_t>& ai)
{
    double s = 0;
    for (size_t k = 0; k < ai.size(); ++k)
    {
        // The index operator can grow a polygon, so the corners are read from a copy and the
        // argument keeps its vertices.
        Polygon copy(polygon);
        const CvxVector2D p = copy[ai[k]], q = copy[ai[(k + 1) % ai.size()]];
        // The casts come before the multiplication, so the products are formed in double and
        // large, nearly equal terms do not cancel to rounding noise.
        s += static_cast<double>(p.x()) * q.y() - static_cast<double>(p.y()) * q.x();
    }
    return s / 2;
}

// The identity list, with which SignedArea gives the area of the whole outline.
std::vector<int32_t> AllIndices(const Polygon& polygon)
{
    std::vector<int32_t> ai(polygon.cVertices());
    for (int32_t i = 0; i < polygon.cVertices(); ++i)
        ai[i] = i;
    return ai;
}

// ---- orientation and turns --------------------------------------------------------------------------------

TEST(Polygon, OrientationFollowsTheSignOfTheArea)
{
    struct Case
    {
        Polygon polygon;
        int32_t iExpected;
    };
    // In the form SignedArea uses, the far-off square's edges contribute 1000, -1001, -1001 and,
    // for the closing edge, 1000. The sum is -2, hence clockwise: a tiny result left over from
    // large terms.
    const Case cases[] = {
        {Make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), Polygon::kCounterClockwise},
        {Make({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), Polygon::kClockwise},
        // Zero area: on one line, one vertex, none.
        {Make({{0, 0}, {1, 1}, {2, 2}}), Polygon::kCounterClockwise},
        {Make({{3, 4}}), Polygon::kCounterClockwise},
        {Polygon(), Polygon::kCounterClockwise},
        // A far-off square, where the closing edge carries most of the sum.
        {Make({{1000, 1000}, {1000, 1001}, {1001, 1001}, {1001, 1000}}), Polygon::kClockwise},
    };
    for (const Case& c : cases)
    {
        // CalcOrientation stores its result in the polygon, so it runs on a copy of the const
        // case. The copy also shows that the orientation is kUnknown before the first call.
        Polygon polygon(c.polygon);
        EXPECT_EQ(polygon.Orientation(), Polygon::kUnknown);
        EXPECT_EQ(polygon.CalcOrientation(), c.iExpected) << polygon.cVertices();
        EXPECT_EQ(polygon.Orientation(), c.iExpected);
    }
}

TEST(Polygon, TurnsOfThreeVerticesWithRepeatedAndCollinearPoints)
{
    const Polygon polygon = Make({{0, 0}, {1, 0}, {1, 1}, {2, 0}, {0, 0}});
    struct Case
    {
        int32_t a, b, c, iExpected;
    };
    // For 0, 1, 2 the cross product of (1, 0) and (0, 1) is 1, a counter-clockwise turn. With
    // index 99 the points are (1, 0), (1, 1), (0, 0), again 1. With index -1 the third point
    // equals vertex 0, so the rule for repeated points decides.
    const Case cases[] = {
        {0, 1, 2, Polygon::kCounterClockwise},
        {2, 1, 0, Polygon::kClockwise},
        // Three distinct points on a line are a clockwise turn, a repeated point a counter-clockwise one.
        {0, 1, 3, Polygon::kClockwise},
        {0, 1, 4, Polygon::kCounterClockwise},
        {1, 1, 2, Polygon::kCounterClockwise},
        // An index outside the polygon reads as (0, 0) and grows nothing.
        {1, 2, 99, Polygon::kCounterClockwise},
        {0, 1, -1, Polygon::kCounterClockwise},
    };
    for (const Case& c : cases)
        EXPECT_EQ(polygon.CalcDeterminant(c.a, c.b, c.c), c.iExpected) << c.a << c.b << c.c;
    // Reading an index outside the polygon must not add vertices, unlike writing through the index
    // operator in Make.
    EXPECT_EQ(polygon.cVertices(), 5);
}

// Vertex i moves to count - 1 - i, so with an odd count the middle vertex keeps its place. The
// second polygon was never oriented, which shows that SwapDirection does not depend on an earlier
// CalcOrientation.
TEST(Polygon, SwapDirectionReversesTheVerticesAndRecomputesTheOrientation)
{
    Polygon square = Make({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    square.CalcOrientation();
    square.SwapDirection();
    EXPECT_EQ(square.Orientation(), Polygon::kClockwise);
    EXPECT_EQ(square[0], CvxVector2D(0, 4));
    EXPECT_EQ(square[1], CvxVector2D(4, 4));
    EXPECT_EQ(square[2], CvxVector2D(4, 0));
    EXPECT_EQ(square[3], CvxVector2D(0, 0));
    Polygon odd = Make({{0, 0}, {1, 0}, {0, 1}});
    odd.SwapDirection();
    EXPECT_EQ(odd[1], CvxVector2D(1, 0));
    EXPECT_EQ(odd.Orientation(), Polygon::kClockwise);
}

TEST(Polygon, CopiesTakeVerticesAndOrientationAndAssignmentKeepsTheRest)
{
    Polygon source = Make({{1, 2}, {3, 4}});
    // Two vertices enclose no area, which counts as counter-clockwise. The orientation is then no
    // longer kUnknown, so comparing it with the copy's says something.
    source.CalcOrientation();
    const Polygon copy(source);
    EXPECT_EQ(copy.cVertices(), 2);
    EXPECT_EQ(copy.Orientation(), source.Orientation());
    Polygon target = Make({{9, 9}, {9, 9}, {7, 7}});
    // Assignment overwrites as many vertices as the source has and does not shrink the target: two
    // are replaced and the third, (7, 7), remains. Code that needs an exact copy has to use the
    // copy constructor.
    target = source;
    EXPECT_EQ(target.cVertices(), 3);
    EXPECT_EQ(Polygon(target)[1], CvxVector2D(3, 4));
    EXPECT_EQ(Polygon(target)[2], CvxVector2D(7, 7));
    Polygon& alias = target; // self-assignment through a reference, as generic code meets it
    target = alias;
    EXPECT_EQ(target.cVertices(), 3);
}

// ---- inside and containment -------------------------------------------------------------------------------

TEST(Polygon, NoneInsideSeesListedVerticesStrictlyInsideAndOnEdgesByOrientation)
{
    // The triangle 0, 1, 2 and points: inside, outside, on an edge, on a corner, equal to a corner.
    Polygon polygon = Make({{0, 0}, {4, 0}, {0, 4}, {1, 1}, {5, 5}, {2, 0}, {0, 0}});
    // The test points are vertices too and count in the area: the edge terms 16, -4 and -10 leave
    // 2, so the outline is just counter-clockwise. The assertion guards this, as the rule for
    // points on an edge depends on it; changing a point could flip the sign.
    polygon.CalcOrientation();
    ASSERT_EQ(polygon.Orientation(), Polygon::kCounterClockwise);
    EXPECT_EQ(polygon.NoneInside(0, 1, 2, List({3})), 0);
    EXPECT_EQ(polygon.NoneInside(0, 1, 2, List({4, 0, 1, 2, 6})), 1);
    EXPECT_EQ(polygon.NoneInside(0, 1, 2, List({})), 1);
    // On an edge: inside for a counter-clockwise polygon, outside for a clockwise one.
    EXPECT_EQ(polygon.NoneInside(0, 1, 2, List({5})), 0);
    Polygon clockwise = Make({{0, 0}, {0, 4}, {4, 0}, {1, 1}, {2, 0}});
    clockwise.CalcOrientation();
    ASSERT_EQ(clockwise.Orientation(), Polygon::kClockwise);
    EXPECT_EQ(clockwise.NoneInside(0, 1, 2, List({4})), 1);
    EXPECT_EQ(clockwise.NoneInside(0, 1, 2, List({3})), 0);
    // Indices outside the polygon read as (0, 0), a corner.
    EXPECT_EQ(polygon.NoneInside(0, 1, 2, List({-5, 1000})), 1);
}

// For this square the left and lower edges count as inside, the right and upper ones as outside,
// so a point on an edge shared by two such squares belongs to one of them.
TEST(Polygon, ContainsUsesTheEvenOddRuleWithHalfOpenEdges)
{
    const Polygon square = Make({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    struct Case
    {
        CvxVector2D point;
        int32_t iExpected;
    };
    const Case cases[] = {{{2, 2}, 1}, {{2, 0}, 1}, {{0, 2}, 1}, {{2, 4}, 0},
                          {{4, 2}, 0}, {{5, 2}, 0}, {{-1, 2}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(square.Contains(Make({c.point})), c.iExpected) << c.point.x() << ", " << c.point.y();
    EXPECT_EQ(square.Contains(Make({{1, 1}, {1, 2}, {2, 2}, {2, 1}})), 1);
    // One vertex outside, here (5, 2), is enough to refuse the whole polygon.
    EXPECT_EQ(square.Contains(Make({{1, 1}, {1, 2}, {5, 2}, {2, 1}})), 0);
    // A polygon without vertices has none outside, so it is contained. An empty container has no
    // edges to cross and contains nothing.
    EXPECT_EQ(square.Contains(Polygon()), 1);
    EXPECT_EQ(Polygon().Contains(square), 0);
    // An outline with a dent: a point in the dent is outside.
    const Polygon dented = Make({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    // To the right of (2, 3) lie two edges, the dent's at x = 3.33 and the outer one at x = 4: an
    // even number, so outside. At height 0.5 the dent is not reached and one crossing remains.
    EXPECT_EQ(dented.Contains(Make({{2, 3}})), 0);
    EXPECT_EQ(dented.Contains(Make({{2, 0.5f}})), 1);
}

// ---- holes ------------------------------------------------------------------------------------------------

TEST(Polygon, ASquareHoleIsSplicedAtTheClosestCornersAndTriangulatesIntoEight)
{
    Polygon outline = Make({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const Polygon hole = Make({{1, 1}, {1, 2}, {2, 2}, {2, 1}});
    // The hole runs clockwise, against the outline. Both bridge corners occur twice, once on the
    // way in and once on the way out, so 4 + 4 vertices become 4 + 4 + 2 = 10.
    outline.Combine(hole);
    const CvxVector2D expected[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0},
                                    {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}};
    ASSERT_EQ(outline.cVertices(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(outline[i], expected[i]) << i;
    // Splicing drops the stored orientation, so CalcOrientation has to run before Triangulate;
    // with kUnknown no turn would match and no ear be found.
    EXPECT_EQ(outline.Orientation(), Polygon::kUnknown);
    EXPECT_EQ(outline.CalcOrientation(), Polygon::kCounterClockwise);
    const Triangles triangles = Triangulated(outline);
    EXPECT_EQ(triangles.size(), 8u);
    double fArea = 0;
    for (const std::vector<int32_t>& t : triangles)
    {
        EXPECT_GE(SignedArea(outline, t), 0.0);
        fArea += SignedArea(outline, t);
    }
    // The square of 16 less the hole of 1. The triangles have no negative area, so this sum shows
    // that none of them covers the hole or another triangle.
    EXPECT_DOUBLE_EQ(fArea, 15.0);
}

TEST(Polygon, TheBridgeStartsAtTheClosestPairWhereverItIs)
{
    Polygon outline = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    outline.Combine(Make({{7, 7}, {7, 9}, {9, 9}, {9, 7}}));
    // (10, 10) and (9, 9) are closest: the outline from vertex 2, then the hole from vertex 2.
    const CvxVector2D expected[] = {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10},
                                    {9, 9},   {9, 7},  {7, 7}, {7, 9},  {9, 9}};
    ASSERT_EQ(outline.cVertices(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(outline[i], expected[i]) << i;
}

TEST(Polygon, ASecondHoleAtAnEqualDistanceBridgesFromTheCopyWhoseCornerFacesIt)
{
    // After the first splice the bridge corner (1, 1) occurs twice, at 5 (between (0, 0) and (1, 2)) and at 9
    // (between (2, 1) and (0, 0)). A second hole beside it is as close to both copies; the copy whose wedge
    // holds the hole wins, and the result triangulates completely.
    struct Case
    {
        const char* pszName;
        Polygon hole;
        CvxVector2D after;
        double fHoleArea;
    };
    // The nearest hole corners (0.6, 1.2) and (1.4, 0.8) both lie at a squared distance of 0.2
    // from (1, 1). The copy at 5 is followed by (1, 2), the copy at 9 by (0, 0), so the vertex
    // after the bridge corner tells which copy was taken.
    const Case cases[] = {
        {"up and left", Make({{0.6f, 1.2f}, {0.3f, 1.2f}, {0.3f, 1.5f}}), {1, 2}, 0.045},
        {"down and right", Make({{1.4f, 0.8f}, {1.6f, 0.5f}, {1.4f, 0.5f}}), {0, 0}, 0.03},
    };
    for (const Case& c : cases)
    {
        Polygon outline = Make({{0, 0}, {8, 0}, {8, 8}, {0, 8}});
        outline.Combine(Make({{1, 1}, {1, 2}, {2, 2}, {2, 1}}));
        outline.Combine(c.hole);
        // The second splice adds the hole's three vertices and two bridge copies: 10 + 3 + 2 = 15.
        // The old outline, rotated to its bridge corner, fills 0 to 9, that corner is repeated at
        // 10, and the hole starts at 11.
        ASSERT_EQ(outline.cVertices(), 15) << c.pszName;
        EXPECT_EQ(outline[0], CvxVector2D(1, 1)) << c.pszName;
        EXPECT_EQ(outline[1], c.after) << c.pszName;
        EXPECT_EQ(outline[11], Polygon(c.hole)[0]) << c.pszName;
        outline.CalcOrientation();
        const Triangles triangles = Triangulated(outline);
        EXPECT_EQ(triangles.size(), 13u) << c.pszName;
        double fArea = 0;
        for (const std::vector<int32_t>& t : triangles)
            fArea += SignedArea(outline, t);
        EXPECT_NEAR(fArea, 64.0 - 1.0 - c.fHoleArea, 1e-5) << c.pszName;
    }
}

// An empty polygon that is combined with another stays empty; it does not take over the other's
// vertices.
TEST(Polygon, CombiningWithAnEmptyPolygonChangesNothing)
{
    Polygon outline = Make({{0, 0}, {1, 0}, {0, 1}});
    outline.Combine(Polygon());
    EXPECT_EQ(outline.cVertices(), 3);
    Polygon empty;
    empty.Combine(outline);
    EXPECT_EQ(empty.cVertices(), 0);
}

// ---- triangulation ----------------------------------------------------------------------------------------

TEST(Polygon, TriangulationOfTheCasesTheSystemReliesOn)
{
    struct Case
    {
        const char* pszName;
        Polygon polygon;
        // False leaves the orientation at kUnknown, which equals neither turn: four vertices then
        // have no ear and give nothing, while a triangle needs no ear test.
        bool fOrient;
        Triangles expected;
    };
    // In the clockwise pentagon vertex 0 lies between (2, 0) and (0, 0), and its collinear turn
    // counts as clockwise, so 4, 0, 1 is clipped first. In the counter-clockwise one the same turn
    // does not match, position 1 gives 0, 1, 2, and vertex 0 becomes an ear once vertex 1 is gone.
    const Case cases[] = {
        {"triangle", Make({{0, 0}, {1, 0}, {0, 1}}), true, {{0, 1, 2}}},
        {"clockwise triangle", Make({{0, 0}, {0, 1}, {1, 0}}), true, {{0, 1, 2}}},
        {"triangle never oriented", Make({{0, 0}, {0, 1}, {1, 0}}), false, {{0, 1, 2}}},
        {"convex quadrilateral", Make({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), true, {{3, 0, 1}, {1, 2, 3}}},
        {"quadrilateral never oriented", Make({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), false, {}},
        // A vertex on the line between its neighbours: an ear tip for a clockwise polygon (a triangle of zero
        // area), not for a counter-clockwise one.
        {"clockwise pentagon",
         Make({{1, 0}, {0, 0}, {0, 1}, {2, 1}, {2, 0}}),
         true,
         {{4, 0, 1}, {4, 1, 2}, {2, 3, 4}}},
        {"counter-clockwise pentagon",
         Make({{1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}),
         true,
         {{0, 1, 2}, {4, 0, 2}, {2, 3, 4}}},
        {"two vertices", Make({{0, 0}, {1, 0}}), true, {}},
        {"no vertices", Polygon(), true, {}},
    };
    for (const Case& c : cases)
    {
        Polygon polygon(c.polygon);
        if (c.fOrient)
            polygon.CalcOrientation();
        EXPECT_EQ(Triangulated(polygon), c.expected) << c.pszName;
    }
}

TEST(Polygon, TrianglesAreAppendedToWhatTheListHolds)
{
    Polygon polygon = Make({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    polygon.CalcOrientation();
    Polygon::CvxIndexList ai = List({7, 8});
    polygon.Triangulate(ai);
    // The two entries already there plus two triangles of three indices. Entry 2 is the start of
    // the first triangle, 3, 0, 1.
    EXPECT_EQ(ai.Count(), 8);
    EXPECT_EQ(ai.At(0), 7);
    EXPECT_EQ(ai.At(2), 3);
}

TEST(Polygon, DegeneratePolygonsEndWithWhatCouldBeTriangulated)
{
    struct Case
    {
        const char* pszName;
        Polygon polygon;
    };
    const Case cases[] = {
        {"all points equal", Make({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}})},
        {"on one line", Make({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}})},
        {"on one line and back", Make({{0, 0}, {1, 0}, {2, 0}, {1, 0}})},
        {"repeated points", Make({{0, 0}, {0, 0}, {2, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}})},
        {"self-touching", Make({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}})},
        {"bow tie", Make({{0, 0}, {2, 2}, {2, 0}, {0, 2}})},
        {"spike back onto itself", Make({{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 8}, {2, 4}, {0, 4}})},
        {"not a number", Make({{0, 0}, {NAN, 0}, {1, 1}, {0, 1}, {0.5f, NAN}})},
        {"infinite", Make({{0, 0}, {INFINITY, 0}, {1, 1}, {-INFINITY, 1}})},
    };
    for (const Case& c : cases)
    {
        // Both directions are run because collinear turns and points on an edge are judged
        // differently by orientation, so the two take different paths.
        for (bool fSwap : {false, true})
        {
            Polygon polygon(c.polygon);
            if (fSwap)
                polygon.SwapDirection();
            else
                polygon.CalcOrientation();
            const Triangles triangles = Triangulated(polygon);
            // An upper bound, since clipping may stop without an ear. Each case has at least four
            // vertices, so the subtraction stays positive before the cast to an unsigned type.
            EXPECT_LE(triangles.size(), static_cast<size_t>(polygon.cVertices() - 2)) << c.pszName;
            for (const std::vector<int32_t>& t : triangles)
                for (int32_t i : t)
                    EXPECT_TRUE(i >= 0 && i < polygon.cVertices()) << c.pszName;
            EXPECT_EQ(triangles, PlainTriangulation(polygon)) << c.pszName << (fSwap ? " swapped" : "");
        }
    }
}

TEST(Polygon, ConvexCombAndSawPolygonsAreTriangulatedCompletely)
{
    // The saw's ears lie behind lower corners that stay blocked while teeth are clipped.
    struct Case
    {
        const char* pszName;
        Polygon polygon;
    };
    const Case cases[] = {{"convex", Quillomere::Test::ConvexPolygon(50)},
                          {"comb", Quillomere::Test::CombPolygon(20)},
                          {"saw", Quillomere::Test::SawPolygon(20)}};
    for (const Case& c : cases)
    {
        Polygon polygon(c.polygon);
        // The shapes must be counter-clockwise as they are delivered; a fatal check keeps a wrong
        // fixture from showing up as a triangulation failure.
        ASSERT_EQ(polygon.CalcOrientation(), Polygon::kCounterClockwise) << c.pszName;
        const Triangles triangles = Triangulated(polygon);
        EXPECT_EQ(triangles.size(), static_cast<size_t>(polygon.cVertices() - 2)) << c.pszName;
        EXPECT_EQ(triangles, PlainTriangulation(polygon)) << c.pszName;
    }
}

TEST(Polygon, RandomSimplePolygonsAreCoveredExactlyByTheirTriangles)
{
    // The fixed seed makes a run repeatable with the same standard library. The distribution's
    // algorithm is left to the implementation, so another library may draw other polygons.
    std::mt19937 random(20250612);
    std::uniform_int_distribution<int32_t> size(3, 60);
    for (int32_t k = 0; k < 300; ++k)
    {
        Polygon polygon = Quillomere::Test::StarPolygon(random, size(random));
        // Half of them clockwise.
        if (k % 2 == 1)
            polygon.SwapDirection();
        else
            polygon.CalcOrientation();
        // Turns the areas of clockwise polygons positive, so one set of checks serves both
        // directions.
        const double fSign = polygon.Orientation() == Polygon::kCounterClockwise ? 1 : -1;
        const Triangles triangles = Triangulated(polygon);
        ASSERT_EQ(triangles.size(), static_cast<size_t>(polygon.cVertices() - 2)) << k;
        double fArea = 0;
        std::vector<bool> afUsed(polygon.cVertices(), false);
        for (const std::vector<int32_t>& t : triangles)
        {
            const double fTriangle = SignedArea(polygon, t) * fSign;
            EXPECT_GE(fTriangle, 0.0) << k;
            fArea += fTriangle;
            for (int32_t i : t)
                afUsed[i] = true;
        }
        const double fPolygon = SignedArea(polygon, AllIndices(polygon)) * fSign;
        // No triangle is reversed and the areas add up to the polygon's, so there is neither a gap
        // nor an overlap beyond the tolerance, which scales with the area.
        EXPECT_NEAR(fArea, fPolygon, 1e-5 * fPolygon) << k;
        EXPECT_EQ(std::count(afUsed.begin(), afUsed.end(), false), 0) << k;
        EXPECT_EQ(triangles, PlainTriangulation(polygon)) << k;
    }
}

} // namespace
} // namespace Quillomere
