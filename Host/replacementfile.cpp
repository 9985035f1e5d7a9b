// A file written whole or not at all: the temporary file beside it, its permissions, the rename over it, and
// its removal on failure or when a signal ends the process.
#include "Host/replacementfile.h"

#include "HostKit/bootstrap.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillomere
{

namespace
{

// The signals that end a process which is told to stop; each removes the temporary file first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kSignals = sizeof kEndingSignals / sizeof kEndingSignals[0];

// What the signal handler needs, which it can only find in static storage. A process replaces one file at a
// time (the host writes one OUT), so there is one pending temporary file at most.
char s_szPending[PATH_MAX];
volatile sig_atomic_t s_fPending = 0;
struct sigaction s_aPrevious[kSignals];
bool s_afInstalled[kSignals];

extern "C" void RemovePendingFile(int iSignal)
{
    if (s_fPending)
        ::unlink(s_szPending);
    // The signal then does what it did before (it is blocked until this handler returns).
    for (size_t i = 0; i < kSignals; ++i)
    {
        if (kEndingSignals[i] == iSignal)
            ::sigaction(iSignal, &s_aPrevious[i], nullptr);
    }
    ::raise(iSignal);
}

// The ending signals blocked for the lifetime of the object, so that the handler never sees half a change.
class CvxSignalsBlocked
{
public:
    CvxSignalsBlocked()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int iSignal : kEndingSignals)
            sigaddset(&set, iSignal);
        pthread_sigmask(SIG_BLOCK, &set, &m_previous);
    }
    ~CvxSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    CvxSignalsBlocked(const CvxSignalsBlocked&) = delete;
    CvxSignalsBlocked& operator=(const CvxSignalsBlocked&) = delete;

private:
    sigset_t m_previous;
};

void WatchPending(const std::string& strPath)
{
    if (strPath.size() >= sizeof s_szPending)
        return;
    CvxSignalsBlocked blocked;
    std::memcpy(s_szPending, strPath.c_str(), strPath.size() + 1);
    s_fPending = 1;
    for (size_t i = 0; i < kSignals; ++i)
    {
        struct sigaction action = {};
        action.sa_handler = &RemovePendingFile;
        sigemptyset(&action.sa_mask);
        s_afInstalled[i] = ::sigaction(kEndingSignals[i], nullptr, &s_aPrevious[i]) == 0 &&
                           s_aPrevious[i].sa_handler != SIG_IGN &&
                           ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

void ForgetPending()
{
    CvxSignalsBlocked blocked;
    s_fPending = 0;
    for (size_t i = 0; i < kSignals; ++i)
    {
        if (s_afInstalled[i])
            ::sigaction(kEndingSignals[i], &s_aPrevious[i], nullptr);
        s_afInstalled[i] = false;
    }
}

// The folder of a path and its last name ("a/b" gives "a" and "b", "b" gives "." and "b").
void Split(const std::string& strPath, std::string& strFolder, std::string& strName)
{
    const size_t iSlash = strPath.rfind('/');
    strFolder = iSlash == std::string::npos ? std::string(".") : strPath.substr(0, iSlash == 0 ? 1 : iSlash);
    strName = iSlash == std::string::npos ? strPath : strPath.substr(iSlash + 1);
}

// A new file named after the target, hidden, in the target's folder (so that the rename stays inside one file
// system), created exclusively with the permissions of a new file; -1 with errno set when none can be made.
int CreateBeside(const std::string& strTarget, std::string& strTemporary)
{
    std::string strFolder;
    std::string strName;
    Split(strTarget, strFolder, strName);
    // Room for the dot and the suffix within the longest name a folder takes; a cut UTF-8 sequence is cut
    // whole.
    constexpr size_t kMaxStem = 200;
    if (strName.size() > kMaxStem)
    {
        size_t c = kMaxStem;
        while (c > 0 && (static_cast<unsigned char>(strName[c]) & 0xC0) == 0x80)
            --c;
        strName.resize(c);
    }
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::mt19937 generator(device());
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int iAttempt = 0; iAttempt < 100; ++iAttempt)
    {
        std::string strSuffix(".", 1);
        for (int i = 0; i < 6; ++i)
            strSuffix.push_back(kLetters[pick(generator)]);
        strTemporary = strFolder + "/." + strName + strSuffix;
        const int fd =
            ::open(strTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the new version the old one's owner and group where the system lets it (only the superuser gives a
// file away, an owner may pick one of its groups); false when it keeps those of a new file.
bool KeepOwner(int fd, const struct stat& info)
{
    return ::fchown(fd, info.st_uid, info.st_gid) == 0 ||
           ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) == 0;
}

} // namespace

CvxReplacementFile::~CvxReplacementFile()
{
    Discard();
}

std::string CvxReplacementFile::Create(const std::string& strPath)
{
    Discard();
    if (strPath.empty())
        return SystemErrorText(ENOENT);
    // A name ending in "/" names a folder.
    if (strPath.back() == '/')
        return SystemErrorText(EISDIR);
    std::string strTarget = strPath;
    struct stat info;
    bool fExists = false;
    if (::lstat(strPath.c_str(), &info) == 0)
    {
        fExists = true;
        if (S_ISLNK(info.st_mode))
        {
            // The link's target gets the new version, so the link stays a link.
            char* pszTarget = ::realpath(strPath.c_str(), nullptr);
            if (pszTarget == nullptr)
                return SystemErrorText(errno);
            strTarget = pszTarget;
            std::free(pszTarget);
            if (::stat(strTarget.c_str(), &info) != 0)
                return SystemErrorText(errno);
        }
    }
    else if (errno != ENOENT)
    {
        return SystemErrorText(errno);
    }
    if (fExists)
    {
        if (S_ISDIR(info.st_mode))
            return SystemErrorText(EISDIR);
        if (!S_ISREG(info.st_mode))
            return "not a regular file";
        // A file that may not be written is not replaced either.
        if (::access(strTarget.c_str(), W_OK) != 0)
            return SystemErrorText(errno);
    }

    std::string strTemporary;
    const int fd = CreateBeside(strTarget, strTemporary);
    // A file that may be written in a folder that may not still cannot be replaced: the folder is said.
    if (fd < 0)
        return SystemErrorText(errno) + (fExists ? " in its folder" : "");
    if (fExists)
    {
        // Owner and group before the permissions: a change of owner clears the set-ID bits.
        KeepOwner(fd, info);
        ::fchmod(fd, info.st_mode & 07777);
    }
    m_strTarget = strTarget;
    m_strTemporary = strTemporary;
    m_fd = fd;
    WatchPending(m_strTemporary);
    return std::string();
}

std::string CvxReplacementFile::Commit()
{
    if (m_fd < 0)
        return SystemErrorText(EBADF);
    // The data is on the disk before the name changes, so that a crash cannot leave an empty file under it.
    std::string strProblem;
    if (::fsync(m_fd) != 0)
        strProblem = SystemErrorText(errno);
    const int iClosed = ::close(m_fd);
    m_fd = -1;
    if (strProblem.empty() && iClosed != 0 && errno != EINTR)
        strProblem = SystemErrorText(errno);
    if (strProblem.empty() && ::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
        strProblem = SystemErrorText(errno);
    if (!strProblem.empty())
    {
        Discard();
        return strProblem;
    }
    m_strTemporary.clear();
    ForgetPending();
    return std::string();
}

std::string WriteAll(int fd, const uint8_t* pData, size_t cBytes)
{
    while (cBytes > 0)
    {
        const ssize_t n = ::write(fd, pData, cBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return SystemErrorText(n < 0 ? errno : EIO);
        pData += n;
        cBytes -= static_cast<size_t>(n);
    }
    return std::string();
}

void CvxReplacementFile::Discard() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_strTemporary.empty())
    {
        ::unlink(m_strTemporary.c_str());
        m_strTemporary.clear();
        ForgetPending();
    }
}

} // namespace Quillomere
