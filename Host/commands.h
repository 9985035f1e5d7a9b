// nivrel's subcommands: one table with each command's name, summary, usage, help text and entry.
#pragma once

#include "HostKit/hostoptions.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace Quillomere
{

struct SvxHostCommand
{
    const char* pszName;
    const char* pszSummary;
    const char* pszUsage;
    const char* pszHelp;
    // The exit status: 0 on success.
    int (*pfnRun)(const SvxHostOptions& options);
};

// The commands, and the one named so (null when there is none).
const SvxHostCommand* FindHostCommand(const std::string& strName);
void PrintHostHelp(std::ostream& os);
void PrintCommandHelp(const SvxHostCommand& command, std::ostream& os);

// Every registry path, one a line, depth first in the order the entries hang in the tree.
void PrintRegistry(std::ostream& os);

class CvxBootstrapHost;

// The one exit-status rule and the form of diagnostics, for the help texts.
extern const char* const kExitStatusHelp;

// A failure of the command as a whole as one diagnostic line on standard error ("nivrel: error: text").
void PrintFailure(const std::string& strText);
// Every entry of the core's error list as a diagnostic about the file on standard error.
void PrintErrorLines(const std::string& strFile);

// Starts the host for the options, runs the command's body with it and shuts the host down again. An
// exception from the start or the body is one line and the status iFailedStatus; a failed shut-down is one
// line, and the status 1 when the body gave 0.
int RunWithHost(const SvxHostOptions& options, int iFailedStatus,
                const std::function<int(CvxBootstrapHost& host)>& fnBody);

} // namespace Quillomere
