// The object view drawn by the engine: for the moment of the drawing the current window record becomes a
// camera on the item's box that circles the object's centre, its viewpoint the tree's first child; the
// tree is built into a display list of its own, ordered and drawn, and the window is given back.
#include "Dialogs/engineobjectview.h"

#include "Engine/Maths/angles.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Quillomere
{

bool EngineObjectViews::IsObjectHead(uint32_t head)
{
    const uint8_t* pb = m_state.arena.Span(head, ObjectHead::kMinLength);
    if (!pb || LoadI16(pb) != 0 || LoadI32(pb + ObjectHead::kFirstChild) == 0)
        return false;
    // Any value may stand in the field: only the head the index holds under the number it carries counts,
    // and its child must be a head as well.
    if (m_state.ObjectHead(LoadU16(pb + ObjectHead::kNumber)) != head)
        return false;
    const EAddr child = head + static_cast<uint32_t>(LoadI32(pb + ObjectHead::kFirstChild));
    const uint8_t* pbChild = m_state.arena.Span(child, ObjectHead::kMinLength);
    return pbChild && m_state.ObjectHead(LoadU16(pbChild + ObjectHead::kNumber)) == child;
}

Point3 EngineObjectViews::CameraOffsets(const Point3& size, uint16_t b, uint16_t c, double d)
{
    const double sb = Sine(b), cb = Cosine(b), sc = Sine(c), cc = Cosine(c);
    // Any distance the field holds gives a camera: beyond the world's range the position wraps as the
    // engine's own arithmetic does.
    auto cut = [](double v)
    { return std::isnan(v) ? int64_t{0} : static_cast<int64_t>(std::clamp(std::trunc(v), -0x1p62, 0x1p62)); };
    auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    return {wrap(size.x / 2 - cut(cb * sc * d * -std::ldexp(1.0, -28))),
            wrap(size.y / 2 - cut(sb * d * -std::ldexp(1.0, -14))),
            wrap(size.z / 2 - cut(cb * cc * d * std::ldexp(1.0, -28)))};
}

void EngineObjectViews::DrawObject(uint32_t head, const ItemBox& box, uint16_t uPitch, uint16_t uHeading,
                                   double rDistance)
{
    EngineState& s = m_state;
    if (!IsObjectHead(head) || s.cells.window == kNullAddr || s.cells.display == kNullAddr ||
        box.right < box.left || box.bottom < box.top || !std::isfinite(rDistance))
        return;
    const uint8_t* pbHead = s.arena.Host(head);
    const EAddr child = head + static_cast<uint32_t>(LoadI32(pbHead + ObjectHead::kFirstChild));
    const uint16_t uChild = LoadU16(s.arena.Host(child) + ObjectHead::kNumber);
    const Point3 size{LoadI32(pbHead + ObjectHead::kSize), LoadI32(pbHead + ObjectHead::kSize + 4),
                      LoadI32(pbHead + ObjectHead::kSize + 8)};

    // What is queued so far is drawn first: the build below starts the buffers afresh.
    for (int32_t b = 0; b < kCommandBufferCount; ++b)
        m_pipeline.QueueDrawCommand(0, nullptr, 0, true, b);
    if (!m_pipeline.BeginNestedView(uChild))
        return;

    uint8_t* pbWindow = s.arena.Host(s.cells.window);
    uint8_t* pbDisplay = s.arena.Host(s.cells.display);
    std::array<uint8_t, kWindowHeadLength> abSaved;
    std::memcpy(abSaved.data(), pbWindow, abSaved.size());
    const int16_t iSavedParallel = LoadI16(pbDisplay + DisplayCell::kParallelDepth);

    const int32_t w = box.right - box.left + 1, h = box.bottom - box.top + 1;
    StoreU16(pbWindow + WindowField::kScaleX, static_cast<uint16_t>(std::max(w / 2 - 1, 1)));
    StoreU16(pbWindow + WindowField::kScaleY, static_cast<uint16_t>(std::max(h / 2 - 1, 1)));
    StoreI16(pbWindow + WindowField::kCentreX, static_cast<int16_t>(box.left + w / 2));
    StoreI16(pbWindow + WindowField::kCentreY, static_cast<int16_t>(box.top + h / 2));
    // The picture stays inside the item's box.
    StoreI16(pbWindow + WindowField::kClipLeft, box.left);
    StoreI16(pbWindow + WindowField::kClipRight, box.right);
    StoreI16(pbWindow + WindowField::kClipTop, box.top);
    StoreI16(pbWindow + WindowField::kClipBottom, box.bottom);
    StoreWindowCorners(pbWindow);
    pbWindow[WindowField::kWindowFlags] = 2;
    StoreI16(pbWindow + WindowField::kZoom, 8192);
    StoreI16(pbDisplay + DisplayCell::kParallelDepth, 0);
    const Point3 offsets = CameraOffsets(size, uPitch, uHeading, rDistance);
    StoreI32(pbWindow + WindowField::kPositionOffsets, offsets.x);
    StoreI32(pbWindow + WindowField::kPositionOffsets + 4, offsets.y);
    StoreI32(pbWindow + WindowField::kPositionOffsets + 8, offsets.z);
    StoreU16(pbWindow + WindowField::kAngleOffsets, uPitch);
    StoreU16(pbWindow + WindowField::kAngleOffsets + 2, uHeading);
    StoreU16(pbWindow + WindowField::kAngleOffsets + 4, 0);

    m_pipeline.BuildView(head);
    const EAddr root = m_sorter.DepthSortView(m_pipeline.Eye());
    m_pipeline.ExecuteDrawList(root ? root : m_pipeline.ListStart());

    // The cells are looked up again: drawing may not move them, but the arena is the engine's.
    std::memcpy(s.arena.Host(s.cells.window), abSaved.data(), abSaved.size());
    StoreI16(s.arena.Host(s.cells.display) + DisplayCell::kParallelDepth, iSavedParallel);
    m_pipeline.EndNestedView();
}

} // namespace Quillomere
