// Test fixture for the compiler: a core started as the host starts it, with the executor and the compiler
// loaded into the system world from the build's module folder before the core publishes its functions.
#pragma once

#include "Hxl/Compiler/compilermodule.h"
#include "Hxl/Compiler/hxldebug.h"
#include "Hxl/Compiler/hxlsource.h"
#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/parsenode.h"
#include "Hxl/Compiler/tests/textsource.h"
#include "Hxl/Compiler/textsource.h"

#include "Executor/hxlobject.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere::Test
{

class CvxCompilerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartCoreWithCompiler(CvxString(NIVREL_MODULE_DIR)); }
    void TearDown() override { CvxCore::FreeResources(); }
};

inline ::testing::Environment* const g_pCompilerEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxCompilerEnvironment);

struct SvxWorldDeleter
{
    void operator()(CvxWorld* p) const { CvxWorld::Delete(p); }
};
using CvxWorldPtr = std::unique_ptr<CvxWorld, SvxWorldDeleter>;

// The core's error list entries as "code line text".
inline std::vector<std::string> Errors()
{
    std::vector<std::string> a;
    CvxErrorInterface& errors = CvxCore::arcError();
    const int32_t c = errors.cErrors() + errors.cWarnings();
    for (int32_t i = 0; i < c; ++i)
        a.push_back(std::to_string(errors.ErrorCode(i)) + " " + std::to_string(errors.Position(i)) + " " +
                    errors.strDescription(i).UTF8());
    return a;
}

// A source attribute holding the text on a new root entity of the world.
inline CvxAttrHXLSource* NewSource(CvxWorld& world, const char16_t* pszText,
                                   const char16_t* pszEntity = u"Thing")
{
    auto* pSource = new CvxAttrHXLSource(new CvxEntity(world.pentCreateSceneRoot(), CvxString(pszEntity)));
    pSource->SetText(CvxString(pszText), nullptr);
    return pSource;
}

// What a reader does once the world is built: its "POI/World/OnCreate", which compiles its sources.
inline void AnnounceCreation(CvxWorld& world)
{
    CvxWorld* pWorld = &world;
    int32_t iResult = 0;
    if (CvxWorld::CvxPoint* pPoint = world.pOnCreate())
        pPoint->Raise(pWorld, iResult);
}

// Natives declared in the compiler's native scope for the span of a test, as (name, signature), each with a
// plain native node: the run-time library's functions that a test's programs need without loading it.
class CvxDeclaredNatives
{
public:
    explicit CvxDeclaredNatives(std::initializer_list<std::pair<const char16_t*, const char16_t*>> natives)
    {
        CvxRegistryHXLScope* pScope = CvxModuleHXLCompiler::pInstance()->pNativeScope();
        for (const auto& [pszName, pszSignature] : natives)
        {
            auto* pDeclaration =
                new CvxParseDeclaration(CvxString(pszName), CvxTypeSig(CvxString(pszSignature)), 0, 0);
            pDeclaration->SetUsage(new CvxParseFunctionNative(pDeclaration, -1));
            m_aEntries.emplace_back(pScope->AddDeclaration(pDeclaration));
        }
    }

private:
    std::vector<std::unique_ptr<CvxRegistryEntry>> m_aEntries;
};

// Publishes a struct as a module does, its members given as (name, signature); 1 when the compiler took it.
inline int32_t PublishStruct(const char16_t* pszName, const char16_t* pszSignature,
                             std::initializer_list<std::pair<const char16_t*, const char16_t*>> members)
{
    CvxCompilerMembers aMembers;
    for (const auto& [pszMember, pszMemberSignature] : members)
    {
        aMembers[aMembers.Count()].m_strName = CvxString(pszMember);
        aMembers[aMembers.Count() - 1].m_strSignature = CvxString(pszMemberSignature);
    }
    return CvxExecutorState::RegisterStruct(nullptr, CvxString(pszName), CvxString(pszSignature), aMembers,
                                            nullptr);
}

class CompilerTest : public ::testing::Test
{
protected:
    void SetUp() override { CvxCore::arcError().Reset(); }
};

// Trees built by hand: declarations made for their functions and values, deleted after the nodes below the
// root that use them; the parser sets the scopes of look-up.
class HandBuiltTreeTest : public CompilerTest
{
protected:
    CvxParseDeclaration* Declare(const char16_t* pszName, const char16_t* pszSignature)
    {
        m_aDeclarations.push_back(std::make_unique<CvxParseDeclaration>(
            CvxString(pszName), CvxTypeSig(CvxString(pszSignature)), 0, 0));
        return m_aDeclarations.back().get();
    }
    // A value of the type that is no constant: a call of a native without arguments, one word of code with
    // the opcode.
    CvxParseNode* NativeValue(const char16_t* pszType, int32_t iOpcode)
    {
        return new CvxParseFunctionNative(Declare(u"arg", (u"()" + std::u16string(pszType)).c_str()),
                                          iOpcode);
    }

    SvxParse m_parse{u""};
    CvxParseNode m_root;
    CvxErrorList m_errors;
    std::vector<std::unique_ptr<CvxParseDeclaration>> m_aDeclarations;

    void TearDown() override
    {
        while (CvxDAGNode* pNode = m_root.Child())
            delete pNode;
    }
};

} // namespace Quillomere::Test
