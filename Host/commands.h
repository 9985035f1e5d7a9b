// nivrel's subcommands: one table with each command's name, summary, usage, help text and entry.
#pragma once

#include "hostoptions.h"

#include <iosfwd>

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

} // namespace Quillomere
