// Entities from the page: the player's bookkeeping of the page's entity requests and of the files fetched
// for them (one file serves every request for its URL), the entity messages' handlers and the activation
// reports.
//
// A request's handle is a 32-bit id from a table of ours, never a position in memory: every handle that
// comes in is looked up, and one that names no live request does nothing and answers 0. A file counts the
// live requests bound to it, so deleting the last of them while the file is still fetching releases the
// download at once. The player deletes only files it made itself or that lie in its own folders.
#pragma once

#include "Bus/bus.h"
#include "Protocol/protocol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>

namespace Quillomere
{

inline constexpr uint32_t kEntityUrlMax = 255;
inline constexpr uint32_t kEntityNameBytes = 64; // the entity record's name field, with its zero

// UnpackWorld's answers.
inline constexpr int32_t kUnpacked = 0;
inline constexpr int32_t kNotPacked = 1;
inline constexpr int32_t kPackedCorrupt = 2;

// What the entity handlers reach of the running world. Object numbers are those of the engine's index.
class IvxEntityWorld
{
public:
    virtual ~IvxEntityWorld() = default;
    // A packed world is unpacked into a new temporary file whose path replaces strPath (kUnpacked); a file
    // that is not packed is left (kNotPacked); kPackedCorrupt when it cannot be unpacked.
    virtual int32_t UnpackWorld(std::string& strPath) = 0;
    // Loads the entity file into the running world, hidden, with the handle in its entity record: the root
    // object's number, or 0 on failure.
    virtual int32_t LoadEntityFile(const std::string& strPath, uint32_t hEntity) = 0;
    // Removes a loaded entity and its descendants.
    virtual void UnloadEntity(int32_t iObject) = 0;

    virtual bool ObjectExists(int32_t iObject) const = 0;
    // The parent's number, or -1 at the root.
    virtual int32_t Parent(int32_t iObject) const = 0;
    virtual uint32_t StateWord(int32_t iObject) const = 0;
    virtual void SetStateWord(int32_t iObject, uint32_t uState) = 0;
    virtual uint16_t TriggerWord(int32_t iObject) const = 0;
    virtual void SetTriggerWord(int32_t iObject, uint16_t uWord) = 0;
    // The position relative to the parent.
    virtual std::array<int32_t, 3> Position(int32_t iObject) const = 0;
    virtual void SetPosition(int32_t iObject, const std::array<int32_t, 3>& a) = 0;
    // The three binary angles of the object's rotation record; false when it has none.
    virtual bool Rotation(int32_t iObject, std::array<uint16_t, 3>& a) const = 0;
    virtual void SetRotation(int32_t iObject, const std::array<uint16_t, 3>& a) = 0;

    // The object's own entity record (not an ancestor's).
    virtual bool HasEntityRecord(int32_t iObject) const = 0;
    virtual uint32_t EntityHandle(int32_t iObject) const = 0;
    // The name's bytes with its zero, at most kEntityNameBytes.
    virtual void SetEntityName(int32_t iObject, const std::string& strName) = 0;
    virtual void SetGesture(int32_t iObject, int32_t iGesture) = 0;

    // Whether a file lies in the player's own temporary or download folder.
    virtual bool IsPlayerFile(const std::string& strPath) const = 0;
    virtual void RemoveFile(const std::string& strPath) = 0;
};

// Where the entity messages' answers go: the adapter window, and the registered client when one is
// connected.
struct SvxEntityLinks
{
    std::function<uint32_t(uint32_t message, uint32_t wParam, uint32_t lParam)> sendToAdapter;
    std::function<bool(uint32_t message, uint32_t wParam, uint32_t lParam)> postToAdapter;
    std::function<uint32_t(uint32_t uKind, const uint8_t* pb, uint32_t cb)> copyToAdapter;
    // OnCreateEntityComplete and OnActivateEntity to the client (nothing when none is connected).
    std::function<void(uint32_t wParam, uint32_t lParam)> clientCreateComplete;
    std::function<void(uint32_t wParam, uint32_t lParam)> clientActivate;
    std::function<void(uint32_t uKind, const uint8_t* pb, uint32_t cb)> copyToClient;
};

enum class EvxRequestState : int32_t
{
    kFetchRequested = 0,
    kLoaded = 1,
    kFailed = 2,
    kWaiting = 3,
    kDeletedWhileFetching = 4,
};

enum class EvxEntityFileState : int32_t
{
    kFetching = 0,
    kAvailable = 1,
    kFailed = 2,
};

class CvxPageEntities
{
public:
    CvxPageEntities(IvxEntityWorld& world, IvxAtomTable& atoms, SvxEntityLinks links);
    ~CvxPageEntities();
    CvxPageEntities(const CvxPageEntities&) = delete;
    CvxPageEntities& operator=(const CvxPageEntities&) = delete;

    // The result of an entity message (CreateEntity .. DoEntityGesture, and WM_COPYDATA kind 2), or
    // nothing for messages that belong elsewhere.
    std::optional<uint32_t> Handle(uint32_t message, uint32_t wParam, uint32_t lParam,
                                   const SvxCopyData* pCopy);

    uint32_t CreateEntity(uint16_t atomUrl);
    void EntityFileReady(uint16_t atomFile, uint32_t hEntity);
    void EntityFetchFailed(uint32_t uCode, uint32_t hEntity);
    void DeleteEntity(uint32_t hEntity);
    uint32_t SetEntityShowState(uint32_t hEntity, bool fShown);
    uint32_t GetEntityShowState(uint32_t hEntity);
    uint32_t SetEntityPosition(const SvxEntityPositionRecord& r);
    uint32_t GetEntityPosition(uint32_t hEntity);
    uint32_t SetEntityName(uint32_t hEntity, uint16_t atomName);
    uint32_t DoEntityGesture(uint32_t hEntity, int32_t iGesture);

    // Once per frame with the object under the pointer and the report mask.
    void ReportEntityActivation(int32_t iObject, uint16_t uReportMask);
    // When the frame goes: fetches still running are released, fetched files the player owns deleted.
    void Close();

    // For inspection: the state and object of a request, the state and count of a URL's file.
    std::optional<EvxRequestState> RequestState(uint32_t hEntity) const;
    int32_t RequestObject(uint32_t hEntity) const;
    std::optional<EvxEntityFileState> FileState(const std::string& strUrl) const;
    int32_t FileCount(const std::string& strUrl) const;
    size_t RequestCount() const { return m_requests.size(); }
    size_t FileRecordCount() const { return m_files.size(); }

private:
    struct File
    {
        std::string strUrl;
        std::string strLocal;
        int32_t cRefs = 0; // live requests bound to it
        EvxEntityFileState eState = EvxEntityFileState::kFetching;
        uint32_t uDownload = 0;
        bool fUnpacked = false; // the local file is one the player made
    };
    struct Request
    {
        uint32_t hEntity = 0;
        int32_t iObject = -1;
        EvxRequestState eState = EvxRequestState::kFetchRequested;
        File* pFile = nullptr;
    };

    Request* Find(uint32_t hEntity);
    const Request* Find(uint32_t hEntity) const;
    // The root object of a loaded request with an entity record, or 0.
    int32_t EntityObject(uint32_t hEntity) const;
    uint32_t NewHandle();
    void Remove(uint32_t hEntity);
    void FreeFile(File* pFile);
    // Loads the file for the request and sends its completion.
    void Load(Request& r);
    void Complete(uint32_t uResult, uint32_t hEntity);
    const File* FileOf(const std::string& strUrl) const;
    void DeleteOwned(const std::string& strPath, bool fMade);

    IvxEntityWorld& m_world;
    IvxAtomTable& m_atoms;
    SvxEntityLinks m_links;
    std::list<Request> m_requests; // newest first
    std::list<File> m_files;       // newest first
    std::map<uint32_t, std::list<Request>::iterator> m_byHandle;
    uint32_t m_nextHandle = 1;
    bool m_fClosed = false;
};

} // namespace Quillomere
