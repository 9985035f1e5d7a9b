// The vrmlnodes module object: its entry and exit points, the browser it owns, the order of its
// registration, and that nothing of it is left in the registry once it is gone.
#include "VRMLNodes/tests/anim/module_entries.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/scriptnode.h"
#include "VRMLNodes/timesensor.h"
#include "VRMLNodes/vrmlevents.h"
#include "VRMLNodes/vrmlmodule.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "Core/tests/entity_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Takes the module through its life and checks what each stage leaves behind. One test loads it
// twice through ModuleEntryPoint and compares the module, the browser and the printed lines. The
// other calls ModuleEntryPoint, RegisterResources, AcquireResources, ReleaseResources,
// FreeResources and ModuleExitPoint in that order. Module, browser and registry are shared by the
// whole process, so both tests end by unloading. DescriptionID turns a registry path into a
// number, which lets the order of registration be checked by comparing IDs.
int32_t DescriptionID(const std::u16string& strPath)
{
    // The cast gives null for a path that is not found and for an entry that is no description, so
    // both end as -1.
    const auto* p = dynamic_cast<const CvxDescription*>(CvxCore::Registry().Find(CvxString(strPath.c_str())));
    return p != nullptr ? p->ID() : -1;
}

TEST(VRMLNodesModule, TheEntryPointAnnouncesItselfEachTimeAndMakesOneObjectWithOneBrowser)
{
    std::ostringstream lines;
    CvxCore::SetDiagnosticStream(&lines);
    CvxModule* pFirst = nullptr;
    CvxModule* pSecond = nullptr;
    ModuleEntryPoint(&CvxCore::wldSystem(), &pFirst);
    CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    auto* pWorld = new CvxWorld(CvxString(u"Second"));
    // Another world is passed on purpose: the second load must hand back the first module, still
    // tied to the system world.
    ModuleEntryPoint(pWorld, &pSecond);
    // Must come before the first ASSERT, which leaves the test at once on failure and would leave
    // the core writing to a destroyed local stream.
    CvxCore::SetDiagnosticStream(nullptr);

    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst, pSecond);
    auto* pModule = dynamic_cast<CvxModuleVRMLNodes*>(pFirst);
    ASSERT_NE(pModule, nullptr);
    EXPECT_EQ(pModule->pWorld(), &CvxCore::wldSystem());
    EXPECT_EQ(pModule->strFullName(), CvxString(u"Modules/VRMLNodes"));
    EXPECT_EQ(pModule->strInformation(), CvxString(u"VRML attribute module for NIVREL"));
    EXPECT_EQ(pModule->cVersion(), 1);
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(pModule->pBrowser(), pBrowser);
    EXPECT_EQ(CvxVRMLBrowser::pTheBrowser(), pBrowser) << "a second load makes no second browser";
    EXPECT_EQ(pVRMLNodesModule(), pModule);

    std::ostringstream address;
    address << static_cast<const void*>(pModule);
    // The second load prints its greeting but no second "registered" line, which shows that no
    // other object was made.
    EXPECT_EQ(lines.str(), "-- Initialising VRMLNodes module.\n-- Module registered at " + address.str() +
                               "\n-- Initialising VRMLNodes module.\n");

    ModuleExitPoint();
    EXPECT_EQ(CvxVRMLBrowser::pTheBrowser(), nullptr);
    EXPECT_EQ(pVRMLNodesModule(), nullptr);
    // An exit with no module loaded has to be harmless.
    ModuleExitPoint();
    CvxWorld::Delete(pWorld);
}

TEST(VRMLNodesModule, EverythingIsRegisteredInTheFixedOrderAndNothingIsLeftAfterwards)
{
    CvxModule* pModule = nullptr;
    ModuleEntryPoint(&CvxCore::wldSystem(), &pModule);
    // What the browser makes with the module as its owner lives as long as the module object.
    EXPECT_EQ(OwnedBy(pModule), kBrowserEntries);
    pModule->RegisterResources();
    pModule->AcquireResources();

    // A selection in registration order, not the full list; other entries may lie between two
    // neighbours.
    const std::vector<std::u16string> order = {
        u"Attributes/VRML/EventInfo",
        u"Attributes/Updatable/TimeSensor/VRML",
        u"Attributes/Executable/VRML/ScriptNode",
        u"AttributeComponents/VRML/Event/Field/SFBool",
        u"AttributeComponents/VRML/Event/Field/MFVec3f",
        u"AttributeComponents/VRML/Event/In/SFBool",
        u"AttributeComponents/VRML/Event/Out/SFColor",
        u"AttributeComponents/VRML/Event/ExposedField/MFVec3f",
        u"Attributes/Interpolators/Scalar/VRML",
        u"Attributes/Interpolators/Orientation/VRML",
        u"Attributes/Interpolators/Position/VRML",
        u"Attributes/Interpolators/Color/VRML",
        u"Attributes/Interpolators/Coordinate/VRML",
        u"Attributes/Interpolators/Normal/VRML",
    };
    // Starting at -1 makes a missing first entry fail too, as -1 is not greater than -1.
    int32_t idPrevious = -1;
    for (const std::u16string& strPath : order)
    {
        const int32_t id = DescriptionID(strPath);
        EXPECT_GT(id, idPrevious) << CvxString(strPath.c_str()).UTF8();
        idPrevious = id;
        EXPECT_EQ(CvxCore::Registry().Find(CvxString(strPath.c_str()))->pmodOwner(), pModule);
    }
    // The static type IDs must hold the IDs of the registered descriptions, also for the template
    // classes.
    EXPECT_EQ(CvxVRMLExposedField<SvxVRMLSFVec3F>::m_Type,
              DescriptionID(u"AttributeComponents/VRML/Event/ExposedField/SFVec3f"));
    EXPECT_EQ(CvxVRMLField<CvxVRMLMFValue<SvxVRMLSFString>>::m_Type,
              DescriptionID(u"AttributeComponents/VRML/Event/Field/MFString"));
    EXPECT_EQ(CvxAttrVRMLTimeSensor::m_Type, DescriptionID(u"Attributes/Updatable/TimeSensor/VRML"));
    EXPECT_EQ(CvxAttrScriptNode::m_Type, DescriptionID(u"Attributes/Executable/VRML/ScriptNode"));
    // For interfaces and public symbols only presence is checked, neither order nor owner.
    for (const char16_t* pszPath :
         {u"AttrInterfaces/Updatable/TimeSensor/VRML", u"AttrInterfaces/Executable/VRML/ScriptNode",
          u"PublicSymbols/isBound/(i)v", u"PublicSymbols/bindTime/(d)v", u"PublicSymbols/value_changed/(!j)v",
          u"PublicSymbols/fraction_changed/(f)v"})
        EXPECT_NE(CvxCore::Registry().Find(CvxString(pszPath)), nullptr) << CvxString(pszPath).UTF8();

    // Undoes the two steps above in reverse: acquired last, released first.
    pModule->ReleaseResources();
    pModule->FreeResources();
    // Only what the browser made may remain until the module itself goes.
    EXPECT_EQ(OwnedBy(pModule), kBrowserEntries);
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"Attributes/Interpolators/Normal/VRML")), nullptr);
    ModuleExitPoint();
    EXPECT_TRUE(OwnedBy(pModule).empty());
}

} // namespace
} // namespace Quillomere::Test
