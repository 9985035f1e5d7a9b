// Values in the executor's byte blocks (its stack and static data): read and written at any alignment.
#pragma once

#include <cstdint>
#include <cstring>

namespace Quillomere
{

template <class T>
T Load(const unsigned char* p) noexcept
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <class T>
void Store(unsigned char* p, T value) noexcept
{
    std::memcpy(p, &value, sizeof(T));
}

// A new frame's cBytes at p zeroed inline (at least 16, as a frame's linkage bytes are): a frame's are few,
// so the first 16 at once, 8 bytes at a time after them while more than 8 are left, and a last store that
// ends at the end; a frame without variables needs no loop. (The empty asm keeps the loop a loop: as a
// library call it would cost more than the frame.)
[[gnu::always_inline]] inline void ZeroFrameBytes(unsigned char* p, uint32_t cBytes) noexcept
{
    Store<uint64_t>(p, 0);
    Store<uint64_t>(p + 8, 0);
    if (cBytes > 24) [[unlikely]]
        for (uint32_t u = 16; u + 8 < cBytes; u += 8)
        {
            Store<uint64_t>(p + u, 0);
            asm("" : "+r"(u));
        }
    Store<uint64_t>(p + cBytes - 8, 0);
}

} // namespace Quillomere
