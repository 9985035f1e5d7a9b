// The plug-in's DDE with the browser: its DDE servers ("TEMBRAX1", "TEMBRAX2", ...) and their
// conversations, the answers to the browser's requests and pokes, and the registration of the
// "quillomere" URL scheme with the browser's service "NETSCAPE", whose WWW_OpenURL requests then bring page
// links here. There is no browser DDE on Linux: the exchange runs over our bus (Dde/ddeml.h).
#pragma once

#include "Dde/ddeargs.h"
#include "Dde/ddeml.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere
{

inline constexpr const char* kBrowserService = "NETSCAPE";
inline constexpr const char* kServerNamePrefix = "TEMBRAX";
inline constexpr std::chrono::milliseconds kBrowserRequestTimeout{60000};
inline constexpr const char* kViewerTempPrefix = "nstest";
inline constexpr const char* kViewerFallbackName = "\\delme.nst";

class CDDEObject;
class CvxPluginDde;

class CDDEConversation
{
public:
    CDDEConversation(CvxPluginDde& dde, uint32_t hConv, CDDEObject* pOwner);
    uint32_t Handle() const { return m_hConv; }
    CDDEObject* Owner() const { return m_pOwner; }
    // Disconnects; the conversation is deleted.
    void End();

private:
    friend class CvxPluginDde;
    CvxPluginDde& m_dde;
    uint32_t m_hConv;
    CDDEObject* m_pOwner;
};

class CDDEObject
{
public:
    CDDEObject(CvxPluginDde& dde, uint32_t uNumber);
    const std::string& ServerName() const { return m_strName; }
    const std::vector<CDDEConversation*>& Conversations() const { return m_aConvs; }

    // A conversation with the first of the browser's servers on the topic (the others are ended); null
    // when none answers.
    CDDEConversation* Connect(size_t iTopic);
    // A text request of the browser on the conversation.
    std::optional<std::string> Request(CDDEConversation& conv, const std::string& strItem);

private:
    friend class CvxPluginDde;
    CvxPluginDde& m_dde;
    std::string m_strName;
    std::vector<CDDEConversation*> m_aConvs;
};

// The DDE of one plug-in library: the instance, its objects and conversations, the shared topic names.
class CvxPluginDde final : public IvxDdeCallback
{
public:
    // openUrl runs a WWW_OpenURL's URL; strTempFolder is where WWW_QueryViewer makes its names.
    CvxPluginDde(CvxMessageBus& bus, IvxAtomTable& atoms, SvxDdeLinks links,
                 std::function<void(const std::string& strUrl)> openUrl, std::string strTempFolder);
    ~CvxPluginDde() override;
    CvxPluginDde(const CvxPluginDde&) = delete;
    CvxPluginDde& operator=(const CvxPluginDde&) = delete;

    CDDEObject& CreateObject();
    void DeleteObject(CDDEObject& object);
    const std::list<std::unique_ptr<CDDEObject>>& Objects() const { return m_objects; }
    size_t ConversationCount() const { return m_convs.size(); }
    // Whether the topic names exist (from the first object to the last).
    bool HasTopicTable() const { return !m_objects.empty(); }

    // Registers the scheme "quillomere" for the object with the browser: the browser's answer, false when
    // no browser answered.
    bool RegisterScheme(CDDEObject& object);
    bool UnregisterScheme(CDDEObject& object);

    CvxDdeInstance& Instance() { return m_instance; }

    // The server's answers, also reached directly by the tests.
    bool OnConnect(const std::string& strService, const std::string& strTopic) override;
    void OnConnectConfirm(uint32_t hConv, const std::string& strService,
                          const std::string& strTopic) override;
    void OnDisconnect(uint32_t hConv) override;
    std::optional<std::string> OnRequest(uint32_t hConv, const std::string& strTopic,
                                         const std::string& strItem) override;
    uint16_t OnPoke(uint32_t hConv, const std::string& strTopic, const std::string& strItem,
                    const std::string& strData) override;

private:
    friend class CDDEConversation;
    friend class CDDEObject;
    CDDEConversation* Adopt(uint32_t hConv, CDDEObject* pOwner, bool fOwnersList);
    void EndConversation(CDDEConversation& conv);
    CDDEConversation* Find(uint32_t hConv);
    CDDEObject* OwnerOf(const std::string& strService) const;
    std::string ViewerTempName() const;
    // A registration request of the scheme on the topic: the browser's answer.
    bool SchemeRequest(CDDEObject& object, size_t iTopic);

    CvxDdeInstance m_instance;
    std::function<void(const std::string&)> m_openUrl;
    std::string m_strTempFolder;
    std::list<std::unique_ptr<CDDEObject>> m_objects;
    std::list<std::unique_ptr<CDDEConversation>> m_convs;
};

} // namespace Quillomere
