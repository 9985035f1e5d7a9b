// Statements from source to words: the jumps of if, the conditional, while, for and do, constant conditions,
// switch tables in the static data, break and continue with the destruction code of the blocks they leave,
// returns; and the messages of statements and of the flow check.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "support/nivrel.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Every program is compiled by nivrel hxl, with the run-time library loaded, and dumped.
class StatementTest : public CompilerTest
{
protected:
    // Nivrel returns both streams and the exit status, so one helper serves the tests that read
    // the dump on strOut and the one that reads the messages on strErr. The path is quoted because
    // it becomes one argument of a command line.
    SvxRun Dump(const std::string& strSource)
    {
        return Nivrel("hxl --dump " + Quote(m_folder.Write("statements.hxl", strSource)));
    }

    // GoogleTest builds a new fixture object for each test, so each test writes into its own
    // folder object.
    CvxTempFolder m_folder;
};

// The code of the public function of that name, its offsets counted from its header: the dump's lines from
// its header to the next function or the static data.
std::string Code(const std::string& strDump, const std::string& strName)
{
    // Works in two passes: the first finds the offset of the function's header in the list of
    // public functions, the second copies the code lines from that offset on. Two are needed
    // because code lines carry offsets and not names, and because the list comes after the code.
    std::istringstream lines(strDump);
    // -1 stands for a name that is not in the list. The second loop then ends before it handles a
    // line and the result is an empty string, which shows up as a mismatch in the caller's
    // comparison.
    int32_t iStart = -1;
    // The space after the name is part of the match, so that looking for f1 does not stop at the
    // entry of f10. rfind with position 0 tests for a prefix, and the offset is the last word of
    // the line.
    for (std::string strLine; std::getline(lines, strLine);)
        if (strLine.rfind("public " + strName + " ", 0) == 0)
            iStart = std::stoi(strLine.substr(strLine.rfind(' ') + 1));
    std::string strCode;
    bool fInside = false;
    // The first pass leaves the stream at its end with its fail state set. Assigning a new stream
    // resets both the position and the state; without it the second loop would read nothing.
    lines = std::istringstream(strDump);
    for (std::string strLine; std::getline(lines, strLine) && iStart >= 0;)
    {
        const size_t iSpace = strLine.find(' ');
        // A line that does not start with a number and a space is not an instruction. Before the
        // function it is skipped, inside it ends the copy. The "data" line thus ends the last
        // function before the rows of hex bytes, which may start with digits, could be read as
        // offsets.
        if (iSpace == std::string::npos || strLine[0] < '0' || strLine[0] > '9')
        {
            if (fInside)
                break;
            continue;
        }
        const int32_t iOffset = std::stoi(strLine.substr(0, iSpace));
        // The compared length of 10 is that of " function " with both spaces. The test for the
        // next header comes before fInside is set below, so the function's own header does not end
        // the copy at once.
        const bool fHeader = strLine.compare(iSpace, 10, " function ") == 0;
        if (fHeader && fInside)
            break;
        // Once set, fInside stays set until a break, so the lines after the header are copied
        // whatever their offsets.
        fInside = fInside || iOffset == iStart;
        // Only the offset at the start of the line is rebased: with a header at 40, "43 push_I 6"
        // becomes "3 push_I 6". Operands stay as printed. Jump distances are relative, so they
        // read the same wherever the function lies, but a switch's operand is a position in the
        // static data and depends on what else the program puts there.
        if (fInside)
            strCode += std::to_string(iOffset - iStart) + strLine.substr(iSpace) + "\n";
    }
    return strCode;
}

// One case of generated code, compared as a whole: an extra, missing or moved instruction fails
// it.
struct SvxWords
{
    const char* pszWhat;
    // A definition of the public function "f", renamed for its place in the program of all the cases.
    const char* pszSource;
    // In the form that Code returns, each line ending in a newline. A jump counts from the word
    // after its own two words: in the first case jz 5 at 8 goes to 10 + 5 = 15, the return, and
    // jmp -12 at 13 goes to 15 - 12 = 3, the start of the condition.
    const char* pszCode;
};

// The source with its function "f" named after the case.
std::string Named(const char* pszSource, size_t iCase)
{
    // Numbering the functions lets all cases share one program without clashing names, and the
    // tests rebuild the same name from the index to find the code again.
    std::string str = pszSource;
    // The leading space and the parenthesis keep the match off other words that contain an f. For
    // case 4, "public void f(int n)" becomes "public void f4(int n)". Only the first match is
    // replaced, so a case that called itself would still call f.
    const size_t iAt = str.find(" f(");
    return iAt == std::string::npos ? str : str.replace(iAt, 3, " f" + std::to_string(iCase) + "(");
}

// The function's header takes words 0 to 2, so each statement starts at 3.
const SvxWords kShapes[] = {
    {"a while loop of 12 words: a 5-word condition, jz 5 at 5, a 3-word body, jmp -12 at 10",
     "public void f(int n) { while (n > 0) 7; }",
     "0 function 8 0\n3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 push_0\n7 operator>@(i,i)i\n8 jz 5\n"
     "10 push_I 7\n12 drop_I\n13 jmp -12\n15 return_v 4\n"},
    {"an if with both statements jumps over each", "public int f(int n) { if (n) return 1; else return 2; }",
     "0 function 4 0\n3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 jz 6\n8 push_1\n9 return 4 4\n"
     "12 jmp 5\n14 push_I 2\n16 return 4 4\n"},
    {"an empty statement and no else drop the condition", "public void f(int n) { if (n) ; }",
     "0 function 4 0\n3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 drop 4\n8 return_v 4\n"},
    {"an empty statement and an else jump over the else when not 0",
     "public void f(int n) { if (n) ; else 7; }",
     "0 function 4 0\n3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 jnz 3\n8 push_I 7\n10 drop_I\n"
     "11 return_v 4\n"},
    {"an if on 0 leaves its else, on 1 its statement, on 0 without else nothing",
     "public void f() { if (0) 5; else 6; if (1) 7; else 8; if (0) 9; }",
     "0 function 4 0\n3 push_I 6\n5 drop_I\n6 push_I 7\n8 drop_I\n9 return_v 0\n"},
    {"a while on 0 leaves nothing, a do on 0 its body once without a jump",
     "public void f() { while (0) 5; do 6; while (0); }",
     "0 function 4 0\n3 push_I 6\n5 drop_I\n6 return_v 0\n"},
    {"a for without a condition writes its body, its step and one jump back",
     "public void f() { int i; for (;; i++) 7; }",
     "0 function 8 4\n3 push_I 7\n5 drop_I\n6 autovar 0\n8 operator++@(&i)i\n9 drop_I\n10 jmp -9\n"
     "12 return_v 0\n"},
    {"a do on 0 that a break leaves stays a loop, so that the break has its target",
     "public void f(int n) { do { if (n) break; 7; } while (0); }",
     "0 function 4 0\n3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 jz 2\n8 jmp 6\n10 push_I 7\n"
     "12 drop_I\n13 push_0\n14 jnz -13\n16 return_v 4\n"},
    {"a do loop tests after its body and jumps back when not 0", "public void f(int n) { do 7; while (n); }",
     "0 function 4 0\n3 push_I 7\n5 drop_I\n6 argument -24\n8 reinterpret_cast<I>@(&I)i\n9 jnz -8\n"
     "11 return_v 4\n"},
    {"the conditional's jumps", "public int f(int n) { return n ? 1 : 2; }",
     "0 function 4 0\n3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 jz 3\n8 push_1\n9 jmp 2\n11 push_I 2\n"
     "13 return 4 4\n"},
    {"continue in a switch in a while goes to the loop's continue target",
     "public void f(int n) { while (n) { switch (n) { case 1: continue; } } }",
     "0 function 4 0\n3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 jz 9\n8 argument -24\n"
     "10 reinterpret_cast<I>@(&I)i\n11 switch_array 4\n13 jmp 0\n15 jmp -14\n17 return_v 4\n"},
    {"break in nested blocks destroys each block's variables, innermost first, before its jump",
     "public void f(int n) { while (n) { string s; { string t; if (n) break; } } }",
     "0 function 12 8\n3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 jz 27\n8 autovar 0\n"
     "10 @construct@(&S)v\n11 autovar 4\n13 @construct@(&S)v\n14 argument -24\n16 reinterpret_cast<I>@(&I)i\n"
     "17 jz 8\n19 autovar 4\n21 @destroy@(&#)v\n22 autovar 0\n24 @destroy@(&#)v\n25 jmp 8\n27 autovar 4\n"
     "29 @destroy@(&#)v\n30 autovar 0\n32 @destroy@(&#)v\n33 jmp -32\n35 return_v 4\n"},
    {"a return destroys the variables of every block it leaves; a block that cannot end destroys nothing "
     "more",
     "public string f() { string s; { string t; return s; } }",
     "0 function 12 8\n3 autovar 0\n5 @construct@(&S)v\n6 autovar 4\n8 @construct@(&S)v\n9 autovar 0\n"
     "11 reinterpret_cast<S>@(&S)s\n12 autovar 4\n14 @destroy@(&#)v\n15 autovar 0\n17 @destroy@(&#)v\n"
     "18 return 0 4\n"},
    {"a switch with an empty body writes its value and drops it", "public void f() { switch (2) { } }",
     "0 function 4 0\n3 push_I 2\n5 drop 4\n7 return_v 0\n"},
};

TEST_F(StatementTest, StatementsWriteTheirShapesOfJumps)
{
    // All cases are compiled together, so a single source that fails to compile can disturb the
    // results of the others; the status check below prints the compiler's messages for that.
    std::string strProgram;
    for (size_t i = 0; i < std::size(kShapes); ++i)
        strProgram += Named(kShapes[i].pszSource, i) + "\n";
    const SvxRun run = Dump(strProgram);
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    for (size_t i = 0; i < std::size(kShapes); ++i)
        EXPECT_EQ(Code(run.strOut, "f" + std::to_string(i)), kShapes[i].pszCode) << kShapes[i].pszWhat;
}

// The instruction and its table are checked apart, since the code holds just the table's byte
// offset and the jumps themselves lie in the static data.
struct SvxSwitch
{
    const char* pszWhat;
    // A definition of the public function "f", renamed for its place in the program of all the cases.
    const char* pszSource;
    // The switch instruction, or the whole code of the function.
    const char* pszInstruction;
    // The table in the static data, from the first constant that the instruction names.
    std::vector<int32_t> aiTable;
};

// The static data's bytes.
std::vector<uint8_t> DataBytes(const std::string& strDump)
{
    // The bytes stand between the "data" line and the first "public " entry; the 5 below is the
    // length of "data" and its newline. With no public entry, substr cuts the overlong count at
    // the end of the text.
    const size_t iStart = strDump.find("data\n");
    const size_t iEnd = strDump.find("public ");
    std::vector<uint8_t> ab;
    // A dump without a data part gives an empty stream and so no bytes. Table then returns no ints
    // and the comparison with the expected table fails.
    std::istringstream bytes(iStart == std::string::npos ? std::string()
                                                         : strDump.substr(iStart + 5, iEnd - iStart - 5));
    // Reading by whitespace makes the number of bytes in a row irrelevant.
    for (std::string strByte; bytes >> strByte;)
        ab.push_back(static_cast<uint8_t>(std::stoul(strByte, nullptr, 16)));
    return ab;
}

// The ints of the static data from the byte offset that the code's switch instruction names on.
std::vector<int32_t> Table(const std::string& strCode, const std::vector<uint8_t>& abData, size_t cInts)
{
    // Matches both switch and switch_array, and takes the first one in the function, so a case
    // should hold a single switch whose table is to be checked.
    const size_t iAt = strCode.find(" switch");
    // The search starts one past the space that was matched, to reach the space after the
    // instruction's name. In "5 switch_array 4" that is the space before the 4, and stoul reads 4
    // and stops at the line's end.
    const size_t iOperand = iAt == std::string::npos ? std::string::npos : strCode.find(' ', iAt + 1);
    std::vector<int32_t> ai;
    if (iOperand == std::string::npos)
        return ai;
    const size_t iTable = std::stoul(strCode.substr(iOperand + 1));
    // The bytes are put together lowest first. The highest is made unsigned before its shift,
    // because a byte of 0x80 or more, as in the FD FF FF FF of -3, would not fit a signed int when
    // shifted by 24. The bound i + 3 keeps all four bytes inside the data; if it runs out, the
    // result is shorter than asked.
    for (size_t i = iTable; i + 3 < abData.size() && ai.size() < cInts; i += 4)
        ai.push_back(static_cast<int32_t>(abData[i] | abData[i + 1] << 8 | abData[i + 2] << 16 |
                                          static_cast<uint32_t>(abData[i + 3]) << 24));
    return ai;
}

// A switch_array table holds the number of entries, the first value, the default's distance, then
// one distance for each value in turn. A switch table holds the number of cases, the default's
// distance, then pairs of value and distance. Distances count from the word after the instruction:
// in the first case the body starts at 7, so {3, 1, 8, 0, 8, 5} sends 1 to 7, 2 to the end at 15
// and 3 to 12.
const SvxSwitch kSwitches[] = {
    {"a switch of 12 words: value, switch_array, the body of 8 words with a break of jmp 3",
     "public void f() { switch (2) { case 1: 7; break; case 3: 7; } }",
     "3 push_I 2\n5 switch_array ",
     {3, 1, 8, 0, 8, 5}},
    {"values 1, 2, 3 and 5: a jump table whose entry for 4 holds the default, the end of the switch",
     "public void f(int v) { switch (v) { case 5: 1; case 1: 2; case 3: case 2: 3; } }",
     " switch_array ",
     {5, 1, 8, 2, 5, 5, 8, 0}},
    {"a default label takes the entries that no case has",
     "public void f(int v) { switch (v) { case 1: 1; default: 2; case 3: 3; } }",
     " switch_array ",
     {3, 1, 2, 0, 2, 5}},
    {"values 0 and 100: a compare list, ascending whatever the order of the labels",
     "public void f(int v) { switch (v) { case 100: 1; case 0: 2; } }",
     " switch ",
     {2, 5, 0, 2, 100, 0}},
    {"values -3 and -1: a jump table of 3 entries from -3",
     "public void f(int v) { switch (v) { case -1: 1; case -3: 2; } }",
     " switch_array ",
     {3, -3, 5, 2, 5, 0}},
    {"values further apart than the int range: a compare list",
     "public void f(int v) { switch (v) { case 2147483647: 1; case -2147483647 - 1: 2; } }",
     " switch ",
     {2, 5, INT32_MIN, 2, INT32_MAX, 0}},
};

TEST_F(StatementTest, SwitchesJumpThroughATableInTheStaticData)
{
    std::string strProgram;
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        strProgram += Named(kSwitches[i].pszSource, i) + "\n";
    const SvxRun run = Dump(strProgram);
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    // The functions share one static data, so it is parsed once and each case finds its own table
    // by its instruction's operand.
    const std::vector<uint8_t> abData = DataBytes(run.strOut);
    for (size_t i = 0; i < std::size(kSwitches); ++i)
    {
        const SvxSwitch& c = kSwitches[i];
        const std::string strCode = Code(run.strOut, "f" + std::to_string(i));
        // The spaces around the instruction's name in the expected text tell " switch " from "
        // switch_array ", so this also checks which kind of table was chosen.
        EXPECT_NE(strCode.find(c.pszInstruction), std::string::npos) << c.pszWhat << "\n" << strCode;
        // The table's end is not marked in the data, so the expected length says how many ints to
        // read.
        EXPECT_EQ(Table(strCode, abData, c.aiTable.size()), c.aiTable) << c.pszWhat << "\n" << run.strOut;
    }
    // The 12 words of the first: the value, the instruction and the body of 8 words, its break reaching 15.
    EXPECT_EQ(Code(run.strOut, "f0").substr(Code(run.strOut, "f0").find("3 push_I 2")),
              "3 push_I 2\n5 switch_array 4\n7 push_I 7\n9 drop_I\n10 jmp 3\n12 push_I 7\n14 drop_I\n"
              "15 return_v 0\n");
}

// The messages nivrel printed, each as "code line text", leaving out those of other checks: unused names,
// and code the executor refused.
std::vector<std::string> Messages(const std::string& strErr)
{
    // "nivrel: FILE:LINE: error: text [code]" (or warning:) into "code line text".
    std::vector<std::string> astr;
    std::istringstream lines(strErr);
    for (std::string strLine; std::getline(lines, strLine);)
    {
        // The level marks where the text starts, and cLevel is the length of that mark: 9 for ":
        // error: ", 11 for ": warning: ".
        size_t iLevel = strLine.find(": error: ");
        size_t cLevel = 9;
        if (iLevel == std::string::npos)
            iLevel = strLine.find(": warning: "), cLevel = 11;
        // Searched from the end, because the text of a message may itself contain a bracket.
        const size_t iCode = strLine.rfind(" [");
        // Lines of another form are passed over. An empty line has no level, so the condition is
        // settled before back() is called on it.
        if (iLevel == std::string::npos || iCode == std::string::npos || iCode < iLevel ||
            strLine.back() != ']')
            continue;
        // The search runs backwards from just before the level, so it meets the colon in front of
        // the line number first, even when the path has colons of its own. "nivrel: p.hxl:7:
        // error: T [20024]" gives "20024 7 T".
        const size_t iColon = strLine.rfind(':', iLevel - 1);
        const int32_t iLine = iColon == std::string::npos ? 0 : std::atoi(strLine.c_str() + iColon + 1);
        const int32_t iNumber = std::atoi(strLine.c_str() + iCode + 2);
        if (iNumber == 10002 || iNumber == 30010)
            continue;
        astr.push_back(std::to_string(iNumber) + " " + std::to_string(iLine) + " " +
                       strLine.substr(iLevel + cLevel, iCode - iLevel - cLevel));
    }
    return astr;
}

// One line of a program and the messages it gives, "code text", at that line.
struct SvxMessages
{
    // Must stay a single line of source: the expected line number is the case's index plus 1, and
    // a line break here would shift every case after it.
    const char* pszLine;
    // In the order they are printed. An empty list is a check too: the line must give no message.
    std::vector<std::string> astrMessages;
};

// The lines make one program, each case's functions named apart, so that one compile gives every message.
const SvxMessages kMessages[] = {
    {"public int u1() { return 1; 2; 3; }", {"10003 Code may be unreachable."}},
    {"public int u2() { { return 1; } 2; }", {"10003 Code may be unreachable."}},
    {"public void u3() { for (;;) ; 1; }", {"10003 Code may be unreachable."}},
    {"public void r1() { for (;;) break; 1; }", {}},
    {"public void r2(int n) { while (n) { n--; continue; } n++; }", {}},
    {"public void r5(int n) { for (; n; n--) continue; }", {}},
    {"public int r3(int n) { if (n) return 1; else return 2; }", {}},
    {"public int r4(int n) { switch (n) { case 1: return 1; default: return 2; } }", {}},
    {"public int g(int n) { if (n > 0) return 1; }",
     {"20027 Function \"g\" does not return a value from all possible paths."}},
    {"public int g2(int n) { switch (n) { case 1: return 1; } }",
     {"20027 Function \"g2\" does not return a value from all possible paths."}},
    {"public int h() { }", {"20026 Function \"h\" should return a value."}},
    // A loop's body returns for the loop only when it surely runs to its end.
    {"public int w1(int n) { while (n) return 1; }",
     {"20027 Function \"w1\" does not return a value from all possible paths."}},
    {"public int w2(int n) { do { if (n) break; return 1; } while (n); }",
     {"20027 Function \"w2\" does not return a value from all possible paths."}},
    {"public int w3(int n) { do { if (n) continue; return 1; } while (n); }",
     {"20027 Function \"w3\" does not return a value from all possible paths."}},
    {"public int w4(int n) { do { return 1; } while (n); }", {}},
    {"public int w5(int n) { while (1) { if (n) break; } }",
     {"20026 Function \"w5\" should return a value."}},
    {"public void s1() { switch (1) { } }", {"10006 switch body has no case labels."}},
    {"public void s2(int n) { switch (n) { case 2: case 2: ; } }", {"20024 Duplicate case value: 2"}},
    {"public void s3(int n) { switch (n) { case 1: default: default: ; } }",
     {"20025 switch may only have one default label."}},
    {"public void s4(int n) { switch (n) { case n: ; } }", {"20022 case value must be an integer constant."}},
    {"case 1: ;", {"20022 case must be inside a switch statement body."}},
    {"default: ;", {"20023 default label must be inside a switch statement body."}},
    {"public void b1() { break; }",
     {"20020 break must be inside a while, do, for or switch statement body."}},
    {"public void b2(int n) { switch (n) { case 1: continue; } }",
     {"20021 continue must be inside a while, do or for statement body."}},
    {"return;", {"20020 return must be inside a function body."}},
    {"public int n1() { { int n2() { return 1; } } return 2; }",
     {"20020 Function \"n2\" must be defined outside every function body.",
      "10003 Code may be unreachable."}},
    {"public int t1() { return; }", {"20007 return type must match function definition."}},
    {"public void t2() { if (\"x\") ; }",
     {"20007 Cannot match arguments for function \"if\".",
      "20001 Cannot convert argument 1 from type \"const string\" to type \"int\"."}},
    {"public void t3() { do ; while (\"x\"); }",
     {"20007 Cannot match arguments for function \"while\".",
      "20001 Cannot convert argument 1 from type \"const string\" to type \"int\"."}},
    {"public void t4() { switch (\"x\") { case 1: ; } }",
     {"20007 Cannot match arguments for function \"switch\".",
      "20001 Cannot convert argument 1 from type \"const string\" to type \"int\"."}},
    {"public void c1(int n) { string s; vector v; n ? s : v; }",
     {"20004 Both halves of a conditional expression must have the same type."}},
    {"public void a1(int n) { if (n = 1) ; }", {"10007 Suspicious assignment in argument to if statement."}},
    {"public void a3(int n) { while (n = 0) ; }",
     {"10007 Suspicious assignment in argument to while statement."}},
    {"public void a4(int n) { do ; while (n = 0); }",
     {"10007 Suspicious assignment in argument to do statement."}},
    {"public int a2(int n) { return (n = 1) ? 1 : 2; }",
     {"10007 Suspicious assignment in argument of conditional expression."}},
};

TEST_F(StatementTest, StatementsAndTheFlowCheckReportWhatIsWrong)
{
    std::string strProgram;
    std::vector<std::string> astrExpected;
    for (size_t i = 0; i < std::size(kMessages); ++i)
    {
        strProgram += std::string(kMessages[i].pszLine) + "\n";
        for (const std::string& strMessage : kMessages[i].astrMessages)
        {
            // Puts the line number between code and text to match the form of Messages: "10003
            // Code may be unreachable." of the first case becomes "10003 1 Code may be
            // unreachable."
            const size_t iSpace = strMessage.find(' ');
            astrExpected.push_back(strMessage.substr(0, iSpace) + " " + std::to_string(i + 1) +
                                   strMessage.substr(iSpace));
        }
    }
    // The exit status is not checked here, as the program contains errors on purpose.
    const SvxRun run = Dump(strProgram);
    // Comparing the whole lists also catches messages that no case expects, and requires them in
    // the order of the lines.
    EXPECT_EQ(Messages(run.strErr), astrExpected) << run.strErr;
}

} // namespace
} // namespace Quillomere::Test
