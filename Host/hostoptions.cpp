// Parsing nivrel's command line against one table of its options.
#include "hostoptions.h"

#include <cstddef>

namespace Quillomere
{

namespace
{

enum class EvxOption
{
    Help,
    Verbose,
    LibPath,
    URL,
    VRMLProtos,
    FontPath,
    ClassPath,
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

struct SvxOptionSpec
{
    const char* pszLong;
    const char* pszShort; // or null
    EvxOption option;
    bool fTakesValue;
};

constexpr SvxOptionSpec kOptions[] = {
    {"--help", "-h", EvxOption::Help, false},
    {"--verbose", "-v", EvxOption::Verbose, false},
    {"--libpath", nullptr, EvxOption::LibPath, true},
    {"--url", nullptr, EvxOption::URL, true},
    {"--vrmlprotos", nullptr, EvxOption::VRMLProtos, true},
    {"--fontpath", nullptr, EvxOption::FontPath, true},
    {"--classpath", nullptr, EvxOption::ClassPath, true},
    {"--module", nullptr, EvxOption::Module, true},
    {"--check", nullptr, EvxOption::Check, false},
    {"--dump", nullptr, EvxOption::Dump, false},
    {"--entity", nullptr, EvxOption::Entity, true},
    {"--until", nullptr, EvxOption::Until, true},
    // Its value is the function's name; the arguments after it are the call's (see ParseHostOptions).
    {"--call", nullptr, EvxOption::Call, true},
    {"--output", "-o", EvxOption::Output, true},
    {"--size", nullptr, EvxOption::Size, true},
    {"--renderer", nullptr, EvxOption::Renderer, true},
    {"--time", nullptr, EvxOption::Time, true},
    {"--depth", nullptr, EvxOption::Depth, true},
    {"--flags", nullptr, EvxOption::Flags, true},
    {"--frames", nullptr, EvxOption::Frames, true},
};

void Apply(EvxOption option, const std::string& strValue, SvxHostOptions& options)
{
    switch (option)
    {
    case EvxOption::Help:
        options.fHelp = true;
        break;
    case EvxOption::Verbose:
        options.fVerbose = true;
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
    case EvxOption::ClassPath:
        options.strClassPath = strValue;
        break;
    case EvxOption::Module:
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

const char* const kHostOptionsHelp =
    "Options:\n"
    "  --libpath DIR      folder of the module libraries (macro \"LibPath\";\n"
    "                     default: the lib folder beside this program's bin)\n"
    "  --url BASE         base for relative URLs (macro \"URL\"; default: the\n"
    "                     current folder as a file: URL)\n"
    "  --vrmlprotos FILE  the built-in VRML prototype world (macro \"VRMLProtos\";\n"
    "                     default: VRMLProtos.qws in the LibPath folder)\n"
    "  --fontpath DIR     TrueType font folder (macro \"FontPath\"; default:\n"
    "                     /usr/share/fonts/truetype/dejavu)\n"
    "  --classpath PATH   class path of the Java binding (macro \"JavaClasspath\";\n"
    "                     default: $CLASSPATH, else share/nivrel/java beside bin)\n"
    "  --module NAME      load the module NAME from the LibPath folder into the\n"
    "                     system world (repeatable)\n"
    "  --check            hxl: compile the files and print their messages\n"
    "  --dump             hxl: print each compiled object's code\n"
    "  --entity NAME      hxl: the entity whose function --call runs\n"
    "  --until SECONDS    hxl: how far program time runs (default: 60)\n"
    "  --call NAME ARG... hxl: run NAME with the arguments (the rest of the line)\n"
    "  -v, --verbose      show the \"-- \" diagnostic lines on standard error\n"
    "  -h, --help         show this help\n";

std::string ParseHostOptions(const std::vector<std::string>& astrArgs, SvxHostOptions& options)
{
    bool fOptionsEnded = false;
    for (size_t i = 0; i < astrArgs.size(); ++i)
    {
        const std::string& strArg = astrArgs[i];
        if (fOptionsEnded || strArg.size() < 2 || strArg[0] != '-')
        {
            // "-" alone is an argument (standard input or output).
            if (options.strCommand.empty())
                options.strCommand = strArg;
            else
                options.astrArguments.push_back(strArg);
            continue;
        }
        if (strArg == "--")
        {
            fOptionsEnded = true;
            continue;
        }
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
            if (iEquals != std::string::npos)
                strValue = strArg.substr(iEquals + 1);
            else if (i + 1 < astrArgs.size())
                strValue = astrArgs[++i];
            else
                return "option '" + strName + "' needs a value";
            if (strValue.empty())
                return "option '" + strName + "' needs a value";
        }
        else if (iEquals != std::string::npos)
            return "option '" + strName + "' takes no value";
        Apply(pSpec->option, strValue, options);
        // The call's arguments are everything after its name, "-2" and "--x" included.
        if (pSpec->option == EvxOption::Call)
        {
            options.astrCallArguments.assign(astrArgs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                             astrArgs.end());
            break;
        }
    }
    return std::string();
}

} // namespace Quillomere
