// Decoding speed of 4-megapixel pictures in each format: the work should be the LZW, run-length or library
// decoding itself, not per-pixel overhead around it.
#include "RasterCodecs/gifdecode.h"
#include "RasterCodecs/rasterdecoders.h"
#include "RasterCodecs/tests/image_fixture.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>

namespace Quillomere::Test
{
namespace
{

// 2048 * 2048 = 4,194,304 pixels. The side is a multiple of 4 and of 8, which the BMP rows and the
// TGA packets below depend on.
constexpr int kSide = 2048;

// A picture with smooth regions and edges, as photographs and drawings have, in 256 levels.
uint8_t Level(int x, int y)
{
    // The cast wraps the sum into 0 to 255. For x = 100 and y = 50 it is (14 ^ 10) + 5000 / 4096 =
    // 4 + 1 = 5.
    return uint8_t(((x / 7) ^ (y / 5)) + (x * y) / 4096);
}

const Bytes& GifFileBytes()
{
    // The static is built on the first call and reused after that, so repeated runs decode the
    // same bytes without encoding them again.
    static const Bytes bytes = []
    {
        GifFile f;
        f.screenWidth = kSide;
        f.screenHeight = kSide;
        // A full table of 256 colours makes every value of Level a valid index.
        for (int i = 0; i < 256; ++i)
            f.globalTable.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
        GifImage image;
        image.width = kSide;
        image.height = kSide;
        image.pixels.resize(size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                image.pixels[size_t(y) * kSide + size_t(x)] = Level(x, y);
        f.images.push_back(image);
        return BuildGif(f);
    }();
    return bytes;
}

const Bytes& Bmp24Bytes()
{
    static const Bytes bytes = []
    {
        Bytes b = {'B', 'M'};
        // BMP rows are padded to a multiple of 4 bytes. Here a row is 2048 * 3 = 6144 bytes, so no
        // padding is written; a side that is not a multiple of 4 would need it.
        const uint32_t cPixels = uint32_t(kSide) * kSide * 3;
        // The pixels start after a 14-byte file header and a 40-byte info header, which makes 54.
        PutU32(b, 54 + cPixels);
        PutU32(b, 0);
        PutU32(b, 54);
        PutU32(b, 40);
        PutU32(b, kSide);
        PutU32(b, kSide);
        PutU16(b, 1);
        PutU16(b, 24);
        for (int i = 0; i < 6; ++i)
            PutU32(b, 0);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                b.insert(b.end(), {Level(x, y), uint8_t(x), uint8_t(y)});
        return b;
    }();
    return bytes;
}

const Bytes& TgaRleBytes()
{
    static const Bytes bytes = []
    {
        Bytes b(18, 0);
        // Image type 10 is run-length encoded true colour. The sizes below are stored low byte
        // first, so 2048 becomes 0 and 8.
        b[2] = 10;
        b[12] = uint8_t(kSide & 255);
        b[13] = uint8_t(kSide >> 8);
        b[14] = uint8_t(kSide & 255);
        b[15] = uint8_t(kSide >> 8);
        b[16] = 24;
        // In the packet byte 0x87 the top bit marks a run and the low seven bits hold the length
        // less one, so 4 bytes stand for 8 equal pixels. A row is exactly 256 packets, and no run
        // crosses into the next row.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; x += 8)
                b.insert(b.end(), {0x87, Level(x, y), uint8_t(y), 0});
        return b;
    }();
    return bytes;
}

const Bytes& PngBytes()
{
    static const Bytes bytes = []
    {
        std::vector<Bytes> rows(kSide, Bytes(size_t(kSide) * 3));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                rows[size_t(y)][size_t(3 * x)] = Level(x, y);
                rows[size_t(y)][size_t(3 * x + 1)] = uint8_t(x);
                rows[size_t(y)][size_t(3 * x + 2)] = uint8_t(y);
            }
        // Bit depth 8 with colour type 2 means three bytes per pixel, matching the rows filled
        // above.
        return BuildPng(kSide, kSide, 8, 2, rows);
    }();
    return bytes;
}

const Bytes& JpegBytes()
{
    static const Bytes bytes = []
    {
        jpeg_compress_struct c;
        jpeg_error_mgr e;
        // The error manager has to be in place before jpeg_create_compress, which may already
        // report through it.
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        unsigned char* pOut = nullptr;
        unsigned long cOut = 0;
        // Given a null pointer, the library allocates the buffer itself and enlarges it as needed.
        // pOut and cOut are final only after jpeg_finish_compress.
        jpeg_mem_dest(&c, &pOut, &cOut);
        c.image_width = kSide;
        c.image_height = kSide;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // The defaults depend on the input colour space, so that is set first.
        jpeg_set_defaults(&c);
        jpeg_start_compress(&c, TRUE);
        Bytes row(size_t(kSide) * 3);
        while (c.next_scanline < c.image_height)
        {
            const int y = int(c.next_scanline);
            for (int x = 0; x < kSide; ++x)
            {
                row[size_t(3 * x)] = Level(x, y);
                row[size_t(3 * x + 1)] = uint8_t(x);
                row[size_t(3 * x + 2)] = uint8_t(y);
            }
            JSAMPROW p = row.data();
            jpeg_write_scanlines(&c, &p, 1);
        }
        jpeg_finish_compress(&c);
        // The bytes are copied out before the library's buffer is released with free, which
        // remains the caller's duty.
        Bytes out(pOut, pOut + cOut);
        jpeg_destroy_compress(&c);
        free(pOut);
        return out;
    }();
    return bytes;
}

void Report(benchmark::State& state)
{
    // One item is one pixel, so the reported rates compare directly between formats.
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void BM_Gif(benchmark::State& state)
{
    // Fetching the bytes before the loop keeps the encoding of the picture out of the measured
    // time.
    const Bytes& bytes = GifFileBytes();
    for (auto _ : state)
    {
        // A fresh result in each round means that allocating and freeing the output is part of the
        // time.
        SvxGifResult result;
        benchmark::DoNotOptimize(GifDecodeBytes(bytes, result));
    }
    Report(state);
}
BENCHMARK(BM_Gif)->Unit(benchmark::kMillisecond);

// The decoder and the source of its bytes are template arguments, so one body serves the four
// formats that share a decoder signature. GIF is called through a different one and has its own
// function above.
template <PvxPictureDecoder Decode, const Bytes& (*Source)()>
void BM_Decode(benchmark::State& state)
{
    const Bytes& bytes = Source();
    for (auto _ : state)
    {
        SvxPicture picture;
        benchmark::DoNotOptimize(Decode(bytes, picture, SvxDecodeLimits()));
    }
    Report(state);
}
BENCHMARK(BM_Decode<BmpDecode, Bmp24Bytes>)->Name("BM_Bmp24")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<TgaDecode, TgaRleBytes>)->Name("BM_TgaRle")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<PngDecode, PngBytes>)->Name("BM_Png")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<JpegDecode, JpegBytes>)->Name("BM_Jpeg")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Quillomere::Test
