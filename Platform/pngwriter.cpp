// The PNG writer over libpng; libpng's errors come back by longjmp and become the one-line result.
#include "Platform/pngwriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace Quillomere
{

namespace
{

// Holds libpng's error text while control jumps out of the library. Both public writers check the
// picture and call Encode, which owns the libpng structures and this record; WriteRows sets the
// jump target and feeds the rows. On an error OnPngError stores the text here and jumps back into
// WriteRows, which returns false, and Encode frees the structures and returns the text. An empty
// string means success throughout.
struct SvxPngFailure
{
    std::string strMessage;
};

// libpng requires that an error handler does not return, so the text is stored first and the jump
// comes last.
void OnPngError(png_structp pPng, png_const_charp pszMessage)
{
    static_cast<SvxPngFailure*>(png_get_error_ptr(pPng))->strMessage = pszMessage;
    png_longjmp(pPng, 1);
}

// Given to libpng so that warnings are dropped; its default handler would print them to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp pPng, png_bytep pData, png_size_t cBytes)
{
    auto* pab = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(pPng));
    // A C++ exception must not pass through libpng's C frames, so a failed insert becomes an error
    // of libpng's own.
    try
    {
        pab->insert(pab->end(), pData, pData + cBytes);
    }
    catch (...)
    {
        png_error(pPng, "out of memory");
    }
}

// A vector has nothing to flush, but the function must be given: without one libpng would use its
// default, which treats the io pointer as a FILE.
void OnPngFlush(png_structp) {}

// Everything that libpng may jump out of, kept free of objects with destructors. The rows go to the file, or
// into the vector when there is no file.
bool WriteRows(png_structp pPng, png_infop pInfo, std::FILE* pFile, std::vector<uint8_t>* pab, int32_t cWidth,
               int32_t cHeight, const uint8_t* pRows, int32_t cStride)
{
    // Must come before the other libpng calls here, as their errors land on this line with a
    // nonzero value.
    if (setjmp(png_jmpbuf(pPng)) != 0)
        return false;
    if (pFile != nullptr)
        png_init_io(pPng, pFile);
    else
        png_set_write_fn(pPng, pab, &OnPngWrite, &OnPngFlush);
    png_set_IHDR(pPng, pInfo, png_uint_32(cWidth), png_uint_32(cHeight), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(pPng, pInfo);
    // The offset is widened to 64 bits: 20000 rows of 120000 bytes pass the 32-bit range.
    for (int32_t y = 0; y < cHeight; ++y)
        png_write_row(pPng, pRows + int64_t(y) * cStride);
    png_write_end(pPng, pInfo);
    return true;
}

// The picture into the file or the vector through libpng; empty, or libpng's reason.
std::string Encode(std::FILE* pFile, std::vector<uint8_t>* pab, int32_t cWidth, int32_t cHeight,
                   const uint8_t* pRows, int32_t cStride)
{
    SvxPngFailure failure;
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, &OnPngError, &OnPngWarning);
    png_infop pInfo = pPng != nullptr ? png_create_info_struct(pPng) : nullptr;
    const bool fWritten =
        pInfo != nullptr && WriteRows(pPng, pInfo, pFile, pab, cWidth, cHeight, pRows, cStride);
    // Reached after success and failure alike; it accepts null pointers, so a failed creation
    // needs no branch of its own.
    png_destroy_write_struct(&pPng, &pInfo);
    if (fWritten)
        return std::string();
    // No text means that a structure could not be created and the handler was never called.
    return failure.strMessage.empty() ? "out of memory" : failure.strMessage;
}

} // namespace

std::string WritePngRGB(const char* pszPath, int32_t cWidth, int32_t cHeight, const uint8_t* pRows,
                        int32_t cStride)
{
    // Checked before the file is opened, because "wb" would empty an existing one. A row takes
    // three bytes a pixel, so a width of 100 needs a stride of at least 300.
    if (cWidth <= 0 || cHeight <= 0 || pRows == nullptr || cStride < cWidth * 3)
        return "no picture to write";
    std::FILE* pFile = std::fopen(pszPath, "wb");
    if (pFile == nullptr)
        return std::string("cannot open ") + pszPath + " for writing";
    const std::string strProblem = Encode(pFile, nullptr, cWidth, cHeight, pRows, cStride);
    // Closed before the result is looked at, so no path leaks the file. fclose writes out buffered
    // bytes, so a full disk may show only here.
    const bool fClosed = std::fclose(pFile) == 0;
    if (!strProblem.empty())
        return "cannot write " + std::string(pszPath) + ": " + strProblem;
    if (!fClosed)
        return std::string("cannot write ") + pszPath;
    return std::string();
}

std::string EncodePngRGB(int32_t cWidth, int32_t cHeight, const uint8_t* pRows, int32_t cStride,
                         std::vector<uint8_t>* pabPng)
{
    // Cleared before the checks, so a refused call leaves no earlier picture behind; pabPng itself
    // must not be null.
    pabPng->clear();
    if (cWidth <= 0 || cHeight <= 0 || pRows == nullptr || cStride < cWidth * 3)
        return "no picture to write";
    const std::string strProblem = Encode(nullptr, pabPng, cWidth, cHeight, pRows, cStride);
    // An error midway leaves the bytes written so far, which are no complete PNG, so they are
    // dropped.
    if (!strProblem.empty())
        pabPng->clear();
    return strProblem;
}

} // namespace Quillomere
