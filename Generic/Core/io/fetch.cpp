// File fetching: a URL's fetch through the host's point, its notifications, the local file as stream, buffer
// or output file, the loader threads of asynchronous fetches and the reaping of finished ones.
#include "Core/io/fetch.h"

#include "Core/base/numfmt.h"

#include "Core/io/stream.h"
#include "Core/model/core.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillomere
{

namespace
{

// How long destroying a URL waits for its fetch before it says so (and then waits on: the host still works on
// the URL, so it cannot go).
constexpr int32_t kFetchWaitMilliseconds = 20000;
// The largest file a buffer takes: its count is a 32-bit int.
constexpr int64_t kMaxBufferBytes = INT32_MAX - 64;

// One fetch whose notifications run on this thread, and the work deferred until they have returned.
struct SvxFetchFrame
{
    SvxFetchControl* pControl;
    std::vector<std::function<void()>> afnDeferred;
    SvxFetchFrame* pOuter;
};

thread_local SvxFetchFrame* t_pFrame = nullptr;
// The asynchronous fetch this loader thread has begun: its GetFileSync takes over that claim.
thread_local SvxFetchControl* t_pAsyncClaim = nullptr;
thread_local CvxFileLoaderThread* t_pCurrentLoader = nullptr;

// Every loader thread object, from its start until it is reaped. Never destroyed, so that a thread that ends
// while the process exits finds it whole.
struct SvxLoaderThreads
{
    std::mutex mutex;
    std::condition_variable cvEnded;
    std::vector<CvxFileLoaderThread*> apRunning;
    std::vector<CvxFileLoaderThread*> apEnded;
};

SvxLoaderThreads& LoaderThreads()
{
    static SvxLoaderThreads* const pThreads = new SvxLoaderThreads;
    return *pThreads;
}

// Joins what has ended when the process ends normally.
struct SvxLoaderThreadsCleanup
{
    ~SvxLoaderThreadsCleanup() { CvxFileLoaderThread::ReapFinished(); }
} s_loaderThreadsCleanup;

bool IsAlive(SvxFetchControl& control)
{
    std::lock_guard<std::mutex> lock(control.mutex);
    return control.fURLAlive != 0;
}

// A file name for the system: UTF-8, refused when it holds a NUL or a surrogate without its partner.
bool ToFileName(const CvxString& strName, std::string& strOut)
{
    const int32_t n = strName.Length();
    const char16_t* p = strName.String();
    if (n == 0 || p == nullptr)
        return false;
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = p[i];
        if (c == 0)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 >= n || p[i + 1] < 0xDC00 || p[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
        {
            return false;
        }
    }
    strOut = strName.UTF8();
    return true;
}

bool EqualsLowerAscii(const CvxConstantString& s, std::u16string_view word)
{
    if (s.Length() != static_cast<int32_t>(word.size()))
        return false;
    for (int32_t i = 0; i < s.Length(); ++i)
    {
        char16_t c = s.String()[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != word[static_cast<size_t>(i)])
            return false;
    }
    return true;
}

int32_t TimeInSeconds()
{
    const double seconds = std::floor(CvxCore::GetSystemTime());
    if (!(seconds >= 0))
        return 0;
    return seconds >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(seconds);
}

CvxString FromSystemText(const char* pszText)
{
    return CvxString::FromUTF8(pszText != nullptr ? pszText : "");
}

} // namespace

// -----------------------------------------------------------------------------------------------------------
// Copying and destroying a URL, and waiting for its fetch

void CvxURL::CopyFields(const CvxURL& src)
{
    const CvxString strCache = src.strCacheFile();
    m_pCallback = src.m_pCallback;
    m_pCallbackFunctor = src.m_pCallbackFunctor;
    m_NotifyBytes = src.m_NotifyBytes;
    m_TransferType = src.m_TransferType;
    m_ErrorCode.store(src.ErrorCode(), std::memory_order_release);
    m_strURL = src.m_strURL;
    m_strAbsoluteURL = src.m_strAbsoluteURL;
    m_strBase = src.m_strBase;
    m_strFragment = src.m_strFragment;
    m_strScheme = src.m_strScheme;
    m_strNetLoc = src.m_strNetLoc;
    m_strQuery = src.m_strQuery;
    m_strParameters = src.m_strParameters;
    m_strPath = src.m_strPath;
    m_strURLNoFragment = src.m_strURLNoFragment;
    m_iProgress.store(src.iProgress(), std::memory_order_relaxed);
    m_fNetLoc = src.m_fNetLoc;
    m_fDriveLetter = src.m_fDriveLetter;
    m_fLocalFile = src.m_fLocalFile;
    m_fRemoteBase = src.m_fRemoteBase;
    m_strResolvedPath = src.m_strResolvedPath;
    m_strLocalPath = src.m_strLocalPath;
    std::lock_guard<std::mutex> lock(m_pControl->mutex);
    m_strCacheFile = strCache;
}

CvxURL::CvxURL(const CvxURL& src)
    : m_pCallback(nullptr), m_pCallbackFunctor(nullptr), m_NotifyBytes(0), m_TransferType(0),
      m_pControl(std::make_shared<SvxFetchControl>()), m_fRunning(0), m_ErrorCode(0), m_iProgress(0),
      m_fNetLoc(false), m_fDriveLetter(false), m_fLocalFile(false), m_fRemoteBase(false)
{
    CopyFields(src);
}

CvxURL& CvxURL::operator=(const CvxURL& src)
{
    if (this != &src)
    {
        WaitIdle();
        CopyFields(src);
    }
    return *this;
}

CvxURL::~CvxURL()
{
    SvxFetchControl& control = *m_pControl;
    std::unique_lock<std::mutex> lock(control.mutex);
    const std::thread::id idMe = std::this_thread::get_id();
    // A fetch that has been asked for but whose thread has not begun finds the URL gone and leaves it alone;
    // one deleted by its own callback touches it no more. Any other running fetch is waited for.
    if (control.fBusy && control.idFetch != idMe && control.idFetch != std::thread::id())
    {
        // Nobody will read what the host fetches: it may stop at once.
        control.fCancelled.store(1, std::memory_order_relaxed);
        const auto fIdle = [&control] { return !control.fBusy; };
        if (!control.cvIdle.wait_for(lock, std::chrono::milliseconds(kFetchWaitMilliseconds), fIdle))
        {
            lock.unlock();
            WriteCoreEntry(20000, CvxString(u"The fetch of ") + m_strAbsoluteURL +
                                      CvxString(u" has not ended within 20000 ms; waiting for it to end"));
            lock.lock();
            control.cvIdle.wait(lock, fIdle);
        }
    }
    control.fURLAlive = 0;
}

bool CvxURL::OnFetchThread() const
{
    std::lock_guard<std::mutex> lock(m_pControl->mutex);
    return m_pControl->fBusy && m_pControl->idFetch == std::this_thread::get_id();
}

void CvxURL::WaitIdle() const
{
    SvxFetchControl& control = *m_pControl;
    std::unique_lock<std::mutex> lock(control.mutex);
    const std::thread::id idMe = std::this_thread::get_id();
    control.cvIdle.wait(lock, [&] { return !control.fBusy || control.idFetch == idMe; });
}

int32_t CvxURL::WaitForFetch(int32_t iMilliseconds) const
{
    SvxFetchControl& control = *m_pControl;
    std::unique_lock<std::mutex> lock(control.mutex);
    const std::thread::id idMe = std::this_thread::get_id();
    const auto fIdle = [&] { return !control.fBusy || control.idFetch == idMe; };
    if (iMilliseconds < 0)
    {
        control.cvIdle.wait(lock, fIdle);
        return 1;
    }
    return control.cvIdle.wait_for(lock, std::chrono::milliseconds(iMilliseconds), fIdle) ? 1 : 0;
}

void CvxURL::CancelFetch() noexcept
{
    m_pControl->fCancelled.store(1, std::memory_order_relaxed);
}

bool CvxURL::fFetchCancelled() const noexcept
{
    return m_pControl->fCancelled.load(std::memory_order_relaxed) != 0;
}

void CvxURL::AfterNotifications(std::function<void()> fn)
{
    if (!fn)
        return;
    if (t_pFrame != nullptr)
        t_pFrame->afnDeferred.push_back(std::move(fn));
    else
        fn();
}

// -----------------------------------------------------------------------------------------------------------
// Fetching

void CvxURL::GetFileSync()
{
    const std::shared_ptr<SvxFetchControl> pControl = m_pControl;
    SvxFetchControl& control = *pControl;
    const std::thread::id idMe = std::this_thread::get_id();
    const bool fAsync = t_pAsyncClaim == &control;
    if (!fAsync)
    {
        std::unique_lock<std::mutex> lock(control.mutex);
        // A fetch of this URL asked for from inside its own notifications would wait for itself.
        if (control.fBusy && control.idFetch == idMe)
            return;
        control.cvIdle.wait(lock, [&control] { return !control.fBusy; });
        control.fBusy = 1;
        control.idFetch = idMe;
        control.fCancelled.store(0, std::memory_order_relaxed);
    }

    // Ends the fetch however it is left: a callback may throw, and the end callback may delete the URL.
    struct SvxFetchScope
    {
        CvxURL* pURL;
        SvxFetchControl& control;
        bool fAsync;
        SvxFetchFrame frame;

        ~SvxFetchScope()
        {
            t_pFrame = frame.pOuter;
            {
                std::lock_guard<std::mutex> lock(control.mutex);
                if (control.fURLAlive)
                    pURL->m_fRunning.store(0, std::memory_order_release);
                if (!fAsync)
                {
                    control.fBusy = 0;
                    control.idFetch = std::thread::id();
                    control.cvIdle.notify_all();
                }
            }
            for (std::function<void()>& fn : frame.afnDeferred)
            {
                try
                {
                    fn();
                }
                catch (...)
                {
                    WriteCoreEntry(30000, CurrentExceptionText());
                }
            }
        }
    } scope{this, control, fAsync, SvxFetchFrame{&control, {}, t_pFrame}};
    t_pFrame = &scope.frame;

    // Each fetch reports its own result only.
    SetErrorCode(evxAsyncOK);
    SetstrCacheFile(CvxString());
    SetfRunning(1);
    OnDataStart();
    if (!IsAlive(control))
        return;

    bool fFailed = false;
    int32_t iFailure = evxAsyncUnknown;
    int32_t iEntryCode = 30000;
    CvxString strFailure;
    BootStrap::CvxGetFilePoint* pPoint = nullptr;
    if (m_fRemoteBase && m_fLocalFile)
    {
        fFailed = true;
        iFailure = evxAsyncCannotOpenFile;
        iEntryCode = 20000;
        strFailure =
            XvxURL(iFailure, this, CvxString(u"a world from a remote location may not read local files"))
                .strDescription();
    }
    else
    {
        if (CvxRegistry* pRegistry = CvxCore::pRegistry())
            pPoint = pRegistry->FindAs<BootStrap::CvxGetFilePoint>(CvxString(BootStrap::kGetFile));
        if (pPoint == nullptr)
        {
            fFailed = true;
            iFailure = evxAsyncCannotOpenFile;
            iEntryCode = 10000;
            strFailure =
                XvxURL(iFailure, this,
                       CvxString(u"no host answers \"") + CvxString(BootStrap::kGetFile) + CvxString(u"\""))
                    .strDescription();
        }
    }

    if (pPoint != nullptr)
    {
        CvxURL* pThis = this;
        int32_t iTime = TimeInSeconds();
        try
        {
            pPoint->Raise(pThis, iTime);
        }
        catch (const XvxURL& x)
        {
            fFailed = true;
            iFailure = x.Error() > 0 ? x.Error() : evxAsyncUnknown;
            strFailure = x.strDescription();
        }
        catch (...)
        {
            fFailed = true;
            strFailure = CurrentExceptionText();
        }
        if (!IsAlive(control))
            return;
    }

    if (fFailed)
    {
        WriteCoreEntry(iEntryCode, strFailure);
        if (ErrorCode() == evxAsyncOK)
            SetErrorCode(iFailure);
    }
    else if (ErrorCode() == evxAsyncOK && strCacheFile().Length() == 0)
    {
        // Nobody stored a local file: the fetch did not succeed, whatever the host said.
        SetErrorCode(evxAsyncCannotOpenFile);
    }
    const bool fComplete = ErrorCode() == evxAsyncOK;
    // A failed fetch hands out no local file, also when the host named one before it failed.
    if (!fComplete)
        SetstrCacheFile(CvxString());
    SetfRunning(0);
    // The end callback may delete the URL: nothing of it is touched after this call.
    OnDataEnd(fComplete ? evxDownloadComplete : evxDownloadFailed);
}

void CvxURL::GetFileASync(EvxThreadPriority ePriority)
{
    CvxFileLoaderThread::ReapFinished();
    SvxFetchControl& control = *m_pControl;
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        if (control.fBusy)
            return;
        control.fBusy = 1;
        control.idFetch = std::thread::id();
        control.fCancelled.store(0, std::memory_order_relaxed);
    }
    // Running from now on, so that nothing opens the old local file or starts a second fetch meanwhile.
    SetfRunning(1);
    try
    {
        // The thread object belongs to the loader threads' list, which reaps it after it has ended.
        static_cast<void>(new CvxFileLoaderThread(this, ePriority));
        return;
    }
    catch (const XvxException&)
    {
    }
    catch (const std::exception&)
    {
    }
    SetErrorCode(evxAsyncUnknown);
    SetfRunning(0);
    std::lock_guard<std::mutex> lock(control.mutex);
    control.fBusy = 0;
    control.cvIdle.notify_all();
}

// -----------------------------------------------------------------------------------------------------------
// Notifications

void CvxURL::Notify(EvxDownload eState, const void* pData, int32_t cBytes)
{
    if (m_pCallback != nullptr)
    {
        m_pCallback(this, eState, pData, cBytes);
    }
    else if (m_pCallbackFunctor != nullptr)
    {
        SvxLoaderState state{this, eState, pData, cBytes};
        int32_t iResult = 0;
        (*m_pCallbackFunctor)(state, iResult);
    }
}

EvxDownload CvxURL::OnDataStart()
{
    m_iProgress.store(0, std::memory_order_relaxed);
    UpdateStatusMessage();
    Notify(evxDownloadStarted, nullptr, 0);
    return evxDownloadNone;
}

EvxDownload CvxURL::OnDataReady(const void* pData, int32_t cBytes)
{
    const int32_t iProgress = m_iProgress.load(std::memory_order_relaxed);
    m_iProgress.store(iProgress >= 90 ? 100 : iProgress + 10, std::memory_order_relaxed);
    UpdateStatusMessage();
    Notify(evxDownloadData, pData, cBytes);
    return evxDownloadNone;
}

EvxDownload CvxURL::OnDataEnd(EvxDownload eState)
{
    m_iProgress.store(100, std::memory_order_relaxed);
    UpdateStatusMessage();
    Notify(eState, nullptr, 0);
    return evxDownloadNone;
}

void CvxURL::UpdateStatusMessage() {}

// -----------------------------------------------------------------------------------------------------------
// The local file

CvxString CvxURL::LocalResult() const
{
    return ErrorCode() == evxAsyncOK ? strCacheFile() : CvxString();
}

CvxString CvxURL::GetIFileName()
{
    {
        SvxFetchControl& control = *m_pControl;
        std::unique_lock<std::mutex> lock(control.mutex);
        if (control.fBusy)
        {
            // Inside its own notifications a fetch cannot wait for itself: it answers with what it has.
            const std::thread::id idMe = std::this_thread::get_id();
            if (control.idFetch != idMe)
                control.cvIdle.wait(lock, [&] { return !control.fBusy || control.idFetch == idMe; });
            return ErrorCode() == evxAsyncOK ? m_strCacheFile : CvxString();
        }
        if (m_strCacheFile.Length() > 0)
            return m_strCacheFile;
    }
    SetTransferType(TransferType() | evxTransferLocalWanted);
    GetFileSync();
    return LocalResult();
}

CvxString CvxURL::GetOFileName()
{
    if (fRunning() || (TransferType() & evxTransferFile) == 0 || m_fRemoteBase)
        return CvxString();
    // Only the text's own local forms name a file to write: a path, a drive path, or file: on this machine.
    const bool fFileScheme = EqualsLowerAscii(m_strScheme, u"file");
    if (m_strScheme.Length() > 0 && !fFileScheme)
        return CvxString();
    if (m_strNetLoc.Length() > 0 && !EqualsLowerAscii(m_strNetLoc, u"localhost"))
        return CvxString();
    CvxString strPath = m_strPath;
    if (strPath.Length() == 0)
        return CvxString();
    if (strPath.Length() >= 3 && strPath[2] == u':')
        strPath = strPath.Extract(1);
    if (fFileScheme && !m_fDriveLetter)
    {
        CvxString strDecoded;
        if (!DecodeEscapes(strPath, strDecoded))
            return CvxString();
        strPath = strDecoded;
    }
    return strPath;
}

CvxInputStream* CvxURL::GetIStream()
{
    if (fRunning())
        return nullptr;
    std::string strName;
    if (!ToFileName(GetIFileName(), strName))
        return nullptr;
    return new CvxFileInputStream(strName);
}

CvxOutputStream* CvxURL::GetOStream()
{
    if (fRunning())
        return nullptr;
    std::string strName;
    if (!ToFileName(GetOFileName(), strName))
        return nullptr;
    return new CvxFileOutputStream(strName);
}

CvxURLBuffer* CvxURL::GetIBuffer()
{
    auto pBuffer = std::make_unique<CvxURLBuffer>(this);
    const bool fVrmlScript = EqualsLowerAscii(m_strScheme, u"vrmlscript");
    if (fVrmlScript)
        WriteCoreEntry(10000,
                       CvxString(u"Script node using vrmlscript detected (vrmlscript is not mandated) - "
                                 u"treating as ECMAScript"));
    if (fVrmlScript || EqualsLowerAscii(m_strScheme, u"javascript"))
    {
        // Both scheme names are 10 characters: the script starts after the colon.
        constexpr int32_t kScriptStart = 11;
        const int32_t cText = m_strURL.Length();
        const int32_t cScript = cText > kScriptStart ? cText - kScriptStart : 0;
        CvxContiguousArray<unsigned char>& aBytes = pBuffer->Bytes();
        aBytes.SetCount(cScript + 1);
        const char16_t* pText = m_strURL.String();
        for (int32_t i = 0; i < cScript; ++i)
        {
            const char16_t c = pText[kScriptStart + i];
            aBytes[i] = c < 256 ? static_cast<unsigned char>(c) : static_cast<unsigned char>('?');
        }
        aBytes[cScript] = 0;
        return pBuffer.release();
    }

    std::string strName;
    if (!ToFileName(GetIFileName(), strName))
        return pBuffer.release();
    int fd;
    do
    {
        fd = ::open(strName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    std::string strProblem;
    if (fd < 0)
    {
        strProblem = std::error_code(errno, std::generic_category()).message();
    }
    else
    {
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            strProblem = "not a readable file";
        else if (info.st_size > kMaxBufferBytes)
            strProblem = "the file is too large to be held in memory";
        else
        {
            CvxContiguousArray<unsigned char>& aBytes = pBuffer->Bytes();
            const int32_t cSize = static_cast<int32_t>(info.st_size);
            aBytes.SetCount(cSize);
            int32_t cGot = 0;
            while (cGot < cSize)
            {
                const ssize_t cRead = ::read(fd, aBytes.Data() + cGot, static_cast<size_t>(cSize - cGot));
                if (cRead < 0 && errno == EINTR)
                    continue;
                if (cRead < 0)
                {
                    strProblem = std::error_code(errno, std::generic_category()).message();
                    break;
                }
                if (cRead == 0)
                    break; // the file shrank meanwhile: keep what it had
                cGot += static_cast<int32_t>(cRead);
            }
            aBytes.SetCount(strProblem.empty() ? cGot : 0);
        }
        ::close(fd);
    }
    if (!strProblem.empty())
        WriteCoreEntry(
            10000, XvxURL(evxAsyncCannotOpenFile, this, FromSystemText(strProblem.c_str())).strDescription());
    return pBuffer.release();
}

// -----------------------------------------------------------------------------------------------------------
// CvxFileLoaderThread

CvxFileLoaderThread::CvxFileLoaderThread(CvxURL* pURL, EvxThreadPriority ePriority)
    : CvxThread(pURL != nullptr ? pURL->strAbsoluteURL() : CvxString(), ePriority), m_pURL(pURL),
      m_pControl(pURL != nullptr ? pURL->m_pControl : nullptr)
{
    if (pURL == nullptr)
        VX_THROW(XvxURL, evxAsyncUnknown, pURL);
    SvxLoaderThreads& threads = LoaderThreads();
    // Held until the object is listed, so that the thread cannot end and be reaped before that.
    std::lock_guard<std::mutex> lock(threads.mutex);
    threads.apRunning.reserve(threads.apRunning.size() + 1);
    {
        std::lock_guard<std::mutex> controlLock(m_pControl->mutex);
        m_pControl->pThread = this;
    }
    if (Start(1) == 0)
    {
        std::lock_guard<std::mutex> controlLock(m_pControl->mutex);
        m_pControl->pThread = nullptr;
        VX_THROW(XvxURL, evxAsyncUnknown, pURL, CvxString(u"no loader thread could be started"));
    }
    threads.apRunning.push_back(this);
}

CvxFileLoaderThread::~CvxFileLoaderThread()
{
    // Execute runs on this object: the thread must have left it before the members go.
    try
    {
        Stop(-1);
    }
    catch (const XvxTimeOut&)
    {
    }
}

void CvxFileLoaderThread::Execute()
{
    const std::shared_ptr<SvxFetchControl> pControl = m_pControl;
    SvxFetchControl& control = *pControl;
    CvxURL* pURL = nullptr;
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        if (control.fURLAlive)
        {
            control.idFetch = std::this_thread::get_id();
            pURL = m_pURL;
        }
    }
    t_pCurrentLoader = this;
    if (pURL != nullptr)
    {
        t_pAsyncClaim = &control;
        // Whatever leaves the fetch goes to the error list: a loader thread has nobody else to tell.
        try
        {
            pURL->GetFileSync();
        }
        catch (...)
        {
            CvxURL::WriteCoreEntry(30000, CurrentExceptionText());
        }
        t_pAsyncClaim = nullptr;
    }
    t_pCurrentLoader = nullptr;

    // Listed as ended before the fetch is, so that whoever waited for the fetch finds the thread ready to be
    // reaped. From here on the reaper may delete this object (its deletion waits until this procedure has
    // returned); only the fetch's shared state is touched.
    {
        SvxLoaderThreads& threads = LoaderThreads();
        std::lock_guard<std::mutex> lock(threads.mutex);
        std::vector<CvxFileLoaderThread*>& apRunning = threads.apRunning;
        apRunning.erase(std::remove(apRunning.begin(), apRunning.end(), this), apRunning.end());
        threads.apEnded.push_back(this);
        threads.cvEnded.notify_all();
    }
    std::lock_guard<std::mutex> lock(control.mutex);
    if (control.fURLAlive && pURL != nullptr)
        pURL->m_fRunning.store(0, std::memory_order_release);
    control.fBusy = 0;
    control.idFetch = std::thread::id();
    control.pThread = nullptr;
    control.cvIdle.notify_all();
}

int32_t CvxFileLoaderThread::ReapFinished()
{
    std::vector<CvxFileLoaderThread*> apEnded;
    {
        SvxLoaderThreads& threads = LoaderThreads();
        std::lock_guard<std::mutex> lock(threads.mutex);
        apEnded.swap(threads.apEnded);
    }
    // Deleting joins: each of these threads has left its fetch and is about to leave its procedure.
    for (CvxFileLoaderThread* pThread : apEnded)
        delete pThread;
    return static_cast<int32_t>(apEnded.size());
}

int32_t CvxFileLoaderThread::WaitForAll(int32_t iMilliseconds)
{
    SvxLoaderThreads& threads = LoaderThreads();
    bool fAllEnded;
    {
        std::unique_lock<std::mutex> lock(threads.mutex);
        // A loader thread that waits does not wait for itself.
        const CvxFileLoaderThread* pSelf = t_pCurrentLoader;
        const auto fEnded = [&threads, pSelf] {
            return threads.apRunning.empty() ||
                   (threads.apRunning.size() == 1 && threads.apRunning[0] == pSelf);
        };
        if (iMilliseconds < 0)
        {
            threads.cvEnded.wait(lock, fEnded);
            fAllEnded = true;
        }
        else
        {
            fAllEnded = threads.cvEnded.wait_for(lock, std::chrono::milliseconds(iMilliseconds), fEnded);
        }
    }
    ReapFinished();
    return fAllEnded ? 1 : 0;
}

void CvxFileLoaderThread::CancelAll() noexcept
{
    SvxLoaderThreads& threads = LoaderThreads();
    std::lock_guard<std::mutex> lock(threads.mutex);
    for (CvxFileLoaderThread* pThread : threads.apRunning)
        pThread->m_pControl->fCancelled.store(1, std::memory_order_relaxed);
}

int32_t CvxFileLoaderThread::cThreads()
{
    SvxLoaderThreads& threads = LoaderThreads();
    std::lock_guard<std::mutex> lock(threads.mutex);
    return static_cast<int32_t>(threads.apRunning.size() + threads.apEnded.size());
}

} // namespace Quillomere
