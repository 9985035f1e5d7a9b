// What a sound costs on its way in: decoding a WAV file's bytes, and the clip's conversion of the samples to
// 16-bit stereo at 22050 Hz from the common layouts and rates.
#include "SoundFiles/wavdecode.h"

#include "VRMLNodes/audioclip.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Quillomere::CvxAttrVRMLAudioClip;

constexpr uint32_t kSeconds = 10;

void Put(std::string& s, uint32_t u, int cBytes)
{
    for (int i = 0; i < cBytes; ++i)
        s += char((u >> (8 * i)) & 0xFF);
}

// Ten seconds of 16-bit stereo at 44100 Hz.
std::string TenSecondWav()
{
    const uint32_t cFrames = 44100 * kSeconds;
    std::string s = "RIFF";
    Put(s, 36 + cFrames * 4, 4);
    s += "WAVEfmt ";
    Put(s, 16, 4);
    Put(s, 1, 2);
    Put(s, 2, 2);
    Put(s, 44100, 4);
    Put(s, 44100 * 4, 4);
    Put(s, 4, 2);
    Put(s, 16, 2);
    s += "data";
    Put(s, cFrames * 4, 4);
    for (uint32_t i = 0; i < cFrames * 2; ++i)
        Put(s, uint16_t(i * 7), 2);
    return s;
}

void BM_DecodeWav(benchmark::State& state)
{
    const std::string strFile = TenSecondWav();
    for (auto _ : state)
    {
        Quillomere::SvxWavSound sound;
        std::string strError;
        benchmark::DoNotOptimize(Quillomere::DecodeWav(reinterpret_cast<const uint8_t*>(strFile.data()),
                                                       strFile.size(), sound, strError));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(strFile.size()));
}
BENCHMARK(BM_DecodeWav)->Unit(benchmark::kMillisecond);

// Ten seconds at the rate (state 0) in the layout (state 1) into a new clip.
void BM_WriteSamples(benchmark::State& state)
{
    const auto uRate = static_cast<uint32_t>(state.range(0));
    const auto iLayout = static_cast<int32_t>(state.range(1));
    const uint32_t cFrames = uRate * kSeconds;
    const std::vector<uint8_t> ab(size_t(cFrames) * 4, 0x5A);
    for (auto _ : state)
    {
        CvxAttrVRMLAudioClip clip(nullptr);
        benchmark::DoNotOptimize(clip.WriteSamples(nullptr, iLayout, uRate, ab.data(), cFrames, nullptr));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(cFrames));
}
BENCHMARK(BM_WriteSamples)
    ->Args({22050, CvxAttrVRMLAudioClip::evxStereo16})
    ->Args({44100, CvxAttrVRMLAudioClip::evxStereo16})
    ->Args({11025, CvxAttrVRMLAudioClip::evxMono8})
    ->Args({8000, CvxAttrVRMLAudioClip::evxMono16})
    ->Unit(benchmark::kMillisecond);

} // namespace
