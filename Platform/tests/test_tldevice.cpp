// Tests of the TL device interface and the surfaces it draws with: depth surfaces, texture mip chains, video
// memory, texture handles within a device's texture memory, enumeration and device creation.
#include "Platform/d3d.h"
#include "Platform/display.h"

#include <gtest/gtest.h>

namespace Quillomere
{
namespace
{

class TLDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(DirectDrawCreate(&m_display, &m_pDirectDraw, nullptr), DD_OK);
        ASSERT_EQ(m_pDirectDraw->QueryDirect3D(&m_pDirect3D), DD_OK);
    }
    void TearDown() override
    {
        m_pDirect3D->Release();
        m_pDirectDraw->Release();
    }
    CvxDirectDrawSurface* Texture(int32_t w, int32_t h, int32_t cLevels,
                                  uint32_t uMemory = DDSCAPS_SYSTEMMEMORY)
    {
        SvxSurfaceDesc desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT;
        desc.dwWidth = w;
        desc.dwHeight = h;
        desc.dwMipMapCount = cLevels;
        desc.ddsCaps = DDSCAPS_TEXTURE | DDSCAPS_COMPLEX | DDSCAPS_MIPMAP | uMemory;
        CvxDirectDrawSurface* pSurface = nullptr;
        m_iResult = m_pDirectDraw->CreateSurface(desc, &pSurface, nullptr);
        return pSurface;
    }

    CvxDisplay m_display;
    CvxDirectDraw* m_pDirectDraw = nullptr;
    CvxDirect3D* m_pDirect3D = nullptr;
    int32_t m_iResult = DD_OK;
};

TEST_F(TLDevice, AMipChainHalvesEachLevelAndRefusesMoreLevelsThanItsSidesAllow)
{
    CvxDirectDrawSurface* pChain = Texture(16, 4, 5);
    ASSERT_NE(pChain, nullptr);
    std::vector<std::pair<int32_t, int32_t>> aSizes;
    for (CvxDirectDrawSurface* p = pChain; p != nullptr;)
    {
        aSizes.emplace_back(p->Width(), p->Height());
        if (p->GetAttachedSurface(DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, &p) != DD_OK)
            p = nullptr;
    }
    EXPECT_EQ(aSizes, (std::vector<std::pair<int32_t, int32_t>>{{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}));
    pChain->Release();
    EXPECT_EQ(Texture(16, 4, 6), nullptr);
    EXPECT_EQ(m_iResult, DDERR_INVALIDPARAMS);
    EXPECT_EQ(Texture(16, 4, 0), nullptr);
}

TEST_F(TLDevice, VideoMemoryIsTakenBySurfacesAndGivenBackWhenTheyGo)
{
    m_display.SetVideoMemory(16 * 16 * 4 + 8 * 8 * 4);
    CvxDirectDrawSurface* pVideo = Texture(16, 16, 2, DDSCAPS_ALLOCONLOAD);
    ASSERT_NE(pVideo, nullptr);
    SvxSurfaceDesc desc;
    pVideo->GetSurfaceDesc(desc);
    EXPECT_NE(desc.ddsCaps & DDSCAPS_VIDEOMEMORY, 0u);
    EXPECT_EQ(Texture(16, 16, 2, DDSCAPS_ALLOCONLOAD), nullptr);
    EXPECT_EQ(m_iResult, DDERR_OUTOFVIDEOMEMORY);
    CvxDirectDrawSurface* pSystem = Texture(16, 16, 2);
    ASSERT_NE(pSystem, nullptr) << "system memory has no such limit";
    pSystem->Release();
    pVideo->Release();
    CvxDirectDrawSurface* pAgain = Texture(16, 16, 2, DDSCAPS_ALLOCONLOAD);
    EXPECT_NE(pAgain, nullptr) << "the first chain's memory came back";
    pAgain->Release();
}

TEST_F(TLDevice, HandlesComeOutOfTheDevicesTextureMemoryAndGoBackWithTheirTexture)
{
    SvxTLDeviceInfo info;
    info.guid.Data1 = 7;
    info.emulation.dcmColorModel = D3DCOLOR_RGB;
    info.cTextureMemory = 16 * 16 * 4;
    m_display.AddTLDevice(info);
    SvxSurfaceDesc back;
    back.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    back.dwWidth = back.dwHeight = 8;
    back.ddsCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    CvxDirectDrawSurface* pBack = nullptr;
    ASSERT_EQ(m_pDirectDraw->CreateSurface(back, &pBack, nullptr), DD_OK);
    CvxDirect3DDevice* pDevice = nullptr;
    EXPECT_EQ(m_pDirect3D->CreateDevice(info.guid, pBack, &pDevice), DDERR_INVALIDCAPS)
        << "no 3D device caps";
    pBack->Release();
    back.ddsCaps |= DDSCAPS_3DDEVICE;
    ASSERT_EQ(m_pDirectDraw->CreateSurface(back, &pBack, nullptr), DD_OK);
    ASSERT_EQ(m_pDirect3D->CreateDevice(info.guid, pBack, &pDevice), DD_OK);

    CvxDirectDrawSurface* pFirst = Texture(16, 16, 1);
    CvxDirectDrawSurface* pSecond = Texture(16, 16, 1);
    uint32_t hFirst = 0, hSecond = 0;
    ASSERT_EQ(pFirst->Texture()->GetHandle(pDevice, &hFirst), DD_OK);
    EXPECT_NE(hFirst, 0u);
    EXPECT_EQ(pDevice->TextureOf(hFirst), pFirst->Texture());
    EXPECT_EQ(pSecond->Texture()->GetHandle(pDevice, &hSecond), D3DERR_TEXTURE_CREATE_FAILED);
    pFirst->Release();
    EXPECT_EQ(pDevice->TextureOf(hFirst), nullptr);
    EXPECT_EQ(pSecond->Texture()->GetHandle(pDevice, &hSecond), DD_OK);
    EXPECT_NE(hSecond, hFirst);
    EXPECT_EQ(pDevice->TextureMemoryUsed(), 16 * 16 * 4);

    // The device goes first: its texture no longer has a handle, and releasing it later is safe.
    pDevice->Release();
    pSecond->Release();
    pBack->Release();
}

TEST_F(TLDevice, PrimitivesAreRecordedOnlyInsideAScene)
{
    SvxTLDeviceInfo info;
    info.guid.Data1 = 9;
    m_display.AddTLDevice(info);
    SvxSurfaceDesc back;
    back.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    back.dwWidth = back.dwHeight = 8;
    back.ddsCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    CvxDirectDrawSurface* pBack = nullptr;
    ASSERT_EQ(m_pDirectDraw->CreateSurface(back, &pBack, nullptr), DD_OK);
    CvxDirect3DDevice* pDevice = nullptr;
    ASSERT_EQ(m_pDirect3D->CreateDevice(info.guid, pBack, &pDevice), DD_OK);
    const D3DTLVERTEX v{1, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0};
    EXPECT_NE(pDevice->DrawPrimitive(D3DPT_POINTLIST, D3DVT_TLVERTEX, &v, 1, 0), DD_OK);
    EXPECT_EQ(pDevice->BeginScene(), DD_OK);
    EXPECT_NE(pDevice->BeginScene(), DD_OK) << "scenes do not nest";
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_POINTLIST, D3DVT_TLVERTEX, &v, 1, D3DDP_DONOTCLIP), DD_OK);
    EXPECT_NE(pDevice->DrawPrimitive(D3DPT_POINTLIST, 1, &v, 1, 0), DD_OK) << "only TL vertices";
    EXPECT_EQ(pDevice->EndScene(), DD_OK);
    EXPECT_EQ(pDevice->Primitives().size(), 1u);
    EXPECT_EQ(pDevice->Calls().back(), "EndScene");
    SvxGuid unknown;
    unknown.Data1 = 99;
    CvxDirect3DDevice* pNone = nullptr;
    EXPECT_NE(m_pDirect3D->CreateDevice(unknown, pBack, &pNone), DD_OK);
    EXPECT_EQ(pNone, nullptr);
    pDevice->Release();
    pBack->Release();
}

} // namespace
} // namespace Quillomere
