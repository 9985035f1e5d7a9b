// The plug-in's answers to the player's link add-in: links followed in the browser, URLs read through the
// browser's streams into a ring of at most 32768 bytes each, streams written to the browser, and what the
// add-in may ask about the browser.
#pragma once

#include "Plugin/npapi.h"

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{

class IvxAtomTable;
struct StreamRecord;

inline constexpr uint32_t kReadRingMax = 32768;

// One URL the add-in reads.
struct UrlReadStream
{
    uint32_t hStream = 0; // the handle the add-in was given
    std::string strUrl;
    NPStream* pBrowserStream = nullptr;
    bool fFinished = false;
    std::vector<uint8_t> ring; // empty once released
    uint32_t iRead = 0, iWrite = 0, cBuffered = 0, cbRing = 0;
    int32_t iState = 0; // 0, or -2 when the transfer failed
    bool fClosed = false;
    bool fBound = false;
};

class CvxPluginLinkService
{
public:
    // The browser's table is read at every call (it may be null); iLevel is the plug-in interface level.
    CvxPluginLinkService(NPP npp, IvxAtomTable& atoms, NPNetscapeFuncs* const& pBrowser,
                         const int16_t& iLevel);
    ~CvxPluginLinkService();
    CvxPluginLinkService(const CvxPluginLinkService&) = delete;
    CvxPluginLinkService& operator=(const CvxPluginLinkService&) = delete;

    // The answer to a request of the add-in, or nothing when the message is not one.
    std::optional<uint32_t> Request(uint32_t message, uint32_t wParam, uint32_t lParam,
                                    const std::string& strLinkBase);

    // A new browser stream: true when it feeds a read stream (the record is then of kind 1). A stream whose
    // read stream was closed before it came is refused: the record is stopped, and with bDestroy set the
    // caller destroys the browser stream (after letting go of the record).
    bool BindStream(NPStream* pStream, StreamRecord& rec, bool& bDestroy);
    int32_t WriteReady(const StreamRecord& rec) const;
    int32_t Write(const StreamRecord& rec, int32_t len, const void* pb);
    // The browser stream of a kind 1 record, or a write stream of ours, ended.
    void EndStream(const StreamRecord& rec, NPReason reason);

    // What a test looks at.
    const UrlReadStream* Find(uint32_t hStream) const;
    size_t ReadStreamCount() const { return m_aReads.size(); }

private:
    uint32_t Navigate(uint32_t lParam, const std::string& strLinkBase);
    uint32_t Open(uint16_t atomUrl, uint16_t atomTarget);
    int32_t Close(uint32_t hStream);
    int32_t Read(uint32_t lParam);
    int32_t Poll(uint32_t hStream);
    int32_t Query(uint32_t uCode) const;
    uint32_t OpenWrite(uint16_t atomType, uint16_t atomTarget);
    int32_t CloseWrite(uint32_t hStream);
    int32_t WriteBytes(uint32_t hStream, const void* pb, int32_t cb);

    UrlReadStream* FindOpen(uint32_t hStream);
    void Remove(uint32_t hStream);
    static void Release(UrlReadStream& s);
    // Reads an atom of at most cchMax characters; atom 0 gives the empty text.
    bool AtomText(uint16_t atom, size_t cchMax, std::string& str) const;

    NPP m_npp;
    IvxAtomTable& m_atoms;
    NPNetscapeFuncs* const& m_pBrowser;
    const int16_t& m_iLevel;
    std::list<UrlReadStream> m_aReads; // in creation order
    std::map<uint32_t, NPStream*> m_aWrites;
};

} // namespace Quillomere
