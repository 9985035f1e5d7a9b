// Local file transfers, the temporary download files and the moniker file that feeds a download object.
#include "Control/download.h"

#include "Shared/launch.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillomere
{

namespace
{
// The local bind host's own message: hand over the next block of the transfer in lParam.
constexpr uint32_t kPumpTransfer = WM_USER + 0x3A0;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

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
    static SvxDownloadFolder s_folder;
    std::lock_guard<std::mutex> lock(s_folder.mutex);
    // A folder someone removed meanwhile is made anew.
    if (!s_folder.strPath.empty() && access(s_folder.strPath.c_str(), W_OK | X_OK) != 0)
        s_folder.strPath.clear();
    if (s_folder.strPath.empty())
    {
        const char* pszTmp = std::getenv("TMPDIR");
        std::string strTemplate =
            std::string(pszTmp != nullptr && *pszTmp ? pszTmp : "/tmp") + "/zemctl-XXXXXX";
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
        if (strRest[i] == '%' && i + 2 < strRest.size() + 0 && HexDigit(strRest[i + 1]) >= 0 &&
            HexDigit(strRest[i + 2]) >= 0)
        {
            const char c = static_cast<char>(HexDigit(strRest[i + 1]) * 16 + HexDigit(strRest[i + 2]));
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
        const uint64_t cbLeft = m_cbArrived - m_cbRead;
        const size_t cbWant = static_cast<size_t>(std::min<uint64_t>(cb, cbLeft));
        size_t cbDone = 0;
        while (cbDone < cbWant)
        {
            const ssize_t n = read(m_fd, pb + cbDone, cbWant - cbDone);
            if (n < 0 && errno == EINTR)
                continue;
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
        CvxLocalBindHost& host = m_host;
        const uint32_t id = m_id;
        const auto alive = [&] { return host.m_aTransfers.count(id) != 0; };
        const bool bFirst = m_cbArrived == 0 && !m_bBegun;
        m_bBegun = true;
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
            m_bStopped = true;
            status.OnStopBinding(m_cbRead < m_cbSize);
            return;
        }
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
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return nullptr;
    }
    while (m_idNext == 0 || m_aTransfers.count(m_idNext) != 0)
        ++m_idNext;
    const uint32_t id = m_idNext++;
    auto p = std::make_unique<CvxFileTransfer>(*this, id, fd, static_cast<uint64_t>(st.st_size), status);
    m_bus.Post(m_hwnd, kPumpTransfer, 0, id);
    return p;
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
    m_pTransfer = host.Open(strUrl, *this);
    return m_pTransfer != nullptr;
}

void CSinkMonikerFile::OnDataAvailable(uint64_t cbTotal, bool fLast)
{
    CDownloadSink& sink = m_sink;
    if (m_pTransfer && m_cbHanded < cbTotal && sink.Capacity(cbTotal - m_cbHanded) != 0)
    {
        std::array<uint8_t, kDownloadPiece> ab;
        while (m_cbHanded < cbTotal)
        {
            const size_t n = m_pTransfer->Read(ab.data(), ab.size());
            if (n == 0)
                break;
            m_cbHanded += n;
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

void CSinkMonikerFile::OnProgress(uint64_t cbProgress, uint64_t cbMax, uint32_t uStatus)
{
    m_sink.Progress(uStatus, cbProgress, cbMax);
}

void CSinkMonikerFile::OnStopBinding(bool fFailed)
{
    if (fFailed)
        m_sink.Failed(); // may close this object
}

} // namespace Quillomere
