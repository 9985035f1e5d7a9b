// Sibling attributes reached by registry path: what the path and property texts lead to, and that a
// description removed and registered again is the one reached afterwards.
#include "Core/tests/entity_fixture.h"

#include "Core/model/attrkind.h"
#include "Core/model/propconverters.h"
#include "Core/model/sibling.h"

namespace Quillomere::Test
{
namespace
{

constexpr int32_t kPropCount = 1;

// A kind with one count property, registered and removed by the tests.
class CvxCountedThing : public TvxAttributeKind<CvxCountedThing>
{
public:
    static const SvxAttributeTable kTable;

    explicit CvxCountedThing(CvxEntity* pEntity) : TvxAttributeKind(pEntity) { LinkToEntity(); }
    CvxCountedThing(const CvxCountedThing&) = default;

    static void Register() { RegisterKind(nullptr); }
    static void Remove() { RemoveKind(); }

    int32_t m_cCount = 0;
};

struct SvxCountedRows
{
    static constexpr SvxPropertyEntry kRows[] = {
        {"Count", kPropCount, evxPropInt, evxUsageAll, 1,
         Bind<CvxCountedThing, &CvxCountedThing::m_cCount>()},
    };
};

const SvxAttributeTable CvxCountedThing::kTable =
    AttributeTable<SvxCountedRows::kRows>("Attributes/SiblingTest/Counted", "Counted Thing", "CountedThing");

constexpr const char* kPath = "Attributes/SiblingTest/Counted";

using CvxSiblingTest = CvxTypeModelTest;

TEST_F(CvxSiblingTest, TheTextsLeadToTheDescriptionAndItsCount)
{
    CvxCountedThing::Register();
    struct
    {
        const char* pszPath;
        const char* pszCount;
        bool fPossible;
    } const aCases[] = {
        {kPath, "Count", true},
        {"Attributes/SiblingTest/Missing", "Count", false},
        {kPath, "NoSuchProperty", false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszPath) + " " + c.pszCount);
        for (int iTime = 0; iTime < 2; ++iTime) // the second time from what the first resolved
        {
            CvxEntity* pEntity = new CvxEntity(m_pWorld->pentCreateSceneRoot(), u"Holder");
            CvxSiblingAttribute sibling(pEntity, c.pszPath, c.pszCount, nullptr);
            EXPECT_EQ(sibling.IsPossible(), c.fPossible);
            if (!c.fPossible)
                continue;
            EXPECT_EQ(sibling.pAttribute(), nullptr);
            CvxAttribute* pMade = sibling.CreateWhenMissing();
            ASSERT_NE(pMade, nullptr);
            EXPECT_EQ(pMade->Type(), CvxCountedThing::TypeID());
            sibling.SetCount(3 + iTime);
            EXPECT_EQ(sibling.Count(), 3 + iTime);
            EXPECT_EQ(static_cast<CvxCountedThing*>(pMade)->m_cCount, 3 + iTime);
            // Another sibling on the same entity finds the attribute there.
            CvxSiblingAttribute again(pEntity, c.pszPath, c.pszCount, nullptr);
            EXPECT_EQ(again.pAttribute(), pMade);
        }
    }
    CvxCountedThing::Remove();
}

// A description that goes is never reached through what was resolved while it was there; the one
// registered in its place is.
TEST_F(CvxSiblingTest, ADescriptionRegisteredAgainIsTheOneReached)
{
    CvxCountedThing::Register();
    CvxAttributeDescription* pFirst = CvxAttributeDescription::TranslateID(CvxCountedThing::TypeID());
    ASSERT_NE(pFirst, nullptr);
    {
        CvxSiblingAttribute sibling(new CvxEntity(m_pWorld->pentCreateSceneRoot(), u"Holder"), kPath, "Count",
                                    nullptr);
        EXPECT_TRUE(sibling.IsPossible());
    }
    CvxCountedThing::Remove();
    {
        CvxSiblingAttribute sibling(new CvxEntity(m_pWorld->pentCreateSceneRoot(), u"Holder"), kPath, "Count",
                                    nullptr);
        EXPECT_FALSE(sibling.IsPossible());
        EXPECT_EQ(sibling.CreateWhenMissing(), nullptr);
    }
    CvxCountedThing::Register();
    {
        CvxSiblingAttribute sibling(new CvxEntity(m_pWorld->pentCreateSceneRoot(), u"Holder"), kPath, "Count",
                                    nullptr);
        ASSERT_TRUE(sibling.IsPossible());
        CvxAttribute* pMade = sibling.CreateWhenMissing();
        ASSERT_NE(pMade, nullptr);
        EXPECT_EQ(pMade->Type(), CvxCountedThing::TypeID());
    }
    CvxCountedThing::Remove();
}

} // namespace
} // namespace Quillomere::Test
