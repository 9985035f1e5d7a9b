// The VRML camera attribute: degree properties held in radians, the jump flag, the position's coordinates,
// the view, normalisation and projection matrices, the six clipping planes, the fixed answers, and matrices
// that stay finite whatever the field of view, aspect and view ratio.
#include "VRMLNodes/tests/bind/bind_fixture.h"

#include "Core/model/interface.h"
#include "Core/model/renumber.h"

#include <cmath>

namespace Quillomere::Test
{
namespace
{

using Cam = CvxAttrVRMLCamera;

// Writes the camera's parameters through properties and checks the matrices, planes and flags the
// camera derives from them. Position, axis and angle make up the view; field of view, screen
// aspect and the view ratio passed in by the caller make up the normalisation and the side
// clipping planes. Angles are degrees in the properties and radians in the accessors, so a test
// has to know which side it reads. Each test gets a new camera on the fixture's entity, with a
// field of view of 90 degrees.
class VRMLCameraTest : public BindTest
{
protected:
    void SetUp() override
    {
        BindTest::SetUp();
        m_pCam = Make<Cam>();
    }
    void SetVector(const char16_t* pszPath, const CvxVector3D& vec)
    {
        m_pCam->SetNamedPropertyValue(CvxString(pszPath), CvxPropertyValueVector3D(vec));
    }
    CvxVector3D GetVector(const char16_t* pszPath)
    {
        CvxPropertyValueVector3D value;
        m_pCam->GetNamedPropertyValue(CvxString(pszPath), &value);
        return value.Vector3D();
    }

    Cam* m_pCam = nullptr;
};

// The fourth component is not compared. The default tolerance leaves room for the rounding of
// sines and cosines; a tolerance of 0 asks for equal values.
void ExpectVector(const CvxVector4D& got, float x, float y, float z, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(got.x(), x, fTolerance);
    EXPECT_NEAR(got.y(), y, fTolerance);
    EXPECT_NEAR(got.z(), z, fTolerance);
}

// Infinity and NaN both count as not finite, and one such element is enough to fail the matrix.
bool IsFinite(const CvxMatrix& m)
{
    for (int32_t i = 0; i < 16; ++i)
        if (!std::isfinite(m.Elements()[i]))
            return false;
    return true;
}

TEST_F(VRMLCameraTest, FieldOfViewIsShownInDegreesAndHeldInRadians)
{
    EXPECT_EQ(GetFloat(*m_pCam, u"FieldOfView"), 90.0f);
    SetFloat(*m_pCam, u"FieldOfView", 45.0f);
    // The pattern is the float nearest to a quarter of pi, about 0.7853982. Comparing bits pins
    // the held radians down exactly.
    EXPECT_EQ(Bits(m_pCam->FieldOfView()), 0x3F490FDBu);
    EXPECT_EQ(GetFloat(*m_pCam, u"FieldOfView"), 45.0f);
    SetFloat(*m_pCam, u"Orientation.Angle", 30.0f);
    EXPECT_EQ(m_pCam->Angle(), 30.0f * 0.017453292f);
    EXPECT_EQ(GetFloat(*m_pCam, u"Orientation.Angle"), 30.0f) << "the degrees as written";
}

// What the field adapter does with a VRML angle v in radians: it writes v * 57.295776 degrees, which the
// camera multiplies by 0.017453292.
TEST_F(VRMLCameraTest, RadiansWrittenAsDegreesComeBackWithinOneUlp)
{
    // Each of the two multiplications rounds, so the result may land on a neighbouring float;
    // asking for equality would be too strict.
    for (const float v : {0.7853982f, 1.5707964f, 0.001f, 0.5f, 1.0f, 2.0f, 3.1415927f, 0.12345f, 2.7182817f})
    {
        SetFloat(*m_pCam, u"FieldOfView", v * 57.295776f);
        EXPECT_LE(UlpDistance(m_pCam->FieldOfView(), v), 1u) << v;
        SetFloat(*m_pCam, u"Orientation.Angle", v * 57.295776f);
        EXPECT_LE(UlpDistance(m_pCam->Angle(), v), 1u) << v;
    }
}

TEST_F(VRMLCameraTest, JumpIsTheNegationOfTransition)
{
    EXPECT_EQ(GetInt(*m_pCam, u"Jump"), 1);
    EXPECT_EQ(m_pCam->Transition(nullptr), 0);
    SetInt(*m_pCam, u"Jump", 0);
    EXPECT_EQ(m_pCam->Transition(nullptr), 1);
    EXPECT_EQ(GetInt(*m_pCam, u"Jump"), 0);
    // Only a flag is kept, so the 7 is lost: it makes Transition 0, and Jump, read as its
    // opposite, gives 1.
    SetInt(*m_pCam, u"Jump", 7);
    EXPECT_EQ(m_pCam->Transition(nullptr), 0);
    EXPECT_EQ(GetInt(*m_pCam, u"Jump"), 1);
}

TEST_F(VRMLCameraTest, CoordinatesMoveThePosition)
{
    SetVector(u"Position", CvxVector3D(1.0f, 2.0f, 5.0f));
    SetFloat(*m_pCam, u"x", 3.0f);
    // The vector is rebuilt with a fourth component only because ExpectVector takes that type.
    // Tolerance 0 means y and z must be exactly what they were before x was written.
    ExpectVector(
        CvxVector4D(GetVector(u"Position").x(), GetVector(u"Position").y(), GetVector(u"Position").z(), 1.0f),
        3.0f, 2.0f, 5.0f, 0.0f);
    SetFloat(*m_pCam, u"z", -4.0f);
    EXPECT_EQ(GetFloat(*m_pCam, u"z"), -4.0f);
    EXPECT_EQ(GetFloat(*m_pCam, u"y"), 2.0f);
    EXPECT_EQ(m_pCam->Position().z(), -4.0f);
}

TEST_F(VRMLCameraTest, TheViewMatrixBringsTheViewpointToTheOriginLookingDownMinusZ)
{
    // At (0, 0, 10), turned 90 degrees about +Y: the camera looks along -X.
    SetVector(u"Position", CvxVector3D(0.0f, 0.0f, 10.0f));
    SetVector(u"Orientation.Axis", CvxVector3D(0.0f, 1.0f, 0.0f));
    SetFloat(*m_pCam, u"Orientation.Angle", 90.0f);
    const CvxMatrix mView = m_pCam->MatrixViewLeft(nullptr);
    // Traced by hand: the point less the position is (-5, 0, 0), and turning that back by 90
    // degrees about Y gives (0, 0, -5), five units straight ahead.
    ExpectVector(mView * CvxVector4D(-5.0f, 0.0f, 10.0f, 1.0f), 0.0f, 0.0f, -5.0f);
    ExpectVector(mView * CvxVector4D(0.0f, 0.0f, 10.0f, 1.0f), 0.0f, 0.0f, 0.0f);
    // The inverse takes the same point the other way, from camera space back to the world.
    ExpectVector(m_pCam->InverseViewLeft(nullptr) * CvxVector4D(0.0f, 0.0f, -5.0f, 1.0f), -5.0f, 0.0f, 10.0f);
    // The camera is not stereo, so the right eye must get exactly the left eye's matrices.
    const CvxMatrix mRight = m_pCam->MatrixViewRight(nullptr);
    const CvxMatrix mInverseRight = m_pCam->InverseViewRight(nullptr);
    for (int32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(mRight.Elements()[i], mView.Elements()[i]);
        EXPECT_EQ(mInverseRight.Elements()[i], m_pCam->InverseViewLeft(nullptr).Elements()[i]);
    }
    CvxPropertyValueMatrix value;
    m_pCam->GetNamedPropertyValue(CvxString(u"View"), &value);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(value.Matrix().Elements()[i], mView.Elements()[i]);
}

TEST_F(VRMLCameraTest, TheFieldOfViewSpansTheSmallerViewDimension)
{
    struct SvxCase
    {
        float fRatio;
        float fAspect;
        // The expected scales of x and y, the first two diagonal elements.
        float sx, sy;
    };
    // The field of view stays at 90 degrees, where the tangent of the half angle is 1 and adds no
    // factor. The rows fit one rule on p = ratio * aspect: from 1 upwards x is scaled by 1/p,
    // below 1 y is scaled by p. Ratio 2 gives x 0.5, ratio 0.5 gives y 0.5, and aspect 4 at ratio
    // 1 gives x 0.25.
    for (const SvxCase& c : {SvxCase{2.0f, 1.0f, 0.5f, 1.0f},
                             {0.5f, 1.0f, 1.0f, 0.5f},
                             {1.0f, 1.0f, 1.0f, 1.0f},
                             {1.0f, 4.0f, 0.25f, 1.0f}})
    {
        SetFloat(*m_pCam, u"ScreenAspect", c.fAspect);
        const CvxMatrix m = m_pCam->MatrixNormalize(c.fRatio, nullptr);
        EXPECT_FLOAT_EQ(m.Element(0, 0), c.sx) << c.fRatio;
        EXPECT_FLOAT_EQ(m.Element(1, 1), c.sy) << c.fRatio;
        EXPECT_EQ(m.Element(2, 2), 1.0f);
        const CvxMatrix mBack = m_pCam->InverseNormalize(c.fRatio, nullptr) * m;
        EXPECT_FLOAT_EQ(mBack.Element(0, 0), 1.0f);
        EXPECT_FLOAT_EQ(mBack.Element(1, 1), 1.0f);
    }
}

TEST_F(VRMLCameraTest, TheProjectionHasAnInfiniteFarPlane)
{
    // The same distance that NearClip answers.
    const float n = 0.00001f;
    const CvxMatrix m = m_pCam->MatrixProjection(2.0f, nullptr);
    EXPECT_EQ(m.Type(), evxMatrixGeneral);
    // Taken column by column, this gives depth -z - 2n and divisor -z. A point on the near plane,
    // z = -n, gets -n / n = -1; as z runs off to minus infinity the quotient approaches 1 without
    // reaching it, so no far distance appears in the matrix.
    const float afWanted[16] = {n / 2.0f, 0, 0, 0, 0, n, 0, 0, 0, 0, -1, -1, 0, 0, -2.0f * n, 0};
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(m.Elements()[i], afWanted[i]) << i;
}

TEST_F(VRMLCameraTest, ClipPlanesRewriteTheFirstSixAndKeepTheRest)
{
    // A caller that keeps planes of its own after the camera's.
    auto& apln = const_cast<CvxContiguousArray<CvxPlane>&>(m_pCam->ClipPlanes(1.0f, nullptr));
    ASSERT_EQ(apln.Count(), 6);
    apln.SetCount(8);
    // Plane 0 is spoiled on purpose, so that the next call can be seen to write it again.
    apln.Data()[0] = CvxPlane(CvxVector3D(1.0f, 0.0f, 0.0f), 5.0f);
    apln.Data()[6] = CvxPlane(CvxVector3D(0.0f, 1.0f, 0.0f), 6.0f);
    apln.Data()[7] = CvxPlane(CvxVector3D(0.0f, 0.0f, 1.0f), 7.0f);

    const CvxContiguousArray<CvxPlane>& aplnAgain = m_pCam->ClipPlanes(1.0f, nullptr);
    // It must still be the same array with all eight planes; cutting it back to six would lose the
    // caller's two.
    ASSERT_EQ(&aplnAgain, &apln);
    ASSERT_EQ(aplnAgain.Count(), 8);
    struct SvxWanted
    {
        float x, y, z, d;
    };
    // One over the square root of 2: at 90 degrees and ratio 1 the side planes stand at 45 degrees
    // to the line of sight.
    const float r = 0.70710677f;
    // Plane 0 carries the far distance and plane 5 the near one. Planes 1 to 4 are the sides, with
    // d = 0 because they pass through the viewpoint. The last two are the caller's own.
    const SvxWanted aWanted[8] = {{0, 0, -1, 1e30f}, {-r, 0, -r, 0},      {r, 0, -r, 0}, {0, -r, -r, 0},
                                  {0, r, -r, 0},     {0, 0, 1, 0.00001f}, {0, 1, 0, 6},  {0, 0, 1, 7}};
    for (int32_t k = 0; k < 8; ++k)
    {
        const CvxPlane& pln = aplnAgain.Data()[k];
        EXPECT_NEAR(pln.Normal().x(), aWanted[k].x, 1e-6f) << k;
        EXPECT_NEAR(pln.Normal().y(), aWanted[k].y, 1e-6f) << k;
        EXPECT_NEAR(pln.Normal().z(), aWanted[k].z, 1e-6f) << k;
        EXPECT_EQ(pln.d(), aWanted[k].d) << k;
    }
    // A wider view turns the side planes outward: at ratio 2 the left plane's normal is (-1/2, 0, -1) made
    // unit.
    const CvxPlane& plnLeft = m_pCam->ClipPlanes(2.0f, nullptr).Data()[1];
    // The vector (-1/2, 0, -1) has length 1.118, the root of 1.25, which gives -0.4472 and
    // -0.8944.
    EXPECT_NEAR(plnLeft.Normal().x(), -0.4472136f, 1e-6f);
    EXPECT_NEAR(plnLeft.Normal().z(), -0.8944272f, 1e-6f);
}

TEST_F(VRMLCameraTest, TheOtherQuestionsHaveFixedAnswers)
{
    // A field of view other than the initial one is set first, so the constants below are seen not
    // to follow it. Of the values written here, only the description is returned.
    SetFloat(*m_pCam, u"FieldOfView", 30.0f);
    m_pCam->SetNamedPropertyValue(CvxString(u"Description"), CvxPropertyValueString(CvxString(u"Entrance")));
    EXPECT_EQ(m_pCam->IsStereo(nullptr), 0);
    EXPECT_EQ(m_pCam->ProjectionMode(nullptr), 0);
    EXPECT_EQ(m_pCam->NearClip(nullptr), 0.00001f);
    EXPECT_EQ(m_pCam->FarClip(nullptr), 1e30f);
    EXPECT_EQ(m_pCam->FocusDepth(nullptr), 1.0f);
    EXPECT_EQ(m_pCam->FocusFieldDepth(nullptr), 1e30f);
    EXPECT_EQ(m_pCam->ExposureTime(nullptr), 0.0f);
    EXPECT_EQ(m_pCam->LensFlareGrowth(nullptr), 0.0f);
    EXPECT_EQ(m_pCam->LensFlarePosition(nullptr), 0.0f);
    EXPECT_EQ(m_pCam->LensFlareAttenuation(nullptr), 0.0f);
    EXPECT_EQ(m_pCam->HUD(nullptr), nullptr);
    EXPECT_EQ(m_pCam->Description(nullptr), CvxString(u"Entrance"));
    // Equal addresses show that the description is returned by reference to one held string.
    EXPECT_EQ(&m_pCam->Description(nullptr), &m_pCam->Description(nullptr));

    auto* pInterface = static_cast<CvxCameraInterface*>(
        CvxAttributeInterfaceBase::ResolveInterface(m_pCam, CvxCameraInterface::Type()));
    // The resolved interface is the camera object itself, not a separate helper.
    ASSERT_EQ(pInterface, static_cast<CvxCameraInterface*>(m_pCam));
}

TEST_F(VRMLCameraTest, WritingTheViewOrTheWholeOrientationChangesOnlyTheStamp)
{
    SetVector(u"Position", CvxVector3D(1.0f, 2.0f, 3.0f));
    const CvxMatrix mBefore = m_pCam->MatrixViewLeft(nullptr);
    const uint32_t uBefore = m_pCam->LastChange();
    // The view is worked out from position, axis and angle, so there is nothing for a written
    // matrix to be stored in. The orientation is likewise set only through its two parts, Axis and
    // Angle.
    m_pCam->SetImmediatePropertyValue(CvxPropertyValueMatrix(CvxMatrix(2.0f, 2.0f, 2.0f)), {Cam::kPropView});
    m_pCam->SetImmediatePropertyValue(CvxPropertyValueFloat(1.0f), {Cam::kPropOrientation});
    EXPECT_GT(m_pCam->LastChange(), uBefore);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(m_pCam->MatrixViewLeft(nullptr).Elements()[i], mBefore.Elements()[i]);
}

// A view of no width, no height or a field of view of half a turn or more would divide by zero or take the
// tangent of a right angle: the camera keeps every matrix and plane finite all the same.
TEST_F(VRMLCameraTest, DegenerateViewsGiveFiniteMatrices)
{
    struct SvxCase
    {
        float fFieldOfView; // degrees
        float fAspect;
        float fRatio;
    };
    // Half of 180 degrees is a right angle, and half of 270 lies beyond it, where the tangent is
    // negative. In the rows with 1e-30 and 1e30, the product of aspect and ratio leaves the range
    // of a float: 1e-60 becomes 0 and 1e60 infinity. NaN fails every ordered comparison, so a
    // limit written as a plain "less than" test may let it through.
    const SvxCase aCases[] = {{0.0f, 1.0f, 1.0f},   {180.0f, 1.0f, 1.0f},    {270.0f, 1.0f, 2.0f},
                              {90.0f, 0.0f, 1.0f},  {90.0f, 1.0f, 0.0f},     {0.0f, 0.0f, 0.0f},
                              {-10.0f, 1.0f, 1.0f}, {90.0f, 1e-30f, 1e-30f}, {90.0f, 1e30f, 1e30f},
                              {NAN, NAN, 1.0f}};
    for (const SvxCase& c : aCases)
    {
        SetFloat(*m_pCam, u"FieldOfView", c.fFieldOfView);
        SetFloat(*m_pCam, u"ScreenAspect", c.fAspect);
        EXPECT_TRUE(IsFinite(m_pCam->MatrixNormalize(c.fRatio, nullptr)))
            << c.fFieldOfView << " " << c.fAspect;
        EXPECT_TRUE(IsFinite(m_pCam->InverseNormalize(c.fRatio, nullptr)))
            << c.fFieldOfView << " " << c.fAspect;
        EXPECT_TRUE(IsFinite(m_pCam->MatrixProjection(c.fRatio, nullptr)))
            << c.fFieldOfView << " " << c.fAspect;
        const CvxContiguousArray<CvxPlane>& apln = m_pCam->ClipPlanes(c.fRatio, nullptr);
        for (int32_t k = 0; k < apln.Count(); ++k)
        {
            // Making a zero or infinite vector unit length yields NaN, so the normals are where a
            // bad view would show. The plane's d is not checked here.
            const CvxVector3D& n = apln.Data()[k].Normal();
            EXPECT_TRUE(std::isfinite(n.x()) && std::isfinite(n.y()) && std::isfinite(n.z()))
                << c.fFieldOfView << " " << c.fAspect << " plane " << k;
        }
    }
    // The held values stay as written: only the matrices keep away from the edge.
    EXPECT_TRUE(std::isnan(m_pCam->ScreenAspect()));
}

TEST_F(VRMLCameraTest, AnAxisWithoutDirectionTurnsNothing)
{
    SetVector(u"Position", CvxVector3D(1.0f, 0.0f, 0.0f));
    // This axis has length 0, so making it unit length would divide 0 by 0 and spread NaN through
    // the view matrix.
    SetVector(u"Orientation.Axis", CvxVector3D(0.0f, 0.0f, 0.0f));
    SetFloat(*m_pCam, u"Orientation.Angle", 45.0f);
    EXPECT_TRUE(IsFinite(m_pCam->MatrixViewLeft(nullptr)));
    EXPECT_TRUE(IsFinite(m_pCam->InverseViewLeft(nullptr)));
    // With no turn, only the position counts: (1, 0, -2) less (1, 0, 0) is (0, 0, -2), despite the
    // angle of 45 degrees.
    ExpectVector(m_pCam->MatrixViewLeft(nullptr) * CvxVector4D(1.0f, 0.0f, -2.0f, 1.0f), 0.0f, 0.0f, -2.0f);
}

TEST_F(VRMLCameraTest, ADuplicateHasTheSameParameters)
{
    SetVector(u"Position", CvxVector3D(1.0f, 2.0f, 3.0f));
    SetVector(u"Orientation.Axis", CvxVector3D(1.0f, 0.0f, 0.0f));
    SetFloat(*m_pCam, u"Orientation.Angle", 20.0f);
    SetFloat(*m_pCam, u"FieldOfView", 60.0f);
    SetFloat(*m_pCam, u"ScreenAspect", 1.5f);
    SetInt(*m_pCam, u"Jump", 0);
    m_pCam->SetNamedPropertyValue(CvxString(u"Description"), CvxPropertyValueString(CvxString(u"Hall")));

    CvxRenumber renumber;
    auto* pCopy = static_cast<Cam*>(m_pCam->Duplicate(renumber));
    m_pEntity->LinkAttribute(pCopy);
    int32_t idMapped = 0;
    EXPECT_TRUE(renumber.RenumberAttributeID(m_pCam->AttributeID().ID(), idMapped));
    EXPECT_EQ(idMapped, pCopy->AttributeID().ID());
    EXPECT_EQ(pCopy->Position().y(), 2.0f);
    EXPECT_EQ(pCopy->Axis().x(), 1.0f);
    // Angle and field of view are compared with the original's held radians, so the copy must
    // match without any rounding of its own.
    EXPECT_EQ(pCopy->Angle(), m_pCam->Angle());
    EXPECT_EQ(pCopy->FieldOfView(), m_pCam->FieldOfView());
    EXPECT_EQ(pCopy->ScreenAspect(), 1.5f);
    // Jump was written as 0, which the camera answers as Transition 1.
    EXPECT_EQ(pCopy->Transition(nullptr), 1);
    EXPECT_EQ(pCopy->Description(nullptr), CvxString(u"Hall"));
    // Renaming the copy must leave the original's description alone; a string shared by the two
    // would change in both.
    pCopy->SetNamedPropertyValue(CvxString(u"Description"), CvxPropertyValueString(CvxString(u"Copy")));
    EXPECT_EQ(m_pCam->Description(nullptr), CvxString(u"Hall"));
}

} // namespace
} // namespace Quillomere::Test
