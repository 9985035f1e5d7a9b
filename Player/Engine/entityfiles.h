// Entity files: a world block whose object tree is added to the running world as one hidden entity, and
// the removal of such a tree again.
#pragma once

#include "Engine/enginestate.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

// The entity record (sub-record 30) that the entity's root carries: the handle at 4, the name at 8 (64
// bytes with its zero), the gesture number at 72.
inline constexpr uint32_t kEntityRecordHandle = 4;
inline constexpr uint32_t kEntityRecordName = 8;
inline constexpr uint32_t kEntityRecordGesture = 72;
inline constexpr uint16_t kEntityRecordLength = 76;

// LoadEntityFile: reads a world block file (tag "WRLD") and adds its object tree to the running world. Its
// objects take the lowest object numbers the world does not use, in the file's order (names follow them);
// the file's root becomes the first child of the world's root, keeps its position relative to it, is hidden
// (bit 31 of its state word) and carries the entity record with the handle. Every object of the file must
// hang in the tree below its root. The programs of the new objects start from their beginnings. The root's
// new number, or 0 with state.strError set; on failure the world is as it was.
int32_t LoadEntityFile(EngineState& state, const std::string& strPath, uint32_t hEntity);

// UnloadEntity: removes an object and every object below it, with their names, from the world. 0, or -1
// when the object is not in the index or is the root.
int32_t UnloadEntity(EngineState& state, int32_t iObject);

} // namespace Quillomere
