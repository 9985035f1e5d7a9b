// nivrel with the compiler: hxl --check of sources, the registry with the compiler loaded, and a scene file
// holding an HXL source converted by nivrel.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "Hxl/Compiler/tests/scenefile.h"
#include "support/nivrel.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quillomere::Test
{
namespace
{

class NivrelCompiler : public CompilerTest
{
protected:
    SvxRun Check(const std::string& strSource)
    {
        return Nivrel("hxl --check " + Quote(m_folder.Write("program.hxl", strSource)));
    }

    CvxTempFolder m_folder;
};

TEST_F(NivrelCompiler, CheckPrintsTheErrorListAndExitsByIt)
{
    struct SvxCase
    {
        const char* pszSource;
        int iStatus;
        const char* pszOut;
    };
    // Each entry is a diagnostic line about the file ("F" below).
    const SvxCase aCases[] = {
        {"public int f(int a) { return a + ; }", 1, "F:1: error: Syntax error in expression. [30001]\n"},
        {"", 1, "F:1: error: Cannot recover from previous syntax errors. [30004]\n"},
        {"int x;\nx + 1;\n", 0, ""},
        // Each use of an unknown name is reported, and the compile goes on past the first.
        {"public int f(int a) { return a + z; }\npublic int g() { return z; }\n", 1,
         "F:1: error: Unrecognised name \"z\" [20007]\nF:2: error: Unrecognised name \"z\" [20007]\n"},
    };
    const std::string strFile = "nivrel: " + m_folder.File("program.hxl");
    for (const SvxCase& c : aCases)
    {
        const SvxRun run = Check(c.pszSource);
        EXPECT_EQ(run.iStatus, c.iStatus) << c.pszSource << "\n" << run.strErr;
        std::string strOut = c.pszOut;
        for (size_t i = strOut.find("F:"); i != std::string::npos; i = strOut.find("F:", i + strFile.size()))
            strOut.replace(i, 1, strFile);
        EXPECT_EQ(run.strOut, strOut) << c.pszSource;
    }
    const SvxRun stray = Check("int x; }");
    EXPECT_EQ(stray.iStatus, 1);
    EXPECT_NE(stray.strOut.find(":1: error: Unable to recover from previous syntax errors. [30004]\n"),
              std::string::npos)
        << stray.strOut;
    EXPECT_EQ(stray.strOut.substr(stray.strOut.size() - 55),
              "Unable to recover from previous syntax errors. [30004]\n");
}

TEST_F(NivrelCompiler, CheckOfAFileThatCannotBeReadExitsTwo)
{
    const SvxRun run = Nivrel("hxl --check " + Quote(m_folder.File("missing.hxl")));
    EXPECT_EQ(run.iStatus, 2);
    EXPECT_NE(run.strErr.find("missing.hxl"), std::string::npos) << run.strErr;
    // Without --check the files are run after compiling; one that cannot be read still stops the command.
    EXPECT_EQ(Nivrel("hxl " + Quote(m_folder.File("missing.hxl"))).iStatus, 2);
}

TEST_F(NivrelCompiler, TheRegistryListsTheCompilersEntries)
{
    const SvxRun run = Nivrel("-v registry --module executor --module compiler");
    ASSERT_EQ(run.iStatus, 0) << run.strErr;
    for (const char* pszLine :
         {"\nModules/HXLCompiler\n", "\nHXL/Compiler/Compile\n", "\nAttributes/Source/HXLSource\n",
          "\nAttributes/Debug/HXLDebug\n", "\nHXL/Compiler/Native_Scope/CameraInterface@NearClip/(T)f\n",
          "\nHXL/Executor/OpCodes/CameraInterface@NearClip@(T)f\n"})
        EXPECT_NE(run.strOut.find(pszLine), std::string::npos) << pszLine;
    // Announced on each entry, registered once.
    EXPECT_NE(run.strErr.find("-- Initialising HXL Compiler module.\n-- Module registered at 0x"),
              std::string::npos)
        << run.strErr;
}

// A text scene file of one world whose entity holds the source, naming the executor and the compiler.
std::string SceneWithSource(const CvxTempFolder& folder, const char16_t* pszSource)
{
    return WriteScene(folder, "scripted.qws", u"Scripted", {u"executor", u"compiler"},
                      [pszSource](CvxWorld& world) { NewSource(world, pszSource); });
}

TEST_F(NivrelCompiler, ConvertKeepsTheSourceText)
{
    const std::string strIn = SceneWithSource(m_folder, u"int counter; counter = counter + 1;");
    ASSERT_NE(ReadFile(strIn).find("int counter; counter = counter + 1;"), std::string::npos)
        << ReadFile(strIn);
    const SvxRun run = Nivrel("convert " + Quote(strIn) + " -");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("int counter; counter = counter + 1;"), std::string::npos) << run.strOut;
}

TEST_F(NivrelCompiler, CheckOfASceneFileCompilesTheSourcesItHolds)
{
    const std::string strScene = SceneWithSource(m_folder, u"int x; x + ;");
    const SvxRun run = Nivrel("hxl --check " + Quote(strScene));
    EXPECT_EQ(run.iStatus, 1) << run.strErr;
    EXPECT_EQ(run.strOut, "nivrel: " + strScene + ":1: error: Syntax error in expression. [30001]\n");
}

} // namespace
} // namespace Quillomere::Test
