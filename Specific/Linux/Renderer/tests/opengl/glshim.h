// A recording table of EGL and OpenGL entries for the OpenGL device's tests: every call is logged as one line
// ("glEnable 2929"), EGL hands out fake handles, and the context current on each thread is tracked.
#pragma once

#include "Renderer/glfunctions.h"

#include <string>
#include <vector>

namespace Quillomere::Test
{

// What the fake EGL offers and answers.
struct SvxShimSetup
{
    bool fDisplay = true;
    bool fConfig = true;
    bool fSurface = true;
    bool fContext = true;
    bool fMakeCurrent = true;
    // The depth sizes of the configurations offered, in their order.
    std::vector<int> acDepths = {24, 32, 16};
    const char* pszVersion = "4.5 (Compatibility Profile) Mesa";
};

// Puts the shim in libEGL's and libGL's place for its lifetime, with an empty log.
class CvxGLShim
{
public:
    explicit CvxGLShim(SvxShimSetup setup = {});
    CvxGLShim(const CvxGLShim&) = delete;
    CvxGLShim& operator=(const CvxGLShim&) = delete;
    ~CvxGLShim();

    std::vector<std::string> Calls() const;
    // The calls whose lines start with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& strPrefix) const;
    void ClearLog();
    // The depth of the configuration the last pbuffer was made for.
    int iPbufferDepth() const;
    // Whether the device's context is current on the calling thread.
    static bool fCurrentHere();
    // Whether the context was ever made current on a thread while another had it.
    static bool fEverCurrentOnTwoThreads();
};

} // namespace Quillomere::Test
