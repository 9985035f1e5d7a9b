// CvxAttrColorMapInline: a packed RGBA colour map whose picture is loaded in the background from the file a
// URL names, through the module's multi-loader and the image readers.
#pragma once

#include "Attributes/colourmaps.h"
#include "Core/io/multiloader.h"
#include "Core/io/url.h"
#include "Core/io/urlloads.h"
#include "Core/model/poi.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Quillomere
{

class CvxWorld;

// "Attributes/ColorMap/Inline" ("ColorMapInline"). Initialising it asks the loader for the URL's file; on the
// loader thread the picture is read into a world of its own, and the pixels of that world's first image are
// copied here as packed RGBA, whatever colour map the reader made. Scene files keep only the URL.
//
// Load state: 0 nothing asked for, 1 asked for, 2 pixels copied. Only state 0 starts a load. The world's
// pending-load count covers the load from the request to its end, however it ends.
class CvxAttrColorMapInline : public CvxAttrColorMapPackedRGBA8
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    static constexpr int32_t kPropInlineData = 3;
    static constexpr int32_t kPropURL = 4;
    static constexpr int32_t kPropInlineModulated = 5;

    static inline int32_t m_Type = 0;
    static int32_t TypeID() noexcept { return m_Type; }
    // The description, its seven properties and the read interface's implementor entry / their removal.
    static void RegisterDescription(CvxModule* pModule = CvxModuleAttributes::pSingleton());
    static void RemoveDescription();
    static CvxAttribute* Create(CvxEntity* pEntity);

    explicit CvxAttrColorMapInline(CvxEntity* pEntity);
    // The picture, the URL text and base; load state 0 and callbacks of its own, so it loads again.
    CvxAttrColorMapInline(const CvxAttrColorMapInline& src);
    CvxAttrColorMapInline& operator=(const CvxAttrColorMapInline&) = delete;
    // Cancels the registration (waiting for a callback running on another thread) and gives back a pending
    // load it still holds.
    ~CvxAttrColorMapInline() override;

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override;
    void Initialize() override;
    // The world is going: the load is given up, so that no callback reaches the attribute afterwards.
    void ShutDown() override;
    // Through this class's own rows (the packed map's IDs mean other properties), except "Data".
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    // Written by hand: only the picture's values take a change stamp, and a new URL starts a load instead.
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    const CvxURL& URL() const noexcept { return m_url; }
    int32_t LoadState() const noexcept { return m_iLoadState.load(std::memory_order_acquire); }
    // The loader's key for this attribute's request (empty before it asked).
    const std::string& RequestKey() const noexcept { return m_request.Key(); }

    // The callbacks the loader makes (on the loader thread, or at once inside the request for a file loaded
    // before).
    EvxFunctor OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld);
    EvxFunctor CopyImage(CvxWorld*& pWorld, int32_t& iState);
    // Takes the source's size, modulation and pixels; 0 when the source is empty (nothing changes then). The
    // world's write lock is taken unless the caller holds the world already.
    int32_t CopyPixels(CvxImageDataInterface& source, bool fLockWorld);

    // The module's loader and book for this class, and the lock that lets one picture be read at a time.
    static CvxMultiLoader<CvxAttrColorMapInline>& Loader();
    static CvxLoadBook& Book();

private:
    friend struct TvxPropertyRows<CvxAttrColorMapInline>;
    using CvxFileReady = CvxFunctorMember<CvxAttrColorMapInline, SvxFileReady, CvxWorld*>;
    using CvxWorldReady = CvxFunctorMember<CvxAttrColorMapInline, CvxWorld*, int32_t>;

    // The first image of the world ("IMAGE_ROOT"'s first child), or null.
    static CvxEntity* ImageEntity(CvxWorld& world);
    // Copies from the first colour map of the image entity that any read-interface implementor serves.
    bool CopyFromImage(CvxEntity& image, bool fLockWorld);
    // Reads the picture file into a new world under the image-reading lock; null after a failure, which is
    // reported.
    static CvxWorld* ReadPicture(CvxURL& url, const CvxString& strCacheFile);

    std::atomic<int32_t> m_iLoadState{0};
    // Set while the load is being given up (the attribute goes): a callback waiting for the world's lock
    // stops waiting, since the thread that gives the load up waits for the callback and may hold that lock.
    std::atomic<bool> m_fWithdrawing{false};
    CvxURL m_url;
    TvxURLRequest<CvxAttrColorMapInline> m_request;
    std::unique_ptr<CvxFileReady> m_pFileReady;
    std::unique_ptr<CvxWorldReady> m_pWorldReady;
};

} // namespace Quillomere
