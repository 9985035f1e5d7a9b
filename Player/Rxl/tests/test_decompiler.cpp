// The decompiler: statements, blocks and braces, parentheses, literals, declarations, names and comments
// from the chunks, other objects' variables, line breaking, failures and the output bound; and round trips
// compile -> decompile -> compile over the example programs and over generated ones.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Engine/bytes.h"
#include "Rxl/compiler.h"
#include "Rxl/decompiler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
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

// Line ends are \r\n by default; plain \n keeps the expected texts short.
RxlDecompileOptions Lf()
{
    RxlDecompileOptions options;
    options.crlf = false;
    return options;
}

// The check is an EXPECT because the fatal ASSERT macros cannot be used in a function that returns
// a value. After a failure the caller still gets the text, so its own comparison may fail as well.
std::string Text(const Bytes& code, RxlDecompileOptions options = Lf())
{
    const RxlDecompileResult r = DecompileBehaviour(Table(), code, options);
    EXPECT_EQ(r.status, 0) << r.failure;
    return r.text;
}

// As in Text, a failed check does not stop the test; the code is returned whatever the status.
Bytes Code(std::string_view source)
{
    const RxlCompileResult r = CompileBehaviour(Table(), source);
    EXPECT_TRUE(r.Ok()) << source << ": " << r.status << " at " << r.line << ":" << r.column;
    return r.code;
}

// The text of a program's statements after its declaration line.
std::string Body(std::string_view source)
{
    // No name chunk is passed, so variables come out by their index: with "long a, b, c;" in
    // front, a is v00, b is v01 and c is v02.
    const std::string text = Text(Code(source));
    const size_t first = text.find('\n');
    return first == std::string::npos ? text : text.substr(first + 1);
}

// Compiles, decompiles with the chunks, compiles again; the two codes must agree.
::testing::AssertionResult RoundTrips(std::string_view source, const RxlSourceWorld* pWorld = nullptr)
{
    RxlCompileOptions keep;
    keep.keepComments = true;
    keep.keepNames = true;
    keep.pWorld = pWorld;
    const RxlCompileResult first = CompileBehaviour(Table(), source, keep);
    if (!first.Ok())
        return ::testing::AssertionFailure() << "does not compile (" << first.status << " at " << first.line
                                             << ":" << first.column << "):\n"
                                             << source;
    // These options keep the default \r\n line ends, so the compiler is also fed those.
    RxlDecompileOptions options;
    options.comments = first.comments;
    options.names = first.names;
    options.pWorld = pWorld;
    options.otherVariablesByName = true;
    const RxlDecompileResult text = DecompileBehaviour(Table(), first.code, options);
    if (text.status != 0)
        return ::testing::AssertionFailure() << "does not decompile: " << text.failure;
    // The same options are used again, including the world, without which names of objects and
    // procedures in the text could not be resolved.
    const RxlCompileResult second = CompileBehaviour(Table(), text.text, keep);
    if (!second.Ok())
        return ::testing::AssertionFailure() << "the text does not compile (" << second.status << " at "
                                             << second.line << ":" << second.column << "):\n"
                                             << text.text << "\nfrom:\n"
                                             << source;
    if (second.code != first.code)
        return ::testing::AssertionFailure() << "the code differs:\n" << text.text << "\nfrom:\n" << source;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(RxlDecompiler, StatementsAndBlocks)
{
    // Code that holds nothing but its end and code with no bytes at all both give an empty text
    // and a status of 0.
    EXPECT_EQ(Text({0}), "");
    EXPECT_EQ(Text({}), "");
    const struct
    {
        const char* source;
        const char* text;
    } cases[] = {
        {"if (a) b = 1;", "if (v00)\n  v01=1;\n"},
        {"if (a) { b = 1; c = 2; }", "if (v00)\n{\n  v01=1;\n  v02=2;\n}\n"},
        {"if (a) b = 1; else c = 2;", "if (v00)\n  v01=1;\nelse\n  v02=2;\n"},
        // An inner if without else keeps its braces where an else follows, so that it does not take it.
        {"if (a) { if (b) c = 1; } else c = 2;", "if (v00)\n{\n  if (v01)\n    v02=1;\n}\nelse\n  v02=2;\n"},
        {"if (a) { while (b) if (c) a = 1; } else c = 2;",
         "if (v00)\n{\n  while (v01)\n    if (v02)\n      v00=1;\n}\nelse\n  v02=2;\n"},
        {"while (a < 3) { a = a + 1; }", "while (v00<3)\n  v00=v00+1;\n"},
        {"do { a = 1; b = 2; } until (a);", "do\n{\n  v00=1;\n  v01=2;\n}\nuntil (v00);\n"},
        {"do {} until (a);", "do\n{\n}\nuntil (v00);\n"},
        {"repeat (3) if (a) break;", "repeat (3)\n  if (v00)\n    break;\n"},
        {"switch (a); case 1: b = 1; case -2: { b = 2; c = 3; } else b = 0;",
         "switch (v00);\ncase 1:\n  v01=1;\ncase -2:\n{\n  v01=2;\n  v02=3;\n}\nelse\n  v01=0;\n"},
        {"waitf; lock; resume (2, 1);", "waitf;\nlock;\nresume (2, 1);\n"},
        {"a;", "v00;\n"},
        {"&a;", "&v00;\n"},
    };
    // The declaration put in front fixes the variable numbers for every row, and Body takes its
    // line off again.
    for (const auto& c : cases)
        EXPECT_EQ(Body("long a, b, c; " + std::string(c.source)), c.text) << c.source;
    RxlDecompileOptions crlf;
    EXPECT_EQ(Text(Code("waitf; stopf;"), crlf), "waitf;\r\nstopf;\r\n");
}

TEST(RxlDecompiler, ParenthesesWhereTheCompilerWouldGroupOtherwise)
{
    // The rows with * and / show that the two do not group from the left together: a * b / c
    // prints bare while (a * b) / c keeps its parentheses, so the bare form means a * (b / c). The
    // space before a prefix sign keeps it apart from the sign in front of it, as in "- -5".
    const struct
    {
        const char* source;
        const char* text;
    } cases[] = {
        {"a = a - (b - c);", "v00=v00-(v01-v02);\n"},
        {"a = (a - b) - c;", "v00=v00-v01-v02;\n"},
        // The compiler groups equal precedence from the left, so a right operand keeps its parentheses.
        {"a = a + (b + c);", "v00=v00+(v01+v02);\n"},
        {"a = a + b + c;", "v00=v00+v01+v02;\n"},
        {"a = a * b / c;", "v00=v00*v01/v02;\n"},
        {"a = (a * b) / c;", "v00=(v00*v01)/v02;\n"},
        {"a = (a + b) * c;", "v00=(v00+v01)*v02;\n"},
        {"a = b = c;", "v00=v01=v02;\n"},
        {"a = b & c | a && b;", "v00=v01 & v02 | v00 && v01;\n"},
        {"a = -(a + b);", "v00= -(v00+v01);\n"},
        {"a = - -5 - -a;", "v00= - -5- -v00;\n"},
        {"a = !a == ~b;", "v00= !v00== ~v01;\n"},
        {"a = limit (a + 1, 0, b * 2);", "v00=limit (v00+1, 0, v01*2);\n"},
        {"a = a btst 3;", "v00=btst (v00, 3);\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Body("long a, b, c; " + std::string(c.source)), c.text) << c.source;
        // The text alone could be wrong in the same way as the expectation; compiling it again
        // proves that it still groups as the source did.
        EXPECT_TRUE(RoundTrips("long a, b, c; " + std::string(c.source)));
    }
}

TEST(RxlDecompiler, LiteralsInTheirForms)
{
    // Four decimals are the form of a fixed value and six that of a float, as the declarations
    // test below shows with 1.5000 and 2.000000. So 40000.0 and 0.000001 have become floats, and
    // very small or large ones get an exponent of three digits.
    const struct
    {
        const char* source;
        const char* text;
    } cases[] = {
        {"0x10", "0x10"},
        {"0xFFFFFFF0", "0xFFFFFFF0"},
        {"0b101", "0b101"},
        {"-300000", " -300000"},
        {"1.5", "1.5000"},
        {"-0.25", " -0.2500"},
        {"40000.0", "40000.000000"},
        {"0.000001", "1.000000e-006"},
        {"123456789.0", "1.234568e+008"},
        {"#12", "#12"},
        {"\"a\\tb\\\"c\\\\\\x01\\0\"", "\"a\\tb\\\"c\\\\\\x01\\0\""},
        {"table (1) {#1, #22}", "table (1) {#1, #22}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body("long a; a = " + std::string(c.source) + ";"), "v00=" + std::string(c.text) + ";\n")
            << c.source;
    // A float literal of zero, written by hand.
    RxlAssembler zero;
    // The drop makes a statement of the value and leaves no word of its own in the text.
    zero.Float(0.0f).Op("drop").Op("end");
    EXPECT_EQ(Text(zero.Code()), "0.000000;\n");
}

TEST(RxlDecompiler, DeclarationsWithTheirTypesNamesAndValues)
{
    // Numbers run on across the types in the order of declaration, from v00 to v15, and an array
    // takes one number whatever its size. Characters come back as numbers: 'A' is 65, and "hi" in
    // s[3] becomes 104, 105 and the closing 0.
    EXPECT_EQ(
        Text(Code("char c = 'A', s[3] = \"hi\", *p; short t = -2; angle w = 16384; long l; fixed f = 1.5;"
                  "float g = 2; objnum o; unsigned char u = 200; unsigned short us[2]; unsigned angle ua;"
                  "unsigned long ul; unsigned fixed uf; unsigned float ug; unsigned objnum uo;")),
        "char   v00 = 65, v01[3] = {104, 105, 0}, *v02;\n"
        "short  v03 = -2;\n"
        "angle  v04 = 16384;\n"
        "long   v05;\n"
        "fixed  v06 = 1.5000;\n"
        "float  v07 = 2.000000;\n"
        "objnum v08;\n"
        "unsigned char    v09 = 200;\n"
        "unsigned short   v10[2];\n"
        "unsigned angle  v11;\n"
        "unsigned long   v12;\n"
        "unsigned fixed  v13;\n"
        "unsigned float  v14;\n"
        "unsigned objnum v15;\n");
    // With the name chunk the names come back; defvar's counted variables are v1, v2, ... after their index.
    RxlCompileOptions keep;
    keep.keepNames = true;
    // The count of 2 adds two variables after the named one, so the declaration lists three, and
    // the last two can be used in the source without being declared.
    const RxlCompileResult r = CompileBehaviour(Table(), "defvar (speed, 2); speed = v2 + v3;", keep);
    ASSERT_TRUE(r.Ok());
    RxlDecompileOptions options = Lf();
    options.names = r.names;
    EXPECT_EQ(Text(r.code, options), "long   speed, v2, v3;\nspeed=v2+v3;\n");
}

TEST(RxlDecompiler, CommentsComeBackBesideTheirStatements)
{
    RxlCompileOptions keep;
    keep.keepComments = true;
    // The comment behind a = 1; stands on the same line in the source but comes back on a line of
    // its own, so positions within a line are not kept.
    const RxlCompileResult r = CompileBehaviour(
        Table(), "/* head */ long a;\n/* set */\na = 1; /* after */\nwaitf;\n/* tail */", keep);
    ASSERT_TRUE(r.Ok());
    RxlDecompileOptions options = Lf();
    options.comments = r.comments;
    EXPECT_EQ(Text(r.code, options),
              "/* head */\nlong   v00;\n/* set */\nv00=1;\n/* after */\nwaitf;\n/* tail */\n");
    // A stored text that is no comment is wrapped into one, with any closing mark inside it broken.
    const Bytes chunk = {3, 0, 16, 0, 0, 0, 'x', ' ', '*', '/', ' ', 'y', 0, 0xFF, 0x7F, 0};
    // Left whole, the inner mark would close the comment early, and the rest of the stored text
    // would be read as program.
    options.comments = chunk;
    EXPECT_EQ(Text(Code("waitf;"), options), "/*x * / y*/\nwaitf;\n");
}

namespace
{

// A world with a library of two procedures and object 5, "Door", whose variable 4 is "open".
class DoorWorld : public RxlSourceWorld
{
public:
    // Compiling the library here needs no world, because neither procedure refers to anything
    // outside itself.
    Bytes library = Code("proc (seven, 1); return (7); proc (put, 0, 2); return;");
    Bytes names = {2, 0, 16, 0, 1, 0, 4, 'o', 'p', 'e', 'n', 0, 0, 0, 0, 0};
    // The span points into the member, so it is valid only while this object lives and its vector
    // is unchanged.
    std::span<const uint8_t> ProcedureLibrary() const override { return library; }
    int32_t FindObject(std::string_view name) const override { return name == "Door" ? 5 : -1; }
    std::string ObjectName(uint16_t object) const override { return object == 5 ? "Door" : ""; }
    std::span<const uint8_t> VariableNames(uint16_t object) const override
    {
        // Both branches are spelled out as spans so that an object without names gives an empty
        // one.
        return object == 5 ? std::span<const uint8_t>(names) : std::span<const uint8_t>();
    }
    // The id is put into the text, so a test can tell which message was asked for.
    std::string SystemMessage(int id) const override { return "message " + std::to_string(id); }
};

} // namespace

TEST(RxlDecompiler, ObjectsProceduresAndOtherObjectsVariables)
{
    DoorWorld world;
    RxlCompileOptions compile;
    // The compiler needs the world to turn 'Door', .open, put and seven into numbers.
    compile.pWorld = &world;
    const RxlCompileResult r =
        CompileBehaviour(Table(), "long a; a = #5 == 'Door'; a = #5.open; put (seven, 2);", compile);
    ASSERT_TRUE(r.Ok()) << r.status;
    RxlDecompileOptions options = Lf();
    options.pWorld = &world;
    // The source wrote the object once as #5 and once as 'Door', yet both print alike: the code
    // does not keep which form was used. With default options the other object's variable is a
    // gvar call with its index.
    EXPECT_EQ(Text(r.code, options),
              "long   v00;\nv00='Door'=='Door';\nv00=gvar (4, 'Door');\nput (seven, 2);\n");
    options.otherVariablesByName = true;
    EXPECT_EQ(Text(r.code, options), "long   v00;\nv00='Door'=='Door';\nv00='Door'.open;\nput (seven, 2);\n");
    // This switches every object back to its number, while the variable's name stays because the
    // option before it is still set.
    options.showObjectNumbers = true;
    EXPECT_EQ(Text(r.code, options), "long   v00;\nv00=#5==#5;\nv00=#5.open;\nput (seven, 2);\n");
    EXPECT_TRUE(RoundTrips("long a; a = #5.open; a = 'Door'.open + 1; put (seven, 2);", &world));
    // A call of a procedure the library lacks prints system message 430.
    const DoorWorld empty;
    RxlDecompileOptions none = Lf();
    // Without a world there is no message to fetch, so a fixed word stands in for the call.
    // Neither case is a failure, as Text expects a status of 0.
    EXPECT_EQ(Text({22, 3, 0, 0x00, 0, 0}, none), "noproc;\n");
    none.pWorld = &empty;
    EXPECT_EQ(Text({22, 3, 0, 0x00, 0, 0}, none), "message 430;\n");
}

TEST(RxlDecompiler, UnknownCodeFailsWithMessage429)
{
    const DoorWorld world;
    RxlDecompileOptions options = Lf();
    options.pWorld = &world;
    for (const Bytes& code : {Bytes{25, 0},         // no record
                              Bytes{255, 7, 0},     // an add-in slot without a function
                              Bytes{254, 0x40, 0},  // opcode 832
                              Bytes{19, 9, 0, 'a'}, // cut off
                              Bytes{240}})
    {
        const RxlDecompileResult r = DecompileBehaviour(Table(), code, options);
        // A failure gives no partial text: the reason is in `failure` and `text` is empty.
        EXPECT_EQ(r.status, -1) << int(code[0]);
        EXPECT_EQ(r.failure, "message 429");
        EXPECT_EQ(r.text, "");
    }
    // A registered add-in function prints by its name.
    RxlKeywordTable table;
    RxlKeyword record;
    std::memcpy(record.name.data(), "beep", 4);
    record.id = 1031;
    ASSERT_EQ(table.RegisterAppKeyword(record), 1031);
    const RxlDecompileResult added = DecompileBehaviour(table, Bytes{255, 7, 0}, Lf());
    EXPECT_EQ(added.text, "beep;\n");
}

TEST(RxlDecompiler, LinesBreakAt64Characters)
{
    // The string literal alone runs to 191 characters, so it has to be split several times. The
    // escape between the two runs checks that a break never falls inside one.
    const std::string source =
        "long alpha, beta, gamma; alpha = limit (alpha + beta * gamma - 1000000, beta - "
        "gamma + alpha, gamma * 3 + beta * 5 - alpha * 7) + abs (beta - gamma);"
        "printstr (\"" +
        std::string(150, 'x') + "\\x07" + std::string(40, 'y') + "\");";
    RxlCompileOptions keep;
    // The real names make the expression longer than v00 and its like would, so it needs breaks of
    // its own.
    keep.keepNames = true;
    const RxlCompileResult r = CompileBehaviour(Table(), source, keep);
    ASSERT_TRUE(r.Ok());
    RxlDecompileOptions options = Lf();
    options.names = r.names;
    const std::string text = Text(r.code, options);
    std::istringstream lines(text);
    int count = 0;
    bool continued = false;
    for (std::string line; std::getline(lines, line); ++count)
    {
        // Since getline removes the \n and no \r is written, the size is that of the visible line.
        EXPECT_LE(line.size(), 64u) << line;
        // The source has no blocks, so an indent of four spaces can only come from a continued
        // line.
        if (line.rfind("    ", 0) == 0)
            continued = true;
    }
    EXPECT_GT(count, 5);
    EXPECT_TRUE(continued);
    // A split literal is closed at the end of one line and opened again on the next. The round
    // trip at the end shows that the compiler joins the pieces.
    EXPECT_NE(text.find("\"\n    \""), std::string::npos); // a split string literal
    EXPECT_NE(text.find("\\x07"), std::string::npos);      // escapes stay whole
    EXPECT_TRUE(RoundTrips(source));
}

TEST(RxlDecompiler, ErrorMarkAndOutputBound)
{
    RxlDecompileOptions options = Lf();
    const Bytes code = Code("long a; a = 1; a = 2; a = 3;");
    // The mark, a byte 0x0F, goes before the whole statement that contains the offset, not at the
    // exact place within it.
    options.errorOffset = static_cast<int32_t>(code.size() - 3); // inside the last statement
    EXPECT_EQ(Text(code, options), "long   v00;\nv00=1;\nv00=2;\n\x0Fv00=3;\n");
    options.errorOffset = -1;
    // The full text takes 33 characters: 12 for the declaration line and 7 for each assignment. A
    // text that does not fit is a failure with nothing returned, not a text cut at 20.
    options.capacity = 20;
    const RxlDecompileResult r = DecompileBehaviour(Table(), code, options);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.text, "");
}

TEST(RxlDecompiler, HandMadeCodeNeverRunsOutOfItsBounds)
{
    // Operands and blocks the code never gives, stray closing words, deep nesting: text or a failure.
    const Bytes cases[] = {
        {48, 0},                        // + without operands
        {3, 7, 0xFF, 0xFF, 9, 0, 0, 0}, // closing words without their constructs
        {1, 0, 0},                      // if without a condition or an end
        {12, 0, 0, 13, 0, 0, 1, 0, 0, 0},
        {15, 2, 1, 0, 0x40},                // defvar cut short
        {15, 1, 2, 0, 0x20, 0xFF, 0x7F, 0}, // an array whose count lies outside
        {16, 0, 3, 0, 9, 1, 2, 0},
    };
    for (const Bytes& code : cases)
    {
        const RxlDecompileResult r = DecompileBehaviour(Table(), code, Lf());
        EXPECT_TRUE(r.status == 0 || r.status == -1);
    }
    Bytes deep;
    for (int i = 0; i < 5000; ++i)
        deep.insert(deep.end(), {41, 1, 0, 0});
    EXPECT_EQ(DecompileBehaviour(Table(), deep, Lf()).status, -1);
    // Here the depth lies within a single expression, which grows by one addition each round.
    Bytes chain = {41};
    for (int i = 0; i < 5000; ++i)
        chain.insert(chain.end(), {41, 48});
    EXPECT_EQ(DecompileBehaviour(Table(), chain, Lf()).status, -1);
}

TEST(RxlDecompiler, ExampleProgramsRoundTrip)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(RXL_EXAMPLES))
    {
        if (entry.path().extension() != ".rxl")
            continue;
        // Binary mode hands the compiler the file's own line ends.
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(RoundTrips(source)) << entry.path();
        ++files;
    }
    // Without a lower bound, an empty directory would let the loop pass with nothing checked.
    EXPECT_GE(files, 7);
    // And the tool agrees.
    const std::string command = std::string(RXLC_PATH) + " roundtrip " + RXL_EXAMPLES + "/*.rxl > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

namespace
{

// Programs made of random expressions and statement nests over long a, b, c, d and long t[4].
class Generator
{
public:
    explicit Generator(uint32_t seed) : m_random(seed) {}

    std::string Program()
    {
        std::string text = "long a, b, c, d, t[4];\n";
        const int n = Pick(1, 4);
        // The top level counts as depth 0 and lies outside any loop, which decides what Statement
        // may choose.
        for (int i = 0; i < n; ++i)
            text += Statement(0, false);
        return text;
    }

private:
    // Both ends are included. The engine's sequence is fixed by the standard but the
    // distribution's is not, so one seed can give different programs with another library.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    std::string Variable()
    {
        static const char* kNames[] = {"a", "b", "c", "d"};
        // One variable in six is an array element. Its index starts again at depth 1 whatever the
        // caller's depth, and it may lie outside t's four elements, which does not matter as the
        // programs are compiled and never run.
        if (Pick(0, 5) == 0)
            return "t[" + Expression(1) + "]";
        return kNames[Pick(0, 3)];
    }

    std::string Literal()
    {
        switch (Pick(0, 8))
        {
        case 0:
            return std::to_string(Pick(-3, 3));
        case 1:
            return std::to_string(Pick(-200000, 200000));
        // The distribution's default range is 0 up to the largest 32-bit value, so this case adds
        // large positive numbers.
        case 2:
            return std::to_string(std::uniform_int_distribution<int32_t>()(m_random));
        case 3:
        {
            char buffer[16];
            // The largest value, 1 << 30, prints as 0x40000000; its ten characters and the closing
            // zero fit the buffer.
            std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(Pick(0, 1 << 30)));
            return buffer;
        }
        case 4:
            return "0b" + std::string(1, '1') + std::string(static_cast<size_t>(Pick(0, 12)), '0');
        case 5:
            // The part after the point has no leading zeros, so a pick of 5 gives .5 and not
            // .0005. This case has up to four decimals and the next one five or six.
            return std::to_string(Pick(0, 3000)) + "." + std::to_string(Pick(0, 9999));
        case 6:
            return std::to_string(Pick(0, 999)) + "." + std::to_string(Pick(10000, 999999));
        case 7:
            return "#" + std::to_string(Pick(0, 9999));
        default:
            return "-" + std::to_string(Pick(0, 50000));
        }
    }

    std::string Expression(int depth)
    {
        // The picks below name the last index of these lists outright, 19 here and 2 for the
        // prefixes, so a change to either list must change its pick too.
        static const char* kBinary[] = {"+",  "-",  "*",  "/", "%", "<<", ">>", "<",  ">",  "<=",
                                        ">=", "==", "!=", "&", "|", "^",  "&&", "||", "^^", "btst"};
        static const char* kPrefix[] = {"-", "!", "~"};
        // Beyond depth 3 only literals and variables are left, which ends the nesting. Otherwise 5
        // and 6 both fall to the default, so a binary operator comes up twice as often as any
        // other kind.
        const int kind = depth > 3 ? Pick(0, 1) : Pick(0, 6);
        switch (kind)
        {
        case 0:
        {
            std::string l = Literal();
            // object numbers only where any type is taken
            return l[0] == '#' ? "(" + l + "==" + Variable() + ")" : l;
        }
        case 1:
            return Variable();
        case 2:
            // The space matters before a negative literal: "-" followed by "-5" would otherwise
            // read as the decrement sign.
            return kPrefix[Pick(0, 2)] + std::string(" ") + Expression(depth + 1);
        case 3:
            return "(" + Expression(depth + 1) + ")";
        case 4:
            return "abs (" + Expression(depth + 1) + ")";
        default:
            return Expression(depth + 1) + " " + kBinary[Pick(0, 19)] + " " + Expression(depth + 1);
        }
    }

    std::string Statement(int depth, bool inLoop)
    {
        // Beyond depth 3 only assignments remain, so statement nesting ends there.
        const int kind = depth > 3 ? Pick(0, 2) : Pick(0, 11);
        switch (kind)
        {
        case 0:
        case 1:
            return Variable() + " = " + Expression(0) + ";\n";
        case 2:
        {
            static const char* kAssign[] = {"+=", "-=", "&=", "|=", "^="};
            return Variable() + " " + kAssign[Pick(0, 4)] + " " + Expression(0) + ";\n";
        }
        case 3:
            return (Pick(0, 1) ? "++" : "--") + Variable() + ";\n";
        case 4:
            // The first branch may itself be an if without else, in which case the compiler gives
            // the else to the inner one. That is no problem, because only the codes of the two
            // compilations are compared.
            return "if (" + Expression(0) + ") " + Statement(depth + 1, inLoop) +
                   (Pick(0, 1) ? "else " + Statement(depth + 1, inLoop) : "");
        case 5:
            // Loops pass true for their bodies, while if, switch and plain blocks hand on what
            // they were given, so a break appears only where some loop surrounds it.
            return "while (" + Expression(0) + ") " + Statement(depth + 1, true);
        case 6:
        {
            // A do opens a loop that the statements after it belong to: inside another statement it needs
            // braces of its own.
            const std::string loop = "do " + Statement(depth + 1, true) + "until (" + Expression(0) + ");\n";
            return depth > 0 ? "{\n" + loop + "}\n" : loop;
        }
        case 7:
            return "repeat (" + Expression(0) + ") " + Statement(depth + 1, true);
        case 8:
        {
            std::string s = "switch (" + Expression(0) + ");\n";
            const int cases = Pick(1, 3);
            for (int i = 0; i < cases; ++i)
                s += "case " + std::to_string(Pick(-5, 5)) + ": " + Statement(depth + 1, inLoop);
            if (Pick(0, 1))
                s += "else " + Statement(depth + 1, inLoop);
            // Its cases are statements of their own: inside another statement the switch needs braces.
            return depth > 0 ? "{\n" + s + "}\n" : s;
        }
        case 9:
        {
            std::string s = "{\n";
            // Zero statements are allowed, which brings empty blocks into the test.
            const int n = Pick(0, 3);
            for (int i = 0; i < n; ++i)
                s += Statement(depth + 1, inLoop);
            return s + "}\n";
        }
        case 10:
            // A break outside a loop is replaced by waitf, so that the generated source still
            // compiles.
            return inLoop ? "break;\n" : "waitf;\n";
        default:
        {
            std::string s = "printstr (\"";
            const int n = Pick(0, 90);
            for (int i = 0; i < n; ++i)
            {
                // Of the 41 values, 0 to 25 give a letter, 26 to 29 a space, 30 to 32 a newline
                // escape, 33 to 35 an escaped quote and 36 to 40 \x07. With up to 90 pieces the
                // literal often outgrows a line, so splits fall near escapes.
                const int c = Pick(0, 40);
                s += c < 26   ? std::string(1, static_cast<char>('a' + c))
                     : c < 30 ? " "
                     : c < 33 ? "\\n"
                     : c < 36 ? "\\\""
                              : "\\x07";
            }
            return s + "\");\n";
        }
        }
    }

    std::mt19937 m_random;
};

} // namespace

TEST(RxlDecompiler, GeneratedProgramsRoundTrip)
{
    // The fixed seed makes a failure repeatable with the same build, so the reported program
    // number can be found again.
    Generator generator(20261229);
    int failures = 0;
    for (int i = 0; i < 10000 && failures < 5; ++i)
    {
        const std::string source = generator.Program();
        const ::testing::AssertionResult result = RoundTrips(source);
        if (!result)
        {
            ++failures;
            ADD_FAILURE() << "program " << i << ": " << result.message();
        }
    }
}
