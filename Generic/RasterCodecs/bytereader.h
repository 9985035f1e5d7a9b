// Bounded reading of bytes for the image decoders: CvxByteReader over a block of memory, little- and
// big-endian fields, and reading a whole file into memory under a size limit.
#pragma once

#include "RasterCodecs/picture.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Quillomere
{

// Every read checks what is left; a read that does not fit takes nothing and answers false (or -1).
class CvxByteReader
{
public:
    explicit CvxByteReader(std::span<const uint8_t> data) noexcept : m_data(data), m_iPos(0) {}

    size_t Size() const noexcept { return m_data.size(); }
    size_t Position() const noexcept { return m_iPos; }
    size_t Remaining() const noexcept { return m_data.size() - m_iPos; }
    bool AtEnd() const noexcept { return m_iPos >= m_data.size(); }
    std::span<const uint8_t> Data() const noexcept { return m_data; }

    // The next byte, or -1 at the end.
    int Get() noexcept { return m_iPos < m_data.size() ? m_data[m_iPos++] : -1; }
    bool U8(uint8_t& v) noexcept;
    bool U16LE(uint16_t& v) noexcept;
    bool U32LE(uint32_t& v) noexcept;
    // The next n bytes in place, or null (nothing taken) when fewer are left.
    const uint8_t* Take(size_t n) noexcept;
    // Up to n bytes in place; n becomes the number taken.
    const uint8_t* TakeUpTo(size_t& n) noexcept;
    bool Skip(size_t n) noexcept;
    // Moves to an absolute position within the data (the end included).
    bool Seek(size_t iPos) noexcept;

private:
    std::span<const uint8_t> m_data;
    size_t m_iPos;
};

// Little-endian fields of a block known to be long enough.
inline uint16_t GetU16LE(const uint8_t* p) noexcept
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetU32LE(const uint8_t* p) noexcept
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t GetI32LE(const uint8_t* p) noexcept
{
    return static_cast<int32_t>(GetU32LE(p));
}

// Reads the whole file named (UTF-8) into bytes: evxDecodeOK, evxDecodeFileFailed when it cannot be opened
// or read, evxDecodeTooLarge when it is larger than the limit allows, evxDecodeConversionFailed when there is
// no memory for it.
EvxDecodeResult ReadFileBytes(const char* pszFileName, std::vector<uint8_t>& bytes,
                              const SvxDecodeLimits& limits = SvxDecodeLimits());

} // namespace Quillomere
