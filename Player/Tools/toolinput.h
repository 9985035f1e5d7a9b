// The command line of the tools that turn one text file into one output: "TOOL IN -o OUT", or --help.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace Quillomere
{

// Reads the arguments and the input's text; the exit status to end with when the tool is not to go on (0
// after --help, 2 for a wrong command line or an input that cannot be read), else none.
inline std::optional<int> ReadToolInput(int argc, char** argv, const char* pszUsage, const char* pszHelp,
                                        std::string& strIn, std::string& strOut, std::string& strText)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::printf("%s\n%s\n", pszUsage, pszHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            strOut = argv[++i];
        else if (strIn.empty() && argv[i][0] != '-')
            strIn = argv[i];
        else
        {
            std::fprintf(stderr, "%s\n", pszUsage);
            return 2;
        }
    }
    if (strIn.empty() || strOut.empty())
    {
        std::fprintf(stderr, "%s\n", pszUsage);
        return 2;
    }
    std::ifstream in(strIn, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot be read\n", strIn.c_str());
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    strText = text.str();
    return std::nullopt;
}

} // namespace Quillomere
