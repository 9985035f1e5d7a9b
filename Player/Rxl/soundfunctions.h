// RXL's sound functions: object sounds started and changed with their pan and loudness taken from where the
// object lies relative to the camera, raw MIDI message blocks, channel pans, and the control records of
// playing sounds, all handed to the engine's sound devices.
#pragma once

#include <cstdint>

namespace Quillomere
{

class RxlInterpreter;

// Starts sound number n of an object on a channel (0..15, else status -14 and -1): positional when range is
// negative (pan and loudness from the camera), else with range as the velocity. The first device's answer,
// the new sound's handle, or -1.
int32_t PlayObjectSound(RxlInterpreter& rxl, int32_t object, int32_t n, int32_t note, int32_t range,
                        int32_t channel);
// Changes a playing sound's volume, or its pan and loudness from the object's place when volume is negative.
// The last answer, or -1.
int32_t UpdateObjectSound(RxlInterpreter& rxl, int32_t object, int32_t handle, int32_t volume);

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlSoundFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
