// The default world of program text, and the walk over a procedure library's headers.
#include "Rxl/sourceworld.h"

#include "Engine/bytes.h"
#include "Rxl/bytecode.h"

#include <cstring>

namespace Quillomere
{

// Supplies the answers of a world that has no objects, and looks up procedures in a library's byte
// code. Both lookups run the same walk over the linked headers and differ only in what they
// compare; a match is copied into an info value, so the result keeps no pointer into the library.
// A lookup that finds nothing returns the default info.
int32_t RxlSourceWorld::FindObject(std::string_view) const
{
    return -1;
}

std::string RxlSourceWorld::ObjectName(uint16_t) const
{
    return {};
}

std::span<const uint8_t> RxlSourceWorld::VariableNames(uint16_t) const
{
    return {};
}

std::span<const uint8_t> RxlSourceWorld::Program(uint16_t) const
{
    return {};
}

std::string RxlSourceWorld::SystemMessage(int id) const
{
    switch (id)
    {
    case RxlSystemMessage::kNoName:
        return "noname";
    case RxlSystemMessage::kCannotShow:
        return "This program holds code that cannot be shown as text.";
    case RxlSystemMessage::kNoProcedure:
        return "noproc";
    }
    // An id without a built-in text gives an empty string.
    return {};
}

const RxlSourceWorld& RxlEmptySourceWorld() noexcept
{
    // Built on the first call and kept until the program ends, so the returned reference can be
    // stored.
    static const RxlSourceWorld world;
    return world;
}

namespace
{

// Calls f(number, header offset) for each procedure header; stops when f returns true.
template <typename F>
void WalkProcedures(std::span<const uint8_t> library, F&& f)
{
    uint32_t at = 0;
    // Either instruction may be absent, but when both are there the defvar must come first. A
    // length of 0 gives no place to go on from, so the walk ends without visiting a header.
    for (uint8_t op : {RxlOp::kDefVar, RxlOp::kInit})
        if (at < library.size() && library[at] == op)
        {
            const uint32_t cb = RxlInstructionLength(library, at);
            if (cb == 0)
                return;
            at += cb;
        }
    // Each header links to the next; a link that does not move forward ends the walk, so it is bounded.
    for (int32_t number = 0; at + kRxlProcHeaderBytes <= library.size() && library[at] == RxlOp::kProc;
         ++number)
    {
        if (f(number, at))
            return;
        // The link counts from the byte after itself, at + 3: a header at 20 with link 50 leads to
        // 73. Even a link of 0 moves 3 bytes on.
        at += LoadU16(&library[at + 1]) + 3u;
    }
}

RxlProcedureInfo InfoAt(std::span<const uint8_t> library, int32_t number, uint32_t at)
{
    RxlProcedureInfo info;
    info.number = number;
    info.arity = library[at + 11];
    const char* name = reinterpret_cast<const char*>(&library[at + 3]);
    // The name fills 8 bytes and has no terminating NUL when all are used, so its length is
    // bounded here.
    info.name.assign(name, strnlen(name, 8));
    return info;
}

} // namespace

RxlProcedureInfo RxlFindProcedure(std::span<const uint8_t> library, std::string_view name) noexcept
{
    RxlProcedureInfo found;
    // A longer name cannot fit a header, and an empty one would match a header whose name starts
    // with NUL.
    if (name.empty() || name.size() > 8)
        return found;
    WalkProcedures(library,
                   [&](int32_t number, uint32_t at)
                   {
                       const char* stored = reinterpret_cast<const char*>(&library[at + 3]);
                       // The comparison minds case, and the first match ends the walk, so of two
                       // equal names the lower number wins.
                       if (std::string_view(stored, strnlen(stored, 8)) != name)
                           return false;
                       found = InfoAt(library, number, at);
                       return true;
                   });
    return found;
}

RxlProcedureInfo RxlProcedureAt(std::span<const uint8_t> library, int32_t number) noexcept
{
    RxlProcedureInfo found;
    WalkProcedures(library,
                   [&](int32_t n, uint32_t at)
                   {
                       if (n != number)
                           return false;
                       found = InfoAt(library, n, at);
                       return true;
                   });
    return found;
}

} // namespace Quillomere
