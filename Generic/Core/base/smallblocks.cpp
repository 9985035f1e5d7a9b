// The per-thread store of small blocks: chunks carved from the front, freed blocks kept per size class, and
// each chunk counting the blocks still out of it.
#include "Core/base/smallblocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_SMALL_BLOCKS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VX_SMALL_BLOCKS_SANITIZED 1
#endif

namespace Quillomere
{

#ifndef VX_SMALL_BLOCKS_SANITIZED
namespace
{

constexpr size_t kClasses = CvxSmallBlocks::kMaxBytes / CvxSmallBlocks::kGrain;
// Chunks are aligned on their size, so that a block's chunk is found from its address.
constexpr size_t kChunkBytes = size_t(64) << 10;

// The head of a chunk: the blocks out of it (each kept or in use counts), plus one while a thread still
// carves from it. Whoever brings the count to 0 frees the chunk, on any thread.
struct SvxChunk
{
    std::atomic<int64_t> cOut;
};
constexpr size_t kFirstBlock =
    (sizeof(SvxChunk) + CvxSmallBlocks::kGrain - 1) & ~(CvxSmallBlocks::kGrain - 1);

struct SvxFreeBlock
{
    SvxFreeBlock* pNext;
};

// Zero-initialised and trivially destroyed, so that reaching it costs no guard; the closer below hands its
// blocks and its chunk back when the thread ends.
struct SvxThreadBlocks
{
    SvxFreeBlock* apFree[kClasses];
    size_t cKept;
    char* pCarve; // the next free byte of the chunk carved from, or null
    char* pCarveEnd;
    SvxChunk* pChunk;
    int32_t cKeepAll; // the CvxKeepAll alive on the thread
    bool fCloserMade;
    bool fClosed;
};

// Initial-exec: the core is loaded with the program, and the allocations reach the lists without a call.
thread_local SvxThreadBlocks t_blocks __attribute__((tls_model("initial-exec")));

// A chunk's memory, aligned on its size: mapped with room to spare, the spare parts unmapped at once (the
// general heap's aligned blocks would leave up to a chunk's size unused in front of each).
void* MapChunk()
{
    void* pMapped =
        mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMapped == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t uMapped = reinterpret_cast<uintptr_t>(pMapped);
    const uintptr_t uChunk = (uMapped + kChunkBytes - 1) & ~(uintptr_t(kChunkBytes) - 1);
    if (uChunk > uMapped)
        munmap(pMapped, uChunk - uMapped);
    const uintptr_t uEnd = uMapped + 2 * kChunkBytes;
    if (uEnd > uChunk + kChunkBytes)
        munmap(reinterpret_cast<void*>(uChunk + kChunkBytes), uEnd - (uChunk + kChunkBytes));
    return reinterpret_cast<void*>(uChunk);
}

void Release(SvxChunk* pChunk) noexcept
{
    if (pChunk->cOut.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        pChunk->~SvxChunk();
        munmap(pChunk, kChunkBytes);
    }
}

void ReleaseBlock(void* pBlock) noexcept
{
    Release(reinterpret_cast<SvxChunk*>(reinterpret_cast<uintptr_t>(pBlock) & ~(uintptr_t(kChunkBytes) - 1)));
}

void ReleaseKept(SvxThreadBlocks& blocks) noexcept
{
    for (SvxFreeBlock*& pFirst : blocks.apFree)
        while (SvxFreeBlock* pBlock = pFirst)
        {
            pFirst = pBlock->pNext;
            ReleaseBlock(pBlock);
        }
    blocks.cKept = 0;
}

void ReleaseAll(SvxThreadBlocks& blocks) noexcept
{
    ReleaseKept(blocks);
    if (blocks.pChunk != nullptr)
        Release(blocks.pChunk);
    blocks.pChunk = nullptr;
    blocks.pCarve = blocks.pCarveEnd = nullptr;
}

struct SvxCloser
{
    ~SvxCloser()
    {
        // Blocks freed by later thread-exit code go straight back to their chunks.
        t_blocks.fClosed = true;
        ReleaseAll(t_blocks);
    }
};

void MakeCloser(SvxThreadBlocks& blocks)
{
    blocks.fCloserMade = true;
    static thread_local SvxCloser s_closer;
    (void)s_closer;
}

// A block of cClassBytes from a new chunk, which the thread carves from from now on.
void* CarveFromNewChunk(SvxThreadBlocks& blocks, size_t cClassBytes)
{
    void* pMemory = MapChunk();
    auto* pChunk = new (pMemory) SvxChunk{};
    // One for the carving thread, one for the block handed out.
    pChunk->cOut.store(2, std::memory_order_relaxed);
    if (!blocks.fCloserMade)
        MakeCloser(blocks);
    if (blocks.pChunk != nullptr)
        Release(blocks.pChunk);
    blocks.pChunk = pChunk;
    char* pFirst = static_cast<char*>(pMemory) + kFirstBlock;
    blocks.pCarve = pFirst + cClassBytes;
    blocks.pCarveEnd = static_cast<char*>(pMemory) + kChunkBytes;
    return pFirst;
}

// A block with a chunk of its own, for a thread that has handed its store back already (code that runs as
// the thread ends): every small block lies in a chunk, so that any thread can give it back.
void* AloneInChunk()
{
    void* pMemory = MapChunk();
    auto* pChunk = new (pMemory) SvxChunk{};
    pChunk->cOut.store(1, std::memory_order_relaxed);
    return static_cast<char*>(pMemory) + kFirstBlock;
}

size_t ClassOf(size_t cBytes) noexcept
{
    return (cBytes - 1) / CvxSmallBlocks::kGrain;
}

} // namespace
#endif

void* CvxSmallBlocks::Allocate(size_t cBytes)
{
#ifndef VX_SMALL_BLOCKS_SANITIZED
    if (cBytes != 0 && cBytes <= kMaxBytes)
    {
        const size_t iClass = ClassOf(cBytes);
        const size_t cClassBytes = (iClass + 1) * kGrain;
        SvxThreadBlocks& blocks = t_blocks;
        if (SvxFreeBlock* pBlock = blocks.apFree[iClass])
        {
            blocks.apFree[iClass] = pBlock->pNext;
            blocks.cKept -= cClassBytes;
            return pBlock;
        }
        if (blocks.fClosed)
            return AloneInChunk();
        if (static_cast<size_t>(blocks.pCarveEnd - blocks.pCarve) >= cClassBytes)
        {
            void* pBlock = blocks.pCarve;
            blocks.pCarve += cClassBytes;
            blocks.pChunk->cOut.fetch_add(1, std::memory_order_relaxed);
            return pBlock;
        }
        return CarveFromNewChunk(blocks, cClassBytes);
    }
#endif
    return ::operator new(cBytes);
}

void CvxSmallBlocks::Free(void* pBlock, size_t cBytes) noexcept
{
    if (pBlock == nullptr)
        return;
#ifndef VX_SMALL_BLOCKS_SANITIZED
    if (cBytes != 0 && cBytes <= kMaxBytes)
    {
        SvxThreadBlocks& blocks = t_blocks;
        const size_t iClass = ClassOf(cBytes);
        const size_t cClassBytes = (iClass + 1) * kGrain;
        if (!blocks.fClosed && (blocks.cKeepAll > 0 || blocks.cKept + cClassBytes <= kMaxKeptBytes))
        {
            // A thread may keep blocks that others made before it carves any of its own.
            if (!blocks.fCloserMade)
                MakeCloser(blocks);
            auto* pFree = static_cast<SvxFreeBlock*>(pBlock);
            pFree->pNext = blocks.apFree[iClass];
            blocks.apFree[iClass] = pFree;
            blocks.cKept += cClassBytes;
            return;
        }
        ReleaseBlock(pBlock);
        return;
    }
#else
    (void)cBytes;
#endif
    ::operator delete(pBlock);
}

CvxSmallBlocks::CvxKeepAll::CvxKeepAll() noexcept
{
#ifndef VX_SMALL_BLOCKS_SANITIZED
    ++t_blocks.cKeepAll;
#endif
}

CvxSmallBlocks::CvxKeepAll::~CvxKeepAll()
{
#ifndef VX_SMALL_BLOCKS_SANITIZED
    if (--t_blocks.cKeepAll == 0)
        ReleaseKept(t_blocks);
#endif
}

size_t CvxSmallBlocks::cKeptBytes() noexcept
{
#ifndef VX_SMALL_BLOCKS_SANITIZED
    return t_blocks.cKept;
#else
    return 0;
#endif
}

} // namespace Quillomere
