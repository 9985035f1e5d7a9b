// The program reset: resume offsets, defvar variables and init blocks, walked instruction by instruction.
#include "Engine/tests/world_fixture.h"

#include "Rxl/bytecode.h"

#include <span>

namespace Quillomere::Test
{
namespace
{

// A defvar block with a long scalar at storage offset 6, and a short array of 3 at offset 10.
ByteVector DefVar()
{
    ByteVector body = {2, 0, 0}; // count 2, length filled below
    body.insert(body.end(), {0x43, 6, 0, 0x01, 10, 0});
    body.insert(body.end(), {0x11, 0x22, 0x33, 0x44});                   // the long, dirty
    body.insert(body.end(), {3, 0, 0xAA, 0xAA, 0xBB, 0xBB, 0xCC, 0xCC}); // the array, count 3, dirty
    StoreU16(body.data() + 1, static_cast<uint16_t>(body.size() - 3));
    ByteVector code = {15};
    code.insert(code.end(), body.begin(), body.end());
    return code;
}

TEST(ProgramReset, ClearsVariablesResumesAndRerunsInitsUpToTheFirstEnd)
{
    ByteVector code = DefVar();
    // init: done flag 0, length, 1 entry: variable 0 takes 0x01020304.
    ByteVector init = {16, 0, 6, 0, 1, 0, 4, 3, 2, 1};
    code.insert(code.end(), init.begin(), init.end());
    ByteVector resume = {14, 9, 9, 9, 9, 0, 0};
    code.insert(code.end(), resume.begin(), resume.end());
    code.insert(code.end(), {241, 0x34, 0x12}); // an operand that looks like opcode 14 must not be touched
    code.push_back(0);                          // end
    code.insert(code.end(), resume.begin(), resume.end()); // after the end: left alone

    WorldBuilder wb;
    wb.Add(1, 0);
    wb.Program(1, code);
    EngineState state(64 * 1024 * 1024);
    EAddr world = LoadIntoArena(state, wb.WorldBlock());
    ASSERT_EQ(InitWorld(state, world, static_cast<uint32_t>(wb.WorldBlock().size())), kEngineOk)
        << state.strError;
    const uint8_t* pb = state.arena.Host(state.SubRecord(1, kSubMainProgram)) + 4;
    size_t offVars = 1 + 3 + 6;
    EXPECT_EQ(LoadU32(pb + offVars), 0x01020304u) << "init block ran after the defvar";
    EXPECT_EQ(LoadI16(pb + offVars + 4), 3) << "the array keeps its count";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pb[offVars + 6 + i], 0) << i;
    size_t offInit = DefVar().size();
    EXPECT_EQ(pb[offInit + 1], 1) << "done flag";
    size_t offResume = offInit + init.size();
    EXPECT_EQ(LoadI32(pb + offResume + 1), 0);
    EXPECT_EQ(pb[offResume + 7 + 1], 0x34);
    EXPECT_EQ(LoadI32(pb + offResume + 7 + 3 + 1 + 1), 0x09090909) << "past the end opcode";
}

TEST(ProgramReset, AnInitWithoutADefvarOnlyClearsItsFlag)
{
    ByteVector code = {16, 1, 6, 0, 1, 0, 4, 3, 2, 1, 0};
    WorldBuilder wb;
    wb.Add(1, 0);
    wb.Sub(1, kSubTriggerProgram,
           [&]
           {
               ByteVector v = {0xFF, 0xFF}; // the trigger mask comes first
               v.insert(v.end(), code.begin(), code.end());
               return v;
           }());
    EngineState state(64 * 1024 * 1024);
    ByteVector ab = wb.WorldBlock();
    EAddr world = LoadIntoArena(state, ab);
    ASSERT_EQ(InitWorld(state, world, static_cast<uint32_t>(ab.size())), kEngineOk) << state.strError;
    const uint8_t* pb = state.arena.Host(state.SubRecord(1, kSubTriggerProgram)) + 6;
    EXPECT_EQ(pb[1], 0);
    EXPECT_EQ(pb[6], 4) << "nothing copied";
}

TEST(ProgramReset, DamagedProgramsStayInsideTheirChunk)
{
    // A defvar whose length runs past the chunk, descriptors pointing past the storage, an init naming a
    // variable that does not exist: nothing is written outside the chunk and nothing crashes.
    const ByteVector programs[] = {
        {15, 1, 0xFF, 0x7F, 0x43},
        {15, 2, 7, 0, 0x43, 0x7F, 0x7F, 0x01, 1, 0, 0, 0},
        {15, 1, 5, 0, 0x40, 3, 0, 1, 1, 16, 0, 4, 0, 1, 9, 7, 7, 0},
        {14, 1, 2, 3},
        {252},
    };
    for (const ByteVector& code : programs)
    {
        WorldBuilder wb;
        wb.Add(1, 0);
        wb.Program(1, code);
        wb.Add(2, 0); // its head follows the program chunk
        EngineState state(64 * 1024 * 1024);
        ByteVector ab = wb.WorldBlock();
        EAddr world = LoadIntoArena(state, ab);
        ASSERT_EQ(InitWorld(state, world, static_cast<uint32_t>(ab.size())), kEngineOk) << state.strError;
        EXPECT_EQ(0, std::memcmp(state.arena.Host(state.ObjectHead(2)), ab.data() + HeadOffset(ab, 2), 16));
    }
}

TEST(InstructionLength, FollowsTheOperandLayouts)
{
    struct Case
    {
        ByteVector code;
        int32_t cb;
    };
    const Case cases[] = {
        {{0}, 1},
        {{1, 0, 0}, 3},
        {{1, 0}, 0}, // truncated
        {{10, 0, 0, 'p', 0, 0, 0, 0, 0, 0, 0, 0x10}, 12},
        {{14, 0, 0, 0, 0, 2, 1}, 7 + 12 + 4},
        {{15, 0, 3, 0}, 7},
        {{17, 2}, 10},
        {{19, 4, 0}, 7},
        {{22, 1, 0, 0x21, 0, 0, 0}, 7},
        {{240, 5}, 2},
        {{242, 1, 2, 3}, 4},
        {{251, 1, 2, 3, 4}, 5},
        {{252, 10}, 2},
        {{254, 64}, 2}, // opcode 832: two bytes like every prefixed form; the interpreter refuses it
        {{255, 7}, 2},
    };
    for (const Case& c : cases)
    {
        ByteVector padded = c.code;
        padded.resize(std::max<size_t>(padded.size(), static_cast<size_t>(c.cb)), 0);
        EXPECT_EQ(static_cast<int32_t>(RxlInstructionLength(std::span<const uint8_t>(padded), 0)), c.cb)
            << int(c.code[0]);
    }
}

} // namespace
} // namespace Quillomere::Test
