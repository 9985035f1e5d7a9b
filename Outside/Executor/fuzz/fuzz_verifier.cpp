// Fuzz target: compiled code as outside input. Each input's three sections go into one compiled object
// through the stream a compile writes and into another through the properties a scene file sets (then
// renumbered as a file's code is); both are verified and disassembled, and both must come to the same
// verdict. Accepted code then runs: each of its first functions, with zero arguments and a step budget, so
// that a loop ends as a run-time error rather than a hang.
#include "Executor/fuzz/fuzzsetup.h"

#include "Executor/disassembler.h"
#include "Executor/hxlobject.h"
#include "Executor/hxlprogram.h"
#include "Executor/interpreter.h"

#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/renumber.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Quillomere::Fuzz
{
namespace
{

CvxWorld* g_pWorld = nullptr;
// Every registered opcode and symbol mapped to itself, as a file that lists them all would map them.
CvxRenumber* g_pFileNumbers = nullptr;

void WriteSection(CvxExecutableInterface& executable, int32_t iSection, const std::vector<uint8_t>& ab)
{
    executable.SetSection(iSection, nullptr);
    size_t i = 0;
    for (; i + 4 <= ab.size(); i += 4)
        executable << ReadLittleEndian32(ab.data() + i);
    for (; i < ab.size(); ++i)
        executable << ab[i];
}

void SetWords(CvxAttrHXLObject& object, int32_t idProperty, const std::vector<uint8_t>& ab)
{
    const int32_t cWords = static_cast<int32_t>((ab.size() + 3) / 4);
    const int32_t aiLength[] = {idProperty, -1};
    object.SetPropertyValue(aiLength, CvxPropertyValueInt(cWords));
    for (int32_t i = 0; i < cWords; ++i)
    {
        uint8_t abWord[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < 4 && 4 * static_cast<size_t>(i) + k < ab.size(); ++k)
            abWord[k] = ab[4 * static_cast<size_t>(i) + k];
        const int32_t aiPath[] = {idProperty, i};
        object.SetPropertyValue(aiPath, CvxPropertyValueInt(ReadLittleEndian32(abWord)));
    }
}

void Check(bool f)
{
    if (!f)
        std::abort();
}

// How many functions of an input run, and how many instructions each may take.
constexpr int32_t kFunctionsRun = 64;
constexpr int64_t kStepsPerFunction = 4096;

// The outcomes of the object's functions, each run once in the loop.
std::vector<CvxHXLCall::EvxOutcome> RunFunctions(const CvxAttrHXLObject& object, CvxHXLCall::EvxLoop eLoop)
{
    std::vector<CvxHXLCall::EvxOutcome> aOutcomes;
    const std::shared_ptr<CvxHXLProgram>& pProgram = object.Program();
    if (pProgram == nullptr)
        return aOutcomes;
    const int32_t cFunctions = std::min(pProgram->Layout().aFunctions.Count(), kFunctionsRun);
    for (int32_t iFunction = 0; iFunction < cFunctions; ++iFunction)
    {
        CvxHXLCall call(pProgram, iFunction, nullptr, 0);
        const CvxHXLCall::EvxOutcome outcome = call.Run(0.0, kStepsPerFunction, eLoop);
        Check(outcome == CvxHXLCall::evxFinished || outcome == CvxHXLCall::evxFailed);
        // A call ends with no reference left.
        Check(outcome == CvxHXLCall::evxFailed || call.cReferences() == 0);
        aOutcomes.push_back(outcome);
    }
    return aOutcomes;
}

} // namespace
} // namespace Quillomere::Fuzz

using namespace Quillomere;
using namespace Quillomere::Fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartCore();
    g_pWorld = new CvxWorld(CvxString(u"Fuzz"));
    g_pFileNumbers = new CvxRenumber();
    for (int32_t opcode = 1;
         opcode < HXLWord::kFirstNative + static_cast<int32_t>(std::size(Test::Programs::kNatives)); ++opcode)
        g_pFileNumbers->AddHXLOpCodeID(opcode, opcode);
    for (const auto& symbol : kSymbols)
    {
        const int32_t id = CvxRegistrySymbol::Find(CvxString(symbol[0]), CvxString(symbol[1]))->ID();
        g_pFileNumbers->AddPublicSymID(id, id);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    const SvxSections sections = ParseSections(pData, cBytes);
    if (sections.ab[1].size() > static_cast<size_t>(HXLLimits::kMaxDataBytes) ||
        sections.ab[0].size() > static_cast<size_t>(HXLLimits::kMaxCodeWords) * 4 ||
        sections.ab[2].size() > static_cast<size_t>(HXLLimits::kMaxPublicWords) * 4)
        return 0;
    auto* pEntity = new CvxEntity(g_pWorld->pentCreateSceneRoot(), CvxString(u"Thing"));

    auto* pCompiled = new CvxAttrHXLObject(pEntity);
    pCompiled->Rewind(nullptr);
    for (int32_t iSection = 1; iSection <= 3; ++iSection)
        WriteSection(*pCompiled, iSection, sections.ab[iSection - 1]);
    pCompiled->SetSection(5, nullptr);
    const CvxString strCompiled = DumpObject(*pCompiled);

    auto* pRead = new CvxAttrHXLObject(pEntity);
    SetWords(*pRead, CvxAttrHXLObject::kPropCode, sections.ab[0]);
    SetWords(*pRead, CvxAttrHXLObject::kPropData, sections.ab[1]);
    const int32_t aiSize[] = {CvxAttrHXLObject::kPropDataSize, 0};
    pRead->SetPropertyValue(aiSize, CvxPropertyValueInt(static_cast<int32_t>(sections.ab[1].size())));
    SetWords(*pRead, CvxAttrHXLObject::kPropPublics, sections.ab[2]);
    pRead->Renumber(*g_pFileNumbers);
    // What a scene writer does before it writes the object.
    CvxRenumber referenced;
    pRead->Renumber(referenced);
    const CvxString strRead = DumpObject(*pRead);

    // Whole words arrive the same either way.
    if (sections.ab[0].size() % 4 == 0 && sections.ab[2].size() % 4 == 0)
    {
        Check(pCompiled->HoldsCode() == pRead->HoldsCode());
        Check(strCompiled == strRead);
    }
    // The same code in the fast loop and, as read back, in the plain loop ends alike.
    const std::vector<CvxHXLCall::EvxOutcome> aFast = RunFunctions(*pCompiled, CvxHXLCall::evxLoopFast);
    if (sections.ab[0].size() % 4 == 0 && sections.ab[2].size() % 4 == 0)
        Check(RunFunctions(*pRead, CvxHXLCall::evxLoopPlain) == aFast);
    delete pEntity;
    CvxCore::arcError().Reset();
    Test::Recorded().Clear();
    return 0;
}
