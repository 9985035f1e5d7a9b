// RXL's file functions.
#include "Rxl/filefunctions.h"

#include "Engine/shellservices.h"
#include "Rxl/interpreter.h"
#include "Rxl/iocontext.h"
#include "Rxl/stringfunctions.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;

// The slot argument's slot when it holds a stream and no error is set; else null.
RxlFileSlot* Slot(RxlInterpreter& rxl, RxlIoContext* io, int32_t n)
{
    // The number comes straight from the program, so the range is tested before it becomes an
    // index. PopAs hands back the raw payload after a type mismatch, and the Running test keeps
    // such a number from choosing a slot. Callers therefore need one null test for a missing
    // context, a failed run, a bad number and a free slot.
    if (!io || !rxl.Running() || n < 0 || n >= RxlIoContext::kFileSlots)
        return nullptr;
    RxlFileSlot& slot = io->slots[static_cast<size_t>(n)];
    return slot.InUse() ? &slot : nullptr;
}

// The text of a string argument; false for a null string.
bool Text(RxlInterpreter& rxl, EAddr addr, std::string& text)
{
    if (!addr)
        return false;
    text = RxlStringAt(rxl, addr);
    return true;
}

void Result(RxlInterpreter& rxl, int32_t value)
{
    rxl.PushTyped(kInteger, value);
}

// The open modes of the C library alone: r, w or a, then b, t, + or x. Other letters could make the run-time
// library do more than open a file.
bool LocalMode(const std::string& mode)
{
    // The empty mode has to be refused first, because mode[0] and begin() + 1 below need at least
    // one character. "rb+" passes; "rbc" fails on its last letter.
    if (mode.empty() || std::string_view("rwa").find(mode[0]) == std::string_view::npos)
        return false;
    return std::all_of(mode.begin() + 1, mode.end(),
                       [](char c) { return std::string_view("bt+x").find(c) != std::string_view::npos; });
}

// Arguments come off the stack last first, so the mode is popped before the path. Both are popped
// before anything is tested, which leaves the same stack depth on failure as on success. The
// result is the slot number, or -1.
void Open(RxlInterpreter& rxl)
{
    std::string path, mode;
    const bool haveMode = Text(rxl, rxl.PopPointer(kString), mode);
    const bool havePath = Text(rxl, rxl.PopPointer(kString), path);
    RxlIoContext* io = rxl.Link().Io();
    if (!io || !haveMode || !havePath || !rxl.Running())
        return Result(rxl, -1);
    // The search starts at slot 0, so the lowest free slot is taken: with 0 and 1 in use and 2
    // free, the program receives 2.
    const auto free =
        std::find_if(io->slots.begin(), io->slots.end(), [](const RxlFileSlot& s) { return !s.InUse(); });
    if (free == io->slots.end())
        return Result(rxl, -1);
    const int32_t n = static_cast<int32_t>(free - io->slots.begin());
    RxlDiskAccess access(*io);
    // A u anywhere in the mode, as in "ru", picks the shell's stream, and the path goes to the
    // shell as written. The data root and LocalMode belong to the local branch below. Without a
    // shell the handle is -1 and the open fails.
    if (mode.find_first_of("uU") != std::string::npos)
    {
        const int32_t handle = io->shell ? io->shell->UrlStreamOpen(path, mode) : -1;
        if (handle < 0)
            return Result(rxl, -1);
        free->url = handle;
        return Result(rxl, n);
    }
    // fopen gets the resolved host path, not the program's own text; a path that the root does not
    // resolve ends here with -1.
    const std::optional<std::string> host = io->root.Resolve(path);
    if (!host || !LocalMode(mode))
        return Result(rxl, -1);
    free->file = std::fopen(host->c_str(), mode.c_str());
    Result(rxl, free->file ? n : -1);
}

// A local stream is gone after its close whatever the close answered, so its slot is freed then; a URL
// slot stays in use while the shell reports a failed close, so that a second fclose tries again.
void Close(RxlInterpreter& rxl)
{
    RxlIoContext* io = rxl.Link().Io();
    // The number is popped as an argument of the call, so it leaves the stack even when there is
    // no I/O context.
    RxlFileSlot* slot = Slot(rxl, io, rxl.PopAs(kInteger));
    if (!slot)
        return Result(rxl, -1);
    RxlDiskAccess access(*io);
    int32_t r = 0;
    // A used slot without a file is a URL slot. With no shell to ask, its close counts as 0 and
    // the slot is freed.
    if (slot->file)
    {
        r = std::fclose(slot->file);
        *slot = RxlFileSlot{};
    }
    else if (r = io->shell ? io->shell->UrlStreamClose(slot->url) : 0; r == 0)
        *slot = RxlFileSlot{};
    Result(rxl, r);
}

// fread and fwrite: size and count as unsigned 16-bit values, the transfer cut to whole items inside the
// buffer's storage.
template <bool Write>
void Transfer(RxlInterpreter& rxl)
{
    // The pops run backwards through fread's argument order: stream, count, size, buffer. The
    // 16-bit casts wrap, so -1 becomes 65535 and 65537 becomes 1.
    const int32_t n = rxl.PopAs(kInteger);
    const uint32_t count = static_cast<uint16_t>(rxl.PopAs(kInteger));
    const uint32_t size = static_cast<uint16_t>(rxl.PopAs(kInteger));
    const RxlValue buffer = rxl.Pop();
    // A zero payload is let through whatever its type and is answered with -1 below. Any other
    // value must carry an address type, or a plain number would be used as an address. The failure
    // also makes Slot return null, so no transfer follows.
    if (buffer.payload != 0 && !IsAddress(buffer.type))
        rxl.Fail(RxlStatus::kTypeMismatch);
    RxlIoContext* io = rxl.Link().Io();
    RxlFileSlot* slot = Slot(rxl, io, n);
    const EAddr addr = static_cast<EAddr>(buffer.payload);
    // Writing needs a local file; a URL slot can be read but not written.
    if (!slot || !addr || (Write && !slot->file))
        return Result(rxl, -1);
    const uint32_t room = RxlStringRoom(rxl, addr);
    // With room for 10 bytes, size 4 and count 5, 10 / 4 leaves 2 items, or 8 bytes. Size 0 is
    // caught before the division and gives no items. Since items * size cannot exceed room, the
    // product below cannot overflow.
    const uint32_t items = size ? std::min(count, room / size) : 0;
    uint8_t* p = items ? rxl.DataBytes(addr, items * size) : nullptr;
    RxlDiskAccess access(*io);
    // Nothing to transfer is answered with 0 and the stream is left untouched, unlike the -1 for a
    // bad slot or a null buffer.
    if (!p)
        return Result(rxl, 0);
    int32_t done = 0;
    if (Write)
        done = static_cast<int32_t>(std::fwrite(p, size, items, slot->file));
    else if (slot->file)
        done = static_cast<int32_t>(std::fread(p, size, items, slot->file));
    else
        done = io->shell ? io->shell->UrlStreamRead(p, size, items, slot->url) : -1;
    Result(rxl, done);
}

// Takes whence from the top of the stack, then the offset, then the slot. The result is fseek's
// own, 0 on success. URL slots are refused.
void Seek(RxlInterpreter& rxl)
{
    const int32_t whence = rxl.PopAs(kInteger);
    const int32_t offset = rxl.PopAs(kInteger);
    RxlIoContext* io = rxl.Link().Io();
    RxlFileSlot* slot = Slot(rxl, io, rxl.PopAs(kInteger));
    if (!slot || !slot->file || whence < 0 || whence > 2)
        return Result(rxl, -1);
    RxlDiskAccess access(*io, false);
    // Maps the language's 0, 1 and 2 to the C library's constants; the range test on whence above
    // guards this index.
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    Result(rxl, std::fseek(slot->file, offset, kWhence[whence]));
}

void Tell(RxlInterpreter& rxl)
{
    RxlIoContext* io = rxl.Link().Io();
    RxlFileSlot* slot = Slot(rxl, io, rxl.PopAs(kInteger));
    if (!slot || !slot->file)
        return Result(rxl, -1);
    RxlDiskAccess access(*io);
    // Clamping comes before the narrowing cast. Where long has 64 bits, a position of 3000000000
    // is given as 2147483647 instead of wrapping to a negative number, and ftell's failure value
    // of -1 passes unchanged.
    Result(rxl, static_cast<int32_t>(std::clamp<long>(std::ftell(slot->file), -1, INT32_MAX)));
}

void PutCharacter(RxlInterpreter& rxl)
{
    RxlIoContext* io = rxl.Link().Io();
    const int32_t n = rxl.PopAs(kInteger);
    const int32_t c = rxl.PopAs(kInteger);
    RxlFileSlot* slot = Slot(rxl, io, n);
    if (!slot || !slot->file)
        return Result(rxl, -1);
    RxlDiskAccess access(*io);
    // fputc writes the value as an unsigned char and returns what it wrote, so 321 writes and
    // returns 65.
    Result(rxl, std::fputc(c, slot->file));
}

void GetCharacter(RxlInterpreter& rxl)
{
    RxlIoContext* io = rxl.Link().Io();
    RxlFileSlot* slot = Slot(rxl, io, rxl.PopAs(kInteger));
    if (!slot)
        return Result(rxl, -1);
    RxlDiskAccess access(*io);
    // fgetc gives bytes as 0 to 255 and the end of the file as the negative EOF, so a byte of 255
    // is not mistaken for the end.
    if (slot->file)
        return Result(rxl, std::fgetc(slot->file));
    Result(rxl, io->shell ? io->shell->UrlStreamGetc(slot->url) : -1);
}

void PutText(RxlInterpreter& rxl)
{
    RxlIoContext* io = rxl.Link().Io();
    const int32_t n = rxl.PopAs(kInteger);
    std::string text;
    const bool have = Text(rxl, rxl.PopPointer(kString), text);
    RxlFileSlot* slot = Slot(rxl, io, n);
    if (!slot || !slot->file || !have)
        return Result(rxl, -1);
    RxlDiskAccess access(*io);
    // fputs adds no line end, and it stops at the first zero byte of the text.
    Result(rxl, std::fputs(text.c_str(), slot->file));
}

// The chosen name lives in a buffer of the language's own that stays until the next request.
void SelectFile(RxlInterpreter& rxl)
{
    // The strings are popped as prompt, name and pattern, the reverse of the order in which the
    // callback takes them.
    std::string prompt, name, pattern;
    const bool havePrompt = Text(rxl, rxl.PopPointer(kString), prompt);
    const bool haveName = Text(rxl, rxl.PopPointer(kString), name);
    const bool havePattern = Text(rxl, rxl.PopPointer(kString), pattern);
    RxlIoContext* io = rxl.Link().Io();
    std::optional<std::string> chosen;
    // The chooser is asked only when all three strings are there and the run has not failed;
    // otherwise the program gets a null address, as it does when nothing is chosen.
    if (io && io->selectFileName && havePrompt && haveName && havePattern && rxl.Running())
        chosen = io->selectFileName(pattern, name, prompt, 0xFFFFFFFFu);
    if (!chosen)
        return rxl.PushPointer(0x60, kNullAddr);
    // The block is allocated at the first choice and its address kept in the I/O context, so later
    // choices reuse it.
    if (!io->nameBuffer)
        io->nameBuffer = EngineAlloc(rxl.Arena(), RxlIoContext::kNameBytes);
    uint8_t* p = io->nameBuffer ? rxl.Arena().Span(io->nameBuffer, RxlIoContext::kNameBytes) : nullptr;
    if (!p)
        return rxl.PushPointer(0x60, kNullAddr);
    // One byte is held back for the closing zero, so a name that is too long is cut to kNameBytes
    // - 1 characters.
    const size_t cb = std::min<size_t>(chosen->size(), RxlIoContext::kNameBytes - 1);
    std::copy_n(chosen->begin(), cb, p);
    p[cb] = 0;
    rxl.PushPointer(kString, io->nameBuffer);
}

void Remove(RxlInterpreter& rxl)
{
    std::string path;
    const bool have = Text(rxl, rxl.PopPointer(kString), path);
    RxlIoContext* io = rxl.Link().Io();
    if (!io || !have || !rxl.Running())
        return Result(rxl, -1);
    const std::optional<std::string> host = io->root.Resolve(path);
    if (!host)
        return Result(rxl, -1);
    RxlDiskAccess access(*io);
    // The C library's answer is passed on: 0 when the file is gone, another value on failure.
    Result(rxl, std::remove(host->c_str()));
}

void Rename(RxlInterpreter& rxl)
{
    std::string from, to;
    // The new name is on top of the stack, so it is popped before the old one.
    const bool haveTo = Text(rxl, rxl.PopPointer(kString), to);
    const bool haveFrom = Text(rxl, rxl.PopPointer(kString), from);
    RxlIoContext* io = rxl.Link().Io();
    if (!io || !haveTo || !haveFrom || !rxl.Running())
        return Result(rxl, -1);
    // Both names are resolved before the disk is touched, so neither end of the rename can lie
    // outside what the root resolves.
    const std::optional<std::string> hostFrom = io->root.Resolve(from);
    const std::optional<std::string> hostTo = io->root.Resolve(to);
    if (!hostFrom || !hostTo)
        return Result(rxl, -1);
    RxlDiskAccess access(*io);
    Result(rxl, std::rename(hostFrom->c_str(), hostTo->c_str()));
}

} // namespace

void RegisterRxlFileFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    // Opcodes 386 and 387 share one template, whose flag picks reading or writing.
    static constexpr Entry kEntries[] = {
        {384, &Open},    {385, &Close},      {386, &Transfer<false>}, {387, &Transfer<true>},
        {388, &Seek},    {389, &Tell},       {390, &PutCharacter},    {391, &GetCharacter},
        {392, &PutText}, {393, &SelectFile}, {394, &Remove},          {395, &Rename},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
