// The per-thread store of small blocks: a freed block serves the next allocation of its size on its thread,
// a thread keeps no more than its limit, large blocks bypass it, and blocks move freely between threads.
#include "Core/base/smallblocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace Quillomere;

namespace
{

// Under AddressSanitizer the store keeps nothing, so that the sanitizer still sees every use after free.
bool StoreKeeps()
{
    void* p = CvxSmallBlocks::Allocate(24);
    const size_t cBefore = CvxSmallBlocks::cKeptBytes();
    CvxSmallBlocks::Free(p, 24);
    const bool fKept = CvxSmallBlocks::cKeptBytes() > cBefore;
    CvxSmallBlocks::Free(CvxSmallBlocks::Allocate(24), 24);
    return fKept;
}

TEST(SmallBlocks, AFreedBlockServesTheNextRequestOfItsSizeClass)
{
    if (!StoreKeeps())
        GTEST_SKIP() << "the store keeps nothing under AddressSanitizer";
    const struct
    {
        size_t cFreed;
        size_t cAsked;
        bool fSameBlock;
    } aCases[] = {
        {24, 24, true},   // the same size
        {17, 32, true},   // one class: 17 to 32 bytes
        {32, 33, false},  // the next class
        {65, 80, true},   // one class: 65 to 80 bytes, a graph link
        {256, 256, true}, // the largest kept size
    };
    for (const auto& c : aCases)
    {
        void* pFreed = CvxSmallBlocks::Allocate(c.cFreed);
        std::memset(pFreed, 0xA5, c.cFreed);
        CvxSmallBlocks::Free(pFreed, c.cFreed);
        void* pAsked = CvxSmallBlocks::Allocate(c.cAsked);
        // The whole request is writable, whichever block it got.
        std::memset(pAsked, 0x5A, c.cAsked);
        EXPECT_EQ(pAsked == pFreed, c.fSameBlock) << c.cFreed << " then " << c.cAsked;
        CvxSmallBlocks::Free(pAsked, c.cAsked);
    }
}

TEST(SmallBlocks, LargeBlocksAndZeroSizesBypassTheStore)
{
    for (const size_t cBytes : {size_t(0), CvxSmallBlocks::kMaxBytes + 1, size_t(4096)})
    {
        const size_t cBefore = CvxSmallBlocks::cKeptBytes();
        void* p = CvxSmallBlocks::Allocate(cBytes);
        ASSERT_NE(p, nullptr);
        CvxSmallBlocks::Free(p, cBytes);
        EXPECT_EQ(CvxSmallBlocks::cKeptBytes(), cBefore) << cBytes;
    }
    CvxSmallBlocks::Free(nullptr, 16);
}

TEST(SmallBlocks, AThreadKeepsNoMoreThanItsLimit)
{
    // More blocks than the limit holds, all freed at once: the rest go back to the general heap.
    const size_t cBlocks = CvxSmallBlocks::kMaxKeptBytes / 64 + 1000;
    std::thread worker(
        [cBlocks]
        {
            std::vector<void*> apBlocks;
            for (size_t i = 0; i < cBlocks; ++i)
                apBlocks.push_back(CvxSmallBlocks::Allocate(64));
            for (void* p : apBlocks)
                CvxSmallBlocks::Free(p, 64);
            EXPECT_LE(CvxSmallBlocks::cKeptBytes(), CvxSmallBlocks::kMaxKeptBytes);
        });
    worker.join();
}

TEST(SmallBlocks, WhileAllAreKeptTheLimitWaitsAndTheEndGivesEveryBlockBack)
{
    if (!StoreKeeps())
        GTEST_SKIP() << "the store keeps nothing under AddressSanitizer";
    std::thread worker(
        []
        {
            const size_t cBlocks = CvxSmallBlocks::kMaxKeptBytes / 32 * 2;
            std::vector<void*> apBlocks;
            {
                const CvxSmallBlocks::CvxKeepAll keepAll;
                {
                    const CvxSmallBlocks::CvxKeepAll nested;
                    for (size_t i = 0; i < cBlocks; ++i)
                        apBlocks.push_back(CvxSmallBlocks::Allocate(32));
                    for (void* p : apBlocks)
                        CvxSmallBlocks::Free(p, 32);
                }
                EXPECT_EQ(CvxSmallBlocks::cKeptBytes(), cBlocks * 32);
                // The kept blocks serve the next requests before any new chunk is carved.
                for (size_t i = 0; i < cBlocks; ++i)
                    apBlocks[i] = CvxSmallBlocks::Allocate(32);
                EXPECT_EQ(CvxSmallBlocks::cKeptBytes(), 0u);
                for (void* p : apBlocks)
                    CvxSmallBlocks::Free(p, 32);
            }
            EXPECT_EQ(CvxSmallBlocks::cKeptBytes(), 0u);
        });
    worker.join();
}

TEST(SmallBlocks, BlocksMadeOnOneThreadAreFreedOnAnother)
{
    // Each thread's store goes back to the general heap when the thread ends; the leak check of the
    // sanitized build and the thread sanitizer watch the hand-over.
    constexpr int32_t kThreads = 4;
    constexpr int32_t kBlocks = 2000;
    std::vector<std::vector<void*>> aapMade(kThreads);
    std::vector<std::thread> aMakers;
    for (int32_t t = 0; t < kThreads; ++t)
        aMakers.emplace_back(
            [&aapMade, t]
            {
                for (int32_t i = 0; i < kBlocks; ++i)
                {
                    const size_t cBytes = 16 + static_cast<size_t>((i * 7 + t) % 15) * 16;
                    void* p = CvxSmallBlocks::Allocate(cBytes);
                    std::memset(p, t, cBytes);
                    aapMade[static_cast<size_t>(t)].push_back(p);
                }
            });
    for (std::thread& maker : aMakers)
        maker.join();
    std::vector<std::thread> aFreers;
    for (int32_t t = 0; t < kThreads; ++t)
        aFreers.emplace_back(
            [&aapMade, t]
            {
                // Each frees what the next one made, and makes more from what it freed.
                const std::vector<void*>& apBlocks = aapMade[static_cast<size_t>((t + 1) % kThreads)];
                for (int32_t i = 0; i < kBlocks; ++i)
                {
                    const size_t cBytes = 16 + static_cast<size_t>((i * 7 + (t + 1) % kThreads) % 15) * 16;
                    CvxSmallBlocks::Free(apBlocks[static_cast<size_t>(i)], cBytes);
                    void* p = CvxSmallBlocks::Allocate(cBytes);
                    std::memset(p, 0, cBytes);
                    CvxSmallBlocks::Free(p, cBytes);
                }
            });
    for (std::thread& freer : aFreers)
        freer.join();
}

} // namespace
