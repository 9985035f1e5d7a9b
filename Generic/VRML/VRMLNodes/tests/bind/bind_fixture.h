// Test fixture for the bindable nodes: a started core with the scene store's descriptions and the
// NavigationInfo, Background and VRML camera descriptions; per test a fresh world with one entity; property
// access by name and by ID path.
#pragma once

#include "VRMLNodes/background.h"
#include "VRMLNodes/navigationinfo.h"
#include "VRMLNodes/vrmlcamera.h"

#include "SceneStore/scenestore.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"
#include "support/scenes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace Quillomere::Test
{

// Registers the three node descriptions / removes them.
inline void RegisterBindableNodes()
{
    CvxAttrNavigationInfo::RegisterDescription();
    CvxAttrVRMLBackground::RegisterDescription();
    CvxAttrVRMLCamera::RegisterDescription();
}
inline void RemoveBindableNodes()
{
    CvxAttrVRMLCamera::RemoveDescription();
    CvxAttrVRMLBackground::RemoveDescription();
    CvxAttrNavigationInfo::RemoveDescription();
}

class CvxBindEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxCore::RegisterResources();
        m_pStore = new CvxModuleSceneStore(&CvxCore::wldSystem());
        m_pStore->RegisterResources();
        RegisterBindableNodes();
    }
    void TearDown() override
    {
        RemoveBindableNodes();
        m_pStore->FreeResources();
        delete m_pStore;
        CvxCore::FreeResources();
    }

private:
    CvxModuleSceneStore* m_pStore = nullptr;
};

inline ::testing::Environment* const g_pBindEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxBindEnvironment);

// A fresh world with one entity per test.
class BindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CvxCore::arcError().Reset();
        m_pWorld = NewWorld(u"Bind");
        m_pEntity = new CvxEntity(m_pWorld->pentRoot(), CvxString(u"Node"));
    }

    template <class A>
    A* Make()
    {
        return static_cast<A*>(A::Create(m_pEntity));
    }

    CvxWorldPtr m_pWorld;
    CvxEntity* m_pEntity = nullptr;
};

// Reads and writes by property path, as scripts and the browser do.
inline int32_t GetInt(CvxAttribute& a, const CvxConstantString& strPath)
{
    CvxPropertyValueInt value;
    a.GetNamedPropertyValue(strPath, &value);
    return value.Int();
}
inline float GetFloat(CvxAttribute& a, const CvxConstantString& strPath)
{
    CvxPropertyValueFloat value;
    a.GetNamedPropertyValue(strPath, &value);
    return value.Float();
}
inline CvxTransparentColor GetColor(CvxAttribute& a, const CvxConstantString& strPath)
{
    CvxPropertyValueColor value;
    a.GetNamedPropertyValue(strPath, &value);
    return value.Color();
}
inline void SetInt(CvxAttribute& a, const CvxConstantString& strPath, int32_t i)
{
    a.SetNamedPropertyValue(strPath, CvxPropertyValueInt(i));
}
inline void SetFloat(CvxAttribute& a, const CvxConstantString& strPath, float f)
{
    a.SetNamedPropertyValue(strPath, CvxPropertyValueFloat(f));
}
inline void SetColor(CvxAttribute& a, const CvxConstantString& strPath, const CvxColor& c)
{
    a.SetNamedPropertyValue(strPath, CvxPropertyValueColor(CvxTransparentColor(c)));
}
// The same by ID path, for element indices that no path text names.
inline float GetFloatAt(CvxAttribute& a, std::initializer_list<int32_t> ids)
{
    CvxPropertyValueFloat value(-7.0f);
    a.GetImmediatePropertyValue(&value, ids);
    return value.Float();
}
inline void SetFloatAt(CvxAttribute& a, std::initializer_list<int32_t> ids, float f)
{
    a.SetImmediatePropertyValue(CvxPropertyValueFloat(f), ids);
}

inline uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// The distance between two floats of the same sign in units in the last place.
inline uint32_t UlpDistance(float a, float b)
{
    const uint32_t ua = Bits(a), ub = Bits(b);
    return ua > ub ? ua - ub : ub - ua;
}

} // namespace Quillomere::Test
