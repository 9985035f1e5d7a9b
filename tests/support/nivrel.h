// Running the nivrel program under test (NIVREL_PROGRAM, which the build of each test program that runs it
// defines): a command line of arguments, or a list of them with its outputs also split into lines.
#pragma once

#include "support/programs.h"

#include <sstream>
#include <string>
#include <vector>

#ifndef NIVREL_PROGRAM
#error "NIVREL_PROGRAM names the program under test"
#endif

namespace Quillomere::Test
{

struct SvxNivrelRun : SvxRun
{
    std::vector<std::string> astrOutLines;
    std::vector<std::string> astrErrLines;
};

inline std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> a;
    std::istringstream is(s);
    for (std::string strLine; std::getline(is, strLine);)
        a.push_back(strLine);
    return a;
}

// Runs nivrel with the arguments, already quoted for the shell, in the folder (the test's own when empty).
inline SvxRun Nivrel(const std::string& strArguments, const std::string& strFolder = {})
{
    return RunCommand(Quote(NIVREL_PROGRAM) + " " + strArguments, strFolder);
}

// Runs nivrel with the arguments in the folder; strSetUp is shell text run first in the same shell (a umask,
// a limit, a trap).
inline SvxNivrelRun RunNivrelIn(const std::string& strFolder, const std::vector<std::string>& astrArgs,
                                const std::string& strSetUp = "")
{
    std::string strCommand = strSetUp + " " + Quote(NIVREL_PROGRAM);
    for (const std::string& strArg : astrArgs)
        strCommand += " " + Quote(strArg);
    SvxNivrelRun run;
    static_cast<SvxRun&>(run) = RunCommand(strCommand, strFolder);
    run.astrOutLines = Lines(run.strOut);
    run.astrErrLines = Lines(run.strErr);
    return run;
}

} // namespace Quillomere::Test
