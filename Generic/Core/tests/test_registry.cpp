// Tests of the registry: paths and their parents, look-up, deletion with placeholders, subtree destruction,
// renaming, same-named siblings, public symbols, iterators, macro expansion and the lock's nesting.
#include "Core/base/exception.h"
#include "Core/base/ustring.h"
#include "Core/model/core.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Quillomere;

namespace
{

std::string Text(const CvxConstantString& s)
{
    return s.UTF8();
}

CvxString Str(const char* psz)
{
    return CvxString(psz);
}

// Stand-ins for owners: the registry only compares these pointers, never follows them.
char g_aWorlds[3];
char g_aModules[2];
CvxWorld* FakeWorld(int i)
{
    return reinterpret_cast<CvxWorld*>(&g_aWorlds[i]);
}
CvxModule* FakeModule(int i)
{
    return reinterpret_cast<CvxModule*>(&g_aModules[i]);
}

// An entry that counts how many of its kind are alive.
class CvxCountedEntry : public CvxRegistryEntry
{
public:
    static inline int32_t s_cAlive = 0;
    explicit CvxCountedEntry(const CvxConstantString& strPath) : CvxRegistryEntry(strPath) { ++s_cAlive; }
    CvxCountedEntry(CvxTreeNode* pParent, const CvxConstantString& strName)
        : CvxRegistryEntry(pParent, strName)
    {
        ++s_cAlive;
    }
    ~CvxCountedEntry() override { --s_cAlive; }
};

// A fresh registry installed as the core's for each test.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pRegistry = new CvxRegistry;
        CvxCore::SetRegistry(m_pRegistry);
    }
    void TearDown() override
    {
        delete m_pRegistry;
        CvxCore::SetRegistry(nullptr);
    }

    CvxRegistry& Reg() { return *m_pRegistry; }
    CvxRegistryEntry* Find(const char* psz) { return m_pRegistry->Find(Str(psz)); }
    CvxRegistryEntry* Make(const char* psz, CvxModule* pModule = nullptr, CvxWorld* pWorld = nullptr)
    {
        return new CvxRegistryEntry(Str(psz), pModule, pWorld);
    }
    // Every entry below the root, counted by walking the tree.
    int32_t CountEntries()
    {
        int32_t c = 0;
        IvxDepthFirst walk(Reg().Root());
        for (CvxDAGNode* p = walk.Next(); p != nullptr; p = walk.Next())
            ++c;
        return c;
    }
    // The keys must match the entries one to one once every entry has been made by the registry's own means.
    void ExpectIndexMatchesTree() { EXPECT_EQ(Reg().cIndexKeys(), CountEntries()); }

    CvxRegistry* m_pRegistry = nullptr;
};

} // namespace

// --- construction from a path
// ---------------------------------------------------------------------------------

TEST_F(RegistryTest, PathCreatesMissingAncestorsAsPlainSystemEntries)
{
    CvxRegistryEntry* pC = Make("A/B/C", FakeModule(0), FakeWorld(1));

    CvxRegistryEntry* pA = Find("A");
    CvxRegistryEntry* pB = Find("A/B");
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(Find("A/B/C"), pC);
    EXPECT_EQ(Text(pC->strFullName()), "A/B/C");
    EXPECT_EQ(Text(pC->strName()), "C");
    EXPECT_EQ(pC->Parent(), pB);
    EXPECT_EQ(pB->Parent(), pA);
    EXPECT_EQ(pA->Parent(), Reg().Root());
    EXPECT_EQ(Reg().First(), pA);

    // The new entry keeps its labels; the ancestors are plain, unowned, system-world entries.
    EXPECT_EQ(pC->pmodOwner(), FakeModule(0));
    EXPECT_EQ(pC->pwldOwner(), FakeWorld(1));
    for (CvxRegistryEntry* p : {pA, pB})
    {
        EXPECT_EQ(typeid(*p), typeid(CvxRegistryEntry));
        EXPECT_EQ(p->pmodOwner(), nullptr);
        EXPECT_EQ(p->pwldOwner(), CvxCore::pwldSystem());
    }
    ExpectIndexMatchesTree();
}

TEST_F(RegistryTest, RegisteringAPathTwiceThrowsAndLeavesTheFirstAlone)
{
    CvxRegistryEntry* pFirst = Make("A/B/C", FakeModule(0));
    const int32_t cKeys = Reg().cIndexKeys();

    for (const char* pszPath : {"A/B/C", "A/B", "A"})
    {
        SCOPED_TRACE(pszPath);
        try
        {
            Make(pszPath);
            ADD_FAILURE() << "no exception";
        }
        catch (const XvxRegistry& x)
        {
            EXPECT_EQ(Text(x.FileName()), "regentry");
            EXPECT_EQ(Text(x.strDescription()), "No additional information.");
        }
    }
    EXPECT_EQ(Find("A/B/C"), pFirst);
    EXPECT_EQ(pFirst->pmodOwner(), FakeModule(0));
    EXPECT_EQ(Find("A/B")->cChildren(), 1);
    EXPECT_EQ(Reg().cIndexKeys(), cKeys);
}

TEST(RegistryWithout, MakingAnEntryWithoutARegistryThrows)
{
    ASSERT_EQ(CvxCore::pRegistry(), nullptr);
    EXPECT_THROW(CvxRegistryEntry(CvxString(u"A")), XvxRegistry);
    EXPECT_THROW(CvxRegistryString(CvxString(u"Macros/X"), CvxString(u"v")), XvxRegistry);
}

// --- look-up
// --------------------------------------------------------------------------------------------------

TEST_F(RegistryTest, FindFollowsEachComponentExactly)
{
    Make("A/B/C");
    Make("A/X");
    Make("Top");

    struct
    {
        const char* pszPath;
        const char* pszFound; // full name of the entry found, null for none
    } const aCases[] = {
        {"A", "A"},           {"A/B/C", "A/B/C"},  {"A/X", "A/X"},
        {"Top", "Top"},       {"A//C", nullptr}, // an empty-named child of A
        {"A/B/C/", nullptr},                     // an empty-named child of C
        {"/A", nullptr},                         // an empty-named top-level entry
        {"", nullptr},                           // likewise
        {"B/C", nullptr},                        // not a top-level path
        {"A/B/C/D", nullptr},                    // past a leaf
        {"a/B", nullptr},                        // names are case-sensitive
        {"A/BB", nullptr},    {"A/B/CX", nullptr},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszPath);
        CvxRegistryEntry* p = Find(c.pszPath);
        if (c.pszFound == nullptr)
            EXPECT_EQ(p, nullptr);
        else
        {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Text(p->strFullName()), c.pszFound);
        }
    }
}

TEST_F(RegistryTest, EmptyNamesAreOrdinaryNames)
{
    CvxRegistryEntry* pA = Make("A");
    EXPECT_EQ(Find("A//C"), nullptr);

    // A path with an empty component makes the empty-named parent like any other.
    CvxRegistryEntry* pC = Make("A//C");
    CvxRegistryEntry* pEmpty = Find("A/");
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(pEmpty->Parent(), pA);
    EXPECT_EQ(pEmpty->strName().Length(), 0);
    EXPECT_EQ(Find("A//C"), pC);
    EXPECT_EQ(Text(pC->strFullName()), "A//C");
    EXPECT_EQ(Reg().FindChild(pA, CvxString()), pEmpty);
    ExpectIndexMatchesTree();
}

TEST_F(RegistryTest, FindRelativeToANode)
{
    CvxRegistryEntry* pC = Make("A/B/C");
    CvxRegistryEntry* pA = Find("A");
    CvxRegistryEntry* pB = Find("A/B");

    EXPECT_EQ(Reg().Find(Str("B/C"), pA), pC);
    EXPECT_EQ(Reg().Find(Str("C"), pB), pC);
    EXPECT_EQ(Reg().Find(Str("A"), pA), nullptr);
    EXPECT_EQ(Reg().Find(Str("A/B/C"), Reg().Root()), pC);
    EXPECT_EQ(Reg().Find(Str("C"), static_cast<const CvxDAGNode*>(nullptr)), nullptr);
    // A child's name is one component: FindChild does not split it.
    EXPECT_EQ(Reg().FindChild(pA, Str("B")), pB);
    EXPECT_EQ(Reg().FindChild(pA, Str("B/C")), nullptr);
}

TEST_F(RegistryTest, SameNameBelowDifferentParentsIsDifferentEntries)
{
    CvxRegistryEntry* p1 = Make("P/N");
    CvxRegistryEntry* p2 = Make("Q/N");
    CvxRegistryEntry* p3 = Make("N");
    EXPECT_EQ(Find("P/N"), p1);
    EXPECT_EQ(Find("Q/N"), p2);
    EXPECT_EQ(Find("N"), p3);
    delete p1;
    EXPECT_EQ(Find("P/N"), nullptr);
    EXPECT_EQ(Find("Q/N"), p2);
    EXPECT_EQ(Find("N"), p3);
}

// --- deletion
// -------------------------------------------------------------------------------------------------

TEST_F(RegistryTest, DeletingAnEntryWithChildrenLeavesAPlaceholder)
{
    Make("A/X1");
    CvxRegistryEntry* pB = Make("A/B", FakeModule(0), FakeWorld(1));
    Make("A/X2");
    CvxRegistryEntry* pC = Make("A/B/C");
    CvxRegistryEntry* pD = Make("A/B/D/E");

    delete pB;

    CvxRegistryEntry* pPlaceholder = Find("A/B");
    ASSERT_NE(pPlaceholder, nullptr);
    EXPECT_EQ(typeid(*pPlaceholder), typeid(CvxRegistryEntry));
    EXPECT_EQ(Text(pPlaceholder->strName()), "B");
    EXPECT_EQ(pPlaceholder->pmodOwner(), nullptr);
    EXPECT_EQ(pPlaceholder->pwldOwner(), FakeWorld(1));
    EXPECT_EQ(Find("A/B/C"), pC);
    EXPECT_EQ(Find("A/B/D/E"), pD);
    EXPECT_EQ(pC->Parent(), pPlaceholder);
    EXPECT_EQ(Text(pD->strFullName()), "A/B/D/E");

    // The placeholder stands where the entry stood among its siblings.
    CvxChildIterator<CvxRegistryEntry> it(Find("A"));
    std::vector<std::string> names;
    for (CvxRegistryEntry* p = it.This(); p != nullptr; p = it.Next())
        names.push_back(Text(p->strName()));
    EXPECT_EQ(names, (std::vector<std::string>{"X1", "B", "X2"}));
    ExpectIndexMatchesTree();
}

TEST_F(RegistryTest, DeletingALeafRemovesItAndKeepsItsAncestors)
{
    CvxRegistryEntry* pC = Make("A/B/C");
    delete pC;
    EXPECT_EQ(Find("A/B/C"), nullptr);
    ASSERT_NE(Find("A/B"), nullptr);
    EXPECT_EQ(Find("A/B")->cChildren(), 0);
    // The path can be registered again.
    EXPECT_NE(Make("A/B/C"), nullptr);
    ExpectIndexMatchesTree();
}

TEST_F(RegistryTest, DestroyUnlinkDeleteRemovesTheWholeSubtreeAndEveryKey)
{
    Make("A/B/C");
    Make("A/B/D");
    Make("A/E");
    auto* pCounted = new CvxCountedEntry(Str("A/B/C/Counted"));
    (void)pCounted;
    CvxRegistryEntry* pA = Find("A");
    ASSERT_EQ(CvxCountedEntry::s_cAlive, 1);

    pA->Destroy();
    // Destroy leaves the entry itself linked, without children and without a key.
    EXPECT_EQ(pA->Parent(), Reg().Root());
    EXPECT_EQ(pA->cChildren(), 0);
    EXPECT_EQ(Find("A"), nullptr);
    EXPECT_EQ(CvxCountedEntry::s_cAlive, 0);

    pA->UnLink();
    delete pA;
    for (const char* psz : {"A", "A/B", "A/B/C", "A/B/D", "A/E"})
        EXPECT_EQ(Find(psz), nullptr) << psz;
    EXPECT_EQ(Reg().cIndexKeys(), 0);
    EXPECT_EQ(Reg().First(), nullptr);
}

TEST_F(RegistryTest, UnlinkingTakesTheKeyAlongAndRelinkingGivesItBack)
{
    CvxRegistryEntry* pB = Make("A/B");
    Make("A/B/C");
    CvxRegistryEntry* pX = Make("X");

    pB->UnLink();
    EXPECT_EQ(Find("A/B"), nullptr);
    EXPECT_EQ(Find("A/B/C"), nullptr);
    // The children stay below the unlinked entry and are found relative to it.
    EXPECT_NE(Reg().Find(Str("C"), pB), nullptr);

    pB->LinkLastChild(pX);
    EXPECT_EQ(Find("X/B"), pB);
    EXPECT_NE(Find("X/B/C"), nullptr);
    EXPECT_EQ(Text(Find("X/B/C")->strFullName()), "X/B/C");
    ExpectIndexMatchesTree();

    // An entry unlinked and deleted without Destroy leaves nothing in the index.
    pB->UnLink();
    delete pB;
    EXPECT_EQ(Find("X/B"), nullptr);
    ExpectIndexMatchesTree();
    EXPECT_NE(Make("A/B"), nullptr);
}

TEST_F(RegistryTest, DeletingAnUnlinkedEntryTakesItsSubtree)
{
    auto* pTop = new CvxCountedEntry(Str("T"));
    new CvxCountedEntry(pTop, Str("U"));
    new CvxCountedEntry(Str("T/U/V"));
    ASSERT_EQ(CvxCountedEntry::s_cAlive, 3);
    pTop->UnLink();
    delete pTop;
    EXPECT_EQ(CvxCountedEntry::s_cAlive, 0);
    EXPECT_EQ(Reg().cIndexKeys(), 0);
}

TEST_F(RegistryTest, DeletingTheRegistryDeletesEveryEntry)
{
    new CvxCountedEntry(Str("A"));
    new CvxCountedEntry(Str("A/B/C"));
    auto* pMiddle = new CvxCountedEntry(Str("A/B/C/D"));
    new CvxCountedEntry(Str("A/B/C/D/E"));
    new CvxCountedEntry(Str("Z"));
    delete pMiddle; // leaves a placeholder that the registry must delete too
    EXPECT_EQ(CvxCountedEntry::s_cAlive, 4);

    delete m_pRegistry;
    m_pRegistry = new CvxRegistry;
    CvxCore::SetRegistry(m_pRegistry);
    EXPECT_EQ(CvxCountedEntry::s_cAlive, 0);
}

TEST_F(RegistryTest, DeepPathsNeedNoDeepStack)
{
    // Far deeper than any stack would take in recursion, made, found and torn down.
    constexpr int32_t kDepth = 30000;
    std::u16string path;
    for (int32_t i = 0; i < kDepth; ++i)
        path += i == 0 ? u"n" : u"/n";
    const CvxString strPath(path.c_str());
    CvxRegistryEntry* pLeaf = new CvxRegistryEntry(strPath);
    EXPECT_EQ(Reg().Find(strPath), pLeaf);
    EXPECT_EQ(pLeaf->strFullName().Length(), strPath.Length());
    EXPECT_EQ(Reg().cIndexKeys(), kDepth);

    CvxRegistryEntry* pTop = Find("n");
    pTop->Destroy();
    EXPECT_EQ(Reg().cIndexKeys(), 0);
    EXPECT_EQ(Reg().Find(strPath), nullptr);

    // And once more, left for the registry's own destruction.
    new CvxRegistryEntry(strPath);
}

// --- renaming
// -------------------------------------------------------------------------------------------------

TEST_F(RegistryTest, RenamingMovesTheWholeSubtreeToTheNewPath)
{
    CvxRegistryEntry* pC = Make("A/B/C");
    CvxRegistryEntry* pA = Find("A");

    pA->SetstrName(Str("X"));
    EXPECT_EQ(Find("X/B/C"), pC);
    EXPECT_EQ(Find("X"), pA);
    EXPECT_EQ(Find("A/B/C"), nullptr);
    EXPECT_EQ(Find("A"), nullptr);
    EXPECT_EQ(Text(pC->strFullName()), "X/B/C");

    // The same name again changes nothing; a leaf renames alike.
    pA->SetstrName(Str("X"));
    EXPECT_EQ(Find("X/B/C"), pC);
    pC->SetstrName(Str("Q"));
    EXPECT_EQ(Find("X/B/Q"), pC);
    EXPECT_EQ(Find("X/B/C"), nullptr);
    ExpectIndexMatchesTree();
}

// --- the generation
// ---------------------------------------------------------------------------------------------

// A path found while the generation read g leads to the same entry while it still reads g: every change
// that could make a found path lead elsewhere moves it on, and a new entry of a new name does not.
TEST_F(RegistryTest, GenerationMovesOnWheneverAFoundPathMayLeadElsewhere)
{
    struct
    {
        const char* pszChange;
        bool fMovesOn;
    } const aCases[] = {
        {"a new entry", false},         {"a new entry below a found one", false},
        {"a same-named sibling", true}, {"a rename", true},
        {"a deletion", true},           {"an unlink", true},
        {"a second parent", false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszChange);
        CvxRegistryEntry* pA = Make("A");
        CvxRegistryEntry* pB = Make("A/B");
        CvxRegistryEntry* pOther = Make("O");
        CvxRegistryEntry* pExtra = nullptr;
        const uint64_t uBefore = Reg().Generation();
        const std::string strChange = c.pszChange;
        if (strChange == "a new entry")
            pExtra = Make("N");
        else if (strChange == "a new entry below a found one")
            pExtra = Make("A/B/C");
        else if (strChange == "a same-named sibling")
            pExtra = new CvxRegistryEntry(pA, Str("B"));
        else if (strChange == "a rename")
            pB->SetstrName(Str("R"));
        else if (strChange == "a deletion")
            delete pB;
        else if (strChange == "an unlink")
            pB->UnLink();
        else if (strChange == "a second parent") // the first parent's path still leads to it
            pB->LinkLastChild(pOther);
        EXPECT_EQ(Reg().Generation() != uBefore, c.fMovesOn);
        if (strChange == "an unlink")
            delete pB;
        if (strChange == "a second parent")
            pB->UnLink(pOther);
        if (strChange == "a new entry")
            delete pExtra; // the others go with A
        pA->Destroy();
        delete pA;
        delete pOther;
    }
    // A registry made later never reads a generation an earlier one read.
    const uint64_t uOld = Reg().Generation();
    CvxRegistry other;
    EXPECT_GT(other.Generation(), uOld);
}

// What is worked out from "PublicSymbols" and below holds while the symbols revision reads the same: every
// change there moves it on, through any parent, and the entries that worlds make with every node elsewhere
// leave it alone.
TEST_F(RegistryTest, SymbolsRevisionMovesOnWithEveryChangeBelowPublicSymbolsAndNothingElse)
{
    struct
    {
        const char* pszChange;
        bool fMovesOn;
    } const aCases[] = {
        {"a symbol made", true},
        {"a plain entry below a symbol name", true},
        {"a symbol given another ID", true},
        {"a symbol deleted", true},
        {"a symbol unlinked", true},
        {"a symbol name renamed", true},
        {"an outside entry linked below a symbol name", true},
        {"an entry below that outside entry", true},
        {"PublicSymbols made anew", true},
        {"a new entry elsewhere", false},
        {"a rename elsewhere", false},
        {"a deletion elsewhere", false},
        {"a second parent elsewhere", false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszChange);
        // Symbols of IDs of their own: the process's counter is for the test of the IDs alone.
        CvxRegistrySymbol* pSymbol = new CvxRegistrySymbol(Str("PublicSymbols/Name/Int"), 7);
        CvxRegistryEntry* pName = Find("PublicSymbols/Name");
        ASSERT_NE(pName, nullptr);
        CvxRegistryEntry* pA = Make("A");
        CvxRegistryEntry* pB = Make("A/B");
        CvxRegistryEntry* pOther = Make("O");
        const uint64_t uBefore = Reg().SymbolsRevision();
        const std::string strChange = c.pszChange;
        if (strChange == "a symbol made")
            new CvxRegistrySymbol(Str("PublicSymbols/Name/Float"), 8);
        else if (strChange == "a plain entry below a symbol name")
            new CvxRegistryEntry(pName, Str("Plain"));
        else if (strChange == "a symbol given another ID")
            pSymbol->SetID(pSymbol->ID() + 1000);
        else if (strChange == "a symbol deleted")
            delete pSymbol;
        else if (strChange == "a symbol unlinked")
            pSymbol->UnLink();
        else if (strChange == "a symbol name renamed")
            pName->SetstrName(Str("Renamed"));
        else if (strChange == "an outside entry linked below a symbol name")
            pB->LinkLastChild(pName);
        else if (strChange == "an entry below that outside entry")
        {
            pB->LinkLastChild(pName);
            const uint64_t uLinked = Reg().SymbolsRevision();
            Make("A/B/C");
            EXPECT_NE(Reg().SymbolsRevision(), uLinked);
        }
        else if (strChange == "PublicSymbols made anew")
        {
            CvxRegistryEntry* pSymbols = Find("PublicSymbols");
            pSymbols->Destroy();
            delete pSymbols;
            pSymbol = nullptr;
            new CvxRegistrySymbol(Str("PublicSymbols/Name/Int"), 7);
        }
        else if (strChange == "a new entry elsewhere")
            Make("A/B/N");
        else if (strChange == "a rename elsewhere")
            pB->SetstrName(Str("R"));
        else if (strChange == "a deletion elsewhere")
            delete pB;
        else if (strChange == "a second parent elsewhere")
            pB->LinkLastChild(pOther);
        EXPECT_EQ(Reg().SymbolsRevision() != uBefore, c.fMovesOn);
        if (strChange == "a symbol unlinked")
            delete pSymbol;
        if (strChange == "a second parent elsewhere")
            pB->UnLink(pOther);
        if (strChange == "an outside entry linked below a symbol name" ||
            strChange == "an entry below that outside entry")
            pB->UnLink(Find("PublicSymbols/Name"));
        pA->Destroy();
        delete pA;
        delete pOther;
        CvxRegistryEntry* pSymbols = Find("PublicSymbols");
        pSymbols->Destroy();
        delete pSymbols;
    }
    // A registry made later never reads a revision an earlier one read.
    const uint64_t uOld = Reg().SymbolsRevision();
    CvxRegistry other;
    EXPECT_GT(other.SymbolsRevision(), uOld);
}

// An entry placed among a child's parents before or after another would hang where the index and the symbols
// revision never looked: the four forms link nothing for an entry, either way round, and the index, the
// generation and the revision read as they did.
TEST_F(RegistryTest, LinkBeforeAndAfterParentLeaveEntriesTheIndexAndTheRevisionsAlone)
{
    enum EvxForm
    {
        evxBeforeOf,
        evxBefore,
        evxAfterOf,
        evxAfter,
    };
    const EvxForm aForms[] = {evxBeforeOf, evxBefore, evxAfterOf, evxAfter};
    for (const EvxForm form : aForms)
    {
        for (const bool fIntoSymbols : {true, false})
        {
            SCOPED_TRACE(testing::Message()
                         << "form " << form << (fIntoSymbols ? ", into" : ", out of") << " the symbols");
            CvxRegistryEntry* pSymbolName = Make("PublicSymbols/Name");
            CvxRegistryEntry* pSymbolChild = Make("PublicSymbols/Name/Child");
            CvxRegistryEntry* pOther = Make("O");
            CvxRegistryEntry* pOtherChild = Make("O/Child");
            // The entry that would become a new parent, and the child and its present parent.
            CvxRegistryEntry* pNew = fIntoSymbols ? pOther : pSymbolName;
            CvxRegistryEntry* pChild = fIntoSymbols ? pSymbolChild : pOtherChild;
            CvxRegistryEntry* pParent = fIntoSymbols ? pSymbolName : pOther;
            const uint64_t uGeneration = Reg().Generation();
            const uint64_t uRevision = Reg().SymbolsRevision();
            const int32_t cKeys = Reg().cIndexKeys();
            switch (form)
            {
            case evxBeforeOf:
                pNew->LinkBeforeParent(pParent, pChild);
                break;
            case evxBefore:
                pNew->LinkBeforeParent(pParent);
                break;
            case evxAfterOf:
                pNew->LinkAfterParent(pParent, pChild);
                break;
            case evxAfter:
                pNew->LinkAfterParent(pParent);
                break;
            }
            EXPECT_EQ(pChild->ParentLinks().Length(), 1);
            EXPECT_EQ(pChild->Parent(), pParent);
            EXPECT_EQ(pNew->Child(), fIntoSymbols ? pOtherChild : pSymbolChild);
            EXPECT_EQ(pNew->cChildren(), 1);
            EXPECT_EQ(Find("PublicSymbols/Name/Child"), pSymbolChild);
            EXPECT_EQ(Find("O/Child"), pOtherChild);
            EXPECT_EQ(Reg().cIndexKeys(), cKeys);
            EXPECT_EQ(Reg().Generation(), uGeneration);
            EXPECT_EQ(Reg().SymbolsRevision(), uRevision);
            pOther->Destroy();
            delete pOther;
            CvxRegistryEntry* pSymbols = Find("PublicSymbols");
            pSymbols->Destroy();
            delete pSymbols;
            EXPECT_EQ(Reg().cIndexKeys(), 0);
        }
    }
}

// --- same-named siblings
// --------------------------------------------------------------------------------------

// Two or three entries of one name below one parent (only the parent-and-name constructor makes them): the
// index leads to the newest, and taking any one of them away must leave another one findable.
TEST_F(RegistryTest, SameNamedSiblingsStayFindableWhenOneGoes)
{
    enum EvxHow
    {
        evxDelete,
        evxRename,
        evxUnlink,
    };
    struct
    {
        int32_t cSiblings;
        int32_t iRemoved;
        EvxHow how;
        int32_t iFoundAfter; // which sibling "D" leads to afterwards
    } const aCases[] = {
        {2, 1, evxDelete, 0}, {2, 0, evxDelete, 1}, {2, 1, evxRename, 0},
        {2, 0, evxRename, 1}, {2, 1, evxUnlink, 0}, {2, 0, evxUnlink, 1},
        {3, 2, evxDelete, 1}, {3, 1, evxDelete, 2}, {3, 0, evxDelete, 2},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.cSiblings << " siblings, removing " << c.iRemoved << " by " << c.how);
        CvxRegistryEntry* pParent = Make("P");
        std::vector<CvxRegistryEntry*> apSiblings;
        for (int32_t i = 0; i < c.cSiblings; ++i)
            apSiblings.push_back(new CvxRegistryEntry(pParent, Str("D")));
        EXPECT_EQ(Find("P/D"), apSiblings.back());

        CvxRegistryEntry* pRemoved = apSiblings[c.iRemoved];
        switch (c.how)
        {
        case evxDelete:
            delete pRemoved;
            break;
        case evxRename:
            pRemoved->SetstrName(Str("Other"));
            EXPECT_EQ(Find("P/Other"), pRemoved);
            break;
        case evxUnlink:
            pRemoved->UnLink();
            break;
        }
        EXPECT_EQ(Find("P/D"), apSiblings[c.iFoundAfter]);
        if (c.how == evxUnlink)
            delete pRemoved;

        // Taking the rest away one by one empties the index.
        for (int32_t i = 0; i < c.cSiblings; ++i)
        {
            if (i == c.iRemoved && c.how != evxRename)
                continue;
            delete apSiblings[i];
        }
        EXPECT_EQ(Find("P/D"), nullptr);
        pParent->UnLink();
        delete pParent;
        EXPECT_EQ(Reg().cIndexKeys(), 0);
    }
}

// --- a large index
// -------------------------------------------------------------------------------------------

// A big world names every entity below one entry: tens of thousands of siblings, which the index must keep
// finding, deleting and renaming as it grows, while keys below other parents stay apart.
TEST_F(RegistryTest, ManyEntriesStayFindableRenamableAndDeletableAsTheIndexGrows)
{
    const auto Name = [](const char* pszPrefix, int32_t i)
    { return Str((pszPrefix + std::to_string(i)).c_str()); };
    constexpr int32_t cNames = 20000;
    constexpr int32_t cShared = 3000; // names that the other parents repeat
    CvxRegistryEntry* pNames = Make("AttributeNames");
    CvxRegistryEntry* apOthers[] = {Make("W/0"), Make("W/1")};
    std::vector<CvxRegistryEntry*> apEntries;
    for (int32_t i = 0; i < cNames; ++i)
        apEntries.push_back(new CvxRegistryEntry(pNames, Name("N", i)));
    std::vector<CvxRegistryEntry*> apOther[2];
    for (int32_t w = 0; w < 2; ++w)
        for (int32_t i = 0; i < cShared; ++i)
            apOther[w].push_back(new CvxRegistryEntry(apOthers[w], Name("N", i)));
    ExpectIndexMatchesTree();
    for (int32_t i = 0; i < cNames; ++i)
    {
        ASSERT_EQ(Reg().Find(CvxString(u"AttributeNames/") + Name("N", i)), apEntries[i]) << i;
        ASSERT_EQ(Reg().FindChild(pNames, Name("N", i)), apEntries[i]) << i;
    }
    for (int32_t w = 0; w < 2; ++w)
        for (int32_t i = 0; i < cShared; ++i)
            ASSERT_EQ(Reg().FindChild(apOthers[w], Name("N", i)), apOther[w][i]) << w << " " << i;

    // Every seventh renamed, every fifth of the rest deleted.
    for (int32_t i = 0; i < cNames; ++i)
    {
        if (i % 7 == 0)
            apEntries[i]->SetstrName(Name("R", i));
        else if (i % 5 == 0)
        {
            delete apEntries[i];
            apEntries[i] = nullptr;
        }
    }
    // A second entry of a name the index already holds leads there until it goes again.
    CvxRegistryEntry* pTwin = new CvxRegistryEntry(pNames, Name("N", 1));
    EXPECT_EQ(Reg().FindChild(pNames, Name("N", 1)), pTwin);
    EXPECT_EQ(Reg().cIndexKeys(), CountEntries() - 1); // the twins share one key
    delete pTwin;
    for (int32_t i = 0; i < cNames; ++i)
    {
        CvxRegistryEntry* pOld = Reg().FindChild(pNames, Name("N", i));
        CvxRegistryEntry* pNew = Reg().FindChild(pNames, Name("R", i));
        if (i % 7 == 0)
        {
            ASSERT_EQ(pOld, nullptr) << i;
            ASSERT_EQ(pNew, apEntries[i]) << i;
        }
        else
        {
            ASSERT_EQ(pOld, apEntries[i]) << i; // null for the deleted ones
            ASSERT_EQ(pNew, nullptr) << i;
        }
    }
    // The same names below the other parents were untouched.
    for (int32_t w = 0; w < 2; ++w)
        for (int32_t i = 0; i < cShared; ++i)
            ASSERT_EQ(Reg().FindChild(apOthers[w], Name("N", i)), apOther[w][i]) << w << " " << i;
    ExpectIndexMatchesTree();

    // Taking the big subtree away leaves exactly the keys of what remains.
    pNames->Destroy();
    pNames->UnLink();
    delete pNames;
    EXPECT_EQ(Reg().FindChild(Reg().Root(), Str("AttributeNames")), nullptr);
    EXPECT_EQ(Reg().cIndexKeys(), 1 + 2 + 2 * cShared);
    ExpectIndexMatchesTree();
}

// --- public symbols
// -------------------------------------------------------------------------------------------

TEST_F(RegistryTest, PublicSymbolsCountFromZeroAndAreFoundByNameTypeAndID)
{
    // This is the only test that takes symbol IDs: the counter is one per process.
    EXPECT_EQ(CvxRegistrySymbol::Find(Str("Sym"), Str("Int")), nullptr);
    EXPECT_EQ(CvxRegistrySymbol::Find(0), nullptr);

    CvxRegistrySymbol* p0 =
        CvxRegistrySymbol::Create(Str("Sym"), Str("Int"), FakeModule(0), nullptr, FakeWorld(1));
    CvxRegistrySymbol* p1 = CvxRegistrySymbol::Create(Str("Sym"), Str("Float"), FakeModule(0));
    CvxRegistrySymbol* p2 = CvxRegistrySymbol::Create(Str("Other"), Str("Int"));
    EXPECT_EQ(p0->ID(), 0);
    EXPECT_EQ(p1->ID(), 1);
    EXPECT_EQ(p2->ID(), 2);

    EXPECT_EQ(Find("PublicSymbols/Sym/Int"), p0);
    EXPECT_EQ(Find("PublicSymbols/Sym/Float"), p1);
    EXPECT_EQ(Text(p1->strSymbolName()), "Sym");
    EXPECT_EQ(Text(p1->strName()), "Float");
    // Both the symbol and its name entry belong to the system world, whatever world was asked for.
    EXPECT_EQ(p0->pwldOwner(), CvxCore::pwldSystem());
    EXPECT_EQ(Find("PublicSymbols/Sym")->pwldOwner(), CvxCore::pwldSystem());
    EXPECT_EQ(Find("PublicSymbols/Sym")->pmodOwner(), nullptr);
    EXPECT_EQ(p0->pmodOwner(), FakeModule(0));

    EXPECT_EQ(CvxRegistrySymbol::Find(Str("Sym"), Str("Float")), p1);
    EXPECT_EQ(CvxRegistrySymbol::Find(Str("Sym"), Str("Double")), nullptr);
    EXPECT_EQ(CvxRegistrySymbol::Find(1), p1);
    EXPECT_EQ(CvxRegistrySymbol::Find(2), p2);
    EXPECT_EQ(CvxRegistrySymbol::Find(3), nullptr);

    // Found: no new entry and no ID taken; missing: a new one with the next ID.
    CvxRegistrySymbol* pNew = p2;
    EXPECT_EQ(CvxRegistrySymbol::CreateOrFind(Str("Sym"), Str("Int"), nullptr, &pNew), p0);
    EXPECT_EQ(pNew, nullptr);
    CvxRegistrySymbol* p3 = CvxRegistrySymbol::CreateOrFind(Str("Sym"), Str("Double"), nullptr, &pNew);
    EXPECT_EQ(pNew, p3);
    EXPECT_EQ(p3->ID(), 3);
    EXPECT_EQ(CvxRegistrySymbol::CreateOrFind(Str("Sym"), Str("Double"), nullptr, nullptr), p3);

    // Symbol names are single names, even with a slash in them.
    CvxRegistrySymbol* p4 = CvxRegistrySymbol::Create(Str("a/b"), Str("T"));
    EXPECT_EQ(CvxRegistrySymbol::Find(Str("a/b"), Str("T")), p4);
    EXPECT_EQ(CvxRegistrySymbol::Find(4), p4);

    p1->SetstrType(Str("Half"));
    EXPECT_EQ(CvxRegistrySymbol::Find(Str("Sym"), Str("Half")), p1);
    EXPECT_EQ(CvxRegistrySymbol::Find(Str("Sym"), Str("Float")), nullptr);

    // The search by ID sees system-world symbols only, and nothing that is not a symbol.
    CvxTreeNode* pRoot = Find("PublicSymbols");
    new CvxRegistrySymbol(pRoot, Str("Foreign"), Str("Int"), 77, nullptr, FakeWorld(2));
    new CvxRegistryEntry(Str("PublicSymbols/Plain/Leaf"));
    EXPECT_EQ(CvxRegistrySymbol::Find(77), nullptr);
    EXPECT_NE(CvxRegistrySymbol::Find(Str("Foreign"), Str("Int")), nullptr);

    // Another parent holds its own symbols.
    CvxRegistryEntry* pOwn = Make("MySymbols");
    CvxRegistrySymbol* p5 = CvxRegistrySymbol::Create(Str("Sym"), Str("Int"), nullptr, pOwn);
    EXPECT_EQ(p5->ID(), 5);
    EXPECT_EQ(CvxRegistrySymbol::Find(Str("Sym"), Str("Int"), pOwn), p5);
    EXPECT_EQ(CvxRegistrySymbol::Find(5), nullptr);
    EXPECT_EQ(CvxRegistrySymbol::Find(5, pOwn), p5);
}

TEST_F(RegistryTest, SymbolsFoundByIDAreLeavesBelowTheParentFirstInDepthFirstOrder)
{
    // IDs given by hand, far from the counter's.
    CvxRegistryEntry* pOwn = Make("OwnSymbols");
    CvxRegistryEntry* pOther = Make("OtherSymbols");
    auto* pB = new CvxRegistrySymbol(pOwn, Str("B"), Str("T"), 900001);
    auto* pA = new CvxRegistrySymbol(pOwn, Str("A"), Str("T"), 900001);
    auto* pElsewhere = new CvxRegistrySymbol(pOther, Str("C"), Str("T"), 900002);

    // Two of one ID: the walk's first (B was linked first), whichever was made last.
    EXPECT_EQ(CvxRegistrySymbol::Find(900001, pOwn), pB);
    // Only below the parent asked for.
    EXPECT_EQ(CvxRegistrySymbol::Find(900002, pOwn), nullptr);
    EXPECT_EQ(CvxRegistrySymbol::Find(900002, pOther), pElsewhere);

    // A symbol with an entry below it is no leaf: the other one of its ID is found.
    auto* pBelow = new CvxRegistryEntry(pB, Str("Below"), nullptr, nullptr);
    EXPECT_EQ(CvxRegistrySymbol::Find(900001, pOwn), pA);
    pBelow->UnLink();
    delete pBelow;
    EXPECT_EQ(CvxRegistrySymbol::Find(900001, pOwn), pB);

    // A new ID moves the symbol: found by the new one only.
    pB->SetID(900003);
    EXPECT_EQ(CvxRegistrySymbol::Find(900003, pOwn), pB);
    EXPECT_EQ(CvxRegistrySymbol::Find(900001, pOwn), pA);

    // A deleted symbol is found no more.
    pA->UnLink();
    delete pA;
    EXPECT_EQ(CvxRegistrySymbol::Find(900001, pOwn), nullptr);
    EXPECT_EQ(CvxRegistrySymbol::Find(900003, pOwn), pB);
}

// --- iterators
// ------------------------------------------------------------------------------------------------

namespace
{

template <class I>
std::vector<std::string> Walk(I it)
{
    std::vector<std::string> names;
    for (CvxRegistryEntry* p = it.This(); p != nullptr; p = it.Next())
        names.push_back(Text(p->strFullName()));
    return names;
}

} // namespace

TEST_F(RegistryTest, IteratorsWalkDepthFirstWithinTheirWorld)
{
    // R holds a (system), b (world 1) with c (world 1) and f (system), d (world 2), and e (system).
    CvxRegistryEntry* pR = Make("R");
    Make("R/a");
    Make("R/b", nullptr, FakeWorld(1));
    Make("R/b/c", nullptr, FakeWorld(1));
    Make("R/b/f");
    Make("R/d", nullptr, FakeWorld(2));
    Make("R/e");

    using V = std::vector<std::string>;
    EXPECT_EQ(Walk(IvxRegistryDepthFirst(pR, FakeWorld(1))), (V{"R", "R/a", "R/b", "R/b/c", "R/b/f", "R/e"}));
    EXPECT_EQ(Walk(IvxRegistryDepthFirst(pR, FakeWorld(2))), (V{"R", "R/a", "R/b/f", "R/d", "R/e"}));
    EXPECT_EQ(Walk(IvxRegistryDepthFirst(pR)), (V{"R", "R/a", "R/b/f", "R/e"}));
    EXPECT_EQ(Walk(IvxRegistryLeaves(pR, FakeWorld(1))), (V{"R", "R/a", "R/b/c", "R/b/f", "R/e"}));
    EXPECT_EQ(Walk(IvxRegistryLeaves(pR, FakeWorld(2))), (V{"R", "R/a", "R/b/f", "R/d", "R/e"}));
    // The start is where the walk begins, whatever its world; a walk from the root starts on the first entry.
    EXPECT_EQ(Walk(IvxRegistryDepthFirst(Find("R/b"))), (V{"R/b", "R/b/f"}));
    EXPECT_EQ(Walk(IvxRegistryDepthFirst(Reg().Root())), (V{"R", "R/a", "R/b/f", "R/e"}));
    EXPECT_EQ(Walk(IvxRegistryLeaves(Reg().Root())), (V{"R/a", "R/b/f", "R/e"}));

    // A copy walks on from where the original stands.
    IvxRegistryDepthFirst it(pR, FakeWorld(1));
    it.Next();
    it.Next();
    IvxRegistryDepthFirst copy(it);
    EXPECT_EQ(Text(copy.Next()->strFullName()), "R/b/c");
}

// --- macros
// ---------------------------------------------------------------------------------------------------

TEST_F(RegistryTest, MacrosExpandFromStringEntriesBelowMacros)
{
    new CvxRegistryString(Str("Macros/LibPath"), Str("/opt/nivrel/lib"));
    new CvxRegistryString(Str("Macros/A"), Str("1"));
    new CvxRegistryString(Str("Macros/B"), Str("2"));
    new CvxRegistryString(Str("Macros/Nested"), Str("%A%"));
    Make("Macros/Plain");

    struct
    {
        const char* pszIn;
        const char* pszOut;
    } const aCases[] = {
        {"%LibPath%\\scenestore.dll", "/opt/nivrel/lib\\scenestore.dll"},
        {"%A%%B%", "12"}, // adjacent references are two references
        {"a%A%b%B%c", "a1b2c"},
        {"%Missing%x", "x"}, // a missing macro gives nothing
        {"%Plain%x", "x"},   // so does an entry that is not a string
        {"%Nested%", "%A%"}, // a value is not expanded again
        {"\\%A%", "\\%A%"},  // an escaped percent sign stays; the last one is left unterminated
        {"100\\% sure", "100\\% sure"},
        {"%A%B%", "1B%"},         // the closing sign does not open the next reference
        {"%LibPath", "%LibPath"}, // an unterminated reference stays as written
        {"%%", ""},               // an empty name finds no empty-named macro here
        {"no macros", "no macros"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Text(Str(c.pszIn).ExpandMacros()), c.pszOut) << c.pszIn;

    // A macro's value may change; the expansion follows it.
    auto* pLib = dynamic_cast<CvxRegistryString*>(Find("Macros/LibPath"));
    ASSERT_NE(pLib, nullptr);
    pLib->SetstrString(Str("/usr/lib/nivrel"));
    EXPECT_EQ(Text(pLib->strString()), "/usr/lib/nivrel");
    EXPECT_EQ(Text(Str("%LibPath%\\scenestore.dll").ExpandMacros()), "/usr/lib/nivrel\\scenestore.dll");

    delete pLib;
    EXPECT_EQ(Text(Str("%LibPath%\\scenestore.dll").ExpandMacros()), "\\scenestore.dll");
}

TEST_F(RegistryTest, WithoutTheRegistryNoMacroIsKnown)
{
    new CvxRegistryString(Str("Macros/LibPath"), Str("/opt/nivrel/lib"));
    delete m_pRegistry;
    m_pRegistry = nullptr;
    CvxCore::SetRegistry(nullptr);
    EXPECT_EQ(Text(Str("%LibPath%\\scenestore.dll").ExpandMacros()), "\\scenestore.dll");
}

// --- the lock
// -------------------------------------------------------------------------------------------------

TEST_F(RegistryTest, OperationsNestUnderAHeldWriteLock)
{
    CvxRegistryWriteLock lock(&Reg());
    CvxRegistryEntry* pC = Make("A/B/C");
    EXPECT_EQ(Find("A/B/C"), pC);
    pC->SetstrName(Str("D"));
    EXPECT_EQ(Text(pC->strFullName()), "A/B/D");
    Find("A")->Destroy();
    EXPECT_EQ(Find("A/B"), nullptr);
}

TEST_F(RegistryTest, ChangingTheRegistryUnderOwnReadLockThrowsInsteadOfWaitingForever)
{
    Make("A");
    {
        CvxRegistryReadLock lock(&Reg());
        EXPECT_NE(Find("A"), nullptr);
        EXPECT_THROW(Make("B"), XvxRegistry);
    }
    EXPECT_EQ(Find("B"), nullptr);
    EXPECT_NE(Make("B"), nullptr);
}

// --- worlds
// ---------------------------------------------------------------------------------------------------

TEST_F(RegistryTest, FindRelativeToAWorldStartsAtThatWorldsOwnEntry)
{
    auto* pUniverse = new CvxUniverse;
    CvxCore::SetUniverse(pUniverse);
    auto* pFirst = new CvxWorld(Str("First"));
    auto* pSecond = new CvxWorld(Str("Second"));

    CvxRegistryEntry* pOwn = Reg().Find(Str("POI/World/OnCreate"), pSecond);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(pOwn, Find("World/Second/POI/World/OnCreate"));
    EXPECT_NE(pOwn, Reg().Find(Str("POI/World/OnCreate"), pFirst));
    EXPECT_EQ(Reg().Find(Str("POI/World/OnCreate"), static_cast<const CvxWorld*>(nullptr)), nullptr);

    // Renamed, the world is still found from its own entry.
    pSecond->SetstrName(Str("Renamed"));
    EXPECT_EQ(Reg().Find(Str("POI/World/OnCreate"), pSecond), pOwn);
    EXPECT_EQ(Find("World/Renamed/POI/World/OnCreate"), pOwn);

    delete pSecond;
    delete pFirst;
    CvxCore::SetUniverse(nullptr);
    delete pUniverse;
    EXPECT_EQ(Find("World/First"), nullptr);
}
