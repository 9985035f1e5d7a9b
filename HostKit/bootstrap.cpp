// The bootstrap host's start-up and shut-down, in the order the core and its modules rely on.
#include "HostKit/bootstrap.h"

#include "HostKit/filefetch.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/dagnode.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/poi.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Quillomere
{

namespace
{

namespace fs = std::filesystem;

// A module that the host loads whenever it loads another one, for what that one's worlds read.
struct SvxCompanionModule
{
    const char* pszModule;
    const char* pszCompanion;
};
constexpr SvxCompanionModule kCompanionModules[] = {
    {"vrmlnodes", "soundfiles"},
};
// A warning: what the companion would read is refused as unsupported later on.
constexpr int32_t kCompanionFailureCode = 10000;

// A folder or file given on the command line, made absolute against the current folder.
std::string Absolute(const std::string& strPath, const std::string& strCurrentFolder)
{
    fs::path path(strPath);
    if (path.is_relative())
        path = fs::path(strCurrentFolder) / path;
    return path.lexically_normal().string();
}

std::string Below(const std::string& strFolder, const char* pszRelative)
{
    return (fs::path(strFolder) / pszRelative).lexically_normal().string();
}

CvxString FromUTF8(const std::string& s)
{
    return CvxString::FromUTF8(s);
}

// The trailing separator that lexically_normal may leave ("a/b/") is not part of a folder macro.
std::string WithoutTrailingSlash(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

std::string OneLine(const std::string& strText)
{
    std::string s;
    s.reserve(strText.size());
    for (char c : strText)
    {
        if (c == '\r')
            continue;
        s.push_back(c == '\n' ? ' ' : c);
    }
    return s;
}

std::string CurrentExceptionLine(const std::string& strOtherwise)
{
    const std::string strText = OneLine(CurrentExceptionText().UTF8());
    return strText.empty() ? strOtherwise : strText;
}

std::string SystemErrorText(int iError)
{
    return std::error_code(iError, std::generic_category()).message();
}

std::string ProgramFolder()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return CurrentFolder();
    return exe.parent_path().string();
}

std::string CurrentFolder()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? std::string("/") : current.string();
}

std::vector<std::pair<std::string, std::string>> HostMacros(const SvxHostOptions& options,
                                                            const std::string& strProgramFolder,
                                                            const std::string& strCurrentFolder)
{
    // The installation folder is the parent of bin/: lib/ holds the modules, share/nivrel/ the data.
    const std::string strPrefix = Below(strProgramFolder, "..");
    const auto pick = [&](const std::string& strGiven, const std::string& strDefault)
    { return WithoutTrailingSlash(strGiven.empty() ? strDefault : Absolute(strGiven, strCurrentFolder)); };

    std::string strURL = options.strURL;
    if (strURL.empty())
        strURL = "file://" + WithoutTrailingSlash(strCurrentFolder) + (strCurrentFolder == "/" ? "" : "/");

    std::string strClassPath = options.strClassPath;
    if (strClassPath.empty())
    {
        const char* pszClassPath = std::getenv("CLASSPATH");
        strClassPath = pszClassPath != nullptr && *pszClassPath != '\0'
                           ? std::string(pszClassPath)
                           : Below(strPrefix, "share/nivrel/java");
    }

    // The build writes the prototype world beside the modules.
    const std::string strLibPath = pick(options.strLibPath, Below(strPrefix, "lib"));
    return {
        {"LibPath", strLibPath},
        {"URL", strURL},
        {"VRMLProtos", pick(options.strVRMLProtos, Below(strLibPath, "VRMLProtos.qwb"))},
        {"FontPath", pick(options.strFontPath, "/usr/share/fonts/truetype/dejavu")},
        {"JavaClasspath", strClassPath},
    };
}

CvxBootstrapHost::CvxBootstrapHost(const SvxHostOptions& options) : m_options(options) {}

CvxBootstrapHost::~CvxBootstrapHost()
{
    if (!m_fStarted)
        return;
    try
    {
        ShutDown();
    }
    catch (...)
    {
    }
}

void CvxBootstrapHost::StartUp()
{
    m_fStarted = true;
    m_pCore = std::make_unique<CvxCore>();
    CvxCore::RegisterResources();
    CreateMacros();
    CreatePoints();
    try
    {
        CvxCore::InitialiseSceneStore();
    }
    catch (const XvxLoadModule& x)
    {
        m_strSceneStoreFailure = OneLine(x.strDescription().UTF8());
    }
    LoadSystemModules(m_options.astrModules);
    // Also without named modules: the system world's tree counts as loaded, and the core's own resources are
    // acquired with it.
    CvxWorld& system = CvxCore::wldSystem();
    system.LoadModules();
    system.RegisterModulesResources();
    system.AcquireModulesResources();
}

void CvxBootstrapHost::CreateMacros()
{
    for (const auto& [strName, strValue] : HostMacros(m_options, ProgramFolder(), CurrentFolder()))
        new CvxRegistryString(CvxString(RegistryPaths::kMacroPrefix) + FromUTF8(strName), FromUTF8(strValue));
}

void CvxBootstrapHost::CreatePoints()
{
    auto* pGetFile = new BootStrap::CvxGetFilePoint(CvxString(BootStrap::kGetFile));
    m_pGetFile = std::make_unique<CvxFunctor<CvxURL*, int32_t>>(pGetFile, &AnswerGetFile);
    for (const char16_t* pszPath : BootStrap::kSignalPoints)
        new BootStrap::CvxSignalPoint(CvxString(pszPath));
    for (const char16_t* pszPath : BootStrap::kWindowPoints)
        new BootStrap::CvxWindowPoint(CvxString(pszPath));
    new BootStrap::CvxUserCommandPoint(CvxString(BootStrap::kUserCommand));
    new BootStrap::CvxLinkToPoint(CvxString(BootStrap::kLinkTo));
    new BootStrap::CvxProgressPoint(CvxString(BootStrap::kProgress));
    new BootStrap::CvxProgressTextPoint(CvxString(BootStrap::kProgressText));
}

bool CvxBootstrapHost::LoadSystemModule(const std::string& strName)
{
    return LoadSystemModules({strName});
}

bool CvxBootstrapHost::LoadSystemModules(const std::vector<std::string>& astrNames)
{
    CvxWorld& system = CvxCore::wldSystem();
    std::vector<CvxLoadModuleLibrary*> apAdded;
    for (const std::string& strName : astrNames)
    {
        const CvxString strModule = FromUTF8(strName);
        bool fPresent = false;
        for (IvxChildrenUnique it(system.pmodLoadModuleRoot()); it.This() != nullptr && !fPresent; it.Next())
        {
            const auto* pNode = dynamic_cast<const CvxLoadModuleLibrary*>(it.This());
            fPresent = pNode != nullptr && pNode->bLoaded() && pNode->strName() == strModule;
        }
        if (fPresent)
            continue;
        // A bare name, resolved inside the LibPath folder like every module location.
        CvxLoadModuleLibrary* pNode = CvxLoadModuleLibrary::Create(strModule, strModule);
        pNode->LinkLastChild(system.pmodLoadModuleRoot());
        apAdded.push_back(pNode);
    }
    if (apAdded.empty())
        return false;
    // All are loaded and registered before any acquires: a module that answers what others publish as they
    // acquire (the compiler declaring the core's functions) hears it whatever its place in the list.
    try
    {
        system.LoadModules();
    }
    catch (...)
    {
        for (CvxLoadModuleLibrary* pNode : apAdded)
            delete pNode;
        throw;
    }
    system.RegisterModulesResources();
    system.AcquireModulesResources();
    for (const std::string& strName : astrNames)
        LoadCompanions(strName);
    return true;
}

void CvxBootstrapHost::LoadCompanions(const std::string& strName)
{
    for (const SvxCompanionModule& companion : kCompanionModules)
    {
        if (strName != companion.pszModule)
            continue;
        try
        {
            LoadSystemModule(companion.pszCompanion);
        }
        catch (...)
        {
            CvxCore::arcError().WriteError(0, kCompanionFailureCode,
                                           FromUTF8(std::string(companion.pszCompanion) +
                                                    " was not loaded with " + strName + ": " +
                                                    CurrentExceptionLine("no reason given")));
        }
    }
}

std::string CvxBootstrapHost::SystemModuleName(const CvxModule* pModule)
{
    if (pModule == nullptr)
        return std::string();
    for (IvxChildrenUnique it(CvxCore::wldSystem().pmodLoadModuleRoot()); it.This() != nullptr; it.Next())
    {
        const auto* pNode = dynamic_cast<const CvxLoadModuleLibrary*>(it.This());
        if (pNode != nullptr && pNode->pmodModule() == pModule)
            return pNode->strName().UTF8();
    }
    return std::string();
}

void CvxBootstrapHost::ShutDown()
{
    if (!m_fStarted)
        return;
    m_fStarted = false;
    if (CvxRegistry* pRegistry = CvxCore::pRegistry())
    {
        if (auto* pPoint = pRegistry->FindAs<BootStrap::CvxWindowPoint>(CvxString(BootStrap::kMainDestroy)))
        {
            void* pWindow = nullptr;
            int32_t iResult = 0;
            pPoint->Raise(pWindow, iResult);
        }
    }
    // The host made no worlds of its own yet; FreeResources deletes any that remain.
    std::exception_ptr pFailure;
    try
    {
        CvxCore::ShutDownSceneStore();
    }
    catch (...)
    {
        pFailure = std::current_exception();
    }
    m_pGetFile.reset();
    try
    {
        CvxCore::FreeResources();
    }
    catch (...)
    {
        if (!pFailure)
            pFailure = std::current_exception();
    }
    m_pCore.reset();
    if (pFailure)
        std::rethrow_exception(pFailure);
}

} // namespace Quillomere
