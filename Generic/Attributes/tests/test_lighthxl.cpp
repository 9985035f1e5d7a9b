// Tests of the script functions of the vector field, light, coupler, material, substance and atmosphere
// interfaces, called through an executor stack on the module's lights and atmosphere and on a test attribute
// that serves the material, substance and coupler interfaces.
#include "Attributes/tests/hxl_stack.h"
#include "Attributes/tests/scene_fixture.h"

#include "Core/model/description.h"
#include "Core/model/world.h"
#include "Core/script/lighthxl.h"

#include <map>
#include <string>

namespace Quillomere::Test
{
namespace
{

// Fixed answers for the interfaces no attribute of this module implements (or that another Part's
// attributes do): every value is distinct, so a function that calls the wrong operation is seen.
class CvxTestSurface : public TvxAttribute<CvxTestSurface, CvxMtlReferenceInterface, CvxMtlSurfaceInterface,
                                           CvxMtlMapInterface, CvxSubstanceInterface, CvxCouplerInterface>
{
public:
    static const SvxAttributeTable kTable;
    // One entry for each interface in the base list. The size 5 is repeated at the definition
    // below, so an interface added to the class changes both places.
    static const SvxImplementorEntry kImplementors[5];

    // Linking happens here, so a test only has to construct the surface with an entity before
    // passing it to Call.
    explicit CvxTestSurface(CvxEntity* pEntity) : TvxAttribute(pEntity) { LinkToEntity(); }
    CvxTestSurface(const CvxTestSurface&) = default;

    int32_t NumMaterials(CvxContextInterface*) override { return 3; }
    // The index is part of the answer, so a lost or wrong argument shows up in the result: index 2
    // gives 102.
    int32_t BaseColor(int32_t i, CvxContextInterface*) override { return 100 + i; }
    // The script function turns this number into an entity ID in the attribute's world; index 0
    // gives entity 17 in the Materials test.
    int32_t Material(int32_t i, CvxContextInterface*) override { return 17 + i; }
    // The three "changed" operations use different formulas, so a mix-up among them is visible.
    // Here a stamp of 4 gives 1, and a stamp of 5 or more gives 0.
    int32_t MtlReferenceChanged(int32_t iStamp, CvxContextInterface*) override { return iStamp < 5 ? 1 : 0; }

    int32_t SpecularColor(CvxContextInterface*) override { return 11; }
    int32_t EmissiveColor(CvxContextInterface*) override { return 12; }
    // The float answers are exact binary fractions, so the tests can compare them with EXPECT_EQ
    // instead of a tolerance.
    float Shininess(CvxContextInterface*) override { return 0.5f; }
    float Transparency(CvxContextInterface*) override { return 0.25f; }
    int32_t TransMode(CvxContextInterface*) override { return 13; }
    float AmbientIntensity(CvxContextInterface*) override { return 0.125f; }
    int32_t RenderMode(CvxContextInterface*) override { return 14; }
    int32_t MtlSurfaceChanged(int32_t iStamp, CvxContextInterface*) override { return iStamp + 1; }

    // Returning the surface's own entity gives the tests a known entity ID to expect, while a null
    // return, as from BumpMap, exercises the path to a null ID.
    CvxEntity* ColorMap(CvxContextInterface*) override { return Entity(); }
    CvxEntity* BumpMap(CvxContextInterface*) override { return nullptr; }
    CvxEntity* AlphaMap(CvxContextInterface*) override { return nullptr; }
    CvxEntity* ShinyMap(CvxContextInterface*) override { return nullptr; }
    CvxEntity* ReflectionMap(CvxContextInterface*) override { return Entity(); }
    int32_t IsClampedX(CvxContextInterface*) override { return 21; }
    int32_t IsClampedY(CvxContextInterface*) override { return 22; }
    int32_t IsClampedZ(CvxContextInterface*) override { return 23; }
    int32_t IsFiltered(CvxContextInterface*) override { return 24; }
    int32_t IsModulated(CvxContextInterface*) override { return 25; }
    int32_t MtlMapChanged(int32_t iStamp, CvxContextInterface*) override { return iStamp * 2; }

    float Density(CvxContextInterface*) override { return 1.0f; }
    float Friction(CvxContextInterface*) override { return 2.0f; }
    float Restitution(CvxContextInterface*) override { return 3.0f; }
    float Compressibility(CvxContextInterface*) override { return 4.0f; }
    float Hardness(CvxContextInterface*) override { return 5.0f; }

    // The couple is the position doubled; the result the number of field lists, so that the world's own
    // fields are seen to be passed.
    CvxVector3D GetCouple(const CvxVectorFieldArray& vfaFields, const CvxVector3D* pvecPosition,
                          CvxVector3D* pvecCouple, CvxContextInterface*) override
    {
        // Keeps the address alone: the Coupler test compares it with the address of the world's
        // active fields, and a null value tells it that this method did not run.
        m_pvfaGiven = &vfaFields;
        // Both pointers may be null. Without a position the couple becomes (-1, -1, -1), which
        // differs from the (2, 4, 6) that position (1, 2, 3) yields.
        if (pvecCouple != nullptr)
            *pvecCouple = pvecPosition != nullptr ? *pvecPosition * 2.0f : CvxVector3D(-1.0f, -1.0f, -1.0f);
        // The force is a constant unlike the couple, so a caller that swaps the two outputs fails
        // the test.
        return CvxVector3D(7.0f, 8.0f, 9.0f);
    }

    const CvxVectorFieldArray* m_pvfaGiven = nullptr;
};

// kTable below is initialised from this array, so the array has to be declared first.
constexpr SvxPropertyEntry kSurfaceProperties[] = {kPropertyName};
const SvxAttributeTable CvxTestSurface::kTable{"Attributes/SceneTest/Surface", "TestSurface", "TestSurface",
                                               kSurfaceProperties};
// The entries stand in the same order as the interfaces in the base list of the class; keep the
// two in step.
const SvxImplementorEntry CvxTestSurface::kImplementors[5] = {
    {"AttrInterfaces/SceneTest/Surface/MtlReference"},
    {"AttrInterfaces/SceneTest/Surface/MtlSurface"},
    {"AttrInterfaces/SceneTest/Surface/MtlMap"},
    {"AttrInterfaces/SceneTest/Surface/Substance"},
    {"AttrInterfaces/SceneTest/Surface/Coupler"}};

// Pairs each function table with the interface kind from which TablesMatchTheInterfaceDescriptions
// builds its names. Call looks functions up in the same list, so an interface missing here can
// neither be called nor checked by these tests.
std::vector<SvxHxlTable> Tables()
{
    return {{"VectorField", VectorFieldInterfaceHxlFunctions()},
            {"Light", LightInterfaceHxlFunctions()},
            {"Coupler", CouplerInterfaceHxlFunctions()},
            {"MtlReference", MtlReferenceInterfaceHxlFunctions()},
            {"MtlSurface", MtlSurfaceInterfaceHxlFunctions()},
            {"MtlMap", MtlMapInterfaceHxlFunctions()},
            {"Substance", SubstanceInterfaceHxlFunctions()},
            {"Atmosphere", AtmosphereInterfaceHxlFunctions()}};
}

class LightScripts : public TvxHxlScriptTest<SceneTest>
{
protected:
    // GoogleTest runs this once before the first test of the suite, so the description of
    // CvxTestSurface is registered before any test constructs one; the counterpart below removes
    // it after the last test.
    static void SetUpTestSuite() { CvxTestSurface::RegisterDescription(); }
    static void TearDownTestSuite() { CvxTestSurface::RemoveDescription(); }

    // Runs one script function by its full name on the given attribute, which may be null to test
    // the error path. The push callback supplies the arguments that follow the attribute; leave it
    // out for functions that take none. The outcome is then read through the Result helpers.
    void Call(const char* pszName, const CvxAttribute* pAttribute,
              const std::function<void(CvxScriptStack&)>& push = nullptr)
    {
        CallIn(Tables(), pszName, pAttribute, push);
    }
};

TEST_F(LightScripts, TablesMatchTheInterfaceDescriptions)
{
    for (const SvxHxlTable& table : Tables())
    {
        const std::string strPath = std::string("Interfaces/") + table.pszKind;
        // For the kind "Light" the path is "Interfaces/Light" and the prefix "LightInterface@".
        const std::string strPrefix = std::string(table.pszKind) + "Interface@";
        auto* pDescription =
            dynamic_cast<CvxInterfaceDescription*>(CvxCore::Registry().Find(CvxString(strPath.c_str())));
        // A fatal assertion, because the loop below dereferences the description.
        ASSERT_NE(pDescription, nullptr) << strPath;
        // The light's description also lists the vector field's methods; those name the other table.
        std::vector<std::string> aMethods;
        // Walks the properties in description order and keeps the methods whose script name starts
        // with this table's prefix; rfind with position 0 matches at the start of the string and
        // nowhere else.
        for (CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties(); it.This() != nullptr;
             it.Next())
            if (auto* pMethod = dynamic_cast<CvxAttributeMethod*>(it.This()))
                if (pMethod->strHXLName().Latin1().rfind(strPrefix, 0) == 0)
                    aMethods.push_back(pMethod->strHXLName().Latin1());
        std::vector<std::string> aFunctions;
        for (const SvxHxlFunction& f : table.functions)
        {
            aFunctions.push_back(f.pszName);
            // Each signature string must also parse as a function signature, which comparing names
            // alone would not reveal.
            EXPECT_TRUE(CvxSignature(CvxString(f.pszSignature)).IsFunction()) << f.pszName;
        }
        // Comparing whole vectors checks order and count as well as names, so a missing, extra or
        // swapped function fails.
        EXPECT_EQ(aFunctions, aMethods) << strPath;
    }
}

TEST_F(LightScripts, LightColoursAreNewOpaqueValues)
{
    CvxAttrLightPoint* pLight = new CvxAttrLightPoint(m_pEntity);
    // The alpha of 0.5 is deliberate input: the results below must come back with alpha 1.
    SetColor(*pLight, {5}, CvxTransparentColor(0.5f, 0.25f, 1.0f, 0.5f));
    // Property 6 scales the diffuse and specular colours and property 7 the ambient one. Red 0.5
    // becomes 0.5 * 2 = 1 and 0.5 * 0.5 = 0.25; blue 1 becomes 2, so results above 1 are not
    // clamped.
    SetFloat(*pLight, {6}, 2.0f);
    SetFloat(*pLight, {7}, 0.5f);
    struct
    {
        const char* pszName;
        CvxColor clr;
    } const aCases[] = {{"LightInterface@DiffuseColor", {1.0f, 0.5f, 2.0f}},
                        {"LightInterface@SpecularColor", {1.0f, 0.5f, 2.0f}},
                        {"LightInterface@AmbientColor", {0.25f, 0.125f, 0.5f}}};
    for (const auto& c : aCases)
    {
        Call(c.pszName, pLight);
        const CvxTransparentColor clr = ResultColor();
        EXPECT_EQ(clr.Red(), c.clr.Red()) << c.pszName;
        EXPECT_EQ(clr.Green(), c.clr.Green()) << c.pszName;
        EXPECT_EQ(clr.Blue(), c.clr.Blue()) << c.pszName;
        EXPECT_EQ(clr.Alpha(), 1.0f) << c.pszName;
    }
}

TEST_F(LightScripts, LightPlacement)
{
    CvxAttrLightSpot* pSpot = new CvxAttrLightSpot(m_pEntity);
    SetVector(*pSpot, {8}, CvxVector3D(1.0f, 2.0f, 3.0f));
    SetVector(*pSpot, {11}, CvxVector3D(0.0f, -1.0f, 0.0f));
    // A nested property, which comes back as the middle element of the attenuation array below.
    // The cutoff angle, beam width, radius and the other two attenuation values are not set by
    // this test.
    SetFloat(*pSpot, {10, 1}, 0.5f);
    Call("LightInterface@Position", pSpot);
    EXPECT_TRUE(Near(ResultVector(), CvxVector3D(1.0f, 2.0f, 3.0f)));
    Call("LightInterface@Direction", pSpot);
    EXPECT_TRUE(Near(ResultVector(), CvxVector3D(0.0f, -1.0f, 0.0f)));
    Call("LightInterface@CutoffAngle", pSpot);
    EXPECT_EQ(ResultFloat(), 0.7853982f);
    Call("LightInterface@BeamWidth", pSpot);
    EXPECT_EQ(ResultFloat(), 1.0f);
    Call("LightInterface@Radius", pSpot);
    EXPECT_EQ(ResultFloat(), 1.0e30f);

    Call("LightInterface@Attenuation", pSpot);
    // The handle stays in a named variable because pArray points into the object it refers to.
    const CvxObjectHandleBase h = ResultHandle();
    const auto* pArray = dynamic_cast<const CvxObjectDynArray<float>*>(h.GetPointer());
    ASSERT_NE(pArray, nullptr);
    // The count is asserted before the elements are indexed.
    ASSERT_EQ(pArray->Count(), 3);
    EXPECT_EQ(pArray->Data()[0], 0.1f);
    EXPECT_EQ(pArray->Data()[1], 0.5f);
    EXPECT_EQ(pArray->Data()[2], 1.0f);
}

TEST_F(LightScripts, DirectionalLightPositionIsADirection)
{
    CvxAttrLightDirectional* pLight = new CvxAttrLightDirectional(m_pEntity);
    SetVector(*pLight, {5}, CvxVector3D(0.0f, -1.0f, 0.0f));
    Call("LightInterface@Position", pLight);
    // The position of a directional light is its direction negated: (0, -1, 0) gives (0, 1, 0).
    EXPECT_TRUE(Near(ResultVector(), CvxVector3D(0.0f, 1.0f, 0.0f)));
    // The field vector is the light's direction wherever it is sampled, so a position of (5, 5, 5)
    // and the zero passed in place of a handle further down give the same answer.
    const CvxObjectHandleBase hPosition(new CvxObjectVector(5.0f, 5.0f, 5.0f));
    Call("VectorFieldInterface@GetFieldVector", pLight, [&](CvxScriptStack& s) { s.Handle(hPosition); });
    EXPECT_TRUE(Near(ResultVector(), CvxVector3D(0.0f, -1.0f, 0.0f)));
    Call("VectorFieldInterface@GetFieldVector", pLight, [&](CvxScriptStack& s) { s.Int(0); });
    EXPECT_TRUE(Near(ResultVector(), CvxVector3D(0.0f, -1.0f, 0.0f)));
}

TEST_F(LightScripts, LightFlags)
{
    CvxAttrLightPoint* pLight = new CvxAttrLightPoint(m_pEntity);
    // Clearing this one property must show through both interfaces, as IsEnabled of the light and
    // IsActive of the vector field.
    SetInt(*pLight, {4}, 0);
    SetInt(*pLight, {11}, 9);
    const std::map<std::string, int32_t> ints = {{"LightInterface@IsEnabled", 0},
                                                 {"LightInterface@Scope", 9},
                                                 {"VectorFieldInterface@IsActive", 0},
                                                 {"VectorFieldInterface@IsGlobal", 1},
                                                 {"VectorFieldInterface@FieldType", 0}};
    for (const auto& [strName, i] : ints)
    {
        Call(strName.c_str(), pLight);
        EXPECT_EQ(ResultInt(), i) << strName;
    }
}

TEST_F(LightScripts, WrongAttributeIsError11WithTheInterfaceSource)
{
    CvxAttrAtmosphere* pAtmosphere = new CvxAttrAtmosphere(m_pEntity);
    CvxAttrLightPoint* pLight = new CvxAttrLightPoint(m_pEntity);
    // Each case pairs a function with an attribute that lacks its interface, or with no attribute.
    // cExtra is the size of the arguments after the attribute, 4 for each, so GetCouple with its
    // position and couple needs 8. pszFile is the source name the error must carry; the coupler
    // shares one with the vector field.
    struct
    {
        const char* pszName;
        CvxAttribute* pAttribute;
        uint32_t cExtra;
        const char* pszFile;
    } const aCases[] = {
        {"LightInterface@Radius", pAtmosphere, 0, "iflight"},
        {"LightInterface@Position", nullptr, 0, "iflight"},
        {"VectorFieldInterface@GetFieldVector", pAtmosphere, 4, "iffield"},
        {"MtlReferenceInterface@Material", pLight, 4, "ifmaterial"},
        {"MtlMapInterface@BumpMap", pLight, 0, "ifmaterial"},
        {"SubstanceInterface@Density", pLight, 0, "ifsubstance"},
        {"AtmosphereInterface@SetFogLimit", pLight, 4, "ifatmosphere"},
        {"CouplerInterface@GetCouple", pLight, 8, "iffield"},
    };
    for (const auto& c : aCases)
    {
        // The arguments are pushed as zeros, since the call has to fail on the attribute before
        // their values matter.
        const SvxRunTimeError error = RunTimeErrorOf(
            [&] { Call(c.pszName, c.pAttribute, [&](CvxScriptStack& s) { s.Zeros(c.cExtra); }); });
        EXPECT_EQ(error.iCode, evxExecNoAttribute) << c.pszName;
        EXPECT_EQ(error.strFile, c.pszFile) << c.pszName;
        // A failed call must leave no result behind.
        EXPECT_EQ(ResultBytes(), 0u) << c.pszName;
    }
}

TEST_F(LightScripts, Materials)
{
    CvxTestSurface* pSurface = new CvxTestSurface(m_pEntity);
    // The map is walked in name order, not in the order written here, so the calls must not depend
    // on each other.
    const std::map<std::string, int32_t> ints = {
        {"MtlReferenceInterface@NumMaterials", 3}, {"MtlSurfaceInterface@SpecularColor", 11},
        {"MtlSurfaceInterface@EmissiveColor", 12}, {"MtlSurfaceInterface@TransMode", 13},
        {"MtlSurfaceInterface@RenderMode", 14},    {"MtlMapInterface@IsClampedX", 21},
        {"MtlMapInterface@IsClampedY", 22},        {"MtlMapInterface@IsClampedZ", 23},
        {"MtlMapInterface@IsFiltered", 24},        {"MtlMapInterface@IsModulated", 25},
    };
    for (const auto& [strName, i] : ints)
    {
        Call(strName.c_str(), pSurface);
        EXPECT_EQ(ResultInt(), i) << strName;
    }
    // Each pair is the argument and the expected result: 2 gives 100 + 2, 4 gives 1 because it is
    // below 5, 6 gives 6 + 1 and 8 gives 8 * 2.
    const std::map<std::string, std::pair<int32_t, int32_t>> intsOfInt = {
        {"MtlReferenceInterface@BaseColor", {2, 102}},
        {"MtlReferenceInterface@MtlReferenceChanged", {4, 1}},
        {"MtlSurfaceInterface@MtlSurfaceChanged", {6, 7}},
        {"MtlMapInterface@MtlMapChanged", {8, 16}},
    };
    for (const auto& [strName, io] : intsOfInt)
    {
        // Copied to a plain local because C++17 does not let a lambda capture a structured
        // binding.
        const int32_t iArgument = io.first;
        Call(strName.c_str(), pSurface, [&](CvxScriptStack& s) { s.Int(iArgument); });
        EXPECT_EQ(ResultInt(), io.second) << strName;
    }
    const std::map<std::string, float> floats = {
        {"MtlSurfaceInterface@Shininess", 0.5f},
        {"MtlSurfaceInterface@Transparency", 0.25f},
        {"MtlSurfaceInterface@AmbientIntensity", 0.125f},
        {"SubstanceInterface@Density", 1.0f},
        {"SubstanceInterface@Friction", 2.0f},
        {"SubstanceInterface@Restitution", 3.0f},
        {"SubstanceInterface@Compressibility", 4.0f},
        {"SubstanceInterface@Hardness", 5.0f},
    };
    for (const auto& [strName, f] : floats)
    {
        Call(strName.c_str(), pSurface);
        EXPECT_EQ(ResultFloat(), f) << strName;
    }

    // The material is an entity of the attribute's own world.
    Call("MtlReferenceInterface@Material", pSurface, [](CvxScriptStack& s) { s.Int(0); });
    EXPECT_EQ(ResultEntity(), CvxEntityID(m_pWorld->ID(), 17));
    Call("MtlMapInterface@ColorMap", pSurface);
    EXPECT_EQ(ResultEntity(), m_pEntity->EntityID());
    Call("MtlMapInterface@BumpMap", pSurface);
    // A missing map is a valid answer: the script receives a null entity ID, not an error.
    EXPECT_TRUE(ResultEntity().IsNull());
    Call("MtlMapInterface@ReflectionMap", pSurface);
    EXPECT_EQ(ResultEntity(), m_pEntity->EntityID());
}

TEST_F(LightScripts, Coupler)
{
    CvxTestSurface* pSurface = new CvxTestSurface(m_pEntity);
    const CvxObjectHandleBase hPosition(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    const CvxObjectHandleBase hCouple(new CvxObjectVector());
    // The couple is an output argument, so its handle is put in a stack slot and the call receives
    // a reference to that slot.
    const uint32_t uCouple = m_pStack->Slot(hCouple);
    Call("CouplerInterface@GetCouple", pSurface,
         [&](CvxScriptStack& s) { s.Handle(hPosition).Reference(uCouple); });
    EXPECT_TRUE(Near(ResultVector(), CvxVector3D(7.0f, 8.0f, 9.0f)));
    // Compares addresses: the world's own array has to arrive, not a copy with equal contents.
    EXPECT_EQ(pSurface->m_pvfaGiven, &m_pWorld->vfaActiveFields());
    // hCouple still refers to the vector made above, so this shows that the function wrote into
    // the existing object: (1, 2, 3) doubled.
    EXPECT_TRUE(Near(*dynamic_cast<CvxObjectVector*>(hCouple.GetPointer()), CvxVector3D(2.0f, 4.0f, 6.0f)));

    // A reference to a handle without a vector has nowhere to put the couple.
    const uint32_t uNone = m_pStack->Slot(CvxObjectHandleBase());
    // Cleared because the successful call above set it; a value still null at the end proves that
    // the error came before GetCouple was reached.
    pSurface->m_pvfaGiven = nullptr;
    const SvxRunTimeError error = RunTimeErrorOf(
        [&] {
            Call("CouplerInterface@GetCouple", pSurface,
                 [&](CvxScriptStack& s) { s.Int(0).Reference(uNone); });
        });
    EXPECT_EQ(error.iCode, evxExecNoAttribute);
    EXPECT_EQ(pSurface->m_pvfaGiven, nullptr);
}

TEST_F(LightScripts, AtmosphereReadsAndWrites)
{
    CvxAttrAtmosphere* pAtmosphere = new CvxAttrAtmosphere(m_pEntity);
    // Taken before the four setters so that the check after them can show that writing through
    // these script functions does not advance the change stamp.
    const uint32_t uStamp = pAtmosphere->LastChange();
    Call("AtmosphereInterface@SetFogType", pAtmosphere, [](CvxScriptStack& s) { s.Int(2); });
    // Setters return nothing, so no result bytes may remain on the stack.
    EXPECT_EQ(ResultBytes(), 0u);
    Call("AtmosphereInterface@SetFogStartRange", pAtmosphere, [](CvxScriptStack& s) { s.Float(3.0f); });
    Call("AtmosphereInterface@SetFogLimit", pAtmosphere, [](CvxScriptStack& s) { s.Float(40.0f); });
    // The alpha of 0.1 must not survive: FogColor reads back with alpha 1 below.
    const CvxObjectHandleBase hColor(new CvxObjectColor(0.25f, 0.5f, 0.75f, 0.1f));
    Call("AtmosphereInterface@SetFogColor", pAtmosphere, [&](CvxScriptStack& s) { s.Handle(hColor); });
    EXPECT_EQ(pAtmosphere->LastChange(), uStamp);

    Call("AtmosphereInterface@FogType", pAtmosphere);
    EXPECT_EQ(ResultInt(), 2);
    Call("AtmosphereInterface@FogStartRange", pAtmosphere);
    EXPECT_EQ(ResultFloat(), 3.0f);
    Call("AtmosphereInterface@FogLimit", pAtmosphere);
    EXPECT_EQ(ResultFloat(), 40.0f);
    Call("AtmosphereInterface@FogColor", pAtmosphere);
    const CvxTransparentColor clr = ResultColor();
    EXPECT_EQ(clr.Red(), 0.25f);
    EXPECT_EQ(clr.Green(), 0.5f);
    EXPECT_EQ(clr.Blue(), 0.75f);
    EXPECT_EQ(clr.Alpha(), 1.0f);

    // A handle that names no colour is refused and changes nothing.
    const CvxObjectHandleBase hNone;
    // Two ways to name no colour: an empty handle and a handle to an object of another type.
    const CvxObjectHandleBase hVector(new CvxObjectVector(1.0f, 1.0f, 1.0f));
    for (const CvxObjectHandleBase* ph : {&hNone, &hVector})
    {
        const SvxRunTimeError error = RunTimeErrorOf(
            [&] {
                Call("AtmosphereInterface@SetFogColor", pAtmosphere,
                     [&](CvxScriptStack& s) { s.Handle(*ph); });
            });
        EXPECT_EQ(error.iCode, evxExecNoAttribute);
        EXPECT_EQ(error.strFile, "ifatmosphere");
    }
    // Read directly from the attribute, without the script stack. Blue is still 0.75 from the
    // accepted call; taking the vector's components would have made it 1.
    EXPECT_EQ(pAtmosphere->FogColor(nullptr).Blue(), 0.75f);
}

} // namespace
} // namespace Quillomere::Test
