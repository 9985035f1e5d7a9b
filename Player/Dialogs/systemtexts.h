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

std::span<const SystemText> SystemTexts();
// The system resource block ("RESC") with the dialogs the engine opens by name.
std::span<const uint8_t> SystemResourceBytes();

} // namespace Quillomere
