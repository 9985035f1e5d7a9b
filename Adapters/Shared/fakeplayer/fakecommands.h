// The test's commands to the fake player, posted to its frame window.
#pragma once

#include "Bus/bus.h"

#include <cstdint>

namespace Quillomere
{
inline constexpr uint32_t kFakeSendStatus = WM_USER + 0x300;  // send StatusText "Hello from the player"
inline constexpr uint32_t kFakeFetchEntity = WM_USER + 0x301; // send FetchEntity (lParam atom, wParam entity)
inline constexpr uint32_t kFakeMovement = WM_USER + 0x302;    // send GetMovementValues
inline constexpr uint32_t kFakeVideoMemory = WM_USER + 0x303; // post VideoMemoryWarning
inline constexpr uint32_t kFakeRelease = WM_USER + 0x304;     // post ReleaseEntityFile (lParam)
inline constexpr uint32_t kFakeComplete = WM_USER + 0x305;    // post CreateEntityComplete (0, lParam)
inline constexpr uint32_t kFakeTick = WM_USER + 0x3ff;        // its own clock: is the adapter still there?
// send the link add-in's request (wParam: the message in the low 16 bits, its wParam in the high 16 bits;
// lParam: its lParam) and log "addin-answer %d"
inline constexpr uint32_t kFakeAddInRequest = WM_USER + 0x306;
} // namespace Quillomere
