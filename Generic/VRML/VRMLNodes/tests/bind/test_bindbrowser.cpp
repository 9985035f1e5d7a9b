// What the browser reads of a bound NavigationInfo: binding it with a Viewpoint whose entity has a standard
// camera puts half the first avatar size into the camera's near clip and the visibility limit into its far
// clip; a node without avatar sizes or limit leaves the camera's own planes.
#include "VRMLNodes/tests/bind/bind_fixture.h"

#include "VRMLNodes/bindingstack.h"
#include "VRMLNodes/browser.h"

#include "Attributes/camera.h"

#include <memory>

namespace Quillomere::Test
{
namespace
{

class BindBrowserTest : public BindTest
{
protected:
    void SetUp() override
    {
        BindTest::SetUp();
        CvxAttrCamera::RegisterDescription();
        CvxNodeBindingStack::RegisterBindSymbols(nullptr);
        m_pBrowser = std::make_unique<CvxVRMLBrowser>(nullptr);
        m_pBrowser->BindWorld(m_pWorld.get());
    }
    void TearDown() override
    {
        m_pBrowser.reset();
        m_pWorld.reset();
        CvxNodeBindingStack::RemoveBindSymbols();
        CvxAttrCamera::RemoveDescription();
    }

    // A Viewpoint node's entity with its standard camera, bound; the camera.
    CvxAttrCamera* BindViewpoint()
    {
        auto* pEntity = new CvxEntity(m_pWorld->pentRoot(), CvxString(u"Viewpoint"));
        auto* pCamera = static_cast<CvxAttrCamera*>(CvxAttrCamera::Create(pEntity));
        m_pBrowser->BindViewpoint(pEntity->EntityID(), 1.0, 1);
        return pCamera;
    }
    static float Clip(CvxAttribute& camera, const char16_t* pszPath) { return GetFloat(camera, pszPath); }

    std::unique_ptr<CvxVRMLBrowser> m_pBrowser;
};

TEST_F(BindBrowserTest, TheAvatarSizeAndVisibilityLimitSetTheCamerasClipPlanes)
{
    CvxAttrCamera* pCamera = BindViewpoint();
    auto* pNav = Make<CvxAttrNavigationInfo>();
    SetInt(*pNav, u"NumAvatarSizes", 3);
    SetFloat(*pNav, u"AvatarSize[0]", 0.5f);
    SetFloat(*pNav, u"AvatarSize[1]", 1.6f);
    SetFloat(*pNav, u"VisibilityLimit", 120.0f);
    m_pBrowser->BindNavigation(m_pEntity->EntityID(), 2.0, 1);
    EXPECT_EQ(m_pBrowser->idNavigation().ID(), m_pEntity->ID());
    EXPECT_EQ(Clip(*pCamera, u"Clip.Near"), 0.25f);
    EXPECT_EQ(Clip(*pCamera, u"Initial.Clip.Near"), 0.25f);
    EXPECT_EQ(Clip(*pCamera, u"Clip.Far"), 120.0f);
    EXPECT_EQ(Clip(*pCamera, u"Initial.Clip.Far"), 120.0f);
}

TEST_F(BindBrowserTest, ANodeWithoutAvatarSizesOrLimitLeavesTheCamerasPlanes)
{
    CvxAttrCamera* pCamera = BindViewpoint();
    const float fNear = Clip(*pCamera, u"Clip.Near");
    const float fFar = Clip(*pCamera, u"Clip.Far");
    Make<CvxAttrNavigationInfo>();
    m_pBrowser->BindNavigation(m_pEntity->EntityID(), 2.0, 1);
    EXPECT_EQ(Clip(*pCamera, u"Clip.Near"), fNear);
    EXPECT_EQ(Clip(*pCamera, u"Clip.Far"), fFar);
}

} // namespace
} // namespace Quillomere::Test
