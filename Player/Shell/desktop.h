// Opening a file with the desktop's own program for it, as the system's shell opens a document: the
// program is started with the path as its one argument, never through a command interpreter.
#pragma once

#include <string_view>

namespace Quillomere
{

inline constexpr std::string_view kDesktopOpener = "xdg-open";

// Starts the opener (found along $PATH) on the path and waits for it; true when it started and succeeded. A
// path that begins with "-" is passed as "./" and the path, so that the opener never reads it as an option.
bool OpenWithDesktop(std::string_view strPath, std::string_view strOpener = kDesktopOpener);

} // namespace Quillomere
