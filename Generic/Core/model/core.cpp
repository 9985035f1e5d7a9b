// CvxCore: the accessors of the core's process-wide objects, its clock, its change counter and its diagnostic
// lines. The start-up and shut-down sequences are in runtime/startup.cpp.
#include "Core/model/core.h"

#include "Core/base/exception.h"

#include <chrono>
#include <mutex>
#include <ostream>

namespace Quillomere
{

std::atomic<CvxErrorInterface*> CvxCore::m_parcError{nullptr};
std::atomic<CvxUniverse*> CvxCore::m_pUniverse{nullptr};
std::atomic<CvxRegistry*> CvxCore::m_pRegistry{nullptr};
std::atomic<CvxWorld*> CvxCore::m_pwldSystem{nullptr};
CvxLoadModule* CvxCore::m_plmodSceneStore = nullptr;
double CvxCore::m_StartTime = 0.0;
std::atomic<uint32_t> CvxCore::m_ChangeNumber{0};

namespace
{

// Where diagnostic lines go; lines from several threads are not interleaved.
std::mutex s_mutexDiagnostic;
std::ostream* s_pDiagnostic = nullptr;

[[noreturn]] void ThrowNotRegistered()
{
    // The core's objects are used before RegisterResources or after FreeResources.
    VX_THROW(XvxException);
}

} // namespace

CvxCore::CvxCore()
{
    m_StartTime = GetSystemTime();
}

CvxUniverse& CvxCore::Universe()
{
    CvxUniverse* p = pUniverse();
    if (p == nullptr)
        ThrowNotRegistered();
    return *p;
}

CvxWorld& CvxCore::wldSystem()
{
    CvxWorld* p = pwldSystem();
    if (p == nullptr)
        ThrowNotRegistered();
    return *p;
}

CvxRegistry& CvxCore::Registry()
{
    CvxRegistry* p = pRegistry();
    if (p == nullptr)
        ThrowNotRegistered();
    return *p;
}

CvxErrorInterface& CvxCore::arcError()
{
    CvxErrorInterface* p = parcError();
    if (p == nullptr)
        ThrowNotRegistered();
    return *p;
}

void CvxCore::Diagnostic(const CvxConstantString& strLine)
{
    std::lock_guard<std::mutex> lock(s_mutexDiagnostic);
    if (s_pDiagnostic == nullptr)
        return;
    *s_pDiagnostic << strLine.UTF8() << '\n';
    s_pDiagnostic->flush();
}

void CvxCore::SetDiagnosticStream(std::ostream* pStream)
{
    std::lock_guard<std::mutex> lock(s_mutexDiagnostic);
    s_pDiagnostic = pStream;
}

double CvxCore::GetSystemTime()
{
    if (const PvxClock pfnClock = m_pfnClock.load(std::memory_order_acquire))
        return pfnClock();
    const int64_t iMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
    return static_cast<double>(iMilliseconds / 1000) + static_cast<double>(iMilliseconds % 1000) / 1000.0;
}

double CvxCore::GetElapsedTime()
{
    if (const PvxClock pfnClock = m_pfnClock.load(std::memory_order_acquire))
        return pfnClock();
    return GetSystemTime() - m_StartTime;
}

} // namespace Quillomere
