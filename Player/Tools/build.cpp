// tembrax-build: builds a world's block set from its text description.
#include "worldtext.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace Quillomere;

int main(int argc, char** argv)
{
    const char* pszUsage = "usage: tembrax-build WORLD.txt -o DIR";
    std::string strIn, strOut;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::printf("%s\nBuilds the block set of the world the text describes into DIR.\n", pszUsage);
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
    WorldBuilder builder;
    std::string strError;
    if (!ParseWorldText(text.str(), builder, strError))
    {
        std::fprintf(stderr, "%s:%s\n", strIn.c_str(), strError.c_str());
        return 1;
    }
    if (!builder.WriteSet(strOut, strError))
    {
        std::fprintf(stderr, "%s\n", strError.c_str());
        return 2;
    }
    return 0;
}
