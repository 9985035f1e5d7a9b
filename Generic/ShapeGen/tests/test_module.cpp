// Tests of the module object: its entry points and singleton, the descriptions and interface entries it
// registers and removes, the evaluation functions it publishes, and the module as the core loads it, next to
// the geometry attribute module whose scale gives a primitive its size.
#include "Core/interfaces/geominterfaces.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/module.h"
#include "Core/model/poi.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "Core/script/executor.h"
#include "ShapeGen/box.h"
#include "ShapeGen/elevationgrid.h"
#include "ShapeGen/extrusion.h"
#include "ShapeGen/shapegen.h"
#include "support/nivrel.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif
namespace Quillomere
{
namespace
{

// Drives the module in three ways: directly through its entry point in a started core (Module), as
// a library loaded into a world (LoadedModule), and through the host program's registry listing
// (the last test). The word tables below are the shared expectation: they build registry paths,
// which the tests look up to compare owners, type IDs and interfaces, or to check that removal
// left nothing. The registry and the module singleton are process-wide, so both fixtures start the
// core before a test and free it afterwards. Within a test the order is enter or load, register,
// acquire, then release, free and exit or unload. The order of the words matters too, since type
// IDs must rise along the tables.
const char* const kWords[] = {"Sphere", "Cylinder", "Cone", "Box"};
const char* const kInterfaceKinds[] = {"Vertices", "Facets", "Normals", "TexCoords"};
// The primitives with geometry of their own, in table order after the solid ones, with the number of
// interface kinds each offers (the first ones of kInterfaceKinds).
struct SvxEvaluated
{
    // Serves as the last part of the registry path and is also the expected user name and tag of
    // the description.
    const char* pszWord;
    // Length of the prefix of kInterfaceKinds that applies: 2 means Vertices and Facets but no
    // Normals or TexCoords, and 0 means a description without interface entries. A type offering,
    // say, only Normals could not be expressed this way.
    int32_t cInterfaces;
};
const SvxEvaluated kEvaluated[] = {{"ElevationGrid", 2}, {"Extrusion", 4}, {"Text", 4}, {"FontStyle", 0}};
// The interface type IDs of the four kinds, in the same order (known once the core has started).
int32_t InterfaceType(int32_t k)
{
    // Not static on purpose of correctness: the IDs are read again on each call, whereas a static
    // table would keep the values of the first core start for the later tests.
    const int32_t aid[] = {CvxVertexInterface::m_Type, CvxFacetInterface::m_Type, CvxNormalInterface::m_Type,
                           CvxTexCoordInterface::m_Type};
    return aid[k];
}

// The start must bring its own trailing slash, as none is added between the two parts.
std::string Path(const char* pszStart, const char* pszWord)
{
    return std::string(pszStart) + pszWord;
}

// Gives null when nothing is registered at the path, which the removal tests rely on. Callers cast
// the result to the class they expect, so an entry of another class fails their check as a missing
// one does.
CvxRegistryEntry* Find(const std::string& strPath)
{
    return CvxCore::Registry().Find(CvxString(strPath.c_str()));
}

// Every path of the module's entries, each description before its interface entries.
std::vector<std::string> Paths()
{
    // With the present tables this yields 34 paths: five for each of the four solids, then 3 for
    // ElevationGrid, 5 each for Extrusion and Text, and 1 for FontStyle. The module's own entry,
    // Modules/ShapeGen, is not among them.
    std::vector<std::string> a;
    const auto Add = [&a](const char* pszWord, int32_t cInterfaces)
    {
        a.push_back(Path("Attributes/Geometry/", pszWord));
        for (int32_t k = 0; k < cInterfaces; ++k)
            a.push_back(std::string("AttrInterfaces/Geometry/") + kInterfaceKinds[k] + "/" + pszWord);
    };
    for (const char* pszWord : kWords)
        Add(pszWord, 4);
    for (const SvxEvaluated& e : kEvaluated)
        Add(e.pszWord, e.cInterfaces);
    return a;
}

// A started core whose diagnostics are kept; the module object, when a test made one, is freed and deleted
// afterwards (freeing finds nothing to remove when nothing was registered).
class Module : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stream is set only after the core has started, so m_diagnostics holds what is
        // written from then on. The entry point test compares its whole text and depends on this.
        CvxCore::RegisterResources();
        CvxCore::SetDiagnosticStream(&m_diagnostics);
    }
    void TearDown() override
    {
        // The order counts: the module takes its entries out while the registry still exists, then
        // the object goes, and the core is freed last. The stream is reset in between because
        // m_diagnostics dies with the fixture and the core must not keep a pointer to it.
        if (CvxModuleShapeGen* pModule = CvxModuleShapeGen::pSingleton())
            pModule->FreeResources();
        CvxModuleShapeGen::Exit();
        CvxCore::SetDiagnosticStream(nullptr);
        CvxCore::FreeResources();
    }

    // The object the entry point hands out, registered when asked.
    CvxModuleShapeGen* Enter(bool fRegister = false)
    {
        // Enter passes the object back through the pointer argument. The cast down to
        // CvxModuleShapeGen relies on that object being this module's own singleton, which the
        // first test confirms.
        CvxModule* pModule = nullptr;
        CvxModuleShapeGen::Enter(&CvxCore::wldSystem(), &pModule);
        if (fRegister)
            pModule->RegisterResources();
        return static_cast<CvxModuleShapeGen*>(pModule);
    }

    // Owned by the fixture, so every test begins with an empty text.
    std::ostringstream m_diagnostics;
};

TEST_F(Module, TheEntryPointMakesTheObjectOnceAndAnnouncesEveryCall)
{
    // The calls up to the diagnostics check must stay at two: the expected text has one
    // "Initialising" line per call but a single "registered" line, from the call that made the
    // object.
    CvxModuleShapeGen* pFirst = Enter();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(Enter(), pFirst);
    EXPECT_EQ(CvxModuleShapeGen::pSingleton(), pFirst);
    // The registration line contains the object's address, which differs from run to run;
    // HideAddresses turns it into 0x? so that the text can be compared as a whole.
    EXPECT_EQ(Quillomere::Test::HideAddresses(m_diagnostics.str()),
              "-- Initialising Geometric Primitives module.\n"
              "-- Module registered at 0x?\n"
              "-- Initialising Geometric Primitives module.\n");
    EXPECT_EQ(pFirst->strFullName(), CvxString("Modules/ShapeGen"));
    EXPECT_EQ(pFirst->strInformation(), CvxString("Geometric Primitives module for NIVREL"));
    EXPECT_EQ(pFirst->cVersion(), 1);
    EXPECT_EQ(pFirst->fFlags(), 0);
    EXPECT_EQ(pFirst->pWorld(), &CvxCore::wldSystem());
    EXPECT_EQ(dynamic_cast<CvxModule*>(Find("Modules/ShapeGen")), pFirst);

    // Exit must take away both the singleton and its registry entry. A new Enter then has to build
    // a fresh object, which the second "registered" line proves.
    CvxModuleShapeGen::Exit();
    EXPECT_EQ(CvxModuleShapeGen::pSingleton(), nullptr);
    EXPECT_EQ(Find("Modules/ShapeGen"), nullptr);
    // Emptied so that the search below cannot find the registration line of the first object.
    m_diagnostics.str("");
    EXPECT_NE(Enter(), nullptr);
    EXPECT_NE(m_diagnostics.str().find("-- Module registered at "), std::string::npos);
}

TEST_F(Module, EachPrimitiveGetsItsDescriptionAndFourInterfaceEntriesInTableOrder)
{
    CvxModuleShapeGen* pModule = Enter(true);
    // Starts below zero so that the first ID only has to be non-negative; from then on each ID
    // must exceed the one before, which ties the registration order to kWords.
    int32_t idPrevious = -1;
    for (const char* pszWord : kWords)
    {
        auto* pDescription =
            dynamic_cast<CvxAttributeDescription*>(Find(Path("Attributes/Geometry/", pszWord)));
        ASSERT_NE(pDescription, nullptr) << pszWord;
        EXPECT_EQ(pDescription->pmodOwner(), pModule) << pszWord;
        EXPECT_EQ(pDescription->strUserName(), CvxString(pszWord));
        EXPECT_EQ(pDescription->strTag(), CvxString(pszWord));
        EXPECT_GT(pDescription->ID(), idPrevious) << pszWord;
        idPrevious = pDescription->ID();
        // The link between description and interface is checked from both ends: the entry names
        // the attribute type and interface type it joins, and the description finds that same
        // entry by interface type.
        for (int32_t k = 0; k < 4; ++k)
        {
            const std::string strPath =
                std::string("AttrInterfaces/Geometry/") + kInterfaceKinds[k] + "/" + pszWord;
            auto* pEntry = dynamic_cast<CvxAttributeInterfaceBase*>(Find(strPath));
            ASSERT_NE(pEntry, nullptr) << strPath;
            EXPECT_EQ(pEntry->pmodOwner(), pModule) << strPath;
            EXPECT_EQ(pEntry->AttributeType(), pDescription->ID()) << strPath;
            EXPECT_EQ(pEntry->InterfaceType(), InterfaceType(k)) << strPath;
            EXPECT_EQ(pEntry->iOrder(), 0) << strPath;
            EXPECT_EQ(pDescription->FindInterface(InterfaceType(k)), pEntry) << strPath;
            // Casting no attribute must give null and not a pointer shifted from null.
            EXPECT_EQ(pEntry->Cast(nullptr), nullptr) << strPath;
        }
    }
    // Box is the last word, so idPrevious holds its ID here. This ties the ID in the registry to
    // the one the class reports; reordering kWords would break it.
    EXPECT_EQ(CvxAttrBox::TypeID(), idPrevious);
}

TEST_F(Module, ThePropertiesAreNameEntityAndTheIntegersOfEachPrimitive)
{
    Enter(true);
    struct Case
    {
        const char* pszWord;
        // Only the properties of the primitive itself, in ID order; Name and Entity are added in
        // front for each case below.
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Sphere", {"Subdivisions", "Material"}},
        {"Cylinder", {"Subdivisions", "TopMaterial", "BottomMaterial", "SideMaterial"}},
        {"Cone", {"Subdivisions", "BottomMaterial", "SideMaterial"}},
        {"Box",
         {"TopMaterial", "BottomMaterial", "FrontMaterial", "BackMaterial", "LeftMaterial", "RightMaterial"}},
    };
    for (const Case& c : cases)
    {
        auto* pDescription = dynamic_cast<CvxDescription*>(Find(Path("Attributes/Geometry/", c.pszWord)));
        ASSERT_NE(pDescription, nullptr);
        struct Seen
        {
            std::string name;
            int32_t type, usage, id, count;
            bool operator==(const Seen&) const = default;
        };
        std::vector<Seen> seen;
        // The iterator starts on the first property, so This comes before the first Next, and a
        // null ends the walk.
        CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties();
        for (CvxAttributeProperty* p = it.This(); p != nullptr; p = it.Next())
            seen.push_back({p->Name().Latin1(), p->Type(), p->Usage(), p->ID(), p->Index()});
        // Name and Entity come first with fixed negative IDs. The primitive's own properties are
        // then numbered from 1 in list order: for Cone, Subdivisions is 1, BottomMaterial 2 and
        // SideMaterial 3. Moving a name in a case therefore changes the ID expected for it.
        std::vector<Seen> expected = {{"Name", 5, 1, -29, 1}, {"Entity", 77, 1, -20, 1}};
        for (size_t i = 0; i < c.names.size(); ++i)
            expected.push_back({c.names[i], 1, -1, static_cast<int32_t>(i) + 1, 1});
        // Compares the lists as wholes, so a missing, additional or misplaced property fails as
        // well as a wrong number.
        EXPECT_TRUE(seen == expected) << c.pszWord;
    }
}

TEST_F(Module, TheGridAndTheExtrusionFollowTheSolidsWithTheInterfacesTheyOffer)
{
    CvxModuleShapeGen* pModule = Enter(true);
    // Continues from the ID of Box, the last of the solids, so the first type here must already
    // lie above it.
    int32_t idPrevious = CvxAttrBox::TypeID();
    for (const SvxEvaluated& e : kEvaluated)
    {
        auto* pDescription =
            dynamic_cast<CvxAttributeDescription*>(Find(Path("Attributes/Geometry/", e.pszWord)));
        ASSERT_NE(pDescription, nullptr) << e.pszWord;
        EXPECT_EQ(pDescription->pmodOwner(), pModule) << e.pszWord;
        EXPECT_EQ(pDescription->strUserName(), CvxString(e.pszWord));
        EXPECT_EQ(pDescription->strTag(), CvxString(e.pszWord));
        EXPECT_GT(pDescription->ID(), idPrevious) << e.pszWord;
        idPrevious = pDescription->ID();
        for (int32_t k = 0; k < 4; ++k)
        {
            const std::string strPath =
                std::string("AttrInterfaces/Geometry/") + kInterfaceKinds[k] + "/" + e.pszWord;
            auto* pEntry = dynamic_cast<CvxAttributeInterfaceBase*>(Find(strPath));
            // Kinds past the offered prefix must be absent both as a registry path and from the
            // description's own lookup. For ElevationGrid these are k = 2 and 3, for FontStyle all
            // four.
            if (k >= e.cInterfaces)
            {
                EXPECT_EQ(pEntry, nullptr) << strPath;
                EXPECT_EQ(pDescription->FindInterface(InterfaceType(k)), nullptr) << strPath;
                continue;
            }
            ASSERT_NE(pEntry, nullptr) << strPath;
            EXPECT_EQ(pEntry->pmodOwner(), pModule) << strPath;
            EXPECT_EQ(pEntry->AttributeType(), pDescription->ID()) << strPath;
            EXPECT_EQ(pEntry->InterfaceType(), InterfaceType(k)) << strPath;
            EXPECT_EQ(pDescription->FindInterface(InterfaceType(k)), pEntry) << strPath;
        }
    }
    // Stricter than the rising order checked in the loop: no other type may take an ID between
    // these two.
    EXPECT_EQ(CvxAttrElevationGrid::TypeID() + 1, CvxAttrExtrusion::TypeID());
}

TEST_F(Module, TheGridAndTheExtrusionListTheirPropertiesInIDOrderEndingWithEvaluate)
{
    Enter(true);
    // Name, type, usage, ID and size of every property, sub-properties indented below their parent.
    const auto List = [](const char* pszWord)
    {
        std::vector<std::string> a;
        // Makes one line per property, for example "XSpacing 2 -1 3 1": name, type, usage, ID and
        // the value of Index.
        const auto Add = [&a](const CvxAttributeProperty& p, const std::string& strIndent)
        {
            std::string str = strIndent + p.Name().Latin1() + " " + std::to_string(p.Type()) + " " +
                              std::to_string(p.Usage()) + " " + std::to_string(p.ID()) + " " +
                              std::to_string(p.Index());
            // A method is listed among the properties but also carries a script name, which is put
            // at the end of its line, as in "Evaluate 10 1 0 1 ElevationGrid@Evaluate".
            if (const auto* pMethod = dynamic_cast<const CvxAttributeMethod*>(&p))
                str += " " + pMethod->strHXLName().Latin1();
            a.push_back(str);
        };
        auto* pDescription = dynamic_cast<CvxDescription*>(Find(Path("Attributes/Geometry/", pszWord)));
        CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties();
        for (CvxAttributeProperty* p = it.This(); p != nullptr; p = it.Next())
        {
            Add(*p, "");
            // Goes one level down and no further; properties nested more deeply would not show up
            // in the list.
            CvxChildIterator<CvxAttributeProperty> sub = p->Properties();
            for (CvxAttributeProperty* q = sub.This(); q != nullptr; q = sub.Next())
                Add(*q, "  ");
        }
        return a;
    };
    // IDs rise from the negative pair through 1 to 13, and Evaluate follows with ID 0, so its
    // place at the end comes from the order of registration and not from its number.
    EXPECT_EQ(List("ElevationGrid"), (std::vector<std::string>{
                                         "Name 5 1 -29 1",
                                         "Entity 77 1 -20 1",
                                         "XDimension 1 -1 1 1",
                                         "ZDimension 1 -1 2 1",
                                         "XSpacing 2 -1 3 1",
                                         "ZSpacing 2 -1 4 1",
                                         "ColorPerVertex 1 -1 5 1",
                                         "NormalPerVertex 1 -1 6 1",
                                         "CreaseAngle 2 -1 7 1",
                                         "ccw 1 -1 8 1",
                                         "Solid 1 -1 9 1",
                                         "Material 33 -1 10 0",
                                         "Height 34 -1 11 0",
                                         "NumHeights 1 1 12 1",
                                         "NumMaterials 1 1 13 1",
                                         "Evaluate 10 1 0 1 ElevationGrid@Evaluate",
                                     }));
    // Sub-properties share one run of IDs with their parents: Rib is 2, its children are 3 and 4,
    // and NumSpines goes on with 5. Adding a child therefore shifts the numbers of everything
    // after it.
    EXPECT_EQ(List("Extrusion"), (std::vector<std::string>{
                                     "Name 5 1 -29 1",
                                     "Entity 77 1 -20 1",
                                     "NumRibs 1 1 1 0",
                                     "Rib 32 -1 2 0",
                                     "  Vertex 39 -1 3 0",
                                     "  NumVertices 1 1 4 0",
                                     "NumSpines 1 1 5 0",
                                     "Spine 32 -1 6 0",
                                     "  RibIndex 1 -1 7 1",
                                     "  Translation 7 -1 8 1",
                                     "  Scale 7 -1 9 1",
                                     "  ScaleOrientationAxis 7 -1 10 1",
                                     "  ScaleOrientationAngle 2 -1 11 1",
                                     "  OrientationAxis 7 -1 12 1",
                                     "  OrientationAngle 2 -1 13 1",
                                     "CreaseAngle 2 -1 14 0",
                                     "BeginCap 1 -1 15 0",
                                     "EndCap 1 -1 16 0",
                                     "ccw 1 -1 17 0",
                                     "Convex 1 -1 18 0",
                                     "Solid 1 -1 19 0",
                                     "Evaluate 10 1 0 1 Extrusion@Evaluate",
                                 }));
}

TEST_F(Module, FreeResourcesLeavesNoneOfTheModulesEntriesAndMayRunAgain)
{
    CvxModuleShapeGen* pModule = Enter(true);
    // Takes away the entries but not the module object, which is why the same pointer can be used
    // again below. TearDown makes yet another call, so freeing has to bear repetition.
    pModule->FreeResources();
    for (const std::string& strPath : Paths())
        EXPECT_EQ(Find(strPath), nullptr) << strPath;
    pModule->FreeResources();
}

TEST_F(Module, RemovalAfterAPartialRegistrationRemovesWhatExists)
{
    // Entered without registering, so that the Box description added next is the only one present.
    CvxModuleShapeGen* pModule = Enter();
    CvxAttrBox::RegisterDescription();
    // Registering the description also brings its interface entries; TexCoords is the last kind in
    // the table. FreeResources then has to pass over the other primitives, which were never
    // registered.
    ASSERT_NE(Find("AttrInterfaces/Geometry/TexCoords/Box"), nullptr);
    pModule->FreeResources();
    for (const std::string& strPath : Paths())
        EXPECT_EQ(Find(strPath), nullptr) << strPath;
}

// What the subscribed compiler saw: "name signature module-or-other handler-or-none [world]" per call, and
// the last handler it was given.
std::vector<std::string> g_astrSeen;
// Set only by calls that carry a handler, so it survives the withdrawal. After the test's three
// registrations it is the one of Text@Evaluate.
PvxNativeFunction g_pfnHandler = nullptr;
// Keyed by function name, so that a handler published under the wrong name is noticed.
std::map<std::string, PvxNativeFunction> g_handlers;

// Subscribed to both the register and the remove point, and turns each record into one line of
// text, such as "Text@Evaluate (T)v module handler". On removal the handler is null and the line
// ends in "none", so the same function shows both directions.
EvxFunctor Seen(CvxCompilerRecord& record, int32_t& iResult)
{
    g_astrSeen.push_back(record.m_strName.Latin1() + " " + record.m_strSignature.Latin1() +
                         (record.m_pModule == CvxModuleShapeGen::pSingleton() ? " module" : " other") +
                         (record.m_pfnHandler != nullptr ? " handler" : " none") +
                         (record.m_pWorld == nullptr ? "" : " world"));
    if (record.m_pfnHandler != nullptr)
    {
        g_pfnHandler = record.m_pfnHandler;
        g_handlers[record.m_strName.Latin1()] = record.m_pfnHandler;
    }
    iResult = 1;
    return evxFunctorStop;
}

TEST_F(Module, AcquireAndReleasePublishAndWithdrawTheThreeEvaluationFunctions)
{
    CvxModuleShapeGen* pModule = Enter(true);
    // The executor is acquired before its two points are looked up, and the functors are attached
    // before the module acquires its resources; a subscriber attached later would miss the calls.
    CvxExecutorState::AcquireResources();
    auto* pRegister = dynamic_cast<CvxCompilerPoint*>(Find("POI/Executor/RegisterFunction"));
    auto* pRemove = dynamic_cast<CvxCompilerPoint*>(Find("POI/Executor/Remove"));
    ASSERT_NE(pRegister, nullptr);
    ASSERT_NE(pRemove, nullptr);
    CvxFunctor<CvxCompilerRecord, int32_t> onRegister(pRegister, &Seen);
    CvxFunctor<CvxCompilerRecord, int32_t> onRemove(pRemove, &Seen);

    // The list is a global and outlives a test, so it is emptied before each of the two steps
    // whose calls are compared in full.
    g_astrSeen.clear();
    pModule->AcquireResources();
    EXPECT_EQ(g_astrSeen, (std::vector<std::string>{"ElevationGrid@Evaluate (T)v module handler",
                                                    "Extrusion@Evaluate (T)v module handler",
                                                    "Text@Evaluate (T)v module handler"}));
    EXPECT_EQ(g_handlers["ElevationGrid@Evaluate"], &CvxAttrElevationGrid::ScriptEvaluate);
    EXPECT_EQ(g_handlers["Extrusion@Evaluate"], &CvxAttrExtrusion::ScriptEvaluate);
    g_astrSeen.clear();
    pModule->ReleaseResources();
    EXPECT_EQ(g_astrSeen, (std::vector<std::string>{"ElevationGrid@Evaluate (T)v module none",
                                                    "Extrusion@Evaluate (T)v module none",
                                                    "Text@Evaluate (T)v module none"}));

    // A call takes its attribute argument and leaves the attribute as it is.
    ASSERT_NE(g_pfnHandler, nullptr);
    // The handler is called directly, after its withdrawal, with the script stack prepared by
    // hand. The argument is a Box although the handler is the one of Text, so it must cope with an
    // attribute of another type.
    CvxWorld world(CvxString("Evaluate"));
    auto* pBox = new CvxAttrBox(new CvxEntity(world.pentRoot()), 3);
    // Taken before the call; an equal stamp afterwards shows that the call did not mark the
    // attribute as changed.
    const uint32_t uStamp = pBox->LastChange();
    CvxExecutorState state(&world, nullptr);
    state.PushAttributeID(pBox->AttributeID());
    g_pfnHandler(&state);
    // An empty stack means the argument was taken off and no result was left behind. It also sets
    // up the next call, which finds no argument.
    EXPECT_EQ(state.StackTop(), 0u);
    EXPECT_EQ(pBox->LastChange(), uStamp);
    // Without an argument the call fails as every native call does.
    EXPECT_THROW(g_pfnHandler(&state), XvxExecutorRunTime);
    CvxExecutorState::ReleaseResources();
}

// ---- the module as the core loads it ----------------------------------------------------------------------

class LoadedModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The steps build on each other: the core first, then the LibPath macro that the module
        // locations use, then the world with its load entries, and only then loading, registering
        // and acquiring.
        CvxCore::RegisterResources();
        new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString(NIVREL_MODULE_DIR));
        m_pWorld = new CvxWorld(CvxString(u"Loaded"));
        // geomdata is linked before shapegen. It is needed because the size test creates a scale
        // attribute, which it looks up by path.
        for (const char16_t* pszLocation : {u"%LibPath%\\geomdata.dll", u"%LibPath%\\shapegen.dll"})
            CvxLoadModuleLibrary::Create(CvxString(u"Module"), CvxString(pszLocation))
                ->LinkLastChild(m_pWorld->pmodLoadModuleRoot());
        m_pWorld->LoadModules();
        m_pWorld->RegisterModulesResources();
        m_pWorld->AcquireModulesResources();
    }
    void TearDown() override
    {
        // The world goes before the core, since its modules and attributes still depend on the
        // core's resources. This also holds for the test that has already unloaded the modules.
        delete m_pWorld;
        CvxCore::FreeResources();
    }

    // A new attribute of the type registered at the path, on the entity.
    static CvxAttribute* Create(const char* pszPath, CvxEntity* pEntity)
    {
        // Works from the registry path alone, so the test needs no class of the module that
        // supplies the type. A missing description is reported and gives null; the ASSERT macros
        // cannot be used here because they return without a value, so callers check the result
        // themselves.
        auto* pDescription = dynamic_cast<CvxAttributeDescription*>(Find(pszPath));
        EXPECT_NE(pDescription, nullptr) << pszPath;
        return pDescription != nullptr ? pDescription->Create(pEntity) : nullptr;
    }

    CvxWorld* m_pWorld = nullptr;
};

TEST_F(LoadedModule, TheLoadedLibraryIsTheModuleAndItsEntriesGoWithIt)
{
    // No test code calls Enter here, so the singleton can only come from loading the library. It
    // also shows that the test program and the loaded library see the same static object.
    EXPECT_NE(CvxModuleShapeGen::pSingleton(), nullptr);
    EXPECT_EQ(dynamic_cast<CvxModule*>(Find("Modules/ShapeGen")), CvxModuleShapeGen::pSingleton());
    for (const char* pszWord : kWords)
        EXPECT_NE(dynamic_cast<CvxAttributeDescription*>(Find(Path("Attributes/Geometry/", pszWord))),
                  nullptr);
    // The reverse of the order in SetUp. The entries have to go while the library's code is still
    // loaded, as unloading takes that code away.
    m_pWorld->ReleaseModulesResources();
    m_pWorld->FreeModulesResources();
    m_pWorld->UnloadModules();
    for (const char* pszWord : kWords)
        EXPECT_EQ(Find(Path("Attributes/Geometry/", pszWord)), nullptr) << pszWord;
    EXPECT_EQ(CvxModuleShapeGen::pSingleton(), nullptr);
}

TEST_F(LoadedModule, AScaleOnThePrimitivesEntityGivesItsSize)
{
    // As the VRML nodes' fields feed it: Box size, Cone bottomRadius and height, Cylinder radius and height,
    // Sphere radius.
    struct Case
    {
        const char* pszWord;
        CvxVector3D vecScale;
        CvxVector3D vecMin, vecMax;
    };
    // The expected limits follow from the unscaled shapes: Box runs from -0.5 to 0.5 on each axis,
    // Cone and Cylinder have radius 1 and height 1, and Sphere has radius 1. For the Cylinder, a
    // scale of 0.5, 6, 0.5 gives x = 1 * 0.5 = 0.5 and y = 0.5 * 6 = 3.
    const Case cases[] = {
        {"Box", {2, 3, 4}, {-1, -1.5f, -2}, {1, 1.5f, 2}},
        {"Cone", {2, 3, 2}, {-2, -1.5f, -2}, {2, 1.5f, 2}},
        {"Cylinder", {0.5f, 6, 0.5f}, {-0.5f, -3, -0.5f}, {0.5f, 3, 0.5f}},
        {"Sphere", {2.5f, 2.5f, 2.5f}, {-2.5f, -2.5f, -2.5f}, {2.5f, 2.5f, 2.5f}},
    };
    for (const Case& c : cases)
    {
        // A new entity for each case keeps the scale of one primitive from acting on the next.
        auto* pEntity = new CvxEntity(m_pWorld->pentRoot());
        CvxAttribute* pScale = Create("Attributes/Transform/Scale/Standard", pEntity);
        ASSERT_NE(pScale, nullptr);
        pScale->SetNamedPropertyValue(CvxString("x"), CvxPropertyValueFloat(c.vecScale.x()));
        pScale->SetNamedPropertyValue(CvxString("y"), CvxPropertyValueFloat(c.vecScale.y()));
        pScale->SetNamedPropertyValue(CvxString("z"), CvxPropertyValueFloat(c.vecScale.z()));
        CvxAttribute* pShape = Create(Path("Attributes/Geometry/", c.pszWord).c_str(), pEntity);
        ASSERT_NE(pShape, nullptr);

        // Read after the three scale values are set, so that it includes them. The vertices come
        // from the shape unscaled and get their size only through this matrix.
        const CvxMatrix m = pEntity->TransformLocalToEntity(nullptr);
        const CvxContiguousArray<CvxVector3D>& avec =
            CvxAttributeInterface<CvxVertexInterface>::Resolve(pShape)->Vertices(nullptr);
        // Starts from reversed limits beyond any vertex here, so the first vertex replaces them.
        // Without vertices they would remain and the comparisons below would fail.
        CvxVector3D vecMin(1e9f, 1e9f, 1e9f), vecMax(-1e9f, -1e9f, -1e9f);
        for (int32_t i = 0; i < avec.Count(); ++i)
        {
            const CvxVector3D v(m * CvxVector4D(avec.At(i)));
            vecMin = CvxVector3D(std::min(vecMin.x(), v.x()), std::min(vecMin.y(), v.y()),
                                 std::min(vecMin.z(), v.z()));
            vecMax = CvxVector3D(std::max(vecMax.x(), v.x()), std::max(vecMax.y(), v.y()),
                                 std::max(vecMax.z(), v.z()));
        }
        // The limits are met only if the shape has vertices at its extremes; for the Sphere that
        // means vertices on both ends of each axis, whatever its default subdivision.
        EXPECT_EQ(vecMin, c.vecMin) << c.pszWord;
        EXPECT_EQ(vecMax, c.vecMax) << c.pszWord;
    }
}

// ---- the module as the host lists it ----------------------------------------------------------------------

TEST(Nivrel, TheRegistryOfTheModuleListsEveryPrimitivesPaths)
{
    namespace T = Quillomere::Test;
    // Runs the host as a program of its own and reads its output, so this test needs neither
    // fixture nor a core started here.
    const T::SvxRun run = T::Nivrel("registry --module shapegen", "/");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    std::vector<std::string> astrLines;
    std::istringstream lines(run.strOut);
    for (std::string strLine; std::getline(lines, strLine);)
        astrLines.push_back(strLine);
    // The same list the removal tests use, with the module's own entry added because Paths leaves
    // it out.
    std::vector<std::string> astrExpected = Paths();
    astrExpected.push_back("Modules/ShapeGen");
    // Looks for whole lines, so a longer path containing the expected one does not count. Order
    // and additional lines are ignored, which is why the absent paths need a check of their own
    // below.
    for (const std::string& strPath : astrExpected)
        EXPECT_NE(std::find(astrLines.begin(), astrLines.end(), strPath), astrLines.end()) << strPath;
    // The two kinds beyond the prefix of 2 that kEvaluated gives ElevationGrid.
    for (const char* pszAbsent :
         {"AttrInterfaces/Geometry/Normals/ElevationGrid", "AttrInterfaces/Geometry/TexCoords/ElevationGrid"})
        EXPECT_EQ(std::find(astrLines.begin(), astrLines.end(), pszAbsent), astrLines.end()) << pszAbsent;
}

} // namespace
} // namespace Quillomere
