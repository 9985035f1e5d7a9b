// Writing a picture as an 8-bit RGB PNG file through libpng: the headless frame's way out of the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

// Writes cWidth x cHeight pixels of 3 bytes (red, green, blue), rows cStride bytes apart, to the file named
// by pszPath (UTF-8). The empty string on success, otherwise one line saying what failed.
std::string WritePngRGB(const char* pszPath, int32_t cWidth, int32_t cHeight, const uint8_t* pRows,
                        int32_t cStride);

// The same picture encoded into memory (*pabPng is replaced), for a caller that puts the bytes where it
// chooses. The empty string on success, otherwise one line saying what failed.
std::string EncodePngRGB(int32_t cWidth, int32_t cHeight, const uint8_t* pRows, int32_t cStride,
                         std::vector<uint8_t>* pabPng);

} // namespace Quillomere
