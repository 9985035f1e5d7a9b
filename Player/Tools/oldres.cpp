// tembrax-oldres: writes an old resource file ("RSRC") from its text, the fixtures of the resource converter.
#include "Dialogs/oldresourcetext.h"
#include "Tools/toolinput.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace Quillomere;

int main(int argc, char** argv)
{
    std::string strIn, strOut, strText;
    if (std::optional<int> iExit = ReadToolInput(argc, argv, "usage: tembrax-oldres RESOURCES.txt -o FILE",
                                                 "Writes the old resource file the text describes into FILE.",
                                                 strIn, strOut, strText))
        return *iExit;
    OldResourceWriter writer;
    std::string strError;
    if (!ParseOldResourceText(strText, writer, strError))
    {
        std::fprintf(stderr, "%s:%s\n", strIn.c_str(), strError.c_str());
        return 1;
    }
    // Written whole under another name first, so that a failed write leaves no half file.
    std::vector<uint8_t> ab = writer.Build();
    std::string strTemp = strOut + ".part";
    bool bWritten;
    {
        std::ofstream out(strTemp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
        bWritten = static_cast<bool>(out.flush());
    }
    if (!bWritten || std::rename(strTemp.c_str(), strOut.c_str()) != 0)
    {
        std::remove(strTemp.c_str());
        std::fprintf(stderr, "%s: cannot be written\n", strOut.c_str());
        return 2;
    }
    return 0;
}
