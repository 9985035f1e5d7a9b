// Object labels (a sprite and a text placed at the centre of the object's drawn polygons and kept inside the
// window) and the wire boxes of the editing aids, drawn as a built-in shape of twelve lines through the
// facet path.
#include "View3D/depthsort.h"
#include "View3D/view3d.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/drivers.h"
#include "Engine/shapes.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{
// Adds to the display list what an object shows besides its facets. A label takes two stages:
// PrepareLabel measures the polygon records already written and leaves finished commands in
// m_abLabel, with their size in m_cbLabel, and AppendLabel later copies them into the list and
// fills in the text's address. Boxes are written at once: EmitEditorBoxes picks them from the
// engine flags and the object's records, and EmitShapeBox draws each by borrowing the pipeline's
// position, rotation frames and vertex arrays. The label must therefore be prepared before the
// boxes, and the boxes must follow the object's own facets.
constexpr int32_t kSubLabel = 18;
constexpr int32_t kSubCollisionBoxes = 20;
constexpr int32_t kSubRemap = 28;
constexpr uint32_t kLabelLength = 22;
constexpr uint32_t kCollisionCube = 48;
constexpr uint32_t kLabelTextLimit = 255;
constexpr uint32_t kSpriteCommandLength = 26;
// The text's characters start right behind the head, whose last byte is at offset 20.
constexpr uint32_t kTextHead = 21;
constexpr uint8_t kRunModeEditing = 0x20;
constexpr uint8_t kRunModeEditingOnce = 0x30;

constexpr uint32_t kEngineFlagObjectBoxes = 0x800;
constexpr uint32_t kEngineFlagBounds = 0x1000;
constexpr uint32_t kEngineFlagCollision = 0x2000;
constexpr uint32_t kEngineFlagLinkTarget = 0x800000;
constexpr uint32_t kObjectBoundsTurned = 0x800000u;
constexpr uint32_t kObjectNoCollisionBox = 0x40000000u;

// The wire box's twelve edges between corners (corner index bit 4 = x, bit 2 = y, bit 1 = z).
constexpr uint16_t kWireEdges[12][2] = {{3, 2}, {3, 1}, {1, 5}, {5, 7}, {7, 3}, {7, 6},
                                        {5, 4}, {1, 0}, {2, 0}, {2, 6}, {0, 4}, {6, 4}};

} // namespace

// The label is measured before the boxes go out, so that box edges, which pass through the facet
// path too, cannot widen the bounds it is centred on.
void ViewPipeline::EmitLabelAndBoxes(EAddr object, EAddr node, bool bNormal, int iHidden)
{
    (void)node;
    // Drops what an earlier object left, so an object that is not normal, or has no usable label,
    // ends with a size of 0.
    m_cbLabel = 0;
    if (bNormal)
        PrepareLabel(object);
    EmitEditorBoxes(object, iHidden);
}

// Builds the label's commands in m_abLabel without touching the display list. Every early return
// leaves m_cbLabel at the 0 set by the caller, which means no label.
void ViewPipeline::PrepareLabel(EAddr object)
{
    const uint16_t uNumber = LoadU16(Head(object) + ObjectHead::kNumber);
    EAddr rec = m_state.SubRecord(uNumber, kSubLabel);
    // The record is read up to its byte 21, so one that states a shorter length is ignored as a
    // whole.
    const uint8_t* pb = rec ? m_state.arena.Span(rec, kLabelLength) : nullptr;
    if (!pb || LoadU16(pb + 2) < kLabelLength)
        return;
    int32_t iSprite = LoadI16(pb + 8);
    EAddr remap = m_state.SubRecord(uNumber, kSubRemap);
    const uint8_t* pbRemap = remap ? m_state.arena.Span(remap, 6) : nullptr;
    if (pbRemap && iSprite >= 0)
    {
        // The entry count is cut to what the record's length can hold: a length of 14 leaves room
        // for (14 - 6) / 2 = 4 entries even if the count says 10. With a length below 6 the
        // subtraction wraps, and the next line rejects the record before the count is used.
        uint32_t cRemap = std::min<uint32_t>(LoadU16(pbRemap + 4), (LoadU16(pbRemap + 2) - 6u) / 2);
        pbRemap = LoadU16(pbRemap + 2) >= 6 ? m_state.arena.Span(remap, 6 + 2 * cRemap) : nullptr;
        if (pbRemap && static_cast<uint32_t>(iSprite) < cRemap)
            iSprite = LoadI16(pbRemap + 6 + 2 * iSprite);
    }
    const uint8_t* pbImage = nullptr;
    // Image 0 and negative numbers mean no sprite, and the number must lie within the image table
    // because it becomes an address.
    if (iSprite > 0 && static_cast<uint32_t>(iSprite) < m_state.views.cImages)
        pbImage = m_state.arena.Span(
            m_state.views.imageTable + kImageEntryLength * static_cast<uint32_t>(iSprite), kImageEntryLength);
    std::string strText;
    // Each byte is checked on its own, so a text without a terminator ends at the edge of the
    // arena or after 255 characters.
    if (EAddr text = LoadU32(pb + 14))
        for (uint32_t i = 0; i < kLabelTextLimit; ++i)
        {
            const uint8_t* pbC = m_state.arena.Span(text + i, 1);
            if (!pbC || *pbC == 0)
                break;
            strText += static_cast<char>(*pbC);
        }
    if (!pbImage && LoadU32(pb + 14) == 0)
        return;

    // The centre of the bounds of the first run's polygons.
    const uint32_t V = std::max<int16_t>(m_state.views.iVertexSize, 4);
    // The run has a 6-byte head, then records of a 6-byte head and n vertices of V bytes, with x
    // and y in a vertex's first four bytes. With V = 4 a triangle takes 18 bytes, so records start
    // at 6, 24 and so on. Both loops also stop at the write position.
    const uint8_t* pbRun = m_state.arena.Host(m_run);
    int32_t xMin = INT32_MAX, xMax = INT32_MIN, yMin = INT32_MAX, yMax = INT32_MIN;
    uint32_t off = 6;
    for (uint32_t r = 0; r < m_cRunRecords && m_run + off + 6 <= m_write; ++r)
    {
        uint32_t n = LoadU16(pbRun + off + 4) & 0x7FFF;
        bool bTexture = pbRun[off + 2] & 0x10;
        for (uint32_t i = 0; !bTexture && i < n && m_run + off + 6 + V * (i + 1) <= m_write; ++i)
        {
            int32_t x = LoadI16(pbRun + off + 6 + V * i), y = LoadI16(pbRun + off + 8 + V * i);
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            yMin = std::min(yMin, y);
            yMax = std::max(yMax, y);
        }
        // Texture records add nothing to the bounds but still have to be stepped over to reach the
        // next record.
        off += 6 + V * n;
    }
    // xMax keeps its start value when no vertex was counted. Polygons that end at or left of
    // column 0 get no label either.
    if (xMax == INT32_MIN || xMax <= 0)
        return;
    // The added 1 rounds a half upwards: bounds of 10 and 15 give 26 >> 1 = 13.
    const int32_t cx = (xMin + 1 + xMax) >> 1, cy = (yMin + 1 + yMax) >> 1;

    m_abLabel.clear();
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    // Grows the rectangle that encloses sprite and text together, so that both can later be moved
    // as one.
    auto join = [&](int32_t x, int32_t y, int32_t w, int32_t h)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + w);
        bottom = std::max(bottom, y + h);
    };
    // An image wider than twice m_sx or higher than twice m_sy is left out, while the text can
    // still appear.
    if (pbImage && LoadU16(pbImage + 4) <= 2 * m_sx && LoadU16(pbImage + 6) <= 2 * m_sy)
    {
        uint8_t c[kSpriteCommandLength] = {};
        int32_t x = cx + LoadI16(pb + 4), y = cy + LoadI16(pb + 6);
        StoreU16(c, kCommandImage);
        StoreU16(c + 2, kSpriteCommandLength);
        StoreI16(c + 4, static_cast<int16_t>(x));
        StoreI16(c + 6, static_cast<int16_t>(y));
        for (int i = 0; i < 4; ++i)
            StoreU16(c + 8 + 2 * i, LoadU16(pbImage + 4 + 2 * i));
        StoreU16(c + 16, 2);
        StoreU32(c + 18, 0);
        StoreU32(c + 22, LoadU32(pbImage + 18));
        m_abLabel.insert(m_abLabel.end(), c, c + sizeof c);
        // The words at 8 and 10 of the image entry are the offset from the image's corner to its
        // anchor, so the covered area begins that far before the position.
        join(x - LoadI16(pbImage + 8), y - LoadI16(pbImage + 10), LoadU16(pbImage + 4), LoadU16(pbImage + 6));
    }
    if (LoadU32(pb + 14) != 0)
    {
        uint8_t c[kTextHead] = {};
        int32_t x = cx + LoadI16(pb + 10), y = cy + LoadI16(pb + 12);
        StoreU16(c, kCommandText);
        // The length counts the head, the characters and the closing zero: "abc" gives 21 + 3 + 1
        // = 25.
        StoreU16(c + 2, static_cast<uint16_t>(kTextHead + strText.size() + 1));
        StoreI16(c + 4, static_cast<int16_t>(x));
        StoreI16(c + 6, static_cast<int16_t>(y));
        StoreU16(c + 8, 0);
        StoreU16(c + 10, 1);
        StoreI16(c + 12, -1);
        c[14] = pb[20];
        c[15] = pb[21];
        // The text copy's address (offset 16) is known once the command is in the list.
        c[20] = 2;
        m_abLabel.insert(m_abLabel.end(), c, c + sizeof c);
        m_abLabel.insert(m_abLabel.end(), strText.begin(), strText.end());
        m_abLabel.push_back(0);
        // The extent is x, y, width and height. Without a textExtent callback each character
        // counts as one fixed cell of the memory display driver.
        std::array<int32_t, 4> e =
            textExtent ? textExtent(x, y, strText)
                       : std::array<int32_t, 4>{
                             x, y, MemoryDisplayDriver::kCharWidth * static_cast<int32_t>(strText.size()),
                             MemoryDisplayDriver::kCharHeight};
        join(e[0], e[1], e[2], e[3]);
    }
    if (m_abLabel.empty())
        return;
    // Kept inside the window: the far edges win over the near ones.
    int32_t dx = 0, dy = 0;
    if (left < m_clipLeft)
        dx = m_clipLeft - left;
    if (top < m_clipTop)
        dy = m_clipTop - top;
    // Tested after the left edge so that it overrides it: a label from -10 to 330 in a window of 0
    // to 319 first gets dx = 10, then -11, and loses its left part.
    if (right > m_clipRight)
        dx = m_clipRight - right;
    if (bottom > m_clipBottom)
        dy = m_clipBottom - bottom;
    // One shift for every command keeps the sprite and the text in their places relative to each
    // other. Each step is the length word of the command just moved.
    for (uint32_t at = 0; at + 8 <= m_abLabel.size();)
    {
        uint8_t* c = m_abLabel.data() + at;
        StoreI16(c + 4, static_cast<int16_t>(LoadI16(c + 4) + dx));
        StoreI16(c + 6, static_cast<int16_t>(LoadI16(c + 6) + dy));
        at += LoadU16(c + 2);
    }
    m_cbLabel = static_cast<uint32_t>(m_abLabel.size());
}

// Copies the prepared commands to the write position and completes them there, since the text's
// address depends on where they land.
void ViewPipeline::AppendLabel()
{
    uint32_t cb = m_cbLabel;
    // Cleared before room is asked for, so a label that does not fit is dropped and cannot be
    // appended a second time.
    m_cbLabel = 0;
    EAddr at = m_write;
    uint8_t* pb = Room(cb);
    if (!pb)
        return;
    std::memcpy(pb, m_abLabel.data(), cb);
    for (uint32_t off = 0; off + 4 <= cb;)
    {
        // The command points at the characters behind its own head. After a 26-byte sprite command
        // that is at + 26 + 21.
        if (LoadU16(pb + off) == kCommandText)
            StoreU32(pb + off + 16, at + off + kTextHead);
        off += LoadU16(pb + off + 2);
    }
    m_bNodeContent = true;
}

// Draws one wire box whose low corner is lo, relative to the running position. Inside keeps all
// rotation frames, Outside sets the innermost one aside and None sets all aside. Outside fits only
// an object that pushed a frame of its own; otherwise its parent's turn would be lost, which is
// why callers test bRotated first.
void ViewPipeline::EmitShapeBox(const int64_t (&lo)[3], const int64_t (&size)[3], uint32_t uColour,
                                BoxFrame frame)
{
    // Only the box's own colour applies: the object's colour records are set aside for the call.
    const uint8_t* pColours = m_pColours;
    uint32_t cColours = m_cColours;
    const uint8_t* pReflectance = m_pReflectance;
    EAddr orderCommand = m_orderCommand;
    m_pReflectance = nullptr;
    m_orderCommand = kNullAddr;
    uint8_t uShade = uColour < aEditColours.size() ? aEditColours[uColour] : 0;
    Point3 position = m_position;
    m_position = {WrapWorld(m_position.x + lo[0]), WrapWorld(m_position.y + lo[1]),
                  WrapWorld(m_position.z + lo[2])};
    std::vector<RotationFrame> frames;
    if (frame == BoxFrame::None)
        frames.swap(m_frames);
    else if (frame == BoxFrame::Outside && !m_frames.empty())
    {
        frames.push_back(m_frames.back());
        m_frames.pop_back();
    }
    m_bBoxDrawing = true;
    TransformBoxSize(
        {static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]), static_cast<int32_t>(size[2])});
    // The box takes over the vertex arrays. Screen positions and cached edges of the object's own
    // points would otherwise be taken for the box's corners, and as the points are not put back,
    // no facet of the object may follow.
    m_cVertices = kBoxCorners;
    std::fill_n(m_aScreen.begin(), 2 * kBoxCorners, int16_t{-1});
    ClearEdgeCache();
    // Colour 0 is skipped unless the engine flag asks for it. An edge is skipped when its two ends
    // share an outcode bit, because it then lies wholly beyond one side: codes 1 and 5 share bit
    // 1, while codes 1 and 4 share none and go on to be clipped as a two-corner facet.
    if (uShade != 0 || (m_state.uEngineFlags & kEngineFlagDrawZeroColour))
        for (const auto& e : kWireEdges)
            if (!(m_aOutcodes[e[0]] & m_aOutcodes[e[1]]))
                ClipFacet(e, 2, 0, 0, uShade, false);
    m_bBoxDrawing = false;
    if (frame == BoxFrame::None)
        frames.swap(m_frames);
    else if (!frames.empty())
        m_frames.push_back(frames.back());
    m_position = position;
    m_pColours = pColours;
    m_cColours = cColours;
    m_pReflectance = pReflectance;
    m_orderCommand = orderCommand;
}

// Tests the kinds of box in turn, so one object can get several. The number passed to EmitShapeBox
// is an index into aEditColours.
void ViewPipeline::EmitEditorBoxes(EAddr object, int iHidden)
{
    const uint32_t uEngine = m_state.uEngineFlags;
    if (!(uEngine & (kEngineFlagObjectBoxes | kEngineFlagBounds | kEngineFlagCollision |
                     kEngineFlagLinkTarget | kEngineFlagShowHidden)))
        return;
    // In this run mode only the first object to get here shows boxes, for as long as m_bBoxesDrawn
    // stays set.
    if (m_state.views.uRunMode == kRunModeEditingOnce)
    {
        if (m_bBoxesDrawn)
            return;
        m_bBoxesDrawn = true;
    }
    const uint8_t* pbO = Head(object);
    const uint16_t uNumber = LoadU16(pbO + ObjectHead::kNumber);
    const uint32_t uFlags = LoadU32(pbO + ObjectHead::kFlags);
    const int64_t zero[3] = {0, 0, 0};
    const int64_t size[3] = {LoadI32(pbO + ObjectHead::kSize), LoadI32(pbO + ObjectHead::kSize + 4),
                             LoadI32(pbO + ObjectHead::kSize + 8)};
    EAddr place = m_state.SubRecord(uNumber, kSubPlacement);
    const uint8_t* pbP = place ? m_state.arena.Span(place, kPlacementLength) : nullptr;
    if (pbP && LoadU16(pbP + 2) < kPlacementLength)
        pbP = nullptr;
    const bool bRotated = pbP && (LoadU16(pbP + 4) | LoadU16(pbP + 6) | LoadU16(pbP + 8)) != 0;

    if (uEngine & kEngineFlagObjectBoxes)
    {
        bool bOwnShape = LoadU16(pbO + ObjectHead::kObjectType) != 0xFFFF;
        // An object of type 0xFFFF has no shape of its own and gets this box only when shape -1
        // has no polygons either.
        if (bOwnShape || ShapePolygons(m_state, -1) == kNullAddr)
            EmitShapeBox(zero, size, 3, BoxFrame::Inside);
    }
    if (uEngine & kEngineFlagBounds)
    {
        EAddr bounds = m_state.SubRecord(uNumber, kSubBoundsOverride);
        const uint8_t* pbB = bounds ? m_state.arena.Span(bounds, kBoundsOverrideLength) : nullptr;
        if (pbB && LoadU16(pbB + 2) < kBoundsOverrideLength)
            pbB = nullptr;
        int64_t lo[3] = {0, 0, 0}, sz[3] = {size[0], size[1], size[2]};
        if (pbB)
            for (int i = 0; i < 3; ++i)
            {
                lo[i] = LoadI32(pbB + 4 + 4 * i);
                sz[i] = LoadI32(pbB + 16 + 4 * i);
            }
        // Without a turn to enclose, an override box is drawn as stored, outside the object's own
        // frame if it is rotated. With no override the object's size is used, and only if the
        // turned flag is set; otherwise nothing is drawn.
        if (!(uFlags & kObjectBoundsTurned) || !bRotated)
        {
            if (pbB)
                EmitShapeBox(lo, sz, 9, bRotated ? BoxFrame::Outside : BoxFrame::Inside);
            else if (uFlags & kObjectBoundsTurned)
                EmitShapeBox(zero, size, 9, BoxFrame::Inside);
        }
        else
        {
            // The turned box's axis-aligned bounds, in the parent's axes.
            int64_t bLo[3], bHi[3];
            TurnedBoxBounds(pbP, lo, sz, bLo, bHi);
            const int64_t bSize[3] = {bHi[0] - bLo[0], bHi[1] - bLo[1], bHi[2] - bLo[2]};
            EmitShapeBox(bLo, bSize, 9, BoxFrame::Outside);
        }
    }
    if ((uEngine & kEngineFlagCollision) && !(uFlags & kObjectNoCollisionBox))
    {
        // Inside a parent that has collision boxes of its own, an object shows no further boxes.
        EAddr parent = LoadU32(pbO + ObjectHead::kParent);
        // The climb ends at object 0, at a missing parent or at the depth limit, so a ring of
        // parent links cannot hold it.
        for (uint32_t depth = 0; parent && depth <= kMaxTreeDepth; ++depth)
        {
            const uint8_t* pbA = Head(parent);
            if (!pbA || LoadU16(pbA + ObjectHead::kNumber) == 0)
                break;
            if (!(LoadU32(pbA + ObjectHead::kFlags) & kObjectNoCollisionBox))
                return;
            parent = LoadU32(pbA + ObjectHead::kParent);
        }
        EAddr cubes = m_state.SubRecord(uNumber, kSubCollisionBoxes);
        const uint8_t* pbC = cubes ? m_state.arena.Span(cubes, 6) : nullptr;
        int32_t cCubes = 0;
        if (pbC)
        {
            // The count is held between 0 and what the record can contain: a length of 102 allows
            // (102 - 6) / 48 = 2 boxes.
            uint32_t cb = LoadU16(pbC + 2);
            cCubes = cb >= 6 ? std::clamp<int32_t>(LoadI16(pbC + 4), 0,
                                                   static_cast<int32_t>((cb - 6) / kCollisionCube))
                             : 0;
            pbC = m_state.arena.Span(cubes, 6 + kCollisionCube * static_cast<uint32_t>(cCubes));
        }
        // Without stored boxes the loop still runs once, for a box of the object's full size.
        for (int32_t k = 0; k < std::max(cCubes, 1); ++k)
        {
            int64_t lo[3] = {0, 0, 0}, sz[3] = {size[0], size[1], size[2]};
            if (pbC && cCubes > 0)
                for (int i = 0; i < 3; ++i)
                {
                    // A stored box has its size first and its low corner 12 bytes further on, the
                    // reverse of the bounds override.
                    sz[i] = LoadI32(pbC + 6 + kCollisionCube * k + 4 * i);
                    lo[i] = LoadI32(pbC + 6 + kCollisionCube * k + 12 + 4 * i);
                }
            // Four corners into the world, the other four as parallelograms of those; their bounds relative
            // to the running position, drawn with no rotation.
            auto world = [&](int64_t x, int64_t y, int64_t z)
            {
                return OwnerToWorld(
                    uNumber, {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)});
            };
            Point3 c0 = world(lo[0], lo[1], lo[2]), cx = world(lo[0] + sz[0], lo[1], lo[2]),
                   cy = world(lo[0], lo[1] + sz[1], lo[2]), cz = world(lo[0], lo[1], lo[2] + sz[2]);
            int64_t mn[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, mx[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
            for (int corner = 0; corner < 8; ++corner)
            {
                // The edges in 64 bits: turned corners of a large box lie up to the whole 32-bit range apart.
                const int64_t c[3] = {c0.x, c0.y, c0.z}, ex[3] = {cx.x, cx.y, cx.z},
                              ey[3] = {cy.x, cy.y, cy.z}, ez[3] = {cz.x, cz.y, cz.z};
                int64_t p[3];
                for (int i = 0; i < 3; ++i)
                    p[i] = c[i] + ((corner & 4) ? ex[i] - c[i] : 0) + ((corner & 2) ? ey[i] - c[i] : 0) +
                           ((corner & 1) ? ez[i] - c[i] : 0);
                for (int i = 0; i < 3; ++i)
                {
                    mn[i] = std::min(mn[i], p[i]);
                    mx[i] = std::max(mx[i], p[i]);
                }
            }
            // EmitShapeBox adds the running position again, so it is taken off here.
            const int64_t rel[3] = {mn[0] - m_position.x, mn[1] - m_position.y, mn[2] - m_position.z};
            const int64_t bSize[3] = {mx[0] - mn[0], mx[1] - mn[1], mx[2] - mn[2]};
            EmitShapeBox(rel, bSize, 8, BoxFrame::None);
        }
    }
    if ((uEngine & kEngineFlagLinkTarget) && m_state.views.uRunMode == kRunModeEditing &&
        iLinkTarget == uNumber)
        EmitShapeBox(zero, size, 27, BoxFrame::Inside);
    // A hidden object is marked by its own state bit or by the caller passing 1 in iHidden.
    if ((uEngine & kEngineFlagShowHidden) &&
        ((LoadU32(pbO + ObjectHead::kState) & kObjectHidden) || iHidden == 1))
        EmitShapeBox(zero, size, 28, BoxFrame::Inside);
}

} // namespace Quillomere
