// Writing a picture as an 8-bit RGB PNG file through libpng: the headless frame's way out of the process.
#pragma once

#include <cstdint>
#include <string>

namespace Quillomere
{

// Writes cWidth x cHeight pixels of 3 bytes (red, green, blue), rows cStride bytes apart, to the file named
// by pszPath (UTF-8). The empty string on success, otherwise one line saying what failed.
std::string WritePngRGB(const char* pszPath, int32_t cWidth, int32_t cHeight, const uint8_t* pRows,
                        int32_t cStride);

} // namespace Quillomere
