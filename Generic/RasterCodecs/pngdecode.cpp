// PNG pictures through libpng: palette pictures with at most one fully transparent entry and grey pictures
// without alpha become indexed (the transparent entry or grey level kept as the transparent index); all
// others RGBA with their alpha. libpng's errors return here through its jump; its warnings are not printed.
#include "RasterCodecs/rasterdecoders.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace Quillomere
{

namespace
{

struct SvxPngSource
{
    std::span<const uint8_t> data;
    size_t iPos;
};

void OnRead(png_structp png, png_bytep pOut, png_size_t cBytes)
{
    auto* pSource = static_cast<SvxPngSource*>(png_get_io_ptr(png));
    if (cBytes > pSource->data.size() - pSource->iPos)
        png_error(png, "the file ends early");
    std::memcpy(pOut, pSource->data.data() + pSource->iPos, cBytes);
    pSource->iPos += cBytes;
}

[[noreturn]] void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// How the rows are delivered, chosen from the header before the transformations are set.
struct SvxPngPlan
{
    bool fIndexed = false;
    int32_t iTransparent = -1;
    bool fGrey = false;
    int32_t cGreyLevels = 0;
    bool fHasAlpha = false;
};

// Runs under libpng's jump: nothing with a destructor is made here, and after a jump the caller reads only
// the result. The row pointers live in the caller's vector, sized before the jump point could be reached.
EvxDecodeResult DecodeUnderJump(png_structp png, png_infop info, SvxPicture& picture,
                                const SvxDecodeLimits& limits, std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return evxDecodeConversionFailed;

    // The size is judged right after the header (CheckSize), so that a picture beyond the limits is reported
    // as such; libpng's own bound is only the format's.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Text and other ancillary chunks are small; a huge one is refused rather than buffered.
    png_set_chunk_malloc_max(png, png_alloc_size_t(1) << 26);
    // Only the header, palette, transparency and image data are used: every other chunk is skipped unread,
    // so that none (a suggested palette claiming gigabytes, say) makes libpng allocate for it.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);

    png_uint_32 w = 0;
    png_uint_32 h = 0;
    int iDepth = 0;
    int iColourType = 0;
    int iInterlace = 0;
    png_get_IHDR(png, info, &w, &h, &iDepth, &iColourType, &iInterlace, nullptr, nullptr);
    if (EvxDecodeResult r = CheckSize(w, h, limits); r != evxDecodeOK)
        return r;

    SvxPngPlan plan;
    const bool fTRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_colorp pPalette = nullptr;
    int cPalette = 0;
    if (iColourType == PNG_COLOR_TYPE_PALETTE)
    {
        png_get_PLTE(png, info, &pPalette, &cPalette);
        plan.fIndexed = true;
        if (fTRNS)
        {
            png_bytep pAlpha = nullptr;
            int cAlpha = 0;
            png_get_tRNS(png, info, &pAlpha, &cAlpha, nullptr);
            // One entry fully transparent and the others opaque is what an indexed map can show; partial
            // alpha, or several clear entries, need the alpha of every pixel.
            for (int i = 0; i < cAlpha && plan.fIndexed; ++i)
            {
                if (pAlpha[i] == 255)
                    continue;
                if (pAlpha[i] == 0 && plan.iTransparent < 0)
                    plan.iTransparent = i;
                else
                    plan.fIndexed = false;
            }
        }
        if (plan.fIndexed)
        {
            if (iDepth < 8)
                png_set_packing(png);
        }
        else
        {
            plan.iTransparent = -1;
            png_set_palette_to_rgb(png);
            png_set_tRNS_to_alpha(png);
            plan.fHasAlpha = true;
        }
    }
    else if (iColourType == PNG_COLOR_TYPE_GRAY && !(fTRNS && iDepth == 16))
    {
        plan.fIndexed = true;
        plan.fGrey = true;
        plan.cGreyLevels = 256;
        if (fTRNS)
        {
            png_color_16p pColour = nullptr;
            png_get_tRNS(png, info, nullptr, nullptr, &pColour);
            const uint32_t v = pColour->gray & ((1u << iDepth) - 1);
            plan.iTransparent = int32_t(ScaleToByte(v, iDepth));
        }
        if (iDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (iDepth == 16)
            png_set_scale_16(png);
    }
    else
    {
        // Everything else is delivered as 8-bit red, green, blue and alpha.
        if (iDepth == 16)
            png_set_scale_16(png);
        if (iColourType == PNG_COLOR_TYPE_GRAY || iColourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        {
            if (iDepth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        if (fTRNS)
        {
            png_set_tRNS_to_alpha(png);
            plan.fHasAlpha = true;
        }
        if ((iColourType & PNG_COLOR_MASK_ALPHA) != 0)
            plan.fHasAlpha = true;
        else if (!fTRNS)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (!picture.Allocate(int32_t(w), int32_t(h), plan.fIndexed ? evxPixelIndexed8 : evxPixelRGBA32, limits))
        return evxDecodeConversionFailed;
    if (png_get_rowbytes(png, info) != picture.RowBytes())
        return evxDecodeConversionFailed;
    if (plan.fGrey)
        picture.SetGreyRamp(plan.cGreyLevels);
    else if (plan.fIndexed)
    {
        for (int i = 0; i < cPalette && i < 256; ++i)
            picture.palette[size_t(i)] =
                SvxPaletteColor{pPalette[i].red, pPalette[i].green, pPalette[i].blue};
        picture.cPalette = cPalette;
        picture.DetectGrey();
    }
    picture.iTransparent = plan.iTransparent;

    // The rows straight into the picture, the file's first row into the picture's top row.
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = picture.RowFromTop(int32_t(y));
    png_read_image(png, rows.data());
    return evxDecodeOK;
}

} // namespace

EvxDecodeResult PngDecode(std::span<const uint8_t> data, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    picture.Clear();
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
        return evxDecodeInvalid;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr)
        return evxDecodeConversionFailed;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return evxDecodeConversionFailed;
    }
    SvxPngSource source{data, 0};
    png_set_read_fn(png, &source, OnRead);

    EvxDecodeResult result = evxDecodeConversionFailed;
    std::vector<png_bytep> rows;
    try
    {
        rows.resize(size_t(limits.iMaxDimension));
        result = DecodeUnderJump(png, info, picture, limits, rows);
    }
    catch (...)
    {
        result = evxDecodeConversionFailed;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (result != evxDecodeOK)
        picture.Clear();
    return result;
}

} // namespace Quillomere
