// Definitions and scope layout: automatic variables in declaration order with nested blocks in place, the
// argument block below the frame, statics in the static data, and a prototype taken over by its definition.
#include "Hxl/Compiler/scopedefinition.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Quillomere
{
namespace
{

// Declarations and their definitions, owned by the fixture: declarations outlive the scopes that list them.
class DefinitionTest : public ::testing::Test
{
protected:
    CvxParseDeclaration* Declare(const char16_t* pszName, const char16_t* pszSignature, int32_t iLine = 0)
    {
        m_aDeclarations.push_back(std::make_unique<CvxParseDeclaration>(
            CvxString(pszName), CvxTypeSig(CvxString(pszSignature)), 0, iLine));
        return m_aDeclarations.back().get();
    }
    CvxParseVariableDefinition* Variable(const char16_t* pszName, const char16_t* pszSignature,
                                         CvxParseNode* pParent)
    {
        auto* pDefinition = new CvxParseVariableDefinition(Declare(pszName, pszSignature), 0);
        pDefinition->LinkLastChild(pParent);
        return pDefinition;
    }
    // Declarations go first in a list; adding them in reverse leaves the list in source order.
    static void List(CvxParseScopeDefinition& scope, std::vector<CvxParseDefinition*> aDefinitions)
    {
        for (auto it = aDefinitions.rbegin(); it != aDefinitions.rend(); ++it)
            scope.AddDeclaration((*it)->pDeclaration());
    }

    std::vector<std::unique_ptr<CvxParseDeclaration>> m_aDeclarations;
};

TEST_F(DefinitionTest, BlocksLayTheirVariablesOutInPlace)
{
    CvxParseScopeDefinition function(Declare(u"f@(i)i", u"Z"), 0);
    auto* pFirst = new CvxParseScopeDefinition(Declare(u"", u"Z"), 0);
    pFirst->LinkLastChild(&function);
    auto* pSecond = new CvxParseScopeDefinition(Declare(u"", u"Z"), 0);
    pSecond->LinkLastChild(&function);
    auto* pA = Variable(u"a", u"&i", pFirst);
    auto* pB = Variable(u"b", u"&f", pFirst);
    auto* pC = Variable(u"c", u"&d", pSecond);
    auto* pStatic = Variable(u"s", u"&i", pSecond);
    pStatic->pDeclaration()->MakeStatic();
    List(*pFirst, {pA, pB});
    List(*pSecond, {pC, pStatic});
    List(function, {pFirst, pSecond});

    EXPECT_EQ(function.AssignAutoOffsets(0), 16);
    EXPECT_EQ(pA->Offset(), 0);
    EXPECT_EQ(pB->Offset(), 4);
    EXPECT_EQ(pC->Offset(), 8);

    // Statics take the static data, and their declarations take the offset as ID.
    EXPECT_EQ(function.AssignStaticOffsets(6), 12);
    EXPECT_EQ(pStatic->Offset(), 8);
    EXPECT_EQ(pStatic->pDeclaration()->ID(), 8);
    EXPECT_EQ(pA->pDeclaration()->ID(), 0);
}

TEST_F(DefinitionTest, ArgumentsLieBelowTheFrameAlignedInOrder)
{
    struct SvxCase
    {
        std::vector<const char16_t*> aSignatures;
        std::vector<int32_t> aOffsets;
        int32_t cBlock;
    };
    const SvxCase aCases[] = {
        {{u"&i"}, {-24}, 4},
        {{u"&i", u"&i"}, {-28, -24}, 8},
        {{u"&i", u"&d"}, {-36, -28}, 16},
        {{u"&c", u"&i"}, {-28, -24}, 8},
    };
    for (const SvxCase& c : aCases)
    {
        CvxParseNode arguments;
        std::vector<CvxParseVariableDefinition*> aArguments;
        for (const char16_t* pszSignature : c.aSignatures)
        {
            aArguments.push_back(Variable(u"a", pszSignature, &arguments));
            aArguments.back()->pDeclaration()->MakeArg();
        }
        EXPECT_EQ(CvxParseVariableDefinition::AssignArgumentOffsets(&arguments), c.cBlock);
        std::vector<int32_t> aOffsets;
        for (const CvxParseVariableDefinition* pArgument : aArguments)
            aOffsets.push_back(pArgument->Offset());
        EXPECT_EQ(aOffsets, c.aOffsets);
        // Arguments take no automatic space.
        EXPECT_EQ(aArguments.front()->AssignAutoOffsets(12), 12);
    }
}

TEST_F(DefinitionTest, ADefinitionTakesOverItsPrototype)
{
    CvxParseScopeDefinition scope(nullptr, 0);
    CvxParseDeclaration* pPrototype = Declare(u"f", u"(i)i", 1);
    EXPECT_EQ(scope.AddFunctionDeclaration(pPrototype), pPrototype);

    // The definition's declaration is deleted by the scope: it is not the fixture's.
    auto* pDefined = new CvxParseDeclaration(CvxString(u"f"), CvxTypeSig(CvxString(u"(i)i")), 0, 3);
    EXPECT_EQ(scope.AddFunctionDeclaration(pDefined), pPrototype);
    EXPECT_EQ(pPrototype->Position(), 3);
    new CvxParseScopeDefinition(pPrototype, 3);
    delete pPrototype->pDefinition();

    // Another signature is another function; a defined one is not taken over again.
    CvxParseDeclaration* pOverload = Declare(u"f", u"(f)i", 4);
    EXPECT_EQ(scope.AddFunctionDeclaration(pOverload), pOverload);
    CvxParseScopeDefinition body(pOverload, 4);
    CvxParseDeclaration* pAgain = Declare(u"f", u"(f)i", 5);
    EXPECT_EQ(scope.AddFunctionDeclaration(pAgain), pAgain);
    int32_t cDeclarations = 0;
    for (auto it = scope.pDeclarations(); it.This() != nullptr; it.Next())
        ++cDeclarations;
    EXPECT_EQ(cDeclarations, 3);
}

} // namespace
} // namespace Quillomere
