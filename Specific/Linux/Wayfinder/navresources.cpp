// The module's resource table: its bitmaps, strings, icon and clip.
#include "Wayfinder/navresources.h"

#include "Wayfinder/navpictures.h"

#include <algorithm>

namespace Quillomere
{
namespace
{

struct SvxStringResource
{
    uint16_t wId;
    std::u16string_view str;
};

// Sorted by id.
constexpr SvxStringResource kStrings[] = {
    {1, u"Quillomere Tembrax Wayfinder Control"},
    {2, u"Quillomere Tembrax Wayfinder Property Page"},
    {200, u"General"},
    {202, u"Visit the Quillomere web site"},
    {209, u"Display options bar"},
    {210, u"Show/Hide options bar"},
    {211, u"Display the menu"},
    {212, u"Reset the world"},
    {213, u"Level the world"},
    {214, u"Go to object"},
    {215, u"Select the next viewpoint"},
    {216, u"Select the previous viewpoint"},
    {217, u"List of available viewpoints"},
    {221, u"Click and drag to move"},
    {223, u"Change to walk navigation mode"},
    {224, u"Change to fly navigation mode"},
    {225, u"Change to examine mode"},
};

class CvxModuleResources : public CvxResourceTable
{
public:
    std::span<const uint8_t> Bitmap(uint16_t wId) const override
    {
        const std::span<const SvxNavBitmapResource> a = NavBitmapResources();
        const auto it = std::lower_bound(a.begin(), a.end(), wId,
                                         [](const SvxNavBitmapResource& r, uint16_t w) { return r.wId < w; });
        return it != a.end() && it->wId == wId ? it->abBytes : std::span<const uint8_t>();
    }

    std::u16string_view String(uint16_t wId) const override
    {
        const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), wId,
                                         [](const SvxStringResource& r, uint16_t w) { return r.wId < w; });
        return it != std::end(kStrings) && it->wId == wId ? it->str : std::u16string_view();
    }

    CvxCanvas Picture(uint16_t wId) const override
    {
        return wId == kNavIcon ? NavIconPicture() : CvxCanvas();
    }
    int32_t cClipFrames(uint16_t wId) const override { return wId == kNavHelpClip ? kcNavHelpClipFrames : 0; }
    CvxCanvas ClipFrame(uint16_t wId, int32_t i) const override
    {
        return wId == kNavHelpClip ? NavHelpClipFrame(i) : CvxCanvas();
    }
};

const CvxModuleResources kModuleResources;
const CvxResourceTable* g_pResources = &kModuleResources;

} // namespace

const CvxResourceTable& NavModuleResources() noexcept
{
    return kModuleResources;
}

const CvxResourceTable& NavResources() noexcept
{
    return *g_pResources;
}

const CvxResourceTable* SetNavResources(const CvxResourceTable* pTable) noexcept
{
    const CvxResourceTable* pBefore = g_pResources;
    g_pResources = pTable ? pTable : &kModuleResources;
    return pBefore;
}

} // namespace Quillomere
