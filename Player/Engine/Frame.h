// The frame loop: one engine frame in the order its stages run.
#pragma once

#include "Engine/EngineState.h"

namespace Quillomere
{

// Runs one frame: input poll and command drain (a non-zero drain result is the frame's exit request), the
// frame event latch, attached sounds, motion and object programs from the world's root, then for every
// visible window of the layout its view, sort, message lines, dialog steps, background, drawing and
// overlays, and a second drain. The 16 frame hooks of the service table run between the steps. Returns -1 to
// go on, 0 when the world has ended, 0x4d000001 to restart the frame state.
int32_t RunFrame(EngineState& state, int16_t iWindow);

// The frame's result from a drain result: 0 goes on, the restart word restarts, any other request ends.
int32_t FrameResultFromDrain(int32_t iDrain);

// The least background: fills the current window's clip rectangle with the plain background colour through
// the display driver's span fill.
void DrawPlainBackground(EngineState& state);

} // namespace Quillomere
