// hxltree: the parse tree of an HXL source (UTF-8) as the compiler builds it with the executor's and the
// compiler's natives loaded: one node a line with its children indented, then every scope's declarations,
// the declarations left pending, and the messages of the parse.
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/textsource.h"
#include "Hxl/Compiler/treetext.h"

#include "Core/model/core.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#ifndef HXLTREE_MODULE_DIR
#error "HXLTREE_MODULE_DIR names the build's module folder"
#endif

// Parses one source file with the core running and prints four sections: the tree, the scopes, the
// pending declarations and the messages. Arguments are checked and the file is read before the
// core is started, so those failures return without any shutdown. The status is 0 when the parser
// accepts the source, 1 when it does not and 2 for bad arguments or an unreadable file.
int main(int argc, char** argv)
{
    using namespace Quillomere;
    const char* pszModuleFolder = HXLTREE_MODULE_DIR;
    const char* pszFile = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::cout
                << "Usage: hxltree [--libpath DIR] FILE\n\nPrints the parse tree of the HXL source FILE "
                   "(UTF-8) "
                   "as the compiler\nbuilds it, then the declarations of its scopes and the messages of the "
                   "parse.\n  --libpath DIR  folder of the module libraries\n";
            return 0;
        }
        // As the last argument "--libpath" has no folder after it, so it falls through to the next
        // branch and is reported as an unknown option.
        if (std::strcmp(argv[i], "--libpath") == 0 && i + 1 < argc)
            pszModuleFolder = argv[++i];
        else if (argv[i][0] == '-' && argv[i][1] != 0)
        {
            std::cerr << "hxltree: error: unknown option '" << argv[i]
                      << "' (usage: hxltree [--libpath DIR] FILE)\n";
            return 2;
        }
        else if (pszFile == nullptr)
            pszFile = argv[i];
        else
            pszFile = "";
    }
    // A second FILE sets pszFile to the empty string, so no file, an empty name and several files
    // all end in this one message.
    if (pszFile == nullptr || *pszFile == 0)
    {
        std::cerr << "hxltree: error: one FILE (usage: hxltree [--libpath DIR] FILE)\n";
        return 2;
    }
    std::ifstream file(pszFile, std::ios::binary);
    if (!file)
    {
        std::cerr << "hxltree: " << pszFile << ": error: cannot be read (" << std::strerror(errno) << ")\n";
        return 2;
    }
    const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The core must be up with its modules loaded before the front end is made, or the parser
    // would not find the natives.
    StartCoreWithCompiler(CvxString::FromUTF8(pszModuleFolder));
    int iStatus = 0;
    {
        // The block destroys the front end, with its tree and error list, before FreeResources
        // takes the core down.
        SvxHXLFrontEnd front(CvxString::FromUTF8(strText));
        // The sections below are printed whether or not the source was accepted, so a failed parse
        // still shows what was built.
        iStatus = front.parser.Parse() == CvxHXLParser::evxParseAccepted ? 0 : 1;
        std::cout << "Tree\n" << ParseTreeText(front.parser.pProgram()).UTF8();
        std::cout << "Scopes\n" << ScopesText(front.parser.pProgram()).UTF8();
        std::cout << "Pending\n" << DeclarationsText(*front.parser.pPendingScope()).UTF8();
        std::cout << "Messages\n";
        for (int32_t i = 0; i < front.errors.cErrors() + front.errors.cWarnings(); ++i)
            std::cout << front.errors.ErrorCode(i) << ' ' << front.errors.Position(i) << ' '
                      << front.errors.strDescription(i).UTF8() << '\n';
    }
    CvxCore::FreeResources();
    return iStatus;
}
