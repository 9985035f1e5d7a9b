// The state, display and text functions: markers, counters and their settings fields, share cells, variables
// and loop counters, modes, the virtual clock, messages and the print ring.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/statefunctions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>

using namespace Quillomere;

namespace
{

class RxlState : public ::testing::Test
{
protected:
    RxlState() : world(arena), rxl(arena, world) { world.Add(0); }

    int16_t Run(const std::function<void(RxlAssembler&)>& build)
    {
        RxlAssembler a;
        build(a);
        a.Op("end");
        chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
        rxl.Machine().currentObject = 1;
        return rxl.RunProgram(chunk, 4);
    }
    uint8_t* CellBytes(RxlCell cell, uint32_t offset = 0)
    {
        return arena.Host(world.cells.at(cell) + offset);
    }
    int8_t MarkerValue(int n) { return static_cast<int8_t>(*CellBytes(RxlCell::Markers, n)); }
    int32_t CounterValue(int n) { return LoadI32(CellBytes(RxlCell::Counters, 4 * n)); }
    RxlValue Top(int n = 0) const { return rxl.Get(n); }

    EngineArena arena{64ull * 1024 * 1024};
    RxlTestWorld world;
    RxlInterpreter rxl;
    EAddr chunk = kNullAddr;
};

TEST_F(RxlState, Markers)
{
    *CellBytes(RxlCell::Markers, 5) = 3;
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(5).Op("change"); }), RxlStatus::kEnded);
    EXPECT_EQ(MarkerValue(5), 0);
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(5).Op("change"); }), RxlStatus::kEnded);
    EXPECT_EQ(MarkerValue(5), -1);
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(300).Int(2).Op("force"); }), RxlStatus::kEnded);
    EXPECT_EQ(MarkerValue(2), 44);
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(7).Op("set").Int(2).Op("reset"); }), RxlStatus::kEnded);
    EXPECT_EQ(MarkerValue(7), -1);
    EXPECT_EQ(MarkerValue(2), 0);
    // The reference reads the marker signed; out of range stops the program.
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(7).Op("marker").Id(113); }), RxlStatus::kEnded);
    EXPECT_EQ(Top().payload, -1);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(256).Op("marker"); }), RxlStatus::kBadMarker);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(-1).Op("set"); }), RxlStatus::kBadMarker);
}

TEST_F(RxlState, CountersShareCellsAndSettingsFields)
{
    // counter(0) += 1, three times.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(0).Op("counter").Op("1").Op("+="); }), RxlStatus::kEnded);
    EXPECT_EQ(CounterValue(0), 3);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(86).Op("counter"); }), RxlStatus::kBadCounter);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(-1).Op("counter"); }), RxlStatus::kBadCounter);

    // counter(64) is the extended-flags word that setzmode and getfmode work on.
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(2).Op("setzmode").Int(3).Op("setfmode"); }), RxlStatus::kEnded);
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(64).Op("counter").Id(113); }), RxlStatus::kEnded);
    EXPECT_EQ(Top().payload, 0x32);
    ASSERT_EQ(Run(
                  [](RxlAssembler& a)
                  {
                      a.Int(64).Op("counter").Int(0x21).Op("=");
                      a.Op("getzmode").Op("getfmode");
                  }),
              RxlStatus::kEnded);
    EXPECT_EQ(Top(1).payload, 1);
    EXPECT_EQ(Top(0).payload, 2);
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(4).Op("setzmode").Op("getzmode"); }), RxlStatus::kEnded);
    EXPECT_EQ(Top().payload, 1); // a mode above 3 is ignored

    // Counters 65-85 reach settings fields, the read-only ones as addresses that cannot be assigned.
    *CellBytes(RxlCell::Settings, 68) = 9;
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(65).Op("counter").Id(113); }), RxlStatus::kEnded);
    EXPECT_EQ(Top().payload, 9);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(68).Op("counter").Int(1).Op("="); }),
              RxlStatus::kNotAReference);

    // share(1024) is a null reference: assigning through it changes nothing.
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(1024).Op("share").Int(5).Op("="); }), RxlStatus::kEnded);
    EXPECT_EQ(Top().payload, 0);
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(1023).Op("share").Int(5).Op("="); }), RxlStatus::kEnded);
    EXPECT_EQ(LoadI32(CellBytes(RxlCell::Share, 4 * 1023)), 5);
}

TEST_F(RxlState, VariablesAndLoopCounters)
{
    // defvar {short, long}; var(1) = 7; var(0) = -2; then read both back.
    ASSERT_EQ(Run(
                  [](RxlAssembler& a)
                  {
                      a.DefVar({RxlTypes::kShort, RxlTypes::kLong});
                      a.Int(1).Op("var").Int(7).Op("=").Op("drop");
                      a.Int(0).Op("var").Int(-2).Op("=").Op("drop");
                      a.Int(1).Op("var").Id(113).Int(0).Op("var").Id(113);
                  }),
              RxlStatus::kEnded);
    EXPECT_EQ(Top(1).payload, 7);
    EXPECT_EQ(Top(0).payload, -2);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.DefVar({RxlTypes::kLong}).Int(1).Op("var"); }),
              RxlStatus::kBadVariable);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(0).Op("var"); }), RxlStatus::kBadVariable);

    // gvar reaches another object's variables through its program's leading defvar.
    RxlAssembler other;
    other.DefVar({RxlTypes::kLong}).Op("end");
    const EAddr otherChunk = world.SetProgram(2, RxlPrograms::kMain, other.Code());
    StoreI32(world.Bytes(otherChunk) + 4 + 4 + 3, 1234);
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(0).Object(2).Op("gvar").Id(113); }), RxlStatus::kEnded);
    EXPECT_EQ(Top().payload, 1234);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(0).Object(9).Op("gvar"); }), RxlStatus::kBadVariable);

    // loopc(0) in the first pass of repeat(5) is 5; outside a loop the loop functions stop the program.
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(5).Repeat().Int(0).Op("loopc").Op("stopf").Next(); }),
              RxlStatus::kNoResumePoint);
    EXPECT_EQ(Top().payload, 5);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Op("inloop"); }), RxlStatus::kReturnUnderflow);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(2).Repeat().Op("outloop").Next(); }),
              RxlStatus::kReturnUnderflow);
}

TEST_F(RxlState, VirtualClockAdvancesByTheTimeWarp)
{
    const auto clock = [&] { return LoadI32(CellBytes(RxlCell::VirtualClock)); };
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Op("zemtime").Op("drop"); }), RxlStatus::kEnded);
    EXPECT_EQ(clock(), 1000); // the first reading takes its previous one as a second before
    world.milliseconds += 250;
    Run([](RxlAssembler& a) { a.Op("zemtime").Op("drop"); });
    EXPECT_EQ(clock(), 1250);
    StoreU16(CellBytes(RxlCell::TimeWarp), 512);
    world.milliseconds += 100;
    Run([](RxlAssembler& a) { a.Op("zemtime").Op("drop"); });
    EXPECT_EQ(clock(), 1450);
    StoreU16(CellBytes(RxlCell::TimeWarp), 0);
    world.milliseconds += 100;
    Run([](RxlAssembler& a) { a.Op("zemtime").Id(113); });
    EXPECT_EQ(Top().payload, 1450);
}

TEST_F(RxlState, MessagesAndFrameRate)
{
    const EAddr text = EngineAlloc(arena, 8);
    std::memcpy(arena.Host(text), "hello", 6);
    StoreU32(CellBytes(RxlCell::MessageList, 4 * 2), text);
    ASSERT_EQ(
        Run([](RxlAssembler& a) { a.Int(3).Op("message").Int(0).Op("message").Int(201).Op("message"); }),
        RxlStatus::kEnded);
    EXPECT_EQ(static_cast<EAddr>(Top(2).payload), text);
    EXPECT_EQ(Top(1).payload, 0);
    EXPECT_EQ(Top(0).payload, 0);
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Op("frmrate"); }), RxlStatus::kEnded);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(Top().payload), 25.0f);
}

TEST_F(RxlState, PrintRingLinesAndFormats)
{
    const RxlPrintRing& ring = world.language.print;
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(42).Op("print"); }), RxlStatus::kEnded);
    EXPECT_EQ(ring.Line(0), "42 ($2A)                               ");
    EXPECT_EQ(ring.Line(0).size(), 39u);
    EXPECT_TRUE(ring.redraw);
    EXPECT_EQ(ring.order.back(), 0);
    EXPECT_EQ(ring.current, 1);

    // printstr: the first 39 characters of a long string; a type error prints nothing.
    Run([](RxlAssembler& a) { a.String(std::string(50, 'x')).Op("printstr"); });
    EXPECT_EQ(ring.Line(1), std::string(39, 'x'));
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(3).Op("printstr"); }), RxlStatus::kTypeMismatch);
    EXPECT_EQ(ring.current, 2);

    // Eleven prints overwrite the first line; the display order begins after the newest line.
    for (int i = 0; i < 9; ++i)
        Run([i](RxlAssembler& a) { a.Object(static_cast<uint16_t>(i)).Op("print"); });
    EXPECT_EQ(ring.current, 1);
    EXPECT_EQ(ring.Line(0).substr(0, 8), "object 8");
    EXPECT_EQ(ring.order.front(), 1);

    // A message file's format is used when it takes the arguments, else ours.
    world.messages[260] = "int %d = %x";
    world.messages[262] = "%s";
    Run([](RxlAssembler& a) { a.Int(10).Op("print").Fixed(1.5).Op("print"); });
    EXPECT_EQ(ring.Line(1).substr(0, 11), "int 10 = a ");
    EXPECT_EQ(ring.Line(2).substr(0, 12), "1.5000 fixed");
}

TEST_F(RxlState, InstrumentsAndOverlayItems)
{
    // The current window: a text item numbered 4 and a bitmap item numbered 7; a linked window 2 has another
    // item numbered 4.
    const auto window = [&](int n, std::initializer_list<std::pair<int16_t, uint16_t>> items, int16_t linked)
    {
        const uint32_t cb = RxlWindow::kHeadBytes + 4 * RxlWindow::kItemBytes;
        const EAddr record = EngineAlloc(arena, cb);
        uint8_t* p = arena.Host(record);
        StoreU16(p + RxlWindow::kOverlayCount, static_cast<uint16_t>(items.size()));
        StoreI16(p + RxlWindow::kLinkedWindow, linked);
        uint8_t* item = p + RxlWindow::kHeadBytes;
        for (const auto& [kind, number] : items)
        {
            StoreI16(item, 10);
            StoreI16(item + RxlWindow::kItemKind, kind);
            StoreU16(item + RxlWindow::kItemNumber, number);
            item += RxlWindow::kItemBytes;
        }
        world.windows[n] = {record, cb};
        return record;
    };
    const EAddr current = window(-1, {{RxlWindow::kTextItem, 4}, {RxlWindow::kBitmapItem, 7}}, 2);
    const EAddr linked = window(2, {{1, 4}}, 0);
    const EAddr instruments = world.cells.at(RxlCell::Instruments);

    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(5).Op("instr").Int(6).Op("instr").Int(0).Op("instr"); }),
              RxlStatus::kEnded);
    EXPECT_EQ(Top(2).type, 0xE0); // a text item's cell holds its text's pointer
    EXPECT_EQ(static_cast<EAddr>(Top(2).payload), instruments + 16);
    EXPECT_EQ(Top(1).payload, 0);
    EXPECT_EQ(Top(0).payload, 0);

    StoreI32(arena.Host(instruments + 400 + 16), 9);
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(5).Op("update").Int(5).Op("ins2").Int(101).Op("ins2"); }),
              RxlStatus::kEnded);
    EXPECT_EQ(static_cast<EAddr>(Top(1).payload), instruments + 400 + 16);
    EXPECT_EQ(Top(0).payload, 0);
    EXPECT_EQ(LoadI32(arena.Host(current + RxlWindow::kHeadBytes + RxlWindow::kItemUpdate)), 10);
    EXPECT_EQ(LoadI32(arena.Host(linked + RxlWindow::kHeadBytes + RxlWindow::kItemUpdate)), 10);

    // insx of an item of the current window; past its count, null. A bitmap item's size comes from its
    // bitmap.
    StoreI32(arena.Host(instruments + 4 * 7), 3);
    world.bitmaps[3] = {40, 20};
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Int(1).Op("insx").Int(3).Op("insy").Int(2).Op("insw").Id(113); }),
              RxlStatus::kEnded);
    EXPECT_EQ(static_cast<EAddr>(Top(2).payload), current + RxlWindow::kHeadBytes);
    EXPECT_EQ(Top(1).payload, 0);
    EXPECT_EQ(Top(0).payload, 40);
    EXPECT_EQ(LoadI16(arena.Host(current + RxlWindow::kHeadBytes + RxlWindow::kItemBytes + 6)), 20);

    ASSERT_EQ(Run([](RxlAssembler& a) { a.Op("updcons"); }), RxlStatus::kEnded);
    EXPECT_EQ(world.refreshes, 1);
}

} // namespace
