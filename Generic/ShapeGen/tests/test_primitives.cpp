// Tests of the box, cone, cylinder and sphere: their counts and exact geometry, the invariants every set of
// unit geometry keeps, sharing between instances, subdivision counts, the facet interface's rows, materials
// and tags, properties and copies.
#include "ShapeGen/tests/shape_fixture.h"

#include "Core/model/renumber.h"
#include "ShapeGen/box.h"
#include "ShapeGen/cone.h"
#include "ShapeGen/cylinder.h"
#include "ShapeGen/sphere.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Quillomere::Test
{
namespace
{

// One primitive class as the tests make it: with a subdivision count (the box ignores it).
struct SvxKind
{
    const char* pszName;
    // Builds a new attribute for the given entity with the given count. Going through a function
    // lets one loop run the same checks over the four classes, whose constructors differ.
    std::function<CvxAttribute*(CvxEntity*, int32_t)> fnMake;
};

const SvxKind kBox{"Box", [](CvxEntity* p, int32_t) -> CvxAttribute* { return new CvxAttrBox(p); }};
const SvxKind kCone{"Cone", [](CvxEntity* p, int32_t n) -> CvxAttribute* { return new CvxAttrCone(p, n); }};
const SvxKind kCylinder{"Cylinder",
                        [](CvxEntity* p, int32_t n) -> CvxAttribute* { return new CvxAttrCylinder(p, n); }};
const SvxKind kSphere{"Sphere",
                      [](CvxEntity* p, int32_t n) -> CvxAttribute* { return new CvxAttrSphere(p, n); }};
// Pointers to the named objects and not copies, because the tests tell kinds apart by address, as
// in pKind == &kBox.
const SvxKind* const kKinds[] = {&kBox, &kCone, &kCylinder, &kSphere};

// The interfaces of a primitive as the renderers find them: through its type's interface entries.
struct SvxShape
{
    // The references below point into this attribute, so a shape is valid only as long as the
    // attribute lives. Copying a shape copies the references and not the primitive.
    CvxAttribute* pAttribute;
    CvxVertexInterface& vertices;
    CvxNormalInterface& normals;
    CvxTexCoordInterface& texCoords;
    CvxFacetInterface& facets;

    // Each Resolve result is dereferenced at once, so the attribute must implement the four
    // interfaces.
    explicit SvxShape(CvxAttribute* p)
        : pAttribute(p), vertices(*CvxAttributeInterface<CvxVertexInterface>::Resolve(p)),
          normals(*CvxAttributeInterface<CvxNormalInterface>::Resolve(p)),
          texCoords(*CvxAttributeInterface<CvxTexCoordInterface>::Resolve(p)),
          facets(*CvxAttributeInterface<CvxFacetInterface>::Resolve(p))
    {
    }
    const CvxContiguousArray<CvxVector3D>& V() const { return vertices.Vertices(nullptr); }
    // The normal interface is handed the vertex array because a primitive may answer with that
    // very array, as the sphere does.
    const CvxContiguousArray<CvxVector3D>& N() const { return normals.Normals(V(), nullptr); }
    const CvxContiguousArray<CvxVector3D>& T() const { return texCoords.Coordinates(nullptr); }
    int32_t F() const { return facets.NumOFacets(nullptr); }
};

class Primitives : public ShapeTest
{
protected:
    SvxShape Make(const SvxKind& kind, int32_t n) { return SvxShape(kind.fnMake(m_pEntity, n)); }
    // The texture coordinate of facet h's corner k.
    static CvxVector3D TexCoord(const SvxShape& s, int32_t h, int32_t k)
    {
        // Goes from the corner to its coordinate index and then to the value. Neither step is
        // checked, so h and k must be valid: for a facet outside the list OTexCoords is null.
        return s.T().At(s.facets.OTexCoords(h, nullptr)[k]);
    }
};

// ---- counts -----------------------------------------------------------------------------------------------

TEST_F(Primitives, CountsOfVerticesNormalsTexCoordsAndFacetsFollowTheSubdivisions)
{
    struct Case
    {
        const SvxKind* pKind;
        int32_t n, cVertices, cNormals, cTexCoords, cFacets;
    };
    // For n subdivisions the cone has 4n + 1 vertices, normals and facets and 12n + 2 coordinates;
    // the cylinder 8n vertices, 4n + 2 normals and facets and 16n + 2 coordinates; the sphere 4n²
    // + 2 vertices and 8n² facets. The sphere's coordinates are one per vertex, six more for the
    // poles and 2n - 1 for the seam: for n = 3, 38 + 6 + 5 = 49.
    const Case cases[] = {
        {&kBox, 4, 8, 6, 4, 6},         {&kCone, 4, 17, 17, 50, 17},     {&kCone, 1, 5, 5, 14, 5},
        {&kCone, 2, 9, 9, 26, 9},       {&kCylinder, 4, 32, 18, 66, 18}, {&kCylinder, 1, 8, 6, 18, 6},
        {&kSphere, 4, 66, 66, 79, 128}, {&kSphere, 1, 6, 6, 13, 8},      {&kSphere, 2, 18, 18, 27, 32},
        {&kSphere, 3, 38, 38, 49, 72},
    };
    for (const Case& c : cases)
    {
        const SvxShape s = Make(*c.pKind, c.n);
        const std::string strWhat = std::string(c.pKind->pszName) + " " + std::to_string(c.n);
        EXPECT_EQ(s.V().Count(), c.cVertices) << strWhat;
        EXPECT_EQ(s.N().Count(), c.cNormals) << strWhat;
        EXPECT_EQ(s.T().Count(), c.cTexCoords) << strWhat;
        EXPECT_EQ(s.F(), c.cFacets) << strWhat;
    }
}

// ---- exact geometry ---------------------------------------------------------------------------------------

TEST_F(Primitives, TheBoxIsTheUnitCubeWithOneQuadrilateralPerFace)
{
    const SvxShape s = Make(kBox, 0);
    // Corners 0 to 3 are the upper four and corner i + 4 lies straight below corner i. The face
    // lists depend on this order.
    const CvxVector3D corners[] = {{-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, -0.5f},
                                   {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                   {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(s.V().At(i), corners[i]) << i;
    const CvxVector3D normals[] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(s.N().At(i), normals[i]) << i;
    const CvxVector3D texCoords[] = {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(s.T().At(i), texCoords[i]) << i;
    // Each list runs counter-clockwise seen from outside. For the top, 3 to 0 goes along +z and 0
    // to 1 along +x, and the cross product of these is +y, its normal.
    const std::vector<int32_t> faces[] = {{3, 0, 1, 2}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                          {2, 6, 7, 3}, {3, 7, 4, 0}, {1, 5, 6, 2}};
    for (int32_t f = 0; f < 6; ++f)
    {
        EXPECT_EQ(Vertices(s.facets, f), faces[f]) << f;
        // Face f uses normal f at its four corners, so edges stay sharp although the corners are
        // shared by three faces.
        EXPECT_EQ(Normals(s.facets, f), std::vector<int32_t>(4, f)) << f;
        EXPECT_EQ(TexCoords(s.facets, f), (std::vector<int32_t>{0, 1, 2, 3})) << f;
    }
}

TEST_F(Primitives, TheConeOfOneSubdivisionIsASquarePyramid)
{
    const SvxShape s = Make(kCone, 1);
    // Four ring points of radius 1 at y = -0.5, then the apex as the last vertex. The bits are
    // compared because == would also accept -0.0f for 0.
    const CvxVector3D expected[] = {
        {1, -0.5f, 0}, {0, -0.5f, 1}, {-1, -0.5f, 0}, {0, -0.5f, -1}, {0, 0.5f, 0}};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(SameBits(s.V().At(i), expected[i])) << i << " " << Text(s.V().At(i));
    EXPECT_EQ(Vertices(s.facets, 0), (std::vector<int32_t>{0, 1, 2, 3}));
    // In the normal array index 4 is the base's normal, while in the vertex array it is the apex.
    // The two arrays have the same length but not the same meaning at that place.
    EXPECT_EQ(Normals(s.facets, 0), (std::vector<int32_t>{4, 4, 4, 4}));
    EXPECT_EQ(TexCoords(s.facets, 0), (std::vector<int32_t>{10, 11, 12, 13}));
    EXPECT_EQ(s.N().At(4), CvxVector3D(0, -1, 0));
    // Side triangles up to the apex; the last closes the ring, the one ending at -z the texture's wrap.
    EXPECT_EQ(Vertices(s.facets, 1), (std::vector<int32_t>{0, 4, 1}));
    // The apex has no normal of its own: each side triangle gives it the normal of the ring point
    // where it starts, here 0.
    EXPECT_EQ(Normals(s.facets, 1), (std::vector<int32_t>{0, 0, 1}));
    // Ring point 3 has two coordinates: facet 3 ends there with index 8 and facet 4 starts there
    // with index 6. Sharing one index would draw the whole texture backwards across one of the two
    // facets.
    EXPECT_EQ(TexCoords(s.facets, 3), (std::vector<int32_t>{4, 5, 8}));
    EXPECT_EQ(Vertices(s.facets, 4), (std::vector<int32_t>{3, 4, 0}));
    EXPECT_EQ(Normals(s.facets, 4), (std::vector<int32_t>{3, 3, 0}));
    EXPECT_EQ(TexCoords(s.facets, 4), (std::vector<int32_t>{6, 7, 0}));
}

TEST_F(Primitives, ConeRingPointsNormalsAndSideCoordinatesAreExactFloats)
{
    const SvxShape s = Make(kCone, 2);
    // Ring point 1 lies at 45 degrees, so x and z are both the square root of one half, rounded to
    // float.
    EXPECT_TRUE(SameBits(s.V().At(1), CvxVector3D(0.70710677f, -0.5f, 0.70710677f))) << Text(s.V().At(1));
    // Radius and height are both 1, so the side slopes at 45 degrees and the normal's y is 0.7071.
    // The same length remains horizontally and is split over x and z: 0.7071 * 0.7071 = 0.5.
    EXPECT_TRUE(SameBits(s.N().At(1), CvxVector3D(0.5f, 0.70710677f, 0.5f))) << Text(s.N().At(1));
    // The side triangle from ring point 5 to 6 closes the wrap at u = 0.
    EXPECT_EQ(TexCoord(s, 6, 0), CvxVector3D(0.125f, 0, 0));
    // The apex takes the u of the corner where the triangle starts, with v = 1, so u stays within
    // the triangle's own segment.
    EXPECT_EQ(TexCoord(s, 6, 1), CvxVector3D(0.125f, 1, 0));
    EXPECT_EQ(TexCoord(s, 6, 2), CvxVector3D(0, 0, 0));
    // The cap coordinates map the ring onto the unit square.
    EXPECT_EQ(TexCoord(s, 0, 2), CvxVector3D(0.5f, 1.0f, 0));
    // The cap maps (x, z) to ((x + 1) / 2, (z + 1) / 2): ring point 0 at (1, 0) gives (1, 0.5) and
    // ring point 2 at (0, 1) gives (0.5, 1).
    EXPECT_EQ(TexCoord(s, 0, 0), CvxVector3D(1.0f, 0.5f, 0));
}

TEST_F(Primitives, TheCylinderOfOneSubdivisionHasSquareCapsOnBothRims)
{
    const SvxShape s = Make(kCylinder, 1);
    const CvxVector3D ring[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    // Ring point j has its lower vertex at 2j and its upper one at 2j + 1, but one normal at j for
    // both, as the side is vertical.
    for (int32_t j = 0; j < 4; ++j)
    {
        EXPECT_EQ(s.V().At(2 * j), ring[j] + CvxVector3D(0, -0.5f, 0)) << j;
        EXPECT_EQ(s.V().At(2 * j + 1), ring[j] + CvxVector3D(0, 0.5f, 0)) << j;
        EXPECT_EQ(s.N().At(j), ring[j]) << j;
    }
    EXPECT_EQ(s.N().At(4), CvxVector3D(0, 1, 0));
    EXPECT_EQ(s.N().At(5), CvxVector3D(0, -1, 0));
    // The top cap takes the odd vertices in falling order and the bottom cap the even ones in
    // rising order. The opposite directions make both face outwards.
    EXPECT_EQ(Vertices(s.facets, 0), (std::vector<int32_t>{7, 5, 3, 1}));
    EXPECT_EQ(TexCoords(s.facets, 0), (std::vector<int32_t>{10, 12, 14, 16}));
    EXPECT_EQ(Vertices(s.facets, 1), (std::vector<int32_t>{0, 2, 4, 6}));
    EXPECT_EQ(TexCoords(s.facets, 1), (std::vector<int32_t>{11, 13, 15, 17}));
    // A side facet goes up at its first ring point and down at the next, so its normals come in
    // pairs, 0, 0, 1, 1.
    EXPECT_EQ(Vertices(s.facets, 2), (std::vector<int32_t>{0, 1, 3, 2}));
    EXPECT_EQ(Normals(s.facets, 2), (std::vector<int32_t>{0, 0, 1, 1}));
    // Facet 4 ends at ring point 3 with the extra pair 9, 8 at the seam, and facet 5 starts there
    // with the pair 6, 7. The vertices are shared; only the coordinates are doubled.
    EXPECT_EQ(TexCoords(s.facets, 4), (std::vector<int32_t>{4, 5, 9, 8}));
    EXPECT_EQ(Vertices(s.facets, 5), (std::vector<int32_t>{6, 7, 1, 0}));
    EXPECT_EQ(Normals(s.facets, 5), (std::vector<int32_t>{3, 3, 0, 0}));
    EXPECT_EQ(TexCoords(s.facets, 5), (std::vector<int32_t>{6, 7, 1, 0}));
}

TEST_F(Primitives, CylinderSideCoordinatesAccumulateInSinglePrecisionAndCapsMapTheRim)
{
    const SvxShape s = Make(kCylinder, 3);
    // With twelve segments u falls by 1/12 per ring point, so point 3 should be at 0.5. The
    // repeated float subtraction leaves it one step of the format higher, and the exact comparison
    // holds the code to that: computing u directly from the index would change the bits.
    EXPECT_EQ(s.T().At(2 * 3).x(), 0.50000006f);
    EXPECT_EQ(s.T().At(2 * 8).x(), 0.0833333507f);
    // Ring point 9 is the seam. As the start of a segment it has u = 1 and not 0, so the segment
    // after it runs down from 1.
    EXPECT_EQ(s.T().At(2 * 9).x(), 1.0f);
    EXPECT_EQ(s.T().At(2 * 3 + 1), CvxVector3D(0.50000006f, 1, 0));
    // The top cap's corner at (0, 0.5, -1) and the bottom cap's at (0, -0.5, 1) both map to (0.5, 1).
    for (int32_t h : {0, 1})
    {
        const std::vector<int32_t> ai = Vertices(s.facets, h);
        for (size_t k = 0; k < ai.size(); ++k)
        {
            const CvxVector3D v = s.V().At(ai[k]);
            const CvxVector3D t = TexCoord(s, h, static_cast<int32_t>(k));
            // Exact comparison works here because the ring points on the axes have exact
            // coordinates.
            if ((h == 0 && v == CvxVector3D(0, 0.5f, -1)) || (h == 1 && v == CvxVector3D(0, -0.5f, 1)))
            {
                EXPECT_EQ(t, CvxVector3D(0.5f, 1, 0)) << h;
            }
            EXPECT_FLOAT_EQ(t.x(), (v.x() + 1) / 2) << h << " " << k;
            // The z axis is turned round for the top cap, so the texture is not mirrored on either
            // cap when seen from outside. At z = -1 the top gives (1 + 1) / 2 = 1, and at z = 1 so
            // does the bottom.
            EXPECT_FLOAT_EQ(t.y(), h == 0 ? (1 - v.z()) / 2 : (v.z() + 1) / 2) << h << " " << k;
        }
    }
}

TEST_F(Primitives, TheSphereOfOneSubdivisionIsAnOctahedronWithSomeNegativeZeros)
{
    const SvxShape s = Make(kSphere, 1);
    // Vertex 0 is the upper pole, 1 to 4 are the equator and 5 is the lower pole. A negative zero
    // equals zero under ==, so the signs can be pinned only by comparing bits.
    const CvxVector3D expected[] = {{0, 1, 0},      {1, 0, 0},  {-0.0f, 0, 1},
                                    {-1, 0, -0.0f}, {0, 0, -1}, {0, -1, 0}};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(SameBits(s.V().At(i), expected[i])) << i << " " << Text(s.V().At(i));
    EXPECT_EQ(Vertices(s.facets, 0), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(TexCoords(s.facets, 0), (std::vector<int32_t>{2, 1, 6}));
    EXPECT_EQ(TexCoords(s.facets, 3), (std::vector<int32_t>{1, 4, 0}));
    EXPECT_EQ(Vertices(s.facets, 4), (std::vector<int32_t>{2, 5, 1}));
    // The vertices are their own normals.
    EXPECT_EQ(&s.N(), &s.V());
    for (int32_t h = 0; h < s.F(); ++h)
        EXPECT_EQ(Normals(s.facets, h), Vertices(s.facets, h)) << h;
}

TEST_F(Primitives, SphereEquatorAndSeamCoordinatesOfTwoSubdivisions)
{
    const SvxShape s = Make(kSphere, 2);
    // The equator of two subdivisions has eight points, 45 degrees apart, and starts at vertex 5,
    // after the pole and the first row of four.
    for (int32_t i = 0; i < 8; ++i)
    {
        const double fLongitude = i * M_PI / 4;
        const CvxVector3D v = s.V().At(5 + i);
        EXPECT_NEAR(v.x(), std::cos(fLongitude), 1e-7) << i;
        // The height must be exactly zero, while x and z, which come from a sine and a cosine, get
        // a tolerance.
        EXPECT_EQ(v.y(), 0.0f) << i;
        EXPECT_NEAR(v.z(), std::sin(fLongitude), 1e-7) << i;
    }
    EXPECT_EQ(Vertices(s.facets, 12), (std::vector<int32_t>{11, 10, 4}));
    // Vertex 11 lies on the seam. This facet reaches it from vertex 10 and needs u = 0, so it uses
    // the extra coordinate 25; the vertex's own coordinate 11 has u = 1 and serves the facets on
    // the other side.
    EXPECT_EQ(TexCoords(s.facets, 12), (std::vector<int32_t>{25, 10, 24}));
    EXPECT_EQ(s.T().At(25), CvxVector3D(0, 0.5f, 0));
    EXPECT_EQ(s.T().At(24), CvxVector3D(0, 0.75f, 0));
    EXPECT_EQ(s.T().At(11), CvxVector3D(1, 0.5f, 0));
    // Each pole has four coordinates, one per quarter of the sphere, with u in the middle of the
    // quarter: three of them here and the fourth, at 0.875, stored under the pole's own vertex
    // index, 0 or 17.
    const CvxVector3D poles[] = {{0.625f, 1, 0}, {0.375f, 1, 0}, {0.125f, 1, 0},
                                 {0.625f, 0, 0}, {0.375f, 0, 0}, {0.125f, 0, 0}};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(s.T().At(18 + i), poles[i]) << i;
    EXPECT_EQ(s.T().At(0), CvxVector3D(0.875f, 1, 0));
    EXPECT_EQ(s.T().At(17), CvxVector3D(0.875f, 0, 0));
}

TEST_F(Primitives, SphereRowsOfThreeSubdivisionsTakeTheirLatitudeInV)
{
    const SvxShape s = Make(kSphere, 3);
    // Rows 1 .. 5 start at vertices 1, 5, 13, 25, 33.
    const float expected[] = {5.0f / 6, 4.0f / 6, 0.5f, 2.0f / 6, 1.0f / 6};
    // The rows hold 4, 8, 12, 8 and 4 points, so each start is the previous one plus that row's
    // size: 1, 1 + 4 = 5, 5 + 8 = 13 and so on.
    const int32_t aiFirst[] = {1, 5, 13, 25, 33};
    for (int32_t r = 0; r < 5; ++r)
    {
        // v falls evenly with the angle from the pole and not with the height. Row 2 is at 60
        // degrees: v is 4/6 while y is 0.5.
        EXPECT_FLOAT_EQ(s.T().At(aiFirst[r]).y(), expected[r]) << r + 1;
        EXPECT_NEAR(s.V().At(aiFirst[r]).y(), std::cos((r + 1) * M_PI / 6), 1e-7) << r + 1;
    }
}

// ---- invariants -------------------------------------------------------------------------------------------

TEST_F(Primitives, EveryFacetIndexesItsArraysAndFacesOutwards)
{
    for (const SvxKind* pKind : kKinds)
    {
        for (int32_t n : {1, 2, 3, 5, 8})
        {
            const SvxShape s = Make(*pKind, n);
            const std::string strWhat = std::string(pKind->pszName) + " " + std::to_string(n);
            for (int32_t h = 0; h < s.F(); ++h)
            {
                const std::vector<int32_t> av = Vertices(s.facets, h), an = Normals(s.facets, h),
                                           at = TexCoords(s.facets, h);
                // The size checks are fatal because the loops below use one corner number k for
                // the three lists.
                ASSERT_GE(av.size(), 3u) << strWhat << " facet " << h;
                ASSERT_EQ(an.size(), av.size()) << strWhat << " facet " << h;
                ASSERT_EQ(at.size(), av.size()) << strWhat << " facet " << h;
                CvxVector3D vecCentre;
                for (size_t k = 0; k < av.size(); ++k)
                {
                    // pAt gives null for an index outside the array, so this check has to come
                    // before At reads the same entries.
                    ASSERT_TRUE(s.V().pAt(av[k]) != nullptr && s.N().pAt(an[k]) != nullptr &&
                                s.T().pAt(at[k]) != nullptr)
                        << strWhat << " facet " << h;
                    // The sum is not divided by the number of corners: only the sign of the
                    // product below matters. For the box's top the corners add up to (0, 2, 0).
                    vecCentre += s.V().At(av[k]);
                }
                // Each shape is convex about its origin: a counter-clockwise face seen from outside has a
                // normal pointing away from it, and so do the normals its corners are given.
                const CvxVector3D vecArea = s.facets.OFacets(nullptr).At(h).NormalArea(s.V());
                // The product of two vectors is their dot product. A facet wound the wrong way
                // gives a negative value and one without area gives zero, so both fail.
                EXPECT_GT(vecArea * vecCentre, 0.0f) << strWhat << " facet " << h;
                for (int32_t i : an)
                    EXPECT_GT(s.N().At(i) * vecArea, 0.0f) << strWhat << " facet " << h;
            }
        }
    }
}

TEST_F(Primitives, NoFacetStretchesItsTextureAcrossTheSeam)
{
    for (const SvxKind* pKind : kKinds)
    {
        for (int32_t n : {1, 2, 3, 6})
        {
            const SvxShape s = Make(*pKind, n);
            for (int32_t h = 0; h < s.F(); ++h)
            {
                // Start values outside the range 0 to 1, so the first corner replaces both.
                float uMin = 2, uMax = -1;
                for (int32_t k = 0; k < s.facets.NumOVertices(h, nullptr); ++k)
                {
                    const CvxVector3D t = TexCoord(s, h, k);
                    EXPECT_TRUE(t.x() >= 0 && t.x() <= 1 && t.y() >= 0 && t.y() <= 1 && t.z() == 0)
                        << pKind->pszName << " " << n << " facet " << h;
                    uMin = std::min(uMin, t.x());
                    uMax = std::max(uMax, t.x());
                }
                // A side facet spans one segment of u; a cap spans the whole unit square.
                const bool fCap =
                    (pKind == &kCone && h == 0) || (pKind == &kCylinder && h < 2) || pKind == &kBox;
                if (!fCap)
                {
                    // A quarter is one segment at n = 1. It cannot be tightened for larger n,
                    // since the sphere's row next to a pole has four points whatever n is. A wrong
                    // seam coordinate exceeds it clearly: from 0.125 to 1 instead of 0 would be
                    // 0.875. The slack covers the rounding of the accumulated u.
                    EXPECT_LE(uMax - uMin, 0.25f + 1e-6f) << pKind->pszName << " " << n << " facet " << h;
                }
            }
        }
    }
}

// The tolerance is less than two float steps at 1, so it allows for rounding and not for a missing
// normalisation.
TEST_F(Primitives, SphereVerticesLieOnTheUnitSphereAndConeNormalsAreUnit)
{
    for (int32_t n : {1, 4, 9})
    {
        const SvxShape sphere = Make(kSphere, n);
        for (int32_t i = 0; i < sphere.V().Count(); ++i)
            EXPECT_NEAR(sphere.V().At(i).Magnitude(), 1.0f, 2e-7f) << n << " " << i;
        const SvxShape cone = Make(kCone, n);
        for (int32_t i = 0; i < cone.N().Count(); ++i)
            EXPECT_NEAR(cone.N().At(i).Magnitude(), 1.0f, 2e-7f) << n << " " << i;
    }
}

// ---- sharing and subdivision counts -----------------------------------------------------------------------

TEST_F(Primitives, InstancesWithTheSameCountShareOneSetAndOthersDoNot)
{
    for (const SvxKind* pKind : kKinds)
    {
        // Addresses are compared, not values: equal counts must give the same arrays and not just
        // equal ones. The box takes no count, so its third instance shares them as well.
        const SvxShape a = Make(*pKind, 3), b = Make(*pKind, 3), c = Make(*pKind, 5);
        EXPECT_EQ(&a.V(), &b.V()) << pKind->pszName;
        EXPECT_EQ(&a.N(), &b.N()) << pKind->pszName;
        EXPECT_EQ(&a.T(), &b.T()) << pKind->pszName;
        EXPECT_EQ(&a.facets.OFacets(nullptr), &b.facets.OFacets(nullptr)) << pKind->pszName;
        if (pKind == &kBox)
            EXPECT_EQ(&a.V(), &c.V());
        else
            EXPECT_NE(&a.V(), &c.V()) << pKind->pszName;
    }
}

TEST_F(Primitives, ASecondBoxLeavesTheSharedArraysAsTheyWere)
{
    const SvxShape first = Make(kBox, 0);
    // Values and address are both kept. Refilling the shared arrays for the second box could move
    // the storage or change the contents, and the first box's references would see it.
    const std::vector<CvxVector3D> before(first.V().Data(), first.V().Data() + first.V().Count());
    const CvxVector3D* pData = first.V().Data();
    const SvxShape second = Make(kBox, 0);
    EXPECT_EQ(&second.V(), &first.V());
    EXPECT_EQ(second.V().Data(), pData);
    EXPECT_EQ(std::vector<CvxVector3D>(second.V().Data(), second.V().Data() + second.V().Count()), before);
}

TEST_F(Primitives, ANewSubdivisionCountIsBuiltWhenItsGeometryIsFirstRead)
{
    auto* pCone = new CvxAttrCone(m_pEntity, 4);
    // The cache belongs to the class and outlives a test, so the count must be one that no other
    // test in the process has built. That is why 37 is used nowhere else in these tests.
    SetInt(*pCone, CvxAttrCone::kPropSubdivisions, 37);
    m_pWorld->Initialize();
    // Neither setting the count nor initialising the world builds anything. The first call of
    // Vertices does, and gives 4 * 37 + 1 = 149 points.
    ASSERT_FALSE(CvxAttrCone::Cache().IsBuilt(37));
    EXPECT_EQ(GetInt(*pCone, CvxAttrCone::kPropSubdivisions), 37);
    EXPECT_EQ(pCone->Vertices(nullptr).Count(), 4 * 37 + 1);
    EXPECT_TRUE(CvxAttrCone::Cache().IsBuilt(37));
    // A later change of the count takes effect at the next read: 4 * 2 + 1 = 9 vertices.
    SetInt(*pCone, CvxAttrCone::kPropSubdivisions, 2);
    EXPECT_EQ(pCone->Vertices(nullptr).Count(), 9);
}

TEST_F(Primitives, ACountBelowOneIsTakenAsOneAndOneAboveTheLimitAsTheLimit)
{
    struct Case
    {
        const SvxKind* pKind;
        int32_t n, cExpected, cVertices;
    };
    // The box is absent because it has no count; its property 1 is a material. Limiting has to
    // come before sizes are computed from the count, as 8 * INT32_MAX does not fit into 32 bits.
    const Case cases[] = {
        {&kCone, 0, 1, 5},
        {&kCone, -7, 1, 5},
        {&kCylinder, 0, 1, 8},
        {&kSphere, INT32_MIN, 1, 6},
        {&kCone, kMaxSubdivisions + 1, kMaxSubdivisions, 4 * kMaxSubdivisions + 1},
        {&kCylinder, INT32_MAX, kMaxSubdivisions, 8 * kMaxSubdivisions},
    };
    for (const Case& c : cases)
    {
        // Constructed with the count, and set to it afterwards.
        const SvxShape made = Make(*c.pKind, c.n);
        EXPECT_EQ(GetInt(*made.pAttribute, 1), c.cExpected) << c.pKind->pszName << " " << c.n;
        EXPECT_EQ(made.V().Count(), c.cVertices) << c.pKind->pszName << " " << c.n;
        const SvxShape set = Make(*c.pKind, 2);
        // The shape starts with a valid count of 2, so this covers the path through the property
        // and not the constructor's.
        SetInt(*set.pAttribute, 1, c.n);
        EXPECT_EQ(GetInt(*set.pAttribute, 1), c.cExpected) << c.pKind->pszName << " " << c.n;
        // The limited count selects the shared set, so an out-of-range request and the limit
        // itself do not build two equal sets.
        EXPECT_EQ(&set.V(), &made.V()) << c.pKind->pszName << " " << c.n;
    }
}

// ---- the facet interface ----------------------------------------------------------------------------------

TEST_F(Primitives, TheInnerListIsEmptyAndTheKindFormsSelectTheOuterList)
{
    for (const SvxKind* pKind : kKinds)
    {
        const SvxShape s = Make(*pKind, 2);
        CvxFacetInterface& f = s.facets;
        const char* psz = pKind->pszName;
        EXPECT_EQ(f.NumIFacets(nullptr), 0) << psz;
        EXPECT_EQ(f.IFacets(nullptr).Count(), 0) << psz;
        EXPECT_EQ(f.NumFacets(1, nullptr), 0) << psz;
        EXPECT_EQ(f.Facets(1, nullptr).Count(), 0) << psz;
        // Kind 1 selects the inner list and kind 2 the outer one, and the objects must be the
        // same, not just equal.
        EXPECT_EQ(&f.Facets(1, nullptr), &f.IFacets(nullptr)) << psz;
        EXPECT_EQ(&f.Facets(2, nullptr), &f.OFacets(nullptr)) << psz;
        // Facets gives the outer list for kind 2 only; the other kind forms for every kind but 1.
        EXPECT_EQ(&f.Facets(3, nullptr), &f.IFacets(nullptr)) << psz;
        // Facets and NumFacets differ for other kinds: for kind 3 Facets gives the empty list
        // while NumFacets gives the outer count. A caller must not use that count to walk that
        // list.
        for (int32_t iKind : {2, 3, 0})
            EXPECT_EQ(f.NumFacets(iKind, nullptr), f.NumOFacets(nullptr)) << psz << " " << iKind;
        for (int32_t h = 0; h < s.F(); ++h)
        {
            EXPECT_EQ(f.NumIVertices(h, nullptr), 0) << psz;
            // Where there is no list the pointer is null and the count 0, so a loop bounded by the
            // count does not touch the pointer.
            EXPECT_EQ(f.IVertices(h, nullptr), nullptr) << psz;
            EXPECT_EQ(f.INormals(h, nullptr), nullptr) << psz;
            EXPECT_EQ(f.ITexCoords(h, nullptr), nullptr) << psz;
            EXPECT_EQ(f.IColors(h, nullptr), nullptr) << psz;
            EXPECT_EQ(f.IMaterialRef(h, nullptr), 0) << psz;
            EXPECT_EQ(f.IActivationTag(h, nullptr), 0) << psz;
            EXPECT_EQ(f.OColors(h, nullptr), nullptr) << psz;
            // The pointer leads into the facet's own list and is not a copy, so it is valid only
            // as long as the facet list is.
            EXPECT_EQ(f.OVertices(h, nullptr), f.OFacets(nullptr).At(h).paiVertexList()) << psz;
            for (int32_t iKind : {1, 2, 3})
            {
                const bool fInner = iKind == 1;
                EXPECT_EQ(f.GetColors(h, iKind, nullptr), nullptr) << psz;
                EXPECT_EQ(f.NumVertices(h, iKind, nullptr), fInner ? 0 : f.NumOVertices(h, nullptr)) << psz;
                EXPECT_EQ(f.GetVertices(h, iKind, nullptr), fInner ? nullptr : f.OVertices(h, nullptr))
                    << psz;
                EXPECT_EQ(f.GetNormals(h, iKind, nullptr), fInner ? nullptr : f.ONormals(h, nullptr)) << psz;
                EXPECT_EQ(f.GetTexCoords(h, iKind, nullptr), fInner ? nullptr : f.OTexCoords(h, nullptr))
                    << psz;
                EXPECT_EQ(f.MaterialRef(h, iKind, nullptr), fInner ? 0 : f.OMaterialRef(h, nullptr)) << psz;
                EXPECT_EQ(f.ActivationTag(h, iKind, nullptr), fInner ? 0 : f.OActivationTag(h, nullptr))
                    << psz;
            }
        }
    }
}

TEST_F(Primitives, AFacetIndexOutsideTheListHasNothing)
{
    for (const SvxKind* pKind : kKinds)
    {
        const SvxShape s = Make(*pKind, 2);
        CvxFacetInterface& f = s.facets;
        // The index just below the list, the first one past it and the largest possible one, for
        // which a check written with h + 1 would overflow.
        for (int32_t h : {-1, s.F(), INT32_MAX})
        {
            EXPECT_EQ(f.NumOVertices(h, nullptr), 0) << pKind->pszName << " " << h;
            EXPECT_EQ(f.OVertices(h, nullptr), nullptr) << pKind->pszName << " " << h;
            EXPECT_EQ(f.ONormals(h, nullptr), nullptr) << pKind->pszName << " " << h;
            EXPECT_EQ(f.OTexCoords(h, nullptr), nullptr) << pKind->pszName << " " << h;
            EXPECT_EQ(f.OMaterialRef(h, nullptr), 0) << pKind->pszName << " " << h;
            EXPECT_EQ(f.OActivationTag(h, nullptr), 0) << pKind->pszName << " " << h;
            EXPECT_EQ(f.GetVertices(h, 2, nullptr), nullptr) << pKind->pszName << " " << h;
        }
        EXPECT_EQ(s.F(), f.OFacets(nullptr).Count());
    }
}

TEST_F(Primitives, EachFacetReportsTheMaterialOfItsFaceAndItsTag)
{
    struct Case
    {
        const char* pszName;
        CvxAttribute* pAttribute;
        // Material and tag per facet, for facets 0, 1, 2 and the last.
        std::vector<std::pair<int32_t, int32_t>> expected;
    };
    // The box's materials go to its faces in order, those left out being 0. The cone takes the
    // base's material and then the side's. The cylinder takes top, bottom and side, but tags the
    // top 1 and the bottom 0, so there the tag is not the facet number.
    const Case cases[] = {
        {"box", new CvxAttrBox(m_pEntity, 0, 0, 7), {{0, 0}, {0, 1}, {7, 2}, {0, 5}}},
        {"box all", new CvxAttrBox(m_pEntity, 1, 2, 3, 4, 5, 6), {{1, 0}, {2, 1}, {3, 2}, {6, 5}}},
        {"cone", new CvxAttrCone(m_pEntity, 2, 5, 6), {{5, 0}, {6, 1}, {6, 1}, {6, 1}}},
        {"cylinder", new CvxAttrCylinder(m_pEntity, 2, 5, 6, 7), {{5, 1}, {6, 0}, {7, 2}, {7, 2}}},
        {"sphere", new CvxAttrSphere(m_pEntity, 2, 9), {{9, 0}, {9, 0}, {9, 0}, {9, 0}}},
    };
    for (const Case& c : cases)
    {
        const SvxShape s(c.pAttribute);
        // Facet 2 and the last one stand for the sides. Each primitive here has at least six
        // facets, so the four indices are valid.
        const int32_t ah[] = {0, 1, 2, s.F() - 1};
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(s.facets.OMaterialRef(ah[k], nullptr), c.expected[k].first)
                << c.pszName << " " << ah[k];
            EXPECT_EQ(s.facets.OActivationTag(ah[k], nullptr), c.expected[k].second)
                << c.pszName << " " << ah[k];
        }
    }
    // The box's tags are its facet numbers.
    const SvxShape box(cases[0].pAttribute);
    for (int32_t h = 0; h < 6; ++h)
        EXPECT_EQ(box.facets.OActivationTag(h, nullptr), h);
}

// ---- properties and copies --------------------------------------------------------------------------------

TEST_F(Primitives, CreateMakesTheDefaultsAndLinksTheAttribute)
{
    struct Case
    {
        const SvxKind* pKind;
        int32_t idType;
        // The expected values of the properties 1, 2, 3 and so on, in that order. For the three
        // round shapes the first is the subdivision count, 4 by default; the rest are materials.
        std::vector<int32_t> defaults;
    };
    const Case cases[] = {
        {&kBox, CvxAttrBox::TypeID(), {0, 0, 0, 0, 0, 0}},
        {&kCone, CvxAttrCone::TypeID(), {4, 0, 0}},
        {&kCylinder, CvxAttrCylinder::TypeID(), {4, 0, 0, 0}},
        {&kSphere, CvxAttrSphere::TypeID(), {4, 0}},
    };
    for (const Case& c : cases)
    {
        auto* pDescription = CvxAttributeDescription::TranslateID(c.idType);
        ASSERT_NE(pDescription, nullptr) << c.pKind->pszName;
        CvxAttribute* p = pDescription->Create(m_pEntity);
        ASSERT_NE(p, nullptr) << c.pKind->pszName;
        EXPECT_EQ(p->Type(), c.idType);
        // Create links the attribute, so the entity finds it at once. Duplicate, tested below,
        // does not.
        EXPECT_EQ(m_pEntity->FindAttributeType(c.idType), p) << c.pKind->pszName;
        for (size_t i = 0; i < c.defaults.size(); ++i)
            EXPECT_EQ(GetInt(*p, static_cast<int32_t>(i) + 1), c.defaults[i]) << c.pKind->pszName << " " << i;
        // The entity finds the primitive among the implementations of the facet interface.
        const SvxInterfaceIndexCount* pIndex = m_pEntity->FindInterfaceType(CvxFacetInterface::m_Type);
        // The loop adds one primitive after another to the same entity, so the newest
        // implementation is the last of the n entries. The temporary shape may go at once: its
        // reference leads to the interface and not into the shape.
        ASSERT_NE(pIndex, nullptr);
        EXPECT_EQ(pIndex->Interface<CvxFacetInterface>(pIndex->n - 1), &SvxShape(p).facets)
            << c.pKind->pszName;
    }
}

TEST_F(Primitives, PropertiesReadBackAndEveryWriteMovesTheChangeNumber)
{
    auto* pCylinder = new CvxAttrCylinder(m_pEntity);
    // Starts at 2 because property 1 is the subdivision count; 2 to 4 are the three materials.
    for (int32_t id = 2; id <= 4; ++id)
    {
        SetInt(*pCylinder, id, 10 + id);
        EXPECT_EQ(GetInt(*pCylinder, id), 10 + id);
    }
    pCylinder->SetNamedPropertyValue(CvxString("SideMaterial"), CvxPropertyValueInt(99));
    EXPECT_EQ(pCylinder->Value(CvxAttrCylinder::kPropSideMaterial), 99);

    // Read after the writes above, so the numbers below count from here.
    const uint32_t uBefore = CvxCore::CurrentChange();
    pCylinder->SetNamedPropertyValue(CvxString("Name"), CvxPropertyValueString(CvxString("Drum")));
    EXPECT_EQ(CvxCore::CurrentChange(), uBefore + 1);
    EXPECT_EQ(pCylinder->LastChange(), uBefore + 1);
    EXPECT_EQ(pCylinder->strName(), CvxString("Drum"));
    CvxPropertyValueString name(CvxString(""));
    pCylinder->GetNamedPropertyValue(CvxString("Name"), &name);
    EXPECT_EQ(name.String(), CvxString("Drum"));

    // An ID the primitive does not have is refused by the attribute part, after the stamp.
    const int32_t path[] = {17, 0};
    EXPECT_THROW(pCylinder->SetPropertyValue(path, CvxPropertyValueInt(1)), XvxPropertyValueID);
    // The name took the first number and the refused write the second. The read of the name in
    // between took none, so the total is exactly two. Code that watches change numbers can
    // therefore see a change where no value was altered.
    EXPECT_EQ(pCylinder->LastChange(), uBefore + 2);
    CvxPropertyValueInt value(0);
    EXPECT_THROW(pCylinder->GetPropertyValue(path, &value), XvxPropertyValueID);
}

TEST_F(Primitives, ACopyTakesTheValuesAndTheSharedGeometryAndIsRecorded)
{
    auto* pSphere = new CvxAttrSphere(m_pEntity, 3, 8);
    CvxRenumber renumber;
    CvxAttribute* pCopy = pSphere->Duplicate(renumber);
    ASSERT_NE(pCopy, nullptr);
    // Duplicate returns the base class, so the cast also checks that the copy has the type of its
    // original.
    auto* pSphereCopy = dynamic_cast<CvxAttrSphere*>(pCopy);
    ASSERT_NE(pSphereCopy, nullptr);
    EXPECT_NE(pCopy->ID(), pSphere->ID());
    EXPECT_EQ(pCopy->Entity(), m_pEntity);
    EXPECT_EQ(GetInt(*pCopy, CvxAttrSphere::kPropSubdivisions), 3);
    EXPECT_EQ(GetInt(*pCopy, CvxAttrSphere::kPropMaterial), 8);
    // The copy has the same count and so uses the same shared set; no geometry is duplicated.
    EXPECT_EQ(&pSphereCopy->Vertices(nullptr), &pSphere->Vertices(nullptr));
    int32_t idMapped = 0;
    // The renumbering maps the original's ID to the copy's, so that references to the original can
    // be redirected after a larger copy.
    EXPECT_EQ(renumber.RenumberAttributeID(pSphere->ID(), idMapped), 1);
    EXPECT_EQ(idMapped, pCopy->ID());
    // The copy is not linked: the entity still sees the original.
    EXPECT_EQ(m_pEntity->FindAttributeType(CvxAttrSphere::TypeID()), pSphere);
    // Linking is left to the caller of Duplicate. It comes last here, as the lookup above has to
    // see the entity before this step.
    m_pEntity->LinkAttribute(pCopy);
}

} // namespace
} // namespace Quillomere::Test
