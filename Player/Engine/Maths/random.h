// The engine's random numbers: an additive lagged generator of 55 words with lags 24 and 55.
#pragma once

#include <cstdint>

namespace Quillomere
{

// The generator's state. Each number is the 32-bit sum of the numbers drawn 24 and 55 draws before it, so
// the sequence repeats only after at least 2^55 - 1 draws once one of the 55 words is odd.
//
// Seeding: the 55 words are the outputs of a 32-bit splitmix generator started at the seed (adding 0x9E3779B9
// per word, then mixing with the multipliers 0x85EBCA6B and 0xC2B2AE35), with the lowest bit of the first
// word set so that one word is odd. A new state is seeded with 1.
class RandomState
{
public:
    static constexpr int kWords = 55;
    static constexpr int kShortLag = 24;
    static constexpr uint32_t kInitialSeed = 1;

    RandomState() noexcept { Seed(kInitialSeed); }

    void Seed(uint32_t seed) noexcept;
    uint32_t Next() noexcept;

private:
    uint32_t m_aWords[kWords];
    // The oldest word, the one 55 draws back; the one 24 back lies 31 after it.
    int m_iOldest = 0;
};

// The engine's Random: a non-zero seed first reseeds the words; then one number is drawn.
uint32_t Random(RandomState& state, uint32_t seed) noexcept;

} // namespace Quillomere
