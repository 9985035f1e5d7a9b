// The three command buffers: queuing single items into merged runs, texts and images; executing a buffer's
// node tree (children inside their parent's first polygon run); and the items drawn now: points, lines,
// polygons, discs and ellipses, rectangles and texts.
#include "View3D/view3d.h"

#include "Engine/bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Quillomere
{

namespace
{
constexpr uint8_t kRunModeEditing = 64;
constexpr uint32_t kEngineFlagCrossHair = 0x10;
constexpr uint32_t kEngineFlagAxes = 0x2000000;
constexpr uint8_t kAxesColour = 13;
// The axes, their arrow heads and their letters, as segments in the view's own turn.
constexpr int16_t kAxisSegments[35][6] = {
    {0, 0, 0, 1000, 0, 0},         {0, 0, 0, 0, 1000, 0},          {0, 0, 0, 0, 0, 1000},
    {1000, 0, 0, 750, 50, 0},      {1000, 0, 0, 750, -50, 0},      {1000, 0, 0, 750, 0, 50},
    {1000, 0, 0, 750, 0, -50},     {750, 50, 0, 750, 0, 50},       {750, 0, 50, 750, -50, 0},
    {750, -50, 0, 750, 0, -50},    {750, 0, -50, 750, 50, 0},      {0, 1000, 0, 50, 750, 0},
    {0, 1000, 0, -50, 750, 0},     {0, 1000, 0, 0, 750, 50},       {0, 1000, 0, 0, 750, -50},
    {0, 750, 50, 50, 750, 0},      {50, 750, 0, 0, 750, -50},      {0, 750, -50, -50, 750, 0},
    {-50, 750, 0, 0, 750, 50},     {0, 0, 1000, 50, 0, 750},       {0, 0, 1000, -50, 0, 750},
    {0, 0, 1000, 0, 50, 750},      {0, 0, 1000, 0, -50, 750},      {50, 0, 750, 0, 50, 750},
    {0, 50, 750, -50, 0, 750},     {-50, 0, 750, 0, -50, 750},     {0, -50, 750, 50, 0, 750},
    {1100, 100, 0, 1200, -100, 0}, {1200, 100, 0, 1100, -100, 0},  {-50, 1300, 0, 0, 1200, 0},
    {50, 1300, 0, 0, 1200, 0},     {0, 1200, 0, 0, 1100, 0},       {0, 100, 1100, 0, 100, 1200},
    {0, 100, 1200, 0, -100, 1100}, {0, -100, 1100, 0, -100, 1200},
};
constexpr uint8_t kWindowFrame = 0x10;
constexpr uint8_t kCrossHairColour = 8;
constexpr uint32_t kEngineFlagLinkedOutput = 0x08000000u;
constexpr uint32_t kMaxVertexSize = 20;
// Offsets of the scratch records in their fixed area.
constexpr uint32_t kScratchLine = 0;
// The line record written in DrawItem takes 18 bytes, so the text record can start at 20. Each
// kind of record has its own place in the scratch area, so filling one leaves the others as they
// were.
constexpr uint32_t kScratchText = 20;
constexpr uint32_t kScratchState = 40;
constexpr uint32_t kScratchBuffer = 48;
constexpr uint32_t kScratchItem = 68;
// Room for a six-byte item head and four vertices of the largest size: 68 + 6 + 80 = 154 bytes.
// DriverPolygon caps its vertex count at four to stay within this.
constexpr uint32_t kScratchLength = kScratchItem + 6 + 4 * kMaxVertexSize;
// A tree deeper than the world's own cannot come from view building; the walk stops there.
constexpr int kMaxListDepth = 70;
// ExecuteBuffer and PickObject each load this budget before a walk, and the whole tree shares it.
// The depth limit alone would not stop a chain of siblings that links back to itself.
constexpr uint32_t kMaxListNodes = 32768;
namespace TextField
{
// kText holds a 32-bit arena address, not the characters themselves. A queued text has its
// characters stored directly behind the record.
constexpr uint32_t kX = 0, kY = 2, kLayout = 4, kFont = 6, kMax = 8, kColour2 = 10, kColour = 11, kText = 12,
                   kFlags = 16;
}

void PutRectItem(uint8_t* pb, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour)
{
    StoreI16(pb, static_cast<int16_t>(x1));
    StoreI16(pb + 2, static_cast<int16_t>(y1));
    StoreI16(pb + 4, static_cast<int16_t>(x2));
    StoreI16(pb + 6, static_cast<int16_t>(y2));
    pb[8] = colour;
    pb[9] = 0;
}
} // namespace

// During a walk this answers from the copy ExecuteBuffer took, so one buffer is drawn under one
// set of capabilities. Otherwise it reads the display info block afresh, and without a readable
// block it reports no capabilities.
uint32_t ViewPipeline::DisplayFlags() const
{
    if (m_bExecuting)
        return m_uDisplayFlags;
    const uint8_t* pb = m_state.drivers.displayInfo
                            ? m_state.arena.Span(m_state.drivers.displayInfo, DisplayInfoField::kLength)
                            : nullptr;
    return pb ? LoadU32(pb + DisplayInfoField::kFlags) : 0;
}

uint32_t ViewPipeline::VertexSize() const
{
    // Four bytes is the smallest size because x and y take two bytes each. The upper bound keeps
    // vertices within the scratch records and the local item in QueueAxes. Queued items and the
    // walk must use the same size, or the item offsets no longer match.
    return static_cast<uint32_t>(std::clamp<int16_t>(m_state.views.iVertexSize, 4, kMaxVertexSize));
}

void ViewPipeline::ResetCommandBuffers()
{
    // Buffer 0's queue lives in the second half of the display-list area, so that what is queued while a
    // view is drawn never overwrites the list; buffers 1 and 2 have areas of their own.
    const EAddr aAreas[kCommandBufferCount] = {m_state.views.displayList + m_state.views.cbDisplayList,
                                               m_state.views.commandBuffers[0],
                                               m_state.views.commandBuffers[1]};
    for (int32_t b = 0; b < kCommandBufferCount; ++b)
    {
        CommandBuffer& buffer = m_aBuffers[static_cast<size_t>(b)];
        // Clearing the record forgets the open node and its runs, so anything queued but not yet
        // handed over is dropped.
        buffer = {};
        buffer.area = aAreas[b];
        buffer.cbCapacity = m_state.views.cbDisplayList;
        buffer.start = buffer.write = buffer.area;
    }
}

// Returns a host pointer at the write position, or null when cb bytes and the end mark do not fit.
// It does not move the write position; the caller adds the length once its data is stored.
uint8_t* ViewPipeline::BufferRoom(CommandBuffer& buffer, uint32_t cb)
{
    // Every write stays inside the buffer's capacity and its block, with two bytes for the end mark.
    if (buffer.write < buffer.area || buffer.write + cb + 2 > buffer.area + buffer.cbCapacity)
        return nullptr;
    return m_state.arena.Span(buffer.write, cb + 2);
}

// Starts an empty node at the buffer's start, overwriting the list handed over before it. The end
// mark goes directly behind the zeroed head, so the node can be walked before it holds a command.
// When there is no room, buffer.node stays null, and QueueDrawCommand tests for that.
void ViewPipeline::OpenBufferNode(CommandBuffer& buffer)
{
    buffer.write = buffer.start;
    uint8_t* pb = BufferRoom(buffer, kNodeHeadLength);
    if (!pb)
        return;
    std::memset(pb, 0, kNodeHeadLength);
    StoreU16(pb + NodeField::kFirstCommand, kNodeHeadLength);
    StoreU16(pb + kNodeHeadLength, kNodeEndMark);
    buffer.node = buffer.start;
    buffer.write = buffer.start + kNodeHeadLength;
    buffer.polygons = buffer.rects = kNullAddr;
    buffer.cbUsed = kNodeHeadLength;
    buffer.iLastCode = 0;
}

// Executes what has been queued and closes the node, so that the next item opens a new one at the
// buffer's start. The list stays in memory until then. A buffer without an open node is left
// alone.
void ViewPipeline::HandOverBuffer(int32_t b)
{
    CommandBuffer& buffer = m_aBuffers[static_cast<size_t>(b)];
    if (buffer.node == kNullAddr || buffer.write == buffer.start)
        return;
    EAddr end = buffer.write + 2; // past the end mark
    ExecuteBuffer(b, buffer.start, end);
    buffer.write = end;
    buffer.node = buffer.polygons = buffer.rects = kNullAddr;
    buffer.cbUsed = 0;
}

// Adds one item to buffer b and, with bFlush, executes the buffer afterwards. Null data or a
// length of zero or less adds nothing, so such a call with bFlush set is a plain flush. An index
// outside the buffers is ignored.
void ViewPipeline::QueueDrawCommand(int16_t code, const uint8_t* pbData, int32_t cb, bool bFlush, int32_t b)
{
    if (b < 0 || b >= kCommandBufferCount)
        return;
    CommandBuffer& buffer = m_aBuffers[static_cast<size_t>(b)];
    if (buffer.area == kNullAddr)
        ResetCommandBuffers();
    if (pbData && cb > 0)
    {
        // When the item and its slack might not fit, the queued items are executed first. They are
        // thereby drawn before the new one, and the buffer starts again from empty.
        if (buffer.cbUsed + cb + static_cast<int32_t>(kQueueSlack) > static_cast<int32_t>(buffer.cbCapacity))
            HandOverBuffer(b);
        if (buffer.node == kNullAddr)
            OpenBufferNode(buffer);
        if (buffer.node == kNullAddr)
            return;
        const uint32_t cbItem = static_cast<uint32_t>(cb);
        // Items of one code that follow each other share a run, whose six-byte head holds code,
        // length and item count. The length includes the head: two items of 10 bytes give first
        // length 16 and count 1, then length 26 and count 2.
        auto appendToRun = [&](EAddr& run)
        {
            const uint8_t* pbRun = run ? m_state.arena.Span(run, 6) : nullptr;
            // A run can grow only while it is the last command in the buffer, since its items must
            // lie next to each other. Comparing the last code ensures this, and also keeps plain
            // and special items apart although they share one run address. A run that would pass
            // kRunLimit is followed by a new one.
            if (buffer.iLastCode != code || !pbRun || LoadU16(pbRun + 2) + cbItem > kRunLimit)
            {
                uint8_t* pbNew = BufferRoom(buffer, 6 + cbItem);
                if (!pbNew)
                    return;
                StoreU16(pbNew, static_cast<uint16_t>(code));
                StoreU16(pbNew + 2, 6);
                StoreU16(pbNew + 4, 0);
                run = buffer.write;
                buffer.write += 6;
                buffer.cbUsed += 6;
            }
            uint8_t* pbItem = BufferRoom(buffer, cbItem);
            if (!pbItem)
                return;
            std::memcpy(pbItem, pbData, cbItem);
            uint8_t* pbHead = m_state.arena.Host(run);
            // The head is updated only after the item has been copied, so its length and count
            // cover stored items only.
            StoreU16(pbHead + 2, static_cast<uint16_t>(LoadU16(pbHead + 2) + cbItem));
            StoreU16(pbHead + 4, static_cast<uint16_t>(LoadU16(pbHead + 4) + 1));
            buffer.write += cbItem;
            buffer.cbUsed += cb;
            buffer.iLastCode = code;
        };
        switch (code)
        {
        case kCommandPolygons:
        case kCommandSpecialPolygons:
            appendToRun(buffer.polygons);
            break;
        case kCommandRects:
        case kCommandSpecialRects:
            appendToRun(buffer.rects);
            break;
        case kCommandText:
        {
            if (cbItem < kTextRecordLength)
                break;
            // The text behind its record: the string with its NUL, or cut to the maximum length without
            // it. Only the bytes its block holds are read, so a text without a NUL stops at the block's end.
            EAddr text = LoadU32(pbData + TextField::kText);
            // A negative maximum means the string runs to its NUL. For "AB" with -1, three bytes
            // are stored, the NUL included; with a maximum of 1, only the "A" is stored, without a
            // NUL.
            int32_t cMax = LoadI16(pbData + TextField::kMax);
            // The handover test above counted the record but not the string, so the string is
            // limited here to what the buffer still holds. The comparison before the subtraction
            // keeps the unsigned limit from wrapping round when even the record would not fit.
            uint32_t cbRoom = buffer.area + buffer.cbCapacity - buffer.write;
            uint32_t cbLimit = cbRoom > 4 + kTextRecordLength + 2 ? cbRoom - (4 + kTextRecordLength + 2) : 0;
            uint32_t cbText = 0;
            bool bNul = false;
            for (uint8_t ch = 1; cbText < cbLimit && (cMax < 0 || cbText < static_cast<uint32_t>(cMax));)
            {
                // A failed read means the string has left its block; the characters counted so far
                // are kept.
                if (!m_state.arena.Read8(text + cbText, ch))
                    break;
                ++cbText;
                if (ch == 0)
                {
                    bNul = true;
                    break;
                }
            }
            uint32_t cbCommand = 4 + kTextRecordLength + cbText;
            uint8_t* pb = BufferRoom(buffer, cbCommand);
            if (!pb)
                break;
            StoreU16(pb, kCommandText);
            StoreU16(pb + 2, static_cast<uint16_t>(cbCommand));
            std::memcpy(pb + 4, pbData, kTextRecordLength);
            for (uint32_t i = 0; i < cbText; ++i)
                m_state.arena.Read8(text + i, pb[4 + kTextRecordLength + i]);
            // A stored text without its NUL is drawn no further than what was stored.
            if (!bNul && (cMax < 0 || static_cast<uint32_t>(cMax) > cbText))
                StoreI16(pb + 4 + TextField::kMax, static_cast<int16_t>(cbText));
            buffer.write += cbCommand;
            buffer.cbUsed += static_cast<int32_t>(cbCommand);
            buffer.iLastCode = code;
            break;
        }
        // Each image is a command of its own and is not merged. Setting the last code here also
        // makes the next polygon or rectangle start a new run behind it.
        case kCommandImage:
        {
            uint8_t* pb = BufferRoom(buffer, 4 + cbItem);
            if (!pb)
                break;
            StoreU16(pb, kCommandImage);
            StoreU16(pb + 2, static_cast<uint16_t>(4 + cbItem));
            std::memcpy(pb + 4, pbData, cbItem);
            buffer.write += 4 + cbItem;
            buffer.cbUsed += 4 + cb;
            buffer.iLastCode = code;
            break;
        }
        default:
            break;
        }
        // The end mark is rewritten after each item, so the list stays complete at every moment.
        // The write position does not move past it, so the next command overwrites it. BufferRoom
        // has kept these two bytes free.
        StoreU16(m_state.arena.Host(buffer.write), kNodeEndMark);
    }
    if (bFlush)
        HandOverBuffer(b);
}

// Either passes the whole list to a display that takes buffers, or walks the node tree here and
// draws command by command. In the first case no window is loaded and no node is visited.
void ViewPipeline::ExecuteBuffer(int32_t b, EAddr start, EAddr end)
{
    (void)b;
    if (DisplayFlags() & kDisplayTakesBuffers)
    {
        // The driver takes the whole buffer: its start twice, its length, the suppression counter and the
        // engine flags (the linked-output bit only while running or editing).
        if (m_scratch == kNullAddr)
            m_scratch = EngineAllocFixed(m_state.arena, kScratchLength);
        uint8_t* pb = m_state.arena.Host(m_scratch + kScratchBuffer);
        uint32_t uFlags = m_state.uEngineFlags;
        if (m_state.views.uRunMode != kRunModeRunning && m_state.views.uRunMode != kRunModeEditing)
            uFlags &= ~kEngineFlagLinkedOutput;
        StoreU32(pb, start);
        StoreU32(pb + 4, start);
        StoreI32(pb + 8, static_cast<int32_t>(end - start));
        StoreI16(pb + 12, m_iSuppression);
        StoreU32(pb + 14, uFlags);
        if (m_state.drivers.pDisplay)
            m_state.drivers.pDisplay->CommandBuffer(m_scratch + kScratchBuffer);
        return;
    }
    // The window and an empty span list must be ready before the first node is drawn. The word at
    // offset 2 is the row count, the same field that ClearDisplays fills.
    LoadWindow();
    StoreI16(m_state.arena.Host(m_state.cells.spanList) + 2, 0);
    // The display's capabilities hold for the whole walk.
    m_uDisplayFlags = DisplayFlags();
    // Set only after the flags have been read, because DisplayFlags answers from m_uDisplayFlags
    // from here on. While it is set, PickObject refuses to start a walk, which would otherwise
    // overwrite the node budget.
    m_bExecuting = true;
    m_cNodesLeft = kMaxListNodes;
    ExecuteNodes(start, 0);
    m_bExecuting = false;
}

// Executes a list from a given node without closing or emptying the buffer it lies in.
void ViewPipeline::ExecuteDrawList(EAddr node)
{
    // The length handed to a driver that takes whole buffers runs to the write position of the buffer the
    // node lies in, or to the end of the last build for the display list.
    for (int32_t b = 0; b < kCommandBufferCount; ++b)
    {
        const CommandBuffer& buffer = m_aBuffers[static_cast<size_t>(b)];
        if (buffer.area && node >= buffer.area && node < buffer.area + buffer.cbCapacity)
        {
            // The two extra bytes take in the end mark. The maximum keeps the length from going
            // negative when the node lies behind the write position.
            ExecuteBuffer(b, node, std::max(buffer.write + 2, node));
            return;
        }
    }
    // Buffer 0 begins where the display list's own half ends, so a node of the display list falls
    // through the loop to here.
    ExecuteBuffer(0, node, std::max(m_write, node));
}

void ViewPipeline::DriverPolygon(const int16_t* pxy, int32_t n, uint8_t colour)
{
    // A scratch item {flags 0, colour, n vertices} for a display that fills polygons itself.
    if (!m_state.drivers.pDisplay)
        return;
    if (m_scratch == kNullAddr)
        m_scratch = EngineAllocFixed(m_state.arena, kScratchLength);
    const uint32_t V = VertexSize();
    // The scratch item has room for four vertices, so further points are dropped.
    n = std::min<int32_t>(n, 4);
    uint8_t* pb = m_state.arena.Host(m_scratch + kScratchItem);
    std::memset(pb, 0, 6 + V * static_cast<uint32_t>(n));
    pb[3] = colour;
    StoreU16(pb + 4, static_cast<uint16_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        StoreI16(pb + 6 + V * static_cast<uint32_t>(i), pxy[2 * i]);
        StoreI16(pb + 8 + V * static_cast<uint32_t>(i), pxy[2 * i + 1]);
        if (V > 4)
            pb[6 + V * static_cast<uint32_t>(i) + 4] = 0xFF;
    }
    m_state.drivers.pDisplay->PolygonFill(m_scratch + kScratchItem);
}

// Brackets special runs: kind 1 is sent before their items and kind 0 after them. The record also
// carries the vertex size, so the driver is told the layout in use.
void ViewPipeline::DriverState(int16_t kind)
{
    if (!m_state.drivers.pDisplay)
        return;
    if (m_scratch == kNullAddr)
        m_scratch = EngineAllocFixed(m_state.arena, kScratchLength);
    uint8_t* pb = m_state.arena.Host(m_scratch + kScratchState);
    StoreI16(pb, static_cast<int16_t>(VertexSize()));
    StoreI16(pb + 2, kind);
    pb[4] = 0xFF;
    m_state.drivers.pDisplay->State(m_scratch + kScratchState);
}

// Walks the same tree as drawing does, but tests each polygon item against the point instead of
// drawing it. Items are visited from back to front and each hit replaces the one before, so the
// result is the object in front. The result is -1 when nothing is hit, when there is no list, or
// while a list is being executed.
int16_t ViewPipeline::PickObject(int16_t x, int16_t y)
{
    const EAddr root = m_listRoot ? m_listRoot : m_state.views.displayList;
    if (root == kNullAddr || m_bExecuting)
        return -1;
    PickState pick{x, y, -1};
    // A non-null m_pPick is what switches ExecuteCommands from drawing to testing. It points at a
    // local variable, so it must be null again before this method returns.
    m_pPick = &pick;
    m_cNodesLeft = kMaxListNodes;
    ExecuteNodes(root, 0);
    m_pPick = nullptr;
    return pick.iObject;
}

// Follows the sibling links in a loop and leaves children to recursion through ExecuteCommands, so
// only nesting uses up depth, not the number of siblings.
void ViewPipeline::ExecuteNodes(EAddr node, int depth)
{
    // One budget of nodes for the whole walk, so that links that come round again end it.
    while (node != kNullAddr && m_cNodesLeft > 0 && depth <= kMaxListDepth)
    {
        --m_cNodesLeft;
        const uint8_t* pbN = m_state.arena.Span(node, kNodeHeadLength + 2);
        // A node whose first word is not zero ends the chain, as does one outside its block. Two
        // bytes beyond the head are required too, since the smallest node has its end mark there.
        if (!pbN || LoadI16(pbN) != 0)
            return;
        ExecuteCommands(node, pbN, depth);
        node = LoadU32(pbN + NodeField::kNext);
    }
}

// Draws one node with its children set between its polygons. A node with items A (flagged 0x20)
// and B in its first polygon run draws A, then the whole child chain, then B.
void ViewPipeline::ExecuteCommands(EAddr node, const uint8_t* pbN, int depth)
{
    const uint32_t V = VertexSize();
    EAddr child = LoadU32(pbN + NodeField::kChild);
    bool bChildrenDone = false;
    EAddr at = node + LoadU16(pbN + NodeField::kFirstCommand);
    for (;;)
    {
        // The span is checked in three steps: two bytes for a possible end mark, four for the
        // command head, then the full length. Asking for four at once would fail on a mark at the
        // very end of a block.
        const uint8_t* pbC = m_state.arena.Span(at, 2);
        if (!pbC || LoadU16(pbC) == kNodeEndMark)
            break;
        pbC = m_state.arena.Span(at, 4);
        uint16_t cb = pbC ? LoadU16(pbC + 2) : 0;
        // A length below four cannot cover the command's own head, and a length of zero would keep
        // the loop on the same command for ever.
        if (cb < 4 || !(pbC = m_state.arena.Span(at, cb)))
            break;
        uint16_t code = LoadU16(pbC);
        switch (code)
        {
        case kCommandPolygons:
        case kCommandSpecialPolygons:
        {
            if (cb < 6)
                break;
            if (code == kCommandSpecialPolygons && !m_pPick)
                DriverState(1);
            uint32_t cItems = LoadU16(pbC + 4);
            // Items flagged 0x20 lie behind the node's children, the others in front of them.
            for (int pass = 0; pass < 2; ++pass)
            {
                uint32_t off = 6;
                for (uint32_t r = 0; r < cItems && off + 6 <= cb; ++r)
                {
                    // Bit 15 of the count word is a flag and not part of the number. With a vertex
                    // size of 10, an item of three vertices is 6 + 30 = 36 bytes long.
                    uint32_t n = LoadU16(pbC + off + 4) & 0x7FFF;
                    uint32_t cbItem = 6 + V * n;
                    // An item reaching past its command ends this pass, so DrawItem and ItemHolds
                    // get items that lie wholly inside the checked span.
                    if (off + cbItem > cb)
                        break;
                    bool bBehind = (pbC[off + 2] & kItemBehindChildren) != 0;
                    if (bBehind == (pass == 0))
                    {
                        if (!m_pPick)
                            DrawItem(at + off, pbC + off);
                        else if (ItemHolds(pbC + off))
                            m_pPick->iObject = LoadI16(pbN + NodeField::kObjectNumber);
                    }
                    off += cbItem;
                }
                // The children are drawn once, between the two passes of the node's first polygon
                // run. Items of later runs are drawn after the children, even those flagged 0x20.
                if (pass == 0 && !bChildrenDone)
                {
                    bChildrenDone = true;
                    if (child)
                        ExecuteNodes(child, depth + 1);
                }
            }
            if (code == kCommandSpecialPolygons && !m_pPick)
                DriverState(0);
            break;
        }
        default:
            if (!m_pPick)
                ExecuteOther(at, pbC, code, cb);
            break;
        }
        at += cb;
    }
    // A node without a usable polygon run still has its children drawn, here after all its other
    // commands.
    if (!bChildrenDone && child)
        ExecuteNodes(child, depth + 1);
}

void ViewPipeline::ExecuteOther(EAddr at, const uint8_t* pbC, uint16_t code, uint16_t cb)
{
    switch (code)
    {
    case kCommandRects:
    case kCommandSpecialRects:
    {
        // The caller has checked only the four-byte head, so the count word behind it needs its
        // own test.
        if (cb < 6)
            break;
        if (code == kCommandSpecialRects)
            DriverState(1);
        uint32_t cItems = LoadU16(pbC + 4);
        // Both the count and the command's length bound the loop, so a count that is too large
        // cannot lead it past the end of the command.
        for (uint32_t r = 0, off = 6; r < cItems && off + kRectItemLength <= cb; ++r, off += kRectItemLength)
            FillRect(LoadI16(pbC + off), LoadI16(pbC + off + 2), LoadI16(pbC + off + 4),
                     LoadI16(pbC + off + 6), pbC[off + 8]);
        if (code == kCommandSpecialRects)
            DriverState(0);
        break;
    }
    case kCommandText:
    {
        if (cb < 4 + kTextRecordLength || !m_state.drivers.pDisplay)
            break;
        // The driver reads the stored copy, no further than the command holds it.
        const uint8_t* pbR = pbC + 4;
        int16_t cStored = static_cast<int16_t>(cb - 4 - kTextRecordLength);
        int16_t cMax = LoadI16(pbR + TextField::kMax);
        // A negative maximum, or one above the stored length, becomes the stored length. With
        // three bytes stored, -1 gives 3 and 2 stays 2.
        if (cMax < 0 || cMax > cStored)
            cMax = cStored;
        // The address passed on is that of the copy behind the record. The record's own text field
        // still holds the address the string was queued from, whose contents may have changed
        // since.
        DrawString(LoadI16(pbR + TextField::kX), LoadI16(pbR + TextField::kY), pbR[TextField::kColour],
                   pbR[TextField::kColour2], LoadI16(pbR + TextField::kFont), cMax,
                   LoadI16(pbR + TextField::kLayout), pbR[TextField::kFlags], at + 4 + kTextRecordLength);
        break;
    }
    case kCommandImage:
        if (cb >= 4 + kImageEntryLength && m_state.drivers.pDisplay)
            m_state.drivers.pDisplay->Image(at + 4);
        break;
    default:
        break;
    }
}

// Reads the head first to learn the vertex count, then checks the span of the whole item. An item
// that does not fit in its block is not drawn.
void ViewPipeline::DrawPolygonItem(EAddr item)
{
    const uint8_t* pb = m_state.arena.Span(item, 6);
    if (pb && (pb = m_state.arena.Span(item, 6 + VertexSize() * (LoadU16(pb + 4) & 0x7FFFu))))
        DrawItem(item, pb);
}

void ViewPipeline::DrawItem(EAddr item, const uint8_t* pb)
{
    const uint32_t V = VertexSize();
    uint16_t uCount = LoadU16(pb + 4);
    uint32_t n = uCount & 0x7FFF;
    // Each flagged item lowers the suppression counter before the counter is tested. With the
    // counter at 1, unflagged items are skipped until the first flagged one, which brings it to 0
    // and is itself drawn.
    if (uCount & kItemSuppressed)
        --m_iSuppression;
    if (m_iSuppression > 0)
        return;
    uint8_t flags = pb[2], colour = pb[3];
    const uint8_t* pbV = pb + 6;
    // A texture record is for the polygon right after it only.
    const EAddr texture = std::exchange(m_pendingTexture, kNullAddr);
    // The shade and depth of a vertex stand in its record only when the records are large enough.
    uint8_t shade = V > 4 ? pbV[4] : 0xFF;
    if (flags & kItemEllipse)
    {
        if (n == 2)
        {
            // A disc: the second vertex's x is its radius.
            int32_t r = LoadI16(pbV + V);
            // The first half-axis points straight up with length r, and the ratio 0x7FFF is just
            // under one, so both half-axes are practically equal.
            FillEllipse(LoadI16(pbV), LoadI16(pbV + 2), 0, -r, 0x7FFF, colour, flags, shade);
            return;
        }
        if (n == 3)
        {
            // The second vertex is the end point of the first half-axis and the third vertex's x
            // is the ratio. Centre (100, 50), second vertex (100, 60) and ratio 16384 give
            // half-axes of 10 and 5.
            FillEllipse(LoadI16(pbV), LoadI16(pbV + 2), LoadI16(pbV + V) - LoadI16(pbV),
                        LoadI16(pbV + V + 2) - LoadI16(pbV + 2), LoadI16(pbV + 2 * V), colour, flags, shade);
            return;
        }
        // A texture record: its length stands where a vertex count would; the software fill paints its
        // image over the polygon record after it.
        if (!(DisplayFlags() & kDisplayFillsPolygons))
        {
            m_pendingTexture = item;
            return;
        }
    }
    if (n == 0)
        return;
    // One or two vertices are sent as a line; a single vertex uses itself as the end and so
    // becomes a point. The field at offset 6 of a vertex is read only when the record is at least
    // 10 bytes long, and is zero otherwise.
    if (n <= 2)
    {
        if (!m_state.drivers.pDisplay)
            return;
        if (m_scratch == kNullAddr)
            m_scratch = EngineAllocFixed(m_state.arena, kScratchLength);
        const uint8_t* pbEnd = n == 2 ? pbV + V : pbV;
        uint8_t* pbL = m_state.arena.Host(m_scratch + kScratchLine);
        StoreI16(pbL, LoadI16(pbV));
        StoreI16(pbL + 2, LoadI16(pbV + 2));
        StoreI32(pbL + 4, V >= 10 ? LoadI32(pbV + 6) : 0);
        StoreI16(pbL + 8, LoadI16(pbEnd));
        StoreI16(pbL + 10, LoadI16(pbEnd + 2));
        StoreI32(pbL + 12, V >= 10 ? LoadI32(pbEnd + 6) : 0);
        pbL[16] = colour;
        pbL[17] = shade;
        m_state.drivers.pDisplay->Line(m_scratch + kScratchLine);
        return;
    }
    if (DisplayFlags() & kDisplayFillsPolygons)
    {
        if (m_state.drivers.pDisplay)
            m_state.drivers.pDisplay->PolygonFill(item);
        return;
    }
    int16_t axy[2 * 64];
    // The local array bounds the software fill, so vertices beyond the 63rd are left out.
    int32_t m = static_cast<int32_t>(std::min<uint32_t>(n, 63));
    for (int32_t i = 0; i < m; ++i)
    {
        axy[2 * i] = LoadI16(pbV + V * static_cast<uint32_t>(i));
        axy[2 * i + 1] = LoadI16(pbV + V * static_cast<uint32_t>(i) + 2);
    }
    m_fillTexture = texture;
    FillPolygon(axy, m, colour, flags, shade);
    m_fillTexture = kNullAddr;
}

void ViewPipeline::FillEllipse(int32_t cx, int32_t cy, int32_t ux, int32_t uy, int32_t w, uint8_t colour,
                               uint8_t flags, uint8_t shade)
{
    // An ellipse is symmetric about its centre, so U and -U describe the same one. Turning U to a
    // non-negative y lets the loop below run from uy to -uy.
    if (uy < 0)
        ux = -ux, uy = -uy;
    int32_t ymin, ymax;
    SpanRange(ymin, ymax);
    // The second half-axis, at right angles to the first and scaled by the ratio (1.15 fixed point).
    int64_t vx = 2 * int64_t{uy} * w, vy = -2 * int64_t{ux} * w;
    if (vy > 0)
        vx = -vx, vy = -vy;
    // The step is chosen so that P moves by roughly a pixel at most. For m = 10, 5 * 10 / 4 is 12,
    // which takes four halvings to reach zero, so e is 4: a step is 1/16 radian, or about 0.6
    // pixel on a circle of radius 10.
    int64_t m = std::max<int64_t>(std::abs(ux), uy);
    int32_t e = 0;
    for (int64_t t = (5 * m) / 4; t > 0; t >>= 1)
        ++e;
    // P turns from U half way round to -U in steps of 2^-e radians; each row it leaves gets a crossing,
    // and its mirror through the centre the opposite one.
    int64_t px = int64_t{ux} * 65536, py = int64_t{uy} * 65536, qx = vx, qy = vy;
    int64_t r = uy;
    int64_t lastDir = 1;
    // The coordinates are in 16.16 fixed point, so 0x8000 is half a row and the loop ends as P
    // comes within that distance of -U. The guard bounds the number of steps in any case.
    const int64_t yEnd = 0x8000 - int64_t{uy} * 65536;
    for (uint32_t cGuard = 0; py > yEnd && cGuard < (1u << 20); ++cGuard)
    {
        int64_t row = py >> 16;
        if (row != r)
        {
            int32_t X = static_cast<int32_t>(px >> 16);
            int64_t dir = row - r;
            // Where P turns back it enters and leaves a row on the same side, so that row gets two
            // crossings and its crossings still pair up. As lastDir starts at 1, an ellipse whose
            // P moves straight towards smaller y has its starting row doubled as well.
            int copies = dir != lastDir ? 2 : 1;
            for (int k = 0; k < copies; ++k)
            {
                AddCrossing(cx + X, static_cast<int32_t>(cy + r));
                AddCrossing(cx - X, static_cast<int32_t>(cy - r));
            }
            lastDir = dir;
            ymin = static_cast<int32_t>(std::min<int64_t>({ymin, cy + row, cy - row}));
            ymax = static_cast<int32_t>(std::max<int64_t>({ymax, cy + row, cy - row}));
            r = row;
        }
        // Q is advanced first, and P then uses the new Q. Taking the old Q for both would make the
        // curve spiral outwards instead of closing.
        qx += px >> e;
        qy += py >> e;
        px -= qx >> e;
        py -= qy >> e;
    }
    HandOver(ymin, ymax, colour, shade, (flags & kItemContinued) != 0);
}

// Queues the clipped rectangle in buffer 0 rather than drawing it now. Colour 0 or a rectangle
// with nothing left inside the window queues nothing, and a code other than the special one is
// taken as a plain rectangle.
void ViewPipeline::FillRectClipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour,
                                   uint8_t code)
{
    LoadWindow();
    if (colour == 0 || !ClampRect(x1, y1, x2, y2))
        return;
    uint8_t ab[kRectItemLength];
    PutRectItem(ab, x1, y1, x2, y2, colour);
    QueueDrawCommand(code == kCommandSpecialRects ? kCommandSpecialRects : kCommandRects, ab, kRectItemLength,
                     false, 0);
}

// Builds a span list by hand with one full-width span per row and sends it straight to the
// display, past the command buffers. The oversized rectangle is there to be cut down by ClampRect
// to the window's right and bottom edges.
void ViewPipeline::ClearDisplays()
{
    if (!m_state.drivers.pDisplay)
        return;
    LoadWindow();
    int32_t x1 = 0, y1 = 0, cx = 32767, cy = 32767;
    if (!ClampRect(x1, y1, cx, cy))
        return;
    // The clamped edges are inclusive, so one is added to get counts; the row count is then held
    // to what the span list has room for.
    cx += 1;
    cy = std::min<int32_t>(cy + 1, kSpanRows);
    uint8_t* pb = m_state.arena.Host(m_state.cells.spanList);
    for (int32_t y = 0; y < cy; ++y)
    {
        uint8_t* pbRow = pb + kSpanListHead + kSpanRow * static_cast<uint32_t>(y);
        StoreI16(pbRow, 2);
        StoreI16(pbRow + 2, 0);
        StoreI16(pbRow + 4, static_cast<int16_t>(cx - 1));
    }
    StoreI16(pb, 0);
    StoreI16(pb + 2, static_cast<int16_t>(cy));
    pb[4] = 1;
    pb[5] = 0xFF;
    StoreU32(pb + 6, 0);
    m_state.drivers.pDisplay->SpanFill(m_state.cells.spanList);
}

// The one place that lays out a text record, used both for the scratch record drawn at once and
// for the local one that is queued. It stores the string's address and does not touch its
// characters.
void ViewPipeline::FillTextRecord(uint8_t* pb, int32_t x, int32_t y, uint8_t colour, uint8_t colour2,
                                  int16_t font, int16_t cMax, int16_t layout, uint8_t flags, EAddr text) const
{
    StoreI16(pb + TextField::kX, static_cast<int16_t>(x));
    StoreI16(pb + TextField::kY, static_cast<int16_t>(y));
    StoreI16(pb + TextField::kLayout, layout);
    StoreI16(pb + TextField::kFont, font);
    StoreI16(pb + TextField::kMax, cMax);
    pb[TextField::kColour2] = colour2;
    pb[TextField::kColour] = colour;
    StoreU32(pb + TextField::kText, text);
    pb[TextField::kFlags] = flags;
}

void ViewPipeline::DrawString(int32_t x, int32_t y, uint8_t colour, uint8_t colour2, int16_t font,
                              int16_t cMax, int16_t layout, uint8_t flags, EAddr text)
{
    if (!m_state.drivers.pDisplay)
        return;
    if (m_scratch == kNullAddr)
        m_scratch = EngineAllocFixed(m_state.arena, kScratchLength);
    FillTextRecord(m_state.arena.Host(m_scratch + kScratchText), x, y, colour, colour2, font, cMax, layout,
                   flags, text);
    // Flag bit 0 asks for the pointer to be hidden while the text is drawn; the engine draws no pointer of
    // its own yet, so there is nothing to hide.
    m_state.drivers.pDisplay->Text(m_scratch + kScratchText);
}

// QueueDrawCommand copies the characters into buffer 0 during this call, so the string need not
// stay unchanged until the buffer is executed.
void ViewPipeline::QueueString(int32_t x, int32_t y, uint8_t colour, uint8_t colour2, int16_t font,
                               int16_t cMax, int16_t layout, uint8_t flags, EAddr text)
{
    uint8_t ab[kTextRecordLength];
    FillTextRecord(ab, x, y, colour, colour2, font, cMax, layout, flags, text);
    QueueDrawCommand(kCommandText, ab, kTextRecordLength, false, 0);
}

void ViewPipeline::QueueAxes()
{
    // Each segment turned by the view matrix and set before the eye at (2800, -2800, 8000) with a depth of
    // half its z; a segment with both ends inside the view pyramid becomes a line item. One that crosses
    // the pyramid's sides is left out until edges are clipped.
    const uint32_t V = VertexSize();
    // One item is reused for all segments, since queuing copies it. Its zero flags put it in front
    // of any children, and its two vertices make DrawItem send it as a line.
    uint8_t ab[6 + 2 * kMaxVertexSize] = {};
    ab[3] = kAxesColour;
    StoreU16(ab + 4, 2);
    for (const auto& seg : kAxisSegments)
    {
        TransformedVertex ends[2];
        for (int e = 0; e < 2; ++e)
        {
            TransformedVertex& v = ends[e];
            v.x = seg[3 * e];
            v.y = seg[3 * e + 1];
            v.z = seg[3 * e + 2];
            TransformShortPoint(v, m_view, kGeneralMatrix);
            v.x = static_cast<int16_t>(v.x + 2800);
            v.y = static_cast<int16_t>(v.y - 2800);
            v.z = static_cast<int16_t>(v.z + 8000);
            v.depth = static_cast<int16_t>((int32_t{v.z} * 8192) >> 14);
        }
        uint8_t aOut[2];
        // The depth test also protects the divisions below, which need a depth above zero.
        if ((ClipOutcode(ends, aOut, 2) >> 8) != 0 || ends[0].depth <= 0 || ends[1].depth <= 0)
            continue;
        for (uint32_t e = 0; e < 2; ++e)
        {
            uint8_t* pbV = ab + 6 + V * e;
            // A point that the turn leaves at the origin ends up at x 2800, y -2800 and depth
            // 4000, so it is shown 0.7 * m_sx right of the centre and 0.7 * m_sy below it. The y
            // term is subtracted because screen rows count downwards.
            StoreI16(pbV, static_cast<int16_t>(m_cx + (int32_t{ends[e].x} * m_sx) / ends[e].depth));
            StoreI16(pbV + 2, static_cast<int16_t>(m_cy - (int32_t{ends[e].y} * m_sy) / ends[e].depth));
            if (V > 4)
                pbV[4] = 0xFF;
        }
        QueueDrawCommand(kCommandPolygons, ab, static_cast<int32_t>(6 + 2 * V), false, 2);
    }
}

// Queues the cross hair, the axes and the window frame, each when its flag is set. All go to
// buffer 2 without a flush, so nothing appears until that buffer is handed over.
void ViewPipeline::DrawItems()
{
    LoadWindow();
    auto rect = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour)
    {
        uint8_t ab[kRectItemLength];
        PutRectItem(ab, x1, y1, x2, y2, colour);
        QueueDrawCommand(kCommandRects, ab, kRectItemLength, false, 2);
    };
    if (m_state.uEngineFlags & kEngineFlagCrossHair)
    {
        // Four arms with a gap around the centre: for a centre at (160, 100) the upright arms
        // cover rows 92 to 97 and 103 to 108, so the centre point itself stays visible.
        rect(m_cx, m_cy - 8, m_cx, m_cy - 3, kCrossHairColour);
        rect(m_cx, m_cy + 3, m_cx, m_cy + 8, kCrossHairColour);
        rect(m_cx - 8, m_cy, m_cx - 3, m_cy, kCrossHairColour);
        rect(m_cx + 3, m_cy, m_cx + 8, m_cy, kCrossHairColour);
    }
    if (m_state.uEngineFlags & kEngineFlagAxes)
        QueueAxes();
    if (m_state.arena.Host(m_state.cells.window)[WindowField::kWindowFlags] & kWindowFrame)
    {
        // The frame is four rectangles of no thickness beyond their own row or column, lying on
        // the clip edges themselves and so inside the window.
        rect(m_clipLeft, m_clipTop, m_clipLeft, m_clipBottom, 1);
        rect(m_clipRight, m_clipTop, m_clipRight, m_clipBottom, 1);
        rect(m_clipLeft, m_clipTop, m_clipRight, m_clipTop, 1);
        rect(m_clipLeft, m_clipBottom, m_clipRight, m_clipBottom, 1);
    }
}

} // namespace Quillomere
