// The watcher's handle file, and telling or starting the watcher.
#include "Shared/watcher.h"

#include "Shared/launch.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Quillomere
{

namespace
{
std::string WatcherFile()
{
    return CvxSocketBus::DefaultFolder() + "/VXWatch";
}

uint32_t ReadHandle()
{
    const int fd = open(WatcherFile().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char sz[16] = {};
    const ssize_t cb = read(fd, sz, sizeof(sz) - 1);
    close(fd);
    if (cb <= 0)
        return 0;
    return static_cast<uint32_t>(std::strtoul(sz, nullptr, 10));
}

// Watchers started by this process, reaped once they end, so that none is left a zombie.
std::vector<pid_t>& StartedWatchers()
{
    static std::vector<pid_t> s_a;
    return s_a;
}
} // namespace

uint32_t FindWatcher(CvxSocketBus& net)
{
    const uint32_t hwnd = ReadHandle();
    return hwnd != 0 && net.IsWindow(hwnd) ? hwnd : 0;
}

void NotifyOrStartWatcher(CvxSocketBus& net, const std::string& strFolder, uint32_t hwndTop, bool bSend)
{
    auto& aStarted = StartedWatchers();
    std::erase_if(aStarted, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    if (const uint32_t hwnd = FindWatcher(net); hwnd != 0)
    {
        if (bSend)
            net.Send(hwnd, WM_USER, 0, hwndTop);
        else
            net.Post(hwnd, WM_USER, 0, hwndTop);
        return;
    }
    std::string strProgram = strFolder + "/VXWatch.exe";
    if (access(strProgram.c_str(), X_OK) != 0)
        strProgram = strFolder + "/VXWatch";
    std::string strArg = std::to_string(hwndTop);
    char* argv[] = {strProgram.data(), strArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, strFolder.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, strProgram.c_str(), &actions, nullptr, argv, environ) == 0)
        aStarted.push_back(pid);
    posix_spawn_file_actions_destroy(&actions);
}

bool ClaimWatcher(CvxSocketBus& net, uint32_t hwndGlobal)
{
    if (FindWatcher(net) != 0)
        return false;
    const std::string strFile = WatcherFile();
    const std::string strTemp = strFile + "." + std::to_string(getpid());
    FILE* pFile = std::fopen(strTemp.c_str(), "wx");
    if (pFile == nullptr)
        return false;
    std::fprintf(pFile, "%u\n", hwndGlobal);
    std::fclose(pFile);
    if (std::rename(strTemp.c_str(), strFile.c_str()) != 0)
    {
        unlink(strTemp.c_str());
        return false;
    }
    return true;
}

void ReleaseWatcher(uint32_t hwndGlobal)
{
    if (ReadHandle() == hwndGlobal)
        unlink(WatcherFile().c_str());
}

} // namespace Quillomere
