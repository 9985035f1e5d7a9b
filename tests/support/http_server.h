// A small HTTP/1.1 server for tests: listens on 127.0.0.1 at an ephemeral port, answers each request from a
// table of scripted replies by path, serves at most a fixed number of connections, and stops when destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace HttpTesting
{

// What the server does for one path.
struct SvxReply
{
    int iStatus = 200;
    std::string strBody;
    // Extra header lines, each ending in "\r\n".
    std::string strHeaders;
    // Sends the headers with the full Content-Length and this many body bytes, then closes (-1: the whole
    // body).
    int64_t cSendBytes = -1;
    // Sends the headers, then nothing, and holds the connection open until the server stops.
    bool fStall = false;
    // Sends no Content-Length: the body ends when the connection closes.
    bool fNoLength = false;
    // Runs on the server's thread before anything is sent: a test holds the reply back with it.
    std::function<void()> fnBeforeReply;
};

inline SvxReply Reply(int iStatus, std::string strBody, std::string strHeaders = "", int64_t cSendBytes = -1)
{
    SvxReply reply;
    reply.iStatus = iStatus;
    reply.strBody = std::move(strBody);
    reply.strHeaders = std::move(strHeaders);
    reply.cSendBytes = cSendBytes;
    return reply;
}

class CvxTestServer
{
public:
    // Serves at most cConnections connections; each is served once and closed.
    explicit CvxTestServer(int cConnections = 16) : m_cLeft(cConnections)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 8) != 0)
            return;
        socklen_t cAddress = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &cAddress);
        m_iPort = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    CvxTestServer(const CvxTestServer&) = delete;
    CvxTestServer& operator=(const CvxTestServer&) = delete;
    ~CvxTestServer()
    {
        m_fStop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int Port() const { return m_iPort; }
    std::string URL(const std::string& strPath) const
    {
        return "http://127.0.0.1:" + std::to_string(m_iPort) + strPath;
    }

    // Set before the requests that use it.
    void Add(const std::string& strPath, SvxReply reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[strPath] = std::move(reply);
    }

    // The request paths in the order they came.
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_astrRequests;
    }
    int cRequests(const std::string& strPath) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int c = 0;
        for (const std::string& s : m_astrRequests)
            c += s == strPath ? 1 : 0;
        return c;
    }

private:
    void Run()
    {
        while (!m_fStop && m_cLeft > 0)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            --m_cLeft;
            Serve(fd);
            ::close(fd);
        }
    }

    // Reads the request head (bounded), answers it, and returns.
    void Serve(int fd)
    {
        std::string strHead;
        char buffer[1024];
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (strHead.find("\r\n\r\n") == std::string::npos && strHead.size() < 16384 &&
               std::chrono::steady_clock::now() < tEnd)
        {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            strHead.append(buffer, static_cast<size_t>(n));
        }
        const size_t iStart = strHead.find(' ');
        const size_t iEnd = iStart == std::string::npos ? std::string::npos : strHead.find(' ', iStart + 1);
        if (iEnd == std::string::npos)
            return;
        const std::string strPath = strHead.substr(iStart + 1, iEnd - iStart - 1);
        SvxReply reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_astrRequests.push_back(strPath);
            // Replies are found by the path without its query.
            const auto it = m_replies.find(strPath.substr(0, strPath.find('?')));
            reply = it != m_replies.end() ? it->second : Reply(404, "not here");
        }
        if (reply.fnBeforeReply)
            reply.fnBeforeReply();
        std::string strOut = "HTTP/1.1 " + std::to_string(reply.iStatus) + " Scripted\r\n" + reply.strHeaders;
        if (!reply.fNoLength)
            strOut += "Content-Length: " + std::to_string(reply.strBody.size()) + "\r\n";
        strOut += "Connection: close\r\n\r\n";
        const size_t cBody = reply.fStall ? 0
                             : reply.cSendBytes < 0
                                 ? reply.strBody.size()
                                 : std::min(reply.strBody.size(), static_cast<size_t>(reply.cSendBytes));
        strOut.append(reply.strBody, 0, cBody);
        SendAll(fd, strOut);
        while (reply.fStall && !m_fStop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    static void SendAll(int fd, const std::string& s)
    {
        size_t i = 0;
        while (i < s.size())
        {
            const ssize_t n = ::send(fd, s.data() + i, s.size() - i, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            i += static_cast<size_t>(n);
        }
    }

    int m_fd = -1;
    int m_iPort = 0;
    std::atomic<int> m_cLeft;
    std::atomic<bool> m_fStop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, SvxReply> m_replies;
    std::vector<std::string> m_astrRequests;
    std::thread m_thread;
};

} // namespace HttpTesting
