// nivrel view: a world in a window of the X display, drawn frame after frame and walked through.
#pragma once

#include "HostKit/hostoptions.h"

namespace Quillomere
{

// "nivrel view FILE": reads and binds FILE as render does, shows it in a window of $DISPLAY, draws it on the
// "WorldUpdate" thread 60 times a second and moves its camera by keys and drags. Escape or the window's
// close ends it with 0; 1 when a frame failed; 2 when there is no display, FILE cannot be read, nothing
// starts or the command line is wrong.
int RunView(const SvxHostOptions& options);

extern const char* const kViewHelp;

} // namespace Quillomere
