// Little-endian loads and stores: the only way engine code reads or writes the bytes of records and blocks.
#pragma once

#include <cstdint>

namespace Quillomere
{

inline uint16_t LoadU16(const uint8_t* pb) noexcept
{
    return static_cast<uint16_t>(pb[0] | (pb[1] << 8));
}
inline int16_t LoadI16(const uint8_t* pb) noexcept
{
    return static_cast<int16_t>(LoadU16(pb));
}
inline uint32_t LoadU32(const uint8_t* pb) noexcept
{
    return static_cast<uint32_t>(pb[0]) | (static_cast<uint32_t>(pb[1]) << 8) |
           (static_cast<uint32_t>(pb[2]) << 16) | (static_cast<uint32_t>(pb[3]) << 24);
}
inline int32_t LoadI32(const uint8_t* pb) noexcept
{
    return static_cast<int32_t>(LoadU32(pb));
}
// The one big-endian field of the block header: its version word.
inline uint16_t LoadU16BE(const uint8_t* pb) noexcept
{
    return static_cast<uint16_t>((pb[0] << 8) | pb[1]);
}

inline void StoreU16(uint8_t* pb, uint16_t u) noexcept
{
    pb[0] = static_cast<uint8_t>(u);
    pb[1] = static_cast<uint8_t>(u >> 8);
}
inline void StoreI16(uint8_t* pb, int16_t i) noexcept
{
    StoreU16(pb, static_cast<uint16_t>(i));
}
inline void StoreU32(uint8_t* pb, uint32_t u) noexcept
{
    pb[0] = static_cast<uint8_t>(u);
    pb[1] = static_cast<uint8_t>(u >> 8);
    pb[2] = static_cast<uint8_t>(u >> 16);
    pb[3] = static_cast<uint8_t>(u >> 24);
}
inline void StoreI32(uint8_t* pb, int32_t i) noexcept
{
    StoreU32(pb, static_cast<uint32_t>(i));
}
inline void StoreU16BE(uint8_t* pb, uint16_t u) noexcept
{
    pb[0] = static_cast<uint8_t>(u >> 8);
    pb[1] = static_cast<uint8_t>(u);
}

} // namespace Quillomere
