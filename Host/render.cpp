// nivrel render: one frame of a world drawn into a headless view window and written as a PNG file.
#include "Host/render.h"

#include "Host/commands.h"
#include "Host/convert.h"
#include "Host/replacementfile.h"
#include "Host/viewsession.h"
#include "HostKit/bootstrap.h"
#include "HostKit/diagnostics.h"

#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Platform/display.h"
#include "Platform/pngwriter.h"
#include "Platform/tlmesa.h"
#include "Platform/viewwindow.h"

#include <atomic>
#include <cstdlib>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace Quillomere
{

// A world file becomes PNG bytes in a fixed order. RunRender checks the options, installs the
// clock and obtains a host; Render then claims the output, opens a view session on a headless
// window, steps one frame, reads the pixels back, encodes them and commits the result. The clock's
// reading is shared state: it must be 0 while the world loads and move to the requested time only
// just before the frame. Failures that leave no picture give 2, while errors reported beside a
// written picture give 1.
const char* const kRenderHelp =
    "Reads FILE into a new world as convert does and draws one frame of its scene headless, written to OUT "
    "as\n"
    "an 8-bit RGB PNG. The clock reads 0 while FILE loads and SECONDS at the frame, so a picture is the same "
    "on\n"
    "every run. The world is bound to a 3D view as view binds it: the camera is the bound Viewpoint's (the\n"
    "first Viewpoint of a VRML world), else the first camera below the scene root, depth first, else VRML's\n"
    "default viewpoint (at 0 0 10, looking along -Z, field of view 0.785398).\n"
    "  -o, --output OUT       the PNG file to write (required; \"-\": standard output). It is\n"
    "                         replaced only once the picture is whole, and must be a regular file or\n"
    "                         a new one\n"
    "  --size WxH             the picture's size (default 640x480)\n"
    "  --renderer software|opengl  the renderer (default software)\n"
    "  --time SECONDS         the clock at the frame (default 0)\n"
    "  --depth 8|15|16|24|32  the colour depth drawn at (default 32)\n"
    "  --flags N              the renderer's flags, decimal or 0x hexadecimal (default 0x20F24)\n"
    "Exit status: 0 on success, 1 when errors were reported (the picture is still written), 2 when FILE\n"
    "cannot be read, the picture cannot be written, nothing starts or the command line is wrong.\n";

namespace
{

// ParseSettings fills this before the host starts; the time and depth defaults stand when their
// options are empty.
struct SvxRenderSettings
{
    std::string strOutput;
    SvxViewOptions view;
    double dTime = 0.0;
    int32_t iDepth = 32;
};

// The reading of the injected clock.
std::atomic<double> g_dClock{0.0};

// CvxCore takes a plain function as its clock, so the reading has to live outside any object.
// Relaxed order is enough, since no other data is published through this value.
double RenderClock()
{
    return g_dClock.load(std::memory_order_relaxed);
}

// The settings, or the one-line reason the options are wrong.
std::string ParseSettings(const SvxHostOptions& options, SvxRenderSettings& settings)
{
    settings.strOutput = options.strOutput;
    if (settings.strOutput.empty())
        return "render needs the output file (-o OUT.png)";
    // PNG is the one form written: another ending would name a file that is not what it says.
    const std::string& strOut = settings.strOutput;
    // The length test comes first, so that stepping back four characters cannot leave the string.
    // The comparison ignores case: "a.PNG" passes, "png" is too short.
    if (strOut != "-" && (strOut.size() < 4 || ::strcasecmp(strOut.c_str() + strOut.size() - 4, ".png") != 0))
        return "render writes PNG pictures only: OUT must end in .png or be - (got '" + strOut + "')";
    const std::string strProblem = ParseViewOptions(options, settings.view);
    if (!strProblem.empty())
        return strProblem;
    if (!options.strTime.empty())
    {
        char* pEnd = nullptr;
        settings.dTime = std::strtod(options.strTime.c_str(), &pEnd);
        // The range is tested as a negated "inside", so a NaN, which strtod accepts as text, is
        // refused along with infinity and 1e9. Trailing text is refused too: "2.5s" stops the
        // parse at the s.
        if (pEnd == options.strTime.c_str() || *pEnd != 0 ||
            !(settings.dTime >= 0.0 && settings.dTime < 1.0e9))
            return "--time takes the seconds at the frame, 0 or more (got '" + options.strTime + "')";
    }
    if (!options.strDepth.empty())
    {
        int64_t i = 0;
        if (!ParseInt(options.strDepth, i) || (i != 8 && i != 15 && i != 16 && i != 24 && i != 32))
            return "--depth takes 8, 15, 16, 24 or 32 (got '" + options.strDepth + "')";
        settings.iDepth = static_cast<int32_t>(i);
    }
    return std::string();
}

// The picture written to OUT's new version, or to standard output; false, said, when it could not be.
bool WritePicture(const std::vector<uint8_t>& abPng, const std::string& strOut, CvxReplacementFile* pFile)
{
    std::string strProblem =
        WriteAll(pFile != nullptr ? pFile->fd() : STDOUT_FILENO, abPng.data(), abPng.size());
    // Commit runs only after every byte was written, so a failed write never replaces OUT.
    // Standard output has nothing to commit.
    if (strProblem.empty() && pFile != nullptr)
        strProblem = pFile->Commit();
    if (strProblem.empty())
        return true;
    ReportError(pFile != nullptr ? strOut : std::string("<stdout>"), "cannot be written", strProblem);
    return false;
}

// Expects the caller to have installed RenderClock with a reading of 0, and returns the command's
// exit status. Each early return leaves fileOut uncommitted.
int Render(CvxBootstrapHost& host, const std::string& strIn, const SvxRenderSettings& settings,
           const std::vector<std::string>& astrModules)
{
    // OUT's new version is made first: a picture that could not be written is not drawn, and nothing waits
    // in open on what is not a regular file.
    CvxReplacementFile fileOut;
    const bool fStandardOutput = settings.strOutput == "-";
    if (!fStandardOutput)
    {
        const std::string strProblem = fileOut.Create(settings.strOutput);
        if (!strProblem.empty())
        {
            ReportError(settings.strOutput, "cannot be written", strProblem);
            return 2;
        }
    }
    CvxDisplay display(settings.iDepth);
    // The one TL device that draws, for the Direct3D path (mode 2 of the caller's flags).
    display.AddTLDevice(MesaTLDevice());
    // The window refers to the display and outlives the session's block below, because the pixels
    // are read from it after the session has ended.
    CvxHeadlessViewWindow window(display, settings.view.cWidth, settings.view.cHeight);
    std::string strProblem;
    {
        CvxViewSession session(host, strIn, settings.view.fSoftware, astrModules);
        if (session.pWorld() == nullptr)
            return 2;
        GiveEmptyScene(*session.pWorld(), strIn);
        strProblem = session.Open(window, settings.view.uFlags);
        if (strProblem.empty())
        {
            // Set after Open, so that loading and binding both saw 0, and before StepFrame, so
            // that whatever reads the clock during the frame gets the same time as the argument.
            g_dClock.store(settings.dTime, std::memory_order_relaxed);
            session.StepFrame(settings.dTime);
        }
    }
    if (!strProblem.empty())
    {
        PrintFailure(strProblem);
        return 2;
    }
    // Widened to size_t before multiplying, so a large picture does not overflow 32-bit
    // arithmetic; 640x480 takes 921600 bytes.
    std::vector<uint8_t> abRows(size_t(settings.view.cWidth) * size_t(settings.view.cHeight) * 3);
    for (int32_t y = 0; y < settings.view.cHeight; ++y)
        for (int32_t x = 0; x < settings.view.cWidth; ++x)
        {
            const SvxRGBA8 c = window.Pixel(x, y);
            // Rows are packed from the top without padding, which the stride given to EncodePngRGB
            // relies on. At width 640, pixel (2, 1) starts at byte (640 + 2) * 3 = 1926. Alpha is
            // dropped.
            uint8_t* p = &abRows[(size_t(y) * size_t(settings.view.cWidth) + size_t(x)) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    std::vector<uint8_t> abPng;
    strProblem = EncodePngRGB(settings.view.cWidth, settings.view.cHeight, abRows.data(),
                              settings.view.cWidth * 3, &abPng);
    if (!strProblem.empty())
    {
        ReportError(fStandardOutput ? std::string("<stdout>") : settings.strOutput, "cannot be written",
                    strProblem);
        return 2;
    }
    if (!WritePicture(abPng, settings.strOutput, fStandardOutput ? nullptr : &fileOut))
        return 2;
    // Reached only once the picture is written. Errors counted by the core and those counted by
    // the host each suffice for status 1.
    return CvxCore::arcError().cErrors() > 0 || HostErrorCount() > 0 ? 1 : 0;
}

} // namespace

// Wrong arguments and settings return 2 before the clock is installed or a host is started, so
// those paths have nothing to undo.
int RunRender(const SvxHostOptions& options)
{
    if (options.astrArguments.size() != 1)
    {
        PrintFailure("render takes one argument, FILE (got " + std::to_string(options.astrArguments.size()) +
                     ")");
        return 2;
    }
    SvxRenderSettings settings;
    const std::string strProblem = ParseSettings(options, settings);
    if (!strProblem.empty())
    {
        PrintFailure(strProblem);
        return 2;
    }
    // The clock reads 0 while the world loads.
    g_dClock.store(0.0, std::memory_order_relaxed);
    // Installed before RunWithHost, so that the host's start reads 0 as well as the load, and
    // removed after it on the one path out.
    CvxCore::SetClock(&RenderClock);
    const int iStatus =
        RunWithHost(options, 2,
                    [&](CvxBootstrapHost& host)
                    {
                        // Starts as the failure status, so an unavailable scene store gives 2
                        // without Render being called.
                        int iResult = 2;
                        if (!host.SceneStoreFailure().empty())
                            PrintFailure("the scene store is not available: " + host.SceneStoreFailure());
                        else
                            iResult = Render(host, options.astrArguments[0], settings, options.astrModules);
                        // Runs after either branch, so the error lines collected during a failed
                        // render are printed too.
                        PrintErrorLines(InputLabel(options.astrArguments[0]));
                        return iResult;
                    });
    CvxCore::SetClock(nullptr);
    return iStatus;
}

} // namespace Quillomere
