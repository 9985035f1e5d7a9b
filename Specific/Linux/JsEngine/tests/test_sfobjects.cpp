// The rotation arithmetic under the SFRotation object: the rotation between two directions of any length,
// and a vector turned by a rotation, half turns included.
#include "JsEngine/sfobjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quillomere
{
namespace
{

constexpr float kPi = 3.14159265f;

void ExpectNear(const CvxVector3D& v, const CvxVector3D& vExpected, const char* pszCase)
{
    EXPECT_NEAR(v.x(), vExpected.x(), 1e-5f) << pszCase;
    EXPECT_NEAR(v.y(), vExpected.y(), 1e-5f) << pszCase;
    EXPECT_NEAR(v.z(), vExpected.z(), 1e-5f) << pszCase;
}

TEST(SFRotationArithmetic, TurnsVectorsRightHandedIncludingHalfTurns)
{
    const struct
    {
        const char* pszCase;
        SvxVRMLSFRotationStruct r;
        CvxVector3D v;
        CvxVector3D vExpected;
    } aCases[] = {
        {"quarter about z", {0, 0, 1, 1.5707964f}, {1, 0, 0}, {0, 1, 0}},
        {"half about z", {0, 0, 1, kPi}, {1, 0, 0}, {-1, 0, 0}},
        {"half about y", {0, 1, 0, kPi}, {1, 2, 3}, {-1, 2, -3}},
        {"half about an axis of length 2", {2, 0, 0, kPi}, {0, 1, 0}, {0, -1, 0}},
        {"none", {0, 1, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {"full turn", {1, 0, 0, 2 * kPi}, {1, 2, 3}, {1, 2, 3}},
        {"zero axis", {0, 0, 0, 1.5707964f}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : aCases)
        ExpectNear(RotatedVector(c.r, c.v), c.vExpected, c.pszCase);
}

// Whatever the two directions, the rotation found is finite and turns the first onto the second.
TEST(SFRotationArithmetic, TheRotationBetweenTwoDirectionsIsValidForAnyLengthAndParallelPairs)
{
    const struct
    {
        const char* pszCase;
        CvxVector3D vFrom;
        CvxVector3D vTo;
    } aCases[] = {
        {"unit, perpendicular", {1, 0, 0}, {0, 1, 0}}, {"long and short", {3, 0, 0}, {0, 0.5f, 0.5f}},
        {"same direction", {0, 2, 0}, {0, 5, 0}},      {"opposite along x", {1, 0, 0}, {-4, 0, 0}},
        {"opposite along y", {0, 1, 0}, {0, -1, 0}},   {"opposite, slanted", {1, 1, 1}, {-2, -2, -2}},
    };
    for (const auto& c : aCases)
    {
        const SvxVRMLSFRotationStruct r = RotationBetween(c.vFrom, c.vTo);
        for (const float f : {r.m_x, r.m_y, r.m_z, r.m_fAngle})
            EXPECT_TRUE(std::isfinite(f)) << c.pszCase;
        CvxVector3D vFrom = c.vFrom;
        CvxVector3D vTo = c.vTo;
        vFrom.Unit();
        vTo.Unit();
        ExpectNear(RotatedVector(r, vFrom), vTo, c.pszCase);
    }
    // Unit vectors keep the plain cross-product form.
    const SvxVRMLSFRotationStruct r = RotationBetween({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(CvxVector3D(r.m_x, r.m_y, r.m_z), CvxVector3D(0, 0, 1));
    EXPECT_NEAR(r.m_fAngle, kPi / 2, 1e-6f);
    // A zero vector has no direction: no turn.
    const SvxVRMLSFRotationStruct none = RotationBetween({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(none.m_fAngle, 0.0f);
    EXPECT_EQ(none.m_y, 1.0f);
}

} // namespace
} // namespace Quillomere
