// The PNG writer over libpng; libpng's errors come back by longjmp and become the one-line result.
#include "Platform/pngwriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace Quillomere
{

namespace
{

struct SvxPngFailure
{
    std::string strMessage;
};

void OnPngError(png_structp pPng, png_const_charp pszMessage)
{
    static_cast<SvxPngFailure*>(png_get_error_ptr(pPng))->strMessage = pszMessage;
    png_longjmp(pPng, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Everything that libpng may jump out of, kept free of objects with destructors.
bool WriteRows(png_structp pPng, png_infop pInfo, std::FILE* pFile, int32_t cWidth, int32_t cHeight,
               const uint8_t* pRows, int32_t cStride)
{
    if (setjmp(png_jmpbuf(pPng)) != 0)
        return false;
    png_init_io(pPng, pFile);
    png_set_IHDR(pPng, pInfo, png_uint_32(cWidth), png_uint_32(cHeight), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(pPng, pInfo);
    for (int32_t y = 0; y < cHeight; ++y)
        png_write_row(pPng, pRows + int64_t(y) * cStride);
    png_write_end(pPng, pInfo);
    return true;
}

} // namespace

std::string WritePngRGB(const char* pszPath, int32_t cWidth, int32_t cHeight, const uint8_t* pRows,
                        int32_t cStride)
{
    if (cWidth <= 0 || cHeight <= 0 || pRows == nullptr || cStride < cWidth * 3)
        return "no picture to write";
    std::FILE* pFile = std::fopen(pszPath, "wb");
    if (pFile == nullptr)
        return std::string("cannot open ") + pszPath + " for writing";
    SvxPngFailure failure;
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, &OnPngError, &OnPngWarning);
    png_infop pInfo = pPng != nullptr ? png_create_info_struct(pPng) : nullptr;
    const bool fWritten = pInfo != nullptr && WriteRows(pPng, pInfo, pFile, cWidth, cHeight, pRows, cStride);
    png_destroy_write_struct(&pPng, &pInfo);
    const bool fClosed = std::fclose(pFile) == 0;
    if (!fWritten)
        return "cannot write " + std::string(pszPath) + ": " +
               (failure.strMessage.empty() ? "out of memory" : failure.strMessage);
    if (!fClosed)
        return std::string("cannot write ") + pszPath;
    return std::string();
}

} // namespace Quillomere
