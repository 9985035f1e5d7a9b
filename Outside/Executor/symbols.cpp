// The registry's public symbols by ID, gathered once.
#include "Executor/symbols.h"

#include "Core/model/core.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/script/executor.h"

namespace Quillomere
{

namespace
{

// Works out which values in a signature are object handles and answers symbol look-ups by ID. The
// first letter of a type decides whether it is a handle, and SvxHandleSlots::Of combines that test
// with the argument layout. CvxSymbolIndex copies names and types out of the registry on its first
// look-up and answers from its own map after that.
bool IsHandleLetter(char16_t c) noexcept
{
    switch (c)
    {
    case u's':
    case u'S':
    case u'j':
    case u'J':
    case u'x':
    case u'X':
    case u'm':
    case u'M':
    case u'g':
    case u'G':
    case u'#':
    case u'o':
    case u'O':
    case u'!':
    case u'[':
    case u'k':
        return true;
    default:
        return false;
    }
}

} // namespace

bool HoldsHandle(const CvxConstantString& strType)
{
    return strType.Length() > 0 && IsHandleLetter(strType[0]);
}

SvxHandleSlots SvxHandleSlots::Of(const CvxConstantString& strSignature)
{
    SvxHandleSlots slots;
    const CvxSignature signature(strSignature);
    if (!signature.IsFunction())
        return slots;
    uint32_t uAt = 0;
    for (int32_t i = 0; i < signature.cArguments(); ++i)
    {
        const SvxSignatureType& type = signature.Argument(i);
        // Offsets past an argument of unknown size can't be worked out. Those already found stand,
        // and the result is still judged below.
        if (type.cBytes < 0)
            break;
        const char16_t c = strSignature[type.iStart];
        const uint32_t cAlign = type.cBytes == 2 ? 2 : c == u'd' && type.cBytes == 8 ? 8 : 4;
        // Rounds up to the alignment. With arguments of 4 bytes, a double and a 4-byte string,
        // they land at 0, 8 and 16, so the string's slot is 16.
        uAt = (uAt + cAlign - 1) / cAlign * cAlign;
        if (type.cBytes == 4 && IsHandleLetter(c))
            slots.auArguments.push_back(uAt);
        uAt += static_cast<uint32_t>(type.cBytes);
    }
    const SvxSignatureType& result = signature.Result();
    slots.fResult = result.cBytes == 4 && IsHandleLetter(strSignature[result.iStart]);
    return slots;
}

const CvxSymbolIndex::SvxSymbol* CvxSymbolIndex::Find(int32_t idSymbol)
{
    if (!m_fGathered)
        Gather();
    const auto it = m_symbols.find(idSymbol);
    return it != m_symbols.end() ? &it->second : nullptr;
}

void CvxSymbolIndex::Gather()
{
    // Set ahead of the early returns: a first call that finds no registry or no root leaves the
    // index empty for good, and symbols added later are not seen.
    m_fGathered = true;
    const CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    CvxRegistryReadLock lock(pRegistry);
    const CvxRegistryEntry* pRoot =
        pRegistry->FindChild(pRegistry->Root(), RegistryPaths::PublicSymbolsName());
    if (pRoot == nullptr)
        return;
    // The same walk as CvxRegistrySymbol::Find (int): the first symbol met with an ID is the one it names.
    IvxRegistryLeaves leaves(pRoot, CvxCore::pwldSystem());
    for (CvxRegistryEntry* pEntry = leaves.This(); pEntry != nullptr; pEntry = leaves.Next())
        if (auto* pSymbol = dynamic_cast<CvxRegistrySymbol*>(pEntry))
            m_symbols.try_emplace(pSymbol->ID(), SvxSymbol{pSymbol->strSymbolName(), pSymbol->strName()});
}

} // namespace Quillomere
