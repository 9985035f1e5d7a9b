// Tests of the attribute class pattern through the vertices: the component list's ownership and resizing,
// change stamps and the evaluated cache, duplication, renumbering, functors, and the registered description;
// and of the property tables of every class of the module.
#include "Attributes/tests/geo_fixture.h"

#include "Attributes/atmosphere.h"
#include "Attributes/camera.h"
#include "Attributes/colourmaps.h"
#include "Attributes/cullhints.h"
#include "Attributes/lights.h"
#include "Attributes/materials.h"
#include "Attributes/subworld.h"
#include "Attributes/transforms.h"
#include "Attributes/urlimage.h"
#include "Core/model/description.h"

#include <map>

namespace Quillomere::Test
{
namespace
{

// A vertex component that counts its live objects and logs the order in which it is renumbered.
class CvxCountedVertex : public CvxVertex
{
public:
    explicit CvxCountedVertex(int32_t iTag = 0) : m_iTag(iTag) { ++s_cLive; }
    CvxCountedVertex(const CvxCountedVertex& v) : CvxVertex(v), m_iTag(v.m_iTag) { ++s_cLive; }
    ~CvxCountedVertex() override { --s_cLive; }

    int32_t Type() const override { return CvxVertexAbs::TypeID(); }
    void GetPropertyValue(const int32_t*, CvxPropertyValue*) override {}
    void SetPropertyValue(const int32_t*, const CvxPropertyValue&) override {}
    void Renumber(const CvxRenumber&) override { s_aiRenumbered.push_back(m_iTag); }
    CvxVector3D Vertex(const CvxEvaluated<CvxVector3D>&) const override
    {
        return CvxVector3D(static_cast<float>(m_iTag), 0, 0);
    }
    CvxVertex* Duplicate() const override { return new CvxCountedVertex(*this); }

    int32_t m_iTag;
    inline static int32_t s_cLive = 0;
    inline static std::vector<int32_t> s_aiRenumbered;
};

class Pattern : public GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        CvxCountedVertex::s_aiRenumbered.clear();
        m_pVertices = new CvxAttrVertices(m_pEntity);
    }
    void Fill(std::initializer_list<int32_t> tags)
    {
        std::vector<CvxCountedVertex> a;
        for (int32_t i : tags)
            a.emplace_back(i);
        std::vector<const CvxVertex*> ap;
        for (const CvxCountedVertex& v : a)
            ap.push_back(&v);
        m_pVertices->SetpapVertices(ap.data(), static_cast<int32_t>(ap.size()));
    }

    CvxAttrVertices* m_pVertices = nullptr;
};

TEST_F(Pattern, TheListSetterDeletesTheOldComponentsAndHoldsDuplicates)
{
    Fill({1, 2, 3});
    EXPECT_EQ(CvxCountedVertex::s_cLive, 3);
    CvxCountedVertex mine(9);
    const CvxVertex* ap[] = {&mine};
    m_pVertices->SetpapVertices(ap, 1);
    EXPECT_EQ(CvxCountedVertex::s_cLive, 2); // mine and its duplicate
    EXPECT_NE((*m_pVertices)[0], &mine);
    EXPECT_EQ(mine.m_iTag, 9);
    m_pVertices->SetpapVertices(nullptr, 0);
    EXPECT_EQ(CvxCountedVertex::s_cLive, 1);
}

TEST_F(Pattern, ResizingKeepsThePrefixAddsEmptySlotsAndDeletesTheRest)
{
    Fill({1, 2});
    SetInt(*m_pVertices, {2, -1}, 4);
    EXPECT_EQ(m_pVertices->cVertices(), 4);
    EXPECT_EQ(CvxCountedVertex::s_cLive, 2);
    EXPECT_EQ((*m_pVertices)[2], nullptr);
    EXPECT_EQ((*m_pVertices)[3], nullptr);
    SetPointer(*m_pVertices, {2, 3}, static_cast<CvxAttributeComponent*>(new CvxCountedVertex(4)));
    EXPECT_EQ(CvxCountedVertex::s_cLive, 3);
    SetInt(*m_pVertices, {1}, 1);
    EXPECT_EQ(CvxCountedVertex::s_cLive, 1);
    EXPECT_EQ(static_cast<CvxCountedVertex*>((*m_pVertices)[0])->m_iTag, 1);
    // Growing again gives empty slots, not the components that were deleted.
    SetInt(*m_pVertices, {1}, 4);
    EXPECT_EQ((*m_pVertices)[3], nullptr);
}

TEST_F(Pattern, ASetComponentIsOwnedAndOneOfAnotherKindIsRefused)
{
    Fill({1});
    SetPointer(*m_pVertices, {2, 0}, static_cast<CvxAttributeComponent*>(new CvxCountedVertex(5)));
    EXPECT_EQ(CvxCountedVertex::s_cLive, 1);
    EXPECT_EQ(static_cast<CvxCountedVertex*>((*m_pVertices)[0])->m_iTag, 5);

    // A reader that hands over a component goes on filling it in: one of another kind is kept, unused.
    auto* pNormal = new CvxNormalVector(CvxVector3D(1, 0, 0));
    SetPointer(*m_pVertices, {2, 0}, static_cast<CvxAttributeComponent*>(pNormal));
    EXPECT_EQ(CvxCountedVertex::s_cLive, 0);
    EXPECT_EQ((*m_pVertices)[0], nullptr);
    EXPECT_EQ(cWarnings(), 1);
    SetVector(*pNormal, {4}, CvxVector3D(0, 1, 0));
    EXPECT_EQ(pNormal->vecNormal(), CvxVector3D(0, 1, 0));
}

TEST_F(Pattern, ReadingAComponentTakesAStampAndReadingTheCountDoesNot)
{
    Fill({1, 2});
    const uint32_t uStamp = m_pVertices->LastChange();
    EXPECT_EQ(GetInt(*m_pVertices, {1}), 2);
    EXPECT_EQ(GetInt(*m_pVertices, {2, -1}), 2);
    GetPointer(*m_pVertices, {2, 5}, nullptr);
    EXPECT_EQ(m_pVertices->LastChange(), uStamp);
    GetPointer(*m_pVertices, {2, 1}, nullptr);
    EXPECT_GT(m_pVertices->LastChange(), uStamp);
}

TEST_F(Pattern, TheCacheIsKeptUntilTheAttributeIsStamped)
{
    Fill({1, 2});
    const CvxVector3D* pFirst = m_pVertices->Vertices(nullptr).Data();
    EXPECT_EQ(m_pVertices->Vertices(nullptr).Data()[1], CvxVector3D(2, 0, 0));
    // A change behind the attribute's back (no stamp) is not seen...
    static_cast<CvxCountedVertex*>(m_pVertices->papVertices()[1])->m_iTag = 7;
    EXPECT_EQ(m_pVertices->Vertices(nullptr).Data(), pFirst);
    EXPECT_EQ(m_pVertices->Vertices(nullptr).Data()[1], CvxVector3D(2, 0, 0));
    // ...until any property write stamps it, even one the attribute part answers.
    CvxPropertyValueString name(CvxString("Renamed"));
    m_pVertices->SetPropertyValue(Path({kPropIDName}).data(), name);
    EXPECT_EQ(m_pVertices->Vertices(nullptr).Data()[1], CvxVector3D(7, 0, 0));
}

TEST_F(Pattern, DuplicatesAreStampedCopiesRecordedAsAttributeIDs)
{
    Fill({1, 2});
    CvxRenumber renumber;
    auto* pCopy = static_cast<CvxAttrVertices*>(m_pVertices->Duplicate(renumber));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(CvxCountedVertex::s_cLive, 4);
    EXPECT_NE(pCopy->ID(), m_pVertices->ID());
    ASSERT_EQ(renumber.Pairs(CvxRenumber::evxAttributeID).Count(), 1);
    EXPECT_EQ(renumber.Pairs(CvxRenumber::evxAttributeID).At(0).idFrom, m_pVertices->ID());
    EXPECT_EQ(renumber.Pairs(CvxRenumber::evxAttributeID).At(0).idTo, pCopy->ID());
    // The copy evaluates for itself at once (not an empty cache of stamp 0).
    EXPECT_EQ(Vectors(pCopy->Vertices(nullptr)), (std::vector<CvxVector3D>{{1, 0, 0}, {2, 0, 0}}));
    EXPECT_NE(pCopy->papVertices()[0], m_pVertices->papVertices()[0]);
    m_pEntity->LinkAttribute(pCopy);
}

TEST_F(Pattern, RenumberingStampsAndVisitsTheComponentsLastFirst)
{
    Fill({1, 2, 3});
    const uint32_t uStamp = m_pVertices->LastChange();
    CvxRenumber renumber;
    m_pVertices->Renumber(renumber);
    EXPECT_GT(m_pVertices->LastChange(), uStamp);
    EXPECT_EQ(CvxCountedVertex::s_aiRenumbered, (std::vector<int32_t>{3, 2, 1}));
}

TEST_F(Pattern, TheEntityFindsTheAttributeByTypeAndInterface)
{
    EXPECT_EQ(m_pEntity->FindAttributeType(CvxAttrVertices::TypeID()), m_pVertices);
    const SvxInterfaceIndexCount* pImplementations = m_pEntity->FindInterfaceType(CvxVertexInterface::Type());
    ASSERT_NE(pImplementations, nullptr);
    ASSERT_EQ(pImplementations->n, 1);
    EXPECT_EQ(pImplementations->Interface<CvxVertexInterface>(0),
              static_cast<CvxVertexInterface*>(m_pVertices));
    EXPECT_EQ(CvxAttributeInterface<CvxVertexInterface>::Resolve(m_pVertices),
              CvxAttrVertices::CastToVertexInterface(m_pVertices));
    EXPECT_EQ(CvxAttrVertices::CastToVertexInterface(nullptr), nullptr);
}

EvxFunctor CountVertices(CvxVertexInterface* pInterface, CvxProcessor*)
{
    return pInterface != nullptr && pInterface->Vertices(nullptr).Count() == 2 ? evxFunctorStop
                                                                               : evxFunctorContinue;
}

TEST_F(Pattern, FunctorsCarryTheAttributeTypeAndReachTheInterface)
{
    Fill({1, 2});
    CvxFunctorTyped* pFunctor = CvxAttrVertices::CreateFunctorVertexInterface(&CountVertices, nullptr);
    EXPECT_EQ(pFunctor->Type(), CvxAttrVertices::TypeID());
    EXPECT_EQ((*pFunctor)(m_pVertices), evxFunctorStop);
    EXPECT_EQ((*pFunctor)(nullptr), evxFunctorContinue);
    delete pFunctor;
}

TEST_F(Pattern, TheDescriptionHoldsTheTablesPropertiesAndEntry)
{
    auto* pDescription = CvxAttributeDescription::TranslateID(CvxAttrVertices::TypeID());
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(pDescription->strFullName(), CvxString("Attributes/Geometry/Vertices/Standard"));
    EXPECT_EQ(pDescription->strUserName(), CvxString("Vertices"));
    EXPECT_EQ(pDescription->strTag(), CvxString("Vertices"));
    EXPECT_EQ(pDescription->pmodOwner(), CvxModuleAttributes::pSingleton());
    std::vector<std::string> aProperties;
    CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties();
    for (const CvxAttributeProperty* p = it.This(); p != nullptr; p = it.Next())
        aProperties.push_back(p->Name().Latin1() + "/" + std::to_string(p->ID()) + "/" +
                              std::to_string(p->Type()) + "/" + std::to_string(p->Usage()) + "/" +
                              std::to_string(p->Index()));
    EXPECT_EQ(aProperties, (std::vector<std::string>{"Name/-29/5/1/1", "Entity/-20/77/1/1",
                                                     "NumVertices/1/1/1/1", "Vertex/2/43/-1/0"}));
    CvxAttributeInterfaceBase* pEntry = pDescription->FindInterface(CvxVertexInterface::Type());
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->strFullName(), CvxString("AttrInterfaces/Geometry/Vertices/Standard"));
    EXPECT_EQ(pEntry->AttributeType(), CvxAttrVertices::TypeID());
    EXPECT_EQ(pEntry->iOrder(), 0);
    EXPECT_EQ(pDescription->Create(m_pEntity)->Type(), CvxAttrVertices::TypeID());

    // A compact group's members sit below it and in the description's index by their own IDs.
    auto* pGeom = CvxAttributeComponentDescription::TranslateID(CvxVertexGeom::TypeID());
    ASSERT_NE(pGeom, nullptr);
    const CvxAttributeProperty* pPosition = pGeom->pProperty(4);
    ASSERT_NE(pPosition, nullptr);
    EXPECT_EQ(pPosition->Type(), 128);
    EXPECT_EQ(pPosition->Usage(), -2);
    ASSERT_NE(pPosition->pProperty(3), nullptr);
    EXPECT_EQ(pPosition->pProperty(3)->Name(), CvxString("Fraction"));
    EXPECT_EQ(pGeom->pProperty(3)->Usage(), 1);
}

// The rows of a table and their sub-rows, each ID with the binding of its first bound row; false when a later
// row binds the same ID otherwise.
bool BindIDsAlike(std::span<const SvxPropertyEntry> aRows, std::map<int32_t, SvxPropertyBinding>& bindings)
{
    for (const SvxPropertyEntry& row : aRows)
    {
        if (row.binding.IsBound() &&
            !(bindings.try_emplace(row.id, row.binding).first->second == row.binding))
            return false;
        if (!BindIDsAlike(row.children, bindings))
            return false;
    }
    return true;
}

template <class... C>
std::vector<std::string> TagsOfTablesBindingAnIDTwice()
{
    std::vector<std::string> aTags;
    (
        [&]
        {
            std::map<int32_t, SvxPropertyBinding> bindings;
            if (!BindIDsAlike(C::kTable.properties, bindings))
                aTags.push_back(C::kTable.pszTag);
        }(),
        ...);
    return aTags;
}

TEST_F(Pattern, RowsThatShareAnIDBindItAlike)
{
    // A group of the saved values repeats the IDs of the properties scripts use; the index enters the
    // first row of an ID, so any other must say the same.
    EXPECT_EQ((TagsOfTablesBindingAnIDTwice<
                  CvxVertexAbs, CvxVertexGeom, CvxVertexRel, CvxAttrPos, CvxAttrScale, CvxAttrOrient,
                  CvxAttrCullHint, CvxAttrCullCuboid, CvxAttrStatus, CvxAttrVertices, CvxAttrFacets,
                  CvxAttrNormals, CvxNormalVector, CvxNormalVertexPPD, CvxNormalNormalAverage,
                  CvxAttrTexCoords, CvxAttrColors, CvxColorRGB, CvxAttrVerticesSimple, CvxAttrNormalsSimple,
                  CvxAttrTexCoordsSimple, CvxAttrCamera, CvxAttrMaterialReference, CvxAttrMaterialSurface,
                  CvxAttrMaterialMaps, CvxAttrTexTransform2D, CvxAttrColorMap, CvxAttrColorMap256i,
                  CvxAttrColorMapInline, CvxAttrColorMapPackedRGBA8, CvxAttrLightPoint, CvxAttrLightSpot,
                  CvxAttrLightDirectional, CvxAttrInline, CvxAttrAtmosphere>()),
              std::vector<std::string>());
}

} // namespace
} // namespace Quillomere::Test
