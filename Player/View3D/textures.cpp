// Texture records: the texture list of the object being drawn (its own, else its shape's) with its remap
// table, and the record written before the polygon record of each textured facet.
#include "View3D/view3d.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/shapes.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{
constexpr int32_t kSubTextures = 26;
constexpr int32_t kSubRemap = 28;
constexpr int16_t kChunkTextures = 9;
constexpr int16_t kChunkRemap = 10;
constexpr uint32_t kTextureEntry = 26;
constexpr int32_t kTextureDetailLimit = 4;
constexpr int32_t kTextureLevelLimit = 3;
constexpr uint8_t kTextureFlag = 0x10;
// The record's body before the drawn polygon's vertices: image size and pointer, the four texture words,
// the level, three vertices, the view scales and two bytes.
constexpr uint32_t kTextureBody = 42;
constexpr uint32_t kMaxChunks = 16;
} // namespace

EAddr ViewPipeline::ShapeChunk(int32_t iShape, int16_t type, bool bLast) const
{
    // The shape's chunks follow its point list until the next shape's point list (type 0) or the end.
    EAddr found = kNullAddr;
    EAddr at = ShapePoints(m_state, iShape);
    for (uint32_t i = 0; at && i < kMaxChunks; ++i)
    {
        const uint8_t* pb = m_state.arena.Span(at, 4);
        if (!pb)
            break;
        int16_t t = LoadI16(pb);
        uint16_t cb = LoadU16(pb + 2);
        if (t < 0 || cb < 4 || (i > 0 && t == 0))
            break;
        if (t == type)
        {
            found = at;
            if (!bLast)
                break;
        }
        at += cb;
    }
    return found;
}

void ViewPipeline::ChooseTextures(EAddr object, int32_t iShape)
{
    m_pTextures = m_pRemap = nullptr;
    m_cTextures = m_cRemap = 0;
    m_iDetailSetting =
        static_cast<int8_t>(m_state.arena.Host(m_state.cells.display)[DisplayCell::kDetailSetting]);
    if (m_iDetailSetting >= kTextureDetailLimit)
        return;
    uint16_t uNumber = LoadU16(Head(object) + ObjectHead::kNumber);
    // A list with its u16 count at 4 and entries from 6, as far as its chunk holds them.
    auto list = [&](EAddr chunk, uint32_t cbEntry, const uint8_t*& pEntries, uint32_t& cEntries)
    {
        const uint8_t* pb = chunk ? m_state.arena.Span(chunk, 6) : nullptr;
        uint32_t cb = pb ? LoadU16(pb + 2) : 0;
        if (!pb || cb < 6 || !(pb = m_state.arena.Span(chunk, cb)))
            return false;
        pEntries = pb + 6;
        cEntries = std::min<uint32_t>(LoadU16(pb + 4), (cb - 6) / cbEntry);
        return true;
    };
    if (list(m_state.SubRecord(uNumber, kSubTextures), kTextureEntry, m_pTextures, m_cTextures))
        list(m_state.SubRecord(uNumber, kSubRemap), 2, m_pRemap, m_cRemap);
    else if (list(ShapeChunk(iShape, kChunkTextures, false), kTextureEntry, m_pTextures, m_cTextures))
        list(ShapeChunk(iShape, kChunkRemap, false), 2, m_pRemap, m_cRemap);
    if (m_cTextures == 0)
        m_pTextures = nullptr;
}

bool ViewPipeline::EmitTextureRecord(uint16_t c, uint8_t flags, uint8_t shade, const uint16_t* aIdx,
                                     uint32_t n)
{
    const uint8_t* pbEntry = nullptr;
    for (uint32_t i = 0; i < m_cTextures && !pbEntry; ++i)
        if (LoadI16(m_pTextures + kTextureEntry * i) == static_cast<int16_t>(c))
            pbEntry = m_pTextures + kTextureEntry * i;
    if (!pbEntry)
        return false;
    int32_t iImage = LoadI16(pbEntry + 2);
    int32_t iLevel = LoadI16(pbEntry + 12) + m_iDetailSetting;
    if (iImage == 0 || iLevel > kTextureLevelLimit)
        return false;
    // Negative numbers name the display's second image table, which this engine does not have.
    if (iImage < 0)
        return false;
    if (m_pRemap)
    {
        if (static_cast<uint32_t>(iImage) >= m_cRemap)
            return false;
        iImage = LoadI16(m_pRemap + 2 * iImage);
        if (iImage < 0)
            return false;
    }
    if (static_cast<uint32_t>(iImage) >= m_state.views.cImages || m_state.views.imageTable == kNullAddr)
        return false;
    const uint8_t* pbImage = m_state.arena.Span(
        m_state.views.imageTable + kImageEntryLength * static_cast<uint32_t>(iImage), kImageEntryLength);
    if (!pbImage)
        return false;
    const uint32_t V = std::max<int16_t>(m_state.views.iVertexSize, 4);
    const uint32_t cUnits = (kTextureBody + 6 * n + V - 1) / V;
    uint8_t* pb = Room(6 + V * cUnits);
    if (!pb)
        return false;
    std::memset(pb, 0, 6 + V * cUnits);
    StoreU16(pb, c);
    pb[2] = flags | kTextureFlag;
    pb[3] = shade;
    StoreU16(pb + 4, static_cast<uint16_t>(cUnits));
    StoreU16(pb + 6, LoadU16(pbImage + 4));
    StoreU16(pb + 8, LoadU16(pbImage + 6));
    StoreU32(pb + 10, LoadU32(pbImage + 18));
    std::memcpy(pb + 14, pbEntry + 4, 8);
    StoreI16(pb + 22, static_cast<int16_t>(iLevel));
    auto vertex = [&](uint8_t* pbV, uint16_t i)
    {
        const TransformedVertex& v = m_aVertices[i];
        StoreI16(pbV, v.x);
        StoreI16(pbV + 2, v.y);
        StoreI16(pbV + 4, v.depth);
    };
    for (uint32_t i = 0; i < 3; ++i)
        vertex(pb + 24 + 6 * i, aIdx[i]);
    const uint8_t* pbWindow = m_state.arena.Host(m_state.cells.window);
    StoreU16(pb + 42, LoadU16(pbWindow + WindowField::kViewScaleX));
    StoreU16(pb + 44, LoadU16(pbWindow + WindowField::kViewScaleY));
    for (uint32_t i = 0; i < n; ++i)
        vertex(pb + 6 + kTextureBody + 6 * i, aIdx[i]);
    return true;
}

} // namespace Quillomere
