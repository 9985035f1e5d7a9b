// The process the executor's fuzz target and its seed tool run in: a started core with the executor's
// resources, the natives and public symbols the seeds use (made in one order, so that both processes give
// them the same numbers), and the length-prefixed form of an input.
#pragma once

#include "Executor/tests/assembler/hxlnatives.h"
#include "Executor/tests/assembler/hxlprograms.h"

#include "Executor/executormodule.h"
#include "Executor/opcodes.h"

#include "Core/model/core.h"
#include "Core/model/regentry.h"
#include "Core/model/world.h"

#include <cstdint>
#include <vector>

namespace Quillomere::Fuzz
{

inline constexpr const char16_t* kSymbols[][2] = {
    {u"add", u"(i,i)i"}, {u"count", u"(i)i"}, {u"value", u"i"}, {u"hello", u"()v"}};

inline void StartCore()
{
    CvxCore::RegisterResources();
    (new CvxModuleExecutor(&CvxCore::wldSystem()))->RegisterResources();
    for (const char* pszName : Test::Programs::kNatives)
        CvxOpcodeTable::pActive()->Register(CvxString(pszName), Test::NativeHandler(pszName), nullptr,
                                            nullptr);
    for (const auto& symbol : kSymbols)
        CvxRegistrySymbol::CreateOrFind(CvxString(symbol[0]), CvxString(symbol[1]), nullptr, nullptr);
}

// An input: three sections (code, static data, public table), each a 32-bit little-endian length and then
// that many bytes; a length beyond the input takes what is left, a missing section is empty.
struct SvxSections
{
    std::vector<uint8_t> ab[3];
};

inline SvxSections ParseSections(const uint8_t* pData, size_t cBytes)
{
    SvxSections sections;
    size_t i = 0;
    for (std::vector<uint8_t>& ab : sections.ab)
    {
        if (cBytes - i < 4)
            break;
        size_t cLength = static_cast<size_t>(pData[i]) | (static_cast<size_t>(pData[i + 1]) << 8) |
                         (static_cast<size_t>(pData[i + 2]) << 16) |
                         (static_cast<size_t>(pData[i + 3]) << 24);
        i += 4;
        if (cLength > cBytes - i)
            cLength = cBytes - i;
        ab.assign(pData + i, pData + i + cLength);
        i += cLength;
    }
    return sections;
}

inline std::vector<uint8_t> JoinSections(const SvxSections& sections)
{
    std::vector<uint8_t> ab;
    for (const std::vector<uint8_t>& section : sections.ab)
    {
        for (int32_t k = 0; k < 4; ++k)
            ab.push_back(static_cast<uint8_t>(section.size() >> (8 * k)));
        ab.insert(ab.end(), section.begin(), section.end());
    }
    return ab;
}

} // namespace Quillomere::Fuzz
