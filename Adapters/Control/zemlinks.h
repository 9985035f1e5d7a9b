// The control's answers to the player's link add-in: links handed to the container's hyperlink navigation,
// URLs read through downloads whose data stays in their transfer until the add-in reads it, and the browser
// queries. The control has no write streams: those requests answer 0.
#pragma once

#include "Control/download.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

namespace Quillomere
{

class IvxZemSite;

// A URL the add-in reads: it counts the bytes that arrived and were read, and leaves the data in its
// transfer.
class CUrlReadSink : public CDownloadSink
{
public:
    bool SetUrl(const std::string& strUrl) override;
    bool Write(const uint8_t*, size_t) override { return true; }
    uint64_t Capacity(uint64_t cbNew) override;
    void Done() override { m_fFinished = true; }
    void CleanUp() override;
    void Failed() override;

    const std::string& Url() const noexcept { return m_strUrl; }
    uint64_t Available() const noexcept { return m_cbArrived - m_cbRead; }
    bool Finished() const noexcept { return m_fFinished; }
    int32_t State() const noexcept { return m_iState; }
    // Reads up to cb of the arrived bytes from the transfer; how many it read.
    size_t Take(uint8_t* pb, size_t cb);

private:
    std::string m_strUrl;
    uint64_t m_cbArrived = 0;
    uint64_t m_cbRead = 0;
    bool m_fFinished = false;
    int32_t m_iState = 0;
};

class CvxControlLinkService
{
public:
    explicit CvxControlLinkService(IvxZemSite& site) : m_site(site) {}
    ~CvxControlLinkService() { RemoveAll(); }
    CvxControlLinkService(const CvxControlLinkService&) = delete;
    CvxControlLinkService& operator=(const CvxControlLinkService&) = delete;

    // The answer to a request of the add-in, or nothing when the message is not one.
    std::optional<uint32_t> Request(uint32_t message, uint32_t wParam, uint32_t lParam);
    // Every open read download goes (the player stopped).
    void RemoveAll();
    size_t ReadCount() const noexcept { return m_aReads.size(); }

private:
    struct SvxRead
    {
        uint32_t hStream = 0;
        std::unique_ptr<CUrlReadSink> pSink;
    };
    uint32_t Navigate(uint32_t lParam);
    uint32_t Open(uint16_t atomUrl, uint16_t atomTarget);
    int32_t Close(uint32_t hStream);
    int32_t Read(uint16_t atomRequest);
    int32_t Poll(uint32_t hStream);
    CUrlReadSink* Find(uint32_t hStream);

    IvxZemSite& m_site;
    std::list<SvxRead> m_aReads; // newest first
};

// The control's answer to BrowserQueryRequest.
int32_t ControlBrowserQuery(uint32_t uCode);

} // namespace Quillomere
