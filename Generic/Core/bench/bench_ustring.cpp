// Speed of the UTF-16 strings' hot paths: appending, hashed equality, searching and number text.
#include "Core/base/numfmt.h"
#include "Core/base/ustring.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Quillomere;

static void AppendOneCharacterAtATime(benchmark::State& state)
{
    const int32_t cLength = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        CvxString s;
        for (int32_t i = 0; i < cLength; ++i)
        {
            s.Append(static_cast<char16_t>(u'a' + i % 26));
        }
        benchmark::DoNotOptimize(s.String());
    }
}
BENCHMARK(AppendOneCharacterAtATime)->Arg(16)->Arg(256);

static void EqualityOfLongPaths(benchmark::State& state)
{
    const CvxString a(u"Interfaces/Geometry/Vertices/Implementors/geomdata/Vertices");
    const CvxString b(u"Interfaces/Geometry/Vertices/Implementors/geomdata/Vertices");
    const CvxString c(u"Interfaces/Geometry/Vertices/Implementors/geomdata/Normals");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a == c);
    }
}
BENCHMARK(EqualityOfLongPaths);

// The CRC-32 of a text of the given length, worked out afresh each time (as for every registry key made
// from a temporary string): path components are a few characters, whole paths some dozens.
static void HashText(benchmark::State& state)
{
    const int32_t cLength = static_cast<int32_t>(state.range(0));
    std::u16string text;
    for (int32_t i = 0; i < cLength; ++i)
        text.push_back(static_cast<char16_t>(u'A' + i % 26));
    for (auto _ : state)
    {
        const CvxConstantString s(text.data(), cLength);
        benchmark::DoNotOptimize(s.Hash());
    }
}
BENCHMARK(HashText)->Arg(5)->Arg(12)->Arg(48);

// The maps keyed by std::u16string and searched by a view (the compiler's names, the event names' cache):
// finding a key of the given set, with the core's SvxTextHash or the standard library's hash of the bytes.
// Set 0 holds a program's identifiers (one to sixteen characters), set 1 VRML event names.
template <class H>
static void FindNameInMap(benchmark::State& state)
{
    static const char16_t* const kIdentifiers[] = {
        u"i", u"x",      u"count", u"Vertex", u"GetPropertyValue", u"n",   u"main",     u"result",
        u"a", u"SetInt", u"index", u"sum",    u"pEntity",          u"tmp", u"Translate"};
    static const char16_t* const kEvents[] = {
        u"set_translation", u"translation_changed", u"rotation",     u"children",      u"addChildren",
        u"removeChildren",  u"set_fraction",        u"isActive",     u"value_changed", u"fraction_changed",
        u"cycleInterval",   u"startTime",           u"diffuseColor", u"coordIndex",    u"set_bind"};
    std::vector<std::u16string> astrKeys;
    for (const char16_t* psz : state.range(0) == 0 ? kIdentifiers : kEvents)
        astrKeys.emplace_back(psz);
    std::unordered_map<std::u16string, int32_t, H, std::equal_to<>> map;
    for (size_t i = 0; i < astrKeys.size(); ++i)
        map.emplace(astrKeys[i], static_cast<int32_t>(i));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(std::u16string_view(astrKeys[i])));
        i = i + 1 < astrKeys.size() ? i + 1 : 0;
    }
}
struct SvxLibraryTextHash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const noexcept
    {
        return std::hash<std::u16string_view>()(text);
    }
};
BENCHMARK(FindNameInMap<SvxTextHash>)->Arg(0)->Arg(1);
BENCHMARK(FindNameInMap<SvxLibraryTextHash>)->Arg(0)->Arg(1);

static void FindStringInText(benchmark::State& state)
{
    CvxString text;
    for (int i = 0; i < 64; ++i)
    {
        text += CvxConstantString(u"Macros/LibPath ");
    }
    text += CvxConstantString(u"needle");
    const CvxConstantString needle(u"needle");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(text.FindString(needle, 0));
    }
}
BENCHMARK(FindStringInText);

static void FormatGeneral(benchmark::State& state)
{
    double d = 1.2345678;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CvxFormatG(d));
        d += 0.0001;
    }
}
BENCHMARK(FormatGeneral);

static void FormatShortestFloat(benchmark::State& state)
{
    float f = 0.1f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CvxFormatShortest(f));
        f += 0.01f;
    }
}
BENCHMARK(FormatShortestFloat);
