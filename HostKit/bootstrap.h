// The bootstrap host's duties: starting the core in the required order (core, resources, macros, bootstrap
// points, scene store, system modules) and shutting it down again.
#pragma once

#include "HostKit/hostoptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere
{

class CvxCore;
class CvxModule;
class CvxURL;
template <class T, class R>
class CvxFunctor;

// The five macros the host creates, with their values for these options: given values as they are (folders
// made absolute), else the defaults below the program's installation folder (the parent of its bin folder).
std::vector<std::pair<std::string, std::string>> HostMacros(const SvxHostOptions& options,
                                                            const std::string& strProgramFolder,
                                                            const std::string& strCurrentFolder);
// The folder of the running program, and the current folder.
std::string ProgramFolder();
std::string CurrentFolder();

class CvxBootstrapHost
{
public:
    explicit CvxBootstrapHost(const SvxHostOptions& options);
    CvxBootstrapHost(const CvxBootstrapHost&) = delete;
    CvxBootstrapHost& operator=(const CvxBootstrapHost&) = delete;
    // Shuts down when StartUp ran and ShutDown did not.
    ~CvxBootstrapHost();

    // CvxCore, RegisterResources, the macros, the "POI/BootStrap/" points and the file handler, the scene
    // store, then the system world's modules (the --module names) loaded, registered and acquired. A scene
    // store that cannot be loaded is kept as a warning (SceneStoreFailure); anything else throws.
    void StartUp();
    // "MainDestroy" raised, the scene store shut down, the core's resources freed.
    void ShutDown();

    // The one-line reason the scene store is missing, or empty.
    const std::string& SceneStoreFailure() const noexcept { return m_strSceneStoreFailure; }

    // Loads the module NAME from the LibPath folder into the system world, registered and acquired, unless it
    // is loaded there already; true when this call loaded it. Throws XvxLoadModule when it cannot be loaded,
    // and then leaves nothing of it behind. The VRML nodes bring the sound-file reader with them, since their
    // audio clips read sound files through it; a reader that cannot be loaded is reported in the error list
    // and the nodes stay loaded.
    bool LoadSystemModule(const std::string& strName);
    // The same for several modules at once: all are loaded and registered before any acquires its
    // resources. True when this call loaded any; when one cannot be loaded, none of them is left behind.
    bool LoadSystemModules(const std::vector<std::string>& astrNames);
    // The name of the system world's module library that holds the module, or empty.
    static std::string SystemModuleName(const CvxModule* pModule);

private:
    void CreateMacros();
    void CreatePoints();
    // Loads the modules that come with the module NAME (see LoadSystemModule).
    void LoadCompanions(const std::string& strName);

    SvxHostOptions m_options;
    std::unique_ptr<CvxCore> m_pCore;
    std::unique_ptr<CvxFunctor<CvxURL*, int32_t>> m_pGetFile;
    std::string m_strSceneStoreFailure;
    bool m_fStarted = false;
};

// An exception's description as one line (line breaks become spaces).
std::string OneLine(const std::string& strText);
// The text of the exception being handled (CurrentExceptionText) as one line, or the given text when it has
// none.
std::string CurrentExceptionLine(const std::string& strOtherwise);
// The system's text for an errno value ("No such file or directory").
std::string SystemErrorText(int iError);

} // namespace Quillomere
