// The TL device that draws for real: Mesa's OpenGL into an EGL pbuffer the size of its render target, copied
// into the target in the target's pixel format at the end of every scene.
#pragma once

#include "Platform/d3d.h"

#include <EGL/egl.h>

namespace Quillomere
{

// The one emulated device, "Emulated TL device (Mesa GL)", with the drawer below; a display offers it once
// added (CvxDisplay::AddTLDevice).
SvxTLDeviceInfo MesaTLDevice();

// The initialised EGL display of the surfaceless platform (no window system needed), else the default one;
// EGL_NO_DISPLAY when neither can be had.
EGLDisplay OpenMesaDisplay();

// The initialised EGL display of the X11 platform (EGL_PLATFORM_X11_KHR) for an Xlib Display, whose windows
// take window surfaces; EGL_NO_DISPLAY when there is none.
EGLDisplay OpenX11Display(void* pXDisplay);

// Whether an EGL display with a pbuffer-capable OpenGL configuration can be had on this machine.
bool MesaTLAvailable();

} // namespace Quillomere
