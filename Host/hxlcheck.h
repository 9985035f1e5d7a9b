// nivrel hxl --check: compile one HXL source in a world of its own and print the error list.
#pragma once

#include "hostoptions.h"

namespace Quillomere
{

// "nivrel hxl --check FILE": loads the executor and the compiler, makes a world named after FILE's stem whose
// root entity of that name holds FILE (UTF-8) as its HXL source, lets the world's creation compile it and
// prints the error list on standard output; a scene FILE is read by its reader instead. Exit status 0; 1 when
// an error was reported; 2 when FILE cannot be read or the command line is wrong.
int RunHxl(const SvxHostOptions& options);

extern const char* const kHxlHelp;

} // namespace Quillomere
