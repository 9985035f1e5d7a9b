// The compiler module: its registry entries, the executor bridge that declares published functions, the
// compile of a new world's sources and the compile point's failures.
#include "Hxl/Compiler/tests/compiler_fixture.h"

#include "Hxl/Compiler/compile.h"
#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/parsenode.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"

#include "Executor/executorpoints.h"

#include "Core/script/executor.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Checks the compiler module through process-wide state: the core registry, the native scope, the
// fixed opcodes and the shared error list. Small look-up helpers turn a path or a name with its
// signature into an entry, a declaration or an opcode, and the tests compare what they give before
// and after an action. Functions and structs are published through the executor's side and looked
// for on the compiler's side. Sources are compiled either by announcing a world's creation or by
// raising the compile point directly. A test that renames an entry or redirects the diagnostics
// has to put it back, since later tests in the process use the same objects.
void NativeProbe(CvxExecutorState*) {}

bool InRegistry(const char16_t* pszPath)
{
    return CvxCore::Registry().Find(CvxString(pszPath)) != nullptr;
}

const CvxParseFunctionNative* Native(const char16_t* pszName, const char16_t* pszSignature)
{
    // Name and signature together select the symbol. The answer is null both when there is no such
    // symbol and when its usage is something other than a native function, such as a struct.
    CvxRegistryHXLSymbol* pSymbol = CvxModuleHXLCompiler::pInstance()->pNativeScope()->FindSymbol(
        CvxString(pszName), CvxString(pszSignature));
    return pSymbol != nullptr ? dynamic_cast<const CvxParseFunctionNative*>(pSymbol->pDeclaration()->pUsage())
                              : nullptr;
}

using ModuleTest = CompilerTest;

TEST_F(ModuleTest, RegistersItsEntriesAndDeclaresTheCoresFunctions)
{
    // The last two paths are one function seen from both sides: the compiler's scope puts a slash
    // between name and signature, while the executor's opcode entry joins them with an @.
    for (const char16_t* pszPath :
         {u"Modules/HXLCompiler", u"HXL/Compiler/Compile", u"Attributes/Source/HXLSource",
          u"Attributes/Debug/HXLDebug", u"AttrInterfaces/Source/HXLSource/Standard",
          u"AttrInterfaces/Text/HXLSource/Standard", u"AttrInterfaces/Debug/HXLDebug/Standard",
          u"HXL/Compiler/Native_Scope/CameraInterface@NearClip/(T)f",
          u"HXL/Executor/OpCodes/CameraInterface@NearClip@(T)f"})
        EXPECT_TRUE(InRegistry(pszPath)) << CvxString(pszPath).UTF8();
    const auto* pModule = CvxModuleHXLCompiler::pInstance();
    ASSERT_NE(pModule, nullptr);
    EXPECT_EQ(pModule->strInformation().UTF8(), "HXL compiler module for NIVREL");
    EXPECT_EQ(pModule->cVersion(), 1);
    const CvxParseFunctionNative* pNearClip = Native(u"CameraInterface@NearClip", u"(T)f");
    ASSERT_NE(pNearClip, nullptr);
    // Zero is a valid opcode; a negative number means that none was given.
    EXPECT_GE(pNearClip->OpCode(), 0);
}

int32_t RegisteredOpcode(const char16_t* pszName)
{
    // A missing entry and one of another type both give -1, so a comparison with this result
    // proves something only if the opcode is also known not to be -1.
    const auto* pEntry = dynamic_cast<const CvxRegistryName*>(
        CvxCore::Registry().Find(CvxString(u"HXL/Executor/OpCodes/") + CvxString(pszName)));
    return pEntry != nullptr ? pEntry->ID() : -1;
}

TEST_F(ModuleTest, TheFixedOpcodesComeFromTheExecutorsEntries)
{
    EXPECT_EQ(CvxParseNode::m_OpCodeDrop, RegisteredOpcode(u"drop"));
    EXPECT_EQ(CvxParseNode::m_OpCodeLiteralIntN1, RegisteredOpcode(u"push_-1"));
    EXPECT_EQ(CvxParseNode::m_OpCodeGetTM, RegisteredOpcode(u"gettm"));
    // The equalities above would also hold if both sides were -1. These two lines rule that out
    // for gettm and show that the opcodes are not all one value.
    EXPECT_NE(CvxParseNode::m_OpCodeDrop, CvxParseNode::m_OpCodeGetTM);
    EXPECT_NE(CvxParseNode::m_OpCodeGetTM, -1);

    // An entry the executor lacks leaves its opcode illegal and the others as they were.
    auto* pEntry = CvxCore::Registry().Find(CvxString(u"HXL/Executor/OpCodes/gettm"));
    ASSERT_NE(pEntry, nullptr);
    // Renaming hides the entry from look-up by path but keeps the object, so the same entry with
    // the same ID can be brought back below. The static opcodes change only when InitOpCodes reads
    // the registry again.
    pEntry->SetstrName(CvxString(u"gettm_withdrawn"));
    CvxParseNode::InitOpCodes();
    EXPECT_EQ(CvxParseNode::m_OpCodeGetTM, CvxParseNode::m_OpCodeIllegal);
    EXPECT_EQ(CvxParseNode::m_OpCodeGetEM, RegisteredOpcode(u"getem"));
    // Both steps are needed: the name for the registry, and InitOpCodes for the statics. Without
    // them the tests that follow would write an illegal opcode for gettm.
    pEntry->SetstrName(CvxString(u"gettm"));
    CvxParseNode::InitOpCodes();
    EXPECT_EQ(CvxParseNode::m_OpCodeGetTM, RegisteredOpcode(u"gettm"));
}

TEST_F(ModuleTest, EachEntryAnnouncesTheModuleAndHandsOutTheOneObject)
{
    std::ostringstream diagnostics;
    CvxCore::SetDiagnosticStream(&diagnostics);
    CvxModule* pModule = nullptr;
    // The module is already in place here, so this is a repeated entry: the announcement is
    // written again, but the pointer handed out is the existing instance.
    ModuleEntryPoint(&CvxCore::wldSystem(), &pModule);
    // The stream is a local object, so the core must let go of it before the test returns.
    CvxCore::SetDiagnosticStream(nullptr);
    EXPECT_EQ(pModule, CvxModuleHXLCompiler::pInstance());
    EXPECT_EQ(diagnostics.str(), "-- Initialising HXL Compiler module.\n");
}

TEST_F(ModuleTest, APublishedFunctionGetsAnOpcodeAndIsWithdrawnWithIt)
{
    const CvxString strName(u"Probe@Run"), strSignature(u"(i,S)v");
    // The registration goes to the executor alone. The declaration found next in the native scope
    // comes from the bridge between the two, and no compiler call is made here.
    EXPECT_EQ(CvxExecutorState::RegisterFunction(nullptr, strName, strSignature, &NativeProbe, nullptr), 1);
    const CvxParseFunctionNative* pNative = Native(u"Probe@Run", u"(i,S)v");
    ASSERT_NE(pNative, nullptr);
    EXPECT_GE(pNative->OpCode(), 0);
    EXPECT_EQ(pNative->pDeclaration()->Sig().strText().UTF8(), "(i,S)v");
    EXPECT_TRUE(InRegistry(u"HXL/Executor/OpCodes/Probe@Run@(i,S)v"));

    // One removal takes away both the compiler's symbol and the executor's opcode entry. The test
    // looks the function up again instead of reading pNative, which must not be used past this
    // point.
    EXPECT_EQ(CvxExecutorState::Remove(nullptr, strName, strSignature, nullptr), 1);
    EXPECT_EQ(Native(u"Probe@Run", u"(i,S)v"), nullptr);
    EXPECT_FALSE(InRegistry(u"HXL/Executor/OpCodes/Probe@Run@(i,S)v"));
    // Withdrawing what is not declared answers nothing.
    EXPECT_EQ(CvxExecutorState::Remove(nullptr, strName, strSignature, nullptr), 0);
}

TEST_F(ModuleTest, APublishedStructIsDeclaredInTheNativeScope)
{
    // The signature is built from the members in order, each as a reference: a member published as
    // f appears as &f.
    EXPECT_EQ(PublishStruct(u"Probe3", u"{&f,&f,&f}", {{u"x", u"f"}, {u"y", u"f"}, {u"z", u"f"}}), 1);
    EXPECT_TRUE(InRegistry(u"HXL/Compiler/Native_Scope/Probe3/{&f,&f,&f}"));
}

TEST_F(ModuleTest, APublishedStructsMembersAreReferencesLaidOutInOrder)
{
    // The three sizes are chosen to make padding visible: c takes byte 0, d needs a multiple of 8
    // and so skips to 8, and i follows at 16.
    ASSERT_EQ(PublishStruct(u"ProbeMixed", u"{&c,&d,&i}", {{u"c", u"c"}, {u"d", u"d"}, {u"i", u"i"}}), 1);
    CvxRegistryHXLSymbol* pSymbol = CvxModuleHXLCompiler::pInstance()->pNativeScope()->FindSymbol(
        CvxString(u"ProbeMixed"), CvxString(u"{&c,&d,&i}"));
    ASSERT_NE(pSymbol, nullptr);
    CvxParseDeclaration* pStruct = pSymbol->pDeclaration();
    // The declaration carries two nodes: the usage, which is what a mention of the struct's name
    // yields, and the definition, which holds the members as its children.
    EXPECT_NE(dynamic_cast<CvxParseStructRef*>(pStruct->pUsage()), nullptr);
    auto* pDefinition = dynamic_cast<CvxParseStructDefinition*>(pStruct->pDefinition());
    ASSERT_NE(pDefinition, nullptr);

    std::vector<std::string> aLayout;
    for (CvxChildIterator<CvxParseVariableDefinition> it(pDefinition); it.This() != nullptr; it.Next())
    {
        const CvxParseDeclaration* pMember = it.This()->pDeclaration();
        // Publishing sets both flags itself; nothing in this test has made use of a member.
        EXPECT_TRUE(pMember->IsPublic() && pMember->IsReferenced());
        aLayout.push_back(pMember->strName().UTF8() + " " + pMember->Sig().strText().UTF8() + " " +
                          std::to_string(it.This()->Offset()));
    }
    EXPECT_EQ(aLayout, (std::vector<std::string>{"c &c 0", "d &d 8", "i &i 16"}));
    // Look-up in the struct's scope finds a member.
    std::unique_ptr<CvxParseIDResolved> pFound(CvxScopePtr(pDefinition).Find(CvxString(u"d")));
    EXPECT_NE(dynamic_cast<CvxParseVariableRef*>(pFound.get()), nullptr);
}

TEST_F(ModuleTest, ANewWorldCompilesEachEntitysFirstSourceOnce)
{
    // The run-time library's reading of an int variable, which the good source's sum needs.
    const CvxDeclaredNatives natives({{u"reinterpret_cast<I>", u"(&I)i"}});
    CvxWorldPtr pWorld(new CvxWorld(CvxString(u"Compiled")));
    CvxAttrHXLSource* pGood = NewSource(*pWorld, u"int x; x + 1;", u"Good");
    CvxAttrHXLSource* pBad = NewSource(*pWorld, u"\n 1 + ;", u"Bad");
    // A second source on the same entity is not compiled.
    auto* pSecond = new CvxAttrHXLSource(pBad->Entity());
    // This text would add syntax errors if it were compiled, so the exact message list below also
    // proves that it was skipped.
    pSecond->SetText(CvxString(u"}}}}"), nullptr);
    AnnounceCreation(*pWorld);

    for (CvxAttrHXLSource* pSource : {pGood, pBad})
    {
        CvxEntity* pEntity = pSource->Entity();
        // A failed compile still leaves both attributes on the entity, so the bad source's entity
        // passes the same checks as the good one's.
        EXPECT_NE(pEntity->FindAttributeType(CvxAttrHXLObject::m_Type), nullptr);
        EXPECT_NE(pEntity->FindAttributeType(CvxAttrHXLDebug::m_Type), nullptr);
    }
    EXPECT_EQ(Errors(), (std::vector<std::string>{"30001 2 Syntax error in expression."}));

    // An entity that has its compiled object keeps it: announcing again compiles nothing.
    CvxCore::arcError().Reset();
    // The new text is also faulty, so an empty error list can only mean that no compile took
    // place.
    pBad->SetText(CvxString(u"}"), nullptr);
    AnnounceCreation(*pWorld);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ModuleTest, TheCompilePointReportsWhatItCannotCompile)
{
    auto* pPoint = dynamic_cast<CvxCompilePoint*>(CvxCore::Registry().Find(CvxString(kCompilePoint)));
    ASSERT_NE(pPoint, nullptr);
    CvxWorldPtr pWorld(new CvxWorld(CvxString(u"Direct")));
    CvxAttrHXLSource* pSource = NewSource(*pWorld, u"x; )");
    auto* pObject = new CvxAttrHXLObject(pSource->Entity());
    CvxErrorList errors;
    SvxCompileInterfaces interfaces{pSource, pObject, nullptr, &errors};
    int32_t iResult = 0;
    EXPECT_EQ(pPoint->Raise(interfaces, iResult), evxFunctorStop);
    EXPECT_EQ(iResult, kCompileFatal);
    // Ordinary syntax errors may come before it, so the fatal one is looked for at the end of the
    // list.
    EXPECT_EQ(errors.ErrorCode(errors.cErrors() - 1), kCompileFatal);
    EXPECT_EQ(errors.strDescription(errors.cErrors() - 1).UTF8(),
              "Unable to recover from previous syntax errors.");

    // An empty source: rule 2's message, and the fatal result without a second message.
    CvxErrorList emptyErrors;
    pSource->SetText(CvxString(), nullptr);
    interfaces.pErrors = &emptyErrors;
    pPoint->Raise(interfaces, iResult);
    EXPECT_EQ(iResult, kCompileFatal);
    EXPECT_EQ(emptyErrors.cErrors(), 1);
    EXPECT_EQ(emptyErrors.strDescription(0).UTF8(), "Cannot recover from previous syntax errors.");

    // An object that belongs to no entity.
    CvxAttrHXLObject loose(nullptr);
    CvxErrorList looseErrors;
    SvxCompileInterfaces orphan{pSource, &loose, nullptr, &looseErrors};
    // Cleared so that the fatal result has to come from this raise and not from the one before.
    iResult = 0;
    pPoint->Raise(orphan, iResult);
    EXPECT_EQ(iResult, kCompileFatal);
    EXPECT_EQ(looseErrors.ErrorCode(0), kCompileFatal);
}

} // namespace
} // namespace Quillomere::Test
