// Test fixture for the grouping and viewer-dependent nodes: the browser's fixture, the six node descriptions,
// a transform attribute of the tests that applies any matrix, and helpers that bind a viewer at a place.
#pragma once

#include "VRMLNodes/tests/browser/browser_fixture.h"

#include "VRMLNodes/anchor.h"
#include "VRMLNodes/billboard.h"
#include "VRMLNodes/lod.h"
#include "VRMLNodes/proximitysensor.h"
#include "VRMLNodes/vrmlcamera.h"
#include "VRMLNodes/vrmlscale.h"
#include "VRMLNodes/vrmlswitch.h"

#include "Core/interfaces/tfminterfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Quillomere::Test
{

// A global transform that applies its matrix (and the matrix's inverse toward the entity), as a Transform
// node's rotation or translation would, ordered like the geometry module's orientation.
class CvxAttrTestPlace : public CvxAttribute, public CvxGlobalTfmInterface
{
public:
    static inline int32_t m_Type = 0;

    CvxAttrTestPlace(CvxEntity* pEntity, const CvxMatrix& m)
        : CvxAttribute(pEntity), m_m(m), m_mInverse(m.Inverse())
    {
        pEntity->LinkAttribute(this);
    }
    CvxAttrTestPlace(const CvxAttrTestPlace&) = default;

    static CvxAttribute* Create(CvxEntity* pEntity)
    {
        return new CvxAttrTestPlace(pEntity, CvxMatrix(evxMatrixIdent));
    }
    static void RegisterDescription()
    {
        auto* pDescription =
            new CvxAttributeDescription(CvxString(u"Attributes/Test/Place"), CvxString(u"Place"),
                                        CvxString(u"Place"), &Create, nullptr, nullptr);
        m_Type = pDescription->ID();
        pDescription->AddInterface(new CvxAttributeInterface<CvxGlobalTfmInterface>(
            CvxString(u"AttrInterfaces/Transform/Global/Test/Place"), nullptr, nullptr, m_Type,
            &CvxFunctorInterface<CvxGlobalTfmInterface, CvxAttrTestPlace>::Create,
            &TvxCastToInterface<CvxGlobalTfmInterface, CvxAttrTestPlace>));
    }
    static void RemoveDescription()
    {
        delete CvxCore::Registry().Find(CvxString(u"Attributes/Test/Place"));
        delete CvxCore::Registry().Find(CvxString(u"AttrInterfaces/Transform/Global/Test/Place"));
    }

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return new CvxAttrTestPlace(*this); }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        CvxAttribute::SetPropertyValue(pPath, value);
    }
    CvxMatrix& TransformToParent(CvxMatrix& m, CvxContextInterface*) override { return m.PreMultiply(m_m); }
    CvxMatrix& TransformFromParent(CvxMatrix& m, CvxContextInterface*) override { return m *= m_mInverse; }

private:
    CvxMatrix m_m;
    CvxMatrix m_mInverse;
};

class CvxGroupingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxAttrTestPlace::RegisterDescription();
        CvxAttrVRMLScale::RegisterDescription();
        CvxAttrBillBoard::RegisterDescription();
        CvxAttrLOD::RegisterDescription();
        CvxAttrSwitch::RegisterDescription();
        CvxAttrVRMLAnchor::RegisterDescription();
        CvxAttrVRMLProximitySensor::RegisterDescription();
        CvxAttrVRMLCamera::RegisterDescription();
    }
    void TearDown() override
    {
        CvxAttrVRMLCamera::RemoveDescription();
        CvxAttrVRMLProximitySensor::RemoveDescription();
        CvxAttrVRMLAnchor::RemoveDescription();
        CvxAttrSwitch::RemoveDescription();
        CvxAttrLOD::RemoveDescription();
        CvxAttrBillBoard::RemoveDescription();
        CvxAttrVRMLScale::RemoveDescription();
        CvxAttrTestPlace::RemoveDescription();
    }
};

inline ::testing::Environment* const g_pGroupingEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxGroupingEnvironment);

inline constexpr float kPi = 3.14159265358979f;

// A browser bound to the test's world, and viewpoints to bind in it.
class GroupingTest : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        m_pBrowser->BindWorld(m_pWorld);
        CvxAttrVRMLProximitySensor::ResetViewer();
    }

    // A node below the world's root.
    CvxEntity* NewNode(CvxEntity* pParent = nullptr)
    {
        return new CvxEntity(pParent != nullptr ? pParent : m_pWorld->pentRoot());
    }
    // n entities kept in a library node of their own (a LOD's levels or a Switch's choices), written into
    // the list property idList of pNode.
    std::vector<CvxEntity*> AddEntities(CvxAttribute* pNode, int32_t idList, int32_t n)
    {
        CvxEntity* pLibrary = NewNode();
        std::vector<CvxEntity*> a;
        for (int32_t i = 0; i < n; ++i)
        {
            a.push_back(NewNode(pLibrary));
            pNode->SetImmediatePropertyValue(CvxPropertyValueEntityID(a.back()->EntityID()), {idList, i});
        }
        return a;
    }
    // A bound viewpoint with a standard camera at the origin of an entity placed by m (camera to world).
    CvxEntity* BindViewer(const CvxMatrix& m, double dTime = 1.0)
    {
        CvxEntity* pViewpoint = NewNode();
        AddAttribute(pViewpoint, u"Attributes/Camera/Standard");
        new CvxAttrTestPlace(pViewpoint, m);
        m_pBrowser->BindViewpoint(pViewpoint->EntityID(), dTime, 1);
        return pViewpoint;
    }
    CvxEntity* BindViewerAt(float x, float y, float z, double dTime = 1.0)
    {
        return BindViewer(CvxMatrix(CvxVector3D(x, y, z)), dTime);
    }
    // The point p taken through m.
    static CvxVector3D Apply(const CvxMatrix& m, const CvxVector3D& p) { return m * CvxVector4D(p); }
};

inline void ExpectNear(const CvxVector3D& v, float x, float y, float z, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(v.x(), x, fTolerance);
    EXPECT_NEAR(v.y(), y, fTolerance);
    EXPECT_NEAR(v.z(), z, fTolerance);
}

} // namespace Quillomere::Test
