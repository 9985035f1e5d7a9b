// nivrel hxl: HXL sources compiled in one world of their own, checked, dumped, saved or run.
#pragma once

#include "HostKit/hostoptions.h"

namespace Quillomere
{

// "nivrel hxl [--check] [--dump] [--entity NAME] [--until SECONDS] [-o OUT] FILE... [--call NAME [ARG...]]":
// loads the executor, the compiler and the library (then the modules named with --module); the .hxl FILEs
// (UTF-8) become one world named after the first, with a root entity per file named after it, compiled in
// the order given; a scene FILE is read by its reader instead. Compile messages go to standard error, and
// errors end the command (1). --check prints the messages on standard output and ends; --dump prints
// "entity NAME" and the compiled object's listing for each compiled entity and ends; -o writes the world.
// Otherwise the world initialises, --call runs NAME on the first entity (or the one --entity names) that
// publishes it, with the ARGs read by its signature (i, c, f, d, s), or a public "main" without arguments
// runs; a result is printed on its own line as print prints it. Calls asleep resume as program time jumps to
// each wake-up, up to --until (60). Run-time errors go to standard error (1). Exit status 0, 1, or 2 when a
// FILE cannot be read or the command line is wrong.
int RunHxl(const SvxHostOptions& options);

extern const char* const kHxlHelp;

} // namespace Quillomere
