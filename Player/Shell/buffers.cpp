// Copies of text into the engine's buffers.
#include "Shell/buffers.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

bool CopyTextWhole(std::string_view str, char* pszDestination, int32_t cbDestination) noexcept
{
    if (!pszDestination || cbDestination <= 0 || str.size() >= static_cast<size_t>(cbDestination))
        return false;
    if (!str.empty())
        std::memcpy(pszDestination, str.data(), str.size());
    pszDestination[str.size()] = '\0';
    return true;
}

void CopyTextCut(std::string_view str, char* pszDestination, int32_t cbDestination) noexcept
{
    if (!pszDestination || cbDestination <= 0)
        return;
    const size_t cb = std::min(str.size(), static_cast<size_t>(cbDestination) - 1);
    if (cb > 0) // an empty text may have no storage at all
        std::memcpy(pszDestination, str.data(), cb);
    pszDestination[cb] = '\0';
}

} // namespace Quillomere
