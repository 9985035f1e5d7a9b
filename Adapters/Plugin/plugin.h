// The plug-in's records: one PluginInstance per embedding, one StreamRecord per browser stream, one
// EntityDownload per entity file the player asks for, and the adapter window that the player talks to.
#pragma once

#include "Plugin/npapi.h"
#include "Protocol/protocol.h"
#include "Protocol/viewshare.h"
#include "Shared/launch.h"
#include "Shared/pagescript.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace Quillomere
{

class CPluginWnd;
class CvxPluginLinkService;

class CPluginScriptPlayer;

struct PluginInstance
{

    NPStream* pWorldStream = nullptr;
    FILE* pWorldFile = nullptr;
    NPWindow* pWindow = nullptr;
    uint16_t uMode = 0;
    CvxPlayerProcess process;
    std::unique_ptr<CPluginWnd> pAdapterWindow;
    // What the player's link add-in reads and writes through the browser; made with the instance.
    std::unique_ptr<CvxPluginLinkService> pLinks;
    std::string strLinkBase;
    std::string strWorldPath;
    std::string strTempFolder;
    std::string strName;
    std::string strWorldUrl;
    bool fWorldComplete = false;
    SvxBarSettings bar;
    NPP npp = nullptr;
    // What page scripts call on this instance, through the adapter window to the player.
    std::unique_ptr<CPluginScriptPlayer> pScriptPlayer;
    std::unique_ptr<CvxPageScript> pScript;
};

// What a browser stream feeds.
enum class EvxStreamKind : int32_t
{
    World = 0,
    UrlRead = 1,
    Other = 2,
    Entity = 3
};

struct StreamRecord
{
    EvxStreamKind kind = EvxStreamKind::Other;
    bool fStop = false;
    PluginInstance* pInstance = nullptr;
    uint32_t idDownload = 0; // the entity download, by its id
    uint32_t hLink = 0;      // the link add-in's read stream, or its write stream, by its handle
};

struct EntityDownload
{
    std::string strName;
    NPStream* pStream = nullptr;
    bool fCancelled = false;
    uint32_t hEntity = 0;
    FILE* pFile = nullptr;
    std::string strTempPath;
    bool fBound = false;
    NPP npp = nullptr;
    uint32_t hwndFrame = 0;
};

// Posted to the player's frame when the plug-in window's parent changes, lParam the new parent; the player
// does not handle it.
inline constexpr uint32_t kPluginParentChanged = 0x410;
// The key code of the space bar.
inline constexpr uint32_t kSpaceKey = 32;

// A hook on one of the browser's windows, removed with the object. A window that a hook of the library
// already holds is left alone: the first object keeps it.
class CSubclassedWnd
{
public:
    CSubclassedWnd(NPWindowHooks* pHooks, uint32_t hwnd);
    virtual ~CSubclassedWnd();
    CSubclassedWnd(const CSubclassedWnd&) = delete;
    CSubclassedWnd& operator=(const CSubclassedWnd&) = delete;

    uint32_t Window() const { return m_hwnd; }
    bool Subclassed() const { return m_uCookie != 0; }

protected:
    // The message for the window; previous hands it to the window's own procedure.
    virtual uint32_t WindowProc(uint32_t message, uint32_t wParam, uint32_t lParam, NPPreviousProc previous,
                                void* pPrevious) = 0;
    NPWindowHooks* Hooks() const { return m_pHooks; }

private:
    static uint32_t Dispatch(void* pData, uint32_t message, uint32_t wParam, uint32_t lParam,
                             NPPreviousProc previous, void* pPrevious);

    NPWindowHooks* m_pHooks = nullptr;
    uint32_t m_hwnd = 0;
    uint32_t m_uCookie = 0;
};

// The rectangle of a window of the browser; empty when it has none.
NPRect32 BrowserWindowRect(NPWindowHooks* pHooks, uint32_t hwnd);
// The top-level window that holds the window: its parent chain followed to its end.
uint32_t BrowserTopLevel(NPWindowHooks* pHooks, uint32_t hwnd);

// The parent of the plug-in window: the space bar pressed there goes to the player as a key of its own
// instead of scrolling the page, and when the parent is sized the plug-in window is fitted inside it.
class CPluginParentWnd : public CSubclassedWnd
{
public:
    CPluginParentWnd(NPWindowHooks* pHooks, NPWindowSystem& ws, uint32_t hwndParent, uint32_t hwndPlugin);

    void SetFrame(uint32_t hwnd) { m_hwndFrame = hwnd; }

protected:
    uint32_t WindowProc(uint32_t message, uint32_t wParam, uint32_t lParam, NPPreviousProc previous,
                        void* pPrevious) override;

private:
    NPWindowSystem& m_ws;
    uint32_t m_hwndFrame = 0;
    uint32_t m_hwndPlugin = 0;
};

// The adapter window of an instance: a window on the browser's bus, published to other processes, whose
// handle goes to the player on its command line; it also hooks the browser's plug-in window to follow its
// size and its parent.
class CPluginWnd : public CSubclassedWnd
{
public:
    CPluginWnd(PluginInstance& instance, NPWindowSystem& ws, uint32_t hwndPlugin, int16_t iLevel);
    ~CPluginWnd() override;
    CPluginWnd(const CPluginWnd&) = delete;
    CPluginWnd& operator=(const CPluginWnd&) = delete;

    uint32_t Local() const { return m_hwndLocal; }
    uint32_t Global() const { return m_hwndGlobal; }
    uint32_t Frame() const { return m_hwndFrame; }
    void SetFrame(uint32_t hwnd);
    // A repeated window from the browser: below level 4 a new parent is hooked in place of the old one and
    // the player told; then the window is sized as for NPWM_SIZE.
    void WindowChanged();
    bool PlayerReady() const { return m_fPlayerReady; }
    void SetPlayerReady() { m_fPlayerReady = true; }
    bool PostToPlayer(uint32_t message, uint32_t wParam, uint32_t lParam);
    // The atom of an entity's file posted with EntityFileReady, deleted once the player reports the entity.
    void RememberPathAtom(uint32_t hEntity, uint16_t atom);
    // The last EntityPosition record the player sent; GetEntityPosition clears it around its send.
    const SvxEntityPositionRecord& EntityPosition() const { return m_entityPosition; }
    SvxEntityPositionRecord& EntityPositionReply() { return m_entityPosition; }
    NPWindowSystem& WindowSystem() const { return m_ws; }

protected:
    uint32_t WindowProc(uint32_t message, uint32_t wParam, uint32_t lParam, NPPreviousProc previous,
                        void* pPrevious) override;

private:
    uint32_t Handle(const SvxMessage& msg, const SvxCopyData* pCopy);
    uint32_t FetchEntity(uint16_t atom, uint32_t hEntity);
    void OnSize();
    // Copies the player's latest view into the window's pixels.
    void ShowPlayerView();

    PluginInstance& m_instance;
    NPWindowSystem& m_ws;
    int16_t m_iLevel = 4;
    std::unique_ptr<CPluginParentWnd> m_pParent;
    uint32_t m_hwndLocal = 0;
    uint32_t m_hwndGlobal = 0;
    uint32_t m_hwndFrame = 0;
    bool m_fPlayerReady = false;
    bool m_fBeforeFirstFrame = false;
    SvxEntityPositionRecord m_entityPosition;
    // The atoms of temporary paths posted with EntityFileReady, by entity, until the player reports it.
    std::map<uint32_t, uint16_t> m_aPathAtoms;
    CvxViewShare m_viewShare;
    SvxSharedView m_view;
};

// How page scripts reach the player of an instance: its adapter window's frame, over the bus between
// processes. Without an adapter window or a frame there is no player.
class CPluginScriptPlayer final : public IvxPagePlayer
{
public:
    CPluginScriptPlayer(PluginInstance& instance, IvxAtomTable& atoms) : m_instance(instance), m_atoms(atoms)
    {
    }
    uint32_t Frame() const override;
    uint32_t Send(uint32_t message, uint32_t wParam, uint32_t lParam) override;
    bool Post(uint32_t message, uint32_t wParam, uint32_t lParam) override;
    uint32_t SendCopyData(uint32_t uKind, const uint8_t* pb, uint32_t cb) override;
    IvxAtomTable& Atoms() override { return m_atoms; }
    SvxEntityPositionRecord& EntityPositionReply() override;

private:
    PluginInstance& m_instance;
    IvxAtomTable& m_atoms;
    SvxEntityPositionRecord m_noReply; // the record while there is no adapter window
};

// The entity downloads of the library, by id: the player holds only the id, which is looked up and refused
// when unknown.
class CvxDownloadTable
{
public:
    uint32_t Add(std::unique_ptr<EntityDownload> p);
    EntityDownload* Find(uint32_t id) const;
    // The unbound download of that file name (case-insensitive), the first made; 0 when none.
    uint32_t FindUnbound(const std::string& strName) const;
    void Remove(uint32_t id);
    // Closes and deletes the files of every download of the instance.
    void RemoveInstance(NPP npp);

private:
    std::map<uint32_t, std::unique_ptr<EntityDownload>> m_map;
    uint32_t m_idNext = 1;
};

// A temporary file in the folder (a private one made for the process when empty), ending in the extension;
// the open file, or null.
FILE* CreateTempFile(const std::string& strFolder, const std::string& strExtension, std::string& strPath);

} // namespace Quillomere
