// What the tests of RXL programs in the headless engine share: program text compiled with the compiler, a
// world written as a block set and opened, and the engine cells and object heads the programs leave.
#pragma once

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/headlessengine.h"
#include "Engine/worldbuilder.h"
#include "Rxl/compiler.h"
#include "Rxl/enginebinding.h"

#include "Rxl/tests/assembler/rxlassembler.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Quillomere::Test
{

inline ByteVector Compiled(const std::string& source)
{
    const RxlKeywordTable table;
    const RxlCompileResult r = CompileBehaviour(table, source);
    EXPECT_TRUE(r.Ok()) << source << ": error " << r.status << " at line " << r.line;
    return ByteVector(r.code.begin(), r.code.end());
}

class RxlEngineWorld : public ::testing::Test
{
protected:
    void Open(WorldBuilder& wb)
    {
        std::string strError;
        ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
        ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
    }
    int32_t Counter(int n)
    {
        return LoadI32(engine.State().arena.Host(engine.State().cells.counters) + 4 * n);
    }
    int8_t Marker(int n)
    {
        return static_cast<int8_t>(engine.State().arena.Host(engine.State().cells.markers)[n]);
    }
    uint8_t* Head(uint16_t object) { return engine.State().arena.Host(engine.State().ObjectHead(object)); }
    // Runs assembled code as a program of object 2 of the open world, expecting it to end with the status,
    // and gives the value it leaves on top.
    RxlValue Evaluate(const std::function<void(RxlAssembler&)>& build, int16_t status = RxlStatus::kEnded)
    {
        RxlAssembler a;
        build(a);
        a.Op("end");
        const std::vector<uint8_t> chunk = RxlChunk(RxlPrograms::kMain, a.Code());
        EngineArena& arena = engine.State().arena;
        const EAddr at = EngineAlloc(arena, static_cast<uint32_t>(chunk.size()));
        std::copy(chunk.begin(), chunk.end(), arena.Host(at));
        RxlInterpreter& machine = rxl.Interpreter();
        machine.Machine().currentObject = 2;
        EXPECT_EQ(machine.RunProgram(at, 4), status);
        const RxlValue v = machine.Get();
        EngineFree(arena, at);
        return v;
    }

    CvxTempFolder temp{"rxl-engine"};
    HeadlessEngine engine{64, 32, 64 * 1024 * 1024};
    RxlEngineBinding rxl{engine.State()};
};

} // namespace Quillomere::Test
