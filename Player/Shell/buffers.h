// Text handed to the engine in buffers of a given size: copied whole or not at all, or cut to fit, and
// terminated either way.
#pragma once

#include <cstdint>
#include <string_view>

namespace Quillomere
{

// Copies the text, terminated, when it fits the destination whole; false (and nothing written) otherwise.
bool CopyTextWhole(std::string_view str, char* pszDestination, int32_t cbDestination) noexcept;
// Copies as much of the text as fits, terminated; nothing for a missing or empty destination.
void CopyTextCut(std::string_view str, char* pszDestination, int32_t cbDestination) noexcept;

} // namespace Quillomere
