// Test fixture for the facet nodes: a started core with the three node descriptions registered for the test
// program, the geometry attribute module loaded for the siblings the nodes read and write, and per test a
// fresh world and entity with helpers that supply the siblings and read back facets and generated arrays.
#pragma once

#include "VRMLNodes/indexedfaceset.h"
#include "VRMLNodes/indexedlineset.h"

#include "Core/interfaces/geominterfaces.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "ShapeGen/tests/geometry_module.h"
#include "support/errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Quillomere
{

inline void PrintTo(const CvxVector3D& v, std::ostream* pStream)
{
    *pStream << "(" << v.x() << ", " << v.y() << ", " << v.z() << ")";
}

} // namespace Quillomere

namespace Quillomere::Test
{

// The core and the three descriptions, for the whole program.
class CvxFacetsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxCore::RegisterResources();
        CvxAttrIndexedFaceSet::RegisterDescription();
        CvxAttrIndexedLineSet::RegisterDescription();
        CvxAttrPointSet::RegisterDescription();
    }
    void TearDown() override
    {
        CvxAttrPointSet::RemoveDescription();
        CvxAttrIndexedLineSet::RemoveDescription();
        CvxAttrIndexedFaceSet::RemoveDescription();
        CvxCore::FreeResources();
    }
};

inline ::testing::Environment* const g_pFacetsEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxFacetsEnvironment);

inline const char* const kVerticesPath = "Attributes/Geometry/Vertices/Simple";
inline const char* const kNormalsPath = "Attributes/Geometry/Normals/Simple";
inline const char* const kTexCoordsPath = "Attributes/Geometry/TexCoords/Simple";
inline const char* const kColorsPath = "Attributes/Geometry/Colors/Standard";
inline const char* const kMaterialsPath = "Attributes/Material/MaterialRef/Standard";

inline std::vector<int32_t> Ints(const int32_t* p, int32_t n)
{
    return p != nullptr ? std::vector<int32_t>(p, p + n) : std::vector<int32_t>();
}

inline CvxAttributeDescription* Description(const char* pszPath)
{
    return dynamic_cast<CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(pszPath)));
}

class FacetsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pModule = std::make_unique<CvxGeometryModule>(); }
    static void TearDownTestSuite() { s_pModule.reset(); }

    void SetUp() override
    {
        static int32_t s_iWorld = 0;
        m_pWorld = new CvxWorld(CvxString(("Facets" + std::to_string(++s_iWorld)).c_str()));
        m_pEntity = new CvxEntity(m_pWorld->pentRoot());
        CvxCore::arcError().Reset();
    }
    void TearDown() override { delete m_pWorld; }
    // A fresh entity in the test's world, for the next case of a table.
    void NewEntity() { m_pEntity = new CvxEntity(m_pWorld->pentRoot()); }

    // The entity's attribute of the type registered at the path, or null.
    CvxAttribute* Sibling(const char* pszPath) const
    {
        CvxAttributeDescription* pDescription = Description(pszPath);
        return pDescription != nullptr ? m_pEntity->FindAttributeType(pDescription->ID()) : nullptr;
    }
    CvxAttribute* SiblingOrNew(const char* pszPath)
    {
        CvxAttribute* p = Sibling(pszPath);
        return p != nullptr ? p : Description(pszPath)->Create(m_pEntity);
    }
    // A vector array of a sibling as a file's reader writes it: the count (ID 1), then the elements (ID 2).
    void SupplyVectors(const char* pszPath, const std::vector<CvxVector3D>& avec)
    {
        CvxAttribute* p = SiblingOrNew(pszPath);
        p->SetImmediatePropertyValue(CvxPropertyValueInt(static_cast<int32_t>(avec.size())), {1});
        for (size_t i = 0; i < avec.size(); ++i)
            p->SetImmediatePropertyValue(CvxPropertyValueVector3D(avec[i]), {2, static_cast<int32_t>(i)});
    }
    void SupplyVertices(const std::vector<CvxVector3D>& avec) { SupplyVectors(kVerticesPath, avec); }
    void SupplyNormals(const std::vector<CvxVector3D>& avec) { SupplyVectors(kNormalsPath, avec); }
    void SupplyTexCoords(const std::vector<CvxVector3D>& avec) { SupplyVectors(kTexCoordsPath, avec); }
    // n colours: the nodes only count them.
    void SupplyColors(int32_t n)
    {
        SiblingOrNew(kColorsPath)->SetNamedPropertyValue(CvxString("NumColors"), CvxPropertyValueInt(n));
    }

    std::vector<CvxVector3D> SiblingNormals() const
    {
        CvxAttribute* p = Sibling(kNormalsPath);
        if (p == nullptr)
            return {};
        const CvxContiguousArray<CvxVector3D>& a =
            CvxAttributeInterface<CvxNormalInterface>::Resolve(p)->Normals(CvxContiguousArray<CvxVector3D>(),
                                                                           nullptr);
        return std::vector<CvxVector3D>(a.Data(), a.Data() + a.Count());
    }
    std::vector<CvxVector3D> SiblingTexCoords() const
    {
        CvxAttribute* p = Sibling(kTexCoordsPath);
        if (p == nullptr)
            return {};
        const CvxContiguousArray<CvxVector3D>& a =
            CvxAttributeInterface<CvxTexCoordInterface>::Resolve(p)->Coordinates(nullptr);
        return std::vector<CvxVector3D>(a.Data(), a.Data() + a.Count());
    }
    // The material table's base colours, one per material.
    std::vector<int32_t> MaterialColors() const
    {
        CvxAttribute* p = Sibling(kMaterialsPath);
        if (p == nullptr)
            return {};
        CvxPropertyValueInt value(0);
        p->GetNamedPropertyValue(CvxString("NumMaterials"), &value);
        std::vector<int32_t> ai;
        for (int32_t i = 0, n = value.Int(); i < n; ++i)
        {
            p->GetNamedPropertyValue(CvxString(("Material[" + std::to_string(i) + "].Color").c_str()),
                                     &value);
            ai.push_back(value.Int());
        }
        return ai;
    }

    // An index list property, written as the VRML events write it: the count at -1, then the elements.
    static void SetList(CvxAttribute& a, int32_t id, const std::vector<int32_t>& ai)
    {
        a.SetImmediatePropertyValue(CvxPropertyValueInt(static_cast<int32_t>(ai.size())), {id, -1});
        for (size_t i = 0; i < ai.size(); ++i)
            a.SetImmediatePropertyValue(CvxPropertyValueInt(ai[i]), {id, static_cast<int32_t>(i)});
    }
    static void SetInt(CvxAttribute& a, int32_t id, int32_t i)
    {
        a.SetImmediatePropertyValue(CvxPropertyValueInt(i), {id});
    }
    static void SetFloat(CvxAttribute& a, int32_t id, float f)
    {
        a.SetImmediatePropertyValue(CvxPropertyValueFloat(f), {id});
    }

    static std::vector<int32_t> Vertices(CvxFacetInterface& f, int32_t h)
    {
        return Ints(f.OVertices(h, nullptr), f.NumOVertices(h, nullptr));
    }
    static std::vector<int32_t> Normals(CvxFacetInterface& f, int32_t h)
    {
        return Ints(f.ONormals(h, nullptr), f.NumOVertices(h, nullptr));
    }
    static std::vector<int32_t> TexCoords(CvxFacetInterface& f, int32_t h)
    {
        return Ints(f.OTexCoords(h, nullptr), f.NumOVertices(h, nullptr));
    }
    static std::vector<int32_t> Colors(CvxFacetInterface& f, int32_t h)
    {
        return Ints(f.OColors(h, nullptr), f.NumOVertices(h, nullptr));
    }
    static std::vector<std::vector<int32_t>> AllVertices(CvxFacetInterface& f)
    {
        std::vector<std::vector<int32_t>> a;
        for (int32_t h = 0; h < f.NumOFacets(nullptr); ++h)
            a.push_back(Vertices(f, h));
        return a;
    }
    static std::vector<int32_t> Materials(CvxFacetInterface& f)
    {
        std::vector<int32_t> a;
        for (int32_t h = 0; h < f.NumOFacets(nullptr); ++h)
            a.push_back(f.OMaterialRef(h, nullptr));
        return a;
    }

    CvxWorld* m_pWorld = nullptr;
    CvxEntity* m_pEntity = nullptr;
    static inline std::unique_ptr<CvxGeometryModule> s_pModule;
};

} // namespace Quillomere::Test
