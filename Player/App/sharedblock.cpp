// The shared block over a private file or a named mapping, and the player's private folders.
#include "App/sharedblock.h"

#include "Platform/tempfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Quillomere
{

// Gives the player one 4096-byte block of shared memory, either a file mapped with MAP_SHARED or a
// named mapping, and makes the folders that hold the file and temporary data. OpenFile and
// OpenPlugin first close the block held before, so an object holds one block at a time, reached
// through m_pb. m_fd tells the two kinds apart: it is non-negative just for a file-backed block,
// and Close goes by it when deciding to write back and unmap.
bool MakePrivateFolder(const std::string& strFolder)
{
    if (strFolder.empty())
    {
        errno = EINVAL;
        return false;
    }
    // A name that exists already is no failure yet; what stands there is judged by the checks
    // below.
    if (mkdir(strFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    // lstat describes the name itself, so a link to a folder shows up as a link and fails S_ISDIR.
    if (lstat(strFolder.c_str(), &st) != 0)
        return false;
    // The mask 0077 keeps the group and other bits: 0700 gives 0 and passes, 0750 gives 0050 and
    // is refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 0077) != 0)
    {
        errno = EPERM;
        return false;
    }
    return true;
}

std::string PlayerPrivateFolder()
{
    std::string strFolder;
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (pszRuntime != nullptr && *pszRuntime == '/')
        strFolder = std::string(pszRuntime) + "/tembrax";
    else
    {
        strFolder = SystemTempFolder() + "/tembrax-" + std::to_string(geteuid());
    }
    return MakePrivateFolder(strFolder) ? strFolder : std::string();
}

std::string PlayerTempFolder()
{
    const std::string strBase = PlayerPrivateFolder();
    if (strBase.empty())
        return {};
    const std::string strFolder = strBase + "/temp-" + std::to_string(getpid());
    return MakePrivateFolder(strFolder) ? strFolder : std::string();
}

void RemoveFolderTree(const std::string& strFolder)
{
    // The open fails on a plain file or a symbolic link, and the name itself is then unlinked.
    const int fd = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0)
    {
        unlink(strFolder.c_str());
        return;
    }
    DIR* pDir = fdopendir(fd);
    if (pDir == nullptr)
    {
        close(fd);
        return;
    }
    while (dirent* pEntry = readdir(pDir))
    {
        const std::string strName = pEntry->d_name;
        if (strName == "." || strName == "..")
            continue;
        struct stat st
        {
        };
        if (fstatat(fd, strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            RemoveFolderTree(strFolder + "/" + strName);
        else
            unlinkat(fd, strName.c_str(), 0);
    }
    // closedir also closes fd, which the stream took over; the folder must be empty before rmdir
    // can remove it.
    closedir(pDir);
    rmdir(strFolder.c_str());
}

CvxShareBlock::~CvxShareBlock()
{
    Close();
}

bool CvxShareBlock::OpenFile(const std::string& strFolder)
{
    Close();
    if (!MakePrivateFolder(strFolder))
        return false;
    const std::string strPath = strFolder + "/" + kShareFileName;
    m_bCreated = false;
    int fd = open(strPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
    {
        // O_EXCL makes this fail if the file has appeared since the first open, so m_bCreated is
        // set just when this call made it.
        fd = open(strPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        m_bCreated = fd >= 0;
    }
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    // Only a regular file of ours; a shorter one is zero-extended to the block's size.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_size < off_t(kShareBlockBytes) && ftruncate(fd, kShareBlockBytes) != 0))
    {
        close(fd);
        return false;
    }
    void* pv = mmap(nullptr, kShareBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pv == MAP_FAILED)
    {
        close(fd);
        return false;
    }
    // Set together after the last step that can fail, so a non-negative m_fd implies a mapped
    // m_pb, which Close relies on.
    m_fd = fd;
    m_pb = static_cast<uint8_t*>(pv);
    return true;
}

bool CvxShareBlock::OpenPlugin(uint64_t uAdapterTop)
{
    Close();
    char szName[64];
    std::snprintf(szName, sizeof szName, kPluginShareFormat, static_cast<unsigned long>(uAdapterTop));
    if (!m_mapping.OpenOrCreate(szName, kShareBlockBytes))
        return false;
    m_bCreated = m_mapping.Created();
    m_pb = m_mapping.Data();
    return true;
}

void CvxShareBlock::Close()
{
    if (m_fd >= 0)
    {
        msync(m_pb, kShareBlockBytes, MS_SYNC);
        munmap(m_pb, kShareBlockBytes);
        close(m_fd);
        m_fd = -1;
    }
    m_mapping.Close();
    m_pb = nullptr;
}

} // namespace Quillomere
