// RXL's shell execute: a program asks the desktop to open, print or explore a file of the world with the
// application associated with it, after the user agreed.
#pragma once

#include "Rxl/iocontext.h"

#include <string>

namespace Quillomere
{

class RxlInterpreter;

void RegisterRxlShellExecute(RxlInterpreter& interpreter);

// Starts the desktop's opener for a request, without any shell in between: open and explore run "xdg-open"
// with the path as its one argument, print runs "lp" (shell error 31 when it is missing). The programs are
// looked up in the folders of searchPath (a PATH list) and waited for. The answer is a shell instance value:
// 33 when the program ran and succeeded, else the shell error value that says why.
int32_t RxlSpawnShellExecute(const RxlShellRequest& request, const std::string& searchPath);

} // namespace Quillomere
