// Programs whose results hang on the evaluation stack's padding and on who owns a value: a double dropped as
// the only statement of a loop or a branch, string and vector variables appended to lists, and copies of the
// value types. nivrel hxl runs each call; the differential test runs the same programs in both loops.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "support/nivrel.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

std::vector<std::string> Lines(const std::string& strText)
{
    std::vector<std::string> astrLines;
    size_t iStart = 0;
    for (size_t iEnd; (iEnd = strText.find('\n', iStart)) != std::string::npos; iStart = iEnd + 1)
        astrLines.push_back(strText.substr(iStart, iEnd - iStart));
    return astrLines;
}

struct SvxCallCase
{
    const char* pszCall;
    const char* pszOut;
};

class StackAndValues : public CompilerTest
{
protected:
    SvxRun Call(const std::string& strSource, const std::string& strCall)
    {
        return Nivrel("hxl " + Quote(m_folder.Write("p.hxl", strSource)) + " --call " + strCall);
    }
    // Each call of the source prints its result and exits 0.
    void ExpectResults(const char* pszSource, std::initializer_list<SvxCallCase> cases)
    {
        for (const SvxCallCase& c : cases)
        {
            const SvxRun run = Call(pszSource, c.pszCall);
            EXPECT_EQ(run.iStatus, 0) << c.pszCall << "\n" << run.strErr;
            EXPECT_EQ(run.strOut, c.pszOut) << c.pszCall;
        }
    }
    SvxRun Dump(const std::string& strSource)
    {
        return Nivrel("hxl --dump " + Quote(m_folder.Write("p.hxl", strSource)));
    }

    CvxTempFolder m_folder;
};

// A double's value lies on 8 bytes above the 12 of the locals: the 4 bytes of padding below it go with the
// drop, whatever statement holds the dropped update.
const char* const kUnbracedBodies =
    "public double forSum(int n) { double s = 0; for (int i = 0; i < n; i++) s += i; return s; }\n"
    "public double whileHalves(int n) { double s = 0; int i = 0; while (i++ < n) s += 0.5; return s; }\n"
    "public double doTwos(int n) { double s = 0; int i = 0; do s += 2; while (++i < n); return s; }\n"
    "public double branches(int n) { double s = 0; for (int i = 0; i < n; i++) if (i % 2) s += i; else s -= "
    "1; return s; }\n"
    "public double cases(int n) { double s = 1; for (int i = 0; i < n; i++) switch (i) case 1: s *= 3; "
    "return s; }\n"
    "public double nested(int n) { double s = 0; for (int i = 0; i < n; i++) for (int j = 0; j < i; j++) s "
    "+= 0.25; return s + n; }\n";

TEST_F(StackAndValues, ADroppedDoubleAsTheOnlyStatementOfALoopOrBranchLeavesTheStackAsItWas)
{
    ExpectResults(kUnbracedBodies, {{"forSum 0", "0\n"},
                                    {"forSum 4", "6\n"},
                                    {"whileHalves 3", "1.5\n"},
                                    {"doTwos 3", "6\n"},
                                    {"branches 5", "1\n"},
                                    {"cases 4", "3\n"},
                                    {"nested 4", "5.5\n"}});
    // The padding is the drop's to take back: no jump of a loop or branch carries it.
    const SvxRun dump = Dump(kUnbracedBodies);
    EXPECT_NE(dump.strOut.find(" drop_D adjust=-4\n"), std::string::npos) << dump.strOut;
    for (const std::string& strLine : Lines(dump.strOut))
    {
        if (strLine.find(" jz ") != std::string::npos || strLine.find(" jmp ") != std::string::npos ||
            strLine.find(" jnz ") != std::string::npos)
        {
            EXPECT_EQ(strLine.find("adjust"), std::string::npos) << strLine;
        }
    }
}

const char* const kListsOfObjects =
    "public int strings() { string l[...]; string s = \"x\"; l += s; l += s; return length(l); }\n"
    "public string joined() { string l[...]; string s = \"x\"; l += s; s = \"y\"; l |= s; return l[0] + "
    "l[1]; }\n"
    "public int vectors() { vector l[...]; vector v = Vector(1, 2, 3); l |= v; l += v; return length(l); }\n"
    "public float element() { vector l[...]; vector v = Vector(1, 2, 3); l += v; return l[0].y; }\n";

TEST_F(StackAndValues, AStringOrVectorVariableAppendedToAListIsItsValue)
{
    ExpectResults(kListsOfObjects,
                  {{"strings", "2\n"}, {"joined", "xy\n"}, {"vectors", "2\n"}, {"element", "2\n"}});
    const SvxRun dump = Dump(kListsOfObjects);
    EXPECT_NE(dump.strOut.find(" reinterpret_cast<S>@(&S)s\n16 operator+=@(&!#,#)&!#\n"), std::string::npos)
        << dump.strOut;
    EXPECT_NE(dump.strOut.find(" reinterpret_cast<J>@(&J)j\n"), std::string::npos) << dump.strOut;
}

TEST_F(StackAndValues, ACopyOfAValueIsAValueOfItsOwn)
{
    ExpectResults(
        "public float initialised() { vector v = Vector(1, 2, 3); vector w = v; w.x = 9; return v.x * 10 + "
        "w.x; }\n"
        "public float assigned() { vector v = Vector(1, 2, 3); vector w; w = v; w += Vector(1, 1, 1); return "
        "v.x * 10 + w.x; }\n"
        "public string text() { string s = \"a\"; string t = s; t += \"z\"; return s + t; }\n"
        "public string literal() { string t = \"a\"; t += \"z\"; string u = \"a\"; return u; }\n"
        "public string itself() { string s = \"a\"; s = s; s += \"b\"; return s; }\n"
        "public float plane() { vector2d p = Vector2d(1, 2); vector2d q = p; q.x = 5; return p.x; }\n"
        "void nine(vector a) { a.x = 9; }\n"
        "string bang(string s) { s += \"!\"; return s; }\n"
        "public float argument() { vector v = Vector(1, 2, 3); nine(v); nine(Vector(4, 5, 6)); return v.x; "
        "}\n"
        "public string changed() { string s = \"a\"; string t = bang(s); return s + t; }\n",
        {{"initialised", "19\n"},
         {"assigned", "12\n"},
         {"text", "aaz\n"},
         {"literal", "a\n"},
         {"itself", "ab\n"},
         {"plane", "1\n"},
         {"argument", "1\n"},
         {"changed", "aa!\n"}});
}

} // namespace
} // namespace Quillomere::Test
