// CvxSmallBlocks: a per-thread store of freed small blocks for the classes whose objects are made and
// deleted by the million (graph links, parse-tree nodes).
#pragma once

#include <cstddef>

namespace Quillomere
{

// Blocks of up to kMaxBytes are rounded up to a multiple of kGrain and carved in turn from 64 KB chunks of
// the thread, so that a compile that builds and rewrites a tree of a million nodes does not go to the
// general heap for each (nor pay its per-block overhead). A freed block waits in its thread's list for its
// size until the next allocation of that size takes it; each thread keeps at most kMaxKeptBytes so, and
// gives the others back to their chunks. A chunk counts the blocks out of it and goes back to the general
// heap with the last, on whichever thread frees it; a thread's kept blocks go back when it ends. Larger
// blocks come from the general heap. Under AddressSanitizer every block comes from the general heap, so
// that a use after free is still found.
class CvxSmallBlocks
{
public:
    static constexpr size_t kGrain = 16;
    static constexpr size_t kMaxBytes = 256;
    static constexpr size_t kMaxKeptBytes = size_t(1) << 20;

    // cBytes as the class's operator new is given it; Free takes the same count.
    static void* Allocate(size_t cBytes);
    static void Free(void* pBlock, size_t cBytes) noexcept;
    // The bytes the calling thread keeps for reuse.
    static size_t cKeptBytes() noexcept;

    // While one lives on a thread, the thread keeps every block it frees for its own next allocations,
    // beyond the limit: a compile frees nearly as many blocks as it makes, and a block given back to a chunk
    // that still holds others is not used again. When the last ends, the thread gives back every block it
    // keeps, so that none holds on to its chunk.
    class CvxKeepAll
    {
    public:
        CvxKeepAll() noexcept;
        ~CvxKeepAll();
        CvxKeepAll(const CvxKeepAll&) = delete;
        CvxKeepAll& operator=(const CvxKeepAll&) = delete;
    };
};

// Class-specific allocation through the store, for a class with a virtual destructor (the sized delete is
// given the size of the object's own class).
#define VX_SMALL_BLOCK_ALLOCATION                                                                            \
    static void* operator new(std::size_t cBytes)                                                            \
    {                                                                                                        \
        return ::Quillomere::CvxSmallBlocks::Allocate(cBytes);                                               \
    }                                                                                                        \
    static void operator delete(void* pBlock, std::size_t cBytes) noexcept                                   \
    {                                                                                                        \
        ::Quillomere::CvxSmallBlocks::Free(pBlock, cBytes);                                                  \
    }

} // namespace Quillomere
