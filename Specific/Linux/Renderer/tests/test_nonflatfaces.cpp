// Tests of face sets whose quads are not flat, drawn by the software renderer and read back as pictures: the
// quads around a pole of a generated sphere, whose corners at the pole lie at different distances along its
// axis, are drawn whole and lit from the side the eye sees, in the order of a sphere's first band and of its
// last.
#include "Renderer/tests/fixtures/small_scenes.h"

#include <cmath>

namespace Quillomere::Test
{
namespace
{

constexpr float kPi = 3.14159265f;
constexpr int32_t kSegments = 8;

// The quads of a sphere's first band around its pole, as a sphere generated with a radius that wobbles
// around its axis has them: each segment's pole corner at its own radius, so that the two pole corners of a
// quad lie apart along the axis. The axis is tilted from the view by fTilt and the nominal pole lies on the
// view axis 1.2 in front of the eye, so that the pole corners project a little apart at the picture's centre.
// The quads are two-sided, counter-clockwise seen from outside, with the sphere's normals; in a first band
// they start at a pole corner, in a last band at a corner away from the pole, so that their first three
// points make a triangle standing across the surface.
enum class EvxBand
{
    first,
    last
};

void PoleCap(CvxSmallSceneWorld& world, float fTilt, EvxBand band)
{
    CvxEntity* pMaterial = world.Material(CvxColor(0.2f, 0.9f, 0.7f), SmallScenes::kNoSpecular);
    CvxEntity* pShape = new CvxEntity(world.Root(), CvxString("shape"));
    (new CvxTestMaterialTable(pShape))->aEntries = {{pMaterial->EntityID().ID(), -1}};
    auto* pGeometry = new CvxTestGeometry(new CvxEntity(pShape, CvxString("geometry")));
    const CvxVector3D vecAxis(std::sin(fTilt), 0.0f, std::cos(fTilt));
    const CvxVector3D vecAcross(std::cos(fTilt), 0.0f, -std::sin(fTilt)), vecUp(0.0f, 1.0f, 0.0f);
    const CvxVector3D vecCentre = CvxVector3D(0.0f, 0.0f, -1.2f) - vecAxis;
    const float fBand = kPi / 8.0f;
    for (int32_t k = 0; k < kSegments; ++k)
    {
        const float u = 2.0f * kPi * float(k) / float(kSegments);
        const float r = 1.0f + 0.05f * std::sin(5.0f * u + 0.3f);
        const CvxVector3D vecRing =
            (vecAcross * std::cos(u) + vecUp * std::sin(u)) * std::sin(fBand) + vecAxis * std::cos(fBand);
        for (const CvxVector3D& vecDirection : {vecAxis, vecRing})
        {
            const CvxVector3D vecPoint = vecCentre + vecDirection * r;
            pGeometry->AddVertex(vecPoint.x(), vecPoint.y(), vecPoint.z());
            pGeometry->avecNormals[pGeometry->avecNormals.Count()] = vecDirection;
        }
    }
    for (int32_t k = 0; k < kSegments; ++k)
    {
        const int32_t iPole = 2 * k, iNextPole = 2 * ((k + 1) % kSegments);
        const std::vector<int32_t> ai =
            band == EvxBand::first ? std::vector<int32_t>{iPole, iPole + 1, iNextPole + 1, iNextPole}
                                   : std::vector<int32_t>{iNextPole + 1, iNextPole, iPole, iPole + 1};
        pGeometry->AddFacet(ai, 0, 1, ai);
    }
}

TEST(NonFlatFaces, TheQuadsAroundATiltedPoleCoverThePictureAroundIt)
{
    struct Case
    {
        const char* pszName;
        float fTilt;
        EvxBand band;
    };
    const Case aCases[] = {
        {"first band facing the eye", 0.0f, EvxBand::first},
        {"first band tilted right", 0.5f, EvxBand::first},
        {"first band tilted left", -0.5f, EvxBand::first},
        {"first band tilted far", 0.8f, EvxBand::first},
        {"last band tilted right", 0.5f, EvxBand::last},
        {"last band tilted left", -0.5f, EvxBand::last},
    };
    for (const Case& c : aCases)
    {
        const SvxScenePicture picture =
            DrawScene([&](CvxSmallSceneWorld& world, CvxMultiRenderer&) { PoleCap(world, c.fTilt, c.band); });
        ASSERT_EQ(picture.cWidth, kSmallSceneWidth) << c.pszName;
        // The band spans more than ten pixels around the pole on every side; a quad left out or lit from
        // behind leaves black pixels.
        int32_t cHoles = 0;
        for (int32_t y = kSmallSceneHeight / 2 - 4; y <= kSmallSceneHeight / 2 + 4; ++y)
            for (int32_t x = kSmallSceneWidth / 2 - 4; x <= kSmallSceneWidth / 2 + 4; ++x)
                cHoles += Drawn(picture, x, y) ? 0 : 1;
        EXPECT_EQ(cHoles, 0) << c.pszName;
    }
}

} // namespace
} // namespace Quillomere::Test
