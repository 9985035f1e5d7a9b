// Definitions and scope layout: automatic variables in declaration order with nested blocks in place, the
// argument block below the frame, statics in the static data, and a prototype taken over by its definition.
#include "Hxl/Compiler/scopedefinition.h"

#include "Hxl/Compiler/tests/messages.h"

#include "Core/model/errorlist.h"

#include <gtest/gtest.h>

#include <string>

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
    // The vector holds pointers, so a returned declaration keeps its address while later calls
    // make the vector grow. A test may therefore keep the result for its whole length.
    CvxParseDeclaration* Declare(const char16_t* pszName, const char16_t* pszSignature, int32_t iLine = 0)
    {
        m_aDeclarations.push_back(std::make_unique<CvxParseDeclaration>(
            CvxString(pszName), CvxTypeSig(CvxString(pszSignature)), 0, iLine));
        return m_aDeclarations.back().get();
    }
    // The fixture keeps no list of definitions, only of their declarations. The definition is
    // linked into the tree at pParent, so the parent has to be there first and the order of calls
    // is the order of the children.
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

    // As a member it is destroyed after the local scopes of a test body, which is what lets those
    // scopes list raw pointers into it.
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

    // The int a takes 0 to 4, the float b 4 to 8 and the double c 8 to 16. The second block starts
    // where the first ended instead of reusing its space, and s adds nothing because it was made
    // static before this call.
    EXPECT_EQ(function.AssignAutoOffsets(0), 16);
    EXPECT_EQ(pA->Offset(), 0);
    EXPECT_EQ(pB->Offset(), 4);
    EXPECT_EQ(pC->Offset(), 8);

    // Statics take the static data, and their declarations take the offset as ID.
    EXPECT_EQ(function.AssignStaticOffsets(6), 12);
    // Static data starts at 6 here, which is rounded up to 8 for the four-byte int, so s ends at
    // 12, the value returned.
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
    // In each case the last argument ends at -20, so the first one lies at -20 - cBlock. For an
    // int and a double, the int is padded to eight bytes: the block is 16, the int lies at -36 and
    // the double at -28. A char before an int is padded to four in the same way.
    const SvxCase aCases[] = {
        {{u"&i"}, {-24}, 4},
        {{u"&i", u"&i"}, {-28, -24}, 8},
        {{u"&i", u"&d"}, {-36, -28}, 16},
        {{u"&c", u"&i"}, {-28, -24}, 8},
    };
    for (const SvxCase& c : aCases)
    {
        // Each case gets a fresh parent, because the offsets are assigned over all the children of
        // the node. The arguments can share one name since no scope lists them.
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
    // With nothing to take over, the declaration passed in is itself listed and returned.
    EXPECT_EQ(scope.AddFunctionDeclaration(pPrototype), pPrototype);

    // The definition's declaration is deleted by the scope: it is not the fixture's.
    auto* pDefined = new CvxParseDeclaration(CvxString(u"f"), CvxTypeSig(CvxString(u"(i)i")), 0, 3);
    // The caller has to go on with the returned pointer: the prototype stands for the function
    // from here, and pDefined is gone.
    EXPECT_EQ(scope.AddFunctionDeclaration(pDefined), pPrototype);
    // The prototype moves from position 1 to that of the definition, 3.
    EXPECT_EQ(pPrototype->Position(), 3);
    // The constructor records the new definition in its declaration, which is how the next line
    // can reach it. It has no parent in a tree, so the test deletes it by hand.
    new CvxParseScopeDefinition(pPrototype, 3);
    delete pPrototype->pDefinition();

    // Another signature is another function; a defined one is not taken over again.
    CvxParseDeclaration* pOverload = Declare(u"f", u"(f)i", 4);
    EXPECT_EQ(scope.AddFunctionDeclaration(pOverload), pOverload);
    // This gives pOverload a definition, so the equal signature added next is listed as a
    // declaration of its own instead of being merged.
    CvxParseScopeDefinition body(pOverload, 4);
    CvxParseDeclaration* pAgain = Declare(u"f", u"(f)i", 5);
    EXPECT_EQ(scope.AddFunctionDeclaration(pAgain), pAgain);
    int32_t cDeclarations = 0;
    for (auto it = scope.pDeclarations(); it.This() != nullptr; it.Next())
        ++cDeclarations;
    // The three are pPrototype, pOverload and pAgain; pDefined was merged and does not count.
    EXPECT_EQ(cDeclarations, 3);
}

using Test::Messages;

// The names come in list order, which is the reverse of the order in which AddDeclaration was
// called.
std::vector<std::string> Names(const CvxParseScopeDefinition& scope)
{
    std::vector<std::string> a;
    for (auto it = scope.pDeclarations(); it.This() != nullptr; it.Next())
        a.push_back(it.This()->strName().UTF8());
    return a;
}

TEST_F(DefinitionTest, AScopeTakesTheDeclarationsDefinedInsideIt)
{
    CvxParseScopeDefinition pending(nullptr, 0);
    CvxParseScopeDefinition block(Declare(u"", u"Z"), 0);
    auto* pStatements = new CvxParseNode(1);
    pStatements->LinkLastChild(&block);
    auto* pA = Variable(u"a", u"&i", pStatements);
    auto* pConstruct = new CvxParseNode(1);
    // The construction call starts as a child of the definition and is also recorded in the
    // declaration; the transfer has to move it out into the statements.
    pConstruct->LinkLastChild(pA);
    pA->pDeclaration()->SetConstructor(pConstruct);
    auto* pB = Variable(u"b", u"&i", pStatements);
    CvxParseNode elsewhere;
    // This definition hangs in another tree, so its declaration must stay pending although it is
    // listed between the two that move.
    auto* pOutside = Variable(u"outside", u"&i", &elsewhere);
    // The pending list is newest first.
    pending.AddDeclaration(pA->pDeclaration());
    pending.AddDeclaration(pOutside->pDeclaration());
    pending.AddDeclaration(pB->pDeclaration());

    // Pending reads b, outside, a at this point, and the block ends up with a, b: the transfer
    // turns newest first into source order. No name clashes, so no error list is needed.
    block.TransferFrom(&pending, nullptr);
    EXPECT_EQ(Names(block), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Names(pending), std::vector<std::string>{"outside"});
    // The definitions lead the scope's children; the construction call stands where a was.
    EXPECT_EQ(block.Child(0), pA);
    EXPECT_EQ(block.Child(1), pB);
    EXPECT_EQ(pStatements->Child(), pConstruct);
    // The call was moved, not copied, so a has no child left.
    EXPECT_EQ(pA->cChildren(), 0);
}

TEST_F(DefinitionTest, TheDeclarationMessagesNameTheClash)
{
    struct SvxCase
    {
        const char16_t* pszExistingSignature;
        const char16_t* pszNewSignature;
        const char* pszMessage;
    };
    // The number after the message code is the position of the new definition, 7; its declaration
    // was made with position 0. Equal names pass without a message for two Z signatures and for
    // functions whose arguments differ.
    const SvxCase aCases[] = {
        {u"&i", u"&f", "20010 7 Variable \"n\" has the same name as an existing variable or function."},
        {u"(i)i", u"&f", "20010 7 Variable \"n\" has the same name as an existing variable or function."},
        {u"&i", u"(i)i", "20009 7 Function \"n\" has the same name as an existing variable."},
        {u"(i)i", u"(i)i", "20005 7 Function \"n\" is too similar to a previous definition."},
        {u"Z", u"Z", nullptr},
        {u"(i)i", u"(f)i", nullptr},
    };
    for (const SvxCase& c : aCases)
    {
        CvxParseScopeDefinition pending(nullptr, 0);
        CvxParseScopeDefinition scope(nullptr, 0);
        scope.AddDeclaration(Declare(u"n", c.pszExistingSignature));
        auto* pNew = new CvxParseDefinition(Declare(u"n", c.pszNewSignature), 7);
        // The definition must lie inside the scope, or the transfer would leave its declaration
        // pending and compare nothing.
        pNew->LinkLastChild(&scope);
        pending.AddDeclaration(pNew->pDeclaration());
        CvxErrorList errors;
        scope.TransferFrom(&pending, &errors);
        EXPECT_EQ(Messages(errors), c.pszMessage != nullptr ? std::vector<std::string>{c.pszMessage}
                                                            : std::vector<std::string>{})
            << CvxString(c.pszNewSignature).UTF8();
        // A clash is reported but does not stop the transfer: both declarations are listed in
        // every case.
        EXPECT_EQ(Names(scope).size(), 2u);
    }

    CvxErrorList errors;
    // Nothing defines g, so the check reports it at the position of the declaration itself, 9.
    Declare(u"g", u"(i)i", 9)->TypeCheck(&errors);
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"20008 9 Declaration of \"g\" has no definition."});
}

TEST_F(DefinitionTest, StaticsAreSweptIntoOneScopeInTheOrderMet)
{
    CvxParseScopeDefinition program(nullptr, 0);
    CvxParseScopeDefinition body(nullptr, 0);
    auto* pInner = new CvxParseScopeDefinition(Declare(u"", u"Z"), 0);
    pInner->LinkLastChild(&body);
    auto* pA = Variable(u"a", u"&s", &body);
    auto* pLocal = Variable(u"local", u"&i", &body);
    auto* pB = Variable(u"b", u"&s", pInner);
    auto* pC = Variable(u"c", u"&s", &body);
    for (CvxParseVariableDefinition* p : {pA, pB, pC})
        p->pDeclaration()->MakeStatic();
    auto* pConstruct = new CvxParseNode(2);
    // Here the call is a sibling that follows b in the inner block, not its child.
    pConstruct->LinkAfterChild(pB);
    pB->pDeclaration()->SetConstructor(pConstruct);
    List(*pInner, {pB});
    List(body, {pA, pLocal, pInner, pC});

    // The sweep goes down into the inner block when it meets it, so b comes between a and c. The
    // automatic variable and the block itself, whose name is empty, stay in the body.
    body.SweepStatics(&program);
    EXPECT_EQ(Names(program), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Names(body), (std::vector<std::string>{"local", ""}));
    EXPECT_EQ(program.cChildren(), 3);
    EXPECT_EQ(program.Child(1), pB);
    // The construction call went along with b and became its child, which is why the program has
    // three children and not four.
    EXPECT_EQ(pB->Child(), pConstruct);
}

} // namespace
} // namespace Quillomere
