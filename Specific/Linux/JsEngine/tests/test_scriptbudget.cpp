// The rewrite that puts the time budget's check into loops and function entries: what changes, and what must
// stay untouched (strings, comments, regular expressions, property names, directives, for-in loops).
#include "JsEngine/scriptbudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Quillomere
{
namespace
{

// The rewritten text with the check's name shown as "C".
std::string Rewritten(const std::string& strText)
{
    std::string out = InstrumentScript(strText);
    const std::string strName(kBudgetCheckName);
    for (size_t i = out.find(strName); i != std::string::npos; i = out.find(strName, i + 1))
        out.replace(i, strName.size(), "C");
    return out;
}

TEST(ScriptBudget, EveryLoopConditionAndFunctionEntryCallsTheCheck)
{
    const struct
    {
        const char* pszIn;
        const char* pszOut;
    } aCases[] = {
        {"while (x < 3) x++;", "while (C() && (x < 3)) x++;"},
        {"do { a(); } while (f(1, (2)));", "do { a(); } while (C() && (f(1, (2))));"},
        {"for (i = 0; i < n; i++) {}", "for (i = 0; C() && (i < n); i++) {}"},
        {"for (;;) {}", "for (; C();) {}"},
        {"for (var i = 0, g = function () { return 1; }; i < 2; i++) ;",
         "for (var i = 0, g = function () {C(); return 1; }; C() && (i < 2); i++) ;"},
        {"for (var k in o) {}", "for (var k in o) {}"},
        {"function f(a) { return a; }", "function f(a) {C(); return a; }"},
        {"var g = function () {};", "var g = function () {C();};"},
        {"function s() { 'use strict'; x(); }", "function s() { 'use strict';C(); x(); }"},
        {"function s() { \"use strict\"\n  x(); }", "function s() { \"use strict\";C();\n  x(); }"},
        // Loops inside a function: both.
        {"function w(){while(1){}}", "function w(){C();while(C() && (1)){}}"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Rewritten(c.pszIn), c.pszOut) << c.pszIn;
}

TEST(ScriptBudget, TextThatOnlyLooksLikeALoopStaysAsItIs)
{
    for (const char* pszText : {
             "var s = 'while (x) function f() {}';",
             "var s = \"for (;;) \\\" while(1)\";",
             "// while (true) {}\nx = 1;",
             "/* for (;;) {} */ x = 1;",
             "var r = /while (x)[/]function(/g; var q = a / b / c;",
             "var r = x++ / 2 / (y) / 3; var t = f() / while_ / 2;",
             "o.while(1); o.for(1); o.function(1); var p = { while: 1, for: 2 };",
             "var n = 0x1e-1 + 1e-3;",
             "var t = `while (x) {}`;",
             // An unclosed string: copied as it is from there, for the engine to report.
             "x = 'while (1) {}",
         })
        EXPECT_EQ(Rewritten(pszText), pszText);
}

TEST(ScriptBudget, LineBreaksStayWhereTheyWere)
{
    const std::string strText = "function f() {\n  while (a)\n  {\n    b();\n  }\n}\nfor (;;)\n  break;\n";
    const std::string out = Rewritten(strText);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(strText.begin(), strText.end(), '\n'));
    EXPECT_EQ(out,
              "function f() {C();\n  while (C() && (a))\n  {\n    b();\n  }\n}\nfor (; C();)\n  break;\n");
}

} // namespace
} // namespace Quillomere
