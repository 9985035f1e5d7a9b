// Tests of "nivrel convert" and "nivrel render" where a file can go wrong: OUT is replaced only by a whole
// new version (a damaged IN, a failed write and a signal leave it as it was, and no temporary file behind),
// what is not a file to read or write is refused with the file, the direction and the system's reason before
// anything waits on it, and a download that nobody waits for does not hold up the end of the program.
#include "support/http_server.h"
#include "support/nivrel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

using Quillomere::Test::RunNivrelIn;
using SvxRun = Quillomere::Test::SvxNivrelRun;

// A scene of many entities, so that its text form takes several kilobytes.
std::string Scene(int cEntities)
{
    std::string s = "World: { Attributes: { Instance: { Type: 0 Name: \"Attributes/Entity\" } } "
                    "Tree: { Entity: { ID: 1 Name: \"SCENE_ROOT\" Children: { ";
    for (int i = 0; i < cEntities; ++i)
        s += "Entity: { ID: " + std::to_string(i + 2) + " Name: \"Entity" + std::to_string(i) + "\" } ";
    return s + "} } } }\n";
}

const char* const kPrecious = "World: { Name: \"Precious\" }\n";

class NivrelOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strTemplate = (std::filesystem::temp_directory_path() / "nivrel-output-XXXXXX").string();
        ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
        m_strFolder = strTemplate;
        Write("in.qws", Scene(200));
        Write("damaged.qws", "World: { X: 1 }\n");
    }
    void TearDown() override { std::filesystem::remove_all(m_strFolder); }

    std::string Path(const std::string& strName) const { return m_strFolder + "/" + strName; }
    void Write(const std::string& strName, const std::string& strData) const
    {
        std::ofstream(Path(strName), std::ios::binary) << strData;
    }
    std::string Read(const std::string& strName) const
    {
        std::ifstream file(Path(strName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The names in the folder, hidden ones (where a temporary file would be) included.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_strFolder))
            names.insert(entry.path().filename().string());
        return names;
    }
    mode_t Mode(const std::string& strName) const
    {
        struct stat info = {};
        ::stat(Path(strName).c_str(), &info);
        return info.st_mode & 07777;
    }
    SvxRun Run(const std::vector<std::string>& astrArgs, const std::string& strSetUp = "") const
    {
        // A hang in open or in a transfer ends the run instead of the test.
        return RunNivrelIn(m_strFolder, astrArgs, strSetUp + " timeout 60");
    }
    // The diagnostic of an error about the file, with the system's reason.
    static std::string ErrorLine(const std::string& strFile, const std::string& strText,
                                 const std::string& strReason)
    {
        return "nivrel: " + strFile + ": error: " + strText + " (" + strReason + ")";
    }
    static bool HasLine(const SvxRun& run, const std::string& strLine)
    {
        for (const std::string& s : run.astrErrLines)
            if (s == strLine)
                return true;
        return false;
    }

    std::string m_strFolder;
};

TEST_F(NivrelOutput, OutIsReplacedOnlyByAWholeNewVersion)
{
    Write("out.qws", kPrecious);
    ::chmod(Path("out.qws").c_str(), 0640);
    const std::set<std::string> before = Names();

    // IN cannot be read whole: nothing is written.
    const SvxRun damaged = Run({"convert", "damaged.qws", "out.qws"});
    EXPECT_EQ(damaged.iStatus, 2);
    EXPECT_EQ(Read("out.qws"), kPrecious);
    EXPECT_EQ(Names(), before);

    // The write fails half way (no file may grow beyond a kilobyte or less): OUT keeps what it had. The
    // limit's signal, left as the shell gives it, would end the program: the program itself ignores it and
    // sees the failed write.
    const SvxRun full = Run({"convert", "in.qws", "out.qws"}, "ulimit -f 1;");
    EXPECT_EQ(full.iStatus, 2);
    EXPECT_EQ(full.astrErrLines,
              std::vector<std::string>{ErrorLine("out.qws", "cannot be written", "File too large")})
        << full.strErr;
    EXPECT_EQ(Read("out.qws"), kPrecious);
    EXPECT_EQ(Names(), before);

    // A whole new version replaces it, with the old one's permissions; a new file gets those of a new file.
    const SvxRun good = Run({"convert", "in.qws", "out.qws"}, "umask 022;");
    EXPECT_EQ(good.iStatus, 0) << good.strErr;
    EXPECT_NE(Read("out.qws").find("Name: \"Entity199\""), std::string::npos);
    EXPECT_EQ(Mode("out.qws"), 0640u);
    EXPECT_EQ(Run({"convert", "in.qws", "new.qws"}, "umask 027;").iStatus, 0);
    EXPECT_EQ(Mode("new.qws"), 0640u);
    EXPECT_EQ(Run({"convert", "in.qws", "open.qws"}, "umask 022;").iStatus, 0);
    EXPECT_EQ(Mode("open.qws"), 0644u);

    // OUT may be IN, also through a symbolic link, which stays a link.
    const std::string strText = Read("out.qws");
    std::filesystem::create_symlink("out.qws", Path("link.qws"));
    EXPECT_EQ(Run({"convert", "out.qws", "link.qws"}).iStatus, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.qws")));
    EXPECT_EQ(Read("out.qws"), strText);
    EXPECT_EQ(Names(),
              (std::set<std::string>{"damaged.qws", "in.qws", "link.qws", "new.qws", "open.qws", "out.qws"}));
}

// convert's OUT and render's picture alike.
TEST_F(NivrelOutput, AWriteEndedByASignalLeavesOutAsItWas)
{
    Write("out.qws", kPrecious);
    Write("out.png", kPrecious);
    const std::set<std::string> before = Names();
    const std::string strOutQws = Path("out.qws"), strOutPng = Path("out.png");
    for (const bool fRender : {false, true})
    {
        SCOPED_TRACE(fRender ? "render" : "convert");
        // IN comes from a server that never sends its body: the command waits in the transfer, with OUT's
        // new version already begun.
        HttpTesting::CvxTestServer server(4);
        HttpTesting::SvxReply stall = HttpTesting::Reply(200, Scene(3));
        stall.fStall = true;
        server.Add("/in.qws", stall);
        const std::string strURL = server.URL("/in.qws");
        const std::vector<const char*> apszArgs =
            fRender ? std::vector<const char*>{NIVREL_PROGRAM, "render",          strURL.c_str(),
                                               "-o",           strOutPng.c_str(), nullptr}
                    : std::vector<const char*>{NIVREL_PROGRAM, "convert", strURL.c_str(), strOutQws.c_str(),
                                               nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, NIVREL_PROGRAM, nullptr, nullptr, const_cast<char**>(apszArgs.data()),
                                environ),
                  0);
        for (int i = 0; i < 20000 && server.cRequests("/in.qws") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(server.cRequests("/in.qws"), 1);
        EXPECT_EQ(Names().size(), before.size() + 1) << "the new version is made before IN is read";

        ::kill(pid, SIGTERM);
        int iWait = 0;
        ASSERT_EQ(::waitpid(pid, &iWait, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(iWait) && WTERMSIG(iWait) == SIGTERM) << "the signal still ends the program";
        EXPECT_EQ(Read("out.qws"), kPrecious);
        EXPECT_EQ(Read("out.png"), kPrecious);
        EXPECT_EQ(Names(), before);
    }
}

// A picture that cannot be written whole leaves the one before it; "-o -" puts it on standard output.
TEST_F(NivrelOutput, RenderReplacesItsPictureOnlyWhenItIsWholeOrWritesItToStandardOutput)
{
    Write("out.png", kPrecious);
    const std::set<std::string> before = Names();
    // A picture of some kilobytes.
    const std::string strWorld = std::string(NIVREL_EXAMPLES_DIR) + "/shapes.qws";
    const std::vector<std::string> astrRender = {"render", strWorld, "-o", "out.png", "--size", "160x120"};
    const SvxRun limited = Run(astrRender, "ulimit -f 1;");
    EXPECT_EQ(limited.iStatus, 2);
    EXPECT_EQ(limited.astrErrLines,
              std::vector<std::string>{ErrorLine("out.png", "cannot be written", "File too large")});
    EXPECT_EQ(Read("out.png"), kPrecious);
    EXPECT_EQ(Names(), before);

    const SvxRun good = Run(astrRender);
    EXPECT_EQ(good.iStatus, 0) << good.strErr;
    const std::string strPicture = Read("out.png");
    EXPECT_EQ(strPicture.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    const SvxRun piped = Run({"render", strWorld, "-o", "-", "--size", "160x120"});
    EXPECT_EQ(piped.iStatus, 0) << piped.strErr;
    EXPECT_EQ(piped.strOut, strPicture);
    EXPECT_EQ(Names(), before);
    // Standard output that cannot take it is a failed write as well.
    const SvxRun full = Run({"render", strWorld, "-o", "-", "--size", "160x120"}, "exec >/dev/full;");
    EXPECT_EQ(full.iStatus, 2);
    EXPECT_EQ(full.astrErrLines, std::vector<std::string>{
                                     ErrorLine("<stdout>", "cannot be written", "No space left on device")});
}

TEST_F(NivrelOutput, WhatIsNoFileToReadOrWriteIsRefusedWithTheReason)
{
    Write("out.qws", kPrecious);
    std::filesystem::create_directory(Path("folder.qws"));
    ASSERT_EQ(::mkfifo(Path("fifo.qws").c_str(), 0600), 0);
    const struct
    {
        std::vector<std::string> astrArgs;
        std::string strLine;
    } aCases[] = {
        // Nobody reads the FIFO: opening it to write would wait for ever, opening it to read as well.
        {{"convert", "in.qws", "fifo.qws"}, ErrorLine("fifo.qws", "cannot be written", "not a regular file")},
        {{"convert", "in.qws", "folder.qws"}, ErrorLine("folder.qws", "cannot be written", "Is a directory")},
        {{"convert", "in.qws", "missing/out.qws"},
         ErrorLine("missing/out.qws", "cannot be written", "No such file or directory")},
        {{"convert", "in.qws", "http://host/out.qws"},
         ErrorLine("http://host/out.qws", "cannot be written", "not a file of this machine")},
        {{"convert", "fifo.qws", "out.qws"}, ErrorLine("fifo.qws", "cannot be read", "not a regular file")},
        {{"convert", "folder.qws", "out.qws"}, ErrorLine("folder.qws", "cannot be read", "Is a directory")},
        // A folder is said as what it is whatever its name, before any reader is looked for.
        {{"convert", ".", "out.qws"}, ErrorLine(".", "cannot be read", "Is a directory")},
        {{"check", "."}, ErrorLine(".", "cannot be read", "Is a directory")},
        {{"render", ".", "-o", "out.png"}, ErrorLine(".", "cannot be read", "Is a directory")},
        {{"convert", "missing.qws", "out.qws"},
         ErrorLine("missing.qws", "cannot be read", "No such file or directory")},
        {{"render", "in.qws", "-o", "fifo.png"},
         ErrorLine("fifo.png", "cannot be written", "not a regular file")},
        {{"render", "in.qws", "-o", "folder.png"},
         ErrorLine("folder.png", "cannot be written", "Is a directory")},
    };
    std::filesystem::create_directory(Path("folder.png"));
    ASSERT_EQ(::mkfifo(Path("fifo.png").c_str(), 0600), 0);
    for (const auto& c : aCases)
    {
        const SvxRun run = Run(c.astrArgs);
        EXPECT_EQ(run.iStatus, 2) << c.strLine;
        EXPECT_EQ(run.strErr, c.strLine + "\n") << c.strLine;
        EXPECT_EQ(run.strOut, "") << c.strLine;
    }
    EXPECT_EQ(Read("out.qws"), kPrecious);

    // What this process may not write or read (the superuser may do both).
    if (::geteuid() == 0)
        return;
    ::chmod(Path("out.qws").c_str(), 0444);
    const SvxRun locked = Run({"convert", "in.qws", "out.qws"});
    EXPECT_EQ(locked.iStatus, 2);
    EXPECT_TRUE(HasLine(locked, ErrorLine("out.qws", "cannot be written", "Permission denied")))
        << locked.strErr;
    EXPECT_EQ(Read("out.qws"), kPrecious);
    // A file that may be written, in a folder that takes no new file: its new version cannot be made.
    std::filesystem::create_directory(Path("locked"));
    Write("locked/out.qws", kPrecious);
    ::chmod(Path("locked").c_str(), 0555);
    const SvxRun folder = Run({"convert", "in.qws", "locked/out.qws"});
    ::chmod(Path("locked").c_str(), 0755);
    EXPECT_EQ(folder.iStatus, 2);
    EXPECT_TRUE(
        HasLine(folder, ErrorLine("locked/out.qws", "cannot be written", "Permission denied in its folder")))
        << folder.strErr;
    EXPECT_EQ(Read("locked/out.qws"), kPrecious);
    ::chmod(Path("in.qws").c_str(), 0);
    const SvxRun secret = Run({"convert", "in.qws", "new.qws"});
    EXPECT_EQ(secret.iStatus, 2);
    EXPECT_TRUE(HasLine(secret, ErrorLine("in.qws", "cannot be read", "Permission denied"))) << secret.strErr;
}

TEST_F(NivrelOutput, ADownloadNobodyWaitsForDoesNotHoldUpTheEnd)
{
    HttpTesting::CvxTestServer server(4);
    HttpTesting::SvxReply stall = HttpTesting::Reply(200, std::string(100, 'x'));
    stall.fStall = true;
    server.Add("/stall.png", stall);
    // The picture's download begins while the scene is read; the scene then turns out damaged, so its world
    // goes at once and nobody waits for the picture any more.
    std::string strScene =
        "World: { Modules: { Instance: { Name: \"StdAttributes\" Location: \"%LibPath%\\\\geomdata.dll\" } "
        "Instance: { Name: \"RasterCodecs\" Location: \"%LibPath%\\\\rastercodecs.dll\" } } "
        "Attributes: { Instance: { Type: 0 Name: \"Attributes/Entity\" } "
        "Instance: { Type: 2 Name: \"Attributes/ColorMap/Inline\" } } "
        "Tree: { Entity: { ID: 1 Name: \"SCENE_ROOT\" Children: { "
        "Entity: { ID: 2 Name: \"Picture\" Attributes: { Type: 2 Instance: { ID: 3 URL: \"" +
        server.URL("/stall.png") + "\" } } } ";
    // Entities to read meanwhile, so that the download has begun when the damage is found.
    for (int i = 0; i < 5000; ++i)
        strScene += "Entity: { ID: " + std::to_string(i + 10) + " } ";
    Write("main.qws",
          strScene + "Entity: { ID: 4 Name: \"Broken\" Children: { Reference: 99999 } } } } } }\n");
    // The server never ends the stall, so a transfer that nobody gave up would only end by the host's own
    // rule for stalled transfers (30 s), with that rule's reason. The run is judged by the reason, not by how
    // long it took on a loaded machine; the time limit is only a net for a run that never ends.
    const SvxRun run = RunNivrelIn(m_strFolder, {"-v", "convert", "main.qws", "out.qws"}, "timeout 300");
    EXPECT_EQ(run.iStatus, 2) << run.strErr;
    EXPECT_TRUE(HasLine(run, "nivrel: main.qws: error: Invalid reference to entity #99999.")) << run.strErr;
    // A download asked for but not yet begun when the world went is not begun at all; one that reached the
    // server was given up because nobody waited for it.
    if (server.cRequests("/stall.png") == 1)
    {
        EXPECT_TRUE(
            HasLine(run, "-- " + server.URL("/stall.png") + ": given up: nobody waits for the file any more"))
            << run.strErr;
    }
}

} // namespace
