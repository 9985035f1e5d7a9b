// Every EGL and OpenGL entry the OpenGL device calls, in one table: the device calls nothing else, so a test
// can put a recording table where libEGL and libGL stand.
#pragma once

#include <EGL/egl.h>
#include <GL/gl.h>

namespace Quillomere
{

struct SvxGLFunctions
{
    // ---- EGL
    // ------------------------------------------------------------------------------------------------ The
    // initialised display (surfaceless when there is no native window), or EGL_NO_DISPLAY.
    EGLDisplay (*OpenDisplay)();
    EGLBoolean (*BindAPI)(EGLenum api);
    EGLBoolean (*ChooseConfig)(EGLDisplay display, const EGLint* piAttributes, EGLConfig* pConfigs,
                               EGLint cConfigs, EGLint* pcFound);
    EGLBoolean (*GetConfigAttrib)(EGLDisplay display, EGLConfig config, EGLint iAttribute, EGLint* piValue);
    EGLSurface (*CreatePbufferSurface)(EGLDisplay display, EGLConfig config, const EGLint* piAttributes);
    EGLContext (*CreateContext)(EGLDisplay display, EGLConfig config, EGLContext share,
                                const EGLint* piAttributes);
    EGLBoolean (*MakeCurrent)(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context);
    EGLBoolean (*SwapBuffers)(EGLDisplay display, EGLSurface surface);
    EGLBoolean (*DestroySurface)(EGLDisplay display, EGLSurface surface);
    EGLBoolean (*DestroyContext)(EGLDisplay display, EGLContext context);

    // ---- OpenGL 1.1
    // -----------------------------------------------------------------------------------------
    void (*Enable)(GLenum cap);
    void (*Disable)(GLenum cap);
    void (*ClearDepth)(GLclampd depth);
    void (*DepthFunc)(GLenum func);
    void (*MatrixMode)(GLenum mode);
    void (*LoadIdentity)();
    void (*Ortho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                  GLdouble zFar);
    void (*FrontFace)(GLenum mode);
    void (*CullFace)(GLenum mode);
    void (*PolygonMode)(GLenum face, GLenum mode);
    void (*Hint)(GLenum target, GLenum mode);
    void (*BlendFunc)(GLenum source, GLenum destination);
    void (*AlphaFunc)(GLenum func, GLclampf ref);
    void (*TexEnvi)(GLenum target, GLenum name, GLint value);
    void (*TexParameteri)(GLenum target, GLenum name, GLint value);
    void (*PixelStorei)(GLenum name, GLint value);
    void (*ShadeModel)(GLenum mode);
    void (*ClearColor)(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
    void (*Fogfv)(GLenum name, const GLfloat* pafValues);
    void (*Fogf)(GLenum name, GLfloat value);
    void (*Fogi)(GLenum name, GLint value);
    void (*Viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    const GLubyte* (*GetString)(GLenum name);
    void (*Clear)(GLbitfield mask);
    void (*BindTexture)(GLenum target, GLuint texture);
    void (*CallList)(GLuint list);
    void (*Begin)(GLenum mode);
    void (*End)();
    void (*Color4ubv)(const GLubyte* pauColour);
    void (*TexCoord2fv)(const GLfloat* pafCoordinate);
    void (*Vertex4fv)(const GLfloat* pafPosition);
    void (*RasterPos2i)(GLint x, GLint y);
    void (*PixelZoom)(GLfloat x, GLfloat y);
    void (*DrawPixels)(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pPixels);
    void (*ReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       GLvoid* pPixels);
    void (*GenTextures)(GLsizei count, GLuint* pNames);
    void (*DeleteTextures)(GLsizei count, const GLuint* pNames);
    GLuint (*GenLists)(GLsizei count);
    void (*NewList)(GLuint list, GLenum mode);
    void (*EndList)();
    void (*DeleteLists)(GLuint list, GLsizei count);
    // GLU's mipmap builder.
    GLint (*Build2DMipmaps)(GLenum target, GLint components, GLint width, GLint height, GLenum format,
                            GLenum type, const void* pPixels);

    // ---- EGL on a native window (a host's X11 view window)
    // The initialised display of the X11 platform for the Xlib Display, or EGL_NO_DISPLAY.
    EGLDisplay (*OpenX11Display)(void* pXDisplay);
    EGLSurface (*CreateWindowSurface)(EGLDisplay display, EGLConfig config, EGLNativeWindowType window,
                                      const EGLint* piAttributes);
};

// The table in use: libEGL's and libGL's entries unless a test has put another in their place.
const SvxGLFunctions& GLFunctions() noexcept;
// Puts a table in their place until it is called again; null restores the libraries'. The table must live
// while the device uses it.
void SetGLFunctions(const SvxGLFunctions* pFunctions) noexcept;

} // namespace Quillomere
