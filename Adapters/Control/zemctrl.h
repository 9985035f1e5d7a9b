// The control CZEMCtrl: its client site, its world and entity downloads, the adapter window the player talks
// to, the properties, methods and events of ITembrax, their persistence, and its drawing while the player
// is not there yet.
#pragma once

#include "Bus/bus.h"
#include "Bus/socketbus.h"
#include "Control/download.h"
#include "Control/zemdraw.h"
#include "Control/zemlinks.h"
#include "Controls/control.h"
#include "Protocol/protocol.h"
#include "Shared/launch.h"
#include "Shared/pagescript.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere
{

class CZEMCtrl;

// What the control asks of its container: the ambient properties, the browser's status bar, view changes,
// message boxes, the bus the player is reached on, the global atoms and the bind host for URLs. The site is
// set before the control is activated (set-client-site-first) and outlives it.
class IvxZemSite
{
public:
    virtual ~IvxZemSite() = default;
    virtual bool UserMode() = 0;
    // Colour references (red in the low byte).
    virtual uint32_t AmbientBackColour() = 0;
    virtual uint32_t AmbientForeColour() = 0;
    virtual void SetStatusText(const std::string& strText) = 0;
    // The control's view changed: the container redraws it and asks for its colour set again.
    virtual void OnViewChange() = 0;
    virtual void MessageBox(const std::string& strText, const std::string& strCaption) = 0;
    // The top-level window that contains the control, as the watcher knows it; 0 when there is none.
    virtual uint32_t TopLevelWindow() { return 0; }
    virtual CvxMessageBus& Bus() = 0;
    virtual CvxSocketBus& Net() = 0;
    virtual IvxAtomTable& Atoms() = 0;
    virtual IvxBindHost& BindHost() = 0;
    // The hyperlink service's simple navigation: the URL, the location in it ("#part", or empty) and the
    // target frame (empty for the control's own). false when the container cannot navigate.
    virtual bool NavigateToString(const std::string& strUrl, const std::string& strLocation,
                                  const std::string& strTarget)
    {
        (void)strUrl, (void)strLocation, (void)strTarget;
        return false;
    }
};

// The persistent properties as a page's PARAM values or a saved property bag: names (found without regard
// to case) with their texts, in order.
class CvxPropertyBag
{
public:
    std::optional<std::string> Read(std::string_view strName) const;
    void Write(std::string_view strName, std::string strValue);
    const std::vector<std::pair<std::string, std::string>>& Values() const noexcept { return m_aValues; }

private:
    std::vector<std::pair<std::string, std::string>> m_aValues;
};

// A download into a temporary file of its own.
class CFileSink : public CDownloadSink
{
public:
    ~CFileSink() override { RemoveFile(); }
    bool Write(const uint8_t* pb, size_t cb) override;
    const std::string& TempPath() const noexcept { return m_strTempPath; }

protected:
    // A new temporary file with the URL's extension, or the default one.
    bool CreateFile(const std::string& strUrl, const char* pszDefaultExtension);
    // Closes the file; false when what was written did not all reach it.
    bool CloseFile();
    // Closes and removes the file, when there is one.
    void RemoveFile();
    // The file is no longer this download's to remove.
    void ReleaseFile() { m_strTempPath.clear(); }

private:
    FILE* m_pFile = nullptr;
    std::string m_strTempPath;
};

// The world download.
class CWorldSink : public CFileSink
{
public:
    explicit CWorldSink(CZEMCtrl& ctrl) noexcept : m_ctrl(ctrl) {}
    bool SetUrl(const std::string& strUrl) override;
    void Done() override;
    void CleanUp() override { RemoveFile(); }
    void Failed() override;
    void Progress(uint32_t uStatus, uint64_t cbProgress, uint64_t cbMax) override;
    uint32_t Status() const noexcept { return m_uStatus; }
    uint64_t ProgressBytes() const noexcept { return m_cbProgress; }
    uint64_t MaximumBytes() const noexcept { return m_cbMax; }
    // Back to the state of a new download (the temporary file removed).
    void Reset();

private:
    CZEMCtrl& m_ctrl;
    uint32_t m_uStatus = 0;
    uint64_t m_cbProgress = 0;
    uint64_t m_cbMax = 0;
};

// An entity file the player asked for.
class CEntitySink : public CFileSink
{
public:
    CEntitySink(CZEMCtrl& ctrl, uint32_t hEntity, uint32_t hwndFrame) noexcept
        : m_ctrl(ctrl), m_hEntity(hEntity), m_hwndFrame(hwndFrame)
    {
    }
    ~CEntitySink() override { Close(); }
    bool SetUrl(const std::string& strUrl) override;
    void Done() override;
    void CleanUp() override { RemoveFile(); }
    void Failed() override;

private:
    CZEMCtrl& m_ctrl;
    uint32_t m_hEntity;
    uint32_t m_hwndFrame;
};

class CZEMCtrl : public CvxControl
{
public:
    explicit CZEMCtrl(CvxControlHost& host);
    ~CZEMCtrl() override;

    // The client site, before anything else; the adapter window is made on its bus.
    void SetClientSite(IvxZemSite* pSite);
    IvxZemSite* ClientSite() const noexcept { return m_pSite; }
    // In-place activation: the first one starts the download or the player.
    bool OnActivateInPlace();
    bool InPlaceActive() const noexcept { return m_bInPlaceActive; }
    void OnHide();
    void OnResetState();
    // The persistent properties, loaded from or saved into the bag in their order.
    void DoPropExchange(CvxPropertyBag& bag, bool bLoading);
    // What OnDraw drew (or would draw) into the bounds.
    SvxZemDrawing OnDraw(CvxCanvas& canvas, const SvxRect& rcBounds);
    // The player's palette: the 1028-byte logical palette, or nothing without a player.
    std::optional<std::vector<uint8_t>> OnGetColorSet();

    void LaunchPlayer(const std::string& strWorldPath);
    void StopPlayer();

    int32_t ReadyState() const noexcept { return m_iReadyState; }
    uint32_t AdapterWindow() const noexcept { return m_hwndGlobal; }
    uint32_t FrameWindow() const noexcept { return m_hwndFrame; }
    bool PlayerStarted() const noexcept { return m_pProcess != nullptr; }
    // The player's process id, or -1.
    int32_t PlayerPid() const noexcept { return m_pProcess ? m_pProcess->Pid() : -1; }
    const CWorldSink& WorldDownload() const noexcept { return *m_pWorld; }
    const std::u16string& World() const noexcept { return m_strWorld; }
    // The answers to the player's link add-in; null before the client site is set.
    CvxControlLinkService* Links() const noexcept { return m_pLinks.get(); }
    // Redraws the control (invalidates it and tells the container).
    void Redraw();

protected:
    CvxVariant OnGetProperty(int32_t iDispId) override;
    void OnSetProperty(int32_t iDispId, const CvxVariant& value) override;
    CvxVariant OnInvoke(int32_t iDispId, std::span<const CvxVariant> aArgs) override;
    void OnPaint(CvxDC& dc) override;
    void OnSize(SvxSize size) override;
    void OnDestroy() override;

private:
    friend class CWorldSink;
    friend class CEntitySink;

    // How the page-script calls reach the player: the frame window over the site's bus.
    class CScriptPlayer final : public IvxPagePlayer
    {
    public:
        explicit CScriptPlayer(CZEMCtrl& ctrl) : m_ctrl(ctrl) {}
        uint32_t Frame() const override { return m_ctrl.m_pSite != nullptr ? m_ctrl.m_hwndFrame : 0; }
        uint32_t Send(uint32_t message, uint32_t wParam, uint32_t lParam) override
        {
            return m_ctrl.SendToPlayer(message, wParam, lParam);
        }
        bool Post(uint32_t message, uint32_t wParam, uint32_t lParam) override
        {
            return m_ctrl.PostToPlayer(message, wParam, lParam);
        }
        uint32_t SendCopyData(uint32_t uKind, const uint8_t* pb, uint32_t cb) override;
        IvxAtomTable& Atoms() override { return m_ctrl.m_pSite->Atoms(); }
        SvxEntityPositionRecord& EntityPositionReply() override { return m_ctrl.m_entityPosition; }

    private:
        CZEMCtrl& m_ctrl;
    };

    uint32_t Handle(const SvxMessage& msg, const SvxCopyData* pCopy);
    void Start();
    void WorldChanged(std::u16string strWorld);
    void SetReadyState(int32_t iState);
    void OnPlayerReady(uint32_t hwndFrame);
    uint32_t FetchEntity(uint16_t atom, uint32_t hEntity);
    // Synchronous sends to the player; 0 without one.
    uint32_t SendToPlayer(uint32_t message, uint32_t wParam, uint32_t lParam);
    bool PostToPlayer(uint32_t message, uint32_t wParam, uint32_t lParam);

    IvxZemSite* m_pSite = nullptr;
    uint32_t m_hwndLocal = 0;
    uint32_t m_hwndGlobal = 0;
    uint32_t m_hwndFrame = 0;
    std::unique_ptr<CvxPlayerProcess> m_pProcess; // none until started, and again once stopped
    std::unique_ptr<CWorldSink> m_pWorld;
    std::map<uint32_t, std::unique_ptr<CEntitySink>> m_aEntities;
    std::unique_ptr<CvxControlLinkService> m_pLinks;
    uint32_t m_idNextEntity = 1;
    // The atoms of entity files posted with EntityFileReady, until the player reports the entity.
    std::map<uint32_t, uint16_t> m_aPathAtoms;
    bool m_bCannotLaunch = false;
    bool m_bInPlaceActive = false;
    SvxEntityPositionRecord m_entityPosition;
    CScriptPlayer m_scriptPlayer{*this};
    // Unlike the plug-in, the control sends its notices to the player and waits.
    CvxPageScript m_script{m_scriptPlayer, EvxPageNotices::kSent};
    std::u16string m_strWorld;
    SvxBarSettings m_bar;
    SvxBarSettings m_barCreated; // the defaults computed at creation, for persistence
    int32_t m_iReadyState = 1;
};

} // namespace Quillomere
