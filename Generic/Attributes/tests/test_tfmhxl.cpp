// Tests of the script functions of the transform, camera and navigation interfaces, called through an
// executor stack on the module's transform and camera attributes.
#include "Attributes/tests/hxl_stack.h"
#include "Attributes/tests/scene_fixture.h"

#include "Core/model/description.h"
#include "Core/script/tfmhxl.h"

#include <map>
#include <string>

namespace Quillomere::Test
{
namespace
{

// A navigation speed, for the two navigation functions (no attribute of this module implements them).
class CvxTestNavInfo : public TvxAttribute<CvxTestNavInfo, CvxNavInfoInterface>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];

    explicit CvxTestNavInfo(CvxEntity* pEntity) : TvxAttribute(pEntity) { LinkToEntity(); }
    CvxTestNavInfo(const CvxTestNavInfo&) = default;

    float Speed(CvxContextInterface*) override { return m_fSpeed; }
    void SetSpeed(float fSpeed, CvxContextInterface*) override { m_fSpeed = fSpeed; }

    float m_fSpeed = 1.5f;
};

constexpr SvxPropertyEntry kNavInfoProperties[] = {kPropertyName};
const SvxAttributeTable CvxTestNavInfo::kTable{"Attributes/SceneTest/NavInfo", "TestNavInfo", "TestNavInfo",
                                               kNavInfoProperties};
const SvxImplementorEntry CvxTestNavInfo::kImplementors[1] = {{"AttrInterfaces/SceneTest/NavInfo"}};

std::vector<SvxHxlTable> Tables()
{
    return {{"LocalTfm", LocalTfmInterfaceHxlFunctions()},
            {"GlobalTfm", GlobalTfmInterfaceHxlFunctions()},
            {"TextureTfm", TextureTfmInterfaceHxlFunctions()},
            {"Camera", CameraInterfaceHxlFunctions()},
            {"NavInfo", NavInfoInterfaceHxlFunctions()}};
}

class TransformScripts : public TvxHxlScriptTest<SceneTest>
{
protected:
    static void SetUpTestSuite() { CvxTestNavInfo::RegisterDescription(); }
    static void TearDownTestSuite() { CvxTestNavInfo::RemoveDescription(); }

    void Call(const char* pszName, const CvxAttribute* pAttribute,
              const std::function<void(CvxScriptStack&)>& push = nullptr)
    {
        CallIn(Tables(), pszName, pAttribute, push);
    }
};

TEST_F(TransformScripts, TablesMatchTheInterfaceDescriptions)
{
    for (const SvxHxlTable& table : Tables())
    {
        const std::string strPath = std::string("Interfaces/") + table.pszKind;
        auto* pDescription =
            dynamic_cast<CvxInterfaceDescription*>(CvxCore::Registry().Find(CvxString(strPath.c_str())));
        ASSERT_NE(pDescription, nullptr) << strPath;
        std::vector<std::string> aMethods;
        for (CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties(); it.This() != nullptr;
             it.Next())
            if (auto* pMethod = dynamic_cast<CvxAttributeMethod*>(it.This()))
                aMethods.push_back(pMethod->strHXLName().Latin1());
        std::vector<std::string> aFunctions;
        for (const SvxHxlFunction& f : table.functions)
        {
            aFunctions.push_back(f.pszName);
            const CvxSignature signature{CvxString(f.pszSignature)};
            EXPECT_TRUE(signature.IsFunction()) << f.pszName;
            EXPECT_EQ(std::string(f.pszSignature).substr(0, 2), "(T") << f.pszName;
        }
        EXPECT_EQ(aFunctions, aMethods) << strPath;
    }
}

TEST_F(TransformScripts, TransformsApplyInPlaceAndGiveTheReferenceBack)
{
    CvxAttrPos* pPos = new CvxAttrPos(m_pEntity);
    pPos->SetPosition(CvxVector3D(1.0f, 2.0f, 3.0f));
    CvxAttrScale* pScale = new CvxAttrScale(m_pEntity);
    pScale->SetFactors(CvxVector3D(2.0f, 2.0f, 2.0f));
    CvxAttrTexTransform2D* pTex = new CvxAttrTexTransform2D(m_pEntity);
    SetFloat(*pTex, {CvxAttrTexTransform2D::kPropTranslateX}, 0.5f);
    struct
    {
        const char* pszName;
        CvxAttribute* pAttribute;
        CvxMatrix mExpected;
    } const aCases[] = {
        {"GlobalTfmInterface@TransformToParent", pPos, CvxMatrix(CvxVector3D(1.0f, 2.0f, 3.0f))},
        {"GlobalTfmInterface@TransformFromParent", pPos, CvxMatrix(CvxVector3D(-1.0f, -2.0f, -3.0f))},
        {"LocalTfmInterface@TransformToParent", pScale, CvxMatrix(2.0f, 2.0f, 2.0f)},
        {"LocalTfmInterface@TransformFromParent", pScale, CvxMatrix(0.5f, 0.5f, 0.5f)},
        {"TextureTfmInterface@TransformToParent", pTex, CvxMatrix(CvxVector3D(0.5f, 0.0f, 0.0f))},
        {"TextureTfmInterface@TransformFromParent", pTex, CvxMatrix(CvxVector3D(-0.5f, 0.0f, 0.0f))},
    };
    for (const auto& c : aCases)
    {
        CvxObjectHandleBase hMatrix(new CvxObjectMatrix());
        const uint32_t uReference = m_pStack->Slot(hMatrix);
        Call(c.pszName, c.pAttribute, [&](CvxScriptStack& s) { s.Reference(uReference); });
        ASSERT_EQ(ResultBytes(), 4u) << c.pszName;
        EXPECT_EQ(m_pStack->State().PopReference(), uReference) << c.pszName;
        EXPECT_TRUE(MatrixNear(*dynamic_cast<CvxObjectMatrix*>(hMatrix.GetPointer()), c.mExpected))
            << c.pszName;
    }
}

TEST_F(TransformScripts, TransformOfAZeroHandleLeavesNothingToTransform)
{
    CvxAttrPos* pPos = new CvxAttrPos(m_pEntity);
    const uint32_t uReference = m_pStack->Slot(CvxObjectHandleBase());
    Call("GlobalTfmInterface@TransformToParent", pPos, [&](CvxScriptStack& s) { s.Reference(uReference); });
    ASSERT_EQ(ResultBytes(), 4u);
    EXPECT_EQ(m_pStack->State().PopReference(), uReference);
    EXPECT_EQ(m_pStack->SlotHandle(0), 0);
}

TEST_F(TransformScripts, MissingAttributeOrInterfaceIsError11)
{
    CvxAttrPos* pPos = new CvxAttrPos(m_pEntity);
    CvxAttrCamera* pCamera = new CvxAttrCamera(m_pEntity);
    struct
    {
        const char* pszName;
        CvxAttribute* pAttribute;
        const char* pszFile;
    } const aCases[] = {
        {"GlobalTfmInterface@TransformToParent", nullptr, "iftransform"},
        {"LocalTfmInterface@TransformFromParent", pPos, "iftransform"}, // a position is no local transform
        {"CameraInterface@NearClip", pPos, "ifcamera"},
        {"CameraInterface@MatrixNormalize", nullptr, "ifcamera"},
        {"NavInfoInterface@Speed", pCamera, "ifnavinfo"},
    };
    for (const auto& c : aCases)
    {
        const uint32_t uReference = m_pStack->Slot(CvxObjectHandleBase(new CvxObjectMatrix()));
        const SvxRunTimeError error = RunTimeErrorOf(
            [&]
            {
                Call(c.pszName, c.pAttribute,
                     [&](CvxScriptStack& s)
                     {
                         if (std::string(c.pszName).find("Tfm") != std::string::npos)
                             s.Reference(uReference);
                         else if (std::string(c.pszName).find("Normalize") != std::string::npos)
                             s.Float(1.0f);
                     });
            });
        EXPECT_EQ(error.iCode, evxExecNoAttribute) << c.pszName;
        EXPECT_EQ(error.strFile, c.pszFile) << c.pszName;
        // The arguments are taken and nothing is pushed.
        EXPECT_EQ(ResultBytes(), 0u) << c.pszName;
    }
}

TEST_F(TransformScripts, CameraMatricesAreNewValuesEveryCall)
{
    CvxAttrCamera* pCamera = new CvxAttrCamera(m_pEntity);
    Call("CameraInterface@MatrixNormalize", pCamera, [](CvxScriptStack& s) { s.Float(2.0f); });
    const CvxObjectHandleBase h1 = ResultHandle();
    Call("CameraInterface@MatrixNormalize", pCamera, [](CvxScriptStack& s) { s.Float(2.0f); });
    const CvxObjectHandleBase h2 = ResultHandle();
    EXPECT_NE(h1.Get(), h2.Get());
    EXPECT_TRUE(MatrixNear(*dynamic_cast<CvxObjectMatrix*>(h1.GetPointer()),
                           pCamera->MatrixNormalize(2.0f, nullptr)));

    Call("CameraInterface@MatrixProjection", pCamera, [](CvxScriptStack& s) { s.Float(1.0f); });
    EXPECT_EQ(ResultMatrix().Element(0, 0), 2.0f);
    SetFloat(*pCamera, {CvxAttrCamera::kPropPan}, 30.0f);
    for (const char* pszName : {"CameraInterface@MatrixViewLeft", "CameraInterface@MatrixViewRight",
                                "CameraInterface@InverseViewLeft", "CameraInterface@InverseViewRight"})
    {
        Call(pszName, pCamera);
        const CvxMatrix m = ResultMatrix();
        const CvxMatrix mExpected = std::string(pszName).find("Inverse") != std::string::npos
                                        ? pCamera->InverseViewLeft(nullptr)
                                        : pCamera->MatrixViewLeft(nullptr);
        EXPECT_TRUE(MatrixNear(m, mExpected)) << pszName;
    }
}

TEST_F(TransformScripts, CameraValues)
{
    CvxAttrCamera* pCamera = new CvxAttrCamera(m_pEntity);
    SetFloat(*pCamera, {CvxAttrCamera::kPropFocusFieldDepth}, 4.0f);
    SetFloat(*pCamera, {CvxAttrCamera::kPropFlarePosition}, 6.0f);
    SetFloat(*pCamera, {CvxAttrCamera::kPropSeparation}, 0.1f);
    SetInt(*pCamera, {CvxAttrCamera::kPropProjection}, 1);
    SetString(*pCamera, {CvxAttrCamera::kPropDescription}, "Harbour");
    const std::map<std::string, float> floats = {
        {"CameraInterface@NearClip", 0.125f},        {"CameraInterface@FarClip", 1000.0f},
        {"CameraInterface@FocusDepth", 1.0e30f},     {"CameraInterface@FocusFieldDepth", 4.0f},
        {"CameraInterface@ExposureTime", 0.0f},      {"CameraInterface@LensFlareGrowth", 2.0f},
        {"CameraInterface@LensFlarePosition", 6.0f}, {"CameraInterface@LensFlareAttenuation", 0.0f},
    };
    for (const auto& [strName, f] : floats)
    {
        Call(strName.c_str(), pCamera);
        EXPECT_EQ(ResultFloat(), f) << strName;
    }
    const std::map<std::string, int32_t> ints = {{"CameraInterface@IsStereo", 1},
                                                 {"CameraInterface@ProjectionMode", 1},
                                                 {"CameraInterface@Transition", 0}};
    for (const auto& [strName, i] : ints)
    {
        Call(strName.c_str(), pCamera);
        EXPECT_EQ(ResultInt(), i) << strName;
    }

    Call("CameraInterface@HUD", pCamera);
    ASSERT_EQ(ResultBytes(), 8u);
    EXPECT_TRUE(m_pStack->State().PopEntityID().IsNull());

    Call("CameraInterface@Description", pCamera);
    const CvxObjectHandleBase h = ResultHandle();
    const auto* pString = dynamic_cast<const CvxObjectString*>(h.GetPointer());
    ASSERT_NE(pString, nullptr);
    EXPECT_EQ(pString->Latin1(), "Harbour");
    // A copy: changing the camera afterwards leaves the value as it was.
    SetString(*pCamera, {CvxAttrCamera::kPropDescription}, "Elsewhere");
    EXPECT_EQ(pString->Latin1(), "Harbour");
}

TEST_F(TransformScripts, NavigationSpeed)
{
    CvxTestNavInfo* pNavInfo = new CvxTestNavInfo(m_pEntity);
    Call("NavInfoInterface@SetSpeed", pNavInfo, [](CvxScriptStack& s) { s.Float(4.25f); });
    EXPECT_EQ(ResultBytes(), 0u);
    EXPECT_EQ(pNavInfo->m_fSpeed, 4.25f);
    Call("NavInfoInterface@Speed", pNavInfo);
    EXPECT_EQ(ResultFloat(), 4.25f);
}

} // namespace
} // namespace Quillomere::Test
