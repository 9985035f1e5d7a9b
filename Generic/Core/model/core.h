// CvxCore: the static access point of the core (registry, universe, system world, error list, scene store
// module, clock and change counter), its start-up and shut-down sequences, and the host's bootstrap points.
#pragma once

#include "Core/base/ustring.h"
#include "Core/model/registrypaths.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>

namespace Quillomere
{

class CvxErrorInterface;
class CvxLoadModule;
class CvxRegistry;
class CvxUniverse;
class CvxURL;
class CvxWorld;
template <class T, class R>
class CvxPointOfInterest;

// The core's process-wide objects exist between RegisterResources and FreeResources. The reference accessors
// throw XvxException outside that span (rather than handing out a null reference); code that may run while
// the core is being built or taken down tests the pointer forms for null instead.
class CvxCore
{
public:
    // Records the start time; the host makes one before anything else.
    CvxCore();

    // Error list, universe, registry, system world "System", the entity and interface descriptions,
    // "PublicSymbols", the seven core points of interest, the handle table, in that order.
    static void RegisterResources();
    // The executor points and the HXL functions of the standard interfaces / their removal. Run by the system
    // world's AcquireModulesResources and ReleaseModulesResources, not by the host.
    static void AcquireResources();
    static void ReleaseResources();
    // Deletes every world newest first (the system world last), removes the descriptions, deletes the
    // universe, the registry and the error list. A failure while the worlds are deleted does not stop the
    // rest: the shut-down is finished and the first failure thrown afterwards.
    static void FreeResources();
    // Loads "%LibPath%\scenestore.dll" into the system world, registers and acquires it (XvxLoadModule when
    // it cannot be loaded; the core then holds nothing). A second call while it is loaded does nothing.
    static void InitialiseSceneStore();
    // Releases, frees and unloads the scene store module; nothing when it is not there.
    static void ShutDownSceneStore();

    static CvxUniverse& Universe();
    static CvxWorld& wldSystem();
    static CvxRegistry& Registry();
    static CvxErrorInterface& arcError();
    // Null outside RegisterResources .. FreeResources (the system world also while it is being built).
    static CvxRegistry* pRegistry() noexcept { return m_pRegistry.load(std::memory_order_acquire); }
    static CvxUniverse* pUniverse() noexcept { return m_pUniverse.load(std::memory_order_acquire); }
    static CvxWorld* pwldSystem() noexcept { return m_pwldSystem.load(std::memory_order_acquire); }
    static CvxErrorInterface* parcError() noexcept { return m_parcError.load(std::memory_order_acquire); }
    // The scene store's module node while it is loaded, else null.
    static CvxLoadModule* plmodSceneStore() noexcept { return m_plmodSceneStore; }

    // For tests of single parts that build only some of the objects themselves, without RegisterResources:
    // they hand each object over here and take it back (null) before deleting it.
    static void SetRegistry(CvxRegistry* p) noexcept { m_pRegistry.store(p, std::memory_order_release); }
    static void SetUniverse(CvxUniverse* p) noexcept { m_pUniverse.store(p, std::memory_order_release); }
    static void SetSystemWorld(CvxWorld* p) noexcept { m_pwldSystem.store(p, std::memory_order_release); }
    static void SetErrorList(CvxErrorInterface* p) noexcept
    {
        m_parcError.store(p, std::memory_order_release);
    }

    // Seconds since 1 January 1970 with a millisecond fraction; the injected clock's reading when there is
    // one.
    static double GetSystemTime();
    // GetSystemTime minus the start time; with an injected clock, its reading (its start is 0).
    static double GetElapsedTime();
    // A clock that replaces the system's for both readings, so that a headless frame comes out the same on
    // every run; null gives the system's back.
    using PvxClock = double (*)();
    static void SetClock(PvxClock pfnClock) noexcept
    {
        m_pfnClock.store(pfnClock, std::memory_order_release);
    }
    // The change counter: NextChange increments it and returns the new value (the first call returns 1).
    static uint32_t CurrentChange() noexcept { return m_ChangeNumber.load(std::memory_order_relaxed); }
    static uint32_t NextChange() noexcept
    {
        return m_ChangeNumber.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    // Diagnostic lines (modules announce themselves with "-- Initialising " + name + " module.") go, one a
    // line, to the stream the host names; with none they go nowhere. Safe from any thread.
    static void Diagnostic(const CvxConstantString& strLine);
    static void SetDiagnosticStream(std::ostream* pStream);

private:
    // Atomic so that loader threads see the objects the host's thread made.
    static std::atomic<CvxErrorInterface*> m_parcError;
    static std::atomic<CvxUniverse*> m_pUniverse;
    static std::atomic<CvxRegistry*> m_pRegistry;
    static std::atomic<CvxWorld*> m_pwldSystem;
    static CvxLoadModule* m_plmodSceneStore;
    static double m_StartTime;
    static inline std::atomic<PvxClock> m_pfnClock{nullptr};
    // Atomic so that loader threads may stamp changes too; an increment costs the same.
    static std::atomic<uint32_t> m_ChangeNumber;
};

// The points every world and the core raise: argument the world, result an int the handlers may write.
using CvxWorldPointOfInterest = CvxPointOfInterest<CvxWorld*, int32_t>;

// The points the core itself creates at start-up.
namespace SystemPoints
{
inline constexpr const char16_t* kOnWorldCreate = RegistryPaths::kPoiSystemOnWorldCreate;
inline constexpr const char16_t* kOnWorldDestroy = RegistryPaths::kPoiSystemOnWorldDestroy;
inline constexpr const char16_t* kThreadInitialize = RegistryPaths::kPoiThreadInitialize;
inline constexpr const char16_t* kThreadShutDown = RegistryPaths::kPoiThreadShutDown;
} // namespace SystemPoints

// The points the bootstrap host creates below "POI/BootStrap/", with the types they carry. Window-related
// points carry an opaque window or message pointer until the windowed host gives them their own records.
namespace BootStrap
{
// Argument: the URL to fetch; result: preset by the core with the time in whole seconds, not read afterwards.
using CvxGetFilePoint = CvxPointOfInterest<CvxURL*, int32_t>;
// Argument: the address; result: the target frame.
using CvxLinkToPoint = CvxPointOfInterest<CvxString, CvxString>;
// Argument: the percentage read.
using CvxProgressPoint = CvxPointOfInterest<int32_t, int32_t>;
using CvxProgressTextPoint = CvxPointOfInterest<CvxString, int32_t>;
// Argument: the command ID.
using CvxUserCommandPoint = CvxPointOfInterest<int32_t, int32_t>;
// Argument: the main window or the message; result non-zero when a handler took it.
using CvxWindowPoint = CvxPointOfInterest<void*, int32_t>;
// "GO", "Idle", "Exit": the argument is the main window for "GO", unused for the others.
using CvxSignalPoint = CvxPointOfInterest<void*, int32_t>;

inline constexpr const char16_t* kGetFile = RegistryPaths::kPoiBootStrapContainerGetFile;
inline constexpr const char16_t* kLinkTo = RegistryPaths::kPoiBootStrapLinkTo;
inline constexpr const char16_t* kProgress = RegistryPaths::kPoiBootStrapProgress;
inline constexpr const char16_t* kProgressText = RegistryPaths::kPoiBootStrapProgressText;
inline constexpr const char16_t* kUserCommand = RegistryPaths::kPoiBootStrapUserCommand;
inline constexpr const char16_t* kWindowPoints[] = {
    RegistryPaths::kPoiBootStrapMessage,
    RegistryPaths::kPoiBootStrapMainCreate,
    RegistryPaths::kPoiBootStrapMainDestroy,
    RegistryPaths::kPoiBootStrapMainMove,
    RegistryPaths::kPoiBootStrapMainResize,
    RegistryPaths::kPoiBootStrapMainRecalcLayout,
    RegistryPaths::kPoiBootStrapMainPaletteChanged,
};
inline constexpr const char16_t* kMainDestroy = RegistryPaths::kPoiBootStrapMainDestroy;
inline constexpr const char16_t* kSignalPoints[] = {
    RegistryPaths::kPoiBootStrapGO, RegistryPaths::kPoiBootStrapIdle, RegistryPaths::kPoiBootStrapExit};
} // namespace BootStrap

} // namespace Quillomere
