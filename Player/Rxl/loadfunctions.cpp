// RXL's loading functions.
#include "Rxl/loadfunctions.h"

#include "Engine/files.h"
#include "Rxl/interpreter.h"
#include "Rxl/iocontext.h"
#include "Rxl/stringfunctions.h"

#include <sys/stat.h>

#include <optional>
#include <string>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;

// The host path of the world a program names, or nothing. A bare name is a world beside the running one, in
// the folder that holds the running world's folder; any other name goes through the data root like every
// path a program names.
std::optional<std::string> WorldPath(RxlIoContext& io, const std::string& name)
{
    if (name.find_first_of("\\/:") == std::string::npos)
    {
        if (name.empty() || name == "." || name == "..")
            return std::nullopt;
        const std::string path = SplitBlockPath(io.root.WorldFolder()) + "/" + name;
        return io.root.match ? io.root.match(path) : path;
    }
    return io.root.Resolve(name);
}

void LoadWorld(RxlInterpreter& rxl)
{
    const EAddr addr = rxl.PopPointer(kString);
    if (!addr || !rxl.Running())
        return;
    RxlIoContext* io = rxl.Link().Io();
    if (!io)
        return;
    const std::optional<std::string> path = WorldPath(*io, std::string(RxlStringAt(rxl, addr)));
    if (!path)
        return;
    {
        // The world must be there to read before the running one is given up.
        RxlDiskAccess access(*io);
        struct stat st
        {
        };
        if (stat(path->c_str(), &st) != 0)
            return;
    }
    rxl.Link().OpenWorldAt(*path);
    // Nothing more of this frame's programs may run on the old world.
    rxl.Fail(RxlStatus::kWorldReplaced);
    rxl.Machine().resumePoint = kNullAddr;
}

template <int Which>
void User(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, rxl.Link().Users()[Which]);
}

} // namespace

void RegisterRxlLoadFunctions(RxlInterpreter& rxl)
{
    rxl.SetHandler(688, &LoadWorld);
    rxl.SetHandler(284, &User<0>);
    rxl.SetHandler(285, &User<1>);
    rxl.SetHandler(287, &User<2>);
}

} // namespace Quillomere
