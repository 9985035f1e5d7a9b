// nivrel's subcommands and their help texts.
#include "Host/commands.h"

#include "Host/convert.h"
#include "Host/hxlcheck.h"
#include "Host/render.h"
#include "Host/view.h"
#include "HostKit/bootstrap.h"
#include "HostKit/diagnostics.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"

#include <iostream>
#include <string>

namespace Quillomere
{

namespace
{

// A stray argument gives 2 before any host exists, so nothing is started or shut down for a wrong
// command line. The 2 handed to RunWithHost gives a throw from the start or the listing the same
// status.
int RunRegistry(const SvxHostOptions& options)
{
    if (!options.astrArguments.empty())
    {
        PrintFailure("registry takes no arguments (got '" + options.astrArguments.front() + "')");
        return 2;
    }
    return RunWithHost(options, 2,
                       [](CvxBootstrapHost& host)
                       {
                           // A scene store failure is kept by the host as text, not thrown, so the
                           // listing goes on with a warning and the status stays 0. The convert
                           // and check commands stop with 2 on the same text.
                           if (!host.SceneStoreFailure().empty())
                               ReportWarning("", host.SceneStoreFailure());
                           PrintRegistry(std::cout);
                           // Flushed while the host still runs, so the whole list is out before
                           // shut-down begins and can report anything.
                           std::cout.flush();
                           return 0;
                       });
}

// The order here is the order of the command list in the help. Names must be unique, since the
// lookup takes the first match, and at most 12 characters long, since the help pads them to that
// width.
const SvxHostCommand kCommands[] = {
    {"registry", "start the core and print every registry path", "nivrel registry [options]",
     "Starts the core as the host does (macros, bootstrap points, scene store, the modules named with\n"
     "--module), prints every registry path one per line, and shuts the core down again. A scene store that\n"
     "cannot be loaded is reported as a warning; a module named with --module that cannot be loaded is an\n"
     "error, and nothing is printed (exit status 2).\n",
     &RunRegistry},
    {"convert", "convert a scene file to another form", "nivrel convert [options] IN OUT", kConvertHelp,
     &RunConvert},
    {"hxl", "compile, check, dump or run HXL sources",
     "nivrel hxl [--check] [--dump] [--entity NAME] [--until SECONDS] [-o OUT] [options] FILE... "
     "[--call NAME [ARG...]]",
     kHxlHelp, &RunHxl},
    {"check", "read a file and print its error list", "nivrel check [options] FILE", kCheckHelp, &RunCheck},
    {"render", "draw one frame of a world into a PNG file", "nivrel render [options] FILE -o OUT.png",
     kRenderHelp, &RunRender},
    {"view", "show a world in a window and walk through it", "nivrel view [options] FILE", kViewHelp,
     &RunView},
};

} // namespace

// The match is exact, case included. The pointer leads into the static table, so it stays valid
// and the caller must not free it.
const SvxHostCommand* FindHostCommand(const std::string& strName)
{
    for (const SvxHostCommand& command : kCommands)
    {
        if (strName == command.pszName)
            return &command;
    }
    return nullptr;
}

void PrintHostHelp(std::ostream& os)
{
    os << "Usage: nivrel COMMAND [options] [arguments]\n\nCommands:\n";
    // The padding is an unsigned 12 minus the name's length: "registry" gets 4 spaces and "hxl" 9,
    // so the summaries line up.
    for (const SvxHostCommand& command : kCommands)
        os << "  " << command.pszName << std::string(12 - std::string(command.pszName).size(), ' ')
           << command.pszSummary << '\n';
    os << "\n"
       << HostOptionsHelp(std::string()) << "\n"
       << kExitStatusHelp << "\n'nivrel COMMAND --help' describes one command and its options.\n";
}

void PrintCommandHelp(const SvxHostCommand& command, std::ostream& os)
{
    os << "Usage: " << command.pszUsage << "\n\n"
       << command.pszHelp << '\n'
       << HostOptionsHelp(command.pszName);
}

const char* const kExitStatusHelp =
    "Diagnostics go to standard error as \"nivrel: FILE:LINE: error: text (reason) [code]\" (or warning:).\n"
    "Exit status: 0 done; 1 done, but errors were reported; 2 not done: the command line is wrong, an input\n"
    "cannot be read, the output cannot be written, or nothing could start.\n";

void PrintFailure(const std::string& strText)
{
    ReportError(std::string(), strText);
}

void PrintErrorLines(const std::string& strFile)
{
    PrintErrorList(strFile, std::cerr);
}

int RunWithHost(const SvxHostOptions& options, int iFailedStatus,
                const std::function<int(CvxBootstrapHost& host)>& fnBody)
{
    // Declared outside the try block so that the host outlives a failed start or body and can
    // still be shut down below.
    CvxBootstrapHost host(options);
    int iStatus = 0;
    try
    {
        host.StartUp();
        iStatus = fnBody(host);
    }
    catch (...)
    {
        // The text comes from the exception being handled, so this call has to stay inside the
        // handler.
        PrintFailure(CurrentExceptionLine("an error without a description"));
        iStatus = iFailedStatus;
    }
    try
    {
        // Reached after a failed start too, so ShutDown must cope with a host that is only partly
        // started.
        host.ShutDown();
    }
    catch (...)
    {
        PrintFailure("shut-down: " + CurrentExceptionLine("an error without a description"));
        // Only success is downgraded: a body's 0 becomes 1, while a 2 stays 2.
        if (iStatus == 0)
            iStatus = 1;
    }
    return iStatus;
}

void PrintRegistry(std::ostream& os)
{
    CvxRegistry& registry = CvxCore::Registry();
    // Held until the function returns, across the whole walk, because the walk follows the tree's
    // own links from node to node. The core must be running.
    CvxRegistryReadLock lock(&registry);
    IvxDepthFirst walk(registry.Root());
    for (CvxDAGNode* pNode = walk.Next(); pNode != nullptr; pNode = walk.Next())
    {
        // Nodes that are not registry entries print nothing, but the walk goes on past them.
        if (const CvxRegistryEntry* pEntry = dynamic_cast<const CvxRegistryEntry*>(pNode))
            os << pEntry->strFullName().UTF8() << '\n';
    }
}

} // namespace Quillomere
