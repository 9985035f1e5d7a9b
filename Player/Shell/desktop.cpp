// The desktop opener, started with posix_spawn and an argument array.
#include "Shell/desktop.h"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

// Runs an opener program on one path as a child process with this process's environment, and
// blocks until it ends.
extern char** environ;

namespace Quillomere
{

bool OpenWithDesktop(std::string_view strPath, std::string_view strOpener)
{
    // A zero byte would end the C string early and hand the opener a different path.
    if (strPath.empty() || strOpener.empty() || strPath.find('\0') != std::string_view::npos)
        return false;
    std::string strProgram(strOpener);
    std::string strArgument = strPath.front() == '-' ? "./" + std::string(strPath) : std::string(strPath);
    char* apszArguments[] = {strProgram.data(), strArgument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, strProgram.c_str(), nullptr, nullptr, apszArguments, environ) != 0)
        return false;
    int nStatus = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &nStatus, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

} // namespace Quillomere
