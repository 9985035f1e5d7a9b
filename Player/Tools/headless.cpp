// tembrax-headless: runs frames of a world without a window and writes the presented frame as a PNG.
#include "Engine/frame.h"
#include "Engine/headlessengine.h"
#include "Rxl/enginebinding.h"
#include "View3D/viewbinding.h"

#include "Platform/pngwriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace Quillomere;

namespace
{
// Parses the options, then takes one HeadlessEngine through a fixed order: attach the program and
// view bindings, load the key script, open the world, start up, run the frames and save the
// picture. The options are checked before the engine exists. The bindings work on the state the
// engine holds, and its display supplies both the pixels and their size for the PNG. Exit status 2
// covers bad options and unusable input, 1 a PNG that cannot be written.
const char* kUsage = "usage: tembrax-headless [--frames N] [--size WxH] [--keys FILE] [--png OUT] WORLD";

// Accepts text only when strtol used all of it and the value lies in 0..lMax, so "12x" is refused.
// An overlong number clamps to LONG_MAX and fails the upper bound. l is written even on refusal.
bool ParseCount(const char* psz, long lMax, long& l)
{
    char* pEnd = nullptr;
    l = std::strtol(psz, &pEnd, 10);
    return *psz && *pEnd == 0 && l >= 0 && l <= lMax;
}
} // namespace

int main(int argc, char** argv)
{
    long cFrames = 1, cx = 320, cy = 200;
    std::string strKeys, strPng, strWorld;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        // An option that needs a value but stands last fails its test below and falls through to
        // the usage error, so argv[++i] stays below argc.
        bool bValue = i + 1 < argc;
        if (a == "--help")
        {
            std::printf(
                "%s\nRuns N frames (default 1) of the world's block set on a memory display of WxH "
                "(default 320x200), with input events from FILE (lines \"FRAME press KEY [shift|control|"
                "shift+control]\", \"FRAME release KEY\" and \"FRAME pointer X Y BUTTONS\"), and writes the "
                "presented frame to OUT (with N = 0 the start-up picture with the banner).\n",
                kUsage);
            return 0;
        }
        if (a == "--frames" && bValue)
        {
            if (!ParseCount(argv[++i], 1000000, cFrames))
            {
                std::fprintf(stderr, "--frames: not a frame count: %s\n", argv[i]);
                return 2;
            }
        }
        else if (a == "--size" && bValue)
        {
            std::string s = argv[++i];
            // "64x48" splits at index 2 into "64" and "48". ParseCount lets 0 through, hence the
            // extra test for at least 1.
            size_t x = s.find('x');
            if (x == std::string::npos || !ParseCount(s.substr(0, x).c_str(), 1280, cx) ||
                !ParseCount(s.substr(x + 1).c_str(), 1024, cy) || cx < 1 || cy < 1)
            {
                std::fprintf(stderr, "--size: expected WxH up to 1280x1024: %s\n", s.c_str());
                return 2;
            }
        }
        else if (a == "--keys" && bValue)
            strKeys = argv[++i];
        else if (a == "--png" && bValue)
            strPng = argv[++i];
        else if (strWorld.empty() && !a.empty() && a[0] != '-')
            strWorld = a;
        else
        {
            std::fprintf(stderr, "%s\n", kUsage);
            return 2;
        }
    }
    if (strWorld.empty())
    {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    // Declared before the bindings, which are built from its state, and so destroyed after them.
    HeadlessEngine engine(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
    // The world's programs run every frame.
    RxlEngineBinding rxl(engine.State());
    // Every window shows its view of the world.
    ViewEngineBinding view(engine.State());
    // Read before the world is opened, so a fault in the key file is the one reported.
    if (!strKeys.empty())
    {
        std::ifstream in(strKeys, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "%s: cannot be read\n", strKeys.c_str());
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string strError;
        if (!engine.LoadKeyScript(text.str(), strError))
        {
            std::fprintf(stderr, "%s: %s\n", strKeys.c_str(), strError.c_str());
            return 2;
        }
    }
    if (engine.Open(strWorld) != 0)
    {
        std::fprintf(stderr, "%s\n", engine.Error().c_str());
        return 2;
    }
    // With no frames the picture is the start-up one: the banner.
    engine.StartUp();
    engine.RunFrames(static_cast<uint32_t>(cFrames));
    if (!strPng.empty())
    {
        // Rows are packed at three bytes per pixel, so the stride is 960 at the default width of
        // 320.
        std::vector<uint8_t> rgb = engine.Display().PresentedRGB();
        std::string strError =
            WritePngRGB(strPng.c_str(), engine.Display().Width(), engine.Display().Height(), rgb.data(),
                        engine.Display().Width() * 3);
        if (!strError.empty())
        {
            std::fprintf(stderr, "%s\n", strError.c_str());
            return 1;
        }
    }
    return 0;
}
