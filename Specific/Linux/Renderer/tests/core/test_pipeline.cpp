// Tests of the polygon pipeline through the recording device, for each renderer library: facing and point
// order, near and side clipping, strides and deferral, the texture flags, lighting by the headlight and by
// spot and scoped lights, the background and the fog, the material rules of shapes and their geometry, and
// geometry that names what is not there.
#include "Renderer/tests/fixtures/renderer_world.h"

#include "Attributes/atmosphere.h"
#include "Renderer/materials.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Quillomere::Test
{
namespace
{

using RendererLibrary::kHardware;

constexpr uint32_t kNoHeadlight = 0x00F24;
constexpr float kPi = 3.14159265f;

// A polygon's point as normalised device x and y, and its colour bytes.
struct SvxSeen
{
    float x, y;
    uint8_t r, g, b, a;
};

class Pipeline : public RendererWorld
{
protected:
    explicit Pipeline(uint32_t uFlags = 0x20F24) : m_view(64, 48, uFlags) {}

    void SetUp() override
    {
        RendererWorld::SetUp();
        m_pMaterialRoot = m_pWorld->pentCreateMaterialRoot();
        Renderer().SetViewport(0, 0, 64, 48);
    }

    CvxMultiRenderer& Renderer() { return m_view.Renderer(); }
    CvxMultiDevice& Device() { return m_view.Device(); }

    // Sets the root (building the materials) and draws one frame; the polygons the device received.
    const std::vector<SvxRecordedPolygon>& Frame()
    {
        Renderer().SetRoot(m_pRoot->EntityID());
        Device().ClearLog();
        Renderer().Process();
        return Device().Polygons();
    }
    static SvxSeen Seen(const SvxFacetPoint& p)
    {
#ifdef NIVREL_HWRENDER
        return SvxSeen{p.x / p.w, p.y / p.w, p.r, p.g, p.b, p.a};
#else
        return SvxSeen{(p.x / 256.0f - 32.0f) / 32.0f, -(p.y / 256.0f - 24.0f) / 24.0f, p.r, p.g, p.b, p.a};
#endif
    }
    // A geometry entity below the parent.
    CvxTestGeometry* Geometry(CvxEntity* pParent, const char* pszName = "geometry")
    {
        return new CvxTestGeometry(Entity(pParent, pszName));
    }
    // A triangle at depth z, counter-clockwise as seen from the eye, with normals towards the eye.
    CvxTestGeometry* Triangle(CvxEntity* pParent, float z = -5.0f, int32_t iMaterial = 0, int32_t fFlags = 0)
    {
        CvxTestGeometry* p = Geometry(pParent);
        p->AddVertex(0.0f, 0.0f, z);
        p->AddVertex(1.0f, 0.0f, z);
        p->AddVertex(0.0f, 1.0f, z);
        p->avecNormals[0] = CvxVector3D(0.0f, 0.0f, 1.0f);
        p->avecTexCoords[0] = CvxVector3D(0.0f, 0.0f, 0.0f);
        p->avecTexCoords[1] = CvxVector3D(1.0f, 0.0f, 0.0f);
        p->avecTexCoords[2] = CvxVector3D(0.0f, 1.0f, 0.0f);
        p->AddFacet({0, 1, 2}, iMaterial, fFlags, {0, 0, 0});
        return p;
    }
    // A material entity below "MATERIAL_ROOT" with the colours (the first is its base colour), a white
    // specular colour (entry 1 unless given) and a black emissive one (entry 2).
    CvxEntity* Material(const char* pszName, const CvxColor& colBase, CvxTestSurface** ppSurface = nullptr)
    {
        CvxEntity* pEntity = Entity(m_pMaterialRoot, pszName);
        auto* pColours = new CvxTestColours(pEntity);
        pColours->Add(colBase.Red(), colBase.Green(), colBase.Blue());
        pColours->Add(1.0f, 1.0f, 1.0f);
        pColours->Add(0.0f, 0.0f, 0.0f);
        auto* pSurface = new CvxTestSurface(pEntity);
        pSurface->iSpecular = 1;
        pSurface->iEmissive = 2;
        if (ppSurface != nullptr)
            *ppSurface = pSurface;
        return pEntity;
    }
    // A material without highlights: its specular colour is the black one.
    CvxEntity* MattMaterial(const char* pszName, const CvxColor& colBase)
    {
        CvxTestSurface* pSurface = nullptr;
        CvxEntity* pMaterial = Material(pszName, colBase, &pSurface);
        pSurface->iSpecular = 2;
        return pMaterial;
    }
    // A shape entity below the root whose table's entry 0 names the appearance.
    CvxEntity* Shape(CvxEntity* pAppearance)
    {
        CvxEntity* pShape = Entity(m_pRoot, "shape");
        Table(pShape, {{Id(pAppearance), -1}});
        return pShape;
    }
    // The entity's material table: one entry per (material entity, base colour index).
    static CvxTestMaterialTable* Table(CvxEntity* pEntity, std::vector<CvxTestMaterialTable::SvxEntry> a)
    {
        auto* p = new CvxTestMaterialTable(pEntity);
        p->aEntries = std::move(a);
        return p;
    }
    // A material with an opaque w x h image as its colour map.
    CvxEntity* TexturedMaterial(const char* pszName, CvxTestSurface** ppSurface = nullptr,
                                CvxTestImage** ppImage = nullptr)
    {
        CvxTestSurface* pSurface = nullptr;
        CvxEntity* pMaterial = Material(pszName, CvxColor(1.0f, 1.0f, 1.0f), &pSurface);
        auto* pImage = new CvxTestImage(Entity(m_pRoot, (std::string(pszName) + " image").c_str()));
        pImage->Fill(16, 16, 200, 100, 50, 255);
        pSurface->pColourMap = pImage->Entity();
        if (ppSurface != nullptr)
            *ppSurface = pSurface;
        if (ppImage != nullptr)
            *ppImage = pImage;
        return pMaterial;
    }
    static int32_t Id(const CvxEntity* p)
    {
        return p->EntityID().ID();
    }

    CvxTestView m_view;
    CvxEntity* m_pMaterialRoot = nullptr;
};

class PipelineUnlit : public Pipeline
{
protected:
    PipelineUnlit() : Pipeline(kNoHeadlight) {}
};

// Shading 0x40: per-pixel lighting in blitrender, lighting per vertex in hwrender.
class PipelinePerPixel : public Pipeline
{
protected:
    PipelinePerPixel() : Pipeline(0x20F44) {}
};

// ---- facing and point order -------------------------------------------------------------------------------

TEST_F(Pipeline, ACounterClockwiseTriangleIsDrawnInIndexOrderAndAClockwiseOneOnlyWhenTwoSided)
{
    struct SvxCase
    {
        std::vector<int32_t> aiVertices;
        int32_t fTwoSided;
        int32_t cPolygons;
        uint32_t fReversed;
        std::vector<int32_t> aiSeen;
    };
    const SvxCase kCases[] = {
        {{0, 1, 2}, 0, 1, 0, {0, 1, 2}},
        {{0, 2, 1}, 0, 0, 0, {}},
        {{0, 2, 1}, 1, 1, RenderFlags::kReversed, {1, 2, 0}},
    };
    const float kX[3] = {0.0f, 0.2f, 0.0f}, kY[3] = {0.0f, 0.0f, 0.2f};
    for (const SvxCase& c : kCases)
    {
        CvxTestGeometry* p = Triangle(m_pRoot);
        p->afacI.SetCount(0);
        p->AddFacet(c.aiVertices, 0, c.fTwoSided);
        const std::vector<SvxRecordedPolygon>& a = Frame();
        ASSERT_EQ(a.size(), size_t(c.cPolygons));
        if (c.cPolygons > 0)
        {
            EXPECT_EQ(a[0].fFlags & RenderFlags::kReversed, c.fReversed);
            ASSERT_EQ(a[0].cPoints, 3);
            for (int32_t k = 0; k < 3; ++k)
            {
                const SvxSeen seen = Seen(a[0].aPoints[size_t(k)]);
                EXPECT_NEAR(seen.x, kX[c.aiSeen[size_t(k)]], 0.01f) << k;
                EXPECT_NEAR(seen.y, kY[c.aiSeen[size_t(k)]], 0.01f) << k;
            }
        }
        delete p->Entity();
    }
}

TEST_F(Pipeline, AQuadThatIsNotFlatFacesAsTheEyeSeesItAndReachesTheSoftwareDeviceCounterClockwise)
{
    // The second and third points nearly meet on the screen but lie apart in depth, so that the first three
    // points say the quad faces away while the eye sees its front. In front of the eye the whole quad
    // decides, one-sided or two-sided. Reaching behind the eye it cannot be seen whole, and the first three
    // points decide; drawn two-sided, it must still reach the software device in the order the device walks.
    struct SvxCase
    {
        const char* pszName;
        CvxVector3D vecFourth;
        int32_t fTwoSided;
        bool fFacing;
    };
    const SvxCase kCases[] = {
        {"one-sided", CvxVector3D(-0.5f, 0.5f, -5.0f), 0, true},
        {"two-sided", CvxVector3D(-0.5f, 0.5f, -5.0f), 1, true},
        {"reaching behind the eye, two-sided", CvxVector3D(-1.0f, 3.0f, 1.0f), 1, false},
    };
    for (const SvxCase& c : kCases)
    {
        CvxTestGeometry* p = Geometry(m_pRoot);
        p->AddVertex(-1.5f, 0.5f, -5.0f);
        p->AddVertex(-1.0f, 0.0f, -5.0f);
        p->AddVertex(-1.0f, 0.0f, -4.9f);
        p->AddVertex(c.vecFourth.x(), c.vecFourth.y(), c.vecFourth.z());
        p->AddFacet({0, 1, 2, 3}, 0, c.fTwoSided);
        const std::vector<SvxRecordedPolygon>& a = Frame();
        ASSERT_EQ(a.size(), 1u) << c.pszName;
        ASSERT_GE(a[0].cPoints, 4) << c.pszName;
        if (c.fFacing)
        {
            EXPECT_EQ(a[0].fFlags & RenderFlags::kReversed, 0u) << c.pszName;
        }
        // Twice the area the points enclose, positive when they run counter-clockwise as the eye sees them.
        float fTwiceArea = 0.0f;
        for (size_t k = 0; k < size_t(a[0].cPoints); ++k)
        {
            const SvxSeen s = Seen(a[0].aPoints[k]), t = Seen(a[0].aPoints[(k + 1) % size_t(a[0].cPoints)]);
            fTwiceArea += s.x * t.y - t.x * s.y;
        }
        if (!kHardware || c.fFacing)
        {
            EXPECT_GT(fTwiceArea, 0.001f) << c.pszName;
        }
        delete p->Entity();
    }
}

// ---- clipping ---------------------------------------------------------------------------------------------

TEST_F(Pipeline, TheNearPlaneCutsOneVertexToFourPointsAndTwoToThreeAndNothingNearerPasses)
{
    struct SvxCase
    {
        CvxVector3D a, b, c;
        int32_t cPoints;
    };
    const SvxCase kCases[] = {
        {{-1.0f, -1.0f, -5.0f}, {1.0f, -1.0f, -5.0f}, {0.0f, 0.0f, -0.5f}, 4},
        {{-0.1f, -0.1f, -0.5f}, {0.1f, -0.1f, -0.5f}, {0.0f, 0.5f, -5.0f}, 3},
    };
    for (const SvxCase& c : kCases)
    {
        CvxTestGeometry* p = Geometry(m_pRoot);
        for (const CvxVector3D& v : {c.a, c.b, c.c})
            p->AddVertex(v.x(), v.y(), v.z());
        p->AddFacet({0, 1, 2});
        const std::vector<SvxRecordedPolygon>& a = Frame();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].cPoints, c.cPoints);
        for (const SvxFacetPoint& point : a[0].aPoints)
        {
#ifdef NIVREL_HWRENDER
            EXPECT_GE(point.w, Renderer().NearDistance() * 0.9999f);
#else
            EXPECT_LE(point.fDepth, Renderer().DepthScale() / Renderer().NearDistance() -
                                        Renderer().DepthOffset() + 256.0f);
#endif
        }
        delete p->Entity();
    }
}

// A camera whose far distance is not beyond its near one clips nothing far away.
TEST_F(Pipeline, BeyondTheFarDistanceIsDrawnOnlyWithoutFarClipping)
{
    Triangle(m_pRoot, -5000.0f);
    for (const float fFar : {1000.0f, 0.5f})
    {
        Renderer().SetCameraAttribute(Camera(1.0f, fFar)->AttributeID());
        EXPECT_EQ(Frame().size(), fFar > 1.0f ? 0u : 1u) << fFar;
        EXPECT_EQ(Renderer().fFarClipping(), fFar > 1.0f ? 1 : 0);
    }
}

// The clipper itself: a triangle across the left plane.
TEST_F(Pipeline, ALeftPlaneCutGivesTwoPointsExactlyOnItWithColourAndCoordinatesByTheSameT)
{
    using namespace VertexContents;
    CvxTransformedVertex aPoints[4];
    const float kX[3] = {-10.0f, 1.0f, 1.0f}, kY[3] = {0.0f, -1.0f, 1.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        CvxTransformedVertex& v = aPoints[i];
        v.vecClip = CvxVector4D(kX[i], kY[i], 0.0f, 5.0f);
        v.uOutcodes = OutcodesOf(v.vecClip, 1);
        v.fContents = kEye | kClip | kColour | kTexCoord;
        v.colColour = i == 0 ? CvxTransparentColor(1.0f, 0.0f, 0.0f, 1.0f)
                             : CvxTransparentColor(0.0f, 1.0f, 0.0f, 1.0f);
        v.vecTexCoord = CvxVector3D(i == 0 ? 0.0f : 1.0f, 0.0f, 0.0f);
    }
    ASSERT_EQ(Renderer().ClipPolygon(3, aPoints, 2), 4);
    int32_t cOnPlane = 0;
    for (const CvxTransformedVertex& v : aPoints)
    {
        if (v.vecClip.x() != -v.vecClip.h())
            continue;
        ++cOnPlane;
        EXPECT_EQ(v.fContents & (kColour | kTexCoord), kColour | kTexCoord);
        EXPECT_EQ(v.uOutcodes, 0u);
        // Colour runs from red to green and u from 0 to 1 along both cut edges.
        EXPECT_FLOAT_EQ(v.colColour.Green(), v.vecTexCoord.x());
        EXPECT_FLOAT_EQ(v.colColour.Red(), 1.0f - v.vecTexCoord.x());
        EXPECT_NEAR(v.vecTexCoord.x(), 5.0f / 11.0f, 1e-6f);
    }
    EXPECT_EQ(cOnPlane, 2);
}

// ---- projection and packing -------------------------------------------------------------------------------

#ifndef NIVREL_HWRENDER
// Screen positions in 1/256 pixel, rounded halves to even; the depth is K1 / w - K2, never below 0.
TEST(ProjectSoftware, RoundsHalvesToEvenDividesOnlyWhenWIsNotOneAndFloorsTheDepth)
{
    struct SvxCase
    {
        CvxVector4D vecClip;
        int32_t x, y;
        float fDepth;
    };
    // Centre (10, 10), scale (2, 2): x = (10 + 2 x / w) 256, y = (10 - 2 y / w) 256.
    const SvxCase kCases[] = {
        {{0.5f, 0.25f, 0.0f, 1.0f}, 2816, 2432, 90.0f},
        {{1.0f, 0.5f, 0.0f, 2.0f}, 2816, 2432, 40.0f},
        {{0.25f / 256.0f, 0.0f, 0.0f, 1.0f}, 2560, 2560, 90.0f},
        {{1.5f / 512.0f, 0.0f, 0.0f, 1.0f}, 2562, 2560, 90.0f},
        {{0.0f, 0.0f, 0.0f, 1000.0f}, 2560, 2560, 0.0f},
    };
    for (const SvxCase& c : kCases)
    {
        CvxTransformedVertex v;
        v.vecClip = c.vecClip;
        v.ProjectSoftware(10.0f, 2.0f, 10.0f, 2.0f, 100.0f, 10.0f);
        EXPECT_EQ(v.iScreenX, c.x) << c.vecClip.x();
        EXPECT_EQ(v.iScreenY, c.y) << c.vecClip.y();
        EXPECT_FLOAT_EQ(v.fDepth, c.fDepth) << c.vecClip.h();
        EXPECT_NE(v.fContents & VertexContents::kProjected, 0u);
        // Projected once: a second call leaves the point as it is.
        v.vecClip = CvxVector4D(5.0f, 5.0f, 0.0f, 1.0f);
        v.ProjectSoftware(10.0f, 2.0f, 10.0f, 2.0f, 100.0f, 10.0f);
        EXPECT_EQ(v.iScreenX, c.x);
    }
}

TEST(PackSoftware, ColoursAreBytesAndTexelsAreTwentyBitFixedPoint)
{
    using namespace VertexContents;
    CvxTransformedVertex v;
    v.fContents = kEye | kClip | kColour | kTexCoord | kNormal;
    v.colColour = CvxTransparentColor(0.5f, 1.5f, -0.25f, 0.2f);
    v.vecTexCoord = CvxVector3D(0.5f, -2.0f, 0.0f);
    v.vecNormal = CvxVector3D(0.0f, 0.0f, 1.0f);
    for (const uint32_t uInternal : {0u, RenderFlags::kPerPixelLit})
    {
        SvxFacetPoint point{};
        v.PackSoftware(reinterpret_cast<uint8_t*>(&point), uInternal);
        EXPECT_EQ(point.fContents, kTexCoord | kColour | (uInternal != 0 ? kEye | kNormal : 0u));
        EXPECT_EQ((std::vector<int32_t>{point.r, point.g, point.b, point.a}),
                  (std::vector<int32_t>{128, 255, 0, 51}));
        EXPECT_EQ((std::vector<int32_t>{point.sr, point.sg, point.sb}), (std::vector<int32_t>{0, 0, 0}));
        EXPECT_EQ(point.u, 524288);
        EXPECT_EQ(point.v, -2097150);
        EXPECT_FLOAT_EQ(point.fNormalZ, 1.0f);
    }
}
#else
// The clip position unchanged, colour bytes, then the specular bytes with the colour's alpha, then u and v.
TEST(PackHardware, CarriesTheClipPositionAndTheColoursAlphaAfterTheSpecular)
{
    using namespace VertexContents;
    CvxTransformedVertex v;
    v.vecClip = CvxVector4D(1.0f, -2.0f, 3.0f, 4.0f);
    v.fContents = kClip | kColour | kSpecular | kTexCoord;
    v.colColour = CvxTransparentColor(1.0f, 0.0f, 0.5f, 0.2f);
    v.colSpecular = CvxColor(0.2f, 0.4f, 1.0f);
    v.vecTexCoord = CvxVector3D(0.25f, 0.75f, 0.0f);
    v.ProjectHardware();
    SvxFacetPoint point{};
    v.Pack(&point);
    EXPECT_EQ(point.fContents, kColour | kSpecular | kTexCoord);
    EXPECT_EQ((std::vector<float>{point.x, point.y, point.z, point.w, point.u, point.v}),
              (std::vector<float>{1.0f, -2.0f, 3.0f, 4.0f, 0.25f, 0.75f}));
    EXPECT_EQ(
        (std::vector<int32_t>{point.r, point.g, point.b, point.a, point.sr, point.sg, point.sb, point.sa}),
        (std::vector<int32_t>{255, 0, 128, 51, 51, 102, 255, 51}));
}
#endif

// Consecutive facets of one material index change the device's material once.
TEST_F(Pipeline, FacetsOfOneMaterialIndexSetTheMaterialOnce)
{
    CvxEntity* pFirst = MattMaterial("first", CvxColor(1.0f, 0.0f, 0.0f));
    CvxEntity* pSecond = MattMaterial("second", CvxColor(0.0f, 1.0f, 0.0f));
    CvxTestGeometry* p = Triangle(m_pRoot, -5.0f, 0);
    for (const int32_t iMaterial : {0, 1, 1, 1, 0})
        p->AddFacet({0, 1, 2}, iMaterial);
    Table(p->Entity(), {{Id(pFirst), -1}, {Id(pSecond), -1}});
    Renderer().SetRoot(m_pRoot->EntityID());
    Device().ClearLog();
    Renderer().Process();
    // The walk's own calls: in blitrender those before the deferred drawing, which sets the material again
    // for each record.
    std::vector<std::string> astrWalk;
    const std::vector<std::string>& astrCalls = Device().Calls();
    for (size_t i = 0; i < astrCalls.size(); ++i)
    {
        const bool fDrawnNext = i + 1 < astrCalls.size() && astrCalls[i + 1].rfind("DrawPolygon", 0) == 0;
        if (!kHardware && fDrawnNext)
            break;
        if (astrCalls[i].rfind("SetMaterial", 0) == 0)
            astrWalk.push_back(astrCalls[i]);
    }
    EXPECT_EQ(Device().Polygons().size(), 6u);
    EXPECT_EQ(astrWalk, (std::vector<std::string>{"SetMaterial " + std::to_string(Id(pFirst)),
                                                  "SetMaterial " + std::to_string(Id(pSecond)),
                                                  "SetMaterial " + std::to_string(Id(pFirst))}));
}

// ---- strides, texture flags and deferral ------------------------------------------------------------------

TEST_F(Pipeline, StridesFollowTexturingAndTheLibrary)
{
    struct SvxCase
    {
        bool fTextured;
        bool fTexCoords;
        bool fClamped;
        int32_t cStride;
        uint32_t fSet;
        uint32_t fClear;
    };
    const SvxCase kCases[] = {
        {false, false, false, 20, 0, RenderFlags::kTextured},
        {true, true, false, 32, RenderFlags::kTextured | kTextureWrapU | kTextureWrapV, 0},
        {true, true, true, 32, RenderFlags::kTextured, kTextureWrapU | kTextureWrapV},
        {true, false, false, 20, 0, RenderFlags::kTextured},
    };
    int32_t i = 0;
    for (const SvxCase& c : kCases)
    {
        CvxTestSurface* pSurface = nullptr;
        CvxEntity* pMaterial = c.fTextured
                                   ? TexturedMaterial(("textured " + std::to_string(i)).c_str(), &pSurface)
                                   : Material(("plain " + std::to_string(i)).c_str(), CvxColor(1, 1, 1));
        if (pSurface != nullptr)
            pSurface->fClampX = pSurface->fClampY = c.fClamped ? 1 : 0;
        CvxTestGeometry* p = Geometry(m_pRoot);
        for (int32_t k = 0; k < 3; ++k)
            p->AddVertex(k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f, -5.0f);
        p->avecTexCoords[2] = CvxVector3D(1.0f, 1.0f, 0.0f);
        p->AddFacet({0, 1, 2}, 0, 0, {},
                    c.fTexCoords ? std::vector<int32_t>{0, 1, 2} : std::vector<int32_t>{});
        Table(p->Entity(), {{Id(pMaterial), -1}});
        const std::vector<SvxRecordedPolygon>& a = Frame();
        ASSERT_EQ(a.size(), 1u) << i;
        EXPECT_EQ(a[0].cStride, kHardware ? 36 : c.cStride) << i;
        EXPECT_EQ(a[0].fFlags & c.fSet, c.fSet) << i;
        EXPECT_EQ(a[0].fFlags & c.fClear, 0u) << i;
        EXPECT_EQ(a[0].aPoints[0].fContents & kPointTexCoord,
                  c.fTexCoords && c.fTextured ? kPointTexCoord : 0u)
            << i;
        delete p->Entity();
        ++i;
    }
}

TEST_F(Pipeline, LeftOutTextureCoordinatesAreAskedForOnceAMaterialOfTheTableHasAColourMap)
{
    // The shape's table names a plain material first and then one whose map comes later, by an event.
    CvxTestSurface* pSurface = nullptr;
    CvxEntity* pPlain = Material("plain", CvxColor(1, 1, 1));
    CvxEntity* pLater = TexturedMaterial("later", &pSurface);
    CvxEntity* pImage = pSurface->pColourMap;
    pSurface->pColourMap = nullptr;
    CvxTestGeometry* p = Geometry(m_pRoot);
    for (int32_t k = 0; k < 3; ++k)
        p->AddVertex(k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f, -5.0f);
    for (int32_t k = 0; k < 3; ++k)
        p->avecTexCoords[k] = CvxVector3D(k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f, 0.0f);
    p->AddFacet({0, 1, 2}, 1);
    p->afacO[0] = p->afacI.Data()[0];
    p->afacI.SetCount(0);
    p->fTexCoordsLeftOut = true;
    Table(p->Entity(), {{Id(pPlain), -1}, {Id(pLater), -1}});

    const std::vector<SvxRecordedPolygon>& a = Frame();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].fFlags & RenderFlags::kTextured, 0u);
    EXPECT_GT(p->cUntexturedCounts, 0);
    EXPECT_EQ(p->cTexCoordAsks, 0);
    EXPECT_TRUE(p->fTexCoordsLeftOut);

    // The map arrives: this frame asks for the coordinates before it draws, and draws them textured.
    pSurface->pColourMap = pImage;
    for (int32_t iFrame = 0; iFrame < 2; ++iFrame)
    {
        const std::vector<SvxRecordedPolygon>& b = Frame();
        ASSERT_EQ(b.size(), 1u) << iFrame;
        EXPECT_NE(b[0].fFlags & RenderFlags::kTextured, 0u) << iFrame;
        EXPECT_EQ(b[0].aPoints[0].fContents & kPointTexCoord, kPointTexCoord) << iFrame;
        EXPECT_EQ(p->cTexCoordAsks, 1) << iFrame;
    }
}

// Per-pixel points carry their eye position and normal, and the material's colour as their own.
TEST_F(PipelinePerPixel, PerPixelPointsCarryEyePositionAndNormalWithAStrideOf56)
{
    CvxEntity* pMaterial = MattMaterial("grey", CvxColor(0.4f, 0.4f, 0.4f));
    CvxTestGeometry* p = Triangle(m_pRoot, -10.0f);
    Table(p->Entity(), {{Id(pMaterial), -1}});
    const std::vector<SvxRecordedPolygon>& a = Frame();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].cStride, kHardware ? 36 : 56);
    const SvxFacetPoint& point = a[0].aPoints[0];
    if (kHardware)
    {
        EXPECT_EQ(point.fContents, kPointColour);
    }
    else
    {
        EXPECT_EQ(point.fContents, kPointColour | kPointViewPosition | kPointNormal);
#ifndef NIVREL_HWRENDER
        EXPECT_FLOAT_EQ(point.fViewZ, -10.0f);
        EXPECT_FLOAT_EQ(point.fNormalZ, 1.0f);
        EXPECT_EQ(point.r, ColourByte(0.4f));
#endif
    }
}

TEST_F(Pipeline, ATwoThousandPointPolygonGrowsItsDeferredListAndReachesTheDeviceWhole)
{
    CvxTestSurface* pSurface = nullptr;
    CvxEntity* pMaterial = Material("glass", CvxColor(1, 1, 1), &pSurface);
    pSurface->fTransparency = 0.5f;
    CvxTestGeometry* p = Geometry(m_pRoot);
    std::vector<int32_t> ai;
    for (int32_t i = 0; i < 2000; ++i)
    {
        const float a = 2.0f * kPi * float(i) / 2000.0f;
        p->AddVertex(std::cos(a), std::sin(a), -5.0f);
        ai.push_back(i);
    }
    p->AddFacet(ai);
    Table(p->Entity(), {{Id(pMaterial), -1}});
    const std::vector<SvxRecordedPolygon>& a = Frame();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].cPoints, 2000);
    EXPECT_EQ(a[0].aPoints.size(), 2000u);
    EXPECT_GT(Renderer().DeferredList(kHardware ? 0 : 1).cBytes(), CvxDeferredList::kInitialBytes);
}

// In blitrender every polygon waits for the end of the eye (opaque ones in list A, drawn first);
// hwrender draws opaque polygons at once. Translucent ones are drawn with depth writes off.
TEST_F(Pipeline, TransparencyDecidesTheMaterialFlagsAndTheList)
{
    struct SvxCase
    {
        float fTransparency;
        uint32_t fFlags;
        float fAlpha;
        int32_t cPolygons;
        bool fAfterDepthWritesOff;
    };
    const SvxCase kCases[] = {
        {0.0f, 0, 1.0f, 1, false},
        {0.5f, kMaterialTranslucent, 0.5f, 1, true},
        {1.0f, kMaterialTranslucent | kMaterialInvisible, 0.0f, 0, false},
    };
    int32_t i = 0;
    for (const SvxCase& c : kCases)
    {
        CvxTestSurface* pSurface = nullptr;
        CvxEntity* pMaterial = Material(("m" + std::to_string(i++)).c_str(), CvxColor(1, 1, 1), &pSurface);
        pSurface->fTransparency = c.fTransparency;
        CvxTestGeometry* p = Triangle(m_pRoot);
        p->AddFacet({0, 1, 2});
        Table(p->Entity(), {{Id(pMaterial), -1}});
        EXPECT_EQ(Frame().size(), size_t(c.cPolygons) * 2);
        CvxMultiMaterial* pCopy = Renderer().MaterialFor(Id(pMaterial));
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->fFlags, c.fFlags);
        EXPECT_FLOAT_EQ(pCopy->colDiffuse.Alpha(), c.fAlpha);
        const std::vector<std::string>& astr = Device().Calls();
        const auto itOff = std::find(astr.begin(), astr.end(), "SetDepthWrite 0");
        const auto itDraw = std::find_if(astr.begin(), astr.end(),
                                         [](const std::string& s) { return s.rfind("DrawPolygon", 0) == 0; });
        if (c.cPolygons > 0)
        {
            EXPECT_EQ(itDraw > itOff, c.fAfterDepthWritesOff);
        }
        delete p->Entity();
    }
}

// ---- lighting ---------------------------------------------------------------------------------------------

// A vertex at (0, 0, -10) facing the eye, diffuse 0.8, black emissive: 0.8 from the headlight, 1 with a white
// highlight of shininess 5.
TEST_F(Pipeline, TheHeadlightLightsAFacingVertexToItsDiffuseAndTheHighlightToFull)
{
    for (const bool fSpecular : {false, true})
    {
        CvxTestSurface* pSurface = nullptr;
        CvxEntity* pMaterial = Material(fSpecular ? "shiny" : "matt", CvxColor(0.8f, 0.8f, 0.8f), &pSurface);
        pSurface->iSpecular = fSpecular ? 1 : 2;
        CvxTestGeometry* p = Triangle(m_pRoot, -10.0f);
        Table(p->Entity(), {{Id(pMaterial), -1}});
        const std::vector<SvxRecordedPolygon>& a = Frame();
        ASSERT_EQ(a.size(), 1u);
        const SvxSeen seen = Seen(a[0].aPoints[0]);
        const uint8_t bExpected = fSpecular ? 255 : 204;
        EXPECT_EQ(seen.r, bExpected);
        EXPECT_EQ(seen.g, bExpected);
        EXPECT_EQ(seen.b, bExpected);
        EXPECT_EQ(a[0].fFlags & RenderFlags::kSpecular, fSpecular ? RenderFlags::kSpecular : 0u);
        delete p->Entity();
    }
}

TEST_F(PipelineUnlit, ASpotIsFullOnItsAxisScaledInsideItsBeamEdgeAndDarkOutsideItsCone)
{
    CvxEntity* pMaterial = MattMaterial("grey", CvxColor(0.4f, 0.4f, 0.4f));
    auto* pSpot = new CvxTestLight(Entity(m_pRoot, "spot"));
    pSpot->fCutoff = 0.785f;
    pSpot->fBeam = 0.5f;
    const float fEdge = (std::cos(0.6f) - std::cos(0.785f)) / (std::cos(0.5f) - std::cos(0.785f));
    struct SvxCase
    {
        float fAngle;
        float fLight;
    };
    // The cone's axis leans 0.4 to the left, so that every vertex below lies in the view.
    constexpr float kAxis = -0.4f;
    pSpot->vecDirection = CvxVector3D(std::sin(kAxis), 0.0f, -std::cos(kAxis));
    for (const SvxCase& c : {SvxCase{0.0f, 1.0f}, SvxCase{0.6f, fEdge}, SvxCase{0.8f, 0.0f}})
    {
        const float fAngle = kAxis + c.fAngle;
        const CvxVector3D P(10.0f * std::sin(fAngle), 0.0f, -10.0f * std::cos(fAngle));
        CvxTestGeometry* p = Geometry(m_pRoot);
        p->AddVertex(P.x(), P.y(), P.z());
        p->AddVertex(P.x() + 0.1f, P.y(), P.z());
        p->AddVertex(P.x(), P.y() + 0.1f, P.z());
        p->avecNormals[0] = -P / P.Magnitude();
        p->AddFacet({0, 1, 2}, 0, 0, {0, 0, 0});
        Table(p->Entity(), {{Id(pMaterial), -1}});
        const std::vector<SvxRecordedPolygon>& a = Frame();
        ASSERT_EQ(a.size(), 1u) << c.fAngle;
        EXPECT_EQ(Seen(a[0].aPoints[0]).r, ColourByte(0.4f * c.fLight)) << c.fAngle;
        delete p->Entity();
    }
}

TEST_F(PipelineUnlit, ALightScopedToItsParentLightsThatSubtreeOnly)
{
    CvxEntity* pMaterial = MattMaterial("white", CvxColor(1.0f, 1.0f, 1.0f));
    Table(m_pRoot, {{Id(pMaterial), -1}});
    CvxEntity* pGroup = Entity(m_pRoot, "group");
    auto* pLamp = new CvxTestLight(Entity(pGroup, "lamp"));
    pLamp->vecPosition = CvxVector4D(0.0f, 0.0f, 1.0f, 0.0f);
    pLamp->iScope = 1;
    Triangle(pGroup);
    Triangle(m_pRoot);
    const std::vector<SvxRecordedPolygon>& a = Frame();
    ASSERT_EQ(a.size(), 2u);
    // blitrender hands list A on nearest first; both are at one depth, in the order they came.
    EXPECT_EQ(Seen(a[0].aPoints[0]).r, 255);
    EXPECT_EQ(Seen(a[1].aPoints[0]).r, 0);
    EXPECT_EQ(Renderer().cLightsOn(), 0);
}

// ---- background and fog -----------------------------------------------------------------------------------

TEST_F(Pipeline, TheBackgroundStaysAroundTheEyeWithoutDepthLightingOrFog)
{
    auto* pFog = new CvxAttrAtmosphere(Entity(m_pRoot, "fog"));
    pFog->SetFogLimit(10.0f, nullptr);
    Renderer().SetAtmosphere(pFog->Entity()->EntityID());
    CvxEntity* pBackground = Entity(m_pRoot, "background");
    Triangle(pBackground);
    Renderer().SetBackground(pBackground->EntityID());
    auto* pCamera = Camera(1.0f, 1000.0f);
    Renderer().SetCameraAttribute(pCamera->AttributeID());
    std::vector<std::vector<SvxFacetPoint>> aaSeen;
    for (const CvxVector3D& vec : {CvxVector3D(0, 0, 0), CvxVector3D(100.0f, 50.0f, -20.0f)})
    {
        (new CvxAttrPos(pCamera->Entity()))->SetPosition(vec);
        const std::vector<SvxRecordedPolygon>& a = Frame();
        // The background's polygon, drawn at once before the scene, and the scene's copy of it.
        ASSERT_GE(a.size(), 1u);
        EXPECT_EQ(a[0].fFlags & (RenderFlags::kDepth | RenderFlags::kLit | kFogFlags), 0u);
        EXPECT_EQ(a[0].cStride, kHardware ? 36 : 56);
        aaSeen.push_back(a[0].aPoints);
        EXPECT_NE(Renderer().InternalFlags() & kFogFlags, 0u);
    }
    ASSERT_EQ(aaSeen[0].size(), aaSeen[1].size());
    for (size_t i = 0; i < aaSeen[0].size(); ++i)
    {
        EXPECT_NEAR(Seen(aaSeen[0][i]).x, Seen(aaSeen[1][i]).x, 1e-5f);
        EXPECT_NEAR(Seen(aaSeen[0][i]).y, Seen(aaSeen[1][i]).y, 1e-5f);
    }
}

TEST_F(Pipeline, AFogLimitOfZeroGivesNoFogFlags)
{
    auto* pFog = new CvxAttrAtmosphere(Entity(m_pRoot, "fog"));
    Renderer().SetAtmosphere(pFog->Entity()->EntityID());
    Triangle(m_pRoot);
    const std::vector<SvxRecordedPolygon>& a = Frame();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].fFlags & kFogFlags, 0u);
    EXPECT_EQ(Renderer().InternalFlags() & kFogFlags, 0u);
    const std::vector<std::string>& astr = Device().Calls();
    EXPECT_NE(std::find(astr.begin(), astr.end(), "SetFog 0 0 0 0 0 0"), astr.end());
}

// What the pipeline takes from the flags is made again whenever they change, between frames by SetFlags or
// within a frame by the atmosphere: no frame draws with the flags of the one before.
TEST_F(Pipeline, EachFrameDrawsWithTheFlagsAndTheFogItWasGiven)
{
    struct SvxStep
    {
        uint32_t uCaller;
        float fFogLimit;
        bool fPerPixel;
    };
    // blitrender lights per pixel with shading 0x40; hwrender lights per vertex either way.
    const SvxStep kSteps[] = {{0x20F44, 10.0f, !kHardware},
                              {0x20F24, 0.0f, false},
                              {0x20F24, 10.0f, false},
                              {0x20F44, 0.0f, !kHardware}};
    auto* pFog = new CvxAttrAtmosphere(Entity(m_pRoot, "fog"));
    Renderer().SetAtmosphere(pFog->Entity()->EntityID());
    CvxEntity* pMaterial = MattMaterial("grey", CvxColor(0.4f, 0.4f, 0.4f));
    Table(Triangle(m_pRoot, -10.0f)->Entity(), {{Id(pMaterial), -1}});
    for (const SvxStep& step : kSteps)
    {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << "caller 0x" << step.uCaller << " fog " << step.fFogLimit);
        ASSERT_EQ(Renderer().SetFlags(step.uCaller), 1);
        pFog->SetFogLimit(step.fFogLimit, nullptr);
        const std::vector<SvxRecordedPolygon>& a = Frame();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].fFlags & kFogFlags, step.fFogLimit > 0.0f ? kFogFlags : 0u);
        EXPECT_EQ((a[0].fFlags & RenderFlags::kPerPixelLit) != 0, step.fPerPixel);
        EXPECT_EQ((a[0].aPoints[0].fContents & kPointNormal) != 0, step.fPerPixel);
        EXPECT_EQ(a[0].cStride, kHardware ? 36 : step.fPerPixel ? 56 : 20);
    }
}

// ---- the material rules -----------------------------------------------------------------------------------

// A shape's entry 0 names its appearance; the geometry below has no table of its own.
TEST_F(Pipeline, GeometryWithoutATableDrawsWithItsShapesMaterialLitInTheMaterialsColour)
{
    CvxEntity* pAppearance = MattMaterial("appearance", CvxColor(1.0f, 0.0f, 0.0f));
    CvxEntity* pShape = Shape(pAppearance);
    Triangle(pShape, -10.0f);
    const std::vector<SvxRecordedPolygon>& a = Frame();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NE(a[0].fFlags & RenderFlags::kLit, 0u);
    const SvxSeen seen = Seen(a[0].aPoints[0]);
    EXPECT_EQ(seen.r, 255);
    EXPECT_EQ(seen.g, 0);
    EXPECT_EQ(seen.b, 0);
    EXPECT_EQ(a[0].pMaterial, Renderer().MaterialFor(Id(pAppearance)));
}

// A per-face table of the geometry names no material entity: each face takes the shape's material and its
// own colour of the geometry's colours.
TEST_F(Pipeline, APerFaceTableWithoutMaterialsColoursEachFaceFromTheGeometrysColours)
{
    CvxEntity* pAppearance = MattMaterial("appearance", CvxColor(1.0f, 0.0f, 0.0f));
    CvxEntity* pShape = Shape(pAppearance);
    CvxTestGeometry* p = Triangle(pShape, -10.0f, 0);
    p->AddFacet({0, 1, 2}, 1, 0, {0, 0, 0});
    auto* pColours = new CvxTestColours(p->Entity());
    pColours->Add(0.0f, 1.0f, 0.0f);
    pColours->Add(0.0f, 0.0f, 1.0f);
    Table(p->Entity(), {{0, 1}, {0, 0}});
    const std::vector<SvxRecordedPolygon>& a = Frame();
    ASSERT_EQ(a.size(), 2u);
    for (int32_t i = 0; i < 2; ++i)
    {
        const SvxSeen seen = Seen(a[size_t(i)].aPoints[0]);
        EXPECT_EQ(seen.r, 0) << i;
        EXPECT_EQ(seen.g, i == 0 ? 0 : 255) << i;
        EXPECT_EQ(seen.b, i == 0 ? 255 : 0) << i;
        EXPECT_EQ(a[size_t(i)].pMaterial, Renderer().MaterialFor(Id(pAppearance)));
    }
}

TEST_F(Pipeline, TheAppearancesTextureTransformAppliesToGeometryWithoutOne)
{
    CvxEntity* pAppearance = TexturedMaterial("appearance");
    auto* pTransform = new CvxAttrTexTransform2D(pAppearance);
    SetFloat(*pTransform, CvxAttrTexTransform2D::kPropTranslateX, 0.25f);
    CvxTestGeometry* p = Triangle(Shape(pAppearance));
    p->afacI.SetCount(0);
    p->AddFacet({0, 1, 2}, 0, 0, {}, {0, 1, 2});
    const std::vector<SvxRecordedPolygon>& a = Frame();
    ASSERT_EQ(a.size(), 1u);
    ASSERT_NE(a[0].fFlags & RenderFlags::kTextured, 0u);
#ifdef NIVREL_HWRENDER
    EXPECT_FLOAT_EQ(a[0].aPoints[0].u, 0.25f);
#else
    EXPECT_EQ(a[0].aPoints[0].u, static_cast<int32_t>(std::nearbyint(0.25f * 1048575.0f)));
#endif
}

// ---- hostile geometry -------------------------------------------------------------------------------------

TEST_F(Pipeline, GeometryThatNamesWhatIsNotThereDrawsWhatItCanAndNothingElse)
{
    struct SvxCase
    {
        const char* pszName;
        std::function<void(CvxTestGeometry&)> fnSpoil;
        int32_t cPolygons;
    };
    const float kNaN = std::nanf("");
    const SvxCase kCases[] = {
        {"vertex index past the array",
         [](CvxTestGeometry& g) { g.afacI.Data()[0].aiVertexList().Data()[1] = 3; }, 0},
        {"negative vertex index", [](CvxTestGeometry& g) { g.afacI.Data()[0].aiVertexList().Data()[2] = -1; },
         0},
        {"normal index past the array",
         [](CvxTestGeometry& g) { g.afacI.Data()[0].aiNormalList().Data()[0] = 99; }, 1},
        {"colour index past the array",
         [](CvxTestGeometry& g)
         {
             (new CvxTestColours(g.Entity()))->Add(1.0f, 0.0f, 0.0f);
             g.AddFacet({0, 1, 2}, 0, 0, {}, {}, {5, -7, 1 << 30});
         },
         2},
        {"texture index past the array",
         [](CvxTestGeometry& g) {
             g.AddFacet({0, 1, 2}, 0, 0, {}, {9, 9, -9});
         },
         2},
        {"every point the same",
         [](CvxTestGeometry& g)
         { g.avecVertices.Data()[1] = g.avecVertices.Data()[2] = g.avecVertices.Data()[0]; },
         0},
        {"degenerate and two-sided",
         [](CvxTestGeometry& g)
         {
             g.avecVertices.Data()[1] = g.avecVertices.Data()[2] = g.avecVertices.Data()[0];
             g.afacI.Data()[0].SetfFlags(1);
         },
         1},
        {"zero-length normal", [](CvxTestGeometry& g) { g.avecNormals.Data()[0] = CvxVector3D(); }, 1},
        {"a vertex that is not a number",
         [kNaN](CvxTestGeometry& g) { g.avecVertices.Data()[0] = CvxVector3D(kNaN, 0.0f, -5.0f); }, 0},
        {"a vertex at infinity",
         [](CvxTestGeometry& g) { g.avecVertices.Data()[1] = CvxVector3D(INFINITY, 0.0f, -5.0f); }, 0},
        {"material index past the table", [](CvxTestGeometry& g) { g.afacI.Data()[0].SetiMaterialRef(40); },
         1},
        {"negative material index", [](CvxTestGeometry& g) { g.afacI.Data()[0].SetiMaterialRef(-2); }, 0},
        {"a facet without points", [](CvxTestGeometry& g) { g.AddFacet({}); }, 1},
        {"a singular modelview",
         [](CvxTestGeometry& g)
         {
             (new CvxAttrScale(g.Entity()))->SetFactors(CvxVector3D(1.0f, 1.0f, 0.0f));
             (new CvxAttrPos(g.Entity()))->SetPosition(CvxVector3D(0.0f, 0.0f, -5.0f));
         },
         1},
    };
    CvxEntity* pMaterial = Material("plain", CvxColor(1.0f, 1.0f, 1.0f));
    for (const SvxCase& c : kCases)
    {
        CvxTestGeometry* p = Triangle(m_pRoot);
        Table(p->Entity(), {{Id(pMaterial), -1}});
        c.fnSpoil(*p);
        const std::vector<SvxRecordedPolygon>& a = Frame();
        EXPECT_EQ(a.size(), size_t(c.cPolygons)) << c.pszName;
        for (const SvxRecordedPolygon& polygon : a)
            for (const SvxFacetPoint& point : polygon.aPoints)
            {
#ifdef NIVREL_HWRENDER
                EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.w))
                    << c.pszName;
#else
                EXPECT_TRUE(std::isfinite(point.fDepth)) << c.pszName;
#endif
            }
        delete p->Entity();
    }
}

// ---- maps -------------------------------------------------------------------------------------------------

TEST_F(Pipeline, MapsHaveAPowerOfTwoLevelZeroAndAChainDownToOneTexelASide)
{
    struct SvxCase
    {
        int32_t w, h;
        int32_t W, H, cLevels;
    };
    const SvxCase kCases[] = {
        {100, 60, 64, 32, 6},
        {5, 5, 8, 8, 4},
        {64, 64, 64, 64, 7},
        {9000, 3, 4096, 8, 4},
    };
    for (const SvxCase& c : kCases)
    {
        CvxMultiMap map(&Renderer(), &Device(), 1);
        std::vector<uint8_t> ab(size_t(c.w) * size_t(c.h) * 4, 255);
        map.SetImage(c.w, c.h, ab.data());
        EXPECT_EQ(map.fReady, 1);
        if (kHardware)
            continue;
        EXPECT_EQ(map.cWidth, c.W) << c.w;
        EXPECT_EQ(map.cHeight, c.H) << c.w;
        EXPECT_EQ(map.cLevels, c.cLevels) << c.w;
        int32_t w = 0, h = 0;
        map.GetLevel(c.cLevels - 1, w, h);
        EXPECT_EQ(std::min(w, h), 1) << c.w;
    }
}

TEST_F(Pipeline, TexelAlphasSetTheMapsFlagsAndTheColourKey)
{
    struct SvxCase
    {
        uint8_t a;
        uint32_t fFlags;
    };
    for (const SvxCase c :
         {SvxCase{255, 0}, SvxCase{0, kMaterialTransparentTexels}, SvxCase{128, kMaterialPartialTexels}})
    {
        CvxMultiMap map(&Renderer(), &Device(), 1);
        std::vector<uint8_t> ab(8 * 8 * 4, 255);
        const uint8_t kTexel[4] = {10, 20, 30, c.a};
        std::memcpy(&ab[4 * 9], kTexel, 4);
        map.SetImage(8, 8, ab.data());
        EXPECT_EQ(map.fFlags, c.fFlags);
        if (c.a == 0 && !kHardware)
        {
            EXPECT_EQ(map.uColourKey, 0x0A141E00u);
        }
    }
}

#ifndef NIVREL_HWRENDER
// A 64 x 64 texture across 16 pixels: the 8 x 8 level, or 16 x 16 with bilinear filtering.
TEST_F(Pipeline, MipLevelsAreSelectedByTheTexturesSizeOnScreen)
{
    CvxMultiMap map(&Renderer(), &Device(), 1);
    std::vector<uint8_t> ab(64 * 64 * 4, 255);
    map.SetImage(64, 64, ab.data());
    SvxFacetPoint aPoints[3] = {};
    aPoints[1].x = 16 * 256;
    aPoints[1].u = 1048575;
    aPoints[2].y = 16 * 256;
    aPoints[2].v = 1048575;
    struct SvxCase
    {
        uint32_t fFlags;
        int32_t cSide;
    };
    for (const SvxCase c : {SvxCase{0, 64}, SvxCase{RenderFlags::kMipmap, 8},
                            SvxCase{RenderFlags::kMipmap | RenderFlags::kBilinear, 16}})
    {
        map.SelectMipLevel(3, aPoints, c.fFlags, kPointStridePerPixel);
        EXPECT_EQ(map.cSelectedWidth, c.cSide);
        EXPECT_EQ(map.cSelectedHeight, c.cSide);
        EXPECT_EQ(1 << map.cSelectedWidthBits, c.cSide);
    }
}
#endif

// The base colour: the shape's colour at the index, else the material entity's colour 0, else white; the
// ambient colour is it times the ambient intensity, and the alphas stay.
TEST_F(Pipeline, TheBaseColourComesFromTheShapeElseTheMaterialsFirstColourElseWhite)
{
    CvxContiguousArray<CvxTransparentColor> acolShape;
    acolShape[0] = CvxTransparentColor(0.0f, 1.0f, 0.0f, 0.25f);
    acolShape[1] = CvxTransparentColor(0.0f, 0.0f, 1.0f, 0.25f);
    CvxContiguousArray<CvxTransparentColor> acolMaterial;
    acolMaterial[0] = CvxTransparentColor(1.0f, 0.0f, 0.0f, 1.0f);
    struct SvxCase
    {
        int32_t iIndex;
        bool fShapeColours;
        bool fMaterialColours;
        CvxColor colBase;
    };
    const SvxCase kCases[] = {
        {1, true, true, {0.0f, 0.0f, 1.0f}},    {-1, true, true, {1.0f, 0.0f, 0.0f}},
        {2, true, true, {1.0f, 0.0f, 0.0f}},    {0, false, true, {1.0f, 0.0f, 0.0f}},
        {-1, false, false, {1.0f, 1.0f, 1.0f}}, {7, true, false, {1.0f, 1.0f, 1.0f}},
    };
    for (const SvxCase& c : kCases)
    {
        CvxMultiMaterial material(&Renderer(), &Device(), 1);
        material.pacolColors = c.fMaterialColours ? &acolMaterial : nullptr;
        material.colDiffuse.Alpha(0.5f);
        material.SetBaseColour(c.iIndex, c.fShapeColours ? &acolShape : nullptr);
        const CvxTransparentColor& d = material.colDiffuse;
        const CvxTransparentColor& a = material.colAmbient;
        EXPECT_EQ((std::vector<float>{d.Red(), d.Green(), d.Blue(), d.Alpha()}),
                  (std::vector<float>{c.colBase.Red(), c.colBase.Green(), c.colBase.Blue(), 0.5f}))
            << c.iIndex;
        EXPECT_EQ((std::vector<float>{a.Red(), a.Green(), a.Blue(), a.Alpha()}),
                  (std::vector<float>{c.colBase.Red() * 0.2f, c.colBase.Green() * 0.2f,
                                      c.colBase.Blue() * 0.2f, 1.0f}))
            << c.iIndex;
    }
}

TEST_F(Pipeline, MaterialsUsingOneImageShareOneMapAndColoursNamedOutsideTheTableFallBack)
{
    CvxTestSurface* pSurface = nullptr;
    CvxTestImage* pImage = nullptr;
    CvxEntity* pFirst = TexturedMaterial("first", &pSurface, &pImage);
    pSurface->iSpecular = 40;
    pSurface->iEmissive = -3;
    CvxTestSurface* pSecond = nullptr;
    CvxEntity* pOther = Material("second", CvxColor(1, 1, 1), &pSecond);
    pSecond->pColourMap = pSurface->pColourMap;
    Frame();
    EXPECT_EQ(Renderer().Maps().Count(), 1);
    CvxMultiMaterial* pCopy = Renderer().MaterialFor(Id(pFirst));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy->pMap, nullptr);
    EXPECT_EQ(pCopy->pMap, Renderer().MaterialFor(Id(pOther))->pMap);
    EXPECT_EQ(pCopy->fTexture, 1);
    const CvxTransparentColor& s = pCopy->colSpecular;
    const CvxTransparentColor& e = pCopy->colEmissive;
    EXPECT_EQ((std::vector<float>{s.Red(), s.Green(), s.Blue(), s.Alpha(), e.Red(), e.Green(), e.Blue(),
                                  e.Alpha()}),
              (std::vector<float>{1, 1, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(pImage->cReads, 1);

    // The next frame's update reads the image only when it says it changed.
    CvxMultiMap& map = *pCopy->pMap;
    for (const int32_t fChanged : {0, 1})
    {
        pImage->fChanged = fChanged;
        map.fUpdated = 0;
        map.Update(m_pWorld);
        map.Update(m_pWorld);
        EXPECT_EQ(pImage->cReads, 1 + fChanged);
    }
}

} // namespace
} // namespace Quillomere::Test
