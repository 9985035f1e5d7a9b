// CvxCore's start-up and shut-down sequences: the objects the core makes and deletes, in the order the system
// requires, and the scene store module the core loads itself.
#include "Core/model/core.h"

#include "Core/base/exception.h"
#include "Core/base/handles.h"
#include "Core/interfaces/standardinterfaces.h"
#include "Core/io/fetch.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/poi.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"
#include "Core/script/executor.h"
#include "Core/script/interfacefunctions.h"

#include <exception>

namespace Quillomere
{

namespace
{

// How long shut-down waits for fetches still running on loader threads.
constexpr int32_t kLoaderShutDownMilliseconds = 20000;

// Whether AcquireResources ran without a ReleaseResources after it.
bool s_bAcquired = false;

// The paths of the core's own points, in the order they are created.
constexpr const char16_t* kWorldPoints[] = {SystemPoints::kOnWorldCreate, SystemPoints::kOnWorldDestroy};
constexpr const char16_t* kThreadPoints[] = {SystemPoints::kThreadInitialize, SystemPoints::kThreadShutDown};

} // namespace

void CvxCore::RegisterResources()
{
    if (pRegistry() != nullptr)
        return;
    m_parcError = new CvxErrorList();
    m_pUniverse = new CvxUniverse();
    m_pRegistry = new CvxRegistry();
    // The system world is built while the system world pointer is still null: it announces nothing.
    CvxWorld* pSystem = new CvxWorld(CvxString(u"System"));
    m_pwldSystem = pSystem;

    CvxEntity::RegisterDescription();
    RegisterStandardInterfaces();

    new CvxRegistryEntry(RegistryPaths::PublicSymbolsName(), nullptr, nullptr);
    for (const char16_t* pszPath : kWorldPoints)
        new CvxPointOfInterest<CvxWorld*, int32_t>(CvxString(pszPath), nullptr, nullptr);
    for (const char16_t* pszPath : kThreadPoints)
        new CvxPointOfInterest<int32_t, int32_t>(CvxString(pszPath), nullptr, nullptr);
    new CvxPointOfInterest<CvxCompilerRecord, int32_t>(CvxString(kExecutorRegisterFunction), nullptr,
                                                       nullptr);
    new CvxPointOfInterest<CvxCompilerStructRecord, int32_t>(CvxString(kExecutorRegisterStruct), nullptr,
                                                             nullptr);
    new CvxPointOfInterest<CvxCompilerRecord, int32_t>(CvxString(kExecutorRemove), nullptr, nullptr);

    CvxObjectHandleBase::Initialise();
}

void CvxCore::AcquireResources()
{
    if (s_bAcquired)
        return;
    // The executor bridge finds its three points first, so that the interfaces can publish their functions.
    CvxExecutorState::AcquireResources();
    AcquireStandardInterfaces();
    s_bAcquired = true;
}

void CvxCore::ReleaseResources()
{
    if (!s_bAcquired)
        return;
    s_bAcquired = false;
    ReleaseStandardInterfaces();
    CvxExecutorState::ReleaseResources();
}

void CvxCore::FreeResources()
{
    if (pRegistry() == nullptr)
        return;
    std::exception_ptr pFailure;
    auto keep = [&pFailure]
    {
        if (!pFailure)
            pFailure = std::current_exception();
    };

    // Loader threads report into the registry's worlds and the error list: they end before either goes.
    // Nobody waits for their files now, so their transfers are given up rather than waited for.
    CvxFileLoaderThread::CancelAll();
    CvxFileLoaderThread::WaitForAll(kLoaderShutDownMilliseconds);

    // A host that forgot the scene store must not leave its library open behind the registry.
    try
    {
        ShutDownSceneStore();
    }
    catch (...)
    {
        keep();
    }

    // Newest first, so the system world goes last. A world always leaves the universe, however its
    // tear-down went, so the loop ends.
    while (CvxWorld* pWorld = pUniverse()->First())
    {
        try
        {
            CvxWorld::Delete(pWorld);
        }
        catch (...)
        {
            keep();
        }
    }
    m_pwldSystem = nullptr;

    try
    {
        CvxEntity::RemoveDescription();
        RemoveStandardInterfaces();
    }
    catch (...)
    {
        keep();
    }

    delete m_pUniverse.exchange(nullptr);
    // The executor points die with the registry: the bridge must not keep them for a core started later,
    // even when nobody released the core's resources.
    CvxExecutorState::ReleaseResources();
    delete m_pRegistry.exchange(nullptr);
    delete m_parcError.exchange(nullptr);
    s_bAcquired = false;

    if (!pFailure)
        return;
    try
    {
        std::rethrow_exception(pFailure);
    }
    catch (const XvxException& x)
    {
        // Reported as the core's own exception, naming where the failure came from.
        throw XvxException(x.Line(), x.FileName().UTF8().c_str());
    }
}

void CvxCore::InitialiseSceneStore()
{
    if (m_plmodSceneStore != nullptr)
        return;
    CvxWorld& system = wldSystem();
    auto* pNode =
        new CvxLoadModuleLibrary(CvxString(u"Standard Archives"), CvxString(u"%LibPath%\\scenestore.dll"));
    m_plmodSceneStore = pNode;
    try
    {
        pNode->LoadModule(&system);
        pNode->RegisterResources();
        pNode->AcquireResources();
    }
    catch (...)
    {
        // The node gives back whatever it got as it is deleted; the core holds nothing afterwards.
        m_plmodSceneStore = nullptr;
        delete pNode;
        throw;
    }
}

void CvxCore::ShutDownSceneStore()
{
    CvxLoadModule* pNode = m_plmodSceneStore;
    if (pNode == nullptr)
        return;
    m_plmodSceneStore = nullptr;
    std::exception_ptr pFailure;
    auto attempt = [&pFailure](auto step)
    {
        try
        {
            step();
        }
        catch (...)
        {
            if (!pFailure)
                pFailure = std::current_exception();
        }
    };
    attempt([pNode] { pNode->ReleaseResources(); });
    attempt([pNode] { pNode->FreeResources(); });
    attempt([pNode] { pNode->UnloadModule(); });
    delete pNode;
    if (pFailure)
        std::rethrow_exception(pFailure);
}

} // namespace Quillomere
