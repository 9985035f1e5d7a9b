// Conversion of old resource files: the messages, the capacity and its retries, the item kinds, the tree, the
// TAB ring, modal dialogs, borders, verification, and damaged files.
#include "Dialogs/tests/dialog_fixture.h"

#include "Dialogs/convert.h"
#include "Dialogs/oldresourcetext.h"
#include "Dialogs/userresources.h"
#include "Engine/files.h"
#include "Engine/world.h"
#include "Engine/worldbuilder.h"

#include "support/files.h"

namespace Quillomere::Test
{
namespace
{

// Builds old-format resource files in memory, converts them and reads the converted block back
// through the dialog system's own lookups. Conversion runs one ResourceConverter and keeps its
// outcome, message, capacity and block; Reader then turns dialog and item numbers into records of
// that block. Tests that need text or edit records add the dialogs first, then the data, and patch
// the returned offsets into the items' iValue before Build. A run can succeed and still leave a
// message, so bDone and strMessage are checked apart. The last two tests take the same path from
// files on disk, through LoadResourceFile and OpenWorld.
struct Conversion
{
    // Kept as a member because the converter works on these bytes in place: the cycle button's
    // backslashes are replaced here as well as in the result.
    std::vector<uint8_t> old;
    bool bDone = false;
    std::string strMessage;
    uint32_t cbCapacity = 0;
    ConvertedResources result;
    ResourceBlock block;

    explicit Conversion(std::vector<uint8_t> ab, uint32_t cbLimit = 64u << 20) : old(std::move(ab))
    {
        ResourceMetrics metrics;
        ResourceConverter converter(old, metrics);
        // The limit has to be set before the conversion starts. The default of 64u << 20 is 64
        // MiB, far above what these small files need.
        converter.cbLimit = cbLimit;
        bDone = converter.ConvertResourceFile(result);
        // Message() is null when nothing was reported, and a std::string may not be built from
        // null; an empty string stands for "no message".
        strMessage = converter.Message() ? converter.Message() : "";
        cbCapacity = converter.Capacity();
        // Only a finished conversion gives bytes worth reading, so after a failure block stays as
        // default-constructed.
        if (bDone)
            block = ResourceBlock(result.ab);
    }
};

// The dialog system that reads the converted fields, bound ones from a data area.
struct Reader
{
    DialogSystem system;
    ResourceBlock& block;
    // The data area for bound fields, zeroed so that a test stores only the bytes it reads back.
    // The system holds its address, so the vector must not be resized afterwards.
    std::vector<uint8_t> data = std::vector<uint8_t>(64, 0);
    explicit Reader(ResourceBlock& b) : block(b) { system.currentData = {data.data(), 64}; }
    // Gives the record of the n-th dialog, counted from 0, or kNoRecord when the block holds
    // fewer.
    uint32_t Dialog(int32_t n = 0)
    {
        std::vector<uint32_t> dialogs = BlockDialogs(block);
        return n < static_cast<int32_t>(dialogs.size()) ? dialogs[static_cast<size_t>(n)] : kNoRecord;
    }
    // The index i is the item's number in the old file; a dropped item gives kNoRecord and the
    // numbers after it do not close up.
    uint32_t Item(int32_t i, int32_t n = 0) { return system.GetDialogItem(block, Dialog(n), i); }
    int32_t Field(int32_t i, int32_t f, int32_t n = 0) { return system.GetItemField(block, Item(i, n), f); }
    std::string Text(int32_t i, int32_t f, int32_t n = 0)
    {
        const char* psz = system.GetItemString(block, Item(i, n), f);
        return psz ? psz : "<none>";
    }
    // Reads a field's descriptor rather than its value. A record has 12 header bytes, then 6 bytes
    // per field: a 16-bit flag word and a 32-bit value. Field 11, for example, has its flags at 12
    // + 66 and its value 2 bytes later.
    uint16_t Flags(int32_t i, int32_t f) { return LoadU16(block.At(Item(i) + 12 + 6 * f)); }
};

// Two sorts of fault are told apart: those that stop the conversion (bDone false) and those that
// concern one item, where the conversion goes on and the message ends with a line break.
TEST(ConvertResourceFile, EachFaultLeavesItsMessage)
{
    struct Case
    {
        const char* pszName;
        // A plain function pointer is enough, since none of the lambdas captures anything; each
        // builds its own file when its case runs.
        std::vector<uint8_t> (*make)();
        uint32_t cbLimit;
        bool bDone;
        const char* pszMessage;
    };
    // The limit of 1000 in "no memory" is below the 4096 bytes that every first capacity includes,
    // so even the smallest file cannot be converted under it. In the last two cases flag 0x2 makes
    // iAnswer the offset of a name: 100000 lies past the end, and 262 falls inside the dialog
    // index, which starts at 258.
    const Case cases[] = {
        {"other tag",
         []
         {
             OldResourceWriter w;
             w.AddDialog("A", {OldRoot(100, 50, 255)});
             std::vector<uint8_t> ab = w.Build();
             std::memcpy(ab.data() + 244, "WRLD", 4);
             return ab;
         },
         64u << 20, false, "File is not a resource file"},
        {"version 4",
         []
         {
             OldResourceWriter w;
             w.uVersion = 4;
             w.AddDialog("A", {OldRoot(100, 50, 255)});
             return w.Build();
         },
         64u << 20, false, "Cannot convert this version resource file"},
        {"no memory",
         []
         {
             OldResourceWriter w;
             w.AddDialog("A", {OldRoot(100, 50, 255)});
             return w.Build();
         },
         1000, false, "Cannot allocate sufficient memory for conversion"},
        {"no root",
         []
         {
             OldResourceWriter w;
             OldItem frame;
             frame.iKind = 8;
             w.AddDialog("A", {frame});
             return w.Build();
         },
         64u << 20, false, "Conversion failure - No root item"},
        {"edit record in the header",
         []
         {
             OldResourceWriter w;
             OldItem edit;
             edit.iKind = 5;
             edit.iValue = 100;
             w.AddDialog("A", {OldRoot(), edit});
             return w.Build();
         },
         64u << 20, true, "Edinfo out of range\n"},
        {"dialog name past the end",
         []
         {
             OldResourceWriter w;
             OldItem button;
             button.iKind = 7;
             button.uFlags = 0x2;
             button.iAnswer = 100000;
             w.AddDialog("A", {OldRoot(), button});
             return w.Build();
         },
         64u << 20, true, "String pointer exceeds resource size\n"},
        {"text in the dialog index",
         []
         {
             OldResourceWriter w;
             OldItem button;
             button.iKind = 7;
             button.uFlags = 0x2;
             button.iAnswer = 262;
             w.AddDialog("A", {OldRoot(), button});
             return w.Build();
         },
         64u << 20, true, "String pointer does not reached T_EDINFO data\n"},
    };
    for (const Case& c : cases)
    {
        Conversion conv(c.make(), c.cbLimit);
        EXPECT_EQ(conv.bDone, c.bDone) << c.pszName;
        EXPECT_EQ(conv.strMessage, c.pszMessage) << c.pszName;
    }
}

// Valid descriptor numbers run from 1 to 20. Both neighbours, 0 and 21, and a negative number must
// be refused.
TEST(ConvertResourceFile, ADescriptorOutsideTheStagingItemIsRefused)
{
    // The bytes are no resource file, yet constructing the converter reports nothing: the contents
    // are examined only by ConvertResourceFile.
    std::vector<uint8_t> old(300, 0);
    ResourceMetrics metrics;
    ResourceConverter converter(old, metrics);
    EXPECT_TRUE(converter.SetDescriptor(20, 0x1001, 1));
    EXPECT_EQ(converter.Message(), nullptr);
    for (int32_t n : {0, 21, -1})
    {
        EXPECT_FALSE(converter.SetDescriptor(n, 0x1001, 1)) << n;
        EXPECT_STREQ(converter.Message(), "Bad T_DIALVALUE index") << n;
    }
}

TEST(ConvertResourceFile, ItemsLeftOutLoseOnlyThemselves)
{
    OldResourceWriter w;
    OldItem edit;
    edit.iKind = 5;
    edit.iValue = 100; // inside the header
    OldItem label;
    label.iKind = 1;
    label.iValue = 1 << 20; // past the end of the block
    OldItem button;
    button.iKind = 7;
    button.iValue = 12;
    w.AddDialog("A", {OldRoot(200, 120, 1), edit, label, button});
    // The edit and label items are linked in the chain, so they are reached and then dropped for
    // their bad offsets. Item 3 hangs behind both and would be lost if a dropped item also cut the
    // chain.
    w.dialogs[0].items[1].uNext = 2;
    w.dialogs[0].items[2].uNext = 3;
    Conversion conv(w.Build());
    ASSERT_TRUE(conv.bDone);
    Reader r(conv.block);
    EXPECT_NE(r.Item(0), kNoRecord);
    EXPECT_EQ(r.Item(1), kNoRecord);
    EXPECT_EQ(r.Item(2), kNoRecord);
    ASSERT_NE(r.Item(3), kNoRecord);
    // For a button iValue is a plain number and not an offset, so 12 arrives in field 9 without a
    // range check against the header.
    EXPECT_EQ(r.Field(3, 9), 12);
    EXPECT_EQ(VerifyResourceFile(conv.result.ab.data(), conv.result.cbUsed), 1);
}

TEST(ConvertResourceFile, OnlyRootKindsCarryTheRootFlag)
{
    // A button whose old flags have the root bit: first in its dialog it is no root, elsewhere it loses the
    // bit.
    OldItem button;
    button.iKind = 7;
    button.uFlags = 0x20000000;
    OldResourceWriter first;
    first.AddDialog("A", {button});
    Conversion noRoot(first.Build());
    EXPECT_FALSE(noRoot.bDone);
    EXPECT_EQ(noRoot.strMessage, "Conversion failure - No root item");

    OldResourceWriter inside;
    inside.AddDialog("B", {OldRoot(), button});
    inside.AddDialog("C", {OldRoot(100, 50, 255)});
    Conversion conv(inside.Build());
    ASSERT_TRUE(conv.bDone);
    Reader r(conv.block);
    EXPECT_EQ(r.Field(1, 5) & 0x20000000, 0);
    // Exactly B and C are counted, so the button inside B does not pass for the root of a further
    // dialog.
    EXPECT_EQ(VerifyResourceFile(conv.result.ab.data(), conv.result.cbUsed), 2);
}

TEST(ConvertResourceFile, TheCapacityFollowsTheOldSizeAndGrowsForADialogThatDoesNotFit)
{
    // 10000 bytes: a dialog and padding.
    OldResourceWriter w;
    w.AddDialog("MAIN", {OldRoot(100, 50, 255)});
    // DataStart depends on the dialogs already added, so the padding is measured after AddDialog
    // to bring the file to exactly 10000 bytes.
    w.AddData(std::vector<uint8_t>(10000 - w.DataStart(), 0));
    std::vector<uint8_t> ab = w.Build();
    ASSERT_EQ(ab.size(), 10000u);
    Conversion conv(ab);
    ASSERT_TRUE(conv.bDone) << conv.strMessage;
    // The first capacity is size * 639 / 256 + 4096 in whole numbers: 10000 * 639 / 256 is 24960,
    // and 4096 more makes 29056.
    EXPECT_EQ(conv.cbCapacity, 29056u);
    EXPECT_EQ(conv.result.cbCapacity, 29056u);
    EXPECT_EQ(conv.result.ab.size(), 29056u);
    // The used part is the 256-byte header, the dialog's size as stored in field 11 of its root,
    // and the 2-byte -1 that ends the block. The rest of result.ab is spare capacity.
    EXPECT_EQ(conv.result.cbUsed, 256u + LoadU32(conv.block.At(256 + 12 + 66 + 2)) + 2);

    // A small file whose second dialog repeats one long text in many buttons.
    OldResourceWriter big;
    // SMALL fits at once, so the shortage arises in BIG, when one dialog is already done.
    big.AddDialog("SMALL", {OldRoot(100, 50, 255)});
    std::vector<OldItem> items{OldRoot(300, 200, 1)};
    for (int32_t i = 1; i <= 12; ++i)
    {
        OldItem label;
        label.iKind = 1;
        label.cx = 4000;
        label.uNext = i < 12 ? static_cast<uint8_t>(i + 1) : 255;
        items.push_back(label);
    }
    big.AddDialog("BIG", items);
    // The old file stores the text once, but each of the twelve converted labels carries its own
    // copy. An old file of about 1700 bytes gets a first capacity of some 8300, while the copies
    // alone take 12000.
    uint32_t offText = big.AddString(std::string(1000, 'x'));
    for (size_t i = 1; i < big.dialogs[1].items.size(); ++i)
        big.dialogs[1].items[i].iValue = static_cast<int32_t>(offText);
    std::vector<uint8_t> abBig = big.Build();
    // The same formula as above, with the division done before 4096 is added, so that the rounding
    // agrees with the converter's.
    uint32_t cbFirst = static_cast<uint32_t>(abBig.size() * 639 / 256 + 4096);
    Conversion grown(abBig);
    ASSERT_TRUE(grown.bDone) << grown.strMessage;
    // Running out of room is not a fault while the limit allows more: a restart that succeeds
    // leaves no message behind.
    EXPECT_EQ(grown.strMessage, "");
    EXPECT_GT(grown.cbCapacity, cbFirst);
    // Each restart adds 1024 bytes for each of the dialogs not yet converted: here the second alone.
    EXPECT_EQ((grown.cbCapacity - cbFirst) % 1024, 0u);
    EXPECT_EQ(VerifyResourceFile(grown.result.ab.data(), grown.result.cbUsed), 2);
    Reader r(grown.block);
    // Item 12 is the last one written, so its whole text shows that the final capacity held the
    // complete dialog.
    EXPECT_EQ(r.Text(12, 9, 1), std::string(1000, 'x'));
}

// The value -32768 stands for "centred", and each axis is decided by itself. A root at 0 is
// centred, while for other items 0 is a real position and only a negative coordinate is turned
// into the marker.
TEST(ConvertResourceFile, TheRootAtTheCornerIsCentredAndOtherItemsKeepTheirPlace)
{
    OldResourceWriter w;
    OldItem button;
    button.iKind = 7;
    button.x = 0;
    button.y = 5;
    OldItem left;
    left.iKind = 7;
    left.x = -3;
    left.y = 0;
    w.AddDialog("PLACE", {OldRoot(200, 120, 1), button, left});
    w.dialogs[0].items[1].uNext = 2;
    Conversion conv(w.Build());
    ASSERT_TRUE(conv.bDone);
    Reader r(conv.block);
    EXPECT_EQ(r.Field(0, 1), -32768);
    EXPECT_EQ(r.Field(0, 2), -32768);
    EXPECT_EQ(r.Field(1, 1), 0);
    EXPECT_EQ(r.Field(1, 2), 5);
    // The old x of -3 becomes the marker, while the same item's y of 0 is kept.
    EXPECT_EQ(r.Field(2, 1), -32768);
    EXPECT_EQ(r.Field(2, 2), 0);
    EXPECT_EQ(r.Text(0, 9), "PLACE");
    EXPECT_EQ(static_cast<uint32_t>(r.Field(0, 5)) & 0x20000000u, 0x20000000u);
    EXPECT_EQ(r.Field(0, 8), 0x58000002);
}

TEST(ConvertResourceFile, AnItemNoLinkReachesIsConvertedWithoutAParent)
{
    // Items 0, 1 and 3 are linked; item 2 is not, but the highest index reached counts it in.
    OldResourceWriter w;
    OldItem a, b, c;
    a.iKind = b.iKind = c.iKind = 7;
    a.uNext = 3;
    b.uFlags = c.uFlags = 0x1000; // drawn with the parent
    w.AddDialog("TREE", {OldRoot(200, 120, 1), a, b, c});
    Conversion conv(w.Build());
    ASSERT_TRUE(conv.bDone);
    Reader r(conv.block);
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_NE(r.Item(i), kNoRecord) << i;
    // Item 3 is drawn with its parent, so its redraw starts at the root. Item 2 has the same flag
    // but no parent to pass the redraw to, so it is its own anchor.
    EXPECT_EQ(conv.block.RedrawAnchor(r.Item(3)), 0u);
    EXPECT_EQ(conv.block.RedrawAnchor(r.Item(2)), 2u);
    EXPECT_EQ(conv.block.NextSibling(r.Item(1)), 3);
    EXPECT_EQ(conv.block.FirstChild(r.Item(0)), 1);
}

// TAB visits entry fields alone, in item order and in both directions. The slider between them is
// skipped and holds -1 both ways.
TEST(ConvertResourceFile, EntryFieldsFormTheTabRing)
{
    OldResourceWriter w;
    std::vector<OldItem> items{OldRoot(200, 120, 1)};
    for (int32_t i = 1; i <= 4; ++i)
    {
        OldItem edit;
        edit.iKind = 5;
        // A link of 255 ends the chain of siblings.
        edit.uNext = i < 4 ? static_cast<uint8_t>(i + 1) : 255;
        items.push_back(edit);
    }
    w.AddDialog("RING", items);
    // Items 1, 3 and 4 share one edit record, which the format allows because an item holds only
    // the record's offset.
    uint32_t offText = w.AddEdinfo(7, 10, 0, 8, 0, 0, 0, "Name");
    uint32_t offSlider = w.AddEdinfo(2, 0, 0, 8, 0, 0, 100);
    w.dialogs[0].items[1].iValue = static_cast<int32_t>(offText);
    w.dialogs[0].items[2].iValue = static_cast<int32_t>(offSlider);
    w.dialogs[0].items[3].iValue = static_cast<int32_t>(offText);
    w.dialogs[0].items[4].iValue = static_cast<int32_t>(offText);
    Conversion conv(w.Build());
    ASSERT_TRUE(conv.bDone);
    Reader r(conv.block);
    // The root's own link names the first entry field, where the ring is entered; the root is not
    // a member of the ring.
    EXPECT_EQ(conv.block.NextTab(r.Item(0)), 1);
    struct Link
    {
        int32_t iItem, iNext, iPrevious;
    };
    for (Link l : {Link{1, 3, 4}, Link{3, 4, 1}, Link{4, 1, 3}, Link{2, -1, -1}})
    {
        EXPECT_EQ(conv.block.NextTab(r.Item(l.iItem)), l.iNext) << l.iItem;
        EXPECT_EQ(conv.block.PreviousTab(r.Item(l.iItem)), l.iPrevious) << l.iItem;
    }

    // A single entry field keeps its own links at -1.
    OldResourceWriter one;
    OldItem edit;
    edit.iKind = 5;
    one.AddDialog("ONE", {OldRoot(200, 120, 1), edit});
    one.dialogs[0].items[1].iValue = static_cast<int32_t>(one.AddEdinfo(7, 10, 0, 8, 0, 0, 0, "Name"));
    Conversion single(one.Build());
    ASSERT_TRUE(single.bDone);
    Reader s(single.block);
    // The root still points at the only field, although that field does not link to itself.
    EXPECT_EQ(single.block.NextTab(s.Item(0)), 1);
    EXPECT_EQ(single.block.NextTab(s.Item(1)), -1);
    EXPECT_EQ(single.block.PreviousTab(s.Item(1)), -1);
}

// Under a modal root an item with an answer gets both bits of 0x440, unless it already has 0x40,
// in which case 0x400 stays clear. An item without an answer gets neither.
TEST(ConvertResourceFile, AModalDialogEndsWithTheAnswersOfItsItems)
{
    OldResourceWriter w;
    OldItem root = OldRoot(200, 120, 1);
    root.iKind = 6;
    OldItem answers, ends, silent;
    answers.iKind = ends.iKind = silent.iKind = 7;
    answers.iAnswer = 0x58000001;
    answers.uNext = 2;
    ends.iAnswer = 0x58000003;
    ends.uFlags = 0x40;
    ends.uNext = 3;
    w.AddDialog("ASK", {root, answers, ends, silent});
    Conversion conv(w.Build());
    ASSERT_TRUE(conv.bDone);
    Reader r(conv.block);
    EXPECT_EQ(conv.block.ItemType(r.Item(0)), 2);
    // 1 | 5 is 5; under the plain root below the same field stays 0.
    EXPECT_EQ(r.Field(0, 12), 1 | 5);
    EXPECT_EQ(r.Field(1, 5) & 0x440, 0x440);
    EXPECT_EQ(r.Field(2, 5) & 0x440, 0x40);
    EXPECT_EQ(r.Field(3, 5) & 0x440, 0);

    // The same items under a plain root are left as they are.
    w.dialogs[0].items[0].iKind = 2;
    // Build can be called again after a change to the writer, so the two files differ in the
    // root's kind alone. Kind 2 counts as a root in first place; further inside a dialog it is a
    // frame.
    Conversion plain(w.Build());
    ASSERT_TRUE(plain.bDone);
    Reader p(plain.block);
    EXPECT_EQ(p.Field(0, 12), 0);
    EXPECT_EQ(p.Field(1, 5) & 0x440, 0);
}

// In these cases the growth is v - 3 for a plain frame and v - 1 for one with the old flag 0x800.
// With v = 5 and no flag the growth is 2: x goes 10, 8, 6 and the width 40, 44, 48.
TEST(ConvertResourceFile, FrameBordersFollowTheOldValueAndBevel)
{
    struct Case
    {
        int32_t v;
        uint32_t uOldFlags;
        int32_t iWidth, x, cx;
    };
    // A frame at x 10 and width 40; growth g moves x by -g and adds 2g, a bordered frame then grows by 4
    // and moves out by 2.
    const Case cases[] = {
        {0, 0, 0, 10, 40},
        {1, 0, 1, 12 - 2, 36 + 4},
        {5, 0, 5, 8 - 2, 44 + 4},
        {0, 0x800, 1, 11 - 2, 38 + 4},
        {1, 0x800, 3, 10 - 2, 40 + 4},
        {4, 0x800, 6, 7 - 2, 46 + 4},
    };
    for (const Case& c : cases)
    {
        OldResourceWriter w;
        OldItem frame;
        frame.iKind = 2;
        frame.x = 10;
        frame.cx = 40;
        frame.iValue = c.v;
        frame.uFlags = c.uOldFlags;
        w.AddDialog("F", {OldRoot(200, 120, 1), frame});
        Conversion conv(w.Build());
        ASSERT_TRUE(conv.bDone);
        Reader r(conv.block);
        EXPECT_EQ(conv.block.ItemType(r.Item(1)), 5);
        EXPECT_EQ(r.Field(1, 11), c.iWidth) << c.v << " " << c.uOldFlags;
        EXPECT_EQ(r.Field(1, 1), c.x) << c.v << " " << c.uOldFlags;
        EXPECT_EQ(r.Field(1, 3), c.cx) << c.v << " " << c.uOldFlags;
        // The converted 0x800 follows the resulting width and not the old bit: a plain frame with
        // v = 1 gains it, and only the frame of width 0 goes without.
        EXPECT_EQ((r.Field(1, 5) & 0x800) != 0, c.iWidth != 0);
    }
}

TEST(ConvertResourceFile, ItemsInsideABevelledParentMoveIn)
{
    OldResourceWriter w;
    OldItem frame;
    frame.iKind = 2;
    frame.x = 10;
    frame.y = 10;
    frame.cx = 80;
    frame.cy = 40;
    frame.iValue = 2; // width 2, growth -1
    // The inner item is reached through the frame and not through the root, which makes the frame
    // its parent.
    frame.uChild = 2;
    OldItem inner;
    inner.iKind = 7;
    inner.x = 3;
    inner.y = -32768;
    w.AddDialog("IN", {OldRoot(200, 120, 1), frame, inner});
    Conversion conv(w.Build());
    ASSERT_TRUE(conv.bDone);
    Reader r(conv.block);
    // The inner x of 3 moves in by 2. The centred y must be left out of this shift, because -32768
    // + 2 would no longer be the marker.
    EXPECT_EQ(r.Field(2, 1), 5);
    // Centred stays centred.
    EXPECT_EQ(r.Field(2, 2), -32768);
    // The frame's first child is there: it is not disabled.
    EXPECT_EQ(r.Field(1, 5) & 0x4000, 0);
}

// Several old kinds share a new type: 5 and 15 give type 11, and 0, 1, 16 and 17 give type 18.
// Kinds 20 and 127 end as type 5, the type a converted frame has.
TEST(ConvertResourceFile, EditKindsBecomeTheirItemTypes)
{
    struct Case
    {
        uint8_t uKind;
        int16_t iType;
        int32_t cFields;
    };
    const Case cases[] = {
        {2, 12, 17}, {3, 13, 17}, {4, 7, 13},   {5, 11, 14},  {15, 11, 14}, {6, 14, 14},
        {7, 8, 13},  {8, 9, 13},  {9, 10, 13},  {10, 16, 19}, {11, 15, 18}, {12, 6, 10},
        {13, 6, 10}, {14, 6, 10}, {18, 17, 14}, {19, 6, 10},  {20, 5, 11},  {127, 5, 11},
        {0, 18, 14}, {1, 18, 14}, {16, 18, 14}, {17, 18, 14},
    };
    for (const Case& c : cases)
    {
        OldResourceWriter w;
        OldItem edit;
        edit.iKind = 5;
        w.AddDialog("E", {OldRoot(200, 120, 1), edit});
        w.dialogs[0].items[1].iValue = static_cast<int32_t>(w.AddEdinfo(c.uKind, 3, 0, 8, 4, 0, 500, "T"));
        Conversion conv(w.Build());
        // The braces turn the kind into an int, since a uint8_t would be streamed as a character.
        ASSERT_TRUE(conv.bDone) << int{c.uKind};
        Reader r(conv.block);
        ASSERT_NE(r.Item(1), kNoRecord);
        EXPECT_EQ(conv.block.ItemType(r.Item(1)), c.iType) << int{c.uKind};
        EXPECT_EQ(conv.block.FieldCount(r.Item(1)), std::min(c.cFields, 19)) << int{c.uKind};
        // The smallest size is the 12 header bytes, 6 for each field and 6 more; text stored in
        // the record can make it larger.
        EXPECT_GE(conv.block.RecordSize(r.Item(1)), 18 + 6 * c.cFields) << int{c.uKind};
    }
}

// The AddEdinfo arguments used here are the kind, one number whose meaning depends on the kind,
// the first bit, the number of bits, the byte offset in the data area, the two limits and the
// text. The converted field 11 must then read its value from that place.
TEST(ConvertResourceFile, EditFieldsAreBoundToTheDataArea)
{
    OldResourceWriter w;
    std::vector<OldItem> items{OldRoot(200, 120, 1)};
    for (int32_t i = 1; i <= 7; ++i)
    {
        OldItem edit;
        edit.iKind = 5;
        edit.cx = 100;
        edit.uNext = i < 7 ? static_cast<uint8_t>(i + 1) : 255;
        items.push_back(edit);
    }
    w.AddDialog("BOUND", items);
    // The reference stays valid because no dialog is added after this point.
    std::vector<OldItem>& it = w.dialogs[0].items;
    it[1].iValue = static_cast<int32_t>(w.AddEdinfo(2, 7, 0, 16, 4, 0, 1000));               // slider
    it[2].iValue = static_cast<int32_t>(w.AddEdinfo(0x80 | 4, 0, 4, 4, 8, 1, 0, "On\rOff")); // toggle
    it[3].iValue = static_cast<int32_t>(w.AddEdinfo(6, 2, 0, 8, 9, 0, 2, "A\\B\\C"));        // cycle
    it[4].iValue = static_cast<int32_t>(w.AddEdinfo(7, 20, 0, 0, 16, 0, 0, "Name"));         // text field
    it[5].iValue = static_cast<int32_t>(w.AddEdinfo(1, 4, 0, 32, 0, 0, 255, "Hex"));         // number field
    it[6].iValue = static_cast<int32_t>(w.AddEdinfo(17, 6, 0, 16, 4, -100, 100, "Fix"));     // fixed
    it[7].iValue = static_cast<int32_t>(w.AddEdinfo(10, 0, 0, 0, 32, 0, 200));               // text area
    std::vector<uint8_t> ab = w.Build();
    Conversion conv(ab);
    ASSERT_TRUE(conv.bDone) << conv.strMessage;
    Reader r(conv.block);
    // 0xFFFF - 99 is 0xFF9C. The slider and the fixed-point field are both bound to offset 4, so
    // this one store serves both checks.
    StoreU16(r.data.data() + 4, 0xFFFF - 99); // -100 as a signed 16-bit value
    // 0xA5 is 1010 0101, so bits 4 to 7 give 10. Read as a signed number the same four bits would
    // be -6; the 0x80 in the toggle's kind makes the field unsigned.
    r.data[8] = 0xA5;                         // bits 4-7: 1010
    r.data[9] = 2;
    // Six bytes take in the terminating zero, which ends the string for the reader.
    std::memcpy(r.data.data() + 16, "typed", 6);
    std::memcpy(r.data.data() + 32, "lines", 6);

    // Slider: bound, its numbers and steps.
    EXPECT_EQ(r.Field(1, 11), -100);
    EXPECT_EQ(r.Field(1, 13), 1000);
    EXPECT_EQ(r.Field(1, 14), 10);
    EXPECT_EQ(r.Field(1, 17), 100);
    EXPECT_EQ(r.Field(1, 16), 7);
    // Toggle: unsigned 4 bits at bit 4, numbers swapped, a caption of two lines.
    EXPECT_EQ(r.Field(2, 11), 10);
    EXPECT_EQ(r.Field(2, 12), 0);
    EXPECT_EQ(r.Field(2, 13), 1);
    EXPECT_EQ(r.Text(2, 9), "On\rOff");
    // The caption's two lines set the same flag that a label button gets when its text is too
    // wide.
    EXPECT_EQ(r.Field(2, 5) & 0x100000, 0x100000);
    // Cycle button: backslashes became line breaks, in the old block too.
    EXPECT_EQ(r.Text(3, 9), "A\rB\rC");
    EXPECT_EQ(r.Field(3, 11), 2);
    // The text of an edit record starts 14 bytes after the record's offset, and the old bytes were
    // changed without moving anything.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(conv.old.data()) + it[3].iValue + 14), "A\rB\rC");
    // Text field: the string in the data area, its maximum length.
    EXPECT_EQ(r.Text(4, 11), "typed");
    EXPECT_EQ(r.Text(4, 9), "Name");
    EXPECT_EQ(r.Field(4, 13), 20);
    EXPECT_EQ(r.Flags(4, 12), 0x0003);
    // Number fields: hexadecimal, and fixed notation with 8 fraction bits and 2 decimals.
    EXPECT_EQ(r.Field(5, 14), (3 << 8) | 4);
    EXPECT_EQ(r.Flags(6, 11) & 0x1F, 23);
    EXPECT_EQ(r.Field(6, 14), (1 << 8) | (2 << 20) | (3 << 16) | 6);
    // With 8 fraction bits the stored -100 means -100 / 256, which is -0.390625 and exact in a
    // double.
    EXPECT_DOUBLE_EQ(r.system.GetItemFieldFloat(conv.block, r.Item(6), 11), -100.0 / 256);
    // Text area: the columns left beside the scroll bar of 6-pixel characters.
    EXPECT_EQ(r.Text(7, 11), "lines");
    EXPECT_EQ(r.Field(7, 13), 200);
    // The item is 100 wide; less 4 that leaves 96, or 16 characters of 6 pixels, and one column
    // goes to the scroll bar, leaving 15.
    EXPECT_EQ(r.Field(7, 14), (100 - 0 - 4) / 6 - 1);
    EXPECT_EQ(r.Field(7, 17), -1);
}

// A character counts 6 pixels, so "Cancel" needs 36: a width of 35 sets the flag and 36 does not,
// as an exact fit is enough. A text with a line break takes the flag whatever its width.
TEST(ConvertResourceFile, LabelButtonsWiderThanTheirItemTakeTheWideFlag)
{
    struct Case
    {
        const char* pszText;
        int16_t cx;
        bool bWide;
    };
    const Case cases[] = {{"OK", 12, false}, {"Cancel", 35, true}, {"Cancel", 36, false}, {"A\rB", 40, true}};
    for (const Case& c : cases)
    {
        OldResourceWriter w;
        OldItem label;
        label.iKind = 1;
        label.cx = c.cx;
        w.AddDialog("L", {OldRoot(200, 120, 1), label});
        w.dialogs[0].items[1].iValue = static_cast<int32_t>(w.AddString(c.pszText));
        Conversion conv(w.Build());
        ASSERT_TRUE(conv.bDone);
        Reader r(conv.block);
        EXPECT_EQ(r.Text(1, 9), c.pszText);
        EXPECT_EQ((r.Field(1, 5) & 0x100000) != 0, c.bWide) << c.pszText << " " << c.cx;
    }
}

TEST(ConvertResourceFile, AConvertedDialogOpensAndDraws)
{
    OldResourceWriter w;
    OldItem label, edit;
    label.iKind = 1;
    label.x = 10;
    label.y = 10;
    label.cx = 60;
    label.uNext = 2;
    edit.iKind = 5;
    edit.x = 10;
    edit.y = 30;
    edit.cx = 80;
    w.AddDialog("MAIN", {OldRoot(200, 100, 1), label, edit});
    w.dialogs[0].items[1].iValue = static_cast<int32_t>(w.AddString("Hello"));
    // The number is 16 bits at offset 0 with limits 1 to 100. The zeroed data area holds 0, below
    // the lower limit, and the dialog must open all the same.
    w.dialogs[0].items[2].iValue = static_cast<int32_t>(w.AddEdinfo(8, 0, 0, 16, 0, 1, 100, "Object"));
    Conversion conv(w.Build());
    ASSERT_TRUE(conv.bDone);
    DialogBench bench;
    // The lookup by name searches this block. The bench only points to it, so conv is declared
    // first and outlives the bench.
    bench.system.pUserBlock = &conv.block;
    ItemRef found = bench.system.FindDialogByName("MAIN");
    ASSERT_TRUE(found);
    std::vector<uint8_t> data(16, 0);
    // Handles of open dialogs count from 1; 0 means that the dialog did not open.
    EXPECT_NE(bench.system.OpenDialogRecord(conv.block, found.item, {data.data(), 16}), 0);
}

TEST(VerifyResourceFile, CountsTheDialogsOrRefusesTheBlock)
{
    OldResourceWriter w;
    for (const char* psz : {"ONE", "TWO", "THREE"})
        w.AddDialog(psz, {OldRoot(100, 50, 255)});
    Conversion conv(w.Build());
    ASSERT_TRUE(conv.bDone);
    // Cut to the used length, so that the final -1 is really the last thing in the vector and the
    // last case can remove it by dropping two bytes.
    std::vector<uint8_t> ab(conv.result.ab.begin(), conv.result.ab.begin() + conv.result.cbUsed);
    EXPECT_EQ(VerifyResourceFile(ab.data(), ab.size()), 3);
    EXPECT_EQ(VerifyResourceFile(nullptr, 0), -1);

    std::vector<uint32_t> dialogs = BlockDialogs(ResourceBlock(ab));
    ASSERT_EQ(dialogs.size(), 3u);
    // The second dialog is the one damaged, so the check has to get past a good dialog first and
    // cannot stop at the start of the block.
    uint32_t second = dialogs[1];
    struct Case
    {
        const char* pszName;
        void (*damage)(std::vector<uint8_t>&, uint32_t);
    };
    // The offsets follow the record layout: 12 + 30 + 2 is the value of field 5, the flags, and 12
    // + 66 + 2 the value of field 11, the dialog's size. That size leads to the next dialog, so 0
    // would stay in place and -8 would go backwards.
    const Case cases[] = {
        {"second root without the root flag",
         [](std::vector<uint8_t>& b, uint32_t at) { StoreU32(b.data() + at + 12 + 30 + 2, 0); }},
        {"size 0", [](std::vector<uint8_t>& b, uint32_t at) { StoreU32(b.data() + at + 12 + 66 + 2, 0); }},
        {"size negative",
         [](std::vector<uint8_t>& b, uint32_t at) { StoreI32(b.data() + at + 12 + 66 + 2, -8); }},
        {"size past the block",
         [](std::vector<uint8_t>& b, uint32_t at) { StoreU32(b.data() + at + 12 + 66 + 2, 100000); }},
        {"no final -1", [](std::vector<uint8_t>& b, uint32_t) { b.resize(b.size() - 2); }},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = ab;
        c.damage(bad, second);
        EXPECT_EQ(VerifyResourceFile(bad.data(), bad.size()), -1) << c.pszName;
    }
}

// Here the index has a 16-bit dialog count at 256 and two entries of 20 bytes from 258. The items
// follow at 298, 27 bytes each, with the sibling link at byte 10 and the child link at byte 11.
TEST(ConvertResourceFile, DamagedOldFilesFailWithoutHarm)
{
    OldResourceWriter w;
    OldItem label, edit;
    label.iKind = 1;
    label.uNext = 2;
    edit.iKind = 5;
    w.AddDialog("MAIN", {OldRoot(200, 100, 1), label, edit});
    w.AddDialog("NEXT", {OldRoot(100, 50, 255)});
    w.dialogs[0].items[1].iValue = static_cast<int32_t>(w.AddString("Hello"));
    w.dialogs[0].items[2].iValue = static_cast<int32_t>(w.AddEdinfo(6, 0, 0, 16, 0, 1, 100, "A\\B"));
    std::vector<uint8_t> ab = w.Build();

    // The dialog count and the item array are checked against the size.
    std::vector<uint8_t> many = ab;
    StoreI16(many.data() + 256, 30000);
    EXPECT_FALSE(Conversion(many).bDone);
    std::vector<uint8_t> negative = ab;
    StoreI16(negative.data() + 256, -2);
    EXPECT_FALSE(Conversion(negative).bDone);
    std::vector<uint8_t> farItems = ab;
    // This overwrites the first 16 bits of the second dialog's entry, so MAIN is intact and the
    // fault comes from NEXT.
    StoreI16(farItems.data() + 258 + 20, 5000);
    EXPECT_FALSE(Conversion(farItems).bDone);
    std::vector<uint8_t> farChild = ab;
    // The root's child link now names item 200, though the file has four items in all.
    farChild[258 + 40 + 11] = 200;
    EXPECT_FALSE(Conversion(farChild).bDone);
    // A loop of links is walked once.
    std::vector<uint8_t> loop = ab;
    // Item 1 becomes its own next sibling. Following it without noting visited items would never
    // end.
    loop[258 + 40 + 27 + 10] = 1;
    EXPECT_TRUE(Conversion(loop).bDone);

    // Every truncation, and every byte flipped, converts or fails; what converts verifies.
    for (size_t cb = 0; cb < ab.size(); ++cb)
    {
        // The loop begins with an empty file, so lengths too short for the 256-byte header are
        // tried as well.
        Conversion conv(std::vector<uint8_t>(ab.begin(), ab.begin() + static_cast<ptrdiff_t>(cb)));
        if (conv.bDone)
        {
            EXPECT_GE(VerifyResourceFile(conv.result.ab.data(), conv.result.cbUsed), 0) << cb;
        }
    }
    // Starts after the header. Each byte is replaced in turn by 0, the largest and smallest signed
    // byte, and 0xFF, which as a link means "none" and in a 16-bit number can turn it negative.
    for (size_t i = 256; i < ab.size(); ++i)
        for (uint8_t u : {0x00, 0x7F, 0x80, 0xFF})
        {
            std::vector<uint8_t> bad = ab;
            bad[i] = u;
            Conversion conv(bad);
            if (conv.bDone)
            {
                // A count of 0 is accepted, since the damage may remove dialogs; only -1, a block
                // that does not verify, is an error.
                EXPECT_GE(VerifyResourceFile(conv.result.ab.data(), conv.result.cbUsed), 0) << i;
            }
        }
}

TEST(LoadResourceFile, AnOldFileIsConvertedAsTheEngineLoadsIt)
{
    CvxTempFolder temp("tembrax-resources");
    OldResourceWriter w;
    w.AddDialog("MAIN", {OldRoot(100, 50, 255)});
    w.AddDialog("OTHER", {OldRoot(100, 50, 255)});
    std::vector<uint8_t> ab = w.Build();
    std::string strPath =
        temp.Write("OLD.RES", std::string_view(reinterpret_cast<const char*>(ab.data()), ab.size()));

    EngineState state(16 * 1024 * 1024);
    ASSERT_EQ(LoadResourceFile(state, strPath), kEngineOk) << state.strError;
    // The world holds an engine address; Host turns it into a pointer the test can read.
    const uint8_t* pb = state.arena.Host(state.world.resources);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pb) + 244, 4), "RESC");
    // The version is stored with its high byte first, unlike the little-endian numbers in the
    // records.
    EXPECT_EQ(LoadU16BE(pb + 254), 0x050A);
    EXPECT_EQ(VerifyResourceFile(pb, state.world.cbResources), 2);

    // A file whose dialog has no root is not loaded, and the loaded resources stay.
    OldResourceWriter bad;
    OldItem frame;
    frame.iKind = 8;
    bad.AddDialog("BAD", {frame});
    std::vector<uint8_t> abBad = bad.Build();
    std::string strBad =
        temp.Write("BAD.RES", std::string_view(reinterpret_cast<const char*>(abBad.data()), abBad.size()));
    // Taken after the good load: the failed one must leave the address alone and also give back
    // any arena block it took, or the count would differ.
    EAddr before = state.world.resources;
    size_t cBlocks = state.arena.BlockCount();
    EXPECT_EQ(LoadResourceFile(state, strBad), kEngineBadBlock);
    EXPECT_NE(state.strError.find("Failed to convert resource file: Conversion failure - No root item"),
              std::string::npos)
        << state.strError;
    EXPECT_EQ(state.world.resources, before);
    EXPECT_EQ(state.arena.BlockCount(), cBlocks);
}

TEST(LoadResourceFile, AWorldWithAnOldResourceFileOpensWithItConverted)
{
    CvxTempFolder temp("tembrax-oldworld");
    WorldBuilder wb;
    wb.Root().strName = "root";
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.File("world"), strError)) << strError;
    OldResourceWriter w;
    w.AddDialog("MAIN", {OldRoot(100, 50, 255)});
    std::vector<uint8_t> ab = w.Build();
    // Written after WriteSet, which creates the world's folder, so that OpenWorld finds the old
    // file beside the world.
    temp.Write("world/RESOURCE.RES", std::string_view(reinterpret_cast<const char*>(ab.data()), ab.size()));

    EngineState state(16 * 1024 * 1024);
    ASSERT_EQ(OpenWorld(state, temp.File("world")), kEngineOk) << state.strError;
    const uint8_t* pb = state.arena.Host(state.world.resources);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pb) + 244, 4), "RESC");
    EXPECT_EQ(VerifyResourceFile(pb, state.world.cbResources), 1);

    // A version the converter does not know leaves the open world as it was.
    ab[254] = 7;
    temp.Write("world/RESOURCE.RES", std::string_view(reinterpret_cast<const char*>(ab.data()), ab.size()));
    EAddr before = state.world.resources;
    EXPECT_EQ(OpenWorld(state, temp.File("world")), kEngineBadBlock);
    EXPECT_NE(
        state.strError.find("Failed to convert resource file: Cannot convert this version resource file"),
        std::string::npos)
        << state.strError;
    EXPECT_EQ(state.world.resources, before);
}

} // namespace
} // namespace Quillomere::Test
