// Local file transfers, http transfers through the core's fetcher, the temporary download files and the
// moniker file that feeds a download object.
#include "Control/download.h"

#include "Core/base/numfmt.h"
#include "Core/io/url.h"
#include "Platform/tempfolder.h"
#include "Shared/launch.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Quillomere
{

namespace
{
// The local bind host's own message: hand over the next block of the transfer in lParam.
constexpr uint32_t kPumpTransfer = WM_USER + 0x3A0;

// Only str is lowered, so the prefix must be given in lower case: "FILE:/a" matches "file:", while
// a prefix of "File:" would match nothing. A string shorter than the prefix fails.
bool StartsWithNoCase(const std::string& str, const char* pszPrefix)
{
    size_t i = 0;
    for (; pszPrefix[i] != 0; ++i)
        if (i >= str.size() || std::tolower(static_cast<unsigned char>(str[i])) != pszPrefix[i])
            return false;
    return true;
}

// The process's private folder for downloads, made once; empty when it cannot be made.
struct SvxDownloadFolder
{
    std::mutex mutex;
    std::string strPath;
    ~SvxDownloadFolder()
    {
        if (!strPath.empty())
            rmdir(strPath.c_str()); // only when empty: files handed to the player stay theirs
    }
};

const std::string& DownloadFolder()
{
    // The static is built on the first call and destroyed at process exit, when its destructor
    // tries to remove the folder. The lock keeps two threads from both finding the path empty and
    // making two folders.
    static SvxDownloadFolder s_folder;
    std::lock_guard<std::mutex> lock(s_folder.mutex);
    // A folder someone removed meanwhile is made anew.
    if (!s_folder.strPath.empty() && access(s_folder.strPath.c_str(), W_OK | X_OK) != 0)
        s_folder.strPath.clear();
    if (s_folder.strPath.empty())
    {
        // mkdtemp replaces the X characters in place, so strTemplate holds the real name
        // afterwards. On failure strPath stays empty and the next call tries again.
        std::string strTemplate = SystemTempFolder() + "/zemctl-XXXXXX";
        if (mkdtemp(strTemplate.data()) != nullptr)
            s_folder.strPath = strTemplate;
    }
    return s_folder.strPath;
}
} // namespace

bool LocalPathOfUrl(const std::string& strUrl, std::string& strPath)
{
    std::string strRest;
    if (StartsWithNoCase(strUrl, "file:"))
    {
        strRest = strUrl.substr(5);
        if (strRest.compare(0, 2, "//") == 0)
        {
            // The search starts behind the two slashes, so in "///p" it finds index 2, the host is
            // empty and "/p" remains. Any host other than none or "localhost" is refused, as its
            // file is not on this machine.
            const size_t iSlash = strRest.find('/', 2);
            const std::string strHost =
                strRest.substr(2, iSlash == std::string::npos ? std::string::npos : iSlash - 2);
            if (!strHost.empty() && strHost != "localhost")
                return false;
            strRest = iSlash == std::string::npos ? std::string() : strRest.substr(iSlash);
        }
    }
    else
    {
        // A scheme of letters before a colon names some other kind of URL.
        const size_t iColon = strUrl.find(':');
        // A colon at index 0 or 1 does not make a scheme, so "c:x" stays a path. The second test
        // requires every character before the colon to be a scheme character: "http:" is refused,
        // but "a/b:c" is a path because the slash comes first.
        if (iColon != std::string::npos && iColon > 1 &&
            strUrl.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") ==
                iColon)
            return false;
        strPath = strUrl;
        return !strPath.empty();
    }
    std::string strOut;
    for (size_t i = 0; i < strRest.size(); ++i)
    {
        // Both digits must exist and be hexadecimal, else the '%' is kept as it stands. "%41"
        // gives 4 * 16 + 1 = 65, an 'A'.
        if (strRest[i] == '%' && i + 2 < strRest.size() && HexDigitValue(strRest[i + 1]) >= 0 &&
            HexDigitValue(strRest[i + 2]) >= 0)
        {
            const char c =
                static_cast<char>(HexDigitValue(strRest[i + 1]) * 16 + HexDigitValue(strRest[i + 2]));
            // A zero byte would end the path early once it is handed to open() as a C string, and
            // so name a different file.
            if (c == 0)
                return false;
            strOut += c;
            i += 2;
        }
        else
            strOut += strRest[i];
    }
    strPath = strOut;
    return !strPath.empty();
}

// One open local file. The caller owns it, while the host's map holds a plain pointer under its
// id; constructor and destructor keep that entry in step with the object's life. The host must
// outlive its transfers, since the destructor reaches back into it.
class CvxLocalBindHost::CvxFileTransfer : public IvxUrlTransfer
{
public:
    CvxFileTransfer(CvxLocalBindHost& host, uint32_t id, int fd, uint64_t cbSize, IvxBindStatus& status)
        : m_host(host), m_id(id), m_fd(fd), m_cbSize(cbSize), m_status(status)
    {
        m_host.m_aTransfers.emplace(m_id, this);
    }
    ~CvxFileTransfer() override
    {
        m_host.m_aTransfers.erase(m_id);
        close(m_fd);
    }
    size_t Read(uint8_t* pb, size_t cb) override
    {
        // Read hands out no more than Pump has announced, even though the whole file is already
        // there, so the reader keeps to the pace of the message loop.
        const uint64_t cbLeft = m_cbArrived - m_cbRead;
        const size_t cbWant = static_cast<size_t>(std::min<uint64_t>(cb, cbLeft));
        size_t cbDone = 0;
        while (cbDone < cbWant)
        {
            const ssize_t n = read(m_fd, pb + cbDone, cbWant - cbDone);
            if (n < 0 && errno == EINTR)
                continue;
            // An error, or an end of file earlier than the size taken at opening, gives a short
            // count. m_cbRead then stays behind, which Pump reports at the end.
            if (n <= 0)
                break;
            cbDone += static_cast<size_t>(n);
        }
        m_cbRead += cbDone;
        return cbDone;
    }
    // One more block; every call may end with this transfer destroyed by the one it feeds.
    void Pump()
    {
        // The callbacks may delete this object, so what is needed after them is copied to locals
        // first. alive() asks the host's map by id and touches no member.
        CvxLocalBindHost& host = m_host;
        const uint32_t id = m_id;
        const auto alive = [&] { return host.m_aTransfers.count(id) != 0; };
        const bool bFirst = m_cbArrived == 0 && !m_bBegun;
        m_bBegun = true;
        // With the default block of 65536, a file of 150000 bytes is announced as 65536, 131072
        // and 150000 over three turns. An empty file is first and last at once: it reports a
        // beginning, no bytes with the last flag set, and a stop without failure.
        m_cbArrived = std::min(m_cbSize, m_cbArrived + host.m_cbBlock);
        const bool bLast = m_cbArrived >= m_cbSize;
        const uint64_t cbArrived = m_cbArrived, cbSize = m_cbSize;
        IvxBindStatus& status = m_status;
        status.OnProgress(cbArrived, cbSize,
                          bFirst ? kBindStatusBeginDownloadData
                                 : (bLast ? kBindStatusEndDownloadData : kBindStatusDownloadingData));
        if (!alive())
            return;
        status.OnDataAvailable(cbArrived, bLast);
        if (!alive())
            return;
        if (bLast)
        {
            // Set before the call, because OnStopBinding may destroy this object. Bytes still
            // unread at this point count as a failed transfer.
            m_bStopped = true;
            status.OnStopBinding(m_cbRead < m_cbSize);
            return;
        }
        // The message carries the id and not a pointer, so one that arrives after the transfer is
        // gone finds nothing in the map.
        host.m_bus.Post(host.m_hwnd, kPumpTransfer, 0, id);
    }
    bool Stopped() const noexcept { return m_bStopped; }

private:
    CvxLocalBindHost& m_host;
    uint32_t m_id;
    int m_fd;
    uint64_t m_cbSize;
    uint64_t m_cbArrived = 0;
    uint64_t m_cbRead = 0;
    bool m_bBegun = false;
    bool m_bStopped = false;
    IvxBindStatus& m_status;
};

// A block of 0 becomes 1; with 0 the arrived count would stand still and Pump would post to itself
// without end.
CvxLocalBindHost::CvxLocalBindHost(CvxMessageBus& bus, uint64_t cbBlock)
    : m_bus(bus), m_cbBlock(cbBlock == 0 ? 1 : cbBlock)
{
    m_hwnd =
        m_bus.CreateWindow([this](const SvxMessage& msg, const SvxCopyData*) { return Handle(msg); }, false);
}

CvxLocalBindHost::~CvxLocalBindHost()
{
    m_bus.DestroyWindow(m_hwnd);
}

uint32_t CvxLocalBindHost::Handle(const SvxMessage& msg)
{
    if (msg.message != kPumpTransfer)
        return 0;
    const auto it = m_aTransfers.find(msg.lParam);
    if (it != m_aTransfers.end() && !it->second->Stopped())
        it->second->Pump();
    return 0;
}

std::unique_ptr<IvxUrlTransfer> CvxLocalBindHost::Open(const std::string& strUrl, IvxBindStatus& status)
{
    std::string strPath;
    if (!LocalPathOfUrl(strUrl, strPath))
        return nullptr;
    const int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st
    {
    };
    // Only a regular file has a size that Pump can count towards. No transfer owns the descriptor
    // yet, so it must be closed here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return nullptr;
    }
    // After the counter wraps, 0 and ids still in use are passed over, so that a message reaches
    // the transfer it was meant for.
    while (m_idNext == 0 || m_aTransfers.count(m_idNext) != 0)
        ++m_idNext;
    const uint32_t id = m_idNext++;
    auto p = std::make_unique<CvxFileTransfer>(*this, id, fd, static_cast<uint64_t>(st.st_size), status);
    // The first turn is posted, not run here: the caller stores the transfer only after Open
    // returns and could not read from it before that.
    m_bus.Post(m_hwnd, kPumpTransfer, 0, id);
    return p;
}

namespace
{
// The fetch thread's word to the bus: a transfer has news.
constexpr uint32_t kHttpNews = WM_USER + 0x7E02;
// Consumed bytes are dropped from the front of the buffer once this many have gathered.
constexpr size_t kCompactAfter = 256 * 1024;

// What a transfer and its fetch thread share.
struct SvxHttpShared
{
    // Guards the data, the counts and the flags below, which both the fetch thread and the bus
    // thread use. pBus, hwnd and id are set before the thread starts and do not change afterwards.
    std::mutex mutex;
    std::string strData;
    size_t iRead = 0;
    // Total of all bytes received; unlike strData's size it does not shrink when read bytes are
    // dropped.
    uint64_t cbArrived = 0;
    bool fEnded = false;
    bool fFailed = false;
    bool fPosted = false;
    CvxMessageBus* pBus = nullptr;
    uint32_t hwnd = 0;
    uint32_t id = 0;

    // With the lock held: one message is enough until the bus thread has taken the news.
    void Notify()
    {
        if (!fPosted)
        {
            // Pump clears this under the same lock in which it takes the news, so a piece that
            // arrives later posts again and none goes unannounced.
            fPosted = true;
            pBus->Post(hwnd, kHttpNews, 0, id);
        }
    }
};

// The URL the fetcher runs on: every piece that arrives goes into the shared buffer.
class CvxFetchURL : public CvxURL
{
public:
    CvxFetchURL(const std::string& strUrl, std::shared_ptr<SvxHttpShared> pShared)
        : CvxURL(CvxString::FromUTF8(strUrl)), m_pShared(std::move(pShared))
    {
    }
    EvxDownload OnDataReady(const void* pData, int32_t cBytes) override
    {
        // A negative count must not reach the cast below, where it would turn into a huge size.
        if (pData == nullptr || cBytes <= 0)
            return evxDownloadNone;
        std::lock_guard<std::mutex> lock(m_pShared->mutex);
        m_pShared->strData.append(static_cast<const char*>(pData), static_cast<size_t>(cBytes));
        m_pShared->cbArrived += static_cast<uint64_t>(cBytes);
        m_pShared->Notify();
        return evxDownloadNone;
    }

private:
    std::shared_ptr<SvxHttpShared> m_pShared;
};
} // namespace

// One http transfer: a thread fills the shared buffer, and Pump and Read empty it on the bus side.
// The thread uses m_pURL through a plain pointer, so the destructor must join it before the
// members go.
class CvxFetchBindHost::CvxHttpTransfer : public IvxUrlTransfer
{
public:
    CvxHttpTransfer(CvxFetchBindHost& host, uint32_t id, const std::string& strUrl, IvxBindStatus& status)
        : m_host(host), m_id(id), m_status(status), m_pShared(std::make_shared<SvxHttpShared>())
    {
        m_pShared->pBus = &host.m_bus;
        m_pShared->hwnd = host.m_hwnd;
        m_pShared->id = id;
        m_pURL = std::make_unique<CvxFetchURL>(strUrl, m_pShared);
        m_host.m_aTransfers.emplace(m_id, this);
        m_thread = std::thread(
            [pURL = m_pURL.get(), pShared = m_pShared, limits = host.m_limits]
            {
                SvxHTTPResult result;
                // An exception that left the thread function would end the process; here it
                // becomes a failed result.
                try
                {
                    result = FetchHTTP(*pURL, limits);
                }
                catch (...)
                {
                    result.iError = -1;
                }
                // The bytes went to the download as they came: the fetcher's copy is not needed.
                if (!result.strFile.empty())
                    ::unlink(result.strFile.c_str());
                std::lock_guard<std::mutex> lock(pShared->mutex);
                pShared->fEnded = true;
                // A result without a file counts as a failure even when no error is set. The name
                // is still in the string after the unlink, so the test holds.
                pShared->fFailed = result.iError != 0 || result.strFile.empty();
                pShared->Notify();
            });
    }
    ~CvxHttpTransfer() override
    {
        // Taking the id out first makes news that is already posted find nothing. The join is done
        // without the shared lock, which the thread needs in order to finish.
        m_host.m_aTransfers.erase(m_id);
        // The fetcher gives up within about a second of being asked to.
        m_pURL->CancelFetch();
        if (m_thread.joinable())
            m_thread.join();
    }
    size_t Read(uint8_t* pb, size_t cb) override
    {
        std::lock_guard<std::mutex> lock(m_pShared->mutex);
        SvxHttpShared& s = *m_pShared;
        // Does not wait for data: with nothing unread it returns 0.
        const size_t n = std::min(cb, s.strData.size() - s.iRead);
        std::memcpy(pb, s.strData.data() + s.iRead, n);
        s.iRead += n;
        // The front is dropped only when at least half of the buffer is read, so no more bytes are
        // moved than were consumed. With 300000 read of 500000 the rest moves down; with 300000
        // read of 700000 it waits.
        if (s.iRead >= kCompactAfter && s.iRead * 2 >= s.strData.size())
        {
            s.strData.erase(0, s.iRead);
            s.iRead = 0;
        }
        return n;
    }
    // The news since the last call, told to the download; every call may end with this transfer destroyed
    // by the one it feeds.
    void Pump()
    {
        uint64_t cbArrived = 0;
        bool fEnded = false, fFailed = false;
        {
            // The news is copied under the lock and told after its release. The download calls
            // Read from inside OnDataAvailable, and Read takes this same mutex, so telling under
            // the lock would deadlock.
            std::lock_guard<std::mutex> lock(m_pShared->mutex);
            m_pShared->fPosted = false;
            cbArrived = m_pShared->cbArrived;
            fEnded = m_pShared->fEnded;
            fFailed = m_pShared->fFailed;
        }
        if (m_bStopped)
            return;
        CvxFetchBindHost& host = m_host;
        const uint32_t id = m_id;
        const auto alive = [&] { return host.m_aTransfers.count(id) != 0; };
        IvxBindStatus& status = m_status;
        // The total is known only at the end; until then the maximum is 0 and only bytes so far show.
        const uint64_t cbMax = fEnded && !fFailed ? cbArrived : 0;
        const uint32_t uStatus = !m_bBegun ? kBindStatusBeginDownloadData
                                 : fEnded  ? kBindStatusEndDownloadData
                                           : kBindStatusDownloadingData;
        m_bBegun = true;
        status.OnProgress(cbArrived, cbMax, uStatus);
        if (!alive())
            return;
        // A successful end is told even without new bytes, since the last flag is what completes
        // the download. After a failure, bytes not yet told are still announced, but without that
        // flag.
        if (cbArrived > m_cbTold || (fEnded && !fFailed))
        {
            m_cbTold = cbArrived;
            status.OnDataAvailable(cbArrived, fEnded && !fFailed);
            if (!alive())
                return;
        }
        if (fEnded)
        {
            m_bStopped = true;
            status.OnStopBinding(fFailed);
        }
    }

private:
    CvxFetchBindHost& m_host;
    uint32_t m_id;
    IvxBindStatus& m_status;
    std::shared_ptr<SvxHttpShared> m_pShared;
    std::unique_ptr<CvxFetchURL> m_pURL;
    std::thread m_thread;
    // The arrived count last passed to OnDataAvailable; it keeps a turn without new bytes from
    // announcing the same data again.
    uint64_t m_cbTold = 0;
    bool m_bBegun = false;
    bool m_bStopped = false;
};

CvxFetchBindHost::CvxFetchBindHost(CvxMessageBus& bus, const SvxHTTPLimits& limits)
    : m_bus(bus), m_local(bus), m_limits(limits)
{
    m_hwnd =
        m_bus.CreateWindow([this](const SvxMessage& msg, const SvxCopyData*) { return Handle(msg); }, false);
}

CvxFetchBindHost::~CvxFetchBindHost()
{
    m_bus.DestroyWindow(m_hwnd);
}

uint32_t CvxFetchBindHost::Handle(const SvxMessage& msg)
{
    if (msg.message != kHttpNews)
        return 0;
    // A stopped transfer needs no test here, unlike in the local host: Pump returns by itself
    // after taking the news.
    const auto it = m_aTransfers.find(msg.lParam);
    if (it != m_aTransfers.end())
        it->second->Pump();
    return 0;
}

std::unique_ptr<IvxUrlTransfer> CvxFetchBindHost::Open(const std::string& strUrl, IvxBindStatus& status)
{
    // Everything that is not http or https goes to the local host, which returns null for the URLs
    // LocalPathOfUrl refuses.
    if (!IsHTTPURL(strUrl))
        return m_local.Open(strUrl, status);
    while (m_idNext == 0 || m_aTransfers.count(m_idNext) != 0)
        ++m_idNext;
    return std::make_unique<CvxHttpTransfer>(*this, m_idNext++, strUrl, status);
}

std::string DownloadExtension(const std::string& strUrl, const std::string& strDefault)
{
    return "." + SafeExtension(strUrl, strDefault);
}

FILE* CreateDownloadFile(const std::string& strExtension, std::string& strPath)
{
    const std::string& strFolder = DownloadFolder();
    if (strFolder.empty())
        return nullptr;
    // Names run from "qzv0" to "qzvfffe". O_EXCL makes an existing name fail with EEXIST, which
    // moves on to the next number; any other error ends the search.
    for (uint32_t i = 0; i < 65535; ++i)
    {
        char sz[32];
        std::snprintf(sz, sizeof(sz), "/qzv%x", i);
        const std::string strName = strFolder + sz + strExtension;
        const int fd = open(strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        FILE* pFile = fdopen(fd, "wb");
        // When fdopen fails the descriptor still belongs to this function, and the new empty file
        // must go too.
        if (pFile == nullptr)
        {
            close(fd);
            unlink(strName.c_str());
            return nullptr;
        }
        strPath = strName;
        return pFile;
    }
    return nullptr;
}

bool CSinkMonikerFile::Open(IvxBindHost& host, const std::string& strUrl)
{
    // m_cbHanded is not set back here, so one object serves one transfer.
    m_pTransfer = host.Open(strUrl, *this);
    return m_pTransfer != nullptr;
}

void CSinkMonikerFile::OnDataAvailable(uint64_t cbTotal, bool fLast)
{
    // Done and Failed may delete this object, so the sink is held in a local and no member is
    // touched after either call.
    CDownloadSink& sink = m_sink;
    // Only zero or not zero counts: any capacity takes all the new bytes, and zero leaves them in
    // the transfer for Read. Going from 131072 to 150000 takes one piece of 16384 and one of 2544.
    if (m_pTransfer && m_cbHanded < cbTotal && sink.Capacity(cbTotal - m_cbHanded) != 0)
    {
        std::array<uint8_t, kDownloadPiece> ab;
        while (m_cbHanded < cbTotal)
        {
            const size_t n = m_pTransfer->Read(ab.data(), ab.size());
            if (n == 0)
                break;
            m_cbHanded += n;
            // Write itself must not close this object, because the loop goes on with its members
            // after a success.
            if (!sink.Write(ab.data(), n))
            {
                // A file that cannot take the data fails the download (which may close this object).
                sink.Failed();
                return;
            }
        }
    }
    if (fLast)
        sink.Done(); // may close this object
}

size_t CSinkMonikerFile::Read(uint8_t* pb, size_t cb)
{
    // Bytes taken this way are not added to m_cbHanded, so the next Capacity call counts them as
    // new again.
    return m_pTransfer && cb != 0 ? m_pTransfer->Read(pb, cb) : 0;
}

void CSinkMonikerFile::OnProgress(uint64_t cbProgress, uint64_t cbMax, uint32_t uStatus)
{
    m_sink.Progress(uStatus, cbProgress, cbMax);
}

void CSinkMonikerFile::OnStopBinding(bool fFailed)
{
    // Success needs nothing here, as the last OnDataAvailable has already called Done.
    if (fFailed)
        m_sink.Failed(); // may close this object
}

} // namespace Quillomere
