// The nivrel program under test, run with a command line of arguments.
#pragma once

#include "support/programs.h"

#include <string>

#ifndef NIVREL_PROGRAM
#error "NIVREL_PROGRAM names the nivrel program"
#endif

namespace Quillomere::Test
{

inline SvxRun Nivrel(const std::string& strArguments)
{
    return RunCommand(Quote(NIVREL_PROGRAM) + " " + strArguments);
}

} // namespace Quillomere::Test
