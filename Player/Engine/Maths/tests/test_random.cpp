// The engine's generator: the additive lagged recurrence, reseeding only by a non-zero seed, and seeds that
// give sequences of their own.
#include "Engine/Maths/random.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace Quillomere::Test
{
namespace
{

std::vector<uint32_t> Draws(RandomState& state, int n)
{
    std::vector<uint32_t> draws;
    for (int i = 0; i < n; ++i)
        draws.push_back(Random(state, 0));
    return draws;
}

TEST(Random, EachNumberIsTheSumOfThose24And55DrawsBefore)
{
    RandomState state;
    const std::vector<uint32_t> draws = Draws(state, 400);
    for (size_t n = 55; n < draws.size(); ++n)
        ASSERT_EQ(draws[n], draws[n - 24] + draws[n - 55]) << n;
}

TEST(Random, ANonZeroSeedRestartsTheSequenceAndZeroContinuesIt)
{
    RandomState first, second;
    const uint32_t head = Random(first, 1234);
    const std::vector<uint32_t> rest = Draws(first, 100);

    Draws(second, 17);
    EXPECT_EQ(Random(second, 1234), head);
    EXPECT_EQ(Draws(second, 100), rest);

    // A fresh state runs as one seeded with 1.
    RandomState fresh, seeded;
    Draws(seeded, 3);
    EXPECT_EQ(Random(seeded, RandomState::kInitialSeed), Random(fresh, 0));
}

TEST(Random, SeedsGiveDifferentSequencesWithEvenBits)
{
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> starts;
    for (uint32_t seed = 1; seed <= 1000; ++seed)
    {
        RandomState state;
        const uint32_t a = Random(state, seed), b = Random(state, 0), c = Random(state, 0);
        starts.emplace(a, b, c);
    }
    EXPECT_EQ(starts.size(), 1000u);

    // Every bit, the lowest included, is set in about half of the numbers.
    RandomState state;
    Random(state, 0xDEADBEEF);
    const int kDraws = 20000;
    int aSet[32] = {};
    for (int i = 0; i < kDraws; ++i)
    {
        const uint32_t v = Random(state, 0);
        for (int bit = 0; bit < 32; ++bit)
            aSet[bit] += (v >> bit) & 1;
    }
    for (int bit = 0; bit < 32; ++bit)
    {
        EXPECT_GT(aSet[bit], kDraws * 45 / 100) << bit;
        EXPECT_LT(aSet[bit], kDraws * 55 / 100) << bit;
    }
}

} // namespace
} // namespace Quillomere::Test
