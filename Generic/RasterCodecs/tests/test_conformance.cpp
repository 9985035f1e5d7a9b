// Conformance with decoders made elsewhere: pictures made for this test with netpbm's decodings committed
// beside them, pictures that Debian packages ship, and every depth and variant of each format as other
// programs write them, decoded here and by netpbm's converters, compared pixel by pixel (red, green and blue;
// netpbm's tools give no alpha). The last two skip what is not installed.
#include "RasterCodecs/gifdecode.h"
#include "RasterCodecs/rasterdecoders.h"
#include "RasterCodecs/tests/image_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#ifndef NIVREL_PICTURES_DIR
#error "NIVREL_PICTURES_DIR names the folder of the pictures made for this test"
#endif

namespace Quillomere::Test
{
namespace
{

EvxDecodeResult DecodeGif(std::span<const uint8_t> data, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    SvxGifResult result;
    if (GifDecodeBytes(data, result, limits) != 0)
        return evxDecodeConversionFailed;
    return GifToPicture(result, picture, limits) ? evxDecodeOK : evxDecodeConversionFailed;
}

struct Format
{
    const char* extension;
    PvxPictureDecoder decode;
    // Writes every image of the file as PNM to standard output.
    const char* reference;
};

const Format kFormats[] = {
    {".gif", DecodeGif, "giftopnm --image=all"},
    {".png", PngDecode, "pngtopnm"},
    {".jpg", JpegDecode, "jpegtopnm"},
    {".tif", TiffDecode, "tifftopnm"},
    {".bmp", BmpDecode, "bmptopnm"},
    {".pcx", PcxDecode, "pcxtoppm"},
    {".tga", TgaDecode, "tgatoppm"},
};

const Format* FormatOf(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".jpeg")
        ext = ".jpg";
    if (ext == ".tiff")
        ext = ".tif";
    for (const Format& f : kFormats)
        if (ext == f.extension)
            return &f;
    return nullptr;
}

struct Tally
{
    int compared = 0;
    std::vector<std::string> skipped;
};

// The standard output of the command, when it succeeds.
bool Capture(const std::string& command, Bytes& out)
{
    const SvxRun run = RunCommand(command);
    out.assign(run.strOut.begin(), run.strOut.end());
    return run.iStatus == 0;
}

bool Succeeds(const std::string& command)
{
    return RunCommand(command).iStatus == 0;
}

// Decodes the file here and compares every pixel with the reference decoding (red, green and blue), each
// channel within the tolerance; reports every difference as a failure.
void ComparePixels(const std::string& path, const PnmPicture& reference, int tolerance)
{
    const Format* format = FormatOf(path);
    ASSERT_NE(format, nullptr) << path;
    const std::string file = ReadFile(path);
    SvxPicture ours;
    ASSERT_EQ(format->decode(Bytes(file.begin(), file.end()), ours, SvxDecodeLimits()), evxDecodeOK) << path;
    ASSERT_EQ(ours.iWidth, reference.width) << path;
    ASSERT_EQ(ours.iHeight, reference.height) << path;
    // Samples of more than 8 bits are scaled to 8 bits by each side in its own way.
    if (reference.maxval > 255)
        tolerance = std::max(tolerance, 1);
    int mismatches = 0;
    for (int y = 0; y < ours.iHeight; ++y)
    {
        for (int x = 0; x < ours.iWidth; ++x)
        {
            const std::array<uint8_t, 4> p = PixelAt(ours, x, y);
            const uint8_t* r = reference.rgb.data() + 3 * (size_t(y) * size_t(ours.iWidth) + size_t(x));
            for (int k = 0; k < 3; ++k)
            {
                if (std::abs(int(p[size_t(k)]) - int(r[k])) > tolerance && mismatches++ < 3)
                    ADD_FAILURE() << path << ": pixel (" << x << ", " << y << ") channel " << k << " is "
                                  << int(p[size_t(k)]) << ", the reference has " << int(r[k]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << path;
}

// Decodes the file both ways, the reference with netpbm's converter of the format. Files the reference
// cannot read, and files holding more than one picture (where the two decoders answer with different ones),
// are skipped.
void Compare(const std::string& path, Tally& tally, int tolerance = 0)
{
    const Format* format = FormatOf(path);
    ASSERT_NE(format, nullptr) << path;
    const std::string tool =
        std::string(format->reference).substr(0, std::string(format->reference).find(' '));
    if (!HaveProgram(tool))
    {
        tally.skipped.push_back(path + " (no " + tool + ")");
        return;
    }
    Bytes pnm;
    PnmPicture reference;
    size_t end = 0;
    if (!Capture(std::string(format->reference) + " " + Quote(path), pnm) ||
        !ParsePnm(pnm, reference, 0, &end))
    {
        // What netpbm cannot read, ImageMagick may (for opaque pictures its PPM is the colours as they are).
        if (!HaveProgram("convert") || !Capture("convert " + Quote(path) + " -strip -depth 8 ppm:-", pnm) ||
            !ParsePnm(pnm, reference, 0, &end))
        {
            tally.skipped.push_back(path + " (" + tool + " cannot read it)");
            return;
        }
    }
    PnmPicture second;
    if (end < pnm.size() && ParsePnm(pnm, second, end))
    {
        tally.skipped.push_back(path + " (more than one picture)");
        return;
    }
    ComparePixels(path, reference, tolerance);
    ++tally.compared;
}

// The files below a folder with one of the extensions, at most cMax of them, smallest first.
std::vector<std::string> Pictures(const std::string& folder, size_t cMax, uintmax_t cMaxBytes = 300000)
{
    std::vector<std::pair<uintmax_t, std::string>> found;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return {};
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    {
        if (ec)
            break;
        if (!it->is_regular_file(ec) || FormatOf(it->path().string()) == nullptr)
            continue;
        const uintmax_t size = it->file_size(ec);
        if (!ec && size <= cMaxBytes)
            found.push_back({size, it->path().string()});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    // Spread over the sizes rather than only the smallest.
    const size_t step = std::max<size_t>(1, found.size() / std::max<size_t>(1, cMax));
    for (size_t i = 0; i < found.size() && out.size() < cMax; i += step)
        out.push_back(found[i].second);
    return out;
}

// The pictures made for this test (tests/pictures/, by its make-pictures script from patterns of its own),
// every variant of every format, each with netpbm's decoding of it beside it: the comparison needs no other
// program, so it runs wherever the tests run.
TEST(Conformance, OurOwnPicturesDecodeAsNetpbmDecodedThem)
{
    const std::filesystem::path folder(NIVREL_PICTURES_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::map<std::string, int> perFormat;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string path = entry.path().string();
        const Format* format = FormatOf(path);
        if (format == nullptr)
            continue;
        const std::string file = ReadFile(path + ".ppm");
        PnmPicture reference;
        ASSERT_TRUE(ParsePnm(Bytes(file.begin(), file.end()), reference)) << path << ".ppm";
        ComparePixels(path, reference, 0);
        ++perFormat[format->extension];
    }
    for (const Format& format : kFormats)
        EXPECT_GE(perFormat[format.extension], 3) << "too few pictures of " << format.extension;
}

TEST(Conformance, PicturesShippedByOtherPackages)
{
    // Tk's images and demos, ImageMagick's documentation, an icon theme.
    const std::pair<const char*, size_t> folders[] = {
        {"/usr/share/tcltk/tk8.6/images", 20},
        {"/usr/share/doc/tk8.6-doc/demos/images", 20},
        {"/usr/share/doc/imagemagick-6-common/html/images", 60},
        {"/usr/share/icons/Adwaita/48x48/legacy", 15},
        {"/usr/share/icons/Adwaita/16x16/legacy", 15},
        {"/usr/share/doc/cmake-data", 5},
    };
    Tally tally;
    for (const auto& [folder, cMax] : folders)
        for (const std::string& path : Pictures(folder, cMax))
            Compare(path, tally);
    std::cout << "compared " << tally.compared << " pictures\n";
    for (const std::string& skipped : tally.skipped)
        std::cout << "skipped " << skipped << "\n";
    if (tally.compared == 0)
        GTEST_SKIP() << "no shipped pictures or no netpbm here";
}

TEST(Conformance, EveryVariantOfEveryFormat)
{
    if (!HaveProgram("convert") || !Succeeds("convert -version | grep -q ImageMagick") ||
        !HaveProgram("pnmquant"))
        GTEST_SKIP() << "ImageMagick or netpbm is not installed";
    CvxTempFolder folder;
    // The sources: ImageMagick's built-in photograph, its logo scaled down, a grey picture.
    const std::string rose = folder.File("rose.ppm");
    const std::string logo = folder.File("logo.ppm");
    const std::string grey = folder.File("grey.pgm");
    ASSERT_TRUE(Succeeds("convert rose: " + Quote(rose)));
    ASSERT_TRUE(Succeeds("convert logo: -resize 97x73! " + Quote(logo)));
    ASSERT_TRUE(Succeeds("convert granite: -resize 45x37! -colorspace Gray " + Quote(grey)));
    const std::string r = Quote(rose);
    const std::string l = Quote(logo);
    const std::string g = Quote(grey);
    // Each: the file to make and the command that makes it ({} is replaced by the file).
    const std::vector<std::pair<std::string, std::string>> variants = {
        {"bmp1.bmp", "convert " + r + " -monochrome bmp3:{}"},
        {"bmp4.bmp", "pnmquant 16 " + r + " | ppmtobmp -bpp=4 > {}"},
        {"bmp8.bmp", "pnmquant 200 " + l + " | ppmtobmp -bpp=8 > {}"},
        {"bmp8os2.bmp", "pnmquant 200 " + l + " | ppmtobmp -os2 -bpp=8 > {}"},
        {"bmp24.bmp", "ppmtobmp -bpp=24 " + r + " > {}"},
        {"bmprle8.bmp", "convert " + l + " -colors 200 -compress RLE bmp3:{}"},
        // bmptopnm cuts 5 and 6-bit channels down when it widens them; this decoder rounds.
        {"bmp565.bmp~1", "convert " + r + " -define bmp:subtype=RGB565 {}"},
        {"bmp555.bmp~1", "convert " + r + " -define bmp:subtype=RGB555 {}"},
        {"bmp32.bmp", "convert " + r + " -alpha on bmp:{}"},
        {"bmpgrey.bmp", "convert " + g + " -type Grayscale bmp3:{}"},
        {"pcx1.pcx", "convert " + r + " -monochrome pcx:{}"},
        {"pcx8.pcx", "convert " + l + " -type Palette pcx:{}"},
        {"pcx24.pcx", "convert " + r + " pcx:{}"},
        {"pcx16.pcx", "pnmquant 16 " + r + " | ppmtopcx -planes=4 > {}"},
        {"pcxnp8.pcx", "pnmquant 100 " + l + " | ppmtopcx -8bit > {}"},
        {"pcxnp24.pcx", "ppmtopcx -24bit " + r + " > {}"},
        {"tga24.tga", "convert " + r + " -compress None tga:{}"},
        {"tgarle.tga", "convert " + r + " -compress RLE tga:{}"},
        {"tgamap.tga", "convert " + l + " -type Palette -compress None tga:{}"},
        {"tgamaprle.tga", "convert " + l + " -type Palette -compress RLE tga:{}"},
        {"tgagrey.tga", "convert " + g + " -type Grayscale tga:{}"},
        {"tga32.tga", "convert " + r + " -alpha on tga:{}"},
        {"tganp.tga", "pamtotga -rgb -norle " + r + " > {}"},
        {"tganprle.tga", "pamtotga -rgb " + l + " > {}"},
        {"tganpmap.tga", "pnmquant 50 " + l + " | pamtotga -cmap > {}"},
        {"tiflzw.tif", "convert " + r + " -compress LZW tiff:{}"},
        {"tifpackbits.tif", "convert " + r + " -compress RLE tiff:{}"},
        {"tifzip.tif", "convert " + r + " -compress Zip tiff:{}"},
        {"tifpalette.tif", "convert " + l + " -type Palette tiff:{}"},
        {"tifgrey.tif", "convert " + g + " -type Grayscale tiff:{}"},
        {"tifmono.tif", "convert " + r + " -monochrome -compress None tiff:{}"},
        {"tiffax.tif", "convert " + r + " -monochrome -compress Group4 tiff:{}"},
        {"tifjpeg.tif", "convert " + r + " -compress JPEG tiff:{}"},
        {"tiftiled.tif", "convert " + l + " -define tiff:tile-geometry=32x32 tiff:{}"},
        {"tif16.tif", "convert " + r + " -depth 16 tiff:{}"},
        {"tifmsb.tif", "convert " + r + " -endian MSB tiff:{}"},
        {"tifnp.tif", "pnmtotiff -lzw " + r + " > {}"},
        {"tifnppb.tif", "pnmtotiff -packbits " + l + " > {}"},
        {"jpgbase.jpg", "convert " + r + " -quality 90 jpg:{}"},
        {"jpgprog.jpg", "convert " + l + " -interlace JPEG jpg:{}"},
        {"jpggrey.jpg", "convert " + g + " -type Grayscale jpg:{}"},
        {"jpg444.jpg", "convert " + r + " -sampling-factor 1x1 jpg:{}"},
        {"jpgnp.jpg", "pnmtojpeg --progressive " + r + " > {}"},
        {"pngrgb.png", "convert " + r + " png24:{}"},
        {"pngpal.png", "convert " + l + " png8:{}"},
        {"pngtrns.png", "convert " + l + " -transparent white png8:{}"},
        {"pngalpha.png", "convert " + l + " -transparent white png32:{}"},
        {"pnginterlaced.png", "convert " + r + " -interlace PNG png:{}"},
        {"png16.png", "convert " + r + " -depth 16 png48:{}"},
        {"pnggrey4.png", "convert " + g + " -depth 4 -type Grayscale png:{}"},
        {"pnggrey1.png", "convert " + r + " -monochrome png:{}"},
        {"pngnp.png", "pnmtopng -interlace " + l + " > {}"},
        {"gif.gif", "convert " + r + " gif:{}"},
        {"gifinterlaced.gif", "convert " + l + " -interlace GIF gif:{}"},
        {"giftrns.gif", "convert " + l + " -transparent white gif:{}"},
        {"gifgrey.gif", "convert " + g + " gif:{}"},
        {"gifmono.gif", "convert " + r + " -monochrome gif:{}"},
        {"gifnp.gif", "pnmquant 256 " + r + " | pamtogif > {}"},
        {"gifnpinterlaced.gif", "pnmquant 64 " + l + " | pamtogif -interlace > {}"},
    };
    Tally tally;
    std::vector<std::string> notMade;
    for (const auto& [entry, command] : variants)
    {
        // "name~n": a tolerance of n between the two decoders.
        const std::string name = entry.substr(0, entry.find('~'));
        const int tolerance = name.size() < entry.size() ? std::stoi(entry.substr(name.size() + 1)) : 0;
        const std::string path = folder.File(name);
        std::string line = command;
        for (size_t at; (at = line.find("{}")) != std::string::npos;)
            line.replace(at, 2, Quote(path));
        if (!Succeeds(line))
        {
            notMade.push_back(name);
            continue;
        }
        Compare(path, tally, tolerance);
    }
    std::cout << "compared " << tally.compared << " variants\n";
    for (const std::string& skipped : tally.skipped)
        std::cout << "skipped " << skipped << "\n";
    for (const std::string& name : notMade)
        std::cout << "could not make " << name << "\n";
    EXPECT_GT(tally.compared, 0);
}

} // namespace
} // namespace Quillomere::Test
