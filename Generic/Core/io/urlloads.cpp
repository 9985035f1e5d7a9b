// What the URL-loaded attributes share: pending-load counts per world, the per-attribute hold on one, the
// book of loaded worlds per URL, the URL a load is requested with, and the mark of a request on this thread.
#include "Core/io/urlloads.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

namespace Quillomere
{

namespace
{

thread_local const void* t_pRequesting = nullptr;

// The world with that ID while it is listed in the universe, else null.
CvxWorld* ListedWorld(int32_t idWorld)
{
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    return pUniverse != nullptr ? pUniverse->FindWorld(idWorld) : nullptr;
}

template <class F>
void RunReporting(const F& fn)
{
    try
    {
        fn();
    }
    catch (...)
    {
        ReportLoadFailure(CurrentExceptionText());
    }
}

} // namespace

// ---- pending loads ----------------------------------------------------------------------------------------

CvxPendingLoads::SvxTable& CvxPendingLoads::Table()
{
    static SvxTable table;
    return table;
}

void CvxPendingLoads::Register(CvxWorld& world)
{
    SvxTable& table = Table();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        ++table.loads[world.ID()].cPending;
    }
    world.RegisterModifier();
}

void CvxPendingLoads::Release(CvxWorld* pWorld, int32_t idWorld, bool fAbandoned)
{
    SvxTable& table = Table();
    std::vector<CvxIdleFunction> afnIdle;
    bool fAnyAbandoned = false;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.loads.find(idWorld);
        if (it == table.loads.end())
            return;
        // The world's semaphore is raised in the same hold of the lock, so that whoever sees one of the two
        // counts come down sees the other one down too.
        if (pWorld != nullptr)
            pWorld->sModifiers().Up();
        it->second.fAbandoned = it->second.fAbandoned || fAbandoned;
        if (--it->second.cPending <= 0)
        {
            afnIdle = std::move(it->second.afnIdle);
            fAnyAbandoned = it->second.fAbandoned;
            table.loads.erase(it);
            table.cvIdle.notify_all();
        }
    }
    for (const CvxIdleFunction& fn : afnIdle)
        RunReporting([&] { fn(fAnyAbandoned); });
}

int32_t CvxPendingLoads::cPending(int32_t idWorld)
{
    SvxTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.loads.find(idWorld);
    return it != table.loads.end() ? it->second.cPending : 0;
}

bool CvxPendingLoads::Wait(int32_t idWorld, int32_t iMilliseconds)
{
    SvxTable& table = Table();
    std::unique_lock<std::mutex> lock(table.mutex);
    const auto fIdle = [&] { return table.loads.find(idWorld) == table.loads.end(); };
    if (iMilliseconds < 0)
    {
        table.cvIdle.wait(lock, fIdle);
        return true;
    }
    return table.cvIdle.wait_for(lock, std::chrono::milliseconds(iMilliseconds), fIdle);
}

void CvxPendingLoads::WhenIdle(int32_t idWorld, CvxIdleFunction fn)
{
    SvxTable& table = Table();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.loads.find(idWorld);
        if (it != table.loads.end())
        {
            it->second.afnIdle.push_back(std::move(fn));
            return;
        }
    }
    RunReporting([&] { fn(false); });
}

void CvxPendingLoad::Take(CvxWorld& world)
{
    if (m_fHeld.load(std::memory_order_acquire))
        return;
    m_pWorld = &world;
    m_idWorld = world.ID();
    CvxPendingLoads::Register(world);
    m_fHeld.store(true, std::memory_order_release);
}

void CvxPendingLoad::Release(bool fAbandoned) noexcept
{
    if (!m_fHeld.exchange(false, std::memory_order_acq_rel))
        return;
    // The world is raised only while it is still listed: a hold outliving its world gives back the count.
    CvxWorld* pWorld = nullptr;
    try
    {
        pWorld = ListedWorld(m_idWorld) == m_pWorld ? m_pWorld : nullptr;
    }
    catch (...)
    {
    }
    try
    {
        CvxPendingLoads::Release(pWorld, m_idWorld, fAbandoned);
    }
    catch (...)
    {
    }
}

// ---- the book of loaded worlds ----------------------------------------------------------------------------

CvxLoadBook::CvxWorlds CvxLoadBook::Settle(SvxRecord& record)
{
    CvxWorlds apDelete;
    if (record.cPinned > 0)
        return apDelete;
    apDelete.swap(record.apRetired);
    if (record.cWaiting <= 0 && record.pWorld != nullptr && !record.fClaimed)
    {
        apDelete.push_back(record.pWorld);
        record.pWorld = nullptr;
    }
    return apDelete;
}

void CvxLoadBook::Enter(const std::string& strKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_records[strKey].cWaiting;
}

CvxLoadBook::CvxWorlds CvxLoadBook::Leave(const std::string& strKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find(strKey);
    if (it == m_records.end())
        return {};
    if (it->second.cWaiting > 0)
        --it->second.cWaiting;
    return Settle(it->second);
}

CvxLoadBook::CvxWorlds CvxLoadBook::SetLoaded(const std::string& strKey, CvxWorld* pWorld,
                                              const CvxString& strCacheFile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SvxRecord& record = m_records[strKey];
    if (record.pWorld != nullptr && record.pWorld != pWorld && !record.fClaimed)
        record.apRetired.push_back(record.pWorld);
    record.pWorld = pWorld;
    record.fClaimed = false;
    record.strCacheFile = strCacheFile;
    return Settle(record);
}

bool CvxLoadBook::Find(const std::string& strKey, CvxWorld* pWorld, CvxString& strCacheFile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find(strKey);
    if (it == m_records.end())
        return false;
    strCacheFile = it->second.strCacheFile;
    return pWorld != nullptr && it->second.pWorld == pWorld;
}

bool CvxLoadBook::Claim(const std::string& strKey, CvxWorld* pWorld)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find(strKey);
    if (it == m_records.end() || pWorld == nullptr || it->second.pWorld != pWorld || it->second.fClaimed)
        return false;
    it->second.fClaimed = true;
    return true;
}

bool CvxLoadBook::Pin(const std::string& strKey, CvxWorld* pWorld)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find(strKey);
    if (it == m_records.end() || pWorld == nullptr || it->second.pWorld != pWorld)
        return false;
    ++it->second.cPinned;
    return true;
}

CvxLoadBook::CvxWorlds CvxLoadBook::Unpin(const std::string& strKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find(strKey);
    if (it == m_records.end())
        return {};
    if (it->second.cPinned > 0)
        --it->second.cPinned;
    return Settle(it->second);
}

int32_t CvxLoadBook::cWaiting(const std::string& strKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find(strKey);
    return it != m_records.end() ? it->second.cWaiting : 0;
}

CvxWorld* CvxLoadBook::pWorld(const std::string& strKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find(strKey);
    return it != m_records.end() ? it->second.pWorld : nullptr;
}

void CvxLoadBook::DeleteWorlds(const CvxWorlds& apWorlds)
{
    for (CvxWorld* pWorld : apWorlds)
        RunReporting([pWorld] { CvxWorld::Delete(pWorld); });
}

// ---- requests ---------------------------------------------------------------------------------------------

CvxURL RequestURLFor(const CvxURL& url)
{
    CvxString strAbsolute = url.strAbsoluteURL();
    // The fragment names a place inside the file, not another file.
    const std::u16string_view text(strAbsolute.String(), static_cast<size_t>(strAbsolute.Length()));
    const size_t iFragment = text.find(u'#');
    if (iFragment != std::u16string_view::npos)
        strAbsolute = CvxString(CvxConstantString(strAbsolute.String(), static_cast<int32_t>(iFragment)));
    CvxURL absolute(strAbsolute);
    if (absolute.strScheme().Length() > 0)
        return CvxURL(strAbsolute, url.strBaseURL());
    return absolute;
}

CvxString WorldFileURL(const CvxWorld* pWorld)
{
    if (pWorld == nullptr)
        return CvxString();
    const CvxFileInfo* pInfo = pWorld->pFileInfo();
    return pInfo != nullptr ? pInfo->strURL() : CvxString();
}

void ReportLoadFailure(const CvxConstantString& strText)
{
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->WriteError(0, kLoadFailureCode, strText);
}

CvxString NotSupportedText(const CvxConstantString& strURL)
{
    return CvxString(u"File \"") + strURL + CvxString(u"\" is not a supported format.");
}

CvxWorld* ReadFetchedWorld(CvxURL& url, const CvxString& strCacheFile)
{
    CvxWorld* pWorld = nullptr;
    std::unique_ptr<CvxArchiveInput> pReader;
    try
    {
        pWorld = new CvxWorld(CvxString());
        pReader.reset(CvxArchiveDescriptionInput::CreateFromExtension(strCacheFile, url));
        if (pReader == nullptr)
            VX_THROW(XvxArchive, evxArcBadFormat, strCacheFile + CvxString(kArcTextNotRecognised));
        pReader->Load(*pWorld);
        return pWorld;
    }
    catch (...)
    {
        ReportLoadFailure(CurrentExceptionText());
    }
    pReader.reset();
    if (pWorld != nullptr)
        CvxLoadBook::DeleteWorlds({pWorld});
    return nullptr;
}

CvxRequestScope::CvxRequestScope(const void* pObject) noexcept : m_pPrevious(t_pRequesting)
{
    t_pRequesting = pObject;
}

CvxRequestScope::~CvxRequestScope()
{
    t_pRequesting = m_pPrevious;
}

bool CvxRequestScope::fInside(const void* pObject) noexcept
{
    return pObject != nullptr && t_pRequesting == pObject;
}

} // namespace Quillomere
