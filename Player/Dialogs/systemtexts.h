// The program's own texts and its system resource block, turned from the text files in data/ into tables at
// build time.
#pragma once

#include <cstdint>
#include <span>

namespace Quillomere
{

struct SystemText
{
    int32_t iNumber;
    const char* psz;
};

// An image of the system sprite block: its number, size and pixels ('.' 0, else a hexadecimal palette
// index), row by row.
struct SystemSprite
{
    int32_t iNumber;
    int32_t cx;
    int32_t cy;
    const char* pszPixels;
};

std::span<const SystemText> SystemTexts();
std::span<const SystemSprite> SystemSprites();
// The system resource block ("RESC") with the dialogs the engine opens by name.
std::span<const uint8_t> SystemResourceBytes();

} // namespace Quillomere
