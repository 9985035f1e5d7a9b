// Programs in the test assembler's notation, written as the compiler writes them, and the natives they call:
// shared by the executor's tests, its fuzz seeds and its benchmarks.
#pragma once

namespace Quillomere::Test::Programs
{

// The natives the programs call, as "name@signature" (NativeHandler gives them their behaviour).
inline constexpr const char* kNatives[] = {
    "reinterpret_cast<I>@(&I)i", "operator+@(i,i)i", "operator<@(i,i)i",  "operator=@(&i,i)&i",
    "operator-@(i,i)i",          "operator*@(i,i)i", "operator<=@(i,i)i", "record@(i)v"};

// public int add(int a, int b) { return a + b; }
inline constexpr const char* kAdd = R"(
add:    function 8 0
        argument -28
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        operator+@(i,i)i
        return 8 4
.data   .int 0
.public add (i,i)i add)";

// public int count(int n) { int i; while (i < n) i = i + 1; return i; }
inline constexpr const char* kCount = R"(
count:  function 12 4
top:    autovar 0
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        operator<@(i,i)i
        jz @done
        autovar 0
        autovar 0
        reinterpret_cast<I>@(&I)i
        push_1
        operator+@(i,i)i
        operator=@(&i,i)&i
        drop_I
        jmp @top
done:   autovar 0
        reinterpret_cast<I>@(&I)i
        return 4 4
.data   .int 0
.public count (i)i count)";

// public int fact(int n) { if (n <= 1) return 1; return n * fact(n - 1); }
// public void show(int n) { record(fact(n)); }
inline constexpr const char* kFact = R"(
fact:   function 12 0
        argument -24
        reinterpret_cast<I>@(&I)i
        push_1
        operator<=@(i,i)i
        jz @more
        push_1
        return 4 4
more:   argument -24
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        push_1
        operator-@(i,i)i
        call_local @fact
        operator*@(i,i)i
        return 4 4
show:   function 8 0
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @fact
        record@(i)v
        return_v 4
.data   .int 0
.public fact (i)i fact
.public show (i)v show)";

// public int loop(int n) { int s = 0; for (int i = 0; i < n; i++) s = s + i * i % 7; return s; }
// public void showloop(int n) { record(loop(n)); }
// Written by hand as the compiler lays out a for statement (the test first, the step after the body, a jump
// back), with the compiler's operators and the library's variable natives; to be replaced by the compiled
// source once the compiler takes for statements.
inline constexpr const char* kSquaresLoop = R"(
loop:   function 40 8
        autovar 0
        push_0
        operator=@(&i,i)i
        drop_I
        autovar 4
        push_0
        operator=@(&i,i)i
        drop_I
test:   autovar 4
        reinterpret_cast<I>@(&I)i
        argument -24
        reinterpret_cast<I>@(&I)i
        operator<@(i,i)i
        jz @done
        autovar 0
        autovar 0
        reinterpret_cast<I>@(&I)i
        autovar 4
        reinterpret_cast<I>@(&I)i
        autovar 4
        reinterpret_cast<I>@(&I)i
        operator*@(i,i)i
        push_I 7
        operator%@(i,i)i
        operator+@(i,i)i
        operator=@(&i,i)i
        drop_I
        autovar 4
        operator++@(&i)i
        drop_I
        jmp @test
done:   autovar 0
        reinterpret_cast<I>@(&I)i
        return 4 4
showloop: function 8 0
        argument -24
        reinterpret_cast<I>@(&I)i
        call_local @loop
        record@(i)v
        return_v 4
.data   .int 0
.public loop (i)i loop
.public showloop (i)v showloop)";

// A switch on the argument with the cases 1 and 5 by compare list, then one with the cases 3 and 4 by jump
// table.
inline constexpr const char* kSwitches = R"(
sel:    function 8 0
        argument -24
        reinterpret_cast<I>@(&I)i
        switch $cases
base:   push_1
        jznp @out
        argument -24
        reinterpret_cast<I>@(&I)i
        switch_array $table
base2:  push_I 2
out:    return 4 4
.data   .int 0
cases:  .int 2
        .int @out-@base
        .int 1
        .int @base-@base
        .int 5
        .int @out-@base
table:  .int 2
        .int 3
        .int @out-@base2
        .int @base2-@base2
        .int @out-@base2)";

// A program and what it shows.
struct SvxProgram
{
    const char* pszWhat;
    const char* pszSource;
};

// Programs that pass verification, together using every instruction kind.
inline constexpr SvxProgram kEveryKind[] = {
    {"nothing at all", ""},
    {"a function of natives", kAdd},
    {"a loop", kCount},
    {"a recursive function", kFact},
    {"conditional jumps that keep their value", R"(
f:      function 8 0
        push_1
        jznp @end
        push_0
        jnznp @end
        push_1
end:    return 0 4)"},
    {"switches by compare list and jump table", kSwitches},
    {"a jump that nothing reaches, to the end of its function", R"(
f:      function 4 0
        push_1
        return 0 4
        jmp 0
g:      function 0 0
        return_v 0
        jmp 0)"},
    {"local calls", R"(
one:    function 4 0
        push_1
        return 0 4
main:   function 4 0
        call_local @one
        call_local @main
        drop_I
        return 0 4)"},
    {"doubles, floats and chars", R"(
d:      function 16 0
        push_D 2.5
        push_D_align 0 -0.125
        drop_D
        drop 8
        push_F 1.5
        drop_F
        push_C 65535
        drop_C
        pushd_1.0
        cast_(d)i
        return_v 0)"},
    {"static data: variables, strings, paths and index slots", R"(
s:      function 16 0
        push_S $hello
        drop_I
        staticvar $x
        drop_I
        push_I 7
        setindex_(i)v $slot
        push_T 5
        push_P $path
        drop 12
        return_v 0
.data   .int 8
x:      .int 0
slot:   .int 0
hello:  .string hi
        .align 4
path:   .int 3
.public counter i x)"},
    {"members and selections by type", R"(
m:      function 32 8
        autovar 4
        offset 4
        drop_I
        push_T 3
        attrtype 7
        checkattrtype 7
        drop_D
        push_T 3
        push_1
        findinterface 2
        findinterface0 2
        drop_D
        autovar 0
        comptype 9
        drop_I
        return_v 0)"},
    {"handles: a string constant's bytes, then a made-up number taken for a value", R"(
h:      function 16 0
        push_S $hi
        offset 0
        reinterpret_cast<I>@(&I)i
        drop_I
        push_I 1
        getxj
        return_v 0
.data   .int 0
hi:     .string hi)"},
    {"the compiler's unresolved word", R"(
u:      function 0 0
        .word -1
        .word -1)"},
    {"public functions of other entities", R"(
p:      function 16 0
        push_T 3
        call_public %hello:()v
        push_T 3
        exists_public %hello:()v
        drop_I
        push_T 3
        exists_public_t %hello:()v
        drop_I
        push_T 3
        call_public_t %hello:()v 0
        push_T 3
        publicvar %value:i
        drop_I
        return_v 0
.public - p)"},
    {"code outside every function and a function's unreachable tail run never", R"(
        call_local @f
        argument -8
f:      function 0 0
        return_v 0
        autovar 100
        jmp @f2
f2:     return_v 0)"},
};

} // namespace Quillomere::Test::Programs
