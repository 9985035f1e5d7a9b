// The engine's random numbers: an additive lagged generator of 55 words with lags 24 and 55.
#include "Engine/Maths/random.h"

namespace Quillomere
{

void RandomState::Seed(uint32_t seed) noexcept
{
    uint32_t z = seed;
    for (uint32_t& word : m_aWords)
    {
        // The constant is added before mixing, so seed 0 doesn't start from a zero word.
        z += 0x9E3779B9u;
        uint32_t w = z;
        w = (w ^ (w >> 16)) * 0x85EBCA6Bu;
        w = (w ^ (w >> 13)) * 0xC2B2AE35u;
        word = w ^ (w >> 16);
    }
    m_aWords[0] |= 1;
    m_iOldest = 0;
}

uint32_t RandomState::Next() noexcept
{
    // With the oldest word at 40, the short lag is at 40 + 31 = 71, which wraps to 16.
    int iShort = m_iOldest + (kWords - kShortLag);
    if (iShort >= kWords)
        iShort -= kWords;
    const uint32_t value = m_aWords[m_iOldest] + m_aWords[iShort];
    // The new number replaces the oldest word, so the following slot becomes the oldest.
    m_aWords[m_iOldest] = value;
    if (++m_iOldest == kWords)
        m_iOldest = 0;
    return value;
}

uint32_t Random(RandomState& state, uint32_t seed) noexcept
{
    if (seed != 0)
        state.Seed(seed);
    return state.Next();
}

} // namespace Quillomere
