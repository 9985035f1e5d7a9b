// Item fields: inline and bound storage, bit fields, the setters' refusals, look-ups and the send protocol.
#include "Dialogs/tests/dialog_fixture.h"

#include "Dialogs/systemtexts.h"

#include <cmath>

namespace Quillomere::Test
{
namespace
{

// A block holding one item record at offset 256 (after the header).
ResourceBlock BlockOfItem(const std::vector<uint8_t>& item)
{
    // The zeroed header puts the item at kResourceHeaderLength, the 256 that the tests pass as its
    // offset, so a header of another length would break every fixed offset here. The two 0xFF
    // bytes after the item end the list of records.
    std::vector<uint8_t> ab(kResourceHeaderLength, 0);
    ab.insert(ab.end(), item.begin(), item.end());
    ab.push_back(0xFF);
    ab.push_back(0xFF);
    return ResourceBlock(std::move(ab));
}

TEST(ItemFields, FixedPointFieldReadsAsIntegerAndRealAndStoresShifted)
{
    // The stored 0x18000 is a number with 16 fraction bits: 0x18000 / 65536 = 1.5, which the
    // integer getter cuts to 1.
    ResourceBlock block = BlockOfItem(ItemBytes(6, 1, {{kInline | 31, 0x18000}}));
    DialogSystem system;
    EXPECT_EQ(system.GetItemField(block, 256, 1), 1);
    EXPECT_DOUBLE_EQ(system.GetItemFieldFloat(block, 256, 1), 1.5);
    EXPECT_EQ(system.SetItemField(block, 256, 1, 3), 1);
    // The value lies 20 bytes into the record: an 18-byte item header, then the 2-byte type word
    // of the first descriptor. Storing 3 must leave 3 << 16 there, not a plain 3.
    EXPECT_EQ(LoadU32(block.At(256 + 20)), 3u << 16);
    EXPECT_EQ(system.SetItemFieldFloat(block, 256, 1, -2.25f), 1);
    EXPECT_DOUBLE_EQ(system.GetItemFieldFloat(block, 256, 1), -2.25);
    // -2.25 is stored as -147456; shifting that right by 16 rounds down, giving -3, where a
    // division would give -2.
    EXPECT_EQ(system.GetItemField(block, 256, 1), -3)
        << "the integer of a fixed-point field shifts arithmetically";
}

TEST(ItemFields, BoundBitFieldIsSignedUnlessMarkedUnsigned)
{
    // Binary 1010 at bits 6 to 9 of the data area.
    std::vector<uint8_t> abData = {0x80, 0x02, 0, 0};
    // Location takes a byte, a width in bits and a first bit. Both fields name the same four bits,
    // 1010, and differ only in the 0x20 mark: without it the top bit is a sign and the value is 10
    // - 16 = -6, with it the value is 10.
    ResourceBlock block = BlockOfItem(
        ItemBytes(6, 1, {{kBound | 1, Location(0, 4, 6)}, {kBound | 0x20 | 1, Location(0, 4, 6)}}));
    DialogSystem system;
    EXPECT_EQ(system.GetItemField(block, 256, 1), 0) << "no data area reads 0";
    EXPECT_EQ(system.SetItemField(block, 256, 1, 1), 0) << "no data area refuses writes";
    system.currentData = {abData.data(), static_cast<uint32_t>(abData.size())};
    EXPECT_EQ(system.GetItemField(block, 256, 1), -6);
    EXPECT_EQ(system.GetItemField(block, 256, 2), 10);
    EXPECT_EQ(system.SetItemField(block, 256, 2, 5), 1);
    // 5 is 0101, so bits 6 and 8 of the area are set: 0x40 in the first byte and 0x01 in the
    // second. The bits of the old value 10 must be cleared.
    EXPECT_EQ(abData[0], 0x40);
    EXPECT_EQ(abData[1], 0x01);
}

TEST(ItemFields, ResourceTextBindsFieldsToTheDataArea)
{
    ResourceBlock block = BlockOfText("dialog D type=1\n"
                                      "  item 1 type=18 value=@2:16 on=@-1:8:u off=@3:8:u f14=@5:1:u\n"
                                      "end\n");
    DialogSystem system;
    const uint32_t dialog = system.FindDialogInBlock(&block, "D");
    ASSERT_NE(dialog, kNoRecord);
    const uint32_t item = system.GetDialogItem(block, dialog, 1);
    ASSERT_NE(item, kNoRecord);
    std::vector<uint8_t> abData = {0x11, 0x22, 0x33, 0xFE, 0xFF, 0, 0x21, 0};
    // The area starts at the second byte of the vector, so byte 2 of the area is abData[3]. Byte
    // -1 is then real memory holding 0x11, and a result of 0 shows that the bounds were checked
    // rather than that the byte happened to be zero.
    system.currentData = {abData.data() + 1, 7};
    EXPECT_EQ(system.GetItemField(block, item, 11), -2) << "signed 16 bits at 2";
    EXPECT_EQ(system.GetItemField(block, item, 12), 0) << "a byte before the area reads 0";
    EXPECT_EQ(system.GetItemField(block, item, 13), 0xFF) << "unsigned byte at 3";
    EXPECT_EQ(system.GetItemField(block, item, 14), 1) << "bit 0 of the byte at 5";
    EXPECT_EQ(system.SetItemField(block, item, 11, 300), 1);
    EXPECT_EQ(LoadU16(&abData[3]), 300);
    // A bound field that the text cannot describe is an error with its line.
    for (const char* pszValue : {"@0:0", "@0:33", "@0", "@x:8", "@8388608:8", "@0:8:s"})
    {
        // The texts fail for a width of 0, a width above 32, no width, a byte that is no number, a
        // byte of 2^23 (one more than a signed 24-bit number holds) and an unknown suffix.
        std::string strError;
        EXPECT_TRUE(
            BuildResourceBlock(std::string("dialog D type=1\n  item 1 type=18 value=") + pszValue + "\nend\n",
                               strError)
                .empty())
            << pszValue;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix. The item stands on the second line of the text.
        EXPECT_EQ(strError.rfind("line 2: ", 0), 0u) << strError;
    }
}

TEST(ItemFields, WideBitFieldSpansFiveBytesAndKeepsItsNeighbours)
{
    // Both fills are needed: zeros show neighbouring bits that were wrongly set, ones show bits
    // that were wrongly cleared.
    for (uint8_t bFill : {0x00, 0xFF})
    {
        uint8_t ab[5];
        std::memset(ab, bFill, 5);
        // 30 bits from bit 5 end at bit 34, so three of them fall in the fifth byte. The top three
        // bits of 0x2AAAAAAB are 101, the 5 expected in ab[4].
        WriteBitField(ab, 5, 5, 30, 0, 0x2AAAAAAB);
        EXPECT_EQ(ReadBitField(ab, 5, 5, 30, 0, true), 0x2AAAAAAB);
        EXPECT_EQ(ab[0] & 0x1F, bFill & 0x1F) << "the five bits below the field";
        EXPECT_EQ(ab[4] & 0xF8, bFill & 0xF8) << "the five bits above the field";
        EXPECT_EQ(ab[4] & 0x07, 0x05) << "the field's top three bits lie in the fifth byte";
    }
    // A bit offset of 8 or more moves the byte position; a field's bytes outside the buffer read as 0.
    uint8_t ab[3] = {0, 0xF0, 0x0F};
    // Bit 12 is bit 4 of the second byte, so the field joins the high half of 0xF0 with the low
    // half of 0x0F.
    EXPECT_EQ(ReadBitField(ab, 3, 12, 8, 0, true), 0xFF);
    EXPECT_EQ(ReadBitField(ab, 3, 0, 32, 2, true), 0x0F);
    // Only the first of the field's four bytes lies inside the buffer of three; that byte is
    // written and the rest of the value is dropped.
    WriteBitField(ab, 3, 0, 32, 2, -1);
    EXPECT_EQ(ab[2], 0xFF);
}

TEST(ItemFields, SettersRefuseWhatTheyCannotStore)
{
    struct Case
    {
        const char* pszWhat;
        Field field;
        int16_t iResult;
    };
    // Storage 0 differs from the refusals: the setters report success, yet the record stays as it
    // was.
    const Case cases[] = {
        {"string", {kInline | 3, 30}, 0},  {"read-only", {kReadOnly | kInline | 1, 7}, 0},
        {"storage 3", {0x3000 | 1, 7}, 0}, {"storage 6", {0x6000 | 1, 7}, 0},
        {"storage 0", {1, 7}, 1},          {"no value type", {kInline | 5, 7}, 0},
    };
    for (const Case& c : cases)
    {
        ResourceBlock block = BlockOfItem(ItemBytes(6, 1, {c.field}, {'a', 'b', 0}));
        // The bytes are compared after both setters have run, so a refusal that had already
        // written part of the value would show.
        std::vector<uint8_t> abBefore = block.Bytes();
        DialogSystem system;
        EXPECT_EQ(system.SetItemField(block, 256, 1, 99), c.iResult) << c.pszWhat;
        EXPECT_EQ(system.SetItemFieldFloat(block, 256, 1, 9.5f), c.iResult) << c.pszWhat;
        EXPECT_EQ(block.Bytes(), abBefore) << c.pszWhat << " changed the record";
    }
}

TEST(ItemFields, FieldsBeyondTheRecordReadZeroAndRefuseWrites)
{
    // Two descriptors, then inline string bytes that a third descriptor would overlap.
    ResourceBlock block = BlockOfItem(
        ItemBytes(6, 1, {{kInline | 1, 4}, {kInline | 3, 30}}, {'A', 'B', 'C', 0, 0x01, 0x10, 9, 0, 0, 0}));
    DialogSystem system;
    // Two descriptors end at 18 + 2 * 6 = 30, where the string starts. A third descriptor would
    // begin at that same byte, and reading one there would take letters for a type word.
    EXPECT_EQ(system.GetItemField(block, 256, 1), 4);
    EXPECT_STREQ(system.GetItemString(block, 256, 2), "ABC");
    EXPECT_EQ(system.GetItemField(block, 256, 3), 0);
    EXPECT_EQ(system.SetItemField(block, 256, 3, 1), 0);
    // Fields count from 1, so 0 names no descriptor, and 20 would lie far past the end of the
    // record.
    EXPECT_EQ(system.GetItemField(block, 256, 0), 0);
    EXPECT_EQ(system.GetItemField(block, 256, 20), 0);
    // An inline string whose offset leaves the record, or that has no NUL inside it, is no string.
    ResourceBlock outside = BlockOfItem(ItemBytes(6, 1, {{kInline | 3, 400}}));
    EXPECT_EQ(system.GetItemString(outside, 256, 1), nullptr);
    // The string starts at 24, right after the single descriptor, and the record ends at 26. The
    // search for the NUL must stop there and not run on into the bytes that follow.
    ResourceBlock unterminated = BlockOfItem(ItemBytes(6, 1, {{kInline | 3, 24}}, {'x', 'y'}));
    EXPECT_EQ(system.GetItemString(unterminated, 256, 1), nullptr);
}

TEST(ItemFields, BoundFieldsStayInsideTheirDataArea)
{
    std::vector<uint8_t> abData(8, 0x11);
    abData[7] = 'z'; // a string without its NUL
    ResourceBlock block = BlockOfItem(ItemBytes(6, 1,
                                                {{kBound | 1, Location(6, 32, 0)},
                                                 {kBound | 2, Location(6, 32, 0)},
                                                 {kBound | 3, Location(7, 8, 0)},
                                                 {kBound | 1, Location(-4, 8, 0)},
                                                 {kViaPointer | 1, Location(0, 8, 0)}}));
    DialogSystem system;
    system.currentData = {abData.data(), static_cast<uint32_t>(abData.size())};
    // The integer needs bytes 6 to 9 but the area ends after 7; bytes 0x11 and 0x7A give 0x7A11,
    // with the missing high bytes taken as 0.
    EXPECT_EQ(system.GetItemField(block, 256, 1), 0x7A11) << "only the two bytes inside the area";
    EXPECT_EQ(system.GetItemFieldFloat(block, 256, 2), 0.0) << "a real that does not fit reads 0";
    EXPECT_EQ(system.GetItemString(block, 256, 3), nullptr);
    EXPECT_EQ(system.GetItemField(block, 256, 4), 0);
    // A real is stored whole or not at all, while the integer write below stores the bytes that
    // fit and still returns 1.
    EXPECT_EQ(system.SetItemFieldFloat(block, 256, 2, 1.0f), 0);
    EXPECT_EQ(system.SetItemField(block, 256, 1, -1), 1);
    EXPECT_EQ(abData, (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xFF, 0xFF}));
    // Through a pointer: the pointer at byte 0 names byte 6 of the area.
    abData = {6, 0, 0, 0, 0, 0, 0x7F, 0};
    // currentData still points into the vector, so the list assigned above must not be longer than
    // the eight bytes it replaces, or the storage could move.
    EXPECT_EQ(system.GetItemField(block, 256, 5), 0x7F);
    abData[0] = 200;
    EXPECT_EQ(system.GetItemField(block, 256, 5), 0) << "a pointer beyond the area";
}

// Two dialogs: "First" with items 0, 1, 2 and "Second" whose name lies in the data area.
std::vector<uint8_t> TwoDialogs(const char* pszFirst)
{
    std::vector<uint8_t> ab(kResourceHeaderLength, 0);
    std::vector<uint8_t> name(pszFirst, pszFirst + std::strlen(pszFirst) + 1);
    auto root = [&](std::vector<Field> fields, const std::vector<uint8_t>& tail)
    { return ItemBytes(1, 0, fields, tail); };
    // Root fields: 1-4 place, 5 flags, 6-8, 9 name, 10, 11 size, 12 options.
    std::vector<Field> fields(12, Field{kInline | 1, 0});
    // Index 4 is field 5, since fields count from 1 and the vector from 0.
    fields[4].uValue = ItemFlag::kRoot;
    // The name follows directly after the twelve descriptors, so its offset is the header plus
    // their length.
    fields[8] = {kInline | 3, static_cast<uint32_t>(kItemHeaderLength + 12 * kItemFieldLength)};
    std::vector<uint8_t> r = root(fields, name);
    std::vector<uint8_t> i1 = ItemBytes(6, 2, {{kInline | 1, 5}}), i2 = ItemBytes(6, 1, {{kInline | 1, 6}});
    uint32_t cb = static_cast<uint32_t>(r.size() + i1.size() + i2.size() + 2);
    // The size, field 11, can be filled in only once all records are built: ten descriptors of 6
    // bytes come before it and its value starts 2 bytes in. It covers the root, its items and the
    // two end bytes.
    StoreU32(r.data() + 18 + 6 * 10 + 2, cb);
    ab.insert(ab.end(), r.begin(), r.end());
    ab.insert(ab.end(), i1.begin(), i1.end());
    ab.insert(ab.end(), i2.begin(), i2.end());
    ab.push_back(0xFF);
    ab.push_back(0xFF);
    fields[8] = {kBound | 3, Location(0, 8, 0)};
    std::vector<uint8_t> r2 = root(fields, {});
    StoreU32(r2.data() + 18 + 6 * 10 + 2, static_cast<uint32_t>(r2.size() + 2));
    ab.insert(ab.end(), r2.begin(), r2.end());
    ab.push_back(0xFF);
    ab.push_back(0xFF);
    // One 0xFF pair ends the second dialog; this further pair ends the list of dialogs in the
    // block.
    ab.push_back(0xFF);
    ab.push_back(0xFF);
    return ab;
}

TEST(DialogLookUp, FindsByExactNameUserBlockFirstAndIgnoresNamesInData)
{
    ResourceBlock user(TwoDialogs("First")), system(TwoDialogs("First"));
    DialogSystem dialogs;
    // Both blocks hold the same name, so only the order of the search decides which one is found.
    dialogs.pUserBlock = &user;
    dialogs.pSystemBlock = &system;
    ItemRef found = dialogs.FindDialogByName("First");
    EXPECT_EQ(found.pBlock, &user);
    EXPECT_EQ(found.item, 256u);
    EXPECT_FALSE(dialogs.FindDialogByName("first")) << "letter case counts";
    dialogs.pUserBlock = nullptr;
    EXPECT_EQ(dialogs.FindDialogByName("First").pBlock, &system);

    char szData[] = "Second";
    dialogs.currentData = {reinterpret_cast<uint8_t*>(szData), sizeof szData};
    EXPECT_FALSE(dialogs.FindDialogByName("Second"))
        << "a name in the data area reads as absent during the walk";
    EXPECT_EQ(dialogs.currentData.pb, reinterpret_cast<uint8_t*>(szData)) << "the data area is restored";
}

TEST(DialogLookUp, GetDialogItemWalksOneDialog)
{
    ResourceBlock block(TwoDialogs("First"));
    DialogSystem dialogs;
    uint32_t item1 = dialogs.GetDialogItem(block, 256, 1);
    ASSERT_NE(item1, kNoRecord);
    // Item 2 is stored before item 1, so a value of 6 shows that the walk goes by item number and
    // not by position.
    EXPECT_EQ(dialogs.GetItemField(block, item1, 1), 6);
    EXPECT_EQ(dialogs.GetDialogItem(block, 256, 3), kNoRecord);
    EXPECT_EQ(dialogs.GetDialogItem(block, item1, 1), kNoRecord) << "an item that is not a root";
}

// A handler that sends itself the same message again, counting how deep it got.
int32_t g_cCalls = 0;
int32_t Recurse(DialogSystem& s, ItemMessage& m)
{
    ++g_cCalls;
    // The result is dropped because the send past the limit comes back without calling the
    // handler; that is what ends the recursion.
    s.SendItemMessage(m);
    return 7;
}

TEST(ItemProtocol, NestingStopsAtTheTwentySecondSendAndTypeFourHasNoHandler)
{
    ResourceBlock block = BlockOfItem(ItemBytes(6, 1, {{kInline | 1, 0}}));
    ResourceBlock typeFour = BlockOfItem(ItemBytes(4, 1, {{kInline | 1, 0}}));
    DialogSystem system;
    // Handlers are indexed by the item type, the first argument of ItemBytes.
    system.handlers[6] = Recurse;
    ItemMessage m;
    m.pBlock = &block;
    m.item = 256;
    m.iDialog = 3;
    g_cCalls = 0;
    EXPECT_EQ(system.SendItemMessage(m), 7);
    EXPECT_EQ(g_cCalls, kMaxNestedSends);
    EXPECT_EQ(system.NestedSends(), 0);
    EXPECT_EQ(system.iContextDialog, -1) << "the context is restored";

    ItemMessage four = m;
    four.pBlock = &typeFour;
    // If a send without a handler left the nesting count raised, a hundred of them would use up
    // the limit and the next send would call the handler fewer times.
    for (int32_t i = 0; i < 100; ++i)
        EXPECT_EQ(system.SendItemMessage(four), 0);
    g_cCalls = 0;
    EXPECT_EQ(system.SendItemMessage(m), 7);
    EXPECT_EQ(g_cCalls, kMaxNestedSends);
}

TEST(SystemTables, StringsAndTheSystemBlockComeFromTheirTexts)
{
    EXPECT_STREQ(SystemString(61527), "&Cancel");
    EXPECT_STREQ(SystemString(57344), "Quillomere Tembrax");
    EXPECT_EQ(SystemString(1), nullptr);
    std::span<const uint8_t> ab = SystemResourceBytes();
    ASSERT_TRUE(ResourceBlock::HeaderIsValid(ab));
    ResourceBlock block(std::vector<uint8_t>(ab.begin(), ab.end()));
    DialogSystem system;
    system.pSystemBlock = &block;
    InstallBasicItemHandlers(system);
    for (const char* pszName :
         {"EDIT_PICKLIST", "EDIT_T_TEXT2", "EDIT_T_TEXT1", "EDIT_T_CPRBLCK", "ALERT_HELP", "ALERT_ABOUT",
          "EDIT_NET", "EDIT_RATES", "EDIT_SCREENNAME", "EDIT_SCREENTYPE", "RXL_PRINT", "RXL_ERROR"})
    {
        ItemRef dialog = system.FindDialogByName(pszName);
        ASSERT_TRUE(dialog) << pszName;
        // 0 means that the dialog did not open. Closing each one before the next keeps the names
        // independent of each other.
        int32_t iDialog = system.OpenDialogRecord(block, dialog.item);
        EXPECT_NE(iDialog, 0) << pszName << " does not open";
        system.CloseDialogue(iDialog);
    }
}

} // namespace
} // namespace Quillomere::Test
