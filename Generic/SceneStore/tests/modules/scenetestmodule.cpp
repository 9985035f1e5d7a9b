// A module library for the scene store's tests: it registers the SceneTest attribute and component types,
// so that scene files can load them through their "Modules" section.
#include "SceneStore/tests/modules/sceneattrs.h"

#include "Core/model/module.h"

using namespace Quillomere;

namespace
{

class CvxSceneTestModule : public CvxModule
{
public:
    explicit CvxSceneTestModule(CvxWorld* pWorld)
        : CvxModule(pWorld, CvxString(u"Modules/SceneTest"), CvxString(u"Nivrel tests"),
                    CvxString(u"Attribute types for the scene store's tests"), 1, 0)
    {
    }
    void RegisterResources() override { SceneTest::RegisterTypes(this); }
    void FreeResources() override { SceneTest::RemoveTypes(); }
};

CvxSceneTestModule* s_pModule = nullptr;

} // namespace

extern "C" __attribute__((visibility("default"))) void ModuleEntryPoint(CvxWorld* pWorld,
                                                                        CvxModule** ppModule)
{
    if (s_pModule == nullptr)
        s_pModule = new CvxSceneTestModule(pWorld);
    *ppModule = s_pModule;
}

extern "C" __attribute__((visibility("default"))) void ModuleExitPoint()
{
    delete s_pModule;
    s_pModule = nullptr;
}
