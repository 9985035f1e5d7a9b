// The link add-in: stand-alone it opens a followed link with the desktop's opener program; in plug-in mode
// it hands links and URL streams to the browser adapter's window as the adapter's add-in requests.
#include "LinkHook/linkservice.h"

#include "Bus/mapping.h"
#include "Protocol/protocol.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

extern char** environ;

namespace Quillomere
{
namespace
{

// The type of what a program writes to the browser: text for the frame the stream is shown in.
constexpr const char* kWriteStreamType = "text/html";

class CvxLinkAddInState
{
public:
    explicit CvxLinkAddInState(const SvxLinkHost& host)
        : m_host(host), m_strOpener(host.pszOpener != nullptr ? host.pszOpener : "xdg-open")
    {
    }
    ~CvxLinkAddInState()
    {
        // The opener programs started are waited for: none is left behind as a zombie.
        for (pid_t pid : m_aChildren)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
            {
            }
    }

    int32_t Service(int32_t iCode, uint8_t* pb, uint32_t cb);

private:
    bool Plugin() const
    {
        return m_host.pfnPluginMode != nullptr && m_host.pfnPluginMode(m_host.pContext) != 0 &&
               m_host.pfnSendToAdapter != nullptr;
    }
    uint32_t Send(uint32_t uMessage, uint32_t wParam, uint32_t lParam)
    {
        return m_host.pfnSendToAdapter(m_host.pContext, uMessage, wParam, lParam);
    }
    uint16_t Atom(const std::string& str)
    {
        return m_host.pfnAddAtom != nullptr ? m_host.pfnAddAtom(m_host.pContext, str.c_str()) : 0;
    }
    void DropAtom(uint16_t u)
    {
        if (u != 0 && m_host.pfnDeleteAtom != nullptr)
            m_host.pfnDeleteAtom(m_host.pContext, u);
    }
    // A send whose string arguments are atoms the add-in owns: they go once the answer is back.
    uint32_t SendWithAtoms(uint32_t uMessage, uint16_t uW, uint16_t uL, uint32_t wParam, uint32_t lParam)
    {
        const uint32_t u = Send(uMessage, wParam, lParam);
        DropAtom(uW);
        DropAtom(uL);
        return u;
    }

    int32_t Follow(const std::string& strUrl, const std::string& strTarget);
    int32_t Open(const std::string& strUrl, const std::string& strMode);
    int32_t Read(std::span<uint8_t> ab, uint32_t cbItem, uint32_t cItems, uint32_t hStream);
    int32_t Write(std::span<const uint8_t> ab, uint32_t cbItem, uint32_t cItems, uint32_t hStream);
    void ReapFinished();

    SvxLinkHost m_host;
    std::string m_strOpener;
    std::vector<pid_t> m_aChildren;
};

// A link the opener may be given: not empty, no control characters, and not something it would read as an
// option of its own.
bool OpenableLink(const std::string& str)
{
    if (str.empty() || str[0] == '-')
        return false;
    for (unsigned char c : str)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string Numbers(uint32_t a, uint32_t b, uint32_t c)
{
    char sz[48];
    std::snprintf(sz, sizeof sz, "%u %u 0x%x", a, b, c);
    return sz;
}

void CvxLinkAddInState::ReapFinished()
{
    std::erase_if(m_aChildren, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; });
}

int32_t CvxLinkAddInState::Follow(const std::string& strUrl, const std::string& strTarget)
{
    if (Plugin())
    {
        // The adapter deletes both atoms of this request.
        const uint16_t uUrl = Atom(strUrl), uTarget = Atom(strTarget);
        if (uUrl == 0)
            return 0;
        Send(AddInToAdapter::kNavigateLink, 0, uint32_t(uUrl) | uint32_t(uTarget) << 16);
        return 1;
    }
    ReapFinished();
    if (!OpenableLink(strUrl))
        return 0;
    // The link is the opener's one argument: no shell ever sees it.
    std::string strArg = strUrl;
    char* apszArgs[] = {m_strOpener.data(), strArg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, m_strOpener.c_str(), nullptr, nullptr, apszArgs, environ) != 0)
        return 0;
    m_aChildren.push_back(pid);
    return 1;
}

int32_t CvxLinkAddInState::Open(const std::string& strUrl, const std::string& strMode)
{
    if (!Plugin())
        return 0;
    // A read names the URL and the mode text; a write opens a browser stream, which the adapter asks for by a
    // MIME type and the frame to show it in: the program's name of the stream is that frame.
    if (strMode.find_first_of("wWaA") != std::string::npos)
    {
        const uint16_t uType = Atom(kWriteStreamType), uTarget = Atom(strUrl);
        return static_cast<int32_t>(
            SendWithAtoms(AddInToAdapter::kUrlWriteStreamFirst, uType, uTarget, uType, uTarget));
    }
    const uint16_t uUrl = Atom(strUrl), uMode = Atom(strMode);
    return static_cast<int32_t>(
        SendWithAtoms(AddInToAdapter::kUrlStreamOpenRequest, uUrl, uMode, uUrl, uMode));
}

int32_t CvxLinkAddInState::Read(std::span<uint8_t> ab, uint32_t cbItem, uint32_t cItems, uint32_t hStream)
{
    if (!Plugin() || cbItem == 0 || cItems == 0)
        return 0;
    const uint16_t uAtom = Atom(Numbers(cbItem, cItems, hStream));
    const int32_t n =
        static_cast<int32_t>(SendWithAtoms(AddInToAdapter::kUrlStreamReadRequest, 0, uAtom, 0, uAtom));
    // -1 (nothing yet) and -2 (the stream failed) read no items.
    if (n <= 0)
        return 0;
    CvxNamedMapping mapping;
    const uint32_t cb = std::min<uint32_t>(static_cast<uint32_t>(n), static_cast<uint32_t>(ab.size()));
    if (!mapping.Open(UrlReadMappingName(hStream), cb))
        return 0;
    std::copy(mapping.Data(), mapping.Data() + cb, ab.begin());
    return static_cast<int32_t>(cb / cbItem);
}

int32_t CvxLinkAddInState::Write(std::span<const uint8_t> ab, uint32_t cbItem, uint32_t cItems,
                                 uint32_t hStream)
{
    if (!Plugin() || cbItem == 0 || cItems == 0 || ab.empty())
        return 0;
    const std::string strName = UrlReadMappingName(hStream);
    CvxNamedMapping mapping;
    if (!mapping.OpenOrCreate(strName, static_cast<uint32_t>(ab.size())))
        return 0;
    std::copy(ab.begin(), ab.end(), mapping.Data());
    const uint16_t uAtom = Atom(Numbers(cbItem, cItems, hStream));
    const int32_t n =
        static_cast<int32_t>(SendWithAtoms(AddInToAdapter::kUrlWriteStreamFirst + 2, 0, uAtom, 0, uAtom));
    mapping.Close();
    CvxNamedMapping::Remove(strName);
    return n > 0 ? static_cast<int32_t>(std::min<uint32_t>(uint32_t(n), uint32_t(ab.size())) / cbItem) : 0;
}

int32_t CvxLinkAddInState::Service(int32_t iCode, uint8_t* pb, uint32_t cb)
{
    const CvxLinkRecordReader r(pb, cb);
    switch (iCode)
    {
    case LinkCode::kFollowLink:
    {
        const std::optional<std::string> strUrl = r.Text(0), strTarget = r.Text(1);
        return strUrl && strTarget ? Follow(*strUrl, *strTarget) : 0;
    }
    case LinkCode::kPluginStart:
        return Plugin() ? 1 : 0;
    case LinkCode::kOpenStream:
    {
        const std::optional<std::string> strUrl = r.Text(0), strMode = r.Text(1);
        return strUrl && strMode ? Open(*strUrl, *strMode) : 0;
    }
    case LinkCode::kCloseReadStream:
    case LinkCode::kCloseWriteStream:
    {
        const std::optional<uint32_t> h = r.Field(0);
        if (!h || !Plugin())
            return kLinkEof;
        return static_cast<int32_t>(Send(iCode == LinkCode::kCloseReadStream
                                             ? AddInToAdapter::kUrlStreamCloseRequest
                                             : AddInToAdapter::kUrlWriteStreamFirst + 1,
                                         0, *h));
    }
    case LinkCode::kRead:
    case LinkCode::kWrite:
    {
        const std::optional<uint32_t> cbItem = r.Field(1), cItems = r.Field(2), h = r.Field(3);
        if (!cbItem || !cItems || !h)
            return 0;
        const std::optional<std::span<uint8_t>> ab = r.Bytes(0, uint64_t(*cbItem) * *cItems);
        if (!ab)
            return 0;
        return iCode == LinkCode::kRead ? Read(*ab, *cbItem, *cItems, *h) : Write(*ab, *cbItem, *cItems, *h);
    }
    case LinkCode::kGetc:
    {
        const std::optional<uint32_t> h = r.Field(0);
        uint8_t b = 0;
        return h && Read({&b, 1}, 1, 1, *h) == 1 ? int32_t(b) : kLinkEof;
    }
    case LinkCode::kPutc:
    {
        const std::optional<std::pair<uint8_t, uint32_t>> put = r.Putc();
        if (!put || !Plugin())
            return kLinkEof;
        return static_cast<int32_t>(Send(AddInToAdapter::kUrlWriteStreamFirst + 3, put->first, put->second));
    }
    case LinkCode::kPuts:
    {
        const std::optional<std::string> str = r.Text(0);
        const std::optional<uint32_t> h = r.Field(1);
        if (!str || !h || !Plugin())
            return kLinkEof;
        const uint16_t uAtom = Atom(*str);
        return static_cast<int32_t>(SendWithAtoms(AddInToAdapter::kUrlWriteStreamLast, uAtom, 0, uAtom, *h));
    }
    default:
        return 0;
    }
}

int32_t ServiceEntry(void* pInstance, int32_t iCode, uint8_t* pbRecord, uint32_t cbRecord)
{
    return pInstance != nullptr
               ? static_cast<CvxLinkAddInState*>(pInstance)->Service(iCode, pbRecord, cbRecord)
               : 0;
}

} // namespace
} // namespace Quillomere

extern "C" __attribute__((visibility("default"))) int32_t LinkAddInStart(const Quillomere::SvxLinkHost* pHost,
                                                                         Quillomere::SvxLinkAddIn* pAddIn)
{
    using namespace Quillomere;
    if (pHost == nullptr || pAddIn == nullptr)
        return 0;
    auto* pState = new (std::nothrow) CvxLinkAddInState(*pHost);
    if (pState == nullptr)
        return 0;
    pAddIn->pszName = kLinkAddInRegisteredName;
    pAddIn->pInstance = pState;
    pAddIn->pfnService = &ServiceEntry;
    return 1;
}

extern "C" __attribute__((visibility("default"))) void LinkAddInStop(Quillomere::SvxLinkAddIn* pAddIn)
{
    if (pAddIn == nullptr)
        return;
    delete static_cast<Quillomere::CvxLinkAddInState*>(pAddIn->pInstance);
    pAddIn->pInstance = nullptr;
    pAddIn->pfnService = nullptr;
}
