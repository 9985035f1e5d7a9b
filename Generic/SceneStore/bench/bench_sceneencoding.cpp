// The encodings on their own, without a world to build: the text scanner and the binary value readers over
// a file of typical entity lines (an ID, a name, a 3D vector, an integer array), in bytes per second.
#include "SceneStore/scenebinary.h"
#include "SceneStore/scenetext.h"

#include "Core/base/ustring.h"
#include "Core/io/stream.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Quillomere
{
namespace
{

// Both builders and both readers count to this number. The readers never test for the end of the
// data, so a builder and its reader must agree on it.
constexpr int32_t kRecords = 100000;

// Built on the first call and kept for the rest of the run, so repeated runs of the benchmark
// share one string.
const std::string& TextFile()
{
    static const std::string s_strFile = []
    {
        std::string s;
        for (int32_t i = 0; i < kRecords; ++i)
        {
            // Record 100 gets ID 102, the name "Entity 100", the position 0.5 3.25 -3e-005 and the
            // integers 4 100 1 2 3.
            s += "\t\t\tID: " + std::to_string(i + 2) + " \n\t\t\tName: \"Entity " + std::to_string(i) +
                 "\" \n\t\t\tPosition: { 0.5 " + std::to_string(i % 97) + ".25 -3e-005 } \n\t\t\tInts: { 4 " +
                 std::to_string(i) + " 1 2 3 } \n";
        }
        return s;
    }();
    return s_strFile;
}

// Holds the same values as TextFile, record for record, so the two benchmarks add up the same
// numbers.
const std::string& BinaryFile()
{
    static const std::string s_strFile = []
    {
        CvxMemoryOutputStream out;
        for (int32_t i = 0; i < kRecords; ++i)
        {
            // Each item opens with a signed number and an unsigned one, here -60 and 0, before its
            // value.
            TvxWritePrefixSigned(out, -30 * 2);
            TvxWritePrefixUnsigned(out, 0);
            TvxWritePrefixSigned(out, i + 2);
            TvxWritePrefixSigned(out, -29 * 2);
            const std::string strName = "Entity " + std::to_string(i);
            // The count includes the closing zero: "Entity 7" has 8 characters, so 9 is written.
            TvxWritePrefixUnsigned(out, static_cast<uint32_t>(strName.size() + 1));
            for (char c : strName)
                TvxWritePrefixUnsigned(out, static_cast<unsigned char>(c));
            out.Put(0);
            // The two items with an odd opening number, 11 here and 39 below, are each closed by
            // the pair -2 and 0 after their values.
            TvxWritePrefixSigned(out, 5 * 2 + 1);
            TvxWritePrefixUnsigned(out, 12);
            TvxWriteFloatLE(out, 0.5f);
            TvxWriteFloatLE(out, static_cast<float>(i % 97) + 0.25f);
            TvxWriteFloatLE(out, -3e-5f);
            TvxWritePrefixSigned(out, -1 * 2);
            TvxWritePrefixUnsigned(out, 0);
            TvxWritePrefixSigned(out, 19 * 2 + 1);
            TvxWritePrefixUnsigned(out, 20);
            for (int32_t v : {4, i, 1, 2, 3})
                TvxWritePrefixSigned(out, v);
            TvxWritePrefixSigned(out, -1 * 2);
            TvxWritePrefixUnsigned(out, 0);
        }
        return out.Data();
    }();
    return s_strFile;
}

// The calls mirror the layout of a TextFile record. ReadName takes the braces as well as the item
// names, so adding an item there means adding its calls here.
void BM_ScanText(benchmark::State& state)
{
    const std::string& strFile = TextFile();
    for (auto _ : state)
    {
        // A fresh stream and scanner start each pass at the first byte.
        CvxMemoryInputStream stream(strFile.data(), strFile.size());
        CvxSceneTextScanner scanner(stream);
        CvxString strName;
        // Record i adds 2i + 12, about 10 billion over the file, which is too much for 32 bits.
        int64_t iSum = 0;
        float fSum = 0.0f;
        for (int32_t i = 0; i < kRecords; ++i)
        {
            scanner.ReadName();
            iSum += scanner.ReadInt();
            scanner.ReadName();
            scanner.ReadString(strName);
            scanner.ReadName();
            scanner.ReadName();
            // C++ leaves the order of these calls open, which only affects rounding: three floats
            // are consumed either way.
            fSum += scanner.ReadFloat() + scanner.ReadFloat() + scanner.ReadFloat();
            scanner.ReadName();
            scanner.ReadName();
            scanner.ReadName();
            for (int32_t k = 0; k < 5; ++k)
                iSum += scanner.ReadInt();
            scanner.ReadName();
        }
        benchmark::DoNotOptimize(iSum);
        benchmark::DoNotOptimize(fSum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * strFile.size()));
}

// Follows BinaryFile call by call. Opening numbers and lengths are decoded but dropped, so their
// cost is measured though nothing is checked against them.
void BM_ScanBinary(benchmark::State& state)
{
    const std::string& strFile = BinaryFile();
    for (auto _ : state)
    {
        CvxMemoryInputStream stream(strFile.data(), strFile.size());
        int64_t iSum = 0;
        float fSum = 0.0f;
        std::u16string strName;
        for (int32_t i = 0; i < kRecords; ++i)
        {
            TvxReadPrefixSigned(stream);
            TvxReadPrefixUnsigned(stream);
            iSum += TvxReadPrefixSigned(stream);
            TvxReadPrefixSigned(stream);
            TvxReadPrefixUnsigned(stream);
            strName.clear();
            // Stops at the zero that ends the name, not at the length read before it.
            for (uint32_t c = TvxReadPrefixUnsigned(stream); c != 0; c = TvxReadPrefixUnsigned(stream))
                strName.push_back(static_cast<char16_t>(c));
            TvxReadPrefixSigned(stream);
            TvxReadPrefixUnsigned(stream);
            fSum += TvxReadFloatLE(stream) + TvxReadFloatLE(stream) + TvxReadFloatLE(stream);
            TvxReadPrefixSigned(stream);
            TvxReadPrefixUnsigned(stream);
            TvxReadPrefixSigned(stream);
            TvxReadPrefixUnsigned(stream);
            for (int32_t k = 0; k < 5; ++k)
                iSum += TvxReadPrefixSigned(stream);
            TvxReadPrefixSigned(stream);
            TvxReadPrefixUnsigned(stream);
        }
        benchmark::DoNotOptimize(iSum);
        benchmark::DoNotOptimize(fSum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * strFile.size()));
}

// One iteration covers the whole file of 100,000 records, hence milliseconds.
BENCHMARK(BM_ScanText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanBinary)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Quillomere
