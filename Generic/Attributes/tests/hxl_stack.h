// Test helper for script functions: a program's stack as a native function sees it (handle slots for "&"
// arguments below an argument block laid out in signature order), colour arrays as scripts hold them, the
// code of a run-time error, and a fixture that calls functions by name on attributes and reads their results.
#pragma once

#include "Core/base/handles.h"
#include "Core/model/attribute.h"
#include "Core/script/executor.h"
#include "Core/script/geomhxl.h"

#include "support/runtimeerror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere::Test
{

// The native function of a table by its name; null when the table has none.
inline PvxNativeFunction FindHxlFunction(std::span<const SvxHxlFunction> table, const std::string& strName)
{
    for (const SvxHxlFunction& f : table)
        if (strName == f.pszName)
            return f.pfnHandler;
    return nullptr;
}

// A new shared array of new colour values.
inline CvxObjectHandleBase NewColorArray(const std::vector<CvxTransparentColor>& aColors)
{
    auto* pArray = new CvxObjectDynArray<CvxObjectHandleBase>();
    CvxObjectHandleBase hArray(static_cast<CvxObject*>(pArray));
    pArray->SetCount(static_cast<int32_t>(aColors.size()));
    for (size_t k = 0; k < aColors.size(); ++k)
        pArray->Data()[k].Reset(static_cast<CvxObject*>(new CvxObjectColor(aColors[k])));
    return hArray;
}

inline CvxObjectDynArray<CvxObjectHandleBase>* ColorArray(const CvxObjectHandleBase& h)
{
    return dynamic_cast<CvxObjectDynArray<CvxObjectHandleBase>*>(h.GetPointer());
}

// The colour element k of an array names, as packed RGBA (0 for an element without a colour).
inline uint32_t ElementRGBA(const CvxObjectHandleBase& hArray, int32_t k)
{
    const auto* pColor = dynamic_cast<const CvxObjectColor*>(ColorArray(hArray)->Data()[k].GetPointer());
    return pColor != nullptr ? pColor->GetPackedRGBA8() : 0u;
}

// The stack of one program. Slots for handles lie at its bottom; each call lays its arguments out from
// kArguments on, sets the top after them and the adjustment given, and calls the function.
class CvxScriptStack
{
public:
    static constexpr uint32_t kSlotBytes = 4;
    static constexpr uint32_t kMaxSlots = 32;
    static constexpr uint32_t kArguments = kMaxSlots * kSlotBytes + 64;

    explicit CvxScriptStack(CvxWorld* pWorld) : m_state(pWorld, nullptr) {}
    CvxScriptStack(const CvxScriptStack&) = delete;
    CvxScriptStack& operator=(const CvxScriptStack&) = delete;
    // Every slot gives back the reference it holds.
    ~CvxScriptStack()
    {
        for (uint32_t i = 0; i < m_cSlots; ++i)
            CvxObjectHandleBase hReleased(SlotHandle(i));
    }

    CvxExecutorState& State() noexcept { return m_state; }

    // A new slot holding a reference of h; the reference number that points at it.
    uint32_t Slot(const CvxObjectHandleBase& h)
    {
        EXPECT_LT(m_cSlots, kMaxSlots);
        CvxObjectHandleBase hCopy(h);
        const int32_t iHandle = hCopy.Release();
        const uint32_t uOffset = m_cSlots++ * kSlotBytes;
        std::memcpy(m_state.StackBase() + uOffset, &iHandle, sizeof(iHandle));
        m_state.StackHandleMarks().Set(uOffset, iHandle);
        return m_state.MakeReference(evxRegionStack, uOffset, kSlotBytes);
    }
    // The handle number slot i holds now.
    int32_t SlotHandle(uint32_t i) const
    {
        int32_t iHandle;
        std::memcpy(&iHandle, m_state.StackBase() + i * kSlotBytes, sizeof(iHandle));
        return iHandle;
    }

    CvxScriptStack& Int(int32_t i) { return Bytes(&i, sizeof(i)); }
    CvxScriptStack& Float(float f) { return Bytes(&f, sizeof(f)); }
    CvxScriptStack& Double(double d) { return Bytes(&d, sizeof(d)); }
    CvxScriptStack& Attribute(const CvxAttributeID& id)
    {
        Int(id.WorldID());
        return Int(id.ID());
    }
    // A handle as an argument, as compiled code passes one: a reference of its own in a word marked as
    // holding it, which the called function takes over and releases.
    CvxScriptStack& Handle(const CvxObjectHandleBase& h)
    {
        CvxObjectHandleBase hPassed(h);
        const int32_t iHandle = hPassed.Release();
        m_aHandles.emplace_back(static_cast<uint32_t>(m_aArguments.size()), iHandle);
        return Int(iHandle);
    }
    CvxScriptStack& Reference(uint32_t u) { return Bytes(&u, sizeof(u)); }
    CvxScriptStack& Zeros(uint32_t cBytes)
    {
        m_aArguments.insert(m_aArguments.end(), cBytes, 0);
        return *this;
    }
    uint32_t ArgumentBytes() const noexcept { return static_cast<uint32_t>(m_aArguments.size()); }

    // Lays the arguments out and calls the function; the arguments are used up whether or not it throws.
    void Call(PvxNativeFunction pfn, int32_t iAdjust = 0)
    {
        ASSERT_NE(pfn, nullptr);
        const std::vector<unsigned char> aArguments = std::move(m_aArguments);
        m_aArguments.clear();
        std::memcpy(m_state.StackBase() + kArguments, aArguments.data(), aArguments.size());
        for (const auto& [uAt, iHandle] : m_aHandles)
            m_state.StackHandleMarks().Set(kArguments + uAt, iHandle);
        m_aHandles.clear();
        m_state.SetStackTop(kArguments + static_cast<uint32_t>(aArguments.size()));
        m_state.SetStackAdjustment(iAdjust);
        pfn(&m_state);
    }
    uint32_t Top() const noexcept { return m_state.StackTop(); }

private:
    CvxScriptStack& Bytes(const void* p, size_t c)
    {
        const auto* pb = static_cast<const unsigned char*>(p);
        m_aArguments.insert(m_aArguments.end(), pb, pb + c);
        return *this;
    }

    CvxExecutorState m_state;
    std::vector<unsigned char> m_aArguments;
    // The handle arguments laid out: offset and number.
    std::vector<std::pair<uint32_t, int32_t>> m_aHandles;
    uint32_t m_cSlots = 0;
};

// The functions of one interface, with the kind its script names start with ("Light" for "LightInterface@").
struct SvxHxlTable
{
    const char* pszKind;
    std::span<const SvxHxlFunction> functions;
};

// The native function of the first table that has the name; a test failure (and null) when none has it.
inline PvxNativeFunction FindHxlFunction(const std::vector<SvxHxlTable>& tables, const std::string& strName)
{
    for (const SvxHxlTable& table : tables)
        if (PvxNativeFunction pfn = FindHxlFunction(table.functions, strName))
            return pfn;
    ADD_FAILURE() << "no function " << strName;
    return nullptr;
}

// A fixture over Base (which gives m_pWorld) with a script stack on its world: calls a function with an
// attribute as its first argument and reads back the result it leaves.
template <class Base>
class TvxHxlScriptTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        m_pStack = std::make_unique<CvxScriptStack>(this->m_pWorld);
    }
    void TearDown() override
    {
        m_pStack.reset();
        Base::TearDown();
    }

    // Calls the function of the tables by name with the attribute as its first argument (an ID that names no
    // attribute for null) and whatever push adds after it.
    void CallIn(const std::vector<SvxHxlTable>& tables, const char* pszName, const CvxAttribute* pAttribute,
                const std::function<void(CvxScriptStack&)>& push)
    {
        m_pStack->Attribute(pAttribute != nullptr ? pAttribute->AttributeID()
                                                  : CvxAttributeID(this->m_pWorld->ID(), 999999));
        if (push)
            push(*m_pStack);
        m_pStack->Call(FindHxlFunction(tables, pszName));
    }

    // The result left by the call, of the given size; the stack is read back to where the arguments began.
    uint32_t ResultBytes() const { return m_pStack->Top() - CvxScriptStack::kArguments; }
    // A handle result; the test now holds its only reference.
    CvxObjectHandleBase ResultHandle()
    {
        EXPECT_EQ(ResultBytes(), 4u);
        CvxObjectHandleBase h = m_pStack->State().PopObjectHandle();
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(h.Get()), 1);
        return h;
    }
    CvxVector3D ResultVector()
    {
        const CvxObjectHandleBase h = ResultHandle();
        const auto* pVector = dynamic_cast<const CvxObjectVector*>(h.GetPointer());
        EXPECT_NE(pVector, nullptr);
        return pVector != nullptr ? CvxVector3D(*pVector) : CvxVector3D(-99.0f, -99.0f, -99.0f);
    }
    CvxTransparentColor ResultColor()
    {
        const CvxObjectHandleBase h = ResultHandle();
        const auto* pColor = dynamic_cast<const CvxObjectColor*>(h.GetPointer());
        EXPECT_NE(pColor, nullptr);
        return pColor != nullptr ? CvxTransparentColor(*pColor)
                                 : CvxTransparentColor(-1.0f, -1.0f, -1.0f, -1.0f);
    }
    CvxMatrix ResultMatrix()
    {
        const CvxObjectHandleBase h = ResultHandle();
        const auto* pMatrix = dynamic_cast<const CvxObjectMatrix*>(h.GetPointer());
        EXPECT_NE(pMatrix, nullptr);
        return pMatrix != nullptr ? CvxMatrix(*pMatrix) : CvxMatrix();
    }
    float ResultFloat()
    {
        EXPECT_EQ(ResultBytes(), 4u);
        return m_pStack->State().PopFloat();
    }
    int32_t ResultInt()
    {
        EXPECT_EQ(ResultBytes(), 4u);
        return m_pStack->State().PopInt();
    }
    CvxEntityID ResultEntity()
    {
        EXPECT_EQ(ResultBytes(), 8u);
        return m_pStack->State().PopEntityID();
    }

    std::unique_ptr<CvxScriptStack> m_pStack;
};

} // namespace Quillomere::Test
