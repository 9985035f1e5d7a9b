// The tembrax program started by a test, with an environment of the test's own, and the pumping of the
// test's bus while it runs.
#pragma once

#include "Bus/bus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Quillomere::Test
{

// Serves what the bus holds for the calling thread.
inline void PumpBus(CvxMessageBus& bus)
{
    SvxMessage msg;
    while (bus.Peek(msg, true))
        bus.Dispatch(msg);
}

// Pumps until the predicate holds or the time is over.
inline bool PumpBusUntil(CvxMessageBus& bus, const std::function<bool()>& done,
                         std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        PumpBus(bus);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class CvxPlayerProcess
{
public:
    // Starts the program with the arguments; the environment is the test's, with the variables given set
    // (an empty value removes the variable). Standard output and error go to the files given.
    CvxPlayerProcess(const std::vector<std::string>& astrArguments,
                     const std::map<std::string, std::string>& env, const std::string& strOutput)
    {
        std::map<std::string, std::string> all;
        for (char** pp = environ; *pp != nullptr; ++pp)
        {
            const std::string str = *pp;
            const size_t i = str.find('=');
            if (i != std::string::npos)
                all[str.substr(0, i)] = str.substr(i + 1);
        }
        for (const auto& [strName, strValue] : env)
            if (strValue.empty())
                all.erase(strName);
            else
                all[strName] = strValue;
        std::vector<std::string> astrEnv;
        for (const auto& [strName, strValue] : all)
            astrEnv.push_back(strName + "=" + strValue);
        std::vector<char*> apszEnv, apszArgs;
        for (std::string& str : astrEnv)
            apszEnv.push_back(str.data());
        apszEnv.push_back(nullptr);
        std::vector<std::string> astrArgs = {TEMBRAX};
        astrArgs.insert(astrArgs.end(), astrArguments.begin(), astrArguments.end());
        for (std::string& str : astrArgs)
            apszArgs.push_back(str.data());
        apszArgs.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, strOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_pid, TEMBRAX, &actions, nullptr, apszArgs.data(), apszEnv.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    CvxPlayerProcess(const CvxPlayerProcess&) = delete;
    CvxPlayerProcess& operator=(const CvxPlayerProcess&) = delete;
    ~CvxPlayerProcess()
    {
        if (m_pid > 0 && !m_status)
        {
            kill(m_pid, SIGKILL);
            int iStatus = 0;
            waitpid(m_pid, &iStatus, 0);
        }
    }

    pid_t Pid() const { return m_pid; }
    // Waits for the end while the pump runs; the exit status, or none when it did not end in time (or by
    // a signal).
    std::optional<int> Wait(std::chrono::milliseconds timeout, const std::function<void()>& pump = {})
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!m_status && m_pid > 0)
        {
            int iStatus = 0;
            const pid_t r = waitpid(m_pid, &iStatus, WNOHANG);
            if (r == m_pid)
            {
                m_status =
                    WIFEXITED(iStatus) ? std::optional<int>(WEXITSTATUS(iStatus)) : std::optional<int>(-1);
                break;
            }
            if (std::chrono::steady_clock::now() > end)
                return std::nullopt;
            if (pump)
                pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (m_status && *m_status < 0)
            return std::nullopt;
        return m_status;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

} // namespace Quillomere::Test
