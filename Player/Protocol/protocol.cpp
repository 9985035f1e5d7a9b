/*
 * Turns the protocol's records into fixed little-endian byte arrays and back, converts angles
 * between degrees and 16-bit units, and builds the names of the shared mappings. The encoders and
 * decoders place each field at a literal offset, so both functions of a pair must change together.
 * Bytes are shifted out one at a time, which keeps the layout independent of struct padding and
 * the machine's byte order. No state is kept between calls.
 */
#include "Protocol/protocol.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace Quillomere
{

namespace
{
void PutU32(uint8_t* pb, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        pb[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* pb)
{
    // The top byte is widened before its shift because a uint8_t promotes to signed int, where
    // 0x80 << 24 does not fit.
    return pb[0] | pb[1] << 8 | pb[2] << 16 | static_cast<uint32_t>(pb[3]) << 24;
}
void PutF32(uint8_t* pb, float f)
{
    PutU32(pb, std::bit_cast<uint32_t>(f));
}
float GetF32(const uint8_t* pb)
{
    return std::bit_cast<float>(GetU32(pb));
}

std::string Named(const char* pszPrefix, uint32_t id)
{
    // Eight hex digits and the zero fit. Digits are lower case without leading zeros: id 255 gives
    // "ff".
    char sz[16];
    std::snprintf(sz, sizeof sz, "%x", id);
    return std::string(pszPrefix) + sz;
}
} // namespace

std::array<uint8_t, kViewpointRecordSize> EncodeViewpointRecord(const SvxViewpointRecord& r)
{
    std::array<uint8_t, kViewpointRecordSize> a{};
    PutU32(&a[0], static_cast<uint32_t>(r.x));
    PutU32(&a[4], static_cast<uint32_t>(r.y));
    PutU32(&a[8], static_cast<uint32_t>(r.z));
    PutF32(&a[12], r.a);
    PutF32(&a[16], r.yaw);
    PutF32(&a[20], r.c);
    return a;
}

std::array<uint8_t, kEntityPositionRecordSize> EncodeEntityPositionRecord(const SvxEntityPositionRecord& r)
{
    std::array<uint8_t, kEntityPositionRecordSize> a{};
    PutU32(&a[0], r.hEntity);
    PutU32(&a[4], static_cast<uint32_t>(r.x));
    PutU32(&a[8], static_cast<uint32_t>(r.y));
    PutU32(&a[12], static_cast<uint32_t>(r.z));
    PutF32(&a[16], r.rx);
    PutF32(&a[20], r.ry);
    PutF32(&a[24], r.rz);
    return a;
}

std::array<uint8_t, kMovementInputRecordSize> EncodeMovementRecord(const SvxMovementRecord& r)
{
    std::array<uint8_t, kMovementInputRecordSize> a{};
    for (size_t i = 0; i < 6; ++i)
    {
        // Going unsigned first gives plain bit shifts: -100 is 0xFF9C, stored as 9C FF.
        const auto v = static_cast<uint16_t>(r.values[i]);
        a[2 * i] = static_cast<uint8_t>(v);
        a[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return a;
}

std::optional<SvxViewpointRecord> DecodeViewpointRecord(const uint8_t* pb, uint32_t cb)
{
    // A null pointer is refused whatever cb says, before any byte is read.
    if (!pb || cb < kViewpointRecordSize)
        return std::nullopt;
    return SvxViewpointRecord{static_cast<int32_t>(GetU32(pb)),
                              static_cast<int32_t>(GetU32(pb + 4)),
                              static_cast<int32_t>(GetU32(pb + 8)),
                              GetF32(pb + 12),
                              GetF32(pb + 16),
                              GetF32(pb + 20)};
}

std::optional<SvxEntityPositionRecord> DecodeEntityPositionRecord(const uint8_t* pb, uint32_t cb)
{
    if (!pb || cb < kEntityPositionRecordSize)
        return std::nullopt;
    return SvxEntityPositionRecord{GetU32(pb),
                                   static_cast<int32_t>(GetU32(pb + 4)),
                                   static_cast<int32_t>(GetU32(pb + 8)),
                                   static_cast<int32_t>(GetU32(pb + 12)),
                                   GetF32(pb + 16),
                                   GetF32(pb + 20),
                                   GetF32(pb + 24)};
}

std::optional<SvxMovementRecord> DecodeMovementRecord(const uint8_t* pb, uint32_t cb)
{
    if (!pb || cb < kMovementInputRecordSize)
        return std::nullopt;
    SvxMovementRecord r;
    // The two bytes join as a non-negative int, and the cast brings the sign back: 9C FF is 65436,
    // then -100.
    for (size_t i = 0; i < 6; ++i)
        r.values[i] = static_cast<int16_t>(pb[2 * i] | pb[2 * i + 1] << 8);
    return r;
}

float DegreesFromAngle(uint16_t angle)
{
    // The result runs from -180 to just under 180: 49152 reads as -16384 and gives -90.
    return static_cast<float>(static_cast<int16_t>(angle)) * 360.0f / 65536.0f;
}

int16_t AngleFromDegrees(float degrees)
{
    // NaN and values past the range come from outside: they give 0 or wrap within 16 bits, never overflow.
    const double v = std::trunc(static_cast<double>(degrees) / 360.0 * 65536.0);
    // This has to come before fmod and the integer cast, since converting NaN to an integer is
    // undefined.
    if (!std::isfinite(v))
        return 0;
    const double wrapped = std::fmod(v, 65536.0);
    // The remainder lies strictly between -65536 and 65536, so it fits int32_t, and the mask keeps
    // its low 16 bits. 270 degrees is 49152 and comes out as -16384, the same direction as -90.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(wrapped) & 0xFFFF));
}

std::string ColourSetMappingName(uint32_t id)
{
    return Named("ZEMGetColSet:", id);
}
std::string ShareMappingName(uint32_t id)
{
    return Named("VXWatch:", id);
}
std::string UrlReadMappingName(uint32_t id)
{
    return Named("URLRead:", id);
}

} // namespace Quillomere
