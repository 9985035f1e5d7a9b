// The Sound: the listener's gain between the two ellipsoids, the pan in the listener's view, the sound data
// of its source, properties, renumbering and copies.
#include "VRMLNodes/tests/anim/anim_fixture.h"

#include "VRMLNodes/audioclip.h"
#include "VRMLNodes/sound.h"
#include "VRMLNodes/vrmlcamera.h"

#include "Core/model/renumber.h"

#include <cmath>
#include <vector>

namespace Quillomere::Test
{
namespace
{

using S = CvxAttrVRMLSound;

// Places a sound and a listener in a world and compares the answers of Gain, Pan and SoundData
// with values worked out by hand. SetUp makes the clip that serves as the source and the camera
// that serves as the listener; each test makes its own sound with NewSound, changes it through
// Set, moves the camera with Listen and then asks. Nothing is played and no frame is stepped: the
// answers follow directly from the properties set before the call. The tables reuse one sound and
// one camera for all their cases, so each case must set everything it depends on.
class Sound : public AnimTest
{
protected:
    void SetUp() override
    {
        // Has to run first, since the entities below are hung under the root of m_pWorld.
        AnimTest::SetUp();
        auto* pClipEntity = new CvxEntity(m_pWorld->pentRoot());
        m_pClip = new CvxAttrVRMLAudioClip(pClipEntity);
        const int16_t a[2] = {1, 2};
        // Two samples are enough: the tests need a source that has sound data, not its content.
        // With a source that has none, Gain and Pan are expected to be 0.
        m_pClip->WriteSamples(nullptr, CvxAttrVRMLAudioClip::evxMono16, 22050, a, 2, nullptr);
        m_pClipEntity = pClipEntity;
        m_pListener = new CvxAttrVRMLCamera(new CvxEntity(m_pWorld->pentRoot()));
    }

    // The sound of the test's example: at the origin, facing +Z, inner 1/1, outer 10/10, intensity 0.8,
    // playing the clip.
    S* NewSound()
    {
        // Location, direction and spatialize are not set here, so the tests rely on their
        // defaults: the origin, +Z and on.
        S* pSound = new S(new CvxEntity(m_pWorld->pentRoot()));
        Set(pSound, S::kPropMinBack, CvxPropertyValueFloat(1.0f));
        Set(pSound, S::kPropMinFront, CvxPropertyValueFloat(1.0f));
        Set(pSound, S::kPropMaxBack, CvxPropertyValueFloat(10.0f));
        Set(pSound, S::kPropMaxFront, CvxPropertyValueFloat(10.0f));
        Set(pSound, S::kPropIntensity, CvxPropertyValueFloat(0.8f));
        // The source is named by the ID of the clip's entity, not of the clip attribute; SoundData
        // has to find the clip from there.
        Set(pSound, S::kPropSource,
            CvxPropertyValueEntityID(CvxEntityID(m_pWorld->ID(), m_pClipEntity->ID())));
        return pSound;
    }
    static void Set(CvxAttribute* p, int32_t id, const CvxPropertyValue& value)
    {
        const int32_t path[] = {id, 0};
        p->SetPropertyValue(path, value);
    }
    // The listener at the point, looking along -Z and turned by the angle (radians) about +Y.
    void Listen(const CvxVector3D& v, float fTurn = 0.0f)
    {
        const int32_t pathPosition[] = {CvxAttrVRMLCamera::kPropPosition, 0};
        m_pListener->SetPropertyValue(pathPosition, CvxPropertyValueVector3D(v));
        const int32_t pathAxis[] = {CvxAttrVRMLCamera::kPropAxis, 0};
        // Position, axis and angle are all written on each call, so a call without fTurn also
        // takes back an earlier turn.
        m_pListener->SetPropertyValue(pathAxis, CvxPropertyValueVector3D(CvxVector3D(0.0f, 1.0f, 0.0f)));
        const int32_t pathAngle[] = {CvxAttrVRMLCamera::kPropAngle, 0};
        // The camera's angle is in degrees, hence the factor 180/pi: a turn of 1.5707964 becomes
        // 90.
        m_pListener->SetPropertyValue(pathAngle, CvxPropertyValueFloat(fTurn * 57.295776f));
    }

    CvxEntity* m_pClipEntity = nullptr;
    CvxAttrVRMLAudioClip* m_pClip = nullptr;
    CvxAttrVRMLCamera* m_pListener = nullptr;
};

TEST_F(Sound, TheGainIsTheIntensityInsideFallsOffLinearlyBetweenAndIsZeroOutside)
{
    struct Case
    {
        CvxVector3D vListener;
        CvxVector3D vLocation;
        float fGain;
    };
    // With inner 1 and outer 10, a listener at 5.5 is halfway: 0.8 * (10 - 5.5) / (10 - 1) = 0.4,
    // and the same at -5.5 as front and back are equal. The last case moves the sound to 10, so a
    // listener at 10.5 is only 0.5 away and hears the full 0.8.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, 0.8f},   {{0.0f, 0.0f, 5.5f}, {0.0f, 0.0f, 0.0f}, 0.4f},
        {{0.0f, 0.0f, 9.99f}, {0.0f, 0.0f, 0.0f}, 0.01f}, {{0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
        {{0.0f, 0.0f, -5.5f}, {0.0f, 0.0f, 0.0f}, 0.4f},  {{0.0f, 0.0f, 10.5f}, {0.0f, 0.0f, 10.0f}, 0.8f},
    };
    S* pSound = NewSound();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Number(c.vListener.z()) + " from " + Number(c.vLocation.z()));
        Set(pSound, S::kPropLocation, CvxPropertyValueVector3D(c.vLocation));
        Listen(c.vListener);
        EXPECT_NEAR(pSound->Gain(m_pListener, nullptr), c.fGain, 1e-6f);
    }
}

TEST_F(Sound, TheEllipsoidsFaceTheDirectionAndTheirFocusSitsAtTheSound)
{
    // Far in front, near behind: 10 ahead and 2 behind along the direction.
    S* pSound = NewSound();
    // Unequal reaches tell front from back: at a distance of 5 the listener is within the 10 ahead
    // but beyond the 2 behind.
    Set(pSound, S::kPropMaxBack, CvxPropertyValueFloat(2.0f));
    struct Case
    {
        CvxVector3D vDirection;
        CvxVector3D vListener;
        bool fHeard;
    };
    // The direction of length 2 must give the same answer as a unit vector would: 5 ahead is
    // heard.
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 5.0f}, true},   {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -5.0f}, false},
        {{1.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, true},   {{1.0f, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}, false},
        {{0.0f, 2.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, true},   {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -5.0f}, true},
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 5.0f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Number(c.vDirection.x()) + " " + Number(c.vDirection.y()) + " " +
                     Number(c.vDirection.z()) + " / " + Number(c.vListener.x()) + " " +
                     Number(c.vListener.y()) + " " + Number(c.vListener.z()));
        Set(pSound, S::kPropDirection, CvxPropertyValueVector3D(c.vDirection));
        Listen(c.vListener);
        // Only heard or not heard matters here; the amount is checked by the test before.
        EXPECT_EQ(pSound->Gain(m_pListener, nullptr) > 0.0f, c.fHeard);
    }
}

TEST_F(Sound, ThePanIsTheHalfTurnsToTheSoundFoldedToTheFront)
{
    struct Case
    {
        const char* pszName;
        CvxVector3D vLocation;
        float fTurn;
        float fPan;
    };
    const float f30 = 0.5235988f;
    // A half turn counts as 1, so a quarter turn to the right is 0.5 and 30 degrees are 30/180 =
    // 0.1666667. A sound behind is mirrored to the front: 150 degrees to the right gives the same
    // pan as 30. A listener turned left by a quarter looks along -X, which puts -Z on its right.
    const Case cases[] = {
        {"straight ahead", {0.0f, 0.0f, -5.0f}, 0.0f, 0.0f},
        {"straight right", {5.0f, 0.0f, 0.0f}, 0.0f, 0.5f},
        {"straight left", {-5.0f, 0.0f, 0.0f}, 0.0f, -0.5f},
        {"straight behind", {0.0f, 0.0f, 5.0f}, 0.0f, 0.0f},
        {"30 degrees right in front", {5.0f * std::sin(f30), 0.0f, -5.0f * std::cos(f30)}, 0.0f, 0.1666667f},
        {"30 degrees right behind", {5.0f * std::sin(f30), 0.0f, 5.0f * std::cos(f30)}, 0.0f, 0.1666667f},
        {"30 degrees left behind", {-5.0f * std::sin(f30), 0.0f, 5.0f * std::cos(f30)}, 0.0f, -0.1666667f},
        {"ahead of a listener turned left a quarter", {-5.0f, 0.0f, 0.0f}, 1.5707964f, 0.0f},
        {"right of a listener turned left a quarter", {0.0f, 0.0f, -5.0f}, 1.5707964f, 0.5f},
    };
    S* pSound = NewSound();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Set(pSound, S::kPropLocation, CvxPropertyValueVector3D(c.vLocation));
        Listen(CvxVector3D(0.0f, 0.0f, 0.0f), c.fTurn);
        EXPECT_NEAR(pSound->Pan(m_pListener, nullptr), c.fPan, 1e-5f);
    }
}

TEST_F(Sound, WithoutSpatialisingListenerOrSoundDataTheAnswersAreFixed)
{
    S* pSound = NewSound();
    Set(pSound, S::kPropLocation, CvxPropertyValueVector3D(CvxVector3D(5.0f, 0.0f, 0.0f)));
    // Far beyond the outer ellipsoid and with the sound slightly to the right, so that the fixed
    // gain of 1 and pan of 0 below cannot come from the geometry.
    Listen(CvxVector3D(0.0f, 0.0f, 50.0f));
    Set(pSound, S::kPropSpatialize, CvxPropertyValueInt(0));
    EXPECT_EQ(pSound->Gain(m_pListener, nullptr), 1.0f);
    EXPECT_EQ(pSound->Pan(m_pListener, nullptr), 0.0f);
    Set(pSound, S::kPropSpatialize, CvxPropertyValueInt(1));
    EXPECT_EQ(pSound->Gain(nullptr, nullptr), 0.0f);
    EXPECT_EQ(pSound->Pan(nullptr, nullptr), 0.0f);
    // A listener that is no camera is none.
    EXPECT_EQ(pSound->Gain(m_pClip, nullptr), 0.0f);
    // The cast yields the clip's interface part, the pointer that SoundData returns.
    EXPECT_EQ(pSound->SoundData(nullptr), static_cast<CvxSoundDataInterface*>(m_pClip));

    // A source without sound data, and none.
    Set(pSound, S::kPropSource,
        CvxPropertyValueEntityID(CvxEntityID(m_pWorld->ID(), m_pListener->Entity()->ID())));
    // The listener's entity exists but carries a camera and no sound data, so the result is null
    // just as for an empty ID.
    EXPECT_EQ(pSound->SoundData(nullptr), nullptr);
    EXPECT_EQ(pSound->Gain(m_pListener, nullptr), 0.0f);
    EXPECT_EQ(pSound->Pan(m_pListener, nullptr), 0.0f);
    Set(pSound, S::kPropSource, CvxPropertyValueEntityID(CvxEntityID()));
    EXPECT_EQ(pSound->SoundData(nullptr), nullptr);
}

TEST_F(Sound, DegenerateEllipsoidsNeverDivideByZero)
{
    struct Case
    {
        const char* pszName;
        float fMinBack, fMinFront, fMaxBack, fMaxFront;
        CvxVector3D vListener;
        float fGain;
    };
    // Equal ellipsoids would make the falloff divide by 1 - 1. Negative distances are taken as 0,
    // so the falloff runs from 0 to 10 and gives 0.8 * 0.95 = 0.76 at 0.5. With a back distance of
    // 0 the ellipsoid has no width and shrinks to a line along the direction: 0.5 ahead lies on
    // it, while a step to the side is outside.
    const Case cases[] = {
        {"no ellipsoids at all", 0, 0, 0, 0, {0.0f, 0.0f, 0.5f}, 0.0f},
        {"on the border of equal ellipsoids: the inner intensity", 1, 1, 1, 1, {0.0f, 0.0f, 1.0f}, 0.8f},
        {"outer smaller than inner, outside both", 0.2f, 0.2f, 0.1f, 0.1f, {0.0f, 0.0f, 0.5f}, 0.0f},
        {"negative distances count as 0", -1, -1, 10, 10, {0.0f, 0.0f, 0.5f}, 0.8f * (1.0f - 0.5f / 10.0f)},
        {"a focus at the end: on the axis inside", 0, 1, 0, 10, {0.0f, 0.0f, 0.5f}, 0.8f},
        {"a focus at the end: off the axis outside", 0, 1, 0, 10, {0.5f, 0.0f, 0.5f}, 0.0f},
    };
    S* pSound = NewSound();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Listen(c.vListener);
        // All four distances are written for every case, so none inherits a size from the case
        // before.
        Set(pSound, S::kPropMinBack, CvxPropertyValueFloat(c.fMinBack));
        Set(pSound, S::kPropMinFront, CvxPropertyValueFloat(c.fMinFront));
        Set(pSound, S::kPropMaxBack, CvxPropertyValueFloat(c.fMaxBack));
        Set(pSound, S::kPropMaxFront, CvxPropertyValueFloat(c.fMaxFront));
        const float fGain = pSound->Gain(m_pListener, nullptr);
        // A division by zero in floats raises no error but shows up as infinity or NaN.
        EXPECT_TRUE(std::isfinite(fGain));
        EXPECT_NEAR(fGain, c.fGain, 1e-6f);
    }
}

TEST_F(Sound, PropertiesReadBackAndACopyNamesTheCopyOfItsSource)
{
    S* pSound = NewSound();
    const auto GetFloat = [&](int32_t id)
    {
        const int32_t path[] = {id, 0};
        CvxPropertyValueFloat value(0.0f);
        pSound->GetPropertyValue(path, &value);
        return value.Float();
    };
    // Exact comparison is right here, as the value is stored and read back without arithmetic.
    EXPECT_EQ(GetFloat(S::kPropIntensity), 0.8f);
    EXPECT_EQ(GetFloat(S::kPropMaxFront), 10.0f);
    EXPECT_EQ(GetFloat(S::kPropPriority), 0.0f);
    const uint32_t uBefore = pSound->LastChange();
    Set(pSound, S::kPropPriority, CvxPropertyValueFloat(0.5f));
    // Only a difference is required; the test does not rely on how the change mark advances.
    EXPECT_NE(pSound->LastChange(), uBefore);
    EXPECT_EQ(GetFloat(S::kPropPriority), 0.5f);

    CvxRenumber renumber;
    auto* pCopy = static_cast<S*>(pSound->Duplicate(renumber));
    // The copy still names the original clip entity until Renumber replaces that ID by the 777
    // entered here.
    renumber.AddAttributeID(m_pClipEntity->ID(), 777);
    pCopy->Renumber(renumber);
    const int32_t path[] = {S::kPropSource, 0};
    // The braces matter: with round brackets this line would declare a function.
    CvxPropertyValueEntityID value{CvxEntityID()};
    pCopy->GetPropertyValue(path, &value);
    EXPECT_EQ(value.EntityID().ID(), 777);
    const int32_t pathIntensity[] = {S::kPropIntensity, 0};
    CvxPropertyValueFloat intensity(0.0f);
    pCopy->GetPropertyValue(pathIntensity, &intensity);
    EXPECT_EQ(intensity.Float(), 0.8f);
    // The copy was never linked to an entity, so the test deletes it itself.
    delete pCopy;
}

} // namespace
} // namespace Quillomere::Test
