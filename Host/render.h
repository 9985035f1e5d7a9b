// nivrel render: draw one frame of a world headless and write it as a PNG file.
#pragma once

#include "HostKit/hostoptions.h"

namespace Quillomere
{

// "nivrel render FILE -o OUT.png": reads FILE as convert does, draws one frame at the time given with the
// renderer, depth, size and flags given, and writes it as an 8-bit RGB PNG. The exit status is 0; 1 when the
// error list holds errors (the picture is still written) or the picture cannot be written; 2 when FILE cannot
// be read, nothing starts or the command line is wrong.
int RunRender(const SvxHostOptions& options);

extern const char* const kRenderHelp;

} // namespace Quillomere
