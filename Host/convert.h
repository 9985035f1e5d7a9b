// nivrel convert: read a scene file into a new world and write it in the form its output name asks for.
#pragma once

#include "hostoptions.h"

namespace Quillomere
{

// "nivrel convert IN OUT": the reader and the writer are chosen by the names' endings; OUT "-" writes the
// text form to standard output. The error list's messages go to standard error. The exit status is 0; 1 when
// anything at error level was reported (a damaged IN, a failed write); 2 when IN could not be read at all
// or the command line is wrong.
int RunConvert(const SvxHostOptions& options);

// "nivrel check FILE": reads FILE as convert reads IN and prints the error list (line, code, text) to
// standard output; the exit status as convert gives it.
int RunCheck(const SvxHostOptions& options);

// The commands' help texts.
extern const char* const kConvertHelp;
extern const char* const kCheckHelp;

} // namespace Quillomere
