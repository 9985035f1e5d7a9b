/*
 * Finds a bitmap among the given resources and copies it into one new block of the engine arena,
 * with header, colour table and pixels together. Sizes come from the header, or are worked out
 * where it leaves them zero. They are checked against the resource's length before the block is
 * allocated, and every failure returns kNullAddr.
 */
#include "Dialogs/bitmaps.h"

#include "Engine/bytes.h"

#include <cstring>

namespace Quillomere
{

EAddr LoadBitmapResource(EngineArena& arena, std::span<const BitmapResource> resources,
                         const std::string& strName, int32_t iNumber)
{
    const BitmapResource* pFound = nullptr;
    // The search does not stop at a match, so the last one wins. Number 0 and an empty name match
    // nothing.
    for (const BitmapResource& r : resources)
        if ((iNumber != 0 && r.iNumber == iNumber) || (!strName.empty() && r.pszName && strName == r.pszName))
            pFound = &r;
    if (!pFound || pFound->ab.size() < 40)
        return kNullAddr;
    const uint8_t* pb = pFound->ab.data();
    uint64_t cbHeader = LoadU32(pb);
    int64_t cx = LoadI32(pb + 4), cy = LoadI32(pb + 8);
    uint32_t cBits = LoadU16(pb + 14);
    uint64_t cbImage = LoadU32(pb + 20);
    uint64_t cColours = LoadU32(pb + 32);
    if (cbHeader < 40 || cBits == 0 || cBits > 32 || cColours > 256)
        return kNullAddr;
    if (cColours == 0 && cBits <= 8)
        cColours = 1u << cBits;
    if (cbImage == 0)
    {
        uint64_t w = static_cast<uint64_t>(cx < 0 ? -cx : cx), h = static_cast<uint64_t>(cy < 0 ? -cy : cy);
        // Rows are padded to 4 bytes: 10 pixels of 24 bits make 240 bits, hence 32 bytes.
        cbImage = (cBits * w + 31) / 32 * 4 * h;
    }
    uint64_t cbTotal = cbHeader + 4 * cColours + cbImage;
    if (cbTotal > pFound->ab.size() || cbTotal > 0x7FFFFEFF)
        return kNullAddr;
    EAddr block = EngineAlloc(arena, static_cast<uint32_t>(cbTotal));
    uint8_t* pbBlock = block ? arena.Span(block, static_cast<uint32_t>(cbTotal)) : nullptr;
    if (!pbBlock)
        return kNullAddr;
    std::memcpy(pbBlock, pb, static_cast<size_t>(cbTotal));
    if (LoadU32(pb + 20) == 0)
        StoreU32(pbBlock + 20, static_cast<uint32_t>(cbImage));
    if (LoadU32(pb + 32) == 0 && cBits <= 8)
        StoreU32(pbBlock + 32, static_cast<uint32_t>(cColours));
    return block;
}

} // namespace Quillomere
