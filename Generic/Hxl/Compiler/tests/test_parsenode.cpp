// The parse-tree node base: the instruction word, stack placement of child values, the unreachable-code
// warning, ancestry and the scoring of call arguments against parameters.
#include "Hxl/Compiler/parsenode.h"

#include "Hxl/Compiler/tests/messages.h"

#include "Core/model/errorlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

// A node that leaves a value of a given type; with a function type it stands for a function reference.
class CvxTypedNode : public CvxParseNode
{
public:
    CvxTypedNode(const char16_t* pszType, CvxParseNode* pParent = nullptr, int32_t iPosition = 0)
        : CvxParseNode(iPosition), m_sig(CvxString(pszType))
    {
        if (pParent != nullptr)
            LinkLastChild(pParent);
    }
    CvxTypeSig Type() override { return m_sig; }

private:
    CvxTypeSig m_sig;
};

using Test::Messages;

TEST(ParseNode, TheInstructionWordCarriesTheAdjustInItsTopByte)
{
    struct SvxCase
    {
        int32_t iAdjust;
        int32_t iOpcode;
        uint32_t uWord;
    };
    const SvxCase aCases[] = {
        {0, 0x123456, 0x00123456u},
        {-4, 0x123456, 0xFC123456u},
        {12, 0x000041, 0x0C000041u},
        // Only the low 24 bits of the opcode are kept.
        {4, -1, 0x04FFFFFFu},
        // Only the adjust's low byte is kept, however large the adjust.
        {0x10004, 0x000041, 0x04000041u},
        {-260, 0, 0xFC000000u},
    };
    for (const SvxCase& c : aCases)
    {
        CvxParseNode node;
        node.SetAdjust(c.iAdjust);
        EXPECT_EQ(static_cast<uint32_t>(node.Adjust(c.iOpcode)), c.uWord) << c.iAdjust;
    }
}

TEST(ParseNode, StackUsePlacesEachValueOnItsAlignment)
{
    struct SvxCase
    {
        int32_t iStart;
        int32_t iIntAdjust;
        int32_t iDoubleAdjust;
        int32_t iMaximum;
        int32_t iAfter;
    };
    for (const SvxCase& c : {SvxCase{0, 0, 4, 16, 0}, SvxCase{4, 4, 4, 24, 8}})
    {
        CvxParseNode node;
        auto* pInt = new CvxTypedNode(u"i", &node);
        auto* pDouble = new CvxTypedNode(u"d", &node);
        int32_t iCurrent = c.iStart;
        int32_t iMaximum = c.iStart;
        node.StackUse(iCurrent, iMaximum);
        EXPECT_EQ(pInt->AdjustBytes(), c.iIntAdjust) << c.iStart;
        EXPECT_EQ(pDouble->AdjustBytes(), c.iDoubleAdjust) << c.iStart;
        EXPECT_EQ(iMaximum, c.iMaximum) << c.iStart;
        EXPECT_EQ(iCurrent, c.iAfter) << c.iStart;
    }
}

TEST(ParseNode, AValuePlacedBelowItsChildrensPaddingGetsANegativeAdjust)
{
    // The node's own value is an int that its parent places at 4, after an int at 0; its children start
    // on an 8-byte boundary, so the padding before them is taken back by its adjust.
    CvxParseNode parent;
    new CvxTypedNode(u"i", &parent);
    auto* pNode = new CvxTypedNode(u"i", &parent);
    new CvxTypedNode(u"i", pNode);
    auto* pDouble = new CvxTypedNode(u"d", pNode);
    int32_t iCurrent = 0;
    int32_t iMaximum = 0;
    parent.StackUse(iCurrent, iMaximum);
    EXPECT_EQ(pDouble->AdjustBytes(), 4);
    EXPECT_EQ(pNode->AdjustBytes(), -4);
    EXPECT_EQ(iMaximum, 24);
    EXPECT_EQ(iCurrent, 0);
}

TEST(ParseNode, UnreachableCodeIsReportedOnceForARun)
{
    CvxErrorList errors;
    CvxParseNode block;
    new CvxTypedNode(u"i", &block, 3);
    new CvxTypedNode(u"i", &block, 4);
    // A plain grouping node is never the one reported.
    auto* pGroup = new CvxParseNode(5);
    pGroup->LinkLastChild(&block);
    const int32_t fFlags = block.CheckFlow(&errors, CvxParseNode::evxFlowUnreachable);
    EXPECT_EQ(fFlags, CvxParseNode::evxFlowUnreachable | CvxParseNode::evxFlowReported);
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"10003 3 Code may be unreachable."});

    CvxErrorList quiet;
    EXPECT_EQ(block.CheckFlow(&quiet, 0), 0);
    EXPECT_EQ(block.CheckFlow(nullptr, CvxParseNode::evxFlowUnreachable), CvxParseNode::evxFlowUnreachable);
    EXPECT_TRUE(Messages(quiet).empty());
}

TEST(ParseNode, APassMayDeleteTheChildItRunsOn)
{
    class CvxSelfDeleting : public CvxParseNode
    {
    public:
        void TypeCheck(CvxErrorInterface*) override { delete this; }
    };
    CvxParseNode node;
    for (int i = 0; i < 3; ++i)
        (new CvxSelfDeleting)->LinkLastChild(&node);
    node.TypeCheck(nullptr);
    EXPECT_EQ(node.cChildren(), 0);
}

TEST(ParseNode, IsDescendedFromWalksTheAncestors)
{
    CvxParseNode root;
    auto* pTop = new CvxParseNode;
    pTop->LinkLastChild(&root);
    auto* pMiddle = new CvxParseNode;
    pMiddle->LinkLastChild(pTop);
    auto* pLeaf = new CvxParseNode;
    pLeaf->LinkLastChild(pMiddle);
    auto* pOther = new CvxParseNode;
    pOther->LinkLastChild(pTop);
    EXPECT_EQ(pLeaf->IsDescendedFrom(nullptr), 1);
    EXPECT_EQ(pLeaf->IsDescendedFrom(pLeaf), 1);
    EXPECT_EQ(pLeaf->IsDescendedFrom(pMiddle), 1);
    EXPECT_EQ(pLeaf->IsDescendedFrom(pTop), 1);
    EXPECT_EQ(pLeaf->IsDescendedFrom(&root), 1);
    EXPECT_EQ(pLeaf->IsDescendedFrom(pOther), 0);
    EXPECT_EQ(pMiddle->IsDescendedFrom(pLeaf), 0);
}

TEST(ParseNode, TypeScoreMatchesArgumentsAgainstParameters)
{
    struct SvxCase
    {
        const char16_t* pszFunction;
        std::vector<const char16_t*> aArguments;
        bool fRefused;
        std::vector<std::string> astrMessages;
    };
    const SvxCase aCases[] = {
        {u"(i,d)v", {u"i", u"d"}, false, {}},
        // One argument short: refused without a message.
        {u"(i,d)v", {u"i"}, true, {}},
        // One too many: the surplus meets no parameter.
        {u"(i)v",
         {u"i", u"i"},
         true,
         {"20001 7 Cannot convert argument 2 from type \"int\" to type \"void\"."}},
        {u"(i)v",
         {u"f"},
         false,
         {"10001 7 Conversion of argument 1 from type \"float\" to type \"int\" may result in loss of "
          "data."}},
        // A function's value is what it returns.
        {u"(f)v", {u"()i"}, false, {}},
    };
    for (const SvxCase& c : aCases)
    {
        CvxTypedNode call(c.pszFunction);
        for (const char16_t* pszArgument : c.aArguments)
            new CvxTypedNode(pszArgument, &call);
        CvxErrorList errors;
        const int32_t iScore = call.TypeScore(IvxChildren(&call), &errors, 7);
        EXPECT_EQ(iScore >= CvxTypeSig::kRefused, c.fRefused) << CvxString(c.pszFunction).UTF8();
        EXPECT_EQ(Messages(errors), c.astrMessages) << CvxString(c.pszFunction).UTF8();
        EXPECT_EQ(call.TypeScore(IvxChildren(&call), nullptr, 7), iScore);
    }
}

// A scope and attribute types belong to the node they were given to: its neighbours have none, a node's
// own stay through the others' changes, and a node made where a dropped one stood starts without any.
TEST(ParseNode, ScopesAndAttributeTypesStayWithTheirOwnNode)
{
    const CvxScopePtr attrTypes(nullptr, CvxScopePtr::evxScopeAttrTypes);
    const CvxScopePtr publics(nullptr, CvxScopePtr::evxScopePublicSymbols);
    constexpr int32_t kNodes = 64;
    for (int32_t iRound = 0; iRound < 2; ++iRound)
    {
        SCOPED_TRACE(iRound);
        std::vector<std::unique_ptr<CvxParseLiteralInt>> apNodes;
        for (int32_t i = 0; i < kNodes; ++i)
            apNodes.push_back(std::make_unique<CvxParseLiteralInt>(i, i));
        for (int32_t i = 0; i < kNodes; ++i)
        {
            EXPECT_TRUE(apNodes[i]->Scope() == CvxScopePtr()) << i;
            EXPECT_EQ(apNodes[i]->RefKind(), 0) << i;
            EXPECT_EQ(apNodes[i]->pAttrDescription(), nullptr) << i;
        }
        // The first round gives parts to some nodes and leaves them for the nodes of the second, which
        // take attribute types alone.
        if (iRound == 1)
        {
            for (int32_t i = 0; i < kNodes; ++i)
            {
                apNodes[i]->SetAttrDescription(nullptr, 5);
                EXPECT_TRUE(apNodes[i]->Scope() == CvxScopePtr()) << i;
                EXPECT_EQ(apNodes[i]->RefKind(), 5) << i;
            }
            break;
        }
        for (int32_t i = 0; i < kNodes; i += 3)
            apNodes[i]->SetScope(i % 2 == 0 ? attrTypes : publics);
        for (int32_t i = 0; i < kNodes; i += 4)
            apNodes[i]->SetAttrDescription(nullptr, 3);
        apNodes[6]->SetScope(CvxScopePtr());
        for (int32_t i = 0; i < kNodes; ++i)
        {
            const CvxScopePtr expected = i == 6       ? CvxScopePtr()
                                         : i % 3 != 0 ? CvxScopePtr()
                                         : i % 2 == 0 ? attrTypes
                                                      : publics;
            EXPECT_TRUE(apNodes[i]->Scope() == expected) << i;
            EXPECT_EQ(apNodes[i]->RefKind(), i % 4 == 0 ? 3 : 0) << i;
        }
    }
}

} // namespace
} // namespace Quillomere
