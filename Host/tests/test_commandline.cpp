// Tests of nivrel as a command-line tool, run as a user runs it: each command's own help and the version,
// problems in one form with their reasons, -q, one exit-status rule across the commands, standard input, the
// modules a scene file needs, the one list of readable formats, and what is missing said in one line.
#include "support/files.h"
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef NIVREL_EXAMPLES_DIR
#error "NIVREL_EXAMPLES_DIR names the examples folder"
#endif
#ifndef NIVREL_HXLTOKENS
#error "NIVREL_HXLTOKENS and NIVREL_HXLTREE name the HXL tools"
#endif

namespace
{

using Quillomere::Test::CvxTempFolder;
using Quillomere::Test::Quote;
using SvxRun = Quillomere::Test::SvxNivrelRun;

const std::string kExamples = NIVREL_EXAMPLES_DIR;

// A VRML world with the node type misspelt on its line 2.
const char* const kMisspelt = "#VRML V2.0 utf8\nShap { }\n";
// A VRML world whose texture is missing: a warning, the world is drawn.
const char* const kNoTexture = "#VRML V2.0 utf8\nShape { appearance Appearance { texture ImageTexture { url "
                               "\"gone.png\" } } geometry Box { } }\n";

class CommandLine : public ::testing::Test
{
protected:
    SvxRun Run(const std::vector<std::string>& astrArgs) const
    {
        return Quillomere::Test::RunNivrelIn(m_folder.Path(), astrArgs, "timeout 60");
    }
    // A shell command line with nivrel as "NIVREL" (for redirections), in the test's folder.
    SvxRun Shell(const std::string& strCommand) const
    {
        SvxRun run;
        static_cast<Quillomere::Test::SvxRun&>(run) = Quillomere::Test::RunCommand(
            "NIVREL=" + Quote(NIVREL_PROGRAM) + "; " + strCommand, m_folder.Path());
        run.astrOutLines = Quillomere::Test::Lines(run.strOut);
        run.astrErrLines = Quillomere::Test::Lines(run.strErr);
        return run;
    }
    bool Exists(const std::string& strName) const
    {
        return !Quillomere::Test::ReadFile(m_folder.File(strName)).empty();
    }

    CvxTempFolder m_folder{"nivrel-commandline"};
};

TEST_F(CommandLine, EachCommandHasItsOwnHelpWithOnlyItsOptions)
{
    const struct
    {
        const char* pszCommand;
        std::vector<const char*> apszListed;
    } aCases[] = {
        {"registry", {"--module NAME", "--libpath DIR", "-q, --quiet"}},
        {"convert", {"--vrmlprotos FILE", "-q, --quiet"}},
        {"check", {"--fontpath DIR"}},
        {"render", {"-o, --output OUT", "--size WxH", "--time SECONDS"}},
        {"view", {"--frames N", "--size WxH"}},
        {"hxl", {"--until SECONDS", "--call NAME", "--entity NAME", "--dump", "--check"}},
    };
    const std::vector<const char*> apszHxlOnly = {"--until SECONDS", "--call NAME", "--entity NAME",
                                                  "  --dump"};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCommand);
        const SvxRun run = Run({c.pszCommand, "--help"});
        EXPECT_EQ(run.iStatus, 0);
        EXPECT_EQ(run.strErr, "");
        EXPECT_EQ(run.strOut.rfind(std::string("Usage: nivrel ") + c.pszCommand, 0), 0u) << run.strOut;
        for (const char* pszListed : c.apszListed)
            EXPECT_NE(run.strOut.find(pszListed), std::string::npos) << pszListed;
        // No option for a binding that does not exist; no other command's options.
        EXPECT_EQ(run.strOut.find("--classpath"), std::string::npos);
        if (std::string(c.pszCommand) == "hxl")
            continue;
        for (const char* pszOther : apszHxlOnly)
            EXPECT_EQ(run.strOut.find(pszOther), std::string::npos) << pszOther;
    }
    // --help describes the command also when the rest of the line is wrong.
    EXPECT_EQ(Run({"render", "--help", "--until", "3"}).iStatus, 0);

    const SvxRun version = Run({"--version"});
    EXPECT_EQ(version.iStatus, 0);
    ASSERT_EQ(version.astrOutLines.size(), 1u);
    EXPECT_EQ(version.astrOutLines[0].rfind("nivrel ", 0), 0u);
    EXPECT_EQ(version.strErr, "");
}

TEST_F(CommandLine, TheHxlToolsHaveHelpAndSayWhyAFileCannotBeRead)
{
    for (const std::string strTool : {NIVREL_HXLTOKENS, NIVREL_HXLTREE})
    {
        const std::string strName = strTool.substr(strTool.rfind('/') + 1);
        SCOPED_TRACE(strName);
        const auto run = Quillomere::Test::RunCommand(Quote(strTool) + " --help", m_folder.Path());
        EXPECT_EQ(run.iStatus, 0);
        EXPECT_EQ(run.strOut.rfind("Usage: " + strName + " ", 0), 0u) << run.strOut;
        EXPECT_EQ(run.strErr, "");
        const auto bogus = Quillomere::Test::RunCommand(Quote(strTool) + " --bogus", m_folder.Path());
        EXPECT_EQ(bogus.iStatus, 2);
        EXPECT_EQ(bogus.strErr.rfind(strName + ": error: unknown option '--bogus'", 0), 0u) << bogus.strErr;
        const auto missing = Quillomere::Test::RunCommand(Quote(strTool) + " missing.hxl", m_folder.Path());
        EXPECT_EQ(missing.iStatus, 2);
        EXPECT_EQ(missing.strErr,
                  strName + ": missing.hxl: error: cannot be read (No such file or directory)\n");
    }
}

// Problems read "nivrel: FILE:LINE: error: text (reason) [code]" in every command, the error list's text and
// code kept; -q leaves the errors and drops the warnings.
TEST_F(CommandLine, ProblemsAreOneFormWithTheirReasonsAndQuietKeepsOnlyErrors)
{
    m_folder.Write("misspelt.wrl", kMisspelt);
    m_folder.Write("untextured.wrl", kNoTexture);
    const std::string strMisspelt = "nivrel: misspelt.wrl:2: error: Unrecognised node type \"Shap\" [20000]";
    const std::string strNoTexture = "nivrel: untextured.wrl: warning: Download failed for file gone.png (No "
                                     "such file or directory) [10000]";
    const struct
    {
        std::vector<std::string> astrArgs;
        int iStatus;
        std::vector<std::string> astrErr;
    } aCases[] = {
        {{"render", "misspelt.wrl", "-o", "m.png", "--size", "16x16"}, 1, {strMisspelt}},
        {{"convert", "misspelt.wrl", "m.qws"}, 1, {strMisspelt}},
        {{"-q", "render", "misspelt.wrl", "-o", "m.png", "--size", "16x16"}, 1, {strMisspelt}},
        {{"render", "untextured.wrl", "-o", "u.png", "--size", "16x16"}, 0, {strNoTexture}},
        {{"render", "-q", "untextured.wrl", "-o", "u.png", "--size", "16x16"}, 0, {}},
        {{"convert", "--quiet", "untextured.wrl", "u.qws"}, 0, {}},
        {{"convert", "gone.qws", "g.qwb"},
         2,
         {"nivrel: gone.qws: error: cannot be read (No such file or directory)"}},
        {{"render", "misspelt.wrl"}, 2, {"nivrel: error: render needs the output file (-o OUT.png)"}},
        {{"check", "misspelt.wrl", "--bogus"},
         2,
         {"nivrel: error: unknown option '--bogus' (see 'nivrel check --help')"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.astrArgs[0] + " " + c.astrArgs[1]);
        const SvxRun run = Run(c.astrArgs);
        EXPECT_EQ(run.iStatus, c.iStatus) << run.strErr;
        EXPECT_EQ(run.astrErrLines, c.astrErr);
    }
    // check's result is the list, warnings included, on standard output.
    const SvxRun check = Run({"-q", "check", "misspelt.wrl"});
    EXPECT_EQ(check.iStatus, 1);
    EXPECT_EQ(check.astrOutLines, std::vector<std::string>{strMisspelt});
    EXPECT_EQ(check.strErr, "");
}

// 0 done, 1 done with errors reported (the output written), 2 not done (no output): the same file gives the
// same status in every command.
TEST_F(CommandLine, EveryCommandFollowsTheOneExitStatusRule)
{
    m_folder.Write("empty.wrl", "");
    m_folder.Write("misspelt.wrl", kMisspelt);
    m_folder.Write("damaged.qws", "World: { X: 1 }\n");
    m_folder.Write("clean.wrl", "#VRML V2.0 utf8\nGroup { }\n");
    const struct
    {
        const char* pszIn;
        int iStatus;
    } aCases[] = {
        {"clean.wrl", 0}, {"empty.wrl", 1}, {"misspelt.wrl", 1}, {"damaged.qws", 2}, {"missing.wrl", 2},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszIn);
        std::filesystem::remove(m_folder.File("out.qws"));
        std::filesystem::remove(m_folder.File("out.png"));
        const SvxRun convert = Run({"convert", c.pszIn, "out.qws"});
        const SvxRun render = Run({"render", c.pszIn, "-o", "out.png", "--size", "16x16"});
        EXPECT_EQ(convert.iStatus, c.iStatus) << convert.strErr;
        EXPECT_EQ(render.iStatus, c.iStatus) << render.strErr;
        EXPECT_EQ(Exists("out.qws"), c.iStatus < 2);
        EXPECT_EQ(Exists("out.png"), c.iStatus < 2);
        // check has done its part once it has reported a damaged file.
        const SvxRun check = Run({"check", c.pszIn});
        EXPECT_EQ(check.iStatus, std::string(c.pszIn) == "damaged.qws" ? 1 : c.iStatus) << check.strErr;
    }
    // A module named on the command line that cannot be loaded: the registry is not printed.
    const SvxRun registry = Run({"registry", "--module", "nosuchmodule"});
    EXPECT_EQ(registry.iStatus, 2);
    EXPECT_EQ(registry.strOut, "");
}

TEST_F(CommandLine, StandardInputIsReadWhereItsFormShowsAndRefusedInOneLineElsewhere)
{
    m_folder.Write("misspelt.wrl", kMisspelt);
    const SvxRun check = Shell("$NIVREL check - < misspelt.wrl");
    EXPECT_EQ(check.iStatus, 1);
    EXPECT_EQ(check.astrOutLines,
              std::vector<std::string>{"nivrel: <stdin>:2: error: Unrecognised node type \"Shap\" [20000]"});

    const SvxRun convert = Shell("$NIVREL convert - out.qwb < " + Quote(kExamples + "/demo.qws") +
                                 " && $NIVREL convert out.qwb -");
    EXPECT_EQ(convert.iStatus, 0) << convert.strErr;
    EXPECT_NE(convert.strOut.find("Name: \"Demo\""), std::string::npos) << convert.strOut;
    // A world on standard input finds its relative URLs beside the current folder, as a file named there
    // would, not beside the copy that is read.
    m_folder.Write("clean.wrl", "#VRML V2.0 utf8\nGroup { }\n");
    m_folder.Write("textured.wrl",
                   std::string(kNoTexture).replace(std::string(kNoTexture).find("gone.png"), 8, "t.png"));
    const SvxRun relative = Shell("$NIVREL render clean.wrl -o t.png --size 2x2 && $NIVREL render - -o u.png "
                                  "--size 16x16 < textured.wrl");
    EXPECT_EQ(relative.iStatus, 0);
    EXPECT_EQ(relative.strErr, "");
    EXPECT_TRUE(Exists("u.png"));

    m_folder.Write("picture.bin", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\0'));
    const SvxRun picture = Shell("$NIVREL convert - out.qws < picture.bin");
    EXPECT_EQ(picture.iStatus, 2);
    EXPECT_EQ(
        picture.astrErrLines,
        std::vector<std::string>{"nivrel: <stdin>: error: cannot be read (standard input is read as a VRML97 "
                                 "world or a text scene; name the file for other forms)"});
    EXPECT_FALSE(Exists("out.qws"));
}

// A scene file that names no modules still reads: the host loads the module that provides a registry entry
// the file asks for, and the written file names it.
TEST_F(CommandLine, ASceneFileGetsTheModuleThatProvidesWhatItAsksFor)
{
    const SvxRun convert = Run({"convert", kExamples + "/shapes.qws", "shapes.qwb"});
    EXPECT_EQ(convert.iStatus, 0) << convert.strErr;
    EXPECT_EQ(convert.strErr, "");
    const SvxRun back = Run({"convert", "shapes.qwb", "-"});
    EXPECT_EQ(back.iStatus, 0) << back.strErr;
    EXPECT_NE(back.strOut.find("Name: \"geomdata\""), std::string::npos) << back.strOut;
    EXPECT_EQ(Run({"check", kExamples + "/shapes.qws"}).iStatus, 0);

    // What no module provides is said once.
    m_folder.Write("unknown.qws", "World: { Attributes: { Instance: { Type: 0 Name: \"Attributes/Entity\" } "
                                  "Instance: { Type: 7 Name: \"Attributes/Nowhere/Standard\" } } }\n");
    const SvxRun unknown = Run({"convert", "unknown.qws", "out.qws"});
    EXPECT_EQ(unknown.iStatus, 2);
    EXPECT_EQ(
        unknown.astrErrLines,
        std::vector<std::string>{
            "nivrel: unknown.qws: error: Cannot find registry entry called 'Attributes/Nowhere/Standard'."});
}

// The formats that the message lists are the readers' own, the same in every command and whatever the
// name: VRML97 worlds among them.
TEST_F(CommandLine, AnUnknownFormatListsEveryReaderOnce)
{
    m_folder.Write("notes.txt", "text");
    std::vector<std::string> astrLines;
    for (const std::vector<std::string>& astrArgs : {std::vector<std::string>{"check", "notes.txt"},
                                                     {"convert", "notes.txt", "out.qws"},
                                                     {"render", "notes.txt", "-o", "out.png"}})
    {
        const SvxRun run = Run(astrArgs);
        EXPECT_EQ(run.iStatus, 2);
        ASSERT_EQ(run.astrErrLines.size(), 1u) << run.strErr;
        astrLines.push_back(run.astrErrLines[0]);
    }
    EXPECT_EQ(astrLines[0], astrLines[1]);
    EXPECT_EQ(astrLines[0], astrLines[2]);
    EXPECT_EQ(
        astrLines[0].rfind("nivrel: notes.txt: error: not a recognised file format (the readers take ", 0),
        0u);
    for (const char* pszEnding : {" .WRL", " .QWS", " .PNG", " .WAV", " .TIF"})
        EXPECT_NE(astrLines[0].find(pszEnding), std::string::npos) << pszEnding;
}

// What a world needs and does not find is one line: a prototype world that cannot be read is one fatal
// error (no output), a font file or a script engine that is not there one warning.
TEST_F(CommandLine, WhatIsMissingIsSaidInOneLine)
{
    const std::string strLamp = kExamples + "/lamp.wrl";
    const std::string strNoProtos =
        "nivrel: " + m_folder.File("none.qws") +
        ": error: the VRML prototype world cannot be read (No such file or directory)";
    for (const std::vector<std::string>& astrArgs :
         {std::vector<std::string>{"check", strLamp},
          {"convert", strLamp, "lamp.qws"},
          {"render", strLamp, "-o", "lamp.png", "--size", "16x16"}})
    {
        std::vector<std::string> astrWithProtos = astrArgs;
        astrWithProtos.insert(astrWithProtos.end(), {"--vrmlprotos", "none.qws"});
        const SvxRun run = Run(astrWithProtos);
        EXPECT_EQ(run.iStatus, 2) << astrArgs[0];
        EXPECT_EQ(run.astrErrLines, std::vector<std::string>{strNoProtos}) << astrArgs[0];
        EXPECT_EQ(run.strOut, "") << astrArgs[0];
    }
    EXPECT_FALSE(Exists("lamp.qws"));
    EXPECT_FALSE(Exists("lamp.png"));

    m_folder.Write("text.wrl",
                   "#VRML V2.0 utf8\nShape { geometry Text { string \"hi\" fontStyle FontStyle { } } }\n");
    const SvxRun text =
        Run({"render", "text.wrl", "-o", "text.png", "--size", "16x16", "--fontpath", "nofonts"});
    EXPECT_EQ(text.iStatus, 0);
    EXPECT_EQ(text.astrErrLines,
              std::vector<std::string>{
                  "nivrel: text.wrl: warning: Font file \"DejaVuSerif.ttf\" not found (font folder \"" +
                  m_folder.File("nofonts") + "\"): text set in it shows nothing [10000]"});

    // ECMAScript runs; a language that no engine runs is said once.
    m_folder.Write("script.wrl", "#VRML V2.0 utf8\nScript { url \"javascript: function initialize() { }\" }\n"
                                 "Script { url \"Mover.class\" }\n");
    const SvxRun script = Run({"render", "script.wrl", "-o", "script.png", "--size", "16x16"});
    EXPECT_EQ(script.iStatus, 0);
    EXPECT_EQ(script.astrErrLines,
              std::vector<std::string>{"nivrel: script.wrl: warning: Script not run: no "
                                       "script engine takes application/x-java [10000]"});
}

} // namespace
