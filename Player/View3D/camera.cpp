// The camera of a view (its eye, angles and angle offsets, and the parallel view), the hand-over of a whole
// view to a display that renders by itself, and the merge of the world's second object list into the box
// tree of the first.
#include "View3D/view3d.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/motion.h"
#include "Engine/shapes.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{
constexpr int32_t kSubBounds = 27;
constexpr uint32_t kWholeViewLength = 40;
constexpr uint32_t kMaxMergeSteps = 1u << 16;
} // namespace

void ViewPipeline::SetupCamera()
{
    EngineState& s = m_state;
    uint8_t* pbWindow = s.arena.Host(s.cells.window);
    const uint8_t* pbDisplay = s.arena.Host(s.cells.display);
    m_parallelDepth = LoadI16(pbDisplay + DisplayCell::kParallelDepth);
    m_parallelShift = std::clamp<int32_t>(LoadI16(pbDisplay + DisplayCell::kParallelShift), 0, 15);

    // The eye starts at the position offsets, in the viewpoint object's coordinates; a perspective view
    // takes it into the world and turns the camera by the viewpoint's angles, a parallel one stays unturned.
    // An entry of the world's viewpoint list names its object, else the number is the object's; the detached
    // view's is the world's.
    const int16_t iViewpoint = LoadI16(pbWindow + WindowField::kViewpoint);
    const int32_t iListed = iViewpoint == kDetachedViewpoint ? 0 : ViewpointObject(s, iViewpoint);
    const uint16_t uViewpoint = static_cast<uint16_t>(m_iViewpointOverride >= 0 ? m_iViewpointOverride
                                                      : iListed >= 0            ? iListed
                                                                                : iViewpoint);
    m_eye = {LoadI32(pbWindow + WindowField::kPositionOffsets),
             LoadI32(pbWindow + WindowField::kPositionOffsets + 4),
             LoadI32(pbWindow + WindowField::kPositionOffsets + 8)};
    int16_t a = 0, b = 0, c = 0;
    if (m_parallelDepth == 0)
    {
        if (s.maths.objectToWorld)
            s.maths.objectToWorld(m_eye.x, m_eye.y, m_eye.z, uViewpoint, pbWindow[WindowField::kLockFlags], a,
                                  b, c);
        else
        {
            Point3 o = ObjectWorldPosition(s.ObjectHead(uViewpoint));
            m_eye = {static_cast<int32_t>(static_cast<uint32_t>(m_eye.x) + static_cast<uint32_t>(o.x)),
                     static_cast<int32_t>(static_cast<uint32_t>(m_eye.y) + static_cast<uint32_t>(o.y)),
                     static_cast<int32_t>(static_cast<uint32_t>(m_eye.z) + static_cast<uint32_t>(o.z))};
        }
    }
    m_angles[0] = a;
    m_angles[1] = b;
    m_angles[2] = c;
    for (int i = 0; i < 3; ++i)
    {
        StoreI32(pbWindow + WindowField::kCameraPosition + 4 * i, i == 0   ? m_eye.x
                                                                  : i == 1 ? m_eye.y
                                                                           : m_eye.z);
        StoreI16(pbWindow + WindowField::kCameraAngles + 2 * i, m_angles[i]);
    }
    // View matrix = scale x (angle offsets x camera angles): the offsets turn the view last.
    Matrix3 turn, offsets, both, scale = kIdentityMatrix;
    MatFromAngles(static_cast<BinaryAngle>(a), static_cast<BinaryAngle>(b), static_cast<BinaryAngle>(c),
                  turn);
    MatFromAngles(LoadU16(pbWindow + WindowField::kAngleOffsets),
                  LoadU16(pbWindow + WindowField::kAngleOffsets + 2),
                  LoadU16(pbWindow + WindowField::kAngleOffsets + 4), offsets);
    MatMul3(offsets, turn, both);
    scale.m[0] = LoadI16(pbWindow + WindowField::kViewScaleX);
    scale.m[4] = LoadI16(pbWindow + WindowField::kViewScaleY);
    MatMul3(scale, both, m_view);
}

bool ViewPipeline::BeginNestedView(uint16_t uViewpointObject)
{
    EngineState& s = m_state;
    if (m_bNested)
        return false;
    const uint32_t cbWanted = 2 * s.views.cbDisplayList;
    if (m_cbNestedList < cbWanted)
    {
        EAddr list = EngineAlloc(s.arena, cbWanted);
        if (list == kNullAddr)
            return false;
        if (m_nestedList)
            EngineFree(s.arena, m_nestedList);
        m_nestedList = list;
        m_cbNestedList = cbWanted;
    }
    m_saved.list = s.views.displayList;
    m_saved.listRoot = m_listRoot;
    m_saved.write = m_write;
    m_saved.cPolygons = m_cPolygons;
    m_saved.eye = m_eye;
    m_saved.buffers = m_aBuffers;
    s.views.displayList = m_nestedList;
    m_iViewpointOverride = uViewpointObject;
    m_bNested = true;
    return true;
}

void ViewPipeline::EndNestedView()
{
    if (!m_bNested)
        return;
    m_state.views.displayList = m_saved.list;
    m_listRoot = m_saved.listRoot;
    m_write = m_saved.write;
    m_cPolygons = m_saved.cPolygons;
    m_eye = m_saved.eye;
    m_aBuffers = m_saved.buffers;
    m_iViewpointOverride = -1;
    m_bNested = false;
}

int64_t ViewPipeline::ApplyDetailBias(int64_t d) const
{
    // Values below -10 are never stored; one read as such is taken as -10.
    int32_t b =
        std::max<int32_t>(LoadI16(m_state.arena.Host(m_state.cells.display) + DisplayCell::kDetailBias), -10);
    for (int32_t i = 0; i < b && d != 0; ++i)
        d = (4 * d) / 5;
    for (int32_t i = 0; i < -b; ++i)
        d = (5 * d) >> 2;
    return d;
}

void ViewPipeline::ParallelRules(TransformedVertex& v, bool bShift) const
{
    if (m_parallelDepth == 0)
        return;
    int32_t d = m_parallelDepth >> m_shift;
    v.z = static_cast<int16_t>(v.z >= 0 ? d : -d);
    if (bShift)
    {
        v.x = static_cast<int16_t>(v.x >> m_parallelShift);
        v.y = static_cast<int16_t>(v.y >> m_parallelShift);
    }
}

void ViewPipeline::HandOverWholeView(EAddr root)
{
    EngineState& s = m_state;
    if (!s.drivers.pDisplay)
        return;
    // The block and the cell holding the display-list write pointer live in one fixed area.
    if (m_wholeView == kNullAddr)
        m_wholeView = EngineAllocFixed(s.arena, kWholeViewLength + 4);
    uint8_t* pb = s.arena.Host(m_wholeView);
    std::memset(pb, 0, kWholeViewLength + 4);
    const uint8_t* pbWindow = s.arena.Host(s.cells.window);
    const uint8_t* pbDisplay = s.arena.Host(s.cells.display);
    StoreU32(pb + kWholeViewLength, m_write);
    StoreU32(pb, root);
    StoreU16(pb + 4, LoadU16(pbWindow + WindowField::kViewpoint));
    // Our shape table holds each shape's three lists side by side (12 bytes an entry, the default first):
    // the facet-reference and polygon-list columns start 4 and 8 bytes in.
    if (s.views.shapeTable)
    {
        StoreU32(pb + 6, s.views.shapeTable + 4);
        StoreU32(pb + 10, s.views.shapeTable + 8);
    }
    StoreU32(pb + 14, m_wholeView + kWholeViewLength);
    StoreU16(pb + 18, LoadU16(pbDisplay + DisplayCell::kViewMode));
    StoreI16(pb + 20, LoadI16(pbDisplay + DisplayCell::kParallelDepth));
    StoreI16(pb + 22, LoadI16(pbDisplay + DisplayCell::kParallelShift));
    s.drivers.pDisplay->WholeView(m_wholeView);
}

void ViewPipeline::MergeIntoBoxTree(EAddr list1, EAddr list2)
{
    EngineState& s = m_state;
    struct Box
    {
        int64_t lo[3], hi[3];
    };
    auto objectOf = [&](EAddr node) -> const uint8_t*
    {
        const uint8_t* pbN = s.arena.Span(node, kNodeHeadLength);
        return pbN && LoadU16(pbN + NodeField::kObjectNumber) != 0 ? Head(LoadU32(pbN + NodeField::kObject))
                                                                   : nullptr;
    };
    // The node's end: past the end mark of its commands, or 0 when they run out of the buffer.
    auto nodeLength = [&](EAddr node) -> uint32_t
    {
        EAddr at = node + kNodeHeadLength;
        for (uint32_t cGuard = 0; cGuard < 65536; ++cGuard)
        {
            const uint8_t* pbC = at + 2 <= m_limit ? s.arena.Span(at, 2) : nullptr;
            if (!pbC)
                return 0;
            if (LoadU16(pbC) == kNodeEndMark)
                return at + 2 - node;
            const uint8_t* pbL = at + 4 <= m_limit ? s.arena.Span(at, 4) : nullptr;
            if (!pbL || LoadU16(pbL + 2) < 4)
                return 0;
            at += LoadU16(pbL + 2);
        }
        return 0;
    };
    EAddr n = list2;
    for (uint32_t cNodes = 0; n != kNullAddr && cNodes < kMaxMergeSteps; ++cNodes)
    {
        uint8_t* pbN = s.arena.Span(n, kNodeHeadLength);
        const uint8_t* pbO = objectOf(n);
        if (!pbN || !pbO)
            break;
        EAddr nextN = LoadU32(pbN + NodeField::kNext);
        // N's box: its position and size, or the bounds record's minimum and size from its position.
        Box box;
        EAddr bounds = s.SubRecord(LoadU16(pbO + ObjectHead::kNumber), kSubBounds);
        // The bounds record: i32 minimum x, y, z and i32 size x, y, z from offset 4, within its own chunk.
        const uint8_t* pbBounds = bounds ? s.arena.Span(bounds, 28) : nullptr;
        if (pbBounds && LoadU16(pbBounds + 2) < 28)
            pbBounds = nullptr;
        for (int axis = 0; axis < 3; ++axis)
        {
            int64_t p = LoadI32(pbO + ObjectHead::kPosition + 4 * axis);
            int64_t size = LoadI32(pbO + ObjectHead::kSize + 4 * axis);
            if (pbBounds)
            {
                p += LoadI32(pbBounds + 4 + 4 * axis);
                size = LoadI32(pbBounds + 16 + 4 * axis);
            }
            box.lo[axis] = p;
            box.hi[axis] = p + size;
        }
        bool bInserted = false;
        int64_t run[3] = {0, 0, 0};
        // The link the walk is on: a node's next or child field; where it ends N goes when nothing took it.
        EAddr linkField = kNullAddr;
        EAddr linkOwner = kNullAddr; // the node whose next field linkField is, none for a child field
        EAddr t = list1;
        for (uint32_t cSteps = 0; t != kNullAddr && cSteps < kMaxMergeSteps; ++cSteps)
        {
            uint8_t* pbT = s.arena.Span(t, kNodeHeadLength);
            if (!pbT)
                break;
            const uint8_t* pbTO = objectOf(t);
            if (!pbTO)
            {
                linkField = t + NodeField::kNext;
                linkOwner = t;
                t = LoadU32(pbT + NodeField::kNext);
                continue;
            }
            Box tb;
            for (int axis = 0; axis < 3; ++axis)
            {
                run[axis] += LoadI32(pbTO + ObjectHead::kPosition + 4 * axis);
                tb.lo[axis] = run[axis];
                tb.hi[axis] = run[axis] + LoadI32(pbTO + ObjectHead::kSize + 4 * axis);
            }
            bool bInside = true, bOverlap = true;
            for (int axis = 0; axis < 3; ++axis)
            {
                bInside = bInside && box.lo[axis] >= tb.lo[axis] && box.hi[axis] <= tb.hi[axis];
                bOverlap = bOverlap && box.lo[axis] < tb.hi[axis] && box.hi[axis] > tb.lo[axis];
            }
            if (bInside)
            {
                linkField = t + NodeField::kChild;
                linkOwner = kNullAddr;
                t = LoadU32(pbT + NodeField::kChild);
                continue;
            }
            if (bOverlap)
            {
                // The first box takes N itself, every further one a copy written behind the list.
                EAddr insert = n;
                if (bInserted)
                {
                    uint32_t cb = nodeLength(n);
                    bool bWasFull = m_bFull;
                    uint8_t* pbCopy = cb ? Room(cb) : nullptr;
                    if (pbCopy)
                    {
                        insert = m_write - cb;
                        std::memmove(pbCopy, s.arena.Host(n), cb);
                    }
                    else
                        insert = kNullAddr;
                    m_bFull = bWasFull; // a copy that does not fit is only skipped
                }
                if (insert)
                {
                    uint8_t* pbI = s.arena.Host(insert);
                    // The depth ordering relinks siblings through their previous fields: the old first child
                    // must point back at the one put before it, or a move would leave the list a loop.
                    const EAddr oldFirst = LoadU32(pbT + NodeField::kChild);
                    StoreU32(pbI + NodeField::kNext, oldFirst);
                    StoreU32(pbI + NodeField::kPrevious, kNullAddr);
                    if (uint8_t* pbOld = oldFirst ? s.arena.Span(oldFirst, kNodeHeadLength) : nullptr)
                        StoreU32(pbOld + NodeField::kPrevious, insert);
                    StoreU32(pbT + NodeField::kChild, insert);
                    bInserted = true;
                }
            }
            for (int axis = 0; axis < 3; ++axis)
                run[axis] -= LoadI32(pbTO + ObjectHead::kPosition + 4 * axis);
            linkField = t + NodeField::kNext;
            linkOwner = t;
            t = LoadU32(pbT + NodeField::kNext);
        }
        if (!bInserted && linkField != kNullAddr)
        {
            StoreU32(s.arena.Host(linkField), n);
            StoreU32(pbN + NodeField::kNext, kNullAddr);
            StoreU32(pbN + NodeField::kPrevious, linkOwner);
        }
        n = nextN;
    }
}

} // namespace Quillomere
