// View building: the object walk into display nodes, the box corners and shape points into view space, and
// the facets into polygon records.
#include "View3D/view3d.h"

#include "View3D/depthsort.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/drivers.h"
#include "Engine/shapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Quillomere
{

namespace
{
constexpr uint32_t kPointRecord = 8;
constexpr uint16_t kPointAnimated = 0x8000;
constexpr uint16_t kPointBoxOrigin = 0x4000;
constexpr int32_t kSubColourTable = 1;
constexpr int32_t kSubAnimation = 7;
constexpr int32_t kSubDetail = 4;
constexpr int32_t kSubOrder = 11;
constexpr int32_t kSubReflectance = 23;
constexpr int32_t kChunkColourTable = 3;

int16_t Narrow(int32_t v)
{
    return static_cast<int16_t>(v);
}

// World coordinates are 32-bit and wrap as the engine's own arithmetic does, never overflowing.
int32_t Wrap(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// The smallest number of halvings that brings the sum to the range limit or below.
int16_t RangeShift(int64_t sum)
{
    int16_t n = 0;
    while ((sum >> n) > kRangeLimit && n < 31)
        ++n;
    return n;
}
} // namespace

ViewPipeline::ViewPipeline(EngineState& state) : m_state(state) {}

const uint8_t* ViewPipeline::Head(EAddr object) const
{
    return m_state.arena.Span(object, ObjectHead::kMinLength);
}

Point3 ViewPipeline::ObjectWorldPosition(EAddr object) const
{
    Point3 p;
    // The tree is at most 64 deep and its parent links were checked when the world was indexed.
    for (uint32_t depth = 0; object != kNullAddr && depth <= kMaxTreeDepth; ++depth)
    {
        const uint8_t* pb = Head(object);
        if (!pb)
            break;
        p.x = Wrap(int64_t{p.x} + LoadI32(pb + ObjectHead::kPosition));
        p.y = Wrap(int64_t{p.y} + LoadI32(pb + ObjectHead::kPosition + 4));
        p.z = Wrap(int64_t{p.z} + LoadI32(pb + ObjectHead::kPosition + 8));
        object = LoadU32(pb + ObjectHead::kParent);
    }
    return p;
}

uint8_t* ViewPipeline::Room(uint32_t cb)
{
    // Two bytes stay free for the end mark of the node being written, so every node can be closed.
    if (m_bFull || m_write + cb + 2 > m_limit)
    {
        m_bFull = true;
        return nullptr;
    }
    uint8_t* pb = m_state.arena.Host(m_write);
    m_write += cb;
    return pb;
}

void ViewPipeline::LoadWindow()
{
    const uint8_t* pbWindow = m_state.arena.Host(m_state.cells.window);
    m_sx = LoadU16(pbWindow + WindowField::kScaleX);
    m_sy = LoadU16(pbWindow + WindowField::kScaleY);
    m_cx = LoadI16(pbWindow + WindowField::kCentreX);
    m_cy = LoadI16(pbWindow + WindowField::kCentreY);
    m_zoom = LoadI16(pbWindow + WindowField::kZoom);
    m_clipLeft = LoadI16(pbWindow + WindowField::kClipLeft);
    m_clipRight = LoadI16(pbWindow + WindowField::kClipRight);
    m_clipTop = LoadI16(pbWindow + WindowField::kClipTop);
    m_clipBottom = LoadI16(pbWindow + WindowField::kClipBottom);
    // A view scale of 0 would leave the lights' coordinates undefined; it stands for 1.0.
    m_iViewScaleX = LoadI16(pbWindow + WindowField::kViewScaleX);
    m_iViewScaleY = LoadI16(pbWindow + WindowField::kViewScaleY);
    if (m_iViewScaleX == 0)
        m_iViewScaleX = 16384;
    if (m_iViewScaleY == 0)
        m_iViewScaleY = 16384;
}

void ViewPipeline::BuildView(EAddr root)
{
    EngineState& s = m_state;
    if (m_bRelightPending && root)
    {
        m_bRelightPending = false;
        RelightWorld(root, m_bRelightForce);
        m_bRelightForce = false;
    }
    LoadWindow();

    EAddr start = s.views.displayList;
    m_limit = start + s.views.cbDisplayList;
    m_bFull = false;
    ResetCommandBuffers();
    m_listRoot = start;
    m_iSuppression = 0;
    uint8_t* pb = s.arena.Host(start);
    std::memset(pb, 0, kNodeHeadLength);
    StoreU16(pb + NodeField::kFirstCommand, kNodeHeadLength);
    StoreU16(pb + kNodeHeadLength, kNodeEndMark);
    m_write = start + kFirstListOffset;
    // A nested view's tree need not be the world root: it is drawn where it stands, as the camera that
    // follows its first child sees it.
    m_position = m_bNested && root ? ObjectWorldPosition(root) : Point3{};
    m_cPolygons = 0;
    m_bBoxesDrawn = false;

    StoreU32(pb + NodeField::kChild, m_write);
    // A display that renders by itself gets the whole view and nothing else runs.
    if (DisplayFlags() & kDisplayRendersView)
    {
        // The list is the root alone: its child link stays empty rather than pointing at stale bytes.
        StoreU32(pb + NodeField::kChild, kNullAddr);
        HandOverWholeView(root);
        return;
    }
    SetupCamera();

    m_shift = 0;
    m_frames.clear();
    if (s.uEngineFlags & kEngineFlagLights)
    {
        m_cLights = 0;
        if (root)
            CollectLights(root);
    }
    const uint8_t* pbRoot = Head(root);
    EAddr firstList = start + kFirstListOffset;
    if (pbRoot && LoadI32(pbRoot + ObjectHead::kFirstChild) != 0)
        WalkObjects(root + static_cast<uint32_t>(LoadI32(pbRoot + ObjectHead::kFirstChild)), 0);
    if (m_write == firstList)
    {
        uint8_t* pbNode = Room(kNodeHeadLength);
        std::memset(pbNode, 0, kNodeHeadLength);
        StoreU16(pbNode + NodeField::kFirstCommand, kNodeHeadLength);
        StoreU16(pbNode + kNodeHeadLength, kNodeEndMark);
        m_write += 2;
    }
    StoreU32(pb + NodeField::kChild, firstList);
    // The second object list is walked after the first and merged into its box tree.
    if (pbRoot && LoadI32(pbRoot + ObjectHead::kNextSibling) != 0)
    {
        EAddr secondList = m_write;
        if (WalkObjects(root + static_cast<uint32_t>(LoadI32(pbRoot + ObjectHead::kNextSibling)), 0) > 0)
            MergeIntoBoxTree(firstList, secondList);
    }
}

const uint8_t* ViewPipeline::DetailRecord(uint16_t uNumber) const
{
    // Sub-record 4: i32 near distance, i32 far distance, u16 the next member's number.
    EAddr rec = m_state.SubRecord(uNumber, kSubDetail);
    const uint8_t* pb = rec ? m_state.arena.Span(rec, 14) : nullptr;
    return pb && LoadU16(pb + 2) >= 14 ? pb : nullptr;
}

EAddr ViewPipeline::SelectDetailLevel(EAddr object)
{
    const uint8_t* pbO = Head(object);
    uint16_t uNumber = LoadU16(pbO + ObjectHead::kNumber);
    const uint8_t* pbRec = DetailRecord(uNumber);
    if (!pbRec || LoadU16(pbRec + 12) == uNumber)
        return object;
    // The distance from the eye to the centre of the box, halved for each doubling of the zoom below 1.0.
    Point3 c{LoadI32(pbO + ObjectHead::kSize) >> 1, LoadI32(pbO + ObjectHead::kSize + 4) >> 1,
             LoadI32(pbO + ObjectHead::kSize + 8) >> 1};
    if (m_state.maths.objectToWorld)
    {
        int16_t a = 0, b = 0, cc = 0;
        m_state.maths.objectToWorld(c.x, c.y, c.z, uNumber, 0, a, b, cc);
    }
    else
    {
        Point3 o = ObjectWorldPosition(object);
        c = {Wrap(int64_t{c.x} + o.x), Wrap(int64_t{c.y} + o.y), Wrap(int64_t{c.z} + o.z)};
    }
    int64_t d = std::llabs(int64_t{c.x} - m_eye.x) + std::llabs(int64_t{c.y} - m_eye.y) +
                std::llabs(int64_t{c.z} - m_eye.z);
    for (int64_t z = std::max<int32_t>(m_zoom, 1); z < 16384; z *= 2)
        d >>= 1;
    d = ApplyDetailBias(d);
    EAddr parent = LoadU32(pbO + ObjectHead::kParent);
    EAddr chosen = kNullAddr;
    EAddr m = object;
    // A chain that comes round to its start ends there.
    for (uint32_t cGuard = 0; m != kNullAddr && cGuard < kObjectLimit; ++cGuard)
    {
        uint8_t* pbM = m_state.arena.Span(m, ObjectHead::kMinLength);
        uint16_t uM = LoadU16(pbM + ObjectHead::kNumber);
        if (uM == 0)
            break;
        const uint8_t* pbD = DetailRecord(uM);
        uint32_t uState = LoadU32(pbM + ObjectHead::kState);
        if (!chosen &&
            (!pbD || d < LoadI32(pbD + 4) || (d < LoadI32(pbD + 8) && !(uState & kDetailNotDrawn))))
        {
            chosen = m;
            StoreU32(pbM + ObjectHead::kState, uState & ~kDetailNotDrawn);
        }
        else
            StoreU32(pbM + ObjectHead::kState, uState | kDetailNotDrawn);
        if (!pbD)
            break;
        uint16_t uNext = LoadU16(pbD + 12);
        if (uNext == uM || uNext == 0 || uNext == uNumber)
            break;
        EAddr next = m_state.ObjectHead(uNext);
        const uint8_t* pbNext = next ? Head(next) : nullptr;
        if (!pbNext)
            break;
        if (LoadU32(pbNext + ObjectHead::kParent) != parent)
            return kNullAddr;
        m = next;
    }
    return chosen;
}

bool ViewPipeline::SelectShape(EAddr object, ShapeRefs& shape)
{
    const uint8_t* pb = Head(object);
    uint16_t uType = LoadU16(pb + ObjectHead::kObjectType);
    int32_t n = uType == 0xFFFF ? -1 : uType;
    shape = {};
    EAddr points = ShapePoints(m_state, n);
    if (points == kNullAddr)
        points = ShapePoints(m_state, -1);
    const uint8_t* pbPoints = points ? m_state.arena.Span(points, 8) : nullptr;
    if (pbPoints && LoadI16(pbPoints) == 0)
    {
        uint32_t cb = LoadU16(pbPoints + 2);
        if (cb >= 8 && m_state.arena.Span(points, cb))
        {
            shape.points = points;
            shape.cbPoints = cb;
            shape.cPoints = std::max<int32_t>(LoadI16(pbPoints + 4), 0);
        }
    }
    EAddr polygons = ShapePolygons(m_state, n);
    const uint8_t* pbPolygons = polygons ? m_state.arena.Span(polygons, 6) : nullptr;
    if (pbPolygons)
    {
        uint32_t cb = LoadU16(pbPolygons + 2);
        if (cb >= 6 && m_state.arena.Span(polygons, cb))
        {
            shape.polygons = polygons;
            shape.cbPolygons = cb;
        }
    }
    // A shape whose points and box corners would overrun the vertex array is drawn without geometry.
    if (shape.cPoints + kBoxCorners > kVertexEntries)
    {
        shape = {};
        return false;
    }
    return true;
}

int16_t ViewPipeline::WalkObjects(EAddr first, int iHidden)
{
    int16_t cNodes = 0;
    EAddr previous = kNullAddr;
    EAddr object = first;
    for (uint32_t cGuard = 0; object != kNullAddr && cGuard < kObjectLimit; ++cGuard)
    {
        const uint8_t* pbO = Head(object);
        if (!pbO)
            break;
        int32_t iNext = LoadI32(pbO + ObjectHead::kNextSibling);
        uint32_t uState = LoadU32(pbO + ObjectHead::kState);
        uint32_t uFlags = LoadU32(pbO + ObjectHead::kFlags);
        bool bRoom = !m_bFull && m_write + kWalkMargin < m_limit;
        // The detail level is chosen only for an object that may be drawn, as the choice marks the chain.
        bool bNormal = !(uState & kObjectHidden) && !(uFlags & kObjectNotDrawn) && bRoom && iHidden == 0;
        EAddr d = bNormal ? SelectDetailLevel(object) : kNullAddr;
        bNormal = bNormal && d;
        bool bHidden = !bNormal && ((uState & kObjectHidden) || iHidden == 1) &&
                       (m_state.uEngineFlags & kEngineFlagShowHidden) && bRoom;
        if (bHidden)
        {
            d = SelectDetailLevel(object);
            bHidden = d != kNullAddr;
        }
        if (bNormal || bHidden)
        {
            const uint8_t* pbD = Head(d);
            m_object = d;
            m_cVertices = 0;
            ShapeRefs shape;
            if (bNormal)
                SelectShape(d, shape);
            Point3 step{LoadI32(pbD + ObjectHead::kPosition), LoadI32(pbD + ObjectHead::kPosition + 4),
                        LoadI32(pbD + ObjectHead::kPosition + 8)};
            m_position.x = Wrap(int64_t{m_position.x} + step.x);
            m_position.y = Wrap(int64_t{m_position.y} + step.y);
            m_position.z = Wrap(int64_t{m_position.z} + step.z);
            bool bPushed = PushRotationFrame(d);
            uint16_t r = TransformBoxCorners(d);
            uint32_t uDFlags = LoadU32(pbD + ObjectHead::kFlags);
            if ((r & 0xFF) == 0 || (uDFlags & kObjectNeverCulled))
            {
                m_uSummary = bNormal ? TransformShapePoints(shape.points) : r;
                EAddr node = m_write;
                // The order record's values go into a draw-order command before the polygon run.
                uint32_t cOrder = bNormal ? LoadOrderRecord(LoadU16(pbD + ObjectHead::kNumber)) : 0;
                uint32_t cbOrder = cOrder ? 4 + 2 * cOrder : 0;
                uint8_t* pbN = Room(kNodeHeadLength + cbOrder + 6);
                if (pbN)
                {
                    ++cNodes;
                    std::memset(pbN, 0, kNodeHeadLength);
                    StoreU16(pbN + NodeField::kFirstCommand, kNodeHeadLength);
                    StoreU16(pbN + NodeField::kObjectNumber, LoadU16(pbD + ObjectHead::kNumber));
                    StoreU32(pbN + NodeField::kObject, d);
                    StoreU32(pbN + NodeField::kPrevious, previous);
                    if (previous)
                        StoreU32(m_state.arena.Host(previous) + NodeField::kNext, node);
                    m_current = node;
                    m_orderCommand = kNullAddr;
                    if (cbOrder)
                    {
                        m_orderCommand = node + kNodeHeadLength + 4;
                        uint8_t* pbC = pbN + kNodeHeadLength;
                        StoreU16(pbC, kCommandOrder);
                        StoreU16(pbC + 2, static_cast<uint16_t>(cbOrder));
                        for (uint32_t i = 0; i < cOrder; ++i)
                            StoreU16(pbC + 4 + 2 * i, LoadU16(m_pOrder + 6 * i + 2));
                    }
                    m_run = node + kNodeHeadLength + cbOrder;
                    m_cRunRecords = 0;
                    uint8_t* pbFirstRun = pbN + kNodeHeadLength + cbOrder;
                    StoreU16(pbFirstRun, kCommandPolygons);
                    StoreU16(pbFirstRun + 2, 6);
                    StoreU16(pbFirstRun + 4, 0);
                    uint16_t uLayer = LoadU16(pbD + ObjectHead::kLayer);
                    const uint8_t* pbLayers = m_state.arena.Host(m_state.cells.hiddenLayers);
                    bool bLayerHidden = (uLayer >> 4) < kHiddenLayerBytes / 2 &&
                                        (LoadU16(pbLayers + 2 * (uLayer >> 4)) >> (uLayer & 15)) & 1;
                    m_bNodeContent = false;
                    if (bNormal && !bLayerHidden && shape.polygons)
                        ProjectFacets(shape, d);
                    if (!bLayerHidden)
                        EmitLabelAndBoxes(d, node, bNormal, iHidden);
                    // Close the run: its length runs to the write position, the end mark follows.
                    uint8_t* pbRun = m_state.arena.Host(m_run);
                    StoreU16(pbRun + 2, static_cast<uint16_t>(m_write - m_run));
                    StoreU16(pbRun + 4, m_cRunRecords);
                    if (m_cbLabel)
                        AppendLabel();
                    StoreU16(m_state.arena.Host(m_write), kNodeEndMark);
                    m_write += 2;
                    // The last of the nodes a sorted group split this one into; the children's walk moves
                    // m_current on, and the next sibling links to this list, not to theirs.
                    const EAddr last = m_current;
                    int32_t iChild = LoadI32(pbD + ObjectHead::kFirstChild);
                    if (iChild != 0)
                    {
                        StoreU32(m_state.arena.Host(node) + NodeField::kChild, m_write);
                        if (WalkObjects(d + static_cast<uint32_t>(iChild), bHidden ? 1 : 0) == 0)
                            StoreU32(m_state.arena.Host(node) + NodeField::kChild, kNullAddr);
                    }
                    bool bChild = LoadU32(m_state.arena.Host(node) + NodeField::kChild) != kNullAddr;
                    if (bNormal && !bChild && m_cRunRecords == 0 && last == node && !m_bNodeContent)
                    {
                        // Nothing to draw: the node is taken back.
                        m_write = node;
                        if (previous)
                            StoreU32(m_state.arena.Host(previous) + NodeField::kNext, kNullAddr);
                        --cNodes;
                    }
                    else
                    {
                        previous = last;
                        m_current = last;
                    }
                }
            }
            m_position.x = Wrap(int64_t{m_position.x} - step.x);
            m_position.y = Wrap(int64_t{m_position.y} - step.y);
            m_position.z = Wrap(int64_t{m_position.z} - step.z);
            if (bPushed)
                m_frames.pop_back();
        }
        if (iNext == 0)
            break;
        object += static_cast<uint32_t>(iNext);
    }
    return cNodes;
}

void ViewPipeline::SetWalkPosition(EAddr object, const Point3& eye, const Point3& position)
{
    const uint8_t* pbWindow = m_state.arena.Host(m_state.cells.window);
    m_zoom = LoadI16(pbWindow + WindowField::kZoom);
    m_object = object;
    m_eye = eye;
    m_position = position;
    m_shift = 0;
}

void ViewPipeline::FinishVertex(TransformedVertex& v)
{
    v.depth = Narrow((static_cast<int32_t>(v.z) * m_zoom) >> 14);
    v.shift = m_shift;
}

// An eye-relative point (already reduced) through the view matrix.
void ViewPipeline::TransformEyeRelative(TransformedVertex& v, int32_t x, int32_t y, int32_t z, bool bParallel)
{
    v.x = Narrow(x);
    v.y = Narrow(y);
    v.z = Narrow(z);
    // The turns of the enclosing rotated objects, innermost first, each about its pivot.
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
    {
        v.x = Narrow(v.x - it->px);
        v.y = Narrow(v.y - it->py);
        v.z = Narrow(v.z - it->pz);
        TransformShortPoint(v, it->m, it->code);
        v.x = Narrow(v.x + it->px);
        v.y = Narrow(v.y + it->py);
        v.z = Narrow(v.z + it->pz);
    }
    TransformShortPoint(v, m_view, kGeneralMatrix);
    if (bParallel)
        ParallelRules(v, true);
    FinishVertex(v);
}

bool ViewPipeline::PushRotationFrame(EAddr object)
{
    // The placement record: angles at 4, 6 and 8, the i32 centre of rotation at 18, 22 and 26.
    const uint8_t* pbO = Head(object);
    EAddr rec = m_state.SubRecord(LoadU16(pbO + ObjectHead::kNumber), kSubPlacement);
    const uint8_t* pb = rec ? m_state.arena.Span(rec, kPlacementLength) : nullptr;
    if (!pb || LoadU16(pb + 2) < kPlacementLength || m_frames.size() > kMaxTreeDepth)
        return false;
    BinaryAngle a = LoadU16(pb + 4), b = LoadU16(pb + 6), c = LoadU16(pb + 8);
    if (a == 0 && b == 0 && c == 0)
        return false;
    int64_t centre[3] = {LoadI32(pb + 18), LoadI32(pb + 22), LoadI32(pb + 26)};
    int64_t pivot[3] = {int64_t{m_position.x} - m_eye.x + centre[0],
                        int64_t{m_position.y} - m_eye.y + centre[1],
                        int64_t{m_position.z} - m_eye.z + centre[2]};
    if (m_frames.empty())
    {
        int64_t sum = std::llabs(pivot[0]) + std::llabs(pivot[1]) + std::llabs(pivot[2]);
        for (int axis = 0; axis < 3; ++axis)
        {
            int64_t half = LoadI32(pbO + ObjectHead::kSize + 4 * axis) >> 1;
            sum += centre[axis] < half ? half - centre[axis] : centre[axis];
        }
        m_shift = RangeShift(sum);
    }
    RotationFrame f;
    f.px = Narrow(static_cast<int32_t>(pivot[0] >> m_shift));
    f.py = Narrow(static_cast<int32_t>(pivot[1] >> m_shift));
    f.pz = Narrow(static_cast<int32_t>(pivot[2] >> m_shift));
    f.code = MatFromAnglesInv(a, b, c, f.m);
    m_frames.push_back(f);
    return true;
}

uint16_t ViewPipeline::TransformBoxCorners(EAddr object)
{
    const uint8_t* pb = Head(object);
    return TransformBoxSize({LoadI32(pb + ObjectHead::kSize), LoadI32(pb + ObjectHead::kSize + 4),
                             LoadI32(pb + ObjectHead::kSize + 8)});
}

uint16_t ViewPipeline::TransformBoxSize(const Point3& size)
{
    m_size = size;
    Point3 d{Wrap(int64_t{m_position.x} - m_eye.x), Wrap(int64_t{m_position.y} - m_eye.y),
             Wrap(int64_t{m_position.z} - m_eye.z)};
    int64_t sum = std::max({int64_t{m_size.x} + std::llabs(d.x), int64_t{m_size.y} + std::llabs(d.y),
                            int64_t{m_size.z} + std::llabs(d.z)});
    // A box drawn outside its object's frame keeps the object's range reduction.
    if (m_frames.empty() && !m_bBoxDrawing)
        m_shift = RangeShift(sum);
    auto origin = [&](int64_t ox, int64_t oy, int64_t oz)
    {
        TransformedVertex v;
        // The corners take the parallel view's rules once they are summed.
        TransformEyeRelative(v, static_cast<int32_t>((d.x + ox) >> m_shift),
                             static_cast<int32_t>((d.y + oy) >> m_shift),
                             static_cast<int32_t>((d.z + oz) >> m_shift), false);
        return v;
    };
    TransformedVertex c0 = origin(0, 0, 0);
    TransformedVertex edge[3];
    const int32_t sizes[3] = {m_size.x, m_size.y, m_size.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (sizes[axis] == 0)
            continue;
        TransformedVertex e =
            origin(axis == 0 ? sizes[0] : 0, axis == 1 ? sizes[1] : 0, axis == 2 ? sizes[2] : 0);
        edge[axis].x = Narrow(e.x - c0.x);
        edge[axis].y = Narrow(e.y - c0.y);
        edge[axis].z = Narrow(e.z - c0.z);
    }
    for (uint32_t i = 0; i < kBoxCorners; ++i)
    {
        TransformedVertex v = c0;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (i & (4u >> axis))
            {
                v.x = Narrow(v.x + edge[axis].x);
                v.y = Narrow(v.y + edge[axis].y);
                v.z = Narrow(v.z + edge[axis].z);
            }
        }
        ParallelRules(v, true);
        FinishVertex(v);
        m_aVertices[i] = v;
        m_aObjectPoints[i] = {(i & 4) ? m_size.x >> m_shift : 0, (i & 2) ? m_size.y >> m_shift : 0,
                              (i & 1) ? m_size.z >> m_shift : 0};
    }
    m_boxOrigin = c0;
    for (int axis = 0; axis < 3; ++axis)
    {
        m_boxMatrix.m[axis] = edge[axis].x;
        m_boxMatrix.m[3 + axis] = edge[axis].y;
        m_boxMatrix.m[6 + axis] = edge[axis].z;
    }
    m_cVertices = kBoxCorners;
    return ClipOutcode(m_aVertices.data(), m_aOutcodes.data(), kBoxCorners);
}

uint16_t ViewPipeline::TransformShapePoints(EAddr pointList)
{
    const uint8_t* pbList = pointList ? m_state.arena.Span(pointList, 8) : nullptr;
    if (!pbList || LoadI16(pbList) != 0)
        return ClipOutcode(m_aVertices.data(), m_aOutcodes.data(), kBoxCorners);
    uint32_t cbList = LoadU16(pbList + 2);
    pbList = m_state.arena.Span(pointList, cbList);
    int32_t cPoints = pbList ? LoadI16(pbList + 4) : 0;
    int32_t cFrames = pbList ? LoadI16(pbList + 6) : 0;
    if (cPoints < 0 || cPoints + kBoxCorners > kVertexEntries)
        cPoints = 0;
    // The animation record (sub-record 7): a 14-byte entry per channel from 6, its frame value at 2.
    const uint16_t uNumber = LoadU16(Head(m_object) + ObjectHead::kNumber);
    EAddr anim = m_state.SubRecord(uNumber, kSubAnimation);
    uint32_t off = 8;
    uint32_t v = kBoxCorners;
    for (int32_t i = 0; i < cPoints; ++i, ++v)
    {
        if (off + kPointRecord > cbList)
            break;
        const uint8_t* pbRec = pbList + off;
        uint16_t uHeader = LoadU16(pbRec);
        uint32_t cbRec = kPointRecord;
        const uint8_t* pbData = pbRec + 2;
        if (uHeader & kPointAnimated)
        {
            cbRec = 2 + static_cast<uint32_t>(std::max(cFrames, 1)) * 6;
            if (off + cbRec > cbList)
                break;
            uint32_t uChannel = (uHeader >> 3) & 7;
            const uint8_t* pbAnim = anim ? m_state.arena.Span(anim, 6 + 14 * (uChannel + 1)) : nullptr;
            if (pbAnim)
            {
                int32_t k = (LoadI16(pbAnim + 6 + 14 * uChannel + 2) >> 8) - 1;
                if (k > 0 && k < cFrames)
                    pbData += 6 * k;
            }
        }
        TransformedVertex& out = m_aVertices[v];
        int32_t x = LoadI16(pbData), y = LoadI16(pbData + 2), z = LoadI16(pbData + 4);
        Point3 d{Wrap(int64_t{m_position.x} - m_eye.x), Wrap(int64_t{m_position.y} - m_eye.y),
                 Wrap(int64_t{m_position.z} - m_eye.z)};
        switch (uHeader & 7)
        {
        case 0:
            TransformEyeRelative(out, Wrap((int64_t{x} + d.x) >> m_shift),
                                 Wrap((int64_t{y} + d.y) >> m_shift), Wrap((int64_t{z} + d.z) >> m_shift));
            break;
        case 1:
        {
            out.x = Narrow(x);
            out.y = Narrow(y);
            out.z = Narrow(z);
            TransformShortPoint(out, m_boxMatrix, kGeneralMatrix);
            out.x = Narrow(out.x + m_boxOrigin.x);
            out.y = Narrow(out.y + m_boxOrigin.y);
            out.z = Narrow(out.z + m_boxOrigin.z);
            ParallelRules(out, true);
            FinishVertex(out);
            break;
        }
        case 2:
        {
            // Both references must name vertices this object has already written; others leave the slot
            // at the origin.
            uint16_t a = LoadU16(pbData), b = LoadU16(pbData + 2);
            uint8_t sh = pbData[4], f = pbData[5];
            if ((a & 0x8000) || (b & 0x8000) || a >= v || b >= v)
            {
                out = TransformedVertex{};
                break;
            }
            const TransformedVertex& A = m_aVertices[a];
            const TransformedVertex& B = m_aVertices[b];
            auto mix = [&](int32_t p, int32_t q)
            { return Narrow(f == 0 ? p + ((q - p) >> (sh & 31)) : p + (((q - p) * f) >> (sh & 31))); };
            out.x = mix(A.x, B.x);
            out.y = mix(A.y, B.y);
            out.z = mix(A.z, B.z);
            if (m_parallelDepth != 0 && out.z != (m_parallelDepth >> m_shift))
                out.z = Narrow(-(m_parallelDepth >> m_shift));
            FinishVertex(out);
            break;
        }
        case 3:
            TransformEyeRelative(out, Wrap((int64_t{static_cast<uint16_t>(x)} + d.x) >> m_shift),
                                 Wrap((int64_t{static_cast<uint16_t>(y)} + d.y) >> m_shift),
                                 Wrap((int64_t{static_cast<uint16_t>(z)} + d.z) >> m_shift));
            break;
        default:
            break;
        }
        if (uHeader & kPointBoxOrigin)
        {
            m_boxOrigin.x = out.x;
            m_boxOrigin.y = out.y;
            m_boxOrigin.z = out.z;
        }
        off += cbRec;
    }
    m_cVertices = v;
    return ClipOutcode(m_aVertices.data(), m_aOutcodes.data(), static_cast<int32_t>(v));
}

uint32_t ViewPipeline::LoadOrderRecord(uint16_t uNumber)
{
    // Sub-record 11: u16 count at 4, then 6-byte entries {i16 colour number, u16 value, 2 bytes}.
    m_pOrder = nullptr;
    m_cOrder = 0;
    EAddr rec = m_state.SubRecord(uNumber, kSubOrder);
    const uint8_t* pb = rec ? m_state.arena.Span(rec, 6) : nullptr;
    if (!pb)
        return 0;
    uint32_t cb = LoadU16(pb + 2);
    pb = cb >= 6 ? m_state.arena.Span(rec, cb) : nullptr;
    if (!pb)
        return 0;
    // A count beyond the record, or beyond what a command's 16-bit length holds, is cut.
    m_cOrder = std::min<uint32_t>({LoadU16(pb + 4), (cb - 6) / 6, 2000});
    m_pOrder = pb + 6;
    return m_cOrder;
}

void ViewPipeline::LoadReflectance(uint16_t uNumber)
{
    // Sub-record 23: unsigned base colours from 4, one per colour number.
    m_pReflectance = nullptr;
    m_cReflectance = 0;
    EAddr rec = m_state.SubRecord(uNumber, kSubReflectance);
    const uint8_t* pb = rec ? m_state.arena.Span(rec, 4) : nullptr;
    uint32_t cb = pb ? LoadU16(pb + 2) : 0;
    pb = cb > 4 ? m_state.arena.Span(rec, cb) : nullptr;
    if (pb)
    {
        m_pReflectance = pb + 4;
        m_cReflectance = cb - 4;
    }
}

void ViewPipeline::MarkHiddenColour(uint16_t uColour)
{
    if (!m_orderCommand)
        return;
    uint8_t* pbValues = m_state.arena.Host(m_orderCommand);
    for (uint32_t i = 0; i < m_cOrder; ++i)
        if (LoadI16(m_pOrder + 6 * i) == static_cast<int16_t>(uColour))
            StoreU16(pbValues + 2 * i, LoadU16(pbValues + 2 * i) | 0x8000);
}

bool ViewPipeline::ChooseColourTable(EAddr object, int32_t iShape)
{
    m_pColours = nullptr;
    m_cColours = 0;
    uint16_t uNumber = LoadU16(Head(object) + ObjectHead::kNumber);
    EAddr table = m_state.SubRecord(uNumber, kSubColourTable);
    if (table == kNullAddr)
    {
        // The last colour-table chunk of the shape's group.
        table = ShapeChunk(iShape, kChunkColourTable, true);
    }
    const uint8_t* pb = table ? m_state.arena.Span(table, 4) : nullptr;
    if (!pb)
        return false;
    uint32_t cb = LoadU16(pb + 2);
    if (cb <= 4 || !m_state.arena.Span(table, cb))
        return false;
    m_pColours = m_state.arena.Span(table, cb) + 4;
    m_cColours = cb - 4;
    return true;
}

void ViewPipeline::ProjectVertex(uint32_t i, int16_t& x, int16_t& y)
{
    if (m_aScreen[2 * i] != -1)
    {
        x = m_aScreen[2 * i];
        y = m_aScreen[2 * i + 1];
        return;
    }
    const TransformedVertex& v = m_aVertices[i];
    if (v.depth <= 0)
    {
        x = Narrow(m_cx);
        y = Narrow(m_cy);
    }
    else
    {
        x = Narrow(m_cx + (static_cast<int32_t>(v.x) * m_sx) / v.depth);
        y = Narrow(m_cy - (static_cast<int32_t>(v.y) * m_sy) / v.depth);
    }
    m_aScreen[2 * i] = x;
    m_aScreen[2 * i + 1] = y;
}

// Whether the facet through the vertices faces the eye: N = (P0 - P1) x (P2 - P1) with P as (x, y, clip
// depth); the front faces the eye when N . P1 < 0.
bool ViewPipeline::FacetFaces(const uint16_t* pIdx) const
{
    const TransformedVertex& p0 = m_aVertices[pIdx[0]];
    const TransformedVertex& p1 = m_aVertices[pIdx[1]];
    const TransformedVertex& p2 = m_aVertices[pIdx[2]];
    int32_t ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.depth - p1.depth;
    int32_t bx = p2.x - p1.x, by = p2.y - p1.y, bz = p2.depth - p1.depth;
    int64_t nx = int64_t{ay} * bz - int64_t{az} * by;
    int64_t ny = int64_t{az} * bx - int64_t{ax} * bz;
    int64_t nz = int64_t{ax} * by - int64_t{ay} * bx;
    return nx * p1.x + ny * p1.y + nz * p1.depth < 0;
}

void ViewPipeline::ProjectFacets(const ShapeRefs& shape, EAddr object)
{
    const uint8_t* pbList = m_state.arena.Span(shape.polygons, shape.cbPolygons);
    uint16_t uType = LoadU16(Head(object) + ObjectHead::kObjectType);
    const int32_t iShape = uType == 0xFFFF ? -1 : uType;
    ChooseColourTable(object, iShape);
    ChooseTextures(object, iShape);
    std::fill_n(m_aScreen.begin(), 2 * m_cVertices, int16_t{-1});
    // With a vertex outside the view pyramid the facets go through the clipping path.
    const bool bClip = (m_uSummary >> 8) != 0;
    LoadReflectance(LoadU16(Head(object) + ObjectHead::kNumber));
    const bool bLit = (m_state.uEngineFlags & kEngineFlagLights) && m_pReflectance;
    const bool bZeroDrawn = (m_state.uEngineFlags & kEngineFlagDrawZeroColour) != 0;
    m_lightCache = -1;
    if (bClip)
        ClearEdgeCache();
    // The facet flags, one byte per facet (none: 0).
    const uint8_t* pbFlags = nullptr;
    uint32_t cFlags = 0;
    if (EAddr flags = ShapeChunk(iShape, kShapeFacetFlags, false))
    {
        const uint8_t* pb = m_state.arena.Span(flags, 6);
        uint32_t cb = pb ? LoadU16(pb + 2) : 0;
        if (cb >= 6 && (pb = m_state.arena.Span(flags, cb)))
        {
            cFlags = std::min<uint32_t>(LoadU16(pb + 4), cb - 6);
            pbFlags = pb + 6;
        }
    }
    const uint8_t* pbInfo = m_state.drivers.displayInfo
                                ? m_state.arena.Span(m_state.drivers.displayInfo, DisplayInfoField::kLength)
                                : nullptr;
    const bool bDriverSorts = pbInfo && (LoadU32(pbInfo + DisplayInfoField::kFlags) & kDisplayNoOrdering);
    const uint32_t cFacets = LoadU16(pbList + 4);

    // Reads facet f at offset off: its corners into pIdx; false when a corner names no written point.
    auto corners = [&](uint32_t offFacet, uint16_t* pIdx, uint8_t& uAnd)
    {
        const uint8_t* pbF = pbList + offFacet;
        uint32_t n = pbF[0];
        bool bGood = n > 0;
        uAnd = 0xFF;
        for (uint32_t i = 0; i < n && bGood; ++i)
        {
            uint32_t idx = LoadU16(pbF + 4 + 2 * i) + kBoxCorners;
            bGood = idx < m_cVertices;
            pIdx[i] = static_cast<uint16_t>(idx);
            if (bGood)
                uAnd &= m_aOutcodes[idx];
        }
        return bGood;
    };
    uint16_t aLightIdx[256];
    uint32_t nLight = 0;
    // The base colour: from the reflectance record when lights are on, else the colour table's.
    auto base = [&](uint8_t uColour)
    {
        const uint32_t e = uColour == 0 ? 0 : uColour - 1u;
        if (bLit)
            return e < m_cReflectance ? m_pReflectance[e] : uint8_t{0};
        if (m_pColours)
            return e < m_cColours ? m_pColours[e] : uint8_t{0};
        return uColour;
    };
    auto shade = [&](const uint16_t* pIdx, uint32_t n, uint8_t uFlags, uint8_t uBase)
    {
        if (!bLit)
            return uBase;
        // A facet lit like the one before reuses its level, or that facet's geometry when it has none.
        if (uFlags & kFacetLitLikePrevious)
            return FacetLight(nLight ? aLightIdx : pIdx, nLight ? nLight : n, uBase, true);
        return FacetLight(pIdx, n, uBase);
    };
    // Draws one visible facet; false when the display list is full.
    auto emit = [&](const uint16_t* pIdx, uint32_t n, uint8_t uColour, uint8_t uFlags, uint8_t uBase,
                    uint8_t uShade, bool bBehind)
    {
        const bool bKeep = bZeroDrawn || (uFlags & kFacetKeepZero);
        if (bClip)
        {
            // Clipped facets are judged by their base colour, drawn ones by their lit shade.
            if (uBase != 0 || bKeep)
                ClipFacet(pIdx, n, uColour, uFlags, uShade, bBehind);
            return !m_bFull;
        }
        // A facet that may be textured is drawn whatever its colour, its texture record before its polygon.
        const bool bTextured = m_pTextures && n >= 3;
        if (uShade == 0 && !bKeep && !bTextured)
            return true;
        if (bTextured && EmitTextureRecord(uColour, uFlags, uShade, pIdx, n))
            ++m_cRunRecords;
        ClipPoint aPoints[256];
        for (uint32_t i = 0; i < n; ++i)
        {
            ProjectVertex(pIdx[i], aPoints[i].x, aPoints[i].y);
            aPoints[i].depth = static_cast<int32_t>(m_aVertices[pIdx[i]].z) << m_shift;
        }
        return WriteRecord(uColour, uFlags, uShade, static_cast<uint16_t>(n), aPoints, n);
    };

    // The depth-sorted group: entries linked in decreasing key order.
    int32_t cGroupLeft = 0;
    enum class Attach
    {
        None,
        Open,
        Attaching
    } attach = Attach::None;
    int32_t iAnchor = -1, iHead = -1;
    m_group.clear();
    auto flush = [&]()
    {
        uint16_t aIdx[256];
        for (int32_t i = iHead; i >= 0; i = m_group[static_cast<size_t>(i)].next)
        {
            const GroupEntry& g = m_group[static_cast<size_t>(i)];
            uint8_t uAnd;
            corners(g.off, aIdx, uAnd);
            const uint8_t* pbF = pbList + g.off;
            if (!(g.mark & 0x8000) && !emit(aIdx, pbF[0], pbF[1], g.flags, g.base, g.shade, g.bBehind))
                return false;
            if (g.mark != 0 && !SplitNode(pbF[1]))
                return false;
        }
        m_group.clear();
        iHead = iAnchor = -1;
        return true;
    };

    uint8_t uOrientation = 1;
    EAddr flag8Write = kNullAddr;
    m_iFlag8State = 0;
    uint16_t aIdx[256];
    uint32_t off = 6;
    for (uint32_t f = 0; f < cFacets; ++f)
    {
        if (off + 4 > shape.cbPolygons)
            break;
        const uint32_t offFacet = off;
        const uint8_t* pbF = pbList + off;
        const uint32_t n = pbF[0];
        const uint8_t uColour = pbF[1];
        off += 4 + 2 * n;
        if (off > shape.cbPolygons)
            break;
        const uint8_t uFlags = f < cFlags ? pbFlags[f] : 0;
        const uint8_t uNextFlags = f + 1 < cFlags ? pbFlags[f + 1] : 0;
        const bool bInGroup = cGroupLeft > 0;
        auto countDown = [&]()
        {
            if (bInGroup && --cGroupLeft == 0 && !flush())
                return false;
            return true;
        };
        // Every corner must name a point this object has written; a facet that does not is skipped.
        uint8_t uAnd;
        if (!corners(offFacet, aIdx, uAnd))
        {
            if (!countDown())
                return;
            continue;
        }
        if (!(uFlags & kFacetLitLikePrevious))
        {
            nLight = n;
            std::copy_n(aIdx, n, aLightIdx);
        }
        if (uFlags & kFacetHidden)
        {
            // A hidden facet of four corners starts a depth-sorted group of (corner 0 x corner 1 + 1) facets,
            // itself included, at most 2500.
            if (n == 4 && !bDriverSorts && !bInGroup)
            {
                uint16_t uLength = static_cast<uint16_t>(LoadU16(pbF + 4) * LoadU16(pbF + 6) + 1);
                cGroupLeft = std::min<int32_t>(uLength, kGroupLimit);
                m_group.clear();
                iHead = iAnchor = -1;
                attach = Attach::None;
                if (--cGroupLeft == 0 && !flush())
                    return;
            }
            else if (!countDown())
                return;
            continue;
        }
        // Visibility: tested, or inherited from the facet before (0x40), 0x20 turning what is handed on.
        const uint8_t f20 = (uFlags & kFacetTurnsOrientation) ? 1 : 0;
        bool bVisible;
        bool bBehind = false;
        if ((uFlags & kFacetDoubleSided) && !bClip)
        {
            bVisible = true;
            uOrientation = 1;
        }
        else if (uFlags & kFacetInherits)
            bVisible = (uOrientation ^ f20) != 0;
        else if (bClip && uAnd != 0 && !m_pOrder && !(uNextFlags & kFacetInherits))
            bVisible = false; // wholly outside one plane of the pyramid: no test needed
        else
        {
            uint8_t o = (n < 3 || FacetFaces(aIdx)) ? 1 : 0;
            bVisible = o != 0;
            uOrientation = o ^ f20;
        }
        if (bClip && (uFlags & kFacetDoubleSided) && !bVisible)
        {
            // Seen from behind, a double-sided facet is drawn with its outline reversed.
            bVisible = true;
            bBehind = true;
        }
        if (bClip)
        {
            if (uFlags & kFacetKeepZero)
            {
                m_iFlag8State = 2;
                flag8Write = m_write;
            }
            else if (m_iFlag8State > 0)
                --m_iFlag8State;
            // A colour-0 facet right before one that is not seen is taken back.
            if (m_iFlag8State == 1 && !bVisible && m_write != flag8Write && m_cRunRecords > 0 &&
                m_cPolygons > 0)
            {
                m_write = flag8Write;
                --m_cRunRecords;
                --m_cPolygons;
            }
        }
        if (!bInGroup)
        {
            if (!bVisible)
            {
                MarkHiddenColour(uColour);
                if (!(uFlags & kFacetLitLikePrevious))
                    m_lightCache = -1;
                m_iFlag8State = 0;
                continue;
            }
            const uint8_t uBase = base(uColour);
            if (!emit(aIdx, n, uColour, uFlags, uBase, shade(aIdx, n, uFlags, uBase), bBehind))
                return;
            continue;
        }
        // In a group: attached after the anchor, or sorted by the largest depth of its corners.
        const int32_t e = static_cast<int32_t>(m_group.size());
        if (!(uFlags & kFacetAttach) || attach == Attach::None)
        {
            if (bVisible)
            {
                iAnchor = e;
                attach = Attach::Open;
            }
            else
                attach = Attach::None;
        }
        else if (bVisible)
            attach = Attach::Attaching;
        uint16_t uMark = 0;
        for (uint32_t i = 0; m_orderCommand && i < m_cOrder; ++i)
            if (LoadI16(m_pOrder + 6 * i) == static_cast<int16_t>(uColour))
            {
                uMark = static_cast<uint16_t>(LoadU16(m_pOrder + 6 * i + 2) | (bVisible ? 0 : 0x8000));
                break;
            }
        if (bVisible || uMark != 0)
        {
            GroupEntry g;
            g.off = offFacet;
            g.mark = uMark;
            g.flags = uFlags;
            g.bBehind = bBehind;
            g.base = base(uColour);
            g.shade = bVisible ? shade(aIdx, n, uFlags, g.base) : 0;
            if (attach == Attach::Attaching && iAnchor >= 0)
            {
                g.key = -1;
                GroupEntry& a = m_group[static_cast<size_t>(iAnchor)];
                g.prev = iAnchor;
                g.next = a.next;
                m_group.push_back(g);
                GroupEntry& anchor = m_group[static_cast<size_t>(iAnchor)];
                if (anchor.next >= 0)
                    m_group[static_cast<size_t>(anchor.next)].prev = e;
                anchor.next = e;
                iAnchor = e;
            }
            else
            {
                int32_t key = 0;
                for (uint32_t i = 0; i < n; ++i)
                    key = std::max<int32_t>(key, m_aVertices[aIdx[i]].z);
                g.key = key;
                // Before the first entry of smaller key (of equal key too, for an unmarked facet).
                int32_t at = iHead, last = -1;
                for (; at >= 0; last = at, at = m_group[static_cast<size_t>(at)].next)
                {
                    const GroupEntry& h = m_group[static_cast<size_t>(at)];
                    if (h.key != -1 && (h.key < key || (h.key == key && uMark == 0)))
                        break;
                }
                g.prev = last;
                g.next = at;
                m_group.push_back(g);
                if (at >= 0)
                    m_group[static_cast<size_t>(at)].prev = e;
                if (last >= 0)
                    m_group[static_cast<size_t>(last)].next = e;
                else
                    iHead = e;
            }
        }
        if (!countDown())
            return;
    }
    // A group cut short by the end of the list is drawn as far as it goes.
    if (cGroupLeft > 0)
        flush();
}

bool ViewPipeline::SplitNode(uint8_t uColour)
{
    // The current run is closed with its end mark; a copy of the node's head follows as its next sibling,
    // with the draw-order command, whose values of the facet's colour are marked, and a new empty run.
    uint8_t* pbRun = m_state.arena.Host(m_run);
    StoreU16(pbRun + 2, static_cast<uint16_t>(m_write - m_run));
    StoreU16(pbRun + 4, m_cRunRecords);
    uint32_t cbOrder = m_orderCommand ? LoadU16(m_state.arena.Host(m_orderCommand - 4) + 2) : 0;
    EAddr end = m_write;
    if (!Room(2 + kNodeHeadLength + cbOrder + 6))
        return false;
    StoreU16(m_state.arena.Host(end), kNodeEndMark);
    EAddr node = end + 2;
    uint8_t* pbN = m_state.arena.Host(node);
    std::memcpy(pbN, m_state.arena.Host(m_current), kNodeHeadLength);
    StoreU16(pbN + NodeField::kFirstCommand, kNodeHeadLength);
    StoreU32(pbN + NodeField::kPrevious, m_current);
    StoreU32(pbN + NodeField::kChild, kNullAddr);
    StoreU32(m_state.arena.Host(m_current) + NodeField::kNext, node);
    if (cbOrder)
    {
        std::memcpy(pbN + kNodeHeadLength, m_state.arena.Host(m_orderCommand - 4), cbOrder);
        m_orderCommand = node + kNodeHeadLength + 4;
        MarkHiddenColour(uColour);
    }
    m_current = node;
    m_run = node + kNodeHeadLength + cbOrder;
    uint8_t* pbNewRun = m_state.arena.Host(m_run);
    StoreU16(pbNewRun, kCommandPolygons);
    StoreU16(pbNewRun + 2, 6);
    StoreU16(pbNewRun + 4, 0);
    m_cRunRecords = 0;
    return true;
}

} // namespace Quillomere
