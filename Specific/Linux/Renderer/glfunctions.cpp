// The libraries' table of EGL and OpenGL entries, and the one in use.
#include "Renderer/glfunctions.h"

#include "Platform/tlmesa.h"

#include <GL/glu.h>

#include <atomic>

namespace Quillomere
{

namespace
{

const SvxGLFunctions kLibraries = {OpenMesaDisplay,
                                   eglBindAPI,
                                   eglChooseConfig,
                                   eglGetConfigAttrib,
                                   eglCreatePbufferSurface,
                                   eglCreateContext,
                                   eglMakeCurrent,
                                   eglSwapBuffers,
                                   eglDestroySurface,
                                   eglDestroyContext,

                                   glEnable,
                                   glDisable,
                                   glClearDepth,
                                   glDepthFunc,
                                   glMatrixMode,
                                   glLoadIdentity,
                                   glOrtho,
                                   glFrontFace,
                                   glCullFace,
                                   glPolygonMode,
                                   glHint,
                                   glBlendFunc,
                                   glAlphaFunc,
                                   glTexEnvi,
                                   glTexParameteri,
                                   glPixelStorei,
                                   glShadeModel,
                                   glClearColor,
                                   glFogfv,
                                   glFogf,
                                   glFogi,
                                   glViewport,
                                   glGetString,
                                   glClear,
                                   glBindTexture,
                                   glCallList,
                                   glBegin,
                                   glEnd,
                                   glColor4ubv,
                                   glTexCoord2fv,
                                   glVertex4fv,
                                   glRasterPos2i,
                                   glPixelZoom,
                                   glDrawPixels,
                                   glReadPixels,
                                   glGenTextures,
                                   glDeleteTextures,
                                   glGenLists,
                                   glNewList,
                                   glEndList,
                                   glDeleteLists,
                                   gluBuild2DMipmaps,

                                   OpenX11Display,
                                   eglCreateWindowSurface};

std::atomic<const SvxGLFunctions*> s_pFunctions{&kLibraries};

} // namespace

const SvxGLFunctions& GLFunctions() noexcept
{
    return *s_pFunctions.load(std::memory_order_acquire);
}

void SetGLFunctions(const SvxGLFunctions* pFunctions) noexcept
{
    s_pFunctions.store(pFunctions != nullptr ? pFunctions : &kLibraries, std::memory_order_release);
}

} // namespace Quillomere
