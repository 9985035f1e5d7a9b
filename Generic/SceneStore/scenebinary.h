// Binary scene encoding: prefix-coded integers and raw little-endian floats over the core's byte streams.
#pragma once

#include "Core/io/stream.h"

#include <cstdint>

namespace Quillomere
{

class CvxOutputStream;

// The longest prefix code: a marker byte and the four bytes of the value.
inline constexpr int32_t kPrefixMaxBytes = 5;

// A prefix code is big-endian; its first byte's leading one bits give the number of bytes after it (0xxxxxxx
// one byte of 7 value bits, 10xxxxxx two of 14, 110xxxxx three of 21, 1110xxxx four of 28, 1111xxxx five,
// whose four last bytes are the whole 32-bit value). Values take the shortest form that holds them; signed
// values are held in two's complement within the value bits.

// Writes the code into p (room for kPrefixMaxBytes) and returns its length.
int32_t TvxEncodePrefixUnsigned(uint32_t uValue, uint8_t* p) noexcept;
int32_t TvxEncodePrefixSigned(int32_t iValue, uint8_t* p) noexcept;

// The code's length from its first byte.
inline int32_t TvxPrefixLength(uint8_t uFirst) noexcept
{
    return uFirst < 0x80 ? 1 : uFirst < 0xC0 ? 2 : uFirst < 0xE0 ? 3 : uFirst < 0xF0 ? 4 : 5;
}
// The value of a complete code of that length (the bytes as TvxPrefixLength says): unsigned, and
// sign-extended from the value bits.
uint32_t TvxDecodePrefixUnsigned(const uint8_t* p, int32_t cBytes) noexcept;
int32_t TvxDecodePrefixSigned(const uint8_t* p, int32_t cBytes) noexcept;

// Reading from a stream: every byte is checked against the end of the data, which throws XvxArchive code 7
// ("Unexpected end of file found"), or the stream's own failure when it has one.
// Most codes are one byte (small numbers, tag IDs, the characters of names): those are taken inline, the
// longer ones by the Long functions (which read a code of any length).
uint32_t TvxReadLongPrefixUnsigned(CvxInputStream& stream);
int32_t TvxReadLongPrefixSigned(CvxInputStream& stream);
inline uint32_t TvxReadPrefixUnsigned(CvxInputStream& stream)
{
    const int c = stream.Peek();
    if (c < 0 || c >= 0x80)
        return TvxReadLongPrefixUnsigned(stream);
    stream.Get();
    return static_cast<uint32_t>(c);
}
inline int32_t TvxReadPrefixSigned(CvxInputStream& stream)
{
    const int c = stream.Peek();
    if (c < 0 || c >= 0x80)
        return TvxReadLongPrefixSigned(stream);
    stream.Get();
    // Seven value bits, the highest of them the sign.
    return (c ^ 0x40) - 0x40;
}
// IEEE single and double precision, least significant byte first.
float TvxReadFloatLE(CvxInputStream& stream);
double TvxReadDoubleLE(CvxInputStream& stream);

void TvxWritePrefixUnsigned(CvxOutputStream& stream, uint32_t uValue);
void TvxWritePrefixSigned(CvxOutputStream& stream, int32_t iValue);
void TvxWriteFloatLE(CvxOutputStream& stream, float fValue);
void TvxWriteDoubleLE(CvxOutputStream& stream, double dValue);

} // namespace Quillomere
