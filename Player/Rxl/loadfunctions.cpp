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

constexpr int32_t kPictureSlots = 32;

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

// The host path of a data file a program names, through the data root; nothing for a null name, a refused
// path or an engine that gives programs no files.
std::optional<std::string> DataPath(RxlInterpreter& rxl, EAddr addr)
{
    RxlIoContext* io = rxl.Link().Io();
    if (!addr || !io)
        return std::nullopt;
    return io->root.Resolve(std::string(RxlStringAt(rxl, addr)));
}

// A path the program may not use fails as a missing file does.
constexpr int32_t kNoFile = -4;

template <RxlDataFile Kind>
void LoadData(RxlInterpreter& rxl)
{
    const bool remap = Kind == RxlDataFile::Images && rxl.PopAs(kInteger) != 0;
    const EAddr addr = rxl.PopPointer(kString);
    const std::optional<std::string> path = DataPath(rxl, addr);
    int32_t r = addr ? kNoFile : -1;
    if (path && rxl.Running())
        r = rxl.Link().LoadDataFile(Kind, *path, remap);
    rxl.PushTyped(kInteger, r);
}

void LoadPicture(RxlInterpreter& rxl)
{
    const int32_t mode = rxl.PopAs(kInteger);
    int32_t slot = rxl.PopAs(kInteger);
    const EAddr addr = rxl.PopPointer(kString);
    RxlEngineLink& link = rxl.Link();
    if (slot < 1)
    {
        slot = 1;
        while (slot <= kPictureSlots && link.PictureSlotUsed(slot - 1))
            ++slot;
    }
    if (slot > kPictureSlots || !rxl.Running())
        return rxl.PushTyped(kInteger, -1);
    const std::optional<std::string> path = DataPath(rxl, addr);
    const int32_t r = path ? link.LoadPicture(*path, slot - 1, mode) : -1;
    rxl.PushTyped(kInteger, r == 0 ? slot : r);
}

void Display(RxlInterpreter& rxl)
{
    const bool keep = rxl.PopAs(kInteger) != 0;
    const EAddr addr = rxl.PopPointer(kString);
    int32_t r = -1;
    if (addr && rxl.Running())
    {
        const std::optional<std::string> path = DataPath(rxl, addr);
        r = path ? rxl.Link().DisplayPicture(*path, keep) : -3;
    }
    rxl.PushTyped(kInteger, r);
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
    rxl.SetHandler(512, &LoadData<RxlDataFile::Images>);
    rxl.SetHandler(513, &LoadData<RxlDataFile::Messages>);
    rxl.SetHandler(514, &LoadData<RxlDataFile::Palette>);
    rxl.SetHandler(515, &LoadPicture);
    rxl.SetHandler(516, &LoadData<RxlDataFile::Resources>);
    rxl.SetHandler(517, &LoadData<RxlDataFile::Sounds>);
    rxl.SetHandler(518, &LoadData<RxlDataFile::Font>);
    rxl.SetHandler(519, &Display);
    rxl.SetHandler(284, &User<0>);
    rxl.SetHandler(285, &User<1>);
    rxl.SetHandler(287, &User<2>);
}

} // namespace Quillomere
