// Tests of the host's pure parts: the command line, the macro values it sets, which local file a URL names
// and why a file cannot be read.
#include "HostKit/bootstrap.h"
#include "HostKit/filefetch.h"
#include "HostKit/hostoptions.h"

#include "Core/io/url.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Quillomere
{
namespace
{

// Without pstrError a parse error fails the calling test, though the options are still returned. A
// case that expects an error passes a string, and then nothing is checked here: the caller has to
// compare the text itself.
SvxHostOptions Parse(const std::vector<std::string>& astrArgs, std::string* pstrError = nullptr)
{
    SvxHostOptions options;
    const std::string strError = ParseHostOptions(astrArgs, options);
    if (pstrError != nullptr)
        *pstrError = strError;
    else
        EXPECT_EQ(strError, "") << "parsing " << astrArgs.size() << " arguments";
    return options;
}

TEST(HostOptions, OptionsMayComeBeforeOrAfterTheCommand)
{
    // Covers both ways of giving a value, as the next argument and after an equals sign. The
    // repeated --module adds to the list in order instead of replacing m1, and "registry" is still
    // found as the command although an option and its value stand before it.
    const SvxHostOptions a =
        Parse({"--libpath", "/l", "registry", "-v", "--module", "m1", "--module=m2", "--url=u"});
    EXPECT_EQ(a.strCommand, "registry");
    EXPECT_EQ(a.strLibPath, "/l");
    EXPECT_EQ(a.strURL, "u");
    EXPECT_TRUE(a.fVerbose);
    EXPECT_FALSE(a.fHelp);
    EXPECT_EQ(a.astrModules, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_TRUE(a.astrArguments.empty());

    // A lone "-" counts as an ordinary argument. The "--" ends the options and is itself dropped,
    // so "--not-an-option" comes through as a third argument instead of failing as an unknown
    // option.
    const SvxHostOptions b = Parse({"convert", "in.qws", "-", "--", "--not-an-option"});
    EXPECT_EQ(b.strCommand, "convert");
    EXPECT_EQ(b.astrArguments, (std::vector<std::string>{"in.qws", "-", "--not-an-option"}));

    // Help can be asked for with or without a command. Parse also checks here that "-h" on its own
    // is no error.
    EXPECT_TRUE(Parse({"registry", "--help"}).fHelp);
    EXPECT_TRUE(Parse({"-h"}).fHelp);
}

// Whatever follows the name given to --call belongs to the called function, even when it looks
// like an option. Without this rule the negative number in "add -2 3" would be taken for an
// unknown option.
TEST(HostOptions, CallTakesTheRestOfTheLineAsItsArguments)
{
    const struct
    {
        std::vector<std::string> astrArgs;
        std::vector<std::string> astrFiles;
        const char* pszName;
        std::vector<std::string> astrCallArguments;
    } aCases[] = {
        {{"hxl", "a.hxl", "--call", "add", "-2", "3"}, {"a.hxl"}, "add", {"-2", "3"}},
        {{"hxl", "--dump", "a.hxl", "b.hxl", "--call=f", "--check", "-v"},
         {"a.hxl", "b.hxl"},
         "f",
         {"--check", "-v"}},
        {{"hxl", "a.hxl", "--call", "main"}, {"a.hxl"}, "main", {}},
    };
    for (const auto& c : aCases)
    {
        const SvxHostOptions options = Parse(c.astrArgs);
        EXPECT_EQ(options.astrArguments, c.astrFiles);
        EXPECT_TRUE(options.fCall);
        EXPECT_EQ(options.strCallName, c.pszName);
        EXPECT_EQ(options.astrCallArguments, c.astrCallArguments);
        // In the second case --check and -v stand after --call=f, so they have to turn up among
        // the call's arguments and leave the host's own flags unset.
        EXPECT_FALSE(options.fCheck);
        EXPECT_FALSE(options.fVerbose);
    }
    // The same command without --call: its options are read as usual, and --until keeps its value
    // as text, "2.5", not as a number.
    const SvxHostOptions other = Parse({"hxl", "--entity", "e", "--until=2.5", "--dump", "x.hxl"});
    EXPECT_EQ(other.strEntity, "e");
    EXPECT_EQ(other.strUntil, "2.5");
    EXPECT_TRUE(other.fDump);
    EXPECT_FALSE(other.fCall);
    std::string strError;
    // Here --call is the last word, so no name is left for it. Passing strError keeps Parse from
    // failing the test.
    Parse({"hxl", "a.hxl", "--call"}, &strError);
    EXPECT_EQ(strError, "option '--call' needs a value");
}

// The reason names the option without the value joined to it: "--module=" is reported as
// '--module' and "--verbose=yes" as '--verbose'. An empty value after the equals sign counts as a
// missing one.
TEST(HostOptions, ABadCommandLineIsOneClearReason)
{
    const struct
    {
        std::vector<std::string> astrArgs;
        const char* pszError;
    } aCases[] = {
        {{"registry", "--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"registry", "--libpath"}, "option '--libpath' needs a value"},
        {{"registry", "--module="}, "option '--module' needs a value"},
        {{"registry", "--verbose=yes"}, "option '--verbose' takes no value"},
    };
    for (const auto& c : aCases)
    {
        std::string strError;
        Parse(c.astrArgs, &strError);
        EXPECT_EQ(strError, c.pszError);
    }
}

// HostMacros takes the options, the program's folder and the working folder, so made-up folders
// will do. CLASSPATH is removed first so that the caller's environment cannot change the expected
// JavaClasspath.
TEST(HostMacros, DefaultsLieBesideTheProgramAndGivenValuesAreMadeAbsolute)
{
    ::unsetenv("CLASSPATH");
    // The pairs become a map so that their order does not matter. Comparing the whole map of
    // defaults still catches a macro that is missing or added.
    const auto toMap = [](const std::vector<std::pair<std::string, std::string>>& a)
    { return std::map<std::string, std::string>(a.begin(), a.end()); };
    const auto defaults = toMap(HostMacros(SvxHostOptions(), "/opt/nivrel/bin", "/home/u/work"));
    EXPECT_EQ(defaults, (std::map<std::string, std::string>{
                            {"LibPath", "/opt/nivrel/lib"},
                            {"URL", "file:///home/u/work/"},
                            {"VRMLProtos", "/opt/nivrel/lib/VRMLProtos.qwb"},
                            {"FontPath", "/usr/share/fonts/truetype/dejavu"},
                            {"JavaClasspath", "/opt/nivrel/share/nivrel/java"},
                        }));

    // Relative paths are joined to the working folder and tidied: "mods/" becomes
    // /home/u/work/mods without its final slash, and "../p.wrl" climbs to /home/u/p.wrl. The URL
    // and the class path list pass through unchanged, the relative jar names included.
    SvxHostOptions given;
    given.strLibPath = "mods/";
    given.strURL = "http://example.org/worlds/";
    given.strFontPath = "/fonts";
    given.strVRMLProtos = "../p.wrl";
    given.strClassPath = "a.jar:b.jar";
    const auto set = toMap(HostMacros(given, "/opt/nivrel/bin", "/home/u/work"));
    EXPECT_EQ(set.at("LibPath"), "/home/u/work/mods");
    EXPECT_EQ(set.at("URL"), "http://example.org/worlds/");
    EXPECT_EQ(set.at("FontPath"), "/fonts");
    EXPECT_EQ(set.at("VRMLProtos"), "/home/u/p.wrl");
    EXPECT_EQ(set.at("JavaClasspath"), "a.jar:b.jar");

    // The root folder already ends in a slash, so the slash added to a working folder must not be
    // doubled here.
    EXPECT_EQ(toMap(HostMacros(SvxHostOptions(), "/bin", "/")).at("URL"), "file:///");
    // The prototype world lies beside the modules, wherever they are.
    SvxHostOptions modules;
    modules.strLibPath = "/srv/mods";
    EXPECT_EQ(toMap(HostMacros(modules, "/opt/nivrel/bin", "/")).at("VRMLProtos"),
              "/srv/mods/VRMLProtos.qwb");
}

// The query and the fragment are cut off and %20 is decoded. An incomplete escape (%2), one that
// is not hexadecimal (%zz) and an encoded null byte all give an empty path; a decoded null would
// otherwise end the name early in a system call, leaving "/srv/nul".
TEST(HostFetch, LocalPathsAndFileURLsAreReadInPlace)
{
    const struct
    {
        const char* pszURL;
        const char* pszPath; // empty: not a local file
    } aCases[] = {
        {"/srv/worlds/a.qws", "/srv/worlds/a.qws"},
        {"worlds/a.qws", "worlds/a.qws"},
        {"file:///srv/worlds/a.qws", "/srv/worlds/a.qws"},
        {"FILE:///srv/a.qws", "/srv/a.qws"},
        {"file://localhost/srv/a.qws", "/srv/a.qws"},
        {"file:/srv/a.qws", "/srv/a.qws"},
        {"file:///srv/my%20world.qws", "/srv/my world.qws"},
        {"file:///srv/a.qws#Viewpoint", "/srv/a.qws"},
        {"file:///srv/a.qws?x=1", "/srv/a.qws"},
        {"file://otherhost/srv/a.qws", ""},
        {"file://localhost", ""},
        {"file:relative.qws", ""},
        {"file:///srv/bad%2", ""},
        {"file:///srv/bad%zz", ""},
        {"file:///srv/nul%00.qws", ""},
        {"http://example.org/a.qws", ""},
        {"https://example.org/a.qws", ""},
        {"C:\\worlds\\a.qws", ""},
        {"", ""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CvxURL(CvxString::FromUTF8(c.pszURL)).strLocalPath().UTF8(), c.pszPath) << c.pszURL;
}

TEST(HostFetch, OnlyReadableRegularFilesAreDelivered)
{
    // An empty text means readable. One of the two files is enough, since a system may lack
    // either.
    EXPECT_TRUE(ReadableFileProblem("/proc/self/exe").empty() ||
                ReadableFileProblem("/etc/hostname").empty());
    const struct
    {
        const char* pszPath;
        const char* pszProblem;
    } aCases[] = {
        {"/", "Is a directory"},
        {"/nonexistent/nivrel/file", "No such file or directory"},
        {"", "No such file or directory"},
        {"/dev/null", "not a regular file"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(ReadableFileProblem(c.pszPath), c.pszProblem) << c.pszPath;
    // A file its owner may not read (the superuser reads anything).
    char szPrivate[] = "/tmp/host-unreadable-XXXXXX";
    // mkstemp writes the chosen name over the XXXXXX, which is why szPrivate is a writable array
    // and not a pointer to a literal.
    const int fd = ::mkstemp(szPrivate);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ::chmod(szPrivate, 0);
    // Mode 0 denies even the owner, but not the superuser, so the expected answer depends on who
    // runs the test.
    EXPECT_EQ(ReadableFileProblem(szPrivate), ::geteuid() == 0 ? "" : "Permission denied");
    ::unlink(szPrivate);
}

TEST(HostText, ExceptionTextBecomesOneLine)
{
    // The pair "\r\n" turns into a single space, not two.
    EXPECT_EQ(OneLine("Failed to load module \"X\"\r\nfrom \"/l/x.so\""),
              "Failed to load module \"X\" from \"/l/x.so\"");
}

} // namespace
} // namespace Quillomere
