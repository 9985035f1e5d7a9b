// JPEG pictures through libjpeg: grey pictures become indexed with a grey ramp, colour (YCbCr, RGB) and CMYK
// pictures RGBA. libjpeg's fatal errors return here through a jump instead of ending the process, and its
// messages are kept from standard error.
#include "RasterCodecs/rasterdecoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace Quillomere
{

namespace
{

// Progressive files can hold any number of scans, each a pass over the whole picture; real files have a
// dozen or so, so a file with more is damaged or hostile.
constexpr int kMaxScans = 1000;

struct SvxJpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void OnFatalError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<SvxJpegError*>(cinfo->err)->jump, 1);
}

// Warnings (corrupt data that libjpeg recovers from) are neither printed nor fatal.
void OnMessage(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        OnFatalError(cinfo);
}

// The part that runs under the jump: no object with a destructor lives here, and after a jump the caller
// reads nothing but the result.
EvxDecodeResult DecodeUnderJump(jpeg_decompress_struct& cinfo, SvxJpegError& error,
                                std::span<const uint8_t> data, SvxPicture& picture,
                                const SvxDecodeLimits& limits, JSAMPROW pRow)
{
    if (setjmp(error.jump) != 0)
        return evxDecodeConversionFailed;

    jpeg_create_decompress(&cinfo);
    jpeg_progress_mgr progress;
    progress.progress_monitor = OnProgress;
    cinfo.progress = &progress;
    // Big pictures may use the disk-free way of holding their coefficients only up to this much memory.
    cinfo.mem->max_memory_to_use = long(limits.cMaxPixels) * 8;
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (EvxDecodeResult r = CheckSize(cinfo.image_width, cinfo.image_height, limits); r != evxDecodeOK)
        return r;

    const bool fGrey = cinfo.num_components == 1;
    const bool fCMYK = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = fGrey ? JCS_GRAYSCALE : fCMYK ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int32_t w = int32_t(cinfo.output_width);
    const int32_t h = int32_t(cinfo.output_height);
    if (!picture.Allocate(w, h, fGrey ? evxPixelIndexed8 : evxPixelRGBA32, limits))
        return evxDecodeConversionFailed;
    if (fGrey)
        picture.SetGreyRamp(256);
    // Adobe writes CMYK inverted (0 is full ink); other writers store ink amounts directly.
    const bool fInverted = cinfo.saw_Adobe_marker;

    while (cinfo.output_scanline < cinfo.output_height)
    {
        const int32_t y = int32_t(cinfo.output_scanline);
        uint8_t* d = picture.RowFromTop(y);
        if (!fCMYK)
        {
            // Grey rows are read straight into the picture; RGB too, then spread to four bytes from the right
            // so that no sample is overwritten before it is read.
            JSAMPROW row = d;
            jpeg_read_scanlines(&cinfo, &row, 1);
            if (fGrey)
                continue;
            for (int32_t x = w - 1; x >= 0; --x)
            {
                d[4 * x + 3] = 255;
                d[4 * x + 2] = d[3 * x + 2];
                d[4 * x + 1] = d[3 * x + 1];
                d[4 * x] = d[3 * x];
            }
            continue;
        }
        jpeg_read_scanlines(&cinfo, &pRow, 1);
        const uint8_t* s = pRow;
        for (int32_t x = 0; x < w; ++x, s += 4, d += 4)
        {
            const int c = fInverted ? s[0] : 255 - s[0];
            const int m = fInverted ? s[1] : 255 - s[1];
            const int yy = fInverted ? s[2] : 255 - s[2];
            const int k = fInverted ? s[3] : 255 - s[3];
            d[0] = static_cast<uint8_t>((c * k + 127) / 255);
            d[1] = static_cast<uint8_t>((m * k + 127) / 255);
            d[2] = static_cast<uint8_t>((yy * k + 127) / 255);
            d[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    return evxDecodeOK;
}

} // namespace

EvxDecodeResult JpegDecode(std::span<const uint8_t> data, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    picture.Clear();
    // Every JPEG file starts with the start-of-image marker.
    if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return evxDecodeInvalid;
    if (data.size() > 0xFFFFFFFFu)
        return evxDecodeConversionFailed;

    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    SvxJpegError error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnFatalError;
    error.manager.output_message = OnMessage;

    // The row buffer for CMYK pictures is made before the jump point (so that a jump leaks nothing), for the
    // widest picture the limits allow.
    std::vector<uint8_t> row;
    EvxDecodeResult result = evxDecodeConversionFailed;
    try
    {
        row.resize(size_t(limits.iMaxDimension) * 4);
        result = DecodeUnderJump(cinfo, error, data, picture, limits, row.data());
    }
    catch (...)
    {
        result = evxDecodeConversionFailed;
    }
    jpeg_destroy_decompress(&cinfo);
    if (result != evxDecodeOK)
        picture.Clear();
    return result;
}

} // namespace Quillomere
