// The binary form's prefix-coded integers and raw floats: the byte tables, the boundaries between lengths,
// sign extension, and the end of the data in the middle of a value.
#include "SceneStore/scenebinary.h"

#include "Core/io/archive.h"
#include "Core/io/stream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Quillomere
{
namespace
{

using Bytes = std::vector<uint8_t>;

Bytes EncodeUnsigned(uint32_t u)
{
    uint8_t a[kPrefixMaxBytes];
    return Bytes(a, a + TvxEncodePrefixUnsigned(u, a));
}

Bytes EncodeSigned(int32_t i)
{
    uint8_t a[kPrefixMaxBytes];
    return Bytes(a, a + TvxEncodePrefixSigned(i, a));
}

Bytes Written(void (*pfnWrite)(CvxOutputStream&))
{
    CvxMemoryOutputStream stream;
    pfnWrite(stream);
    const std::string& s = stream.Data();
    return Bytes(s.begin(), s.end());
}

struct SvxUnsignedCase
{
    uint32_t uValue;
    Bytes bytes;
};

TEST(PrefixCode, UnsignedValuesTakeTheShortestForm)
{
    const SvxUnsignedCase cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x80}},
        {300, {0x81, 0x2C}},
        {0x3FFF, {0xBF, 0xFF}},
        {16384, {0xC0, 0x40, 0x00}},
        {0x1FFFFF, {0xDF, 0xFF, 0xFF}},
        {0x200000, {0xE0, 0x20, 0x00, 0x00}},
        {0xFFFFFFF, {0xEF, 0xFF, 0xFF, 0xFF}},
        {0x10000000, {0xF0, 0x10, 0x00, 0x00, 0x00}},
        {0xFFFFFFFF, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const SvxUnsignedCase& c : cases)
    {
        SCOPED_TRACE(c.uValue);
        EXPECT_EQ(EncodeUnsigned(c.uValue), c.bytes);
        CvxMemoryOutputStream stream;
        TvxWritePrefixUnsigned(stream, c.uValue);
        EXPECT_EQ(Bytes(stream.Data().begin(), stream.Data().end()), c.bytes);
        CvxMemoryInputStream in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(TvxReadPrefixUnsigned(in), c.uValue);
        EXPECT_EQ(in.Get(), CvxInputStream::kEnd);
    }
}

struct SvxSignedCase
{
    int32_t iValue;
    Bytes bytes;
};

TEST(PrefixCode, SignedValuesTakeTheShortestTwosComplementForm)
{
    const SvxSignedCase cases[] = {
        {0, {0x00}},
        {-1, {0x7F}},
        {63, {0x3F}},
        {-64, {0x40}},
        {64, {0x80, 0x40}},
        {-65, {0xBF, 0xBF}},
        {8191, {0x9F, 0xFF}},
        {-8192, {0xA0, 0x00}},
        {8192, {0xC0, 0x20, 0x00}},
        {-8193, {0xDF, 0xDF, 0xFF}},
        {0xFFFFF, {0xCF, 0xFF, 0xFF}},
        {-0x100000, {0xD0, 0x00, 0x00}},
        {0x100000, {0xE0, 0x10, 0x00, 0x00}},
        {0x7FFFFFF, {0xE7, 0xFF, 0xFF, 0xFF}},
        {-0x8000000, {0xE8, 0x00, 0x00, 0x00}},
        {0x8000000, {0xF0, 0x08, 0x00, 0x00, 0x00}},
        {std::numeric_limits<int32_t>::max(), {0xF0, 0x7F, 0xFF, 0xFF, 0xFF}},
        {std::numeric_limits<int32_t>::min(), {0xF0, 0x80, 0x00, 0x00, 0x00}},
        // Token records: "World" opening a list, "Name", "Tree" opening a list, "}".
        {-27 * 2 + 1, {0x4B}},
        {-29 * 2, {0x46}},
        {-21 * 2 + 1, {0x57}},
        {-1 * 2, {0x7E}},
    };
    for (const SvxSignedCase& c : cases)
    {
        SCOPED_TRACE(c.iValue);
        EXPECT_EQ(EncodeSigned(c.iValue), c.bytes);
        CvxMemoryOutputStream stream;
        TvxWritePrefixSigned(stream, c.iValue);
        EXPECT_EQ(Bytes(stream.Data().begin(), stream.Data().end()), c.bytes);
        CvxMemoryInputStream in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(TvxReadPrefixSigned(in), c.iValue);
    }
}

TEST(PrefixCode, TheFiveByteFormIgnoresTheLowBitsOfItsFirstByte)
{
    const Bytes bytes = {0xF7, 0x12, 0x34, 0x56, 0x78};
    CvxMemoryInputStream in(bytes.data(), bytes.size());
    EXPECT_EQ(TvxReadPrefixUnsigned(in), 0x12345678u);
    CvxMemoryInputStream in2(bytes.data(), bytes.size());
    EXPECT_EQ(TvxReadPrefixSigned(in2), 0x12345678);
}

TEST(PrefixCode, EveryValueAroundEachLengthReadsBack)
{
    // Values on both sides of each length boundary, for both codes.
    std::vector<int64_t> aValues;
    for (int bits : {6, 7, 13, 14, 20, 21, 27, 28, 31})
        for (int64_t d = -2; d <= 2; ++d)
        {
            aValues.push_back((int64_t{1} << bits) + d);
            aValues.push_back(-(int64_t{1} << bits) + d);
        }
    for (int64_t v : aValues)
    {
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        {
            const Bytes b = EncodeSigned(static_cast<int32_t>(v));
            CvxMemoryInputStream in(b.data(), b.size());
            EXPECT_EQ(TvxReadPrefixSigned(in), v);
        }
        if (v >= 0 && v <= std::numeric_limits<uint32_t>::max())
        {
            const Bytes b = EncodeUnsigned(static_cast<uint32_t>(v));
            CvxMemoryInputStream in(b.data(), b.size());
            EXPECT_EQ(TvxReadPrefixUnsigned(in), static_cast<uint32_t>(v));
        }
    }
}

int32_t EndOfFileCode(void (*pfnRead)(CvxInputStream&), const Bytes& bytes)
{
    CvxMemoryInputStream in(bytes.data(), bytes.size());
    try
    {
        pfnRead(in);
    }
    catch (const XvxArchive& x)
    {
        EXPECT_EQ(x.strDescription().Latin1(), "Unexpected end of file found");
        return x.Error();
    }
    return -1;
}

TEST(PrefixCode, TheEndOfTheDataInsideAValueIsReported)
{
    // Every proper prefix of a value's bytes, including the empty one.
    const Bytes aFull[] = {
        {0x81, 0x2C}, {0xC0, 0x40, 0x00}, {0xE0, 0x20, 0x00, 0x00}, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF}};
    for (const Bytes& full : aFull)
        for (size_t n = 0; n < full.size(); ++n)
        {
            SCOPED_TRACE(n);
            const Bytes part(full.begin(), full.begin() + static_cast<ptrdiff_t>(n));
            EXPECT_EQ(EndOfFileCode([](CvxInputStream& s) { TvxReadPrefixUnsigned(s); }, part), 7);
            EXPECT_EQ(EndOfFileCode([](CvxInputStream& s) { TvxReadPrefixSigned(s); }, part), 7);
        }
    const Bytes three = {1, 2, 3};
    EXPECT_EQ(EndOfFileCode([](CvxInputStream& s) { TvxReadFloatLE(s); }, three), 7);
    const Bytes seven = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(EndOfFileCode([](CvxInputStream& s) { TvxReadDoubleLE(s); }, seven), 7);
}

TEST(PrefixCode, FloatsAreRawLittleEndianBits)
{
    EXPECT_EQ(Written([](CvxOutputStream& s) { TvxWriteFloatLE(s, 1.0f); }), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(Written([](CvxOutputStream& s) { TvxWriteDoubleLE(s, -2.0); }),
              (Bytes{0, 0, 0, 0, 0, 0, 0x00, 0xC0}));
    // Every bit pattern survives, NaN payloads and signed zeros included.
    const uint32_t aFloatBits[] = {0x7FC00001u, 0x80000000u, 0x00000001u, 0x7F800000u, 0x3DCCCCCDu};
    for (uint32_t uBits : aFloatBits)
    {
        CvxMemoryOutputStream out;
        TvxWriteFloatLE(out, std::bit_cast<float>(uBits));
        CvxMemoryInputStream in(out.Data().data(), out.Data().size());
        EXPECT_EQ(std::bit_cast<uint32_t>(TvxReadFloatLE(in)), uBits);
    }
    const uint64_t aDoubleBits[] = {0x7FF8000000000001ull, 0x8000000000000000ull, 0x0000000000000001ull,
                                    0x3FB999999999999Aull};
    for (uint64_t uBits : aDoubleBits)
    {
        CvxMemoryOutputStream out;
        TvxWriteDoubleLE(out, std::bit_cast<double>(uBits));
        CvxMemoryInputStream in(out.Data().data(), out.Data().size());
        EXPECT_EQ(std::bit_cast<uint64_t>(TvxReadDoubleLE(in)), uBits);
    }
}

} // namespace
} // namespace Quillomere
