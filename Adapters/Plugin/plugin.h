// The plug-in's records: one PluginInstance per embedding, one StreamRecord per browser stream, one
// EntityDownload per entity file the player asks for, and the adapter window that the player talks to.
#pragma once

#include "Plugin/npapi.h"
#include "Protocol/protocol.h"
#include "Shared/launch.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace Quillomere
{

class CPluginWnd;
class CvxPluginLinkService;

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

// The adapter window of an instance: a window on the browser's bus, published to other processes, whose
// handle goes to the player on its command line.
class CPluginWnd
{
public:
    CPluginWnd(PluginInstance& instance, NPWindowSystem& ws);
    ~CPluginWnd();
    CPluginWnd(const CPluginWnd&) = delete;
    CPluginWnd& operator=(const CPluginWnd&) = delete;

    uint32_t Local() const { return m_hwndLocal; }
    uint32_t Global() const { return m_hwndGlobal; }
    uint32_t Frame() const { return m_hwndFrame; }
    void SetFrame(uint32_t hwnd) { m_hwndFrame = hwnd; }
    bool PlayerReady() const { return m_fPlayerReady; }
    void SetPlayerReady() { m_fPlayerReady = true; }
    bool PostToPlayer(uint32_t message, uint32_t wParam, uint32_t lParam);
    // The atom of an entity's file posted with EntityFileReady, deleted once the player reports the entity.
    void RememberPathAtom(uint32_t hEntity, uint16_t atom);
    // The last EntityPosition record the player sent.
    const SvxEntityPositionRecord& EntityPosition() const { return m_entityPosition; }

private:
    uint32_t Handle(const SvxMessage& msg, const SvxCopyData* pCopy);
    uint32_t FetchEntity(uint16_t atom, uint32_t hEntity);

    PluginInstance& m_instance;
    NPWindowSystem& m_ws;
    uint32_t m_hwndLocal = 0;
    uint32_t m_hwndGlobal = 0;
    uint32_t m_hwndFrame = 0;
    bool m_fPlayerReady = false;
    bool m_fBeforeFirstFrame = false;
    SvxEntityPositionRecord m_entityPosition;
    // The atoms of temporary paths posted with EntityFileReady, by entity, until the player reports it.
    std::map<uint32_t, uint16_t> m_aPathAtoms;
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
