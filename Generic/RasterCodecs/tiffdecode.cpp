// TIFF pictures through libtiff, read from memory: palette and grey strips of 1 to 8 bits become indexed;
// 8-bit RGB, RGB with alpha and grey with alpha are read by strips; every other layout (tiles, YCbCr, CMYK,
// 16-bit samples, other orientations) through libtiff's RGBA reader. Alpha is kept, unpremultiplied; the
// library's messages are kept from standard error.
#include "RasterCodecs/rasterdecoders.h"

#include "Platform/systemlibrary.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <tiffio.h>

namespace Quillomere
{

namespace
{

// libtiff is opened the first time a TIFF picture is decoded, not linked: linked, it and the compression
// libraries it needs were loaded and bound at every start of every program that loads the image readers. Its
// soname is "libtiff.so.6" from the release that brought the open options used here; it is never closed.
constexpr const char* kLibraryName = "libtiff.so.6";

struct SvxTiffLibrary
{
    decltype(&TIFFSetErrorHandler) pfnSetErrorHandler = nullptr;
    decltype(&TIFFSetWarningHandler) pfnSetWarningHandler = nullptr;
    decltype(&TIFFClose) pfnClose = nullptr;
    decltype(&TIFFOpenOptionsFree) pfnOpenOptionsFree = nullptr;
    decltype(&TIFFGetFieldDefaulted) pfnGetFieldDefaulted = nullptr;
    decltype(&TIFFGetField) pfnGetField = nullptr;
    decltype(&TIFFReadScanline) pfnReadScanline = nullptr;
    decltype(&TIFFScanlineSize64) pfnScanlineSize64 = nullptr;
    decltype(&TIFFRGBAImageOK) pfnRGBAImageOK = nullptr;
    decltype(&TIFFReadRGBAImageOriented) pfnReadRGBAImageOriented = nullptr;
    decltype(&TIFFIsTiled) pfnIsTiled = nullptr;
    decltype(&TIFFOpenOptionsAlloc) pfnOpenOptionsAlloc = nullptr;
    decltype(&TIFFOpenOptionsSetErrorHandlerExtR) pfnOpenOptionsSetErrorHandlerExtR = nullptr;
    decltype(&TIFFOpenOptionsSetWarningHandlerExtR) pfnOpenOptionsSetWarningHandlerExtR = nullptr;
    decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) pfnOpenOptionsSetMaxSingleMemAlloc = nullptr;
    decltype(&TIFFClientOpenExt) pfnClientOpenExt = nullptr;
    bool fLoaded = false;
};

// The library's entries, found once for the process; fLoaded is false when the library or one of them is
// missing, and no TIFF picture can then be read.
const SvxTiffLibrary& Tiff()
{
    static const SvxTiffLibrary tiff = []
    {
        SvxTiffLibrary lib;
        std::string strWhy;
        void* pLibrary = OpenSystemLibrary(kLibraryName, strWhy);
        lib.fLoaded = pLibrary != nullptr &&
                      FindSystemEntry(pLibrary, "TIFFSetErrorHandler", lib.pfnSetErrorHandler) &&
                      FindSystemEntry(pLibrary, "TIFFSetWarningHandler", lib.pfnSetWarningHandler) &&
                      FindSystemEntry(pLibrary, "TIFFClose", lib.pfnClose) &&
                      FindSystemEntry(pLibrary, "TIFFOpenOptionsFree", lib.pfnOpenOptionsFree) &&
                      FindSystemEntry(pLibrary, "TIFFGetFieldDefaulted", lib.pfnGetFieldDefaulted) &&
                      FindSystemEntry(pLibrary, "TIFFGetField", lib.pfnGetField) &&
                      FindSystemEntry(pLibrary, "TIFFReadScanline", lib.pfnReadScanline) &&
                      FindSystemEntry(pLibrary, "TIFFScanlineSize64", lib.pfnScanlineSize64) &&
                      FindSystemEntry(pLibrary, "TIFFRGBAImageOK", lib.pfnRGBAImageOK) &&
                      FindSystemEntry(pLibrary, "TIFFReadRGBAImageOriented", lib.pfnReadRGBAImageOriented) &&
                      FindSystemEntry(pLibrary, "TIFFIsTiled", lib.pfnIsTiled) &&
                      FindSystemEntry(pLibrary, "TIFFOpenOptionsAlloc", lib.pfnOpenOptionsAlloc) &&
                      FindSystemEntry(pLibrary, "TIFFOpenOptionsSetErrorHandlerExtR",
                                      lib.pfnOpenOptionsSetErrorHandlerExtR) &&
                      FindSystemEntry(pLibrary, "TIFFOpenOptionsSetWarningHandlerExtR",
                                      lib.pfnOpenOptionsSetWarningHandlerExtR) &&
                      FindSystemEntry(pLibrary, "TIFFOpenOptionsSetMaxSingleMemAlloc",
                                      lib.pfnOpenOptionsSetMaxSingleMemAlloc) &&
                      FindSystemEntry(pLibrary, "TIFFClientOpenExt", lib.pfnClientOpenExt);
        return lib;
    }();
    return tiff;
}

struct SvxTiffSource
{
    std::span<const uint8_t> data;
    toff_t iPos = 0;
};

tmsize_t OnRead(thandle_t h, void* pBuffer, tmsize_t cBytes)
{
    auto* s = static_cast<SvxTiffSource*>(h);
    if (cBytes <= 0 || s->iPos >= s->data.size())
        return 0;
    const size_t n = std::min<size_t>(size_t(cBytes), s->data.size() - size_t(s->iPos));
    std::memcpy(pBuffer, s->data.data() + s->iPos, n);
    s->iPos += n;
    return tmsize_t(n);
}

tmsize_t OnWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t OnSeek(thandle_t h, toff_t iOffset, int iWhence)
{
    auto* s = static_cast<SvxTiffSource*>(h);
    uint64_t iBase = 0;
    if (iWhence == SEEK_CUR)
        iBase = s->iPos;
    else if (iWhence == SEEK_END)
        iBase = s->data.size();
    // Offsets past the end are allowed (reads there give nothing); wrapping around is not.
    const uint64_t iNew = iBase + iOffset;
    if (iNew < iBase)
        return toff_t(-1);
    s->iPos = iNew;
    return s->iPos;
}

int OnClose(thandle_t)
{
    return 0;
}

toff_t OnSize(thandle_t h)
{
    return static_cast<SvxTiffSource*>(h)->data.size();
}

int OnMap(thandle_t h, void** ppBase, toff_t* pcSize)
{
    auto* s = static_cast<SvxTiffSource*>(h);
    *ppBase = const_cast<uint8_t*>(s->data.data());
    *pcSize = s->data.size();
    return 1;
}

void OnUnmap(thandle_t, void*, toff_t) {}

int OnMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: nothing reaches libtiff's default handlers
}

// Messages libtiff gives before a handle exists, or through its old handle-free calls, would go to standard
// error; the process's handlers are emptied once.
void SilenceGlobalHandlers()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       Tiff().pfnSetErrorHandler(nullptr);
                       Tiff().pfnSetWarningHandler(nullptr);
                   });
}

struct SvxTiffCloser
{
    void operator()(TIFF* p) const noexcept { Tiff().pfnClose(p); }
};
struct SvxOptionsFree
{
    void operator()(TIFFOpenOptions* p) const noexcept { Tiff().pfnOpenOptionsFree(p); }
};

// Colour values divided by their alpha again (libtiff's RGBA reader premultiplies, and files may store
// premultiplied colours).
void Unpremultiply(SvxPicture& picture)
{
    uint8_t* p = picture.pixels.data();
    const size_t n = picture.pixels.size();
    for (size_t i = 0; i < n; i += 4)
    {
        const uint32_t a = p[i + 3];
        if (a == 0 || a == 255)
            continue;
        for (int k = 0; k < 3; ++k)
            p[i + k] = static_cast<uint8_t>(std::min<uint32_t>(255, (p[i + k] * 255u + a / 2) / a));
    }
}

struct SvxTiffLayout
{
    uint32_t w = 0;
    uint32_t h = 0;
    uint16_t cSamples = 1;
    uint16_t cBits = 1;
    uint16_t iPhotometric = PHOTOMETRIC_MINISWHITE;
    uint16_t iPlanar = PLANARCONFIG_CONTIG;
    uint16_t iOrientation = ORIENTATION_TOPLEFT;
    uint16_t iSampleFormat = SAMPLEFORMAT_UINT;
    uint16_t cExtra = 0;
    uint16_t iExtraKind = EXTRASAMPLE_UNSPECIFIED;
    bool fTiled = false;

    // Alpha is a declared extra sample that the samples of a pixel really have room for.
    bool HasAlpha() const noexcept
    {
        const int32_t cColour =
            iPhotometric == PHOTOMETRIC_MINISBLACK || iPhotometric == PHOTOMETRIC_MINISWHITE ? 1 : 3;
        return cExtra > 0 && iExtraKind != EXTRASAMPLE_UNSPECIFIED && cSamples > cColour;
    }
};

// Palette and grey pictures of up to 8 bits, by scanlines.
bool ReadIndexed(TIFF* tif, const SvxTiffLayout& l, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    if (!picture.Allocate(int32_t(l.w), int32_t(l.h), evxPixelIndexed8, limits))
        return false;
    const int32_t cLevels = 1 << l.cBits;
    if (l.iPhotometric == PHOTOMETRIC_PALETTE)
    {
        uint16_t* pRed = nullptr;
        uint16_t* pGreen = nullptr;
        uint16_t* pBlue = nullptr;
        if (Tiff().pfnGetField(tif, TIFFTAG_COLORMAP, &pRed, &pGreen, &pBlue) != 1)
            return false;
        // Old writers stored 8-bit values in the 16-bit colour map. 16-bit values keep their high byte, as in
        // libtiff's own RGBA reader, so a palette picture looks the same whichever way it is read.
        bool fEightBit = true;
        for (int32_t i = 0; i < cLevels && fEightBit; ++i)
            fEightBit = pRed[i] < 256 && pGreen[i] < 256 && pBlue[i] < 256;
        auto to8 = [&](uint16_t v)
        { return fEightBit ? static_cast<uint8_t>(v) : static_cast<uint8_t>(v >> 8); };
        for (int32_t i = 0; i < cLevels; ++i)
            picture.palette[size_t(i)] = SvxPaletteColor{to8(pRed[i]), to8(pGreen[i]), to8(pBlue[i])};
        picture.cPalette = cLevels;
        picture.DetectGrey();
    }
    else
    {
        picture.SetGreyRamp(cLevels);
        if (l.iPhotometric == PHOTOMETRIC_MINISWHITE)
            std::reverse(picture.palette.begin(), picture.palette.begin() + cLevels);
    }
    std::vector<uint8_t> line(size_t(Tiff().pfnScanlineSize64(tif)));
    if (line.size() < (size_t(l.w) * l.cBits + 7) / 8)
        return false;
    for (uint32_t y = 0; y < l.h; ++y)
    {
        if (Tiff().pfnReadScanline(tif, line.data(), y, 0) < 0)
            return false;
        UnpackIndices(line.data(), l.cBits, int32_t(l.w), picture.RowFromTop(int32_t(y)));
    }
    return true;
}

// 8-bit RGB, RGB with alpha, grey with alpha, interleaved, by scanlines.
bool ReadContiguous(TIFF* tif, const SvxTiffLayout& l, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    if (!picture.Allocate(int32_t(l.w), int32_t(l.h), evxPixelRGBA32, limits))
        return false;
    std::vector<uint8_t> line(size_t(Tiff().pfnScanlineSize64(tif)));
    if (line.size() < size_t(l.w) * l.cSamples)
        return false;
    const bool fGrey = l.iPhotometric == PHOTOMETRIC_MINISBLACK;
    const bool fAlpha = l.HasAlpha();
    for (uint32_t y = 0; y < l.h; ++y)
    {
        if (Tiff().pfnReadScanline(tif, line.data(), y, 0) < 0)
            return false;
        const uint8_t* s = line.data();
        uint8_t* d = picture.RowFromTop(int32_t(y));
        for (uint32_t x = 0; x < l.w; ++x, s += l.cSamples, d += 4)
        {
            d[0] = s[0];
            d[1] = fGrey ? s[0] : s[1];
            d[2] = fGrey ? s[0] : s[2];
            d[3] = fAlpha ? s[fGrey ? 1 : 3] : 255;
        }
    }
    if (fAlpha && l.iExtraKind == EXTRASAMPLE_ASSOCALPHA)
        Unpremultiply(picture);
    return true;
}

// Anything libtiff's RGBA reader understands, in the picture's bottom-up order.
bool ReadRGBA(TIFF* tif, const SvxTiffLayout& l, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    char szMessage[1024];
    if (Tiff().pfnRGBAImageOK(tif, szMessage) != 1)
        return false;
    if (!picture.Allocate(int32_t(l.w), int32_t(l.h), evxPixelRGBA32, limits))
        return false;
    std::vector<uint32_t> raster;
    raster.resize(size_t(l.w) * l.h);
    if (Tiff().pfnReadRGBAImageOriented(tif, l.w, l.h, raster.data(), ORIENTATION_BOTLEFT, 0) != 1)
        return false;
    uint8_t* d = picture.pixels.data();
    for (const uint32_t v : raster)
    {
        *d++ = static_cast<uint8_t>(TIFFGetR(v));
        *d++ = static_cast<uint8_t>(TIFFGetG(v));
        *d++ = static_cast<uint8_t>(TIFFGetB(v));
        *d++ = static_cast<uint8_t>(TIFFGetA(v));
    }
    if (l.HasAlpha())
        Unpremultiply(picture);
    return true;
}

EvxDecodeResult Decode(TIFF* tif, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    SvxTiffLayout l;
    if (Tiff().pfnGetField(tif, TIFFTAG_IMAGEWIDTH, &l.w) != 1 ||
        Tiff().pfnGetField(tif, TIFFTAG_IMAGELENGTH, &l.h) != 1)
        return evxDecodeConversionFailed;
    if (EvxDecodeResult r = CheckSize(l.w, l.h, limits); r != evxDecodeOK)
        return r;
    Tiff().pfnGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.cSamples);
    Tiff().pfnGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.cBits);
    Tiff().pfnGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.iPlanar);
    Tiff().pfnGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.iOrientation);
    Tiff().pfnGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.iSampleFormat);
    if (Tiff().pfnGetField(tif, TIFFTAG_PHOTOMETRIC, &l.iPhotometric) != 1)
        l.iPhotometric = l.cSamples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    uint16_t* pExtraKinds = nullptr;
    if (Tiff().pfnGetField(tif, TIFFTAG_EXTRASAMPLES, &l.cExtra, &pExtraKinds) == 1 && l.cExtra > 0 &&
        pExtraKinds)
        l.iExtraKind = pExtraKinds[0];
    l.fTiled = Tiff().pfnIsTiled(tif) != 0;

    const bool fPlainStrips = !l.fTiled && l.iOrientation == ORIENTATION_TOPLEFT &&
                              l.iSampleFormat == SAMPLEFORMAT_UINT &&
                              (l.iPlanar == PLANARCONFIG_CONTIG || l.cSamples == 1);
    const bool fIndexed =
        fPlainStrips && l.cSamples == 1 && (l.cBits == 1 || l.cBits == 2 || l.cBits == 4 || l.cBits == 8) &&
        (l.iPhotometric == PHOTOMETRIC_PALETTE || l.iPhotometric == PHOTOMETRIC_MINISBLACK ||
         l.iPhotometric == PHOTOMETRIC_MINISWHITE);
    const bool fContiguous = fPlainStrips && l.cBits == 8 &&
                             ((l.iPhotometric == PHOTOMETRIC_RGB && (l.cSamples == 3 || l.cSamples == 4)) ||
                              (l.iPhotometric == PHOTOMETRIC_MINISBLACK && l.cSamples == 2));
    bool fRead;
    if (fIndexed)
        fRead = ReadIndexed(tif, l, picture, limits);
    else if (fContiguous && l.cSamples == 4 && l.cExtra == 0)
        fRead = ReadRGBA(tif, l, picture, limits);
    else if (fContiguous)
        fRead = ReadContiguous(tif, l, picture, limits);
    else
        fRead = ReadRGBA(tif, l, picture, limits);
    return fRead ? evxDecodeOK : evxDecodeConversionFailed;
}

} // namespace

EvxDecodeResult TiffDecode(std::span<const uint8_t> data, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    picture.Clear();
    // "II" or "MM", then 42 (classic) or 43 (BigTIFF) in that byte order.
    if (data.size() < 8 ||
        !((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
          (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43))))
        return evxDecodeInvalid;
    if (!Tiff().fLoaded)
        return evxDecodeConversionFailed;
    SilenceGlobalHandlers();

    std::unique_ptr<TIFFOpenOptions, SvxOptionsFree> options(Tiff().pfnOpenOptionsAlloc());
    if (!options)
        return evxDecodeConversionFailed;
    Tiff().pfnOpenOptionsSetErrorHandlerExtR(options.get(), OnMessage, nullptr);
    Tiff().pfnOpenOptionsSetWarningHandlerExtR(options.get(), OnMessage, nullptr);
    Tiff().pfnOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(limits.cMaxPixels) * 4 + 65536);

    SvxTiffSource source{data, 0};
    // Without "m" in the mode libtiff maps the block through OnMap instead of copying it in pieces.
    std::unique_ptr<TIFF, SvxTiffCloser> tif(Tiff().pfnClientOpenExt(
        "picture", "r", &source, OnRead, OnWrite, OnSeek, OnClose, OnSize, OnMap, OnUnmap, options.get()));
    if (!tif)
        return evxDecodeConversionFailed;
    EvxDecodeResult result = evxDecodeConversionFailed;
    try
    {
        result = Decode(tif.get(), picture, limits);
    }
    catch (const std::bad_alloc&)
    {
        result = evxDecodeConversionFailed;
    }
    if (result != evxDecodeOK)
        picture.Clear();
    return result;
}

} // namespace Quillomere
