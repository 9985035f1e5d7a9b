// Finding, telling and starting the watcher VXWatch. On Linux it is found by the handle of its window, kept
// in the file "VXWatch" of the bus folder; a handle that names no window any more counts as no watcher.
#pragma once

#include "Bus/socketbus.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

// The watcher's window, or 0 when none is running.
uint32_t FindWatcher(CvxSocketBus& net);
// Tells the running watcher of the top-level window (WM_USER, wParam 0, lParam the window), sent or posted,
// or starts "%s/VXWatch.exe" in the folder (else the VXWatch built here) with the window as its argument. A
// watcher that cannot be started is ignored.
void NotifyOrStartWatcher(CvxSocketBus& net, const std::string& strFolder, uint32_t hwndTop, bool bSend);
// For the watcher itself: records its window unless another live watcher holds the file; false then.
bool ClaimWatcher(CvxSocketBus& net, uint32_t hwndGlobal);
// Removes the file when it still names this window.
void ReleaseWatcher(uint32_t hwndGlobal);

} // namespace Quillomere
