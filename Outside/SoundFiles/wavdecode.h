// The WAV decoder: RIFF/WAVE bytes to PCM samples (8-bit unsigned or 16-bit signed, one or two channels),
// pure code over a byte buffer, without the core.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

// A decoded sound: its layout and its samples, interleaved by frame (left, right for stereo).
struct SvxWavSound
{
    int32_t cChannels = 0;
    int32_t cBits = 0;
    uint32_t uRate = 0;
    uint32_t cFrames = 0;
    // 8-bit samples as stored (unsigned); 16-bit samples in host order.
    std::vector<uint8_t> ab8;
    std::vector<int16_t> ai16;

    const void* pSamples() const noexcept
    {
        return cBits == 8 ? static_cast<const void*>(ab8.data()) : static_cast<const void*>(ai16.data());
    }
};

// The largest file the decoder takes, in bytes: an hour of 16-bit stereo at 48000 Hz fits.
inline constexpr uint64_t kMaxWavBytes = 1024ull * 1024 * 1024;

// Decodes the bytes of a whole file. Chunks may come in any order; "fmt " must be PCM (tag 1, or 0xFFFE with
// the PCM sub-format), with 1 or 2 channels of 8 or 16 bits, a rate above 0 and the block alignment of that
// layout; the first "data" chunk holds the frames (a trailing part frame is dropped); other chunks are
// skipped, and odd sizes are padded. Every size is checked against the bytes left. False with the reason in
// strError (a sentence without a file name) when the bytes are not such a file.
bool DecodeWav(const uint8_t* pb, size_t cb, SvxWavSound& sound, std::string& strError);

} // namespace Quillomere
