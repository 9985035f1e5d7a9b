// The module's own GIF decoder: GIF87a and GIF89a files, the global (or the image's local) colour table, the
// transparent colour of a graphic control extension, and LZW-compressed pixels, plain or interlaced, laid out
// on the logical screen bottom row first.
#pragma once

#include "RasterCodecs/picture.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quillomere
{

// What one decode found. The pixels are those of the last image of the file (every image is drawn into the
// same screen-sized array at its own place, so a later image covers an earlier one where they overlap).
struct SvxGifResult
{
    // The logical screen (16 bits each in the file), or the first image's extent when the screen is empty.
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    // The colour table of the returned image: the global table, or the last image's local table.
    uint8_t abRed[256] = {};
    uint8_t abGreen[256] = {};
    uint8_t abBlue[256] = {};
    int32_t iColourResolution = 0;
    // Entries of the colour table (2 to 256).
    int32_t cTableSize = 0;
    int32_t iBackground = 0;
    int32_t iAspect = 0;
    // 1: a colour table was read and all its entries are grey; 2: one was read and some entry is not; 0:
    // none.
    int32_t iGreyFlag = 0;
    // iWidth x iHeight indices, the bottom row of the picture first.
    std::vector<uint8_t> pixels;
    // The index of the last graphic control extension that has its transparency flag, else -1.
    int32_t iTransparent = -1;
    // The text of the last failure met, or null.
    const char* pszLastFailure = nullptr;
    // The screen is larger than the limits allow (the decode then fails).
    bool fTooLarge = false;
};

// The failure texts the decoder records.
inline constexpr const char* kGifCantOpen = "Can't open GIF file";
inline constexpr const char* kGifCantRead = "Can't read GIF file";
inline constexpr const char* kGifNotGif = "Not a recognised GIF file";
inline constexpr const char* kGifBadVersion = "Incorrect Version";
inline constexpr const char* kGifCantReadPalette = "Can't read palette";
inline constexpr const char* kGifBadExtension = "Bad GIF Extension";
inline constexpr const char* kGifCantReadImage = "Can't read GIF Image";
inline constexpr const char* kGifCantDecodeImage = "Can't decode GIF Image";
inline constexpr const char* kGifTooLarge = "GIF Image too large";

// 0 when an image was decoded, -1 otherwise (the result's pszLastFailure says why). An image whose data stops
// early counts as decoded; the pixels the data never reached stay 0. An image whose LZW codes are corrupt
// fails.
int32_t GifDecode(const char* pszFileName, SvxGifResult& result,
                  const SvxDecodeLimits& limits = SvxDecodeLimits());
int32_t GifDecodeBytes(std::span<const uint8_t> data, SvxGifResult& result,
                       const SvxDecodeLimits& limits = SvxDecodeLimits());

// The decoded GIF as an indexed picture: the colour table and black beyond it (256 entries), grey when the
// grey flag is 1, the transparent index. False when the picture cannot be allocated.
bool GifToPicture(const SvxGifResult& result, SvxPicture& picture,
                  const SvxDecodeLimits& limits = SvxDecodeLimits());

} // namespace Quillomere
