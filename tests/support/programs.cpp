// Running programs from the tests.
#include "support/programs.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Quillomere::Test
{
namespace
{

// A pipe whose ends close with the object.
struct SvxPipe
{
    int aFd[2] = {-1, -1};
    SvxPipe()
    {
        if (::pipe2(aFd, O_CLOEXEC) != 0)
            aFd[0] = aFd[1] = -1;
    }
    ~SvxPipe()
    {
        Close(0);
        Close(1);
    }
    void Close(int i)
    {
        if (aFd[i] >= 0)
            ::close(aFd[i]);
        aFd[i] = -1;
    }
};

// Reads both pipes until both are closed, so that a program filling one of them never waits for the other.
void Collect(int fdOut, int fdErr, std::string& strOut, std::string& strErr)
{
    pollfd aPoll[2] = {{fdOut, POLLIN, 0}, {fdErr, POLLIN, 0}};
    std::string* apText[2] = {&strOut, &strErr};
    int cOpen = 2;
    char buffer[65536];
    while (cOpen > 0)
    {
        if (::poll(aPoll, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i)
        {
            if (aPoll[i].fd < 0 || aPoll[i].revents == 0)
                continue;
            const ssize_t n = ::read(aPoll[i].fd, buffer, sizeof buffer);
            if (n > 0)
                apText[i]->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
            {
                aPoll[i].fd = -1;
                --cOpen;
            }
        }
    }
}

} // namespace

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

SvxRun RunCommand(const std::string& strCommand, const std::string& strFolder)
{
    SvxRun run;
    SvxPipe out;
    SvxPipe err;
    if (out.aFd[0] < 0 || err.aFd[0] < 0)
        return run;
    const std::string strLine =
        strFolder.empty() ? strCommand : "cd " + Quote(strFolder) + " && " + strCommand;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.aFd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.aFd[1], 2);
    char szShell[] = "/bin/sh";
    char szDashC[] = "-c";
    char* apszArgs[] = {szShell, szDashC, const_cast<char*>(strLine.c_str()), nullptr};
    pid_t pid = -1;
    const int iSpawn = ::posix_spawn(&pid, szShell, &actions, nullptr, apszArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    out.Close(1);
    err.Close(1);
    if (iSpawn != 0)
        return run;

    Collect(out.aFd[0], err.aFd[0], run.strOut, run.strErr);
    int iWait = 0;
    while (::waitpid(pid, &iWait, 0) < 0)
        if (errno != EINTR)
            return run;
    run.iStatus = WIFEXITED(iWait) ? WEXITSTATUS(iWait) : -1;
    return run;
}

bool HaveProgram(const std::string& strName)
{
    return RunCommand("command -v " + Quote(strName)).iStatus == 0;
}

std::string HideAddresses(const std::string& strText)
{
    const auto isDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    std::string strHidden;
    for (size_t i = 0; i < strText.size();)
    {
        if (strText.compare(i, 2, "0x") == 0 && i + 2 < strText.size() && isDigit(strText[i + 2]))
        {
            strHidden += "0x?";
            for (i += 2; i < strText.size() && isDigit(strText[i]); ++i)
            {
            }
            continue;
        }
        strHidden += strText[i++];
    }
    return strHidden;
}

} // namespace Quillomere::Test
