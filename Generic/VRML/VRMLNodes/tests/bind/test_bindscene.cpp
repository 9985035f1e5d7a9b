// The bindable nodes in scene files: an entity with a NavigationInfo, a Background and a VRML camera, each
// holding values that are not its defaults, is written as a text and a binary scene file and read back with
// every saved property as it was; writing it again gives the same bytes; what is not saved (the counts, the
// coordinates, Segments) never reaches the file. And the nine registry entries the three nodes register.
#include "VRMLNodes/tests/bind/bind_fixture.h"

#include "Core/model/registry.h"
#include "support/errors.h"

#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Each parameterised test here runs once in the text form and once in the binary form. FillNodes
// puts the three nodes on the fixture's entity, Save turns the world into bytes, and Load makes a
// new world from them. SavedValues flattens an entity's nodes into one string, so a whole scene is
// compared by one string comparison before and after the trip. The old world has to be released
// before the new one is loaded. The registration test at the end uses no fixture: it works on the
// registry the whole program shares, and leaves the entries registered when it is done.
class BindSceneTest : public BindTest, public ::testing::WithParamInterface<EvxForm>
{
protected:
    // The entity's three nodes with a value in every saved property.
    void FillNodes()
    {
        // The count is written before the elements, because a write to an element at or past the
        // count stores nothing.
        auto* pNav = Make<CvxAttrNavigationInfo>();
        SetInt(*pNav, u"NumAvatarSizes", 3);
        SetFloat(*pNav, u"AvatarSize[0]", 0.25f);
        // 1.6 has no exact binary form, so the text file must carry enough digits to bring back
        // the same bits.
        SetFloat(*pNav, u"AvatarSize[1]", 1.6f);
        SetFloat(*pNav, u"AvatarSize[2]", 0.75f);
        SetInt(*pNav, u"HeadLight", 0);
        SetFloat(*pNav, u"Speed", 2.5f);
        SetInt(*pNav, u"MoveType", 4);
        SetFloat(*pNav, u"VisibilityLimit", 120.0f);

        // The background's arrays get no count first, unlike the avatar sizes. The text file test
        // below relies on the same: it writes only SkyAngles[0] and expects SkyAngles in the file.
        auto* pBg = Make<CvxAttrVRMLBackground>();
        const char16_t* apszMaterials[] = {u"TopMaterial",  u"BottomMaterial", u"FrontMaterial",
                                           u"BackMaterial", u"LeftMaterial",   u"RightMaterial"};
        // The materials become 11 to 16, all different, so two faces swapped on the way through
        // the file would show in the comparison.
        for (int32_t i = 0; i < 6; ++i)
            SetInt(*pBg, apszMaterials[i], 11 + i);
        // Two sky angles go with three sky colours, and one ground angle with two ground colours:
        // VRML wants one colour more than there are angles.
        SetFloat(*pBg, u"SkyAngles[0]", 45.0f);
        SetFloat(*pBg, u"SkyAngles[1]", 100.0f);
        SetColor(*pBg, u"SkyColors[0]", CvxColor(0.0f, 0.0f, 1.0f));
        SetColor(*pBg, u"SkyColors[1]", CvxColor(0.25f, 0.5f, 1.0f));
        SetColor(*pBg, u"SkyColors[2]", CvxColor(0.75f, 0.75f, 0.875f));
        SetFloat(*pBg, u"GroundAngles[0]", 80.0f);
        SetColor(*pBg, u"GroundColors[0]", CvxColor(0.25f, 0.125f, 0.0f));
        SetColor(*pBg, u"GroundColors[1]", CvxColor(0.0f, 0.5f, 0.0f));
        // SavedValues doesn't read Segments, so the 7 can't upset the string comparison. It is
        // written so that the default found after loading proves the value stayed behind.
        pBg->SetImmediatePropertyValue(CvxPropertyValueInt(7), {CvxAttrVRMLBackground::kPropSegments});

        auto* pCam = Make<CvxAttrVRMLCamera>();
        pCam->SetNamedPropertyValue(CvxString(u"Position"), CvxPropertyValueVector3D(CvxVector3D(1, 2, 30)));
        // The axis already has unit length (0.36 + 0.64 = 1).
        pCam->SetNamedPropertyValue(CvxString(u"Orientation.Axis"),
                                    CvxPropertyValueVector3D(CvxVector3D(0.0f, 0.6f, 0.8f)));
        SetFloat(*pCam, u"Orientation.Angle", 33.0f);
        SetFloat(*pCam, u"FieldOfView", 50.0f);
        SetFloat(*pCam, u"ScreenAspect", 1.25f);
        // Jump is 1 on a new camera, so 0 is the value that shows whether it was really saved.
        SetInt(*pCam, u"Jump", 0);
        pCam->SetNamedPropertyValue(CvxString(u"Description"), CvxPropertyValueString(CvxString(u"Gate")));
    }
};

// Every saved property of the three nodes as text, the bits of every float included.
std::string SavedValues(CvxEntity& entity)
{
    // Floats go in as the decimal form of their bit pattern. std::to_string on the float itself
    // would stop at six decimals and hide small differences.
    std::string s;
    auto Float = [&](CvxAttribute& a, const char16_t* pszPath)
    { s += std::to_string(Bits(GetFloat(a, pszPath))) + " "; };
    auto Int = [&](CvxAttribute& a, const char16_t* pszPath)
    { s += std::to_string(GetInt(a, pszPath)) + " "; };
    // Only red, green and blue are written out; the fourth component of the transparent colour is
    // not compared.
    auto Color = [&](CvxAttribute& a, const CvxString& strPath)
    {
        const CvxTransparentColor c = GetColor(a, strPath);
        s += std::to_string(Bits(c.Red())) + "," + std::to_string(Bits(c.Green())) + "," +
             std::to_string(Bits(c.Blue())) + " ";
    };
    auto Vector = [&](CvxAttribute& a, const char16_t* pszPath)
    {
        CvxPropertyValueVector3D value;
        a.GetNamedPropertyValue(CvxString(pszPath), &value);
        s += std::to_string(Bits(value.Vector3D().x())) + "," + std::to_string(Bits(value.Vector3D().y())) +
             "," + std::to_string(Bits(value.Vector3D().z())) + " ";
    };

    auto* pNav = entity.FindAttributeType(CvxAttrNavigationInfo::m_Type);
    auto* pBg = entity.FindAttributeType(CvxAttrVRMLBackground::m_Type);
    auto* pCam = entity.FindAttributeType(CvxAttrVRMLCamera::m_Type);
    // Returning a text keeps the lines below from following a null pointer, and the comparison in
    // the test then fails with a readable reason.
    if (pNav == nullptr || pBg == nullptr || pCam == nullptr)
        return "a node is missing";

    // The labels "nav", "bg" and "cam" show in a failed comparison which node the differing number
    // belongs to.
    s += "nav ";
    Int(*pNav, u"NumAvatarSizes");
    for (const char16_t* psz : {u"AvatarSize[0]", u"AvatarSize[1]", u"AvatarSize[2]"})
        Float(*pNav, psz);
    Int(*pNav, u"HeadLight");
    Float(*pNav, u"Speed");
    Int(*pNav, u"MoveType");
    Float(*pNav, u"VisibilityLimit");

    s += "bg ";
    // The four counts are compared although the file doesn't hold them: a loaded background has to
    // arrive at the same counts from the array elements alone.
    for (const char16_t* psz :
         {u"TopMaterial", u"BottomMaterial", u"FrontMaterial", u"BackMaterial", u"LeftMaterial",
          u"RightMaterial", u"NumSkyAngles", u"NumSkyColors", u"NumGroundAngles", u"NumGroundColors"})
        Int(*pBg, psz);
    for (const char16_t* psz : {u"SkyAngles[0]", u"SkyAngles[1]", u"GroundAngles[0]"})
        Float(*pBg, psz);
    for (const char16_t* psz :
         {u"SkyColors[0]", u"SkyColors[1]", u"SkyColors[2]", u"GroundColors[0]", u"GroundColors[1]"})
        Color(*pBg, CvxString(psz));

    s += "cam ";
    Vector(*pCam, u"Position");
    Vector(*pCam, u"Orientation.Axis");
    Float(*pCam, u"Orientation.Angle");
    Float(*pCam, u"FieldOfView");
    Float(*pCam, u"ScreenAspect");
    Int(*pCam, u"Jump");
    CvxPropertyValueString description;
    pCam->GetNamedPropertyValue(CvxString(u"Description"), &description);
    s += description.String().Latin1();
    return s;
}

TEST_P(BindSceneTest, EverySavedPropertyComesBackAndASecondSaveIsTheSame)
{
    FillNodes();
    // The expected values are taken as a string because the nodes themselves are gone by the time
    // of the comparison.
    const std::string strWanted = SavedValues(*m_pEntity);
    const std::string strFirst = Save(*m_pWorld, GetParam());
    // The world goes first, so that the one read back may take its name.
    m_pWorld.reset();
    // Cleared so that nothing later reaches through it into the world just released.
    m_pEntity = nullptr;
    CvxWorldPtr pLoaded = Load(strFirst, GetParam() == EvxForm::Binary);
    CvxEntity* pEntity = pLoaded->FindEntity(CvxString(u"Node"));
    ASSERT_NE(pEntity, nullptr);
    EXPECT_EQ(SavedValues(*pEntity), strWanted);
    // Values can come back right while the reader still complained about something, so the error
    // messages are checked separately.
    EXPECT_EQ(ErrorMessages(), std::vector<std::string>{});

    // Segments is never saved: the loaded background has the default again, and builds with it.
    auto* pBg =
        static_cast<CvxAttrVRMLBackground*>(pEntity->FindAttributeType(CvxAttrVRMLBackground::m_Type));
    CvxPropertyValueInt segments;
    pBg->GetImmediatePropertyValue(&segments, {CvxAttrVRMLBackground::kPropSegments});
    EXPECT_EQ(segments.Int(), 4);
    // The facet count comes from the geometry the node builds, so 22 facets show that the default
    // of 4 is used and not merely reported.
    EXPECT_EQ(pBg->NumIFacets(nullptr), 4 * 4 + 6);

    // This save comes after all the reads and the facet count above, so it also shows that neither
    // changes what is saved. A value that drifted a little with each trip, such as an angle
    // converted between degrees and radians, would change the bytes.
    EXPECT_EQ(Save(*pLoaded, GetParam()), strFirst);
}

TEST_F(BindTest, TheTextFileHoldsOnlyTheSavedProperties)
{
    auto* pBg = Make<CvxAttrVRMLBackground>();
    SetFloat(*pBg, u"SkyAngles[0]", 45.0f);
    SetColor(*pBg, u"SkyColors[0]", CvxColor(0.0f, 0.0f, 1.0f));
    pBg->SetImmediatePropertyValue(CvxPropertyValueInt(7), {CvxAttrVRMLBackground::kPropSegments});
    auto* pCam = Make<CvxAttrVRMLCamera>();
    // The coordinate is written through x, yet the file must show it only as part of Position.
    SetFloat(*pCam, u"x", 3.0f);
    auto* pNav = Make<CvxAttrNavigationInfo>();
    SetInt(*pNav, u"NumAvatarSizes", 1);
    const std::string strText = Save(*m_pWorld, EvxForm::Text);
    // The tab in front and the colon behind make this a match of the whole name. A plain search
    // would find "SkyAngles" inside "NumSkyAngles" and "x" inside "Axis".
    auto HasToken = [&](const char* pszName)
    { return strText.find("\t" + std::string(pszName) + ":") != std::string::npos; };
    for (const char* pszSaved : {"SkyAngles", "SkyColors", "TopMaterial", "Position", "Orientation", "Axis",
                                 "FieldOfView", "Jump", "AvatarSize", "HeadLight", "VisibilityLimit"})
        EXPECT_TRUE(HasToken(pszSaved)) << pszSaved;
    // An empty array leaves no trace either.
    for (const char* pszNotSaved : {"Segments", "NumSkyAngles", "NumSkyColors", "NumGroundAngles",
                                    "GroundAngles", "NumAvatarSizes", "View", "x"})
        EXPECT_FALSE(HasToken(pszNotSaved)) << pszNotSaved << "\n" << strText;
}

// The name generator makes the tests end in Text or Binary; without it GoogleTest would number
// them 0 and 1.
INSTANTIATE_TEST_SUITE_P(Forms, BindSceneTest, ::testing::Values(EvxForm::Text, EvxForm::Binary),
                         [](const ::testing::TestParamInfo<EvxForm>& info)
                         { return info.param == EvxForm::Text ? "Text" : "Binary"; });

// ---- registration -----------------------------------------------------------------------------------------

struct SvxEntry
{
    const char16_t* pszPath;
    // True for an attribute description, false for an interface entry; it selects the class the
    // entry is checked against. The table holds three of the first and six of the second.
    bool fDescription;
};
const SvxEntry kEntries[] = {
    {u"Attributes/NavigationInfo/VRML", true},
    {u"AttrInterfaces/NavInfo/VRML/NavigationInfo", false},
    {u"Attributes/Geometry/VRMLBackground", true},
    {u"AttrInterfaces/Geometry/Vertices/VRMLBackground", false},
    {u"AttrInterfaces/Geometry/Facets/VRMLBackground", false},
    {u"AttrInterfaces/Geometry/Colors/VRMLBackground", false},
    {u"AttrInterfaces/Geometry/TexCoords/VRMLBackground", false},
    {u"Attributes/Camera/VRML", true},
    {u"AttrInterfaces/Camera/VRML", false},
};

TEST(BindRegistration, TheNodesRegisterAndRemoveTheirNineEntries)
{
    // Starting from removed entries makes the later finds meaningful: whatever is found then was
    // put there by the RegisterBindableNodes call in this test.
    RemoveBindableNodes();
    for (const SvxEntry& entry : kEntries)
        EXPECT_EQ(CvxCore::Registry().Find(CvxString(entry.pszPath)), nullptr)
            << CvxString(entry.pszPath).Latin1();
    RemoveBindableNodes(); // removing what is gone does nothing

    RegisterBindableNodes();
    for (const SvxEntry& entry : kEntries)
    {
        CvxRegistryEntry* p = CvxCore::Registry().Find(CvxString(entry.pszPath));
        ASSERT_NE(p, nullptr) << CvxString(entry.pszPath).Latin1();
        // The dynamic_cast checks the class of the entry, so an entry of the wrong kind under the
        // right path fails too.
        if (entry.fDescription)
            EXPECT_NE(dynamic_cast<CvxAttributeDescription*>(p), nullptr);
        else
            EXPECT_NE(dynamic_cast<CvxAttributeInterfaceBase*>(p), nullptr);
    }

    // Each description lists its interfaces, and its names are those scripts and files use.
    struct SvxDescription
    {
        int32_t idType;
        const char16_t* pszName;
        const char16_t* pszTag;
        std::vector<int32_t> aidInterfaces;
    };
    // The table is filled after registration, so it picks up the type IDs as they stand now.
    const SvxDescription aDescriptions[] = {
        {CvxAttrNavigationInfo::m_Type,
         u"VRMLNavigationInfo",
         u"VRMLNavigationInfo",
         {CvxNavInfoInterface::Type()}},
        {CvxAttrVRMLBackground::m_Type,
         u"VRMLBackground",
         u"VRMLBackground",
         {CvxVertexInterface::Type(), CvxFacetInterface::Type(), CvxColorInterface::Type(),
          CvxTexCoordInterface::Type()}},
        {CvxAttrVRMLCamera::m_Type, u"VRML Camera", u"VRMLCamera", {CvxCameraInterface::Type()}},
    };
    for (const SvxDescription& d : aDescriptions)
    {
        CvxAttributeDescription* p = CvxAttributeDescription::TranslateID(d.idType);
        ASSERT_NE(p, nullptr);
        // The camera is the one node whose two names differ: "VRML Camera" for users, "VRMLCamera"
        // as the tag.
        EXPECT_EQ(p->strUserName(), CvxString(d.pszName));
        EXPECT_EQ(p->strTag(), CvxString(d.pszTag));
        // Each listed interface must be found; an additional one in the description would go
        // unnoticed.
        for (const int32_t idInterface : d.aidInterfaces)
            EXPECT_NE(p->FindInterface(idInterface), nullptr) << CvxString(d.pszName).Latin1();
    }
}

} // namespace
} // namespace Quillomere::Test
