// CvxAttrInline: the sub-world attribute, which reads the world a URL names in the background, waits for that
// world's own loads, merges it into its own world and hangs its scene below its entity.
#pragma once

#include "Attributes/attrpattern.h"
#include "Core/io/multiloader.h"
#include "Core/io/url.h"
#include "Core/io/urlloads.h"
#include "Core/model/poi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere
{

class CvxWorld;
struct SvxMergeJob;

// Sub-worlds nested deeper than this are not loaded (an error entry says so): a chain of files that include
// one another under ever new names ends here instead of without bound.
inline constexpr int32_t kMaxSubWorldDepth = 16;

// "Attributes/Inline/Standard" ("Inline"). Initialising it asks the loader for the URL's file once; on the
// loader thread the file is read into a world of its own, and once every load of that world has ended (its
// pictures and sub-worlds) the world is merged into this attribute's world and its "SCENE_ROOT" becomes the
// last child of the attribute's entity. Several attributes that name one file share one fetch; each merges
// a scene of its own (the first takes the world read, the others read the local file again). A file that
// includes itself, directly or through others, or nesting beyond kMaxSubWorldDepth, is refused with an entry
// in the core's error list.
//
// The world's pending-load count covers the load from the request until the merge (or the failure). Its one
// property, "URL", is set against the file the world came from and starts no load; every write takes a new
// change stamp, and IDs it does not have are ignored.
class CvxAttrInline : public TvxAttribute<CvxAttrInline>
{
public:
    static const SvxAttributeTable kTable;
    static constexpr std::array<SvxImplementorEntry, 0> kImplementors{};
    static constexpr int32_t kPropURL = 1;
    static constexpr bool kIgnoresUnboundIDs = true;

    explicit CvxAttrInline(CvxEntity* pEntity);
    // The URL text and base; not requested, with callbacks of its own.
    CvxAttrInline(const CvxAttrInline& src);
    CvxAttrInline& operator=(const CvxAttrInline&) = delete;
    // Gives the load up: no callback reaches the attribute afterwards, and a merge running on another thread
    // is waited for.
    ~CvxAttrInline() override;

    void Initialize() override;
    // The world is going: the load is given up as in the destructor.
    void ShutDown() override;

    const CvxURL& URL() const noexcept { return m_url; }
    bool fRequested() const noexcept { return m_fRequested.load(std::memory_order_acquire); }
    const std::string& RequestKey() const noexcept { return m_strKey; }

    // The loader's callbacks (on the loader thread).
    EvxFunctor OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld);
    EvxFunctor OnWorldReady(CvxWorld*& pWorld, int32_t& iState);

    static CvxMultiLoader<CvxAttrInline>& Loader();
    static CvxLoadBook& Book();

    // The URLs a world came from: its own and those of the worlds whose sub-worlds brought it in, nearest
    // first, ending with the file of the world read by other means when it is known; cLevels counts the
    // sub-world levels above the world.
    static std::vector<std::string> Origins(const CvxWorld* pWorld, int32_t& cLevels);

private:
    friend struct SvxMergeJob;
    friend struct TvxPropertyRows<CvxAttrInline>;
    using CvxFileReady = CvxFunctorMember<CvxAttrInline, SvxFileReady, CvxWorld*>;
    using CvxWorldReady = CvxFunctorMember<CvxAttrInline, CvxWorld*, int32_t>;

    // Reads the local file into a new world that records this attribute's world as the one that asked for
    // it; the new world is write-locked while it is read, so the loads it starts merge into it only after.
    // Null after a failure, which is reported.
    CvxWorld* ReadSubWorld(CvxURL& url, const CvxString& strCacheFile);
    // Moves the loaded world into this attribute's world and its scene below the entity, then gives back the
    // pending load.
    void Merge(CvxWorld& loaded, bool fLockWorld);
    // Out of the loader and its book (waiting for a callback on another thread).
    void LeaveLoader();
    // The load ended without a merge, from this attribute's own callback (or a request that failed): out of
    // the loader, the pending load given back, the registration cancelled last.
    void EndRequest();
    // Everything of the load given up because the attribute goes: loader, merge still to come, pending load.
    void GiveUp();

    CvxURL m_url;
    std::atomic<bool> m_fRequested{false};
    CvxURL m_urlRequest;
    std::string m_strKey;
    std::atomic<bool> m_fInLoader{false};
    // Set once the load is given up: a merge waiting for the world's lock stops waiting, since the thread
    // that gives the load up waits for the merge and may hold that lock.
    std::atomic<bool> m_fGivingUp{false};
    CvxPendingLoad m_pending;
    std::shared_ptr<SvxMergeJob> m_pJob;
    std::unique_ptr<CvxFileReady> m_pFileReady;
    std::unique_ptr<CvxWorldReady> m_pWorldReady;
};

} // namespace Quillomere
