// CvxParseProgram::Output: the sections of a compiled program in their order, each written only when its
// writing run gives what its measure promised.
#include "Hxl/Compiler/statements.h"

#include "Hxl/Compiler/executablesink.h"
#include "Hxl/Compiler/scopedefinition.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Quillomere
{

namespace
{

// Holds what a writing run writes, counting its 32-bit words and its bytes, until the run has shown that it
// agrees with its measure; then hands it on unchanged, writer by writer. Each value is kept as its kind's
// byte followed by its own bytes: a program's code is held at five bytes a word while it waits, beside the
// whole parse tree.
class CvxSectionRecorder : public CvxExecutableSink
{
public:
    CvxExecutableInterface& operator<<(double d) override { return Record(evxDouble, &d, sizeof(d)); }
    CvxExecutableInterface& operator<<(float f) override { return Record(evxFloat, &f, sizeof(f)); }
    CvxExecutableInterface& operator<<(int32_t i) override { return Record(evxInt, &i, sizeof(i)); }
    CvxExecutableInterface& operator<<(uint16_t u) override { return Record(evxUShort, &u, sizeof(u)); }
    CvxExecutableInterface& operator<<(uint8_t u) override { return Record(evxUChar, &u, sizeof(u)); }

    int64_t cBytes() const noexcept { return m_cBytes; }
    // Room for cUnits values of cUnitBytes each, as a run that agrees with its measure writes them; a larger
    // measure than any section can have reserves nothing.
    void Expect(int32_t cUnits, int32_t cUnitBytes)
    {
        constexpr int32_t kMaxReservedUnits = 1 << 24;
        if (cUnits > 0 && cUnits <= kMaxReservedUnits)
            m_abValues.reserve(static_cast<size_t>(cUnits) * static_cast<size_t>(cUnitBytes + 1));
    }

    void ReplayInto(CvxExecutableInterface& executable) const
    {
        size_t i = 0;
        while (i < m_cUsed)
        {
            const auto kind = static_cast<EvxKind>(m_abValues[i++]);
            switch (kind)
            {
            case evxDouble:
                executable << Read<double>(i);
                break;
            case evxFloat:
                executable << Read<float>(i);
                break;
            case evxInt:
                executable << Read<int32_t>(i);
                break;
            case evxUShort:
                executable << Read<uint16_t>(i);
                break;
            case evxUChar:
                executable << Read<uint8_t>(i);
                break;
            }
        }
    }

private:
    enum EvxKind : uint8_t
    {
        evxDouble,
        evxFloat,
        evxInt,
        evxUShort,
        evxUChar,
    };

    // The bytes grow in steps (into the room Expect reserved, else to twice their size), so that a value
    // costs a copy, not a resize of the whole that clears its new bytes each time.
    CvxExecutableInterface& Record(EvxKind kind, const void* pValue, size_t cValue)
    {
        const size_t iAt = m_cUsed;
        const size_t cNeeded = iAt + 1 + cValue;
        if (cNeeded > m_abValues.size())
            m_abValues.resize(std::max({cNeeded, m_abValues.capacity(), 2 * m_abValues.size()}));
        uint8_t* pAt = m_abValues.data() + iAt;
        *pAt = kind;
        std::memcpy(pAt + 1, pValue, cValue);
        m_cUsed = cNeeded;
        m_cBytes += static_cast<int64_t>(cValue);
        return *this;
    }
    // The value at i, which then steps past it.
    template <class T>
    T Read(size_t& i) const
    {
        T t;
        std::memcpy(&t, m_abValues.data() + i, sizeof(T));
        i += sizeof(T);
        return t;
    }

    // The values, each after its kind, in the first m_cUsed bytes.
    std::vector<uint8_t> m_abValues;
    size_t m_cUsed = 0;
    int64_t m_cBytes = 0;
};

// The node's writing run at the offset into the recorder; true when it gave cExpected units (of cUnitBytes
// bytes each) and wrote exactly that much; otherwise the mismatch is reported. The run's size in cGiven.
bool RecordChecked(CvxParseNode& node, CvxSectionRecorder& recorder, CvxErrorInterface* pErrors,
                   int32_t iOffset, int32_t cExpected, int32_t cUnitBytes, const char16_t* pszWhat,
                   int32_t& cGiven)
{
    recorder.Expect(cExpected, cUnitBytes);
    cGiven = node.Output(&recorder, pErrors, iOffset);
    const int64_t cWritten = recorder.cBytes() / cUnitBytes;
    if (cGiven == cExpected && cWritten == cGiven && recorder.cBytes() % cUnitBytes == 0)
        return true;
    if (pErrors != nullptr)
        *pErrors << OpenList << node.Position() << CvxParseProgram::kErrorInternal
                 << CvxString(u"Internal error: ") + CvxString(pszWhat) + CvxString(u" measured ") +
                        Decimal(cExpected) + CvxString(u", its writing run gave ") + Decimal(cGiven) +
                        CvxString(u" and wrote ") + Decimal(static_cast<int32_t>(cWritten)) +
                        CvxString(u"; it is not written.")
                 << CloseList;
    return false;
}

// The node's writing run at the offset, passed on to the executable only when it agrees with its measure
// (RecordChecked); otherwise nothing is written. The run's size.
int32_t WriteChecked(CvxParseNode& node, CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                     int32_t iOffset, int32_t cExpected, int32_t cUnitBytes, const char16_t* pszWhat)
{
    if (pExecutable == nullptr)
        return node.Output(nullptr, pErrors, iOffset);
    CvxSectionRecorder recorder;
    int32_t cGiven = 0;
    if (RecordChecked(node, recorder, pErrors, iOffset, cExpected, cUnitBytes, pszWhat, cGiven))
        recorder.ReplayInto(*pExecutable);
    return cGiven;
}

} // namespace

int32_t CvxParseProgram::OutputDiscarded(CvxErrorInterface* pErrors)
{
    CvxSectionRecorder dropped;
    return Output(&dropped, pErrors, 0);
}

void CvxParseProgram::ForgetResolutions() noexcept
{
    // Swapped out rather than cleared, so that the tables' buckets go as well.
    std::unordered_map<std::u16string, int32_t>().swap(m_mapScores);
    std::unordered_map<std::u16string, const CvxParseDeclaration*>().swap(m_mapConversions);
    std::unordered_map<std::u16string, SvxOverloadChoice>().swap(m_mapChoices);
}

const int32_t* CvxParseProgram::FindScore(const std::u16string& strPair) const
{
    const auto it = m_mapScores.find(strPair);
    return it != m_mapScores.end() ? &it->second : nullptr;
}

const CvxParseProgram::SvxOverloadChoice* CvxParseProgram::FindChoice(const std::u16string& strKey) const
{
    const auto it = m_mapChoices.find(strKey);
    return it != m_mapChoices.end() ? &it->second : nullptr;
}

const CvxParseDeclaration* CvxParseProgram::FindConversion(const std::u16string& strPair) const
{
    const auto it = m_mapConversions.find(strPair);
    return it != m_mapConversions.end() ? it->second : nullptr;
}

CvxParseScopeDefinition* CvxParseProgram::pBodyScope() const noexcept
{
    return dynamic_cast<CvxParseScopeDefinition*>(Child(1));
}

CvxParseScopeDefinition* CvxParseProgram::pProgramScope() const noexcept
{
    CvxParseScopeDefinition* pBodyScope = this->pBodyScope();
    return pBodyScope != nullptr ? dynamic_cast<CvxParseScopeDefinition*>(pBodyScope->Child()) : nullptr;
}

int32_t CvxParseProgram::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                int32_t iOffset)
{
    CvxParseNode* pBody = this->pBody();
    CvxParseScopeDefinition* pBodyScope = this->pBodyScope();
    const int32_t cStatics = pBodyScope != nullptr ? pBodyScope->AssignStaticOffsets(0) : 0;

    int32_t cCode = 0;
    if (pBody != nullptr)
    {
        // The measuring run fixes the offsets (functions' IDs) that the writing run's calls refer to.
        const int32_t cMeasured = pBody->Output(nullptr, nullptr, iOffset);
        // The code is held until its writing run is over: an error only that run finds (a function declared
        // and never defined, whose call has nowhere to go) leaves the whole program unwritten, as an error of
        // the earlier passes does, instead of handing the executor code it must refuse.
        if (pExecutable == nullptr)
            cCode = pBody->Output(nullptr, pErrors, iOffset);
        else
        {
            const int32_t cErrorsBefore = pErrors != nullptr ? pErrors->cErrors() : 0;
            CvxSectionRecorder code;
            const bool fAgrees = RecordChecked(*pBody, code, pErrors, iOffset, cMeasured, 4,
                                               u"the program's code (words)", cCode);
            if (pErrors != nullptr && pErrors->cErrors() > cErrorsBefore)
                pExecutable = nullptr;
            else
            {
                pExecutable->SetSection(1, nullptr);
                if (fAgrees)
                    code.ReplayInto(*pExecutable);
            }
        }
    }
    else if (pExecutable != nullptr)
        pExecutable->SetSection(1, nullptr);

    if (pExecutable != nullptr)
        pExecutable->SetSection(2, nullptr);
    int32_t cData = 0;
    if (pBodyScope != nullptr)
        cData =
            WriteChecked(*pBodyScope, pExecutable, pErrors, iOffset, cStatics, 1, u"the static data (bytes)");

    if (pExecutable != nullptr)
    {
        pExecutable->SetSection(3, nullptr);
        // Without a registry (or its "PublicSymbols") the table stays empty.
        const CvxRegistry* pRegistry = CvxCore::pRegistry();
        auto* pPublicSymbols = pRegistry != nullptr
                                   ? pRegistry->FindAs<CvxTreeNode>(RegistryPaths::PublicSymbolsName())
                                   : nullptr;
        if (pPublicSymbols != nullptr && pBodyScope != nullptr)
        {
            pBodyScope->CopyPublics(pPublicSymbols, pExecutable, pErrors);
            if (CvxParseScopeDefinition* pProgramScope = this->pProgramScope())
                pProgramScope->CopyPublics(pPublicSymbols, pExecutable, pErrors);
        }
        pExecutable->SetSection(5, nullptr);
    }
    return cCode + cData;
}

} // namespace Quillomere
