// Tests of the module's angle properties, held in radians and shown in degrees: every whole degree and a
// sample of other floats read back as the very bits written, for every degree property, while the radians
// the system computes with stay the single-precision product; angles given in radians show them in degrees;
// and every float property of every description reads back what was written.
#include "Attributes/tests/scene_fixture.h"

#include "Core/model/description.h"
#include "Core/model/renumber.h"

#include <bit>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace Quillomere::Test
{
namespace
{

using Cam = CvxAttrCamera;

// One degree property: its name, how to make an attribute that has it, its ID, and the radians it is held
// as.
struct SvxDegreeProperty
{
    const char* pszName;
    std::function<CvxAttribute*(CvxEntity*)> fnCreate;
    int32_t id;
    std::function<float(CvxAttribute&)> fnRadians;
};

template <class A>
CvxAttribute* Make(CvxEntity* pEntity)
{
    return new A(pEntity);
}

template <class A, class F>
std::function<float(CvxAttribute&)> RadiansOf(F fn)
{
    return [fn](CvxAttribute& a) { return fn(static_cast<A&>(a)); };
}

const std::vector<SvxDegreeProperty>& DegreeProperties()
{
    constexpr int32_t d = Cam::kInitialOffset;
    static const std::vector<SvxDegreeProperty> a = {
        {"Orientation.Angle", Make<CvxAttrOrient>, CvxAttrOrient::kPropAngle,
         RadiansOf<CvxAttrOrient>([](CvxAttrOrient& o) { return o.fAngle(); })},
        {"TexTransform2D.Angle", Make<CvxAttrTexTransform2D>, CvxAttrTexTransform2D::kPropAngle,
         RadiansOf<CvxAttrTexTransform2D>([](CvxAttrTexTransform2D& t) { return t.fAngle(); })},
        {"SpotLight.BeamWidth", Make<CvxAttrLightSpot>, 12,
         RadiansOf<CvxAttrLightSpot>([](CvxAttrLightSpot& s) { return s.BeamWidth(nullptr); })},
        {"SpotLight.CutoffAngle", Make<CvxAttrLightSpot>, 13,
         RadiansOf<CvxAttrLightSpot>([](CvxAttrLightSpot& s) { return s.CutoffAngle(nullptr); })},
        {"Camera.Pan", Make<Cam>, Cam::kPropPan, RadiansOf<Cam>([](Cam& c) { return c.Current().fPan; })},
        {"Camera.Elevation", Make<Cam>, Cam::kPropElevation,
         RadiansOf<Cam>([](Cam& c) { return c.Current().fElevation; })},
        {"Camera.Tilt", Make<Cam>, Cam::kPropTilt, RadiansOf<Cam>([](Cam& c) { return c.Current().fTilt; })},
        {"Camera.Stereo.Convergence", Make<Cam>, Cam::kPropConvergence,
         RadiansOf<Cam>([](Cam& c) { return c.Current().fConvergence; })},
        {"Camera.Initial.Pan", Make<Cam>, Cam::kPropPan + d,
         RadiansOf<Cam>([](Cam& c) { return c.Initial().fPan; })},
        {"Camera.Initial.Elevation", Make<Cam>, Cam::kPropElevation + d,
         RadiansOf<Cam>([](Cam& c) { return c.Initial().fElevation; })},
        {"Camera.Initial.Tilt", Make<Cam>, Cam::kPropTilt + d,
         RadiansOf<Cam>([](Cam& c) { return c.Initial().fTilt; })},
        {"Camera.Initial.Stereo.Convergence", Make<Cam>, Cam::kPropConvergence + d,
         RadiansOf<Cam>([](Cam& c) { return c.Initial().fConvergence; })},
    };
    return a;
}

// Every whole degree of a turn, then floats that are not whole: fractions, tiny and huge values, the
// smallest denormal, both zeros, and the limits of the type.
std::vector<float> SampleDegrees()
{
    std::vector<float> af;
    for (int32_t i = 0; i <= 360; ++i)
        af.push_back(static_cast<float>(i));
    for (float f :
         {-0.0f, -1.0f, -90.0f, -179.5f, 0.1f, 0.3f, 22.5f, 33.333332f, 89.99999f, 1.0e-7f, 1.0e-30f, 1.0e9f,
          -7.5e12f, 720.25f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
          std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()})
        af.push_back(f);
    return af;
}

class AnglesTest : public SceneTest
{
};

TEST_F(AnglesTest, EveryDegreePropertyReadsBackTheBitsWrittenAndHoldsTheRadiansProduct)
{
    const std::vector<float> afDegrees = SampleDegrees();
    ASSERT_EQ(afDegrees.size(), 361u + 18u);
    for (const SvxDegreeProperty& p : DegreeProperties())
    {
        CvxAttribute* pAttribute = p.fnCreate(m_pEntity);
        int32_t cDrifted = 0;
        for (const float fDegrees : afDegrees)
        {
            SetFloat(*pAttribute, {p.id}, fDegrees);
            const float fRead = GetFloat(*pAttribute, {p.id});
            if (std::bit_cast<uint32_t>(fRead) != std::bit_cast<uint32_t>(fDegrees))
                ++cDrifted;
            EXPECT_EQ(std::bit_cast<uint32_t>(p.fnRadians(*pAttribute)),
                      std::bit_cast<uint32_t>(fDegrees * kfDegreesToRadians))
                << p.pszName << " " << fDegrees;
            // Writing back what was read (a save followed by a load) changes neither.
            SetFloat(*pAttribute, {p.id}, fRead);
            EXPECT_EQ(std::bit_cast<uint32_t>(GetFloat(*pAttribute, {p.id})), std::bit_cast<uint32_t>(fRead))
                << p.pszName << " " << fDegrees;
        }
        EXPECT_EQ(cDrifted, 0) << p.pszName;
    }
}

TEST_F(AnglesTest, ANotANumberKeepsItsBits)
{
    const float fNaN = std::bit_cast<float>(0x7FC01234u);
    for (const SvxDegreeProperty& p : DegreeProperties())
    {
        CvxAttribute* pAttribute = p.fnCreate(m_pEntity);
        SetFloat(*pAttribute, {p.id}, fNaN);
        EXPECT_EQ(std::bit_cast<uint32_t>(GetFloat(*pAttribute, {p.id})), 0x7FC01234u) << p.pszName;
    }
}

TEST_F(AnglesTest, TheFactorsThemselvesWouldDriftMostWholeDegrees)
{
    // Why the degrees written are kept: converting them there and back changes most of them.
    int32_t cChanged = 0;
    for (int32_t i = 0; i <= 360; ++i)
    {
        const float f = static_cast<float>(i);
        if ((f * kfDegreesToRadians) * kfRadiansToDegrees != f)
            ++cChanged;
    }
    EXPECT_EQ(cChanged, 262);
}

TEST_F(AnglesTest, AnAngleGivenInRadiansShowsThemInDegrees)
{
    // Defaults, writes through interfaces and computed angles have no degrees of their own: they show the
    // radians times the factor, and a kept degree value does not outlive a change of the radians.
    auto* pSpot = new CvxAttrLightSpot(m_pEntity);
    EXPECT_EQ(GetFloat(*pSpot, {13}), 0.7853982f * kfRadiansToDegrees);
    EXPECT_EQ(GetFloat(*pSpot, {12}), 1.0f * kfRadiansToDegrees);

    auto* pOrient = new CvxAttrOrient(m_pEntity);
    SetFloat(*pOrient, {CvxAttrOrient::kPropAngle}, 1.0f);
    pOrient->SetAxisAngle(CvxVector3D(0.0f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(GetFloat(*pOrient, {CvxAttrOrient::kPropAngle}), 0.5f * kfRadiansToDegrees);
    SetFloat(*pOrient, {CvxAttrOrient::kPropAngle}, 1.0f);
    SetMatrix(*pOrient, {CvxAttrOrient::kPropMatrix}, CvxMatrix(0.25f, CvxVector3D(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(GetFloat(*pOrient, {CvxAttrOrient::kPropAngle}), pOrient->fAngle() * kfRadiansToDegrees);

    auto* pCamera = new Cam(m_pEntity);
    SetFloat(*pCamera, {Cam::kPropPan}, 1.0f);
    SetVector(*pCamera, {Cam::kPropViewDirection}, CvxVector3D(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(GetFloat(*pCamera, {Cam::kPropPan}), pCamera->Current().fPan * kfRadiansToDegrees);
}

TEST_F(AnglesTest, CopiesAndTheInitialRecordKeepTheDegreesWritten)
{
    auto* pCamera = new Cam(m_pEntity);
    SetFloat(*pCamera, {Cam::kPropPan + Cam::kInitialOffset}, 1.0f);
    SetFloat(*pCamera, {Cam::kPropConvergence + Cam::kInitialOffset}, 7.0f);
    pCamera->Initialize();
    EXPECT_EQ(GetFloat(*pCamera, {Cam::kPropPan}), 1.0f);
    EXPECT_EQ(GetFloat(*pCamera, {Cam::kPropConvergence}), 7.0f);

    auto* pSpot = new CvxAttrLightSpot(m_pEntity);
    SetFloat(*pSpot, {13}, 1.0f);
    CvxRenumber renumber;
    std::unique_ptr<CvxAttribute> pCopy(pSpot->Duplicate(renumber));
    EXPECT_EQ(GetFloat(*pCopy, {13}), 1.0f);
}

// The float properties of a description (arrays aside), with their ID paths (a group adds no ID).
void FloatPaths(const CvxAttributeProperty& p, std::vector<std::pair<std::string, int32_t>>& out)
{
    if (p.IsGroup())
    {
        for (CvxChildIterator<CvxAttributeProperty> it = p.Properties(); it.This() != nullptr; it.Next())
            FloatPaths(*it.This(), out);
    }
    else if (p.BaseType() == evxPropFloat && !p.IsArray() && !p.IsReadOnly())
        out.emplace_back(p.Name().UTF8(), p.ID());
}

TEST_F(AnglesTest, EveryFloatPropertyOfTheModuleReadsBackWhatWasWritten)
{
    // Positive values, as Aspect and Zoom take only those; whatever a property converts between, a value
    // written is the value read.
    const float afValues[] = {0.1f, 1.0f, 3.0f, 57.29578f, 0.99999994f, 1234.5677f};
    int32_t cProperties = 0;
    for (int32_t id = 0; id < CvxDescription::NextID(); ++id)
    {
        CvxDescription* pDescription = CvxDescription::TranslateID(id);
        if (pDescription == nullptr || pDescription->pmodOwner() != CvxModuleAttributes::pSingleton())
            continue;
        std::unique_ptr<CvxAttributeComponent> pComponent;
        CvxAttributeComponent* p = nullptr;
        if (auto* pAttributes = dynamic_cast<CvxAttributeDescription*>(pDescription))
            p = pAttributes->Create(m_pEntity);
        else if (auto* pComponents = dynamic_cast<CvxAttributeComponentDescription*>(pDescription))
            pComponent.reset(p = pComponents->Create());
        if (p == nullptr)
            continue;
        std::vector<std::pair<std::string, int32_t>> aPaths;
        for (CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties(); it.This() != nullptr;
             it.Next())
            FloatPaths(*it.This(), aPaths);
        for (const auto& [strName, idProperty] : aPaths)
        {
            ++cProperties;
            for (const float f : afValues)
            {
                SetFloat(*p, {idProperty}, f);
                EXPECT_EQ(std::bit_cast<uint32_t>(GetFloat(*p, {idProperty})), std::bit_cast<uint32_t>(f))
                    << pDescription->strTag().UTF8() << "." << strName << " " << f;
            }
        }
    }
    // The camera alone has 42 float properties.
    EXPECT_GT(cProperties, 42);
}

} // namespace
} // namespace Quillomere::Test
