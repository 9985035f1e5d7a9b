// Binding: the four stacks and the events they send, IDs that name no node of the browsing world, and the 3D
// view: the tops it is handed, the headlight bit, and the clip planes a NavigationInfo gives the camera; and
// navigation, which moves the camera the view names at the bound NavigationInfo's speed.
#include "VRMLNodes/tests/browser/browser_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Every test here starts with m_pWorld bound as the browsing world, so it can bind nodes at once.
// Nodes carry probes that record deliveries, and the checks read those records and the browser's
// stacks.
class BrowserBinding : public BrowserTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the next line already uses the browser and the
        // world.
        BrowserTest::SetUp();
        m_pBrowser->BindWorld(m_pWorld);
    }

    std::vector<std::string> IsBound(const CvxAttrTestProbe& probe) const
    {
        return Received(probe, SymbolID(u"isBound", u"(i)v"));
    }
    // Counts bindTime events only; their values are not looked at. One arrives with a loss of the
    // top as well as with a gain.
    int32_t cBindTimes(const CvxAttrTestProbe& probe) const
    {
        return Count(probe, SymbolID(u"bindTime", u"(d)v"));
    }
    // Copies a stack from bottom to top, so the bound node is the last element. An empty stack
    // gives an empty vector.
    static std::vector<CvxEntityID> Entries(const CvxNodeBindingStack& stack)
    {
        std::vector<CvxEntityID> a;
        // Entries are numbered from 1, and TopIndex() is itself a valid index, hence the start at
        // 1 and the <=.
        for (int32_t i = 1; i <= stack.TopIndex(); ++i)
            a.push_back(stack.Entry(i));
        return a;
    }
    // The Bind calls take the ID of the entity that carries the attribute. The attribute's own ID
    // is a different one, used for views and cameras.
    static CvxEntityID IDOf(const CvxAttribute* pAttribute) { return pAttribute->Entity()->EntityID(); }

    // A Viewpoint: a node with a probe and a camera.
    CvxAttrTestProbe* NewViewpoint()
    {
        // The probe is returned rather than the camera because tests need it for the events;
        // CameraOf finds the camera again on the same entity.
        CvxAttrTestProbe* pProbe = NewProbedNode();
        AddAttribute(pProbe->Entity(), u"Attributes/Camera/Standard");
        return pProbe;
    }
    CvxAttribute* CameraOf(const CvxAttrTestProbe* pViewpoint) const
    {
        return pViewpoint->Entity()->FindAttributeType(CvxAttrCamera::TypeID());
    }
    // A NavigationInfo: a node with a probe and its attribute.
    CvxAttrTestNavigationInfo* NewNavigationInfo()
    {
        CvxAttrTestProbe* pProbe = NewProbedNode();
        // The cast is unchecked, so the path must go on naming the class that the cast expects.
        return static_cast<CvxAttrTestNavigationInfo*>(
            AddAttribute(pProbe->Entity(), u"Attributes/NavigationInfo/VRML"));
    }
    // Reads one float property by its path. "Clip.Far" and "Initial.Clip.Far" are separate paths,
    // so a test has to ask for both.
    static float Clip(CvxAttribute* pCamera, const char16_t* pszPath)
    {
        CvxPropertyValueFloat value;
        pCamera->GetNamedPropertyValue(CvxString(pszPath), &value);
        return value.Float();
    }
    // A 3D view of the browsing world, in the user interface's world (here the test's).
    CvxAttrUIView3D* NewView(int32_t fFlags)
    {
        auto* pView = static_cast<CvxAttrUIView3D*>(
            AddAttribute(new CvxEntity(m_pWorld->pentRoot()), u"Attributes/UI/Controls/View3D"));
        // The browser takes its world from the view's Root when the view is bound. With the root
        // of m_pWorld here, binding the view keeps the current world and its stacks; a test for
        // another world overwrites this property.
        pView->SetNamedPropertyValue(CvxString(u"Root"),
                                     CvxPropertyValueEntityID(m_pWorld->pentRoot()->EntityID()));
        pView->SetNamedPropertyValue(CvxString(u"RendererFlags"), CvxPropertyValueInt(fFlags));
        return pView;
    }

    using PvxBind = void (CvxVRMLBrowser::*)(const CvxEntityID&, double, int32_t);
    // Pairs the Bind method of one kind of node with the accessor of its stack, so that one loop
    // body can check all the kinds through member pointers.
    struct SvxKind
    {
        const char* pszName;
        // Arguments are the node's ID, the time the events carry, and 1 to bind or 0 to unbind.
        PvxBind pfnBind;
        const CvxNodeBindingStack& (CvxVRMLBrowser::*pfnStack)() const noexcept;
    };
    static constexpr SvxKind kKinds[] = {
        {"Background", &CvxVRMLBrowser::BindBackground, &CvxVRMLBrowser::BackgroundStack},
        {"Fog", &CvxVRMLBrowser::BindFog, &CvxVRMLBrowser::FogStack},
        {"NavigationInfo", &CvxVRMLBrowser::BindNavigation, &CvxVRMLBrowser::NavigationStack},
        {"Viewpoint", &CvxVRMLBrowser::BindViewpoint, &CvxVRMLBrowser::ViewpointStack},
    };
};

// Traced for one kind: at time 1 the stack is [A]; at 2 it is [A, B], A hears 0 and B hears 1; at
// 3 A moves up, B hears 0 and A hears 1. A is moved, not pushed twice, so the end is [B, A].
TEST_F(BrowserBinding, BindingABAInformsBothAndLeavesAOverBOnItsOwnStackOnly)
{
    for (const SvxKind& kind : kKinds)
    {
        SCOPED_TRACE(kind.pszName);
        // Fresh probes for each kind keep the delivery counts apart and make sure that A's ID was
        // never bound on the stack of an earlier kind.
        CvxAttrTestProbe* pA = NewProbedNode();
        CvxAttrTestProbe* pB = NewProbedNode();
        (m_pBrowser.get()->*kind.pfnBind)(IDOf(pA), 1.0, 1);
        (m_pBrowser.get()->*kind.pfnBind)(IDOf(pB), 2.0, 1);
        (m_pBrowser.get()->*kind.pfnBind)(IDOf(pA), 3.0, 1);
        EXPECT_EQ(IsBound(*pA), (std::vector<std::string>{"1@1.000000", "0@2.000000", "1@3.000000"}));
        EXPECT_EQ(IsBound(*pB), (std::vector<std::string>{"1@2.000000", "0@3.000000"}));
        // Three and two match the lengths of the isBound lists above, so the events with value 0
        // are counted too.
        EXPECT_EQ(cBindTimes(*pA), 3);
        EXPECT_EQ(cBindTimes(*pB), 2);
        EXPECT_EQ(Entries((m_pBrowser.get()->*kind.pfnStack)()),
                  (std::vector<CvxEntityID>{IDOf(pB), IDOf(pA)}));
        // The stacks of kinds already tested still hold their own nodes, so the check is that A is
        // on top of exactly one stack, not that the others are empty.
        int32_t cStacksHolding = 0;
        for (const SvxKind& other : kKinds)
            cStacksHolding += (m_pBrowser.get()->*other.pfnStack)().idTop() == IDOf(pA) ? 1 : 0;
        EXPECT_EQ(cStacksHolding, 1);
    }
}

// The stack goes from [A, B, C] through three calls that send nothing to [B, C], and then C is
// unbound to show that B, not A, follows.
TEST_F(BrowserBinding, BindingTheTopAgainChangesNothingAndUnbindingANodeBelowItRemovesItUnheard)
{
    CvxAttrTestProbe* pA = NewProbedNode();
    CvxAttrTestProbe* pB = NewProbedNode();
    CvxAttrTestProbe* pC = NewProbedNode();
    CvxAttrTestProbe* pNever = NewProbedNode();
    m_pBrowser->BindViewpoint(IDOf(pA), 1.0, 1);
    m_pBrowser->BindViewpoint(IDOf(pB), 2.0, 1);
    m_pBrowser->BindViewpoint(IDOf(pC), 3.0, 1);
    // The sizes are taken after the three binds and cover deliveries of every kind, so a stray
    // bindTime would show up as well as a stray isBound.
    const size_t cA = pA->m_aDeliveries.size();
    const size_t cB = pB->m_aDeliveries.size();
    const size_t cC = pC->m_aDeliveries.size();
    m_pBrowser->BindViewpoint(IDOf(pC), 4.0, 1);
    EXPECT_EQ(Entries(m_pBrowser->ViewpointStack()),
              (std::vector<CvxEntityID>{IDOf(pA), IDOf(pB), IDOf(pC)}));
    // Unbinding a node that is not on the stack must neither change the stack nor send it an
    // event.
    m_pBrowser->BindViewpoint(IDOf(pNever), 5.0, 0);
    m_pBrowser->BindViewpoint(IDOf(pA), 6.0, 0);
    EXPECT_EQ(Entries(m_pBrowser->ViewpointStack()), (std::vector<CvxEntityID>{IDOf(pB), IDOf(pC)}));
    EXPECT_EQ(pA->m_aDeliveries.size(), cA);
    EXPECT_EQ(pB->m_aDeliveries.size(), cB);
    EXPECT_EQ(pC->m_aDeliveries.size(), cC);
    EXPECT_TRUE(pNever->m_aDeliveries.empty());
    // Unbinding the top now binds B, the node below it; A is not bound again.
    m_pBrowser->BindViewpoint(IDOf(pC), 7.0, 0);
    // Only the last entry counts here, since B already heard 1 at time 2 and 0 at time 3.
    EXPECT_EQ(IsBound(*pB).back(), "1@7.000000");
    EXPECT_EQ(pA->m_aDeliveries.size(), cA);
}

// The fog stack goes [A], [A, B], [A], [A, B], [A] and then empty. Unbinding takes a node off the
// stack altogether, and binding it later pushes it anew.
TEST_F(BrowserBinding, UnbindingTheTopBindsTheNodeBelowAndBindingItAgainPutsItBackOnTop)
{
    CvxAttrTestProbe* pA = NewProbedNode();
    CvxAttrTestProbe* pB = NewProbedNode();
    m_pBrowser->BindFog(IDOf(pA), 1.0, 1);
    m_pBrowser->BindFog(IDOf(pB), 2.0, 1);
    m_pBrowser->BindFog(IDOf(pB), 3.0, 0);
    EXPECT_EQ(IsBound(*pB), (std::vector<std::string>{"1@2.000000", "0@3.000000"}));
    // A hears that it is bound again with the time of the call that unbound B, not with a time of
    // its own.
    EXPECT_EQ(IsBound(*pA).back(), "1@3.000000");
    EXPECT_EQ(m_pBrowser->idFog(), IDOf(pA));
    m_pBrowser->BindFog(IDOf(pB), 4.0, 1);
    EXPECT_EQ(Entries(m_pBrowser->FogStack()), (std::vector<CvxEntityID>{IDOf(pA), IDOf(pB)}));
    m_pBrowser->BindFog(IDOf(pB), 5.0, 0);
    m_pBrowser->BindFog(IDOf(pA), 6.0, 0);
    EXPECT_TRUE(m_pBrowser->FogStack().IsEmpty());
    // With nothing on the stack, the ID of the bound fog is the null ID.
    EXPECT_TRUE(m_pBrowser->idFog().IsNull());
    EXPECT_EQ(IsBound(*pA).back(), "0@6.000000");
}

TEST_F(BrowserBinding, AnIDThatNamesNoNodeOfTheBrowsingWorldBindsNothing)
{
    // The second world supplies an entity that really exists but is not in the browsing world, so
    // existence alone must not be enough to bind it.
    auto* pOther = new CvxWorld(CvxString(u"Other"));
    CvxAttrTestProbe* pElsewhere = NewProbedNode(pOther);
    CvxAttrTestProbe* pHere = NewProbedNode();
    const CvxEntityID aidNowhere[] = {
        IDOf(pElsewhere),                         // a node of another world
        CvxEntityID(m_pWorld->ID(), 99999),       // no such entity
        CvxEntityID(m_pWorld->ID(), pHere->ID()), // an attribute, not an entity
        CvxEntityID(0, IDOf(pHere).ID()),         // no world
        CvxEntityID(),                            // the null ID
    };
    // All the IDs go through all four kinds before anything is checked. Nothing is unbound in
    // between, so an ID wrongly accepted would still be on its stack below.
    for (const CvxEntityID& id : aidNowhere)
        for (const SvxKind& kind : kKinds)
            (m_pBrowser.get()->*kind.pfnBind)(id, 1.0, 1);
    for (const SvxKind& kind : kKinds)
        EXPECT_TRUE((m_pBrowser.get()->*kind.pfnStack)().IsEmpty()) << kind.pszName;
    EXPECT_TRUE(pElsewhere->m_aDeliveries.empty());
    // Nor does any node without a bound world.
    m_pBrowser->BindWorld(nullptr);
    // pHere is a node of m_pWorld, so only the missing browsing world can be the reason that it is
    // refused.
    m_pBrowser->BindBackground(IDOf(pHere), 1.0, 1);
    EXPECT_TRUE(m_pBrowser->BackgroundStack().IsEmpty());
    EXPECT_TRUE(pHere->m_aDeliveries.empty());
    // pElsewhere was made in this world, so its deliveries are read before the world is deleted.
    CvxWorld::Delete(pOther);
}

// All four nodes are bound while no view is, so binding the view must by itself hand over what the
// stacks already hold.
TEST_F(BrowserBinding, TheViewWindowIsHandedTheTopsTheCameraTheHeadlightAndTheClips)
{
    CvxAttrTestProbe* pBackground = NewProbedNode();
    CvxAttrTestProbe* pFog = NewProbedNode();
    CvxAttrTestProbe* pViewpoint = NewViewpoint();
    CvxAttrTestNavigationInfo* pInfo = NewNavigationInfo();
    pInfo->m_fHeadLight = 0;
    pInfo->m_fVisibilityLimit = 100.0f;
    pInfo->m_afAvatarSize = {0.5f, 1.6f, 0.75f};
    m_pBrowser->BindBackground(IDOf(pBackground), 1.0, 1);
    m_pBrowser->BindFog(IDOf(pFog), 1.0, 1);
    m_pBrowser->BindViewpoint(IDOf(pViewpoint), 1.0, 1);
    m_pBrowser->BindNavigation(IDOf(pInfo), 1.0, 1);
    // The headlight bit starts set so that its clearing can be seen; the bits of 0x5 stand for
    // flags that must come through untouched.
    CvxAttrUIView3D* pView = NewView(CvxAttrUIView3D::kHeadLightFlag | 0x5);

    m_pBrowser->BindViewWindow(pView->AttributeID());
    EXPECT_EQ(m_pBrowser->idViewWindow(), pView->AttributeID());
    EXPECT_EQ(pView->idBackground(), IDOf(pBackground));
    EXPECT_EQ(pView->idAtmosphere(), IDOf(pFog));
    EXPECT_EQ(pView->idCamera(), CameraOf(pViewpoint)->AttributeID());
    // The NavigationInfo has its headlight off, so only that bit is gone: the flag | 0x5 becomes
    // 0x5.
    EXPECT_EQ(pView->RendererFlags(), 0x5);
    CvxAttribute* pCamera = CameraOf(pViewpoint);
    // The visibility limit of 100 becomes the far clip, both in the current and in the initial
    // value.
    EXPECT_EQ(Clip(pCamera, u"Clip.Far"), 100.0f);
    EXPECT_EQ(Clip(pCamera, u"Initial.Clip.Far"), 100.0f);
    // 0.25 is half of 0.5, the first avatar size.
    EXPECT_EQ(Clip(pCamera, u"Clip.Near"), 0.25f);
    EXPECT_EQ(Clip(pCamera, u"Initial.Clip.Near"), 0.25f);
    // The NavigationInfo goes below the Viewpoint once, however often they are bound.
    m_pBrowser->BindViewWindow(pView->AttributeID());
    m_pBrowser->BindNavigation(IDOf(pInfo), 2.0, 1);
    EXPECT_EQ(pInfo->Entity()->Parent(), m_pWorld->pentRoot());
    // The two parents are the world's root and the Viewpoint. A second link made by the repeated
    // binds would give three here and two children below. Parent() still answers with the root.
    EXPECT_EQ(pInfo->Entity()->cParents(), 2);
    EXPECT_EQ(pViewpoint->Entity()->cChildren(), 1);

    // Changing the field sends nothing to the view; the next BindViewWindow reads it afresh and
    // sets the bit again.
    pInfo->m_fHeadLight = 1;
    m_pBrowser->BindViewWindow(pView->AttributeID());
    EXPECT_EQ(pView->RendererFlags(), CvxAttrUIView3D::kHeadLightFlag | 0x5);
}

// The order is the reverse of the test above: the view is bound first, so each later bind has to
// write its own property into it.
TEST_F(BrowserBinding, BindingANodeWritesItsViewPropertyAndOnlyTheViewWindowsBindSetsTheHeadlight)
{
    CvxAttrUIView3D* pView = NewView(CvxAttrUIView3D::kHeadLightFlag);
    m_pBrowser->BindViewWindow(pView->AttributeID());
    CvxAttrTestProbe* pBackground = NewProbedNode();
    CvxAttrTestProbe* pFog = NewProbedNode();
    CvxAttrTestProbe* pViewpoint = NewViewpoint();
    CvxAttrTestNavigationInfo* pInfo = NewNavigationInfo();
    // The view starts with its headlight on, so an off value here would clear the bit if
    // BindNavigation applied it. The flags checked below show that it does not.
    pInfo->m_fHeadLight = 0;
    m_pBrowser->BindBackground(IDOf(pBackground), 1.0, 1);
    m_pBrowser->BindFog(IDOf(pFog), 1.0, 1);
    m_pBrowser->BindViewpoint(IDOf(pViewpoint), 1.0, 1);
    m_pBrowser->BindNavigation(IDOf(pInfo), 1.0, 1);
    EXPECT_EQ(pView->idBackground(), IDOf(pBackground));
    EXPECT_EQ(pView->idAtmosphere(), IDOf(pFog));
    EXPECT_EQ(pView->idCamera(), CameraOf(pViewpoint)->AttributeID());
    EXPECT_EQ(pView->RendererFlags(), CvxAttrUIView3D::kHeadLightFlag);
    // Unbinding hands the view the new top, here none.
    m_pBrowser->BindBackground(IDOf(pBackground), 2.0, 0);
    m_pBrowser->BindFog(IDOf(pFog), 2.0, 0);
    EXPECT_TRUE(pView->idBackground().IsNull());
    EXPECT_TRUE(pView->idAtmosphere().IsNull());
}

TEST_F(BrowserBinding, NoVisibilityLimitAndNoAvatarSizeLeaveTheCamerasOwnClips)
{
    CvxAttrTestProbe* pViewpoint = NewViewpoint();
    CvxAttribute* pCamera = CameraOf(pViewpoint);
    // Clips set by the test itself make any overwriting by the binds visible.
    pCamera->SetNamedPropertyValue(CvxString(u"Clip.Near"), CvxPropertyValueFloat(0.3f));
    pCamera->SetNamedPropertyValue(CvxString(u"Clip.Far"), CvxPropertyValueFloat(500.0f));
    CvxAttrTestNavigationInfo* pInfo = NewNavigationInfo();
    // A limit of zero counts as no limit and must not become a far clip of 0. Likewise the empty
    // size list has no first element to take a near clip from.
    pInfo->m_fVisibilityLimit = 0.0f;
    pInfo->m_afAvatarSize.clear();
    m_pBrowser->BindViewpoint(IDOf(pViewpoint), 1.0, 1);
    m_pBrowser->BindNavigation(IDOf(pInfo), 1.0, 1);
    EXPECT_EQ(Clip(pCamera, u"Clip.Near"), 0.3f);
    EXPECT_EQ(Clip(pCamera, u"Clip.Far"), 500.0f);
    // The NavigationInfo was still linked below the Viewpoint.
    EXPECT_NE(pViewpoint->Entity()->FindChildLink(pInfo->Entity()), nullptr);
}

TEST_F(BrowserBinding, ANavigationInfoAboveItsViewpointIsNotLinkedBelowIt)
{
    CvxAttrTestNavigationInfo* pInfo = NewNavigationInfo();
    CvxAttrTestProbe* pViewpoint = NewViewpoint();
    // This puts the Viewpoint below the NavigationInfo. Linking the NavigationInfo below the
    // Viewpoint as usual would then close a cycle in the graph.
    pViewpoint->Entity()->LinkLastChild(pInfo->Entity());
    m_pBrowser->BindViewpoint(IDOf(pViewpoint), 1.0, 1);
    m_pBrowser->BindNavigation(IDOf(pInfo), 1.0, 1);
    EXPECT_EQ(pViewpoint->Entity()->FindChildLink(pInfo->Entity()), nullptr);
    EXPECT_EQ(Clip(CameraOf(pViewpoint), u"Clip.Near"), 0.125f);
}

TEST_F(BrowserBinding, ABoundViewOfAnotherWorldBindsThatWorldWithEmptyStacks)
{
    CvxAttrTestProbe* pViewpoint = NewViewpoint();
    // Something has to be on the stack beforehand, or finding it empty after the change of world
    // would prove nothing.
    m_pBrowser->BindViewpoint(IDOf(pViewpoint), 1.0, 1);
    auto* pOther = new CvxWorld(CvxString(u"Other"));
    CvxAttrUIView3D* pView = NewView(0);
    // Replaces the Root that NewView set. The view itself stays in m_pWorld; only the world it
    // shows is another.
    pView->SetNamedPropertyValue(CvxString(u"Root"),
                                 CvxPropertyValueEntityID(pOther->pentRoot()->EntityID()));
    m_pBrowser->BindViewWindow(pView->AttributeID());
    EXPECT_EQ(m_pBrowser->pwldBrowsing(), pOther);
    EXPECT_TRUE(m_pBrowser->ViewpointStack().IsEmpty());
    EXPECT_TRUE(pView->idCamera().IsNull());
    // Deleting the browsing world makes the browser drop both the world and the view window,
    // although the view lives in m_pWorld and still exists.
    CvxWorld::Delete(pOther);
    EXPECT_EQ(m_pBrowser->pwldBrowsing(), nullptr);
    EXPECT_TRUE(m_pBrowser->idViewWindow().IsNull());
}

// ---- navigation
// ---------------------------------------------------------------------------------------------

CvxAttrCamera* CameraAt(CvxAttribute* pCamera, const CvxVector3D& vecPosition, float fPanDegrees)
{
    pCamera->SetNamedPropertyValue(CvxString(u"Position"), CvxPropertyValueVector3D(vecPosition));
    // The property takes degrees while the camera's record holds radians: 90 here is read back as
    // about 1.5708.
    pCamera->SetNamedPropertyValue(CvxString(u"Pan"), CvxPropertyValueFloat(fPanDegrees));
    return static_cast<CvxAttrCamera*>(pCamera);
}

// The six movement values of one navigation call.
struct SvxMovementCase
{
    // The order is that of Navigate's parameters, with roll before yaw, so the braces in the case
    // table must follow it.
    float fX, fY, fZ, fPitch, fRoll, fYaw;
};

// A step is the movement times the speed, turned by the pan. From (1, 2, 3), forward 0.1 at speed
// 2.5 moves 0.25 along -z, to z = 2.75. At a pan of 90 degrees forward is -x and right is -z:
// right 1 and up 0.5 at speed 2 end at (1, 3, 1).
TEST_F(BrowserBinding, NavigateMovesTheBoundViewpointsCameraAtTheNavigationInfosSpeed)
{
    constexpr float kHalfPi = 1.57079633f;
    struct Case
    {
        const char* pszName;
        // Without a NavigationInfo the movement counts unscaled, as at speed 1.
        float fSpeed; // 0: no NavigationInfo bound
        float fPanDegrees;
        SvxMovementCase move;
        CvxVector3D vecPosition;
        // Expected angles in radians: yaw arrives in the pan, pitch in the elevation and roll in
        // the tilt.
        float fPan, fElevation, fTilt;
    };
    const Case aCases[] = {
        {"forward", 0.0f, 0.0f, {0, 0, 0.1f, 0, 0, 0}, CvxVector3D(1, 2, 2.9f), 0, 0, 0},
        {"forward at speed 2.5", 2.5f, 0.0f, {0, 0, 0.1f, 0, 0, 0}, CvxVector3D(1, 2, 2.75f), 0, 0, 0},
        {"back", 0.0f, 0.0f, {0, 0, -0.1f, 0, 0, 0}, CvxVector3D(1, 2, 3.1f), 0, 0, 0},
        {"forward turned left", 0.0f, 90.0f, {0, 0, 1, 0, 0, 0}, CvxVector3D(0, 2, 3), kHalfPi, 0, 0},
        {"right and up", 2.0f, 90.0f, {1, 0.5f, 0, 0, 0, 0}, CvxVector3D(1, 3, 1), kHalfPi, 0, 0},
        {"Left key", 0.0f, 0.0f, {0, 0, 0, 0, 0, 0.0872665f}, CvxVector3D(1, 2, 3), 0.0872665f, 0, 0},
        {"drag to the right", 0.0f, 0.0f, {0, 0, 0, 0, 0, -0.1f}, CvxVector3D(1, 2, 3), -0.1f, 0, 0},
        {"pitch and roll", 0.0f, 0.0f, {0, 0, 0, 0.2f, 0.3f, 0}, CvxVector3D(1, 2, 3), 0, 0.2f, 0.3f},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // A new Viewpoint for each case means a new camera, so no angle is carried over from the
        // case before.
        CvxAttrTestProbe* pViewpoint = NewViewpoint();
        m_pBrowser->BindViewpoint(IDOf(pViewpoint), 1.0, 1);
        CvxAttrTestNavigationInfo* pInfo = nullptr;
        if (c.fSpeed != 0.0f)
        {
            pInfo = NewNavigationInfo();
            pInfo->m_fSpeed = c.fSpeed;
            m_pBrowser->BindNavigation(IDOf(pInfo), 1.0, 1);
        }
        CvxAttrUIView3D* pView = NewView(0);
        m_pBrowser->BindViewWindow(pView->AttributeID());
        // The camera is placed after all the binds, so the start is exactly (1, 2, 3) whatever
        // binding wrote into it.
        CvxAttrCamera* pCamera = CameraAt(CameraOf(pViewpoint), CvxVector3D(1, 2, 3), c.fPanDegrees);

        EXPECT_TRUE(
            m_pBrowser->Navigate(c.move.fX, c.move.fY, c.move.fZ, c.move.fPitch, c.move.fRoll, c.move.fYaw));
        const SvxCameraRecord& record = pCamera->Current();
        EXPECT_NEAR(record.vecPosition.x(), c.vecPosition.x(), 1e-5f);
        EXPECT_NEAR(record.vecPosition.y(), c.vecPosition.y(), 1e-5f);
        EXPECT_NEAR(record.vecPosition.z(), c.vecPosition.z(), 1e-5f);
        EXPECT_NEAR(float(record.fPan), c.fPan, 1e-6f);
        EXPECT_NEAR(float(record.fElevation), c.fElevation, 1e-6f);
        EXPECT_NEAR(float(record.fTilt), c.fTilt, 1e-6f);

        m_pBrowser->BindViewpoint(IDOf(pViewpoint), 2.0, 0);
        // A NavigationInfo left bound would lend its speed to the next case: "back" after speed
        // 2.5 would end at z = 3.25 instead of 3.1.
        if (pInfo != nullptr)
            m_pBrowser->BindNavigation(IDOf(pInfo), 2.0, 0);
    }
}

TEST_F(BrowserBinding, NavigateMovesTheCameraTheHostWroteIntoTheViewAndNothingWithoutOne)
{
    CvxAttrUIView3D* pView = NewView(0);
    EXPECT_FALSE(m_pBrowser->Navigate(0, 0, 1, 0, 0, 0)) << "no view bound";
    m_pBrowser->BindViewWindow(pView->AttributeID());
    EXPECT_FALSE(m_pBrowser->Navigate(0, 0, 1, 0, 0, 0)) << "a view that names no camera";

    // No Viewpoint is bound: the host chose a camera of the scene and wrote it into the view.
    CvxAttribute* pCamera = AddAttribute(new CvxEntity(m_pWorld->pentRoot()), u"Attributes/Camera/Standard");
    CameraAt(pCamera, CvxVector3D(0, 0, 0), 0.0f);
    // The view names its camera by attribute ID, unlike the Bind calls, which take entity IDs.
    pView->SetNamedPropertyValue(CvxString(u"Camera"), CvxPropertyValueAttributeID(pCamera->AttributeID()));
    EXPECT_TRUE(m_pBrowser->Navigate(0, 0, 0.1f, 0, 0, 0));
    EXPECT_EQ(static_cast<CvxAttrCamera*>(pCamera)->Current().vecPosition.z(), -0.1f);

    // A "Camera" that names an attribute of another kind moves nothing.
    pView->SetNamedPropertyValue(CvxString(u"Camera"), CvxPropertyValueAttributeID(pView->AttributeID()));
    // The view's own ID is that of a real attribute, so Navigate has to check the kind of what it
    // finds, not just that something is found.
    EXPECT_FALSE(m_pBrowser->Navigate(0, 0, 0.1f, 0, 0, 0));
    EXPECT_EQ(static_cast<CvxAttrCamera*>(pCamera)->Current().vecPosition.z(), -0.1f);
}

// The host knows the browser only by its registry point.
TEST_F(BrowserBinding, TheHostsPointShowsTheWorldInAViewNavigatesAndLetsOnlyTheBoundViewGo)
{
    using BrowserPoint::EvxRequest;
    // The Viewpoint is bound before the host asks for anything, so showing the same world must
    // keep its stack and pass its camera to the view.
    CvxAttrTestProbe* pViewpoint = NewViewpoint();
    m_pBrowser->BindViewpoint(IDOf(pViewpoint), 1.0, 1);
    CvxAttrUIView3D* pView = NewView(0);
    CvxAttrUIView3D* pOtherView = NewView(0);

    EXPECT_TRUE(BrowserPoint::Ask(
        {.kind = EvxRequest::evxShowIn, .pWorld = m_pWorld, .idView = pView->AttributeID()}));
    EXPECT_EQ(m_pBrowser->idViewWindow(), pView->AttributeID());
    EXPECT_EQ(pView->idCamera(), CameraOf(pViewpoint)->AttributeID());
    EXPECT_EQ(Entries(m_pBrowser->ViewpointStack()), std::vector<CvxEntityID>{IDOf(pViewpoint)})
        << "a world that has bound a node keeps its stacks";

    CvxAttrCamera* pCamera = CameraAt(CameraOf(pViewpoint), CvxVector3D(1, 2, 3), 0.0f);
    // A navigation request names neither world nor view; it acts on the view that is bound
    // already.
    EXPECT_TRUE(BrowserPoint::Ask({.kind = EvxRequest::evxNavigate,
                                   .pWorld = nullptr,
                                   .idView = {},
                                   .afMovement = {0, 0, 0.1f, 0, 0, 0}}));
    EXPECT_NEAR(pCamera->Current().vecPosition.z(), 2.9f, 1e-5f);

    // The answer is true even though nothing is let go: it tells that the browser took the
    // request, not that the bound view changed.
    EXPECT_TRUE(BrowserPoint::Ask({.kind = EvxRequest::evxLeave, .idView = pOtherView->AttributeID()}));
    EXPECT_EQ(m_pBrowser->idViewWindow(), pView->AttributeID()) << "another view's going keeps the bound one";
    EXPECT_TRUE(BrowserPoint::Ask({.kind = EvxRequest::evxLeave, .idView = pView->AttributeID()}));
    EXPECT_EQ(m_pBrowser->idViewWindow(), CvxAttributeID());

    // Without a browser the point is gone and nothing answers.
    m_pBrowser.reset();
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(BrowserPoint::kPath)), nullptr);
    EXPECT_FALSE(BrowserPoint::Ask({.kind = EvxRequest::evxLeave, .idView = pView->AttributeID()}));
}

} // namespace
} // namespace Quillomere::Test
