// tembrax-build: builds a world's block set from its text description.
#include "Tools/toolinput.h"
#include "Tools/worldtext.h"

#include <cstdio>
#include <string>

using namespace Quillomere;

// Turns a world's text description into a block set on disk: ReadToolInput fetches the text or
// ends the run with its own exit code, ParseWorldText fills the builder, and WriteSet runs only
// after a full parse. A faulty text exits with 1, a failed write with 2.
int main(int argc, char** argv)
{
    std::string strIn, strOut, strText;
    if (std::optional<int> iExit = ReadToolInput(
            argc, argv, "usage: tembrax-build WORLD.txt -o DIR",
            "Builds the block set of the world the text describes into DIR.", strIn, strOut, strText))
        return *iExit;
    WorldBuilder builder;
    std::string strError;
    if (!ParseWorldText(strText, builder, strError))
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
