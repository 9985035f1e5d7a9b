// What calls run: one verified content of a compiled object and its static block.
#include "Executor/hxlprogram.h"

#include "Executor/codewalk.h"
#include "Executor/fastcode.h"
#include "Executor/hxlobject.h"
#include "Executor/symbols.h"

#include "Core/model/entity.h"
#include "Core/model/world.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

CvxExecutorStatics::CvxExecutorStatics(const uint8_t* pbImage, int32_t cBytes)
    : m_ab(pbImage, pbImage + (cBytes > 0 ? cBytes : 0))
{
}

CvxExecutorStatics::~CvxExecutorStatics() = default;

CvxHXLProgram::CvxHXLProgram(const SvxCodeImage& image, const SvxCodeLayout& layout,
                             std::shared_ptr<SvxProgramOwner> pOwner)
    : m_aiCode(image.aiCode.Data(), image.aiCode.Data() + image.aiCode.Count()), m_layout(layout),
      m_abInitial(image.abData.Data(), image.abData.Data() + image.cDataBytes), m_pStatics(nullptr),
      m_pOwner(std::move(pOwner))
{
    m_pStatics = new CvxExecutorStatics(m_abInitial.data(), image.cDataBytes);
    m_hStatics.Reset(m_pStatics);
    // Code can push any number as a value handle; the static block must outlive whatever it releases.
    CvxObjectHandleBase::Pin(m_hStatics.Get());

    // A call through an attribute of another kind hands back as many zero bytes as its symbol's result.
    CvxSymbolIndex symbols;
    IvxInstructions walk(Code(), cWords());
    for (SvxDecoded d; walk.Next(d);)
    {
        if (d.pInstruction->opcode != FixedOpcode("call_public_t"))
            continue;
        const int32_t idSymbol = d.Int(0);
        const CvxSymbolIndex::SvxSymbol* pSymbol = symbols.Find(idSymbol);
        const int32_t cBytes = pSymbol != nullptr ? CvxSignature(pSymbol->strType).ResultBytes() : 0;
        if (CallResultBytes(idSymbol) == 0 && cBytes > 0)
            m_aCallResults.push_back({idSymbol, cBytes});
    }

    m_aHandleSlots.resize(static_cast<size_t>(m_layout.aFunctions.Count()));
    for (int32_t i = m_layout.aPublics.Count() - 1; i >= 0; --i)
    {
        // The first entry of a function wins, as FindPublic finds it.
        const SvxPublicLayout& entry = m_layout.aPublics.Data()[i];
        const int32_t iFunction =
            entry.kind == SvxPublicLayout::evxFunction ? m_layout.FunctionAt(entry.iOffset) : -1;
        const CvxSymbolIndex::SvxSymbol* pSymbol = iFunction >= 0 ? symbols.Find(entry.idSymbol) : nullptr;
        if (pSymbol != nullptr)
            m_aHandleSlots[static_cast<size_t>(iFunction)] = SvxHandleSlots::Of(pSymbol->strType);
    }
}

const SvxHandleSlots& CvxHXLProgram::HandleSlots(int32_t iFunction) const noexcept
{
    static const SvxHandleSlots kNone;
    return iFunction >= 0 && static_cast<size_t>(iFunction) < m_aHandleSlots.size()
               ? m_aHandleSlots[static_cast<size_t>(iFunction)]
               : kNone;
}

CvxHXLProgram::~CvxHXLProgram()
{
    CvxObjectHandleBase::Unpin(m_hStatics.Get());
}

int32_t CvxHXLProgram::PublicFunction(int32_t idSymbol) const noexcept
{
    const SvxPublicLayout* pEntry = m_layout.FindPublic(idSymbol);
    return pEntry != nullptr && pEntry->kind == SvxPublicLayout::evxFunction
               ? m_layout.FunctionAt(pEntry->iOffset)
               : -1;
}

void CvxHXLProgram::RestoreStatics() noexcept
{
    const CvxEnterCriticalSection lock(&m_pStatics->HandleMarksLock());
    if (!m_abInitial.empty())
        std::memcpy(StaticBytes(), m_abInitial.data(), m_abInitial.size());
    m_pStatics->HandleMarks().Clear();
}

CvxWorld* CvxHXLProgram::pWorld() const noexcept
{
    const CvxAttrHXLObject* pObject = m_pOwner->pObject;
    const CvxEntity* pEntity = pObject != nullptr ? pObject->Entity() : nullptr;
    return pEntity != nullptr ? pEntity->World() : nullptr;
}

int32_t CvxHXLProgram::WorldID() const noexcept
{
    const CvxWorld* pWorld = this->pWorld();
    return pWorld != nullptr ? pWorld->ID() : 0;
}

int32_t CvxHXLProgram::CallResultBytes(int32_t idSymbol) const noexcept
{
    const auto it = std::find_if(m_aCallResults.begin(), m_aCallResults.end(),
                                 [idSymbol](const SvxCallResult& r) { return r.idSymbol == idSymbol; });
    return it != m_aCallResults.end() ? it->cBytes : 0;
}

std::shared_ptr<const CvxFastCode> CvxHXLProgram::FastCode() const
{
    std::lock_guard<std::mutex> lock(m_fastLock);
    if (m_pFast == nullptr || !m_pFast->IsCurrent())
        m_pFast = std::make_shared<const CvxFastCode>(*this);
    return m_pFast;
}

} // namespace Quillomere
