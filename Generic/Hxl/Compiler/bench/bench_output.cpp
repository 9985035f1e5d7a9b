// Program output's speed: a program of many small functions measured, written (held until its size is
// checked, then handed on) into an executable that only counts, and its static data of string constants.
#include "Hxl/Compiler/executablesink.h"
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/statements.h"

#include "Core/interfaces/procinterfaces.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

using namespace Quillomere;

// Measures how fast a parsed program is written out, with a sink that discards the values and adds
// up their widths. A program tree is built by hand, without scanning or parsing, once per
// benchmark size and outside the timed loop. Each iteration then outputs that same tree into a
// fresh sink, whose total becomes the byte rate.
class CvxCountingExecutable : public CvxExecutableSink
{
public:
    CvxExecutableInterface& operator<<(double) override { return Count(8); }
    CvxExecutableInterface& operator<<(float) override { return Count(4); }
    CvxExecutableInterface& operator<<(int32_t) override { return Count(4); }
    CvxExecutableInterface& operator<<(uint16_t) override { return Count(2); }
    CvxExecutableInterface& operator<<(uint8_t) override { return Count(1); }

    int64_t m_cBytes = 0;

private:
    CvxExecutableInterface& Count(int64_t cBytes)
    {
        // Widths accumulate over the sink's life: an int32_t followed by a uint16_t leaves 6.
        m_cBytes += cBytes;
        return *this;
    }
};

// n functions "public int fK() { return K; }" and a string constant each, with the scopes the parser leaves.
std::unique_ptr<CvxParseProgram> Program(int32_t n)
{
    // Only the root has a smart pointer here; the other nodes are raw pointers linked or added
    // below it.
    auto pProgram = std::make_unique<CvxParseProgram>(nullptr, 1);
    auto* pBody = new CvxParseNode(1);
    pBody->LinkLastChild(pProgram.get());
    auto* pBodyScope = new CvxParseScopeDefinition(nullptr, 1);
    pBodyScope->OwnDeclarations();
    pBodyScope->LinkLastChild(pProgram.get());
    auto* pStaticsDeclaration = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"Z")), 0, 1);
    auto* pStatics = new CvxParseScopeDefinition(pStaticsDeclaration, 1);
    pStatics->OwnDeclarations();
    pStatics->LinkFirstChild(pBodyScope);
    pBodyScope->AddDeclaration(pStaticsDeclaration);
    // Counts down because each function is linked as the first child: f0 goes in last and so
    // stands first, giving f0 to f(n-1) in the tree.
    for (int32_t i = n - 1; i >= 0; --i)
    {
        const CvxString strName = CvxString::FromUTF8("f" + std::to_string(i));
        auto* pDeclaration = new CvxParseDeclaration(strName, CvxTypeSig(CvxString(u"()i")), 0, 1);
        pDeclaration->MakePublic();
        auto* pFunction = new CvxParseFunctionDefinition(pDeclaration, nullptr, 1);
        auto* pFunctionBody = new CvxParseNode(1);
        pFunctionBody->LinkLastChild(pFunction);
        auto* pReturn = new CvxParseConstructReturn(1);
        (new CvxParseLiteralInt(i, 1))->LinkLastChild(pReturn);
        pReturn->LinkLastChild(pFunctionBody);
        pFunction->LinkFirstChild(pBody);
        pBodyScope->AddDeclaration(pDeclaration);
        auto* pText = new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxString(u"S")), 0, 1);
        // The function's name doubles as the constant's text, so the n strings all differ.
        new CvxParseConstantString(pText, strName, 1);
        pStatics->AppendDefinition(pText);
    }
    return pProgram;
}

void BM_ProgramOutput(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    const std::unique_ptr<CvxParseProgram> pProgram = Program(n);
    int64_t cBytes = 0;
    for (auto _ : state)
    {
        CvxCountingExecutable executable;
        benchmark::DoNotOptimize(pProgram->Output(&executable, nullptr, 0));
        // Overwritten, not summed: the tree and n stay the same, so one run's size times the
        // iterations gives the total below.
        cBytes = executable.m_cBytes;
    }
    // An item is one function with its string: 50 iterations at n = 1000 count as 50,000.
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * cBytes);
}
BENCHMARK(BM_ProgramOutput)->Arg(1000)->Arg(10000);

} // namespace
