// Fuzz target: HXL source text through the whole compile and then run. Each input, read as UTF-8, is the
// source of an entity of a world, compiled through "HXL/Compiler/Compile" into a compiled object with a debug
// attribute, its messages into an error list of its own. The executor verifies whatever the compile writes,
// and a program the compiler wrote must never be refused. Each public function the compile published that
// takes ints, floats or doubles (or nothing) then runs in both of the executor's loops with a step budget,
// and both runs must show the same.
#include "Hxl/Compiler/tests/twoloops/twoloops.h"

#include "Hxl/Compiler/compile.h"
#include "Hxl/Compiler/compilermodule.h"

#include "Executor/executormodule.h"
#include "Executor/hxlobject.h"

#include "Hxl/Library/librarymodule.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace Quillomere::Fuzz
{
namespace
{

// Longer sources only take longer to compile: the grammar's reach is in short ones.
constexpr size_t kMaxSourceBytes = 4096;
// The instructions one run of a function may take, and the argument seeds each function runs with.
constexpr int64_t kStepsPerRun = 20000;
const std::vector<int32_t> kSeeds = {0, 5};

CvxWorld* g_pWorld = nullptr;

void StartCore()
{
    CvxCore::RegisterResources();
    CvxWorld* pSystem = &CvxCore::wldSystem();
    CvxModule* apModules[] = {new CvxModuleExecutor(pSystem), new CvxModuleHXLCompiler(pSystem),
                              new CvxModuleHXLLibrary(pSystem)};
    for (CvxModule* pModule : apModules)
        pModule->RegisterResources();
    CvxCore::AcquireResources();
    for (CvxModule* pModule : apModules)
        pModule->AcquireResources();
    g_pWorld = new CvxWorld(CvxString(u"Fuzz"));
    if (CvxCore::Registry().Find(CvxString(kCompilePoint)) == nullptr)
        std::abort();
}

[[noreturn]] void Fail(const char* pszWhat, const std::string& strDetail, std::string_view source)
{
    std::fprintf(stderr, "%s\n%s\nsource:\n%.*s\n", pszWhat, strDetail.c_str(),
                 static_cast<int>(source.size()), source.data());
    std::abort();
}

} // namespace
} // namespace Quillomere::Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    if (cBytes > Fuzz::kMaxSourceBytes)
        return 0;
    if (Fuzz::g_pWorld == nullptr)
        Fuzz::StartCore();
    const std::string_view source(reinterpret_cast<const char*>(pData), cBytes);
    CvxCore::arcError().Reset();
    CvxErrorList errors;
    int32_t iResult = -1;
    CvxAttrHXLObject& object =
        Test::CompileOnNewEntity(*Fuzz::g_pWorld, CvxString::FromUTF8(source), errors, &iResult);
    if (iResult < 0)
        Fuzz::Fail("the compile gave a negative size", std::to_string(iResult), source);
    // A compile with errors writes nothing to the object: whatever the executor refused, the compiler wrote.
    if (object.State() == CvxAttrHXLObject::evxStateRejected)
        Fuzz::Fail("the executor refused the compiled code", Test::MessageLines(CvxCore::arcError()), source);
    if (object.HoldsCode())
    {
        const std::vector<std::string> astrDifferences =
            Test::DifferencesBetweenLoops(object, Fuzz::kSeeds, Fuzz::kStepsPerRun);
        if (!astrDifferences.empty())
            Fuzz::Fail("the loops differ", astrDifferences.front(), source);
    }
    delete object.Entity();
    CvxCore::arcError().Reset();
    return 0;
}
