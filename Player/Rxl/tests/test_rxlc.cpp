// The tool rxlc: compiling to bytes or a file, decompiling a file, errors on one line of standard error with
// their line and column, and the exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// What one run of the tool left behind: its exit status and the text of both output streams. The
// status stays -1 unless the process ended normally.
struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

class Rxlc : public ::testing::Test
{
protected:
    Rxlc()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process use the same name in turn, the destructor having
        // emptied it in between.
        m_dir = std::filesystem::temp_directory_path() / ("rxlc_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
    }
    ~Rxlc() override { std::filesystem::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_dir / name;
        // Binary mode and the string's own length let this write compiled code with zero bytes as
        // well as source. The temporary stream is closed at the end of the statement, so the tool
        // finds the whole text.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    static std::string Read(const std::filesystem::path& path)
    {
        // A file that cannot be opened reads as an empty string, not as an error.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Goes through the shell, which splits the arguments at spaces and does the redirection. Each
    // run overwrites out and err, so they are read into the outcome at once.
    Outcome Run(const std::string& arguments)
    {
        const std::string command = std::string(RXLC_PATH) + " " + arguments + " > " +
                                    (m_dir / "out").string() + " 2> " + (m_dir / "err").string();
        Outcome o;
        const int raw = std::system(command.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = Read(m_dir / "out");
        o.err = Read(m_dir / "err");
        return o;
    }

    std::filesystem::path m_dir;
};

} // namespace

TEST_F(Rxlc, CompilesPrintsAndWritesBytes)
{
    const std::string source = Write("p.rxl", "long x;\nx = 5;\n");
    const Outcome printed = Run(source);
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, "15 1 7 0 99 3 0 0 0 0 0 40 142 240 5 66\n33 0\n");
    const std::string code = (m_dir / "p.bin").string();
    EXPECT_EQ(Run("compile " + source + " -o " + code).status, 0);
    // The same code as printed above: 16 numbers on the first line and 2 on the second make 18
    // bytes.
    EXPECT_EQ(Read(code).size(), 18u);
    const Outcome text = Run("-d " + code);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "long   v00;\nv00=5;\n");
    EXPECT_EQ(Run("decompile " + code).out, text.out);
}

TEST_F(Rxlc, ErrorsAndExitStatuses)
{
    const std::string bad = Write("bad.rxl", "long x;\n\n  x = y;\n");
    const Outcome error = Run(bad);
    EXPECT_EQ(error.status, 1);
    EXPECT_EQ(error.err, bad + ":3:7: error: unknown name (code -19)\n");
    EXPECT_EQ(error.out, "");
    EXPECT_EQ(Run("roundtrip " + bad).status, 1);
    // The explicit length 2 keeps the zero byte, at which a plain C string would end.
    EXPECT_EQ(Run("-d " + Write("bad.bin", std::string("\x19\x00", 2))).status, 1);
    // Status 1 is for input that was read but is wrong; a file that does not exist and a call
    // without a file give 2.
    EXPECT_EQ(Run((m_dir / "missing.rxl").string()).status, 2);
    EXPECT_EQ(Run("").status, 2);
    EXPECT_EQ(Run("-d").status, 2);
    const Outcome help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: rxlc"), std::string::npos);
}
