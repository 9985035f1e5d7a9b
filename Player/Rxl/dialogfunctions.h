// RXL's alert box and resource dialogs: `alert` asks the user through one of seven button sets, `dialog`
// (also `dialogue`) opens one of the world's own dialogs over a variable of the program.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

void RegisterRxlDialogFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
