// Fuzz target: a world's byte code as outside input. The input's first two bytes give the length of object
// 1's main program, the rest of it is the world's procedure library (object 0's); three frames run the
// programs with the keyboard's break keys held, so that every loop ends at the step budget. Every run must
// end with a status, reading and writing nothing outside its programs and the arena's blocks. The I/O
// functions get a context whose data root holds no folder, so every path is refused, no program is started
// and no DDE server answers, while their argument handling and tables still run.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Rxl/interpreter.h"
#include "Rxl/iocontext.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Quillomere;

namespace
{

class FuzzWorld : public RxlTestWorld
{
public:
    using RxlTestWorld::RxlTestWorld;
    RxlIoContext* Io() override { return &io; }
    RxlIoContext io;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static EngineArena arena(64ull * 1024 * 1024);
    const size_t mainLength = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
    const std::vector<uint8_t> main(data + 2, data + 2 + mainLength);
    const std::vector<uint8_t> library(data + 2 + mainLength, data + size);
    if (main.size() > 60000 || library.size() > 60000)
        return 0;
    {
        FuzzWorld world(arena);
        world.breakKeys = true;
        world.Add(0).firstChild = 1;
        world.Add(1);
        const EAddr program = world.SetProgram(1, RxlPrograms::kMain, main);
        const EAddr procedures =
            library.empty() ? kNullAddr : world.SetProgram(0, RxlPrograms::kMain, library);
        RxlInterpreter rxl(arena, world);
        for (int frame = 0; frame < 3; ++frame)
            rxl.RunObjectPrograms(0);
        rxl.ResetProgram(program, 4);
        rxl.RunObjectPrograms(0);
        EngineFree(arena, program);
        if (procedures)
            EngineFree(arena, procedures);
    }
    return 0;
}
