// The frame loop: one engine frame in the order its stages run.
#pragma once

#include "Engine/enginestate.h"

namespace Quillomere
{

// Runs one frame: input poll and command drain (a non-zero drain result is the frame's exit request), the
// frame event latch, attached sounds, motion and object programs from the world's root, then for every
// visible window of the layout its view, sort, message lines, dialog steps, background, drawing and
// overlays, and a second drain. The 16 frame hooks of the service table run between the steps. Returns -1 to
// go on, 0 when the world has ended, 0x4d000001 to restart the frame state.
int32_t RunFrame(EngineState& state, int16_t iWindow);

// Presents the current window's picture: the mouse-home marker is placed into it first and taken out of the
// view after, so the next frame draws over a view without it.
void PresentWindow(EngineState& state);

// The frame's result from a drain result: 0 goes on, the restart word restarts, any other request ends.
int32_t FrameResultFromDrain(int32_t iDrain);

// Starts timer i (0..3 for A..D) with a period in milliseconds from the clock's present time; 0 stops it.
void SetEngineTimer(EngineState& state, int i, uint32_t msPeriod);
// Sets the pending event bit of every timer that is due, and schedules its next expiry (a timer that fell
// more than a period behind fires once and starts again from now). RunFrame calls it before it latches the
// events.
void FireEngineTimers(EngineState& state);

// Opens a display driver as the engine's display: its state slot with kind 0 answers with the DisplayInfo,
// whose flag 0x40 is cleared. False when the driver gives none.
bool OpenDisplay(EngineState& state, DisplayDriver& display);
// Calls the service slot of every open sound device (before every disk access and before a reset).
void ServiceSoundDevices(EngineState& state);
// Tell the open disk device that a disk access begins and ends.
void BeginDeviceDiskAccess(EngineState& state);
void EndDeviceDiskAccess(EngineState& state);

// The least background: fills the current window's clip rectangle with the plain background colour through
// the display driver's span fill.
void DrawPlainBackground(EngineState& state);
// Fills rows top..bottom, each from left to right, with the colour through the display driver's span fill;
// the span list holds rows 0 to 1023, so rows outside them are not drawn.
void FillSpanRows(EngineState& state, int32_t top, int32_t bottom, int32_t left, int32_t right,
                  uint8_t colour);

} // namespace Quillomere
