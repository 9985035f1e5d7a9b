// The Background attribute: the rings, colour table and facets of its sky and ground sphere, the panorama
// cube and its material references, the angle and colour properties, and the lazy build that every geometry
// interface triggers only after a property changed.
#include "VRMLNodes/tests/bind/bind_fixture.h"

#include "Core/model/interface.h"
#include "Core/model/polyfacet.h"
#include "Core/model/renumber.h"

#include <cmath>
#include <vector>

namespace Quillomere::Test
{
namespace
{

using Bg = CvxAttrVRMLBackground;

const CvxColor kRed(1.0f, 0.0f, 0.0f);
const CvxColor kGreen(0.0f, 1.0f, 0.0f);
const CvxColor kBlue(0.0f, 0.0f, 1.0f);
const CvxColor kBrown(0.5f, 0.25f, 0.0f);
const CvxColor kGrey(0.5f, 0.5f, 0.5f);

// "Array[i]".
CvxString Element(const CvxString& strArray, int32_t i)
{
    return strArray + CvxString(u"[") + Decimal(i) + CvxString(u"]");
}

// Each test writes properties of a new background and then reads its geometry; the first read
// after a write builds it. The sphere's vertices and facets come first in the lists and the cube's
// eight vertices and six faces follow, so the index of a cube face depends on how many facets the
// sphere has.
class BackgroundTest : public BindTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because Make attaches the background to the entity
        // created there.
        BindTest::SetUp();
        m_pBg = Make<Bg>();
    }

    // Index -1 stands for the element count. Writing the count first cuts or extends the array to
    // exactly this list, so nothing of an earlier, longer list remains behind the new elements.
    void SetColors(const char16_t* pszArray, std::initializer_list<CvxColor> colors)
    {
        const CvxString strArray(pszArray);
        SetInt(*m_pBg, strArray + CvxString(u"[-1]"), static_cast<int32_t>(colors.size()));
        int32_t i = 0;
        for (const CvxColor& c : colors)
            SetColor(*m_pBg, Element(strArray, i++), c);
    }
    // Takes degrees, and sets the count first as SetColors does.
    void SetAngles(const char16_t* pszArray, std::initializer_list<float> angles)
    {
        const CvxString strArray(pszArray);
        SetInt(*m_pBg, strArray + CvxString(u"[-1]"), static_cast<int32_t>(angles.size()));
        int32_t i = 0;
        for (float f : angles)
            SetFloat(*m_pBg, Element(strArray, i++), f);
    }

    // The polar angle in degrees of each distinct height of the sphere's vertices, from the zenith down.
    std::vector<float> RingAngles(int32_t cSphereVertices)
    {
        // The caller passes the number of sphere vertices, poles included, to keep the cube's
        // vertices out. The poles count as heights of their own, so a sphere with two rings gives
        // four angles: 0, the two rings and 180.
        const CvxContiguousArray<CvxVector3D>& avec = m_pBg->Vertices(nullptr);
        std::vector<float> afAngles;
        for (int32_t i = 0; i < cSphereVertices; ++i)
        {
            // The sphere's radius is 200, so a vertex at height y has the polar angle acos(y /
            // 200). A height of -100 gives 120 degrees.
            const float fDegrees = static_cast<float>(std::acos(avec.Data()[i].y() / 200.0) * 180.0 / M_PI);
            // The vertices of one ring follow each other at the same height, so comparing with the
            // last angle found is enough. The tolerance of 0.01 degrees absorbs rounding within a
            // ring.
            if (afAngles.empty() || std::fabs(afAngles.back() - fDegrees) > 0.01f)
                afAngles.push_back(fDegrees);
        }
        return afAngles;
    }
    // Copies the colour indices of inner facet h. A facet without colours, such as a cube face,
    // gives an empty list instead of a read through null.
    std::vector<int32_t> ColorList(int32_t h)
    {
        const int32_t* pai = m_pBg->IColors(h, nullptr);
        if (pai == nullptr)
            return {};
        return std::vector<int32_t>(pai, pai + m_pBg->NumIVertices(h, nullptr));
    }

    Bg* m_pBg = nullptr;
};

// The channels may be off by rounding, since some are blended or scaled, but alpha is never
// blended here and has to match exactly.
void ExpectColor(const CvxTransparentColor& got, const CvxColor& want, float fAlpha = 1.0f)
{
    EXPECT_NEAR(got.Red(), want.Red(), 1e-6f);
    EXPECT_NEAR(got.Green(), want.Green(), 1e-6f);
    EXPECT_NEAR(got.Blue(), want.Blue(), 1e-6f);
    EXPECT_EQ(got.Alpha(), fAlpha);
}

TEST_F(BackgroundTest, OneSkyColourGivesOneRingAtTheHorizonAndTheCube)
{
    SetColors(u"SkyColors", {kBlue});
    const CvxContiguousArray<CvxVector3D>& avec = m_pBg->Vertices(nullptr);
    // A ring has 4 vertices by default, which gives zenith 1 + ring 4 + nadir 1 + cube 8 = 14. The
    // facets also come to 14: 4 in the top fan, 4 in the bottom fan and 6 cube faces.
    ASSERT_EQ(avec.Count(), 14);
    EXPECT_EQ(m_pBg->NumIFacets(nullptr), 14);
    const CvxContiguousArray<CvxTransparentColor>& acol = m_pBg->Colors(nullptr);
    // Entries 0 (transparent black) and 1 (opaque white) are present even when there is no sphere,
    // so the first sky or ground colour has index 2.
    ASSERT_EQ(acol.Count(), 3);
    ExpectColor(acol.Data()[0], CvxColor(0.0f, 0.0f, 0.0f), 0.0f);
    ExpectColor(acol.Data()[1], CvxColor(1.0f, 1.0f, 1.0f));
    ExpectColor(acol.Data()[2], kBlue);

    // Zenith, the ring at 90 degrees starting at azimuth 0 on +Z, the nadir.
    EXPECT_EQ(avec.Data()[0].y(), 200.0f);
    // With 4 vertices the azimuth step is 90 degrees: vertex 1 lies on +Z and vertex 2 on +X. The
    // ring takes vertices 1 to 4, which makes the nadir vertex 5.
    EXPECT_NEAR(avec.Data()[1].x(), 0.0f, 1e-4f);
    EXPECT_NEAR(avec.Data()[1].y(), 0.0f, 1e-4f);
    EXPECT_NEAR(avec.Data()[1].z(), 200.0f, 1e-4f);
    EXPECT_NEAR(avec.Data()[2].x(), 200.0f, 1e-4f);
    EXPECT_EQ(avec.Data()[5].y(), -200.0f);

    // The top fan (0, 1 + s, 1 + q) and the bottom fan to the nadir, all in the one sky colour.
    const int32_t* pai = m_pBg->IVertices(0, nullptr);
    ASSERT_NE(pai, nullptr);
    // Here q is the segment before s, wrapping at the start: for s = 0 it is 3, so the triangle is
    // 0, 1 + 0, 1 + 3.
    EXPECT_EQ(std::vector<int32_t>(pai, pai + 3), (std::vector<int32_t>{0, 1, 4}));
    pai = m_pBg->IVertices(4, nullptr);
    EXPECT_EQ(std::vector<int32_t>(pai, pai + 3), (std::vector<int32_t>{4, 1, 5}));
    // Facets 0 to 7 are the two fans. They are drawn by colour index alone, without texture
    // coordinates or a material.
    for (int32_t h = 0; h < 8; ++h)
    {
        EXPECT_EQ(ColorList(h), (std::vector<int32_t>{2, 2, 2})) << h;
        EXPECT_EQ(m_pBg->ITexCoords(h, nullptr), nullptr) << h;
        EXPECT_EQ(m_pBg->IMaterialRef(h, nullptr), 0) << h;
    }
}

TEST_F(BackgroundTest, SkyBandsAreClippedAtTheGroundWithASharpHorizon)
{
    const CvxColor c0(0.0f, 0.0f, 0.25f), c1(0.0f, 0.5f, 1.0f), c2(1.0f, 0.25f, 0.5f);
    SetColors(u"SkyColors", {c0, c1, c2});
    SetAngles(u"SkyAngles", {90.0f, 130.0f});
    // Ground angles are measured up from the nadir, so 60 means a polar angle of 180 - 60 = 120.
    // That lies between the sky angles 90 and 130, and the last sky band is cut there.
    SetAngles(u"GroundAngles", {60.0f});
    SetColors(u"GroundColors", {kBrown, kGreen});

    // Two rings make 1 + 4 + 4 + 1 + 8 = 18 vertices. The facets are 4 in the top fan, 4 quads
    // between the rings, 4 in the bottom fan and 6 cube faces, again 18.
    ASSERT_EQ(m_pBg->Vertices(nullptr).Count(), 18);
    EXPECT_EQ(m_pBg->NumIFacets(nullptr), 18);
    const CvxContiguousArray<CvxTransparentColor>& acol = m_pBg->Colors(nullptr);
    ASSERT_EQ(acol.Count(), 7);
    ExpectColor(acol.Data()[2], c0);
    ExpectColor(acol.Data()[3], c1);
    // The cut at 120 is (120 - 90) / (130 - 90) = 0.75 of the way from c1 to c2, so the blend
    // takes a quarter of c1 and three quarters of c2.
    ExpectColor(acol.Data()[4], c1 * 0.25f + c2 * 0.75f);
    // The ground colours enter the table in reverse, from the horizon down: green belongs to the
    // ring at 120 degrees and brown, the first in the property, to the nadir.
    ExpectColor(acol.Data()[5], kGreen);
    ExpectColor(acol.Data()[6], kBrown);

    // Rings at 90 and 120 degrees, none at 130; the ground's last record gives way to the nadir.
    const std::vector<float> afRings = RingAngles(10);
    ASSERT_EQ(afRings.size(), 4u);
    EXPECT_NEAR(afRings[1], 90.0f, 1e-3f);
    EXPECT_NEAR(afRings[2], 120.0f, 1e-3f);
    EXPECT_NEAR(afRings[3], 180.0f, 1e-3f);

    // The band down to 120 degrees ends in the blended colour; the ground below starts in its own.
    EXPECT_EQ(ColorList(0), (std::vector<int32_t>{2, 3, 3}));
    EXPECT_EQ(ColorList(4), (std::vector<int32_t>{3, 3, 4, 4}));
    // The ring at 120 degrees is index 4 for the quads above it and index 5 for the fan below.
    // Both use the same vertices, and the separate colour index per facet is what makes the edge
    // sharp.
    EXPECT_EQ(ColorList(8), (std::vector<int32_t>{5, 5, 6}));
    const int32_t* pai = m_pBg->IVertices(4, nullptr);
    // The upper ring holds vertices 1 to 4 and the lower one 5 to 8. The first quad joins the last
    // and first vertex of each, 4 and 1 above, 5 and 8 below, and so closes the ring.
    EXPECT_EQ(std::vector<int32_t>(pai, pai + 4), (std::vector<int32_t>{4, 1, 5, 8}));
}

TEST_F(BackgroundTest, SkyColoursWithoutGroundReachTheNadir)
{
    SetColors(u"SkyColors", {kBlue, kGrey, kRed});
    SetAngles(u"SkyAngles", {45.0f, 90.0f});
    const CvxContiguousArray<CvxTransparentColor>& acol = m_pBg->Colors(nullptr);
    // The two fixed entries plus the three sky colours. The nadir reuses the last colour and adds
    // no entry.
    ASSERT_EQ(acol.Count(), 5);
    ExpectColor(acol.Data()[3], kGrey);
    ExpectColor(acol.Data()[4], kRed);
    // Rings at 45 and 90 with entries 3 and 4, then the band {4, 4} down to the nadir.
    const std::vector<float> afRings = RingAngles(10);
    ASSERT_EQ(afRings.size(), 4u);
    EXPECT_NEAR(afRings[1], 45.0f, 1e-3f);
    EXPECT_NEAR(afRings[2], 90.0f, 1e-3f);
    EXPECT_EQ(ColorList(8), (std::vector<int32_t>{4, 4, 4}));
}

TEST_F(BackgroundTest, OnlyGroundStartsTheZenithFanAtTheGround)
{
    SetAngles(u"GroundAngles", {30.0f, 80.0f});
    SetColors(u"GroundColors", {kBrown, kGrey, kGreen});
    // Ground rings at 180 - 30 = 150 and the nadir: one ring with vertices.
    ASSERT_EQ(m_pBg->Vertices(nullptr).Count(), 1 + 4 + 1 + 8);
    // The heights are 0, 150 and 180. The ground angle 80, a polar angle of 100, produces no ring.
    const std::vector<float> afRings = RingAngles(6);
    ASSERT_EQ(afRings.size(), 3u);
    EXPECT_NEAR(afRings[1], 150.0f, 1e-3f);
    // The zenith takes the first ground entry, 2, and the ring at 150 degrees the next, 3. The
    // bottom fan then runs from 3 to the nadir's entry 4.
    EXPECT_EQ(ColorList(0), (std::vector<int32_t>{2, 3, 3}));
    EXPECT_EQ(ColorList(4), (std::vector<int32_t>{3, 3, 4}));
}

TEST_F(BackgroundTest, WithoutRingsOnlyTheCubeIsBuilt)
{
    SetAngles(u"GroundAngles", {30.0f});
    SetColors(u"GroundColors", {kBrown});
    // One ground colour with one angle leaves no ring to hang a fan on, so there are neither
    // sphere vertices nor poles, and the colour table holds its two fixed entries alone.
    EXPECT_EQ(m_pBg->Vertices(nullptr).Count(), 8);
    EXPECT_EQ(m_pBg->NumIFacets(nullptr), 6);
    EXPECT_EQ(m_pBg->Colors(nullptr).Count(), 2);
}

TEST_F(BackgroundTest, ANewBackgroundBuildsItsCube)
{
    // No property has been written yet, so this shows that the first read builds even without a
    // change to trigger it.
    EXPECT_EQ(m_pBg->Vertices(nullptr).Count(), 8);
    EXPECT_EQ(m_pBg->NumIFacets(nullptr), 6);
}

TEST_F(BackgroundTest, TheCubeFacesCarryTheirMaterialsInOrder)
{
    const char16_t* apszMaterials[] = {u"TopMaterial",  u"BottomMaterial", u"FrontMaterial",
                                       u"BackMaterial", u"LeftMaterial",   u"RightMaterial"};
    // The six numbers are all different, so two faces that swapped their materials would be
    // noticed.
    for (int32_t i = 0; i < 6; ++i)
        SetInt(*m_pBg, apszMaterials[i], i + 1);
    SetColors(u"SkyColors", {kBlue});

    // Each face lies in one plane of the cube: top +Y, bottom -Y, front -Z, back +Z, left -X, right +X.
    struct SvxFace
    {
        int32_t iAxis;
        float fSide;
    };
    const SvxFace aFaces[6] = {{1, 100.0f}, {1, -100.0f}, {2, -100.0f},
                               {2, 100.0f}, {0, -100.0f}, {0, 100.0f}};
    const CvxContiguousArray<CvxVector3D>& avec = m_pBg->Vertices(nullptr);
    for (int32_t i = 0; i < 6; ++i)
    {
        // The single sky colour puts eight sphere facets before the cube, so the faces are 8 to
        // 13, in the order of the material names.
        const int32_t h = 8 + i;
        EXPECT_EQ(m_pBg->IMaterialRef(h, nullptr), i + 1) << h;
        EXPECT_EQ(GetInt(*m_pBg, apszMaterials[i]), i + 1);
        ASSERT_EQ(m_pBg->NumIVertices(h, nullptr), 4);
        const int32_t* pai = m_pBg->IVertices(h, nullptr);
        for (int32_t k = 0; k < 4; ++k)
        {
            const CvxVector3D& v = avec.Data()[pai[k]];
            // All four corners must share the face's coordinate on its axis. The cube reaches from
            // -100 to 100, and those values are compared exactly.
            const float f = aFaces[i].iAxis == 0 ? v.x() : aFaces[i].iAxis == 1 ? v.y() : v.z();
            EXPECT_EQ(f, aFaces[i].fSide) << "face " << i;
        }
        const int32_t* paiTex = m_pBg->ITexCoords(h, nullptr);
        ASSERT_NE(paiTex, nullptr);
        // The faces share one table of four texture corners and run through it backwards. The
        // order decides which way up and which way round a picture appears.
        EXPECT_EQ(std::vector<int32_t>(paiTex, paiTex + 4), (std::vector<int32_t>{3, 2, 1, 0}));
        EXPECT_EQ(m_pBg->IColors(h, nullptr), nullptr);
    }
    const CvxContiguousArray<CvxVector3D>& avecTex = m_pBg->Coordinates(nullptr);
    ASSERT_EQ(avecTex.Count(), 4);
    EXPECT_EQ(avecTex.Data()[0].x(), 1.0f);
    EXPECT_EQ(avecTex.Data()[0].y(), 1.0f);
    EXPECT_EQ(avecTex.Data()[2].x(), 0.0f);
    EXPECT_EQ(avecTex.Data()[3].y(), 1.0f);
}

TEST_F(BackgroundTest, ASmallerBuildLeavesNothingOfTheLargerOne)
{
    SetColors(u"SkyColors", {kBlue, kGrey, kRed});
    SetAngles(u"SkyAngles", {45.0f, 90.0f});
    // Two rings: 4 facets in the top fan, 4 quads, 4 in the bottom fan and 6 cube faces, 18 in
    // all.
    ASSERT_EQ(m_pBg->NumIFacets(nullptr), 4 + 4 + 4 + 6);
    // The two sky angles stay in their array. With a single colour left they are not used, and the
    // sphere falls back to one ring at the horizon.
    SetInt(*m_pBg, u"NumSkyColors", 1);
    const int32_t cVertices = m_pBg->Vertices(nullptr).Count();
    EXPECT_EQ(cVertices, 14);
    EXPECT_EQ(m_pBg->IFacets(nullptr).Count(), 14);
    EXPECT_EQ(m_pBg->Colors(nullptr).Count(), 3);
    // The larger build had 18 vertices. A facet left over from it could still refer to vertices 14
    // to 17, which no longer exist.
    for (const CvxFacet* p = m_pBg->IFacets(nullptr).Data(); p != m_pBg->IFacets(nullptr).Data() + 14; ++p)
        EXPECT_TRUE(p->VerticesInside(cVertices));
}

TEST_F(BackgroundTest, ReadingEveryInterfaceTwiceBuildsOnce)
{
    SetColors(u"SkyColors", {kBlue});
    // Calls each kind of geometry access once, because each of them can trigger a build by itself.
    auto ReadAll = [&]
    {
        m_pBg->Vertices(nullptr);
        m_pBg->Coordinates(nullptr);
        m_pBg->Colors(nullptr);
        m_pBg->NumIFacets(nullptr);
        m_pBg->IVertices(0, nullptr);
        m_pBg->Facets(1, nullptr);
    };
    ReadAll();
    const uint32_t uMark = m_pBg->BuildMark();
    // The mark is the change counter's value at the time of the build. Nothing has moved the
    // counter since, so the two are still equal.
    EXPECT_EQ(uMark, CvxCore::CurrentChange());
    const CvxVector3D* pvec = m_pBg->Vertices(nullptr).Data();
    // Moves the global counter without touching this background. Rebuilding on the global counter
    // instead of the attribute's own changes would fail the checks below.
    CvxCore::NextChange(); // some other attribute changed
    ReadAll();
    EXPECT_EQ(m_pBg->BuildMark(), uMark);
    // An unchanged address shows that the vertex storage was not replaced.
    EXPECT_EQ(m_pBg->Vertices(nullptr).Data(), pvec);
    // The answer is 1 when the last build is later than the change number passed in. For the
    // build's own number it is 0.
    EXPECT_EQ(m_pBg->ColorChanged(static_cast<int32_t>(uMark - 1), nullptr), 1);
    EXPECT_EQ(m_pBg->ColorChanged(static_cast<int32_t>(uMark), nullptr), 0);

    // Any write, even of a property the geometry does not use, rebuilds at the next access, and only then.
    SetInt(*m_pBg, u"TopMaterial", 3);
    EXPECT_EQ(m_pBg->BuildMark(), uMark);
    EXPECT_EQ(m_pBg->ColorChanged(static_cast<int32_t>(uMark), nullptr), 0) << "ColorChanged builds nothing";
    m_pBg->Colors(nullptr);
    EXPECT_GT(m_pBg->BuildMark(), uMark);
}

TEST_F(BackgroundTest, TheInterfacesAreFoundThroughTheirEntries)
{
    SetColors(u"SkyColors", {kBlue});
    auto* pFacets = static_cast<CvxFacetInterface*>(
        CvxAttributeInterfaceBase::ResolveInterface(m_pBg, CvxFacetInterface::Type()));
    auto* pVertices = static_cast<CvxVertexInterface*>(
        CvxAttributeInterfaceBase::ResolveInterface(m_pBg, CvxVertexInterface::Type()));
    auto* pColors = static_cast<CvxColorInterface*>(
        CvxAttributeInterfaceBase::ResolveInterface(m_pBg, CvxColorInterface::Type()));
    auto* pTexCoords = static_cast<CvxTexCoordInterface*>(
        CvxAttributeInterfaceBase::ResolveInterface(m_pBg, CvxTexCoordInterface::Type()));
    ASSERT_NE(pFacets, nullptr);
    ASSERT_NE(pVertices, nullptr);
    ASSERT_NE(pColors, nullptr);
    ASSERT_NE(pTexCoords, nullptr);
    // All four interfaces must lead to the same built geometry, so they report the counts known
    // for one sky colour: 14 facets, 14 vertices, 3 colours and 4 texture corners.
    EXPECT_EQ(pFacets->NumIFacets(nullptr), 14);
    EXPECT_EQ(pVertices->Vertices(nullptr).Count(), 14);
    EXPECT_EQ(pColors->Colors(nullptr).Count(), 3);
    EXPECT_EQ(pTexCoords->Coordinates(nullptr).Count(), 4);
}

TEST_F(BackgroundTest, TheOuterListIsEmptyAndKindTwoSelectsIt)
{
    SetColors(u"SkyColors", {kBlue});
    EXPECT_EQ(m_pBg->NumOFacets(nullptr), 0);
    EXPECT_EQ(m_pBg->OFacets(nullptr).Count(), 0);
    EXPECT_EQ(m_pBg->OVertices(0, nullptr), nullptr);
    EXPECT_EQ(m_pBg->NumFacets(Bg::kOuterFacets, nullptr), 0);
    EXPECT_EQ(m_pBg->Facets(Bg::kOuterFacets, nullptr).Count(), 0);
    EXPECT_EQ(m_pBg->GetVertices(0, Bg::kOuterFacets, nullptr), nullptr);
    EXPECT_EQ(m_pBg->MaterialRef(9, Bg::kOuterFacets, nullptr), 0);
    // Every kind tried here other than the outer one gives the inner list, including 3. The
    // pointer and reference comparisons show that it is the same storage and not a copy.
    for (const int32_t iKind : {0, 1, 3})
    {
        EXPECT_EQ(m_pBg->NumFacets(iKind, nullptr), 14) << iKind;
        EXPECT_EQ(m_pBg->NumVertices(0, iKind, nullptr), 3) << iKind;
        EXPECT_EQ(m_pBg->GetColors(0, iKind, nullptr), m_pBg->IColors(0, nullptr)) << iKind;
        EXPECT_EQ(&m_pBg->Facets(iKind, nullptr), &m_pBg->IFacets(nullptr)) << iKind;
        EXPECT_EQ(m_pBg->GetNormals(0, iKind, nullptr), nullptr);
    }
}

TEST_F(BackgroundTest, AFacetNumberPastTheEndGrowsTheListWithEmptyFacets)
{
    SetColors(u"SkyColors", {kBlue});
    // The geometry has 14 facets, numbered 0 to 13. Asking for number 20 extends the list to 21,
    // so a mere read changes the count that NumIFacets returns.
    EXPECT_EQ(m_pBg->NumIVertices(20, nullptr), 0);
    EXPECT_EQ(m_pBg->NumIFacets(nullptr), 21);
    EXPECT_EQ(m_pBg->IVertices(20, nullptr), nullptr);
    // Nothing for a negative number or one past the element cap, and nothing is allocated for them.
    EXPECT_EQ(m_pBg->IVertices(-1, nullptr), nullptr);
    EXPECT_EQ(m_pBg->NumIVertices(kMaxElements, nullptr), 0);
    EXPECT_EQ(m_pBg->NumIFacets(nullptr), 21);
}

TEST_F(BackgroundTest, AnglesAreShownInDegreesAndHeldInRadians)
{
    // Writing element 0 of an empty array makes it one element long; the count does not have to be
    // set first.
    SetFloat(*m_pBg, u"SkyAngles[0]", 90.0f);
    EXPECT_EQ(GetInt(*m_pBg, u"NumSkyAngles"), 1);
    // The angle passes through radians and back, and 90 has to return exactly, without a rounding
    // tolerance.
    EXPECT_EQ(GetFloat(*m_pBg, u"SkyAngles[0]"), 90.0f);
    // Raising the count fills the new elements with 0 degrees.
    SetInt(*m_pBg, u"NumSkyAngles", 4);
    EXPECT_EQ(GetInt(*m_pBg, u"SkyAngles[-1]"), 4);
    EXPECT_EQ(GetFloat(*m_pBg, u"SkyAngles[3]"), 0.0f);

    // Reading at or past the end grows the array, for colours too (opaque black).
    EXPECT_EQ(GetFloat(*m_pBg, u"GroundAngles[2]"), 0.0f);
    EXPECT_EQ(GetInt(*m_pBg, u"NumGroundAngles"), 3);
    ExpectColor(GetColor(*m_pBg, u"GroundColors[1]"), CvxColor());
    EXPECT_EQ(GetInt(*m_pBg, u"NumGroundColors"), 2);
    SetColor(*m_pBg, u"SkyColors[0]", kRed);
    ExpectColor(GetColor(*m_pBg, u"SkyColors[0]"), kRed);
}

TEST_F(BackgroundTest, BadIndicesReadADefaultWriteNothingAndAreNeverAllocated)
{
    SetAngles(u"SkyAngles", {10.0f, 20.0f});
    SetFloatAt(*m_pBg, {Bg::kPropSkyAngles, -2}, 45.0f);
    // GetFloatAt starts its value at -7, so reading 0 proves that the getter stored a default and
    // did not just leave the value alone.
    EXPECT_EQ(GetFloatAt(*m_pBg, {Bg::kPropSkyAngles, -2}), 0.0f);
    EXPECT_EQ(GetInt(*m_pBg, u"NumSkyAngles"), 2);
    EXPECT_EQ(GetFloat(*m_pBg, u"SkyAngles[1]"), 20.0f);

    // Index kMaxElements would need kMaxElements + 1 elements, the same size that is refused below
    // as a count.
    EXPECT_THROW(SetFloatAt(*m_pBg, {Bg::kPropSkyAngles, kMaxElements}, 1.0f), XvxPropertyValueIndex);
    EXPECT_THROW(GetFloatAt(*m_pBg, {Bg::kPropGroundAngles, INT32_MAX}), XvxPropertyValueIndex);
    EXPECT_THROW(SetInt(*m_pBg, u"NumSkyColors", kMaxElements + 1), XvxPropertyValueIndex);
    EXPECT_THROW(SetInt(*m_pBg, u"GroundColors[-1]", INT32_MAX), XvxPropertyValueIndex);
    // A refused write or read leaves each array at its old length, so the limit has to be checked
    // before any resizing.
    EXPECT_EQ(GetInt(*m_pBg, u"NumSkyAngles"), 2);
    EXPECT_EQ(GetInt(*m_pBg, u"NumGroundAngles"), 0);
    EXPECT_EQ(GetInt(*m_pBg, u"NumSkyColors"), 0);
    EXPECT_EQ(GetInt(*m_pBg, u"NumGroundColors"), 0);
}

TEST_F(BackgroundTest, SegmentsSetTheRingSizeAndAreAtLeastThree)
{
    SetColors(u"SkyColors", {kBlue});
    CvxPropertyValueInt segments;
    m_pBg->GetImmediatePropertyValue(&segments, {Bg::kPropSegments});
    EXPECT_EQ(segments.Int(), 4);
    struct SvxCase
    {
        int32_t cSegments;
        int32_t cVertices;
    };
    // The vertices are two poles, one ring and the cube's eight. Counts of 2 and -5 build the same
    // three-sided ring as 3.
    for (const SvxCase& c : {SvxCase{8, 2 + 8 + 8}, {3, 2 + 3 + 8}, {2, 2 + 3 + 8}, {-5, 2 + 3 + 8}})
    {
        m_pBg->SetImmediatePropertyValue(CvxPropertyValueInt(c.cSegments), {Bg::kPropSegments});
        EXPECT_EQ(m_pBg->Vertices(nullptr).Count(), c.cVertices) << c.cSegments;
        // Subtracting the 10 vertices of poles and cube leaves the ring size n, and the facets are
        // two fans of n plus six faces. For 8 segments that is 2 * 8 + 6 = 22.
        EXPECT_EQ(m_pBg->NumIFacets(nullptr), 2 * (c.cVertices - 10) + 6) << c.cSegments;
    }
}

TEST_F(BackgroundTest, ABandWithoutHeightAtTheHorizonTakesTheLaterColour)
{
    // The ground reaches past the zenith, so the first sky angle (0) already lies at or below its limit.
    SetColors(u"SkyColors", {kBlue, kRed});
    SetAngles(u"SkyAngles", {0.0f});
    // 200 degrees up from the nadir is a polar angle of 180 - 200 = -20, above the zenith.
    SetAngles(u"GroundAngles", {200.0f});
    SetColors(u"GroundColors", {kBrown, kGreen});
    const CvxContiguousArray<CvxTransparentColor>& acol = m_pBg->Colors(nullptr);
    ASSERT_EQ(acol.Count(), 6);
    // The sky band from 0 to 0 degrees has no height, so blending by position in it would divide
    // by zero. The later colour, red, is taken as it is.
    ExpectColor(acol.Data()[3], kRed);
    // A division by zero in the ring angles would show up as NaN or infinity in these first
    // vertices.
    for (const CvxVector3D& v :
         std::vector<CvxVector3D>(m_pBg->Vertices(nullptr).Data(), m_pBg->Vertices(nullptr).Data() + 8))
        EXPECT_TRUE(std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()));
}

TEST_F(BackgroundTest, ADuplicateBuildsItsOwnGeometry)
{
    SetColors(u"SkyColors", {kBlue, kRed});
    SetAngles(u"SkyAngles", {60.0f});
    SetInt(*m_pBg, u"LeftMaterial", 9);
    m_pBg->SetImmediatePropertyValue(CvxPropertyValueInt(6), {Bg::kPropSegments});
    ASSERT_EQ(m_pBg->Vertices(nullptr).Count(), 2 + 6 + 8);

    CvxRenumber renumber;
    auto* pCopy = static_cast<Bg*>(m_pBg->Duplicate(renumber));
    m_pEntity->LinkAttribute(pCopy);
    // A mark of 0 means not yet built: the copy takes over the properties but not the geometry,
    // and the read that follows builds it.
    EXPECT_EQ(pCopy->BuildMark(), 0u);
    EXPECT_EQ(pCopy->Vertices(nullptr).Count(), 2 + 6 + 8);
    EXPECT_NE(pCopy->Vertices(nullptr).Data(), m_pBg->Vertices(nullptr).Data());
    // With 6 segments the two fans take facets 0 to 11. The cube starts at 12, and left is its
    // fifth face, hence 2 * 6 + 4 = 16.
    EXPECT_EQ(pCopy->IMaterialRef(2 * 6 + 4, nullptr), 9);

    // Emptying the copy's sky colours leaves it just the cube. The original has to keep its
    // colours and its 16 vertices, so the two cannot share their arrays.
    SetInt(*pCopy, u"NumSkyColors", 0);
    EXPECT_EQ(pCopy->Vertices(nullptr).Count(), 8);
    EXPECT_EQ(GetInt(*m_pBg, u"NumSkyColors"), 2);
    EXPECT_EQ(m_pBg->Vertices(nullptr).Count(), 2 + 6 + 8);
}

} // namespace
} // namespace Quillomere::Test
