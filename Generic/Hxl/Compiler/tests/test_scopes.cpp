// Name look-up: parse scopes before the native scope, overload sets from the native scope and the public
// symbols, the registry's attribute types and their properties, and the parser's next-name scope.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "Hxl/Compiler/tests/textsource.h"

#include "Hxl/Compiler/declarationlist.h"
#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// A declaration whose usage node is a variable reference or, for a function signature, a native function.
CvxParseDeclaration* NewDeclaration(const char16_t* pszName, const char16_t* pszSignature, int32_t iLine = 0)
{
    auto* pDeclaration =
        new CvxParseDeclaration(CvxString(pszName), CvxTypeSig(CvxString(pszSignature)), 0, iLine);
    if (pDeclaration->Sig().IsFunction())
        pDeclaration->SetUsage(new CvxParseFunctionNative(pDeclaration, -1));
    else
        pDeclaration->SetUsage(new CvxParseVariableRef(pDeclaration, iLine));
    return pDeclaration;
}

CvxRegistryHXLScope* NativeScope()
{
    return CvxModuleHXLCompiler::pInstance()->pNativeScope();
}

// The signatures of an overload set's candidates, in child order.
std::vector<std::string> Candidates(const CvxParseIDResolved* pFound)
{
    std::vector<std::string> a;
    const auto* pSet = dynamic_cast<const CvxParseOverloadedFuncRef*>(pFound);
    if (pSet == nullptr)
        return a;
    for (auto it = pSet->pOverloads(); it.This() != nullptr; it.Next())
        a.push_back(it.This()->Type().strText().UTF8());
    return a;
}

// A registry entry made by the test and removed after it.
using CvxEntryPtr = std::unique_ptr<CvxRegistryEntry>;

class ScopeTest : public CompilerTest
{
protected:
    ScopeTest() : m_parse(u"") {}
    CvxParseScopeDefinition& Local() { return *m_parse.parser.pPendingScope(); }
    std::unique_ptr<CvxParseIDResolved> Find(const CvxScopePtr& scope, const char16_t* pszName)
    {
        return std::unique_ptr<CvxParseIDResolved>(scope.Find(CvxString(pszName)));
    }

    SvxParse m_parse;
};

TEST_F(ScopeTest, ALocalVariableHidesOlderDeclarationsAndNativeFunctions)
{
    CvxEntryPtr pNative(NativeScope()->AddDeclaration(NewDeclaration(u"Probe", u"(i)i")));
    std::unique_ptr<CvxParseDeclaration> pOlder(NewDeclaration(u"Probe", u"f", 1));
    std::unique_ptr<CvxParseDeclaration> pNewer(NewDeclaration(u"Probe", u"i", 2));
    Local().AddDeclaration(pOlder.get());
    Local().AddDeclaration(pNewer.get());

    auto pFound = Find(CvxScopePtr(), u"Probe");
    auto* pVariable = dynamic_cast<CvxParseVariableRef*>(pFound.get());
    ASSERT_NE(pVariable, nullptr);
    EXPECT_EQ(pVariable->pDeclaration(), pNewer.get());
    EXPECT_EQ(pVariable->tokType(), CvxParseNode::evxTokVariable);
    EXPECT_EQ(pVariable->cChildren(), 0);

    // Without the local variables the native function is found.
    pOlder.reset();
    pNewer.reset();
    pFound = Find(CvxScopePtr(), u"Probe");
    ASSERT_NE(dynamic_cast<CvxParseOverloadedFuncRef*>(pFound.get()), nullptr);
    EXPECT_EQ(Candidates(pFound.get()), std::vector<std::string>{"(i)i"});
}

TEST_F(ScopeTest, NativeOverloadsComeBackAsOneSetInChildOrder)
{
    CvxEntryPtr p1(NativeScope()->AddDeclaration(NewDeclaration(u"ProbePlus", u"(i,i)i")));
    CvxEntryPtr p2(NativeScope()->AddDeclaration(NewDeclaration(u"ProbePlus", u"(f,f)f")));
    CvxEntryPtr p3(NativeScope()->AddDeclaration(NewDeclaration(u"ProbePlus", u"(d,d)d")));
    // A function of the program comes before those of the native scope.
    std::unique_ptr<CvxParseDeclaration> pLocal(NewDeclaration(u"ProbePlus", u"(c,c)c"));
    Local().AddDeclaration(pLocal.get());

    auto pFound = Find(CvxScopePtr(NativeScope()), u"ProbePlus");
    ASSERT_NE(pFound, nullptr);
    EXPECT_EQ(pFound->tokType(), CvxParseNode::evxTokFunction);
    EXPECT_EQ(Candidates(pFound.get()), (std::vector<std::string>{"(i,i)i", "(f,f)f", "(d,d)d"}));
    EXPECT_EQ(Candidates(Find(CvxScopePtr(), u"ProbePlus").get()),
              (std::vector<std::string>{"(c,c)c", "(i,i)i", "(f,f)f", "(d,d)d"}));
    // A parse scope of its own does not go on to the native scope.
    EXPECT_EQ(Candidates(Find(CvxScopePtr(&Local()), u"ProbePlus").get()),
              std::vector<std::string>{"(c,c)c"});
    EXPECT_EQ(Find(CvxScopePtr(), u"NoSuchName"), nullptr);
}

TEST_F(ScopeTest, APublicFunctionGivesADirectAndAnAttributeCandidate)
{
    CvxEntryPtr pFunction(CvxRegistrySymbol::Create(CvxString(u"ProbePublic"), CvxString(u"(i)i")));
    CvxEntryPtr pVariable(CvxRegistrySymbol::Create(CvxString(u"ProbeShared"), CvxString(u"f")));
    const CvxScopePtr publics(CvxCore::Registry().Find(CvxString(u"PublicSymbols")),
                              CvxScopePtr::evxScopePublicSymbols);

    auto pFound = Find(publics, u"ProbePublic");
    auto* pSet = dynamic_cast<CvxParseOverloadedFuncRef*>(pFound.get());
    ASSERT_NE(pSet, nullptr);
    ASSERT_EQ(pSet->NumOverloads(), 2);
    EXPECT_EQ(pSet->cChildren(), 0);
    EXPECT_NE(dynamic_cast<CvxParseFunctionPublic*>(pSet->pOverload(0)), nullptr);
    EXPECT_NE(dynamic_cast<CvxParseFunctionPublicAttr*>(pSet->pOverload(1)), nullptr);
    // The entity or the attribute that the function is called through is its first argument.
    EXPECT_EQ(pSet->pOverload(0)->Type().strText().UTF8(), "(e,i)i");
    EXPECT_EQ(pSet->pOverload(1)->Type().strText().UTF8(), "(t,i)i");

    auto pShared = Find(publics, u"ProbeShared");
    ASSERT_NE(dynamic_cast<CvxParseVariableRefPublic*>(pShared.get()), nullptr);
    EXPECT_EQ(pShared->tokType(), CvxParseNode::evxTokPublicVariable);
    EXPECT_EQ(pShared->Type().strText().UTF8(), "f");
}

TEST_F(ScopeTest, AttributeTypesLeadToTheirPropertiesAndOnToThePublicSymbols)
{
    CvxEntryPtr pVariable(CvxRegistrySymbol::Create(CvxString(u"ProbeMember"), CvxString(u"i")));
    const CvxScopePtr types(CvxCore::Registry().Find(CvxString(u"Attributes")),
                            CvxScopePtr::evxScopeAttrTypes);

    auto pType = Find(types, u"HXLSource");
    ASSERT_NE(dynamic_cast<CvxParseAttrTypeRef*>(pType.get()), nullptr);
    EXPECT_EQ(pType->Scope().eType(), CvxScopePtr::evxScopeDescription);
    EXPECT_EQ(pType->Scope().Name().UTF8(), "HXLSource");

    auto pProperty = Find(pType->Scope(), u"Text");
    ASSERT_NE(dynamic_cast<CvxParseAttrPropRef*>(pProperty.get()), nullptr);
    EXPECT_EQ(pProperty->tokType(), CvxParseNode::evxTokAttrProp);
    EXPECT_EQ(pProperty->Scope().eType(), CvxScopePtr::evxScopeAttrProperty);

    // No such property: a description goes on to the public symbols, a property gives nothing.
    EXPECT_NE(dynamic_cast<CvxParseVariableRefPublic*>(Find(pType->Scope(), u"ProbeMember").get()), nullptr);
    EXPECT_EQ(Find(pProperty->Scope(), u"ProbeMember"), nullptr);

    // Interfaces follow the attribute types; then the public symbols.
    auto pInterface = Find(types, u"Executable");
    ASSERT_NE(dynamic_cast<CvxParseInterfaceRef*>(pInterface.get()), nullptr);
    EXPECT_EQ(pInterface->tokType(), CvxParseNode::evxTokInterface);
    EXPECT_NE(dynamic_cast<CvxParseVariableRefPublic*>(Find(types, u"ProbeMember").get()), nullptr);

    const CvxScopePtr components(CvxCore::Registry().Find(CvxString(u"AttributeComponents")),
                                 CvxScopePtr::evxScopeComponentTypes);
    EXPECT_EQ(Find(components, u"ProbeMember"), nullptr);
    EXPECT_EQ(Find(components, u"HXLSource"), nullptr);
}

// The declarations of a name as the list finds them, in turn.
std::vector<const CvxParseDeclaration*> Named(const CvxDeclarationList& list, const char16_t* pszName)
{
    std::vector<const CvxParseDeclaration*> apFound;
    for (const CvxParseDeclaration* p = list.pFirstNamed(CvxString(pszName)); p != nullptr;
         p = list.pNextNamed(p))
        apFound.push_back(p);
    return apFound;
}

// The declarations of a name in the list's child order, as the search must give them.
std::vector<const CvxParseDeclaration*> ChildrenNamed(const CvxDeclarationList& list, const char16_t* pszName)
{
    std::vector<const CvxParseDeclaration*> apFound;
    for (CvxChildIterator<CvxParseDeclaration> it(&list); it.This() != nullptr; it.Next())
        if (it.This()->strName() == CvxString(pszName))
            apFound.push_back(it.This());
    return apFound;
}

// A short list and one long enough to be searched by name give the same answers: declarations put first and
// last in turn come back in list order, ranked as the list orders them; one that left the list another way
// is passed over, one deleted or removed is gone, and one moved to another list is found there only.
TEST(DeclarationList, FindsEachNameInListOrderShortOrLong)
{
    const char16_t* const apszNames[] = {u"a", u"b", u"count", u"a2"};
    for (const int32_t cDeclarations : {5, 16, 17, 60})
    {
        SCOPED_TRACE(cDeclarations);
        std::unique_ptr<CvxParseDeclaration> pStray;
        CvxDeclarationList list;
        CvxDeclarationList other;
        CvxParseNode elsewhere;
        std::vector<CvxParseDeclaration*> apAll;
        for (int32_t i = 0; i < cDeclarations; ++i)
        {
            auto* pDeclaration = NewDeclaration(apszNames[(i * 7 / 3) % 4], u"i", i);
            apAll.push_back(pDeclaration);
            if (i % 3 == 0)
                list.LinkFirst(pDeclaration);
            else
                list.LinkLast(pDeclaration);
        }
        for (const char16_t* pszName : apszNames)
        {
            EXPECT_EQ(Named(list, pszName), ChildrenNamed(list, pszName)) << CvxString(pszName).Latin1();
            EXPECT_EQ(list.cNamed(CvxString(pszName)),
                      static_cast<int32_t>(ChildrenNamed(list, pszName).size()));
        }
        EXPECT_EQ(list.pFirstNamed(CvxString(u"missing")), nullptr);
        EXPECT_EQ(list.pFirstNamed(CvxString(u"")), nullptr);
        const CvxParseDeclaration* pPrevious = nullptr;
        for (CvxChildIterator<CvxParseDeclaration> it(&list); it.This() != nullptr; it.Next())
        {
            if (pPrevious != nullptr)
            {
                EXPECT_LT(list.Rank(pPrevious), list.Rank(it.This()));
            }
            pPrevious = it.This();
        }

        // Out another way, deleted, removed, moved.
        apAll[1]->UnLink(&list);
        apAll[1]->LinkLastChild(&elsewhere);
        delete apAll[2];
        list.Remove(apAll[3]);
        list.Remove(apAll[4]);
        other.LinkLast(apAll[4]);
        EXPECT_EQ(CvxDeclarationList::pListOf(apAll[4]), &other);
        EXPECT_EQ(CvxDeclarationList::pListOf(apAll[3]), nullptr);
        EXPECT_EQ(CvxDeclarationList::pListOf(apAll[0]), &list);
        EXPECT_EQ(list.Rank(apAll[4]), 0) << "ranked by the list that holds it only";
        for (const char16_t* pszName : apszNames)
        {
            EXPECT_EQ(Named(list, pszName), ChildrenNamed(list, pszName)) << CvxString(pszName).Latin1();
            EXPECT_EQ(Named(other, pszName), ChildrenNamed(other, pszName)) << CvxString(pszName).Latin1();
        }
        EXPECT_EQ(list.pNextNamed(apAll[4]), nullptr) << "asked of a declaration of another list";

        // Put back after leaving: found again, in its new place.
        apAll[1]->UnLink(&elsewhere);
        list.LinkFirst(apAll[1]);
        list.LinkLast(apAll[3]);
        for (const char16_t* pszName : apszNames)
            EXPECT_EQ(Named(list, pszName), ChildrenNamed(list, pszName)) << CvxString(pszName).Latin1();
        // One that left another way outlives the list: deleting it afterwards touches nothing of the list.
        apAll[0]->UnLink(&list);
        pStray.reset(apAll[0]);
    }
}

// A scope takes, in the source's list order, the declarations whose definitions lie below it, however they
// are found: by a walk of its few nodes beside a long list, or by the list's walk when its nodes are many,
// also through a node whose first parent lies outside the scope and whose second lies inside.
TEST(ScopeTransfer, TakesWhatIsDefinedBelowInListOrderWhicheverIsWalked)
{
    struct SvxCase
    {
        int32_t cFillers;
        int32_t cOutside;
    };
    for (const SvxCase c : {SvxCase{0, 0}, SvxCase{0, 3000}, SvxCase{3000, 0}, SvxCase{3000, 3000}})
    {
        SCOPED_TRACE(std::to_string(c.cFillers) + " nodes, " + std::to_string(c.cOutside) + " outside");
        CvxParseScopeDefinition source(nullptr, 0);
        source.OwnDeclarations();
        CvxParseScopeDefinition target(nullptr, 0);
        target.OwnDeclarations();
        CvxParseNode elsewhere(0);
        const auto Define = [&source](const std::u16string& strName, CvxDAGNode* pParent)
        {
            auto* pDeclaration = NewDeclaration(strName.c_str(), u"i");
            source.AddDeclaration(pDeclaration);
            (new CvxParseVariableDefinition(pDeclaration, 0))->LinkLastChild(pParent);
            return pDeclaration;
        };

        auto* pBlock = new CvxParseNode(0);
        pBlock->LinkLastChild(&target);
        CvxParseNode* pDeep = pBlock;
        for (int32_t i = 0; i < 5; ++i)
        {
            auto* pNested = new CvxParseNode(0);
            pNested->LinkLastChild(pDeep);
            pDeep = pNested;
        }
        for (int32_t i = 0; i < c.cFillers; ++i)
            (new CvxParseNode(0))->LinkLastChild(pBlock);
        auto* pShared = new CvxParseNode(0);
        pShared->LinkLastChild(&elsewhere);
        pShared->LinkLastChild(pDeep);

        std::vector<const CvxParseDeclaration*> apInside;
        apInside.push_back(Define(u"deep", pDeep));
        for (int32_t i = 0; i < c.cOutside; ++i)
            Define(u"out" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)), &elsewhere);
        apInside.push_back(Define(u"shared", pShared));
        apInside.push_back(Define(u"direct", &target));
        // The source lists its newest first; the target takes them in that order, each going first, and so
        // holds them oldest first.
        const std::vector<const CvxParseDeclaration*>& apExpected = apInside;

        target.TransferFrom(&source, nullptr);
        std::vector<const CvxParseDeclaration*> apTaken;
        for (auto it = target.pDeclarations(); it.This() != nullptr; it.Next())
            apTaken.push_back(it.This());
        EXPECT_EQ(apTaken, apExpected);
        int32_t cLeft = 0;
        for (auto it = source.pDeclarations(); it.This() != nullptr; it.Next())
            ++cLeft;
        EXPECT_EQ(cLeft, c.cOutside);
        for (const CvxParseDeclaration* pDeclaration : apInside)
            EXPECT_EQ(pDeclaration->pDefinition()->Parent(), &target) << pDeclaration->strName().UTF8();
        pShared->UnLink(&elsewhere);
    }
}

TEST_F(ScopeTest, ScopesNameThemselvesForMessages)
{
    std::unique_ptr<CvxParseDeclaration> pDeclaration(NewDeclaration(u"Block", u"Z"));
    CvxParseScopeDefinition named(pDeclaration.get(), 0);
    struct SvxCase
    {
        CvxScopePtr scope;
        const char* pszName;
    };
    const SvxCase aCases[] = {
        {CvxScopePtr(), "the global scope"},
        {CvxScopePtr(&named), "Block"},
        {CvxScopePtr(NativeScope()), "the global scope"},
        {CvxScopePtr(nullptr, CvxScopePtr::evxScopeAttrTypes), "the attribute type list"},
        {CvxScopePtr(nullptr, CvxScopePtr::evxScopeComponentTypes), "the attribute component type list"},
        {CvxScopePtr(nullptr, CvxScopePtr::evxScopePublicSymbols), "the public symbols list"},
    };
    for (const SvxCase& c : aCases)
        EXPECT_EQ(c.scope.Name().UTF8(), c.pszName);
}

TEST_F(ScopeTest, TheNextNameScopeServesOneLookUp)
{
    std::unique_ptr<CvxParseDeclaration> pLocal(NewDeclaration(u"HXLSource", u"i"));
    Local().AddDeclaration(pLocal.get());
    CvxHXLParser& parser = m_parse.parser;
    parser.SetNextNameScope(
        CvxScopePtr(CvxCore::Registry().Find(CvxString(u"Attributes")), CvxScopePtr::evxScopeAttrTypes));

    std::unique_ptr<CvxParseNode> pType(parser.LookupScanName(CvxString(u"HXLSource"), 7));
    ASSERT_NE(dynamic_cast<CvxParseAttrTypeRef*>(pType.get()), nullptr);
    EXPECT_EQ(pType->Position(), 7);
    std::unique_ptr<CvxParseNode> pVariable(parser.LookupScanName(CvxString(u"HXLSource"), 8));
    ASSERT_NE(dynamic_cast<CvxParseVariableRef*>(pVariable.get()), nullptr);
    EXPECT_EQ(pVariable->Position(), 8);
}

// In a list searched by name, a name all of whose declarations left (by removal, deletion or a move) is
// found no more, and found again, in its new place, when a declaration of it comes back.
TEST(DeclarationList, ANameThatLeftALongListIsFoundAgainWhenItComesBack)
{
    CvxDeclarationList list;
    CvxDeclarationList other;
    std::vector<CvxParseDeclaration*> apAll;
    for (int32_t i = 0; i < 24; ++i)
    {
        const CvxString strName = CvxString(u"n") + CvxString(i % 12, evxBaseDecimal);
        apAll.push_back(NewDeclaration(strName.String(), u"i", i));
        list.LinkLast(apAll.back());
    }
    // "n0" and "n1" leave entirely, "n2" keeps one of its two.
    list.Remove(apAll[0]);
    list.Remove(apAll[12]);
    delete apAll[1];
    delete apAll[13];
    list.Remove(apAll[2]);
    other.LinkLast(apAll[2]);
    for (const char16_t* pszName : {u"n0", u"n1", u"n2", u"n3"})
    {
        EXPECT_EQ(Named(list, pszName), ChildrenNamed(list, pszName)) << CvxString(pszName).Latin1();
        EXPECT_EQ(list.cNamed(CvxString(pszName)), static_cast<int32_t>(ChildrenNamed(list, pszName).size()));
    }
    EXPECT_EQ(list.cNamed(CvxString(u"n0")), 0);
    EXPECT_EQ(list.cNamed(CvxString(u"n2")), 1);
    EXPECT_EQ(Named(other, u"n2"), std::vector<const CvxParseDeclaration*>{apAll[2]});

    list.LinkFirst(apAll[12]);
    other.Remove(apAll[2]);
    list.LinkLast(apAll[2]);
    list.LinkLast(apAll[0]);
    for (const char16_t* pszName : {u"n0", u"n2"})
        EXPECT_EQ(Named(list, pszName), ChildrenNamed(list, pszName)) << CvxString(pszName).Latin1();
    EXPECT_EQ(list.pFirstNamed(CvxString(u"n0")), apAll[12]);
    EXPECT_EQ(list.cNamed(CvxString(u"n1")), 0);
}

} // namespace
} // namespace Quillomere::Test
