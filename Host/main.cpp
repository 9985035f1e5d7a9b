// nivrel: the bootstrap host's command line. Parses the options, then runs one subcommand.
#include "Host/commands.h"
#include "HostKit/diagnostics.h"
#include "HostKit/hostoptions.h"

#include "Core/model/core.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#ifndef NIVREL_VERSION
#error "NIVREL_VERSION names the program's version"
#endif

int main(int argc, char** argv)
{
    using namespace Quillomere;
    // A write beyond the file-size limit fails with EFBIG and is reported like any failed write, instead of
    // killing the program with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> astrArgs(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    SvxHostOptions options;
    const std::string strError = ParseHostOptions(astrArgs, options);
    if (!strError.empty())
    {
        PrintFailure(strError + " (see 'nivrel " +
                     (options.strCommand.empty() ? "" : options.strCommand + " ") + "--help')");
        return 2;
    }
    SetQuietDiagnostics(options.fQuiet);
    if (options.fVersion)
    {
        std::cout << "nivrel " NIVREL_VERSION "\n";
        return 0;
    }
    if (options.strCommand.empty())
    {
        if (options.fHelp)
        {
            PrintHostHelp(std::cout);
            return 0;
        }
        PrintFailure("no command given (see 'nivrel --help')");
        return 2;
    }
    const SvxHostCommand* pCommand = FindHostCommand(options.strCommand);
    if (pCommand == nullptr)
    {
        PrintFailure("unknown command '" + options.strCommand + "' (see 'nivrel --help')");
        return 2;
    }
    if (options.fHelp)
    {
        PrintCommandHelp(*pCommand, std::cout);
        return 0;
    }
    // The command's own output goes to standard output, so diagnostics go to standard error.
    if (options.fVerbose)
        CvxCore::SetDiagnosticStream(&std::cerr);
    const int iStatus = pCommand->pfnRun(options);
    CvxCore::SetDiagnosticStream(nullptr);
    return iStatus;
}
