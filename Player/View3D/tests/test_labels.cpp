// Object labels and editing boxes: the label's sprite and text commands at the centre of the drawn
// polygons and inside the window, and the wire boxes each EngineFlags bit asks for, in their colours.
#include "View3D/tests/listreader.h"

#include "Engine/arena.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
// One command copied out of the display list. The bytes start at the command's own head, the code
// at 0 and the length at 2, so the offsets used in the tests count from the start of the command.
struct Command
{
    uint16_t uCode;
    std::vector<uint8_t> bytes;
};

// The commands of the node of an object, in order.
std::vector<Command> NodeCommands(const EngineState& s, uint16_t uObject)
{
    std::vector<Command> out;
    // The walk starts at the root's first child, so the root's own commands are not looked at.
    // Each stack entry is the head of a chain of siblings: a chain is followed to its end before
    // the child chains found on it are taken up, the last one found first.
    std::vector<EAddr> stack{LoadU32(s.arena.Host(s.views.displayList) + NodeField::kChild)};
    while (!stack.empty())
    {
        EAddr node = stack.back();
        stack.pop_back();
        for (; node; node = LoadU32(s.arena.Host(node) + NodeField::kNext))
        {
            const uint8_t* pbN = s.arena.Host(node);
            // Children are noted before the object number is compared; otherwise a node belonging
            // to another object would hide the nodes below it.
            if (EAddr child = LoadU32(pbN + NodeField::kChild))
                stack.push_back(child);
            if (LoadU16(pbN + NodeField::kObjectNumber) != uObject)
                continue;
            // Commands lie end to end from the node's first-command offset, and each length at +2
            // leads to the next. The end mark is tested before a length is read. The loop relies
            // on lengths that are not 0, as it would otherwise stay on one command.
            for (EAddr at = node + LoadU16(pbN + NodeField::kFirstCommand);
                 LoadU16(s.arena.Host(at)) != kNodeEndMark; at += LoadU16(s.arena.Host(at) + 2))
            {
                const uint8_t* pbC = s.arena.Host(at);
                out.push_back({LoadU16(pbC), std::vector<uint8_t>(pbC, pbC + LoadU16(pbC + 2))});
            }
        }
    }
    return out;
}

struct LabelSpec
{
    // Both pairs are offsets in pixels from the centre of the drawn polygons, not window
    // positions: {10, 20} about the centre (160, 100) gives (170, 120). Image number 0 stands for
    // no sprite.
    int16_t sprite[2] = {0, 0};
    int16_t iSprite = 0;
    int16_t text[2] = {0, 0};
    bool bText = true;
};

// A cube of 400 at (x, y, 2000) with a label; the label's text pointer is set once the world is open.
TempWorld LabelWorld(const std::string& strName, int32_t x, int32_t y, const LabelSpec& l)
{
    WorldBuilder world;
    world.Shape(BoxShape("cube", false));
    ObjectSpec& o = world.Add(1);
    o.aiPosition[0] = x;
    o.aiPosition[1] = y;
    o.aiPosition[2] = 2000;
    o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 400;
    o.subs.push_back({1, ByteVector(6, 20)});
    // The record starts all zero, and bytes 10 to 13, the text pointer, stay so here: an address
    // in the arena exists only once the world is open. A label that never gets a text therefore
    // keeps a null pointer.
    ByteVector rec(18, 0);
    StoreI16(rec.data() + 0, l.sprite[0]);
    StoreI16(rec.data() + 2, l.sprite[1]);
    StoreI16(rec.data() + 4, l.iSprite);
    StoreI16(rec.data() + 6, l.text[0]);
    StoreI16(rec.data() + 8, l.text[1]);
    // These two bytes reappear at 14 and 15 of the text command, which is how the first test knows
    // that the style was carried over.
    rec[16] = 7;
    rec[17] = 9;
    o.subs.push_back({18, rec});
    return TempWorld(strName, world);
}

// Points the label of object 1 at a text in the arena.
void SetLabelText(EngineState& s, const std::string& strText)
{
    // The extra byte holds the terminating zero, which the copy below takes along.
    EAddr text = EngineAllocFixed(s.arena, static_cast<uint32_t>(strText.size() + 1));
    std::memcpy(s.arena.Host(text), strText.c_str(), strText.size() + 1);
    // Offset 14 is the chunk head's 4 bytes plus the pointer's place at 10 in the record's data.
    // The record is found through the open world, so this must come after opening and before the
    // frame that is to show the text.
    StoreU32(s.arena.Host(s.SubRecord(1, 18)) + 14, text);
}

// Two images: 1 small (20 x 10, hot spot 3, 4), 2 wider than twice the window's projection scale.
void SetImages(EngineState& s)
{
    s.views.imageTable = EngineAllocFixed(s.arena, 3 * kImageEntryLength);
    // With three entries the valid numbers are 0 to 2, which makes 3 the first number past the
    // table. Entry 0 stays zero.
    s.views.cImages = 3;
    uint8_t* pb = s.arena.Host(s.views.imageTable);
    std::memset(pb, 0, 3 * kImageEntryLength);
    StoreU16(pb + kImageEntryLength + 4, 20);
    StoreU16(pb + kImageEntryLength + 6, 10);
    StoreU16(pb + kImageEntryLength + 8, 3);
    StoreU16(pb + kImageEntryLength + 10, 4);
    StoreU32(pb + kImageEntryLength + 18, 0x1234);
    StoreU16(pb + 2 * kImageEntryLength + 4, 641);
    StoreU16(pb + 2 * kImageEntryLength + 6, 10);
}

// Returns the first command with the code, or null. The pointer leads into the vector passed in,
// so callers keep that vector in a local for as long as they use the result.
const Command* Find(const std::vector<Command>& commands, uint16_t uCode)
{
    for (const Command& c : commands)
        if (c.uCode == uCode)
            return &c;
    return nullptr;
}
} // namespace

TEST(Labels, TextSitsAtThePolygonsCentreWithItsStyleAndOwnCopy)
{
    TempWorld world = LabelWorld("label", -200, -200, LabelSpec{{0, 0}, 0, {5, -3}, true});
    ViewRun run;
    // Running 0 frames only opens the world, which leaves room to set the text before the single
    // frame that builds the label.
    ASSERT_EQ(run.Run(world, 0), "");
    SetLabelText(run.engine.State(), "cube");
    run.engine.RunFrames(1);
    const EngineState& s = run.engine.State();
    std::vector<Command> commands = NodeCommands(s, 1);
    const Command* pText = Find(commands, 2);
    ASSERT_NE(pText, nullptr);
    // The front face spans (96, 60) to (224, 140): centre (160, 100), moved by the text offset.
    const uint8_t* c = pText->bytes.data();
    // The text follows 21 bytes of head and fields and takes 5 bytes here, four letters and the
    // terminating zero.
    ASSERT_EQ(pText->bytes.size(), 21u + 5u);
    // 160 + 5 = 165 across and 100 - 3 = 97 down: the offset is added to the centre in window
    // pixels.
    EXPECT_EQ(LoadI16(c + 4), 165);
    EXPECT_EQ(LoadI16(c + 6), 97);
    EXPECT_EQ(LoadU16(c + 8), 0);
    EXPECT_EQ(LoadU16(c + 10), 1);
    EXPECT_EQ(LoadI16(c + 12), -1);
    EXPECT_EQ(c[14], 7);
    EXPECT_EQ(c[15], 9);
    EXPECT_EQ(c[20], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(c + 21), "cube");
    // The address at 16 names the copy inside the command itself.
    EAddr copy = LoadU32(c + 16);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.arena.Host(copy)), "cube");
    EXPECT_EQ(Find(commands, 3), nullptr);
}

// The text "label" takes 5 x 6 = 30 pixels by 8. An offset of 400 asks for x = 160 + 400 = 560 and
// is brought back to 319 - 30 = 289; an offset of -400 asks for -240 and ends at 0. Downwards, 100
// + 300 = 400 becomes 199 - 8 = 191.
TEST(Labels, LabelIsKeptInsideTheWindowAtEveryEdge)
{
    // The text pushed past each edge by its offset: it is moved back so that its extent stays inside.
    struct Case
    {
        const char* pszWhat;
        int32_t x, y;
        int16_t dx, dy;
        int iLeft, iTop; // expected text position; -1 where only the inside rule is checked
    } const aCases[] = {
        {"past the left", -200, -200, -400, 0, 0, -1},
        {"past the right: ends at the window's x maximum", -200, -200, 400, 0, 319 - 6 * 5, -1},
        {"past the top", -200, -200, 0, -300, -1, 0},
        {"past the bottom", -200, -200, 0, 300, -1, 199 - 8},
        {"past two edges", -200, -200, 300, 300, 319 - 6 * 5, 199 - 8},
    };
    for (const Case& k : aCases)
    {
        TempWorld world = LabelWorld("edges", k.x, k.y, LabelSpec{{0, 0}, 0, {k.dx, k.dy}, true});
        ViewRun run;
        ASSERT_EQ(run.Run(world, 0), "");
        SetLabelText(run.engine.State(), "label");
        run.engine.RunFrames(1);
        const Command* pText = nullptr;
        // Declared inside the loop body so that it outlives the reads through pText below.
        std::vector<Command> commands = NodeCommands(run.engine.State(), 1);
        pText = Find(commands, 2);
        ASSERT_NE(pText, nullptr) << k.pszWhat;
        int x = LoadI16(pText->bytes.data() + 4), y = LoadI16(pText->bytes.data() + 6);
        EXPECT_GE(x, 0) << k.pszWhat;
        EXPECT_LE(x + 30, 319) << k.pszWhat;
        EXPECT_GE(y, 0) << k.pszWhat;
        EXPECT_LE(y + 8, 199) << k.pszWhat;
        if (k.iLeft >= 0)
        {
            EXPECT_EQ(x, k.iLeft) << k.pszWhat;
        }
        if (k.iTop >= 0)
        {
            EXPECT_EQ(y, k.iTop) << k.pszWhat;
        }
    }
}

TEST(Labels, SpritesNeedAValidImageThatFitsTheView)
{
    struct Case
    {
        const char* pszWhat;
        int16_t iSprite;
        bool bText, bSprite, bTextShown;
    } const aCases[] = {
        {"sprite 0 and no text: no label", 0, false, false, false},
        {"a small sprite without text", 1, false, true, false},
        {"an image wider than twice the scale is left out, its text is not", 2, true, false, true},
        {"a number past the table is no sprite", 3, false, false, false},
    };
    for (const Case& k : aCases)
    {
        TempWorld world = LabelWorld("sprite", -200, -200, LabelSpec{{10, 20}, k.iSprite, {0, 0}, k.bText});
        ViewRun run;
        ASSERT_EQ(run.Run(world, 0), "");
        // The image table must be in place before the frame runs, since the sprite's number is
        // checked against it while the label is built.
        SetImages(run.engine.State());
        if (k.bText)
            SetLabelText(run.engine.State(), "x");
        run.engine.RunFrames(1);
        std::vector<Command> commands = NodeCommands(run.engine.State(), 1);
        const Command* pSprite = Find(commands, 3);
        EXPECT_EQ(pSprite != nullptr, k.bSprite) << k.pszWhat;
        EXPECT_EQ(Find(commands, 2) != nullptr, k.bTextShown) << k.pszWhat;
        // Only the small image gets this far. Its position is the centre plus the sprite offset,
        // 160 + 10 and 100 + 20; size, hot spot and the value at 22 are those SetImages wrote into
        // entry 1.
        if (pSprite)
        {
            const uint8_t* c = pSprite->bytes.data();
            ASSERT_EQ(pSprite->bytes.size(), 26u);
            EXPECT_EQ(LoadI16(c + 4), 170);
            EXPECT_EQ(LoadI16(c + 6), 120);
            EXPECT_EQ(LoadU16(c + 8), 20);
            EXPECT_EQ(LoadU16(c + 10), 10);
            EXPECT_EQ(LoadU16(c + 12), 3);
            EXPECT_EQ(LoadU16(c + 14), 4);
            EXPECT_EQ(LoadU16(c + 16), 2);
            EXPECT_EQ(LoadU32(c + 22), 0x1234u);
        }
    }
}

namespace
{
// The default place puts the 400 cube squarely in front of the eye, where its box is wholly in
// view and all 12 edges are drawn. Parent 0 means top level.
struct BoxObject
{
    uint16_t uNumber;
    uint16_t uParent = 0;
    int32_t iFlags = 0;
    int32_t iState = 0;
    int32_t x = -200, y = -200, z = 2000;
    ByteVector bounds = {};
};

TempWorld BoxWorld(const std::string& strName, const std::vector<BoxObject>& objects)
{
    WorldBuilder world;
    world.Shape(BoxShape("cube", false));
    for (const BoxObject& b : objects)
    {
        ObjectSpec& o = world.Add(b.uNumber);
        o.uParent = b.uParent;
        o.aiPosition[0] = b.x;
        o.aiPosition[1] = b.y;
        o.aiPosition[2] = b.z;
        o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 400;
        o.iFlags = b.iFlags;
        o.iState = b.iState;
        o.subs.push_back({1, ByteVector(6, 20)});
        // The bounds record is added only when bounds are given, so that a case can also show what
        // happens without one.
        if (!b.bounds.empty())
            o.subs.push_back({27, b.bounds});
    }
    return TempWorld(strName, world);
}

// The shades of the line records of an object's node, one per line.
std::vector<int> LineShades(const EngineState& s, uint16_t uObject)
{
    std::vector<int> out;
    // A record of two points is a line; the cube's faces have more corners and are passed over.
    // The shade carries the edit colour, which tells one kind of box from another.
    for (const Record& r : Records(s))
        if (r.uNode == uObject && r.uCount == 2)
            out.push_back(r.uShade);
    return out;
}

// Six 32-bit values, the corner first and then the size along each axis.
ByteVector Bounds(int32_t x, int32_t y, int32_t z, int32_t sx, int32_t sy, int32_t sz)
{
    ByteVector b;
    for (int32_t v : {x, y, z, sx, sy, sz})
        PutI32(b, v);
    return b;
}
} // namespace

TEST(EditingBoxes, EachFlagDrawsItsBoxInItsColour)
{
    struct Case
    {
        const char* pszWhat;
        uint32_t uFlags;
        uint8_t uRunMode;
        std::vector<BoxObject> objects;
        // Only this object's lines are counted. In the cases with a parent it is the child, so
        // boxes drawn for the parent do not enter the result. Twelve equal shades stand for one
        // whole box.
        uint16_t uObject;
        std::vector<int> shades;
    } const aCases[] = {
        {"no flags: no boxes", 0, 0, {{1}}, 1, {}},
        {"object boxes", 0x800, 0, {{1}}, 1, std::vector<int>(12, 33)},
        {"bounds without a record or flag 0x800000: none", 0x1000, 0, {{1}}, 1, {}},
        {"bounds of the record",
         0x1000,
         0,
         {{1, 0, 0, 0, -200, -200, 2000, Bounds(0, 0, 0, 200, 200, 200)}},
         1,
         std::vector<int>(12, 39)},
        {"collision cubes of a top-level object", 0x2000, 0, {{1}}, 1, std::vector<int>(12, 38)},
        {"link target in run mode 0x20", 0x800000, 0x20, {{1}}, 1, std::vector<int>(12, 57)},
        {"link target outside run mode 0x20: none", 0x800000, 0, {{1}}, 1, {}},
        {"hidden objects",
         0x1000000,
         0,
         {{1, 0, 0, static_cast<int32_t>(0x80000000)}},
         1,
         std::vector<int>(12, 58)},
        // Inside a parent without flag 0x40000000 an object shows no collision cubes and nothing after them.
        {"inside a parent: no cubes, no link target",
         0x2000 | 0x800000,
         0x20,
         {{1, 0, 0, 0, -200, -200, 2000}, {2, 1, 0, 0, 0, 0, 0}},
         2,
         {}},
        {"inside a parent with 0x40000000: cubes",
         0x2000,
         0,
         {{1, 0, 0x40000000, 0, -200, -200, 2000}, {2, 1, 0, 0, 0, 0, 0}},
         2,
         std::vector<int>(12, 38)},
    };
    for (const Case& k : aCases)
    {
        TempWorld world = BoxWorld("boxes", k.objects);
        ViewRun run;
        ASSERT_EQ(run.Run(world, 0), "") << k.pszWhat;
        EngineState& s = run.engine.State();
        ViewPipeline& p = run.view.Pipeline();
        // Each kind of box gets its own colour, none of them the faces' 20, so a box drawn for the
        // wrong flag shows up as a wrong shade.
        p.aEditColours[3] = 33;
        p.aEditColours[8] = 38;
        p.aEditColours[9] = 39;
        p.aEditColours[27] = 57;
        p.aEditColours[28] = 58;
        // The examined object is the link target in every case, so a missing link box is due to
        // the flags, the run mode or the parent, and not to the lack of a target.
        p.iLinkTarget = k.uObject;
        s.uEngineFlags |= k.uFlags;
        run.engine.RunFrames(1);
        // The frame runs in run mode 16; the editing modes build the view themselves.
        s.views.uRunMode = k.uRunMode;
        // Builds the list again from object 0 under the run mode just set; the shades read below
        // come from this build and not from the frame before.
        p.BuildView(s.ObjectHead(0));
        EXPECT_EQ(LineShades(s, k.uObject), k.shades) << k.pszWhat;
    }
}

TEST(EditingBoxes, BoxLinesAreDrawnOverTheFacesAndClippedAtTheView)
{
    TempWorld world = BoxWorld("boxlines", {{1}});
    ViewRun run;
    ASSERT_EQ(run.Run(world, 0), "");
    run.view.Pipeline().aEditColours[3] = 33;
    run.engine.State().uEngineFlags |= 0x800;
    run.engine.RunFrames(1);
    // The front face's bottom edge runs along row 140 from x 96 to 224.
    EXPECT_EQ(run.Pixel(160, 140), 33);
    // The centre of the front face keeps its own colour 20, as a wire box draws edges only.
    EXPECT_EQ(run.Pixel(160, 100), 20);
    // A box reaching behind the eye: its lines are clipped, none passes through the window centre.
    TempWorld near = BoxWorld("boxnear", {{1, 0, 0, 0, -200, -500, -100}});
    ViewRun run2;
    ASSERT_EQ(run2.Run(near, 0), "");
    run2.view.Pipeline().aEditColours[3] = 33;
    run2.engine.State().uEngineFlags |= 0x800;
    run2.engine.RunFrames(1);
    std::vector<Record> lines;
    for (const Record& r : Records(run2.engine.State()))
        if (r.uCount == 2)
            lines.push_back(r);
    // Guards against the whole box being dropped, which the upper limit below would let pass.
    EXPECT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 12u);
    EXPECT_NE(run2.Pixel(160, 100), 33);
}

TEST(EditingBoxes, TurnedBoundsEncloseTheTurnedBoxInTheParentsAxes)
{
    // Turned 45 degrees about y with flag 0x800000: the bounds box is the turned box's enclosing box, wider
    // than the box itself by the square root of two.
    WorldBuilder builder;
    builder.Shape(BoxShape("cube", false));
    ObjectSpec& o = builder.Add(1);
    o.aiPosition[0] = -200;
    o.aiPosition[1] = -200;
    o.aiPosition[2] = 3000;
    o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 400;
    // The object has no bounds record, so it is this flag that makes the bounds box appear.
    o.iFlags = 0x800000;
    o.subs.push_back({1, ByteVector(6, 20)});
    ByteVector place(26, 0);
    // A full turn is 0x10000, so 0x2000 is an eighth of it.
    StoreU16(place.data() + 2, 0x2000); // b: 45 degrees
    for (int i = 0; i < 3; ++i)
        StoreI32(place.data() + 14 + 4 * i, 200); // pivot at the box's centre
    o.subs.push_back({3, place});
    TempWorld world("turned", builder);
    ViewRun run;
    ASSERT_EQ(run.Run(world, 0), "");
    run.view.Pipeline().aEditColours[9] = 39;
    run.engine.State().uEngineFlags |= 0x1000;
    run.engine.RunFrames(1);
    // The limits start the wrong way round, so that the first point sets both.
    int16_t xMin = INT16_MAX, xMax = INT16_MIN;
    int cLines = 0;
    for (const Record& r : Records(run.engine.State()))
        if (r.uCount == 2 && r.uShade == 39)
        {
            ++cLines;
            for (auto [x, y] : r.points)
            {
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
            }
        }
    // Also makes sure that the limits come from real lines and are not still their starting
    // values.
    EXPECT_EQ(cLines, 12);
    // Half-width 200 sqrt 2 = 283 at the near face z = 3200 - 283 = 2917: x = 160 +- 283 x 640 / 2917.
    EXPECT_NEAR(xMin, 160 - 62, 2);
    EXPECT_NEAR(xMax, 160 + 62, 2);
}
