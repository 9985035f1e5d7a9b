// Test fixture for the transform, camera, cull hint, light and atmosphere attributes: their descriptions
// registered for the test program (when the module has not registered them itself), and helpers to read and
// write matrices, colours and strings by ID path and to compare matrices.
#pragma once

#include "Attributes/atmosphere.h"
#include "Attributes/camera.h"
#include "Attributes/cullhints.h"
#include "Attributes/lights.h"
#include "Attributes/tests/geo_fixture.h"
#include "Attributes/transforms.h"
#include "Core/model/registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Quillomere::Test
{

// Registers the descriptions of these attribute classes in the module's order, each one whose path is still
// free, and removes what it registered at the end.
class CvxSceneAttributesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Register<CvxAttrPos>();
        Register<CvxAttrScale>();
        Register<CvxAttrOrient>();
        Register<CvxAttrCullHint>();
        Register<CvxAttrCullCuboid>();
        Register<CvxAttrStatus>();
        Register<CvxAttrCamera>();
        Register<CvxAttrTexTransform2D>();
        Register<CvxAttrLightPoint>();
        Register<CvxAttrLightSpot>();
        Register<CvxAttrLightDirectional>();
        Register<CvxAttrAtmosphere>();
    }
    void TearDown() override
    {
        for (void (*pfnRemove)() : m_apfnRemove)
            pfnRemove();
    }

private:
    template <class C>
    void Register()
    {
        if (CvxCore::Registry().Find(CvxString(C::kTable.pszPath)) != nullptr)
            return;
        C::RegisterDescription();
        m_apfnRemove.push_back(&C::RemoveDescription);
    }

    std::vector<void (*)()> m_apfnRemove;
};

inline ::testing::Environment* const g_pSceneAttributesEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxSceneAttributesEnvironment);

// Element-wise comparison of the sixteen elements.
inline ::testing::AssertionResult MatrixNear(const CvxMatrix& a, const CvxMatrix& b, float fTolerance = 1e-5f)
{
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            if (!(std::fabs(a.Element(r, c) - b.Element(r, c)) <= fTolerance))
                return ::testing::AssertionFailure() << "element (" << r << ", " << c
                                                     << "): " << a.Element(r, c) << " vs " << b.Element(r, c);
    return ::testing::AssertionSuccess();
}

// The point p transformed by m (p as a row vector), as a 3D point.
inline CvxVector3D Apply(const CvxMatrix& m, const CvxVector3D& p)
{
    return CvxVector3D(m * CvxVector4D(p));
}

// Adds reading and writing matrices, colours and strings to the geometry fixture.
class SceneTest : public GeometryTest
{
protected:
    static CvxMatrix GetMatrix(CvxAttributeComponent& c, std::initializer_list<int32_t> path)
    {
        CvxPropertyValueMatrix value;
        c.GetPropertyValue(Path(path).data(), &value);
        return value.Matrix();
    }
    static void SetMatrix(CvxAttributeComponent& c, std::initializer_list<int32_t> path, const CvxMatrix& m)
    {
        c.SetPropertyValue(Path(path).data(), CvxPropertyValueMatrix(m));
    }
    static CvxTransparentColor GetColor(CvxAttributeComponent& c, std::initializer_list<int32_t> path)
    {
        CvxPropertyValueColor value(CvxTransparentColor(-1.0f, -1.0f, -1.0f, -1.0f));
        c.GetPropertyValue(Path(path).data(), &value);
        return value.Color();
    }
    static void SetColor(CvxAttributeComponent& c, std::initializer_list<int32_t> path,
                         const CvxTransparentColor& clr)
    {
        c.SetPropertyValue(Path(path).data(), CvxPropertyValueColor(clr));
    }
    static std::string GetString(CvxAttributeComponent& c, std::initializer_list<int32_t> path)
    {
        CvxPropertyValueString value;
        c.GetPropertyValue(Path(path).data(), &value);
        return value.String().Latin1();
    }
    static void SetString(CvxAttributeComponent& c, std::initializer_list<int32_t> path, const char* psz)
    {
        c.SetPropertyValue(Path(path).data(), CvxPropertyValueString(CvxString(psz)));
    }
    // A new entity below pParent (the root of the test's world when null).
    CvxEntity* NewEntity(CvxEntity* pParent = nullptr)
    {
        return new CvxEntity(pParent != nullptr ? pParent : m_pWorld->pentRoot());
    }
};

} // namespace Quillomere::Test
