// The compiler: literals, precedence, statements and their jumps, declarations flushed as defvar and init,
// procedures, the comment and name chunks, the error codes at their positions, the limits, and compiled
// programs run on the interpreter.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Engine/bytes.h"
#include "Rxl/compiler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

using namespace Quillomere;

namespace
{

using Bytes = std::vector<uint8_t>;

const RxlKeywordTable& Table()
{
    return RxlTestKeywords();
}

RxlCompileResult Compile(std::string_view source, const RxlCompileOptions& options = {})
{
    return CompileBehaviour(Table(), source, options);
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The defvar of one, two or four long scalars, as the assembler writes it (descriptor 0x63).
Bytes Longs(int n)
{
    RxlAssembler a;
    if (n == 1)
        a.DefVar({0x23});
    else if (n == 2)
        a.DefVar({0x23, 0x23});
    else
        a.DefVar({0x23, 0x23, 0x23, 0x23});
    return a.Code();
}

Bytes I32Bytes(int32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(static_cast<uint32_t>(v) >> 24)};
}

// The code of "a = EXPR;" for long a, b, c, d (variables 0 to 3): the bytes between the reference and the
// assignment.
Bytes ValueOf(std::string_view expression)
{
    const RxlCompileResult r = Compile("long a, b, c, d; a = " + std::string(expression) + ";");
    EXPECT_TRUE(r.Ok()) << expression << ": " << r.status;
    const Bytes prefix = Cat({Longs(4), {40, 142}});
    const Bytes suffix = {66, 33, 0};
    if (!r.Ok() || r.code.size() < prefix.size() + suffix.size() ||
        !std::equal(prefix.begin(), prefix.end(), r.code.begin()) ||
        !std::equal(suffix.rbegin(), suffix.rend(), r.code.rbegin()))
        return {0xEE};
    return Bytes(r.code.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                 r.code.end() - static_cast<std::ptrdiff_t>(suffix.size()));
}

const Bytes A = {40, 142, 113};
const Bytes B = {41, 142, 113};
const Bytes C = {42, 142, 113};

} // namespace

TEST(RxlCompiler, EmptyTextAndCommentsOnlyGiveTheSingleEnd)
{
    RxlCompileOptions keep;
    keep.keepComments = true;
    keep.keepNames = true;
    for (std::string_view text : {"", "  \r\n\t ", "/* nothing */", "/**/ /* two */\n"})
    {
        const RxlCompileResult r = Compile(text, keep);
        EXPECT_EQ(r.status, 1) << text;
        EXPECT_EQ(r.code, Bytes{0}) << text;
    }
    const RxlCompileResult empty = Compile("", keep);
    EXPECT_EQ(empty.comments, (Bytes{3, 0, 6, 0, 0xFF, 0x7F}));
    EXPECT_EQ(empty.names, (Bytes{2, 0, 6, 0, 0, 0}));
}

TEST(RxlCompiler, AssignmentTakesTheLoadBack)
{
    EXPECT_EQ(Compile("long x; x = 5;").code, Cat({Longs(1), {40, 142, 240, 5, 66, 33, 0}}));
    EXPECT_EQ(Compile("long x; &x;").code, Cat({Longs(1), {40, 142, 33, 0}}));
    EXPECT_EQ(Compile("long x; x;").code, Cat({Longs(1), {40, 142, 113, 33, 0}}));
    // Right to left: x = (y = 3).
    EXPECT_EQ(Compile("long x, y; x = y = 3;").code,
              Cat({Longs(2), {40, 142, 41, 142, 240, 3, 66, 66, 33, 0}}));
}

TEST(RxlCompiler, LiteralsTakeTheirShortestForm)
{
    const float f40000 = 40000.0f;
    const float fSmall = 0.123456f;
    const struct
    {
        const char* text;
        Bytes code;
    } cases[] = {
        {"0", {40}},
        {"1", {41}},
        {"2", {42}},
        {"-1", {43}},
        {"-2", {44}},
        {"0x1", {41}}, // small values of every base are the one-byte records
        {"5", {240, 5}},
        {"-128", {240, 0x80}},
        {"127", {240, 127}},
        {"128", {241, 128, 0}},
        {"200", {241, 200, 0}},
        {"-32768", {241, 0x00, 0x80}},
        {"300000", {242, 0xE0, 0x93, 0x04}},
        {"524287", {242, 0xFF, 0xFF, 0x07}},
        {"524288", {243, 0x00, 0x00, 0x08, 0x00}},
        {"600000", {243, 0xC0, 0x27, 0x09, 0x00}},
        {"0x10", {244, 0x10}},
        {"0xFFFFFFFB", {244, 0xFB}}, // hexadecimal -5
        {"0X1234", {245, 0x34, 0x12}},
        {"0b101", {248, 5}},
        {"$1F", {244, 31}}, // the older spellings of 0x and 0b
        {"%101", {248, 5}},
        {"1.5", {238, 0x00, 0x80, 0x01, 0x00}},
        {"-1.5", {238, 0x00, 0x80, 0xFE, 0xFF}},
        {"1.", {238, 0x00, 0x00, 0x01, 0x00}},
        {"40000.0", Cat({{236}, I32Bytes(std::bit_cast<int32_t>(f40000))})},
        {"0.123456", Cat({{236}, I32Bytes(std::bit_cast<int32_t>(fSmall))})}, // five digits or more: float
        {"#12", {239, 12, 0}},
        {"#9999", {239, 0x0F, 0x27}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueOf(c.text), c.code) << c.text;
}

TEST(RxlCompiler, PrecedenceFollowsTheKeywordTable)
{
    const Bytes D = {240, 3, 142, 113}; // variable 3 takes a literal of its own
    const Bytes one = {41};
    const Bytes two = {42};
    const Bytes three = {240, 3};
    const struct
    {
        const char* text;
        Bytes code;
    } cases[] = {
        // `/` binds tighter than `*`, `-` tighter than `+`; equal precedence groups from the left.
        {"b * c / d", Cat({B, C, D, {51, 50}})},
        {"b / c * d", Cat({B, C, {51}, D, {50}})},
        {"b + c - d", Cat({B, C, D, {49, 48}})},
        {"b - c + d", Cat({B, C, {49}, D, {48}})},
        {"b - c - d", Cat({B, C, {49}, D, {49}})},
        {"b << 1 + 2", Cat({B, one, two, {48, 54}})},
        {"b == c & d", Cat({B, C, {80}, D, {96}})},
        {"b && c || d", Cat({B, C, {104}, D, {105}})},
        {"(b + c) * d", Cat({B, C, {48}, D, {50}})},
        // Prefix operators take one operand; a two-argument keyword is an infix operator binding tightest.
        {"-b * c", Cat({B, {68}, C, {50}})},
        {"!b + c", Cat({B, {86}, C, {48}})},
        {"b btst 3 + c", Cat({B, three, {103}, C, {48}})},
        {"b -1", Cat({B, one, {49}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueOf(c.text), c.code) << c.text;
}

TEST(RxlCompiler, ControlStructuresPatchTheirJumps)
{
    // x = k is 40 142 k 66 33 (5 bytes); x alone 40 142 113. Jumps count from the end of their operand.
    const struct
    {
        const char* text;
        Bytes code;
    } cases[] = {
        // c, 1 d1, S, 3: d1 past the 3.
        {"if (x) x = 1;", {40, 142, 113, 1, 6, 0, 40, 142, 41, 66, 33, 3}},
        // c, 1 d1, S1, 2 d2, S2, 3: d1 to S2, d2 past the 3.
        {"if (x) x = 1; else { x = 2; x = 0; }",
         {40, 142, 113, 1, 8, 0, 40, 142, 41, 66, 33, 2, 11, 0, 40, 142, 42, 66, 33, 40, 142, 40, 66, 33, 3}},
        // 4, c, 6 d1, S, 7 d2: d1 past d2, d2 back to c.
        {"while (x) x = 0;", {4, 40, 142, 113, 6, 8, 0, 40, 142, 40, 66, 33, 7, 0xF2, 0xFF}},
        // 4, S, c, 5 d: d back to the statement after the 4.
        {"do x = 1; until (x);", {4, 40, 142, 41, 66, 33, 40, 142, 113, 5, 0xF5, 0xFF}},
        // n, 8, S, 9 d: d back to S.
        {"repeat (2) x = 1;", {42, 8, 40, 142, 41, 66, 33, 9, 0xF8, 0xFF}},
        // x, 12 d0, 13 L1 k1, S1, 13 L2 k2, S2, 2 dE, Sd, 3: each L to the next case's 13 (the last to the
        // 2), d0 to Sd, dE past the 3.
        {"switch (x); case 1: x = 1; case 2: x = 2; else x = 0;",
         {40, 142, 113, 12, 27,  0,                           //
          13, 9,   0,   1,  0,   0,  0,  40, 142, 41, 66, 33, //
          13, 9,   0,   2,  0,   0,  0,  40, 142, 42, 66, 33, //
          2,  6,   0,   40, 142, 40, 66, 33, 3}},
        // Without else the last link and d0 lead past the 3.
        {"switch (x); case -7: x = 1;",
         {40, 142, 113, 12, 13, 0, 13, 10, 0, 0xF9, 0xFF, 0xFF, 0xFF, 40, 142, 41, 66, 33, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compile("long x; " + std::string(c.text)).code, Cat({Longs(1), c.code, {0}})) << c.text;
}

TEST(RxlCompiler, BreaksLeaveTheInnermostLoop)
{
    // In a repeat the break is 23 (it drops the loop counter), elsewhere 18; both jump past the loop's
    // closing operand, also out of an if or a switch inside the loop.
    const RxlCompileResult r = Compile("long x; repeat (3) { if (x) break; switch (x); case 1: break; }");
    ASSERT_TRUE(r.Ok());
    const Bytes& code = r.code;
    std::vector<size_t> breaks;
    for (size_t at = Longs(1).size(); at < code.size() - 1; at += RxlInstructionLength(code, uint32_t(at)))
        if (code[at] == 23 || code[at] == 18)
            breaks.push_back(at);
    ASSERT_EQ(breaks.size(), 2u);
    for (size_t at : breaks)
    {
        EXPECT_EQ(code[at], 23);
        EXPECT_EQ(at + 3 + LoadI16(&code[at + 1]), code.size() - 1); // the end, past next's operand
    }
    const RxlCompileResult w = Compile("long x; while (x) break;");
    ASSERT_TRUE(w.Ok());
    EXPECT_EQ(w.code[Longs(1).size() + 7], 18);
    // Outside any loop the distance stays 0.
    EXPECT_EQ(Compile("break;").code, (Bytes{18, 0, 0, 0}));
}

TEST(RxlCompiler, StringsJoinAndEscape)
{
    EXPECT_EQ(ValueOf("\"ab\" /* between */ \"cd\""), (Bytes{19, 5, 0, 'a', 'b', 'c', 'd', 0}));
    EXPECT_EQ(ValueOf(R"("\x41\x4a\0\n\t\\\"\q")"),
              (Bytes{19, 9, 0, 'A', 0x4A, 0, '\n', '\t', '\\', '"', 'q', 0}));
    EXPECT_EQ(ValueOf("\"\""), (Bytes{19, 1, 0, 0}));
}

TEST(RxlCompiler, DeclarationsBecomeDefvarAndInit)
{
    const RxlCompileResult r =
        Compile("unsigned char s[4] = \"hi\"; fixed f = 1.5; float g = 2; short *p, t[2] = {-1, 7};");
    ASSERT_TRUE(r.Ok()) << r.status;
    // defvar: count 5; descriptors {type, offset from byte 4}; arrays keep their element count in front.
    const Bytes defvar = {15,   5,  38, 0,        // count, length 38 - 4 ... after the descriptors
                          0x28, 15, 0,            // s: unsigned char array at 15
                          0x64, 21, 0,            // f: fixed scalar at 21
                          0x65, 25, 0,            // g: float scalar
                          0xE1, 29, 0,            // p: pointer to short
                          0x21, 33, 0,            // t: short array
                          4,    0,  0,  0, 0, 0,  // s: count 4, 4 chars
                          0,    0,  0,  0,        // f
                          0,    0,  0,  0,        // g
                          0,    0,  0,  0,        // p
                          2,    0,  0,  0, 0, 0}; // t: count 2, 2 shorts
    Bytes want = defvar;
    StoreU16(&want[2], static_cast<uint16_t>(defvar.size() - 4));
    // init: newest entry first, each {index, data}.
    const Bytes g = I32Bytes(std::bit_cast<int32_t>(2.0f));
    const Bytes entries = Cat({{4, 0xFF, 0xFF, 7, 0}, {2}, g, {1}, I32Bytes(98304), {0, 'h', 'i', 0, 0}});
    Bytes init = Cat({{16, 0, 0, 0, 4}, entries});
    StoreU16(&init[2], static_cast<uint16_t>(init.size() - 4));
    EXPECT_EQ(r.code, Cat({want, init, {0}}));
}

TEST(RxlCompiler, DefvarCountsAndTheNameChunk)
{
    RxlCompileOptions keep;
    keep.keepNames = true;
    const RxlCompileResult r = Compile("defvar (a, 2); v2 = v3;", keep);
    ASSERT_TRUE(r.Ok()) << r.status;
    const Bytes names = {2, 0,   36,  0, 3, 0,             //
                         0, 'a', 0,   0, 0, 0, 0, 0, 0, 0, //
                         1, 'v', '2', 0, 0, 0, 0, 0, 0, 0, //
                         2, 'v', '3', 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(r.names, names);
    RxlAssembler want;
    want.DefVar({0x23, 0x23, 0x23}).Raw({41, 142, 42, 142, 113, 66, 33, 0});
    EXPECT_EQ(r.code, want.Code());
}

TEST(RxlCompiler, ProceduresLinkTheirHeadersAroundTheirDeclarations)
{
    const RxlCompileResult r =
        Compile("long g; proc (one, 1); long x; x = 1; return (x); proc (two); return;");
    ASSERT_TRUE(r.Ok()) << r.status;
    const Bytes& code = r.code;
    // The main part's declarations first, then the headers, each linking to the next.
    ASSERT_EQ(code[0], 15);
    size_t at = RxlInstructionLength(code, 0);
    ASSERT_EQ(code[at], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code[at + 3])), "one");
    EXPECT_EQ(code[at + 11], 0x01);
    EXPECT_EQ(code[at + 12], 15); // the procedure's own defvar leads its body
    const size_t second = at + 3 + LoadU16(&code[at + 1]);
    ASSERT_EQ(code[second], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code[second + 3])), "two");
    EXPECT_EQ(code[second - 1], 133);                                    // return with a value
    EXPECT_EQ(second + 3 + LoadU16(&code[second + 1]), code.size() - 1); // the last links to the end
    EXPECT_EQ(code[code.size() - 2], 131);
}

TEST(RxlCompiler, ProceduresWithoutVariablesUseTheSharedOnes)
{
    // The library's variables stay visible in a procedure until it declares its own, which then take their
    // place (a procedure that used the shared ones cannot declare any).
    const RxlCompileResult r =
        Compile("long g, h; proc (p); h = 1; return; proc (q); long x; x = 2; return;");
    ASSERT_TRUE(r.Ok()) << r.status;
    const size_t p = RxlInstructionLength(r.code, 0);
    EXPECT_EQ(Bytes(r.code.begin() + p + 12, r.code.begin() + p + 18), (Bytes{41, 142, 41, 66, 33, 131}));
    EXPECT_EQ(Compile("long g; proc (q); long x; g = 2; return;").status, RxlCompileError::kUnknownName);
    EXPECT_EQ(Compile("long g; proc (q); g = 2; long x;").status, RxlCompileError::kDeclaration);
    // The word spelled like a function and a declaration is the function when "(" follows.
    EXPECT_EQ(Compile("long a; a = angle (me, me);").code,
              Cat({Longs(1), {40, 142, 47, 47, 252, 0, 66, 33, 0}}));
}

TEST(RxlCompiler, CommentChunkKeepsTextAndOffsets)
{
    RxlCompileOptions keep;
    keep.keepComments = true;
    const RxlCompileResult r =
        Compile("/* first */\nlong x; x = 1; /* second */  \n  x = 2;\n/* last */", keep);
    ASSERT_TRUE(r.Ok());
    const Bytes& c = r.comments;
    ASSERT_GE(c.size(), 6u);
    EXPECT_EQ(LoadI16(&c[0]), 3);
    EXPECT_EQ(LoadU16(&c[2]), c.size());
    EXPECT_EQ(LoadI16(&c[c.size() - 2]), 0x7FFF);
    std::vector<std::pair<int, std::string>> entries;
    for (size_t k = 4; k + 2 < c.size();)
    {
        const int offset = LoadI16(&c[k]);
        const std::string text(reinterpret_cast<const char*>(&c[k + 2]));
        entries.emplace_back(offset, text);
        k += 2 + text.size() + 1;
    }
    const size_t defvar = Longs(1).size();
    ASSERT_EQ(entries.size(), 3u);
    // Before everything: -1, which the declarations turn into 0.
    EXPECT_EQ(entries[0], std::make_pair(0, std::string("/* first */")));
    // The text runs from the end of the previous token to the white space before the last line end.
    EXPECT_EQ(entries[1], std::make_pair(int(defvar + 5), std::string(" /* second */  ")));
    EXPECT_EQ(entries[2], std::make_pair(int(defvar + 10), std::string("\n/* last */")));
    // Without declarations the first stays -1.
    const RxlCompileResult plain = Compile("/* c */ waitf;", keep);
    EXPECT_EQ(LoadI16(&plain.comments[4]), -1);
}

TEST(RxlCompiler, ErrorsGiveTheirCodeAtTheirPosition)
{
    const struct
    {
        const char* text;
        int16_t code;
        uint32_t column; // on the last line
    } cases[] = {
        {"long x; y = 1;", -19, 9},
        {"long x; x = 'nobody';", -19, 13},
        {"long x; /* open", -20, 9},
        {"until (1);", -20, 9},
        {"endif;", -20, 1},
        {"long x; else x = 1;", -20, 9},
        {"case 1: waitf;", -20, 1},
        {"if (1) proc (p);", -20, 8},
        {"proc (abcdefgh);", -21, 7},
        {"proc (1a);", -21, 7},
        {"proc (p); proc (p);", -21, 17},
        {"proc (if);", -21, 7},
        {"long x, x;", -23, 9},
        {"long while;", -23, 6},
        {"long *p = 1;", -23, 9},
        {"objnum o = #1;", -23, 10},
        {"long x y;", -23, 8},
        {"long x; x = #10000;", -25, 13},
        {"long x; x = 1", -27, 14},
        {"long x)", -27, 7},
        {"end;", -28, 1},
        {"long x; x = $;", -28, 13},
        {"init;", -28, 1},
        {"long x; x = waitf;", -28, 18},
        {"long x; x = &sin (1);", -28, 20},
        {"long x; x = 1 sin 2;", -28, 15},
        {"long x; x = sin (me);", -30, 20},
        {"long x; x = limit (1);", -31, 21},
        {"long 5;", -32, 6},
        {"long x; x = #5.foo;", -32, 13},
        {"long x; x = \"abc", -33, 13},
        {"long x; x = \"ab\ncd\";", -33, 13},
        {"char s[2] = \"abc\";", -33, 18},
        {"char c = 'ab';", -33, 10},
        {"long x; x = sin 1;", -34, 17},
        {"ifx = 1;", -34, 3},
        {"long x; x = (1 + 2;", -35, 19},
        {"defvar (a;", -35, 10},
        {"long x; x = random (me);", -36, 23},
        {"long a[0];", -36, 8},
        {"long x; switch (x); case x: waitf;", -36, 26},
        {"long x; x = 1.5e;", -36, 13},
        {"kill (1);", -37, 8},
        {"long x; 5 = x;", -38, 11},
        {"printstr (1);", -39, 12},
        {"return;", -40, 1},
        {"return (1);", -40, 1},
        {"proc (p); return (1);", -27, 18}, // a procedure without a result returns none,
        {"long x; x[1] = 2;", -41, 10},
        {"long a[2]; a[1;", -42, 15},
        {"proc (p, 2);", -43, 10},
        {"proc (p, 0, 8);", -44, 13},
        {"long x; switch (x); case 1 x = 1;", -45, 28},
        {"long x; x = table (1) 5;", -46, 23},
        {"long a[2] = 5;", -46, 13},
        {"{ waitf;", -47, 9},
        {"long a[2] = {1, 2;", -47, 18},
        {"long a[2] = {1, 2, 3};", -47, 20},
        {"long x; x = alloc (4;", -47, 21},
    };
    for (const auto& c : cases)
    {
        const RxlCompileResult r = Compile(c.text);
        EXPECT_EQ(r.status, c.code) << c.text;
        EXPECT_EQ(r.column, c.column) << c.text;
    }
    const RxlCompileResult lines = Compile("long x;\r\nx = 1;\n\n  x = q;");
    EXPECT_EQ(lines.status, -19);
    EXPECT_EQ(lines.line, 4u);
    EXPECT_EQ(lines.column, 7u);
}

TEST(RxlCompiler, LimitsAreReportedNotOverrun)
{
    std::string many = "long ";
    for (int i = 0; i < 65; ++i)
        many += (i ? ", v" : "v") + std::to_string(i);
    EXPECT_EQ(Compile(many + ";").status, RxlCompileError::kLimit);

    std::string procedures;
    for (int i = 0; i < 65; ++i)
        procedures += "proc (z" + std::to_string(i) + "); return;";
    EXPECT_EQ(Compile(procedures).status, RxlCompileError::kLimit);

    std::string table = "long x; x = table (1) {0";
    for (int i = 0; i < 255; ++i)
        table += ", 1";
    EXPECT_EQ(Compile(table + "};").status, RxlCompileError::kLimit);

    std::string breaks = "while (1) {";
    for (int i = 0; i < 64; ++i)
        breaks += "break;";
    EXPECT_EQ(Compile(breaks + "}").status, RxlCompileError::kLimit);

    EXPECT_EQ(Compile("long x; x = " + std::string(70, '(') + "1" + std::string(70, ')') + ";").status,
              RxlCompileError::kLimit);
    std::string chain = "long x, y; x";
    for (int i = 0; i < 70; ++i)
        chain += i % 2 ? " = x" : " = y";
    EXPECT_EQ(Compile(chain + ";").status, RxlCompileError::kLimit);
    EXPECT_EQ(Compile(std::string(70, '{')).status, RxlCompileError::kLimit);

    std::string nested;
    for (int i = 0; i < 16; ++i)
        nested += "if (1) ";
    EXPECT_EQ(Compile(nested + "waitf;").status, RxlCompileError::kStructure);
    EXPECT_TRUE(Compile(nested.substr(7) + "waitf;").Ok());

    EXPECT_EQ(Compile("char big[32000] = {1}; char more[10] = {1};").status, RxlCompileError::kLimit);

    std::string large = "long x;";
    for (int i = 0; i < 6000; ++i)
        large += "x = 5;";
    const RxlCompileResult full = Compile(large);
    EXPECT_EQ(full.status, RxlCompileError::kCodeFull);
    EXPECT_LE(full.code.size(), RxlCompileLimits::kCodeBytes);
    EXPECT_EQ(Compile("x = alloc (40000);").status, RxlCompileError::kUnknownName);
    EXPECT_EQ(Compile("alloc (40000);").status, RxlCompileError::kCodeFull);
}

namespace
{

// A world whose object 0 holds a compiled procedure library and whose object 5 is named "Door" with a
// variable "open".
class LibraryWorld : public RxlSourceWorld
{
public:
    Bytes library;
    Bytes names = {2, 0, 16, 0, 1, 0, 4, 'o', 'p', 'e', 'n', 0, 0, 0, 0, 0};
    std::span<const uint8_t> ProcedureLibrary() const override { return library; }
    int32_t FindObject(std::string_view name) const override
    {
        return name == "door" || name == "Door" ? 5 : -1;
    }
    std::string ObjectName(uint16_t object) const override { return object == 5 ? "Door" : ""; }
    std::span<const uint8_t> VariableNames(uint16_t object) const override
    {
        return object == 5 ? std::span<const uint8_t>(names) : std::span<const uint8_t>();
    }
};

} // namespace

TEST(RxlCompiler, ProcedureCallsAndOtherObjectsVariables)
{
    LibraryWorld world;
    world.library = Compile("proc (seven, 1); return (7); proc (put, 0, 2); return;").code;
    RxlCompileOptions options;
    options.pWorld = &world;
    EXPECT_EQ(Compile("long x; x = seven;", options).code,
              Cat({Longs(1), {40, 142, 22, 0, 0, 0x01, 0, 66, 33, 0}}));
    EXPECT_EQ(Compile("put (1, 2);", options).code, (Bytes{41, 42, 22, 1, 0, 0x20, 0, 0, 0, 0}));
    EXPECT_EQ(Compile("put (1);", options).status, RxlCompileError::kComma);
    EXPECT_EQ(Compile("long x; x = 'door'.open;", options).code,
              Cat({Longs(1), {40, 142, 241, 4, 0, 239, 5, 0, 150, 113, 66, 33, 0}}));
    EXPECT_EQ(Compile("long x; x = #5.open;", options).code,
              Compile("long x; x = 'Door'.open;", options).code);
    EXPECT_EQ(Compile("long x; x = 'door';", options).code, Cat({Longs(1), {40, 142, 239, 5, 0, 66, 33, 0}}));
}

namespace
{

// A stand-in for the library's `var`: a reference to variable n of the area in use.
void TestVar(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(RxlTypes::kInteger);
    const EAddr area = rxl.Machine().variableArea;
    const uint8_t* count = rxl.CodeBytes(area - 3, 1);
    if (!area || !count || n < 0 || n >= *count)
    {
        rxl.Fail(RxlStatus::kBadVariable);
        return;
    }
    const uint8_t* d = rxl.CodeBytes(area + 3 * static_cast<uint32_t>(n), 3);
    const uint8_t descriptor = d[0];
    EAddr cell = area + static_cast<uint32_t>(LoadI16(d + 1));
    if (!(descriptor & 0x40))
        cell += 2;
    rxl.PushPointer(static_cast<int16_t>(descriptor | 0x60), cell);
}

class RxlCompiledRun : public ::testing::Test
{
protected:
    RxlCompiledRun() : world(arena), rxl(arena, world)
    {
        world.Add(0);
        world.Add(1);
        world.At(0).firstChild = 1;
        rxl.SetHandler(142, &TestVar);
    }

    // Compiles the text, runs it as object 1's main program and returns its status.
    int16_t Run(std::string_view text, const RxlCompileOptions& options = {})
    {
        const RxlCompileResult r = CompileBehaviour(Table(), text, options);
        EXPECT_TRUE(r.Ok()) << text << ": " << r.status;
        chunk = world.SetProgram(1, RxlPrograms::kMain, r.code);
        rxl.Machine().currentObject = 1;
        return rxl.RunProgram(chunk, 4);
    }
    // Variable n of the program's leading defvar, as a long.
    int32_t Var(int n)
    {
        const uint8_t* code = world.Bytes(chunk) + 4;
        return LoadI32(code + 4 + LoadU16(code + 4 + 3 * n + 1));
    }

    EngineArena arena{16ull * 1024 * 1024};
    RxlTestWorld world;
    RxlInterpreter rxl;
    EAddr chunk = kNullAddr;
};

} // namespace

TEST_F(RxlCompiledRun, ProgramsLeaveTheValuesTheirTextSays)
{
    const struct
    {
        const char* text;
        int32_t a;
    } cases[] = {
        {"long a; a = 3 * 5 / 2;", 6}, // 3 * (5 / 2): `/` binds tighter than `*`
        {"long a; a = (3 * 5) / 2;", 7},
        {"long a; a = 10 - 4 - 3;", 3},
        {"long a; a = 20 - 5 + 3;", 18},
        {"long a; a = 2 + 10 - 3;", 9},
        {"long a, b; a = b = 4; a = a + b;", 8},
        {"long a; a = 0x10 | 0b11;", 19},
        {"long a; a = -5; a = -a;", 5},
        {"long a = 7; a = a + 1;", 8},
        {"long a; repeat (5) a = a + 2;", 10},
        {"long a; while (a < 7) a = a + 1;", 7},
        {"long a = 3; do a = a - 1; until (a <= 0);", 0},
        {"long a; repeat (10) { a = a + 1; if (a == 4) break; }", 4},
        {"long a; while (1) { a = a + 1; if (a > 5) break; }", 6},
        {"long a, b = 2; switch (b); case 1: a = 10; case 2: a = 20; else a = 30;", 20},
        {"long a, b = 5; switch (b); case 1: a = 10; case 2: a = 20; else a = 30;", 30},
        {"long a, b = 1; switch (b); case 1: a = 10; case 2: a = 20;", 10},
        {"long a = 1; if (a == 2) a = 5; else { a = 6; a = a * 2; }", 12},
        {"long a, t[3] = {4, 5, 6}; a = t[0] + t[1] + t[2];", 15},
        {"long a; char s[4] = \"hi\"; a = s[1];", 'i'},
        {"long a, t[2]; t[1] = 9; a = t[1];", 9},
        {"long a; a = 5; ++a; ++a;", 7},
        {"long a; a = 5; a += 3; a -= 1;", 7},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Run(c.text), RxlStatus::kEnded) << c.text;
        EXPECT_EQ(Var(0), c.a) << c.text;
        EXPECT_EQ(rxl.Machine().returnDepth, 0) << c.text;
        EXPECT_EQ(rxl.Machine().valueDepth, 0) << c.text;
    }
}

TEST_F(RxlCompiledRun, ACompiledLibraryAnswersCalls)
{
    LibraryWorld names;
    names.library = Compile("proc (seven, 1); return (3 + 4); proc (nine, 1); return (9);").code;
    world.SetProgram(0, RxlPrograms::kMain, names.library);
    RxlCompileOptions options;
    options.pWorld = &names;
    ASSERT_EQ(Run("long a; a = nine - seven;", options), RxlStatus::kEnded);
    EXPECT_EQ(Var(0), 2);
}
