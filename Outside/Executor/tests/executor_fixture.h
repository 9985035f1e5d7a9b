// Test fixture for the executor: a core started as the host starts it, with the executor module loaded into
// the system world from the build's module folder, and helpers that make compiled objects, assemble code into
// them and read the core's error list.
#pragma once

#include "Executor/tests/assembler/hxlassembler.h"
#include "Executor/tests/assembler/hxlnatives.h"

#include "Executor/disassembler.h"
#include "Executor/executormodule.h"
#include "Executor/hxlobject.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere::Test
{

class CvxExecutorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CvxCore::RegisterResources();
        new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString(NIVREL_MODULE_DIR));
        CvxWorld& system = CvxCore::wldSystem();
        CvxLoadModuleLibrary::Create(CvxString(u"executor"), CvxString(u"executor"))
            ->LinkLastChild(system.pmodLoadModuleRoot());
        system.LoadModules();
        system.RegisterModulesResources();
        system.AcquireModulesResources();
    }
    void TearDown() override { CvxCore::FreeResources(); }
};

inline ::testing::Environment* const g_pExecutorEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxExecutorEnvironment);

struct SvxWorldDeleter
{
    void operator()(CvxWorld* p) const { CvxWorld::Delete(p); }
};
using CvxWorldPtr = std::unique_ptr<CvxWorld, SvxWorldDeleter>;

// An object on a new entity of the world.
inline CvxAttrHXLObject* NewObject(CvxWorld& world, const char16_t* pszEntity = u"Thing")
{
    return new CvxAttrHXLObject(new CvxEntity(world.pentCreateSceneRoot(), CvxString(pszEntity)));
}

// The core's error list entries as "code text".
inline std::vector<std::string> Errors()
{
    std::vector<std::string> a;
    CvxErrorInterface& errors = CvxCore::arcError();
    const int32_t c = errors.cErrors() + errors.cWarnings();
    for (int32_t i = 0; i < c; ++i)
        a.push_back(std::to_string(errors.ErrorCode(i)) + " " + errors.strDescription(i).Latin1());
    return a;
}

// A world with one object, the error list emptied.
class ExecutorObject : public ::testing::Test
{
protected:
    void SetUp() override { CvxCore::arcError().Reset(); }
    // The natives a test registered go with it.
    void TearDown() override
    {
        for (int32_t opcode : m_aiNatives)
            RemoveNative(opcode);
    }

    int32_t Native(const std::string& strNameAtSignature)
    {
        return Native(strNameAtSignature, NativeHandler(strNameAtSignature));
    }
    int32_t Native(const std::string& strNameAtSignature, PvxNativeFunction pfnHandler)
    {
        const int32_t opcode = RegisterNative(strNameAtSignature, pfnHandler);
        m_aiNatives.push_back(opcode);
        return opcode;
    }

    // The source assembled and written into the object as a compile writes it; whether it holds code then.
    bool Compile(const std::string& strSource)
    {
        Assemble(strSource).WriteTo(*m_pObject);
        return m_pObject->HoldsCode();
    }
    std::string Dump() const { return DumpObject(*m_pObject).Latin1(); }

    std::vector<int32_t> m_aiNatives;
    CvxWorldPtr m_pWorld{new CvxWorld(CvxString(u"Test"))};
    CvxAttrHXLObject* m_pObject = NewObject(*m_pWorld);
};

} // namespace Quillomere::Test
