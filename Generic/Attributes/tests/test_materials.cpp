// Materials: the material table (resizing, entries, entity references, renumbering), the surface values and
// the maps that name images by ID, their change tests, copies and registration, and the material table's
// script function that names the material entity.
#include "Attributes/colourmaps.h"
#include "Attributes/materials.h"
#include "Attributes/tests/hxl_stack.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "Core/script/lighthxl.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

using Test::CvxScriptStack;
using Test::FindHxlFunction;

// Runs once around all tests of the program, not around each test. The core resources go in before
// the four descriptions and are freed after them, because the descriptions live in the core's
// registry. GoogleTest takes ownership of the environment object, so it must not be deleted here.
class CvxMaterialEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxCore::RegisterResources();
        CvxAttrMaterialReference::RegisterDescription();
        CvxAttrMaterialSurface::RegisterDescription();
        CvxAttrMaterialMaps::RegisterDescription();
        CvxAttrColorMap::RegisterDescription();
    }
    void TearDown() override
    {
        CvxAttrMaterialReference::RemoveDescription();
        CvxAttrMaterialSurface::RemoveDescription();
        CvxAttrMaterialMaps::RemoveDescription();
        CvxAttrColorMap::RemoveDescription();
        CvxCore::FreeResources();
    }
};

::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxMaterialEnvironment);

// Gives each test a fresh world with one entity. The worlds are deleted at the end; tests do not
// delete the attributes they make, apart from one image and the duplicates.
class MaterialTest : public ::testing::Test
{
protected:
    // The inner assignment is evaluated first, as it is the argument, so m_pWorld is set before
    // the entity is made in it.
    void SetUp() override { m_pEntity = NewEntity(m_pWorld = NewWorld()); }
    void TearDown() override
    {
        for (CvxWorld* pWorld : m_apWorlds)
            delete pWorld;
    }

    CvxWorld* NewWorld()
    {
        // The counter runs on across tests, so no two worlds of one run share a name: Materials1,
        // Materials2 and so on.
        static int32_t s_iWorld = 0;
        m_apWorlds.push_back(new CvxWorld(CvxString(("Materials" + std::to_string(++s_iWorld)).c_str())));
        return m_apWorlds.back();
    }
    static CvxEntity* NewEntity(CvxWorld* pWorld) { return new CvxEntity(pWorld->pentCreateSceneRoot()); }
    template <class C>
    C* New(CvxEntity* pEntity = nullptr)
    {
        // Without an argument the attribute goes on the fixture's own entity. C must be the class
        // whose Create is called, as the downcast is not checked.
        return static_cast<C*>(C::Create(pEntity != nullptr ? pEntity : m_pEntity));
    }

    static int32_t GetInt(CvxAttributeComponent& c, std::initializer_list<int32_t> ids)
    {
        // The odd start value shows whether the read stored anything: an untouched value comes
        // back as -12345 and cannot pass for a real 0.
        CvxPropertyValueInt value(-12345);
        c.GetImmediatePropertyValue(&value, ids);
        return value.Int();
    }
    static void SetInt(CvxAttributeComponent& c, std::initializer_list<int32_t> ids, int32_t i)
    {
        c.SetImmediatePropertyValue(CvxPropertyValueInt(i), ids);
    }
    static CvxEntityID GetEntity(CvxAttributeComponent& c, std::initializer_list<int32_t> ids)
    {
        CvxPropertyValueEntityID value;
        c.GetImmediatePropertyValue(&value, ids);
        return value.EntityID();
    }

    CvxWorld* m_pWorld = nullptr;
    CvxEntity* m_pEntity = nullptr;
    // Holds every world made by NewWorld, the one in m_pWorld included, and TearDown deletes them
    // from here. Deleting m_pWorld separately would free it twice.
    std::vector<CvxWorld*> m_apWorlds;
};

using R = CvxAttrMaterialReference;
using S = CvxAttrMaterialSurface;
using M = CvxAttrMaterialMaps;

// ---- the material table -----------------------------------------------------------------------------------

TEST_F(MaterialTest, ResizingKeepsTheLeadingEntriesAndRegrowsWithZeros)
{
    R* pTable = New<R>();
    SetInt(*pTable, {R::kPropNumMaterials}, 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        // Each entry gets its own values, 10 and 11 for the IDs, so that a mix-up of entries or of
        // ID and colour is visible.
        SetInt(*pTable, {R::kPropMaterial, i, R::kPropID}, 10 + i);
        SetInt(*pTable, {R::kPropMaterial, i, R::kPropColor}, 0x11223300 + i);
    }
    SetInt(*pTable, {R::kPropNumMaterials}, 1);
    struct
    {
        const char* pszWhat;
        // Paths have one to three elements, and the read below gets just a pointer without a
        // length. A row must therefore hold as many elements as its property needs.
        std::vector<int32_t> aPath;
        int32_t iExpected;
    } const afterShrink[] = {
        {"the count", {R::kPropNumMaterials}, 1},
        {"the array's count", {R::kPropMaterial, -1, 0}, 1},
        {"entry 0 keeps its ID", {R::kPropMaterial, 0, R::kPropID}, 10},
        {"entry 0 keeps its colour", {R::kPropMaterial, 0, R::kPropColor}, 0x11223300},
        {"a dropped entry reads 0", {R::kPropMaterial, 1, R::kPropID}, 0},
        {"an index past the end reads 0", {R::kPropMaterial, 5, R::kPropColor}, 0},
        {"a negative index reads 0", {R::kPropMaterial, -7, R::kPropID}, 0},
    };
    for (const auto& row : afterShrink)
    {
        // Starting from -12345 proves that the rows expecting 0 had it written by the read, rather
        // than being left untouched.
        CvxPropertyValueInt value(-12345);
        pTable->GetPropertyValue(row.aPath.data(), &value);
        EXPECT_EQ(value.Int(), row.iExpected) << row.pszWhat;
    }
    // The count through the array's -1 element; the entry that comes back is empty, not the dropped one.
    SetInt(*pTable, {R::kPropMaterial, -1, 0}, 2);
    // Entry 1 held 11 before the table shrank, so a 0 here means the entry was cleared and not
    // merely hidden by the smaller count.
    EXPECT_EQ(GetInt(*pTable, {R::kPropMaterial, 1, R::kPropID}), 0);
    EXPECT_EQ(GetInt(*pTable, {R::kPropMaterial, 1, R::kPropColor}), 0);
    // A negative count is taken as an empty table, while a count far too large throws instead of
    // being cut to some limit.
    SetInt(*pTable, {R::kPropNumMaterials}, -3);
    EXPECT_EQ(pTable->NumMaterials(nullptr), 0);
    EXPECT_THROW(SetInt(*pTable, {R::kPropNumMaterials}, INT32_MAX), XvxPropertyValueIndex);
}

TEST_F(MaterialTest, NamedPathsReachTheEntries)
{
    R* pTable = New<R>();
    // The count comes first so that entry 0 exists when the next two writes name it.
    pTable->SetNamedPropertyValue(u"NumMaterials", CvxPropertyValueInt(1));
    pTable->SetNamedPropertyValue(u"Material[0].Color", CvxPropertyValueInt(0x336699FF));
    pTable->SetNamedPropertyValue(u"Material[0].ID", CvxPropertyValueInt(17));
    // The values written by name are read through the table interface, which shows that both reach
    // the same entry. The colour's top byte is below 0x80, so the literal fits a signed 32-bit
    // integer.
    EXPECT_EQ(pTable->BaseColor(0, nullptr), 0x336699FF);
    EXPECT_EQ(pTable->Material(0, nullptr), 17);
}

TEST_F(MaterialTest, TheTableInterfaceAnswersZeroOutsideTheTable)
{
    R* pTable = New<R>();
    SetInt(*pTable, {R::kPropNumMaterials}, 2);
    SetInt(*pTable, {R::kPropMaterial, 1, R::kPropID}, 8);
    SetInt(*pTable, {R::kPropMaterial, 1, R::kPropColor}, 9);
    EXPECT_EQ(pTable->NumMaterials(nullptr), 2);
    EXPECT_EQ(pTable->Material(1, nullptr), 8);
    EXPECT_EQ(pTable->BaseColor(1, nullptr), 9);
    // The indices lie just below and just past the two entries and far out on both sides. -1 has
    // no special meaning here, unlike in a property path, where it stands for the count.
    for (int32_t i : {-1, 2, 1000, INT32_MIN})
    {
        EXPECT_EQ(pTable->Material(i, nullptr), 0) << i;
        EXPECT_EQ(pTable->BaseColor(i, nullptr), 0) << i;
    }
}

TEST_F(MaterialTest, EntityReferencesAreMadeInTheTablesOwnWorld)
{
    R* pTable = New<R>();
    SetInt(*pTable, {R::kPropNumMaterials}, 1);
    SetInt(*pTable, {R::kPropMaterial, 0, R::kPropID}, 17);
    // The table was given only the number 17. The world in the answer is that of the attribute
    // itself, added when the entity is read.
    EXPECT_EQ(GetEntity(*pTable, {R::kPropMaterial, 0, R::kPropEntity}), CvxEntityID(m_pWorld->ID(), 17));
    // An entity of another world gives only its ID.
    pTable->SetImmediatePropertyValue(CvxPropertyValueEntityID(CvxEntityID(m_pWorld->ID() + 40, 23)),
                                      {R::kPropMaterial, 0, R::kPropEntity});
    // The foreign world is dropped without an error, so from now on 23 means entity 23 of the
    // table's own world.
    EXPECT_EQ(pTable->Material(0, nullptr), 23);
}

TEST_F(MaterialTest, TheMaterialFunctionNamesTheEntityInTheAttributesWorld)
{
    R* pTable = New<R>();
    SetInt(*pTable, {R::kPropNumMaterials}, 1);
    SetInt(*pTable, {R::kPropMaterial, 0, R::kPropID}, 17);
    CvxScriptStack stack(m_pWorld);
    // The attribute goes on the stack before the index, and the result is popped after the call.
    // The second call pushes both arguments anew.
    stack.Attribute(pTable->AttributeID()).Int(0);
    stack.Call(FindHxlFunction(MtlReferenceInterfaceHxlFunctions(), "MtlReferenceInterface@Material"));
    EXPECT_EQ(stack.State().PopEntityID(), CvxEntityID(m_pWorld->ID(), 17));
    // Outside the table the material is none.
    stack.Attribute(pTable->AttributeID()).Int(3);
    stack.Call(FindHxlFunction(MtlReferenceInterfaceHxlFunctions(), "MtlReferenceInterface@Material"));
    // Even for no material the answer carries the attribute's world, with an ID of 0. It is not an
    // entity ID without a world.
    EXPECT_EQ(stack.State().PopEntityID(), CvxEntityID(m_pWorld->ID(), 0));
}

// ---- the surface
// ----------------------------------------------------------------------------------------------

TEST_F(MaterialTest, ANewSurfaceHasItsDefaultsAndStoresWhatIsWritten)
{
    S* pSurface = New<S>();
    EXPECT_EQ(pSurface->Shininess(nullptr), 5.0f);
    EXPECT_EQ(pSurface->RenderMode(nullptr), 1000000);
    EXPECT_EQ(pSurface->SpecularColor(nullptr), 0);
    EXPECT_EQ(pSurface->EmissiveColor(nullptr), 0);
    EXPECT_EQ(pSurface->Transparency(nullptr), 0.0f);
    EXPECT_EQ(pSurface->TransMode(nullptr), 0);
    EXPECT_EQ(pSurface->AmbientIntensity(nullptr), 0.0f);

    struct
    {
        const char* pszName;
        // Chooses between writing a float and writing an integer.
        bool fFloat;
        // Integers are converted to float so that one reader type serves all rows. The largest
        // integer written is 21, which a float holds exactly.
        std::function<float(S&)> fnRead;
    } const cases[] = {
        {"SpecularColor", false, [](S& s) { return static_cast<float>(s.SpecularColor(nullptr)); }},
        {"EmissiveColor", false, [](S& s) { return static_cast<float>(s.EmissiveColor(nullptr)); }},
        {"Shininess", true, [](S& s) { return s.Shininess(nullptr); }},
        {"Transparency", true, [](S& s) { return s.Transparency(nullptr); }},
        {"TransMode", false, [](S& s) { return static_cast<float>(s.TransMode(nullptr)); }},
        {"AmbientIntensity", true, [](S& s) { return s.AmbientIntensity(nullptr); }},
        {"RenderMode", false, [](S& s) { return static_cast<float>(s.RenderMode(nullptr)); }},
    };
    // Counts the rows from 1 and serves as the property ID in the integer branch. The rows must
    // therefore stay in the order of the IDs, from SpecularColor at 1 to RenderMode at 7.
    int32_t i = 0;
    for (const auto& row : cases)
    {
        ++i;
        const CvxString strName(row.pszName);
        if (row.fFloat)
        {
            // Multiples of a quarter are exact in binary, so the comparisons need no tolerance.
            // Shininess, the third row, gets 0.75, and AmbientIntensity, the sixth, gets 1.5.
            pSurface->SetNamedPropertyValue(strName, CvxPropertyValueFloat(0.25f * static_cast<float>(i)));
            CvxPropertyValueFloat value;
            pSurface->GetNamedPropertyValue(strName, &value);
            EXPECT_EQ(value.Float(), 0.25f * static_cast<float>(i)) << row.pszName;
            EXPECT_EQ(row.fnRead(*pSurface), 0.25f * static_cast<float>(i)) << row.pszName;
        }
        else
        {
            pSurface->SetNamedPropertyValue(strName, CvxPropertyValueInt(i * 3));
            // Written by name but read by number, which ties each name to its ID. TransMode, the
            // fifth row, must give 15 at ID 5.
            EXPECT_EQ(GetInt(*pSurface, {i}), i * 3) << row.pszName;
            EXPECT_EQ(row.fnRead(*pSurface), static_cast<float>(i * 3)) << row.pszName;
        }
    }
}

// ---- the maps
// --------------------------------------------------------------------------------------------------

TEST_F(MaterialTest, NewMapsAreFilteredOnlyAndNameNoImage)
{
    M* pMaps = New<M>();
    // Filtering is the one switch that starts on. DuplicatesCopyEveryField relies on this when it
    // writes 0 to tell a copied switch from a default.
    EXPECT_EQ(pMaps->IsFiltered(nullptr), 1);
    EXPECT_EQ(pMaps->IsClampedX(nullptr), 0);
    EXPECT_EQ(pMaps->IsClampedY(nullptr), 0);
    EXPECT_EQ(pMaps->IsClampedZ(nullptr), 0);
    EXPECT_EQ(pMaps->IsModulated(nullptr), 0);
    EXPECT_EQ(pMaps->ColorMap(nullptr), nullptr);
    EXPECT_EQ(pMaps->BumpMap(nullptr), nullptr);
    EXPECT_EQ(pMaps->AlphaMap(nullptr), nullptr);
    EXPECT_EQ(pMaps->ShinyMap(nullptr), nullptr);
    EXPECT_EQ(pMaps->ReflectionMap(nullptr), nullptr);
}

TEST_F(MaterialTest, SwitchesStoreOneForAnyValueButZero)
{
    M* pMaps = New<M>();
    struct
    {
        int32_t id;
        std::function<int32_t(M&)> fnRead;
    } const switches[] = {
        {M::kPropClampX, [](M& m) { return m.IsClampedX(nullptr); }},
        {M::kPropClampY, [](M& m) { return m.IsClampedY(nullptr); }},
        {M::kPropClampZ, [](M& m) { return m.IsClampedZ(nullptr); }},
        {M::kPropFilter, [](M& m) { return m.IsFiltered(nullptr); }},
        {M::kPropModulate, [](M& m) { return m.IsModulated(nullptr); }},
    };
    // Each switch is checked through both its interface method and its property, since a read that
    // returned the raw 3 or -1 in either place would break callers comparing with 1.
    for (const auto& s : switches)
        for (auto [iWritten, iStored] : {std::pair{3, 1}, {0, 0}, {-1, 1}, {1, 1}})
        {
            SetInt(*pMaps, {s.id}, iWritten);
            EXPECT_EQ(s.fnRead(*pMaps), iStored) << "property " << s.id << " written " << iWritten;
            EXPECT_EQ(GetInt(*pMaps, {s.id}), iStored);
        }
}

TEST_F(MaterialTest, MapsFindTheEntityOfTheAttributeTheirIDNames)
{
    M* pMaps = New<M>();
    CvxEntity* pImageEntity = NewEntity(m_pWorld);
    CvxAttrColorMap* pImage = New<CvxAttrColorMap>(pImageEntity);
    CvxEntity* pOther = NewEntity(m_pWorld);
    struct
    {
        const char* pszWhat;
        // The stored number may name an attribute or an entity. For an attribute the map answers
        // with the entity it sits on, for an entity with that entity itself.
        int32_t id;
        CvxEntity* pExpected;
    } const cases[] = {
        {"a colour map attribute gives its entity", pImage->ID(), pImageEntity},
        {"an entity gives itself", pOther->ID(), pOther},
        {"an ID of nothing gives null", 999999, nullptr},
        {"0 gives null", 0, nullptr},
    };
    // The place in this array is the map's index, so the order has to match that of the map
    // properties: colour, bump, alpha, shiny, reflection.
    const std::function<CvxEntity*(M&)> readers[M::kMaps] = {
        [](M& m) { return m.ColorMap(nullptr); },      [](M& m) { return m.BumpMap(nullptr); },
        [](M& m) { return m.AlphaMap(nullptr); },      [](M& m) { return m.ShinyMap(nullptr); },
        [](M& m) { return m.ReflectionMap(nullptr); },
    };
    for (const auto& row : cases)
        for (int32_t k = 0; k < M::kMaps; ++k)
        {
            // Each map has two properties over one stored number: the plain ID, counted from
            // kPropFirstMapID, and the entity, counted from kPropFirstMap. The ID is written and
            // the entity property is read back below.
            SetInt(*pMaps, {M::kPropFirstMapID + k}, row.id);
            EXPECT_EQ(readers[k](*pMaps), row.pExpected) << row.pszWhat << ", map " << k;
            // The entity property does not look anything up. It pairs the stored number with the
            // attribute's world, even for 999999, where the map method finds nothing and gives
            // null.
            EXPECT_EQ(GetEntity(*pMaps, {M::kPropFirstMap + k}), CvxEntityID(m_pWorld->ID(), row.id));
        }
    // The look-up happens at every call: a deleted image is gone at once.
    SetInt(*pMaps, {M::kPropFirstMapID}, pImage->ID());
    // The maps attribute is not told of the deletion and nothing is written to it. A cached entity
    // pointer would still be returned after this.
    delete pImage;
    EXPECT_EQ(pMaps->ColorMap(nullptr), nullptr);
}

TEST_F(MaterialTest, MapEntitiesFromAnotherWorldStoreOnlyTheirID)
{
    M* pMaps = New<M>();
    // The world ID is made different by adding 7; no such world has to exist, as only the number
    // 31 is taken over.
    pMaps->SetImmediatePropertyValue(CvxPropertyValueEntityID(CvxEntityID(m_pWorld->ID() + 7, 31)),
                                     {M::kPropFirstMap + M::evxBumpMap});
    EXPECT_EQ(pMaps->MapID(M::evxBumpMap), 31);
    EXPECT_EQ(GetInt(*pMaps, {M::kPropFirstMapID + M::evxBumpMap}), 31);
}

// ---- renumbering
// --------------------------------------------------------------------------------------------

TEST_F(MaterialTest, RenumberingTranslatesTheMaterialAndMapIDs)
{
    CvxEntity* pImageEntity = NewEntity(m_pWorld);
    CvxAttrColorMap* pImage = New<CvxAttrColorMap>(pImageEntity);
    CvxRenumber renumber;
    // Maps 7 to the image's ID and 5 to 50. The 8 and 9 used further down are left out on purpose,
    // to show what happens to an ID without a mapping.
    renumber.AddAttributeID(7, pImage->ID());
    renumber.AddAttributeID(5, 50);

    M* pMaps = New<M>();
    SetInt(*pMaps, {M::kPropFirstMapID + M::evxColorMap}, 7);
    SetInt(*pMaps, {M::kPropFirstMapID + M::evxAlphaMap}, 8);
    R* pTable = New<R>();
    // Three entries for three cases: 5 has a mapping, 9 has none, and the third is never written
    // and stays 0.
    SetInt(*pTable, {R::kPropNumMaterials}, 3);
    SetInt(*pTable, {R::kPropMaterial, 0, R::kPropID}, 5);
    SetInt(*pTable, {R::kPropMaterial, 1, R::kPropID}, 9);
    // Taken after the mappings are added and before Renumber runs, so the difference at the end
    // comes from the two Renumber calls alone.
    const int32_t cReferencedBefore = renumber.NumReferencedAttributeIDs();

    pMaps->Renumber(renumber);
    pTable->Renumber(renumber);
    EXPECT_EQ(pMaps->ColorMap(nullptr), pImageEntity) << "file ID 7 became the image's run-time ID";
    EXPECT_EQ(pMaps->MapID(M::evxAlphaMap), 8) << "an ID without a mapping is left";
    EXPECT_EQ(pTable->Material(0, nullptr), 50);
    EXPECT_EQ(pTable->Material(1, nullptr), 9);
    EXPECT_EQ(pTable->Material(2, nullptr), 0);
    EXPECT_TRUE(renumber.ReferencedAttributeID(8));
    EXPECT_TRUE(renumber.ReferencedAttributeID(9));
    EXPECT_FALSE(renumber.ReferencedAttributeID(0)) << "0 names nothing and is not looked up";
    // Of the four IDs that are not 0, the unmapped 8 and 9 are the ones that add to the count. The
    // mapped 7 and 5 do not, and neither do the zeros of the unused maps and of the third entry.
    EXPECT_EQ(renumber.NumReferencedAttributeIDs(), cReferencedBefore + 2);
}

// ---- change tests and copies ------------------------------------------------------------------------------

TEST_F(MaterialTest, EachChangeTestAnswersWhetherAWriteCameAfterTheStamp)
{
    R* pTable = New<R>();
    S* pSurface = New<S>();
    M* pMaps = New<M>();
    struct
    {
        const char* pszWhat;
        CvxAttributeComponent* pAttribute;
        int32_t idWrite;
        std::function<int32_t(int32_t)> fnChanged;
    } const cases[] = {
        {"table", pTable, R::kPropNumMaterials,
         [&](int32_t i) { return pTable->MtlReferenceChanged(i, nullptr); }},
        {"surface", pSurface, S::kPropTransMode,
         [&](int32_t i) { return pSurface->MtlSurfaceChanged(i, nullptr); }},
        {"maps", pMaps, M::kPropClampY, [&](int32_t i) { return pMaps->MtlMapChanged(i, nullptr); }},
    };
    for (const auto& row : cases)
    {
        // Taken anew for each row, because the writes of the earlier rows have already moved the
        // program-wide change counter.
        const int32_t iBefore = static_cast<int32_t>(CvxCore::CurrentChange());
        SetInt(*row.pAttribute, {row.idWrite}, 1);
        const int32_t iAfter = static_cast<int32_t>(CvxCore::CurrentChange());
        EXPECT_EQ(row.fnChanged(iBefore), 1) << row.pszWhat;
        // The test is strict: the counter as it stands right after the write is not before the
        // write's stamp, so the answer is 0. A caller can keep the current counter and be told
        // only of later writes.
        EXPECT_EQ(row.fnChanged(iAfter), 0) << row.pszWhat;
        // The result is dropped on purpose; the call is made for its effect on the stamp, which
        // must be none.
        GetInt(*row.pAttribute, {row.idWrite});
        EXPECT_EQ(row.fnChanged(iAfter), 0) << row.pszWhat << ": a read is no change";
    }
}

TEST_F(MaterialTest, DuplicatesCopyEveryField)
{
    R* pTable = New<R>();
    // The values are chosen to differ from a new attribute's, for instance a render mode of 3
    // against 1000000, so a field left out of the copy cannot pass unnoticed.
    SetInt(*pTable, {R::kPropNumMaterials}, 2);
    SetInt(*pTable, {R::kPropMaterial, 1, R::kPropID}, 4);
    SetInt(*pTable, {R::kPropMaterial, 1, R::kPropColor}, 6);
    S* pSurface = New<S>();
    SetInt(*pSurface, {S::kPropRenderMode}, 3);
    pSurface->SetImmediatePropertyValue(CvxPropertyValueFloat(0.5f), {S::kPropTransparency});
    M* pMaps = New<M>();
    SetInt(*pMaps, {M::kPropFirstMapID + M::evxShinyMap}, 12);
    SetInt(*pMaps, {M::kPropFilter}, 0);

    CvxRenumber renumber;
    // The pointers own the copies and delete them when the test body ends, which is before
    // TearDown deletes the worlds.
    std::unique_ptr<R> pTableCopy(static_cast<R*>(pTable->Duplicate(renumber)));
    std::unique_ptr<S> pSurfaceCopy(static_cast<S*>(pSurface->Duplicate(renumber)));
    std::unique_ptr<M> pMapsCopy(static_cast<M*>(pMaps->Duplicate(renumber)));
    EXPECT_EQ(pTableCopy->NumMaterials(nullptr), 2);
    EXPECT_EQ(pTableCopy->Material(1, nullptr), 4);
    EXPECT_EQ(pTableCopy->BaseColor(1, nullptr), 6);
    EXPECT_EQ(pSurfaceCopy->RenderMode(nullptr), 3);
    EXPECT_EQ(pSurfaceCopy->Transparency(nullptr), 0.5f);
    // Never written on the original, so this checks that a default also arrives unchanged in the
    // copy.
    EXPECT_EQ(pSurfaceCopy->Shininess(nullptr), 5.0f);
    EXPECT_EQ(pMapsCopy->MapID(M::evxShinyMap), 12);
    EXPECT_EQ(pMapsCopy->IsFiltered(nullptr), 0);
    int32_t idCopy = 0;
    // Duplicate also enters the pair of old and new ID in the renumbering, so that references to
    // the original can later be turned to the copy. The 1 says that a mapping was found.
    EXPECT_EQ(renumber.RenumberAttributeID(pTable->ID(), idCopy), 1);
    EXPECT_EQ(idCopy, pTableCopy->ID());
}

// ---- registration
// ---------------------------------------------------------------------------------------------

TEST_F(MaterialTest, EachTypeIsFoundByPathAndResolvesItsInterface)
{
    struct
    {
        const char* pszPath;
        const char* pszName;
        const char* pszTag;
        const char* pszEntry;
        int32_t idType;
        int32_t idInterface;
    } const cases[] = {
        {"Attributes/Material/MaterialRef/Standard", "MaterialReference", "MatRef",
         "AttrInterfaces/Material/MaterialRef/Standard", R::TypeID(), CvxMtlReferenceInterface::Type()},
        {"Attributes/Material/Surface/Standard", "MaterialSurface", "Surface",
         "AttrInterfaces/Material/Surface/Standard", S::TypeID(), CvxMtlSurfaceInterface::Type()},
        {"Attributes/Material/Maps/Standard", "MaterialMaps", "Maps", "AttrInterfaces/Material/Maps/Standard",
         M::TypeID(), CvxMtlMapInterface::Type()},
    };
    for (const auto& row : cases)
    {
        // The registry holds entries of several kinds, so the cast is checked. It gives null both
        // when the path leads nowhere and when it leads to another kind of entry, and the
        // assertion then ends the test.
        auto* pDescription =
            dynamic_cast<CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(row.pszPath)));
        ASSERT_NE(pDescription, nullptr) << row.pszPath;
        EXPECT_EQ(pDescription->ID(), row.idType);
        EXPECT_EQ(pDescription->strUserName().Latin1(), row.pszName);
        EXPECT_EQ(pDescription->strTag().Latin1(), row.pszTag);
        auto* pEntry =
            dynamic_cast<CvxAttributeInterfaceBase*>(CvxCore::Registry().Find(CvxString(row.pszEntry)));
        ASSERT_NE(pEntry, nullptr) << row.pszEntry;
        // The entry is found by its own path and must name the interface that the attribute type
        // is meant to offer.
        EXPECT_EQ(pEntry->InterfaceType(), row.idInterface);
        // Created through the description rather than the class, so the last check covers the
        // whole way from a path to a usable interface.
        CvxAttribute* pAttribute = pDescription->Create(m_pEntity);
        ASSERT_NE(pAttribute, nullptr);
        EXPECT_NE(CvxAttributeInterfaceBase::ResolveInterface(pAttribute, row.idInterface), nullptr)
            << row.pszPath;
    }
}

} // namespace
} // namespace Quillomere
