// libFuzzer target of the packed-world reader: any bytes are unpacked, found not packed or refused with one
// line; what unpacks stays within the largest block file and packs and unpacks again to the same bytes.
#include "Engine/files.h"
#include "Engine/packedworld.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Quillomere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cSize)
{
    std::vector<uint8_t> abOut;
    std::string strError;
    const int32_t r = UnpackWorldBytes(pData, cSize, abOut, strError);
    if (r == kWorldPackedCorrupt)
    {
        if (strError.empty() || strError.find('\n') != std::string::npos || !abOut.empty())
            std::abort();
        return 0;
    }
    if (r == kWorldNotPacked)
        return abOut.empty() ? 0 : (std::abort(), 0);
    if (r != kWorldUnpacked || abOut.size() > kMaxBlockFile)
        std::abort();
    const std::vector<uint8_t> abPacked = PackWorldBytes(abOut.data(), abOut.size());
    std::vector<uint8_t> abAgain;
    if (UnpackWorldBytes(abPacked.data(), abPacked.size(), abAgain, strError) != kWorldUnpacked ||
        abAgain != abOut)
        std::abort();
    return 0;
}
