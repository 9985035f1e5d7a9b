// The working palette's changed range and its hand-off to the display driver, and the in-memory edits of the
// palette block: storing and deleting palette sets over one byte-range replacement that grows the block.
#pragma once

#include "Engine/enginestate.h"

#include <cstdint>

namespace Quillomere
{

// Widens the working palette's changed range to cover entries first..last (cut to 0..255; either order).
void MarkPaletteChanged(EngineState& state, int32_t first, int32_t last);
// Hands the changed range to the display driver, once, and empties it; nothing when it is empty.
void HandPaletteChanges(EngineState& state);

// Replaces cbOld bytes at position in the palette block by cbNew bytes from source (null: zeros), growing
// the block to 3/2 of its room as often as it must. The bytes in use, the three selected-set pointers and the
// header's second-list offset follow the change. Returns the distance by which the block moved (0 when it did
// not); when it cannot grow, bBlockGrowFailed is set and nothing more changes.
int32_t ReplacePaletteBytes(EngineState& state, EAddr position, uint32_t cbNew, uint32_t cbOld, EAddr source);

// Stores the last chunk of each type 0, 1 and 2 of the source chain as palette set n (counted from 1; n < 0:
// one more than the largest count of any of the three types), replacing the set's chunks or adding copies
// until the block holds n of each type the source has. The set number, or -1 when the block could not grow
// (the changes made so far stay) or there is no block or source chain.
int32_t PutPaletteSet(EngineState& state, EAddr source, int32_t n);
// Removes the n-th chunk of each of the three types. 0, or -1 when the block could not be changed.
int32_t DeletePaletteSet(EngineState& state, int32_t n);

} // namespace Quillomere
