// The media and orientation functions that store their results through references: a value given where a
// reference belongs stops the program with -8 before anything is stored, wherever it stands.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Quillomere;

namespace
{

// One call to test: build pushes its arguments and the operator with the plain number 5 standing
// where one of the references belongs, and what names the function in a failure message. The end
// of the program is not part of build; the loop below appends it. Across the table the 5 stands
// first, in the middle or last among the references, so a check of only one position would not
// pass.
struct Case
{
    const char* what;
    std::function<void(RxlAssembler&)> build;
};

// counter(n) as a reference argument.
void Ref(RxlAssembler& a, int n)
{
    // The index goes on the stack before the operator, which leaves a reference that can be stored
    // through, as the assignment at the end of the test program does.
    a.Int(n).Op("counter");
}

TEST(RxlResultReferences, AValueInPlaceOfAReferenceStopsBeforeAnythingIsStored)
{
    EngineArena arena(64ull * 1024 * 1024);
    RxlTestWorld world(arena);
    world.Add(0);
    world.cells[RxlCell::Palette] = EngineAlloc(arena, 768);
    RxlInterpreter rxl(arena, world);
    const Case cases[] = {
        {"getpal",
         [](RxlAssembler& a)
         {
             // References to counters 0 and 2 surround the 5, so storing results one by one while
             // checking would already have changed a counter.
             a.Int(1).Int(0);
             Ref(a, 0);
             a.Int(5);
             Ref(a, 2);
             a.Op("getpal");
         }},
        {"getlscol",
         [](RxlAssembler& a)
         {
             a.Object(0).Int(0);
             Ref(a, 0);
             Ref(a, 1);
             a.Int(5);
             a.Op("getlscol");
         }},
        {"getfog",
         [](RxlAssembler& a)
         {
             a.Int(0).Int(5);
             Ref(a, 1);
             Ref(a, 2);
             a.Op("getfog");
         }},
        {"getiamb",
         [](RxlAssembler& a)
         {
             a.Int(0);
             Ref(a, 0);
             a.Int(5);
             Ref(a, 2);
             a.Op("getiamb");
         }},
        {"orient",
         [](RxlAssembler& a)
         {
             a.Object(0);
             Ref(a, 0);
             Ref(a, 1);
             a.Int(5);
             a.Op("orient");
         }},
        {"invrot",
         [](RxlAssembler& a)
         {
             a.Int(1).Int(2).Int(3).Int(5);
             Ref(a, 1);
             Ref(a, 2);
             a.Op("invrot");
         }},
        {"bearing",
         [](RxlAssembler& a)
         {
             a.Int(0).Int(0).Int(0).Int(0).Int(0).Int(100);
             Ref(a, 0);
             a.Int(5).Op("bearing");
         }},
        {"grinfo",
         [](RxlAssembler& a)
         {
             a.Int(0).Int(5);
             Ref(a, 1);
             a.Int(0).Int(0).Op("grinfo");
         }},
    };
    for (const Case& c : cases)
    {
        RxlAssembler a;
        c.build(a);
        // This tail runs only if the bad call fails to stop the program. The value 1 is pushed
        // before the reference to counter 9, and drop takes the result of the assignment off the
        // stack.
        a.Int(1).Int(9).Op("counter").Op("=").Op("drop").Op("end");
        const EAddr chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
        // The filler is not zero, so even a stored 0 shows up. It is laid again for each case
        // because the cases share one world.
        std::fill_n(arena.Host(world.cells[RxlCell::Counters]), 256, uint8_t{0xEE});
        rxl.Machine().currentObject = 1;
        EXPECT_EQ(rxl.RunProgram(chunk, 4), RxlStatus::kTypeMismatch) << c.what;
        // Covers counters 0 to 2, which the cases pass as references, and counter 9, which the
        // tail would set.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(LoadU32(arena.Host(world.cells[RxlCell::Counters]) + 4 * i), 0xEEEEEEEEu)
                << c.what << " " << i;
    }
}

} // namespace
