// Fuzz target of the texts that reach the shell from outside, a command line and an engine path: the reader
// never runs past its input, and what it keeps is the input's own text.
#include "Shell/commandline.h"
#include "Shell/enginepaths.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    const std::string_view strInput(reinterpret_cast<const char*>(pData), cBytes);
    const SvxCommandLine line = ParseCommandLine(strInput);
    if (line.fPlugin != strInput.starts_with("/plugin:") || line.strEmbedName.size() > kEmbedNameChars ||
        strInput.find(line.strWorldPath) == std::string_view::npos ||
        strInput.find(line.strBaseUrl) == std::string_view::npos)
        std::abort();

    // The path functions take terminated texts: the input up to its first zero byte.
    const std::string strPath(strInput.substr(0, strInput.find('\0')));
    std::string strDirectory, strName;
    SplitEnginePath(strPath.c_str(), &strDirectory, &strName);
    const bool fSeparated = strPath.find_last_of("\\/:") != std::string::npos;
    if (strName.size() > strPath.size() ||
        (fSeparated && strDirectory.size() + strName.size() != strPath.size()))
        std::abort();
    FileKindOf(strPath.c_str());
    return 0;
}
