// Turns the program's string list and its system resource text into a C++ source of tables:
//   dialogsgen STRINGS RESOURCES SPRITES OUTPUT
#include "Dialogs/resourcetext.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
// Turns three input files, read whole, into C++ tables gathered in memory, and opens the output
// only once all of them have been accepted, so a malformed line leaves an earlier output
// untouched. The string list goes line by line through CString, the resource text through
// BuildResourceBlock and the sprites through EmitSprites, with the accessor functions written
// last. The exit code is 2 for a wrong argument count, 1 for a failure and 0 for success.
std::string ReadAll(const char* pszPath, bool& bOk)
{
    std::ifstream in(pszPath, std::ios::binary);
    // The flag tells whether the file opened, so an empty file passes here.
    bOk = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string CString(const std::string& str)
{
    std::string out = "\"";
    for (size_t i = 0; i < str.size(); ++i)
    {
        unsigned char ch = static_cast<unsigned char>(str[i]);
        // A backslash before r or n is an escape already written in the list and passes through
        // unchanged. Other backslashes are doubled and so stay plain characters in the program.
        if (ch == '\\' && i + 1 < str.size() && (str[i + 1] == 'r' || str[i + 1] == 'n'))
        {
            out += '\\';
            out += str[++i];
        }
        else if (ch == '"' || ch == '\\')
            out += std::string("\\") + static_cast<char>(ch);
        else if (ch < 32 || ch > 126)
        {
            char buf[8];
            // Three digits are the most an octal escape takes, so a digit that follows cannot be
            // drawn into it: byte 9 before "1" becomes \0111, read as \011 and then 1.
            std::snprintf(buf, sizeof buf, "\\%03o", ch);
            out += buf;
        }
        else
            out += static_cast<char>(ch);
    }
    return out + "\"";
}
// "image N W H" and H rows of W pixels ("." or a hexadecimal digit) become the sprite table.
bool EmitSprites(const std::string& strText, const char* pszPath, std::ostringstream& out)
{
    std::istringstream lines(strText);
    std::string strLine;
    int iLine = 0;
    out << "const SystemSprite kSprites[] = {\n";
    while (std::getline(lines, strLine))
    {
        ++iLine;
        if (strLine.empty() || strLine[0] == '#')
            continue;
        int n = 0, cx = 0, cy = 0;
        char szWord[8] = {};
        // The width in %7s leaves room for the terminator in szWord. Numbers run from 1 to 255 and
        // sides from 1 to 64.
        if (std::sscanf(strLine.c_str(), "%7s %d %d %d", szWord, &n, &cx, &cy) != 4 ||
            std::string(szWord) != "image" || n <= 0 || n > 255 || cx <= 0 || cy <= 0 || cx > 64 || cy > 64)
        {
            std::cerr << pszPath << ":" << iLine << ": expected image N WIDTH HEIGHT\n";
            return false;
        }
        std::string strPixels;
        for (int y = 0; y < cy; ++y)
        {
            // Counted before the read so that the message names the row at fault. Empty lines and
            // "#" lines are skipped between images only; inside one they fail as rows.
            ++iLine;
            if (!std::getline(lines, strLine) || static_cast<int>(strLine.size()) != cx ||
                strLine.find_first_not_of(".0123456789abcdef") != std::string::npos)
            {
                std::cerr << pszPath << ":" << iLine << ": expected a row of " << cx << " pixels\n";
                return false;
            }
            // Rows are joined without a separator, so pixel x of row y is character y * cx + x: in
            // an image 8 wide, x 3 of row 2 is character 19.
            strPixels += strLine;
        }
        out << "    {" << n << ", " << cx << ", " << cy << ", \"" << strPixels << "\"},\n";
    }
    out << "};\n";
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: dialogsgen STRINGS RESOURCES SPRITES OUTPUT\n";
        return 2;
    }
    bool bOk1, bOk2, bOk3;
    std::string strStrings = ReadAll(argv[1], bOk1), strResources = ReadAll(argv[2], bOk2);
    std::string strSprites = ReadAll(argv[3], bOk3);
    if (!bOk1 || !bOk2 || !bOk3)
    {
        std::cerr << "dialogsgen: cannot read the inputs\n";
        return 1;
    }
    std::ostringstream out;
    out << "// Made by dialogsgen from " << std::filesystem::path(argv[1]).filename().string() << " and "
        << std::filesystem::path(argv[2]).filename().string() << "; edit those instead.\n"
        << "#include \"Dialogs/systemtexts.h\"\n\nnamespace Quillomere\n{\n\nnamespace\n{\n"
        << "const SystemText kTexts[] = {\n";
    std::istringstream lines(strStrings);
    std::string strLine;
    int iLine = 0;
    while (std::getline(lines, strLine))
    {
        ++iLine;
        if (strLine.empty() || strLine[0] == '#')
            continue;
        size_t tab = strLine.find('\t');
        if (tab == std::string::npos || tab == 0)
        {
            std::cerr << argv[1] << ":" << iLine << ": expected NUMBER<tab>TEXT\n";
            return 1;
        }
        // Only the first tab divides the line; later ones belong to the text and come out as \011.
        // The text may be empty, the number may not.
        out << "    {" << std::stol(strLine.substr(0, tab)) << ", " << CString(strLine.substr(tab + 1))
            << "},\n";
    }
    out << "};\n";
    std::string strError;
    std::vector<uint8_t> ab = Quillomere::BuildResourceBlock(strResources, strError);
    // An empty result is how a failed build shows; the reason is in strError.
    if (ab.empty())
    {
        std::cerr << argv[2] << ": " << strError << "\n";
        return 1;
    }
    out << "const uint8_t kResources[] = {";
    for (size_t i = 0; i < ab.size(); ++i)
        out << (i % 24 ? "" : "\n    ") << static_cast<int>(ab[i]) << ",";
    out << "\n};\n";
    if (!EmitSprites(strSprites, argv[3], out))
        return 1;
    out << "} // namespace\n\n"
        << "std::span<const SystemText> SystemTexts()\n{\n    return kTexts;\n}\n\n"
        << "std::span<const uint8_t> SystemResourceBytes()\n{\n    return kResources;\n}\n\n"
        << "std::span<const SystemSprite> SystemSprites()\n{\n    return kSprites;\n}\n\n"
        << "} // namespace Quillomere\n";
    std::ofstream file(argv[4], std::ios::binary);
    file << out.str();
    return file ? 0 : 1;
}
