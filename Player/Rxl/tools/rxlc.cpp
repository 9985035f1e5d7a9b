// rxlc: compiles RXL program text to byte code, decompiles byte code back to text, and checks that text
// survives compile -> decompile -> compile unchanged.
#include "Rxl/compiler.h"
#include "Rxl/decompiler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace Quillomere;

namespace
{

// Printed to standard output when asked for with --help, and to standard error with exit status 2
// when the arguments make no sense.
constexpr const char* kUsage =
    "usage: rxlc [compile] FILE.rxl [-o OUT]   compile program text; print the bytes, or write them to OUT\n"
    "       rxlc decompile FILE | -d FILE      print the program text of the byte code in FILE\n"
    "       rxlc roundtrip FILE.rxl...          check compile -> decompile -> compile gives equal bytes\n"
    "       rxlc --help\n"
    "Errors go to standard error as FILE:LINE:COLUMN: error: TEXT (code N). Exit status: 0 success, 1 an "
    "error\n"
    "in a program (or a round trip that differs), 2 bad arguments or a file that cannot be read or "
    "written.\n";

// Reads in binary mode, because byte code must not have line endings translated. An empty file
// gives an empty string; nullopt means the file could not be opened.
std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReportCompileError(const std::string& path, const RxlCompileResult& r)
{
    // The error text is copied into a std::string to give %s a terminated string; the temporary
    // lives until fprintf returns.
    std::fprintf(stderr, "%s:%u:%u: error: %s (code %d)\n", path.c_str(), r.line, r.column,
                 std::string(RxlCompileErrorText(r.status)).c_str(), r.status);
}

// Returns the exit status. With a null pOut the bytes are printed as decimal numbers.
int Compile(const std::string& path, const char* pOut)
{
    const std::optional<std::string> source = ReadFile(path);
    if (!source)
    {
        std::fprintf(stderr, "rxlc: cannot read %s\n", path.c_str());
        return 2;
    }
    RxlKeywordTable table;
    const RxlCompileResult r = CompileBehaviour(table, *source);
    if (!r.Ok())
    {
        ReportCompileError(path, r);
        return 1;
    }
    if (pOut)
    {
        // Opened only after the program has compiled, so an error in the text leaves an existing
        // output file as it was.
        std::ofstream out(pOut, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(r.code.data()), static_cast<std::streamsize>(r.code.size()));
        // Flushing brings out a write error while it can still be reported. A file that could not
        // be opened ends up here too, since the stream stays in its failed state.
        if (!out.flush())
        {
            std::fprintf(stderr, "rxlc: cannot write %s\n", pOut);
            return 2;
        }
        return 0;
    }
    // Sixteen numbers to a line: 20 bytes print as a line of 16 and a line of 4. Empty code prints
    // nothing.
    for (size_t i = 0; i < r.code.size(); ++i)
        std::printf("%u%c", r.code[i], (i % 16 == 15 || i + 1 == r.code.size()) ? '\n' : ' ');
    return 0;
}

int Decompile(const std::string& path)
{
    const std::optional<std::string> bytes = ReadFile(path);
    if (!bytes)
    {
        std::fprintf(stderr, "rxlc: cannot read %s\n", path.c_str());
        return 2;
    }
    RxlKeywordTable table;
    RxlDecompileOptions options;
    // Lines end in a plain line feed, as the text goes to stdout, which adds the carriage return
    // itself on platforms that use one.
    options.crlf = false;
    const RxlDecompileResult r =
        DecompileBehaviour(table, {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, options);
    // Only a negative status is a failure.
    if (r.status < 0)
    {
        std::fprintf(stderr, "%s: error: %s\n", path.c_str(), r.failure.c_str());
        return 1;
    }
    std::fwrite(r.text.data(), 1, r.text.size(), stdout);
    return 0;
}

// Checks each file even after a failure and returns the worst status. An unreadable file sets 2
// outright, while the other failures use max, so a later 1 cannot lower an earlier 2.
int RoundTrip(const std::vector<std::string>& paths)
{
    RxlKeywordTable table;
    int status = 0;
    for (const std::string& path : paths)
    {
        const std::optional<std::string> source = ReadFile(path);
        if (!source)
        {
            std::fprintf(stderr, "rxlc: cannot read %s\n", path.c_str());
            status = 2;
            continue;
        }
        RxlCompileOptions keep;
        keep.keepComments = true;
        keep.keepNames = true;
        const RxlCompileResult first = CompileBehaviour(table, *source, keep);
        if (!first.Ok())
        {
            ReportCompileError(path, first);
            status = std::max(status, 1);
            continue;
        }
        RxlDecompileOptions options;
        options.comments = first.comments;
        options.names = first.names;
        const RxlDecompileResult text = DecompileBehaviour(table, first.code, options);
        if (text.status < 0)
        {
            std::fprintf(stderr, "%s: error: the code does not decompile: %s\n", path.c_str(),
                         text.failure.c_str());
            status = std::max(status, 1);
            continue;
        }
        // Uses the same options as the first compilation, so a difference in the bytes comes from
        // the text alone.
        const RxlCompileResult second = CompileBehaviour(table, text.text, keep);
        if (!second.Ok())
        {
            std::fprintf(stderr, "%s: error: the decompiled text does not compile: %s (code %d) at line %u\n",
                         path.c_str(), std::string(RxlCompileErrorText(second.status)).c_str(), second.status,
                         second.line);
            status = std::max(status, 1);
            continue;
        }
        if (second.code != first.code)
        {
            size_t at = 0;
            // Stops at the end of the shorter code: if 10 bytes are the beginning of 12, the first
            // difference is reported at byte 10.
            while (at < first.code.size() && at < second.code.size() && first.code[at] == second.code[at])
                ++at;
            std::fprintf(stderr, "%s: error: the bytes differ after the round trip, first at byte %zu\n",
                         path.c_str(), at);
            status = std::max(status, 1);
            continue;
        }
        std::printf("%s: ok (%zu bytes)\n", path.c_str(), first.code.size());
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h")
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0] == "decompile" || args[0] == "-d")
    {
        if (args.size() != 2)
        {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return Decompile(args[1]);
    }
    if (args[0] == "roundtrip")
    {
        if (args.size() < 2)
        {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return RoundTrip({args.begin() + 1, args.end()});
    }
    // The word is optional; without it the arguments are the same as in the short form.
    if (args[0] == "compile")
        args.erase(args.begin());
    std::string out;
    std::string file;
    for (size_t i = 0; i < args.size(); ++i)
    {
        // The word after -o is taken as it is, even with a leading dash, and a later -o replaces
        // an earlier one. A -o at the end, an unknown option or a second file falls through to the
        // usage text.
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else if (file.empty() && !args[i].empty() && args[i][0] != '-')
            file = args[i];
        else
        {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Reached by "compile" alone, or by -o OUT without a program.
    if (file.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // An empty name after -o counts as none, and the bytes are printed.
    return Compile(file, out.empty() ? nullptr : out.c_str());
}
