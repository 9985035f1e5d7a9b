// A private X server for a test: Xvfb started on a display it chooses itself (-displayfd), ended with the
// test. Tests skip only when the Xvfb program is not installed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Quillomere::Test
{

class CvxXvfbServer
{
public:
    // A screen of 24-bit TrueColor, without TCP, and without the extension named (when one is). Name() is
    // empty when the server could not be started.
    explicit CvxXvfbServer(const char* pszWithoutExtension = nullptr)
    {
        m_strProgram = FindProgram();
        if (m_strProgram.empty())
            return;
        int aiPipe[2];
        if (pipe(aiPipe) != 0)
            return;
        const std::string strFd = std::to_string(aiPipe[1]);
        m_pid = fork();
        if (m_pid == 0)
        {
            close(aiPipe[0]);
            const int fdNull = open("/dev/null", O_WRONLY);
            if (fdNull >= 0)
            {
                dup2(fdNull, 1);
                dup2(fdNull, 2);
            }
            std::vector<const char*> apszArgs = {"Xvfb",       "-displayfd", strFd.c_str(), "-screen", "0",
                                                 "640x480x24", "-nolisten",  "tcp",         "-noreset"};
            if (pszWithoutExtension != nullptr)
                apszArgs.insert(apszArgs.end(), {"-extension", pszWithoutExtension});
            apszArgs.push_back(nullptr);
            execv(m_strProgram.c_str(), const_cast<char* const*>(apszArgs.data()));
            _exit(127);
        }
        close(aiPipe[1]);
        if (m_pid < 0)
        {
            close(aiPipe[0]);
            return;
        }
        // Xvfb writes the display's number and a line end once it accepts connections.
        std::string strNumber;
        for (;;)
        {
            pollfd wait{aiPipe[0], POLLIN, 0};
            char c = 0;
            if (poll(&wait, 1, 10000) <= 0 || read(aiPipe[0], &c, 1) != 1 || c == '\n')
                break;
            strNumber += c;
        }
        close(aiPipe[0]);
        if (!strNumber.empty())
            m_strName = ":" + strNumber;
    }
    CvxXvfbServer(const CvxXvfbServer&) = delete;
    CvxXvfbServer& operator=(const CvxXvfbServer&) = delete;
    ~CvxXvfbServer()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            int iStatus = 0;
            waitpid(m_pid, &iStatus, 0);
        }
    }

    bool fInstalled() const { return !m_strProgram.empty(); }
    // ":N", or empty.
    const std::string& Name() const { return m_strName; }

private:
    static std::string FindProgram()
    {
        const char* pszPath = std::getenv("PATH");
        std::string strPath = pszPath != nullptr ? pszPath : "/usr/bin:/bin";
        size_t iStart = 0;
        while (iStart <= strPath.size())
        {
            size_t iEnd = strPath.find(':', iStart);
            if (iEnd == std::string::npos)
                iEnd = strPath.size();
            const std::string strCandidate = strPath.substr(iStart, iEnd - iStart) + "/Xvfb";
            if (iEnd > iStart && access(strCandidate.c_str(), X_OK) == 0)
                return strCandidate;
            iStart = iEnd + 1;
        }
        return std::string();
    }

    std::string m_strProgram;
    std::string m_strName;
    pid_t m_pid = -1;
};

} // namespace Quillomere::Test

// Skips the test when Xvfb is not installed; fails it when it is installed but would not start.
#define NIVREL_REQUIRE_XVFB(server)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (!(server).fInstalled())                                                                          \
            GTEST_SKIP() << "the Xvfb program is not installed";                                             \
        ASSERT_FALSE((server).Name().empty()) << "Xvfb did not start";                                       \
    } while (false)
