// The module library as the core loads it: its announcement, its module object with the engine thread it
// owns, and the ECMAScript script interface description it registers and removes.
#include "Core/io/fetch.h"
#include "Core/model/core.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "VRMLNodes/scriptnode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere
{
namespace
{

constexpr char16_t kPath[] = u"VRML/ScriptInterfaces/application/x-javascript";

// The number of this process's threads named like the engine thread.
int EngineThreads()
{
    int c = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::string strName;
        std::getline(std::ifstream(task.path() / "comm"), strName);
        c += strName == "ScriptEngine";
    }
    return c;
}

// Script bytes that note their end, to see that the factory took them over.
class CvxNotingBuffer : public CvxURLBuffer
{
public:
    explicit CvxNotingBuffer(bool& fGone) : CvxURLBuffer(nullptr), m_fGone(fGone) {}
    ~CvxNotingBuffer() override { m_fGone = true; }

private:
    bool& m_fGone;
};

TEST(JsEngineModule, TheLibraryOwnsTheEngineThreadAndRegistersTheBackEndUntilFreed)
{
    CvxCore::RegisterResources();
    std::ostringstream diagnostics;
    CvxCore::SetDiagnosticStream(&diagnostics);
    new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString(NIVREL_MODULE_DIR));
    {
        CvxWorld world(CvxString(u"ModuleTest"));
        CvxLoadModuleLibrary leaf(CvxString(u"ECMAScript"), CvxString(u"%LibPath%\\jsengine.dll"));
        const int cThreadsBefore = EngineThreads();
        leaf.LoadModule(&world);
        ASSERT_NE(leaf.pmodModule(), nullptr);
        EXPECT_EQ(leaf.pmodModule()->strFullName(), CvxString(u"Modules/JsEngine"));
        EXPECT_EQ(leaf.pmodModule()->strInformation(), CvxString(u"ECMAScript module for NIVREL"));
        EXPECT_EQ(diagnostics.str().rfind("-- Initialising JsEngine module.\n-- Module registered at ", 0),
                  0u)
            << diagnostics.str();
        EXPECT_EQ(EngineThreads(), cThreadsBefore + 1);

        leaf.RegisterResources();
        const auto* pDescription =
            dynamic_cast<const CvxScriptInterfaceDescription*>(CvxCore::Registry().Find(CvxString(kPath)));
        ASSERT_NE(pDescription, nullptr);
        EXPECT_EQ(pDescription->pmodOwner(), leaf.pmodModule());
        // The back end owns the script's bytes until it has read them.
        bool fGone = false;
        CvxScriptInterface* pBackEnd = pDescription->Create(new CvxNotingBuffer(fGone), nullptr);
        ASSERT_NE(pBackEnd, nullptr);
        EXPECT_FALSE(fGone);
        delete pBackEnd;
        EXPECT_TRUE(fGone);

        leaf.AcquireResources();
        leaf.ReleaseResources();
        leaf.FreeResources();
        EXPECT_EQ(CvxCore::Registry().Find(CvxString(kPath)), nullptr);
        leaf.UnloadModule();
        // The module object stopped its thread as it went.
        EXPECT_EQ(EngineThreads(), cThreadsBefore);
    }
    CvxCore::SetDiagnosticStream(nullptr);
    CvxCore::FreeResources();
}

// Two worlds naming the module share its one object; the engine thread their Script nodes run on lives
// until the last of them unloads it.
TEST(JsEngineModule, TwoWorldsShareTheModuleUntilTheLastUnloadsIt)
{
    CvxCore::RegisterResources();
    std::ostringstream diagnostics;
    CvxCore::SetDiagnosticStream(&diagnostics);
    new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString(NIVREL_MODULE_DIR));
    {
        CvxWorld first(CvxString(u"First")), second(CvxString(u"Second"));
        CvxLoadModuleLibrary leafFirst(CvxString(u"ECMAScript"), CvxString(u"%LibPath%\\jsengine.dll"));
        CvxLoadModuleLibrary leafSecond(CvxString(u"ECMAScript"), CvxString(u"%LibPath%\\jsengine.dll"));
        const int cThreadsBefore = EngineThreads();
        leafFirst.LoadModule(&first);
        leafSecond.LoadModule(&second);
        ASSERT_NE(leafFirst.pmodModule(), nullptr);
        EXPECT_EQ(leafFirst.pmodModule(), leafSecond.pmodModule());
        EXPECT_EQ(EngineThreads(), cThreadsBefore + 1);
        leafFirst.UnloadModule();
        EXPECT_EQ(EngineThreads(), cThreadsBefore + 1);
        leafSecond.UnloadModule();
        EXPECT_EQ(EngineThreads(), cThreadsBefore);
    }
    CvxCore::SetDiagnosticStream(nullptr);
    CvxCore::FreeResources();
}

} // namespace
} // namespace Quillomere
