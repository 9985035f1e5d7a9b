// Tests of the cull hint attributes: the sphere and box culling and ray tests, the box that measures itself
// and keeps its ancestors' boxes current, and the visibility status.
#include "Attributes/tests/scene_fixture.h"

namespace Quillomere::Test
{
namespace
{

using Sphere = CvxAttrCullHint;
using Box = CvxAttrCullCuboid;
using Status = CvxAttrStatus;

// Builds the plane array that the culling calls take from a braced list, in the same order.
// SetCount has to come before the writes, because Data() only gives access to elements that
// already exist. An empty list gives a count of 0, which the tests use for the case of no planes.
CvxContiguousArray<CvxPlane> Planes(std::initializer_list<CvxPlane> planes)
{
    CvxContiguousArray<CvxPlane> a;
    a.SetCount(static_cast<int32_t>(planes.size()));
    int32_t i = 0;
    for (const CvxPlane& pln : planes)
        a.Data()[i++] = pln;
    return a;
}

const CvxMatrix kIdentity(evxMatrixIdent);
const CvxVector3D kX(1.0f, 0.0f, 0.0f);

// Adds factories for the two attributes that the measuring tests combine. Passing an entity to an
// attribute's constructor is enough to attach it; no further call registers it.
class CullHintsTest : public SceneTest
{
protected:
    // A box on pEntity with the given initial size.
    static Box* NewBox(CvxEntity* pEntity,
                       const CvxVector3D& vecInitialSize = CvxVector3D(-1.0f, -1.0f, -1.0f))
    {
        Box* pBox = new Box(pEntity);
        // The initial size must be in place before Initialize, which reads it to choose a mode.
        // The default of -1 on each axis makes the box measure its entity, while a positive size
        // is taken over as it stands.
        SetVector(*pBox, {Box::kPropInitialSize}, vecInitialSize);
        return pBox;
    }
    static CvxAttrVerticesSimple* NewVertices(CvxEntity* pEntity, std::initializer_list<CvxVector3D> vertices)
    {
        return new CvxAttrVerticesSimple(pEntity, vertices.begin(), static_cast<int32_t>(vertices.size()));
    }
};

// ---- sphere
// ------------------------------------------------------------------------------------------------

TEST_F(CullHintsTest, SphereCulling)
{
    // A plane is a normal and an offset d, and a point p has the signed distance normal·p + d,
    // negative on the outside. A sphere is culled when its centre lies further out than its
    // radius: with radius 2, d = -3 gives -3 < -2 and culls, while d = -2 gives equality and does
    // not. A negative radius turns culling off, so even d = -1000 keeps the sphere.
    struct
    {
        float fRadius;
        CvxPlane pln;
        CvxMatrix m;
        int32_t iCulled;
    } const aCases[] = {
        {2.0f, {kX, -3.0f}, kIdentity, 1},
        {2.0f, {kX, -1.0f}, kIdentity, 0},
        {2.0f, {kX, -2.0f}, kIdentity, 0}, // touching is not outside
        {-1.0f, {kX, -1000.0f}, kIdentity, 0},
        // The plane x >= 0 of view space, for an entity whose origin sits at x = -5 (or +5) in view space.
        {1.0f, {kX, 0.0f}, CvxMatrix(CvxVector3D(-5.0f, 0.0f, 0.0f)), 1},
        {1.0f, {kX, 0.0f}, CvxMatrix(CvxVector3D(5.0f, 0.0f, 0.0f)), 0},
    };
    for (const auto& c : aCases)
    {
        Sphere* pSphere = new Sphere(m_pEntity);
        // The radius is set here through the property interface; other tests use the typed setter,
        // so both ways in are covered.
        SetFloat(*pSphere, {Sphere::kPropEffectiveRadius}, c.fRadius);
        EXPECT_EQ(pSphere->IsCulled(c.m, Planes({c.pln}), nullptr), c.iCulled)
            << c.fRadius << " " << c.pln.d();
    }
}

// The first two planes keep the sphere, with distances 5 and 0 against a radius of 1. The third
// gives -4, which culls, so a plane that passes must not end the search. With no planes there is
// nothing to be outside of, and the result is 0.
TEST_F(CullHintsTest, SphereCullsAtTheFirstPlaneItLiesOutside)
{
    Sphere* pSphere = new Sphere(m_pEntity);
    pSphere->SetEffectiveRadius(1.0f);
    EXPECT_EQ(pSphere->IsCulled(kIdentity, Planes({{kX, 5.0f}, {kX, 0.0f}, {-kX, -4.0f}}), nullptr), 1);
    EXPECT_EQ(pSphere->IsCulled(kIdentity, Planes({}), nullptr), 0);
}

TEST_F(CullHintsTest, SphereRays)
{
    // The hit parameter is a multiple of the direction vector, not a distance: from x = -5 to the
    // unit sphere's surface at x = -1 is 4 units, so a direction of length 2 gives t = 2. A
    // negative radius counts as 1 for rays, although it disables culling. A zero direction is a
    // miss.
    struct
    {
        float fRadius;
        CvxVector3D o, d;
        int32_t iHit;
        float t;
    } const aCases[] = {
        {-1.0f, {-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1, 4.0f}, // the default radius: a unit sphere
        {1.0f, {-5.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 1, 2.0f},  // t counts in direction lengths
        {2.0f, {-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1, 3.0f},
        {1.0f, {-5.0f, 1.5f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0, 0.0f}, // passes by
        {1.0f, {-5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0, 0.0f}, // does not move
    };
    for (const auto& c : aCases)
    {
        Sphere* pSphere = new Sphere(m_pEntity);
        pSphere->SetEffectiveRadius(c.fRadius);
        // The sentinel -99 is no expected hit value, so finding it afterwards shows that a miss
        // left the output alone.
        float t = -99.0f;
        EXPECT_EQ(pSphere->Intersects(&c.o, &c.d, &t, nullptr), c.iHit) << Text(c.o) << Text(c.d);
        EXPECT_FLOAT_EQ(t, c.iHit != 0 ? c.t : -99.0f) << Text(c.o) << Text(c.d);
        // The output pointer is optional: a null one must change neither the result nor cause a
        // write.
        EXPECT_EQ(pSphere->Intersects(&c.o, &c.d, nullptr, nullptr), c.iHit);
    }
}

TEST_F(CullHintsTest, MissingRayArgumentsMissWithoutWriting)
{
    Sphere* pSphere = new Sphere(m_pEntity);
    Box* pBox = NewBox(m_pEntity, CvxVector3D(2.0f, 2.0f, 2.0f));
    // Initialize turns the fixed initial size of 2 into the box's size. It then spans -1 to 1 on
    // x, so the ray below meets it at t = 4, the same value as for the unit sphere.
    pBox->Initialize();
    const CvxVector3D o(-5.0f, 0.0f, 0.0f);
    // The casts give both list elements one type, without which the range-for could not deduce its
    // list. They also send the calls through the shared interface.
    for (CvxCullHintInterface* pHint :
         {static_cast<CvxCullHintInterface*>(pSphere), static_cast<CvxCullHintInterface*>(pBox)})
    {
        float t = -99.0f;
        EXPECT_EQ(pHint->Intersects(nullptr, &kX, &t, nullptr), 0);
        EXPECT_EQ(pHint->Intersects(&o, nullptr, &t, nullptr), 0);
        EXPECT_EQ(t, -99.0f);
        EXPECT_EQ(pHint->Intersects(&o, &kX, &t, nullptr), 1);
        EXPECT_FLOAT_EQ(t, 4.0f);
    }
}

// ---- box tests
// ---------------------------------------------------------------------------------------------

TEST_F(CullHintsTest, BoxRays)
{
    const CvxVector3D lo(-1.0f, -1.0f, -1.0f), hi(1.0f, 1.0f, 1.0f);
    // A ray hits when the stretches in which it lies between the two faces of each axis overlap at
    // some t >= 0. The diagonal from (-3, -3) is within x and y for t from 2 to 4, so it enters at
    // 2. The steep one is within x for t from 1 to 3 but within y only from 4 to 6, so it misses.
    // A start inside or on the surface reports 0, never a negative t. A zero direction misses even
    // from inside.
    struct
    {
        const char* pszWhat;
        CvxVector3D o, d;
        int32_t iHit;
        float t;
    } const aCases[] = {
        {"along x", {-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1, 4.0f},
        {"from the far side", {5.0f, 0.5f, 0.5f}, {-2.0f, 0.0f, 0.0f}, 1, 2.0f},
        {"from inside", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1, 0.0f},
        {"on the surface", {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1, 0.0f},
        {"beside, pointing away", {-5.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 0, 0.0f},
        {"parallel above", {-5.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0, 0.0f},
        {"parallel on an edge", {-5.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, 1, 4.0f},
        {"diagonal through a corner region", {-3.0f, -3.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 1, 2.0f},
        {"diagonal past a corner", {-3.0f, -1.5f, 0.0f}, {1.0f, -1.0f, 0.0f}, 0, 0.0f},
        {"enters through the top", {0.25f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 1, 4.0f},
        {"steep, misses the side", {-2.0f, 5.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, 0, 0.0f},
        {"does not move", {-5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0, 0.0f},
        {"does not move, inside", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0, 0.0f},
    };
    for (const auto& c : aCases)
    {
        float t = -99.0f;
        EXPECT_EQ(Box::IntersectsBox(lo, hi, c.o, c.d, &t), c.iHit) << c.pszWhat;
        EXPECT_FLOAT_EQ(t, c.iHit != 0 ? c.t : -99.0f) << c.pszWhat;
    }
}

TEST_F(CullHintsTest, BoxCulling)
{
    const CvxVector3D lo(-1.0f, -1.0f, -1.0f), hi(1.0f, 1.0f, 1.0f);
    // The box is culled only when a single plane has all eight corners strictly outside. For d =
    // -2 the corner distances run from -3 to -1, so it is culled; for d = -1 the highest is 0,
    // which counts as touching. The matrix is applied to the corners first: moved by 3, x runs
    // from 2 to 4, and against d = -2 the lowest distance is 0, so the box stays.
    struct
    {
        const char* pszWhat;
        CvxContiguousArray<CvxPlane> apln;
        CvxMatrix m;
        int32_t iCulled;
    } const aCases[] = {
        {"all corners outside one plane", Planes({{kX, -2.0f}}), kIdentity, 1},
        {"straddles the plane", Planes({{kX, 0.0f}}), kIdentity, 0},
        {"one face on the plane", Planes({{kX, -1.0f}}), kIdentity, 0},
        {"outside the second plane", Planes({{-kX, 5.0f}, {kX, -1.5f}}), kIdentity, 1},
        // Every corner is outside some plane, but no plane has them all.
        {"split between two planes", Planes({{kX, 0.0f}, {-kX, 0.0f}}), kIdentity, 0},
        {"moved out by the matrix", Planes({{kX, 0.0f}}), CvxMatrix(CvxVector3D(-3.0f, 0.0f, 0.0f)), 1},
        {"moved in by the matrix", Planes({{kX, -2.0f}}), CvxMatrix(CvxVector3D(3.0f, 0.0f, 0.0f)), 0},
        {"no planes", Planes({}), kIdentity, 0},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Box::IsBoxCulled(lo, hi, c.m, c.apln), c.iCulled) << c.pszWhat;
}

// All 40 planes keep the box at first, with distances from 9 to 11. Then only the last one, index
// 39, rejects it, with distances from -6 to -4. A loop or bit mask that covered fewer planes would
// still return 0 and fail the second check.
TEST_F(CullHintsTest, BoxCullingHasNoLimitOnThePlaneCount)
{
    const CvxVector3D lo(-1.0f, -1.0f, -1.0f), hi(1.0f, 1.0f, 1.0f);
    CvxContiguousArray<CvxPlane> apln;
    apln.SetCount(40);
    for (int32_t i = 0; i < 40; ++i)
        apln.Data()[i] = CvxPlane(kX, 10.0f);
    EXPECT_EQ(Box::IsBoxCulled(lo, hi, kIdentity, apln), 0);
    apln.Data()[39] = CvxPlane(kX, -5.0f);
    EXPECT_EQ(Box::IsBoxCulled(lo, hi, kIdentity, apln), 1);
}

TEST_F(CullHintsTest, BoxAttributeUsesCenterAndSize)
{
    // Centre and size are written directly and Initialize is not called, so nothing is measured.
    // The size is the full edge length, not half of it: centre 10 and size 2 span 9 to 11, hence t
    // = 9 from the origin. For the plane {-kX, 5} the nearest corner gives -9 + 5 = -4, which
    // culls.
    Box* pBox = NewBox(m_pEntity);
    SetVector(*pBox, {Box::kPropCenter}, CvxVector3D(10.0f, 0.0f, 0.0f));
    SetVector(*pBox, {Box::kPropSize}, CvxVector3D(2.0f, 2.0f, 2.0f));
    const CvxVector3D o(0.0f, 0.0f, 0.0f);
    float t = 0.0f;
    EXPECT_EQ(pBox->Intersects(&o, &kX, &t, nullptr), 1);
    EXPECT_FLOAT_EQ(t, 9.0f);
    EXPECT_EQ(pBox->IsCulled(kIdentity, Planes({{-kX, 5.0f}}), nullptr), 1);
    EXPECT_EQ(pBox->IsCulled(kIdentity, Planes({{kX, -5.0f}}), nullptr), 0);
}

// ---- measuring
// ---------------------------------------------------------------------------------------------

TEST_F(CullHintsTest, BoxMeasuresTheVerticesOfItsEntity)
{
    NewVertices(m_pEntity, {{0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 6.0f}});
    Box* pBox = NewBox(m_pEntity);
    pBox->Initialize();
    EXPECT_TRUE(Near(pBox->vecCenter(), CvxVector3D(1.0f, 2.0f, 3.0f))) << Text(pBox->vecCenter());
    EXPECT_TRUE(Near(pBox->vecSize(), CvxVector3D(2.0f, 4.0f, 6.0f))) << Text(pBox->vecSize());
    // The property interface must report the same measured centre as the typed accessor.
    EXPECT_TRUE(Near(GetVector(*pBox, {Box::kPropCenter}), CvxVector3D(1.0f, 2.0f, 3.0f)));
}

// With a positive initial size the vertices are ignored. Measuring them would give centre (1, 2,
// 3) and overwrite the stored one.
TEST_F(CullHintsTest, FixedInitialSizeKeepsTheStoredCentre)
{
    NewVertices(m_pEntity, {{0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 6.0f}});
    Box* pBox = NewBox(m_pEntity, CvxVector3D(1.0f, 1.0f, 1.0f));
    SetVector(*pBox, {Box::kPropCenter}, CvxVector3D(7.0f, 8.0f, 9.0f));
    pBox->Initialize();
    EXPECT_TRUE(Near(pBox->vecSize(), CvxVector3D(1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(Near(pBox->vecCenter(), CvxVector3D(7.0f, 8.0f, 9.0f)));
}

TEST_F(CullHintsTest, ChildBoxesContributeTheirTransformedCorners)
{
    // The child's box spans -1 to 1 and its position shifts x to 9 to 11. Joined with the parent's
    // vertex at the origin, x runs from 0 to 11 and y from -1 to 1, which gives centre 5.5 and
    // size (11, 2, 2). The position is set before Initialize, so the parent already measures the
    // moved child.
    CvxEntity* pChild = NewEntity(m_pEntity);
    Box* pChildBox = NewBox(pChild, CvxVector3D(2.0f, 2.0f, 2.0f));
    (new CvxAttrPos(pChild))->SetPosition(CvxVector3D(10.0f, 0.0f, 0.0f));
    NewVertices(m_pEntity, {{0.0f, 0.0f, 0.0f}});
    Box* pBox = NewBox(m_pEntity);
    pChildBox->Initialize(); // tells the parent's box, which measures itself
    EXPECT_TRUE(Near(pBox->vecCenter(), CvxVector3D(5.5f, 0.0f, 0.0f))) << Text(pBox->vecCenter());
    EXPECT_TRUE(Near(pBox->vecSize(), CvxVector3D(11.0f, 2.0f, 2.0f))) << Text(pBox->vecSize());

    // A child without a box of its own is measured through: its vertices and its children.
    CvxEntity* pPlain = NewEntity(m_pEntity);
    CvxEntity* pGrandChild = NewEntity(pPlain);
    NewVertices(pGrandChild, {{0.0f, -20.0f, 0.0f}});
    // Neither new entity has a box that could notify the parent, so the measurement is started by
    // hand. The vertex at y = -20 stretches y to -20 to 1, giving centre -9.5 and size 21.
    pBox->ComputeBounds();
    EXPECT_TRUE(Near(pBox->vecCenter(), CvxVector3D(5.5f, -9.5f, 0.0f))) << Text(pBox->vecCenter());
    EXPECT_TRUE(Near(pBox->vecSize(), CvxVector3D(11.0f, 21.0f, 2.0f))) << Text(pBox->vecSize());
}

TEST_F(CullHintsTest, BoxThatFindsNothingTellsNoAncestor)
{
    Box* pParentBox = NewBox(m_pEntity, CvxVector3D(3.0f, 3.0f, 3.0f));
    pParentBox->Initialize();
    CvxEntity* pChild = NewEntity(m_pEntity);
    Box* pBox = NewBox(pChild);
    // The stamp is taken after the parent's own Initialize, so that its change is not mistaken for
    // a notification from the child.
    const uint32_t uParentStamp = pParentBox->LastChange();
    pBox->Initialize();
    EXPECT_TRUE(Near(pBox->vecSize(), CvxVector3D(-1.0f, -1.0f, -1.0f)));
    EXPECT_EQ(pParentBox->LastChange(), uParentStamp);
}

TEST_F(CullHintsTest, EmptyChildBoxAddsNothingToItsParent)
{
    NewVertices(m_pEntity, {{1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}});
    CvxEntity* pChild = NewEntity(m_pEntity);
    // With no vertices to find, this box keeps the size -1, which marks it as empty. The parent
    // must skip it rather than treat the size as real corners, which could stretch the measured
    // range of 1 to 2.
    NewBox(pChild)->Initialize();
    Box* pBox = NewBox(m_pEntity);
    pBox->Initialize();
    EXPECT_TRUE(Near(pBox->vecCenter(), CvxVector3D(1.5f, 1.5f, 1.5f))) << Text(pBox->vecCenter());
    EXPECT_TRUE(Near(pBox->vecSize(), CvxVector3D(1.0f, 1.0f, 1.0f))) << Text(pBox->vecSize());
}

TEST_F(CullHintsTest, NotificationClimbsToTheNearestBoxOnEveryPath)
{
    // grand (box) - plain (no box) - leaf (box); and a second parent of leaf with its own box.
    Box* pGrandBox = NewBox(m_pEntity);
    CvxEntity* pPlain = NewEntity(m_pEntity);
    CvxEntity* pOther = NewEntity();
    Box* pOtherBox = NewBox(pOther);
    CvxEntity* pLeaf = NewEntity(pPlain);
    pLeaf->LinkLastChild(pOther); // the leaf becomes a child of the other entity too
    NewVertices(pLeaf, {{-1.0f, -1.0f, -1.0f}, {1.0f, 3.0f, 1.0f}});
    Box* pLeafBox = NewBox(pLeaf);
    // Only the leaf is initialized; both other boxes get their values through its notification.
    // One path has to pass the entity without a box, the other goes through the second parent. No
    // entity has a position, so the leaf's bounds, with y from -1 to 3, arrive unchanged as centre
    // (0, 1, 0) and size (2, 4, 2).
    pLeafBox->Initialize();
    for (Box* p : {pGrandBox, pOtherBox})
    {
        EXPECT_TRUE(Near(p->vecCenter(), CvxVector3D(0.0f, 1.0f, 0.0f))) << Text(p->vecCenter());
        EXPECT_TRUE(Near(p->vecSize(), CvxVector3D(2.0f, 4.0f, 2.0f))) << Text(p->vecSize());
    }
}

TEST_F(CullHintsTest, UpdateFollowsVerticesAndTransforms)
{
    Box* pParentBox = NewBox(m_pEntity);
    CvxEntity* pChild = NewEntity(m_pEntity);
    CvxAttrVerticesSimple* pVertices = NewVertices(pChild, {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}});
    CvxAttrPos* pPos = new CvxAttrPos(pChild);
    Box* pBox = NewBox(pChild);
    pBox->Initialize();
    EXPECT_TRUE(Near(pParentBox->vecCenter(), CvxVector3D(0.5f, 0.5f, 0.5f)));

    // Nothing changed: nothing happens.
    const uint32_t uStamp = pBox->LastChange();
    // The calls to Update in this test pass the same time, 0.0, so the box has to detect changes
    // from its inputs and not from time moving on. An unchanged stamp shows that it did not write
    // its bounds again.
    pBox->Update(0.0, nullptr);
    EXPECT_EQ(pBox->LastChange(), uStamp);

    // New vertices: the box measures itself again and tells the parent.
    const CvxVector3D aMore[] = {{0.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 1.0f}};
    pVertices->SetValues(aMore, 2);
    pBox->Update(0.0, nullptr);
    EXPECT_TRUE(Near(pBox->vecSize(), CvxVector3D(3.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(Near(pParentBox->vecSize(), CvxVector3D(3.0f, 1.0f, 1.0f)));

    // A moved child: the same box, in a new place in the parent.
    pPos->SetPosition(CvxVector3D(0.0f, 10.0f, 0.0f));
    // The child's bounds are in its own space, so moving it leaves its centre alone. The parent's
    // box must still be told: its y range becomes 10 to 11, with centre 10.5.
    pBox->Update(0.0, nullptr);
    EXPECT_TRUE(Near(pBox->vecCenter(), CvxVector3D(1.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(Near(pParentBox->vecCenter(), CvxVector3D(1.5f, 10.5f, 0.5f)))
        << Text(pParentBox->vecCenter());
}

// The links run from A to B and back to A, so both the descent into children and the climb to
// ancestors could go round without end. Returning at all is the main check. No entity has a
// transform, so meeting B's vertices again by way of A would still leave its size at 1.
TEST_F(CullHintsTest, GraphWithACycleDoesNotMeasureForever)
{
    CvxEntity* pA = m_pEntity;
    CvxEntity* pB = NewEntity(pA);
    NewVertices(pB, {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}});
    try
    {
        // The link itself may throw; then there is no cycle to measure and nothing to undo, and
        // the test is skipped.
        pA->LinkLastChild(pB); // A becomes a child of its own child
    }
    catch (const XvxException&)
    {
        GTEST_SKIP() << "the entity graph refuses cycles";
    }
    Box* pBoxA = NewBox(pA);
    Box* pBoxB = NewBox(pB);
    pBoxB->Initialize();
    pBoxA->Initialize();
    EXPECT_TRUE(Near(pBoxB->vecSize(), CvxVector3D(1.0f, 1.0f, 1.0f)));
    // Opens the cycle again before the test ends. The check above uses EXPECT, not ASSERT, so this
    // line is reached even when that check fails.
    pA->UnLink(pB);
}

// ---- status
// ------------------------------------------------------------------------------------------------

TEST_F(CullHintsTest, StatusDecidesVisibility)
{
    // The status has no shape: visibility alone decides both the culling and the ray result. The
    // ray that hits while it is visible does not write t either, which is why the last check still
    // finds -99 after a hit and a miss. An invisible status returns 0 even for null arguments.
    Status* pStatus = new Status(m_pEntity);
    const CvxVector3D o(-5.0f, 0.0f, 0.0f);
    float t = -99.0f;
    EXPECT_EQ(GetInt(*pStatus, {Status::kPropVisible}), 1);
    EXPECT_EQ(pStatus->IsCulled(kIdentity, Planes({}), nullptr), 0);
    EXPECT_EQ(pStatus->Intersects(&o, &kX, &t, nullptr), 1);
    SetInt(*pStatus, {Status::kPropVisible}, 0);
    EXPECT_EQ(pStatus->IsCulled(kIdentity, Planes({}), nullptr), 1);
    EXPECT_EQ(pStatus->Intersects(&o, &kX, &t, nullptr), 0);
    EXPECT_EQ(pStatus->Intersects(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(t, -99.0f);
}

TEST_F(CullHintsTest, EntityListsEveryCullHint)
{
    new Sphere(m_pEntity);
    NewBox(m_pEntity);
    new Status(m_pEntity);
    // Attributes are found by interface, so three different classes count together as cull hints,
    // while only one of them is also updatable.
    const SvxInterfaceIndexCount* pCount = m_pEntity->FindInterfaceType(CvxCullHintInterface::m_Type);
    // ASSERT stops the test here, because the next line reads through the pointer.
    ASSERT_NE(pCount, nullptr);
    EXPECT_EQ(pCount->n, 3);
    const SvxInterfaceIndexCount* pUpdatable = m_pEntity->FindInterfaceType(CvxUpdatableInterface::m_Type);
    ASSERT_NE(pUpdatable, nullptr);
    EXPECT_EQ(pUpdatable->n, 1);
}

} // namespace
} // namespace Quillomere::Test
