// The object pickers that stand in for the engine's pick list.
#include "ShellDialogs/pickers.h"

namespace Quillomere
{

void CvxShellDialogs::PickListSubstitute(const std::string&) {}

} // namespace Quillomere
