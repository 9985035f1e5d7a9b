// libFuzzer target of the WAV decoder: any bytes decode or are refused with a reason, and what decodes holds
// exactly the frames its layout and data promise.
#include "SoundFiles/wavdecode.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cSize)
{
    Quillomere::SvxWavSound sound;
    std::string strError;
    if (!Quillomere::DecodeWav(pData, cSize, sound, strError))
    {
        if (strError.empty())
            std::abort();
        return 0;
    }
    const size_t cSamples = size_t(sound.cFrames) * size_t(sound.cChannels);
    const size_t cHeld = sound.cBits == 8 ? sound.ab8.size() : sound.ai16.size();
    if (cHeld != cSamples || sound.uRate == 0 || cSamples * size_t(sound.cBits / 8) > cSize)
        std::abort();
    return 0;
}
