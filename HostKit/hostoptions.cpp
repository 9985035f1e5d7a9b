// Parsing nivrel's command line against one table of its options.
#include "HostKit/hostoptions.h"

#include <cstddef>

namespace Quillomere
{

namespace
{

// Turns the argument list into an SvxHostOptions by looking up each option in one table, which
// also supplies the help text. ParseHostOptions walks the arguments once, and Apply stores each
// option as it is met, with values kept as text. Whether the command takes the options is checked
// after the walk, because the command may follow them. TakesOption answers that question for both
// the parser and the help. A new option needs an enumerator here, a row in kOptions and a case in
// Apply.
enum class EvxOption
{
    Help,
    Version,
    Verbose,
    Quiet,
    LibPath,
    URL,
    VRMLProtos,
    FontPath,
    Module,
    Check,
    Dump,
    Entity,
    Until,
    Call,
    Output,
    Size,
    Renderer,
    Time,
    Depth,
    Flags,
    Frames,
};

// One row of the table. The names include their dashes and are compared whole, so an abbreviation
// such as "--verb" is unknown.
struct SvxOptionSpec
{
    const char* pszLong;
    const char* pszShort; // or null
    EvxOption option;
    // Decides whether the parser uses up the next argument as the value; without it, "--opt=VALUE"
    // is refused.
    bool fTakesValue;
    // The commands that take the option, ' '-separated; null: every command.
    const char* pszCommands;
    // The option's lines in "Options:" of the help texts; null when its command's own help describes it.
    const char* pszHelp;
};

// The commands that read a world, and so its VRML prototypes, fonts and modules.
constexpr const char* kWorldCommands = "registry convert check render view hxl";

// The order of the rows is the order of the help lines. A row without help text is still parsed
// and checked like the others.
constexpr SvxOptionSpec kOptions[] = {
    {"--help", "-h", EvxOption::Help, false, nullptr, "  -h, --help         show this help\n"},
    {"--version", nullptr, EvxOption::Version, false, nullptr,
     "  --version          show the program's version\n"},
    {"--verbose", "-v", EvxOption::Verbose, false, nullptr,
     "  -v, --verbose      show the \"-- \" diagnostic lines on standard error\n"},
    {"--quiet", "-q", EvxOption::Quiet, false, nullptr,
     "  -q, --quiet        show no warnings and no download progress, only errors\n"},
    {"--libpath", nullptr, EvxOption::LibPath, true, nullptr,
     "  --libpath DIR      folder of the module libraries (macro \"LibPath\";\n"
     "                     default: the lib folder beside this program's bin)\n"},
    {"--url", nullptr, EvxOption::URL, true, kWorldCommands,
     "  --url BASE         base for relative URLs (macro \"URL\"; default: the\n"
     "                     current folder as a file: URL)\n"},
    {"--vrmlprotos", nullptr, EvxOption::VRMLProtos, true, kWorldCommands,
     "  --vrmlprotos FILE  the built-in VRML prototype world (macro \"VRMLProtos\";\n"
     "                     default: VRMLProtos.qwb in the LibPath folder)\n"},
    {"--fontpath", nullptr, EvxOption::FontPath, true, kWorldCommands,
     "  --fontpath DIR     TrueType font folder (macro \"FontPath\"; default:\n"
     "                     /usr/share/fonts/truetype/dejavu)\n"},
    {"--module", nullptr, EvxOption::Module, true, kWorldCommands,
     "  --module NAME      load the module NAME from the LibPath folder into the\n"
     "                     system world (repeatable)\n"},
    {"--check", nullptr, EvxOption::Check, false, "hxl",
     "  --check            compile the files and print their messages\n"},
    {"--dump", nullptr, EvxOption::Dump, false, "hxl",
     "  --dump             print each compiled object's code\n"},
    {"--entity", nullptr, EvxOption::Entity, true, "hxl",
     "  --entity NAME      the entity whose function --call runs\n"},
    {"--until", nullptr, EvxOption::Until, true, "hxl",
     "  --until SECONDS    how far program time runs (default: 60)\n"},
    // Its value is the function's name; the arguments after it are the call's (see ParseHostOptions).
    {"--call", nullptr, EvxOption::Call, true, "hxl",
     "  --call NAME ARG... run NAME with the arguments (the rest of the line)\n"},
    {"--output", "-o", EvxOption::Output, true, "render hxl", nullptr},
    {"--size", nullptr, EvxOption::Size, true, "render view", nullptr},
    {"--renderer", nullptr, EvxOption::Renderer, true, "render view", nullptr},
    {"--time", nullptr, EvxOption::Time, true, "render", nullptr},
    {"--depth", nullptr, EvxOption::Depth, true, "render", nullptr},
    {"--flags", nullptr, EvxOption::Flags, true, "render view", nullptr},
    {"--frames", nullptr, EvxOption::Frames, true, "view", nullptr},
};

// Whether the command takes the option; an unknown command takes every option (main refuses the command).
bool TakesOption(const SvxOptionSpec& spec, const std::string& strCommand)
{
    // Tested first because the list is made into a string below, which a null pointer would not
    // allow.
    if (spec.pszCommands == nullptr)
        return true;
    bool fKnown = false;
    // These names go together with the lists in kOptions: a command that is in a list but not here
    // would count as unknown and take every option.
    for (const char* pszCommand : {"registry", "convert", "check", "render", "view", "hxl"})
        fKnown = fKnown || strCommand == pszCommand;
    if (!fKnown)
        return true;
    // The spaces at both ends make the search match whole names: "render hxl" becomes " render hxl
    // ", which contains " hxl " but not " view ".
    const std::string strList = std::string(" ") + spec.pszCommands + " ";
    return strList.find(" " + strCommand + " ") != std::string::npos;
}

// strValue is empty for options that take none. A value option given twice keeps its last value,
// except --module, which collects them.
void Apply(EvxOption option, const std::string& strValue, SvxHostOptions& options)
{
    switch (option)
    {
    case EvxOption::Help:
        options.fHelp = true;
        break;
    case EvxOption::Version:
        options.fVersion = true;
        break;
    case EvxOption::Verbose:
        options.fVerbose = true;
        break;
    case EvxOption::Quiet:
        options.fQuiet = true;
        break;
    case EvxOption::LibPath:
        options.strLibPath = strValue;
        break;
    case EvxOption::URL:
        options.strURL = strValue;
        break;
    case EvxOption::VRMLProtos:
        options.strVRMLProtos = strValue;
        break;
    case EvxOption::FontPath:
        options.strFontPath = strValue;
        break;
    case EvxOption::Module:
        // Appended, so modules keep their command line order and a repeated name stays in the list
        // twice.
        options.astrModules.push_back(strValue);
        break;
    case EvxOption::Check:
        options.fCheck = true;
        break;
    case EvxOption::Dump:
        options.fDump = true;
        break;
    case EvxOption::Entity:
        options.strEntity = strValue;
        break;
    case EvxOption::Until:
        options.strUntil = strValue;
        break;
    case EvxOption::Call:
        // Only the name is stored here; ParseHostOptions fills in the call's arguments, since
        // Apply does not see the rest of the line.
        options.fCall = true;
        options.strCallName = strValue;
        break;
    case EvxOption::Output:
        options.strOutput = strValue;
        break;
    case EvxOption::Size:
        options.strSize = strValue;
        break;
    case EvxOption::Renderer:
        options.strRenderer = strValue;
        break;
    case EvxOption::Time:
        options.strTime = strValue;
        break;
    case EvxOption::Depth:
        options.strDepth = strValue;
        break;
    case EvxOption::Flags:
        options.strFlags = strValue;
        break;
    case EvxOption::Frames:
        options.strFrames = strValue;
        break;
    }
}

} // namespace

std::string HostOptionsHelp(const std::string& strCommand)
{
    std::string strHelp = "Options:\n";
    for (const SvxOptionSpec& spec : kOptions)
    {
        // An empty command is handled apart, because TakesOption would count it as unknown and
        // accept every row. For "view" this gives nine rows: the five without a command list and
        // the four of kWorldCommands; --size and --frames have no help text here.
        if (spec.pszHelp != nullptr &&
            (strCommand.empty() ? spec.pszCommands == nullptr : TakesOption(spec, strCommand)))
            strHelp += spec.pszHelp;
    }
    return strHelp;
}

// Fills options while it reads, so after a refusal they hold whatever came before the faulty
// argument. They are not reset first: a command already set in them would turn the first plain
// argument into an ordinary one.
std::string ParseHostOptions(const std::vector<std::string>& astrArgs, SvxHostOptions& options)
{
    bool fOptionsEnded = false;
    // Points into kOptions, which lives as long as the program.
    std::vector<const SvxOptionSpec*> apGiven;
    for (size_t i = 0; i < astrArgs.size(); ++i)
    {
        const std::string& strArg = astrArgs[i];
        // A negative number counts as an option here: "-2" is refused as unknown unless it follows
        // "--" or the name given to --call.
        if (fOptionsEnded || strArg.size() < 2 || strArg[0] != '-')
        {
            // "-" alone is an argument (standard input or output).
            if (options.strCommand.empty())
                options.strCommand = strArg;
            else
                options.astrArguments.push_back(strArg);
            continue;
        }
        // Only the first "--" gets here; a later one is an ordinary argument.
        if (strArg == "--")
        {
            fOptionsEnded = true;
            continue;
        }
        // Only long options are split, at the first '=': "--size=640x480" gives "--size" and
        // "640x480", and "--url=a=b" keeps "a=b" as its value. "-o=x" is looked up whole and is
        // unknown. Without '=', npos makes substr take the whole argument.
        const size_t iEquals = strArg.compare(0, 2, "--") == 0 ? strArg.find('=') : std::string::npos;
        const std::string strName = strArg.substr(0, iEquals);
        const SvxOptionSpec* pSpec = nullptr;
        for (const SvxOptionSpec& spec : kOptions)
        {
            if (strName == spec.pszLong || (spec.pszShort != nullptr && strName == spec.pszShort))
            {
                pSpec = &spec;
                break;
            }
        }
        if (pSpec == nullptr)
            return "unknown option '" + strName + "'";
        std::string strValue;
        if (pSpec->fTakesValue)
        {
            // The next argument is taken whatever it looks like, so "--output -" works, and
            // "--output --size" makes "--size" the value.
            if (iEquals != std::string::npos)
                strValue = strArg.substr(iEquals + 1);
            else if (i + 1 < astrArgs.size())
                strValue = astrArgs[++i];
            else
                return "option '" + strName + "' needs a value";
            // Catches "--size=" as well as an empty next argument. An empty string in
            // SvxHostOptions means not given, so it cannot be stored as a value.
            if (strValue.empty())
                return "option '" + strName + "' needs a value";
        }
        else if (iEquals != std::string::npos)
            return "option '" + strName + "' takes no value";
        Apply(pSpec->option, strValue, options);
        apGiven.push_back(pSpec);
        // The call's arguments are everything after its name, "-2" and "--x" included.
        if (pSpec->option == EvxOption::Call)
        {
            // In both forms i now stands at the argument that holds the name. For "hxl --call Add
            // -2 3" that is index 2, so the call gets "-2" and "3"; for "--call=Add" it is index
            // 1. With nothing after the name the range is empty.
            options.astrCallArguments.assign(astrArgs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                             astrArgs.end());
            // The rest belongs to the call, so the command and the other options must come before
            // --call. The check below still runs.
            break;
        }
    }
    // --help describes the command whatever else is given.
    if (options.fHelp)
        return std::string();
    // "--frames 3 render" is read without complaint and refused only here, once the command is
    // known. The message uses the long name: "-o" given to view is reported as "--output".
    for (const SvxOptionSpec* pSpec : apGiven)
    {
        // Without a command there is nothing to check against.
        if (!options.strCommand.empty() && !TakesOption(*pSpec, options.strCommand))
            return options.strCommand + " takes no option '" + pSpec->pszLong + "'";
    }
    return std::string();
}

} // namespace Quillomere
