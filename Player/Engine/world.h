// The world: InitWorld and the object index it builds from the world block, the program reset, chunk
// look-ups in the world and shape blocks, and editing of the in-memory world.
#pragma once

#include "Engine/enginestate.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

// Engine results.
inline constexpr int32_t kEngineOk = 0;
inline constexpr int32_t kEngineBadWorld = -2;
inline constexpr int32_t kEngineNoMemory = -3;
inline constexpr int32_t kEngineNoFile = -4;
inline constexpr int32_t kEngineBadBlock = -5;

// Checks the world block's bytes and builds the object index: the objects' sub-record tables, their highest
// types, and the run-time parent pointers of the tree. A world is outside input: duplicate numbers, numbers
// of 32700 and above, offsets outside the block or not on a head, child/sibling cycles, heads reached twice,
// trees deeper than kMaxTreeDepth and sub-records that run past their chunk are refused. Heads that no link
// reaches are objects without a parent, their links checked alike. Returns 0, or
// kEngineBadWorld with state.strError saying which object and what fault (the index is then empty).
// Indexing alone, without the resets of a world start.
int32_t BuildObjectIndex(EngineState& state, EAddr world, uint32_t cbData);

// InitWorld: rebuilds the object index after a world load, clears the counters and the hidden layers, resets
// every object program, and sets every byte of the per-object table to 255. The markers are kept.
int32_t InitWorld(EngineState& state, EAddr world, uint32_t cbData);

// Clears the index: no object is in use.
void ClearObjectIndex(EngineState& state);

// Resets a program chunk (sub-record 6, 8 or 9) to its loaded state: resume offsets 0, defvar variables
// cleared (arrays keep their count), init blocks run again after a defvar block, else their done flag
// cleared; walks instruction by instruction and stops at the first end opcode. Returns 0, or -1 when the
// address is not a program chunk inside one block.
int32_t ResetObjectProgram(EngineState& state, EAddr program);

// FindChunk over the world block's and the shape block's chunk lists.
EAddr FindWorldChunk(const EngineState& state, uint16_t id, int16_t type);
EAddr FindShapeChunk(const EngineState& state, uint16_t id, int16_t type);

// Replaces cbRemove bytes at position by cbInsert bytes from source (null: zeros) inside a data block whose
// room ends at blockEnd; the cbAfter bytes that follow the removed ones move with the change. Negative (bit
// 15 set) when the moved bytes would pass blockEnd or a range lies outside the block, else the distance of
// the moved bytes' new end from the position (0 or more).
int32_t MoveBlockBytes(EngineState& state, EAddr position, uint32_t cbInsert, uint32_t cbRemove,
                       EAddr blockEnd, EAddr source, uint32_t cbAfter);

// Removes an object from its parent's child list or the top-level sibling chain. 0, or -1 when the head is
// not an indexed object.
int32_t UnlinkObject(EngineState& state, EAddr head);
// Links an object under a new parent as its first child (null parent: the top-level chain after object 0),
// keeping its position in world terms through the rebase hook. 0, or -1.
int32_t LinkObjectUnder(EngineState& state, EAddr head, EAddr parent);
// Links an object under the smallest object whose box (its world origin plus and minus its size on each
// axis, unrotated) holds the object's world origin, at most 32 levels deep and never inside its own subtree;
// the root when none does. Its position is re-expressed relative to the new parent. 0, or -1 when the object
// is not indexed or the maths hooks are not there.
int32_t LinkObjectIntoTree(EngineState& state, EAddr head);
// Re-expresses an object's position relative to a new parent (null: world coordinates) so that it stays where
// it is in the world, through the maths hooks' ObjectToWorld and WorldToObject; the placement angles are
// kept. The first argument is 0 as the callers pass it. 0, or -1 when an object is not indexed or the maths
// hooks are not there.
int32_t RebaseObjectPosition(EngineState& state, int32_t iZero, EAddr parent, EAddr head);
// Inserts cbInsert bytes (null: zeros) at offset at of the preferences block, replacing cbReplace bytes
// there, grows the block when it must and marks it changed. 0, or -1 when the range lies outside the bytes in
// use or the arena is full.
int32_t InsertPrefsBytes(EngineState& state, uint32_t at, uint32_t cbInsert, uint32_t cbReplace,
                         const uint8_t* pbBytes);
// The depth of an object in the tree (0 for the root and the top-level chain), or -1.
int32_t ObjectDepth(const EngineState& state, EAddr head);

} // namespace Quillomere
