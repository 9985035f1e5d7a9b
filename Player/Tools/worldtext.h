// The text description of a world that tembrax-build turns into a block set: objects, shapes, colours,
// windows, keys, messages and programs, as RXL text or as byte code by keyword id.
#pragma once

#include "Engine/worldbuilder.h"

#include <string>

namespace Quillomere
{

// Reads the description into the builder; false with "LINE: fault" in strError.
bool ParseWorldText(const std::string& strText, WorldBuilder& builder, std::string& strError);

// The byte code of one program line's words: decimal or 0x keyword ids (ids of 256 and more take their prefix
// byte), b:N one operand byte, w:N a 16-bit and l:N a 32-bit little-endian operand. False with the word at
// fault.
bool EncodeProgramWords(const std::string& strWords, ByteVector& code, std::string& strError);

} // namespace Quillomere
