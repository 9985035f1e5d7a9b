// nivrel convert as a user runs it: text to binary and back byte for byte, standard output, compressed input,
// the bundled example, and the messages and exit statuses of damaged files and wrong command lines.
#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <zlib.h>

#ifndef NIVREL_PROGRAM
#error "NIVREL_PROGRAM names the program under test"
#endif
#ifndef NIVREL_EXAMPLES_DIR
#error "NIVREL_EXAMPLES_DIR names the folder of the bundled examples"
#endif

namespace
{

const char kDemoText[] = "World: \n{ \n\tName: \"Demo\" \n\tTree: \n\t{ \n\t} \n} \n";
const std::string kDemoBinary("\x4B\x00\x46\x05\x44\x65\x6D\x6F\x00\x57\x00\x7E\x00\x7E\x00", 15);

using Quillomere::Test::CvxTempFolder;
using Quillomere::Test::Quote;
using Quillomere::Test::ReadFile;
using Quillomere::Test::SvxRun;
using Quillomere::Test::WriteFile;

// The program under test: the build's nivrel, or the one NIVREL_TEST_PROGRAM names.
std::string Program()
{
    const char* psz = std::getenv("NIVREL_TEST_PROGRAM");
    return psz != nullptr && *psz != '\0' ? psz : NIVREL_PROGRAM;
}

// A folder of its own for each test, removed afterwards; the program runs in it.
class NivrelConvert : public ::testing::Test
{
protected:
    std::string Path(const std::string& strName) const { return m_folder.File(strName); }

    SvxRun Run(const std::string& strArguments) const
    {
        return Quillomere::Test::RunCommand(Quote(Program()) + " " + strArguments, m_folder.Path());
    }

    CvxTempFolder m_folder{"nivrel-convert"};
};

TEST_F(NivrelConvert, TextBecomesBinaryAndBackByteForByte)
{
    WriteFile(Path("demo.qws"), kDemoText);
    SvxRun run = Run("convert demo.qws demo.qwb");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    EXPECT_EQ(ReadFile(Path("demo.qwb")), kDemoBinary);
    run = Run("convert demo.qwb back.qws");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(ReadFile(Path("back.qws")), kDemoText);
    run = Run("convert demo.qwb release.QWR");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(ReadFile(Path("release.QWR")), kDemoBinary);
}

TEST_F(NivrelConvert, ADashWritesTheTextFormToStandardOutput)
{
    WriteFile(Path("demo.qwb"), kDemoBinary);
    SvxRun run = Run("convert demo.qwb -");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, kDemoText);
    // With -v the diagnostic lines go to standard error, away from the file on standard output.
    run = Run("-v convert demo.qwb -");
    EXPECT_EQ(run.strOut, kDemoText);
    EXPECT_NE(run.strErr.find("-- Initialising SceneStore module.\n"), std::string::npos);
}

TEST_F(NivrelConvert, ACompressedFileReadsAsTheFileItHolds)
{
    gzFile pFile = gzopen(Path("demo.qws.gz").c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    gzwrite(pFile, kDemoText, sizeof kDemoText - 1);
    gzclose(pFile);
    const SvxRun run = Run("convert demo.qws.gz demo.qwb");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(ReadFile(Path("demo.qwb")), kDemoBinary);
}

TEST_F(NivrelConvert, TheBundledExampleSurvivesBothBinaryForms)
{
    const std::string strExample = std::string(NIVREL_EXAMPLES_DIR) + "/demo.qws";
    const std::string strText = ReadFile(strExample);
    ASSERT_FALSE(strText.empty());
    SvxRun run = Run("convert " + Quote(strExample) + " demo.qwb");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    run = Run("convert demo.qwb -");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, strText);
    run = Run("convert " + Quote(strExample) + " demo.qwr");
    run = Run("convert demo.qwr -");
    EXPECT_EQ(run.strOut, strText);
}

struct SvxDamagedCase
{
    const char* pszName;
    std::string strBytes;
    const char* pszMessage;
};

TEST_F(NivrelConvert, DamagedFilesAreReportedWithStatusTwoAndNothingWritten)
{
    const SvxDamagedCase cases[] = {
        {"header.qws", "Tree: { } \n", "Invalid file header"},
        {"token.qws", "World: { X: 1 } \n", "Unknown token 'X'."},
        {"short.qws", "World: { Name: \"Demo\" ", "Unexpected end of file found"},
        {"reference.qws", "World: { Tree: { Entity: { ID: 1 Children: { Reference: 7 } } } } \n",
         "Invalid reference to entity #7."},
        {"short.qwb", kDemoBinary.substr(0, 7), "Unexpected end of file found"},
        {"tag.qwb", std::string("\x4B\x00\x76\x00", 4), "Unknown tag ID #-5."},
    };
    for (const SvxDamagedCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        WriteFile(Path(c.pszName), c.strBytes);
        const SvxRun run = Run(std::string("convert ") + c.pszName + " out.qws");
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.strErr, std::string("nivrel: ") + c.pszName + ": error: " + c.pszMessage + "\n");
        // check reads it alike, and has reported it: its result is the report.
        const SvxRun check = Run(std::string("check ") + c.pszName);
        EXPECT_EQ(check.iStatus, 1);
        EXPECT_EQ(check.strErr, run.strErr);
        // Nothing is written for a world that could not be read whole.
        EXPECT_FALSE(std::ifstream(Path("out.qws")).good());
    }
}

TEST_F(NivrelConvert, WhatCannotBeReadAtAllOrWrittenGivesStatusTwo)
{
    WriteFile(Path("demo.qws"), kDemoText);
    WriteFile(Path("demo.txt"), kDemoText);
    const std::pair<std::string, std::string> cases[] = {
        {"convert missing.qws out.qwb",
         "nivrel: missing.qws: error: cannot be read (No such file or directory)\n"},
        {"convert demo.txt out.qwb",
         "nivrel: demo.txt: error: not a recognised file format (the readers take "},
        {"convert demo.qws out.txt", "nivrel: out.txt: error: not a recognised file format to write (the "
                                     "writers take .qws, .qwb and .qwr)\n"},
        {"convert demo.qws", "nivrel: error: convert takes two arguments, IN and OUT (got 1)\n"},
    };
    for (const auto& [strArguments, strMessage] : cases)
    {
        SCOPED_TRACE(strArguments);
        const SvxRun run = Run(strArguments);
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_NE(run.strErr.find(strMessage), std::string::npos) << run.strErr;
    }
}

TEST_F(NivrelConvert, ConvertingAFileOntoItselfKeepsIt)
{
    WriteFile(Path("demo.qws"), kDemoText);
    const SvxRun run = Run("convert demo.qws demo.qws");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(ReadFile(Path("demo.qws")), kDemoText);
}

} // namespace
