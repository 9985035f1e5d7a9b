// Tests of the nivrel program as a user runs it: the registry after start-up, modules named on the command
// line, pictures converted with or without them, diagnostics with -v, help texts, and one-line errors with
// their exit statuses.
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using SvxRun = Quillomere::Test::SvxNivrelRun;

// Runs nivrel with the arguments, from a folder that is not the build's, and collects both outputs.
SvxRun RunNivrel(const std::vector<std::string>& astrArgs)
{
    return Quillomere::Test::RunNivrelIn("/", astrArgs);
}

bool Has(const std::vector<std::string>& a, const std::string& s)
{
    return std::find(a.begin(), a.end(), s) != a.end();
}

TEST(Nivrel, RegistryPrintsThePathsOfTheStartedCore)
{
    const SvxRun run = RunNivrel({"registry"});
    EXPECT_EQ(run.iStatus, 0);
    for (const char* pszPath : {"World/System",
                                "World/System/AttributeNames",
                                "World/System/POI/World/OnCreate",
                                "PublicSymbols",
                                "Attributes/Entity",
                                "POI/System/OnWorldCreate",
                                "POI/System/OnWorldDestroy",
                                "POI/Thread/Initialize",
                                "POI/Thread/ShutDown",
                                "POI/Executor/RegisterFunction",
                                "POI/Executor/RegisterStruct",
                                "POI/Executor/Remove",
                                "Macros/LibPath",
                                "Macros/URL",
                                "Macros/VRMLProtos",
                                "Macros/FontPath",
                                "Macros/JavaClasspath",
                                "POI/BootStrap/Container/GetFile",
                                "POI/BootStrap/GO",
                                "POI/BootStrap/Idle",
                                "POI/BootStrap/Message",
                                "POI/BootStrap/MainCreate",
                                "POI/BootStrap/MainDestroy",
                                "POI/BootStrap/MainMove",
                                "POI/BootStrap/MainResize",
                                "POI/BootStrap/MainRecalcLayout",
                                "POI/BootStrap/MainPaletteChanged",
                                "POI/BootStrap/UserCommand",
                                "POI/BootStrap/Exit",
                                "POI/BootStrap/LinkTo",
                                "POI/BootStrap/Progress",
                                "POI/BootStrap/ProgressText"})
        EXPECT_TRUE(Has(run.astrOutLines, pszPath)) << pszPath;
    // Every line is one path: no empty lines, none starting with a slash, each printed once.
    std::vector<std::string> aSorted = run.astrOutLines;
    std::sort(aSorted.begin(), aSorted.end());
    EXPECT_EQ(std::adjacent_find(aSorted.begin(), aSorted.end()), aSorted.end());
    for (const std::string& strLine : run.astrOutLines)
        EXPECT_TRUE(!strLine.empty() && strLine[0] != '/') << strLine;
    // Without -v no diagnostics; the scene store, where it is missing, is one warning line.
    for (const std::string& strLine : run.astrErrLines)
        EXPECT_EQ(strLine.rfind("nivrel: warning: Failed to load module \"Standard Archives\" from ", 0), 0u)
            << strLine;
    EXPECT_LE(run.astrErrLines.size(), 1u);
}

// A 2x1 24-bit picture: file header, information header, one row (blue, then red) padded to four bytes.
void WriteTinyBMP(const std::string& strPath)
{
    const unsigned char ab[] = {'B', 'M', 62, 0, 0, 0,   0, 0, 0, 0, 54, 0, 0, 0,                    // file
                                40,  0,   0,  0, 2, 0,   0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, // info
                                8,   0,   0,  0, 0, 0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
                                255, 0,   0,  0, 0, 255, 0, 0}; // pixels
    std::ofstream(strPath, std::ios::binary).write(reinterpret_cast<const char*>(ab), sizeof ab);
}

std::string ReadAll(const std::string& strPath)
{
    std::ifstream is(strPath, std::ios::binary);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
}

// A picture becomes an image entity; the written scene file names the modules it needs, so it reads back
// without any module named on the command line and writes back unchanged.
TEST(Nivrel, APictureConvertsToASceneFileThatReadsBackOnItsOwn)
{
    const std::string strBase = "/tmp/nivrel-test-picture-" + std::to_string(::getpid());
    WriteTinyBMP(strBase + ".bmp");
    const SvxRun first = RunNivrel({"convert", "--module", "rastercodecs", "--module", "geomdata",
                                    strBase + ".bmp", strBase + "-1.qws"});
    EXPECT_EQ(first.iStatus, 0);
    const std::string strFirst = ReadAll(strBase + "-1.qws");
    EXPECT_NE(strFirst.find("Name: \"NewImage\""), std::string::npos);
    EXPECT_NE(strFirst.find("Location: \"geomdata\""), std::string::npos);
    EXPECT_NE(strFirst.find("Width: 2"), std::string::npos);

    const SvxRun second = RunNivrel({"convert", strBase + "-1.qws", strBase + "-2.qws"});
    EXPECT_EQ(second.iStatus, 0);
    EXPECT_EQ(ReadAll(strBase + "-2.qws"), strFirst);
    for (const char* pszEnding : {".bmp", "-1.qws", "-2.qws"})
        std::remove((strBase + pszEnding).c_str());
}

// A new user names no modules: the one that reads the picture, and the one its image needs, are loaded for
// it; naming only one of them is enough too.
TEST(Nivrel, APictureNeedsNoModuleNamed)
{
    const std::string strBase = "/tmp/nivrel-test-unnamed-" + std::to_string(::getpid());
    WriteTinyBMP(strBase + ".bmp");
    const std::vector<std::string> aastrModules[] = {
        {}, {"--module", "rastercodecs"}, {"--module", "geomdata"}};
    for (const std::vector<std::string>& astrModules : aastrModules)
    {
        std::vector<std::string> astrArgs = {"convert"};
        astrArgs.insert(astrArgs.end(), astrModules.begin(), astrModules.end());
        astrArgs.insert(astrArgs.end(), {strBase + ".bmp", strBase + ".qws"});
        const SvxRun run = RunNivrel(astrArgs);
        EXPECT_EQ(run.iStatus, 0) << astrModules.size();
        EXPECT_TRUE(run.astrErrLines.empty()) << run.strErr;
        const std::string strText = ReadAll(strBase + ".qws");
        for (const char* pszPart :
             {"Name: \"NewImage\"", "Width: 2", "Location: \"geomdata\"", "Location: \"rastercodecs\""})
            EXPECT_NE(strText.find(pszPart), std::string::npos) << pszPart << " with " << astrModules.size();
    }
    for (const char* pszEnding : {".bmp", ".qws"})
        std::remove((strBase + pszEnding).c_str());
}

// A 1x1 grey TIFF picture, uncompressed: header, one directory of eight entries, the pixel.
std::string TinyTIFF()
{
    std::string s("II*\0\x08\0\0\0", 8);
    const auto put16 = [&s](unsigned v) { s += std::string{char(v & 0xFF), char(v >> 8)}; };
    const auto put32 = [&](unsigned v)
    {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const unsigned auEntries[][3] = {{256, 3, 1}, {257, 3, 1},   {258, 3, 8}, {259, 3, 1},
                                     {262, 3, 1}, {273, 4, 110}, {278, 3, 1}, {279, 4, 1}};
    put16(8);
    for (const auto& entry : auEntries)
    {
        put16(entry[0]);
        put16(entry[1]);
        put32(1);
        put32(entry[2]);
    }
    put32(0);
    return s + "\x80";
}

// Other spellings of picture endings, and pictures that cannot be read, each with what the user is told.
TEST(Nivrel, PictureEndingsAndPicturesThatCannotBeRead)
{
    std::string strTemplate = "/tmp/nivrel-test-pictures-XXXXXX";
    ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
    const std::string strFolder = strTemplate;
    std::ofstream(strFolder + "/t.tif", std::ios::binary) << TinyTIFF();
    std::ofstream(strFolder + "/j.jpeg", std::ios::binary) << "not a picture";
    // A picture 20000 pixels wide, whose pixels are never reached.
    WriteTinyBMP(strFolder + "/wide.bmp");
    std::string strWide = ReadAll(strFolder + "/wide.bmp");
    strWide[18] = char(20000 & 0xFF);
    strWide[19] = char(20000 >> 8);
    std::ofstream(strFolder + "/wide.bmp", std::ios::binary) << strWide;
    const std::string strOut = strFolder + "/out.qws";

    const struct
    {
        const char* pszIn;
        int iStatus;
        std::string strLine;
    } aCases[] = {
        {"t.tif", 0, ""},
        {"j.jpeg", 2, "j.jpeg: error: Invalid JPEG file"},
        {"wide.bmp", 2,
         "wide.bmp: error: BMP Image conversion failed: the picture is larger than the readers take (at most "
         "16384 pixels a side, 67108864 pixels, a file of 268435456 bytes)"},
        {"missing.png", 2, "missing.png: error: cannot be read (No such file or directory)"},
    };
    for (const auto& c : aCases)
    {
        std::filesystem::remove(strOut);
        const SvxRun run = RunNivrel({"convert", strFolder + "/" + c.pszIn, strOut});
        EXPECT_EQ(run.iStatus, c.iStatus) << c.pszIn << ": " << run.strErr;
        if (c.strLine.empty())
            EXPECT_NE(ReadAll(strOut).find("Width: 1"), std::string::npos) << c.pszIn;
        else
        {
            EXPECT_EQ(run.astrErrLines, std::vector<std::string>{"nivrel: " + strFolder + "/" + c.strLine})
                << run.strErr;
            EXPECT_FALSE(std::filesystem::exists(strOut)) << c.pszIn;
        }
    }

    // Where the picture modules cannot be loaded, the message names them.
    const std::string strLibPath = strFolder + "/lib";
    std::filesystem::create_directory(strLibPath);
    std::filesystem::create_symlink(std::string(NIVREL_MODULE_DIR) + "/scenestore.so",
                                    strLibPath + "/scenestore.so");
    const SvxRun run = RunNivrel({"convert", "--libpath", strLibPath, strFolder + "/wide.bmp", strOut});
    EXPECT_EQ(run.iStatus, 2);
    ASSERT_EQ(run.astrErrLines.size(), 1u) << run.strErr;
    const std::string& strLine = run.astrErrLines[0];
    // The endings are those of the readers that are there: none of the picture readers' or their aliases.
    EXPECT_EQ(
        strLine.rfind("nivrel: " + strFolder +
                          "/wide.bmp: error: not a recognised file format (the readers take .QWS .QWB .QWR, "
                          "also gzip-compressed;",
                      0),
        0u)
        << strLine;
    const std::string strEnd =
        "; pictures are read with --module rastercodecs --module geomdata, which could not be "
        "loaded: Failed to load module \"rastercodecs\" from \"" +
        strLibPath + "/rastercodecs.so\")";
    EXPECT_EQ(strLine.substr(strLine.size() - std::min(strLine.size(), strEnd.size())), strEnd) << strLine;
    std::filesystem::remove_all(strFolder);
}

TEST(Nivrel, ModulesNamedOnTheCommandLineAreLoadedIntoTheSystemWorld)
{
    const SvxRun quiet = RunNivrel({"registry", "--module", "testmodule"});
    EXPECT_EQ(quiet.iStatus, 0);
    EXPECT_TRUE(Has(quiet.astrOutLines, "Modules/testmodule"));
    EXPECT_TRUE(Has(quiet.astrOutLines, "Attributes/testmoduleThing"));
    EXPECT_FALSE(Has(quiet.astrErrLines, "-- Initialising testmodule module."));

    const SvxRun verbose = RunNivrel({"-v", "registry", "--module", "testmodule", "--module", "testmodule2"});
    EXPECT_EQ(verbose.iStatus, 0);
    EXPECT_TRUE(Has(verbose.astrErrLines, "-- Initialising testmodule module."));
    EXPECT_TRUE(Has(verbose.astrErrLines, "-- Initialising testmodule2 module."));
    EXPECT_FALSE(Has(verbose.astrOutLines, "-- Initialising testmodule module."))
        << "diagnostics stay off stdout";
}

TEST(Nivrel, AModuleThatCannotBeLoadedIsAnError)
{
    const SvxRun run = RunNivrel({"registry", "--libpath", "/nonexistent/nivrel", "--module", "testmodule"});
    EXPECT_EQ(run.iStatus, 2);
    EXPECT_TRUE(run.astrOutLines.empty());
    EXPECT_TRUE(Has(
        run.astrErrLines,
        "nivrel: error: Failed to load module \"testmodule\" from \"/nonexistent/nivrel/testmodule.so\""));
}

TEST(Nivrel, EveryCommandHasHelp)
{
    const SvxRun general = RunNivrel({"--help"});
    EXPECT_EQ(general.iStatus, 0);
    EXPECT_EQ(general.strOut.rfind("Usage: nivrel COMMAND", 0), 0u);
    EXPECT_NE(general.strOut.find("\n  registry"), std::string::npos);

    const SvxRun registry = RunNivrel({"registry", "--help"});
    EXPECT_EQ(registry.iStatus, 0);
    EXPECT_EQ(registry.strOut.rfind("Usage: nivrel registry", 0), 0u);
    EXPECT_NE(registry.strOut.find("--module NAME"), std::string::npos);
    EXPECT_TRUE(registry.astrErrLines.empty());
}

TEST(Nivrel, ErrorsAreOneLineOnStandardError)
{
    const struct
    {
        std::vector<std::string> astrArgs;
        const char* pszStart;
    } aCases[] = {
        {{}, "nivrel: error: no command given"},
        {{"frobnicate"}, "nivrel: error: unknown command 'frobnicate'"},
        {{"registry", "--bogus"}, "nivrel: error: unknown option '--bogus' (see 'nivrel registry --help')"},
        {{"registry", "--libpath"}, "nivrel: error: option '--libpath' needs a value"},
        {{"registry", "extra"}, "nivrel: error: registry takes no arguments"},
        // An option of another command is not silently ignored.
        {{"convert", "a.qws", "b.qws", "-o", "c.qws"}, "nivrel: error: convert takes no option '--output'"},
        {{"check", "a.wrl", "--until", "3"}, "nivrel: error: check takes no option '--until'"},
        {{"view", "a.wrl", "--time", "3"}, "nivrel: error: view takes no option '--time'"},
        {{"render", "a.wrl", "-o", "a.jpg"},
         "nivrel: error: render writes PNG pictures only: OUT must end in .png or be - (got 'a.jpg')"},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run = RunNivrel(c.astrArgs);
        EXPECT_EQ(run.iStatus, 2) << c.pszStart;
        ASSERT_EQ(run.astrErrLines.size(), 1u) << c.pszStart;
        EXPECT_EQ(run.astrErrLines[0].rfind(c.pszStart, 0), 0u) << run.astrErrLines[0];
        EXPECT_TRUE(run.strOut.empty());
    }
}

} // namespace
