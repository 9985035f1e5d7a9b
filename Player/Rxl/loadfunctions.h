// RXL's loading functions: another world in place of the running one, the data files and pictures loaded
// quietly, a picture shown on the whole screen, and the users of a multi-user run.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

void RegisterRxlLoadFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
