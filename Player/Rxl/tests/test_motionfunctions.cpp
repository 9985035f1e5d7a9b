// RXL's motion parameters, messages between objects and key tables in the headless engine.
#include "Rxl/tests/engineworld.h"

#include <utility>

namespace Quillomere::Test
{
namespace
{

using MotionFunctions = RxlEngineWorld;

// A motion record (the data after its chunk head, so field offsets are 4 less): each i32 field k holds
// 1000 + offset, each i16 field (gravity, climb, friction, restitution) 100 + offset / 2, the stand-on object
// at 248.
ByteVector MotionRecord(uint16_t standsOn)
{
    // The 248 bytes stand for offsets 4 to 251. The word at 250, which gvel sets, starts as 0.
    ByteVector v(248, 0);
    for (uint32_t offset = 4; offset + 4 <= 108; offset += 4)
        StoreI32(v.data() + offset - 4, static_cast<int32_t>(1000 + offset));
    // This pass must follow the one above, because it overwrites the 32-bit values at 28 and 32
    // with four 16-bit ones. Offset 28 then holds 100 + 14 = 114, the value expected for grav.
    for (uint32_t offset = 28; offset + 2 <= 36; offset += 2)
        StoreI16(v.data() + offset - 4, static_cast<int16_t>(100 + offset / 2));
    for (uint32_t offset = 108; offset + 2 <= 156; offset += 2)
        StoreI16(v.data() + offset - 4, static_cast<int16_t>(100 + offset / 2));
    // The 32-bit fields begin again at 156, so xvel reads 1000 + 156 = 1156.
    for (uint32_t offset = 156; offset + 4 <= 204; offset += 4)
        StoreI32(v.data() + offset - 4, static_cast<int32_t>(1000 + offset));
    StoreU16(v.data() + 244, standsOn);
    return v;
}

TEST_F(MotionFunctions, MotionFieldsReachTheirRecordAndAreNullWithoutOne)
{
    WorldBuilder wb;
    wb.Add(1, kTopLevel, "mover");
    // The mover stands on object 3, which is what objabove(#3) has to find from the other side.
    wb.Sub(1, 22, MotionRecord(3));
    wb.Add(2, kTopLevel, "still");
    wb.Add(3, kTopLevel, "floor");
    wb.Add(4, kTopLevel, "runner");
    // Each expected value names its field's offset: 1064 for yextern means offset 64, and 159 for
    // izgfric means (159 - 100) * 2 = 118.
    static constexpr std::pair<const char*, int32_t> kCases[] = {
        {"mtype", 1004},   {"imtype", 1008},  {"fuel", 1012},     {"ifuel", 1016},   {"xdrive", 1036},
        {"izdrive", 1056}, {"yextern", 1064}, {"izextern", 1080}, {"zmforce", 1092}, {"ixmforce", 1096},
        {"xgfric", 154},   {"izgfric", 159},  {"yrest", 173},     {"izrest", 177},   {"xvel", 1156},
        {"izvel", 1176},   {"ymxvel", 1184},  {"izmxvel", 1200},  {"grav", 114},     {"iclimb", 117},
    };
    std::string program;
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        const std::string f = kCases[i].first;
        program += "counter(" + std::to_string(2 * i) + ") = " + f + "(#1);";
        program += "counter(" + std::to_string(2 * i + 1) + ") = " + f + "(#2);";
    }
    // These statements run after all the reads, since setdrive replaces the value that xdrive was
    // read from. The call for object 99 must be harmless to the rest of the program.
    program += "setdrive(7, 8, 9, #1); setdrive(7, 8, 9, #99); counter(60) = (objabove(#3) == #1);"
               "counter(61) = (objabove(#2) == #0); counter(62) = (xvel(#2) = 5); gvel(#1) = -3;";
    wb.Program(4, Compiled(program + "stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(kCases[i].first);
        EXPECT_EQ(Counter(static_cast<int>(2 * i)), kCases[i].second);
        EXPECT_EQ(Counter(static_cast<int>(2 * i + 1)), 0);
    }
    const uint8_t* motion = engine.State().arena.Host(engine.State().SubRecord(1, 22));
    // setdrive fills the current drive at 36, 40 and 44, one 32-bit value for each axis.
    EXPECT_EQ(LoadI32(motion + 36), 7);
    EXPECT_EQ(LoadI32(motion + 40), 8);
    EXPECT_EQ(LoadI32(motion + 44), 9);
    EXPECT_EQ(LoadI16(motion + 250), -3);
    EXPECT_EQ(Counter(60), -1);
    EXPECT_EQ(Counter(61), -1);
    // Assigning to a field of an object without a motion record stores nothing, and the assignment
    // itself gives 0 instead of 5.
    EXPECT_EQ(Counter(62), 0);
}

TEST_F(MotionFunctions, MessagesArriveInTheOrderSentAndOthersKeepTheirPlace)
{
    WorldBuilder wb;
    wb.Add(1, kTopLevel, "a");
    // The message for object 4 is sent between the two for object 2. Taking 11 and 22 out must
    // neither lose 33 nor change the order.
    wb.Program(1, Compiled("sendmsg(11, #2); sendmsg(33, #4); sendmsg(22, #2); stopc(me);"));
    wb.Add(2, kTopLevel, "b");
    // waitmsg returns the message and writes the sender's number through its argument, so counters
    // 2 and 4 both get 1.
    wb.Program(
        2,
        Compiled("counter(0) = msgrdy?; counter(1) = waitmsg(&counter(2)); counter(3) = waitmsg(&counter(4));"
                 "counter(5) = msgrdy?; stopc(me);"));
    wb.Add(4, kTopLevel, "d");
    wb.Program(4, Compiled("counter(6) = waitmsg(&counter(7)); counter(8) = msgrdy?; stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    const int32_t expected[] = {-1, 11, 1, 22, 1, 0, 33, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Counter(i), expected[i]) << "counter " << i;
    // Both waits found a message ready, and the bit 0x80000 of the receiver's state must be clear
    // afterwards.
    EXPECT_EQ(LoadU32(Head(2) + ObjectHead::kState) & 0x80000, 0u);
}

TEST_F(MotionFunctions, TheQueueHolds256MessagesAndFlushFreesThem)
{
    WorldBuilder wb;
    wb.Add(1, kTopLevel, "sender");
    // A successful send gives 0 and a refused one -1. With 1 added, each success counts 1 and each
    // refusal 0, so the sum 256 means that all 256 were accepted. The send after the loop must be
    // refused.
    wb.Program(1, Compiled("repeat (256) counter(0) += sendmsg(1, #2) + 1; counter(1) = sendmsg(1, #2);"
                           "stopc(me);"));
    wb.Add(2, kTopLevel, "receiver");
    // flush drops the waiting messages first, so msgrdy? gives 0 and the send to object 3 finds
    // room again.
    wb.Program(2, Compiled("flush; counter(2) = msgrdy?; counter(3) = sendmsg(5, #3); stopc(me);"));
    wb.Add(3, kTopLevel, "third");
    wb.Program(3, Compiled("counter(4) = waitmsg(&counter(5)); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 256);
    EXPECT_EQ(Counter(1), -1);
    EXPECT_EQ(Counter(2), 0);
    EXPECT_EQ(Counter(3), 0);
    EXPECT_EQ(Counter(4), 5);
    EXPECT_EQ(Counter(5), 2);
}

TEST_F(MotionFunctions, WaitmsgSuspendsUntilAMessageComes)
{
    WorldBuilder wb;
    wb.Add(1, kTopLevel, "waiter");
    // Counter 0 counts how often the program begins. It would reach 2 if the wait restarted the
    // program instead of continuing it.
    wb.Program(1, Compiled("resume(2, 0); counter(0) += 1; counter(1) = waitmsg(&counter(2)); counter(3) = 1;"
                           "stopc(me);"));
    wb.Add(2, kTopLevel, "late sender");
    wb.Program(2, Compiled("resume(1, 0); waitfs(2); sendmsg(42, #1); stopc(me);"));
    Open(wb);
    // After two frames the message has not arrived: counter 3, set right behind the wait, is still
    // 0. Two more frames cover both the send and the waiter's continuation.
    engine.RunFrames(2);
    EXPECT_EQ(Counter(0), 1);
    EXPECT_EQ(Counter(3), 0);
    engine.RunFrames(2);
    EXPECT_EQ(Counter(0), 1); // the program went on after the call, not from its start
    EXPECT_EQ(Counter(1), 42);
    EXPECT_EQ(Counter(2), 2);
    EXPECT_EQ(Counter(3), 1);
}

TEST_F(MotionFunctions, FunckeyWrapsAroundTheKeyMap)
{
    WorldBuilder wb;
    wb.Add(1, kTopLevel, "runner");
    // The key map has 1024 entries, so index 1025 lands on 1025 - 1024 = 1.
    wb.Program(1, Compiled("funckey(1025) = 0x46000007; counter(0) = funckey(1); stopc(me);"));
    Open(wb);
    engine.RunFrames(1);
    EXPECT_EQ(static_cast<uint32_t>(Counter(0)), 0x46000007u);
    // Entries take four bytes, which puts entry 1 at byte 4 of the map.
    EXPECT_EQ(LoadU32(engine.State().arena.Host(engine.State().cells.keyMap) + 4), 0x46000007u);
}

} // namespace
} // namespace Quillomere::Test
