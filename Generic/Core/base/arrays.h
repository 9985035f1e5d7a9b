// Growable arrays: CvxContiguousArray, its granular variant, CvxStack, and the block array CvxDynArray.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace Quillomere
{

// One block of elements. The block is sized by a capacity rule (a multiple of 32 here); the count moves
// freely inside a capacity without constructing or resetting anything, so elements past the count keep their
// last values and reappear when the count grows back. Elements are value-initialised when a block is made, so
// scalars start at zero.
//
// Element access with operator[] on a non-const array grows it to cover the index; readers of data that comes
// from outside check their index with At (throws) or pAt (null) instead.
template <class T>
class CvxContiguousArray
{
public:
    CvxContiguousArray() noexcept : m_pElements(nullptr), m_cElements(0), m_cCapacity(0) {}
    CvxContiguousArray(const CvxContiguousArray& src) : CvxContiguousArray() { CopyFrom(src); }
    CvxContiguousArray(CvxContiguousArray&& src) noexcept
        : m_pElements(std::exchange(src.m_pElements, nullptr)),
          m_cElements(std::exchange(src.m_cElements, 0)), m_cCapacity(std::exchange(src.m_cCapacity, 0))
    {
    }
    CvxContiguousArray& operator=(const CvxContiguousArray& src)
    {
        if (this != &src)
            CopyFrom(src);
        return *this;
    }
    CvxContiguousArray& operator=(CvxContiguousArray&& src) noexcept
    {
        if (this != &src)
        {
            std::swap(m_pElements, src.m_pElements);
            std::swap(m_cElements, src.m_cElements);
            std::swap(m_cCapacity, src.m_cCapacity);
        }
        return *this;
    }
    virtual ~CvxContiguousArray() { delete[] m_pElements; }

    // The number of elements to allocate for a count: the count rounded up to a multiple of 32.
    virtual int32_t CapacityFor(int32_t cElements) const { return RoundUp(cElements, 32); }

    int32_t Count() const noexcept { return m_cElements; }
    // The number of elements the block holds.
    int32_t Capacity() const noexcept { return m_cCapacity; }
    T* Data() noexcept { return m_pElements; }
    const T* Data() const noexcept { return m_pElements; }

    // Resizes. A negative count is taken as 0. The block is replaced only when the capacity rule gives
    // another capacity; then the common prefix is copied into the new block.
    void SetCount(int32_t n);

    // The element at i, growing the array to i + 1 elements first when i is at or past the count.
    T& operator[](int32_t i)
    {
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(m_cElements))
            Grow(i);
        return m_pElements[i];
    }
    const T& operator[](int32_t i) const { return At(i); }
    // The element at i; std::out_of_range when i is not below the count.
    const T& At(int32_t i) const
    {
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(m_cElements))
            throw std::out_of_range("CvxContiguousArray index");
        return m_pElements[i];
    }
    // The element at i, or null when i is not below the count.
    T* pAt(int32_t i) noexcept
    {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(m_cElements) ? m_pElements + i : nullptr;
    }
    const T* pAt(int32_t i) const noexcept
    {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(m_cElements) ? m_pElements + i : nullptr;
    }

protected:
    // Rounds c up to a multiple of g (g > 0), refusing sizes a 32-bit count cannot reach.
    static int32_t RoundUp(int32_t c, int32_t g)
    {
        const int64_t r = (static_cast<int64_t>(c) + g - 1) / g * g;
        if (r > INT32_MAX)
            throw std::bad_array_new_length();
        return static_cast<int32_t>(r);
    }

private:
    void Grow(int32_t i)
    {
        if (i < 0 || i == INT32_MAX)
            throw std::out_of_range("CvxContiguousArray index");
        SetCount(i + 1);
    }
    // Sets the count to the source's, then copies from the last element to the first.
    void CopyFrom(const CvxContiguousArray& src)
    {
        SetCount(src.m_cElements);
        for (int32_t i = src.m_cElements - 1; i >= 0; --i)
            m_pElements[i] = src.m_pElements[i];
    }

    T* m_pElements;
    int32_t m_cElements;
    // What the block really holds: kept so that a block made under one capacity rule and moved into an array
    // of another rule is never taken for larger than it is.
    int32_t m_cCapacity;
};

template <class T>
void CvxContiguousArray<T>::SetCount(int32_t n)
{
    if (n < 0)
        n = 0;
    if (n == m_cElements)
        return;
    const int32_t cCapacity = CapacityFor(n);
    if (cCapacity < n)
        throw std::bad_array_new_length();
    if (cCapacity != m_cCapacity)
    {
        std::unique_ptr<T[]> pNew(cCapacity > 0 ? new T[cCapacity]() : nullptr);
        const int32_t cCopy = n < m_cElements ? n : m_cElements;
        for (int32_t i = 0; i < cCopy; ++i)
            pNew[i] = m_pElements[i];
        delete[] m_pElements;
        m_pElements = pNew.release();
        m_cCapacity = cCapacity;
    }
    m_cElements = n;
}

// A contiguous array with its own granularity: G = 0 allocates exactly the count, otherwise the count is
// rounded up to a multiple of G.
template <class T, int32_t G>
class CvxContiguousGranularArray : public CvxContiguousArray<T>
{
    static_assert(G >= 0, "granularity must not be negative");

public:
    CvxContiguousGranularArray() noexcept = default;
    // Copies go through assignment so that the new block follows this class's capacity rule.
    CvxContiguousGranularArray(const CvxContiguousGranularArray& src) : CvxContiguousArray<T>()
    {
        CvxContiguousArray<T>::operator=(src);
    }
    CvxContiguousGranularArray(CvxContiguousGranularArray&& src) noexcept = default;
    CvxContiguousGranularArray& operator=(const CvxContiguousGranularArray&) = default;
    CvxContiguousGranularArray& operator=(CvxContiguousGranularArray&&) noexcept = default;

    int32_t CapacityFor(int32_t cElements) const override
    {
        return G == 0 ? cElements : CvxContiguousArray<T>::RoundUp(cElements, G == 0 ? 1 : G);
    }
};

// A contiguous array whose capacity doubles as it grows: capacities are powers of two from 32 on. For arrays
// that grow one element at a time to large counts (a table indexed by IDs that only go up, the stack of a
// walk), where capacities in steps of 32 would copy the whole array every 32 elements. It keeps its block
// while it shrinks to a quarter of it, and its first block of 32 until it is destroyed, so that a stack going
// up and down (down to empty, too) does not reallocate at every step.
template <class T>
class CvxContiguousGrowingArray : public CvxContiguousArray<T>
{
public:
    CvxContiguousGrowingArray() noexcept = default;
    // Copies go through assignment so that the new block follows this class's capacity rule.
    CvxContiguousGrowingArray(const CvxContiguousGrowingArray& src) : CvxContiguousArray<T>()
    {
        CvxContiguousArray<T>::operator=(src);
    }
    CvxContiguousGrowingArray(CvxContiguousGrowingArray&& src) noexcept = default;
    CvxContiguousGrowingArray& operator=(const CvxContiguousGrowingArray&) = default;
    CvxContiguousGrowingArray& operator=(CvxContiguousGrowingArray&&) noexcept = default;

    int32_t CapacityFor(int32_t cElements) const override
    {
        const int32_t cHeld = this->Capacity();
        if (cElements <= cHeld && (cHeld <= 32 || cElements > cHeld / 4))
            return cHeld;
        if (cElements <= 0)
            return 0;
        int64_t cCapacity = 32;
        while (cCapacity < cElements)
            cCapacity *= 2;
        return cCapacity <= INT32_MAX ? static_cast<int32_t>(cCapacity) : INT32_MAX;
    }

    // Appends x, growing the array by one.
    void Push(const T& x) { (*this)[this->Count()] = x; }
    // The last element; the array must not be empty.
    T& Top() noexcept { return this->Data()[this->Count() - 1]; }
    // Takes the last element off the array and returns it; T () when the array is empty.
    T Pop()
    {
        const int32_t c = this->Count();
        if (c == 0)
            return T();
        T x = this->Data()[c - 1];
        this->SetCount(c - 1);
        return x;
    }
};

// A stack that is never empty: it starts with one element (the bottom) at top index 0. Push copies the top
// into the new top, so a pushed record starts as its predecessor.
template <class T>
class CvxStack : public CvxContiguousArray<T>
{
public:
    explicit CvxStack(int32_t cElements = 1) : m_iTop(0) { this->SetCount(cElements > 1 ? cElements : 1); }

    int32_t TopIndex() const noexcept { return m_iTop; }
    T& Top() noexcept { return this->Data()[m_iTop]; }
    const T& Top() const noexcept { return this->Data()[m_iTop]; }

    void Push()
    {
        // The count doubles when the top reaches it, so a stack that climbs deep grows its block a
        // logarithmic number of times rather than once per 32 levels.
        if (m_iTop + 1 >= this->Count())
        {
            if (this->Count() == INT32_MAX)
                throw std::bad_alloc();
            this->SetCount(this->Count() <= INT32_MAX / 2 ? this->Count() * 2 : INT32_MAX);
        }
        T* pElements = this->Data();
        pElements[m_iTop + 1] = pElements[m_iTop];
        ++m_iTop;
    }
    // Moves the top down and returns the new top; the bottom element is never popped.
    T& Pop() noexcept
    {
        if (m_iTop > 0)
            --m_iTop;
        return Top();
    }

private:
    int32_t m_iTop;
};

// Elements in blocks of 2^N that never move: growing or shrinking replaces only the table of block pointers,
// so an element's address stays valid as long as its block exists. Blocks are value-initialised (zero-filled
// for plain records). Copies are deep.
template <class T, int32_t N = 5>
class CvxDynArray
{
    static_assert(N >= 0 && N <= 24, "block size out of range");

public:
    static constexpr int32_t kBlockSize = int32_t(1) << N;

    CvxDynArray() noexcept : m_ppBlocks(nullptr), m_cBlocks(0), m_cElements(0) {}
    CvxDynArray(const CvxDynArray& src) : CvxDynArray() { CopyFrom(src); }
    CvxDynArray(CvxDynArray&& src) noexcept
        : m_ppBlocks(std::exchange(src.m_ppBlocks, nullptr)), m_cBlocks(std::exchange(src.m_cBlocks, 0)),
          m_cElements(std::exchange(src.m_cElements, 0)), m_cTableSlots(std::exchange(src.m_cTableSlots, 0))
    {
    }
    CvxDynArray& operator=(const CvxDynArray& src)
    {
        if (this != &src)
        {
            CvxDynArray copy(src);
            Swap(copy);
        }
        return *this;
    }
    CvxDynArray& operator=(CvxDynArray&& src) noexcept
    {
        if (this != &src)
            Swap(src);
        return *this;
    }
    ~CvxDynArray() { SetBlocks(0); }

    int32_t Count() const noexcept { return m_cElements; }
    int32_t NumBlocks() const noexcept { return m_cBlocks; }

    // Resizes by whole blocks; a negative count is taken as 0.
    void SetCount(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n == m_cElements)
            return;
        const int64_t cBlocks = (static_cast<int64_t>(n) + kBlockSize - 1) >> N;
        if (cBlocks != m_cBlocks)
            SetBlocks(static_cast<int32_t>(cBlocks));
        m_cElements = n;
    }

    // The element at i, growing the array to i + 1 elements first when i is at or past the count.
    T& operator[](int32_t i)
    {
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(m_cElements))
        {
            if (i < 0 || i == INT32_MAX)
                throw std::out_of_range("CvxDynArray index");
            SetCount(i + 1);
        }
        return m_ppBlocks[i >> N][i & (kBlockSize - 1)];
    }
    const T& operator[](int32_t i) const { return At(i); }
    // The element at i; std::out_of_range when i is not below the count.
    const T& At(int32_t i) const
    {
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(m_cElements))
            throw std::out_of_range("CvxDynArray index");
        return m_ppBlocks[i >> N][i & (kBlockSize - 1)];
    }
    // The element at i, or null when i is not below the count.
    T* pAt(int32_t i) noexcept
    {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(m_cElements)
                   ? &m_ppBlocks[i >> N][i & (kBlockSize - 1)]
                   : nullptr;
    }
    const T* pAt(int32_t i) const noexcept
    {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(m_cElements)
                   ? &m_ppBlocks[i >> N][i & (kBlockSize - 1)]
                   : nullptr;
    }

    // The count made n and elements 0 to n - 1 copied from p, a block at a time.
    void Assign(const T* p, int32_t n)
    {
        SetCount(n);
        for (int32_t b = 0; b < m_cBlocks; ++b)
        {
            const int32_t iFirst = b << N;
            std::copy_n(p + iFirst, std::min(kBlockSize, n - iFirst), m_ppBlocks[b]);
        }
    }

    void Swap(CvxDynArray& o) noexcept
    {
        std::swap(m_ppBlocks, o.m_ppBlocks);
        std::swap(m_cBlocks, o.m_cBlocks);
        std::swap(m_cTableSlots, o.m_cTableSlots);
        std::swap(m_cElements, o.m_cElements);
    }

private:
    // Makes the block count cBlocks: allocates the new blocks, deletes the surplus ones. The block table has
    // room for more blocks than it uses and doubles when it is full, so that an array growing one element at
    // a time copies the table a logarithmic number of times rather than once per block; it is freed with the
    // last block.
    void SetBlocks(int32_t cBlocks)
    {
        if (cBlocks > m_cTableSlots)
        {
            int64_t cSlots = m_cTableSlots > 0 ? m_cTableSlots : 1;
            while (cSlots < cBlocks)
                cSlots *= 2;
            std::unique_ptr<T*[]> table(new T*[static_cast<size_t>(cSlots)]());
            for (int32_t b = 0; b < m_cBlocks; ++b)
                table[b] = m_ppBlocks[b];
            try
            {
                for (int32_t b = m_cBlocks; b < cBlocks; ++b)
                    table[b] = new T[kBlockSize]();
            }
            catch (...)
            {
                for (int32_t b = m_cBlocks; b < cBlocks; ++b)
                    delete[] table[b];
                throw;
            }
            delete[] m_ppBlocks;
            m_ppBlocks = table.release();
            m_cTableSlots = static_cast<int32_t>(cSlots);
            m_cBlocks = cBlocks;
            return;
        }
        for (int32_t b = m_cBlocks; b < cBlocks; ++b)
        {
            try
            {
                m_ppBlocks[b] = new T[kBlockSize]();
            }
            catch (...)
            {
                // The blocks made so far are kept, counted as in use.
                m_cBlocks = b;
                throw;
            }
        }
        for (int32_t b = cBlocks; b < m_cBlocks; ++b)
        {
            delete[] m_ppBlocks[b];
            m_ppBlocks[b] = nullptr;
        }
        m_cBlocks = cBlocks;
        if (cBlocks == 0)
        {
            delete[] m_ppBlocks;
            m_ppBlocks = nullptr;
            m_cTableSlots = 0;
        }
    }
    void CopyFrom(const CvxDynArray& src)
    {
        SetBlocks(src.m_cBlocks);
        for (int32_t b = 0; b < m_cBlocks; ++b)
            for (int32_t i = 0; i < kBlockSize; ++i)
                m_ppBlocks[b][i] = src.m_ppBlocks[b][i];
        m_cElements = src.m_cElements;
    }

    T** m_ppBlocks;
    int32_t m_cBlocks;
    int32_t m_cElements;
    int32_t m_cTableSlots = 0; // the block pointers the table has room for
};

} // namespace Quillomere
