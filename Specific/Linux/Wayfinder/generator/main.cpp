// The bitmap generator: draws every bitmap the layout table names and writes them as the resource table
// compiled into the bar (a C++ source) and as .bmp files.
//
//   wayfinder_bitmapgen SOURCE BMPFOLDER
#include "Wayfinder/generator/navglyphs.h"

#include "Wayfinder/navbitmapcatalogue.h"
#include "Wayfinder/navbitmapfile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Quillomere;

bool WriteBytes(const std::filesystem::path& path, const std::string& strBytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(strBytes.data(), std::streamsize(strBytes.size()));
    return bool(out);
}

// The bytes as a string literal of octal escapes (never longer than three digits, so no following
// character can join an escape).
void Literal(std::ostringstream& out, const std::vector<uint8_t>& ab)
{
    out << '"';
    size_t cColumn = 0;
    for (uint8_t b : ab)
    {
        char sz[8];
        std::snprintf(sz, sizeof sz, "\\%o", unsigned(b));
        out << sz;
        if (++cColumn == 24)
        {
            out << "\"\n    \"";
            cColumn = 0;
        }
    }
    out << '"';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: wayfinder_bitmapgen SOURCE BMPFOLDER\n";
        return 2;
    }
    if (!NavBitmapCatalogueProblems().empty())
    {
        for (const std::string& str : NavBitmapCatalogueProblems())
            std::cerr << "wayfinder_bitmapgen: " << str << "\n";
        return 1;
    }
    const std::filesystem::path folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    std::ostringstream source;
    source << "// Made by wayfinder_bitmapgen from the layout table; not to be edited.\n"
              "#include \"Wayfinder/navresources.h\"\n\nnamespace Quillomere\n{\nnamespace\n{\n\n";
    std::ostringstream table;
    for (const SvxNavBitmapEntry& entry : NavBitmapCatalogue())
    {
        const SvxNavBitmapPixels pixels = BitmapGen::DrawNavBitmap(entry);
        const std::vector<uint8_t> abResource = WriteNavBitmapResource(pixels);
        const std::vector<uint8_t> abFile = WriteNavBitmapFile(pixels);
        const std::string strName = std::to_string(entry.wId);
        if (!WriteBytes(folder / (strName + ".bmp"), std::string(abFile.begin(), abFile.end())))
        {
            std::cerr << "wayfinder_bitmapgen: cannot write " << (folder / (strName + ".bmp")).string()
                      << "\n";
            return 1;
        }
        source << "constexpr uint8_t kBitmap" << strName << "[] =\n    ";
        Literal(source, abResource);
        source << ";\n";
        table << "    {" << strName << ", {kBitmap" << strName << ", " << abResource.size() << "}},\n";
    }
    source
        << "\nconstexpr SvxNavBitmapResource kBitmaps[] = {\n"
        << table.str()
        << "};\n\n} // namespace\n\nstd::span<const SvxNavBitmapResource> NavBitmapResources() noexcept\n{\n"
        << "    return kBitmaps;\n}\n\n} // namespace Quillomere\n";
    const std::filesystem::path sourcePath = argv[1];
    const std::filesystem::path temporary = sourcePath.string() + ".new";
    if (!WriteBytes(temporary, source.str()))
    {
        std::cerr << "wayfinder_bitmapgen: cannot write " << temporary.string() << "\n";
        return 1;
    }
    std::filesystem::rename(temporary, sourcePath, error);
    if (error)
    {
        std::cerr << "wayfinder_bitmapgen: cannot write " << sourcePath.string() << ": " << error.message()
                  << "\n";
        return 1;
    }
    return 0;
}
