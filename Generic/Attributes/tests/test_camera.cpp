// Tests of the camera attribute: its projection, normalisation and view matrices, the view-volume planes,
// the angle and direction properties, the initial record, and copies.
#include "Attributes/tests/scene_fixture.h"

#include "Core/model/renumber.h"

#include <cmath>

namespace Quillomere::Test
{
namespace
{

using Cam = CvxAttrCamera;

bool IsFinite(const CvxMatrix& m)
{
    for (int32_t i = 0; i < 16; ++i)
        if (!std::isfinite(m.Elements()[i]))
            return false;
    return true;
}

class CameraTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_pCamera = new Cam(m_pEntity);
    }
    // The index of the first plane that p lies outside of, or -1 when it is inside all of them.
    static int32_t OutsidePlane(const CvxContiguousArray<CvxPlane>& apln, const CvxVector3D& p)
    {
        for (int32_t i = 0; i < apln.Count(); ++i)
            if (apln.Data()[i].Distance(p) < 0.0f)
                return i;
        return -1;
    }

    Cam* m_pCamera = nullptr;
};

TEST_F(CameraTest, NewCameraProjection)
{
    const CvxMatrix m = m_pCamera->MatrixProjection(1.0f, nullptr);
    struct
    {
        int32_t a, b;
        float f;
    } const aCases[] = {
        {0, 0, 2.0f},
        {1, 1, 2.0f},
        {2, 3, -1.0f},
        {2, 2, -(1000.125f / 999.875f)},
        {3, 2, -250.0f / 999.875f},
        {3, 3, 0.0f},
        {2, 0, 0.0f},
        {2, 1, 0.0f},
        {0, 1, 0.0f},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(m.Element(c.a, c.b), c.f) << c.a << ", " << c.b;
    EXPECT_EQ(m.Type(), evxMatrixGeneral);
}

TEST_F(CameraTest, FarAtOrBelowNearUsesTenThousandTimesNear)
{
    SetFloat(*m_pCamera, {Cam::kPropFar}, 0.0f);
    const CvxMatrix m = m_pCamera->MatrixProjection(1.0f, nullptr);
    EXPECT_EQ(m.Element(2, 2), -(1250.125f / 1249.875f));
    EXPECT_EQ(m.Element(3, 2), -2.0f * 1250.0f * 0.125f / 1249.875f);

    // With both 0 there is no depth range to divide by; the matrix stays finite.
    SetFloat(*m_pCamera, {Cam::kPropNear}, 0.0f);
    EXPECT_TRUE(IsFinite(m_pCamera->MatrixProjection(1.0f, nullptr)));
}

TEST_F(CameraTest, ParallelProjection)
{
    SetInt(*m_pCamera, {Cam::kPropProjection}, 5);
    const CvxMatrix m = m_pCamera->MatrixProjection(1.0f, nullptr);
    EXPECT_EQ(m.Element(3, 3), 1.0f);
    EXPECT_EQ(m.Element(2, 3), 0.0f);
    EXPECT_EQ(m.Element(2, 2), -2.0f / 999.875f);
    EXPECT_EQ(m.Element(3, 2), -(1000.125f / 999.875f));
    EXPECT_EQ(m_pCamera->ProjectionMode(nullptr), 5);
}

TEST_F(CameraTest, ScanShearsThePerspectiveProjectionAndTheRatioWidensIt)
{
    SetFloat(*m_pCamera, {Cam::kPropScanX}, 0.25f);
    SetFloat(*m_pCamera, {Cam::kPropScanY}, -0.5f);
    SetFloat(*m_pCamera, {Cam::kPropAspect}, 2.0f);
    const CvxMatrix m = m_pCamera->MatrixProjection(1.5f, nullptr);
    EXPECT_EQ(m.Element(2, 0), 0.25f);
    EXPECT_EQ(m.Element(2, 1), -0.5f);
    EXPECT_EQ(m.Element(0, 0), 1.0f / (2.0f * 1.5f * 0.5f));
}

TEST_F(CameraTest, PlaneCountFollowsFar)
{
    const CvxContiguousArray<CvxPlane>& apln = m_pCamera->ClipPlanes(1.0f, nullptr);
    ASSERT_EQ(apln.Count(), 6);
    EXPECT_TRUE(Near(apln.Data()[0].Normal(), CvxVector3D(0.0f, 0.0f, -1.0f)));
    EXPECT_EQ(apln.Data()[0].d(), 0.125f);
    EXPECT_TRUE(Near(apln.Data()[5].Normal(), CvxVector3D(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(apln.Data()[5].d(), 1000.0f);

    SetFloat(*m_pCamera, {Cam::kPropFar}, 0.0f);
    const CvxContiguousArray<CvxPlane>& apln5 = m_pCamera->ClipPlanes(1.0f, nullptr);
    EXPECT_EQ(&apln5, &apln) << "the planes are the attribute's own cache";
    EXPECT_EQ(apln5.Count(), 5);
}

TEST_F(CameraTest, PlanesBoundTheVisibleVolume)
{
    // Zoom 0.5 and ratio 2: at distance 10 the view reaches 5 up and down and 10 to either side.
    struct
    {
        CvxVector3D p;
        int32_t iOutside;
    } const aCases[] = {
        {{0.0f, 0.0f, -10.0f}, -1},  {{9.9f, 4.9f, -10.0f}, -1}, {{10.1f, 0.0f, -10.0f}, 1},
        {{-10.1f, 0.0f, -10.0f}, 2}, {{0.0f, 5.1f, -10.0f}, 3},  {{0.0f, -5.1f, -10.0f}, 4},
        {{0.0f, 0.0f, -1001.0f}, 5}, {{0.0f, 0.0f, 1.0f}, 0},
    };
    const CvxContiguousArray<CvxPlane>& apln = m_pCamera->ClipPlanes(2.0f, nullptr);
    for (const auto& c : aCases)
        EXPECT_EQ(OutsidePlane(apln, c.p), c.iOutside) << Text(c.p);
}

TEST_F(CameraTest, AngleWritesAreStoredInRadians)
{
    for (const int32_t id : {Cam::kPropPan, Cam::kPropElevation, Cam::kPropTilt, Cam::kPropConvergence})
    {
        SetFloat(*m_pCamera, {id}, 90.0f);
        EXPECT_NEAR(GetFloat(*m_pCamera, {id}), 90.0f, 1e-4f) << id;
    }
    EXPECT_EQ(m_pCamera->Current().fPan, 90.0f * 0.017453292f);
    EXPECT_EQ(m_pCamera->Current().fConvergence, 90.0f * 0.017453292f);
    // Reading multiplies by the single-precision factor just below the float nearest to 180/pi.
    EXPECT_EQ(GetFloat(*m_pCamera, {Cam::kPropPan}), m_pCamera->Current().fPan * 57.2957763671875f);
    // The initial angles have their own IDs, 30 above.
    SetFloat(*m_pCamera, {Cam::kPropPan + Cam::kInitialOffset}, 45.0f);
    EXPECT_EQ(m_pCamera->Initial().fPan, 45.0f * 0.017453292f);
    EXPECT_EQ(m_pCamera->Current().fPan, 90.0f * 0.017453292f);
}

TEST_F(CameraTest, ViewDirectionSetsPanAndElevation)
{
    struct
    {
        CvxVector3D vec;
        float fPan, fElevation;
    } const aCases[] = {
        {{0.0f, 0.0f, -1.0f}, 0.0f, 0.0f},    {{1.0f, 0.0f, 0.0f}, -90.0f, 0.0f},
        {{0.0f, 1.0f, 0.0f}, -180.0f, 90.0f}, {{-1.0f, 0.0f, 0.0f}, -270.0f, 0.0f},
        {{0.0f, 0.0f, 0.0f}, -180.0f, 0.0f},
    };
    for (const auto& c : aCases)
    {
        SetFloat(*m_pCamera, {Cam::kPropTilt}, 10.0f);
        SetVector(*m_pCamera, {Cam::kPropPosition}, CvxVector3D(1.0f, 2.0f, 3.0f));
        SetVector(*m_pCamera, {Cam::kPropViewDirection}, c.vec);
        EXPECT_NEAR(GetFloat(*m_pCamera, {Cam::kPropPan}), c.fPan, 1e-3f) << Text(c.vec);
        EXPECT_NEAR(GetFloat(*m_pCamera, {Cam::kPropElevation}), c.fElevation, 1e-3f) << Text(c.vec);
        EXPECT_NEAR(GetFloat(*m_pCamera, {Cam::kPropTilt}), 10.0f, 1e-4f);
        EXPECT_TRUE(Near(m_pCamera->Current().vecPosition, CvxVector3D(1.0f, 2.0f, 3.0f)));
    }
}

TEST_F(CameraTest, ViewDirectionReadsBackWhatWasWrittenAndWhereTheCameraLooks)
{
    const CvxVector3D aDirections[] = {{0.0f, 0.0f, -1.0f},
                                       {1.0f, 0.0f, 0.0f},
                                       {0.6f, 0.0f, 0.8f},
                                       {0.0f, 0.6f, -0.8f},
                                       {0.48f, -0.6f, 0.64f}};
    for (const CvxVector3D& vec : aDirections)
    {
        SetVector(*m_pCamera, {Cam::kPropViewDirection}, vec);
        EXPECT_TRUE(Near(GetVector(*m_pCamera, {Cam::kPropViewDirection}), vec, 1e-5f)) << Text(vec);
        // The view matrix turns that direction onto -z.
        const CvxVector4D v =
            m_pCamera->MatrixViewLeft(nullptr) * CvxVector4D(vec.x(), vec.y(), vec.z(), 0.0f);
        EXPECT_TRUE(Near(CvxVector3D(v.x(), v.y(), v.z()), CvxVector3D(0.0f, 0.0f, -1.0f), 1e-5f))
            << Text(vec);
    }
}

TEST_F(CameraTest, ViewMatrixWriteSetsTheAngles)
{
    CvxMatrix m(0.3f, -0.5f, 0.2f, evxRotZXY);
    SetVector(*m_pCamera, {Cam::kPropPosition}, CvxVector3D(1.0f, 2.0f, 3.0f));
    SetMatrix(*m_pCamera, {Cam::kPropViewMatrix}, m);
    EXPECT_NEAR(m_pCamera->Current().fElevation, 0.3f, 1e-5f);
    EXPECT_NEAR(m_pCamera->Current().fPan, -0.5f, 1e-5f);
    EXPECT_NEAR(m_pCamera->Current().fTilt, 0.2f, 1e-5f);
    EXPECT_TRUE(Near(m_pCamera->Current().vecPosition, CvxVector3D(1.0f, 2.0f, 3.0f)));
}

TEST_F(CameraTest, ViewTimesInverseIsTheIdentity)
{
    struct
    {
        CvxVector3D vecPosition;
        float fPan, fElevation, fTilt, fSeparation, fConvergence;
    } const aCases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {{1.0f, -2.0f, 30.0f}, 33.0f, -12.0f, 5.0f, 0.0f, 0.0f},
        {{-4.0f, 5.0f, 6.0f}, 190.0f, 80.0f, -45.0f, 0.065f, 2.0f},
    };
    for (const auto& c : aCases)
    {
        SetVector(*m_pCamera, {Cam::kPropPosition}, c.vecPosition);
        SetFloat(*m_pCamera, {Cam::kPropPan}, c.fPan);
        SetFloat(*m_pCamera, {Cam::kPropElevation}, c.fElevation);
        SetFloat(*m_pCamera, {Cam::kPropTilt}, c.fTilt);
        SetFloat(*m_pCamera, {Cam::kPropSeparation}, c.fSeparation);
        SetFloat(*m_pCamera, {Cam::kPropConvergence}, c.fConvergence);
        CvxMatrix mLeft = m_pCamera->MatrixViewLeft(nullptr);
        EXPECT_TRUE(MatrixNear(mLeft.PreMultiply(m_pCamera->InverseViewLeft(nullptr)),
                               CvxMatrix(evxMatrixIdent), 1e-4f))
            << c.fPan;
        CvxMatrix mRight = m_pCamera->MatrixViewRight(nullptr);
        EXPECT_TRUE(MatrixNear(mRight.PreMultiply(m_pCamera->InverseViewRight(nullptr)),
                               CvxMatrix(evxMatrixIdent), 1e-4f))
            << c.fPan;
        // The left eye sits at the camera's position, moved along the camera's x axis by the separation.
        if (c.fConvergence == 0.0f)
        {
            EXPECT_TRUE(Near(Apply(m_pCamera->MatrixViewLeft(nullptr), c.vecPosition),
                             CvxVector3D(-c.fSeparation, 0.0f, 0.0f), 1e-4f));
        }
        EXPECT_TRUE(
            MatrixNear(GetMatrix(*m_pCamera, {Cam::kPropViewLeft}), m_pCamera->MatrixViewLeft(nullptr)));
        EXPECT_TRUE(MatrixNear(GetMatrix(*m_pCamera, {Cam::kPropInverseViewRight}),
                               m_pCamera->InverseViewRight(nullptr)));
    }
}

TEST_F(CameraTest, StereoEyesDifferByTheirOffset)
{
    EXPECT_EQ(m_pCamera->IsStereo(nullptr), 0);
    EXPECT_TRUE(MatrixNear(m_pCamera->MatrixViewLeft(nullptr), m_pCamera->MatrixViewRight(nullptr), 0.0f));
    SetFloat(*m_pCamera, {Cam::kPropSeparation}, 0.5f);
    EXPECT_EQ(m_pCamera->IsStereo(nullptr), 1);
    const CvxVector3D p(0.0f, 0.0f, -10.0f);
    EXPECT_TRUE(Near(Apply(m_pCamera->MatrixViewLeft(nullptr), p), CvxVector3D(-0.5f, 0.0f, -10.0f)));
    EXPECT_TRUE(Near(Apply(m_pCamera->MatrixViewRight(nullptr), p), CvxVector3D(0.5f, 0.0f, -10.0f)));
    // Convergence turns the two eyes opposite ways.
    SetFloat(*m_pCamera, {Cam::kPropSeparation}, 0.0f);
    SetFloat(*m_pCamera, {Cam::kPropConvergence}, 10.0f);
    EXPECT_EQ(m_pCamera->IsStereo(nullptr), 0);
    const float xLeft = Apply(m_pCamera->MatrixViewLeft(nullptr), p).x();
    const float xRight = Apply(m_pCamera->MatrixViewRight(nullptr), p).x();
    EXPECT_NEAR(xLeft, -xRight, 1e-5f);
    EXPECT_GT(std::fabs(xLeft), 1.0f);
}

TEST_F(CameraTest, NormalisationAndItsInverse)
{
    SetFloat(*m_pCamera, {Cam::kPropScanX}, 0.1f);
    SetFloat(*m_pCamera, {Cam::kPropScanY}, 0.2f);
    SetFloat(*m_pCamera, {Cam::kPropAspect}, 1.5f);
    CvxMatrix m = m_pCamera->MatrixNormalize(2.0f, nullptr);
    EXPECT_NEAR(m.Element(0, 0), 1.0f / (1.5f * 2.0f * 0.5f), 1e-6f);
    EXPECT_NEAR(m.Element(1, 1), 2.0f, 1e-6f);
    m.PreMultiply(m_pCamera->InverseNormalize(2.0f, nullptr));
    EXPECT_TRUE(MatrixNear(m, CvxMatrix(evxMatrixIdent), 1e-6f));
}

TEST_F(CameraTest, ZoomAspectAndRatioNeverDivideByZero)
{
    for (const float f : {0.0f, -2.0f, NAN})
    {
        SetFloat(*m_pCamera, {Cam::kPropZoom}, f);
        SetFloat(*m_pCamera, {Cam::kPropAspect}, f);
        SetFloat(*m_pCamera, {Cam::kPropZoom + Cam::kInitialOffset}, f);
        SetFloat(*m_pCamera, {Cam::kPropAspect + Cam::kInitialOffset}, f);
    }
    EXPECT_EQ(m_pCamera->Current().fZoom, 0.5f);
    EXPECT_EQ(m_pCamera->Current().fAspect, 1.0f);
    EXPECT_EQ(m_pCamera->Initial().fZoom, 0.5f);
    EXPECT_EQ(m_pCamera->Initial().fAspect, 1.0f);
    EXPECT_TRUE(IsFinite(m_pCamera->MatrixProjection(0.0f, nullptr)));
    EXPECT_TRUE(IsFinite(m_pCamera->MatrixNormalize(0.0f, nullptr)));
    EXPECT_TRUE(IsFinite(m_pCamera->InverseNormalize(-1.0f, nullptr)));
    const CvxContiguousArray<CvxPlane>& apln = m_pCamera->ClipPlanes(0.0f, nullptr);
    for (int32_t i = 0; i < apln.Count(); ++i)
        EXPECT_TRUE(std::isfinite(apln.Data()[i].Normal().Magnitude2())) << i;
    SetFloat(*m_pCamera, {Cam::kPropZoom}, 0.25f);
    EXPECT_EQ(m_pCamera->Current().fZoom, 0.25f);
}

TEST_F(CameraTest, InitializeRestartsFromTheInitialRecord)
{
    SetVector(*m_pCamera, {Cam::kPropInitialPosition}, CvxVector3D(1.0f, 2.0f, 3.0f));
    SetFloat(*m_pCamera, {Cam::kPropInitialX + 1}, 5.0f);
    SetFloat(*m_pCamera, {Cam::kPropNear + Cam::kInitialOffset}, 0.5f);
    SetInt(*m_pCamera, {Cam::kPropProjection + Cam::kInitialOffset}, 1);
    SetFloat(*m_pCamera, {Cam::kPropFlareAttenuation + Cam::kInitialOffset}, 0.75f);
    SetString(*m_pCamera, {Cam::kPropDescription + Cam::kInitialOffset}, "Entrance");
    SetString(*m_pCamera, {Cam::kPropDescription}, "Moved");
    SetFloat(*m_pCamera, {Cam::kPropFar}, 20.0f);

    m_pCamera->Initialize();
    EXPECT_TRUE(Near(GetVector(*m_pCamera, {Cam::kPropPosition}), CvxVector3D(1.0f, 5.0f, 3.0f)));
    EXPECT_EQ(GetFloat(*m_pCamera, {Cam::kPropNear}), 0.5f);
    EXPECT_EQ(GetFloat(*m_pCamera, {Cam::kPropFar}), 1000.0f);
    EXPECT_EQ(GetInt(*m_pCamera, {Cam::kPropProjection}), 1);
    EXPECT_EQ(m_pCamera->LensFlareAttenuation(nullptr), 0.75f);
    EXPECT_EQ(m_pCamera->Description(nullptr).Latin1(), "Entrance");
    EXPECT_EQ(GetString(*m_pCamera, {Cam::kPropDescription}), "Entrance");
}

TEST_F(CameraTest, NamedPathsReachBothRecords)
{
    m_pCamera->SetNamedPropertyValue(CvxString("Clip.Far"), CvxPropertyValueFloat(50.0f));
    m_pCamera->SetNamedPropertyValue(CvxString("Initial.Clip.Near"), CvxPropertyValueFloat(0.25f));
    m_pCamera->SetNamedPropertyValue(CvxString("Initial.Flare.Position"), CvxPropertyValueFloat(3.0f));
    m_pCamera->SetNamedPropertyValue(CvxString("Stereo.Convergence"), CvxPropertyValueFloat(45.0f));
    EXPECT_EQ(m_pCamera->Current().fFar, 50.0f);
    EXPECT_EQ(m_pCamera->Initial().fNear, 0.25f);
    EXPECT_EQ(m_pCamera->Initial().fFlarePosition, 3.0f);
    EXPECT_EQ(m_pCamera->Current().fFlarePosition, 2.0f);
    EXPECT_EQ(m_pCamera->Current().fConvergence, 45.0f * 0.017453292f);
}

TEST_F(CameraTest, DuplicateKeepsNumbersAndDescriptions)
{
    SetFloat(*m_pCamera, {Cam::kPropFocusDepth}, 7.0f);
    SetFloat(*m_pCamera, {Cam::kPropExposure + Cam::kInitialOffset}, 0.5f);
    SetString(*m_pCamera, {Cam::kPropDescription}, "Tower");
    SetString(*m_pCamera, {Cam::kPropDescription + Cam::kInitialOffset}, "Gate");
    m_pCamera->ClipPlanes(1.0f, nullptr);
    CvxRenumber renumber;
    CvxAttribute* pCopy = m_pCamera->Duplicate(renumber);
    Cam* pCamera = static_cast<Cam*>(pCopy);
    EXPECT_EQ(pCamera->FocusDepth(nullptr), 7.0f);
    EXPECT_EQ(pCamera->Initial().fExposure, 0.5f);
    EXPECT_EQ(pCamera->Description(nullptr).Latin1(), "Tower");
    EXPECT_EQ(pCamera->Initial().strDescription.Latin1(), "Gate");
    delete pCopy;
}

TEST_F(CameraTest, HeadUpDisplayIsNeverSetByProperty)
{
    SetInt(*m_pCamera, {Cam::kPropHUD}, m_pEntity->ID());
    SetInt(*m_pCamera, {Cam::kPropHUD + Cam::kInitialOffset}, m_pEntity->ID());
    EXPECT_EQ(GetInt(*m_pCamera, {Cam::kPropHUD}), 0);
    EXPECT_EQ(GetInt(*m_pCamera, {Cam::kPropHUD + Cam::kInitialOffset}), 0);
    EXPECT_EQ(m_pCamera->HUD(nullptr), nullptr);
    EXPECT_EQ(m_pCamera->Transition(nullptr), 0);
}

TEST_F(CameraTest, GroupsAndWriteOnlyOrReadOnlyMatricesAreRejected)
{
    for (const int32_t id : {Cam::kPropScan, Cam::kPropClip, Cam::kPropInitial,
                             Cam::kPropClip + Cam::kInitialOffset, Cam::kPropViewMatrix})
        EXPECT_THROW(GetFloat(*m_pCamera, {id}), XvxPropertyValueID) << id;
    EXPECT_THROW(SetMatrix(*m_pCamera, {Cam::kPropViewLeft}, CvxMatrix(evxMatrixIdent)), XvxPropertyValueID);
    EXPECT_THROW(SetFloat(*m_pCamera, {Cam::kPropStereo}, 1.0f), XvxPropertyValueID);
    EXPECT_EQ(GetString(*m_pCamera, {kPropIDName}), "");
}

TEST_F(CameraTest, EveryWriteTakesAStamp)
{
    const uint32_t uBefore = m_pCamera->LastChange();
    SetInt(*m_pCamera, {Cam::kPropHUD}, 3);
    EXPECT_GT(m_pCamera->LastChange(), uBefore);
    const uint32_t uAfterHUD = m_pCamera->LastChange();
    EXPECT_THROW(SetFloat(*m_pCamera, {Cam::kPropClip}, 1.0f), XvxPropertyValueID);
    EXPECT_GT(m_pCamera->LastChange(), uAfterHUD);
}

TEST_F(CameraTest, TheEntityFindsTheCameraInterface)
{
    const SvxInterfaceIndexCount* pCount = m_pEntity->FindInterfaceType(CvxCameraInterface::m_Type);
    ASSERT_NE(pCount, nullptr);
    ASSERT_EQ(pCount->n, 1);
    EXPECT_EQ(pCount->Interface<CvxCameraInterface>(0), static_cast<CvxCameraInterface*>(m_pCamera));
    EXPECT_EQ(pCount->Interface<CvxCameraInterface>(0)->NearClip(nullptr), 0.125f);
}

} // namespace
} // namespace Quillomere::Test
