// Device information files (".inf"): the text that names a device's driver file, its resource file, class,
// number and setting bytes, and the names the setup sheet accepts for files it copies next to the program.
#pragma once

#include "Engine/deviceinstall.h"
#include "ShellDialogs/setupengine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillomere
{

inline constexpr size_t kDeviceInfLineChars = 80;
inline constexpr size_t kDriverFileChars = 13;

// A number of a device information file: decimal, or hexadecimal after "$" or "0x"/"0X", ending at the end
// of the text, a tab, a line end, a blank or ";"; -1 for anything else (and for a value past 32 bits).
int32_t ParseDeviceNumber(std::string_view str) noexcept;

struct SvxDeviceInformation
{
    std::string strDriver;
    // The resource file's name, empty when the file names none.
    std::string strResource;
    int32_t iClass = -1;
    int32_t iDevice = -1;
    // At most kDeviceDataBytes; values the file does not hold stay 0.
    size_t cSettings = 0;
    std::array<uint8_t, kDeviceDataBytes> abSettings{};
};

// Reads the file's text: line 1 the driver file name (its first token), line 2 a resource file name unless
// it starts with white space, line 3 the class, line 4 the number, then a count and that many values
// separated by white space. Tokens of the first four lines are split at the separator characters; a line
// is read up to kDeviceInfLineChars characters. None when the file holds no driver name, or one longer
// than kDriverFileChars.
std::optional<SvxDeviceInformation> ParseDeviceInformation(std::string_view strFile,
                                                           std::string_view strSeparators);

} // namespace Quillomere
