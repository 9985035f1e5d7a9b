// Running programs from the tests: a command line through the shell, with its standard output, standard error
// and exit status collected.
#pragma once

#include <string>

namespace Quillomere::Test
{

struct SvxRun
{
    // The exit status; -1 when the program did not end by itself (a signal) or could not be started.
    int iStatus = -1;
    std::string strOut;
    std::string strErr;
};

// The text as one word for the shell.
std::string Quote(const std::string& s);

// Runs the command line with /bin/sh in the folder (the test's own when empty), standard input empty, and
// waits for it.
SvxRun RunCommand(const std::string& strCommand, const std::string& strFolder = {});

// Whether a program of that name is on the PATH.
bool HaveProgram(const std::string& strName);

// The text with each address that diagnostics print ("0x" and lower-case hexadecimal digits) as "0x?", so
// that what a program or a module announces compares whole, whatever its addresses.
std::string HideAddresses(const std::string& strText);

} // namespace Quillomere::Test
