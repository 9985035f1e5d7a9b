// The shared view: its mapping, and the writer's and reader's handshake over its sequence word.
#include "Protocol/viewshare.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace Quillomere
{

namespace
{
// Assembling the value byte by byte keeps the layout little-endian on any host and needs no
// alignment.
uint32_t LoadU32(const uint8_t* pb)
{
    return uint32_t(pb[0]) | uint32_t(pb[1]) << 8 | uint32_t(pb[2]) << 16 | uint32_t(pb[3]) << 24;
}
void StoreU32(uint8_t* pb, uint32_t u)
{
    pb[0] = uint8_t(u);
    pb[1] = uint8_t(u >> 8);
    pb[2] = uint8_t(u >> 16);
    pb[3] = uint8_t(u >> 24);
}
// The sequence word, shared between the two processes.
std::atomic_ref<uint32_t> Sequence(uint8_t* pb)
{
    // atomic_ref needs a suitably aligned address, so pb must be the start of the mapping and not
    // an arbitrary byte.
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(pb));
}
} // namespace

std::string ViewShareMappingName(uint32_t hwndAdapter)
{
    char sz[40];
    std::snprintf(sz, sizeof sz, "TembraxView:%lx", static_cast<unsigned long>(hwndAdapter));
    return sz;
}

bool CvxViewShare::Create(uint32_t hwndAdapter)
{
    // The name is kept because Remove needs it after the mapping is closed.
    m_strName = ViewShareMappingName(hwndAdapter);
    return m_mapping.OpenOrCreate(m_strName, kViewShareSize);
}

bool CvxViewShare::Open(uint32_t hwndAdapter)
{
    m_strName = ViewShareMappingName(hwndAdapter);
    return m_mapping.Open(m_strName, kViewShareSize);
}

void CvxViewShare::Write(const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight)
{
    uint8_t* pb = m_mapping.Data();
    if (pb == nullptr || pbRGB == nullptr || cWidth <= 0 || cHeight <= 0)
        return;
    const uint32_t cx = std::min<uint32_t>(uint32_t(cWidth), kViewShareMaxWidth);
    const uint32_t cy = std::min<uint32_t>(uint32_t(cHeight), kViewShareMaxHeight);
    auto seq = Sequence(pb);
    // Odd while the view is copied.
    const uint32_t uStart = seq.load(std::memory_order_relaxed) | 1u;
    // Setting the low bit turns 4 into 5, and the copy then ends at 6. A word left odd at 3 stays
    // 3 and ends at 4.
    seq.store(uStart, std::memory_order_relaxed);
    // Orders the odd word ahead of the header and pixel writes; the acquire fence in Read is its
    // counterpart.
    std::atomic_thread_fence(std::memory_order_release);
    StoreU32(pb + 4, cx);
    StoreU32(pb + 8, cy);
    StoreU32(pb + 12, 0);
    // Rows are packed to the cut width but read at the full source width: for 1605 pixels the
    // second row is read from byte 4815 and written at pixel byte 4800.
    for (uint32_t y = 0; y < cy; ++y)
        std::memcpy(pb + kViewShareHeaderSize + size_t(y) * cx * 3, pbRGB + size_t(y) * size_t(cWidth) * 3,
                    size_t(cx) * 3);
    // Even again, and never 0, which stands for "nothing written".
    seq.store(uStart + 1 == 0 ? 2 : uStart + 1, std::memory_order_release);
}

bool CvxViewShare::Read(SvxSharedView& view, uint32_t uAfterSequence) const
{
    uint8_t* pb = m_mapping.Data();
    if (pb == nullptr)
        return false;
    auto seq = Sequence(pb);
    // The writer holds the word odd only while it copies one view; a reader that keeps meeting it gives up.
    for (int iTry = 0; iTry < 8; ++iTry)
    {
        const uint32_t uBefore = seq.load(std::memory_order_acquire);
        // Tests for equality, not for a greater number, so a sequence that has wrapped round still
        // counts as news.
        if (uBefore == 0 || uBefore == uAfterSequence)
            return false;
        if (uBefore & 1u)
            continue;
        const uint32_t cx = LoadU32(pb + 4);
        const uint32_t cy = LoadU32(pb + 8);
        // Must come before the copy: these limits keep cx * cy * 3 inside the mapping.
        if (cx == 0 || cy == 0 || cx > kViewShareMaxWidth || cy > kViewShareMaxHeight)
            return false;
        view.abRGB.assign(pb + kViewShareHeaderSize, pb + kViewShareHeaderSize + size_t(cx) * cy * 3);
        std::atomic_thread_fence(std::memory_order_acquire);
        // A changed word means the writer was active during the copy, so the pixels may mix two
        // views and the copy is tried again.
        if (seq.load(std::memory_order_relaxed) != uBefore)
            continue;
        // Sequence and size are set only once the copy is confirmed; abRGB may already have been
        // overwritten by a failed try, so use the view only after true.
        view.uSequence = uBefore;
        view.cWidth = int32_t(cx);
        view.cHeight = int32_t(cy);
        return true;
    }
    return false;
}

void CvxViewShare::Remove()
{
    // The cleared name makes a second call do nothing.
    if (m_strName.empty())
        return;
    m_mapping.Close();
    CvxNamedMapping::Remove(m_strName);
    m_strName.clear();
}

} // namespace Quillomere
