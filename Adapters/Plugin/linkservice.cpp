/*
 * Turns an add-in's numbered messages into calls on the browser's function table, and feeds the
 * streams the browser delivers back to the add-in. For reading, Request creates an entry and asks
 * the browser for the URL, BindStream later matches the arriving stream to that entry, Write fills
 * its ring, and Read or Poll drains it. EndStream marks the entry finished, while bytes already
 * buffered stay readable. Writing is direct: the handle leads to a browser stream and the bytes
 * are passed straight on. Both sides share handles from NewLinkHandle, which stream records carry
 * in hLink.
 */
#include "Plugin/linkservice.h"

#include "Bus/bus.h"
#include "Plugin/plugin.h"
#include "Protocol/protocol.h"
#include "Shared/linkrequests.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace Quillomere
{

namespace
{
constexpr size_t kTargetTextMax = 19;
} // namespace

// The browser table pointer and the level are held as references to the caller's variables, so a
// later change shows at the next call. Both variables must outlive the service, destructor
// included, because it still closes write streams through them.
CvxPluginLinkService::CvxPluginLinkService(NPP npp, IvxAtomTable& atoms, NPNetscapeFuncs* const& pBrowser,
                                           const int16_t& iLevel)
    : m_npp(npp), m_atoms(atoms), m_pBrowser(pBrowser), m_iLevel(iLevel)
{
}

CvxPluginLinkService::~CvxPluginLinkService()
{
    // Drops what PutReadTransfer may have left behind for each handle; the entries themselves go
    // with the list.
    for (const UrlReadStream& s : m_aReads)
        RemoveReadTransfer(s.hStream);
    // Write streams still open end with the instance, as the add-in can no longer close them.
    while (!m_aWrites.empty())
        CloseWrite(m_aWrites.begin()->first);
}

bool CvxPluginLinkService::AtomText(uint16_t atom, size_t cchMax, std::string& str) const
{
    // The qualifier selects the free function; unqualified, the member of the same name would hide
    // it.
    return Quillomere::AtomText(m_atoms, atom, cchMax, str);
}

std::optional<uint32_t> CvxPluginLinkService::Request(uint32_t message, uint32_t wParam, uint32_t lParam,
                                                      const std::string& strLinkBase)
{
    // Negative results travel as their unsigned bit pattern, so -1 leaves here as 0xFFFFFFFF and
    // -2 as 0xFFFFFFFE.
    const auto Answer = [](int32_t i) { return std::optional<uint32_t>(static_cast<uint32_t>(i)); };
    switch (message)
    {
    case AddInToAdapter::kNavigateLink:
        return Navigate(lParam, strLinkBase);
    case AddInToAdapter::kUrlStreamOpenRequest:
        return Open(static_cast<uint16_t>(wParam), static_cast<uint16_t>(lParam));
    case AddInToAdapter::kUrlStreamCloseRequest:
        return Answer(Close(lParam));
    case AddInToAdapter::kUrlStreamReadRequest:
        return Answer(Read(lParam));
    case AddInToAdapter::kUrlStreamPollRequest:
        return Answer(Poll(lParam));
    case AddInToAdapter::kBrowserQueryRequest:
        return Answer(Query(lParam));
    case AddInToAdapter::kUrlWriteStreamFirst:
        return OpenWrite(static_cast<uint16_t>(wParam), static_cast<uint16_t>(lParam));
    case AddInToAdapter::kUrlWriteStreamFirst + 1:
        return Answer(CloseWrite(lParam));
    case AddInToAdapter::kUrlWriteStreamFirst + 2:
    {
        // The atom's text names the stream and the byte count, while the bytes come through the
        // transfer. The handle is looked up first, so a request for an unknown stream takes no
        // transfer.
        std::string strText;
        if (!AtomText(static_cast<uint16_t>(lParam), kAtomNameMax, strText))
            return Answer(-1);
        const SvxTransferRequest req = ParseTransferRequest(strText);
        const auto it = m_aWrites.find(req.hStream);
        if (it == m_aWrites.end())
            return Answer(-1);
        // Stays -1 unless the callback runs and stores what the browser's write answered.
        int32_t iResult = -1;
        if (!TakeWriteTransfer(req.hStream, req.Bytes(),
                               [&](const uint8_t* pb, uint32_t cb)
                               { iResult = WriteBytes(req.hStream, pb, static_cast<int32_t>(cb)); }))
            return Answer(-1);
        return Answer(iResult);
    }
    case AddInToAdapter::kUrlWriteStreamFirst + 3:
    {
        // The byte to write is the low 8 bits of wParam; 0x141 writes 0x41.
        uint8_t b = static_cast<uint8_t>(wParam & 0xFF);
        return Answer(WriteBytes(lParam, &b, 1));
    }
    case AddInToAdapter::kUrlWriteStreamLast:
    {
        // Here wParam holds the atom and lParam the stream. The text goes out by its length,
        // without a terminating zero.
        std::string strText;
        if (!AtomText(static_cast<uint16_t>(wParam), kStreamTextMax, strText))
            return Answer(-1);
        return Answer(WriteBytes(lParam, strText.data(), static_cast<int32_t>(strText.size())));
    }
    default:
        return std::nullopt;
    }
}

// Answers 1 when the browser accepts the link and 0 for every refusal.
uint32_t CvxPluginLinkService::Navigate(uint32_t lParam, const std::string& strLinkBase)
{
    std::string strUrl, strTarget;
    const bool bRead = TakeLinkAtoms(m_atoms, lParam, strUrl, strTarget);
    // World content is outside input: only links a page could hold itself go to the browser.
    if (!bRead || !IsNavigableLink(strUrl) || m_pBrowser == nullptr || m_pBrowser->geturl == nullptr)
        return 0;
    // A link starting with a slash or backslash is appended to the base as it stands: base B and
    // link /a/b.html give B/a/b.html. Other links go out unchanged.
    const std::string strLink = strUrl[0] == '/' || strUrl[0] == '\\' ? strLinkBase + strUrl : strUrl;
    return m_pBrowser->geturl(m_npp, strLink.c_str(), strTarget.empty() ? nullptr : strTarget.c_str()) ==
                   NPERR_NO_ERROR
               ? 1
               : 0;
}

uint32_t CvxPluginLinkService::Open(uint16_t atomUrl, uint16_t atomTarget)
{
    std::string strUrl, strTarget;
    if (atomUrl == 0 || !AtomText(atomUrl, kStreamTextMax, strUrl) || strUrl.empty())
        return 0;
    AtomText(atomTarget, kTargetTextMax, strTarget); // read and not used: the data comes to the plug-in
    // The entry must be complete before geturl is called, since BindStream finds it by URL if the
    // browser delivers the stream during that call. The list keeps the reference valid when
    // further entries are added.
    UrlReadStream& s = m_aReads.emplace_back();
    s.hStream = NewLinkHandle();
    s.strUrl = strUrl;
    const NPError err = m_pBrowser != nullptr && m_pBrowser->geturl != nullptr
                            ? m_pBrowser->geturl(m_npp, strUrl.c_str(), nullptr)
                            : NPError(NPERR_GENERIC_ERROR);
    // A URL the browser refuses never brings a stream: the read fails at once rather than waiting forever.
    if (err != NPERR_NO_ERROR)
    {
        // Marked finished as well, so that Close removes the entry at once instead of keeping it
        // for a stream that will not come. The add-in still gets a handle and learns of the
        // failure from Read or Poll.
        s.iState = -2;
        s.fFinished = true;
    }
    return s.hStream;
}

// Entries the add-in has closed are hidden here, so its requests treat them as unknown. Find does
// return them.
UrlReadStream* CvxPluginLinkService::FindOpen(uint32_t hStream)
{
    for (UrlReadStream& s : m_aReads)
        if (s.hStream == hStream && !s.fClosed)
            return &s;
    return nullptr;
}

const UrlReadStream* CvxPluginLinkService::Find(uint32_t hStream) const
{
    for (const UrlReadStream& s : m_aReads)
        if (s.hStream == hStream)
            return &s;
    return nullptr;
}

void CvxPluginLinkService::Release(UrlReadStream& s)
{
    // Swapping with an empty vector gives the memory back, which clear would not promise.
    // WriteReady and Write take an empty ring to mean that no data is accepted.
    std::vector<uint8_t>().swap(s.ring);
    s.cBuffered = s.iRead = s.iWrite = 0;
}

// The handle is passed by value because callers read it out of the very entry erased here. Any
// reference or pointer to that entry is dead afterwards.
void CvxPluginLinkService::Remove(uint32_t hStream)
{
    RemoveReadTransfer(hStream);
    m_aReads.remove_if([&](const UrlReadStream& s) { return s.hStream == hStream; });
}

// Answers the state the stream had, 0 or -2, and -2 for an unknown handle.
int32_t CvxPluginLinkService::Close(uint32_t hStream)
{
    UrlReadStream* p = FindOpen(hStream);
    if (p == nullptr)
        return -2;
    // Both values are copied out now, as Remove destroys the entry before they are used.
    const int32_t iState = p->iState;
    NPStream* pStream = p->pBrowserStream;
    if (pStream == nullptr && !p->fFinished)
    {
        // Its stream may still come: it is kept, closed, so that the stream is refused then.
        p->fClosed = true;
        Release(*p);
        RemoveReadTransfer(hStream);
        return iState;
    }
    // The entry goes before destroystream is called, so an EndStream arriving from within that
    // call finds nothing and returns.
    Remove(hStream);
    if (pStream != nullptr)
    {
        auto* pRec = static_cast<StreamRecord*>(pStream->pdata);
        if (pRec != nullptr)
            pRec->fStop = true; // no more data for a stream nobody reads
        if (m_iLevel >= 3 && m_pBrowser != nullptr && m_pBrowser->version >= NPVERS_HAS_STREAMOUTPUT &&
            m_pBrowser->destroystream != nullptr)
            m_pBrowser->destroystream(m_npp, pStream, NPRES_USER_BREAK);
    }
    return iState;
}

// Answers the number of bytes handed over, -1 when nothing can be given now, 0 at the end of the
// data and -2 on failure. Bytes buffered before a transfer failed are still delivered first.
int32_t CvxPluginLinkService::Read(uint32_t lParam)
{
    std::string strText;
    if (!AtomText(static_cast<uint16_t>(lParam), kAtomNameMax, strText))
        return -2;
    const SvxTransferRequest req = ParseTransferRequest(strText);
    UrlReadStream* p = FindOpen(req.hStream);
    if (p == nullptr)
        return -2;
    UrlReadStream& s = *p;
    if (s.iState == -2 && s.cBuffered == 0)
        return -2;
    if (s.fFinished && s.cBuffered == 0)
        return 0;
    const uint32_t n = std::min(req.Bytes(), s.cBuffered);
    if (n == 0)
        return -1;
    const bool bPut = PutReadTransfer(s.hStream, n,
                                      [&](uint8_t* pb, uint32_t cb)
                                      {
                                          // The data may wrap round the end of the ring, so it is
                                          // copied in two parts. With cbRing 10, iRead 7 and 5
                                          // bytes wanted, 3 come from the end and 2 from the
                                          // start, and iRead becomes 2.
                                          const uint32_t cFirst = std::min(cb, s.cbRing - s.iRead);
                                          std::memcpy(pb, s.ring.data() + s.iRead, cFirst);
                                          std::memcpy(pb + cFirst, s.ring.data(), cb - cFirst);
                                          return cb;
                                      });
    // Without a mapping the bytes stay buffered for a later request.
    if (!bPut)
        return -2;
    s.iRead = (s.iRead + n) % s.cbRing;
    s.cBuffered -= n;
    if (s.fFinished && s.cBuffered == 0)
        Release(s);
    return static_cast<int32_t>(n);
}

int32_t CvxPluginLinkService::Poll(uint32_t hStream)
{
    UrlReadStream* p = FindOpen(hStream);
    if (p == nullptr)
        return -2;
    UrlReadStream& s = *p;
    if (s.iState == -2 && s.cBuffered == 0)
        return -2;
    if (s.cBuffered == 0)
        return -1;
    // The byte is widened with its sign: 0x41 gives 65 and 0x80 gives -128.
    const auto b = static_cast<int8_t>(s.ring[s.iRead]);
    s.iRead = s.iRead + 1 == s.cbRing ? 0 : s.iRead + 1;
    --s.cBuffered;
    if (s.fFinished && s.cBuffered == 0)
        Release(s);
    return b;
}

int32_t CvxPluginLinkService::Query(uint32_t uCode) const
{
    // The table version holds the major number in its high byte and the minor in its low byte.
    const int32_t iMajor = m_pBrowser != nullptr ? m_pBrowser->version >> 8 : 0;
    const int32_t iMinor = m_pBrowser != nullptr ? m_pBrowser->version & 0xFF : 0;
    switch (uCode)
    {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 5;
    case 3:
        return 51;
    case 4:
        // Codes 4 and 5 form a pair: the higher of level and table major, then the minor only if
        // the table's major is at least the level. At level 3, version 0x0409 gives 4 and 9, but
        // version 0x000B gives 3 and 0.
        return std::max<int32_t>(m_iLevel, iMajor);
    case 5:
        return m_iLevel <= iMajor ? iMinor : 0;
    default:
        return 0;
    }
}

bool CvxPluginLinkService::BindStream(NPStream* pStream, StreamRecord& rec, bool& bDestroy)
{
    bDestroy = false;
    if (pStream == nullptr || pStream->url == nullptr)
        return false;
    for (UrlReadStream& s : m_aReads)
    {
        // Streams are matched by URL without regard to case, the oldest unbound entry first. Two
        // opens of the same URL therefore take their streams in the order they were opened.
        if (s.fBound || strcasecmp(s.strUrl.c_str(), pStream->url) != 0)
            continue;
        rec.kind = EvxStreamKind::UrlRead;
        rec.hLink = s.hStream;
        if (s.fClosed)
        {
            // Nobody reads it any more.
            rec.fStop = true;
            bDestroy = m_iLevel >= 3;
            Remove(s.hStream);
            return true;
        }
        s.fBound = true;
        s.pBrowserStream = pStream;
        // A known length below the maximum sizes the ring exactly: 100 gives 100 bytes. An unknown
        // length of 0, or one of 32768 and more, gives 32768.
        s.cbRing = pStream->end >= 1 && pStream->end < kReadRingMax ? pStream->end : kReadRingMax;
        s.ring.assign(s.cbRing, 0);
        s.iRead = s.iWrite = s.cBuffered = 0;
        return true;
    }
    return false;
}

int32_t CvxPluginLinkService::WriteReady(const StreamRecord& rec) const
{
    if (rec.fStop)
        return 0;
    const UrlReadStream* p = Find(rec.hLink);
    // The free room in the ring: 30000 bytes buffered of 32768 leave 2768. A full ring answers 0
    // until Read or Poll makes room.
    return p != nullptr && !p->ring.empty() ? static_cast<int32_t>(p->cbRing - p->cBuffered) : 0;
}

int32_t CvxPluginLinkService::Write(const StreamRecord& rec, int32_t len, const void* pv)
{
    UrlReadStream* p = rec.fStop ? nullptr : FindOpen(rec.hLink);
    // A len of zero or less must stop here, because the cast below would turn a negative one into
    // a huge count.
    if (p == nullptr || p->ring.empty() || len <= 0 || pv == nullptr)
        return 0;
    UrlReadStream& s = *p;
    // Takes only what fits and reports that count. With cbRing 10, 4 bytes buffered and iWrite 8,
    // a len of 5 fits: 2 bytes go to the end, 3 to the start, and iWrite becomes 3.
    const uint32_t n = std::min(static_cast<uint32_t>(len), s.cbRing - s.cBuffered);
    const auto* pb = static_cast<const uint8_t*>(pv);
    const uint32_t cFirst = std::min(n, s.cbRing - s.iWrite);
    std::memcpy(s.ring.data() + s.iWrite, pb, cFirst);
    std::memcpy(s.ring.data(), pb + cFirst, n - cFirst);
    s.iWrite = (s.iWrite + n) % s.cbRing;
    s.cBuffered += n;
    return static_cast<int32_t>(n);
}

void CvxPluginLinkService::EndStream(const StreamRecord& rec, NPReason reason)
{
    if (rec.kind != EvxStreamKind::UrlRead)
    {
        // The browser has ended this write stream, so its handle is forgotten and a later
        // CloseWrite or WriteBytes cannot reach the dead pointer.
        m_aWrites.erase(rec.hLink);
        return;
    }
    UrlReadStream* p = nullptr;
    for (UrlReadStream& s : m_aReads)
        if (s.hStream == rec.hLink)
            p = &s;
    if (p == nullptr)
        return;
    // Cleared so that a later Close does not destroy a stream the browser has already ended.
    p->pBrowserStream = nullptr;
    p->fFinished = true;
    if (p->fClosed)
    {
        Remove(p->hStream);
        return;
    }
    if (reason == NPRES_NETWORK_ERR || reason == NPRES_USER_BREAK)
        p->iState = -2;
    // With bytes still buffered the ring is kept, and the Read or Poll that takes the last one
    // releases it.
    if (p->cBuffered == 0)
        Release(*p);
}

uint32_t CvxPluginLinkService::OpenWrite(uint16_t atomType, uint16_t atomTarget)
{
    if (m_iLevel < 3 || m_pBrowser == nullptr)
        return 0;
    std::string strType, strTarget;
    if (!AtomText(atomType, kStreamTextMax, strType) || !AtomText(atomTarget, kStreamTextMax, strTarget))
        return 0;
    if (m_pBrowser->version < NPVERS_HAS_STREAMOUTPUT || m_pBrowser->newstream == nullptr)
        return 0;
    NPStream* pStream = nullptr;
    if (m_pBrowser->newstream(m_npp, strType.data(), strTarget.empty() ? nullptr : strTarget.c_str(),
                              &pStream) != NPERR_NO_ERROR ||
        pStream == nullptr)
        return 0;
    auto* pRec = new StreamRecord;
    // This kind sends EndStream down its write-stream branch. The record is owned through pdata,
    // and CloseWrite deletes it.
    pRec->kind = EvxStreamKind::Other;
    pRec->hLink = NewLinkHandle();
    pStream->pdata = pRec;
    m_aWrites.emplace(pRec->hLink, pStream);
    return pRec->hLink;
}

// Answers 0 for an unknown handle too, so closing twice does nothing. The map entry is erased in
// any case, which is what lets the destructor's loop end.
int32_t CvxPluginLinkService::CloseWrite(uint32_t hStream)
{
    const auto it = m_aWrites.find(hStream);
    if (it == m_aWrites.end())
        return 0;
    NPStream* pStream = it->second;
    m_aWrites.erase(it);
    // Our record goes first: a browser that tells the plug-in of the end finds nothing left to do.
    delete static_cast<StreamRecord*>(pStream->pdata);
    pStream->pdata = nullptr;
    if (m_pBrowser != nullptr && m_pBrowser->version >= NPVERS_HAS_STREAMOUTPUT &&
        m_pBrowser->destroystream != nullptr)
        m_pBrowser->destroystream(m_npp, pStream, NPRES_DONE);
    return 0;
}

int32_t CvxPluginLinkService::WriteBytes(uint32_t hStream, const void* pb, int32_t cb)
{
    const auto it = m_aWrites.find(hStream);
    if (it == m_aWrites.end() || m_pBrowser == nullptr)
        return -1;
    if (m_pBrowser->version < NPVERS_HAS_STREAMOUTPUT || m_pBrowser->write == nullptr)
        return -1;
    // The browser's own result is passed back unchanged. The cast is needed because its write
    // function takes a non-const buffer.
    return m_pBrowser->write(m_npp, it->second, cb, const_cast<void*>(pb));
}

} // namespace Quillomere
