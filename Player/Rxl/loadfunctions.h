// RXL's loading functions: another world in place of the running one, and the users of a multi-user run.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

void RegisterRxlLoadFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
