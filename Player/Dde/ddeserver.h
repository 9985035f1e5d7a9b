// The player's DDE server "WQZV": topics "System" and "Commands", their items in CF_TEXT, a pool of 50
// conversations, executes of command texts on "Commands", and the terminate/close interplay with the frame.
// The frame's window procedure offers every message here first. The same part hands the behaviour
// language's own conversations what arrives for them (acknowledgements, data, and terminates from windows
// this server holds no conversation with).
#pragma once

#include "Bus/bus.h"
#include "Dde/ddecommands.h"
#include "Dde/ddewire.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Quillomere
{

class CvxDdeClientTransport;

inline constexpr const char* kDdeServiceName = "WQZV";
inline constexpr const char* kDdeSystemTopic = "System";
inline constexpr const char* kDdeCommandsTopic = "Commands";
inline constexpr const char* kDdeHelpText =
    "Please refer to the manual for details of the DDE server support provided.";
inline constexpr const char* kDdeStatusText = "Ready";
inline constexpr const char* kDdeFormatsText = "TEXT";
inline constexpr size_t kDdeConversationPool = 50;

class CvxDdeServer
{
public:
    CvxDdeServer(IvxAtomTable& atoms, IvxDdeWorld& world, SvxDdeLinks links);

    // At frame creation: the server window, an empty pool, accepting.
    void Start(uint32_t hwndServer);
    // At close: whether conversations were open; each open one is ended, and the last terminate that comes
    // back posts WM_CLOSE to the frame. New initiates are ignored from now on.
    bool Stop();

    // A DDE message to the server window: true when it was taken (its result in *pResult).
    bool OnMessage(const SvxMessage& msg, const SvxCopyData* pCopy, uint32_t* pResult);

    // Executes on "System" go to the application's shell commands; true when one was done.
    std::function<bool(const std::string& strCommand)> shellCommand;
    // The behaviour language's client side of this window; none takes nothing.
    void SetClient(CvxDdeClientTransport* pClient) { m_pClient = pClient; }

    size_t OpenConversations() const;
    bool Accepting() const { return m_fAccepting; }
    // The reply text of the client's conversation on "Commands", for inspection.
    std::string ReplyOf(uint32_t hwndClient) const;

private:
    enum : uint8_t
    {
        kFree = 0,
        kOpen = 1,
        kTerminating = 2,
    };
    struct Conversation
    {
        uint32_t hwndClient = 0;
        size_t iTopic = 0;
        uint8_t state = kFree;
        std::string strReply;
    };

    void OnInitiate(uint32_t hwndClient, uint32_t lParam);
    void OnRequest(uint32_t hwndClient, const SvxDdePacket& p);
    void OnExecute(uint32_t hwndClient, const SvxDdePacket& p);
    // true when it was a terminate of one of the server's conversations.
    bool OnTerminate(uint32_t hwndClient);
    // The sender's conversation on that topic (any topic for npos), or null.
    Conversation* Find(uint32_t hwndClient, size_t iTopic);
    Conversation* FindServing(uint32_t hwndClient, const std::string& strItem);
    void Ack(uint32_t hwnd, uint16_t uStatus, const std::string& strItem);
    std::string ItemText(const Conversation& c, const std::string& strItem) const;

    IvxAtomTable& m_atoms;
    IvxDdeWorld& m_world;
    SvxDdeLinks m_links;
    CvxDdeCommands m_commands;
    CvxDdeClientTransport* m_pClient = nullptr;
    std::array<Conversation, kDdeConversationPool> m_pool{};
    uint32_t m_hwnd = 0;
    bool m_fAccepting = false;
    bool m_fStopping = false;
    bool m_fBusy = false;
};

} // namespace Quillomere
