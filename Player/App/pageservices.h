// The frame's services beside the adapter's world-state handlers: the entities from the page, the
// registered-message client and the DDE server with the behaviour language's DDE transport, joined to the
// running engine and to the frame's window. The frame offers every message here first.
#pragma once

#include "Dde/ddeclientlink.h"
#include "Dde/ddeserver.h"
#include "Protocol/clientlink.h"
#include "Protocol/entities.h"
#include "Protocol/handlers.h"

#include <memory>
#include <optional>

namespace Quillomere
{

class CWinZEMApp;
class RxlEngineBinding;

class CvxFrameServices
{
public:
    CvxFrameServices(CWinZEMApp& app, IvxPlayerWorld& world, CvxWorldStateHandlers& handlers);
    ~CvxFrameServices();
    CvxFrameServices(const CvxFrameServices&) = delete;
    CvxFrameServices& operator=(const CvxFrameServices&) = delete;

    // Once the frame's window exists: the DDE server starts and the language's conversations use it.
    void Start(uint32_t hwndFrame, uint32_t hwndPublished);
    // When the engine's language starts: its DDE conversations go through the frame's window.
    void AttachLanguage(RxlEngineBinding& rxl);
    // The result of a message one of the services takes; the client's operations go on to the handlers
    // under the adapter's numbers.
    std::optional<uint32_t> OnMessage(const SvxMessage& msg, const SvxCopyData* pCopy);
    // At the frame's close: false while DDE conversations are being ended (the last one's end closes the
    // frame again); then the client is told and the entity files are let go.
    bool Close();
    // Once per frame with the object under the pointer.
    void ReportEntityActivation(int32_t iObject);

    CvxPageEntities& Entities() { return *m_pEntities; }
    CvxClientConnection& Client() { return *m_pClient; }
    CvxDdeServer& Dde() { return *m_pDde; }

private:
    class EngineEntities;
    class EngineDde;
    // The exchange's links: between processes when the player has the bus between them, else its own bus.
    SvxDdeLinks DdeLinks() const;

    CWinZEMApp& m_app;
    CvxWorldStateHandlers& m_handlers;
    uint32_t m_hwnd = 0;
    uint32_t m_hwndPublished = 0;
    std::unique_ptr<EngineEntities> m_pEntityWorld;
    std::unique_ptr<EngineDde> m_pDdeWorld;
    std::unique_ptr<CvxClientConnection> m_pClient;
    std::unique_ptr<CvxPageEntities> m_pEntities;
    std::unique_ptr<CvxDdeServer> m_pDde;
    std::unique_ptr<CvxDdeClientTransport> m_pDdeClient;
    bool m_fClosed = false;
};

} // namespace Quillomere
