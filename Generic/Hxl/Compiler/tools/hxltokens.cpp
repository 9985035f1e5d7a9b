// hxltokens: the tokens of an HXL source (UTF-8), one a line as "line<TAB>token<TAB>text", the way the
// compiler's scanner gives them to its parser.
#include "Hxl/Compiler/textsource.h"

#include "hxlparse.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

// Reads one file whole, turns it from UTF-8 into the front end's text and prints what the scanner
// returns until it gives 0. The parser never parses here: it is present because the scanner is
// tied to it, and each token's line is read from its current value. The exit status is 0 after a
// listing or the help, and 2 for bad arguments or an unreadable file.
int main(int argc, char** argv)
{
    using namespace Quillomere;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::cout << "Usage: hxltokens FILE\n\nPrints the tokens the HXL compiler's scanner gives for the "
                     "source FILE\n"
                     "(UTF-8), one a line: line, token and text, separated by tabs.\n";
        return 0;
    }
    // A lone "-" is let through as a file name; only a dash with something after it counts as an
    // option.
    if (argc != 2 || (argv[1][0] == '-' && argv[1][1] != 0))
    {
        std::cerr << "hxltokens: error: "
                  << (argc == 2 ? std::string("unknown option '") + argv[1] + "'" : "one FILE")
                  << " (usage: hxltokens FILE)\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file)
    {
        std::cerr << "hxltokens: " << argv[1] << ": error: cannot be read (" << std::strerror(errno) << ")\n";
        return 2;
    }
    const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SvxHXLFrontEnd front(CvxString::FromUTF8(strText));
    CvxHXLScanner& scanner = front.scanner;
    CvxHXLParser& parser = front.parser;
    for (int32_t iToken = scanner.Scan(); iToken != 0; iToken = scanner.Scan())
    {
        std::cout << parser.CurrentValue().iLine << '\t' << CvxHXLParser::TokenName(iToken);
        // The end-of-file token is printed with its line and name only.
        if (iToken != tokENDOFFILE)
            std::cout << '\t' << scanner.TokenText();
        std::cout << '\n';
    }
    return 0;
}
