// CvxAngle: an angle held in radians for computing and shown in degrees, with the single-precision factors
// every degree property converts with.
#pragma once

namespace Quillomere
{

// Angles are held in radians and shown in degrees; these are the single-precision factors every angle
// property converts with (the first is one step below the float nearest to 180/pi).
inline constexpr float kfRadiansToDegrees = 57.2957763671875f;
inline constexpr float kfDegreesToRadians = 0.017453292f;

// An angle in radians, as the system computes with it, and the degrees it is shown as. The two factors
// multiply to 0.99999994, so degrees turned into radians and back would come out a unit in the last place
// lower for most angles, once more at every save; an angle written in degrees therefore keeps them, and
// reads back the very number written. An angle given in radians shows them times kfRadiansToDegrees. It
// stands for its radians wherever a float is asked for, and is assigned from radians like a float.
class CvxAngle
{
public:
    constexpr CvxAngle() noexcept = default;
    constexpr CvxAngle(float fRadians) noexcept
        : m_fRadians(fRadians), m_fDegrees(fRadians * kfRadiansToDegrees)
    {
    }
    // fDegrees times kfDegreesToRadians, shown as fDegrees.
    static constexpr CvxAngle FromDegrees(float fDegrees) noexcept
    {
        CvxAngle angle;
        angle.m_fRadians = fDegrees * kfDegreesToRadians;
        angle.m_fDegrees = fDegrees;
        return angle;
    }

    constexpr operator float() const noexcept { return m_fRadians; }
    constexpr float fRadians() const noexcept { return m_fRadians; }
    constexpr float fDegrees() const noexcept { return m_fDegrees; }

private:
    float m_fRadians = 0.0f;
    float m_fDegrees = 0.0f;
};

} // namespace Quillomere
