// RXL's window and screen functions: the current window (its number, size, centre and view scales), showing
// and hiding it, switching to another window and with it to another group of windows, filling the screen,
// the window or a rectangle straight through the display driver, the display mode and the screen size.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

void RegisterRxlWindowFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
