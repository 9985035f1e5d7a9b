// The plug-in's DDE servers, their conversations and answers, and the scheme's registration.
#include "Dde/ddeobject.h"

#include "Dde/pagelinks.h"

#include <cstdlib>
#include <ctime>
#include <strings.h>
#include <unistd.h>

namespace Quillomere
{

namespace
{
uint32_t NowSeconds()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

std::string ReplyDW(uint32_t u)
{
    return MakeReplyData("DW", {SvxDdeArg::Number(u)});
}
} // namespace

CDDEConversation::CDDEConversation(CvxPluginDde& dde, uint32_t hConv, CDDEObject* pOwner)
    : m_dde(dde), m_hConv(hConv), m_pOwner(pOwner)
{
}

void CDDEConversation::End()
{
    m_dde.EndConversation(*this);
}

CDDEObject::CDDEObject(CvxPluginDde& dde, uint32_t uNumber)
    : m_dde(dde), m_strName(kServerNamePrefix + std::to_string(uNumber))
{
}

CDDEConversation* CDDEObject::Connect(size_t iTopic)
{
    if (iTopic >= kBrowserTopicCount)
        return nullptr;
    const uint32_t hConv = m_dde.m_instance.Connect(kBrowserService, kBrowserTopics[iTopic]);
    return hConv == 0 ? nullptr : m_dde.Adopt(hConv, this, true);
}

std::optional<std::string> CDDEObject::Request(CDDEConversation& conv, const std::string& strItem)
{
    return m_dde.m_instance.Request(conv.Handle(), strItem, kBrowserRequestTimeout);
}

CvxPluginDde::CvxPluginDde(CvxMessageBus& bus, IvxAtomTable& atoms, SvxDdeLinks links,
                           std::function<void(const std::string&)> openUrl, std::string strTempFolder)
    : m_instance(bus, atoms, std::move(links), this), m_openUrl(std::move(openUrl)),
      m_strTempFolder(std::move(strTempFolder))
{
}

CvxPluginDde::~CvxPluginDde()
{
    while (!m_objects.empty())
        DeleteObject(*m_objects.front());
    while (!m_convs.empty())
        EndConversation(*m_convs.front());
}

CDDEObject& CvxPluginDde::CreateObject()
{
    // Numbers count the objects; one whose name is still served by an older object moves on to the next.
    uint32_t uNumber = static_cast<uint32_t>(m_objects.size()) + 1;
    while (m_instance.HasService(kServerNamePrefix + std::to_string(uNumber)))
        ++uNumber;
    m_objects.push_back(std::make_unique<CDDEObject>(*this, uNumber));
    CDDEObject& object = *m_objects.back();
    m_instance.RegisterService(object.ServerName());
    return object;
}

void CvxPluginDde::DeleteObject(CDDEObject& object)
{
    while (!object.m_aConvs.empty())
        EndConversation(*object.m_aConvs.back());
    // Conversations the browser opened with this server end too.
    for (auto it = m_convs.begin(); it != m_convs.end();)
    {
        CDDEConversation& c = **it++;
        if (c.m_pOwner == &object)
            EndConversation(c);
    }
    m_instance.UnregisterService(object.ServerName());
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
        if (it->get() == &object)
        {
            m_objects.erase(it);
            break;
        }
}

CDDEConversation* CvxPluginDde::Adopt(uint32_t hConv, CDDEObject* pOwner, bool fOwnersList)
{
    m_convs.push_back(std::make_unique<CDDEConversation>(*this, hConv, pOwner));
    CDDEConversation* p = m_convs.back().get();
    if (fOwnersList && pOwner != nullptr)
        pOwner->m_aConvs.push_back(p);
    return p;
}

CDDEConversation* CvxPluginDde::Find(uint32_t hConv)
{
    for (const auto& p : m_convs)
        if (p->Handle() == hConv)
            return p.get();
    return nullptr;
}

void CvxPluginDde::EndConversation(CDDEConversation& conv)
{
    const uint32_t hConv = conv.Handle();
    if (conv.m_pOwner != nullptr)
    {
        auto& a = conv.m_pOwner->m_aConvs;
        std::erase(a, &conv);
    }
    for (auto it = m_convs.begin(); it != m_convs.end(); ++it)
        if (it->get() == &conv)
        {
            m_convs.erase(it);
            break;
        }
    // After the record has gone, so that the disconnect's callback finds nothing left to end.
    m_instance.Disconnect(hConv);
}

bool CvxPluginDde::SchemeRequest(CDDEObject& object, size_t iTopic)
{
    const std::string strItem = BuildArgumentText(
        "QCS,QCS", {SvxDdeArg::Text(object.ServerName()), SvxDdeArg::Text(kPageLinkScheme)});
    // Our exchange runs on the browser's own bus, so every server that answers is of the browser's process:
    // registering's connect list and unregistering's connect both come down to the first server.
    CDDEConversation* pConv = object.Connect(iTopic);
    if (pConv == nullptr)
        return false;
    bool fDone = false;
    const uint32_t hConv = pConv->Handle();
    if (const std::optional<std::string> reply = object.Request(*pConv, strItem))
        fDone = ReadReplyData("BL", *reply)[0].u != 0;
    // The browser may have ended it meanwhile, which deleted it.
    if (CDDEConversation* p = Find(hConv))
        p->End();
    return fDone;
}

bool CvxPluginDde::RegisterScheme(CDDEObject& object)
{
    return SchemeRequest(object, kTopicRegisterProtocol);
}

bool CvxPluginDde::UnregisterScheme(CDDEObject& object)
{
    return SchemeRequest(object, kTopicUnRegisterProtocol);
}

bool CvxPluginDde::OnConnect(const std::string& strService, const std::string&)
{
    // Any topic of one of our servers.
    return OwnerOf(strService) != nullptr;
}

void CvxPluginDde::OnConnectConfirm(uint32_t hConv, const std::string& strService, const std::string&)
{
    Adopt(hConv, OwnerOf(strService), false);
}

CDDEObject* CvxPluginDde::OwnerOf(const std::string& strService) const
{
    for (const auto& p : m_objects)
        if (p->ServerName().size() == strService.size() &&
            strncasecmp(p->ServerName().c_str(), strService.c_str(), strService.size()) == 0)
            return p.get();
    return nullptr;
}

void CvxPluginDde::OnDisconnect(uint32_t hConv)
{
    if (CDDEConversation* p = Find(hConv))
        EndConversation(*p);
}

std::string CvxPluginDde::ViewerTempName() const
{
    // A name of our own making, reserved by creating the file exclusively, so that nobody else can have
    // placed a file or link there before the browser writes to it.
    if (m_strTempFolder.empty())
        return kViewerFallbackName;
    std::string strTemplate = m_strTempFolder + "/" + kViewerTempPrefix + "XXXXXX";
    const int fd = mkstemp(strTemplate.data());
    if (fd < 0)
        return kViewerFallbackName;
    close(fd);
    return strTemplate;
}

std::optional<std::string> CvxPluginDde::OnRequest(uint32_t hConv, const std::string& strTopic,
                                                   const std::string& strItem)
{
    if (Find(hConv) == nullptr)
        return std::nullopt;
    const std::optional<size_t> iTopic = BrowserTopicIndex(strTopic);
    if (!iTopic)
        return std::nullopt;
    // Only OpenURL reads its item; the other answers do not depend on theirs, well-formed or not.
    switch (*iTopic)
    {
    case kTopicAlert:
        return ReplyDW(0);
    case kTopicBeginProgress:
        return ReplyDW(NowSeconds());
    case kTopicMakingProgress:
        return MakeReplyData("BL", {SvxDdeArg::Bool(false)});
    case kTopicOpenURL:
    {
        const std::vector<SvxDdeValue> a = ScanArgumentText("QCS,QCS,DW,DW,QCS,QCS,CS", strItem);
        if (m_openUrl)
            m_openUrl(a[0].str);
        return ReplyDW(NowSeconds());
    }
    case kTopicQueryViewer:
        return MakeReplyData("QCS", {SvxDdeArg::Text(ViewerTempName())});
    default:
        return std::nullopt;
    }
}

uint16_t CvxPluginDde::OnPoke(uint32_t hConv, const std::string& strTopic, const std::string&,
                              const std::string&)
{
    if (Find(hConv) == nullptr)
        return 0;
    const std::optional<size_t> iTopic = BrowserTopicIndex(strTopic);
    if (!iTopic)
        return 0;
    // The browser only needs the acknowledgement: the items are not read.
    switch (*iTopic)
    {
    case kTopicEndProgress:
    case kTopicSetProgressRange:
    case kTopicURLEcho:
    case kTopicViewDocFile:
    case kTopicWindowChange:
        return kDdeAck;
    default:
        return 0;
    }
}

} // namespace Quillomere
