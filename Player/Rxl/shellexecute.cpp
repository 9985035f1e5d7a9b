// RXL's shell execute.
#include "Rxl/shellexecute.h"

#include "Rxl/interpreter.h"
#include "Rxl/stringfunctions.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

// Lets an RXL program open, print or explore a file through the desktop, subject to path
// confinement, a setting and the user's consent. ShellExecute pops and checks the request,
// resolves its paths and asks the user, then hands it to the host's own function if there is one,
// or else to RxlSpawnShellExecute. Either returns a shell-style number, which ResultOf turns into
// the program's result. The child process inherits the environment declared here.
extern char** environ;

namespace Quillomere
{

namespace
{

using namespace RxlTypes;

// The shell's error values.
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kPathNotFound = 3;
constexpr int32_t kAccessDenied = 5;
constexpr int32_t kNoAssociation = 31;
// Any value above 32 counts as success in ResultOf.
constexpr int32_t kDone = 33;

// Success becomes 0 and known errors get their own negative numbers, such as 2 to -5 and 31 to
// -15. Everything else, including 0, gives -4. The codes -2 and -3 are pushed directly by
// ShellExecute for bad arguments.
int32_t ResultOf(int32_t instance)
{
    if (instance > 32)
        return 0;
    struct Entry
    {
        int32_t value;
        int32_t result;
    };
    static constexpr Entry kErrors[] = {{2, -5},   {3, -6},   {11, -7},  {5, -8},   {27, -9}, {30, -10},
                                        {29, -11}, {28, -12}, {32, -13}, {31, -15}, {8, -16}, {26, -18}};
    for (const Entry& e : kErrors)
        if (e.value == instance)
            return e.result;
    return -4;
}

std::string Find(const std::string& program, const std::string& searchPath)
{
    size_t start = 0;
    // The test includes the end of the string, so an empty last element is still tried. An empty
    // element means the current folder: "/usr/bin::/bin" looks in /usr/bin, then ".", then /bin.
    while (start <= searchPath.size())
    {
        const size_t end = std::min(searchPath.find(':', start), searchPath.size());
        const std::string folder = searchPath.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

bool Exists(const std::string& path, bool folder)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && (!folder || S_ISDIR(st.st_mode));
}

// Tells a null string from an empty one: both give empty text, but only the null one clears
// present.
std::string TextArgument(RxlInterpreter& rxl, bool& present)
{
    const EAddr addr = rxl.PopPointer(kString);
    present = addr != 0;
    return present ? std::string(RxlStringAt(rxl, addr)) : std::string();
}

void ShellExecute(RxlInterpreter& rxl)
{
    RxlShellRequest request;
    bool haveDirectory = false, haveParameters = false, haveFile = false;
    // The arguments come off in reverse order, and all five are popped before the running test so
    // that each outcome leaves the same stack behind.
    request.show = rxl.PopAs(kInteger);
    request.directory = TextArgument(rxl, haveDirectory);
    request.parameters = TextArgument(rxl, haveParameters);
    request.file = TextArgument(rxl, haveFile);
    request.operation = rxl.PopAs(kInteger);
    if (!rxl.Running())
        return;
    // This range also keeps the index into kVerbs below within its three entries.
    if (request.operation < 0 || request.operation > 2)
        return rxl.PushTyped(kInteger, -2);
    if (request.show < 0 || request.show > 10)
        return rxl.PushTyped(kInteger, -3);
    RxlIoContext* io = rxl.Link().Io();
    if (!io || !haveFile)
        return rxl.PushTyped(kInteger, ResultOf(kFileNotFound));
    // The world names what is opened, so it is confined like every other path; a refused path is access
    // denied, as is a start the settings or the user do not allow.
    const std::optional<std::string> file = io->root.Resolve(request.file, true);
    // A null or empty directory means none was asked for; only a named one that fails to resolve
    // is refused.
    std::optional<std::string> directory;
    if (haveDirectory && !request.directory.empty())
        directory = io->root.Resolve(request.directory, true);
    if (!file || (haveDirectory && !request.directory.empty() && !directory))
        return rxl.PushTyped(kInteger, ResultOf(kAccessDenied));
    // The resolved paths replace the program's text, so the user is asked about the same file that
    // is then opened.
    request.file = *file;
    request.directory = directory.value_or(std::string());
    static constexpr const char* kVerbs[] = {"open", "print", "explore"};
    const std::string question = std::string("A program of this world asks to ") + kVerbs[request.operation] +
                                 " \"" + request.file + "\". Allow it?";
    // The order matters: the user is not asked when the setting forbids the start, and a host
    // without a confirm function counts as a refusal.
    if (!io->shellExecuteAllowed || !io->confirm || !io->confirm(question))
        return rxl.PushTyped(kInteger, ResultOf(kAccessDenied));
    const char* path = std::getenv("PATH");
    const int32_t instance = io->shellExecute ? io->shellExecute(request)
                                              : RxlSpawnShellExecute(request, path ? path : "/usr/bin:/bin");
    rxl.PushTyped(kInteger, ResultOf(instance));
}

} // namespace

// Blocks until the helper program ends, because its exit status supplies the result.
int32_t RxlSpawnShellExecute(const RxlShellRequest& request, const std::string& searchPath)
{
    if (!request.directory.empty() && !Exists(request.directory, true))
        return kPathNotFound;
    if (!Exists(request.file, false))
        return kFileNotFound;
    // Printing goes to lp; open and explore both use xdg-open. A missing lp returns 0, which the
    // program sees as -4, while a missing xdg-open returns 31, seen as -15.
    const std::string program = Find(request.operation == 1 ? "lp" : "xdg-open", searchPath);
    if (program.empty())
        return request.operation == 1 ? 0 : kNoAssociation;
    // One argument, the path, and never a command line: nothing in the name can become a command.
    std::vector<std::string> args{program};
    // Ends lp's options, so a file name beginning with a dash is still taken as a file.
    if (request.operation == 1)
        args.emplace_back("--");
    args.push_back(request.file);
    // These pointers refer to the strings in args, which must stay unchanged until the spawn. The
    // list needs its closing null.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder is changed in the child only; the player's own working directory stays as it was.
    if (!request.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly, so errno is not consulted.
    if (spawned != 0)
        return spawned == ENOMEM ? 8 : kAccessDenied;
    int status = 0;
    // A signal can interrupt the wait, which is then repeated; waiting also reaps the child.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A helper ended by a signal has no exit code and counts as a general failure.
    if (!WIFEXITED(status))
        return 0;
    switch (WEXITSTATUS(status))
    {
    case 0:
        return kDone;
    case 2:
        return kFileNotFound;
    case 3: // no program to open it with
    case 4:
        return kNoAssociation;
    default:
        return 0;
    }
}

void RegisterRxlShellExecute(RxlInterpreter& rxl)
{
    rxl.SetHandler(720, &ShellExecute);
}

} // namespace Quillomere
