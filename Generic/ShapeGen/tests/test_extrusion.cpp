// Tests of the extrusion: its points, side triangles, normals, texture coordinates and caps, the spine frames
// and VRML97's order of placing a cross-section, what ccw and solid do, degenerate and oversized input, its
// properties, copies and when it is evaluated.
#include "ShapeGen/tests/shape_fixture.h"

#include "Core/model/renumber.h"
#include "Core/script/executor.h"
#include "ShapeGen/box.h"
#include "ShapeGen/extrusion.h"
#include "support/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Quillomere::Test
{
namespace
{

using Extrusion = CvxAttrExtrusion;
using Points = std::vector<CvxVector3D>;

// The cross-section of VRML97's default Extrusion: a closed square, as the field adapter writes it.
const Points kSquare = {{1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
const Points kUpright = {{0, 0, 0}, {0, 1, 0}};

bool Finite(const CvxVector3D& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

class Extrusions : public ShapeTest
{
protected:
    // An extrusion on the fixture's entity with one rib per cross-section given and the spine points given
    // (each placing rib 0); not evaluated again after the writes.
    Extrusion* Prepare(const std::vector<Points>& ribs, const Points& spine)
    {
        auto* p = new Extrusion(m_pEntity);
        for (size_t i = 0; i < ribs.size(); ++i)
            SetRib(*p, static_cast<int32_t>(i), ribs[i]);
        for (size_t k = 0; k < spine.size(); ++k)
            SetSpine(*p, static_cast<int32_t>(k), Extrusion::kPropTranslation, spine[k]);
        return p;
    }
    // The same, evaluated.
    Extrusion* Make(const std::vector<Points>& ribs, const Points& spine)
    {
        Extrusion* p = Prepare(ribs, spine);
        p->Evaluate();
        return p;
    }
    static void SetRib(Extrusion& e, int32_t i, const Points& points)
    {
        e.SetImmediatePropertyValue(CvxPropertyValueInt(static_cast<int32_t>(points.size())),
                                    {Extrusion::kPropRib, i, Extrusion::kPropRibNumVertices});
        for (size_t j = 0; j < points.size(); ++j)
            e.SetImmediatePropertyValue(
                CvxPropertyValueVector3D(points[j]),
                {Extrusion::kPropRib, i, Extrusion::kPropRibVertex, static_cast<int32_t>(j)});
    }
    static void SetSpine(Extrusion& e, int32_t k, int32_t id, const CvxVector3D& v)
    {
        e.SetImmediatePropertyValue(CvxPropertyValueVector3D(v), {Extrusion::kPropSpine, k, id});
    }
    static void SetSpine(Extrusion& e, int32_t k, int32_t id, float f)
    {
        e.SetImmediatePropertyValue(CvxPropertyValueFloat(f), {Extrusion::kPropSpine, k, id});
    }
    static void SetSpine(Extrusion& e, int32_t k, int32_t id, int32_t i)
    {
        e.SetImmediatePropertyValue(CvxPropertyValueInt(i), {Extrusion::kPropSpine, k, id});
    }

    static Points V(Extrusion& e) { return Vectors(e.Vertices(nullptr)); }
    static Points N(Extrusion& e) { return Vectors(e.Normals({}, nullptr)); }
    static Points T(Extrusion& e) { return Vectors(e.Coordinates(nullptr)); }
    // Ring k's points, for a spine whose rings all have c points.
    static Points Ring(Extrusion& e, int32_t k, int32_t c)
    {
        const Points a = V(e);
        return Points(a.begin() + k * c, a.begin() + (k + 1) * c);
    }
    static bool AllFinite(Extrusion& e)
    {
        for (const Points& a : {V(e), N(e), T(e)})
            for (const CvxVector3D& v : a)
                if (!Finite(v))
                    return false;
        return true;
    }
    // Every index of every facet lies inside the array it indexes.
    static void ExpectIndicesInside(Extrusion& e, const std::string& strWhere)
    {
        for (int32_t h = 0; h < e.NumOFacets(nullptr); ++h)
            for (int32_t k = 0; k < 3; ++k)
            {
                EXPECT_LT(e.OVertices(h, nullptr)[k], e.Vertices(nullptr).Count()) << strWhere << " " << h;
                EXPECT_LT(e.ONormals(h, nullptr)[k], e.Normals({}, nullptr).Count()) << strWhere << " " << h;
                EXPECT_LT(e.OTexCoords(h, nullptr)[k], e.Coordinates(nullptr).Count())
                    << strWhere << " " << h;
                EXPECT_GE(e.OVertices(h, nullptr)[k], 0) << strWhere << " " << h;
            }
    }
};

// ---- the default extrusion --------------------------------------------------------------------------------

TEST_F(Extrusions, TheDefaultSquareBecomesAnOpenBoxWithOutwardSidesAndTwoCaps)
{
    Extrusion* p = Make({kSquare}, kUpright);
    Points expected = kSquare;
    for (const CvxVector3D& v : kSquare)
        expected.push_back(v + CvxVector3D(0, 1, 0));
    EXPECT_EQ(V(*p), expected);

    ASSERT_EQ(p->NumOFacets(nullptr), 12);
    EXPECT_EQ(Vertices(*p, 0), (std::vector<int32_t>{0, 1, 6}));
    EXPECT_EQ(Vertices(*p, 1), (std::vector<int32_t>{0, 6, 5}));
    EXPECT_EQ(Vertices(*p, 7), (std::vector<int32_t>{3, 9, 8}));
    const Points avecNormals = N(*p);
    ASSERT_EQ(avecNormals.size(), 26u);
    // Each side corner has its own normal (there is no crease angle): the facet's outward normal.
    const Points aFaces = {{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
    for (int32_t h = 0; h < 8; ++h)
    {
        EXPECT_EQ(Normals(*p, h), (std::vector<int32_t>{3 * h, 3 * h + 1, 3 * h + 2})) << h;
        EXPECT_EQ(TexCoords(*p, h), Vertices(*p, h)) << h;
        for (int32_t k = 0; k < 3; ++k)
            ExpectNear(avecNormals[3 * h + k], aFaces[h / 2], "side " + std::to_string(h));
    }
    EXPECT_EQ(avecNormals[24], CvxVector3D(0, -1, 0));
    EXPECT_EQ(avecNormals[25], CvxVector3D(0, 1, 0));
    // Two triangles per cap (its repeated point left out), facing away from the box.
    for (int32_t h = 8; h < 12; ++h)
    {
        const int32_t iNormal = h < 10 ? 24 : 25;
        EXPECT_EQ(Normals(*p, h), (std::vector<int32_t>{iNormal, iNormal, iNormal})) << h;
        EXPECT_EQ(TexCoords(*p, h), (std::vector<int32_t>{0, 0, 0})) << h;
        EXPECT_GT(p->OFacets(nullptr).At(h).Normal(p->Vertices(nullptr)) * avecNormals[iNormal], 0.99f) << h;
        for (int32_t v : Vertices(*p, h))
            EXPECT_TRUE(h < 10 ? v < 4 : v >= 5 && v < 9) << h << " " << v;
    }
    EXPECT_EQ(T(*p), (Points{{0, 0, 0},
                             {0.25f, 0, 0},
                             {0.5f, 0, 0},
                             {0.75f, 0, 0},
                             {1, 0, 0},
                             {0, 1, 0},
                             {0.25f, 1, 0},
                             {0.5f, 1, 0},
                             {0.75f, 1, 0},
                             {1, 1, 0}}));
    for (int32_t h = 0; h < 12; ++h)
    {
        EXPECT_EQ(p->OActivationTag(h, nullptr), h);
        EXPECT_EQ(p->OMaterialRef(h, nullptr), 0);
        EXPECT_EQ(p->OColors(h, nullptr), nullptr);
        EXPECT_EQ(p->OFacets(nullptr).At(h).fFlags(), 0);
    }
}

TEST_F(Extrusions, ClockwiseReversesEveryTriangleAndNegatesEveryNormal)
{
    Extrusion* pCcw = Make({kSquare}, kUpright);
    NewEntity();
    Extrusion* pCw = Prepare({kSquare}, kUpright);
    SetInt(*pCw, Extrusion::kPropCcw, 0);
    pCw->Evaluate();

    ASSERT_EQ(pCw->NumOFacets(nullptr), pCcw->NumOFacets(nullptr));
    for (int32_t h = 0; h < pCcw->NumOFacets(nullptr); ++h)
    {
        std::vector<int32_t> ai = Vertices(*pCcw, h);
        std::reverse(ai.begin(), ai.end());
        EXPECT_EQ(Vertices(*pCw, h), ai) << h;
        const CvxVector3D vecFacing = pCw->OFacets(nullptr).At(h).Normal(pCw->Vertices(nullptr));
        EXPECT_GT(vecFacing * N(*pCw).at(pCw->ONormals(h, nullptr)[0]), 0.99f) << h;
    }
    const Points aCcw = N(*pCcw), aCw = N(*pCw);
    ASSERT_EQ(aCw.size(), aCcw.size());
    for (size_t i = 0; i < aCcw.size(); ++i)
        EXPECT_EQ(aCw[i], -aCcw[i]) << i;
}

TEST_F(Extrusions, AnExtrusionThatIsNotSolidFlagsEveryFacetAsTwoSided)
{
    Extrusion* p = Prepare({kSquare}, kUpright);
    SetInt(*p, Extrusion::kPropSolid, 0);
    p->Evaluate();
    ASSERT_EQ(p->NumOFacets(nullptr), 12);
    for (int32_t h = 0; h < 12; ++h)
        EXPECT_EQ(p->OFacets(nullptr).At(h).fFlags(), Extrusion::kFlagTwoSided) << h;
}

TEST_F(Extrusions, CapsFollowTheirFlagsAndAnOpenCrossSectionIsCappedWithAllItsPoints)
{
    struct Case
    {
        int32_t fBegin, fEnd;
        Points rib;
        int32_t cFacets, cNormals;
    };
    const Points triangle = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    const Case cases[] = {
        {1, 1, kSquare, 12, 26},
        {0, 1, kSquare, 10, 25},
        {0, 0, kSquare, 8, 24},
        {1, 1, triangle, 6, 14},
        {1, 0, {{1, 0, 0}, {-1, 0, 0}}, 2, 6},
    };
    for (const Case& c : cases)
    {
        NewEntity();
        Extrusion* p = Prepare({c.rib}, kUpright);
        SetInt(*p, Extrusion::kPropBeginCap, c.fBegin);
        SetInt(*p, Extrusion::kPropEndCap, c.fEnd);
        p->Evaluate();
        EXPECT_EQ(p->NumOFacets(nullptr), c.cFacets) << c.fBegin << c.fEnd << " " << c.rib.size();
        EXPECT_EQ(N(*p).size(), static_cast<size_t>(c.cNormals)) << c.fBegin << c.fEnd << " " << c.rib.size();
        ExpectIndicesInside(*p, std::to_string(c.rib.size()));
    }
}

// ---- spine frames and the placement of a cross-section ----------------------------------------------------

TEST_F(Extrusions, ACrossSectionIsScaledAndTurnedInItsPlaneBeforeTheSpineFrameTakesIt)
{
    // A spine along +x: its frames have the rows X = (0, -1, 0), Y = (1, 0, 0), Z = (0, 0, 1).
    auto* p = new Extrusion(m_pEntity);
    SetRib(*p, 0, {{1, 0, 0}, {0, 0, 1}});
    SetSpine(*p, 0, Extrusion::kPropTranslation, CvxVector3D(0, 0, 0));
    SetSpine(*p, 1, Extrusion::kPropTranslation, CvxVector3D(1, 0, 0));
    SetSpine(*p, 0, Extrusion::kPropOrientationAxis, CvxVector3D(0, 1, 0));
    SetSpine(*p, 0, Extrusion::kPropOrientationAngle, std::numbers::pi_v<float> / 2);
    SetSpine(*p, 1, Extrusion::kPropScale, CvxVector3D(2, 1, 3));
    p->Evaluate();
    const Points a = V(*p);
    ASSERT_EQ(a.size(), 4u);
    // Turned about the spine: (1, 0, 0) goes to -z in the cross-section plane, which the frame keeps.
    ExpectNear(a[0], CvxVector3D(0, 0, -1), "turned");
    ExpectNear(a[1], CvxVector3D(0, -1, 0), "turned");
    // Scaled in the plane, then set into the frame at the second point.
    ExpectNear(a[2], CvxVector3D(1, -2, 0), "scaled");
    ExpectNear(a[3], CvxVector3D(1, 0, 3), "scaled");
}

TEST_F(Extrusions, TheScaleIsAppliedAboutTheScaleOrientation)
{
    Extrusion* p = Prepare({{{1, 0, 0}, {0, 0, 1}}}, kUpright);
    for (int32_t k = 0; k < 2; ++k)
    {
        SetSpine(*p, k, Extrusion::kPropScale, CvxVector3D(2, 1, 1));
        SetSpine(*p, k, Extrusion::kPropScaleOrientationAxis, CvxVector3D(0, 1, 0));
        SetSpine(*p, k, Extrusion::kPropScaleOrientationAngle, std::numbers::pi_v<float> / 2);
    }
    p->Evaluate();
    // Turned a quarter, scaled along x, turned back: the scale acts along z.
    ExpectNear(V(*p)[0], CvxVector3D(1, 0, 0), "along x");
    ExpectNear(V(*p)[1], CvxVector3D(0, 0, 2), "along z");
}

TEST_F(Extrusions, ASpineWhoseEndsMeetIsClosedAndItsFirstAndLastFramesAreEqual)
{
    const Points rib = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0.5f}};
    // The last spine bends so that its frames, each kept from flipping against the one before, come round
    // turned over: the last frame is the first all the same.
    for (const Points& spine :
         {Points{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 2, 1}, {0, 0, 0}},
          Points{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {0, 0, 0}},
          Points{{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {0, 0, 0}},
          Points{{2, -1, 2}, {1, -2, -1}, {-2, 1, -1}, {-2, -1, 1}, {2, 1, 2}, {2, -1, 2}}})
    {
        NewEntity();
        Extrusion* p = Make({rib}, spine);
        const int32_t n = static_cast<int32_t>(spine.size());
        EXPECT_EQ(Ring(*p, 0, 3), Ring(*p, n - 1, 3)) << n;
        EXPECT_TRUE(AllFinite(*p)) << n;
    }
}

TEST_F(Extrusions, AStraightSpineUsesTheRotationFromUpAndAnOpenOneItsEndSegments)
{
    const Points rib = {{1, 0, 0}, {0, 0, 1}};
    struct Case
    {
        Points spine;
        // The first ring: where the rib's x and z axes end up at the first point.
        Points ring0;
    };
    const Case cases[] = {
        // Vertical: the identity frame.
        {{{0, 0, 0}, {0, 2, 0}, {0, 5, 0}}, {{1, 0, 0}, {0, 0, 1}}},
        // Along +x: z stays, x turns to -y.
        {{{0, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 0, 1}}},
        // Along +z: the rotation from +y about +x takes z to -y.
        {{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, -1, 0}}},
        // A bend: the first frame takes the bend's Z, across the plane of the turn.
        {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{-1, 0, 0}, {0, 0, -1}}},
    };
    for (const Case& c : cases)
    {
        NewEntity();
        Extrusion* p = Make({rib}, c.spine);
        const Points ring0 = Ring(*p, 0, 2);
        for (size_t j = 0; j < 2; ++j)
            ExpectNear(ring0[j], c.ring0[j],
                       "spine of " + std::to_string(c.spine.size()) + " " + Text(c.spine.back()));
    }
}

// ---- degenerate and oversized input -----------------------------------------------------------------------

TEST_F(Extrusions, NoRibsOrFewerThanTwoSpinePointsGiveNothingAtAll)
{
    Extrusion* p = Make({kSquare}, kUpright);
    ASSERT_GT(p->NumOFacets(nullptr), 0);
    for (const auto& [cRibs, cSpine] : {std::pair{1, 1}, std::pair{0, 2}, std::pair{1, 0}})
    {
        SetInt(*p, Extrusion::kPropNumRibs, 1);
        SetRib(*p, 0, kSquare);
        SetInt(*p, Extrusion::kPropNumSpines, 2);
        SetInt(*p, Extrusion::kPropNumRibs, cRibs);
        SetInt(*p, Extrusion::kPropNumSpines, cSpine);
        p->Evaluate();
        EXPECT_EQ(p->Vertices(nullptr).Count(), 0) << cRibs << " " << cSpine;
        EXPECT_EQ(p->NumOFacets(nullptr), 0) << cRibs << " " << cSpine;
        EXPECT_EQ(p->Normals({}, nullptr).Count(), 0) << cRibs << " " << cSpine;
        EXPECT_EQ(p->Coordinates(nullptr).Count(), 0) << cRibs << " " << cSpine;
    }
}

TEST_F(Extrusions, RingsOfDifferentSizesAreJoinedOverTheSmaller)
{
    struct Case
    {
        int32_t cFirst, cSecond;
        int32_t cSideTriangles;
    };
    for (const Case& c : {Case{5, 3, 4}, Case{3, 5, 4}, Case{1, 4, 0}, Case{4, 4, 6}})
    {
        NewEntity();
        Points first, second;
        for (int32_t j = 0; j < c.cFirst; ++j)
            first.push_back(CvxVector3D(std::cos(float(j)), 0, std::sin(float(j))));
        for (int32_t j = 0; j < c.cSecond; ++j)
            second.push_back(CvxVector3D(std::cos(float(j)), 0, std::sin(float(j))));
        Extrusion* p = Prepare({first, second}, kUpright);
        SetSpine(*p, 1, Extrusion::kPropRibIndex, 1);
        SetInt(*p, Extrusion::kPropBeginCap, 0);
        SetInt(*p, Extrusion::kPropEndCap, 0);
        p->Evaluate();
        const std::string strCase = std::to_string(c.cFirst) + " " + std::to_string(c.cSecond);
        EXPECT_EQ(p->Vertices(nullptr).Count(), c.cFirst + c.cSecond) << strCase;
        EXPECT_EQ(p->NumOFacets(nullptr), c.cSideTriangles) << strCase;
        ExpectIndicesInside(*p, strCase);
        // Point j of one ring is joined with point j of the other, for j below the smaller count.
        const int32_t cJoined = std::min(c.cFirst, c.cSecond);
        for (int32_t h = 0; h < p->NumOFacets(nullptr); ++h)
            for (int32_t v : Vertices(*p, h))
                EXPECT_LT(v < c.cFirst ? v : v - c.cFirst, cJoined) << strCase << " " << h;
        // A ring of one point has its texture coordinate at s = 0.
        EXPECT_TRUE(AllFinite(*p)) << strCase;
    }
}

TEST_F(Extrusions, ARibIndexOutsideTheRibListNamesNoRibAndDoesNotGrowIt)
{
    for (int32_t iRib : {-1, 1, INT32_MAX, INT32_MIN})
    {
        NewEntity();
        Extrusion* p = Prepare({kSquare}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
        SetSpine(*p, 1, Extrusion::kPropRibIndex, iRib);
        p->Evaluate();
        EXPECT_EQ(GetInt(*p, Extrusion::kPropNumRibs), 1) << iRib;
        // The middle ring is empty, so nothing is joined; both ends are still capped.
        EXPECT_EQ(p->Vertices(nullptr).Count(), 10) << iRib;
        EXPECT_EQ(p->NumOFacets(nullptr), 4) << iRib;
        ExpectIndicesInside(*p, std::to_string(iRib));
    }
}

TEST_F(Extrusions, ARepeatedSpinePointTakesTheFrameOfTheOneBeforeIt)
{
    const Points rib = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    struct Case
    {
        Points spine;
        int32_t kRepeat;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 2, 0}}, 1},
        {{{0, 0, 0}, {0, 0, 0}, {1, 1, 0}}, 0},
        {{{0, 0, 0}, {1, 1, 0}, {1, 1, 0}}, 1},
    };
    for (const Case& c : cases)
    {
        NewEntity();
        Extrusion* p = Make({rib}, c.spine);
        EXPECT_EQ(Ring(*p, c.kRepeat, 3), Ring(*p, c.kRepeat + 1, 3)) << c.kRepeat;
        EXPECT_TRUE(AllFinite(*p)) << c.kRepeat;
    }
}

TEST_F(Extrusions, DegenerateSpinesScalesAndAxesGiveFiniteGeometry)
{
    // Every point in one place; a spine that turns straight back, once and twice; a ring scaled to a point;
    // an orientation about no axis, and one by an infinite angle. A wide crease blends whatever it can.
    const auto Square = [&](const Points& spine)
    {
        NewEntity();
        Extrusion* p = Prepare({kSquare}, spine);
        SetFloat(*p, Extrusion::kPropCreaseAngle, 150.0f);
        return p;
    };
    std::vector<Extrusion*> ap;
    ap.push_back(Square({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}));
    ap.push_back(Square({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}));
    ap.push_back(Square({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}}));
    Extrusion* pFlat = Square(kUpright);
    SetSpine(*pFlat, 1, Extrusion::kPropScale, CvxVector3D(0, 1, 0));
    ap.push_back(pFlat);
    Extrusion* pNoAxis = Square(kUpright);
    SetSpine(*pNoAxis, 0, Extrusion::kPropOrientationAxis, CvxVector3D(0, 0, 0));
    SetSpine(*pNoAxis, 0, Extrusion::kPropOrientationAngle, 1.0f);
    SetSpine(*pNoAxis, 1, Extrusion::kPropOrientationAngle, std::numeric_limits<float>::infinity());
    ap.push_back(pNoAxis);
    for (size_t i = 0; i < ap.size(); ++i)
    {
        ap[i]->Evaluate();
        EXPECT_GT(ap[i]->Vertices(nullptr).Count(), 0) << i;
        EXPECT_TRUE(AllFinite(*ap[i])) << i;
        ExpectIndicesInside(*ap[i], std::to_string(i));
    }
    // A whole spine in one place keeps the identity frames: the rings lie where the rib says.
    EXPECT_EQ(Ring(*ap[0], 0, 5)[1], CvxVector3D(2, 1, 0));
}

TEST_F(Extrusions, GeometryPastTheElementCapIsNotBuiltAndSaysSo)
{
    auto* p = new Extrusion(m_pEntity);
    // Three spine points placing a rib of a third of the cap and one more: more points than the cap.
    p->SetImmediatePropertyValue(CvxPropertyValueInt(kMaxElements / 3 + 1),
                                 {Extrusion::kPropRib, 0, Extrusion::kPropRibNumVertices});
    SetInt(*p, Extrusion::kPropNumSpines, 3);
    const size_t cBefore = ErrorMessages().size();
    p->Evaluate();
    EXPECT_EQ(p->Vertices(nullptr).Count(), 0);
    EXPECT_EQ(p->NumOFacets(nullptr), 0);
    const std::vector<std::string> astr = ErrorMessages();
    ASSERT_EQ(astr.size(), cBefore + 1);
    EXPECT_NE(astr.back().find("the extrusion is left empty"), std::string::npos) << astr.back();
}

TEST_F(Extrusions, ACrossSectionTooLargeToCapIsSweptWithoutCaps)
{
    Points circle;
    for (int32_t j = 0; j < Extrusion::kMaxCapPoints + 1; ++j)
    {
        const float a = 2.0f * std::numbers::pi_v<float> * float(j) / float(Extrusion::kMaxCapPoints + 1);
        circle.push_back(CvxVector3D(std::cos(a), 0, std::sin(a)));
    }
    Extrusion* p = Prepare({circle}, kUpright);
    const size_t cBefore = ErrorMessages().size();
    p->Evaluate();
    EXPECT_EQ(p->NumOFacets(nullptr), 2 * Extrusion::kMaxCapPoints);
    EXPECT_EQ(ErrorMessages().size(), cBefore + 2);
    EXPECT_NE(ErrorMessages().back().find("is not capped"), std::string::npos);
}

// ---- normals ----------------------------------------------------------------------------------------------

TEST_F(Extrusions, ACreaseAngleBlendsNeighboursThatFaceTheSameWayOnly)
{
    // A box with a crease of 100 degrees: neighbouring sides (90 degrees apart) blend at their shared edges.
    Extrusion* pBox = Prepare({kSquare}, kUpright);
    SetFloat(*pBox, Extrusion::kPropCreaseAngle, 100.0f);
    pBox->Evaluate();
    // Triangle 0 (0, 1, 6) at vertex 1, the corner (1, 0, -1) where the x = 1 and z = -1 sides meet.
    const CvxVector3D vecCorner = N(*pBox).at(pBox->ONormals(0, nullptr)[1]);
    EXPECT_GT(vecCorner.x(), 0.1f) << Text(vecCorner);
    EXPECT_LT(vecCorner.z(), -0.1f) << Text(vecCorner);

    // A fold whose two faces almost face each other: a crease of 30 degrees keeps them apart, as it would
    // not if the faces were compared without their sign.
    NewEntity();
    Extrusion* pFold = Prepare({{{1, 0, 0}, {0, 0, 0}, {1, 0, 0.1f}}}, kUpright);
    SetFloat(*pFold, Extrusion::kPropCreaseAngle, 30.0f);
    SetInt(*pFold, Extrusion::kPropBeginCap, 0);
    SetInt(*pFold, Extrusion::kPropEndCap, 0);
    pFold->Evaluate();
    ASSERT_EQ(pFold->NumOFacets(nullptr), 4);
    for (int32_t h = 0; h < 4; ++h)
    {
        const CvxVector3D vecFacet = pFold->OFacets(nullptr).At(h).Normal(pFold->Vertices(nullptr));
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_GT(N(*pFold).at(pFold->ONormals(h, nullptr)[k]) * vecFacet, 0.99f) << h << " " << k;
    }
}

// ---- properties -------------------------------------------------------------------------------------------

TEST_F(Extrusions, PropertiesReadBackAndNewSpinePointsAndRibsStartFresh)
{
    auto* p = static_cast<Extrusion*>(Description("Attributes/Geometry/Extrusion")->Create(m_pEntity));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(m_pEntity->FindAttributeType(Extrusion::TypeID()), p);
    struct Scalar
    {
        int32_t id;
        int32_t iDefault;
    };
    for (const Scalar& s : {Scalar{Extrusion::kPropBeginCap, 1}, Scalar{Extrusion::kPropEndCap, 1},
                            Scalar{Extrusion::kPropCcw, 1}, Scalar{Extrusion::kPropConvex, 1},
                            Scalar{Extrusion::kPropSolid, 1}})
    {
        EXPECT_EQ(GetInt(*p, s.id), s.iDefault) << s.id;
        SetInt(*p, s.id, 7);
        EXPECT_EQ(GetInt(*p, s.id), 7) << s.id;
    }

    // By name, as a scene file or the field adapter addresses them.
    p->SetNamedPropertyValue(CvxString("Rib[1].Vertex[2]"), CvxPropertyValueVector3D(CvxVector3D(4, 5, 6)));
    p->SetNamedPropertyValue(CvxString("Spine[3].OrientationAngle"), CvxPropertyValueFloat(2.5f));
    p->SetNamedPropertyValue(CvxString("CreaseAngle"), CvxPropertyValueFloat(45.0f));
    EXPECT_EQ(GetInt(*p, Extrusion::kPropNumRibs), 2);
    EXPECT_EQ(p->aRibs().At(1).avecPoints.Count(), 3);
    EXPECT_EQ(p->aRibs().At(1).avecPoints.At(2), CvxVector3D(4, 5, 6));
    EXPECT_EQ(GetInt(*p, Extrusion::kPropNumSpines), 4);
    CvxPropertyValueInt count(0);
    p->GetImmediatePropertyValue(&count, {Extrusion::kPropRib, 1, Extrusion::kPropRibVertex, -1});
    EXPECT_EQ(count.Int(), 3);
    p->GetImmediatePropertyValue(&count, {Extrusion::kPropSpine, -1});
    EXPECT_EQ(count.Int(), 4);
    CvxPropertyValueFloat angle(0.0f);
    p->GetImmediatePropertyValue(&angle, {Extrusion::kPropSpine, 3, Extrusion::kPropOrientationAngle});
    EXPECT_EQ(angle.Float(), 2.5f);

    // Reading past the end grows the list too; a grown or regrown spine point has the defaults.
    CvxPropertyValueVector3D scale;
    p->GetImmediatePropertyValue(&scale, {Extrusion::kPropSpine, 5, Extrusion::kPropScale});
    EXPECT_EQ(scale.Vector3D(), CvxVector3D(1, 1, 1));
    EXPECT_EQ(GetInt(*p, Extrusion::kPropNumSpines), 6);
    SetSpine(*p, 2, Extrusion::kPropScale, CvxVector3D(9, 9, 9));
    SetInt(*p, Extrusion::kPropNumSpines, 1);
    SetInt(*p, Extrusion::kPropNumSpines, 4);
    const Extrusion::SvxSpinePoint& point = p->aSpine().At(2);
    EXPECT_EQ(point.vecScale, CvxVector3D(1, 1, 1));
    EXPECT_EQ(point.vecOrientationAxis, CvxVector3D(0, 1, 0));
    EXPECT_EQ(point.vecScaleOrientationAxis, CvxVector3D(0, 1, 0));
    EXPECT_EQ(point.iRib, 0);
    SetInt(*p, Extrusion::kPropNumRibs, 0);
    SetInt(*p, Extrusion::kPropNumRibs, 2);
    EXPECT_EQ(p->aRibs().At(1).avecPoints.Count(), 0);

    const uint32_t uBefore = p->LastChange();
    SetInt(*p, Extrusion::kPropConvex, 0);
    EXPECT_GT(p->LastChange(), uBefore);
}

TEST_F(Extrusions, CountsAndIndicesPastTheCapAndUnknownMembersAreRefused)
{
    auto* p = new Extrusion(m_pEntity);
    const auto SetAt = [&](std::initializer_list<int32_t> ids)
    { p->SetImmediatePropertyValue(CvxPropertyValueInt(1), ids); };
    const auto GetAt = [&](std::initializer_list<int32_t> ids)
    {
        CvxPropertyValueInt value(0);
        p->GetImmediatePropertyValue(&value, ids);
    };
    for (int32_t i : {kMaxElements, INT32_MAX, -2})
    {
        EXPECT_THROW(SetAt({Extrusion::kPropRib, i, Extrusion::kPropRibNumVertices}), XvxPropertyValueIndex)
            << i;
        EXPECT_THROW(GetAt({Extrusion::kPropRib, i, Extrusion::kPropRibNumVertices}), XvxPropertyValueIndex)
            << i;
        EXPECT_THROW(SetAt({Extrusion::kPropSpine, i, Extrusion::kPropRibIndex}), XvxPropertyValueIndex) << i;
        EXPECT_THROW(GetAt({Extrusion::kPropSpine, i, Extrusion::kPropRibIndex}), XvxPropertyValueIndex) << i;
        EXPECT_THROW(GetAt({Extrusion::kPropRib, 0, Extrusion::kPropRibVertex, i}), XvxPropertyValueIndex)
            << i;
    }
    for (int32_t id : {Extrusion::kPropNumRibs, Extrusion::kPropNumSpines})
        EXPECT_THROW(SetInt(*p, id, kMaxElements + 1), XvxPropertyValueIndex) << id;
    EXPECT_THROW(p->SetImmediatePropertyValue(CvxPropertyValueInt(kMaxElements + 1),
                                              {Extrusion::kPropRib, 0, Extrusion::kPropRibVertex, -1}),
                 XvxPropertyValueIndex);
    EXPECT_THROW(SetAt({Extrusion::kPropRib, 0, Extrusion::kPropRibIndex}), XvxPropertyValueID);
    EXPECT_THROW(GetAt({Extrusion::kPropSpine, 0, Extrusion::kPropRibVertex}), XvxPropertyValueID);
    EXPECT_THROW(SetInt(*p, 20, 1), XvxPropertyValueID);
    EXPECT_EQ(GetInt(*p, Extrusion::kPropNumRibs), 1);
    EXPECT_EQ(GetInt(*p, Extrusion::kPropNumSpines), 1);
}

// ---- copies and evaluation --------------------------------------------------------------------------------

TEST_F(Extrusions, ACopyTakesTheRibsAndTheSpineAndIsEvaluated)
{
    Extrusion* p = Make({kSquare}, kUpright);
    SetInt(*p, Extrusion::kPropSolid, 0);
    CvxRenumber renumber;
    auto* pCopy = static_cast<Extrusion*>(p->Duplicate(renumber));
    EXPECT_EQ(V(*pCopy), V(*p));
    EXPECT_EQ(pCopy->NumOFacets(nullptr), 12);
    EXPECT_EQ(GetInt(*pCopy, Extrusion::kPropSolid), 0);
    EXPECT_EQ(pCopy->OFacets(nullptr).At(0).fFlags(), Extrusion::kFlagTwoSided);
    int32_t idMapped = 0;
    EXPECT_EQ(renumber.RenumberAttributeID(p->ID(), idMapped), 1);
    EXPECT_EQ(idMapped, pCopy->ID());
    delete pCopy;
}

TEST_F(Extrusions, TheScriptFunctionRebuildsOnlyAfterAWriteAndInitialisationLeavesItToTheFirstRead)
{
    Extrusion* p = Make({kSquare}, kUpright);
    auto* pBox = new CvxAttrBox(m_pEntity);
    const auto Call = [&](const CvxAttributeID& id)
    {
        CvxExecutorState state(m_pWorld, nullptr);
        state.PushAttributeID(id);
        Extrusion::ScriptEvaluate(&state);
        EXPECT_EQ(state.StackTop(), 0u);
    };
    const uint32_t uBuilt = p->EvaluatedChange();
    Call(p->AttributeID());
    Call(p->AttributeID());
    m_pWorld->Initialize();
    EXPECT_EQ(p->EvaluatedChange(), uBuilt);

    SetSpine(*p, 1, Extrusion::kPropTranslation, CvxVector3D(0, 3, 0));
    Call(p->AttributeID());
    EXPECT_GT(p->EvaluatedChange(), uBuilt);
    EXPECT_EQ(V(*p).back(), CvxVector3D(1, 3, 1));
    const uint32_t uRebuilt = p->EvaluatedChange();
    Call(p->AttributeID());
    EXPECT_EQ(p->EvaluatedChange(), uRebuilt);

    SetSpine(*p, 1, Extrusion::kPropTranslation, CvxVector3D(0, 4, 0));
    m_pWorld->Initialize();
    EXPECT_TRUE(p->IsBehind());
    EXPECT_EQ(p->EvaluatedChange(), uRebuilt);
    EXPECT_EQ(V(*p).back(), CvxVector3D(1, 4, 1));
    EXPECT_FALSE(p->IsBehind());

    const uint32_t uBox = pBox->LastChange();
    Call(pBox->AttributeID());
    Call(CvxAttributeID());
    EXPECT_EQ(pBox->LastChange(), uBox);
}

} // namespace
} // namespace Quillomere::Test
