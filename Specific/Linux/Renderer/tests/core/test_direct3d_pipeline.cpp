// Tests of the polygon pipeline's Direct3D output through the recording device: TL vertices packed from the
// last slot backwards, opaque polygons drawn at once and translucent ones deferred by nearness.
#include "Renderer/tests/fixtures/renderer_world.h"

#include "Renderer/materials.h"

#include <algorithm>

namespace Quillomere::Test
{
namespace
{

#ifndef NIVREL_HWRENDER

class Direct3DPipeline : public RendererWorld
{
protected:
    Direct3DPipeline() : m_view(64, 48, 0x02020F24) {}

    void SetUp() override
    {
        RendererWorld::SetUp();
        m_pMaterialRoot = m_pWorld->pentCreateMaterialRoot();
        m_view.Renderer().SetViewport(0, 0, 64, 48);
    }
    const std::vector<SvxRecordedPolygon>& Frame()
    {
        m_view.Renderer().SetRoot(m_pRoot->EntityID());
        m_view.Device().ClearLog();
        m_view.Renderer().Process();
        return m_view.Device().Polygons();
    }
    // A counter-clockwise triangle at depth z, with a material of that transparency when one is given.
    CvxTestGeometry* Triangle(float z, float fTransparency = -1.0f)
    {
        auto* p = new CvxTestGeometry(Entity(m_pRoot, "triangle"));
        p->AddVertex(0.0f, 0.0f, z);
        p->AddVertex(1.0f, 0.0f, z);
        p->AddVertex(0.0f, 1.0f, z);
        p->avecNormals[0] = CvxVector3D(0.0f, 0.0f, 1.0f);
        p->AddFacet({0, 1, 2}, 0, 0, {0, 0, 0});
        if (fTransparency >= 0.0f)
        {
            CvxEntity* pMaterial = Entity(m_pMaterialRoot, ("m" + std::to_string(++m_cMaterials)).c_str());
            auto* pColours = new CvxTestColours(pMaterial);
            pColours->Add(1.0f, 1.0f, 1.0f);
            auto* pSurface = new CvxTestSurface(pMaterial);
            pSurface->fTransparency = fTransparency;
            auto* pTable = new CvxTestMaterialTable(p->Entity());
            pTable->aEntries = {{pMaterial->EntityID().ID(), -1}};
        }
        return p;
    }

    CvxTestView m_view;
    CvxEntity* m_pMaterialRoot = nullptr;
    int32_t m_cMaterials = 0;
};

TEST_F(Direct3DPipeline, AnOpaqueTriangleIsDrawnAtOnceWithItsPointsInReverseOrder)
{
    Triangle(-5.0f);
    m_view.Renderer().SetFlags(0x20F24);
    const std::vector<SvxRecordedPolygon> aSoftware = Frame();
    m_view.Renderer().SetFlags(0x02020F24);
    const std::vector<SvxRecordedPolygon>& aDirect3D = Frame();
    ASSERT_EQ(aSoftware.size(), 1u);
    ASSERT_EQ(aDirect3D.size(), 1u);
    ASSERT_TRUE(aDirect3D[0].fDirect3D);
    ASSERT_EQ(aDirect3D[0].aVertices.size(), 3u);
    const std::vector<std::string>& astrCalls = m_view.Device().Calls();
    EXPECT_LT(std::find(
                  astrCalls.begin(), astrCalls.end(),
                  "DrawPolygonDirect3D 3 " +
                      [&]
                      {
                          char sz[16];
                          std::snprintf(sz, sizeof(sz), "0x%X", aDirect3D[0].fFlags);
                          return std::string(sz);
                      }()),
              std::find(astrCalls.begin(), astrCalls.end(), "SetDepthWrite 0"))
        << "drawn during the walk, before the translucent list";
    for (int32_t k = 0; k < 3; ++k)
    {
        const D3DTLVERTEX& vertex = aDirect3D[0].aVertices[size_t(2 - k)];
        const SvxFacetPoint& point = aSoftware[0].aPoints[size_t(k)];
        EXPECT_NEAR(vertex.sx, point.x / 256.0f, 0.01f) << k;
        EXPECT_NEAR(vertex.sy, point.y / 256.0f, 0.01f) << k;
        EXPECT_FLOAT_EQ(vertex.rhw, 0.2f);
        EXPECT_GT(vertex.sz, 0.0f);
        EXPECT_LT(vertex.sz, 1.0f);
        EXPECT_EQ(vertex.color,
                  uint32_t(point.a) << 24 | uint32_t(point.r) << 16 | uint32_t(point.g) << 8 | point.b);
    }
}

TEST_F(Direct3DPipeline, TranslucentTrianglesWaitInListBFarthestFirst)
{
    Triangle(-5.0f, 0.5f);
    Triangle(-10.0f, 0.5f);
    const std::vector<SvxRecordedPolygon>& a = Frame();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_FLOAT_EQ(a[0].aVertices[0].rhw, 0.1f) << "the farther one first";
    EXPECT_FLOAT_EQ(a[1].aVertices[0].rhw, 0.2f);
    EXPECT_EQ(a[0].aVertices[0].color >> 24, 128u);
    const std::vector<std::string>& astrCalls = m_view.Device().Calls();
    const auto itOff = std::find(astrCalls.begin(), astrCalls.end(), "SetDepthWrite 0");
    const auto itDraw =
        std::find_if(astrCalls.begin(), astrCalls.end(),
                     [](const std::string& s) { return s.rfind("DrawPolygonDirect3D", 0) == 0; });
    EXPECT_GT(itDraw, itOff);
}

#endif

} // namespace
} // namespace Quillomere::Test
