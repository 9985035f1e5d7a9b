// The VRML adapter in worlds read from VRML97 text: children linked from the children field, through
// addChildren and removeChildren from any source, shared nodes with several parents, a Shape's appearance and
// geometry in their places, and "_node_complete" linking again what the fields say.
#include "parser_fixture.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/vrmlmodule.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/io/archive.h"
#include "Core/io/url.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <unistd.h>

namespace Quillomere::Test
{
namespace
{

using CvxNodeList = CvxVRMLMFValue<SvxVRMLSFNode>;

CvxNodeList ListOf(std::initializer_list<CvxEntity*> nodes)
{
    CvxNodeList list;
    CvxNodeList::CvxArray& a = list.Mutable();
    for (CvxEntity* pNode : nodes)
        a[a.Count()] = pNode->EntityID();
    return list;
}

// Sends the list into the node's event as a route or a script would.
void Send(CvxEntity* pNode, const char16_t* pszEvent, const CvxNodeList& list)
{
    CvxVRMLEvent* pEvent = EventsOf(pNode)->FindEvent(CvxString(pszEvent));
    ASSERT_NE(pEvent, nullptr);
    CvxNodeList value = list;
    pEvent->SetValue(&value, VRMLValueSize(evxMFNode), 1.0, pNode->World(), 0, 0);
}

// The property of the node's attribute of that description as a number (NaN when there is none).
double NumberOf(const CvxEntity* pNode, const char16_t* pszDescription, const char16_t* pszProperty,
                bool fInt)
{
    const auto* pDescription =
        dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(pszDescription)));
    CvxAttribute* pAttribute =
        pNode != nullptr && pDescription != nullptr ? pNode->FindAttributeType(pDescription->ID()) : nullptr;
    if (pAttribute == nullptr)
        return std::nan("");
    CvxContiguousArray<int32_t> ids;
    pDescription->GetPropertyValueID(ids, CvxString(pszProperty));
    if (fInt)
    {
        CvxPropertyValueInt value(0);
        pAttribute->GetPropertyValue(ids.Data(), &value);
        return value.Int();
    }
    CvxPropertyValueFloat value(0.0f);
    pAttribute->GetPropertyValue(ids.Data(), &value);
    return value.Float();
}

class VRMLAdapterTest : public VRMLParserTest
{
};

struct SvxConversionCase
{
    const char* pszName;
    std::string strNode; // a node DEF'd n
    const char16_t* pszDescription;
    const char16_t* pszProperty;
    double dExpected;
    bool fInt = false;
};

std::ostream& operator<<(std::ostream& os, const SvxConversionCase& c)
{
    return os << c.pszName;
}

constexpr const char16_t* kOrientation = u"Attributes/Transform/Orientation/Axis-Standard";
constexpr const char16_t* kScale = u"Attributes/Transform/Scale/Standard";
constexpr const char16_t* kSpot = u"Attributes/Light/Global/Spot";
constexpr const char16_t* kFog = u"Attributes/Atmosphere/Standard";
constexpr const char16_t* kCamera = u"Attributes/Camera/Standard";
constexpr const char16_t* kNavigation = u"Attributes/NavigationInfo/VRML";

const SvxConversionCase kConversions[] = {
    {"RotationAngleInDegrees", "Transform { rotation 0 1 0 1.5708 }", kOrientation, u"Angle",
     1.5708f * 57.295776f},
    {"RotationAxis", "Transform { rotation 0 0.6 0.8 1 }", kOrientation, u"az", 0.8f},
    {"CylinderRadiusToX", "Cylinder { radius 2 }", kScale, u"x", 2.0},
    {"CylinderRadiusToZ", "Cylinder { radius 2 }", kScale, u"z", 2.0},
    {"CylinderRadiusNotY", "Cylinder { radius 2 }", kScale, u"y", 1.0},
    {"ConeBottomRadiusToZ", "Cone { bottomRadius 0.5 }", kScale, u"z", 0.5},
    {"SphereRadiusToY", "Sphere { radius 3 }", kScale, u"y", 3.0},
    {"BeamWidthInDegrees", "SpotLight { beamWidth 0.5 }", kSpot, u"BeamWidth", 0.5f * 57.295776f},
    {"CutOffAngleInDegrees", "SpotLight { cutOffAngle 0.25 }", kSpot, u"CutoffAngle", 0.25f * 57.295776f},
    {"FieldOfViewZoom", "Viewpoint { fieldOfView 1.0 }", kCamera, u"Zoom", std::tan(0.5f)},
    {"FieldOfViewInitialZoom", "Viewpoint { fieldOfView 1.0 }", kCamera, u"Initial.Zoom", std::tan(0.5f)},
    {"PositionX", "Viewpoint { position 1 2 3 }", kCamera, u"x", 1.0},
    {"PositionZ", "Viewpoint { position 1 2 3 }", kCamera, u"z", 3.0},
    {"PositionInitialY", "Viewpoint { position 1 2 3 }", kCamera, u"Initial.y", 2.0},
    {"NavigationFirstType", "NavigationInfo { type [ \"FLY\" \"WALK\" ] }", kNavigation, u"MoveType", 2,
     true},
    {"NavigationFirstKnownType", "NavigationInfo { type [ \"HOVER\" \"EXAMINE\" ] }", kNavigation,
     u"MoveType", 3, true},
    {"NavigationDefaultType", "NavigationInfo { }", kNavigation, u"MoveType", 1, true},
    {"FogExponential", "Fog { fogType \"EXPONENTIAL\" }", kFog, u"FogType", 1, true},
    {"FogLinearAfterExponential", "Fog { fogType \"EXPONENTIAL\" fogType \"LINEAR\" }", kFog, u"FogType", 0,
     true},
    {"FogUnknownNameChangesNothing", "Fog { fogType \"EXPONENTIAL\" fogType \"SMOKE\" }", kFog, u"FogType", 1,
     true},
};

class VRMLAdapterConversion : public VRMLAdapterTest, public ::testing::WithParamInterface<SvxConversionCase>
{
};

TEST_P(VRMLAdapterConversion, TheValueReachesTheAttributeInItsTerms)
{
    const SvxConversionCase& c = GetParam();
    const SvxParsed parsed = Read("DEF n " + c.strNode + "\n");
    EXPECT_FLOAT_EQ(NumberOf(parsed.Find(u"n"), c.pszDescription, c.pszProperty, c.fInt), c.dExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, VRMLAdapterConversion, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(VRMLAdapterTest, ARotationSentLaterTurnsTheTransform)
{
    const SvxParsed parsed = Read("DEF n Transform { }\n");
    CvxEntity* pN = parsed.Find(u"n");
    SvxVRMLSFRotation rotation(
        new CvxObjectStruct<SvxVRMLSFRotationStruct>(SvxVRMLSFRotationStruct{1.0f, 0.0f, 0.0f, 0.5f}));
    EventsOf(pN)->FindEventIn(CvxString(u"set_rotation"))->SetValue(&rotation, 4, 1.0, pN->World(), 0, 0);
    EXPECT_FLOAT_EQ(NumberOf(pN, kOrientation, u"ax", false), 1.0);
    EXPECT_FLOAT_EQ(NumberOf(pN, kOrientation, u"Angle", false), 0.5f * 57.295776f);
}

TEST_F(VRMLAdapterTest, ChildrenOfTheFileAreLinkedInOrder)
{
    const SvxParsed parsed = Read("DEF t Transform { children [ DEF a Shape { } DEF b Group { children "
                                  "DEF c Transform { } } DEF d Billboard { } ] }\n");
    ASSERT_TRUE(parsed.messages.empty());
    CvxEntity* pT = parsed.Find(u"t");
    EXPECT_EQ(Children(pT),
              (std::vector<CvxEntity*>{parsed.Find(u"a"), parsed.Find(u"b"), parsed.Find(u"d")}));
    EXPECT_EQ(Children(parsed.Find(u"b")), std::vector<CvxEntity*>{parsed.Find(u"c")});
    EXPECT_EQ(Children(parsed.pWorld->pentRoot(CvxString(u"SCENE_ROOT"))), std::vector<CvxEntity*>{pT});
    EXPECT_EQ(pT->cParents(), 1);
}

TEST_F(VRMLAdapterTest, AUsedNodeIsOneEntityWithTwoParents)
{
    const SvxParsed parsed = Read("DEF t1 Transform { children DEF s Shape { } }\n"
                                  "DEF t2 Transform { children [ USE s ] }\n");
    CvxEntity* pS = parsed.Find(u"s");
    ASSERT_NE(pS, nullptr);
    EXPECT_EQ(Children(parsed.Find(u"t1")), std::vector<CvxEntity*>{pS});
    EXPECT_EQ(Children(parsed.Find(u"t2")), std::vector<CvxEntity*>{pS});
    EXPECT_EQ(pS->cParents(), 2);
}

// A world with the groups g, a, b and c.
struct SvxGroups
{
    explicit SvxGroups(SvxParsed read)
        : parsed(std::move(read)), pG(parsed.Find(u"g")), pA(parsed.Find(u"a")), pB(parsed.Find(u"b")),
          pC(parsed.Find(u"c"))
    {
    }
    SvxParsed parsed;
    CvxEntity* pG;
    CvxEntity* pA;
    CvxEntity* pB;
    CvxEntity* pC;
};

TEST_F(VRMLAdapterTest, ANewChildrenValueReplacesTheChildren)
{
    const auto [parsed, pG, pA, pB, pC] =
        SvxGroups(Read("DEF g Group { children [ DEF a Group { } DEF b Group { } ] }\nDEF c Group { }\n"));
    Send(pG, u"children", ListOf({pC, pA}));
    EXPECT_EQ(Children(pG), (std::vector<CvxEntity*>{pC, pA}));
    EXPECT_EQ(pB->cParents(), 0);
    EXPECT_EQ(pC->cParents(), 2) << "c stays at the top of the scene as well";
}

TEST_F(VRMLAdapterTest, AddChildrenAndRemoveChildrenChangeOnlyWhatTheyName)
{
    const auto [parsed, pG, pA, pB, pC] =
        SvxGroups(Read("DEF g Group { children DEF a Group { } }\nDEF b Group { }\nDEF c Group { }\n"));
    Send(pG, u"addChildren", ListOf({pB, pA, pC, pB}));
    EXPECT_EQ(Children(pG), (std::vector<CvxEntity*>{pA, pB, pC})) << "a node is a child once";
    Send(pG, u"removeChildren", ListOf({pA, pC}));
    EXPECT_EQ(Children(pG), std::vector<CvxEntity*>{pB});
    Send(pG, u"removeChildren", ListOf({pC}));
    EXPECT_EQ(Children(pG), std::vector<CvxEntity*>{pB});
}

TEST_F(VRMLAdapterTest, ANodeIsNeverLinkedBelowItself)
{
    const SvxParsed parsed = Read("DEF g Group { children DEF h Group { } }\n");
    CvxEntity* pG = parsed.Find(u"g");
    CvxEntity* pH = parsed.Find(u"h");
    Send(pH, u"addChildren", ListOf({pG, pH}));
    EXPECT_TRUE(Children(pH).empty());
    Send(pH, u"children", ListOf({pG}));
    EXPECT_TRUE(Children(pH).empty());
    EXPECT_EQ(Children(pG), std::vector<CvxEntity*>{pH});
}

TEST_F(VRMLAdapterTest, AShapeHoldsItsAppearanceAndGeometryInTheirPlaces)
{
    const SvxParsed parsed = Read("DEF s Shape { geometry DEF b Box { } appearance DEF a Appearance { } }\n"
                                  "DEF c Sphere { }\n");
    CvxEntity* pS = parsed.Find(u"s");
    CvxEntity* pA = parsed.Find(u"a");
    CvxEntity* pB = parsed.Find(u"b");
    CvxEntity* pC = parsed.Find(u"c");
    EXPECT_EQ(Children(pS), (std::vector<CvxEntity*>{pA, pB})) << "field order, whatever the file's order";

    CvxVRMLEvent* pGeometry = EventsOf(pS)->FindEvent(CvxString(u"geometry"));
    SvxVRMLSFNode id = pC->EntityID();
    pGeometry->SetValue(&id, VRMLValueSize(evxSFNode), 1.0, pS->World(), 0, 0);
    EXPECT_EQ(Children(pS), (std::vector<CvxEntity*>{pA, pC}));
    EXPECT_EQ(pB->cParents(), 0);

    id = SvxVRMLSFNode();
    pGeometry->SetValue(&id, VRMLValueSize(evxSFNode), 2.0, pS->World(), 0, 0);
    EXPECT_EQ(Children(pS), std::vector<CvxEntity*>{pA});
    EXPECT_EQ(pC->cParents(), 1) << "only the scene root holds c now";
}

TEST_F(VRMLAdapterTest, ASwitchShowsItsChoiceWhicheverFieldComesFirst)
{
    for (const char* pszBody :
         {"DEF s Switch { whichChoice 1 choice [ DEF a Group { } DEF b Group { } ] }\n",
          "DEF s Switch { choice [ DEF a Group { } DEF b Group { } ] whichChoice 1 }\n"})
    {
        SCOPED_TRACE(pszBody);
        const SvxParsed parsed = Read(pszBody);
        EXPECT_EQ(Children(parsed.Find(u"s")), std::vector<CvxEntity*>{parsed.Find(u"b")});
    }
}

TEST_F(VRMLAdapterTest, APROTOInstanceHasThePROTOsNameAsItsNodeType)
{
    const SvxParsed parsed = Read("PROTO Lamp [ ] { Group { } }\nDEF l Lamp { }\n");
    ASSERT_NE(EventsOf(parsed.Find(u"l")), nullptr);
    EXPECT_EQ(EventsOf(parsed.Find(u"l"))->strNodeType().Latin1(), "Lamp");
}

TEST_F(VRMLAdapterTest, NodeCompleteLinksAgainWhatTheChildrenSay)
{
    const CvxRegistrySymbol* pComplete =
        CvxRegistrySymbol::Find(CvxString(u"_node_complete"), CvxString(u"()v"));
    ASSERT_NE(pComplete, nullptr);
    const SvxParsed parsed = Read("DEF g Group { children [ DEF a Group { } DEF b Group { } ] }\n");
    CvxEntity* pG = parsed.Find(u"g");
    CvxEntity* pA = parsed.Find(u"a");
    CvxEntity* pB = parsed.Find(u"b");
    pA->UnLink(pG);
    for (int i = 0; i < 2; ++i)
    {
        pG->ExecuteAll(pComplete->ID(), nullptr, 0, 0.0);
        EXPECT_EQ(Children(pG), (std::vector<CvxEntity*>{pA, pB}));
        EXPECT_EQ(pA->cParents(), 1);
    }

    const SvxParsed shape = Read("DEF s Shape { geometry DEF b Box { } }\n");
    CvxEntity* pS = shape.Find(u"s");
    CvxEntity* pBox = shape.Find(u"b");
    pBox->UnLink(pS);
    pS->ExecuteAll(pComplete->ID(), nullptr, 0, 0.0);
    EXPECT_EQ(Children(pS), std::vector<CvxEntity*>{pBox});
}

// The browser of the loaded vrmlnodes module, showing the world until the end of the scope.
class CvxShownWorld
{
public:
    explicit CvxShownWorld(CvxWorld& world)
        : m_pBrowser(dynamic_cast<CvxModuleVRMLNodes&>(*pVRMLNodesModule()).pBrowser())
    {
        m_pBrowser->BindWorld(&world);
    }
    ~CvxShownWorld() { m_pBrowser->BindWorld(nullptr); }
    CvxVRMLBrowser& Browser() const { return *m_pBrowser; }

private:
    CvxVRMLBrowser* m_pBrowser;
};

TEST_F(VRMLAdapterTest, TheFirstBindableNodesDepthFirstAreBound)
{
    const SvxParsed parsed = Read("PROTO P [ ] { Group { children [ Viewpoint { } Fog { } ] } }\n"
                                  "Group { children [ Transform { children DEF v1 Viewpoint { } }\n"
                                  "  DEF v2 Viewpoint { } DEF f Fog { } ] }\n"
                                  "DEF n NavigationInfo { }\nDEF n2 NavigationInfo { }\n");
    const CvxShownWorld shown(*parsed.pWorld);
    shown.Browser().BindFirstNodes(*parsed.pWorld);
    EXPECT_EQ(shown.Browser().idViewpoint(), parsed.Find(u"v1")->EntityID());
    EXPECT_EQ(shown.Browser().idFog(), parsed.Find(u"f")->EntityID());
    EXPECT_EQ(shown.Browser().idNavigation(), parsed.Find(u"n")->EntityID());
    EXPECT_EQ(shown.Browser().idBackground(), CvxEntityID());
}

TEST_F(VRMLAdapterTest, SetBindBindsAndUnbindsTheNode)
{
    const SvxParsed parsed = Read("DEF v1 Viewpoint { }\nDEF v2 Viewpoint { }\nDEF b Background { }\n");
    const CvxShownWorld shown(*parsed.pWorld);
    shown.Browser().BindFirstNodes(*parsed.pWorld);
    CvxEntity* pV2 = parsed.Find(u"v2");
    const auto send = [](CvxEntity* pNode, int32_t fBind, double dTime)
    {
        SvxVRMLSFBool value{fBind};
        EventsOf(pNode)
            ->FindEventIn(CvxString(u"set_bind"))
            ->SetValue(&value, 4, dTime, pNode->World(), 0, 0);
    };
    send(pV2, 1, 1.0);
    EXPECT_EQ(shown.Browser().idViewpoint(), pV2->EntityID());
    send(pV2, 0, 2.0);
    EXPECT_EQ(shown.Browser().idViewpoint(), parsed.Find(u"v1")->EntityID());
    send(parsed.Find(u"b"), 0, 3.0);
    EXPECT_EQ(shown.Browser().idBackground(), CvxEntityID());
}

TEST_F(VRMLAdapterTest, ANodeOfAPROTODefinitionIsNeverBound)
{
    const SvxParsed parsed = Read("PROTO P [ ] { Viewpoint { } }\nGroup { }\n");
    const CvxShownWorld shown(*parsed.pWorld);
    shown.Browser().BindFirstNodes(*parsed.pWorld);
    EXPECT_EQ(shown.Browser().idViewpoint(), CvxEntityID());
}

TEST_F(VRMLAdapterTest, LoadingTheShownWorldBindsItsFirstViewpoint)
{
    const std::string strPath = "/tmp/vrmlreader-adapter-" + std::to_string(::getpid()) + ".wrl";
    std::ofstream(strPath) << "#VRML V2.0 utf8\nDEF v Viewpoint { }\nViewpoint { }\n";
    CvxURL url{CvxString::FromUTF8(strPath)};
    std::unique_ptr<CvxArchiveInput> pReader(
        CvxArchiveDescriptionInput::CreateFromExtension(CvxString::FromUTF8(strPath), url));
    ASSERT_NE(pReader, nullptr);
    CvxWorldPtr pWorld = NewWorld();
    const CvxShownWorld shown(*pWorld);
    pReader->Load(*pWorld);
    std::remove(strPath.c_str());
    const CvxEntity* pV = pWorld->FindEntity(pWorld->FindID(CvxString(u"v")));
    ASSERT_NE(pV, nullptr);
    EXPECT_EQ(shown.Browser().idViewpoint(), pV->EntityID());
}

} // namespace
} // namespace Quillomere::Test
