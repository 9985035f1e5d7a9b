// The command line of nivrel: the subcommand, the options every subcommand shares, and their parsing.
#pragma once

#include <string>
#include <vector>

namespace Quillomere
{

struct SvxHostOptions
{
    // The subcommand ("registry" ...); empty when none was given.
    std::string strCommand;
    // Arguments after the subcommand that are not options.
    std::vector<std::string> astrArguments;
    bool fHelp = false;
    bool fVersion = false;
    bool fVerbose = false;
    // -q: errors only.
    bool fQuiet = false;
    // hxl: check the sources (--check), print the compiled code (--dump), the entity --call looks in, how
    // far program time runs (--until), and "--call NAME ARG...", which takes the rest of the command line.
    bool fCheck = false;
    bool fDump = false;
    std::string strEntity;
    std::string strUntil;
    bool fCall = false;
    std::string strCallName;
    std::vector<std::string> astrCallArguments;
    // Macro values given on the command line; empty means the default.
    std::string strLibPath;
    std::string strURL;
    std::string strVRMLProtos;
    std::string strFontPath;
    // No option sets it yet: the Java binding it is for does not exist, so only $CLASSPATH does.
    std::string strClassPath;
    // Modules to load into the system world, in order (--module NAME, repeatable).
    std::vector<std::string> astrModules;
    // The options of render and view, as given; the command checks them.
    std::string strOutput;
    std::string strSize;
    std::string strRenderer;
    std::string strTime;
    std::string strDepth;
    std::string strFlags;
    std::string strFrames;
};

// Options may come before or after the subcommand; "--" ends them. Values are given as "--opt VALUE" or
// "--opt=VALUE". An option the command does not take is refused. Returns an empty text, or the one-line
// reason the command line is wrong.
std::string ParseHostOptions(const std::vector<std::string>& astrArgs, SvxHostOptions& options);

// The "Options:" part of the command's help text: the options it takes that its own help does not describe.
// An empty command gives those of every command.
std::string HostOptionsHelp(const std::string& strCommand);

} // namespace Quillomere
