/*
 * Opens POSIX shared memory by name and maps it read-write into this process. Both opening calls
 * end in Map, which lets go of the mapping held before, checks the object's owner, mode and size,
 * and takes the new pointer only once mmap has succeeded. The pointer and size belong to one
 * object at a time: a move hands them over and leaves null and zero behind, and Close, which the
 * destructor also runs, unmaps them. Removing a name is separate from closing.
 */
#include "Bus/mapping.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Quillomere
{

CvxNamedMapping::~CvxNamedMapping()
{
    Close();
}

CvxNamedMapping::CvxNamedMapping(CvxNamedMapping&& other) noexcept
    : m_pb(std::exchange(other.m_pb, nullptr)), m_cb(std::exchange(other.m_cb, 0))
{
}

CvxNamedMapping& CvxNamedMapping::operator=(CvxNamedMapping&& other) noexcept
{
    // Without this test a self-move would unmap the very memory the object is to keep.
    if (this != &other)
    {
        Close();
        m_pb = std::exchange(other.m_pb, nullptr);
        m_cb = std::exchange(other.m_cb, 0);
    }
    return *this;
}

void CvxNamedMapping::Close()
{
    if (m_pb)
        munmap(m_pb, m_cb);
    m_pb = nullptr;
    m_cb = 0;
}

std::string CvxNamedMapping::SystemName(const std::string& strName)
{
    // A name from another program must stay one object in the user's own name space: anything but letters,
    // digits and ":._-" is written as %XX, so no '/', '..' trick or control character reaches the system.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "/Quillomere." + std::to_string(getuid()) + ".";
    for (char c : strName)
    {
        const auto u = static_cast<unsigned char>(c);
        // The prefix ends in a dot, so a leading dot is escaped too: for user 1000, "a..b" becomes
        // "/Quillomere.1000.a.%2Eb".
        if (std::isalnum(u) || c == ':' || c == '_' || c == '-' || (c == '.' && !out.ends_with('.')))
            out += c;
        else
        {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

bool CvxNamedMapping::Remove(const std::string& strName)
{
    return shm_unlink(SystemName(strName).c_str()) == 0;
}

bool CvxNamedMapping::OpenOrCreate(const std::string& strName, uint32_t cb)
{
    return Map(strName, cb, true);
}

bool CvxNamedMapping::Open(const std::string& strName, uint32_t cb)
{
    return Map(strName, cb, false);
}

bool CvxNamedMapping::Map(const std::string& strName, uint32_t cb, bool bCreate)
{
    Close();
    const std::string name = SystemName(strName);
    // The system takes a name of at most 255 bytes; ours stop short of that.
    if (cb == 0 || strName.empty() || name.size() > 250)
    {
        errno = EINVAL;
        return false;
    }
    bool bMade = false;
    int fd = -1;
    if (bCreate)
    {
        // O_EXCL tells a new object from one that was there, so only the process that made it sets
        // its size; if the name is taken, the plain open below follows.
        fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        bMade = fd >= 0;
    }
    if (fd < 0)
        fd = shm_open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool bOk = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
    if (bOk && bMade)
        bOk = ftruncate(fd, cb) == 0;
    else if (bOk && static_cast<uint64_t>(st.st_size) < cb)
    {
        errno = EOVERFLOW;
        bOk = false;
    }
    else if (!bOk)
        errno = EACCES;
    void* pv = bOk ? mmap(nullptr, cb, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    // close and shm_unlink may change errno, so the cause is kept first. The mapping outlives its
    // descriptor.
    const int saved = errno;
    close(fd);
    if (pv == MAP_FAILED)
    {
        // Only a name made by this call is taken back; an object that existed before stays.
        if (bMade)
            shm_unlink(name.c_str());
        errno = saved;
        return false;
    }
    m_pb = static_cast<uint8_t*>(pv);
    m_cb = cb;
    m_bCreated = bMade;
    return true;
}

} // namespace Quillomere
