// The scanner alone over a generated 50 MB IndexedFaceSet file: every token scanned and every number
// converted, as the parser would receive them.
#include "VRMLReader/bench/ifsfile.h"
#include "VRMLReader/scanner.h"
#include "VRMLReader/vrmltokens.h"

#include "Core/io/stream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace Quillomere
{
namespace
{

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
