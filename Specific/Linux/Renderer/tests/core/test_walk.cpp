// Tests of the frame, built for each renderer library over the recording device: pre-processing before
// anything else, culling of whole subtrees, the state stack at depth and the traversal context, the deferred
// lists at the end of every eye, the background around the eye, and the root and its materials.
#include "Renderer/tests/fixtures/renderer_world.h"

#include "Renderer/ancestorwalk.h"

#include <algorithm>
#include <cstring>

namespace Quillomere::Test
{
namespace
{

using RendererLibrary::kHardware;

class Walk : public RendererWorld
{
protected:
    void SetUp() override
    {
        RendererWorld::SetUp();
        Renderer().SetViewport(0, 0, 64, 48);
        Renderer().SetRoot(m_pRoot->EntityID());
        m_view.Device().ClearLog();
    }

    CvxMultiRenderer& Renderer() { return m_view.Renderer(); }
    // The device calls of the kinds named, in order.
    std::vector<std::string> CallsOf(std::initializer_list<const char*> aszKinds)
    {
        std::vector<std::string> a;
        for (const std::string& strCall : m_view.Device().Calls())
            for (const char* pszKind : aszKinds)
                if (strCall.rfind(pszKind, 0) == 0 &&
                    (strCall.size() == std::strlen(pszKind) || strCall[std::strlen(pszKind)] == ' '))
                    a.push_back(strCall);
        return a;
    }
    // Writes one polygon of three zero points with these flags into a deferred list, as one node.
    void Defer(int32_t iList, float fKey, bool fAscending, uint32_t fFlags)
    {
        CvxDeferredList& list = Renderer().DeferredList(iList);
        const int32_t cStride = kHardware ? 36 : 20;
        ASSERT_TRUE(list.Reserve(CvxDeferredList::kNodeBytes + CvxDeferredList::kPolygonBytes + 3 * cStride));
        const int32_t iNode = list.OpenNode(fKey);
        uint8_t* pPoints = list.AddPolygon(iNode, 3, fFlags, cStride, Renderer().pDefaultMaterial());
        std::memset(pPoints, 0, size_t(3) * cStride);
        list.Insert(iNode, fAscending);
    }
    // An entity at a position, with a bounding sphere of radius 1 and a hook noting its visit.
    CvxEntity* Placed(CvxEntity* pParent, const char* pszName, const CvxVector3D& vec)
    {
        CvxEntity* pEntity = Entity(pParent, pszName);
        (new CvxAttrPos(pEntity))->SetPosition(vec);
        (new CvxAttrCullHint(pEntity))->SetEffectiveRadius(1.0f);
        NoteVisit(pEntity);
        return pEntity;
    }

    CvxTestView m_view{64, 48};
};

TEST_F(Walk, AChildAddedByAPreProcessIsWalkedInTheSameFrame)
{
    CvxEntity* pParent = Entity(m_pRoot, "parent");
    Hook(pParent,
         [this, pParent](CvxContextInterface*)
         {
             m_astrVisited.push_back("parent");
             if (pParent->Child() == nullptr)
                 NoteVisit(Entity(pParent, "added"));
         });
    Renderer().Process();
    EXPECT_EQ(m_astrVisited, (std::vector<std::string>{"parent", "added"}));
    Renderer().Process();
    EXPECT_EQ(m_astrVisited.size(), 4u);
}

TEST_F(Walk, ACulledEntityIsPreProcessedButNothingBelowItIsVisited)
{
    CvxEntity* pBehind = Placed(m_pRoot, "behind", CvxVector3D(0.0f, 0.0f, 100.0f));
    NoteVisit(Entity(pBehind, "below behind"));
    CvxEntity* pAhead = Placed(m_pRoot, "ahead", CvxVector3D(0.0f, 0.0f, -10.0f));
    NoteVisit(Entity(pAhead, "below ahead"));

    // Without a camera there are no view-volume planes and nothing is culled.
    Renderer().Process();
    EXPECT_EQ(m_astrVisited, (std::vector<std::string>{"behind", "below behind", "ahead", "below ahead"}));

    m_astrVisited.clear();
    Renderer().SetCameraAttribute(Camera()->AttributeID());
    Renderer().Process();
    EXPECT_EQ(m_astrVisited, (std::vector<std::string>{"behind", "ahead", "below ahead"}));
    EXPECT_EQ(Renderer().Depth(), 0);
}

// The stack grows without losing states; the context names the entities on the path.
TEST_F(Walk, AFortyDeepChainKeepsEveryStateAndUnwindsToTheBase)
{
    std::vector<CvxEntity*> apChain{m_pRoot};
    for (int32_t i = 1; i <= 40; ++i)
        apChain.push_back(Entity(apChain.back(), ("level " + std::to_string(i)).c_str()));
    for (int32_t i = 1; i <= 40; ++i)
        (new CvxAttrPos(apChain[i]))->SetPosition(CvxVector3D(1.0f, 0.0f, 0.0f));
    int32_t iDepth = -1;
    std::vector<CvxEntity*> apContext;
    float fEyeX = 0.0f;
    Hook(apChain.back(),
         [&](CvxContextInterface* pContext)
         {
             iDepth = pContext->Depth();
             for (int32_t i = 0; i <= 41; ++i)
                 apContext.push_back(static_cast<CvxEntity*>(pContext->pdnContext(i)));
             fEyeX = Renderer().TopState().mEye.Element(3, 0);
         });
    Renderer().Process();
    // At the bottom's pre-processing the states of the root and the 39 levels above it are on the stack.
    EXPECT_EQ(iDepth, 40);
    ASSERT_EQ(apContext.size(), 42u);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(apContext[i], apChain[39 - i]) << i;
    EXPECT_EQ(apContext[40], nullptr) << "the base state has no entity";
    EXPECT_EQ(apContext[41], nullptr);
    EXPECT_EQ(Renderer().pentAt(-1), nullptr);
    EXPECT_FLOAT_EQ(fEyeX, 39.0f) << "every level's transform is on the eye matrix";
    EXPECT_EQ(Renderer().Depth(), 0);
    EXPECT_GE(Renderer().cStates(), 41);
}

// Per eye: list A, depth writes off, list B, depth writes on (hwrender: off, its list, on); the frame ends
// once.
TEST_F(Walk, TheDeferredListsAreDrawnAtTheEndOfEveryEye)
{
    Hook(m_pRoot,
         [this](CvxContextInterface*)
         {
             if (kHardware)
                 Defer(0, 1.0f, false, 0xB);
             else
             {
                 Defer(1, 1.0f, true, 0xB);
                 Defer(0, 1.0f, false, 0xA);
             }
         });
    const std::string strStride = kHardware ? " 36" : " 20";
    std::vector<std::string> astrEye;
    if (kHardware)
        astrEye = {"SetDepthWrite 0", "SetMaterial 0", "DrawPolygon 3 0xB" + strStride, "SetDepthWrite 1"};
    else
        astrEye = {"SetMaterial 0", "DrawPolygon 3 0xA" + strStride, "SetDepthWrite 0",
                   "SetMaterial 0", "DrawPolygon 3 0xB" + strStride, "SetDepthWrite 1"};
    const std::initializer_list<const char*> kKinds = {"SetDepthWrite", "SetMaterial", "DrawPolygon",
                                                       "EndFrame", "Clear"};
    Renderer().Process();
    std::vector<std::string> astrFrame{"Clear 1"};
    astrFrame.insert(astrFrame.end(), astrEye.begin(), astrEye.end());
    astrFrame.push_back("EndFrame");
    EXPECT_EQ(CallsOf(kKinds), astrFrame);
    EXPECT_EQ(Renderer().pCurrentMaterial(), Renderer().pDefaultMaterial());

    m_view.Device().ClearLog();
    Renderer().SetCameraAttribute(Camera(0.125f, 1000.0f, 0.1f)->AttributeID());
    Renderer().Process();
    std::vector<std::string> astrStereo{"Clear 1"};
    for (int32_t iEye = 0; iEye < 2; ++iEye)
        astrStereo.insert(astrStereo.end(), astrEye.begin(), astrEye.end());
    astrStereo.push_back("EndFrame");
    EXPECT_EQ(CallsOf(kKinds), astrStereo) << "the lists are emptied at the start of each eye";
    EXPECT_EQ(Renderer().CentreY(), Renderer().SecondCentreY());
}

TEST_F(Walk, NodesAreDrawnInKeyOrderAndEqualKeysInTheOrderTheyCameIn)
{
    const int32_t iList = kHardware ? 0 : 1;
    Hook(m_pRoot,
         [&](CvxContextInterface*)
         {
             Defer(iList, 5.0f, !kHardware, 0x1);
             Defer(iList, 7.0f, !kHardware, 0x2);
             Defer(iList, 5.0f, !kHardware, 0x3);
             Defer(iList, 3.0f, !kHardware, 0x4);
         });
    Renderer().Process();
    std::vector<uint32_t> aFlags;
    for (const SvxRecordedPolygon& polygon : m_view.Device().Polygons())
        aFlags.push_back(polygon.fFlags);
    // blitrender's list B ascends (farthest first), hwrender's list descends (largest w first).
    EXPECT_EQ(aFlags, kHardware ? (std::vector<uint32_t>{2, 1, 3, 4}) : (std::vector<uint32_t>{4, 1, 3, 2}));
}

#ifndef NIVREL_HWRENDER
// In a Direct3D mode blitrender hands its deferred records to the Direct3D path.
TEST_F(Walk, ADirect3DModeDrawsTheDeferredRecordsAsTLVertices)
{
    Renderer().SetFlags(0x02020F24);
    Hook(m_pRoot, [this](CvxContextInterface*) { Defer(1, 1.0f, true, 0xB); });
    Renderer().Process();
    EXPECT_EQ(Renderer().fHardwareMode(), 1);
    EXPECT_EQ(CallsOf({"DrawPolygon", "DrawPolygonDirect3D"}),
              (std::vector<std::string>{"DrawPolygonDirect3D 3 0xB"}));
    Renderer().SetFlags(0x20F24);
    Renderer().Process();
    EXPECT_EQ(Renderer().fHardwareMode(), 0);
}
#endif

// ---- the background ---------------------------------------------------------------------------------------

class Background : public Walk
{
protected:
    // What the background's hook saw: the flag, far clipping and the eye matrix of the state on top.
    struct SvxSeen
    {
        int32_t fDrawing = -1;
        int32_t fFarClipping = -1;
        CvxMatrix mEye;
    };

    CvxEntity* Watched(CvxEntity* pParent, const char* pszName, SvxSeen& seen)
    {
        CvxEntity* pEntity = Entity(pParent, pszName);
        Hook(pEntity,
             [this, &seen, pEntity](CvxContextInterface*)
             {
                 m_astrVisited.push_back(Name(pEntity));
                 seen.fDrawing = Renderer().fDrawingBackground();
                 seen.fFarClipping = Renderer().fFarClipping();
                 seen.mEye = Renderer().TopState().mEye;
             });
        return pEntity;
    }
};

TEST_F(Background, TheBackgroundIsDrawnFirstAroundTheEyeWithoutCulling)
{
    CvxAttrCamera* pCamera = Camera();
    (new CvxAttrPos(pCamera->Entity()))->SetPosition(CvxVector3D(5.0f, 6.0f, 7.0f));
    Renderer().SetCameraAttribute(pCamera->AttributeID());
    SvxSeen background, scene;
    CvxEntity* pSky = Watched(m_pRoot, "sky", background);
    NoteVisit(Entity(Placed(pSky, "star behind", CvxVector3D(0.0f, 0.0f, 100.0f)), "below star"));
    Watched(m_pRoot, "scene", scene);
    Renderer().SetBackground(pSky->EntityID());
    Renderer().Process();

    // The sky is also part of the scene below the root: drawn first as the background, where nothing is
    // culled, then again, where the star behind the eye is.
    EXPECT_EQ(m_astrVisited,
              (std::vector<std::string>{"sky", "star behind", "below star", "sky", "star behind", "scene"}));
    // The colour is cleared under the background too, which need not cover the whole frame.
    EXPECT_EQ(CallsOf({"Clear"}), (std::vector<std::string>{"Clear 1"}));
    EXPECT_EQ(scene.fDrawing, 0);
    EXPECT_EQ(scene.fFarClipping, 1);
    const CvxVector4D vecScene = scene.mEye * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(vecScene.x(), -5.0f);
    EXPECT_FLOAT_EQ(vecScene.y(), -6.0f);
    EXPECT_FLOAT_EQ(vecScene.z(), -7.0f);

    // Drawn again as the background only, the sky saw its own state: no far clipping, no translation.
    m_astrVisited.clear();
    pSky->UnLink(m_pRoot);
    m_pWorld->AddRoot(pSky);
    Renderer().Process();
    EXPECT_EQ(m_astrVisited, (std::vector<std::string>{"sky", "star behind", "below star", "scene"}));
    EXPECT_EQ(background.fDrawing, 1);
    EXPECT_EQ(background.fFarClipping, 0);
    const CvxVector4D vecSky = background.mEye * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(vecSky.x(), 0.0f);
    EXPECT_FLOAT_EQ(vecSky.y(), 0.0f);
    EXPECT_FLOAT_EQ(vecSky.z(), 0.0f);
    EXPECT_EQ(Renderer().fFarClipping(), 1) << "far clipping comes back after the background";
}

TEST_F(Background, TheOrientationsOfTheBackgroundsAncestorsTurnIt)
{
    EXPECT_EQ(Renderer().pAncestorWalk()->cFunctors(), 1) << "the standard orientation's implementor";
    auto* pTurned = new CvxEntity(m_pWorld, CvxString("turned"));
    m_pWorld->AddRoot(pTurned);
    auto* pOrient = new CvxAttrOrient(pTurned);
    pOrient->SetAxisAngle(CvxVector3D(0.0f, 1.0f, 0.0f), 0.5f);
    (new CvxAttrPos(pTurned))->SetPosition(CvxVector3D(0.0f, 0.0f, -30.0f));
    SvxSeen seen;
    CvxEntity* pSky = Watched(pTurned, "sky", seen);
    Renderer().SetBackground(pSky->EntityID());
    Renderer().Process();
    ASSERT_EQ(seen.fDrawing, 1);
    CvxMatrix mExpected(evxMatrixIdent);
    pOrient->TransformFromParent(mExpected, nullptr);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_NEAR(seen.mEye.Element(r, c), mExpected.Element(r, c), 1e-6f) << r << "," << c;
}

TEST_F(Background, ABackgroundThatNamesNothingIsNone)
{
    Renderer().SetBackground(CvxEntityID(m_pWorld->ID(), 0));
    Renderer().Process();
    Renderer().SetBackground(CvxEntityID(m_pWorld->ID() + 1000, m_pRoot->EntityID().ID()));
    Renderer().Process();
    EXPECT_EQ(CallsOf({"Clear"}), (std::vector<std::string>{"Clear 1", "Clear 1"}));
}

// ---- the root ---------------------------------------------------------------------------------------------

TEST_F(Walk, WithoutARootTheFrameIsOnlyClearedAndEnded)
{
    Renderer().SetRoot(CvxEntityID());
    EXPECT_EQ(Renderer().pwldRoot(), nullptr);
    m_view.Device().ClearLog();
    Renderer().Process();
    EXPECT_EQ(m_view.Device().Calls(), (std::vector<std::string>{"Clear 1", "EndFrame"}));
}

TEST_F(Walk, SettingTheRootBuildsTheMaterialsOfItsWorld)
{
    CvxEntity* pChild = Entity(m_pRoot, "child");
    Renderer().SetRoot(pChild->EntityID());
    EXPECT_EQ(Renderer().pwldRoot(), m_pWorld);
    EXPECT_TRUE(m_view.Device().Calls().empty()) << "no \"MATERIAL_ROOT\", nothing to build";
    m_pWorld->pentCreateMaterialRoot();
    Renderer().SetRoot(pChild->EntityID());
    EXPECT_EQ(m_view.Device().Calls(), kHardware ? (std::vector<std::string>{"MakeCurrent", "EndFrame"})
                                                 : (std::vector<std::string>{"EndFrame"}));
}

} // namespace
} // namespace Quillomere::Test
