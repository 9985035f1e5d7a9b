// tembrax: the player in a window of the X display, stand-alone or as the child of a browser adapter.
#include "App/app.h"

#include "Bus/sharedatoms.h"
#include "Controls/x11frameui.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace Quillomere;

namespace
{
// Starts the player: it joins the arguments into one command line, picks a user interface,
// connects the message bus to the adapter in plug-in mode, and runs the application on these
// parts. The parts are owned by main and reach the application as plain pointers in the
// environment record, so they must outlive it.
const char* kHelp =
    "usage: tembrax [/plugin:WINDOW [/name:NAME] [/base:URL] [/16bit] [/BarSize:N] [/BHue:H] [/BSat:S]\n"
    "               [/BVal:V] [/FHue:H] [/FSat:S] [/FVal:V] [/BackgroundPalette] [/HideFrame]\n"
    "               [/HideMovementBar]] [/idle] WORLD\n"
    "Runs the world (a block set's folder) in a window of $DISPLAY. The switches come in this order:\n"
    "  /plugin:WINDOW      the adapter's window (decimal) whose child the player becomes\n"
    "  /name:NAME          the page's name of the world, shown in the title\n"
    "  /base:URL           the base of the world's links\n"
    "  /16bit              the browser opens no new windows for links\n"
    "  /BarSize:N          the movement bar's size\n"
    "  /BHue: /BSat: /BVal: the movement bar's background colour; /FHue: /FSat: /FVal: its foreground\n"
    "  /BackgroundPalette  the display leaves the palette to the foreground window\n"
    "  /HideFrame          the frame without border or caption\n"
    "  /HideMovementBar    the movement bar starts hidden\n"
    "  /idle               the player runs at idle priority\n"
    "Without a display the player says so and exits with status 2.\n";

// readlink writes no closing NUL, so the string is built from the returned length. If the link
// cannot be read, the first argument serves, then the bare name.
std::string ProgramPath(const char* pszArgument)
{
    char sz[PATH_MAX];
    const ssize_t cb = readlink("/proc/self/exe", sz, sizeof sz - 1);
    if (cb > 0)
        return std::string(sz, size_t(cb));
    return pszArgument != nullptr ? pszArgument : "tembrax";
}
} // namespace

// Exits with 0 after the help text, 2 without a display when stand-alone, 1 when the bus
// connection fails to start, and otherwise with the application's own code.
int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kHelp, stdout);
        return 0;
    }
    const std::vector<const char*> apszArguments(argv + 1, argv + argc);
    const std::string strCommandLine = JoinCommandLine(apszArguments);
    // Parsed here only to learn about plug-in mode; InitInstance receives the unparsed line.
    const SvxCommandLine line = ParseCommandLine(strCommandLine);

    // A window of the display; in plug-in mode without one the frame lives on the bus alone.
    std::string strProblem;
    std::unique_ptr<CvxFrameUi> pUi = CvxX11FrameUi::Open(nullptr, strProblem);
    if (!pUi)
    {
        if (!line.fPlugin)
        {
            std::fprintf(stderr, "tembrax: no window can be shown: %s\n", strProblem.c_str());
            return 2;
        }
        pUi = std::make_unique<CvxHeadlessFrameUi>();
    }

    // Declared before the socket bus that refers to it, and so destroyed after it.
    CvxMessageBus bus;
    std::unique_ptr<CvxSocketBus> pRemote;
    std::unique_ptr<CvxSharedAtomTable> pAtoms;
    if (line.fPlugin)
    {
        pRemote = std::make_unique<CvxSocketBus>(bus);
        if (!pRemote->Start())
        {
            std::fprintf(stderr, "tembrax: the adapter cannot be reached: %s\n", std::strerror(errno));
            return 1;
        }
        pAtoms = std::make_unique<CvxSharedAtomTable>();
    }
    SvxPlayerEnvironment env;
    env.pUi = pUi.get();
    env.pBus = &bus;
    env.pRemote = pRemote.get();
    // An unusable table is passed on as null, just as when there is no plug-in mode.
    env.pAtoms = pAtoms && pAtoms->Usable() ? pAtoms.get() : nullptr;
    env.strProgramPath = ProgramPath(argv[0]);
    int iExit = 0;
    {
        // The inner block ends the application while the interface, buses and atom table still
        // exist.
        CWinZEMApp app(env);
        // Run is entered only after a successful start.
        iExit = app.InitInstance(strCommandLine) ? app.Run() : app.ExitCode();
    }
    return iExit;
}
