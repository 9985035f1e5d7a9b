// The in-process drivers: the memory display's slots, the recording display, scripted input and sound.
#include "Engine/bytes.h"
#include "Engine/drivers.h"
#include "Engine/font.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Quillomere
{
namespace
{

// A 16 by 8 display in its own arena, small enough to compare whole rows as strings.
class MemoryDisplay : public ::testing::Test
{
protected:
    MemoryDisplay() : arena(16 * 1024 * 1024), display(arena, 16, 8) {}
    EAddr Record(const std::vector<uint8_t>& ab)
    {
        // Each call makes a new block with a copy of the bytes, so a test may change its vector
        // and record it again without touching the earlier record.
        EAddr addr = EngineAlloc(arena, static_cast<uint32_t>(ab.size()));
        std::memcpy(arena.Host(addr), ab.data(), ab.size());
        return addr;
    }
    // One byte per pixel, row after row, 16 to a row. This reads the working picture, which
    // drawing changes at once, not the presented one.
    uint8_t At(int x, int y) const { return display.Working()[y * 16 + x]; }
    std::string Row(int y) const
    {
        std::string s;
        // Colours are shown as single digits, so tests that compare rows keep to colours 0 to 9.
        for (int x = 0; x < 16; ++x)
            s += static_cast<char>('0' + At(x, y));
        return s;
    }
    // Declared before the display, which is constructed with it and must be destroyed first.
    EngineArena arena;
    MemoryDisplayDriver display;
};

TEST_F(MemoryDisplay, OpensWithItsDisplayInfo)
{
    EAddr rec = Record({4, 0, 0, 0, 1});
    EAddr info = display.State(rec);
    ASSERT_NE(info, kNullAddr);
    EXPECT_EQ(LoadI16(arena.Host(info)), 16);
    EXPECT_EQ(LoadI16(arena.Host(info) + 2), 8);
    // A 1 in the word at offset 2 makes State answer with no info block, where the 0 before gave
    // one.
    StoreI16(arena.Host(rec) + 2, 1);
    EXPECT_EQ(display.State(rec), kNullAddr);
    // A size beyond the limit is cut down to it rather than refused.
    EXPECT_EQ(MemoryDisplayDriver(arena, 5000, 0).Width(), MemoryDisplayDriver::kMaxWidth);
}

TEST_F(MemoryDisplay, SpanFillFillsBetweenCrossingPairsClipsAndClearsTheRows)
{
    EAddr spans = EngineAlloc(arena, kSpanListLength);
    // The head holds the first row, the number of rows and the colour: 1 and 3 cover rows 1 to 3.
    // The crossings are found by screen row, not by distance from the first row.
    uint8_t* pb = arena.Host(spans);
    StoreI16(pb, 1);
    StoreI16(pb + 2, 3);
    pb[4] = 5;
    auto row = [&](int y, std::vector<int16_t> xs)
    {
        uint8_t* pbRow = pb + kSpanListHead + kSpanRow * y;
        StoreI16(pbRow, static_cast<int16_t>(xs.size()));
        for (size_t i = 0; i < xs.size(); ++i)
            StoreI16(pbRow + 2 + 2 * i, xs[i]);
    };
    // Both ends of a pair are filled, so 2 and 4 colour columns 2, 3 and 4.
    row(1, {2, 4});
    row(2, {-5, 1, 14, 40}); // both ends clipped
    row(3, {0, 15, 20});     // an odd crossing is not filled alone
    row(5, {0, 15});         // outside the list's rows
    display.SpanFill(spans);
    EXPECT_EQ(Row(0), "0000000000000000");
    EXPECT_EQ(Row(1), "0055500000000000");
    EXPECT_EQ(Row(2), "5500000000000055");
    EXPECT_EQ(Row(3), "5555555555555555");
    EXPECT_EQ(Row(5), "0000000000000000");
    // Drawing sets the crossing count of a row back to 0, so the same list can collect the next
    // shape without old crossings.
    for (int y = 1; y <= 3; ++y)
        EXPECT_EQ(LoadI16(pb + kSpanListHead + kSpanRow * y), 0) << y;
    EXPECT_EQ(LoadI16(pb + kSpanListHead + kSpanRow * 5), 2) << "a row it did not draw keeps its crossings";
}

TEST_F(MemoryDisplay, LinesRunBetweenTheirEndsAndClip)
{
    // The ends are at offsets 0 and 2, and 8 and 10, with the colour at 16. The first line is a
    // diagonal from 0,0 to 3,3.
    std::vector<uint8_t> ab(kLineRecordLength, 0);
    StoreI16(&ab[0], 0);
    StoreI16(&ab[2], 0);
    StoreI16(&ab[8], 3);
    StoreI16(&ab[10], 3);
    ab[16] = 7;
    display.Line(Record(ab));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(i, i), 7) << i;
    EXPECT_EQ(At(1, 0), 0);
    // Both ends lie off the display, yet the part between them that crosses it must be drawn over
    // the full 16 columns.
    StoreI16(&ab[0], -100);
    StoreI16(&ab[2], 6);
    StoreI16(&ab[8], 100);
    StoreI16(&ab[10], 6);
    ab[16] = 2;
    display.Line(Record(ab));
    EXPECT_EQ(Row(6), "2222222222222222");
}

TEST_F(MemoryDisplay, TextDrawsGlyphsAndAnswersWithItsRectangleOrMetrics)
{
    EAddr text = Record({'A', 'B', 0});
    std::vector<uint8_t> ab(kTextRecordLength, 0);
    StoreI16(&ab[0], 1);
    // The text holds two characters, so this limit, not the closing zero, ends the drawing after
    // A.
    StoreI16(&ab[8], 1); // at most one byte
    ab[11] = 9;
    StoreU32(&ab[12], text);
    EAddr answer = display.Text(Record(ab));
    ASSERT_NE(answer, kNullAddr);
    // The answer has 6 by 8 for one character cell, while the glyph itself covers 5 by 7 and
    // leaves a gap to its neighbours.
    EXPECT_EQ(LoadI16(arena.Host(answer) + 4), 6);
    EXPECT_EQ(LoadI16(arena.Host(answer) + 6), 8);
    const uint8_t* pbGlyph = FontGlyph('A');
    // The highest of five bits is the leftmost column: x = 0 tests 0x10 and x = 4 tests 0x01.
    // Unset bits must leave the background as it was.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(At(1 + x, y), (pbGlyph[y] & (0x10 >> x)) ? 9 : 0) << x << "," << y;
    // With cells 6 wide and the text starting at column 1, B would begin at column 7.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(At(7, y) + At(8, y), 0) << "B is beyond the maximum length";
    // An empty text with maximum -1 and flags 0 asks for the font's cell.
    EAddr empty = Record({0});
    StoreI16(&ab[8], -1);
    StoreU32(&ab[12], empty);
    answer = display.Text(Record(ab));
    EXPECT_EQ(LoadI16(arena.Host(answer) + 4), MemoryDisplayDriver::kCharWidth);
    EXPECT_EQ(LoadI16(arena.Host(answer) + 6), MemoryDisplayDriver::kCharHeight);
    // A text pointer outside the arena's blocks draws nothing and does not crash.
    StoreU32(&ab[12], 0xFFFFFF00);
    // The answer is left unchecked; the test passes by getting past the call.
    display.Text(Record(ab));
}

TEST_F(MemoryDisplay, ImagesSaveTheBackgroundAndRestorePutsItBack)
{
    // A background of 1 tells restored pixels apart from pixels merely cleared to 0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            display.Plot(x, y, 1);
    EAddr pixels = Record({3, 0, 3, 3, 3, 3}); // 3 x 2, one transparent pixel
    // Room for the 3 x 2 = 6 covered pixels behind a 10-byte head.
    EAddr saved = EngineAlloc(arena, 10 + 6);
    std::vector<uint8_t> entry(kImageEntryLength, 0);
    StoreI16(&entry[0], 5);
    StoreI16(&entry[2], 2);
    StoreI16(&entry[4], 3);
    StoreI16(&entry[6], 2);
    // The offset is taken off the position: 5 - 1 = 4. Row 2 then gets 3, the untouched 1 and 3 in
    // columns 4 to 6.
    StoreI16(&entry[8], 1); // x offset: drawn from column 4
    StoreI16(&entry[12], 2);
    StoreU32(&entry[14], saved);
    StoreU32(&entry[18], pixels);
    display.Image(Record(entry));
    EXPECT_EQ(Row(2), "1111313111111111");
    EXPECT_EQ(Row(3), "1111333111111111");
    // Restore is given just the saved block, so the place and size of the image have to be stored
    // in it along with the pixels.
    display.Restore(saved);
    EXPECT_EQ(Row(2), "1111111111111111");
    EXPECT_EQ(Row(3), "1111111111111111");
    // Pixels that would run past their block are not drawn.
    StoreI16(&entry[6], 200);
    display.Image(Record(entry));
    EXPECT_EQ(Row(2), "1111111111111111");
}

TEST_F(MemoryDisplay, ReadAndWriteRectangleRoundTripAndFreeTheBuffer)
{
    display.Plot(2, 2, 4);
    // The record is four little-endian words, 1, 1, 3 and 3, and the area they describe takes in
    // the pixel at 2,2.
    EAddr saved = display.ReadRect(Record({1, 0, 1, 0, 3, 0, 3, 0}));
    ASSERT_NE(saved, kNullAddr);
    // Overwritten with another colour, so the 4 found later must come from the buffer.
    display.Plot(2, 2, 6);
    // Counted after ReadRect, so the buffer is included and its release shows as one block less.
    size_t cBlocks = arena.BlockCount();
    display.WriteRect(saved);
    EXPECT_EQ(At(2, 2), 4);
    EXPECT_EQ(arena.BlockCount(), cBlocks - 1);
    display.WriteRect(saved); // gone: nothing happens
}

TEST_F(MemoryDisplay, UpdatePresentsThroughThePalette)
{
    std::vector<uint8_t> palette(768, 0);
    // Three bytes per colour, so colour 2 starts at offset 6.
    palette[3 * 2] = 10;
    palette[3 * 2 + 1] = 20;
    palette[3 * 2 + 2] = 30;
    display.SetPalette(Record(palette), 0, 256);
    display.Plot(0, 0, 2);
    // Plot changes the working picture alone; the presented one keeps its 0 until Update.
    EXPECT_EQ(display.Presented()[0], 0);
    display.Update(kNullAddr);
    EXPECT_EQ(display.Presented()[0], 2);
    // The presented picture keeps colour numbers, and the palette is applied here. Pixel 0 becomes
    // 10, 20, 30, and rgb[3] is the red of pixel 1, which has colour 0.
    std::vector<uint8_t> rgb = display.PresentedRGB();
    EXPECT_EQ(rgb[0], 10);
    EXPECT_EQ(rgb[2], 30);
    EXPECT_EQ(rgb[3], 0);
}

TEST(RecordingDisplay, KeepsEveryRecordAsItWasAtTheCall)
{
    EngineArena arena(16 * 1024 * 1024);
    RecordingDisplayDriver display(arena, 320, 200, 0x100);
    EAddr line = EngineAlloc(arena, kLineRecordLength);
    arena.Host(line)[16] = 3;
    display.Line(line);
    // The same block is changed and drawn again. A log that kept addresses would show 4 for both
    // calls.
    arena.Host(line)[16] = 4;
    display.Line(line);
    display.Background(0);
    ASSERT_EQ(display.Calls().size(), 3u);
    EXPECT_EQ(display.Calls()[0].strSlot, "line");
    EXPECT_EQ(display.Calls()[0].abRecord.size(), kLineRecordLength);
    EXPECT_EQ(display.Calls()[0].abRecord[16], 3);
    EXPECT_EQ(display.Calls()[1].abRecord[16], 4);
    EXPECT_EQ(display.Calls()[2].strSlot, "background");
    EAddr open = EngineAlloc(arena, 5);
    // The last constructor argument comes back at offset 8 of the display info.
    EXPECT_EQ(LoadU32(arena.Host(display.State(open)) + 8), 0x100u);
}

TEST(ScriptedKeyboard, KeepsTheKeyStatesThePollReads)
{
    EngineArena arena(16 * 1024 * 1024);
    ScriptedKeyboard keyboard(arena);
    // The state record holds the engine address of the key array, not the array itself, so it
    // takes one more step to reach the keys.
    EAddr keys = LoadU32(arena.Host(keyboard.StateRecord()) + kKeyboardStateArray);
    keyboard.Press('A', 0x10);
    EXPECT_EQ(arena.Host(keys)[size_t{'A'}], 0x12);
    EXPECT_EQ(arena.Host(keyboard.StateRecord())[kKeyboardModifiers], 0x10);
    keyboard.Release('A');
    // Release adds 0x04 to the 0x12 of the pressed key instead of clearing it, which leaves a
    // trace of the press for a poll that comes later.
    EXPECT_EQ(arena.Host(keys)[size_t{'A'}], 0x16);
    keyboard.Release('B'); // never down: nothing
    EXPECT_EQ(arena.Host(keys)[size_t{'B'}], 0);
    // Asking does not take the event away; NextKeyEvent does. The press queued one event and the
    // releases none, so the queue is empty after one call.
    EXPECT_NE(*arena.Host(keyboard.KeyEventQuery(kNullAddr)), 0);
    EAddr event = keyboard.NextKeyEvent(0);
    ASSERT_NE(event, kNullAddr);
    EXPECT_EQ(arena.Host(event)[0], 'A');
    EXPECT_EQ(arena.Host(event)[1], 'A');
    EXPECT_EQ(*arena.Host(keyboard.KeyEventQuery(kNullAddr)), 0);
    EXPECT_EQ(keyboard.NextKeyEvent(0), kNullAddr);
}

TEST(RecordingSound, LogsMidiBlocksAndControlRecordsAndAnswersHandles)
{
    EngineArena arena(16 * 1024 * 1024);
    RecordingSound sound(arena);
    EAddr midi = EngineAlloc(arena, 4);
    // The first byte counts the MIDI bytes that follow, and the log keeps it in front of them.
    arena.Host(midi)[0] = 3;
    std::memcpy(arena.Host(midi) + 1, "\x90\x3c\x7f", 3);
    // The answer is the address of a handle, which counts up from 1 with the calls.
    EXPECT_EQ(LoadI32(arena.Host(sound.Midi(midi))), 1);
    EXPECT_EQ(LoadI32(arena.Host(sound.Midi(midi))), 2);
    EAddr control = EngineAlloc(arena, 10);
    StoreI16(arena.Host(control) + 4, 3);
    sound.Control(control);
    ASSERT_EQ(sound.Calls().size(), 3u);
    EXPECT_EQ(sound.Calls()[0].abRecord, (std::vector<uint8_t>{3, 0x90, 0x3c, 0x7f}));
    EXPECT_FALSE(sound.Calls()[2].bMidi);
    EXPECT_EQ(sound.Calls()[2].abRecord[4], 3);
    // A block that claims more bytes than its allocation holds is logged without them.
    const EAddr last = EngineAlloc(arena, 255) + 255;
    arena.Host(last)[0] = 200;
    sound.Midi(last);
    EXPECT_TRUE(sound.Calls()[3].abRecord.empty());
}

} // namespace
} // namespace Quillomere

namespace Quillomere
{
namespace
{

TEST(ScriptedProportional, ReadsItsButtonsAndAxesAsOneRecord)
{
    EngineArena arena(16 * 1024 * 1024);
    ScriptedProportional device(arena, 3, 40); // at most 32 buttons
    EXPECT_EQ(device.AxisCount(), 3);
    EXPECT_EQ(device.ButtonCount(), 32);
    // Sets the first and the last of the 32 button bits, and gives two of the three axes.
    device.Set(0x80000001u, {100, -7});
    const uint8_t* pb = arena.Host(device.Read(0));
    EXPECT_EQ(LoadU32(pb), 0x80000001u);
    // The axes follow the four button bytes as signed words, so axis i is at 4 + 2 * i.
    EXPECT_EQ(LoadI16(pb + 4), 100);
    EXPECT_EQ(LoadI16(pb + 6), -7);
    EXPECT_EQ(LoadI16(pb + 8), 0) << "axes not given read 0";
}

TEST(ScriptedProportional, OpensWithTheSettingsOfTheTableItsParametersNameAndClosesOffline)
{
    EngineArena arena(16 * 1024 * 1024);
    ScriptedProportional device(arena, 6, 2);
    const EAddr table = EngineAlloc(arena, 1536);
    // Numbered from 1 and four bytes longer than the settings, so a copy that starts at the wrong
    // place or runs too long shows in its first byte, last byte or size.
    for (uint32_t i = 0; i < kDeviceSettingsLength + 4; ++i)
        arena.Host(table)[kInputTableDeviceSettings + i] = static_cast<uint8_t>(i + 1);
    const EAddr params = EngineAlloc(arena, DeviceParameters::kLength);
    StoreU32(arena.Host(params) + DeviceParameters::kInputTable, table);
    StoreI16(arena.Host(params) + DeviceParameters::kDevice, 7);
    const auto status = [&](EAddr addr) { return LoadU16(arena.Host(addr)); };
    const EAddr addrStatus = device.Open(params);
    EXPECT_EQ(status(addrStatus), 0);
    EXPECT_EQ(device.Device(), 7);
    ASSERT_EQ(device.Settings().size(), kDeviceSettingsLength);
    EXPECT_EQ(device.Settings().front(), 1);
    EXPECT_EQ(device.Settings().back(), kDeviceSettingsLength);
    device.Close(0);
    // Read through the address that Open gave: Close updates that same status record, so a holder
    // of the address sees the device go offline.
    EXPECT_EQ(status(addrStatus), 1);
    // Parameters that name no table, or no parameters at all, keep the settings; offline opens say so.
    StoreU32(arena.Host(params) + DeviceParameters::kInputTable, 0x7FFFFF00);
    device.SetOffline(true);
    EXPECT_EQ(status(device.Open(params)), 1);
    EXPECT_EQ(status(device.Open(kNullAddr)), 1);
    EXPECT_EQ(device.Settings().front(), 1);
    // Opens are counted even when the device is offline or the parameters are null.
    EXPECT_EQ(device.Opens(), 3u);
    EXPECT_EQ(device.Closes(), 1u);
}

TEST(RecordingDisplay, SpanFillsLogTheRowsTheyDrawAndClearThem)
{
    EngineArena arena(16 * 1024 * 1024);
    RecordingDisplayDriver display(arena, 320, 200);
    EAddr spans = EngineAlloc(arena, kSpanListLength);
    uint8_t* pb = arena.Host(spans);
    // First row 4 and two rows, which is rows 4 and 5.
    StoreI16(pb, 4);
    StoreI16(pb + 2, 2);
    pb[4] = 9;
    for (int y : {4, 5})
    {
        StoreI16(pb + kSpanListHead + kSpanRow * y, 2);
        StoreI16(pb + kSpanListHead + kSpanRow * y + 4, static_cast<int16_t>(y * 10));
    }
    display.SpanFill(spans);
    ASSERT_EQ(display.Calls().size(), 1u);
    const std::vector<uint8_t>& ab = display.Calls()[0].abRecord;
    // The log keeps the head and the drawn rows, closed up from the first one, so screen row 5 is
    // the second row in it.
    ASSERT_EQ(ab.size(), kSpanListHead + 2 * kSpanRow);
    EXPECT_EQ(ab[4], 9);
    EXPECT_EQ(LoadI16(&ab[kSpanListHead]), 2);
    EXPECT_EQ(LoadI16(&ab[kSpanListHead + kSpanRow + 4]), 50);
    // The list is cleared while the log still has its count of 2, so the copy has to be made
    // before the clearing.
    EXPECT_EQ(LoadI16(pb + kSpanListHead + kSpanRow * 5), 0);
}

} // namespace
} // namespace Quillomere
