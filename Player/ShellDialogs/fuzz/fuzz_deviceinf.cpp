// Fuzz target of device information files: the reader never runs past its input, keeps at most the
// setting bytes a device holds, and every name it hands on is the input's own text.
#include "ShellDialogs/deviceinf.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    const std::string_view strInput(reinterpret_cast<const char*>(pData), cBytes);
    // The first byte picks the separators, as different message files give them.
    constexpr std::string_view kSeparators[] = {" \t,;", " ", ",=", ""};
    const std::string_view strSeparators = kSeparators[cBytes ? pData[0] % 4 : 0];
    const auto info = ParseDeviceInformation(strInput, strSeparators);
    if (info)
    {
        if (info->strDriver.empty() || info->strDriver.size() > kDriverFileChars ||
            info->cSettings > kDeviceDataBytes || strInput.find(info->strDriver) == std::string_view::npos ||
            strInput.find(info->strResource) == std::string_view::npos)
            std::abort();
        if (IsPlainFileName(info->strDriver) && (info->strDriver.find('/') != std::string::npos ||
                                                 info->strDriver.find("..") != std::string::npos))
            std::abort();
    }
    const int32_t iNumber = ParseDeviceNumber(strInput);
    if (iNumber < -1)
        std::abort();
    return 0;
}
