// The command buffers and the items they execute: run merging and its limits, the hand-over of a full
// buffer, text commands, the order of a node's polygons and its children, and the software discs, ellipses
// and continued fills.
#include "Engine/bytes.h"
#include "Engine/frame.h"
#include "Engine/headlessengine.h"
#include "Engine/worldbuilder.h"
#include "View3D/view3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace Quillomere;

namespace
{
// A polygon item of V = 4 vertices.
ByteVector PolygonItem(uint8_t colour, std::initializer_list<std::pair<int16_t, int16_t>> xy,
                       uint8_t flags = 0, uint16_t uCountBits = 0)
{
    ByteVector item;
    PutU16(item, 0);
    item.push_back(flags);
    item.push_back(colour);
    PutU16(item, static_cast<uint16_t>(xy.size() | uCountBits));
    for (auto [x, y] : xy)
    {
        PutI16(item, x);
        PutI16(item, y);
    }
    return item;
}

ByteVector Square(uint8_t colour, int16_t x, int16_t y, int16_t s, uint8_t flags = 0)
{
    return PolygonItem(colour,
                       {{x, y},
                        {x, static_cast<int16_t>(y + s)},
                        {static_cast<int16_t>(x + s), static_cast<int16_t>(y + s)},
                        {static_cast<int16_t>(x + s), y}},
                       flags);
}

class Commands : public ::testing::Test
{
protected:
    HeadlessEngine engine{320, 200};
    EngineState& s = engine.State();
    ViewPipeline pipeline{s};

    void SetUp() override
    {
        s.drivers.pDisplay = &engine.Display();
        pipeline.BuildView(kNullAddr);
    }
    uint8_t Pixel(int x, int y) { return engine.Display().Working()[static_cast<size_t>(y) * 320 + x]; }
    int Count(uint8_t colour)
    {
        int c = 0;
        for (uint8_t b : engine.Display().Working())
            c += b == colour;
        return c;
    }
    const uint8_t* Bytes(EAddr addr) { return s.arena.Host(addr); }
    void Queue(int16_t code, const ByteVector& item, int32_t b = 1, bool bFlush = false)
    {
        pipeline.QueueDrawCommand(code, item.data(), static_cast<int32_t>(item.size()), bFlush, b);
    }
    // The commands of the node at addr as (code, length) pairs.
    std::vector<std::pair<int, int>> CommandsOf(EAddr node)
    {
        std::vector<std::pair<int, int>> out;
        for (EAddr at = node + 24; LoadU16(Bytes(at)) != 0xFFFF; at += LoadU16(Bytes(at) + 2))
            out.push_back({LoadU16(Bytes(at)), LoadU16(Bytes(at) + 2)});
        return out;
    }
};

// Fills a whole fresh display-list area and both layers with a larger capacity.
void Reallocate(EngineState& s, uint32_t cb)
{
    s.views.cbDisplayList = cb;
    s.views.displayList = EngineAllocFixed(s.arena, 2 * cb);
    s.views.commandBuffers[0] = EngineAllocFixed(s.arena, cb);
    s.views.commandBuffers[1] = EngineAllocFixed(s.arena, cb);
}
} // namespace

TEST_F(Commands, LikeItemsShareOneRunThatATextOrAnotherCodeSplits)
{
    const CommandBuffer& b = pipeline.Buffer(1);
    ByteVector a = Square(3, 10, 10, 5), r(kRectItemLength, 0);
    Queue(1, a);
    Queue(1, a);
    Queue(6, r);
    Queue(6, r);
    uint8_t abText[kTextRecordLength] = {};
    Queue(2, ByteVector(abText, abText + kTextRecordLength));
    Queue(1, a);
    Queue(5, a);
    // Node head 24, polygon run {1, 6 + 2 x 22, 2}, rectangle run {6, 6 + 2 x 10}, text {2, 4 + 17}, and
    // two runs of one item each; the write position stands on the end mark.
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(CommandsOf(b.start), (V{{1, 50}, {6, 26}, {2, 21}, {1, 28}, {5, 28}}));
    EXPECT_EQ(LoadU16(Bytes(b.start + 24 + 4)), 2);
    EXPECT_EQ(b.write, b.start + 24 + 50 + 26 + 21 + 28 + 28);
    EXPECT_EQ(b.cbUsed, 24 + 50 + 26 + 21 + 28 + 28);
}

TEST_F(Commands, RunStopsGrowingAt65000Bytes)
{
    Reallocate(s, 200000);
    pipeline.BuildView(kNullAddr);
    const CommandBuffer& b = pipeline.Buffer(1);
    // Items of 6 + 4 x 100 bytes: 160 of them fill 64960 bytes of run, the next would pass 65000.
    ByteVector item = PolygonItem(3, {});
    StoreU16(item.data() + 4, 100);
    item.resize(6 + 400, 0);
    for (int i = 0; i < 200; ++i)
        Queue(1, item);
    auto cmds = CommandsOf(b.start);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].second, 6 + 160 * 406);
    EXPECT_EQ(LoadU16(Bytes(b.start + 24 + 4)), 160);
    EXPECT_EQ(cmds[1].second, 6 + 40 * 406);
}

TEST_F(Commands, FullBufferIsDrawnAndTheNextCommandOpensAFreshNodeAtTheStart)
{
    // 40000 bytes: items of 30 bytes; the buffer is handed over once used + 30 + 1000 passes 40000.
    const CommandBuffer& b = pipeline.Buffer(1);
    int cQueued = 0;
    ByteVector item = Square(9, 0, 0, 2);
    item.resize(6 + 4 * 6, 0); // six vertices, the last two on the first corner
    StoreU16(item.data() + 4, 6);
    for (; cQueued < 5000; ++cQueued)
    {
        int32_t cbBefore = b.cbUsed;
        Queue(1, item);
        if (b.cbUsed < cbBefore)
            break;
    }
    // 24 + 6 + n x 30 + 30 + 1000 > 40000 first for n = 1299.
    EXPECT_EQ(cQueued, 1299);
    EXPECT_EQ(Count(9), 9) << "what was queued before is drawn";
    EXPECT_EQ(b.node, b.start);
    EXPECT_EQ(b.cbUsed, 24 + 6 + 30);
    EXPECT_EQ(LoadU16(Bytes(b.start + 24 + 4)), 1);
}

TEST_F(Commands, CommandLargerThanTheBufferIsDroppedAndNothingIsWrittenPastIt)
{
    Reallocate(s, 6000);
    pipeline.BuildView(kNullAddr);
    const CommandBuffer& b = pipeline.Buffer(1);
    ByteVector huge(7000, 0);
    StoreU16(huge.data() + 4, (7000 - 6) / 4);
    Queue(1, huge);
    EXPECT_LE(b.write + 2, b.area + b.cbCapacity);
    Queue(1, Square(4, 1, 1, 3));
    Queue(1, ByteVector(), 1, true);
    EXPECT_EQ(Count(4), 16);
}

TEST_F(Commands, TextCommandStoresItsTextCutToTheMaximumLength)
{
    EAddr text = EngineAlloc(s.arena, 256);
    std::memcpy(s.arena.Host(text), "Hello", 6);
    // A text at the very end of its block with no NUL (a request of 256 bytes gets a block of 512).
    EAddr edge = EngineAlloc(s.arena, 256);
    std::memset(s.arena.Host(edge), 'x', 512);
    struct
    {
        EAddr text;
        int16_t cMax;
        std::string strStored;
        int16_t cMaxStored;
    } const aCases[] = {
        {text, 3, "Hel", 3},           {text, -1, std::string("Hello\0", 6), -1},
        {text, 5, "Hello", 5},         {text, 9, std::string("Hello\0", 6), 9},
        {edge + 506, -1, "xxxxxx", 6},
    };
    for (const auto& c : aCases)
    {
        pipeline.BuildView(kNullAddr);
        pipeline.QueueString(4, 5, 7, 0, 0, c.cMax, 0, 2, c.text);
        const CommandBuffer& b = pipeline.Buffer(0);
        const uint8_t* pb = Bytes(b.start + 24);
        ASSERT_EQ(LoadU16(pb), 2);
        EXPECT_EQ(LoadU16(pb + 2), 4 + 17 + c.strStored.size()) << c.cMax;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pb + 21), c.strStored.size()), c.strStored);
        EXPECT_EQ(LoadI16(pb + 4 + 8), c.cMaxStored);
        EXPECT_EQ(LoadU16(pb + 4 + 17 + c.strStored.size()), 0xFFFF);
    }
    // Executed, the stored copy is what the driver draws: glyphs in colour 7 at (4, 5).
    pipeline.QueueDrawCommand(-1, nullptr, 0, true, 0);
    EXPECT_GT(Count(7), 0);
    EngineFree(s.arena, text);
    EngineFree(s.arena, edge);
}

// A hand-made tree in buffer 1's area: parent node with its commands, one child node.
class NodeOrder : public Commands
{
protected:
    RecordingDisplayDriver recorder{s.arena, 320, 200};
    EAddr at = kNullAddr;

    void SetUp() override
    {
        Commands::SetUp();
        ASSERT_TRUE(OpenDisplay(s, recorder));
        at = s.views.commandBuffers[0];
    }
    EAddr Node(EAddr next = kNullAddr)
    {
        EAddr node = at;
        uint8_t* pb = s.arena.Host(node);
        std::memset(pb, 0, 24);
        StoreU16(pb + 2, 24);
        StoreU32(pb + NodeField::kNext, next);
        at += 24;
        return node;
    }
    void Run(uint16_t code, std::initializer_list<ByteVector> items)
    {
        uint8_t* pb = s.arena.Host(at);
        uint32_t cb = 6;
        for (const ByteVector& item : items)
        {
            std::memcpy(pb + cb, item.data(), item.size());
            cb += static_cast<uint32_t>(item.size());
        }
        StoreU16(pb, code);
        StoreU16(pb + 2, static_cast<uint16_t>(cb));
        StoreU16(pb + 4, static_cast<uint16_t>(items.size()));
        at += cb;
    }
    void End()
    {
        StoreU16(s.arena.Host(at), 0xFFFF);
        at += 2;
    }
    // The colours of the span fills and the state kinds, in call order.
    std::string Calls()
    {
        std::string out;
        for (const auto& c : recorder.Calls())
        {
            if (c.strSlot == "span")
                out += std::to_string(c.abRecord[4]) + " ";
            else if (c.strSlot == "state")
                out += "s" + std::to_string(LoadI16(c.abRecord.data() + 2)) + " ";
        }
        return out;
    }
};

TEST_F(NodeOrder, ChildrenComeInsideTheFirstPolygonRunBetweenBehindAndFrontItems)
{
    EAddr parent = Node();
    Run(1, {Square(1, 0, 0, 4), Square(2, 0, 0, 4, kItemBehindChildren)});
    Run(5, {Square(3, 0, 0, 4, kItemBehindChildren), Square(4, 0, 0, 4)});
    End();
    EAddr child = Node();
    Run(1, {Square(9, 0, 0, 4)});
    End();
    StoreU32(s.arena.Host(parent) + NodeField::kChild, child);
    recorder.Clear();
    pipeline.ExecuteDrawList(parent);
    EXPECT_EQ(Calls(), "2 9 1 s1 3 4 s0 ");
}

TEST_F(NodeOrder, NodeWithoutPolygonRunDrawsItsChildrenLastAndAMarkedNodeEndsTheWalk)
{
    EAddr parent = Node();
    Run(6, {[]
            {
                ByteVector r(kRectItemLength, 0);
                StoreI16(r.data() + 4, 3);
                StoreI16(r.data() + 6, 3);
                r[8] = 5;
                return r;
            }()});
    End();
    EAddr child = Node();
    Run(1, {Square(9, 0, 0, 4)});
    End();
    StoreU32(s.arena.Host(parent) + NodeField::kChild, child);
    // A sibling whose marker is not 0 ends the chain.
    EAddr marked = Node();
    StoreI16(s.arena.Host(marked), 1);
    Run(1, {Square(7, 0, 0, 4)});
    End();
    StoreU32(s.arena.Host(parent) + NodeField::kNext, marked);
    recorder.Clear();
    pipeline.ExecuteDrawList(parent);
    EXPECT_EQ(Calls(), "5 9 ");
}

TEST_F(NodeOrder, SuppressionMarkLowersTheCounterBeforeTheItemIsJudged)
{
    EAddr node = Node();
    ByteVector marked = Square(6, 0, 0, 4);
    StoreU16(marked.data() + 4, 0x8004);
    Run(1, {Square(1, 0, 0, 4), marked, Square(2, 0, 0, 4), marked, Square(3, 0, 0, 4)});
    End();
    // At 2: the first item is held back, the first mark brings it to 1 (still held), the second to 0.
    pipeline.SetSuppressionCounter(2);
    recorder.Clear();
    pipeline.ExecuteDrawList(node);
    EXPECT_EQ(Calls(), "6 3 ");
}

TEST_F(NodeOrder, ContinuedItemsGatherIntoOneSpanFill)
{
    EAddr node = Node();
    Run(1, {Square(1, 0, 0, 4, kItemContinued), Square(1, 0, 20, 4, kItemContinued), Square(1, 0, 40, 4)});
    End();
    recorder.Clear();
    pipeline.ExecuteDrawList(node);
    ASSERT_EQ(Calls(), "1 ");
    // One hand-over of rows 0 to 44.
    const auto& call = recorder.Calls().back();
    EXPECT_EQ(LoadI16(call.abRecord.data()), 0);
    EXPECT_EQ(LoadI16(call.abRecord.data() + 2), 45);
}

TEST_F(NodeOrder, PickFindsTheObjectDrawnLastAtThePointAndDrawsNothing)
{
    auto numbered = [&](uint16_t uObject)
    {
        const EAddr node = Node();
        StoreU16(s.arena.Host(node) + NodeField::kObjectNumber, uObject);
        return node;
    };
    // Object 3 has a square behind its child 7 and one in front of it; object 9, its sibling, a disc, an
    // ellipse and a triangle.
    const EAddr parent = numbered(3);
    Run(1, {Square(1, 0, 0, 10, kItemBehindChildren), Square(2, 20, 0, 10), Square(2, 40, 0, 10)});
    End();
    const EAddr child = numbered(7);
    Run(1, {Square(9, 0, 0, 10), Square(9, 40, 0, 10, kItemBehindChildren)});
    End();
    const EAddr sibling = numbered(9);
    Run(1, {PolygonItem(4, {{100, 100}, {5, 0}}, kItemEllipse),
            PolygonItem(4, {{150, 100}, {170, 100}, {0x3FFF, 0}}, kItemEllipse),
            PolygonItem(4, {{60, 0}, {80, 0}, {60, 20}})});
    End();
    StoreU32(s.arena.Host(parent) + NodeField::kChild, child);
    StoreU32(s.arena.Host(parent) + NodeField::kNext, sibling);
    pipeline.SetListRoot(parent);
    const struct
    {
        int16_t x, y;
        int16_t iObject;
    } kCases[] = {
        {5, 5, 7},      // the child is drawn over the square behind it
        {25, 5, 3},     // the parent's own square
        {45, 5, 3},     // the parent's front square over the child's square behind
        {15, 5, -1},    // between the squares
        {103, 103, 9},  // inside the disc
        {100, 106, -1}, // outside it
        {150, 108, 9},  // inside the ellipse: half-axes 20 along x and 10 along y
        {150, 112, -1}, // outside it
        {61, 1, 9},     // inside the triangle
        {79, 19, -1},   // beyond its slanted edge
        {300, 190, -1},
    };
    recorder.Clear();
    for (const auto& c : kCases)
        EXPECT_EQ(pipeline.PickObject(c.x, c.y), c.iObject) << c.x << "," << c.y;
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(NodeOrder, DisplayThatTakesWholeBuffersGetsTheBufferRecordOnly)
{
    RecordingDisplayDriver whole{s.arena, 320, 200, kDisplayTakesBuffers};
    ASSERT_TRUE(OpenDisplay(s, whole));
    s.uEngineFlags = 0x08000010;
    pipeline.BuildView(kNullAddr);
    Queue(1, Square(3, 0, 0, 4), 1, true);
    ASSERT_EQ(whole.Calls().size(), 2u); // the state call of the opening, then the buffer
    const auto& call = whole.Calls()[1];
    ASSERT_EQ(call.strSlot, "commands");
    const uint8_t* pb = call.abRecord.data();
    EAddr start = s.views.commandBuffers[0];
    EXPECT_EQ(LoadU32(pb), start);
    EXPECT_EQ(LoadU32(pb + 4), start);
    EXPECT_EQ(LoadI32(pb + 8), 24 + 6 + 22 + 2);
    // Outside the running and editing modes the linked-output bit is cleared.
    EXPECT_EQ(LoadU32(pb + 14), s.views.uRunMode == kRunModeRunning ? 0x08000010u : 0x10u);
}

TEST_F(Commands, DiscAndEllipseFillTheirOutlinesSymmetricallyAboutTheCentre)
{
    // The stepped rotation traces the outline to within a pixel: its extreme rows hold the ends of the
    // first half-axis and its widest row reaches one column further out than the radius on either side.
    struct
    {
        ByteVector item;
        uint8_t colour;
        int cx, cy, rx, ry, cArea;
    } const aCases[] = {
        // A disc of radius 10 (its second vertex's x), whatever the first vertex's y says.
        {PolygonItem(5, {{100, 100}, {10, 77}}, kItemEllipse), 5, 100, 100, 10, 10, 314},
        // Half-axis 20 upwards and ratio one half: 10 either side.
        {PolygonItem(6, {{200, 100}, {200, 80}, {0x4000, 0}}, kItemEllipse), 6, 200, 100, 10, 20, 628},
    };
    for (const auto& c : aCases)
    {
        Queue(1, c.item, 1, true);
        int x0 = 320, x1 = -1, y0 = 200, y1 = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (Pixel(x, y) == c.colour)
                {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                    ASSERT_EQ(Pixel(2 * c.cx - x, 2 * c.cy - y), c.colour) << x << "," << y;
                }
        EXPECT_EQ(y0, c.cy - c.ry);
        EXPECT_EQ(y1, c.cy + c.ry);
        EXPECT_EQ(x0, c.cx - c.rx - 1);
        EXPECT_EQ(x1, c.cx + c.rx + 1);
        EXPECT_NEAR(Count(c.colour), c.cArea, c.cArea / 6);
        // Every row between the extremes is one unbroken run.
        for (int y = y0 + 1; y < y1; ++y)
        {
            int cRuns = 0;
            for (int x = 1; x < 320; ++x)
                cRuns += Pixel(x, y) == c.colour && Pixel(x - 1, y) != c.colour;
            EXPECT_EQ(cRuns, 1) << y;
        }
    }
}

TEST_F(Commands, LinesPointsAndClippedRectanglesGoThroughTheirSlots)
{
    Queue(1, PolygonItem(3, {{10, 10}, {20, 10}}));
    Queue(1, PolygonItem(4, {{30, 30}}));
    Queue(1, ByteVector(), 1, true);
    EXPECT_EQ(Count(3), 11);
    EXPECT_EQ(Pixel(30, 30), 4);
    // Clamped to the display and queued into buffer 0; colour 0 and rectangles wholly outside queue
    // nothing.
    pipeline.FillRectClipped(310, 190, 400, 300, 8, 6);
    pipeline.FillRectClipped(0, 0, 5, 5, 0, 6);
    pipeline.FillRectClipped(-20, 0, -1, 5, 9, 6);
    EXPECT_EQ(LoadU16(Bytes(pipeline.Buffer(0).start + 24 + 4)), 1);
    pipeline.QueueDrawCommand(-1, nullptr, 0, true, 0);
    EXPECT_EQ(Count(8), 100);
}

TEST_F(Commands, AxesAreQueuedAsLinesSetBeforeTheEye)
{
    // The unturned view: segment 0 runs from (2800, -2800, 8000) to (3800, -2800, 8000) at depth 4000, so
    // from (160 + 2800 x 320 / 4000, 100 + 2800 x 200 / 4000) = (384, 240) to (464, 240).
    s.uEngineFlags = 0x2000000;
    pipeline.DrawItems();
    const CommandBuffer& b = pipeline.Buffer(2);
    const uint8_t* pbRun = Bytes(b.start + 24);
    ASSERT_EQ(LoadU16(pbRun), 1);
    EXPECT_EQ(LoadU16(pbRun + 4), 35) << "every segment lies inside the pyramid";
    const uint8_t* pbItem = pbRun + 6;
    EXPECT_EQ(pbItem[3], 13);
    EXPECT_EQ(LoadU16(pbItem + 4), 2);
    EXPECT_EQ(LoadI16(pbItem + 6), 384);
    EXPECT_EQ(LoadI16(pbItem + 8), 240);
    EXPECT_EQ(LoadI16(pbItem + 10), 464);
    EXPECT_EQ(LoadI16(pbItem + 12), 240);
    // Turned half round about y the axes turn about their origin, which stays where it was: the x axis now
    // ends at (1800, -2800, 8000), at x = 160 + 1800 x 320 / 4000 = 304.
    uint8_t* pbWindow = s.arena.Host(s.cells.window);
    StoreU16(pbWindow + WindowField::kAngleOffsets + 2, 0x8000);
    pipeline.BuildView(kNullAddr);
    pipeline.DrawItems();
    pbItem = Bytes(pipeline.Buffer(2).start + 24 + 6);
    EXPECT_EQ(LoadI16(pbItem + 6), 384);
    EXPECT_EQ(LoadI16(pbItem + 10), 304);
}

TEST(ViewCommands, DrawViewDrawsTheLayersAroundTheSceneAndTheCrossHairOnTop)
{
    HeadlessEngine engine{320, 200};
    EngineState& s = engine.State();
    ViewPipeline pipeline{s};
    s.drivers.pDisplay = &engine.Display();
    s.uEngineFlags = 0x10;
    s.arena.Host(s.cells.window)[WindowField::kWindowFlags] |= 0x10;
    pipeline.BuildView(kNullAddr);
    ByteVector behind = Square(3, 150, 90, 20);
    pipeline.QueueDrawCommand(1, behind.data(), static_cast<int32_t>(behind.size()), false, 1);
    pipeline.DrawView();
    const auto& px = engine.Display().Working();
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 320 + x]; };
    // Centre (160, 100): the cross-hair's arms from 3 to 8 pixels out lie over the background square.
    EXPECT_EQ(at(160, 95), 8);
    EXPECT_EQ(at(165, 100), 8);
    EXPECT_EQ(at(160, 100), 3);
    EXPECT_EQ(at(160, 101), 3);
    // The frame: the clip rectangle's edges in colour 1.
    EXPECT_EQ(at(0, 50), 1);
    EXPECT_EQ(at(319, 50), 1);
    EXPECT_EQ(at(50, 0), 1);
    EXPECT_EQ(at(50, 199), 1);
    EXPECT_EQ(at(50, 50), 0);
}

// Instruments, banner and backdrop against a display that records its calls.
class Overlays : public ::testing::Test
{
protected:
    HeadlessEngine engine{320, 200};
    EngineState& s = engine.State();
    ViewPipeline pipeline{s};
    RecordingDisplayDriver recorder{s.arena, 320, 200};

    void SetUp() override
    {
        ASSERT_TRUE(OpenDisplay(s, recorder));
        s.views.uRunMode = kRunModeRunning;
        pipeline.BuildView(kNullAddr);
        recorder.Clear();
    }
    // Instrument item i of the current window: kind, instrument number n, position and width.
    void Item(uint32_t i, uint16_t kind, uint16_t n, int16_t x, int16_t y, int16_t w)
    {
        uint8_t* pbWindow = s.arena.Host(s.cells.window);
        StoreU16(pbWindow + WindowField::kInstrumentCount, static_cast<uint16_t>(i + 1));
        uint8_t* pb = pbWindow + kWindowHeadLength + kInstrumentItemLength * i;
        std::memset(pb, 0, kInstrumentItemLength);
        StoreI16(pb, x);
        StoreI16(pb + 2, y);
        StoreI16(pb + 4, w);
        StoreU16(pb + 8, kind);
        StoreU16(pb + 10, n);
    }
    void SetInstrument(uint16_t n, int32_t v, uint32_t style)
    {
        StoreI32(s.arena.Host(s.cells.instruments) + 4 * n, v);
        StoreU32(s.arena.Host(s.cells.instruments) + 4 * (kInstrumentCount + n), style);
    }
    std::vector<RecordingDisplayDriver::Call> CallsOf(const std::string& strSlot)
    {
        std::vector<RecordingDisplayDriver::Call> out;
        for (const auto& c : recorder.Calls())
            if (c.strSlot == strSlot)
                out.push_back(c);
        return out;
    }
    std::string TextOf(const RecordingDisplayDriver::Call& call)
    {
        EAddr text = LoadU32(call.abRecord.data() + 12);
        return reinterpret_cast<const char*>(s.arena.Host(text));
    }
};

TEST_F(Overlays, NumberInstrumentsWriteTheirFieldOnceUntilTheValueChanges)
{
    // Style bytes: layout 8, font 1, second colour 4, colour 9.
    const uint32_t style = 0x09040108;
    struct
    {
        uint16_t kind;
        int32_t v;
        int16_t cDigits;
        const char* pszText;
    } const aCases[] = {{0, 42, 4, "  42"}, {0, -7, 1, "-7"}, {1, 255, 4, "  FF"}, {2, 5, 4, " 101"}};
    for (const auto& c : aCases)
    {
        Item(0, c.kind, 3, 10, 20, c.cDigits);
        SetInstrument(3, c.v, style);
        recorder.Clear();
        pipeline.DrawWindowOverlays();
        auto texts = CallsOf("text");
        ASSERT_EQ(texts.size(), 1u) << c.pszText;
        const uint8_t* pb = texts[0].abRecord.data();
        EXPECT_EQ(TextOf(texts[0]), c.pszText);
        EXPECT_EQ(LoadI16(pb), 10);
        EXPECT_EQ(LoadI16(pb + 2), 20);
        EXPECT_EQ(LoadI16(pb + 4), 8);  // layout
        EXPECT_EQ(LoadI16(pb + 6), 1);  // font
        EXPECT_EQ(LoadI16(pb + 8), -1); // the whole text
        EXPECT_EQ(pb[10], 4);
        EXPECT_EQ(pb[11], 9);
        EXPECT_EQ(pb[16], 2);
        recorder.Clear();
        pipeline.DrawWindowOverlays();
        EXPECT_TRUE(CallsOf("text").empty()) << "an unchanged value is not drawn again";
    }
}

TEST_F(Overlays, TextInstrumentDrawsOnlyATextItsBlockHoldsToTheNul)
{
    EAddr block = EngineAlloc(s.arena, 256); // 512 bytes
    std::memcpy(s.arena.Host(block), "Speed", 6);
    std::memset(s.arena.Host(block + 400), 'y', 112);
    struct
    {
        EAddr text;
        bool bDrawn;
    } const aCases[] = {{block, true}, {block + 400, false}, {kNullAddr, false}, {0x7FFFFF00u, false}};
    uint32_t uStyle = 0x07000000;
    for (const auto& c : aCases)
    {
        Item(0, 3, 5, 0, 0, 0);
        SetInstrument(5, static_cast<int32_t>(c.text), ++uStyle);
        recorder.Clear();
        pipeline.DrawWindowOverlays();
        auto texts = CallsOf("text");
        EXPECT_EQ(texts.size(), c.bDrawn ? 1u : 0u) << c.text;
        if (c.bDrawn && !texts.empty())
        {
            EXPECT_EQ(TextOf(texts[0]), "Speed");
        }
    }
    EngineFree(s.arena, block);
}

TEST_F(Overlays, PictureInstrumentPlacesItsImageAndRestoresThePreviousOne)
{
    // Three images; 1 and 2 have pixels and saved-background buffers, 0 is never valid.
    s.views.cImages = 3;
    s.views.imageTable = EngineAlloc(s.arena, 3 * kImageEntryLength);
    EAddr pixels = EngineAlloc(s.arena, 64);
    EAddr saved[3] = {kNullAddr, EngineAlloc(s.arena, 16), EngineAlloc(s.arena, 16)};
    for (uint32_t i = 1; i < 3; ++i)
    {
        uint8_t* pb = s.arena.Host(s.views.imageTable + kImageEntryLength * i);
        StoreI16(pb + 4, static_cast<int16_t>(4 * i));
        StoreI16(pb + 6, 3);
        StoreU32(pb + 14, saved[i]);
        StoreU32(pb + 18, pixels);
    }
    Item(0, 4, 7, 30, 40, 0);
    // Value 0 draws nothing.
    SetInstrument(7, 0, 0x00000005);
    pipeline.DrawWindowOverlays();
    EXPECT_TRUE(recorder.Calls().empty());
    // Image 1 drawn with draw mode 1 (style byte 0 = 5: restore first, mode 1); then image 2 restores
    // what image 1 covered before it is drawn.
    SetInstrument(7, 1, 0x00000005);
    pipeline.DrawWindowOverlays();
    SetInstrument(7, 2, 0x00000005);
    recorder.Clear();
    pipeline.DrawWindowOverlays();
    auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].strSlot, "restore");
    EXPECT_EQ(calls[1].strSlot, "image");
    const uint8_t* pbEntry = calls[1].abRecord.data();
    EXPECT_EQ(LoadI16(pbEntry), 30);
    EXPECT_EQ(LoadI16(pbEntry + 2), 40);
    EXPECT_EQ(LoadI16(pbEntry + 12), 5);
    const uint8_t* pbItem = s.arena.Host(s.cells.window) + kWindowHeadLength;
    EXPECT_EQ(LoadI16(pbItem + 4), 8);
    EXPECT_EQ(LoadI16(pbItem + 6), 3);
    EXPECT_EQ(s.arena.Host(saved[2])[0], 1) << "the saved buffer remembers the draw mode";
    // An image number past the table draws nothing.
    SetInstrument(7, 3, 0x00000005);
    recorder.Clear();
    pipeline.DrawWindowOverlays();
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(ViewBanner, BannerUsesTheLargeFontOnlyAboveSixHundredAndFortyPixels)
{
    for (auto [cx, font] : {std::pair{800, 4}, std::pair{640, 0}})
    {
        HeadlessEngine engine{cx, 200};
        EngineState& s = engine.State();
        ViewPipeline pipeline{s};
        RecordingDisplayDriver recorder{s.arena, cx, 200};
        ASSERT_TRUE(OpenDisplay(s, recorder));
        // A palette whose greys are entries 3 (dark) and 200 (bright); entry 9 is darker but not grey.
        uint8_t* pbPalette = s.arena.Host(s.cells.palette);
        std::memset(pbPalette, 0, 768);
        for (int i = 0; i < 256; ++i)
            pbPalette[3 * i] = 1, pbPalette[3 * i + 1] = 2;
        std::memset(pbPalette + 3 * 3, 20, 3);
        std::memset(pbPalette + 3 * 200, 240, 3);
        pbPalette[3 * 9 + 1] = 0;
        recorder.Clear();
        pipeline.DrawBanner();
        std::vector<const RecordingDisplayDriver::Call*> texts;
        for (const auto& c : recorder.Calls())
            if (c.strSlot == "text")
                texts.push_back(&c);
        ASSERT_EQ(texts.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            const uint8_t* pb = texts[i]->abRecord.data();
            EXPECT_EQ(LoadI16(pb), cx - 1 - static_cast<int>(i));
            EXPECT_EQ(LoadI16(pb + 2), 2 - static_cast<int>(i));
            EXPECT_EQ(LoadI16(pb + 4), 2);
            EXPECT_EQ(LoadI16(pb + 6), font) << cx;
            EXPECT_EQ(pb[11], i == 0 ? 3 : 200);
        }
        EXPECT_EQ(recorder.Calls().back().strSlot, "update");
    }
}

TEST_F(Overlays, BackdropIsPutInsideItsMarginsAndSaysWhenItChanged)
{
    s.views.uBackgroundMode = 4;
    uint8_t* pbWindow = s.arena.Host(s.cells.window);
    uint8_t* pbB = s.arena.Host(s.views.backdrops) + kBackdropLength * 5;
    StoreU32(pbB, 0x1000);
    StoreU32(pbB + 4, 0x2000);
    StoreI16(pbB + 8, 10);
    StoreI16(pbB + 10, 4);
    // Backdrop 33, an empty one and a negative number draw nothing.
    for (int16_t n : {33, 6, -1})
    {
        StoreI16(pbWindow + WindowField::kExtension, n);
        pipeline.DrawBackground();
        EXPECT_TRUE(recorder.Calls().empty()) << n;
    }
    StoreI16(pbWindow + WindowField::kExtension, 5);
    for (uint16_t kind : {6, 2})
    {
        recorder.Clear();
        pipeline.DrawBackground();
        auto pictures = CallsOf("picture");
        ASSERT_EQ(pictures.size(), 1u);
        const uint8_t* pb = pictures[0].abRecord.data();
        EXPECT_EQ(LoadU32(pb), 0x1000u);
        EXPECT_EQ(LoadU32(pb + 4), 0x2000u);
        EXPECT_EQ(LoadU16(pb + 8), kind);
        EXPECT_EQ(LoadI16(pb + 10), 10);
        EXPECT_EQ(LoadI16(pb + 12), 4);
        EXPECT_EQ(LoadI16(pb + 14), 310);
        EXPECT_EQ(LoadI16(pb + 16), 196);
        // The two margins in colour 1 first.
        EXPECT_EQ(CallsOf("span").size(), 2u);
    }
}

TEST_F(NodeOrder, DamagedTreesAreWalkedWithinTheirBuffersAndEndEvenWhenTheirLinksComeRound)
{
    // A node that is its own next sibling and its own child ends after the walk's node budget.
    EAddr self = Node();
    Run(1, {Square(4, 0, 0, 2)});
    End();
    StoreU32(s.arena.Host(self) + NodeField::kNext, self);
    StoreU32(s.arena.Host(self) + NodeField::kChild, self);
    pipeline.ExecuteDrawList(self);
    EXPECT_GT(recorder.Calls().size(), 1000u);
    // Random trees: nodes at random places of the area linking to random places, with commands of random
    // codes and lengths and random item bytes, some of them pointing out of the area.
    std::mt19937 rng(2024);
    const EAddr area = s.views.commandBuffers[0];
    const uint32_t cbArea = s.views.cbDisplayList;
    uint8_t* pbArea = s.arena.Host(area);
    for (int iCase = 0; iCase < 300; ++iCase)
    {
        for (uint32_t i = 0; i < 4096; ++i)
            pbArea[i] = static_cast<uint8_t>(rng());
        auto where = [&]() -> EAddr
        {
            switch (rng() % 4)
            {
            case 0:
                return kNullAddr;
            case 1:
                return area + cbArea - static_cast<uint32_t>(rng() % 64);
            default:
                return area + static_cast<uint32_t>(rng() % 4000);
            }
        };
        for (int k = 0; k < 8; ++k)
        {
            EAddr node = area + static_cast<uint32_t>(rng() % 3900);
            uint8_t* pb = s.arena.Host(node);
            StoreI16(pb, 0);
            StoreU16(pb + 2, 24);
            StoreU32(pb + NodeField::kNext, where());
            StoreU32(pb + NodeField::kChild, where());
            uint32_t at = 24;
            for (int c = 0; c < 3 && at + 8 < 150; ++c)
            {
                static const uint16_t aCodes[] = {1, 2, 3, 5, 6, 7, 0xFFFF, 9};
                StoreU16(pb + at, aCodes[rng() % 8]);
                uint16_t cb = static_cast<uint16_t>(rng() % 64);
                StoreU16(pb + at + 2, cb);
                at += std::max<uint16_t>(cb, 4);
            }
        }
        recorder.Clear();
        pipeline.ExecuteDrawList(area + static_cast<uint32_t>(rng() % 3900));
        // The same on the memory display, which draws what it is given.
        s.drivers.pDisplay = &engine.Display();
        s.drivers.displayInfo = kNullAddr;
        pipeline.ExecuteDrawList(area + static_cast<uint32_t>(rng() % 3900));
        ASSERT_TRUE(OpenDisplay(s, recorder));
    }
}

TEST_F(Commands, RandomQueuingKeepsEveryBufferWellFormedAndInsideItsCapacity)
{
    // Random items, texts, images and flushes into the three buffers: after each call the open node's
    // commands parse up to the end mark at the write position, which stays inside the capacity.
    std::mt19937 rng(77);
    EAddr text = EngineAlloc(s.arena, 4096);
    std::memset(s.arena.Host(text), 'a', 4096);
    s.arena.Host(text)[rng() % 4096] = 0;
    ByteVector data(40000);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(rng());
    for (int i = 0; i < 20000; ++i)
    {
        int32_t b = static_cast<int32_t>(rng() % 3);
        static const int16_t aCodes[] = {1, 2, 3, 5, 6, 7, 4, -1};
        int16_t code = aCodes[rng() % 8];
        int32_t cb =
            rng() % 16 == 0 ? static_cast<int32_t>(rng() % 40000) : static_cast<int32_t>(rng() % 300);
        if (code == 1 || code == 5)
        {
            // An item's count matches its length, as queued items do.
            cb = 6 + 4 * static_cast<int32_t>(rng() % 40);
            StoreU16(data.data() + 4, static_cast<uint16_t>((cb - 6) / 4));
        }
        if (code == 2)
        {
            cb = 17;
            StoreU32(data.data() + 12, text + static_cast<uint32_t>(rng() % 4096));
            StoreI16(data.data() + 8, static_cast<int16_t>(static_cast<int>(rng() % 300) - 1));
        }
        pipeline.QueueDrawCommand(code, data.data(), cb, rng() % 50 == 0, b);
        const CommandBuffer& buffer = pipeline.Buffer(b);
        ASSERT_LE(buffer.write + 2, buffer.area + buffer.cbCapacity) << i;
        if (buffer.node == kNullAddr)
            continue;
        ASSERT_EQ(buffer.node, buffer.start);
        EAddr at = buffer.node + 24;
        int32_t cbSeen = 24;
        while (at < buffer.write)
        {
            uint16_t cbCommand = LoadU16(Bytes(at) + 2);
            ASSERT_GE(cbCommand, 4) << i;
            at += cbCommand;
            cbSeen += cbCommand;
        }
        ASSERT_EQ(at, buffer.write) << i;
        ASSERT_EQ(LoadU16(Bytes(at)), 0xFFFF) << i;
        ASSERT_EQ(cbSeen, buffer.cbUsed) << i;
        ASSERT_LE(buffer.cbUsed + 0, static_cast<int32_t>(buffer.cbCapacity)) << i;
    }
    EngineFree(s.arena, text);
}
