// The recording table: each entry logs its name and arguments.
#include "Renderer/tests/opengl/glshim.h"

#include <atomic>
#include <mutex>
#include <sstream>

namespace Quillomere::Test
{

namespace
{

// Stands in for EGL, GL and GLU: a call made through the table becomes one line of text in a
// shared log, and the results come from the setup handed to the constructor. The mutex guards only
// the log. The setup and the pixel buffer depth are read and written without it, so a shim has to
// be constructed before other threads start calling.
std::mutex s_mutex;
std::vector<std::string> s_astrCalls;
SvxShimSetup s_setup;
int s_iPbufferDepth = 0;
// EGL keeps a current context per thread, so this has to be thread-local for a bind on one thread
// to leave the others without one.
thread_local EGLContext t_current = EGL_NO_CONTEXT;
// The threads that have the context current, and whether it was ever made current on a second one.
std::atomic<int> s_cHolders{0};
std::atomic<bool> s_fSharedCurrent{false};

// Fake handles: configurations are 1-based indices into the offered depths.
EGLDisplay const kDisplay = reinterpret_cast<EGLDisplay>(0x10);
EGLContext const kContext = reinterpret_cast<EGLContext>(0x30);

// The name and arguments are joined by single spaces: a viewport of 0, 0, 64, 48 gives "glViewport
// 0 0 64 48". Enumerants appear as decimal numbers, so enabling GL_DEPTH_TEST gives "glEnable
// 2929". The line is built before the lock is taken, which keeps the lock short.
template <typename... Args>
void Log(const char* pszName, Args... args)
{
    std::ostringstream line;
    line << pszName;
    ((line << ' ' << args), ...);
    const std::lock_guard<std::mutex> lock(s_mutex);
    s_astrCalls.push_back(line.str());
}

// The casts matter because a GLubyte would be streamed as a character. Commas keep the colour one
// word of the log line, as in "255,0,0,255".
std::string Colour(const GLubyte* p)
{
    std::ostringstream text;
    text << int(p[0]) << ',' << int(p[1]) << ',' << int(p[2]) << ',' << int(p[3]);
    return text.str();
}

// The initialisers are matched to the members by position alone. Swapping two entries of the same
// signature, such as glEnable and glDisable, would still compile but log the wrong name.
const SvxGLFunctions kShim = {
    []() -> EGLDisplay { return s_setup.fDisplay ? kDisplay : EGL_NO_DISPLAY; },
    [](EGLenum api) -> EGLBoolean
    {
        Log("eglBindAPI", api);
        return EGL_TRUE;
    },
    [](EGLDisplay, const EGLint*, EGLConfig* pConfigs, EGLint cConfigs, EGLint* pcFound) -> EGLBoolean
    {
        *pcFound = 0;
        // Finding no configuration still counts as success; only the zero count tells the caller.
        if (!s_setup.fConfig)
            return EGL_TRUE;
        // The caller's capacity limits the result: depths 24 and 16 with room for one yield just
        // handle 1. Counting from 1 also keeps the first handle from being null.
        for (size_t i = 0; i < s_setup.acDepths.size() && EGLint(i) < cConfigs; ++i)
            pConfigs[(*pcFound)++] = reinterpret_cast<EGLConfig>(i + 1);
        return EGL_TRUE;
    },
    [](EGLDisplay, EGLConfig config, EGLint iAttribute, EGLint* piValue) -> EGLBoolean
    {
        *piValue = iAttribute == EGL_DEPTH_SIZE ? s_setup.acDepths[reinterpret_cast<size_t>(config) - 1] : 0;
        return EGL_TRUE;
    },
    [](EGLDisplay, EGLConfig config, const EGLint* pi) -> EGLSurface
    {
        // Indices 1 and 3 are the values of the first two name and value pairs, so the list must
        // hold at least two pairs.
        Log("eglCreatePbufferSurface", pi[1], pi[3]);
        // Noted even when the setup makes the surface creation fail.
        s_iPbufferDepth = s_setup.acDepths[reinterpret_cast<size_t>(config) - 1];
        return s_setup.fSurface ? reinterpret_cast<EGLSurface>(0x20) : EGL_NO_SURFACE;
    },
    [](EGLDisplay, EGLConfig, EGLContext, const EGLint* pi) -> EGLContext
    {
        Log("eglCreateContext", pi == nullptr ? "none" : "attributes");
        return s_setup.fContext ? kContext : EGL_NO_CONTEXT;
    },
    [](EGLDisplay, EGLSurface, EGLSurface, EGLContext context) -> EGLBoolean
    {
        Log("eglMakeCurrent", context == EGL_NO_CONTEXT ? "none" : "context");
        // A refused bind leaves the thread's context and the holder count as they were; releasing
        // is never refused.
        if (context != EGL_NO_CONTEXT && !s_setup.fMakeCurrent)
            return EGL_FALSE;
        // Only a change from no context to one counts, so binding again on the same thread adds
        // nothing. fetch_add returns the earlier count: 0 for the first holder, 1 for a second,
        // which sets the flag.
        if (t_current == EGL_NO_CONTEXT && context != EGL_NO_CONTEXT && s_cHolders.fetch_add(1) > 0)
            s_fSharedCurrent = true;
        if (t_current != EGL_NO_CONTEXT && context == EGL_NO_CONTEXT)
            s_cHolders.fetch_sub(1);
        t_current = context;
        return EGL_TRUE;
    },
    [](EGLDisplay, EGLSurface) -> EGLBoolean
    {
        Log("eglSwapBuffers");
        return EGL_TRUE;
    },
    [](EGLDisplay, EGLSurface) -> EGLBoolean
    {
        Log("eglDestroySurface");
        return EGL_TRUE;
    },
    [](EGLDisplay, EGLContext) -> EGLBoolean
    {
        Log("eglDestroyContext");
        return EGL_TRUE;
    },

    [](GLenum cap) { Log("glEnable", cap); },
    [](GLenum cap) { Log("glDisable", cap); },
    [](GLclampd depth) { Log("glClearDepth", depth); },
    [](GLenum func) { Log("glDepthFunc", func); },
    [](GLenum mode) { Log("glMatrixMode", mode); },
    []() { Log("glLoadIdentity"); },
    [](GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
    { Log("glOrtho", l, r, b, t, n, f); },
    [](GLenum mode) { Log("glFrontFace", mode); },
    [](GLenum mode) { Log("glCullFace", mode); },
    [](GLenum face, GLenum mode) { Log("glPolygonMode", face, mode); },
    [](GLenum target, GLenum mode) { Log("glHint", target, mode); },
    [](GLenum s, GLenum d) { Log("glBlendFunc", s, d); },
    [](GLenum func, GLclampf ref) { Log("glAlphaFunc", func, ref); },
    [](GLenum target, GLenum name, GLint value) { Log("glTexEnvi", target, name, value); },
    [](GLenum target, GLenum name, GLint value) { Log("glTexParameteri", target, name, value); },
    [](GLenum name, GLint value) { Log("glPixelStorei", name, value); },
    [](GLenum mode) { Log("glShadeModel", mode); },
    [](GLclampf r, GLclampf g, GLclampf b, GLclampf a) { Log("glClearColor", r, g, b, a); },
    [](GLenum name, const GLfloat* p) { Log("glFogfv", name, p[0], p[1], p[2], p[3]); },
    [](GLenum name, GLfloat value) { Log("glFogf", name, value); },
    [](GLenum name, GLint value) { Log("glFogi", name, value); },
    [](GLint x, GLint y, GLsizei w, GLsizei h) { Log("glViewport", x, y, w, h); },
    [](GLenum) -> const GLubyte* { return reinterpret_cast<const GLubyte*>(s_setup.pszVersion); },
    [](GLbitfield mask) { Log("glClear", mask); },
    [](GLenum target, GLuint texture) { Log("glBindTexture", target, texture); },
    [](GLuint list) { Log("glCallList", list); },
    [](GLenum mode) { Log("glBegin", mode); },
    []() { Log("glEnd"); },
    [](const GLubyte* p) { Log("glColor4ubv", Colour(p)); },
    [](const GLfloat* p) { Log("glTexCoord2fv", p[0], p[1]); },
    [](const GLfloat* p) { Log("glVertex4fv", p[0], p[1], p[2], p[3]); },
    [](GLint x, GLint y) { Log("glRasterPos2i", x, y); },
    [](GLfloat x, GLfloat y) { Log("glPixelZoom", x, y); },
    [](GLsizei w, GLsizei h, GLenum format, GLenum type, const GLvoid*)
    { Log("glDrawPixels", w, h, format, type); },
    [](GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid*)
    { Log("glReadPixels", x, y, w, h, format, type); },
    [](GLsizei, GLuint* pNames)
    {
        // One name is written, whatever count was asked for.
        Log("glGenTextures");
        *pNames = 7;
    },
    [](GLsizei, const GLuint* pNames) { Log("glDeleteTextures", *pNames); },
    []([[maybe_unused]] GLsizei cLists) -> GLuint
    {
        Log("glGenLists");
        return 9;
    },
    [](GLuint list, GLenum mode) { Log("glNewList", list, mode); },
    []() { Log("glEndList"); },
    [](GLuint list, GLsizei count) { Log("glDeleteLists", list, count); },
    [](GLenum target, GLint components, GLint w, GLint h, GLenum format, GLenum type, const void*) -> GLint
    {
        Log("gluBuild2DMipmaps", target, components, w, h, format, type);
        return 0;
    },
    // No window system behind the recording table.
    [](void*) -> EGLDisplay { return EGL_NO_DISPLAY; },
    [](EGLDisplay, EGLConfig, EGLNativeWindowType, const EGLint*) -> EGLSurface { return EGL_NO_SURFACE; },
};

} // namespace

CvxGLShim::CvxGLShim(SvxShimSetup setup)
{
    // The setup is replaced and the log emptied before the table is installed. The holder count is
    // not reset, so threads must release their context before the next shim is built.
    s_setup = std::move(setup);
    s_fSharedCurrent = false;
    ClearLog();
    SetGLFunctions(&kShim);
}

CvxGLShim::~CvxGLShim()
{
    // The log and setup outlive the shim, until the next constructor replaces them.
    SetGLFunctions(nullptr);
}

// Returns a copy made under the lock, so a caller can walk it while other threads go on logging.
std::vector<std::string> CvxGLShim::Calls() const
{
    const std::lock_guard<std::mutex> lock(s_mutex);
    return s_astrCalls;
}

// Takes no lock itself, since Calls() does and the mutex is not recursive. The prefix is plain
// text: "glFogf" also finds "glFogfv" lines, while "glFogf " with a space does not.
std::vector<std::string> CvxGLShim::CallsStartingWith(const std::string& strPrefix) const
{
    std::vector<std::string> astr;
    for (const std::string& str : Calls())
        if (str.rfind(strPrefix, 0) == 0)
            astr.push_back(str);
    return astr;
}

void CvxGLShim::ClearLog()
{
    const std::lock_guard<std::mutex> lock(s_mutex);
    s_astrCalls.clear();
}

// The value is kept across shims until another surface is requested.
int CvxGLShim::iPbufferDepth() const
{
    return s_iPbufferDepth;
}

// Stays true after the contexts are released, until the next shim. A context released by one
// thread before another binds it does not count.
bool CvxGLShim::fEverCurrentOnTwoThreads()
{
    return s_fSharedCurrent;
}

// The answer concerns the calling thread only.
bool CvxGLShim::fCurrentHere()
{
    return t_current != EGL_NO_CONTEXT;
}

} // namespace Quillomere::Test
