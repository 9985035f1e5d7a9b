#include "Control/zemlinks.h"

#include "Control/zemctrl.h"
#include "Protocol/protocol.h"
#include "Shared/linkrequests.h"

#include <algorithm>
#include <limits>

namespace Quillomere
{

namespace
{
constexpr size_t kTargetTextMax = 19;
} // namespace

bool CUrlReadSink::SetUrl(const std::string& strUrl)
{
    m_strUrl = strUrl;
    return true;
}

uint64_t CUrlReadSink::Capacity(uint64_t cbNew)
{
    // Nothing is taken, so what is new is everything that arrived so far.
    m_cbArrived = std::max(m_cbArrived, cbNew);
    return 0;
}

void CUrlReadSink::CleanUp()
{
    m_cbArrived = m_cbRead = 0;
    Close();
}

void CUrlReadSink::Failed()
{
    m_iState = -2;
    // The transfer goes, and with it what was not read yet.
    m_cbArrived = m_cbRead;
    Close();
}

size_t CUrlReadSink::Take(uint8_t* pb, size_t cb)
{
    const size_t n = ReadTransfer(pb, static_cast<size_t>(std::min<uint64_t>(cb, Available())));
    m_cbRead += n;
    return n;
}

int32_t ControlBrowserQuery(uint32_t uCode)
{
    static constexpr int32_t kAnswers[] = {2, 2, 1, 0, 3, 0};
    return uCode < std::size(kAnswers) ? kAnswers[uCode] : 0;
}

std::optional<uint32_t> CvxControlLinkService::Request(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    const auto Answer = [](int32_t i) { return std::optional<uint32_t>(static_cast<uint32_t>(i)); };
    switch (message)
    {
    case AddInToAdapter::kNavigateLink:
        return Navigate(lParam);
    case AddInToAdapter::kUrlStreamOpenRequest:
        return Open(static_cast<uint16_t>(wParam), static_cast<uint16_t>(lParam));
    case AddInToAdapter::kUrlStreamCloseRequest:
        return Answer(Close(lParam));
    case AddInToAdapter::kUrlStreamReadRequest:
        return Answer(Read(static_cast<uint16_t>(lParam)));
    case AddInToAdapter::kUrlStreamPollRequest:
        return Answer(Poll(lParam));
    case AddInToAdapter::kBrowserQueryRequest:
        return Answer(ControlBrowserQuery(lParam));
    default:
        if (message >= AddInToAdapter::kUrlWriteStreamFirst && message <= AddInToAdapter::kUrlWriteStreamLast)
            return 0u;
        return std::nullopt;
    }
}

uint32_t CvxControlLinkService::Navigate(uint32_t lParam)
{
    std::string strUrl, strTarget;
    const bool bRead = TakeLinkAtoms(m_site.Atoms(), lParam, strUrl, strTarget);
    // World content is outside input: only links a page could hold itself go to the container.
    if (!bRead || !IsNavigableLink(strUrl))
        return 0;
    std::string strLocation;
    const size_t iHash = strUrl.rfind('#');
    if (iHash != std::string::npos)
    {
        strLocation = strUrl.substr(iHash);
        strUrl.resize(iHash);
    }
    if (!strUrl.empty() && strUrl[0] == '/')
        strUrl = "." + strUrl;
    // Each text is at most 259 characters and its end, as the navigation takes them.
    strUrl.resize(std::min(strUrl.size(), kLinkTextMax));
    m_site.NavigateToString(strUrl, strLocation, strTarget);
    return 0;
}

CUrlReadSink* CvxControlLinkService::Find(uint32_t hStream)
{
    for (SvxRead& r : m_aReads)
        if (r.hStream == hStream)
            return r.pSink.get();
    return nullptr;
}

uint32_t CvxControlLinkService::Open(uint16_t atomUrl, uint16_t atomTarget)
{
    std::string strUrl, strTarget;
    IvxAtomTable& atoms = m_site.Atoms();
    if (atomUrl == 0 || !AtomText(atoms, atomUrl, kStreamTextMax, strUrl) || strUrl.empty())
        return 0;
    AtomText(atoms, atomTarget, kTargetTextMax, strTarget); // read and not used
    SvxRead& r = m_aReads.emplace_front();
    r.hStream = NewLinkHandle();
    r.pSink = std::make_unique<CUrlReadSink>();
    CUrlReadSink& sink = *r.pSink;
    sink.SetUrl(strUrl);
    auto pFile = std::make_unique<CSinkMonikerFile>(sink);
    CSinkMonikerFile& file = *pFile;
    sink.Attach(std::move(pFile));
    if (!file.Open(m_site.BindHost(), strUrl))
    {
        m_aReads.pop_front();
        return 0;
    }
    return r.hStream;
}

int32_t CvxControlLinkService::Close(uint32_t hStream)
{
    const auto it = std::find_if(m_aReads.begin(), m_aReads.end(),
                                 [&](const SvxRead& r) { return r.hStream == hStream; });
    if (it == m_aReads.end())
        return -2;
    const int32_t iState = it->pSink->State();
    it->pSink->CleanUp();
    m_aReads.erase(it);
    RemoveReadTransfer(hStream);
    return iState;
}

void CvxControlLinkService::RemoveAll()
{
    for (SvxRead& r : m_aReads)
    {
        r.pSink->CleanUp();
        RemoveReadTransfer(r.hStream);
    }
    m_aReads.clear();
}

int32_t CvxControlLinkService::Read(uint16_t atomRequest)
{
    std::string strText;
    if (!AtomText(m_site.Atoms(), atomRequest, kAtomNameMax, strText))
        return -2;
    const SvxTransferRequest req = ParseTransferRequest(strText);
    CUrlReadSink* p = Find(req.hStream);
    if (p == nullptr)
        return -2;
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(req.Bytes(), p->Available()));
    if (n == 0)
    {
        if (p->State() == -2)
            return -2;
        return p->Finished() || req.Bytes() == 0 ? 0 : -1;
    }
    // The mapping holds what is copied, not what was asked for: a request for gigabytes maps no more than
    // has arrived.
    uint32_t cbCopied = 0;
    if (!PutReadTransfer(
            req.hStream, n, [&](uint8_t* pb, uint32_t cb) { return static_cast<uint32_t>(p->Take(pb, cb)); },
            &cbCopied))
        return -2;
    return static_cast<int32_t>(cbCopied);
}

int32_t CvxControlLinkService::Poll(uint32_t hStream)
{
    CUrlReadSink* p = Find(hStream);
    if (p == nullptr)
        return -2;
    if (p->Available() == 0)
        return p->State() == -2 ? -2 : p->Finished() ? 0 : -1;
    uint8_t b = 0;
    if (p->Take(&b, 1) != 1)
        return p->State() == -2 ? -2 : -1;
    // The byte in the low 8 bits of a word whose other bits are all set.
    return static_cast<int32_t>(0xFFFFFF00u | b);
}

} // namespace Quillomere
