// The scanner alone over a generated 50 MB IndexedFaceSet file: every token scanned and every number
// converted, as the parser would receive them.
#include "scanner.h"
#include "vrmltokens.h"

#include "Core/io/stream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace Quillomere
{
namespace
{

// Coordinates as CAD exporters write them (six significant digits, some in exponent form, negative ones),
// then the face indices, each face ending in -1, with the exporters' commas and indentation.
std::string IndexedFaceSetFile(size_t cBytes)
{
    std::string s =
        "#VRML V2.0 utf8\n# exported\nShape {\n  geometry IndexedFaceSet {\n    coord Coordinate {\n"
        "      point [\n";
    uint32_t uState = 12345;
    auto next = [&uState]
    {
        uState = uState * 1664525u + 1013904223u;
        return uState >> 8;
    };
    char line[96];
    const size_t cPoints = cBytes * 6 / 10;
    while (s.size() < cPoints)
    {
        const double x = (static_cast<int32_t>(next() % 2000000) - 1000000) / 1000.0;
        const double y = (next() % 1000000) / 1e7;
        const double z = (static_cast<int32_t>(next() % 2000000) - 1000000) * 37.0;
        std::snprintf(line, sizeof line, "        %.6g %.6g %.6g,\n", x, y, z);
        s += line;
    }
    s += "      ]\n    }\n    coordIndex [\n";
    while (s.size() < cBytes - 32)
    {
        std::snprintf(line, sizeof line, "      %u, %u, %u, -1,\n", next() % 500000, next() % 500000,
                      next() % 500000);
        s += line;
    }
    s += "    ]\n  }\n}\n";
    return s;
}

const std::string& File()
{
    static const std::string s_file = IndexedFaceSetFile(50u << 20);
    return s_file;
}

void ScanIndexedFaceSet(benchmark::State& state)
{
    const std::string& file = File();
    double dSum = 0.0;
    for (auto _ : state)
    {
        CvxMemoryInputStream stream(file.data(), file.size());
        CvxVRMLScanner scanner(&stream);
        int32_t cTokens = 0;
        for (int32_t iToken = scanner.Scan(); iToken != evxTokEndOfFile; iToken = scanner.Scan())
            ++cTokens;
        dSum += cTokens;
    }
    benchmark::DoNotOptimize(dSum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(ScanIndexedFaceSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace Quillomere
