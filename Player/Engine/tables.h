// The tables a world activates: palette sets, key tables, and the image entries of its sprites.
#pragma once

#include "Engine/enginestate.h"

#include <cstdint>

namespace Quillomere
{

// Picks palette set n (the n-th chunk of each of the types 0, 1 and 2 of the palette block): copies its 768
// bytes into the working palette and the loaded palette, hands them to the display driver and records n. 0,
// or -1 when the block has no whole palette n (nothing changes then).
int32_t SelectPaletteSet(EngineState& state, int32_t n);

// Activates key table n (the n-th key-table record of the configuration) into the key map, which is cleared
// first. 0, or -1 when there is no such table (the key map is kept).
int32_t LoadKeyTable(EngineState& state, int32_t n);

// Makes input-settings record n (the n-th record of type 15 of the configuration) the active input-settings
// table: its data is copied into the table (the rest of the table zero) and the shell's UpdateMovementAxes
// is called. Nothing for -1 or the record already loaded; 0, or -1 when there is no such record.
int32_t LoadInputLayout(EngineState& state, int32_t n);

// Makes one ImageEntry per image of the sprite block (i16 x, y, width, height, x and y offset 0, mode 2,
// the address of a saved-background buffer at 14 and of the pixels at 18), with a background buffer
// each. Replaces the entries of an earlier block. The count of entries.
uint32_t RegisterSpriteImages(EngineState& state);

} // namespace Quillomere
