// Packed worlds: a block file deflated whole behind a small header, its reader (bounded, checked by size
// and CRC-32) and its writer, and UnpackWorld, which turns a packed file into a temporary file of its own.
#pragma once

#include "Engine/enginestate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

// The header: magic, u16 version, u16 flags (0), u32 unpacked size, u32 CRC-32 of the unpacked bytes, u32
// size of the deflated bytes that follow and end the file.
inline constexpr char kPackedMagic[4] = {'T', 'X', 'P', 'W'};
inline constexpr uint16_t kPackedVersion = 1;
inline constexpr uint32_t kPackedHeaderSize = 20;

// UnpackWorld's answers.
inline constexpr int32_t kWorldUnpacked = 0;
inline constexpr int32_t kWorldNotPacked = 1;
inline constexpr int32_t kWorldPackedCorrupt = 2;

// Unpacks the bytes of a packed world into abOut: kWorldUnpacked; kWorldNotPacked when they do not begin
// with the magic; kWorldPackedCorrupt, with the fault in strError, when the header, the deflated stream, the
// size or the checksum is wrong, or the unpacked size passes the largest block file. Nothing grows past the
// size the header gives.
int32_t UnpackWorldBytes(const uint8_t* pb, size_t cb, std::vector<uint8_t>& abOut, std::string& strError);
// The packed form of a block's bytes.
std::vector<uint8_t> PackWorldBytes(const uint8_t* pb, size_t cb);

// UnpackWorld: a packed world file is unpacked into a new temporary file of the engine's temporary folder;
// strPath then names it and strPacked the packed file. A file that is not packed (or cannot be read) is left
// as it is. kWorldPackedCorrupt with state.strError set when it cannot be unpacked.
int32_t UnpackWorld(EngineState& state, std::string& strPath, std::string& strPacked);

} // namespace Quillomere
