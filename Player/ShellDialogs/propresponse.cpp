// The proportional device response sheet.
#include "ShellDialogs/shelldialogs.h"

namespace Quillomere
{

void CvxShellDialogs::DeviceResponseSubstitute(const std::string&) {}

} // namespace Quillomere
