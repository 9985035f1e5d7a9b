// The scene store's readers and writers registered in a test program that links the scene store's code,
// after the program's own environment has started the core.
#pragma once

#include "Core/model/core.h"
#include "Core/model/world.h"
#include "SceneStore/scenestore.h"

#include <gtest/gtest.h>

namespace Quillomere::Test
{

class CvxSceneStoreEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_pModule = new CvxModuleSceneStore(&CvxCore::wldSystem());
        m_pModule->RegisterResources();
    }
    void TearDown() override
    {
        m_pModule->FreeResources();
        delete m_pModule;
    }

private:
    CvxModuleSceneStore* m_pModule = nullptr;
};

// Added after the environments of the headers included before this one, so it starts after them.
inline ::testing::Environment* const g_pSceneStoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxSceneStoreEnvironment);

} // namespace Quillomere::Test
