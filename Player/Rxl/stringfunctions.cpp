// RXL's string functions.
#include "Rxl/stringfunctions.h"

#include "Rxl/interpreter.h"
#include "Rxl/statefunctions.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Quillomere
{

uint32_t RxlStringRoom(RxlInterpreter& rxl, EAddr addr) noexcept
{
    ArenaBlock block;
    if (addr == kNullAddr || !rxl.Arena().Find(addr, block))
        return 0;
    return block.addr + block.cb - addr;
}

std::string_view RxlStringAt(RxlInterpreter& rxl, EAddr addr, bool* terminated) noexcept
{
    const uint32_t room = RxlStringRoom(rxl, addr);
    const char* p = room ? reinterpret_cast<const char*>(rxl.DataBytes(addr, room)) : nullptr;
    const size_t n = p ? strnlen(p, room) : 0;
    if (terminated)
        *terminated = p && n < room;
    return p ? std::string_view(p, n) : std::string_view();
}

namespace
{

using namespace RxlTypes;

constexpr int16_t kNullString = kString | kNullMark;

// The string arguments of one call, popped last first; `ok` when every one is present and no error was set.
template <size_t N>
struct Strings
{
    EAddr addr[N] = {};
    bool ok = false;
};

template <size_t N>
Strings<N> PopStrings(RxlInterpreter& rxl)
{
    Strings<N> s;
    for (size_t i = N; i-- > 0;)
        s.addr[i] = rxl.PopPointer(kString);
    s.ok = rxl.Running() && std::all_of(std::begin(s.addr), std::end(s.addr), [](EAddr a) { return a != 0; });
    return s;
}

void PushString(RxlInterpreter& rxl, EAddr addr)
{
    rxl.PushPointer(addr ? kString : kNullString, addr);
}

// Writes text at dst followed by a zero, both cut to the destination's storage (the zero then takes the
// last byte), so a copy longer than its destination ends inside it.
void WriteTerminated(RxlInterpreter& rxl, EAddr dst, std::string_view text)
{
    const uint32_t room = RxlStringRoom(rxl, dst);
    uint8_t* p = room ? rxl.DataBytes(dst, room) : nullptr;
    if (!p)
        return;
    const size_t n = std::min<size_t>(text.size(), room - 1);
    std::memmove(p, text.data(), n);
    p[n] = 0;
}

// strcat, strncat (Limited: the third argument bounds the characters appended).
template <bool Limited>
void Concatenate(RxlInterpreter& rxl)
{
    const uint32_t limit = Limited ? static_cast<uint32_t>(rxl.PopAs(kInteger)) : UINT32_MAX;
    const Strings<2> s = PopStrings<2>(rxl);
    if (!s.ok)
        return PushString(rxl, kNullAddr);
    bool terminated = false;
    const std::string_view head = RxlStringAt(rxl, s.addr[0], &terminated);
    std::string src(RxlStringAt(rxl, s.addr[1]));
    if (src.size() > limit)
        src.resize(limit);
    if (terminated) // a destination already full to its end takes nothing more
        WriteTerminated(rxl, static_cast<EAddr>(s.addr[0] + head.size()), src);
    PushString(rxl, s.addr[0]);
}

void Copy(RxlInterpreter& rxl)
{
    const Strings<2> s = PopStrings<2>(rxl);
    if (!s.ok)
        return PushString(rxl, kNullAddr);
    WriteTerminated(rxl, s.addr[0], std::string(RxlStringAt(rxl, s.addr[1])));
    PushString(rxl, s.addr[0]);
}

// Exactly n bytes: the source's characters, then zero bytes; no zero is added when the source fills them.
void CopyCounted(RxlInterpreter& rxl)
{
    const uint32_t n = static_cast<uint32_t>(rxl.PopAs(kInteger));
    const Strings<2> s = PopStrings<2>(rxl);
    if (!s.ok)
        return PushString(rxl, kNullAddr);
    const std::string src(RxlStringAt(rxl, s.addr[1]));
    const uint32_t room = RxlStringRoom(rxl, s.addr[0]);
    const uint32_t cb = std::min(n, room);
    if (uint8_t* p = cb ? rxl.DataBytes(s.addr[0], cb) : nullptr)
    {
        const size_t copied = std::min<size_t>(src.size(), cb);
        std::memcpy(p, src.data(), copied);
        std::memset(p + copied, 0, cb - copied);
    }
    PushString(rxl, s.addr[0]);
}

int32_t Sign(int r)
{
    return (r > 0) - (r < 0);
}

template <bool Limited>
void Compare(RxlInterpreter& rxl)
{
    const uint32_t limit = Limited ? static_cast<uint32_t>(rxl.PopAs(kInteger)) : UINT32_MAX;
    const Strings<2> s = PopStrings<2>(rxl);
    if (!s.ok)
        return rxl.PushTyped(kInteger, 0);
    const std::string a(RxlStringAt(rxl, s.addr[0]));
    const std::string b(RxlStringAt(rxl, s.addr[1]));
    rxl.PushTyped(kInteger, Sign(std::strncmp(a.c_str(), b.c_str(), limit)));
}

void Length(RxlInterpreter& rxl)
{
    const Strings<1> s = PopStrings<1>(rxl);
    rxl.PushTyped(kInteger, s.ok ? static_cast<int32_t>(RxlStringAt(rxl, s.addr[0]).size()) : 0);
}

// strchr and strrchr: the terminating zero counts as a character when it lies inside the storage.
template <bool Last>
void FindCharacter(RxlInterpreter& rxl)
{
    const char c = static_cast<char>(rxl.PopAs(kInteger) & 0xFF);
    const Strings<1> s = PopStrings<1>(rxl);
    if (!s.ok)
        return PushString(rxl, kNullAddr);
    bool terminated = false;
    const std::string_view text = RxlStringAt(rxl, s.addr[0], &terminated);
    size_t at = std::string_view::npos;
    if (c == 0)
        at = terminated ? text.size() : std::string_view::npos;
    else
        at = Last ? text.rfind(c) : text.find(c);
    PushString(rxl, at == std::string_view::npos ? kNullAddr : static_cast<EAddr>(s.addr[0] + at));
}

void FindText(RxlInterpreter& rxl)
{
    const Strings<2> s = PopStrings<2>(rxl);
    if (!s.ok)
        return PushString(rxl, kNullAddr);
    const size_t at = RxlStringAt(rxl, s.addr[0]).find(RxlStringAt(rxl, s.addr[1]));
    PushString(rxl, at == std::string_view::npos ? kNullAddr : static_cast<EAddr>(s.addr[0] + at));
}

void FindAny(RxlInterpreter& rxl)
{
    const Strings<2> s = PopStrings<2>(rxl);
    if (!s.ok)
        return PushString(rxl, kNullAddr);
    const std::string_view set = RxlStringAt(rxl, s.addr[1]);
    const size_t at = set.empty() ? std::string_view::npos : RxlStringAt(rxl, s.addr[0]).find_first_of(set);
    PushString(rxl, at == std::string_view::npos ? kNullAddr : static_cast<EAddr>(s.addr[0] + at));
}

// strspn (In) and strcspn.
template <bool In>
void Span(RxlInterpreter& rxl)
{
    const Strings<2> s = PopStrings<2>(rxl);
    if (!s.ok)
        return rxl.PushTyped(kInteger, 0);
    const std::string_view text = RxlStringAt(rxl, s.addr[0]);
    const std::string_view set = RxlStringAt(rxl, s.addr[1]);
    const size_t at = In ? text.find_first_not_of(set) : text.find_first_of(set);
    rxl.PushTyped(kInteger, static_cast<int32_t>(at == std::string_view::npos ? text.size() : at));
}

void ToFloat(RxlInterpreter& rxl)
{
    const Strings<1> s = PopStrings<1>(rxl);
    const float f =
        s.ok ? static_cast<float>(std::strtod(std::string(RxlStringAt(rxl, s.addr[0])).c_str(), nullptr))
             : 0.0f;
    rxl.PushTyped(kFloat, std::bit_cast<int32_t>(f));
}

// A long of 32 bits, as the language's longs are: out of range saturates as the C conversion does.
void ToLong(RxlInterpreter& rxl)
{
    const Strings<1> s = PopStrings<1>(rxl);
    long long n = 0;
    if (s.ok)
        n = std::strtoll(std::string(RxlStringAt(rxl, s.addr[0])).c_str(), nullptr, 10);
    rxl.PushTyped(kInteger, static_cast<int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX)));
}

// True when the format's one conversion has the length letter l.
bool LongConversion(std::string_view format)
{
    for (size_t i = 0; i + 1 < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        if (format[i + 1] == '%')
        {
            ++i;
            continue;
        }
        const size_t letter = format.find_first_not_of("-+ #0123456789.lh", i + 1);
        return letter != std::string_view::npos && format[letter - 1] == 'l';
    }
    return false;
}

// A number written with a system message's format (one conversion of the kind given), cut to the
// destination. An integer conversion with the length letter l takes a long, else an int.
void WriteNumber(RxlInterpreter& rxl, EAddr dst, int message, double x, int32_t n)
{
    const std::string format = PrintFormat(rxl, message, message == 290 ? "f" : "d");
    char text[512];
    if (message == 290)
        std::snprintf(text, sizeof text, format.c_str(), x);
    else if (LongConversion(format))
        std::snprintf(text, sizeof text, format.c_str(), static_cast<long>(n));
    else
        std::snprintf(text, sizeof text, format.c_str(), n);
    WriteTerminated(rxl, dst, text);
}

void FloatToText(RxlInterpreter& rxl)
{
    const float x = rxl.PopFloat(kFloat);
    const EAddr dst = rxl.PopPointer(kString);
    if (dst && rxl.Running())
        WriteNumber(rxl, dst, 290, static_cast<double>(x), 0);
    rxl.PushPointer(kString, dst);
}

void LongToText(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    const EAddr dst = rxl.PopPointer(kString);
    if (dst && rxl.Running())
        WriteNumber(rxl, dst, 291, 0.0, n);
    rxl.PushPointer(kString, dst);
}

} // namespace

void RegisterRxlStringFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    static constexpr Entry kEntries[] = {
        {668, &ToFloat},
        {669, &ToLong},
        {670, &FloatToText},
        {671, &LongToText},
        {672, &Concatenate<false>},
        {673, &FindCharacter<false>},
        {674, &Compare<false>},
        {675, &Copy},
        {676, &Span<false>},
        {677, &Length},
        {678, &Concatenate<true>},
        {679, &Compare<true>},
        {680, &CopyCounted},
        {681, &FindAny},
        {682, &FindCharacter<true>},
        {683, &Span<true>},
        {684, &FindText},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
