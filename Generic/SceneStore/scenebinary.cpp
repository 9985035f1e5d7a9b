// Binary scene encoding: prefix-coded integers and raw little-endian floats over the core's byte streams.
#include "SceneStore/scenebinary.h"

#include "Core/io/archive.h"
#include "Core/io/stream.h"

#include <bit>

namespace Quillomere
{

namespace
{

// The marker bits of the first byte for codes of 2, 3 and 4 bytes, and the value bits of each length.
constexpr uint8_t kMarker[5] = {0x00, 0x80, 0xC0, 0xE0, 0xF0};
constexpr uint8_t kFirstMask[5] = {0x7F, 0x3F, 0x1F, 0x0F, 0x00};
constexpr int32_t kValueBits[5] = {7, 14, 21, 28, 32};

int32_t EncodeBits(uint32_t uBits, int32_t cBytes, uint8_t* p) noexcept
{
    if (cBytes == 5)
    {
        p[0] = 0xF0;
        p[1] = static_cast<uint8_t>(uBits >> 24);
        p[2] = static_cast<uint8_t>(uBits >> 16);
        p[3] = static_cast<uint8_t>(uBits >> 8);
        p[4] = static_cast<uint8_t>(uBits);
        return 5;
    }
    for (int32_t i = cBytes - 1; i > 0; --i)
    {
        p[i] = static_cast<uint8_t>(uBits);
        uBits >>= 8;
    }
    p[0] = static_cast<uint8_t>(kMarker[cBytes - 1] | (uBits & kFirstMask[cBytes - 1]));
    return cBytes;
}

uint8_t NextByte(CvxInputStream& stream)
{
    const int c = stream.Get();
    if (c == CvxInputStream::kEnd)
        TvxThrowEndOfStream(stream);
    return static_cast<uint8_t>(c);
}

// The code's bytes into p; returns the length.
int32_t ReadCode(CvxInputStream& stream, uint8_t* p)
{
    p[0] = NextByte(stream);
    const int32_t cBytes = TvxPrefixLength(p[0]);
    for (int32_t i = 1; i < cBytes; ++i)
        p[i] = NextByte(stream);
    return cBytes;
}

} // namespace

int32_t TvxEncodePrefixUnsigned(uint32_t uValue, uint8_t* p) noexcept
{
    const int32_t cBytes = uValue <= 0x7F        ? 1
                           : uValue <= 0x3FFF    ? 2
                           : uValue <= 0x1FFFFF  ? 3
                           : uValue <= 0xFFFFFFF ? 4
                                                 : 5;
    return EncodeBits(uValue, cBytes, p);
}

int32_t TvxEncodePrefixSigned(int32_t iValue, uint8_t* p) noexcept
{
    int32_t cBytes = 5;
    for (int32_t i = 0; i < 4; ++i)
    {
        const int64_t iLimit = int64_t{1} << (kValueBits[i] - 1);
        if (iValue >= -iLimit && iValue < iLimit)
        {
            cBytes = i + 1;
            break;
        }
    }
    return EncodeBits(static_cast<uint32_t>(iValue), cBytes, p);
}

uint32_t TvxDecodePrefixUnsigned(const uint8_t* p, int32_t cBytes) noexcept
{
    if (cBytes >= 5)
        return uint32_t{p[1]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 8 | uint32_t{p[4]};
    uint32_t uValue = p[0] & kFirstMask[cBytes - 1];
    for (int32_t i = 1; i < cBytes; ++i)
        uValue = uValue << 8 | p[i];
    return uValue;
}

int32_t TvxDecodePrefixSigned(const uint8_t* p, int32_t cBytes) noexcept
{
    const uint32_t uValue = TvxDecodePrefixUnsigned(p, cBytes);
    if (cBytes >= 5)
        return static_cast<int32_t>(uValue);
    // Sign extension from the value bits: flip the sign bit, then take its weight off again.
    const uint32_t uSign = uint32_t{1} << (kValueBits[cBytes - 1] - 1);
    return static_cast<int32_t>(uValue ^ uSign) - static_cast<int32_t>(uSign);
}

uint32_t TvxReadLongPrefixUnsigned(CvxInputStream& stream)
{
    uint8_t a[kPrefixMaxBytes];
    const int32_t cBytes = ReadCode(stream, a);
    return TvxDecodePrefixUnsigned(a, cBytes);
}

int32_t TvxReadLongPrefixSigned(CvxInputStream& stream)
{
    uint8_t a[kPrefixMaxBytes];
    const int32_t cBytes = ReadCode(stream, a);
    return TvxDecodePrefixSigned(a, cBytes);
}

float TvxReadFloatLE(CvxInputStream& stream)
{
    uint32_t uBits = 0;
    for (int32_t i = 0; i < 4; ++i)
        uBits |= uint32_t{NextByte(stream)} << (8 * i);
    return std::bit_cast<float>(uBits);
}

double TvxReadDoubleLE(CvxInputStream& stream)
{
    uint64_t uBits = 0;
    for (int32_t i = 0; i < 8; ++i)
        uBits |= uint64_t{NextByte(stream)} << (8 * i);
    return std::bit_cast<double>(uBits);
}

void TvxWritePrefixUnsigned(CvxOutputStream& stream, uint32_t uValue)
{
    if (uValue <= 0x7F)
    {
        stream.Put(static_cast<char>(uValue));
        return;
    }
    uint8_t a[kPrefixMaxBytes];
    stream.Write(a, static_cast<size_t>(TvxEncodePrefixUnsigned(uValue, a)));
}

void TvxWritePrefixSigned(CvxOutputStream& stream, int32_t iValue)
{
    if (iValue >= -64 && iValue < 64)
    {
        stream.Put(static_cast<char>(iValue & 0x7F));
        return;
    }
    uint8_t a[kPrefixMaxBytes];
    stream.Write(a, static_cast<size_t>(TvxEncodePrefixSigned(iValue, a)));
}

void TvxWriteFloatLE(CvxOutputStream& stream, float fValue)
{
    const uint32_t uBits = std::bit_cast<uint32_t>(fValue);
    const uint8_t a[4] = {static_cast<uint8_t>(uBits), static_cast<uint8_t>(uBits >> 8),
                          static_cast<uint8_t>(uBits >> 16), static_cast<uint8_t>(uBits >> 24)};
    stream.Write(a, 4);
}

void TvxWriteDoubleLE(CvxOutputStream& stream, double dValue)
{
    const uint64_t uBits = std::bit_cast<uint64_t>(dValue);
    uint8_t a[8];
    for (int32_t i = 0; i < 8; ++i)
        a[i] = static_cast<uint8_t>(uBits >> (8 * i));
    stream.Write(a, 8);
}

} // namespace Quillomere
