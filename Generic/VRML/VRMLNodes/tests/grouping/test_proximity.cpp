// The ProximitySensor: entering, leaving and passing through its box between two updates, the interpolated
// times, the viewer's position and orientation inside, and the instances of a sensor used at two places.
#include "VRMLNodes/tests/grouping/grouping_fixture.h"

#include "support/errors.h"

#include <sstream>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// A probe that also keeps the vectors and rotations it is sent (their handles live only during the call).
class CvxAttrValueProbe : public CvxAttrTestProbe
{
public:
    using CvxAttrTestProbe::CvxAttrTestProbe;

    void Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime, CvxContextInterface* p) override
    {
        CvxAttrTestProbe::Execute(idPublic, pValue, cSize, dTime, p);
        if (cSize != 4)
            return;
        CvxObject* pObject = static_cast<const CvxObjectHandleBase*>(pValue)->GetPointer();
        if (auto* pVector = dynamic_cast<CvxObjectVector*>(pObject))
            m_aValues.push_back(*pVector);
        else if (auto* pRotation = dynamic_cast<CvxObjectStruct<SvxVRMLSFRotationStruct>*>(pObject))
            m_aRotations.push_back(pRotation->Value());
    }

    std::vector<CvxVector3D> m_aValues;
    std::vector<SvxVRMLSFRotationStruct> m_aRotations;
};

class ProximitySensor : public GroupingTest
{
protected:
    void SetUp() override
    {
        GroupingTest::SetUp();
        m_pSensorNode = NewNode();
        m_pProbe = new CvxAttrValueProbe(m_pSensorNode);
        m_pSensor = static_cast<CvxAttrVRMLProximitySensor*>(
            AddAttribute(m_pSensorNode, u"Attributes/Updatable/ProximitySensor/VRML"));
        m_pSensor->SetNamedPropertyValue(CvxString(u"Size"), CvxPropertyValueVector3D(CvxVector3D(2, 2, 2)));
        m_pViewpoint = NewNode();
        m_pCamera = AddAttribute(m_pViewpoint, u"Attributes/Camera/Standard");
        m_pBrowser->BindViewpoint(m_pViewpoint->EntityID(), 0.5, 1);
        m_pProbe->m_aDeliveries.clear();
    }

    // The viewer at p at time t, then the sensor's update; what it raised, as "name value@time" lines.
    std::vector<std::string> MoveTo(const CvxVector3D& p, double t)
    {
        m_pCamera->SetNamedPropertyValue(CvxString(u"Position"), CvxPropertyValueVector3D(p));
        m_pProbe->m_aDeliveries.clear();
        m_pProbe->m_aValues.clear();
        m_pSensor->Update(t, nullptr);
        return Raised();
    }
    std::vector<std::string> Raised() const
    {
        std::vector<std::string> a;
        for (const SvxDelivery& d : m_pProbe->m_aDeliveries)
        {
            std::ostringstream s;
            s.precision(9);
            if (d.idPublic == SymbolID(u"isActive", u"(i)v"))
            {
                int32_t i = 0;
                std::memcpy(&i, &d.f, 4);
                s << "isActive " << i;
            }
            else if (d.idPublic == SymbolID(u"enterTime", u"(d)v"))
                s << "enterTime";
            else if (d.idPublic == SymbolID(u"exitTime", u"(d)v"))
                s << "exitTime";
            else if (d.idPublic == SymbolID(u"position_changed", u"(j)v"))
                s << "position_changed";
            else if (d.idPublic == SymbolID(u"orientation_changed", u"(ovrmlSFRotation{&f,&f,&f,&f})v"))
                s << "orientation_changed";
            else
                s << "other";
            s << "@" << d.dTime;
            a.push_back(s.str());
        }
        return a;
    }

    CvxEntity* m_pSensorNode = nullptr;
    CvxAttrValueProbe* m_pProbe = nullptr;
    CvxAttrVRMLProximitySensor* m_pSensor = nullptr;
    CvxEntity* m_pViewpoint = nullptr;
    CvxAttribute* m_pCamera = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(ProximitySensor, EntersLeavesAndPassesThroughAtTheInterpolatedTimes)
{
    EXPECT_EQ(MoveTo(CvxVector3D(-3, 0, 0), 10), Lines{});
    EXPECT_EQ(MoveTo(CvxVector3D(0, 0, 0), 11),
              (Lines{"isActive 1@10.6666667", "enterTime@10.6666667", "position_changed@11"}));
    EXPECT_EQ(m_pSensor->IsActiveState(), 1);
    EXPECT_EQ(MoveTo(CvxVector3D(3, 0, 0), 12), (Lines{"exitTime@11.3333333", "isActive 0@11.3333333"}));
    // Round the box to x = -3 without touching it, then straight through.
    for (const CvxVector3D& p : {CvxVector3D(3, 5, 0), CvxVector3D(-3, 5, 0)})
        EXPECT_EQ(MoveTo(p, 12.5), Lines{});
    EXPECT_EQ(MoveTo(CvxVector3D(-3, 0, 0), 13), Lines{});
    EXPECT_EQ(MoveTo(CvxVector3D(3, 0, 0), 14), (Lines{"isActive 1@13.3333333", "enterTime@13.3333333",
                                                       "exitTime@13.6666667", "isActive 0@13.6666667"}));
    EXPECT_EQ(m_pSensor->IsActiveState(), 0);
    // Beside the corner of the box: nothing.
    MoveTo(CvxVector3D(-3, 0.5f, 0), 14);
    EXPECT_EQ(MoveTo(CvxVector3D(0.5f, 3, 0), 15), Lines{});
}

TEST_F(ProximitySensor, ReportsThePositionInsideAndTheOrientationWhenItChanges)
{
    // Found inside at the first update: it enters then.
    EXPECT_EQ(MoveTo(CvxVector3D(0.5f, 0, 0), 1),
              (Lines{"isActive 1@1", "enterTime@1", "position_changed@1"}));
    // Standing still with the view unchanged raises the position only.
    EXPECT_EQ(MoveTo(CvxVector3D(0.5f, 0, 0), 2), Lines{});
    m_pSensor->SetNamedPropertyValue(CvxString(u"Center"), CvxPropertyValueVector3D(CvxVector3D(0, 0, 0.5f)));
    MoveTo(CvxVector3D(0.25f, 0.5f, 0), 3);
    ASSERT_EQ(m_pProbe->m_aValues.size(), 1u);
    ExpectNear(m_pProbe->m_aValues[0], 0.25f, 0.5f, 0);

    // The camera turned 90 degrees about y.
    new CvxAttrTestPlace(m_pViewpoint, CvxMatrix(kPi / 2, CvxVector3D(0, 1, 0)));
    m_pCamera->SetNamedPropertyValue(CvxString(u"Position"),
                                     CvxPropertyValueVector3D(CvxVector3D(0, 0, 0.25f)));
    m_pProbe->m_aDeliveries.clear();
    m_pProbe->m_aRotations.clear();
    m_pSensor->Update(4, nullptr);
    ASSERT_EQ(m_pProbe->m_aRotations.size(), 1u);
    const SvxVRMLSFRotationStruct& r = m_pProbe->m_aRotations[0];
    ExpectNear(CvxVector3D(r.m_x, r.m_y, r.m_z), 0, 1, 0);
    EXPECT_NEAR(r.m_fAngle, 1.5707964f, 1e-5f);
    // The same view again raises no orientation.
    m_pProbe->m_aRotations.clear();
    m_pSensor->Update(5, nullptr);
    EXPECT_TRUE(m_pProbe->m_aRotations.empty());
}

// The sensor looks through whichever camera the viewpoint's entity implements first, not only the standard
// one.
TEST_F(ProximitySensor, FollowsAViewpointWhoseOnlyCameraIsAnotherKind)
{
    CvxEntity* pViewpoint = NewNode();
    m_pCamera = AddAttribute(pViewpoint, u"Attributes/Camera/VRML");
    ASSERT_NE(m_pCamera, nullptr);
    m_pBrowser->BindViewpoint(pViewpoint->EntityID(), 0.6, 1);
    EXPECT_EQ(MoveTo(CvxVector3D(-3, 0, 0), 10), Lines{});
    EXPECT_EQ(MoveTo(CvxVector3D(0, 0, 0), 11),
              (Lines{"isActive 1@10.6666667", "enterTime@10.6666667", "position_changed@11"}));
}

TEST_F(ProximitySensor, ADisabledSensorOrAnEmptyBoxDoesNothing)
{
    m_pSensor->SetNamedPropertyValue(CvxString(u"Enabled"), CvxPropertyValueInt(0));
    EXPECT_EQ(MoveTo(CvxVector3D(0, 0, 0), 1), Lines{});
    m_pSensor->SetNamedPropertyValue(CvxString(u"Enabled"), CvxPropertyValueInt(1));
    m_pSensor->SetNamedPropertyValue(CvxString(u"Size"), CvxPropertyValueVector3D(CvxVector3D(2, 0, 2)));
    EXPECT_EQ(MoveTo(CvxVector3D(0, 0, 0), 2), Lines{});
    EXPECT_EQ(m_pSensor->IsActiveState(), 0);
}

TEST_F(ProximitySensor, FollowsEachPlaceItIsUsedAt)
{
    // The sensor's node used below two parents, one of them moved 10 along x: the viewer at x 10 is inside
    // the second instance only.
    CvxEntity* pMoved = NewNode();
    new CvxAttrTestPlace(pMoved, CvxMatrix(CvxVector3D(10, 0, 0)));
    m_pSensorNode->LinkLastChild(pMoved);
    MoveTo(CvxVector3D(10, -3, 0), 1);
    EXPECT_EQ(MoveTo(CvxVector3D(10, 0, 0), 2),
              (Lines{"isActive 1@1.66666667", "enterTime@1.66666667", "position_changed@2"}));
    // Leaving the second place and entering the first one within one update: the moved place is followed
    // first (the places go from the last parent's to the first's), so the sensor ends active.
    EXPECT_EQ(MoveTo(CvxVector3D(0, 0, 0), 3), (Lines{"exitTime@2.1", "isActive 0@2.1", "isActive 1@2.9",
                                                      "enterTime@2.9", "position_changed@3"}));
    EXPECT_EQ(m_pSensor->IsActiveState(), 1);
}

TEST_F(ProximitySensor, ANodeReusedAtTooManyPlacesIsFollowedAtTheFirstOnesWithOneWarning)
{
    // Eleven levels of two parents each above the sensor's node: 2048 paths up to the roots.
    std::vector<CvxEntity*> aLevel{m_pSensorNode};
    m_pSensorNode->UnLink(m_pWorld->pentRoot());
    for (int32_t i = 0; i < 11; ++i)
    {
        std::vector<CvxEntity*> aUp{NewNode(), NewNode()};
        for (CvxEntity* p : aLevel)
            for (CvxEntity* pParent : aUp)
                p->LinkLastChild(pParent);
        for (CvxEntity* p : aUp)
            p->UnLink(m_pWorld->pentRoot());
        aLevel = aUp;
    }
    for (CvxEntity* p : aLevel)
        p->LinkLastChild(m_pWorld->pentRoot());
    CvxCore::arcError().Reset();
    MoveTo(CvxVector3D(5, 0, 0), 1);
    MoveTo(CvxVector3D(0, 0, 0), 2);
    EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{10000}));
    EXPECT_EQ(m_pSensor->IsActiveState(), 1);
}

} // namespace
} // namespace Quillomere::Test
