// Test harness for the library's handlers: a core started once, a program's stack as a handler sees it
// (variables at the stack's bottom reached through references, an argument block laid out at its
// alignments above them), results read off the top, run-time errors as codes, standard output captured, and
// an attribute and a component whose properties are plain fields.
#pragma once

#include "Hxl/Library/libraryfunctions.h"

#include "Core/base/handles.h"
#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"
#include "Core/script/executor.h"

#include "support/runtimeerror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere::Test
{

class CvxLibraryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { CvxCore::RegisterResources(); }
    void TearDown() override { CvxCore::FreeResources(); }
};

inline ::testing::Environment* const g_pLibraryEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxLibraryEnvironment);

// The handler of the table's row with that name and signature; a test failure (and null) when none has it.
inline PvxNativeFunction Handler(const char16_t* pszName, const char16_t* pszSignature)
{
    for (const SvxLibraryFunction& row : LibraryFunctions())
        if (std::u16string_view(row.name) == pszName && std::u16string_view(row.signature) == pszSignature)
            return row.handler;
    ADD_FAILURE() << "no row " << CvxString(pszName).Latin1() << " " << CvxString(pszSignature).Latin1();
    return nullptr;
}

// What fn writes to standard output.
inline std::string OutputOf(const std::function<void()>& fn)
{
    std::ostringstream captured;
    std::streambuf* pOld = std::cout.rdbuf(captured.rdbuf());
    try
    {
        fn();
    }
    catch (...)
    {
        std::cout.rdbuf(pOld);
        throw;
    }
    std::cout.rdbuf(pOld);
    return captured.str();
}

// Properties of the tests: 1 int, 2 float, 3 double, 4 world, 5 vector, 6 vector2d, 7 color, 8 matrix,
// 9 string; other IDs go to the base.
struct SvxTestProperties
{
    int32_t i = 0;
    float f = 0.0f;
    double d = 0.0;
    int32_t w = 0;
    CvxVector3D j;
    CvxVector2D x;
    CvxTransparentColor g;
    CvxMatrix m{evxMatrixIdent};
    CvxString s;

    // True when the ID is one of them.
    bool Get(int32_t id, CvxPropertyValue* p) const
    {
        switch (id)
        {
        case 1:
            p->SetInt(i);
            return true;
        case 2:
            p->SetFloat(f);
            return true;
        case 3:
            p->SetDouble(d);
            return true;
        case 4:
            p->SetWorldID(w);
            return true;
        case 5:
            p->SetVector3D(j);
            return true;
        case 6:
            p->SetVector2D(x);
            return true;
        case 7:
            p->SetColor(g);
            return true;
        case 8:
            p->SetMatrix(m);
            return true;
        case 9:
            p->SetString(s);
            return true;
        default:
            return false;
        }
    }
    bool Set(int32_t id, const CvxPropertyValue& v)
    {
        switch (id)
        {
        case 1:
            i = v.Int();
            return true;
        case 2:
            f = v.Float();
            return true;
        case 3:
            d = v.Double();
            return true;
        case 4:
            w = v.WorldID();
            return true;
        case 5:
            j = v.Vector3D();
            return true;
        case 6:
            x = v.Vector2D();
            return true;
        case 7:
            g = v.Color();
            return true;
        case 8:
            m = v.Matrix();
            return true;
        case 9:
            s = v.String();
            return true;
        default:
            return false;
        }
    }
};

class CvxTestHolder : public CvxAttribute
{
public:
    explicit CvxTestHolder(CvxEntity* pEntity) : CvxAttribute(pEntity) { pEntity->LinkAttribute(this); }
    int32_t Type() const override { return 9001; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return nullptr; }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (!m_props.Get(pPath[0], pValue))
            CvxAttribute::GetPropertyValue(pPath, pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        if (!m_props.Set(pPath[0], value))
            CvxAttribute::SetPropertyValue(pPath, value);
    }
    SvxTestProperties m_props;
};

class CvxTestPart : public CvxAttributeComponent
{
public:
    int32_t Type() const override { return -12346; }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        m_props.Get(pPath[0], pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        m_props.Set(pPath[0], value);
    }
    SvxTestProperties m_props;
};

// A program's stack: variables from offset 0, one path of one ID per property, the argument block at
// kArguments.
class CvxLibraryStack
{
public:
    static constexpr uint32_t kArguments = 4096;

    explicit CvxLibraryStack(CvxWorld* pWorld = nullptr, CvxAttribute* pRunning = nullptr)
        : m_state(pWorld, pRunning)
    {
        m_state.SetExecutingAttribute(pRunning);
    }
    CvxLibraryStack(const CvxLibraryStack&) = delete;
    CvxLibraryStack& operator=(const CvxLibraryStack&) = delete;
    // Every handle variable gives its reference back.
    ~CvxLibraryStack()
    {
        for (uint32_t uReference : m_auHandleVariables)
            m_state.SetReferencedHandle(uReference, CvxObjectHandleBase());
    }

    CvxExecutorState& State() noexcept { return m_state; }

    // A new variable holding the value; the reference that names it.
    template <class T>
    uint32_t Variable(const T& value)
    {
        const uint32_t uOffset = (m_uVariables + 7) / 8 * 8;
        m_uVariables = uOffset + sizeof(T);
        EXPECT_LT(m_uVariables, kArguments);
        std::memcpy(m_state.StackBase() + uOffset, &value, sizeof(T));
        return m_state.MakeReference(evxRegionStack, uOffset, sizeof(T));
    }
    template <class T>
    T Read(uint32_t uReference) const
    {
        T value;
        m_state.ReadReference(uReference, &value, sizeof(T));
        return value;
    }
    // A handle variable holding a reference of h.
    uint32_t HandleVariable(const CvxObjectHandleBase& h = CvxObjectHandleBase())
    {
        const uint32_t uReference = Variable<int32_t>(0);
        m_state.SetReferencedHandle(uReference, h);
        m_auHandleVariables.push_back(uReference);
        return uReference;
    }
    // A one-ID property path.
    uint32_t Path(int32_t id) { return Variable(id); }

    CvxLibraryStack& Char(uint16_t c) { return Put(&c, 2, 2); }
    CvxLibraryStack& Int(int32_t i) { return Put(&i, 4, 4); }
    CvxLibraryStack& Float(float f) { return Put(&f, 4, 4); }
    CvxLibraryStack& Double(double d) { return Put(&d, 8, 8); }
    CvxLibraryStack& ID(const CvxAttributeID& id) { return Int(id.WorldID()).Int(id.ID()); }
    CvxLibraryStack& Reference(uint32_t u) { return Put(&u, 4, 4); }
    // A handle argument brings one reference of its own, as compiled code's values do, in a word marked as
    // owning it.
    CvxLibraryStack& Handle(const CvxObjectHandleBase& h)
    {
        CvxObjectHandleBase hCopy(h);
        return OwnedHandle(hCopy.Release());
    }
    // A handle whose reference the stack already holds (a result passed on), as an argument.
    CvxLibraryStack& OwnedHandle(int32_t iHandle)
    {
        Int(iHandle);
        m_aBlockHandles.emplace_back(static_cast<uint32_t>(m_aBlock.size() - sizeof(iHandle)), iHandle);
        return *this;
    }
    // A new object as a handle argument: the stack holds its only reference.
    CvxLibraryStack& New(CvxObject* pObject)
    {
        CvxObjectHandleBase h(pObject);
        return OwnedHandle(h.Release());
    }

    // Lays the block out and calls the handler; the top ends where the handler leaves it.
    void Call(PvxNativeFunction pfn, int32_t iAdjust = 0)
    {
        ASSERT_NE(pfn, nullptr);
        std::vector<unsigned char> aBlock;
        aBlock.swap(m_aBlock);
        if (!aBlock.empty())
            std::memcpy(m_state.StackBase() + kArguments, aBlock.data(), aBlock.size());
        for (const auto& [uAt, iHandle] : m_aBlockHandles)
            m_state.StackHandleMarks().Set(kArguments + uAt, iHandle);
        m_aBlockHandles.clear();
        m_state.SetStackTop(kArguments + static_cast<uint32_t>(aBlock.size()));
        m_state.SetStackAdjustment(iAdjust);
        pfn(&m_state);
    }
    void Call(const char16_t* pszName, const char16_t* pszSignature, int32_t iAdjust = 0)
    {
        Call(Handler(pszName, pszSignature), iAdjust);
    }

    // The result the handler pushed; taken off the top.
    template <class T>
    T Result()
    {
        T value;
        m_state.SetStackTop(m_state.StackTop() - sizeof(T));
        std::memcpy(&value, m_state.pStackTop(), sizeof(T));
        return value;
    }
    CvxObjectHandleBase ResultHandle() { return CvxObjectHandleBase(Result<int32_t>()); }
    template <class O>
    O ResultValue()
    {
        const CvxObjectHandleBase h = ResultHandle();
        const O* p = dynamic_cast<const O*>(h.GetPointer());
        EXPECT_NE(p, nullptr);
        return p != nullptr ? *p : O();
    }
    uint32_t Top() const { return m_state.StackTop(); }

private:
    CvxLibraryStack& Put(const void* p, size_t cBytes, size_t cAlign)
    {
        while (m_aBlock.size() % cAlign != 0)
            m_aBlock.push_back(0);
        const auto* pb = static_cast<const unsigned char*>(p);
        m_aBlock.insert(m_aBlock.end(), pb, pb + cBytes);
        return *this;
    }

    CvxExecutorState m_state;
    std::vector<unsigned char> m_aBlock;
    uint32_t m_uVariables = 0;
    std::vector<uint32_t> m_auHandleVariables;
    // The handle arguments of the block being laid out: offset and number.
    std::vector<std::pair<uint32_t, int32_t>> m_aBlockHandles;
};

// A world of its own with an entity holding the test attribute.
class LibraryWorld : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_pStack.reset();
        if (m_pWorld != nullptr)
            CvxWorld::Delete(m_pWorld);
    }

    CvxWorld* m_pWorld = new CvxWorld(CvxString(u"LibraryTest"));
    CvxEntity* m_pEntity = new CvxEntity(m_pWorld->pentCreateSceneRoot(), CvxString(u"Holder"));
    CvxTestHolder* m_pHolder = new CvxTestHolder(m_pEntity);
    std::unique_ptr<CvxLibraryStack> m_pStack = std::make_unique<CvxLibraryStack>(m_pWorld);
    CvxLibraryStack& S() { return *m_pStack; }
};

} // namespace Quillomere::Test
