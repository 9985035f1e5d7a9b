// tembrax-oldres: writes an old resource file ("RSRC") from its text, the fixtures of the resource converter.
#include "Dialogs/oldresourcetext.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace Quillomere;

int main(int argc, char** argv)
{
    const char* pszUsage = "usage: tembrax-oldres RESOURCES.txt -o FILE";
    std::string strIn, strOut;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::printf("%s\nWrites the old resource file the text describes into FILE.\n", pszUsage);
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
    OldResourceWriter writer;
    std::string strError;
    if (!ParseOldResourceText(text.str(), writer, strError))
    {
        std::fprintf(stderr, "%s:%s\n", strIn.c_str(), strError.c_str());
        return 1;
    }
    std::vector<uint8_t> ab = writer.Build();
    std::string strTemp = strOut + ".part";
    {
        std::ofstream out(strTemp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
        if (!out.flush())
        {
            std::remove(strTemp.c_str());
            std::fprintf(stderr, "%s: cannot be written\n", strOut.c_str());
            return 2;
        }
    }
    if (std::rename(strTemp.c_str(), strOut.c_str()) != 0)
    {
        std::remove(strTemp.c_str());
        std::fprintf(stderr, "%s: cannot be written\n", strOut.c_str());
        return 2;
    }
    return 0;
}
