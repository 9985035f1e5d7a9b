// nivrel hxl over scene files whose compiled objects the output passes wrote: --call with arguments read by
// the signature and results printed as print prints them, --dump, -o, main, run-time errors, sleeping calls
// resumed up to --until, and what the command line gets wrong. The stored object is verified and run as it
// is, never compiled again from the source beside it.
#include "Hxl/Compiler/tests/programtree.h"
#include "Hxl/Compiler/tests/scenefile.h"
#include "support/nivrel.h"

#include "Hxl/Compiler/compile.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quillomere::Test
{
namespace
{

// Runs nivrel hxl over scene files that the tests build themselves and checks exit status,
// standard output and standard error. A builder such as Add or Sleeper fills a parse tree. The
// fixture's Scene turns that tree into a stored object and writes it to a temporary folder, and
// Nivrel then runs the command on the file. The natives are registered with this empty handler
// just while a scene is written, so that their names resolve; the command supplies the real ones.
// The source stored beside each object subtracts where Add adds, so a result shows which of the
// two ran.
void DoNothing(CvxExecutorState*) {}

// The natives of the run-time library that the programs call, known here by name only: the scene file names
// them, and nivrel, which loads the library, gives them their handlers.
class LibraryNatives
{
public:
    // Registers both names through the executor's register point, found by path in the registry,
    // and keeps the opcodes the raises hand back so that the destructor can undo exactly these
    // registrations.
    LibraryNatives()
    {
        // The part after the @ is the signature: print@(i)v is the native that Sleeper asks for as
        // name print with signature (i)v, so the two spellings have to agree.
        for (const char16_t* pszName : {u"sleep@(d)v", u"print@(i)v"})
        {
            CvxExecutorRecord record;
            record.m_strName = CvxString(pszName);
            record.m_pfnHandler = &DoNothing;
            // Starts at -1, so a register point that is not found or has another type leaves -1 in
            // the list instead of an uninitialised number.
            int32_t opcode = -1;
            if (auto* pPoint = dynamic_cast<CvxExecutorRegisterPoint*>(
                    CvxCore::Registry().Find(CvxString(ExecutorPaths::kRegister))))
                pPoint->Raise(record, opcode);
            m_aiOpcodes.push_back(opcode);
        }
    }
    // Takes the registrations back when the scene has been written, so that the next Scene call
    // can register the same names again.
    ~LibraryNatives()
    {
        auto* pPoint = dynamic_cast<CvxExecutorRemovePoint*>(
            CvxCore::Registry().Find(CvxString(ExecutorPaths::kRemove)));
        for (int32_t opcode : m_aiOpcodes)
        {
            int32_t iResult = 0;
            if (pPoint != nullptr)
                pPoint->Raise(opcode, iResult);
        }
    }

private:
    // Opcodes in order of registration, one entry per name whether or not a register point was
    // found.
    std::vector<int32_t> m_aiOpcodes;
};

class HxlCommand : public CompilerTest
{
protected:
    // A text scene file of one world naming the three modules, whose entity holds the tree's compiled object
    // and, beside it, a source that would compile to something else.
    std::string Scene(const char* pszFile, const char16_t* pszEntity,
                      const std::function<void(CvxProgramTree&)>& fnBuild)
    {
        // Has to outlive the WriteScene call, because the builder looks the natives up by name
        // while it runs inside that call. As a local it is destroyed after the returned path has
        // been made.
        LibraryNatives natives;
        return WriteScene(m_folder, pszFile, u"Stored", {u"executor", u"compiler", u"library"},
                          [&](CvxWorld& world)
                          {
                              // The decoy: for 2 and 3 this source would give -1 where the stored
                              // object gives 5, so compiling it again could not go unnoticed.
                              CvxAttrHXLSource* pSource = NewSource(
                                  world, u"public int add(int a, int b) { return a - b; }", pszEntity);
                              // Source and object hang on the same entity, the arrangement in
                              // which a loader could be tempted to prefer the source.
                              auto* pObject = new CvxAttrHXLObject(pSource->Entity());
                              CvxProgramTree tree(&world);
                              fnBuild(tree);
                              // The object is rewound before the passes write to it, and the
                              // passes run after fnBuild because they need the finished tree.
                              pObject->Rewind(nullptr);
                              RunProgramPasses(tree.Program(), *pObject, CvxCore::arcError());
                              // Checked here, at the point of writing, so that a tree the passes
                              // refuse shows its own messages and not just a puzzling failure of
                              // the command later.
                              EXPECT_TRUE(pObject->HoldsCode()) << ::testing::PrintToString(Errors());
                          });
    }

    // Holds the scenes and copies of one test. Each test has its own fixture object, so several
    // tests can use the name add.qws without meeting.
    CvxTempFolder m_folder;
};

// public int add(int a, int b) { return a + b; }
void Add(CvxProgramTree& tree)
{
    // The signature (i,i)i gives two int arguments and an int result, while the arguments
    // themselves are declared as &i. The body returned here is what statements are attached to.
    CvxParseNode* pBody = tree.Function(u"add", u"(i,i)i", true, 1, {{u"a", u"&i"}, {u"b", u"&i"}});
    tree.Return(pBody, tree.Native(u"operator+", u"(i,i)i", u"(i,i)i",
                                   {tree.Read(tree.Argument(u"a")), tree.Read(tree.Argument(u"b"))}));
}

TEST_F(HxlCommand, CallRunsTheStoredObjectWithItsArguments)
{
    // The third case adds 1 to the largest int and expects -2147483648: addition wraps round and
    // is not reported as an error.
    const std::string strScene = Scene("add.qws", u"add", &Add);
    const struct
    {
        const char* pszArguments;
        const char* pszOut;
    } aCases[] = {{"2 3", "5\n"}, {"-2 3", "1\n"}, {"2147483647 1", "-2147483648\n"}};
    for (const auto& c : aCases)
    {
        const SvxRun run = Nivrel("hxl " + Quote(strScene) + " --call add " + c.pszArguments);
        EXPECT_EQ(run.iStatus, 0) << run.strErr;
        EXPECT_EQ(run.strOut, c.pszOut) << c.pszArguments;
        EXPECT_EQ(run.strErr, "") << c.pszArguments;
    }
    const SvxRun dump = Nivrel("hxl --dump " + Quote(strScene));
    EXPECT_EQ(dump.iStatus, 0) << dump.strErr;
    // The first 26 characters are the entity line and the function instruction. The 27th is the 3
    // that opens the next line, which shows that the function instruction takes up places 0 to 2.
    // The 8 is the stack depth of two 4-byte ints and the 0 the bytes of local variables.
    EXPECT_EQ(dump.strOut.substr(0, 27), "entity add\n0 function 8 0\n3") << dump.strOut;
    EXPECT_NE(dump.strOut.find("9 operator+@(i,i)i\n10 return 8 4\n"), std::string::npos) << dump.strOut;
}

TEST_F(HxlCommand, ASavedCopyRunsAsTheOriginal)
{
    // The copy is made from the file with the subtracting source, so 42 for 20 and 22 shows that
    // the stored code was saved along with it; the source would give -22 + 20, that is -2.
    const std::string strScene = Scene("add.qws", u"add", &Add);
    const std::string strCopy = m_folder.File("copy.qwb");
    const SvxRun save = Nivrel("hxl -o " + Quote(strCopy) + " " + Quote(strScene));
    // Asserted, not just expected, because without a saved copy the call below would fail for a
    // reason that has nothing to do with it.
    ASSERT_EQ(save.iStatus, 0) << save.strErr;
    const SvxRun run = Nivrel("hxl " + Quote(strCopy) + " --call add 20 22");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "42\n");
}

TEST_F(HxlCommand, ResultsPrintAsPrintPrintsThem)
{
    const std::string strScene =
        Scene("values.qws", u"values",
              [](CvxProgramTree& tree)
              {
                  // The double is cut to twelve significant digits: 12.566370614359172 prints as
                  // 12.5663706144. The float 0.1f prints as 0.1 without the digits a widening to
                  // double would show, a char keeps its quotes and a string has none.
                  tree.Return(tree.Function(u"area", u"()d", true, 1),
                              new CvxParseLiteralDouble(12.566370614359172, 1));
                  tree.Return(tree.Function(u"tenth", u"()f", true, 2), new CvxParseLiteralFloat(0.1f, 2));
                  tree.Return(tree.Function(u"letter", u"()c", true, 3), new CvxParseLiteralChar(u'A', 3));
                  tree.Function(u"quiet", u"()v", true, 4);
                  tree.Return(tree.Function(u"hello", u"()s", true, 5),
                              new CvxParseLiteralString(CvxString(u"Hello, world"), 5));
              });
    const struct
    {
        const char* pszCall;
        const char* pszOut;
    } aCases[] = {{"area", "12.5663706144\n"},
                  {"tenth", "0.1\n"},
                  {"letter", "'A'\n"},
                  {"quiet", ""},
                  {"hello", "Hello, world\n"}};
    for (const auto& c : aCases)
    {
        const SvxRun run = Nivrel("hxl " + Quote(strScene) + " --call " + c.pszCall);
        EXPECT_EQ(run.iStatus, 0) << run.strErr;
        EXPECT_EQ(run.strOut, c.pszOut) << c.pszCall;
    }
}

TEST_F(HxlCommand, ARunTimeErrorGoesToStandardErrorAndExitsOne)
{
    const std::string strScene = Scene(
        "div.qws", u"div",
        [](CvxProgramTree& tree)
        {
            CvxParseNode* pBody = tree.Function(u"div", u"(i,i)i", true, 1, {{u"a", u"&i"}, {u"b", u"&i"}});
            tree.Return(pBody, tree.Native(u"operator_div", u"(i,i)i", u"(i,i)i",
                                           {tree.Read(tree.Argument(u"a")), tree.Read(tree.Argument(u"b"))}));
        });
    // A division that works comes first, with 7 / 2 cut to 3, so that the failure below is due to
    // the zero divisor and not to the scene.
    EXPECT_EQ(Nivrel("hxl " + Quote(strScene) + " --call div 7 2").strOut, "3\n");
    const SvxRun run = Nivrel("hxl " + Quote(strScene) + " --call div 1 0");
    EXPECT_EQ(run.iStatus, 1);
    EXPECT_EQ(run.strOut, "");
    // Searched for and not compared whole, since a location stands before the colon and this test
    // leaves it open.
    EXPECT_NE(run.strErr.find(": error: Divide by zero (execfunc) [28005]\n"), std::string::npos)
        << run.strErr;
}

// public void main() { print(1); sleep(2.0); print(2); }
void Sleeper(CvxProgramTree& tree)
{
    // LinkLastChild appends, so the order of the three calls below is the order in which the
    // program runs them.
    CvxParseNode* pBody = tree.Function(u"main", u"()v", true, 1);
    tree.Native(u"print", u"(i)v", u"(i)v", {new CvxParseLiteralInt(1, 1)})->LinkLastChild(pBody);
    tree.Native(u"sleep", u"(d)v", u"(d)v", {new CvxParseLiteralDouble(2.0, 1)})->LinkLastChild(pBody);
    tree.Native(u"print", u"(i)v", u"(i)v", {new CvxParseLiteralInt(2, 1)})->LinkLastChild(pBody);
}

TEST_F(HxlCommand, MainRunsAndSleepingCallsResumeUpToUntil)
{
    // The sleep ends at 2 seconds of program time. A limit of 2 still resumes the call, so the
    // limit is inclusive, while 1.5 leaves it asleep and the second print is never reached. Being
    // left asleep is no error: the status stays 0.
    const std::string strScene = Scene("main.qws", u"main", &Sleeper);
    const struct
    {
        const char* pszOptions;
        const char* pszOut;
    } aCases[] = {{"", "1\n2\n"}, {"--until 2", "1\n2\n"}, {"--until 1.5", "1\n"}};
    for (const auto& c : aCases)
    {
        const SvxRun run = Nivrel("hxl " + std::string(c.pszOptions) + " " + Quote(strScene));
        EXPECT_EQ(run.iStatus, 0) << run.strErr;
        EXPECT_EQ(run.strOut, c.pszOut) << c.pszOptions;
    }
}

TEST_F(HxlCommand, WhatTheCommandLineGetsWrongIsOneLine)
{
    // Status 2 is for a command line that cannot be carried out as written: no file, wrong number
    // or type of arguments, a bad option value, the same file twice or a file that is not there.
    // Status 1 is for a well-formed request that the loaded entities cannot meet, such as an
    // unknown function. Arguments are numbered from 1 in the messages.
    const std::string strScene = Scene("add.qws", u"add", &Add);
    const struct
    {
        std::string strArguments;
        int iStatus;
        const char* pszErr;
    } aCases[] = {
        {"hxl", 2, "nivrel: error: hxl takes one FILE or more\n"},
        {"hxl " + Quote(strScene) + " --call add 2", 2,
         "nivrel: error: add (i,i)i takes 2 argument(s) (got 1)\n"},
        {"hxl " + Quote(strScene) + " --call add two 3", 2,
         "nivrel: error: add (i,i)i: argument 1 ('two') is not an int\n"},
        {"hxl " + Quote(strScene) + " --call subtract 2 3", 1,
         "nivrel: error: no entity publishes function subtract\n"},
        {"hxl --entity other " + Quote(strScene) + " --call add 2 3", 1,
         "nivrel: error: entity other publishes no function add\n"},
        {"hxl --until soon " + Quote(strScene), 2,
         "nivrel: error: --until takes the seconds of program time, 0 or more (got 'soon')\n"},
        {"hxl " + Quote(strScene) + " " + Quote(strScene), 2, ""},
        {"hxl " + Quote(m_folder.File("missing.hxl")), 2, ""},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run = Nivrel(c.strArguments);
        EXPECT_EQ(run.iStatus, c.iStatus) << c.strArguments << "\n" << run.strErr;
        // A case that gives its whole message is compared exactly. One that gives none just has to
        // report something under the nivrel prefix.
        if (*c.pszErr != 0)
            EXPECT_EQ(run.strErr, c.pszErr) << c.strArguments;
        else
            EXPECT_NE(run.strErr.find("nivrel: "), std::string::npos) << c.strArguments;
        EXPECT_EQ(run.strOut, "") << c.strArguments;
    }
}

} // namespace
} // namespace Quillomere::Test
