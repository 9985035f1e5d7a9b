// The module library as the core loads it: its announcement, its module object with the Java thread it
// owns, the script interface description it registers and removes, and its exports.
#include "Core/io/fetch.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/module.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "VRMLNodes/scriptnode.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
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

constexpr char16_t kPath[] = u"VRML/ScriptInterfaces/application/x-java";

// The number of this process's threads named like the Java thread.
int JavaThreads()
{
    int c = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::string strName;
        std::getline(std::ifstream(task.path() / "comm"), strName);
        c += strName == "JavaVM";
    }
    return c;
}

size_t Occurrences(const std::string& str, const std::string& strPart)
{
    size_t c = 0;
    for (size_t i = str.find(strPart); i != std::string::npos; i = str.find(strPart, i + 1))
        ++c;
    return c;
}

TEST(JavaModule, TheLibraryOwnsOneJavaThreadAndRegistersTheBackEndUntilFreed)
{
    CvxCore::RegisterResources();
    std::ostringstream diagnostics;
    CvxCore::SetDiagnosticStream(&diagnostics);
    new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString(NIVREL_MODULE_DIR));
    {
        CvxWorld world(CvxString(u"ModuleTest"));
        CvxLoadModuleLibrary leaf(CvxString(u"Java"), CvxString(u"%LibPath%\\vmbridge.dll"));
        const int cThreadsBefore = JavaThreads();
        leaf.LoadModule(&world);
        ASSERT_NE(leaf.pmodModule(), nullptr);
        EXPECT_EQ(leaf.pmodModule()->strFullName(), CvxString(u"Modules/Java RNI"));
        EXPECT_EQ(leaf.pmodModule()->strInformation(),
                  CvxString(u"Java/VRML script executor module (Microsoft RNI) for NIVREL"));
        EXPECT_EQ(JavaThreads(), cThreadsBefore + 1);

        // A second entry gives the same object and no second thread.
        void* pLibrary = dlopen(NIVREL_MODULE_DIR "/vmbridge.so", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(pLibrary, nullptr);
        using PvxEntry = void (*)(CvxWorld*, CvxModule**);
        auto pfnEntry = reinterpret_cast<PvxEntry>(dlsym(pLibrary, "ModuleEntryPoint"));
        ASSERT_NE(pfnEntry, nullptr);
        CvxModule* pAgain = nullptr;
        pfnEntry(&world, &pAgain);
        EXPECT_EQ(pAgain, leaf.pmodModule());
        EXPECT_EQ(JavaThreads(), cThreadsBefore + 1);
        const std::string strSaid = diagnostics.str();
        EXPECT_EQ(Occurrences(strSaid, "-- Initialising Java/VRML scripting module for Microsoft RNI.\n"), 2u)
            << strSaid;
        EXPECT_EQ(Occurrences(strSaid, "-- Module registered at "), 1u) << strSaid;

        using PvxVersion = int32_t (*)();
        auto pfnVersion = reinterpret_cast<PvxVersion>(dlsym(pLibrary, "RNIGetCompatibleVersion"));
        ASSERT_NE(pfnVersion, nullptr);
        EXPECT_EQ(pfnVersion(), 131072);
        dlclose(pLibrary);

        EXPECT_NE(CvxCore::Registry().Find(CvxString(u"Modules/Java RNI")), nullptr);
        leaf.RegisterResources();
        const auto* pDescription =
            dynamic_cast<const CvxScriptInterfaceDescription*>(CvxCore::Registry().Find(CvxString(kPath)));
        ASSERT_NE(pDescription, nullptr);
        EXPECT_EQ(pDescription->pmodOwner(), leaf.pmodModule());
        // An empty class file gives a back end without a script, which starts as nothing.
        CvxURL url(CvxString(u"/w/Empty.class"));
        CvxScriptInterface* pBackEnd = pDescription->Create(new CvxURLBuffer(&url), nullptr);
        ASSERT_NE(pBackEnd, nullptr);
        EXPECT_EQ(pBackEnd->Initialise(), 0);
        delete pBackEnd;
        // The JavaVRML attribute and its executable entry are the module's too.
        const auto* pJavaVRML = dynamic_cast<const CvxAttributeDescription*>(
            CvxCore::Registry().Find(CvxString(u"Attributes/Executable/Java/VRML")));
        ASSERT_NE(pJavaVRML, nullptr);
        EXPECT_EQ(pJavaVRML->pmodOwner(), leaf.pmodModule());
        EXPECT_NE(CvxCore::Registry().Find(CvxString(u"AttrInterfaces/Executable/Java/VRML")), nullptr);

        leaf.AcquireResources();
        leaf.ReleaseResources();
        leaf.FreeResources();
        for (const char16_t* pszPath :
             {kPath, u"Attributes/Executable/Java/VRML", u"AttrInterfaces/Executable/Java/VRML"})
            EXPECT_EQ(CvxCore::Registry().Find(CvxString(pszPath)), nullptr) << CvxString(pszPath).Latin1();
    }
    // The world unloaded the library, whose module object stopped its thread.
    EXPECT_EQ(JavaThreads(), 0);
    CvxCore::SetDiagnosticStream(nullptr);
    CvxCore::FreeResources();
}

} // namespace
} // namespace Quillomere
